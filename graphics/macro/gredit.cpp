// The editing macro functions that run the filing, marking, duplicating, arranging
// and delete commands by sub-command, and the modified state and zoom of a view.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gealign.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "geextrude.h"
#include "gefile.h"
#include "gelayers.h"
#include "gemerge.h"
#include "geopen.h"
#include "gemarks.h"
#include "gepage.h"
#include "gesel.h"
#include "geshell.h"
#include "getextedit.h"
#include "getools.h"
#include "geudo.h"
#include "gevertex.h"
#include "gestroke.h"
#include "grgfx.h"
#include "geview.h"
#include "grmacro.h"
#include "pxstate.h"
#include "pxstate.h"
#include "gexfer.h"

namespace {

// The null part stands for the whole picture rather than one object. Callers that redraw later
// pass 0 for draw, so the marks do not flash in between.
void refreshMarks(GE* ge, int draw = 1) { markPart(ge, nullptr, 1, draw); }
void redraw(GE* ge) {
  setPalette(ge, 0);
  doPicture(ge, 1);
}
void selectionTool(GE* ge) { markPrim(ge, 0, 0); }
bool inSorter(const GE* ge) { return ge->docKind == 2 && ge->presView == 3; }
constexpr int kUndoPageInsert = 32;

// A failed save or revert names the document as its title does.
char* pathError(GE* ge, int code) { return code ? grErrorString(ge, code, grDocumentName(ge)) : nullptr; }

}  // namespace

// The answer goes out through result as a one-element array, -1 for modified and 0 for unmodified;
// the returned pointer carries only an error message, and null means success.
char* grGetModified(GE* ge, KelData, KelData* result) {
  *result = KvAddIntToArray(KvMakeArray(1), 0, grDocumentModified(ge) ? -1 : 0);
  return nullptr;
}

// Zoom is held in tenths of a percent, so 1000 is reported as 100. The integer division drops the
// fraction: 1255 gives 125. Only the horizontal zoom is reported.
char* grGetZoom(GE* ge, KelData, KelData* result) {
  *result = KvMakeIntData(ge->zoomX / 10);
  return nullptr;
}

// Changes the zoom while keeping the document point at the middle of the window where it was, as
// far as the clamps at zero allow. The centre has to be worked out from the old zoom before the
// new one is stored.
char* grSetRez(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // Arguments are percentages and become tenths, so 12.5 is stored as 125. Each axis defaults to
  // 100 percent on its own: a missing second element does not copy the first.
  const int zoomX = KvIsArray(args) && KvArraySize(args) > 0 ? int(grNumberArg(args, 0, 100) * 10) : 1000;
  const int zoomY = KvIsArray(args) && KvArraySize(args) > 1 ? int(grNumberArg(args, 1, 100) * 10) : 1000;
  ge->session.zoomFlags &= ~0x20u;
  // With tool 1 or 13 current or chosen, the text edit is closed and the marks dropped while the
  // old zoom still holds. View 5 is exempt.
  if ((ge->tool == 1 || ge->tool == 13 || ge->chosenTool == 1 || ge->chosenTool == 13) && ge->presView != 5) {
    terminateTextEdit(ge);
    noMarks(ge, 1, 1);
    selectionTool(ge);
  }
  statMsg(ge, 23574, 0);
  const int64_t width = int64_t(ge->winRect[2] - ge->winRect[0]), height = int64_t(ge->winRect[3] - ge->winRect[1]);
  // With viewX 100, a window 800 wide and zoom 2000, the window shows 400 units and the centre is
  // 300. Going to zoom 1000 shows 800 units, so the new origin would be -100 and is held at 0. The
  // 64-bit width keeps the product from overflowing.
  const int64_t centreX = ge->viewX + width * 1000 / std::max(1, ge->zoomX) / 2;
  const int64_t centreY = ge->viewY + height * 1000 / std::max(1, ge->zoomY) / 2;
  // The floor of 100 is 10 percent. It also catches zero and negative requests, which would
  // otherwise reach the divisions below.
  ge->zoomX = std::max(100, zoomX);
  ge->zoomY = std::max(100, zoomY);
  rezImages(ge);
  const int64_t spanX = width * 1000 / ge->zoomX, spanY = height * 1000 / ge->zoomY;
  // The sorter goes back to the page origin instead of keeping its centre, and a presentation in
  // view 5 keeps the origin it had.
  if (inSorter(ge)) {
    ge->viewX = ge->pageOriginX;
    ge->viewY = ge->pageOriginY;
  } else if (!(ge->docKind == 2 && ge->presView == 5)) {
    ge->viewX = int32_t(std::max<int64_t>(0, centreX - spanX / 2));
    ge->viewY = int32_t(std::max<int64_t>(0, centreY - spanY / 2));
  }
  updateScrollArea(ge, nullptr);
  // Keeps the far edge within the 128000-unit range: origin 127500 with span 800 becomes 127200. A
  // span wider than the range gives a negative origin, which the last step turns into 0.
  const auto clampScroll = [](int64_t origin, int64_t span) {
    if (origin + span > 127999) origin = 128000 - span;
    return int32_t(std::max<int64_t>(0, origin));
  };
  // Only the scroll bar positions take the upper limit here; viewX and viewY themselves are left
  // as computed.
  geSetHScrollPos(ge, clampScroll(ge->viewX, spanX));
  geSetVScrollPos(ge, clampScroll(ge->viewY, spanY));
  gePokeDialogs(ge, 10230, nullptr);
  geJavaZoomInfo(ge);
  geSetRulerInfo(ge);
  return nullptr;
}

