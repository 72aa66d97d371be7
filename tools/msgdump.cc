// SPDX-License-Identifier: GPL-2.0-or-later
// vantrim-msgdump: shows stored netmail messages (FTS-0001 *.MSG files) in readable form, every
// header field and then the text, with CR as line ends and control bytes made visible.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "netmail/message_header.h"
#include "run/run_context.h"

namespace {

using vantrim::kMessageHeaderSize;
using vantrim::MessageHeader;

// Turns stored message files into readable text on standard output, with complaints going to
// standard error. For each argument, main calls DumpFile, which loads the whole file into memory,
// checks that it can hold a header, then prints the decoded header followed by the text. That size
// check has to come before the decoding and PrintText, since both work on the raw buffer. Header
// strings and message text share one byte-escaping helper. A file that fails does not stop the
// ones after it; it shows in the exit status.
constexpr char kUsage[] =
    "Usage: vantrim-msgdump FILE... | --help | --version\n"
    "\n"
    "Shows each stored netmail message (an FTS-0001 *.MSG file): its header fields, then its\n"
    "text with one line per CR. Control bytes show as ^A (a kludge line begins with one),\n"
    "bytes of 128 and more as \\xNN. Exit status 1 when a file cannot be read or is shorter\n"
    "than the 190-byte header.\n"
    "The manual page vantrim-msgdump(1) tells more.\n";

// The attribute bits, bit 0 first.
constexpr const char* kAttributeNames[16] = {"Private",
                                             "Crash",
                                             "Recd",
                                             "Sent",
                                             "FileAttached",
                                             "InTransit",
                                             "Orphan",
                                             "KillSent",
                                             "Local",
                                             "HoldForPickup",
                                             "unused",
                                             "FileRequest",
                                             "ReturnReceiptRequest",
                                             "IsReturnReceipt",
                                             "AuditRequest",
                                             "FileUpdateReq"};

// One byte as it shows: printable ASCII as itself, a control byte as ^X, DEL as ^?, and the
// code page's upper half as \xNN, so that nothing reaches the terminal raw.
std::string Visible(uint8_t byte) {
  if (byte >= 32 && byte < 127) return std::string(1, static_cast<char>(byte));
  // Adding 64 moves a control code to its caret letter: 1 becomes 65, shown as ^A, and 27 becomes
  // 91, shown as ^[.
  if (byte < 32) return std::string("^") + static_cast<char>(byte + 64);
  if (byte == 127) return "^?";
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The two halves of the byte index the digits: 0xE4 gives 14 and 4, shown as \xE4.
  return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
}

// A text field up to its NUL, in quotes; a field without NUL is noted.
template <std::size_t Width>
std::string FieldText(const std::array<uint8_t, Width>& field) {
  std::string shown = "\"";
  std::size_t i = 0;
  // The width test comes first, so a field without NUL is not read past its end. Bytes after the
  // NUL are not shown.
  for (; i < Width && field[i] != 0; ++i) shown += Visible(field[i]);
  shown += "\"";
  if (i == Width) shown += "  (fills all " + std::to_string(Width) + " bytes, no NUL)";
  return shown;
}

std::string AttributeText(int16_t attribute) {
  // Going through the unsigned type keeps bit 15 from printing as a minus sign: -32768 shows as
  // 32768 (0x8000: FileUpdateReq).
  const auto bits = static_cast<uint16_t>(attribute);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(bits));
  std::string shown = std::to_string(bits) + " (" + hex;
  // The colon goes before the first name and a space before later ones, so 257 gives "257 (0x0101:
  // Private Local)" and 0 gives "0 (0x0000)".
  std::string separator = ": ";
  for (int bit = 0; bit < 16; ++bit) {
    if ((bits & (1u << bit)) == 0) continue;
    shown += separator + kAttributeNames[bit];
    separator = " ";
  }
  return shown + ")";
}

std::string FillText(const std::array<uint8_t, 8>& fill) {
  std::string shown;
  for (uint8_t byte : fill) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(byte));
    if (!shown.empty()) shown += ' ';
    shown += hex;
  }
  return shown;
}

