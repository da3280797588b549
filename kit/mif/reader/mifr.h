// The MIF reader (fromfr5): state shared by its statement handlers. Every
// handler takes no argument, reads its values with the lexer's getters and
// changes the records below; the dispatcher calls it by its position in the
// statement table of the level. One document per run, so the state is
// process-wide; ReadInput sets it all up anew and FreeGlobals releases it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vdio.h"
#include "vdlist.h"
#include "vifrec.h"

namespace mifr {

using Proc = void (*)();

inline constexpr unsigned kLevels = 30;        // dispatch levels 0-29
inline constexpr int kNameMax = 118;           // characters kept of a name
inline constexpr int kTag = 120;               // tag fields
inline constexpr int kTabStops = 40;
inline constexpr int kAnumSlots = 52;
inline constexpr int kAnumLevels = 13;         // level blocks 1-12 used
inline constexpr int kColors = 1024;
inline constexpr int kFrameDepth = 12;         // deeper frames are only scanned
inline constexpr int kPageRects = 10;
inline constexpr int kRectNest = 10;
inline constexpr int kPageTypes = 30;
inline constexpr int kParaFonts = 10;
inline constexpr int32_t kNoSize = 32000;      // catalog font: size not given
inline constexpr uint8_t kNotGiven = 255;      // catalog font: byte not given

// List element kinds.
enum : int {
  kIdPage = 1, kIdMpFlow = 2, kIdBpFlow = 4, kIdFNote = 8, kIdTRect = 16, kIdPgfCat = 256,
  kIdVariable = 512, kIdFrame = 1024, kIdFont = 2048,
};

struct FontRec {
  char tag[kTag];
  int32_t size;
  uint8_t underline, overline, strike, changeBar, outline, shadow, pairKern, position;
  char family[kTag];
  uint8_t var, weight, angle;
  char color[kTag];
  uint8_t fcase, platform;
  // The earlier generation's own flags: double underline, raised and lowered
  // text as two switches, and the colour separation number.
  uint8_t dblUnderline, superscript, subscript, separation;
};

struct TabStopRec {
  int32_t pos;
  char leader[10];
  uint8_t type;     // the VIF tab record code; 0 = no stop
  uint8_t decimal;
};

struct AnumLevel {
  char labelPrefix[kTag];
  char prefix[kTag];
  uint8_t symbol;
  char suffix[kTag];
  char trailing[kTag];
  int32_t setValue;
  uint8_t display;
};

// A series' settings apart from its levels.
struct AnumHead {
  uint8_t used, adopted;
  int32_t on, atEnd;
  uint8_t kind, restart, levels, level, deepest, prevLevel;
  char series[kTag + 4];
  char format[kTag];
};

// A series as it is numbered, with its levels.
struct AnumRec : AnumHead {
  AnumLevel lv[kAnumLevels];
};

// A paragraph format's series. Its levels (most of a series' size) are read
// only for the series' definition, while the paragraph record is copied for
// every paragraph: they are kept aside, by number (0: none set), as
// StoreAnumLevels gives it.
struct PgfAnum : AnumHead {
  int32_t levelSet;
};

struct PgfRec {
  FontRec font;
  int32_t lindent, findent, rindent, spBefore, spAfter, leading, withPrev, withNext;
  PgfAnum anum;
  char numFont[kTag];
  char tag[kTag];
  uint8_t align, placement, lineSpacing, blockSize, hyphenate, hyphenLines;
  int32_t tabCount;
  TabStopRec tabs[kTabStops];
  // Copied and compared field by field past the stops in use (CopyPgfRecord).
  uint8_t cellAlign;
  int32_t placementStyle;
};

// The document record: words of the page set-up.
enum PagWord { pWidth, pHeight, pLeft, pTop, pRight, pBottom, pColumns, pGap, pStart, pTwoSides,
               pStyles, pInside, pOutside, kPagWords };
struct PagRec {
  int32_t w[kPagWords];
  uint8_t numStyle, parity, chBar;
};

struct ColorEntry {
  char tag[kTag];
  uint8_t c, m, y, k;
  uint32_t vif;
  uint8_t pattern;
};

// A frame as the AFrames scan keeps it in the graphics data file.
struct FrameRec {
  int32_t number, state, pageType, pageTag, position;
  int32_t pen, fill, lineStyle;
  char color[kTag];
  int32_t penWidth, headCap, tailCap, tipAngle, baseAngle, arrowLen, headType, scaleFactor,
      scaleHead, floating;
  FontRec font;
  uint8_t wrap;
};

struct PageRec {
  int32_t number;
  char background[kTag];
  char tag[kTag];
  int32_t type, tagNumber, orientation, width, height, top, bottom, left, right, contents,
      objects;
  int32_t rects[kPageRects];
  uint8_t frames, tables;
  // What lies in the top (0) and bottom (1) zones of a master page: graphics,
  // text lines, frames, and up to four text rectangles by ID.
  int32_t zoneObjects[2], zoneLines[2], zoneFrames[2];
  int32_t zoneRects[2][4];
};

// Look-ups by number beside the lists (the first element of a number wins).
// Documents number their pages' rectangles, frames and notes in rising order
// and refer to them in that order: while each number added is above the one
// before, the elements are kept in that order, side by side, and a look-up
// tries first the one after the element it found last (else halves the range).
// A number out of that order moves them all to a hash map.
template <class T>
struct IdIndex {
  std::vector<std::pair<long, T*>> rising;
  std::unordered_map<long, T*> map;
  bool hashed = false;
  mutable size_t next = 0;  // the place after the element found last
  void add(long id, T* e) {
    if (!hashed && (rising.empty() || id > rising.back().first)) {
      rising.emplace_back(id, e);
      return;
    }
    if (!hashed) {
      for (const auto& [n, el] : rising) map.emplace(n, el);
      rising = {};
      hashed = true;
    }
    map.emplace(id, e);
  }
  T* find(long id) const {
    if (hashed) {
      auto it = map.find(id);
      return it == map.end() ? nullptr : it->second;
    }
    if (next < rising.size() && rising[next].first == id) return rising[next++].second;
    size_t lo = 0, hi = rising.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (rising[mid].first < id)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == rising.size() || rising[lo].first != id) return nullptr;
    next = lo + 1;
    return rising[lo].second;
  }
  void clear() {
    rising = {};
    map.clear();
    hashed = false;
    next = 0;
  }
};

