// The colour operations. While a read has collected colours in the instance's
// colour table, every operation first turns that table into COLOR beads; after
// that the beads are the only definitions. Bead changes go through the edit
// primitives, so each operation is one undoable step under its translated label.
#include "wpcolor.h"

#include <algorithm>

#include "fmrefs.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

bool empty(const char* s) { return !s || !*s; }

bool inRange(int v) { return v >= 0 && v <= 255; }

bool checkedDef(const WpColorDef& d) {
  return !empty(d.name) && inRange(d.c) && inRange(d.m) && inRange(d.y) && inRange(d.k);
}

// One undo step around an operation, under its translated label.
class UndoStep {
public:
  UndoStep(WPX* wp, const char* label) : wp_(wp), label_(XLT(label)) { WpUndoStart(wp_, label_); }
  ~UndoStep() { WpUndoEnd(wp_, label_); }
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

private:
  WPX* wp_;
  const char* label_;
};

// Calls fn(colour field, specified) for every colour reference of a bead's
// attributes: the text colour, the six border lines, then both shading colours.
template <class Fn>
void textColors(WpTextGroup& g, Fn& fn) {
  fn(g.v.color, (g.textMask & WP_TM_COLOR) != 0);
}
template <class Fn>
void borderColors(WpBorderGroup& g, Fn& fn) {
  for (int i = 0; i < WP_BORDER_LINES; ++i) fn(g.v.lines[i].color, (g.borderMask & (1u << i)) != 0);
  fn(g.v.fgColor, (g.borderMask & WP_BM_SHADING) != 0);
  fn(g.v.bgColor, (g.borderMask & WP_BM_SHADING) != 0);
}
template <class Fn>
void forColorRefs(EdBead* b, Fn fn) {
  switch (b->beadClass) {
    case ED_TEXT:
      textColors(static_cast<EdTextBead*>(b)->attrs->text, fn);
      break;
    case ED_ERROR:
      textColors(static_cast<EdErrorBead*>(b)->attrs->text, fn);
      break;
    case ED_PARAGRAPH:
      textColors(static_cast<EdParagraphBead*>(b)->attrs->text, fn);
      borderColors(static_cast<EdParagraphBead*>(b)->attrs->border, fn);
      break;
    case ED_STYLE:
      textColors(static_cast<EdStyleBead*>(b)->attrs->text, fn);
      borderColors(static_cast<EdStyleBead*>(b)->attrs->border, fn);
      break;
    case ED_CELL_END:
      borderColors(static_cast<EdCellEndBead*>(b)->attrs->border, fn);
      break;
    default:
      break;
  }
}

// Whether a specified attribute of the bead names the colour. Pooled records are
// only read here.
bool usesColor(EdBead* b, const char* name) {
  bool uses = false;
  forColorRefs(b, [&](const char*& color, bool specified) { uses |= specified && color == name; });
  return uses;
}

int styleEnd(WPX* wp) { return EdSearchForBeadType(wp, 1, ED_STYLE_END); }

}  // namespace

void EdPutColor(WPX* wp, const WpColorDef* def) {
  if (int c = EdFindColorBead(wp, def->name)) {
    auto* copy = static_cast<EdColorBead*>(edCopyBead(wp, WpBead(wp, c)));
    copy->def = *def;
    edReplaceBead(wp, c, copy);
    return;
  }
  auto* bead = static_cast<EdColorBead*>(EDBeadAlloc(wp, ED_COLOR));
  bead->def = *def;
  edInsertBead(wp, styleEnd(wp), bead);
}

void WpConvertColorTableToBeads(WPX* wp) {
  if (!wp->colorTable) return;
  // Detached first: lookups during the conversion must see the beads.
  WpColorDef* table = wp->colorTable;
  int n = wp->numColors;
  wp->colorTable = nullptr;
  wp->numColors = 0;
  for (int i = 0; i < n; ++i) EdPutColor(wp, &table[i]);
  TaskFree(wp->task, table);
}

void WpAddColor(WPX* wp, WpColorDef* def) {
  if (!def || empty(def->name)) return;
  UndoStep step(wp, "Add Color");
  def->name = WpColorName(wp, def->name);
  WpConvertColorTableToBeads(wp);
  EdPutColor(wp, def);
  wpUpdateBeadColor(wp, def->name, def->name);
}

void WpDeleteColor(WPX* wp, const char* name) {
  if (empty(name) || !WpGetColorFromName(wp, name)) return;
  UndoStep step(wp, "Delete Color");
  name = WpColorName(wp, name);
  WpConvertColorTableToBeads(wp);
  if (int c = EdFindColorBead(wp, name)) edDeleteBead(wp, c);
  wpUpdateBeadColor(wp, name, name);
}

