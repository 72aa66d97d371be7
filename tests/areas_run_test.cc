// SPDX-License-Identifier: GPL-2.0-or-later
// The central job, run as the built program on fixture nodes: which areas go, what the areas
// file and its backup hold afterwards, which directories are removed, and what is refused.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "testing/ordinary_user.h"
#include "testing/posix_host_build.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using testing::ProcessResult;
using testing::RunVantrim;
using testing::ScratchDirectory;

const std::string kBanner = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n\r\n";

std::string ControlFile(const std::string& areasFile = "AREAS.BBS", const std::string& extra = "") {
  return "ADDRESS 2:250/1\r\n"
         "NETMAIL NETMAIL\r\n"
         "AREASFILE " +
         areasFile +
         "\r\n"
         "SYSOP Joe Sysop\r\n" +
         extra +
         "PASSWORD 250/5 SECRET x\r\n"
         "PASSWORD 250/6 OTHER x\r\n";
}

// A node in a scratch directory: control file, areas file, netmail directory.
struct Node {
  explicit Node(const std::string& areas, const std::string& control = ControlFile()) {
    dir.WriteFile("AREAFIX.CTL", control);
    dir.WriteFile("AREAS.BBS", areas);
    dir.MakeDirectory("NETMAIL");
  }
  ProcessResult Run() const { return RunVantrim({}, dir.path()); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> names;
    for (const std::string& path : dir.Tree()) {
      if (path.rfind("NETMAIL/", 0) == 0 && path.size() > 8) names.push_back(path.substr(8));
    }
    return names;
  }
  ScratchDirectory dir;
};

TEST(AreasRunTest, DropsSingleLinkAreasAndKeepsTheRest) {
  const std::string areas =
      "; areas of 2:250/1\r\n"
      "LOCAL MSG\\LOCAL\r\n"
      "#PASS\\ONE ONE 250/5\r\n"
      "#PASS\\QUEUED QUEUED 250/5\r\n"
      "#PASS\\TWO TWO 250/5 250/6\r\n"
      "#PASS\\TAB TAB 250/5\t250/6\r\n"
      "#PASS\\THREE THREE 250/6\r\n";
  Node node(areas, ControlFile("AREAS.BBS", "FORWARD_QUE FWDQUE.TXT\r\n"));
  node.dir.WriteFile("FWDQUE.TXT", "1 250/5 QUEUED X\r\n");
  for (const char* area : {"ONE", "QUEUED", "TWO", "TAB", "THREE"}) {
    node.dir.WriteFile(std::string("PASS/") + area + "/1.MSG", "x");
  }

  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Deleting ONE from 250/5\r\n"
                                           "Keeping TAB: 250/5\\x09250/6 is not a node address\r\n"
                                           "Deleting THREE from 250/6\r\n"));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"),
            "; areas of 2:250/1\r\n"
            "LOCAL MSG\\LOCAL\r\n"
            "#PASS\\QUEUED QUEUED 250/5\r\n"
            "#PASS\\TWO TWO 250/5 250/6\r\n"
            "#PASS\\TAB TAB 250/5\t250/6\r\n");
  EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), areas);
  EXPECT_FALSE(node.dir.Exists("PASS/ONE"));
  EXPECT_FALSE(node.dir.Exists("PASS/THREE"));
  EXPECT_TRUE(node.dir.Exists("PASS/QUEUED/1.MSG"));
  EXPECT_TRUE(node.dir.Exists("PASS/TWO/1.MSG"));
  EXPECT_TRUE(node.dir.Exists("PASS/TAB/1.MSG"));
  EXPECT_EQ(node.Messages().size(), 3u) << "a report and one request per node";
  EXPECT_FALSE(node.dir.Exists("AREAS.BBS.vantrim-new"));
}

TEST(AreasRunTest, TrimsEveryLineAndEndsEachWithCrLf) {
  Node node(
      " \t; comment, \"quoted\" \t\r\n   \r\n\r\n  LOCAL X  \r\n#P\\A A 250/5 250/6 \r\n"
      "  #P\\Z Z 250/5\r\nLAST\x1a");
  const ProcessResult result = node.Run();
  EXPECT_EQ(result.standardOutput, kBanner + "Deleting Z from 250/5\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"),
            "; comment, \"quoted\"\r\n\r\n\r\nLOCAL X\r\n#P\\A A 250/5 250/6\r\nLAST\r\n");
  EXPECT_EQ(node.Messages().size(), 2u) << "a report and a request, for Z alone";
}

TEST(AreasRunTest, UnixAreasFileStaysUnix) {
  Node node(
      "LOCAL X\n#P\\A A 250/5\n#P\\B B 250/5 250/6\n",
      "AREASFILE AREAS.BBS\nNETMAIL NETMAIL\nADDRESS 2:250/1\nSYSOP Sam\nPASSWORD 250/5 S x\n");
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Deleting A from 250/5\r\n"));
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "LOCAL X\n#P\\B B 250/5 250/6\n");
}

TEST(AreasRunTest, BackupStandsBesideTheAreasFile) {
  struct Case {
    const char* areasFile;  // as the control file names it
    const char* hostFile;   // where it stands
    const char* backup;     // where the old content goes
  };
  const Case cases[] = {
      {"FD\\AREAS.BBS", "FD/AREAS.BBS", "FD/AREAS.BAK"},
      {"FD.1\\AREAS.BBS", "FD.1/AREAS.BBS", "FD.1/AREAS.BAK"},
      {"AREAS.BBS.OLD", "AREAS.BBS.OLD", "AREAS.BAK"},
      {"C:AREAS.BBS", "AREAS.BBS", "AREAS.BAK"},
      {".\\AREAS.BBS", "AREAS.BBS", "AREAS.BAK"},
      {"FD\\..\\AREAS.BBS", "AREAS.BBS", "AREAS.BAK"},
      {".FIDO/AREAS.BBS", ".FIDO/AREAS.BBS", ".FIDO/AREAS.BAK"},
      {".AREAS.BBS", ".AREAS.BBS", ".AREAS.BAK"},  // hidden, like its backup
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.areasFile);
    // On Windows a drive letter names that drive, not the working directory.
    if (testing::ProgramIsForWindows() && std::string(c.areasFile).starts_with("C:")) continue;
    Node node("", ControlFile(c.areasFile));
    node.dir.MakeDirectory("FD");
    node.dir.WriteFile(c.hostFile, "#P\\A A 250/5\r\nLOCAL X\r\n");
    const ProcessResult result = node.Run();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(node.dir.ReadFile(c.hostFile), "LOCAL X\r\n");
    EXPECT_EQ(node.dir.ReadFile(c.backup), "#P\\A A 250/5\r\nLOCAL X\r\n");
    // The next run that drops an area replaces that backup.
    node.dir.WriteFile(c.hostFile, "#P\\B B 250/5\r\nLOCAL Y\r\n");
    EXPECT_EQ(node.Run().exitStatus, 0);
    EXPECT_EQ(node.dir.ReadFile(c.backup), "#P\\B B 250/5\r\nLOCAL Y\r\n");
    EXPECT_FALSE(node.dir.Exists(std::string(c.hostFile) + ".vantrim-bak"));
  }
}

