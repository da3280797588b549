// The Interleaf ASCII reader fromil5: module-wide state and the routines its
// parts call of each other. The reader is one pass over the document's text:
// a character loop hands commands ('<' ...) to a dispatcher, which reads them
// with the lexical helpers below and writes the stream's records.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "ilchars.h"
#include "vdio.h"
#include "vdruns.h"
#include "vifrec.h"

// Where the reader stands (il5State).
enum Il5StateBit : uint32_t {
  InTable = 0x1,
  InHeader = 0x2,
  InBody = 0x4,
  InFooter = 0x8,
  InTextCell = 0x10,
  InRow = 0x20,
  InCellWithFrame = 0x40,
  InMasterTable = 0x80,
  InMasterRow = 0x100,
  ProcessingGraphics = 0x200,
  ProcessingMicroDocument = 0x400,
  InDeclarations = 0x800,
  InComponent = 0x1000,
  InMasterFrame = 0x2000,
  InFootnote = 0x4000,
  InPlotPoints = 0x8000,  // in a vector list: its data lists are point lists
  InImage = 0x10000,
  InImageHead = 0x20000,    // the next data list is an image header
  InImageRaster = 0x40000,  // the next data list holds the pixels
  InEllipse = 0x80000,
  lineSegment = 0x100000,  // a line's depth is read and not sorted
  InMathCallout = 0x200000,
  InEpsi = 0x400000,
  SkipPlotData = 0x2000000,
  InPlotData = 0x4000000,
  PenUp = 0x8000000,  // no point since the polyline's last break
  InPrefixComp = 0x10000000,
  InInlineComp = 0x20000000,
  InVStraddle = 0x40000000,
  SkipContent = 0x80000000,
};
extern uint32_t il5State;
inline bool Il5Is(uint32_t bits) { return (il5State & bits) != 0; }

inline constexpr int kIl5NameMax = 79;
inline constexpr int kIl5Tabs = 60;
inline constexpr int kIl5Classes = 3000;
inline constexpr int kIl5Fonts = 120;
inline constexpr int kIl5Colors = 256;
inline constexpr int kIl5Patterns = 48;

// The properties of a component class and of the paragraph being read.
// Measures are inches.
struct Il5CompProp {
  float top, bottom, left, right, first;
  float lineSp;
  uint8_t lineSpUnit;
  float extraSp;
  uint8_t extraSpUnit;
  uint32_t indentCount;
  int16_t font;
  uint8_t align, beginNewPage, hyph, consecHyph, decimalChar;
  uint8_t tabKind[kIl5Tabs];  // 0 free, 'p' left, 'q' right, 'r' centre, 't' decimal
  float tabPos[kIl5Tabs];     // from the left margin
  char tocName[21];
  uint8_t widow, orphan, breakBefore, breakWithin, breakAfter, straddle;
  uint8_t uline, script, sthru, rbars, allCaps;
  int32_t color;
  uint8_t smallCaps;
};

struct Il5PageProp {
  float top, bottom, left, right;
  float width, height;
  float gutter;
  uint8_t orientation, columns, hyph, consecHyph, firstPage, numStyle;
  char numPrefix[10];
  int32_t startPage;
  int32_t stretch, shrink, frameStretch, maxFeather;
  int32_t depthBreak, depthNoBreak;
  uint8_t vertJust, feathering, vertJustPages, balanceColumns, bleed;
  uint8_t revBarPlace;
  int32_t textAngle;
};

// Records that repeat (a class's tabs, a font's name): the bytes that make()
// puts out are kept when all of them reach the output buffer in one piece, and
// repeat() puts the kept bytes out again as those records would be. N bounds
// what make() can write; an open Unicode run is closed first, as the first
// record would close it.
template <size_t N>
struct Il5Records {
  bool kept = false;
  size_t used = 0;
  uint8_t bytes[N] = {};

  template <class Make>
  void make(Make write) {
    if (VdUnicodeOut) VdStopUnicode();
    const long before = OWrite;
    // With room for N bytes below the limit, nothing in between flushes.
    const bool roomy = !VdOutRedirect && before >= 0 && before + long(N) < OLimit && OLimit <= kVdBufSize;
    write();
    kept = roomy && OWrite >= before && size_t(OWrite - before) <= N;
    if (!kept) return;
    used = size_t(OWrite - before);
    memcpy(bytes, OutBuf + before, used);
  }
  [[gnu::always_inline]] void repeat() const {
    if (VdUnicodeOut) VdStopUnicode();
    // A few blocks of records go out as one copy of a known length, the bytes
    // past those kept included: the output moves on over the kept ones only.
    if constexpr (N <= 128) {
      if (uint8_t* room = VdOutRoom(N)) {
        memcpy(room, bytes, N);
        OWrite -= long(N - used);
        return;
      }
    } else {
      // Most of the larger ones (a paragraph's start or description) take no
      // more than 128 or 192 bytes: those copied so, as one copy of that length.
      if (used <= 128 && repeatAs<128>()) return;
      if constexpr (N >= 192) {
        if (used <= 192 && repeatAs<192>()) return;
      }
    }
    PutOutBytes(bytes, used);
  }
  // As repeat(), the kept bytes that take no more than K put as one copy of K.
  template <size_t K>
  [[gnu::always_inline]] void repeatWithin() const {
    if (!VdUnicodeOut && used <= K && repeatAs<K>()) return;
    repeat();
  }
  // The kept bytes put as repeat() puts them, for used <= K, as one copy of K
  // bytes when the output buffer has room for them; false, with nothing put,
  // when it has not.
  template <size_t K>
  [[gnu::always_inline]] bool repeatAs() const {
    static_assert(K <= N);
    // As VdOutRoom(K) takes the room, made one with the copy.
    const long at = OWrite;
    if (size_t(at) >= size_t(VdOutEnd) || K >= size_t(VdOutEnd - at)) return false;
    uint8_t* const room = OutBuf + at;
    VdCopyBytes<K>(room, bytes);
    OWrite = at + long(used);
    return true;
  }
};

