// Fuzz target of placed objects in the spreadsheet dump: any bytes become the body of
// an object block (and, as they stand, further one-line records and blocks) of a dump
// that is loaded, its objects started through an application that answers every
// call, laid out in the views and saved again. Nothing may crash or leak.
#include "dumpload.h"
#include "dumpwrite.h"
#include "objgeom.h"
#include "sshost.h"

namespace {

int answerAll(const char* name, uintptr_t* result, uintptr_t) {
  const std::string n = name;
  if (n == "ss_insert_inset$") {
    KelData info = KvAddDataToArray(KvMakeArray(2), 1, KvMakeIntData(1));
    *result = KvAddDataToArray(KvMakeArray(4), 3, info);
  } else if (n == "measure_inset_object$") {
    KelData units = KvAddDataToArray(KvMakeArray(1), 0, KvMakeIntData(1000));
    KelData size = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, KvMakeIntData(3000)), 1, KvMakeIntData(2000));
    *result = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, units), 1, size);
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KelInterpreter before = KelSetInterpreter(answerAll);
  std::string text = "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\nGraphic Obj Start: ~F~\n";
  text.append(reinterpret_cast<const char*>(data), size);
  text += "\nGraphic Obj End: ~F~\n*END SPREADSHEETS\n";
  SSX* ctx = loadDumpBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (ctx) {
    ssFixAllObjects(ctx);
    SSDumpWriter& w = ssDumpWriter();
    w.keepBuffer = true;
    DumpPellum(ctx, 5.0, nullptr, SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0);
    w.keepBuffer = false;
    ssFreeWriteBuf(ctx, &w.buffer);
    ssFreeSSXObj(ctx);
  }
  KelSetInterpreter(before);
  return 0;
}
