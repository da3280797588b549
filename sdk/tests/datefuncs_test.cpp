// Serial dates against known serials and against GNU date's day counts, times of
// day through their millisecond rounding, the packed date-time, and trimming.
#include "datefuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Ymd {
  int year;   // since 1900
  int month;  // 0..11
  int day;    // from 1
};

TEST(DateBuild, KnownSerials) {
  struct Case {
    Ymd date;
    long serial;
  } cases[] = {
      {{0, 0, 1}, 1},        {{0, 1, 28}, 59},     {{0, 1, 29}, 60},      {{0, 2, 1}, 61},
      {{0, 11, 31}, 366},    {{1, 0, 1}, 367},     {{100, 1, 29}, 36585}, {{300, 11, 31}, 109939},
      {{1, 1, 30}, 425},     // 30 February 1901 is its last day, the 28th
      {{100, 1, 31}, 36585}, // in a leap year the last day is the 29th
      {{0, 3, 31}, 121},     // 31 April 1900 is 30 April
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateBuild(c.date.year, c.date.month, c.date.day), c.serial)
        << c.date.year << "/" << c.date.month << "/" << c.date.day;
}

TEST(DateBuild, RejectsMonthsOutsideTheYear) {
  EXPECT_EQ(DateBuild(100, -1, 1), -1);
  EXPECT_EQ(DateBuild(100, 12, 1), -1);
}

TEST(DateExtract, SplitsSerials) {
  struct Case {
    long serial;
    Ymd expected;  // day as an index from 0
  } cases[] = {
      {1, {0, 0, 0}},     {59, {0, 1, 27}},      {60, {0, 1, 28}},       {61, {0, 2, 0}},
      {366, {0, 11, 30}}, {367, {1, 0, 0}},      {36585, {100, 1, 28}},  {36586, {100, 2, 0}},
      {109939, {300, 11, 30}},
  };
  for (const Case& c : cases) {
    int y = -9, m = -9, d = -9;
    ASSERT_EQ(DateExtract(c.serial, &y, &m, &d), 0) << c.serial;
    EXPECT_EQ(y, c.expected.year) << c.serial;
    EXPECT_EQ(m, c.expected.month) << c.serial;
    EXPECT_EQ(d, c.expected.day) << c.serial;
  }
  for (long bad : {0L, -1L, 109940L, 1000000L}) {
    int y = -9, m = -9, d = -9;
    EXPECT_EQ(DateExtract(bad, &y, &m, &d), -1) << bad;
    EXPECT_EQ(y, -9) << "untouched on failure";
  }
}

// Runs GNU date over a file of YYYY-MM-DD lines and returns each one's serial
// (days since 30 December 1899, which is what serials are from 1 March 1900).
std::vector<long> SerialsFromGnuDate(const std::vector<std::string>& lines) {
  char path[] = "/tmp/datefuncs_test_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
  }
  std::vector<long> serials;
  FILE* date = popen(("date -u -f " + std::string(path) + " +%s").c_str(), "r");
  EXPECT_NE(date, nullptr);
  long seconds;
  while (date && std::fscanf(date, "%ld", &seconds) == 1) serials.push_back(seconds / 86400 + 25569);
  if (date) {
    EXPECT_EQ(pclose(date), 0);
  }
  std::filesystem::remove(path);
  return serials;
}

std::string IsoDate(int year, int month, int day) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1900 + year, month + 1, day);
  return text;
}

TEST(DateSerials, AgreeWithGnuDate) {
  // Every 97th day, the first of every month and every 29 February, from the first
  // day where serials follow the calendar to the last valid one.
  std::vector<Ymd> dates;
  for (long serial = 61; serial <= KV_LAST_SERIAL_DATE; serial += 97) {
    Ymd d;
    ASSERT_EQ(DateExtract(serial, &d.year, &d.month, &d.day), 0);
    dates.push_back({d.year, d.month, d.day + 1});
  }
  for (int y = 0; y <= 300; ++y) {
    for (int m = y == 0 ? 2 : 0; m < 12; ++m) dates.push_back({y, m, 1});
    const int full = 1900 + y;
    if (full % 4 == 0 && (full % 100 != 0 || full % 400 == 0)) dates.push_back({y, 1, 29});
  }
  std::vector<std::string> lines;
  for (const Ymd& d : dates) lines.push_back(IsoDate(d.year, d.month, d.day));
  const std::vector<long> serials = SerialsFromGnuDate(lines);
  ASSERT_EQ(serials.size(), dates.size());

  for (size_t i = 0; i < dates.size(); ++i) {
    const Ymd& d = dates[i];
    EXPECT_EQ(DateBuild(d.year, d.month, d.day), serials[i]) << lines[i];
    int y, m, day;
    ASSERT_EQ(DateExtract(serials[i], &y, &m, &day), 0) << lines[i];
    EXPECT_EQ(IsoDate(y, m, day + 1), lines[i]);
    // A first of the month: the day before is the last day of the previous month,
    // which a day past its end also gives.
    if (d.day == 1 && serials[i] > 61) {
      const int pm = d.month == 0 ? 11 : d.month - 1;
      const int py = d.month == 0 ? d.year - 1 : d.year;
      EXPECT_EQ(DateBuild(py, pm, 31), serials[i] - 1) << "month before " << lines[i];
    }
  }
}

