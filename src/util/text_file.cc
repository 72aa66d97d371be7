// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/text_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/console.h"
#include "util/fault.h"

namespace vantrim {
namespace {

// Reads text files whole or line by line and writes them through a DosMachine. An end-of-file mark
// ends the text, and NUL bytes are left out of lines. LineSplitter holds the rules for line ends;
// LineReader applies it to content in memory, LineFileReader to blocks of a file, after its
// constructor has learned which line end the file uses. LineWriter gathers lines in a buffer that
// goes out when it is full, and Close reports the failures of the last write.
constexpr uint8_t kOpenForReading = 0;
constexpr char kEndOfFile = '\x1a';

// Sets in `marks` (a bit a byte, the lowest bit of word n for byte 64 n, every word of
// `bytes` written) the bytes that are `ending` (a CR or an LF), and gives whether an LF stands in
// `bytes` after a byte other than a CR, from the second byte on: one pass over the block in place
// of a search of every line for its end and for an LF. With SSE2 (every x86-64) 64 bytes a step;
// elsewhere memchr finds the ends.
bool MarkLineEnds(std::string_view bytes, char ending, uint64_t* marks) {
  const char* const p = bytes.data();
  const std::size_t size = bytes.size();
  // The last word may be partly used: 65 bytes take 2 words, and the bits past the end stay 0.
  std::fill(marks, marks + (size + 63) / 64, uint64_t{0});
  std::size_t i = 0;
  uint64_t lone = 0;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  // Whether the byte before the step is a CR; the first byte's LF counts as after one.
  uint64_t crBefore = 1;
  const auto mask = [](__m128i a, __m128i b) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))));
  };
  const bool endsAtCr = ending == '\r';
  for (; i + 64 <= size; i += 64) {
    uint64_t cr = 0;
    uint64_t lf = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * part));
      cr |= mask(v, crs) << (16 * part);
      lf |= mask(v, lfs) << (16 * part);
    }
    marks[i / 64] = endsAtCr ? cr : lf;
    // Shifting the CR bits up by one marks the bytes that follow a CR, and crBefore fills in bit
    // 0. With a CR at byte 63 and an LF at byte 64, the next step has crBefore 1, so that LF is
    // not a lone one.
    lone |= lf & ~((cr << 1) | crBefore);
    crBefore = cr >> 63;
  }
#else
  for (const char* end = p;
       (end = static_cast<const char*>(
            std::memchr(end, ending, static_cast<std::size_t>(p + size - end)))) != nullptr;
       ++end) {
    const auto at = static_cast<std::size_t>(end - p);
    marks[at / 64] |= uint64_t{1} << (at % 64);
  }
  // Steps of 64 bytes without a branch inside, which the compiler makes vector code of.
  for (i = 1; i + 64 <= size && lone == 0; i += 64) {
    for (std::size_t k = i; k < i + 64; ++k) lone |= (p[k] == '\n') & (p[k - 1] != '\r');
  }
  for (; i < size; ++i) lone |= (p[i] == '\n') & (p[i - 1] != '\r');
  // The marks are complete already, so the tail loop below has nothing left to do.
  i = size;
#endif
  // The bytes after the last step of 64.
  for (; i < size; ++i) {
    marks[i / 64] |= static_cast<uint64_t>(p[i] == ending) << (i % 64);
    lone |= static_cast<uint64_t>(i > 0 && p[i] == '\n' && p[i - 1] != '\r');
  }
  return lone != 0;
}

}  // namespace

Text ReadTextFileBytes(DosMachine& dos, std::string_view name) {
  DosFile file(dos);
  RaiseIfFailed(dos, FileOperation::kOpenRead, file.Open(name, kOpenForReading), name);
  Text content;
  std::array<uint8_t, 65536> buffer;
  for (;;) {
    std::size_t done = 0;
    const DosError error = file.Read(buffer.data(), buffer.size(), done);
    if (error != kDosOk) {
      (void)file.Close();
      RaiseIfFailed(dos, FileOperation::kRead, error, name);
    }
    if (done == 0) break;
    content.append(reinterpret_cast<const char*>(buffer.data()), done);
    // Only the bytes just read are searched, which keeps a long file from being scanned anew for
    // each block; what lies past the mark's block is not read.
    if (content.find(kEndOfFile, content.size() - done) != Text::npos) break;
  }
  (void)file.Close();
  const std::size_t end = content.find(kEndOfFile);
  if (end != Text::npos) content.resize(end);
  return content;
}

