// The active text: a document edits the text of at most one thing at a time, in its
// edit record (textEdit). The thing is brought up to date when editing ends or a
// caller asks for a snapshot. Here editing starts and ends, the cursor record is kept
// and drawn, and the record follows the window when it scrolls or zooms.
#include <algorithm>
#include <cstring>

#include <gtk/gtk.h>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtedit.h"
#include "cvtview.h"
#include "gedocflags.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "gedraw.h"
#include "gemarks.h"
#include "getextedit.h"
#include "getools.h"
#include "kvtdisplay.h"
#include "kvtext.h"

namespace {

constexpr int kPokeTextSelection = 10204;

bool outliner(const GE* ge) { return ge->docKind == 2 && ge->presView == 5; }

// A GTK widget has no window until it is realized, so this can be null; the drawing functions
// below then do nothing.
GdkDrawable* workDrawable(GE* ge) {
  auto* w = static_cast<GtkWidget*>(getDrawableFromGEWorkWindow(ge));
  return w && GTK_IS_WIDGET(w) ? w->window : nullptr;
}

const int32_t* clipOf(GE* ge, int32_t out[4]) {
  const int32_t* r = ge->clipRectPtr ? ge->clipRectPtr : ge->workRect;
  // Inclusive corners become an origin with width and height: left 10 and right 19 give a width of
  // 10.
  out[0] = r[0], out[1] = r[1], out[2] = std::abs(r[2] - r[0] + 1), out[3] = std::abs(r[3] - r[1] + 1);
  return out;
}

void freeError(char* err) {
  if (err) freeErrString(err);
}

// The undo step that lets the edit be taken back: a copy of the thing as it was.
void recordEditUndo(GE* ge, thing* t) {
  setUndo(ge, 4, 1);
  // Only a member of the paint list is copied; for a thing that is not in it, the undo step is
  // opened without a copy.
  const int at = objIndex(ge, t);
  if (const GroupData* g = geMembers(ge->paintList); g && at >= 0 && at < g->count)
    copyThingToUndoList(ge, at, g->members[at]);
}

void cursorAtTextLocation(GE* ge) {
  // The cursor point is kept in document units, but indexAtPoint is given view coordinates, so it
  // is converted first.
  const Point device{geDocToViewX(ge, ge->textCursor[0]), geDocToViewY(ge, ge->textCursor[1])};
  const int index = indexAtPoint(&ge->textEdit, device);
  geSetCursorPos(ge, index, index);
}

// The thing's outer box with the page origin taken off, the form in which terminateTextEdit joins
// it to the area to redraw.
Extent shiftedOuter(GE* ge, const thing* t) {
  Extent e = t->bounds;
  e.left -= ge->pageOriginX, e.right -= ge->pageOriginX;
  e.top -= ge->pageOriginY, e.bottom -= ge->pageOriginY;
  return e;
}

}  // namespace

int32_t geGetCursorPos(GE* ge, Kvtext* text, int32_t index, Point* out) {
  Point p{};
  pointAtIndex(text, index, &p);
  out->x = geViewToDocX(ge, p.x);
  out->y = geViewToDocY(ge, p.y);
  return out->y;
}

// The one place that keeps cursorIndex and textCursor in step: entries 0 and 1 are the document
// point, 2 and 3 the selection's ends, 4 the column. The point comes from the laid-out text, so
// after a change of text, zoom or position the layout must be built first.
int32_t geSetCursorPos(GE* ge, int32_t index, int32_t otherEnd) {
  Kvtext* text = &ge->textEdit;
  text->edit.cursorIndex = index;
  ge->textCursor[2] = index;
  ge->textCursor[3] = otherEnd;
  int ws = 0, we = 0, ls = 0, le = 0;
  getWordIndices(text, index, &ws, &we, &ls, &le);
  // The column counts from the line's start: index 17 on a line starting at 12 gives 5. Moves up
  // and down use it to find their place on the next line.
  ge->textCursor[4] = index - ls;
  Point p{};
  geGetCursorPos(ge, text, index, &p);
  ge->textCursor[0] = p.x, ge->textCursor[1] = p.y;
  return p.y;
}

void geStartTextEdit(GE* ge, thing* t, Kvtext* text) {
  int colour = 0;
  const NamedColor* erase = nullptr;
  // The colour is an index into the first colour map; outside that map's range the edit starts
  // with a null erase colour.
  if (grGetTextEraseColor(ge, t, &colour) && ge->cmapCount > 0 && ge->cmaps && colour >= 0 &&
      colour < ge->cmaps[0].count)
    erase = &ge->cmaps[0].entries[colour];
  kvtStartEdit(text, nullptr, nullptr, erase);
  geWindowHooks().gJavaClearForText(ge, t);
  geWindowHooks().geSetRulerIndentInfo(ge);
}

