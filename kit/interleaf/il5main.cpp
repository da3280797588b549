// The Interleaf reader's entry: identification of the file, the stream head,
// the declarations and text loops, the dispatcher of commands and declarations,
// special characters and the closing of what is open at the end.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <initializer_list>
#include <cstdio>
#include <type_traits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "il5.h"
#include "vdio.h"
#include "vdscan.h"
#include "vdkit.h"
#include "vifrec.h"

uint32_t il5State = 0;
char NameBuf[kIl5NameMax + 1];
int OPSver = 0;
const Il5Edition* il5Edition = nullptr;
bool PageProcessed, NewComp, il5CompEmpty, startingDoc, SkipNextTab, microDocCont;
int NLcount = 0;
double CharPos = 0, MaxPos = 5.7, EnSpaceSize = 0.069;
bool inHOF = false;
Il5Color rgbMap[kIl5Colors];
int rgbMax = 8;
unsigned rgbMapEdits = 0;
int32_t rgbBlackIndex = 7;
bool Il5WholeRuns = true;

namespace {
// Commands of the text, matched exactly.
const char* const kCommands[] = {
    "Autonum", "Frame", "FJ", "HR", "/F", "FI", "FB", "FBI", "SR", "Index", "|", "Ref", "SP",
    "component", "Tab.", "Tab-", "Tab_", "Tab", "Tab-dash", "End Text", "End Sub", "End Inline",
    "Table", "Master Row", "Row", "Cell", "End Table", "Page Header", "First Page Header",
    "Right Page Header", "Left Page Header", "Page Footer", "First Page Footer",
    "Right Page Footer", "Left Page Footer"};
constexpr int kCommandCount = int(sizeof kCommands / sizeof kCommands[0]);
enum { cAutonum = 0, cFrame, cFJ, cHR, cSR = 8, cIndex, cBar, cRef, cSP, cTabDot = 14, cTabDash,
       cTabUnder, cTab, cTabDashWord, cEndText, cEndSub, cEndInline, cTable, cRow = 24, cCell, cEndTable,
       cPageHeader = 27, cLastFooter = 34 };

// The command in NameBuf, as Iil5CheckName finds it in kCommands: looked for only
// among the few commands that start with its first character.
int findCommand() {
  struct ByFirst {
    int8_t index[128][8];  // at most seven commands share a first character
    ByFirst() {
      memset(index, -1, sizeof index);
      for (int i = 0; i < kCommandCount; ++i) {
        int8_t* slot = index[uint8_t(kCommands[i][0])];
        while (*slot >= 0) ++slot;
        *slot = int8_t(i);
      }
    }
  };
  static const ByFirst kByFirst;
  const uint8_t first = uint8_t(NameBuf[0]);
  if (first >= 128) return -1;
  for (int8_t i : kByFirst.index[first]) {
    if (i < 0) break;
    if (strcmp(kCommands[i], NameBuf) == 0) return i;
  }
  return -1;
}

const char* const kDeclarations[] = {
    "OPS", "Document", "Page Number Stream", "Page", "Autonumber Stream", "Fonts",
    "Font Definitions", "Class Defaults", "Class", "Master Frame", "Master Diagramming Object",
    "Master Table", "Colors", "Color Definitions", "Patterns", "Pattern Definitions",
    "Revision Tracking", "Comment", "Include", "End Declarations"};

const int kIlVerMap[16] = {0, 1, 1, 1, 2, 3, 4, 4, 5, 6, 6, 0, 0, 0, 0, 0};

// Set by a second OPS declaration: the rest of the input is another document.
bool gStop = false;
// "SR" marks the next command.
bool gSrPending = false;

void endDeclarations() {
  il5State &= ~uint32_t(InDeclarations);
  startingDoc = true;
  NLcount = 0;
  NewComp = false;
  il5CompEmpty = false;
}

bool inDeclarationsProper() { return Il5Is(InDeclarations) && !inHOF; }
bool inTableOutsideCell() { return Il5Is(InTable) && !Il5Is(InTextCell | InCellWithFrame); }

[[gnu::always_inline]] inline void startPending() {
  if (NewComp || !Il5Is(InComponent)) Iil5StartComponent();
}

void putTextChar(int c) {
  if (Il5Is(ProcessingMicroDocument)) microDocCont = true;
  startPending();
  if (SymbolFont && c != ' ') {
    Iil5PutSymbol(c);
  } else if ((CurrCompProp.allCaps || CurrCompProp.smallCaps || AllCaps || smallCaps) && islower(c)) {
    PutOut(toupper(c));
  } else {
    PutOut(c);
  }
  CharPos += EnSpaceSize;
  NLcount = 0;
  SkipNextTab = false;
  startingDoc = false;
}

void initColorMap() {
  static const uint8_t kLevels[8] = {255, 247, 239, 223, 191, 128, 64, 0};
  static const uint8_t kPatterns[8] = {13, 14, 15, 16, 18, 19, 20, 17};
  for (int i = 0; i < 8; ++i) rgbMap[i] = {i, kLevels[i], kLevels[i], kLevels[i], kPatterns[i]};
  rgbMax = 8;
  ++rgbMapEdits;
  rgbBlackIndex = 7;
}

// The page-break marker: up to 40 characters, quotes toggling.
void readBreakMarker() {
  bool quoted = false;
  char page[41];
  int n = 0;
  for (int c; n < 40 && (c = Il5Peek()) >= 0; ++n) {
    if (c == '"') quoted = !quoted;
    if (c == '>' && !quoted) break;
    page[n] = char(Il5Get());
  }
  page[n] = 0;
  // The older editions' reader traces the pages at display level 2.
  if (il5Edition && Display >= 2) printf("Processing page %s.\n", page);
}

// The rest of a quoted name whose opening quote was read.
void skipQuoted() {
  for (int c; (c = Il5Get()) >= 0 && c != '"';) {
  }
}

// Whether a run of plain characters can go to the output whole.
[[gnu::always_inline]] inline bool runsPlain() {
  return !(SymbolFont || Il5Is(SkipContent | InMasterTable | InMasterRow) || CurrCompProp.allCaps ||
           CurrCompProp.smallCaps || AllCaps || smallCaps);
}

// The short named commands that stand between the runs of a paragraph's or a
// cell's text: a tab ("<Tab>", or one with a leader: "<Tab.>", "<Tab->",
// "<Tab_>"), a row and a cell with no properties. The command at `at` when it is
// one of them whole in the buffer, its '>' in `end`; else -1. The names are
// compared as words of four bytes, as they lie in memory: a call of memcmp for so
// few bytes costs more than the whole test.
constexpr uint32_t nameWord(const char (&name)[5]) {
  return std::bit_cast<uint32_t>(std::array<char, 4>{name[0], name[1], name[2], name[3]});
}
[[gnu::always_inline]] inline int shortCommand(const uint8_t* buf, long at, long limit, long& end) {
  if (at + 5 >= limit) return -1;
  const uint8_t* const name = buf + at + 1;
  uint32_t word;
  memcpy(&word, name, 4);
  if ((word & nameWord("\xFF\xFF\xFF\0")) == nameWord("Tab\0")) {
    end = at + 4;
    switch (name[3]) {
      case '>': return cTab;
      case '.': ++end; return buf[end] == '>' ? cTabDot : -1;
      case '-': ++end; return buf[end] == '>' ? cTabDash : -1;
      case '_': ++end; return buf[end] == '>' ? cTabUnder : -1;
      default: return -1;
    }
  }
  if (word == nameWord("Row>")) return end = at + 4, cRow;
  if (at + 6 < limit && word == nameWord("Cell") && name[4] == '>') return end = at + 5, cCell;
  return -1;
}

// A special character's code, read from its command, put out.
void putSpecChar(int code) {
  if (!Il5Is(SkipContent)) {
    if (SymbolFont && !SymbolFontNamed) Il5PutSymbolFamilyName();
    HexToVIF(code);
    CharPos += EnSpaceSize;
  }
}

// The second of two line ends in a row in the text: the paragraph ends.
[[gnu::noinline]] void paragraphEnd() {
  if (Il5Is(InComponent)) {
    if (SkipNextTab && OWrite > 0 && OutBuf[OWrite - 1] == '\n') --OWrite;
    Iil5EndComponent();
  } else if (NewComp) {
    il5CompEmpty = true;
    return;
  }
  if (!Il5Is(InTable) || Il5Is(InTextCell | InCellWithFrame)) NewComp = true;
  NLcount = 0;
  SkipNextTab = false;
}

// A line end read in the text: most are the first of their row and only counted.
[[gnu::always_inline]] inline void textLineEnd() {
  if (Il5Is(SkipContent) || inTableOutsideCell()) return;
  if (++NLcount >= 2) paragraphEnd();
}

// The '>' of a class's command at `at` that names the class alone, in quotes,
// with none of the bytes that the command reader takes apart in the name; else 0.
[[gnu::always_inline]] inline long classCommandEnd(const uint8_t* buf, long at, long limit) {
  long i = at + 2;
  if (i < limit && buf[i] == '|') return 0;
  for (; i < limit; ++i) {
    const uint8_t b = buf[i];
    if (b == '"') return i + 1 < limit && buf[i + 1] == '>' ? i + 1 : 0;
    if (b == ',' || b == '>' || b == '\r' || b == '\n') return 0;
  }
  return 0;
}

// The commands that stand most often inside a paragraph's text (font changes,
// special characters, the short commands above), a line end before them, the tab
// and the point, taken at the position where a run stopped, as the text loop and
// the command reader would take them: true when one was, and the input stands
// after it. Only the forms these readers would take with nothing else to decide
// are taken here; anything else is left to them. The position, `at`, is in the
// buffer (handed over as well as stored: the step's first test need not wait for
// the store).
[[gnu::always_inline]] inline bool inTextStep(long at) {
  // As the text loop and the command reader decide, whatever the font.
  if (Il5Is(SkipContent | InMasterTable | InMasterRow)) return false;
  const uint8_t* const buf = InBuf;
  const long limit = ILimit;
  // A line end is read as the text loop reads it, alone when another follows,
  // else with what comes after it.
  il5LastEnded = false;
  bool lineEnd = false;
  if (buf[at] == '\n' && at + 1 < limit) {
    if (buf[at + 1] == '\n') {
      IRead = at + 1;
      il5LastChar = '\n';
      textLineEnd();
      return true;
    }
    lineEnd = true;
    ++at;
  }
  auto readLineEnd = [&]() __attribute__((always_inline)) {
    if (!lineEnd) return;
    il5LastChar = '\n';
    textLineEnd();
  };
  if (buf[at] == '\t') {
    readLineEnd();
    IRead = at + 1;
    il5LastChar = '\t';
    Iil5ProcessTab(0);
    NLcount = 0;
    return true;
  }
  if (buf[at] != '<' || at + 2 >= limit || inDeclarationsProper()) {
    if (buf[at] == '.') {
      // A decimal point, or a character of the text.
      readLineEnd();
      IRead = at + 1;
      il5LastChar = '.';
      Il5SetDecimalPoint();
      putTextChar('.');
      return true;
    }
    if (!lineEnd) return false;
    IRead = at;
    readLineEnd();
    return true;
  }
  const uint8_t first = buf[at + 1];
  long end = 0;
  if (first == 'F' && isdigit(buf[at + 2])) {
    readLineEnd();
    gSrPending = false;
    IRead = at + 2;
    il5LastChar = 'F';
    startPending();
    // The font change's first tests are known here but for the buffer's end and
    // the input's (a paragraph's start reads nothing).
    if (at + 2 + 8 <= limit && !Done) {
      Il5ProcessFontAt(at + 2);
    } else {
      Iil5ProcessFont();
    }
  } else if (first == '#') {
    readLineEnd();
    gSrPending = false;
    IRead = at + 2;
    il5LastChar = '#';
    startPending();
    if (Il5Is(ProcessingMicroDocument)) microDocCont = true;
    // Two hex digits, the first not 0, and the '>' after them, as most codes are
    // written: read here as the general way reads them (a paragraph's start reads
    // nothing of the input).
    const int high = Il5HexValue(buf[at + 2]), low = Il5HexValue(buf[at + 3]);
    if (at + 4 < limit && high > 0 && low >= 0 && buf[at + 4] == '>' && !Done) {
      IRead = at + 5;
      il5LastChar = '>';
      putSpecChar(high * 16 + low);
    } else {
      Iil5ProcessSpecChar();
    }
    startingDoc = false;
  } else if (first == '"' && (end = classCommandEnd(buf, at, limit)) != 0 && !(il5Edition && Display >= 2) &&
             !inCaption && !(captionPos && Bcount + at == captionPos && capEndPos > captionPos) &&
             !inTableOutsideCell()) {
    // As the command reader takes a class's name: the quotes dropped, the blanks
    // at its end trimmed.
    readLineEnd();
    gSrPending = false;
    int n = int(std::min(end - 1 - (at + 2), long(kIl5NameMax)));
    memcpy(NameBuf, buf + at + 2, size_t(n));
    while (n > 0 && NameBuf[n - 1] == ' ') --n;
    NameBuf[n] = 0;
    IRead = end;
    il5LastChar = -1;
    if (const int cls = Il5FindClass(NameBuf); cls >= 0) {
      Iil5ProcessComponent(cls);
    } else {
      Iil5ClearCommand();
    }
  } else if (const int index = shortCommand(buf, at, limit, end);
             index >= 0 && !(il5Edition && Display >= 2) && !(inCaption && index >= cTable)) {
    // As the command reader leaves a name: in NameBuf, the input at its '>'.
    readLineEnd();
    gSrPending = false;
    // The names are three or four bytes, and the four after the '<' are in the
    // buffer: one fixed copy, the byte past a short name overwritten by the end.
    const size_t n = size_t(end - at - 1);
    memcpy(NameBuf, buf + at + 1, 4);
    NameBuf[n] = 0;
    IRead = end;
    il5LastChar = -1;
    if (index < cTable) {
      Iil5ProcessTab(index != cTab);
      Iil5ClearCommand();
    } else {
      startingDoc = false;
      // The input moved back to a command to read it again is left there.
      if (Iil5tblProcessTable(index) != 2) Iil5ClearCommand();
    }
  } else {
    if (!lineEnd) return false;
    IRead = at;
    readLineEnd();
    return true;
  }
  NLcount = 0;
  return true;
}

// Whether a byte is one of a run's (VdInRun<0x20, 0x7E, '<', '.'>), by one
// look-up: a byte after a run's stop is told in one test and one branch.
constexpr struct RunBytes {
  bool in[256] = {};
  constexpr RunBytes() {
    for (int b = 0x20; b <= 0x7E; ++b) in[b] = b != '<' && b != '.';
  }
} kRunBytes{};
static_assert(kRunBytes.in['a'] && kRunBytes.in[' '] && kRunBytes.in['~'] && !kRunBytes.in['<'] &&
              !kRunBytes.in['.'] && !kRunBytes.in['\n'] && !kRunBytes.in[0x7F] && !kRunBytes.in[0x80]);
inline bool inRun(uint8_t b) { return kRunBytes.in[b]; }

#if VD_SCAN_WIDE
// The lanes of a run's block that RunStops<0x20, 0x7E, '<', '.'> stops at, two
// wide blocks at a time, from its bound and exceptions kept in registers the
// compiler is not told the values of: across the calls between runs it keeps
// them in memory, where one load takes each, in place of making them anew from
// the bytes.
struct WideRunMarks {
  using Wide = uint8_t __attribute__((vector_size(32)));
  Wide shift, low, lt, dot;
  [[gnu::target("avx2")]] static WideRunMarks make() {
    WideRunMarks m;
    for (size_t i = 0; i < 32; ++i) m.shift[i] = 1, m.low[i] = 0x20, m.lt[i] = '<', m.dot[i] = '.';
    asm("" : "+x"(m.shift), "+x"(m.low), "+x"(m.lt), "+x"(m.dot));
    return m;
  }
  // Sixty-four bytes in two wide moves (a copy of that length is made of four
  // narrow ones by the compiler).
  [[gnu::target("avx2")]] static void copyBlock(const uint8_t* p, uint8_t* to) {
    Wide x, y;
    memcpy(&x, p, 32);
    memcpy(&y, p + 32, 32);
    memcpy(to, &x, 32);
    memcpy(to + 32, &y, 32);
  }
  [[gnu::target("avx2")]] uint64_t copyPairBits(const uint8_t* p, uint8_t* to) const {
    using Signed = int8_t __attribute__((vector_size(32)));
    Wide x, y;
    memcpy(&x, p, 32);
    memcpy(&y, p + 32, 32);
    memcpy(to, &x, 32);
    memcpy(to + 32, &y, 32);
    const Wide inX = Wide(Signed(x + shift) > Signed(low)) & ~(Wide(x == lt) | Wide(x == dot));
    const Wide inY = Wide(Signed(y + shift) > Signed(low)) & ~(Wide(y == lt) | Wide(y == dot));
    const uint64_t lowBits = unsigned(_mm256_movemask_epi8(__m256i(inX)));
    const uint64_t highBits = unsigned(_mm256_movemask_epi8(__m256i(inY)));
    return ~(lowBits | highBits << 32);
  }
};
#endif

// Most of a document is runs of plain characters: they go to the output whole,
// and so do the commands between them that inTextStep takes; scanned in blocks of
// kLanes bytes, sixteen or sixty-four (see plainRun).
// The runs keep their blocks: scanned by plain loops (eight look-ups or
// thirty-two compares a step), fromil5 took 1.4 to 1.5 times as long and went
// from 13-19 to 22-26 times cat in fromil5_bench (a loaded machine; its aim is
// 20 at most), and with the blocks of sixteen alone to 18-22.
// The byte at the position, in the buffer, is the run's first.
template <size_t kLanes>
[[gnu::always_inline]] inline bool plainRunIn() {
  if (!Il5WholeRuns || !runsPlain()) return false;
#if VD_SCAN_WIDE
  struct NoMarks {
    static NoMarks make() { return {}; }
  };
  [[maybe_unused]] const auto marks = std::conditional_t<kLanes == 64, WideRunMarks, NoMarks>::make();
#endif
  for (;;) {
    if (Il5Is(ProcessingMicroDocument)) microDocCont = true;
    startPending();
    // The position and the column in locals: the output's bytes are stored through
    // a byte pointer, which could be any of the globals to the compiler.
    const uint8_t* const buf = InBuf;
    const uint8_t* const end = buf + ILimit;
    const uint8_t* in = buf + IRead;
    double column = CharPos;
    const double en = EnSpaceSize;
    // A single line end with text after it writes and counts nothing: the text
    // goes on.
    // (The buffer holds the run's first byte, so its last byte is in it.)
    auto joins = [last = end - 1](const uint8_t* at) {
      return at < last && *at == '\n' && inRun(at[1]);
    };
    for (;;) {
      // The run goes to the output buffer as it is found, as far as the buffer has
      // room; what is left past that takes the way that flushes.
      const size_t room = size_t(OWrite) < size_t(VdOutEnd) ? size_t(VdOutEnd - OWrite) - 1 : 0;
      const size_t direct = std::min(size_t(end - in), room);
      // With no room the output's position may be no index: nothing is stored then.
      uint8_t* const to = OutBuf + (direct ? OWrite : 0);
      uint8_t* put = to;
      const uint8_t* runStart = in;
      const uint8_t* const directEnd = in + direct;
      if (direct >= kLanes) {
        // Whole blocks copied as they are scanned, a line end that joins passed
        // over within the scan: the block's bytes after it are stored again one
        // place back, and its stops after it are still the block's. The output is
        // never ahead of the input, so no byte goes past the room.
        using Stops = vd_scan::RunStops<0x20, 0x7E, '<', '.'>;
        const uint8_t* const lastBlock = directEnd - kLanes;
        bool stopped = false;
        do {
          uint64_t bits;
#if VD_SCAN_WIDE
          if constexpr (kLanes == 64) {
            bits = marks.copyPairBits(in, put);
          } else
#endif
          {
            vd_scan::Bytes x;
            memcpy(&x, in, 16);
            memcpy(put, &x, 16);
            bits = Stops{}.bits(x);
          }
          size_t back = 0;  // the line ends of the block passed over so far
          bool moved = false;
          for (; bits; bits &= bits - 1) {
            const size_t k = size_t(std::countr_zero(bits));
            const uint8_t* const at = in + k;
            // The column up to the stop, whether the run ends there or goes on
            // past a line end: one sum for both ways.
            column += double(at - runStart) * en;  // as a signed count: one conversion
            if (!joins(at)) {
              in = at;
              put += k - back;
              stopped = true;
              break;
            }
            runStart = at + 1;
            if (directEnd - at <= ptrdiff_t(kLanes)) {
              // No whole block after the line end: the scan goes on from it.
              in = at + 1;
              put += k - back;
              moved = true;
              break;
            }
#if VD_SCAN_WIDE
            if constexpr (kLanes == 64) {
              WideRunMarks::copyBlock(at + 1, put + k - back);
            } else
#endif
            {
              memcpy(put + k - back, at + 1, kLanes);
            }
            ++back;
          }
          if (stopped) break;
          if (moved) continue;
          in += kLanes;
          put += kLanes - back;
        } while (in <= lastBlock);
        if (stopped) {
          OWrite += put - to;
          break;
        }
      }
      // The bytes left before the room's end, and the run past it.
      const size_t tail = VdCopyRun<0x20, 0x7E, '<', '.'>(in, size_t(directEnd - in), put);
      in += tail;
      OWrite += put + tail - to;
      if (in == directEnd && in < end) {
        const size_t rest = VdRunLength<0x20, 0x7E, '<', '.'>(in, size_t(end - in));
        PutOutBytes(in, rest);
        in += rest;
      }
      column += double(in - runStart) * en;
      if (!joins(in)) break;
      ++in;
    }
    IRead = in - buf;
    CharPos = column;
    NLcount = 0;
    SkipNextTab = false;
    startingDoc = false;
    // The commands after the run, while the text loop would go on at once; the
    // position is tested once for each step, as the step needs and the next byte too.
    // The run left it in the buffer, at its end at most.
    // Two branches, each taken almost never, in place of the flags of both made
    // and joined.
    if (in == end) [[unlikely]]
      return true;
    if (Done) [[unlikely]]
      return true;
    for (long at = in - buf;;) {
      if (!inTextStep(at) || gStop || ErrType != 0 || Done || IRead < 0 || IRead >= ILimit) return true;
      at = IRead;
      if (inRun(InBuf[at])) break;
    }
    if (!runsPlain()) return true;
  }
}

// The runs in blocks of sixty-four bytes (two of the wide ones, one branch for
// both) where the processor has the wide ones, else of sixteen. The wide one is
// built for AVX2 alone: with the fused multiply-adds of a wider set the column's
// products and sums would round otherwise.
#if VD_SCAN_WIDE
[[gnu::target("avx2")]] bool plainRunWide() { return plainRunIn<64>(); }
#endif
[[gnu::noinline]] bool plainRunNarrow() { return plainRunIn<16>(); }

bool plainRun() {
#if VD_SCAN_WIDE
  if (vd_scan::wideBlocks) return plainRunWide();
#endif
  return plainRunNarrow();
}

// A frame in the text: the paragraph it stands in is described first, and
// continues after it with the properties it had.
// The caption of a frame: the component right after its command, when that is
// no page-break marker and its class (when declared) allows no page break
// before it. Its position is
// recorded for the diagram's first group, which writes it.
void Iil5ScanForCaption() {
  long at = Il5Tell();
  Il5PassFrame();
  for (int c; (c = Il5Peek()) >= 0 && c != '<' && c != '>';) Il5Get();
  captionPos = Il5Peek() == '<' ? Il5Tell() : 0;
  capEndPos = 0;
  if (captionPos) {
    Il5Get();
    if (Il5Get() != '"' || Il5Peek() == '|') {
      captionPos = 0;
    } else {
      int n = 0;
      for (int c; (c = Il5Get()) >= 0 && c != '"';)
        if (n < kIl5NameMax) NameBuf[n++] = char(c);
      NameBuf[n] = 0;
      int cls = Il5FindClass(NameBuf);
      if (cls >= 0 && CompProp[cls] && CompProp[cls]->breakBefore != kIl5NoBreakBefore) captionPos = 0;
    }
  }
  Il5Seek(at);
}

// A caption ends before the command at the position: the page of the text
// returns, and so does control to the caption's reader.
[[noreturn]] void endCaption(long at) {
  Il5Seek(at);
  CurrPageProp = SavedPageProp;
  throw Il5EndOfText{};
}

void doFrame() {
  Iil5ScanForCaption();
  if (NewComp || !Il5Is(InComponent)) {
    // The frame's properties start the paragraph.
    NewComp = true;
    il5State |= InComponent;
    Iil5DescribeComponent();
    Iil5PutFont();
    CharPos = CurrCompProp.left + CurrCompProp.first;
    Il5KeepStartAttributes();
  }
  const Il5SavedProp saved = Il5SaveCurrProp();
  int font = FontNumber;
  Iil5DoFrame();
  NLcount = 0;
  NewComp = false;
  Il5RestoreCurrProp(saved);
  il5State |= InComponent;
  FontNumber = font;
  Iil5RestartComponent();
  startingDoc = false;
}

// Whether the input ended inside a command: the command that met the end took
// its last byte and no '>' closed it (a cut document).
bool gEndedInCommand = false;
void commandRead() {
  if (Done && il5LastChar != '>') gEndedInCommand = true;
}

// Whether the source's last byte but white space closes a command: a command
// passed over whole (a frame nested past what is read) may take the blanks after
// it to the end too.
bool sourceEndsWithClose() {
  if (!InFile || InFile == stdin) return false;
  struct stat st;
  if (fstat(fileno(InFile), &st) != 0) return false;
  char tail[64];
  const off_t from = st.st_size > off_t(sizeof tail) ? st.st_size - off_t(sizeof tail) : 0;
  ssize_t n = pread(fileno(InFile), tail, size_t(st.st_size - from), from);
  while (n > 0 && isspace(uint8_t(tail[n - 1]))) --n;
  return n > 0 && tail[n - 1] == '>';
}

void textLoop() {
  while (!gStop && ErrType == 0) {
    // Most bytes here start a run, or are a command's or a line's end: the byte
    // decides, and is read as Il5Get would when it starts no run.
    int c;
    if (!Done && IRead >= 0 && IRead < ILimit) {
      const uint8_t b = InBuf[IRead];
      if (inRun(b) && plainRun()) continue;
      ++IRead;
      il5LastEnded = false;
      c = il5LastChar = b;
    } else {
      c = Il5GetSlow();
    }
    if (c < 0) break;
    if (Il5Is(InMasterTable | InMasterRow) && c != '<') {
      if (c == '\\') Il5Get();
      continue;
    }
    switch (c) {
      case 0:
      case '\r':
      case 0x1A:
        break;
      case '\t':
        if (!Il5Is(SkipContent)) Iil5ProcessTab(0);
        NLcount = 0;
        break;
      case '\n':
        textLineEnd();
        break;
      case '<':
        Iil5ProcessCommand();
        commandRead();
        NLcount = 0;
        break;
      case '.':
        if (Il5Is(SkipContent)) break;
        Il5SetDecimalPoint();
        putTextChar(c);
        break;
      default:
        if (Il5Is(SkipContent)) break;
        // Other control bytes have meanings of their own in the stream.
        if (c < 0x20) break;
        putTextChar(c);
        break;
    }
  }
}
}  // namespace

