// SPDX-License-Identifier: GPL-2.0-or-later
#include "areas/area_cleanup.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

// The same for the directory that holds a file named by its host path.
bool HoldsFile(AreasContext& ctx, const Text& directory, const HostPath& file) {
  constexpr int kMostLevels = 128;
  const HostPath outer = ctx.dos.ToHostPath(directory);
  HostPath candidate = ctx.dos.DirectoryOf(file);
  for (int level = 0; level < kMostLevels; ++level) {
    if (ctx.dos.SameFile(outer, candidate)) return true;
    HostPath parent = ctx.dos.Beside(ctx.dos.Beside(candidate, "."), "..");
    if (ctx.dos.SameFile(parent, candidate)) return false;  // the root: nothing above
    candidate = std::move(parent);
  }
  return false;
}

// Whether `error`, met while looking at a dropped area's directory, answers the question asked:
// the directory is there, it is missing, or the run is refused. A system error (no handle or
// memory left, a disk fault, a path too long to look up) answers nothing.
bool IsAnswer(DosError error) {
  switch (error) {
    case kDosOk:
    case kDosNoMoreFiles:
    case kDosFileNotFound:
    case kDosPathNotFound:
    case kDosAccessDenied:
    case kDosWriteProtected:
      return true;
    default:
      return false;
  }
}

// The identity of the directory `name`; false when it does not exist. Faults as
// RaiseUnlessAnswer does.
bool IdentifyDirectory(AreasContext& ctx, const Text& directory, const Text& name, HostFileId& id) {
  const DosError error = ctx.dos.host().Identify(ctx.dos.ToHostPath(name), id);
  RaiseUnlessAnswer(ctx, directory, error);
  return error == kDosOk;
}

// Whether another file system is mounted on the directory: it then lies on another volume than
// the directory above it, and what is on it is no area's to lose.
// `own` is the directory's identity.
bool IsMountPoint(AreasContext& ctx, const Text& directory, const HostFileId& own) {
  HostFileId parent;
  return IdentifyDirectory(ctx, directory, directory + "\\..", parent) &&
         own.volume != parent.volume;
}

// Why an area's directory must be left alone, or "" when it may be cleaned. `identity` gets
// the directory's identity where it is there.
std::string ProtectedBecause(AreasContext& ctx, const Text& directory,
                             std::optional<HostFileId>& identity) {
  uint8_t attribute = 0;
  const DosError error = ctx.dos.GetAttributes(directory, attribute);
  RaiseUnlessAnswer(ctx, directory, error);
  if (error == kDosOk && (attribute & kAttrDirectory) == 0) {
    return "it is not a directory";  // a file, or a link that would lead the cleanup elsewhere
  }
  // A directory that is there is compared by its identity with the protected ones, whose
  // identities the run takes once.
  HostFileId id;
  if (error == kDosOk && IdentifyDirectory(ctx, directory, directory, id)) {
    identity = id;
    std::string reason = ctx.protectedDirectories.IsRoot(ctx, id);
    if (reason.empty() && IsMountPoint(ctx, directory, id)) reason = "it is a mount point";
    if (reason.empty()) reason = ctx.protectedDirectories.Why(ctx, id);
    return reason;
  }
  // One that is not (or not yet) is compared by name, as a name that does not exist yet
  // would be found once it is made.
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
                           ctx.settings.forwardQueueFile};
  for (const Text& file : ownFiles) {
    if (file.empty()) continue;
    if (IsOrHolds(ctx, directory, ContainingDirectory(file))) {
      return "it holds " + ShownName(ctx.dos, file);
    }
  }
  const HostPath& newAreasFile = ctx.pendingAreas.temporaryName;
  if (!newAreasFile.empty() && HoldsFile(ctx, directory, newAreasFile)) {
    return "it holds " + ShownName(newAreasFile);
  }
  return "";
}

