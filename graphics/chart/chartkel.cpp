// The macro forms of chart information. Element numbers and keywords are the macro
// language's interface and stay as they are; see chartkel.h for the common rules.
#include "chartkel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charthooks.h"
#include "chartsheet.h"
#include "gedoc.h"
#include "xlt.h"

namespace {

// A name or keyword longer than this matches nothing.
constexpr size_t kNameChars = 1024;
// Lengths count from element 0, so each must be one more than the highest element its writer
// fills: the information form ends with four flags from element 33, hence 37.
constexpr int kAxisInfoSize = 37, kAxisLineSize = 23, kAxisLabelsSize = 15, kDatumSize = 7, kGroupSize = 18,
              kFormatSize = 14, kTrendSize = 4, kLegendSize = 20;

// Element k when the array has it and it is not null; else null.
KelData given(KelData array, int k) {
  // The bounds test comes before the fetch, so a macro may pass a short array. A value that is no
  // array simply has no elements here, which spares some callers a check of their own.
  if (!KvIsArray(array) || k < 0 || k >= KvArraySize(array)) return 0;
  const KelData v = KvArrayElement(array, k);
  return KvIsNullWord(v) ? 0 : v;
}
bool has(KelData array, int k) { return given(array, k) != 0; }
// A missing element reaches the conversion as 0. Readers that must keep the old setting therefore
// ask has() first.
int intAt(KelData array, int k) { return KvIntFromDataPtr(given(array, k)); }
double realAt(KelData array, int k) { return KvFloatFromDataPtr(given(array, k)); }
bool flagAt(KelData array, int k) { return intAt(array, k) != 0; }
int32_t lengthAt(GE* ge, KelData array, int k) { return chartHooks().grUnitsToDots(ge, realAt(array, k)); }
// A string element's text, or null.
const char* stringAt(KelData array, int k) {
  const KelData v = given(array, k);
  return KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr;
}
const char* nameOf(KelData v) {
  if (!KvIsString(v)) return nullptr;
  const char* s = KvStrPtrFromDataPtr(v);
  // strnlen stops one past the limit, so a very long text is not scanned to its end: 1024
  // characters pass, 1025 give null.
  return strnlen(s, kNameChars + 1) > kNameChars ? nullptr : s;
}

char* copyText(GE* ge, const char* text) { return ch_copy_text(ge, text, SIZE_MAX); }
// Frees the old text before copying, so the new text must not point into the field. With a null
// text the field is just cleared; some readers do that first, so the field is null and not a freed
// pointer while they read the new text.
void replaceText(GE* ge, char*& field, const char* text) {
  gfree(ge, field);
  field = text ? copyText(ge, text) : nullptr;
}
// A value's text: its own text, a number printed; empty for anything else.
const char* textOf(KelData v) { return KvIsNullWord(v) || KvIsArray(v) || !KvCanBeString(v) ? "" : KvStrPtrFromDataPtr(v); }

// A multi-line text from a string, or from an array whose texts are joined by newlines.
char* readLines(GE* ge, KelData v) {
  if (!KvIsArray(v)) return copyText(ge, textOf(v));
  // {"a", "b"} becomes two lines in one text, and an empty array becomes an empty text. An array
  // nested inside adds an empty line, since textOf gives "" for it.
  std::string joined;
  for (int i = 0; i < KvArraySize(v); i++) {
    if (i) joined += '\n';
    joined += textOf(KvArrayElement(v, i));
  }
  return copyText(ge, joined.c_str());
}
// A text as the array of its lines; no text: one null element, or null without `always`.
KelData writeLines(const char* text, bool always) {
  if (!text) return always ? KvMakeArray(1) : 0;
  KelData out = KvMakeArray(0);
  int n = 0;
  // Gives one element more than there are newlines: a text ending in a newline gets a last element
  // "", and an empty text gives one empty element. The test for the end follows the add, so the
  // last line is kept.
  for (const char* p = text;; n++) {
    const char* end = std::strchr(p, '\n');
    const std::string line = end ? std::string(p, size_t(end - p)) : std::string(p);
    out = KvAddStrToArray(out, n, line.c_str());
    if (!end) break;
    p = end + 1;
  }
  return out;
}

// The caller picks the number that stands for true, 1 or -1 in this code; flagAt accepts any
// nonzero number. As with the KvAdd calls, the array comes back as the result and the caller must
// go on with that one.
KelData putFlag(KelData a, int k, bool on, int trueValue) { return KvAddIntToArray(a, k, on ? trueValue : 0); }
KelData putLength(GE* ge, KelData a, int k, int32_t dots) {
  return KvAddFloatToArray(a, k, chartHooks().grDotsToUnits(ge, dots));
}
// A null value leaves the element untouched, so in a newly made array it reads as not given when
// the array is passed back in.
KelData putArray(KelData a, int k, KelData v) { return KvIsNullWord(v) ? a : KvAddArrayToArray(a, k, v); }

// Returns a reference into the chart's own axis list without a range check, so the index must be
// below axisCountOf for the same kind. Kind 1 is y, 2 is z and anything else is x.
ChartAxis& axisOf(Chart* c, int kind, int index) {
  return kind == 1 ? c->yAxes[index] : kind == 2 ? c->zAxes[index] : c->xAxes[index];
}
int axisCountOf(const Chart* c, int kind) { return kind == 1 ? c->yAxisCount : kind == 2 ? c->zAxisCount : c->xAxisCount; }

// A decimal index as the C library reads one: blanks and a sign, then digits.
int readIndex(const char* s) { return int(std::strtol(s, nullptr, 10)); }

// With prefix set, a table name need only begin the given text, and the first such entry wins, so
// the table's order matters. A null name gives -1 like a failed search; callers test the sign, so
// codes must not be negative.
int findCode(const ChartCode* table, int n, const char* name, bool prefix) {
  for (int i = 0; name && i < n; i++)
    if (prefix ? std::strncmp(name, table[i].name, std::strlen(table[i].name)) == 0 : std::strcmp(name, table[i].name) == 0)
      return table[i].code;
  return -1;
}
// Searches by code, not by position, and gives null for a code the table lacks, so a caller that
// needs a text must supply its own default.
const char* nameFor(const ChartCode* table, int n, int code) {
  for (int i = 0; i < n; i++)
    if (table[i].code == code) return table[i].name;
  return nullptr;
}

// --- axes ----------------------------------------------------------------------------

// What an axis's scale becomes, by chart kind and axis kind; -1 for the value-or-log
// choice of the caller, -2 for unchanged.
int scaleRule(int chartKind, int axisKind) {
  // V and U are the two answers that are not scale numbers. For chart kind 5 the x axis gets scale
  // 4, the y axis is left to the caller's choice and the z axis gets 0.
  constexpr int V = -1, U = -2;
  switch (chartKind) {
    case 1: return axisKind == 1 ? V : 0;
    case 2: return axisKind == 2 ? 0 : V;
    case 3: case 10: return axisKind == 1 ? V : U;
    case 4: return axisKind == 0 ? V : U;
    case 5: return axisKind == 0 ? 4 : axisKind == 1 ? V : 0;
    case 6: return axisKind == 1 ? V : 4;
    case 7: return axisKind == 0 ? 6 : axisKind == 1 ? V : 0;
    default: return U;
  }
}

// Several scales share a keyword: 2 and 5 both give "log10", while 0, 4 and 6 give "category". On
// the way back, 4 and 6 come from the chart kind through scaleRule, not from the keyword.
const char* scaleKeyword(int scale) { return scale == 1 ? "value" : scale == 2 || scale == 5 ? "log10" : "category"; }

// The limits of an axis (elements of the line form from `at`: autoMax, max, autoMin,
// min, autoBase, base), read so that autoBase is known when min is read.
void readLimits(KelData a, int at, ChartAxis& x) {
  // The flag is read before its number, so a maximum sent together with a true automatic flag is
  // ignored.
  if (has(a, at)) x.autoMax = flagAt(a, at);
  if (!x.autoMax && has(a, at + 1)) x.max = realAt(a, at + 1);
  if (has(a, at + 4)) x.autoBase = flagAt(a, at + 4);
  if (!x.autoBase && has(a, at + 5)) x.base = realAt(a, at + 5);
  if (has(a, at + 2)) x.autoMin = flagAt(a, at + 2);
  if (!x.autoMin && has(a, at + 3)) {
    x.min = realAt(a, at + 3);
    // An automatic base is lifted to a higher minimum: min 5 with base 0 makes the base 5. A base
    // set by hand stays where it is.
    if (x.autoBase && x.min > x.base) x.base = x.min;
  }
  // Keeps the maximum from falling below the minimum: max 10 with min 20 leaves both at 20. This
  // runs even when the array gave neither.
  if (x.max < x.min) x.max = x.min;
}

// The ticks (from `at`: minor style, length, auto, count - 1, major style, length,
// auto, count + 1). The information form resets a count it is not given.
void readTicks(GE* ge, KelData a, int at, ChartAxis& x, bool resetCounts) {
  // The mask keeps the style in 0 to 3, so 5 would be stored as 1.
  if (has(a, at)) x.minorTickStyle = unsigned(intAt(a, at)) & 3;
  if (has(a, at + 1)) x.minorTickLength = lengthAt(ge, a, at + 1);
  if (has(a, at + 2)) x.autoMinor = flagAt(a, at + 2);
  if (!x.autoMinor) {
    // The stored minor count is one more than the macro's number: 4 is stored as 5 and written
    // back as 4.
    if (has(a, at + 3))
      x.minorCount = intAt(a, at + 3) + 1;
    else if (resetCounts)
      x.minorCount = 0;
    // A stored count below 2, which is a macro number below 1, cannot stand as a manual setting
    // and turns the automatic one back on.
    if (x.minorCount < 2) x.autoMinor = 1;
  } else if (resetCounts) {
    // The information form clears the count of an automatic axis; the line form leaves the old
    // number in place.
    x.minorCount = 0;
  }
  if (has(a, at + 4)) x.majorTickStyle = unsigned(intAt(a, at + 4)) & 3;
  if (has(a, at + 5)) x.majorTickLength = lengthAt(ge, a, at + 5);
  if (has(a, at + 6)) x.autoMajor = flagAt(a, at + 6);
  if (!x.autoMajor) {
    // The major count goes the other way and is stored one less: 6 is stored as 5 and written back
    // as 6. A number of 1 or below gives 0, which makes the axis automatic again.
    if (has(a, at + 7))
      x.majorCount = std::max(intAt(a, at + 7) - 1, 0);
    else if (resetCounts)
      x.majorCount = 0;
    if (x.majorCount < 1) x.autoMajor = 1;
  } else if (resetCounts) {
    x.majorCount = 0;
  }
}

// Fills sixteen elements starting at the given one: limits at offset 0, position at 6, ticks at 8.
// Both axis forms use it, starting at 2 and at 1, so a change of order here must be matched in the
// shared readers and in the offsets both forms pass to them.
KelData writeLimitsAndTicks(GE* ge, KelData a, int at, const ChartAxis& x) {
  a = putFlag(a, at, x.autoMax, 1);
  a = KvAddFloatToArray(a, at + 1, x.max);
  a = putFlag(a, at + 2, x.autoMin, 1);
  a = KvAddFloatToArray(a, at + 3, x.min);
  a = putFlag(a, at + 4, x.autoBase, 1);
  a = KvAddFloatToArray(a, at + 5, x.base);
  KelData keyword = 0, cross = 0;
  // The two position values are made elsewhere and added as they come. The crossing value goes out
  // even for a fixed position.
  createAxisPositionForKEL(ge, &x, &keyword, &cross);
  a = KvAddDataToArray(a, at + 6, keyword);
  a = KvAddDataToArray(a, at + 7, cross);
  a = KvAddIntToArray(a, at + 8, int(x.minorTickStyle));
  a = putLength(ge, a, at + 9, x.minorTickLength);
  a = putFlag(a, at + 10, x.autoMinor, 1);
  a = KvAddIntToArray(a, at + 11, x.minorCount - 1);
  a = KvAddIntToArray(a, at + 12, int(x.majorTickStyle));
  a = putLength(ge, a, at + 13, x.majorTickLength);
  a = putFlag(a, at + 14, x.autoMajor, 1);
  return KvAddIntToArray(a, at + 15, x.majorCount + 1);
}

// Bar gap and overlap (read as integers), and the four drawing flags: tick marks in
// their own attributes, behind the data, hidden, reversed.
void readBars(KelData a, int at, ChartAxis& x) {
  if (has(a, at)) x.barGap = intAt(a, at);
  if (has(a, at + 1)) x.barOverlap = intAt(a, at + 1);
}
void readDrawFlags(KelData a, int at, ChartAxis& x) {
  if (has(a, at)) x.tickUsesTickAttr = flagAt(a, at);
  if (has(a, at + 1)) x.behindData = flagAt(a, at + 1);
  if (has(a, at + 2)) x.hidden = flagAt(a, at + 2);
  if (has(a, at + 3)) x.reversed = flagAt(a, at + 3);
}
KelData writeBars(KelData a, int at, const ChartAxis& x) {
  a = KvAddFloatToArray(a, at, x.barGap);
  return KvAddFloatToArray(a, at + 1, x.barOverlap);
}
KelData writeDrawFlags(KelData a, int at, const ChartAxis& x) {
  a = putFlag(a, at, x.tickUsesTickAttr, -1);
  a = putFlag(a, at + 1, x.behindData, -1);
  a = putFlag(a, at + 2, x.hidden, -1);
  return putFlag(a, at + 3, x.reversed, -1);
}

// Tick labels from an array (null: no label; an array: its texts joined). Returns
// whether a null element was met.
bool readLabels(GE* ge, KelData v, ChartAxis& x) {
  const int n = KvArraySize(v);
  // The new list is allocated before the old one is touched, so a failed allocation leaves the
  // axis with its earlier labels.
  char** labels = n > 0 ? static_cast<char**>(gloc(ge, sizeof(char*) * size_t(n))) : nullptr;
  if (n > 0 && !labels) return false;
  // A different count is a change by itself. With equal counts the labels are compared until the
  // first difference.
  bool sawNull = false, changed = n != x.labelCount;
  for (int i = 0; i < n; i++) {
    const KelData e = KvArrayElement(v, i);
    labels[i] = KvIsNullWord(e) ? nullptr : readLines(ge, e);
    sawNull |= KvIsNullWord(e);
    const char* before = x.labels && i < x.labelCount ? x.labels[i] : nullptr;
    // The first test catches a label that exists on one side alone, so strcmp is reached with two
    // real texts.
    if (!changed && (!before != !labels[i] || (before && std::strcmp(before, labels[i]) != 0))) changed = true;
  }
  const int oldCount = x.labelCount;
  // The old labels can go now, since the comparison above was the last to read them.
  for (int i = 0; x.labels && i < x.labelCount; i++) gfree(ge, x.labels[i]);
  gfree(ge, x.labels);
  x.labels = labels;
  x.labelCount = n;
  // Needs labelCount already set and the old count passed in, so that it can tell how many flags
  // to add or drop.
  ch_fit_label_flags(ge, x, oldCount);
  if (changed) x.labelsChanged = 1;
  return sawNull;
}

// The label flags by the filter, an explicit flag array, or (labels form only) the
// runs of filter -2.
void readLabelFlags(GE* ge, KelData flags, KelData runs, bool labelsForm, ChartAxis& x) {
  const int n = x.labelCount;
  std::basic_string<int32_t> made;
  // The sources are tried in order: a filter of 1 or more wins over an explicit array, and the
  // runs count when neither applies. With no source at all the stored flags stay as they are.
  if (x.labelFilter >= 1) {
    // Filter 3 over seven labels gives 1 0 0 1 0 0 1.
    for (int i = 0; i < n; i++) made += int32_t(i % x.labelFilter == 0);
  } else if (KvIsArray(flags)) {
    // Labels beyond the end of a short flag array get 1.
    for (int i = 0; i < n; i++) made += int32_t(i < KvArraySize(flags) ? KvIntFromArray(flags, i) : 1);
  } else if (labelsForm && x.labelFilter == -2) {
    if (KvIsArray(runs)) {
      if (has(runs, 0)) x.labelFilter1 = intAt(runs, 0);
      if (has(runs, 1)) x.labelFilter2 = intAt(runs, 1);
    }
    // Both lengths must be at least 1: with a step of 0 the loop below would not end. The stored
    // flags are kept in that case.
    if (x.labelFilter1 < 1 || x.labelFilter2 < 1) return;
    made.assign(size_t(n), 0);
    // Each stretch of labelFilter2 labels begins with labelFilter1 set flags: 2 and 5 over seven
    // labels give 1 1 0 0 0 1 1. The test against n cuts a last run that would pass the end.
    for (int s = 0; s < n; s += x.labelFilter2)
      for (int k = s; k < s + x.labelFilter1 && k < n; k++) made[size_t(k)] = 1;
  } else {
    return;
  }
  // The comparison must come before the flags are resized and overwritten. It relies on labelFlags
  // holding labelCount entries, which the fitting in readLabels sees to.
  if (!x.labelsChanged && x.labelFlags)
    for (int i = 0; i < n; i++)
      if (x.labelFlags[i] != made[size_t(i)]) {
        x.labelsChanged = 1;
        break;
      }
  auto* stored = n > 0 ? static_cast<int32_t*>(regloc(ge, x.labelFlags, sizeof(int32_t) * size_t(n))) : nullptr;
  if (n > 0 && !stored) return;
  if (n == 0) gfree(ge, x.labelFlags);
  if (n > 0) std::copy(made.begin(), made.end(), stored);
  x.labelFlags = stored;
}

KelData writeLabels(const ChartAxis& x) {
  // One place per label, and a null label leaves its place null, so positions survive a return
  // through readLabels. Even a label of one line goes out as an array.
  KelData out = KvMakeArray(x.labelCount);
  for (int i = 0; i < x.labelCount; i++)
    if (x.labels[i]) out = KvAddArrayToArray(out, i, writeLines(x.labels[i], false));
  return out;
}
KelData writeFlags(const ChartAxis& x) {
  // Reads labelCount flags without a check, so callers first make sure that labelFlags is not
  // null.
  KelData out = KvMakeArray(x.labelCount);
  for (int i = 0; i < x.labelCount; i++) out = KvAddIntToArray(out, i, x.labelFlags[i]);
  return out;
}

// --- points ------------------------------------------------------------------------

void freePoints(GE* ge, ChartDatum* points, int from, int to) {
  // Frees the labels alone, not the array, and leaves the pointers in place. The points in the
  // range must be overwritten or released next, or a label would be freed twice.
  for (int i = from; points && i < to; i++) gfree(ge, points[i].label);
}

// One value list: 1 when complete.
bool readValues(KelData v, double* values, int32_t& count) {
  // Cleared first, so a failed read leaves an empty list even when some slots were already filled.
  count = 0;
  if (KvIsNullWord(v)) return false;
  // A single value counts as a list of one.
  if (!KvIsArray(v)) {
    values[0] = KvFloatFromDataPtr(v);
    count = 1;
    return true;
  }
  // Values beyond kChartValueSlots are dropped, and the list still counts as complete.
  const int n = std::min(KvArraySize(v), kChartValueSlots);
  for (int i = 0; i < n; i++) {
    const KelData e = KvArrayElement(v, i);
    // One bad element spoils the whole list: {1, null, 3} gives a count of 0 and false.
    if (KvIsNullWord(e) || KvIsArray(e) || !KvIsFloatable(e)) return false;
    values[i] = KvFloatFromDataPtr(e);
  }
  count = n;
  return true;
}

KelData writeValues(const double* values, int count) {
  KelData out = KvMakeArray(count);
  for (int i = 0; i < count; i++) out = KvAddFloatToArray(out, i, values[i]);
  return out;
}

// A copy of a point with a label of its own.
ChartDatum copyPoint(GE* ge, const ChartDatum& p) {
  ChartDatum d = p;
  // The structure copy shares the label pointer. Without a copy of the text, both points would
  // later free the same label.
  d.label = p.label ? copyText(ge, p.label) : nullptr;
  return d;
}

}  // namespace