// The records last made for a few keys: put() repeats those of its key or makes
// them anew in place of the oldest.
template <class Key, size_t N, int Ways>
struct Il5RecordsMemo {
  struct Entry {
    Key key;
    Il5Records<N> records;
  };
  Entry entries[Ways];
  unsigned next = 0;

  template <class Make>
  [[gnu::always_inline]] void put(const Key& key, Make make) {
    for (Entry& e : entries) {
      if (e.records.kept && e.key == key) {
        e.records.repeat();
        return;
      }
    }
    Entry& e = entries[next++ % Ways];
    e.key = key;
    e.records.make(make);
  }
};

struct Il5Font {
  char family[20];
  uint8_t size;
  uint8_t attr;  // 0 none, 1 italic, 2 bold, 3 bold italic
  int32_t number;
  const char* vifName;  // the family as written, once known
  bool monospaced;      // known with vifName
  Il5Records<3 + 24> nameRecord;  // the font's name as written
  int8_t symbol;        // the symbol family from 1, 0 none, -1 not yet known
};

struct Il5Color {
  int32_t number;
  uint8_t red, green, blue, pattern;
};

// Reader state shared by its parts.
extern char NameBuf[kIl5NameMax + 1];
extern int OPSver;
extern bool PageProcessed, NewComp, il5CompEmpty, startingDoc, SkipNextTab, microDocCont;
// Whether the text's plain runs go to the output whole (the text loop reads
// them byte by byte otherwise, as tests compare).
extern bool Il5WholeRuns;
extern int NLcount;
extern double CharPos, MaxPos, EnSpaceSize;
extern bool inHOF;

// The properties of the paragraph being read: read through CurrCompProp and
// changed only by the calls below, which give each content a tag of its own (a
// class's copy takes the class's), so that what is made from them is known to be
// unchanged by its tag, without their compare; a second tag tells the same of
// all but the attributes at their end (from the underline on), which a font
// change stores alone. The reference an edit gives is for one change: a call in
// between may keep what the tags tell.
extern Il5CompProp il5CurrProp;
inline const Il5CompProp& CurrCompProp = il5CurrProp;
extern uint64_t il5CurrPropTag, il5CurrPropBaseTag;
inline uint64_t il5PropTagsMade = 0;
inline uint64_t Il5NewPropTag() { return ++il5PropTagsMade; }
inline Il5CompProp& Il5EditCurrProp() {
  il5CurrPropTag = il5CurrPropBaseTag = Il5NewPropTag();
  return il5CurrProp;
}
inline Il5CompProp& Il5EditCurrAttributes() {
  il5CurrPropTag = Il5NewPropTag();
  return il5CurrProp;
}
// The properties of a class (CompProp) for a change of them, and a copy of them
// as the paragraph's.
Il5CompProp& Il5EditClassProp(int cls);
void Il5TakeClassProp(int cls);
struct Il5SavedProp {
  Il5CompProp prop;
  uint64_t tag, baseTag;
};
inline Il5SavedProp Il5SaveCurrProp() { return {il5CurrProp, il5CurrPropTag, il5CurrPropBaseTag}; }
inline void Il5RestoreCurrProp(const Il5SavedProp& saved) {
  il5CurrProp = saved.prop;
  il5CurrPropTag = saved.tag;
  il5CurrPropBaseTag = saved.baseTag;
}
extern Il5CompProp StartCompProp, DefCompProp;
// A paragraph's start keeps the attributes it starts in, which a change to font 0
// returns to: they are all of StartCompProp that is read.
void Il5KeepStartAttributes();
extern const Il5CompProp InitCompProp;
extern Il5CompProp* CompProp[kIl5Classes];
extern char* ComponentList[kIl5Classes];
extern int CompsListed, CurrentComp, prevInComp;
extern Il5PageProp CurrPageProp;
extern const Il5PageProp DefPageProp;
extern int uLineSp;

