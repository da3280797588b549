// The pointer's shape over the document window.
#include "dspointer.h"

#include <gdk/gdk.h>
#include <strings.h>

#include <cstring>

#include <string>

#include "dscoords.h"
#include "dshit.h"
#include "dsmain.h"
#include "kvcursors.h"
#include "kvvalue.h"
#include "wpbead.h"
#include "wpfldstruct.h"
#include "wpinset.h"
#include "wpmacrofield.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpstatus.h"
#include "wptable.h"
#include "xlt.h"

namespace {

// Macro buttons that follow a link rather than run a command.
constexpr const char* kLinkMacros[] = {"WP_HYPERLINK@",         "WP_HTML_HYPERLINK@", "WP_HELP_HYPERLINK@",
                                       "HELP_LAUNCH_TUTORIAL@", "HELP_POP_UP@",       "HELP_HYPERLINK@",
                                       "BOOK_HYPERLINK@"};

// Null never matches, not even another null, so callers can pass a missing field argument straight
// in. Letter case is ignored.
bool sameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

bool isLinkMacro(const char* name) {
  for (const char* n : kLinkMacros)
    if (sameName(name, n)) return true;
  return false;
}

// The inner box of a rectangle in document pixels, shrunk by the sensitivity.
struct Box {
  // Left, top, width and height. Points outside this box but near the rectangle count as being on
  // its border.
  int L, T, W, H;
};
// Each side moves in by s, and the size never drops below 1, so a tiny rectangle still has an
// interior. With x = 100, w = 200 and s = 5 the box runs from 105 for 190 pixels: 103 is on the
// left border and 297 on the right.
Box innerBox(int x, int y, int w, int h, int s) { return {x + s, y + s, std::max(1, w - 2 * s), std::max(1, h - 2 * s)}; }

bool cursorInFrame(WPX* wp, int frameBead) {
  // Only the start of the selection is tested, against bounds that include both end beads. Frame
  // bead 0 means no frame and gives false.
  int first = 0, last = 0;
  return frameBead && EdGetFrameBounds(wp, frameBead, &first, &last) && wp->selStart.bead >= first &&
         wp->selStart.bead <= last;
}

// A document variable whose value is a list of choices.
bool listVariable(WPX* wp, const char* id) {
  return id && *id && KvIsArray(WpGetDocVar(wp, id));
}

// The application type decides first, and the subtype is looked at only when that type is not
// listed. Subtype 8 then gives "Bitmap", while 5, a gap in the table, and anything outside 1 to 10
// give "Object".
const char* objectKindName(int appType, int subtype) {
  switch (appType) {
    case 35: return "HTML";
    case 66: return "GIF";
    case 84: return "JPEG";
    case 200: return "Corvex Dedir";
    case 201: return "Corvex Graphics";
    case 203: return "Corvex Spreadsheet";
    case 206: return "Corvex Bitmap";
    default: break;
  }
  static const char* const bySubtype[] = {nullptr, "Dedir",     "Graphics", "Spreadsheet", "Macro", nullptr,
                                          "Equation", "Query", "Bitmap",   "HTML",        "SlideShow"};
  if (subtype > 0 && subtype <= 10 && bySubtype[subtype]) return bySubtype[subtype];
  return "Object";
}

// Index 0 stands for no field, and the class is checked before the bead is read as a field start.
// Callers can therefore pass the result of a failed lookup and test for null.
const EdFieldStartBead* fieldAt(WPX* wp, int index) {
  return index > 0 && index < wp->numBeads && WpClassOf(wp, index) == ED_FIELD_START
             ? WpBead<EdFieldStartBead>(wp, index)
             : nullptr;
}

// The link a macro button leads to: its "-pass" values are the anchor and then
// the file.
std::string linkText(const EdFieldStartBead* f) {
  // For the arguments WP_HYPERLINK@, -pass, sec2, -pass, doc the anchor is sec2 and the file doc,
  // which gives "doc#sec2". An anchor of a single space counts as empty and leaves just "doc".
  std::string anchor, file;
  int values = 0;
  // The bound keeps a value after each "-pass", so a trailing "-pass" is ignored. The inner ++k
  // steps over the value, so a value that itself reads "-pass" is not taken for another option.
  for (int k = 1; k + 1 < f->numArgs; ++k) {
    const char* a = EdFieldArg(f, k);
    if (!a || std::strcmp(a, "-pass") != 0) continue;
    const char* v = EdFieldArg(f, ++k);
    if (!v) continue;
    if (values == 0) anchor = std::strcmp(v, " ") == 0 ? "" : v;
    else if (values == 1) file = v;
    ++values;
  }
  // For this macro the first value is already the whole link, so no file or "#" is joined to it.
  if (sameName(EdFieldArg(f, 1), "WP_HTML_HYPERLINK@")) return anchor;
  return anchor.empty() ? file : file + "#" + anchor;
}

}  // namespace

