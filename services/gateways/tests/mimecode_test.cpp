// The encoder as a program: base64 byte-equal to the system's base64 at width 72
// and decoded by it, the portable-newline form, quoted-printable decoded by Python's
// quopri with no line beyond 76 characters, and the command-line errors.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "nettesting.h"

namespace {

// Sizes around the 3-byte group and the 54-byte line, and past the encoder's block.
const size_t kSizes[] = {0, 1, 2, 3, 53, 54, 55, 107, 108, 109, 55296, 55297, 200000};

TEST(Mimecode, Base64MatchesTheSystemEncoderAndDecodesBack) {
  TempDir dir;
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    std::string data = RandomBytes(n, unsigned(n));
    WriteFile(dir / "in", data);
    RunResult mine = RunProgram({Program("mimecode"), dir / "in"});
    RunResult theirs = RunProgram({"/usr/bin/base64", "-w", "72", dir / "in"});
    ASSERT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(mine.out, theirs.out);
    RunResult back = RunProgram({"/usr/bin/base64", "-d"}, mine.out);
    EXPECT_EQ(back.out, data);
  }
}

TEST(Mimecode, StandardInputAndLaterOptionsOverride) {
  std::string data = "hello=world\n";
  RunResult plain = RunProgram({Program("mimecode")}, data);
  EXPECT_EQ(plain.out, "aGVsbG89d29ybGQK\n");
  TempDir dir;
  WriteFile(dir / "f", data);
  EXPECT_EQ(RunProgram({Program("mimecode"), "-q", "-b", dir / "f"}).out, "aGVsbG89d29ybGQK\n");
  EXPECT_EQ(RunProgram({Program("mimecode"), "-b", "-q", dir / "f"}).out, "hello=3Dworld\n");
  // A later name replaces an earlier one.
  WriteFile(dir / "g", "x");
  EXPECT_EQ(RunProgram({Program("mimecode"), dir / "f", dir / "g"}).out, "eA==\n");
}

TEST(Mimecode, PortableTurnsEachLineFeedIntoCarriageReturnLineFeed) {
  std::string data = "one\ntwo\n\nthree";
  RunResult r = RunProgram({Program("mimecode"), "-p"}, data);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(RunProgram({"/usr/bin/base64", "-d"}, r.out).out, "one\r\ntwo\r\n\r\nthree");
  // Many line ends cross the encoder's blocks.
  std::string lines;
  for (int i = 0; i < 30000; ++i) lines += "ab\n";
  std::string expected;
  for (int i = 0; i < 30000; ++i) expected += "ab\r\n";
  r = RunProgram({Program("mimecode"), "-p"}, lines);
  EXPECT_EQ(RunProgram({"/usr/bin/base64", "-d"}, r.out).out, expected);
  // No effect on quoted-printable.
  EXPECT_EQ(RunProgram({Program("mimecode"), "-p", "-q"}, data).out, "one\ntwo\n\nthree");
}

TEST(Mimecode, QuotedPrintableDecodesBackWithinSeventySixColumns) {
  TempDir dir;
  const std::string texts[] = {
      "",
      "plain text\n",
      "trailing blank \nand tab\t\nend blank ",
      "a=b\r\n\x01\x7f\xff caf\xc3\xa9\n",
      std::string(75, 'x') + "\n" + std::string(76, 'y') + "\n" + std::string(77, 'z'),
      std::string(74, 'x') + "=" + std::string(80, '=') + "\n",
      std::string(200, ' ') + "\n" + std::string(200, ' '),
      RandomBytes(5000, 1),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    WriteFile(dir / "in", text);
    RunResult r = RunProgram({Program("mimecode"), "-q", dir / "in"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 76u) << line;
      EXPECT_TRUE(line.empty() || (line.back() != ' ' && line.back() != '\t')) << line;
      for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << int(c);
    }
    WriteFile(dir / "qp", r.out);
    RunResult back = RunProgram({"/usr/bin/python3", "-c",
                                 "import quopri,sys; sys.stdout.buffer.write("
                                 "quopri.decodestring(open(sys.argv[1],'rb').read()))",
                                 dir / "qp"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, text);
  }
}

TEST(Mimecode, BadOptionAndMissingFileExitWith255) {
  RunResult usage = RunProgram({Program("mimecode"), "-x"});
  EXPECT_EQ(usage.status, 255);
  EXPECT_EQ(usage.err, "Usage: mimecode [-q] [-b] [-p] [file name]\n");
  EXPECT_EQ(usage.out, "");
  TempDir dir;
  RunResult missing = RunProgram({Program("mimecode"), "missing.txt"}, "", dir.path);
  EXPECT_EQ(missing.status, 255);
  EXPECT_EQ(missing.err, "missing.txt: No such file or directory\n");
}

}  // namespace
