// SPDX-License-Identifier: GPL-2.0-or-later
// The dry run on whole nodes: it prints what a run prints, in the same order and with the same
// exit status, plus the lines that tell what the run would do, and leaves the node exactly as
// it stood: every name, byte, size, mode, owner and time stamp, the access times included.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.h"
#include "testing/posix_host_build.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using testing::ProcessResult;
using testing::ProgramIsForWindows;
using testing::ProgramMessageName;
using testing::RunVantrim;
using testing::ScratchDirectory;
namespace fs = std::filesystem;

// Ends after the first line end, because in a dry run the notice comes between the banner line and
// the blank line that follows it. The tests join this text and kDryRunNotice to get the expected
// start of the output.
const std::string kBanner = "Vantrim v0.02, passthrough area cleanup for FidoNet nodes\r\n";
// WithoutDryRunLines compares whole lines with this text, so the CR LF has to be part of it.
const std::string kDryRunNotice = "Dry run: nothing is changed\r\n";

// Everything the file system tells of one entry, and a file's bytes.
struct EntryState {
  // Filled for regular files only. A directory or a symbolic link leaves it empty and is compared
  // by its metadata.
  std::string bytes;
  // The whole st_mode, file type bits included, so a file replaced by a directory of the same name
  // counts as a difference.
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  off_t size = 0;
  // The change time also catches a rewrite that puts the old modification time back, since setting
  // times moves the change time itself.
  std::vector<long long> times;  // modification, change and (but for links) access, in ns

  // Compares member by member, so a field added to the struct joins the comparison without further
  // work.
  bool operator==(const EntryState&) const = default;
};

// gtest shows a difference by this rather than by the bytes of the struct.
void PrintTo(const EntryState& state, std::ostream* out) {
  *out << "mode " << std::oct << state.mode << std::dec << ", owner " << state.owner << ":"
       << state.group << ", size " << state.size << ", times (ns)";
  // The bytes are not printed, so two states that differ only in content look alike in a failure
  // message.
  for (long long time : state.times) *out << " " << time;
}