// Ids of directories by their DOS names, remembered for the names seen last: the lines of an
// areas file name the same few directories again and again. Bounded, whatever the file. A
// lookup that meets a system error faults (RaiseUnlessAnswer): a line whose path could not be
// looked up is never taken for one that uses no dropped directory.
class DirectoryIds {
 public:
  explicit DirectoryIds(AreasContext& ctx) : ctx_(ctx), dos_(ctx.dos) {}

  // False when `name` names nothing. `hostPath`, where given, is set to its host path.
  bool Find(std::string_view name, HostFileId& id, HostPath* hostPath = nullptr) {
    const std::string key(name);
    auto known = known_.find(key);
    if (known == known_.end()) {
      if (known_.size() >= kMostRemembered) known_.clear();
      Known entry;
      entry.hostPath = dos_.ToHostPath(name);
      const DosError error = dos_.host().Identify(entry.hostPath, entry.id);
      RaiseUnlessAnswer(ctx_, Text(name), error);
      entry.exists = error == kDosOk;
      known = known_.emplace(key, std::move(entry)).first;
    }
    id = known->second.id;
    if (hostPath != nullptr) *hostPath = known->second.hostPath;
    return known->second.exists;
  }

  // What a listing of a directory tells of its symbolic links: their names, or the listing's
  // error.
  struct Links {
    DosError error = kDosOk;
    std::vector<std::string> names;
  };

  // The symbolic links in the directory of identity `id` at `path`, listed (names and types
  // only) once while it is remembered, whatever the number of areas and lines that ask.
  std::shared_ptr<const Links> LinksIn(const HostFileId& id, const HostPath& path) {
    std::shared_ptr<const Links>& slot = listings_[id];
    if (slot == nullptr) {
      auto links = std::make_shared<Links>();
      std::vector<HostEntry> entries;
      links->error = dos_.host().ListTypes(path, entries);
      if (links->error == kDosOk) {
        for (HostEntry& entry : entries) {
          if (entry.isSymbolicLink) links->names.push_back(std::move(entry.name));
        }
      }
      slot = std::move(links);
      if (listings_.size() > kMostRemembered) {
        std::shared_ptr<const Links> kept = slot;
        listings_.clear();
        listings_.emplace(id, kept);
        return kept;
      }
    }
    return slot;
  }

  // Whether `last` names a symbolic link in the directory `holder` (which Find knows),
  // without regard to case.
  bool IsLinkIn(std::string_view holder, std::string_view last) {
    HostFileId id;
    HostPath path;
    if (!Find(holder, id, &path)) return false;
    const std::shared_ptr<const Links> links = LinksIn(id, path);
    RaiseUnlessAnswer(ctx_, Text(holder), links->error);
    return std::any_of(links->names.begin(), links->names.end(),
                       [last](const std::string& link) { return EqualIgnoringCase(last, link); });
  }

 private:
  static constexpr std::size_t kMostRemembered = 1024;
  struct Known {
    bool exists = false;
    HostFileId id;
    HostPath hostPath;
  };
  struct IdHash {
    std::size_t operator()(const HostFileId& id) const {
      return std::hash<uint64_t>()(id.file * 1099511628211ull ^ id.volume);
    }
  };
  AreasContext& ctx_;
  DosMachine& dos_;
  std::unordered_map<std::string, Known> known_;
  std::unordered_map<HostFileId, std::shared_ptr<const Links>, IdHash> listings_;
};

struct Candidate {
  std::size_t index;  // of the dropped area
  HostFileId id;
  HostFileId parentId;
  std::string name;  // the last component of its DOS name
  // The symbolic links that stand beside it: under another name, only one of them can lead
  // to it. Listed once, so that no line costs a look at the disk for this; where the parent
  // could not be listed, any name may be a link.
  std::shared_ptr<const DirectoryIds::Links> linksBeside;
  bool linksUnknown() const { return linksBeside->error != kDosOk; }
};

std::string LastComponent(std::string_view name) {
  return std::string(name.substr(DirectoryPart(name).size()));
}

