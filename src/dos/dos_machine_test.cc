// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS services on the machine's own host, on real scratch directories: case-blind names,
// attributes, the directory search, rename and remove directory.
#include "dos/dos_machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos/host_wrapper.h"
#include "testing/host_fixtures.h"
#include "testing/scratch_directory.h"

namespace vantrim {
namespace {

using vantrim::testing::MakeSystemEntry;
using vantrim::testing::MarkHidden;
using vantrim::testing::ScratchDirectory;

// The name field of a find block.
std::string FoundName(const FindBlock& block) {
  return std::string(reinterpret_cast<const char*>(&block.bytes[FindBlock::kNameOffset]));
}

// Works in another directory for as long as it lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    EXPECT_EQ(::chdir(path.c_str()), 0);
  }
  ~WorkingDirectory() { EXPECT_EQ(::chdir(previous_.c_str()), 0); }

 private:
  std::string previous_;
};

class DosMachineTest : public ::testing::Test {
 protected:
  DosMachineTest() : host_(MakeNativeHost()), dos_(*host_) {}

  // The DOS name of `relative` (DOS separators) inside the scratch directory.
  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }

  void MakeReadOnly(const std::string& relative) const {
    ASSERT_EQ(::chmod(scratch_.At(relative).c_str(), 0444), 0);
  }

  // Every name a search reports, in its order.
  std::vector<std::string> Search(const std::string& pattern, uint8_t attribute,
                                  FoundDetail detail = FoundDetail::kComplete) {
    std::vector<std::string> names;
    FindBlock block;
    for (DosError error = dos_.FindFirst(pattern, attribute, block, detail); error == kDosOk;
         error = dos_.FindNext(block)) {
      names.push_back(FoundName(block));
    }
    return names;
  }

  std::string ReadWhole(const std::string& name) {
    int16_t handle = 0;
    EXPECT_EQ(dos_.OpenFile(name, 0, handle), kDosOk) << name;
    std::string bytes(256, '\0');
    std::size_t done = 0;
    EXPECT_EQ(dos_.ReadFile(handle, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), done),
              kDosOk);
    EXPECT_EQ(dos_.CloseFile(handle), kDosOk);
    bytes.resize(done);
    return bytes;
  }

  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
  DosMachine dos_;
};

TEST_F(DosMachineTest, ResolvesEachComponentWithoutRegardToCase) {
  scratch_.WriteFile("Fido/NetMail/1.msg", "one");
  EXPECT_EQ(ReadWhole(Dos("FIDO\\NETMAIL\\1.MSG")), "one");
  // A host whose names ignore case finds them itself; elsewhere the host path is the name on
  // disk, and from the first part that does not exist on, the name stays as written.
  if (dos_.NamesAreCaseSensitive()) {
    EXPECT_EQ(dos_.ToHostPath(Dos("FIDO\\netmail\\1.MSG")).text, scratch_.At("Fido/NetMail/1.msg"));
    EXPECT_EQ(dos_.ToHostPath(Dos("fido/NETMAIL/1.Msg")).text, scratch_.At("Fido/NetMail/1.msg"));
    EXPECT_EQ(dos_.ToHostPath(Dos("FIDO\\New\\Sub\\X.TXT")).text,
              scratch_.At("Fido/New/Sub/X.TXT"));
  }
  int16_t handle = 0;
  EXPECT_EQ(dos_.OpenFile(Dos("FIDO\\NEW\\X.TXT"), 0, handle), kDosPathNotFound);
  EXPECT_EQ(dos_.OpenFile(Dos("FIDO\\NETMAIL\\2.MSG"), 0, handle), kDosFileNotFound);
  EXPECT_EQ(handle, 0);
}

