// Paragraphs in the output manager: where they start and end, the page size and
// margins, indents, spacing, alignment, tab stops and tab fields (with a look-ahead
// for the stops a paragraph uses), page columns, paragraph borders, and footnotes,
// headers and footers run in their own state.
#include <algorithm>
#include <cstring>
#include <string>

#include "ominternal.h"
#include "vdruns.h"

// Turns paragraph, page, tab, border and column records into changes of the shared om state and
// calls on the run's module. Om_ParaControl takes the current record and mostly just stores its
// value; page, indent and format values reach the module when Om_StartPara compares what is
// requested with the copies of what was last written. Before writing a format, Om_StartPara has
// the paragraph read ahead, because its tab stops and indents must be known before its first
// character. Om_EndPara and Om_WriteHR then close the open tab field, temporary indent and
// alignment before the paragraph itself. Absolute positions and tab positions are different
// scales, and the module converts between them.
static long marginOf(const OmPage& p) { return p.inner ? p.inner : p.left; }

// ---- Paragraph start and end ---------------------------------------------------------

void Om_StartPara() {
  if (omStatus(OMS_PARA_OPEN)) Om_EndPara();
  om.status = (om.status | OMS_NO_TEXT_YET) & ~OMS_TEXT;
  om.frameEnded = 0;
  // Leaving columns wins over a pending column break: the columns are cleared here, and a break
  // mode still set waits for the next paragraph.
  if (omMode(OMM_COLUMNS_OFF)) {
    memset(&om.columns, 0, sizeof om.columns);
    M().OmTurnOffColumns();
    om.modeFlags &= ~OMM_COLUMNS_OFF;
  } else if (omMode(OMM_COLUMN_BREAK)) {
    if (om.columns.active) M().OmColumnBreak(1);
    om.modeFlags &= ~OMM_COLUMN_BREAK;
  }
  // A zero result means the module takes the paragraph over: it counts as open, but no page
  // properties, indents, tabs or format are written, and the pending flags are dropped so they do
  // not act on the next paragraph.
  if (M().OmStartPara(1) == 0) {
    om.status |= OMS_PARA_OPEN;
    om.status &= ~(OMS_FIRST_PARA | OMS_FORCE_PARA | OMS_FULL_FORMAT2 | OMS_COLUMNS_CHANGED |
                   OMS_FTN_FIRST);
    return;
  }
  if (omStatus(OMS_FTN_FIRST)) {
    om.page.left = int32_t(M().OmGetFtnLeftMarg());
    // One more than the requested margin, so that Om_UpdatePageProps sees a difference and writes
    // the left margin even if it did not change. This works only while no inner margin is set,
    // since an inner margin is compared instead.
    om.writtenPage.left = om.page.left + 1;
  }
  Om_UpdatePageProps();
  om.position = int32_t(marginOf(om.writtenPage));
  om.currentFormat.font = om.requestedFont;
  Om_UpdateFont();
  Om_ClearFontAttrs();
  M().OmWriteFormatCall(&om.currentFormat, omStatus(OMS_FORCE_PARA) ? 1 : 0);
  // The order matters. Om_SetIndents works out the effective indents, the look-ahead may move them
  // and add stops, and Om_SetTabsAtIndents then places stops at the final values.
  Om_SetIndents(&om.currentFormat);
  Om_ScanParaForTabs();
  Om_SetTabsAtIndents();
  if (omStatus(OMS_COLUMNS_CHANGED) || om.columns.active) M().OmSetColumnTabs(&om.currentFormat);
  if (omStatus(OMS_TABS_CHANGED)) {
    om.tabsInEffectCount = om.currentFormat.tabCount;
    memcpy(om.tabsInEffect, om.currentFormat.tabs, sizeof om.tabsInEffect);
  }
  // The flags are tested as they stood before the clearing below. A first paragraph or a column
  // change gets the whole format, unless a full-format flag is set; otherwise only the differences
  // from writtenFormat are written.
  uint32_t before = om.status;
  om.status &= ~(OMS_TABS_CHANGED | OMS_OPEN_QUOTE);
  if ((before & (OMS_FIRST_PARA | OMS_COLUMNS_CHANGED)) &&
      !(before & (OMS_FULL_FORMAT | OMS_FULL_FORMAT2)))
    Om_WriteFormatContent(&om.currentFormat);
  else
    Om_WriteFormatChanges();
  // The written copy must be taken after the format is out, as it is the base for the next
  // comparison. Its font is replaced below by the one that Om_UpdateFont leaves in effect.
  om.writtenFormat = om.currentFormat;
  om.currentFormat.keepWord = 0;
  Om_UpdateFont();
  om.writtenFormat.font = om.currentFont;
  om.status = (om.status & ~OMS_FIRST_PARA) | OMS_PARA_OPEN;
  if (omStatus(OMS_FTN_FIRST)) {
    // Written only now, with OMS_PARA_OPEN set, so the number stands inside the note's first
    // paragraph. Until the flag is cleared, Om_WriteHR writes nothing.
    M().OmWriteFtnoteNumber();
    om.status &= ~OMS_FTN_FIRST;
  }
  M().OmStartPara(0);
  // A COLCONT record only requests the change; columns become active or inactive here, once the
  // paragraph's format has been written. A current column of 0 means that they end.
  if (omStatus(OMS_COLUMNS_CHANGED)) {
    if (om.columns.current == 0) om.columns.active = 0;
    else if (om.columns.count != 0) om.columns.active = 1;
    om.status &= ~OMS_COLUMNS_CHANGED;
  }
  om.status &= ~(OMS_FORCE_PARA | OMS_FULL_FORMAT2);
}