// An areas file marked immutable or append-only cannot be replaced: the dry run and the run
// refuse it alike before anything changes, and the old backup stays as it was.
TEST(AreasRunTest, AreasFileMarkedAgainstChangeIsRefusedBeforeAnyChange) {
  if (testing::ProgramIsForWindows() || !testing::kPosixHostReadsMarks) {
    GTEST_SKIP() << "this build's host reads no immutable or append-only marks";
  }
  for (const char* mark : {"i", "a"}) {
    SCOPED_TRACE(mark);
    Node node("#P\\A A 250/5\r\nLOCAL X\r\n");
    node.dir.WriteFile("P/A/1.MSG", "x");
    node.dir.WriteFile("AREAS.BAK", "old backup\r\n");
    const std::string marked = node.dir.At("AREAS.BBS");
    if (std::system(("chattr +" + std::string(mark) + " '" + marked + "' 2>/dev/null").c_str()) !=
        0) {
      GTEST_SKIP() << "chattr cannot mark files here (needs root and a file system that keeps "
                      "the marks)";
    }
    const std::vector<std::string> before = node.dir.Tree();
    const ProcessResult dry = RunVantrim({"--dry-run"}, node.dir.path());
    const ProcessResult result = node.Run();
    EXPECT_EQ(std::system(("chattr -" + std::string(mark) + " '" + marked + "'").c_str()), 0);
    const std::string refusal =
        "vantrim: error 75: this user may not replace the areas file AREAS.BBS: run vantrim as "
        "the owner of the file or of its directory, and clear any mark that keeps the file from "
        "change (chattr -i -a)\n";
    for (const ProcessResult* run : {&dry, &result}) {
      EXPECT_TRUE(run->standardOutput.ends_with("Error  75 Encountered.\r\nPlease Report"))
          << run->standardOutput;
      EXPECT_EQ(run->standardError, refusal);
      EXPECT_EQ(run->exitStatus, 1);
    }
    EXPECT_EQ(node.dir.Tree(), before);
    EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "#P\\A A 250/5\r\nLOCAL X\r\n");
    EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), "old backup\r\n");
  }
}

TEST(AreasRunTest, BackupOfAnEarlierRunIsReplaced) {
  Node node("#P\\A A 250/5\r\nLOCAL NEW\r\n");
  node.dir.WriteFile("AREAS.BAK", "LOCAL OLD\r\n");
  EXPECT_EQ(node.Run().exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), "#P\\A A 250/5\r\nLOCAL NEW\r\n");
}

// A file that a stopped run left under the temporary name is replaced, never written through:
// not when it is read-only, a link to another file, or a second name of the areas file.
TEST(AreasRunTest, LeftoverTemporaryFileIsReplacedNotWrittenThrough) {
  const std::string areas = "#P\\A A 250/5\r\nLOCAL X\r\n";
  struct Case {
    const char* name;
    void (*leave)(const ScratchDirectory& dir);
  };
  const Case cases[] = {
      {"read-only",
       [](const ScratchDirectory& dir) {
         dir.WriteFile("AREAS.BBS.vantrim-new", "LOC");
         ::chmod(dir.At("AREAS.BBS.vantrim-new").c_str(), 0444);
       }},
      {"link to another file",
       [](const ScratchDirectory& dir) {
         dir.WriteFile("PRECIOUS.TXT", "precious");
         ASSERT_EQ(::symlink("PRECIOUS.TXT", dir.At("AREAS.BBS.vantrim-new").c_str()), 0);
       }},
      {"second name of the areas file",
       [](const ScratchDirectory& dir) {
         ASSERT_EQ(::link(dir.At("AREAS.BBS").c_str(), dir.At("AREAS.BBS.vantrim-new").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wine shows a Unix symbolic link to a file as that file; Windows links are no such thing.
    if (testing::ProgramIsForWindows() && std::string(c.name) == "link to another file") continue;
    Node node(areas);
    node.dir.WriteFile("P/A/1.PKT", "x");
    c.leave(node.dir);
    EXPECT_EQ(node.Run().exitStatus, 0);
    EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "LOCAL X\r\n");
    EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), areas);
    EXPECT_FALSE(node.dir.Exists("AREAS.BBS.vantrim-new"));
    if (node.dir.Exists("PRECIOUS.TXT")) {
      EXPECT_EQ(node.dir.ReadFile("PRECIOUS.TXT"), "precious");
    }
  }
}

// A cleanup removes the whole directory or deletes nothing: whatever a delete by pattern may
// not take (a subdirectory, a hidden or read-only file) keeps every file in place.
TEST(AreasRunTest, CleanupRemovesTheWholeDirectoryOrNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> files;        // made inside PASS/A before the run
    std::vector<std::string> directories;  // likewise
    std::string warning;                   // "" for none (exit status 0)
    bool staysAfter;
  };
  const Case cases[] = {
      {"missing", {}, {}, "", false},
      {"empty", {}, {"PASS/A"}, "", true},
      {"files", {"PASS/A/1.MSG", "PASS/A/LONG NAME.text", "PASS/A/NOEXT"}, {}, "", false},
      {"only a subdirectory", {}, {"PASS/A/SUB"}, "it holds the subdirectory SUB", true},
      {"files and a subdirectory",
       {"PASS/A/1.MSG", "PASS/A/Z.MSG"},
       {"PASS/A/SUB"},
       "it holds the subdirectory SUB",
       true},
      {"files and a hidden file",
       {"PASS/A/1.MSG", "PASS/A/.lock", "PASS/A/Z.MSG"},
       {},
       "it holds the hidden file .lock",
       true},
      {"a read-only file among others",
       {"PASS/A/1.MSG", "PASS/A/LOCKED.MSG", "PASS/A/Z.MSG"},
       {},
       "it holds the read-only file LOCKED.MSG",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node("#PASS\\A A 250/5\r\n");
    for (const std::string& d : c.directories) node.dir.MakeDirectory(d);
    for (const std::string& f : c.files) node.dir.WriteFile(f, "x");
    if (node.dir.Exists("PASS/A/LOCKED.MSG")) {
      ::chmod(node.dir.At("PASS/A/LOCKED.MSG").c_str(), 0444);
    }
    const ProcessResult result = node.Run();
    const std::string warning =
        c.warning.empty() ? "" : "Not removing directory PASS/A: " + c.warning + "\r\n";
    EXPECT_EQ(testing::ProgramText(result.standardOutput),
              testing::ProgramText(kBanner + "Deleting A from 250/5\r\n" + warning));
    EXPECT_EQ(result.exitStatus, c.warning.empty() ? 0 : 1);
    EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "");
    EXPECT_EQ(node.Messages().size(), 2u);
    EXPECT_EQ(node.dir.Exists("PASS/A"), c.staysAfter);
    for (const std::string& d : c.directories) EXPECT_TRUE(node.dir.Exists(d));
    for (const std::string& f : c.files) EXPECT_EQ(node.dir.Exists(f), c.staysAfter) << f;
  }
}