bool WpInsetHelpDisplay(WPX* wp, int bead) {
  const EdFieldStartBead* f = fieldAt(wp, bead);
  return f && (f->inset.insetFlags & (1u << 6));
}

// A negative field or inset means the caller does not know it and it is looked up here; 0 means
// there is none and no lookup is made. A bead outside the document clears the status line.
void WpHtmlStatusLine(WPX* wp, int bead, int field, int inset) {
  if (bead <= 0 || bead >= wp->numBeads) {
    WpSetStatusLine(wp, "");
    return;
  }
  if (field < 0) {
    field = WpBeadInMacroField(wp, bead);
    const EdFieldStartBead* f = fieldAt(wp, field);
    // A field found by this lookup counts only if it is a help link; other macro buttons are
    // dropped so that their arguments are not shown as a link.
    if (!f || f->numArgs < 2 || !sameName(EdFieldArg(f, 1), "WP_HELP_HYPERLINK@")) field = 0;
  }
  std::string link;
  if (const EdFieldStartBead* f = fieldAt(wp, field)) link = linkText(f);
  if (inset < 0) inset = WpInsetOfBead(wp, bead);
  const EdFieldStartBead* in = fieldAt(wp, inset);
  // The inset's own anchor is used only when the macro button gave no link. The first
  // "-htmlAnchor" ends the search, even if its value is null.
  if (link.empty() && in)
    for (int k = 2; k + 1 < in->numArgs; ++k)
      if (const char* a = EdFieldArg(in, k); a && std::strcmp(a, "-htmlAnchor") == 0) {
        if (const char* v = EdFieldArg(in, k + 1)) link = v;
        break;
      }
  // In this mode the bare link is the whole message, so an empty link clears the line and the
  // object descriptions below are skipped.
  if (DsState(wp)->htmlMode == 2) {
    WpSetStatusLine(wp, link.c_str());
    return;
  }
  std::string text;
  bool file = false;
  if (!link.empty()) text = std::string(XLT("Hyperlink")) + ": " + link;
  if (in) {
    const bool linked = in->fieldType == 6;
    const char* label = linked ? XLT2("WP linked object", "Linked") : XLT2("WP embedded object", "Embedded");
    auto* f = const_cast<EdFieldStartBead*>(in);
    // Two spaces part the object from a link before it, as in "Hyperlink: doc#sec2  Embedded
    // Bitmap".
    text += std::string(text.empty() ? "" : "  ") + label + " " + objectKindName(WpInsetAppType(f), WpInsetDocType(f));
    if (linked) {
      const char* name = in->numArgs > 1 ? EdFieldArg(in, 1) : nullptr;
      text += std::string(" '") + (name ? name : "") + "'";
      file = name && *name;
    }
  }
  // A target name is tried only when there is neither a link nor a linked file name to show.
  if (link.empty() && !file) {
    const EdFieldStartBead* t = fieldAt(wp, WpGetFieldStart(wp, bead, false));
    if (t && t->fieldType == 17 && t->numArgs > 1 && EdFieldArg(t, 1))
      text = std::string(XLT("Target")) + ": " + EdFieldArg(t, 1);
  }
  WpSetStatusLine(wp, text.c_str());
}

