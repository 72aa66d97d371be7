// SPDX-License-Identifier: GPL-2.0-or-later
#include "netmail/message_writer.h"

#include <string>

#include "netmail/netmail_context.h"
#include "util/console.h"
#include "util/date_text.h"

namespace vantrim {
namespace {

constexpr char kSenderName[] = "Vantrim";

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

// Writes each message to its file.
class WritingOutput final : public MessageOutput {
 public:
  void Begin(NetmailContext& ctx) const override {
    CreateMessageFile(ctx);
    const auto bytes = ctx.messageHeader.Encode();
    WriteToMessage(ctx, bytes.data(), bytes.size());
  }
  void Line(NetmailContext& ctx, std::string_view line) const override {
    Text bytes(line);
    bytes += '\r';
    WriteToMessage(ctx, bytes);
  }
  void End(NetmailContext& ctx) const override {
    WriteToMessage(ctx, "\r");
    WriteToMessage(ctx, " --- " + Text(kSenderName) + " " + ctx.versionString + "\r");
    WriteToMessage(ctx, std::string_view("\0", 1));
    FinishMessageFile(ctx);
  }
  void Owed(NetmailContext& ctx, std::string_view name, int64_t number) const override {
    ctx.writtenMessages.push_back(WrittenMessage{Text(name), number});
  }
};

}  // namespace

const MessageOutput& WritingMessageOutput() {
  static const WritingOutput writing;
  return writing;
}

void DescribeMessage(NetmailContext& ctx) {
  const MessageHeader& header = ctx.messageHeader;
  Text address = std::to_string(header.destNet) + "/" + std::to_string(header.destNode);
  if (ctx.destinationZone != 0) address = std::to_string(ctx.destinationZone) + ":" + address;
  const Text subject =
      ctx.subjectIsPassword ? Text("(password)") : "\"" + FieldText(header.subject) + "\"";
  ctx.messagesNamed.push_back(OwnMessageFileName(ctx, ctx.openMessage.number));
  ConsoleInform(ctx.dos, "Would write message " + ShownName(ctx.dos, ctx.messagesNamed.back()) +
                             " to " + FieldText(header.toUserName) + " at " + address +
                             ", subject " + subject);
}

Text MessageDateText(const LocalDateTime& moment, const std::array<Text, 13>& monthNames) {
  LocalDateTime rounded = moment;
  if (rounded.hundredths >= 50) AddOneSecond(rounded);
  return TwoDigits(rounded.day) + " " + monthNames[rounded.month] + " " + TwoDigits(rounded.year) +
         "  " + TwoDigits(rounded.hour) + ":" + TwoDigits(rounded.minute) + ":" +
         TwoDigits(rounded.second);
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

void BeginMessage(NetmailContext& ctx, std::string_view recipientName) {
  OpenMessage& message = ctx.openMessage;
  message = OpenMessage{};
  message.open = true;
  message.number = ctx.nextMessageNumber++;

  MessageHeader& header = ctx.messageHeader;
  SetHeaderText(header.fromUserName, kSenderName);
  SetHeaderText(header.toUserName, recipientName);
  SetHeaderText(header.dateTime, MessageDateText(ctx.dos.GetDateTime(), ctx.monthNames));
  ctx.messageOutput->Begin(ctx);
}

void WriteBodyText(NetmailContext& ctx, std::string_view line) {
  ctx.messageOutput->Line(ctx, line);
}

void EndMessage(NetmailContext& ctx) {
  OpenMessage& message = ctx.openMessage;
  ctx.messageOutput->End(ctx);
  message.open = false;
}

}  // namespace vantrim