// List elements.
// mark: the format's mark, which the current paragraph format and fonts copied
// from it take (a new one whenever the format is written).
struct PgfCatEl { VdLink link; PgfRec pgf; uint64_t mark; };
struct FontEl { VdLink link; FontRec font; };
struct VarEl {
  VdLink link;
  char name[kTag];
  uint8_t system;
  int32_t defPos;
  uint8_t format, separator, kind;
};
struct FrameEl { VdLink link; int32_t number, state, position; long offset; };
struct PageEl { VdLink link; long offset; int32_t type, left, right; };
struct TRectEl {
  VdLink link;
  int32_t id, chain;
  long position;
  int32_t left, top, wide, high, pageType, pageTag, columns, gap, balance;
};
struct FlowEl {
  VdLink link;
  int32_t rect;
  long start, end;
  int32_t frames, tables, sideheads, shPlace, shWidth, shGap, columns, gap, balance;
  int32_t hasText;  // a String, Char or Variable statement lies in it
};
// A footnote of a flow: its paragraph record and font wait in the notes work file.
struct FNoteEl { VdLink link; int32_t id; long position; long offset; };
struct FNoteData { PgfRec pgf; FontRec font; };

// Whether an element of that source position is listed already. The main pass
// reads forward: a position past the last one listed is new at once.
template <class T>
bool ListedAt(VdLList* list, long position) {
  auto* last = static_cast<T*>(_LListGetLast(list));
  if (!last || position > long(last->position)) return false;
  for (auto* e = static_cast<T*>(_LListGetFirst(list)); e; e = static_cast<T*>(_LListGetNext(list)))
    if (long(e->position) == position) return true;
  return false;
}

// --- dispatcher and lexer (mifrcore.cpp) ---------------------------------------
extern const char* const* CommandNames[kLevels];
extern const Proc* ProcFuncs[kLevels];
extern Proc ProcEndFuncs[kLevels];
extern unsigned CommandLevel;
extern char NameBuf[kNameMax + 2];
extern size_t gNameLength;  // of the name in NameBuf up to its first zero byte, as GetName left it
extern int Units;
extern int FrameVer;
extern bool OwnWriter;
extern bool InEndHandler;
extern long StartCommandPos;  // just after the '<' of the statement being opened
// The length of the leading run of the n bytes at p that `in` takes.
template <class In>
[[gnu::always_inline]] inline size_t RunOf(const uint8_t* p, size_t n, In in) {
  size_t k = 0;
  while (k < n && in(p[k])) ++k;
  return k;
}
// The first of the n bytes at p that is one of Stops; n when none is.
template <uint8_t... Stops>
[[gnu::always_inline]] inline size_t StopAt(const uint8_t* p, size_t n) {
  static_assert(sizeof...(Stops) >= 1, "at least one stop byte");
  return RunOf(p, n, [](uint8_t c) { return ((c != Stops) && ...); });
}
// A byte of a name's plain run: printable, no blank, none that ends or quotes.
constexpr bool NameByte(uint8_t c) { return c >= 0x21 && c <= 0x7E && c != '>' && c != '\'' && c != '\\'; }
// A byte of a string's plain run: printable, none that escapes or ends it.
constexpr bool StringByte(uint8_t c) { return c >= 0x20 && c <= 0x7E && c != '\\' && c != '\'' && c != '>'; }
// The length of a name's run at p, avail bytes readable there.
inline size_t NameRun(const uint8_t* p, size_t avail) { return RunOf(p, avail, NameByte); }
// Takes the n bytes at InBuf[from] (no zero byte among them, n at most kNameMax)
// into NameBuf as the name GetName would leave there.
inline void TakeNameInBuffer(long from, int n) {
  if (n <= 16 && from + 16 <= InBufLen)
    memcpy(NameBuf, InBuf + from, 16);
  else
    memcpy(NameBuf, InBuf + from, size_t(n));
  NameBuf[n] = 0;
  gNameLength = size_t(n);
}
// The earlier generation of the format (versions before 5.00, fromfr): the same
// handlers with that generation's limits and its differing branches.
extern bool Earlier;
inline constexpr int kEarlierNameMax = 78;  // characters kept of a name there
extern const uint8_t NameChar[256];

