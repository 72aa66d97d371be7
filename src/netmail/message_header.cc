#include "netmail/message_header.h"

namespace vantrim {

std::array<uint8_t, kMessageHeaderSize> MessageHeader::Encode() const { return {}; }

}  // namespace vantrim
