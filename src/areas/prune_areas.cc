#include "areas/prune_areas.h"

#include <string>
#include <vector>

#include "areas/area_cleanup.h"
#include "areas/area_paths.h"
#include "areas/areas_commit.h"
#include "areas/areas_context.h"
#include "areas/areas_pass.h"
#include "areas/areas_plan.h"
#include "dos/dos_names.h"
#include "settings/control_file.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

constexpr char kTemporaryFileName[] = "VANTRIM.$$$";

bool IsOwnBackup(AreasContext& ctx, const Text& areasFile, const Text& backupName) {
  Text a = areasFile;
  Text b = backupName;
  UpperCaseInPlace(a);
  UpperCaseInPlace(b);
  return a == b || (!ctx.backupNameWouldBeFree && ctx.dos.SameFile(areasFile, backupName));
}

// The netmail directory must exist before any area directory goes, or the report and the
// requests would be lost after the areas are.
bool NetmailDirectoryExists(AreasContext& ctx) {
  Text directory = ctx.settings.netmailDir;
  while (directory.size() > 1 && IsDosSeparator(directory.back()) &&
         directory[directory.size() - 2] != ':') {
    directory.pop_back();
  }
  return !directory.empty() && IsDirectory(ctx.dos, directory);
}

void WriteNewAreasFile(AreasContext& ctx, LineFileReader& reader, const Text& temporaryName,
                       AreasPassResult& result) {
  // A file left under the temporary name by a run that was stopped is ours and goes first,
  // whatever it is: read-only, a link to another file, a second name of the areas file. Only
  // then is the name created afresh, so nothing else is ever written through it.
  (void)ctx.dos.DeleteOwnFile(temporaryName);
  LineWriter writer(ctx.dos, temporaryName, reader.lineEnd(), FileCreation::kNew);
  ctx.pendingAreas.temporaryName = temporaryName;
  result = StreamAreasFile(ctx, reader, &writer);
  writer.Close();
  // The new file is the old one's successor: it keeps its owner and group (so that a run as
  // root leaves it to the tosser's own user) and then its permissions, which a change of
  // owner may clear. Where they cannot be copied the new file keeps the defaults, which loses
  // nothing.
  const Text& areasTarget = ctx.pendingAreas.areasTarget;
  (void)ctx.dos.CopyOwner(areasTarget, temporaryName);
  (void)ctx.dos.CopyPermissions(areasTarget, temporaryName);
}

void DropArea(AreasContext& ctx, const DroppedArea& area, const Text& usedBy) {
  ctx.droppedAreaTable.Append(area);
  ConsoleWrite(ctx.dos, "Deleting " + area.areaTag + " from " + area.node + "\r\n",
               ctx.options.dryRun ? ConsoleLevel::kInfo : ConsoleLevel::kChange);
  CleanAreaDirectory(ctx, area.directory, usedBy);
}

// Drops the areas the pass found, each with its console line and its cleanup, and tells the
// warnings, all in the order of the areas file: where there are any, the file is read once
// more to tell them between the dropped areas. `users` holds, for each dropped area in turn, what
// still uses its directory.
void ActOnPass(AreasContext& ctx, const AreasPassResult& pass, const std::vector<Text>& users) {
  std::size_t next = 0;  // the next area to drop
  if (pass.warnings > 0) {
    LineFileReader reader(ctx.dos, ctx.settings.areasFile);
    AreasPlanner planner(ctx.forwardQueueList);
    PassWarnings warnings;
    std::size_t told = 0;
    std::string_view line;
    DroppedArea area;
    while (told < pass.warnings && reader.NextLine(line)) {
      const std::string_view trimmed = TrimmedView(line);
      const LineAction action = planner.Decide(trimmed, area);
      if (action == LineAction::kCopy || action == LineAction::kDrop) continue;
      const std::string warning = warnings.For(action, trimmed, area);
      if (warning.empty()) continue;
      while (next < pass.drops.size() && pass.drops[next].warningsBefore <= told) {
        DropArea(ctx, pass.drops[next].area, users[next]);
        ++next;
      }
      ConsoleWarn(ctx.dos, warning);
      ++told;
    }
  }
  for (; next < pass.drops.size(); ++next) DropArea(ctx, pass.drops[next].area, users[next]);
}