std::string_view WithoutByteOrderMark(std::string_view content) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Only the view moves on; the caller's bytes stay as they are.
  if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
  return content;
}

bool IsDeviceOrPipe(DosMachine& dos, std::string_view name) {
  return IsDeviceOrPipe(dos, dos.ResolveLinks(name));
}

bool IsDeviceOrPipe(DosMachine& dos, const HostPath& target) {
  uint8_t attribute = 0;
  // A name whose attributes cannot be had counts as no device.
  return dos.GetAttributes(target, attribute) == kDosOk && (attribute & kAttrSystem) != 0;
}

DosError ReadRefusal(DosMachine& dos, std::string_view name) {
  uint8_t attribute = 0;
  // Only a name that has attributes and is neither a directory nor a device or pipe is opened. For
  // the others kDosOk means that no refusal was found, not that they can be read.
  if (dos.GetAttributes(name, attribute) != kDosOk ||
      (attribute & (kAttrDirectory | kAttrSystem)) != 0) {
    return kDosOk;
  }
  DosFile file(dos);
  return file.Open(name, kOpenForReading);
}

std::string WhyUnusable(DosMachine& dos, std::string_view name, std::string_view otherwise,
                        bool& unreadable) {
  uint8_t attribute = 0;
  const DosError error = dos.GetAttributes(name, attribute);
  // The open is tried only when the attributes could be had, so `unreadable` stays false for a
  // name that fails already there. The reasons are then weighed in order: the failed lookup, a
  // device or pipe, the refused open, and last the caller's own words.
  const DosError refused = error == kDosOk ? ReadRefusal(dos, name) : kDosOk;
  unreadable = refused != kDosOk;
  if (error != kDosOk) return dos.FailureReason(error);
  if ((attribute & kAttrSystem) != 0) return "a device or pipe, not a file";
  if (unreadable) return dos.FailureReason(refused);
  return std::string(otherwise);
}

void ExplainUnreadable(DosMachine& dos, std::string_view what, std::string_view reason) {
  ConsoleExplain(dos, "vantrim: cannot read " + std::string(what) + " (" + std::string(reason) +
                          "): run vantrim as a user who may read it, or give that user the "
                          "right to");
}

void LineSplitter::Append(std::string_view bytes, std::size_t position, std::size_t end,
                          Text& line) {
  const std::string_view span = bytes.substr(position, end - position);
  // Most of the work is saved for a span without NULs, which is appended in one go.
  if (span.find('\0') == std::string_view::npos) {
    line.append(span);
    return;
  }
  for (const char c : span) {
    if (c != '\0') line += c;
  }
}

void LineSplitter::SkipPendingLf(std::string_view bytes, std::size_t& position) {
  // With no byte at hand the LF stays pending, so a CR at the end of one piece and an LF at the
  // start of the next still make one line end. Any other byte settles the matter without being
  // consumed.
  if (!lfPending_ || position >= bytes.size()) return;
  if (bytes[position] == '\n') ++position;
  lfPending_ = false;
}

// Adds to `line` up to the next line end and gives true when it found one. False means the piece
// ran out: the caller keeps `line` and calls again with the next piece, or takes what is there as
// the last line. With CR line ends, "a\n\rb\r\n" is one line, "a\n\rb".
bool LineSplitter::TakeLine(std::string_view bytes, std::size_t& position, Text& line) {
  const char ending = lineEnd_ == LineEnd::kLf ? '\n' : '\r';
  while (position < bytes.size()) {
    const std::size_t stop = std::min(bytes.find(ending, position), bytes.size());
    // Whether the byte before the stop, in this piece or the one before, is an LF of the line.
    const bool lfBefore = stop > position ? bytes[stop - 1] == '\n' : afterLf_;
    Append(bytes, position, stop, line);
    if (stop == bytes.size()) {
      afterLf_ = lfBefore;
      position = stop;
      return false;
    }
    position = stop + 1;
    if (lineEnd_ == LineEnd::kLf) return true;
    // A CR right after an LF of the line is a byte of it.
    if (lfBefore) {
      line += '\r';
      // The CR just added now stands before the next byte, so a second CR directly after it does
      // end the line.
      afterLf_ = false;
      continue;
    }
    lfPending_ = true;
    SkipPendingLf(bytes, position);
    return true;
  }
  return false;
}

