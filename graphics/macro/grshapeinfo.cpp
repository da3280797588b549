// The shape dialogs' functions: the special geometry of the marked ellipses,
// rectangles and regular polygons (a value is reported only when every marked
// object of the kind has it), the image information of a pixel-image document, a
// new image with the pixel editor started on it, the dropper and the selection of
// characters in the text being edited.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "cvtimage.h"
#include "cvtstate.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gelayers.h"
#include "gemarks.h"
#include "gesel.h"
#include "geshell.h"
#include "getextedit.h"
#include "geview.h"
#include "grattrkel.h"
#include "grmacro.h"
#include "kvvalue.h"
#include "pxstate.h"

namespace {

// A missing argument and an argument list that is not an array both read as KV_NULL, so callers
// need only one null test and never index past the end.
KelData arg(KelData args, int i) { return KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL; }

// The selected flag alone is not enough: a thing that tNotSelectable rules out does not count as
// marked even with the flag set. Null slots are accepted and give false.
bool marked(GE* ge, thing* t) { return t && (t->flags[0] & F0_SELECTED) && !tNotSelectable(ge, t); }

// The marked objects of a kind of the top-level list, in list order.
void eachMarked(GE* ge, int kind, const std::function<void(thing*, int)>& visit) {
  GroupData* g = geMembers(ge->paintList);
  // The visitor also gets the position in the list, because changeMarked hands it to
  // copyThingToUndoList. A null group ends the loop at once.
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] && g->members[i]->kind == kind && marked(ge, g->members[i])) visit(g->members[i], i);
}

// [v0, v1, ...] where each element is kept only while every object gives the same.
KelData agreed(GE* ge, int kind, int count, const std::function<double(thing*, int)>& value, bool numbers) {
  // Ellipses with the pairs 0, 900 and 0, 1800 keep element 0 as 0, while element 1 is flagged in
  // differs and left out of the result.
  std::vector<std::optional<double>> v(static_cast<size_t>(count));
  std::vector<bool> differs(size_t(count), false);
  bool any = false;
  eachMarked(ge, kind, [&](thing* t, int) {
    for (int k = 0; k < count; k++) {
      const double x = value(t, k);
      // The first object supplies the reference values. The flag any flips only after the inner
      // loop, so that all of its elements are stored before comparing starts.
      if (!any) v[size_t(k)] = x;
      else if (v[size_t(k)] && *v[size_t(k)] != x) differs[size_t(k)] = true;
    }
    any = true;
  });
  // No marked object of the kind gives null, which callers can tell from an array whose elements
  // all disagree.
  if (!any) return KV_NULL;
  KelData a = KvMakeArray(count);
  for (int k = 0; k < count; k++) {
    if (differs[size_t(k)] || !v[size_t(k)]) continue;
    if (numbers) KvAddFloatToArray(a, k, *v[size_t(k)]);
    else KvAddIntToArray(a, k, int(*v[size_t(k)]));
  }
  return a;
}

// Unchecked cast: the thing's kind must already be known. Here eachMarked filters by kind before
// its visitors use these helpers.
EllData* ellOf(thing* t) { return static_cast<EllData*>(t->data); }
RectData* rectOf(thing* t) { return static_cast<RectData*>(t->data); }

// Changes each marked, movable object the filter admits, recorded for undo.
void changeMarked(GE* ge, int kind, const std::function<bool(thing*)>& admit, const std::function<void(thing*)>& change) {
  eachMarked(ge, kind, [&](thing* t, int i) {
    // The order matters. The undo copy must hold the old state, and the thing is hidden while its
    // old geometry is still in place. Only after the change are the extents recomputed, and then
    // it is drawn.
    if (tNotMovable(ge, t) || !admit(t)) return;
    copyThingToUndoList(ge, i, t);
    hidePart(ge, t);
    change(t);
    calcExtents(ge, t);
    drawPart(ge, t, 0);
  });
}

}  // namespace

char* grGetEllInfo(GE* ge, KelData, KelData* result) {
  *result = agreed(ge, ELLIPSE, 2, [](thing* t, int k) { return double(k ? ellOf(t)->endAngle : ellOf(t)->startAngle); },
                   false);
  return nullptr;
}

char* grSetEllInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData a1 = arg(args, 0), a2 = arg(args, 1);
  // Returning here keeps a call with nothing to change from reaching setUndo or setting the modify
  // flag.
  if (ge->markedEllipses <= 0 || (KvIsNullWord(a1) && KvIsNullWord(a2))) return nullptr;
  setUndo(ge, 4, 1);
  // Ellipses and regular polygons share the kind ELLIPSE and differ by sides: 0 is an ellipse,
  // above 0 a polygon. The filter keeps polygons untouched here.
  changeMarked(ge, ELLIPSE, [](thing* t) { return ellOf(t)->sides == 0; },
               [&](thing* t) {
                 // A null argument leaves its angle as it was; a negative one is stored as 0.
                 if (!KvIsNullWord(a1)) ellOf(t)->startAngle = std::max(0, KvIntFromDataPtr(a1));
                 if (!KvIsNullWord(a2)) ellOf(t)->endAngle = std::max(0, KvIntFromDataPtr(a2));
               });
  gr_set_doc_modify_flag(ge);
  doPicture(ge, 0);
  return nullptr;
}

