// The state tofr5's writer keeps through a run and the functions its parts
// call in one another, private to the writer (mifw*.cpp): one definition of
// each in mifwcore.cpp, which also sets them back for every document.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mifwcolor.h"
#include "mifwgraph.h"
#include "mifwout.h"
#include "mifwriter.h"
#include "vdfontnames.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdscan.h"
#include "vdstream.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

namespace mifw {

constexpr size_t kTagMax = 119;       // printable characters of a format tag
constexpr size_t kTagArea = 120;      // the tag's characters, its "_" included
constexpr size_t kMaxPgfFormats = 1000;
constexpr size_t kFamilyMax = 63;

extern int FrameVer;
// 1 while the earlier generation of MIF (versions 1.00 to 3.00 and on) is
// written: no character formats, and statements gated by the version.
extern int Earlier;

// Whether the version is one of the first generation's before 2.00, whose
// special spaces, hyphens and tabs have codes of their own.
inline bool Below2() { return Earlier && FrameVer < 200; }
inline const char* Before2(const char* code, const char* early) { return Below2() ? early : code; }

extern int glImageEmbed, glTocList;
extern int DefUnits, FontUnits, LineUnits, PageUnits, TabUnits, IndUnits;
extern int InPara, InString, InPLine, InDQuote, firstFlow, Finishing;
extern int SkippedGroups;  // groups of kinds this writer does not put out

struct Font {
  // The fields that change most often come first: fonts that differ mostly
  // differ there, and the byte compare stops early.
  int size = 1200;  // hundredths of a point
  int weight = 0, angle = 0, underline = 0, strike = 0, script = 0, changeBar = 0;
  int psIndex = 0;  // the family's plain face in PostScriptNames
  char family[kFamilyMax + 1] = "Times";
  char color[kColorTagMax + 4] = "Black";  // rounded up: the record has no padding
  char tag[kTagArea + 8] = "";  // the character format's name; rounded up like the colour
  // The names are kept zero-filled behind their end, so that fonts compare as
  // the bytes they are.
  bool operator==(const Font& o) const { return memcmp(this, &o, sizeof o) == 0; }
  using Name = char[kColorTagMax + 4];
  static void setName(char* dst, size_t size, const char* name) {
    memset(dst, 0, size);
    if (size) memcpy(dst, name, strnlen(name, size - 1));
  }
};
static_assert(std::has_unique_object_representations_v<Font>, "fonts compare byte by byte");
static_assert(offsetof(Font, family) == 32, "the hash reads the fields before the names as four words");
extern Font FntDefault, FntCurr, FntPend;
// Moves on whenever the pending or current font may have changed (after every
// record); the fonts are compared again only then.
extern unsigned FontGen;

constexpr int kTabStops = 39;  // MIF's paragraphs take no more

struct Pgf {
  char tag[kTagArea + 1] = "Vd_Body";
  int lind = 0, find = 0, rind = 0, align = 0;
  int spBefore = 0, spAfter = 0, leading = 0;  // twips
  int withPrev = 0, withNext = 0;
  int placement = 0, lineSpacing = 1, blockSize = 1, hyphenate = 0, hyphenMax = 0;
  int ntabs = 0;
  int cellAlign = 2, cellAlignSet = 0;  // "Top", "Bottom", "Middle"
  // The indents as the records give them: block left, first line, the lines
  // after the first (hang). The text's lines start at the larger of hang and
  // block left, its first line at the larger of first line and block left.
  int hang = 0;
  int leftIndent() const { return std::max(hang, lind); }
  int firstIndent() const { return std::max(find, lind); }
  // The record's indents derived back from those it states (after a format
  // is called): a left indent beyond the first line's is a hanging indent.
  void resetIndents() {
    const int l = leftIndent(), f = firstIndent();
    if (l > f) lind = f, hang = l, find = 0;
    else if (l < f) lind = l, find = f, hang = 0;
    else lind = l > 0 ? l : 0, find = hang = 0;
  }
  int tabX[kTabStops] = {};
  uint8_t tabType[kTabStops] = {};
  uint8_t tabLeader[kTabStops] = {};  // the fill character before the stop, 0 none
  Font font;
};
extern int InTabDef;
extern Pgf PgfDefault, PgfPend;
// The paragraph formats: those defined by the stream and those called. Only
// used ones reach the catalog; a used one keeps its definition.
struct PgfEntry {
  Pgf pgf;
  bool used;
};
extern std::vector<PgfEntry> pgfLL;
extern int InFormat;
extern int preFmtPgfPlace;
extern int LineSpaceSize;  // twips from one line to the next, 0 while not given

struct Page {
  int width = 8500, height = 11000, lmargin = 1000, tmargin = 1000, rmargin = 1000, bmargin = 500;
  int columns = 1, gap = -1;  // the body page's columns; the gap 250 while none is given
};
extern Page PagCurr;
extern int currPcols;  // the columns the text stands in now
// The stream's column text: the column the text continues in (0 outside column
// text), whether the last change began column text, whether a change waits for
// the next paragraph, and the columns' type (0 for columns that snake).
extern int ColumnNumber, newColumns, ColumnChange, ColumnType;
// Page numbering and sides: the first page's number, the number style (index
// into "Arabic", "UCRoman", "LCRoman", "UCAlpha", "LCAlpha"), two-sided with
// the first page left or right, and where change bars stand.
extern int PageSizeSet;  // the first paragraph fixes the page's margins
// The body page takes margins of half an inch once the stream states its own;
// how much further in the stream's margins lie (LMX, RMX) goes into the
// paragraphs' indents. LeftMargin and RightMargin are the records' values,
// both from the page's left edge; RightInd the right indent the stream gave.
constexpr int kDocMargin = 500;
extern int LMX, RMX, LeftMargin, RightMargin, RightInd;
// The paragraph being written holds a page reference, whose own words ("on
// page" and the like) the text drops; and where its alignment to the right
// margin goes (0 none).
extern int pgfHasPgRef, LeaderPos, AlignFillCh;
extern int DocFirstPage, DocPageNumStyle, DocTwoSided, DocFirstLeft, DocChangeBar;

// Footnotes: the number of each and where its contents start in the stream; the
// contents are read again when the notes flow is written.
constexpr int kMaxFootnotes = 200;
struct FNoteEntry {
  int number;
  long position;
};
extern FNoteEntry FNoteList[kMaxFootnotes];
extern int FNotes;
extern int InFootnote;  // a stored footnote's contents are being read again
extern int curFtnNum, curFtnRef, ftnStartNum, ftnNumStyle;
extern Pgf PgfNotes;
extern Font FntNotes;

// The table writer's state the paragraphs read: in a cell or title, and the
// cell's vertical alignment (4 top, 5 bottom, 6 middle).
extern int InTbl, InCell, InTitle, NestedTbl, CurTable, cellVertAlign;
extern int InHofFlow;  // a header's or footer's contents are read again
extern int inHyperLink;  // a jump's text is shown in blue
extern int InMarker;  // an index marker's text is open

// Character formats: a font record holding the fields its definition set.
enum FontField : unsigned {
  kFFamily = 1, kFWeight = 2, kFAngle = 4, kFSize = 8, kFUnder = 16, kFStrike = 32,
  kFColor = 64, kFScript = 128, kFChangeBar = 256, kFVar = 512, kFAll = 1023,
};
struct CharFmt {
  Font font;
  unsigned set;
  bool used;
};
extern std::vector<CharFmt> fntLL;
constexpr size_t kMaxCharFormats = 1000;
extern int InCFormat;
extern unsigned CFmtSet;  // the fields the open definition set
extern char charFmtInit[sizeof(Font::tag)];  // a format called and not yet applied

extern int TabFillCh;  // the fill of the stops being defined
extern uint8_t LastTSLeader;  // the leader the last stop written stated

// Autonumbers. A stream is defined once with the prefix, suffix, style and
// start of each of its levels; a use names the stream and a level, and its
// paragraph carries MIF's number format (a series label and one building block
// per level shown) and the number as counted here.
constexpr int kAnumLevels = 12;  // levels a definition fills
constexpr int kAnumCounted = 9;  // levels a stream counts
constexpr size_t kAnumNameMax = 80, kAnumAffixMax = 61;
struct AnumLevel {
  int symbol = 0, start = 1, next = 0, display = 2;
  char prefix[kAnumAffixMax + 1] = "", suffix[kAnumAffixMax + 1] = "";
};
struct AnumWork {
  char name[kAnumNameMax + 1] = "";
  AnumLevel level[kAnumLevels];
  int current = 0;
};
struct AnumStream {
  AnumWork def;
  char label[kAnumCounted];
  int value[kAnumCounted];  // the value last shown
  bool used[kAnumCounted];
};
extern std::vector<AnumStream> frAnumLL;
extern int InAnumDef, InAnumUse, AnumLevelGiven;
extern int UndefinedAnumUses;  // uses of streams never defined, which number nothing
extern char anNameID;  // the next series label
extern long AnumTakenUntil;  // a use read ahead for its paragraph ends here
// The number the next paragraph carries: its format and its text.
struct PendingNumber {
  bool set = false;
  std::string format, text;
};
extern PendingNumber AnumPending;

// Page headers and footers: where the contents of each kind start in the
// stream and how long they are. Kinds 1 and 2 are the header and footer of
// every page, 3 and 4 of left pages, 5 and 6 of right pages, 7 and 8 of the
// first page. A kind may have several contents (a WordPerfect document's
// headers A and B on the same pages): all of them make the kind's one flow.
struct HofRecord {
  int present = 0;
  std::vector<VdStretch> parts;
};
extern HofRecord HOF_Record[9];
extern int hofsNotInMargins;  // the headers and footers take the whole margin
extern int hofOneSide;        // a header or footer of left or right pages only: the document has two sides
constexpr int kHofHeight = 750;
// The text flows of headers and footers: the rectangle each starts in and where
// its contents are; written after the main flow.
struct TFlow {
  int id;
  long position;
  int rect;         // a text rectangle's flow in a frame, ended by its callout's end
  int hofKind = 0;  // the header's or footer's kind whose flow this is
  std::vector<long> more{};  // further contents of the kind, read after the first
};
extern std::vector<TFlow> tflowLL;
extern int CurHofKind;  // of the header or footer flow being written
extern int TextRectNum;
extern int docTFlowID;  // the first paragraph of the flow being written names its rectangle
extern int InRectFlow;  // a frame's text rectangle is written

// Space that empty lines leave before the next paragraph, in twips; a format
// called that no paragraph has carried yet.
extern int ExtraSpace, NewForm;

// Merge fields become MIF's document variables; the first field of each kind
// fixes the format of its variable.
extern int dateForm, timeForm, dateSep, timeSep;
extern int dateLong, dateShort, dateSeparator, timeLong, timeLgSep, timeShort, timeShSep;

// The index groups met between paragraphs, read again at the next one, and
// whether one of them is being passed over.
extern int IndexTokens, StoringIndexToken;

extern int InTocList;  // the table of contents is being written

// A cross-reference or a hypertext link is open.
extern int xrefOpen, inHypTxt;

// The table of contents. Each marked entry is a cross-reference target in
// the text ("TOC%04d"); at the end the main flow begins with a title and a
// paragraph per entry: its text read again, a right tab and its page number.
struct TocEntry {
  long position;
  int level;
  char name[16];
  Font font;
};
extern std::vector<TocEntry> tocLL;
extern int inTOC, tocCount;

// Hidden text and HTML tags leave the body for a hidden text flow kept in a
// side file: a marker "+N" where the piece stood, and in the flow a
// paragraph in the condition "Comment" or "vdHTML" between the markers "-N"
// and "=N".
extern FILE* conditFP;
extern char conditFile[kVdPathMax];
extern int conditNum, conditStarted, conditRectNamed, useComments, useHTML, InHidden;
constexpr int kConditTRectID = 6000;
// What the body's paragraph was while the output goes to the side file.
struct BodyState {
  FILE* temp;
  int outToTemp, level, column, inPara, inPLine, inString, inDQuote, firstFlow;
  Font fntCurr;
};
extern BodyState HiddenBody;

// Tables. MIF keeps every table in the Tbls statement and marks its place in
// the text with ATbl: a table is registered where it stands (its tag, its
// indents fitted to the text width, its position in the stream) and written at
// the end from the stream, its cells' contents through the text writer.
struct TableRec {
  char tag[kTagArea + 16];
  long position, end;  // end: past its closing record, 0 while unknown
  int lind, rind, align, spBefore, spAfter, titlePlacement;
  Font font;
  char pgfTag[kTagArea + 1];
  // The table's bytes as the first pass met them, for the pass that writes it
  // (null: read back from the source).
  const uint8_t* copy;
  long copyLen;
  bool inFrame;  // in a frame's text rectangle: referred to where its flow is written
  int hofKind;   // in a header's or footer's contents: referred to in that kind's flow
  bool inNote;   // in a footnote's contents: referred to in the notes flow
};
extern std::vector<TableRec> TableList;
// The tables' copies, in blocks that stay where they are while more are added.
// A table longer than kTableCopyMost is read back from the source instead.
constexpr long kTableCopyMost = 16384;
constexpr long kTableCopyBlock = 1 << 16;
struct TableCopies {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  long used = kTableCopyBlock;  // in the last block

