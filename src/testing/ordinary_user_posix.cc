// SPDX-License-Identifier: GPL-2.0-or-later
#include <grp.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>

#include "testing/ordinary_user.h"

namespace vantrim::testing {
AsOrdinaryUser::AsOrdinaryUser() : user_(::geteuid()), group_(::getegid()) {
  if (user_ != 0) return;
  const int count = ::getgroups(0, nullptr);
  groups_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0 && ::getgroups(count, groups_.data()) != count) groups_.clear();
  // The group first: once the user is no longer root it may not change its groups.
  if (::setgroups(0, nullptr) != 0 || ::setegid(kGroup) != 0 || ::seteuid(kUser) != 0) {
    ::seteuid(0);
    ::setegid(0);
    ::setgroups(groups_.size(), groups_.data());
    throw std::runtime_error("cannot act as the user nobody");
  }
  switched_ = true;
  user_ = kUser;
  group_ = kGroup;
}

AsOrdinaryUser::~AsOrdinaryUser() {
  if (!switched_) return;
  // Root again (the saved user), then its groups.
  if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(groups_.size(), groups_.data()) != 0) {
    std::terminate();  // the tests after this one would run with the wrong rights
  }
}

}  // namespace vantrim::testing
