// Body statements of the Dedir reader: the loop over the main flow, footnotes,
// headers and footers, glossary contents and saved field values; text, paragraph
// ends, breaks, table rows and cells, fields, sections, markers and document
// variables with their macro values.
#include <algorithm>
#include <cstring>

#include "ofruntime.h"

#include "wpattrs.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpkeywords.h"
#include "wpnames.h"
#include "wpreadint.h"
#include "xlt.h"

namespace {

// Callers keep the code in function-local statics, so each keyword is looked up once, on first
// use, and not during program start-up.
int kw(const char* k) { return WpTokCode(k); }
// Codes that getTok and needTok use for the opening bracket, the closing bracket and the colon
// between an item and its value. They have to agree with the tokenizer's numbering.
constexpr int LT = 3, GT = 4, COLON = 5;


// A macro value under construction.
struct HeldValue {
  KelData value = 0;
  // Runs on every way out, including a reading error that unwinds the stack. A value may have only
  // one holder, since two would both free it.
  ~HeldValue() { KvFreeData(value); }
  // Passes ownership to the caller and leaves 0 behind, so the destructor does not free the same
  // value a second time.
  KelData take() { KelData v = value; value = 0; return v; }
};

// Empty token text from oldGetTok means the input has run out.
bool isEnd(const char* t) { return !t[0]; }

[[noreturn]] void prematureEnd(WPX* wp) { wpReadError(wp, XLT("Premature end of file... expected > char.")); }


// Reads the rest of an item written as name:measure. The caller has already taken the name, so the
// colon must be the next token.
int measureItem(WPX* wp) {
  needTok(COLON, wp);
  return getMeasure(wp);
}
int numberItem(WPX* wp) {
  needTok(COLON, wp);
  return getNumTok(wp);
}
// Limits a measure to what a 16-bit field holds: 40000 becomes 32767 and -40000 becomes -32768. A
// bare cast would turn 40000 into -25536.
int16_t clamp16(int v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

void readText(WPX* wp) {
  // The bead takes the text straight from the token, up to a NUL that an escape
  // of the line may have made.
  std::string_view text = wideStrTokText(wp);
  // Empty text makes no bead, but the statement is still read to its end below.
  if (!text.empty()) {
    const void* nul = memchr(text.data(), 0, text.size());
    // The token "ab", NUL, "cd" has size 5 and gives length 2. Without a NUL the whole token
    // counts.
    size_t length = nul ? size_t(static_cast<const char*>(nul) - text.data()) : text.size();
    // The bead is made before wpReadAttrs runs, because the text view points into the current
    // token and the attributes follow it. The holder owns the bead until append, so an error in
    // between does not leak it.
    WpHeldBead held{wp, EDReaderBeadAllocTextOfLength(wp, text.data(), length)};
    if (WPREAD.inTableRow) held.bead->flags |= ED_IN_TABLE;
    EdSetFieldLevel(held.bead, WPREAD.fieldDepth);
    WpTextRec* r = static_cast<EdTextBead*>(held.bead)->attrs;
    wpReadAttrs(&r->text.textMask, &r->text.v, wp);
    wpReadChangedFlags(wp, held.bead, false);
    held.append();
  }
  // Whatever the attribute readers left is skipped without a message, unlike in readPara, where a
  // leftover item goes to wpOtherItem.
  skipToEndBrace(wp);
}

// Reads a paragraph end with its style and attributes. Three readers are offered the input in
// turn, and only when none of them takes anything is a single token fetched here.
void readPara(WPX* wp) {
  static const int changes = kw("Changes");
  WpReadState& rs = WPREAD;
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_PARAGRAPH)};
  auto* p = static_cast<EdParagraphBead*>(held.bead);
  WpParaRec* r = p->attrs;
  const char* name = getStrTok(wp);
  // A paragraph without a style name gets the reader's top style, so styleName is set in either
  // case.
  r->styleName = name[0] ? WpStyleName(wp, name) : rs.topStyle;
  bool paraItems = false;
  for (;;) {
    // The frame type travels through a local because wpReadParaAttrs wants a uint16_t pointer. It
    // is copied back on every round, so a value from an earlier round survives.
    uint16_t frameType = r->frame.frameType;
    bool any = wpReadParaAttrs(&r->para.paraMask, &r->para.v, &r->border.borderMask, &r->border.v, &frameType,
                               &r->frame.v, wp);
    // Records only what wpReadParaAttrs took. Text attributes and tabs keep the loop going but do
    // not count as paragraph items.
    paraItems |= any;
    r->frame.frameType = frameType;
    any |= wpReadAttrs(&r->text.textMask, &r->text.v, wp);
    any |= wpReadTabs(&p->attrs, wp);
    // wpReadTabs receives the address of the attrs pointer and can replace the record, so r is
    // fetched again. With the old pointer the next round could write into a record the bead no
    // longer uses.
    r = p->attrs;
    // Items come in any order: a paragraph item after a text item is read on
    // the next round, not taken for an unknown one.
    if (any) continue;
    int c = getTok(wp);
    if (c == GT) break;
    if (c == changes) wpReadChangedFlags(wp, p, true);
    else wpOtherItem(wp, c);
  }
  // A paragraph with items of its own starts without a separate line spacing value.
  if (paraItems) p->ownLineSpacing = WP_NO_LINE_SPACING;
  held.append();
}

