// Single and double clicks of the edit-part mode. A thing's callback for the click
// comes first and replaces the kind's action; otherwise a double click edits what the
// thing holds (text, an image, a placeholder, an inset, a chart part) and a single
// click selects it, or one part of a chart group.
#include "geclick.h"

#include <cstdio>

#include "cvt_text.h"
#include "chart.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "geoutline.h"
#include "gedraw.h"
#include "geedit.h"
#include "gelayers.h"
#include "gemarks.h"
#include "gemouse.h"
#include "gepoint.h"
#include "gesel.h"
#include "geshell.h"
#include "getextedit.h"
#include "kvgrsvc.h"
#include "sshost.h"
#include "xlt.h"

// The pixel editor takes an image when it is built into the module; without it a
// double click on an image opens nothing.
__attribute__((weak)) int subEditImage(GE*, thing*) { return 1; }

namespace {

constexpr uint8_t kPointEditFlag = 0x08;  // flags[0]: the thing is a reshape target
constexpr int kViewSlides = 1, kViewSlideMaster = 2, kViewSorter = 3;
constexpr int kPokeViewMode = 10225;
constexpr int kToolText = 1, kToolFormattedText = 13;
// The chart-part flags a group walk stops at (title, subtitle, footer, legend, axis in
// the third flag byte; axis label, data group, frame and grids in the fourth).
constexpr uint16_t kChartPartFlags = 0x0BEC;

bool extendPress(const GE* ge) { return ge->pressFlags & kPressAdds; }
bool markedSet(const GE* ge) { return ge->downFlags & kDownMarkedSet; }
// Joins two flag bytes so that one mask can test both: 0x0BEC looks at 0xEC in the third byte and
// 0x0B in the fourth.
uint16_t partFlags(const thing* t) { return uint16_t(t->flags[2] | (t->flags[3] << 8)); }

void setTextEditPoint(GE* ge, Point p) { ge->textCursor[0] = p.x, ge->textCursor[1] = p.y; }

void showStatus(GE* ge, const char* text) {
  // A null text leaves the present status line as it is, which callers use when they have no name
  // for a part.
  if (!text) return;
  gfree(ge, ge->statusText);
  ge->statusText = geCopyText(ge, XLT(text));
  textMsg(ge, nullptr);
}

// The chart record a chart group or its placeholder names, or null.
Chart* chartOf(GE* ge, const thing* t) {
  // Chart numbers start at 1, so chartRef 1 is the first record and 0 means no chart. The result
  // points into the chart array.
  if (!t || t->chartRef < 1 || t->chartRef > ge->chartCount || !ge->charts) return nullptr;
  return &ge->charts[t->chartRef - 1];
}

// The member of the chart's group thing that holds the part (at any depth), with its
// slot index; -1 when the part is not in it.
int slotOf(GE* ge, thing* chartGroup, thing* part) {
  GroupData* g = geMembers(chartGroup);
  // Gives the slot of the top-level member even when the part lies deeper, since the chart layout
  // is asked for positions at that level.
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i];
    if (m && (m == part || thingSearch(ge, m, part) > 0)) return i;
  }
  return -1;
}

thing* chartGroupOf(thing* chart) {
  if (TemplateData* td = gePlaceholder(chart)) return td->part;
  return chart;
}

}  // namespace

// Finds which axis a part belongs to by comparing its slot with the slots the chart layout gives
// each axis and its second position code. The type is 50, 51 or 52 for x, y and z, and the
// position counts from 0 within that direction, so the second y axis gives 51 and 1. No match
// leaves -1 and 0.
void getAxisInfo(GE* ge, thing* part, thing* chart, int* type, int* position) {
  *type = -1, *position = 0;
  Chart* c = chartOf(ge, chart);
  thing* group = chartGroupOf(chart);
  if (!c || !part) return;
  const int slot = slotOf(ge, group, part);
  if (slot < 0) return;
  const int counts[3] = {c->xAxisCount, c->yAxisCount, c->zAxisCount};
  for (int d = 0; d < 3; d++)
    for (int a = 0; a < counts[d]; a++)
      if (ch_new_pos(ge, c, 15 + d, a) == slot || ch_new_pos(ge, c, 8 + d, a) == slot) {
        *type = 50 + d, *position = a;
        return;
      }
}

