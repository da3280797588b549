/*
 * Builds the right-mouse menu of a graphic from its mode and marked things, and names its zoom
 * level. A request arrives with a task number, which is resolved to a graphic; the menu is built
 * as three parallel lists and goes either to the remote client or to the local menu widget.
 * Building it reads the graphic's counters and flags and changes nothing in them. The zoom
 * functions share one table of levels, and zoom to fit takes precedence over it in both.
 */
#include "gemenu.h"

#include <cstdio>

#include "cvtutl2.h"
#include "gedoc.h"
#include "gejava.h"
#include "gepalette.h"
#include "geview.h"
#include "grgfx.h"
#include "kvgewidgets.h"
#include "kvtasks.h"
#include "xlt.h"

namespace {

// Zoom values are ten times the percentage, so 750 stands for 75%. The two tables are matched by
// index: a level added or moved in one needs the same change in the other, and in the count of 9.
constexpr int kZooms[9] = {100, 250, 500, 750, 1000, 2000, 4000, 6000, 8000};
constexpr int kZoomPercents[9] = {10, 25, 50, 75, 100, 200, 400, 600, 800};

// Gives the first selected member at the top level of the paint list, or null when there is none;
// groups are not searched. The menu asks for it only when exactly one thing is marked.
thing* onlyMarked(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] && (g->members[i]->flags[0] & F0_SELECTED)) return g->members[i];
  return nullptr;
}

bool hasText(const thing* t) {
  const auto* r = t && t->kind == RECTANGLE ? static_cast<const RectData*>(t->data) : nullptr;
  return r && r->textBox;
}

void cutCopyPaste(GeRmMenu& m, int cut, int copy, int paste) {
  m.add("Cut", "GR_CUT@", cut);
  m.add("Copy", "GR_COPY@", copy);
  m.add("Paste", "GR_PASTE@", paste);
}

}  // namespace

// The three lists grow together, so that one index describes one item. The label is translated
// here, which means callers pass the untranslated text.
void GeRmMenu::add(const char* label, const char* macro, int on) {
  labels.push_back(XLT(label));
  macros.push_back(macro);
  enabled.push_back(on);
}

// The tests run from the most special state to the most general and the first match returns, so
// their order decides the menu. Pixel editing comes before path editing, that before text editing,
// and the plain selection menus follow.
GeRmMenu geBuildRightMouseMenu(GE* ge) {
  GeRmMenu m;
  const int undo = ge->undoCount > 0 ? 1 : 0;
  const bool pathEditing = ge->modeFlags & kGeModePath;
  const int marked = ge->markCount;
  // In these two views the usual commands are shown but all are disabled, Undo included, whatever
  // the undo count is.
  if (ge->docKind == 2 && (ge->presView == 3 || ge->presView == 5)) {
    m.add("Undo", "GR_UNDO@", 0);
    cutCopyPaste(m, 0, 0, 0);
    return m;
  }
  if (ge->modeFlags & kGeModePixels) {
    m.add("End Pixel Editing", "GR_EDIT_PIXELS@", 1);
    m.add("Undo", "GR_UNDO@", undo);
    return m;
  }
  thing* t = marked == 1 ? onlyMarked(ge) : nullptr;
  const bool ellipse = t && t->kind == ELLIPSE && ge->markedEllipses > 0;
  if (marked == 1 && pathEditing && !ellipse) {
    m.add("Selection Mode", "GR_SET_ENABLE_SELECT_MODE@", 1);
    m.add("Add Mode", "GR_SET_ENABLE_ADD_MODE@", 1);
    m.add("Delete Mode", "GR_SET_ENABLE_DELETE_MODE@", 1);
    m.add("End Editing", "GR_EDIT_SIDES@", 1);
    m.add("Undo", "GR_UNDO@", undo);
    return m;
  }
  if (marked == 1 && pathEditing && ellipse) {
    m.add("End Editing", "GR_EDIT_ARC@", 1);
    m.add("Undo", "GR_UNDO@", undo);
    return m;
  }
  if (marked == 1 && ge->activeText) {
    // With no text typed yet, the mode items and End Editing are left out; Undo, Cut, Copy and
    // Paste still follow.
    if (ge->textEdit.length > 0) {
      m.add("Selection Mode", "GR_SET_ENABLE_SELECT_MODE@", 1);
      m.add("Add Mode", "GR_SET_ENABLE_ADD_MODE@", 1);
      m.add("Delete Mode", "GR_SET_ENABLE_DELETE_MODE@", 1);
      m.add("End Editing", "GR_SELECT_CLEAR@", 1);
    }
    m.add("Undo", "GR_UNDO@", undo);
    cutCopyPaste(m, 1, 1, 1);
    return m;
  }
  if (marked == 1 && t) {
    // A marked template disables the items that edit the thing by its kind; Undo, Uncombine and
    // the clipboard items do not depend on it.
    const int on = ge->markedTemplates == 0 ? 1 : 0;
    m.add("Undo", "GR_UNDO@", undo);
    switch (t->kind) {
      case RECTANGLE:
        if (hasText(t)) {
          m.add("Edit Text", "GR_EDIT_TEXT@", on);
        } else {
          m.add("Edit Rectangle...", "GR_EDIT_RECT_DLG@", on);
          m.add("Edit Sides", "GR_EDIT_SIDES@", on);
        }
        break;
      case ELLIPSE:
        // A thing of kind ELLIPSE can be counted as a regular polygon; it then gets the polygon's
        // dialog and no arc editing.
        if (ge->markedRegularPolys > 0) {
          m.add("Edit Regular Poly...", "GR_EDIT_REGULAR_POLY_DLG@", on);
          m.add("Edit Sides", "GR_EDIT_SIDES@", on);
        } else {
          m.add("Edit Arc", "GR_EDIT_ARC@", on);
          m.add("Edit Sides", "GR_EDIT_SIDES@", on);
          m.add("Edit Ellipse...", "GR_EDIT_ELLIPSE_DLG@", on);
        }
        break;
      case REGULAR_POLY:
        m.add("Edit Regular Poly...", "GR_EDIT_REGULAR_POLY_DLG@", on);
        m.add("Edit Sides", "GR_EDIT_SIDES@", on);
        break;
      case LINE:
      case POLYLINE:
      case STROKE: m.add("Edit Sides", "GR_EDIT_SIDES@", on); break;
      case TEXTBOX: m.add("Edit Text", "GR_EDIT_TEXT@", on); break;
      case IMAGE: m.add("Edit Image...", "GR_EDIT_PIXELS@", on); break;
      case GROUP: m.add("Ungroup", "GR_UNGROUP@", on); break;
      default: break;
    }
    if (ge->markedMultiPath > 0) m.add("Uncombine", "GR_UNCOMBINE@", 1);
    cutCopyPaste(m, 1, 1, 1);
    return m;
  }
  if (marked >= 2) {
    m.add("Undo", "GR_UNDO@", undo);
    // Templates do not count towards a group: 3 marked with 2 templates leave 1, so Group is shown
    // disabled. Ungroup, in contrast, is left out altogether unless groups outnumber templates.
    m.add("Group", "GR_GROUP@", marked - ge->markedTemplates > 1 ? 1 : 0);
    if (ge->markedGroups > ge->markedTemplates) m.add("Ungroup", "GR_UNGROUP@", 1);
    const int paths = ge->markedPolylines + ge->markedCurves + ge->markedStrokes + ge->markedLines + ge->markedRects +
                      ge->markedRoundRects + ge->markedEllipses + ge->markedRegularPolys;
    // Combining needs two paths: one line and one rectangle give 2 and the item appears, while one
    // line and one text box give 1 and it does not.
    if (paths >= 2) m.add("Combine", "GR_COMBINE@", 1);
    if (ge->markedMultiPath > 0) m.add("Uncombine", "GR_UNCOMBINE@", 1);
    cutCopyPaste(m, 1, 1, 1);
    return m;
  }
  // Reached with nothing marked, and also when one thing is counted as marked but is not found in
  // the paint list.
  m.add("Undo", "GR_UNDO@", undo);
  m.add("Edit", "GE_BAD_MACRO$", 0);
  cutCopyPaste(m, 0, 0, 1);
  return m;
}