Il5PageProp SavedPageProp;
long captionPos = 0, capEndPos = 0;
int captionCount = 0;
bool inCaption = false, grCaption = false;

namespace {
// The page of a micro-document: no margins, a narrow gutter, no depth limits and
// no justification of pages or columns.
Il5PageProp makeMicrodocPage() {
  Il5PageProp p = DefPageProp;
  p.top = p.bottom = p.left = p.right = 0;
  p.gutter = 0.333f;
  p.depthBreak = p.depthNoBreak = 0;
  p.vertJustPages = p.balanceColumns = 0;
  return p;
}
}  // namespace

int Iil5ReadInput() {
  if (Il5Is(ProcessingMicroDocument)) {
    // A micro-document of a diagram: its text through the same loop, ended by
    // its "End Text" command, which returns to the reader of the diagram.
    static const Il5PageProp kMicrodocPageProp = makeMicrodocPage();
    SavedPageProp = CurrPageProp;
    CurrPageProp = kMicrodocPageProp;
    textLoop();
    CurrPageProp = SavedPageProp;
    return ErrType;
  }
  {
    Progname = il5Edition ? il5Edition->progNum : 40;
    InitInBuf(1024);
    InitOutBuf(1024);
    if ((il5Edition ? il5Edition->checkFileID() : Iil5CheckFileID()) != 0) {
      if (ILast >= 3 && InBuf[0] == 0x88 && memcmp(InBuf + 1, "OPS", 3) == 0) {
        ErrType = 0;
        CreateErrMsgFile(8, "Interleaf documents must be saved in ASCII format.\n", InFileName);
      }
      Iil5ProcessExit();
      return ErrType;
    }
    Il5InitFonts();
    Il5InitComponents();
    initColorMap();
    Il5InitPatterns();
    CurrPageProp = DefPageProp;
    MaxPos = 5.7;
    if (il5Edition) {
      il5Edition->initRead();
    } else {
      Iil5InitRead();
    }
    fntColor = rgbBlackIndex;
    DefCompProp.straddle = 0;
    il5State = InDeclarations;
    PageProcessed = false;
    gStop = false;
    gEndedInCommand = false;
    gSrPending = false;
    Il5InitDiagrams();
    // The text is read through once, with the tables, captions and diagrams
    // looked ahead into and read again: a source file of up to 64 MB is read in
    // place, with no copy and no call a block, and no look-ahead leaves it.
    VdMapIn(true);
  }
  while (Il5Is(InDeclarations) && !gStop && ErrType == 0) {
    int c = Il5Get();
    if (c < 0) break;
    if (c == '<') {
      Iil5ProcessCommand();
      commandRead();
    } else if (c == '\\') {
      Il5Get();
    }
  }
  textLoop();
  // A document ends with its commands closed and its tables ended: anything else
  // is a cut one, whose part read is still written.
  const char* cut = gEndedInCommand && !sourceEndsWithClose() ? "inside an open command"
                    : Il5Is(InTable)                            ? "inside an open table"
                                                                : nullptr;
  Iil5ProcessExit();
  if (cut && ErrType == 0) ReportCutSource(cut, il5BodyStarted);
  Iil5FreeComponents();
  Iil5tblFreeTbls();
  // The older editions count the objects refused for their graphics version too.
  int leftOut = il5Unconverted + (il5Edition ? Il5GraphicsErrors() : 0);
  if (leftOut) {
    char text[160];
    snprintf(text, sizeof text,
             il5Edition ? il5Edition->leftOutFormat : "%d graphic objects or covered table cells were not converted.\n",
             leftOut);
    if (Display) fputs(text, stdout);
    // What was not converted is lost: the run says so beside the source and fails.
    if (ErrType == 0) ReportLoss(text);
  }
  return ErrType;
}

