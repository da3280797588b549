// What the editor's key bindings call: typing a text, the return, arrow, delete,
// go-to, escape and tab keys of text editing (the arrows nudge the marked things when
// no text is edited), the screen keys that move the view a window or a sheet, the
// enlarge and shrink keys, a full redraw, the scroll requests of a remote view and
// the choice of a tool from a palette.
#include "grkeys.h"

#include <algorithm>
#include <cstdint>

#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedevice.h"
#include "gedraw.h"
#include "geoutline.h"
#include "geedit.h"
#include "gealign.h"
#include "gesel.h"
#include "geshell.h"
#include "gejava.h"
#include "geview.h"
#include "geviewport.h"
#include "gemouse.h"
#include "getextedit.h"
#include "kvgrsvc.h"
#include "pxstate.h"
#include "grmacro.h"
#include "kvunicode.h"
#include "kvvalue.h"
#include "xlt.h"

namespace {

// A missing argument, a null one and an args value that is no array all give the fallback.
// grArrowKey and grScreenKey pass -1, which lies outside their codes, so a call without arguments
// moves nothing.
int intArg(KelData args, int i, int fallback) {
  const KelData v = KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL;
  return KvIsNullWord(v) ? fallback : KvIntFromDataPtr(v);
}

bool outlineView(const GE* ge) { return ge->docKind == 2 && ge->presView == 5; }

// Zoom counts in thousandths: a winRect 800 wide at zoom 500 spans 1600 units of the view. A zoom
// of 0 is taken as 1000, so the division is always defined.
int32_t windowWidth(const GE* ge) {
  return int32_t(1000.0 / (ge->zoomX ? ge->zoomX : 1000) * (ge->winRect[2] - ge->winRect[0]));
}
int32_t windowHeight(const GE* ge) {
  return int32_t(1000.0 / (ge->zoomY ? ge->zoomY : 1000) * (ge->winRect[3] - ge->winRect[1]));
}

// vpCtl takes the shift with the opposite sign of the view's movement: going from viewX 100 to x
// 300 passes -200. The direct calls in grScreenKey follow the same convention, so -h there
// advances the view by one window.
void moveViewTo(GE* ge, int64_t x, int64_t y) {
  vpCtl(ge, int32_t(ge->viewX - x), int32_t(ge->viewY - y));
}

// The next (6) or previous (7) sheet of the printable area.
void stepSheet(GE* ge, int key) {
  const GePrintInfo& p = ge->printInfo;
  // The printable area runs from (b, d) to (pr, pb), margins taken off, and sw by sh is what one
  // sheet of paper holds inside the same margins. The sums are done in 64 bits.
  const int64_t b = int64_t(p.pageX) + p.margins[0], d = int64_t(p.pageY) + p.margins[1];
  const int64_t pr = int64_t(p.pageX) + p.pageWidth - p.margins[2];
  const int64_t pb = int64_t(p.pageY) + p.pageHeight - p.margins[3];
  const int64_t sw = int64_t(p.paperWidth) - p.margins[0] - p.margins[2];
  const int64_t sh = int64_t(p.paperHeight) - p.margins[1] - p.margins[3];
  // Margins that use up the paper leave no sheet to step by, and a zero size would divide by zero
  // below.
  if (sw <= 0 || sh <= 0) return;
  const int64_t vx = ge->viewX, vy = ge->viewY;
  // Integer division snaps the view back to the start of the sheet it stands in, so a step lands
  // on a sheet edge even after free scrolling. With b 100, sw 700 and vx 950, 850 / 700 gives 1
  // and cx is 800; a step to the right then goes to 1500.
  const int64_t cx = b + (vx - b) / sw * sw, cy = d + (vy - d) / sh * sh;
  if (key == 6) {
    if (vx + sw < pr)
      moveViewTo(ge, cx + sw, cy);
    else if (d + sh < pb)
      moveViewTo(ge, vx - sw <= b ? cx : b, cy + sh);
  } else {
    if (vx - sw > b)
      moveViewTo(ge, cx - sw, cy);
    else if (vy - sh >= d)
      moveViewTo(ge, vx + sw < pr ? vx + pr - b : cx, cy - sh);
  }
}

}  // namespace

char* grType(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // An argument that is no string counts as an empty text: nothing is typed, but the current mode
  // is still ended and the text position still set.
  const KelData v = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL;
  const char* text = KvIsString(v) ? KvStrPtrFromDataPtr(v) : "";
  killMode(ge);
  doPoly(ge, 4);
  geSetTextMousePos(ge);
  for (const char* p = text; *p; p++) {
    uint16_t c = 0;
    KvMbStrToUnicodeStr(p, 1, &c);
    geInsertTextChar(ge, c);
  }
  // Sent once after the last character, not for each one.
  GEnotifyOnNewMark(ge);
  return nullptr;
}

