// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/area_line.h"

#include "util/text.h"

namespace vantrim {
namespace {

constexpr std::string_view kBlanks = " \t";

// The first word of `line` after its leading "#", "$" or "!", quotes and all (see
// PassthroughLineForm).
std::string_view PathOf(std::string_view line) {
  if (!line.empty() && (line[0] == '#' || line[0] == '$' || line[0] == '!')) line.remove_prefix(1);
  if (line.starts_with('"')) {
    const std::size_t closing = line.find('"', 1);
    if (closing != std::string_view::npos) return line.substr(1, closing - 1);
  }
  return line.substr(0, line.find_first_of(kBlanks));
}

// The second word of a line that is no passthrough line.
std::string_view SecondWordOf(std::string_view line) {
  const std::size_t afterFirst = line.find_first_of(kBlanks);
  if (afterFirst == std::string_view::npos) return {};
  const std::size_t start = line.find_first_not_of(kBlanks, afterFirst);
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(kBlanks, start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

class PassthroughForm final : public AreaLineForm {
 public:
  AreaLine Parse(std::string_view trimmed) const override {
    AreaLine line;
    line.bytes = trimmed;
    if (trimmed.empty()) return line;
    line.path = PathOf(trimmed);
    if (trimmed[0] == ';') {
      line.kind = AreaLineKind::kComment;
      return line;
    }
    if (trimmed[0] != '#') {
      line.kind = AreaLineKind::kOther;
      line.tag = SecondWordOf(trimmed);
      return line;
    }
    const std::string_view rest = trimmed.substr(1);  // after the "#"
    const std::size_t afterDirectory = rest.find(' ');
    line.kind = AreaLineKind::kMalformed;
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
