// The PageScript interpreter: the tokenizer and argument stack, the operators
// that define resources, the document and its polygons and pictures, and the
// text streams with their stream commands.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "fromiw.h"
#include "vdglyphs.h"
#include "iwsymbols.h"
#include "vdio.h"
#include "vif.h"
#include "vifrec.h"

namespace fromiw {

namespace {

using iw::IsStreamSymbol;
using iw::NameTable;

constexpr int kStackMax = 800, kHeapMax = 2048, kTokenMax = 80, kResMax = 200, kPolyResMax = 9, kTabMax = 50;
constexpr int kNestMost = 16;               // text streams re-entered inside one another
constexpr int32_t kMeasureMost = 1 << 24;  // a length in hundredths or twentieths of points
constexpr int32_t kSizeMost = 1 << 20;     // a type size in hundredths of points
constexpr int kPictMax = 2000, kPointMax = 16000, kStateMax = 5;

const char* const kHighNames[128] = {
    "tilde", "dagger", "char130", "trademark", "fraction", "Scaron", "scaron", "Zcaron", 
    "zcaron", "ogonek", "florin", "Lslash", "lslash", "ellipsis", "OE", "oe", 
    "endash", "emdash", "quotedblleft", "quotedblright", "breve", "quotesingle", "Ydieresis", "guilsinglleft", 
    "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotedblbase", "perthousand", "dotlessi", 
    "dotaccent", "exclamdown", "cent", "sterling", "currency", "yen", "grave", "section", 
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hungarumlaut", "registered", "macron", 
    "ring", "plusminus", "sup2", "sup3", "acute", "mu", "paragraph", "bullet", 
    "quotesinglbase", "sup1", "ordmasculine", "guillemotright", "frac14", "frac12", "frac34", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", 
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", 
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply", 
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls", 
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla", 
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis", 
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide", 
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis"
};
const char* const kThirdNames[128] = {
    "Acircumflex", "Adieresis", "Agrave", "Aring", "Atilde", "Ccedilla", "Eacute", "Ecircumflex", 
    "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Ntilde", "Oacute", 
    "Ocircumflex", "Odieresis", "Ograve", "Otilde", "Scaron", "Uacute", "Ucircumflex", "Udieresis", 
    "Ugrave", "Ydieresis", "Zcaron", "aacute", "acircumflex", "adieresis", "agrave", "aring", 
    "atilde", "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", 
    "currency", "quotesingle", "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl", 
    "sym176", "endash", "dagger", "daggerdbl", "dotmath", "sym181", "paragraph", "bullet", 
    "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand", "sym190", "questiondown", 
    "sym192", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent", 
    "dieresis", "sym201", "ring", "cedilla", "sym204", "hungarumlaut", "ogonek", "caron", 
    "emdash", "ccedilla", "copyright", "eacute", "ecircumflex", "edieresis", "egrave", "iacute", 
    "icircumflex", "idieresis", "igrave", "logicalnot", "minus", "ntilde", "oacute", "ocircumflex", 
    "odieresis", "AE", "sym226", "ordfeminine", "ograve", "otilde", "registered", "scaron", 
    "Lslash", "Oslash", "OE", "ordmasculine", "trademark", "uacute", "ucircumflex", "udieresis", 
    "ugrave", "ae", "ydieresis", "zcaron", "Aacute", "dotlessi", "sym246", "sym247", 
    "lslash", "oslash", "oe", "germandbls", "sym252", "sym253", "sym254", "sym255"
};

const char* const kOperators[] = {
    "DefNormalHyphenationOn", "DefDocSetup", "DefGraphTIFF", "|", "&", "DefParaFlags", "DefParaResource", "DefJustifyFlags", "DefLead", 
    "DefLeadValue", "DefLeadMode", "DefEndLead", "DefEndParaLeadValue", "DefEndParaLeadMode", "DefBeginParaLeadValue", 
    "DefBeginParaLeadMode", "DefIndent", "DefRightIndent", "DefLeftIndent", "DefFirstIndent", "DefStartString", 
    "DefRuler", "DefLeaderChar", "DefLeaderEx", "DefTab", "DefWSMN", "DefWSNM", 
    "DefWSMX", "DefLSMX", "DefTRAK", "DefTypeFlags", "DefTypeResource", "DefSize", 
    "DefPointSize", "DefSetSize", "DefFace", "DefTypeFace", "DefTypeAttr", "DefTypeColor", 
    "DefCharEx", "DefSpaceEx", "DefHyphenationOn", "DefPolyType", "DefLineStyle", "DefLineWidth", 
    "DefLineMode", "DefPenColor", "DefFillColor", "DefIG", "DefMasterRef", "TextPolygon", 
    "DefTextHandle", "DefSLinksFlags", "DefStreamPred", "DefStreamSucc", "GraphicPolygon", "DefGraphHandle", 
    "graphic", "bitmap", "displist", "GraphicFile", "document", "DefDevice", 
    "DefBottomMargin", "DefTopMargin", "DefOutsideMargin", "DefInsideMargin", "DefPageHeight", "DefPageWidth", 
    "DefFirstLeft", "DefSided", "DefNumPages", "DefColumns", "DefGutter", "DefOrientation", 
    "DefPageStyle", "AutoPage", "DefStartPageNum", "DefPageDimensions", "page", "guide", 
    "rule", "polygroup", "textstream", "pgscriptver", "pgscriptdone", "ResDefEnd", 
    "asciitextstream", "DefBaseline", "DefTypeResID", "DefParaResID", "DefKerningOn", "DefSmallcapsOn", 
    "DefUnderlineOn", "DefDoubleUnderlineOn", "DefStrikeoutOn", "DefUnderlineSpacesOn", "DefUnderlineDescOn", "DefLowercaseOn", 
    "DefUppercaseOn", "DefSuperscriptOn", "DefSubscriptOn", "DefDropFirstOn", "DefLargeFirst", "DefCountName", 
    "DefCountType", "DefCountSeries", "DefCountLevel", "DefCountShow", "DefCountAlias", "DefCountPrevious", 
    "DefCountStyle", "DefCountTabAfter", "DefCountStart", "DefCountIncrement", "DefCountPrefix", "DefCountSuffix", 
    "DefCountSeparator", "DefCountIndent", "counter", "DefPolyName", "DefPolyResId", "DefIO", 
    "DefWO", "DefVJ", "DefIC", "DefDP", "DefSG", "DefPolyResource", 
    "DefGraphicRectangle", "DefGraphicRect", "DefGraphCompress", "DefGraphWidth", "DefGraphHeight", "DefGraphDPI", 
    "DefGraphXScale", "DefGraphYScale", "DefGraphEncode", "DefGraphStrLen", "DefGraphRaster", "DefGraphEPS", 
    "DefGraphicLocation", "^", "+", "-", "*", "/", 
    "DefLanguage", "DefPagePrefix", "DefGraphColormap", "DefGraphDepth", "DefGraphDraw", "DefNumberingName", 
    "DefStartStringOn", "DefRestartSequenceOn", "DefPage", "DefMasterPage", "DefAestheticHyphenationOn", "DefAutoPage", 
    "DefResolution", "DefXScale", "DefYScale", "BeginProfile", "EndProfile", "DefProfileString", 
    "DefNumberingOn", "DefNumberingType", "DefNumberingLevel", "DefNumberingParent", "DefNumberingStyle", "DefNumberingShowAllLevels", 
    "DefNumberingStart", "DefNumberingIncrement", "DefNumberingRestart", "DefNumberingPrefix", "DefNumberingSuffix", "DefNumberingSeparator", 
    "DefNumberingTabAfter", "DefColors", "DefCodeset", "DefSepOn", "DefSepWeight", "DefSepLength", 
    "DefSepMargin", "DefFootnoteSep", "DefTocStr1", "DefTocInsertCh", "DefTocStr2", "DefTocLevel", 
    "DefDocList", "DefVariable", "DefValue", "DefDatafile", "footnotetextstream", "DefPageNumPrefix", 
    "DefBoldOn"
};
bool isKnownOperator(const std::string& op) {
  static const std::unordered_set<std::string_view> names(std::begin(kOperators), std::end(kOperators));
  return names.count(op) != 0;
}

struct Literal {
  const char* name;
  long value;
};
// The literal words in the order they are looked up; the first match counts.
const Literal kLiterals[] = {
    {"OFF", 0}, {"ON", 1}, {"FALSE", 0}, {"TRUE", 1}, {"TRANSPARENT", -1}, {"PORTRAIT", 0}, {"LANDSCAPE", 1},
    {"USE_POINTSIZE", 0}, {"LEFT", 0}, {"RIGHT", 1}, {"CENTER", 2}, {"JUSTIFYLEFT", 3}, {"JUSTIFY", 3},
    {"JUSTIFYRIGHT", 5}, {"JUSTIFYCENTER", 6}, {"JUSTIFYMIDDLE", 7}, {"TAB_LEFT", 0}, {"TAB_RIGHT", 1},
    {"TAB_CENTER", 2}, {"TAB_DECIMAL", 4}, {"INDENT_LEFT", 8}, {"INDENT_RIGHT", 9}, {"INDENT_FIRST", 10},
    {"ABSOLUTE", 1}, {"INCREMENTAL", 2}, {"PROPORTIONAL", 3}, {"ABSLEAD", 1}, {"INCLEAD", 2}, {"PROPLEAD", 3},
    {"ABS", 1}, {"INC", 2}, {"MEDIUM", 0}, {"ITALIC", 1}, {"BOLD", 2}, {"BOLDITALIC", 3}, {"NORMAL_HYPH", 1},
    {"AESTHETIC", 2}, {"ENGLISH", 0}, {"GERMAN", 1}, {"FRENCH", 2}, {"SPANISH", 3}, {"ITALIAN", 4},
    {"BRITISH", 5}, {"SWEDISH", 6}, {"DANISH", 7}, {"NORWEGIAN", 8}, {"DUTCH", 9}, {"PORTUGUESE", 10},
    {"BRAZILIAN", 11}, {"AUTOKERN", 4}, {"AUTOHYPH", 5}, {"TYPECASE", 12}, {"SIZE", 1}, {"FAMILY", 2},
    {"FAMATTR", 20}, {"TYPECLR", 17}, {"SCRIPT", 14}, {"BASE", 21}, {"SETSIZE", 32}, {"STRIKE", 9},
    {"UNDERLINE", 7}, {"UNDLSPACE", 24}, {"UNDLDESC", 25}, {"CHARX", 18}, {"SPACEX", 19}, {"LANG", 38},
    {"BO", 39}, {"IT", 40}, {"ALIGN", 0}, {"LEAD", 3}, {"PARALEAD", 16}, {"FIRSTCHAR", 10}, {"LEADEREX", 28},
    {"LEADERCH", 29}, {"RULER", 30}, {"WSMIN", 33}, {"WSMAX", 34}, {"WSNOM", 35}, {"LSMAX", 36}, {"TRAK", 37},
    {"BEGINPARALEAD", 15}, {"FIRSTINDENT", 39}, {"LEFTINDENT", 40}, {"RIGHTINDENT", 41}, {"NUMBERINGON", 42},
    {"NUMBERINGTYPE", 43}, {"NUMBERINGLEVEL", 44}, {"NUMBERINGPARENT", 45}, {"NUMBERINGSTYLE", 46},
    {"NUMBERINGSHOWALLLEVELS", 47}, {"NUMBERINGSTART", 48}, {"NUMBERINGINCREMENT", 49}, {"NUMBERINGRESTART", 50},
    {"NUMBERINGPREFIX", 51}, {"NUMBERINGSUFFIX", 52}, {"NUMBERINGSEPARATOR", 53}, {"NUMBERINGTABAFTER", 54},
    {"NORMAL", 0}, {"LOWER", 1}, {"UPPER", 2}, {"SMALLCAPS", 3}, {"TITLECAPS", 4}, {"SUB", 3}, {"SUPER", 2},
    {"SINGLE", 1}, {"DOUBLE", 2}, {"LARGE", 1}, {"DROP", 2}, {"SINK", 1}, {"FLOAT", 2}, {"MARGIN", 3},
    {"INLINE", 4}, {"COUNTER_TYPE_SIMPLE", 0}, {"COUNTER_TYPE_COMPLEX", 1}, {"COUNTER_SHOW_ALL_LEVELS", 0},
    {"COUNTER_SHOW_LAST_LEVEL", 1}, {"AUTONUMBER_ARABIC", 0}, {"AUTONUMBER_ARABIC_LEADING_ZEROES", 1},
    {"AUTONUMBER_ROMAN", 2}, {"AUTONUMBER_LETTERS", 3}, {"AUTONUMBER_ARABIC_ORDINAL", 4},
    {"AUTONUMBER_SPELLED_CARDINAL", 5}, {"AUTONUMBER_SPELLED_ORDINAL", 6}, {"AUTONUMBER_SYMBOL", 7},
    {"AUTONUMBER_LOWER_CASE", 0}, {"AUTONUMBER_UPPER_CASE", 1}, {"AUTONUMBER_INITIAL_CAP", 2},
    {"COUNTER_INDENT_NONE", 0}, {"COUNTER_INDENT_LEFT", 1}, {"COUNTER_INDENT_RIGHT", 2}, {"STARTSTRINGON", 0},
    {"STARTSTRING", 1}, {"RESTARTSEQUENCE", 2}, {"MASTER_PAGE", 0}, {"LEFT_MASTER_PAGE", 0},
    {"RIGHT_MASTER_PAGE", 0}, {"MPREF_VALID", 1}, {"MP_CPSUCC_LINK", 2}, {"MP_CPPRED_LINK", 4},
    {"LINK_OVERFLOW", 8}, {"LINK_UNDERFLOW", 16}, {"FLOW_INVALID", 32}, {"POLY_COLUMN", 64},
    {"AUTO_STREAM", 128}, {"LOCKED_OBJECT", 32768}, {"ANCHORED_OBJECT", 16384}, {"ANCHORED", 16384},
    {"COLUMN_OBJECT", 8192}, {"COLUMN", 8192}, {"LOCKED_CONTENTS", 4096}, {"POLY_OBJECT", 256},
    {"RULE_OBJECT", 512}, {"GUIDE_OBJECT", 1024}, {"LIST_OBJECT", 2048}, {"POLY_EMPTY", 0}, {"POLY_SERVANT", 1},
    {"POLY_LOOPLINKED", 2}, {"POLY_TEXT", 3}, {"POLY_PAINT", 20}, {"POLY_DRAW", 21}, {"POLY_EPS", 22},
    {"POLY_TIFF", 23}, {"AMERICAN", 1}, {"DAY_MILITARY", 2}, {"EUROPEAN", 3}, {"ISO", 4}, {"EURO2", 5},
    {"EURO3", 6}, {"EURO4", 7}, {"EURO5", 8}, {"EURO6", 9}, {"DATE_MMDDYY", 10}, {"AM_PM", 1}, {"MILITARY", 2},
    {"HOUR24", 3}, {"SPEAK", 4}, {"NORMAL_SPEAK", 5}, {"EUROTIME", 6}, {"EURO24", 7}, {"UNITS_AMPM", 1},
    {"UNITS_MORN", 2}, {"UNITS_NONE", 3}, {"ISO_8859_1", 1}, {"DATAFILE_ISLANDWRITE", 1}, {nullptr, 0}};

struct Tab {
  int32_t pos = 0, type = 0, fill = 0, align = '.';
};
struct ParaRes {
  std::string name;
  int32_t align = 0, lead = 12, leadMode = 1, endLead = 0, endMode = 1, begLead = 0, begMode = 1;
  int32_t left = 0, right = 0, first = 0, leaderCh = '.', leaderEx = 100;
  int tabCount = 0;
  Tab tabs[kTabMax];
};
struct TypeRes {
  std::string name, face = "Times-Roman";
  int32_t size = 1000, attr = 0, hyph = 1, under = 0, dunder = 0, strike = 0, super = 0, sub = 0, bold = 0;
};
struct PolyRes {
  std::string name;
  int32_t pen = 0, fill = 0, lineWidth = 0, mode = 0, style = 0;
  // DefIO, DefWO, DefVJ, DefIC, DefSG, DefDP, DefIG
  int32_t io = 0, wo = 0, vj = 0, ic = 0, sg = 0, dp = 0, ig = 0;
};
struct Doc {
  int32_t bottom = 1080, top = 1080, outside = 1080, inside = 1440, height = 15840, width = 12240;
};
struct Picture {
  int32_t length = 0, width = 0, height = 0, depth = 0;
  std::string file;
  int32_t location = 0;
};
struct GraphPoly {
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
// A text polygon as the document defines it: kept, not converted (the text
// streams carry the text; where it stood on the page is not written).
struct TextPoly {
  int32_t id = 0, type = 0, master = 0, handle = 0, page = 0, number1 = 0, number2 = 0, count = 0;
  int32_t links = 0, pred = 0, succ = 0;
  size_t firstPoint = 0;  // in the shared point table
  std::string resource;   // the polygon resource in force
};
constexpr size_t kTextPolyMax = 2000;
struct TextState {
  int inPara = 0, tabOpen = 0, tabType = 0, leader = 0, paraMark = 0, typeMark = 0, courier = 0, face = 0;
  int32_t hpos = 0, charWidth = 100, tabPos = 0, tabWidth = 0, bold = 0, italic = 0;
  ParaRes para;
  TypeRes type;
};

struct Arg {
  int kind = 1;  // 1 number, 2 literal, 3 string
  long value = 0;
  std::string text;
};

struct Reader {
  int version = 0, IWrite = 0, Ver13 = 0, TabDec = 0, FullColor = 0, ContainerTabs = 0, TextPolyPageNo = 0,
      PointsX20 = 0, ext = 0;
  std::vector<Arg> stack;
  int heap = 0;
  ParaRes paraList[kResMax];
  TypeRes typeList[kResMax];
  PolyRes polyList[kPolyResMax + 1];
  ParaRes workPara;
  TypeRes workType;
  PolyRes workPoly;
  Doc doc;
  TextState st;
  TextState saved[kStateMax];
  int savedCount = 0;
  int footnotes = 0, depth = 0, inFootnote = 0, streamEnded = 0;
  bool scriptDone = false;  // the document's end mark was read
  bool endNested = false;     // a footnote stream ends the nested parse it was read by
  bool commandEnded = false;  // the stream command is over (a re-entry came back)
  Picture pict;
  int pictures = 0;
  GraphPoly graph;
  int points = 0;
  int32_t polyType = 0, masterRef = 0;
  std::vector<TextPoly> textPolys;  // the last one is the record the operators fill
  std::vector<std::array<int32_t, 2>> pointTable;  // the polygons' points, kPointMax at most
  std::string targetDir;
  std::string op;  // the operator being carried out, for the messages
};
Reader R;

void note(const char* fmt, const char* a = "", long b = 0) {
  if (Display) printf(fmt, a, b);
}

// ---- Input ----

int peekIn() {
  int c = GetIn();
  if (Done) return -1;
  IRead--;
  return c;
}
constexpr bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// Bytes that end a word: bit 1 everywhere, bit 2 inside a stream command too.
constexpr auto kWordEnd = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[size_t(c)] = uint8_t((isBlank(c) ? 3 : 0) | (c == '<' || c == '>' ? 2 : 0));
  return t;
}();
// Where the word from `at` ends (`stop` as for kWordEnd).
inline long wordEnd(const uint8_t* in, long at, long limit, uint8_t stop) {
  while (at < limit && !(kWordEnd[in[at]] & stop)) ++at;
  return at;
}
// Whether the bytes from the read position lie in the buffer (else GetIn refills).
bool inBuffer() { return !Done && IRead >= 0 && IRead < ILimit; }
void skipBlanks() {
  for (;;) {
    if (inBuffer()) {
      long at = IRead;
      const long limit = ILimit;
      while (at < limit && isBlank(InBuf[at])) ++at;
      IRead = at;
      if (at < limit) return;
    }
    int c = peekIn();
    if (c < 0 || !isBlank(c)) return;
    GetIn();
  }
}
// Mostly there is no blank to skip: that is answered inline.
inline void skipWhite() {
  if (inBuffer() && !isBlank(InBuf[IRead])) return;
  skipBlanks();
}
// A word up to a blank (or, inside a stream command, a '>'), cut to 80 characters.
// The next word into t (emptied first).
void readTokenOn(std::string& t, uint8_t stop) {
  t.clear();
  for (;;) {
    if (inBuffer()) {
      // The word's bytes taken from the buffer in one piece.
      const long from = IRead, limit = ILimit;
      long at = from;
      while (at < limit && !(kWordEnd[InBuf[at]] & stop)) ++at;
      if (t.size() < kTokenMax) t.append(reinterpret_cast<const char*>(InBuf + from), std::min(size_t(at - from), kTokenMax - t.size()));
      IRead = at;
      if (at < limit) return;
    }
    int c = peekIn();
    if (c < 0 || (kWordEnd[size_t(c)] & stop)) return;
    GetIn();
    if (t.size() < kTokenMax) t += char(c);
  }
}
inline void readToken(std::string& t, bool inCommand) {
  const uint8_t stop = inCommand ? 2 : 1;
  if (inBuffer()) {
    // Mostly the whole word lies in the buffer: taken in one piece inline.
    const long from = IRead, limit = ILimit;
    long at = from;
    at = wordEnd(InBuf, at, limit, stop);
    if (at < limit) {
      t.clear();
      t.append(reinterpret_cast<const char*>(InBuf + from), std::min(size_t(at - from), size_t(kTokenMax)));
      IRead = at;
      return;
    }
  }
  readTokenOn(t, stop);
}
// The next word as readToken reads it, seen where it lies in the input buffer
// when it lies there whole (else in `spill`): valid until the input is read on.
inline std::string_view readWord(std::string& spill, bool inCommand) {
  const uint8_t stop = inCommand ? 2 : 1;
  if (inBuffer()) {
    const long from = IRead, limit = ILimit;
    const long at = wordEnd(InBuf, from, limit, stop);
    if (at < limit) {
      IRead = at;
      return {reinterpret_cast<const char*>(InBuf + from), std::min(size_t(at - from), size_t(kTokenMax))};
    }
  }
  readTokenOn(spill, stop);
  return spill;
}
std::string getToken(bool inCommand = false) {
  std::string t;
  readToken(t, inCommand);
  return t;
}

// ---- Arguments ----

void push(Arg a) {
  if (int(R.stack.size()) >= kStackMax - 1) return note("\nOut of argument stack space.");
  R.stack.push_back(std::move(a));
}
// A number or a literal's value, made in its place on the stack.
void pushValue(int kind, long v) {
  if (int(R.stack.size()) >= kStackMax - 1) return note("\nOut of argument stack space.");
  Arg& a = R.stack.emplace_back();
  a.kind = kind;
  a.value = v;
}
void pushNum(long v) { pushValue(1, v); }
// The end of the range that a sum, difference or product passes.
long saturated(bool negative) { return negative ? LONG_MIN : LONG_MAX; }

// A literal's value, when the word is one: a capital, then no small letters.
// The known ones are looked up first; none of their names has a small letter,
// so only an unknown word is scanned.
bool literalValue(std::string_view w, long& value) {
  if (w.empty() || w[0] < 'A' || w[0] > 'Z') return false;
  static const NameTable<long, 512> values = [] {
    NameTable<long, 512> m;
    for (const Literal* l = kLiterals; l->name; ++l) m.add(l->name, l->value);
    return m;
  }();
  if (const long* v = values.find(w)) return value = *v, true;
  for (char c : w)
    if (c >= 'a' && c <= 'z') return false;
  note("\nUnknown literal: %s.", std::string(w).c_str());
  value = 0;
  return true;
}

// A number word's value as strtol gives it; up to eighteen digits, which
// cannot overflow, are read here.
long decimalValue(std::string_view w) {
  const size_t from = w[0] == '-' ? 1 : 0;
  size_t at = from;
  long v = 0;
  for (; at < w.size() && at - from < 18 && w[at] >= '0' && w[at] <= '9'; ++at) v = v * 10 + (w[at] - '0');
  if (at < w.size() && w[at] >= '0' && w[at] <= '9') return strtol(std::string(w).c_str(), nullptr, 10);
  return from ? -v : v;
}

// Reads an argument when the next token is one; false when it is a word,
// which is then left in `word` (empty at the end of the input), seen as
// readWord sees it.
bool getArg(std::string_view& word, bool inCommand = false) {
  word = {};
  int c = peekIn();
  if (c == '(') {
    GetIn();
    std::string s;
    for (int d; (d = GetIn()), !Done && d != ')';) {
      if (d == '\\') d = GetIn();
      if (Done) break;
      if (d >= 32 && d < 127) s += char(d);
    }
    if (R.heap + int(s.size()) + 1 > kHeapMax) {
      note("\nOut of string storage space.");
      s.clear();
    }
    R.heap += int(s.size()) + 1;
    push(Arg{3, 0, s});
    return true;
  }
  if (c < 0) return false;
  // The word is read in place; a number or a literal leaves it empty.
  static std::string spill;
  const std::string_view w = readWord(spill, inCommand);
  bool number = !w.empty() && ((w[0] >= '0' && w[0] <= '9') || (w[0] == '-' && w.size() > 1 && w[1] >= '0' && w[1] <= '9'));
  if (number) {
    pushNum(decimalValue(w));
    return true;
  }
  if (long v; literalValue(w, v)) {
    pushValue(2, v);
    return true;
  }
  word = w;
  return false;
}
bool getArg(std::string& word, bool inCommand = false) {
  std::string_view w;
  const bool arg = getArg(w, inCommand);
  word.assign(w);
  return arg;
}

Arg pop() {
  if (R.stack.empty()) {
    note("\nArgument stack underflow.");
    return Arg{1, 0, {}};
  }
  Arg a = std::move(R.stack.back());
  R.stack.pop_back();
  if (a.kind == 3) R.heap -= int(a.text.size()) + 1;
  return a;
}
long popNum() {
  // A number leaves the stack without its (empty) text being moved out.
  if (!R.stack.empty() && R.stack.back().kind != 3) {
    long v = R.stack.back().value;
    R.stack.pop_back();
    return v;
  }
  Arg a = pop();
  if (a.kind == 3) return note("\nArgument to %s is string, not number.", R.op.c_str()), 0;
  return a.value;
}
// A length the document gives (a position, an indent, a lead, a margin, a
// point): held within kMeasureMost either way, far past any page, so that the
// sums and multiples made of it stay in range.
int32_t popMeasure() { return int32_t(std::clamp<long>(popNum(), -kMeasureMost, kMeasureMost)); }
// A type size given in points (or twentieths of points), in hundredths of points,
// held within 0 to kSizeMost.
int32_t popTypeSize() {
  const long points = std::clamp<long>(popNum(), 0, kSizeMost);
  return int32_t(std::min<long>(points * (R.PointsX20 ? 5 : 100), kSizeMost));
}
std::string popStr() {
  Arg a = pop();
  if (a.kind != 3) return note("\nArgument to %s is not a string.", R.op.c_str()), std::string();
  return a.text;
}
long popColor() {
  if (!R.FullColor) return popNum();
  popNum();
  // Each part is held to what a colour's part is.
  auto part = [] { return std::clamp<long>(popNum(), 0, 65535); };
  long b = part(), g = part(), r = part();
  return long((r + g + b) / 7.65);
}
void clearStack() {
  R.stack.clear();
  R.heap = 0;
}

// ---- Output of text and properties ----

void setCharWidth() { R.st.charWidth = R.st.courier ? R.st.type.size * 12 / 100 : R.st.type.size / 10; }

void putFace(const std::string& face) {
  PutSControl(FONTNAME, face.c_str());
  R.st.type.face = face;
  R.st.courier = face.size() > 1 && face.compare(1, 6, "ourier") == 0;
  R.st.face = face.size() > 1 && face.compare(1, 5, "ymbol") == 0 ? 1
              : face.size() > 5 && face.compare(5, 7, "ingbats") == 0 ? 2
                                                                       : 0;
  setCharWidth();
}

int32_t leadTwips(int32_t v, int mode, bool line) {
  // A lead and a size each within their bounds: their product fits a long long.
  const long long size = R.st.type.size;
  long long t = -1;
  if (mode == 1) t = v * 20LL;
  else if (mode == 2) t = v * 20LL + size / 5;
  else if (mode == 3 && line) t = v * (size / 5) / 100;
  return t < 0 ? -1 : int32_t(std::min<long long>(t, kMeasureMost));
}
void putLineLead() {
  int32_t t = leadTwips(R.st.para.lead, R.st.para.leadMode, true);
  if (t >= 0) PutIControl(NORMLSPC, t);
}
void putBegLead() {
  int32_t t = leadTwips(R.st.para.begLead, R.st.para.begMode, false);
  if (t >= 0) PutIControl(BEGBLSPC, t);
}
void putEndLead() {
  int32_t t = leadTwips(R.st.para.endLead, R.st.para.endMode, false);
  if (t >= 0) PutIControl(ENDBLSPC, t);
}
void putSize(int32_t size) {
  R.st.type.size = size;
  PutIControl(FONTSIZE, size);
  setCharWidth();
  if (R.st.para.leadMode == 2 || R.st.para.leadMode == 3) putLineLead();
}
void putAttr(int32_t a) {
  R.st.type.attr = a;
  R.st.bold = a >= 2, R.st.italic = a & 1;
  PutBControl(FONTATTR, a);
}

void putRuler(const ParaRes& p) {
  PutBControl(TABCLR, 0);
  if (!p.tabCount) return;
  PutBControl(TABDEF, 1);
  PutBControl(TABFILL, 0);
  int fill = 0, align = '.';
  for (int i = 0; i < p.tabCount; ++i) {
    const Tab& t = p.tabs[i];
    if (t.fill != fill) PutBControl(TABFILL, fill = t.fill);
    if (t.type == 4 && R.TabDec && t.align != '.') {
      if (t.align != align) PutBControl(TABCHAR, align = t.align);
      PutIControl(TABALIGN, t.pos);
    } else {
      PutIControl(t.type == 1 ? TABRIGHT : t.type == 2 ? TABCENTR : t.type == 4 ? TABDECIM : TABLEFT, t.pos);
    }
  }
  PutBControl(TABDEF, 0);
}
void putLeftIndents(const ParaRes& p) {
  if (p.first < p.left)
    PutIControl(LBLKIND, p.first), PutIControl(PARAIND, 0), PutIControl(HANGIND, p.left);
  else
    PutIControl(LBLKIND, p.left), PutIControl(PARAIND, p.first), PutIControl(HANGIND, 0);
}

void describePara(const ParaRes& p) {
  PutBControl(ALIGNTYP, p.align);
  putRuler(p);
  putLeftIndents(p);
  PutIControl(RBLKIND, p.right);
  R.st.para = p;
  putLineLead();
  putBegLead();
  putEndLead();
}
void describeType(const TypeRes& t) {
  R.st.type = t;
  PutIControl(FONTSIZE, t.size);
  putFace(t.face);
  PutBControl(UNDERSCR, t.dunder ? 2 : t.under ? 1 : 0);
  PutBControl(STRIKOUT, t.strike ? 1 : 0);
  PutBControl(SUPERSUB, t.super ? 2 : t.sub ? 3 : 0);
  putAttr(t.attr);
  PutBControl(HYPHMODE, t.hyph ? 1 : 0);
}

// The text state kept across a parse the stream re-enters: five levels; a
// deeper save is only counted, and its restore only uncounted.
void saveState() {
  if (R.savedCount < kStateMax) R.saved[R.savedCount] = R.st;
  ++R.savedCount;
}
void restoreState() {
  if (R.savedCount == 0) return;
  if (--R.savedCount >= kStateMax) return;
  R.st = R.saved[R.savedCount];
  describeType(R.st.type);
  describePara(R.st.para);
}

// The text's place on the line moved on by `by`, held within kMeasureMost.
void advance(long long by) {
  R.st.hpos = int32_t(std::clamp<long long>(R.st.hpos + by, -kMeasureMost, kMeasureMost));
}

void startPara() {
  R.st.paraMark = R.st.typeMark = 0;
  PutBControl(PARSTART, 0);
  R.st.inPara = 1;
  R.st.hpos = R.st.para.first;
}

void endTab() {
  if (!R.st.tabOpen) return;
  PutIControl(R.st.tabType == 1 ? TABRIGHT : R.st.tabType == 2 ? TABCENTR : TABDECIM, 0);
  R.st.hpos = R.st.tabType == 2 ? R.st.tabPos + R.st.tabWidth : R.st.tabPos;
  R.st.tabOpen = 0;
}

void endPara() {
  if (!R.st.inPara) startPara();
  endTab();
  PutOut(13);
  if (R.st.leader) PutBControl(ALIGNTYP, R.st.para.align), R.st.leader = 0;
  R.st.hpos = R.st.para.left;
  R.st.inPara = 0;
}
void endPage() {
  if (R.st.inPara) endPara();
  PutBControl(PAGBREAK, 0);
}

void special(const char* name) {
  if (!R.st.inPara) startPara();
  PutSControl(SPECIALC, name);
  advance(R.st.charWidth);
}

std::string glyphIn(int table, int c) {
  if (table == 1) {
    if (c == 127 || c == 160 || c == 240 || c == 255) return "symbol" + std::to_string(c);
    if (c >= 32 && c < 127) return std::string(CharSymList[size_t(c - 32)]);
    if (c > 160 && c < 255) return std::string(CharSymHList[size_t(c - 160)]);
    return "";
  }
  if (c >= 32 && c <= 127) return std::string(CharZapfList[size_t(c - 32)]);
  if (c >= 160 && c <= 255) return std::string(CharZapfHList[size_t(c - 160)]);
  return "";
}

void putChar(int c) {
  if (!R.st.inPara) startPara();
  if (R.st.face) {
    std::string g = glyphIn(R.st.face, c);
    if (!g.empty()) special(g.c_str());
    return;
  }
  if (c >= 128) return special(kHighNames[c - 128]);
  PutOut(c);
  advance(R.st.charWidth);
}

// ---- Resources ----

ParaRes* findPara(const std::string& name) {
  for (int i = 1; i < kResMax; ++i)
    if (!R.paraList[i].name.empty() && R.paraList[i].name == name) return &R.paraList[i];
  return nullptr;
}
TypeRes* findType(const std::string& name) {
  for (int i = 1; i < kResMax; ++i)
    if (!R.typeList[i].name.empty() && R.typeList[i].name == name) return &R.typeList[i];
  return nullptr;
}

template <class Res> Res* storeSlot(Res* list, int count, const std::string& name, const char* overflow) {
  for (int i = 1; i < count; ++i)
    if (list[i].name == name) return &list[i];
  for (int i = 1; i < count; ++i)
    if (list[i].name.empty()) return &list[i];
  note(overflow);
  return nullptr;
}

void maybeFormDef() {
  const std::string &p = R.st.para.name, &t = R.st.type.name;
  if (p.size() < 2 || t.size() < 2 || p.compare(1, std::string::npos, t, 1, std::string::npos) != 0) return;
  if (!R.st.paraMark || !R.st.typeMark) return;
  PutBSControl(FORMDEF, 1, p.c_str() + 1);
  describePara(R.st.para);
  describeType(R.st.type);
  PutBControl(FORMDEF, 0);
  R.st.paraMark = R.st.typeMark = 0;
}

void writeParaResource(const std::string& name) {
  ParaRes* slot = storeSlot(R.paraList, kResMax, name, "\nPara resource list overflow");
  if (!slot) return;
  ParaRes p = R.workPara;
  p.name = name;
  if (!R.ContainerTabs)
    for (int i = 0; i < p.tabCount; ++i) p.tabs[i].pos += p.left;
  *slot = p;
  R.workPara.tabCount = 0;
  R.st.para = p;
  R.st.paraMark = 1;
  maybeFormDef();
}
void writeTypeResource(const std::string& name) {
  TypeRes* slot = storeSlot(R.typeList, kResMax, name, "\nType resource list overflow");
  if (!slot) return;
  TypeRes t = R.workType;
  t.name = name;
  *slot = t;
  R.st.type = t;
  R.st.typeMark = 1;
  maybeFormDef();
}

bool sameRest(const std::string& a, const std::string& b) {
  return a.size() >= 1 && b.size() >= 1 && a.compare(1, std::string::npos, b, 1, std::string::npos) == 0;
}

void selectPara(const std::string& name) {
  ParaRes* p = findPara(name);
  if (!p) return note("Requested para resource %s missing.\n", name.c_str());
  if (!sameRest(R.st.type.name, name)) R.st.paraMark = R.st.typeMark = 0;
  if (!R.st.paraMark && !R.st.typeMark) PutSControl(FORMCALL, name.c_str() + 1);
  describePara(*p);
  R.st.paraMark = 1;
}
void selectType(const std::string& name) {
  TypeRes* t = findType(name);
  if (!t) return note("Requested type resource %s missing.\n", name.c_str());
  if (!sameRest(R.st.para.name, name)) R.st.paraMark = R.st.typeMark = 0;
  if (!R.st.paraMark && !R.st.typeMark) PutSControl(FORMCALL, name.c_str() + 1);
  describeType(*t);
  R.st.typeMark = 1;
}
void selectDefaults(const std::string& rest) {
  selectType("@" + rest);
  selectPara("*" + rest);
}

// ---- Tabs in text ----

// The width of the text up to the next tab command, paragraph end or (for a
// decimal tab) '.', in character widths; the input is left where it was.
int32_t textWidthAhead(bool decimal) {
  long start = Itell();
  long chars = 0;
  int lineEnds = 0;
  while (!Done) {
    int c = GetIn();
    if (Done) break;
    if (c == '\n') {
      if (++lineEnds == 2) break;
      continue;
    }
    lineEnds = 0;
    if (c == '<') {
      std::string w;
      for (int d; (d = GetIn()), !Done && d != '>';)
        if (w.size() < kTokenMax) w += char(d);
      if (w == "tab" || w == "eop" || w == "textstream_end") break;
      if (IsStreamSymbol(w)) ++chars;
      continue;
    }
    if (decimal && c == '.') break;
    if (c > 32 && c < 127) ++chars;
    if (c == ' ') ++chars;
  }
  Done = 0;
  Iseek(start);
  return int32_t(std::min<long long>((long long)chars * R.st.charWidth, kMeasureMost));
}

void putTab() {
  endTab();
  const Tab* stop = nullptr;
  for (int i = 0; i < R.st.para.tabCount; ++i)
    if (R.st.para.tabs[i].pos > R.st.hpos) {
      stop = &R.st.para.tabs[i];
      break;
    }
  if (!stop) {
    PutOut(' ');
    advance(R.st.charWidth);
    return;
  }
  int32_t width = stop->type == 0 ? 0 : textWidthAhead(stop->type == 4);
  if (stop->type == 2) width /= 2;
  PutIControl(TABWIDTH, width);
  if (stop->fill) PutBControl(TABFILL, stop->fill);
  if (stop->type == 4 && R.TabDec && stop->align != '.') {
    PutBControl(TABCHAR, stop->align);
    PutIControl(TABALIGN, stop->pos);
  } else {
    PutIControl(stop->type == 1 ? TABRIGHT : stop->type == 2 ? TABCENTR : stop->type == 4 ? TABDECIM : TABLEFT,
                stop->pos);
  }
  if (stop->type == 0) {
    R.st.hpos = stop->pos;
    return;
  }
  R.st.tabOpen = 1, R.st.tabType = stop->type, R.st.tabPos = stop->pos, R.st.tabWidth = width;
  R.st.hpos = stop->pos - width;
}

// Pops a ruler: a count, then per tab position, type, fill, (alignment with
// TabDec) and a flag; tabs with a positive flag are kept.
void popRuler(ParaRes& p) {
  int n = int(popNum());
  if (n < 0) n = 0;
  if (n > kStackMax) n = kStackMax;
  std::vector<Tab> tabs;
  for (int i = 0; i < n; ++i) {
    long flag = popNum();
    Tab t;
    t.pos = popMeasure();
    t.type = int32_t(popNum());
    if (R.TabDec) t.align = int32_t(popNum());
    t.fill = int32_t(popNum());
    if (flag > 0) tabs.push_back(t);
  }
  p.tabCount = 0;
  for (auto it = tabs.rbegin(); it != tabs.rend() && p.tabCount < kTabMax; ++it) p.tabs[p.tabCount++] = *it;
}

// ---- Stream commands ----

void processTextStream(bool footnote);

void doStreamOperation(std::string_view w) {
  // Only the messages name the operator, and they show only with a display
  // level: the name is kept for them alone.
  if (Display) R.op = w;
  // Asked for every stream command, down a long list of names: the length is
  // compared first, in place.
  const std::string_view v = w;
  auto is = [v]<size_t N>(const char (&n)[N]) __attribute__((always_inline)) {
    return v.size() == N - 1 && memcmp(v.data(), n, N - 1) == 0;
  };
  TextState& s = R.st;
  if (is("align")) {
    s.para.align = int32_t(popNum());
    PutBControl(ALIGNTYP, s.para.align);
  } else if (is("epl") || is("cl") || is("bpl")) {
    int32_t mode = int32_t(popNum()), v = popMeasure();
    if (is("epl")) s.para.endLead = v, s.para.endMode = mode, putEndLead();
    else if (is("cl")) s.para.lead = v, s.para.leadMode = mode, putLineLead();
    else s.para.begLead = v, s.para.begMode = mode, putBegLead();
  } else if (is("LeaderChar")) {
    s.para.leaderCh = int32_t(popNum());
  } else if (is("LeaderExpansion")) {
    s.para.leaderEx = int32_t(popNum());
  } else if (is("ruler")) {
    popNum();  // the number of entries and indents, above the tab count
    popRuler(s.para);
    if (!R.IWrite) s.para.first = popMeasure(), s.para.left = popMeasure(), s.para.right = popMeasure();
    for (int i = 0; i < s.para.tabCount; ++i) s.para.tabs[i].pos += s.para.left;
    putRuler(s.para);
    if (!R.IWrite) putLeftIndents(s.para), PutIControl(RBLKIND, s.para.right);
  } else if (is("para_rev")) {
    const ParaRes* r = findPara(s.para.name);
    long flag = popNum();
    if (!r) return;
    if (flag == 0) s.para.align = r->align, PutBControl(ALIGNTYP, r->align);
    if (flag == 3) s.para.lead = r->lead, s.para.leadMode = r->leadMode, putLineLead();
    if (flag == 15) s.para.begLead = r->begLead, s.para.begMode = r->begMode, putBegLead();
    if (flag == 16) s.para.endLead = r->endLead, s.para.endMode = r->endMode, putEndLead();
    if (flag == 30) {
      s.para.tabCount = r->tabCount;
      std::copy(r->tabs, r->tabs + kTabMax, s.para.tabs);
      putRuler(s.para);
      if (!R.IWrite) s.para.left = r->left, s.para.first = r->first, s.para.right = r->right;
      if (!R.IWrite) putLeftIndents(s.para), PutIControl(RBLKIND, s.para.right);
    }
    if (flag == 39 || flag == 40) {
      if (flag == 39) s.para.first = r->first;
      else s.para.left = r->left;
      putLeftIndents(s.para);
    }
    if (flag == 41) s.para.right = r->right, PutIControl(RBLKIND, r->right);
  } else if (is("type_rev")) {
    const TypeRes* r = findType(s.type.name);
    long flag = popNum();
    if (!r) return;
    if (flag == 1) putSize(r->size);
    if (flag == 2) putFace(r->face);
    if (flag == 5) PutBControl(HYPHMODE, r->hyph ? 1 : 0);
    if (flag == 7) PutBControl(UNDERSCR, r->dunder ? 2 : r->under ? 1 : 0);
    if (flag == 9) PutBControl(STRIKOUT, r->strike ? 1 : 0);
    if (flag == 14) PutBControl(SUPERSUB, r->super ? 2 : r->sub ? 3 : 0);
    if (flag == 20) putAttr(r->attr);
    if (flag == 39 || flag == 40) {
      if (flag == 39) s.bold = r->attr >= 2 || r->bold;
      else s.italic = r->attr & 1;
      putAttr((s.bold ? 2 : 0) + (s.italic ? 1 : 0));
    }
  } else if (is("cs")) {
    putSize(popTypeSize());
  } else if (is("sup") || is("sub")) {
    PutBControl(SUPERSUB, popNum() ? (is("sup") ? 2 : 3) : 0);
  } else if (is("ul") || is("dul")) {
    PutBControl(UNDERSCR, popNum() ? (is("ul") ? 1 : 2) : 0);
  } else if (is("st")) {
    PutBControl(STRIKOUT, int(popNum()));
  } else if (is("autohyph")) {
    PutBControl(HYPHMODE, int(popNum()));
  } else if (is("script")) {
    PutBControl(SUPERSUB, int(popNum()));
  } else if (is("underline")) {
    PutBControl(UNDERSCR, int(popNum()));
  } else if (is("tclr")) {
    popColor();
  } else if (is("cf")) {
    putFace(popStr());
  } else if (is("cfa")) {
    putAttr(int32_t(popNum()));
  } else if (is("bold") || is("italic") || is("bolditalic") || is("medium") || is("page_num")) {
    return pushNum(is("bold") ? 2 : is("italic") ? 1 : is("bolditalic") ? 3 : 0);  // an operand of what follows
  } else if (is("bo") || is("it")) {
    (is("bo") ? s.bold : s.italic) = popNum() != 0;
    putAttr((s.bold ? 2 : 0) + (s.italic ? 1 : 0));
  } else if (is("la") || is("ra")) {
    putChar(is("la") ? '<' : '>');
  } else if (is("n.")) {
    if (!s.inPara) startPara();
    long v = popNum();
    if (v < 0) PutOut('-'), v = -v;
    PutDigit((unsigned long)v);
  } else if (is("sym")) {
    if (!s.inPara) startPara();
    PutBControl(SPECIALC, int(popNum()) & 0xFF);
    advance(s.charWidth);
  } else if (is("pagenumber") || is("PagePrintNum")) {
    PutBControl(MERGTYPE, 0);
  } else if (is("printdate") || is("printtime")) {
    PutBControl(MERGTYPE, is("printdate") ? 1 : 2);
  } else if (is("printdatetime")) {
    long flag = popNum();
    clearStack();
    PutBControl(MERGTYPE, flag ? 1 : 2);
  } else if (is("emdash") || is("endash") || is("em") || is("emspace") || is("en") || is("enspace") ||
             is("fig") || is("dh")) {
    if (!s.inPara) startPara();
    PutOut(is("emdash") ? 12 : is("endash") ? 11 : is("em") || is("emspace") ? 3 : is("dh") ? 29 : 2);
    advance(s.charWidth);
  } else if (is("base")) {
    PutIControl(IMMEDSPC, popMeasure());
  } else if (is("fs")) {
    PutIControl(IMMEDIND, popMeasure());
  } else if (is("pe") || is("PageEnd") || is("ce") || is("ColumnEnd")) {
    endPage();
  } else if (is("is") || is("insertspace")) {
    s.leader = 1;
    PutBControl(ALIGNTYP, 1);
  } else if (is("li") || is("leaderinsert")) {
    s.leader = 1;
    PutBControl(ALEADER, s.para.leaderCh);
    PutBControl(ALIGNTYP, 7);
  } else if (is("textstream_end")) {
    endPage();
    R.streamEnded = 1;
  } else if (is("eop")) {
    endPara();
  } else if (is("tab")) {
    if (!s.inPara) startPara();
    putTab();
  } else if (is("specialsymbol")) {
    long code = popNum();
    std::string face = popStr();
    int c = int(code) & 0xFF;
    if (face.size() > 1 && face.compare(1, 5, "ymbol") == 0) {
      std::string g = glyphIn(1, c);
      if (!g.empty()) special(g.c_str());
    } else if (face.size() > 5 && face.compare(5, 7, "ingbats") == 0) {
      std::string g = glyphIn(2, c);
      if (!g.empty()) special(g.c_str());
    } else if (c >= 128) {
      std::string keep = s.type.face;
      PutSControl(FONTNAME, face.c_str());
      special(kThirdNames[c - 128]);
      PutSControl(FONTNAME, keep.c_str());
    }
  } else if (is("idxmarker")) {
    std::string third = popStr(), second = popStr();
    long level = popNum();
    std::string first = popStr();
    PutBSControl(INDEXTOK, 1, third.c_str());
    if (!second.empty()) PutBSControl(INDEXTOK, 1, second.c_str());
    if (level > 0 && !first.empty()) PutBSControl(INDEXTOK, 3, first.c_str());
    PutBControl(INDEXTOK, 0);
  } else if (R.ext && (is("FirstIndent") || is("LeftIndent") || is("RightIndent"))) {
    int32_t v = popMeasure();
    if (is("FirstIndent")) s.para.first = v;
    else if (is("LeftIndent")) s.para.left = v;
    else s.para.right = v;
    putLeftIndents(s.para);
    PutIControl(RBLKIND, s.para.right);
  } else if (R.ext && is("footnote_end")) {
    PutBControl(FTNCONT, 0);
    R.streamEnded = 1;
  } else if (R.ext && is("re_enter")) {
    // The stream hands over to the operators that follow (a footnote's text
    // stream) and takes up again, in its own state, once they are done.
    clearStack();
    if (peekIn() == '>') GetIn();
    if (R.depth >= kNestMost) {
      // A note's stream in a note's stream, without end: the text goes on here.
      ReportLoss("The document's text streams are nested more than 16 deep: the deeper ones were read as text of the stream around them.\n");
      R.commandEnded = true;
      return;
    }
    saveState();
    ReadInput();
    R.endNested = false;
    R.streamEnded = 0;
    restoreState();
    R.commandEnded = true;
    return;
  } else {
    const std::string name(w);
    if (IsStreamSymbol(w)) return special(name.c_str());
    note("\nUnknown operator or symbol \"%s\" with %d argument(s).", name.c_str(), long(R.stack.size()));
  }
  clearStack();
}

void processStreamCommand() {
  for (;;) {
    skipWhite();
    int c = peekIn();
    if (c < 0) return;
    if (c == '>') {
      GetIn();
      return;
    }
    if (c == '@' || c == '*') {
      std::string name = getToken(true);
      if (c == '@') selectType(name);
      else selectPara(name);
      continue;
    }
    if (c == '#') {
      getToken(true);
      continue;
    }
    std::string_view w;
    if (getArg(w, true)) continue;
    if (w.empty()) {
      GetIn();  // a stray '<'
      continue;
    }
    doStreamOperation(w);
    if (R.commandEnded) {
      R.commandEnded = false;
      return;
    }
    if (R.streamEnded) {
      if (peekIn() == '>') GetIn();
      return;
    }
  }
}

// Whether a text byte is written as it stands and needs nothing else.
constexpr bool plainText(int c) { return c >= 0x20 && c < 0x7F && c != '<' && c != '.'; }
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[size_t(c)] = plainText(c);
  return t;
}();

// Where the run of plain characters from `at` ends.
long plainRunEnd(const uint8_t* in, long at, long limit) {
  while (at < limit && kPlain[in[at]]) ++at;
  return at;
}

void processTextStream(bool footnote) {
  skipWhite();
  if (Display > 2) printf(footnote ? "\nFootnote text stream at %ld. " : "\nText stream at %ld. ", Itell());
  selectDefaults(footnote ? "footnote" : "default");
  R.streamEnded = 0;
  int lineEnds = 0;
  while (!Done && !ErrType && !R.streamEnded) {
    // A run of plain characters in a text face goes out in one piece.
    if (R.st.inPara && !R.st.face && IRead >= 0 && IRead < ILimit && plainText(InBuf[IRead])) {
      const long limit = ILimit;
      const uint8_t* in = InBuf;
      long from = IRead;
      long at = plainRunEnd(in, from, limit);
      // A lone line end between plain runs ends no paragraph and writes
      // nothing: the run goes on after it.
      while (at + 1 < limit && in[at] == '\n' && kPlain[in[at + 1]]) {
        PutOutBytes(in + from, size_t(at - from));
        advance((long long)(at - from) * R.st.charWidth);
        from = at + 1;
        at = plainRunEnd(in, from, limit);
      }
      IRead = at;
      PutOutBytes(in + from, size_t(at - from));
      advance((long long)(at - from) * R.st.charWidth);
      lineEnds = 0;
      continue;
    }
    int c = GetIn();
    if (Done) break;
    if (c == '\r') continue;
    if (c == '\n') {
      // Two line ends end the paragraph; after an explicit end they are the
      // blank line that follows it.
      if (++lineEnds == 2) {
        if (R.st.inPara) endPara();
        lineEnds = 0;
      }
      continue;
    }
    lineEnds = 0;
    if (c == '<') {
      processStreamCommand();
      continue;
    }
    if (c == '.' && R.st.tabOpen && R.st.tabType == 4) R.st.hpos = R.st.tabPos;
    if (c == 145) c = 12;
    if (footnote && c == 5) continue;
    // The stream's own control bytes: a 0 would open a record, the others are
    // codes the document did not ask for.
    if (c < 32 && c != 12) continue;
    if (c == 12) {
      if (!R.st.inPara) startPara();
      PutOut(12);
      continue;
    }
    putChar(c);
  }
  R.streamEnded = 0;
  if (Display > 2) printf("Text stream ends at %ld. ", Itell());
}

// ---- Pictures ----

int32_t scaled(int32_t v) { return int32_t(int64_t(v) * 25 / 36); }

void putBif(int number, const std::string& side, int32_t w, int32_t h, int32_t depth, int32_t length) {
  const GraphPoly& g = R.graph;
  startPara();
  PutBControl(FRAMETYP, 1);
  PutBControl(ALIGNTYP, 10);
  PutBControl(ALIGNTYP, 0);
  PutBControl(FRAMPROP, 11);
  PutXYControl(GRPOINT, scaled(g.minX), scaled(g.minY));
  PutXYControl(GRSIZE, scaled(g.maxX - g.minX), scaled(g.maxY - g.minY));
  PutBControl(PAGEPROP, 6);
  PutBControl(GROUPTYP, 1);
  PutBControl(FRAMPROP, 2);
  PutBControl(GROBJECT, 1);
  PutIControl(PROGSPEC, 0);
  int32_t l = scaled(g.left), t = scaled(g.top), gw = scaled(g.width), gh = scaled(g.height);
  PutXYControl(GRSIZE, gw, gh);
  PutXYControl(GRPOINT, l, t);
  PutXYControl(GRPOINT, l + gw, t);
  PutXYControl(GRPOINT, l, t + gh);
  PutXYControl(GRPOINT, 0, 0);
  PutXYControl(GRPOINT, w - 1, h - 1);
  PutIControl(PROGSPEC, 0);
  int pen = R.workPoly.pen;
  PutBControl(BORDER, pen == 0 ? 13 : pen == 255 ? 17 : 0);
  PutIControl(GRTHICK, R.workPoly.lineWidth);
  PutIControl(PROGSPEC, number);
  PutXYControl(GRSIZE, w, h);
  PutIControl(PROGSPEC, 0);
  PutXYControl(GRSIZE, depth, length);
  PutSControl(GRFILE, side.c_str());
  PutBControl(GROBJECT, 0);
  PutBControl(FRAMPROP, 1);
  PutBControl(GROUPTYP, 0);
  PutBControl(FRAMETYP, 0);
  endPara();
}

constexpr size_t kMaxPictureBytes = size_t(1) << 28;

void skipRestOfLine() {
  while (!Done) {
    int c = GetIn();
    if (Done || c == '\n') break;
  }
}

void skipLineEnds() {
  for (int c; (c = peekIn()) == '\n' || c == '\r';) GetIn();
}

void doGraphRaster() {
  popNum();
  std::vector<uint8_t> data;
  long start = 0;
  bool embedded = R.pict.location != 0;
  size_t length = 0;
  if (embedded) {
    skipRestOfLine();
    start = Itell();
    if (R.IWrite) {
      length = size_t(R.pict.length > 0 ? R.pict.length : 0);
    } else {
      uint64_t a = uint64_t(R.pict.width > 0 ? R.pict.width : 0) * 9 / 48 * uint64_t(R.pict.height > 0 ? R.pict.height : 0);
      length = size_t(a + a / 78 + 1);
    }
    if (length > kMaxPictureBytes) length = kMaxPictureBytes;
    data.reserve(std::min<size_t>(length, 1 << 20));
    for (size_t i = 0; i < length; ++i) {
      int c = GetIn();
      if (Done) break;
      data.push_back(uint8_t(c));
    }
  } else {
    FILE* f = fopen(R.pict.file.c_str(), "rb");
    if (!f) return;
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && data.size() < kMaxPictureBytes) data.insert(data.end(), buf, buf + n);
    fclose(f);
  }
  int number = R.pictures + 1;
  int32_t w = 0, h = 0, depth = 0, len = 0;
  // A side file is never written over: a name already taken gives the next.
  std::string side;
  int err = 9;
  for (int n = number; err == 9 && n < number + 1000; ++n) {
    side = R.targetDir + "vdimage." + std::to_string(n);
    err = data.empty() ? 1 : ConvertTiff(data.data(), data.size(), side, &w, &h, &depth, &len);
  }
  if (Display >= 2) printf("\nPicture %d: TIFF code %d.", number, err);
  if (err == 0) {
    putBif(number, side, w, h, depth, len);
    R.pictures = number;
  }
  if (embedded) {
    Done = 0;
    Iseek(start + long(length));
  }
  R.pict = Picture{};
  skipLineEnds();
}

