// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the built program on complete nodes: each case builds a node in a scratch
// directory, runs vantrim there and compares everything the run leaves behind with what it
// should be, byte for byte: the console output, the exit status, the new areas file and its
// backup, the tree of files and directories, and every message written. A file the run should
// not change keeps its bytes and its permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "program_under_test.h"
#include "testing/scratch_directory.h"
#include "testing/stored_message.h"

namespace vantrim {
namespace {

using testing::ExpectedMessage;
using testing::ExpectMessageWrittenNow;
using testing::ProcessResult;
using testing::ProgramIsForWindows;
using testing::ProgramMessageName;
using testing::RunVantrim;
using testing::ScratchDirectory;
namespace fs = std::filesystem;

const std::string kBanner = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n\r\n";

ExpectedMessage Report(const std::string& sysop, int16_t ownNet, int16_t ownNode,
                       std::vector<std::string> lines) {
  ExpectedMessage message;
  message.to = sysop;
  message.subject = "Passthrough Deletions";
  message.origNet = message.destNet = ownNet;
  message.origNode = message.destNode = ownNode;
  message.attribute = 265;
  message.lines = std::move(lines);
  return message;
}

ExpectedMessage Request(const std::string& password, int16_t ownNet, int16_t ownNode, int16_t net,
                        int16_t node, std::vector<std::string> lines) {
  ExpectedMessage message;
  message.to = "AreaFix";
  message.subject = password;
  message.origNet = ownNet;
  message.origNode = ownNode;
  message.destNet = net;
  message.destNode = node;
  message.attribute = 385;
  message.lines = std::move(lines);
  return message;
}

std::string Deleted(const std::string& tag, const std::string& node) {
  return " Area " + tag + " deleted from node " + node;
}

struct NodeCase {
  std::string name;
  // The node: a directory of the source tree to copy, then files and directories to add.
  std::string copyOf;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> directories;
  void (*prepare)(const ScratchDirectory&) = nullptr;
  bool posixOnly = false;  // a fixture (a device, a pipe) that a Windows build has no kind of