LineEnd LineEndOf(std::string_view content) {
  // A single CR anywhere selects kCrLf, and so does content without line ends. "a\nb" is two
  // lines, but in "a\nb\r\n" the first LF is a byte of the one line "a\nb".
  return content.find('\r') == std::string_view::npos &&
                 content.find('\n') != std::string_view::npos
             ? LineEnd::kLf
             : LineEnd::kCrLf;
}

LineReader::LineReader(std::string_view content) : content_(content) {
  // Cutting comes before LineEndOf, so that a CR behind the mark has no say in the line end.
  const std::size_t end = content_.find(kEndOfFile);
  if (end != std::string_view::npos) content_ = content_.substr(0, end);
  lineEnd_ = LineEndOf(content_);
}

bool LineReader::AtEnd() const { return position_ >= content_.size(); }

Text LineReader::NextLine() {
  Text line;
  // A fresh splitter for each line is enough here: the content is one piece, so an LF after the CR
  // is skipped within the same call, and nothing carries over.
  LineSplitter splitter(lineEnd_);
  splitter.TakeLine(content_, position_, line);
  return line;
}

void FileName::RaiseIfFailed(DosMachine& dos, FileOperation operation, DosError error) const {
  // One of the two names is filled in by the constructors; the fault names the file by the one it
  // was opened with.
  if (path.empty()) {
    vantrim::RaiseIfFailed(dos, operation, error, dosName);
  } else {
    vantrim::RaiseIfFailed(dos, operation, error, path);
  }
}

LineFileReader::LineFileReader(DosMachine& dos, std::string_view name, std::size_t blockSize)
    : dos_(dos), name_{Text(name), {}}, file_(dos) {
  name_.RaiseIfFailed(dos_, FileOperation::kOpenRead, file_.Open(name, kOpenForReading));
  Start(blockSize);
}

LineFileReader::LineFileReader(DosMachine& dos, const HostPath& path, std::size_t blockSize)
    : dos_(dos), name_{{}, path}, file_(dos) {
  name_.RaiseIfFailed(dos_, FileOperation::kOpenRead, file_.Open(path, kOpenForReading));
  Start(blockSize);
}

void LineFileReader::Start(std::size_t blockSize) {
  // At least one byte, since a read of 0 bytes could never move on through the file.
  block_.resize(std::max<std::size_t>(blockSize, 1));
  lineEnds_.resize((block_.size() + 63) / 64);
  // The block and its marks must have their sizes before this reads the first block, and the
  // splitter can be made only once the line end is known.
  LearnLineEnd();
  splitter_ = LineSplitter(lineEnd_);
}

LineFileReader::~LineFileReader() = default;

void LineFileReader::Fail(DosError error) {
  (void)file_.Close();
  name_.RaiseIfFailed(dos_, FileOperation::kRead, error);
  RaiseFault(kFaultDeviceIo);
}

bool LineFileReader::ReadBlock() {
  position_ = 0;
  size_ = 0;
  if (ended_) return false;
  std::size_t done = 0;
  const DosError error = file_.Read(reinterpret_cast<uint8_t*>(block_.data()), block_.size(), done);
  if (error != kDosOk) Fail(error);
  // The host reads as much as it is asked for unless the file ends.
  ended_ = done < block_.size();
  const std::string_view bytes(block_.data(), done);
  const std::size_t mark = bytes.find(kEndOfFile);
  if (mark != std::string_view::npos) ended_ = true;
  // Without a mark, npos gives way to `done`. With 100 bytes read and a mark at 40, lines see 40
  // bytes, while markAt_ and done_ keep bytes 40 to 99 within reach of NextTailPiece.
  size_ = std::min(mark, done);
  markAt_ = mark;
  done_ = done;
  blockHoldsNul_ = bytes.substr(0, size_).find('\0') != std::string_view::npos;
  MarkBlock();
  fastBlock_ = false;  // the first line of a block goes through LineSplitter
  return size_ > 0;
}