// The instance kind picks its own cursor except in a help window. When that cursor is null or the
// kind has none, the general pointer is used, so callers need no fallback.
GdkCursor* DsGetDefaultPointer(WPX* wp) {
  KvMakeHostCursors();
  const DsDisplay* d = DsStateOf(wp);
  GdkCursor* own = nullptr;
  if (d && !d->helpWindow) {
    if (d->instanceKind == DS_KIND_DEDIR) own = RuveWPDefaultCursor;
    else if (d->instanceKind == DS_KIND_MACRO) own = RuveMEDefaultCursor;
    else if (d->instanceKind == DS_KIND_EQUATION) own = RuveEQNDefaultCursor;
  }
  return own ? own : RuvePointerCursor;
}

GdkCursor* DsGetTextPointer(WPX* wp) {
  KvMakeHostCursors();
  const DsDisplay* d = DsStateOf(wp);
  if (d && d->helpWindow) return RuvePointerCursor;
  // Without display state the kind is taken as DS_KIND_DEDIR, and a null cursor for the kind falls
  // back to the general text cursor.
  GdkCursor* own = ZXmGetCursor(d ? d->instanceKind : DS_KIND_DEDIR);
  return own ? own : RuveTextCursor;
}

void DsSetPointerShape(WPX* wp, GdkCursor* shape) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing) return;
  // A null shape means the layout under the pointer could not decide one. The current cursor
  // stays, and the flag makes DsUpdatePointerIfNeeded try again later.
  if (!shape) {
    d->pointerPending = true;
    return;
  }
  // The last shape set is remembered, so pointer motion over the same kind of area does not define
  // the cursor again each time.
  if (shape == d->pointerShape) return;
  KVDefineDefaultCursor(d->workWidget, shape);
  d->pointerShape = shape;
}

GdkCursor* DsPointerShapeFromDragStatus(WPX* wp) {
  KvMakeHostCursors();
  const DsDisplay* d = DsStateOf(wp);
  if (d && d->newFrameMode) return RuveCrosshairCursor;
  // Drag states without a case here, such as the column and row ones, get the default pointer;
  // DsPointerShapeForTable returns its own shapes for those.
  switch (d ? d->dragStatus : 0) {
    case DS_DRAG_NONE: return DsGetTextPointer(wp);
    case DS_DRAG_MOVE_FRAME: return RuveFleurCursor;
    case DS_DRAG_TOP_LEFT: return RuveTopLeftCursor;
    case DS_DRAG_TOP_RIGHT: return RuveTopRightCursor;
    case DS_DRAG_BOTTOM_LEFT: return RuveBottomLeftCursor;
    case DS_DRAG_BOTTOM_RIGHT: return RuveBottomRightCursor;
    case DS_DRAG_TOP: case DS_DRAG_BOTTOM: return RuveUpDownCursor;
    case DS_DRAG_LEFT: case DS_DRAG_RIGHT: return RuveLeftRightCursor;
    default: return DsGetDefaultPointer(wp);
  }
}

bool DsFrameSelected(WPX* wp, const FmRect* rect) {
  // The frame must be selected and also hold the selection start, since frameSelected belongs to
  // the instance and does not say which frame is meant.
  return rect && FmRectKindOf(rect) == FM_FRAME_RECT && wp->frameSelected && cursorInFrame(wp, rect->bead);
}

bool WpFrameInProtectedField(WPX* wp, int bead) {
  int first = 0, last = 0;
  // A frame whose bounds cannot be found counts as protected, so DsPointerShapeForFrame offers no
  // drag on it.
  if (!EdGetFrameBounds(wp, bead, &first, &last)) return true;
  const int field = WpBeadInProtectedField(wp, first);
  if (!field) return false;
  // The protected field must enclose the whole frame. One that covers the first bead but ends
  // inside the frame does not count.
  return last < EdGetMatchingMarker(wp, field);
}

