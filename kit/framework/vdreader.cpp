// The reader support library: page, line, tab, indent and attribute model of the
// line-oriented input modules, and the stream records that its changes write. It
// writes through the reader build (vdrl) of the record writers and buffers.
#include "vdreader.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <cstring>


// Keeps a running model of the line (position, indents, attributes, tab stops) in shared globals
// and writes stream records as it changes. InitEsp resets the model and writes the page set-up.
// InitPara then opens a paragraph's indents, PutChar and WriteTab move IPos along the line, and
// PutHardCr writes the paragraph mark and zeroes the open indents. SaveFlags and RestoreFlags
// bracket nested text such as a header, using the slot that SavePropIdx selects. Records go out
// through the vdrl writers, a VdRecordBlock or, for the tab table, a ready-made byte copy.
int Italic, Bold, UnderScore, DoubleUnderScore, SuperScript, SubScript, StrikeOut, BoldItalic;
int UnderLine = 1;
int StrikeChar = '-';
int Alignment;
int Lindent, Rindent, Pindent, Hindent;
int IndentFlag[6];
int Header, Footer, Footnote, InColumn;
int StyleDef;
int CrFlag = 1, SoftCr;
int PageNum = 1, FtnNum = 1;
int BreakCode;
// rmargin and bmargin are measured from the left and top edges, so the text width is 10440 - 1800
// = 8640, the start value of LastColumn.
VdPage Page = {12240, 15840, 10440, 1800, 1440, 14440, 1};
int Gutter;
int ColTwips = 144, TabColWid = 144;
int StdFirstColumn, FirstColumn;
int EndPos = 8640, StdLastColumn = 8640, LastColumn = 8640;
int IPos, LastIPos, LastSpace;
int LPI = 6, LineSpacing = 240, HalfLineTwips = 120, Pitch = 100, PtSize = 1200;
VdTabStop TabArray[kVdTabStops + 1];
int TabPtr, TabType, TabIPos, LastTab;
long TabEndPtr = -1;
int TabDataWid, TabDecimal;
VdSaveSlot SaveProps[kVdSaveSlots];
int SavePropIdx;
int UnicodeOn, UnicodeStart, UnicodeByte;
int UnicodeFont;

namespace {

// The indent records in the order their zero records are written, with the
// IndentFlag slot of each.
struct IndentRecord {
  uint8_t code;
  int flag;
};
constexpr IndentRecord kIndentRecords[] = {
    {LBLKIND, 1}, {HANGIND, 2}, {PARAIND, 3}, {RBLKIND, 4}, {LTXTIND, 5}};

// Reads the flags but leaves them set; KillIndents clears them after its call, while PutHardCr
// does not.
void closeOpenIndents() {
  for (const IndentRecord& r : kIndentRecords)
    if (IndentFlag[r.flag]) vdrl::PutBControl(r.code, 0);
}

// Both attributes share one record, so a change of either must send the two together: italic alone
// is 1, bold alone 2, both 3.
void writeFontAttr() { vdrl::PutBControl(FONTATTR, (Italic ? 1 : 0) | (Bold ? 2 : 0)); }

// The tab record of a stop kind.
int tabRecord(int kind) {
  if (kind == TABLEFT || kind == TABRIGHT || kind == TABCENTR) return kind;
  if (kind == TABDECIM || kind == '.') return TABDECIM;
  // An unknown kind counts as a left stop, so a record is written for any value a reader stores.
  return TABLEFT;
}

void resetTabState() {
  TabPtr = 0;
  TabIPos = 0;
}

// A Lindent of zero means no left indent, and the line then starts at FirstColumn.
int leftStart() { return Lindent ? Lindent : FirstColumn; }

// Null once all five slots are taken (SavePropIdx is 5); the single save and restore functions
// then do nothing.
VdSaveSlot* currentSlot() {
  return SavePropIdx >= 0 && SavePropIdx < kVdSaveSlots ? &SaveProps[SavePropIdx] : nullptr;
}

}  // namespace

void InitControl() {
  vdrl::PutBControl(IPROGNUM, Progname);
  // The head's unit records in the order every reader of the library writes them.
  static constexpr uint8_t kHead[][2] = {{DEFUNITS, 7}, {FONTUNIT, 4}, {LINEUNIT, 7}, {PAGEUNIT, 7},
                                         {TABSUNIT, 7}, {INDTUNIT, 7}, {COLSUNIT, 7}, {TINTUNIT, 11},
                                         {RULEUNIT, 10}, {GRPHUNIT, 2}};
  for (const auto& u : kHead) vdrl::PutBControl(u[0], u[1]);
}