void LineFileReader::MarkBlock() {
  // The marks hold for one kind of line end, so a change of lineEnd_ calls for marking the block
  // again.
  const char ending = lineEnd_ == LineEnd::kLf ? '\n' : '\r';
  blockHoldsLoneLf_ =
      MarkLineEnds(std::string_view(block_.data(), size_), ending, lineEnds_.data());
}

// Hands out, piece by piece, the raw bytes from the end-of-file mark on, the mark included; a mark
// that is the file's last byte gives no piece. Later pieces reuse block_, so a piece lasts only
// until the next call, and the lines must have been taken before.
bool LineFileReader::NextTailPiece(std::string_view& piece) {
  const TailStep step = tailStep_;
  // Done unless a case below says otherwise, so each return without a next step ends the tail.
  tailStep_ = TailStep::kDone;
  const bool fileGoesOn = done_ == block_.size();
  switch (step) {
    case TailStep::kFirst: {
      if (markAt_ == std::string_view::npos) return false;
      piece = std::string_view(block_.data() + markAt_, done_ - markAt_);
      if (piece.size() > 1) {
        if (fileGoesOn) tailStep_ = TailStep::kNextBlock;
        return true;
      }
      // The mark ends its block: whether more follows, only the next block tells.
      if (!fileGoesOn || !ReadRawBlock()) return false;
      // The block was just overwritten, so the mark comes from the constant. With blocks of 4
      // bytes, "abc", the mark and "de" give the mark first, then "de" from the block already
      // read.
      piece = std::string_view(&kEndOfFile, 1);
      tailStep_ = TailStep::kBlockRead;
      return true;
    }
    case TailStep::kBlockRead:
      piece = std::string_view(block_.data(), done_);
      if (done_ == block_.size()) tailStep_ = TailStep::kNextBlock;
      return true;
    case TailStep::kNextBlock:
      if (!ReadRawBlock()) return false;
      piece = std::string_view(block_.data(), done_);
      if (done_ == block_.size()) tailStep_ = TailStep::kNextBlock;
      return true;
    case TailStep::kDone:
      break;
  }
  return false;
}

bool LineFileReader::ReadRawBlock() {
  std::size_t done = 0;
  const DosError error = file_.Read(reinterpret_cast<uint8_t*>(block_.data()), block_.size(), done);
  if (error != kDosOk) Fail(error);
  done_ = done;
  markAt_ = std::string_view::npos;
  // Leaves no bytes for the line routines, since what was read lies behind the mark and is not
  // text.
  position_ = size_ = 0;
  fastBlock_ = false;
  return done > 0;
}

bool LineFileReader::HaveByte() {
  while (position_ >= size_) {
    if (!ReadBlock()) return false;
  }
  return true;
}

// Reads on until a CR turns up or the text ends, because only the whole text can show that it has
// no CR. If the first block settles it, that block is kept and no seek is needed.
void LineFileReader::LearnLineEnd() {
  ReadBlock();
  bool sawLf = false;
  for (bool first = true;; first = false) {
    const std::string_view bytes(block_.data(), size_);
    if (bytes.find('\r') != std::string_view::npos) {
      if (first) return;  // kCrLf, and the first block is ready to split
      break;
    }
    sawLf = sawLf || bytes.find('\n') != std::string_view::npos;
    if (ended_) {
      lineEnd_ = sawLf ? LineEnd::kLf : LineEnd::kCrLf;
      if (first) {
        MarkBlock();  // the block was marked for CR line ends
        return;
      }
      break;
    }
    ReadBlock();
  }
  // Later blocks have replaced the first one, so reading starts over from the beginning of the
  // file. ended_ must be cleared before, or ReadBlock would return without reading; the new block
  // is marked for the line end now known.
  int64_t start = 0;
  const DosError error = file_.Seek(kSeekFromStart, 0, start);
  if (error != kDosOk) Fail(error);
  ended_ = false;
  ReadBlock();
}

