// Document header and trailer lines, whole-document checks in memory, and the
// 7-bit escapes and backslash quoting of the suite's text formats.
#include "afileinfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct HeaderCase {
  const char* line;
  int status;
  int encoding, version, minVersion, writerVersion, docType, encrypted;
  const char* cText;
};

TEST(HeaderRead, FieldsOfEachForm) {
  const std::string longC(60, 'c');
  const std::string pastWindow = "*BEGIN RIVAD VERSION=500/320 C=" + longC + " ENCRYPTED=ON";
  const HeaderCase cases[] = {
      {"*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT", 0, 1, 500, 320, 500, 200, 0, nullptr},
      {"*BEGIN GRAPHICS VERSION=500/420 ENCODING=NONE\n", 0, 0, 500, 420, 500, 201, 0, nullptr},
      {"*BEGIN KELARRAY VERSION=500/320/450 ENCODING=7BIT", 0, 1, 500, 320, 450, 210, 0, nullptr},
      {"*BEGIN RIVAD VERSION=600/510/600 ENCODING=7BIT", A_HDR_NEWER, 1, 600, 510, 600, 200, 0, nullptr},
      {"*BEGIN RIVAD VERSION=500/320", 0, 0, 500, 320, 500, 200, 0, nullptr},
      {"*START MACROS VERSION=450", 0, 0, 450, 450, 450, 204, 0, nullptr},
      {"*BEGIN\tASCII\tVERSION=500/320  ENCRYPTED=ON", 0, 0, 500, 320, 500, 0, 1, nullptr},
      // Only four items are read: the fifth ENCODING is ignored.
      {"*BEGIN RIVAD VERSION=500/320 C=x ENCRYPTED=OFF OTHER=1 ENCODING=7BIT", 0, 0, 500, 320,
       500, 200, 0, "x"},
      // Items without "=" or without a value are skipped (they still count).
      {"*BEGIN RIVAD NOEQUALS ENCODING= VERSION=abc/12x ENCODING=7BIT", 0, 1, 0, 12, 0, 200, 0,
       nullptr},
      {"*BEGIN rivad VERSION=500/320 ENCODING=7BIT", 0, 1, 500, 320, 500, 151, 0, nullptr},
      {"*BEGIN BINARY VERSION=500/320 ENCODING=7BIT", 0, 1, 500, 320, 500, 151, 0, nullptr},
      {"*BEGIN", 0, 0, 500, 320, 500, 151, 0, nullptr},
      // Only 80 characters are looked at: the C value is cut, ENCRYPTED unseen.
      {pastWindow.c_str(), 0, 0, 500, 320, 500, 200, 0, nullptr},
      {"2278791755874641370 1 6", 0, 0, 210, 210, 210, 200, 0, nullptr},
      {"22787917558746413709 x 2 ENCODING=7BIT", 0, 0, 210, 210, 210, 203, 0, nullptr},
      {"2278791755874641370 1 5", 0, 0, 210, 210, 210, 201, 0, nullptr},
      {"2278791755874641370 1 8", 0, 0, 210, 210, 210, 204, 0, nullptr},
      {"2278791755874641370 1", 0, 0, 210, 210, 210, 151, 0, nullptr},
      {"*END RIVAD", A_HDR_STARLINE, 0, 500, 320, 500, 151, 0, nullptr},
      {"hello", A_HDR_NONE, 0, 500, 320, 500, 151, 0, nullptr},
      {"", A_HDR_NONE, 0, 500, 320, 500, 151, 0, nullptr},
      {" \t \n", A_HDR_NONE, 0, 500, 320, 500, 151, 0, nullptr},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.line);
    AFileInfo info;
    EXPECT_EQ(AFileInfoFromHeader(c.line, &info), c.status);
    EXPECT_EQ(info.encoding, c.encoding);
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.minVersion, c.minVersion);
    EXPECT_EQ(info.writerVersion, c.writerVersion);
    EXPECT_EQ(info.docType, c.docType);
    EXPECT_EQ(info.encrypted, c.encrypted);
    if (c.cText)
      EXPECT_STREQ(info.cText, c.cText);
    else if (c.line == pastWindow.c_str())
      EXPECT_EQ(std::string(info.cText), longC.substr(0, 80 - 31));
    else
      EXPECT_EQ(info.cText, nullptr);
  }
  AFileInfo info;
  EXPECT_EQ(AFileInfoFromHeader(nullptr, &info), A_HDR_NONE);
}

