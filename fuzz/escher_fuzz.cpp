// Fuzz target of the Office-drawing shape converter: the bytes are a run of
// operations, each a code byte and its operands, fed to the converter's entries the
// way a drawing reader would (property entries through the validation walk, anchors,
// group spaces, vertex lists, text effects, pictures, shapes of any type, and
// PowerPoint 95 objects). Whatever the values, nothing crashes and everything made
// is released with the document.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cvtpage.h"
#include "cvtstate.h"
#include "escher.h"
#include "gedoc.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t left;
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4 && left; i++, left--) v |= uint32_t(*p++) << (8 * i);
    return v;
  }
  uint16_t u16() {
    const uint16_t lo = u8();
    return uint16_t(lo | (u8() << 8));
  }
  uint8_t u8() {
    if (!left) return 0;
    left--;
    return *p++;
  }
  int32_t coord() { return int32_t(u32()); }
  Extent box() { return {coord(), coord(), coord(), coord()}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  if (!cvtAppendPage(&ge, &st, &ge.defAttr)) return 0;
  EscherState es{};
  EscherOptRecord opt{};
  EscherGroupRecord groups[4]{};
  es.opt = &opt;
  es.groups = groups;
  st.escher.state = &es;
  Reader r{data, size};
  int32_t previous = 0;
  while (r.left) {
    switch (r.u8() % 12) {
      case 0: {  // a property entry: the walk stops the table at a rejected id
        const uint16_t word = r.u16();
        const uint32_t value = r.u32();
        const int32_t id = word & 0x3FFF;
        if (escher_validate_opt_pid(id, previous)) {
          EscherProcessOPT(&ge, &st, id, value, (word >> 14) & 1, word >> 15);
          previous = id;
        } else {
          previous = 0;
        }
        break;
      }
      case 1: {
        const Extent a = r.box();
        escher_set_anchor(&ge, &st, a.left, a.top, a.right, a.bottom, r.u8());
        break;
      }
      case 2: {
        const Extent a = r.box();
        escher_set_spgr_anchor(&ge, &st, a.left, a.top, a.right, a.bottom);
        break;
      }
      case 3: {  // a vertex list of up to 64 points
        const int n = r.u8() % 65;
        std::vector<Point> pts(size_t(n) + 1);
        for (int i = 0; i < n; i++) pts[size_t(i)] = {r.coord(), r.coord()};
        EscherAddShapePath(&ge, &st, pts.data(), int32_t(int8_t(r.u8())) < 0 ? -1 : n);
        break;
      }
      case 4: {  // a shape, created while pending, then the record cleared
        const int32_t type = int32_t(int16_t(r.u16())) % 260;
        opt.flipBits = r.u8() & 3;
        Extent a = r.box();
        st.escher.flags |= kEscShapePending;
        pptAddPaintObject(&ge, &st, type, &a);
        st.escher.flags &= uint8_t(~kEscShapePending);
        opt = EscherOptRecord{};
        previous = 0;
        break;
      }
      case 5: {
        char text[32];
        const int n = r.u8() % 32;
        for (int i = 0; i < n; i++) text[i] = char(r.u8());
        escher_add_gtext_bytes(&ge, &st, text, int32_t(int8_t(r.u8())) < 0 ? 0 : n);
        break;
      }
      case 6: escher_add_gtext_font(&ge, &st, (r.u8() & 1) ? "Helvetica" : "Times"); break;
      case 7:
        es.groupCount = r.u8() % 5;
        break;
      case 8: {  // a PowerPoint 95 object with a style record
        auto* s = static_cast<Ppt95Style*>(gloc(&ge, sizeof(Ppt95Style)));
        if (!s) break;
        uint32_t w[12];
        for (uint32_t& v : w) v = r.u32();
        std::memcpy(s, w, sizeof w);
        gfree(&ge, es.style95);
        es.style95 = s;
        const int32_t type = int32_t(int8_t(r.u8())) % 20;
        Extent a = r.box();
        st.escher.flags |= kEscShapePending;
        pptAddPaintObject95(&ge, &st, type, &a);
        st.escher.flags &= uint8_t(~kEscShapePending);
        break;
      }
      case 9: escher_add_bse(&ge, &st, int32_t(r.u32())); break;
      case 10: escher_convert_blip_to_fill(&ge, &st, int32_t(r.u32())); break;
      default: {
        thing* last = st.escher.lastShape;
        const int32_t degrees = int32_t(r.u32());
        pptRotateObject(&ge, &st, last, double(int16_t(degrees)));
        ppt_apply_angle_to_text(&ge, &st, last, degrees);
        const Point c{r.coord(), r.coord()};
        opt.flipBits = r.u8() & 3;
        escher_do_flip(&ge, &st, last, &c);
        break;
      }
    }
  }
  escher_clear_pending(&ge, &st);
  gfree(&ge, es.shapes);
  for (int i = 0; i < es.blipCount; i++) gfree(&ge, es.blips[i]);
  gfree(&ge, es.blips);
  gfree(&ge, es.style95);
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
  return 0;
}
