// The output manager's core: the state record, the main loop that reads the
// intermediate stream and calls the output module, the dispatch of the control
// records, the code-block flags and the state stack that footnotes, headers,
// format definitions and graphic frames run in.
#include "ominternal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "vdstream.h"

OmState om;
OmCallbacks* omModule = nullptr;
long prevControlPos = 0;
long portMaxWidth = 0;
long srcTabUnits = 1;

void omCopy(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  if (!src) src = "";
  size_t n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
}

bool omReadRecord() { return VdReadRecord(); }

// The values are page-sized products in fine units: computed in 64 bits (a 32-bit
// product overflows for a letter page in 7200ths of an inch).
long Om_ConvertValue(long value, long from, long to) {
  return std::clamp(VdConvertValue(value, from, to), -kOmValueLimit, kOmValueLimit);
}

// ---- Code blocks ----------------------------------------------------------------

namespace {
struct BlockFlag {
  uint8_t code, code2;
  uint8_t bit;
};
// The records that open a group, and their bit in openBlocks.
constexpr BlockFlag vifFlag[28] = {
    {ANUMBER, 0, 0},   {ANUMDEF, 0, 1},   {ANUMREF, 0, 2},   {ANUMVAL, 0, 3},
    {FRAMETYP, 0, 4},  {GROUPTYP, 0, 5},  {GROBJECT, 0, 6},  {CALLOUT, 0, 7},
    {MATHDESC, 0, 8},  {TABDEF, 0, 9},    {COLDEF, 0, 10},   {COLCONT, 0, 11},
    {FTNCONT, 0, 12},  {HOFDEF, 0, 13},   {HOFCONT, 0, 14},  {FORMDEF, 0, 15},
    {MACRODEF, 0, 16}, {PROGBLK, 0, 17},  {TBLDEF, 0, 18},   {TBLOBJ, 0, 19},
    {TBLROW, 0, 20},   {TBLCOL, 0, 21},   {TBLCELL, 0, 22},  {TBLRULE, 0, 23},
    {TBLFILL, 0, 24},  {TBLPROP, 0, 25},  {OBJ_BORD, 0, 26}, {VIF_EXTENDED, CAPTION, 27},
};
}  // namespace

// The table indexed by code (the first entry of a pair wins, as in a walk of the
// table).
static constexpr OmBlockIndex blockIndex() {
  OmBlockIndex index{};
  for (int i = int(std::size(vifFlag)) - 1; i >= 0; --i)
    if (vifFlag[i].code2 == 0) index.bits[vifFlag[i].code] = 1u << vifFlag[i].bit;
  return index;
}
constexpr OmBlockIndex kOmBlockIndex = blockIndex();

uint32_t Om_GetBlockFlag(int code, int code2) {
  if (code2 == 0 && code >= 0 && code < 256 && kOmBlockIndex.bits[code]) return kOmBlockIndex.bits[code];
  // The caption group, asked for at every paragraph, is the table's last entry.
  const BlockFlag& last = vifFlag[std::size(vifFlag) - 1];
  if (code2 != 0 && code == last.code && code2 == last.code2) return 1u << last.bit;
  for (const BlockFlag& f : vifFlag)
    if (f.code == code && f.code2 == code2) return 1u << f.bit;
  CreateErrMsgFile(9, "Code Block Flag ERROR!!!\n", OutFileName);
  return 0;
}
void Om_SetCodeBlock(int code, int code2) { om.openBlocks |= Om_GetBlockFlag(code, code2); }
void Om_ClearCodeBlock(int code, int code2) { om.openBlocks &= ~Om_GetBlockFlag(code, code2); }

// ---- State stack ------------------------------------------------------------------

namespace {
struct Snapshot {
  int32_t rightLimit, savedRightLimit;
  OmPage page, writtenPage, pageAtTable;
  OmFont requestedFont, currentFont, writtenFont;
  OmParaFormat currentFormat, writtenFormat, endedFormat;
  OmBorder border;
  uint32_t status, modeFlags;
  OmColumns columns;
};
std::vector<Snapshot> stateStack;
constexpr uint32_t kSavedStatus = 0x7FFFEu;  // bits 1 to 18
}  // namespace