  std::string output;  // after the banner
  // The line on standard error that explains a fault or a refusal, without its line end;
  // "$NODE" stands for the node's directory.
  std::string explanation;
  int exitStatus = 0;
  // Host path of the areas file when the run replaces it, its new content, and the host path
  // of the backup, which must then hold the old content. Empty: the run changes nothing.
  std::string areasFile;
  std::string newAreas;
  std::string backup;
  // Paths gone after the run; a directory ends in "/" and goes with all it held.
  std::vector<std::string> removed;
  std::vector<std::pair<std::string, ExpectedMessage>> messages;  // host path, content
};

// gtest names a failing case by this rather than by its bytes.
void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

// A file or directory as it stood before the run.
struct Entry {
  std::string bytes;
  fs::perms permissions;
};

std::map<std::string, Entry> Snapshot(const ScratchDirectory& dir) {
  std::map<std::string, Entry> entries;
  for (const std::string& path : dir.Tree()) {
    Entry entry{"", fs::status(dir.At(path)).permissions()};
    if (path.back() != '/') entry.bytes = dir.ReadFile(path);
    entries[path] = entry;
  }
  return entries;
}

class WholeRunTest : public ::testing::TestWithParam<NodeCase> {};

TEST_P(WholeRunTest, LeavesTheNodeAsExpected) {
  const NodeCase& c = GetParam();
  if (c.posixOnly && ProgramIsForWindows()) GTEST_SKIP() << "a POSIX fixture";
  ScratchDirectory node;
  if (!c.copyOf.empty()) {
    fs::copy(std::string(VANTRIM_SOURCE_DIR) + "/" + c.copyOf, node.path(),
             fs::copy_options::recursive);
  }
  for (const std::string& directory : c.directories) node.MakeDirectory(directory);
  for (const auto& [path, bytes] : c.files) node.WriteFile(path, bytes);
  if (c.prepare != nullptr) c.prepare(node);
  const std::map<std::string, Entry> before = Snapshot(node);

  const ProcessResult result = RunVantrim({}, node.path());
  EXPECT_EQ(testing::ProgramText(result.standardOutput), testing::ProgramText(kBanner + c.output));
  EXPECT_EQ(result.exitStatus, c.exitStatus);
  std::string explanation = c.explanation;
  if (const std::size_t at = explanation.find("$NODE"); at != std::string::npos) {
    explanation.replace(at, 5, testing::ProgramPath(node.path()));
  }
  EXPECT_EQ(testing::ProgramText(result.standardError),
            testing::ProgramText(explanation.empty() ? "" : explanation + "\n"));

  // What should stand afterwards: what stood before, less what was removed, plus the backup
  // and the messages.
  std::vector<std::string> expectedTree;
  for (const auto& [path, entry] : before) {
    const bool removed =
        std::any_of(c.removed.begin(), c.removed.end(), [&path](const std::string& r) {
          return path == r || (r.back() == '/' && path.rfind(r, 0) == 0);
        });
    if (!removed) expectedTree.push_back(path);
  }
  if (!c.backup.empty()) expectedTree.push_back(c.backup);
  for (const auto& [path, message] : c.messages) expectedTree.push_back(path);
  std::sort(expectedTree.begin(), expectedTree.end());
  expectedTree.erase(std::unique(expectedTree.begin(), expectedTree.end()), expectedTree.end());
  ASSERT_EQ(node.Tree(), expectedTree);

  if (!c.areasFile.empty()) {
    ASSERT_TRUE(before.count(c.areasFile)) << "the areas file stands in the node";
    EXPECT_EQ(node.ReadFile(c.areasFile), c.newAreas);
    EXPECT_EQ(node.ReadFile(c.backup), before.at(c.areasFile).bytes);
  }
  for (const auto& [path, message] : c.messages) {
    SCOPED_TRACE(path);
    ExpectMessageWrittenNow(node.ReadFile(path), message);
  }
  for (const auto& [path, entry] : before) {
    if (!node.Exists(path)) continue;
    SCOPED_TRACE(path);
    // Windows has attributes, not permission bits: a replaced areas file keeps its read-only,
    // hidden and system attributes there, which Wine shows as bits of its own.
    if (!ProgramIsForWindows() || path != c.areasFile) {
      EXPECT_EQ(fs::status(node.At(path)).permissions(), entry.permissions);
    }
    if (path.back() != '/' && path != c.areasFile && path != c.backup) {
      EXPECT_EQ(node.ReadFile(path), entry.bytes);
    }
  }
}

// The sample node of the repository, as the demo runs it: a forward queue that keeps RETRO, a
// mixed-case areas path, a node without a password, numbering after the stored messages.
NodeCase SampleNode() {
  NodeCase c;
  c.name = "SampleNode";
  c.copyOf = "sample/node";
  c.output =
      "Deleting OLD_STUFF from 2:250/5\r\n"
      "Deleting GAMES from 2:250/5\r\n"
      "Deleting AMIGA from 2:250/9\r\n"
      "Deleting LINUX from 2:250/7\r\n"
      "No Password for 2:250/9\r\n";
  c.areasFile = "config/areas.bbs";
  c.newAreas =
      "; Areas file of 2:250/1\r\n"
      ";\r\n"
      "; Local areas: a message base of our own, never touched.\r\n"
      "echo\\localchat LOCALCHAT 2:250/5 2:250/7\r\n"
      "\r\n"
      "; Passthrough areas: \"#\", the directory, the tag, the linked nodes.\r\n"
      "#echo\\fido_news FIDO_NEWS 2:250/5 2:250/7 2:250/9\r\n"
      "#echo\\retro RETRO 2:250/5\r\n"
      "#echo\\recipes RECIPES 2:250/7 2:250/5\r\n";
  c.backup = "config/areas.bak";
  c.removed = {"echo/old_stuff/", "echo/games/", "echo/amiga/", "echo/linux/"};
  c.messages = {
      {"netmail/" + ProgramMessageName(6),
       Report("Sam Sysop", 250, 1,
              {Deleted("OLD_STUFF", "2:250/5"), Deleted("GAMES", "2:250/5"),
               Deleted("LINUX", "2:250/7"), Deleted("AMIGA", "2:250/9")})},
      {"netmail/" + ProgramMessageName(7),
       Request("UPLINK5", 250, 1, 250, 5, {" -OLD_STUFF", " -GAMES"})},
      {"netmail/" + ProgramMessageName(8), Request("SEVEN7", 250, 1, 250, 7, {" -LINUX"})},
      {"netmail/" + ProgramMessageName(9),
       Request("No Password on file", 250, 1, 250, 9, {" -AMIGA"})},
  };
  return c;
}

// Nothing to drop: nothing is written, not even the areas file, and the netmail directory,
// which does not exist, is never looked for.
NodeCase NothingToDrop() {
  NodeCase c;
  c.name = "NothingToDrop";
  c.files = {
      {"AREAFIX.CTL",
       "ADDRESS 2:250/1\r\nNETMAIL NOWHERE\r\nAREASFILE AREAS.BBS\r\nSYSOP Joe Sysop\r\n"
       "FORWARD_QUE FWDQUE.TXT\r\nPASSWORD 250/5 SECRET x\r\n"},
      {"FWDQUE.TXT", "20261220 250/12 QUEUED waiting\r\n"},
      {"AREAS.BBS",
       "LOCAL MSG\\LOCAL 250/5\r\n#P\\QUEUED QUEUED 250/5\r\n  #P\\TWO TWO 250/5 250/6  \r\n"},
      {"P/QUEUED/1.MSG", "x"},
      {"P/TWO/1.MSG", "x"},
  };
  return c;
}

// A node whose run must stop before it changes anything, with `output` after the banner.
NodeCase Refused(std::string name, std::string control, std::string output, std::string explanation,
                 std::vector<std::pair<std::string, std::string>> extra = {}) {
  NodeCase c;
  c.name = std::move(name);
  c.files = {
      {"AREAS.BBS", "LOCAL X\r\n#P\\A A 250/5\r\n"},
      {"P/A/1.MSG", "x"},
      {"NETMAIL/1.MSG", std::string(190, '\0') + std::string("old\r\0", 5)},
  };
  if (!control.empty()) c.files.emplace_back("AREAFIX.CTL", control);
  c.files.insert(c.files.end(), extra.begin(), extra.end());
  c.output = std::move(output);
  c.explanation = std::move(explanation);
  c.exitStatus = 1;
  return c;
}

// The case with its control file named in lower case, as a node kept on Linux often has it:
// the lines of our own name it so.
NodeCase InLowerCase(NodeCase c) {
  c.name += "InLowerCase";
  for (auto& [path, bytes] : c.files) {
    if (path == "AREAFIX.CTL") path = "areafix.ctl";
  }
  return c;
}

std::string Control(const std::string& extra) {
  return "ADDRESS 2:250/1\r\nNETMAIL NETMAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Joe Sysop\r\n" + extra;
}

std::string Fault(int number) {
  return "Error  " + std::to_string(number) + " Encountered.\r\nPlease Report";
}

std::string ManyPasswords(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    lines += "PASSWORD 250/" + std::to_string(i) + " P" + std::to_string(i) + " x\r\n";
  }
  return lines;
}

NodeCase ControlFileIsADirectory() {
  NodeCase c =
      Refused("ControlFileIsADirectory", "", "Could not find AreaFix.Ctl\r\nExiting...",
              "vantrim: cannot find AREAFIX.CTL in the working directory $NODE (not a file): run "
              "vantrim in the node's directory, or create AREAFIX.CTL there");
  c.directories = {"AREAFIX.CTL"};
  return c;
}

// An AREASFILE line that names a directory: the explanation says what is wrong with it.
NodeCase AreasFileIsADirectory() {
  NodeCase c =
      Refused("AreasFileIsADirectory", "ADDRESS 2:250/1\r\nNETMAIL NETMAIL\r\nAREASFILE CFG\r\n",
              "Could not find Areas file CFG\r\nExiting...",
              "vantrim: cannot find the areas file CFG (not a file): correct the "
              "AREASFILE line of AREAFIX.CTL, or create it");
  c.directories = {"CFG"};
  return c;
}

// Control, areas and forward-queue files with LF line ends; the new areas file keeps them and
// the old file's permission bits.
NodeCase UnixTextFiles() {
  NodeCase c;
  c.name = "UnixTextFiles";
  c.files = {
      {"AREAFIX.CTL",
       "% a node kept on Linux\nADDRESS 2:250/1\nSYSOP Una Unix\nNETMAIL netmail\n"
       "AREASFILE areas.bbs\nFORWARD_QUE fwdqueue.txt\nPASSWORD 2:250/5 FIVE x\n"
       "PASSWORD 2:250/6 SIX x\n"},
      {"fwdqueue.txt", "1 250/12 Q x\n2 250/13 R y\n"},
      {"areas.bbs",
       "LOCAL X\n  #p/a A 250/5  \n#p/q Q 250/5\n#p/r R 250/5\n#p/b B 250/5 250/6\n"
       "#p/c C 250/6\n"},
      {"p/a/1.pkt", "a"},
      {"p/q/1.pkt", "q"},
      {"p/c/1.pkt", "c"},
  };
  c.directories = {"netmail"};
  c.prepare = [](const ScratchDirectory& d) { ::chmod(d.At("areas.bbs").c_str(), 0640); };
  c.output = "Deleting A from 250/5\r\nDeleting C from 250/6\r\n";
  c.areasFile = "areas.bbs";
  c.newAreas = "LOCAL X\n#p/q Q 250/5\n#p/r R 250/5\n#p/b B 250/5 250/6\n";
  c.backup = "areas.bak";
  c.removed = {"p/a/", "p/c/"};
  c.messages = {
      {"netmail/" + ProgramMessageName(2),
       Report("Una Unix", 250, 1, {Deleted("A", "250/5"), Deleted("C", "250/6")})},
      {"netmail/" + ProgramMessageName(3), Request("FIVE", 250, 1, 250, 5, {" -A"})},
      {"netmail/" + ProgramMessageName(4), Request("SIX", 250, 1, 250, 6, {" -C"})},
  };
  return c;
}

// Names in the control and areas files match the disk without regard to case, with "\" or "/"
// and a drive prefix; of two directories that differ only in case the first in byte order
// counts, and a file the run replaces keeps its name on disk.
NodeCase MixedCasePaths() {
  NodeCase c;
  c.name = "MixedCasePaths";
  c.files = {
      {"areafix.ctl",
       "address 2:250/1\r\nNetMail Mail\\Net\r\nAreasFile C:Fido\\Areas.Bbs\r\nSysop Joe\r\n"
       "Forward_Que fido/FwdQ.Txt\r\nPassword 250/5 S5 x\r\n"},
      {"FIDO/areas.bbs",
       "#Echo\\Old OLD 250/5\r\n#echo/Two TWO 250/6\r\n#ECHO\\q Q 250/5\r\nLOCAL X\r\n"},
      {"FIDO/FWDQ.TXT", "1 2 Q x\r\n"},
      {"ECHO/OLD/1.pkt", "upper"},
      {"echo/OLD/1.pkt", "lower"},
      {"echo/two/A.PKT", "two"},
      {"ECHO/Q/1.pkt", "q"},
  };
  c.directories = {"mail/NET"};
  c.output = "Deleting OLD from 250/5\r\nDeleting TWO from 250/6\r\nNo Password for 250/6\r\n";
  c.areasFile = "FIDO/areas.bbs";
  c.newAreas = "#ECHO\\q Q 250/5\r\nLOCAL X\r\n";
  c.backup = "FIDO/areas.bak";
  c.removed = {"ECHO/OLD/", "echo/two/"};
  if (ProgramIsForWindows()) {
    // Windows holds no two names that differ in case alone: one ECHO directory for all. A
    // drive letter names that drive there, so the areas file is named without one.
    c.files[0].second.replace(c.files[0].second.find("C:Fido"), 6, "Fido");
    c.files.erase(c.files.begin() + 4);  // echo/OLD/1.pkt
    c.files[4].first = "ECHO/two/A.PKT";
    c.removed = {"ECHO/OLD/", "ECHO/two/"};
  }
  c.messages = {
      {"mail/NET/" + ProgramMessageName(2),
       Report("Joe", 250, 1, {Deleted("OLD", "250/5"), Deleted("TWO", "250/6")})},
      {"mail/NET/" + ProgramMessageName(3), Request("S5", 250, 1, 250, 5, {" -OLD"})},
      {"mail/NET/" + ProgramMessageName(4),
       Request("No Password on file", 250, 1, 250, 6, {" -TWO"})},
  };
  return c;
}

// New messages follow the greatest number in the netmail directory, counted in ".msg" and
// ".MSG" files alike, and are named in lower case; a name already taken (by a directory, which
// the count passes over) is skipped, never reused. `existing` names ending in "/" are
// directories.
NodeCase NumberedAfter(std::string name, std::vector<std::string> existing, int first) {
  NodeCase c;
  c.name = std::move(name);
  c.files = {
      {"AREAFIX.CTL", Control("PASSWORD 250/5 SECRET x\r\n")},
      {"AREAS.BBS", "#P\\A A 250/5\r\n"},
      {"P/A/1.MSG", "x"},
  };
  for (const std::string& message : existing) {
    if (message.back() == '/') {
      c.directories.push_back("NETMAIL/" + message);
    } else {
      c.files.emplace_back("NETMAIL/" + message, std::string(190, ' ') + message + '\0');
    }
  }
  c.output = "Deleting A from 250/5\r\n";
  c.areasFile = "AREAS.BBS";
  c.newAreas = "";
  c.backup = "AREAS.BAK";
  c.removed = {"P/A/"};
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(first),
       Report("Joe Sysop", 250, 1, {Deleted("A", "250/5")})},
      {"NETMAIL/" + ProgramMessageName(first + 1), Request("SECRET", 250, 1, 250, 5, {" -A"})},
  };
  return c;
}

