// Number formatting: the display styles against the system's printf program, the
// edit-line text of numbers, and the overflow of a short output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numfmt.h"
#include "ofruntime.h"

namespace {

// The lines the printf program prints for each value in the format.
std::vector<std::string> printfProgram(const std::string& format, const std::vector<std::string>& values) {
  std::string command = "printf '" + format + "\\n'";
  for (const std::string& v : values) command += " " + v;
  std::vector<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return lines;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(p);
  return lines;
}

// Whether the value lies well away from a rounding tie at p decimals.
bool awayFromTie(double x, int p) {
  const double scaled = std::fabs(x) * std::pow(10.0, p);
  const double frac = scaled - std::floor(scaled);
  return std::fabs(frac - 0.5) > 0.01;
}

TEST(NumberFormats, FixedAndScientificGiveThePrintfDigits) {
  NumFmtSymbols sym;
  std::mt19937_64 rng(20261227);
  // Per precision, values whose digits stay within the 15 significant ones kept.
  std::map<int, std::vector<double>> fixed, scientific;
  int count = 0;
  while (count < 10000) {
    const int p = int(rng() % 10);
    const int magnitude = int(rng() % size_t(15 - p)) - 3;   // integer digits + p <= 15
    double x = std::ldexp(double(rng() >> 11), -53) * std::pow(10.0, magnitude);
    if (rng() & 1) x = -x;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    x = std::strtod(text, nullptr);
    if (!awayFromTie(x, p)) continue;
    fixed[p].push_back(x);
    const double mantissa = x == 0 ? 0 : x / std::pow(10.0, std::floor(std::log10(std::fabs(x))));
    if (awayFromTie(mantissa, p)) scientific[p].push_back(x);
    ++count;
  }
  int compared = 0;
  for (auto* set : {&fixed, &scientific}) {
    const bool sci = set == &scientific;
    for (const auto& [p, values] : *set) {
      std::vector<std::string> args;
      for (double x : values) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", x);
        args.push_back(text);
      }
      const std::vector<std::string> want = printfProgram(sci ? "%." + std::to_string(p) + "e"
                                                              : "%." + std::to_string(p) + "f", args);
      ASSERT_EQ(want.size(), values.size());
      for (size_t i = 0; i < values.size(); ++i) {
        char out[64];
        FmtNumber(sym, values[i], sci ? 4 : 3, p, out, sizeof out, 0);
        ASSERT_EQ(out, want[i]) << args[i] << (sci ? " scientific " : " fixed ") << p;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 15000);
}

// The general style (and its 16 and 11 forms) on the screen shows nine decimals with
// their zeros stripped: printf's "%.9f" so stripped, for values with up to four
// decimals around the million where the digits kept change, and the tiny ones that
// take an exponent; a short output is cut with its overflow mark.
TEST(NumberFormats, GeneralStyleStripsNineDecimals) {
  NumFmtSymbols sym;
  std::mt19937_64 rng(20261231);
  std::vector<std::string> args = {"0", "-0", "1", "-1", "10", "0.5", "-0.25", "999999", "-999999",
                                   "999999.9999", "1000000", "-1000000.5", "123456789", "0.00000001", "2e-9"};
  for (int i = 0; i < 400; ++i) {
    const int64_t tenThousandths = int64_t(rng() % 40000000001ull) - 20000000000ll;
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", double(tenThousandths) / 1e4);
    args.push_back(text);
  }
  std::vector<std::string> want = printfProgram("%.9f", args);
  ASSERT_EQ(want.size(), args.size());
  for (std::string& w : want) {
    while (w.back() == '0') w.pop_back();
    if (w.back() == '.') w.pop_back();
    if (w == "-0") w = "0";
  }
  want[13] = "1e-08", want[14] = "2e-09";  // tiny values take an exponent
  for (size_t i = 0; i < args.size(); ++i)
    for (const auto& [style, precision] : {std::pair{2, 15}, {11, 15}, {16, 0}}) {
      char out[64];
      FmtNumber(sym, std::strtod(args[i].c_str(), nullptr), style, precision, out, sizeof out, 0);
      ASSERT_EQ(out, want[i]) << args[i] << " style " << style;
    }
  char out[8];
  FmtNumber(sym, -123456, 2, 15, out, 5, 0);
  EXPECT_STREQ(out, "-12*");
  FmtNumber(sym, 0.125, 2, 15, out, 4, 0);
  EXPECT_STREQ(out, "0.*");
}

TEST(NumberFormats, OverflowAndNegativeMarks) {
  NumFmtSymbols sym;
  char out[16];
  // Six bytes hold five characters, the last of them the overflow character.
  FmtNumber(sym, 1234567.0, 6, 0, out, 6, 0);
  EXPECT_STREQ(out, "1,23*");
  FmtNumber(sym, 12.5, 3, 1, out, 6, 0);
  EXPECT_STREQ(out, "12.5");
  FmtNumber(sym, 123.45, 3, 2, out, 6, 0);
  EXPECT_STREQ(out, "123.*");
  FmtNumber(sym, 123.45, 3, 2, out, 2, 0);   // too short for a mark
  EXPECT_STREQ(out, "1");
  UPSetByName("ssNoNegativeParens", "1");
  // The setting is read once per process; this program reads it here first.
  FmtNumber(sym, -1234567, 6, 0, out, sizeof out, 0);
  EXPECT_STREQ(out, "-1,234,567");
  UPSetByName("ssNoNegativeParens", nullptr);
}

TEST(NumberFormats, EditLineText) {
  NumFmtSymbols sym;
  struct Case {
    double x;
    int force;
    const char* want;
  };
  const Case cases[] = {
      {1234.5, 0, "1234.5"},
      {0.00012, 0, "0.00012"},
      {1e21, 0, "1e21"},
      {-1.23456789012345e-100, 0, "-1.23456789012345e-100"},
      {1.5e25, 0, "1.5e25"},
      {5e-30, 0, "5e-30"},
      {0, 0, "0"},
      {100, 0, "100"},
      {100, 1, "1e2"},
      {-0.5, 0, "-0.5"},
      {123456789012345678.0, 0, "123456789012346000"},
      {1e20, 0, "100000000000000000000"},
      {1.5e-20, 0, "1.5e-20"},   // the plain form would take 23 characters
      {0.1 + 0.2, 0, "0.3"},
  };
  for (const Case& c : cases) {
    char out[64];
    SSEntryLineNumber(sym, out, sizeof out, c.x, c.force);
    EXPECT_STREQ(out, c.want) << c.x;
  }
  sym.decimalChar = ',';
  char out[64];
  SSEntryLineNumber(sym, out, sizeof out, 2.25, 0);
  EXPECT_STREQ(out, "2,25");
  SSEntryLineNumber(sym, out, sizeof out, 2.25e30, 0);
  EXPECT_STREQ(out, "2,25e30");
}

}  // namespace
