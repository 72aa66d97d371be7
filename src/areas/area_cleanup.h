// SPDX-License-Identifier: GPL-2.0-or-later
// The cleanup of a dropped area's directory: planned while the areas file is read, with every
// check made, and carried out only once the new areas file is in place. A directory is
// removed with all its files, or nothing in it is deleted: when the node still needs it, a
// kept line names it, or it holds what a cleanup may not take.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_line.h"
#include "areas/dropped_areas.h"
#include "dos/dos_error.h"
#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

struct AreasContext;

// Which lines that stay in the areas file use the directories of the dropped areas. A line
// uses a directory when the path it begins with (AreaLine::path) is that directory, or stands
// in it: a local area, a Squish or JAM base given as a path prefix, another passthrough area.
// Directories compare as directories, not as spellings, and a path that is a symbolic link counts
// as what it leads to. Holds no more than the dropped areas, whatever the size of the file; the
// lines are shown to it as the areas file is read.
class DirectoryUsers {
 public:
  explicit DirectoryUsers(AreasContext& ctx);
  ~DirectoryUsers();
  DirectoryUsers(const DirectoryUsers&) = delete;
  DirectoryUsers& operator=(const DirectoryUsers&) = delete;

  // Adds the next dropped area, in the order of the file (its index is the count before).
  void AddArea(const DroppedArea& area);
  // A line that stays: checked against each area from index `firstArea` on that no line is
  // known to use yet. A line that goes protects nothing, not even from its own kind.
  void CheckLine(const AreaLine& line, std::size_t firstArea = 0);
  // The areas added so far whose directories `line` uses, whether or not that line stays.
  std::vector<std::size_t> AreasUsedBy(const AreaLine& line);
  // Records `line`, which stays, as a user of area `index`'s directory (found by AreasUsedBy).
  void SetUser(std::size_t index, const AreaLine& line);
  // The path of a line found to use the directory of area `index`, or "" where none is.
  const Text& UserOf(std::size_t index) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Faults before anything changes (the fault of FileOperation::kCheck, on `name`) where a look
// at what a cleanup concerns met a system error (no handle or memory left, a disk fault, a path
// too long) rather than an answer: kDosOk, a missing entry or a refusal.
void RaiseUnlessAnswer(AreasContext& ctx, const Text& name, DosError error);
void RaiseUnlessAnswer(AreasContext& ctx, const HostPath& path, DosError error);

// A warning that `directory` stays, for `reason`; it sets the run's failure flag, for the
// sysop has a directory to see to.
void WarnNotRemoving(AreasContext& ctx, const Text& directory, const std::string& reason);

// Whose cleanup is planned: this run's, or the one a stopped run listed (a dry run tells it so).
enum class CleanupOrigin { kThisRun, kStoppedRun };

// Plans the cleanup of a dropped area's directory, with every check a removal makes. It stays,
// named in a warning that sets the run's failure flag, when it is one the node needs (the
// working, a root or the netmail directory, one holding the program's own files), when another
// file system is mounted on it, when `usedBy` names a line that still uses it, and when it
// could not be removed whole (a subdirectory, a hidden, system or read-only file, missing
// rights). A missing or empty directory is left as it is without a word. A directory that
// passes goes to the context's planned cleanups; a dry run tells what a run would do with it.
// A check that meets a system error rather than an answer (no handle or memory left, a disk
// fault, a path too long) faults, so that nothing is dropped on a guess. Gives what the check
// found: kDosOk for a planned removal, kDosNoMoreFiles for an empty directory, kDosPathNotFound
// (kDosFileNotFound) for a missing one, kDosAccessDenied (kDosWriteProtected) for one that stays.
[[nodiscard]] DosError PlanAreaCleanup(AreasContext& ctx, const Text& directory, const Text& usedBy,
                                       CleanupOrigin origin = CleanupOrigin::kThisRun);

// Removes each planned directory whole, checking it again first; one that cannot go now (a
// file system was mounted on it since, say) is named in a warning and left whole. False when a
// removal failed part way (a fault of the disk, not a refusal): the list of directories to clean is
// then kept for the next run.
[[nodiscard]] bool RemovePlannedDirectories(AreasContext& ctx);

}  // namespace vantrim