// The node as a run killed during its cleanup leaves it: the directory of A already gone, that
// of B not yet, the new areas file not yet in place beside the old one. The next run drops the
// same areas again, sends the requests the killed run never wrote, and replaces the leftover.
NodeCase AfterAKilledRun() {
  NodeCase c;
  c.name = "AfterAKilledRun";
  c.files = {
      {"AREAFIX.CTL", Control("PASSWORD 250/5 SECRET x\r\n")},
      {"AREAS.BBS", "#P\\A A 250/5\r\n#P\\B B 250/5\r\nLOCAL X\r\n"},
      {"AREAS.BBS.vantrim-new", "LOC"},
      {"P/B/1.MSG", "x"},
      {"NETMAIL/1.msg", "a message of the tosser's"},
  };
  c.output = "Deleting A from 250/5\r\nDeleting B from 250/5\r\n";
  c.areasFile = "AREAS.BBS";
  c.newAreas = "LOCAL X\r\n";
  c.backup = "AREAS.BAK";
  c.removed = {"P/B/", "AREAS.BBS.vantrim-new"};
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2),
       Report("Joe Sysop", 250, 1, {Deleted("A", "250/5"), Deleted("B", "250/5")})},
      {"NETMAIL/" + ProgramMessageName(3), Request("SECRET", 250, 1, 250, 5, {" -A", " -B"})},
  };
  return c;
}

// A backup left by an earlier run under another letter case is replaced under the name it has
// on disk, as every file the run replaces.
NodeCase OldBackupInOtherCase() {
  NodeCase c;
  c.name = "OldBackupInOtherCase";
  c.files = {
      {"AREAFIX.CTL", "ADDRESS 2:250/1\r\nNETMAIL NETMAIL\r\nAREASFILE Cfg\\Areas.bbs\r\n"},
      {"CFG/areas.bbs", "#P\\A A 250/5\r\nLOCAL NEW\r\n"},
      {"CFG/AREAS.BAK", "LOCAL OLD\r\n"},
  };
  c.directories = {"NETMAIL"};
  c.output =
      "Deleting A from 250/5\r\n"
      "No SYSOP in AREAFIX.CTL: the report is addressed to no name; add a SYSOP line with your "
      "name\r\n"
      "No Password for 250/5\r\n";
  c.exitStatus = 1;
  c.areasFile = "CFG/areas.bbs";
  c.newAreas = "LOCAL NEW\r\n";
  c.backup = "CFG/AREAS.BAK";
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2), Report("", 250, 1, {Deleted("A", "250/5")})},
      {"NETMAIL/" + ProgramMessageName(3), Request("No Password on file", 250, 1, 250, 5, {" -A"})},
  };
  return c;
}

// The backup stands beside the areas file, named after the file alone: `areasLine` names it
// in the control file, it stands at `areasFile`, its backup goes to `backup`, and `extra`
// files (an unrelated file whose name the whole path cut at its first dot would give, an old
// backup in another spelling) stay as they were.
NodeCase BesideTheAreasFile(std::string name, std::string areasLine, std::string areasFile,
                            std::string backup,
                            std::vector<std::pair<std::string, std::string>> extra = {}) {
  NodeCase c;
  c.name = std::move(name);
  c.files = {
      {"AREAFIX.CTL", "ADDRESS 2:250/1\r\nNETMAIL NETMAIL\r\nAREASFILE " + areasLine +
                          "\r\nSYSOP Joe\r\nPASSWORD 250/5 FIVE x\r\n"},
      {areasFile, "#P\\A A 250/5\r\nLOCAL X\r\n"},
      {"P/A/1.MSG", "x"},
  };
  c.files.insert(c.files.end(), extra.begin(), extra.end());
  c.directories = {"NETMAIL"};
  c.output = "Deleting A from 250/5\r\n";
  c.areasFile = std::move(areasFile);
  c.newAreas = "LOCAL X\r\n";
  c.backup = std::move(backup);
  c.removed = {"P/A/"};
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2), Report("Joe", 250, 1, {Deleted("A", "250/5")})},
      {"NETMAIL/" + ProgramMessageName(3), Request("FIVE", 250, 1, 250, 5, {" -A"})},
  };
  return c;
}

// Beside areas.bbs stand two old backups that differ in case alone: the one every lookup of
// areas.bak finds (the first in byte order) is replaced, the other stays as it was.
NodeCase OldBackupBesideAnotherSpelling() {
  NodeCase c =
      BesideTheAreasFile("OldBackupBesideAnotherSpelling", "areas.bbs", "areas.bbs", "Areas.Bak",
                         {{"Areas.Bak", "old\r\n"}, {"areas.BAK", "older\r\n"}});
  c.posixOnly = true;  // Windows holds no two names that differ in case alone
  return c;
}

// A feeding node in another zone: the request begins with the INTL kludge, so that the tosser
// sends it to zone 3, and only a PASSWORD line of zone 3 (or of no zone) gives its subject.
NodeCase OtherZone(std::string name, std::string passwords, std::string subject,
                   std::string output) {
  NodeCase c;
  c.name = std::move(name);
  c.files = {
      {"AREAFIX.CTL", Control(passwords)},
      {"AREAS.BBS", "#P\\A A 3:250/5\r\nLOCAL X\r\n"},
      {"P/A/1.MSG", "x"},
  };
  c.directories = {"NETMAIL"};
  c.output = "Deleting A from 3:250/5\r\n" + output;
  c.areasFile = "AREAS.BBS";
  c.newAreas = "LOCAL X\r\n";
  c.backup = "AREAS.BAK";
  c.removed = {"P/A/"};
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2), Report("Joe Sysop", 250, 1, {Deleted("A", "3:250/5")})},
      {"NETMAIL/" + ProgramMessageName(3),
       Request(subject, 250, 1, 250, 5, {"\x01INTL 3:250/5 2:250/1", " -A"})},
  };
  return c;
}

// Lines whose bytes would reach the console as control bytes: each warning stays one line.
NodeCase ControlBytesInWarnings() {
  NodeCase c;
  c.name = "ControlBytesInWarnings";
  c.files = {
      {"AREAFIX.CTL", Control("PASSWORD 250/5 SECRET x\r\n")},
      {"AREAS.BBS", "#P\\A A 250/5\x1B[2J\r\n#P\x07\\B\r\nLOCAL X\r\n"},
  };
  c.directories = {"NETMAIL"};
  c.output =
      "Keeping A: 250/5\\x1B[2J is not a node address\r\n"
      "Keeping malformed line #P\\x07\\B\r\n";
  return c;
}