int Il5ReadHeadToVersion() {
  char head[6] = {};
  for (int i = 0; i < 5; ++i) {
    int c = Il5Get();
    if (c < 0) break;
    head[i] = char(c);
  }
  if (strcmp(head, "<!OPS") != 0) return -1;
  for (int c;;) {
    c = Il5Get();
    if (c < 0) return 2;
    if (c == '>') return 0;
    if (c == '=') return 1;
  }
}

int Iil5CheckFileID() {
  if (Il5ReadHeadToVersion() != 1) return ReportError(VD_ERR_TYPE);
  Il5SkipWhite();
  int major = 0, minor = 0, digits = 0;
  while (isdigit(Il5Peek()) && digits < 3) major = major * 10 + (Il5Get() - '0'), ++digits;
  if (Il5Peek() == '.') {
    Il5Get();
    if (isdigit(Il5Peek())) minor = Il5Get() - '0';
  }
  OPSver = major * 10 + minor;
  if (OPSver < 80) {
    snprintf(vdErrMsg, sizeof vdErrMsg, "This is an Interleaf %d file.\nUse a different Interleaf Filter!\n",
             kIlVerMap[major > 15 ? 0 : major]);
    CreateErrMsgFile(8, vdErrMsg, InFileName);
    if (ErrType == 0) ReportError(VD_ERR_TYPE);
    return ErrType;
  }
  for (int c; (c = Il5Get()) >= 0 && c != '>';) {
  }
  Il5SkipWhite();
  return 0;
}

