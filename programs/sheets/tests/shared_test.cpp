// The helpers both spreadsheet programs share: the message file, the code pages
// against the C library's converter, "native.tbl", keyword lists, the Lotus number
// decoders, the cell cache and the SYLK text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>
#include <fstream>
#include <iterator>
#include <string>
#include <iconv.h>
#include <unistd.h>

#include "codepage.h"
#include "numcmp.h"
#include "imputil.h"
#include "strfl.h"

namespace {

TEST(MessageFile, LooksUpTextsByCode) {
  KvStrflName = KV_STRFL;
  getStrReset();
  char text[300];
  EXPECT_EQ(getStr(28687, text, sizeof text), 0);
  EXPECT_STREQ(text, "The function %s is not available in the spreadsheet");
  EXPECT_EQ(28687 / 1024, 28);
  EXPECT_EQ(28687 % 1024, 15);
  EXPECT_EQ(getStr(28685, text, sizeof text), STRFL_MISSING);
  EXPECT_STREQ(text, "...code 28685...");
  EXPECT_EQ(getStr(30720, text, sizeof text), STRFL_MISSING);
  EXPECT_STREQ(strfl::KvGetStr(28685), "***");
  EXPECT_STREQ(QuickGetStr(27896), "Out of memory");
}

TEST(MessageFile, BuilderPlacesEveryMessageAndRefusesWhatCannotBePlaced) {
  std::map<int, std::string> messages{{0, "first"}, {224, "last of block 0"}, {1024 + 254, "end"}};
  for (int i = 0; i < 200; ++i) messages[5 * 1024 + i] = std::string(size_t(i % 200 + 1), char('a' + i % 26));
  std::string error;
  const std::string bytes = MakeStrfl(messages, &error);
  ASSERT_TRUE(error.empty()) << error;
  char path[] = "/tmp/strflXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
  KvStrflName = path;
  getStrReset();
  char text[300];
  for (const auto& [code, message] : messages) {
    ASSERT_EQ(getStr(code, text, sizeof text), 0) << code;
    EXPECT_EQ(text, message) << code;
  }
  // Slot 226 is block 0's position: message 225 of block 0 does not exist.
  EXPECT_EQ(getStr(225, text, sizeof text), STRFL_MISSING);
  unlink(path);
  for (int bad : {225, 30 * 1024, 1024 + 255}) {
    MakeStrfl({{bad, "x"}}, &error);
    EXPECT_FALSE(error.empty()) << bad;
  }
  KvStrflName = KV_STRFL;
  getStrReset();
}

// A message file cut anywhere reads each message whole or as missing: a table or
// a text that the cut leaves out is never read past the file's end.
TEST(MessageFile, ACutFileReadsItsLostMessagesAsMissing) {
  std::map<int, std::string> messages{{0, "first"}, {224, "last of block 0"}, {1024 + 254, "end"}};
  for (int i = 0; i < 60; ++i) messages[5 * 1024 + i] = std::string(size_t(i * 3 + 1), char('a' + i % 26));
  std::string error;
  const std::string bytes = MakeStrfl(messages, &error);
  ASSERT_TRUE(error.empty()) << error;
  char path[] = "/tmp/strflXXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  KvStrflName = path;
  size_t whole = 0, lost = 0;
  for (size_t cut = 0; cut <= bytes.size(); cut += cut < 600 ? 1 : 37) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), long(cut));
    getStrReset();
    char text[300];
    for (const auto& [code, message] : messages) {
      if (getStr(code, text, sizeof text) == 0) {
        EXPECT_EQ(text, message) << code << " cut at " << cut;
        ++whole;
      } else {
        EXPECT_EQ(std::string(text), "...code " + std::to_string(code) + "...") << cut;
        ++lost;
      }
    }
  }
  EXPECT_GT(whole, 0u);
  EXPECT_GT(lost, 0u);
  unlink(path);
  KvStrflName = KV_STRFL;
  getStrReset();
}

