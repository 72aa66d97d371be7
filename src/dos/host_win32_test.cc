// The Win32 host on real files: the attributes that Windows keeps are the ones the DOS services
// see, whatever the name, and the calls that must go through a read-only file do.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>
// windows.h names its calls through macros that would rename this program's own.
#undef CreateFile
#undef DeleteFile
#undef RemoveDirectory
#undef ReplaceFile

#include <memory>
#include <string>

#include "dos/dos_machine.h"
#include "dos/host.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using vantrim::testing::ScratchDirectory;

class Win32HostTest : public ::testing::Test {
 protected:
  Win32HostTest() : host_(MakeNativeHost()), dos_(*host_) {}

  void SetAttributes(const std::string& relative, DWORD attributes) const {
    ASSERT_TRUE(::SetFileAttributesA(scratch_.At(relative).c_str(), attributes));
  }
  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }

  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
  DosMachine dos_;
};

TEST_F(Win32HostTest, AttributesAreTheOnesWindowsKeeps) {
  struct Case {
    const char* name;
    DWORD attributes;
    uint8_t dosAttribute;
  };
  const Case cases[] = {
      {"plain.txt", FILE_ATTRIBUTE_NORMAL, 0},
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN, kAttrHidden},
      {"system.txt", FILE_ATTRIBUTE_SYSTEM, kAttrSystem},
      {"locked.txt", FILE_ATTRIBUTE_READONLY, kAttrReadOnly},
      {"archive.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
      {"all.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       kAttrReadOnly | kAttrHidden | kAttrSystem},
  };
  for (const Case& c : cases) {
    scratch_.WriteFile(c.name, "x");
    SetAttributes(c.name, c.attributes);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t attribute = 0xFF;
    ASSERT_EQ(dos_.GetAttributes(Dos(c.name), attribute), kDosOk);
    EXPECT_EQ(attribute, c.dosAttribute);
  }
  // A search with attribute 0 finds the ordinary and the read-only files only.
  FindBlock block;
  std::string found;
  for (DosError error = dos_.FindFirst(Dos("*.*"), 0, block); error == kDosOk;
       error = dos_.FindNext(block)) {
    found += reinterpret_cast<const char*>(&block.bytes[FindBlock::kNameOffset]);
    found += ' ';
  }
  EXPECT_EQ(found, "ARCHIVE.TXT LOCKED.TXT PLAIN.TXT ");
}

TEST_F(Win32HostTest, CallsThatMayGoThroughAReadOnlyFileDo) {
  scratch_.WriteFile("new.txt", "new");
  scratch_.WriteFile("areas.bbs", "old");
  SetAttributes("areas.bbs", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  // The new file takes the old one's attributes, then its place.
  ASSERT_EQ(host_->CopyPermissions(scratch_.At("areas.bbs"), scratch_.At("new.txt")), kDosOk);
  EXPECT_EQ(::GetFileAttributesA(scratch_.At("new.txt").c_str()) &
                (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
  ASSERT_EQ(host_->Replace(scratch_.At("new.txt"), scratch_.At("areas.bbs")), kDosOk);
  EXPECT_EQ(scratch_.ReadFile("areas.bbs"), "new");
  // The host removes a read-only file of its own; the DOS services refuse it.
  scratch_.WriteFile("locked.txt", "x");
  SetAttributes("locked.txt", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(dos_.DeleteFile(Dos("locked.txt")), kDosAccessDenied);
  EXPECT_EQ(host_->Unlink(scratch_.At("locked.txt")), kDosOk);
  EXPECT_FALSE(scratch_.Exists("locked.txt"));
  SetAttributes("areas.bbs", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32HostTest, TheDriveOfANameIsThatDrive) {
  scratch_.WriteFile("AREAS.BBS", "x");
  const std::string path = scratch_.path();
  ASSERT_EQ(path[1], ':') << "a scratch directory on a drive";
  // The scratch directory named from the root of its drive, and from the working directory of
  // that drive.
  uint8_t attribute = 0;
  EXPECT_EQ(dos_.GetAttributes(path + "\\AREAS.BBS", attribute), kDosOk);
  char here[MAX_PATH];
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, here), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(path.c_str()));
  EXPECT_EQ(dos_.GetAttributes(path.substr(0, 2) + "AREAS.BBS", attribute), kDosOk);
  ASSERT_TRUE(::SetCurrentDirectoryA(here));
}

}  // namespace
}  // namespace vantrim