// The rights count as well, and a name that ends in "." is the directory itself: the cleanup
// removes it whole, or warns and deletes nothing.
TEST(AreasRunTest, CleanupResolvesDotsAndNeedsTheRightsToEveryFile) {
  {
    Node node("#PASS\\A\\. A 250/5\r\n");
    node.dir.WriteFile("PASS/A/1.MSG", "x");
    const ProcessResult result = node.Run();
    EXPECT_EQ(result.standardOutput, kBanner + "Deleting A from 250/5\r\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(node.dir.Exists("PASS/A"));
  }
  if (testing::ProgramIsForWindows() || !testing::kPosixHostReadsMarks) {
    GTEST_SKIP() << "this build's host reads no immutable or append-only marks";
  }
  Node node("#PASS\\A A 250/5\r\n");
  node.dir.WriteFile("PASS/A/1.MSG", "x");
  node.dir.WriteFile("PASS/A/2.MSG", "x");
  const std::string marked = node.dir.At("PASS/A/2.MSG");
  if (std::system(("chattr +i '" + marked + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr cannot mark files here (needs root and a file system that keeps "
                    "the marks)";
  }
  // The dry run foretells the refusal, with the run's status.
  const ProcessResult dry = RunVantrim({"--dry-run"}, node.dir.path());
  const ProcessResult result = node.Run();
  EXPECT_EQ(std::system(("chattr -i '" + marked + "'").c_str()), 0);
  const std::string refusal =
      "Not removing directory PASS/A: it holds 2.MSG, which Vantrim may not delete\r\n";
  EXPECT_EQ(result.standardOutput, kBanner + "Deleting A from 250/5\r\n" + refusal);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(dry.standardOutput.find("Deleting A from 250/5\r\n" + refusal), std::string::npos)
      << dry.standardOutput;
  EXPECT_EQ(dry.exitStatus, 1);
  EXPECT_TRUE(node.dir.Exists("PASS/A/1.MSG"));
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "");
}

// A dropped area's directory stays while a line that stays in the areas file uses it, however
// that line spells it; dropped lines do not protect it from each other.
TEST(AreasRunTest, DirectoryThatTheAreasFileStillUsesStays) {
  struct Case {
    const char* name;
    std::string areas;      // "@" stands for the node's absolute path
    std::string directory;  // the dropped area's directory on disk, holding 1.MSG
    std::string warning;    // "" when the directory goes
  };
  const Case cases[] = {
      {"a local area",
       "#echo\\localchat OLDCOPY 2:250/5\r\necho\\localchat LOCALCHAT 2:250/5 2:250/7\r\n",
       "echo/localchat",
       "Not removing directory echo/localchat: the areas file still uses it for "
       "echo\\localchat"},
      {"a local area before it",
       "echo\\localchat LOCALCHAT 2:250/5 2:250/7\r\n#echo\\localchat OLDCOPY 2:250/5\r\n",
       "echo/localchat",
       "Not removing directory echo/localchat: the areas file still uses it for "
       "echo\\localchat"},
      {"another spelling",
       "#echo\\LocalChat OLDCOPY 2:250/5\r\n./echo/localchat LOCALCHAT 2:250/7\r\n",
       "echo/localchat",
       "Not removing directory echo/localchat: the areas file still uses it for "
       "./echo/localchat"},
      {"an absolute path",
       "#echo\\localchat OLDCOPY 2:250/5\r\n@/echo/localchat LOCALCHAT 2:250/7\r\n",
       "echo/localchat",
       "Not removing directory echo/localchat: the areas file still uses it for "
       "@/echo/localchat"},
      {"a passthrough area that stays",
       "#pass\\shared A 2:250/5\r\n#pass\\shared B 2:250/5 2:250/7\r\n", "pass/shared",
       "Not removing directory pass/shared: the areas file still uses it for pass\\shared"},
      {"Squish and JAM bases as path prefixes",
       "#msgbase X 2:250/5\r\n$msgbase\\chat CHAT 2:250/7\r\nmsgbase\\jam\\talk TALK 2:250/7\r\n",
       "msgbase", "Not removing directory msgbase: the areas file still uses it for msgbase\\chat"},
      {"dropped areas sharing a directory", "#pass\\same A 2:250/5\r\n#pass\\same B 2:250/5\r\n",
       "pass/same", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node("");
    std::string areas = c.areas;
    std::string warning = c.warning;
    for (std::string* text : {&areas, &warning}) {
      for (std::size_t at = text->find('@'); at != std::string::npos; at = text->find('@')) {
        text->replace(at, 1, node.dir.path());
      }
    }
    node.dir.WriteFile("AREAS.BBS", areas);
    node.dir.WriteFile(c.directory + "/1.MSG", "x");
    const ProcessResult result = node.Run();
    EXPECT_EQ(result.exitStatus, warning.empty() ? 0 : 1);
    if (!warning.empty()) {
      EXPECT_NE(
          testing::ProgramText(result.standardOutput).find(testing::ProgramText(warning + "\r\n")),
          std::string::npos)
          << result.standardOutput;
    }
    EXPECT_EQ(node.dir.Exists(c.directory + "/1.MSG"), !warning.empty());
    EXPECT_EQ(node.Messages().size(), 2u);
    EXPECT_EQ(result.standardOutput.find("Deleting"), kBanner.size());
  }
}

// A kept line that reaches the directory through a symbolic link of another name uses it too,
// whether the link stands beside the directory or in another one.
TEST(AreasRunTest, DirectoryUsedThroughALinkStays) {
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "POSIX symbolic links";
  const struct {
    const char* link;    // host path of the link
    const char* target;  // what it holds
    const char* kept;    // the kept line's path
  } cases[] = {
      {"echo/chat", "old", "echo\\chat"},
      {"msgbase/chat", "../echo/old", "msgbase\\chat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    Node node("#echo\\old OLD 2:250/5\r\n" + std::string(c.kept) + " CHAT 2:250/7\r\n");
    node.dir.WriteFile("echo/old/1.MSG", "x");
    node.dir.MakeDirectory("msgbase");
    ASSERT_EQ(::symlink(c.target, node.dir.At(c.link).c_str()), 0);
    const ProcessResult result = node.Run();
    EXPECT_EQ(result.standardOutput,
              kBanner + "Deleting OLD from 2:250/5\r\nNot removing directory echo/old: the areas " +
                  "file still uses it for " + c.kept + "\r\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(node.dir.Exists("echo/old/1.MSG"));
  }
}

// A link inside an area's directory is deleted as a file; what it leads to stays.
TEST(AreasRunTest, CleanupDeletesLinksNeverWhatTheyLeadTo) {
  // Wine shows a Unix symbolic link as what it leads to; Windows links are no such thing.
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "POSIX symbolic links";
  Node node("#PASS\\A A 250/5\r\n");
  node.dir.WriteFile("KEEP/FILE.TXT", "kept");
  node.dir.MakeDirectory("PASS/A");
  ASSERT_EQ(::symlink("../../KEEP/FILE.TXT", node.dir.At("PASS/A/FILE.LNK").c_str()), 0);
  ASSERT_EQ(::symlink("../../KEEP", node.dir.At("PASS/A/DIR.LNK").c_str()), 0);
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Deleting A from 250/5\r\n"));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(node.dir.Exists("PASS/A"));
  EXPECT_EQ(node.dir.ReadFile("KEEP/FILE.TXT"), "kept");
}

// Whatever the run refuses before it starts leaves every file as it was.
TEST(AreasRunTest, RefusalsBeforeThePassChangeNothing) {
  struct Case {
    const char* name;
    std::string areasFile;
    void (*prepare)(const ScratchDirectory&);
    std::string output;
  };
  const Case cases[] = {
      {"new backup's name held by a directory", "AREAS.BBS",
       [](const ScratchDirectory& d) { d.MakeDirectory("AREAS.BBS.vantrim-bak"); },
       "Error  58 Encountered.\r\nPlease Report"},
      {"read-only old backup", "AREAS.BBS",
       [](const ScratchDirectory& d) {
         d.WriteFile("AREAS.BAK", "old");
         ::chmod(d.At("AREAS.BAK").c_str(), 0444);
       },
       "Error  75 Encountered.\r\nPlease Report"},
      {"read-only areas file", "AREAS.BBS",
       [](const ScratchDirectory& d) { ::chmod(d.At("AREAS.BBS").c_str(), 0444); },
       "Error  75 Encountered.\r\nPlease Report"},
      {"read-only areas file behind a link", "AREAS.BBS",
       [](const ScratchDirectory& d) {
         d.WriteFile("REAL/AREAS.BBS", "#P\\A A 250/5\r\n");
         ::chmod(d.At("REAL/AREAS.BBS").c_str(), 0444);
         ::unlink(d.At("AREAS.BBS").c_str());
         (void)::symlink("REAL/AREAS.BBS", d.At("AREAS.BBS").c_str());
       },
       "Error  75 Encountered.\r\nPlease Report"},
      {"backup name held by a directory", "AREAS.BBS",
       [](const ScratchDirectory& d) { d.MakeDirectory("AREAS.BAK"); },
       "Error  58 Encountered.\r\nPlease Report"},
      {"areas file is its own backup", "AREAS.BAK", nullptr,
       "Areas file AREAS.BAK would be its own backup AREAS.BAK\r\nExiting..."},
      {"missing areas file", "NOSUCH.BBS", nullptr,
       "Could not find Areas file NOSUCH.BBS\r\nExiting..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node("", ControlFile(c.areasFile));
    if (c.areasFile != "NOSUCH.BBS") node.dir.WriteFile(c.areasFile, "#P\\A A 250/5\r\n");
    node.dir.WriteFile("P/A/1.MSG", "x");
    if (c.prepare != nullptr) c.prepare(node.dir);
    const std::vector<std::string> before = node.dir.Tree();
    const ProcessResult result = node.Run();
    EXPECT_EQ(testing::ProgramText(result.standardOutput),
              testing::ProgramText(kBanner + c.output));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(node.dir.Tree(), before);
    if (c.areasFile != "NOSUCH.BBS") {
      EXPECT_EQ(node.dir.ReadFile(c.areasFile), "#P\\A A 250/5\r\n");
    }
  }
}

// The new areas file takes the old one's place as its successor: a link stays a link to the
// replaced file, the backup is a plain file with the old content, and a second run works.
TEST(AreasRunTest, AreasFileBehindALinkIsReplacedWhereItLies) {
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "POSIX symbolic links";
  Node node("");
  node.dir.WriteFile("REAL/AREAS.BBS", "#P\\A A 250/5\r\nLOCAL X\r\n");
  ::unlink(node.dir.At("AREAS.BBS").c_str());
  ASSERT_EQ(::symlink("REAL/AREAS.BBS", node.dir.At("AREAS.BBS").c_str()), 0);
  ::chmod(node.dir.At("REAL/AREAS.BBS").c_str(), 0640);
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Deleting A from 250/5\r\n"));
  EXPECT_EQ(result.exitStatus, 0);
  char target[64] = {};
  ASSERT_GT(::readlink(node.dir.At("AREAS.BBS").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "REAL/AREAS.BBS");
  EXPECT_EQ(node.dir.ReadFile("REAL/AREAS.BBS"), "LOCAL X\r\n");
  struct stat info {};
  ASSERT_EQ(::lstat(node.dir.At("AREAS.BAK").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), "#P\\A A 250/5\r\nLOCAL X\r\n");
  ASSERT_EQ(::stat(node.dir.At("REAL/AREAS.BBS").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_FALSE(node.dir.Exists("REAL/AREAS.BBS.vantrim-new"));
  EXPECT_FALSE(node.dir.Exists("AREAS.BBS.vantrim-new"));
  node.dir.WriteFile("REAL/AREAS.BBS", "#P\\B B 250/5\r\nLOCAL X\r\n");
  const ProcessResult again = node.Run();
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), "#P\\B B 250/5\r\nLOCAL X\r\n");
}

// On a POSIX host "?", "*" and "\" are ordinary characters of a directory's name: a path on
// disk that holds them is never read as a pattern or split at the "\". Here the working
// directory has such a name, and the areas file is a link to a file below it, by its absolute
// path and by a relative one whose directory name holds a "\" too. The backup keeps the name
// it has on disk, the new file and the list of directories to clean are made and removed
// beside the file the link leads to, and what a stopped run left there goes.
TEST(AreasRunTest, PathsWithWildcardsAndBackslashesAreNamesOnDisk) {
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "\"?\", \"*\" and \"\\\" in POSIX names";
  struct Case {
    const char* label;
    bool absoluteLink;
  };
  for (const Case& c : {Case{"absolute link", true}, Case{"relative link", false}}) {
    SCOPED_TRACE(c.label);
    ScratchDirectory top;
    const std::string node = "co?nf*\\x";
    top.WriteFile(node + "/AREAFIX.CTL", ControlFile());
    top.MakeDirectory(node + "/NETMAIL");
    const std::string real = node + "/RE?L*\\d";
    top.WriteFile(real + "/AREAS.BBS", "#PASS\\A A 250/5\r\nLOCAL X\r\n");
    top.WriteFile(real + "/AREAS.BBS.vantrim-new", "left by a stopped run");
    top.WriteFile(node + "/areas.bak", "old backup");
    top.WriteFile(node + "/PASS/A/1.MSG", "x");
    const std::string target = c.absoluteLink ? top.At(real + "/AREAS.BBS") : "RE?L*\\d/AREAS.BBS";
    ASSERT_EQ(::symlink(target.c_str(), top.At(node + "/AREAS.BBS").c_str()), 0);

    const ProcessResult result = RunVantrim({}, top.At(node));
    EXPECT_EQ(testing::ProgramText(result.standardOutput),
              testing::ProgramText(kBanner + "Deleting A from 250/5\r\n"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(top.ReadFile(real + "/AREAS.BBS"), "LOCAL X\r\n");
    EXPECT_EQ(top.ReadFile(node + "/areas.bak"), "#PASS\\A A 250/5\r\nLOCAL X\r\n");
    EXPECT_FALSE(top.Exists(node + "/AREAS.BAK"));
    EXPECT_FALSE(top.Exists(node + "/PASS/A"));
    EXPECT_FALSE(top.Exists(real + "/AREAS.BBS.vantrim-new"));
    EXPECT_FALSE(top.Exists(real + "/AREAS.BBS.vantrim-dirs"));
    EXPECT_FALSE(top.Exists(node + "/AREAS.BBS.vantrim-new"));
  }
}

// Run as root, the new areas file keeps the owner and group of the old one, so that the
// tosser's own AreaFix can still write it.
TEST(AreasRunTest, AreasFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "changing a fixture's owner needs root; run the tests as root to check it";
  }
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "POSIX owners and permission bits";
  Node node("#P\\A A 250/5\r\nLOCAL X\r\n");
  ASSERT_EQ(::chown(node.dir.At("AREAS.BBS").c_str(), 1234, 5678), 0);
  ::chmod(node.dir.At("AREAS.BBS").c_str(), 0664);
  const ProcessResult result = node.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "LOCAL X\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(node.dir.At("AREAS.BBS").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// Run as root in a node that an ordinary user owns, the run is that user from its start, the
// dry run too: the new areas file, the messages and the log are the user's own, and a directory
// outside the node that only root may remove stays, with the warning a run of that user gives.
TEST(AreasRunTest, RunAsRootInAUsersNodeIsThatUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a node of another user needs root to make; run the tests as root to check it";
  }
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "POSIX owners";
  const uid_t user = testing::AsOrdinaryUser::kUser;
  const gid_t group = testing::AsOrdinaryUser::kGroup;
  ScratchDirectory outside;  // root's
  outside.WriteFile("ROOTONLY/1.PKT", "root's own");
  ASSERT_EQ(::chmod(outside.At("ROOTONLY").c_str(), 0700), 0);
  std::string rootOnly = outside.At("ROOTONLY");
  std::replace(rootOnly.begin(), rootOnly.end(), '/', '\\');
  Node node("#P\\A A 250/5\r\n#" + rootOnly + " R 250/5\r\nLOCAL X\r\n");
  node.dir.WriteFile("P/A/1.PKT", "a");
  for (const std::string& path : node.dir.Tree()) {
    ASSERT_EQ(::lchown(node.dir.At(path).c_str(), user, group), 0) << path;
  }
  ASSERT_EQ(::chown(node.dir.path().c_str(), user, group), 0);
  const std::string refused =
      "Not removing directory " + outside.At("ROOTONLY") + ": Vantrim may not list it\r\n";

  const ProcessResult dry = RunVantrim({"--dry-run"}, node.dir.path());
  EXPECT_NE(dry.standardOutput.find(refused), std::string::npos) << dry.standardOutput;
  const ProcessResult result = RunVantrim({"--log", "vantrim.log"}, node.dir.path());
  EXPECT_EQ(result.standardOutput,
            kBanner + "Deleting A from 250/5\r\nDeleting R from 250/5\r\n" + refused)
      << result.standardError;
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "LOCAL X\r\n");
  EXPECT_FALSE(node.dir.Exists("P/A"));
  EXPECT_EQ(outside.ReadFile("ROOTONLY/1.PKT"), "root's own");
  ASSERT_EQ(node.Messages(), (std::vector<std::string>{"2.msg", "3.msg"}));
  for (const std::string& name : {std::string("AREAS.BBS"), std::string("NETMAIL/2.msg"),
                                  std::string("NETMAIL/3.msg"), std::string("vantrim.log")}) {
    SCOPED_TRACE(name);
    struct stat info {};
    ASSERT_EQ(::stat(node.dir.At(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, user);
    EXPECT_EQ(info.st_gid, group);
  }
}

TEST(AreasRunTest, MissingNetmailDirectoryStopsBeforeAnyDirectoryGoes) {
  for (const std::string& control :
       {ControlFile(), std::string("ADDRESS 2:250/1\r\nAREASFILE AREAS.BBS\r\n")}) {
    Node node("#P\\A A 250/5\r\n", control);
    ::rmdir(node.dir.At("NETMAIL").c_str());
    node.dir.WriteFile("P/A/1.MSG", "x");
    const std::vector<std::string> before = node.dir.Tree();
    const ProcessResult result = node.Run();
    const std::string name = control == ControlFile() ? "NETMAIL" : "";
    EXPECT_EQ(testing::ProgramText(result.standardOutput),
              testing::ProgramText(kBanner + "Could not find Netmail directory " + name +
                                   "\r\nExiting..."));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(node.dir.Tree(), before);
  }
}

// Nor does it write anything: the areas file, the backup of the last real change and their
// times stay as they are, and no temporary file is made.
TEST(AreasRunTest, RunThatDropsNothingChangesNothing) {
  Node node("  #P\\A A 250/5 250/6  \r\n#P\\B\r\n", "AREASFILE AREAS.BBS\r\n");
  node.dir.WriteFile("AREAS.BAK", "LOCAL OLD\r\n");
  ::rmdir(node.dir.At("NETMAIL").c_str());
  struct stat areasBefore {};
  struct stat backupBefore {};
  ASSERT_EQ(::stat(node.dir.At("AREAS.BBS").c_str(), &areasBefore), 0);
  ASSERT_EQ(::stat(node.dir.At("AREAS.BAK").c_str(), &backupBefore), 0);
  const std::vector<std::string> tree = node.dir.Tree();
  ::sleep(1);  // a rewrite would show in the times
  const ProcessResult result = node.Run();
  EXPECT_EQ(result.standardOutput, kBanner + "Keeping malformed line #P\\B\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.Tree(), tree);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "  #P\\A A 250/5 250/6  \r\n#P\\B\r\n");
  EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), "LOCAL OLD\r\n");
  for (const auto& [name, before] :
       {std::pair{"AREAS.BBS", areasBefore}, {"AREAS.BAK", backupBefore}}) {
    SCOPED_TRACE(name);
    struct stat after {};
    ASSERT_EQ(::stat(node.dir.At(name).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(after.st_ctime, before.st_ctime);
  }
}

TEST(AreasRunTest, MalformedLinesStayWithAWarning) {
  Node node("#P\\A A\r\n#P\\B\r\n#P\\C C 250/5\r\n");
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Keeping malformed line #P\\A A\r\n"
                                           "Keeping malformed line #P\\B\r\n"
                                           "Deleting C from 250/5\r\n"));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "#P\\A A\r\n#P\\B\r\n");
}

// The pass holds no line it has read: in a file of many blocks the warnings still stand
// between the dropped areas in the order of the file, and the new file keeps every other line.
TEST(AreasRunTest, WarningsAndDropsKeepTheOrderOfALargeFile) {
  const std::string filler(400 * 1024, 'x');  // one line longer than a block of the reader
  std::string areas = "#P\\M1\r\n" + filler + "\r\n#P\\A A 250/5\r\n";
  std::string kept = "#P\\M1\r\n" + filler + "\r\n";
  for (int i = 0; i < 20000; ++i) {
    areas += "; " + std::to_string(i) + "\r\n";
    kept += "; " + std::to_string(i) + "\r\n";
  }
  areas += "#P\\M2\r\n#P\\B B 250/6\r\n#P\\C C 250/5\r\n#P\\M3\r\n";
  kept += "#P\\M2\r\n#P\\M3\r\n";
  Node node(areas);
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Keeping malformed line #P\\M1\r\n"
                                           "Deleting A from 250/5\r\n"
                                           "Keeping malformed line #P\\M2\r\n"
                                           "Deleting B from 250/6\r\n"
                                           "Deleting C from 250/5\r\n"
                                           "Keeping malformed line #P\\M3\r\n"));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), kept);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), areas);
}

TEST(AreasRunTest, DropsAtMostSixtyFourAreasARun) {
  std::string areas;
  std::string expected = kBanner;
  for (int i = 1; i <= 66; ++i) {
    const std::string tag = "T" + std::to_string(i);
    areas += "#P\\" + tag + " " + tag + " 250/5\r\n";
    if (i <= 64) expected += "Deleting " + tag + " from 250/5\r\n";
  }
  areas += "LOCAL X\r\n";
  expected += "More areas to drop remain for the next run\r\n";
  Node node(areas);
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput), testing::ProgramText(expected));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"),
            "#P\\T65 T65 250/5\r\n#P\\T66 T66 250/5\r\nLOCAL X\r\n");
  EXPECT_EQ(node.Messages().size(), 2u);
}

