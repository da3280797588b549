// Fuzz target of text editing: the first byte chooses what is edited (a bulleted or a
// numbered list placeholder, a bounded or an unbounded text box), the rest are typed
// one by one; bytes from 0xF0 on are the editing keys instead (delete codes, cursor
// moves and jumps, level changes, a selection). Editing ends at the end, and the
// document is freed: nothing faults and nothing leaks. A first byte from 0x80 on makes
// the rest KEL data text instead, read as an attribute array and applied to the text
// being edited and to the document.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <string>

#include "fontsuite.h"
#include "grattrkel.h"
#include "kvdatafile.h"
#include "kvvalue.h"
#include "gedoc.h"
#include "getextedit.h"
#include "geshell.h"

namespace {

void addTemplate(GE* ge) {
  ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
  std::memset(static_cast<void*>(ge->tmpl), 0, sizeof(Template));
  for (ThingAttr& a : ge->tmpl->titleAttr) a = ge->curAttr;
  for (ThingAttr& a : ge->tmpl->slideAttr) a = ge->curAttr;
  for (ThingAttr& a : ge->tmpl->notesAttr) a = ge->curAttr;
}

void startEdit(GE* ge, int what) {
  if (what < 3) {
    static constexpr int kKinds[] = {2, 14, 9};
    thing* p = makeThing(ge, TEMPLATE, &ge->curAttr);
    if (!p) return;
    gePlaceholder(p)->placeholderKind = kKinds[what];
    p->extent = p->bounds = {1000, 1000, 6000, 4000};
    tAddToPaintList(ge, p, -1, 0);
    textEditThing(ge, p, 0, 0, 0);
    return;
  }
  ge->tool = what == 3 ? 13 : 1;
  const int32_t r[4] = {1000, 1000, 4000, 3000};
  if (what == 3) {
    createNewTxtbox(ge, 13, r);
    if (thing* t = ge->activeText) {
      ge->activeText = nullptr;
      tAddToPaintList(ge, t, -1, 0);
      textEditThing(ge, t, 0, 0, 0);
    }
  } else {
    ge->dragStart = ge->dragPoint = {2000, 2000};
    initTextEdit(ge, 2000, 2000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fonts = startTestFontLayer();
  if (!fonts || size < 1 || size > 4096) return 0;
  GE* ge = grMainInit(79, 0, 1);
  if (!ge) return 0;
  initGE(ge, 1);
  addTemplate(ge);
  startEdit(ge, data[0] % 5);
  if (data[0] & 0x80) {
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
      KelData v = KvReadKelDatumFromBuf(text.data());
      ThingAttr r{};
      extractAttributeFromKELArray(ge, &r, v);
      SetAttrsForKel(ge, &r);
      terminateTextEdit(ge);
      SetAttrsForKel(ge, &r);
      KvFreeData(v);
    } catch (const KvException&) {
    }
    size = 1;
  }
  for (size_t i = 1; i < size; i++) {
    const uint8_t b = data[i];
    if (b < 0xF0) {
      geInsertTextChar(ge, b == '\r' ? 10 : b);
      continue;
    }
    const int k = b - 0xF0;
    if (k < 5)
      geDeleteTextKey(ge, k);
    else if (k < 9)
      geMoveTextCursor(ge, k - 5);
    else if (k < 12)
      geTextJump(ge, (k - 9) * 3);
    else if (k < 14)
      grSetBulletLevel(ge, k - 12);
    else if (k == 14)
      geSelectChars(ge, i % 7, int32_t(i % 5));
    else
      tInsertReturn(ge, 0);
  }
  terminateTextEdit(ge);
  grFreeGraphic(ge);
  return 0;
}