TEST_F(DosMachineTest, ExactNameWinsThenTheFirstInByteOrder) {
  if (!dos_.NamesAreCaseSensitive()) GTEST_SKIP() << "no two names differ in case alone here";
  scratch_.WriteFile("area/x", "lower");
  scratch_.WriteFile("Area/x", "mixed");
  scratch_.WriteFile("AREA/x", "upper");
  EXPECT_EQ(ReadWhole(Dos("area\\X")), "lower");
  EXPECT_EQ(ReadWhole(Dos("Area\\X")), "mixed");
  EXPECT_EQ(ReadWhole(Dos("AREA\\X")), "upper");
  EXPECT_EQ(ReadWhole(Dos("aREA\\X")), "upper");  // "AREA" < "Area" < "area"
}

TEST_F(DosMachineTest, ReplacedFileKeepsItsNameOnDisk) {
  scratch_.WriteFile("cfg/areas.bbs", "old contents");
  int16_t handle = 0;
  ASSERT_EQ(dos_.CreateFile(Dos("CFG\\AREAS.BBS"), 0, handle), kDosOk);
  std::size_t done = 0;
  ASSERT_EQ(dos_.WriteFile(handle, reinterpret_cast<const uint8_t*>("new"), 3, done), kDosOk);
  ASSERT_EQ(dos_.CloseFile(handle), kDosOk);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"cfg/", "cfg/areas.bbs"}));
  EXPECT_EQ(scratch_.ReadFile("cfg/areas.bbs"), "new");

  // Also when a whole new file takes its place.
  scratch_.WriteFile("cfg/NEW.TMP", "newer");
  ASSERT_EQ(dos_.ReplaceFile(Dos("CFG\\new.tmp"), Dos("CFG\\AREAS.BBS")), kDosOk);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"cfg/", "cfg/areas.bbs"}));
  EXPECT_EQ(scratch_.ReadFile("cfg/areas.bbs"), "newer");
}

TEST_F(DosMachineTest, AttributesOfHostEntries) {
  scratch_.WriteFile("plain.txt", "p");
  scratch_.WriteFile("locked.txt", "r");
  MakeReadOnly("locked.txt");
  scratch_.WriteFile(".hidden", "h");
  MarkHidden(scratch_.At(".hidden"));
  scratch_.MakeDirectory("sub");
  scratch_.MakeDirectory(".git");
  MarkHidden(scratch_.At(".git"));
  MakeSystemEntry(scratch_.At("pipe"));
  struct Case {
    const char* name;
    uint8_t attribute;
  };
  const Case cases[] = {
      {"PLAIN.TXT", 0},        {"LOCKED.TXT", kAttrReadOnly},          {".HIDDEN", kAttrHidden},
      {"SUB", kAttrDirectory}, {".GIT", kAttrHidden | kAttrDirectory}, {"PIPE", kAttrSystem},
  };
  for (const Case& c : cases) {
    uint8_t attribute = 0xFF;
    EXPECT_EQ(dos_.GetAttributes(Dos(c.name), attribute), kDosOk) << c.name;
    EXPECT_EQ(attribute, c.attribute) << c.name;
  }
  uint8_t attribute = 0xFF;
  EXPECT_EQ(dos_.GetAttributes(Dos("MISSING"), attribute), kDosFileNotFound);
  EXPECT_EQ(dos_.GetAttributes(Dos("NODIR\\X"), attribute), kDosPathNotFound);
}