long long Nanoseconds(const struct timespec& time) {
  // The cast comes before the multiplication so that the product is worked out in long long
  // whatever the width of time_t. 2 s and 5 ns give 2000000005.
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// Reads without touching the access time, which the comparison is about.
int OpenUntouched(int directory, const char* name, int flags) {
  // Linux grants O_NOATIME only to the file's owner or a privileged process, which suits nodes
  // that the test has created itself. The name is resolved against the directory descriptor, so
  // the walk needs no full paths.
  return ::openat(directory, name, flags | O_NOATIME | O_CLOEXEC);
}

// Windows has no access times worth comparing under Wine, which keeps its own rules for them.
// A POSIX host built without the calls beyond POSIX cannot read without setting them either.
bool ComparesAccessTimes() {
  // The answer stays the same for the whole test program, so two snapshots hold equally many times
  // per entry and can be compared.
  return !ProgramIsForWindows() && vantrim::testing::kPosixHostReadsWithoutAccessTimes;
}

// Adds what lies below `directory` to `tree`, depth first, under paths relative to the node such
// as "P/A/1.PKT"; a directory's key has no trailing slash. The descriptor remains the caller's to
// close. A failed ASSERT leaves only the current call, so an outer Walk goes on with its next
// name.
void Walk(int directory, const std::string& prefix, std::map<std::string, EntryState>& tree) {
  // Opens the directory a second time because fdopendir takes over its descriptor and closedir
  // closes it, while `directory` is still needed for the fstatat and openat calls below.
  const int listing = OpenUntouched(directory, ".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(listing, 0);
  DIR* dir = ::fdopendir(listing);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names;
  // The names are gathered first so that the listing is closed before the walk goes deeper.
  // readdir's order does not matter, as the map sorts by path.
  while (struct dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    struct stat info {};
    // Looks at a link itself, not its target, and comes before the entry is opened, so the
    // recorded times are those from before the walk's own reading.
    ASSERT_EQ(::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW), 0) << name;
    EntryState state;
    state.mode = info.st_mode;
    state.owner = info.st_uid;
    state.group = info.st_gid;
    state.size = info.st_size;
    state.times = {Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
    // Reading a link's target sets its access time; a dry run reads links.
    if (!S_ISLNK(info.st_mode) && ComparesAccessTimes()) {
      state.times.push_back(Nanoseconds(info.st_atim));
    }
    const std::string path = prefix + name;
    if (S_ISDIR(info.st_mode)) {
      const int inner = OpenUntouched(directory, name.c_str(), O_RDONLY | O_DIRECTORY);
      ASSERT_GE(inner, 0) << path;
      // The directory's own state was taken above, before its contents are visited.
      Walk(inner, path + "/", tree);
      ::close(inner);
    } else if (S_ISREG(info.st_mode)) {
      const int file = OpenUntouched(directory, name.c_str(), O_RDONLY);
      ASSERT_GE(file, 0) << path;
      char buffer[4096];
      // Only the bytes actually read are appended: a file of 5000 bytes comes as 4096, then 904,
      // then 0, which ends the loop.
      for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;) {
        state.bytes.append(buffer, static_cast<std::size_t>(got));
      }
      ::close(file);
    }
    tree[path] = state;
  }
}

// The node's top directory gets no entry of its own; the map covers what lies below it. A file
// added there still shows, as an extra key.
std::map<std::string, EntryState> Snapshot(const ScratchDirectory& node) {
  std::map<std::string, EntryState> tree;
  const int root = ::open(node.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Walk(root, "", tree);
  ::close(root);
  return tree;
}

// Sets every entry's access time a day before its modification time, as a node that was
// written and then not read looks: a read of any of them would then move its access time.
void AgeAccessTimes(const ScratchDirectory& node) {
  for (const auto& entry : fs::recursive_directory_iterator(node.path())) {
    struct stat info {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
    // Element 0 is the access time and element 1 the modification time. Both start from the
    // modification time, so the call below puts that one back unchanged while the access time goes
    // back 86400 seconds.
    struct timespec times[2] = {info.st_mtim, info.st_mtim};
    times[0].tv_sec -= 24 * 60 * 60;
    // Setting times moves the change time to now, so this has to be done before the first
    // snapshot. Under Linux's usual relatime rule a read may leave a recent access time alone, but
    // it updates one that is older than the modification time.
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
}

// The dry run's output without the lines that only a dry run prints: what a run prints.
std::string WithoutDryRunLines(const std::string& output) {
  std::string kept;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // getline reaches the end of the stream only on a last line without a line end. Output that
    // stops at "Exiting..." is thus rebuilt without an added "\n"; the "\r" of other lines is
    // still part of `line`.
    const bool ended = !lines.eof();
    const std::string full = line + (ended ? "\n" : "");
    // Four spaces cover both the message text, indented by five, and the control line "\x01INTL",
    // indented by four. Lines starting "Not removing" are kept, so a real run has to print them
    // too.
    if (full == kDryRunNotice || line.starts_with("Would ") || line.starts_with("    ")) continue;
    kept += full;
  }
  return kept;
}

// One node to build and the exit status that its dry run must give. The paths are relative to the
// node, and `links` has a default so that cases without links can leave it out.
struct DryRunCase {
  const char* name;
  // Copies the sample node from the source tree before anything else is added.
  bool copySample;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> directories;
  std::vector<std::string> readOnly;  // files made read-only
  int exitStatus;
  // Symbolic links, each to its target, made last.
  std::vector<std::pair<std::string, std::string>> links = {};
};

// A small node to which each case adds or changes what makes its run end where it does.
const char kControl[] =
    "ADDRESS 2:250/1\r\nSYSOP Sam\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n"
    "PASSWORD 2:250/5 FIVE x\r\n";
// A and B are marked "#" and have one node each, so they are dropped; L has no mark and stays.
// kControl has a password for 2:250/5 but none for 2:250/7, so a run meets both situations.
const char kAreas[] = "#P\\A A 2:250/5\r\n#P\\B B 2:250/7\r\nLOCAL L 2:250/5 2:250/7\r\n";

std::vector<DryRunCase> Cases() {
  // Each area directory gets one file, so there is something to remove, or to lose wrongly in a
  // case that must stop early.
  const std::pair<std::string, std::string> packets[] = {{"P/A/1.PKT", "a"}, {"P/B/1.PKT", "b"}};
  // The areas file stands under `areasName`, or nowhere when it is "".
  auto node = [&](std::string control, std::string areas, std::string areasName = "AREAS.BBS") {
    std::vector<std::pair<std::string, std::string>> files = {{"AREAFIX.CTL", control}};
    if (!areasName.empty()) files.emplace_back(areasName, areas);
    files.insert(files.end(), std::begin(packets), std::end(packets));
    return files;
  };
  // The same with an empty forward queue QUEUE.TXT.
  auto queued = [&](std::string control, std::string areas) {
    // Only the file is added here; the control text passed in has to carry its own FORWARD_QUE
    // line.
    auto files = node(std::move(control), std::move(areas));
    files.emplace_back("QUEUE.TXT", "");
    return files;
  };
  // The small node's control file with another AREASFILE line.
  auto naming = [](const std::string& areasFile) {
    std::string control = kControl;
    // The nine characters are those of "AREAS.BBS". The dot keeps the search from stopping at the
    // keyword AREASFILE, so naming("AREAS") gives the line "AREASFILE AREAS".
    control.replace(control.find("AREAS.BBS"), 9, areasFile);
    return control;
  };
  return {
      {"sample node", true, {}, {}, {}, 0},
      {"small node", false, node(kControl, kAreas), {"MAIL"}, {}, 0},
      {"nothing to drop", false, node(kControl, "LOCAL L 2:250/5\r\n"), {"MAIL"}, {}, 0},
      {"no control file", false, {{"AREAS.BBS", kAreas}}, {"MAIL"}, {}, 1},
      {"no areas file", false, node(kControl, kAreas, ""), {"MAIL"}, {}, 1},
      {"no netmail directory", false, node(kControl, kAreas), {}, {}, 1},
      {"areas path without a dot", false, node(naming("AREAS"), kAreas, "AREAS"), {"MAIL"}, {}, 0},
      {"areas file in a dotted directory, a file beside that directory",
       false,
       [&] {
         // Cutting this path at its first dot would give "fido.bak" as the backup's name, so an
         // unrelated file is put exactly there. The backup belongs inside fido.node.
         auto files = node(naming("fido.node/areas.bbs"), kAreas, "fido.node/areas.bbs");
         files.emplace_back("fido.bak", "not a backup");
         return files;
       }(),
       {"MAIL"},
       {},
       0},
      {"old backups in two other cases",
       false,
       [&] {
         auto files = node(kControl, kAreas);
         files.emplace_back("areas.bak", "an old backup");
         // Windows treats names that differ only in case as one file, so a second one would merely
         // overwrite areas.bak.
         if (!ProgramIsForWindows()) files.emplace_back("Areas.bak", "another old backup");
         return files;
       }(),
       {"MAIL"},
       {},
       0},
      {"a stopped run's new backup",
       false,
       [&] {
         // A backup cut off partway, left under its temporary name, must not stop the next run:
         // status 0 is expected. In the case after this one a directory holds the same name, and
         // that gives 1.
         auto files = node(kControl, kAreas);
         files.emplace_back("AREAS.BBS.vantrim-bak", "#P\\A A");
         return files;
       }(),
       {"MAIL"},
       {},
       0},
      {"new backup's name held by a directory",
       false,
       node(kControl, kAreas),
       {"MAIL", "AREAS.BBS.vantrim-bak"},
       {},
       1},
      {"read-only areas file", false, node(kControl, kAreas), {"MAIL"}, {"AREAS.BBS"}, 1},
      {"backup name held by a directory",
       false,
       node(kControl, kAreas),
       {"MAIL", "AREAS.BAK"},
       {},
       1},
      {"no forward queue",
       false,
       node(kControl + std::string("FORWARD_QUE QUEUE.TXT\r\n"), kAreas),
       {"MAIL"},
       {},
       1},
      {"address without a net",
       false,
       node("ADDRESS 2:250\r\nAREASFILE AREAS.BBS\r\n", kAreas),
       {"MAIL"},
       {},
       1},
      {"node number out of range",
       false,
       node("ADDRESS 2:250/40000\r\nAREASFILE AREAS.BBS\r\n", kAreas),
       {"MAIL"},
       {},
       1},
      {"a directory that stays",
       false,
       node(kControl, kAreas + std::string("P\\A\\X X\r\n")),
       {"MAIL"},
       {},
       1},
      {"areas file a link into an area directory",
       false,
       node(kControl, kAreas, "P/A/AREAS.BBS"),
       {"MAIL"},
       {},
       1,
       {{"AREAS.BBS", "P/A/AREAS.BBS"}}},
      {"an empty netmail directory", false, node(kControl, kAreas), {"MAIL"}, {}, 0},
      {"a misspelt FORWARD_QUE names the queue",
       false,
       [&] {
         auto files = node(kControl + std::string("FORWARD_QUEUE QUEUE.TXT\r\n"), kAreas);
         // The queue file exists, so a missing file cannot be the reason for the expected status
         // 1.
         files.emplace_back("QUEUE.TXT", "1 2 B x\r\n");
         return files;
       }(),
       {"MAIL"},
       {},
       1},
      {"a PASSWORD after SYSOP",
       false,
       queued("ADDRESS 2:250/1\r\nSYSOP Sam\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n"
              "FORWARD_QUE QUEUE.TXT\r\nPASSWORD 2:250/5 FIVE x\r\nSYSOP Sam\r\n"
              "PASSWORD 2:250/7 SEVEN x\r\n",
              kAreas),
       {"MAIL"},
       {},
       1},
      {"two AREASFILE lines",
       false,
       queued("ADDRESS 2:250/1\r\nSYSOP Sam\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n"
              "FORWARD_QUE QUEUE.TXT\r\nPASSWORD 2:250/5 FIVE x\r\nSYSOP Sam\r\n"
              "AREASFILE LIVE.BBS\r\n",
              kAreas),
       {"MAIL"},
       {},
       1},
      {"an LF-only line in the control file",
       false,
       node("ADDRESS 2:250/1\r\n% new\nSYSOP Sam\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n",
            kAreas),
       {"MAIL"},
       {},
       1},
      {"an LF-only line in the areas file",
       false,
       node(kControl, "#P\\A A 2:250/5\r\n#P\\OLD B 2:250/7\n#P\\B B 2:250/7 2:250/5\r\n"),
       {"MAIL"},
       {},
       1},
      {"a tosser's own configuration",
       false,
       node(kControl, "EchoArea A P\\A -b Squish 2:250/5\r\n"),
       {"MAIL"},
       {},
       1},
      {"no SYSOP line",
       false,
       node("ADDRESS 2:250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n", kAreas),
       {"MAIL"},
       {},
       1},
      {"areas file its own backup",
       false,
       node("ADDRESS 250/1\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BAK\r\n", kAreas, "AREAS.BAK"),
       {"MAIL"},
       {},
       1},
  };
}

// The text with the node's directory, where it names it, read as "NODE".
std::string WithNodeDirectory(std::string text, const std::string& directory) {
  const std::string shown = testing::ProgramPath(directory);
  // The dry and the real node stand in different directories, so their messages match only once
  // the path is replaced. The search goes on from where NODE was put, and ends because the
  // directory's path does not occur within that word.
  for (std::size_t at = text.find(shown); at != std::string::npos; at = text.find(shown, at)) {
    text.replace(at, shown.size(), "NODE");
  }
  return text;
}

// The order matters: files are written before they are made read-only, and links come last, when
// their targets exist.
void Build(const DryRunCase& c, const ScratchDirectory& node) {
  if (c.copySample) {
    fs::copy(std::string(VANTRIM_SOURCE_DIR) + "/sample/node", node.path(),
             fs::copy_options::recursive);
  }
  for (const std::string& directory : c.directories) node.MakeDirectory(directory);
  for (const auto& [path, bytes] : c.files) node.WriteFile(path, bytes);
  // Replaces the whole mode, leaving read permission for the owner and nothing else.
  for (const std::string& path : c.readOnly) fs::permissions(node.At(path), fs::perms::owner_read);
  // The target is stored as given and resolved from the link's own directory, so AREAS.BBS at the
  // top of the node leads to P/A/AREAS.BBS.
  for (const auto& [link, target] : c.links) fs::create_symlink(target, node.At(link));
}

// Builds each case twice, because a real run changes its node. The dry run is held to the snapshot
// of the first copy, and its output and status to those of a real run on the second.
TEST(DryRunTest, ChangesNothingAndTellsWhatARunWouldPrint) {
  for (const DryRunCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    if (!c.links.empty() && ProgramIsForWindows()) continue;  // Wine follows links of its own
    ScratchDirectory dry;
    ScratchDirectory real;
    Build(c, dry);
    Build(c, real);
    AgeAccessTimes(dry);
    const std::map<std::string, EntryState> before = Snapshot(dry);

    const ProcessResult dryRun = RunVantrim({"--dry-run"}, dry.path());
    EXPECT_EQ(dryRun.exitStatus, c.exitStatus);
    const std::map<std::string, EntryState> after = Snapshot(dry);
    // Finds entries that vanished or changed. The size check after the loop finds added ones: with
    // the old paths all present, an equal count leaves no room for a new name.
    for (const auto& [path, state] : before) {
      SCOPED_TRACE(path);
      // Stops here if the path is gone, since at() below would throw.
      ASSERT_TRUE(after.count(path));
      EXPECT_EQ(after.at(path), state);
    }
    EXPECT_EQ(after.size(), before.size());

    const ProcessResult run = RunVantrim({}, real.path());
    EXPECT_EQ(run.exitStatus, dryRun.exitStatus);
    // The same explanations, and no change that the dry run tried.
    EXPECT_EQ(WithNodeDirectory(dryRun.standardError, dry.path()),
              WithNodeDirectory(run.standardError, real.path()));
    // Holds for the failing cases too: banner and notice come before any fault is reported.
    ASSERT_TRUE(dryRun.standardOutput.starts_with(kBanner + kDryRunNotice));
    EXPECT_EQ(WithoutDryRunLines(dryRun.standardOutput), run.standardOutput);
  }
}

// The areas cover the different fates of a directory: P\A has two files, P\B a hidden one, P\C is
// empty and P\D does not exist, while A2 names P\A again after A has already claimed it.
TEST(DryRunTest, TellsEachDirectoryMessageAndTheAreasFileWithoutThePassword) {
  ScratchDirectory node;
  // Two nodes have passwords and 2:250/7 has none, so its message gets the "No Password on file"
  // subject. 3:250/5 lies in another zone than the node's own 2:250/1, which brings in the INTL
  // line.
  node.WriteFile("AREAFIX.CTL",
                 "ADDRESS 2:250/1\r\nSYSOP Sam Sysop\r\nNETMAIL MAIL\r\nAREASFILE AREAS.BBS\r\n"
                 "PASSWORD 2:250/5 SECRET5 x\r\nPASSWORD 3:250/5 SECRET3 x\r\n");
  node.WriteFile("AREAS.BBS",
                 "#P\\A A 2:250/5\r\n#P\\B B 2:250/5\r\n#P\\C C 3:250/5\r\n#P\\D D 2:250/7\r\n"
                 "#P\\A A2 2:250/7\r\n");
  node.WriteFile("P/A/1.PKT", "a");
  node.WriteFile("P/A/2.PKT", "a");
  node.WriteFile("P/B/.keep", "");
  node.MakeDirectory("P/C");
  // An existing backup brings the "(replacing that one)" ending of the last expected line.
  node.WriteFile("AREAS.BAK", "old");
  // The highest message number in use is 4, so the four announced messages are 5 to 8.
  node.WriteFile("MAIL/4.msg", "");
  const std::string mail = "MAIL/";
  const ProcessResult result = RunVantrim({"-n"}, node.path());
  EXPECT_EQ(result.exitStatus, 1);  // P\B keeps its hidden file
  // Deletions are told in the order of the areas file, but the message to the sysop groups them by
  // node: C, third in the file, is listed last because 3:250/5 comes after both nodes of zone 2.
  EXPECT_EQ(
      testing::ProgramText(result.standardOutput),
      testing::ProgramText(kBanner + kDryRunNotice +
                           "\r\n"
                           "Deleting A from 2:250/5\r\n"
                           "Would remove directory P/A with 2 files\r\n"
                           "Deleting B from 2:250/5\r\n"
                           "Not removing directory P/B: it holds the hidden file .keep\r\n"
                           "Deleting C from 3:250/5\r\n"
                           "Would leave directory P/C: it is empty\r\n"
                           "Deleting D from 2:250/7\r\n"
                           "Would leave directory P/D: it does not exist\r\n"
                           "Deleting A2 from 2:250/7\r\n"
                           "Would leave directory P/A: it is removed above\r\n"
                           "Would write message " +
                           mail + ProgramMessageName(5) +
                           " to Sam Sysop at 2:250/1, subject \"Passthrough Deletions\"\r\n"
                           "     Area A deleted from node 2:250/5\r\n"
                           "     Area B deleted from node 2:250/5\r\n"
                           "     Area D deleted from node 2:250/7\r\n"
                           "     Area A2 deleted from node 2:250/7\r\n"
                           "     Area C deleted from node 3:250/5\r\n"
                           "Would write message " +
                           mail + ProgramMessageName(6) +
                           " to AreaFix at 2:250/5, subject (password)\r\n"
                           "     -A\r\n"
                           "     -B\r\n"
                           "No Password for 2:250/7\r\n"
                           "Would write message " +
                           mail + ProgramMessageName(7) +
                           " to AreaFix at 2:250/7, subject \"No Password on file\"\r\n"
                           "     -D\r\n"
                           "     -A2\r\n"
                           "Would write message " +
                           mail + ProgramMessageName(8) +
                           " to AreaFix at 3:250/5, subject (password)\r\n"
                           "    \\x01INTL 3:250/5 2:250/1\r\n"
                           "     -C\r\n"
                           "Would replace areas file AREAS.BBS, keeping the old one as AREAS.BAK "
                           "(replacing that one)\r\n"));
  // Both passwords begin with SECRET, so one search covers the two.
  EXPECT_EQ(result.standardOutput.find("SECRET"), std::string::npos);
}

// A dry run waits for a run that holds the lock as a run does, and tells it, changing nothing.
TEST(DryRunTest, WaitsForARunThatHoldsTheLockAndChangesNothing) {
  ScratchDirectory node;
  node.WriteFile("AREAFIX.CTL", kControl);
  node.WriteFile("AREAS.BBS", kAreas);
  node.WriteFile("P/A/1.PKT", "a");
  node.MakeDirectory("MAIL");
  const std::map<std::string, EntryState> before = Snapshot(node);
  // The lock belongs to this open descriptor. Without O_CLOEXEC the started program would inherit
  // it and keep the lock held after the thread's close, and so wait for itself.
  const int held = ::open(node.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // LOCK_NB makes the test fail at once, rather than hang, if the lock is already taken.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // RunProcess blocks until the program ends, so another thread has to let go. Closing the only
  // descriptor drops the lock after one second, far inside the 60 that the program waits.
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ::close(held);
  });
  const ProcessResult result = testing::RunProcess(VANTRIM_BINARY, {"--dry-run"}, node.path());
  // Joined before the checks, because destroying a thread that is still joinable would end the
  // whole test program.
  release.join();
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
  // The waiting line comes after the blank line and before the first deletion, which shows that
  // the dry run took the lock before it reported on any area.
  EXPECT_TRUE(result.standardOutput.starts_with(
      kBanner + kDryRunNotice +
      "\r\nWaiting for another Vantrim run in this directory to finish (up to 60 seconds)\r\n"
      "Deleting A from 2:250/5\r\n"))
      << result.standardOutput;
  EXPECT_EQ(Snapshot(node), before);
}

}  // namespace
}  // namespace vantrim
