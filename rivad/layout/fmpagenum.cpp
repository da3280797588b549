// Page-dependent parts of the layout: blank pages, headers and footers, page and
// section numbers, and the fields whose value depends on the page.
#include "fmpagenum.h"

#include <cstring>
#include <string>

#include "fmutils.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnumfmt.h"
#include "wpxref.h"
#include "wppara.h"
#include "xlt.h"

namespace {

// Bead 0 means none, and the range test runs before the class is read, so a search result can be
// passed in without checking it first.
bool isClass(WPX* wp, int b, int cls) { return b > 0 && b < wp->numBeads && WpClassOf(wp, b) == cls; }

FmPage* prevPage(WPX* wp, FmPage* page) { return FmPrevPage(wp, page); }

EdSectionBead* sectionOf(WPX* wp, FmPage* page) {
  const int s = FmSectionForPage(wp, page);
  return isClass(wp, s, ED_SECTION) ? WpBead<EdSectionBead>(wp, s) : nullptr;
}

// A header or footer setting other than the default is on unless it inherits.
bool settingOn(const EdSectionBead* s, int item) { return s->hdrFtrMode[item] >= 2; }

// The next SECTION bead after the page's section in the main flow, 0 when none.
int nextSection(WPX* wp, int section) {
  return EdTrySearchForVisibleBead(wp, section + 1, ED_SECTION, wp->flowEnd, 0);
}

int lastOfSection(WPX* wp, FmPage* page, int lastItem) {
  FmRect* last = FmLastFlowRect(wp, page);
  const int s = FmSectionForPage(wp, page);
  // The page's flow has to reach its section's bead. A page that ends short of it, or has no flow
  // or section yet, is not the last one.
  if (!last || !s || last->end.bead < s) return 0;
  const int next = nextSection(wp, s);
  if (!next) return 1;
  const auto* n = WpBead<EdSectionBead>(wp, next);
  // A next section with break kind 2, 3 or 4 leaves this page as the last of its section. With any
  // other kind the answer is still 1 unless the next section has its own last-page item switched
  // on.
  return n->breakKind == 2 || n->breakKind == 3 || n->breakKind == 4 || !settingOn(n, lastItem) ? 1 : 0;
}

// Which of the four items of a header (first item WP_HF_ODD_HEADER) or footer the page takes.
int itemType(WPX* wp, FmPage* page, bool footer) {
  const EdSectionBead* s = sectionOf(wp, page);
  if (!s) return 3;
  const int base = footer ? WP_HF_ODD_FOOTER : WP_HF_ODD_HEADER;
  // The order decides when several items apply: a page that is both first and last of its section
  // takes the first-page item if that is on, and an even page takes the even item only when
  // neither of those does. The odd item is the fallback and needs no setting.
  if (settingOn(s, base + 2) && FmPageIsFirstOfSectionForHdrFtr(wp, page)) return 0;
  if (settingOn(s, base + 3) &&
      (footer ? FmPageIsLastOfSectionForFtr(wp, page) : FmPageIsLastOfSectionForHdr(wp, page)))
    return 1;
  if (settingOn(s, base + 1) && FmPageParity(page) == 1) return 2;
  return 3;
}

int itemBead(WPX* wp, FmPage* page, bool footer) {
  // A blank page owed to an odd or even break shows neither header nor footer.
  if (FmSkipPageForBreak(wp, page)) return 0;
  const EdSectionBead* s = sectionOf(wp, page);
  if (!s) return 0;
  const int base = footer ? WP_HF_ODD_FOOTER : WP_HF_ODD_HEADER;
  // Types and stored items are numbered differently: type 0 (first page) is kept at base + 2, 1
  // (last) at base + 3, 2 (even) at base + 1 and 3 (odd) at base. A change to itemType's return
  // values must be matched here.
  static const int offsetOfType[4] = {2, 3, 1, 0};
  const int item = base + offsetOfType[itemType(wp, page, footer)];
  char name[32];
  std::memcpy(name, s->hdrFtrName[item], 31);
  name[31] = 0;
  if (!name[0]) return 0;
  if (int h = WpFindHdrFtrByName(wp, name)) return h;
  return EdFindGlossaryByName(wp, name);
}

char* badValue(WPX* wp) { return FmStrdup(wp, XLT2("Bad field value", "???")); }

// Hands back text itself, not a copy, in a one-element array. The text must therefore come from
// the task heap, and the caller owns it along with both arrays.
void oneValue(WPX* wp, char* text, int* count, char*** values, int** kinds) {
  *count = 1;
  *values = static_cast<char**>(FmAlloc(wp, sizeof(char*)));
  (*values)[0] = text;
  *kinds = static_cast<int*>(FmAlloc(wp, sizeof(int)));
  (*kinds)[0] = 1;
}

}  // namespace