// A remote client gets the menu as a notice, and the local widget is then not touched. For the
// widget, the pointer arrays refer to strings owned by m, so they are valid only until this
// function returns.
void geRightMouseInfo(GE* ge, void* menu) {
  const GeRmMenu m = geBuildRightMouseMenu(ge);
  if (geIsRemote(ge)) {
    geJavaRightMouse(ge, m);
    return;
  }
  std::vector<const char*> labels, macros;
  for (size_t i = 0; i < m.labels.size(); i++) labels.push_back(m.labels[i].c_str()), macros.push_back(m.macros[i].c_str());
  const std::vector<const char*> empty(m.labels.size(), nullptr);
  xmSetRmInfo(menu, int(m.labels.size()), labels.data(), macros.data(), empty.data(), m.enabled.data());
  // An item whose dialog is not there says so, as the palette's and page bar's do.
  KvSetRmUnavailable([](void* data, const char* macro) { geTellUnavailable(static_cast<GE*>(data), macro); }, ge);
}

extern "C" void GrSetRmInfo(void* menu, int task) {
  // A task without a graphic leaves the menu as it was.
  if (GE* ge = KvGetGFXfromPID(task)) geRightMouseInfo(ge, menu);
}

extern "C" void GEUpdateMenuBarInfo(int bar) {
  // The number is kept in 16 bits. The graphic is found through the top task of the calling one,
  // so a macro running below it reaches the same window.
  if (GE* ge = KvGetGFXfromPID(RuveTopPidFromPid(RuveMyPid()))) ge->menuBar = int16_t(bar);
}

// The file-command labels go to a remote client only.
extern "C" void GEMenuBarInfoModified(int task) {
  if (GE* ge = KvGetGFXfromPID(RuveTopPidFromPid(task))) gJavaMenuLabels(ge);
}

// Only the horizontal zoom is compared, and it must match exactly: 1000 is a menu level and gives
// 0, 999 gives 1.
int geInCustomZoom(GE* ge) {
  if (ge->zoomToFit) return 0;
  for (int z : kZooms)
    if (ge->zoomX == z) return 0;
  return 1;
}

// Follows the same order as geInCustomZoom, so "Custom" appears exactly when that returns 1. A
// zoom of 2000, for example, matches index 5 and gives "200%".
std::string geZoomLabel(GE* ge) {
  if (ge->zoomToFit) return XLT("To Fit");
  for (int i = 0; i < 9; i++)
    if (ge->zoomX == kZooms[i]) {
      char text[16];
      std::snprintf(text, sizeof text, "%d%%", kZoomPercents[i]);
      return text;
    }
  return XLT("Custom");
}