void ch_fit_label_flags(GE* ge, ChartAxis& x, int oldCount) {
  // Without stored flags there is nothing to fit, and none are made here.
  if (!x.labelFlags || x.labelCount == oldCount) return;
  if (x.labelCount <= 0) {
    gfree(ge, x.labelFlags);
    x.labelFlags = nullptr;
    return;
  }
  auto* flags = static_cast<int32_t*>(regloc(ge, x.labelFlags, sizeof(int32_t) * size_t(x.labelCount)));
  if (!flags) return;
  // Added labels start with flag 1: growing from 3 to 5 sets flags 3 and 4. When the count falls,
  // the loop does not run and the block is just cut.
  for (int i = oldCount; i < x.labelCount; i++) flags[i] = 1;
  x.labelFlags = flags;
}

// --- lookups -----------------------------------------------------------------------

int extractChartIndexFromKEL(GE* ge, KelData name, Chart** chart, int* index) {
  // Gives 0 when the chart is found and 1 otherwise, leaving both outputs untouched then. The
  // pointer handed out goes into ge->charts, so it is good only as long as that list stays in
  // place.
  const char* n = nameOf(name);
  for (int i = 0; n && ge->charts && i < ge->chartCount; i++)
    if (std::strcmp(ge->charts[i].name, n) == 0) {
      *chart = &ge->charts[i];
      *index = i;
      return 0;
    }
  return 1;
}

