// The market-data value rules of the replay and price-file feeds, as tables.
#include <gtest/gtest.h>

#include "datefuncs.h"
#include "rtparse.h"

namespace {

TEST(RtParse, PricesDatesAndTimes) {
  const struct {
    const char* text;
    double value;
  } prices[] = {{"-12 3/4", -12.75}, {"98", 98.0}, {"98 1/2", 98.5}, {"+3 1/8", 3.125}, {"7 1/0", 7}, {"x", 0}};
  for (const auto& p : prices) EXPECT_DOUBLE_EQ(pricetof(p.text), p.value) << p.text;
  EXPECT_EQ(RtDateValue("3 JAN 02"), DateBuild(102, 0, 3));
  EXPECT_EQ(RtDateValue("14  MAR   97"), DateBuild(97, 2, 14));
  for (const char* bad : {"3 Jan 02", "3 XYZ 02", "", "JAN"}) EXPECT_EQ(RtDateValue(bad), -1) << bad;
  EXPECT_NEAR(RtTimeValue("14:30"), 0.6041666666, 1e-9);
}

TEST(RtParse, PartialUpdates) {
  const struct {
    const char* old;
    std::string update;
    std::string result;
  } cases[] = {
      {"ABCDEFG", "\x1b[5`XY", "ABCDEXY"},
      {"ABCDEFG", "\x1b[5`XYZW", "ABCDEXYZW"},
      {"AB", "\x1b[4`X", "AB  X"},
      {"ABCDEFG", "\x1b[0`a\x9b" "6`z", "aBCDEFz"},
      {"ABC", "\x1b[1", "ABC"},
  };
  for (const auto& c : cases) EXPECT_EQ(RtApplyPartialUpdate(c.old, c.update), c.result) << c.update;
  // Nothing is ever written beyond the 8192-byte result.
  EXPECT_EQ(RtApplyPartialUpdate("A", "\x1b[8190`XYZ").size(), 8192u);
  EXPECT_EQ(RtApplyPartialUpdate("A", "\x1b[99999999999999999999`XYZ"), "A");
}

TEST(RtParse, PriceRecordsAndIdnLines) {
  RtPriceRecord r;
  ASSERT_TRUE(RtParsePriceHeader(">12: 10:00:01 1 2 3 4 5 6 7 8 9 SVC REC X", &r));
  EXPECT_EQ(r.service, "SVC");
  EXPECT_EQ(r.record, "REC");
  RtParsePriceFields("skip\x1e" "22\x1f" "98 1/2\x1e" "25 99\x1c\x1e" "7\x1f" "1", &r);
  ASSERT_EQ(r.fields.size(), 2u);
  EXPECT_EQ(r.fields[0].fid, 22);
  EXPECT_EQ(r.fields[0].value, "98 1/2");
  EXPECT_EQ(r.fields[1].fid, 25);
  EXPECT_EQ(r.fields[1].value, " 99");
  EXPECT_FALSE(RtParsePriceHeader("no header", &r));

  auto messages = RtParseIdnLine(">1: \x1c" "316\x1fhead\x1dIBM\x1fx\x1e" "22\x1f" "5\x1e" "3\x1f" "A\x1c" "1\x1d" "HP\x1f");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].record, "IBM");
  ASSERT_EQ(messages[0].fields.size(), 2u);
  EXPECT_EQ(messages[0].fields[1].value, "A");
  EXPECT_EQ(messages[1].record, "HP");
  for (const char* bad : {"", ">", ">no colon", ">1:", ">1: x\x1c"}) EXPECT_TRUE(RtParseIdnLine(bad).empty()) << bad;
}

}  // namespace

namespace {

TEST(RtParse, RegistrationTextsAreTidied) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"  IDN \x1e IBM  N \x1e BID  ", "IDN\x1eIBM N\x1e" "BID"},
      {"a   b", "a b"},
      {"", ""},
      {std::string(200, 'x'), std::string(127, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(srcDataParse(c.in), c.out) << c.in;
}

}  // namespace