TEST(AreasRunTest, DirectoryThatWillNotGoIsReportedAndTheRunGoesOn) {
  Node node("#P\\A A 250/5\r\n#P\\B B 250/5\r\n#P\\C C 250/5\r\n");
  node.dir.WriteFile("P/A/1.MSG", "x");
  node.dir.WriteFile("P/A/LOCKED.MSG", "x");
  ::chmod(node.dir.At("P/A/LOCKED.MSG").c_str(), 0444);
  node.dir.WriteFile("P/B/1.MSG", "x");
  node.dir.MakeDirectory("P/B/SUB");
  node.dir.WriteFile("P/C/1.MSG", "x");
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Deleting A from 250/5\r\n"
                                           "Not removing directory P/A: it holds the read-only "
                                           "file LOCKED.MSG\r\n"
                                           "Deleting B from 250/5\r\n"
                                           "Not removing directory P/B: it holds the subdirectory "
                                           "SUB\r\n"
                                           "Deleting C from 250/5\r\n"));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "");
  EXPECT_TRUE(node.dir.Exists("P/A/1.MSG"));
  EXPECT_TRUE(node.dir.Exists("P/A/LOCKED.MSG"));
  EXPECT_TRUE(node.dir.Exists("P/B/SUB"));
  EXPECT_TRUE(node.dir.Exists("P/B/1.MSG"));
  EXPECT_FALSE(node.dir.Exists("P/C"));
  EXPECT_EQ(node.Messages().size(), 2u);
}

