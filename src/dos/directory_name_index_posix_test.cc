// SPDX-License-Identifier: GPL-2.0-or-later
// The listings kept for lookups without regard to case and for searches, on a host whose names
// tell letter case apart: one listing per directory while a lock is held, following every
// change the program makes, never trusted or distrusted by a clock.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/host_wrapper.h"
#include "testing/scratch_directory.h"
#include "testing/test_host.h"

namespace vantrim {
namespace {

using vantrim::testing::HostCall;

// Counts the listings each directory gets.
class CountingHost final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  DosError ListTypes(const HostPath& directory, std::vector<HostEntry>& entries) override {
    ++listings[directory.text];
    return HostWrapper::ListTypes(directory, entries);
  }
  DosError List(const HostPath& directory, std::vector<HostEntry>& entries) override {
    ++listings[directory.text];
    return HostWrapper::List(directory, entries);
  }
  std::map<std::string, int> listings;
};

class DirectoryNameIndexTest : public ::testing::Test {
 protected:
  DirectoryNameIndexTest() : host_(testHost_), dos_(host_) {
    scratch_.WriteFile("lock", "");
    scratch_.WriteFile("box/Old.txt", "");
  }

  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }
  std::string Box() const { return scratch_.At("box"); }

  // Takes a lock as a run does; listings are kept from then on.
  void Lock() { ASSERT_EQ(dos_.LockDirectory(HostPath(scratch_.path())), kDosOk); }

  // The whole names that a search reports, in its order.
  std::vector<std::string> Found(const std::string& pattern) {
    std::vector<std::string> names;
    FindBlock block;
    for (DosError error = dos_.FindFirst(pattern, kAttrDirectory, block); error == kDosOk;
         error = dos_.FindNext(block)) {
      std::string name;
      EXPECT_EQ(dos_.FoundHostName(block, name), kDosOk);
      if (name != "." && name != "..") names.push_back(name);
    }
    return names;
  }

  void Create(const std::string& dosName) {
    int16_t handle = 0;
    ASSERT_EQ(dos_.CreateNewFile(dosName, 0, handle), kDosOk);
    EXPECT_EQ(dos_.CloseFile(handle), kDosOk);
  }

