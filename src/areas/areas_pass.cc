// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/areas_pass.h"

#include <string>

#include "areas/areas_context.h"
#include "settings/control_file.h"
#include "util/console.h"
#include "util/text_file.h"

namespace vantrim {

// Holds state between calls: use one object per pass and call it in file order, or the single
// table-full message lands on the wrong line. `area` is read only for actions where the planner
// has filled it. A malformed line leaves the previous line's fields there, so that case quotes
// `line` instead.
std::string PassWarnings::For(LineAction action, std::string_view line, const DroppedArea& area,
                              int doubtLine) {
  switch (action) {
    case LineAction::kKeepMalformed:
      return "Keeping malformed line " + std::string(line);
    case LineAction::kKeepBadNode:
      return "Keeping " + area.areaTag + ": " + area.node + " is not a node address";
    case LineAction::kKeepTableFull:
      // Later areas past the table's capacity still stay in the file, but with an empty warning.
      if (toldTableFull_) return "";
      toldTableFull_ = true;
      return "More areas to drop remain for the next run";
    case LineAction::kKeepControlByte:
      return "Keeping " + area.areaTag + ": its line holds a TAB or another control byte";
    case LineAction::kKeepZoneUnknown:
      return "Keeping " + area.areaTag + ": " + area.node + " has a zone but ADDRESS has none";
    case LineAction::kKeepPasswordInDoubt:
      return "Keeping " + area.areaTag + ": the password of " + area.node + " stands in " +
             controlFile_ + " line " + std::to_string(doubtLine) + ", which sets nothing";
    case LineAction::kKeepQueueInDoubt:
      return "Keeping " + area.areaTag + ": it stands in " + forwardQueue_ + ", which " +
             controlFile_ + " line " + std::to_string(queueLine_) +
             " names without the keyword FORWARD_QUE";
    case LineAction::kCopy:
    case LineAction::kDrop:
      break;
  }
  return "";
}

void FileWarnings::Line(std::string_view line, bool mayHoldLf) {
  ++lineNumber_;
  if (mayHoldLf && joinedLine_ == 0 && lineEnd_ == LineEnd::kCrLf &&
      line.find('\n') != std::string_view::npos) {
    joinedLine_ = lineNumber_;
  }
}

// Names the last line counted, so it is right only once every line has gone through Line().
std::string FileWarnings::ForTail() const {
  return "Areas file " + areasFile_ + " goes on after its end-of-file mark (Ctrl-Z) after line " +
         std::to_string(lineNumber_) + ": the rest is kept, unread, at the end of the new file";
}

std::size_t StreamAreasFile(AreasContext& ctx, LineFileReader& reader, AreasPassVisitor& visitor) {
  // The planner and both warning objects start afresh on each call, so a second read counts drops
  // from zero and decides as the first did.
  AreasPlanner planner(ctx.forwardQueueList);
  planner.SetOwnZoneKnown(ctx.settings.ownZone != 0);
  planner.SetQueueInDoubt(ctx.settings.queueInDoubtLine != 0);
  planner.SetPasswordsInDoubt(ctx.settings.passwordsInDoubt);
  const int queueLine = ctx.settings.queueInDoubtLine;
  PassWarnings warnings(queueLine != 0 ? ShownName(ctx.dos, ctx.settings.forwardQueueFile) : "",
                        queueLine, ShownControlFileName(ctx.dos));
  FileWarnings fileWarnings(ShownName(ctx.dos, ctx.settings.areasFile), reader.lineEnd());
  const std::string noWarning;
  std::string_view line;
  DroppedArea area;
  const AreaLineForm& form = AreasFileForm(ctx.settings);
  while (reader.NextLine(line)) {
    // Counted before parsing, so malformed lines have numbers too.
    fileWarnings.Line(line, reader.lineMayHoldLf());
    const AreaLine record = form.Parse(TrimmedView(line));
    const LineAction action = planner.Decide(record, area);
    if (FailsRun(action)) ctx.outcome.Fail();
    if (action == LineAction::kDrop) {
      visitor.Dropped(record, area);
    } else if (action == LineAction::kCopy) {
      visitor.Kept(record, noWarning);
    } else {
      // doubtLine() may still hold an earlier line's number; For() uses it only for a password in
      // doubt, which Decide() has just set.
      visitor.Kept(record, warnings.For(action, record.bytes, area, planner.doubtLine()));
    }
  }
  std::string_view piece;
  // `first` limits the warning and the failure to one, ahead of the first piece; without a tail
  // neither happens.
  for (bool first = true; reader.NextTailPiece(piece); first = false) {
    if (first) {
      visitor.Warned(fileWarnings.ForTail());
      ctx.outcome.Fail();
    }
    visitor.Tail(piece);
  }
  // Left to the caller to act on: a joined line neither warns nor fails the run here.
  return fileWarnings.joinedLine();
}

}  // namespace vantrim
