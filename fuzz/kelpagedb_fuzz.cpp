// Fuzz target of the page setup, header and footer, print and database built-ins:
// the first byte picks the command, the rest is read as a KEL data text and given as
// its argument (and also as a plain text), on a fresh context of a spreadsheet task
// with three sheets, a small table of records and a database over it. A print writes
// only into the fuzz process's scratch folder. A call ends in a result, null or a
// macro error, and a printed range leaves no temporary view behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ssfuzzcall.h"
#include "cellput.h"
#include "kelfuzzvalue.h"
#include "kelcall.h"
#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvtaskcall.h"
#include "scratchdir.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssxinit.h"
#include "zarray.h"

namespace {

constexpr int kCodes[] = {1078, 1079, 1090, 1091, 1115, 1021, 1066, 1063, 1112,
                          1069, 1070, 1072, 1075, 1076, 1077, 1080, 1165};


// The print array with its destination and printer replaced by the scratch file.
KelData confined(KelData value) {
  KelData job = KvIsArray(value) ? KvCopyData(value) : KvMakeArray(0);
  job = KvAddStrToArray(job, 0, (FuzzScratchDir() + "/out.ps").c_str());
  return KvAddStrToArray(job, 11, "");
}

void records(SSX* ctx) {
  const char* cells[4][3] = {{"name", "qty", "city"}, {"ann", "", "Oslo"}, {"bob", "", "Rome"}, {"qty", "", ""}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const Coord at{r, int16_t(c), 0};
      if (c == 1 && r > 0) PutCell(ctx, 2, &at, SS_KIND_NUMBER, r * 10, 0, 0, 0);
      else PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, cells[r][c]), 0, 0);
    }
  const Coord crit{0, 5, 0}, critValue{1, 5, 0};
  PutCell(ctx, 2, &crit, SS_KIND_TEXT, 0, mkshared(ctx, "qty"), 0, 0);
  PutCell(ctx, 2, &critValue, SS_KIND_TEXT, 0, mkshared(ctx, ">=15"), 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SSCallTasks tasks;
  if (size < 1) return 0;
  const int code = kCodes[data[0] % (sizeof kCodes / sizeof *kCodes)];
  const SSFuzzInput in(tasks, data + 1, size - 1);
  const KelData value = in.value, textValue = in.text;
  const int32_t uid = in.uid;
  SSX* ctx = nullptr;
  try {
    KvErrorCatcher catcher;
    if (SSGetSSXFromUid(uid, &ctx) == 0 && ctx) {
      for (int s = ctx->doc->nPlates; s < 3; ++s) mkplate(ctx, s);
      records(ctx);
      KelData def = KvMakeArray(5);
      const char* texts[5] = {"", "stock", "A1..C3", "F1..F2", "H1..I1"};
      for (int i = 0; i < 5; ++i) def = KvAddStrToArray(def, i, texts[i]);
      in.call(1069, def, KV_NULL);
      KvFreeData(def);
    }
    for (KelData v : {value, textValue}) {
      if (code == 1063) {
        KelData job = confined(v);
        const std::string listing = FuzzScratchDir() + "/formulas.txt";
        KelData file = KvMakeStrData(-1, listing.c_str());
        in.call(code, job, data[0] & 0x80 ? file : KV_NULL);
        KvFreeData(job);
        KvFreeData(file);
        if (ctx && zSizeArray(ctx, ctx->doc->tempViews) != 0) std::abort();
      } else {
        in.call(code, v, KV_NULL);
      }
    }
  } catch (const KvException&) {
  }
  return 0;
}
