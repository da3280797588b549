// tofr5's writer: reads the stream, writes the body of the main text flow to a
// temporary file while it notes the formats and fonts the document uses, and
// assembles the MIF file in MIF's order at the end (catalogs, document, pages,
// flows). This file holds the run's state, the dispatch of the stream's records
// and the run itself; what each part writes is in the mifw*.cpp files beside it.
// Frames are noted in the text and written with the anchored frames at the end
// (mifwgraph.cpp).
#include "mifwstate.h"

namespace mifw {

int FrameVer = 553;
int Earlier = 0;
int glImageEmbed = 0, glTocList = 1;
int DefUnits = 2, FontUnits = 4, LineUnits = 7, PageUnits = 2, TabUnits = 2, IndUnits = 2;
int InPara = 0, InString = 0, InPLine = 0, InDQuote = 0, firstFlow = 1, Finishing = 0;
int SkippedGroups = 0;
Font FntDefault, FntCurr, FntPend;
unsigned FontGen = 1;
int InTabDef = 0;
Pgf PgfDefault, PgfPend;
std::vector<PgfEntry> pgfLL;
int InFormat = 0;
int preFmtPgfPlace = 0;
int LineSpaceSize = 0;
Page PagCurr;
int currPcols = 0;
int ColumnNumber = 0, newColumns = 0, ColumnChange = 0, ColumnType = 0;
int PageSizeSet = 0;
int LMX = 0, RMX = 0, LeftMargin = 0, RightMargin = 0, RightInd = 0;
int pgfHasPgRef = 0, LeaderPos = 0, AlignFillCh = 0;
int DocFirstPage = 1, DocPageNumStyle = 0, DocTwoSided = 0, DocFirstLeft = 0, DocChangeBar = 0;
FNoteEntry FNoteList[kMaxFootnotes];
int FNotes = 0;
int InFootnote = 0;
int curFtnNum = 1, curFtnRef = 0, ftnStartNum = 0, ftnNumStyle = -1;
Pgf PgfNotes;
Font FntNotes;
int InTbl = 0, InCell = 0, InTitle = 0, NestedTbl = 0, CurTable = -1, cellVertAlign = 6;
int InHofFlow = 0;
int inHyperLink = 0;
int InMarker = 0;
std::vector<CharFmt> fntLL;
int InCFormat = 0;
unsigned CFmtSet = 0;
char charFmtInit[sizeof(Font::tag)];
int TabFillCh = 0;
uint8_t LastTSLeader = ' ';
std::vector<AnumStream> frAnumLL;
int InAnumDef = 0, InAnumUse = 0, AnumLevelGiven = 0;
int UndefinedAnumUses = 0;
char anNameID = 'A';
long AnumTakenUntil = -1;
PendingNumber AnumPending;
HofRecord HOF_Record[9];
int hofsNotInMargins = 0;
int hofOneSide = 0;
std::vector<TFlow> tflowLL;
int CurHofKind = 0;
int TextRectNum = 2000;
int docTFlowID = 0;
int InRectFlow = 0;
int ExtraSpace = 0, NewForm = 0;
int dateForm = 0, timeForm = 0, dateSep = 0, timeSep = 0;
int dateLong = 0, dateShort = 0, dateSeparator = 0, timeLong = 0, timeLgSep = 0, timeShort = 0, timeShSep = 0;
int IndexTokens = 0, StoringIndexToken = 0;
int InTocList = 0;
int xrefOpen = 0, inHypTxt = 0;
std::vector<TocEntry> tocLL;
int inTOC = 0, tocCount = 0;
FILE* conditFP = nullptr;
char conditFile[kVdPathMax];
int conditNum = 6000, conditStarted = 0, conditRectNamed = 0, useComments = 0, useHTML = 0, InHidden = 0;
BodyState HiddenBody;
std::vector<TableRec> TableList;
TableCopies TableCopy;
std::vector<Rule> TblRuleList;
std::vector<TblBorderRec> TblBorder;
std::vector<TblFormRec> TblForm;

namespace {

void ProcessControl();

void SkipGroup() {
  SkipControl();
  SkippedGroups++;
}

// The font fields a record sets, noted while a character format is defined.
unsigned FontFieldsOf(int code) {
  switch (code) {
    case FONTNAME: return kFFamily;
    case FONTSIZE: return kFSize;
    case FONTATTR: return kFWeight | kFAngle;
    case SUPERSUB: return kFScript;
    case UNDERSCR: return kFUnder;
    case STRIKOUT: return kFStrike;
    case COLOR: return kFColor;
    case MARKINS: return kFChangeBar;
    default: return 0;
  }
}

void ProcessExtended() {
  switch (CCode2) {
    case CFMTDEF:
      if (VifIsZeroRecord()) EndCFormatDef();
      else BeginCFormatDef(SControl);
      break;
    case CFMTCALL:
      if (VifIsZeroRecord()) EndCharFormatRun();
      else UtilizeCFormat(SControl);
      break;
    default: break;
  }
}

// A frame in the text: its place is an AFrame reference, its records are
// written with the anchored frames at the end. Tables, headers and footers
// number their frames where they stand in the text, footnotes where they are
// stored and the text rectangles of frames where the rectangle is written.
// A frame's records are the anchored frame's, but the paragraph formats and
// autonumber streams it defines serve the whole document: they are taken as
// the text would take them. The earlier generation passes over all of it.
void SkipFrame() {
  if (Earlier) return (void)SkipControl();
  int depth = 0;
  bool inText = false;  // in the text of the frame's own text rectangle
  while (!Done && ErrType == 0) {
    const int c = GetIn();
    if (Done) break;
    if (c != 0) continue;
    if (!VdReadRecord()) break;
    const int code = CCode1;
    if (code == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
    } else if (code == FRAMETYP) {
      if (!VifIsZeroRecord()) depth++;
      else if (depth-- == 0) break;
    } else if (code == CALLOUT && depth == 0) {
      inText = !VifIsZeroRecord();
    } else if (code == TBLOBJ && inText && depth == 0 && !VifIsZeroRecord() && !Finishing && !InCell && !InHofFlow) {
      // In the frame's place among the tables: its flow is written after them.
      AddFlowTable(true, 0);
    } else if (InFormat || code == FORMDEF || code == ANUMDEF || (InAnumDef && code > ANUMDEF && code <= ANUMDIS)) {
      ProcessControl();
    }
  }
}

void PutFrameRef() {
  const int id = InTocList ? 0 : GraphNoteFrame(Itell(), InCell ? 1 : InHofFlow ? 2 : 8,
                                                   // a body paragraph over all of a page's columns
                                                   !InCell && !InHofFlow && PagCurr.columns > 1 && currPcols == 1);
  if (id == 0) SkippedGroups++;
  if (id > 0) {
    StartInLine();
    PutNumArg("AFrame", id);
  }
  SkipFrame();
}

void ProcessControl() {
  if (CCode1 == VIF_EXTENDED && CCode2 == SUPPORT) GraphSupport(LControl);
  if (CCode1 == VIF_EXTENDED) {
    if (!Earlier) ProcessExtended();  // the earlier generation has no character formats
    return;
  }
  int b = BControl;
  if (InCFormat) CFmtSet |= FontFieldsOf(CCode1);
  switch (CCode1) {
    case DEFUNITS: DefUnits = FontUnits = LineUnits = PageUnits = TabUnits = IndUnits = b; break;
    case FONTUNIT: FontUnits = b; break;
    case LINEUNIT: LineUnits = b; break;
    case PAGEUNIT: PageUnits = b; break;
    case TABSUNIT: TabUnits = b; break;
    case INDTUNIT: IndUnits = b; break;
    case COLSUNIT:
      ColTwips = SetTwipsValue(DefUnits);
      TabColSize = SetThousValue(DefUnits);
      break;
    case FONTATTR:
      if (b <= 3) FntPend.weight = b >= 2, FntPend.angle = b & 1;
      break;
    case FONTNAME: PutOutFace(SControl); break;
    case FONTSIZE: PutOutSize(int16_t(IControl)); break;
    case VDUNICOD: ProcUnicode(); break;
    case SPEC_UNI: StartText(); PutOutCh('?'); break;
    case COLOR:
      if (uint32_t(LControl) & VIFCOLOR_TEXT) {
        int red = 0, green = 0, blue = 0;
        IdentifyRgbColor(uint32_t(LControl), &red, &green, &blue);
        char tag[kColorTagMax + 1];
        RetrieveColorTag(tag, red, green, blue, 100);
        Font::setName(FntPend.color, sizeof FntPend.color, tag);
      }
      break;
    case SUPERSUB:
      if (b <= 3) FntPend.script = b;
      break;
    case UNDERSCR: FntPend.underline = b == 4 ? 0 : b; break;
    case STRIKOUT: FntPend.strike = b != 0; break;
    case MARKINS: FntPend.changeBar = b != 0; break;
    // Indents are the stream's from its margins: the extra margin is added.
    case LBLKIND: PgfPend.lind = SetThousValue(IndUnits) + LMX; break;
    case RBLKIND:
      RightInd = SetThousValue(IndUnits);
      PgfPend.rind = RMX + RightInd;
      break;
    case PARAIND: PgfPend.find = SetThousValue(IndUnits) + LMX; break;
    case HANGIND: PgfPend.hang = SetThousValue(IndUnits) + LMX; break;
    case LTXTIND:
      if (SetThousValue(TabUnits) > 0) PutTab();
      break;
    case MERGTYPE: PutOutMerge(b); break;
    case DATEFORM: dateForm = b; break;
    case TIMEFORM: timeForm = b; break;
    case DATESEP: dateSep = b; break;
    case TIMESEP: timeSep = b; break;
    case TABLEFT:
    case TABRIGHT:
    case TABCENTR:
    case TABJUST:
    case TABDECIM:
    case TABSPECL:
    case TABALIGN: SetTab(CCode1); break;
    case TABDEF: InTabDef = !VifIsZeroRecord(); break;
    case TABFILL: TabFillCh = b; break;
    case TABCLR:
      if (!InTabDef) PgfPend.ntabs = 0;
      break;
    case ALEADER: AlignFillCh = b; break;
    case ALIGNTYP:
      if ((b == 7 || (b == 1 && InPara)) && LeaderPos) PutTab();  // to the right margin's stop
      else if (b <= 3) PgfPend.align = b;
      else if (b <= 6) PgfPend.cellAlign = b - 4, PgfPend.cellAlignSet = 1;
      break;
    case PAGEWIDE: PagCurr.width = SetThousValue(PageUnits); break;
    // The page's columns are the most the text asks for, or fewer asked later.
    case PCOLUMN:
      if (InTbl) break;
      if (PagCurr.columns == 1 ? b > 1 : b >= 2 && b <= PagCurr.columns) PagCurr.columns = b;
      currPcols = b;
      break;
    case COLDEF: ColumnNumber = b > 0 ? b - 1 : 0; break;
    case COLCONT:
      newColumns = ColumnNumber == 0;
      ColumnNumber = b;
      ColumnChange = 1;
      break;
    case COLALIGN: ColumnType = b; break;
    case COLCLR: ColumnNumber = 0; break;
    case PGUTTER:
      if (InTbl) break;
      if (currPcols == PagCurr.columns || PagCurr.gap < 0) PagCurr.gap = std::max(0, SetThousValue(PageUnits));
      break;
    case LMARGIN:
      if (InTbl) break;
      LeftMargin = SetThousValue(PageUnits);
      if (!PageSizeSet) {
        PagCurr.lmargin = kDocMargin;
        LMX = LeftMargin - kDocMargin;
      } else {
        LMX = std::max(0, LeftMargin - PagCurr.lmargin);
      }
      break;
    case RMARGIN: {
      if (InTbl) break;
      RightMargin = SetThousValue(PageUnits);
      if (RightMargin > PagCurr.width || RightMargin < LeftMargin + 1000) RightMargin = PagCurr.width - 1000;
      const int32_t margin = PagCurr.width - RightMargin;
      if (!PageSizeSet) {
        PagCurr.rmargin = kDocMargin;
        RMX = margin - kDocMargin;
      } else {
        RMX = std::max(0, margin - PagCurr.rmargin);
      }
      PgfPend.rind = RMX + RightInd;
      break;
    }
    case PAGEHIGH: PagCurr.height = SetThousValue(PageUnits); break;
    // The top and bottom margins hold until the first paragraph; the bottom
    // one is given from the top edge.
    case TMARGIN:
      if (!PageSizeSet && !InTbl) PagCurr.tmargin = std::max(0, SetThousValue(PageUnits));
      break;
    case BMARGIN:
      if (!PageSizeSet && !InTbl) {
        const int32_t v = SetThousValue(PageUnits);
        PagCurr.bmargin = v > PagCurr.height ? 500 : v < PagCurr.height / 2 ? std::max(0, v) : PagCurr.height - v;
      }
      break;
    case PNUMFORM:
      if (VifArgLength() == 1 && b <= 4) DocPageNumStyle = b;
      break;
    case FIRSTPG:
      if (VifArgLength() == 1) DocTwoSided = b == 1 || b == 2, DocFirstLeft = b == 2;
      else DocFirstPage = std::max(1, int(int16_t(IControl)));
      break;
    case SPECIALC: PutSpecString(SControl); break;
    case PARSTART: EndPara(); StartPara(); break;
    case INDEXTOK: PutIndexToken(); break;
    case X_REF:
    case XREFCONT:
    case HYPERTXT:
    case HYPTCONT: {
      // The earlier generation has none of them; a content record counts at its start.
      const bool content = CCode1 == XREFCONT || CCode1 == HYPTCONT;
      if (Earlier || (content && b != 1)) break;
      if (CCode1 <= XREFCONT) Ofr5WriteXref(content);
      else Ofr5WriteHyperTxt(content);
      break;
    }
    case ANUMDEF:
    case ANUMBER:
    case ANUMLEV:
    case ANUMSYM:
    case ANUMPRE:
    case ANUMSUF:
    case ANUMDIS:
    case ANUMSET: ProcANum(CCode1); break;
    case PAGSOFT:
      if (InString) PutOutCh(' ');
      break;
    case FORMDEF:
      if (VifIsZeroRecord()) EndFormat();
      else EndFormat(), BeginFormat();
      break;
    case FORMCALL: UseFormat(); break;
    case NORMLSPC: LineSpaceSize = SetTwipsValue(LineUnits); break;
    case IMMEDSPC:
      if (!InPara) ExtraSpace += SetTwipsValue(LineUnits);
      break;
    case BEGBLSPC: PgfPend.spBefore = SetTwipsValue(LineUnits); break;
    case ENDBLSPC: PgfPend.spAfter = SetTwipsValue(LineUnits); break;
    case PAGEPROP:
      if (b == 3 || b == 4) PgfPend.withNext = b == 4;
      else if (b == 27 || b == 28 || b == 29) PgfPend.withPrev = b == 29;
      if (b == 27) hofsNotInMargins = 1;
      if (b == 17 || b == 18) DocChangeBar = b == 17 ? 1 : 0;
      break;
    case WIDOWLIM:
    case ORPHNLIM: PgfPend.blockSize = b ? b : 1; break;
    case HYPHMODE: PgfPend.hyphenate = b; break;
    case HYPHMAX: PgfPend.hyphenMax = b; break;
    case PAGBREAK:
      if (PgfPend.placement != 0) StartText(), EndPara();
      PgfPend.placement = b == 0 ? 2 : b == 1 ? 4 : b == 2 ? 3 : b == 3 ? 1 : 0;
      break;
    case FRAMETYP:
      if (!VifIsZeroRecord()) PutFrameRef();
      break;
    case CALLOUT:
      if (InRectFlow && VifIsZeroRecord()) Done = 1;  // the text rectangle's text ends
      break;
    case ANUMVAL:
    case PROGBLK:
    case GROUPTYP:
    case TBLDEF:
    case TOC_LIST:
      if (!VifIsZeroRecord()) SkipGroup();
      break;
    case HIDE_BLK:
      if (Earlier) {
        if (!VifIsZeroRecord()) SkipControl();
      } else if (InTbl && !InCell && !InTitle) {
        if (!VifIsZeroRecord()) SkipControl();
      } else {
        Ofr5WriteHideBlock();
      }
      break;
    case HTML_TAG:
      if (!Earlier) Ofr5WriteCondition(HTML_TAG);
      break;
    case TOC_MARK:
      if (!Earlier) Ofr5hfToCMark();
      break;
    case TBLOBJ:
      if (InCell) {
        NestedTbl += VifIsZeroRecord() ? (NestedTbl > 0 ? -1 : 0) : 1;
      } else if (!VifIsZeroRecord() && !Finishing) {
        AddTblList();
        PutTableRef();
      } else if (!VifIsZeroRecord() && !PutFlowTableRef()) {
        // Met once the tables are written (in a note, a header or footer): left
        // out, and said.
        SkipTable();
        SkippedGroups++;
      }
      break;
    case TBLPROP:
      if (InTitle && VifIsZeroRecord()) Done = 1;
      break;
    case CELBREAK:
      if (!Earlier && InCell && NestedTbl == 0 && !VifIsZeroRecord()) Done = 1;  // the rest goes to an extra row
      break;
    case TBLCELL:
      // The end of a cell's contents read again; a nested table's cells are
      // paragraphs of the outer cell.
      if (InCell && VifIsZeroRecord()) {
        if (NestedTbl == 0) Done = 1;
        else EndPara();
      }
      break;
    case HOFCONT:
      if (VifIsZeroRecord()) {
        if (InHofFlow) Done = 1;
      } else if (InHofFlow) {
        SkipControl();  // a header inside a header is not one
      } else {
        StoreHofCont(b);
      }
      break;
    case FTNREFER:
      if (Below2() || InHofFlow) break;  // no footnotes before 2.00, nor in headers
      if (ftnStartNum == 0) {
        ftnStartNum = int(LControl) > 0 ? int(LControl) : 1;
        curFtnNum = 10000;
      }
      PutFootRef();
      break;
    case FTNCONT:
      if (Below2()) {
        // The contents become a blank in the text.
        if (!VifIsZeroRecord() && int16_t(IControl) > 0) SkipControl(), WriteTextChar(' ');
      } else if (InHofFlow) {
        if (!VifIsZeroRecord() && int16_t(IControl) > 0) SkipControl();
      } else if (VifIsZeroRecord() || int16_t(IControl) <= 0) {
        // The end of contents read again; the end of contents left in the
        // running text (the store was full) ends nothing.
        if (InFootnote) Done = 1;
      } else if (InFootnote) {
        // a note inside a note: its contents stay where they are
      } else if (FNotes < kMaxFootnotes) {
        if (FNotes == 0) PgfNotes = PgfPend, FntNotes = FntPend;
        FNoteList[FNotes++] = {curFtnRef, Itell()};
        GraphNoteFramesOfGroup(FTNCONT, 8);  // the notes flow comes after the AFrames
        if (Earlier || Finishing || InCell) SkipControl();
        else AddNoteTables();
      }  // beyond the store the contents stay in the running text
      break;
    case FTNNUMB:
      if (ftnNumStyle == -1) ftnNumStyle = b == 3 || b == 4 ? 5 : 0;
      break;
    default: break;
  }
}

// One document per run; a process that runs the writer again (the fuzz target)
// starts from the same state.
void ResetState() {
  ForgetFontDiffs();
  ForgetParaHeads();
  DefUnits = 2, FontUnits = 4, LineUnits = 7, PageUnits = 2, TabUnits = 2, IndUnits = 2;
  InPara = InString = InPLine = InDQuote = Finishing = SkippedGroups = InFormat = InTabDef = 0;
  firstFlow = 1;
  pgfLL.assign(1, {PgfDefault, false});  // the default format comes first
  InFormat = preFmtPgfPlace = LineSpaceSize = ExtraSpace = NewForm = 0;
  PagCurr = Page{};
  currPcols = 0;
  ColumnNumber = newColumns = ColumnChange = ColumnType = 0;
  ResetColors();
  dateForm = timeForm = dateSep = timeSep = 0;
  dateLong = dateShort = dateSeparator = timeLong = timeLgSep = timeShort = timeShSep = 0;
  FNotes = InFootnote = 0;
  fntLL.clear();
  PageSizeSet = 0;
  LMX = RMX = LeftMargin = RightMargin = RightInd = 0;
  pgfHasPgRef = LeaderPos = AlignFillCh = 0;
  DocFirstPage = 1, DocPageNumStyle = DocTwoSided = DocFirstLeft = DocChangeBar = 0;
  if (conditFP) DeleteTempFile(conditFP, conditFile), conditFP = nullptr;
  HiddenBody = {};
  conditNum = 6000;
  conditStarted = conditRectNamed = useComments = useHTML = InHidden = 0;
  TabFillCh = 0;
  LastTSLeader = ' ';
  tocLL.clear();
  inTOC = tocCount = InTocList = 0;
  xrefOpen = inHypTxt = inHyperLink = 0;
  frAnumLL.clear();
  InAnumDef = InAnumUse = AnumLevelGiven = UndefinedAnumUses = 0;
  anNameID = 'A';
  AnumTakenUntil = -1;
  AnumPending = {};
  TableList.clear();
  TableCopy.clear();
  TblRuleList.clear();
  TblBorder.clear();
  TblForm.clear();
  InTbl = InCell = NestedTbl = 0;
  CurTable = -1;
  for (HofRecord& r : HOF_Record) r = {};
  tflowLL.clear();
  InHofFlow = hofsNotInMargins = hofOneSide = docTFlowID = 0;
  TextRectNum = 2000;
  InRectFlow = 0;
  GraphReset();
  IndexTokens = StoringIndexToken = InMarker = 0;
  InCFormat = 0;
  charFmtInit[0] = 0;
  curFtnNum = 1, curFtnRef = 0, ftnStartNum = 0, ftnNumStyle = -1;
  ColTwips = 144;
  TabColSize = 100;
}

void InitFrame() {
  ResetState();
  if (!OpenBodyTemp()) return (void)ReportError(VD_ERR_OPEN_DST);
  const char* opt = ArgC > 4 ? ArgV[4] : nullptr;
  FrameVer = 553;
  EndComments = !Earlier;
  if (Earlier) {
    // The first digit gives the version: "1" 1.00, "2" 2.00, ...; 3.00 without one.
    FrameVer = opt && *opt >= '0' && *opt <= '9' ? (*opt - '0') * 100 : 300;
  } else if (opt && *opt >= '0' && *opt <= '9') {
    long v = 0;
    for (const char* p = opt; *p >= '0' && *p <= '9' && v < 100000; p++) v = v * 10 + (*p - '0');
    if (v <= 9) v *= 10;
    if (v <= 99) v *= 10;
    FrameVer = int(v < 500 ? 500 : v > 556 ? 556 : v);
  }
  glImageEmbed = glTocList = opt && !Earlier ? (strchr(opt, 'i') ? 1 : 0) : 0;
  if (!opt && !Earlier) glTocList = 1;
  Column = 0;
  char head[64];
  snprintf(head, sizeof head, "<MIFFile %d.%02d> # Bramble Verdane %s", FrameVer / 100, FrameVer % 100, kVdVersion);
  SetOutStd();
  PutOutString(head);
  if (Below2()) {
    PutLineEnd(1);
    PutOutString("include(mif_read.m4)");
  }
  ResetEndComment();
  SetOutTemp();
  Column = 0;  // the temporary file starts on a line of its own
  CommandLevel = 1;
  FntCurr = FntPend = FntDefault;
  PgfPend = PgfDefault;
  FontGen++;
}

void EndFrame() {
  if (Finishing || !TempFile) return;
  CloseHidden();
  Finishing = 1;
  EndPara();
  while (CommandLevel > 1) EndCommand();
  const long end = TempSize();
  const int mainFlowEmpty = firstFlow;
  const int level = CommandLevel;
  // The tables are written behind the body; the catalogs of their rulings and
  // formats come before them in the file.
  CommandLevel = 0;
  if (!Earlier) AddHofTables();
  PutOutTables();
  const long tablesEnd = TempSize();
  ReleaseTempReserve();
  SetOutStd();
  CommandLevel = 0;
  PutLineEnd(1);
  if (!Earlier || FrameVer > 300) WriteColorCatalog(useHTML != 0);
  PutLineEnd(1);
  Ofr5WriteConditionCat();
  PutPgfCatalog();
  PutLineEnd(1);
  PutCharFormats();
  PutOutRuleCat();
  PutOutTblCat();
  PutOutVarDefs();
  if (!Earlier) PutXrefFormats();
  PutDocument();
  PutLineEnd(1);
  GraphPutFrames();
  PutLineEnd(1);
  CopyTemp(end, tablesEnd);
  if (ErrType) return;
  PutPages();
  StartCommand("TextFlow");
  firstFlow = 0;
  PutOutNotes();
  firstFlow = mainFlowEmpty;
  EndCommand();
  StartCommand("TextFlow");
  PutNamedArg("TFTag", "A");
  PutArgText("TFAutoConnect", " Yes");
  if (!Earlier) Ofr5hfCreateTOClist();
  if (firstFlow) PutEmptyFlowPara(1);
  CopyTemp(0, end, true);
  if (ErrType) return;
  CommandLevel = level;
  Column = 0;
  EndCommand();
  PutOutTFlows();
  if (ErrType) return;
  CopyConditionFile();
  if (ErrType) return;
  PutOutString("# End of MIFFile");
  PutLineEnd(1);
  CloseTemp();
}

}  // namespace

// Reads the stream from the current position until the end or a group's end
// record sets Done.
void ReadLoop() {
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (Done) break;
    if (c == 0) {
      if (!VdReadRecord()) break;
      ProcessControl();
      FontGen++;
    } else if (c == 13) {
      EndTextPara();
    } else {
      IRead--;
      ProcessText();
    }
  }
}