thing* initTextEdit(GE* ge, int32_t x, int32_t y) {
  // An edit already under way is returned as it is, so the given point does not move its cursor.
  if (ge->activeText) return ge->activeText;
  if (thing* t = atText(ge, {x, y})) {
    // The undo copy is taken before the thing becomes active, while it still holds the text from
    // before the edit.
    recordEditUndo(ge, t);
    ge->activeText = t;
  } else {
    const int32_t r[4] = {ge->dragStart.x, ge->dragStart.y, ge->dragPoint.x, ge->dragPoint.y};
    createNewTxtbox(ge, ge->tool, r);
  }
  // createNewTxtbox reports through activeText, so a null here means that no box was made.
  if (!ge->activeText) return nullptr;
  // The edit record has to be filled before indexAtPoint can search it for the clicked character.
  tInitTextEdit(ge, ge->activeText, &ge->textEdit, 1, 0);
  const Point device{geDocToViewX(ge, x), geDocToViewY(ge, y)};
  const int index = indexAtPoint(&ge->textEdit, device);
  geSetCursorPos(ge, index, index);
  geStartTextEdit(ge, ge->activeText, &ge->textEdit);
  gePokeDialogs(ge, kPokeTextSelection, nullptr);
  return ge->activeText;
}

thing* textEditThing(GE* ge, thing* t, int32_t index, int32_t otherEnd, int recordUndo) {
  if (!t) return nullptr;
  if (const TemplateData* td = gePlaceholder(t)) {
    static constexpr int kTyped[] = {1, 2, 6, 8, 9, 11, 14};
    if (std::find(std::begin(kTyped), std::end(kTyped), td->placeholderKind) != std::end(kTyped))
      if (thing* text = tGetTemplateText(ge, t, 1)) t = text;
    // The flag marks a text that stands for its holder: terminateTextEdit then passes the marking
    // on to a placeholder, and tIsActive answers for the holder too.
    if (t->kind == TEXTBOX) t->flags[3] |= F3_TEXT_CHILD;
  } else if (t->kind == RECTANGLE) {
    thing* text = rectText(ge, t);
    if (!text) return nullptr;
    t = text;
    t->flags[3] |= F3_TEXT_CHILD;
  }
  // A thing that is not a text is handed back without starting an edit, so a non-null result does
  // not prove that one is active.
  if (t->kind != TEXTBOX) return t;
  if (recordUndo) recordEditUndo(ge, t);
  if (ge->activeText && ge->activeText != t) terminateTextEdit(ge);
  // When the same text is edited again, its old record is given to dkvtext before tInitTextEdit
  // fills it anew.
  if (ge->activeText == t) dkvtext(&ge->textEdit);
  ge->activeText = t;
  tInitTextEdit(ge, t, &ge->textEdit, 1, 0);
  if (index < 0 || otherEnd < 0) {
    cursorAtTextLocation(ge);
  } else {
    const int n = ge->textEdit.length;
    // Indices past the end are cut to the text length, so a large number puts the cursor at the
    // end.
    geSetCursorPos(ge, std::min(index, n), std::min(otherEnd, n));
  }
  geStartTextEdit(ge, t, &ge->textEdit);
  gePokeDialogs(ge, kPokeTextSelection, nullptr);
  return t;
}