  uint8_t* take(long n) {
    if (used + n > kTableCopyBlock) {
      blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size_t(kTableCopyBlock)));
      used = 0;
    }
    uint8_t* p = blocks.back().get() + used;
    used += n;
    return p;
  }
  void giveBack(long n) { used -= n; }
  void clear() { *this = TableCopies{}; }
};
extern TableCopies TableCopy;
constexpr int kTableIdBase = 4000;
constexpr int kMaxTableCols = 40;    // widths the look-ahead keeps
constexpr int kMaxColWidths = 200;   // widths of one table's columns
constexpr size_t kMaxRules = 1000;
constexpr int kMaxRowCells = 40;     // cells of a row whose breaks are kept

struct Rule {
  char name[kTagArea + 1];
  int width, pattern, lines, noRule;
  char color[kColorTagMax + 1];
};
extern std::vector<Rule> TblRuleList;
// A table's borders (rule indexes, -1 none: left, top, right, bottom) and the
// format values met in it outside its cells.
struct TblBorderRec {
  int table;
  int side[4];
};
struct TblFormRec {
  int table, align, spBefore, spAfter;
};
extern std::vector<TblBorderRec> TblBorder;
extern std::vector<TblFormRec> TblForm;

// What each part of the writer offers the others.
// mifwcore.cpp
void ReadLoop();
void ReadGroupText(int& flag);