// What is found once for a statement table (the tables are fixed arrays), kept
// by the table's address: make(names) the first time, the kept value after.
// Past the room for tables the value is made at every call.
template <class T, class Make>
const T& PerTable(const char* const* names, Make make) {
  constexpr size_t kSlots = 512;  // well above the number of tables
  static struct Slot {
    const char* const* names;
    T value;
  } slots[kSlots];
  static size_t used = 0;
  size_t i = size_t((reinterpret_cast<uintptr_t>(names) >> 3) * 0x9E3779B97F4A7C15ull >> 55);
  for (size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) % kSlots) {
    Slot& s = slots[i];
    if (s.names == names) return s.value;
    if (!s.names) {
      if (used + 1 >= kSlots) break;
      ++used;
      s.names = names;
      return s.value = make(names);
    }
  }
  static T spare;
  return spare = make(names);
}

// Blank, tab, carriage return and line feed: what the lexer reads over between
// tokens (its bits in one word).
inline constexpr uint64_t kBlankBits = (uint64_t(1) << ' ') | (1u << '\t') | (1u << '\r') | (1u << '\n');
inline bool IsBlank(int c) { return unsigned(c) <= ' ' && (kBlankBits >> c) & 1; }
// The first place from i on, before limit, that holds no blank (limit when none
// does): the one blank a statement's name and its value mostly have between
// them told without the loop.
[[gnu::always_inline]] inline long PastBlanks(const uint8_t* b, long i, long limit) {
  if (i + 1 < limit && b[i] == ' ' && unsigned(b[i + 1]) > ' ') return i + 1;
  while (i < limit && IsBlank(b[i])) ++i;
  return i;
}

// Eight bytes at p as a word (low byte first), and the word of a text of at
// most eight bytes, to compare statement starts in one.
inline uint64_t word(const uint8_t* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}
constexpr uint64_t wordOf(const char* t) {
  uint64_t w = 0;
  for (int j = 0; j < 8 && t[j]; ++j) w |= uint64_t(uint8_t(t[j])) << (8 * j);
  return w;
}
// "<String " (its name and the blank that ends it), "<ParaLin" (its last
// letter follows, then a blank or a line end), and "<Font " and "<Char " (the
// mask's six bytes).
inline constexpr uint64_t kStringWord = wordOf("<String "), kParaLineWord = wordOf("<ParaLin"),
                          kFontWord = wordOf("<Font "), kCharWord = wordOf("<Char "), kSixMask = 0xFFFFFFFFFFFFull;

// Installs a group's table at the current level (and clears the next end handler).
inline void Install(const char* const* names, const Proc* procs, Proc end);
// Install for a table that names no object: the earlier generation has no
// object's switches to reset for it.
inline void InstallNoObject(const char* const* names, const Proc* procs, Proc end);
// Whether a table names no object (no statement of it is ShapeRect).
constexpr bool NamesNoObject(const char* const* names) {
  for (; *names; ++names)
    if (std::string_view(*names) == "ShapeRect") return false;
  return true;
}
void FrameProcessor();
void ProcessStartCommand();
void ProcessEndCommand();

// A name a group mostly holds, of at most eight bytes, as the bytes it starts
// a word with: its length and its place in the group's table (-1 for one that
// is not there).
struct QuickName {
  uint64_t mask, value;
  int length, index;
};
constexpr QuickName quickName(const char* const* names, const char* name) {
  QuickName q{0, 0, 0, -1};
  while (name[q.length]) ++q.length;
  for (int i = 0; names[i] && q.index < 0; ++i)
    if (std::string_view(names[i]) == name) q.index = i;
  for (int j = 0; j < q.length; ++j) {
    q.value |= uint64_t(uint8_t(name[j])) << (8 * j);
    q.mask |= uint64_t(0xFF) << (8 * j);
  }
  return q;
}
// A group's statements (the group just installed) in a loop of their own
// while they lie in the input buffer, the top loop taking whatever is left (the
// group's end among it): its quick names need no look-up, and the statements
// no call of the top loop. Only for a group whose look-up the earlier
// generation leaves alone.
void WalkGroup(const char* const* names, const Proc* procs, const QuickName* quick, size_t count);
template <size_t N>
void WalkGroup(const char* const* names, const Proc* procs, const QuickName (&quick)[N]) {
  WalkGroup(names, procs, quick, N);
}
// The rest of the statement being read, taken in the input buffer as WalkGroup
// and SkipCommand take it when each of its statements is skipped or has the
// handler mark (skipped too: the caller acts for them all at once), IRead left
// on the statement's '>': 1 when a statement of mark was met, else 0. -1, nothing
// taken, where they would do anything else (a statement with another handler, a
// line the top loop takes, the buffer's end).
int SkipGroupInBuffer(const char* const* names, const Proc* procs, Proc mark, const QuickName* quick,
                      size_t count);