thing* terminateTextEdit(GE* ge) {
  // The ruler is reset even when no text is active.
  geWindowHooks().geReSetRulerIndentInfo(ge);
  thing* t = ge->activeText;
  if (!t) return nullptr;
  thing* result = t;
  Kvtext* text = &ge->textEdit;
  int32_t field[4] = {0, 0, 0, 0};
  kvtGetFieldBounder(text, field);
  // The field comes as origin and size, while an extent has inclusive corners: x 10 with width 5
  // covers 10 to 14.
  Extent area{field[0], field[1], field[0] + field[2] - 1, field[1] + field[3] - 1};
  const Extent outer = shiftedOuter(ge, t);
  unionVector(ge, &area, &outer, &area);
  if (text->length > 0 || t->npaths > 0) {
    snapshotTextEdit(ge, text, t, 1);
  } else {
    const int at = objIndex(ge, t);
    if (at >= 0) removeFromPaintList(ge, at);
    // The area grows by each box the thing had or leaves behind, so that the single rePicture at
    // the end covers them all.
    const Extent gone = shiftedOuter(ge, t);
    unionVector(ge, &area, &gone, &area);
    ge->activeText = nullptr;
    // The empty text goes with its place; nothing may point at it afterwards.
    for (thing** p : {&ge->downThing, &ge->primaryThing, &ge->stuckThing, &ge->lastMade, &ge->newThing})
      if (*p == t) *p = nullptr;
    // A placeholder's text is taken off the page but not disposed of.
    if (!(t->flags[1] & F1_TEMPLATED)) disposeThing(ge, t, 1);
    result = nullptr;
  }
  // Highlight and cursor are lifted through textEdit and textCursor, so both calls must come
  // before the record is released and zeroed.
  geLiftHilite(ge);
  geLiftTextCursor(ge);
  dkvtext(text);
  std::memset(text, 0, sizeof *text);
  gfree(ge, ge->pendingTextAttrs);
  ge->pendingTextAttrs = nullptr;
  thing* holder = nullptr;
  if (result) {
    // An ordinary text is marked once its edit ends. A placeholder's text gives its mark to the
    // holder if that is on the page, else it is marked itself. The text of a rectangle gets no
    // mark here.
    if (!(t->flags[3] & F3_TEXT_CHILD)) {
      if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 1);
    } else if (t->flags[1] & F1_TEMPLATED) {
      holder = tGetTextTemplate(ge, t);
      if (holder && objIndex(ge, holder) >= 0) {
        if (t->flags[0] & F0_SELECTED) markPart(ge, t, 1, 0);
        if (!(holder->flags[0] & F0_SELECTED)) markPart(ge, holder, 1, 1);
      } else {
        holder = nullptr;
        if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 1);
      }
    }
  }
  ge->activeText = nullptr;
  // A prompt's holder leaves the page when its edit ends, and the caller gets null although the
  // text had content.
  if (holder && (t->flags[1] & kThingPrompt)) {
    const int at = objIndex(ge, holder);
    if (holder->flags[0] & F0_SELECTED) markPart(ge, holder, 1, 0);
    if (at >= 0) removeFromPaintList(ge, at);
    const Extent gone = shiftedOuter(ge, holder);
    unionVector(ge, &area, &gone, &area);
    result = nullptr;
  }
  if (area.right != area.left) {
    const int32_t r[4] = {area.left, area.top, area.right, area.bottom};
    rePicture(ge, 1, r);
  }
  ge->drawFlags |= kDrawTextEnded;
  // Does nothing unless the edit scrolled the view; it comes last, after the page has been
  // redrawn.
  geScrollBackFromText(ge);
  return result;
}

// The point is handed out in document units, the form geRestartTextEdit takes. Without an edit it
// is the insertion point and the result is 0. In the outline view the edit goes on and out is not
// written.
int geSuspendTextEdit(GE* ge, Point* out) {
  if (!ge->activeText) {
    out->x = ge->textCursor[0], out->y = ge->textCursor[1];
    return 0;
  }
  if (outliner(ge)) return 1;
  // The point is refreshed before terminateTextEdit clears the record it is computed from.
  geSetCursorPos(ge, ge->textCursor[2], ge->textCursor[3]);
  out->x = ge->textCursor[0], out->y = ge->textCursor[1];
  terminateTextEdit(ge);
  return 1;
}

