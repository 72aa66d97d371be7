// SPDX-License-Identifier: GPL-2.0-or-later
// The rest of the in-place text routines of text.h, kept to the same conventions: they change
// the caller's bytes in place and hand back the new length, to which the caller cuts the text
// (CutTo). No code of the run calls them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/text.h"

namespace vantrim {

// Removes every byte equal to the first byte of `character` (nothing when it is empty).
void StripChar(Text& text, const Text& character, std::size_t& newLength);
// Removes every byte from the low byte of `low` to the low byte of `high`, inclusive.
void StripRange(Text& text, const int16_t& low, const int16_t& high, std::size_t& newLength);

}  // namespace vantrim
