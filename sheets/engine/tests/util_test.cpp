// Engine utilities: number and date reading against strtod and GNU date, names,
// ranges, texts and the buffer writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "names.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "sshost.h"
#include "ssutil.h"
#include "startup.h"

namespace {

// Feeds the engine's utility functions tables of inputs and compares return codes and outputs with
// fixed values, strtod or the system's date command. Tests that need a context build their own
// SheetDoc, so no document state passes from one to the next. Output variables are often preloaded
// with a value no good result would give, which shows whether a refused call wrote to them. ASSERT
// is used where later checks would mean nothing after a failure. The file test also works in a
// temporary directory and forks a child for the failing write.
TEST(Numbers, PlainNumbersReadAsStrtodReadsThem) {
  SheetDoc d;
  const char* texts[] = {"0", "1", "-17", "3.14159", ".5", "5.", "1e10", "2.5E-3", "-0.000123",
                         "123456789012345678", "0.1", "9.999999999999999e307", "  42  ", "+8"};
  for (const char* t : texts) {
    double v = -1;
    int style = 0, prec = 0;
    ASSERT_EQ(SSParseNum(d.ctx, 0, t, &style, &prec, &v), 1) << t;
    // Compared exactly, not within a tolerance: the parser must round to the very double strtod
    // gives, even for 0.1 or a value near the top of the range.
    EXPECT_EQ(v, std::strtod(t, nullptr)) << t;
  }
}

TEST(Numbers, DecoratedNumbersGiveTheirStyle) {
  SheetDoc d;
  struct Case {
    const char* text;
    double value;
    int style, prec;
  };
  // Precision counts the decimals as typed, so "$12.50" gives 2 with its trailing zero, and "45%"
  // gives 0 although the value becomes 0.45. Parentheses negate: "(3)" is -3 and keeps the general
  // style.
  const Case cases[] = {{"1,234,567", 1234567, NUM_STYLE_COMMA, 0}, {"$12.50", 12.5, NUM_STYLE_CURRENCY, 2},
                        {"(3)", -3, NUM_STYLE_GENERAL, 0},         {"45%", 0.45, NUM_STYLE_PERCENT, 0},
                        {"1.25", 1.25, NUM_STYLE_FIXED, 2},         {"3e2", 300, NUM_STYLE_SCIENTIFIC, 0}};
  for (const Case& c : cases) {
    double v = 0;
    int style = 0, prec = -1;
    ASSERT_EQ(SSParseNum(d.ctx, 0, c.text, &style, &prec, &v), 1) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    EXPECT_EQ(style, c.style) << c.text;
    EXPECT_EQ(prec, c.prec) << c.text;
  }
}

TEST(Numbers, MalformedTextsAreRefused) {
  SheetDoc d;
  struct Case {
    const char* text;
    int style;
  };
  // A refused text still sets a style: general for an empty text or one of letters, scientific for
  // one that starts like a number and then breaks the rules. "1e99999" is well formed but too
  // large for a double, so it is refused as well.
  const Case cases[] = {{"", NUM_STYLE_GENERAL},     {"abc", NUM_STYLE_GENERAL},  {"1.2.3", NUM_STYLE_SCIENTIFIC},
                        {"12e", NUM_STYLE_SCIENTIFIC}, {"1e+", NUM_STYLE_SCIENTIFIC}, {"12,34", NUM_STYLE_SCIENTIFIC},
                        {",123", NUM_STYLE_SCIENTIFIC}, {"(5", NUM_STYLE_SCIENTIFIC},  {"-", NUM_STYLE_SCIENTIFIC},
                        {"1 2", NUM_STYLE_SCIENTIFIC}, {"0x10", NUM_STYLE_SCIENTIFIC}, {"1e99999", NUM_STYLE_SCIENTIFIC}};
  for (const Case& c : cases) {
    // The text sits at the very end of its allocation, so a read past the NUL is an
    // error under the address sanitizer.
    size_t n = std::strlen(c.text) + 1;
    char* exact = static_cast<char*>(std::malloc(n));
    std::memcpy(exact, c.text, n);
    // A refusal must leave the value alone, so the 99 has to survive the call. GetValidDate
    // differs here: it clears its outputs.
    double v = 99;
    int style = 0, prec = 0;
    EXPECT_EQ(SSParseNum(d.ctx, 0, exact, &style, &prec, &v), 0) << c.text;
    EXPECT_EQ(style, c.style) << c.text;
    EXPECT_EQ(v, 99) << c.text;
    std::free(exact);
  }
}

// Day serial by GNU date: days since 30 December 1899 (from 1 March 1900 on).
long dateSerial(const char* iso) {
  // With -u the date is midnight UTC, so the seconds are a whole multiple of 86400 and the
  // division below is exact, also for the negative counts before 1970.
  std::string cmd = std::string("date -u -d ") + iso + " +%s";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  long long secs = 0;
  int got = std::fscanf(p, "%lld", &secs);
  pclose(p);
  // 25569 is the serial of 1 January 1970. For 2000-01-01 date prints 946684800, which is 10957
  // days, and 10957 + 25569 = 36526. A failed read gives -1, which the caller's ASSERT_GT stops.
  return got == 1 ? long(secs / 86400 + 25569) : -1;
}

TEST(Dates, SerialsAgreeWithGnuDate) {
  SheetDoc d;
  static const char* kMon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct Day {
    int y, m, dd;
  };
  // Starts at the first day whose serial matches a plain day count. 2000 is a leap year and 2100
  // is not, so 28 February and 1 March 2100 must be neighbours.
  const Day days[] = {{1900, 3, 1},  {1900, 12, 31}, {1901, 1, 1},  {1904, 2, 29}, {1950, 6, 15},
                      {1999, 12, 31}, {2000, 1, 1},  {2000, 2, 29}, {2024, 2, 29}, {2038, 1, 19},
                      {2100, 2, 28}, {2100, 3, 1},  {2199, 7, 4},  {2200, 12, 31}};
  for (const Day& day : days) {
    char iso[16], us[16], dmy[20];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", day.y, day.m, day.dd);
    std::snprintf(us, sizeof us, "%d/%d/%d", day.m, day.dd, day.y);
    std::snprintf(dmy, sizeof dmy, "%d-%s-%d", day.dd, kMon[day.m - 1], day.y);
    const long want = dateSerial(iso);
    ASSERT_GT(want, 0) << iso;
    // The three spellings of a day must agree on the serial. Their styles may differ, so only the
    // range 1 to 16 is checked; 0 is what a refused text leaves.
    for (const char* text : {iso, us, dmy}) {
      double serial = 0;
      int style = 0;
      ASSERT_EQ(GetValidDate(d.ctx, text, &serial, &style), 1) << text;
      EXPECT_EQ(serial, double(want)) << text;
      EXPECT_GE(style, 1);
      EXPECT_LE(style, 16);
    }
  }
}

TEST(Dates, TimesAddTheFractionOfTheDay) {
  SheetDoc d;
  double serial = 0;
  int style = 0;
  ASSERT_EQ(GetValidDate(d.ctx, "2000-01-01 18:00", &serial, &style), 1);
  // 18:00 is 18/24 = 0.75 of a day on top of serial 36526.
  EXPECT_DOUBLE_EQ(serial, 36526.75);
  ASSERT_EQ(GetValidDate(d.ctx, "1/1/2000 6:00 PM", &serial, &style), 1);
  EXPECT_DOUBLE_EQ(serial, 36526.75);
  // 29 February 1900 never existed, yet it is accepted as serial 60, just before the 61 of 1 March
  // 1900. GNU date can't confirm it, so the number is written out here.
  ASSERT_EQ(GetValidDate(d.ctx, "2/29/1900", &serial, &style), 1);
  EXPECT_EQ(serial, 60);
}

TEST(Dates, NonDatesAreRefusedWithZeroOutputs) {
  SheetDoc d;
  // Covers a leap day in a common year, months, days, hours and minutes out of range, missing or
  // trailing parts, an unknown month, a three-digit year and a day before 1900.
  const char* texts[] = {"", "hello", "2001-02-29", "13/1/2000", "0/10/2000", "1/32/2000", "2000-01",
                         "1/1/2000 25:00", "1/1/2000 10:61", "1/1/2000x", "31-Foo-2000", "1/1/200", "1899-12-31"};
  for (const char* t : texts) {
    size_t n = std::strlen(t) + 1;
    char* exact = static_cast<char*>(std::malloc(n));
    std::memcpy(exact, t, n);
    double serial = 5;
    int style = 5;
    EXPECT_EQ(GetValidDate(d.ctx, exact, &serial, &style), 0) << t;
    EXPECT_EQ(serial, 0) << t;
    EXPECT_EQ(style, 0) << t;
    std::free(exact);
  }
}

TEST(Names, HashAndValidity) {
  SheetDoc d;
  EXPECT_EQ(HashName(d.ctx, ""), 0);
  EXPECT_EQ(HashName(d.ctx, "A"), 65);
  // The second character weighs four times the first, so the order of letters counts: "AB" gives
  // 65 + 264 = 329.
  EXPECT_EQ(HashName(d.ctx, "AB"), 65 + 4 * 66);
  struct Case {
    const char* name;
    int valid;
  };
  // The last two long names have 31 and 30 characters, so 30 is the longest allowed. A digit may
  // end "ABC1" but not stand inside "AB1C", and "tRuE" is refused whatever its case.
  const Case cases[] = {{"AB", 0},     {"1ABC", 0},  {"A1BC", 0}, {"AB1C", 0}, {"ABC1", 1}, {"tRuE", 0},
                        {"Sales", 1},  {"A B C", 0}, {"AB$C", 0}, {"abcdefghijabcdefghijabcdefghijk", 0},
                        {"abcdefghijabcdefghijabcdefghij", 1}, {"rand", 0}};
  for (const Case& c : cases) EXPECT_EQ(VfyRName(d.ctx, c.name), c.valid) << c.name;
}

TEST(Ranges, ClampSwapTruncate) {
  SheetDoc d;
  // Every bound is out of range. The clamp treats each one alone and doesn't order them, so col1
  // ends at the last column and col2 at 0 until ssVfySwapRange exchanges them.
  Rng r{-5, 40000, 800, 300, -3, -1};
  ssVfyEntireRng(d.ctx, &r);
  EXPECT_EQ(r.row1, 0);
  EXPECT_EQ(r.row2, SS_LAST_ROW);
  EXPECT_EQ(r.col1, SS_LAST_COL);
  EXPECT_EQ(r.sheet1, SS_LAST_SHEET);
  EXPECT_EQ(r.col2, 0);
  ssVfySwapRange(&r);
  EXPECT_EQ(r.col1, 0);
  EXPECT_EQ(r.sheet2, SS_LAST_SHEET);
  d.ctx->doc->maxRow = 9;
  d.ctx->doc->maxCol = 3;
  Rng below{20, 30, 0, 0, 2, 0};
  // A range wholly past the used area returns 0 and keeps its rows, so callers must look at the
  // result before using the range.
  EXPECT_EQ(ssTruncRangeToBounds(d.ctx, &below), 0);
  EXPECT_EQ(below.row1, 20);
  Rng whole{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, SS_LAST_SHEET};
  EXPECT_EQ(ssTruncRangeToBounds(d.ctx, &whole), 1);
  EXPECT_EQ(whole.row2, 9);
  EXPECT_EQ(whole.col2, 3);
  EXPECT_EQ(whole.sheet2, 0);
  // maxRow and maxCol are inclusive: rows 0 to 9 times columns 0 to 3 on one sheet is 40 cells.
  EXPECT_EQ(RngSize(d.ctx, &whole), 40);
}

TEST(Texts, CaseBlindSearchCopyAndOverlap) {
  SheetDoc d;
  EXPECT_EQ(strdexNC("abcdefGHIjk", "ghi"), 6);
  EXPECT_EQ(strdexNC("ab", "abc"), -1);
  EXPECT_EQ(strdexNC("ab", ""), 0);
  EXPECT_EQ(strcmpNC("Hello", "hELLO"), 0);
  EXPECT_LT(strcmpNC("abc", "abd"), 0);
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  // The count leaves out the terminator: 3 copies "abc" and puts the NUL in buf[3], so a target
  // needs one byte more than the count. The 'x' in buf[4] shows that nothing is written beyond it.
  SSstrncpy(d.ctx, buf, "abcde", 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(buf[4], 'x');
  SSstrncpy(d.ctx, buf, "ab", 3);
  EXPECT_STREQ(buf, "ab");
  char mem[16] = "0123456789";
  // Source and target overlap by seven bytes; a plain forward copy would overwrite "3456789"
  // before reading it.
  anycpy(mem + 3, mem, 10);
  EXPECT_EQ(std::string(mem + 3, 10), std::string("0123456789"));
}

TEST(Files, BufferIsWrittenWholeWithItsMode) {
  SheetDoc d;
  char dir[] = "/tmp/sswriteXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/doc.ks";
  const char text[] = "*BEGIN SPREADSHEETS\n";
  ASSERT_EQ(SSWriteBufAsDoc(d.ctx, path.c_str(), 0640, text, long(sizeof text - 1)), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, long(sizeof text - 1));
  EXPECT_EQ(st.st_mode & 0777, 0640u & ~0u & 0777 & ~umask(umask(0)));
  std::string missing = std::string(dir) + "/no/such/dir/doc.ks";
  EXPECT_GT(SSWriteBufAsDoc(d.ctx, missing.c_str(), 0640, text, 3), 10252);
  // A write that fails part way (past the file-size limit) leaves the older document
  // as it was, where it was cut and then removed.
  const pid_t child = fork();
  if (child == 0) {
    // By default SIGXFSZ would kill the child; ignored, it lets the write return an error that the
    // function can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{8, 8};
    setrlimit(RLIMIT_FSIZE, &small);
    // _exit skips exit handlers and the flushing of buffers inherited from the parent. Only the
    // exit status carries the result back.
    _exit(SSWriteBufAsDoc(d.ctx, path.c_str(), 0640, "a longer document", 17) > 10252 ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The older text has 20 bytes, the new one 17 and the limit is 8, so a size of 20 rules out both
  // a cut and a replaced file.
  EXPECT_EQ(st.st_size, long(sizeof text - 1));
  unlink(path.c_str());
  rmdir(dir);
}

TEST(Objects, SizesFollowTheRecordTypes) {
  SheetDoc d;
  uint32_t name = NameGen(d.ctx, "TOTALS", 1);
  ASSERT_NE(name, 0u);
  // A name is a fixed record: its copy must carry the whole name.
  EXPECT_EQ(getObjSize(d.ctx, name), sizeof(NameObj));
  uint32_t copy = objCopy(d.ctx, name);
  ASSERT_NE(copy, 0u);
  EXPECT_STREQ(NamePtr(d.ctx, copy)->text, "TOTALS");
  EXPECT_EQ(getObjSize(d.ctx, 0), 0u);
}

// Profile texts in inches as the print settings read them, in mils.
TEST(PrintProfile, DecimalInchesGiveTheirMilsAndOddNumbersAreIgnored) {
  constexpr int kRefused = -999999;
  struct Case {
    const char* text;
    int mils;  // kRefused: the setting keeps its value
  };
  // Part mils are dropped, not rounded: "0.4999" gives 499. Yet "1.001" and "0.57", which have no
  // exact binary form, must not lose a mil. Text after the number is ignored, as in "2in", while
  // values no int can hold are refused.
  const Case cases[] = {{"1.001", 1001}, {"0.57", 570}, {"2.999", 2999}, {"0.4999", 499}, {"-0.25", -250},
                        {"0", 0},        {"2in", 2000}, {"1e300", kRefused}, {"inf", kRefused},
                        {"nan", kRefused}, {"", kRefused}, {"wide", kRefused}};
  for (const Case& c : cases) {
    int mils = kRefused;
    EXPECT_EQ(ssProfileMils(c.text, &mils), c.mils != kRefused) << c.text;
    EXPECT_EQ(mils, c.mils) << c.text;
  }
}

// Setting the context up again keeps one window; the others' buffers are released.
TEST(Windows, ResettingTheContextKeepsOneWindow) {
  SheetDoc d;
  ssInitWindow(d.ctx, 1);
  ASSERT_EQ(d.ctx->nWins, 2);
  // Checked before the reset, so that the null pointer afterwards shows a release and not a buffer
  // that was never there.
  EXPECT_NE(d.ctx->wins[1].buf4096, nullptr);
  SSInitGlobals(d.ctx);
  EXPECT_EQ(d.ctx->nWins, 1);
  EXPECT_EQ(d.ctx->curWin, &d.ctx->wins[0]);
  EXPECT_EQ(d.ctx->wins[1].buf4096, nullptr);
  EXPECT_NE(d.ctx->wins[0].buf4096, nullptr);
}

}  // namespace