namespace {

// An exact match, where the first series of that name wins. A null name, as nameOf gives for a
// value that is no string, finds nothing.
int seriesNamed(const Chart* c, const char* n, int* index) {
  for (int i = 0; n && c->groups && i < c->groupCount; i++)
    if (std::strcmp(c->groups[i].name, n) == 0) {
      *index = i;
      return 0;
    }
  return 1;
}

}  // namespace

int extractGroupIndexFromKEL(GE*, Chart* c, KelData name, int* index) { return seriesNamed(c, nameOf(name), index); }

int extractAxisIndexFromKEL(GE*, Chart* c, KelData name, int* kind, int* index) {
  const char* n = nameOf(name);
  // strchr also finds a text's closing zero, so a missing letter has to be ruled out before it is
  // called. "axis y1" passes and gives kind 1, index 1; "axis y" is refused because nothing
  // follows the letter.
  if (!n || std::strncmp(n, "axis ", 5) != 0 || !n[5] || !std::strchr("xyz", n[5]) || !n[6]) return 1;
  const int k = n[5] - 'x';
  const int i = readIndex(n + 6);
  // The outputs are written after this check, so a refused name leaves them as they were.
  if (i < 0 || i >= axisCountOf(c, k)) return 1;
  *kind = k;
  *index = i;
  return 0;
}

// Tries the fixed names, then axis parts, then data labels, then series. Both outputs are zeroed
// first, so a name that fits none of them returns 1 with zeros.
int extractChartPartFromKEL(GE* ge, Chart* c, KelData name, int* part, int* index) {
  *part = 0;
  *index = 0;
  const char* n = nameOf(name);
  if (!n) return 1;
  static const ChartCode kFixed[] = {
      {"default", kPartDefault},
      {"minor horizontal grid", kPartMinorHorzGrid}, {"minor x grid", kPartMinorHorzGrid},
      {"major horizontal grid", kPartMajorHorzGrid}, {"major x grid", kPartMajorHorzGrid},
      {"minor vertical grid", kPartMinorVertGrid},   {"minor y grid", kPartMinorVertGrid},
      {"major vertical grid", kPartMajorVertGrid},   {"major y grid", kPartMajorVertGrid},
      {"minor z grid", kPartMinorDepthGrid},         {"major z grid", kPartMajorDepthGrid},
      {"title", kPartTitle}, {"subtitle", kPartSubtitle}, {"footer", kPartFooter},
      {"legend box", kPartLegendBox}, {"legend title", kPartLegendTitle}, {"legend labels", kPartLegendLabel},
  };
  const int fixed = findCode(kFixed, int(std::size(kFixed)), n, false);
  if (fixed >= 0) {
    *part = fixed;
    return 0;
  }
  // The codes are offsets within the four parts of one axis kind: the y axis line is
  // kPartXAxisLine + 4 + kAxisPartLine. The part numbers must therefore stay consecutive, in the
  // order x, y, z.
  static const ChartCode kAxisParts[] = {
      {"tik label, axis ", kAxisPartTickLabel}, {"label, axis ", kAxisPartTitle},
      {"line, axis ", kAxisPartLine}, {"tik, axis ", kAxisPartTick}};
  for (const ChartCode& p : kAxisParts) {
    const size_t len = std::strlen(p.name);
    if (std::strncmp(n, p.name, len) != 0) continue;
    const char letter = n[len];
    if (!letter || !std::strchr("xyz", letter)) return 1;
    const int kind = letter - 'x';
    const int i = readIndex(n + len + 1);
    *part = kPartXAxisLine + 4 * kind + p.code;
    // The part is already set here, so a caller that gets 1 for an axis the chart lacks can still
    // see which part was named.
    if (i < 0 || i >= axisCountOf(c, kind)) return 1;
    *index = i;
    return 0;
  }
  if (std::strncmp(n, "label, data", 11) == 0) {
    *part = kPartSeriesDataLabel;
    // Skipping the seven characters of "label, " leaves the series name, so "label, data 2" looks
    // for the series "data 2".
    return seriesNamed(c, n + 7, index);
  }
  // The whole text is taken as the series name, so a series can be named as a chart part when its
  // name begins with "data".
  if (std::strncmp(n, "data", 4) == 0) {
    *part = kPartSeriesData;
    return extractGroupIndexFromKEL(ge, c, name, index);
  }
  return 1;
}

