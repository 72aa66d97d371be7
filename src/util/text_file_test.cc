// SPDX-License-Identifier: GPL-2.0-or-later
// Text files: the line rule as a table of inputs, and reading and writing whole files with
// their faults.
#include "util/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"
#include "testing/test_host.h"
#include "util/fault.h"

namespace vantrim {
namespace {

using std::string_literals::operator""s;
using vantrim::testing::ScratchDirectory;

std::vector<std::string> LinesOf(const std::string& content, LineEnd& lineEnd) {
  LineReader reader(content);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.NextLine());
  lineEnd = reader.lineEnd();
  return lines;
}

// The fault number that `operation` raises, or 0.
int FaultOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunFault& fault) {
    return fault.number;
  }
  return 0;
}

struct LineRuleCase {
  const char* what;
  std::string content;
  std::vector<std::string> lines;
  LineEnd lineEnd = LineEnd::kCrLf;
};

std::vector<LineRuleCase> LineRuleCases() {
  const std::string longLine(100000, 'x');
  return {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"one LF after the CR only", "a\r\n\nb\r", {"a", "\nb"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"lone LF inside a line", "a\nb\r\nc", {"a\nb", "c"}},
      {"LF CR ends nothing", "a\n\rb\r\nc", {"a\n\rb", "c"}},
      {"LF CR at a line start", "a\r\n\n\rb\r", {"a", "\n\rb"}},
      {"LF CR LF", "a\n\r\nb\r", {"a\n\r\nb"}},
      {"CR after the line-end LF ends a line", "a\r\n\rb", {"a", "", "b"}},
      {"NUL dropped", "a\0b\r\0\r\0"s, {"ab", "", ""}},
      {"NUL between LF and CR", "a\n\0\rb"s, {"a\n", "b"}},
      {"byte 26 ends the file", "ab\r\ncd\x1a\r\nef\r\n", {"ab", "cd"}},
      {"byte 26 first", "\x1a\r\nab", {}},
      {"last line without CR", "a\r\nlast", {"a", "last"}},
      {"one empty line", "\r\n", {""}},
      {"empty file", "", {}},
      {"no length limit", longLine + "\r\nb", {longLine, "b"}},
      {"LF-only file: Unix lines", "a\nb\n", {"a", "b"}, LineEnd::kLf},
      {"Unix empty lines", "a\n\n\nb", {"a", "", "", "b"}, LineEnd::kLf},
      {"Unix NUL and byte 26", "a\0\nb\x1a\r\n"s, {"a", "b"}, LineEnd::kLf},
      {"one CR makes it a DOS file", "a\nb\nc\r", {"a\nb\nc"}},
      {"a CR far in makes it a DOS file", "a\nb\n" + longLine + "\r", {"a\nb\n" + longLine}},
  };
}

TEST(LineReaderTest, LineRule) {
  for (const LineRuleCase& c : LineRuleCases()) {
    LineEnd lineEnd = LineEnd::kCrLf;
    EXPECT_EQ(LinesOf(c.content, lineEnd), c.lines) << c.what;
    EXPECT_EQ(lineEnd, c.lineEnd) << c.what;
  }
}

class TextFileTest : public ::testing::Test {
 protected:
  TextFileTest() : host_(MakeNativeHost()), dos_(*host_) {}

  std::string Dos(const std::string& relative) const { return scratch_.path() + "\\" + relative; }

  ScratchDirectory scratch_;
  std::unique_ptr<Host> host_;
  DosMachine dos_;
};

TEST_F(TextFileTest, ReadsBytesUpToByte26) {
  scratch_.WriteFile("Cfg/Areas.Bbs", "a\r\n\0b\r\n"s);
  EXPECT_EQ(ReadTextFileBytes(dos_, Dos("CFG\\AREAS.BBS")), "a\r\n\0b\r\n"s);
  // A file larger than one read, with its end mark far in.
  const std::string big = std::string(70000, 'x') + "\x1a" + "tail";
  scratch_.WriteFile("big.txt", big);
  EXPECT_EQ(ReadTextFileBytes(dos_, Dos("BIG.TXT")), std::string(70000, 'x'));
  scratch_.WriteFile("bigger.txt", std::string(140000, 'y'));
  EXPECT_EQ(ReadTextFileBytes(dos_, Dos("BIGGER.TXT")).size(), 140000u);
}

