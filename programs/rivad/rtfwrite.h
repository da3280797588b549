// docrtf's RTF writer: a Dedir document is walked once into a model of styles,
// fonts, colours, sections, paragraphs, tables, footnotes, headers and footers, and
// the model is then written as RTF in one pass through one token emitter and one
// line buffer. Every failure ends the process with a message and status 255.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "wpdoc.h"

struct GE;
struct CvtState;

// A control word written without a number.
constexpr int FTR_NO_VALUE = 524288;
// The based-on number of a style without a base.
constexpr int FTR_NO_STYLE = 222;
constexpr int FTR_MAX_TABS = 50;

// Token kinds of FtrEmit.
enum { FTR_GROUP = 1, FTR_CHAR = 2, FTR_CONTROL = 3 };

// The records below hold only 32-bit fields, so that they compare byte for byte.
struct FtrTextAttr {
  uint32_t props;  // bold 0, italic 1, strike 2, underline 3..5, outline 6, shadow 7,
                   // small caps 8, all caps 9, hidden 10, raise 11..16, lower 17..22, font 23..31
  uint32_t color, size;
  int32_t lang;
  uint32_t mask1, mask2;
};

struct FtrBorder {
  uint32_t word;  // style 0..1, width 2..9, shadow 10, colour 11..18
  int32_t space;
};
struct FtrShading {
  int32_t percent, pattern, fg, bg;
};

struct FtrParaAttr {
  uint32_t flags;  // alignment 1..2, page break 3, side by side 4, keep 5, keep next 6, in table 7
  int32_t style;
  int32_t fi, li, ri, sb, sa, sl;
  int32_t mult;
  int32_t tabCount;
  int32_t tabs[FTR_MAX_TABS][3];  // position, kind, leader
  uint32_t borderFlags;
  FtrBorder borders[5];  // top, left, bottom, right, between
  FtrShading shading;
  uint32_t mask1, mask2, mask3;
};

struct FtrFrameAttr {
  int32_t width, height, href, vref, hoffset, hpos, voffset, vpos, wrap, hdist, vdist, spare;
};

struct FtrRowAttr {
  int32_t align, left, gap, height, heading;
};
struct FtrCellAttr {
  uint32_t borderFlags;  // 1 top, 2 left, 4 right, 8 bottom
  FtrBorder borders[4];  // top, left, bottom, right
  FtrShading shading;
  int32_t right;
  int32_t valign;
};

struct FtrPara;
using FtrParaList = std::vector<FtrPara*>;

struct FtrSectAttr {
  int32_t landscape, brk, cols, colSpace, lineBetween, pgnFormat, pgnStart, pgnRestart, endnotesHere;
  int32_t lineStart, lineRestart, lineMod, lineDist, valign;
  int32_t width, height, left, right, top, bottom, titlePage, facing, gutter, headery, footery;
  // header, left header, right header, first header, then the same for footers
  FtrParaList* hf[8];
};

struct FtrDocAttr {
  int32_t landscape, width, height, left, right, top, bottom, pgnStart;
  int32_t facing, widow, ftnPos, ftnStart, ftnRestart;
  int32_t deftab, gutter, hotzone, lang, hasFootnotes, hasEndnotes;
};

// Items of a paragraph.
enum { FTR_ITEM_TEXT = 0, FTR_ITEM_FIELD_START = 11, FTR_ITEM_FIELD_END = 12, FTR_ITEM_FOOTNOTE = 13,
       FTR_ITEM_COLUMN = 29, FTR_ITEM_PAGE = 30, FTR_ITEM_PICTURE = 31 };
struct FtrItem {
  int kind = 0;
  FtrTextAttr attr{};
  std::string text;     // run text, instruction, bookmark name, hexadecimal metafile
  bool bookmark = false;
  bool symbolFace = false;  // a run in the Symbol face, whose bytes are that face's
  FtrItem* start = nullptr;  // the field start a field end closes
  int picw = 0, pich = 0, picwgoal = 0, pichgoal = 0, scalex = 100, scaley = 100;
};

struct FtrRow;
struct FtrPara {
  int kind = 0;  // 0 text, 1 table
  FtrParaAttr attr{};
  FtrFrameAttr frame{};
  std::vector<FtrItem*> items;
  FtrRow* firstRow = nullptr;
  bool endnote = false;
};