void createAxisListForKEL(GE*, Chart* c, KelData* list) {
  KelData out = KvMakeArray(3);
  for (int k = 0; k < 3; k++) {
    const int n = axisCountOf(c, k);
    // A kind without axes leaves its place null, so x, y and z stay at 0, 1 and 2. The names made
    // below are in the form that extractAxisIndexFromKEL reads.
    if (n <= 0) continue;
    KelData names = KvMakeArray(n);
    for (int i = 0; i < n; i++) {
      char text[32];
      std::snprintf(text, sizeof text, "axis %c%d", 'x' + k, i);
      names = KvAddStrToArray(names, i, text);
    }
    out = KvAddArrayToArray(out, k, names);
  }
  *list = out;
}

// Returns a new copy of the name, or null when the given name is already used in this chart. The
// caller has to handle the null.
char* createNewGroupName(GE* ge, Chart* c, const char* name) {
  auto taken = [c](const std::string& s) {
    for (int i = 0; c->groups && i < c->groupCount; i++)
      if (s == c->groups[i].name) return true;
    return false;
  };
  std::string candidate;
  // A given name is kept as it is (the series' name in the legend and in lookups);
  // only a series without one is numbered.
  if (name) {
    // Cut at the length that nameOf accepts, so that a lookup by name can still find the series.
    // The check for a duplicate uses the cut name.
    candidate = std::string(name, strnlen(name, kNameChars));
    if (taken(candidate)) return nullptr;
  } else {
    // Numbering starts just past the series count and climbs over names in use. With two series,
    // "data 1" and "data 3", it tries "data 3" first and returns "data 4".
    int n = c->groupCount + 1;
    while (taken(candidate = "data " + std::to_string(n))) n++;
  }
  return copyText(ge, candidate.c_str());
}

// --- axis arrays ---------------------------------------------------------------------

void extractAxisPositionFromKEL(GE*, KelData keyword, KelData value, ChartAxis* x) {
  // An unknown keyword, or a value that is no string, leaves the position as it was.
  if (const char* k = nameOf(keyword)) {
    if (!std::strcmp(k, "fixed") || !std::strcmp(k, "fixed, primary"))
      x->position = 0;
    else if (!std::strcmp(k, "fixed, secondary"))
      x->position = 1;
    else if (!std::strcmp(k, "floating"))
      x->position = 2;
  }
  // The crossing value is stored whatever the position, so it is there when the axis is later made
  // floating.
  if (KvIsNumber(value)) x->crossValue = KvFloatFromDataPtr(value);
}

void createAxisPositionForKEL(GE*, const ChartAxis* x, KelData* keyword, KelData* value) {
  *keyword = KvMakeStrData(-1, x->position == 1 ? "fixed, secondary" : x->position == 2 ? "floating" : "fixed, primary");
  *value = KvMakeFloatData(x->crossValue);
}

// In this form a few missing elements mean a reset: the title is removed and tick counts return to
// 0, while other settings are kept. Returns 1 with the axis untouched when the value is no array.
// The caller must have checked the kind and index.
int extractAxisInfoFromKEL(GE* ge, Chart* c, int kind, int index, KelData a) {
  if (!KvIsArray(a)) return 1;
  ChartAxis& x = axisOf(c, kind, index);
  // The chart kind has the first say over the scale. Element 1 picks log or value only where
  // scaleRule leaves the choice open.
  const int rule = scaleRule(c->kind, kind);
  if (rule == -1)
    x.scale = flagAt(a, 1) ? 2 : 1;
  else if (rule >= 0)
    x.scale = unsigned(rule);
  readLimits(a, 2, x);
  if (has(a, 8)) extractAxisPositionFromKEL(ge, given(a, 8), given(a, 9), &x);
  readTicks(ge, a, 10, x, true);
  if (has(a, 18)) extractNumberFormatFromKEL(ge, &x.numberFormat, given(a, 18));
  // The comma keeps both assignments under the one condition, so a rebuild is asked for only when
  // a size is given.
  if (has(a, 19)) x.labelWidth = lengthAt(ge, a, 19), c->needsRebuild = 1;
  if (has(a, 20)) x.labelHeight = lengthAt(ge, a, 20), c->needsRebuild = 1;
  // The filter is read ahead of the flags because readLabelFlags picks its source by it.
  if (has(a, 22) && intAt(a, 22) != x.labelFilter) x.labelFilter = intAt(a, 22), x.labelsChanged = 1;
  if (KvIsArray(given(a, 23))) readLabels(ge, given(a, 23), x);
  // Must follow the labels, since the flag list is made as long as labelCount. The runs of filter
  // -2 belong to the labels form, so none are passed.
  readLabelFlags(ge, given(a, 24), 0, false, x);
  gfree(ge, x.title);
  x.title = has(a, 25) ? readLines(ge, given(a, 25)) : nullptr;
  readBars(a, 26, x);
  if (has(a, 28)) x.titleAlign = unsigned(intAt(a, 28)) & 3;
  if (has(a, 29)) x.labelAlign = unsigned(intAt(a, 29)) & 3;
  if (has(a, 30)) x.labelGap = lengthAt(ge, a, 30);
  if (has(a, 31)) x.titleMovesWithAxis = flagAt(a, 31);
  if (has(a, 32)) x.labelsMoveWithAxis = flagAt(a, 32);
  readDrawFlags(a, 33, x);
  return 0;
}

int extractAxisLineFromKEL(GE* ge, Chart* c, int kind, int index, KelData a) {
  if (!KvIsArray(a)) return 1;
  ChartAxis& x = axisOf(c, kind, index);
  // Takes a keyword or the number 1 or 2. Anything else leaves keyed at 0, meaning no choice was
  // made.
  if (const KelData k = given(a, 0)) {
    int keyed = 0;
    if (KvIsString(k))
      keyed = !std::strcmp(KvStrPtrFromDataPtr(k), "log10") ? 2 : !std::strcmp(KvStrPtrFromDataPtr(k), "value") ? 1 : 0;
    else if (KvIsNumber(k))
      keyed = KvIntFromDataPtr(k) == 1 || KvIntFromDataPtr(k) == 2 ? KvIntFromDataPtr(k) : 0;
    const int rule = scaleRule(c->kind, kind);
    if (rule == -1) {
      // On an axis that may be value or log, a keyword such as "category" does not make it a
      // category axis: the scale stays, except that 0 becomes 1.
      if (keyed)
        x.scale = unsigned(keyed);
      else if (x.scale == 0)
        x.scale = 1;
    } else if (rule >= 0) {
      x.scale = unsigned(rule);
    }
  }
  readLimits(a, 1, x);
  if (has(a, 7)) extractAxisPositionFromKEL(ge, given(a, 7), given(a, 8), &x);
  // With false, a count that the array leaves out keeps its old value, unlike in the information
  // form.
  readTicks(ge, a, 9, x, false);
  readBars(a, 17, x);
  readDrawFlags(a, 19, x);
  return 0;
}

int extractAxisLabelsFromKEL(GE* ge, Chart* c, int kind, int index, KelData a) {
  if (!KvIsArray(a)) return 1;
  ChartAxis& x = axisOf(c, kind, index);
  if (has(a, 1)) x.titleMovesWithAxis = flagAt(a, 1);
  // The field is cleared before the new text is read, so it does not hold a freed pointer in
  // between. Without this element the title stays.
  if (has(a, 2)) replaceText(ge, x.title, nullptr), x.title = readLines(ge, given(a, 2));
  if (has(a, 3)) x.labelWidth = lengthAt(ge, a, 3), c->needsRebuild = 1;
  if (has(a, 4)) x.labelHeight = lengthAt(ge, a, 4), c->needsRebuild = 1;
  if (has(a, 5)) x.titleAlign = unsigned(intAt(a, 5)) & 3;
  if (has(a, 6)) extractNumberFormatFromKEL(ge, &x.numberFormat, given(a, 6));
  if (has(a, 7)) x.labelsMoveWithAxis = flagAt(a, 7);
  // A null among the labels clears the three filter fields. Element 12 is read later, so a filter
  // given in the same array still takes effect.
  if (KvIsArray(given(a, 9)) && readLabels(ge, given(a, 9), x)) x.labelFilter = x.labelFilter1 = x.labelFilter2 = 0;
  if (has(a, 10)) x.labelGap = lengthAt(ge, a, 10);
  if (has(a, 11)) x.labelAlign = unsigned(intAt(a, 11)) & 3;
  if (has(a, 12) && intAt(a, 12) != x.labelFilter) x.labelFilter = intAt(a, 12), x.labelsChanged = 1;
  // Here the runs are passed along, and they are looked at only with filter -2 and no flag array.
  readLabelFlags(ge, given(a, 13), given(a, 14), true, x);
  return 0;
}

