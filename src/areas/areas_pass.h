// SPDX-License-Identifier: GPL-2.0-or-later
// One read of the areas file: each line read, trimmed and planned, and handed on in the order
// of the file, as a line that stays (with its warning, if any) or as a dropped area. It holds
// one block of the file, never the file, whatever its size. The run reads the file this way
// twice at most: once to plan, and once more, only where there is something to drop or to
// warn of, to write the new file and tell the console.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "areas/area_line.h"
#include "areas/areas_plan.h"
#include "areas/dropped_areas.h"
#include "util/text_file.h"

namespace vantrim {

struct AreasContext;
class LineFileReader;

// The warnings of a pass, line by line: the table's being full is told once, at the first
// area that it leaves for the next run.
class PassWarnings {
 public:
  PassWarnings(std::string forwardQueue, int queueLine, std::string controlFile)
      : forwardQueue_(std::move(forwardQueue)),
        queueLine_(queueLine),
        controlFile_(std::move(controlFile)) {}
  // The warning for a line planned as `action`, or "" for none; `doubtLine` is the
  // control-file line of a password in doubt.
  std::string For(LineAction action, std::string_view line, const DroppedArea& area,
                  int doubtLine = 0);

 private:
  std::string forwardQueue_;  // the queue's name as shown
  int queueLine_;             // the control-file line that names it by a near miss
  std::string controlFile_;   // the control file's name as it is spelt on disk
  bool toldTableFull_ = false;
};

// Where an areas file is not the text it seems: the first line that holds an LF without a CR
// in a file of CR LF lines, and the warning for bytes after the end-of-file mark.
class FileWarnings {
 public:
  FileWarnings(std::string_view areasFile, LineEnd lineEnd)
      : areasFile_(areasFile), lineEnd_(lineEnd) {}
  // Takes the next line, as read; `mayHoldLf` false says that it holds no LF
  // (LineFileReader::lineMayHoldLf), so that it need not be searched.
  void Line(std::string_view line, bool mayHoldLf = true);
  // The number of the first line that holds an LF without a CR, 0 for none.
  std::size_t joinedLine() const { return joinedLine_; }
  // The warning for bytes after the end-of-file mark, which follow the lines read so far.
  std::string ForTail() const;

 private:
  std::string areasFile_;
  LineEnd lineEnd_;
  std::size_t lineNumber_ = 0;
  std::size_t joinedLine_ = 0;
};

// What a read of the areas file tells, line by line.
class AreasPassVisitor {
 public:
  virtual ~AreasPassVisitor() = default;
  // A line that stays in the new file, read once (line.bytes is the line trimmed), with its
  // warning ("" for none).
  virtual void Kept(const AreaLine& line, const std::string& warning) = 0;
  // A line whose area the line's own fields would drop.
  virtual void Dropped(const AreaLine& line, const DroppedArea& area) = 0;
  // A warning about the file itself, told before the line or the bytes that it is about.
  virtual void Warned(const std::string& warning) = 0;
  // The bytes from the end-of-file mark on, a piece at a time, after the last line: they stay
  // as they are at the end of the new file.
  virtual void Tail(std::string_view bytes) = 0;
};

// Reads every line of `reader`, makes its record once (the form of AreasFileForm), plans it
// against the run's forward queue and tells `visitor`,
// then the bytes after the end-of-file mark, if any. Two reads of the same bytes make the same
// decisions. A line in doubt (FailsRun) and bytes after the mark fail the run. Gives the
// number of the first line that holds an LF without a CR in a file of CR LF lines (two lines
// that a tosser reads apart, read as one), 0 for none. Faults as reading does.
std::size_t StreamAreasFile(AreasContext& ctx, LineFileReader& reader, AreasPassVisitor& visitor);

}  // namespace vantrim