extern Il5Font FontList[kIl5Fonts];
extern int FontsListed;
// The attributes the text is set in now, side by side: the font records' key
// takes the first five in one load, and the attributes written last are kept
// from the first four in one copy.
struct Il5TextAttributes {
  uint8_t uline, script, sthru, rbars, smallCaps, allCaps;
};
// What the font records written last leave to the next ones: the font's
// attribute, the underline, script, strike-through and revision bars (in the
// order of il5Attrs's first four), and whether the font is monospaced (a symbol
// font keeps the answer of the one before). Side by side, so that a font change
// compares them as one word.
struct Il5LastPut {
  uint8_t fontAttr;
  struct {
    uint8_t uline, script, sthru, rbars;
  } attrs;
  bool monospaced;
  uint8_t unused[2];
};
static_assert(sizeof(Il5LastPut) == sizeof(uint64_t));
// The font state the text is read in, side by side in one block: what a font
// change or a paragraph's start leaves is set again as one copy of it. Each part
// is read and written under its own name below.
struct Il5FontNow {
  Il5Font* font;
  int32_t number;
  int32_t color;
  Il5TextAttributes attrs;
  bool symbolNamed;
  int8_t symbol;
  Il5LastPut last;
};
static_assert(sizeof(Il5FontNow) == 32);
extern Il5FontNow il5FontNow;
inline int& FontNumber = il5FontNow.number;
extern int DefFontNumber;
inline Il5Font*& CurrFontPtr = il5FontNow.font;
inline Il5TextAttributes& il5Attrs = il5FontNow.attrs;
inline uint8_t& Uline = il5FontNow.attrs.uline;
inline uint8_t& Script = il5FontNow.attrs.script;
inline uint8_t& Sthru = il5FontNow.attrs.sthru;
inline uint8_t& Rbars = il5FontNow.attrs.rbars;
inline uint8_t& smallCaps = il5FontNow.attrs.smallCaps;
inline uint8_t& AllCaps = il5FontNow.attrs.allCaps;
inline int32_t& fntColor = il5FontNow.color;
inline int8_t& SymbolFont = il5FontNow.symbol;  // 0, or the position from 1 of the current symbol family
inline bool& SymbolFontNamed = il5FontNow.symbolNamed;
inline Il5LastPut& il5LastPut = il5FontNow.last;
// Counts the changes of the font list: its starts and each font listed.
extern uint32_t il5FontListEdits;
extern bool NewTabs;
extern int TabPending;

extern Il5Color rgbMap[kIl5Colors];
extern int rgbMax;
extern unsigned rgbMapEdits;  // counts the changes of rgbMap, for the look-ups that keep a result
// The colour map's edits and size as one word.
inline uint64_t Il5ColourMapWord() { return uint64_t(rgbMapEdits) << 32 | uint32_t(rgbMax); }
extern int32_t rgbBlackIndex;

extern uint8_t patternMap[12];
extern uint8_t xPatternMap[kIl5Patterns];
extern int xPatCount;

// Input: every byte is read through these. Il5Get returns -1 once the input is
// exhausted; Il5Unget steps back over the byte it last returned.
// The last Il5Get set the end flag: that byte is the source's last and the
// position stays on it, so stepping back means clearing the flag.
extern bool il5LastEnded;
extern int il5LastChar;  // the byte last read, -1 when unknown
int Il5GetSlow();
inline int Il5Get() {
  if (!Done && IRead >= 0 && IRead < ILimit) {
    il5LastEnded = false;
    return il5LastChar = InBuf[IRead++];
  }
  return Il5GetSlow();
}
// Steps back over the byte read last.
inline void Il5Unget() {
  if (il5LastEnded) {
    Done = 0;
  } else if (IRead > 0) {
    --IRead;
  }
  il5LastEnded = false;
  il5LastChar = -1;
}
int Il5PeekSlow();
// The next byte without reading it (-1 at the end).
inline int Il5Peek() {
  if (!Done && IRead >= 0 && IRead < ILimit) {
    il5LastEnded = false;
    return InBuf[IRead];
  }
  return Il5PeekSlow();
}
// Reads as Il5Get and Il5Peek do, from a position held in locals: a command
// read byte by byte stores the position and the last byte once, at put(), in
// place of at every byte. Nothing else may read the input between the cursor's
// making and its put(); at the buffer's end it hands over to Il5Get and takes
// the position up again.
class Il5Cursor {
 public:
  Il5Cursor() { take(); }
  int get() {
    if (p_ < end_) {
      touched_ = true;
      return last_ = *p_++;
    }
    put();
    const int c = Il5Get();
    take();
    return c;
  }
  int peek() {
    if (p_ < end_) {
      touched_ = true;
      return *p_;
    }
    put();
    const int c = Il5Peek();
    take();
    return c;
  }
  // As Il5SkipTo.
  template <uint8_t... Stops>
  void skipTo() {
    if (p_ >= end_) return;
    const size_t n = VdBytesBefore<Stops...>(p_, size_t(end_ - p_));
    if (!n) return;
    p_ += n;
    touched_ = true;
    last_ = p_[-1];
  }
  // Stores the position and the last byte back.
  void put() const {
    if (!touched_) return;
    IRead = p_ - InBuf;
    il5LastEnded = false;
    il5LastChar = last_;
  }

