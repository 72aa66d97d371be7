// SPDX-License-Identifier: GPL-2.0-or-later
// A whole run on a scratch node built from the input: extra control-file lines, the areas
// file and the forward queue, separated by form feeds. Paths the input could turn outside the
// node are tamed first (area directories stay relative and below the node; the netmail, areas
// and queue paths are fixed). Checked: the exit status is 0 or 1; a reported fault is one of
// the program's numbered faults; the areas file is the old one or the old one without some
// single-link passthrough lines whose tags are queued in no letter case and whose directory
// and tag hold no control byte, every other line kept in order, the bytes after an end-of-file
// mark kept at its end; no directory that a line of the file names after the run is touched;
// every message is a 190-byte header and NUL-terminated text, and none comes from 0/0 unless
// an ADDRESS line of the control file says so.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_machine.h"
#include "fuzz_checks.h"
#include "run/run.h"
#include "settings/control_file.h"
#include "settings/forward_queue.h"
#include "testing/test_host.h"
#include "util/fault.h"
#include "util/text.h"
#include "util/text_file.h"

using namespace vantrim;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitAt(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of(separators, start);
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string WithoutBytes(std::string_view text, std::string_view bytes) {
  std::string kept;
  for (char c : text) {
    if (bytes.find(c) == std::string_view::npos) kept += c;
  }
  return kept;
}

// The tag and node list of a passthrough line, by the rule of the areas file: the directory
// runs from the "#" to the first space; the rest, trimmed of blanks, holds the tag up to its
// first space and then the node list, trimmed again. Blanks other than the space stay inside
// a field: "B<0x0F>" is a tag of its own. False when a field is missing.
bool PassthroughFieldsOf(std::string_view line, std::string& tag, std::string& nodes) {
  const std::size_t afterDirectory = line.find(' ');
  if (line.empty() || line[0] != '#' || afterDirectory == std::string_view::npos) return false;
  const std::string rest = Trimmed(line.substr(afterDirectory));
  const std::size_t afterTag = rest.find(' ');
  if (afterTag == std::string::npos) return false;
  tag = rest.substr(0, afterTag);
  nodes = Trimmed(std::string_view(rest).substr(afterTag));
  return true;
}

// The control file: fixed paths first, then the input's lines, without any that would set a
// path again.
std::string ControlFile(std::string_view extra) {
  std::string file = "NETMAIL netmail\r\nAREASFILE areas.bbs\r\nFORWARD_QUE fwd.txt\r\n";
  for (const std::string& line : SplitAt(WithoutBytes(extra, std::string("\0\x1a", 2)), "\r\n")) {
    const std::string trimmed = Trimmed(line);
    std::string keyword = trimmed.substr(0, trimmed.find(' '));
    UpperCaseInPlace(keyword);
    if (keyword == "NETMAIL" || keyword == "AREASFILE" || keyword == "FORWARD_QUE") continue;
    file += line + "\r\n";
  }
  return file;
}

// A directory name that stays below the node: relative, without a drive or "..".
std::string TamedDirectory(std::string directory) {
  std::replace(directory.begin(), directory.end(), ':', '_');
  for (std::size_t dots; (dots = directory.find("..")) != std::string::npos;) {
    directory.replace(dots, 2, "__");
  }
  if (!directory.empty() && (directory[0] == '\\' || directory[0] == '/')) directory[0] = 'd';
  return directory;
}

// The host paths of the area directories that AreasFile made, each with its file 1.pkt.
std::vector<std::string> madeDirectories;

// The areas file with every passthrough line's directory tamed; also makes the first few of
// those directories, with a file in each.
std::string AreasFile(std::string_view input) {
  madeDirectories.clear();
  std::string file;
  int made = 0;
  for (const std::string& line : SplitAt(WithoutBytes(input, std::string("\0", 1)), "\r\n")) {
    std::string trimmed = Trimmed(line);
    if (!trimmed.empty() && trimmed[0] == '#') {
      const std::size_t space = std::min(trimmed.find(' '), trimmed.size());
      const std::string directory = TamedDirectory(trimmed.substr(1, space - 1));
      trimmed = "#" + directory + trimmed.substr(space);
      std::string hostPath = directory;
      std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
      std::error_code ignored;
      if (made < 4 && !hostPath.empty() && hostPath.find('\x1a') == std::string::npos &&
          fs::create_directories("echo/" + hostPath, ignored)) {
        std::ofstream("echo/" + hostPath + "/1.pkt") << "x";
        madeDirectories.push_back("echo/" + hostPath);
        ++made;
      }
      trimmed = "#echo\\" + trimmed.substr(1);
    }
    file += trimmed + "\r\n";
  }
  return file;
}

void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Text> LinesOf(std::string_view bytes) {
  const std::string_view content = bytes.substr(0, bytes.find('\x1a'));
  std::vector<Text> lines;
  LineReader reader(content);
  while (!reader.AtEnd()) lines.push_back(Trimmed(reader.NextLine()));
  return lines;
}

std::vector<Text> QueuedTags(std::string_view queue) {
  ForwardQueueList list;
  try {
    CollectForwardQueueTags(queue, list);
  } catch (const RunFault&) {
  }
  std::vector<Text> tags;
  for (int i = 1; i <= list.count(); ++i) tags.push_back(list.at(i));
  return tags;
}

// Whether two tags are equal without regard to letter case (a to z).
bool SameLetters(Text a, Text b) {
  UpperCaseInPlace(a);
  UpperCaseInPlace(b);
  return a == b;
}

// The tag that a trimmed line names: a passthrough line's tag, or the second word (words end at
// a space or a TAB) of any other line but a comment.
std::string TagNamedBy(const Text& line) {
  std::string tag;
  std::string nodes;
  if (line.empty() || line[0] == ';') return "";
  if (line[0] == '#') return PassthroughFieldsOf(line, tag, nodes) ? tag : "";
  const std::size_t first = line.find_first_of(" \t");
  const std::size_t start = line.find_first_not_of(" \t", first);
  if (first == std::string::npos || start == std::string::npos) return "";
  return line.substr(start, line.find_first_of(" \t", start) - start);
}

bool HoldsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// The directory a line names, as a host path: its first word (up to a space or TAB), without
// a leading "#", "$" or "!" and without enclosing double quotes.
std::string HostPathOfLine(std::string_view line) {
  std::string path = Trimmed(line);
  path = path.substr(0, path.find_first_of(" \t"));
  if (!path.empty() && (path[0] == '#' || path[0] == '$' || path[0] == '!')) path.erase(0, 1);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
    path = path.substr(1, path.size() - 2);
  }
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Every line that the areas file holds after the run, those after an end-of-file mark too,
// keeps the directory it names: a made directory still holds its file.
void CheckKeptDirectories(const std::string& bytes) {
  for (const std::string& line : SplitAt(bytes, std::string("\r\n\x1a", 3))) {
    const std::string path = HostPathOfLine(line);
    if (std::find(madeDirectories.begin(), madeDirectories.end(), path) == madeDirectories.end()) {
      continue;
    }
    fuzzing::Check(fs::exists(path + "/1.pkt"), "no directory that a kept line names is touched");
  }
}

// Whether a text file's lines (up to its end-of-file mark) end with CR LF but one of them holds
// an LF that no CR comes before: two lines that a tosser reads apart, read as one. NUL bytes,
// which the reading drops, do not count.
bool HoldsJoinedLine(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  if (bytes.find('\r') == std::string_view::npos) return false;
  char before = '\0';
  for (const char c : bytes) {
    if (c == '\0') continue;
    if (c == '\n' && before != '\r') return true;
    before = c;
  }
  return false;
}

// Such a line in the control file or the areas file changes nothing at all.
void CheckJoinedLines(const std::string& control, const std::string& oldAreas,
                      const std::string& newAreas) {
  if (!HoldsJoinedLine(control) && !HoldsJoinedLine(oldAreas)) return;
  fuzzing::Check(newAreas == oldAreas, "a line joined by an LF alone leaves the areas file");
  std::error_code ignored;
  fuzzing::Check(fs::is_empty("netmail", ignored), "a line joined by an LF alone writes no mail");
}

void CheckAreasFile(const std::string& oldBytes, const std::string& newBytes,
                    const std::vector<Text>& queued) {
  CheckKeptDirectories(newBytes);
  if (newBytes == oldBytes) return;
  if (const std::size_t mark = oldBytes.find('\x1a');
      mark != std::string::npos && mark + 1 < oldBytes.size()) {
    fuzzing::Check(newBytes.ends_with(oldBytes.substr(mark)),
                   "the bytes after the end-of-file mark stay at the end of the file");
  }
  const std::vector<Text> oldLines = LinesOf(oldBytes);
  const std::vector<Text> newLines = LinesOf(newBytes);
  // The lines that name tags: the file's own. Those after its end-of-file mark stay unread.
  const std::vector<Text>& taggedLines = oldLines;
  std::size_t next = 0;
  for (const Text& line : oldLines) {
    if (next < newLines.size() && newLines[next] == line) {
      ++next;
      continue;
    }
    std::string tag;
    std::string nodes;
    fuzzing::Check(PassthroughFieldsOf(line, tag, nodes) && !nodes.empty() &&
                       nodes.find(' ') == std::string::npos,
                   "only single-link passthrough lines leave the areas file");
    fuzzing::Check(!HoldsControlByte(line.substr(0, line.find(' '))) && !HoldsControlByte(tag),
                   "a line with a control byte in its directory or tag stays");
    fuzzing::Check(std::none_of(queued.begin(), queued.end(),
                                [&tag](const Text& q) { return SameLetters(q, tag); }),
                   "an area queued in any letter case stays");
    fuzzing::Check(std::count_if(taggedLines.begin(), taggedLines.end(),
                                 [&tag](const Text& other) {
                                   return SameLetters(TagNamedBy(other), tag);
                                 }) == 1,
                   "an area whose tag stands on another line too stays");
  }
  fuzzing::Check(next == newLines.size(), "every other line stays, in order");
}

uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                               static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// Messages come from 0/0 only where the control file's ADDRESS line says so: never from a line
// that a TAB, a colon or a misspelling kept from setting the address.
void CheckMessages(const std::string& control) {
  ControlSettings settings;
  PasswordTable passwords;
  try {
    ReadControlLines(control, settings, passwords);
  } catch (const RunFault&) {
  }
  const bool zeroAddressWritten =
      settings.addressTaken && settings.ownNet == 0 && settings.ownNode == 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("netmail", ignored)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".msg")) continue;
    const std::string bytes = ReadBytes(entry.path());
    fuzzing::Check(
        bytes.size() > 190 && bytes.back() == '\0' && bytes.find('\0', 190) == bytes.size() - 1,
        "a message is a 190-byte header and NUL-terminated text");
    constexpr std::size_t kOrigNode = 168;
    constexpr std::size_t kOrigNet = 172;
    fuzzing::Check(
        zeroAddressWritten || WordAt(bytes, kOrigNet) != 0 || WordAt(bytes, kOrigNode) != 0,
        "no message comes from 0/0 unless ADDRESS says so");
  }
}