// Returns the break bead that makes this page blank, or 0. If the page before ended at a page
// break of kind 1, which wants an odd page, and this page has parity 1, the bead is returned; with
// parity 0 the result is 0 and the page takes text.
int FmSkipPageForBreak(WPX* wp, FmPage* page) {
  FmPage* prev = prevPage(wp, page);
  if (!prev || !prev->breakBead) return 0;
  const int b = prev->breakBead;
  int wants = -1;  // 0 odd, 1 even
  if (isClass(wp, b, ED_SECTION)) {
    const int k = EdSectionStartKind(wp, b);
    // Sections code odd and even starts as 3 and 4, page breaks as 1 and 2; both are mapped to the
    // values of FmPageParity.
    wants = k == 3 ? 0 : k == 4 ? 1 : -1;
  } else if (isClass(wp, b, ED_PAGE_BREAK)) {
    const int k = WpBead<EdPageBreakBead>(wp, b)->kind;
    wants = k == 1 ? 0 : k == 2 ? 1 : -1;
  }
  if (wants < 0) return 0;
  return FmPageParity(page) != wants ? b : 0;
}

int FmPageIsFirstOfSectionForHdrFtr(WPX* wp, FmPage* page) {
  if (!page) return 0;
  if (page->pageNum == 0) return 1;
  FmPage* prev = prevPage(wp, page);
  if (!prev || !isClass(wp, prev->breakBead, ED_SECTION)) return 0;
  const int k = EdSectionStartKind(wp, prev->breakBead);
  // After an odd or even section start only a page of the wanted parity counts as first, so the
  // blank page before it does not take the first-page header.
  return k == 2 || (k == 3 && FmPageParity(page) == 0) || (k == 4 && FmPageParity(page) == 1) ? 1 : 0;
}

// Unlike the header and footer test, this compares the section beads stored in the two pages and
// ignores how the section starts. The fields are read directly, so FmSectionForPage or its like
// must have filled them in beforehand.
int FmPageIsFirstOfSectionForPageNum(WPX* wp, FmPage* page) {
  if (!page) return 0;
  FmPage* prev = prevPage(wp, page);
  return page->pageNum == 0 || !prev || prev->sectionBead != page->sectionBead ? 1 : 0;
}

int FmPageIsLastOfSectionForHdr(WPX* wp, FmPage* page) { return lastOfSection(wp, page, WP_HF_LAST_HEADER); }
int FmPageIsLastOfSectionForFtr(WPX* wp, FmPage* page) { return lastOfSection(wp, page, WP_HF_LAST_FOOTER); }
int FmPageHeaderBead(WPX* wp, FmPage* page) { return itemBead(wp, page, false); }
int FmPageFooterBead(WPX* wp, FmPage* page) { return itemBead(wp, page, true); }
int FmHeaderType(WPX* wp, FmPage* page) { return itemType(wp, page, false); }
int FmFooterType(WPX* wp, FmPage* page) { return itemType(wp, page, true); }

// The buffer needs at least 17 bytes, for the longest name and its terminator. A kind outside 1 to
// 3 gets a name that FmFootnoteBarTypeFromGlossary maps to 0.
void FmFootnoteBarGlossaryName(WPX*, char* buffer, int barKind) {
  const char* n = barKind == 1 ? "FootnoteBar@" : barKind == 2 ? "FootnoteContBar@" : barKind == 3 ? "EndnoteBar@" : "footnoteBar";
  std::strcpy(buffer, n);
}

int FmFootnoteBarTypeFromGlossary(WPX* wp, int bead) {
  if (!isClass(wp, bead, ED_GLOSSARY_START)) return 0;
  const char* n = WpBead<EdGlossaryStartBead>(wp, bead)->name;
  if (std::strncmp(n, "FootnoteBar@", 31) == 0) return 1;
  if (std::strncmp(n, "FootnoteContBar@", 31) == 0) return 2;
  if (std::strncmp(n, "EndnoteBar@", 31) == 0) return 3;
  return 0;
}

int FmSectionForPage(WPX* wp, FmPage* page) {
  if (!page) return 0;
  // The section is worked out once and kept in the page. Whoever changes where the page starts has
  // to clear the field, or the old section goes on being returned.
  if (page->sectionBead) return page->sectionBead;
  FmRect* first = FmFirstFlowRect(wp, page);
  if (!first || !first->start.bead) return 0;
  const int b = first->start.bead;
  // A page that starts at the end of the flow takes the last visible section bead before it.
  const int s = isClass(wp, b, ED_FLOW_END) ? EdTrySearchBackForVisibleBead(wp, b, ED_SECTION, wp->flowStart, 0)
                                            : EdGetSectionOfBead(wp, b);
  page->sectionBead = s;
  return s;
}

int FmEvalPageNum(WPX*, FmPage* page) { return page ? page->userPageNum : 0; }

char* FmEvalUserPageNum(WPX* wp, FmPage* page) {
  std::string t;
  const EdSectionBead* s = page && page->userPageNum ? sectionOf(wp, page) : nullptr;
  // Format -1 shows no page number: its text is empty, as for a page not numbered.
  if (page && page->userPageNum && !(s && s->pageNumFmt == -1))
    WpNumFormat(wp, &t, page->userPageNum, s ? s->pageNumFmt : 0);
  return FmStrdup(wp, t.c_str());
}