void readRowStart(WPX* wp) {
  static const int height = kw("height"), minHeight = kw("minHeight"), maxHeight = kw("maxHeight"),
                   center = kw("justifyCenter"), right = kw("justifyRight"), leftIndent = kw("leftIndent"),
                   top = kw("topRowMargin"), bottom = kw("bottomRowMargin"), heading = kw("heading");
  WpReadState& rs = WPREAD;
  // The bead is allocated with the row state off, even if the row before was left open. The state
  // goes on only afterwards, for the beads inside the row.
  rs.inTableRow = false;
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_ROW_START)};
  rs.inTableRow = true;
  auto* row = static_cast<EdRowStartBead*>(held.bead);
  // A row that does not follow table content starts a new table and takes the next id; otherwise
  // it shares the id of the row before. After 2147483647 the count goes back to 1, so 0 is not
  // handed out.
  if (!rs.prevInTable) wp->lastTableId = wp->lastTableId >= 2147483647u ? 1 : wp->lastTableId + 1;
  row->tableId = wp->lastTableId;
  row->justify = row->heightMode = 0;
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    if (c == height || c == minHeight || c == maxHeight) {
      // All three height items share one field, and heightMode tells which was given: 1 for
      // height, 2 for minHeight, 3 for maxHeight, 0 for none. When several appear, the last one
      // wins.
      int v = measureItem(wp);
      if (v < 0)
        wpReadError(wp, XLT(c == height ? "Invalid row height" : c == minHeight ? "Invalid minimum row height"
                                                                               : "Invalid maximum row height"));
      row->heightMode = c == height ? 1 : c == minHeight ? 2 : 3;
      row->height = v;
    } else if (c == center) {
      row->justify = 1;
    } else if (c == right) {
      row->justify = 2;
    } else if (c == leftIndent) {
      row->leftIndent = measureItem(wp);
    } else if (c == top) {
      row->topRowMargin = measureItem(wp);
    } else if (c == bottom) {
      row->bottomRowMargin = measureItem(wp);
    } else if (c == heading) {
      row->heading = 1;
    } else {
      wpOtherItem(wp, c);
    }
  }
  held.append();
}

// Reads the end of a cell with its size, borders, entry flags and macros. It relies on the row
// state set by readRowStart and ends that state at the last cell.
void readCellEnd(WPX* wp) {
  static const int width = kw("width"), margins[4] = {kw("leftCellMargin"), kw("rightCellMargin"),
                                                      kw("topCellMargin"), kw("bottomCellMargin")},
                   center = kw("center"), bottom = kw("bottom"), justified = kw("justified"),
                   locked = kw("locked"), nextIfFull = kw("nextIfFull"), underline = kw("underline"),
                   padded = kw("padded"), caseKw = kw("case"), last = kw("lastCellInRow"),
                   maxChars = kw("maxChars");
  static const int strings[7] = {kw("id"), kw("doubleClickMacro"), kw("enterMacro"), kw("exitMacro"),
                                 kw("typingMacro"), kw("nextId"), kw("promptText")};
  WpReadState& rs = WPREAD;
  // The row state goes off at lastCellInRow, so another cell end without a new row start also
  // stops here.
  if (!rs.inTableRow) wpReadError(wp, XLT("Cell End missing preceding Row Start "));
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_CELL_END)};
  auto* cell = static_cast<EdCellEndBead*>(held.bead);
  cell->flags |= ED_IN_TABLE;
  WpCellRec* r = cell->attrs;
  r->cellAlign = 0;
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    // Indexes into the margin and string tables, -1 for no match. The order of each table must
    // match the pointer array that the index selects from below.
    int m = -1, s = -1;
    for (int i = 0; i < 4; ++i) if (margins[i] == c) m = i;
    for (int i = 0; i < 7; ++i) if (strings[i] == c) s = i;
    // The border reader in this chain consumes its item as part of the condition, which is why its
    // branch is empty. It has to stay ahead of the final else, or border items would be reported
    // as unknown.
    if (c == width) {
      r->width = measureItem(wp);
    } else if (m >= 0) {
      int16_t* fields[] = {&r->leftCellMargin, &r->rightCellMargin, &r->topCellMargin, &r->bottomCellMargin};
      *fields[m] = clamp16(measureItem(wp));
    } else if (wpReadBorderItem(c, &r->border.borderMask, &r->border.v, wp)) {
    } else if (c == center || c == bottom || c == justified) {
      r->cellAlign = uint8_t(c == center ? 1 : c == bottom ? 2 : 3);
    } else if (c == locked) {
      cell->cellFlags |= ED_CELL_LOCKED;
    } else if (c == nextIfFull) {
      cell->cellFlags |= ED_CELL_NEXTIFFULL;
    } else if (c == underline) {
      cell->cellFlags |= ED_CELL_UNDERLINE;
    } else if (c == padded) {
      cell->cellFlags |= ED_CELL_PADDED;
    } else if (c == caseKw) {
      int v = numberItem(wp);
      // The old case bits are cleared first, so a repeated item replaces the value instead of
      // mixing with it. Only the low two bits count: 6 is stored as 2.
      cell->cellFlags = uint8_t((cell->cellFlags & ~ED_CELL_CASE_MASK) | ((v & 3) << ED_CELL_CASE_SHIFT));
    } else if (c == last) {
      cell->cellFlags |= ED_CELL_LASTINROW;
      // From here on the reader is outside the row, so breaks and sections are accepted again
      // until the next row start.
      rs.inTableRow = false;
    } else if (c == maxChars) {
      cell->maxChars = uint32_t(numberItem(wp));
    } else if (s >= 0) {
      needTok(COLON, wp);
      const char* v = WpTagName(wp, getStrTok(wp));
      const char** fields[] = {&cell->entryId, &cell->doubleClickMacro, &cell->enterMacro, &cell->exitMacro,
                               &cell->typingMacro, &cell->nextId, &cell->promptText};
      *fields[s] = v;
    } else {
      wpOtherItem(wp, c);
    }
  }
  // A negative width is corrected to 0 and not refused, unlike a negative row height.
  if (r->width < 0) r->width = 0;
  held.append();
}

