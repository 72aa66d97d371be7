// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/run_log.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_directory.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

TEST(RunLogTest, DateNamesTheWeekdayOfTheDay) {
  const struct {
    LocalDateTime moment;
    const char* shown;
  } cases[] = {
      {{2026, 12, 25}, "Fri 25 Dec 2026"}, {{1980, 1, 1}, "Tue 01 Jan 1980"},
      {{2000, 2, 29}, "Tue 29 Feb 2000"},  // a leap day of a century year
      {{2100, 3, 1}, "Mon 01 Mar 2100"},   // after a century year that is no leap year
      {{2024, 12, 31}, "Tue 31 Dec 2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogDate(c.moment), c.shown);
}

#ifdef _WIN32
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

// binkd's form: the level, the day and month, the time and the process, each line of a text on
// a line of its own; empty lines left out. Runs append to what is there.
TEST(RunLogTest, LinesTakeTheDateTheTimeAndTheProcess) {
  testing::ScratchDirectory directory;
  directory.WriteFile("vantrim.log", std::string("earlier") + kLineEnd);
  testing::TestHost host;
  host.SetNow({2027, 1, 2, 19, 5, 1});
  RunLog log(host);
  ASSERT_EQ(log.Open(directory.At("vantrim.log")), kDosOk);
  log.Header("v0.02", ", dry run");
  log.Text("Deleting TAG from 2:250/5\r\n\r\nExiting...", '+');
  host.SetNow({2027, 12, 31, 0, 0, 9});
  log.Text("vantrim: a line\n", '!');
  const std::string process = "[" + std::to_string(host.ProcessId()) + "] ";
  EXPECT_NE(host.ProcessId(), 0u);
  EXPECT_EQ(directory.ReadFile("vantrim.log"),
            std::string("earlier") + kLineEnd +                                     //
                "----------  Sat 02 Jan 2027, Vantrim v0.02, dry run" + kLineEnd +  //
                "+ 02 Jan 19:05:01 " + process + "Deleting TAG from 2:250/5" + kLineEnd +
                "+ 02 Jan 19:05:01 " + process + "Exiting..." + kLineEnd +  //
                "! 31 Dec 00:00:09 " + process + "vantrim: a line" + kLineEnd);
  std::string reason;
  EXPECT_FALSE(log.TakeWriteFailure(reason));
}

// A write that fails (a full disk) is told once, with the system's words; later lines are still
// tried.
TEST(RunLogTest, AFailedWriteIsToldOnce) {
  testing::ScratchDirectory directory;
  testing::TestHost host;
  RunLog log(host);
  ASSERT_EQ(log.Open(directory.At("vantrim.log")), kDosOk);
  log.Text("first", ' ');
  host.FailCall(testing::HostCall::kWrite, "vantrim.log", kDosGeneralFailure);
  log.Text("second", ' ');
  log.Text("third", ' ');
  std::string reason;
  EXPECT_TRUE(log.TakeWriteFailure(reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(log.TakeWriteFailure(reason));
  const std::string written = directory.ReadFile("vantrim.log");
  EXPECT_NE(written.find("] first"), std::string::npos);
  EXPECT_EQ(written.find("] second"), std::string::npos);
}

}  // namespace
}  // namespace vantrim
