#include "netmail/message_writer.h"

#include <string>

#include "dos/dos_names.h"
#include "netmail/netmail_context.h"
#include "settings/numbers.h"
#include "util/console.h"

namespace vantrim {
namespace {

constexpr char kSenderName[] = "Vantrim";
constexpr char kMonthList[] = " Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec";

// Temporary names are "VTMSG000.TMP" to "VTMSG999.TMP": never "*.MSG", so no tosser takes one
// for a message. A name left by an earlier run that was killed is passed over.
constexpr int kTemporaryNameCount = 1000;
// How many taken message numbers in a row a message skips before it gives up.
constexpr int kNumberAttempts = 1000;

// `name` inside the netmail directory, joined with the separator the directory already uses
// ("\" unless it is written with "/"), and without a second one when it ends in one. A bare
// drive ("C:") stands for the working directory and takes the name without a separator, since
// "C:\" would be the root.
Text InNetmailDirectory(std::string_view directory, std::string_view name) {
  Text joined(directory);
  if (joined.empty()) return Text(name);
  if (!IsDosSeparator(joined.back()) && !StripDrive(joined).empty()) {
    const std::size_t last = joined.find_last_of("\\/");
    joined += last != Text::npos ? joined[last] : '\\';
  }
  joined += name;
  return joined;
}

Text TemporaryFileName(int index, bool namesAreCaseSensitive) {
  Text digits = std::to_string(index);
  Text name = "VTMSG" + Text(3 - digits.size(), '0') + digits + ".TMP";
  if (namesAreCaseSensitive) LowerCaseInPlace(name);
  return name;
}

Text TwoDigits(int value) {
  Text digits = std::to_string(value % 100);
  return digits.size() < 2 ? "0" + digits : digits;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void AddOneSecond(LocalDateTime& moment) {
  if (++moment.second < 60) return;
  moment.second = 0;
  if (++moment.minute < 60) return;
  moment.minute = 0;
  if (++moment.hour < 24) return;
  moment.hour = 0;
  if (++moment.day <= DaysInMonth(moment.year, moment.month)) return;
  moment.day = 1;
  if (++moment.month <= 12) return;
  moment.month = 1;
  ++moment.year;
}

// Why a message could not be written, as the console line tells it.
Text ReasonFor(DosError error) {
  switch (error) {
    case kDosFileNotFound:
    case kDosPathNotFound:
      return "directory not found";
    case kDosTooManyOpenFiles:
      return "too many open files";
    case kDosAccessDenied:
      return "access denied";
    case kDosWriteProtected:
      return "disk write-protected";
    case kDosDriveNotReady:
      return "drive not ready";
    case kDosDiskFull:
      return "disk full";
    case kDosFileExists:
      return "no free name";
    default:
      return "DOS error " + std::to_string(error);
  }
}

Text OwnFileName(const NetmailContext& ctx, int64_t number) {
  return MessageFileName(ctx.settings.netmailDir, number, ctx.dos.NamesAreCaseSensitive());
}

// Gives up on the open message: nothing of it stays on disk, the console names it, and the
// run will end with a failure status. Later writes to it do nothing.
void FailMessage(NetmailContext& ctx, DosError error) {
  OpenMessage& message = ctx.openMessage;
  if (message.handle != 0) {
    ctx.dos.CloseFile(message.handle);
    message.handle = 0;
  }
  if (!message.temporaryName.empty()) {
    (void)ctx.dos.DeleteFile(message.temporaryName);
    message.temporaryName.clear();
  }
  ConsoleWarn(ctx.dos, "Could not write message " + OwnFileName(ctx, message.number) + " (" +
                           ReasonFor(error) + ")");
  ctx.runFailed = true;
  ctx.netmailIncomplete = true;
}

// A new file under the first free temporary name, created exclusively.
DosError CreateTemporaryFile(NetmailContext& ctx) {
  OpenMessage& message = ctx.openMessage;
  const bool caseSensitive = ctx.dos.NamesAreCaseSensitive();
  for (int index = 0; index < kTemporaryNameCount; ++index) {
    Text name =
        InNetmailDirectory(ctx.settings.netmailDir, TemporaryFileName(index, caseSensitive));
    DosError error = ctx.dos.CreateNewFile(name, 0, message.handle);
    // A name that is taken, also by a read-only file (which refuses with access denied), passes
    // to the next one.
    uint8_t attribute = 0;
    if (error == kDosFileExists ||
        (error == kDosAccessDenied && ctx.dos.GetAttributes(name, attribute) == kDosOk)) {
      continue;
    }
    if (error == kDosOk) message.temporaryName = name;
    return error;
  }
  return kDosFileExists;
}

// One write to the open message; a refusal or a short write fails the message.
void WriteToMessage(NetmailContext& ctx, const uint8_t* bytes, std::size_t count) {
  OpenMessage& message = ctx.openMessage;
  if (message.handle == 0) return;
  std::size_t done = 0;
  DosError error = ctx.dos.WriteFile(message.handle, bytes, count, done);
  if (error == kDosOk && done < count) error = kDosDiskFull;
  if (error != kDosOk) FailMessage(ctx, error);
}

void WriteToMessage(NetmailContext& ctx, std::string_view bytes) {
  WriteToMessage(ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Gives a complete, closed temporary file the first free number from `next` on, with a
// rename that never replaces, so an existing message is never written over; a number taken
// meanwhile passes to the next. Gives the error that stopped it, kDosOk once the message has
// its number; `next` is then the number after it.
DosError PutMessageInPlace(NetmailContext& ctx, WrittenMessage& message, int64_t& next) {
  for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
    message.number = next++;
    const Text finalName = OwnFileName(ctx, message.number);
    const DosError error = ctx.dos.RenameFile(message.temporaryName, finalName);
    if (error == kDosOk) {
      (void)ctx.dos.SyncDirectoryOf(finalName);
      return kDosOk;
    }
    --next;  // still free for the next message when this one fails for another reason
    if (error != kDosFileExists) return error;
    ++next;
  }
  return kDosFileExists;
}

// Whether a temporary message file holds a whole message: a header, text, and the final NUL.
bool IsCompleteMessage(DosMachine& dos, std::string_view name) {
  int16_t handle = 0;
  if (dos.OpenFile(name, 0, handle) != kDosOk) return false;
  int64_t size = 0;
  uint8_t last = 0xFF;
  std::size_t done = 0;
  const bool complete = dos.SeekFile(handle, kSeekFromEnd, 0, size) == kDosOk &&
                        size > static_cast<int64_t>(kMessageHeaderSize) &&
                        dos.SeekFile(handle, kSeekFromEnd, -1, size) == kDosOk &&
                        dos.ReadFile(handle, &last, 1, done) == kDosOk && done == 1 && last == 0;
  dos.CloseFile(handle);
  return complete;
}

bool IsTemporaryMessageName(std::string_view name) {
  if (name.size() != 12) return false;
  Text upper(name);
  UpperCaseInPlace(upper);
  for (int index = 0; index < 3; ++index) {
    if (upper[5 + index] < '0' || upper[5 + index] > '9') return false;
  }
  return upper.starts_with("VTMSG") && upper.ends_with(".TMP");
}

// A header text field as it would stand in the file: up to its NUL, or the whole field.
template <std::size_t Width>
Text FieldText(const std::array<uint8_t, Width>& field) {
  Text text;
  for (uint8_t byte : field) {
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

// What a dry run shows in place of the message that BeginMessage would create: its name,
// recipient, address and subject; a password stays "(password)".
void DescribeMessage(NetmailContext& ctx) {
  const MessageHeader& header = ctx.messageHeader;
  Text address = std::to_string(header.destNet) + "/" + std::to_string(header.destNode);
  if (ctx.destinationZone != 0) address = std::to_string(ctx.destinationZone) + ":" + address;
  const Text subject =
      ctx.subjectIsPassword ? Text("(password)") : "\"" + FieldText(header.subject) + "\"";
  ConsoleWarn(ctx.dos, "Would write message " + OwnFileName(ctx, ctx.openMessage.number) + " to " +
                           FieldText(header.toUserName) + " at " + address + ", subject " +
                           subject);
}

}  // namespace

Text MessageDateText(const LocalDateTime& moment, const std::array<Text, 13>& monthNames) {
  LocalDateTime rounded = moment;
  if (rounded.hundredths >= 50) AddOneSecond(rounded);
  return TwoDigits(rounded.day) + " " + monthNames[rounded.month] + " " + TwoDigits(rounded.year) +
         "  " + TwoDigits(rounded.hour) + ":" + TwoDigits(rounded.minute) + ":" +
         TwoDigits(rounded.second);
}

Text MessageFileName(std::string_view netmailDir, int64_t number, bool namesAreCaseSensitive) {
  return InNetmailDirectory(netmailDir,
                            std::to_string(number) + (namesAreCaseSensitive ? ".msg" : ".MSG"));
}

void InitMessageHeader(NetmailContext& ctx) {
  MessageHeader& header = ctx.messageHeader;
  header = MessageHeader{};
  header.fromUserName.fill(' ');
  header.toUserName.fill(' ');
  header.subject.fill(' ');
  header.dateTime.fill(' ');
  header.fill.fill(0);

  const std::string_view list = kMonthList;
  std::size_t start = 0;
  for (int month = 1; month <= 12; ++month) {
    std::size_t comma = list.find(',', start);
    ctx.monthNames[month] = Trimmed(list.substr(start, comma - start));
    start = comma + 1;
  }
}

void ScanMessageNumbers(NetmailContext& ctx) {
  int64_t greatest = 0;
  Text pattern = InNetmailDirectory(ctx.settings.netmailDir, "*.MSG");
  pattern.push_back('\0');
  int16_t result = 0;
  ctx.files.FindFirst(pattern, 0, result);
  if (result != 0 && result != kDosNoMoreFiles) {
    // Numbering from 1 still never writes over a message (a taken number is skipped), but the
    // new ones may stand below the old, so the sysop hears of it.
    ConsoleWarn(ctx.dos, "Could not list netmail directory " + ctx.settings.netmailDir + " (" +
                             ReasonFor(result) + "): numbering from 1");
    ctx.runFailed = true;
  }
  while (result == 0) {
    // The whole name, not the 12 bytes of a DOS name: numbering goes on past eight digits, and
    // a cut number would send new messages below the ones already there.
    Text name;
    ctx.files.FoundHostName(name);
    const int64_t number = ParseWholeNumber(name.substr(0, name.find('.')));
    if (number > greatest) greatest = number;
    ctx.files.FindNext(result);
  }
  // A dry run has left the messages of a stopped run unnumbered that a run numbers first.
  ctx.nextMessageNumber = greatest + 1 + ctx.messagesOwedBeforePlan;
}

void BeginMessage(NetmailContext& ctx, std::string_view recipientName) {
  OpenMessage& message = ctx.openMessage;
  message = OpenMessage{};
  message.open = true;
  message.number = ctx.nextMessageNumber++;

  MessageHeader& header = ctx.messageHeader;
  SetHeaderText(header.fromUserName, kSenderName);
  SetHeaderText(header.toUserName, recipientName);
  SetHeaderText(header.dateTime, MessageDateText(ctx.dos.GetDateTime(), ctx.monthNames));
  if (ctx.options.dryRun) return DescribeMessage(ctx);

  const DosError error = CreateTemporaryFile(ctx);
  if (error != kDosOk) {
    message.handle = 0;
    return FailMessage(ctx, error);
  }
  const auto bytes = header.Encode();
  WriteToMessage(ctx, bytes.data(), bytes.size());
}

void WriteBodyText(NetmailContext& ctx, std::string_view line) {
  if (ctx.options.dryRun) return ConsoleWarn(ctx.dos, "    " + Text(line));
  Text bytes(line);
  bytes += '\r';
  WriteToMessage(ctx, bytes);
}

void EndMessage(NetmailContext& ctx) {
  OpenMessage& message = ctx.openMessage;
  if (ctx.options.dryRun) {
    message.open = false;
    return;
  }
  WriteToMessage(ctx, "\r");
  WriteToMessage(ctx, " --- " + Text(kSenderName) + " " + ctx.versionString + "\r");
  WriteToMessage(ctx, std::string_view("\0", 1));
  if (message.handle != 0) {
    const DosError committed = ctx.dos.CommitFile(message.handle);
    if (committed != kDosOk) FailMessage(ctx, committed);
  }
  if (message.handle != 0) {
    const DosError closed = ctx.dos.CloseFile(message.handle);
    message.handle = 0;
    if (closed != kDosOk) {
      FailMessage(ctx, closed);
    } else {
      // Its name too must be on the disk before the areas file changes: the next run finds
      // an owed message by it.
      (void)ctx.dos.SyncDirectoryOf(message.temporaryName);
      ctx.writtenMessages.push_back(WrittenMessage{message.temporaryName, message.number});
      message.temporaryName.clear();
    }
  }
  message.open = false;
}

}  // namespace vantrim

namespace vantrim {

void PutMessagesInPlace(NetmailContext& ctx) {
  if (ctx.writtenMessages.empty()) return;
  // In the order they were written, on from the number the first one was meant to get.
  int64_t next = ctx.writtenMessages.front().number;
  for (WrittenMessage& message : ctx.writtenMessages) {
    const DosError error = PutMessageInPlace(ctx, message, next);
    if (error == kDosOk) continue;
    ConsoleWarn(ctx.dos, "Could not number message " + message.temporaryName + " (" +
                             ReasonFor(error) + "); the next run numbers it");
    ctx.runFailed = true;
  }
  if (next > ctx.nextMessageNumber) ctx.nextMessageNumber = next;
  ctx.writtenMessages.clear();
}

void DiscardWrittenMessages(NetmailContext& ctx) {
  for (const WrittenMessage& message : ctx.writtenMessages) {
    (void)ctx.dos.DeleteOwnFile(message.temporaryName);
  }
  ctx.writtenMessages.clear();
}

void ReclaimTemporaryMessages(NetmailContext& ctx, bool owed) {
  if (ctx.settings.netmailDir.empty()) return;
  std::vector<Text> names;
  FindBlock block;
  const Text pattern = InNetmailDirectory(ctx.settings.netmailDir, "VTMSG???.TMP");
  for (DosError found = ctx.dos.FindFirst(pattern, kAttrHidden | kAttrSystem, block);
       found == kDosOk; found = ctx.dos.FindNext(block)) {
    Text name;
    if (ctx.dos.FoundHostName(block, name) == kDosOk && IsTemporaryMessageName(name)) {
      names.push_back(InNetmailDirectory(ctx.settings.netmailDir, name));
    }
  }
  if (names.empty()) return;
  if (owed) ScanMessageNumbers(ctx);
  const bool dryRun = ctx.options.dryRun;
  // In the order they were written, which is the order of their names.
  for (const Text& name : names) {
    if (owed && IsCompleteMessage(ctx.dos, name)) {
      const int64_t number = ctx.nextMessageNumber++;
      if (dryRun) {
        ConsoleWarn(ctx.dos, "Would number message " + name + " as " + OwnFileName(ctx, number) +
                                 ": a stopped run left it");
        ++ctx.messagesOwedBeforePlan;
      } else {
        ctx.writtenMessages.push_back(WrittenMessage{name, number});
      }
    } else if (dryRun) {
      ConsoleWarn(ctx.dos, "Would remove " + name + ": a stopped run left it");
    } else {
      (void)ctx.dos.DeleteOwnFile(name);
    }
  }
  PutMessagesInPlace(ctx);
}

}  // namespace vantrim