// Works like getAxisInfo, but tries three position codes per data group; the index stays -1 when
// none fits.
void getGroupInfo(GE* ge, thing* part, thing* chart, int* index) {
  *index = -1;
  Chart* c = chartOf(ge, chart);
  if (!c || !part) return;
  const int slot = slotOf(ge, chartGroupOf(chart), part);
  if (slot < 0) return;
  for (int s = 0; s < c->groupCount; s++)
    if (ch_new_pos(ge, c, 12, s) == slot || ch_new_pos(ge, c, 13, s) == slot || ch_new_pos(ge, c, 11, s) == slot) {
      *index = s;
      return;
    }
}

// The rectangle is left, top, right, bottom, with the edges inside. A point at x = 5 against a
// range of 10 to 20 moves to 10.
void grEnclosePoint(GE*, Point* at, const int32_t* r) {
  if (at->x < r[0]) at->x = r[0];
  if (at->x > r[2]) at->x = r[2];
  if (at->y < r[1]) at->y = r[1];
  if (at->y > r[3]) at->y = r[3];
}

int geStartIndexedMacro(GE*, int index, const std::string&) {
  // The macro table of this build names none of the click macros: the index is
  // resolved (GEKelMacroId) and answers as an unknown function.
  (void)index;
  return KEL_NO_SUCH_FUNCTION;
}

// ---- chart parts -----------------------------------------------------------------

GeChartClick geChartDoubleClickAction(GE* ge, thing* chart, thing* part) {
  // The starting value stays in force for a z axis, which names no action of its own: the general
  // group text and no macro.
  GeChartClick r{"?tGroup.", -1, {}};
  int type = -1, position = 0, group = -1;
  switch (getSmallestChartType(ge, part)) {
    case 2: r = {"?tTitle.", 741, "0"}; break;
    case 3: r = {"?tSubTitle.", 741, "1"}; break;
    case 4: r = {"?tFooter.", 741, "2"}; break;
    case 5: r = {"?tLegend.", 744, "0"}; break;
    case 6:
      getAxisInfo(ge, part, chart, &type, &position);
      // The arguments are the axis's position and then its type, so the second x axis gives "1
      // 50".
      if (type == 50 || type == 51)
        r = {type == 50 ? "?tX Axis." : "?tY Axis.", 737, std::to_string(position) + " " + std::to_string(type)};
      break;
    case 7:
      getAxisInfo(ge, part, chart, &type, &position);
      if (type == 50 || type == 51)
        r = {type == 50 ? "?tX Axis Label." : "?tY Axis Label.", 737, std::to_string(position) + " 1"};
      break;
    case 8:
      getGroupInfo(ge, part, chart, &group);
      r = {"?tDataGroup.", 742, std::to_string(group)};
      break;
    case 9: r = {"?tDataLabel.", -1, {}}; break;
    case 10: r = {"?tBody.", -1, {}}; break;
    case 11:
      getGroupInfo(ge, part, chart, &group);
      r = {"?tFrame & Grids.", 740, std::to_string(group)};
      break;
    default: r = {"?tDouble Click.", -1, {}}; break;
  }
  return r;
}

void doChartDoubleClick(GE* ge, thing* chart, thing* part) {
  const GeChartClick action = geChartDoubleClickAction(ge, chart, part);
  const int type = getSmallestChartType(ge, part);
  // Kinds 9 and 10 have no macro but still show the hourglass.
  if (action.macro >= 0 || type == 9 || type == 10) gSetHourglass(ge);
  if (action.macro >= 0) geStartIndexedMacro(ge, action.macro, action.args);
  showStatus(ge, action.status);
}