 private:
  void take() {
    touched_ = false;
    last_ = il5LastChar;
    if (!Done && IRead >= 0 && IRead < ILimit) {
      p_ = InBuf + IRead;
      end_ = InBuf + ILimit;
    } else {
      p_ = end_ = nullptr;
    }
  }
  const uint8_t* p_;
  const uint8_t* end_;
  int last_;
  bool touched_;
};
// Steps over the bytes in the buffer up to the first of Stops, as reading them
// one by one with Il5Get would.
template <uint8_t... Stops>
inline void Il5SkipTo() {
  if (Done || IRead < 0 || IRead >= ILimit) return;
  const size_t n = VdBytesBefore<Stops...>(InBuf + IRead, size_t(ILimit - IRead));
  if (!n) return;
  IRead += long(n);
  il5LastEnded = false;
  il5LastChar = InBuf[IRead - 1];
}
// A name read in one step when the buffer holds all of it: a byte that is none
// of Specials nor a line end is the name's, and step(byte) tells what each of the
// others is to it (and keeps any state of the caller's, such as quoting). When an
// end comes before any kLeave and before the buffer's limit, the bytes kept go to
// NameBuf (the first kIl5NameMax, line ends as spaces), the input stands as
// reading the name byte by byte would leave it, and their count is returned;
// else -1, and nothing is read.
enum class Il5NameByte : uint8_t {
  kKeep,     // a byte of the name
  kDrop,     // read and left out (a quote that toggles quoting)
  kStop,     // ends the name and is stepped back over (a ',' or '>')
  kTakeEnd,  // ends the name and is read (a property name's '=')
  kLeave,    // the name is left to the reading byte by byte
};
// A set of bytes told by one look-up.
template <uint8_t... Specials>
struct Il5ByteSet {
  static constexpr struct Table {
    bool in[256] = {};
    constexpr Table() { ((in[Specials] = true), ...); }
  } kTable{};
};
template <uint8_t... Specials, class Step>
inline int Il5TakeName(Step step) {
  if (Done || IRead < 0) return -1;
  int n = 0;
  // In locals: the name's bytes are stored through a char pointer, which could
  // be any of the input's globals to the compiler.
  const uint8_t* const buf = InBuf;
  const long limit = ILimit;
  char* const name = NameBuf;
  for (long i = IRead; i < limit; ++i) {
    const uint8_t b = buf[i];
    if (!Il5ByteSet<'\r', '\n', Specials...>::kTable.in[b]) {
      if (n < kIl5NameMax) name[n++] = char(b);
      continue;
    }
    switch (step(b)) {
      case Il5NameByte::kKeep:
        if (n < kIl5NameMax) name[n++] = b == '\r' || b == '\n' ? ' ' : char(b);
        break;
      case Il5NameByte::kDrop:
        break;
      case Il5NameByte::kStop:
        IRead = i;
        il5LastEnded = false;
        il5LastChar = -1;
        return n;
      case Il5NameByte::kTakeEnd:
        IRead = i + 1;
        il5LastEnded = false;
        il5LastChar = b;
        return n;
      case Il5NameByte::kLeave:
        return -1;
    }
  }
  return -1;
}
bool Il5AtEnd();
// The source offset of the next byte (past the last once the input is exhausted).
inline long Il5Tell() { return Bcount + IRead + (Done ? 1 : 0); }
void Il5Seek(long position);