void createAxisInfoForKEL(GE* ge, Chart* c, int kind, int index, KelData* array) {
  const ChartAxis& x = axisOf(c, kind, index);
  KelData a = KvMakeArray(kAxisInfoSize);
  // An axis of scale 7 leaves elements 0 and 1 null, so neither flag claims it as a value or log
  // axis.
  if (x.scale != 7) {
    a = putFlag(a, 0, x.scale == 1 || x.scale == 2 || x.scale == 5, -1);
    a = putFlag(a, 1, x.scale == 2 || x.scale == 5, -1);
  }
  a = writeLimitsAndTicks(ge, a, 2, x);
  KelData format = 0;
  createNumberFormatForKEL(ge, &format, &x.numberFormat);
  a = putArray(a, 18, format);
  a = putLength(ge, a, 19, x.labelWidth);
  a = putLength(ge, a, 20, x.labelHeight);
  a = KvAddIntToArray(a, 22, x.labelFilter);
  if (x.labelCount > 0 && x.labels) {
    a = putArray(a, 23, writeLabels(x));
    // Flags go out only when a filter is in force and a list exists. With filter 0 the element
    // stays null.
    if (x.labelFilter != 0 && x.labelFlags) a = putArray(a, 24, writeFlags(x));
  }
  if (x.title) a = putArray(a, 25, writeLines(x.title, false));
  a = writeBars(a, 26, x);
  a = KvAddIntToArray(a, 28, int(x.titleAlign));
  a = KvAddIntToArray(a, 29, int(x.labelAlign));
  a = putLength(ge, a, 30, x.labelGap);
  a = putFlag(a, 31, x.titleMovesWithAxis, -1);
  a = putFlag(a, 32, x.labelsMoveWithAxis, -1);
  *array = writeDrawFlags(a, 33, x);
}

void createAxisLineForKEL(GE* ge, Chart* c, int kind, int index, KelData* array) {
  const ChartAxis& x = axisOf(c, kind, index);
  KelData a = KvMakeArray(kAxisLineSize);
  a = KvAddStrToArray(a, 0, scaleKeyword(int(x.scale)));
  a = writeLimitsAndTicks(ge, a, 1, x);
  a = writeBars(a, 17, x);
  *array = writeDrawFlags(a, 19, x);
}

void createAxisLabelsForKEL(GE* ge, Chart* c, int kind, int index, KelData* array) {
  const ChartAxis& x = axisOf(c, kind, index);
  KelData a = KvMakeArray(kAxisLabelsSize);
  a = KvAddStrToArray(a, 0, scaleKeyword(int(x.scale)));
  a = putFlag(a, 1, x.titleMovesWithAxis, -1);
  // With true, a missing title still gives an array, holding one null element; the information
  // form leaves its title element null instead.
  a = putArray(a, 2, writeLines(x.title, true));
  a = putLength(ge, a, 3, x.labelWidth);
  a = putLength(ge, a, 4, x.labelHeight);
  a = KvAddIntToArray(a, 5, int(x.titleAlign));
  KelData format = 0;
  createNumberFormatForKEL(ge, &format, &x.numberFormat);
  a = putArray(a, 6, format);
  a = putFlag(a, 7, x.labelsMoveWithAxis, -1);
  if (x.labelCount > 0 && x.labels) {
    a = putArray(a, 9, writeLabels(x));
    if (x.labelFilter != 0 && x.labelFlags) a = putArray(a, 13, writeFlags(x));
  }
  a = putLength(ge, a, 10, x.labelGap);
  a = KvAddIntToArray(a, 11, int(x.labelAlign));
  a = KvAddIntToArray(a, 12, x.labelFilter);
  // The runs go out under the same conditions that readLabelFlags sets for using them: filter -2
  // and both lengths at least 1.
  if (x.labelFilter == -2 && x.labelFilter1 > 0 && x.labelFilter2 > 0) {
    KelData runs = KvAddIntToArray(KvMakeArray(2), 0, x.labelFilter1);
    a = putArray(a, 14, KvAddIntToArray(runs, 1, x.labelFilter2));
  }
  *array = a;
}

// --- series and points ---------------------------------------------------------------

void extractDataTypeFromKEL(GE* ge, KelData value, Chart* c, ChartGroup* g) {
  g->seriesType = 0;
  if (const char* text = nameOf(value)) {
    // The prefix match allows more text after the type name. A text that matches nothing leaves
    // type 0 to be passed on below.
    const int type = findCode(bg_types, kSeriesTypeCount, text, true);
    if (type > 0) g->seriesType = unsigned(type);
  }
  // The chart has the last word on the type, through ch_update_grp_type. The mask keeps the stored
  // number in 0 to 31.
  g->seriesType = unsigned(ch_update_grp_type(ge, c, int(g->seriesType))) & 31;
}

void extractDatumFromKEL(GE* ge, KelData a, Chart*, ChartDatum* d) {
  // Null marks the point as type 4 and leaves its values and label alone.
  if (KvIsNullWord(a)) {
    d->pointType = 4;
    return;
  }
  // Freed before the reset, which would lose the pointer. The point must therefore hold a null or
  // owned label on entry, and callers with a new point reset it first.
  gfree(ge, d->label);
  *d = ChartDatum{};
  if (!KvIsArray(a)) return;
  if (has(a, 0)) d->labelOffsetX = lengthAt(ge, a, 0), d->hasLabelOffsetX = 1;
  if (has(a, 1)) d->labelOffsetY = lengthAt(ge, a, 1), d->hasLabelOffsetY = 1;
  if (has(a, 2)) d->label = readLines(ge, given(a, 2));
  // &= does not stop early, so y and z are read even when x fails. The point is complete only when
  // all three lists are.
  bool complete = readValues(given(a, 4), d->x, d->xCount);
  complete &= readValues(given(a, 5), d->y, d->yCount);
  complete &= readValues(given(a, 6), d->z, d->zCount);
  const unsigned fallback = complete ? 0 : 4;
  d->pointType = fallback;
  // A known keyword wins over what the values say. Any other text falls back to 0 for a complete
  // point and 4 for an incomplete one.
  if (const KelData k = given(a, 3); k && KvCanBeString(k) && !KvIsArray(k)) {
    const char* t = KvStrPtrFromDataPtr(k);
    d->pointType = !std::strcmp(t, "gap") ? 3 : !std::strcmp(t, "span") ? 2 : !std::strcmp(t, "substitute") ? 1 : fallback;
  }
}

void createDatumForKEL(GE* ge, const ChartDatum* d, KelData* array) {
  KelData a = KvMakeArray(kDatumSize);
  // Offsets go out only when their flag is set, so an offset of 0 that was given can be told from
  // one that was not.
  if (d->hasLabelOffsetX) a = putLength(ge, a, 0, d->labelOffsetX);
  if (d->hasLabelOffsetY) a = putLength(ge, a, 1, d->labelOffsetY);
  if (d->label) a = putArray(a, 2, writeLines(d->label, false));
  a = KvAddStrToArray(a, 3, nameFor(bg_datapoint_types, kPointTypeCount, int(d->pointType)));
  if (d->xCount > 0) a = putArray(a, 4, writeValues(d->x, d->xCount));
  if (d->yCount > 0) a = putArray(a, 5, writeValues(d->y, d->yCount));
  if (d->zCount > 0) a = putArray(a, 6, writeValues(d->z, d->zCount));
  *array = a;
}

