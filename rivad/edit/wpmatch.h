// Text search with patterns, replacement and case changes. A pattern is a string
// with backslash escapes: "\[" and "\]" a paragraph's start and end, "\p", "\C",
// "\P", "\S" a paragraph mark, column break, page break or section, "\<" and "\>"
// a word's start and end, "\*" any run of word characters inside one word, "\?"
// one word character, "\-" an optional hyphen, "\|F<kind>|", "\|N<style>|",
// "\|G<glossary>|" a field of a kind, a paragraph of a style, a glossary field,
// "\O" an inset, "\|L<hex>|" (and S, Z for the symbol faces) a character by code,
// "\n", "\t", "\ " newline, tab and no-break space, "\c" the clipboard's copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wpdoc.h"

// A condition on the attributes of what a search finds: the attributes whose flags
// are set (WP_TM_* for text, the resolved WP_PM_* for paragraphs) must equal the
// filter's. A filter with no flag set is no condition.
struct WpTextFilter {
  WpTextAttrs attrs;
  uint32_t flags;
};
struct WpParaFilter {
  WpParaAttrs attrs;
  uint32_t flags;
};

struct WpPatternElem {
  int kind;         // 1..15 as the escapes above give them; 4 text; 14 attributes only
  int param;        // a bead class, a field type
  const char* name; // an interned style or glossary name
  std::string text; // upper case unless caseSensitive
  bool caseSensitive;
  const char* face; // a character by code in a symbol face requires it
  WpTextAttrs attrs{};     // a text element's attribute condition (the clipboard's looks)
  uint32_t attrFlags = 0;  // the attributes it selects; 0 for none
};
struct WpSearchPattern {
  std::vector<WpPatternElem> elems;
  bool wordBounds;  // holds a word start or end
  bool hasParaFilter = false, hasTextFilter = false;
  WpParaFilter paraFilter{};
  WpTextFilter textFilter{};
};

// The pattern of a string with its filters; none when it holds no element and no
// filter (a string without elements and a filter finds runs that pass the filter).
std::unique_ptr<WpSearchPattern> wpBuildSearchPattern(WPX* wp, const char* text, bool caseSensitive,
                                                      const WpParaFilter* paraFilter = nullptr,
                                                      const WpTextFilter* textFilter = nullptr);
// Searches from the selection (forward from its end, backward from before its
// start) through its flow and, unless currentFlowOnly, on through the footnotes,
// headers and footers in reading order; the match becomes the selection. 1 found.
int EdTextSearch(WPX* wp, const char* pattern, bool caseSensitive, bool forward, const WpParaFilter* paraFilter,
                 const WpTextFilter* textFilter, bool currentFlowOnly);
int wpPatternSearch(WPX* wp, WpSearchPattern* pattern, bool forward, bool currentFlowOnly);
// The search over one range; on success the range is the match.
bool edPatternSearch(WPX* wp, WpSearchPattern* pattern, WpRange* range, bool forward);
// 1 when every bead from first to last passes the filters: text beads the text
// filter, each bead's paragraph the paragraph filter.
int edMatchAtts(WPX* wp, const WpParaFilter* paraFilter, const WpTextFilter* textFilter, int first, int last);
// The search's steps: a page-number field, and a cross reference in a header or
// footer, are passed whole; in form mode so are locked cells.
bool WpPatternNextLoc(WPX* wp, WpLoc* loc);
bool WpPatternPrevLoc(WPX* wp, WpLoc* loc);
// Whether the bead lies in the body of a header or footer.
bool WpBeadInHdrFtr(WPX* wp, int bead);
// In form mode, the cell end of a locked cell holding the bead (such cells are
// passed over); 0 otherwise.
int WpFormSkippedCell(WPX* wp, int bead);
// The next word: "\<\*\>".
int WpFindAnyWord(WPX* wp, bool forward);

// Replaces the selection by the replacement, in the selection's case pattern with
// matchCase; an empty replacement deletes the selection. Replacement escapes:
// "\n", "\t", "\ ", "\\", "\p" a paragraph break, "\c" alone the clipboard's copy,
// "\|L<hex>|" (S, Z) a character by code.
void EdTextReplace(WPX* wp, const char* replacement, bool matchCase);
bool WpIsReplaceTextSimple(WPX* wp, const char* replacement);
// Every match from the start of the document replaced, one undo step "Replace All";
// matches in protected fields are passed over, and with filters only matches that
// pass them count. 1 when anything was replaced.
int WpReplaceAll(WPX* wp, const char* pattern, bool caseSensitive, const char* replacement, bool matchCase,
                 const WpParaFilter* paraFilter = nullptr, const WpTextFilter* textFilter = nullptr);
// The case pattern of the letters of a range.
void EdCasenessOfText(WPX* wp, WpRange range, bool* allUpper, bool* titleCase, bool* allLower, bool* firstLetter);
// Cycles the case of the range (an empty one: its word): lower to upper, upper to
// initial capitals, initial capitals to lower.
void WpShiftCase(WPX* wp, WpRange range);