// Names a part that has no chart kind of its own after the flags of its parent. The first matching
// flag decides. The text returned is already translated, or null when no name fits.
const char* getPartTypeFromParent(GE* ge, thing* parent, thing* chart, thing* part) {
  if (!parent) return nullptr;
  const uint8_t a = parent->flags[2], b = parent->flags[3];
  int type = -1, position = 0;
  if (a & F2_ISA_LEGEND) return XLT("?tLegend Part.");
  if (a & F2_ISA_AXIS) {
    getAxisInfo(ge, parent, chart, &type, &position);
    return type == 50 ? XLT("?tX Axis Part.") : type == 51 ? XLT("?tY Axis Part.") : type == 52 ? XLT("?tZ Axis Part.") : nullptr;
  }
  if (b & F3_ISA_AXLAB) {
    // A label is looked up by the part itself, whereas the axis case above uses the parent.
    getAxisInfo(ge, part, chart, &type, &position);
    return type == 50   ? XLT("?tX Axis Label Part.")
           : type == 51 ? XLT("?tY Axis Label Part.")
           : type == 52 ? XLT("?tZ Axis Label Part.")
                        : nullptr;
  }
  if (b & F3_ISA_DATGRP) return XLT("?tDataGroup Part.");
  if (b & F3_ISA_DATLAB) return XLT("?tDataLabel Part.");
  if (a & F2_ISA_BODY) return XLT("?tBody Part.");
  if (b & F3_ISA_GRID) return XLT("?tFrame & Grids.");
  return nullptr;
}

// Only reports the part in the status line; the marking is done by the caller. Without a part or a
// chart record nothing happens.
void doChartSingleClick(GE* ge, thing* chart, thing* part) {
  if (!part || !chartOf(ge, chart)) return;
  thing* p = getParentOfSmallestChild(ge, part);
  int type = -1, position = 0, group = -1;
  const char* text = nullptr;
  switch (getSmallestChartType(ge, part)) {
    case 2: text = "?tTitle."; break;
    case 3: text = "?tSubTitle."; break;
    case 4: text = "?tFooter."; break;
    case 5: text = "?tLegend."; break;
    case 6:
      getAxisInfo(ge, p, chart, &type, &position);
      text = type == 50 ? "?tX Axis." : type == 51 ? "?tY Axis." : nullptr;
      break;
    case 7:
      getAxisInfo(ge, part, chart, &type, &position);
      text = type == 50 ? "?tX Axis Label." : type == 51 ? "?tY Axis Label." : nullptr;
      break;
    case 8:
    case 9:
      getGroupInfo(ge, p, chart, &group);
      // A part that matches no data group leaves the text null, and showStatus then keeps the old
      // line.
      if (group != -1) text = getSmallestChartType(ge, part) == 8 ? "?tDataGroup." : "?tDataLabel.";
      break;
    case 10: text = "?tBody."; break;
    case 11: text = "?tFrame & Grids."; break;
    default:
      // This text has been through XLT already, so it is stored directly; showStatus would
      // translate it a second time.
      if (const char* named = getPartTypeFromParent(ge, p, chart, part)) {
        gfree(ge, ge->statusText);
        ge->statusText = geCopyText(ge, named);
        textMsg(ge, nullptr);
      }
      return;
  }
  showStatus(ge, text);
}

namespace {

// The branch of a chart group down to the part a double click reached: marked, with
// the group's own marks drawn again.
void markChartBranch(GE* ge, thing* group, thing* p) {
  // A plain press drops the marks inside the group first, while a press that adds keeps the parts
  // marked before.
  if (!extendPress(ge)) clearAllMarks(ge, group);
  setBranchMarks(ge, group, p);
  clearUDOChildren(ge, group);
  p->flags[0] |= F0_SELECTED;
  markPart(ge, group, 0, 1);
}

thing* chartPartOf(GE* ge, thing* group) {
  thing* p = getParentOfSmallestChild(ge, group);
  while (p && !(partFlags(p) & kChartPartFlags)) p = getParent(ge, group, p);
  return p;
}

}  // namespace

namespace {

// A double click in a chart group, held by itself or by a placeholder: the holder is
// marked and the branch down to the chart part the click reached.
void chartDoubleClick(GE* ge, thing* holder, thing* group) {
  thing* p = chartPartOf(ge, group);
  // Without a chart part the selection is left as it was.
  if (!p) return;
  if (extendPress(ge)) {
    markPart(ge, holder, 0, 1);
  } else {
    unMarkAll(ge);
    markPart(ge, holder, 1, 0);
  }
  if (holder != group) group->flags[0] |= F0_SELECTED;  // the placeholder's chart is marked with it
  markChartBranch(ge, group, p);
  doChartDoubleClick(ge, holder, p);
}

}  // namespace

