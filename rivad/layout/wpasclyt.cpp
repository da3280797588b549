// The ASCII-layout export. The beads are first rewritten so that the formatter
// lays the document out in one fixed-pitch font, with vertical spacing in whole
// text lines and without frames, borders, headers, footers or columns; then the
// layout is walked page by page.
#include "wpasclyt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dsfonts.h"
#include "errcodes.h"
#include "fmmain.h"
#include "fmpage.h"
#include "fmpagenum.h"
#include "fmutils.h"
#include "kvtaskmem.h"
#include "kvsafefile.h"
#include "kvunicode.h"
#include "ofruntime.h"
#include "widefuncs.h"
#include "wpbead.h"
#include "wpcodepage.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wptable.h"
#include "xlt.h"

namespace {

// Rewrites a document's beads for one fixed-pitch font, has it formatted, and turns the resulting
// positions into characters, spaces and newlines. The entry point sets up the shared state gAsc,
// converts the beads, runs the formatter and writes page after page into a temporary stream. Pages
// go through rects and urects down to lines and gobs; table rows take a path of their own, because
// their cells have to be interleaved line by line. Footnote and document-end rects are copied
// aside and written after the last page. Horizontal positions become columns through the measured
// width of a space, vertical ones become lines through the font size. A failed write sets a flag
// that stops the page loop, while layout errors travel up as return values.
struct AscLyt {
  FILE* fp = nullptr;
  const char* fontName = nullptr;
  int fontSize = 12;
  int spaceWidth = 1;
  // Right edge, in layout units, of what has been written on the current text line; the next gob's
  // spaces are counted from here.
  int lastX2 = 0;
  bool justified = false;
  // Set at the start of a line and cleared by a form feed, which then takes the place of the
  // newline.
  bool needLineBreak = false;
  // Copies owned by this state until writeFootnotes frees them; the pages they came from are
  // cleaned as soon as they are written.
  FmRect* footnoteBar = nullptr;
  FmRect* endDocBar = nullptr;
  std::vector<FmRect*> footnotes, endDocNotes;
  bool failed = false;
  int symbolsLeftOut = 0;
};
AscLyt gAsc;

// A short write is remembered rather than returned, so callers need not check; the export looks at
// the flag between pages and again before it commits.
void put(const char* bytes, size_t n) {
  if (n && std::fwrite(bytes, 1, n, gAsc.fp) != n) gAsc.failed = true;
}

void writeNewLine() { put("\n", 1); }

void writeWText(WPX* wp, const char* text) {
  if (!text || !*text) return;
  const char* mb = WToMbOneStr(text);  // a buffer of the conversion's own
  // The mapped text is a fresh task allocation and is freed here once written.
  char* mapped = WpAscLytApplyCodePage(wp, mb ? mb : text);
  put(mapped, std::strlen(mapped));
  TaskFree(wp->task, mapped);
}

void writeMeasuredSpace(WPX* wp, int from, int to) {
  const int w = gAsc.spaceWidth > 0 ? gAsc.spaceWidth : 1;
  // Both ends are rounded down to a column before subtracting, so rounding errors do not add up
  // along a line. With a space of 100, going from 250 to 420 gives 4 - 2 = 2 spaces. A position at
  // or left of the last one gives none.
  const int n = to / w - from / w;
  if (n > 0) writeWText(wp, std::string(size_t(n), ' ').c_str());
}

void writeNewLinesFromMils(WPX* wp, int mils) {
  for (int n = WpAscLytMilsToLines(wp, mils); n > 0; --n) writeNewLine();
}

// Goes to lines and back, so that the value later converts to the same number of lines. At size
// 12, 250 becomes 2 lines and so 333, while 60 becomes 0.
int roundToLines(WPX* wp, int v) { return v < 0 ? 0 : WpAscLytLinesToMils(wp, WpAscLytMilsToLines(wp, v)); }

void writeGob(WPX* wp, const FmGob& g) {
  switch (g.kind) {
    // A field the layout evaluates (a page number or count) shows its value as
    // print does.
    case FM_TEXT: case FM_ERROR: case FM_EVAL_FLD:
      writeMeasuredSpace(wp, gAsc.lastX2, g.x);
      writeWText(wp, g.text);
      // Stretched word spacing of a justified line adds no spaces.
      gAsc.lastX2 = g.x + (gAsc.justified && g.text ? FmWidthOfString(wp, g.text, int(std::strlen(g.text)), g.attrDex) : g.width);
      break;
    case FM_LEFT_TAB: case FM_RIGHT_TAB: case FM_CENTER_TAB: case FM_DECIMAL_TAB:
      // A tab is written as spaces up to its right edge, whatever its kind, since the layout has
      // already placed the text after it.
      writeMeasuredSpace(wp, gAsc.lastX2, g.x + g.width);
      gAsc.lastX2 = g.x + g.width;
      break;
    case FM_PAGE_BRK: case FM_COLUMN_BRK:
      put("\f", 1);
      gAsc.needLineBreak = false;
      break;
    // A section break gives a form feed only if the section has a nonzero start kind; the bead
    // number is checked before it is used as an index.
    case FM_SECT_BRK:
      if (g.start.bead >= 1 && g.start.bead < wp->numBeads && WpClassOf(wp, g.start.bead) == ED_SECTION &&
          EdSectionStartKind(wp, g.start.bead) != 0) {
        put("\f", 1);
        gAsc.needLineBreak = false;
      }
      break;
    default:
      break;
  }
}

void writeLine(WPX* wp, const FmLine& line) {
  if (line.numGobs < 1) return;
  gAsc.needLineBreak = true;
  gAsc.justified = false;
  // Counting starts at the urect's left edge, so an indented line gets its indent as leading
  // spaces while the page margin gives none.
  gAsc.lastX2 = line.urect ? line.urect->x : line.x;
  const int para = line.start.bead ? WpFindVerySafeVisibleParaBeadOfPara(wp, line.start.bead) : 0;
  // Without a paragraph the attributes stay zero, and no spacing lines are written below.
  WpParaAttrs pa{};
  if (para) WpResolveParaAttrs(wp, &pa, para);
  gAsc.justified = ((pa.paraFlags & WP_PF_JUSTIFY) >> 3) == 3;
  // Space before a paragraph belongs to its first line alone; a continuation line starts at a
  // later bead or offset.
  if (para && line.start.offset == 0 && WpBeadIsFirstOfPara(wp, line.start.bead)) writeNewLinesFromMils(wp, pa.preParaSpacing);
  bool pilcrow = false;
  for (int g = 0; g < line.numGobs; ++g) {
    writeGob(wp, line.gobs[g]);
    if (line.gobs[g].kind == FM_PILCRO) pilcrow = true;
  }
  if (gAsc.needLineBreak) writeNewLine();
  if (pilcrow) writeNewLinesFromMils(wp, pa.postParaSpacing);
  // Line spacing comes out as blank lines after the line. A paragraph's own value, when its flag
  // is set, replaces the resolved one.
  int spacing = pa.lineSpacing;
  if (para && WpClassOf(wp, para) == ED_PARAGRAPH) {
    const auto* pb = WpBead<EdParagraphBead>(wp, para);
    if (pb->ownFlags & 1) spacing = pb->ownLineSpacing;
  }
  writeNewLinesFromMils(wp, spacing);
}

// Declared ahead because writeRect hands table cells to it; the number of urects it used comes
// back through consumed.
int writeRow(WPX* wp, FmRect* r, int first, int* consumed);

int writeRect(WPX* wp, FmRect* r) {
  for (int i = 0; i < r->numURects;) {
    FmURect& u = r->urects[i];
    if (FmURectIsCell(&u)) {
      int n = 0;
      if (int e = writeRow(wp, r, i, &n)) return e;
      // Steps over the whole row at once, and by at least one urect so that the loop always moves
      // on.
      i += n > 0 ? n : 1;
      continue;
    }
    for (int l = 0; l < u.numLines; ++l) writeLine(wp, u.lines[l]);
    ++i;
  }
  return 0;
}

int writeRow(WPX* wp, FmRect* r, int first, int* consumed) {
  FmURect* cell = &r->urects[first];
  const int row = FmURectIsCell(cell) ? WpRowOfBead(wp, cell->start.bead) : 0;
  // A cell whose row cannot be found ends the export with an error, as there is no row to gather
  // the neighbours by.
  if (!row) return 1;
  int n = 0;
  // Neighbouring cell urects belong together as long as they resolve to the same row bead; two
  // rows that follow each other in the rect are kept apart by this.
  while (first + n < r->numURects && FmURectIsCell(&r->urects[first + n]) &&
         WpRowOfBead(wp, r->urects[first + n].start.bead) == row)
    ++n;
  // Each line to its text line of the cell.
  int bottom = -1;
  for (int c = 0; c < n; ++c) {
    FmURect& u = r->urects[first + c];
    int prev = -1;
    for (int l = 0; l < u.numLines; ++l) {
      FmLine& line = u.lines[l];
      int k = WpAscLytMilsToLines(wp, line.y - u.y - u.topInset);
      // Two lines of a cell that round to one text line would overwrite each other in the grid.
      // The later one moves down, so slots 0, 0, 1 become 0, 1, 2.
      if (k <= prev) k = prev + 1;
      prev = k;
      line.y = u.y + u.topInset + WpAscLytLinesToMils(wp, k);
      bottom = std::max(bottom, line.y - u.y + line.height);
    }
  }
  // Moving lines down can make a cell taller than its row, so the cells all take the height of the
  // lowest line. The grid's row count comes from that height.
  if (bottom >= 0 && bottom != cell->height)
    for (int c = 0; c < n; ++c) r->urects[first + c].height = bottom;
  const int rows = WpAscLytMilsToLines(wp, r->urects[first].height);
  std::vector<const FmLine*> grid(size_t(rows) * size_t(n), nullptr);
  for (int c = 0; c < n; ++c) {
    FmURect& u = r->urects[first + c];
    for (int l = 0; l < u.numLines; ++l) {
      if (FmLineKindOf(&u.lines[l]) != FM_TEXT_LINE) continue;
      const int slot = WpAscLytMilsToLines(wp, u.lines[l].y - u.y);
      // A line outside the grid is reported as an error before it can be stored.
      if (slot < 0 || slot >= rows) return 1;
      grid[size_t(slot) * size_t(n) + size_t(c)] = &u.lines[l];
    }
  }
  const auto* rs = WpClassOf(wp, row) == ED_ROW_START ? WpBead<EdRowStartBead>(wp, row) : nullptr;
  writeNewLinesFromMils(wp, rs ? rs->topRowMargin : 0);
  for (int k = 0; k < rows; ++k) {
    bool any = false;
    for (int c = 0; c < n; ++c) any = any || grid[size_t(k) * size_t(n) + size_t(c)];
    // A text line that is empty in every cell still needs its newline, or the lines below would
    // move up.
    if (!any) {
      writeNewLine();
      continue;
    }
    // Starting left of the first cell turns the row's indent into spaces. With x 1440, an indent
    // of 300 and a space of 100, text at 1440 gets 14 - 11 = 3 of them. A row with justify 1 uses
    // half the indent.
    gAsc.lastX2 = r->urects[first].x;
    if (rs && rs->justify == 0) gAsc.lastX2 -= rs->leftIndent;
    else if (rs && rs->justify == 1) gAsc.lastX2 -= rs->leftIndent / 2;
    // lastX2 carries over from cell to cell, so the gap between two columns is filled by the same
    // space counting as gaps within a line.
    for (int c = 0; c < n; ++c) {
      const FmLine* line = grid[size_t(k) * size_t(n) + size_t(c)];
      if (!line) continue;
      WpParaAttrs pa{};
      if (int p = line->start.bead ? WpFindVerySafeVisibleParaBeadOfPara(wp, line->start.bead) : 0) WpResolveParaAttrs(wp, &pa, p);
      gAsc.justified = ((pa.paraFlags & WP_PF_JUSTIFY) >> 3) == 3;
      for (int g = 0; g < line->numGobs; ++g) writeGob(wp, line->gobs[g]);
    }
    writeNewLine();
  }
  writeNewLinesFromMils(wp, rs ? rs->bottomRowMargin : 0);
  *consumed = n;
  return 0;
}

FmRect* saveRect(WPX* wp, const FmRect* r) {
  auto* copy = static_cast<FmRect*>(FmAlloc(wp, sizeof(FmRect)));
  *copy = *r;
  // The plain copy still points at the page's urects. Clearing pointer and count first lets
  // FmCopyURects build a separate set, which outlives the cleaning of the page.
  copy->urects = nullptr;
  copy->numURects = 0;
  FmCopyURects(wp, r, copy);
  return copy;
}

// Cleans the contents before the rect itself and nulls the caller's pointer; a null pointer is
// accepted.
void freeRect(WPX* wp, FmRect*& r) {
  if (!r) return;
  FmCleanRect(wp, r);
  FmFree(wp, r);
  r = nullptr;
}

int writePage(WPX* wp, FmPage* page) {
  // The rects are formatted page by page, just before they are read, and cleaned again below once
  // the page is written.
  if (!FmFormatPageRects(wp, page)) return 1;
  for (int i = 0; i < page->numRects; ++i) {
    FmRect* r = &page->rects[i];
    switch (FmRectKindOf(r)) {
      case FM_BAR_RECT: {
        const int kind = FmFootnoteBarTypeFromGlossary(wp, r->bead);
        // The first bar of a kind is kept and later ones are dropped, because the notes of all
        // pages are written as one block under a single bar.
        if (kind == 1 && !gAsc.footnoteBar) gAsc.footnoteBar = saveRect(wp, r);
        if (kind == 3 && !gAsc.endDocBar) gAsc.endDocBar = saveRect(wp, r);
        break;
      }
      case FM_FOOTNOTE_RECT: gAsc.footnotes.push_back(saveRect(wp, r)); break;
      case FM_ENDDOC_RECT: gAsc.endDocNotes.push_back(saveRect(wp, r)); break;
      default:
        if (int e = writeRect(wp, r)) return e;
    }
  }
  FmCleanAllRects(wp, page);
  return 0;
}

// Writes the saved notes (when write is set) and frees them.
int writeFootnotes(WPX* wp, bool write) {
  // Starting with an error when write is not set skips the writing below but not the freeing, so
  // the caller runs this after a failed page too.
  int e = write ? 0 : 1;
  if (!e && gAsc.footnoteBar) e = writeRect(wp, gAsc.footnoteBar);
  for (FmRect* r : gAsc.footnotes)
    if (!e) e = writeRect(wp, r);
  if (!e && gAsc.endDocBar) e = writeRect(wp, gAsc.endDocBar);
  for (FmRect* r : gAsc.endDocNotes)
    if (!e) e = writeRect(wp, r);
  freeRect(wp, gAsc.footnoteBar);
  freeRect(wp, gAsc.endDocBar);
  for (FmRect*& r : gAsc.footnotes) freeRect(wp, r);
  for (FmRect*& r : gAsc.endDocNotes) freeRect(wp, r);
  gAsc.footnotes.clear();
  gAsc.endDocNotes.clear();
  return e;
}

void initGlobals(WPX* wp) {
  // Starts from defaults, which also resets the count of symbols left out by an earlier export.
  gAsc = AscLyt{};
  const char* face = UPbyName(XLT("wpASCIILayoutFontName"));
  gAsc.fontName = WpFontName(wp, face && *face ? face : "Courier");
  const char* size = UPbyName(XLT("wpASCIILayoutFontSize"));
  // Text that is not a number gives 0 from atoi and so falls back to 12, as does a negative size.
  gAsc.fontSize = size && *size ? std::atoi(size) : 12;
  if (gAsc.fontSize < 1) gAsc.fontSize = 12;
  WpTextAttrs attrs{};
  attrs.face = gAsc.fontName;
  attrs.size = int16_t(gAsc.fontSize);
  // Measured in the export's own font and size, so both must be set before this line.
  gAsc.spaceWidth = FmWidthOfString(wp, " ", 1, WpFindAttsInTable(wp, &attrs));
  const char* cp = UPbyName("kvExportFilterUsingCodePage");
  WpReadCodePageFile(cp && *cp ? cp : nullptr);
}

bool convertText(WpTextGroup& t) {
  bool changed = false;
  // Faces are compared by pointer, against the name that WpFontName returned. Attributes whose
  // mask bit is clear are left to be inherited from the style.
  if ((t.textMask & WP_TM_FACE) && t.v.face != gAsc.fontName) {
    t.v.face = gAsc.fontName;
    changed = true;
  }
  if ((t.textMask & WP_TM_SIZE) && t.v.size != gAsc.fontSize) {
    t.v.size = int16_t(gAsc.fontSize);
    changed = true;
  }
  return changed;
}

bool convertPara(WPX* wp, WpParaGroup& p, WpBorderGroup& b, WpFrameGroup& f) {
  bool changed = false;
  if (f.frameType == 2) {
    f.frameType = 1;
    f.v = {};
    changed = true;
  }
  if (b.borderMask) {
    b.borderMask = 0;
    b.v = {};
    changed = true;
  }
  auto clamp = [&](uint32_t bit, int32_t& v) {
    // A negative indent would start text left of the column where space counting begins, and
    // spaces cannot go backwards.
    if ((p.paraMask & bit) && v < 0) {
      v = 0;
      changed = true;
    }
  };
  clamp(1u << 7, p.v.firstIndent);
  clamp(1u << 8, p.v.leftIndent);
  clamp(1u << 9, p.v.rightIndent);
  auto round = [&](uint32_t bit, int32_t& v) {
    if (!(p.paraMask & bit)) return;
    const int r = roundToLines(wp, v);
    if (r != v) {
      v = r;
      changed = true;
    }
  };
  // Rounded before formatting, so that the positions the layout computes and the blank lines
  // written later agree.
  round(1u << 10, p.v.preParaSpacing);
  round(1u << 11, p.v.postParaSpacing);
  round(1u << 12, p.v.lineSpacing);
  return changed;
}

// Changes the bead it is given, here a copy, and tells whether anything differs, so that
// convertAttrs replaces just the beads that need it.
bool convertBead(WPX* wp, EdBead* b) {
  bool changed = false;
  switch (b->beadClass) {
    case ED_DOCUMENT_START: {
      auto* d = static_cast<EdDocumentStartBead*>(b);
      if (d->levelIndent < 0) d->levelIndent = 0, changed = true;
      if (d->hyphMethod != 2) d->hyphMethod = 2, changed = true;
      break;
    }
    case ED_CELL_END: {
      auto* c = static_cast<EdCellEndBead*>(b);
      if (c->attrs && c->attrs->border.borderMask) {
        c->attrs->border.borderMask = 0;
        c->attrs->border.v = {};
        const int top = roundToLines(wp, c->attrs->topCellMargin), bottom = roundToLines(wp, c->attrs->bottomCellMargin);
        c->attrs->topCellMargin = int16_t(top);
        c->attrs->bottomCellMargin = int16_t(bottom);
        changed = true;
      }
      break;
    }
    case ED_ROW_START: {
      auto* r = static_cast<EdRowStartBead*>(b);
      if (r->heading) r->heading = 0, changed = true;
      if (r->topRowMargin < 0) r->topRowMargin = 0, changed = true;
      if (r->bottomRowMargin < 0) r->bottomRowMargin = 0, changed = true;
      break;
    }
    case ED_TEXT:
      if (auto* t = static_cast<EdTextBead*>(b); t->attrs) changed = convertText(t->attrs->text);
      break;
    case ED_ERROR:
      if (auto* t = static_cast<EdErrorBead*>(b); t->attrs) changed = convertText(t->attrs->text);
      break;
    case ED_PARAGRAPH: {
      auto* p = static_cast<EdParagraphBead*>(b);
      if (p->attrs) {
        changed = convertText(p->attrs->text);
        // The call stands before the || on purpose: the other way round, a changed face would skip
        // the paragraph conversion.
        changed = convertPara(wp, p->attrs->para, p->attrs->border, p->attrs->frame) || changed;
      }
      if (p->ownFlags & 1) {
        const int r = roundToLines(wp, p->ownLineSpacing);
        if (r != p->ownLineSpacing) p->ownLineSpacing = r, changed = true;
      }
      break;
    }
    case ED_STYLE: {
      auto* s = static_cast<EdStyleBead*>(b);
      if (s->attrs) {
        changed = convertText(s->attrs->text);
        changed = convertPara(wp, s->attrs->para, s->attrs->border, s->attrs->frame) || changed;
      }
      break;
    }
    case ED_SECTION: {
      auto* s = static_cast<EdSectionBead*>(b);
      // With a single column the gutter has no use and is cleared along with it.
      if (s->columns != 1) s->columns = 1, s->gutterWidth = 0, changed = true;
      if (s->orientation) s->orientation = 0, changed = true;
      for (int i = 0; i < WP_HF_COUNT; ++i) {
        const int mode = i == WP_HF_ODD_HEADER || i == WP_HF_ODD_FOOTER ? 2 : 3;
        // A slot that has the right mode but still names a header or footer counts as changed too,
        // so the name is emptied.
        if (s->hdrFtrMode[i] != mode || s->hdrFtrName[i][0]) {
          s->hdrFtrMode[i] = mode;
          s->hdrFtrName[i][0] = 0;
          changed = true;
        }
      }
      break;
    }
    default:
      break;
  }
  return changed;
}

// A text in the Symbol face, which the layout's one face would draw as Latin
// letters (the trade mark sign an O with a circumflex), becomes the characters it
// stands for where the set has them, else "?".
void convertSymbolFaceTexts(WPX* wp) {
  // A field's instruction is no text laid out: the fields open here, each true
  // until its value starts.
  std::vector<bool> instruction;
  // Fields nest, so the stack's last entry describes the innermost open one. Start pushes true,
  // the split before the value turns it false, and the end pops it.
  for (int i = 1; i < wp->numBeads; ++i) {
    const int cls = WpClassOf(wp, i);
    if (cls == ED_FIELD_START) instruction.push_back(true);
    if (cls == ED_FIELD_SPLIT && !instruction.empty()) instruction.back() = false;
    if (cls == ED_FIELD_END && !instruction.empty()) instruction.pop_back();
    if (cls != ED_TEXT || (!instruction.empty() && instruction.back())) continue;
    WpTextAttrs resolved{};
    // The face may come from the style, so it is resolved rather than read off the bead. This has
    // to happen before convertAttrs, which replaces the faces this test looks for.
    WpResolveTextAttrs(wp, &resolved, i);
    if (!resolved.face || std::strcmp(resolved.face, "Symbol") != 0) continue;
    // Characters are replaced one for one in the bead's own text, so its length stays the same. A
    // result of 0 becomes a question mark and cannot cut the string short.
    for (char* c = EdBeadText(WpBead<EdTextBead>(wp, i)); *c; ++c) {
      // The text is written in Latin-1, which has no form of the set's own
      // characters 128-159 (its trade mark sign among them): one of those is
      // left out and counted as a character with no form.
      const unsigned char own = KvSymbolFaceInSuiteSet(static_cast<unsigned char>(*c));
      const bool kept = own && (own < 128 || own >= 160);
      if (!kept) ++gAsc.symbolsLeftOut;
      *c = kept ? char(own) : '?';
    }
  }
}

void convertAttrs(WPX* wp) {
  for (int i = 1; i < wp->numBeads;) {
    if (WpClassOf(wp, i) == ED_GRAPHICS) {
      // The index stays put after a deletion, since the next bead takes the deleted one's place.
      edDeleteBead(wp, i);
      continue;
    }
    EdBead* copy = edCopyBead(wp, wp->beads[i]);
    // The replaced bead slot takes over the copy; an unchanged copy is freed here.
    if (convertBead(wp, copy)) edReplaceBead(wp, i, copy);
    else EdFreeBead(wp, copy);
    ++i;
  }
}

}  // namespace

