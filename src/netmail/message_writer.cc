// SPDX-License-Identifier: GPL-2.0-or-later
#include "netmail/message_writer.h"

#include <string>

#include "netmail/netmail_context.h"
#include "util/console.h"
#include "util/date_text.h"

namespace vantrim {
namespace {

// Messages are composed in memory first and turned into files later. BeginMessage stamps the
// shared header template in ctx.messageHeader and appends an entry to ctx.composedMessages,
// WriteBodyText adds lines to the last entry, and WriteComposedMessages then writes the whole list
// and empties it. InitMessageHeader has to run before the first BeginMessage, because the date
// stamp reads the month names it fills in. Both phases use ctx.openMessage, so composing and
// writing must not overlap.
constexpr char kSenderName[] = "Vantrim";

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table directly. February 2100 gets 28 days: 2100
// divides by 100 but not by 400.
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
  // The day is checked against the month it belonged to, before the month moves on: 28 Feb 2000
  // becomes 29 Feb, while 30 June becomes 1 July.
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

// Queues each owed message for its number.
class Numbering final : public OwedMessages {
 public:
  void Owed(NetmailContext& ctx, std::string_view name, int64_t number) const override {
    ctx.writtenMessages.push_back(WrittenMessage{Text(name), number});
  }
};

// Writes one composed message to its file.
void WriteMessage(NetmailContext& ctx, const ComposedMessage& composed) {
  OpenMessage& message = ctx.openMessage;
  message = OpenMessage{};
  message.open = true;
  message.number = composed.number;
  CreateMessageFile(ctx);
  const auto header = composed.header.Encode();
  WriteToMessage(ctx, header.data(), header.size());
  for (const Text& line : composed.lines) {
    Text bytes = line;
    bytes += '\r';
    WriteToMessage(ctx, bytes);
  }
  WriteToMessage(ctx, "\r");
  WriteToMessage(ctx, " --- " + Text(kSenderName) + " " + ctx.versionString + "\r");
  // The length is given because a string_view made from "\0" alone would end at the NUL and be
  // empty.
  WriteToMessage(ctx, std::string_view("\0", 1));
  FinishMessageFile(ctx);
  message.open = false;
}

}  // namespace

const OwedMessages& NumberingOwedMessages() {
  static const Numbering numbering;
  return numbering;
}

Text DescribeMessage(NetmailContext& ctx, const ComposedMessage& message) {
  const MessageHeader& header = message.header;
  Text address = std::to_string(header.destNet) + "/" + std::to_string(header.destNode);
  if (message.zone != 0) address = std::to_string(message.zone) + ":" + address;
  const Text subject =
      message.subjectIsPassword ? Text("(password)") : "\"" + FieldText(header.subject) + "\"";
  return "Would write message " + ShownName(ctx.dos, OwnMessageFileName(ctx, message.number)) +
         " to " + FieldText(header.toUserName) + " at " + address + ", subject " + subject;
}

Text MessageDateText(const LocalDateTime& moment, const std::array<Text, 13>& monthNames) {
  LocalDateTime rounded = moment;
  // Rounding comes before any formatting because the carry can reach the year: 31 Dec 1999
  // 23:59:59.50 prints as 01 Jan 00  00:00:00.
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
    // If no comma follows the last name, find returns npos and substr cuts the oversized count at
    // the end of the list.
    std::size_t comma = list.find(',', start);
    ctx.monthNames[month] = Trimmed(list.substr(start, comma - start));
    start = comma + 1;
  }
}

// The header goes into the plan as it stands here, so the caller sets subject and attribute in
// ctx.messageHeader beforehand. The number is used up even if the message later fails to be
// written.
void BeginMessage(NetmailContext& ctx, std::string_view recipientName, int16_t zone,
                  bool subjectIsPassword) {
  OpenMessage& message = ctx.openMessage;
  message = OpenMessage{};
  message.open = true;
  message.number = ctx.nextMessageNumber++;

  MessageHeader& header = ctx.messageHeader;
  SetHeaderText(header.fromUserName, kSenderName);
  SetHeaderText(header.toUserName, recipientName);
  SetHeaderText(header.dateTime, MessageDateText(ctx.dos.GetDateTime(), ctx.monthNames));
  ctx.composedMessages.push_back(ComposedMessage{.number = message.number,
                                                 .header = header,
                                                 .zone = zone,
                                                 .subjectIsPassword = subjectIsPassword,
                                                 .lines = {}});
  ctx.effects->TellPlanned(ctx.dos,
                           [&ctx] { return DescribeMessage(ctx, ctx.composedMessages.back()); });
}

// Needs a BeginMessage before it: back() on an empty list is undefined. The line comes without its
// CR, which WriteMessage adds.
void WriteBodyText(NetmailContext& ctx, std::string_view line) {
  ctx.composedMessages.back().lines.emplace_back(line);
  ctx.effects->TellPlanned(ctx.dos, [line] { return "    " + std::string(line); });
}

void EndMessage(NetmailContext& ctx) { ctx.openMessage.open = false; }

// WriteMessage returns nothing, so success is read from the growth of ctx.writtenMessages. With
// one message already waiting, two composed and one of them lost, the size goes from 1 to 2; a
// growth of 1 is not 2, so the result is false. An empty plan gives true.
bool WriteComposedMessages(NetmailContext& ctx) {
  const std::size_t before = ctx.writtenMessages.size();
  for (const ComposedMessage& composed : ctx.composedMessages) WriteMessage(ctx, composed);
  const bool whole = ctx.writtenMessages.size() - before == ctx.composedMessages.size();
  ctx.composedMessages.clear();
  return whole;
}

}  // namespace vantrim