static void lineSpacingStep() {
  if (om.currentFormat.lineSpacing != om.writtenFormat.lineSpacing) {
    M().OmWriteLineSizes(om.currentFormat.lineSpacing, &om.requestedFont);
    om.writtenFormat.lineSpacing = om.currentFormat.lineSpacing;
  }
}

void Om_EndPara() {
  if (omStatus(OMS_PARA_OPEN)) {
    // A note's paragraph without text stays open, so no empty paragraph is written and later text
    // can still go into it.
    if (Om_IsInCodeBlock(FTNCONT, 0) && !omStatus(OMS_TEXT)) return;
    om.status |= OMS_PARA_ENDING;
    Om_WriteHR(VIF_PARAEND);
    lineSpacingStep();
    // Inside a table the space after a paragraph is not written.
    if (om.currentFormat.spaceAfter != 0 && !om.table)
      M().OmPutExtraSpace(om.currentFormat.spaceAfter, 1);
    om.currentFormat.indents.outdent = 0;
    om.status &= ~(OMS_PARA_OPEN | OMS_TEXT | OMS_PARA_ENDING | OMS_INDENT_OVERRIDE);
    om.frameEnded = 0;
    // Header and footer paragraphs do not count as body. Om_UpdatePageProps ends a page for
    // landscape only once body text has been written.
    if (!omStatus(OMS_IN_HOF)) om.bodyStarted = 1;
    om.endedFormat = om.writtenFormat;
    om.tabType = 0;
    return;
  }
  // From here on no paragraph is open. An empty one is dropped in a header or footer and before a
  // note's number; elsewhere it is written as a bare paragraph end.
  if (omStatus(OMS_IN_HOF | OMS_FTN_FIRST)) return;
  if (omStatus(OMS_FORCE_PARA)) {
    // The repeated call relies on this one having opened the paragraph or cleared OMS_FORCE_PARA,
    // as Om_StartPara does; otherwise the recursion would not end.
    Om_InitializeText();
    Om_EndPara();
    return;
  }
  Om_WriteHR(VIF_PARAEND);
  lineSpacingStep();
}

// Writes a paragraph end or a line break. Both close the tab field, but only a paragraph end
// closes the temporary indent and the alignment region, and it does so before the module ends the
// paragraph they lie in.
void Om_WriteHR(int character) {
  if (omStatus(OMS_FTN_FIRST)) return;
  if (omStatus(OMS_PARA_OPEN)) Om_InitializeText();
  if (om.tabType) Om_EndTab();
  if (character == VIF_PARAEND) {
    if (omStatus(OMS_TEMP_INDENT)) M().OmEndIndent();
    if (omStatus(OMS_ALIGN_REGION)) M().OmEndAlign();
  }
  M().OmEndPara(character);
  if (character == VIF_PARAEND) om.status &= ~(OMS_TEXT | OMS_OPEN_QUOTE);
}

// ---- Page -----------------------------------------------------------------------------

void Om_UpdatePageProps() {
  OmPage& p = om.page;
  OmPage& w = om.writtenPage;
  // Size changes are not written while a graphic or table is open.
  bool sizeChanged = (p.width != w.width || p.height != w.height) && !om.graphic && !om.table;
  bool toLandscape = false;
  if (sizeChanged) {
    // The widest portrait page itself counts as portrait.
    toLandscape = om.bodyStarted && p.width > portMaxWidth && w.width <= portMaxWidth;
    if (toLandscape) {
      // The old page has to end before the new size is written, and OmPageEndActivate follows only
      // after the margins. A wide page at the very start of the document skips this, as there is
      // no body page to end.
      M().OmPageEndPending();
      M().OmEndPage();
    }
    M().OmWritePageSize(p.width, p.height);
  }
  // One bit for each margin to write: 1 left, 2 right, 4 top, 8 bottom, 16 inner, 32 outer.
  // Changing left and top gives 5. A nonzero inner or outer margin replaces left or right; when it
  // goes back to 0, left or right is written again even if its own value is unchanged.
  int mask = 0;
  if (p.inner) mask |= p.inner != w.inner ? 16 : 0;
  else if (p.left != w.left || w.inner) mask |= 1;
  if (p.outer) mask |= p.outer != w.outer ? 32 : 0;
  else if (p.right != w.right || w.outer) mask |= 2;
  if (p.top != w.top) mask |= 4;
  if (p.bottom != w.bottom) mask |= 8;
  if (mask) M().OmWriteMargins(p.inner, p.left, p.outer, p.right, p.top, p.bottom, mask);
  if (toLandscape) M().OmPageEndActivate();
  w = p;
}

// Takes the right edge of the text as a distance from the page's left edge and stores the margin.
// With width 12240, left 1440 and minTextWidth 720, a value of 10800 gives a margin of 1440. A
// value of 2000 leaves less than the minimum text width (below 2160), so the edge becomes 11520
// and the margin 720. Width and left margin must therefore be set before.
static void setRightFrom(long value, int32_t& margin) {
  OmPage& p = om.page;
  om.rawRight = int32_t(value);
  if (p.width < value || value < om.minTextWidth + p.left) om.rawRight = p.width - om.minTextWidth;
  margin = p.width - om.rawRight;
  om.rightLimit = om.lineLimit = om.rawRight;
}

