// SPDX-License-Identifier: GPL-2.0-or-later
// How the program reads numbers and node addresses from text.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrim {

// A decimal number as written: blanks (space, TAB, CR, LF) in front skipped, an optional sign,
// digits with at most one decimal point, an optional exponent ("E" or "D", either case, an
// optional sign, digits), and those blanks skipped between any two of these characters ("5 7"
// is 57). Reading stops at the first byte that cannot continue the number; a text without
// digits reads as 0. The value is rounded to the nearest integer, halves to even, exactly;
// values beyond +-2^62 stay at that bound. Only decimal is read: a radix prefix such as "&H10"
// cannot begin a number and reads as 0.
int64_t ParseWholeNumber(std::string_view text);

// ParseWholeNumber as a signed 16-bit integer: fault 6 outside -32768..32767.
int16_t ParseInteger(std::string_view text);

struct NodeAddress {
  int16_t net = 0;
  int16_t node = 0;
};

// The net and node of an address, each read by ParseInteger: fault 5 without "/". A zone "Z:"
// in front is skipped (the net is what stands between the last ":" and the "/"), and the node
// ends at a "." (point) or "@" (domain). An empty part gives 0: "/5" is net 0, node 5.
NodeAddress ParseNodeAddress(std::string_view text);

// Whether a node text is a node address: [zone:]net/node[.point][@domain], digits only,
// numbers up to 32767, nothing blank inside.
bool IsNodeAddress(std::string_view node);

// The zone of a node address that IsNodeAddress accepts and that names one ("3:250/5" gives
// 3); 0 for an address without a zone and for any text that is no node address.
int16_t AddressZone(std::string_view text);

}  // namespace vantrim
