// The Word for Windows 6 writer of the conversion kit (toww6): reads the kit's
// stream and writes a plain Word 6 binary document (file information block at
// offset 0, text from offset 768, then the property pages, style sheet,
// section, note, header, font and field tables). The text-output layer and the
// writer support routines (wwtext.cpp) are the family's: the other Word-family
// writers vary them through WwHooks and WwParams instead of copying them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ww6 {

// ---- The writer family's text layer (wwtext.cpp) ----

// What a family writer plugs into the shared routines.
struct WwHooks {
  void (*putChpCode)() = nullptr;   // pending character properties out
  void (*putParStart)() = nullptr;  // opens a paragraph (its properties out)
  void (*getAutoNum)(int code) = nullptr;  // an autonumber record met by the look-ahead
  int (*frameIsPic)() = nullptr;    // a frame met by the look-ahead
};

// Family parameters: what differs between the writers' builds.
struct WwParams {
  int paraEnd = 13;     // paragraph mark
  int cellEnd = 7;      // cell mark
  int lineBreak = 11;   // line break inside a paragraph
  int tabChar = 9;
  int lookAhead = 4000; // bytes the paragraph look-ahead may scan
  bool anumDefsAhead = false;  // the look-ahead hands number definitions to getAutoNum too
  int fontBase = 1440;  // TabColWid base of fonts 0 to 2 and 7 (others 1200)
  size_t maxFonts = 30; // fonts the font table lists; later ones use font 0
  size_t fontName = 32; // characters of a font name kept
  int markLead = -1;    // written before every paragraph or cell mark when not -1
  bool chpBeforeMark = true;  // pending character properties go out before a mark
};

struct WwTab {
  int fill = 0, pos = 0, kind = 0;
};
inline constexpr int kTabSlots = 50;

struct WwSaved {
  int LtMargin, RtMargin, TopMargin, BotMargin, PageLength, PageWidth, LineSpacing;
  int Lindent, Rindent, Pindent, Hindent;
  int Alignment;
  int Italic, Bold, UnderScore, DoubleUnderScore, SuperScript, SubScript, StrikeOut, BoldItalic;
  int PointSize;
  WwTab tabs[kTabSlots];
  int OPos, CrFlag, TabPtr, TabColWid;
};

// Input: the byte source of the current pass (the stream, a note or a header
// story), read whole so that look-ahead and nested passes move by offsets.
struct WwInput {
  const uint8_t* data = nullptr;
  long len = 0;
  long pos = 0;
};

struct WwState {
  WwHooks hooks;
  WwParams params;
  WwInput in;
  int Done = 0;

  // The current record.
  int CCode1 = 0, CCode2 = 0;
  uint8_t Control[260] = {};  // zero behind the argument: SControl ends there
  int controlUsed = 0;        // bytes of Control the last record filled
  int BControl = 0;
  int IControl = 0;  // 16-bit, signed
  int32_t LControl = 0, YControl = 0;
  std::string_view SControl;  // the argument as text, inside Control
  int uniState = 2;  // 0: Unicode runs are skipped as they are met
  bool uniOpen = false;

  // Units.
  int FontUnits = 4, LineUnits = 7, PageUnits = 2, TabUnits = 2, IndUnits = 2;

  // Column model and text.
  int OPos = 1, ColTwips = 144, TabColWid = 144, LastCol = 60;
  int CrFlag = 1, ParStartOn = 0, CellMarkNeeded = 0, NegIndent = 0;
  int wordVis = 0;  // columns of the open word
  int FirstQuote = 1;
  int32_t MswCount = 768;
  std::vector<uint8_t> text;  // text not yet flushed to the target
  long textFlushed = 0;        // bytes of text already in the target
  int lastByte = -1;           // the last text byte written

  // Tabs.
  WwTab TabArray[kTabSlots], TabArrayMaster[kTabSlots];
  int TabPtr = 0, TabFillCh = 0, TabSpecial = 0, TabDecimal = 0, DefineTabs = 0, TabDataWid = 0;

  // Attributes.
  int Bold = 0, Italic = 0, BoldItalic = 0, UnderScore = 0, DoubleUnderScore = 0;
  int SuperScript = 0, SubScript = 0, StrikeOut = 0, StrikeChar = '-';
  int PointSize = 1200, FontNumb = 0, ChpChange = 1;
  std::vector<std::string> FontList;