void Om_PageRecord(int code, long value) {
  OmPage& p = om.page;
  switch (code) {
    case PAGEHIGH:
      p.height = int32_t(value);
      p.bottom = value < om.rawBottom ? om.minBottomMargin : int32_t(value - om.rawBottom);
      break;
    case PAGEWIDE:
      // A width over the maximum is ignored and the old one stays; the text limits are then
      // recomputed from that old width.
      if (value <= om.maxPageWidth) p.width = int32_t(value);
      om.rightLimit = om.lineLimit = p.width - (p.outer ? p.outer : p.right);
      break;
    case TMARGIN:
      p.top = int32_t(value);
      break;
    case BMARGIN:
      om.rawBottom = int32_t(value);
      // The value may be a margin or a position from the top; which one is judged by its size. On
      // a page 15840 high, 1440 is below half and is taken as it is, 14400 becomes 15840 - 14400 =
      // 1440, and 16000 lies off the page and gives the minimum margin.
      if (p.height < value) p.bottom = om.minBottomMargin;
      else if (value < p.height / 2) p.bottom = int32_t(value);
      else p.bottom = int32_t(p.height - value);
      break;
    case LMARGIN:
      // Clearing inner puts the plain left margin back in force, because marginOf and
      // Om_UpdatePageProps prefer a nonzero inner margin. RMARGIN does the same for outer.
      p.inner = 0;
      p.left = int32_t(value);
      break;
    case RMARGIN:
      p.outer = 0;
      setRightFrom(value, p.right);
      break;
    case IN_MARG:
      p.inner = int32_t(value);
      break;
    case OUT_MARG:
      setRightFrom(value, p.outer);
      break;
    default:
      break;
  }
}

// ---- Indents ------------------------------------------------------------------------

void Om_SetIndents(OmParaFormat* f) {
  OmIndents& in = f->indents;
  // Both effective indents start from the left block indent. A first-line or hanging value then
  // replaces one of them and is not added: with block 720 and hanging 1080, the first line starts
  // at 720 and the others at 1080. A first-line indent wins if both are set.
  in.leftEff = in.firstEff = in.leftBlockTab;
  if (in.leftBlock > 0 && om.tabsAtIndents)
    Om_StoreTabDef(TABLEFT, M().OmAbsoluteToTabPos(in.leftBlockTab, marginOf(om.page)));
  if (in.firstLine > 0) in.firstEff = in.firstLineTab;
  else if (in.hanging > 0) in.leftEff = in.hangingTab;
  if (in.outdent > 0) {
    // The outdent moves the first line only, stops at 0 and is used up here, so it applies to a
    // single paragraph.
    in.firstEff = std::max(0, in.firstEff - in.outdent);
    in.outdent = 0;
  }
  if (in.rightBlock > 0) {
    M().OmSetRightIndent(&in, &om.page);
    // The text limits move in with the right block indent. Without one they are left as the page
    // or column records set them.
    om.rightLimit = om.lineLimit =
        om.page.width - (om.page.outer ? om.page.outer : om.page.right) - in.rightBlock;
  } else {
    in.rightEff = 0;
  }
}

// The first argument selects the indent: 1 right, 2 left, 3 first line. indentRecord uses 2 in the
// same way for an indent outside a paragraph.
void Om_ActivateParaIndents(OmParaFormat* f) {
  M().OmWriteIndent(1, f->indents.rightEff, f);
  M().OmWriteIndent(2, f->indents.leftEff, f);
  M().OmWriteIndent(3, f->indents.firstEff, f);
}

void Om_SetTabsAtIndents() {
  if (!om.tabsAtIndents) return;
  long margin = marginOf(om.page);
  Om_StoreTabDef(TABLEFT, 0);
  const OmIndents& in = om.currentFormat.indents;
  for (long v : {long(in.rightEff), long(in.leftEff), long(in.firstEff)})
    if (v) Om_StoreTabDef(TABLEFT, v);
  // Starts at the second column, as the stop at 0 stored above covers the first. Columns without a
  // start position are passed over.
  for (int c = 1; c < 24 && c < om.columns.count; c++)
    if (om.columns.start[c]) Om_StoreTabDef(TABLEFT, M().OmAbsoluteToTabPos(om.columns.start[c], margin));
}

// Stores the indent records for the next Om_SetIndents, both as converted values and as tab
// positions. In a note's first paragraph the left and first-line tab positions are 0. LTXTIND is
// the exception, as it can act at once in the middle of a paragraph.
static void indentRecord(int code, long raw) {
  OmIndents& in = om.currentFormat.indents;
  long v = omConv(INDTUNIT, raw);
  bool ftnFirst = omStatus(OMS_FTN_FIRST);
  switch (code) {
    case LBLKIND:
      in.leftBlock = int32_t(v);
      in.leftBlockTab = v && !ftnFirst ? int32_t(M().OmConvertTabVal(v)) : 0;
      break;
    case RBLKIND:
      in.rightBlock = int32_t(v);
      break;
    case PARAIND:
      in.firstLine = int32_t(v);
      in.firstLineTab = ftnFirst ? 0 : int32_t(M().OmConvertTabVal(v));
      break;
    case HANGIND:
      in.hanging = int32_t(v);
      in.hangingTab = int32_t(M().OmConvertTabVal(v));
      break;
    case LTXTIND: {
      om.lineIndent = int32_t(v);
      if (v < 1) {
        // A zero value ends the temporary indent: the left indent that Om_ScanParaForTabs saved is
        // put back.
        if (omStatus(OMS_INDENT_OVERRIDE)) {
          in.leftEff = om.indentSaved;
          om.status &= ~OMS_INDENT_OVERRIDE;
        }
        break;
      }
      // Before any text the look-ahead has already worked this indent into the paragraph's
      // indents, so acting on it here would apply it twice.
      if (omStatus(OMS_NO_TEXT_YET)) break;
      long t = M().OmConvertTabVal(v);
      om.lineIndent = int32_t(t);
      if (t < 1) Om_WriteSpace();
      else if (omStatus(OMS_PARA_OPEN)) Om_TabToPosition(M().OmMakePositionAbsolute(t));
      else M().OmWriteIndent(2, t, &om.currentFormat);
      break;
    }
    case LNEGIND:
      in.outdent += int32_t(v);
      break;
    default:
      break;
  }
}

// ---- Tabs ---------------------------------------------------------------------------

