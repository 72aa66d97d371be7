// SPDX-License-Identifier: GPL-2.0-or-later
// Warnings stay one line each whatever bytes of the input they echo.
#include "util/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dos/dos_machine.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

TEST(EscapeControlBytesTest, ShowsControlBytesDeleteAndUtf8C1ControlsAsHex) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, 8-bit \x80\xFF too", "plain text, 8-bit \x80\xFF too"},
      {"two\nlines\r", "two\\x0Alines\\x0D"},
      {std::string("\x1B[2J\x7F\0end", 9), "\\x1B[2J\\x7F\\x00end"},
      {"tab\there", "tab\\x09here"},
      {"", ""},
      // C1 controls in UTF-8: CSI (C2 9B) starts a sequence as ESC [ does; the first and last.
      {"a\xC2\x9B"
       "2Jb",
       "a\\xC2\\x9B2Jb"},
      {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
      // UTF-8 letters around them stay, and so do code-page letters: CP866 Cyrillic, one
      // C2 before a byte that no C1 control follows, a C2 at the end.
      {"\xC2\xA0\xC3\xA9\xC2\x7F", "\xC2\xA0\xC3\xA9\xC2\\x7F"},
      {"\x8F\xE0\xA8\xA2\xA5\xE2 \x9B\x80\xC2", "\x8F\xE0\xA8\xA2\xA5\xE2 \x9B\x80\xC2"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
}

// A held console keeps texts that tell nothing, and shows them, in order, before the first
// that does (a change, a warning, a fault, a line on standard error); the copy for the log
// sees every text at once.
TEST(ConsoleHoldTest, ShowsWhatIsHeldBeforeTheFirstTextThatTellsSomething) {
  const struct {
    const char* name;
    void (*tell)(DosMachine&);
    std::string console;  // after "banner" CR LF
  } cases[] = {
      {"a change",
       [](DosMachine& dos) { ConsoleWrite(dos, "Deleting A\r\n", ConsoleLevel::kChange); },
       "Deleting A\r\n"},
      {"a warning", [](DosMachine& dos) { ConsoleWarn(dos, "look"); }, "look\r\n"},
      {"a line on standard error",
       [](DosMachine& dos) { ConsoleExplain(dos, "vantrim: why", ConsoleLevel::kWarning); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestHost host;
    DosMachine dos(host);
    struct Recorder final : ConsoleSink {
      void Show(ConsoleStream, std::string_view text, char level) override {
        copied.emplace_back(text, level);
      }
      std::vector<std::pair<std::string, char>> copied;
    } recorder;
    std::vector<std::pair<std::string, char>>& copied = recorder.copied;
    dos.AttachConsoleSink(recorder);
    dos.HoldConsole();
    ConsoleWrite(dos, "banner\r\n");
    EXPECT_EQ(host.console(), "");
    EXPECT_EQ(copied.size(), 1u);
    c.tell(dos);
    EXPECT_FALSE(dos.consoleHeld());
    EXPECT_EQ(host.console(), "banner\r\n" + c.console);
    ConsoleWrite(dos, "after\r\n");
    EXPECT_EQ(host.console(), "banner\r\n" + c.console + "after\r\n");
    EXPECT_EQ(copied.size(), 3u);
  }
  // A run with nothing to tell drops what it held; one that ends with something releases it.
  testing::TestHost host;
  DosMachine dos(host);
  dos.HoldConsole();
  ConsoleWrite(dos, "banner\r\n");
  dos.DropHeldConsole();
  dos.HoldConsole();
  ConsoleWrite(dos, "second\r\n");
  dos.ReleaseConsole();
  EXPECT_EQ(host.console(), "second\r\n");
}

// Where both streams are one file, a line on standard error after a console text that did not
// end its line starts a line of its own; the console's bytes are as they were.
TEST(ConsoleHoldTest, AnExplanationStartsItsOwnLineWhereTheStreamsAreOneFile) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared);
    testing::TestHost host;
    host.ShareStandardStreams(shared);
    DosMachine dos(host);
    ConsoleWrite(dos, "Error  53 Encountered.\r\nPlease Report", ConsoleLevel::kFault);
    ConsoleExplain(dos, "vantrim: error 53");
    ConsoleExplain(dos, "vantrim: a second line");
    ConsoleWrite(dos, "Exiting...\r\n");
    ConsoleExplain(dos, "vantrim: after a whole line");
    const std::string explanations =
        "vantrim: error 53\nvantrim: a second line\nvantrim: after a whole line\n";
    if (shared) {
      EXPECT_EQ(host.console(),
                "Error  53 Encountered.\r\nPlease Report\nvantrim: error 53\nvantrim: a second "
                "line\nExiting...\r\nvantrim: after a whole line\n");
      EXPECT_EQ(host.errors(), "\n" + explanations);
    } else {
      EXPECT_EQ(host.console(), "Error  53 Encountered.\r\nPlease ReportExiting...\r\n");
      EXPECT_EQ(host.errors(), explanations);
    }
  }
}

TEST(ShellQuotedTest, QuotesWhatTheShellWouldReadOtherwise) {
  struct Case {
    std::string name;
    std::string posix;
    std::string windows;
  };
  const Case cases[] = {
      {"config/areas.bbs", "config/areas.bbs", "config/areas.bbs"},
      {"a-b_c.d,e:f@g%h+i=j", "a-b_c.d,e:f@g%h+i=j", "\"a-b_c.d,e:f@g%h+i=j\""},
      {"config/VANTRIM.$$$", "'config/VANTRIM.$$$'", "config/VANTRIM.$$$"},
      {"my base", "'my base'", "\"my base\""},
      {"echo/*.MSG", "'echo/*.MSG'", "echo/*.MSG"},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"", "''", "\"\""},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(ShellQuoted(c.name), c.windows) << c.name;
#else
    EXPECT_EQ(ShellQuoted(c.name), c.posix) << c.name;
#endif
  }
}

}  // namespace
}  // namespace vantrim
