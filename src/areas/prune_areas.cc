#include "areas/prune_areas.h"

#include <string>
#include <vector>

#include "areas/areas_context.h"
#include "areas/areas_plan.h"
#include "dos/dos_names.h"
#include "settings/control_file.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/file_operations.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

constexpr char kTemporaryFileName[] = "VANTRIM.$$$";

// The directory part of a DOS name, with its last separator ("" when there is none).
Text DirectoryPart(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && !IsDosSeparator(name[end - 1]) && name[end - 1] != ':') --end;
  return Text(name.substr(0, end));
}

// The directory that holds a DOS name, as a name of its own ("." for the working directory).
Text ContainingDirectory(std::string_view name) {
  Text directory = DirectoryPart(name);
  if (directory.empty()) return ".";
  if (directory.size() > 1 && IsDosSeparator(directory.back()) &&
      directory[directory.size() - 2] != ':') {
    directory.pop_back();
  }
  return directory;
}

bool IsDirectory(DosMachine& dos, std::string_view name) {
  uint8_t attribute = 0;
  return dos.GetAttributes(name, attribute) == kDosOk && (attribute & kAttrDirectory) != 0;
}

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
  if (ctx.dos.GetAttributes(backupName, attribute) != kDosOk) return;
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
  return a == b || ctx.dos.SameFile(areasFile, backupName);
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
  // The new file keeps what the sysop allowed on the old one; where that cannot be copied
  // the new file keeps the default bits, which loses nothing.
  (void)ctx.dos.CopyPermissions(ctx.settings.areasFile, temporaryName);
}

// Whether `directory` is `inner` or one of the directories above it.
bool IsOrHolds(AreasContext& ctx, const Text& directory, const Text& inner) {
  constexpr int kMostLevels = 128;
  Text candidate = inner;
  for (int level = 0; level < kMostLevels; ++level) {
    if (ctx.dos.SameFile(directory, candidate)) return true;
    Text parent = candidate + "\\..";
    if (ctx.dos.SameFile(parent, candidate)) return false;  // the root: nothing above
    candidate = std::move(parent);
  }
  return false;
}

// Why an area's directory must be left alone, or "" when it may be cleaned.
std::string ProtectedBecause(AreasContext& ctx, const Text& directory) {
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(directory, attribute) == kDosOk && (attribute & kAttrDirectory) == 0) {
    return "it is not a directory";  // a file, or a link that would lead the cleanup elsewhere
  }
  if (ctx.dos.SameFile(directory, "\\")) return "it is a root directory";
  if (ctx.dos.SameFile(directory, ".")) return "it is the working directory";
  if (IsOrHolds(ctx, directory, ".")) return "it holds the working directory";
  const Text& netmail = ctx.settings.netmailDir;
  if (!netmail.empty() && ctx.dos.SameFile(directory, netmail)) {
    return "it is the netmail directory";
  }
  if (!netmail.empty() && IsOrHolds(ctx, directory, netmail)) {
    return "it holds the netmail directory";
  }
  const Text ownFiles[] = {kControlFileName, ctx.settings.areasFile, ctx.pendingAreas.backupName,
                           ctx.settings.forwardQueueFile, ctx.pendingAreas.temporaryName};
  for (const Text& file : ownFiles) {
    if (file.empty()) continue;
    if (IsOrHolds(ctx, directory, ContainingDirectory(file))) return "it holds " + file;
  }
  return "";
}

void Warn(AreasContext& ctx, const std::string& line) { ConsoleWrite(ctx.dos, line + "\r\n"); }

// Deletes the files of a dropped area's directory and then the directory, when a search with
// attribute 0 finds a file in it.
void CleanAreaDirectory(AreasContext& ctx, const Text& directory) {
  if (directory.empty()) return;
  const std::string reason = ProtectedBecause(ctx, directory);
  if (!reason.empty()) {
    Warn(ctx, "Not removing directory " + directory + ": " + reason);
    ctx.runFailed = true;  // the sysop has a directory to see to
    return;
  }
  Text pattern = directory;
  if (!IsDosSeparator(pattern.back())) pattern += '\\';
  pattern += "*.*";
  int16_t found = 0;
  ctx.files.FindFirst(pattern + '\0', 0, found);
  if (found != 0) return;
  if (ctx.options.dryRun) return;
  int fault = TryDeleteByPattern(ctx.dos, pattern);
  if (fault == 0) fault = TryRemoveDirectory(ctx.dos, directory);
  if (fault != 0) {
    Warn(ctx, "Could not remove directory " + directory + " (error " + std::to_string(fault) + ")");
    ctx.runFailed = true;
  }
}