// The path a line begins with, looked up at most once whatever the number of candidates.
class LinePath {
 public:
  LinePath(DirectoryIds& ids, std::string_view path)
      : ids_(ids), path_(path), holder_(ContainingDirectory(path)), last_(LastComponent(path)) {
    holderExists_ = ids_.Find(holder_, holderId_);
  }

  // Whether the path is the candidate's directory or stands in it. The directory it stands in
  // is compared by id; the path itself by its name where that tells, else by its id: where it
  // is a symbolic link, what the link leads to counts.
  bool Uses(const Candidate& candidate) {
    if (!holderExists_) return false;
    if (holderId_ == candidate.id) return true;
    if (last_.empty() || last_ == "." || last_ == "..") return SelfIs(candidate.id);
    if (holderId_ != candidate.parentId) return IsLink() && SelfIs(candidate.id);
    if (EqualIgnoringCase(last_, candidate.name)) return true;
    if (candidate.linksUnknown()) return SelfIs(candidate.id);
    for (const std::string& link : candidate.linksBeside->names) {
      if (EqualIgnoringCase(last_, link)) return SelfIs(candidate.id);
    }
    return false;
  }

 private:
  bool SelfIs(const HostFileId& id) {
    if (!selfKnown_) {
      selfKnown_ = true;
      selfExists_ = ids_.Find(path_, selfId_);
    }
    return selfExists_ && selfId_ == id;
  }

  bool IsLink() {
    if (!linkKnown_) {
      linkKnown_ = true;
      isLink_ = ids_.IsLinkIn(holder_, last_);
    }
    return isLink_;
  }

  DirectoryIds& ids_;
  std::string_view path_;
  std::string holder_;
  std::string last_;
  bool linkKnown_ = false;
  bool isLink_ = false;
  bool holderExists_ = false;
  HostFileId holderId_;
  bool selfKnown_ = false;
  bool selfExists_ = false;
  HostFileId selfId_;
};

