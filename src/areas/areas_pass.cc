// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/areas_pass.h"

#include <string>

#include "areas/areas_context.h"
#include "util/console.h"
#include "util/text_file.h"

namespace vantrim {

// An empty result means there is nothing to tell; the line is kept all the same.
std::string PassWarnings::For(LineAction action, std::string_view line, const DroppedArea& area) {
  switch (action) {
    case LineAction::kKeepMalformed:
      return "Keeping malformed line " + std::string(line);
    case LineAction::kKeepBadNode:
      return "Keeping " + area.areaTag + ": " + area.node + " is not a node address";
    case LineAction::kKeepTableFull:
      // Told once for each PassWarnings object, however many areas find the table full.
      if (toldTableFull_) return "";
      toldTableFull_ = true;
      return "More areas to drop remain for the next run";
    case LineAction::kKeepControlByte:
      return "Keeping " + area.areaTag + ": its line holds a TAB or another control byte";
    case LineAction::kKeepZoneUnknown:
      return "Keeping " + area.areaTag + ": " + area.node + " has a zone but ADDRESS has none";
    case LineAction::kCopy:
    case LineAction::kDrop:
      break;
  }
  return "";
}

std::string FileWarnings::ForLine(std::string_view line) {
  // Counted before the early return, since ForTail and a later warning need the number of every
  // line, not just of those warned about.
  ++lineNumber_;
  // Only a file with CR LF line ends can be warned about here, and only for its first such line.
  if (toldLoneLf_ || lineEnd_ != LineEnd::kCrLf || line.find('\n') == std::string_view::npos) {
    return "";
  }
  toldLoneLf_ = true;
  return "Areas file " + areasFile_ + " line " + std::to_string(lineNumber_) +
         " holds an LF without a CR: the lines it joins are kept as one";
}

// Needs ForLine to have seen every line first: lineNumber_ is then the last line before the mark,
// or 0 when there was none.
std::string FileWarnings::ForTail() const {
  return "Areas file " + areasFile_ + " goes on after its end-of-file mark (Ctrl-Z) after line " +
         std::to_string(lineNumber_) + ": the rest is kept, unread, at the end of the new file";
}

// Passes each line to the visitor in file order, as dropped or kept, and then the tail piece by
// piece. The caller learns of trouble through ctx.runFailed, which is set here but never cleared.
void StreamAreasFile(AreasContext& ctx, LineFileReader& reader, AreasPassVisitor& visitor) {
  AreasPlanner planner(ctx.forwardQueueList);
  planner.SetOwnZoneKnown(ctx.settings.ownZone != 0);
  PassWarnings warnings;
  FileWarnings fileWarnings(ShownName(ctx.dos, ctx.settings.areasFile), reader.lineEnd());
  const std::string noWarning;
  std::string_view line;
  DroppedArea area;
  while (reader.NextLine(line)) {
    // Checks the line as read, before trimming, and warns ahead of the call that hands the line
    // over.
    if (const std::string warning = fileWarnings.ForLine(line); !warning.empty()) {
      visitor.Warned(warning);
      ctx.runFailed = true;
    }
    const std::string_view trimmed = TrimmedView(line);
    const LineAction action = planner.Decide(trimmed, area);
    if (FailsRun(action)) ctx.runFailed = true;
    if (action == LineAction::kDrop) {
      visitor.Dropped(trimmed, area);
    } else if (action == LineAction::kCopy) {
      visitor.Kept(trimmed, noWarning);
    } else {
      visitor.Kept(trimmed, warnings.For(action, trimmed, area));
    }
  }
  std::string_view piece;
  // The warning comes once, ahead of the first piece; a file without a tail gives none and does
  // not fail the run here.
  for (bool first = true; reader.NextTailPiece(piece); first = false) {
    if (first) {
      visitor.Warned(fileWarnings.ForTail());
      ctx.runFailed = true;
    }
    visitor.Tail(piece);
  }
}

}  // namespace vantrim