// Also when the process may write anything (as root), the read-only attribute holds.
TEST_F(DosMachineTest, ReadOnlyFileRefusesWritesAndDeletion) {
  scratch_.WriteFile("locked.txt", "keep");
  MakeReadOnly("locked.txt");
  int16_t handle = 0;
  EXPECT_EQ(dos_.OpenFile(Dos("LOCKED.TXT"), 1, handle), kDosAccessDenied);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(dos_.OpenFile(Dos("LOCKED.TXT"), 2, handle), kDosAccessDenied);
  EXPECT_EQ(dos_.CreateFile(Dos("LOCKED.TXT"), 0, handle), kDosAccessDenied);
  EXPECT_EQ(dos_.CreateNewFile(Dos("LOCKED.TXT"), 0, handle), kDosAccessDenied);
  EXPECT_EQ(dos_.DeleteFile(Dos("LOCKED.TXT")), kDosAccessDenied);
  EXPECT_EQ(scratch_.ReadFile("locked.txt"), "keep");
  EXPECT_EQ(ReadWhole(Dos("LOCKED.TXT")), "keep");  // reading is allowed

  // A handle opened for reading does not write, nor one opened for writing read.
  scratch_.WriteFile("plain.txt", "abc");
  ASSERT_EQ(dos_.OpenFile(Dos("PLAIN.TXT"), 0, handle), kDosOk);
  std::size_t done = 9;
  uint8_t byte = 'x';
  EXPECT_EQ(dos_.WriteFile(handle, &byte, 1, done), kDosAccessDenied);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(dos_.CloseFile(handle), kDosOk);
  ASSERT_EQ(dos_.OpenFile(Dos("PLAIN.TXT"), 1, handle), kDosOk);
  EXPECT_EQ(dos_.ReadFile(handle, &byte, 1, done), kDosAccessDenied);
  EXPECT_EQ(dos_.CloseFile(handle), kDosOk);
  EXPECT_EQ(dos_.CloseFile(handle), kDosInvalidHandle);
}

TEST_F(DosMachineTest, DirectoriesAreNoFiles) {
  scratch_.MakeDirectory("sub");
  int16_t handle = 0;
  EXPECT_EQ(dos_.OpenFile(Dos("SUB"), 0, handle), kDosAccessDenied);
  EXPECT_EQ(dos_.CreateFile(Dos("SUB"), 0, handle), kDosAccessDenied);
  EXPECT_EQ(dos_.DeleteFile(Dos("SUB")), kDosAccessDenied);
  EXPECT_EQ(handle, 0);
  EXPECT_TRUE(scratch_.Exists("sub"));
}

TEST_F(DosMachineTest, SearchAttributeDecidesWhatIsFound) {
  scratch_.WriteFile("b.txt", "");
  scratch_.WriteFile("a", "");
  scratch_.WriteFile("locked.msg", "");
  MakeReadOnly("locked.msg");
  scratch_.WriteFile(".hidden", "");
  MarkHidden(scratch_.At(".hidden"));
  scratch_.MakeDirectory("sub.dir");
  scratch_.MakeDirectory(".git");
  MarkHidden(scratch_.At(".git"));
  MakeSystemEntry(scratch_.At("pipe"));
  // Attribute 0: ordinary and read-only files only, in byte order of their names.
  EXPECT_EQ(Search(Dos("*.*"), 0), (std::vector<std::string>{"A", "B.TXT", "LOCKED.MSG"}));
  EXPECT_EQ(Search(Dos("*"), 0), (std::vector<std::string>{"A"}));
  EXPECT_EQ(Search(Dos("*.MSG"), 0), (std::vector<std::string>{"LOCKED.MSG"}));
  EXPECT_EQ(Search(Dos("*.*"), kAttrHidden),
            (std::vector<std::string>{".HIDDEN", "A", "B.TXT", "LOCKED.MSG"}));
  // Directories, the directory itself and its parent first.
  EXPECT_EQ(Search(Dos("*.*"), kAttrDirectory),
            (std::vector<std::string>{".", "..", "A", "B.TXT", "LOCKED.MSG", "SUB.DIR"}));
  EXPECT_EQ(Search(Dos("*.*"), kAttrDirectory | kAttrHidden).size(), 8u);
  EXPECT_EQ(Search(Dos("*.*"), kAttrSystem),
            (std::vector<std::string>{"A", "B.TXT", "LOCKED.MSG", "PIPE"}));

  FindBlock block;
  ASSERT_EQ(dos_.FindFirst(Dos("LOCKED.MSG"), 0, block), kDosOk);
  EXPECT_EQ(block.bytes[FindBlock::kAttributeOffset], kAttrReadOnly);
  ASSERT_EQ(dos_.FindFirst(Dos("SUB.DIR"), kAttrDirectory, block), kDosOk);
  EXPECT_EQ(block.bytes[FindBlock::kAttributeOffset], kAttrDirectory);
}