NodeCase ReadOnlyAreasFile() {
  NodeCase c =
      Refused("ReadOnlyAreasFile", Control(""), Fault(75),
              "vantrim: error 75: the areas file AREAS.BBS is read-only: give the node's user "
              "write access to it, if it is to change");
  c.prepare = [](const ScratchDirectory& d) { ::chmod(d.At("AREAS.BBS").c_str(), 0444); };
  return c;
}

NodeCase BackupNameIsADirectory() {
  NodeCase c =
      Refused("BackupNameIsADirectory", Control(""), Fault(58),
              "vantrim: error 58: the backup name AREAS.BAK is taken by a directory: move it "
              "out of the way, then run again");
  c.directories = {"AREAS.BAK"};
  return c;
}

// The netmail directory and the directory of the areas file (and so of the backup) reached
// through symbolic links, one of them through two: each is the directory it leads to.
NodeCase DirectoriesThroughLinks() {
  NodeCase c;
  c.name = "DirectoriesThroughLinks";
  c.posixOnly = true;
  c.files = {
      {"AREAFIX.CTL",
       "ADDRESS 2:250/1\r\nNETMAIL MAIL\r\nAREASFILE CFG\\AREAS.BBS\r\nSYSOP Joe Sysop\r\n"
       "PASSWORD 250/5 SECRET x\r\n"},
      {"store/cfg/AREAS.BBS", "#P\\A A 250/5\r\nLOCAL X\r\n"},
      {"P/A/1.PKT", "a"},
  };
  c.directories = {"store/netmail"};
  c.prepare = [](const ScratchDirectory& d) {
    fs::create_directory_symlink("store/netmail", d.At("MAIL"));
    fs::create_directory_symlink("store/cfg", d.At("config"));
    fs::create_directory_symlink("config", d.At("CFG"));
  };
  c.output = "Deleting A from 250/5\r\n";
  c.areasFile = "store/cfg/AREAS.BBS";
  c.newAreas = "LOCAL X\r\n";
  c.backup = "store/cfg/AREAS.BAK";
  c.removed = {"P/A/"};
  c.messages = {
      {"store/netmail/" + ProgramMessageName(2),
       Report("Joe Sysop", 250, 1, {Deleted("A", "250/5")})},
      {"store/netmail/" + ProgramMessageName(3), Request("SECRET", 250, 1, 250, 5, {" -A"})},
  };
  return c;
}

// A read-only backup of an earlier run, in another letter case: the run ends before any area
// directory goes.
NodeCase ReadOnlyOldBackupInOtherCase() {
  NodeCase c = Refused("ReadOnlyOldBackupInOtherCase", Control(""), Fault(75),
                       "vantrim: error 75: the old backup areas.bak is read-only: clear its "
                       "read-only mark, or move it away",
                       {{"areas.bak", "old backup"}});
  c.prepare = [](const ScratchDirectory& d) { ::chmod(d.At("areas.bak").c_str(), 0444); };
  return c;
}

// A tag that stands on another line too, in any letter case, keeps its area: another
// passthrough line (kept or dropped itself), or a local area line; a comment does not count.
NodeCase OneTagOnTwoLines() {
  NodeCase c;
  c.name = "OneTagOnTwoLines";
  c.files = {
      {"AREAFIX.CTL", Control("PASSWORD 250/5 SECRET x\r\n")},
      {"AREAS.BBS",
       "#P\\OLD GAMES 250/5\r\n#P\\GAMES games 250/5 250/7\r\n#P\\C C 250/5\r\n; C C\r\n"
       "#P\\T1 TWIN 250/5\r\n#P\\T2 twin 250/6\r\n#P\\D D 250/5\r\n#P\\REC recipes 250/5\r\n"
       "MSG\\RECIPES RECIPES 250/5\r\n"},
      {"P/OLD/1.MSG", "x"},
      {"P/C/1.MSG", "x"},
      {"P/T1/1.MSG", "x"},
      {"P/D/1.MSG", "x"},
  };
  c.directories = {"NETMAIL"};
  c.output =
      "Keeping GAMES: the tag stands on another line too\r\n"
      "Deleting C from 250/5\r\n"
      "Keeping TWIN: the tag stands on another line too\r\n"
      "Keeping twin: the tag stands on another line too\r\n"
      "Deleting D from 250/5\r\n"
      "Keeping recipes: the tag stands on another line too\r\n";
  c.exitStatus = 1;
  c.areasFile = "AREAS.BBS";
  c.newAreas =
      "#P\\OLD GAMES 250/5\r\n#P\\GAMES games 250/5 250/7\r\n; C C\r\n#P\\T1 TWIN 250/5\r\n"
      "#P\\T2 twin 250/6\r\n#P\\REC recipes 250/5\r\nMSG\\RECIPES RECIPES 250/5\r\n";
  c.backup = "AREAS.BAK";
  c.removed = {"P/C/", "P/D/"};
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2),
       Report("Joe Sysop", 250, 1, {Deleted("C", "250/5"), Deleted("D", "250/5")})},
      {"NETMAIL/" + ProgramMessageName(3), Request("SECRET", 250, 1, 250, 5, {" -C", " -D"})},
  };
  return c;
}

// A line kept for its tag keeps the directory it names, also for a dropped area before it.
NodeCase KeptForItsTagKeepsItsDirectory() {
  NodeCase c;
  c.name = "KeptForItsTagKeepsItsDirectory";
  c.files = {
      {"AREAFIX.CTL", Control("PASSWORD 250/5 SECRET x\r\n")},
      {"AREAS.BBS",
       "MSG\\T t 250/5\r\n#P\\S A 250/5\r\n#P\\S T 250/5\r\n#P\\U B 250/5\r\n"
       "#P\\U C 250/5\r\nMSG\\C c 250/5\r\n"},
      {"P/S/1.MSG", "x"},
      {"P/U/1.MSG", "x"},
  };
  c.directories = {"NETMAIL"};
  c.output =
      "Deleting A from 250/5\r\n"
      "Keeping T: the tag stands on another line too\r\n"
      "Not removing directory P/S: the areas file still uses it for P\\S\r\n"
      "Deleting B from 250/5\r\n"
      "Keeping C: the tag stands on another line too\r\n"
      "Not removing directory P/U: the areas file still uses it for P\\U\r\n";
  c.exitStatus = 1;
  c.areasFile = "AREAS.BBS";
  c.newAreas = "MSG\\T t 250/5\r\n#P\\S T 250/5\r\n#P\\U C 250/5\r\nMSG\\C c 250/5\r\n";
  c.backup = "AREAS.BAK";
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2),
       Report("Joe Sysop", 250, 1, {Deleted("A", "250/5"), Deleted("B", "250/5")})},
      {"NETMAIL/" + ProgramMessageName(3), Request("SECRET", 250, 1, 250, 5, {" -A", " -B"})},
  };
  return c;
}

