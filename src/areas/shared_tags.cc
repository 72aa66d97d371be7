// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/shared_tags.h"

#include <algorithm>
#include <cstring>

#include "util/fnv1a.h"
#include "util/text.h"

namespace vantrim {
namespace {

// Finds dropped areas whose tag another line also names, in two stages that share one set of area
// indexes. During the first read NoteLine sets filter bits for the tags and AddArea tests them,
// which gives an early hint; a dropped line must not be noted before its own AddArea, or it would
// raise the hint itself. CheckLine then settles the matter by looking up exact tags.
std::string UpperCase(std::string_view tag) {
  std::string upper(tag);
  UpperCaseInPlace(upper);
  return upper;
}

// The byte in upper case where it is a letter from 'a' to 'z', without a branch: every line's
// tag comes here.
unsigned char UpperCaseByte(unsigned char byte) {
  return static_cast<unsigned char>(byte - 'a') < 26 ? static_cast<unsigned char>(byte - 32) : byte;
}

}  // namespace

// FNV-1a over the tag's bytes, upper-cased: the filter's positions, and with them the false
// alarms that decide when a waiting cleanup is planned, are the same on every host and in
// every version.
void SharedTags::Positions(std::string_view tag, std::size_t& first, std::size_t& second) {
  Fnv1a hash;
  for (const char c : tag) hash.Add(UpperCaseByte(static_cast<unsigned char>(c)));
  first = static_cast<std::size_t>(hash.value() % kFilterBits);
  second = static_cast<std::size_t>((hash.value() >> 32) % kFilterBits);
}

// The tag's positions by the same hash as Positions, resumed: the neighbouring lines of an
// areas file often begin their tags alike (a file kept in the order of its tags, a network's
// prefix), and each byte of FNV-1a waits for the one before, so the bytes that the tag shares
// with the tag noted before are not hashed again. Equal bytes as they stand are equal
// upper-cased, so the positions are Positions' own.
void SharedTags::NoteLine(const AreaLine& line) {
  const std::string_view tag = line.tag;
  if (tag.empty()) return;
  const std::size_t comparable = std::min(tag.size(), lastLength_);
  std::size_t same = 0;
  for (; same + 8 <= comparable; same += 8) {
    uint64_t mine = 0;
    uint64_t before = 0;
    std::memcpy(&mine, tag.data() + same, 8);
    std::memcpy(&before, lastTag_.data() + same, 8);
    if (mine != before) break;
  }
  while (same < comparable && tag[same] == lastTag_[same]) ++same;
  Fnv1a hash = prefixStates_[same];
  const std::size_t kept = std::min(tag.size(), kResumeBytes);
  std::size_t i = same;
  for (; i < kept; ++i) {
    hash.Add(UpperCaseByte(static_cast<unsigned char>(tag[i])));
    prefixStates_[i + 1] = hash;
    lastTag_[i] = tag[i];
  }
  for (; i < tag.size(); ++i) hash.Add(UpperCaseByte(static_cast<unsigned char>(tag[i])));
  lastLength_ = kept;
  seen_[static_cast<std::size_t>(hash.value() % kFilterBits)] = true;
  seen_[static_cast<std::size_t>((hash.value() >> 32) % kFilterBits)] = true;
}

void SharedTags::AddArea(std::string_view tag) {
  const std::size_t index = shared_.size();
  shared_.push_back(false);
  std::size_t first = 0;
  std::size_t second = 0;
  Positions(tag, first, second);
  mayStandBefore_.push_back(seen_[first] && seen_[second]);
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