TEST(HeaderWrite, LinesReadAndWrittenBackByteForByte) {
  const char* lines[] = {
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT",
      "*BEGIN GRAPHICS VERSION=500/420 ENCODING=NONE",
      "*BEGIN KELARRAY VERSION=500/320/450 ENCODING=7BIT",
      "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT C=abc ENCRYPTED=ON",
      "*BEGIN BUILDER-DISTRIBUTION VERSION=450/450 ENCODING=NONE",
      "*BEGIN MENUBAR VERSION=500/320 ENCODING=7BIT ENCRYPTED=ON",
      "*BEGIN BINARY VERSION=500/320 ENCODING=7BIT",
  };
  for (const char* line : lines) {
    AFileInfo info;
    ASSERT_EQ(AFileInfoFromHeader(line, &info), 0) << line;
    char out[A_HEADER_LINE_SIZE];
    AFileHeaderFromInfo(&info, out);
    EXPECT_STREQ(out, line);
  }
}

TEST(HeaderWrite, DefaultsVersionsAndItemLimits) {
  AFileInfo info;
  EXPECT_EQ(AGetDefaultFileInfo(&info), 500);
  EXPECT_EQ(AGetCurrentVersion(), 500);
  info.docType = A_DOC_RIVAD;
  char out[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&info, out);
  EXPECT_STREQ(out, "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT");

  info.writerVersion = 0;  // no third number when zero or equal to version
  AFileHeaderFromInfo(&info, out);
  EXPECT_STREQ(out, "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT");

  // A C item that would pass 79 characters is dropped; ENCRYPTED still comes.
  std::string longC(40, 'c');
  info.cText = longC.c_str();
  info.encrypted = 1;
  AFileHeaderFromInfo(&info, out);
  EXPECT_STREQ(out, "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT ENCRYPTED=ON");
  std::string fits(79 - 42 - 3, 'c');
  info.cText = fits.c_str();
  AFileHeaderFromInfo(&info, out);
  EXPECT_EQ(std::string(out), "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT C=" + fits + " ENCRYPTED=ON");

  // The widest line there is still fits the area.
  AFileInfo wide = {0, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1,
                    A_DOC_BUILDER_DISTRIBUTION, nullptr, 1};
  AFileHeaderFromInfo(&wide, out);
  EXPECT_LT(std::strlen(out), size_t(A_HEADER_LINE_SIZE));
  EXPECT_NE(std::strstr(out, " ENCRYPTED=ON"), nullptr);
}