// A FIELD_START's saved value: the statements up to "end_eval_value", read into a
// private copy of the instance whose beads become the field's value.
void readSavedValue(WPX* wp, EdFieldStartBead* field) {
  WpReadState& rs = WPREAD;
  // The rest of the opening statement goes first, because readBodyMaterial expects to begin at an
  // opening bracket.
  skipToEndBrace(wp);
  auto* copy = static_cast<WPX*>(TaskAlloc(wp->task, sizeof(WPX)));
  *copy = *wp;
  // The struct copy above shares its pointers with the original. The bead array, line table and
  // attribute pools must be detached before anything is read, or the copy would change or free
  // what belongs to wp.
  copy->beads = nullptr;
  copy->numBeads = copy->beadCapacity = 0;
  copy->lineBeadTable = nullptr;
  EdInitPooledAttrs(copy);
  // Frees what the copy holds when a reading error ends the read inside it.
  struct CopyGuard {
    WPX* copy;
    ~CopyGuard() {
      if (!copy) return;
      // Starts at 1 because slot 0 holds no bead. If the read failed before slot 0 was filled, the
      // loop does not run.
      for (int i = 1; i < copy->numBeads; ++i) EdReaderFreeBead(copy, copy->beads[i]);
      TaskFree(copy->task, copy->beads);
      EdDeleteAllPooledAttrs(copy);
      TaskFree(copy->task, copy);
    }
  } guard{copy};
  // The nested readBodyMaterial resets and changes the same reader state, so the values of the
  // surrounding flow are kept here and put back at the end.
  bool inTableRow = rs.inTableRow, inMainFlow = rs.inMainFlow, paraOpen = rs.paraOpen;
  int fieldDepth = rs.fieldDepth;
  rs.inMainFlow = rs.paraOpen = false;
  // Slot 0 stays empty while reading, so the pools can be handed over as for any
  // document; the value itself starts at its first bead.
  addBead(nullptr, copy);
  // Returns at end_eval_value. A field inside the value comes back here through readFieldStart and
  // gets a copy of its own.
  readBodyMaterial(copy);
  // Numbering goes on after the value's beads, so the beads that follow in wp do not repeat their
  // numbers.
  wp->nextBeadNum = copy->nextBeadNum;
  // Leaves out the empty slot 0. With numBeads at 4 there are 3 beads, and the array below gets 4
  // entries, the last staying null to mark the end.
  int n = copy->numBeads - 1;
  if (n > 0) {
    // The beads refer to pooled attributes of the copy, so the pools must move to wp before the
    // copy is given up.
    EdTransferPooledAttrsToWP(wp, copy);
    auto** value = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(n) + 1, sizeof(EdBead*)));
    memcpy(value, copy->beads + 1, size_t(n) * sizeof(EdBead*));
    // A field with two saved values keeps the last one.
    if (EdBead** old = field->savedValue) {
      for (int i = 0; old[i]; ++i) EdReaderFreeBead(wp, old[i]);
      TaskFree(wp->task, old);
    }
    field->savedValue = value;
  } else {
    EdDeleteAllPooledAttrs(copy);
  }
  // Only the pointer array goes; the beads in it now belong to the field.
  TaskFree(copy->task, copy->beads);
  TaskFree(copy->task, copy);
  // Disarms the guard, which would otherwise free the copy and the field's beads a second time.
  guard.copy = nullptr;
  rs.inTableRow = inTableRow;
  rs.inMainFlow = inMainFlow;
  rs.paraOpen = paraOpen;
  rs.fieldDepth = fieldDepth;
}

