// The WordPerfect 5 writer's entry: start-up and closing, the main loop over the
// stream, plain text with the writer's own estimate of the line position, and the
// dispatcher that turns every record into its action.
#include <cstdlib>
#include <cstring>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5gr.h"

Owp5Globals g5;

namespace {

Wp5State stateDefault() {
  Wp5State s{};
  s.charPosWidth = 120;
  s.digitWidth = 93;
  // The default page's line ends at its right margin: without page records the
  // line breaking still has a line to fill.
  s.lineEnd = s.pageLineEnd = s.rightMarginPos = 10200 - 1200;
  return s;
}

Wp5Font fontDefault() {
  Wp5Font f{};
  strcpy(f.name, "Times");
  f.size = 1000;
  return f;
}

Wp5Format formatDefault() {
  Wp5Format f{};
  strcpy(f.name, "wppara");
  strcpy(f.styleName, "wppara00");
  f.lineSpacing = 200;
  f.font = fontDefault();
  return f;
}

// Widths of the printable characters 33 to 126, in 1/56 of a digit.
constexpr uint8_t kCharWid[94] = {
    28, 33, 56, 56, 89, 67, 22, 33, 33, 39, 58, 28, 33, 28, 28, 56, 56, 56, 56, 56, 56, 56, 56, 56,
    56, 28, 28, 58, 58, 58, 56, 102, 67, 67, 72, 72, 67, 61, 78, 72, 28, 50, 67, 56, 83, 72, 78, 67,
    78, 72, 67, 61, 72, 67, 94, 67, 67, 61, 28, 28, 28, 33, 56, 22, 56, 56, 50, 56, 56, 28, 56, 56,
    22, 22, 50, 22, 83, 56, 56, 56, 56, 33, 50, 28, 56, 50, 72, 50, 50, 50, 33, 26, 33, 58};

const Owp5Globals kStart{};

void advance(int32_t n) { g5.StateCurr.linePos += n; }
int32_t dw() { return g5.StateCurr.digitWidth; }

void countBackspaces(int n) {
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (c != VIF_BACKSPACE) {
      PutBackIn();
      break;
    }
    n++;
  }
  g5.StateCurr.outdent += n * g5.StateCurr.digitWidth;
}

// Inside a table a paragraph end is dropped where no cell is being written and
// where a table record follows it (the cell's last paragraph).
bool tableParagraphEnds() {
  if (!Owp5TblHasCell()) return false;
  if (Done) return true;
  long at = Itell();
  GetIn();
  int second = Done ? -1 : GetIn();
  Done = 0;
  Iseek(at);
  Done = 0;
  return second != TBLOBJ && second != TBLROW && second != TBLCELL && second != TBLPROP;
}

void trace(int level, const char* text) {
  if (Display > level) printf(text, static_cast<unsigned long>(Itell()));
}

}  // namespace

const Wp5State StateDefault = stateDefault();
const Wp5Page PageDefault = {10200, 13200, 1200, 1200, 1200, 1200, 0};
Wp5Format FormatDefault = formatDefault();
const Wp5Font FontDefault = fontDefault();

void Owp5Reset() {
  if (g5.TempFile) fclose(g5.TempFile);
  if (g5.WpfFile) fclose(g5.WpfFile);
  delete g5.wp5Table;
  g5 = kStart;
  Owp5GrReset();
  FormatDefault = formatDefault();
}

void PutBackIn() {
  // The source's last byte is handed out with Done set and the read position
  // left on it: clearing Done hands it out again.
  if (Done)
    Done = 0;
  else
    IRead--;
}

int32_t CharAdvance(int c) { return c >= 33 && c <= 126 ? kCharWid[c - 33] * dw() / 56 : 0; }

