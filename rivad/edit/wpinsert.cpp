// Inserting text, paragraph breaks, column and page breaks, sections and tables.
#include "wpinsert.h"

#include <cstring>
#include <string>
#include <vector>

#include "eqnedit.h"
#include "fmlookup.h"
#include "fmrefs.h"
#include "fmtypes.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wpexecute.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpstyles.h"
#include "wptable.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

// Puts text, paragraph ends, breaks, sections and tables into the bead array at a given location.
// The break, section and table functions run inside a named undo step, while WpInsertText and
// EdInsertParagraph open none themselves. Breaks and sections first pass through
// placeOutsideCells, and a table first gets a paragraph boundary, by EdInsertParagraph where there
// is a paragraph to split. Beads are addressed by index, so an insertion shifts those behind it,
// and a location taken earlier has to be recomputed or carried in a named mark.
const char kInsertFile[] = "pgms/wp/wpinsert";
const char kSplitMark[] = "$$Hello, Sailor!!!$$";

// Bounds are checked here, so callers may pass c - 1 or an index past the end; index 0 counts as
// no text.
bool isText(WPX* wp, int i) { return i > 0 && i < wp->numBeads && WpClassOf(wp, i) == ED_TEXT; }

// The first PARAGRAPH at or after the bead in its flow, or 0.
int paraAtOrAfter(WPX* wp, int b) {
  // The search stops at the end of the flow, so a paragraph belonging to another flow is not
  // returned.
  for (int i = b; i > 0 && i < wp->numBeads; ++i) {
    const int cls = WpClassOf(wp, i);
    if (cls == ED_PARAGRAPH) return i;
    if (WpIsFlowEndClass(cls)) return 0;
  }
  return 0;
}

// When the location is in a table cell, a new PARAGRAPH after its row; the
// location then is that paragraph at offset 0. Else a TEXT bead is split at a
// non-zero offset. The location where a bead goes.
WpLoc placeOutsideCells(WPX* wp, WpLoc loc) {
  if (WpBeadInCell(wp, loc.bead)) {
    // The scan runs on while the next bead is still in a table. With the last such bead at 25, the
    // paragraph is inserted at 26 and {26, 0} is returned.
    int row = WpRowOfBead(wp, loc.bead), last = row;
    while (last + 1 < wp->numBeads && EdInTable(wp->beads[last + 1])) ++last;
    edInsertBead(wp, last + 1, EDBeadAlloc(wp, ED_PARAGRAPH));
    return {last + 1, 0};
  }
  if (loc.offset > 0 && isText(wp, loc.bead)) edSplitBead(wp, &loc);
  return loc;
}

bool wholeBeadSelected(WPX* wp) {
  return wp->selStart.offset == 0 && wp->selEnd.bead == wp->selStart.bead &&
         wp->selEnd.offset == edBeadEnd(wp, wp->selStart.bead);
}

// The common steps of the two breaks; change handles a selected bead of its own
// kind (returning true when it is done with it).
template <typename Change>
int insertBreak(WPX* wp, EdBead* bead, int ownClass, Change change) {
  // Takes over the new bead, which is either inserted or freed. A wholly selected break of the
  // same kind is kept and handed to change, another break or a section is deleted first, and any
  // other selection stays, the bead going in at its start.
  bool replaced = false;
  if (WpHaveSelection(wp) && wholeBeadSelected(wp)) {
    const int s = wp->selStart.bead;
    const int cls = WpClassOf(wp, s);
    if (cls == ownClass) {
      change(s);
      EdFreeBead(wp, bead);
      return s;
    }
    if (cls == ED_COLUMN_BREAK || cls == ED_PAGE_BREAK || cls == ED_SECTION) {
      WpDelete(wp);
      replaced = true;
    }
  }
  WpLoc at = placeOutsideCells(wp, wp->selStart);
  edInsertBead(wp, at.bead, bead);
  // A replacement is left selected as a whole, as the old break was, so a further break command
  // can replace it again. Otherwise the cursor moves to the bead behind the new one.
  if (replaced) {
    wp->selStart = {at.bead, 0};
    wp->selEnd = {at.bead, edBeadEnd(wp, at.bead)};
  } else {
    WpSetUnaryCursor(wp, at.bead + 1, at.offset, false);
  }
  return at.bead;
}

}  // namespace

