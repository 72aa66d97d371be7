#include "areas/area_cleanup.h"

#include <string>
#include <utility>

#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "areas/areas_plan.h"
#include "dos/dos_names.h"
#include "settings/control_file.h"
#include "util/console.h"
#include "util/fault.h"
#include "util/text_file.h"

namespace vantrim {
namespace {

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

// The path that a line of the areas file begins with: its first word, without a leading "#"
// (a passthrough area) or "$" (a Squish base).
std::string_view PathOfLine(std::string_view line) {
  line = line.substr(0, line.find(' '));
  if (!line.empty() && (line[0] == '#' || line[0] == '$')) line.remove_prefix(1);
  return line;
}

bool IsDroppedLine(std::string_view line, const DroppedArea& area) {
  PassthroughFields fields;
  return !line.empty() && line[0] == '#' && SplitPassthroughLine(line, fields) &&
         fields.directory == area.directory && fields.areaTag == area.areaTag &&
         fields.nodeList == area.node;
}

// The reason for a cleanup that an entry of the directory stopped.
std::string RefusalReason(const DosMachine::Refusal& refusal) {
  const char* kind = "the read-only file ";
  if ((refusal.attribute & kAttrDirectory) != 0) {
    kind = "the subdirectory ";
  } else if ((refusal.attribute & kAttrSystem) != 0) {
    kind = "the system file ";
  } else if ((refusal.attribute & kAttrHidden) != 0) {
    kind = "the hidden file ";
  }
  return "it holds " + std::string(kind) + refusal.entry;
}

void WarnNotRemoving(AreasContext& ctx, const Text& directory, const std::string& reason) {
  ConsoleWarn(ctx.dos, "Not removing directory " + directory + ": " + reason);
  ctx.runFailed = true;  // the sysop has a directory to see to
}

}  // namespace

std::vector<Text> FindDirectoryUsers(AreasContext& ctx, std::string_view areasContent,
                                     const std::vector<DroppedArea>& dropped) {
  std::vector<Text> users(dropped.size());
  // Only the directories that a cleanup would reach need a look, each under its host path.
  std::vector<std::pair<std::size_t, std::string>> candidates;
  for (std::size_t i = 0; i < dropped.size(); ++i) {
    const Text& directory = dropped[i].directory;
    if (!directory.empty() && IsDirectory(ctx.dos, directory)) {
      candidates.emplace_back(i, ctx.dos.HostPath(directory));
    }
  }
  if (candidates.empty()) return users;
  Host& host = ctx.dos.host();
  std::size_t nextDropped = 0;  // the dropped lines come in the order of the file
  LineReader reader(areasContent);
  while (!reader.AtEnd()) {
    Text line = reader.NextLine();
    TrimBoth(line);
    if (nextDropped < dropped.size() && IsDroppedLine(line, dropped[nextDropped])) {
      ++nextDropped;  // a line that goes protects nothing, not even from its own kind
      continue;
    }
    const std::string_view path = PathOfLine(line);
    if (path.empty()) continue;
    const std::string itself = ctx.dos.HostPath(path);
    const std::string holder = ctx.dos.HostPath(ContainingDirectory(path));
    for (const auto& [index, directory] : candidates) {
      if (!users[index].empty()) continue;
      if (host.SameEntry(itself, directory) || host.SameEntry(holder, directory)) {
        users[index] = Text(path);
      }
    }
  }
  return users;
}

void CleanAreaDirectory(AreasContext& ctx, const Text& directory, const Text& usedBy) {
  if (directory.empty()) return;
  std::string reason = ProtectedBecause(ctx, directory);
  if (reason.empty() && !usedBy.empty()) reason = "the areas file still uses it for " + usedBy;
  if (!reason.empty()) {
    WarnNotRemoving(ctx, directory, reason);
    return;
  }
  DosMachine::Refusal refusal;
  const DosError error = ctx.options.dryRun ? ctx.dos.CheckWholeDirectory(directory, refusal)
                                            : ctx.dos.RemoveWholeDirectory(directory, refusal);
  if (error == kDosOk || error == kDosNoMoreFiles || error == kDosPathNotFound) return;
  if (!refusal.entry.empty()) {
    WarnNotRemoving(ctx, directory, RefusalReason(refusal));
    return;
  }
  const int fault = FaultForDosError(FileOperation::kRemoveDirectory, error);
  ConsoleWarn(ctx.dos,
              "Could not remove directory " + directory + " (error " + std::to_string(fault) + ")");
  ctx.runFailed = true;
}

}  // namespace vantrim