// The values repeat the initializers of the globals above, so a changed start value has to be
// changed in both places.
void VdReaderReset() {
  Italic = Bold = UnderScore = DoubleUnderScore = SuperScript = SubScript = StrikeOut = BoldItalic = 0;
  UnderLine = 1;
  StrikeChar = '-';
  Alignment = 0;
  std::fill(std::begin(IndentFlag), std::end(IndentFlag), 0);
  Lindent = Rindent = Pindent = Hindent = 0;
  Header = Footer = Footnote = InColumn = StyleDef = 0;
  CrFlag = 1;
  SoftCr = 0;
  PageNum = FtnNum = 1;
  BreakCode = 0;
  Page = {12240, 15840, 10440, 1800, 1440, 14440, 1};
  Gutter = 0;
  ColTwips = TabColWid = 144;
  StdFirstColumn = FirstColumn = 0;
  EndPos = StdLastColumn = LastColumn = 8640;
  IPos = LastIPos = LastSpace = 0;
  LPI = 6;
  LineSpacing = 240;
  HalfLineTwips = 120;
  Pitch = 100;
  PtSize = 1200;
  TabPtr = TabType = TabIPos = LastTab = 0;
  TabEndPtr = -1;
  TabDataWid = TabDecimal = 0;
  SavePropIdx = 0;
  UnicodeOn = UnicodeStart = UnicodeByte = UnicodeFont = 0;
  InitializeTabs();
}

void InitEsp() {
  // The reset comes first because the records below carry the values it puts into Page and
  // LineSpacing.
  VdReaderReset();
  vdrl::PutIControl(PAGEHIGH, Page.height);
  vdrl::PutIControl(PAGEWIDE, Page.width);
  vdrl::PutIControl(LMARGIN, Page.lmargin);
  vdrl::PutIControl(RMARGIN, Page.rmargin);
  vdrl::PutIControl(TMARGIN, Page.tmargin);
  vdrl::PutIControl(BMARGIN, Page.bmargin);
  vdrl::PutIControl(NORMLSPC, LineSpacing);
  vdrl::PutIControl(ENDBLSPC, 0);
  vdrl::PutIControl(BEGBLSPC, 0);
  InitializeTabs();
}

// The caller owns the block and releases it with free. A size of zero or less gives null with no
// error reported; a failed allocation gives null after VD_ERR_MEMORY.
void* GetMalloc(long size) {
  if (size <= 0) return nullptr;
  void* p = malloc(size_t(size));
  if (!p) ReportError(VD_ERR_MEMORY);
  return p;
}

void FillInBuf() {
  // Making the current position the limit forces a refill that keeps the
  // unread tail, so that a whole item lies ahead in the buffer.
  if (IDone || Done || IRead <= 0) return;
  // The test above for IRead <= 0 keeps this step back from going below zero.
  IRead--;
  ILimit = IRead;
  vdrl::GetIn();
}

// With a symbol font offset set, the character becomes one SPEC_UNI record; otherwise it goes into
// the run as two bytes, low byte first. With UnicodeByte 0x04, byte 0x10 goes out as 10 04.
void PutUnicodeChar(int byte) {
  if (UnicodeFont) {
    vdrl::PutIControl(SPEC_UNI, UnicodeFont + (byte & 0xFF));
  } else {
    if (!UnicodeStart) {
      vdrl::PutBControl(VDUNICOD, 1);
      // Marked only after the record is written, since a record writer closes a run that is
      // already marked as started.
      UnicodeStart = 1;
    }
    PutOut(byte & 0xFF);
    PutOut(UnicodeByte & 0xFF);
  }
  IPos += ColTwips;
}

const char* UnicodeFontName = nullptr;