void readFieldStart(WPX* wp) {
  static const int fieldType = kw("fieldType"), endDoc = kw("endDoc"), botPage = kw("botPage"),
                   date = kw("date"), docType = kw("docType"), appType = kw("appType"), footnote = kw("footnote"),
                   editable = kw("editable"), outDated = kw("outDated"), evalValue = kw("start_eval_value");
  WpReadState& rs = WPREAD;
  // Raised before the allocation so that the start bead carries the level of its own field: 1 for
  // an outermost field, 2 for one inside it.
  ++rs.fieldDepth;
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_FIELD_START)};
  auto* f = static_cast<EdFieldStartBead*>(held.bead);
  bool typed = false;
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    // A saved value opens as a nested statement inside this one. Its bracket is passed over and
    // its keyword is then handled like any item.
    if (c == LT) continue;
    if (c == fieldType) {
      f->fieldType = numberItem(wp);
      typed = true;
    } else if (c == endDoc) {
      f->footnoteKind = 1;
    } else if (c == botPage) {
      f->footnoteKind = 0;
    } else if (c == date || c == docType || c == appType) {
      // The three numbers share one array: date in slot 0, docType in 1, appType in 2.
      f->block[c == date ? 0 : c == docType ? 1 : 2] = numberItem(wp);
    } else if (c == footnote) {
      wpCopyName(f->footnoteName, sizeof f->footnoteName, getStrTok(wp));
      wpRaiseByNumber(f->footnoteName, "", &wp->lastFootnoteNum);
    } else if (c == editable) {
      f->fieldFlags |= ED_FLD_EDITABLE;
    } else if (c == outDated) {
      f->fieldFlags |= ED_FLD_OUTDATED;
      // One outdated field is enough to mark the whole document for evaluation.
      wp->fieldsNeedEval = true;
    } else if (c == evalValue) {
      readSavedValue(wp, f);
    } else {
      wpOtherItem(wp, c);
    }
  }
  // Older writers name the footnote without giving the type; taken as type 0
  // the reference would be lost at the next save (only type 4 writes it).
  if (!typed && f->footnoteName[0]) f->fieldType = 4;
  WpMarkPictureInset(f);
  held.append();
}

// Reads a header or footer name into its slot. Normal names count towards the highest header and
// footer number, while glossary names go through the update for old names.
void hdrFtrName(WPX* wp, EdSectionBead* s, int which, bool normal) {
  char* name = s->hdrFtrName[which];
  wpCopyName(name, sizeof s->hdrFtrName[which], getStrTok(wp));
  if (normal) WpUpdateCurrentHdrFtrNum(name, wp);
  else WpUpdateOldFootnoteGlossaryName(wp, name, sizeof s->hdrFtrName[which]);
}