// Besides returning a shape, this records the drag that a press here would begin, in dragStatus
// and pressFrameUrect. Null is returned for a dirty or empty area, whose geometry or beads cannot
// be relied on yet.
GdkCursor* DsPointerShapeForFrame(WPX* wp, FmURect* urect, int x, int y) {
  DsDisplay* d = DsState(wp);
  d->dragStatus = DS_DRAG_NONE;
  FmRect* r = urect ? urect->rect : nullptr;
  if (!urect || (urect->flags & FM_URECT_DIRTY) || !r || !r->start.bead) return nullptr;
  if (FmRectKindOf(r) != FM_FRAME_RECT || WpFrameInProtectedField(wp, r->bead)) return DsGetTextPointer(wp);
  // The point is in window pixels and the rectangles in document pixels, so the view's offset is
  // added before they are compared.
  const int px = x + d->viewLeft, py = y + d->viewTop, s = d->sensitivity;
  const Box b = innerBox(r->x, r->y, r->width, r->height, s);
  const bool inside = px > b.L && px < b.L + b.W && py > b.T && py < b.T + b.H;
  const int mode = (r->flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT;
  // Inside such a frame the pointer is for text. Otherwise the interior of a frame without the
  // cursor falls through to the move shape at the end.
  if (inside && (mode == 2 || cursorInFrame(wp, r->bead))) return DsGetTextPointer(wp);
  d->pressFrameUrect = urect;
  if (DsFrameSelected(wp, r)) {
    const bool left = px < b.L, right = px > b.L + b.W;
    // The middle handles reach s to either side of the centre. With L = 105, W = 190 and s = 5,
    // midX holds from 195 to 205.
    const bool midX = px >= b.L + b.W / 2 - s && px <= b.L + b.W / 2 + s;
    const bool midY = py >= b.T + b.H / 2 - s && py <= b.T + b.H / 2 + s;
    int status = 0;
    // Corners are tested before the middle, and a border point at neither leaves status 0, which
    // becomes a move of the frame below.
    if (py < b.T) status = left ? DS_DRAG_TOP_LEFT : right ? DS_DRAG_TOP_RIGHT : midX ? DS_DRAG_TOP : 0;
    else if (py >= b.T + b.H) status = left ? DS_DRAG_BOTTOM_LEFT : right ? DS_DRAG_BOTTOM_RIGHT : midX ? DS_DRAG_BOTTOM : 0;
    else if (midY) status = px >= b.L ? DS_DRAG_RIGHT : DS_DRAG_LEFT;
    if (status) {
      d->dragStatus = status;
      return DsPointerShapeFromDragStatus(wp);
    }
  }
  d->dragStatus = DS_DRAG_MOVE_FRAME;
  return RuveFleurCursor;
}

GdkCursor* DsPointerShapeForTable(WPX* wp, FmURect* urect, int x, int y) {
  DsDisplay* d = DsState(wp);
  d->dragStatus = DS_DRAG_NONE;
  if (!urect || (urect->flags & FM_URECT_DIRTY) || !urect->start.bead) return nullptr;
  if (!FmURectIsCell(urect) || WpBeadInProtectedField(wp, urect->start.bead)) return DsGetTextPointer(wp);
  const int px = x + d->viewLeft, py = y + d->viewTop, s = d->sensitivity;
  const Box b = innerBox(urect->x, urect->y, urect->width, urect->height, s);
  if (px > b.L && px < b.L + b.W && py > b.T && py < b.T + b.H) return DsGetTextPointer(wp);
  // The bead after the cell's start is used for the row and column lookups, held inside the
  // document at its end.
  const int bead = urect->start.bead + 1 < wp->numBeads ? urect->start.bead + 1 : urect->start.bead;
  // Only the top border of the first row selects a column. This is tested before the side borders,
  // so it also wins at that row's upper corners.
  if (py < b.T && !(urect->flags & FM_URECT_HEADING) && !WpFindPrevRowInTable(wp, bead)) {
    d->dragStatus = DS_DRAG_SELECT_COLUMN;
    d->pressTableUrect = urect;
    return RuveDownCursor;
  }
  if (px >= b.L && px <= b.L + b.W) return DsGetTextPointer(wp);
  const int c = WpColNumOfBead(wp, bead);
  FmURect* chosen = urect;
  if (px > b.L + b.W) {
    d->dragColumn = c;
    d->dragStatus = DS_DRAG_COLUMN_EDGE;
  } else if (c > 0) {
    // The left edge of a cell is the right edge of the one before it.
    FmRect* rect = urect->rect;
    const int i = int(urect - rect->urects);
    // The area before this one in the rectangle must be a cell of the same row. If it is not, no
    // edge is offered and null leaves the shape pending.
    if (i == 0 || WpRowOfBead(wp, rect->urects[i - 1].start.bead + 1) != WpRowOfBead(wp, bead)) return nullptr;
    chosen = &rect->urects[i - 1];
    // On the left border of column 2, column 1 is the one dragged, and the press is recorded on
    // that neighbour's area.
    d->dragColumn = c - 1;
    d->dragStatus = DS_DRAG_COLUMN_EDGE;
  } else {
    d->dragStatus = DS_DRAG_ROW;
  }
  d->pressTableUrect = chosen;
  return RuveLeftRightCursor;
}

namespace {

// Sets the shape for the point; *linkField gets the macro button field that leads
// to a link (0 for a button that runs a command), left as it is when none is there.
void shapeFromXY(WPX* wp, int x, int y, int* linkField) {
  // The tests run by precedence: drawing a new frame, macro buttons, view-only, form mode, frame
  // anchors, frames, then tables. Each early return keeps the later ones from replacing its shape
  // or drag state.
  DsDisplay* d = DsState(wp);
  KvMakeHostCursors();
  GdkCursor* shape = nullptr;
  FmGob* gob = nullptr;
  int bead = 0;
  if (d->newFrameMode && !wp->viewOnly) {
    d->dragStatus = DS_DRAG_BOTTOM_RIGHT;
    DsSetPointerShape(wp, RuveCrosshairCursor);
    return;
  }
  gob = DsGetGobFromXY(wp, x, y, false);
  bead = gob ? gob->start.bead : 0;
  if (gob && bead) {
    if (const int field = WpBeadInMacroField(wp, bead)) {
      const auto* f = WpBead<EdFieldStartBead>(wp, field);
      if (f->numArgs > 1) {
        const char* name = EdFieldArg(f, 1);
        if (d->htmlMode) {
          const bool link = sameName(name, "WP_HYPERLINK@") || sameName(name, "WP_HTML_HYPERLINK@") ||
                            (d->htmlMode == 2 && (f->fieldType == 6 || f->fieldType == 7));
          // A command button stores 0 rather than leaving -1, which keeps WpHtmlStatusLine from
          // looking the field up again.
          shape = link ? RuveHyperlinkCursor : RuveBoltCursor;
          *linkField = link ? field : 0;
        } else {
          shape = isLinkMacro(name) ? RuveHyperlinkCursor : RuveBoltCursor;
        }
        DsSetPointerShape(wp, shape);
        return;
      }
    }
  }
  if (wp->viewOnly) {
    DsSetPointerShape(wp, DsGetDefaultPointer(wp));
    return;
  }
  // Press targets from an earlier position are cleared here, before the frame and table tests can
  // set them afresh.
  d->pressFrameUrect = d->pressTableUrect = nullptr;
  if (wp->formMode) {
    FmURect* u = DsURectFromXY(wp, x, y, false, false);
    d->dragStatus = DS_DRAG_NONE;
    if (!u) shape = DsGetDefaultPointer(wp);
    else if (!FmURectIsCell(u)) shape = DsGetTextPointer(wp);
    else if (u->flags & FM_URECT_CELLFLAG) shape = DsGetDefaultPointer(wp);
    else {
      const int cell = u->start.bead ? WpCellOfBead(wp, u->start.bead + 1) : 0;
      const auto* ce = cell ? WpBead<EdCellEndBead>(wp, cell) : nullptr;
      // A cell with a list of choices comes before one with a double-click macro; a cell with
      // neither gets the text pointer.
      if (ce && listVariable(wp, ce->entryId)) shape = RuveRightMouseCursor;
      else if (ce && ce->doubleClickMacro && *ce->doubleClickMacro) shape = RuveBoltCursor;
      else shape = DsGetTextPointer(wp);
    }
    DsSetPointerShape(wp, shape);
    return;
  }
  if (gob && gob->kind == FM_FRAME_ANCH) {
    d->dragStatus = DS_DRAG_ANCHOR;
    DsSetPointerShape(wp, DsGetDefaultPointer(wp));
    return;
  }
  FmURect* s = DsURectFromSensitiveXY(wp, x, y);
  if (s && FmRectKindOf(s->rect) == FM_FRAME_RECT) {
    // The sensitive search may answer with a frame merely near the point, so a frame that really
    // contains the point is preferred.
    FmURect* exact = DsURectFromXY(wp, x, y, false, false);
    if (exact && FmRectKindOf(exact->rect) == FM_FRAME_RECT) s = exact;
  }
  d->dragStatus = DS_DRAG_NONE;
  if (s && FmRectKindOf(s->rect) == FM_FRAME_RECT) shape = DsPointerShapeForFrame(wp, s, x, y);
  else shape = s ? DsGetTextPointer(wp) : DsGetDefaultPointer(wp);
  // Tables are tried only when no frame drag was found, so a frame's border wins over a cell's,
  // and cells inside a frame still get their edges.
  if (d->dragStatus == DS_DRAG_NONE) {
    FmURect* c = DsCellURectFromSensitiveXY(wp, x, y);
    FmURect* exact = DsURectFromXY(wp, x, y, false, false);
    if (exact && FmURectIsCell(exact)) c = exact;
    if (c && FmURectIsCell(c)) shape = DsPointerShapeForTable(wp, c, x, y);
  }
  DsSetPointerShape(wp, shape);
}

}  // namespace

void DsSetPointerShapeFromXY(WPX* wp, int x, int y) {
  DsDisplay* d = DsState(wp);
  // While a button is down the drag state must stay as it was at the press, and shapeFromXY would
  // reset it.
  if (d->buttonDown) return;
  int linkField = -1;
  shapeFromXY(wp, x, y, &linkField);
  if (!d->htmlMode || d->newFrameMode) return;
  const FmGob* gob = DsGetGobFromXY(wp, x, y, false);
  if (gob && gob->start.bead) WpHtmlStatusLine(wp, gob->start.bead, linkField, -1);
}

bool DsQueryPointer(WPX* wp, int* x, int* y) {
  *x = *y = -1;
  DsDisplay* d = DsStateOf(wp);
  if (!d || d->batch || !d->xWindow) return false;
  // The flush comes before the pop so that errors from the server arrive while the trap is still
  // in place.
  gdk_error_trap_push();
  gint px = -1, py = -1;
  gdk_window_get_pointer(d->xWindow, &px, &py, nullptr);
  gdk_flush();
  gdk_error_trap_pop();
  *x = px, *y = py;
  // The position (0, 0) is treated as no answer. On false, x and y may still hold the position
  // read, so callers must go by the result.
  if ((px == 0 && py == 0) || px < 0 || py < 0) return false;
  return px < d->winWidth && py < d->winHeight;
}

void DsUpdatePointer(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  int x, y;
  if (!d || wp->printing || d->batch || !DsQueryPointer(wp, &x, &y)) return;
  DsSetPointerShapeFromXY(wp, x, y);
}

void DsUpdatePointerIfNeeded(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->pointerPending) return;
  // The flag is cleared before the update because the update may set it again when the layout is
  // still not ready; clearing it afterwards would lose that request.
  d->pointerPending = false;
  DsUpdatePointer(wp);
}