TEST(CodePages, AgreeWithIconvForEveryCharacterBothMap) {
  const struct { int page; const char* name; } pages[] = {
      {437, "CP437"}, {850, "CP850"}, {863, "CP863"}, {CP_MACINTOSH, "MACINTOSH"}};
  for (const auto& p : pages) {
    iconv_t cd = iconv_open("ISO-8859-1", p.name);
    ASSERT_NE(cd, iconv_t(-1)) << p.name;
    int mapped = 0;
    for (int c = 0x80; c < 0x100; ++c) {
      char in[1] = {char(c)}, out[4] = {};
      char* ip = in;
      char* op = out;
      size_t il = 1, ol = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == sizeof out - 1;
      const int ours = Lookup8BitChar(c, p.page);
      if (ok) {
        EXPECT_EQ(ours, (unsigned char)out[0]) << p.name << " " << c;
        ++mapped;
      } else {
        EXPECT_EQ(ours, 0) << p.name << " " << c;
      }
    }
    EXPECT_GT(mapped, 40) << p.name;
    iconv_close(cd);
  }
  EXPECT_EQ(Lookup8BitChar(0xE9, 1252), 0xE9);
  EXPECT_EQ(Lookup8BitChar('A', 437), 'A');
  char text[] = "a\xC4" "b\x82";  // a box-drawing character and e acute in code page 437
  EXPECT_FALSE(Cvt8BitChars(text, 437));
  EXPECT_STREQ(text, "a?b\xE9");
}

TEST(NativeTable, MapsBothWaysAndCopiesWithoutAFile) {
  char dir[] = "/tmp/nativeXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  RuveCorvexDir = dir;
  ut_reset();
  char out[4] = {};
  ut_convert("AB", 2, 0, out);
  EXPECT_STREQ(out, "AB");  // no file: unchanged
  std::ofstream(std::string(dir) + "/native.tbl") << "# a comment\n0x41 'B 0\n\n0101:\\\n 0x43 2  # C to A\n";
  ut_reset();
  ut_convert("AB", 2, 0, out);
  EXPECT_STREQ(out, "B^");
  ut_convert("B", 1, 1, out);
  EXPECT_EQ(out[0], 'A');
  ut_convert("A", 1, 4, out);
  EXPECT_EQ(out[0], 'C');
  ut_convert("Z", 1, 8, out);
  EXPECT_EQ(out[0], 'Z');  // no such table
  // A file conversion replaces the whole output: nothing of a longer old file stays.
  const std::string in = std::string(dir) + "/in", converted = std::string(dir) + "/out";
  std::ofstream(in) << "AB";
  std::ofstream(converted) << "older and longer contents";
  EXPECT_EQ(ut_file_convert(in.c_str(), converted.c_str(), 0), 0);
  std::ifstream back(converted);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "B^");
  EXPECT_EQ(ut_file_convert(in.c_str(), in.c_str(), 0), 1);
  // Nor by another of its names: the input stays as it was.
  const std::string twin = std::string(dir) + "/twin";
  ASSERT_EQ(link(in.c_str(), twin.c_str()), 0);
  EXPECT_EQ(ut_file_convert(in.c_str(), twin.c_str(), 0), 1);
  std::ifstream kept(in);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "AB");
  std::filesystem::remove_all(dir);
  RuveCorvexDir.clear();
  ut_reset();
}

TEST(KeywordLists, FindCodesAndKeywords) {
  const char* list = ";1Yes;2No;0;;";
  EXPECT_EQ(ListCk("no", list, 0), '2');
  EXPECT_EQ(ListCk("no", list, 1), -1);
  EXPECT_EQ(ListCk("Yes", list, 1), '1');
  EXPECT_EQ(ListCk("", list, 0), 0);
  EXPECT_EQ(ListCk("maybe", list, 0), -1);
  std::string word;
  EXPECT_EQ(ListExtract('1', list, 1, &word), 3);
  EXPECT_EQ(word, "YES");
  EXPECT_EQ(ListExtract('2', list, -1, &word), 2);
  EXPECT_EQ(word, "no");
  EXPECT_EQ(ListExtract('9', list, 0, &word), 0);
  EXPECT_EQ(word, "");
  EXPECT_EQ(Astrncmp("abc", "ABD", 2), 0);
  EXPECT_LT(Astrncmp("abc", "ABD", 3), 0);
}