// Lexical helpers.
// Whether the input continues with the word: it is then read, else the input is
// left where it was.
bool Il5TakeWord(const char* word);
void Il5SkipWhiteSlow();
// Steps over spaces, tabs and line ends; most calls find none.
inline void Il5SkipWhite() {
  if (!Done && IRead >= 0 && IRead < ILimit) {
    const uint8_t b = InBuf[IRead];
    if (b != ' ' && b != '\t' && b != '\n' && b != '\r') {
      il5LastEnded = false;  // as the look at the byte would
      return;
    }
  }
  Il5SkipWhiteSlow();
}
void Iil5GetName();
void Iil5GetLitString();
void Il5ReadPropName();
// A property's name, up to its '=' (read) or a ',' or '>' (left), its spaces
// trimmed, and the white space after it. A command of no properties, at its
// '>', gives the empty name at once.
inline void Iil5GetPropName() {
  if (!Done && IRead >= 0 && IRead < ILimit && InBuf[IRead] == '>') {
    NameBuf[0] = 0;
    il5LastEnded = false;
    il5LastChar = -1;
    return;
  }
  Il5ReadPropName();
}
void Il5SkipCommaSlow();
// Steps over white space, a ',' and white space; most calls find a byte of the
// next value or a ',' with one there after it.
inline void Iil5SkipComma() {
  if (!Done && IRead >= 0 && IRead + 1 < ILimit) {
    auto white = [](uint8_t b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; };
    const uint8_t b = InBuf[IRead];
    if (b == ',' && !white(InBuf[IRead + 1])) {
      ++IRead;
      il5LastEnded = false;
      il5LastChar = ',';
      return;
    }
    if (b != ',' && !white(b)) {
      il5LastEnded = false;
      return;
    }
  }
  Il5SkipCommaSlow();
}
int Iil5CheckName(const char* const* list, int count);
// As Iil5CheckName, a '*' in an entry standing for a number, which is left in
// CheckNameNumber ("Column 2 Width" matches "Column * Width" with 2).
int Iil5CheckNameID(const char* const* list, int count);
extern int CheckNameNumber;
int Iil5GetBoolean();  // the boolean in NameBuf: 0, 1, or -1 when it is none
int Iil5ClearProp();
void Il5ClearCommandSlow();
// Reads the rest of a command to its '>'. Most commands are read to their end
// already: the '>' is read or all that is left.
inline void Iil5ClearCommand() {
  if (il5LastChar == '>') return;
  if (!Done && IRead >= 0 && IRead < ILimit && InBuf[IRead] == '>') {
    ++IRead;
    il5LastEnded = false;
    il5LastChar = '>';
    return;
  }
  Il5ClearCommandSlow();
}
int Iil5ClearFrameCont();
// Passes a frame's contents as Iil5ClearFrameCont does; the frame passed last is
// passed at once where the input holds its bytes again (documents repeat their
// figures).
void Il5PassFrame();
void Iil5SkipToDeclaration();
// A measure in inches. Kind 5 is a line spacing (its unit kept in uLineSp);
// kind 8 a table column's width, whose share in "units" goes to il5ColumnShare
// (the width is then 0).
double Iil5GetIlDouble(int kind);
extern double il5ColumnShare;
int Iil5GetUnitsID(const char* text);
long Iil5DoubToThous(double value);
// Numbers as the reader computes with them: an integer read is at most
// kIl5MostInteger (eight digits, past any count, size or number a document
// holds, with room for the sums and products made of it) and a measure within
// kIl5MostInches inches either way, a damaged document's larger numbers reading
// as the largest, so that nothing computed from them wraps.
inline constexpr long kIl5MostInteger = 99999999;
inline constexpr double kIl5MostInches = 1000;
inline double Il5Inches(double v) { return v != v ? 0 : std::clamp(v, -kIl5MostInches, kIl5MostInches); }
// An unsigned number, with the white space among and after its digits.
long Il5GetIntegerSlow();
inline long Il5GetInteger() {
  // Most numbers are one digit with the byte after it no digit nor white space.
  if (!Done && IRead >= 0 && IRead + 1 < ILimit) {
    const unsigned digit = unsigned(InBuf[IRead]) - '0';
    const uint8_t next = InBuf[IRead + 1];
    if (digit <= 9 && unsigned(next) - '0' > 9 && next != ' ' && (next < '\t' || next > '\r')) {
      ++IRead;
      return long(digit);
    }
  }
  return Il5GetIntegerSlow();
}
// Whether the property list of the command at the input holds a property of one
// of the names; the input is left where it was.
bool Il5HasProperty(const char* const* names, int count);

// Captions: the offset of the component read as the caption of the frame being
// read (0 for none), where its text ended once written, the quoted names met
// while it is read; whether it is being read, and whether the current diagram
// wrote it.
extern long captionPos, capEndPos;
extern int captionCount;
extern bool inCaption, grCaption;
inline constexpr uint8_t kIl5NoBreakBefore = 29;  // a class's "Allow Page Break Before" off
void Iil5grWriteCaption();

// Thrown by the "End Text" command of a micro-document back to its reader, which
// catches it where it entered the command loop.
struct Il5EndOfText {};
extern Il5PageProp SavedPageProp;

// The documents of the format's older editions are read by this module too: their
// reader supplies its program number, its check of the file's head and its stream
// head, and says what the count of objects left out is called (null: this
// reader's own).
struct Il5Edition {
  int progNum;
  int (*checkFileID)();
  void (*initRead)();
  const char* leftOutFormat;  // printf format with the count
  void (*autoRef)();          // the "Ref" command
  int graphOutput = 0;        // the fourth argument: non-zero decodes compressed rasters
};
extern const Il5Edition* il5Edition;

// Entry and dispatch. Iil5ReadInput is the module entry (the program's ReadInput);
// the reader of text inside graphics enters it again.
int Iil5ReadInput();
int Iil5CheckFileID();
// Reads the document's header "<!OPS" through the '=' before its version: -1 when
// the input does not begin with it, 0 when the header ends first, 1 at the
// version, 2 when the input ends inside the header (a cut file).
int Il5ReadHeadToVersion();
void Iil5InitRead();
void Iil5ProcessExit();
void Iil5ProcessCommand();
void Iil5ProcessDeclaration();
void Iil5ProcessSpecChar();
// A hexadecimal digit's value, -1 for any other byte (and for -1).
inline int Il5HexValue(int c) {
  const int lower = c | 0x20;
  return c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}
int Iil5ReadHexNum();
void HexToVIF(int code);
void Iil5PutParaEnd();
void Iil5PutLineEnd();

