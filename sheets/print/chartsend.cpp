// Chart-part records for the graphics module, made from a group's values.
#include "chartsend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "attrpool.h"
#include "chartdoc.h"
#include "chartupdate.h"
#include "charts.h"
#include "kvregistry.h"
#include "objlist.h"
#include "objtable.h"
#include "rowheight.h"
#include "shared.h"
#include "ssobj.h"
#include "ssunits.h"

// Table of graphics entry points, all null until something fills it; chartOf refuses to go on
// while one it needs is null. To send a group, chartOf resolves instance and chart, a writer
// chosen by group type builds one zeroed ChartPartUpdate in the module's memory, and send passes
// it to update. Data groups arrive either as cell values, turned into Series by seriesOf, or as
// ready number vectors; both end in writeDataGroup. That step looks the group up in the chart, so
// ssChartSetUpGraphic exists to have a missing chart or data group made.
SSChartGraphics ssChartGraphics = {};

namespace {

// The graphics module's series types and chart kinds that change how points are made.
enum { kBubble = 5, kHlco1 = 6, kHlco2 = 9, kHlco3 = 16, kHilo1 = 13, kHilo2 = 14, kHilo3 = 17 };
enum { kPercent = 0, kCatVal = 1, kValVal = 2, kHistogram = 3, kValStrata = 10 };
constexpr int kNoSuchChart = 23584;
constexpr int kStateNull = 4;

// Memory comes from the module's own allocator for this graphic and is zeroed. The writers rely on
// that: an untouched record has no flags, a count of 0 and null pointers, so they fill in just
// what they have. Nothing here frees these blocks. Null on failure.
void* gAlloc(void* ge, size_t size) {
  void* block = ssChartGraphics.alloc(ge, size);
  if (block) std::memset(block, 0, size);
  return block;
}

// The extra byte is already zero from gAlloc, so the copy needs no terminator of its own.
char* gText(void* ge, const std::string& text) {
  auto* t = static_cast<char*>(gAlloc(ge, text.size() + 1));
  if (t) std::memcpy(t, text.data(), text.size());
  return t;
}

ChartPartUpdate* newRecord(void* ge) { return static_cast<ChartPartUpdate*>(gAlloc(ge, sizeof(ChartPartUpdate))); }

// KV_NULL for a value that is no array or an empty one, so callers can test the type of the result
// without checking the size first.
KelData first(KelData values) { return KvIsArray(values) && KvArraySize(values) > 0 ? KvArrayElement(values, 0) : KV_NULL; }

// Title, subtitle and footer: the first list's texts, one line each; a null value is
// an empty line.
std::string lines(KelData values) {
  // Accepts a plain text, or an array whose first element is a text or a list of texts. For
  // example, a first list of "a", null, "b" gives "a", an empty line, then "b": the break is added
  // before looking at the element, so later lines keep their position.
  KelData v = KvIsArray(values) ? first(values) : values;
  if (KvIsString(v)) return KvStrPtrFromDataPtr(v);
  std::string out;
  if (!KvIsArray(v)) return out;
  for (int i = 0, n = KvArraySize(v); i < n; ++i) {
    if (i) out += '\n';
    KelData e = KvArrayElement(v, i);
    if (KvIsString(e)) out += KvStrPtrFromDataPtr(e);
  }
  return out;
}

// Cuts the text to kChartUpdateTextSize - 1 bytes plus the terminator, so field must be an array
// of at least that size. A null text is stored as an empty one.
void fixedText(char* field, const char* text) {
  std::snprintf(field, kChartUpdateTextSize, "%s", text ? text : "");
}

// The member pointer picks which of the record's text pointers is filled, and flag must be the bit
// belonging to that same field.
ChartPartUpdate* writeLongText(void* ge, KelData values, uint32_t flag, char* ChartPartUpdate::*field) {
  ChartPartUpdate* u = newRecord(ge);
  if (!u) return nullptr;
  u->*field = gText(ge, lines(values));
  u->flags = flag;
  return u;
}

// Legend title and legend strings: the first text of the first list, or an empty text.
ChartPartUpdate* writeShortText(void* ge, KelData values, uint32_t flag, char (ChartPartUpdate::*field)[kChartUpdateTextSize]) {
  ChartPartUpdate* u = newRecord(ge);
  if (!u) return nullptr;
  KelData v = first(values);
  // The first element may itself be a list, in which case its first entry is taken. Anything but a
  // text ends up as an empty text with the flag still set, so the part is blanked rather than left
  // as it was.
  if (KvIsArray(v)) v = first(v);
  fixedText(u->*field, KvIsString(v) ? KvStrPtrFromDataPtr(v) : "");
  u->flags = flag;
  return u;
}

// An axis title only replaces the axis's title when a text is found.
ChartPartUpdate* writeAxisTitle(void* ge, KelData values) {
  ChartPartUpdate* u = newRecord(ge);
  if (!u) return nullptr;
  KelData v = values;
  // Three shapes are accepted: a text, an array starting with a text, and an array starting with a
  // list that starts with a text. Without a text the record is still returned, but with no flag
  // set.
  if (!KvIsString(v)) {
    v = first(values);
    if (KvIsArray(v) || KvIsString(v)) v = KvIsArray(v) ? first(v) : v;
  }
  if (KvIsString(v)) {
    fixedText(u->axisTitle, KvStrPtrFromDataPtr(v));
    u->flags = kUpdAxisTitle;
  }
  return u;
}

ChartPartUpdate* writeAxisLabels(void* ge, KelData values) {
  ChartPartUpdate* u = newRecord(ge);
  if (!u) return nullptr;
  KelData v = first(values);
  // With no labels to give, the record goes back unflagged with a count of 0.
  if (!KvIsArray(v) || KvArraySize(v) < 1) return u;
  const int n = KvArraySize(v);
  u->labels = static_cast<char**>(gAlloc(ge, sizeof(char*) * size_t(n)));
  if (!u->labels) return u;
  u->count = n;
  u->flags = kUpdLabels;
  // An entry that is not a text keeps its null pointer from the zeroed array, so the labels after
  // it stay at their own index.
  for (int i = 0; i < n; ++i)
    if (KelData e = KvArrayElement(v, i); KvIsString(e)) u->labels[i] = gText(ge, KvStrPtrFromDataPtr(e));
  return u;
}

bool isHlco(int t) { return t == kHlco1 || t == kHlco2 || t == kHlco3; }
bool isHilo(int t) { return t == kHilo1 || t == kHilo2 || t == kHilo3; }

// The series of a data group: each a value and a missing flag per point; a series
// that is not an array, or is empty, has none.
struct Series {
  bool present = false;
  std::vector<double> value;
  std::vector<char> missing;
};

// A data group's series from its values: a value and a missing mark per point of the
// longest series; points past the end of a shorter series are missing.
std::vector<Series> seriesOf(KelData values) {
  // For the lists (1, null, 3) and (5), m is 3: the first series gets values 1, 0, 3 with the
  // middle one missing, the second gets 5, 0, 0 with the last two missing. A list that is empty or
  // no array keeps its slot but stays absent, so series numbers still match the group's ranges.
  const int n = KvIsArray(values) ? KvArraySize(values) : 0;
  int m = 0;
  for (int s = 0; s < n; ++s)
    if (KelData e = KvArrayElement(values, s); KvIsArray(e)) m = std::max(m, KvArraySize(e));
  std::vector<Series> series{size_t(n)};
  for (int s = 0; s < n; ++s) {
    KelData e = KvArrayElement(values, s);
    if (!KvIsArray(e) || KvArraySize(e) < 1) continue;
    Series& sr = series[size_t(s)];
    sr.present = true;
    sr.value.assign(size_t(m), 0.0);
    sr.missing.assign(size_t(m), 1);
    for (int i = 0, k = KvArraySize(e); i < k; ++i) {
      KelData v = KvArrayElement(e, i);
      // A cell without a number is null here, which would read as 0: it is missing.
      if (!KvIsNullWord(v) && KvIsFloatable(v)) sr.value[size_t(i)] = KvFloatFromDataPtr(v), sr.missing[size_t(i)] = 0;
    }
  }
  return series;
}

// Builds the point array for a data group. The chart's kind and the group's series type decide
// which series supply x and y. Null when the chart lacks the group or a required series is absent;
// the callers then send nothing.
ChartPartUpdate* writeDataGroup(void* ge, Chart* chart, const char* groupName, std::vector<Series> series) {
  const int n = int(series.size());
  int m = 0;
  for (const Series& sr : series) m = std::max(m, int(sr.value.size()));
  // Series from ssbgChartSendDataGroup may differ in length, so they are padded here to the
  // longest, the added points marked missing. Absent series stay empty, which is why V and M may
  // only read series that has() has confirmed.
  for (Series& sr : series)
    if (sr.present) sr.value.resize(size_t(m), 0.0), sr.missing.resize(size_t(m), 1);
  int index = 0;
  if (ssChartGraphics.groupIndex(ge, chart, groupName ? groupName : "", &index) != 0) return nullptr;
  const int seriesType = int(chart->groups[index].seriesType);
  const int kind = int(chart->kind);
  auto has = [&](int count) {
    for (int s = 0; s < count; ++s)
      if (s >= n || !series[size_t(s)].present) return false;
    return true;
  };
  // The series each rule reads; a record lacking one is not sent.
  int needed;
  // Outside kCatVal the bubble, hlco and hilo types read series 0 as x, hence one series more. The
  // histogram, kValStrata and percent kinds use a second series just when there are exactly two;
  // with three, the first alone is read.
  if (seriesType == kBubble) needed = kind == kCatVal ? 2 : 3;
  else if (isHlco(seriesType)) needed = kind == kCatVal ? 4 : 5;
  else if (isHilo(seriesType)) needed = kind == kCatVal ? 2 : 3;
  else if (kind == kHistogram || kind == kValStrata || kind == kPercent) needed = n == 2 ? 2 : 1;
  else if (kind == kValVal) needed = 2;
  else needed = 1;
  if (!has(needed)) return nullptr;

  ChartPartUpdate* u = newRecord(ge);
  if (!u) return nullptr;
  u->points = m ? static_cast<ChartDataPoint*>(gAlloc(ge, sizeof(ChartDataPoint) * size_t(m))) : nullptr;
  if (m && !u->points) return u;
  u->count = m;
  auto V = [&](int s, int i) { return series[size_t(s)].value[size_t(i)]; };
  auto M = [&](int s, int i) { return series[size_t(s)].missing[size_t(i)] != 0; };
  for (int i = 0; i < m; ++i) {
    ChartDataPoint& p = u->points[i];
    auto setX = [&](double x) {
      p.x[0] = x;
      p.xCount = 1;
      p.flags |= kPointXGiven;
    };
    auto setY = [&](const std::vector<double>& ys, int count) {
      int k = 0;
      for (double y : ys) p.y[k++] = y;
      p.yCount = count;
      p.flags |= kPointYGiven;
    };
    auto setState = [&](bool isNull) {
      p.pointType = uint8_t(isNull ? kStateNull : 0);
      p.flags |= kPointTypeGiven;
    };
    // The module takes a point's y count only with its state: a point no rule gives a
    // state is plotted.
    setState(false);
    if (seriesType == kBubble) {
      if (kind == kCatVal) {
        setY({V(0, i), V(1, i)}, 2);
        // The second series alone decides whether the point is null; a gap in the first leaves it
        // plotted with a 0 there.
        setState(M(1, i));
      } else {
        setX(V(0, i));
        setY({V(1, i), V(2, i)}, 2);
      }
    } else if (isHlco(seriesType)) {
      // b is the first y series: 0 for kCatVal, otherwise 1 because series 0 holds x.
      const int b = kind == kCatVal ? 0 : 1;
      if (b) setX(V(0, i));
      const double mid = mid_val(V(b, i), V(b + 1, i));
      // The first y is the middle value and the rest are offsets from it. With mid 10 and series
      // values 12, 8, 9, 11 the point gets 10, 2, -2, -1, 1.
      setY({mid, V(b, i) - mid, V(b + 1, i) - mid, V(b + 2, i) - mid, V(b + 3, i) - mid}, 5);
    } else if (isHilo(seriesType)) {
      const int b = kind == kCatVal ? 0 : 1;
      if (b) setX(V(0, i));
      const double mid = mid_val(V(b, i), V(b + 1, i));
      setY({mid, V(b, i) - mid, V(b + 1, i) - mid}, 5);
    } else if (kind == kHistogram || kind == kValStrata) {
      if (n == 2) {
        setX(V(0, i));
        setY({V(1, i)}, 1);
      } else {
        // Without a second series there is no x to read, so all points share x = 1.
        setX(1.0);
        setY({V(0, i)}, 1);
      }
    } else if (kind == kValVal) {
      setX(V(0, i));
      setY({V(1, i)}, 1);
      setState(M(1, i));
    } else if (kind == kPercent) {
      if (n == 2) setY({V(0, i), V(1, i)}, 1);
      else setY({V(0, i)}, 1);
    } else {
      setY({V(0, i)}, 1);
      setState(M(0, i));
    }
  }
  return u;
}

// The graphic of the instance and its chart of the name: false (with *answer 23584
// for an unknown chart) when there is none.
bool chartOf(int instanceId, const char* chartName, void** ge, void** chart, int* answer) {
  *answer = 0;
  const SSChartGraphics& g = ssChartGraphics;
  // A partly filled table counts as no graphics at all: the answer stays 0 and *ge is not written,
  // so callers should start it at null.
  if (!g.fromUid || !g.alloc || !g.chartIndex || !g.groupIndex || !g.update) return false;
  *ge = g.fromUid(instanceId);
  // From here *ge stays set even if the chart turns out unknown; ssChartSetUpGraphic uses this to
  // tell an absent chart from an absent graphic.
  if (!*ge) return false;
  KelData key = KvMakeStrData(-1, chartName ? chartName : "");
  *chart = nullptr;
  int index = 0;
  const int missing = g.chartIndex(*ge, key, chart, &index);
  // The key is freed before the result is examined, so both exits release it.
  KvFreeData(key);
  if (missing || !*chart) {
    *answer = kNoSuchChart;
    return false;
  }
  return true;
}

// The instance id and the record's address both travel as pointer-sized integers, not as pointers
// to data.
int send(int instanceId, const char* chartName, const char* groupName, int type, ChartPartUpdate* u) {
  return ssChartGraphics.update(reinterpret_cast<void*>(intptr_t(instanceId)), chartName, groupName, type,
                                reinterpret_cast<uintptr_t>(u));
}

}  // namespace