TEST(LotusValues, DecodeAsTheFilesStoreThem) {
  const struct { unsigned char b[2]; double v; } snums[] = {
      {{0x09, 0x00}, 0}, {{0x13, 0x00}, 500}, {{0xC8, 0x00}, 100}, {{0xFE, 0xFF}, -1}};
  for (const auto& s : snums) {
    double v = -99;
    EXPECT_EQ(ReadSNUM(KvByteReader(s.b, 2), 0, &v), 2);
    EXPECT_EQ(v, s.v);
  }
  unsigned char treal[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
  double v;
  int special;
  ReadTREAL(KvByteReader(treal, 10), 0, &v, &special);
  EXPECT_EQ(special, 2);
  // 1.5: mantissa 0xC000..., exponent 16383.
  unsigned char onePointFive[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F};
  ReadTREAL(KvByteReader(onePointFive, 10), 0, &v, &special);
  EXPECT_EQ(special, 0);
  EXPECT_EQ(v, 1.5);
  onePointFive[9] = 0xBF;
  ReadTREAL(KvByteReader(onePointFive, 10), 0, &v, &special);
  EXPECT_EQ(v, -1.5);
  unsigned char rel = 0x05, flags;
  ReadRELBITS(KvByteReader(&rel, 1), 0, &flags);
  EXPECT_EQ(flags, 0xA0);
  unsigned char frmt[5] = {1, 0x09, 3, 0x93, 7}, f[5] = {};
  EXPECT_EQ(ReadFRMT(KvByteReader(frmt, 5), 0, f), 5);
  EXPECT_EQ(f[1], 0x11);
  EXPECT_EQ(f[3], 0x80 | 0x40 | 0x0C | 0x03);
  // A repeated format whose count the record cuts off reads it as 0; a value the
  // record does not hold is an error, not a read past it.
  f[4] = 9;
  EXPECT_EQ(ReadFRMT(KvByteReader(frmt, 4), 0, f), 5);
  EXPECT_EQ(f[4], 0);
  EXPECT_THROW(ReadTREAL(KvByteReader(treal, 9), 0, &v, &special), KvByteError);
  LotCellCoord cell{};
  EXPECT_THROW(ReadCELLCOORD(KvByteReader(frmt, 5), 2, &cell), KvByteError);
  unsigned char ieee[8];
  const double x = -2.25;
  std::memcpy(ieee, &x, 8);
  EXPECT_EQ(LotWK12Ieee(KvByteReader(ieee, 8), 0), -2.25);
  EXPECT_TRUE(isaSNUM(12));
  EXPECT_FALSE(isaSNUM(0.3333));
  EXPECT_TRUE(dbl_equal(0.1 + 0.2, 0.3));
  EXPECT_TRUE(dbl_equal(1.0000000000000002, 1.0000000000000004));
  EXPECT_FALSE(dbl_equal(1.0, 1.001));
  EXPECT_TRUE(dbl_less(1.0, 1.001));
  unsigned char bits[2] = {0, 0};
  WriteBits(3, 9, 0x7F, bits);
  EXPECT_EQ(bits[0], 0xF8);
  EXPECT_EQ(bits[1], 0x03);
}

TEST(CellCache, KeepsRecordsFieldByFieldAndRefusesCellsOutsideTheGrid) {
  init_Cells(20, 5);
  ImpCell c;
  c.style = 0x0312;
  c.font = 0x41;
  c.border[0] = 2;
  std::strcpy(c.formula, "R1C1+1");
  std::strcpy(c.value, "42");
  putCell(&c, 20, 5);
  ImpCell back;
  ASSERT_EQ(getCell(&back, 20, 5), 1);
  EXPECT_EQ(back.style, 0x0312);
  EXPECT_EQ(back.font, 0x41u);
  EXPECT_EQ(back.row, 20);
  EXPECT_EQ(back.column, 5);
  EXPECT_STREQ(back.formula, "R1C1+1");
  EXPECT_STREQ(back.value, "42");
  ASSERT_EQ(getCell(&back, 3, 3), 1);  // never written: empty
  EXPECT_STREQ(back.value, "");
  EXPECT_EQ(getCell(&back, 21, 1), 0);
  EXPECT_EQ(getCell(&back, 1, 6), 0);
  EXPECT_EQ(getCell(&back, 0, 1), 0);
  const long long before = cellCacheBytesWritten();
  putCell(&c, 30000, 1);  // outside: nothing written
  EXPECT_EQ(cellCacheBytesWritten(), before);
  // A record is the size of what it holds: the fields that are not 0 (style, font,
  // borders here) after the byte that names them, the two lengths, the two texts.
  unsigned char record[CELL_RECORD_MAX];
  const int size = 1 + 2 + 4 + 16 + 2 + 8;
  ASSERT_EQ(ImpCellEncode(c, record), size);
  EXPECT_EQ(ImpCellRecordSize(c), size);
  EXPECT_EQ(record[0], 0x31);
  EXPECT_EQ(record[1], 0x12);
  EXPECT_EQ(record[2], 0x03);
  EXPECT_EQ(record[3], 0x41);
  EXPECT_EQ(record[7], 2);
  EXPECT_EQ(record[23], 6);
  EXPECT_EQ(record[24], 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 25), 8), "R1C1+142");
  ImpCell decoded;
  EXPECT_TRUE(ImpCellDecode(record, size, &decoded));
  EXPECT_STREQ(decoded.value, "42");
  EXPECT_EQ(decoded.style, 0x0312);
  EXPECT_EQ(decoded.border[0], 2);
  EXPECT_EQ(decoded.label, 0);
  EXPECT_FALSE(ImpCellDecode(record, size - 1, &decoded));   // lengths that do not add up
  EXPECT_FALSE(ImpCellDecode(record, 20, &decoded));         // cut inside the fields
  record[0] = 0x71;                                          // a field that no record has
  EXPECT_FALSE(ImpCellDecode(record, size, &decoded));
  // Texts as long as a cell holds come back whole; every field set makes the
  // largest record.
  c.label = c.prot = c.shared = 1;
  std::memset(c.formula, 'f', CELL_TEXT_SIZE - 1);
  std::memset(c.value, 'v', CELL_TEXT_SIZE - 1);
  EXPECT_EQ(ImpCellEncode(c, record), CELL_RECORD_MAX);
  putCell(&c, 1, 1);
  ASSERT_EQ(getCell(&back, 1, 1), 1);
  EXPECT_EQ(std::strlen(back.formula), size_t(CELL_TEXT_SIZE - 1));
  EXPECT_EQ(std::strlen(back.value), size_t(CELL_TEXT_SIZE - 1));
  endCell();
}

