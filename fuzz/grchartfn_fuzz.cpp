// Fuzz target of the chart and page set-up functions of the macro surface: any bytes
// read as macro data text, and the value handed to every chart function (as the
// chart's own arguments after its name, and as the whole argument) and to the print
// set-up, header/footer and paper functions. Each ends in a result or an error text;
// nothing faults and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "chart.h"
#include "gedoc.h"
#include "geshell.h"
#include "grmacro.h"
#include "kvdatafile.h"
#include "kvtaskmem.h"
#include "kvvalue.h"

namespace {

constexpr int kTask = 81;

template <class F>
void guarded(F&& f) {
  try {
    KvErrorCatcher catcher;
    f();
  } catch (const KvException&) {
  }
}

void call(GE* ge, GrMacroFn fn, KelData args) {
  guarded([&] {
    KelData result = KV_NULL;
    char* e = fn(ge, args, &result);
    gfree(ge, e);
    KvFreeData(result);
  });
}

// [name, value, value, value]: the value as every argument after the chart's name.
KelData named(const char* name, KelData value) {
  KelData a = KvMakeArray(4);
  a = KvAddStrToArray(a, 0, name);
  for (int i = 1; i < 4; i++)
    if (!KvIsNullWord(value)) a = KvAddDataToArray(a, i, KvCopyData(value));
  return a;
}

const GrMacroFn kChartFunctions[] = {
    grChartGetGroups,        grChartGetGroup,         grChartGetAxes,        grChartCreateAxis,
    grChartCreateGroup,      grChartSetLegend,        grChartDestroyAxis,    grChartDestroyGroup,
    grChartGetLegend,        grChartSetGroup,         grChartRename,         grChartSetDataLink,
    grChartGetDataLink,      grChartNoRanges,         grChartCreateDataSheet, grChartGetData,
    grChartSetData,          grChartHasDataSheet,     grChartGetRangeStr,    grChartGetGroupName,
    grChartGetGrpRange,      grChartSetSheetHeadings, grChartGetSheetHeadings, grChartSheetDestroyPart,
    grChartGetCoordinate,    grChartSetType,          grChartGetTypeName,    grChartGetTypeInfo,
    grChartSetOrientation,   grChartGetOrientation,   grChartSetDecorations, grChartGetDecorations,
    grChartSetExtent,        grChartGetExtent,        grChartSetMargin,      grChartGetMargin,
    grChartSetAxis,          grChartGetAxis,          grChartSetAxisLine,    grChartGetAxisLine,
    grChartSetAxisLabels,    grChartGetAxisLabels,    grChartSetTitle,       grChartGetTitle,
    grChartSetDatum,         grChartGetDatum,         grChartSetFormat,      grChartGetFormat,
    grChartSetNullFormat,    grChartGetNullFormat,    grChartSet3D,          grChartGet3D,
    grChartDoTrend,          grChartDraw,             grChartDestroyDataSheet, grChartChangeType,
};

const GrMacroFn kPageFunctions[] = {grSetPrintInfo, grGetPrintInfo, grSetHdrFtrInfo, grGetHdrFtrInfo,
                                    grPutSetup,     grGetSetUp,     grToggleControls, grGetGuides};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const KelData value = KvReadKelDatumFromBuf(text.data());
  GE* ge = grMainInit(kTask, 0, 1);
  if (!ge) {
    KvFreeData(value);
    return 0;
  }
  initGE(ge, 1);
  ge->zoomX = ge->zoomY = 1000;
  // A chart with a series and a data sheet, and one made from the value itself.
  KelData create = KvMakeArray(1);
  create = KvAddStrToArray(create, 0, "Chart");
  call(ge, grChartCreate, create);
  KvFreeData(create);
  KelData series = KvMakeArray(3);
  series = KvAddStrToArray(series, 0, "Chart");
  series = KvAddStrToArray(series, 1, "one");
  series = KvAddArrayToArray(series, 2, KvMakeArray(18));
  call(ge, grChartCreateGroup, series);
  KvFreeData(series);
  call(ge, grChartCreate, value);
  for (GrMacroFn fn : kChartFunctions) {
    KelData args = named("Chart", value);
    call(ge, fn, args);
    KvFreeData(args);
    call(ge, fn, value);
  }
  // The datum, group and sheet functions once more against the series by name.
  KelData byGroup = KvMakeArray(4);
  byGroup = KvAddStrToArray(byGroup, 0, "Chart");
  byGroup = KvAddStrToArray(byGroup, 1, "data one");
  byGroup = KvAddIntToArray(byGroup, 2, 0);
  if (!KvIsNullWord(value)) byGroup = KvAddDataToArray(byGroup, 3, KvCopyData(value));
  for (GrMacroFn fn : {grChartSetDatum, grChartGetDatum, grChartSetGroup, grChartGetGroup}) call(ge, fn, byGroup);
  KvFreeData(byGroup);
  for (int op = 1; op <= 3; op++) {
    KelData utils = named("Chart", value);
    utils = KvAddIntToArray(utils, 0, op);
    KelData shifted = KvMakeArray(4);
    shifted = KvAddIntToArray(shifted, 0, op);
    shifted = KvAddStrToArray(shifted, 1, "Chart");
    shifted = KvAddStrToArray(shifted, 2, "part");
    if (!KvIsNullWord(value)) shifted = KvAddDataToArray(shifted, 3, KvCopyData(value));
    call(ge, grChartSheetUtils, shifted);
    call(ge, grChartSheetUtils, utils);
    KvFreeData(shifted);
    KvFreeData(utils);
  }
  call(ge, grChartFormatNumber, value);
  // The page set-up functions: the value as the whole argument and as the set-up array
  // under each scale and print mode.
  for (GrMacroFn fn : kPageFunctions) call(ge, fn, value);
  for (int scale = -1; scale <= 7; scale++) {
    KelData args = KvMakeArray(3);
    args = KvAddIntToArray(args, 0, scale);
    args = KvAddIntToArray(args, 1, scale + 2);
    if (!KvIsNullWord(value)) args = KvAddDataToArray(args, 2, KvCopyData(value));
    call(ge, grSetPrintInfo, args);
    KvFreeData(args);
    KelData headers = KvMakeArray(2);
    headers = KvAddIntToArray(headers, 0, scale + 2);
    if (!KvIsNullWord(value)) headers = KvAddDataToArray(headers, 1, KvCopyData(value));
    call(ge, grSetHdrFtrInfo, headers);
    call(ge, grGetHdrFtrInfo, headers);
    KvFreeData(headers);
  }
  while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
  grFreeGraphic(ge);
  KvFreeData(value);
  return 0;
}
