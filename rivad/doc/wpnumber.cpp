// Series fields: the numbers of their levels and their values.
#include "wpnumber.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "wpbead.h"
#include "wpfielderr.h"
#include "wpgloss.h"
#include "wpput.h"
#include "wpvalue.h"

// ---------------------------------------------------------------------------
// Series fields.

int EdFindSeriesByName(WPX* wp, const char* name) { return name ? WpFindSeries(wp, name) : 0; }

void wpNumGen(WPX* wp, std::string* text, int level, const int32_t* values, const int32_t* formats,
              const char (*separators)[31], bool withSeparator) {
  if (withSeparator && separators) text->append(separators[level], strnlen(separators[level], 31));
  if (values[level] >= 0)
    WpNumFormat(wp, text, values[level] + 1, formats[level]);
  else
    *text = wpBadFieldValue();
}

int EdEvalNumberField(WPX* wp, int f, EdBead*** value) {
  auto* field = WpBead<EdFieldStartBead>(wp, f);
  if (field->block[WP_SER_LEVEL] > 9) return WP_FLD_ERR_CANNOT;
  if (field->block[WP_SER_COUNTERS] < 0) {
    // Not numbered yet: count on from the series' previous field in the flow.
    int32_t counters[WP_SERIES_LEVELS];
    if (EdExecuteSeriesFlowPrevValue(wp, field->seriesName, f - 1, true, counters)) {
      EdExecuteSeriesCurrValue(wp, f, counters, false);
      field = WpBead<EdFieldStartBead>(wp, f);
    }
  }
  // A field still not numbered shows "???" on level 0.
  const int level = field->block[WP_SER_LEVEL] < 0 ? 0 : field->block[WP_SER_LEVEL];
  const int s = EdFindSeriesByName(wp, field->seriesName);
  const EdSeriesBead* series = s ? WpBead<EdSeriesBead>(wp, s) : nullptr;
  for (int k = 2; k < field->numArgs; ++k) {
    const char* a = EdFieldArg(field, k);
    if (a && std::strcmp(a, "-noDisplay") == 0) {
      *value = WpValueList(wp, nullptr, 0);
      return 0;
    }
  }
  static const int32_t plainFormats[WP_SERIES_LEVELS] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
  const int32_t* formats = series ? series->formats : plainFormats;
  const int32_t* values = field->block + WP_SER_COUNTERS;
  std::string t;
  // The series texts fill their fields when at their longest.
  auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
  if (series) t = text(series->leader, 101) + text(series->leaders[level], 101);
  if (series && series->multiLevel) {
    // A first shown level outside 0..level would read beyond the levels kept.
    int first = series->from[level];
    if (first < 0 || first > level) first = 0;
    wpNumGen(wp, &t, first, values, formats, series->seps, false);
    for (int k = first + 1; k <= level; ++k) wpNumGen(wp, &t, k, values, formats, series->seps, true);
  } else {
    wpNumGen(wp, &t, level, values, formats, nullptr, false);
  }
  if (series) t += text(series->trailers[level], 101) + text(series->trailer, 101);
  EdBead* b = EDBeadAllocMbText(wp, t.c_str());
  *value = WpValueList(wp, &b, 1);
  return 0;
}
