// The data-file item form as the SDK writes and reads it: the written lines of each
// kind, the 6-bit line encoding, the SDK reader's lax rules on good and malformed
// text, and the access codes and file modes.
#include "kvdatafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kvdatatext.h"

namespace {

// The reader takes a writable buffer. Passing the text by value gives it a copy of its own, so the
// callers' strings stay as they were.
KelData Read(std::string text) { return KvReadKelDatumFromBuf(text.data()); }

// The encoder fills exactly KV_HEX6_CHARS characters and the result is built by length, as nothing
// here relies on a closing zero. Fewer than 60 bytes still make a full line.
std::string Hex6(const unsigned char* bytes, size_t n) {
  char line[KV_HEX6_CHARS];
  KvHex6EncodeLine(bytes, n, line);
  return std::string(line, sizeof line);
}

// A binary of n bytes 0, 1, 2, ... (mod 256).
KelData Counting(int n) {
  KelData b = KvMakeBinaryData(n, nullptr);
  // Byte i is i * 7 modulo 256, so byte 37 is 259 - 256 = 3. The pattern differs from byte to
  // byte, and a shifted or swapped line would show.
  for (int i = 0; i < n; ++i) KvBinaryBytesPtr(b)[i] = (unsigned char)(i * 7);
  return b;
}

TEST(KelDataWriter, WritesOneLinePerItem) {
  struct Case {
    KelData value;
    const char* text;
  } cases[] = {
      {Arr({KvMakeIntData(1), Str("a"), KV_NULL, KvMakeFloatData(2.5)}), "@4\n#1\n\"a\n-\n.2.5\n"},
      {KvMakeIntData(-536870912), "#-536870912\n"},
      {KvMakeIntData(536870912), ".536870912\n"},
      {KvMakeFloatData(1e20), ".1e+20\n"},
      {KvMakeFloatData(0.1), ".0.1\n"},
      {Str(""), "\"\n"},
      {Str("it's \\ fine"), "\"it's \\ fine\n"},
      {Str("two\nlines \\ here\n"), "'two\\nlines \\\\ here\\n\n"},
      {Arr({}), "@0\n"},
      {Arr({Arr({}), Arr({KV_NULL})}), "@2\n@0\n@1\n-\n"},
      {KvMakeBinaryData(0, nullptr), "%0\n"},
      {KvMakeObjectData(KV_NULL, KV_NULL), "&0\n"},  // no host: no class chain
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.value), c.text);
    KvFreeData(c.value);
  }
}

TEST(KelDataWriter, WritesEntryBlocksByName) {
  // The 6 extra bytes hold the five characters of "main$" and the closing zero. The word passed on
  // has its low bit set, and the block, being malloc's, is freed directly.
  auto* rec = static_cast<KelEntryRec*>(std::malloc(sizeof(KelEntryRec) + 6));
  rec->type = KV_TYPE_ENTRY;
  std::strcpy(rec->name, "main$");
  EXPECT_EQ(Written(reinterpret_cast<KelData>(rec) | 1), "!main$\n");
  std::free(rec);
}

TEST(KelDataWriter, BinaryOf61BytesTakesTwoLinesAndReadsBack) {
  KelData b = Counting(61);
  std::string text = Written(b);
  // The count line "%61" and its newline take 4 characters. The 61 bytes need two lines, as one
  // holds 60, and each is 80 characters and a newline: 4 + 162 = 166. The padding of the second
  // line is dropped again because the count gives the size.
  ASSERT_EQ(text.size(), 4 + 2 * 81u);
  EXPECT_EQ(text.substr(0, 4), "%61\n");
  EXPECT_EQ(text[4 + 80], '\n');
  EXPECT_EQ(text.back(), '\n');
  KelData back = Read(text);
  EXPECT_EQ(KvBinarySize(back), 61);
  EXPECT_TRUE(KvDataEqual(back, b));
  KvFreeData(b);
  KvFreeData(back);
}

TEST(KelDataWriter, RefusesValuesNestedBeyondTheReadersLimit) {
  KelData deep = KV_NULL;
  for (int i = 0; i < KV_MAX_DEPTH; ++i) deep = Arr({deep});
  EXPECT_EQ(Written(deep).substr(0, 6), "@1\n@1\n");
  // One level more than KV_MAX_DEPTH makes the writer throw, while exactly KV_MAX_DEPTH levels are
  // still written. Text that the reader would turn down is thus never produced.
  deep = Arr({deep});
  KvErrorCatcher catcher;
  EXPECT_THROW(Written(deep), KvException);
  KvFreeData(deep);
}