// A group on the page is its own holder; a chart in a placeholder is marked through the
// placeholder.
void doGroupDoubleClick(GE* ge, thing* group) { chartDoubleClick(ge, group, group); }

void doTemplateChartDoubleClick(GE* ge, thing* placeholder) {
  TemplateData* td = gePlaceholder(placeholder);
  if (td && td->part) chartDoubleClick(ge, placeholder, td->part);
}

namespace {

// The first click marks the whole holder and clears marks inside the group. A click on a group
// that is already marked goes on to the smallest child under it, marks that branch and names the
// part in the status line.
void groupSingleClick(GE* ge, thing* holder, thing* group) {
  if (group->flags[0] & F0_SELECTED) {
    if (extendPress(ge)) {
      markPart(ge, holder, 0, 1);
    } else {
      unMarkAll(ge);
      markPart(ge, holder, 1, 0);
      // When a placeholder is the holder, the marking above is given the placeholder and not the
      // chart. The chart's own flag is set again here, because it is what sends the next click
      // into this branch.
      group->flags[0] |= F0_SELECTED;
    }
    thing* c = getSmallestChild(ge, group);
    if (!extendPress(ge)) clearAllMarks(ge, group);
    // When the smallest child is the group itself there is no branch to mark.
    if (c && c != group) {
      setBranchMarks(ge, group, c);
      clearUDOChildren(ge, group);
      c->flags[0] |= F0_SELECTED;
    }
    markPart(ge, holder, 0, 1);
    doChartSingleClick(ge, holder, c);
    return;
  }
  if (GroupData* g = geMembers(group)) (void)g, group->spare[0] = 0;
  clearAllMarks(ge, group);
  clearUDOChildren(ge, group);
  if (!extendPress(ge)) unMarkAll(ge);
  markPart(ge, holder, 1, 1);
  doChartSingleClick(ge, holder, nullptr);
}

}  // namespace

void doGroupSingleClick(GE* ge, thing* group) { groupSingleClick(ge, group, group); }

void doTemplateChartSingleClick(GE* ge, thing* placeholder) {
  TemplateData* td = gePlaceholder(placeholder);
  if (td && td->part) groupSingleClick(ge, placeholder, td->part);
}

// ---- placeholders ----------------------------------------------------------------

int gePlaceholderMacro(GE* ge, thing* placeholder, std::string* args) {
  // Chooses the macro by the placeholder's kind and writes its arguments. A result of -1 means the
  // kind has none, and the argument string is then left untouched.
  TemplateData* td = gePlaceholder(placeholder);
  if (!td) return -1;
  char text[256];
  switch (td->placeholderKind) {
    case 0:
      std::snprintf(text, sizeof text, "%d", td->value);
      *args = text;
      return 836;
    case 13:
      std::snprintf(text, sizeof text, "%d %d %d", td->value, RuveUIDPid(ge->pid),
                    int(int64_t(td->area.right) - td->area.left));
      *args = text;
      return 837;
    case 4:
      // The four edges are measured from the page's origin and converted from dots to units, in
      // the order left, top, right, bottom, followed by the placeholder's value.
      std::snprintf(text, sizeof text, "%lf %lf %lf %lf %d", grDotsToUnits(ge, td->area.left - ge->pageOriginX),
                    grDotsToUnits(ge, td->area.top - ge->pageOriginY), grDotsToUnits(ge, td->area.right - ge->pageOriginX),
                    grDotsToUnits(ge, td->area.bottom - ge->pageOriginY), td->value);
      *args = text;
      return 838;
    default:
      return -1;
  }
}

namespace {
void startPlaceholderMacro(GE* ge, thing* placeholder) {
  std::string args;
  const int index = gePlaceholderMacro(ge, placeholder, &args);
  if (index >= 0) geStartIndexedMacro(ge, index, args);
}
}  // namespace

// These three entry points share one path; the placeholder's kind, not the function called,
// decides which macro runs.
void geCreateTable(GE* ge, thing* placeholder) { startPlaceholderMacro(ge, placeholder); }
void geCreateObject(GE* ge, thing* placeholder) { startPlaceholderMacro(ge, placeholder); }
void makeTemplateChart(GE* ge, thing* placeholder) { startPlaceholderMacro(ge, placeholder); }