void CheckConsole(const std::string& console) {
  const std::size_t error = console.find("Error  ");
  if (error == std::string::npos) return;
  fuzzing::Check(fuzzing::IsNumberedFault(std::atoi(console.c_str() + error + 7)),
                 "a reported fault is a numbered fault");
}

std::string scratchNode;

void RemoveScratchNode() {
  std::error_code ignored;
  fs::remove_all(scratchNode, ignored);
}

}  // namespace

// Every input runs in one scratch node, made once and removed when the fuzzer exits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratchNode = (fs::temp_directory_path() / "vantrim-fuzz-XXXXXX").string();
  if (::mkdtemp(scratchNode.data()) == nullptr || ::chdir(scratchNode.c_str()) != 0) std::abort();
  std::atexit(RemoveScratchNode);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> sections = SplitAt(input, "\f");
  sections.resize(std::max<std::size_t>(sections.size(), 3));
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());

  fs::create_directory("netmail");
  const std::string control = ControlFile(sections[0]);
  WriteBytes("AREAFIX.CTL", control);
  const std::string areas = AreasFile(sections[1]);
  WriteBytes("areas.bbs", areas);
  WriteBytes("fwd.txt", sections[2]);

  testing::TestHost host;
  DosMachine dos(host);
  const int status = Run(dos);
  fuzzing::Check(status == kExitSuccess || status == kExitFailure, "exit status 0 or 1");
  CheckConsole(host.console());
  CheckAreasFile(areas, ReadBytes("areas.bbs"), QueuedTags(sections[2]));
  CheckJoinedLines(control, areas, ReadBytes("areas.bbs"));
  CheckMessages(control);
  return 0;
}