TEST(CellCache, ReadsSeeEveryEarlierWriteInAnyOrder) {
  init_Cells(100, 30);
  // Row by row, backwards, and over records already read ahead.
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 300; ++i) {
      const int n = pass == 1 ? 299 - i : (i * 37) % 300;
      const int row = n / 30 + 1, col = n % 30 + 1;
      ImpCell c;
      std::snprintf(c.value, sizeof c.value, "%d/%d", pass, n);
      putCell(&c, row, col);
      ImpCell back;
      ASSERT_EQ(getCell(&back, row, col), 1);
      ASSERT_STREQ(back.value, c.value);
      if (n > 0) {
        const int m = n - 1;
        ASSERT_EQ(getCell(&back, m / 30 + 1, m % 30 + 1), 1);
      }
    }
  for (int n = 0; n < 300; ++n) {
    ImpCell back;
    ASSERT_EQ(getCell(&back, n / 30 + 1, n % 30 + 1), 1);
    EXPECT_EQ(std::string(back.value), "2/" + std::to_string(n));
  }
  endCell();
}

// A large sheet outgrows memory: its records move to the file and come back from
// there, also after records grew, shrank or were stored again in any order; with
// the small pages of a small input and the large ones of a large input alike.
TEST(CellCache, RecordsThatOutgrowMemoryComeBackFromTheFile) {
  auto text = [](int pass, int n) {
    const std::string head = std::to_string(pass) + "/" + std::to_string(n) + ":";
    return head + std::string(size_t(pass == 1 && n % 3 == 0 ? 10 : 1000), char('a' + n % 26));
  };
  for (const long input : {0L, 4L << 20}) {
    SCOPED_TRACE(input);
    fileSize = input;
    init_Cells(100, 100);
    for (int pass = 0; pass < 3; ++pass)
      for (int i = 0; i < 10000; ++i) {
        const int n = pass == 2 ? (i * 7919) % 10000 : i;
        if (pass == 2 && n % 2) continue;   // the odd cells keep their second record
        ImpCell c;
        std::snprintf(c.value, sizeof c.value, "%s", text(pass, n).c_str());
        std::snprintf(c.formula, sizeof c.formula, "R%dC%d", n / 100 + 1, n % 100 + 1);
        putCell(&c, n / 100 + 1, n % 100 + 1);
      }
    EXPECT_GT(cellCacheFileBytes(), 0);
    for (int n = 9999; n >= 0; --n) {
      ImpCell back;
      ASSERT_EQ(getCell(&back, n / 100 + 1, n % 100 + 1), 1) << n;
      ASSERT_EQ(back.value, text(n % 2 ? 1 : 2, n)) << n;
      ASSERT_EQ(back.formula, std::string(1, 'R').append(std::to_string(n / 100 + 1)) + std::string(1, 'C').append(std::to_string(n % 100 + 1)));
      ASSERT_EQ(back.row, n / 100 + 1);
    }
    endCell();
    EXPECT_EQ(cellCacheFileBytes(), 0);
  }
  fileSize = 0;
}

