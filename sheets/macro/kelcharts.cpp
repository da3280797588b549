// Chart built-ins of the macro entry.
#include "kelcharts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chartranges.h"
#include "charts.h"
#include "chartsend.h"
#include "gerange.h"
#include "entrysvc.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kvgrsvc.h"
#include "kvtasks.h"
#include "marks.h"
#include "names.h"
#include "refstr.h"
#include "ssexport.h"
#include "kvtaskmem.h"
#include "objgeom.h"
#include "objlist.h"
#include "refparse.h"
#include "ssobj.h"
#include "ssunits.h"
#include "docpos.h"
#include "ssutil.h"
#include "undo.h"
#include "xlt.h"

namespace {

// Failures with a message of their own go out as kMacroError with that text. kBadRange goes out
// with the offending range text and a null message.
constexpr int kMacroError = 4135, kBadRange = 20576;

// An argument that is absent, or asked of something that is no array, reads as null. Callers can
// therefore nest calls and treat missing trailing arguments as not given.
KelData element(KelData array, int i) {
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
// Null, a number and an array all read as "" here, the same as an empty text. Where null must mean
// "leave alone" and "" must mean "delete", present() has to be asked first.
std::string textOf(KelData v) { return KvIsString(v) ? KvStrPtrFromDataPtr(v) : ""; }
bool present(KelData v) { return !KvIsNullWord(v); }

KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

// The series text of a group's first list; "" for no group or no lists.
std::string groupText(SSX* ctx, const SSChartGroup* g, int list = 0) {
  // The list count is checked before indexing, so a caller may pass the result of a failed lookup
  // straight in and get "".
  if (!g || g->listCount <= list) return "";
  // The text comes from the document heap and is copied before it is freed here, so callers never
  // own it.
  char* text = ssSeriesRngStr(ctx, &g->lists[list]);
  std::string out = text ? text : "";
  TaskFree(ctx->om.heap, text);
  return out;
}

// A group is found by its type number together with its name. The failure text is kept
// untranslated and goes through XLT only when it is reported.
struct Fixed {
  int type;
  const char* name;
  const char* failure;
};
constexpr Fixed kTitle{0, "title", "Failed to create title"}, kSubtitle{1, "subtitle", "Failed to create title"},
    kFooter{2, "footer", "Failed to create footer"}, kLegendTitle{3, "legend_title", "Failed to create legend title"};

// GrphDef takes its ranges as an array, so a single text is wrapped. The caller frees the array.
KelData oneText(const std::string& text) {
  KelData a = KvMakeArray(1);
  return KvAddStrToArray(a, 0, text.c_str());
}

// Sets (or, with an empty text, deletes) one group from a text of cells or ranges.
void setGroup(SSX* ctx, uint32_t chart, int type, const std::string& name, KelData value, const char* failure,
              const std::string& subject) {
  // Null leaves the group as it stands. For example, sub-code 2 with ["A1"] sets the title and
  // keeps subtitle and footer, while ["A1", ""] also deletes the subtitle.
  if (!present(value)) return;
  const std::string text = textOf(value);
  const SSChartGroup* g = getGroupFromName(ctx, chart, type, name.c_str());
  if (text.empty()) {
    if (g) SSChartDeleteGroup(ctx, chart, g->type, g->name);
    return;
  }
  // Any non-zero check result is reported as kBadRange here. setDataSeries instead passes on the
  // code that the check returned.
  if (VfyPrompt(ctx, 1, text.c_str(), 0)) SSKelAbort(ctx, kBadRange, text.c_str(), static_cast<const char*>(nullptr));
  KelData ranges = oneText(text);
  const int failed = GrphDef(ctx, chart, name.c_str(), type, ranges);
  // The array is freed before the result is tested, because the abort ends the macro and a later
  // release would not be reached.
  KvFreeData(ranges);
  if (failed) SSKelAbort(ctx, kMacroError, subject.c_str(), XLT(failure));
}

KelData getTexts(SSX* ctx, uint32_t chart, std::initializer_list<Fixed> which) {
  KelData out = KvMakeArray(0);
  int i = 0;
  // A group that does not exist still adds "", so each text keeps the position of its entry in the
  // list.
  for (const Fixed& f : which)
    out = KvAddStrToArray(out, i++, groupText(ctx, getGroupFromName(ctx, chart, f.type, f.name)).c_str());
  return out;
}

// A data group's series: checked, then defined; an empty array or text deletes it.
void setDataSeries(SSX* ctx, uint32_t chart, const std::string& group, KelData series) {
  // Looking the group up first makes deleting a missing series group a quiet no-op.
  auto remove = [&] {
    if (const SSChartGroup* g = getGroupFromName(ctx, chart, 7, group.c_str())) SSChartDeleteGroup(ctx, chart, 7, g->name);
  };
  // The texts are collected in a copy and checked first, so a bad text aborts before GrphDef has
  // changed the chart.
  KelData copy = KvMakeArray(0);
  bool any = false;
  if (KvIsArray(series)) {
    for (int i = 0; i < KvArraySize(series); ++i) {
      const std::string t = textOf(KvArrayElement(series, i));
      if (!t.empty()) {
        if (int msg = VfyPrompt(ctx, 0, t.c_str(), 0)) {
          KvFreeData(copy);
          SSKelAbort(ctx, msg, t.c_str(), static_cast<const char*>(nullptr));
        }
        any = true;
      }
      // Empty texts between filled ones are kept in place: ["A1:A5", "", "C1:C5"] is defined with
      // three entries. Only when all are empty, as in ["", ""], does any stay false and the group
      // get deleted.
      copy = KvAddStrToArray(copy, i, t.c_str());
    }
  } else {
    // A value that is no array counts as a one-entry series. Null never gets this far, since
    // setGroupRanges filters it out.
    const std::string t = textOf(series);
    if (!t.empty()) {
      if (int msg = VfyPrompt(ctx, 0, t.c_str(), 0)) {
        KvFreeData(copy);
        SSKelAbort(ctx, msg, t.c_str(), static_cast<const char*>(nullptr));
      }
      copy = KvAddStrToArray(copy, 0, t.c_str());
      any = true;
    }
  }
  if (!any) {
    KvFreeData(copy);
    remove();
    return;
  }
  const int failed = GrphDef(ctx, chart, group.c_str(), 7, copy);
  KvFreeData(copy);
  if (failed) SSKelAbort(ctx, kMacroError, group.c_str(), XLT("Failed to data create group"));
}

// The parts are [series, legend text], the shape groupRanges returns, and a null part is left
// unchanged. The series are applied before the legend is looked at, so a legend error is raised
// after the series change.
void setGroupRanges(SSX* ctx, uint32_t chart, const std::string& group, KelData parts) {
  if (!chart || group.empty()) return;
  if (KelData series = element(parts, 0); present(series)) setDataSeries(ctx, chart, group, series);
  KelData legend = element(parts, 1);
  if (!present(legend)) return;
  const std::string text = textOf(legend);
  if (text.empty()) {
    // Type 4 holds the legend label of the data group of the same name under type 7, so deleting
    // the label leaves the series in place.
    if (const SSChartGroup* g = getGroupFromName(ctx, chart, 4, group.c_str())) SSChartDeleteGroup(ctx, chart, 4, g->name);
    return;
  }
  if (VfyPrompt(ctx, 1, text.c_str(), 0)) SSKelAbort(ctx, kBadRange, text.c_str(), static_cast<const char*>(nullptr));
  KelData ranges = oneText(text);
  const int failed = GrphDef(ctx, chart, group.c_str(), 4, ranges);
  KvFreeData(ranges);
  if (failed) SSKelAbort(ctx, kMacroError, group.c_str(), XLT("Failed to legend label"));
}

KelData groupRanges(SSX* ctx, uint32_t chart, const std::string& group) {
  const SSChartGroup* data = getGroupFromName(ctx, chart, 7, group.c_str());
  KelData lists = KvMakeArray(0);
  if (!data || data->listCount == 0) {
    // A group without series gives one empty text instead of an empty array, so the result is
    // [[""], legend]. Handed back to setGroupRanges, that deletes the series again.
    lists = KvAddStrToArray(lists, 0, "");
  } else {
    for (int l = 0; l < data->listCount; ++l) {
      lists = KvAddStrToArray(lists, l, groupText(ctx, data, l).c_str());
      // The record is looked up again after each text, because building a text may move it and the
      // loop condition reads it next.
      data = getGroupFromName(ctx, chart, 7, group.c_str());
    }
  }
  KelData out = KvMakeArray(2);
  out = KvAddArrayToArray(out, 0, lists);
  return KvAddStrToArray(out, 1, groupText(ctx, getGroupFromName(ctx, chart, 4, group.c_str())).c_str());
}

// A range text that did not read aborts the macro with it.
KelData checked(SSX* ctx, KelData value, const std::string& bad) {
  // Null is the failure sign of the range helpers, so this must wrap only calls for which null is
  // no valid result.
  if (KvIsNullWord(value)) SSKelAbort(ctx, kBadRange, bad.c_str(), static_cast<const char*>(nullptr));
  return value;
}

// A whole number of an argument, within the range of an int.
int intAt(KelData a, int i) {
  KelData v = element(a, i);
  if (!KvIsFloatable(v)) return 0;
  // Out-of-range values are clamped before the cast, which would otherwise be undefined: 3e10
  // gives 2147483647. NaN fails both comparisons and d == d, giving 0, and fractions are cut
  // towards zero, so -2.9 gives -2.
  const double d = KvFloatFromDataPtr(v);
  return d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? -2147483647 - 1 : d == d ? int(d) : 0;
}
double numAt(KelData a, int i) {
  KelData v = element(a, i);
  return KvIsFloatable(v) ? KvFloatFromDataPtr(v) : 0.0;
}

}  // namespace

KelData SSKelChartDefineDataGroup(SSX* ctx, KelData args) {
  const std::string chartName = textOf(element(args, 0)), group = textOf(element(args, 1));
  const uint32_t chart = ssGetGidFromName(ctx, chartName.c_str());
  if (!chart) SSKelAbort(ctx, kMacroError, chartName.c_str(), XLT("Unknow chart name"));
  KelData series = element(args, 3);
  if (!KvIsArray(series)) SSKelAbort(ctx, kMacroError, group.c_str(), XLT("Data series has to be an array"));
  // Each entry is parsed before the group is defined, so a bad range stops the macro with the
  // chart unchanged.
  for (int i = 0; i < KvArraySize(series); ++i) {
    const std::string t = textOf(KvArrayElement(series, i));
    Rng r;
    if (!PrsArea(ctx, t.c_str(), &r)) SSKelAbort(ctx, kMacroError, t.c_str(), XLT("Invalid range text"));
  }
  // The group type comes from the macro here, unlike setDataSeries, which is fixed to type 7.
  if (GrphDef(ctx, chart, group.c_str(), intAt(args, 2), series))
    SSKelAbort(ctx, kMacroError, group.c_str(), XLT("Failed to create group"));
  ssChartSetUpGraphic(ctx, chart);
  UndoStart(ctx, 0);
  UndoEnd(ctx);
  return KV_NULL;
}

KelData ssChartSizeFromLoc(SSX* ctx, KelData args) {
  KelData tl = element(args, 0), br = element(args, 1);
  // Rng lists its two wide fields first, so element 1 of both corners comes ahead of elements 0
  // and 2, which are narrowed to 16 bits.
  Rng anchor{intAt(tl, 1), intAt(br, 1), int16_t(intAt(tl, 0)), int16_t(intAt(tl, 2)), int16_t(intAt(br, 0)),
             int16_t(intAt(br, 2))};
  ssVfyEntireRng(ctx, &anchor);
  const uint32_t view = ssMainViewOfSheet(ctx, anchor.sheet1);
  // The two position functions take the same arguments; the document's zoom decides which one
  // applies.
  const SSRect r = ctx->doc->zoom == 100
                       ? ssGetObjDocPos(ctx, view, &anchor, numAt(args, 2), numAt(args, 3), numAt(args, 4), numAt(args, 5))
                       : ssGetTrueObjPos(ctx, view, &anchor, numAt(args, 2), numAt(args, 3), numAt(args, 4), numAt(args, 5));
  // The result is [x, y, width, height]. Horizontal and vertical values have separate converters,
  // so they must not be swapped.
  KelData out = KvMakeArray(4);
  out = KvAddIntToArray(out, 0, SSxpixtomil(ctx, r.x));
  out = KvAddIntToArray(out, 1, SSypixtomil(ctx, r.y));
  out = KvAddIntToArray(out, 2, SSxpixtomil(ctx, r.width));
  return KvAddIntToArray(out, 3, SSypixtomil(ctx, r.height));
}

KelData SSKelChartUtils(SSX* ctx, KelData args) {
  const int sub = intAt(args, 0);
  std::string bad;
  // These sub-codes work on ranges or locations alone and return before the object lookup below,
  // so they need no object name.
  switch (sub) {
    case 10: {
      char text[64];
      ssChartGetRefErrStr(ctx, text);
      return KvMakeStrData(-1, text);
    }
    case 12: return ssChartSizeFromLoc(ctx, element(args, 1));
    // checked() takes bad by reference, which matters because the call that fills it is an
    // argument of the same call. Passed by value, it could be copied while still empty.
    case 13: return checked(ctx, ssChartCompactRanges(ctx, element(args, 1), &bad), bad);
    case 14: return ssChartExplodeRanges(ctx, element(args, 1));
    case 17: return checked(ctx, ssChartRangeToSeries(ctx, element(args, 1), element(args, 2), &bad), bad);
    default: break;
  }
  // Unknown codes leave with null before the lookup, so they do not fail with "Unknown Object".
  // Code 17 has already returned above.
  if (sub < 1 || sub > 16) return KV_NULL;
  const std::string object = textOf(element(args, 1));
  if (!GetNamedObj(ctx, object.c_str())) SSKelAbort(ctx, kMacroError, object.c_str(), XLT("Unknown Object"));
  const uint32_t chart = ssChartGetGraphID(ctx, object.c_str());
  // Argument 2 is read both ways: some sub-codes take it as a group name, others as the value
  // itself. Where it is the name, the new values are in argument 3.
  const std::string name = textOf(element(args, 2));
  KelData parts = element(args, 2);
  switch (sub) {
    case 1: return chart ? getTexts(ctx, chart, {kTitle, kSubtitle, kFooter}) : KV_NULL;
    case 2:
      if (!chart) return KV_NULL;
      setGroup(ctx, chart, kTitle.type, kTitle.name, element(parts, 0), kTitle.failure, object);
      setGroup(ctx, chart, kSubtitle.type, kSubtitle.name, element(parts, 1), kSubtitle.failure, object);
      setGroup(ctx, chart, kFooter.type, kFooter.name, element(parts, 2), kFooter.failure, object);
      return KV_NULL;
    case 3: {
      if (!chart) return KV_NULL;
      KelData out = KvMakeArray(2);
      out = KvAddStrToArray(out, 0, groupText(ctx, getGroupFromName(ctx, chart, 5, name.c_str())).c_str());
      return KvAddStrToArray(out, 1, groupText(ctx, getGroupFromName(ctx, chart, 6, name.c_str())).c_str());
    }
    case 4: {
      if (!chart) return KV_NULL;
      KelData texts = element(args, 3);
      setGroup(ctx, chart, 5, name, element(texts, 0), "Failed to create axis title", object);
      // An error on the second text names the group, while one on the first names the object.
      setGroup(ctx, chart, 6, name, element(texts, 1), "Failed to create title", name);
      return KV_NULL;
    }
    case 5: return chart ? str(groupText(ctx, getGroupFromName(ctx, chart, kLegendTitle.type, kLegendTitle.name))) : KV_NULL;
    case 6: {
      if (!chart) return KV_NULL;
      // The legend title may come as a bare text or as the first element of an array. An empty
      // array yields null and changes nothing.
      KelData v = KvIsArray(parts) ? element(parts, 0) : parts;
      setGroup(ctx, chart, kLegendTitle.type, kLegendTitle.name, v, kLegendTitle.failure, object);
      return KV_NULL;
    }
    case 7: return chart ? groupRanges(ctx, chart, name) : KV_NULL;
    case 8:
      // No chart test is needed here, since setGroupRanges returns at once for chart 0 or an empty
      // group name.
      setGroupRanges(ctx, chart, name, element(args, 3));
      return KV_NULL;
    case 9: return checked(ctx, ssParseRngForChart(ctx, parts, &bad), bad);
    // Sub-codes 11, 15 and 16 go by object name, so the chart id is not tested for them.
    case 11: ssChartDestroyAllGroups(ctx, object.c_str()); return KV_NULL;
    case 15: return ssChartGetSeries(ctx, object.c_str());
    case 16: ssChartSetSeries(ctx, object.c_str(), parts); return KV_NULL;
    default: return KV_NULL;
  }
}

KelData SSKelEvaluateGERng(SSX* ctx, KelData args) {
  const std::string text = textOf(element(args, 0));
  return getDataForGEString(ctx, text.c_str(), intAt(args, 1), intAt(args, 2), intAt(args, 3));
}

// ---- chart objects -------------------------------------------------------------------

namespace {

// Chart names and range texts are cut at 1024 characters, the size of their fields.
std::string boundedText(KelData v) {
  const std::string t = KvIsString(v) || KvIsNumber(v) ? textOf(KvIsString(v) ? v : KV_NULL) : "";
  // One character less than the field size leaves room for the closing zero.
  return t.substr(0, SSOBJ_NAME_MAX - 1);
}

uint32_t chartOrAbort(SSX* ctx, const std::string& name) {
  const uint32_t chart = ssGetGidFromName(ctx, name.c_str());
  if (!chart) {
    // The extra 64 bytes hold the message around a name of full length, and snprintf cuts anything
    // longer.
    char text[SSOBJ_NAME_MAX + 64];
    std::snprintf(text, sizeof text, XLT("Can't find Chart %s"), name.c_str());
    SSKelAbort(ctx, kMacroError, name.c_str(), text);
  }
  return chart;
}

// Where a new chart goes: the rectangle the user drew for it (the object being
// placed), else a chart of a default size at the current cell, kept inside the
// window's visible area where there is a window. The pending record's own
// rectangle (x -1, y -1, 1 by 1) is no place to show a chart.
SSRect chartPlace(SSX* ctx, Coord cell) {
  if (const SSObj* p = ctx->placing; p && p->width > 1 && p->height > 1 && p->x >= 0 && p->y >= 0)
    return SSRect{p->x, p->y, p->width, p->height};
  constexpr int kWidthMils = 4000, kHeightMils = 3000;
  // The chart's top left corner starts at the cell; the size is set in mils and converted
  // separately for each direction.
  SSRect r = SSCvtCellToDocLoc(ctx, cell);
  r.width = SSxmiltopix(ctx, kWidthMils), r.height = SSymiltopix(ctx, kHeightMils);
  if (const SSWin* w = ctx->curWin; w && w->workRect[2] > 0 && w->workRect[3] > 0) {
    const SSRect seen = ssObjScreenToDocPos(w, SSRect{w->workRect[0], w->workRect[1], w->workRect[2], w->workRect[3]});
    const int32_t left = seen.x, top = seen.y, right = left + seen.width, bottom = top + seen.height;
    // The size is cut before the position is clamped, because std::clamp needs its lower bound not
    // above its upper one. With a visible width from 100 to 900, a chart 400 wide at x 700 moves
    // to 500; one 1000 wide becomes 800 wide at 100.
    r.width = std::min(r.width, right - left), r.height = std::min(r.height, bottom - top);
    r.x = std::clamp(r.x, left, right - r.width), r.y = std::clamp(r.y, top, bottom - r.height);
  }
  r.x = std::max(r.x, 0), r.y = std::max(r.y, 0);
  return r;
}

}  // namespace

KelData SSKelInitChartObj(SSX* ctx, KelData args, KelData chartType) {
  const int sheet = ctx->curWin ? ctx->curWin->openCell.sheet : 0;
  // The lock and the name are checked before anything is created, so a refused call leaves no
  // half-made chart object behind.
  if (isSheetLocked(ctx, sheet)) ssKelThrowSheetLockError(ctx, sheet);
  const std::string name = boundedText(element(args, 0));
  if (!VfyChartName(ctx, name.c_str())) SSKelAbort(ctx, kMacroError, name.c_str(), XLT("Illegal name for chart"));
  std::string range = boundedText(element(args, 7));
  const std::string type = boundedText(chartType);
  const Coord cell = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  const SSRect rect = chartPlace(ctx, cell);
  // The chart's ranges ride in its path field until the chart record takes them.
  SSObj* obj = SSCreateObjFull(ctx, name.c_str(), SSOBJ_CHART, range.c_str(), 0, nullptr, nullptr, rect.x, rect.y,
                               rect.width, rect.height, nullptr, 0, -1, cell, KV_NULL, 201, 0);
  if (obj && obj->path) range = obj->path;
  const uint32_t chart = SSInitBG(ctx, name.c_str(), type.c_str());
  // The chart is made in the object's graphic at once, so that the object shows it
  // and the groups defined next find it there.
  if (obj && chart) {
    ssChartSetUpGraphic(ctx, chart);
    // The object is fetched again by name after the set-up, and the flag below is set on that
    // record.
    obj = GetNamedObj(ctx, name.c_str());
  }
  ssPokeDialogs(ctx, 10306, ctx->doc->filePath);
  // The object stays marked incomplete until SSKelChartComplete clears the flag.
  if (obj) ssObjSetFlag(obj, 2, OBJ_F3_INCOMPLETE, true);
  // Only the name of the object being placed is cleared; its rectangle is left as it was.
  if (ctx->placing) ctx->placing->name[0] = 0;
  UndoStart(ctx, 0);
  UndoEnd(ctx);
  return KV_NULL;
}

KelData SSKelChartComplete(SSX* ctx, KelData name) {
  const std::string n = boundedText(name);
  SSObj* obj = KvIsString(name) ? GetNamedObj(ctx, n.c_str()) : nullptr;
  // A name that is no text is reported with a null subject, as there is nothing to show for it.
  if (!obj) SSKelAbort(ctx, kMacroError, KvIsString(name) ? n.c_str() : nullptr, XLT("Unknown Object"));
  ssObjSetFlag(obj, 2, OBJ_F3_INCOMPLETE, false);
  ssObjSrcSizeFromDstSize(ctx, obj, -1);
  return KV_NULL;
}

KelData SSKelGraphInfo(SSX* ctx, KelData args) {
  const std::string name = boundedText(KvIsArray(args) ? element(args, 0) : args);
  // The result is null either way, so a macro learns whether the chart exists only by whether this
  // call fails.
  if (!SSGetChartId(ctx, name.c_str())) SSKelAbort(ctx, kMacroError, name.c_str(), XLT("Can't find Chart"));
  return KV_NULL;
}

KelData SSKelGetChartGroupInfo(SSX* ctx, KelData args) {
  const std::string name = boundedText(element(args, 0)), group = boundedText(element(args, 2));
  const uint32_t chart = chartOrAbort(ctx, name);
  const int type = intAt(args, 1);
  const SSChartGroup* g = getGroupFromName(ctx, chart, type, group.c_str());
  if (!g) {
    // A missing group fails the macro unless argument 3 is non-zero, in which case the result is
    // null. Leaving the argument out reads as 0 and so fails.
    if (intAt(args, 3) == 0) SSKelAbort(ctx, kMacroError, group.c_str(), XLT("Group not found"));
    return KV_NULL;
  }
  KelData texts = KvMakeArray(0);
  // The count is taken once before the loop because g is replaced on each pass. Should a later
  // lookup find nothing, groupText gives "" for the remaining lists.
  for (int l = 0, n = g->listCount; l < n; ++l) {
    texts = KvAddStrToArray(texts, l, groupText(ctx, g, l).c_str());
    g = getGroupFromName(ctx, chart, type, group.c_str());  // a text may move the record
  }
  // The result is ["", [texts]]: the first element is a fixed empty text and the lists come
  // second.
  KelData out = KvAddStrToArray(KvMakeArray(2), 0, "");
  return KvAddArrayToArray(out, 1, texts);
}

KelData SSKelChartDeleteGroup(SSX* ctx, KelData args) {
  const std::string name = boundedText(element(args, 0)), group = boundedText(element(args, 2));
  // Only the chart has to exist; the group goes to the deletion without a lookup here.
  const uint32_t chart = chartOrAbort(ctx, name);
  SSChartDeleteGroup(ctx, chart, intAt(args, 1), group.c_str());
  UndoStart(ctx, 0);
  UndoEnd(ctx);
  return KV_NULL;
}

KelData SSKelGetLegendLabels(SSX* ctx, KelData args) {
  const KelData types = element(args, 0), text = element(args, 1);
  if (!KvIsArray(types)) SSKelAbort(ctx, kMacroError, nullptr, XLT("Chart types must be an array"));
  if (!KvIsString(text)) SSKelAbort(ctx, kMacroError, nullptr, XLT("Invalid legend range specified"));
  const std::string t = boundedText(text);
  Rng r{};
  if (Read1(ctx, 0, t.c_str(), &r) != 0) SSKelAbort(ctx, kBadRange, t.c_str(), static_cast<const char*>(nullptr));
  KelData cells = ssGetLegendCells(ctx, types, &r);
  const int n = KvIsArray(cells) ? KvArraySize(cells) : 0;
  KelData out = KV_NULL;
  for (int i = 0; i < n; ++i) {
    const KelData pair = KvArrayElement(cells, i);
    // The pairs carry no sheet, so the first sheet of the range is used for all labels.
    const Coord at{KvIntFromArray(pair, 0), int16_t(KvIntFromArray(pair, 1)), r.sheet1};
    char ref[64];
    getfullstrcord(ctx, ref, &at);
    // The array is made with the first label, so a range without legend cells gives null, not an
    // empty array.
    if (out == KV_NULL) out = KvMakeArray(0);
    out = KvAddStrToArray(out, i, ref);
  }
  // The pairs are read out of this array, so it is freed only after the last reference text is
  // built.
  KvFreeData(cells);
  return out;
}

KelData SSKelSetChartGfx(SSX* ctx, KelData name) {
  if (!KvIsString(name)) SSKelAbort(ctx, kMacroError, nullptr, XLT("Invalid chart name"));
  const std::string n = boundedText(name);
  SSObj* obj = GetNamedObj(ctx, n.c_str());
  if (!obj) SSKelAbort(ctx, kMacroError, n.c_str(), XLT("Unknown Object"));
  // The graphics module's own functions, through its lazy imports.
  KvSetTaskData(RuveMyPid(), intptr_t(obj->uid), GEEXPORT_KvFreeGFXbyPID,
                [](int gfx) { return GEEXPORT_KvGetPIDfromGFX(reinterpret_cast<void*>(intptr_t(gfx))); });
  return KV_NULL;
}