  // Paragraph and page state.
  int Alignment = 0, SaveAlignment = 0, AlignLeaderCh = ' ';
  int Lindent = 0, Rindent = 0, Pindent = 0, Hindent = 0;
  int LtMargin = 1800, RtMargin = 10440, TopMargin = 1440, BotMargin = 14400;
  int PageLength = 15840, PageWidth = 12240, LineSpacing = 240;
  int InnerMargin = 0, OuterMargin = 0;
  int InCallout = 0, Header = 0, Footer = 0, Footnote = 0, InColumn = 0;
  int InFormDef = 0;  // a style definition is being read: no text is written
  int AnumInPara = 0;

  WwSaved SaveProps[10] = {};
  int SavePropIdx = 0;
};

extern WwState W;

void FlushText(bool all);  // text to the target; all: everything, else all but the tail

// Text output. Every text byte passes these: they are inline.
inline constexpr size_t kTextFlush = 1 << 16;
inline void TextByte(int c) {
  W.text.push_back(uint8_t(c));
  W.lastByte = c & 0xFF;
  if (W.text.size() >= kTextFlush) FlushText(false);
}
// A character that takes a column.
inline void PutChar(int c) {
  if (W.InFormDef) return;
  TextByte(c);
  W.OPos++;
  W.wordVis++;
  W.MswCount++;
}
// A control character: no column.
inline void PutCodeCh(int c) {
  TextByte(c);
  W.MswCount++;
}
void PutCode(const char* s);
void PutAscString(const char* s);
void PutWord();
void PutLine();
void DecAscWord(int count);
void ResetOPos();
void PutHardCr();
bool TextEndsWithParaMark();  // the last text byte is a paragraph mark (not a cell's)
void PutLineFeed();
void PutTab(int kind);
void PutTabSpace(int column);
void PutAlignment();

// State and conversion.
int SetColumnValue(int unit);
int SetFontValue(int unit);
int FixTabCol(int position);
int SetTwips(int unit);  // the current record's value in twips
void GetMargin(int& margin);
void GetTabDef();
void SetUnits(int code);
void PutPlainRun();  // the byte just read and the plain characters (32 to 127) behind it   // the unit records (00 to 06)
void TabRecord(int code);  // the tab records 76 to 7A: width, fill, definition, clearing, character
void PutTabDef(int kind);
void SetTabAhead(int position, int kind);
void LookAheadTab();
bool LookAheadActsOn(int code);  // whether LookAheadTab does anything with a record of the code
void StartPara();
int FindTabLength(int kind);
int FindNextTab();
void PutFontAttr();
void PutFontName();
void PutFontSize();
void PutSpacing();
void PutSuperSub();
void PutUnderScore();
void PutStrikeOut();
void InitOutDefaults();
void KillIndents();
void KillAlignment();
void CancelAttributes();
void SaveAttributes();
void RestoreAttributes();
void SaveMargins();
void RestoreMargins();
void SaveFlags();
void RestoreFlags();
const char* GetDigit(int number);
void PutRoman(int number, char* out);
void PutAlpha(int number, char* out);
void MakeLower(char* s);

// Input of the current pass.
// The next byte, -1 (and Done) at the end.
inline int GetB() {
  if (W.in.pos < W.in.len) return W.in.data[W.in.pos++];
  W.Done = 1;
  return -1;
}
// The next byte without reading it, -1 at the end.
inline int PeekB() { return W.in.pos < W.in.len ? W.in.data[W.in.pos] : -1; }
long Itell();
// The whole source into `source`, which becomes the input of the pass; error
// 8 when it does not begin with the stream head. Returns the error code.
int LoadStream(std::vector<uint8_t>& source);
void Iseek(long pos);
// The position of the first record or paragraph mark (byte 0 or 13) from
// `from`, or `limit`.
long ScanToRecordOrMark(const uint8_t* p, long from, long limit);
// The end of a run of plain characters (32 to 127) from `from`; `space` gets
// the position of each blank in it, in order.
template <class Space>
inline long ScanPlainText(const uint8_t* p, long from, long limit, Space space) {
  long i = from;
  for (; i < limit && uint8_t(p[i] - 32) < 96; i++)
    if (p[i] == ' ') space(i);
  return i;
}
int FetchControl();  // the record after a 00 byte; its code
void SkipControl(int code);
// For a format without tables: a table's cells' text stays, each cell ending
// its line (`cellEnd` when the line holds text), and the loss is said once.
// True when the record was a table's opening or a cell's end.
bool TableAsCellLines(int code, int value, bool lineHasText, void (*cellEnd)());
int GetUnicodeUnit();  // next unit of an open run, 0 at its end
void SkipUnicodeRun();

// ---- The Word 6 writer (ww6*.cpp) ----

