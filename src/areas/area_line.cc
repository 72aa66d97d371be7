// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/area_line.h"

#include "util/byte_scan.h"
#include "util/text.h"

namespace vantrim {
namespace {

// Lines are scanned by hand for the two blanks: a search for a set of bytes costs a call for
// each byte, and every line of the file is scanned.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
  const std::size_t end = FirstBlankIn(line, start);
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
    const std::size_t blank = FirstBlankIn(rest);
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
    const std::size_t afterDirectory = rest[blank] == ' ' ? blank : FirstSpaceIn(rest, blank);
    if (afterDirectory == std::string_view::npos) return line;
    const std::string_view tagAndNodes = TrimmedView(rest.substr(afterDirectory));
    const std::size_t afterTag = FirstSpaceIn(tagAndNodes);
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

// Another form of areas lines would be chosen here, by the name that its keyword gives
// settings.areasFormat, with its AreaLineForm beside PassthroughLineForm.
const AreaLineForm& AreasFileForm(const ControlSettings&) { return PassthroughLineForm(); }

}  // namespace vantrim
