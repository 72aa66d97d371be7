// SPDX-License-Identifier: GPL-2.0-or-later
// What a file fault tells the sysop: the operation, the file as the host spells it, the reason
// and what to do, for the failures a run meets most.
#include "util/fault.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/scratch_directory.h"
#include "testing/test_host.h"
#include "util/console.h"
#include "util/file_operations.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

using testing::HostCall;
using testing::ScratchDirectory;
using testing::TestHost;

// An expected text written with "/" as this host shows it ("@/" stays).
std::string ShownText(std::string text) {
#ifdef _WIN32
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  for (std::size_t at = text.find("@\\"); at != std::string::npos; at = text.find("@\\")) {
    text.replace(at, 2, "@/");
  }
#endif
  return text;
}

class FaultExplanationTest : public ::testing::Test {
 protected:
  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }
  std::string Shown(const std::string& relative) { return ShownName(dos_, Dos(relative)); }

  // The explanation of the fault that `call` raises, with the scratch directory as "@/".
  std::string ExplanationOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const RunFault& fault) {
      std::string text = ExplainFault(fault);
      std::string root = Shown("X");
      root.pop_back();
      for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root)) {
        text.replace(at, root.size(), "@/");
      }
      return text;
    }
    return "no fault";
  }

  ScratchDirectory scratch_;
  TestHost host_;
  DosMachine dos_{host_};
};

TEST_F(FaultExplanationTest, FileFaultsNameTheFileTheReasonAndTheRemedy) {
  scratch_.WriteFile("config/AREAS.BBS", "LOCAL X\r\n");
  scratch_.WriteFile("config/AREAS.BAK", "old");
  scratch_.WriteFile("echo/1.MSG", "x");
  struct Case {
    const char* name;
    HostCall call;  // the call that fails, on a path that holds `pathPart`
    const char* pathPart;
    DosError error;
    std::function<void()> run;
    const char* explanation;
  };
  const Case cases[] = {
      {"a directory the run may not write", HostCall::kOpen, "VANTRIM", kDosAccessDenied,
       [&] { LineWriter(dos_, Dos("config\\VANTRIM.$$$")).Close(); },
       "vantrim: error 75: cannot create @/config/VANTRIM.$$$ (access denied): run as the "
       "node's user, or give it write access to @/config/"},
      {"a missing file", HostCall::kOpen, "AREAS.BBS", kDosFileNotFound,
       [&] { ReadTextFileBytes(dos_, Dos("config\\AREAS.BBS")); },
       "vantrim: error 53: cannot open @/config/AREAS.BBS (no such file): check its name in "
       "AREAFIX.CTL, or create it"},
      {"a full disk", HostCall::kWrite, "NEW.TXT", kDosDiskFull,
       [&] {
         LineWriter writer(dos_, Dos("config\\NEW.TXT"));
         writer.WriteLine("x");
         writer.Close();
       },
       "vantrim: error 61: cannot write @/config/NEW.TXT (disk full): free space on that disk, "
       "then run again"},
      {"a name that is taken", HostCall::kRename, "AREAS.BAK", kDosFileExists,
       [&] { RenameFile(dos_, Dos("config\\AREAS.BBS"), Dos("config\\AREAS.BAK")); },
       "vantrim: error 58: cannot rename @/config/AREAS.BBS to @/config/AREAS.BAK (name already "
       "taken): move @/config/AREAS.BAK out of the way, then run again"},
      // A name that the shell would read otherwise stands in quotes, ready to paste.
      {"a name with shell characters that is taken", HostCall::kOpen, "VANTRIM", kDosFileExists,
       [&] {
         LineWriter(dos_, Dos("config\\VANTRIM.$$$"), LineEnd::kCrLf, FileCreation::kNew).Close();
       },
#ifdef _WIN32
       "vantrim: error 58: cannot create @/config/VANTRIM.$$$ (name already taken): move "
       "@/config/VANTRIM.$$$ out of the way, then run again"},
#else
       "vantrim: error 58: cannot create @/config/VANTRIM.$$$ (name already taken): move "
       "'@/config/VANTRIM.$$$' out of the way, then run again"},
#endif
      {"a file the run may not delete", HostCall::kUnlink, "1.MSG", kDosAccessDenied,
       [&] { DeleteByPattern(dos_, Dos("echo\\*.MSG")); },
       "vantrim: error 75: cannot delete @/echo/*.MSG (access denied): run as the node's user, "
       "or give it write access to @/echo/; clear a read-only mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearFailures();
    host_.FailCall(c.call, c.pathPart, c.error);
    EXPECT_EQ(ExplanationOf(c.run), ShownText(c.explanation));
  }
}

TEST_F(FaultExplanationTest, APlaceGoesInFrontOfThePlaceInside) {
  const std::string explanation = ExplanationOf([] {
    WithFaultPlace("forward queue Q.TXT", [] {
      WithFaultPlace("record 2", [] { RaiseFault(kFaultBadArgument, {.what = "too short"}); });
    });
  });
  EXPECT_EQ(explanation,
            "vantrim: error 5: forward queue Q.TXT, record 2: too short: see \"Reporting a "
            "problem\" in the README");
}

}  // namespace
}  // namespace vantrim