struct Pap {
  int istd = 0, jc = 0, pcVert = 0, pcHorz = 0, nLvlAnm = 0, fSideBySide = 0;
  int dxaRight = 0, dxaLeft = 0, dxaLeft1 = 0, dyaLine = 0, dyaBefore = 0, dyaAfter = 0;
  int fInTable = 0, fTtp = 0, dxaAbs = 0, dyaAbs = 0;
  int brc[4] = {};  // top, left, bottom, right
  int shd = 0, itbdMac = 0;
  int rgdxaTab[50] = {};
  int rgtbd[50] = {};
};
bool SamePapTabs(const Pap& a, const Pap& b);

inline constexpr int kChpSize = 19;
struct StySlot {
  std::string name;
  uint8_t chp[kChpSize] = {};
  bool papSet = false;        // the slot holds properties
  Pap pap;
  bool done = false;          // the style pass turned the slot into exceptions
  int mark = 0;               // Word 2: 255 less the level of a number placed in the style's paragraphs
  std::vector<uint8_t> papx;  // istd and sprms
  std::vector<uint8_t> chpx;  // sprms
};

// The runs of the open page. The run buffers are kept from page to page.
struct FkpPage {
  std::vector<int32_t> fcs;
  std::vector<std::vector<uint8_t>> runs;  // PAPX (cw first) or CHPX (cb first; empty: none)
  size_t nruns = 0;                        // runs in use
  int used = 1;
  void add(int32_t fc, const std::vector<uint8_t>& run) {
    fcs.push_back(fc);
    if (nruns == runs.size()) runs.emplace_back();
    runs[nruns++].assign(run.begin(), run.end());
  }
  std::vector<uint8_t>& last() { return runs[nruns - 1]; }
  void reset() {
    fcs.clear();
    nruns = 0;
    used = 1;
  }
};

struct BinTable {
  std::vector<int32_t> fcs{768};
  std::vector<int> pns;
  int pages = 0;
};

struct Ww6 {
  // Temporary files.
  FILE* ChpFile = nullptr; char ChpName[1024] = {};
  FILE* PapFile = nullptr; char PapName[1024] = {};
  FILE* FtnFile = nullptr; char FtnName[1024] = {};
  FILE* SepFile = nullptr; char SepName[1024] = {};
  FILE* HedFile = nullptr; char HedName[1024] = {};
  FILE* StyFile = nullptr; char StyName[1024] = {};
  FILE* FieldPosFile = nullptr; char FieldPosName[1024] = {};
  FILE* FieldTypeFile = nullptr; char FieldTypeName[1024] = {};

  std::vector<uint8_t> source;  // the main stream, read whole when it cannot be mapped
  void* mapped = nullptr;       // the main stream mapped from its file
  size_t mappedLen = 0;

  // The format written: Word 6, or Word 2 with its smaller file information
  // block, CHP prefixes, one-byte PAPX offsets and 6-byte section descriptors.
  bool ww2 = false;
  int32_t fcMin = 768;  // where the text starts: the base of every CP
  int MaxCells = 20;    // cells a table row holds
  int FirstUserSlot = 10;  // the first style slot a definition may take
  int32_t Fsize[16] = {};
  int FileEnd = 0, WordFileDone = 0, DocStarted = 0;
  int storyPass = 0;  // 0 main text, 1 notes, 2 headers and footers

  // Properties.
  Pap pap, prevPap, styPap;
  uint8_t chp[kChpSize] = {}, chpBase[kChpSize] = {}, chpStyle[kChpSize] = {};
  bool firstRun = true;
  FkpPage papPg, chpPg;
  BinTable papBin, chpBin;
  int ParStartSpace = 0, ParEndSpace = 0;
  int ParaBord[4] = {}, ParaBordMid = 0, LastParaMid = 0;
  int ParaBordSide = 0, ParaBordType = 0, ParaBordWid = 0, ParaShadow = 0, InParaBorder = 0;
  int ParaShade = 0, LineColorIndex = 0, FillColorIndex = 0, BackColorIndex = 15, TextColorIndex = 0;
  int HiddenText = 0, fFldVanish = 0, fSpecial = 0, LangId = 0, InPicture = 0;
  int RindentInForce = 0;

  // Tables.
  int InTable = 0, InTableDef = 0, InTableRow = 0, InTableCell = 0, InTableRule = 0;
  int NumCells = 0, TblNum = 0, TblIndent = 0, TblAlign = 0, TblHeader = 0, TblTitle = 0, TblHigh = 0;
  int CellStrad[33] = {}, CellWidth[33] = {}, CellShade[33] = {};
  int CellBord[4][33] = {};
  int BordSide = 0, BordType = 0, BordWid = 0;
  int rowEndPara = 0;
  int32_t cellStart = 0;  // MswCount where the open cell began
  int32_t tableEnd = -1;  // MswCount where the last table ended