// Compares case-sensitive prefixes, so "ZapfDingbats" finds "Zapf" and gives 768. The bases are
// distinct multiples of 256, so adding a low byte never reaches into another font's block.
int VdFontBlockBase(const char* fontName) {
  // Tested in this order: the numbered Wingdings before the plain one.
  static constexpr struct {
    const char* prefix;
    int base;
  } kBlocks[] = {{"Symbol", 512},        {"Wingdings 2", 4096}, {"Wingdings 3", 4352}, {"Wingdings", 256},
                 {"Zapf", 768},          {"Bookshelf", 1536},   {"Directions", 1792},  {"Marlett", 2048},
                 {"Monotype Sorts", 2304}, {"Signs", 2816},     {"Almanac", 1024},     {"Bon Apetit", 1280},
                 {"Parties", 2560},      {"Sports Two", 3072},  {"Sports Three", 3328}, {"Transport", 3584},
                 {"Vacation", 3840}};
  if (!fontName) return 0;
  for (const auto& b : kBlocks)
    if (strncmp(fontName, b.prefix, strlen(b.prefix)) == 0) return b.base;
  return 0;
}

// With UnicodeByte 0xF0 and character 0x41 the code is 0xF041: under a "Symbol" font the result is
// 65 + 512 = 577, under an ordinary font just 65.
int CheckUnicode(int character) {
  int code = (UnicodeByte & 0xFF) * 256 + (character & 0xFF);
  if (code < 0xE000 || code > 0xF8FF) return 0;
  return (character & 0xFF) + VdFontBlockBase(UnicodeFontName);
}

void StartUnicode(int character) {
  int mapped = CheckUnicode(character);
  // The smallest block base is 256, so a result above 255 means that a symbol font matched.
  if (mapped > 255) {
    vdrl::PutIControl(SPEC_UNI, mapped);
    UnicodeOn = UnicodeStart = UnicodeByte = 0;
    IPos += ColTwips;
    return;
  }
  vdrl::PutBControl(VDUNICOD, 1);
  UnicodeOn = UnicodeStart = 1;
  PutOut(character & 0xFF);
  // A private-use code in an ordinary font keeps only its low byte: 0xF041 goes out as 41 00, and
  // the zero high byte stays for the characters that follow.
  if (mapped) UnicodeByte = 0;
  PutOut(UnicodeByte & 0xFF);
  IPos += ColTwips;
}

// Two zero bytes end the run. UnicodeOn is left alone, so if it is set and no symbol font offset
// is, the next PutChar opens a new run with its own VDUNICOD record.
void StopUnicode() {
  if (!UnicodeStart) return;
  UnicodeStart = 0;
  PutOut(0);
  PutOut(0);
}

void PutBold(int on) {
  // Reduced to 0 or 1 so that any nonzero value compares equal to a flag already on and writes
  // nothing.
  on = on != 0;
  if (on == Bold) return;
  Bold = on;
  writeFontAttr();
}

void PutItalic(int on) {
  on = on != 0;
  if (on == Italic) return;
  Italic = on;
  writeFontAttr();
}

// Shadow and outline have no state of their own: they share the Bold flag, so turning one off also
// ends bold.
void PutShadow(int on) { PutBold(on); }
void PutOutline(int on) { PutBold(on); }

// Acts only on 1 and 0. The kind is taken from UnderLine when underlining starts; changing
// UnderLine later writes nothing by itself.
void PutUnderScore(int on) {
  if (on == 1 && !UnderScore) {
    UnderScore = 1;
    vdrl::PutBControl(UNDERSCR, UnderLine);
  } else if (on == 0 && UnderScore) {
    UnderScore = 0;
    vdrl::PutBControl(UNDERSCR, 0);
  }
}

void PutStrike(int on) {
  if (on == 1 && !StrikeOut) {
    StrikeOut = 1;
    vdrl::PutBControl(STRIKOUT, StrikeChar);
  } else if (on == 0 && StrikeOut) {
    StrikeOut = 0;
    vdrl::PutBControl(STRIKOUT, 0);
  }
}

// Takes 1 for superscript, 2 for subscript and 0 for neither, written as 2, 3 and 0. Going
// straight from one to the other writes a single record with no zero between.
void PutScript(int kind) {
  if (kind == 1 && !SuperScript) {
    SuperScript = 1;
    SubScript = 0;
    vdrl::PutBControl(SUPERSUB, 2);
  } else if (kind == 2 && !SubScript) {
    SubScript = 1;
    SuperScript = 0;
    vdrl::PutBControl(SUPERSUB, 3);
  } else if (kind == 0 && (SuperScript || SubScript)) {
    SuperScript = SubScript = 0;
    vdrl::PutBControl(SUPERSUB, 0);
  }
}

