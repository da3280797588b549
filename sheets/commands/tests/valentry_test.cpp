// Value entry: typed numbers, Boolean words, dates and times become number cells
// with a matching style; typed dates count days as the date program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "attrpool.h"
#include "cellput.h"
#include "funcs.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "timetext.h"
#include "valentry.h"

namespace {

// Types texts into a document through PutValue and checks the number, style and precision of the
// resulting cell, or that the text was refused. Some tests call the time parser and the date
// pre-test directly, and typed dates are compared with the system's date command. A test keeps one
// Entry for all its texts, so what an earlier text left in a cell can affect a later one in the
// same column.
struct Entry {
  SheetDoc d;
  SSX* ctx = d.ctx;
  // The cell the text made at A1, or null when it was no value.
  const CellObj* put(const char* text, int col = 0) {
    // PutValue is given no position; it writes to the window's open cell, so this has to be set
    // first.
    ctx->curWin->openCell = Coord{0, int16_t(col), 0};
    uint32_t id = 0;
    return PutValue(ctx, text, &id) ? CellPtr(ctx, id) : nullptr;
  }
};

// Days since 30 December 1899 as the date program counts them for a date text.
double dateProgramSerial(const std::string& text) {
  // With -u the date is midnight UTC, so the seconds divide into whole days; a local zone would
  // leave a fraction.
  const std::string command = "date -u -d '" + text + "' +%s";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[64] = "";
  const bool ok = std::fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  // The command counts from 1970, which is day 25569 here: 1999-05-12 prints 926467200, which is
  // 10723 days, giving 36292. A failure gives -1, which the caller rejects.
  return ok ? std::atof(buf) / 86400 + 25569 : -1;
}

TEST(ValueEntry, NumbersWordsTimesAndTheirStyles) {
  Entry e;
  SSX* ctx = e.ctx;
  struct Case {
    const char* text;
    double value;
    int style;
  };
  const Case cases[] = {
      {"42", 42, 0},
      {"$1,234.50", 1234.5, 5},
      {"12:30", 12.5 / 24, 10},
      {"1e306", 1e306, 0},
  };
  for (const Case& c : cases) {
    const CellObj* cell = e.put(c.text);
    ASSERT_NE(cell, nullptr) << c.text;
    EXPECT_DOUBLE_EQ(cell->value, c.value) << c.text;
    // A style of 0 in the table means the style is not checked.
    if (c.style) {
      EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, cell), c.style) << c.text;
    }
    Coord a1{0, 0, 0};
    // Clears A1 between cases, as a plain number typed over a Currency cell would keep that style.
    PutCell(ctx, 2, &a1, SS_KIND_REMOVE, 0, 0, 0, 0);
  }
  // The size limit is 1e306 itself: that value is accepted above, and one slightly larger is
  // refused.
  for (const char* refused : {"1.000000001e306", "-2e306", "abc", "", "hello world"})
    EXPECT_EQ(e.put(refused), nullptr) << "'" << refused << "'";
  for (const char* word : {TrueStr, FalseStr}) {
    std::string mixed = word;
    // Lowers every second letter, so TRUE would become tRuE, to show that case does not matter.
    for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = char(std::tolower(mixed[i]));
    const CellObj* cell = e.put(mixed.c_str());
    ASSERT_NE(cell, nullptr) << mixed;
    // Compares pointers, not letters; word still holds the one the list took from TrueStr.
    EXPECT_EQ(cell->value, word == TrueStr ? 1 : 0);
    EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, cell), 1);
  }
  // A plain number keeps a cell's own Currency style and replaces a Boolean one.
  ASSERT_NE(e.put("$5", 1), nullptr);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, e.put("5", 1)), 5);
  ASSERT_NE(e.put(TrueStr, 2), nullptr);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, e.put("5", 2)), 2);
  // The fraction is cut toward zero, not rounded down to -4.
  EXPECT_EQ(zatoi(ctx, "-3.9"), -3);
  EXPECT_EQ(zatof(ctx, "x"), 0);
}

