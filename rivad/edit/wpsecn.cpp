// Section settings and header/footer inheritance.
#include "wpsecn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <utility>

#include "fmrefs.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpfield.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpstyle.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

// The two odd variants act as the section's defaults and use their own set of status codes (the
// WP_HF_ODD_ ones). A mode therefore means nothing without its variant, and code that tests or
// sets one has to branch on this first.
bool isDefault(int v) { return v == WP_HF_ODD_HEADER || v == WP_HF_ODD_FOOTER; }
bool inherits(const EdSectionBead* s, int v) {
  return s->hdrFtrMode[v] == (isDefault(v) ? WP_HF_ODD_INHERIT : WP_HF_INHERIT);
}

// Index 0 holds no bead, so 0 can stand for "no section" and is rejected here along with indexes
// past the end.
bool isSection(WPX* wp, int i) { return i >= 1 && i < wp->numBeads && WpClassOf(wp, i) == ED_SECTION; }

// Writes a name when it differs; whether it did.
bool setName(EdSectionBead* s, int v, const char* name) {
  // One byte is held back for the terminator. Longer names are cut to fit, and the comparison uses
  // the cut form, so setting the same overlong name twice reports a change only the first time.
  constexpr size_t room = sizeof s->hdrFtrName[v] - 1;
  std::string value(name, strnlen(name, room));
  if (value == std::string(s->hdrFtrName[v], strnlen(s->hdrFtrName[v], room))) return false;
  // Clearing the whole field first leaves no tail of a longer old name behind the new one.
  std::memset(s->hdrFtrName[v], 0, sizeof s->hdrFtrName[v]);
  std::memcpy(s->hdrFtrName[v], value.data(), value.size());
  return true;
}

// The section after the section bead: the section of the bead that follows it.
int nextSection(WPX* wp, int section) {
  // A section bead closes its section, so the bead after it already belongs to the next one. An
  // end bead there means this was the last section, and 0 ends the callers' loops.
  int b = section + 1;
  if (b >= wp->numBeads) return 0;
  int c = WpClassOf(wp, b);
  if (c == ED_FLOW_END || c == ED_HDRFTR_END || c == ED_DOCUMENT_END) return 0;
  return EdGetSectionOfBead(wp, b);
}

// The changed range runs from the section's first bead to its section bead, since a new header or
// footer name concerns the whole section.
void markChanged(WPX* wp, int section) { FmBeadsChanged(wp, WpFindFirstBeadOfSection(wp, section), section); }

// N's inheriting variants take their names from P; whether anything changed.
bool inheritFrom(const EdSectionBead* p, EdSectionBead* n) {
  bool changed = false;
  for (int v = 0; v < WP_HF_COUNT; ++v) {
    if (!inherits(n, v)) continue;
    if (isDefault(v)) {
      changed |= setName(n, v, p->hdrFtrName[v]);
    } else if (v == WP_HF_EVEN_HEADER || v == WP_HF_EVEN_FOOTER) {
      int def = v == WP_HF_EVEN_HEADER ? WP_HF_ODD_HEADER : WP_HF_ODD_FOOTER;
      // An even variant that is off in P shows P's odd one, so N takes the odd name. With P's odd
      // header "A" and its even header off, N's even header gets "A" and keeps its inherit mode.
      changed |= setName(n, v, p->hdrFtrMode[v] == WP_HF_OFF ? p->hdrFtrName[def] : p->hdrFtrName[v]);
    } else if (p->hdrFtrMode[v] != WP_HF_OFF) {
      changed |= setName(n, v, p->hdrFtrName[v]);
    } else {
      // A first or last variant that is off in P has no name to hand on, so N is switched off too.
      // It stops inheriting: a later change in P no longer reaches it.
      n->hdrFtrMode[v] = WP_HF_OFF;
      setName(n, v, "");
      changed = true;
    }
  }
  return changed;
}