int Om_SaveState(int fresh) {
  // The room is taken before the font is brought up to date, so that a failed
  // save changes nothing; the push itself then cannot fail.
  try {
    if (stateStack.size() == stateStack.capacity()) stateStack.reserve(2 * stateStack.size() + 8);
  } catch (const std::bad_alloc&) {
    return VD_ERR_MEMORY;
  }
  Om_UpdateFont();
  stateStack.push_back(Snapshot{om.rightLimit, om.savedRightLimit, om.page, om.writtenPage,
                                om.pageAtTable, om.requestedFont, om.currentFont, om.writtenFont,
                                om.currentFormat, om.writtenFormat, om.endedFormat, om.border,
                                om.status & kSavedStatus, om.modeFlags, om.columns});
  M().OmSaveState(1);
  memset(&om.border, 0, sizeof om.border);
  om.border.selected = -1;
  om.status = (om.status & ~kSavedStatus) | OMS_FIRST_PARA | OMS_FORCE_PARA;
  om.modeFlags = 0;
  if (fresh == 1) {
    memset(&om.columns, 0, sizeof om.columns);
    om.columns.count = 1;
  }
  om.requestedFont = om.currentFont = om.writtenFont = om.defaultFont;
  om.currentFormat = om.writtenFormat = om.endedFormat = om.defaultFormat;
  return 0;
}

int Om_RestoreState() {
  if (stateStack.empty()) return -1;
  const Snapshot& s = stateStack.back();
  om.rightLimit = s.rightLimit;
  om.savedRightLimit = s.savedRightLimit;
  om.page = s.page;
  om.writtenPage = s.writtenPage;
  om.pageAtTable = s.pageAtTable;
  om.requestedFont = s.requestedFont;
  om.currentFont = s.currentFont;
  om.writtenFont = s.writtenFont;
  om.currentFormat = s.currentFormat;
  om.writtenFormat = s.writtenFormat;
  om.endedFormat = s.endedFormat;
  om.border = s.border;
  om.status = (om.status & ~kSavedStatus) | s.status;
  om.modeFlags = s.modeFlags;
  om.columns = s.columns;
  stateStack.pop_back();
  M().OmRestoreState();
  return 0;
}

// ---- Main loop ----------------------------------------------------------------------

void OmResetState() {
  Omgr_FreeGraphic();
  Om_FreeTable();
  Om_FormatsReset();
  Om_TextReset();
  stateStack.clear();
  memset(&om, 0, sizeof om);
  prevControlPos = 0;
  portMaxWidth = 0;
  srcTabUnits = 1;
}

// A frame inside a footnote that holds one text block and no drawing is the
// note's own text in the form some formats keep notes in (a footnote frame with a
// text block): its text is read as the note's, and the frame's geometry and
// wrappers are passed over. True while such a frame's text is being read.
static bool gNoteFrame = false;

// Reads over a frame from inside it: through its end, or with `toText`, when the
// frame is a note's text as above, up to the start of that text (true); else the
// source stays where it was (false).
static bool passNoteFrame(bool toText) {
  OmLookAhead back;
  int frames = 1, blocks = 0, drawings = 0;
  long textAt = -1;
  for (int c; frames > 0 && ErrType == 0 && (c = omGetIn()) >= 0;) {
    if (c != 0 || !omReadRecord()) continue;
    if (CCode1 == FRAMETYP) frames += VifIsZeroRecord() ? -1 : 1;
    else if (CCode1 == VDUNICOD && VdUnicodeIn) SkipUnicode();
    else if (CCode1 == GROBJECT || CCode1 == GRFILE) drawings++;
    else if (CCode1 == CALLOUT && frames == 1 && BControl == 3) blocks++;
    else if (CCode1 == CALLOUT && frames == 1 && BControl == 2 && textAt < 0) textAt = Itell();
  }
  if (!toText) return true;
  if (frames > 0 || blocks != 1 || drawings > 0 || textAt < 0) {
    back.restore();
    return false;
  }
  Iseek(textAt);
  Done = 0;
  return true;
}