  // Sets the directory's times, as another program or a clock far off would leave them.
  static void SetDirectoryTime(const std::string& directory, int64_t seconds) {
    const struct timeval times[2] = {{static_cast<time_t>(seconds), 0},
                                     {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimes(directory.c_str(), times), 0);
  }

  vantrim::testing::ScratchDirectory scratch_;
  vantrim::testing::TestHost testHost_;
  CountingHost host_;
  DosMachine dos_;
};

// Under the lock the directory is listed once, whatever its time and whatever the clock says,
// and every change the program makes shows in later lookups and searches.
TEST_F(DirectoryNameIndexTest, OneListingFollowsTheProgramsOwnChanges) {
  struct Moment {
    const char* directory;
    int64_t directoryTime;  // seconds since 1970
    LocalDateTime clock;
  };
  const Moment moments[] = {
      {"now", ::time(nullptr), {2026, 12, 25, 4, 0, 0, 0}},
      {"after2262", 9'300'000'000, {1980, 1, 1, 0, 0, 0, 0}},
      {"in1970", 0, {2400, 6, 1, 12, 0, 0, 0}},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.directory);
    const std::string dir = moment.directory;
    const std::string on = scratch_.At(dir);
    auto D = [&](const std::string& name) { return Dos(dir + "\\" + name); };
    scratch_.WriteFile(dir + "/Old.txt", "");
    SetDirectoryTime(on, moment.directoryTime);
    testHost_.SetNow(moment.clock);
    Lock();

    EXPECT_EQ(dos_.ToHostPath(D("OLD.TXT")).text, on + "/Old.txt");
    EXPECT_EQ(dos_.ToHostPath(D("NEW.TXT")).text, on + "/NEW.TXT");
    Create(D("New.Txt"));
    EXPECT_EQ(dos_.ToHostPath(D("NEW.TXT")).text, on + "/New.Txt");
    ASSERT_EQ(dos_.LinkFile(D("NEW.TXT"), D("Linked")), kDosOk);
    ASSERT_EQ(dos_.RenameFile(D("NEW.TXT"), D("Renamed")), kDosOk);
    EXPECT_EQ(dos_.ToHostPath(D("NEW.TXT")).text, on + "/NEW.TXT");
    EXPECT_EQ(dos_.ToHostPath(D("RENAMED")).text, on + "/Renamed");
    ASSERT_EQ(dos_.DeleteFile(D("LINKED")), kDosOk);
    EXPECT_EQ(dos_.ToHostPath(D("LINKED")).text, on + "/LINKED");
    ASSERT_EQ(dos_.MakeDirectory(D("Sub")), kDosOk);
    Create(D("SUB\\Inner"));
    EXPECT_EQ(dos_.ToHostPath(D("SUB\\INNER")).text, on + "/Sub/Inner");
    // Another spelling of the same directory shares its listing.
    EXPECT_EQ(Found(D(".\\*.*")), (std::vector<std::string>{"Old.txt", "Renamed", "Sub"}));
    ASSERT_EQ(dos_.DeleteFile(D("SUB\\INNER")), kDosOk);
    ASSERT_EQ(dos_.RemoveDirectory(D("SUB")), kDosOk);
    ASSERT_EQ(dos_.DeleteFile(D("OLD.TXT")), kDosOk);
    EXPECT_EQ(Found(D("*.*")), (std::vector<std::string>{"Renamed"}));
    EXPECT_EQ(host_.listings[on], 1);

    dos_.UnlockDirectories();
  }
}

// What another program changes during the run may go unseen by a lookup, but a name the
// program makes never takes the place of an entry it did not see.
TEST_F(DirectoryNameIndexTest, AnEntryTheListingMissedIsNeverReplaced) {
  Lock();
  EXPECT_EQ(dos_.ToHostPath(Dos("BOX\\OLD.TXT")).text, Box() + "/Old.txt");
  scratch_.WriteFile("box/THEIRS", "theirs");
  int16_t handle = 0;
  EXPECT_EQ(dos_.CreateNewFile(Dos("BOX\\THEIRS"), 0, handle), kDosFileExists);
  ASSERT_EQ(dos_.CreateNewFile(Dos("BOX\\OURS"), 0, handle), kDosOk);
  EXPECT_EQ(dos_.CloseFile(handle), kDosOk);
  EXPECT_EQ(dos_.RenameFile(Dos("BOX\\OURS"), Dos("BOX\\THEIRS")), kDosFileExists);
  EXPECT_EQ(scratch_.ReadFile("box/THEIRS"), "theirs");
  EXPECT_EQ(host_.listings[Box()], 1);
}

// Without a lock nothing is kept, and what was listed before the lock is listed again under
// it: another program's change before the run shows.
TEST_F(DirectoryNameIndexTest, NothingIsKeptWithoutTheLock) {
  EXPECT_EQ(dos_.ToHostPath(Dos("BOX\\OLD.TXT")).text, Box() + "/Old.txt");
  scratch_.WriteFile("box/Other.txt", "");
  EXPECT_EQ(dos_.ToHostPath(Dos("BOX\\OTHER.TXT")).text, Box() + "/Other.txt");
  EXPECT_EQ(host_.listings[Box()], 2);
  scratch_.WriteFile("box/Before.txt", "");
  Lock();
  EXPECT_EQ(dos_.ToHostPath(Dos("BOX\\BEFORE.TXT")).text, Box() + "/Before.txt");
  EXPECT_EQ(dos_.ToHostPath(Dos("BOX\\OTHER.TXT")).text, Box() + "/Other.txt");
  EXPECT_EQ(host_.listings[Box()], 3);
  // The lock's end drops the kept listings.
  dos_.UnlockDirectories();
  scratch_.WriteFile("box/After.txt", "");
  EXPECT_EQ(dos_.ToHostPath(Dos("BOX\\AFTER.TXT")).text, Box() + "/After.txt");
}

// A listing that fails is never kept, and never taken for the whole directory: the call
// behind it fails with its error. One the run may not read leaves the name as written.
TEST_F(DirectoryNameIndexTest, AFailedListingIsAFaultAndIsNotKept) {
  Lock();
  testHost_.FailCall(HostCall::kList, "box", kDosGeneralFailure);
  uint8_t attribute = 0;
  EXPECT_EQ(dos_.GetAttributes(Dos("BOX\\OLD.TXT"), attribute), kDosGeneralFailure);
  EXPECT_EQ(dos_.DeleteFile(Dos("BOX\\OLD.TXT")), kDosGeneralFailure);
  int16_t handle = 0;
  EXPECT_EQ(dos_.CreateNewFile(Dos("BOX\\NEW.TXT"), 0, handle), kDosGeneralFailure);
  FindBlock block;
  EXPECT_EQ(dos_.FindFirst(Dos("BOX\\*.*"), 0, block), kDosGeneralFailure);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"box/", "box/Old.txt", "lock"}));
  // The name as written is still reached without a listing.
  EXPECT_EQ(dos_.GetAttributes(Dos("box\\Old.txt"), attribute), kDosOk);

  testHost_.ClearFailures();
  testHost_.FailCall(HostCall::kList, "box", kDosAccessDenied);
  EXPECT_EQ(dos_.ToHostPath(Dos("BOX\\OLD.TXT")).text, Box() + "/OLD.TXT");
  EXPECT_EQ(dos_.GetAttributes(Dos("BOX\\OLD.TXT"), attribute), kDosFileNotFound);

  testHost_.ClearFailures();
  EXPECT_EQ(dos_.DeleteFile(Dos("BOX\\OLD.TXT")), kDosOk);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"box/", "lock"}));
}

}  // namespace
}  // namespace vantrim