// Builds the record without sending it. On null, *answer tells why: 23584 for an unknown chart, 0
// for the other cases, such as an unknown type or a data group lacking a series.
ChartPartUpdate* ssbgChartWriteGroup(int instanceId, const char* chartName, const char* groupName, int type,
                                     KelData values, int* answer) {
  void *ge = nullptr, *chart = nullptr;
  if (!chartOf(instanceId, chartName, &ge, &chart, answer)) return nullptr;
  switch (type) {
    case 0: return writeLongText(ge, values, kUpdTitle, &ChartPartUpdate::title);
    case 1: return writeLongText(ge, values, kUpdSubtitle, &ChartPartUpdate::subtitle);
    case 2: return writeLongText(ge, values, kUpdFooter, &ChartPartUpdate::footer);
    case 3: return writeShortText(ge, values, kUpdLegendTitle, &ChartPartUpdate::legendTitle);
    case 4: return writeShortText(ge, values, kUpdLegendLabel, &ChartPartUpdate::legendLabel);
    case 5: return writeAxisTitle(ge, values);
    case 6: return writeAxisLabels(ge, values);
    case 7: return writeDataGroup(ge, static_cast<Chart*>(chart), groupName, seriesOf(values));
    default: return nullptr;
  }
}

int ssbgChartSendGroup(int instanceId, const char* chartName, const char* groupName, int type, KelData values) {
  int answer = 0;
  ChartPartUpdate* u = ssbgChartWriteGroup(instanceId, chartName, groupName, type, values, &answer);
  // Returns the module's own result once a record exists, otherwise the answer left by the lookup.
  return u ? send(instanceId, chartName, groupName, type, u) : answer;
}