// The reason for a cleanup that the directory, its rights or one of its entries stopped.
std::string RefusalReason(const DosMachine::Refusal& refusal) {
  using Kind = DosMachine::Refusal::Kind;
  switch (refusal.kind) {
    case Kind::kParentRights:
      return "Vantrim may not remove it from its parent directory";
    case Kind::kDirectoryRights:
      return "Vantrim may not delete files in it";
    case Kind::kEntryRights:
      return "it holds " + refusal.entry + ", which Vantrim may not delete";
    case Kind::kPathThroughLink:
      return "its name leads through a symbolic link and \"..\"";
    case Kind::kEntry:
    case Kind::kNone:
      break;
  }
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

// Checks the directory as a removal would, and hands the run's effects what the plan would do
// where a run says nothing (a removal, a missing or empty directory), which a dry run tells. A
// directory that an earlier cleanup of the plan removes is gone by then, and is not checked
// again.
// `identity` is the directory's, where it is there.
DosError CheckCleanup(AreasContext& ctx, const Text& directory,
                      const std::optional<HostFileId>& identity, CleanupOrigin origin,
                      DosMachine::Refusal& refusal) {
  std::vector<HostFileId>& removed = ctx.directoriesToRemove;
  if (identity && std::find(removed.begin(), removed.end(), *identity) != removed.end()) {
    ctx.effects->TellPlanned(ctx.dos, [&ctx, &directory] {
      return "Would leave directory " + ShownName(ctx.dos, directory) + ": it is removed above";
    });
    return kDosOk;
  }
  std::size_t fileCount = 0;
  const DosError error = ctx.dos.CheckWholeDirectory(directory, refusal, fileCount);
  RaiseUnlessAnswer(ctx, directory, error);
  if (error == kDosOk && identity) removed.push_back(*identity);
  const bool stopped = origin == CleanupOrigin::kStoppedRun;
  const auto outcome = [&ctx, &directory, error, fileCount, stopped]() -> std::string {
    const Text shown = ShownName(ctx.dos, directory);
    if (error == kDosOk) {
      return "Would remove directory " + shown + " with " + std::to_string(fileCount) +
             (fileCount == 1 ? " file" : " files") + (stopped ? ", left by a stopped run" : "");
    }
    if (error == kDosNoMoreFiles && stopped) {
      return "Would remove directory " + shown + ", left empty by a stopped run";
    }
    if (error == kDosNoMoreFiles) return "Would leave directory " + shown + ": it is empty";
    return "Would leave directory " + shown + ": it does not exist";
  };
  if (error == kDosOk || error == kDosNoMoreFiles || error == kDosPathNotFound) {
    ctx.effects->TellPlanned(ctx.dos, outcome);
  }
  return error;
}

void WarnCouldNotRemove(AreasContext& ctx, const Text& directory, DosError error) {
  const int fault = FaultForDosError(FileOperation::kRemoveDirectory, error);
  ConsoleWarn(ctx.dos, "Could not remove directory " + ShownName(ctx.dos, directory) + " (error " +
                           std::to_string(fault) + ": " + ctx.dos.FailureReason(error) + ")");
  ctx.outcome.Fail();
}

// What stopped a check or a removal of a whole directory: a warning, or nothing for a
// directory that is missing or empty.
void WarnIfRefused(AreasContext& ctx, const Text& directory, DosError error,
                   const DosMachine::Refusal& refusal) {
  if (error == kDosOk || error == kDosNoMoreFiles || error == kDosPathNotFound) return;
  if (refusal.kind != DosMachine::Refusal::Kind::kNone)
    return WarnNotRemoving(ctx, directory, RefusalReason(refusal));
  WarnCouldNotRemove(ctx, directory, error);
}

// The same for a planned cleanup, where nothing was tried: what stopped the check is a refusal
// (the system errors have faulted before).
void WarnIfRefusedInPlan(AreasContext& ctx, const Text& directory, DosError error,
                         const DosMachine::Refusal& refusal) {
  if (error == kDosOk || error == kDosNoMoreFiles || error == kDosPathNotFound ||
      error == kDosFileNotFound) {
    return;
  }
  WarnNotRemoving(ctx, directory,
                  refusal.kind != DosMachine::Refusal::Kind::kNone ? RefusalReason(refusal)
                                                                   : "Vantrim may not list it");
}

}  // namespace

// An area is never dropped, nor a stopped run's cleanup finished, on a guess about a directory.
void RaiseUnlessAnswer(AreasContext& ctx, const Text& name, DosError error) {
  if (!IsAnswer(error)) RaiseIfFailed(ctx.dos, FileOperation::kCheck, error, name);
}

void RaiseUnlessAnswer(AreasContext& ctx, const HostPath& path, DosError error) {
  if (!IsAnswer(error)) RaiseIfFailed(ctx.dos, FileOperation::kCheck, error, path);
}

void WarnNotRemoving(AreasContext& ctx, const Text& directory, const std::string& reason) {
  ConsoleWarn(ctx.dos, "Not removing directory " + ShownName(ctx.dos, directory) + ": " + reason);
  ctx.outcome.Fail();
}

struct DirectoryUsers::State {
  explicit State(AreasContext& context) : ctx(context), ids(context) {}
  AreasContext& ctx;
  DirectoryIds ids;
  std::vector<Candidate> candidates;
  std::vector<Text> users;     // for each dropped area
  std::size_t unresolved = 0;  // candidates that no line uses yet
};

DirectoryUsers::DirectoryUsers(AreasContext& ctx) : state_(std::make_unique<State>(ctx)) {}
DirectoryUsers::~DirectoryUsers() = default;