char* grReturnKey(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (outlineView(ge)) return geOutlineTypeChar(ge, 10), nullptr;
  // Only an argument of exactly 1 passes true; a missing one passes false.
  tInsertReturn(ge, intArg(args, 0, -1) == 1);
  return nullptr;
}

char* grArrowKey(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const int direction = intArg(args, 0, -1);
  if (outlineView(ge)) return geOutlineMoveCursor(ge, direction), nullptr;
  // Text editing comes first: when the cursor call reports that it took the key, the marked things
  // stay where they are.
  if (geMoveTextCursor(ge, direction)) return nullptr;
  // Indexed by direction: 0 adds 10 to y, 1 takes 10 from x, 2 takes 10 from y and 3 adds 10 to x.
  // Any other direction becomes a zero offset and returns before the shared transform is touched.
  static constexpr Point kOffsets[4] = {{0, 10}, {-10, 0}, {0, -10}, {10, 0}};
  const Point to = direction >= 0 && direction < 4 ? kOffsets[direction] : Point{0, 0};
  if (to.x == 0 && to.y == 0) return nullptr;
  GeTransform& x = ge->cvt.xform;
  // The transform belongs to the document and may hold values of an earlier operation; with the
  // origin at zero, the target alone is the offset. It must be filled in before new_align is
  // called.
  x.fromX = x.fromY = 0;
  x.toX = to.x, x.toY = to.y;
  new_align(ge, kMoveBy, 1, 1);
  gePokeDialogs(ge, 10201, nullptr);
  return nullptr;
}

char* grScreenKey(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const int key = intArg(args, 0, -1);
  const bool outline = outlineView(ge);
  const int32_t w = windowWidth(ge), h = windowHeight(ge);
  const GePrintInfo& p = ge->printInfo;
  const int32_t left = p.pageX + p.margins[0], top = p.pageY + p.margins[1];
  switch (key) {
    case 0: vpCtl(ge, 0, -h); break;
    // The outline has no sideways movement, so keys 1 and 3 leave its view in place.
    case 1: if (!outline) vpCtl(ge, w, 0); break;
    case 2: vpCtl(ge, 0, h); break;
    case 3: if (!outline) vpCtl(ge, -w, 0); break;
    case 4: moveViewTo(ge, left, top); break;
    case 5: {
      const int64_t right = int64_t(p.pageX) + p.pageWidth - p.margins[2];
      const int64_t bottom = int64_t(p.pageY) + p.pageHeight - p.margins[3];
      // Puts the window's far corner on that of the printable area: with right at 3000 and a
      // window 1200 wide, the view starts at 1800.
      moveViewTo(ge, right - w, bottom - h);
      break;
    }
    case 6:
    case 7:
      // These views move by a whole window, just as keys 0 and 2 do, instead of by printed sheets.
      if (ge->docKind == 2 && (ge->presView == 3 || outline))
        vpCtl(ge, 0, key == 6 ? -h : h);
      else
        stepSheet(ge, key);
      break;
    default: break;
  }
  // Runs for every key, even an unknown one, so the scroll bars and the screen are brought up to
  // date after the switch whatever it did.
  geModifyWin(ge);
  newScrollBars(ge, 1, 1);
  drawScreen(ge);
  return nullptr;
}

char* grDeleteTextKey(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (outlineView(ge))
    geOutlineDeleteKey(ge, intArg(args, 0, -1));
  else
    geDeleteTextKey(ge, intArg(args, 0, -1));
  return nullptr;
}

char* grGoToTextKey(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!outlineView(ge)) geTextJump(ge, intArg(args, 0, -1));
  return nullptr;
}

char* grEscapeKey(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  // In the outline, marks and status line stay as they are and only the selection notice below
  // goes out.
  if (!outlineView(ge)) {
    unMarkAll(ge);
    // The status line told of the text being edited: it shows the view's text again,
    // as it does when a click outside the text ends the editing.
    textMsg(ge, nullptr);
  }
  geJavaSelectionChange(ge);
  return nullptr;
}

namespace {

// Shared by the tab key outside the outline and by grBulletLevel. A level that could not be
// changed is answered by a beep, not by an error text, so the macro call itself still succeeds.
char* changeBulletLevel(GE* ge, bool deeper, KelData* result) {
  *result = KV_NULL;
  if (grSetBulletLevel(ge, deeper)) {
    setPalette(ge, 0);
    gePokeDialogs(ge, 10204, nullptr);
  } else {
    doBeep(ge);
  }
  return nullptr;
}

}  // namespace

