// Fuzz target of the placed-object, chart-object and selection built-ins: the first
// byte picks a command code of a table, the rest is given as the KEL value a data
// text reads as and as a text, as the first and as the second argument, on a fresh
// context holding a picture, a button and a chart with a data group. A call ends in
// a result, null or a macro error: never a crash.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "ssfuzzcall.h"
#include "charts.h"
#include "kelfuzzvalue.h"
#include "kelcall.h"
#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvtaskcall.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssmacro.h"
#include "ssobj.h"
#include "ssxinit.h"

namespace {

// Object information, placing, buttons, embedding information, charts, selections,
// callbacks and the small services; opening a document in its application is left
// out (it starts a task).
constexpr int kCodes[] = {1086, 1087, 1096, 1191, 1240, 1226, 1227, 1236, 1239, 1237, 1192, 1234, 1238, 1280,
                          1212, 1230, 1231, 1232, 1233, 1110, 1218, 1221, 1222, 1284, 1285, 1092, 1081, 1064,
                          1273, 1274, 1300, 1301, 1302, 1303, 1084, 1266, 1007, 1185, 1186, 1195, 1205, 1199,
                          1200, 1201, 1203, 1202, 1042, 1043, 1298, 1299, 1193, 1059, 1196, -1, -2};
// The built-ins without a code, reached by name (-1 and -2 above).
const char* const kNamed[] = {"SSKelInsetObj", "SSKelInsetObjAtDocPos"};

// A built-in reached by name, called from the macro task on the sheet task.
void callNamed(const SSCallTasks& tasks, const char* name, KelData v) {
  KelData r = KV_NULL;
  KelCallError e;
  SetCurSSTask(tasks.sheet);
  VfyContext(tasks.caller);
  try {
    KelCallBuiltin(*KelFindBuiltin(name), v, &r, &e);
  } catch (const KvTaskEnded&) {
  }
  VfyContext(0);
  KvFreeData(r);
  // They work on the task's own context, which lives across inputs: what they made
  // goes with the input.
  for (int s = 0; s < tasks.ctx->doc->nPlates; ++s) SSFreeObjsOnPlate(tasks.ctx, s);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SSCallTasks tasks;
  if (size < 1) return 0;
  const int code = kCodes[data[0] % std::size(kCodes)];
  const SSFuzzInput in(tasks, data + 1, size - 1);
  const KelData value = in.value, textValue = in.text;
  const int32_t uid = in.uid;
  try {
    KvErrorCatcher catcher;
    SSX* ctx = nullptr;
    if (SSGetSSXFromUid(uid, &ctx) == 0 && ctx) {
      for (int s = ctx->doc->nPlates; s < 2; ++s) mkplate(ctx, s);
      SSCreateObj(ctx, "P", SSOBJ_GRAPHICS, nullptr, 0, 0);
      SSCreateObj(ctx, "B", SSOBJ_BUTTON, nullptr, 0, 1);
      SSCreateObj(ctx, "Sales", SSOBJ_CHART, nullptr, 0, 0);
      if (const uint32_t chart = SSInitBG(ctx, "Sales", "Bar")) {
        KelData ranges = KvAddStrToArray(KvMakeArray(1), 0, "A:A1..A:A3");
        GrphDef(ctx, chart, "Data", 7, ranges);
        KvFreeData(ranges);
      }
    }
    for (KelData v : {value, textValue}) {
      if (code < 0) {
        callNamed(tasks, kNamed[-code - 1], v);
        continue;
      }
      in.call(code, v, KV_NULL);
      in.call(code, textValue, v);
    }
  } catch (const KvException&) {
  }
  return 0;
}
