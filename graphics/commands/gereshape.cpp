// The interactive modes the Transform and Data menus enter: rotation about a centre
// the next press sets, reshape of the first marked outline (its vertices, or an
// ellipse's four handles, become the handles) and editing the text of the first
// marked text box, placeholder or shape.
#include "gevertex.h"

#include <utility>

#include "cvt_text.h"
#include "cvtedit.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "gelayers.h"
#include "gemarks.h"
#include "gesel.h"
#include "getextedit.h"
#include "sshape.h"

namespace {

constexpr uint8_t kPointEditFlag = 0x08;  // flags[0]: the thing shows its vertices
constexpr int32_t kRotateLimit = 23000;

// The thing must be selected, selectable and unlocked. With outline set, five kinds qualify that
// are polylines or strokes or get converted; without it an ellipse alone does, and it stays an
// ellipse.
bool eligible(GE* ge, thing* t, int outline) {
  if (!t || !(t->flags[0] & F0_SELECTED) || tNotSelectable(ge, t) || lockedPart(ge, t)) return false;
  if (!outline) return t->kind == ELLIPSE;
  return t->kind == POLYLINE || t->kind == STROKE || t->kind == LINE || t->kind == RECTANGLE || t->kind == ELLIPSE;
}

}  // namespace

// Returns 1 when nothing is marked. A selection over the limit in either direction gets a message
// and 0, the same result as a rotation that was started.
int setRot(GE* ge) {
  if (noObjs(ge, 23559)) return 1;
  int32_t w = 0, h = 0;
  markedSize(ge, &w, &h);
  if (w > kRotateLimit || h > kRotateLimit) {
    statMsg(ge, 23570, 1);
    return 0;
  }
  subRot(ge);
  return 0;
}

int subShape(GE* ge, int outline) {
  GroupData* g = geMembers(ge->paintList);
  thing* t = nullptr;
  int index = -1;
  for (int i = 0; g && i < g->count && !t; i++)
    if (eligible(ge, g->members[i], outline)) t = g->members[i], index = i;
  if (!t) {
    statMsg(ge, outline ? 23566 : 23567, 1);
    return ge->markCount;
  }
  // A thing already showing its vertices gets no second undo step or conversion.
  if (!(t->flags[0] & kPointEditFlag)) {
    setUndo(ge, 4, 1);
    // The copy must precede thingToPoly, or undo would bring back the polyline instead of the
    // line, rectangle or ellipse.
    copyThingToUndoList(ge, index, t);
    if (t->kind == LINE || t->kind == RECTANGLE || (outline && t->kind == ELLIPSE)) thingToPoly(ge, t);
    t->flags[0] |= kPointEditFlag;
    ge->stateFlags |= kStateDeferred;
    hidePart(ge, t);
    drawPart(ge, t, 0);
    t->flags[0] |= kThingGhost;
    doPicture(ge, 0);
  }
  // The path mode toggles: a call while it is on drops the marks and leaves it, a call while it is
  // off enters it with the selection kept.
  if (ge->modeFlags & kGeModePath) {
    markPart(ge, nullptr, 1, 0);
    markPrim(ge, 0, 0);
    unMarkAll(ge);
    ge->modeFlags &= uint8_t(~kGeModePath);
  } else {
    ge->modeFlags |= kGeModePath;
  }
  countMarks(ge);
  return ge->markCount;
}

int polyShape(GE* ge) { return subShape(ge, 1); }
int ellShape(GE* ge) { return subShape(ge, 0); }

// Walks back from the end of the paint list and edits the first marked thing that has text,
// passing over the rest. With create set, a shape lacking a text box is given one.
void textboxEdit(GE* ge, int create) {
  GroupData* g = geMembers(ge->paintList);
  for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
    thing* c = g->members[i];
    if (!c || !(c->flags[0] & F0_SELECTED) || tNotSelectable(ge, c) || lockedPart(ge, c)) continue;
    thing* text = c;
    if (TemplateData* td = gePlaceholder(c)) {
      text = td->part;
    } else if (c->kind == RECTANGLE) {
      auto* r = static_cast<RectData*>(c->data);
      if (r && !r->textBox && create) {
        r->textBox = makeTextBox(ge);
      }
      text = r ? r->textBox : nullptr;
    }
    if (!text || (text->kind != TEXTBOX && text->kind != STXTBOX)) continue;
    if (c->kind == RECTANGLE) modify_text_extent_from_parent(ge, c, text);
    setUndo(ge, 4, 1);
    copyThingToUndoList(ge, i, c);
    unMarkAll(ge);
    textEditThing(ge, c, 0, 0, 1);
    thing* active = geGetActiveText(ge);
    thing* parent = active ? tGetTextParent(ge, active) : nullptr;
    if (!parent) parent = active;
    if (!parent) return;
    if (tIsBounded(ge, parent)) {
      markPrim(ge, 13, 1);
      active->flags[0] |= kPointEditFlag;
    } else {
      markPrim(ge, 1, 1);
      // Unbounded text that is still empty stays unmarked; a bounded box is marked even when
      // empty.
      if (ge->textEdit.length == 0) return;
    }
    markPart(ge, parent, 1, 1);
    return;
  }
}

// Gives the box the shape's text region as bounds, then shifts the extent's top and left by the
// text's placement. The box is left alone unless it is a TEXTBOX and the shape a RECTANGLE owning
// a text box.
void modify_text_extent_from_parent(GE* ge, thing* shape, thing* box) {
  auto* r = shape && shape->kind == RECTANGLE ? static_cast<RectData*>(shape->data) : nullptr;
  auto* d = box && box->kind == TEXTBOX ? static_cast<TextboxData*>(box->data) : nullptr;
  if (!r || !r->textBox || !d) return;
  ShapePath* sp = getAutoShapePath(ge, shape, &shape->flags[0], 0);
  if (!sp) return;
  Extent e = sp->text;
  if (e.left > e.right) std::swap(e.left, e.right);
  if (e.top > e.bottom) std::swap(e.top, e.bottom);
  box->bounds = box->extent = e;
  // The text's own size, as laid out; a box not framed yet (a layout of six points or
  // fewer) takes its frame from this layout.
  Kvtext k;
  tInitTextEdit(ge, box, &k, 1, 0);
  int32_t b[4] = {0, 0, 0, 0};
  if (char* err = getOverallBounder(&k, 0, -1, b)) freeErrString(err);
  // Reads the live layout, so it has to come before dkvtext.
  if (d->bounder.npts <= 6) snapshotTextBounder(ge, &k, box);
  kvtZoomBounder(&k, b);
  dkvtext(&k);
  const int64_t w = int64_t(e.right) - e.left, h = int64_t(e.bottom) - e.top, textW = b[2], textH = b[3];
  // For a region from 100 to 500 and text 100 high, the top becomes 250 when centred (100 + 200 -
  // 50) and 400 at the bottom. The horizontal cases below work alike.
  if (d->vertPlacement == 1) box->extent.top = int32_t(e.top + h / 2 - textH / 2);
  if (d->vertPlacement == 2) box->extent.top = int32_t(e.bottom - textH);
  const int justify = int(box->attr.w[TA_HOR_JUST]);
  if (justify == 1) box->extent.left = int32_t(e.left + w / 2 - textW / 2);
  if (justify == 2) box->extent.left = int32_t(e.right - textW);
  // The shape path is this function's to release, its paths before the record that points to them.
  if (sp->npaths > 0) disposePaths(ge, sp->npaths, sp->paths);
  gfree(ge, sp);
}