  // Styles.
  std::vector<StySlot> Sty;
  int StyCode = 0, StyNext = 10, InStyleFile = 0;
  std::string StyleName;
  // The last style a paragraph named, as its call gave it, and what it mapped to
  // while StyNext styles were defined.
  std::string LastStyleCall, LastStyleName;
  int LastStyleNext = -1, LastStyleCode = 0;

  // Sections.
  int SepChange = 1, BreakCode = 0, SectionOn = 0, WereColumns = 0, PageOrientation = 0;
  int FrameMargins = 0, FacingPages = 0, SepHadAnums = 0;
  std::vector<int32_t> SepCp;
  struct Sed { int32_t fcSepx; };
  std::vector<Sed> SepFp{{0}};
  std::vector<uint8_t> sepStage;          // the sprms of the SEPX being built
  std::vector<int32_t> SepAdjust;         // padding before each SEPX in the target
  int32_t SepLength = 0;
  int SepNums = 0;
  int refSepEndNote = 1;
  int NumCols = 0, ColArrPtr = 0, ColumnType = 0;
  int ColArray[10][3] = {};

  // Headers, footers, footnotes.
  // A story of a kind the section already has (WordPerfect's two headers on the
  // same pages) is `joined`: its text goes on in the first one's, as Word has one
  // story of each kind a section. `everyPage`: the stream gave it for every page.
  struct Hed {
    long pos;
    long len;
    int type;
    bool joined = false;
    bool everyPage = false;
  };
  bool HedJoining = false;  // the header pass is in a joined story
  std::vector<Hed> heds;
  size_t LastHedNum = 0;
  int HedCur[7] = {};
  int HedOddOnly[7] = {};  // the odd header or footer of the section is for odd pages only
  std::vector<int32_t> HedText;
  int WereHeds = 0;
  std::vector<int32_t> FnMark, FnText;
  int FntNumber = 0, WereFtns = 0, FootnoteStarting = 0;

  // Pictures.
  struct Frame {
    int halign = 0, valign = 0, anchor = 0, vref = 0, href = 0, wrap = 0;
    int32_t x = 0, y = 0;
    int isPic = 0;
  } Pic;
  int picStopCode = 0, picStopValue = 0;  // the record at which FrameIsPic decided
  std::vector<int> TextPic, FtnPic, HedPic;
  int NumGraphics = 0;
  std::vector<int32_t> GraphPos;

  // Fields.
  int32_t lastFieldCp = 0;
  int fieldCount = 0, fldBytes = 0;
  int storyCount[3] = {}, storyBytes[3] = {};  // main, footnote, header
  int HadFields = 0;
  int InIndex = 0;
  std::string DateString, TimeString;

  // Autonumbers.
  struct AnLevel { int nfc = 0, start = 1, current = 1, display = 2; char pre[3] = {}, suf[3] = {}; };
  struct AnStream { std::string name; int level = 1; AnLevel lv[10]; int uses = 0; };
  std::vector<AnStream> AutoPropList;
  AnStream AutoPropCurr;
  int AutoCurrent = 0, AutoLevel = 0, PrimaryAnum = 0, LegalAnum = 0, InAnumDef = 0;
  int InAnumVal = 0, AutoRestart = 0, recLevel = 1;
  uint8_t Anld[52] = {};
};

extern Ww6 M;

// The Word for Windows 2 variants (ww2*.cpp): the Word 6 routines hand over to
// them when M.ww2 is set.
void Ww2PutChpCode();
void Ww2UpdateChpPage(const std::vector<uint8_t>& prefix);
void Ww2Papx(Pap& p, bool styleWriting);
void Ww2UpdatePapPage(const std::vector<uint8_t>& papx);
void Ww2PutSep(int bkc, int ccolM1, int grpf, bool titlePage);
void Ww2UpdateSep();
std::string Ww2StyleName(const std::string& name);
void Ww2PutOutStyPage();
// The autonumber streams of the older Word writers (wwanum.cpp): `listed`
// streams kept; numbers as fields or as text.
void AnumRecord(int code);
void AnumReset(size_t listed, bool fields);
// The level of the last level record (255 when none came).
int AnumLastLevel();
// Word 2's paragraph look-ahead over the number records: a number placed marks
// the paragraph's style.
void Ww2LookAheadAnum(int code);
bool Ww2Control(int code);  // a record Word 2 handles its own way; false: as Word 6
void Ww2Init();
struct Ww2Layout {  // where the assembly put each part of the file
  int32_t endMain = 0, ftnLen = 0, hedLen = 0, ccpText = 0, ccpFtn = 0, ccpHdd = 0;
  int32_t sty = 0, styLen = 0, ftnRef = 0, ftnRefLen = 0, ftnTxt = 0, ftnTxtLen = 0;
  int32_t sed = 0, sedLen = 0, hdd = 0, hddLen = 0, hddEnd = 0;
  int32_t binChp = 0, binChpLen = 0, binPap = 0, binPapLen = 0, ffn = 0, ffnLen = 0;
  int32_t fld[3][2] = {}, fieldsEnd = 0, dop = 0, cbMac = 0;
  bool fields = false, pics = false;
  int pnChp = 0, pnPap = 0, cpnChp = 0, cpnPap = 0;
};
void Ww2WriteFib(uint8_t* fib, const Ww2Layout& L);
std::vector<uint8_t> Ww2FontTable();