void doGraphOther() {
  popNum();
  skipRestOfLine();
  if (R.pict.location) {
    long to = Itell() + (R.pict.length > 0 ? R.pict.length : 0);
    Iseek(to);
  }
  R.pict = Picture{};
  skipLineEnds();
}

void graphicPolygon() {
  popNum();  // identifier
  popNum();
  pop();  // the page: a number, or a string in newer files (some writers always give one)
  popNum();
  long n = popNum();
  GraphPoly g = R.graph;
  bool first = true;
  for (long i = 0; i < n && i < kPointMax && !R.stack.empty(); ++i) {
    int32_t y = popMeasure(), x = popMeasure();
    if (first) g.minX = g.maxX = x, g.minY = g.maxY = y, first = false;
    g.minX = std::min(g.minX, x), g.maxX = std::max(g.maxX, x);
    g.minY = std::min(g.minY, y), g.maxY = std::max(g.maxY, y);
  }
  R.graph = g;
}

TextPoly& textPolyWork() {
  if (R.textPolys.empty()) R.textPolys.emplace_back();
  return R.textPolys.back();
}

// TextPolygon: the record takes the type and master reference in force, its
// numbers and points (stored from the last to the first); then the next record
// is begun, or the last one used again once the table is full.
void textPolygon() {
  TextPoly& t = textPolyWork();
  t.type = R.polyType;
  t.master = R.masterRef;
  t.resource = R.workPoly.name;
  t.id = int32_t(popNum());
  t.number1 = int32_t(popNum());
  Arg page = pop();
  t.page = page.kind == 3 ? (R.TextPolyPageNo ? int32_t(std::clamp<long long>(strtoll(page.text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX)) : 0) : int32_t(page.value);
  t.number2 = int32_t(popNum());
  long n = popNum();
  n = std::clamp(n, 0L, long(R.stack.size() / 2));
  const size_t room = size_t(kPointMax) - std::min(R.pointTable.size(), size_t(kPointMax));
  t.count = int32_t(std::min(size_t(n), room));
  t.firstPoint = R.pointTable.size();
  R.pointTable.resize(t.firstPoint + size_t(t.count));
  for (long i = n - 1; i >= 0; --i) {
    int32_t y = popMeasure(), x = popMeasure();
    if (i < t.count) R.pointTable[t.firstPoint + size_t(i)] = {x, y};
  }
  if (Display >= 2) printf("\nText polygon %d: page %d, %d points.", t.id, t.page, t.count);
  if (R.textPolys.size() < kTextPolyMax) R.textPolys.emplace_back();
}

// ---- Operators ----

void doOperation(const std::string& op) {
  R.op = op;
  // The names' lengths are known here: the length is compared first, in place.
  const std::string_view v = op;
  auto is = [v]<size_t N>(const char (&n)[N]) __attribute__((always_inline)) {
    return v.size() == N - 1 && memcmp(v.data(), n, N - 1) == 0;
  };
  ParaRes& p = R.workPara;
  TypeRes& t = R.workType;
  if (is("|") || is("&") || is("^") || is("+") || is("-") || is("*") || is("/")) {
    long a = popNum(), b = popNum();
    long v = 0;
    if (is("|")) pushNum(b | a);
    else if (is("&")) pushNum(b & a);
    else if (is("^")) pushNum(b ^ a);
    else if (is("+")) pushNum(__builtin_add_overflow(b, a, &v) ? saturated(a < 0) : v);
    else if (is("-")) pushNum(__builtin_sub_overflow(b, a, &v) ? saturated(a > 0) : v);
    else if (is("*")) pushNum(__builtin_mul_overflow(b, a, &v) ? saturated((a < 0) != (b < 0)) : v);
    else if (a != 0) pushNum(a == -1 && b == LONG_MIN ? saturated(false) : b / a);
    return;
  }
  struct Field {
    const char* name;
    int32_t ParaRes::*field;
  };
  static const Field paraFields[] = {
      {"DefJustifyFlags", &ParaRes::align}, {"DefLead", &ParaRes::lead}, {"DefLeadValue", &ParaRes::lead},
      {"DefLeadMode", &ParaRes::leadMode}, {"DefEndLead", &ParaRes::endLead},
      {"DefEndParaLeadValue", &ParaRes::endLead}, {"DefEndParaLeadMode", &ParaRes::endMode},
      {"DefBeginParaLeadValue", &ParaRes::begLead}, {"DefBeginParaLeadMode", &ParaRes::begMode},
      {"DefRightIndent", &ParaRes::right}, {"DefLeftIndent", &ParaRes::left}, {"DefFirstIndent", &ParaRes::first},
      {"DefLeaderChar", &ParaRes::leaderCh}, {"DefLeaderEx", &ParaRes::leaderEx}};
  for (const Field& f : paraFields)
    if (v == f.name) {
      p.*f.field = popMeasure();  // the modes and flags among them are small
      return clearStack();
    }
  struct TypeField {
    const char* name;
    int32_t TypeRes::*field;
  };
  static const TypeField typeFields[] = {
      {"DefTypeAttr", &TypeRes::attr}, {"DefHyphenationOn", &TypeRes::hyph},
      {"DefNormalHyphenationOn", &TypeRes::hyph}, {"DefAestheticHyphenationOn", &TypeRes::hyph},
      {"DefUnderlineOn", &TypeRes::under}, {"DefDoubleUnderlineOn", &TypeRes::dunder},
      {"DefStrikeoutOn", &TypeRes::strike}, {"DefSuperscriptOn", &TypeRes::super},
      {"DefSubscriptOn", &TypeRes::sub}, {"DefBoldOn", &TypeRes::bold}};
  for (const TypeField& f : typeFields)
    if (v == f.name) {
      t.*f.field = int32_t(popNum());
      if (f.field != &TypeRes::attr) t.*f.field = t.*f.field != 0;
      return clearStack();
    }
  if (is("DefRuler")) {
    popRuler(p);
  } else if (is("DefTab")) {
    Tab tab;
    tab.pos = popMeasure();
    tab.type = int32_t(popNum());
    tab.fill = int32_t(popNum());
    if (R.TabDec) tab.align = int32_t(popNum());
    long flag = popNum();
    if (flag > 0 && p.tabCount < kTabMax) p.tabs[p.tabCount++] = tab;
  } else if (is("DefParaResource")) {
    writeParaResource(popStr());
  } else if (is("DefSize") || is("DefPointSize")) {
    // (Held to what the size field holds: a damaged size is no number to multiply.)
    t.size = popTypeSize();
  } else if (is("DefTypeFace")) {
    t.face = popStr();
  } else if (is("DefTypeResource")) {
    writeTypeResource(popStr());
  } else if (is("DefPenColor")) {
    R.workPoly.pen = int32_t(popColor());
  } else if (is("DefLineWidth")) {
    R.workPoly.lineWidth = popMeasure();
  } else if (is("DefFillColor")) {
    R.workPoly.fill = int32_t(popColor());
  } else if (is("DefLineMode") || is("DefLineStyle")) {
    (is("DefLineMode") ? R.workPoly.mode : R.workPoly.style) = int32_t(popNum());
  } else if (is("DefIO") || is("DefWO") || is("DefVJ") || is("DefIC") || is("DefSG") || is("DefDP") || is("DefIG")) {
    PolyRes& w = R.workPoly;
    (is("DefIO") ? w.io : is("DefWO") ? w.wo : is("DefVJ") ? w.vj : is("DefIC") ? w.ic : is("DefSG") ? w.sg
     : is("DefDP") ? w.dp : w.ig) = int32_t(popNum()) != 0;
  } else if (is("DefPolyResource")) {
    std::string name = popStr();
    PolyRes* slot = storeSlot(R.polyList, kPolyResMax, name, "\nPoly resource list overflow");
    if (slot) *slot = R.workPoly, slot->name = name;
  } else if (is("DefBottomMargin") || is("DefTopMargin") || is("DefOutsideMargin") || is("DefInsideMargin") ||
             is("DefPageHeight") || is("DefPageWidth")) {
    int32_t v = popMeasure();
    Doc& d = R.doc;
    (is("DefBottomMargin") ? d.bottom : is("DefTopMargin") ? d.top : is("DefOutsideMargin") ? d.outside
     : is("DefInsideMargin") ? d.inside : is("DefPageHeight") ? d.height : d.width) = v;
  } else if (is("document")) {
    const Doc& d = R.doc;
    PutIControl(PAGEHIGH, d.height);
    PutIControl(PAGEWIDE, d.width);
    PutIControl(TMARGIN, d.top);
    PutIControl(BMARGIN, d.height - d.bottom);
    PutIControl(LMARGIN, d.inside);
    PutIControl(RMARGIN, d.width - d.outside);
    selectDefaults("default");
  } else if (is("pgscriptver")) {
    long v = popNum();
    if (Display) printf("\nPageScript version is %ld.\n", v);
  } else if (is("pgscriptdone")) {
    R.scriptDone = true;
    Done = 1;
  } else if (is("asciitextstream")) {
    popNum();
    clearStack();
    processTextStream(false);
  } else if (R.ext && is("footnotetextstream")) {
    long flag = popNum();
    clearStack();
    PutBControl(FTNNUMB, flag ? 4 : 2);
    PutIControl(FTNREFER, ++R.footnotes);
    PutIControl(FTNCONT, R.footnotes);
    TextState keep = R.st;
    processTextStream(true);
    R.st = keep;
    if (R.depth > 1) R.endNested = true;
  } else if (R.ext && is("DefDatafile")) {
    PutSControl(FILENAME, popStr().c_str());
  } else if (is("GraphicPolygon")) {
    graphicPolygon();
  } else if (is("TextPolygon")) {
    textPolygon();
  } else if (is("DefPolyType") || is("DefMasterRef")) {
    (is("DefPolyType") ? R.polyType : R.masterRef) = int32_t(popNum());
  } else if (is("DefTextHandle") || is("DefSLinksFlags") || is("DefStreamPred") || is("DefStreamSucc")) {
    TextPoly& t = textPolyWork();
    (is("DefTextHandle") ? t.handle : is("DefSLinksFlags") ? t.links : is("DefStreamPred") ? t.pred : t.succ) =
        int32_t(popNum());
  } else if (is("DefGraphicRectangle") || is("DefGraphicRect")) {
    R.graph.height = popMeasure(), R.graph.width = popMeasure();
    R.graph.top = popMeasure(), R.graph.left = popMeasure();
  } else if (is("GraphicFile")) {
    R.pict.file = popStr();
  } else if (is("DefGraphicLocation")) {
    R.pict.location = int32_t(popNum());
  } else if (is("DefGraphWidth")) {
    R.pict.width = int32_t(popNum());
  } else if (is("DefGraphHeight")) {
    R.pict.height = int32_t(popNum());
  } else if (is("DefGraphDepth")) {
    R.pict.depth = int32_t(popNum());
  } else if (is("DefGraphStrLen")) {
    if (R.IWrite)
      R.pict.length = int32_t(popNum());
    else {
      long lo = popNum(), hi = popNum();
      R.pict.length = int32_t((hi << 16) | (lo & 0xFFFF));
    }
  } else if (is("DefGraphRaster") || is("DefGraphTIFF")) {
    doGraphRaster();
  } else if (is("DefGraphEPS") || is("DefGraphDraw")) {
    doGraphOther();
  } else if (!isKnownOperator(op)) {
    note("\nUnknown operator: '%s' (length %ld).", op.c_str(), long(op.size()));
  }
  clearStack();
}

}  // namespace