TEST(AreasRunTest, OwnFilesAndDirectoriesAreNeverCleaned) {
  struct Case {
    const char* directory;
    const char* reason;
    const char* shown = nullptr;  // how the warning names it, where not as written
  };
  const Case cases[] = {
      {"", nullptr},  // "# TAG node": nothing to clean
      {".", "it is the working directory"},
      {"\\", "it is a root directory", "/"},
      {"NETMAIL", "it is the netmail directory"},
      {"CFG", "it holds CFG/FWDQUE.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    Node node(std::string("#") + c.directory + " A 250/5\r\n",
              ControlFile("AREAS.BBS", "FORWARD_QUE CFG\\FWDQUE.TXT\r\n"));
    node.dir.WriteFile("CFG/FWDQUE.TXT", "");
    node.dir.WriteFile("NETMAIL/1.MSG", std::string(190, '\0'));
    const std::vector<std::string> before = node.dir.Tree();
    const ProcessResult result = node.Run();
    std::string expected = kBanner + "Deleting A from 250/5\r\n";
    if (c.reason != nullptr) {
      expected += std::string("Not removing directory ") +
                  (c.shown != nullptr ? c.shown : c.directory) + ": " + c.reason + "\r\n";
    }
    EXPECT_EQ(testing::ProgramText(result.standardOutput), testing::ProgramText(expected));
    // A directory left alone is one for the sysop to see to.
    EXPECT_EQ(result.exitStatus, c.reason != nullptr ? 1 : 0);
    EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "");
    EXPECT_TRUE(node.dir.Exists("AREAFIX.CTL"));
    EXPECT_TRUE(node.dir.Exists("CFG/FWDQUE.TXT"));
    EXPECT_TRUE(node.dir.Exists("NETMAIL/1.MSG"));
    EXPECT_EQ(node.Messages().size(), 3u);
  }
}