// When every area that would go is kept so, nothing is written.
NodeCase OnlyCandidateKeptForItsTag() {
  NodeCase c;
  c.name = "OnlyCandidateKeptForItsTag";
  c.files = {
      {"AREAFIX.CTL", Control("PASSWORD 250/5 SECRET x\r\n")},
      {"AREAS.BBS", "MSG\\A a 250/5\r\n#P\\A A 250/5\r\n"},
      {"P/A/1.MSG", "x"},
  };
  c.directories = {"NETMAIL"};
  c.output = "Keeping A: the tag stands on another line too\r\n";
  c.exitStatus = 1;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, WholeRunTest,
    ::testing::Values(
        SampleNode(), NothingToDrop(), DirectoriesThroughLinks(), ReadOnlyOldBackupInOtherCase(),
        OneTagOnTwoLines(), OnlyCandidateKeptForItsTag(), KeptForItsTagKeepsItsDirectory(),
        Refused("ControlFileMissing", "", "Could not find AreaFix.Ctl\r\nExiting...",
                "vantrim: cannot find AREAFIX.CTL in the working directory $NODE (No such file or "
                "directory): run vantrim in the node's directory, or create AREAFIX.CTL there"),
        ControlFileIsADirectory(), AreasFileIsADirectory(),
        Refused(
            "AreasFileInAMissingDirectory",
            "ADDRESS 2:250/1\r\nNETMAIL NETMAIL\r\nAREASFILE Cfg\\Areas.bbs\r\n",
            "Could not find Areas file Cfg\\Areas.bbs\r\nExiting...",
            "vantrim: cannot find the areas file Cfg/Areas.bbs (no such directory): correct the "
            "AREASFILE line of AREAFIX.CTL, or create it"),
        Refused("NoAreasFileLine", "ADDRESS 2:250/1\r\nNETMAIL NETMAIL\r\n",
                "Could not find Areas file \r\nExiting...",
                "vantrim: AREAFIX.CTL has no AREASFILE line: add one that names the areas file"),
        Refused(
            "NoNetmailLine", "ADDRESS 2:250/1\r\nAREASFILE AREAS.BBS\r\n",
            "Could not find Netmail directory \r\nExiting...",
            "vantrim: AREAFIX.CTL has no NETMAIL line: add one that names the netmail directory"),
        Refused("NetmailDirectoryMissing", Control("").replace(25, 7, "MAIL\\NET"),
                "Could not find Netmail directory MAIL\\NET\r\nExiting...",
                "vantrim: cannot find the netmail directory MAIL/NET (no such directory): correct "
                "the NETMAIL line of AREAFIX.CTL, or create it"),
        ReadOnlyAreasFile(), BackupNameIsADirectory(),
        Refused("ForwardQueueMissing", Control("FORWARD_QUE FWDQUE.TXT\r\n"), Fault(53),
                "vantrim: error 53: cannot open FWDQUE.TXT (No such file or directory): correct "
                "the FORWARD_QUE line of AREAFIX.CTL, or create it"),
        InLowerCase(Refused("ForwardQueueMissing", Control("FORWARD_QUE FWDQUE.TXT\r\n"), Fault(53),
                            "vantrim: error 53: cannot open FWDQUE.TXT (No such file or "
                            "directory): correct the FORWARD_QUE line of areafix.ctl, or create "
                            "it")),
        Refused("ForwardQueueDirectoryMissing", Control("FORWARD_QUE QUEUE\\FWDQUE.TXT\r\n"),
                Fault(76),
                "vantrim: error 76: cannot open QUEUE/FWDQUE.TXT (no such directory): create the "
                "directory, or correct the FORWARD_QUE line of AREAFIX.CTL"),
        Refused("ForwardQueueRecordTooShort", Control("FORWARD_QUE FWDQUE.TXT\r\n"), Fault(5),
                "vantrim: error 5: forward queue FWDQUE.TXT, record 1 \"1 250/5\": the record ends "
                "before its area tag: correct or remove that record",
                {{"FWDQUE.TXT", "1 250/5\r\n"}}),
        Refused("PasswordWithoutAPassword", Control("PASSWORD 250/5\r\n"), Fault(5),
                "vantrim: error 5: AREAFIX.CTL line 5: the PASSWORD line has no password after "
                "its address: write it as PASSWORD net/node password"),
        InLowerCase(Refused("PasswordWithoutAPassword", Control("PASSWORD 250/5\r\n"), Fault(5),
                            "vantrim: error 5: areafix.ctl line 5: the PASSWORD line has no "
                            "password after its address: write it as PASSWORD net/node "
                            "password")),
        InLowerCase(Refused("NoNetmailLine", "ADDRESS 2:250/1\r\nAREASFILE AREAS.BBS\r\n",
                            "Could not find Netmail directory \r\nExiting...",
                            "vantrim: areafix.ctl has no NETMAIL line: add one that names the "
                            "netmail directory")),
        Refused("PasswordTableFull", Control(ManyPasswords(256)), Fault(9),
                "vantrim: error 9: AREAFIX.CTL line 260: a table of 255 entries is full: keep to "
                "255 such lines"),
        Refused("AddressOutOfRange", "ADDRESS 2:99999/1\r\nAREASFILE AREAS.BBS\r\n", Fault(6),
                "vantrim: error 6: AREAFIX.CTL line 1: the number 99999 lies outside "
                "-32768..32767: correct the number"),
        UnixTextFiles(), MixedCasePaths(),
        NumberedAfter("NumberedAfterUpperCaseMsg", {"3.msg", "12.MSG"}, 13),
        NumberedAfter("NumberedAfterLowerCaseMsg", {"9.MSG", "10.msg", "README.MSG"}, 11),
        NumberedAfter("NumberTakenByADirectory", {"12.MSG", "13.msg/"}, 14), AfterAKilledRun(),
        OldBackupInOtherCase(),
        BesideTheAreasFile("DottedDirectory", "fido.node/areas.bbs", "fido.node/areas.bbs",
                           "fido.node/areas.bak", {{"fido.bak", "not a backup\r\n"}}),
        BesideTheAreasFile("AreasPathWithoutADot", "AREAS", "AREAS", "AREAS.BAK"),
        BesideTheAreasFile("LowerCaseNameWithoutADotInADottedDirectory", "Fido.d\\areas",
                           "Fido.d/areas", "Fido.d/areas.bak", {{"Fido.BAK", "not a backup\r\n"}}),
        BesideTheAreasFile("OneUpperCaseLetter", "Areas.bbs", "Areas.bbs", "Areas.BAK"),
        BesideTheAreasFile("HiddenName", ".areas.bbs", ".areas.bbs", ".areas.bak"),
        // Written in capitals, spelt in lower case on disk: the backup is spelt as the file is.
        BesideTheAreasFile("WrittenInCapitalsFoundInLowerCase", "FIDO\\AREAS.BBS", "fido/areas.bbs",
                           "fido/areas.bak"),
        OldBackupBesideAnotherSpelling(),
        OtherZone("OtherZoneWithItsPassword",
                  "PASSWORD 2:250/5 OURS x\r\nPASSWORD 3:250/5 THEIRS x\r\n", "THEIRS", ""),
        OtherZone("OtherZoneWithOnlyOurPassword", "PASSWORD 2:250/5 OURS x\r\n",
                  "No Password on file", "No Password for 3:250/5\r\n"),
        ControlBytesInWarnings()),
    [](const ::testing::TestParamInfo<NodeCase>& param) { return param.param.name; });

// The sysop's mistakes and formats that leave the run in doubt: each keeps what it would
// otherwise lose, and says why. `areas` is the areas file AREAS.BBS; every passthrough area
// has a directory P/<tag> with one file. Only A (fed by 250/5) is dropped unless a case says.
NodeCase Doubt(std::string name, std::string control, std::string queue, std::string areas) {
  NodeCase c;
  c.name = std::move(name);
  c.files = {{"AREAFIX.CTL", std::move(control)}, {"AREAS.BBS", areas}};
  if (!queue.empty()) c.files.emplace_back("FWDQUE.TXT", std::move(queue));
  c.directories = {"NETMAIL"};
  for (const std::string& line : {std::string("A"), std::string("RETRO")}) {
    c.files.emplace_back("P/" + line + "/1.PKT", "x");
  }
  c.areasFile = "AREAS.BBS";
  c.backup = "AREAS.BAK";
  return c;
}

// The drop of A from 250/5 with its report and request, as most doubt cases end.
void DropsA(NodeCase& c, const std::string& password, int16_t ownNode = 1) {
  c.removed = {"P/A/"};
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2),
       Report("Joe Sysop", 250, ownNode, {Deleted("A", "250/5")})},
      {"NETMAIL/" + ProgramMessageName(3), Request(password, 250, ownNode, 250, 5, {" -A"})},
  };
}

const std::string kAreasWithA = "#P\\A A 250/5\r\n#P\\RETRO RETRO 250/5\r\n";