void Om_ClearTabDef() {
  memset(om.currentFormat.tabs, 0, sizeof om.currentFormat.tabs);
  om.currentFormat.tabCount = 0;
}

// Adds a stop to the current format or changes the one already there. The kind, alignment
// character and fill come from the code, the current record and om.tabFill, so it must be called
// while that record is current. When the table is full, the stop is dropped.
void Om_StoreTabDef(int code, long position) {
  OmParaFormat& f = om.currentFormat;
  if (f.tabCount >= kOmMaxTabs) return;
  int i = M().OmGetNextTabIndex(&f, position);
  if (i < 0) i = 0;
  if (i > f.tabCount) i = f.tabCount;
  OmTabStop* stop = &f.tabs[i];
  // A stop within reach is reused, and only the first one is also moved. With slack 10 and a stop
  // at 725, a request for 720 adds nothing: at index 0 the stop moves to 720, at a later index it
  // stays at 725 and just takes the new kind, alignment and fill.
  if (i < f.tabCount && position + om.tabSlack >= stop->position) {
    if (i == 0) {
      if (f.tabCount < 1) f.tabCount = 1;
      stop->position = int32_t(position);
    }
  } else {
    // Later stops move up one place to keep the array in order; the full-table test at the top
    // guarantees room for it.
    memmove(&f.tabs[i + 1], &f.tabs[i], sizeof(OmTabStop) * size_t(f.tabCount - i));
    f.tabCount++;
    stop->position = int32_t(position);
  }
  uint8_t align = om.tabAlign;
  int16_t kind = TABLEFT;
  switch (code) {
    case TABRIGHT: kind = TABRIGHT; break;
    case TABCENTR: kind = TABCENTR; break;
    case TABDECIM:
      kind = TABDECIM;
      // For these two values of Progname the alignment character already in om.tabAlign is kept.
      if (Progname != 22 && Progname != 36) align = '.';
      break;
    case TABSPECL: kind = TABDECIM; align = Control[4]; break;
    case TABALIGN: kind = TABDECIM; break;
    case TABCOMMA: kind = TABDECIM; align = ','; break;
    default: break;
  }
  stop->kind = kind;
  stop->align = align;
  stop->fill = om.tabFill;
}

// Closes the open tab field and corrects om.position, which ran on from the stop while the text
// was counted. Text right-aligned ('q') or aligned on a character ('t') is taken to end at the
// stop. Centred text ('r') ends half its width beyond it: with the stop at 4680 and the count at
// 5680, the position becomes 5180.
void Om_EndTab() {
  switch (om.tabType) {
    case 'q':
      if (om.savedRightLimit) om.rightLimit = om.savedRightLimit;
      om.savedRightLimit = 0;
      om.position = om.tabStart;
      M().OmEndAlign();
      break;
    case 't':
      om.position = om.tabStart;
      M().OmEndAlign();
      break;
    case 'r':
      if (om.savedRightLimit) om.rightLimit = om.savedRightLimit;
      om.savedRightLimit = 0;
      om.position = om.tabStart + (om.position - om.tabStart) / 2;
      M().OmEndAlign();
      break;
    default:
      break;
  }
  om.tabAlign = 0;
  om.tabType = 0;
}

// Moves to an absolute position by writing one tab for each stop between the current position and
// the target. With stops at 720, 1440 and 2160, position 0 and target 1440, it writes two tabs.
void Om_TabToPosition(long target) {
  if (omStatus(OMS_TEXTBLOCK_TEXT)) {
    if (omStatus(OMS_PARA_OPEN)) M().OmgrTabToPosition(target);
    return;
  }
  // Must come first: closing the old field corrects om.position, which decides below which stops
  // are already passed.
  Om_EndTab();
  bool used = false;
  const OmParaFormat& f = om.currentFormat;
  for (int i = 0; i < f.tabCount && i < kOmTabSlots; i++) {
    long b = M().OmMakePositionAbsolute(f.tabs[i].position);
    if (target + om.tabSlack < b) break;
    if (b <= om.position) continue;
    Om_InitializeText();
    int type = f.tabs[i].kind & 0xFF;
    // Tab kinds are letters up to 't'; anything above counts as a left tab.
    om.tabType = uint8_t(type > 't' ? 'p' : type);
    om.tabAlign = f.tabs[i].align;
    om.tabStart = int32_t(b);
    M().OmTabToPosition(f.tabs[i].kind, om.tabFill, b);
    if (om.tabType == 'q' || om.tabType == 'r') {
      // Right-aligned and centred text grows back to the left of the stop, so the distance jumped
      // is added to the line's room until Om_EndTab restores the limit.
      om.savedRightLimit = om.rightLimit;
      om.rightLimit += int32_t(b - om.position);
    }
    om.position = int32_t(b);
    used = true;
  }
  // With no stop to use, the words must still be kept apart: by a line break if the target lies
  // beyond the right limit, else by a space. Before the first text neither is needed.
  if (!used && !omStatus(OMS_NO_TEXT_YET)) {
    if (target > om.rightLimit) Om_WriteHR(VIF_LINEBREAK);
    else Om_WriteSpace();
  }
}

// Inside a TABDEF block the record defines a stop, and one beyond the right limit is ignored.
// Elsewhere it is a tab in the text, and a position of 0 or less just closes the open field.
void Om_SetTab(int code, long position) {
  bool inDef = Om_IsInCodeBlock(TABDEF, 0);
  if (position > 0 || inDef) {
    long p = int16_t(M().OmConvertTabVal(omConv(TABSUNIT, position)));
    if (inDef) {
      if (p <= om.rightLimit) Om_StoreTabDef(code, p);
    } else {
      Om_TabToPosition(M().OmMakePositionAbsolute(p));
    }
  } else {
    Om_EndTab();
  }
}

