#include "areas/area_cleanup.h"

#include <string>

#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "dos/dos_names.h"
#include "settings/control_file.h"
#include "util/console.h"
#include "util/file_operations.h"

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

}  // namespace

void CleanAreaDirectory(AreasContext& ctx, const Text& directory) {
  if (directory.empty()) return;
  const std::string reason = ProtectedBecause(ctx, directory);
  if (!reason.empty()) {
    ConsoleWarn(ctx.dos, "Not removing directory " + directory + ": " + reason);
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
    ConsoleWarn(ctx.dos, "Could not remove directory " + directory + " (error " +
                             std::to_string(fault) + ")");
    ctx.runFailed = true;
  }
}

}  // namespace vantrim
