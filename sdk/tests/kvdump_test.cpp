// Value conveniences: format-string arrays built and taken apart, leaves of nested
// arrays, the three-level cube view, the spreadsheet markers and the readable dump
// (also of values nested far deeper than the call stack would allow).
#include "kvdump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kvdatatext.h"
#include "kvtesting.h"

namespace {

std::string Dumped(KelData d) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  KvDumpDatum(d, f);
  std::fclose(f);
  std::string s(text, size);
  std::free(text);
  return s;
}

std::string FileText(const char* path) {
  std::string s;
  if (FILE* f = std::fopen(path, "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
    std::fclose(f);
  }
  return s;
}

TEST(FormatArrays, BuildThenDecomposeRoundTrips) {
  KelData inner = Arr({KvMakeIntData(1), Str("in")});
  Owned a{KvBuildArray("bbcsdfiv", 5, 0, "chars", "text", 2.5, 0.1f, 7, inner)};
  ASSERT_EQ(KvArraySize(a.d), 8);
  EXPECT_EQ(KvIntFromArray(a.d, 0), -1);
  EXPECT_EQ(KvIntFromArray(a.d, 1), 0);
  EXPECT_TRUE(KvIsString(KvArrayElement(a.d, 2)));
  EXPECT_EQ(KvFloatFromArray(a.d, 5), double(0.1f));  // single precision kept
  EXPECT_EQ(KvArrayElement(a.d, 7), inner);          // taken over, not copied

  int yes = 9, no = 9, i = 0;
  char chars[16];
  const char* text = nullptr;
  double d = 0;
  float f = 0;
  KelData v = KV_NULL;
  KvDecomposeArray(a.d, "bbcsdfiv", &yes, &no, chars, int(sizeof chars), &text, &d, &f, &i, &v);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  EXPECT_STREQ(chars, "chars");
  EXPECT_STREQ(text, "text");
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(i, 7);
  EXPECT_NE(v, inner);  // a deep copy
  EXPECT_TRUE(KvDataEqual(v, inner));
  KvFreeData(v);
}

TEST(FormatArrays, DecomposeConvertsElements) {
  Owned texts{KvBuildArray("ss", "abcdef", "12")};
  char buffer[4];
  int number = 0;
  KvDecomposeArray(texts.d, "ci", buffer, 4, &number);
  EXPECT_STREQ(buffer, "abc");  // the last position is always the NUL
  EXPECT_EQ(number, 12);

  Owned mixed{KvBuildArray("isd", 7, "x", 2.5)};
  double first = 0, third = 0;
  const char* text[3] = {};
  KvDecomposeArray(mixed.d, "dsd", &first, &text[1], &third);
  EXPECT_EQ(first, 7.0);
  EXPECT_STREQ(text[1], "x");
  EXPECT_EQ(third, 2.5);
  KvDecomposeArray(mixed.d, "sss", &text[0], &text[1], &text[2]);
  EXPECT_STREQ(text[0], "7");  // numbers as temporary texts
  EXPECT_STREQ(text[2], "2.5");
  KvFreeTempData();
}

TEST(FormatArrays, IllegalLetterIsError4135) {
  struct Case {
    const char* format;
    bool build;
    const char* message;
  } cases[] = {
      {"ix", true, "Illegal format passed to KvBuildArray"},
      {"I", true, "Illegal format passed to KvBuildArray"},
      {"s ", false, "Illegal format passed to KvDecomposeArray"},
  };
  Owned a{KvBuildArray("ii", 1, 2)};
  for (const Case& c : cases) {
    int out = 5;
    CaughtError e = ErrorOf([&] {
      if (c.build) KvFreeData(KvBuildArray(c.format, 1, 2));
      else KvDecomposeArray(a.d, c.format, &out, &out);
    });
    EXPECT_EQ(e.code, 4135) << c.format;
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(out, 5) << "nothing is stored before the format is checked";
  }
}

TEST(Leaves, DepthFirstInSlotOrderWithoutNulls) {
  Owned v{Arr({KvMakeIntData(1), Arr({KvMakeIntData(2), KV_NULL, Arr({KvMakeIntData(3)})}), Str("a")})};
  ASSERT_EQ(KvListWalkerInit(v.d), 4);
  std::vector<std::string> seen;
  while (KelData leaf = KvListWalkerNext()) seen.push_back(KvStrPtrFromDataPtr(leaf));
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "a"}));
  EXPECT_EQ(KvListWalkerNext(), KV_NULL);
  // A new collection replaces the old one.
  EXPECT_EQ(KvListWalkerInit(KV_NULL), 0);
  EXPECT_EQ(KvListWalkerNext(), KV_NULL);
  EXPECT_EQ(KvListWalkerInit(KvMakeIntData(8)), 1);
  EXPECT_EQ(KvListWalkerNext(), KvMakeIntData(8));

  KelData* list = nullptr;
  int count = 0;
  KvCreateListFromKelData(v.d, &list, &count);
  KvCreateListFromKelData(KvMakeIntData(4), &list, &count);  // appended to the same list
  ASSERT_EQ(count, 5);
  EXPECT_EQ(list[3], KvArrayElement(v.d, 2));
  EXPECT_EQ(list[4], KvMakeIntData(4));
  KvFree(list);
  KvListWalkerInit(KV_NULL);
}