// Holds the count of the latest export until the next one resets it.
int WpAscLytSymbolsLeftOut() { return gAsc.symbolsLeftOut; }

int WpAscLytMilsToLines(WPX*, int mils) {
  const int s = gAsc.fontSize > 0 ? gAsc.fontSize : 12;
  // Converts to whole points, then rounds to the nearest line. At size 12, 84 mils are 6 points
  // and give (6 + 6) / 12 = 1 line, while 83 are 5 points and give 0.
  return (int(int64_t(mils) * 72 / 1000) + s / 2) / s;
}

int WpAscLytLinesToMils(WPX*, int lines) {
  const int s = gAsc.fontSize > 0 ? gAsc.fontSize : 12;
  // Multiplies in 64 bits before dividing. One line of size 12 is 166 mils, cut down from 166.67,
  // which still converts back to 1 because the other direction rounds.
  return int(int64_t(lines) * s * 1000 / 72);
}

// Maps byte for byte into a new string that the caller frees with TaskFree. Printable ASCII passes
// unchanged, other bytes take the code of the first table entry that maps to them, and a byte
// without an entry becomes a question mark.
char* WpAscLytApplyCodePage(WPX* wp, const char* text) {
  const size_t n = std::strlen(text);
  auto* out = static_cast<char*>(TaskAlloc(wp->task, n + 1));
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char o = '?';
    if (c >= 0x20 && c <= 0x7E) {
      o = char(c);
    } else {
      for (int k = 0; k < WP_CODE_PAGE_SIZE; ++k)
        if (WpCharMapper[k].mapped == c) {
          o = char(WpCharMapper[k].code);
          break;
        }
    }
    out[i] = o;
  }
  out[n] = 0;
  return out;
}