// The same rule through a file read in blocks, with every kind of line end split between
// two blocks.
TEST_F(TextFileTest, LineFileReaderKeepsTheLineRuleAcrossBlocks) {
  for (const std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                      std::size_t{7}, LineFileReader::kBlockSize}) {
    for (const LineRuleCase& c : LineRuleCases()) {
      SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(blockSize));
      scratch_.WriteFile("lines.txt", c.content);
      LineFileReader reader(dos_, Dos("LINES.TXT"), blockSize);
      std::vector<std::string> lines;
      for (std::string_view line; reader.NextLine(line);) {
        lines.emplace_back(line);
        // A line that holds an LF is never one that the reader says holds none.
        if (line.find('\n') != std::string_view::npos) {
          EXPECT_TRUE(reader.lineMayHoldLf());
        }
      }
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(reader.lineEnd(), c.lineEnd);
    }
  }
}

// A block of CR LF lines with no LF inside them says so for the lines it holds whole, so that
// the areas pass need not search them; an LF inside a line anywhere in the block, or one that
// opens a block after its CR in the block before, makes the reader say "may" again.
TEST_F(TextFileTest, LineFileReaderSaysWhichLinesMayHoldAnLf) {
  const std::string x(150, 'x');
  const struct {
    std::string content;
    std::size_t blockSize;
    std::vector<bool> mayHoldLf;
  } cases[] = {
      // A CR LF whose LF begins the second step of 64 bytes that the reader marks at once,
      // and an LF alone at the end of the first step and at the start of the second.
      {std::string(63, 'x') + "\r\nB\r\n" + x + "\r\n",
       LineFileReader::kBlockSize,
       {true, false, false}},
      {std::string(64, 'x') + "\r\nB\r\n" + x + "\r\n",
       LineFileReader::kBlockSize,
       {true, false, false}},
      {std::string(63, 'x') + "\nB\r\nC\r\n" + x + "\r\n",
       LineFileReader::kBlockSize,
       {true, true, true}},
      {std::string(64, 'x') + "\nB\r\nC\r\n" + x + "\r\n",
       LineFileReader::kBlockSize,
       {true, true, true}},
      // Long lines, the LF far into the block.
      {"A\r\n" + x + "\r\n" + x + "\r\n", LineFileReader::kBlockSize, {true, false, false}},
      {"A\r\n" + x + "\r\n" + x + "\nB\r\n", LineFileReader::kBlockSize, {true, true, true}},
      {"A\r\n" + x + "\r\n" + x + "\r\n\n", LineFileReader::kBlockSize, {true, true, true, true}},
      {"A\r\nB\r\nC\r\n", LineFileReader::kBlockSize, {true, false, false}},
      {"A\r\nB\r\nC\nD\r\n", LineFileReader::kBlockSize, {true, true, true}},
      {"A\r\nB\r\nC\r\n\nD\r\n", LineFileReader::kBlockSize, {true, true, true, true}},
      // Lines in more than one block, and each block's first line, are copied: "may".
      {"AA\r\nBB\r\nC\r\n", 3, {true, true, true}},
      {"AAA\r\nB\r\nC\r\nD\r\n", 8, {true, false, true, false}},
      // An LF that opens a block belongs to the line that goes on from the block before.
      {"AAAAAAAB\nC\r\nD\r\nE", 8, {true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content + ", blocks of " + std::to_string(c.blockSize));
    scratch_.WriteFile("lines.txt", c.content);
    LineFileReader reader(dos_, Dos("LINES.TXT"), c.blockSize);
    std::vector<bool> mayHoldLf;
    for (std::string_view line; reader.NextLine(line);) mayHoldLf.push_back(reader.lineMayHoldLf());
    EXPECT_EQ(mayHoldLf, c.mayHoldLf);
  }
}

// What follows the end-of-file mark comes back as it stands, the mark first, whatever the
// blocks; a file that merely ends with its mark, or has none, has no tail.
TEST_F(TextFileTest, LineFileReaderHandsBackTheTail) {
  const struct {
    const char* what;
    std::string content;
    std::string tail;
  } cases[] = {
      {"no mark", "A\r\nB\r\n", ""},
      {"a mark at the end", "A\r\nB\x1a", ""},
      {"lines after the mark",
       "A\r\nB\x1a"
       "C\nD\r\n",
       "\x1a"
       "C\nD\r\n"},
      {"a Unix file",
       "A\nB\n\x1a\x1a"
       "C\0D"s,
       "\x1a\x1a"
       "C\0D"s},
      {"only a mark and a byte", "\x1aZ", "\x1aZ"},
  };
  for (const std::size_t blockSize :
       {std::size_t{1}, std::size_t{2}, std::size_t{5}, LineFileReader::kBlockSize}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(blockSize));
      scratch_.WriteFile("lines.txt", c.content);
      LineFileReader reader(dos_, Dos("LINES.TXT"), blockSize);
      for (Text line; reader.NextLine(line);) {
      }
      std::string tail;
      for (std::string_view piece; reader.NextTailPiece(piece);) tail += piece;
      EXPECT_EQ(tail, c.tail);
    }
  }
}