static void omInitialize() {
  gNoteFrame = false;
  Om_InitOutFiles();
  om.activeCharFormat = nullptr;
  om.border.selected = -1;
  om.colourCount = Om_InitColorMap(om.colourTable);
  om.headerKind = om.footerKind = 0;
  om.rightTabPos = om.tabStart = 0;
  om.tabAlign = 0;
  om.tabType = 'p';
  om.tabFill = om.leader = ' ';
  om.tabsInEffectCount = 0;
  om.lastOutChar = 0;
  memset(&om.columns, 0, sizeof om.columns);
  om.support = om.openBlocks = 0;
  om.graphicFileCount = 0;
  om.bodyStarted = 0;
  om.hofUsage = 2;
  M().OmInitialize(dstUnits);
  auto page = [](long v) { return Om_ConvertValue(v, 1000, dstUnits[PAGEUNIT]); };
  auto graphic = [](long v) { return Om_ConvertValue(v, 1000, dstUnits[GRPHUNIT]); };
  portMaxWidth = page(8500);
  om.maxPageWidth = int32_t(page(11000));
  om.minBottomMargin = int32_t(page(500));
  om.minTextWidth = int32_t(page(1000));
  om.farLeft = int32_t(graphic(-12000));
  om.farLeftShift = -2 * om.farLeft;
  om.centreLeft = int32_t(graphic(-1000));
  om.centreShift = -om.farLeft;
  UnicodeFlag(UNI_NAMES);
  om.status = OMS_INIT;
  om.depth = 0;
}

// How nested passes ended (see Om_EndPass and Om_PassCut).
static bool passSourceEnd = false;
static bool passCut = false;

int Om_ReadInputLoop() {
  if (om.status & OMS_INIT) {
    om.depth++;
  } else {
    InitInBuf(1024);
    InitOutBuf(1024);
    if (!VdStreamHeadOk()) {
      ReportError(VD_ERR_TYPE);
      return ErrType;
    }
    omInitialize();
  }
  om.status |= OMS_FIRST_PARA;
  om.currentFont = om.defaultFont;
  om.writtenFormat = om.defaultFormat;
  bool endedAtSource = false;
  const bool outerSourceEnd = passSourceEnd;
  passSourceEnd = false;
  while (!Done && ErrType == 0) {
    int c = omGetIn();
    if (c < 0) {
      endedAtSource = true;
      break;
    }
    if (c == 0) {
      Om_ProcessControl();
    } else if (c == VIF_BACKSPACE) {
      M().OmProcessBS();
    } else if (c == VIF_PARAEND) {
      if (omMode(OMM_CFMT_RUN) && om.activeCharFormat &&
          M().OmCharFmtEnd(om.activeCharFormat, 1)) {
        om.activeCharFormat = nullptr;
        om.modeFlags &= ~OMM_CFMT_RUN;
      }
      Om_EndPara();
    } else {
      omUnget();
      Om_ProcessText();
    }
  }
  M().OmEndText();
  if (om.depth > 0) {
    om.depth--;
    // A pass that the source's end stopped, or whose closing record was the
    // source's last, leaves Done set: the last byte, read again, would be taken
    // for a record.
    const bool atEnd = endedAtSource || passSourceEnd;
    passSourceEnd = outerSourceEnd || atEnd;
    passCut = endedAtSource;
    Done = atEnd;
    return ErrType;
  }
  // A table the source ends inside is ended as its closing record would, so that
  // the module completes the document outside it; the source is cut.
  if (om.table && ErrType == 0) {
    ReportCutSource("inside a table");
    Om_EndTable();
  }
  M().OmTerminate();
  Om_FreeTable();
  Om_FormatsReset();
  stateStack.clear();
  Om_TextReset();
  Om_CloseAllFiles();
  return ErrType;
}

int Om_ReadInputNested() { return Om_ReadInputLoop(); }

void Om_EndPass() {
  if (Done) passSourceEnd = true;
  Done = 1;
}

bool Om_PassCut() { return passCut; }

int OmReadInput(OmCallbacks& module) {
  omModule = &module;
  return Om_ReadInputLoop();
}

