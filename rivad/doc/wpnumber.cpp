// Series fields: the numbers of their levels and their values; list labels.
#include "wpnumber.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "wpbead.h"
#include "wpcompile.h"
#include "wpfielderr.h"
#include "wpgloss.h"
#include "wpnav.h"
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

void WpSuperscriptValue(EdBead** value) {
  for (int i = 0; value && value[i]; ++i) {
    if (value[i]->beadClass != ED_TEXT) continue;
    auto* t = static_cast<EdTextBead*>(value[i]);
    t->attrs->text.v.position = 3;
    t->attrs->text.textMask |= WP_TM_POSITION;
  }
}

int WpEvalNoteMark(WPX* wp, int f, EdBead*** value) {
  if (!WpBead<EdFieldStartBead>(wp, f)->seriesName[0]) return WP_FLD_ERR_VALUE;
  if (const int code = EdEvalNumberField(wp, f, value)) return code;
  WpSuperscriptValue(*value);
  return 0;
}

// ---------------------------------------------------------------------------
// List labels.

namespace {

void markUpToDate(WPX* wp, int f) { WpBead<EdFieldStartBead>(wp, f)->fieldFlags &= uint8_t(~ED_FLD_OUTDATED); }

// Whether the field has a place for its value, which a damaged document's may lack.
bool hasValue(WPX* wp, int f) {
  int split, end;
  return WpFieldValueBounds(wp, f, &split, &end);
}

// Numbers a series field and puts its number in as its value; false for a level
// that cannot be shown, which stays out of date.
bool numberField(WPX* wp, int f) {
  EdBead** value = nullptr;
  if (!hasValue(wp, f) || EdEvalNumberField(wp, f, &value) != 0) return false;
  WpReplaceFieldValue(wp, f, value);
  WpFreeValueList(wp, value, false);
  // Counting on skips the fields out of date: this one now counts for the next.
  markUpToDate(wp, f);
  return true;
}

// Whether a note's mark is its series' number: not a text of its own ("-text",
// "-dtext", "-stext" and the text after it).
bool numberedNote(WPX* wp, int f) {
  const auto* field = WpBead<EdFieldStartBead>(wp, f);
  if (!field->seriesName[0]) return false;
  for (int k = 1; k < field->numArgs; ++k)
    if (const char* a = EdFieldArg(field, k);
        a && (std::strcmp(a, "-text") == 0 || std::strcmp(a, "-dtext") == 0 || std::strcmp(a, "-stext") == 0))
      return false;
  return true;
}

// Whether a value is a list label: texts, and series fields holding texts.
bool isLabel(EdBead* const* value) {
  for (int i = 0; value[i]; ++i) {
    const int c = value[i]->beadClass;
    if (c == ED_FIELD_START && static_cast<const EdFieldStartBead*>(value[i])->fieldType != 3) return false;
    if (c != ED_TEXT && c != ED_FIELD_START && c != ED_FIELD_SPLIT && c != ED_FIELD_END) return false;
  }
  return true;
}

}  // namespace

int WpEvaluateListLabels(WPX* wp) {
  int left = 0;
  for (int i = 1; i > 0 && i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    const auto* f = WpBead<EdFieldStartBead>(wp, i);
    if (!(f->fieldFlags & ED_FLD_OUTDATED) || (f->fieldType != 3 && f->fieldType != 4 && f->fieldType != 9)) continue;
    if (f->fieldType == 4) {
      EdBead** value = nullptr;
      if (!numberedNote(wp, i) || !hasValue(wp, i) || WpEvalNoteMark(wp, i, &value) != 0) {
        WpFreeValueList(wp, value, true);
        continue;
      }
      WpReplaceFieldValue(wp, i, value);
      WpFreeValueList(wp, value, false);
      markUpToDate(wp, i);
      continue;
    }
    if (f->fieldType == 3) {
      if (!numberField(wp, i)) ++left;
      continue;
    }
    EdBead** value = nullptr;
    if (!hasValue(wp, i) || EdEvalGlossaryField(wp, i, &value) != 0 || !isLabel(value)) {
      WpFreeValueList(wp, value, true);
      ++left;
      continue;
    }
    WpReplaceFieldValue(wp, i, value);
    WpFreeValueList(wp, value, false);
    markUpToDate(wp, i);
    // The series fields of the new value are numbered in turn, compiled first as
    // copies are.
    for (int k = EdSearchForFieldSplit(wp, i) + 1; k < EdSearchForFieldEnd(wp, i); ++k) {
      if (WpClassOf(wp, k) != ED_FIELD_START) continue;
      k = EdCompileField(wp, k);
      if (!numberField(wp, k)) ++left;
      k = std::max(k, EdGetMatchingMarker(wp, k));
    }
  }
  return left;
}