// Same route as type 7 of ssbgChartSendGroup, but from number vectors, which are moved out of the
// caller's values. An empty vector counts as an absent series and keeps its index. Returns 0 when
// no record could be built.
int ssbgChartSendDataGroup(int instanceId, const char* chartName, const char* groupName,
                           std::vector<ChartSeriesValues>&& values) {
  void *ge = nullptr, *chart = nullptr;
  int answer = 0;
  if (!chartOf(instanceId, chartName, &ge, &chart, &answer)) return answer;
  std::vector<Series> series{values.size()};
  for (size_t s = 0; s < values.size(); ++s) {
    if (values[s].value.empty()) continue;
    series[s].present = true;
    series[s].value = std::move(values[s].value);
    series[s].missing = std::move(values[s].missing);
  }
  ChartPartUpdate* u = writeDataGroup(ge, static_cast<Chart*>(chart), groupName, std::move(series));
  return u ? send(instanceId, chartName, groupName, 7, u) : 0;
}

// Asks ss_gfx_make_chart$ to make the chart when the object's graphic lacks it or one of its named
// data groups. Does nothing if the record, its name, its object, a positive instance id or the
// graphic is absent.
void ssChartSetUpGraphic(SSX* ctx, uint32_t chartId) {
  const SSChart* chart = ChartPtr(ctx, chartId);
  if (!chart || !chart->name) return;
  const SSObj* obj = GetNamedObj(ctx, chart->name);
  void *ge = nullptr, *graph = nullptr;
  int answer = 0;
  if (!obj || obj->instanceId <= 0) return;
  bool complete = chartOf(obj->instanceId, chart->name, &ge, &graph, &answer);
  if (!ge) return;
  KelData groups = KvMakeArray(0);
  for (int i = 0, n = 0; i < chart->groupCount; ++i) {
    const SSChartGroup& g = chart->groups[i];
    if (g.type != CHART_DATA_GROUP || !g.name) continue;
    int index = 0;
    // Once something is missing the lookups stop, but the loop goes on collecting names, because
    // the call needs the full list of data groups.
    if (complete && ssChartGraphics.groupIndex(ge, graph, g.name, &index) != 0) complete = false;
    groups = KvAddStrToArray(groups, n++, g.name);
  }
  if (complete) {
    KvFreeData(groups);
    return;
  }
  KelData args = KvMakeArray(6);
  args = KvAddIntToArray(args, 0, obj->instanceId);
  args = KvAddStrToArray(args, 1, chart->name);
  args = KvAddStrToArray(args, 2, chart->chartType);
  args = KvAddArrayToArray(args, 3, groups);
  args = KvAddIntToArray(args, 4, SSxpixtomil(ctx, obj->width));
  args = KvAddIntToArray(args, 5, SSypixtomil(ctx, obj->height));
  uintptr_t result = 0;
  const int code = KelCallByNameKelArgArray("ss_gfx_make_chart$", &result, args);
  KvFreeData(args);
  // An unregistered ss_gfx_make_chart$ is tolerated silently; other error codes are shown to the
  // user.
  if (code && code != KEL_NO_SUCH_FUNCTION) ssShowMacroError(code, result);
  KvFreeData(result);
}

// Leaves out empty unless the cell holds text and has wrapping switched on; getWrapTextHeight then
// fills it with the text as wrapped for the column.
void ssGetWrapTextForBg(SSX* ctx, uint32_t cellId, int, int col, std::string* out) {
  out->clear();
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  const bool text = (c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2) || c->kind == SS_KIND_FORM_TEXT;
  if (!text || SS_GET_CELL_WRAP_TEXT_CP(ctx, c) != 1) return;
  // A formula's text result is found through the cell's value, a plain text through its content.
  const char* t = c->kind == SS_KIND_FORM_TEXT ? StrText(ctx, uint32_t(c->value)) : StrText(ctx, c->content);
  if (t) getWrapTextHeight(ctx, t, SS_GET_CELL_FONT_INFO_CP(ctx, c), 0, col, out);
}
