// The graphics macro surface against its direct calls, in one run: 100,000 calls of
// GFX_SELECT_ALL@ through the package registry (name look-up, argument arrays, the
// built-in's checks and dispatch) beside the same grDoMarking calls made directly,
// on a page of 20 things (target: at most 3 times); and WRITE_GRAPHIC_BUFFER@ of a
// graphic of 10,000 things beside grWrite of it into memory (target: at most 1.2).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "benchargs.h"
#include "besttime.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kgwrite.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvtaskmem.h"

namespace {

// Both graphics are created under this task number, and main frees the memory of the same number
// at its end, so the two uses must agree.
constexpr int kTask = 81;

// Each thing is a closed box: five points, the last repeating the first. The remainders spread the
// boxes over the page, so thing 300 has its corner at x = 11100 % 8000 = 3100 and y = 15900 %
// 10000 = 5900.
void fill(GE* ge, int things) {
  for (int i = 0; i < things; i++) {
    thing* t = makeThing(ge, i % 2 ? ELLIPSE : RECTANGLE, &ge->defAttr);
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    auto* p = static_cast<Point*>(gloc(ge, 5 * sizeof(Point)));
    const int x = (i * 37) % 8000, y = (i * 53) % 10000;
    const Point corners[5] = {{x, y}, {x + 300, y}, {x + 300, y + 200}, {x, y + 200}, {x, y}};
    for (int k = 0; k < 5; k++) p[k] = corners[k];
    t->paths[0] = {5, 0, p, nullptr};
    t->npaths = 1;
    calcExtents(ge, t);
    tAddToPaintList(ge, t, -1, 1);
  }
  // The list's own extents are worked out once, after the last thing is in, not again for each
  // thing added.
  calcExtents(ge, ge->paintList);
}

// A failed creation ends the process, so callers use the result without a check.
GE* graphic(int things) {
  GE* ge = nullptr;
  if (GrCreateSecondaryGFX(kTask, &ge) != 0) std::exit(1);
  reInitGe(ge);
  fill(ge, things);
  return ge;
}

}  // namespace

const char kUsage[] =
    "usage: grmacro_bench\n"
    "  The graphics macro surface against its direct calls, in one run: 100,000 calls\n"
    "  of GFX_SELECT_ALL@ through the package registry (name look-up, argument arrays,\n"
    "  the built-in's checks and dispatch) beside the same grDoMarking calls made\n"
    "  directly, on a page of 20 things (target: at most 3 times); and\n"
    "  WRITE_GRAPHIC_BUFFER@ of a graphic of 10,000 things beside grWrite of it into\n"
    "  memory (target: at most 1.2).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  GEKelInstall();
  // This look-up only proves that the name is registered. The timed loop repeats it for each call,
  // to count its cost, and relies on this check when it uses the pointer.
  const KelPackageMacro* selectAll = KelFindPackageMacro("GFX_SELECT_ALL@");
  if (!selectAll) return 1;
  constexpr int kCalls = 100000;
  GE* small = graphic(20);
  KelData handle = KvMakeGFXData(small);
  const double viaNames = bestOf(3, [&] {
    for (int i = 0; i < kCalls; i++) {
      const KelPackageMacro* m = KelFindPackageMacro("GFX_SELECT_ALL@");
      KelData args = KvAddDataToArray(KvMakeArray(1), 0, handle), result = KV_NULL;
      KelCallError error;
      if (!KelCallPackageMacro(*m, args, &result, &error)) std::exit(1);
      KvFreeData(args);
    }
  });
  // The direct side's argument array is built once, outside the timing, so building arrays weighs
  // on the macro side alone.
  KelData subCommand = KvAddIntToArray(KvMakeArray(1), 0, 0);
  const double direct = bestOf(3, [&] {
    for (int i = 0; i < kCalls; i++) {
      KelData result = KV_NULL;
      if (grDoMarking(small, subCommand, &result)) std::exit(1);
    }
  });
  KvFreeData(subCommand);
  std::printf("%d selections: GFX_SELECT_ALL@ %.1f ms, grDoMarking %.1f ms, ratio %.2f (target 3)\n", kCalls,
              viaNames * 1e3, direct * 1e3, viaNames / direct);

  GE* big = graphic(10000);
  KelData bigHandle = KvMakeGFXData(big);
  size_t bytes = 0;
  const double viaBuiltin = bestOf(5, [&] {
    KelData args = KvAddDataToArray(KvMakeArray(1), 0, bigHandle);
    // The built-in is called directly, without the registry, and leaves its text in the global
    // KelRetData. The length has to be read before that is freed, and the reset keeps the global
    // from holding a freed value.
    if (KelbWriteGraphicBuffer(args) != 0) std::exit(1);
    bytes = std::strlen(KvStrPtrFromDataPtr(KelRetData));
    KvFreeData(KelRetData);
    KelRetData = KV_NULL;
    KvFreeData(args);
  });
  const double codec = bestOf(5, [&] {
    CvtState st;
    mlInit(big, &st);
    uint8_t* out = nullptr;
    int length = 0;
    if (grWrite(big, &st, &out, &length) != 0) std::exit(1);
    gfree(big, out);
    // The buffer was just freed through out, so the state's pointers are cleared before
    // mlCleanupCvt sees them.
    st.outStart = st.outPos = st.outEnd = nullptr;
    mlCleanupCvt(big, &st);
  });
  std::printf("10000 things (%zu bytes): WRITE_GRAPHIC_BUFFER@ %.2f ms, grWrite %.2f ms, ratio %.2f (target 1.2)\n",
              bytes, viaBuiltin * 1e3, codec * 1e3, viaBuiltin / codec);
  KvFreeGFX(small);
  KvFreeGFX(big);
  KvTaskFreeMemory(kTask);
  return 0;
}