template <size_t N>
int SkipGroupInBuffer(const char* const* names, const Proc* procs, Proc mark, const QuickName (&quick)[N]) {
  return SkipGroupInBuffer(names, procs, mark, quick, N);
}
// The rest of the statement being read, taken in the input buffer as a walk
// whose table names none of its statements takes it (each skipped), IRead left
// on its '>'; false, nothing taken, where the walk would leave it to the top loop.
bool SkipAllInBuffer();
// The statement whose '<' is InBuf[i], its name read there as WalkGroup reads
// it: its place in names (-1 for none) and, in after, where the rest of it
// starts; false for a name WalkGroup leaves to the top loop. Nothing is taken.
// The quick names are looked at first, as WalkGroup looks at them.
bool StatementInBuffer(const char* const* names, const QuickName* quick, size_t count, long i, int* index,
                       long* after);
template <size_t N>
bool StatementInBuffer(const char* const* names, const QuickName (&quick)[N], long i, int* index, long* after) {
  return StatementInBuffer(names, quick, N, i, index, after);
}
// The rest of a statement from InBuf[i] on (just past its name) read over in
// the buffer as SkipCommand reads it: the position just past its '>'; -1 where
// it does not end inside the buffer or SkipCommand would read it byte by byte.
// Nothing is taken.
long SkipRestInBuffer(long i);
// The '>' that ends the current statement, taken as the top loop and
// ProcessEndCommand take it when it comes next in the buffer; false, only blanks
// taken, otherwise.
bool EndInBuffer();
// A statement of one quoted name, `head` then the name and "'>" (head from its
// '<' to the opening quote, the name a plain run), lying whole in the buffer at
// the read position: read as WalkGroup and GetName read it, take called with the
// name in NameBuf as the statement's handler is after its GetName, and its end
// taken. False, nothing taken but blanks, for any other.
bool QuotedStatementInBuffer(std::string_view head, Proc take);
// For a handler that has installed its statement's table, as its last step: the
// statements that follow in the buffer read by WalkGroup with that table, as the
// top loop would read them (the earlier generation's look-up with each).
void WalkInstalled();
int GetName();
void FixName(char* dst, const char* src, size_t size);
int CheckName(const char* const* list);
int GetStName(const char* const* list);
void SkipCommand();
void SkipLine();
// The comment that ends the line, with the blanks before it; statements on the
// rest of the line stay.
void SkipLineComment();
int32_t GetInt();
int32_t GetThous();
int32_t GetPoints();
void GetUnits();
int GetYesNo();
int32_t Saturate(double v);
int32_t SnapThous(int32_t v);
int32_t SnapPoints(int32_t v);
// Copies at most size - 1 characters and terminates.
void CopyStr(char* dst, const char* src, size_t size);
// The name GetName read, with its end, into a field of kTag bytes (its length is known).
void CopyName(char* dst);
// Takes the name of n bytes (at most sixteen) at InBuf[from] as GetName would have read it.
inline void TakeShortName(long from, int n) { TakeNameInBuffer(from, n); }
// An error with a message in the report file (error type 24 for the run).
void ReportMessage(int code, const char* text);
void Trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void FreeGlobals();
// The module entry: fromfr5, or fromfr with earlier set.
int ReadInput(bool earlier = false);
bool WriteToFile(FILE* f, long offset, const void* data, size_t size);
bool ReadFromFile(FILE* f, long offset, void* data, size_t size);

// --- the earlier generation's own statements (mifrearly.cpp) -------------------
// The statements a table of this reader holds besides, or lacks, in the earlier
// generation; the dispatcher consults it for a name of that table.
void EarlierLookup(const char* const* names, int* index, const Proc** procs);
// The one statement of a table, by its place, that EarlierLookup may change
// when it is found there (kEarlierEvery: it may change any); none found is
// always to be looked up.
inline constexpr int kEarlierEvery = -2;
int EarlierChangedPlace(const char* const* names);
void EarlierFontCatalog();
// A font's statements in the input buffer (WalkGroup) by this generation's table.
void EarlierWalkFont();
// What a font change of that generation reads and leaves of the catalog's state
// besides the font: whether no catalog is being read or applied (a change may
// then be taken again from what it did), how many formats the catalog holds,
// what applying an entry came to since last asked (0 none, 1 applied, 2 not
// read: the input could not go there), and where applying one goes back to.
bool EarlierCatalogIdle();
int EarlierCatalogSize();
int TakeEarlierEntryOutcome();
void SetEarlierEntryReturn(long position);
void EarlierFTag();
void EarlierPutOutFont();
// Applies a catalog character format to the current font at once (a format
// named inside a variable's definition); false when the catalog has none.
bool EarlierApplyCatFont(const char* tag);
// The family of a catalog character format, or null.
const char* GetFntCatFam(const char* tag);
void ResetEarlier();
// Which of BRect and ShapeRect gives an object's rectangle (scan or object form).
bool EarlierTakeRect(bool isBRect, bool scan);
extern bool BRectTaken, ShapeRectTaken;
// A table of an object's statements is installed: its rectangle is not taken yet.
void EarlierObjectStart(const char* const* names);
extern uint8_t ObInverted;
extern int ObSeparation;  // the object's colour separation number, -1 when not given
// The earlier generation's colour of an object without a named colour: by its
// separation number, else black, or white for a pen or fill of none (kind: the
// line 02000000 or fill 01000000 bit); Inverted exchanges black and white.
uint32_t EarlierObjectColor(bool none, uint32_t kind);
// The text object of a text rectangle in a frame, in the earlier generation.
void EarlierTextRectInFrame();

