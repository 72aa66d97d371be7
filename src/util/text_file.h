// SPDX-License-Identifier: GPL-2.0-or-later
// Text files read as lines and written as lines.
//
// Line rule: a CR ends a line and takes one LF right after it along; an LF anywhere else is a
// byte of the line, and so is a CR right after such an LF. NUL bytes are dropped, a byte 26
// ends the file, and a line has no length limit. A file that holds LF but no CR at all was
// written by a Unix editor: its lines end at each LF instead.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "dos/dos_file.h"
#include "dos/dos_machine.h"
#include "util/fault.h"
#include "util/text.h"

namespace vantrim {

// The bytes of a file up to its first byte 26. Faults as opening for reading does (53 for a
// missing file, 76 for a missing directory, 70 or 75 for refused access) and 57 for a failed
// read.
Text ReadTextFileBytes(DosMachine& dos, std::string_view name);

// The bytes without the UTF-8 byte-order mark that an editor may put at the start of a file.
std::string_view WithoutByteOrderMark(std::string_view content);

// Whether `name`, after its links are followed, is a device, a pipe or a socket: it opens, but
// holds no file to read to an end or to replace.
bool IsDeviceOrPipe(DosMachine& dos, std::string_view name);
// The same for `target`, a host path whose links are followed already (DosMachine::ResolveLinks).
bool IsDeviceOrPipe(DosMachine& dos, const HostPath& target);

// Why a name that exists cannot be read as a file, where the system says so: the error of
// opening it for reading (access denied for a file of another user's), kDosOk where it opens or
// where it is a directory, a device or a pipe, which the caller tells apart itself.
DosError ReadRefusal(DosMachine& dos, std::string_view name);

// Why an input that the run looked for as `name` cannot be used, in the system's words where
// it has them: why it cannot be found; "a device or pipe, not a file"; why this user may not
// read it (`unreadable` is then set); else `otherwise` ("not a file").
std::string WhyUnusable(DosMachine& dos, std::string_view name, std::string_view otherwise,
                        bool& unreadable);
// The line on standard error for an input that stands there but may not be read by this user
// (another user's, mode 600): "vantrim: cannot read WHAT (REASON): run vantrim as a user who
// may read it, or give that user the right to".
void ExplainUnreadable(DosMachine& dos, std::string_view what, std::string_view reason);

enum class LineEnd { kCrLf, kLf };

// How LineWriter makes its file: kReplace empties a file of that name, kNew refuses one
// (fault 58), so that nothing is ever written through a name that is taken.
enum class FileCreation { kReplace, kNew };

// The line rule over bytes that may come in pieces: each call takes bytes of one line from
// `bytes` (from `position` on) into `line` and says whether it met the line's end; when it did
// not, the next piece goes on with the same line.
class LineSplitter {
 public:
  explicit LineSplitter(LineEnd lineEnd) : lineEnd_(lineEnd) {}
  // Skips the LF that belongs to a CR line end at the end of the piece before.
  void SkipPendingLf(std::string_view bytes, std::size_t& position);
  bool TakeLine(std::string_view bytes, std::size_t& position, Text& line);
  // Whether a CR ended the line at the end of a piece, so that an LF at the start of the next
  // belongs to it.
  bool lfPending() const { return lfPending_; }
  // Begins a new line: no byte of it is taken yet.
  void StartLine() { afterLf_ = false; }

 private:
  // Takes the bytes from `position` to `end` into the line, without its NUL bytes.
  void Append(std::string_view bytes, std::size_t position, std::size_t end, Text& line);

  LineEnd lineEnd_;
  bool afterLf_ = false;    // the byte before was an LF of the line
  bool lfPending_ = false;  // a CR ended the line at the end of a piece
};

// How the lines of a file's bytes end: kLf for bytes with LF but no CR.
LineEnd LineEndOf(std::string_view content);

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

// The name a reader or writer was opened by, a DOS name or a host path (the other empty), for
// the faults it raises.
struct FileName {
  Text dosName;
  HostPath path;
  void RaiseIfFailed(DosMachine& dos, FileOperation operation, DosError error) const;
};

// Reads a text file line by line through a handle, a large block at a time, with the rules
// of LineReader; it holds one block (with a bit for each of its bytes that marks the line
// ends) and the line being read, never the whole file. Faults as ReadTextFileBytes. A file
// with no CR in its first block is read once to its end (or byte 26) to learn how its lines
// end, and then from its start again.
class LineFileReader {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;

  LineFileReader(DosMachine& dos, std::string_view name, std::size_t blockSize = kBlockSize);
  LineFileReader(DosMachine& dos, const HostPath& path, std::size_t blockSize = kBlockSize);
  ~LineFileReader();
  LineFileReader(const LineFileReader&) = delete;
  LineFileReader& operator=(const LineFileReader&) = delete;

  // The next line, without its line end, into `line`; false at the end of the file.
  bool NextLine(Text& line);
  // The same as a view, into the block where the line stands whole in it, else into a copy
  // the reader holds; valid until the next call.
  bool NextLine(std::string_view& line) { return TakeWholeLine(line) || NextLineCopied(line); }
  LineEnd lineEnd() const { return lineEnd_; }
  // Whether the line NextLine gave last may hold an LF byte (in a file of CR line ends: an LF
  // without a CR before it). False only for a line taken in place from a block in which no LF
  // follows a byte other than a CR, so that a caller who looks for such an LF in every line
  // need look only where this says so.
  bool lineMayHoldLf() const { return lineMayHoldLf_; }
  // Once NextLine has found the end: the bytes from the end-of-file mark (byte 26) on, the
  // mark first, as they stand, a block at a time; valid until the next call. False when
  // nothing is left, and at once for a file without a mark or one that merely ends with it.
  bool NextTailPiece(std::string_view& piece);

