// SPDX-License-Identifier: GPL-2.0-or-later
#include "netmail/message_header.h"

namespace vantrim {
namespace {

using Bytes = std::array<uint8_t, kMessageHeaderSize>;

// Width comes from the array's type, so the whole field is copied, padding included. Nothing
// checks that offset + Width stays within the header.
template <std::size_t Width>
void PutField(Bytes& bytes, std::size_t offset, const std::array<uint8_t, Width>& field) {
  for (std::size_t i = 0; i < Width; ++i) bytes[offset + i] = field[i];
}

// Low byte first, whatever the byte order of the machine.
void PutWord(Bytes& bytes, std::size_t offset, int16_t value) {
  // As an unsigned word, a negative value shifts in zeros: -2 becomes 0xFFFE and is stored as FE
  // FF.
  const auto word = static_cast<uint16_t>(value);
  bytes[offset] = static_cast<uint8_t>(word & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(word >> 8);
}

template <std::size_t Width>
void GetField(const uint8_t* bytes, std::size_t offset, std::array<uint8_t, Width>& field) {
  for (std::size_t i = 0; i < Width; ++i) field[i] = bytes[offset + i];
}

int16_t GetWord(const uint8_t* bytes, std::size_t offset) {
  // The casts bring the sign back: FE FF gives 0xFFFE, then -2.
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)));
}

}  // namespace

// The fields meet without gaps from 0 to 190, so every zeroed byte is overwritten. Each call
// carries its own offset, so their order is free, but a field changed here must change in Decode
// too.
Bytes MessageHeader::Encode() const {
  namespace at = header_offset;
  Bytes bytes{};
  PutField(bytes, at::kFromUserName, fromUserName);
  PutField(bytes, at::kToUserName, toUserName);
  PutField(bytes, at::kSubject, subject);
  PutField(bytes, at::kDateTime, dateTime);
  PutWord(bytes, at::kTimesRead, timesRead);
  PutWord(bytes, at::kDestNode, destNode);
  PutWord(bytes, at::kOrigNode, origNode);
  PutWord(bytes, at::kCost, cost);
  // The nets stand the other way round from the nodes: origin before destination.
  PutWord(bytes, at::kOrigNet, origNet);
  PutWord(bytes, at::kDestNet, destNet);
  PutField(bytes, at::kFill, fill);
  PutWord(bytes, at::kReplyTo, replyTo);
  PutWord(bytes, at::kAttribute, attribute);
  PutWord(bytes, at::kNextReply, nextReply);
  return bytes;
}

// The caller must supply at least 190 readable bytes, since no length is passed or checked. Text
// fields come over raw, with their NUL and padding, so encoding the result gives the same bytes
// again.
MessageHeader MessageHeader::Decode(const uint8_t* bytes) {
  namespace at = header_offset;
  MessageHeader header{};
  GetField(bytes, at::kFromUserName, header.fromUserName);
  GetField(bytes, at::kToUserName, header.toUserName);
  GetField(bytes, at::kSubject, header.subject);
  GetField(bytes, at::kDateTime, header.dateTime);
  header.timesRead = GetWord(bytes, at::kTimesRead);
  header.destNode = GetWord(bytes, at::kDestNode);
  header.origNode = GetWord(bytes, at::kOrigNode);
  header.cost = GetWord(bytes, at::kCost);
  header.origNet = GetWord(bytes, at::kOrigNet);
  header.destNet = GetWord(bytes, at::kDestNet);
  GetField(bytes, at::kFill, header.fill);
  header.replyTo = GetWord(bytes, at::kReplyTo);
  header.attribute = GetWord(bytes, at::kAttribute);
  header.nextReply = GetWord(bytes, at::kNextReply);
  return header;
}

}  // namespace vantrim
