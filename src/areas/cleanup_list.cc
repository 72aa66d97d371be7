// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/cleanup_list.h"

#include <string>
#include <vector>

#include "areas/area_cleanup.h"
#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "settings/numbers.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

constexpr char kListFileName[] = "VANTRIM.DIR";

std::string IdentityText(const HostFileId& id) {
  return std::to_string(id.volume) + " " + std::to_string(id.file);
}

// The identity of the file a host path leads to, as text; "" when it names nothing.
std::string IdentityOf(DosMachine& dos, const HostPath& path) {
  HostFileId id;
  if (dos.host().Identify(path, id) != kDosOk) return "";
  return IdentityText(id);
}

// Plans the cleanup of each listed directory, checked again against the areas file as it now
// stands (a line added since may name one); `emptied` gets those found empty.
void PlanListedCleanups(AreasContext& ctx, const std::vector<Text>& directories,
                        std::vector<Text>& emptied) {
  DirectoryUsers users(ctx);
  for (const Text& directory : directories) users.AddArea({directory, "", ""});
  {
    LineFileReader reader(ctx.dos, ctx.settings.areasFile);
    std::string_view line;
    while (reader.NextLine(line)) users.CheckLine(TrimmedView(line));
  }
  for (std::size_t i = 0; i < directories.size(); ++i) {
    if (PlanAreaCleanup(ctx, directories[i], users.UserOf(i)) == kDosNoMoreFiles) {
      emptied.push_back(directories[i]);
    }
  }
}

}  // namespace

HostPath CleanupListName(DosMachine& dos, const HostPath& areasTarget) {
  return dos.Beside(areasTarget, kListFileName);
}

void WriteCleanupList(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  if (ctx.plannedCleanups.empty()) return;
  const HostPath listName = CleanupListName(ctx.dos, pending.areasTarget);
  // One left by a stopped run is ours and goes first; the name is then made afresh.
  (void)ctx.dos.DeleteOwnFile(listName);
  pending.cleanupListName = listName;
  LineWriter writer(ctx.dos, listName, LineEnd::kCrLf, FileCreation::kNew);
  writer.WriteLine(IdentityOf(ctx.dos, pending.temporaryName));
  for (const Text& directory : ctx.plannedCleanups) writer.WriteLine(directory);
  writer.Close();
  (void)ctx.dos.SyncDirectoryOf(listName);
}

void RemoveCleanupList(AreasContext& ctx) {
  HostPath& listName = ctx.pendingAreas.cleanupListName;
  if (listName.empty()) return;
  const DosError error = ctx.dos.DeleteOwnFile(listName);
  if (error == kDosOk) {
    (void)ctx.dos.SyncDirectoryOf(listName);
  } else if (error != kDosFileNotFound) {
    // Harmless (the next run finds every listed directory gone and removes the list), but the
    // run has left a file behind, so it does not end as one that did the whole job.
    ConsoleWarn(ctx.dos, "Could not remove " + ShownName(listName) + " (error " +
                             std::to_string(FaultForDosError(FileOperation::kDelete, error)) +
                             "); the next run removes it");
    ctx.runFailed = true;
  }
  listName.clear();
}

void FinishStoppedCleanup(AreasContext& ctx) {
  const Text& areasFile = ctx.settings.areasFile;
  if (areasFile.empty()) return;
  const HostPath areasTarget = ctx.dos.ResolveLinks(areasFile);
  const HostPath listName = CleanupListName(ctx.dos, areasTarget);
  uint8_t attribute = 0;
  if (ctx.dos.GetAttributes(listName, attribute) != kDosOk) return;
  std::vector<Text> directories;
  Text identity;
  {
    LineFileReader list(ctx.dos, listName);
    list.NextLine(identity);
    Text directory;
    while (list.NextLine(directory)) directories.push_back(directory);
  }
  std::vector<Text> emptied;
  // Only a list whose areas file is in place lists directories to clean.
  if (const std::string inPlace = IdentityOf(ctx.dos, areasTarget);
      !inPlace.empty() && inPlace == identity) {
    PlanListedCleanups(ctx, directories, emptied);
  }
  if (ctx.options.dryRun) {  // told above; nothing is done
    ctx.plannedCleanups.clear();
    return;
  }
  // Listed, they held files: empty now, the stopped run had emptied them.
  for (const Text& directory : emptied) (void)ctx.dos.RemoveDirectory(directory);
  if (RemovePlannedDirectories(ctx) && ctx.dos.DeleteOwnFile(listName) == kDosOk) {
    (void)ctx.dos.SyncDirectoryOf(listName);
  }
}

}  // namespace vantrim
