// The application's share of the document model: the instance record, the
// module's table of instances and the instances macro values name, the graphics
// module's imports, the selection test, typing attributes and the marks that other
// parts of the application act on later.
#include "wpapp.h"

#include <cstdio>
#include <algorithm>
#include <vector>

#include "ofruntime.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpmarks.h"
#include "wputils.h"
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
  WpCleanDocStruct(wp);
  if (wp->display && WpFreeDisplayHook) WpFreeDisplayHook(wp);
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

void legalize(WPX* wp, WpLoc* loc) {
  if (wp->numBeads < 2) return;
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
}

// Typing takes the attributes of the text it continues: the bead before the
// location when it stands at the start of a bead, else the bead itself.
void WpCalculateTypingAttrs(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags) {
  *out = {};
  *flags = WP_TM_ALL;
  if (loc.bead < 1 || loc.bead >= wp->numBeads) return;
  int b = loc.bead;
  if (loc.offset == 0 && b > 1 && WpBeadClassHasTextAttrs(wp, WpClassOf(wp, b - 1)) &&
      WpClassOf(wp, b - 1) != ED_PARAGRAPH)
    --b;
  WpResolveTextAttrs(wp, out, b);
}

bool WpAreTypingAttrsCurrent(WPX* wp) {
  return wp->typingAttrsKnown && wp->typingAttrsLoc.bead == wp->selStart.bead &&
         wp->typingAttrsLoc.offset == wp->selStart.offset && wp->typingAttrsBeadNum == wp->nextBeadNum;
}

void WpDontUpdateTypingAttrs(WPX* wp) {
  wp->typingAttrsKnown = true;
  wp->typingAttrsLoc = wp->selStart;
  wp->typingAttrsBeadNum = wp->nextBeadNum;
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