char* grGetRectInfo(GE* ge, KelData, KelData* result) {
  *result = agreed(ge, RECTANGLE, 3,
                   [ge](thing* t, int k) {
                     const RectData* r = rectOf(t);
                     // Radii are stored in dots and reported in the document's units; scaleCorners
                     // is passed through unconverted.
                     return k == 0 ? double(r->scaleCorners) : grDotsToUnits(ge, k == 1 ? r->radiusX : r->radiusY);
                   },
                   true);
  // agreed writes all three elements as floats, so the first is rewritten as an integer. Both null
  // tests are needed: nothing marked, or rectangles that disagree on it.
  if (!KvIsNullWord(*result) && !KvIsNullWord(KvArrayElement(*result, 0)))
    KvAddIntToArray(*result, 0, int(KvFloatFromArray(*result, 0)));
  return nullptr;
}

char* grSetRectInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // Unlike the ellipse setter, this one takes no partial change: all three values must be given.
  if (KvIsNullWord(arg(args, 0)) || KvIsNullWord(arg(args, 1)) || KvIsNullWord(arg(args, 2))) return nullptr;
  const int scale = KvIntFromArray(args, 0);
  const int32_t rx = std::max(0, grUnitsToDots(ge, KvFloatFromArray(args, 1)));
  const int32_t ry = std::max(0, grUnitsToDots(ge, KvFloatFromArray(args, 2)));
  if (ge->markedRects + ge->markedRoundRects <= 0) return nullptr;
  setUndo(ge, 4, 1);
  changeMarked(ge, RECTANGLE, [](thing*) { return true; },
               [&](thing* t) {
                 rectOf(t)->scaleCorners = scale;
                 rectOf(t)->radiusX = rx;
                 rectOf(t)->radiusY = ry;
               });
  doPicture(ge, 0);
  return nullptr;
}

char* grGetRPolyInfo(GE* ge, KelData, KelData* result) {
  *result = agreed(ge, ELLIPSE, 2, [](thing* t, int k) { return double(k ? ellOf(t)->sides : ellOf(t)->startAngle); },
                   false);
  return nullptr;
}

char* grSetRPolyInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData a1 = arg(args, 0), a2 = arg(args, 1);
  int angle = KvIsNullWord(a1) ? 0 : KvIntFromDataPtr(a1);
  if (angle < 0) angle = 0;
  // 7300 becomes 100, while 7200 is still stored as given.
  if (angle > 7200) angle %= 3600;
  // Sides are held to 3 through 99, so 2 becomes 3 and 150 becomes 99. The 0 for a null argument
  // is never stored, since the change below tests a2 again.
  const int sides = KvIsNullWord(a2) ? 0 : std::clamp(KvIntFromDataPtr(a2), 3, 99);
  setUndo(ge, 4, 1);
  if (ge->markedRegularPolys <= 0 || (KvIsNullWord(a1) && KvIsNullWord(a2))) return nullptr;
  changeMarked(ge, ELLIPSE, [](thing* t) { return ellOf(t)->sides > 0; },
               [&](thing* t) {
                 if (!KvIsNullWord(a1)) ellOf(t)->startAngle = angle;
                 if (!KvIsNullWord(a2)) ellOf(t)->sides = sides;
               });
  doPicture(ge, 0);
  return nullptr;
}

namespace {

// Every marked, movable polyline turned into a curve or back, as one data change.
char* changeCurvature(GE* ge, KelData* result, bool curve) {
  *result = KV_NULL;
  setUndo(ge, 4, 1);
  gr_set_doc_modify_flag(ge);
  // Going through changeMarked gets the extents recomputed once the curve has been added or
  // removed.
  changeMarked(ge, POLYLINE, [](thing*) { return true; },
               [&](thing* t) { curve ? addCurveToThing(ge, t) : removeCurveFromThing(ge, t); });
  doPicture(ge, 0);
  return nullptr;
}

}  // namespace

char* grAddCurvature(GE* ge, KelData, KelData* result) { return changeCurvature(ge, result, true); }
char* grDeleteCurvature(GE* ge, KelData, KelData* result) { return changeCurvature(ge, result, false); }

char* grGetImInfo(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  const GroupData* g = geMembers(ge->paintList);
  // Answers only when the image is the sole member of the top-level list; otherwise the result
  // stays null.
  if (ge->docKind != 1 || !g || g->count != 1 || !g->members[0] || g->members[0]->kind != IMAGE) return nullptr;
  const auto* im = static_cast<const ImageData*>(g->members[0]->data);
  KelData a = KvMakeArray(4);
  KvAddIntToArray(a, 0, im->width);
  KvAddIntToArray(a, 1, im->height);
  // These two slots are the ones grSetImInfo writes.
  KvAddIntToArray(a, 2, im->spare[0]);
  KvAddIntToArray(a, 3, im->spare[1]);
  *result = a;
  return nullptr;
}

char* grSetImInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  GroupData* g = geMembers(ge->paintList);
  if (!g || g->count != 1 || !g->members[0] || g->members[0]->kind != IMAGE) return nullptr;
  auto* im = static_cast<ImageData*>(g->members[0]->data);
  const KelData a = arg(args, 0), b = arg(args, 1);
  // Null resets the slot to 0 here instead of leaving it unchanged.
  im->spare[0] = KvIsNullWord(a) ? 0 : KvIntFromDataPtr(a);
  im->spare[1] = KvIsNullWord(b) ? 0 : KvIntFromDataPtr(b);
  return nullptr;
}

char* grCreateNewImage(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (KvIsNullWord(arg(args, 0)) || KvIsNullWord(arg(args, 1)) || KvIsNullWord(arg(args, 2))) return nullptr;
  const int w = KvIntFromArray(args, 0), h = KvIntFromArray(args, 1);
  // Any nonzero third argument gives depth 8, zero gives depth 1.
  const int depth = KvIntFromArray(args, 2) ? 8 : 1;
  if (w <= 0 || h <= 0 || pxSizeRefused(depth, w, h)) return nullptr;
  CvtState st;
  mlInit(ge, &st);
  st.imgWidth = w;
  st.imgHeight = h;
  thing* t = CvtImageThing(ge, &st, depth, ge->viewX, ge->viewY);
  // Cleanup comes before the null test so that the conversion state is also released when no image
  // could be made.
  mlCleanupCvt(ge, &st);
  if (!t) return nullptr;
  auto* im = static_cast<ImageData*>(t->data);
  // The colour map number is used as an index, so it must lie below cmapCount; number 0 is
  // skipped.
  if (depth == 8 && im->cmapNumber > 0 && im->cmapNumber < ge->cmapCount) create_cmap(ge, &ge->cmaps[im->cmapNumber]);
  finImage(ge, t, 0, 0, 0, 0);
  PXselectTool(ge, 20011);
  t->flags[0] |= F0_SELECTED;
  if (subEditImage(ge, t)) PXdrawWindow(ge, nullptr);
  if (ge->shell) setPalette(ge, 0);
  doPicture(ge, 1);
  return nullptr;
}

char* grAttrToDropper(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  GetAttrsForKel(ge, &ge->dropperAttr);
  return nullptr;
}

char* grAttrFromDropper(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  // SetAttrsForKel works on a local copy, so the stored dropper attributes cannot be altered
  // through its pointer.
  ThingAttr a = ge->dropperAttr;
  SetAttrsForKel(ge, &a);
  if (ge->shell) setPalette(ge, 0);
  gePokeDialogs(ge, 10204, nullptr);
  return nullptr;
}

char* grSelectCharacters(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData first = arg(args, 0), count = arg(args, 1);
  if (KvIsNullWord(first) || KvIsNullWord(count)) return nullptr;
  // Macro positions count from 1 and the editor's from 0: first 1 with count 3 passes 0 and 3.
  geSelectChars(ge, KvIntFromDataPtr(first) - 1, KvIntFromDataPtr(count));
  return nullptr;
}

char* grFitTextToPath(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  if (pxStateOf(ge)) return nullptr;
  // Exactly two marked objects, one of them a text box without a frame.
  GroupData* g = geMembers(ge->paintList);
  std::vector<int> picked;
  bool freeText = false;
  for (int i = 0; g && i < g->count; i++)
    if (marked(ge, g->members[i])) {
      // List positions are kept instead of pointers because the undo copy below needs the
      // position.
      picked.push_back(i);
      if (g->members[i]->kind == TEXTBOX && !isaBoundedTextbox(ge, g->members[i])) freeText = true;
    }
  if (picked.size() != 2 || !freeText) return nullptr;
  // The text is the text box (the second when both are), the path the other.
  int text = -1, shape = -1;
  // With two free text boxes at 2 and 5, text is first 2, then 2 moves to shape and text becomes
  // 5. With one text box the order in the list does not matter. An unmovable object is skipped,
  // which leaves an index at -1 and ends the call below.
  for (int i : picked) {
    thing* t = g->members[i];
    if (tNotMovable(ge, t)) continue;
    if (t->kind == TEXTBOX && !isaBoundedTextbox(ge, t)) {
      if (text >= 0 && shape < 0) shape = text;
      text = i;
    } else if (shape < 0) {
      shape = i;
    }
  }
  if (text < 0 || shape < 0 || text == shape) return nullptr;
  path along{};
  // Both exits after extraction must call this. The path starts zeroed, so nctl can be read even
  // when extraction fails.
  const auto release = [&] {
    gfree(ge, along.pts);
    if (along.nctl > 0) gfree(ge, along.ctl);
  };
  // A path without points is refused even if extraction reports success.
  if (!extractPath(ge, g->members[shape], &along) || along.npts < 1) {
    release();
    return nullptr;
  }
  // Reached only once a usable path is in hand. Only the text box is copied for undo; the other
  // object just lends its outline.
  setUndo(ge, 4, 1);
  copyThingToUndoList(ge, text, g->members[text]);
  fit_text_to_path(ge, g->members[text], &along);
  release();
  return nullptr;
}