static OmCallbacks* gMainModule = nullptr;
static int omProgramReadInput() { return OmReadInput(*gMainModule); }

int OmMain(int argc, char** argv, void (*initTran)(), OmCallbacks& module) {
  gMainModule = &module;
  return VdMain(argc, argv, initTran, omProgramReadInput);
}

void Om_ProcessControl() {
  prevControlPos = Itell() - 1;
  if (!omReadRecord()) return;
  Om_ParseControl();
}

// ---- Dispatch -------------------------------------------------------------------------

// The name of an X_REF or HYPERTXT record: its whole argument as a string. A value
// byte 0 before the name (the byte-and-string form some streams carry) is passed
// over, as no name starts with it.
static const char* linkName() {
  if (VifArgLength() <= 1) return "";
  return SControl[0] ? SControl : SControl + 1;
}

// Paragraph-property records that end an open paragraph first when the module
// asks for it (endsParaFirst) after a graphic frame in the paragraph.
static bool endsParagraph(uint8_t code) {
  switch (code) {
    case 0x21: case 0x22: case 0x23: case 0x24: case 0x40: case 0x41: case 0x42: case 0x43:
    case 0x50: case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x68:
    case 0x6A: case 0x6B: case 0x6C: case 0x6E: case 0x6F: case 0x78: case 0x88: case 0x89:
    case 0x8C: case 0xA1: case 0xD5: case 0xD8: case 0xD9: case 0xE0: case 0xE1:
      return true;
    default:
      return false;
  }
}

static void extendedControl() {
  switch (CCode2) {
    case SUPPORT:
      switch (BControl) {
        case 2: om.support |= 1; break;
        case 3: om.support |= 4; break;
        case 6: om.support |= 2; break;
        case 8: om.support |= 8; break;
        default: break;
      }
      break;
    case XLPATTRN:
    case XFPATTRN:
      Om_ParaControl();
      break;
    case CAPTION:
      if (BControl == 0) {
        if (Om_IsInCodeBlock(VIF_EXTENDED, CAPTION)) Done = 1;
        Om_ClearCodeBlock(VIF_EXTENDED, CAPTION);
      } else if (BControl == 1) {
        Om_SetCodeBlock(VIF_EXTENDED, CAPTION);
      } else if (BControl == 2) {
        om.position = om.writtenPage.inner ? om.writtenPage.inner : om.writtenPage.left;
        omCopy(om.requestedFont.name, "Times");
        omCopy(om.currentFont.name, "Helv");
        om.currentFont.size = 1200;
        if (om.requestedFont.size > 1000) om.requestedFont.size = 1000;
        Om_UpdateFont();
        om.writtenFormat.font = om.currentFont;
        om.status |= OMS_PARA_OPEN;
        om.status &= ~(OMS_FIRST_PARA | OMS_FORCE_PARA | OMS_FULL_FORMAT2 | OMS_COLUMNS_CHANGED);
        M().OmWriteParaAlignment(om.currentFormat.paraAlign, om.leader);
      }
      break;
    case 0x80:
      if (BControl != 2) om.modeFlags |= OMM_COLUMN_BREAK;
      break;
    case CFMTDEF:
      if (!VifIsZeroRecord()) Om_BeginFormatDef(SControl);
      else if (omMode(OMM_CFMT_DEF)) Om_EndFormatDef();
      break;
    case CFMTCALL:
      Om_CharFormatCall(!VifIsZeroRecord());
      break;
    default:
      break;
  }
}

static void tocMark() {
  uint16_t v = IControl;
  if (v == 1) {
    om.modeFlags |= OMM_TOC;
    memset(om.tocMark, 0, sizeof om.tocMark);
    return;
  }
  // Everything else, the closing value too, belongs to an open mark: a stray
  // close must not end a mark the module never began.
  if (!omMode(OMM_TOC)) return;
  if (v == 0) {
    M().OmEndTocMark();
    om.modeFlags &= ~OMM_TOC;
    return;
  }
  if (v & 0x8000) om.tocMark[1] = v & 0x0F;
  if (v & 0x4000) om.tocMark[0] = v & 0x7F;
  if (v & 0x1000) om.tocMark[2] = 1;
  if (v & 0x0800) om.tocMark[2] = 0;
  if (v & 0x2000) om.tocMark[3] = 1;
  if (v & 0x80) M().OmProcTocMark();
}