// Sets one variant of the copy from the settings' status.
void updateVariant(WPX* wp, EdSectionBead* copy, const EdSectionBead* settings, int v) {
  int status = settings->hdrFtrMode[v];
  auto own = [&] {
    // A variant that already has its own body keeps it, so applying the same settings again
    // creates no second one. The test needs the copy's old mode, which is why the mode is stored
    // only at the end of updateVariant.
    if (copy->hdrFtrMode[v] == status && copy->hdrFtrName[v][0]) return;
    int start = EdCreateHdrFtr(wp);
    setName(copy, v, WpBead<EdNamedStartBead>(wp, start)->name);
  };
  if (isDefault(v)) {
    switch (status) {
      case WP_HF_ODD_OWN: own(); break;
      case WP_HF_ODD_NONE: setName(copy, v, ""); break;
      case WP_HF_ODD_NAMED: setName(copy, v, settings->hdrFtrName[v]); break;
      // An inherit status leaves the name as it is; inheritFrom fills it in when
      // WpUpdateHdrFtrInheritance runs.
      default: break;
    }
  } else {
    switch (status) {
      case WP_HF_OFF:
        if (v == WP_HF_EVEN_HEADER || v == WP_HF_EVEN_FOOTER)
          setName(copy, v, copy->hdrFtrName[v == WP_HF_EVEN_HEADER ? WP_HF_ODD_HEADER : WP_HF_ODD_FOOTER]);
        else
          setName(copy, v, "");
        break;
      case WP_HF_OWN: own(); break;
      case WP_HF_NONE: setName(copy, v, ""); break;
      case WP_HF_NAMED: setName(copy, v, settings->hdrFtrName[v]); break;
      default: break;
    }
  }
  copy->hdrFtrMode[v] = status;
}

// Copies the section bead, lets the change fill the copy and puts it in place as
// one undo step.
template <class F>
void changeSection(WPX* wp, int section, const char* label, F change) {
  if (!isSection(wp, section)) return;
  WpUndoStart(wp, XLT(label));
  auto* copy = static_cast<EdSectionBead*>(edCopyBead(wp, wp->beads[section]));
  // The change works on a copy that is not yet in the document, and edReplaceBead then swaps it in
  // at the same index.
  change(copy);
  edReplaceBead(wp, section, copy);
  WpUndoEnd(wp, XLT(label));
}

}  // namespace

int WpHdrFtrHasInheritance(WPX*, const EdSectionBead* s) {
  for (int v = 0; v < WP_HF_COUNT; ++v)
    if (inherits(s, v)) return 1;
  return 0;
}

int WpAllHdrFtrInherit(WPX*, const EdSectionBead* s) {
  for (int v = 0; v < WP_HF_COUNT; ++v)
    if (!inherits(s, v)) return 0;
  return 1;
}

// With 0 the pass starts at the document's first section, otherwise at the given one, whose own
// names are taken as settled. Names are written straight into the beads, with no undo group opened
// here.
void WpUpdateHdrFtrInheritance(WPX* wp, int sectionBead) {
  int p = sectionBead;
  if (!p) {
    p = EdGetSectionOfBead(wp, wp->flowStart > 0 ? wp->flowStart : 1);
    if (!p) return;
    auto* first = WpBead<EdSectionBead>(wp, p);
    bool changed = false;
    for (int v = 0; v < WP_HF_COUNT; ++v) {
      if (!inherits(first, v)) continue;
      // The first section has no predecessor to inherit from, so its inheriting variants become
      // "none" with an empty name.
      first->hdrFtrMode[v] = isDefault(v) ? WP_HF_ODD_NONE : WP_HF_NONE;
      setName(first, v, "");
      changed = true;
    }
    if (changed) markChanged(wp, p);
  }
  if (!isSection(wp, p)) return;
  // The walk goes front to back and continues past unchanged sections, so each one reads a
  // predecessor that is already up to date and a name can travel through a chain of inheriting
  // sections.
  for (int n; (n = nextSection(wp, p)); p = n) {
    auto* ns = WpBead<EdSectionBead>(wp, n);
    if (WpHdrFtrHasInheritance(wp, ns) && inheritFrom(WpBead<EdSectionBead>(wp, p), ns)) markChanged(wp, n);
  }
}

namespace {
// The deletion primitive hands every section it deletes to the editing here.
const bool kDeletionHooked = (WpSectionBeingDeletedHook = WpSectionBeingDeleted, true);
}  // namespace

