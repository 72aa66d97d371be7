// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/protected_directories.h"

#include <algorithm>
#include <utility>

#include "areas/area_cleanup.h"
#include "areas/area_paths.h"
#include "areas/areas_context.h"
#include "settings/control_file.h"
#include "util/console.h"

namespace vantrim {
namespace {

// A walk up from a directory gives up after this many levels, as a file system without a root
// would never end it.
constexpr int kMostLevels = 128;

// The identity of `path`; false when it does not exist or may not be looked at. A system error
// faults, on `shown`: a directory never loses its protection to a look that failed.
template <typename Name>
bool IdentityOf(AreasContext& ctx, const HostPath& path, const Name& shown, HostFileId& id) {
  const DosError error = ctx.dos.host().Identify(path, id);
  RaiseUnlessAnswer(ctx, shown, error);
  return error == kDosOk;
}

}  // namespace

bool ProtectedDirectories::Chain::Holds(const HostFileId& id) const {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::string> ProtectedDirectories::Inputs(const AreasContext& ctx) const {
  return {ctx.settings.netmailDir, ctx.settings.areasFile, ctx.pendingAreas.backupName,
          ctx.settings.forwardQueueFile, ctx.pendingAreas.temporaryName.text};
}

// The directory and each one above it, by "..", until ".." leads nowhere higher.
ProtectedDirectories::Chain ProtectedDirectories::ChainOf(AreasContext& ctx,
                                                          const Text& directory) {
  Chain chain;
  Text candidate = directory;
  HostFileId id;
  bool exists = IdentityOf(ctx, ctx.dos.ToHostPath(candidate), candidate, id);
  for (int level = 0; level < kMostLevels; ++level) {
    if (exists) chain.ids.push_back(id);
    Text parent = candidate + "\\..";
    HostFileId parentId;
    const bool parentExists = IdentityOf(ctx, ctx.dos.ToHostPath(parent), parent, parentId);
    if (exists && parentExists && parentId == id) break;  // the root: nothing above
    candidate = std::move(parent);
    id = parentId;
    exists = parentExists;
  }
  return chain;
}

// The same from the directory that holds a file named by its host path.
ProtectedDirectories::Chain ProtectedDirectories::ChainOfFile(AreasContext& ctx,
                                                              const HostPath& file) {
  Chain chain;
  HostPath candidate = ctx.dos.DirectoryOf(file);
  HostFileId id;
  bool exists = IdentityOf(ctx, candidate, candidate, id);
  for (int level = 0; level < kMostLevels; ++level) {
    if (exists) chain.ids.push_back(id);
    HostPath parent = ctx.dos.Beside(ctx.dos.Beside(candidate, "."), "..");
    HostFileId parentId;
    const bool parentExists = IdentityOf(ctx, parent, parent, parentId);
    if (exists && parentExists && parentId == id) break;
    candidate = std::move(parent);
    id = parentId;
    exists = parentExists;
  }
  return chain;
}

void ProtectedDirectories::Refresh(AreasContext& ctx) {
  std::vector<std::string> inputs = Inputs(ctx);
  if (known_ && inputs == inputs_) return;
  known_ = true;
  inputs_ = std::move(inputs);
  workingExists_ = IdentityOf(ctx, ctx.dos.ToHostPath("."), Text("."), working_);
  aboveWorking_ = ChainOf(ctx, ".");
  const Text& netmail = ctx.settings.netmailDir;
  netmailExists_ =
      !netmail.empty() && IdentityOf(ctx, ctx.dos.ToHostPath(netmail), netmail, netmail_);
  aboveNetmail_ = netmail.empty() ? Chain{} : ChainOf(ctx, netmail);
  ownFiles_.clear();
  aboveOwnFiles_.clear();
  std::vector<Text> directories;  // of the files before, for those that share one
  for (const Text& file : {Text(kControlFileName), ctx.settings.areasFile,
                           ctx.pendingAreas.backupName, ctx.settings.forwardQueueFile}) {
    if (file.empty()) continue;
    ownFiles_.push_back(file);
    Text directory = ContainingDirectory(file);
    const auto same = std::find(directories.begin(), directories.end(), directory);
    aboveOwnFiles_.push_back(same != directories.end() ? aboveOwnFiles_[same - directories.begin()]
                                                       : ChainOf(ctx, directory));
    directories.push_back(std::move(directory));
  }
  const HostPath& newAreasFile = ctx.pendingAreas.temporaryName;
  aboveNewAreasFile_ = newAreasFile.empty() ? Chain{} : ChainOfFile(ctx, newAreasFile);
}

std::string ProtectedDirectories::IsRoot(AreasContext& ctx, const HostFileId& id) {
  if (!rootKnown_) {
    rootKnown_ = true;
    rootExists_ = IdentityOf(ctx, ctx.dos.ToHostPath("\\"), Text("\\"), root_);
  }
  return rootExists_ && id == root_ ? "it is a root directory" : "";
}

std::string ProtectedDirectories::Why(AreasContext& ctx, const HostFileId& id) {
  Refresh(ctx);
  if (workingExists_ && id == working_) return "it is the working directory";
  if (aboveWorking_.Holds(id)) return "it holds the working directory";
  if (netmailExists_ && id == netmail_) return "it is the netmail directory";
  if (aboveNetmail_.Holds(id)) return "it holds the netmail directory";
  for (std::size_t i = 0; i < ownFiles_.size(); ++i) {
    if (aboveOwnFiles_[i].Holds(id)) return "it holds " + ShownName(ctx.dos, ownFiles_[i]);
  }
  if (aboveNewAreasFile_.Holds(id)) return "it holds " + ShownName(ctx.pendingAreas.temporaryName);
  return "";
}

}  // namespace vantrim