int Owp5ReadInput() {
  if (!g5.Initialized) {
    g5.Initialized = 1;
    InitInBuf(1024);
    InitOutBuf(1024);
    if (ILast < 2 || InBuf[0] != kVifSignature[0] || InBuf[1] != kVifSignature[1] || InBuf[2] != kVifSignature[2])
      return ReportError(VD_ERR_TYPE);
    InitVd();
  }
  trace(2, "Got to ReadInput at %.8lx.\n");
  InitText();
  while (!Done && ErrType == 0) {
    // The source's last byte comes with Done set: it is handled all the same.
    int c = GetIn();
    switch (c) {
      case 0:
        if (!Done) ProcessControl();
        break;
      case VIF_BACKSPACE:
        ProcessBS();
        break;
      case VIF_PARAEND:
        if (!g5.InTable || tableParagraphEnds()) EndPara();
        break;
      default:
        PutBackIn();
        ProcessText();
        break;
    }
  }
  EndText();
  if (g5.InBox || g5.InHeader || g5.InFooter)
    Done = 0;
  else
    EndVd();
  trace(2, "Got to end of ReadInput at %.8lx.\n");
  return ErrType;
}

void InitVd() {
  g5.TempFile = tmpfile();
  if (!g5.TempFile) {
    ReportError(VD_ERR_OPEN_DST);
    return;
  }
  if (ArgC > 4 && ArgV[4]) {
    const char* a = ArgV[4];
    if (a[0] == 'W') {
      g5.WpgExternal = 1;
      a++;
    }
    g5.ProgVer = atoi(a);
  }
  if (g5.ProgVer != 51) g5.ProgVer = 50;
  g5.StateCurr = StateDefault;
  g5.PageCurr = PageDefault;
  g5.PagePend = g5.PageCurr;
  g5.FontPend = FontDefault;
  FormatDefault.font = FontDefault;
  g5.FormatPend = FormatDefault;
  g5.FormatList[0] = g5.FormatPend;
  g5.FormatsDefined = 1;
  InitTabArrays();
  if (!g5.WpgExternal) PutWp5Header();
  SetOutTemp();
  g5.wp5Support = 0;
  UnicodeFlag(UNI_NAMES);
  if (g5.WpgExternal) return;
  PutMargin(5, g5.PagePend.topMargin, g5.PagePend.bottomMargin);
  PutMargin(1, g5.PagePend.leftMargin, g5.PagePend.rightMargin);
  PutUnderlineMode(3);
  PutAlignSepCh('.', ',');
  PutLineHeight(0);
  PutLineSpace(256);
}

void EndVd() {
  if (!g5.WpgExternal) {
    SetOutHead();
    PutOutFormats();
    SetOutStd();
    UpdateWp5Header();
    PutWpgData();
    if (ErrType == 0) CopyStreamToOut(g5.TempFile);
  }
  if (g5.TempFile) fclose(g5.TempFile);
  g5.TempFile = nullptr;
  if (g5.WpfFile) fclose(g5.WpfFile);
  g5.WpfFile = nullptr;
}

void InitText() {
  g5.StateCurr.firstPara = 1;
  g5.LastSpacePtr = -1;
  g5.FontCurr = FontDefault;
  g5.FormatCurr = FormatDefault;
}

void EndText() {
  if (g5.StateCurr.paraOpen == 1) EndPara();
}

namespace {

// Writes the plain characters and blanks ahead in the input buffer at once, the
// line position following them as WriteTextChar would one by one; stops at any
// other byte, at the pending tab's character and at a blank that ends a line.
// False when it took none.
bool writePlainRun() {
  if (IRead < 0 || IRead >= ILimit || Done) return false;
  Wp5State& s = g5.StateCurr;
  const int32_t digit = dw();
  static int32_t tableDigit = -1;
  static int32_t widths[94];
  if (digit != tableDigit) {
    for (int i = 0; i < 94; i++) widths[i] = kCharWid[i] * digit / 56;
    tableDigit = digit;
  }
  const uint8_t* text = InBuf + IRead;
  const long most = ILimit - IRead;
  const int tabChar = s.pendingTabChar;
  const bool micro = g5.InMicrodoc;
  int32_t pos = s.linePos;
  bool wrote = false;
  uint8_t out[256];
  int n = 0;
  long i = 0;
  for (; i < most; i++) {
    int c = text[i];
    if (c == VIF_SPACE) {
      // Blanks of a micro-document and line ends are PutSpace's own.
      if (micro || pos + digit > s.lineEnd) break;
      pos += digit;
    } else if (c >= 33 && c <= 126 && c != '-' && c != tabChar) {
      pos += widths[c - 33];
      wrote = true;
    } else {
      break;
    }
    out[n++] = uint8_t(c);
    if (n == int(sizeof out)) {
      PutOutBlock(n, out);
      n = 0;
    }
  }
  if (n > 0) PutOutBlock(n, out);
  if (i == 0) return false;
  IRead += i;
  s.linePos = pos;
  if (wrote) s.textWritten = 1;
  return true;
}

}  // namespace

