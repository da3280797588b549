// The Interleaf ASCII writers toil5 (versions 8.0 and 8.3) and toil (the older
// releases): one code base, the older writer chosen once at start (Early). The
// writer reads the intermediate stream, writes the body text into a temporary
// stream while it gathers the declarations (classes, fonts, colours, autonumber
// streams, master frames, headers and footers), and joins everything into the
// target at the end. Lengths are thousandths of an inch throughout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <cstring>

#include "ilautonum.h"
#include "vdio.h"

namespace oilw {

// Copies at most size - 1 bytes of src and terminates: names are cut to their
// fields the same way everywhere.
inline void OilCopy(char* dst, size_t size, const char* src) {
  size_t n = src ? strnlen(src, size - 1) : 0;
  memcpy(dst, src ? src : "", n);
  dst[n] = 0;
}

inline constexpr int kOilTabSlots = 30;
inline constexpr int kOilMaxTabs = 29;
inline constexpr int kOilNameMax = 83;     // source names of formats and tables
inline constexpr int kOilSaveLevels = 5;
inline constexpr int kOilMaxColours = 256;
inline constexpr int kOilMaxPoints = 600;

struct OilFont {
  char name[20];
  int size;    // points
  int attr;    // 0 plain, 1 italic, 2 bold, 3 bold italic
  int number;  // 0 while not numbered
  int face;    // index into the face table
};

struct OilComp {
  char name[20];      // output name
  char src[kOilNameMax + 1];  // source name, cut as every comparison cuts it
  int32_t spaceBefore, spaceAfter, leftIndent, rightIndent, firstIndent, lineSpacing;
  int32_t fontNum;
  uint8_t align, newPage, hyphMode, hyphMax;
  uint8_t script, underscore, strikeout, revision;
  int32_t tabCount;
  uint8_t tabsRelative;
  uint8_t tabKind[kOilTabSlots], tabFill[kOilTabSlots];
  int32_t tabPos[kOilTabSlots];
  int font;  // index into the font list
  char toc[20];
  uint8_t widow, orphan, allowWithin, allowAfter, straddle;
  int32_t colour;
};

struct OilPage {
  int32_t top, bottom, left, right, width, height, gutter;
  uint8_t orientation, columns, hyphenation, consecHyph, firstPage, numStyle;
  char prefix[16];
  int32_t startPage;
  int32_t stretch, shrink, frameStretch, lineStretch, depthBreak, depthNoBreak;
  uint8_t vertJust, feather, vertJustPages, balance, bleed, revBar;
};

struct OilProps {
  int32_t top, bottom, left, right;
  int32_t leftBlock, rightBlock, paraInd, hangInd, outdent;
  int32_t lmOffset, rmOffset, prevLmOffset, rightLimit, avgWidth;
  uint8_t leader, tabFill, tabChar;
  int fontUnit, tabUnit, indUnit, pageUnit, lineUnit;
  // Font state carried across a save.
  int savedPara;
  OilFont pendFont, currFont, nextFont;
  int savedFontIdx;
};

struct OilFrame {
  char name[20];
  uint8_t placement, align, shared, samePage, heightContents, widthContents;
  int32_t y, x, height, width;
  long contentsPos;
  uint8_t horRef, vertRef, anchor, wrap, clipping;
  int32_t clip[4];
  uint8_t sizeKind;
};

struct OilMarginTally {
  int32_t value;
  long start;  // 0 empty, -1 not current
  long total;
};

struct OilTag {
  std::string shortName, fullName;
};

struct OilRule {
  int visible, dbl, weight, colour, pattern, xpattern;
};

// Everything a run keeps; OilReset puts back the start values.
struct OilState {
  // Program variant.
  bool Early = false;        // toil
  int ilVersion = 50;        // toil5's target version
  int GraphVersion = 40;     // toil's target version
  bool BsFontsUsed = false, PsFontsUsed = false, DosVersion = false;
  int MaxCompName = 19;
  // Streams.
  FILE* TempFile = nullptr;
  FILE* TempFile2 = nullptr;
  FILE* TempFile3 = nullptr;
  int OutTemp = 0;
  int Column = 0;
  int LastChOut = 0;
  // Writer flags.
  int InParagraph = 0, InComponent = 0, NewComp = 0, InFormat = 0, StartingDoc = 0, TextStarted = 0,
      InDQuote = 0, CompsStarted = 0, decEnded = 0, Started = 0;
  int32_t XPos = 0, ExtraSpace = 0;
  int ilSupport = 0;
  int DefUnits = 2;
  int32_t TabColSize = 100;
  uint8_t DocProp[7] = {1, 0, 0, 1, 1, 1, 1};
  OilProps Prop{};
  int32_t StdRMaxPos = 0, LeftMargPos = 0, FirstLinePos = 0;
  int TextIndentSet = 0, LeftIndSet = 0, ParaIndSet = 0, HangIndSet = 0;
  int ColumnNumber = 0, ColumnMax = 0, ColumnType = 0, ColumnChange = 0, StartingCol = 0;
  int32_t ColumnStart = 0, ColumnWidth = 0;
  int32_t ilCols[20][2]{};
  uint8_t dateForm = 0, timeForm = 0, dateSep = 0, timeSep = 0;
  // Components.
  OilComp CompPropDef{}, CompPropPend{}, CompPropInit{}, CompPropCurr{}, CompPropStart{}, CompPropTemp{}, CompPropHOF{};
  std::vector<OilComp> Classes;
  std::vector<OilTag> Tags;
  int compID = 0, tagID = 0;
  int NewPage = 0, NewPageStarted = 0, NewPagePending = 0;
  int prevPcols = 1, currPcols = 1;
  // Pages.
  OilPage PagePropCurr{}, PagePropPend{};
  int32_t recvTop = 0, recvBottom = 0, recvLeft = 0, recvRight = 0, lastBottom = 0;
  OilMarginTally Tm[20]{}, Bm[20]{}, Lm[20]{}, Rm[20]{};
  long GraphLength = 0;
  int32_t hdrHeight = 750, ftrHeight = 750;
  // Fonts.
  std::vector<OilFont> FontList;
  OilFont NextFont{};
  int CurrFont = 0;  // index into FontList
  OilFont GraphFont{};
  int Monospaced = 0;
  int LastFontNum = -1;
  uint8_t FontNumMap[256]{};
  int NewFaceNum = 7, SymFontCount = 7;
  const char* FinalOutput = "ps";
  // Tabs.
  int TabPending = 0;
  int32_t StartTabPos = 0, EndTabPos = 0;
  int InTabDef = 0, TabsModified = 0, CenterWithTab = 0;
  int32_t CenterPos = 0, LeaderPos = 0;
  OilComp TabPropComp{};
  char xRefStr[1024]{};
  // Colours.
  uint8_t RgbMap[kOilMaxColours][3]{};
  int colorCount = 0;
  // Saved formatting state.
  struct Saved {
    OilComp pend, curr;
    OilPage pagePend, pageCurr;
    OilProps prop;
  };
  Saved SavedLevels[kOilSaveLevels]{};
  int PropsSaved = 0;
  // Merges, index, references.
  int InIndex = 0, StoringIndexToken = 0, IndexTokens = 0;
  long IndexTokenAddr[24]{};
  int xrActive = 0, xrUnsupported = 0, xrKind = 8, xrType = 1;
  char xrName[121]{};
  int htActive = 0, htType = 1;
  char htName[121]{}, htSecond[121]{};
  // Autonumbers and footnotes.
  IlAutoStreams Autos;
  int AutoLevel = 1, AutoRefType = 1, AutoRestart = 0, InAnumDef = 0, ACount = 0;
  char AutoTagName[20]{};
  int FTNval = 0, FTNnum = 0, FTNnumbered = 0, FTNstarting = 0, FTNused = 0, InFootnote = 0, ftnScan = 0,
      ftnIsFrame = 0, FTNposit = 0, FTNnumb = 0;
  uint8_t ftnSavedScript = 0;
  OilComp ftnSavedComp{};
  int32_t ftnSavedLm = 0, ftnSavedRm = 0;
  // Headers and footers.
  // The contents of each kind, in the order met (a WordPerfect document's
  // headers A and B on the same pages), and those of the kind being written.
  std::vector<VdStretch> HOFparts[9];
  std::vector<VdStretch> HOFcurParts;
  size_t HOFnextPart = 0;
  int HOFnum = 0, curVifHOF = 0, InHOF = 0, InHOFDef = 0, HOFstarting = 0, inHOFtext = 0, inHOFgraphic = 0,
      closingHOF = 0, HOFisFrame = 0, FirstHOFSaved = 0;
  OilFont HOFfont{};
  int32_t hofXoffset = 0, hofSavedLm = 0, hofSavedRm = 0;
  // The depth the graphics drawn in the header's frame reach: a text frame
  // opened again after them starts there, not over the text before them.
  int32_t hofTextY = 0;
  // Frames.
  OilFrame FramePropCurr{};
  std::vector<OilFrame> Masters;
  int InFrame = 0, FrameStarting = 0, InMasterFrame = 0, AtAnchor = 0, CellIsFrame = 0;
  long grHorOffset = 0, grVertOffset = 0;
  // Graphics.
  int Glevel = 1, Zvalue = 1;
  int32_t Points[kOilMaxPoints][2]{};
  int PointCount = 0;
  int32_t SplineSeg[kOilMaxPoints][5]{};
  int Border = 0, FillPattern = 0, xFillPattern = 13, xLinePattern = 13, Transparent = 1, Thickness = 0,
      LineStyle = 0, lineColor = 0, fillColor = 0, textColor = 0, backColor = 0, Closed = 0, Curved = 0,
      InSpline = 0, Rotation = 0, InObject = 0, InRoundRect = 0, StartingRoundRect = 0;
  int32_t DefWidth = 0, DefHeight = 0, RectWide = 0, RectHigh = 0, ArcWide = 0, ArcHigh = 0;
  int scale1 = 0, scale2 = 0;
  int ObjectFlag = 0, PolyFlag = 0, GroupFlag = 0, GroupStarting = 0, PolyStarting = 0;
  int inObjBorder = 0, currObjBdr = 0, bdrStyle = 0;
  int linkFmt = 0;
  std::string linkFile;
  int grUnderscore = 0, grOverBar = 0, grStrikeout = 0, microDocAlign = 0, CalloutAlign = 0;
  int inCaption = 0;
  // Images and EPSI.
  std::string ImFileName;
  int InImage = 0, InEpsi = 0, imageiscopy = 0;
  int32_t ImWidth = 0, ImHeight = 0, ImDepth = 0, ImLength = 0;
  int RasterID = 0, RasterFormat = 0, ImBreakCount = 0, imSizeStep = 0, imSpecStep = 0, LastRasterID = 0;
  // Call-outs and micro-documents.
  int32_t CalloutX = 0, CalloutY = 0;
  int CalloutFlag = 0, CalloutFontSet = 0, StartingCallout = 0, InCallout = 0, InMath = 0, calloutHasText = 0,
      calloutCols = 0, calloutDepth = 0;
  char CalloutFace[21]{};
  std::string SpecialCharName;
  OilPage MPage{};
  int32_t MicrodocX = 0, MicrodocY = 0;
  int MicrodocFlag = 0, MicrodocFlag2 = 0, StartingMicrodocument = 0, InMicrodocument = 0, mdocDepth = 0;
  int mdocReads = 0;  // nested reads of micro-document text under way
  // Nested-pass save area of ReadInput.
  // Tables.
  int InTbl = 0, TableNum = 0, InCell = 0;
  std::vector<std::string> Tables;
  int tblFriendly = 0;
  unsigned lossesReported = 0;  // the kinds of OilReportLoss already reported
  // toil's table footnotes.
  struct TblNote {
    char tag[81];
    int val, num, scan, isFrame;
    long pos;
  };
  std::vector<TblNote> tblFNs;
  int InTblFootnotes = 0, tblNoteIdx = 0;
};

extern OilState oil;

// Entry points of the two programs.
int Oil5ReadInput();
int OilReadInput();
void OilReset(bool early);

// Shared record and helper names of the writer's files.
int OilProcessInput();  // the record loop
int OilNestedRead();    // ReadInput as re-entered for a nested pass
// Reads on to the next record, passing over text bytes and Unicode runs; false
// at the end of the input or on an error.
bool OilNextRecord();
// Moves the input back to the start of the record just read.
void OilUnreadRecord();
void ProcessControl();
int ProcessText();
int WriteTextChar(int c);
void PutBackIn();
int32_t SetThousValue(int unitCode);
int32_t UnitValue(int unitCode);  // u(unit) of the current record
void OilEndInterleaf();

// Output layer.
// Appends what a temporary channel (1 to 3) holds to the target; drops all.
void OilCopyChannel(int channel);
void OilDropChannels();
void SetOutStd();
void SetOutTemp();
void SetOutTemp2();
void SetOutTemp3();
void PutOutCh(int c);
void PutOutString(const char* s);
void PutOutRun(const char* s, size_t n);  // n characters of text, no breaks
void PutLineEnd(int count);
void PutSpace();
void PutIndent();
void PutHardReturn();
void StartStreamCommand();
void EndStreamCommand();
void PutStreamString(const char* s);
void PutQuotedString(const char* s);
void PutNumOperand(long v);
void PutStrOperand(const char* s);
void PutDeclaration(int index);
void PutPropList(const char* const* names, int index);
void PutPropName(const char* name);
void PutNumVal(long v);
void PutNumOut(long v);
// Decimal digits of v into b (at least 24 bytes), terminated; returns the length.
size_t OilDecimal(char* b, long v);
void PutLongVal(long v);
void PutThous(long v, int mode);
void PutHexByte(int b);
void PutHex(unsigned long v, int bytes);
void PutOctChar(int code);
void SaveProperties();
void RestoreProperties();
void PutOutColor(uint32_t value);
int Oil5GetColorIndex(int r, int g, int b);
// What a full table of the writer leaves out goes to the message file, once a
// kind, and the conversion goes on.
enum OilLoss : unsigned { kLossTableNotes = 1, kLossMasterFrames = 2, kLossAutonumbers = 4, kLossPoints = 8 };
void OilReportLoss(OilLoss kind);
// A coordinate, size or angle from the stream, kept within 2^28 either way so
// that the sums and products of the drawing code stay within 32 bits.
inline int32_t OilCoord(long long v) {
  constexpr long long kLimit = 1LL << 28;
  return int32_t(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}
void Oil5WriteColorMap();
extern const char* const kOilDeclarations[20];

// Components and pages.
void BeginFormat();
void EndFormat();
void UseFormat(const char* name);
const OilComp* Oil5ComponentSearch(const char* src);
void Oil5NameComp(char* dst, const char* src);
std::string OilShortTag(const char* full, size_t limit);
void PutCompCall();
void Oil5WriteComponents();
void StartPara();
void EndPara();
void EndLine();
void StartText();
void EndPage();
void EndDeclarations();
void PutCompProp(int index);
void CheckMarginUsage();
void SetPageProperties(int b);
void SetVertProperties(int b);
void Oil5WritePageDefinitions();
void Oil5WritePageProp(int index);
void PutOutSpacing(int32_t v);
void PutOutBegSpacing(int32_t v);
void PutOutEndSpacing(int32_t v);
void PutImmedSpaceCode(int32_t v);
void PutOutAlign(int k);
void SetLeftIndents();
void PutOutLTextInd(int32_t pos);
void PageRecord(int code, int32_t v);
void PutLengthLine(const char* name, int32_t v);

// Fonts and characters.
void SetPsFonts();
void SetCxFonts();
void PutOutFace(const char* name);
void PutOutSize(long v);
void PutOutAttr(int b);
void PutOutScript(int b);
void PutUnderscore(int b);
void PutStrikeout(int b);
void PutOutFntColor(int index);
void SetCurrFontPtr();
void CheckFontProps(OilFont& f);
void SetColThous();
void PutFontCode();
void PutFontNumCode(int n);
void PutFontPropLine();
void PutFontDefinitions();
void PutOutGraphFace(const char* name);
void PutSpecString(const char* name);
void PutOutSpecCh(int code);
void PutSpecChar(int code);
void PutVifExtChar(int b);
void OilWriteSpecUni(int value);
const char* OilFaceName(int face);
const char* OilGraphName(int face);
int OilFaceCount();
int OilLookupFace(const char* name);  // -1 when the name map has no such name

// Merges, index entries, references, Unicode.
void PutMergeCode(int kind);
void PutIndexToken();
void PutOutIndexTokens();
void ProcXRef(const char* s, int b, bool cont);
void ProcHyperText(const char* s, int b, bool cont);
void OilProcUnicode();
void DoCellCont();

// Tabs.
void SetTab(int code);
void PutTabStream(int32_t pos);
void EndPendingTab();
void ClearTabDef();
void StartTabDef();
void EndTabDef();
void SaveTabs();
void RestoreTabs();
int CompTabDefs(const OilComp& c);
void CheckTabUsage();
void PutTabPropLines();
int32_t FixTabVal(int32_t pos);
void DefaultTabs(OilComp& c);

// Frames, notes, headers and footers.
void SetFrame();
void SetGroup();
void SetFrameProperties(int b);
void FramePlacement(int b);
void BeginFrame();
void DescribeFrame();
void PutFrameDefinitions();
void ProcessCellFrame();
void StartTextFrame(int32_t w);
void ContinueTextFrame(int32_t w);
void EndTextFrame();
void ProcessAutonumber(int code);
void PutAutonumDefinitions();
void PutFootnoteNum();
void BeginFootnote();
void EndFootnote();
void StartFootnote();
void BeginHOF(int kind);
void EndHOF();
void PutHOFDefinitions();
void CloseHofText();
void ReopenHofText();
void WriteTblFootnotes();
void RecordTblFootnote();

// Graphics.
int ProcessGraphics();
void EndFrame();
void PutOutGrColor(int index, uint32_t usage);
void BeginGroup();
void DescribeImage();
void DescribeEpsi();
void BeginCallout();
void ProcessCalloutText(int c, int origin);
void EndCallout();
void BeginMicrodocument();
void ProcessMicrodocumentText(int origin);
void EndMicrodocument();
void MicrodocEnd();  // the end record of a micro-document met by the text loop

// Tables.
void ProcessTable();
void Oil5tblWriteTblMasters();
void PutOutTblColor(int index, uint32_t usage);

// The micro-document text loop leaves by this exception, caught where the
// graphics code started it.
struct OilMicrodocReturn {};

}  // namespace oilw
