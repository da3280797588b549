// The application's share of the document model: the instance record, the
// module's table of instances and the instances macro values name, the graphics
// module's imports, the selection test, typing attributes and the marks that other
// parts of the application act on later.
#include "wpapp.h"
#include "wpsession.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <algorithm>
#include <vector>

#include "eqne.h"
#include "ofruntime.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpmarks.h"
#include "wpnotice.h"
#include "wpread.h"
#include "wpundo.h"
#include "wpresolve.h"

namespace {

std::vector<WPX*>& instanceTable() {
  static std::vector<WPX*> table;
  return table;
}

// Unique ids are never reused, so a macro value kept after its instance is gone
// never names a newer one.
int32_t gNextUid = 1;

GE* (*gfxFromData)(KelData) = nullptr;

}  // namespace

WPX* WpAllocGlobalStuct(int task, int registerFlag) {
  auto* wp = static_cast<WPX*>(TaskCalloc(task, 1, sizeof(WPX)));
  wp->magic = WPX_MAGIC;
  wp->task = task;
  wp->pid = task;
  wp->uid = -1;
  if (registerFlag) {
    wp->taskInstance = true;
    wp->registered = true;
    wp->uid = gNextUid++;
    instanceTable().push_back(wp);
  }
  return wp;
}

void (*WpFreeDisplayHook)(WPX* wp) = nullptr;
void (*WpFreeAppHook)(WPX* wp) = nullptr;
void (*WpForgetSelectionsHook)(WPX* wp) = nullptr;

int32_t WpAddWPX(WPX* wp) {
  wp->registered = true;
  wp->uid = gNextUid++;
  instanceTable().push_back(wp);
  return wp->uid;
}

void WpUnlistWPX(WPX* wp) {
  std::erase(instanceTable(), wp);
  wp->registered = false;
}

void WpFreeGlobalStruct(WPX* wp) {
  // A freed instance leaves the table, so no macro value or walk over the table
  // reaches its memory afterwards.
  wp->beingDestroyed = true;
  if (wp->registered) std::erase(instanceTable(), wp);
  if (WpForgetSelectionsHook) WpForgetSelectionsHook(wp);
  WpCleanDocStruct(wp);
  if (wp->display && WpFreeDisplayHook) WpFreeDisplayHook(wp);
  if (wp->pictures && wp->freePictures) wp->freePictures(wp);
  WpUndoClear(wp);
  WpForgetEditEffects(wp);
  WpForgetUiNotes(wp);
  WpDeleteAllSessionVars(wp);
  WpClearActionItems(wp);
  if (wp->app && WpFreeAppHook) WpFreeAppHook(wp);
  TaskFree(wp->task, wp);
}

int WpNumWPX() { return int(instanceTable().size()); }

WPX* WpFetchWPX(int index) {
  auto& t = instanceTable();
  if (t.empty()) return nullptr;
  return index >= 0 && size_t(index) < t.size() ? t[size_t(index)] : t[0];
}

WPX* KvWPXFromData(KelData data) {
  if (!KvIsInt(data)) return nullptr;
  int uid = KvIntFromDataPtr(data);
  for (WPX* wp : instanceTable())
    if (wp->uid == uid) return wp;
  return nullptr;
}

int WpBindGraphicsExports(const WpExportEntry* table) {
  gfxFromData = nullptr;
  for (; table && table->name; ++table)
    if (streq(table->name, "KvGFXFromData"))
      gfxFromData = reinterpret_cast<GE* (*)(KelData)>(table->func);
  return gfxFromData != nullptr;
}

GE* KvGFXFromData(KelData data) { return gfxFromData ? gfxFromData(data) : nullptr; }


void WpLegalizeLoc(WPX* wp, WpLoc* loc) {
  if (loc->bead < 1 || loc->bead >= wp->numBeads) WPAsserter(WP_GET_FILE, 3301);
  if (loc->offset < 0) loc->offset = 0;
  if (loc->offset >= edBeadEnd(wp, loc->bead) && loc->bead + 1 < wp->numBeads) *loc = {loc->bead + 1, 0};
}