// Gives the letters that Om_EndTab and Om_TabToPosition test. Stops found by the look-ahead store
// such a letter as their kind, where Om_StoreTabDef stores a record code; Om_TabToPosition reads
// the low byte of either.
static int tabKindOf(int code) {
  switch (code) {
    case TABRIGHT: return 'q';
    case TABCENTR: return 'r';
    case TABDECIM: case TABSPECL: case TABALIGN: case TABCOMMA: return 't';
    default: return 'p';
  }
}

// Whether the look-ahead below acts on a record of this code (the cases of its
// switch); it steps over the others.
static bool lookAheadTakes(uint8_t code) {
  switch (code) {
    case VIF_EXTENDED: case VDUNICOD: case SPEC_UNI: case MERGTYPE: case SPECIALC: case HIDE_BLK: case TABDEF:
    case HOFCONT: case FORMDEF: case MACRODEF: case PROGBLK: case ANUMBER: case TBLOBJ: case FRAMETYP:
    case FTNCONT: case COLCONT: case TBLCELL: case PAGBREAK: case PARSTART: case FORMCALL: case ALEADER:
    case TABFILL: case ALIGNTYP: case LTXTIND: case TABLEFT: case TABJUST: case TABRIGHT: case TABCENTR:
    case TABDECIM: case TABSPECL: case TABALIGN: case TABCOMMA:
      return true;
    default:
      return false;
  }
}

// The tab stops a paragraph will use, read ahead from its start.
void Om_ScanParaForTabs() {
  // Bits for what the paragraph holds: 1 table, 2 frame, 4 note, 8 automatic number, 16 text or
  // tabs. A paragraph begun by a frame's own record gets 2 without any reading ahead.
  om.paraContent = 0;
  if (CCode1 == FRAMETYP && LControl != 0) {
    om.paraContent = 2;
    return;
  }
  OmLookAhead back;
  // Room for the largest record: a code byte, a length byte and up to 255 bytes of data.
  uint8_t skipped[2 + 255];
  bool skippedLast = false;
  uint8_t savedFill = om.tabFill;
  uint8_t leader = '.';
  bool atStart = true;
  bool indentSeen = false;
  OmParaFormat& f = om.currentFormat;
  OmIndents& in = f.indents;
  // The Unicode mode, om.tabFill and the input position are all changed while reading ahead, so
  // every exit from the loop has to pass through done, which puts them back.
  int saveUni = UnicodeFlag(UNI_QUERY);
  UnicodeFlag(UNI_DELIVER);
  // Reads the rest of an open Unicode run as text; true when a paragraph end is in it.
  auto runEndsPara = [&] {
    bool end = false;
    // Reads on to the end of the run even after a paragraph end is found, so that the run is not
    // left half read.
    for (unsigned ch; (ch = GetUnicode()) != 0;)
      if (ch == VIF_PARAEND) end = true;
    om.paraContent |= 16;
    atStart = false;
    return end;
  };
  // A paragraph can begin inside a run (its first character already taken): the
  // look-ahead reads the rest of the run as characters, not as stream bytes, and
  // leaves the run open again for the caller.
  const bool inRun = VdUnicodeIn != 0;
  if (inRun && runEndsPara()) goto done;
  while (!Done && ErrType == 0) {
    int c = omGetIn();
    if (c < 0) break;
    if (c == VIF_PARAEND) break;
    if (c == VIF_BACKSPACE && atStart) {
      int n = 1;
      while ((c = omGetIn()) == VIF_BACKSPACE) n++;
      if (c >= 0) omUnget();
      // Leading backspaces move the first line back to a lower stop. With firstEff 1440, stops at
      // 720, 1080 and 1440, charUnit 120 and three backspaces, the goal is 1080 and that stop is
      // taken. The nearest lower stop is taken even if it lies beyond the goal; without one, the
      // indent stays.
      long g = in.firstEff - long(n) * om.charUnit;
      long fpos = in.firstEff;
      bool taken = false;
      for (int i = f.tabCount - 1; i >= 0; i--) {
        long sp = f.tabs[i].position;
        if (taken && sp < g - om.tabSlack) break;
        if (sp < fpos) {
          fpos = sp;
          taken = true;
        }
      }
      in.firstEff = int32_t(fpos);
      continue;
    }
    if (c != 0) {
      om.paraContent |= 16;
      atStart = false;
      // The rest of the text up to the next record or paragraph end, straight
      // from the buffer where GetIn would hand it out byte by byte.
      if (!Done && IRead >= 0 && IRead < ILimit) {
        const uint8_t* from = InBuf + IRead;
        IRead += long(VdBytesBefore<0, VIF_PARAEND>(from, size_t(ILimit - IRead)));
      }
      continue;
    }
    // A record it takes no notice of is stepped over whole; the last one is taken
    // at the end, as the record reader would have left it.
    if (VifRecordHeld() && !lookAheadTakes(InBuf[IRead])) {
      const uint8_t* rec = InBuf + IRead;
      memcpy(skipped, rec, size_t(2 + rec[1]));
      IRead += 2 + rec[1];
      skippedLast = true;
      continue;
    }
    if (!omReadRecord()) break;
    skippedLast = false;
    uint8_t code = CCode1;
    if (code == VIF_EXTENDED) continue;
    switch (code) {
      case VDUNICOD:
        if (runEndsPara()) goto done;
        break;
      case SPEC_UNI: case MERGTYPE: case SPECIALC:
        om.paraContent |= 16;
        atStart = false;
        break;
      // These groups hold definitions or other content that is not part of this paragraph's line,
      // so their text and tabs must not count.
      case HIDE_BLK: case TABDEF: case HOFCONT: case FORMDEF: case MACRODEF: case PROGBLK:
        SkipControl();
        break;
      case ANUMBER:
        om.paraContent |= 8;
        atStart = false;
        break;
      // The object itself counts as content, but what is inside it is skipped, as its tabs belong
      // to its own paragraphs.
      case TBLOBJ: case FRAMETYP: case FTNCONT:
        om.paraContent |= uint8_t(code == TBLOBJ ? 1 : code == FRAMETYP ? 2 : 4);
        atStart = false;
        SkipControl();
        break;
      case COLCONT: case TBLCELL: case PAGBREAK: case PARSTART: case FORMCALL:
        goto done;
      case ALEADER:
        leader = BControl;
        break;
      case TABFILL:
        om.tabFill = BControl;
        break;
      // Both values push text to the right edge, which needs a right-aligned stop at the right
      // limit: 7 fills the gap with the current leader, a dot unless ALEADER changed it, and 1
      // fills it with spaces.
      case ALIGNTYP:
        if (BControl == 7 || BControl == 1) {
          uint8_t keep = om.tabFill;
          om.tabFill = BControl == 7 ? leader : ' ';
          om.rightTabPos = om.rightLimit;
          Om_StoreTabDef(TABRIGHT, M().OmAbsoluteToTabPos(om.rightLimit, marginOf(om.page)));
          om.tabFill = keep;
          om.status |= OMS_TABS_CHANGED;
        }
        break;
      case LTXTIND: case TABLEFT: case TABJUST: case TABRIGHT: case TABCENTR: case TABDECIM:
      case TABSPECL: case TABALIGN: case TABCOMMA: {
        long v = M().OmConvertTabVal(omConv(TABSUNIT, int16_t(IControl)));
        if (code == LTXTIND) {
          // Zero or a value beyond the right limit leaves the paragraph's indents alone.
          if (v == 0 || v >= om.rightLimit) break;
          // Only the first indent saves the old left value; a second one would otherwise overwrite
          // it with an indent that is itself temporary.
          if (!indentSeen) {
            om.indentSaved = in.leftEff;
            om.status |= OMS_INDENT_OVERRIDE;
            indentSeen = true;
          }
          in.leftEff = int32_t(v);
          if (atStart) in.firstEff = int32_t(v);
        }
        int kind = tabKindOf(code);
        om.paraContent |= 16;
        if (v != 0) {
          bool found = false;
          for (int i = 0; i < f.tabCount; i++)
            if (f.tabs[i].position == v) {
              f.tabs[i].kind = int16_t(kind);
              f.tabs[i].fill = om.tabFill;
              found = true;
              break;
            }
          if (!found) {
            Om_StoreTabDef(code == LTXTIND ? int(TABLEFT) : int(code), v);
            om.status |= OMS_TABS_CHANGED;
          }
          // A left tab before any text serves as the first-line indent. Tabs do not end the start
          // of the paragraph, so after leading tabs to 720 and 1440 the first line begins at 1440.
          if (atStart && kind == 'p') in.firstEff = int32_t(v);
        }
        break;
      }
      default:
        break;
    }
  }
done:
  // The held copy is taken before the input goes back, so that the record reader's state matches
  // the last record passed.
  if (skippedLast) VifTakeRecord(skipped, sizeof skipped);
  if (VdUnicodeIn) SkipUnicode();
  UnicodeFlag(saveUni);
  om.tabFill = savedFill;
  back.restore();
  VdUnicodeIn = inRun;
}

