// SPDX-License-Identifier: GPL-2.0-or-later
// The built program as a sysop runs it: its banner, its command line and its exit status.
#include <gtest/gtest.h>

#include "program_under_test.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using testing::ProcessResult;
using testing::RunVantrim;
using testing::ScratchDirectory;

// Starts the built programs in scratch directories and compares exit status, output and the files
// left behind. The cases expect status 0 for a finished run or a help or version request, 1 when
// the control file is missing and 2 for a bad command line. Checking the directory as well as the
// text catches a run that prints the right thing but still changes the node.
const char kBanner[] = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n\r\n";

TEST(CommandLineTest, EmptyDirectoryGivesBannerAndMissingControlFileNotice) {
  ScratchDirectory node;
  auto result = RunVantrim({}, node.path());
  // The comparison is exact: CR LF after the first notice, and no line end after the last word.
  EXPECT_EQ(result.standardOutput,
            std::string(kBanner) + "Could not find AreaFix.Ctl\r\nExiting...");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(node.Tree().empty());
}

TEST(CommandLineTest, HelpAndVersionTouchNothing) {
  for (const char* argument : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(argument);
    ScratchDirectory node;
    node.WriteFile("AREAFIX.CTL", "AREASFILE AREAS.BBS\r\n");
    node.WriteFile("AREAS.BBS", "#PASS TAG 250/5\r\n");
    auto result = RunVantrim({argument}, node.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find("Usage: vantrim"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("-n, --dry-run"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("-l, --log FILE"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("-q, --quiet"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("-C, --directory DIR"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("vantrim(1)"), std::string::npos);
    EXPECT_EQ(node.ReadFile("AREAS.BBS"), "#PASS TAG 250/5\r\n");
    EXPECT_EQ(node.Tree().size(), 2u);
  }
  ScratchDirectory node;
  auto version = RunVantrim({"--version"}, node.path());
  EXPECT_EQ(version.exitStatus, 0);
  // Windows ends the lines of its text output with CR LF.
  EXPECT_EQ(version.standardOutput,
            testing::ProgramIsForWindows() ? "Vantrim v0.02\r\n" : "Vantrim v0.02\n");
}

TEST(CommandLineTest, UnknownArgumentIsAUsageError) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--frobnicate"},
                                                    {"-x"},
                                                    {"--help", "--version"},
                                                    {"--dry-run", "-n"},
                                                    {"--log"},
                                                    {"--log="},
                                                    {"-l", "a.log", "--log", "b.log"},
                                                    {"--dry-run", "--version"},
                                                    {"-q", "--quiet"},
                                                    {"-C"},
                                                    {"--directory="},
                                                    {"--dry"}}) {
    ScratchDirectory node;
    node.WriteFile("AREAFIX.CTL", "AREASFILE AREAS.BBS\r\n");
    auto result = RunVantrim(arguments, node.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.standardError.find("vantrim --help"), std::string::npos);
    EXPECT_EQ(node.Tree().size(), 1u);
  }
}

TEST(CommandLineTest, MessageDumpTakesHelpAndVersion) {
  ScratchDirectory dir;
  for (const char* argument : {"--help", "-h"}) {
    const ProcessResult help = testing::RunProcess(VANTRIM_MSGDUMP, {argument}, dir.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.standardOutput.starts_with("Usage: vantrim-msgdump")) << argument;
  }
  const ProcessResult version = testing::RunProcess(VANTRIM_MSGDUMP, {"--version"}, dir.path());
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.standardOutput, "vantrim-msgdump (Vantrim v0.02)\n");
  EXPECT_EQ(version.standardError, "");  // no file of that name was looked for
}

// A console that nobody reads any more (vantrim | head, with head gone) must not stop the run
// halfway: the job is finished all the same.
TEST(CommandLineTest, RunFinishesWhenNobodyReadsItsOutput) {
  ScratchDirectory node;
  node.WriteFile("AREAFIX.CTL",
                 "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sam\r\n");
  node.WriteFile("AREAS.BBS", "#PASS TAG 250/5\r\n");
  node.WriteFile("PASS/1.PKT", "packet");
  node.MakeDirectory("MAIL");
  auto result = RunVantrim({}, node.path(), testing::ProcessOutput::kGoneReader);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(node.ReadFile("AREAS.BBS"), "");
  EXPECT_EQ(node.Tree(), (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                                                   "MAIL/" + testing::ProgramMessageName(2),
                                                   "MAIL/" + testing::ProgramMessageName(3)}));
}