void readSection(WPX* wp) {
  static const int columns = kw("columns"), gutter = kw("gutterWidth"), landscape = kw("landscape"),
                   sectPageSep = kw("sectPageSep");
  static const int breaks[4] = {kw("next_column"), kw("next_page"), kw("odd_page"), kw("even_page")};
  // This table and the one for numbers run parallel to the pointer arrays below, where the index
  // found in one selects the field in the other. A new entry must take the same position in both.
  static const int lengths[7] = {kw("pageWidth"), kw("pageHeight"), kw("leftMargin"), kw("rightMargin"),
                                 kw("topMargin"), kw("bottomMargin"), kw("bindingMargin")};
  static const int numbers[10] = {kw("paperSize"), kw("printSourceTray"), kw("printDestTray"), kw("duplex"),
                                  kw("sectNumFmt"), kw("sectNumCtl"), kw("sectNumVal"), kw("pageNumFmt"),
                                  kw("pageNumCtl"), kw("pageNumVal")};
  static const int hf[WP_HF_COUNT] = {kw("oddHeader"), kw("evenHeader"), kw("firstHeader"), kw("lastHeader"),
                                      kw("oddFooter"), kw("evenFooter"), kw("firstFooter"), kw("lastFooter")};
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_SECTION)};
  auto* s = static_cast<EdSectionBead*>(held.bead);
  // Values for items the statement may leave out. A hdrFtrMode of 0 means that no item was given
  // for that header or footer.
  s->columns = 1;
  s->breakKind = s->orientation = 0;
  for (int& m : s->hdrFtrMode) m = 0;
  s->sectNumFmt = -1;
  s->pageNumFmt = 0;
  strcpy(s->sectPageSep, "-");
  int32_t* lengthFields[7] = {&s->pageWidth, &s->pageHeight, &s->leftMargin, &s->rightMargin, &s->topMargin,
                              &s->bottomMargin, &s->bindingMargin};
  int32_t* numberFields[10] = {&s->paperSize, &s->printSourceTray, &s->printDestTray, &s->duplex, &s->sectNumFmt,
                               &s->sectNumCtl, &s->sectNumVal, &s->pageNumFmt, &s->pageNumCtl, &s->pageNumVal};
  // Returns the position of a code in its table, or -1, which lets the branches below test and
  // keep the index in one step.
  auto find = [](const int* codes, int n, int c) {
    for (int i = 0; i < n; ++i) if (codes[i] == c) return i;
    return -1;
  };
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    int i;
    if (c == columns) {
      int n = numberItem(wp);
      // Accepts 1 to 19 columns; 0 and 20 are both errors.
      if (n < 1 || n > 19) wpReadError(wp, XLT("Illegal column count"));
      s->columns = n;
    } else if (c == gutter) {
      int g = measureItem(wp);
      if (g < 0) wpReadError(wp, XLT("Column gutter width cannot be less than 0"));
      s->gutterWidth = g;
    } else if ((i = find(breaks, 4, c)) >= 0) {
      // Kind 0 stays for a section without a break item, so the table positions are moved up by
      // one: next_column is 1 and even_page is 4.
      s->breakKind = i + 1;
    } else if (c == landscape) {
      s->orientation = 1;
    } else if ((i = find(lengths, 7, c)) >= 0) {
      *lengthFields[i] = measureItem(wp);
    } else if ((i = find(numbers, 10, c)) >= 0) {
      *numberFields[i] = numberItem(wp);
    } else if (c == sectPageSep) {
      needTok(COLON, wp);
      wpCopyName(s->sectPageSep, 31, getStrTok(wp));
    } else if ((i = find(hf, WP_HF_COUNT, c)) >= 0) {
      needTok(COLON, wp);
      bool odd = i == WP_HF_ODD_HEADER || i == WP_HF_ODD_FOOTER;
      // The mode is compared as text and not as a keyword code, so the older token call is used
      // here.
      const char* t = oldGetTok(wp);
      if (isEnd(t)) prematureEnd(wp);
      // The odd items have no Inherit mode: their modes start one lower.
      int base = odd ? 0 : 1;
      // Cleared first, because Inherit and None bring no name and an earlier item for the same
      // slot may have left one.
      s->hdrFtrName[i][0] = 0;
      if (!odd && !strcmp(t, "Inherit")) {
        s->hdrFtrMode[i] = 1;
      } else if (!strcmp(t, "Normal")) {
        // For an odd header Normal, None and UseGlossary give 1, 2 and 3. For the others they give
        // 2, 3 and 4, as 1 is taken by Inherit.
        s->hdrFtrMode[i] = base + 1;
        hdrFtrName(wp, s, i, true);
      } else if (!strcmp(t, "None")) {
        s->hdrFtrMode[i] = base + 2;
      } else if (!strcmp(t, "UseGlossary")) {
        s->hdrFtrMode[i] = base + 3;
        hdrFtrName(wp, s, i, false);
      }
    } else {
      wpOtherItem(wp, c);
    }
  }
  // The page size can be checked only after the loop, since items come in any order.
  if (s->pageWidth <= 0) wpReadError(wp, XLT("Page width must be greater than 0"));
  if (s->pageHeight <= 0) wpReadError(wp, XLT("Page height must be greater than 0"));
  WpVerifySection(wp, s);
  held.append();
}

void readPageBreak(WPX* wp) {
  static const int odd = kw("odd_page"), even = kw("even_page");
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_PAGE_BREAK)};
  auto* b = static_cast<EdPageBreakBead*>(held.bead);
  // Kind 0 is a plain page break, 1 goes to an odd page and 2 to an even one. The last item wins.
  b->kind = 0;
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    if (c == odd) b->kind = 1;
    else if (c == even) b->kind = 2;
    else wpOtherItem(wp, c);
  }
  held.append();
}

void readMarker(WPX* wp) {
  static const int deletable = kw("deletable"), rangeExclude = kw("rangeExclude");
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_MARKER)};
  auto* m = static_cast<EdMarkerBead*>(held.bead);
  wpCopyName(m->name, sizeof m->name, getStrTok(wp));
  // Markers read from a document are always persistent; no item turns this off.
  m->persistent = 1;
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    if (c == deletable) m->deletable = 1;
    else if (c == rangeExclude) m->rangeExclude = 1;
    else wpOtherItem(wp, c);
  }
  held.append();
}