// Whole names on disk come in byte order, also when they share their first eight bytes or
// hold bytes of 128 and more.
TEST_F(DosMachineTest, SearchReportsNamesInByteOrder) {
  std::vector<std::string> names = {
      "longname_b.txt", "longname_a.txt", "longname.txt", "longnam", "LONGNAME", "b",
      "\xE9t\xE9.txt",  "longname_a.tx",  "10.msg",       "9.msg",   "100.msg",  "longname_a.txt2"};
  for (const std::string& name : names) scratch_.WriteFile(name, "");
  std::vector<std::string> found;
  FindBlock block;
  for (DosError error = dos_.FindFirst(Dos("*.*"), 0, block, FoundDetail::kTypeOnly);
       error == kDosOk; error = dos_.FindNext(block)) {
    std::string name;
    ASSERT_EQ(dos_.FoundHostName(block, name), kDosOk);
    found.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(found, names);
}

// A search for names takes the type from the directory entry and finds what a complete one
// finds; the status of an entry is read when it is asked for.
TEST_F(DosMachineTest, TypeOnlySearchReadsStatusOnRequest) {
  scratch_.WriteFile("a.txt", "abc");
  MakeReadOnly("a.txt");
  scratch_.WriteFile("b.txt", "");
  scratch_.WriteFile(".hidden", "");
  scratch_.MakeDirectory("sub");
  MarkHidden(scratch_.At(".hidden"));
  MakeSystemEntry(scratch_.At("pipe"));
  for (const uint8_t attribute : {uint8_t{0}, kAttrHidden, kAttrSystem, kAttrDirectory}) {
    SCOPED_TRACE(static_cast<int>(attribute));
    EXPECT_EQ(Search(Dos("*.*"), attribute, FoundDetail::kTypeOnly),
              Search(Dos("*.*"), attribute, FoundDetail::kComplete));
  }
  EXPECT_EQ(Search(Dos("*.*"), 0, FoundDetail::kTypeOnly),
            (std::vector<std::string>{"A.TXT", "B.TXT"}));

  FindBlock block;
  ASSERT_EQ(dos_.FindFirst(Dos("A.TXT"), 0, block, FoundDetail::kTypeOnly), kDosOk);
  EXPECT_EQ(block.bytes[FindBlock::kAttributeOffset], 0);
  EXPECT_EQ(block.bytes[FindBlock::kSizeOffset], 0);
  ASSERT_EQ(dos_.CompleteFoundEntry(block), kDosOk);
  EXPECT_EQ(block.bytes[FindBlock::kAttributeOffset], kAttrReadOnly);
  EXPECT_EQ(block.bytes[FindBlock::kSizeOffset], 3);
  // An entry that went after the listing has no status to give.
  ASSERT_EQ(dos_.FindFirst(Dos("B.TXT"), 0, block, FoundDetail::kTypeOnly), kDosOk);
  ASSERT_EQ(std::remove(scratch_.At("b.txt").c_str()), 0);
  EXPECT_EQ(dos_.CompleteFoundEntry(block), kDosFileNotFound);
  EXPECT_EQ(FoundName(block), "B.TXT");
  // A complete search passes over it.
  scratch_.WriteFile("c.txt", "");
  ASSERT_EQ(dos_.FindFirst(Dos("C.TXT"), 0, block), kDosOk);
  EXPECT_EQ(Search(Dos("B.TXT"), 0), std::vector<std::string>{});
}

// Visiting the names finds, in any order, the whole names that a search for names reports,
// without "." and "..", and fails as a search does.
TEST_F(DosMachineTest, VisitingNamesFindsWhatASearchFinds) {
  for (const char* name : {"b.msg", "a.msg", "123456789.msg", "a.txt", "locked.msg", ".h.msg"}) {
    scratch_.WriteFile(name, "");
  }
  MakeReadOnly("locked.msg");
  MarkHidden(scratch_.At(".h.msg"));
  scratch_.MakeDirectory("sub.msg");
  scratch_.MakeDirectory("empty");
  MakeSystemEntry(scratch_.At("pipe.msg"));
  const auto visited = [this](const std::string& pattern, uint8_t attribute, DosError& result) {
    std::vector<std::string> names;
    result = dos_.ForEachFoundName(pattern, attribute,
                                   [&names](const std::string& name) { names.push_back(name); });
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const uint8_t attribute : {uint8_t{0}, kAttrHidden, kAttrSystem, kAttrDirectory}) {
    SCOPED_TRACE(static_cast<int>(attribute));
    std::vector<std::string> searched;
    FindBlock block;
    for (DosError error = dos_.FindFirst(Dos("*.MSG"), attribute, block, FoundDetail::kTypeOnly);
         error == kDosOk; error = dos_.FindNext(block)) {
      std::string name;
      ASSERT_EQ(dos_.FoundHostName(block, name), kDosOk);
      if (name != "." && name != "..") searched.push_back(name);
    }
    DosError result = kDosOk;
    EXPECT_EQ(visited(Dos("*.MSG"), attribute, result), searched);
    EXPECT_EQ(result, kDosOk);
  }
  DosError result = kDosOk;
  EXPECT_EQ(visited(Dos("*.MSG"), 0, result),
            (std::vector<std::string>{"123456789.msg", "a.msg", "b.msg", "locked.msg"}));
  EXPECT_TRUE(visited(Dos("EMPTY\\*.MSG"), 0, result).empty());
  EXPECT_EQ(result, kDosNoMoreFiles);
  EXPECT_TRUE(visited(Dos("MISSING\\*.MSG"), 0, result).empty());
  EXPECT_EQ(result, kDosPathNotFound);
}

TEST_F(DosMachineTest, SearchFailures) {
  scratch_.MakeDirectory("only/sub");
  FindBlock block;
  EXPECT_EQ(dos_.FindFirst(Dos("ONLY\\*.*"), 0, block), kDosNoMoreFiles);
  EXPECT_EQ(dos_.FindFirst(Dos("MISSING\\*.*"), 0, block), kDosPathNotFound);
  EXPECT_EQ(dos_.FindFirst(Dos("ONLY\\"), kAttrDirectory, block), kDosNoMoreFiles);
  EXPECT_EQ(dos_.FindNext(block), kDosNoMoreFiles);
  ASSERT_EQ(dos_.FindFirst(Dos("ONLY\\SUB"), kAttrDirectory, block), kDosOk);
  EXPECT_EQ(dos_.FindNext(block), kDosNoMoreFiles);
  EXPECT_EQ(dos_.FindNext(block), kDosNoMoreFiles);
}

TEST_F(DosMachineTest, SeparateBlocksAreSeparateSearches) {
  for (const char* name : {"one/1", "one/2", "one/3", "two/a", "two/b"}) {
    scratch_.WriteFile(name, "");
  }
  FindBlock first, second;
  std::string seen;
  ASSERT_EQ(dos_.FindFirst(Dos("ONE\\*"), 0, first), kDosOk);
  seen += FoundName(first);
  ASSERT_EQ(dos_.FindFirst(Dos("TWO\\*"), 0, second), kDosOk);
  seen += FoundName(second);
  ASSERT_EQ(dos_.FindNext(first), kDosOk);
  seen += FoundName(first);
  ASSERT_EQ(dos_.FindNext(second), kDosOk);
  seen += FoundName(second);
  EXPECT_EQ(dos_.FindNext(second), kDosNoMoreFiles);
  ASSERT_EQ(dos_.FindNext(first), kDosOk);
  seen += FoundName(first);
  EXPECT_EQ(dos_.FindNext(first), kDosNoMoreFiles);
  EXPECT_EQ(seen, "1A2B3");

  // A new search in a block ends the one it held; a copy of a block goes on by itself.
  ASSERT_EQ(dos_.FindFirst(Dos("ONE\\*"), 0, first), kDosOk);
  FindBlock copy = first;
  ASSERT_EQ(dos_.FindNext(copy), kDosOk);
  EXPECT_EQ(FoundName(copy), "2");
  ASSERT_EQ(dos_.FindNext(first), kDosOk);
  EXPECT_EQ(FoundName(first), "2");
  ASSERT_EQ(dos_.FindFirst(Dos("TWO\\B"), 0, first), kDosOk);
  EXPECT_EQ(dos_.FindNext(first), kDosNoMoreFiles);
}

TEST_F(DosMachineTest, DeleteFoundFileUsesTheNameOnDisk) {
  scratch_.WriteFile("area/a-long-name.message", "");
  scratch_.WriteFile("area/keep.txt", "");
  FindBlock block;
  ASSERT_EQ(dos_.FindFirst(Dos("AREA\\*.MESSAGE"), 0, block), kDosOk);
  EXPECT_EQ(FoundName(block), "A-LONG-NAME.");
  EXPECT_EQ(dos_.DeleteFoundFile(block), kDosOk);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"area/", "area/keep.txt"}));
  EXPECT_EQ(dos_.DeleteFoundFile(block), kDosFileNotFound);
  // DeleteFile takes no wildcards.
  EXPECT_EQ(dos_.DeleteFile(Dos("AREA\\*.TXT")), kDosFileNotFound);
  EXPECT_TRUE(scratch_.Exists("area/keep.txt"));
}