TEST(Hex6, EncodesLowBitsThenTopBitsOfEachTriple) {
  unsigned char bytes[60] = {0x41, 0xC2, 0xFF};
  std::string line = Hex6(bytes, 3);
  // 0x41: low 1, top 1; 0xC2: low 2, top 3; 0xFF: low 63, top 3.
  EXPECT_EQ(line.substr(0, 3), std::string({char(33), char(34), char(95)}));
  // The top bits of bytes 0 to 2 share the character at position 60, the first byte's highest: 1 *
  // 16 + 3 * 4 + 3 = 31, plus 32 gives 63. The 20 characters from there on serve the 60 bytes
  // before them, which makes 80.
  EXPECT_EQ(line[60], char(32 + 1 * 16 + 3 * 4 + 3));
  EXPECT_EQ(line.substr(3, 57), std::string(57, ' '));  // the zero fill
}

TEST(Hex6, EveryByteValueAtEveryPositionRoundTrips) {
  for (int start = 0; start < 256; start += 60) {
    unsigned char bytes[60], back[60];
    // The step of 61 changes low and top bits together, so neighbours in a triple differ in both.
    // With start 60, byte 4 is 60 + 244 = 304, less 256, which is 48.
    for (int i = 0; i < 60; ++i) bytes[i] = (unsigned char)((start + i * 61) % 256);
    std::string line = Hex6(bytes, 60);
    for (char c : line) ASSERT_TRUE(c >= 32 && c <= 95);
    ASSERT_TRUE(KvHex6DecodeLine(line, back));
    EXPECT_EQ(std::memcmp(bytes, back, 60), 0);
  }
}

TEST(Hex6, RejectsLinesOfOtherLengthsOrCharacters) {
  unsigned char bytes[60] = {}, out[60];
  std::string good = Hex6(bytes, 60);
  // The last three lines keep the right length of 80, so only the character can be at fault: 31
  // lies just below the alphabet of 32 to 95, 96 just above it, and a carriage return is not
  // accepted either.
  std::string bad[] = {good.substr(0, 79), good + " ", "", good.substr(0, 79) + char(31),
                       good.substr(0, 79) + char(96), good.substr(0, 79) + '\r'};
  for (const std::string& line : bad) EXPECT_FALSE(KvHex6DecodeLine(line, out)) << line.size();
}

TEST(KelSdkReader, ReadsTheCommonKinds) {
  std::string bin = "%3\n" + Hex6(reinterpret_cast<const unsigned char*>("\x01\x80\xff"), 3) + "\n";
  struct Case {
    std::string text;
    KelData expected;
  } cases[] = {
      {"@4\n#1\n\"a\n-\n.2.5\n", Arr({KvMakeIntData(1), Str("a"), KV_NULL, KvMakeFloatData(2.5)})},
      {"'a\\nb\\\\c\\q\n", Str("a\nb\\cq")},
      {"\"keeps \\n as it is\n", Str("keeps \\n as it is")},
      {"*BEGIN KELARRAY VERSION=500/320 ENCODING=7BIT\n** note\n:x\n#5\n", KvMakeIntData(5)},
      {"#99999999999\n", KvMakeFloatData(99999999999.0)},
      {".nan\n", KvMakeFloatData(NAN)},
      {bin, KvMakeBinaryData(3, "\x01\x80\xff")},
      {"@3\n!entry\n&1\n'cls\n", Arr({KV_NULL, KV_NULL, Str("cls")})},  // kinds of the host
  };
  for (const Case& c : cases) {
    KelData d = Read(c.text);
    EXPECT_TRUE(KvDataEqual(d, c.expected)) << c.text;
    KvFreeData(d);
    KvFreeData(c.expected);
  }
}

// Carriage returns are removed from every line once the first line ends with one;
// otherwise they stay part of the text.
TEST(KelSdkReader, CarriageReturnsFollowTheFirstLine) {
  // The first line is a comment, yet its ending already decides for the whole text. Without the
  // removal, the binary's line would have 81 characters and be refused.
  std::string bin = Hex6(reinterpret_cast<const unsigned char*>("\x01\x80\xff"), 3);
  std::string lf = "** note\n@3\n#1\n\"a b\n%3\n" + bin + "\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  KelData expected = Read(lf);
  KelData d = Read(crlf);
  // Were the plain text itself misread as null, two nulls would compare equal and the test would
  // prove nothing.
  ASSERT_EQ(KvArraySize(expected), 3);
  EXPECT_TRUE(KvDataEqual(d, expected));
  KvFreeData(d);
  KvFreeData(expected);

  d = Read("@1\n\"a\r\n");
  KelData kept = Arr({Str("a\r")});
  EXPECT_TRUE(KvDataEqual(d, kept));
  KvFreeData(d);
  KvFreeData(kept);
}