// Document, page and components.
void Iil5DefineDocument();
void Iil5DefinePage();
void Iil5PutPageDef();
void Iil5SetDefaultProps();
void Iil5DefineComponent();
void Iil5ProcessComponent(int index);
int Iil5ProcessCompProps(Il5CompProp* prop);
void Iil5SkipLisp(int mode);
void Iil5StartComponent();
void Iil5RestartComponent();
void Iil5DescribeComponent();
void Iil5FreeComponents();
void Il5InitComponents();
// The class of the name, -1 for none; the name has NameBuf's room.
int Il5FindClass(const char* name);

// Fonts, characters and tabs.
void Iil5DefineFonts();
void Iil5GetFontDescrip(Il5Font* font);
void Iil5ProcessFont();
// A font change as Iil5ProcessFont takes it, for a caller that knows what that
// tests first: the input is not done, the change's number stands at `at` in the
// buffer (the input's position) with eight bytes there, and the byte read last
// is not its end.
void Il5ProcessFontAt(long at);
void Iil5ProcessFontProps();
// The list's entry for each font number below kIl5NumberedFonts, the first
// listed with it, or null; kept as the list is filled (its only writers are
// Il5InitFonts and Iil5DefineFonts), so that a font change finds its font
// without a scan.
inline constexpr int kIl5NumberedFonts = 256;
extern std::array<Il5Font*, kIl5NumberedFonts> il5FontOfNumber;
// The current font of a number past those, found in the list.
void Il5SetListedFont();
// The font of FontNumber current (font 0 for a number not listed).
inline void Iil5SetCurrentFont() {
  if (FontNumber >= 0 && FontNumber < kIl5NumberedFonts) {
    if (Il5Font* font = il5FontOfNumber[size_t(FontNumber)]) {
      CurrFontPtr = font;
    } else {
      FontNumber = 0;
      CurrFontPtr = &FontList[0];
    }
    return;
  }
  Il5SetListedFont();
}
// The records of the current font: its name (unless it is a symbol font), then
// its attribute, size, script, lines and colour as changed from the last ones.
void Iil5PutFont();
// Iil5PutFont in its three steps, for a caller that keeps the records with its
// own: the font's family and symbol set are known and the key of its records
// returned; the records are put; the attributes put become the last ones.
// The words that tell keys apart most often come first, as they are compared.
struct Il5FontKey {
  uint64_t attributes;  // the attributes set now, the colour number
  uint64_t before;      // what the records put last left, small capitals
  const Il5Font* font;  // its size, attribute and name's record
  uint64_t colourMap;   // the colour map's edits and size
  uint64_t fontList;    // the font list's changes: a new list reuses the fonts' places
  bool operator==(const Il5FontKey&) const = default;
};
Il5FontKey Iil5ReadyFont();
void Iil5PutFontRecords(const Il5FontKey& key);
void Iil5FontPut();
// The font state that a font change or a paragraph's start leaves, taken from
// it and set again as it was.
struct Il5FontState {
  Il5FontNow now{};  // its symbol family not yet named
  double enSpace = 0;
  void take();
  void set() const {
    il5FontNow = now;
    EnSpaceSize = enSpace;
  }
};
// What a paragraph's start did to the font state, setting its class's font and
// attributes and putting them: taken after it (with the key of its records), and
// done again at once (memo.left.set()) by a start from the same properties while
// what the key read besides them is the same, which Il5FontMemoHolds tells.
struct Il5FontMemo {
  uint64_t before = 0, colourMap = 0, fontList = 0;  // of the key
  Il5FontState left;
};
void Il5TakeFontMemo(Il5FontMemo& memo, const Il5FontKey& key);
inline bool Il5FontMemoHolds(const Il5FontMemo& memo) {
  // The key as the font's records make it, of the small capitals the properties set.
  uint64_t last;
  memcpy(&last, &il5LastPut, sizeof last);
  // What the records put last left first: it tells the memos apart most often.
  return memo.before == (last | uint64_t(memo.left.now.attrs.smallCaps) << 48) &&
         memo.colourMap == Il5ColourMapWord() && memo.fontList == il5FontListEdits;
}
// What a font's records and a tab definition write at most.
inline constexpr size_t kIl5FontRecordBytes = 3 + 24 + 8 * 7;
inline constexpr size_t kIl5TabDefBytes = 3 * 4 + kIl5Tabs * (4 + 5) + 4;
void Iil5PutFontName();
void Iil5PutSymbol(int c);
void Il5PutSymbolFamilyName();
void Iil5SetTabs(Il5CompProp* prop, int kind);
void Iil5FixTabDefs(Il5CompProp* prop);
void Iil5TabSort(Il5CompProp* prop);
void Iil5PutTabDef();
void Iil5ProcessTab(int withLeader);
void Iil5PutNextTab(int leader);
int Iil5TabFldChars();
void Iil5EndTabPending();
void Il5InitFonts();
inline void Il5ClearAttributes() { il5Attrs = {}; }
// The paragraph's end: the font and attributes return to the class's.
inline void Iil5EndComponent() {
  if (!Il5Is(InComponent)) return;
  Iil5PutParaEnd();
  NewComp = false;
  il5State &= ~uint32_t(InComponent);
  Il5ClearAttributes();
  FontNumber = DefFontNumber;
  Iil5SetCurrentFont();
  il5CompEmpty = false;
}
// The character attributes and font colour from a component record, and into one.
void Il5LoadAttributes(const Il5CompProp& prop);
void Il5StoreAttributes(Il5CompProp* prop);
void Il5SetDecimalPoint();

