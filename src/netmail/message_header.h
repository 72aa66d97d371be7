// SPDX-License-Identifier: GPL-2.0-or-later
// The stored-message header of FTS-0001: 190 bytes, fourteen fields in file order, every
// 16-bit field low byte first. One template lives for the whole run; its fields keep their
// values from one message to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrim {

inline constexpr std::size_t kMessageHeaderSize = 190;

// Where each field stands in the file.
namespace header_offset {
inline constexpr std::size_t kFromUserName = 0;
inline constexpr std::size_t kToUserName = 36;
inline constexpr std::size_t kSubject = 72;
inline constexpr std::size_t kDateTime = 144;
inline constexpr std::size_t kTimesRead = 164;
inline constexpr std::size_t kDestNode = 166;
inline constexpr std::size_t kOrigNode = 168;
inline constexpr std::size_t kCost = 170;
inline constexpr std::size_t kOrigNet = 172;
inline constexpr std::size_t kDestNet = 174;
inline constexpr std::size_t kFill = 176;
inline constexpr std::size_t kReplyTo = 184;
inline constexpr std::size_t kAttribute = 186;
inline constexpr std::size_t kNextReply = 188;
}  // namespace header_offset

struct MessageHeader {
  std::array<uint8_t, 36> fromUserName;  // offset 0
  std::array<uint8_t, 36> toUserName;    // 36
  std::array<uint8_t, 72> subject;       // 72
  std::array<uint8_t, 20> dateTime;      // 144
  int16_t timesRead = 0;                 // 164
  int16_t destNode = 0;                  // 166
  int16_t origNode = 0;                  // 168
  int16_t cost = 0;                      // 170
  int16_t origNet = 0;                   // 172
  int16_t destNet = 0;                   // 174
  std::array<uint8_t, 8> fill;           // 176
  int16_t replyTo = 0;                   // 184
  int16_t attribute = 0;                 // 186
  int16_t nextReply = 0;                 // 188

  // The 190 bytes of the header as they stand in the file.
  std::array<uint8_t, kMessageHeaderSize> Encode() const;
  // The header that the first 190 of `bytes` hold (the inverse of Encode).
  static MessageHeader Decode(const uint8_t* bytes);
};

// Attribute values of the two kinds of message this program writes.
inline constexpr int16_t kReportAttribute = 265;   // Private, Sent, Local
inline constexpr int16_t kRequestAttribute = 385;  // Private, KillSent, Local

// Fills a text field: the text's bytes, one NUL, then spaces to the end of the field. A text
// of the field's width or longer is cut to the width and holds no NUL.
template <std::size_t Width>
void SetHeaderText(std::array<uint8_t, Width>& field, std::string_view text) {
  field.fill(' ');
  std::size_t length = text.size() < Width ? text.size() : Width;
  for (std::size_t i = 0; i < length; ++i) field[i] = static_cast<uint8_t>(text[i]);
  if (length < Width) field[length] = 0;
}

}  // namespace vantrim