namespace {

// Text editing in a placeholder from the press point, the text tool chosen before
// (kind 9) or after the text starts.
thing* placeholderText(GE* ge, thing* t, bool toolFirst) {
  terminateTextEdit(ge);
  // The press point must be in place before the text starts.
  setTextEditPoint(ge, ge->dragStart);
  if (toolFirst) markPrim(ge, kToolText, 1);
  thing* text = textEditThing(ge, t, -1, -1, 1);
  if (!toolFirst) markPrim(ge, kToolText, 1);
  if (text) {
    Point at{ge->textCursor[0], ge->textCursor[1]};
    const int32_t r[4] = {text->extent.left, text->extent.top, text->extent.right, text->extent.bottom};
    // The press may lie in the placeholder but outside its text. The extent is known only once the
    // text has started, so the point is brought inside it here.
    grEnclosePoint(ge, &at, r);
    setTextEditPoint(ge, at);
  }
  markPart(ge, t, 1, 1);
  return text;
}

// A new copy of a presentation style as the attributes the placeholder's text takes.
void pendStyle(GE* ge, const ThingAttr* style) {
  // The copy is made before the old attributes are released, so a failed allocation leaves the
  // pending ones in force. The new copy belongs to ge and is freed by the next call.
  if (!style) return;
  auto* copy = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
  if (!copy) return;
  *copy = *style;
  gfree(ge, ge->pendingTextAttrs);
  ge->pendingTextAttrs = copy;
}

void toView(GE* ge, int mode) {
  // Text editing ends before the view changes, and the dialogs are told last, when the new mode is
  // set.
  terminateTextEdit(ge);
  grSwitchPresentationMode(ge, mode);
  gePokeDialogs(ge, kPokeViewMode, nullptr);
}

}  // namespace

thing* doTemplateDoubleClick(GE* ge, thing* t) {
  TemplateData* td = gePlaceholder(t);
  if (!td) return nullptr;
  // Read before the text starts, since starting it may fill the placeholder. Later tests of this
  // value therefore tell whether it was empty when clicked.
  thing* held = td->part;
  const int kind = td->placeholderKind;
  switch (kind) {
    case 0:
    case 13:
      // An empty object or table placeholder is marked and its macro started. A filled one reacts
      // only when it holds an inset.
      if (!held) {
        markPart(ge, t, 1, 1);
        if (kind == 0)
          geCreateObject(ge, t);
        else
          geCreateTable(ge, t);
      } else if (held->kind == INSET) {
        doInsetDoubleClick(ge, held);
      }
      return nullptr;
    case 3:
      if (!held) {
        markPart(ge, t, 1, 1);
        char name[32];
        // Values 0 to 11 have a dialog of their own, written with two digits, so 7 gives
        // gr_clipart_dlg07@. Other values take the name without a number.
        if (td->value >= 0 && td->value <= 11)
          std::snprintf(name, sizeof name, "gr_clipart_dlg%02d@", td->value);
        else
          std::snprintf(name, sizeof name, "gr_clipart_dlg@");
        geStartNamedMacro(ge, name, "");
      } else if (!(td->flags & 0x02)) {
        doClipartDoubleClick(ge, t);
      }
      return nullptr;
    case 4:
      if (!held) {
        makeTemplateChart(ge, t);
        markPart(ge, t, 1, 1);
      } else {
        doTemplateChartDoubleClick(ge, t);
      }
      return nullptr;
    case 1:
    case 2:
    case 14:
    case 6: {
      thing* text = placeholderText(ge, t, false);
      // Only a placeholder that was empty takes a presentation style: kind 1 the title's, kind 6
      // the notes', kinds 2 and 14 the slide text's. Text that was already there keeps its own
      // attributes.
      if (!held && ge->tmpl) {
        Template* tm = ge->tmpl;
        pendStyle(ge, kind == 1 ? &tm->titleAttr[0] : kind == 6 ? &tm->notesAttr[0] : &tm->slideAttr[0]);
      }
      return text;
    }
    case 8:
    case 11:
      return placeholderText(ge, t, false);
    case 9:
      return placeholderText(ge, t, true);
    case 5:
      toView(ge, kViewSlides);
      return nullptr;
    case 10:
      toView(ge, kViewSlideMaster);
      return nullptr;
    default:
      return nullptr;
  }
}

