// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/area_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "util/text.h"

namespace vantrim {
namespace {

// Lines are scanned by hand for the two blanks: a search for a set of bytes costs a call for
// each byte, and every line of the file is scanned.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a byte of `word` is zero, as the high bit of each byte: the lowest bit set marks
// the first zero byte (those above it may be false alarms).
constexpr uint64_t ZeroBytes(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  return (word - kOnes) & ~word & (kOnes << 7);
}

std::size_t FirstBlank(std::string_view text, std::size_t from = 0) {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes a step, where eight are left: a directory or a tag is rarely shorter.
    constexpr uint64_t kSpaces = 0x2020202020202020ULL;
    constexpr uint64_t kTabs = 0x0909090909090909ULL;
    for (; i + 8 <= text.size(); i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      const uint64_t blanks = ZeroBytes(word ^ kSpaces) | ZeroBytes(word ^ kTabs);
      if (blanks != 0) return i + static_cast<std::size_t>(std::countr_zero(blanks)) / 8;
    }
  }
  for (; i < text.size(); ++i) {
    if (IsBlank(text[i])) return i;
  }
  return std::string_view::npos;
}

std::size_t FirstNonBlank(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!IsBlank(text[i])) return i;
  }
  return std::string_view::npos;
}

// The first word of `text` (after the line's leading "#", "$" or "!"), quotes and all (see
// PassthroughLineForm); `blank` is the first blank in it.
std::string_view PathOf(std::string_view text, std::size_t blank) {
  if (text.starts_with('"')) {
    const std::size_t closing = text.find('"', 1);
    if (closing != std::string_view::npos) return text.substr(1, closing - 1);
  }
  return text.substr(0, blank);
}

// The second word of a line that is no passthrough line; `blank` is the first blank in it.
std::string_view SecondWordOf(std::string_view line, std::size_t blank) {
  if (blank == std::string_view::npos) return {};
  const std::size_t start = FirstNonBlank(line, blank);
  if (start == std::string_view::npos) return {};
  const std::size_t end = FirstBlank(line, start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

class PassthroughForm final : public AreaLineForm {
 public:
  AreaLine Parse(std::string_view trimmed) const override {
    AreaLine line;
    line.bytes = trimmed;
    if (trimmed.empty()) return line;
    const char first = trimmed[0];
    const std::string_view rest =
        first == '#' || first == '$' || first == '!' ? trimmed.substr(1) : trimmed;
    const std::size_t blank = FirstBlank(rest);
    line.path = PathOf(rest, blank);
    if (first == ';') {
      line.kind = AreaLineKind::kComment;
      return line;
    }
    if (first != '#') {
      line.kind = AreaLineKind::kOther;
      const std::size_t offset = trimmed.size() - rest.size();  // of a leading "$" or "!"
      line.tag = SecondWordOf(trimmed, blank == std::string_view::npos ? blank : blank + offset);
      return line;
    }
    // Only the space separates the fields: a TAB that ends the path is a byte of the directory.
    line.kind = AreaLineKind::kMalformed;
    if (blank == std::string_view::npos) return line;
    const std::size_t afterDirectory = rest[blank] == ' ' ? blank : rest.find(' ', blank);
    if (afterDirectory == std::string_view::npos) return line;
    const std::string_view tagAndNodes = TrimmedView(rest.substr(afterDirectory));
    const std::size_t afterTag = tagAndNodes.find(' ');
    if (afterTag == std::string_view::npos) return line;
    line.kind = AreaLineKind::kPassthrough;
    line.directory = rest.substr(0, afterDirectory);
    line.tag = tagAndNodes.substr(0, afterTag);
    line.links = TrimmedView(tagAndNodes.substr(afterTag));
    return line;
  }
};

}  // namespace

const AreaLineForm& PassthroughLineForm() {
  static const PassthroughForm form;
  return form;
}

const AreaLineForm& AreasFileForm(const ControlSettings&) { return PassthroughLineForm(); }

}  // namespace vantrim