// A stored group read again with its flag set, up to its end record; its last
// paragraph and the statement holding it are closed.
void ReadGroupText(int& flag) {
  flag = 1;
  ReadLoop();
  CloseHidden();
  flag = 0;
  EndPara();
  EndCommand();
}

GraphPage GraphPageNow() {
  GraphPage g;
  g.width = PagCurr.width, g.height = PagCurr.height;
  g.lmargin = PagCurr.lmargin, g.rmargin = PagCurr.rmargin, g.tmargin = PagCurr.tmargin, g.bmargin = PagCurr.bmargin;
  g.columns = PagCurr.columns, g.gutter = PagCurr.gap < 0 ? 250 : PagCurr.gap;
  return g;
}
bool GraphEarlier() { return Earlier != 0; }
int GraphVersion() { return FrameVer; }
bool GraphEmbed() { return glImageEmbed != 0; }
void GraphFontRecord() {
  ProcessControl();
  FontGen++;
}
void GraphPutFont() {
  StartCommand("Font");
  PutFontFields(FntPend, nullptr);
  EndCommand();
}
void GraphCalloutFonts(bool open) {
  static Font savedPend, savedCurr;
  if (open) {
    savedPend = FntPend, savedCurr = FntCurr;
    FntPend = FntCurr = FntDefault;
  } else {
    FntPend = savedPend, FntCurr = savedCurr;
  }
  FontGen++;
}
int GraphAddTextFlow(long position) {
  if (position >= 0) tflowLL.push_back({TextRectNum, position, 1});
  return TextRectNum++;
}