TEST(Cube, ValuesOfEveryDepthGetThreeLevels) {
  struct Case {
    const char* name;
    KelData value;
    int sizes[3];
    std::vector<std::pair<std::array<int, 3>, KelData>> lookups;  // KV_NULL: none
  };
  const KelData five = KvMakeIntData(5);
  KelData row = Arr({KvMakeIntData(1), KvMakeIntData(2), KvMakeIntData(3)});
  KelData table = Arr({Arr({KvMakeIntData(1), KvMakeIntData(2)}), KvMakeIntData(9)});
  KelData cube = Arr({Arr({Arr({KvMakeIntData(1), KvMakeIntData(2)}), Arr({KvMakeIntData(3)})}), KvMakeIntData(4)});
  Case cases[] = {
      {"number", five, {1, 1, 1}, {{{0, 0, 0}, five}, {{0, 0, 1}, KV_NULL}, {{1, 0, 0}, KV_NULL}}},
      {"row", row, {1, 1, 3}, {{{0, 0, 2}, KvMakeIntData(3)}, {{0, 0, 3}, KV_NULL}, {{0, 1, 0}, KV_NULL}}},
      {"table",
       table,
       {1, 2, 2},
       {{{0, 1, 0}, KvMakeIntData(9)}, {{0, 1, 1}, KV_NULL}, {{0, 0, 1}, KvMakeIntData(2)}, {{-1, 0, 0}, KV_NULL}}},
      {"cube",
       cube,
       {2, 2, 2},
       {{{0, 1, 0}, KvMakeIntData(3)},
        {{0, 1, 1}, KV_NULL},  // beyond that row's own count
        {{1, 0, 0}, KvMakeIntData(4)},
        {{1, 1, 0}, KV_NULL},
        {{0, 0, 1}, KvMakeIntData(2)}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int s1 = -1, s2 = -1, s3 = -1;
    KvCube* view = KvInitCube(c.value, &s1, &s2, &s3);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ((std::array<int, 3>{s1, s2, s3}), (std::array<int, 3>{c.sizes[0], c.sizes[1], c.sizes[2]}));
    for (auto& [at, expected] : c.lookups)
      EXPECT_EQ(KvCubeElement(view, at[0], at[1], at[2]), expected) << at[0] << at[1] << at[2];
    KvFreeCube(view);
    KvFreeData(c.value);  // the value itself is untouched by the cube
  }
  Owned deep{Arr({Arr({Arr({Arr({KvMakeIntData(1)})})})})};
  int s1, s2, s3;
  EXPECT_EQ(kvGetArrayDim(deep.d), 4);
  EXPECT_EQ(kvDoGetArrayDim(deep.d, 2), 6);
  EXPECT_EQ(KvInitCube(deep.d, &s1, &s2, &s3), nullptr);
}

TEST(SpreadsheetMarkers, AreBinariesOfTheirTexts) {
  const unsigned char naNoNul[] = {'N', 'A'};
  const unsigned char naTail[] = {'N', 'A', 0, 'x'};
  struct Case {
    const char* name;
    KelData value;
    bool na;
    bool error;
  } cases[] = {
      {"made NA", KvSSMakeNaData(), true, false},
      {"made ERROR", KvSSMakeErrorData(), false, true},
      {"string NA", Str("NA"), false, false},
      {"binary NA without NUL", KvMakeBinaryData(2, naNoNul), true, false},
      {"binary NA, NUL, more", KvMakeBinaryData(4, naTail), true, false},
      {"binary NAN", KvMakeBinaryData(4, "NAN"), false, false},
      {"empty binary", KvMakeBinaryData(0, nullptr), false, false},
      {"null", KV_NULL, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KvSSIsNa(c.value), c.na) << c.name;
    EXPECT_EQ(KvSSIsError(c.value), c.error) << c.name;
    KvFreeData(c.value);
  }
  Owned na{KvSSMakeNaData()};
  EXPECT_EQ(KvBinarySize(na.d), 3);
}

TEST(Dump, OneLinePerNodeIndentedByLevel) {
  Owned v{Arr({KV_NULL, KvMakeIntData(7), KvMakeFloatData(0.1), Str("hi"), Arr({KvMakeBinaryData(3, "ab"), Arr({})}),
               KvMakeObjectData(0, 0)})};
  EXPECT_EQ(Dumped(v.d),
            "array of 6\n"
            "\tNULL\n"
            "\tnumber: 7\n"
            "\tnumber: 0.1\n"
            "\tstring: hi\n"
            "\tarray of 2\n"
            "\t\tbinary: 3 bytes\n"
            "\t\tarray of 0\n"
            "\tUNKNOWN DATA TYPE\n");
  EXPECT_EQ(Dumped(KV_NULL), "NULL\n");
}

TEST(Dump, DeepValuesStopIndentingAt100Tabs) {
  constexpr int depth = 200000;
  KelData v = KvMakeIntData(1);
  for (int i = 0; i < depth; ++i) v = Arr({v});
  Owned owned{v};
  EXPECT_EQ(kvGetArrayDim(v), depth);
  EXPECT_EQ(KvListWalkerInit(v), 1);
  KvListWalkerInit(KV_NULL);
  const std::string text = Dumped(v);
  const size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
  EXPECT_EQ(text.substr(lastLine), std::string(100, '\t') + "number: 1\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), depth + 1);
}

TEST(Dump, IntoFiles) {
  Owned v{Arr({Str("x")})};
  const std::string expected = "array of 1\n\tstring: x\n";
  char dir[] = "/tmp/kvdumptestXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/dump";
  KvFileDatum(path.c_str(), v.d);
  EXPECT_EQ(FileText(path.c_str()), expected);
  unlink(path.c_str());

  const std::string missing = std::string(dir) + "/no/such/dir";
  testing::internal::CaptureStderr();
  KvFileDatum(missing.c_str(), v.d);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open dumpfile " + missing + "\n");
  rmdir(dir);

  const char* temp = KvTempFileDatum(v.d);
  ASSERT_NE(temp, nullptr);
  struct stat st;
  ASSERT_EQ(stat(temp, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // private to its owner
  EXPECT_EQ(FileText(temp), expected);
  unlink(temp);
}

}  // namespace
