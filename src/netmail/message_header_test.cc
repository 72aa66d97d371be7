// SPDX-License-Identifier: GPL-2.0-or-later
// The header's file layout, byte by byte, and the fill rule of its text fields.
#include "netmail/message_header.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrim {
namespace {

// Checks the header's byte layout against strings built by hand, then the filling of text fields
// at and around their width. Both AsText overloads turn raw bytes into a string by explicit count,
// so NULs and padding take part in each comparison. The array overload hands its data and width to
// this one.
std::string AsText(const uint8_t* bytes, std::size_t count) {
  return std::string(reinterpret_cast<const char*>(bytes), count);
}

template <std::size_t Width>
std::string AsText(const std::array<uint8_t, Width>& field) {
  return AsText(field.data(), Width);
}

TEST(MessageHeaderTest, EncodesEveryFieldAtItsOffsetLowByteFirst) {
  MessageHeader header{};
  SetHeaderText(header.fromUserName, "Vantrim");
  SetHeaderText(header.toUserName, "Sysop");
  SetHeaderText(header.subject, "Passthrough Deletions");
  // These 19 characters and their NUL fill the 20-byte field, leaving no spaces.
  SetHeaderText(header.dateTime, "01 Jan 00  09:05:07");
  header.timesRead = 0x0102;
  header.destNode = 0x0304;
  header.origNode = 0x0506;
  header.cost = -2;
  header.origNet = 0x0708;
  header.destNet = 0x090A;
  header.fill = {1, 2, 3, 4, 5, 6, 7, 8};
  header.replyTo = 0x0B0C;
  header.attribute = kReportAttribute;
  header.nextReply = -32768;

  std::string expected = "Vantrim" + std::string(1, '\0') + std::string(28, ' ');
  expected += "Sysop" + std::string(1, '\0') + std::string(30, ' ');
  expected += "Passthrough Deletions" + std::string(1, '\0') + std::string(50, ' ');
  expected += "01 Jan 00  09:05:07" + std::string(1, '\0');
  expected += "\x02\x01\x04\x03\x06\x05\xFE\xFF\x08\x07\x0A\x09";
  expected += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  // The explicit length keeps the zero byte of -32768 (00 80); without it the string would end
  // there and come out two bytes short.
  expected += std::string("\x0C\x0B\x09\x01\x00\x80", 6);
  ASSERT_EQ(expected.size(), 190u);

  const auto bytes = header.Encode();
  EXPECT_EQ(AsText(bytes.data(), bytes.size()), expected);

  const MessageHeader decoded = MessageHeader::Decode(bytes.data());
  // Encoding the decoded header again compares all fourteen fields at once.
  EXPECT_EQ(decoded.Encode(), bytes);
  EXPECT_EQ(decoded.cost, -2);
  EXPECT_EQ(decoded.attribute, 265);
}

TEST(MessageHeaderTest, RequestAttributeIsPrivateKillSentLocal) {
  MessageHeader header{};
  header.attribute = kRequestAttribute;
  const auto bytes = header.Encode();
  // 385 is 0x0181, so 81 comes first and 01 second.
  EXPECT_EQ(bytes[186], 0x81);
  EXPECT_EQ(bytes[187], 0x01);
}

TEST(MessageHeaderTest, SetHeaderTextPutsNulThenSpacesAndCutsAtTheWidth) {
  struct Case {
    std::size_t length;
    std::string expected;  // of a 36-byte field
  };
  const std::string nul(1, '\0');
  // Length 35 leaves room for just the NUL, 36 leaves none, and 40 loses four characters.
  const Case cases[] = {
      {0, nul + std::string(35, ' ')},  {1, "a" + nul + std::string(34, ' ')},
      {35, std::string(35, 'a') + nul}, {36, std::string(36, 'a')},
      {40, std::string(36, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::array<uint8_t, 36> field;
    field.fill(0);  // what stood there before must not show through
    SetHeaderText(field, std::string(c.length, 'a'));
    EXPECT_EQ(AsText(field), c.expected);
  }

  std::array<uint8_t, 72> subject;
  SetHeaderText(subject, std::string(72, 'p'));
  // One character shorter than the text before it: the last byte must turn from 'p' into the NUL.
  SetHeaderText(subject, std::string(71, 'q'));
  EXPECT_EQ(AsText(subject), std::string(71, 'q') + nul);
}

}  // namespace
}  // namespace vantrim