void WpInsertText(WPX* wp, const char* text) {
  int c = wp->selStart.bead, o = wp->selStart.offset;
  if (wp->eqnMode && c > 0 && c < wp->numBeads && WpClassOf(wp, c) == ED_EQUATION) {
    EqnInsertText(wp, text);
    return;
  }
  const int len = int(std::strlen(text));
  // Kept because the cursor moves below, while the formatter is told where the text went in.
  const WpLoc before = wp->selStart;
  if (!isText(wp, c) && !isText(wp, c - 1)) {
    edInsertBead(wp, c, EDBeadAllocMbText(wp, text));
    wp->selStart = wp->selEnd = {c, len};
    if (gIncrementalQuickBackgroundFormat) FmEditFormatContents(wp, before, len);
    return;
  }
  // The cursor stands just behind a TEXT bead, so the text is appended to that one and no second
  // bead is made.
  if (!isText(wp, c)) {
    c = c - 1;
    o = edBeadEnd(wp, c);
  }
  auto* old = WpBead<EdTextBead>(wp, c);
  std::string s = EdBeadText(old);
  // std::string::insert throws for a position past the end, so the offset is clamped first.
  // Inserting "xy" at offset 2 of "abcd" gives "abxycd" and leaves the cursor at offset 4.
  if (o < 0) o = 0;
  if (o > int(s.size())) o = int(s.size());
  s.insert(size_t(o), text);
  // The copy keeps the bead's attributes, so the typed text takes them.
  EdTextBead* grown = EDBeadAllocMbText(wp, s.c_str());
  // The new bead comes with pooled attributes of its own, which are released before the pointer is
  // overwritten. The old bead must still be in place here, since its attributes, word and flags
  // are read.
  EdFreePooledAttrs(wp, &grown->attrs->h);
  grown->attrs = reinterpret_cast<WpTextRec*>(EdCopyPooledAttrsReally(wp, &old->attrs->h));
  grown->word = old->word;
  grown->flags = old->flags;
  edReplaceBead(wp, c, grown);
  // Marks at or behind the insertion point move with the text: after two characters at offset 2, a
  // mark at 2 goes to 4 and one at 1 stays.
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next)
    if (m->loc.bead == c && m->loc.offset >= o) m->loc.offset += len;
  if (gIncrementalQuickBackgroundFormat) FmEditFormatContents(wp, before, len);
  WpSetUnaryCursor(wp, c, o + len, false);
}