TEST_F(DosMachineTest, RenameNeverReplaces) {
  scratch_.WriteFile("a.txt", "a");
  scratch_.WriteFile("b.txt", "b");
  scratch_.MakeDirectory("sub");
  EXPECT_EQ(dos_.RenameFile(Dos("A.TXT"), Dos("B.TXT")), kDosFileExists);
  EXPECT_EQ(dos_.RenameFile(Dos("A.TXT"), Dos("SUB")), kDosFileExists);
  EXPECT_EQ(scratch_.ReadFile("a.txt"), "a");
  EXPECT_EQ(scratch_.ReadFile("b.txt"), "b");
  EXPECT_EQ(dos_.RenameFile(Dos("MISSING.TXT"), Dos("C.TXT")), kDosFileNotFound);
  EXPECT_EQ(dos_.RenameFile(Dos("NODIR\\A.TXT"), Dos("C.TXT")), kDosPathNotFound);
  EXPECT_EQ(dos_.RenameFile(Dos("A.TXT"), Dos("NODIR\\C.TXT")), kDosPathNotFound);
  // A new name in another directory moves the file there.
  EXPECT_EQ(dos_.RenameFile(Dos("A.TXT"), Dos("SUB\\C.TXT")), kDosOk);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"b.txt", "sub/", "sub/C.TXT"}));
  EXPECT_EQ(scratch_.ReadFile("sub/C.TXT"), "a");
}