// Nor is a directory above the node's own ones, or an area directory that is a link leading
// elsewhere: the files there are the sysop's, not the area's.
TEST(AreasRunTest, DirectoriesAboveTheNodeOrBehindALinkAreNeverCleaned) {
  struct Case {
    const char* directory;
    const char* reason;
  };
  const Case cases[] = {
      {"..", "it holds the working directory"},
      {"MAIL", "it holds the netmail directory"},
      {"CFG", "it holds CFG/SUB/FWDQUE.TXT"},
      {"LINK", "it is not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    ScratchDirectory top;  // the node is top/NODE; top holds a file of the sysop's
    top.WriteFile("SYSOP.TXT", "keep");
    top.WriteFile("NODE/AREAFIX.CTL",
                  "ADDRESS 250/1\r\nNETMAIL MAIL\\NET\r\nAREASFILE AREAS.BBS\r\nSYSOP S\r\n"
                  "FORWARD_QUE CFG\\SUB\\FWDQUE.TXT\r\nPASSWORD 250/5 P x\r\n");
    top.WriteFile("NODE/AREAS.BBS", std::string("#") + c.directory + " A 250/5\r\n");
    top.WriteFile("NODE/MAIL/README.TXT", "keep");
    top.MakeDirectory("NODE/MAIL/NET");
    top.WriteFile("NODE/CFG/NOTES.TXT", "keep");
    top.WriteFile("NODE/CFG/SUB/FWDQUE.TXT", "");
    top.WriteFile("ELSEWHERE/DATA.TXT", "keep");
    ASSERT_EQ(::symlink("../ELSEWHERE", top.At("NODE/LINK").c_str()), 0);
    const ProcessResult result = RunVantrim({}, top.At("NODE"));
    EXPECT_EQ(testing::ProgramText(result.standardOutput),
              testing::ProgramText(kBanner + "Deleting A from 250/5\r\nNot removing directory " +
                                   c.directory + ": " + c.reason + "\r\n"));
    EXPECT_EQ(result.exitStatus, 1);
    for (const char* kept :
         {"SYSOP.TXT", "NODE/MAIL/README.TXT", "NODE/CFG/NOTES.TXT", "ELSEWHERE/DATA.TXT"}) {
      EXPECT_TRUE(top.Exists(kept)) << kept;
    }
    EXPECT_EQ(top.ReadFile("NODE/AREAS.BBS"), "");
  }
}

// Area lines that name the node itself in other spellings, or a name with control bytes: the
// node loses nothing, and the one real area directory goes.
TEST(AreasRunTest, HostileDirectoryNamesLoseNothing) {
  Node node("");
  node.dir.WriteFile("AREAS.BBS", "#.. A 250/5\r\n#./ B 250/5\r\n#NETMAIL\\.. C 250/5\r\n#" +
                                      node.dir.path() + " D 250/5\r\n#P\\x\x1B E 250/5\r\n" +
                                      "#P\\.. F 250/5\r\n");
  node.dir.WriteFile("P/x\x1B/1.MSG", "x");
  node.dir.WriteFile("P/KEEP.TXT", "keep");
  const ProcessResult result = node.Run();
  EXPECT_EQ(
      testing::ProgramText(result.standardOutput),
      testing::ProgramText(kBanner +
                           "Deleting A from 250/5\r\n"
                           "Not removing directory ..: it holds the working directory\r\n"
                           "Deleting B from 250/5\r\n"
                           "Not removing directory .: it is the working directory\r\n"
                           "Deleting C from 250/5\r\n"
                           "Not removing directory NETMAIL/..: it is the working directory\r\n"
                           "Deleting D from 250/5\r\n"
                           "Not removing directory " +
                           node.dir.path() +
                           ": it is the working directory\r\n"
                           "Keeping E: its line holds a TAB or another control byte\r\n"
                           "Deleting F from 250/5\r\n"
                           "Not removing directory P/..: it is the working directory\r\n"));
  EXPECT_EQ(result.exitStatus, 1);
  // A control byte in a directory name leaves its line in doubt: the area stays.
  EXPECT_EQ(node.dir.ReadFile("P/x\x1B/1.MSG"), "x");
  EXPECT_EQ(node.dir.ReadFile("P/KEEP.TXT"), "keep");
  EXPECT_TRUE(node.dir.Exists("AREAFIX.CTL"));
  EXPECT_EQ(node.Messages().size(), 2u);
}

// Files that are no text, or no files at all: each run ends with a clear line, and whatever it
// replaces stays whole in the backup.
TEST(AreasRunTest, HostileFilesEndClearlyAndLoseNothing) {
  std::string binary;
  for (int i = 0; i < 65536; ++i) binary += static_cast<char>((i * 7919 + i / 251) & 0xFF);
  struct Case {
    const char* name;
    std::string areas;  // "" for a FIFO
    bool controlIsFifo;
    std::string output;
    int exitStatus;
    bool replaced;
  };
  const Case cases[] = {
      {"control file is a FIFO", "LOCAL X\r\n", true, "Could not find AreaFix.Ctl\r\nExiting...", 1,
       false},
      {"areas file is a FIFO", "", false, "Could not find Areas file AREAS.BBS\r\nExiting...", 1,
       false},
      // Each with an area to drop, so that the file is replaced. The binary file's lines are
      // in doubt, and the bytes after its first byte 26 stay as they are.
      {"NUL-filled areas file", "#P\\A A 250/5\r\n" + std::string(100000, '\0'), false,
       "Deleting A from 250/5\r\n", 0, true},
      {"binary areas file", "#P\\A A 250/5\r\n" + binary, false, "", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A pipe is a POSIX fixture: under Wine it opens as a file of another kind.
    if (testing::ProgramIsForWindows() && (c.controlIsFifo || c.areas.empty())) continue;
    Node node(c.areas);
    if (c.controlIsFifo) {
      ::unlink(node.dir.At("AREAFIX.CTL").c_str());
      ASSERT_EQ(::mkfifo(node.dir.At("AREAFIX.CTL").c_str(), 0644), 0);
    }
    if (c.areas.empty()) {
      ::unlink(node.dir.At("AREAS.BBS").c_str());
      ASSERT_EQ(::mkfifo(node.dir.At("AREAS.BBS").c_str(), 0644), 0);
    }
    const ProcessResult result = node.Run();
    EXPECT_EQ(result.standardOutput.substr(0, kBanner.size()), kBanner);
    if (c.name != std::string("binary areas file")) {
      EXPECT_EQ(testing::ProgramText(result.standardOutput),
                testing::ProgramText(kBanner + c.output));
    }
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    if (c.replaced) {
      EXPECT_EQ(node.dir.ReadFile("AREAS.BAK"), c.areas);
      const std::size_t mark = c.areas.find('\x1a');
      if (mark != std::string::npos) {
        EXPECT_TRUE(node.dir.ReadFile("AREAS.BBS").ends_with(c.areas.substr(mark)));
      }
      EXPECT_FALSE(node.Messages().empty());
    } else {
      EXPECT_FALSE(node.dir.Exists("AREAS.BAK"));
      EXPECT_TRUE(node.Messages().empty());
    }
  }
}

// Lines of a megabyte: read whole, compared whole, written back whole. A directory whose name
// is longer than the system can look up is no missing directory: the run stops before anything
// changes.
TEST(AreasRunTest, MegabyteLinesAreReadWhole) {
  const std::string comment = "; " + std::string(1 << 20, 'y');
  const std::string big = "#P\\BIG " + std::string(1 << 20, 'B') + " 250/5 250/6";
  Node node(big + "\r\n" + comment + "\r\n#P\\A A 250/5\r\nLOCAL X\r\n");
  const ProcessResult result = node.Run();
  EXPECT_EQ(testing::ProgramText(result.standardOutput),
            testing::ProgramText(kBanner + "Deleting A from 250/5\r\n"));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), big + "\r\n" + comment + "\r\nLOCAL X\r\n");
  EXPECT_EQ(node.Messages().size(), 2u);

  // Windows reads such paths its own way (a name past MAX_PATH may be "not found" there).
  if (testing::ProgramIsForWindows()) return;
  std::string deep;
  for (int i = 0; i < 300000; ++i) deep += "a\\";
  for (const std::string& directory : {std::string(1 << 20, 'x'), deep}) {
    const std::string areas = "#" + directory + " DEEP 250/5\r\nLOCAL X\r\n";
    Node tooLong(areas);
    const ProcessResult stopped = tooLong.Run();
    EXPECT_TRUE(stopped.standardOutput.ends_with("Error  57 Encountered.\r\nPlease Report"))
        << stopped.standardOutput.substr(0, 200);
    EXPECT_TRUE(stopped.standardError.starts_with("vantrim: error 57: cannot check "))
        << stopped.standardError.substr(0, 200);
    EXPECT_NE(stopped.standardError.find(": give it a shorter path"), std::string::npos);
    EXPECT_EQ(stopped.exitStatus, 1);
    EXPECT_EQ(tooLong.dir.ReadFile("AREAS.BBS"), areas);
    EXPECT_TRUE(tooLong.Messages().empty());
  }
}