TEST(SylkText, EscapesNamesAndRecordWords) {
  char text[64] = "\x1BNHa\x1BNA-\x1BZx\x1BN!";
  SYLKtranslate(text);
  EXPECT_STREQ(text, "\xD3\x82-Zx?");
  char input[] = "\xD3\xFB\x01\xE9", out[64];
  TARNtranslate(input, out);
  EXPECT_STREQ(out, "\x1BNHa\x1BN{\x01?");
  EXPECT_EQ(input[3], '?');
  const struct { const char* name; bool changed; const char* repaired; } tarn[] = {
      {"A1", true, "@@A1"}, {"AB", true, "@@AB"}, {"sales", false, "sales"},
      {"net.tax", true, "net~tax"}, {"x2y", true, "@@x2y"}, {"_hidden", false, "_hidden"}};
  for (const auto& t : tarn) {
    char r[64];
    EXPECT_EQ(BadTarnName(t.name, r), t.changed) << t.name;
    EXPECT_STREQ(r, t.repaired) << t.name;
  }
  char s[64] = "untouched";
  EXPECT_FALSE(BadSylkName("1abc", s));
  EXPECT_STREQ(s, "untouched");
  EXPECT_TRUE(BadSylkName("@sales tax", s));
  EXPECT_STREQ(s, "sales.tax");
  EXPECT_TRUE(BadSylkName("@@~x", s));
  EXPECT_STREQ(s, "Zx");
  sourceSS = 1;
  difDataPart = false;
  const struct { const char* line; int type; } words[] = {
      {"NN;Nsales;ER1C1", 6}, {"C;X1", 1}, {"E", 3}, {"ID;P", 5}, {"QQ;X", 0}, {";X1", 0}};
  for (const auto& w : words) {
    int type = -1;
    GetRecType(w.line, &type);
    EXPECT_EQ(type, w.type) << w.line;
  }
  sourceSS = 2;
  int type;
  GetRecType("VECTORS", &type);
  EXPECT_EQ(type, 15);
  GetRecType("COL-FORMAT", &type);
  EXPECT_EQ(type, 29);
  difDataPart = true;
  GetRecType("0,1", &type);
  EXPECT_EQ(type, 30);
  difDataPart = false;
  sourceSS = 0;
  char copy[8];
  EXPECT_EQ(*imp::copyText(copy, sizeof copy, "abcdefghij;k", ";"), ';');
  EXPECT_STREQ(copy, "abcdefg");
  copynText(copy, "+12", ";", 8);
  EXPECT_STREQ(copy, "'+12");
  char date[64] = "@DATE(1,2,3)";
  ConvertDateFormula(date, sizeof date);
  EXPECT_STREQ(date, "+DATE(3,1,2)");
}