int EdInsertParagraph(WPX* wp, WpLoc loc, WpLoc* after) {
  // A copy of the closing PARAGRAPH bead is inserted at the split, so the first half ends in the
  // copy and the second keeps the original. The flow must have a PARAGRAPH at or after loc, which
  // WpInsertTable checks before calling.
  const int p = paraAtOrAfter(wp, loc.bead);
  if (!p) WPAsserter(kInsertFile, 120);
  bool atStart = false, atEnd = false;
  if (loc.offset != 0) {
    if (loc.offset >= edBeadEnd(wp, loc.bead))
      loc = {loc.bead + 1, 0};
    else
      edSplitBead(wp, &loc);
  } else {
    atStart = loc.bead == WpFindFirstBeadOfPara(wp, p);
    atEnd = loc.bead == p;
  }
  // Looked up again because splitting a text bead shifts the paragraph's index.
  const int para = paraAtOrAfter(wp, loc.bead);
  EdBead* copy = edCopyBead(wp, wp->beads[para]);
  // The mark holds the start of the second half while the insertion and the style steps may shift
  // beads; it is read back and deleted at the end.
  WpAddNamedMark(wp, kSplitMark, loc.bead, 0);
  const int c = loc.bead;
  edInsertBead(wp, c, copy);
  // The target is the half that is new and empty when splitting at the start, else the second
  // half. With text at 5, its paragraph at 6 and loc {5, 0}, the copy lands at 5 and is the
  // target; with loc {6, 0} it is the original, now at 7.
  const int target = atStart && !atEnd ? paraAtOrAfter(wp, c) : paraAtOrAfter(wp, c + 1);
  // A paragraph opened at the end takes the style that follows the current one; without a style it
  // is left as copied.
  if (atEnd) {
    const int style = EdParaStyle(wp, target);
    if (style) WpApplyStyleToPara(wp, target, EdNextStyle(wp, style), WpBead<EdStyleBead>(wp, style), false, 0);
  } else {
    WpReapplyStyle(wp, target, false);
  }
  if (after) *after = WpNamedMarkLoc(wp, kSplitMark, 130);
  WpDeleteNamedMark(wp, kSplitMark);
  return 0;
}

int WpInsertColumnBreak(WPX* wp) {
  WpUndoStart(wp, "Insert Column Break");
  // A selected column break has nothing to change, hence the empty callback.
  const int at = insertBreak(wp, EDBeadAlloc(wp, ED_COLUMN_BREAK), ED_COLUMN_BREAK, [](int) {});
  WpUndoEnd(wp, "Insert Column Break");
  return at;
}

int WpInsertPageBreak(WPX* wp, const EdPageBreakBead* model) {
  WpUndoStart(wp, "Insert Page Break");
  auto* b = static_cast<EdPageBreakBead*>(EDBeadAlloc(wp, ED_PAGE_BREAK));
  b->kind = model->kind;
  const int at = insertBreak(wp, b, ED_PAGE_BREAK, [&](int s) {
    if (WpBead<EdPageBreakBead>(wp, s)->kind == model->kind) return;
    auto* copy = static_cast<EdPageBreakBead*>(edCopyBead(wp, wp->beads[s]));
    copy->kind = model->kind;
    edReplaceBead(wp, s, copy);
  });
  WpUndoEnd(wp, "Insert Page Break");
  return at;
}

// The section bead passes to the document. A null loc means the start of the selection, and the
// selection itself is not moved here.
int WpInsertSectionBead(WPX* wp, EdSectionBead* section, const WpLoc* loc) {
  WpUndoStart(wp, "Insert Section Bead");
  WpLoc at = placeOutsideCells(wp, loc ? *loc : wp->selStart);
  // After a paragraph made for a cell's row, the section follows it.
  if (WpClassOf(wp, at.bead) == ED_PARAGRAPH && at.bead > 1 && WpClassOf(wp, at.bead - 1) == ED_CELL_END) ++at.bead;
  edInsertBead(wp, at.bead, section);
  WpUndoEnd(wp, "Insert Section Bead");
  return at.bead;
}