// mifwfont.cpp
void ForgetFontDiffs();
void NameForm(char* dst, const char* src);
void PutFontFields(const Font& f, const Font* ref, unsigned mask = kFAll);
void PutFTag(const char* tag);
void DescribeFontDiff();
int StartCharFmt();
bool FontChanged();
void BeginCFormatDef(const char* name);
void EndCFormatDef();
void UtilizeCFormat(const char* name);
void EndCharFormatRun();
void PutCharFormats();
void PutOutFace(const char* name);
void PutOutSize(int v);

// mifwtext.cpp
void StartPLine();
void StartString();
void EndString();
void StartText();
void StartInLine();
void PutSpecString(const char* name);
int WriteTextChar(int c);
void ProcessText();
void ProcUnicode();

// mifwpara.cpp
void ForgetParaHeads();
void PutPgfTag(const char* tag);
void PutTab();
void SetTab(int code);
void StartPara();
void EndPara();
void EndTextPara();
long DropPageWord();
void PutPgfCatalog();
void BeginFormat();
void EndFormat();
void UseFormat();

// mifwanum.cpp
void PutAutoNumLines();
void ProcANum(int code);
void LookAheadANumber();

// mifwmark.cpp
void PutOutMerge(int type);
void PutOutVarDefs();
void CloseMarker();
void PutIndexToken();
void PutOutIndexTokens();
bool HasText();
void PutQuoted(const char* statement, const std::string& text);
void Ofr5WriteXref(bool content);
void Ofr5WriteHyperTxt(bool content);
void PutXrefFormats();
void Ofr5hfToCMark();
void Ofr5hfCreateTOClist();

// mifwhidden.cpp
void Ofr5WriteCondition(int code);
void Ofr5WriteHideBlock();
void CloseHidden();
void PutHiddenPage();
void Ofr5WriteConditionCat();
void CopyConditionFile();

// mifwtable.cpp
void SkipTable();
void AddTblList();
void PutTableRef();
void AddFlowTable(bool inFrame, int hofKind, bool inNote = false);
bool PutFlowTableRef();
void AddHofTables();
void AddNoteTables();
void PutOutTables();
void PutOutRuleCat();
void PutOutTblCat();

// mifwpage.cpp
void StoreHofCont(int kind);
void PutFootRef();
void PutOutNotes();
int32_t TextWidth();
void PutDocument();
void PutPageTextRect(int id);
void PutPages();
void PutEmptyFlowPara(int id);
void PutOutTFlows();

}  // namespace mifw