namespace {

// The bead that ends the hidden part of a field holding bead b (the FIELD_SPLIT
// of a method while methods are hidden, the FIELD_END of a value while they are
// shown), or 0 when every field around b shows the part that holds it.
int hiddenPartEnd(WPX* wp, int b) {
  for (int f = EdEnclosingFieldStart(wp, b), inner = b; f; inner = f, f = EdEnclosingFieldStart(wp, f)) {
    int split = EdSearchForFieldSplit(wp, f);
    if (!split) continue;
    if (!wp->showFieldMethods && inner < split) return split;
    int end = EdSearchForFieldEnd(wp, f);
    if (wp->showFieldMethods && inner > split && end && inner < end) return end;
  }
  return 0;
}

// The first place at or after bead `from` up to `last` where a cursor can stand,
// or 0.
int stopAfter(WPX* wp, int from, int last) {
  for (int b = from; b <= last; ++b) {
    int end = hiddenPartEnd(wp, b);
    if (!end) return b;
    b = end - 1;
  }
  return 0;
}

void placeInFlow(WPX* wp, WpLoc* loc, bool backwards);

// Nothing can be typed after a flow's last paragraph mark (only its last section
// follows): a place beyond it becomes the place in front of the mark.
void keepBeforeLastMark(WPX* wp, WpLoc* loc) {
  const int flow = WpStartOfFlow(wp, loc->bead);
  const int end = flow ? EdGetMatchingMarker(wp, flow) : 0;
  if (end <= flow + 1 || loc->bead >= end) return;
  for (int b = end - 1; b > flow; --b)
    if (WpClassOf(wp, b) == ED_PARAGRAPH) {
      if (loc->bead > b) *loc = {b, 0};
      return;
    }
}

void legalize(WPX* wp, WpLoc* loc, bool backwards = false) {
  if (wp->numBeads < 2) return;
  placeInFlow(wp, loc, backwards);
}

// A plain cursor, and the start of a selection, stay in front of the last mark; a
// selection may end on it.
void keepSelectionBeforeLastMark(WPX* wp) {
  const bool plain = wp->selStart.bead == wp->selEnd.bead && wp->selStart.offset == wp->selEnd.offset;
  keepBeforeLastMark(wp, &wp->selStart);
  const bool endBefore = wp->selEnd.bead < wp->selStart.bead ||
                         (wp->selEnd.bead == wp->selStart.bead && wp->selEnd.offset < wp->selStart.offset);
  if (plain || endBefore) wp->selEnd = wp->selStart;
}

void placeInFlow(WPX* wp, WpLoc* loc, bool backwards) {
  if (loc->bead < 1) *loc = {1, 0};
  if (loc->bead >= wp->numBeads) *loc = {wp->numBeads - 1, 0};
  WpLegalizeLoc(wp, loc);
  // A cursor stands inside a flow that is shown: the main flow, a footnote, a
  // header or footer; elsewhere it goes to the main flow's start.
  int flow = WpStartOfFlow(wp, loc->bead);
  if (!flow || WpClassOf(wp, flow) == ED_GLOSSARY_START) {
    flow = wp->flowStart;
    *loc = {flow + 1, 0};
  }
  int end = EdGetMatchingMarker(wp, flow);
  if (end <= flow + 1) return;
  if (loc->bead <= flow || loc->bead >= end) *loc = {loc->bead <= flow ? flow + 1 : end - 1, 0};
  // Backwards: the nearest place at or before the location, else the one after.
  for (int b = loc->bead; backwards && b > flow; --b)
    if (!hiddenPartEnd(wp, b)) {
      if (b != loc->bead) *loc = {b, 0};
      return;
    }
  if (int b = stopAfter(wp, loc->bead, end - 1)) {
    if (b != loc->bead) *loc = {b, 0};
    return;
  }
  // Nothing ahead in the flow: the last place before it ends.
  for (int b = end - 1; b > flow; --b)
    if (!hiddenPartEnd(wp, b)) {
      *loc = {b, 0};
      return;
    }
}

}  // namespace

void WpLegalizeCursor(WPX* wp) {
  legalize(wp, &wp->selStart);
  legalize(wp, &wp->selEnd);
  keepSelectionBeforeLastMark(wp);
}

void WpLegalizeCursorForwards(WPX* wp) { WpLegalizeCursor(wp); }

void WpLegalizeCursorBackwards(WPX* wp) {
  legalize(wp, &wp->selStart, true);
  legalize(wp, &wp->selEnd, true);
  keepSelectionBeforeLastMark(wp);
}