 private:
  enum class TailStep { kFirst, kBlockRead, kNextBlock, kDone };

  // The common case, inline: a line that ends inside the block, with no byte that the line
  // rule changes or takes (a NUL, an LF before its CR) and no LF of a line end before it,
  // taken as a view into the block. False, with nothing taken, for any other line.
  bool TakeWholeLine(std::string_view& line) {
    if (!fastBlock_ || position_ >= size_) return false;
    const char* const begin = block_.data() + position_;
    const char* const end = block_.data() + size_;
    // The next line end from the marks of the block (lineEnds_), a word of 64 bytes at a time.
    const std::size_t words = (size_ + 63) / 64;
    std::size_t word = position_ / 64;
    uint64_t marks = lineEnds_[word] & (~uint64_t{0} << (position_ % 64));
    while (marks == 0) {
      if (++word == words) return false;
      marks = lineEnds_[word];
    }
    const char* const stop = block_.data() + word * 64 + std::countr_zero(marks);
    const char* next = stop + 1;
    if (lineEnd_ == LineEnd::kCrLf) {
      // A CR right after an LF of the line is a byte of it: LineSplitter knows that rule.
      if (stop != begin && stop[-1] == '\n') return false;
      if (next == end) return false;  // the LF that belongs to the CR may begin the next block
      if (*next == '\n') ++next;
    }
    line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    position_ = static_cast<std::size_t>(next - block_.data());
    lineMayHoldLf_ = blockHoldsLoneLf_;
    return true;
  }
  // Any line, by the whole line rule (LineSplitter), copied into held_.
  bool NextLineCopied(std::string_view& line);
  // Reads the next block; false at the end of the file or at its byte 26.
  bool ReadBlock();
  // Marks the line ends of the block (lineEnds_) and sets blockHoldsLoneLf_.
  void MarkBlock();
  // What both constructors do once the file is open.
  void Start(std::size_t blockSize);
  // Reads the next block as it stands, for the tail; false at the end of the file.
  bool ReadRawBlock();
  // Whether a byte is left in the block, reading the next block when this one is used up.
  bool HaveByte();
  void LearnLineEnd();
  void Fail(DosError error);

  DosMachine& dos_;
  FileName name_;
  DosFile file_;
  std::vector<char> block_;
  std::size_t size_ = 0;      // bytes of the block that belong to the file (up to byte 26)
  std::size_t position_ = 0;  // the next byte of the block
  std::size_t done_ = 0;      // bytes read into the block, the mark and what follows included
  std::size_t markAt_ = std::string_view::npos;  // where in the block byte 26 stands
  TailStep tailStep_ = TailStep::kFirst;
  bool ended_ = false;  // byte 26 or the end of the file was met
  bool blockHoldsNul_ = false;
  // An LF stands in the block after a byte other than a CR (the block's first byte aside: its
  // line goes through LineSplitter).
  bool blockHoldsLoneLf_ = false;
  // A bit for each byte of the block (the lowest bit of word n for byte 64 n), set where a
  // line end of the file's kind stands: a CR, or an LF in a file of LF lines.
  std::vector<uint64_t> lineEnds_;
  bool lineMayHoldLf_ = true;  // see lineMayHoldLf()
  // TakeWholeLine may take the next line: the block holds no NUL, and no LF of a CR line end
  // waits in it to be skipped.
  bool fastBlock_ = false;
  Text held_;  // a line that stands in more than one block, or holds a NUL
  LineEnd lineEnd_ = LineEnd::kCrLf;
  LineSplitter splitter_{LineEnd::kCrLf};
};

// Writes a new file line by line, through one block buffer, so that a file of many lines
// costs a write call per block, not per line; faults as creating and writing do (75 for a
// read-only file, 76 for a missing directory, 61 for a full disk), a write fault when the
// buffer goes out (at a full block or at Close). Close writes the rest, brings the file onto
// the disk once and closes it; on destruction without Close the file is closed with what was
// written, the buffer's rest included.
class LineWriter {
 public:
  LineWriter(DosMachine& dos, std::string_view name, LineEnd lineEnd = LineEnd::kCrLf,
             FileCreation creation = FileCreation::kReplace);
  LineWriter(DosMachine& dos, const HostPath& path, LineEnd lineEnd = LineEnd::kCrLf,
             FileCreation creation = FileCreation::kReplace);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void WriteLine(std::string_view line);
  // Writes bytes as they stand, with no line end.
  void WriteBytes(std::string_view bytes);
  void Close();
  // The handle of the file while it is open (0 once closed), for a call on the open file.
  int16_t handle() const { return file_.handle(); }

  static constexpr std::size_t kBlockSize = 256 * 1024;

 private:
  // Writes the buffer out and empties it; the error of a failed write, kDosDiskFull for a
  // short one.
  DosError Flush();

  DosMachine& dos_;
  FileName name_;
  DosFile file_;
  LineEnd lineEnd_;
  Text buffer_;
};

}  // namespace vantrim
