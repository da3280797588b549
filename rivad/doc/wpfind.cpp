// Navigation finds.
#include "wpfind.h"

#include <cstring>

#include "wpapp.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"

namespace {

// Matches on the field type and its argument 1. A missing argument or a null name counts as no
// match, and the bounds test lets callers pass any index.
bool isField(WPX* wp, int b, int type, const char* name) {
  if (b < 1 || b >= wp->numBeads || WpClassOf(wp, b) != ED_FIELD_START) return false;
  const auto* f = WpBead<EdFieldStartBead>(wp, b);
  if (f->fieldType != type) return false;
  const char* a = EdFieldArg(f, 1);
  return a && name && std::strcmp(a, name) == 0;
}

int gotoField(WPX* wp, int type, const char* name) {
  // Walks every bead of the main flow, visible or not; without a match the selection stays as it
  // was.
  for (int b = wp->flowStart + 1; b < wp->flowEnd; ++b)
    if (isField(wp, b, type, name)) {
      wp->selStart = wp->selEnd = {b, 0};
      return 1;
    }
  return 0;
}

// In the bead's flow, from it backwards or forwards.
int searchFlow(WPX* wp, int bead, const char* name, bool forward) {
  // The starting bead itself is not tested, and the search ends at the first flow boundary, so it
  // cannot run on into a neighbouring note or header.
  for (int b = forward ? WpNextBeadInFlow(wp, bead) : WpPrevBeadInFlow(wp, bead); b > 0;
       b = forward ? WpNextBeadInFlow(wp, b) : WpPrevBeadInFlow(wp, b)) {
    if (WpIsFlowStartClass(WpClassOf(wp, b)) || WpIsFlowEndClass(WpClassOf(wp, b))) break;
    if (isField(wp, b, 11, name)) return b;
  }
  return 0;
}

bool isSection(WPX* wp, int b) { return b > 0 && b < wp->numBeads && WpClassOf(wp, b) == ED_SECTION; }

// A section bead closes its section, so selecting it whole runs from the section's first bead to
// offset 1 of the section bead. Without select the cursor is collapsed to the start and then
// legalized.
int sectionResult(WPX* wp, int section, bool select) {
  wp->selStart = {WpFindFirstBeadOfSection(wp, section), 0};
  if (select) {
    wp->selEnd = {section, 1};
  } else {
    wp->selEnd = wp->selStart;
    WpLegalizeCursor(wp);
  }
  return 1;
}

}  // namespace

int WpFindNextField(WPX*) { return 0; }
int WpFindPrevField(WPX*) { return 0; }

int WpFindHyperTarget(WPX* wp, int bead, const char* name, bool forward) {
  for (int b = forward ? WpNextVisibleBead(wp, bead) : WpPrevVisibleBead(wp, bead); b > 0 && b < wp->numBeads;
       b = forward ? WpNextVisibleBead(wp, b) : WpPrevVisibleBead(wp, b))
    if (isField(wp, b, 17, name)) return b;
  return 0;
}

int WpGotoHyperTarget(WPX* wp, const char* name) { return gotoField(wp, 17, name); }
int WpGotoIndex(WPX* wp, const char* entry) { return gotoField(wp, 12, entry); }

int WpFindXrefSource(WPX* wp, int bead, const char* name, int direction, bool fromNotes) {
  // Moves the starting point to the main flow. If no reference or section is found, bead stays put
  // and the search covers only the note or header itself.
  if (fromNotes && bead > 0) {
    const int start = WpStartOfFlow(wp, bead);
    if (start && WpClassOf(wp, start) == ED_FOOTNOTE_START) {
      if (const int ref = WpFindFootnoteRef(wp, start)) bead = ref;
    } else if (start && WpClassOf(wp, start) == ED_HDRFTR_START) {
      if (const int section = WpFindHdrFtrSection(wp, start)) bead = section;
    }
  }
  if (direction != 0)
    if (const int b = searchFlow(wp, bead, name, false)) return b;
  if (direction != 1)
    if (const int b = searchFlow(wp, bead, name, true)) return b;
  return 0;
}