void WpInsertTable(WPX* wp, int rows, int columns, int32_t cellWidth, int32_t heightMode, int32_t height,
                   int16_t left, int16_t right, int16_t top, int16_t bottom, WpLoc* loc) {
  WpUndoStart(wp, "Insert Table");
  if (cellWidth == 0) {
    // A width of 0 asks for equal shares of the column: 600 over 3 columns gives 200. Without a
    // usable column, or with no columns to divide by, 250 is taken.
    const FmURect* column = FmURectFromLocation(wp, *loc);
    cellWidth = column && column->width >= 1 && columns > 0 ? column->width / columns : 250;
  }
  int prev = loc->bead > 1 ? WpPrevVisibleBead(wp, loc->bead) : 0;
  while (prev && WpClassOf(wp, prev) == ED_MARKER) prev = WpPrevVisibleBead(wp, prev);
  int at = loc->bead;
  // The table has to start at a paragraph boundary, so a split is needed inside text or when the
  // nearest visible bead before, markers aside, neither ends a paragraph nor starts a flow.
  if ((isText(wp, loc->bead) && loc->offset > 0) || (prev && WpClassOf(wp, prev) != ED_PARAGRAPH &&
                                                     !WpIsFlowStartClass(WpClassOf(wp, prev)))) {
    WpLoc second{};
    if (paraAtOrAfter(wp, loc->bead)) {
      EdInsertParagraph(wp, *loc, &second);
      at = second.bead;
    } else {
      // Right after a table at the end of its flow there is no paragraph to split: a
      // new one keeps the two tables apart.
      edInsertBead(wp, at, EDBeadAlloc(wp, ED_PARAGRAPH));
      at += 1;
    }
  }
  // A template for the paragraph of each cell; copies are inserted, and the template is freed at
  // the end.
  auto* model = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  std::vector<EdBead*> glossary;
  if (int cell = EdSeeIfStyleExists(wp, XLT2("Style name", "Cell"))) {
    model->attrs->styleName = WpBead<EdStyleBead>(wp, cell)->attrs->styleName;
    if (const char* g = WpBead<EdStyleBead>(wp, cell)->attrs->glossaryName) {
      auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
      // Marked outdated so that, with fieldsNeedEval set below, the placeholder value gives way to
      // the evaluated glossary.
      f->fieldFlags = uint8_t((f->fieldFlags | ED_FLD_OUTDATED) & ~ED_FLD_EDITABLE);
      glossary = {f, EDBeadAllocMbText(wp, (std::string("glossary \"") + g + "\"").c_str()),
                  EDBeadAlloc(wp, ED_FIELD_SPLIT), EDBeadAllocMbText(wp, XLT("--field--")),
                  EDBeadAlloc(wp, ED_FIELD_END)};
    }
  }
  // The paragraph that will follow the table lends its frame settings to the cells' paragraphs.
  if (int p = paraAtOrAfter(wp, at)) {
    WpFrameAttrs frame{};
    if (WpResolveFrameAttrs(wp, &frame, p)) {
      model->attrs->frame.frameType = WpBead<EdParagraphBead>(wp, p)->attrs->frame.frameType;
      model->attrs->frame.v = WpBead<EdParagraphBead>(wp, p)->attrs->frame.v;
    }
  }
  std::vector<EdBead*> beads;
  // A row is its start bead, then for each cell the glossary field if there is one, a paragraph
  // and a cell end. Without a glossary, 2 rows of 3 columns make 2 * (1 + 3 * 2) = 14 beads.
  for (int r = 0; r < rows; ++r) {
    auto* row = static_cast<EdRowStartBead*>(EDBeadAlloc(wp, ED_ROW_START));
    row->heightMode = heightMode;
    row->height = height;
    beads.push_back(row);
    for (int c = 0; c < columns; ++c) {
      for (EdBead* g : glossary) beads.push_back(edCopyBead(wp, g));
      beads.push_back(edCopyBead(wp, model));
      auto* ce = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
      ce->attrs->width = cellWidth;
      ce->attrs->leftCellMargin = left;
      ce->attrs->rightCellMargin = right;
      ce->attrs->topCellMargin = top;
      ce->attrs->bottomCellMargin = bottom;
      if (c + 1 == columns) ce->cellFlags |= ED_CELL_LASTINROW;
      beads.push_back(ce);
    }
  }
  // No count is passed on, so the null ends the list.
  beads.push_back(nullptr);
  edInsertSomeBeads(wp, at, beads.data());
  EdFreeBead(wp, model);
  for (EdBead* g : glossary) EdFreeBead(wp, g);
  if (!glossary.empty()) wp->fieldsNeedEval = true;
  *loc = {at + 1, 0};
  WpUndoEnd(wp, "Insert Table");
}
