#include "areas/areas_plan.h"

#include <algorithm>

#include "util/fault.h"

namespace vantrim {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits at `position` whose value is at most 32767; moves past it.
bool ReadAddressNumber(std::string_view text, std::size_t& position) {
  const std::size_t start = position;
  long value = 0;
  while (position < text.size() && IsDigit(text[position])) {
    value = value * 10 + (text[position] - '0');
    if (value > 32767) return false;
    ++position;
  }
  return position > start;
}

bool IsQueued(const Text& tag, const std::vector<Text>& queuedTags) {
  return std::find(queuedTags.begin(), queuedTags.end(), tag) != queuedTags.end();
}

}  // namespace

bool SplitPassthroughLine(std::string_view line, PassthroughFields& fields) {
  std::string_view rest = line.substr(1);  // after the "#"
  const std::size_t afterDirectory = rest.find(' ');
  if (afterDirectory == std::string_view::npos) return false;
  fields.directory = Text(rest.substr(0, afterDirectory));
  Text tagAndNodes = Trimmed(rest.substr(afterDirectory));
  const std::size_t afterTag = tagAndNodes.find(' ');
  if (afterTag == Text::npos) return false;
  fields.areaTag = tagAndNodes.substr(0, afterTag);
  fields.nodeList = Trimmed(std::string_view(tagAndNodes).substr(afterTag));
  return true;
}

bool IsNodeAddress(std::string_view node) {
  std::size_t position = 0;
  if (!ReadAddressNumber(node, position)) return false;
  if (position < node.size() && node[position] == ':') {
    ++position;
    if (!ReadAddressNumber(node, position)) return false;
  }
  if (position >= node.size() || node[position] != '/') return false;
  ++position;
  if (!ReadAddressNumber(node, position)) return false;
  if (position < node.size() && node[position] == '.') {
    ++position;
    if (!ReadAddressNumber(node, position)) return false;
  }
  if (position < node.size() && node[position] == '@') {
    ++position;
    if (position == node.size()) return false;
    for (; position < node.size(); ++position) {
      const unsigned char c = static_cast<unsigned char>(node[position]);
      if (IsBlank(c) || c == '@' || c == ':' || c == '/') return false;
    }
  }
  return position == node.size();
}

Text BackupNameFor(std::string_view areasPath) {
  // The first "." that begins an extension: not a path component "." or "..", and not the
  // leading "." of a name such as ".fido", which a Unix host uses for a hidden name.
  std::size_t dot = std::string_view::npos;
  std::size_t start = 0;
  while (start <= areasPath.size()) {
    std::size_t end = areasPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = areasPath.size();
    std::string_view component = areasPath.substr(start, end - start);
    if (component.size() >= 2 && component[1] == ':' && start == 0) {
      component.remove_prefix(2);  // a drive prefix
      start += 2;
    }
    const std::size_t found = component.find('.', 1);
    if (found != std::string_view::npos && component != "..") {
      dot = start + found;
      break;
    }
    start = end + 1;
  }
  if (dot == std::string_view::npos) RaiseFault(kFaultBadArgument);
  return Text(areasPath.substr(0, dot)) + ".BAK";
}

AreasPlan PlanAreasFile(std::string_view content, const std::vector<Text>& queuedTags,
                        int capacity) {
  AreasPlan plan;
  LineReader reader(content);
  plan.lineEnd = reader.lineEnd();
  while (!reader.AtEnd()) {
    PlannedLine planned;
    planned.text = reader.NextLine();
    TrimBoth(planned.text);
    PassthroughFields fields;
    if (planned.text.empty() || planned.text[0] != '#') {
      planned.action = LineAction::kCopy;
    } else if (!SplitPassthroughLine(planned.text, fields)) {
      planned.action = LineAction::kKeepMalformed;
    } else if (IsQueued(fields.areaTag, queuedTags) || fields.nodeList.find(' ') != Text::npos) {
      planned.action = LineAction::kCopy;
    } else {
      planned.area = {fields.directory, fields.areaTag, fields.nodeList};
      if (!IsNodeAddress(fields.nodeList)) {
        planned.action = LineAction::kKeepBadNode;
      } else if (plan.dropCount >= capacity) {
        planned.action = LineAction::kKeepTableFull;
      } else {
        planned.action = LineAction::kDrop;
        ++plan.dropCount;
      }
    }
    plan.lines.push_back(std::move(planned));
  }
  return plan;
}

}  // namespace vantrim