void ProcessText() {
  StartText();
  g5.StartingFootnote = 0;
  if (Display > 1) printf("TEXT: ");
  while (!Done && ErrType == 0) {
    if (Display <= 1 && writePlainRun()) continue;
    int c = GetIn();
    if (c == 0 || c == VIF_PARAEND) {
      PutBackIn();  // for the main loop
      break;
    }
    WriteTextChar(c);
    // A line break ends the underline with its line: the next line's text
    // turns it on again.
    if (c == VIF_LINEBREAK) StartText();
  }
  if (Display > 1) printf("\n");
}

void WriteTextChar(int c) {
  Wp5State& s = g5.StateCurr;
  bool micro = g5.InMicrodoc;
  switch (c) {
    case VIF_THINSPACE:
    case VIF_ENSPACE:
    case VIF_REQSPACE:
      PutOutCh(micro ? 0x20 : 0xA0);
      advance(dw());
      break;
    case VIF_EMSPACE:
      PutOutCh(micro ? 0x20 : 0xA0);
      PutOutCh(micro ? 0x20 : 0xA0);
      advance(2 * dw());
      break;
    case VIF_OPENQUOTE:
      PutOutCh(0x22);
      advance(33 * dw() / 56);
      break;
    case VIF_BACKSPACE: {
      if (Done) return;
      int next = GetIn();
      if (next == VIF_BACKSPACE)
        countBackspaces(2);
      else
        PutBackIn();
      return;
    }
    case VIF_LINEBREAK:
      PutHardReturn();
      s.paraOpen = 1;
      if (!micro) {
        PutParaAlign(g5.FormatCurr.align, s.leaderChar);
        if (!g5.InTable) PutParaIndent(g5.FormatCurr);
      }
      if (Display > 1) printf("\n");
      return;
    case VIF_ENDASH:
      PutWp5ExChar(4, 33);
      advance(dw());
      break;
    case VIF_EMDASH:
      PutWp5ExChar(4, 34);
      advance(100 * dw() / 56);
      break;
    case VIF_SOFTHYPHEN:
      if (micro) break;
      PutOutCh(0xAC);
      return;
    case VIF_NBHYPHEN:
    case '-':
      PutOutCh(micro ? 0x2D : 0xA9);
      advance(33 * dw() / 56);
      break;
    case VIF_SPACE:
      PutSpace();
      if (Display > 1) printf(" ");
      return;
    default:
      if (s.pendingTabChar && c == s.pendingTabChar) EndPendingTab();
      if (c < 33 || c > 126) return;
      PutOutCh(c);
      if (Display > 1) printf("%c", c);
      advance(CharAdvance(c));
      break;
  }
  s.textWritten = 1;
}

void ProcessBS() { countBackspaces(1); }