// Autonumbers, references, index entries, colours and patterns.
void Iil5DefAutoNum();
void Iil5GetAnumString(char* buffer, int size);
void Iil5DoAutoNum();
void Iil5DoAutoRef();
// An autonumber's "Value" property at the input: its text with the commands in
// it, as ANUMVAL records (kept, when given, receives the text too).
void Iil5GetAutoVal(std::string* kept);
void Iil5PutIndexToken();
void Iil5ReadColorDefs();
void Iil5ReadPatDefs();
// The colour map's entry of a colour number, or null; its red, green and blue
// as a stream colour value (red in the low byte).
const Il5Color* Il5FindColor(int32_t number);
uint32_t Il5ColorRgb(const Il5Color& color);
void Il5FreeAutoNums();
void Il5InitPatterns();  // a '.' in the text: a decimal tab field ends there

// Frames. Measures are inches; the drawing's extent is thousandths of an inch.
enum Il5Placement : uint8_t {
  kPlAtAnchor = 0, kPlBottom, kPlFollowingAnchor, kPlFollowingText, kPlFootnote, kPlTop,
  kPlBottomOfPage, kPlTopOfPage, kPlOverlay, kPlUnderlay, kPlSide,
};
struct Il5FrameProp {
  char name[20];
  uint8_t placement;
  uint8_t hAlign;  // 0 left or inner, 1 right or outer, 2 centre, 3 given as a measure
  float vOffset, hOffset, height, width;
  uint8_t shared, samePage, heightFromContents, widthFromContents;
  long diagramOffset, numberingOffset;
  int32_t numbered, superscript;
  uint8_t vAlign;  // 4 top, 5 bottom or given as a measure, 6 centre, 8 baseline
  uint8_t hRef, vRef;  // indexes in the frame size names
  int32_t minX, minY, maxX, maxY;
  uint8_t repeating;
};
extern Il5FrameProp CurrFrameProp;
extern const Il5FrameProp DefFrameProp;
extern float prevLMarg, prevRMarg, prevTMarg, prevBMarg;
extern int FootNum;
extern int currMstrFr;
// Objects of the document that this reader does not convert; reported at the end.
extern int il5Unconverted;
// A component of the body has begun: its text goes out after it. A cut file's
// note says whether any text before the cut was kept.
extern bool il5BodyStarted;

void Iil5DoFrame();
void Iil5DoFrameProps(Il5FrameProp* frame);
// The reading of frame properties kept from the last frame is dropped (a new
// conversion).
void Il5ForgetFrameProps();
void Il5ForgetDrawing();  // the drawing kept to be taken again
void Iil5AnalyzeFrAlignments(Il5FrameProp* frame);
// A header or footer command (kind 0 to 7 in the order of the commands); the
// input stands after the command's name and comma.
void Iil5DoHeaderFooter(int kind);
// The page margins saved before a frame's properties, written back where they
// changed.
void Il5RestoreFrameMargins();
// Sizes a frame to the extent of its drawing, found by the measuring pass; a
// larger declared size stays. For the alignment of overlays the height is fitted
// its own way.
void Il5FitToDrawing(Il5FrameProp* frame, bool forAlignment);

// Diagrams and the graphic-object scanner.
void Iil5DoDiagram();
void Iil5grProcessGraphic();
void Iil5grScanFrame();
int IsFrameEmpty();
void Iil5DefMstrFrame();
int Iil5grRetrieveMstrFrame(Il5FrameProp* frame);
void Iil5grSetMstrFrameReturn(int index, long offset);
void Iil5grGoToMstrFrame(int index);
void Iil5grReturnFromMstrFrame(int index);
int Il5MasterFrames();  // how many master frames are defined
void Il5InitDiagrams();
// Objects of a graphics version or kind the reader does not know, refused so far.
int Il5GraphicsErrors();
// The scanner's services to the shape readers.
void SkipObj(int mode);
void SkipArg();
// Where the argument from i ends in the buffer: at the first '(', ')', ',' or '>'
// that no backslash escapes, or at limit (or past it) when the buffer ends first.
inline long Il5ArgEnd(const uint8_t* in, long i, long limit) {
  for (; i < limit; ++i) {
    const uint8_t b = in[i];
    if (b == '\\') {
      ++i;
    } else if (b == '(' || b == ')' || b == ',' || b == '>') {
      return i;
    }
  }
  return i;
}
int Il5ObjectLetter();  // the kind of the object letter read last
void Il5RefuseObject();  // the open object is skipped whole and counted as refused
void Iil5grWritePoint(int32_t x, int32_t y);
void Iil5grCheckScanPt(int32_t x, int32_t y);
extern long PlotCount;  // bytes still to come in the current data list