// A missing or unknown sub-command falls to the default, which saves and stays in the document.
// Each command's code is gathered and turned into a message once, at the end; zero gives null.
char* grDoFiling(GE* ge, KelData args, KelData*) {
  refreshMarks(ge);
  int code = 0;
  switch (grIntArg(args, 0, -1)) {
    case 1: code = exitNoSave(ge); break;
    case 2: code = deleteDoc(ge); break;
    case 3: {
      // The flag is read before noExitNoSave because it is compared with the state afterwards; the
      // title is rebuilt only when the read-only state has changed.
      const uint8_t readOnly = ge->fileRec.flags & kGeFileReadOnly;
      code = noExitNoSave(ge);
      if (code == 0) {
        setPalette(ge, 0);
        doPicture(ge, 1);
        if ((ge->fileRec.flags & kGeFileReadOnly) != readOnly) grUpdateTitle(ge);
      }
      break;
    }
    case 4: code = exitSave(ge); break;
    default: code = noExitSave(ge, 1); break;
  }
  return pathError(ge, code);
}

// Any open text edit is closed before the marks change. A missing or unknown sub-command marks
// everything.
char* grDoMarking(GE* ge, KelData args, KelData*) {
  terminateTextEdit(ge);
  setUndo(ge, 0, 0);
  switch (grIntArg(args, 0, -1)) {
    case 1: unMarkAll(ge); break;
    case 2: markLast(ge); break;
    case 3: revMark(ge); break;
    case 4: markType(ge); break;
    case 5: markNext(ge); break;
    case 6: markPrev(ge); break;
    default: markAll(ge); break;
  }
  selectionTool(ge);
  setPalette(ge, 0);
  geJavaSelectionChange(ge);
  return nullptr;
}

// In the sorter the selection consists of slides, so whole slides are copied; elsewhere the marked
// objects are copied and the picture is redrawn.
char* grSingleDuplicate(GE* ge, KelData, KelData*) {
  if (inSorter(ge)) {
    copyMarkedSlides(ge);
  } else {
    refreshMarks(ge);
    selectionTool(ge);
    copyMarked(ge);
    redraw(ge);
  }
  geJavaSelectionChange(ge);
  return nullptr;
}

namespace {

}  // namespace

