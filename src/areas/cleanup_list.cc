// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/cleanup_list.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "areas/area_cleanup.h"
#include "areas/area_line.h"
#include "areas/area_paths.h"
#include "areas/areas_backup.h"
#include "areas/areas_context.h"
#include "areas/areas_plan.h"
#include "dos/dos_names.h"
#include "settings/numbers.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

// The list is the areas file's own: its name on disk and this suffix, beside it, so that two
// areas files sharing a directory never take each other's list.
constexpr char kListSuffix[] = ".vantrim-dirs";
// The name that earlier versions gave the list, the same for every areas file of a directory.
constexpr char kOldListFileName[] = "VANTRIM.DIR";

std::string IdentityText(const HostFileId& id) {
  return std::to_string(id.volume) + " " + std::to_string(id.file);
}

// The identity of the file a host path leads to, as text; "" when it names nothing.
std::string IdentityOf(DosMachine& dos, const HostPath& path) {
  HostFileId id;
  if (dos.host().Identify(path, id) != kDosOk) return "";
  return IdentityText(id);
}

// A list under the old fixed name may be any areas file's of the directory: it is left as it
// stands, and told once, with what the sysop can do about it.
void WarnOfOldList(AreasContext& ctx, const HostPath& areasTarget) {
  const HostPath oldList = ctx.dos.Beside(areasTarget, kOldListFileName);
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(oldList, attribute) != kDosOk) return;
  const std::string shown = ShownName(oldList);
  ConsoleWarn(ctx.dos, "Leaving " + shown +
                           ", a list of directories to clean that an older Vantrim left: see to "
                           "the directories it lists, then remove it (" +
                           RemoveCommand(shown) + ")");
  ctx.outcome.Fail();
}

// Whether `name` names an existing file or directory; faults on a system error.
bool Exists(AreasContext& ctx, const Text& name) {
  uint8_t attribute = 0;
  const DosError error = ctx.dos.GetAttributes(name, attribute);
  RaiseUnlessAnswer(ctx, name, error);
  return error == kDosOk;
}

// The identity of what `name` leads to; false when it names nothing. Faults on a system error.
bool Identify(AreasContext& ctx, const Text& name, HostFileId& id) {
  const DosError error = ctx.dos.host().Identify(ctx.dos.ToHostPath(name), id);
  RaiseUnlessAnswer(ctx, name, error);
  return error == kDosOk;
}

// For each listed directory, whether a passthrough line of the backup (the areas file as it
// stood before the stopped run put its own in place) names it: only such a directory was an
// area's that the stopped run dropped.
std::vector<bool> NamedInBackup(AreasContext& ctx, const Text& backupName,
                                const std::vector<Text>& directories) {
  std::vector<bool> named(directories.size(), false);
  if (!Exists(ctx, backupName)) return named;
  LineFileReader reader(ctx.dos, backupName);
  std::string_view line;
  const AreaLineForm& form = AreasFileForm(ctx.settings);
  while (reader.NextLine(line)) {
    const AreaLine record = form.Parse(TrimmedView(line));
    if (record.kind != AreaLineKind::kPassthrough) continue;
    for (std::size_t i = 0; i < directories.size(); ++i) {
      if (EqualIgnoringCase(record.directory, directories[i])) named[i] = true;
    }
  }
  return named;
}

// The directories above each listed directory, by identity, up to the root.
std::vector<std::pair<HostFileId, std::size_t>> DirectoriesAbove(
    AreasContext& ctx, const std::vector<Text>& directories) {
  constexpr int kMostLevels = 128;
  std::vector<std::pair<HostFileId, std::size_t>> above;
  for (std::size_t i = 0; i < directories.size(); ++i) {
    Text candidate = directories[i];
    HostFileId id;
    if (!Identify(ctx, candidate, id)) continue;
    for (int level = 0; level < kMostLevels; ++level) {
      Text parent = candidate + "\\..";
      HostFileId parentId;
      if (!Identify(ctx, parent, parentId) || parentId == id) {
        break;  // the root: nothing above
      }
      above.emplace_back(parentId, i);
      candidate = std::move(parent);
      id = parentId;
    }
  }
  return above;
}

// Plans the cleanup of each listed directory that a normal cleanup would remove, checked
// again against the backup and against the areas file as it now stands (a line added since may
// name one, stand in it or hold it); `emptied` gets those found empty. The others stay, warned.
void PlanListedCleanups(AreasContext& ctx, const std::vector<Text>& directories,
                        std::vector<Text>& emptied) {
  const std::vector<bool> named =
      NamedInBackup(ctx, BackupNameFor(ctx.settings.areasFile), directories);
  const auto above = DirectoriesAbove(ctx, directories);
  std::vector<Text> holders(directories.size());
  DirectoryUsers users(ctx);
  for (const Text& directory : directories) users.AddArea({directory, "", ""});
  {
    LineFileReader reader(ctx.dos, ctx.settings.areasFile);
    const AreaLineForm& form = AreasFileForm(ctx.settings);
    std::string_view line;
    while (reader.NextLine(line)) {
      const AreaLine record = form.Parse(TrimmedView(line));
      users.CheckLine(record);
      const std::string_view path = record.path;
      HostFileId id;
      if (above.empty() || path.empty() || !Identify(ctx, Text(path), id)) {
        continue;
      }
      for (const auto& [holder, index] : above) {
        if (holder == id && holders[index].empty()) holders[index] = Text(path);
      }
    }
  }
  for (std::size_t i = 0; i < directories.size(); ++i) {
    const Text& directory = directories[i];
    if (!Exists(ctx, directory)) continue;  // gone already: nothing to tell
    if (!named[i]) {
      WarnNotRemoving(ctx, directory,
                      "a stopped run listed it, but no passthrough line of " +
                          ShownName(ctx.dos, BackupNameFor(ctx.settings.areasFile)) + " names it");
      continue;
    }
    if (!holders[i].empty() && users.UserOf(i).empty()) {
      WarnNotRemoving(ctx, directory,
                      "the areas file still uses " + holders[i] + ", which holds it");
      continue;
    }
    if (PlanAreaCleanup(ctx, directory, users.UserOf(i), CleanupOrigin::kStoppedRun) ==
        kDosNoMoreFiles) {
      emptied.push_back(directory);
    }
  }
}

}  // namespace