// Under a low limit of open files the run either does its whole job or stops with a fault before
// anything changes: a check that found no handle is never taken for a missing directory, and no
// removal that was not tried is warned of.
TEST(AreasRunTest, ALowLimitOfOpenFilesNeverDropsAnAreaOnAGuess) {
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "ulimit is a POSIX shell's";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs open files of its own";
#endif
  const std::string areas = "#P\\A A 250/5\r\n#P\\B B 250/6\r\nLOCAL\r\n";
  int faulted = 0;  // runs stopped by a check of an area's directory
  for (int limit = 4; limit <= 24; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    Node node(areas);
    node.dir.WriteFile("P/A/1.PKT", "a");
    node.dir.WriteFile("P/B/1.PKT", "b");
    const ProcessResult result = testing::RunProcess(
        "/bin/sh", {"-c", "ulimit -n " + std::to_string(limit) + "; exec \"$0\"", VANTRIM_BINARY},
        node.dir.path());
    EXPECT_EQ(result.standardOutput.find("Could not remove"), std::string::npos)
        << result.standardOutput;
    if (result.exitStatus == 0) {
      EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "LOCAL\r\n");
      EXPECT_FALSE(node.dir.Exists("P/A") || node.dir.Exists("P/B"));
      continue;
    }
    // Some limits stop it earlier (the loader, the control file); one stops it at the checks.
    if (result.standardError.find("vantrim: error 67: cannot check P/A") != std::string::npos) {
      ++faulted;
    }
    EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), areas);
    EXPECT_TRUE(node.dir.Exists("P/A/1.PKT") && node.dir.Exists("P/B/1.PKT"));
    EXPECT_TRUE(node.Messages().empty());
  }
  EXPECT_GT(faulted, 0);
}