TEST_F(DosMachineTest, RemoveDirectory) {
  scratch_.MakeDirectory("empty");
  scratch_.WriteFile("full/x", "");
  scratch_.WriteFile("file", "");
  EXPECT_EQ(dos_.RemoveDirectory(Dos("FULL")), kDosAccessDenied);
  EXPECT_EQ(dos_.RemoveDirectory(Dos("MISSING")), kDosPathNotFound);
  EXPECT_EQ(dos_.RemoveDirectory(Dos("FILE")), kDosPathNotFound);
  EXPECT_EQ(dos_.RemoveDirectory(Dos("EMPTY\\")), kDosOk);
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"file", "full/", "full/x"}));

  scratch_.MakeDirectory("here");
  WorkingDirectory inside(scratch_.At("here"));
  EXPECT_EQ(dos_.RemoveDirectory("."), kDosCurrentDirectory);
  EXPECT_EQ(dos_.RemoveDirectory(Dos("HERE")), kDosCurrentDirectory);
  EXPECT_TRUE(scratch_.Exists("here"));
}

// A directory whose status cannot be read (an I/O error) is that error, never one gone already,
// so that a cleanup never takes a directory it could not remove for removed.
TEST_F(DosMachineTest, RemoveDirectoryPassesOnAStatusThatFails) {
  struct FailingStatus final : HostWrapper {
    using HostWrapper::HostWrapper;
    DosError Stat(const HostPath& path, HostEntry& entry) override {
      if (path.text.find("empty") != std::string::npos) return kDosGeneralFailure;
      return HostWrapper::Stat(path, entry);
    }
  };
  scratch_.MakeDirectory("empty");
  FailingStatus failing(*host_);
  DosMachine dos(failing);
  EXPECT_EQ(dos.RemoveDirectory(Dos("empty")), kDosGeneralFailure);
  EXPECT_TRUE(scratch_.Exists("empty"));
}