void readDocVar(WPX* wp) {
  WpReadState& rs = WPREAD;
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_DOCVAR)};
  auto* v = static_cast<EdDocVarBead*>(held.bead);
  // The name is resolved before the value is read, because reading the value replaces the current
  // token.
  v->name = WpDocVarName(wp, getStrTok(wp));
  HeldValue value{readKelValue(wp, false)};
  if (!strcmp(v->name, "ReadOnly@")) {
    WpReadInfo* info = rs.info;
    // If the caller already asked for read-only, the variable is forced to 1 whatever the document
    // says. Otherwise the document's value sets the flag, so a document can switch read-only on
    // but not off.
    if (info && info->readOnly) {
      KvFreeData(value.take());
      value.value = KvMakeIntData(1);
    } else if (info) {
      info->readOnly = KvIntFromDataPtr(value.value) != 0;
    }
  } else if (!strcmp(v->name, "HookMacroName@")) {
    // This variable registers a hook and leaves no bead in the document. A value that is not a
    // string is ignored.
    if (KvIsString(value.value)) wpAddHook(wp, "DEFAULT", KvStrPtrFromDataPtr(value.value));
    return;  // the bead goes with the holder
  }
  char* bytes = nullptr;
  // The value is stored in the bead in serialized form. A value of 0 gives length 0 and an empty
  // data area.
  int len = value.value ? KvMemWrite(value.value, 0, &bytes) : 0;
  v->valueLen = len > 0 ? uint32_t(len) : 0;
  // Sizes the bead for valueLen, which must therefore be set before. The bead may come back at
  // another address, so both v and the holder take the new pointer before the bytes are copied in.
  v = edNormalizeDocVarBeadSize(wp, v);
  held.bead = v;
  if (len > 0) memcpy(EdBeadData(v), bytes, size_t(len));
  KvFree(bytes);
  held.append();
}

}  // namespace

// Reads values up to the closing bracket. With inArray each value becomes the next element;
// without it at most one value is allowed. A bracket that closes at once gives an empty array or
// 0. The caller owns the result.
KelData readKelValue(WPX* wp, bool inArray) {
  static const int startData = kw("start_data");
  WpReadState& rs = WPREAD;
  HeldValue result;
  bool have = false;
  int next = 0;
  if (inArray) result.value = KvMakeArray(1);
  // Called for each value other than null, so a second one outside an array is an error.
  auto single = [&]() {
    if (!inArray && have) wpReadError(wp, XLT("Single KEL value expected."));
    have = true;
  };
  for (;;) {
    int c = getTok(wp);
    if (c == GT) return result.take();
    if (c == WP_TOK_INT || c == WP_TOK_FLOAT || c == WP_TOK_STRING) {
      single();
      if (inArray) {
        if (c == WP_TOK_INT) result.value = KvAddIntToArray(result.value, next++, rs.intValue);
        else if (c == WP_TOK_FLOAT) result.value = KvAddFloatToArray(result.value, next++, rs.floatValue);
        else result.value = KvAddStrToArray(result.value, next++, rs.strValue + 1);
      } else {
        KvFreeData(result.take());
        result.value = c == WP_TOK_INT ? KvMakeIntData(rs.intValue) : c == WP_TOK_FLOAT ? KvMakeFloatData(rs.floatValue)
                                                                                  : KvMakeStrData(-1, rs.strValue + 1);
      }
    } else if (!strcmp(rs.lastToken, "null")) {
      // Inside an array null takes up an index: 1, null, 2 land at 0, 1 and 2. Outside an array it
      // leaves the result as it is and does not count as the single value.
      if (inArray) result.value = KvAddDataToArray(result.value, next++, 0);
    } else if (c == LT) {
      // An opening bracket starts either a data block or a nested array; the token after it
      // decides.
      if (getTok(wp) == startData) {
        bool binary = wpDataFormWord(wp) == "binary";
        std::string data;
        if (binary) readBinaryData(wp, &data);
        else readASCIIData(wp, &data);
        single();
        if (inArray) {
          result.value = KvAddBinaryToArray(result.value, next++, int(data.size()), data.data());
        } else {
          KvFreeData(result.take());
          result.value = KvMakeBinaryData(int(data.size()), data.data());
        }
      } else {
        // The token just read is the first element of the nested array, so it goes back for the
        // inner call to read.
        unGetTok();
        // Values nest no deeper than the serialization takes them.
        static int depth = 0;
        if (depth >= KV_MAX_DEPTH) wpReadError(wp, XLT("Unknown KEL value."));
        // Counts down on every exit, also when an error unwinds. The counter is static, so a
        // missed step would lower the limit for every later read.
        struct Depth {
          Depth() { ++depth; }
          ~Depth() { --depth; }
        } level;
        // Always read as an array, even where a single value is expected; that single value is
        // then the array itself.
        HeldValue nested{readKelValue(wp, true)};
        single();
        if (inArray) {
          result.value = KvAddArrayToArray(result.value, next++, nested.take());
        } else {
          KvFreeData(result.take());
          result.value = nested.take();
        }
      }
    } else {
      wpReadError(wp, XLT("Unknown KEL value."));
    }
  }
}