// ---- Borders ----------------------------------------------------------------------

static void resetSide(OmBorderSide& s) {
  memset(&s, 0, sizeof s);
  s.type = 6;
  s.pattern = 17;
  memset(s.colour, 255, 3);
  memset(s.colour2, 255, 3);
}

// Resets the border's fill and flags, but only the type of each side. A side's other fields are
// cleared by resetSide when a B_TYPE record selects it.
void Om_InitializeBorder() {
  OmBorder& b = om.border;
  b.flags1 = b.flags2 = b.shadow = b.pattern = 0;
  b.xfill = 13;
  b.fill[0] = b.fill[1] = b.fill[2] = 255;
  b.fill[3] = 0;
  b.background[0] = b.background[1] = b.background[2] = 255;
  b.background[3] = 0;
  for (OmBorderSide& s : b.sides) s.type = 6;
}

void Om_BorderColour(uint32_t value) {
  int r, g, b;
  IdentifyRgbColor(value, &r, &g, &b);
  uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
  OmBorder& bd = om.border;
  // While a side is selected the colour is the side's, whatever the flag bits say. Otherwise the
  // bits choose fill, background, both or neither.
  if (omMode(OMM_SIDE) && bd.selected >= 0) {
    memcpy(bd.sides[bd.selected].colour, rgb, 3);
    return;
  }
  if (value & VIFCOLOR_FILL) memcpy(bd.fill, rgb, 3);
  if (value & VIFCOLOR_BACKGROUND) memcpy(bd.background, rgb, 3);
}

