// The names of a directory kept for lookups without regard to case, on a host whose names
// tell letter case apart: every change shows, the program's own and another's.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "dos/directory_name_index.h"
#include "dos/dos_machine.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

class DirectoryNameIndexTest : public ::testing::Test {
 protected:
  DirectoryNameIndexTest() : host_(MakeNativeHost()), dos_(*host_) {}

  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }

  // The whole names that a search reports, in its order.
  std::vector<std::string> Found(const std::string& pattern) {
    std::vector<std::string> names;
    FindBlock block;
    for (DosError error = dos_.FindFirst(pattern, 0, block); error == kDosOk;
         error = dos_.FindNext(block)) {
      std::string name;
      EXPECT_EQ(dos_.FoundHostName(block, name), kDosOk);
      names.push_back(name);
    }
    return names;
  }

  vantrim::testing::ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
  DosMachine dos_;
};

// Names found without regard to case come from a listing that is kept while the directory
// stands still; the program's own changes and those of others both show.
TEST_F(DirectoryNameIndexTest, CaseBlindNamesFollowEveryChange) {
  scratch_.WriteFile("box/Old.txt", "");
  const std::string box = scratch_.At("box");
  // A directory last changed well before: its names are kept.
  const struct timeval past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimes(box.c_str(), past), 0);
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\OLD.TXT")), box + "/Old.txt");
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\NEW.TXT")), box + "/NEW.TXT");
  int16_t handle = 0;
  ASSERT_EQ(dos_.CreateFile(Dos("BOX\\New.Txt"), 0, handle), kDosOk);
  EXPECT_EQ(dos_.CloseFile(handle), kDosOk);
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\NEW.TXT")), box + "/New.Txt");
  ASSERT_EQ(dos_.LinkFile(Dos("BOX\\NEW.TXT"), Dos("BOX\\Linked")), kDosOk);
  ASSERT_EQ(dos_.RenameFile(Dos("BOX\\NEW.TXT"), Dos("BOX\\Renamed")), kDosOk);
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\NEW.TXT")), box + "/NEW.TXT");
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\RENAMED")), box + "/Renamed");
  ASSERT_EQ(dos_.DeleteFile(Dos("BOX\\LINKED")), kDosOk);
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\LINKED")), box + "/LINKED");
  // Another program's file, also right after a lookup.
  scratch_.WriteFile("box/Other.txt", "");
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\OTHER.TXT")), box + "/Other.txt");
  ASSERT_EQ(::utimes(box.c_str(), past), 0);
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\LATE.TXT")), box + "/LATE.TXT");
  scratch_.WriteFile("box/Late.txt", "");
  EXPECT_EQ(dos_.HostPath(Dos("BOX\\LATE.TXT")), box + "/Late.txt");
  // A search takes the kept names too, and sees what changed since.
  ASSERT_EQ(::utimes(box.c_str(), past), 0);
  EXPECT_EQ(Found(Dos("BOX\\*.*")),
            (std::vector<std::string>{"Late.txt", "Old.txt", "Other.txt", "Renamed"}));
  scratch_.WriteFile("box/More.txt", "");
  ASSERT_EQ(dos_.DeleteFile(Dos("BOX\\OLD.TXT")), kDosOk);
  EXPECT_EQ(Found(Dos("BOX\\*.*")),
            (std::vector<std::string>{"Late.txt", "More.txt", "Other.txt", "Renamed"}));
}

}  // namespace
}  // namespace vantrim