void WpUpdateCurrentHdrFtrNum(const char* name, WPX* wp) { wpRaiseByNumber(name, "_KV_HF_", &wp->lastHdrFtrNum); }

void EdSetSectionDefaults(EdSectionBead* s, const WpReadInfo* info) {
  // Beads of other classes are left untouched, as their layout has none of these fields.
  if (s->beadClass != ED_SECTION) return;
  s->breakKind = 0;
  s->columns = 1;
  s->gutterWidth = 0;
  s->orientation = 0;
  if (info && info->file.macroMode) {
    // In macro mode only the left margin is set, and the other three keep the values they had.
    s->leftMargin = 100;
  } else {
    s->leftMargin = s->rightMargin = 500;
    s->topMargin = s->bottomMargin = 750;
  }
  s->pageWidth = 8500;
  s->pageHeight = 11000;
  s->bindingMargin = 0;
  s->paperSize = 1;
  s->sectNumFmt = -1;
  s->pageNumFmt = 0;
  strcpy(s->sectPageSep, "-");
}

void readBodyMaterial(WPX* wp) {
  // All statement codes are looked up together when the function first runs. The skipped array
  // holds statements that are accepted but carry nothing the reader keeps.
  struct Keys {
    int text = kw("text"), para = kw("para"), columnBreak = kw("column_break"), pageBreak = kw("page_break"),
        section = kw("section"), rowStart = kw("row_start"), cellEnd = kw("cell_end"),
        startField = kw("start_field"), endField = kw("end_field"), fieldValue = kw("field_value"),
        startFieldValue = kw("start_field_value"), bitmap = kw("bitmap"), picture = kw("picture"), pic = kw("pic"),
        graphics = kw("graphics"), object = kw("object"), equation = kw("equation"), marker = kw("marker"),
        globals = kw("Globals"), endFlow = kw("end_flow"), startFootnote = kw("start_footnote"),
        endFootnote = kw("end_footnote"), startHdrFtr = kw("start_hdrftr"), endHdrFtr = kw("end_hdrftr"),
        startVars = kw("start_vars"), variable = kw("variable"), endVars = kw("end_vars"),
        endDocument = kw("end_document"), endGlossary = kw("end_glossary"), endEvalValue = kw("end_eval_value");
    int skipped[6] = {kw("start_field_method"), kw("end_field_method"), kw("end_field_value"),
                      kw("start_footnote_ref"), kw("end_footnote_ref"), kw("WP400")};
  };
  static const Keys k;
  WpReadState& rs = WPREAD;
  // Each call starts outside fields and tables. This is why readSavedValue saves the state before
  // a nested call.
  rs.fieldDepth = 0;
  rs.inTableRow = rs.prevInTable = false;
  for (;;) {
    needTok(LT, wp);
    int c = getTok(wp);
    if (c == k.text) {
      readText(wp);
      // paraOpen records content after the last paragraph end. The end of a header, footer or
      // footnote uses it to decide whether a paragraph must be added.
      rs.paraOpen = true;
    } else if (c == k.para) {
      readPara(wp);
      rs.paraOpen = false;
    } else if (c == k.columnBreak || c == k.pageBreak) {
      // A break inside a table row has no place there and is dropped.
      if (rs.inTableRow) {
        skipToEndBrace(wp);
      } else if (c == k.columnBreak) {
        addBead(wpReaderAlloc(wp, ED_COLUMN_BREAK), wp);
        skipToEndBrace(wp);
        rs.paraOpen = true;
      } else {
        readPageBreak(wp);
        rs.paraOpen = true;
      }
    } else if (c == k.section) {
      if (rs.inTableRow) wpReadError(wp, XLT("Section break detected in a table cell"));
      readSection(wp);
    } else if (c == k.rowStart) {
      readRowStart(wp);
    } else if (c == k.cellEnd) {
      readCellEnd(wp);
      rs.paraOpen = true;
    } else if (c == k.startField) {
      readFieldStart(wp);
    } else if (c == k.endField) {
      // With one field open the depth goes to 0 and passes; with none open it goes to -1 and is an
      // error.
      if (--rs.fieldDepth < 0) wpReadError(wp, XLT("Field End missing matching Field Start"));
      // The end belongs to the level of the field it closes.
      ++rs.fieldDepth;
      EdBead* b = wpReaderAlloc(wp, ED_FIELD_END);
      --rs.fieldDepth;
      addBead(b, wp);
      skipToEndBrace(wp);
      rs.paraOpen = true;
    } else if (c == k.fieldValue || c == k.startFieldValue) {
      addBead(wpReaderAlloc(wp, ED_FIELD_SPLIT), wp);
      skipToEndBrace(wp);
    } else if (std::find(std::begin(k.skipped), std::end(k.skipped), c) != std::end(k.skipped)) {
      skipToEndBrace(wp);
    } else if (c == k.bitmap || c == k.picture || c == k.pic) {
      readBitmap(wp);
      rs.paraOpen = true;
    } else if (c == k.graphics) {
      readGraphics(wp);
    } else if (c == k.object) {
      readObject(wp);
    } else if (c == k.equation) {
      readEquation(wp);
    } else if (c == k.marker) {
      readMarker(wp);
    } else if (c == k.globals) {
      readGlobals(wp);
    } else if (c == k.endFlow) {
      if (rs.fieldDepth) wpReadError(wp, XLT("Field did not terminate (missing Field End)"));
      // Taken before the bead is added, so it is the index of the flow end bead itself.
      wp->flowEnd = wp->numBeads;
      addBead(wpReaderAlloc(wp, ED_FLOW_END), wp);
      skipToEndBrace(wp);
      rs.inMainFlow = rs.paraOpen = false;
    } else if (c == k.startHdrFtr || c == k.startFootnote) {
      // Headers, footers and footnotes are stored after the main flow, so its end must have been
      // read.
      if (rs.inMainFlow) wpReadError(wp, XLT("Main Flow did not terminate (missing Flow End)"));
      bool footnote = c == k.startFootnote;
      WpHeldBead held{wp, wpReaderAlloc(wp, footnote ? ED_FOOTNOTE_START : ED_HDRFTR_START)};
      auto* n = static_cast<EdNamedStartBead*>(held.bead);
      wpCopyName(n->name, footnote ? 31 : sizeof n->name, getStrTok(wp));
      skipToEndBrace(wp);
      if (footnote) wpRaiseByNumber(n->name, "", &wp->lastFootnoteNum);
      else WpUpdateCurrentHdrFtrNum(n->name, wp);
      // Appended only after the name has been read and counted, so a failing statement leaves no
      // half-filled start bead in the document.
      held.append();
      rs.inMainFlow = false;
      rs.paraOpen = true;
    } else if (c == k.endHdrFtr || c == k.endFootnote) {
      if (rs.fieldDepth) wpReadError(wp, XLT("Field did not terminate (missing Field End)"));
      skipToEndBrace(wp);
      // Every header, footer and footnote ends with a paragraph.
      if (rs.paraOpen) {
        auto* p = static_cast<EdParagraphBead*>(wpReaderAlloc(wp, ED_PARAGRAPH));
        p->attrs->styleName = rs.topStyle;
        addBead(p, wp);
      }
      addBead(wpReaderAlloc(wp, c == k.endFootnote ? ED_FOOTNOTE_END : ED_HDRFTR_END), wp);
      rs.paraOpen = false;
    } else if (c == k.startVars) {
      addBead(wpReaderAlloc(wp, ED_DOCVARS_START), wp);
      skipToEndBrace(wp);
    } else if (c == k.variable) {
      readDocVar(wp);
    } else if (c == k.endVars) {
      addBead(wpReaderAlloc(wp, ED_DOCVARS_END), wp);
      skipToEndBrace(wp);
    } else if (c == k.endDocument || c == k.endGlossary || c == k.endEvalValue) {
      // Document, glossary and saved value share this loop, and each ends at its own statement.
      skipToEndBrace(wp);
      return;
    } else {
      // An unknown word is reported without a text, a known word in the wrong place with one.
      // Either way the statement is skipped and reading goes on at the next.
      if (c == WP_TOK_UNKNOWN) wpHandleUnknownToken(wp, nullptr);
      else wpHandleUnknownToken(wp, XLT("Unexpected statement"));
      skipToEndBrace(wp);
    }
  }
}

// Goes through a document for its variables alone, with the effects readDocVar has on the
// read-only flag and hooks. Only end_document ends the loop.
void wpReadOnlyDocVars(WPX* wp) {
  static const int endDocument = kw("end_document"), variable = kw("variable"), object = kw("object"),
                   graphics = kw("graphics");
  WpReadState& rs = WPREAD;
  rs.fieldDepth = 0;
  rs.inTableRow = false;
  for (;;) {
    needTok(LT, wp);
    int c = getTok(wp);
    if (c == endDocument) {
      skipToEndBrace(wp);
      return;
    }
    if (c == variable) {
      readDocVar(wp);
    } else if (c == object || c == graphics) {
      // Their data follows the statement and is no statement itself.
      skipToEndBrace(wp);
      // Read only to move past it; the bytes are dropped.
      std::string data;
      readData(wp, &data);
    } else {
      skipToEndBrace(wp);
    }
  }
}
