// SPDX-License-Identifier: GPL-2.0-or-later
// The AreaFix control file: the run's settings and the passwords of the linked nodes.
//
// A line whose first byte is "%" is a comment. Any other line, trimmed, is a keyword, a space
// and a value; a line without a space is passed over. Keywords are folded to upper case (a to
// z only); ADDRESS, NETMAIL, AREASFILE, SYSOP, PASSWORD and FORWARD_QUE are known, any other is
// passed over, and a later line replaces what an earlier one set. Reading stops early once
// every setting is there and a keyword line other than PASSWORD has followed the passwords.
// A UTF-8 byte-order mark at the start is skipped. ADDRESS takes the first word of its value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_context.h"

namespace vantrim {

inline constexpr char kControlFileName[] = "AREAFIX.CTL";

// The control file's name as it is spelt on disk ("areafix.ctl"), for the lines of our own
// that name it; "AREAFIX.CTL" where there is none.
std::string ShownControlFileName(DosMachine& dos);

// A line that a sysop most likely got wrong, told on the console. `failsRun` where the run
// cannot do what the file asks for (a password left unread); a line that only looks like a
// mistake may be a keyword of the tosser's own, and leaves the exit status as it is. With an
// `explanation` (for standard error) the run cannot tell what the file means and ends there,
// before it changes anything.
struct ControlFileWarning {
  std::string text;
  bool failsRun = false;
  std::string explanation;
};

// Fills ctx.settings and ctx.passwordTable and tells the warnings of the file. False after the
// missing-file notice (also for a device or a pipe of that name): the run ends.
bool ReadControlFile(SettingsContext& ctx);

// Takes the lines of a control file's bytes into `settings` and `passwordTable`. Faults 5 for
// an address without "/" or a PASSWORD line without a password, 6 for a number out of range,
// 9 at a 256th password. The lines that look like mistakes go to `warnings` where given:
// - a line that would set a keyword but for a TAB between keyword and value, a colon after
//   the keyword, or a misspelt keyword (at most two letters added, dropped or changed; one
//   for SYSOP);
// - an ADDRESS of more than one word;
// - a PASSWORD line that the early stop leaves unread;
// - an ADDRESS whose first word holds a control byte, which then counts as no ADDRESS.
// Each PASSWORD line not taken (unread, or a near miss) for a node that no read line gives a
// password goes to settings.passwordsInDoubt; a near miss of FORWARD_QUE, while no FORWARD_QUE
// line is read, becomes the forward queue, with settings.queueInDoubtLine naming it. Ending
// warnings (with an explanation): a line after the early stop that would set ADDRESS, NETMAIL,
// AREASFILE, SYSOP or FORWARD_QUE to another value than the one read; an LF alone inside a
// line of a CR LF file, which stops the reading before its first line.
// Warnings and faults name a line as `fileName` + " line " + its number.
void ReadControlLines(std::string_view content, ControlSettings& settings,
                      PasswordTable& passwordTable,
                      std::vector<ControlFileWarning>* warnings = nullptr,
                      std::string_view fileName = kControlFileName);

}  // namespace vantrim