void Iil5InitRead() {
  PutBControl(IPROGNUM, Progname);
  PutThouUnits();
  PutBControl(FIRSTPG, 1);
  for (int v : {2, 6, 3, 7, 8, 0}) PutXBControl(SUPPORT, v);
  PutIControl(FONTSIZE, 1000);
}

void Iil5ProcessExit() {
  if (Il5Is(InTable)) {
    Il5CloseTable();
    il5State &= ~uint32_t(InTable | InHeader | InBody | InFooter | InTextCell | InRow |
                          InCellWithFrame | InMasterTable | InMasterRow);
  }
  if (Il5Is(InComponent)) Iil5EndComponent();
  Il5FreeAutoNums();
  if (CurrPageProp.columns > 1 && OPSver >= 80) PutBControl(COLCONT, 0);
}

void Iil5PutLineEnd() {
  if (Il5Is(InPrefixComp)) {
    Iil5EndComponent();
    NewComp = true;
    return;
  }
  if (TabPending) Iil5EndTabPending();
  PutOut('\n');
  CharPos = CurrCompProp.left;
}

void Iil5PutParaEnd() {
  if (TabPending) Iil5EndTabPending();
  PutOut('\r');
  CharPos = CurrCompProp.left + CurrCompProp.first;
}

int Iil5ReadHexNum() {
  // Two hex digits, the first not 0, and a byte after them in the buffer, as most
  // codes are written: as the loop below reads them.
  if (!Done && IRead >= 0 && IRead + 2 < ILimit) {
    const int high = Il5HexValue(InBuf[IRead]), low = Il5HexValue(InBuf[IRead + 1]);
    if (high > 0 && low >= 0) {
      il5LastChar = InBuf[IRead + 1];
      il5LastEnded = false;
      IRead += 2;
      return high * 16 + low;
    }
  }
  int value = 0, digits = 0, want = 2;
  Il5Cursor in;
  while (digits < want) {
    int c = in.peek();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      in.get();
      continue;
    }
    if (c == 0) {
      in.get();
      ++digits;
      continue;
    }
    const int d = Il5HexValue(c);
    if (d < 0) break;
    in.get();
    if (digits == 0 && d == 0) want = 4;
    value = value * 16 + d;
    ++digits;
  }
  in.put();
  return value;
}

