// SPDX-License-Identifier: GPL-2.0-or-later
// The log file of --log: a dated header per run, one stamped line per line the run shows, a
// summary at the end; runs append to one log, a dry run writes it too, and a log that cannot
// be opened costs the run nothing.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using testing::ProcessResult;
using testing::ProgramText;
using testing::RunVantrim;
using testing::ScratchDirectory;
namespace fs = std::filesystem;

bool IsDigits(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool IsOneOf(const std::string& text, std::size_t at, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (text.compare(at, word.size(), word) == 0) return true;
  }
  return false;
}

// "----------  Fri 25 Dec 2026, Vantrim v0.02", and ", dry run" after it for a dry run.
bool IsHeader(const std::string& line) {
  static const std::vector<std::string> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const std::vector<std::string> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string rest = line.size() > 27 ? line.substr(27) : "";
  return line.starts_with("----------  ") && IsOneOf(line, 12, kDays) && line[15] == ' ' &&
         IsDigits(line, 16, 2) && line[18] == ' ' && IsOneOf(line, 19, kMonths) &&
         line[22] == ' ' && IsDigits(line, 23, 4) &&
         (rest == ", Vantrim v0.02" || rest == ", Vantrim v0.02, dry run");
}

const std::vector<std::string> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Where the text of an event line begins: after "L DD Mon HH:MM:SS [PID] ", a level character,
// the day and month, the time and the process number in brackets (binkd's form). 0 for a line
// that is not in that form.
std::size_t EventTextStart(const std::string& line) {
  if (line.size() < 22 || std::string(" ?+!").find(line[0]) == std::string::npos ||
      line[1] != ' ' || !IsDigits(line, 2, 2) || line[4] != ' ' || !IsOneOf(line, 5, kMonthNames) ||
      line[8] != ' ' || !IsDigits(line, 9, 2) || line[11] != ':' || !IsDigits(line, 12, 2) ||
      line[14] != ':' || !IsDigits(line, 15, 2) || line.compare(17, 2, " [") != 0) {
    return 0;
  }
  const std::size_t close = line.find("] ", 19);
  if (close == std::string::npos || close == 19 || !IsDigits(line, 19, close - 19)) return 0;
  return close + 2;
}

// The process number of an event line.
std::string EventProcess(const std::string& line) {
  return line.substr(19, line.find(']', 19) - 19);
}

// The lines of a text, without their line ends; no empty ones.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r')) {
      lines.push_back(line.substr(0, cr));
      line.erase(0, cr + 1);
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// An event as ReadLog gives it.
std::pair<char, std::string> Event(char level, const std::string& text) {
  return {level, ProgramText(text)};
}

// One run's part of a log: its header and its events, each as level and text.
struct LoggedRun {
  std::string header;
  std::vector<std::pair<char, std::string>> events;
  std::set<std::string> processes;  // the process numbers its lines carry
};

// Checks the form of every line and splits the log into its runs.
std::vector<LoggedRun> ReadLog(const std::string& bytes) {
  if (!testing::ProgramIsForWindows()) {
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "LF line ends on POSIX";
  }
  EXPECT_TRUE(bytes.empty() || bytes.back() == '\n');
  std::vector<LoggedRun> runs;
  for (const std::string& line : Lines(bytes)) {
    if (line.starts_with("----------")) {
      EXPECT_TRUE(IsHeader(line)) << line;
      runs.push_back(LoggedRun{line, {}, {}});
      continue;
    }
    const std::size_t text = EventTextStart(line);
    EXPECT_NE(text, 0u) << line;
    if (runs.empty() || text == 0) {
      if (runs.empty()) ADD_FAILURE() << "an event before the first header: " << line;
      continue;
    }
    runs.back().events.emplace_back(line[0], ProgramText(line.substr(text)));
    runs.back().processes.insert(EventProcess(line));
  }
  return runs;
}

