// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/forward_queue.h"

#include <string>

#include "settings/control_file.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

// What the record reader sees of a file: NUL bytes dropped, nothing from the first byte 26 on.
Text RecordBytes(std::string_view content) {
  content = WithoutByteOrderMark(content.substr(0, content.find('\x1a')));
  Text bytes;
  bytes.reserve(content.size());
  for (char c : content) {
    if (c != '\0') bytes += c;
  }
  return bytes;
}

// Cuts a file's bytes into records, one after another.
class RecordSplitter {
 public:
  explicit RecordSplitter(std::string_view bytes)
      : bytes_(bytes), lineEnd_(HasUnixLineEnds(bytes) ? '\n' : '\r') {}

  // Skips the spaces in front of the next record; false when none follows. Spaces at the end
  // of the file are no record.
  bool FindRecord() {
    while (!AtEnd() && bytes_[position_] == ' ') ++position_;
    return !AtEnd();
  }

  Text NextRecord() { return bytes_[position_] == '"' ? QuotedRecord() : UnquotedRecord(); }

 private:
  // A Unix editor's file: LF ends its lines as CR does elsewhere.
  static bool HasUnixLineEnds(std::string_view bytes) {
    return bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos;
  }

  bool AtEnd() const { return position_ >= bytes_.size(); }

  // Consumes the line end at the current position: a CR with one LF right after it, or LF in
  // a Unix file.
  void TakeLineEnd() {
    ++position_;
    if (lineEnd_ == '\r' && !AtEnd() && bytes_[position_] == '\n') ++position_;
  }

  Text QuotedRecord() {
    ++position_;  // the opening quote
    const std::size_t close = bytes_.find('"', position_);
    Text record(bytes_.substr(position_, close - position_));
    position_ = close == std::string_view::npos ? bytes_.size() : close + 1;
    while (!AtEnd() && bytes_[position_] == ' ') ++position_;
    if (AtEnd()) return record;
    if (bytes_[position_] == ',') {
      ++position_;
    } else if (bytes_[position_] == lineEnd_) {
      TakeLineEnd();
    }
    return record;  // any other byte begins the next record
  }

  Text UnquotedRecord() {
    Text record;
    while (!AtEnd()) {
      const char c = bytes_[position_];
      if (c == ',') {
        ++position_;
        break;
      }
      if (c == lineEnd_) {
        TakeLineEnd();
        break;
      }
      ++position_;
      if (c == '\n') {
        // An LF that no CR came before is dropped, and a CR right after it ends nothing.
        if (!AtEnd() && bytes_[position_] == '\r') ++position_;
        continue;
      }
      record += c;
    }
    const std::size_t first = record.find_first_not_of(" \t\n");
    if (first == Text::npos) return Text();
    const std::size_t last = record.find_last_not_of(' ');
    return record.substr(first, last + 1 - first);
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  char lineEnd_;
};

// A TAB separates the words of a record as a space does.
constexpr char kWordSeparators[] = " \t";

// Drops the text's first word and the blanks after it: fault 5 when it is the only word.
void DropFirstWord(Text& text) {
  const std::size_t space = text.find_first_of(kWordSeparators);
  if (space == Text::npos) {
    RaiseFault(kFaultBadArgument, {.what = "the record ends before its area tag",
                                   .remedy = "correct or remove that record"});
  }
  text.erase(0, space);
  TrimBoth(text);
}

}  // namespace

std::vector<Text> SplitForwardQueueRecords(std::string_view content) {
  const Text bytes = RecordBytes(content);
  RecordSplitter splitter(bytes);
  std::vector<Text> records;
  while (splitter.FindRecord()) records.push_back(splitter.NextRecord());
  return records;
}

void CollectForwardQueueTags(std::string_view content, ForwardQueueList& list) {
  int recordNumber = 0;
  for (Text& record : SplitForwardQueueRecords(content)) {
    ++recordNumber;
    TrimBoth(record);
    std::size_t digitPosition = 0;
    FirstOfClass(record, kClassDigit, digitPosition);
    if (digitPosition != 1) continue;
    const std::string place =
        "record " + std::to_string(recordNumber) + " \"" + EscapeControlBytes(record) + "\"";
    WithFaultPlace(place, [&] {
      DropFirstWord(record);
      DropFirstWord(record);
      // The tag ends at the next space or TAB, or with the record when it is the last word.
      list.Append(record.substr(0, record.find_first_of(kWordSeparators)));
    });
  }
}

bool ReadForwardQueue(SettingsContext& ctx) {
  ctx.forwardQueueList.Clear();
  const Text& name = ctx.settings.forwardQueueFile;
  // A device or a pipe holds no queue and might never end: the run cannot know what waits.
  if (IsDeviceOrPipe(ctx.dos, name)) {
    ConsoleWrite(
        ctx.dos,
        EscapeControlBytes("Could not read forward queue " + name + ": it is not a regular file") +
            "\r\nExiting...",
        ConsoleLevel::kFault);
    ConsoleExplain(ctx.dos, "vantrim: the forward queue " + ShownName(ctx.dos, name) +
                                " is a device or pipe: name the queue file itself in the "
                                "FORWARD_QUE line of " +
                                ShownControlFileName(ctx.dos));
    return false;
  }
  Text content;
  try {
    content = ReadTextFileBytes(ctx.dos, name);
  } catch (RunFault& fault) {
    // A queue that is not there is most often a name mistyped in the control file: the line
    // to look at, as the lines for a missing areas file or netmail directory name theirs.
    const std::string line = "the FORWARD_QUE line of " + ShownControlFileName(ctx.dos);
    if (fault.number == kFaultFileNotFound) {
      fault.explanation.remedy = "correct " + line + ", or create it";
    } else if (fault.number == kFaultPathNotFound) {
      fault.explanation.remedy = "create the directory, or correct " + line;
    }
    throw;
  }
  WithFaultPlace("forward queue " + ShownName(ctx.dos, name),
                 [&] { CollectForwardQueueTags(content, ctx.forwardQueueList); });
  return true;
}

}  // namespace vantrim