TEST(HeaderWrite, RevisionThreeAndTrailer) {
  AFileInfo info;
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_GRAPHICS;
  char out[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfoV3(&info, out);
  EXPECT_STREQ(out, "*START GRAPHICS VERSION=311/300/500 ENCODING=7BIT");
  info.encoding = 0;
  info.encrypted = 1;
  info.cText = "x";
  AFileHeaderFromInfoV3(&info, out);
  EXPECT_STREQ(out, "*START GRAPHICS VERSION=311/300/500 ENCODING=NONE");

  EXPECT_EQ(AFileEnderFromInfo(&info, out), out);
  EXPECT_STREQ(out, "*END GRAPHICS");
  AFileInfoFromHeader("*BEGIN rivad VERSION=500/320", &info);
  EXPECT_STREQ(AFileEnderFromInfo(&info, out), "*END BINARY");
}

TEST(HeaderWrite, EveryKindWordRoundTrips) {
  int words = 0;
  for (int code = -1; code < 300; ++code) {
    std::string word = ADocTypeTokFromCode(code);
    if (word == "BINARY") continue;
    ++words;
    AFileInfo info;
    AFileInfoFromHeader(("*BEGIN " + word).c_str(), &info);
    EXPECT_EQ(info.docType, code) << word;
  }
  EXPECT_EQ(words, 16);  // the kind table itself
  for (int code : {202, 205, 208, 209, 212, 218, 151}) EXPECT_STREQ(ADocTypeTokFromCode(code), "BINARY");
}

TEST(HeaderFile, CurrentRevisionOnDisk) {
  const std::string dir = testing::TempDir();
  struct {
    const char* name;
    const char* text;
    int expected;
  } cases[] = {
      {"cur.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\nbody\n*END RIVAD\n", 1},
      {"old.kw", "*BEGIN RIVAD VERSION=450/320 ENCODING=7BIT\n", 0},
      {"new.kw", "*BEGIN RIVAD VERSION=500/510 ENCODING=7BIT\n", 0},
      {"text.kw", "plain text\n", 0},
      {"empty.kw", "", 0},
  };
  for (const auto& c : cases) {
    std::string path = dir + "/" + c.name;
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(c.text, f);
    std::fclose(f);
    EXPECT_EQ(ADocIsCurRev(path.c_str()), c.expected) << c.name;
    std::remove(path.c_str());
  }
  EXPECT_EQ(ADocIsCurRev((dir + "/no-such-file.kw").c_str()), 0);
}

TEST(DocumentBuffer, ValidateHeaders) {
  const std::string header = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n";
  struct {
    std::string text;
    int expected;
  } cases[] = {
      {header + "body line\n*END RIVAD\n", 1},
      {header + "body line\n*END RIVAD", 1},
      {header + "body line\n", 0},
      {header + "body line\n*END RIV", 0},
      {"*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nbody\n*END RIVAD\n", 0},
      {"*BEGIN RIVAD VERSION=600/510 ENCODING=7BIT\nbody\n*END RIVAD\n", 0},
      {"*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT", 0},
      {"hello\nbody\n*END BINARY\n", 0},
  };
  for (const auto& c : cases) {
    // Exactly the bytes of the case, so that a read past them is caught.
    std::vector<char> bytes(c.text.begin(), c.text.end());
    EXPECT_EQ(AFileValidateHeaders(bytes.data(), int(bytes.size())), c.expected) << c.text;
  }
}

TEST(DocumentBuffer, BodySplitAfterHeader) {
  const char doc[] = "*BEGIN RIVAD\nbody\n";
  const char* body;
  int length;
  AFileGetBuffer(doc, int(sizeof doc - 1), &body, &length);
  EXPECT_EQ(body, doc + 13);
  EXPECT_EQ(length, 4);  // one byte less than what follows the newline

  const char noNewline[] = "just text";
  AFileGetBuffer(noNewline, 9, &body, &length);
  EXPECT_EQ(body, noNewline);
  EXPECT_EQ(length, 9);

  const char headerOnly[] = "*BEGIN RIVAD\n";
  AFileGetBuffer(headerOnly, 13, &body, &length);
  EXPECT_EQ(body, headerOnly + 13);
  EXPECT_EQ(length, 0);
}

TEST(DocumentBuffer, OverrideEncryptionKeepsLineAndBody) {
  std::string doc = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT ENCRYPTED=ON\nsecret body\n";
  std::string before = doc;
  KvOverrideEncryptionHeader(doc.data(), int(doc.size()));
  EXPECT_EQ(doc, "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT             \nsecret body\n");
  AFileInfo info;
  EXPECT_EQ(AFileInfoFromHeader(doc.c_str(), &info), 0);
  EXPECT_EQ(info.encrypted, 0);

  // An item cut by the buffer's end, or starting past 80 bytes, stays.
  std::vector<char> cut(before.begin(), before.begin() + 50);
  KvOverrideEncryptionHeader(cut.data(), int(cut.size()));
  EXPECT_EQ(std::string(cut.begin(), cut.end()), before.substr(0, 50));
  std::string far = std::string(81, 'x') + " ENCRYPTED=ON";
  std::string farBefore = far;
  KvOverrideEncryptionHeader(far.data(), int(far.size()));
  EXPECT_EQ(far, farBefore);
}

std::string escape8(const std::string& in, int size, const int32_t* flag, int nl) {
  std::vector<char> out(size_t(size > 0 ? size : 1), '#');
  int n = KvNormalizeOut(in.c_str(), out.data(), size, flag, nl);
  EXPECT_LT(n, size > 0 ? size : 1);
  return std::string(out.data(), size_t(n));
}

TEST(Escapes, EightBitForms) {
  const int32_t on = 1, off = 0;
  struct {
    std::string in;
    int size;
    const int32_t* flag;
    int newlineSwitch;
    std::string out;
  } cases[] = {
      {"a^b", 100, &on, 0, "a^^b"},
      {"\xff", 100, &on, 0, "^pp"},
      {"\xe9", 100, nullptr, 0, "^oj"},  // a + 14, a + 9
      {"\t", 100, &on, 0, "^aj"},
      {"a\nb", 100, &on, 1, "a^akb"},
      {"a\nb", 100, &on, 0, "a\nb"},
      {"~\x7f", 100, &on, 0, "~\x7f"},
      {"\x80", 4, &on, 0, "^ia"},
      {"\x80", 3, &on, 0, ""},
      {"abc", 3, &on, 0, "ab"},
      {"a^", 3, &on, 0, "a"},
      {"abc", 1, &on, 0, ""},
      {"\xe9^\n", 100, &off, 1, "\xe9^\n"},
      {"\xe9^\n", 3, &off, 1, "\xe9^"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape8(c.in, c.size, c.flag, c.newlineSwitch), c.out) << c.in;
  char out[8];
  EXPECT_EQ(NormalizeOut("a\nb", out, 8, &on), 3);  // newline switch off
  EXPECT_STREQ(out, "a\nb");
}

TEST(Escapes, FileLineKeepsItsNewline) {
  const int32_t on = 1;
  struct {
    const char* in;
    int size;
    int newlineSwitch;
    const char* out;
  } cases[] = {
      {"x\n", 100, 0, "x\n"},
      {"x\n", 100, 1, "x\n"},
      {"a\nb\n", 100, 1, "a^akb\n"},
      {"abc\n", 4, 0, "ab\n"},
      {"\xe9\n", 4, 0, "\n"},
      {"\xe9\n", 5, 0, "^oj\n"},
      {"abc", 3, 0, "ab"},
  };
  for (const auto& c : cases) {
    char out[100];
    int n = FileNormalizeOut(c.in, out, c.size, &on, c.newlineSwitch);
    EXPECT_STREQ(out, c.out) << c.in;
    EXPECT_EQ(n, int(std::strlen(c.out)));
  }
}

TEST(Escapes, EveryByteRoundTrips) {
  for (int nl = 0; nl <= 1; ++nl) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    std::vector<char> escaped(all.size() * 3 + 1);
    int n = KvNormalizeOut(all.c_str(), escaped.data(), int(escaped.size()), nullptr, nl);
    for (int i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(escaped[i]);
      EXPECT_TRUE((c >= 32 && c <= 127) || (c == '\n' && !nl)) << "byte " << int(c);
    }
    std::vector<char> back(all.size() + 1);
    int m = NormalizeIn(escaped.data(), back.data(), int(back.size()), nullptr);
    EXPECT_EQ(std::string(back.data(), size_t(m)), all);
  }
}

// Texts long enough for the block scans, with the bytes that end a run (a caret, a
// newline, a control, a high byte, a NUL) at every place of a block and its tail.
std::vector<std::string> scanTexts() {
  std::vector<std::string> texts;
  for (size_t length : {1u, 15u, 16u, 17u, 31u, 33u, 80u})
    for (const char* odd : {"^", "\n", "\t", "\xe9", "^^", "\n\n"})
      for (size_t at = 0; at < length; at += 3) {
        std::string t(length, 'x');
        t.replace(at, 1, odd);
        texts.push_back(t);
      }
  texts.push_back(std::string(40, 'y') + '\0' + "hidden^");
  return texts;
}

TEST(Escapes, ByteAtATimeMatchesTheWhole) {
  const int32_t on = 1, off = 0;
  for (const int32_t* flag : {&on, &off})
    for (const std::string& t : scanTexts()) {
      std::string pieces;
      for (size_t p = 0; p < t.size() && t[p] != 0; ++p) {
        char item[4];
        pieces.append(item, size_t(NormalizeOutItem(t[p], item, flag)));
      }
      std::vector<char> whole(t.size() * 3 + 1);
      int n = NormalizeOut(t.c_str(), whole.data(), int(whole.size()), flag);
      EXPECT_EQ(pieces, std::string(whole.data(), size_t(n))) << t;
    }
}

TEST(Escapes, LongTextsRestore) {
  for (const std::string& t : scanTexts()) {
    std::string plain = t.substr(0, t.find('\0'));
    std::vector<char> escaped(plain.size() * 3 + 1);
    int n = NormalizeOut(plain.c_str(), escaped.data(), int(escaped.size()), nullptr);
    // Whole, and cut short by the room, as a byte at a time would cut it.
    for (int room : {int(plain.size()) + 1, int(plain.size() / 2) + 1}) {
      std::vector<char> back(size_t(room), '#');
      int m = NormalizeIn(escaped.data(), back.data(), room, nullptr);
      EXPECT_EQ(std::string(back.data(), size_t(m)), plain.substr(0, size_t(room - 1))) << plain;
      EXPECT_EQ(back[size_t(m)], 0);
    }
    EXPECT_GT(n, 0);
  }
}

TEST(Escapes, RestoreForms) {
  const int32_t on = 1, off = 0;
  struct {
    const char* in;
    const int32_t* flag;
    std::string out;
  } cases[] = {
      {"^zz", &on, "^zz"},
      {"^ab", &on, "\x01"},
      {"^a", nullptr, "^a"},
      {"^ax", nullptr, "^ax"},
      {"^^", nullptr, "^"},
      {"^aa", nullptr, std::string(1, '\0')},
      {"^ !!", nullptr, "\xa1"},   // three-character form: y*32|z|128
      {"^~!!", nullptr, "^~!!"},   // 126 is outside the three-character range
      {"^oj^", &on, "\xe9^"},
      {"^ok", &off, "^ok"},
  };
  for (const auto& c : cases) {
    char out[16];
    int n = NormalizeIn(c.in, out, 16, c.flag);
    EXPECT_EQ(std::string(out, size_t(n)), c.out) << c.in;
  }
  char small[3];
  EXPECT_EQ(NormalizeIn("^ojabc", small, 3, nullptr), 2);
  EXPECT_STREQ(small, "\xe9" "a");
}

std::string escape16(const std::vector<uint16_t>& units, int size = 1000) {
  std::vector<uint16_t> in(units);
  in.push_back(0);
  std::vector<char> out(static_cast<size_t>(size));
  int n = NormalizeOut16(in.data(), out.data(), size, nullptr);
  return std::string(out.data(), size_t(n));
}

TEST(Escapes, SixteenBitUnitsRoundTrip) {
  const int32_t on = 1;
  // Units up to 255 come out as in the 8-bit form, a newline always as itself.
  EXPECT_EQ(escape16({'A', '^', 0xE9, '\t', '\n'}), "A^^^oj^aj\n");
  EXPECT_EQ(escape16({0x80}, 4), "^ia");
  EXPECT_EQ(escape16({0x80}, 3), "");
  // Above 255 the three-character form carries all 16 bits; a double quote among
  // its characters is written as a grave accent.
  EXPECT_EQ(escape16({0x3042}, 5), "^,``");
  EXPECT_EQ(escape16({0x3042}, 4), "");

  std::vector<uint16_t> back(8);
  for (unsigned u = 1; u <= 0xFFFF; ++u) {
    std::string text = escape16({uint16_t(u)});
    if (u > 255) {
      ASSERT_EQ(text.find('"'), std::string::npos) << u;
    }
    int n = NormalizeIn16(text.c_str(), back.data(), int(back.size()), &on);
    ASSERT_EQ(n, 1) << u;
    // Units 0xF800..0xFBFF would begin their three-character form with a caret,
    // which reads as a doubled caret: they keep only their low byte.
    unsigned expected = (u >= 0xF800 && u <= 0xFBFF) ? (u & 0xFF) : u;
    ASSERT_EQ(back[0], expected) << u;
  }

  std::vector<uint16_t> mixed = {'a', 0x3042, '^', 0x0100, 0xFFFF, 0x22 << 10, 0xE9, 'z'};
  std::string text = escape16(mixed);
  std::vector<uint16_t> out(mixed.size() + 1);
  int n = NormalizeIn16(text.c_str(), out.data(), int(out.size()), &on);
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + n), mixed);

  // Without a flag the 16-bit reader copies bytes.
  n = NormalizeIn16("^ok", out.data(), int(out.size()), nullptr);
  EXPECT_EQ(n, 3);
  // Escaping off copies each unit's low byte.
  const int32_t off = 0;
  const uint16_t units[] = {0x141, 0x42, 0};
  char plain[4];
  EXPECT_EQ(NormalizeOut16(units, plain, 4, &off), 2);
  EXPECT_STREQ(plain, "AB");
}

TEST(Quoting, BackslashesNewlinesAndQuotes) {
  const char* in = "a\"b\\c\nd";
  char out[32];
  encodeMBText(out, in);
  EXPECT_STREQ(out, "a\\\"b\\\\c\\nd");
  decodeMBText(out);
  EXPECT_STREQ(out, in);
  struct {
    const char* in;
    const char* out;
  } decodes[] = {{"abc\\", "abc"}, {"\\x\\\\", "x\\"}, {"\\n\\n", "\n\n"}, {"", ""}};
  for (const auto& c : decodes) {
    char text[16];
    std::strcpy(text, c.in);
    decodeMBText(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
  const uint16_t win[] = {0x3042, '"', '\\', '\n', 0};
  uint16_t wout[16];
  encodeWText(wout, win);
  const uint16_t wexpected[] = {0x3042, '\\', '"', '\\', '\\', '\\', 'n', 0};
  EXPECT_EQ(std::memcmp(wout, wexpected, sizeof wexpected), 0);
  decodeWText(wout);
  EXPECT_EQ(std::memcmp(wout, win, sizeof win), 0);
}

}  // namespace
