// SPDX-License-Identifier: GPL-2.0-or-later
// The areas-line split and the plan on any areas file (its first line names the queued tags):
// a dropped area is a single-link passthrough area whose link is a node address and whose tag
// is not queued; at most the table's capacity are dropped; every kept line stays, in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "areas/areas_plan.h"
#include "fuzz_checks.h"
#include "settings/numbers.h"
#include "util/fault.h"
#include "util/text.h"
#include "util/text_file.h"

using namespace vantrim;

namespace {

// Cuts at spaces alone, so a TAB or other control byte stays inside its word, and a run of spaces
// gives no empty words: "a  b" yields "a" at 0, nothing at 2 and "b" at 3.
std::vector<Text> WordsOf(std::string_view line) {
  std::vector<Text> words;
  std::size_t start = 0;
  while (start <= line.size()) {
    // With no space left, find gives npos; the minimum turns that into the line's length, so the
    // last word ends there and the next start, one past the length, ends the loop.
    const std::size_t space = std::min(line.find(' ', start), line.size());
    if (space > start) words.emplace_back(line.substr(start, space - start));
    start = space + 1;
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = std::min(input.find('\n'), input.size());
  const std::vector<Text> queued = WordsOf(input.substr(0, newline));
  // Without a newline the whole input is tags; the clamp then leaves the content empty, where
  // substr from one past the end would throw.
  const std::string_view content = input.substr(std::min(newline + 1, input.size()));

  const Text firstLine = Trimmed(content.substr(0, content.find_first_of("\r\n")));
  PassthroughFields fields;
  if (firstLine.starts_with('#') && SplitPassthroughLine(firstLine, fields)) {
    fuzzing::Check(fields.directory.find(' ') == Text::npos && !fields.areaTag.empty() &&
                       fields.areaTag.find(' ') == Text::npos,
                   "directory and tag are single fields");
  }
  AreasPlanner planner(queued, kDroppedAreaCapacity);
  int drops = 0;
  LineReader reader(content);
  while (!reader.AtEnd()) {
    const Text line = reader.NextLine();
    // The view points into this turn's line, which must outlive each use of it below.
    const std::string_view text = TrimmedView(line);
    fuzzing::Check(text == Trimmed(line), "the view trims as the copy does");
    // The casts matter where char is signed: byte 0xE9 would compare as -23 and fail, but as 233
    // it passes.
    fuzzing::Check(text.empty() || (static_cast<uint8_t>(text.front()) > 32 &&
                                    static_cast<uint8_t>(text.back()) > 32),
                   "lines are trimmed");
    DroppedArea area;
    if (planner.Decide(text, area) != LineAction::kDrop) continue;
    ++drops;
    fuzzing::Check(text.front() == '#', "only passthrough lines are dropped");
    fuzzing::Check(IsNodeAddress(area.node) && area.node.find(' ') == Text::npos,
                   "a dropped area has one link, a node address");
    fuzzing::Check(std::find(queued.begin(), queued.end(), area.areaTag) == queued.end(),
                   "a dropped area is not queued");
    // Splits the same line again, apart from the planner, so that the tag it reported is held
    // against the line's own text.
    PassthroughFields split;
    fuzzing::Check(SplitPassthroughLine(text, split) && split.areaTag == area.areaTag &&
                       WordsOf(split.nodeList).size() == 1,
                   "the dropped line has that tag and a single link");
  }
  // Compared after the last line, when the planner's count and this loop's own must agree.
  fuzzing::Check(drops == planner.dropCount() && drops <= kDroppedAreaCapacity, "drop count");
  return 0;
}