// A byte-for-byte copy under a new name, for hosts where a file cannot have a second name.
void CopyFile(DosMachine& dos, const Text& from, const Text& to) {
  int16_t source = 0;
  RaiseIfFailed(FileOperation::kOpenRead, dos.OpenFile(from, 0, source));
  Text bytes;
  uint8_t buffer[16384];
  std::size_t done = 0;
  DosError error = kDosOk;
  while ((error = dos.ReadFile(source, buffer, sizeof buffer, done)) == kDosOk && done > 0) {
    bytes.append(reinterpret_cast<const char*>(buffer), done);
  }
  dos.CloseFile(source);
  RaiseIfFailed(FileOperation::kReadWrite, error);
  int16_t target = 0;
  RaiseIfFailed(FileOperation::kCreate, dos.CreateNewFile(to, 0, target));
  error = dos.WriteFile(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), done);
  if (error == kDosOk && done != bytes.size()) error = kDosDiskFull;
  if (error == kDosOk) error = dos.CommitFile(target);
  dos.CloseFile(target);
  RaiseIfFailed(FileOperation::kReadWrite, error);
}

void ActOnPlan(AreasContext& ctx, const AreasPlan& plan) {
  bool toldTableFull = false;
  for (const PlannedLine& line : plan.lines) {
    switch (line.action) {
      case LineAction::kCopy:
        break;
      case LineAction::kKeepMalformed:
        Warn(ctx, "Keeping malformed line " + line.text);
        break;
      case LineAction::kKeepBadNode:
        Warn(ctx,
             "Keeping " + line.area.areaTag + ": " + line.area.node + " is not a node address");
        break;
      case LineAction::kKeepTableFull:
        if (!toldTableFull) {
          Warn(ctx, "More areas to drop remain for the next run");
          toldTableFull = true;
        }
        break;
      case LineAction::kDrop:
        ctx.droppedAreaTable.Append(line.area);
        ConsoleWrite(ctx.dos, "Deleting " + line.area.areaTag + " from " + line.area.node + "\r\n");
        CleanAreaDirectory(ctx, line.area.directory);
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
  if (found == 0) {
    ConsoleWrite(ctx.dos, "Could not find Areas file " + areasFile + "\r\nExiting...");
    return false;
  }
  const Text backupName = BackupNameFor(areasFile);
  if (IsOwnBackup(ctx, areasFile, backupName)) {
    ConsoleWrite(ctx.dos, "Areas file " + areasFile + " would be its own backup " + backupName +
                              "\r\nExiting...");
    return false;
  }
  CheckBackupName(ctx, backupName);

  const AreasPlan plan = PlanAreasFile(ReadTextFileBytes(ctx.dos, areasFile), ctx.forwardQueueList);
  if (plan.dropCount > 0 && !NetmailDirectoryExists(ctx)) {
    ConsoleWrite(ctx.dos,
                 "Could not find Netmail directory " + ctx.settings.netmailDir + "\r\nExiting...");
    return false;
  }
  ctx.pendingAreas.backupName = backupName;
  if (!ctx.options.dryRun) {
    WriteNewAreasFile(ctx, plan, TemporaryAreasFileName(areasFile));
  }
  ActOnPlan(ctx, plan);
  ctx.pendingAreas.ready = !ctx.options.dryRun;
  return true;
}

bool CommitAreasFile(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  if (!pending.ready) return true;
  DosMachine& dos = ctx.dos;
  const Text& areasFile = ctx.settings.areasFile;

  // The old backup goes only now, when the new areas file is complete.
  // A backup found without regard to case keeps the name it has on disk.
  Text backupName = pending.backupName;
  int16_t found = 0;
  ctx.files.FindFirst(backupName + '\0', pending.hiddenBackupAllowed ? kAttrHidden : 0, found);
  if (found == 0) {
    // The host path's last part as it stands on disk, also where the host finds names itself.
    Text onDisk;
    ctx.files.FoundHostName(onDisk);
    backupName = dos.HostPath(backupName);
    if (!onDisk.empty()) {
      backupName = backupName.substr(0, backupName.find_last_of("/:") + 1) + onDisk;
    }
    if (pending.hiddenBackupAllowed) {
      RaiseIfFailed(FileOperation::kDelete, dos.DeleteFile(backupName));
    } else {
      DeleteByPattern(dos, backupName);
    }
  }

  // The old content takes the backup name while it still stands under its own, so the areas
  // path is never without a complete file.
  DosError error = dos.LinkFile(areasFile, backupName);
  if (error == kDosFileExists) RaiseFault(kFaultFileExists);
  if (error != kDosOk) CopyFile(dos, areasFile, backupName);
  (void)dos.SyncDirectoryOf(backupName);

  RaiseIfFailed(FileOperation::kRename, dos.ReplaceFile(pending.temporaryName, areasFile));
  (void)dos.SyncDirectoryOf(areasFile);
  pending.ready = false;
  pending.temporaryName.clear();
  return true;
}

void DiscardAreasFile(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  if (!pending.temporaryName.empty()) (void)ctx.dos.DeleteFile(pending.temporaryName);
  pending.temporaryName.clear();
  pending.ready = false;
}

}  // namespace vantrim