int ReadInput(int generation) {
  Earlier = generation == kEarlierGeneration;
  // The body is read through in one run with the look-ahead close behind: large
  // blocks take it in fewer reads. The far seeks read only what they need.
  VdSetInBlock(kVdInBlockMost);
  InitInBuf(1024);
  // The buffer took its block size: the next source, in this process too, starts
  // with the plain one whichever way this run ends.
  VdSetInBlock(kVdBufSize);
  InitOutBuf(1024);
  if (!VdStreamHeadOk()) return ReportError(VD_ERR_TYPE);
  // The stream is read once through and then again group by group, the groups
  // (tables, frames, notes, flows) apart: each read takes just what it needs.
  VdReadInStraight(true);
  UnicodeFlag(UNI_DELIVER);
  InitFrame();
  ReadLoop();
  Done = 0;
  if (ErrType == 0) EndFrame();
  VdReadInStraight(false);
  // A run that stopped while writing to the hidden flow's side file: the body's
  // file is the one set aside; the side file is deleted below, once.
  if (TempFile && TempFile == conditFP) TempFile = HiddenBody.temp != conditFP ? HiddenBody.temp : nullptr;
  CloseTemp();
  if (conditFP) DeleteTempFile(conditFP, conditFile), conditFP = nullptr;
  // What the MIF does not hold is said at every trace level: the chain's
  // driver runs its modules quiet.
  if (ErrType == 0 && SkippedGroups > 0)
    fprintf(stderr, "%s: %d frame, table, header, footer or note group(s) left out\n", Earlier ? "tofr" : "tofr5",
            SkippedGroups);
  if (ErrType == 0 && UndefinedAnumUses > 0)
    fprintf(stderr, "%s: %d use(s) of an autonumber stream without definition numbered nothing\n",
            Earlier ? "tofr" : "tofr5", UndefinedAnumUses);
  return ErrType;
}

}  // namespace mifw