void WpModifyColor(WPX* wp, const char* oldName, WpColorDef* def) {
  if (!def || empty(def->name) || empty(oldName) || !WpGetColorFromName(wp, oldName)) return;
  UndoStep step(wp, "Modify Color");
  oldName = WpColorName(wp, oldName);
  def->name = WpColorName(wp, def->name);
  WpConvertColorTableToBeads(wp);
  EdPutColor(wp, def);
  wpUpdateBeadColor(wp, oldName, def->name);
}

void wpUpdateBeadColor(WPX* wp, const char* oldName, const char* newName) {
  if (!oldName) return;
  oldName = WpColorName(wp, oldName);
  newName = newName ? WpColorName(wp, newName) : oldName;
  FmBeadsChanged(wp, 1, wp->numBeads - 1);
  for (int i = 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (!usesColor(b, oldName)) continue;
    // Replaced even when the name stays, so that the bead is laid out and drawn again.
    // The copy's record is private until the replacement pools it.
    EdBead* copy = edCopyBead(wp, b);
    forColorRefs(copy, [&](const char*& color, bool specified) {
      if (specified && color == oldName) color = newName;
    });
    edReplaceBead(wp, i, copy);
  }
}

int WpBrightnessFromColor(WPX*, const WpColorDef* def) {
  if (!def) return 0;
  int best = 0;
  for (int c : {def->c, def->m, def->y}) best = std::max(best, c + def->k > 255 ? 0 : 255 - (c + def->k));
  return best;
}

KelData WpKelColorFromColor(WPX* wp, const WpColorDef* def) {
  KelData a = KvTaskMakeArray(wp->task, 5);
  a = KvTaskAddStrToArray(wp->task, a, 0, def->name ? def->name : "");
  int values[] = {def->c, def->m, def->y, def->k};
  for (int i = 0; i < 4; ++i) a = KvTaskAddIntToArray(wp->task, a, i + 1, values[i]);
  return a;
}

void WpColorFromKelColor(WPX* wp, KelData color, WpColorDef* def) {
  def->name = WpColorName(wp, KvStrPtrFromArray(color, 0));
  def->c = KvIntFromArray(color, 1);
  def->m = KvIntFromArray(color, 2);
  def->y = KvIntFromArray(color, 3);
  def->k = KvIntFromArray(color, 4);
}

KelData WpKelGetColorTable(WPX* wp) {
  KelData out = KvTaskMakeArray(wp->task, 0);
  int n = 0;
  if (wp->colorTable) {
    for (int i = 0; i < wp->numColors; ++i)
      out = KvTaskAddArrayToArray(wp->task, out, n++, WpKelColorFromColor(wp, &wp->colorTable[i]));
    return out;
  }
  int end = styleEnd(wp);
  for (int i = 2; i < end; ++i)
    if (WpClassOf(wp, i) == ED_COLOR)
      out = KvTaskAddArrayToArray(wp->task, out, n++, WpKelColorFromColor(wp, &WpBead<EdColorBead>(wp, i)->def));
  return out;
}

void WpKelSetColorTable(WPX* wp, KelData colors) {
  UndoStep step(wp, "Set Color Table");
  TaskFree(wp->task, wp->colorTable);
  wp->colorTable = nullptr;
  wp->numColors = 0;
  for (int i = styleEnd(wp) - 1; i >= 1; --i)
    if (WpClassOf(wp, i) == ED_COLOR) edDeleteBead(wp, i);
  for (int i = 0, n = KvArraySize(colors); i < n; ++i) {
    WpColorDef def;
    WpColorFromKelColor(wp, KvArrayElement(colors, i), &def);
    EdPutColor(wp, &def);
  }
}

void WpKelModifyColor(WPX* wp, KelData name, KelData color) {
  const char* oldName = KvStrPtrFromDataPtr(name);
  if (!WpGetColorFromName(wp, oldName)) return;
  WpColorDef def;
  WpColorFromKelColor(wp, color, &def);
  if (checkedDef(def)) WpModifyColor(wp, oldName, &def);
}

void WpKelAddColor(WPX* wp, KelData color) {
  WpColorDef def;
  WpColorFromKelColor(wp, color, &def);
  if (checkedDef(def)) WpAddColor(wp, &def);
}

void WpKelDeleteColor(WPX* wp, KelData name) {
  const char* interned = WpColorName(wp, KvStrPtrFromDataPtr(name));
  if (WpGetColorFromName(wp, interned)) WpDeleteColor(wp, interned);
}
