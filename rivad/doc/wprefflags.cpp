// The reference flags that copies and the save's search for lost material share:
// a bead is flagged with everything it refers to (styles, colours, glossaries,
// header and footer bodies, footnote bodies, series, pictures and embedded
// documents), so that what is flagged from a range is what the range needs. Only
// the document model is used here, so the writer that looks for lost material
// links nothing of the editing commands.

#include <algorithm>
#include <cstring>
#include <string>

#include "wpbead.h"
#include "wprefflags.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpstyle.h"

namespace {

// The strnlen bound allows a name that fills its whole field with no closing zero.
std::string fixedName(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

void flagColor(WPX* wp, const char* name) {
  if (name && *name) beadIsReferenced(wp, EdFindColorBead(wp, WpColorName(wp, name)));
}

// Line colours are followed whatever the mask says, but the two fill colours only when the record
// itself sets shading.
void flagBorderColors(WPX* wp, const WpBorderGroup& b) {
  for (const WpBorderLine& line : b.v.lines) flagColor(wp, line.color);
  if (b.borderMask & WP_BM_SHADING) {
    flagColor(wp, b.v.fgColor);
    flagColor(wp, b.v.bgColor);
  }
}

// The name is looked up among objects and among graphics, and each bead found is marked. With
// dontSave a bead gets the don't-save flag only if nothing has referenced it yet; since
// beadIsReferenced clears that flag later on, a real reference wins in whichever order the two are
// met.
void flagObjectNamed(WPX* wp, const char* name, bool dontSave) {
  if (!name || !*name) return;
  for (int bead : {WpObjectBeadFromMbName(wp, name), WpGraphicsBeadFromMbName(wp, name)}) {
    if (!bead) continue;
    if (!dontSave) {
      beadIsReferenced(wp, bead);
    } else if (!(wp->beads[bead]->flags & ED_REFERENCED)) {
      wp->beads[bead]->flags |= ED_FLAG13;
    }
  }
}

void flagBody(WPX* wp, int start) {
  if (!start) return;
  int end = EdGetMatchingMarker(wp, start);
  if (end) flagReferencesOfBeads(wp, start, end);
}

}  // namespace

void EdClearReferenceFlags(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i) wp->beads[i]->flags &= uint16_t(~ED_REFERENCED);
}

void WpClearDontSaveFlags(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i) wp->beads[i]->flags &= uint16_t(~ED_FLAG13);
}

void beadIsReferenced(WPX* wp, int bead) {
  // Bead numbers of 0 or outside the array are dropped here, so callers can pass a lookup's result
  // untested.
  if (bead <= 0 || bead >= wp->numBeads) return;
  EdBead* b = wp->beads[bead];
  // The flag is set before the references are followed, and this test stops at a bead already
  // flagged. Both are needed to end the recursion when references form a ring, such as a glossary
  // whose body holds a field naming that same glossary.
  if (b->flags & ED_REFERENCED) return;
  b->flags = uint16_t((b->flags | ED_REFERENCED) & ~ED_FLAG13);
  flagReferencesOfBead(wp, bead);
}

void flagReferencesOfBeads(WPX* wp, int first, int last) {
  for (int i = std::max(first, 1); i <= last && i < wp->numBeads; ++i) beadIsReferenced(wp, i);
}