void HexToVIF(int code) {
  if ((code >= 0x41 && code <= 0x7E)) {
    PutOut(code);
    return;
  }
  switch (code) {
    case 0x7F: PutOut(VIF_OPENQUOTE); return;
    case 0x101: case 0x102: case 0x103: PutOut(VIF_THINSPACE); return;
    case 0x104: PutOut(VIF_ENSPACE); return;
    case 0x105: PutOut(VIF_EMSPACE); return;
    case 0x106: PutOut(VIF_NBHYPHEN); return;
    case 0x107: PutOut(VIF_EMDASH); return;
    case 0x10A: PutOut('-'); return;
    default: break;
  }
  // The names are constant: the record of each code below 256 is kept once made.
  static Il5Records<3 + 32> kept[256];
  Il5Records<3 + 32>* record = code >= 0 && code < 256 ? &kept[code] : nullptr;
  if (record && record->kept) {
    record->repeat();
    return;
  }
  const char* name = GetSymbolName(code, kIlHighPSChars);
  if (!name) name = GetSymbolName(code, kIlCenturyChars);
  if (!name) {
    PutOut('?');
  } else if (record) {
    record->make([name] { PutSControl(SPECIALC, name); });
  } else {
    PutSControl(SPECIALC, name);
  }
}

void Iil5ProcessSpecChar() {
  putSpecChar(Iil5ReadHexNum());
  if (Il5Peek() == '>') {
    Il5Get();
  } else {
    Iil5ClearCommand();
  }
}