TEST(KelSdkReader, MalformedTextGivesNull) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "@1\n";
  deep += "#1\n";
  std::string shortLine = "%3\n" + std::string(79, ' ') + "\n";
  // A last line without its newline does not count as a line, so "#5" alone is null. Counts that
  // are negative or too large, a binary short of lines and a line of 79 characters make the whole
  // read null. The 100000 nested arrays must be refused without a call for each level.
  const std::string cases[] = {
      "", "#5", "?what\n", "\n", "@2147483647\n#1\n", "@-1\n", "@99999999999999999999\n",
      "%2000000000\n" + std::string(81, ' ') + "\n", "%-5\n", "%61\n" + std::string(80, ' ') + "\n",
      shortLine, deep,
  };
  for (const std::string& text : cases) {
    KelData d = Read(text);
    EXPECT_TRUE(KvIsNullWord(d)) << text.substr(0, 40);
    KvFreeData(d);
  }
}

// What the text of a value cut after `lines` item lines reads as: an item whose
// lines all came stays whole, an array whose count line came keeps its count, and
// every other item is null.
KelData CutAfter(KelData v, long& lines) {
  // The count of lines is shared by reference through the recursion, so each item takes its lines
  // from what the earlier ones left.
  if (lines <= 0) return KV_NULL;
  if (KvIsArray(v)) {
    --lines;
    KelData a = KvMakeArray(KvArraySize(v));
    for (int i = 0; i < KvArraySize(v); ++i) KvArrayDataAddr(a)[i] = CutAfter(KvArrayElement(v, i), lines);
    return a;
  }
  // A binary needs its count line and one line for every 60 bytes begun: 130 bytes take 1 + 189 /
  // 60 = 4. Cut short, it is null but still uses up the lines that came, so nothing after it can
  // claim them.
  long need = KvIsBinary(v) ? 1 + (KvBinarySize(v) + 59) / 60 : 1;
  bool whole = lines >= need;
  lines = std::max(0L, lines - need);
  return whole ? KvCopyData(v) : KV_NULL;
}

TEST(KelSdkReader, TextCutShortReadsItsMissingItemsAsNull) {
  struct Case {
    std::string text;
    KelData expected;
  } cases[] = {
      {"@1\n", Arr({KV_NULL})},
      {"@2\n#1\n", Arr({KvMakeIntData(1), KV_NULL})},
      {"@3\n#1\n", Arr({KvMakeIntData(1), KV_NULL, KV_NULL})},
      {"@2\n%61\n" + std::string(80, ' ') + "\n", Arr({KV_NULL, KV_NULL})},
  };
  for (const Case& c : cases) {
    KelData d = Read(c.text);
    EXPECT_TRUE(KvDataEqual(d, c.expected)) << c.text;
    KvFreeData(d);
    KvFreeData(c.expected);
  }

  KelData value = Arr({KvMakeIntData(1), Arr({Arr({Str("a"), KvMakeIntData(2), KV_NULL}), Counting(130)}),
                       Str("two\nlines"), Arr({}), KvMakeFloatData(2.5)});
  std::string text = Written(value);
  long total = long(std::count(text.begin(), text.end(), '\n'));
  size_t end = 0;
  // The value takes 14 lines, so this runs over 15 texts, from none of them to all. Each pass
  // moves the end past the next newline. The last search finds none, but its result is not used.
  for (long lines = 0; lines <= total; ++lines) {
    // CutAfter counts its argument down, so it gets a copy and the loop keeps its own count.
    long left = lines;
    KelData expected = CutAfter(value, left);
    KelData d = Read(text.substr(0, end));
    EXPECT_TRUE(KvDataEqual(d, expected)) << lines << " lines";
    KvFreeData(d);
    KvFreeData(expected);
    end = text.find('\n', end) + 1;
  }
  KvFreeData(value);
}

