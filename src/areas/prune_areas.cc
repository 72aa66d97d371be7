#include "areas/prune_areas.h"

#include <string>
#include <vector>

#include "areas/area_cleanup.h"
#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "areas/areas_plan.h"
#include "dos/dos_names.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

constexpr char kTemporaryFileName[] = "VANTRIM.$$$";

// What CommitAreasFile would refuse about the backup name, checked before anything changes:
// fault 76 when its directory is missing, 58 when a directory or a hidden or system file holds
// the name (a hidden one is ours to replace when the areas file is hidden too), 75 when the
// old backup is read-only.
void CheckBackupName(AreasContext& ctx, const Text& backupName) {
  Text backupDirectory = ContainingDirectory(backupName);
  if (!IsDirectory(ctx.dos, backupDirectory)) RaiseFault(kFaultPathNotFound);
  uint8_t areasAttribute = 0;
  ctx.pendingAreas.hiddenBackupAllowed =
      ctx.dos.GetAttributes(ctx.settings.areasFile, areasAttribute) == kDosOk &&
      (areasAttribute & kAttrHidden) != 0;
  uint8_t attribute = 0;
  if (ctx.backupNameWouldBeFree || ctx.dos.GetAttributes(backupName, attribute) != kDosOk) return;
  uint8_t refused = kAttrDirectory | kAttrHidden | kAttrSystem | kAttrVolumeLabel;
  if (ctx.pendingAreas.hiddenBackupAllowed) refused &= ~kAttrHidden;
  if ((attribute & refused) != 0) RaiseFault(kFaultFileExists);
  if ((attribute & kAttrReadOnly) != 0) RaiseFault(kFaultAccessError);
}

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

// The areas file must be ours to replace, as its backup must be: a read-only one is the
// sysop's word that it is not to change.
void CheckAreasFileWritable(AreasContext& ctx, const Text& areasTarget) {
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(areasTarget, attribute) == kDosOk && (attribute & kAttrReadOnly) != 0) {
    RaiseFault(kFaultAccessError);
  }
}

void WriteNewAreasFile(AreasContext& ctx, const AreasPlan& plan, const Text& temporaryName) {
  // A file left under the temporary name by a run that was stopped is ours and goes first,
  // whatever it is: read-only, a link to another file, a second name of the areas file. Only
  // then is the name created afresh, so nothing else is ever written through it.
  (void)ctx.dos.DeleteOwnFile(temporaryName);
  LineWriter writer(ctx.dos, temporaryName, plan.lineEnd, FileCreation::kNew);
  ctx.pendingAreas.temporaryName = temporaryName;
  for (const PlannedLine& line : plan.lines) {
    if (line.action != LineAction::kDrop) writer.WriteLine(line.text);
  }
  writer.Close();
  // The new file is the old one's successor: it keeps its owner and group (so that a run as
  // root leaves it to the tosser's own user) and then its permissions, which a change of
  // owner may clear. Where they cannot be copied the new file keeps the defaults, which loses
  // nothing.
  const Text& areasTarget = ctx.pendingAreas.areasTarget;
  (void)ctx.dos.CopyOwner(areasTarget, temporaryName);
  (void)ctx.dos.CopyPermissions(areasTarget, temporaryName);
}

// `users` holds, for each dropped area in turn, what still uses its directory.
void ActOnPlan(AreasContext& ctx, const AreasPlan& plan, const std::vector<Text>& users) {
  bool toldTableFull = false;
  std::size_t dropped = 0;
  for (const PlannedLine& line : plan.lines) {
    switch (line.action) {
      case LineAction::kCopy:
        break;
      case LineAction::kKeepMalformed:
        ConsoleWarn(ctx.dos, "Keeping malformed line " + line.text);
        break;
      case LineAction::kKeepBadNode:
        ConsoleWarn(ctx.dos, "Keeping " + line.area.areaTag + ": " + line.area.node +
                                 " is not a node address");
        break;
      case LineAction::kKeepTableFull:
        if (!toldTableFull) {
          ConsoleWarn(ctx.dos, "More areas to drop remain for the next run");
          toldTableFull = true;
        }
        break;
      case LineAction::kDrop:
        ctx.droppedAreaTable.Append(line.area);
        ConsoleWrite(ctx.dos, "Deleting " + line.area.areaTag + " from " + line.area.node + "\r\n");
        CleanAreaDirectory(ctx, line.area.directory, users[dropped++]);
        break;
    }
  }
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
    ConsoleWrite(ctx.dos, "Could not find Areas file " + areasFile + "\r\nExiting...");
    return false;
  }
  const Text backupName = BackupNameFor(areasFile);
  if (IsOwnBackup(ctx, areasFile, backupName)) {
    ConsoleWrite(ctx.dos, EscapeControlBytes("Areas file " + areasFile +
                                             " would be its own backup " + backupName) +
                              "\r\nExiting...");
    return false;
  }
  CheckAreasFileWritable(ctx, areasTarget);
  CheckBackupName(ctx, backupName);

  const Text content = ReadTextFileBytes(ctx.dos, areasFile);
  const AreasPlan plan = PlanAreasFile(content, ctx.forwardQueueList);
  if (plan.dropCount > 0 && !NetmailDirectoryExists(ctx)) {
    ConsoleWrite(ctx.dos,
                 EscapeControlBytes("Could not find Netmail directory " + ctx.settings.netmailDir) +
                     "\r\nExiting...");
    return false;
  }
  ctx.pendingAreas.backupName = backupName;
  ctx.pendingAreas.areasTarget = areasTarget;
  if (!ctx.options.dryRun) {
    WriteNewAreasFile(ctx, plan, TemporaryAreasFileName(areasTarget));
  } else {
    // Where a run would write it: the cleanup keeps its directory, in a dry run too.
    ctx.pendingAreas.temporaryName = TemporaryAreasFileName(areasTarget);
  }
  std::vector<DroppedArea> dropped;
  for (const PlannedLine& line : plan.lines) {
    if (line.action == LineAction::kDrop) dropped.push_back(line.area);
  }
  ActOnPlan(ctx, plan, FindDirectoryUsers(ctx, content, dropped));
  ctx.pendingAreas.ready = !ctx.options.dryRun;
  return true;
}

}  // namespace vantrim