// --- records written again (mifrformat.cpp) -------------------------------------
// Records that follow from a few values alone (a font's, a paragraph format's, a
// rule's) are written once and their bytes kept, to be copied again when the same
// values come back. Only a write that went into the output buffer whole is kept:
// the room it needs is far less than KeepStart asks for, and no redirection or
// Unicode run is open.
inline constexpr long kKeptWriteMax = 2048;  // the most bytes a kept write takes
// Where a write to be kept starts in the output buffer; -1 when it cannot be kept.
inline long KeepStart() {
  return !VdOutRedirect && !VdUnicodeOut && OWrite >= 0 && OLimit <= kVdBufSize && OLimit - OWrite > 2 * kKeptWriteMax
             ? OWrite
             : -1;
}
// The length of the bytes written since at when they can be kept, else -1.
inline long KeptLength(long at, long most) {
  if (at < 0 || VdOutRedirect || VdUnicodeOut || OWrite < at || OWrite - at > most) return -1;
  return OWrite - at;
}
inline bool CanCopyKept() { return !VdOutRedirect && !VdUnicodeOut; }
template <size_t Max>
struct KeptBytes {
  long length;
  uint8_t bytes[Max];
  bool take(long at) {
    long n = KeptLength(at, long(Max));
    if (n < 0) return false;
    length = n;
    memcpy(bytes, OutBuf + at, size_t(n));
    return true;
  }
  void put() const { PutOutBytes(bytes, size_t(length)); }
};

// --- formats (mifrformat.cpp) ---------------------------------------------------
extern PgfRec PgfDefault;
extern FontRec FntHolder, FntDefault, FntCatBase, DummyFnt;
// The current font and the one a change goes back to are read anywhere but
// written only through the calls below, each of which gives the font a mark: a
// font holds the same bytes whenever it holds the same mark, so a font change
// kept for the font it started from is told again by the mark, not the bytes. A
// copy of a font whose mark is known takes that mark; any other write, a new one.
struct FontState {
  FontRec font;
  uint64_t mark;
};
extern FontState gFntCurr, gFntPrev;
extern uint64_t gFontMarks;  // the last mark given
inline const FontRec& FntCurr = gFntCurr.font;
inline const FontRec& FntPrev = gFntPrev.font;
inline uint64_t NewFontMark() { return ++gFontMarks; }
// The font to be written in place: a new mark.
inline FontRec& EditFntCurr() {
  gFntCurr.mark = NewFontMark();
  return gFntCurr.font;
}
inline FontRec& EditFntPrev() {
  gFntPrev.mark = NewFontMark();
  return gFntPrev.font;
}
// The font made a copy of f, whose mark is mark when known (0: a new one): no
// copy when the font holds that mark already.
inline void SetFntCurr(const FontRec& f, uint64_t mark = 0) {
  if (mark && mark == gFntCurr.mark) return;
  gFntCurr.font = f;
  gFntCurr.mark = mark ? mark : NewFontMark();
}
inline void SetFntPrev(const FontRec& f, uint64_t mark = 0) {
  if (mark && mark == gFntPrev.mark) return;
  gFntPrev.font = f;
  gFntPrev.mark = mark ? mark : NewFontMark();
}
// Both fonts made copies of f (a paragraph's start); mark as for SetFntCurr.
inline void SetFntBoth(const FontRec& f, uint64_t mark = 0) {
  // A font that holds the mark already is not copied: the other one alone is.
  if (mark && mark == gFntPrev.mark) return SetFntCurr(f, mark);
  if (mark && mark == gFntCurr.mark) return SetFntPrev(f, mark);
  gFntCurr.font = f;
  gFntPrev.font = f;
  gFntCurr.mark = gFntPrev.mark = mark ? mark : NewFontMark();
}
// The current font goes back to the previous one, or the previous one takes the current.
inline void FntCurrFromPrev() { SetFntCurr(gFntPrev.font, gFntPrev.mark); }
inline void FntPrevFromCurr() { SetFntPrev(gFntCurr.font, gFntCurr.mark); }
// The current font put back as it was saved, its mark with it.
inline void RestoreFntCurr(const FontState& saved) { SetFntCurr(saved.font, saved.mark); }
// The current paragraph format, marked as the fonts are (its mark from the same
// count): the same mark, the same record but for its stops past its count.
struct PgfState {
  PgfRec pgf;
  uint64_t mark;
};
extern PgfState gPgfCurr;
inline const PgfRec& PgfCurr = gPgfCurr.pgf;
// The format to be written in place: a new mark.
inline PgfRec& EditPgfCurr() {
  gPgfCurr.mark = NewFontMark();
  return gPgfCurr.pgf;
}
// The format made a copy of p (whole), whose mark is mark when known.
inline void SetPgfCurr(const PgfRec& p, uint64_t mark = 0) {
  gPgfCurr.pgf = p;
  gPgfCurr.mark = mark ? mark : NewFontMark();
}
extern PagRec PagCurr, PagDefault;
extern ColorEntry frColorMap[kColors];
extern int colorCount;
extern bool colorsDefined;
extern VdLList* frParaCatLL;
extern VdLList* frFontsLL;
extern bool InCatalog, inPgfCat, inFormDef, UsingFormat, inFntCat, inPgfFnt, usePgfFnt,
    inCharFmt;