// ---- the clicks --------------------------------------------------------------------

void doDoubleClick(GE* ge) {
  thing* t = ge->downThing;
  grAbsorbDoubleClickEvent(ge);
  // The event is absorbed before this test, so that happens even when no thing was hit or a
  // callback takes over.
  if (!t || doCallback(ge, t, 2)) return;
  setTextEditPoint(ge, ge->dragPoint);
  // A thing that may not be moved is not edited either, though the text cursor point has been set
  // by now.
  if (tNotMovable(ge, t)) return;
  switch (t->kind) {
    case INSET:
      doInsetDoubleClick(ge, t);
      return;
    case TEMPLATE:
      unMarkAll(ge);
      doTemplateDoubleClick(ge, t);
      return;
    case IMAGE:
      unMarkAll(ge);
      if (markedSet(ge)) ge->downFlags2 |= kDownReshape;
      subEditImage(ge, t);
      return;
    case TEXTBOX:
      unMarkAll(ge);
      // Bounded text starts editing at the click point and becomes a reshape target; other text
      // only gets the text tool.
      if (isaBoundedTextbox(ge, t)) {
        markPrim(ge, kToolFormattedText, 0);
        initTextEdit(ge, ge->textCursor[0], ge->textCursor[1]);
        t->flags[0] |= kPointEditFlag;
      } else {
        markPrim(ge, kToolText, 0);
      }
      if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 1);
      return;
    case GROUP:
      doGroupDoubleClick(ge, t);
      return;
    default:
      break;
  }
  unMarkAll(ge);
  const bool shapable = isShapableType(ge, t);
  // When the press did not set the mark, a shapable thing is merely flagged for reshaping. When it
  // did, the thing is prepared for reshaping at once, under an undo step.
  if (!markedSet(ge)) {
    if (shapable) t->flags[0] |= kPointEditFlag;
  } else if (shapable) {
    setUndo(ge, 4, 1);
    // The copy must come before thingToPoly, so that the step holds the original shape.
    copyThingToUndoList(ge, objIndex(ge, t), t);
    const auto* ell = t->kind == ELLIPSE ? static_cast<const int32_t*>(t->data) : nullptr;
    // Lines and rectangles become polylines here, as do ellipses whose first data value is above
    // 0. Other shapable things keep their kind.
    if (t->kind == LINE || t->kind == RECTANGLE || (ell && ell[0] > 0)) thingToPoly(ge, t);
    ge->stateFlags |= kStateDeferred;
    t->flags[0] |= kPointEditFlag;
    hidePart(ge, t);
    drawPart(ge, t, 0);
    t->flags[0] |= kThingGhost;
    doPicture(ge, 0);
    markPart(ge, t, 1, 1);
    ge->downFlags2 |= kDownReshape;
  }
  // A press that adds marks the thing if it is not marked yet. A plain press whose mark was
  // already set needs nothing more here.
  if (extendPress(ge)) {
    if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 1);
  } else if (!markedSet(ge)) {
    unMarkAll(ge);
    markPart(ge, t, 1, 1);
  }
}

void doSingleClick(GE* ge) {
  thing* t = ge->downThing;
  if (t && !doCallback(ge, t, 1)) {
    TemplateData* td = gePlaceholder(t);
    // A click on an outline marker is used up by the test itself, so this branch is empty and the
    // selection stays as it is.
    if (geOutlineMarkerClick(ge, t)) {
    } else if (t->kind == GROUP) {
      doGroupSingleClick(ge, t);
    } else if (td && td->part && td->placeholderKind == 4) {
      doTemplateChartSingleClick(ge, t);
    } else if (extendPress(ge)) {
      markPart(ge, t, 1, 1);
    } else if (!markedSet(ge) || ge->markCount > 1) {
      unMarkAll(ge);
      markPart(ge, t, 1, 1);
    }
  }
  // Set last and in every case, also when no thing was hit or a callback handled the click.
  setTextEditPoint(ge, ge->dragPoint);
}