// The line on standard error after a "Could not find" notice: the control-file line that is
// missing, or the name that was looked for and why it was not found.
void ExplainMissing(AreasContext& ctx, const Text& name, std::string_view what,
                    std::string_view keyword) {
  const std::string control = std::string(" line of ") + kControlFileName;
  if (name.empty()) {
    ConsoleExplain(ctx.dos, std::string("vantrim: ") + kControlFileName + " has no " +
                                std::string(keyword) + " line: add one that names the " +
                                std::string(what));
    return;
  }
  uint8_t attribute = 0;
  const DosError error = ctx.dos.GetAttributes(name, attribute);
  const std::string reason = error != kDosOk                  ? ctx.dos.FailureReason(error)
                             : (attribute & kAttrSystem) != 0 ? "a device or pipe, not a file"
                                                              : "not a directory";
  ConsoleExplain(ctx.dos, "vantrim: cannot find the " + std::string(what) + " " +
                              ShownName(ctx.dos, name) + " (" + reason + "): correct the " +
                              std::string(keyword) + control + ", or create it");
}

}  // namespace

Text TemporaryAreasFileName(std::string_view areasFile) {
  return DirectoryPart(areasFile) + kTemporaryFileName;
}

bool PruneAreasFile(AreasContext& ctx) {
  ctx.droppedAreaTable.Clear();
  const Text& areasFile = ctx.settings.areasFile;
  int16_t found = 0;
  ctx.files.FileExists(areasFile + '\0', found);
  // A device or a pipe opens, but holds no areas file to replace.
  const Text areasTarget = ctx.dos.ResolveLinks(areasFile);
  uint8_t attribute = 0;
  if (found != 0 && ctx.dos.GetAttributes(areasTarget, attribute) == kDosOk &&
      (attribute & kAttrSystem) != 0) {
    found = 0;
  }
  if (found == 0) {
    ConsoleWrite(ctx.dos, "Could not find Areas file " + areasFile + "\r\nExiting...",
                 ConsoleLevel::kFault);
    ExplainMissing(ctx, areasFile, "areas file", "AREASFILE");
    return false;
  }
  const Text backupName = BackupNameFor(areasFile);
  if (IsOwnBackup(ctx, areasFile, backupName)) {
    ConsoleWrite(ctx.dos,
                 EscapeControlBytes("Areas file " + ShownName(ctx.dos, areasFile) +
                                    " would be its own backup " + ShownName(ctx.dos, backupName)) +
                     "\r\nExiting...",
                 ConsoleLevel::kFault);
    ConsoleExplain(ctx.dos, "vantrim: the backup of " + ShownName(ctx.dos, areasFile) +
                                " would replace the areas file itself: give it another "
                                "extension than .BAK in the AREASFILE line of AREAFIX.CTL");
    return false;
  }
  CheckCommitPossible(ctx, areasTarget, backupName);

  ctx.pendingAreas.backupName = backupName;
  ctx.pendingAreas.areasTarget = areasTarget;
  AreasPassResult pass;
  {
    LineFileReader reader(ctx.dos, areasFile);
    if (ctx.options.dryRun) {
      pass = StreamAreasFile(ctx, reader, nullptr);
    } else {
      WriteNewAreasFile(ctx, reader, TemporaryAreasFileName(areasTarget), pass);
    }
  }
  if (!pass.drops.empty() && !NetmailDirectoryExists(ctx)) {
    DiscardAreasFile(ctx);
    ConsoleWrite(ctx.dos,
                 EscapeControlBytes("Could not find Netmail directory " + ctx.settings.netmailDir) +
                     "\r\nExiting...",
                 ConsoleLevel::kFault);
    ExplainMissing(ctx, ctx.settings.netmailDir, "netmail directory", "NETMAIL");
    return false;
  }
  if (ctx.options.dryRun) {
    // Where a run would write it: the cleanup keeps its directory, in a dry run too.
    ctx.pendingAreas.temporaryName = TemporaryAreasFileName(areasTarget);
  }
  std::vector<DroppedArea> dropped;
  for (const FoundDrop& drop : pass.drops) dropped.push_back(drop.area);
  ActOnPass(ctx, pass, FindDirectoryUsers(ctx, areasFile, dropped));
  ctx.pendingAreas.ready = !ctx.options.dryRun;
  return true;
}

}  // namespace vantrim
