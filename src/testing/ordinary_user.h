// SPDX-License-Identifier: GPL-2.0-or-later
// A test that checks rights needs a process that the rights bind. Run as root, the tests take
// the effective user and group of an ordinary user for a while; run as such a user already,
// they stay who they are. (POSIX only.)
#pragma once

#include <sys/types.h>

#include <vector>

namespace vantrim::testing {

class AsOrdinaryUser {
 public:
  // The ordinary user that root acts as: "nobody".
  static constexpr uid_t kUser = 65534;
  static constexpr gid_t kGroup = 65534;

  // As root: becomes the user and group "nobody" (65534), without supplementary groups, until
  // destroyed. Throws std::runtime_error when that fails.
  AsOrdinaryUser();
  ~AsOrdinaryUser();
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

  // The ordinary user that the process now acts as.
  uid_t user() const { return user_; }
  gid_t group() const { return group_; }

 private:
  bool switched_ = false;
  std::vector<gid_t> groups_;  // root's supplementary groups, given back at the end
  uid_t user_;
  gid_t group_;
};

}  // namespace vantrim::testing
