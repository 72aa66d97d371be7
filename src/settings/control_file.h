// The AreaFix control file: the run's settings and the passwords of the linked nodes.
//
// A line whose first byte is "%" is a comment. Any other line, trimmed, is a keyword, a space
// and a value; a line without a space is passed over. Keywords are folded to upper case (a to
// z only); ADDRESS, NETMAIL, AREASFILE, SYSOP, PASSWORD and FORWARD_QUE are known, any other is
// passed over, and a later line replaces what an earlier one set. Reading stops early once
// every setting is there and a keyword line other than PASSWORD has followed the passwords.
#pragma once

#include <string_view>

#include "settings/settings_context.h"

namespace vantrim {

inline constexpr char kControlFileName[] = "AREAFIX.CTL";

// Fills ctx.settings and ctx.passwordTable. False after the missing-file notice: the run ends.
bool ReadControlFile(SettingsContext& ctx);

// Takes the lines of a control file's bytes into `settings` and `passwordTable`. Faults 5 for
// an address without "/" or a PASSWORD line without a password, 6 for a number out of range,
// 9 at a 256th password.
void ReadControlLines(std::string_view content, ControlSettings& settings,
                      PasswordTable& passwordTable);

}  // namespace vantrim