void PrintHeader(const MessageHeader& header) {
  std::printf("From:       %s\n", FieldText(header.fromUserName).c_str());
  std::printf("To:         %s\n", FieldText(header.toUserName).c_str());
  std::printf("Subject:    %s\n", FieldText(header.subject).c_str());
  std::printf("Date:       %s\n", FieldText(header.dateTime).c_str());
  std::printf("Orig:       %d/%d\n", header.origNet, header.origNode);
  std::printf("Dest:       %d/%d\n", header.destNet, header.destNode);
  std::printf("Attribute:  %s\n", AttributeText(header.attribute).c_str());
  std::printf("Times read: %d\n", header.timesRead);
  std::printf("Cost:       %d\n", header.cost);
  std::printf("Reply to:   %d\n", header.replyTo);
  std::printf("Next reply: %d\n", header.nextReply);
  std::printf("Fill:       %s\n", FillText(header.fill).c_str());
}

// The text up to its closing NUL, one output line per CR.
void PrintText(const std::vector<uint8_t>& bytes) {
  // The subtraction is unsigned, so the caller must pass at least a full header. The count
  // includes the NUL and whatever follows it.
  const std::size_t size = bytes.size() - kMessageHeaderSize;
  std::printf("Text:       %zu bytes\n", size);
  std::string line;
  // True while bytes have been gathered since the last CR. "Hi", CR, "Bye", NUL prints Hi as a
  // plain line and Bye with the note about the missing CR; a text ending in CR gets no extra empty
  // line.
  bool lineOpen = false;
  std::size_t end = kMessageHeaderSize;
  for (; end < bytes.size() && bytes[end] != 0; ++end) {
    // A line feed does not end a line here; it shows as ^J.
    if (bytes[end] == '\r') {
      std::printf("| %s\n", line.c_str());
      line.clear();
      lineOpen = false;
    } else {
      line += Visible(bytes[end]);
      lineOpen = true;
    }
  }
  if (lineOpen) std::printf("| %s  (no CR at the end of this line)\n", line.c_str());
  if (end == bytes.size()) {
    std::printf("(the text has no closing NUL)\n");
  } else {
    std::printf("(NUL: end of text)\n");
    // The NUL itself is left out: with 200 bytes and the NUL at index 195, 4 remain.
    const std::size_t after = bytes.size() - end - 1;
    if (after > 0) std::printf("(%zu more bytes after the NUL)\n", after);
  }
}

// Reads the whole file; false, with the reason, when it cannot.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason) {
  std::error_code error;
  // Tested before opening, because some platforms let a directory be opened as a stream and fail
  // only on reading. With the error argument, a failed query returns false instead of throwing.
  if (std::filesystem::is_directory(name, error)) {
    reason = "is a directory";
    return false;
  }
  // Binary mode keeps the platform from translating line-end bytes, which PrintText needs to see
  // as stored.
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    reason = std::filesystem::exists(name, error) ? "cannot be read" : "no such file";
    return false;
  }
  // An empty file gives an empty vector and counts as read; DumpFile then turns it away by its
  // size.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    reason = "cannot be read";
    return false;
  }
  return true;
}

// Shows one file, after a blank line when `separate`; false, with a message on stderr, when
// it is no message.
bool DumpFile(const std::string& name, bool separate) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(name, bytes, reason)) {
    std::fprintf(stderr, "vantrim-msgdump: %s: %s\n", name.c_str(), reason.c_str());
    return false;
  }
  // A file of exactly the header size passes, and its text is reported as 0 bytes without a
  // closing NUL.
  if (bytes.size() < kMessageHeaderSize) {
    std::fprintf(stderr,
                 "vantrim-msgdump: %s: %zu bytes, shorter than the %zu-byte message header\n",
                 name.c_str(), bytes.size(), kMessageHeaderSize);
    return false;
  }
  // Printed after both checks, so a rejected file leaves no stray blank line on standard output.
  if (separate) std::printf("\n");
  std::printf("==> %s\n", name.c_str());
  PrintHeader(MessageHeader::Decode(bytes.data()));
  PrintText(bytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string_view first = argv[1];
  // Options count only as the sole argument; alongside others, the same word is taken as a file
  // name.
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::printf("vantrim-msgdump (Vantrim %s)\n", vantrim::kVersionString);
    return 0;
  }
  bool allShown = true;
  bool anyShown = false;
  for (int i = 1; i < argc; ++i) {
    // Pushes out buffered output before DumpFile may write to standard error, so messages stay in
    // file order when both streams share a terminal.
    std::fflush(stdout);
    if (DumpFile(argv[i], anyShown)) {
      anyShown = true;
    } else {
      allShown = false;
    }
  }
  return allShown ? 0 : 1;
}
