// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/shared_tags.h"

#include <bit>
#include <cstring>

#include "util/text.h"

namespace vantrim {
namespace {

std::string UpperCase(std::string_view tag) {
  std::string upper(tag);
  UpperCaseInPlace(upper);
  return upper;
}

// `count` bytes (1 to 8) from `bytes` on as one word, the first the lowest, so that every host
// finds the same positions.
uint64_t LittleEndianWord(const char* bytes, std::size_t count) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, count);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The word with each of its bytes from 'a' to 'z' upper-cased, all eight at once; every other
// byte, 128 and over included, stays.
uint64_t UpperCaseWord(uint64_t word) {
  constexpr uint64_t kEach = 0x0101010101010101ULL;
  const uint64_t low = word & (0x7F * kEach);         // each byte's low seven bits: no carry out
  const uint64_t fromA = low + (0x80 - 'a') * kEach;  // high bit set: the byte is 'a' or over
  const uint64_t pastZ = low + (0x80 - 'z' - 1) * kEach;  // high bit set: over 'z'
  const uint64_t lower = fromA & ~pastZ & ~word & (0x80 * kEach);
  return word ^ (lower >> 2);  // 0x80 >> 2 is the 0x20 that tells the cases apart
}

uint64_t Mixed(uint64_t value) {
  // The finalizer of SplitMix64: each bit of the input reaches every bit of the result.
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

}  // namespace

// Eight bytes a step rather than FNV-1a's one: the filter hashes the tag of every line of the
// file, and its cost was a multiplication for each byte. Each word is upper-cased whole and
// taken in with a multiplication; the last word of a tag of eight bytes or more is its last
// eight bytes, which may overlap the word before, and the length goes in first. The last
// steps mix every bit of the sum into the bits the two positions are taken from.
void SharedTags::Positions(std::string_view tag, std::size_t& first, std::size_t& second) {
  constexpr uint64_t kStep = 0x9E3779B97F4A7C15ULL;  // odd: the multiplication loses nothing
  const char* const bytes = tag.data();
  const std::size_t size = tag.size();
  uint64_t hash = size * kStep;
  const auto take = [&hash](uint64_t word) {
    hash = (hash ^ UpperCaseWord(word)) * kStep;
    hash ^= hash >> 29;
  };
  if (size <= 8) {
    take(LittleEndianWord(bytes, size));
  } else {
    for (std::size_t at = 0; at + 8 < size; at += 8) take(LittleEndianWord(bytes + at, 8));
    take(LittleEndianWord(bytes + size - 8, 8));
  }
  hash = Mixed(hash);
  first = static_cast<std::size_t>(hash % kFilterBits);
  second = static_cast<std::size_t>((hash >> 32) % kFilterBits);
}

void SharedTags::NoteLine(const AreaLine& line) {
  const std::string_view tag = line.tag;
  if (tag.empty()) return;
  std::size_t first = 0;
  std::size_t second = 0;
  Positions(tag, first, second);
  seen_[first] = true;
  seen_[second] = true;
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
