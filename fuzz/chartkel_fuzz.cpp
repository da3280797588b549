// Fuzz target of the chart's macro forms: any bytes read as macro data text, and the
// value handed to every reader of chart information, to the data-sheet readers and
// to the cell and range parsers. A reader either changes the chart or raises its
// macro error; nothing faults and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "chart.h"
#include "chartkel.h"
#include "chartsheet.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvdatafile.h"
#include "kvvalue.h"

namespace {

// A reader that raises a macro error stops there; the next one goes on.
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const KvException&) {
  }
}

Chart* newChart(GE* ge) {
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  Chart* c = ge->charts;
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  ge->chartCount = 1;
  c->frame[0] = c->frame[1] = 1000, c->frame[2] = 5000, c->frame[3] = 4000;
  c->defaultAttr = ge->curAttr;
  setChartDefaults(ge, c);
  std::strcpy(c->name, "Chart");
  c->groups = static_cast<ChartGroup*>(gloc(ge, sizeof(ChartGroup)));
  std::memset(static_cast<void*>(c->groups), 0, sizeof(ChartGroup));
  c->groupCount = 1;
  std::strcpy(c->groups[0].name, "data 1");
  c->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
  *c->sheet = DataSheet{};
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const KelData value = KvReadKelDatumFromBuf(text.data());
  GE* ge = grMainInit(78, 0, 1);
  if (!ge) {
    KvFreeData(value);
    return 0;
  }
  KvErrorCatcher catcher;
  Chart* c = newChart(ge);
  for (int kind = 0; kind < 3; kind++) {
    guarded([&] { extractAxisInfoFromKEL(ge, c, kind, 0, value); });
    guarded([&] { extractAxisLineFromKEL(ge, c, kind, 0, value); });
    guarded([&] { extractAxisLabelsFromKEL(ge, c, kind, 0, value); });
  }
  for (int k = 0; k < 11; k++) {
    c->kind = unsigned(k);
    guarded([&] { extractAxisInfoFromKEL(ge, c, 1, 0, value); });
  }
  c->kind = 1;
  guarded([&] { extractGroupInfoFromKEL(ge, value, c, &c->groups[0]); });
  c->groups[0].bufferMode = 1, c->groups[0].bufferSize = 3;
  guarded([&] { extractGroupInfoFromKEL(ge, value, c, &c->groups[0]); });
  guarded([&] { extractDataTypeFromKEL(ge, value, c, &c->groups[0]); });
  if (c->groups[0].data && c->groups[0].dataCount > 0)
    guarded([&] { extractDatumFromKEL(ge, value, c, &c->groups[0].data[0]); });
  guarded([&] { extractNumberFormatFromKEL(ge, &c->yAxes[0].numberFormat, value); });
  guarded([&] { extractTrendFormatFromKEL(ge, &c->groups[0], value); });
  guarded([&] { extractChartTypeInfoFromKEL(ge, value, c); });
  guarded([&] { extractLegendInfoFromKEL(ge, value, c, &c->legend); });
  guarded([&] {
    int kind = 0;
    extractChartTypeNameFromKEL(ge, value, &kind);
  });
  guarded([&] {
    Chart* found = nullptr;
    int index = 0, part = 0, kind = 0;
    extractChartIndexFromKEL(ge, value, &found, &index);
    extractGroupIndexFromKEL(ge, c, value, &index);
    extractAxisIndexFromKEL(ge, c, value, &kind, &index);
    extractChartPartFromKEL(ge, c, value, &part, &index);
  });
  guarded([&] {
    int rows = 0, columns = 0;
    extractSheetInfoFromKEL(ge, value, c, c->sheet, &rows, &columns, 0);
    extractSheetHeadingsInfoFromKEL(ge, value, c, c->sheet);
  });
  guarded([&] {
    bgSetPartInfo(ge, c, 0, "part", value);
    bgSetPartInfo(ge, c, 0, "part", value);
    KelData out = 0;
    bgGetPartInfo(ge, c, 0, "part", &out);
    KvFreeData(out);
    for (int mode : {0, 1}) {
      bgParseRange(ge, c, 0, mode, value, &out);
      KvFreeData(out);
    }
  });
  // The text itself, and every string in the value, as cell and range texts.
  SheetArea area{};
  parseSheetArea(ge, c->sheet, text.c_str(), &area);
  if (KvIsString(value)) {
    parseSheetArea(ge, c->sheet, KvStrPtrFromDataPtr(value), &area);
    KelData out = bgParseDataRange(ge, c, 1, KvStrPtrFromDataPtr(value));
    KvFreeData(out);
  }
  for (int i = 0; KvIsArray(value) && i < KvArraySize(value); i++)
    if (KvIsString(KvArrayElement(value, i))) parseSheetArea(ge, c->sheet, KvStrPtrFromArray(value, i), &area);
  // What the readers made must write out again.
  guarded([&] {
    KelData out = 0;
    createAxisInfoForKEL(ge, c, 1, 0, &out);
    KvFreeData(out);
    createGroupInfoForKEL(ge, c, &c->groups[0], &out);
    KvFreeData(out);
    createSheetInfoForKEL(ge, c, c->sheet, &out);
    KvFreeData(out);
  });
  geFreeChart(ge, c);
  gfree(ge, ge->charts);
  ge->charts = nullptr, ge->chartCount = 0;
  grFreeGraphic(ge);
  KvFreeData(value);
  return 0;
}