namespace {

// The extended SUPPORT record: bits that the graphics writers read.
void extendedRecord() {
  if (CCode2 != SUPPORT) return;
  int v = Control[3];
  if (v == 2) g5.wp5Support |= 1;
  if (v == 6) g5.wp5Support |= 2;
  if (v == 8) g5.wp5Support |= 8;
}

// An indent record: the value as received and, when nonzero, as a position.
void indentRecord(int32_t& value, int32_t& pos) {
  value = SetWpuValue(g5.IndUnits);
  pos = value ? FixTabVal(value) : 0;
}

// A table in a box's text: a box takes no table, so the cells' text is written
// as the box's, a line a cell. The count is of the tables open there.
int boxTables = 0;

void boxCellEnd() { EndPara(); }

// The records of a table written as text; true when the record was one.
bool boxTableRecord() {
  switch (CCode1) {
    case TBLCELL:
      if (BControl == 0) boxCellEnd();
      return true;
    case TBLRULE: case TBLFILL: case TBLCOL:
      // Rules, fills and columns hold records that mean other things outside a table.
      if (BControl) SkipControl();
      return true;
    case TBLDEF: case TBLROW: case TBLPROP: case STRADCOL: case TBLWIDE: case TBLHIGH:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Owp5EndBoxTables() { boxTables = 0; }

void ProcessControl() {
  GetControl();
  if (boxTables > 0 && boxTableRecord()) return;
  if (Display > 1)
    printf("Control %.2x, Len = %d, B = %.2x, I = %.4x.\n", CCode1, Control[1], BControl, unsigned(IControl));
  Wp5State& s = g5.StateCurr;
  Wp5Format& fp = g5.FormatPend;
  int b = BControl;
  switch (CCode1) {
    case DEFUNITS:
      g5.DefUnits = g5.LineUnits = g5.PageUnits = g5.IndUnits = g5.TabUnits = g5.FontUnits = b;
      break;
    case FONTUNIT: g5.FontUnits = b; break;
    case LINEUNIT: g5.LineUnits = b; break;
    case PAGEUNIT: g5.PageUnits = b; break;
    case TABSUNIT: g5.TabUnits = b; break;
    case INDTUNIT: g5.IndUnits = b; break;
    case GRPHUNIT: g5.GraphUnits = b; break;
    case TINTUNIT: g5.TintUnits = b; break;
    case COLSUNIT: s.charPosWidth = SetWpuValue(g5.DefUnits); break;
    case FONTATTR: PutOutAttr(b); break;
    case FONTNAME: PutOutFace(SControl); break;
    case FONTSIZE: PutOutSize(int16_t(IControl)); break;
    case VDUNICOD: OwpProcUnicode(); break;
    case COLOR: TextColor(uint32_t(LControl)); break;
    case NORMLSPC: fp.lineSpacing = SetWpuValue(g5.LineUnits); break;
    case ENDBLSPC: fp.spaceAfter = SetWpuValue(g5.LineUnits); break;
    case IMMEDSPC: PutExtraSpace(SetWpuValue(g5.LineUnits), 0); break;
    case BEGBLSPC: fp.spaceBefore = SetWpuValue(g5.LineUnits); break;
    case HIDE_BLK:
    case CELBREAK:
    case PROGBLK:
      SkipControl();
      break;
    case SUPERSUB: PutOutScript(b); break;
    case LBLKIND: indentRecord(fp.leftIndent, fp.leftIndentPos); break;
    case RBLKIND: fp.rightIndent = SetWpuValue(g5.IndUnits); break;
    case PARAIND: indentRecord(fp.firstIndent, fp.firstIndentPos); break;
    case HANGIND: indentRecord(fp.hangIndent, fp.hangIndentPos); break;
    case LTXTIND: TextIndent(SetWpuValue(g5.IndUnits)); break;
    case LNEGIND: s.outdent += SetWpuValue(g5.IndUnits); break;
    case ALEADER: s.leaderChar = uint8_t(b); break;
    case ALIGNTYP:
      if (g5.InTable && b <= 3) g5.cellIsAligned = 1;
      if (b == 7 || (b == 1 && s.paraOpen == 1))
        PutParaAlign(b, s.leaderChar);
      else
        PutOutAlign(b);
      break;
    case FRAMETYP:
      trace(2, "Got to start of frametyp at %.8lx.\n");
      if (g5.InBox) {
        SkipControl();
      } else if (b) {
        // A frame's end with no frame open starts nothing.
        PutPageProps();
        ProcessGraphic();
      }
      trace(2, "Got to end of frametyp at %.8lx.\n");
      break;
    case CALLOUT:
      if (b == 0 && g5.InBox == 1) Done = 1;
      trace(2, "Got to callout in ProcessControl at %.8lx.\n");
      break;
    case PAGEHIGH:
    case PAGEWIDE:
    case TMARGIN:
    case BMARGIN:
    case LMARGIN:
    case RMARGIN:
      PageRecord(CCode1, SetWpuValue(g5.PageUnits));
      break;
    case PAGEPROP: {
      int m = s.underlineMode;
      if (b == 23) m |= 1;
      else if (b == 24) m &= 2;
      else if (b == 25) m |= 2;
      else if (b == 26) m &= 1;
      else break;
      PutUnderlineMode(m);
      break;
    }
    case TABLEFT:
      if (!g5.InTable) SetTab();
      break;
    case TABDECIM:
      // A cell's first decimal tab is its alignment (the cell code has it).
      if (g5.InTable && !g5.cellIsAligned) g5.cellIsAligned = 1;
      else SetTab();
      break;
    case TABRIGHT:
    case TABCENTR:
    case TABJUST:
    case TABSPECL:
    case TABALIGN:
      SetTab();
      break;
    case TABFILL: s.tabFill = uint8_t(b); break;
    case TABDEF:
      if (b) StartTabDef();
      else EndTabDef();
      break;
    case TABCLR: ClearTabDef(); break;
    case TABCHAR:
      PutAlignSepCh(b, 0);
      if (s.pendingTabType == 0x74) s.pendingTabChar = uint8_t(b);
      break;
    case COLDEF:
    case COLCONT:
    case COLPOSIT:
    case COLWIDTH:
    case COLALIGN:
    case COLCLR:
      ColumnRecord(CCode1);
      break;
    case FTNREFER:
    case FTNCONT:
    case FTNPOSIT:
    case FTNNUMB:
    case FTNRUWID:
    case FTNRUTHK:
      ProcessFootnote();
      s.textWritten = 1;
      break;
    case HOFDEF:
    case HOFCONT:
    case HOFUSAGE:
      HeaderFooter();
      break;
    case UNDERSCR: g5.FontPend.underline = uint8_t(b <= 2 ? b : 1); break;
    case STRIKOUT:
    case MARKDEL:
      g5.FontPend.strikeout = uint8_t(b);
      break;
    case OBJ_BORD:
      if (b == 1) Owp5ProcessParagraphBorder();
      break;
    case MERGTYPE:
      PutMerge(b);
      s.textWritten = 1;
      break;
    case SPECIALC:
      PutSpecString(SControl);
      s.textWritten = 1;
      break;
    case MARKINS: g5.FontPend.redline = uint8_t(b); break;
    case PAGBREAK: EndPage(); break;
    case PARSTART:
      if (g5.InFormat) g5.ParaAfterFormat = 1;
      else StartPara();
      break;
    case PAGSOFT:
      if (s.paraOpen == 1) PutSpace();
      break;
    case INDEXTOK: PutIndexTok(); break;
    case FORMDEF:
      if (b) BeginFormat();
      else EndFormat();
      break;
    case FORMCALL:
      UseFormat();
      if (g5.ParaAfterFormat == 1) {
        g5.ParaAfterFormat = 0;
        StartPara();
      }
      break;
    case TBLDEF: Owp5TblSkipDefinition(); break;
    case TBLOBJ:
      if (boxTables > 0) {
        if (b) {
          ++boxTables;
        } else {
          boxCellEnd();
          --boxTables;
        }
      } else if (b == 0) {
        Owp5TblProcessEnd();
      } else if (g5.InBox) {
        ReportLoss("A table inside a box was written as the box's text, a line a cell, without its rows and rules.\n",
                   OutFileName);
        boxTables = 1;
      } else {
        Owp5TblInititizeTable();
      }
      break;
    case TBLROW:
      if (b == 1) Owp5TblInitializeRow();
      break;
    case TBLCELL:
      if (b == 1) Owp5TblInitializeCell(2);
      break;
    case TBLPROP:
      if (b == 16) Owp5TblInitializeRow();
      else if (b != 0) Owp5TblSetProperty();
      break;
    case IPROGNUM: Progname = b; break;
    case VIF_EXTENDED: extendedRecord(); break;
    default:
      if (CCode1 >= ANUMVAL && CCode1 <= ANUMDIS) {
        ProcessAnumber();
        s.textWritten = 1;
      }
      break;
  }
}
