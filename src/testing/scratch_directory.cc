// SPDX-License-Identifier: GPL-2.0-or-later
#include "testing/scratch_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace vantrim::testing {
namespace fs = std::filesystem;

// Gives a test its own directory under the system's temporary directory and removes it with
// everything in it at the end. The constructor sets path_ once; the file tools build on it through
// At, so they take names relative to the directory. WriteFile and ReadFile work in binary, so
// bytes come back unchanged, and they throw when a file cannot be opened.
ScratchDirectory::ScratchDirectory() {
  // A fresh name that nobody else holds: create_directory makes it only when it is free.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("vantrim-test-" + std::to_string(random() % 1000000000));
    // False means that the directory exists already, so another number is tried; other errors
    // throw at once.
    if (fs::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("no scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Read-only files and directories must not keep the tree from going.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a directory only at the next increment, so the rights added here already
    // count for listing it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void ScratchDirectory::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path target = At(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

void ScratchDirectory::MakeDirectory(const std::string& relative) const {
  fs::create_directories(At(relative));
}

std::string ScratchDirectory::ReadFile(const std::string& relative) const {
  std::ifstream in(At(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDirectory::Exists(const std::string& relative) const {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a link whose target is gone still exists; a failed
  // lookup counts as absent.
  return fs::exists(fs::symlink_status(At(relative), ignored));
}

std::vector<std::string> ScratchDirectory::Tree() const {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    // Lexically: a symbolic link is listed under its own name, never under what it leads to.
    std::string relative = entry.path().lexically_relative(path_).generic_string();
    if (entry.is_directory()) relative += "/";
    paths.push_back(relative);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace vantrim::testing