TEST_F(DosMachineTest, RightsQuestionsFindTheirNamesAsEveryCallDoes) {
  scratch_.WriteFile("Dir/File.txt", "x");
  EXPECT_EQ(dos_.MayRemove(Dos("DIR\\FILE.TXT")), kDosOk);
  EXPECT_EQ(dos_.MayRemove(Dos("dir")), kDosOk);
  EXPECT_EQ(dos_.MayRemove(Dos("DIR\\MISSING")), kDosFileNotFound);
  EXPECT_EQ(dos_.MayCreateIn(Dos("DIR")), kDosOk);
  EXPECT_EQ(dos_.MayCreateIn(Dos("DIR\\FILE.TXT")), kDosPathNotFound);
  EXPECT_EQ(dos_.MayCreateIn(Dos("NOWHERE")), kDosPathNotFound);
}

TEST_F(DosMachineTest, SameFileComparesEntriesOnDisk) {
  scratch_.WriteFile("Net/1.msg", "");
  scratch_.MakeDirectory("Work");
  WorkingDirectory inside(scratch_.At("Work"));
  EXPECT_TRUE(dos_.SameFile(".", Dos("WORK")));
  EXPECT_TRUE(dos_.SameFile("..\\NET", Dos("net\\")));
  EXPECT_TRUE(dos_.SameFile("..\\NET\\1.MSG", Dos("Work\\..\\Net\\1.Msg")));
  EXPECT_TRUE(dos_.SameFile("NEW.TXT", Dos("WORK\\new.txt")));  // not there yet
  EXPECT_FALSE(dos_.SameFile("..\\NET", "."));
  EXPECT_FALSE(dos_.SameFile("..\\NET\\1.MSG", "..\\NET\\2.MSG"));
}

// A host that, like Windows, has drive letters and finds names without regard to case itself:
// host paths keep the drive, and the names as written.
class DriveLetterHost final : public HostWrapper {
 public:
  DriveLetterHost() : HostWrapper(MakeNativeHost()) {}
  bool NamesAreCaseSensitive() const override { return false; }
  bool NamesHaveDrives() const override { return true; }
};

TEST(DosMachineDrivesTest, HostPathsKeepTheDrive) {
  DriveLetterHost host;
  DosMachine dos(host);
  struct Case {
    std::string name;
    std::string hostPath;
  };
  const Case cases[] = {
      {"C:\\FIDO\\Areas.Bbs", "C:/FIDO/Areas.Bbs"},  // from the root of drive C
      {"d:fido/net", "d:fido/net"},                  // from the working directory of drive D
      {"C:", "C:"},
      {"C:\\", "C:/"},
      {"\\FIDO\\AREAS.BBS", "/FIDO/AREAS.BBS"},  // from the root of the current drive
      {"FIDO\\.\\AREAS.BBS", "FIDO/./AREAS.BBS"},
      {std::string("C:AREAS.BBS\0junk", 16), "C:AREAS.BBS"},
  };
  for (const Case& c : cases) EXPECT_EQ(dos.ToHostPath(c.name).text, c.hostPath) << c.name;
}

}  // namespace
}  // namespace vantrim
