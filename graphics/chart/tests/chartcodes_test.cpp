// The chart code tables: every table runs in code order and names its codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart.h"

namespace {

// Compares code tables entry by entry with literal name lists, and checks that axis part codes are
// a direction's first part plus an offset.
template <int N>
void expectNames(const ChartCode (&table)[N], const std::vector<std::string>& names) {
  // The sizes must agree before the loop, which indexes names by table position. A mismatch leaves
  // this helper only, so the caller still checks its remaining tables.
  ASSERT_EQ(size_t(N), names.size());
  for (int i = 0; i < N; i++) {
    EXPECT_EQ(table[i].code, i);
    EXPECT_EQ(table[i].name, names[size_t(i)]) << "code " << i;
  }
}

TEST(ChartCodes, TablesNameEveryCodeInOrder) {
  // Kind 10, a histogram variant, shares its name with kind 9.
  expectNames(bg_chart_types, {"percent", "cat-val", "val-val", "histogram", "spider", "strata", "surface", "cent-val",
                               "neg-strata", "val-strata", "val-strata"});
  expectNames(bg_types, {"line", "curve", "bar", "league bar", "custom bar", "bubble", "hlco1", "strata", "pie",
                         "hlco2", "stacked bar", "stacked custom bar", "stacked strata", "hilo1", "hilo2", "trendline",
                         "hlco3", "hilo3", "percentage bar", "percentage strata"});
  expectNames(bg_datapoint_types, {"plot", "substitute", "span", "gap", "null"});
  expectNames(bg_trend_types, {"linear", "log10", "power", "exponential", "polynomial", "moving avg"});
}

TEST(ChartCodes, AxisPartsFollowTheirDirectionsFirstPart) {
  EXPECT_EQ(kPartXAxisLine + kAxisPartTickLabel, 10);
  EXPECT_EQ(kPartYAxisLine + kAxisPartTick, 12);
  EXPECT_EQ(kPartZAxisLine + kAxisPartTitle, 17);
  // Four codes per direction, without gaps: x takes 7 to 10, y 11 to 14 and z 15 to 18, so series
  // data follows at 19.
  EXPECT_EQ(kPartZAxisLine + kAxisPartTickLabel + 1, int(kPartSeriesData));
}

}  // namespace