// Expresses a factor as a fraction whose larger term is 32767, so both terms stay within 16 bits.
// A factor of 2 gives 32767/16383 and 0.5 gives 16383/32767. A negative factor puts its sign on
// the smaller term. A factor of 0 gives a zero numerator, and one above 32767 a zero denominator,
// so callers must test for zero terms.
void grScaleRatio(double factor, int32_t* numerator, int32_t* denominator) {
  if (factor < -1 || factor > 1) {
    *numerator = 32767;
    *denominator = int32_t(32767 / factor);
  } else {
    *numerator = int32_t(32767 * factor);
    *denominator = 32767;
  }
}

namespace {

// Tells whether a copy has collapsed to nothing. A line is judged by its first two points, because
// a horizontal or vertical line has a flat extent yet is still visible; other kinds need both
// width and height.
bool degenerate(const thing* t) {
  const Extent& e = t->extent;
  if (t->kind == LINE && t->npaths > 0 && t->paths[0].npts >= 2)
    return t->paths[0].pts[0].x == t->paths[0].pts[1].x && t->paths[0].pts[0].y == t->paths[0].pts[1].y;
  return e.right == e.left || e.bottom == e.top;
}

// The copy's corner (x1, y1) on the device: an open side counts as its opposite.
Point corner(GE* ge, const thing* t) {
  // This is a copy of the extent, so closing the open sides does not alter the object.
  Extent e = t->extent;
  if (e.right == INT32_MAX) e.right = e.left;
  if (e.bottom == INT32_MAX) e.bottom = e.top;
  // The sides are sorted first, so a mirrored extent still yields its top left corner. vectToVp
  // converts the four values in place.
  int32_t r[4] = {std::min(e.left, e.right), std::min(e.top, e.bottom), std::max(e.left, e.right),
                  std::max(e.top, e.bottom)};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

}  // namespace

// Takes exactly six elements: count, x and y offset, x and y scale, and angle in degrees. Each
// copy is made from the one before, so the steps add up: three copies with an x offset of 10 land
// at 10, 20 and 30, and a scale of 2 gives sizes 2, 4 and 8 times the original.
char* grArrayDuplicate(GE* ge, KelData args, KelData*) {
  if (!KvIsArray(args) || KvArraySize(args) != 6 || grIntArg(args, 0, 0) <= 0) return grMessageString(ge, 23602);
  const int count = grIntArg(args, 0, 0);
  if (inSorter(ge)) {
    selectionTool(ge);
    if (noObjs(ge, 23557)) return nullptr;
    grRestorePageInfo(ge);
    setUndo(ge, kUndoPageInsert, 1);
    ge->stateFlags |= 0x08;
    int made = 0;
    const GroupData* g = geMembers(ge->paintList);
    // Slides are taken from last to first, so pages inserted after one slide do not shift the
    // slides still to be handled.
    for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
      const int page = g->members[i] && (g->members[i]->flags[0] & F0_SELECTED) ? slidePage(g->members[i]) : -1;
      // An unselected member has page -1 and skips the loop. A nonzero code from the insertion
      // ends the copies of this slide only; the walk goes on to the next.
      for (int pass = 0; page >= 0 && pass < count && geCopyInsertPage(ge, page, 0) == 0; pass++, made++)
        addPositionToUndoList(ge, page + 1);
    }
    if (made) {
      grUpdatePagelist(ge);
      drawScreen(ge);
    }
    geJavaSelectionChange(ge);
    return nullptr;
  }
  // The offset is scaled to device units to match what corner returns: 72 dots at zoom 2000 become
  // 144. The product is formed in 64 bits before the division.
  const int32_t ox = int32_t(int64_t(grUnitsToDots(ge, grNumberArg(args, 1, 0))) * ge->zoomX / 1000);
  const int32_t oy = int32_t(int64_t(grUnitsToDots(ge, grNumberArg(args, 2, 0))) * ge->zoomY / 1000);
  // Converts degrees to radians, so 90 becomes about 1.5708.
  const double angle = grNumberArg(args, 5, 0) * 0.017453292519943295;
  const float cosine = float(std::cos(angle)), sine = float(std::sin(angle));
  selectionTool(ge);
  if (noObjs(ge, 23557)) return nullptr;
  setUndo(ge, kUndoAppend, 1);
  noMarks(ge, 0, 1);
  const int n = geMembers(ge->paintList)->count;
  ge->stateFlags |= 0x08;
  int32_t numX, denX, numY, denY;
  grScaleRatio(grNumberArg(args, 3, 1), &numX, &denX);
  grScaleRatio(grNumberArg(args, 4, 1), &numY, &denY);
  // This is the view's shared transform record, which updatePart reads. The scale, rotate and move
  // steps below each set the fields they need and neutralise those of the step before, or a scale
  // or turn would be applied twice.
  GeTransform& x = ge->cvt.xform;
  std::vector<thing*> kept;
  for (int i = 0; i < n; i++) {
    thing* t = geMembers(ge->paintList)->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED)) continue;
    thing* source = t;
    // For a filled placeholder the part inside it is copied, not the placeholder.
    if (TemplateData* td = gePlaceholder(t); td && td->part) source = td->part;
    // The original gives up its selection here; the finished copies are marked at the end instead.
    t->flags[0] = uint8_t((t->flags[0] & ~(F0_SELECTED | kPointEdit)) | F0_SAVED_MARK);
    updateMarkCounts(ge, t, 0);
    for (int pass = 0; pass < count; pass++) {
      thing* copy = tCopy(ge, source, 1, 0, 0, 1);
      if (!copy) break;
      if (copy->flags[2] & F2_CHART_PART) clearChartFlags(ge, copy);
      copy->flags[0] &= uint8_t(~(F0_SELECTED | F0_SAVED_MARK));
      // A zero term cannot describe a usable scale, so the copy is disposed of before any
      // transform is applied.
      if (!numX || !denX || !numY || !denY) {
        disposeThing(ge, copy, 1);
        continue;
      }
      // Scaling runs about the zero point and so moves the object. The corner is measured before
      // and after, so that the final move can put it back.
      const Point before = corner(ge, copy);
      x.fromX = x.fromY = x.toX = x.toY = 0;
      x.scaleNumX = numX, x.scaleDenX = denX, x.scaleNumY = numY, x.scaleDenY = denY;
      updatePart(ge, copy, 1);
      calcExtents(ge, copy);
      const Point after = corner(ge, copy);
      const int32_t dx1 = before.x - after.x, dy1 = before.y - after.y;
      int32_t centre[4] = {copy->extent.left, copy->extent.top, copy->extent.right, copy->extent.bottom};
      vectToVp(ge, centre);
      // Rotation uses equal from and to points at the middle of the scaled extent, so the copy
      // turns on the spot. The scale is set to 1/1 and flag 0x02 is on for this step only.
      x.rotA = cosine, x.rotB = sine, x.rotD = cosine;
      x.flags |= 0x02;
      x.fromX = x.toX = int32_t((int64_t(centre[0]) + centre[2]) / 2);
      x.fromY = x.toY = int32_t((int64_t(centre[1]) + centre[3]) / 2);
      x.scaleNumX = x.scaleDenX = x.scaleNumY = x.scaleDenY = 1;
      updatePart(ge, copy, 0);
      x.flags &= ~0x02u;
      x.rotA = 1, x.rotB = 0, x.rotD = 1;
      x.fromX = x.fromY = 0;
      // If scaling took the corner from 100 to 200, dx1 is -100, and with an offset of 10 the move
      // is -90, leaving it at 110. The shift was measured before the rotation, so the turn stays
      // centred on the object.
      x.toX = dx1 + ox, x.toY = dy1 + oy;
      updatePart(ge, copy, 1);
      calcExtents(ge, copy);
      if (degenerate(copy)) {
        disposeThing(ge, copy, 1);
        continue;
      }
      kept.push_back(copy);
      // The next pass starts from this copy, which is what makes offset, scale and angle
      // accumulate. A discarded copy never becomes the source.
      source = copy;
    }
  }
  // Copies join the paint list only after the loop over it has finished, so the loop never meets
  // its own results. The undo counter rises once for each copy added.
  for (thing* c : kept) {
    tAddToPaintList(ge, c, -1, 1);
    incrementUndoCounter(ge);
  }
  resizeGroup(ge, ge->paintList);
  calcExtents(ge, ge->paintList);
  for (thing* c : kept) drawPart(ge, c, 0);
  doPicture(ge, 0);
  // Marking comes after the picture has been drawn, so the marks are put on top of the finished
  // copies.
  for (thing* c : kept) markPart(ge, c, 1, 1);
  gr_set_doc_modify_flag(ge);
  geJavaSelectionChange(ge);
  return nullptr;
}