struct FtrCell {
  FtrCellAttr attr{};
  FtrParaList paras;
};
struct FtrRow {
  int cells = 0;  // real cells; the closing cell follows them in the list
  FtrRowAttr attr{};
  std::vector<FtrCell*> cellList;
  FtrRow* next = nullptr;
};

struct FtrSection {
  FtrSectAttr attr{};
  FtrParaList body;
  std::vector<FtrParaList*> footnotes;
};

struct FtrStyle {
  std::string name;
  int number = 0, next = 0, basedOn = FTR_NO_STYLE, bead = 0;
  const char* baseName = nullptr;
  FtrParaAttr para{};
  FtrFrameAttr frame{};
  FtrTextAttr text{};
};

struct FtrFont {
  std::string name;
  int family = 0, number = 0;
};
struct FtrColor {
  int index = 0, red = -1, green = -1, blue = -1;
};

struct FtrInfo {
  bool haveTitle = false, haveAuthor = false, haveComment = false;
  std::string title, author, comment;
  FtrDocAttr doc{};
  std::vector<FtrSection*> sections;
};

// The build state that footnote bodies and header or footer flows save and restore.
struct FtrBuild {
  std::vector<FtrItem*> items;
  FtrParaList* paras = nullptr;
  FtrParaList* cellParas = nullptr;
  FtrPara* table = nullptr;
  FtrRow* lastRow = nullptr;
  bool inTable = false;
};

struct FtrContext {
  std::string input, output, codePage, display, langDir, suiteDir;
  std::vector<FtrStyle*> styles;
  std::vector<FtrFont> fonts;
  std::vector<FtrColor> colors;
  FtrInfo info;
  FtrSection* section = nullptr;
  FtrSection* previous = nullptr;
  std::vector<FtrParaList*> footnotes;
  FtrBuild build;
  std::vector<FtrBuild> stack;
  std::vector<FtrItem*> openFields;  // field-start items by nesting; null for a dropped field
  int levelIndent = 0;
  int lastParagraph = 0;
  int headery = 0, footery = 0;
  bool walkingFootnote = false;
  FtrDocAttr defDoc{};
  FtrSectAttr defSect{};
  FtrFrameAttr defFrame{};
  FtrTextAttr defText{};
  WPX* wp = nullptr;
  GE* ge = nullptr;
  CvtState* cvt = nullptr;
  // Every record of the model, kept until the context goes.
  std::vector<std::shared_ptr<void>> owned;
  template <class T>
  T* make() {
    auto p = std::make_shared<T>();
    owned.push_back(p);
    return p.get();
  }
};

[[noreturn]] void FtrError(const std::string& text);
// Called with the message before FtrError ends the process; a hook that throws
// lets a caller (the fuzz target) go on. It must not return.
extern void (*FtrErrorHook)(const std::string& text);
[[noreturn]] void FtrTerminate(int status);

// Mils to twips, rounded to the nearest integer.
int FtrTwips(double mils);

// Vocabulary and tokens.
const char* FtrControlWord(int group, int index, char* buffer = nullptr);
std::string FtrFormatToken(int kind, int a, int b, int value);
int FtrCharsetIndex(const FtrContext* c);
int FtrGetFamily(const char* face);
int FtrFontIndex(FtrContext* c, const char* face);
int FtrColorIndex(FtrContext* c, const WpColorDef* color);

// Output: the stream the emitter writes to, the emitter and the line buffer.
void FtrSetOutput(FILE* out);
void FtrEmit(int kind, int a, int b, int value);
void FtrPutText(const char* text, bool flush);
void FtrPutLine(const char* line);
// Text through the line buffer escaped as document text.
void FtrPutEscaped(const std::string& text);

// The phases.
FtrContext* FtrCreateContext();
// The program never frees its model; a caller that converts more than one document does.
void FtrFreeContext(FtrContext* c);
// Without an input named, the usage goes to standard error and the status is 255.
void FtrParseArgs(FtrContext* c, int argc, char** argv, const char* usage);
void FtrInit(FtrContext* c);
void FtrSetDocDefaults(FtrContext* c);
void FtrInitInfo(FtrContext* c);
void FtrWpInput(FtrContext* c);
void FtrWalkDocument(FtrContext* c);
int FtrWrite(FtrContext* c, const std::string& path);
// The whole file to an open stream (FtrWrite's body).
void FtrWriteStream(FtrContext* c, FILE* out);