// A node with nothing to drop, one that drops an area, and what each shows.
void WriteNode(ScratchDirectory& node, const std::string& control, const std::string& areas) {
  node.WriteFile("AREAFIX.CTL", control);
  node.WriteFile("AREAS.BBS", areas);
  node.WriteFile("PASS/1.PKT", "packet");
  node.MakeDirectory("MAIL");
}

const char kControl[] = "ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\nSYSOP Sam\r\n";
const char kNothingToDrop[] = "#PASS TAG 250/5 250/7\r\n";
const char kOneToDrop[] = "#PASS TAG 250/5\r\n";

// --quiet: silent when the run changes nothing and warns of nothing; otherwise exactly what the
// run shows without it, standard error included. The log is never held back.
TEST(CommandLineTest, QuietShowsNothingOnlyWhenThereIsNothingToTell) {
  const struct {
    const char* name;
    std::string control;
    std::string areas;
    std::vector<std::string> arguments;
    bool silent;
  } cases[] = {
      {"nothing to drop", kControl, kNothingToDrop, {}, true},
      {"nothing to drop, dry run", kControl, kNothingToDrop, {"--dry-run"}, true},
      {"an area dropped", kControl, kOneToDrop, {}, false},
      {"an area a dry run would drop", kControl, kOneToDrop, {"-n"}, false},
      {"a warning and nothing to drop",
       "ADDRESS 250/1 7\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n",
       kNothingToDrop,
       {},
       false},
      {"a fault", kControl + std::string("FORWARD_QUE QUEUE.TXT\r\n"), kOneToDrop, {}, false},
      {"no control file", "", "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory loud;
    ScratchDirectory quiet;
    for (ScratchDirectory* node : {&loud, &quiet}) {
      if (!c.control.empty()) WriteNode(*node, c.control, c.areas);
    }
    const ProcessResult shown = RunVantrim(c.arguments, loud.path());
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--quiet", "--log", "vantrim.log"});
    const ProcessResult result = RunVantrim(arguments, quiet.path());
    EXPECT_EQ(result.exitStatus, shown.exitStatus);
    EXPECT_EQ(result.standardOutput, c.silent ? "" : shown.standardOutput);
    std::string explanation = shown.standardError;  // naming the other directory
    const std::string loudPath = testing::ProgramPath(loud.path());
    if (const std::size_t at = explanation.find(loudPath); at != std::string::npos) {
      explanation.replace(at, loudPath.size(), testing::ProgramPath(quiet.path()));
    }
    EXPECT_EQ(result.standardError, explanation);
    EXPECT_EQ(quiet.Tree().size(), loud.Tree().size() + 1);  // the same, and the log
    const std::string log = quiet.ReadFile("vantrim.log");
    EXPECT_NE(log.find("] Vantrim v0.02, passthrough area cleanup"), std::string::npos) << log;
    EXPECT_NE(log.find("ummary: "), std::string::npos) << log;
  }
  // -q is --quiet.
  ScratchDirectory node;
  WriteNode(node, kControl, kNothingToDrop);
  const ProcessResult result = RunVantrim({"-q"}, node.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "");
}

// -C DIR, --directory=DIR and --directory DIR run in DIR, as a run started there (a relative
// log name too is taken there); a DIR that cannot be entered is a usage error that touches
// nothing.
TEST(CommandLineTest, DirectoryOptionRunsInThatDirectory) {
  for (const std::string form : {"-C", "--directory=", "--directory"}) {
    SCOPED_TRACE(form);
    ScratchDirectory elsewhere;
    ScratchDirectory node;
    WriteNode(node, kControl, kOneToDrop);
    std::vector<std::string> arguments = {form + (form.ends_with("=") ? node.path() : "")};
    if (!form.ends_with("=")) arguments.push_back(node.path());
    arguments.insert(arguments.end(), {"--log", "vantrim.log"});
    const ProcessResult result = RunVantrim(arguments, elsewhere.path());
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_NE(result.standardOutput.find("Deleting TAG from 250/5\r\n"), std::string::npos);
    EXPECT_EQ(node.Tree(),
              (std::vector<std::string>{"AREAFIX.CTL", "AREAS.BAK", "AREAS.BBS", "MAIL/",
                                        "MAIL/" + testing::ProgramMessageName(2),
                                        "MAIL/" + testing::ProgramMessageName(3), "vantrim.log"}));
    EXPECT_TRUE(elsewhere.Tree().empty());
  }
  ScratchDirectory elsewhere;
  elsewhere.WriteFile("AREAFIX.CTL", kControl);
  elsewhere.WriteFile("AREAS.BBS", kOneToDrop);
  elsewhere.WriteFile("PASS/1.PKT", "packet");
  elsewhere.WriteFile("a-file", "");
  for (const std::string directory : {"no-such-directory", "a-file"}) {
    SCOPED_TRACE(directory);
    const std::vector<std::string> before = elsewhere.Tree();
    const ProcessResult result =
        RunVantrim({"-C", directory, "--log", "vantrim.log"}, elsewhere.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardOutput, "");
    const std::string explanation = testing::ProgramText(result.standardError);
    EXPECT_TRUE(explanation.starts_with(
        testing::ProgramText("vantrim: cannot enter the directory " + directory + " (")))
        << explanation;
    EXPECT_TRUE(explanation.ends_with("): nothing was done\n")) << explanation;
    EXPECT_EQ(elsewhere.Tree(), before);
  }
}

// Where standard output and standard error are one file (cron, 2>&1), the explanation after a
// console line that ends without a line end starts a line of its own; the console's bytes stay.
TEST(CommandLineTest, ExplanationStartsItsOwnLineWhenTheStreamsAreOneFile) {
  const struct {
    const char* name;
    std::string control;
    std::string consoleEnd;        // how standard output ends
    std::string explanationStart;  // how standard error begins
  } cases[] = {
      {"no control file", "", "Could not find AreaFix.Ctl\r\nExiting...",
       "vantrim: cannot find AREAFIX.CTL"},
      {"a fault", kControl + std::string("FORWARD_QUE QUEUE.TXT\r\n"),
       "Error  53 Encountered.\r\nPlease Report", "vantrim: error 53: cannot open QUEUE.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory node;
    if (!c.control.empty()) WriteNode(node, c.control, kOneToDrop);
    const ProcessResult apart = RunVantrim({}, node.path());
    EXPECT_TRUE(apart.standardOutput.ends_with(c.consoleEnd)) << apart.standardOutput;
    EXPECT_TRUE(apart.standardError.starts_with(c.explanationStart)) << apart.standardError;
    const ProcessResult merged = RunVantrim({}, node.path(), testing::ProcessOutput::kMerged);
    EXPECT_EQ(merged.exitStatus, apart.exitStatus);
    // (A Windows program ends the line with CR LF.)
    EXPECT_EQ(testing::ProgramText(merged.standardOutput),
              testing::ProgramText(apart.standardOutput + "\n" + apart.standardError));
  }
  // Nothing on the console before it: no line end either.
  ScratchDirectory node;
  WriteNode(node, kControl, kOneToDrop);
  const ProcessResult merged =
      RunVantrim({"--log", "no-such-dir/x.log"}, node.path(), testing::ProcessOutput::kMerged);
  const std::string& bytes = merged.standardOutput;
  EXPECT_TRUE(bytes.starts_with("vantrim: cannot open the log file")) << bytes;
  EXPECT_EQ(bytes.substr(bytes.find('\n') + 1, sizeof kBanner - 1), kBanner) << bytes;
}

}  // namespace
}  // namespace vantrim