extern unsigned paraComLevel;
extern char prevChFmt[kTag];
extern int TabCount;
extern bool SymbolFont, Dingbats, Wingdings;
extern bool marginsGiven;
extern int32_t docWidth, docHeight;
extern int32_t minRectWidth, minRectHeight, maxLMargin, maxTMargin;
extern const char* const MainCommands[];
extern const Proc MainProcs[];
extern const char* const PgfCommands[];
extern const Proc PgfProcs[];
extern const char* const FntCommands[];
extern const Proc FntProcs[];

void InitColors();
int RetrieveColor(const char* tag);
void DefineStartFormats();
void ProcEndCPgf();
void PutOutFormat();
// The call of the current format (FORMCALL with its tag), then its records.
void PutFormatCall();
// Ends an open character format (CFMTCALL 0).
void CloseCharFmt();
void PutOutTabs();
void PutTab();
void PutTabDesc(const TabStopRec& t);
void PutOutFont();
void ProcFnt();
FontEl* AddFontToList(const FontRec& f);
FontEl* RetrieveFont(const char* tag);
// Forgets the formats RetrieveFont and GetPgfFromCat found last (their lists go).
void ForgetFormatLookups();
void ApplyCatToFont(const FontRec& cat, FontRec& f);
// The catalog format of a tag (a field of kTag bytes), or null.
PgfCatEl* GetPgfFromCat(const char* tag);
// A paragraph record's tab stops past its count are never read (a stop is
// written whole before the count takes it in): a record is copied, and a kept
// one compared, without them.
void CopyPgfRecord(PgfRec& to, const PgfRec& from);
// The current format made such a copy of p, whose mark is mark when known: none
// when it holds that mark already.
inline void CopyPgfCurr(const PgfRec& p, uint64_t mark = 0) {
  if (mark && mark == gPgfCurr.mark) return;
  CopyPgfRecord(gPgfCurr.pgf, p);
  gPgfCurr.mark = mark ? mark : NewFontMark();
}
void AddToPgfCat(const PgfRec& p);
void PutOutPageProps();
void ProcPFnt();
void ProcPgf();
void ProcPName();
void ProcEndPgf();

// --- text (mifrtext.cpp) --------------------------------------------------------
extern bool ParaStarting, TextStarted, inPara, inHypText, inFootnote, inTextLineText;
extern int ParaLines, StoredPLines, ParaNest, hypChars;
extern VdLList* ftNoteLL;
extern FontRec FntPara[kParaFonts + 1];
// The marks of the fonts saved there (0: not known), as the current font's: a
// paragraph saves the font it starts in, mostly the one the paragraph before
// saved at its level and put back.
extern uint64_t FntParaMark[kParaFonts + 1];
extern VdLList* variablesLL;
extern bool bodyTextWritten;
extern const char* const FlowCommands[];
extern const Proc FlowProcs[];
extern const char* const LineCommands[];
extern const Proc LineProcs[];
extern const char* const TLineCommands[];
extern const Proc TLineProcs[];

// The paragraph format and fonts of the text around an insertion (a footnote's
// or a table's own paragraphs), kept while it is read.
struct TextFormats {
  PgfRec pgf;
  FontRec cur, prev;
  uint64_t pgfMark, curMark, prevMark;  // their marks, put back with them
};
TextFormats SaveTextFormats();
// Puts them back; the text goes on in its paragraph.
void RestoreTextFormats(const TextFormats& t);
bool CheckParaStart();
// Whether the text goes on in its paragraph with nothing due, which
// CheckParaStart only marks: told inline by a caller not built with it.
inline bool TextGoesOn();
void PutParStart();
void ProcPara();
void ProcString();
void ProcChar();
void PutOutText(int c);
void PutSpecial(int c);
void PutSpecName(const char* name);
void SaveParaFnt();
void RestoreParaFnt();
void EndHyperText();
void ProcVariables();
void ProcVar();
bool FontInvisible();
void ResetTextState();

// --- autonumbers (mifranum.cpp) -------------------------------------------------
extern AnumRec* aNumList[kAnumSlots];
extern int curAnum;
extern char AnumVal[kTag];
extern FontRec AnumFnt;
void ProcAnum();
void ProcAfnt();
void ProcApos();
void ProcAform();
void ProcAval();
void PutOutAnum();
// The series' definitions that go ahead of the body: the slots' in the order
// they were made, then those of the catalog's numbered formats that have none.
// allUsed: as if the body numbered a paragraph of every series (the earlier
// generation defines only the series it used), for definitions made before
// the body is read.
void WriteAnumDefs(bool allUsed);
void InitializeAnums();
void ClearAnumData(AnumRec& a);
void ClearAnumData(PgfAnum& a);
// The levels kept aside for a paragraph format's series, and its number for
// them; the levels of a number, zero levels for 0 (or a number from an earlier
// run); all given up with FreeAnumLevels.
int32_t StoreAnumLevels(const AnumLevel (&lv)[kAnumLevels]);
const AnumLevel* AnumLevels(int32_t set);
void FreeAnumLevels();
bool HasCounters(const char* format);

