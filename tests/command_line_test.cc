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

const char kBanner[] = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n\r\n";

TEST(CommandLineTest, EmptyDirectoryGivesBannerAndMissingControlFileNotice) {
  ScratchDirectory node;
  auto result = RunVantrim({}, node.path());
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

}  // namespace
}  // namespace vantrim