// Missing items are backed by no text: one read fills a bounded number of them.
TEST(KelSdkReader, MissingItemsAreBoundedPerRead) {
  const std::string most = std::to_string(KV_MAX_MISSING_ITEMS);
  KelData d = Read("@" + most + "\n#7\n");
  ASSERT_EQ(KvArraySize(d), KV_MAX_MISSING_ITEMS);
  EXPECT_EQ(KvArrayElement(d, 0), KvMakeIntData(7));
  EXPECT_EQ(KvArrayElement(d, int(KV_MAX_MISSING_ITEMS) - 1), KV_NULL);
  KvFreeData(d);
  // With two elements over the limit and one given, KV_MAX_MISSING_ITEMS + 1 are missing. The
  // second text reaches the same number across two arrays, the inner one's items and the outer
  // one's second, so the limit holds for the read as a whole. A refused read gives null, not a
  // partly filled array.
  const std::string refused[] = {"@" + std::to_string(KV_MAX_MISSING_ITEMS + 2) + "\n#7\n",
                                 "@2\n@" + most + "\n", "@2000000000\n"};
  for (const std::string& text : refused) {
    d = Read(text);
    EXPECT_TRUE(KvIsNullWord(d)) << text;
    KvFreeData(d);
  }
}

TEST(KelSdkReader, ReadsAWholeFileOrNothing) {
  char path[] = "/tmp/kvdatafileXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] = "@2\n#1\n\"x\n";
  ASSERT_EQ(write(fd, text, sizeof text - 1), ssize_t(sizeof text - 1));
  close(fd);
  KelData d = KvReadKelFile(path);
  KelData expected = Arr({KvMakeIntData(1), Str("x")});
  EXPECT_TRUE(KvDataEqual(d, expected));
  KvFreeData(d);
  KvFreeData(expected);
  unlink(path);
  EXPECT_EQ(KvReadKelFile(path), KV_NULL);
}

class FileModes : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvmodesXXXXXX";
    dir_ = mkdtemp(tmpl);
    // A fixed mask makes the results independent of the shell that runs the tests. The mask
    // belongs to the whole process, so TearDown puts the old one back.
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    std::filesystem::remove_all(dir_);
  }
  std::string File(mode_t mode) {
    std::string path = dir_ + "/f" + std::to_string(++count_);
    close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
    // The mode passed to open is cut down by the umask, so the exact mode is set by chmod
    // afterwards.
    chmod(path.c_str(), mode);
    return path;
  }
  KelData Codes(const std::string& path) {
    KelData p = Str(path.c_str());
    KelData codes = KvFilePermissions(p);
    KvFreeData(p);
    return codes;
  }
  std::string dir_;
  mode_t oldMask_;
  int count_ = 0;
};

TEST_F(FileModes, ModeFromCodes) {
  std::string missing = dir_ + "/missing";
  struct Case {
    int group, others;
    mode_t mode;
  } cases[] = {{1, 0, 0640}, {2, 0, 0660}, {0, 0, 0600}, {7, 7, 0600}, {1, 1, 0644}, {2, 2, 0666}, {0, 2, 0606}};
  for (const Case& c : cases)
    EXPECT_EQ(KvChmodValueFromCodes(missing.c_str(), c.group, c.others), c.mode) << c.group << c.others;
  // An existing file keeps its execute bits.
  EXPECT_EQ(KvChmodValueFromCodes(File(0755).c_str(), 1, 0), mode_t(0751));
  EXPECT_EQ(KvChmodValueFromCodes(File(0610).c_str(), 2, 1), mode_t(0674));
}

TEST_F(FileModes, CodesOfExistingFiles) {
  struct Case {
    mode_t mode;
    int group, others;
  } cases[] = {{0640, 1, 0}, {0664, 2, 1}, {0620, 0, 0}, {0606, 0, 2}, {0600, 0, 0}, {0777, 2, 2}};
  for (const Case& c : cases) {
    KelData codes = Codes(File(c.mode));
    EXPECT_EQ(KvIntFromArray(codes, 0), c.group) << std::oct << c.mode;
    EXPECT_EQ(KvIntFromArray(codes, 1), c.others) << std::oct << c.mode;
    KvFreeData(codes);
  }
}

TEST_F(FileModes, CodesOfANewFileFollowTheUmask) {
  struct Case {
    mode_t mask;
    int group, others;
  } cases[] = {{022, 1, 1}, {002, 2, 1}, {077, 0, 0}, {027, 1, 0}, {000, 2, 2}};
  for (const Case& c : cases) {
    umask(c.mask);
    for (const std::string& path : {dir_ + "/missing", std::string()}) {
      KelData codes = Codes(path);
      EXPECT_EQ(KvIntFromArray(codes, 0), c.group) << std::oct << c.mask;
      EXPECT_EQ(KvIntFromArray(codes, 1), c.others) << std::oct << c.mask;
      KvFreeData(codes);
    }
    // The umask can only be read by setting it, so this one call both checks that the lookup
    // restored the mask and returns to the fixture's 022.
    EXPECT_EQ(umask(022), c.mask);  // left as it was
  }
}

}  // namespace
