// Fuzz target of the range-text built-ins: the first byte picks a sub-code of the
// range functions (0 to 40) and the rest is given both as a text and as the KEL
// value a data text reads as, to that sub-code and to the range-text conversions
// 1187 and 1264, on a fresh context of a spreadsheet task with three sheets. A call
// ends in a result, null or a macro error: never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ssfuzzcall.h"
#include "kelfuzzvalue.h"
#include "kelcall.h"
#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvtaskcall.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssxinit.h"

namespace {

// Sub-codes that import files, write a file of the given name, or clear the
// document's formats and empty cells have their own targets; the conversions and
// small services are all here.
bool skipped(int sub) { return sub == 31 || sub == 32 || sub == 34 || sub == 35; }


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SSCallTasks tasks;
  if (size < 1) return 0;
  const int sub = data[0] % 41;
  const SSFuzzInput in(tasks, data + 1, size - 1);
  const KelData value = in.value, textValue = in.text;
  const int32_t uid = in.uid;
  try {
    KvErrorCatcher catcher;
    SSX* ctx = nullptr;
    if (SSGetSSXFromUid(uid, &ctx) == 0 && ctx)
      for (int s = ctx->doc->nPlates; s < 3; ++s) mkplate(ctx, s);
    KelData subCode = KvMakeIntData(sub);
    for (KelData v : {textValue, value}) {
      if (!skipped(sub)) in.call(1267, subCode, v);
      in.call(1187, v, KV_NULL);
      in.call(1264, v, KV_NULL);
    }
  } catch (const KvException&) {
  }
  return 0;
}
