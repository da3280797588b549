// Fuzz target of sheet charts: the first byte chooses what the rest becomes. Either
// the lines of a chart block in a dump (after a chart object of that name) that is
// loaded and saved again, or a KEL argument array (written compactly: 'text',
// numbers, [..], - for null) given to the chart built-ins 1208, 1279 or 1282 over a
// sheet with a chart and its groups. Macro errors are the only failures allowed.
#include <string>

#include "dumpload.h"
#include "dumpwrite.h"
#include "kelcall.h"
#include "kelcharts.h"
#include "kelcompact.h"
#include "kvhostsvc.h"

namespace {

const char* const kDocument =
    "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n"
    "Graphic Obj Start: ~F~\nObject Type: Chart\nObject Plane: A:\nGraphic Obj End: ~F~\n"
    "Chart Name: ~F~\nChart Type: ~Line~\nChart Series: A:A1..A:A3\n"
    "Chart Group 0: A:B1 ~Main Title~ ~title~ ~~\n"
    "Chart Group 1: A:A1..A:A3,A:B1..A:B3 ~Data Group~ ~d~ ~~\n"
    "Legend Strings: ~A:C1,d~\n";

void save(SSX* ctx) {
  SSDumpWriter& w = ssDumpWriter();
  w.keepBuffer = true;
  DumpPellum(ctx, 5.0, nullptr, SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0);
  w.keepBuffer = false;
  ssFreeWriteBuf(ctx, &w.buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text = kDocument;
  const int mode = data[0] % 4;
  if (mode == 0) text += rest + "\n";
  text += "Chart End\nA!A1: 1\nA!A2: 2\nA!B1: Title\n*END SPREADSHEETS\n";
  SSX* ctx = loadDumpBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!ctx) return 0;
  if (mode != 0) {
    KelData args = kel(rest.c_str());
    try {
      KelData result = mode == 1 ? SSKelChartDefineDataGroup(ctx, args)
                       : mode == 2 ? SSKelEvaluateGERng(ctx, args)
                                   : SSKelChartUtils(ctx, args);
      KvFreeData(result);
    } catch (const KelMacroError&) {
    }
    KvFreeData(args);
  }
  save(ctx);
  ssFreeSSXObj(ctx);
  return 0;
}