// Handles the border records and returns true when the record is used up. Most of these codes are
// swallowed even outside a border, but COLOR then returns false, because it can also mean a text
// colour.
static bool borderControl() {
  bool inBorder = Om_IsInCodeBlock(OBJ_BORD, 0);
  OmBorder& b = om.border;
  OmBorderSide* side = omMode(OMM_SIDE) && b.selected >= 0 ? &b.sides[b.selected] : nullptr;
  switch (CCode1) {
    case OBJ_BORD:
      if (BControl == 1) {
        M().OmStartBorder();
        Om_InitializeBorder();
        Om_SetCodeBlock(OBJ_BORD, 0);
      } else {
        M().OmEndBorder();
        Om_ClearCodeBlock(OBJ_BORD, 0);
        b.selected = -1;
        om.modeFlags &= ~OMM_SIDE;
      }
      return true;
    case B_SHADOW:
      if (inBorder) b.shadow = BControl;
      return true;
    case B_FLAGS:
      if (inBorder) {
        // Values from 32 up go to the second flag set with their low five bits: 35 stores 3 in
        // flags2.
        if (BControl < 32) b.flags1 = BControl;
        else b.flags2 = BControl & 0x1F;
      }
      return true;
    case PATTERN:
      if (inBorder) b.pattern = BControl;
      return true;
    case B_TYPE: {
      if (BControl == 0 || !inBorder) {
        om.modeFlags &= ~OMM_SIDE;
        return true;
      }
      // B_TYPE has two meanings in turn: with no side selected it picks one, and then it gives
      // that side's line type. The values 3, 1, 0 select sides[0], set its type to 1 and deselect
      // it, so the next value picks a side again.
      if (side) {
        side->type = BControl;
        return true;
      }
      int sel = -1;
      switch (BControl & 0x1F) {
        case 3: sel = 0; break;
        case 5: sel = 1; break;
        case 2: sel = 2; break;
        case 4: sel = 3; break;
        case 1: sel = 4; break;
        default: break;
      }
      b.selected = sel;
      if (sel >= 0) {
        resetSide(b.sides[sel]);
        om.modeFlags |= OMM_SIDE;
      }
      return true;
    }
    case GRTHICK:
      if (inBorder && side) {
        // The first nonzero thickness goes to thickness, the next to thickness2, which relies on
        // resetSide having zeroed both when the side was selected.
        if (side->thickness == 0) side->thickness = LControl;
        else side->thickness2 = LControl;
      }
      return true;
    case COLOR:
      if (!inBorder) return false;
      Om_BorderColour(uint32_t(LControl));
      return true;
    case VIF_EXTENDED:
      if (CCode2 == XLPATTRN && side) side->xpattern = Control[3];
      else if (CCode2 == XFPATTRN && inBorder) b.xfill = Control[3];
      return CCode2 == XLPATTRN || CCode2 == XFPATTRN;
    default:
      return false;
  }
}

// ---- Columns -------------------------------------------------------------------------

static void columnControl() {
  OmColumns& c = om.columns;
  long v = LControl;
  switch (CCode1) {
    case COLDEF:
      c.current = int32_t(v);
      if (v) c.count = int32_t(v);
      c.active = 0;
      // A definition still open is ended before a new one begins, so starts and ends reach the
      // module in pairs. A zero value only ends it and keeps the column count.
      if (Om_IsInCodeBlock(COLDEF, 0)) {
        M().OmEndColumnDef(int(v));
        Om_ClearCodeBlock(COLDEF, 0);
      }
      if (v) {
        Om_SetCodeBlock(COLDEF, 0);
        M().OmStartColumnDef(c.align, int(v));
        om.modeFlags &= ~OMM_COLUMNS_OFF;
      }
      break;
    case COLCONT:
      c.current = int32_t(v);
      if (v) {
        // Without alignment only column 1 sets the start; with it, each column from 1 to 24 does.
        // Any other number keeps the old start.
        if (c.align) c.currentStart = v >= 1 && v <= 24 ? c.start[v - 1] : c.currentStart;
        else if (v == 1) c.currentStart = c.start[0];
      } else {
        om.rightLimit = om.lineLimit;
        // The columns are not cleared here: the next Om_StartPara tells the module and empties
        // om.columns.
        om.modeFlags |= OMM_COLUMNS_OFF;
      }
      om.status |= OMS_COLUMNS_CHANGED;
      if (!omStatus(OMS_PARA_OPEN)) M().OmPutExtraSpace(om.currentFormat.lineSpacing, 1);
      break;
    case COLPOSIT: {
      long p = omConv(INDTUNIT, v);
      // Column numbers count from 1 and the arrays from 0. The current number must already have
      // been set by COLDEF or COLCONT.
      if (c.current >= 1 && c.current <= 24) c.start[c.current - 1] = int32_t(p);
      c.currentStart = int32_t(p);
      M().OmSetColumnStartPos(p);
      break;
    }
    case COLWIDTH: {
      long w = omConv(INDTUNIT, v);
      om.rightLimit = int32_t(marginOf(om.page) + w);
      // The end is derived from the start, so COLPOSIT has to come before COLWIDTH: a start of
      // 5040 and a width of 3600 give an end of 8640.
      if (c.current >= 1 && c.current <= 24) c.end[c.current - 1] = int32_t(c.start[c.current - 1] + w);
      M().OmSetColumnWidth(w);
      break;
    }
    case COLALIGN:
      c.align = uint8_t(v);
      break;
    case COLCLR:
      if (v == 0) {
        int32_t keep = c.currentStart;
        memset(&c, 0, sizeof c);
        c.currentStart = keep;
        // With the columns already empty, the pending switch-off is dropped, and the next
        // paragraph does not call OmTurnOffColumns for it.
        om.modeFlags &= ~OMM_COLUMNS_OFF;
      }
      break;
    default:
      break;
  }
}

// ---- Dispatch -------------------------------------------------------------------------