// Clears the model only and writes no record; a PutBold(0) afterwards finds no change and writes
// nothing either.
void CancelAttributes() {
  Italic = Bold = UnderScore = DoubleUnderScore = SuperScript = SubScript = StrikeOut = BoldItalic = 0;
}

void CancelAlignment() {
  Alignment = 0;
  vdrl::PutBControl(ALIGNTYP, 0);
}

// Open indents are closed with records, but attributes and alignment are only cleared in the
// model.
void CancelValues() {
  KillIndents();
  CancelAttributes();
  Alignment = 0;
}

void KillIndents() {
  Lindent = Rindent = Pindent = Hindent = 0;
  // Has to run before the flags are cleared, because they tell it which zero records to write.
  closeOpenIndents();
  std::fill(std::begin(IndentFlag), std::end(IndentFlag), 0);
}

void InitPara() {
  IPos = FirstColumn;
  TabPtr = TabIPos = 0;
  EndPos = LastColumn;
  // Every paragraph start writes at least one record, so the block closes an
  // open run where the first record would have.
  VdRecordBlock b(64);
  // A style definition first zeroes its indents. A record takes 3 bytes plus its value's width, so
  // the longest case is 20 bytes here and 24 below, 44 in all, within the 64 asked for.
  if (StyleDef)
    for (uint8_t code : {LBLKIND, LNEGIND, HANGIND, PARAIND, RBLKIND}) b.number(code, 0, 1);
  // With Lindent 1440 and Hindent 720 this writes LBLKIND 720, then HANGIND 1440 below, and IPos
  // becomes 720. With Lindent 0 and Hindent 360 the other branch writes LNEGIND 360 and IPos
  // becomes -360.
  if (Hindent <= Lindent) {
    int diff = Lindent - Hindent;
    if (diff > FirstColumn) {
      b.number(LNEGIND, 0, 1);
      b.number(LBLKIND, uint32_t(diff), 2);
      IndentFlag[1] = 1;
      IPos = diff;
    }
  } else {
    b.number(LBLKIND, 0, 1);
    b.number(LNEGIND, uint32_t(Hindent - Lindent), 2);
    IPos += Lindent - Hindent;
  }
  if (Hindent) {
    b.number(HANGIND, uint32_t(Lindent), 2);
    IndentFlag[2] = 1;
  }
  if (Pindent) {
    b.number(PARAIND, uint32_t(Pindent), 2);
    IndentFlag[3] = 1;
    // A paragraph indent replaces the position worked out above instead of adding to it.
    IPos = Pindent;
  }
  if (Rindent) {
    b.number(RBLKIND, uint32_t(Rindent), 2);
    IndentFlag[4] = 1;
    EndPos -= Rindent;
  }
  if (!StyleDef) {
    b.number(PCOLUMN, uint32_t(InColumn ? Page.columns : 1), 2);
    if (InColumn) b.number(PGUTTER, uint32_t(Gutter), 2);
    b.number(PARSTART, 0, 1);
  }
  CrFlag = SoftCr = 0;
  // SpaceOrCr breaks the line once IPos passes this: LastColumn 8640 with Rindent 720 gives 7920.
  LastIPos = EndPos;
}

void PutHardCr() {
  if (TabType || UnicodeOn || UnicodeStart) {
    // An open tab field, or a mark that goes into a Unicode run, or text bytes
    // of a run still open: each piece its own way, the run closed where the
    // first record closes it.
    if (TabType) EndTab();
    // Remembered here because PutUnderScore(0) clears the flag, and underlining must resume after
    // the mark.
    bool underlined = UnderScore;
    if (underlined) PutUnderScore(0);
    PutChar(VIF_PARAEND);
    if (underlined) PutUnderScore(1);
    closeOpenIndents();
    vdrl::PutBControl(LNEGIND, 0);
  } else {
    // The common end of a paragraph: its mark and the records around it as one
    // block.
    VdRecordBlock b(40);
    // UnderScore itself is not touched, as underlining is off only around the mark. The block
    // holds at most 33 bytes: 4 + 1 + 4, five indent records of 4, and the last 4.
    if (UnderScore) b.number(UNDERSCR, 0, 1);
    b.byte(VIF_PARAEND);
    if (UnderScore) b.number(UNDERSCR, uint32_t(UnderLine), 1);
    if (IndentFlag[1] | IndentFlag[2] | IndentFlag[3] | IndentFlag[4] | IndentFlag[5])
      for (const IndentRecord& r : kIndentRecords)
        if (IndentFlag[r.flag]) b.number(r.code, 0, 1);
    b.number(LNEGIND, 0, 1);
  }
  IPos = FirstColumn;
  // Inside columns the tab position carries on over the paragraph end.
  if (!InColumn) resetTabState();
  CrFlag = 1;
}