char* grTabKey(GE* ge, KelData args, KelData* result) {
  // Without an argument the tab goes deeper, while grBulletLevel without one goes the other way.
  const int flag = KvIsArray(args) && KvArraySize(args) > 0 ? intArg(args, 0, 1) : 1;
  if (outlineView(ge)) {
    *result = KV_NULL;
    if (!tInsertOutlineTab(ge, flag != 0)) doBeep(ge);
    return nullptr;
  }
  return changeBulletLevel(ge, flag != 0, result);
}

char* grBulletLevel(GE* ge, KelData args, KelData* result) {
  const int flag = KvIsArray(args) && KvArraySize(args) > 0 ? intArg(args, 0, 0) : 0;
  return changeBulletLevel(ge, flag != 0, result);
}

char* grRegen(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  rePicture(ge, 1, ge->viewRect);
  return nullptr;
}

char* grLarger(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  new_align(ge, kGrow, 1, 1);
  return nullptr;
}

char* grSmaller(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  new_align(ge, kShrink, 1, 1);
  return nullptr;
}

char* grPaletteEvent(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  int tool = 0;
  const KelData v = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL;
  // extractToolFromKEL returns nonzero on failure. The message goes out as the result while the
  // function returns null, so a caller has to look at the result to notice it.
  if (KvIsNullWord(v) || extractToolFromKEL(ge, v, &tool)) {
    const char* text = XLT("Invalid Tool");
    *result = KvMakeStrData(int(std::strlen(text)), text);
    return nullptr;
  }
  if (KvIsArray(args) && KvArraySize(args) > 1 && !KvIsNullWord(KvArrayElement(args, 1)))
    ge->toolLock = intArg(args, 1, 0) != 0;
  // The lock is already set when the tool is selected; a missing or null second argument leaves
  // the lock as it was.
  grSelectTool(ge, tool);
  gePokeDialogs(ge, 10206, nullptr);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grClientScroll(GE* ge, unsigned code, KelData args, KelData* result) {
  *result = KV_NULL;
  if (code < 7316 || code > 7325) return nullptr;
  // Two runs of five codes share the actions 1 to 5, the first run filling doThumb's first pair of
  // arguments and the second run its last pair. Code 7323 gives 7 % 5 + 1 = 3 in the second run.
  // Only action 5, codes 7320 and 7325, reads a position.
  const int action = int((code - 7316) % 5) + 1;
  const int32_t position = action == 5 ? intArg(args, 0, 0) : 0;
  if (code <= 7320)
    doThumb(ge, action, position, 0, 0);
  else
    doThumb(ge, 0, 0, action, position);
  return nullptr;
}

char* grJvExpose(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  int32_t x0 = intArg(args, 0, 0), y0 = intArg(args, 1, 0);
  int32_t x1 = x0 + intArg(args, 2, 0), y1 = y0 + intArg(args, 3, 0);
  // Width and height have already been turned into a far corner, so both corners go through the
  // same conversion: 10, 20, 100, 50 becomes (10, 20) and (110, 70) first.
  conv_i_p32(2, &x0, &y0);
  conv_i_p32(2, &x1, &y1);
  if (PixedState* px = pxStateOf(ge)) {
    PXdrawDamagedWindow(ge, px, x0, y0, x1, y1);
  } else {
    // The remote view was cleared under the text: its next drawing starts afresh.
    if (ge->activeText) kvtTextEditCleared(&ge->textEdit);
    const int32_t r[4] = {x0, y0, x1, y1};
    gsetClip(ge, r);
    rePicture(ge, 1, r);
    // Puts the clip back to the window; otherwise later drawing would stay confined to the exposed
    // rectangle.
    gsetClip(ge, ge->winRect);
  }
  gJavaFlushDisplayCache(ge);
  ge->shellFlags |= kGeShellExposed;
  return nullptr;
}

char* grJvResize(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  int32_t w = intArg(args, 0, 0), h = intArg(args, 1, 0);
  conv_i_p32(2, &w, &h);
  // The new size has to be stored before the branches below, since the scroll bars and the zoom to
  // fit work on the window's rectangle.
  ge->winRect[2] = w;
  ge->winRect[3] = h;
  geJavaSetWindowSize(ge, w, h);
  if (PixedState* px = pxStateOf(ge)) {
    PXdoSize(ge, px, 0);
  } else {
    newScrollBars(ge, 0, 1);
    if (ge->zoomToFit) {
      grZoomToFit(ge, 0, 0);
      geModifyWin(ge);
      // Fitting changes the zoom and the view, so the bars set before it are done again.
      newScrollBars(ge, 0, 0);
    }
  }
  geSetPointerCursor(ge);
  return nullptr;
}