bool Om_ParaControl() {
  // Borders come first, so that a colour or thickness inside a border block is not taken for
  // anything else.
  if (borderControl()) return true;
  uint8_t code = CCode1;
  switch (code) {
    case NORMLSPC:
      om.currentFormat.lineSpacing = int32_t(omConv(LINEUNIT, LControl));
      return true;
    case ENDBLSPC:
      om.currentFormat.spaceAfter = omStatus(OMS_FTN_FIRST) ? 0 : int32_t(omConv(LINEUNIT, LControl));
      return true;
    case IMMEDSPC:
      M().OmPutExtraSpace(omConv(LINEUNIT, LControl), 1);
      return true;
    case BEGBLSPC:
      om.currentFormat.spaceBefore = omStatus(OMS_FTN_FIRST) ? 0 : int32_t(omConv(LINEUNIT, LControl));
      return true;
    case LBLKIND: case RBLKIND: case PARAIND: case HANGIND: case LTXTIND: case LNEGIND:
      indentRecord(code, LControl);
      return true;
    case ALIGNTYP: {
      int v = BControl;
      // Value 7, and 1 inside an open paragraph, align the rest of the line at once. Before a
      // paragraph, 1 is stored as paragraph alignment like the other values below 4; the remaining
      // values go to the frame alignment.
      if (v == 7 || (v == 1 && omStatus(OMS_PARA_OPEN))) {
        M().OmWriteParaAlignment(v, om.leader);
      } else if (v < 4) {
        om.currentFormat.paraAlign = int16_t(v);
        M().OmWriteAlignType(v);
      } else {
        om.currentFormat.frameAlign = int16_t(v);
      }
      return true;
    }
    case PAGEHIGH: case PAGEWIDE: case TMARGIN: case BMARGIN: case LMARGIN: case RMARGIN:
    case IN_MARG: case OUT_MARG:
      Om_PageRecord(code, omConv(PAGEUNIT, LControl));
      return true;
    case PNUMFORM:
      if (VifArgLength() == 1) om.page.extra[0] = BControl;
      return true;
    case FIRSTPG:
      // The argument's length decides the meaning: one byte sets the two flags (0 neither, 1 the
      // first, 2 both), a longer one is the number of the first page.
      if (VifArgLength() == 1) {
        if (BControl <= 2) {
          om.firstPageFlags[0] = BControl >= 1;
          om.firstPageFlags[1] = BControl == 2;
        }
      } else {
        om.firstPageNumber = int16_t(IControl);
      }
      return true;
    case PGUTTER:
      om.gutter = int32_t(omConv(PAGEUNIT, LControl));
      return true;
    case PCOLUMN:
      om.columnCount = LControl ? int32_t(LControl) : 1;
      if (om.columnCount == 1) {
        om.gutter = 0;
        om.columns.currentStart = 0;
      }
      return true;
    case TABLEFT: case TABRIGHT: case TABCENTR: case TABJUST: case TABDECIM: case TABSPECL:
    case TABALIGN:
      Om_SetTab(code, int16_t(IControl));
      return true;
    case TABFILL:
      om.tabFill = BControl;
      return true;
    case TABDEF:
      if (LControl) Om_SetCodeBlock(TABDEF, 0);
      else Om_ClearCodeBlock(TABDEF, 0);
      return true;
    case TABCLR:
      Om_ClearTabDef();
      return true;
    case TABCHAR:
      M().OmWriteAlignChar(BControl);
      // Only an open character-aligned field takes the new character; other fields have no use for
      // it.
      if (om.tabType == 't') om.tabAlign = BControl;
      return true;
    case COLDEF: case COLCONT: case COLPOSIT: case COLWIDTH: case COLALIGN: case COLCLR:
      columnControl();
      return true;
    case FTNCONT:
      if (LControl) {
        // The surrounding paragraph's state is saved before anything of the note changes it, and
        // restored only after the module has ended the note and the block is cleared.
        Om_SaveState(1);
        Om_SetCodeBlock(FTNCONT, 0);
        // With OMS_TEXT set, an Om_EndPara in the note gets past its early return for notes
        // without text.
        om.status |= OMS_TEXT;
        M().OmProcFootnote(FTNCONT, int(LControl));
      } else {
        // An end without a start is reported and otherwise ignored; going on would restore a state
        // that was never saved for it. HOFCONT does the same.
        if (!Om_IsInCodeBlock(FTNCONT, 0)) {
          ReportStrayGroupEnd("note");
          return true;
        }
        M().OmProcFootnote(FTNCONT, 0);
        Om_ClearCodeBlock(FTNCONT, 0);
        Om_RestoreState();
        // Set after the restore, so that the surrounding paragraph counts as having text even if
        // the note stands alone in it.
        om.status |= OMS_TEXT;
      }
      return true;
    case HOFCONT:
      if (BControl) {
        Om_SaveState(1);
        if (BControl >= 1 && BControl <= 8) {
          // Even values are footers and odd ones headers. A value above 8 changes neither kind,
          // but the group is still opened.
          if (BControl % 2 == 0) om.footerKind = BControl;
          else om.headerKind = BControl;
        }
        M().OmProcHofCode(HOFCONT, BControl);
        om.status |= OMS_IN_HOF;
        Om_SetCodeBlock(HOFCONT, 0);
      } else {
        if (!Om_IsInCodeBlock(HOFCONT, 0)) {
          ReportStrayGroupEnd("header or footer");
          return true;
        }
        M().OmProcHofCode(HOFCONT, 0);
        Om_ClearCodeBlock(HOFCONT, 0);
        om.status &= ~OMS_IN_HOF;
        om.hofUsage = 2;
        Om_RestoreState();
      }
      return true;
    case HOFUSAGE:
      om.hofUsage = BControl;
      return true;
    case PARSTART: {
      // Between the cells of a table a paragraph start is swallowed, unless the table's 0x20
      // property bit is set. Inside a format definition it is only noted in the status, and in a
      // caption it does nothing.
      bool tableOk = !Om_IsInCodeBlock(TBLOBJ, 0) || Om_IsInCodeBlock(TBLCELL, 0) ||
                     (om.table && (om.table->props[0] & 0x20));
      if (!tableOk) return true;
      if (Om_IsInCodeBlock(FORMDEF, 0)) om.status |= OMS_START_AFTER_CALL;
      else if (!Om_IsInCodeBlock(VIF_EXTENDED, CAPTION)) Om_StartPara();
      return true;
    }
    default:
      return false;
  }
}