void flagReferencesOfBead(WPX* wp, int bead) {
  EdBead* b = wp->beads[bead];
  switch (b->beadClass) {
    case ED_TEXT:
      if (auto* a = static_cast<EdTextBead*>(b)->attrs) flagColor(wp, a->text.v.color);
      break;
    case ED_PARAGRAPH:
      if (auto* a = static_cast<EdParagraphBead*>(b)->attrs) {
        if (a->styleName) beadIsReferenced(wp, EdFindStyleByName(wp, a->styleName));
        flagColor(wp, a->text.v.color);
        flagBorderColors(wp, a->border);
      }
      break;
    case ED_STYLE:
      if (auto* a = static_cast<EdStyleBead*>(b)->attrs) {
        if (a->glossaryName && *a->glossaryName) {
          int g = EdFindGlossaryByName(wp, a->glossaryName);
          beadIsReferenced(wp, g);
        }
        flagColor(wp, a->text.v.color);
        flagBorderColors(wp, a->border);
      }
      break;
    case ED_BITMAP:
      flagObjectNamed(wp, static_cast<EdBitmapBead*>(b)->name, false);
      break;
    case ED_SECTION: {
      auto* s = static_cast<EdSectionBead*>(b);
      for (int v = 0; v < WP_HF_COUNT; ++v) {
        // The mode that selects a source depends on the slot: an odd header or footer uses 1 for a
        // header or footer body and 3 for a glossary, the other slots 2 and 4. Mode 2 in an odd
        // slot therefore flags nothing, even with a name present.
        int mode = s->hdrFtrMode[v];
        std::string name = fixedName(s->hdrFtrName[v], sizeof s->hdrFtrName[v]);
        if (name.empty()) continue;
        bool odd = v == WP_HF_ODD_HEADER || v == WP_HF_ODD_FOOTER;
        if (mode == (odd ? 1 : 2)) beadIsReferenced(wp, WpFindHdrFtrByName(wp, name.c_str()));
        else if (mode == (odd ? 3 : 4)) beadIsReferenced(wp, EdFindGlossaryByName(wp, WpGlossaryName(wp, name.c_str())));
      }
      break;
    }
    case ED_SERIES: {
      auto* s = static_cast<EdSeriesBead*>(b);
      // Formats from 1000 up are looked up as document variables: 1003 leads to "UserSeries3".
      // Smaller numbers refer to no bead.
      for (int format : s->formats)
        if (format >= 1000)
          beadIsReferenced(wp, EdFindDocVar(wp, WpDocVarName(wp, ("UserSeries" + std::to_string(format - 1000)).c_str())));
      break;
    }
    case ED_CELL_END: {
      auto* c = static_cast<EdCellEndBead*>(b);
      // The row start found by searching back is flagged along with the cell, so a range that
      // begins inside a row still brings it.
      beadIsReferenced(wp, EdTrySearchBackForBeadType(wp, bead, ED_ROW_START, 0));
      if (c->attrs) {
        flagBorderColors(wp, c->attrs->border);
        if (c->attrs->border.v.shadingStyle == 22) flagObjectNamed(wp, c->attrs->border.v.fillName, false);
      }
      break;
    }
    case ED_FIELD_START: {
      auto* f = static_cast<EdFieldStartBead*>(b);
      std::string series = fixedName(f->seriesName, sizeof f->seriesName);
      if (f->fieldType == 3 || f->fieldType == 4)
        if (!series.empty()) beadIsReferenced(wp, WpTypeBeadFromMbName(wp, series.c_str(), ED_SERIES));
      if (f->fieldType == 4)
        beadIsReferenced(wp, EdFindFootnoteByName(wp, fixedName(f->footnoteName, sizeof f->footnoteName).c_str()));
      // Argument 1 is the second one, hence the count test before it is read. Type 6 only marks
      // its object as not to be saved, while type 7 references it.
      if ((f->fieldType == 6 || f->fieldType == 7) && f->numArgs >= 2)
        flagObjectNamed(wp, EdFieldArg(f, 1), f->fieldType == 6);
      if (f->fieldType == 9 && f->blockName) beadIsReferenced(wp, EdFindGlossaryByName(wp, f->blockName));
      break;
    }
    case ED_FOOTNOTE_START:
    case ED_HDRFTR_START:
    case ED_GLOSSARY_START:
      flagBody(wp, bead);
      break;
    default:
      break;
  }
}

void EdSetCopyReferenceFlags(WPX* wp) {
  // This marks a bead without following what it refers to. The top style goes through
  // beadIsReferenced instead, so that its colours and glossary are flagged too.
  auto set = [wp](int i) {
    if (i > 0 && i < wp->numBeads) wp->beads[i]->flags = uint16_t((wp->beads[i]->flags | ED_REFERENCED) & ~ED_FLAG13);
  };
  set(1);
  set(wp->numBeads - 1);
  int styleStart = EdTrySearchForBeadType(wp, 1, ED_STYLE_START, wp->flowStart);
  set(styleStart);
  int top = WpGetTopStyleBead(wp);
  beadIsReferenced(wp, top);
  if (top) set(EdTrySearchForBeadType(wp, top, ED_STYLE_END, wp->flowStart));
  set(wp->flowStart);
  set(wp->flowEnd);
}

void EdFlagReferencesOfRange(WPX* wp, WpRange range) {
  int last = range.end.bead;
  // A range from 10:0 to 14:0 flags beads 10 to 13. From 10:0 to 10:0 it is empty but still flags
  // bead 10, as lowering last would leave nothing.
  if (range.end.offset == 0 && !(range.start.bead == range.end.bead && range.start.offset == 0)) --last;
  flagReferencesOfBeads(wp, range.start.bead, last);
}