void Iil5ProcessDeclaration() {
  Iil5GetPropName();
  if (il5Edition && Display >= 2) printf("Declaration %s.\n", NameBuf);
  int index = Iil5CheckName(kDeclarations, 20);
  if (index != 19) Iil5SkipComma();
  switch (index) {
    case 0:
      gStop = true;
      return;
    case 1:
      Iil5DefineDocument();
      break;
    case 3:
      if ((Il5Is(InDeclarations) && PageProcessed) ||
          (Il5Is(InTable) && !Il5Is(ProcessingMicroDocument)))
        break;
      Iil5DefinePage();
      PageProcessed = true;
      Iil5PutPageDef();
      if (Il5Is(ProcessingMicroDocument)) {
        PutBControl(CALLOUT, 2);
      } else {
        MaxPos = CurrPageProp.width - (CurrPageProp.left + CurrPageProp.right);
      }
      break;
    case 5:
    case 6:
      Iil5DefineFonts();
      break;
    case 7:
      Iil5SetDefaultProps();
      break;
    case 8:
      Iil5DefineComponent();
      if (Il5Peek() == '<') return;
      break;
    case 4:
      Iil5DefAutoNum();
      break;
    case 12:
    case 13:
      Iil5ReadColorDefs();
      break;
    case 14:
    case 15:
      Iil5ReadPatDefs();
      break;
    case 9:
      Iil5DefMstrFrame();
      return;
    case 10:
      Iil5ClearFrameCont();
      return;
    case 11:
      Iil5tblProcessTable(11);
      break;
    case 19:
      endDeclarations();
      break;
    default:
      break;
  }
  Iil5ClearCommand();
}

