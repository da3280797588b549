// Fuzz target of outline editing: the bytes up to the first NUL are an outline file
// poured into a presentation shown in the outline view; the rest is a script of edits
// at positions it names (typing, Return, deletions, Tab and Shift+Tab, a copy of the
// selection pasted back, the script's own bytes pasted as another program's text,
// moves up and down, undo, styles on the selection with the colour and plain
// switches), each landing in the slides with the view built again.
#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gedoc.h"
#include "geoutline.h"
#include "gepage.h"
#include "getemplate.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvgrsvc.h"
#include "kvtaskmem.h"

namespace {
constexpr int kTask = 84;

int length(GE* ge) {
  const Template* tm = ge->tmpl;
  return tm && tm->segmentCount > 0 ? tm->segments[tm->segmentCount - 1].end : 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  GE* ge = nullptr;
  if (GrCreateSecondaryGFX(kTask, &ge) != 0) return 0;
  reInitGe(ge);
  ge->docKind = 2;
  ge->presView = 1;
  grCreateTemplate(ge);
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t text = nul ? size_t(nul - data) : size;
  static uint8_t empty = 0;
  if (FILE* f = fmemopen(text ? const_cast<uint8_t*>(data) : &empty, text ? text : 1, "r")) {
    grReadOutlineText(ge, f);
    std::fclose(f);
  }
  ge->presView = 5;
  grUpdatePagelist(ge);
  for (size_t i = text + 1; i + 2 < size && ge->tmpl; i += 3) {
    const int n = length(ge) + 1;
    const int at = data[i + 1] % n, other = data[i + 2] % n;
    ge->textCursor[2] = at, ge->textCursor[3] = at;
    switch (data[i] % 11) {
      case 0: grOutlineInsertChars(ge, 'a' + data[i + 2] % 26, at); break;
      case 1: grOutlineInsertChars(ge, 10, at); break;
      case 2: gOutlineDelete(ge, at, 1 + data[i + 2] % 8); break;
      case 3: tInsertOutlineTab(ge, 1); break;
      case 4: tInsertOutlineTab(ge, 0); break;
      case 5: {
        ge->textCursor[3] = other;
        GE* copy = nullptr;
        if (GrCreateSecondaryGFX(kTask, &copy) == 0 && initGE(copy, 1) == 0 && gOutlineSelectionToDoc(ge, copy) == 0) {
          ge->textCursor[3] = ge->textCursor[2];
          gOutlinePaste(ge, copy);
        }
        if (copy) KvFreeGFX(copy);
        break;
      }
      case 6: geUndoOutline(ge); break;
      case 8: {
        ge->textCursor[3] = other;
        (void)gOutlineSelectionString(ge);
        ge->textCursor[3] = at;
        gOutlinePasteString(ge, reinterpret_cast<const char*>(data + i), std::min<size_t>(size - i, data[i + 2] % 40));
        break;
      }
      case 9:
        geOutlineUpdateCursorInfo(ge, at);
        if (other % 2) geOutlineTextMoveUp(ge);
        else geOutlineTextMoveDown(ge);
        grUpdatePagelist(ge);
        break;
      case 10: {
        // A style on the selection, read back; the colour and plain switches flipped.
        ThingAttr look{};
        taSet(look, TA_BOLD, data[i + 2] & 1);
        taSet(look, TA_SIZE, 100000 * (1 + data[i + 2] % 5));
        taSet(look, TA_FILL_FG, data[i + 2] % 8);
        taSet(look, TA_VSPACE1, data[i + 2]);
        geOutlineSetAttr(ge, &look, std::min(at, other), std::max(at, other), std::abs(other - at));
        ThingAttr read{};
        geGetOCharAttr(ge, std::min(at, other), std::max(at, other), &read);
        ge->tmpl->outlineFlags ^= uint8_t(data[i + 1] & 0x60);
        grUpdatePagelist(ge);
        break;
      }
      default: gOutlineDelete(ge, 0, length(ge)); break;
    }
  }
  KvFreeGFXbyPID(kTask);
  KvTaskFreeMemory(kTask);
  return 0;
}