namespace {

// The series' points replaced by n read from the array (elements `from` on).
void readNormalData(GE* ge, KelData data, Chart* c, ChartGroup* g, int n) {
  // Allocated before the old points are released, so the series keeps them if there is no memory.
  // With n at 0 the series ends up without points.
  auto* points = n > 0 ? static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * size_t(n))) : nullptr;
  if (n > 0 && !points) return;
  // The labels must go before the array that holds their pointers.
  freePoints(ge, g->data, 0, g->dataCount);
  gfree(ge, g->data);
  // Each point needs a null label before it is read, because extractDatumFromKEL frees the label
  // it finds. Type 4 is what remains for a null element.
  for (int i = 0; i < n; i++) {
    points[i] = ChartDatum{};
    points[i].pointType = 4;
  }
  // The series owns its points before any is read: a value that is no number raises
  // the macro error with every point in place.
  g->data = points;
  g->dataCount = n;
  for (int i = 0; i < n; i++)
    if (const KelData e = given(data, i)) extractDatumFromKEL(ge, e, c, &points[i]);
}

// A scrolling series: brought to bufferSize points (new places repeat the old ones),
// moved n places towards the start, and the n newest points read into its end.
void readBufferData(GE* ge, KelData data, Chart* c, ChartGroup* g, int n) {
  const int size = g->bufferSize;
  if (size <= 0) return;
  if (g->dataCount != size) {
    // Matters when the series shrinks: labels past the new end are freed while their points can
    // still be reached.
    freePoints(ge, g->data, size, g->dataCount);
    auto* grown = static_cast<ChartDatum*>(regloc(ge, g->data, sizeof(ChartDatum) * size_t(size)));
    if (!grown) return;
    const int had = std::min(g->dataCount, size);
    // With 3 points grown to 5, places 3 and 4 repeat points 0 and 1, each with its own label. A
    // series that had no points gets blank ones.
    for (int i = had; i < size; i++) grown[i] = had > 0 ? copyPoint(ge, grown[i % had]) : ChartDatum{};
    g->data = grown;
    g->dataCount = size;
  }
  // If more points arrive than fit, the earliest are passed over: 7 elements for size 5 skip 2 and
  // read elements 2 to 6. If 2 arrive, points 2 to 4 move to 0 to 2 and the new ones land in 3 and
  // 4.
  const int skip = std::max(0, n - size);
  const int taken = n - skip;
  freePoints(ge, g->data, 0, taken);
  // The two ranges can overlap, so this has to be memmove. The labels of the overwritten points
  // were freed just above.
  std::memmove(g->data, g->data + taken, sizeof(ChartDatum) * size_t(size - taken));
  for (int i = size - taken; i < size; i++) {
    // The tail still holds label pointers that now belong to moved points or were freed above. The
    // reset drops them unfreed; without it extractDatumFromKEL would free them a second time.
    g->data[i] = ChartDatum{};
    if (const KelData e = given(data, skip + i - (size - taken))) extractDatumFromKEL(ge, e, c, &g->data[i]);
  }
}

}  // namespace

void extractGroupInfoFromKEL(GE* ge, KelData a, Chart* c, ChartGroup* g) {
  if (!KvIsArray(a)) return;
  // Size and mode come first because they decide below whether the data replaces the points or
  // scrolls into them.
  if (has(a, 16)) g->bufferSize = intAt(a, 16);
  if (has(a, 17)) g->bufferMode = flagAt(a, 17);
  if (const KelData data = given(a, 10); KvIsArray(data)) {
    if (!g->bufferMode || g->bufferSize == 0)
      readNormalData(ge, data, c, g, KvArraySize(data));
    else
      readBufferData(ge, data, c, g, KvArraySize(data));
  }
  if (has(a, 0)) extractDataTypeFromKEL(ge, given(a, 0), c, g);
  // The key is stored one higher so that 0 can mean none: a macro's 0 is kept as 1 and written
  // back as 0. Type 10 without a key gets 1, so the type has to be read before this.
  if (has(a, 1))
    g->stackKey = intAt(a, 1) + 1;
  else if (g->seriesType == 10 && g->stackKey == 0)
    g->stackKey = 1;
  if (const char* picture = stringAt(a, 2)) replaceText(ge, g->pictureName, picture);
  // Types 4 and 11 need a picture and become 2 without one. The check follows element 2, so a
  // picture named in the same array counts.
  if ((g->seriesType == 4 || g->seriesType == 11) && !g->pictureName) g->seriesType = 2;
  int kind = 0, index = 0;
  // The name must be of the kind its element stands for: "axis y1" in element 3 is ignored, and so
  // is an axis the chart does not have. The old index then stays.
  for (int k = 0; k < 3; k++)
    if (has(a, 3 + k) && extractAxisIndexFromKEL(ge, c, given(a, 3 + k), &kind, &index) == 0 && kind == k)
      (k == 0 ? g->xAxisIndex : k == 1 ? g->yAxisIndex : g->zAxisIndex) = index;
  if (has(a, 6)) g->dataLabelOffsetX = lengthAt(ge, a, 6);
  if (has(a, 7)) g->dataLabelOffsetY = lengthAt(ge, a, 7);
  if (const char* k = stringAt(a, 8)) {
    static const ChartCode kLabelKinds[] = {{"none", 0},           {"value", 1},           {"percent", 2},
                                            {"string", 3},         {"value & percent", 4}, {"value & string", 5},
                                            {"percent & string", 6}};
    // An unknown keyword comes back from findCode as -1 and is raised to 0, which is "none".
    g->dataLabelKind = unsigned(std::max(0, findCode(kLabelKinds, 7, k, false)));
  }
  if (has(a, 9)) extractNumberFormatFromKEL(ge, &g->numberFormat, given(a, 9));
  if (has(a, 11)) replaceText(ge, g->legendLabel, nullptr), g->legendLabel = readLines(ge, given(a, 11));
  if (has(a, 12)) g->dataLabelPos = unsigned(intAt(a, 12)) & 3;
  if (has(a, 14)) g->hidden = flagAt(a, 14);
  if (has(a, 15)) extractTrendFormatFromKEL(ge, g, given(a, 15));
  // Cleared after any array is read, even one that changed nothing.
  g->built = 0;
}

void createGroupInfoForKEL(GE* ge, Chart*, const ChartGroup* g, KelData* array) {
  // The eighth entry is for the value 7, which the mask below can let through, so the index stays
  // inside the table.
  static const char* const kLabelKinds[] = {"none",           "value",           "percent",         "string",
                                            "value & percent", "value & string", "percent & string", "none"};
  KelData a = KvMakeArray(kGroupSize);
  const char* type = nameFor(bg_types, kSeriesTypeCount, int(g->seriesType));
  a = KvAddStrToArray(a, 0, type ? type : "line");
  if (g->stackKey != 0) a = KvAddIntToArray(a, 1, g->stackKey - 1);
  if (g->pictureName) a = KvAddStrToArray(a, 2, g->pictureName);
  // Indexes go out as names in the form that extractAxisIndexFromKEL reads, such as "axis y0" for
  // element 4.
  const int32_t axes[3] = {g->xAxisIndex, g->yAxisIndex, g->zAxisIndex};
  for (int k = 0; k < 3; k++) {
    char text[32];
    std::snprintf(text, sizeof text, "axis %c%d", 'x' + k, axes[k]);
    a = KvAddStrToArray(a, 3 + k, text);
  }
  a = putLength(ge, a, 6, g->dataLabelOffsetX);
  a = putLength(ge, a, 7, g->dataLabelOffsetY);
  a = KvAddStrToArray(a, 8, kLabelKinds[g->dataLabelKind & 7]);
  KelData format = 0;
  createNumberFormatForKEL(ge, &format, &g->numberFormat);
  a = putArray(a, 9, format);
  KelData data = KvMakeArray(g->dataCount);
  for (int i = 0; g->data && i < g->dataCount; i++) {
    KelData d = 0;
    createDatumForKEL(ge, &g->data[i], &d);
    data = KvAddArrayToArray(data, i, d);
  }
  // Added directly and not through putArray, so a series without points still gives an empty array
  // here.
  a = KvAddArrayToArray(a, 10, data);
  a = putArray(a, 11, writeLines(g->legendLabel, true));
  a = KvAddIntToArray(a, 12, int(g->dataLabelPos));
  if (g->hidden) a = KvAddIntToArray(a, 14, 1);
  // Written for type 15 alone, while the reader takes element 15 for any type.
  if (g->seriesType == 15) {
    KelData trend = 0;
    createTrendFormatForKEL(ge, &trend, g);
    a = putArray(a, 15, trend);
  }
  a = KvAddIntToArray(a, 16, g->bufferSize);
  *array = putFlag(a, 17, g->bufferMode == 1 || g->bufferMode == -1, -1);
}

// --- formats, kinds, legend --------------------------------------------------------------