// Must run while the section is still in the array, as its settings are read from there. The next
// section's inheriting variants take over both mode and name: if the deleted section owned header
// "A", the next one now owns "A"; if it inherited, the next one goes on inheriting from the
// section before.
void WpSectionBeingDeleted(WPX* wp, int sectionBead) {
  if (!isSection(wp, sectionBead)) return;
  int n = nextSection(wp, sectionBead);
  if (!n || !WpHdrFtrHasInheritance(wp, WpBead<EdSectionBead>(wp, n))) return;
  auto* gone = WpBead<EdSectionBead>(wp, sectionBead);
  auto* copy = static_cast<EdSectionBead*>(edCopyBead(wp, wp->beads[n]));
  for (int v = 0; v < WP_HF_COUNT; ++v) {
    if (!inherits(copy, v)) continue;
    copy->hdrFtrMode[v] = gone->hdrFtrMode[v];
    setName(copy, v, gone->hdrFtrName[v]);
  }
  edReplaceBead(wp, n, copy);
}

#define WP_VARIANT_UPDATER(fn, v)                                                               \
  void fn(WPX* wp, int, EdSectionBead* copy, const EdSectionBead* settings) {                  \
    updateVariant(wp, copy, settings, v);                                                      \
  }
WP_VARIANT_UPDATER(WpUpdateOddHdr, WP_HF_ODD_HEADER)
WP_VARIANT_UPDATER(WpUpdateEvenHdr, WP_HF_EVEN_HEADER)
WP_VARIANT_UPDATER(WpUpdateFirstHdr, WP_HF_FIRST_HEADER)
WP_VARIANT_UPDATER(WpUpdateLastHdr, WP_HF_LAST_HEADER)
WP_VARIANT_UPDATER(WpUpdateOddFtr, WP_HF_ODD_FOOTER)
WP_VARIANT_UPDATER(WpUpdateEvenFtr, WP_HF_EVEN_FOOTER)
WP_VARIANT_UPDATER(WpUpdateFirstFtr, WP_HF_FIRST_FOOTER)
WP_VARIANT_UPDATER(WpUpdateLastFtr, WP_HF_LAST_FOOTER)
#undef WP_VARIANT_UPDATER

void WpUpdateHdrFtrInfo(WPX* wp, int sectionBead, const EdSectionBead* settings) {
  using Updater = void (*)(WPX*, int, EdSectionBead*, const EdSectionBead*);
  // The odd variants must come before their even ones, because an even variant that is off copies
  // the odd name just set in the same copy.
  static constexpr Updater updaters[] = {WpUpdateOddHdr, WpUpdateEvenHdr, WpUpdateFirstHdr, WpUpdateLastHdr,
                                         WpUpdateOddFtr, WpUpdateEvenFtr, WpUpdateFirstFtr, WpUpdateLastFtr};
  if (!isSection(wp, sectionBead)) return;
  WpUndoStart(wp, XLT("HdrFtr"));
  auto* copy = static_cast<EdSectionBead*>(edCopyBead(wp, wp->beads[sectionBead]));
  // Creating a body inserts beads after the main flow, never before the section.
  for (Updater u : updaters) u(wp, sectionBead, copy, settings);
  edReplaceBead(wp, sectionBead, copy);
  WpUndoEnd(wp, XLT("HdrFtr"));
}

int EdCreateHdrFtr(WPX* wp) {
  int last = wp->numBeads - 1;
  // The new body goes in front of the document variables if a search back to the flow end finds
  // them, otherwise in front of the last bead.
  int at = EdTrySearchBackForBeadType(wp, last, ED_DOCVARS_START, wp->flowEnd);
  if (!at) at = last;
  auto* start = static_cast<EdNamedStartBead*>(EDBeadAlloc(wp, ED_HDRFTR_START));
  EdGenerateHdrFtrName(wp, start->name);
  auto* para = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  const char* style = XLT2("Style name", "HdrFtr");
  para->attrs->styleName = EdSeeIfStyleExists(wp, style) ? WpStyleName(wp, style) : WpGetTopStyleName(wp);
  // The smallest body is a start bead, one paragraph and an end bead; the null ends the list.
  EdBead* beads[] = {start, para, EDBeadAlloc(wp, ED_HDRFTR_END), nullptr};
  edInsertSomeBeads(wp, at, beads);
  // The start bead now sits at the insertion index, where updateVariant reads the generated name.
  return at;
}