// A node of which only A goes, quietly, leaving `newAreas`.
NodeCase OnlyADropped(std::string name, std::string control, std::string queue, std::string areas,
                      std::string newAreas, const std::string& password) {
  NodeCase c = Doubt(std::move(name), std::move(control), std::move(queue), std::move(areas));
  c.output = "Deleting A from 250/5\r\n";
  c.newAreas = std::move(newAreas);
  DropsA(c, password);
  return c;
}

// A queue in any of the forms a sysop's tools write keeps RETRO: TABs between the words, the
// tag in another letter case, a byte-order mark at the start.
NodeCase QueueInEveryForm(std::string name, std::string queue) {
  return OnlyADropped(std::move(name), Control("FORWARD_QUE FWDQUE.TXT\r\nPASSWORD 250/5 S5 x\r\n"),
                      std::move(queue), kAreasWithA, "#P\\RETRO RETRO 250/5\r\n", "S5");
}

// A near miss of FORWARD_QUE, with no FORWARD_QUE line read, names the queue the sysop meant:
// it is read as the queue, and what it keeps stays in doubt, told, with status 1.
NodeCase MisspeltQueueKeyword(std::string name, std::string line, std::string warning) {
  const std::string separator = line.ends_with('\t') ? "" : " ";
  NodeCase c =
      Doubt(std::move(name), Control(line + separator + "FWDQUE.TXT\r\nPASSWORD 250/5 S5 x\r\n"),
            "1 2 RETRO x\r\n", kAreasWithA);
  c.output = "AREAFIX.CTL line 5 sets nothing: " + warning +
             "\r\n"
             "Reading FWDQUE.TXT as the forward queue, for AREAFIX.CTL line 5: its areas stay; "
             "write the keyword FORWARD_QUE there\r\n"
             "Deleting A from 250/5\r\n"
             "Keeping RETRO: it stands in FWDQUE.TXT, which AREAFIX.CTL line 5 names without the "
             "keyword FORWARD_QUE\r\n";
  c.exitStatus = 1;
  c.newAreas = "#P\\RETRO RETRO 250/5\r\n";
  DropsA(c, "S5");
  return c;
}

NodeCase MisspeltQueueKeyword(std::string name, std::string line) {
  return MisspeltQueueKeyword(std::move(name), line, "is " + line + " meant to be FORWARD_QUE?");
}

// The queue that a near miss names must be read like any other: the run ends when it cannot.
NodeCase MisspeltQueueMissing() {
  return Refused("MisspeltQueueMissing", Control("FWD_QUE FWDQUE.TXT\r\n"),
                 "AREAFIX.CTL line 5 sets nothing: is FWD_QUE meant to be FORWARD_QUE?\r\n"
                 "Reading FWDQUE.TXT as the forward queue, for AREAFIX.CTL line 5: its areas "
                 "stay; write the keyword FORWARD_QUE there\r\n" +
                     Fault(53),
                 "vantrim: error 53: cannot open FWDQUE.TXT (No such file or directory): "
                 "correct the FORWARD_QUE line of AREAFIX.CTL, or create it");
}
// Without an ADDRESS line taken every message would come from 0/0: the run ends before it
// changes anything.
NodeCase NoAddressTaken(std::string name, std::string addressLine, std::string warning) {
  NodeCase c = Refused(
      std::move(name), addressLine + "NETMAIL NETMAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Joe\r\n",
      warning + "No ADDRESS in AREAFIX.CTL: requests would come from 0/0\r\nExiting...",
      "vantrim: AREAFIX.CTL has no ADDRESS line: add one that names the node's own address");
  return c;
}

// Our address is the first word of ADDRESS, never a reading of all of them; a PASSWORD line
// that the early stop leaves unread is told, and the areas of its node stay: a request without
// the password would be refused upstream while the area is gone here.
NodeCase AddressListAndUnreadPassword() {
  NodeCase c = Doubt("AddressListAndUnreadPassword",
                     "ADDRESS 2:250/1 2:250/2\r\nNETMAIL NETMAIL\r\nAREASFILE AREAS.BBS\r\n"
                     "SYSOP Joe Sysop\r\nFORWARD_QUE FWDQUE.TXT\r\nPASSWORD 250/6 S6 x\r\n"
                     "SYSOP Joe Sysop\r\nPASSWORD 250/5 S5 x\r\n",
                     "1 2 RETRO x\r\n", kAreasWithA);
  c.output =
      "AREAFIX.CTL line 1: ADDRESS holds more than one word; taking 2:250/1\r\n"
      "AREAFIX.CTL line 8 is not read: reading stops once the settings are there and the "
      "PASSWORD lines are behind; move it up to the other PASSWORD lines\r\n"
      "Keeping A: the password of 250/5 stands in AREAFIX.CTL line 8, which sets nothing\r\n";
  c.exitStatus = 1;
  c.areasFile.clear();
  c.backup.clear();
  return c;
}

// A PASSWORD line that sets nothing (a misspelling, a TAB, a colon) keeps the areas of its
// node, unless a line that is read gives that node a password.
NodeCase NearMissPassword(std::string name, std::string line, std::string warning) {
  NodeCase c = Doubt(std::move(name), Control(line), "", "#P\\A A 2:250/5\r\n");
  c.output = warning +
             "Keeping A: the password of 2:250/5 stands in AREAFIX.CTL line 5, which "
             "sets nothing\r\n";
  c.exitStatus = 1;
  c.areasFile.clear();
  c.backup.clear();
  return c;
}

NodeCase NearMissPasswordWithAReadOne() {
  NodeCase c = OnlyADropped("NearMissPasswordWithAReadOne",
                            Control("PASWORD 250/5 OLD x\r\nPASSWORD 250/5 S5 x\r\n"), "",
                            "#P\\A A 250/5\r\n", "", "S5");
  c.output = "AREAFIX.CTL line 5 sets nothing: is PASWORD meant to be PASSWORD?\r\n" + c.output;
  return c;
}

// A line that the early stop leaves unread but that would set another value: the run cannot
// tell which one the sysop means, and ends before it changes anything.
NodeCase UnreadLineSetsAnotherValue(std::string name, std::string line, std::string told) {
  return Refused(
      std::move(name),
      Control("FORWARD_QUE FWDQUE.TXT\r\nPASSWORD 250/5 S5 x\r\nSYSOP Joe Sysop\r\n" + line),
      "AREAFIX.CTL line 8 is not read, but would set " + told + "\r\nExiting...",
      "vantrim: AREAFIX.CTL line 8 stands after the point where reading stops (every "
      "setting there and the PASSWORD lines behind): remove the " +
          told.substr(0, told.find(' ')) + " line that is not meant, so that one " +
          told.substr(0, told.find(' ')) + " line remains");
}
// A queue that is no regular file could be read without end: the run refuses it. (A link to
// the null device: the snapshot of the node reads every file, and a pipe would hold it.)
NodeCase QueueIsADevice() {
  NodeCase c = Refused("QueueIsADevice", Control("FORWARD_QUE FWDQUE.TXT\r\n"),
                       "Could not read forward queue FWDQUE.TXT: it is not a regular file\r\n"
                       "Exiting...",
                       "vantrim: the forward queue FWDQUE.TXT is a device or pipe: name the queue "
                       "file itself in the FORWARD_QUE line of AREAFIX.CTL");
  c.prepare = [](const ScratchDirectory& d) {
    fs::create_symlink("/dev/null", d.At("FWDQUE.TXT"));
  };
  c.posixOnly = true;
  return c;
}

// Passthrough lines with a TAB or another control byte in their directory or tag: kept, each
// named by its tag as the words stand between spaces and TABs.
NodeCase ControlBytesInPassthroughLines() {
  NodeCase c = Doubt("ControlBytesInPassthroughLines", Control("PASSWORD 250/5 S5 x\r\n"), "",
                     "#P\\RECIPES RECIPES\t2:250/7 2:250/5\r\n"
                     "#P\\FIDO_NEWS\tFIDO_NEWS 2:250/5 2:250/7\r\n"
                     "#P\\BELL BE\aLL 250/5\r\n#P\\A A 250/5\r\n");
  c.files.emplace_back("P/RECIPES/1.PKT", "r");
  c.files.emplace_back("P/FIDO_NEWS/1.PKT", "f");
  c.output =
      "Keeping RECIPES: its line holds a TAB or another control byte\r\n"
      "Keeping FIDO_NEWS: its line holds a TAB or another control byte\r\n"
      "Keeping BE\\x07LL: its line holds a TAB or another control byte\r\n"
      "Deleting A from 250/5\r\n";
  c.exitStatus = 1;
  c.newAreas =
      "#P\\RECIPES RECIPES\t2:250/7 2:250/5\r\n#P\\FIDO_NEWS\tFIDO_NEWS 2:250/5 2:250/7\r\n"
      "#P\\BELL BE\aLL 250/5\r\n";
  DropsA(c, "S5");
  return c;
}