// Shapes: the argument readers take the argument number at the input.
double GetIlDouble();
int32_t GetRoundThous();
uint32_t GetXLong();
void PutFill(int kind);
void PutEdge(int kind);
// A line's border under graphics version 4: its texture (step 1), its thickness
// in eighths (step 2) and its style (step 3), which writes the three.
void PutOldBorder(int step, int factor = 8);
void ProcessSpline3Arg(int& arg);
void ProcessArc3Arg(int arg);
// The polygons and ellipses of graphics version 4, by their own argument
// numbers: their interior texture is a pattern, their border as a line's.
void ProcessPoly3Arg(int arg);
void ProcessEllipse3Arg(int arg);
void Il5ResetFill();
void Il5InitShapes();
// A reader module's state as one block of bytes, to compare and to set again.
struct Il5StateBytes {
  uint8_t* data;
  size_t size;
};
// What the shape and the text string readers leave from one object to the next.
Il5StateBytes Il5ShapeState();
Il5StateBytes Il5TextState();
// The fill (colour, transparency, pattern) and edge (colour, transparency,
// width, pattern) arguments of a shape from the given first argument, each
// followed by its records; false for another argument.
bool Il5FillArg(int arg, int first);
bool Il5EdgeArg(int arg, int first);
void ProcessLineArg(int arg);
// A line's arguments after the ',' just read, all in one pass over the buffer
// when they have their usual shape and the buffer holds them up to the ')' that
// ends the line, which is left: the number of arguments read, 0 when none were
// (the input is then where it was). Without the reserved third argument of
// graphics version 11 the count is the line's own, one less.
int Il5LineArgsInPlace(bool reservedThird);
void ProcessPolyArg(int arg);
void ProcessEllipseArg(int arg);
void ProcessVectorArg(int arg);
// These two read their points in rounds: they set the argument number back for
// the next segment or vertex.
void ProcessSplineArg(int& arg);
void ProcessBezierArg(int& arg);
void PutPlotPoints();
void ProcessArcArg(int arg);
// A text string's arguments: its call-out.
void ProcessTextStrArg(int arg);
// The same under graphics version 4: position, alignment, texture, call-out
// font (its underline and strikeout after '@') and text at arguments 3 to 8.
void ProcessTextStr3Arg(int arg);
// An equation's arguments: its position and a call-out with a placeholder. Under
// graphics version 4 they stand where version 6 has them (depth, identifier,
// position, call-out font, text), the font in that version's form.
void ProcessMathArg(int arg, bool version4 = false);
// The target's directory (with its '/'), where side files go; fetched once a run.
const char* Il5TargetDir();
// EPSI objects: their start and end, their bounds, and one PostScript data list
// ("X" lists give the text's length in hexadecimal), whose closing ')' it
// consumes; true when it did.
void Il5StartEpsi();
void Il5EndEpsi();
void Il5InitTexts();
void ProcessEpsiArg(int arg);
bool ProcessEpsiPS(bool hexList);
// Images: their start (the object's version) and end, the header arguments of
// versions 5 and 6 (which may set the argument number back or forward), the
// data lists of a binary header, and the pixel data list with the side file.
extern int ImageVersion;
void Il5InitImages();
void Il5NewDiagramImages(bool reading);
// An older edition's image (older: 4 or 6, its graphics version) takes its
// header from data lists (version 4) or from arguments of its own (version 6).
void Il5StartImage(int version, int older = 0);
void Il5EndImage();
void ProcessImageOldHead(int& arg);
void ProcessImage4Head(int& arg);
void ProcessImage6Head(int& arg);
void ProcessImage3Head();
void ProcessImageRaster();
// The rows of a compressed raster (format 1): code bytes from `next` (-1 at
// their end) change a row of `rowBytes` that each row end hands to `row`, the
// row staying the base of the next one. Returns the number of rows made.
uint32_t Il5DecodeRaster(int (*next)(void*), void* ctx, uint32_t rowBytes,
                         void (*row)(void*, const uint8_t*, uint32_t));
// The byte count of a data list inside an image.
void Il5ImageListCount(long count);
// Closes the data list being read, its ')' consumed already.
void Il5CloseDataList();
// The colour map index of the current fill colour.
int Il5FillIndex();
// A text block's arguments: its position and box, and its micro-document.
void ProcessTextDoc4Arg(int arg);
// The same under graphics version 4: position, page, columns, hyphenation,
// texture and border, margins, justification, and the micro-document at 25.
void ProcessTextDoc3Arg(int arg);
// The arc's records at its end: a line, a full circle or an arc of an ellipse.
void PutCircularArc();

// Tables. Iil5tblProcessTable takes the index of the command ("Frame" 1, the
// "Master Table" declaration 11, "Table" 22 to "End Table" 26) and returns 1.
int Iil5tblProcessTable(int index);
void EndCell();
// At the end of the input inside a table: the open row and table are closed.
void Il5CloseTable();
void Iil5tblFreeTbls();