int ReadInput(bool ww2 = false);  // ww2: a Word for Windows 2 document
void InitMsw();
void InitMswVars();
// The records and text of the source up to `end` (its end when -1).
void ProcessStructure(long end = -1);
void ProcessControl();
void EndMsw();

// Properties.
void PutParStart();
void PutSpecialRun(int ch);  // one character with the special-character property in its own run
void OpenForText();  // the paragraph open and its character properties out
void PutPapCode();
void FillPap(Pap& p);
void SetParaColumn();  // the output column where the paragraph's text starts
// The frame position, border and shading sprms of a PAPX against the style's;
// `always` writes the borders even when they equal the style's.
void FrameBorderSprms(std::vector<uint8_t>& x, const Pap& p, const Pap& s, bool styleWriting, bool always = false);
void CellMerges(int cells, int* merge);  // merge flags of cells 1 to cells
void TabSprm(std::vector<uint8_t>& x, const Pap& p, const Pap& s);
void PutChpCode();
void UpdatePapPage(const std::vector<uint8_t>& papx);
void PutOutPapPage();
void UpdateChpPage(const std::vector<uint8_t>& chpx);
void PutOutChpPage();
int rgb_to_14(double r, double g, double b);
int TextColor(int index);
void ProcessMargins(int code);
void SetLastCol();
void PutParaBorder();
void PutTableRow(int on);
void PutTableCell(int on);
void PutTableBorder();
void InitTable();
void DeleteCr();
void PutPattern(int value);
void PutColor();
void PutTblProp(int value);
void WriteTempFile(FILE* file, const void* data, size_t length);

// Sections, notes, headers, pictures.
void PutSep();
void UpdateSep();
void PutSepAnums();
void PutColRecord(int code);
void PutHeaderFooter();
void PutEndHeader();
void PutOutHeader();
void PutFootnote();
void PutEndFootnote();
void PutOutFootnote();
int FrameIsPic();
void InitPic();
void SkipRestOfFrame();
void SkipFrameGroup();
void GetPicOrder(std::vector<int>& order);
FILE* GetWmfFileName(int number, std::string& name);
void PutPageBreak(int value);

// Styles.
void GetStyleName(bool defining);
void GetStyleNum();
void PutOutStyPage();
std::string RewriteStyleName(const std::string& name);
int StyIstd(int slot);

// Fields, autonumbers, named characters.
void InitFldFkp();
void PutFieldType(int ch, int type);
void PutFieldCode(int ch);
// result: a character shown as the field's result (-1: none).
void PutOutField(int type, const std::string& text, int result = -1);
void PutOutFieldResult(int type, const std::string& code, const std::string& result);  // a field with its result text
void PutOutFieldPage(int32_t& pos);
extern int32_t gFldRange[3][2];  // field tables of the main, header and footnote stories
void NoteFieldStory(int story);
void GetAutoNum(int code);
void PreProcessAnums();
void PutMswIndex();
void WriteTocMark();
void PutNamedChar(const char* name);
void PutExtendedChar(int byte);
void PutMerge(int value);
void PutDateForm(bool date, int value);
int GetSymSizeWw(int format, int value);

// Little-endian helpers.
inline void Le16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x & 0xFF));
  v.push_back(uint8_t((x >> 8) & 0xFF));
}
inline void Le32(std::vector<uint8_t>& v, int32_t x) {
  for (int i = 0; i < 4; i++) v.push_back(uint8_t((uint32_t(x) >> (8 * i)) & 0xFF));
}
inline void Put16(uint8_t* p, int x) {
  p[0] = uint8_t(x & 0xFF);
  p[1] = uint8_t((x >> 8) & 0xFF);
}
inline void Put32(uint8_t* p, int32_t x) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t((uint32_t(x) >> (8 * i)) & 0xFF);
}

}  // namespace ww6
