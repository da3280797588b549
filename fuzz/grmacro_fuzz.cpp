// Fuzz target of the graphics built-in: with the first byte even, the rest is KEL
// data text of an array [code, argument] that becomes [7000 + code modulo 337, the
// handle of a window-less graphic holding a few things, argument] for the graphics
// built-in (with bit 4 of the first byte the graphic is a presentation whose slide
// has its placeholders, the second one marked); a first byte of 1 modulo 8 makes the rest a document text for the buffer
// reader, 5 modulo 8 image data for the raster reader, and 3 modulo 4 makes it an asynchronous macro message to the window (the
// code in its first four bytes, then the value's length word and the value). Each
// ends in a result, a reply or a macro error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cvtpage.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "getemplate.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kelguarded.h"
#include "kvdatafile.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvtaskmem.h"
#include "kvvalue.h"

namespace {

constexpr int kTask = 79;

void addBox(GE* ge, int kind, int x) {
  thing* t = makeThing(ge, kind, &ge->defAttr);
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* p = static_cast<Point*>(gloc(ge, 5 * sizeof(Point)));
  const Point corners[5] = {{x, 0}, {x + 100, 0}, {x + 100, 100}, {x, 100}, {x, 0}};
  for (int i = 0; i < 5; i++) p[i] = corners[i];
  t->paths[0] = {5, 0, p, nullptr};
  t->npaths = 1;
  calcExtents(ge, t);
  tAddToPaintList(ge, t, -1, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  GE* ge = nullptr;
  if (GrCreateSecondaryGFX(kTask, &ge) != 0) return 0;
  reInitGe(ge);
  for (int kind : {RECTANGLE, ELLIPSE, RECTANGLE}) addBox(ge, kind, 200 * kind);
  if (data[0] % 2 == 0 && (data[0] & 0x10)) {
    ge->docKind = 2;
    ge->presView = 1;
    grCreateTemplate(ge);
    if (ge->tmpl && ge->pageCount > 0) {
      ge->pages[0].layoutId[0] = 1 + (data[0] >> 5);
      grCreateTemplateMasters(ge, 0, 1, 0);
      const GroupData* g = geMembers(&ge->pages[0].group);
      for (int i = 0, seen = 0; g && i < g->count; i++)
        if (gePlaceholder(g->members[i]) && ++seen == 2) {
          g->members[i]->flags[0] |= F0_SELECTED;
          ge->markCount = 1;
        }
    }
  }
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  KelData args = KvMakeArray(3);
  if (data[0] % 2 == 0) {
    KelData value = KvReadKelDatumFromBuf(text.data());
    const KelData first = KvIsArray(value) && KvArraySize(value) > 0 ? KvArrayElement(value, 0) : KV_NULL;
    const int code = 7000 + int(uint32_t(KvIsInt(first) ? KvIntFromDataPtr(first) : int(size)) % 337);
    KvAddIntToArray(args, 0, code);
    KvAddDataToArray(args, 1, KvMakeGFXData(ge));
    const KelData argument = KvIsArray(value) && KvArraySize(value) > 1 ? KvArrayElement(value, 1) : KV_NULL;
    KvAddDataToArray(args, 2, KvCopyData(argument));
    KvFreeData(value);
    KelGuarded([&] { KelbGraphicFuncs(args); });
  } else if (data[0] % 4 == 3) {
    int32_t code = 0;
    if (text.size() >= 4) std::memcpy(&code, text.data(), 4);
    GETalkToASyncKel(ge, 7000 + int(uint32_t(code) % 340), text.data(), int(text.size()));
    KvClearKelReply();
  } else {
    KvAddDataToArray(args, 0, KvMakeGFXData(ge));
    KvAddDataToArray(args, 1, KvMakeStrData(int(text.size()), text.c_str()));
    if (data[0] % 8 == 5) {
      const KelData fromData = KvMakeIntData(1);
      KelGuarded([&] { KelbReadRasterInfo(args, fromData); });
      KvFreeData(fromData);
    } else {
      KelGuarded([&] { KelbReadGraphicBuffer(args); });
    }
  }
  KvFreeData(args);
  KvFreeGFX(ge);
  KvTaskFreeMemory(kTask);
  return 0;
}
