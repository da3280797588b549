// The date and time texts of serial numbers: every format number, the ends of the
// serial range, the fallbacks, the document's time symbols, and texts that the
// date and time readers take back to the same serial.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "sheetdoc.h"
#include "ssdatestr.h"
#include "ssutil.h"
#include "timetext.h"

namespace {

constexpr double k5Feb2003 = 37657;

std::string date(double serial, int format, int* ok = nullptr, size_t size = 200, int notForScreen = 1) {
  char out[200];
  int r = getDateStr(nullptr, serial, format, out, size, notForScreen);
  if (ok) *ok = r;
  return out;
}

std::string time(SSX* ctx, double serial, int format, int* ok = nullptr) {
  char out[200];
  int r = getTimeStr(ctx, serial, format, out, sizeof out, 1);
  if (ok) *ok = r;
  return out;
}

TEST(DateText, EveryFormatNumber) {
  const char* expected[] = {
      "February 5, 2003", "February 5, 2003", "Feb 5, 2003", "5 Feb 03",     "02/05/03",
      "05.02.03",         "2003-02-05",       "03-02-05",    "2003 02 05",   "03 02 05",
      "20030205",         "030205",           "05/02/03",    "05.02.2003",   "Feb 05, 2003",
      "February 2003",
  };
  for (int f = 0; f < 16; ++f) {
    int ok = 0;
    EXPECT_EQ(date(k5Feb2003, f, &ok), expected[f]) << f;
    EXPECT_EQ(ok, 1) << f;
  }
  // A number beyond the list is mm/dd/yy; the time of day does not count.
  EXPECT_EQ(date(k5Feb2003, 16), "02/05/03");
  EXPECT_EQ(date(k5Feb2003, -1), "02/05/03");
  EXPECT_EQ(date(k5Feb2003 + 0.99, 6), "2003-02-05");
}

TEST(DateText, EndsOfTheSerialRange) {
  EXPECT_EQ(date(1, 6), "1900-01-01");
  EXPECT_EQ(date(60, 6), "1900-02-29");   // the leap day that 1900 did not have
  EXPECT_EQ(date(61, 6), "1900-03-01");
  EXPECT_EQ(date(109939, 6), "2200-12-31");
  for (double bad : {0.0, 0.5, -3.0, 109940.0, double(NAN), double(INFINITY)}) {
    int ok = 1;
    date(bad, 6, &ok);
    EXPECT_EQ(ok, 0) << bad;
  }
}

TEST(DateText, FallbacksOnAndOffTheScreen) {
  int ok = 1;
  EXPECT_EQ(date(109940, 6, &ok, 200, 1), "109940 ");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(date(-2.5, 6, &ok, 200, 1), "-2.5 ");
  EXPECT_EQ(date(109940, 6, &ok, 200, 0), "######## ");
  // A text longer than the buffer fails too; the fallback is cut to the buffer.
  EXPECT_EQ(date(k5Feb2003, 6, &ok, 5, 0), "####");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(date(k5Feb2003, 6, &ok, 11, 0), "2003-02-05");
  EXPECT_EQ(ok, 1);
}

// The formats with a four-digit year read back as the same day, over the whole range.
TEST(DateText, FullYearTextsReadBack) {
  for (double serial : {1.0, 59.0, 60.0, 61.0, 366.0, 36526.0, 36585.0, 73109.0, 109939.0})
    for (int f : {1, 2, 6, 14}) {
      std::string t = date(serial, f);
      double back = 0;
      int style = 0;
      ASSERT_EQ(GetValidDate(nullptr, t.c_str(), &back, &style), 1) << t;
      EXPECT_EQ(back, serial) << t;
    }
  double back = 0;
  int style = 0;
  ASSERT_EQ(GetValidDate(nullptr, date(k5Feb2003, 4).c_str(), &back, &style), 1);
  EXPECT_EQ(back, k5Feb2003);
}

TEST(TimeText, EveryFormatNumber) {
  const double t = (18 * 3600 + 5 * 60 + 9) / 86400.0;
  const char* expected[] = {"6:05:09 PM", "6:05 PM", "18:05:09", "18:05"};
  for (int f = 0; f < 4; ++f) {
    int ok = 0;
    EXPECT_EQ(time(nullptr, t, f, &ok), expected[f]) << f;
    EXPECT_EQ(ok, 1);
  }
  EXPECT_EQ(time(nullptr, t, 15), "6:05:09 PM");   // beyond the list: format 0
  EXPECT_EQ(time(nullptr, k5Feb2003 + t, 2), "18:05:09");
  EXPECT_EQ(time(nullptr, 0, 0), "12:00:00 AM");
  EXPECT_EQ(time(nullptr, 0.5, 1), "12:00 PM");
  EXPECT_EQ(time(nullptr, 0.25, 0), "6:00:00 AM");
  // To the nearest second, as HOUR, MINUTE and SECOND see it.
  EXPECT_EQ(time(nullptr, 0.5 + 0.6 / 86400, 2), "12:00:01");
  EXPECT_EQ(time(nullptr, 1 - 0.2 / 86400, 2), "0:00:00");
  int ok = 1;
  EXPECT_EQ(time(nullptr, -0.25, 2, &ok), "-0.25 ");
  EXPECT_EQ(ok, 0);
  time(nullptr, double(NAN), 2, &ok);
  EXPECT_EQ(ok, 0);
}

TEST(TimeText, TheDocumentsSymbolsAndReadingBack) {
  SheetDoc d;
  ASSERT_NE(d.ctx->symbols, nullptr);
  unsigned char* sym = d.ctx->symbols->bytes;
  sym[NUMSYM_TIMESEP] = '.';
  std::memcpy(sym + NUMSYM_AM, "vm", 3);
  std::memcpy(sym + NUMSYM_PM, "nm", 3);
  const double t = (18 * 3600 + 5 * 60 + 9) / 86400.0;
  EXPECT_EQ(time(d.ctx, t, 0), "6.05.09 nm");
  EXPECT_EQ(time(d.ctx, 0.25, 1), "6.00 vm");
  for (int f = 0; f < 4; ++f) {
    std::string text = time(d.ctx, t, f);
    double back = 0;
    int style = 0;
    ASSERT_EQ(GetValidTime(d.ctx, text.c_str(), &back, &style), 1) << text;
    EXPECT_NEAR(back * 86400, f % 2 ? 18 * 3600 + 5 * 60 : 18 * 3600 + 5 * 60 + 9, 1e-6) << text;
  }
}

}  // namespace