KvTimeRec Time(int h, int m, int s, int ms) {
  return KvTimeRec{int16_t(h), int16_t(m), int16_t(s), int16_t(ms)};
}

std::string Text(const KvTimeRec& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hours, t.minutes, t.seconds, t.milliseconds);
  return text;
}

TEST(TimeBuild, GivesTheFractionOfTheDay) {
  KvTimeRec noon = Time(12, 0, 0, 0), six = Time(6, 0, 0, 0), last = Time(23, 59, 59, 999);
  EXPECT_EQ(TimeBuild(&noon), 0.5);
  EXPECT_EQ(TimeBuild(&six), 0.25);
  EXPECT_DOUBLE_EQ(TimeBuild(&last), 86399999.0 / 86400000.0);
}

TEST(TimeExtract, SplitsTheFractionRoundingUp) {
  struct Case {
    double number;
    const char* time;
  } cases[] = {
      {0.5, "12:00:00.000"},
      {1.75, "18:00:00.000"},
      {36585.25, "06:00:00.000"},
      {-0.25, "18:00:00.000"},                    // counted back from the day's end
      {0.0, "00:00:00.000"},
      {0.5 + 0.4 / 86400000, "12:00:00.001"},     // a part of a millisecond rounds up
      {1.0 - 0.4 / 86400000, "00:00:00.000"},     // 24:00:00.000 becomes 00:00:00.000
      {1.0 / 3, "08:00:00.000"},
  };
  for (const Case& c : cases) {
    KvTimeRec t{};
    ASSERT_EQ(TimeExtract(c.number, &t), 0) << c.number;
    EXPECT_EQ(Text(t), c.time) << c.number;
  }
  KvTimeRec t{};
  EXPECT_EQ(TimeExtract(NAN, &t), -1);
  EXPECT_EQ(TimeExtract(INFINITY, &t), -1);
}

// Every built time comes back exactly, alone and added to dates across the range,
// whose integer parts leave the time fewer bits.
TEST(TimeExtract, UndoesTimeBuildAtEveryDate) {
  for (double date : {0.0, 1.0, 36585.0, double(KV_LAST_SERIAL_DATE)}) {
    for (long ms = 0; ms < 86400000; ms += 997) {
      const KvTimeRec in = Time(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
      KvTimeRec out{};
      ASSERT_EQ(TimeExtract(date + TimeBuild(&in), &out), 0);
      ASSERT_EQ(Text(out), Text(in)) << "date " << date;
    }
  }
}

TEST(PackedDateTime, RoundTripsInFourSecondSteps) {
  struct Case {
    KvDateTimeRec in;
    long packed;
    int16_t second_back;
  } cases[] = {
      {{99, 12, 31, 23, 59, 56}, 99 * 8985600L + 12 * 691200 + 31 * 21600 + 23 * 900 + 59 * 15 + 14, 56},
      {{99, 12, 31, 23, 59, 58}, 99 * 8985600L + 12 * 691200 + 31 * 21600 + 23 * 900 + 59 * 15 + 14, 56},
      {{0, 0, 0, 0, 0, 3}, 0, 0},
      {{124, 1, 1, 0, 0, 4}, 124 * 8985600L + 691200 + 21600 + 1, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Builddt(&c.in), c.packed);
    KvDateTimeRec out{};
    Explodedt(c.packed, &out);
    EXPECT_EQ(out.year, c.in.year);
    EXPECT_EQ(out.month, c.in.month);
    EXPECT_EQ(out.day, c.in.day);
    EXPECT_EQ(out.hour, c.in.hour);
    EXPECT_EQ(out.minute, c.in.minute);
    EXPECT_EQ(out.second, c.second_back);
  }
}

TEST(ConvertTmToLocalStruct, CopiesTheBrokenDownTime) {
  struct tm tm = {};
  tm.tm_year = 124;  // 2024
  tm.tm_mon = 1;
  tm.tm_mday = 29;
  tm.tm_hour = 13;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  KvDateTimeRec dt{};
  ConvertTmToLocalStruct(nullptr, &tm, &dt);
  EXPECT_EQ(dt.year, 124);
  EXPECT_EQ(dt.month, 1);
  EXPECT_EQ(dt.day, 29);
  EXPECT_EQ(dt.hour, 13);
  EXPECT_EQ(dt.minute, 5);
  EXPECT_EQ(dt.second, 7);
}

TEST(Trim, RemovesSpacesByMode) {
  struct Case {
    const char* text;
    int mode;
    const char* expected;
  } cases[] = {
      {"  a b  ", 0, "a b  "}, {"  a b  ", 1, "  a b"}, {"  a b  ", 2, "a b"}, {"  a b  ", 3, "  a b  "},
      {"  a b  ", -1, "  a b  "}, {"    ", 2, ""},     {"    ", 0, ""},     {"", 2, ""},
      {"\ta\t", 2, "\ta\t"},   // only spaces are blanks
      {"x", 2, "x"},
  };
  for (const Case& c : cases) {
    for (auto fn : {trim, wtrim}) {
      std::string buffer = c.text;
      fn(nullptr, buffer.data(), c.mode);
      EXPECT_STREQ(buffer.c_str(), c.expected) << "'" << c.text << "' mode " << c.mode;
    }
  }
}

}  // namespace