int ReadInput() {
  if (R.depth == 0) {
    R = Reader{};
    InitInBuf(1024);
    InitOutBuf(1024);
    skipWhite();
    std::string v = getToken();
    int version = atoi(v.c_str());
    skipWhite();
    if (getToken() != "pgscriptver") return ReportError(VD_ERR_TYPE);
    R.version = version;
    switch (version) {
      case 108: R.ext = R.IWrite = R.Ver13 = R.FullColor = R.ContainerTabs = R.TextPolyPageNo = R.PointsX20 = 1; break;
      case 103: R.ext = R.IWrite = 1; break;
      case 104: R.ext = R.IWrite = R.Ver13 = 1; break;
      case 18: R.Ver13 = R.TabDec = 1; break;
      default:
        if (version > 14) return ReportError(VD_ERR_TYPE);
    }
    if (R.ext) R.TabDec = 1;
    PutBControl(IPROGNUM, 27);
    PutBControl(DEFUNITS, 7);
    PutBControl(FONTUNIT, 4);
    for (int code : {LINEUNIT, PAGEUNIT, TABSUNIT, INDTUNIT, LINEUNIT}) PutBControl(code, 7);
    std::string out = OutFileName ? OutFileName : "";
    size_t slash = out.find_last_of('/');
    R.targetDir = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    // The current resources start as the defaults of slot 1.
    R.paraList[1].name = "*default";
    R.typeList[1].name = "@default";
    R.st.para = R.paraList[1];
    R.st.type = R.typeList[1];
  }
  ++R.depth;
  while (!Done && !ErrType && !R.endNested) {
    skipWhite();
    if (peekIn() < 0) break;
    std::string op;
    if (getArg(op)) continue;
    if (op.empty()) {
      GetIn();
      continue;
    }
    doOperation(op);
  }
  --R.depth;
  // A document whose bytes end before its end mark is cut: what it held is written.
  if (R.depth == 0 && !R.scriptDone && !ErrType) {
    if (R.st.inPara) endPara();
    ReportCutSource("before its end mark (pgscriptdone)");
  }
  return ErrType;
}

}  // namespace fromiw