// A UTF-8 C1 control in a tag (CSI, C2 9B) is shown escaped, as the C0 ones are, and reaches no
// terminal; a tag in CP866 letters is shown as it stands. The messages carry both tags as the
// areas file spells them.
NodeCase C1ControlInATag() {
  const std::string csi =
      "A\xC2\x9B"
      "2J";
  const std::string cyrillic = "\x8F\xE0\xA8\xA2\xA5\xE2";
  NodeCase c = Doubt("C1ControlInATag", Control("PASSWORD 250/5 S5 x\r\n"), "",
                     "#P\\A " + csi + " 250/5\r\n#P\\RETRO " + cyrillic + " 250/5\r\n");
  c.output = "Deleting A\\xC2\\x9B2J from 250/5\r\nDeleting " + cyrillic + " from 250/5\r\n";
  c.newAreas = "";
  c.removed = {"P/A/", "P/RETRO/"};
  c.messages = {
      {"NETMAIL/" + ProgramMessageName(2),
       Report("Joe Sysop", 250, 1, {Deleted(csi, "250/5"), Deleted(cyrillic, "250/5")})},
      {"NETMAIL/" + ProgramMessageName(3),
       Request("S5", 250, 1, 250, 5, {" -" + csi, " -" + cyrillic})},
  };
  return c;
}

// Our zone is that of ADDRESS: the password of 1:250/5 is not that of 250/5 in zone 2.
NodeCase PasswordOfOurZone() {
  return OnlyADropped("PasswordOfOurZone",
                      Control("PASSWORD 1:250/5 SECRET_Z1 x\r\nPASSWORD 2:250/5 UPLINK5 x\r\n"), "",
                      "#P\\A A 250/5\r\n", "", "UPLINK5");
}

// Without a zone of our own, a request to a node of zone 3 could not be addressed.
NodeCase ZoneButNoOwnZone() {
  NodeCase c =
      Doubt("ZoneButNoOwnZone",
            "ADDRESS 250/1\r\nNETMAIL NETMAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Joe Sysop\r\n"
            "PASSWORD 3:250/5 THREE x\r\nPASSWORD 250/5 S5 x\r\n",
            "", "#P\\RETRO RETRO 3:250/5\r\n#P\\A A 250/5\r\n");
  c.output =
      "Keeping RETRO: 3:250/5 has a zone but ADDRESS has none\r\n"
      "Deleting A from 250/5\r\n";
  c.exitStatus = 1;
  c.newAreas = "#P\\RETRO RETRO 3:250/5\r\n";
  DropsA(c, "THREE");  // no zone on either side: the first entry for 250/5, as ever
  return c;
}

// A directory in a console line as the program spells it: as found on disk on POSIX, as given
// (here with "\\") on Windows.
std::string Spelt(std::string hostPath) {
  if (ProgramIsForWindows()) std::replace(hostPath.begin(), hostPath.end(), '/', '\\');
  return hostPath;
}

// What follows a DOS editor's end-of-file mark stays, byte for byte, after the new file's
// lines, unread: its tags keep no area (A goes), but the directories it names stay.
NodeCase LinesAfterTheEndOfFileMark() {
  NodeCase c = Doubt("LinesAfterTheEndOfFileMark", Control("PASSWORD 250/5 S5 x\r\n"), "",
                     "#P\\A A 250/5\r\n#P\\OLD OLD 250/5\r\nLOCAL X\r\n\x1a"
                     "#P\\RETRO RETRO 250/5\nP\\OLD A 250/5 250/7\n");
  c.files.emplace_back("P/OLD/1.PKT", "o");
  c.output =
      "Deleting A from 250/5\r\n"
      "Deleting OLD from 250/5\r\n"
      "Not removing directory " +
      Spelt("P/OLD") +
      ": the areas file still uses it for P\\OLD\r\n"
      "Areas file AREAS.BBS goes on after its end-of-file mark (Ctrl-Z) after line 3: the rest "
      "is kept, unread, at the end of the new file\r\n";
  c.exitStatus = 1;
  c.newAreas = "LOCAL X\r\n\x1a#P\\RETRO RETRO 250/5\nP\\OLD A 250/5 250/7\n";
  DropsA(c, "S5");
  c.messages[0].second.lines.push_back(Deleted("OLD", "250/5"));
  c.messages[1].second.lines.push_back(" -OLD");
  return c;
}
// A kept line protects the directory it names however it is written: a TAB after the path,
// a JAM base's "!", double quotes around the path.
NodeCase KeptLinesInEveryForm() {
  NodeCase c =
      Doubt("KeptLinesInEveryForm", Control("PASSWORD 250/5 S5 x\r\n"), "",
            "#echo\\tab OLD1 250/5\r\n#echo\\jam OLD2 250/5\r\n#echo\\quoted OLD3 250/5\r\n"
            "#echo\\spaced OLD4 250/5\r\n"
            "echo\\tab\tTAB 250/5 250/7\r\n!echo\\jam JAM 250/5 250/7\r\n"
            "\"echo\\quoted\" QUOTED 250/5 250/7\r\n$\"echo\\spaced\\my base\" BASE 250/7\r\n"
            "#P\\A A 250/5\r\n");
  for (const char* directory : {"echo/tab", "echo/jam", "echo/quoted"}) {
    c.files.emplace_back(std::string(directory) + "/1.MSG", "m");
  }
  // A Squish base whose quoted path holds a space keeps the directory it stands in.
  c.files.emplace_back("echo/spaced/my base.sqd", "d");
  c.files.emplace_back("echo/spaced/my base.sqi", "i");
  c.output =
      "Deleting OLD1 from 250/5\r\n"
      "Not removing directory " +
      Spelt("echo/tab") +
      ": the areas file still uses it for echo\\tab\r\n"
      "Deleting OLD2 from 250/5\r\n"
      "Not removing directory " +
      Spelt("echo/jam") +
      ": the areas file still uses it for echo\\jam\r\n"
      "Deleting OLD3 from 250/5\r\n"
      "Not removing directory " +
      Spelt("echo/quoted") +
      ": the areas file still uses it for echo\\quoted\r\n"
      "Deleting OLD4 from 250/5\r\n"
      "Not removing directory " +
      Spelt("echo/spaced") +
      ": the areas file still uses it for echo\\spaced\\my base\r\n"
      "Deleting A from 250/5\r\n";
  c.exitStatus = 1;
  c.newAreas =
      "echo\\tab\tTAB 250/5 250/7\r\n!echo\\jam JAM 250/5 250/7\r\n"
      "\"echo\\quoted\" QUOTED 250/5 250/7\r\n$\"echo\\spaced\\my base\" BASE 250/7\r\n";
  DropsA(c, "S5");
  c.messages[0].second.lines = {Deleted("OLD1", "250/5"), Deleted("OLD2", "250/5"),
                                Deleted("OLD3", "250/5"), Deleted("OLD4", "250/5"),
                                Deleted("A", "250/5")};
  c.messages[1].second.lines = {" -OLD1", " -OLD2", " -OLD3", " -OLD4", " -A"};
  return c;
}

