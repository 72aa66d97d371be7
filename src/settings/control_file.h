// The AreaFix control file: the run's settings and the passwords of the linked nodes.
#pragma once

namespace vantrim {

struct RunContext;

inline constexpr char kControlFileName[] = "AREAFIX.CTL";

// Fills ctx.settings and ctx.passwordTable. False after the missing-file notice: the run ends.
bool ReadControlFile(RunContext& ctx);

}  // namespace vantrim