TEST(SylkLines, CutLongLinesAndEndAtEveryLineEnd) {
  char path[] = "/tmp/linesXXXXXX";
  const int fd = mkstemp(path);
  const std::string text = "one\r\ntwo\rthree\n" + std::string(700, 'x') + "\nlast";
  ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  FILE* f = std::fopen(path, "r");
  char line[SHEETIMP_LINE + 1];
  int count = 0;
  std::vector<std::string> lines;
  for (;;) {
    const int last = SheetImpStr(f, line, &count);
    if (last == EOF && !line[0]) break;
    lines.push_back(line);
    if (last == EOF) break;
  }
  std::fclose(f);
  unlink(path);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_EQ(lines[2], "three");
  EXPECT_EQ(lines[3], std::string(600, 'x'));
  EXPECT_EQ(lines[4], std::string(100, 'x'));
  EXPECT_EQ(lines[5], "last");
}

// The whole-line reader takes its file a block at a time: line ends that fall on a
// block's edge (a CR LF split by it) and lines longer than a block read as line by
// line, by the reader that copies each line and by the one that reads it in place
// (with the marks of its quotes and escapes).
TEST(SylkLines, WholeLinesAcrossBlockEdges) {
  char path[] = "/tmp/linesXXXXXX";
  const int fd = mkstemp(path);
  const size_t kBlock = size_t(64) << 10;
  std::string text = "one\r\ntwo\rthree";
  text += '\0';
  text += "four \"q\"\n";
  text += std::string(kBlock - text.size() - 1, 'x') + "\r\n";  // the CR ends the first block
  text += std::string(3 * kBlock, 'y') + "\x1b\nlast";
  ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  static long lastPosition = 0;
  SheetsProgress = [](long position, long) { lastPosition = position; };
  struct Line {
    std::string text;
    int last;
    unsigned marks;
    bool operator==(const Line&) const = default;
  };
  const std::vector<Line> expected = {{"one", '\r', 0},
                                      {"two", '\r', 0},
                                      {"three", 0, 0},
                                      {"four \"q\"", '\n', SHEETIMP_QUOTE},
                                      {std::string(kBlock - 25, 'x'), '\r', 0},
                                      {std::string(3 * kBlock, 'y') + "\x1b", '\n', SHEETIMP_ESCAPE},
                                      {"last", EOF, 0}};
  for (const bool inPlace : {false, true}) {
    lastPosition = 0;
    FILE* f = std::fopen(path, "r");
    SheetImpLineStart(f);
    std::vector<Line> lines;
    for (std::string line;;) {
      const char* at = nullptr;
      size_t length = 0;
      unsigned marks = 0;
      const int last = inPlace ? SheetImpLineInPlace(f, &line, &at, &length, &marks) : SheetImpLine(f, &line);
      if (!inPlace) {
        at = line.c_str();
        length = line.size();
      }
      if (last == EOF && !length) break;
      EXPECT_EQ(at[length], 0);
      const unsigned expectedMarks = lines.size() < expected.size() ? expected[lines.size()].marks : 0;
      lines.push_back({std::string(at, length), last, inPlace ? marks : expectedMarks});
    }
    std::fclose(f);
    EXPECT_EQ(lines, expected) << inPlace;
    EXPECT_EQ(lastPosition, long(text.size())) << inPlace;
  }
  unlink(path);
  SheetsProgress = nullptr;
}

}  // namespace