// Rewrites the beads of the document in wp and does not put them back, so a caller must not count
// on its original looks afterwards. Returns 0 on success, else a layout error or one derived from
// errno.
int16_t WpConvertToAsciiLayout(WPX* wp, const char* path) {
  WpProcessAllActionItems(wp);
  initGlobals(wp);
  // The order matters: the font is needed by the conversions, Symbol texts must be found while
  // they still have their face, and formatting has to see the finished beads.
  convertSymbolFaceTexts(wp);
  convertAttrs(wp);
  FmInit(wp);
  FmFormatDoc(wp);
  // The text goes to a new file that takes the target's place only when it is
  // whole: a full disk or the file-size limit leaves the old text as it was.
  KvSafeWriter out;
  KvReplaceResult r = KvSafeBegin(path, KvTargetMode(path), &out, false);
  if (r.stage != KV_REPLACE_OK) {
    // ErrnoErr takes the error from errno, so the one reported by the file step is put there
    // first.
    errno = r.err;
    return int16_t(ErrnoErr());
  }
  gAsc.fp = out.stream;
  gAsc.failed = false;
  int e = 0;
  for (int p = 0; p < wp->numPages && !e && !gAsc.failed; ++p) e = writePage(wp, &wp->pages[p]);
  // Runs even after a failure, because it also frees the saved notes. Its result counts only when
  // the pages went well, since it returns 1 when told not to write.
  const int notes = writeFootnotes(wp, !e && !gAsc.failed);
  if (!e && !gAsc.failed) e = notes;
  int sys = gAsc.failed ? ErrnoErr() : 0;
  gAsc.fp = nullptr;
  // Any error drops the temporary file, and a layout error is reported ahead of a write error.
  if (e || sys) {
    KvSafeAbort(&out);
    return int16_t(e ? e : sys);
  }
  r = KvSafeCommit(&out);
  if (r.stage != KV_REPLACE_OK) {
    errno = r.err;
    return int16_t(ErrnoErr());
  }
  return 0;
}
