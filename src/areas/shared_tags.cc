// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/shared_tags.h"

#include "util/text.h"

namespace vantrim {
namespace {

std::string UpperCase(std::string_view tag) {
  std::string upper(tag);
  UpperCaseInPlace(upper);
  return upper;
}

}  // namespace

void SharedTags::Positions(std::string_view tag, std::size_t& first, std::size_t& second) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the upper-case bytes
  for (char c : tag) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  first = static_cast<std::size_t>(hash % kFilterBits);
  second = static_cast<std::size_t>((hash >> 32) % kFilterBits);
}

void SharedTags::NoteLine(const AreaLine& line) {
  const std::string_view tag = line.tag;
  if (tag.empty()) return;
  std::size_t first = 0;
  std::size_t second = 0;
  Positions(tag, first, second);
  seen_.set(first);
  seen_.set(second);
}

void SharedTags::AddArea(std::string_view tag) {
  const std::size_t index = shared_.size();
  shared_.push_back(false);
  std::size_t first = 0;
  std::size_t second = 0;
  Positions(tag, first, second);
  mayStandBefore_.push_back(seen_.test(first) && seen_.test(second));
  std::vector<std::size_t>& areas = areasByTag_[UpperCase(tag)];
  if (!areas.empty()) {
    shared_[index] = true;
    for (const std::size_t earlier : areas) shared_[earlier] = true;
  }
  areas.push_back(index);
}

void SharedTags::CheckLine(const AreaLine& line, std::size_t firstArea) {
  if (areasByTag_.empty() || firstArea >= shared_.size()) return;
  const std::string_view tag = line.tag;
  if (tag.empty()) return;
  const auto found = areasByTag_.find(UpperCase(tag));
  if (found == areasByTag_.end()) return;
  for (const std::size_t index : found->second) {
    if (index >= firstArea) shared_[index] = true;
  }
}

}  // namespace vantrim