bool LineFileReader::NextLine(Text& line) {
  std::string_view view;
  if (!NextLine(view)) {
    line.clear();
    return false;
  }
  // The view may point at held_, which a later call clears, so the caller's text gets its own
  // copy.
  line.assign(view);
  return true;
}

// Takes a line through the splitter into held_, which lets it run over as many blocks as it needs.
bool LineFileReader::NextLineCopied(std::string_view& line) {
  if (!HaveByte()) return false;
  splitter_.SkipPendingLf(std::string_view(block_.data(), size_), position_);
  // Asked again because the skipped LF may have been the last byte: for "a\r\n" with the block
  // ending after the CR, the file ends here and no empty line is given.
  if (!HaveByte()) return false;
  splitter_.StartLine();
  held_.clear();
  while (!splitter_.TakeLine(std::string_view(block_.data(), size_), position_, held_)) {
    if (!HaveByte()) break;  // the file ends the line
  }
  // The lines after it may be taken in place, unless an LF of its line end is still to skip
  // at the start of the next block.
  fastBlock_ = !blockHoldsNul_ && !splitter_.lfPending();
  lineMayHoldLf_ = true;
  line = held_;
  return true;
}

LineWriter::LineWriter(DosMachine& dos, std::string_view name, LineEnd lineEnd,
                       FileCreation creation)
    : dos_(dos), name_{Text(name), {}}, file_(dos), lineEnd_(lineEnd) {
  const DosError error =
      creation == FileCreation::kNew ? file_.CreateNew(name, 0) : file_.Create(name, 0);
  name_.RaiseIfFailed(dos_, FileOperation::kCreate, error);
  buffer_.reserve(kBlockSize);
}

LineWriter::LineWriter(DosMachine& dos, const HostPath& path, LineEnd lineEnd,
                       FileCreation creation)
    : dos_(dos), name_{{}, path}, file_(dos), lineEnd_(lineEnd) {
  const DosError error =
      creation == FileCreation::kNew ? file_.CreateNew(path, 0) : file_.Create(path, 0);
  name_.RaiseIfFailed(dos_, FileOperation::kCreate, error);
  buffer_.reserve(kBlockSize);
}

// The file closes with its owner, after the rest of the buffer went out.
LineWriter::~LineWriter() {
  // A failure is dropped here, as a destructor is no place to raise one; a caller that must know
  // of it calls Close first.
  if (file_.isOpen()) (void)Flush();
}

DosError LineWriter::Flush() {
  if (buffer_.empty()) return kDosOk;
  std::size_t done = 0;
  const DosError error =
      file_.Write(reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size(), done);
  const bool whole = done == buffer_.size();
  // Emptied even when the write failed, so that the destructor does not send the same bytes a
  // second time. The size is compared before this for the same reason.
  buffer_.clear();
  if (error != kDosOk) return error;
  return whole ? kDosOk : kDosDiskFull;
}

void LineWriter::WriteLine(std::string_view line) {
  buffer_.append(line);
  buffer_ += lineEnd_ == LineEnd::kLf ? "\n" : "\r\n";
  // Tested after the whole line went in, so the buffer can grow past kBlockSize and a line is not
  // split between two flushes.
  if (buffer_.size() < kBlockSize) return;
  name_.RaiseIfFailed(dos_, FileOperation::kWrite, Flush());
}

void LineWriter::WriteBytes(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() < kBlockSize) return;
  name_.RaiseIfFailed(dos_, FileOperation::kWrite, Flush());
}

// Each step runs before any failure is raised, so the file is closed in every case. Commit is
// tried only after a full flush, and the earliest failure is the one reported. On a file already
// closed this does nothing.
void LineWriter::Close() {
  if (!file_.isOpen()) return;
  const DosError flushed = Flush();
  const DosError commit = flushed == kDosOk ? file_.Commit() : kDosOk;
  const DosError close = file_.Close();
  name_.RaiseIfFailed(dos_, FileOperation::kWrite, flushed);
  name_.RaiseIfFailed(dos_, FileOperation::kWrite, commit != kDosOk ? commit : close);
}

}  // namespace vantrim