TEST(ValueEntry, TimesAndTheFormatTheyWereTypedIn) {
  Entry e;
  struct Case {
    const char* text;
    int ok;
    double seconds;
    int format;
  };
  // The format follows from seconds and an AM/PM mark: 0 has both, 1 only the mark, 2 only
  // seconds, 3 neither. 9:30:15 PM is 21 * 3600 + 30 * 60 + 15 = 77415 seconds.
  const Case cases[] = {
      {"12:30", 1, 45000, 3},          {"9:30:15 PM", 1, 77415, 0}, {"9:30 pm", 1, 77400, 1},
      {" 0:05:09 ", 1, 309, 2},        {"12:00 AM", 1, 0, 1},        {"9:30:15.5", 1, 34215.5, 2},
      {"25:00", 0, 0, 0},              {"13:00 PM", 0, 0, 0},        {"9:5", 0, 0, 0},
      {"9:60", 0, 0, 0},               {"9:30 xm", 0, 0, 0},         {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that a refused text still sets both results to 0.
    double fraction = -1;
    int format = -1;
    EXPECT_EQ(GetValidTime(e.ctx, c.text, &fraction, &format), c.ok) << c.text;
    EXPECT_NEAR(fraction * 86400, c.seconds, 1e-6) << c.text;
    EXPECT_EQ(format, c.format) << c.text;
  }
  const CellObj* cell = e.put("9:30 PM");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(e.ctx, cell), 10);
  // The precision holds the time format, here 1 for hours and minutes with PM.
  EXPECT_EQ(SS_GET_CELL_PREC_CP(e.ctx, cell), 1);
}

TEST(ValueEntry, DateOrTimePreTest) {
  Entry e;
  struct Case {
    const char* text;
    int want;
  };
  for (const Case& c : {Case{"12/5/99", 1}, Case{"abc", 0}, Case{"12abc", 0}, Case{"12 May 99", 1},
                        Case{"12$", 0}, Case{"12", 0}, Case{"9:30 PM", 1}}) {
    double lead = 0;
    EXPECT_EQ(CouldBeDateOrTime(e.ctx, c.text, &lead), c.want) << c.text;
  }
}

TEST(ValueEntry, DottedNumbersUnderADotThousandsSeparator) {
  Entry e;
  SSX* ctx = e.ctx;
  ASSERT_NE(ctx->symbols, nullptr);
  ctx->symbols->bytes[NUMSYM_GROUP] = '.';
  ctx->symbols->bytes[NUMSYM_DECIMAL] = ',';
  for (const char* number : {"3,4", "12.345.678"}) {
    const CellObj* cell = e.put(number);
    ASSERT_NE(cell, nullptr) << number;
    // Style 8 is the date style, so this shows that the dots were not taken for date separators.
    EXPECT_NE(SS_GET_CELL_STYLE_CP(ctx, cell), 8) << number;
  }
  EXPECT_EQ(e.put("12.345.678")->value, 12345678);
}

TEST(ValueEntry, TypedDatesCountDaysAsTheDateProgram) {
  Entry e;
  // 5/12/1999 is read month first and must match 1999-05-12; 3/1/1900 is day 61.
  for (const char* text : {"1999-05-12", "5/12/1999", "12/31/1999", "2/29/2000", "3/1/1900", "2026-12-27",
                           "1/1/2038", "7/4/1976"}) {
    const double want = dateProgramSerial(text);
    ASSERT_GT(want, 0) << text;
    const CellObj* cell = e.put(text);
    ASSERT_NE(cell, nullptr) << text;
    EXPECT_EQ(cell->value, want) << text;
    EXPECT_EQ(SS_GET_CELL_STYLE_CP(e.ctx, cell), 8) << text;
  }
}

}  // namespace