namespace {

bool isClass(WPX* wp, int b, int cls) { return b >= 1 && b < wp->numBeads && WpClassOf(wp, b) == cls; }

const char* beadText(WPX* wp, int b) { return EdBeadText(WpBead<EdTextBead>(wp, b)); }

// Whether typing may take a bead's attributes, looking back or forward from a
// place: 1 a text bead, -1 a text bead in a face outside the standard encoding
// (a symbol face), -2 a bead the search stops at, 0 a bead it passes over. A field
// is passed over whole from its outer end; its inner ends stop the search.
int eligible(WPX* wp, int* bead, bool forward, WpTextAttrs* attrs) {
  const int b = *bead;
  switch (WpClassOf(wp, b)) {
    case ED_TEXT: {
      WpResolveTextAttrs(wp, attrs, b);
      return attrs->face && WpFaceIsStandardHook && !WpFaceIsStandardHook(wp, attrs->face) ? -1 : 1;
    }
    case ED_PARAGRAPH:
    case ED_BITMAP:
    case ED_CELL_END:
    case ED_ROW_START:
    case ED_FIELD_SPLIT:
    case ED_EQUATION:
    case ED_GRAPHICS:
      return -2;
    case ED_FIELD_START:
      if (!forward) return -2;
      if (int end = EdSearchForFieldEnd(wp, b)) *bead = end;
      return 0;
    case ED_FIELD_END:
      if (forward) return -2;
      if (int start = EdEnclosingFieldStart(wp, b)) *bead = start;
      return 0;
    default:
      return 0;
  }
}

int search(WPX* wp, int from, bool forward, int* found, WpTextAttrs* attrs) {
  for (int b = from; b >= 1 && b < wp->numBeads;) {
    int at = b;
    if (const int r = eligible(wp, &at, forward, attrs)) {
      *found = at;
      return r;
    }
    b = forward ? WpNextVisibleBead(wp, at) : WpPrevVisibleBead(wp, at);
    if (b == at) break;
  }
  return -2;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// In the equation editor, typing in an equation takes the style of the element at
// the cursor with the element's own overrides; a face left unset is the bead's.
bool equationStyleAttrs(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags) {
  if (!isClass(wp, loc.bead, ED_EQUATION)) return false;
  auto* bead = WpBead<EdEquationBead>(wp, loc.bead);
  if (loc.offset < 0 || loc.offset >= bead->numToks) return false;
  const EqnToken& tok = EdEqnTokens(bead)[loc.offset];
  if (tok.kind != EQN_TMPL) return false;
  const EqnStyle* style = EqnGetStyleEntry(wp, tok.style, nullptr);
  if (!style) return false;
  *out = style->attrs;
  *flags = style->attrFlags;
  const uint32_t mask = tok.attrFlags & 0xFFFFu;
  if (mask) {
    WpMergeAttrs(wp, out, ~mask, &tok.attrs);
    *flags |= mask;
  }
  if (!out->face) {
    WpTextAttrs own{};
    WpResolveTextAttrs(wp, &own, loc.bead);
    out->face = own.face;
  }
  return true;
}

}  // namespace

int (*WpFaceIsStandardHook)(WPX* wp, const char* face) = nullptr;

int WpTypingAttrsEligible(WPX* wp, int* bead, int forward, WpTextAttrs* attrs) {
  return eligible(wp, bead, forward != 0, attrs);
}

int WpCalculateTypingAttrsBead(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags) {
  *out = {};
  *flags = WP_TM_ALL;
  const int b = loc.bead;
  if (b < 1 || b >= wp->numBeads) {
    *flags = 0;
    return 0;
  }
  if (loc.offset > 0 && isClass(wp, b, ED_TEXT)) {
    WpResolveTextAttrs(wp, out, b);
    return b;
  }
  if (wp->eqnMode && equationStyleAttrs(wp, loc, out, flags)) return b;
  WpTextAttrs before{}, after{};
  int beforeBead = 0, afterBead = 0;
  const int back = b == 1 ? -2 : search(wp, b - 1, false, &beforeBead, &before);
  const int ahead = search(wp, b, true, &afterBead, &after);
  const bool sameSymbol = back == -1 && ahead == -1 && before.face == after.face;
  if (back == 1 || ahead == 1 || sameSymbol) {
    bool takeAfter = ahead == 1 && back != 1 && !sameSymbol;
    if ((back == 1 && ahead == 1) || sameSymbol) {
      // Between two texts: a word typed after a space belongs to the text that
      // follows; otherwise typing continues the text before.
      const char* earlier = beadText(wp, beforeBead);
      const size_t n = std::strlen(earlier);
      const char first = beadText(wp, afterBead)[0];
      takeAfter = n > 0 && isBlank(earlier[n - 1]) && first && !isBlank(first);
    }
    *out = takeAfter ? after : before;
    return takeAfter ? afterBead : beforeBead;
  }
  if (int safe = WpFindSafeParaBeadOfPara(wp, b)) {
    WpResolveTextAttrs(wp, out, safe);
    return safe;
  }
  if (int safe = WpFindVerySafeParaBeadOfPara(wp, b)) WpResolveTextAttrs(wp, out, safe);
  *flags = 0;
  return 0;
}

void WpCalculateTypingAttrs(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags) {
  WpCalculateTypingAttrsBead(wp, loc, out, flags);
}

void WpCalculateTypingAttrsOfSelection(WPX* wp, WpRange sel, WpTextAttrs* out, uint32_t* flags) {
  if (sel.start.bead == sel.end.bead && sel.start.offset == sel.end.offset) {
    WpCalculateTypingAttrsBead(wp, sel.start, out, flags);
    return;
  }
  if (sel.end.bead < sel.start.bead || (sel.end.bead == sel.start.bead && sel.end.offset < sel.start.offset))
    std::swap(sel.start, sel.end);
  *out = {};
  *flags = WP_TM_ALL;
  for (int b = sel.start.bead; b >= 1 && b < wp->numBeads && b <= sel.end.bead;) {
    if (isClass(wp, b, ED_TEXT) || isClass(wp, b, ED_PARAGRAPH)) {
      WpResolveTextAttrs(wp, out, b);
      return;
    }
    const int next = WpNextVisibleBead(wp, b);
    if (next <= b) break;
    b = next;
  }
  if (int safe = WpFindSafeParaBeadOfPara(wp, sel.start.bead)) {
    WpResolveTextAttrs(wp, out, safe);
    return;
  }
  const int style = EdTrySearchForBeadType(wp, 1, ED_STYLE, 0);
  if (!style) WPAsserter(WP_GET_FILE, 4201);
  WpResolveTextAttrs(wp, out, style);
}

bool WpAreTypingAttrsCurrent(WPX* wp) {
  return wp->typingAttrsKnown && WpLocEqualToLoc(wp, wp->typingAttrsLoc, wp->selStart) &&
         WpLocEqualToLoc(wp, wp->typingAttrsOther, wp->selEnd) && wp->typingAttrsBeadNum == wp->changeCount;
}

void WpDontUpdateTypingAttrs(WPX* wp) {
  wp->typingAttrsKnown = true;
  wp->typingAttrsLoc = wp->selStart;
  wp->typingAttrsOther = wp->selEnd;
  wp->typingAttrsBeadNum = wp->changeCount;
}

// Removing the cursor is counted; the display erases it when it shows the instance.
void (*WpUnPaintCursorHook)(WPX* wp) = nullptr;
void DsUnDrawUnaryCursor(WPX* wp) { DsUnPaintCursor(wp); }
void DsUnPaintCursor(WPX* wp) {
  ++WpEditEffectsOf(wp).cursorsRemoved;
  if (wp->display && WpUnPaintCursorHook) WpUnPaintCursorHook(wp);
}

void WpNeedNewStylesOnRuler(WPX* wp) { wp->stylesOnRulerDue = true; }

void badAssert(const char*, int) {}

void WpSetUnaryCursor(WPX* wp, int bead, int offset, bool legalize) {
  wp->selStart = wp->selEnd = {bead, offset};
  if (legalize) WpLegalizeCursor(wp);
}

void WpSelectFrame(WPX* wp, int bead) {
  int first = 0, last = 0;
  if (!EdGetFrameBounds(wp, bead, &first, &last)) return;
  wp->selStart = {first, 0};
  wp->selEnd = {last, edBeadEnd(wp, last)};
  wp->frameSelected = true;
}