// Sub-command 0, a missing one and unknown values all group the marked objects.
char* grDoArranging(GE* ge, KelData args, KelData*) {
  refreshMarks(ge);
  switch (grIntArg(args, 0, 0)) {
    case 1: ungroupMarked(ge, 0); break;
    case 2: markToBack(ge); break;
    case 3: markToFront(ge); break;
    case 4: markBackward(ge); break;
    case 5: markFrontward(ge); break;
    case 6: composeMarked(ge); break;
    case 7: uncomposeMarked(ge); break;
    case 8: associateMarked(ge); break;
    case 9: unassociateMarked(ge); break;
    default: groupMarked(ge); break;
  }
  redraw(ge);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grDelete(GE* ge, KelData, KelData*) {
  if (inSorter(ge)) {
    grRestorePageInfo(ge);
    // The old value is put back rather than cleared, so suppression already in force outside this
    // call survives. The screen is drawn once, after all the marked slides are gone.
    const int suppressed = ge->drawingSuppressed;
    ge->drawingSuppressed = 1;
    delMarkedSlides(ge);
    ge->drawingSuppressed = suppressed;
    drawScreen(ge);
  } else {
    refreshMarks(ge);
    delMarked(ge);
    doPicture(ge, 1);
  }
  updateScrollArea(ge, nullptr);
  setPalette(ge, 0);
  geJavaSelectionChange(ge);
  return nullptr;
}

// ---- transforms, reshaping, alignment, hiding, parts and modes ----------------------

namespace {

constexpr size_t kNameBuffer = 1024;  // the parts' name buffer
constexpr uint8_t kModeRotateBit = 0x08, kModeShearBit = 0x10;

// Zero means success and gives a null message.
char* messageOrNull(GE* ge, int code) { return code ? grMessageString(ge, code) : nullptr; }

// A part's name from element 0: refused, as a name the parts cannot take (23625), when
// it would not fit the 1,024-character buffer the name goes through.
bool partName(KelData args, std::string* name) {
  const char* text = grTextArg(args, 0);
  *name = text ? text : "";
  // The longest accepted name has 1,023 bytes, which leaves room for the terminating zero. A
  // missing name passes as an empty one.
  return name->size() < kNameBuffer;
}

}  // namespace

// The flips run at once through new_align, as a single step that both saves undo and redraws. Any
// other value sets up rotation through setRot instead.
char* grDoTransform(GE* ge, KelData args, KelData*) {
  refreshMarks(ge);
  switch (grIntArg(args, 0, -1)) {
    case 1: new_align(ge, kFlipX, 1, 1); break;
    case 2: new_align(ge, kFlipY, 1, 1); break;
    default:
      markPrim(ge, 0, 1);
      setRot(ge);
      break;
  }
  redraw(ge);
  return nullptr;
}

char* grDoDataChanging(GE* ge, KelData args, KelData*) {
  refreshMarks(ge);
  switch (grIntArg(args, 0, -1)) {
    case 1:
      selectionTool(ge);
      ellShape(ge);
      redraw(ge);
      break;
    case 2:
      selectionTool(ge);
      polyShape(ge);
      redraw(ge);
      break;
    case 3:
      selectionTool(ge);
      // The pixel window is drawn only when editImage reports that it has something to edit.
      if (editImage(ge)) PXdrawWindow(ge, nullptr);
      redraw(ge);
      break;
    case 4:
      if (ge->docKind == 2 && ge->presView == 5) break;
      // The same command opens and closes text editing: with active text it ends the edit,
      // otherwise it opens the text box with element 1 as its argument.
      if (geGetActiveText(ge)) {
        terminateTextEdit(ge);
        selectionTool(ge);
      } else {
        textboxEdit(ge, grIntArg(args, 1, 0));
      }
      break;
    default:
      smoothStrokes(ge);
      redraw(ge);
      break;
  }
  textMsg(ge, nullptr);
  geJavaSelectionChange(ge);
  return nullptr;
}

// Missing position elements count as 0, which means left and top. A caller that wants no alignment
// on an axis must pass a value outside 0 to 5, such as -1.
char* grDoAligning(GE* ge, KelData args, KelData*) {
  const int sizeMatch = grIntArg(args, 0, -1);
  const bool sameWidth = grIntArg(args, 1, 0) != 0, sameHeight = grIntArg(args, 2, 0) != 0;
  const int horizontal = grIntArg(args, 3, 0), vertical = grIntArg(args, 4, 0);
  // Matching sizes needs two marked objects. Spreading and equal gaps need three, since with two
  // there is nothing between the outer ones to move. The test comes before any change.
  if (((sameWidth || sameHeight) && ge->markCount <= 1) || ((horizontal == 4 || horizontal == 5) && ge->markCount <= 2) ||
      ((vertical == 4 || vertical == 5) && ge->markCount <= 2))
    return grMessageString(ge, 23565);
  static constexpr int kHorizontal[6] = {kAlignLeft, kAlignCentre, kAlignRight, kSideBySide, kSpreadX, kGapsX};
  static constexpr int kVertical[6] = {kAlignTop, kAlignMiddle, kAlignBottom, kStacked, kSpreadY, kGapsY};
  // Size changes are queued ahead of positions, so alignment works on the final sizes. Same width
  // with horizontal 1 and vertical -1 queues two kinds: the first call saves undo and the second
  // redraws. An empty list changes nothing.
  std::vector<int> kinds;
  if (sizeMatch == 0 || sizeMatch == 1) kinds.push_back(sizeMatch == 0 ? kWidthToHeight : kHeightToWidth);
  if (sameWidth) kinds.push_back(kSameWidth);
  if (sameHeight) kinds.push_back(kSameHeight);
  if (horizontal >= 0 && horizontal <= 5) kinds.push_back(kHorizontal[horizontal]);
  if (vertical >= 0 && vertical <= 5) kinds.push_back(kVertical[vertical]);
  // One undo step for them all: the first saves it, the last redraws.
  for (size_t i = 0; i < kinds.size(); i++) new_align(ge, kinds[i], i == 0, i + 1 == kinds.size());
  return nullptr;
}

char* grDoHiding(GE* ge, KelData args, KelData*) {
  refreshMarks(ge);
  switch (grIntArg(args, 0, -1)) {
    case 1: hideUnMarked(ge); break;
    case 2: revealAll(ge); break;
    case 3: markReveal(ge); break;
    case 4: lockMarked(ge); break;
    case 5: unlockMarked(ge); break;
    case 6: unlockAll(ge); break;
    default: hideMarked(ge); break;
  }
  // The hidden count is brought up to date after the command and before the redraw.
  countHidden(ge);
  redraw(ge);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grLoadParts(GE* ge, KelData args, KelData*) {
  const char* path = grTextArg(args, 0);
  // A nonzero code leaves at once with its message, so the undo state and the dialogs change only
  // after a successful load.
  if (const int code = xLibrary(ge, path)) return grMessageString(ge, code);
  setUndo(ge, 0, 1);
  gePokeDialogs(ge, 10212, nullptr);
  return nullptr;
}

char* grCreatePart(GE* ge, KelData args, KelData*) {
  std::string name;
  if (!partName(args, &name)) return grMessageString(ge, 23625);
  return messageOrNull(ge, createUDO(ge, name.c_str(), grIntArg(args, 1, 0) != 0));
}

char* grChangePart(GE* ge, KelData args, KelData*) {
  std::string name;
  if (!partName(args, &name)) return grMessageString(ge, 23625);
  const int code = modifyUDO(ge, name.c_str(), grIntArg(args, 1, 0) != 0);
  // A code of 1 ends quietly without a message, unlike grCreatePart, where any nonzero code is
  // reported.
  return code > 1 ? grMessageString(ge, code) : nullptr;
}

char* grSortParts(GE* ge, KelData, KelData*) {
  refreshMarks(ge);
  sortUDO(ge);
  redraw(ge);
  return nullptr;
}

char* grDelPart(GE* ge, KelData, KelData*) {
  refreshMarks(ge);
  deleteUDO(ge);
  redraw(ge);
  return nullptr;
}

char* grGetNinParts(GE* ge, KelData, KelData* result) {
  int count = 0;
  countUDO(ge, &count);
  *result = KvMakeIntData(count);
  return nullptr;
}

// The index counts from zero. Outside the list the result is left untouched and no error is
// returned.
char* grGetPartName(GE* ge, KelData args, KelData* result) {
  const int i = grIntArg(args, 0, -1);
  if (i < 0 || i >= ge->udoCount || !ge->udos) return nullptr;
  const UserObject& u = ge->udos[i];
  std::string name;
  // Copying stops at the stored length or at a zero, whichever comes first, and keeps the low byte
  // of each character. A null name gives an empty string.
  for (int k = 0; u.name && k < u.nameLength && u.name[k]; k++) name += char(u.name[k] & 0xFF);
  *result = KvMakeStrData(int(name.size()), name.c_str());
  return nullptr;
}

// The result is filled in either way: with nothing made yet it holds 0, and a message is returned
// as well.
char* grGetNewestPart(GE* ge, KelData, KelData* result) {
  KelData out = KvMakeArray(1);
  KvAddIntToArray(out, 0, ge->lastMade ? ge->lastMade->id : 0);
  *result = out;
  return ge->lastMade ? nullptr : grMessageString(ge, 23610);
}

char* grCutCopyPaste(GE* ge, KelData args, KelData*) {
  const int sub = grIntArg(args, 0, -1);
  // Unknown sub-commands do nothing here, not even a redraw; there is no default action.
  if (sub < 0 || sub > 4) return nullptr;
  GE* source = nullptr;
  // The graphic is checked before the marks are touched, so a missing or unusable one returns its
  // message with the view unchanged.
  if (sub == 4) {
    source = KvIsArray(args) && KvArraySize(args) > 1 && !KvIsNullWord(KvArrayElement(args, 1))
                 ? KvGFXFromData(KvArrayElement(args, 1))
                 : nullptr;
    if (!source) return grMessageString(ge, 23575);
  }
  // The marks are taken down without a redraw: the command's own redraw shows them.
  refreshMarks(ge, 0);
  switch (sub) {
    case 0: xCopyMarked(ge); break;
    case 1: xMoveMarked(ge); break;
    case 2: xPaste(ge); textMsg(ge, nullptr); break;
    case 3: xImport(ge); break;
    default:
      // In a presentation element 2 names the placeholder the graphic fills.
      xGFX(ge, source, ge->docKind == 2 ? grIntArg(args, 2, 0) : 0);
      break;
  }
  redraw(ge);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grRotateExact(GE* ge, KelData args, KelData*) {
  return messageOrNull(ge, rotateExact(ge, grNumberArg(args, 0, 0)));
}

// A missing factor counts as 1.0, which leaves that axis at its size.
char* grScaleExact(GE* ge, KelData args, KelData*) {
  return messageOrNull(ge, scaleExact(ge, grNumberArg(args, 0, 1.0), grNumberArg(args, 1, 1.0)));
}

// Moves the marked objects by a distance, not to a place. A missing or null element leaves its
// axis still. At zoom 500, 36 dots become 18 device units; fractions are cut, and when both axes
// come to 0 no move or undo step is made.
char* grMoveExact(GE* ge, KelData args, KelData*) {
  GeTransform& x = ge->cvt.xform;
  x.fromX = x.fromY = 0;
  const bool hasX = KvIsArray(args) && KvArraySize(args) > 0 && !KvIsNullWord(KvArrayElement(args, 0));
  const bool hasY = KvIsArray(args) && KvArraySize(args) > 1 && !KvIsNullWord(KvArrayElement(args, 1));
  x.toX = hasX ? int32_t(grUnitsToDots(ge, grNumberArg(args, 0, 0)) * (ge->zoomX / 1000.0)) : 0;
  x.toY = hasY ? int32_t(grUnitsToDots(ge, grNumberArg(args, 1, 0)) * (ge->zoomY / 1000.0)) : 0;
  if (x.toX || x.toY) {
    new_align(ge, kMoveBy, 1, 1);
    gePokeDialogs(ge, 10201, nullptr);
  }
  return nullptr;
}

// An unknown sub-command changes no constraint, but the document is still flagged as modified and
// redrawn.
char* grSetConstraints(GE* ge, KelData args, KelData*) {
  refreshMarks(ge, 0);
  switch (grIntArg(args, 0, -1)) {
    case 1:
      ge->forcedHandle = 10;
      selectionTool(ge);
      break;
    case 2:
      ge->forcedHandle = 5;
      selectionTool(ge);
      break;
    case 3:
      ge->aidFlags |= 0x10;
      statMsg(ge, 23612, 0);
      selectionTool(ge);
      break;
    case 4:
      ge->aidFlags |= 0x20;
      resetStrokeHandler(ge);
      break;
    default: break;
  }
  setPalette(ge, 0);
  gr_set_doc_modify_flag(ge);
  doPicture(ge, 1);
  return nullptr;
}

char* grNativePaste(GE*, KelData, KelData*) { return nullptr; }

// Works on exactly two objects: the primary one and the first other selected member in paint list
// order. Further marked objects are ignored.
char* grLerp(GE* ge, KelData args, KelData*) {
  if (ge->markCount <= 1 || !ge->primaryThing) return nullptr;
  thing* other = nullptr;
  if (GroupData* g = geMembers(ge->paintList))
    for (int i = 0; i < g->count && !other; i++)
      if (g->members[i] && g->members[i] != ge->primaryThing && (g->members[i]->flags[0] & F0_SELECTED))
        other = g->members[i];
  if (other) lerp(ge, grIntArg(args, 0, -1), ge->primaryThing, other);
  return nullptr;
}

char* grShear(GE* ge, KelData, KelData*) {
  ge->modeFlags |= kModeRotateBit | kModeShearBit;
  markPrim(ge, 0, 1);
  ge->pointStrokeJob = 0;
  ge->pointStrokeFollows = 1;
  resetStrokeHandler(ge);
  // Nothing is sheared yet: shearMarked is installed as the edit function for the stroke that
  // follows.
  ge->editFunc = shearMarked;
  refreshMarks(ge);
  redraw(ge);
  statMsg(ge, 23611, 0);
  return nullptr;
}

// Pixel editing, path editing and text editing are tested in that order, and only the first one
// found is ended.
char* grEndEdits(GE* ge, KelData args, KelData*) {
  char* error = nullptr;
  if (ge->modeFlags & kGeModePixels) {
    PXshutDown(ge, ge->pxState, grIntArg(args, 0, 0));
    // For this kind of document, leaving pixel editing also closes it: changes are saved if there
    // are any, the quit flag is set and a dummy event is queued.
    if (ge->docKind == 1) {
      if (ge->fileRec.modFlags & kGeModified) error = pathError(ge, noExitSave(ge, 1));
      ge->exitFlags |= kGeExitQuit;
      grQueueDummy(ge);
    }
  } else if (ge->modeFlags & kGeModePath) {
    refreshMarks(ge);
    selectionTool(ge);
    unMarkAll(ge);
    ge->modeFlags &= uint8_t(~kGeModePath);
  } else if (geGetActiveText(ge)) {
    selectionTool(ge);
  }
  geJavaSelectionChange(ge);
  return error;
}

char* grUndo(GE* ge, KelData, KelData*) {
  // The current mode is ended before the undo runs, and in the sorter the page information is
  // restored first as well.
  killMode(ge);
  if (inSorter(ge)) grRestorePageInfo(ge);
  undoLast(ge);
  updateScrollArea(ge, nullptr);
  setPalette(ge, 0);
  geJavaSelectionChange(ge);
  return nullptr;
}