// --- graphics (mifrgraph.cpp) ---------------------------------------------------
extern FrameRec FrameCurr;
extern int32_t Left, Top, Wide, High, Angle, Radius, Smoothed;
extern int32_t FrameLeft, FrameTop, frXoff, frYoff;
extern int FrameDepth;
extern bool FrameStarting, inFrame, frCropped, pendingUnanchored, InTextRect, skipTRect;
extern int32_t cropLeft, cropTop, cropRight, cropBottom;
extern int32_t ObjectID;
extern int32_t TRNext, TRcolCount, TRcolGap, TRcolBal;
extern VdLList* frFramesLL;
// A work file of records: made on first use, kept open for the run and deleted
// at its end. Records are appended through a window that goes to the file when
// full, and read through a window of the file that the next read past it moves:
// the records of pages, frames and notes are read back mostly in their order.
struct DataFile {
  FILE* f;
  char name[1024];
  long end;
  uint8_t* tail;   // the records from tailAt to end, not yet in the file
  long tailAt;
  uint8_t* ahead;  // the file's bytes from aheadAt, aheadLen of them
  long aheadAt, aheadLen;
};
extern DataFile grFile;  // the anchored frames' records
extern DataFile pgFile;  // the pages' records
// Appends a record and returns its offset; -1 when the file cannot be made (the
// message) or written (error 5).
long DataAppend(DataFile& d, const void* data, size_t size, const char* message);
bool DataRead(DataFile& d, long offset, void* data, size_t size);
void DataDelete(DataFile& d);
extern char frameTag[kTag];
extern int frameType, frameAlign;
extern bool PageFrameStart;  // the frame start to write is a whole page's
extern int32_t PageFrameX, PageFrameY;  // where that frame stands
extern const char* const FrameCommands[];
extern const Proc FrameProcs[];
extern const char* const AFrameCommands[];
extern const Proc AFrameProcs[];
extern const char* const RectCommands[];
extern const Proc TRectProcs[];

void WriteFrameStart();
void PutEndFrame();
void ResetFrameState();
void IfrWriteGrPoint(int32_t x, int32_t y);
void WriteLineAttr(int mode);
void WriteFillAttr();
void ProcShapeRect();
void ScanShapeRect();
// The rectangle of an imported object, which screens its own records.
void ProcShapeRectInset();
// Reads over the rest of the statement being read and of the one around it,
// leaving both levels without their end handlers.
void dropStatement();
void DropStartingFrame();
void ProcPAFrame();
void ScanAFrames();
void ProcBFrame();
void ProcTextRect();
void ProcID();
void ProcTextLine();
void ProcArc();
void ProcEllipse();
void ProcPolygon();
void ProcPolyLine();
void ProcRectangle();
void ProcRoundRect();
void ProcMath();
void ScanGraphObj();
void ScanFrameObj();
void ScanPolygon();
void ScanPolyLine();
void ScanPTLine();
void ScanTRect();
void ScanPAFrame();
void ProcPen();
void ProcFill();
void ProcPenWidth();
void ProcObColor();
void ProcDashPattern();
void ProcAStyle();
void ProcHCap();
void ProcTCap();
void ProcFloat();
void ProcCropped();
void ProcRunaround();
void ProcGroup();
void ProcFrame();
void ProcAngle();
void ProcSmoothed();
void ProcRadius();
void ProcTRNext();
void ProcSideheadValue();
void FreeGrGlobals();
bool FillHasPattern();
// A closed rectangle of the object rectangle, with the fill and line attributes.
void WriteRectObject();
void ResetGrState();

// --- imported objects (mifrimport.cpp) ------------------------------------------
void ProcImportObject();
void ProcIEditor();
// Lines of an inset: '=' and a facet name, '&' and its data (the mark read).
void ProcInsetCommand();
void ProcInsetData();
void FreeImportData();
// An ImportObFileDI pathname (<r\>, <c\>, <u\>, <v\>, <U\> tokens) as a file
// path, an up token taking the source file's directory.
std::string Ifr5ParsePathname(const std::string& di);
// --- side heads (mifrside.cpp) ---------------------------------------------------
extern bool frScanSideHead;  // the look-ahead of a side head runs
extern int shFormat;         // what it found: 1 text, 2 a frame, 4 a table, 20 hex a frame after text
extern bool frSideHead;      // the current paragraph is a side head
extern bool shHasGraphic;    // its frame holds a graphic
extern int32_t shTxtHeight;  // the side head's text height
// Shifts the paragraph for the flow's side heads before its records are written;
// returns whether it became a side head whose frame follows the records.
bool SideHeadShift(PgfRec& p, int32_t* height);
void SideHeadFrame(const PgfRec& p, int32_t height, int32_t mifLeft);
// Closes a side head's frame at its paragraph's end.
void EndSideHead();
void ResetSideHeads();

