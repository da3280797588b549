// Range texts through the macro entry's range functions (sub-code 4 a text to its
// range array, sub-code 5 the array back to its text) against PrsArea and
// getfullrngstr called directly on the same texts: 1,000,000 conversions each way
// of counting, in one run.
#include <cstdio>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "calltasks.h"
#include "kelcall.h"
#include "kvbuiltins.h"
#include "kvtaskcall.h"
#include "refparse.h"
#include "refstr.h"
#include "sheetstore.h"
#include "sshost.h"

// Builds 1,000 range texts, reads each once with PrsArea to get its range, and then times the same
// conversions in two ways. The direct loop calls PrsArea and getfullrngstr in the sheet's context.
// The other loop calls the KelbSSCall builtin from the caller task's context, with argument arrays
// made beforehand that carry the sheet task's uid. Both loops walk the same texts and ranges by
// index, so the printed ratio compares equal work.
const char kUsage[] =
    "usage: kelrangetext_bench\n"
    "  Range texts through the macro entry's range functions (sub-code 4 a text to its\n"
    "  range array, sub-code 5 the array back to its text) against PrsArea and\n"
    "  getfullrngstr called directly on the same texts: 1,000,000 conversions each way\n"
    "  of counting, in one run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  constexpr int kCalls = 1000000, kTexts = 1000;
  SSCallTasks tasks;
  SSX* ctx = tasks.ctx;
  VfyContext(tasks.sheet);
  mkplate(ctx, 1);
  std::vector<std::string> texts;
  std::vector<Rng> ranges;
  for (int i = 0; i < kTexts; ++i) {
    char text[64];
    // For i = 27, c is 27 and r is 837, which gives "B:B838..BB842". The second column has two
    // letters and so always lies to the right of the first, and r stays below 32000 without
    // wrapping for 1,000 texts.
    const int c = i % 700, r = i * 31 % 32000;
    std::snprintf(text, sizeof text, "%s%c%d..%c%c%d", i % 3 ? "" : "B:", 'A' + c % 26, r + 1, 'A' + (c / 26) % 26,
                  'A' + c % 26, r + 5);
    texts.push_back(text);
    Rng g{};
    if (!PrsArea(ctx, text, &g)) {
      std::printf("text %s does not read\n", text);
      return 1;
    }
    ranges.push_back(g);
  }
  // The entry's argument arrays, made once: [null, task, 1267, sub-code, value].
  const int32_t uid = TaskInfo(tasks.sheet)->uid;
  std::vector<KelData> toRange, toText;
  for (int i = 0; i < kTexts; ++i) {
    // Element 0 is never set. Each add returns the array to go on with, so its result must be
    // kept.
    KelData a = KvMakeArray(5);
    a = KvAddIntToArray(a, 1, uid);
    a = KvAddIntToArray(a, 2, 1267);
    a = KvAddIntToArray(a, 3, 4);
    toRange.push_back(KvAddStrToArray(a, 4, texts[size_t(i)].c_str()));
    const Rng& g = ranges[size_t(i)];
    KelData r = KvMakeArray(6);
    // The range array's order is column before row for both corners, then the two sheets.
    const int parts[6] = {g.col1, int(g.row1), g.col2, int(g.row2), g.sheet1, g.sheet2};
    for (int k = 0; k < 6; ++k) r = KvAddIntToArray(r, k, parts[k]);
    KelData b = KvMakeArray(5);
    b = KvAddIntToArray(b, 1, uid);
    b = KvAddIntToArray(b, 2, 1267);
    b = KvAddIntToArray(b, 3, 5);
    toText.push_back(KvAddArrayToArray(b, 4, r));
  }
  long sink = 0;
  const double direct = bestOf(3, [&] {
    char out[2300];
    // Each pass makes two conversions, one each way, so half of kCalls passes give 1,000,000.
    for (int i = 0; i < kCalls / 2; ++i) {
      Rng g{};
      // Adding the results to sink, which is printed at the end, keeps the calls from being
      // optimised away.
      sink += PrsArea(ctx, texts[size_t(i % kTexts)].c_str(), &g) + g.row2;
      sink += getfullrngstr(ctx, out, &ranges[size_t(i % kTexts)]);
    }
  });
  VfyContext(0);
  const KelBuiltin* entry = KelFindBuiltin("KelbSSCall");
  int failures = 0;
  VfyContext(tasks.caller);
  const double viaEntry = bestOf(3, [&] {
    for (int i = 0; i < kCalls / 2; ++i) {
      for (KelData args : {toRange[size_t(i % kTexts)], toText[size_t(i % kTexts)]}) {
        KelData r = KV_NULL;
        KelCallError e;
        // A call that succeeds but leaves r null also counts as failed.
        failures += !KelCallBuiltin(*entry, args, &r, &e) || r == KV_NULL;
        KvFreeData(r);
      }
    }
  });
  VfyContext(0);
  for (KelData d : toRange) KvFreeData(d);
  for (KelData d : toText) KvFreeData(d);
  std::printf("%d range-text conversions: sub-codes 4 and 5 through the entry %.3f s, PrsArea and getfullrngstr "
              "%.3f s, ratio %.2f (target <= 2)%s [%ld]\n",
              kCalls, viaEntry, direct, viaEntry / direct, failures ? ", calls failed" : "", sink % 7);
  // Only failed calls set the exit status; a ratio above the target is just printed.
  return failures ? 1 : 0;
}