// A soft break has no record of its own: at most a blank is written, and the model moves to the
// start of the next line.
void PutSoftCr(int blank) {
  if (blank) PutChar(' ');
  IPos = leftStart();
  SoftCr = 1;
  if (!InColumn) resetTabState();
}

void BreakAtSpace() {
  // PutSoftCr(1) with the carried word's width added: the blank's own step is
  // overwritten by the line's start.
  const int carried = IPos - LastSpace + ColTwips;
  if (UnicodeOn) PutUnicodeChar(' ');
  else PutOut(' ');
  // With IPos 8784, LastSpace 8208 and ColTwips 144, the carried word is 576 wide and the blank
  // adds 144, so the new line stands at its start plus 720.
  IPos = leftStart() + carried;
  LastSpace = IPos;
  SoftCr = 1;
  if (!InColumn) resetTabState();
}

void PutHardPage() {
  if (!CrFlag) PutHardCr();
  // PutHardCr has already closed an open tab; this serves the case where CrFlag was set and it was
  // not called.
  if (TabType) EndTab();
  vdrl::PutBControl(PAGBREAK, BreakCode);
  IPos = FirstColumn;
  resetTabState();
}

void PutSoftPage() {
  vdrl::PutBControl(PAGSOFT, 0);
  IPos = leftStart();
}

void StartHeadFoot(int kind) {
  vdrl::PutBControl(HOFDEF, kind);
  vdrl::PutBControl(HOFCONT, kind);
  // The surrounding text's state is put aside before the header or footer changes it; EndHeadFoot
  // takes it back, so the two calls must pair.
  SaveFlags();
  if (kind & 1)
    Header = 1;
  else
    Footer = 1;
}

void EndHeadFoot() {
  // Closes the header's or footer's indents before its end record. The flags are then clear, so
  // RestoreFlags writes no second set of zeros.
  KillIndents();
  vdrl::PutBControl(HOFCONT, 0);
  RestoreFlags();
  Header = Footer = 0;
}

// Rindent has to be set before the call: margins 10440 and 1800 with Rindent 720 give 7920.
void SetLastCol() { LastColumn = Page.rmargin - Page.lmargin - Rindent; }

namespace {
// The library's own changes of the tab stops (set-up, padding, a restore),
// counted: SetTabsAgain tells from the count that none came since SetTabs.
unsigned gTabsMoved = 0;
// Most paragraphs write the same tab table again: its records are made in one
// block, kept with the stops they were made from, and made again only when a
// stop differs; gTabsMadeAt is the count of the library's changes when the
// stops last were those.
VdTabStop gTabsMadeFrom[kVdTabStops + 1];
// Room for the two opening records (8 bytes), fifty stops of 4 + 5 bytes, and the closing record
// (4).
uint8_t gTabRecords[8 + kVdTabStops * 9 + 4];
size_t gTabRecordsLength = 0;
int gTabsLast = 0;  // the last stop set, 0 none
unsigned gTabsMadeAt = 0;

void putTabRecords() {
  if (gTabsLast) LastTab = gTabsLast;
  // The ready-made bytes bypass the record writers, which would otherwise close an open Unicode
  // run.
  StopUnicode();
  PutOutBytes(gTabRecords, gTabRecordsLength);
}
}  // namespace

// Sets stops at 720, 1440 and so on up to 36000. LastTab is not set here, so after a reset
// FindNextTab finds nothing until SetTabs has run.
void InitializeTabs() {
  for (int i = 1; i <= kVdTabStops; i++) TabArray[i] = {0, 720 * i, TABLEFT};
  ++gTabsMoved;
  TabPtr = TabType = 0;
}

void SetTabsAgain() {
  if (gTabRecordsLength == 0 || gTabsMadeAt != gTabsMoved) return SetTabs();
  putTabRecords();
}