void Iil5ProcessCommand() {
  bool marked = gSrPending;
  gSrPending = false;
  // A named command, the most of them, is told from its first two bytes while
  // they are in the buffer and read by name from its first: the input stands as
  // reading the byte and stepping back would leave it.
  int c;
  bool named = false;
  if (!Done && IRead >= 0 && IRead + 1 < ILimit) {
    c = InBuf[IRead];
    const uint8_t next = InBuf[IRead + 1];
    il5LastEnded = false;
    named = c != '!' && c != '#' && c != '<' && !(c == '"' && next == '|') && !(c == 'F' && isdigit(next));
    if (named) {
      il5LastChar = -1;
    } else {
      ++IRead;
      il5LastChar = c;
    }
  } else {
    c = Il5Get();
    if (c < 0) return;
  }
  bool skip = Il5Is(SkipContent);
  if (!named) {
    if (c == '!') {
      if (!skip) {
        Iil5ProcessDeclaration();
      } else {
        Iil5ClearCommand();
      }
      return;
    }
    if (c == '"' && Il5Peek() == '|') {
      skipQuoted();
      Iil5ClearCommand();
      if (!skip && (!Il5Is(InDeclarations) || inHOF)) il5State |= InPrefixComp;
      return;
    }
    if (c == '#') {
      if (skip || inDeclarationsProper()) {
        Iil5ClearCommand();
        return;
      }
      startPending();
      if (Il5Is(ProcessingMicroDocument)) microDocCont = true;
      Iil5ProcessSpecChar();
      startingDoc = false;
      return;
    }
    if (c == '<') {
      if (skip || (!inHOF && (Il5Is(InDeclarations) || inTableOutsideCell()))) return;
      startPending();
      PutOut('<');
      CharPos += EnSpaceSize;
      return;
    }
    if (c == 'F' && isdigit(Il5Peek())) {
      if (skip) {
        Iil5ClearCommand();
        return;
      }
      if (inDeclarationsProper()) {
        Iil5ClearCommand();
        return;
      }
      startPending();
      Iil5ProcessFont();
      return;
    }
    Il5Unget();
  }
  bool quoted = c == '"';
  long commandAt = Il5Tell() - 1;  // its '<'
  if (quoted && captionPos && !inCaption && commandAt == captionPos && capEndPos > captionPos) {
    // The caption was written with its frame.
    Il5Seek(capEndPos);
    captionPos = 0;
    return;
  }
  if (quoted && inCaption && !inDeclarationsProper() && captionCount++ > 0) endCaption(commandAt);
  // The older editions have no end of the declarations: the first component,
  // header or footer starts the text.
  if (il5Edition && quoted && inDeclarationsProper()) endDeclarations();
  if (quoted && inDeclarationsProper()) {
    // A class's text in the declarations section: left to the declarations loop.
    Il5Get();
    skipQuoted();
    Iil5ClearCommand();
    return;
  }
  {
    bool q = false;
    Il5SkipWhite();
    int n = Il5TakeName<'"', ',', '>'>([&q](uint8_t b) {
      if (b == '"') return q = !q, Il5NameByte::kDrop;
      return !q && (b == ',' || b == '>') ? Il5NameByte::kStop : Il5NameByte::kKeep;
    });
    const bool taken = n >= 0;
    if (!taken) n = 0, q = false;
    for (int ch; !taken && (ch = Il5Get()) >= 0;) {
      if (ch == '"') {
        q = !q;
        continue;
      }
      if (!q && (ch == ',' || ch == '>')) {
        Il5Unget();
        break;
      }
      if (ch == '\r' || ch == '\n') ch = ' ';
      if (n < kIl5NameMax) NameBuf[n++] = char(ch);
    }
    while (n > 0 && NameBuf[n - 1] == ' ') --n;
    NameBuf[n] = 0;
  }
  Iil5SkipComma();
  // The older editions' reader traces each command at display level 2.
  if (il5Edition && Display >= 2) printf("Command %s.\n", NameBuf);
  int index = quoted ? 255 : findCommand();
  if (il5Edition && inDeclarationsProper() && index >= cPageHeader && index <= cLastFooter) endDeclarations();
  if (inDeclarationsProper() && index != cFrame && index != cEndTable &&
      !(index >= cPageHeader && index <= cLastFooter)) {
    Iil5ClearCommand();
    return;
  }
  bool master = Il5Is(InMasterTable | InMasterRow);
  if (inCaption && (index == cFrame || index == cBar || (index >= cTable && index <= cEndTable) ||
                    (index >= cPageHeader && index <= cLastFooter)))
    endCaption(commandAt);
  switch (index) {
    case cAutonum:
      if (skip || master) break;
      startPending();
      Iil5DoAutoNum();
      break;
    case cIndex:
      if (skip) break;
      startPending();
      Iil5PutIndexToken();
      startingDoc = false;
      break;
    case cRef:
      if (skip) break;
      startPending();
      if (il5Edition) {
        il5Edition->autoRef();
      } else if (!Il5Is(InFootnote)) {
        Iil5DoAutoRef();
      }
      startingDoc = false;
      break;
    case cFrame:
      if (Il5Is(InTable) && !inDeclarationsProper()) {
        if (!skip) Iil5tblProcessTable(1);
        if (master || skip) {
          Iil5ClearFrameCont();
        } else {
          Iil5DoFrame();
        }
      } else if (skip || inDeclarationsProper()) {
        Iil5ClearFrameCont();
      } else {
        doFrame();
      }
      NewComp = false;
      NLcount = 0;
      return;
    case cFJ:
      if (skip) break;
      PutBControl(ALIGNTYP, 3);
      PutOut(' ');
      break;
    case cHR:
      if (skip) break;
      startingDoc = false;
      if (SkipNextTab) {
        SkipNextTab = false;
        break;
      }
      if (!Il5Is(InTable) || Il5Is(InTextCell | InCellWithFrame)) {
        startPending();
        bool prefix = Il5Is(InPrefixComp);
        Iil5PutLineEnd();
        if (!prefix && CurrCompProp.first != 0 && CurrCompProp.indentCount != 0 &&
            --Il5EditCurrProp().indentCount != 0)
          PutIControl(TABLEFT, int(Iil5DoubToThous(CurrCompProp.left + CurrCompProp.first)));
      }
      break;
    case cSR:
      Iil5ClearCommand();
      gSrPending = true;
      return;
    case cBar:
      if (skip) break;
      readBreakMarker();
      if (marked) break;
      if (!startingDoc && !Il5Is(InTable | ProcessingMicroDocument) &&
          !(NewComp && CurrCompProp.beginNewPage))
        PutBControl(PAGBREAK, 0);
      break;
    case cSP:
      if (skip || master) break;
      startPending();
      PutOut(VIF_REQSPACE);
      CharPos += EnSpaceSize;
      startingDoc = false;
      break;
    case cTabDot:
    case cTabUnder:
    case cTabDash:
    case cTabDashWord:
      if (skip || master) break;
      Iil5ProcessTab(1);
      break;
    case cTab:
      if (skip || master) break;
      Iil5ProcessTab(0);
      break;
    case cEndText:
      if (!Il5Is(ProcessingMicroDocument)) break;
      if (OWrite > 0 && (OutBuf[OWrite - 1] == '\r' || OutBuf[OWrite - 1] == '\n')) --OWrite;
      CurrPageProp = SavedPageProp;
      throw Il5EndOfText{};
    case cEndSub:
    case cEndInline:
      if (Il5Is(InInlineComp)) {
        CurrentComp = prevInComp;
        PutXBControl(CFMTCALL, 0);
        il5State &= ~uint32_t(InInlineComp | InPrefixComp);
      }
      break;
    case 255:
      if (skip) break;
      if (inTableOutsideCell()) break;
      if (int cls = Il5FindClass(NameBuf); cls >= 0) {
        Iil5ProcessComponent(cls);
        return;
      }
      break;
    default:
      // The rows and cells of a table are counted with it; their text is kept.
      if (index >= cPageHeader && index <= cLastFooter) {
        if (skip) {
          Iil5ClearFrameCont();
        } else {
          Iil5DoHeaderFooter(index - cPageHeader);
        }
        return;
      }
      if (index >= cTable && index <= cEndTable) {
        if (skip && !Il5Is(InTable)) break;
        startingDoc = false;
        // The input was moved back to a command to read it again.
        if (Iil5tblProcessTable(index) == 2) return;
        if (index == cEndTable && !skip) {
          NewComp = false;
          il5State |= InComponent;
        }
      }
      break;
  }
  Iil5ClearCommand();
}