void DirectoryUsers::AddArea(const DroppedArea& area) {
  State& s = *state_;
  const std::size_t index = s.users.size();
  s.users.emplace_back();
  // Only the directories that a cleanup would reach need a look: each by its own id and by
  // the id of the directory it stands in, with its name there.
  const Text& directory = area.directory;
  Candidate candidate{index, {}, {}, LastComponent(directory), {}};
  HostPath parentPath;
  if (directory.empty()) return;
  // A directory that could not be looked at is never taken for a missing one, which no line
  // could use.
  uint8_t attribute = 0;
  const DosError error = s.ctx.dos.GetAttributes(directory, attribute);
  RaiseUnlessAnswer(s.ctx, directory, error);
  if (error != kDosOk || (attribute & kAttrDirectory) == 0 ||
      !s.ids.Find(directory, candidate.id) ||
      !s.ids.Find(ContainingDirectory(directory), candidate.parentId, &parentPath)) {
    return;
  }
  candidate.linksBeside = s.ids.LinksIn(candidate.parentId, parentPath);
  s.candidates.push_back(std::move(candidate));
  ++s.unresolved;
}

void DirectoryUsers::CheckLine(const AreaLine& line, std::size_t firstArea) {
  State& s = *state_;
  if (s.unresolved == 0 || s.candidates.back().index < firstArea) return;
  const std::string_view path = line.path;
  if (path.empty()) return;
  LinePath linePath(s.ids, path);
  for (const Candidate& candidate : s.candidates) {
    if (candidate.index < firstArea || !s.users[candidate.index].empty()) continue;
    if (linePath.Uses(candidate)) {
      s.users[candidate.index] = Text(path);
      --s.unresolved;
    }
  }
}

std::vector<std::size_t> DirectoryUsers::AreasUsedBy(const AreaLine& line) {
  State& s = *state_;
  std::vector<std::size_t> used;
  const std::string_view path = line.path;
  if (s.candidates.empty() || path.empty()) return used;
  LinePath linePath(s.ids, path);
  for (const Candidate& candidate : s.candidates) {
    if (linePath.Uses(candidate)) used.push_back(candidate.index);
  }
  return used;
}

void DirectoryUsers::SetUser(std::size_t index, const AreaLine& line) {
  State& s = *state_;
  if (!s.users.at(index).empty()) return;
  s.users[index] = Text(line.path);
  --s.unresolved;
}

const Text& DirectoryUsers::UserOf(std::size_t index) const { return state_->users.at(index); }

DosError PlanAreaCleanup(AreasContext& ctx, const Text& directory, const Text& usedBy,
                         CleanupOrigin origin) {
  if (directory.empty()) return kDosPathNotFound;
  std::optional<HostFileId> identity;
  std::string reason = ProtectedBecause(ctx, directory, identity);
  if (reason.empty() && !usedBy.empty()) reason = "the areas file still uses it for " + usedBy;
  if (!reason.empty()) {
    WarnNotRemoving(ctx, directory, reason);
    return kDosAccessDenied;
  }
  DosMachine::Refusal refusal;
  const DosError error = CheckCleanup(ctx, directory, identity, origin, refusal);
  if (error == kDosOk) ctx.plannedCleanups.push_back(directory);
  WarnIfRefusedInPlan(ctx, directory, error, refusal);
  return error;
}

bool RemovePlannedDirectories(AreasContext& ctx) {
  bool settled = true;
  for (const Text& directory : ctx.plannedCleanups) {
    // A file system mounted there since the plan: what is on it is no area's.
    HostFileId own;
    HostFileId parent;
    if (ctx.dos.host().Identify(ctx.dos.ToHostPath(directory), own) == kDosOk &&
        ctx.dos.host().Identify(ctx.dos.ToHostPath(directory + "\\.."), parent) == kDosOk &&
        own.volume != parent.volume) {
      WarnNotRemoving(ctx, directory, "it is a mount point");
      continue;
    }
    DosMachine::Refusal refusal;
    const DosError error = ctx.dos.RemoveWholeDirectory(directory, refusal);
    WarnIfRefused(ctx, directory, error, refusal);
    // A refusal deletes nothing; another failure may have come after some of the files.
    if (error != kDosOk && error != kDosNoMoreFiles && error != kDosPathNotFound &&
        refusal.kind == DosMachine::Refusal::Kind::kNone) {
      settled = false;
    }
  }
  ctx.plannedCleanups.clear();
  return settled;
}

}  // namespace vantrim