TEST_F(TextFileTest, ReadFaults) {
  scratch_.MakeDirectory("sub");
  EXPECT_EQ(FaultOf([&] { ReadTextFileBytes(dos_, Dos("MISSING.TXT")); }), 53);
  EXPECT_EQ(FaultOf([&] { ReadTextFileBytes(dos_, Dos("NODIR\\A.TXT")); }), 76);
  EXPECT_EQ(FaultOf([&] { ReadTextFileBytes(dos_, Dos("SUB")); }), 75);
  EXPECT_EQ(FaultOf([&] { LineFileReader reader(dos_, Dos("MISSING.TXT")); }), 53);
  EXPECT_EQ(FaultOf([&] { LineFileReader reader(dos_, Dos("NODIR\\A.TXT")); }), 76);
  EXPECT_EQ(FaultOf([&] { LineFileReader reader(dos_, Dos("SUB")); }), 75);
}

TEST_F(TextFileTest, LineWriterWritesLineEnds) {
  {
    LineWriter writer(dos_, Dos("DOS.TXT"));
    writer.WriteLine("first");
    writer.WriteLine("");
    writer.WriteLine("last");
    writer.Close();
  }
  EXPECT_EQ(scratch_.ReadFile("DOS.TXT"), "first\r\n\r\nlast\r\n");
  scratch_.WriteFile("unix.txt", "old contents that are longer");
  {
    LineWriter writer(dos_, Dos("UNIX.TXT"), LineEnd::kLf);
    writer.WriteLine("a");
    writer.WriteLine("b");
  }  // closed on destruction with what was written
  EXPECT_EQ(scratch_.Tree(), (std::vector<std::string>{"DOS.TXT", "unix.txt"}));
  EXPECT_EQ(scratch_.ReadFile("unix.txt"), "a\nb\n");
  // Many blocks' worth of lines, each whole and in order.
  std::string expected;
  {
    LineWriter writer(dos_, Dos("MANY.TXT"));
    for (int i = 0; i < 100000; ++i) {
      const std::string line = "line " + std::to_string(i);
      writer.WriteLine(line);
      expected += line + "\r\n";
    }
    writer.Close();
  }
  EXPECT_GT(expected.size(), 2 * LineWriter::kBlockSize);
  EXPECT_EQ(scratch_.ReadFile("MANY.TXT"), expected);
}

// Lines wait in the buffer, so a full disk shows when the buffer goes out: at the latest in
// Close, which then raises 61 and keeps nothing open.
TEST_F(TextFileTest, LineWriterReportsAFullDiskAtClose) {
  vantrim::testing::TestHost host;
  DosMachine dos(host);
  host.FillDiskAfter(5);
  LineWriter writer(dos, Dos("FULL.TXT"));
  writer.WriteLine("more than five bytes");
  EXPECT_EQ(FaultOf([&] { writer.Close(); }), 61);
  EXPECT_EQ(scratch_.ReadFile("FULL.TXT"), "more ");
  EXPECT_EQ(FaultOf([&] { writer.Close(); }), 0);  // closed already
  // Bytes that fill the buffer go out at once, and meet the full disk there.
  host.FillDiskAfter(5);
  LineWriter bytes(dos, Dos("BYTES.TXT"));
  EXPECT_EQ(FaultOf([&] { bytes.WriteBytes(std::string(LineWriter::kBlockSize, 'x')); }), 61);
}

TEST_F(TextFileTest, LineWriterFaults) {
  scratch_.WriteFile("locked.txt", "keep");
  ASSERT_EQ(::chmod(scratch_.At("locked.txt").c_str(), 0444), 0);
  scratch_.MakeDirectory("sub");
  EXPECT_EQ(FaultOf([&] { LineWriter writer(dos_, Dos("LOCKED.TXT")); }), 75);
  EXPECT_EQ(FaultOf([&] { LineWriter writer(dos_, Dos("NODIR\\NEW.TXT")); }), 76);
  EXPECT_EQ(FaultOf([&] { LineWriter writer(dos_, Dos("SUB")); }), 75);
  EXPECT_EQ(scratch_.ReadFile("locked.txt"), "keep");
  // A new file only: a name that is taken is refused, and what stands there stays.
  scratch_.WriteFile("taken.txt", "keep");
  EXPECT_EQ(FaultOf([&] {
              LineWriter writer(dos_, Dos("TAKEN.TXT"), LineEnd::kCrLf, FileCreation::kNew);
            }),
            58);
  EXPECT_EQ(scratch_.ReadFile("taken.txt"), "keep");
}

}  // namespace
}  // namespace vantrim