// Counts back through the sections until one sets its own number (control 2) or none is left,
// which gives 1. Control 1 adds one to the number before, and other values repeat it: a first
// section, then controls 1, 0 and 2 with value 7, give 1, 2, 2 and 7.
int FmEvalSectNum(WPX* wp, int section) {
  if (!isClass(wp, section, ED_SECTION)) return 0;
  const auto* s = WpBead<EdSectionBead>(wp, section);
  if (s->sectNumCtl == 2) return s->sectNumVal;
  const int prev = EdTrySearchBackForVisibleBead(wp, section - 1, ED_SECTION, wp->flowStart, 0);
  if (!prev) return 1;
  return FmEvalSectNum(wp, prev) + (s->sectNumCtl == 1 ? 1 : 0);
}

char* FmEvalUserSectNum(WPX* wp, int section) {
  if (!isClass(wp, section, ED_SECTION)) return nullptr;
  const auto* s = WpBead<EdSectionBead>(wp, section);
  // Null, not an empty text, tells FmEvalUserSectPageNum to leave out the separator as well.
  if (s->sectNumFmt == -1) return nullptr;
  std::string t;
  WpNumFormat(wp, &t, FmEvalSectNum(wp, section), s->sectNumFmt);
  return FmStrdup(wp, t.c_str());
}

// Joins section number, separator and page number: texts "2" and "5" with separator "-" give
// "2-5". Without a section text the page text is returned alone.
char* FmEvalUserSectPageNum(WPX* wp, FmPage* page) {
  const int section = FmSectionForPage(wp, page);
  std::string s;
  char* sect = section ? FmEvalUserSectNum(wp, section) : nullptr;
  if (sect) {
    s = sect;
    FmFree(wp, sect);
    const auto* sb = WpBead<EdSectionBead>(wp, section);
    // The length is bounded by the array because the separator may fill it without a terminator.
    s.append(sb->sectPageSep, strnlen(sb->sectPageSep, sizeof sb->sectPageSep));
  }
  char* p = FmEvalUserPageNum(wp, page);
  if (!p) return sect ? FmStrdup(wp, s.c_str()) : nullptr;
  if (!sect) return p;
  s += p;
  FmFree(wp, p);
  return FmStrdup(wp, s.c_str());
}

FmPage* FmPageOfLine(const FmLine* line) {
  return line && line->urect && line->urect->rect ? line->urect->rect->page : nullptr;
}

int FmFieldNeedsEvaluated(WPX* wp, int bead, FmLine* line) {
  if (!isClass(wp, bead, ED_FIELD_START)) return 0;
  const int type = WpBead<EdFieldStartBead>(wp, bead)->fieldType;
  // Types 19 (page number) and 20 (page count) are evaluated wherever they stand; a page-based
  // cross-reference, type 10, only on a line in a header or footer rect.
  if (type == 19 || type == 20) return 1;
  if (type == 10 && WpXRefFieldIsPageBased(wp, bead) && line && line->urect && line->urect->rect) {
    const int k = FmRectKindOf(line->urect->rect);
    return k == FM_HEADER_RECT || k == FM_FOOTER_RECT ? 1 : 0;
  }
  return 0;
}

// For a bead that is no field start, or a field type not handled here, the result is 0 and count,
// values and kinds are left untouched. Type 20 also returns 0 but does fill them, so 0 alone does
// not tell the caller whether there is a value.
int FmEvalField(WPX* wp, int bead, FmLine* line, int* count, char*** values, int** kinds) {
  if (!isClass(wp, bead, ED_FIELD_START)) return 0;
  const int type = WpBead<EdFieldStartBead>(wp, bead)->fieldType;
  FmPage* page = FmPageOfLine(line);
  if (type == 10) return FmEvalXRef(wp, bead, page, count, values, kinds);
  if (type == 20) {
    // The pages the document has so far; the driver lays the page out again when
    // the count it ends with differs.
    if (page) page->pageCountShown = wp->numPages;
    oneValue(wp, FmStrdup(wp, std::to_string(wp->numPages).c_str()), count, values, kinds);
    return 0;
  }
  if (type != 19) return 0;
  char* text = page ? FmEvalUserSectPageNum(wp, page) : nullptr;
  // A page without its flow laid out has no number yet.
  if (!page || !FmFirstFlowRect(wp, page) || !text) {
    // A text may have been built even though the page has no flow rect; it is released before the
    // bad-value text replaces it.
    FmFree(wp, text);
    text = badValue(wp);
  }
  oneValue(wp, text, count, values, kinds);
  return FmSectionForPage(wp, page);
}

int FmEvalXRef(WPX* wp, int bead, FmPage* page, int* count, char*** values, int** kinds) {
  // Before its page is laid out the reference shows the bad-value text.
  FmRect* first = page ? FmFirstFlowRect(wp, page) : nullptr;
  FmRect* last = page ? FmLastFlowRect(wp, page) : nullptr;
  if (!first || !last) {
    oneValue(wp, badValue(wp), count, values, kinds);
    return bead;
  }
  // The range runs from the start of the page's first flow rect to the end of its last, so it
  // covers all columns.
  return WpEvalPageXRefField(wp, bead, first->start, last->end, count, values, kinds);
}