void SetTabs() {
  size_t& n = gTabRecordsLength;
  gTabsMadeAt = gTabsMoved;
  // A reader may write TabArray directly, which gTabsMoved does not count, so the stops themselves
  // are compared. Stops hold three ints, so no padding bytes can upset the comparison.
  if (n == 0 || memcmp(gTabsMadeFrom, TabArray, sizeof gTabsMadeFrom) != 0) {
    memcpy(gTabsMadeFrom, TabArray, sizeof gTabsMadeFrom);
    n = 0;
    gTabsLast = 0;
    auto byteRecord = [&](int code, int value) {
      gTabRecords[n] = 0, gTabRecords[n + 1] = uint8_t(code), gTabRecords[n + 2] = 1;
      gTabRecords[n + 3] = uint8_t(value);
      n += 4;
    };
    byteRecord(TABCLR, 0);
    byteRecord(TABDEF, 1);
    for (int i = 1; i <= kVdTabStops; i++) {
      const VdTabStop& t = TabArray[i];
      // Undefined stops are skipped without ending the table, so defined ones after a gap are
      // still written.
      if (t.pos <= 0) continue;
      byteRecord(TABFILL, t.fill);
      uint8_t* r = gTabRecords + n;
      r[0] = 0, r[1] = uint8_t(tabRecord(t.kind)), r[2] = 2;
      // The position goes low byte first: 720 (0x02D0) is stored as D0 02.
      r[3] = uint8_t(t.pos), r[4] = uint8_t(t.pos >> 8);
      n += 5;
      gTabsLast = i;
    }
    byteRecord(TABDEF, 0);
  }
  putTabRecords();
}

void PadOutTabs(int stop) {
  if (stop < 1 || stop > kVdTabStops) return;
  ++gTabsMoved;
  int prev = stop > 1 ? TabArray[stop - 1].pos : 0;
  // The next multiple of 720 strictly after the previous stop: 1000 gives 1440, and 1440 gives
  // 2160.
  int pos = (prev / 720 + 1) * 720;
  TabArray[stop] = {0, pos, TABLEFT};
  int right = Page.rmargin - Page.lmargin;
  for (int i = stop + 1; i <= kVdTabStops && pos + 720 <= right; i++) {
    pos += 720;
    TabArray[i] = {0, pos, TABLEFT};
  }
}

// Returns a stop number from 1, or 0 for none. The search starts after the last stop used, passes
// stops at or before IPos, and ends at an undefined one.
int FindNextTab() {
  const int last = std::min(LastTab, kVdTabStops);
  for (int i = TabPtr + 1; i <= last; i++) {
    if (TabArray[i].pos == 0) return 0;
    if (TabArray[i].pos > IPos) return i;
  }
  return 0;
}

// Reads TabDataWid and TabDecimal, so a reader sets them before the call. With no stop ahead, a
// space stands in for the tab.
void WriteTab() {
  int n = FindNextTab();
  if (!n) {
    PutChar(' ');
    return;
  }
  const VdTabStop& t = TabArray[n];
  TabPtr = n;
  // Keeps the stop's own kind, which may be '.'; EndTab maps it to its record code again.
  TabType = t.kind;
  TabIPos = t.pos;
  IPos = t.pos;
  int width = 0;
  int kind = tabRecord(t.kind);
  if (t.kind == TABRIGHT || (kind == TABDECIM && TabDecimal == 0)) {
    width = TabDataWid > 0 ? TabDataWid - 1 : 0;
  } else if (t.kind == TABCENTR) {
    width = TabDataWid / 2;
  } else if (kind == TABDECIM) {
    width = TabDecimal;
  } else {
    TabType = TABLEFT;
    TabEndPtr = -1;
  }
  {
    VdRecordBlock b(16);
    b.number(TABFILL, uint32_t(t.fill), 1);
    b.number(TABWIDTH, uint32_t(width * ColTwips), 2);
    b.number(kind, uint32_t(t.pos), 2);
  }
  // The field's text starts ahead of the stop. For a right stop at 4320 with TabDataWid 11 and
  // ColTwips 144, width is 10, TABWIDTH is 1440 and IPos becomes 2880.
  IPos -= width * ColTwips;
}

// A TabEndPtr of -1 never closes a tab by source position; EndTab then has to be called some other
// way.
void CheckTabEnd() {
  if (TabType && TabEndPtr >= 0 && Itell() >= TabEndPtr) EndTab();
}

void EndTab() {
  {
    VdRecordBlock b(8);
    // TabType is read before it is cleared below; with no tab open, only the fill record is
    // written.
    if (TabType) b.number(tabRecord(TabType), 0, 1);
    b.number(TABFILL, 0, 1);
  }
  TabType = 0;
  TabEndPtr = -1;
}