void geRestartTextEdit(GE* ge, Point at) {
  thing* t = initTextEdit(ge, at.x, at.y);
  if (!t) return;
  if (tIsBounded(ge, t)) {
    markPrim(ge, 13, 15);
    if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
  } else {
    markPrim(ge, 1, 15);
    if (ge->textEdit.length > 0 && !(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
  }
}

int geZoomTextEdit(GE* ge, int32_t oldZoomX, int32_t oldZoomY, int32_t newZoomX, int32_t newZoomY, int32_t dx,
                   int32_t dy, int32_t width, int32_t height) {
  if (!ge->activeText) return 0;
  if (dx == 0 && dy == 0 && oldZoomX == newZoomX && oldZoomY == newZoomY) return 1;
  if (outliner(ge)) return 1;
  Kvtext* text = &ge->textEdit;
  geLiftTextCursor(ge);
  Point p{};
  kvtGetPos(text, &p);
  int fixed = 0;
  // A fixed field width is taken off for the move and put back afterwards; a text without one gets
  // its bounds from the given width and height instead.
  const bool hasWidth = kvtResetFieldWidth(text, &fixed) != 0;
  if (hasWidth) kvtRemoveFieldWidth(text);
  kvtTextEditCleared(text);
  // The position scales with the zoom and is then shifted: x 300 from zoom 1000 to 2000 with dx
  // -50 becomes 550. The product is formed in 64 bits because it can exceed 32, and a zero old
  // zoom skips the division.
  if (oldZoomX && oldZoomY) {
    p.x = int32_t(int64_t(newZoomX) * p.x / oldZoomX);
    p.y = int32_t(int64_t(newZoomY) * p.y / oldZoomY);
  }
  p.x += dx, p.y += dy;
  setPos(text, p);
  if (hasWidth)
    kvtSetFieldWidth(text, fixed);
  else
    kvtUpdateBounder(text, width, height);
  freeError(constructForPrint(text));
  geSetCursorPos(ge, ge->textCursor[2], ge->textCursor[3]);
  text->edit.layoutFlags |= 1;
  return 1;
}

int geShiftTextEdit(GE* ge, int32_t dx, int32_t dy, int32_t width, int32_t height) {
  if (!ge->activeText) return 0;
  if (dx == 0 && dy == 0) return 1;
  // Equal zooms leave the position unscaled, so only the shift takes effect.
  return geZoomTextEdit(ge, 1000, 1000, 1000, 1000, dx, dy, width, height);
}

void updateTextEditBounder(GE* ge, thing* t, int mode) {
  if (!tIsActive(ge, t)) return;
  tInitTextBounder(ge, ge->activeText, &ge->textEdit, mode);
  // The indices stay the same; the call recomputes the column and document point from the changed
  // layout.
  geSetCursorPos(ge, ge->textCursor[2], ge->textCursor[3]);
}

void geSnapshotTextEdit(GE* ge, int store) {
  if (!ge->activeText || outliner(ge)) return;
  // An empty text without a frame is not put on the page: ending the edit drops it.
  if (ge->textEdit.length == 0 && !tIsBounded(ge, ge->activeText)) store = 0;
  snapshotTextEdit(ge, &ge->textEdit, ge->activeText, store);
}

void geDrawTextCursor(GE* ge, Kvtext* text, int mode) {
  GdkDrawable* d = ge->shell ? workDrawable(ge) : nullptr;
  if (!d) return;
  int32_t clip[4];
  kvtDrawTextCursor(ge->shell, d, text, clipOf(ge, clip), text->edit.cursorIndex, mode,
                    (text->edit.editFlags & 4) ? 1 : 0);
}

void geLiftTextCursor(GE* ge) {
  GdkDrawable* d = ge->shell ? workDrawable(ge) : nullptr;
  if (d) kvtLiftTextCursor(ge->shell, d, &ge->textEdit);
}

void geHiliteText(GE* ge, Kvtext* text, int32_t start, int32_t count) {
  GdkDrawable* d = ge->shell ? workDrawable(ge) : nullptr;
  if (d && count > 0) kvtHiliteText(ge->shell, d, text, start, count);
}

void geLiftHilite(GE* ge) {
  const int32_t a = ge->textCursor[2], b = ge->textCursor[3];
  if (a == b || (ge->textFlags & kTextKeepHilite)) return;
  // Lifting makes the same call as highlighting, so it has to run while textCursor still holds the
  // range that was shown.
  geHiliteText(ge, &ge->textEdit, std::min(a, b), std::abs(b - a));
}

void tDrawNewText(GE* ge, thing* t) {
  // Things are compared by id, so a copy carrying the active text's id is accepted too.
  if (!t || !ge->activeText || t->id != ge->activeText->id || outliner(ge)) return;
  drawTextBounder(ge, t, 1);
  Kvtext* text = &ge->textEdit;
  kvtSetZoom(text, ge->zoomX, ge->zoomY);
  text->edit.layoutFlags |= 0x10;
  geDispTx(ge, text);
  text->edit.layoutFlags &= ~0x10u;
  // Highlight and cursor come after the text, which would otherwise be drawn over them.
  const int32_t a = ge->textCursor[2], b = ge->textCursor[3];
  if (a != b) geHiliteText(ge, text, std::min(a, b), std::abs(b - a));
  geDrawTextCursor(ge, text, 0);
}

int tIsActive(GE* ge, const thing* t) {
  const thing* active = ge->activeText;
  if (!t || !active) return 0;
  // When the active text stands for a holder, a question about the holder is turned into one about
  // its text: the placeholder's part or the rectangle's attached text.
  if (active->flags[3] & F3_TEXT_CHILD) {
    if (const TemplateData* td = gePlaceholder(t)) t = td->part ? td->part : t;
    else if (t->kind == RECTANGLE) t = rectText(ge, const_cast<thing*>(t)) ? rectText(ge, const_cast<thing*>(t)) : t;
  }
  // An id of 0 never counts as a match; such things are equal only by pointer.
  return t == active || (t->id != 0 && t->id == active->id) ? 1 : 0;
}
