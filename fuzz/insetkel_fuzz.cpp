// Fuzz target of the sheet's inset entries: any bytes read as macro data text, and
// the value handed to the measuring and the rendering of an inset as the package,
// the source description and the descriptor (into a print stream). Whatever the
// value, the entries answer a size or an error text; nothing faults and nothing leaks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cellput.h"
#include "funcs.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvdatafile.h"
#include "kvprint.h"
#include "kvvalue.h"
#include "prtlayout.h"
#include "ssprinset.h"
#include "ssxinit.h"

namespace {

SSX* sheet() {
  SSX* ctx = initSS(0);
  if (!ctx) return nullptr;
  ssLoadVocabulary(ctx);
  for (const char* cell : {"A1", "B2", "C3"}) {
    ctx->curWin->openCell = Coord{cell[1] - '1', int16_t(cell[0] - 'A'), 0};
    LoadCell(ctx, cell);
  }
  return ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const KelData value = KvReadKelDatumFromBuf(text.data());
  SSX* ctx = sheet();
  if (!ctx) {
    KvFreeData(value);
    return 0;
  }
  int32_t w = 0, h = 0;
  ssGetDocSourceArea(ctx, nullptr, value, &w, &h);
  // The value as a source description of a package, and as the descriptor.
  KelData package = KvMakeArray(0);
  package = KvAddIntToArray(package, 0, 3);
  package = KvAddIntToArray(package, 1, ctx->uid);
  package = KvAddDataToArray(package, 2, KvCopyData(value));
  KelData rect = KvMakeArray(0);
  for (int i = 0; i < 4; ++i) rect = KvAddIntToArray(rect, i, i < 2 ? 0 : 4000);
  KelData plain = KvMakeArray(0);
  plain = KvAddDataToArray(plain, 1, rect);
  char name[] = "/tmp/insetkel_fuzz%%%%%%";
  if (KvCreateTempfile(name) == 0) {
    if (SEinit(name) == 0) {
      TmAmSE = 1;
      ssPrintInset(ctx, nullptr, package, plain);
      ssPrintInset(ctx, nullptr, value, value);
      TmAmSE = 0;
      SEterm();
    }
    ::unlink(name);
  }
  KvFreeData(plain);
  KvFreeData(package);
  KvFreeData(value);
  ssForgetInsetFirstPage(ctx);
  delete ctx->inset;
  ctx->inset = nullptr;
  ssFreeSSXObj(ctx);
  return 0;
}