HostPath CleanupListName(DosMachine& dos, const HostPath& areasTarget) {
  return BesideWithSuffix(dos, areasTarget, kListSuffix);
}

void WriteCleanupList(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  if (ctx.plannedCleanups.empty()) return;
  const HostPath listName = CleanupListName(ctx.dos, pending.areasTarget);
  // One left by a stopped run of this areas file (its name tells) goes first; the name is then
  // made afresh.
  (void)ctx.dos.DeleteOwnFile(listName);
  pending.cleanupListName = listName;
  LineWriter writer(ctx.dos, listName, LineEnd::kCrLf, FileCreation::kNew);
  writer.WriteLine(IdentityOf(ctx.dos, pending.temporaryName));
  for (const Text& directory : ctx.plannedCleanups) writer.WriteLine(directory);
  writer.Close();
  SyncBeforeCommit(ctx.dos, listName);
}

void RemoveCleanupList(AreasContext& ctx) {
  HostPath& listName = ctx.pendingAreas.cleanupListName;
  if (listName.empty()) return;
  const DosError error = ctx.dos.DeleteOwnFile(listName);
  if (error == kDosOk) {
    SyncAfterChange(ctx, listName, "its removal");
  } else if (error != kDosFileNotFound) {
    // Harmless (the next run finds every listed directory gone and removes the list), but the
    // run has left a file behind, so it does not end as one that did the whole job.
    ConsoleWarn(ctx.dos, "Could not remove " + ShownName(listName) + " (error " +
                             std::to_string(FaultForDosError(FileOperation::kDelete, error)) +
                             "); the next run removes it");
    ctx.outcome.Fail();
  }
  listName.clear();
}

StoppedCleanup PlanStoppedCleanup(AreasContext& ctx) {
  StoppedCleanup plan;
  const Text& areasFile = ctx.settings.areasFile;
  if (areasFile.empty()) return plan;
  const HostPath& areasTarget = ctx.AreasTarget();
  WarnOfOldList(ctx, areasTarget);
  const HostPath listName = CleanupListName(ctx.dos, areasTarget);
  uint8_t attribute = 0;
  const DosError found = ctx.dos.GetAttributes(listName, attribute);
  RaiseUnlessAnswer(ctx, listName, found);
  if (found != kDosOk) return plan;
  std::vector<Text>& directories = plan.directories;
  Text identity;
  {
    LineFileReader list(ctx.dos, listName);
    list.NextLine(identity);
    Text directory;
    while (list.NextLine(directory)) directories.push_back(directory);
  }
  plan.listName = listName;
  // Only a list whose areas file is in place lists directories to clean; one that could not be
  // looked at is no answer.
  HostFileId inPlace;
  const DosError identified = ctx.dos.host().Identify(areasTarget, inPlace);
  RaiseUnlessAnswer(ctx, areasTarget, identified);
  if (identified == kDosOk && IdentityText(inPlace) == identity) {
    PlanListedCleanups(ctx, directories, plan.emptied);
  }
  return plan;
}

void DescribeStoppedCleanup(AreasContext& ctx, const StoppedCleanup& plan) {
  if (plan.listName.empty()) return;
  // Each removal is told by its plan; the run's own cleanups look past the directories, as
  // they find them gone.
  ConsoleInform(ctx.dos, "Would remove " + ShownName(plan.listName) + ": a stopped run left it");
  ctx.plannedCleanups.clear();
}

void FinishStoppedCleanup(AreasContext& ctx, const StoppedCleanup& plan) {
  if (plan.listName.empty()) return;
  const HostPath& listName = plan.listName;
  const std::vector<Text>& emptied = plan.emptied;
  for (const Text& directory : plan.directories) {
    const auto listed = [&directory](const std::vector<Text>& names) {
      return std::find(names.begin(), names.end(), directory) != names.end();
    };
    if (listed(ctx.plannedCleanups) || listed(emptied)) {
      ConsoleLine(ctx.dos,
                  "Removing directory " + ShownName(ctx.dos, directory) + ", left by a stopped run",
                  ConsoleLevel::kChange);
    }
  }
  // Listed, they held files: empty now, the stopped run had emptied them.
  for (const Text& directory : emptied) (void)ctx.dos.RemoveDirectory(directory);
  // Gone now: the run's own cleanups find them so, and check what stays again.
  ctx.directoriesToRemove.clear();
  if (!RemovePlannedDirectories(ctx)) {
    ctx.stoppedCleanupUnfinished = true;
  } else if (ctx.dos.DeleteOwnFile(listName) == kDosOk) {
    SyncAfterChange(ctx, listName, "its removal");
  }
}

}  // namespace vantrim