void extractNumberFormatFromKEL(GE* ge, NumberFormat* f, KelData a) {
  init_format_strs(ge);
  if (!KvIsArray(a)) return;
  if (const char* k = stringAt(a, 0)) {
    const int kind = findCode(bg_numformat_types, kNumFormatKinds, k, false);
    if (kind >= 0) f->formatKind = kind;
  }
  // Read after element 0, because the kind decides which names the sub-kind is looked up in. Kinds
  // other than 1, 7 and 10 ignore this element.
  if (const KelData sub = given(a, 1)) {
    const char* t = textOf(sub);
    if (f->formatKind == 1) {
      f->formatSubKind = std::strcmp(t, XLT("Trailing Symbol")) == 0 ? 1 : 0;
    } else if (f->formatKind == 7) {
      // A date name is stored by its table code, with 0 for an unknown one. A time name is stored
      // by its position below, and an unknown one leaves the old sub-kind.
      f->formatSubKind = std::max(0, findCode(bg_dateformat_types, bg_dateformat_count, t, false));
    } else if (f->formatKind == 10) {
      for (int i = 0; i < bg_timeformat_count; i++)
        if (std::strcmp(bg_timeformat_types[i].name, t) == 0) {
          f->formatSubKind = i;
          break;
        }
    }
  }
  if (has(a, 2)) f->valueA = intAt(a, 2);
  if (has(a, 3)) f->decimals = intAt(a, 3);
  if (const char* t = stringAt(a, 4)) replaceText(ge, f->textA, t);
  char** texts[] = {&f->textB, &f->beforeNoonText, &f->afterNoonText, &f->trueText, &f->falseText};
  // These five texts also accept a number, which is stored as printed; element 4 above must be a
  // string.
  for (int k = 0; k < 5; k++)
    if (has(a, 5 + k)) replaceText(ge, *texts[k], textOf(given(a, 5 + k)));
  // Only the first byte is kept. An empty text stores 0, which the writer takes as no separator
  // and leaves out.
  if (has(a, 10)) f->thousandsSeparator = textOf(given(a, 10))[0];
  if (has(a, 11)) f->decimalPoint = textOf(given(a, 11))[0];
  if (has(a, 12)) f->flagA = flagAt(a, 12);
  if (has(a, 13)) f->flagB = flagAt(a, 13);
}

void createNumberFormatForKEL(GE* ge, KelData* array, const NumberFormat* f) {
  init_format_strs(ge);
  KelData a = KvMakeArray(kFormatSize);
  if (f->formatKind >= 0 && f->formatKind < kNumFormatKinds) a = KvAddStrToArray(a, 0, bg_numformat_types[f->formatKind].name);
  const char* sub = nullptr;
  // The sub-kind is tested against the table size before it is used as a position. Dates are
  // looked up by code and need no such test.
  if (f->formatKind == 1 && f->formatSubKind >= 0 && f->formatSubKind < kMoneyFormats)
    sub = bg_moneyformat_types[f->formatSubKind].name;
  else if (f->formatKind == 7)
    sub = nameFor(bg_dateformat_types, bg_dateformat_count, f->formatSubKind);
  else if (f->formatKind == 10 && f->formatSubKind >= 0 && f->formatSubKind < bg_timeformat_count)
    sub = bg_timeformat_types[f->formatSubKind].name;
  if (sub) a = KvAddStrToArray(a, 1, sub);
  a = KvAddIntToArray(a, 2, f->valueA);
  a = KvAddIntToArray(a, 3, f->decimals);
  const char* texts[] = {f->textA, f->textB, f->beforeNoonText, f->afterNoonText, f->trueText, f->falseText};
  for (int k = 0; k < 6; k++)
    if (texts[k]) a = KvAddStrToArray(a, 4 + k, texts[k]);
  const char separators[2] = {f->thousandsSeparator, f->decimalPoint};
  for (int k = 0; k < 2; k++)
    if (separators[k]) {
      // A single character needs its own closing zero to be passed on as a text.
      const char one[2] = {separators[k], 0};
      a = KvAddStrToArray(a, 10 + k, one);
    }
  a = putFlag(a, 12, f->flagA, -1);
  *array = putFlag(a, 13, f->flagB, -1);
}

void extractTrendFormatFromKEL(GE*, ChartGroup* g, KelData a) {
  if (!KvIsArray(a)) return;
  if (const char* k = stringAt(a, 0)) {
    const int kind = findCode(bg_trend_types, kTrendKindCount, k, false);
    if (kind >= 0) g->trendKind = kind;
  }
  if (has(a, 1)) g->trendOrder = intAt(a, 1);
  if (has(a, 2)) g->trendParam = realAt(a, 2);
  if (const KelData coefs = given(a, 3); KvIsArray(coefs)) {
    // Coefficients beyond kChartTrendCoefs are dropped, so the loop stays inside trendCoefs.
    g->trendCoefCount = std::min(KvArraySize(coefs), kChartTrendCoefs);
    for (int i = 0; i < g->trendCoefCount; i++) g->trendCoefs[i] = KvFloatFromArray(coefs, i);
  }
}

void createTrendFormatForKEL(GE*, KelData* array, const ChartGroup* g) {
  KelData a = KvMakeArray(kTrendSize);
  if (const char* name = nameFor(bg_trend_types, kTrendKindCount, g->trendKind)) a = KvAddStrToArray(a, 0, name);
  a = KvAddIntToArray(a, 1, g->trendOrder);
  a = KvAddFloatToArray(a, 2, g->trendParam);
  // The clamp guards the read of trendCoefs against a stored count outside its range. With a count
  // of 0 the element stays null.
  if (g->trendCoefCount != 0)
    a = KvAddArrayToArray(a, 3, writeValues(g->trendCoefs, std::clamp(g->trendCoefCount, 0, kChartTrendCoefs)));
  *array = a;
}

void extractChartTypeNameFromKEL(GE*, KelData name, int* kind) {
  *kind = 1;
  // Kind 1 is the answer for a null, overlong or unknown name. "histo_hyt" is matched on its own
  // because the table search below covers ten entries and kind 10 lies past them.
  const char* n = nameOf(name);
  if (n && !std::strcmp(n, "histo_hyt")) {
    *kind = 10;
    return;
  }
  const int k = findCode(bg_chart_types, 10, n, false);
  if (k >= 0) *kind = k;
}

void createChartTypeNameForKEL(GE*, int kind, KelData* name) {
  *name = KvMakeStrData(-1, kind == 10 ? "histo_hyt" : kind >= 0 && kind < 10 ? bg_chart_types[kind].name : "cat-val");
}

void extractChartTypeInfoFromKEL(GE*, KelData a, Chart* c) {
  // No array check is needed, as has() is false for a value that is no array. Settings not given
  // are kept.
  if (has(a, 0)) c->barGap = intAt(a, 0);
  if (has(a, 1)) c->barOverlap = intAt(a, 1);
  if (has(a, 2)) c->pieStartAngle = intAt(a, 2);
}

// Macros have no type-information array to read back.
void createChartTypeInfoForKEL(GE*, Chart*, KelData*) {}

namespace {
// Legend elements 11 to 16 by margin: top, bottom, between rows, left, right, between columns.
constexpr int kLegendMargins[6] = {0, 1, 4, 2, 3, 5};
}  // namespace

void extractLegendInfoFromKEL(GE* ge, KelData a, Chart*, ChartLegend* l) {
  if (!KvIsArray(a)) return;
  if (has(a, 0)) l->hidden = flagAt(a, 0);
  if (has(a, 1)) l->reserveWidth = flagAt(a, 1);
  if (has(a, 2)) l->reserveHeight = flagAt(a, 2);
  if (has(a, 3)) l->labelFirst = flagAt(a, 3);
  if (has(a, 4)) l->columnMajor = flagAt(a, 4);
  // Held at 1 or more, so a macro's 0 or negative number becomes 1.
  if (has(a, 5)) l->lineCount = std::max(1, intAt(a, 5));
  if (has(a, 6)) replaceText(ge, l->title, nullptr), l->title = readLines(ge, given(a, 6));
  // Any text other than "left" and "center" gives 2, written back as "right". An element that is
  // no string changes nothing.
  if (const char* h = stringAt(a, 7))
    l->horzAlign = !std::strcmp(h, "left") ? 0 : !std::strcmp(h, "center") ? 1 : 2;
  if (has(a, 8)) l->offsetX = lengthAt(ge, a, 8);
  if (const char* v = stringAt(a, 9))
    l->vertAlign = !std::strcmp(v, "top") ? 0 : !std::strcmp(v, "middle") ? 1 : 2;
  if (has(a, 10)) l->offsetY = lengthAt(ge, a, 10);
  // Elements are not in the order of the margins array: element 13 has k = 2 and goes to
  // margins[4]. The writer uses the same table, so both directions agree.
  for (int k = 0; k < 6; k++)
    if (has(a, 11 + k)) l->margins[kLegendMargins[k]] = lengthAt(ge, a, 11 + k);
  if (has(a, 17)) l->autoMargins = flagAt(a, 17);
  if (has(a, 18)) l->titleAlign = unsigned(intAt(a, 18)) & 3;
}