// In a file of CR LF lines, an LF alone (a line put in by a Unix tool) joins two lines into
// one that a tosser reads as two: the run ends before it changes anything.
NodeCase LoneLineFeeds() {
  NodeCase c = Doubt("LoneLineFeeds", Control("PASSWORD 250/5 S5 x\r\n"), "",
                     "#P\\A A 250/5\r\n#echo\\oldb B 250/5\n#P\\B B 250/5 250/7\r\nX\nY\r\n");
  c.output =
      "Areas file AREAS.BBS line 2 holds an LF without a CR: it reads as two lines joined"
      "\r\nExiting...";
  c.explanation =
      "vantrim: areas file AREAS.BBS line 2 ends with an LF alone among lines that end with CR "
      "LF, so the next line would be read as part of it: convert the file with unix2dos "
      "AREAS.BBS, or give that line a CR LF end";
  c.exitStatus = 1;
  c.areasFile.clear();
  c.backup.clear();
  return c;
}

// The same in the control file: an inserted comment would swallow the FORWARD_QUE line.
NodeCase ControlFileLoneLineFeed() {
  return Refused("ControlFileLoneLineFeed",
                 "ADDRESS 2:250/1\r\n% inserted\nFORWARD_QUE FWDQUE.TXT\r\nNETMAIL NETMAIL\r\n"
                 "AREASFILE AREAS.BBS\r\n",
                 "AREAFIX.CTL line 2 holds an LF without a CR: it reads as two lines joined\r\n"
                 "Exiting...",
                 "vantrim: AREAFIX.CTL line 2 ends with an LF alone among lines that end with CR "
                 "LF, so the next line would be read as part of it: convert the file with "
                 "unix2dos AREAFIX.CTL, or give that line a CR LF end");
}

// An areas file in a tosser's own form drops nothing, and says why.
NodeCase TossersOwnConfiguration() {
  NodeCase c = Doubt("TossersOwnConfiguration", Control("PASSWORD 250/5 S5 x\r\n"), "",
                     "# not a passthrough line: a remark\r\nnetmailarea NETMAIL NETMAIL\r\n"
                     "EchoArea RU.DEAD P\\DEAD -b Squish 2:5020/1\r\n");
  c.files[1].second =
      "netmailarea NETMAIL NETMAIL\r\nEchoArea RU.DEAD P\\DEAD -b Squish 2:5020/1\r\n";
  c.output =
      "Areas file AREAS.BBS holds no passthrough (#) line and line 1 begins with netmailarea: "
      "it looks like a tosser's own configuration; name the areas file of \"#directory TAG "
      "node\" lines in AREASFILE\r\n";
  c.exitStatus = 1;
  c.areasFile.clear();
  c.backup.clear();
  return c;
}
INSTANTIATE_TEST_SUITE_P(
    Doubts, WholeRunTest,
    ::testing::Values(
        QueueInEveryForm("QueueWithTabs", "20261220\t2:250/12 RETRO waiting\r\n"),
        QueueInEveryForm("QueueTagAfterTab", "1 2 RETRO\twaiting\r\n"),
        QueueInEveryForm("QueueInOtherCase", "1 2 retro x\r\n"),
        OnlyADropped("ControlFileWithByteOrderMark",
                     "\xEF\xBB\xBF" + Control("PASSWORD 250/5 S5 x\r\n"), "", "#P\\A A 250/5\r\n",
                     "", "S5"),
        QueueInEveryForm("QueueWithByteOrderMark",
                         "\xEF\xBB\xBF"
                         "1 2 RETRO x\r\n"),
        MisspeltQueueKeyword("MisspeltQueueKeyword", "FORWARD_QUEUE"),
        MisspeltQueueKeyword("QueueKeywordInTwoWords", "FORWARD QUE"),
        MisspeltQueueKeyword("QueueKeywordRunTogether", "FORWARDQUEUE"),
        MisspeltQueueKeyword("QueueKeywordShortened", "FWD_QUE"),
        MisspeltQueueKeyword("QueueKeywordAfterTab", "FORWARD_QUE\t",
                             "a TAB, not a space, follows FORWARD_QUE"),
        MisspeltQueueKeyword("QueueKeywordWithColon",
                             "FORWARD_QUE:", "a colon follows FORWARD_QUE (a space must)"),
        MisspeltQueueMissing(),
        NearMissPassword("PasswordMisspelt", "PASWORD 2:250/5 S5 x\r\n",
                         "AREAFIX.CTL line 5 sets nothing: is PASWORD meant to be PASSWORD?\r\n"),
        NearMissPassword("PasswordAfterTab", "PASSWORD\t250/5 S5 x\r\n",
                         "AREAFIX.CTL line 5 sets nothing: a TAB, not a space, follows "
                         "PASSWORD\r\n"),
        NearMissPassword("PasswordWithColon", "password: 250/5 S5 x\r\n",
                         "AREAFIX.CTL line 5 sets nothing: a colon follows PASSWORD (a space "
                         "must)\r\n"),
        NearMissPasswordWithAReadOne(),
        UnreadLineSetsAnotherValue("SecondAreasFileLine", "AREASFILE LIVE.BBS\r\n",
                                   "AREASFILE to LIVE.BBS, not AREAS.BBS"),
        UnreadLineSetsAnotherValue("SecondQueueLine", "FORWARD_QUE QUEUE\\FWD.TXT\r\n",
                                   "FORWARD_QUE to QUEUE\\FWD.TXT, not FWDQUE.TXT"),
        UnreadLineSetsAnotherValue("SecondAddressLine", "ADDRESS 2:250/9\r\n",
                                   "ADDRESS to 2:250/9, not 2:250/1"),
        NoAddressTaken("NoAddressWithAControlByte", "ADDRESS 2:250/1.3@fidonet\x01 x\r\n",
                       "AREAFIX.CTL line 1: ADDRESS 2:250/1.3@fidonet\\x01 holds a control byte; "
                       "taking no address\r\n"),
        NoAddressTaken("NoAddressMisspelt", "ADRESS 2:250/1\r\n",
                       "AREAFIX.CTL line 1 sets nothing: is ADRESS meant to be ADDRESS?\r\n"),
        NoAddressTaken("NoAddressAfterTab", "ADDRESS\t2:250/1\r\n",
                       "AREAFIX.CTL line 1 sets nothing: a TAB, not a space, follows ADDRESS\r\n"),
        NoAddressTaken("NoAddressLine", "", ""), AddressListAndUnreadPassword(), QueueIsADevice(),
        ControlBytesInPassthroughLines(), C1ControlInATag(), PasswordOfOurZone(),
        ZoneButNoOwnZone(), LinesAfterTheEndOfFileMark(), KeptLinesInEveryForm(), LoneLineFeeds(),
        ControlFileLoneLineFeed(), TossersOwnConfiguration()),
    [](const ::testing::TestParamInfo<NodeCase>& param) { return param.param.name; });

// Under a limit on the size of the files it writes (ulimit -f), a write past the limit is a
// full disk to the run, fault 61 with its line, and never the end of the process by a signal:
// the node stays as it was, without a temporary file.
TEST(WholeRunLimitsTest, AWritePastTheFileSizeLimitIsFault61) {
  if (ProgramIsForWindows()) GTEST_SKIP() << "a POSIX limit";
  ScratchDirectory node;
  std::string areas = "#P\\A A 250/5\r\n";
  for (int i = 0; i < 200; ++i) areas += "LOCAL" + std::to_string(i) + " MSG\\L\r\n";
  node.WriteFile("AREAFIX.CTL", Control("PASSWORD 250/5 S5 x\r\n"));
  node.WriteFile("AREAS.BBS", areas);
  node.WriteFile("P/A/1.PKT", "a");
  node.MakeDirectory("NETMAIL");
  const std::vector<std::string> before = node.Tree();
  // The limit counts in blocks of 512 bytes: 4 blocks hold a message, not the areas file.
  const ProcessResult result = testing::RunProcess(
      "/bin/sh", {"-c", "ulimit -f 4 && exec \"$0\"", VANTRIM_BINARY}, node.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.standardOutput.ends_with("\r\n" + Fault(61))) << result.standardOutput;
  EXPECT_TRUE(result.standardError.starts_with("vantrim: error 61: ")) << result.standardError;
  EXPECT_EQ(node.Tree(), before);
  EXPECT_EQ(node.ReadFile("AREAS.BBS"), areas);
}

}  // namespace
}  // namespace vantrim