// Only the seven-character prefix counts, so "_KV_HF_12" gives 1; a null name gives 0.
int WpNameIsHdrFtr(WPX*, const char* name) { return name && std::strncmp(name, "_KV_HF_", 7) == 0 ? 1 : 0; }

void WpUpdatePageSetupInfo(WPX* wp, int sectionBead, const EdSectionBead* s) {
  changeSection(wp, sectionBead, "Page Setup", [&](EdSectionBead* c) {
    c->orientation = s->orientation;
    c->pageWidth = s->pageWidth;
    c->pageHeight = s->pageHeight;
    c->paperSize = s->paperSize;
    c->printSourceTray = s->printSourceTray;
    c->printDestTray = s->printDestTray;
    c->duplex = s->duplex;
    c->leftMargin = s->leftMargin;
    c->rightMargin = s->rightMargin;
    c->topMargin = s->topMargin;
    c->bottomMargin = s->bottomMargin;
    c->bindingMargin = s->bindingMargin;
  });
}

void WpUpdateColumnInfo(WPX* wp, int sectionBead, const EdSectionBead* s) {
  changeSection(wp, sectionBead, "Columns", [&](EdSectionBead* c) {
    c->columns = s->columns;
    c->gutterWidth = s->gutterWidth;
  });
}

void WpSetCurrentPageNumbering(WPX* wp, int pageStyle, int restart, int restartValue, const char* separator,
                               int sectStyle, int sectControl, int sectRestartValue) {
  // A page style of -1 is what WpGetCurrentPageNumbering reports when it finds no section, so
  // passing its results back unchanged does nothing.
  if (pageStyle == -1 || !WpCursorInFlow(wp)) return;
  WpLoc a = wp->selStart, b = wp->selEnd;
  // The selection may run backwards; the section loop needs its ends in document order.
  if (WpLocLessThanLoc(wp, b, a)) std::swap(a, b);
  int first = EdGetSectionOfBead(wp, a.bead), last = EdGetSectionOfBead(wp, b.bead);
  if (!first) return;
  if (!last) last = first;
  WpUndoStart(wp, XLT("Format Page Numbering"));
  // Each bead is replaced one for one, so the indexes of the sections still to come stay valid.
  for (int s = first; s && s <= last; s = nextSection(wp, s)) {
    auto* c = static_cast<EdSectionBead*>(edCopyBead(wp, wp->beads[s]));
    c->pageNumFmt = pageStyle;
    c->pageNumCtl = restart;
    c->pageNumVal = restartValue;
    // Keeps at most 30 bytes and the terminator; a null separator is stored as empty text.
    std::snprintf(c->sectPageSep, 31, "%s", separator ? separator : "");
    c->sectNumFmt = sectStyle;
    c->sectNumCtl = sectControl;
    c->sectNumVal = sectRestartValue;
    edReplaceBead(wp, s, c);
  }
  WpUndoEnd(wp, XLT("Format Page Numbering"));
}

void WpGetCurrentPageNumbering(WPX* wp, int* pageStyle, int* restart, int* restartValue, char** separator,
                               int* sectStyle, int* sectControl, int* sectRestartValue) {
  *pageStyle = -1;
  *restart = *restartValue = 0;
  *separator = nullptr;
  *sectStyle = -1;
  *sectControl = *sectRestartValue = 0;
  // Only the section at the selection start is read, though the setter changes every section the
  // selection touches.
  int s = WpCursorInFlow(wp) ? EdGetSectionOfBead(wp, wp->selStart.bead) : 0;
  if (!s) return;
  auto* sec = WpBead<EdSectionBead>(wp, s);
  *pageStyle = sec->pageNumFmt;
  *restart = sec->pageNumCtl;
  *restartValue = sec->pageNumVal;
  // The separator is handed out as a new block from the task's allocator, not as a pointer into
  // the bead, and stays null when there is no section.
  size_t n = strnlen(sec->sectPageSep, sizeof sec->sectPageSep);
  *separator = static_cast<char*>(TaskAlloc(wp->task, n + 1));
  std::memcpy(*separator, sec->sectPageSep, n);
  (*separator)[n] = '\0';
  *sectStyle = sec->sectNumFmt;
  *sectControl = sec->sectNumCtl;
  *sectRestartValue = sec->sectNumVal;
}
