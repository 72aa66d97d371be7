// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the text routines' family, to the same conventions; no caller in the run.
#include "util/text_spare.h"

namespace vantrim {
namespace {

// Moves every byte for which `remove` holds out of the text, keeping the order of the rest.
template <typename Predicate>
std::size_t RemoveBytes(Text& text, Predicate remove) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(text[i]);
    if (!remove(byte)) text[kept++] = text[i];
  }
  return kept;
}

}  // namespace

void StripChar(Text& text, const Text& character, std::size_t& newLength) {
  if (character.empty()) {
    newLength = text.size();
    return;
  }
  const uint8_t target = static_cast<uint8_t>(character[0]);
  newLength = RemoveBytes(text, [target](uint8_t byte) { return byte == target; });
}

void StripRange(Text& text, const int16_t& low, const int16_t& high, std::size_t& newLength) {
  const uint8_t from = LowByte(low);
  const uint8_t to = LowByte(high);
  newLength = RemoveBytes(text, [from, to](uint8_t byte) { return from <= byte && byte <= to; });
}

}  // namespace vantrim
