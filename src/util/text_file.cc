#include "util/text_file.h"

#include <array>

#include "util/fault.h"

namespace vantrim {
namespace {

constexpr uint8_t kOpenForReading = 0;
constexpr char kEndOfFile = '\x1a';

}  // namespace

Text ReadTextFileBytes(DosMachine& dos, std::string_view name) {
  int16_t handle = 0;
  RaiseIfFailed(FileOperation::kOpenRead, dos.OpenFile(name, kOpenForReading, handle));
  Text content;
  std::array<uint8_t, 65536> buffer;
  for (;;) {
    std::size_t done = 0;
    const DosError error = dos.ReadFile(handle, buffer.data(), buffer.size(), done);
    if (error != kDosOk) {
      (void)dos.CloseFile(handle);
      RaiseFault(FaultForDosError(FileOperation::kReadWrite, error));
    }
    if (done == 0) break;
    content.append(reinterpret_cast<const char*>(buffer.data()), done);
    if (content.find(kEndOfFile, content.size() - done) != Text::npos) break;
  }
  (void)dos.CloseFile(handle);
  const std::size_t end = content.find(kEndOfFile);
  if (end != Text::npos) content.resize(end);
  return content;
}

LineReader::LineReader(std::string_view content) : content_(content) {
  const std::size_t end = content_.find(kEndOfFile);
  if (end != std::string_view::npos) content_ = content_.substr(0, end);
  if (content_.find('\r') == std::string_view::npos &&
      content_.find('\n') != std::string_view::npos) {
    lineEnd_ = LineEnd::kLf;
  }
}

bool LineReader::AtEnd() const { return position_ >= content_.size(); }

Text LineReader::NextLine() {
  Text line;
  std::size_t i = position_;
  if (lineEnd_ == LineEnd::kLf) {
    for (; i < content_.size() && content_[i] != '\n'; ++i) {
      if (content_[i] != '\0') line += content_[i];
    }
    position_ = i + 1;
    return line;
  }
  for (; i < content_.size(); ++i) {
    const char c = content_[i];
    // Every LF within a line is a byte of it, and a CR right after such an LF is one too.
    if (c == '\r' && !(i > position_ && content_[i - 1] == '\n')) break;
    if (c != '\0') line += c;
  }
  position_ = i + 1;
  if (position_ < content_.size() && content_[position_] == '\n') ++position_;
  return line;
}

LineWriter::LineWriter(DosMachine& dos, std::string_view name, LineEnd lineEnd,
                       FileCreation creation)
    : dos_(dos), lineEnd_(lineEnd) {
  const DosError error = creation == FileCreation::kNew ? dos_.CreateNewFile(name, 0, handle_)
                                                        : dos_.CreateFile(name, 0, handle_);
  RaiseIfFailed(FileOperation::kCreate, error);
}

LineWriter::~LineWriter() {
  if (handle_ != 0) (void)dos_.CloseFile(handle_);
}

void LineWriter::WriteLine(std::string_view line) {
  Text bytes(line);
  bytes += lineEnd_ == LineEnd::kLf ? "\n" : "\r\n";
  std::size_t done = 0;
  const DosError error =
      dos_.WriteFile(handle_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
  if (error != kDosOk) RaiseFault(FaultForDosError(FileOperation::kReadWrite, error));
  if (done != bytes.size()) RaiseFault(kFaultDiskFull);
}

void LineWriter::Close() {
  if (handle_ == 0) return;
  const int16_t handle = handle_;
  handle_ = 0;
  const DosError commit = dos_.CommitFile(handle);
  const DosError close = dos_.CloseFile(handle);
  RaiseIfFailed(FileOperation::kReadWrite, commit != kDosOk ? commit : close);
}

}  // namespace vantrim