// A file system mounted on an area's directory: the directory and all on it stay, told by the
// run and the dry run alike, and the area is dropped. Needs the right to mount (root).
TEST(AreasRunTest, AnAreaDirectoryThatIsAMountPointStaysWhole) {
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "a POSIX mount";
  Node node("#P\\A A 250/5\r\nLOCAL\r\n");
  node.dir.MakeDirectory("P/A");
  if (::mount("vantrim-test", node.dir.At("P/A").c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  node.dir.WriteFile("P/A/1.PKT", "a");
  const std::string warning = "Not removing directory P/A: it is a mount point\r\n";
  const ProcessResult dry = RunVantrim({"--dry-run"}, node.dir.path());
  const ProcessResult run = node.Run();
  const bool stillThere = node.dir.Exists("P/A/1.PKT");
  ::umount(node.dir.At("P/A").c_str());
  EXPECT_NE(dry.standardOutput.find("Deleting A from 250/5\r\n" + warning), std::string::npos)
      << dry.standardOutput;
  EXPECT_EQ(dry.standardOutput.find("Would remove directory"), std::string::npos);
  EXPECT_EQ(run.standardOutput, kBanner + "Deleting A from 250/5\r\n" + warning);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(stillThere);
  EXPECT_EQ(node.dir.ReadFile("AREAS.BBS"), "LOCAL\r\n");
}

}  // namespace
}  // namespace vantrim
