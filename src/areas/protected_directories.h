// SPDX-License-Identifier: GPL-2.0-or-later
// The directories that a cleanup never removes, by identity: the root, the working and the
// netmail directory, the directories that hold the program's own files, and every directory
// above each of them. Their identities are taken once per run, the first time an existing
// directory is checked, and again only when the names they come from change (the backup's name
// and the new areas file's are known only once the areas file is planned), so that a check
// costs a comparison of identities, not a walk up to the root.
#pragma once

#include <string>
#include <vector>

#include "dos/host.h"
#include "dos/host_path.h"
#include "util/text.h"

namespace vantrim {

struct AreasContext;

class ProtectedDirectories {
 public:
  // Why the existing directory of identity `id` must stay, "" when nothing here keeps it:
  // IsRoot for the root; Why for the working directory, what holds it, the netmail directory,
  // what holds it, and what holds each of the program's own files, in that order (a caller
  // looks for a mount point between the two). A look at a protected directory that meets a
  // system error faults (RaiseUnlessAnswer).
  std::string IsRoot(AreasContext& ctx, const HostFileId& id);
  std::string Why(AreasContext& ctx, const HostFileId& id);

 private:
  // A protected directory and those above it, up to the root: the identities of those that
  // exist.
  struct Chain {
    std::vector<HostFileId> ids;
    bool Holds(const HostFileId& id) const;
  };
  // The names the identities were taken for: the netmail directory, the areas file, the backup,
  // the forward queue and the new areas file.
  std::vector<std::string> Inputs(const AreasContext& ctx) const;
  void Refresh(AreasContext& ctx);
  Chain ChainOf(AreasContext& ctx, const Text& directory);
  Chain ChainOfFile(AreasContext& ctx, const HostPath& file);

  bool rootKnown_ = false;
  bool rootExists_ = false;
  HostFileId root_;
  bool known_ = false;
  std::vector<std::string> inputs_;
  bool workingExists_ = false;
  HostFileId working_;
  Chain aboveWorking_;
  bool netmailExists_ = false;
  HostFileId netmail_;
  Chain aboveNetmail_;
  std::vector<Text> ownFiles_;        // DOS names, in the order they are told
  std::vector<Chain> aboveOwnFiles_;  // for each of ownFiles_
  Chain aboveNewAreasFile_;
};

}  // namespace vantrim