void Om_ParseControl() {
  bool paraBreak = om.endsParaFirst && om.frameEnded && !Om_IsInCodeBlock(FRAMETYP, 0);
  uint8_t code = CCode1;
  if (paraBreak && endsParagraph(code) && M().OmEndingCurrentPara(prevControlPos) == 100) return;
  if (Om_ParaControl() || Om_TableControl()) return;
  switch (code) {
    case DEFUNITS:
      if (BControl <= 13) {
        VdSetSrcUnit(DEFUNITS, BControl);
        srcTabUnits = BControl;
      }
      break;
    case FONTUNIT: case LINEUNIT: case PAGEUNIT: case TABSUNIT: case INDTUNIT:
    case GRPHUNIT: case TINTUNIT:
      if (BControl <= 13) {
        VdSetSrcUnit(code, BControl);
        if (code == TABSUNIT) srcTabUnits = BControl;
      }
      break;
    case COLSUNIT:
      // The record's 16-bit value is the width of a text column; as a unit
      // code (up to 13) it also sets the class's unit. Column widths are larger
      // than 13 in most units, so the width is taken whatever the code.
      if (BControl <= 13) VdSetSrcUnit(code, BControl);
      om.columnUnit = int32_t(Om_ConvertValue(int16_t(KvByteReader(Control, sizeof Control).le16At(3)),
                                              srcUnits[DEFUNITS], dstUnits[TABSUNIT]));
      break;
    case FONTATTR: case SUPERSUB: case UNDERSCR: case STRIKOUT: case MARKINS: case MARKDEL:
      Om_SetFontAttr(int(LControl), code);
      break;
    case FONTNAME:
      Om_FontFace(SControl);
      break;
    case FONTSIZE:
      M().OmFontSize(int16_t(IControl));
      break;
    case VDUNICOD:
      Om_ProcUnicode();
      break;
    case SPEC_UNI:
      Om_WriteSpecUni(IControl);
      break;
    case COLOR:
      Om_ColorRecord(uint32_t(LControl));
      break;
    case INT_CTRL:
      if (IControl == 0) M().OmEndIC_Def();
      else if (IControl == 100) M().OmEndDropCap();
      else if (IControl == 101) M().OmStartDropCap();
      break;
    case HIDE_BLK:
      if (Om_IsInCodeBlock(TBLOBJ, 0) && !Om_IsInCodeBlock(TBLCELL, 0)) {
        SkipControl();
      } else {
        bool hidden = LControl != 0;
        M().OmWriteHideBlk(int(LControl));
        om.modeFlags = hidden ? om.modeFlags | OMM_HIDDEN : om.modeFlags & ~OMM_HIDDEN;
      }
      break;
    case ANUMLPRE: case ANUMLSUF: case ANUMLDIS: case ANUMVAL: case ANUMREF: case ANUMBER:
    case ANUMDEF: case ANUMLEV: case ANUMSYM: case ANUMSET: case ANUMPRE: case ANUMSUF:
    case ANUMDIS:
      Om_AnumRecord(code);
      break;
    case X_REF: case XREFCONT:
      Om_ProcXref(linkName(), BControl, code == XREFCONT);
      break;
    case HYPERTXT: case HYPTCONT:
      Om_ProcHyper(linkName(), BControl, code == HYPTCONT);
      break;
    case ALEADER:
      om.leader = BControl;
      break;
    case FRAMETYP:
      if (LControl == 0) {
        Omgr_EndFrameInText();
        break;
      }
      if (!gNoteFrame && Om_IsInCodeBlock(FTNCONT, 0) && !Om_IsInCodeBlock(FRAMETYP, 0)) {
        if (passNoteFrame(true)) {
          gNoteFrame = true;
          break;
        }
      }
      if (!Om_IsInCodeBlock(FRAMETYP, 0)) Omgr_ProcessGraphic(1);
      else SkipControl();
      break;
    case CALLOUT:
      if (gNoteFrame && BControl == 0) {
        // The note's text ends: the rest of its frame is passed over.
        gNoteFrame = false;
        passNoteFrame(false);
        break;
      }
      if (BControl == 2) {
        if (omStatus(OMS_CALLOUT)) om.status |= OMS_CALLOUT_TEXT;
        else if (omStatus(OMS_TEXTBLOCK)) om.status |= OMS_TEXTBLOCK_TEXT;
        if (Om_IsInCodeBlock(FRAMETYP, 0)) {
          om.status &= ~(OMS_CALLOUT | OMS_TEXTBLOCK);
          M().OmgrStartGrTextContent();
        }
      } else if (BControl == 0) {
        if (Om_IsInCodeBlock(FRAMETYP, 0)) {
          M().OmgrEndGrTextContent();
          Om_EndPass();
        }
      } else if (Om_IsInCodeBlock(FTNCONT, 0)) {
        SkipControl();
      }
      break;
    case PAGEPROP:
      if (BControl >= 23 && BControl <= 26) M().OmSetUnderlineMode(BControl);
      break;
    case WIDOWLIM:
      om.currentFormat.widowLimit = BControl;
      break;
    case ORPHNLIM:
      om.currentFormat.orphanLimit = BControl;
      break;
    case TBLDEF:
      SkipControl();
      break;
    case FTNREFER:
      om.footnoteNumber = BControl;
      break;
    case FTNPOSIT:
      om.footnotePlacing = BControl;
      break;
    case FTNNUMB:
      om.footnoteNumbering = BControl;
      break;
    case HTML_TAG:
      M().OmWriteHTMLTag(SControl);
      break;
    case MERGTYPE:
      Om_InitializeText();
      M().OmWriteMerge(BControl);
      om.status |= OMS_TEXT;
      break;
    case DATEFORM: om.mergeFormats[0] = BControl; break;
    case TIMEFORM: om.mergeFormats[1] = BControl; break;
    case DATESEP: om.mergeFormats[2] = BControl; break;
    case TIMESEP: om.mergeFormats[3] = BControl; break;
    case TOC_MARK:
      tocMark();
      break;
    case SPECIALC:
      Om_SpecialChar(SControl);
      break;
    case PAGBREAK:
      M().OmPageEndPending();
      M().OmEndPage();
      if (om.page.width != om.writtenPage.width || om.page.height != om.writtenPage.height) {
        M().OmWritePageSize(om.page.width, om.page.height);
        om.writtenPage.width = om.page.width;
        om.writtenPage.height = om.page.height;
      }
      M().OmPageEndActivate();
      break;
    case PAGSOFT:
      if (omStatus(OMS_PARA_OPEN)) Om_WriteSpace();
      break;
    case HYPHMODE:
      om.currentFormat.hyphMode = BControl;
      break;
    case HYPHMAX:
      om.currentFormat.hyphLimit = BControl;
      break;
    case INDEXTOK:
      M().OmWriteIndexTok(BControl, VifArgLength() > 1 ? SControl + 1 : "");
      break;
    case FORMDEF:
      if (VifIsZeroRecord() && Om_IsInCodeBlock(FORMDEF, 0)) Om_EndFormatDef();
      else Om_BeginFormatDef(SControl);
      break;
    case FORMCALL:
      Om_UtilizeFormat(SControl);
      if (omStatus(OMS_START_AFTER_CALL)) {
        om.status &= ~OMS_START_AFTER_CALL;
        Om_StartPara();
      }
      break;
    case IPROGNUM:
      Progname = BControl;
      break;
    case PROGBLK:
      if (M().OmProcessProgBlk() == 0) SkipControl();
      break;
    case SECTION:
      // A writer whose sections carry their headers and footers tells the
      // ones of a section begun from the ones of the section before it.
      if (!VifIsZeroRecord()) om.sectionStarts++;
      break;
    case VIF_EXTENDED:
      extendedControl();
      break;
    default:
      break;
  }
}