// What a run showed on standard output and then standard error, line by line.
std::vector<std::string> Shown(const ProcessResult& result) {
  std::vector<std::string> shown = Lines(result.standardOutput);
  for (const std::string& line : Lines(result.standardError)) shown.push_back(line);
  for (std::string& line : shown) line = ProgramText(line);
  return shown;
}

// The texts of a run's events but its summary.
std::vector<std::string> Texts(const LoggedRun& run) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i + 1 < run.events.size(); ++i) texts.push_back(run.events[i].second);
  return texts;
}

class LogTest : public ::testing::Test {
 protected:
  LogTest() {
    fs::copy(std::string(VANTRIM_SOURCE_DIR) + "/sample/node", node_.path(),
             fs::copy_options::recursive);
  }
  ScratchDirectory node_;
};

TEST_F(LogTest, TwoRunsAppendTheirLinesAndSummariesToOneLog) {
  const ProcessResult first = RunVantrim({"--log", "vantrim.log"}, node_.path());
  const ProcessResult second = RunVantrim({"-l", "vantrim.log"}, node_.path());
  ASSERT_EQ(first.exitStatus, 0);
  ASSERT_EQ(second.exitStatus, 0);
  // The console is the same as without a log.
  EXPECT_EQ(first.standardError, "");
  EXPECT_NE(first.standardOutput.find("Deleting OLD_STUFF from 2:250/5\r\n"), std::string::npos);

  const std::vector<LoggedRun> runs = ReadLog(node_.ReadFile("vantrim.log"));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].header.find(", dry run"), std::string::npos);
  EXPECT_EQ(Texts(runs[0]), Shown(first));
  EXPECT_EQ(Texts(runs[1]), Shown(second));
  // Every line of a run names its process; two runs are two processes.
  ASSERT_EQ(runs[0].processes.size(), 1u);
  ASSERT_EQ(runs[1].processes.size(), 1u);
  EXPECT_NE(*runs[0].processes.begin(), *runs[1].processes.begin());

  // Each line's level: a change made, a warning, information.
  const std::vector<std::pair<char, std::string>>& events = runs[0].events;
  EXPECT_EQ(events.front(), Event(' ',
                                  "Vantrim v0.02, passthrough area cleanup for FidoNet "
                                  "nodes"));
  EXPECT_EQ(events[1], Event('+', "Deleting OLD_STUFF from 2:250/5"));
  EXPECT_EQ(events[events.size() - 2], Event('?', "No Password for 2:250/9"));
  const std::string message = testing::ProgramMessageName(6).substr(1);  // ".msg" or ".MSG"
  EXPECT_EQ(events.back(),
            Event('+', "Summary: 4 areas dropped; wrote netmail/6" + message + ", netmail/7" +
                           message + ", netmail/8" + message + ", netmail/9" + message +
                           "; kept the old areas file as config/areas.bak; exit status 0"));
  EXPECT_EQ(runs[1].events.back(),
            Event(' ',
                  "Summary: no area dropped; no message written; left the areas file as "
                  "it was; exit status 0"));
}