// --- tables (mifrtable.cpp) -------------------------------------------------------
inline constexpr int kTblWidths = 39;  // column widths a table format keeps
inline constexpr int kRuleCols = 40;   // columns of the rule memory and the column formats
struct RuleRec {
  char tag[kTag];
  int32_t width, gap;  // width as drawn; gap in thousandths (kept, not written)
  uint32_t color;
  int32_t pattern, lines;  // lines: 6 none, 7 single, 8 double
};
extern std::vector<RuleRec> tblRules;  // the rulings by position
extern int TblRuls;
extern RuleRec CurrRule;
extern char gTblTag[kTag];
bool CheckNameIn(const char* const* list, const char* name);
void LoadDefaultRules();
void MakeRuleTransparent(RuleRec& r);
// Combines the rule being written with the neighbour's rule on the same edge.
void CombineRules(RuleRec& a, const RuleRec& b);
// Writes CurrRule as a rule group; sides 2 top, 3 left, 4 bottom, 5 right.
void PutRule(int side);
void ProcRulCat();
void ProcRSep();
// The colours of the earlier generation's cells and table formats given as
// separation numbers (CellSeparation, TblHFSeparation, TblBodySeparation,
// TblXSeparation).
void ProcCellSep();
void ProcHFSep();
void ProcBodySep();
void ProcXSep();
void ProcTblCat();
void ProcTbls();
void ProcPATbl();
void ProcBTbl();
void FreeTableGlobals();

// --- pages and flows (mifrpage.cpp) ---------------------------------------------
extern VdLList* frPagesLL;
extern VdLList* frTRectLL;
extern VdLList* frBpFlowRectLL;
extern VdLList* frMpFlowRectLL;
extern PageRec tempPage;
extern bool pageDefining, marginsPending, textRectScan, flowScanning, mastersDone;
// The source ended inside a text flow (a cut file): its walk never closed it.
extern bool flowCut;
// The side margins of the page being recorded came from a text rectangle.
extern bool sideMarginsSet;
extern bool inBpRect, colTextOpen, colDefined, bodyColsInForce;
extern int32_t topCand, botCand;
extern int PagesProcessed;
extern int curPageType;
extern int moduleOption;
extern FlowEl* curFlow;
extern int32_t sideheads, shPlace, shWidth, shGap;  // of the current segment
void ProcPage();
void ProcPOrient();
void ScanTFlow();
void ProcBodyPage();
void ProcTRFlow();
void EndFlowRectIfDone();
int32_t PageLeft();
int32_t PageRight();
void ResetPageState();
// The footnote of that ID (the first one listed), and its paragraph record and
// font from the notes work file.
FNoteEl* FindFootnote(int32_t id);
bool ReadFootnote(const FNoteEl& note, FNoteData& data);
// Empties the look-ups and deletes the notes work file.
void FreePageIndexes();
// A header or footer of a master page being read (1 text form, 5 frame form),
// and the screening of its text rectangles by the zone they lie in (sets
// skipTRect for one outside).
extern int inHdr, inFtr;
void HofCheckTextRect();
// Whether the rectangle in Left, Top, Wide, High lies in the zone of the header
// or footer being made.
bool HofInZone();
// Set when a header or footer starts: its first text is preceded by the page's
// left and right margins (PutHofMargins writes them once and clears it).
extern bool startingHOF;
void PutHofMargins();
// Files an object of the page being recorded in the top (0) or bottom (1) zone:
// kind 0 a graphic, 1 a text line, 2 a frame, 3 the text rectangle of that ID.
void HofZoneFile(int side, int kind, int32_t id);
// The zone an object of the page being recorded lies in by its top y and
// bottom y2 (0 top, 1 bottom, -1 neither), after the margin candidates took it.
int HofZoneOf(int32_t y, int32_t y2);
// The objects of a header or footer frame outside its band are dropped while
// this is on (turned off by an object inside it in a nested frame).
extern bool screenObjs;
inline bool HofFrameForm() { return ((inHdr | inFtr) & 4) != 0; }
inline bool HofScreening() { return screenObjs && HofFrameForm(); }
// The band of a header or footer frame: 0 to 3000 from the frame's top.
inline bool OutsideHofBand(int32_t top, int32_t high) { return top < 0 || int64_t(top) + high > 3000; }

// Inline: every group's statement installs its table, most of them few words.
inline void InstallNoObject(const char* const* names, const Proc* procs, Proc end) {
  if (CommandLevel >= kLevels) return;
  CommandNames[CommandLevel] = names;
  ProcFuncs[CommandLevel] = procs;
  ProcEndFuncs[CommandLevel] = end;
  if (CommandLevel < kLevels - 1) ProcEndFuncs[CommandLevel + 1] = nullptr;
}
inline void Install(const char* const* names, const Proc* procs, Proc end) {
  if (CommandLevel >= kLevels) return;
  InstallNoObject(names, procs, end);
  if (Earlier) [[unlikely]]
    EarlierObjectStart(names);
}

inline bool TextGoesOn() {
  if (frScanSideHead || startingHOF || inTextLineText || UsingFormat || ParaStarting) return false;
  TextStarted = bodyTextWritten = true;
  return true;
}

}  // namespace mifr