// Fills the current slot without moving SavePropIdx, so a later SaveFlags at the same depth
// overwrites it.
void SaveIndents() {
  if (VdSaveSlot* s = currentSlot()) {
    s->lindent = Lindent;
    s->rindent = Rindent;
    s->pindent = Pindent;
    s->hindent = Hindent;
    std::copy(std::begin(IndentFlag), std::end(IndentFlag), s->indentFlag);
  }
}

void SaveAttributes() {
  if (VdSaveSlot* s = currentSlot()) {
    s->italic = Italic, s->bold = Bold, s->underScore = UnderScore;
    s->doubleUnderScore = DoubleUnderScore, s->superScript = SuperScript;
    s->subScript = SubScript, s->strikeOut = StrikeOut, s->boldItalic = BoldItalic;
  }
}

void SaveAlignments() {
  if (VdSaveSlot* s = currentSlot()) s->alignment = Alignment;
}

void SaveMargins() {
  if (VdSaveSlot* s = currentSlot()) {
    s->page = Page;
    s->lineSpacing = LineSpacing;
    s->ptSize = PtSize;
  }
}

void SaveFlags() {
  VdSaveSlot* s = currentSlot();
  if (!s) {
    // Five states can be saved at once; a sixth would write past the slots.
    ReportError(VD_ERR_OVERFLOW);
    return;
  }
  SaveIndents();
  SaveAttributes();
  SaveAlignments();
  SaveMargins();
  std::copy(std::begin(TabArray), std::end(TabArray), s->tabs);
  s->ipos = IPos, s->crFlag = CrFlag, s->tabPtr = TabPtr, s->colTwips = ColTwips;
  // Saved before StopUnicode, which clears UnicodeStart.
  s->unicodeOn = UnicodeOn, s->unicodeStart = UnicodeStart, s->unicodeByte = UnicodeByte;
  StopUnicode();
  IPos = FirstColumn;
  CrFlag = 1;
  TabPtr = 0;
  // Moved on last, because the save functions above all write to the slot that SavePropIdx
  // selects.
  SavePropIdx++;
}

// Like the other single restores, this changes only the model and writes no records.
void RestoreAttributes() {
  if (const VdSaveSlot* s = currentSlot()) {
    Italic = s->italic, Bold = s->bold, UnderScore = s->underScore;
    DoubleUnderScore = s->doubleUnderScore, SuperScript = s->superScript;
    SubScript = s->subScript, StrikeOut = s->strikeOut, BoldItalic = s->boldItalic;
  }
}

void RestoreIndents() {
  if (const VdSaveSlot* s = currentSlot()) {
    Lindent = s->lindent, Rindent = s->rindent, Pindent = s->pindent, Hindent = s->hindent;
    std::copy(std::begin(s->indentFlag), std::end(s->indentFlag), IndentFlag);
  }
}

void RestoreMargins() {
  if (const VdSaveSlot* s = currentSlot()) {
    Page = s->page;
    LineSpacing = s->lineSpacing;
    PtSize = s->ptSize;
  }
}

void RestoreAlignment() {
  if (const VdSaveSlot* s = currentSlot()) Alignment = s->alignment;
}

void RestoreFlags() {
  // Runs while the indent flags still belong to the nested text, so its open indents get their
  // zero records before the saved flags replace them.
  CancelValues();
  if (SavePropIdx > 0) SavePropIdx--;
  const VdSaveSlot* s = currentSlot();
  if (!s) return;
  RestoreAttributes();
  RestoreMargins();
  std::copy(std::begin(s->tabs), std::end(s->tabs), TabArray);
  // Counts the restored stops as a change, so that SetTabsAgain compares them before sending its
  // kept records.
  ++gTabsMoved;
  RestoreAlignment();
  RestoreIndents();
  UnicodeOn = s->unicodeOn, UnicodeStart = s->unicodeStart, UnicodeByte = s->unicodeByte;
}

// The byte looked for is consumed too. The loop also ends at Done or on an error, so a missing
// byte does not keep it running.
void EatToChar(int byte) {
  while (!Done && ErrType == 0)
    if (vdrl::GetIn() == byte) break;
}

// Takes a run of the same byte, possibly empty, and leaves the first different byte unread.
void EatChar(int byte) {
  while (ErrType == 0 && VifPeekIn() == byte) vdrl::GetIn();
}