void createLegendInfoForKEL(GE* ge, Chart*, const ChartLegend* l, KelData* array) {
  KelData a = KvMakeArray(kLegendSize);
  a = putFlag(a, 0, l->hidden, -1);
  a = putFlag(a, 1, l->reserveWidth, -1);
  a = putFlag(a, 2, l->reserveHeight, -1);
  a = putFlag(a, 3, l->labelFirst, -1);
  a = putFlag(a, 4, l->columnMajor, -1);
  a = KvAddIntToArray(a, 5, l->lineCount);
  a = putArray(a, 6, writeLines(l->title, true));
  a = KvAddStrToArray(a, 7, l->horzAlign == 0 ? "left" : l->horzAlign == 1 ? "center" : "right");
  a = putLength(ge, a, 8, l->offsetX);
  a = KvAddStrToArray(a, 9, l->vertAlign == 1 ? "middle" : l->vertAlign == 2 ? "bottom" : "top");
  a = putLength(ge, a, 10, l->offsetY);
  for (int k = 0; k < 6; k++) a = putLength(ge, a, 11 + k, l->margins[kLegendMargins[k]]);
  // True goes out as 1 here, while the other legend flags use -1.
  a = putFlag(a, 17, l->autoMargins, 1);
  *array = KvAddIntToArray(a, 18, int(l->titleAlign));
}

// --- the data sheet ------------------------------------------------------------------

void extractSheetInfoFromKEL(GE* ge, KelData a, Chart* c, DataSheet* s, int* rows, int* columns, int sizesGiven) {
  // Sizes count the heading row and column. When the caller gives them, they are raised to cover
  // the present sheet, so a smaller array does not shrink it. This reads the old counts and so
  // comes before the grid is freed.
  if (!sizesGiven) {
    computeRowsAndCols(ge, a, rows, columns);
  } else {
    *rows = std::max(*rows, s->rowCount + 1);
    *columns = std::max(*columns, s->columnCount + 1);
  }
  bgFreeSheetGrid(ge, s, c->sheetOrientation);
  if (*rows < 1 || *columns < 1) {
    *rows = *columns = s->rowCount = s->columnCount = 0;
    return;
  }
  // The cell grid is one smaller each way: 4 rows by 3 columns hold 3 by 2 cells, with 2 headings
  // on top and 3 at the side.
  const int r0 = *rows - 1, c0 = *columns - 1;
  auto texts = [ge](int n) {
    auto* t = n > 0 ? static_cast<char**>(gloc(ge, sizeof(char*) * size_t(n))) : nullptr;
    // Nulled at once, so an entry that is not filled later reads as no heading.
    for (int i = 0; t && i < n; i++) t[i] = nullptr;
    return t;
  };
  char** top = texts(c0);
  char** side = texts(r0);
  auto** cells = r0 > 0 ? static_cast<DataSheetCell***>(gloc(ge, sizeof(DataSheetCell**) * size_t(r0))) : nullptr;
  // An empty direction needs no list, so null counts as a failure only where a size is above 0.
  // Whatever was allocated is released and the sheet is left empty.
  if ((c0 > 0 && !top) || (r0 > 0 && (!side || !cells))) {
    gfree(ge, top), gfree(ge, side), gfree(ge, cells);
    s->rowCount = s->columnCount = 0;
    return;
  }
  const KelData head = KvArrayElement(a, 0);
  for (int j = 1; j <= c0; j++) top[j - 1] = copyText(ge, textOf(given(head, j)));
  // given() copes with a row that is no array or is too short: its heading becomes an empty text
  // and its cells stay blank.
  for (int r = 1; r <= r0; r++) {
    const KelData row = KvArrayElement(a, r);
    side[r - 1] = copyText(ge, textOf(given(row, 0)));
    auto** line = c0 > 0 ? static_cast<DataSheetCell**>(gloc(ge, sizeof(DataSheetCell*) * size_t(c0))) : nullptr;
    cells[r - 1] = line;
    for (int j = 1; line && j <= c0; j++) {
      auto* cell = static_cast<DataSheetCell*>(gloc(ge, sizeof(DataSheetCell)));
      line[j - 1] = cell;
      // A cell or row that could not be allocated stays null in the grid, so code that walks the
      // cells must test for null, as createSheetInfoForKEL does.
      if (!cell) continue;
      *cell = DataSheetCell{};
      const KelData v = given(row, j);
      // Numbers become type 2 and strings type 1 with a copy of the text. Any other value leaves
      // the cell as the reset made it.
      if (KvIsNumber(v))
        cell->type = 2, cell->number = KvFloatFromDataPtr(v);
      else if (KvIsString(v))
        cell->type = 1, cell->text = copyText(ge, KvStrPtrFromDataPtr(v));
    }
  }
  // The sheet takes over the lists from here on. With orientation 1 the headings on top are the
  // sheet's row headings, otherwise its column headings.
  s->rowCount = r0;
  s->columnCount = c0;
  (c->sheetOrientation == 1 ? s->rowHeadings : s->columnHeadings) = top;
  (c->sheetOrientation == 1 ? s->columnHeadings : s->rowHeadings) = side;
  s->cells = cells;
}

void createSheetInfoForKEL(GE*, Chart* c, const DataSheet* s, KelData* array) {
  *array = 0;
  if (!s) return;
  // These pick the heading lists by orientation, so the array has the same layout that
  // extractSheetInfoFromKEL reads.
  char** top = sheetTopHeadings(c, s);
  char** side = sheetSideHeadings(c, s);
  KelData out = KvMakeArray(s->rowCount + 1);
  // Row 0 holds an empty corner and the top headings, so sheet row r - 1 lands in array row r.
  for (int r = 0; r <= s->rowCount; r++) {
    KelData row = KvMakeArray(s->columnCount + 1);
    if (r == 0) {
      row = KvAddStrToArray(row, 0, "");
      for (int j = 0; j < s->columnCount; j++) row = KvAddStrToArray(row, j + 1, top && top[j] ? top[j] : "");
    } else {
      row = KvAddStrToArray(row, 0, side && side[r - 1] ? side[r - 1] : "");
      for (int j = 0; j < s->columnCount; j++) {
        const DataSheetCell* cell = s->cells && s->cells[r - 1] ? s->cells[r - 1][j] : nullptr;
        // Numbers stay numbers. Text cells give their text, and blank or absent cells give "", so
        // each place in the array is filled.
        if (cell && cell->type == 2)
          row = KvAddFloatToArray(row, j + 1, cell->number);
        else
          row = KvAddStrToArray(row, j + 1, cell && cell->type == 1 && cell->text ? cell->text : "");
      }
    }
    out = KvAddArrayToArray(out, r, row);
  }
  *array = out;
}

void extractSheetHeadingsInfoFromKEL(GE* ge, KelData a, Chart*, DataSheet* s) {
  gfree(ge, s->columnWidths);
  s->columnWidths = nullptr;
  s->columnWidthCount = 0;  // until every width is read: a width that is no number raises
  const int n = KvIsArray(a) ? KvArraySize(a) : s->columnCount + 1;
  if (n > 0) s->columnWidths = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(n)));
  // Without an array each entry gets the default width of 80.
  for (int i = 0; s->columnWidths && i < n; i++) s->columnWidths[i] = KvIsArray(a) ? KvIntFromArray(a, i) : 80;
  s->columnWidthCount = !s->columnWidths ? 0 : KvIsArray(a) ? n : s->columnCount;
}

void createSheetHeadingsInfoForKEL(GE*, Chart*, const DataSheet* s, KelData* array) {
  *array = 0;
  if (!s) return;
  // Stored widths set the length. Without them there is one entry per column plus one, so 3
  // columns give four widths of 80, and a sheet without columns gives no array.
  const int n = s->columnWidthCount != 0 ? s->columnWidthCount : s->columnCount != 0 ? s->columnCount + 1 : 0;
  if (n == 0) return;
  KelData out = KvMakeArray(n);
  for (int i = 0; i < n; i++)
    out = KvAddIntToArray(out, i, s->columnWidthCount != 0 && s->columnWidths ? s->columnWidths[i] : 80);
  *array = out;
}
