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

// The identity of the file a DOS name leads to, as text; "" when it names nothing.
std::string IdentityOf(DosMachine& dos, std::string_view name) {
  HostFileId id;
  if (dos.host().Identify(dos.HostPath(name), id) != kDosOk) return "";
  return IdentityText(id);
}

bool Exists(DosMachine& dos, std::string_view name) {
  uint8_t attribute = 0;
  return dos.GetAttributes(name, attribute) == kDosOk;
}

}  // namespace

Text CleanupListName(std::string_view areasTarget) {
  return DirectoryPart(areasTarget) + kListFileName;
}

void WriteCleanupList(AreasContext& ctx) {
  PendingAreasFile& pending = ctx.pendingAreas;
  if (ctx.plannedCleanups.empty()) return;
  const Text listName = CleanupListName(pending.areasTarget);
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
  Text& listName = ctx.pendingAreas.cleanupListName;
  if (listName.empty()) return;
  const DosError error = ctx.dos.DeleteOwnFile(listName);
  if (error == kDosOk) {
    (void)ctx.dos.SyncDirectoryOf(listName);
  } else if (error != kDosFileNotFound) {
    // Harmless (the next run finds every listed directory gone and removes the list), but the
    // run has left a file behind, so it does not end as one that did the whole job.
    ConsoleWarn(ctx.dos, "Could not remove " + ShownName(ctx.dos, listName) + " (error " +
                             std::to_string(FaultForDosError(FileOperation::kDelete, error)) +
                             "); the next run removes it");
    ctx.runFailed = true;
  }
  listName.clear();
}

void FinishStoppedCleanup(AreasContext& ctx) {
  const Text& areasFile = ctx.settings.areasFile;
  if (areasFile.empty()) return;
  const Text areasTarget = ctx.dos.ResolveLinks(areasFile);
  const Text listName = CleanupListName(areasTarget);
  if (!Exists(ctx.dos, listName)) return;
  std::vector<Text> directories;
  Text identity;
  {
    LineFileReader list(ctx.dos, listName);
    list.NextLine(identity);
    Text directory;
    while (list.NextLine(directory)) directories.push_back(directory);
  }
  const std::string inPlace = IdentityOf(ctx.dos, areasTarget);
  bool settled = true;
  if (!inPlace.empty() && inPlace == identity) {
    // The areas file as it stands now: a line added since may name a listed directory.
    DirectoryUsers users(ctx);
    for (const Text& directory : directories) users.AddArea({directory, "", ""});
    {
      LineFileReader reader(ctx.dos, areasFile);
      std::string_view line;
      while (reader.NextLine(line)) users.CheckLine(TrimmedView(line));
    }
    for (std::size_t i = 0; i < directories.size(); ++i) {
      const DosError found = PlanAreaCleanup(ctx, directories[i], users.UserOf(i));
      // Listed, it held files: empty now, it is the one the stopped run had emptied.
      if (found == kDosNoMoreFiles && !ctx.options.dryRun) {
        (void)ctx.dos.RemoveDirectory(directories[i]);
      }
    }
    settled = ctx.options.dryRun || RemovePlannedDirectories(ctx);
    ctx.plannedCleanups.clear();
  }
  if (settled && !ctx.options.dryRun && ctx.dos.DeleteOwnFile(listName) == kDosOk) {
    (void)ctx.dos.SyncDirectoryOf(listName);
  }
}

}  // namespace vantrim