TEST_F(LogTest, ADryRunWritesItsLogAndNothingElse) {
  const std::string areas = node_.ReadFile("config/areas.bbs");
  const ProcessResult result = RunVantrim({"--log=dry.log", "--dry-run"}, node_.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");  // no change refused
  EXPECT_EQ(node_.ReadFile("config/areas.bbs"), areas);
  EXPECT_FALSE(node_.Exists("config/areas.bak"));

  const std::vector<LoggedRun> runs = ReadLog(node_.ReadFile("dry.log"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].header.ends_with(", dry run"));
  EXPECT_EQ(Texts(runs[0]), Shown(result));
  EXPECT_EQ(runs[0].events[1], Event(' ', "Dry run: nothing is changed"));
  EXPECT_EQ(runs[0].events[2], Event(' ', "Deleting OLD_STUFF from 2:250/5"));
  const std::string& summary = runs[0].events.back().second;
  EXPECT_EQ(runs[0].events.back().first, ' ');
  EXPECT_TRUE(summary.starts_with(
      ProgramText("Dry run summary: 4 areas would be dropped; would write netmail/6")))
      << summary;
  EXPECT_TRUE(summary.ends_with(
      ProgramText("; would keep the old areas file as config/areas.bak; exit status 0")))
      << summary;
}

TEST_F(LogTest, AFaultIsLoggedWithItsExplanation) {
  fs::remove(node_.At("AREAFIX.CTL"));
  const ProcessResult result = RunVantrim({"--log", "vantrim.log"}, node_.path());
  EXPECT_EQ(result.exitStatus, 1);
  const std::vector<LoggedRun> runs = ReadLog(node_.ReadFile("vantrim.log"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Texts(runs[0]), Shown(result));
  const auto& events = runs[0].events;
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1], Event('!', "Could not find AreaFix.Ctl"));
  EXPECT_EQ(events[2], Event('!', "Exiting..."));
  EXPECT_EQ(events[3].first, '!');
  EXPECT_TRUE(
      events[3].second.starts_with(ProgramText("vantrim: cannot find AREAFIX.CTL in the working "
                                               "directory")));
  EXPECT_EQ(events[4], Event('!',
                             "Summary: no area dropped; no message "
                             "written; left the areas file as it was; "
                             "exit status 1"));
}

TEST_F(LogTest, ALogThatCannotBeOpenedIsAWarningAndTheRunGoesOn) {
  const ProcessResult result = RunVantrim({"--log", "no-such-dir/vantrim.log"}, node_.path());
  EXPECT_EQ(result.exitStatus, 0);
  const std::vector<std::string> warning = Lines(result.standardError);
  ASSERT_EQ(warning.size(), 1u);
  EXPECT_TRUE(warning[0].starts_with("vantrim: cannot open the log file no-such-dir/vantrim.log ("))
      << warning[0];
  EXPECT_TRUE(warning[0].ends_with("): the run goes on without a log")) << warning[0];
  EXPECT_NE(result.standardOutput.find("Deleting OLD_STUFF from 2:250/5"), std::string::npos);
  EXPECT_TRUE(node_.Exists("config/areas.bak"));
  EXPECT_FALSE(node_.Exists("no-such-dir"));
}

#ifndef _WIN32
// A FIFO (or a pipe, as --log /dev/stdout | logger gives) is a log like a file; one that nobody
// reads is a log that cannot be opened, never a run that waits.
TEST_F(LogTest, APipeIsALogAndOneNobodyReadsHoldsNothingUp) {
  if (testing::ProgramIsForWindows()) GTEST_SKIP() << "a POSIX FIFO";
  ASSERT_EQ(::mkfifo(node_.At("log.fifo").c_str(), 0600), 0);
  const ProcessResult unread = RunVantrim({"--dry-run", "--log", "log.fifo"}, node_.path());
  EXPECT_EQ(unread.exitStatus, 0);
  EXPECT_TRUE(unread.standardError.starts_with("vantrim: cannot open the log file log.fifo ("))
      << unread.standardError;

  // The run's lines are far fewer than a pipe holds, so it needs no reader while it runs.
  const int reader = ::open(node_.At("log.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ProcessResult result = RunVantrim({"--log", "log.fifo"}, node_.path());
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  ::close(reader);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  const std::vector<LoggedRun> runs = ReadLog(bytes);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Texts(runs[0]), Shown(result));
}

// A log that cannot be written (a full disk) is told once; the run and its status go on.
TEST_F(LogTest, ALogThatCannotBeWrittenIsToldOnce) {
  if (testing::ProgramIsForWindows() || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const ProcessResult result = RunVantrim({"--log", "/dev/full"}, node_.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError,
            "vantrim: cannot write to the log file /dev/full (No space left on device): lines of "
            "this run are missing from it\n");
  EXPECT_NE(result.standardOutput.find("Deleting OLD_STUFF from 2:250/5"), std::string::npos);
  EXPECT_TRUE(node_.Exists("config/areas.bak"));
}
#endif

}  // namespace
}  // namespace vantrim
