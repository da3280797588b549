// The repaint queues of a document: what is to be erased and what to be drawn when
// the command ends, and the device area a flush repaints.
#include <algorithm>

#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "kvtext.h"

namespace {

constexpr uint8_t kUnshown = 0x01;  // thingFlags3: queued for erasing
constexpr uint8_t kQueued = 0x80;   // thingFlags2: queued for drawing
constexpr uint8_t kDrawingSuspended = 0x02;  // drawFlags

thing* standIn(thing* t) {
  const TemplateData* td = gePlaceholder(t);
  return td && td->part ? td->part : t;
}

}  // namespace

namespace {

// Marks a thing in one of the queues, once, and adds what stands for it to the
// queue's area; the thing that stands for it, or null when nothing was queued.
thing* enqueue(GE* ge, thing* t, uint8_t& flags, uint8_t bit, Extent& area, Extent& bounds, int32_t& count) {
  if ((flags & bit) || (ge->drawFlags & kDrawingSuspended)) return nullptr;
  flags |= bit;
  t = standIn(t);
  unionExtents(ge, t, &area, &bounds, count == 0);
  count++;
  return t;
}

}  // namespace

void setUNSHOWN(GE* ge, thing* t) {
  if (!t) return;
  t = enqueue(ge, t, t->flags[2], kUnshown, ge->eraseArea, ge->eraseBounds, ge->eraseCount);
  // The text engine forgets what it drew of the text being edited.
  if (t && t->kind == TEXTBOX && t == ge->activeText) {
    if (ge->docKind == 2 && ge->presView == 5 && ge->outlineEdit && ge->outlineEdit->text)
      kvtClearOldText(ge->outlineEdit->text);
    else
      kvtClearOldText(&ge->textEdit);
  }
}

void setSHOWN(GE* ge, thing* t) {
  if (t) enqueue(ge, t, t->flags[1], kQueued, ge->drawArea, ge->drawBounds, ge->drawCount);
}

void geRepaintArea(GE* ge, const Extent* area, int32_t* out) {
  if (ge->clipRectPtr) {
    std::copy(ge->clipRectPtr, ge->clipRectPtr + 4, out);
    return;
  }
  int32_t r[4] = {area->left, area->top, area->right, area->bottom};
  vectToVp(ge, r);
  if (!(ge->renderFlags & 0x40)) {
    r[0] -= 2 * ge->handleSizeX, r[2] += 2 * ge->handleSizeX;
    r[1] -= 2 * ge->handleSizeY, r[3] += 2 * ge->handleSizeY;
  }
  const int32_t* w = ge->winRect;
  out[0] = r[2] >= r[0] && w[0] < r[0] ? r[0] : w[0];
  out[1] = r[3] >= r[1] && w[1] < r[1] ? r[1] : w[1];
  out[2] = std::min(r[2], w[2]);
  out[3] = std::min(r[3], w[3]);
  // An area outside the window ends up empty.
  if (out[2] < out[0]) out[0] = out[2];
  if (out[3] < out[1]) out[1] = out[3];
}