int WpFindHdrFtrSection(WPX* wp, int hf) {
  if (hf < 1 || hf >= wp->numBeads || WpClassOf(wp, hf) != ED_HDRFTR_START) return 0;
  const char* name = WpBead<EdNamedStartBead>(wp, hf)->name;
  for (int b = wp->flowStart + 1; b < wp->flowEnd; ++b) {
    if (!isSection(wp, b)) continue;
    const auto* s = WpBead<EdSectionBead>(wp, b);
    // Empty slots are skipped, so a body with an empty name cannot match an unused one.
    for (int k = 0; k < WP_HF_COUNT; ++k)
      if (s->hdrFtrName[k][0] && std::strcmp(s->hdrFtrName[k], name) == 0) return b;
  }
  return 0;
}

int WpFindFootnoteRef(WPX* wp, int fn) {
  if (fn < 1 || fn >= wp->numBeads || WpClassOf(wp, fn) != ED_FOOTNOTE_START) return 0;
  const char* name = WpBead<EdNamedStartBead>(wp, fn)->name;
  for (int b = wp->flowStart + 1; b > 0 && b < wp->flowEnd; ++b) {
    if (WpClassOf(wp, b) != ED_FIELD_START) continue;
    const auto* f = WpBead<EdFieldStartBead>(wp, b);
    if (f->fieldType == 4 && std::strcmp(f->footnoteName, name) == 0) return b;
    // Jumps over the whole field: with its end at 14 the search resumes at 15, so fields nested in
    // it are not examined. The test end > b keeps the loop moving forward.
    if (const int end = EdSearchForFieldEnd(wp, b); end > b) b = end;
  }
  return 0;
}

int WpFindNextSection(WPX* wp, bool select) {
  const int from = wp->selStart.bead;
  // Collapsed before the search, so the selection is cleared even when the result is 0.
  wp->selEnd = wp->selStart;
  // The cursor's own section ends at the first section bead at or after it. With section beads at
  // 20 and 45, a cursor at 12 or 20 goes to the section closed by 45; one at 30 finds no next
  // section.
  int s = isSection(wp, from) ? from : 0;
  for (int b = from; !s && b > 0 && b < wp->numBeads; b = WpNextVisibleBead(wp, b))
    if (isSection(wp, b)) s = b;
  int next = 0;
  for (int b = s ? WpNextVisibleBead(wp, s) : 0; b > 0 && b < wp->numBeads; b = WpNextVisibleBead(wp, b))
    if (isSection(wp, b)) {
      next = b;
      break;
    }
  if (!next) return 0;
  return sectionResult(wp, next, select);
}

int WpFindPrevSection(WPX* wp, bool select) {
  int from = wp->selStart.bead;
  wp->selEnd = wp->selStart;
  // A cursor on a section bead is still inside that section, so the search must begin before it or
  // it would find the same section again.
  if (isSection(wp, from)) from = WpPrevVisibleBead(wp, from);
  for (int b = from; b > 0; b = WpPrevVisibleBead(wp, b))
    if (isSection(wp, b)) return sectionResult(wp, b, select);
  return 0;
}

void WpFindParaNumber(WPX* wp, int n) {
  int count = 0, found = 0;
  for (int b = wp->flowStart; b > 0 && b < wp->flowEnd; b = WpNextVisibleBead(wp, b)) {
    if (WpClassOf(wp, b) != ED_PARAGRAPH) continue;
    // Remembers the latest paragraph passed, which is the fallback when the count never equals n.
    found = b;
    if (++count == n) break;
  }
  if (!found) return;
  // A paragraph bead closes its paragraph, so the start lies just after the previous one. With
  // paragraph beads at 5 and 9, the second paragraph starts at 6.
  int first = found;
  while (first - 1 > wp->flowStart && WpClassOf(wp, first - 1) != ED_PARAGRAPH) --first;
  wp->selStart = wp->selEnd = {first, 0};
}
