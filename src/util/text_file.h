// Text files read as lines and written as lines.
//
// Line rule: a CR ends a line and takes one LF right after it along; an LF anywhere else is a
// byte of the line, and so is a CR right after such an LF. NUL bytes are dropped, a byte 26
// ends the file, and a line has no length limit. A file that holds LF but no CR at all was
// written by a Unix editor: its lines end at each LF instead.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/dos_machine.h"
#include "util/text.h"

namespace vantrim {

// The bytes of a file up to its first byte 26. Faults as opening for reading does (53 for a
// missing file, 76 for a missing directory, 70 or 75 for refused access) and 57 for a failed
// read.
Text ReadTextFileBytes(DosMachine& dos, std::string_view name);

enum class LineEnd { kCrLf, kLf };

// How LineWriter makes its file: kReplace empties a file of that name, kNew refuses one
// (fault 58), so that nothing is ever written through a name that is taken.
enum class FileCreation { kReplace, kNew };

class LineReader {
 public:
  // `content` is a file's bytes up to its first byte 26 (ReadTextFileBytes).
  explicit LineReader(std::string_view content);

  bool AtEnd() const;
  // The next line without its line end; only when !AtEnd().
  Text NextLine();
  // How the file's lines end: kLf for a file with LF but no CR.
  LineEnd lineEnd() const { return lineEnd_; }

 private:
  std::string_view content_;
  std::size_t position_ = 0;
  LineEnd lineEnd_ = LineEnd::kCrLf;
};

// Writes a new file line by line; faults as creating and writing do (75 for a read-only file,
// 76 for a missing directory, 61 for a full disk). The file is closed by Close or on
// destruction, with what was written.
class LineWriter {
 public:
  LineWriter(DosMachine& dos, std::string_view name, LineEnd lineEnd = LineEnd::kCrLf,
             FileCreation creation = FileCreation::kReplace);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void WriteLine(std::string_view line);
  void Close();

 private:
  DosMachine& dos_;
  int16_t handle_ = 0;
  LineEnd lineEnd_;
};

}  // namespace vantrim
