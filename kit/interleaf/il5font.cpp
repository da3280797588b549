// The Interleaf reader's fonts, symbol characters and tabs: the font list, font
// changes and their attribute codes as font records, the symbol families' named
// characters, tab lists as tab definitions and tabs in the text as tab fields
// placed by an estimate of the text's position.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <utility>
#include <cstring>

#include "il5.h"
#include "vdio.h"
#include "vifrec.h"

Il5Font FontList[kIl5Fonts];
int FontsListed = 1;
Il5FontNow il5FontNow{&FontList[0], 0, 7, {}, false, 0, {}};
int DefFontNumber = 0;
uint32_t il5FontListEdits = 0;
bool NewTabs = false;
int TabPending = 0;

namespace {
constexpr int kNumbered = kIl5NumberedFonts;
// As the list stands before it is filled: the default font alone, number 0.
constexpr std::array<Il5Font*, kNumbered> defaultFontsOfNumbers() {
  std::array<Il5Font*, kNumbered> fonts{};
  fonts[0] = &FontList[0];
  return fonts;
}
}  // namespace
std::array<Il5Font*, kIl5NumberedFonts> il5FontOfNumber = defaultFontsOfNumbers();

namespace {
auto& gFontOfNumber = il5FontOfNumber;

uint32_t& gFontListEdits = il5FontListEdits;

void forgetFontChanges();

void listFont(int index) {
  forgetFontChanges();
  const int32_t number = FontList[index].number;
  ++gFontListEdits;
  if (number >= 0 && number < kNumbered && !gFontOfNumber[number]) gFontOfNumber[number] = &FontList[index];
}

Il5LastPut& gLast = il5LastPut;
uint8_t& prevFontAttr = gLast.fontAttr;
auto& lastAttrs = gLast.attrs;
bool& Monospaced = gLast.monospaced;
double StartTabPos = 0, EndTabPos = 0;
int TabDecimChars = 0;

int thous(double v) { return int(Iil5DoubToThous(v)); }

// One tab stop of a list into the next free slot; false when all are used.
bool addStop(Il5CompProp* p, int kind, double pos) {
  for (int i = 0; i < kIl5Tabs; ++i) {
    if (!p->tabKind[i]) {
      p->tabKind[i] = uint8_t(kind);
      p->tabPos[i] = float(pos);
      return true;
    }
  }
  return false;
}

double readStopNumber() {
  Il5SkipWhite();
  long at = Il5Tell();
  double v = Iil5GetIlDouble(0);
  if (Il5Tell() == at) return -1;
  return v;
}
}  // namespace

void Il5InitFonts() {
  ++gFontListEdits;
  forgetFontChanges();
  for (Il5Font& f : FontList) {
    f = Il5Font{};
    f.symbol = -1;
  }
  strcpy(FontList[0].family, "Classic");
  FontList[0].size = 10;
  FontsListed = 1;
  gFontOfNumber = defaultFontsOfNumbers();
  FontNumber = DefFontNumber = 0;
  CurrFontPtr = &FontList[0];
  il5Attrs = {};
  gLast = {};
  SymbolFont = 0;
  SymbolFontNamed = false;
  EnSpaceSize = 10 * 0.0069;
  TabPending = 0;
}

void Il5LoadAttributes(const Il5CompProp& p) {
  // The first four side by side in both, copied as the one word the font records'
  // key reads of them next (a read of a word waits for narrower writes into it).
  static_assert(offsetof(Il5CompProp, script) == offsetof(Il5CompProp, uline) + 1 &&
                offsetof(Il5CompProp, sthru) == offsetof(Il5CompProp, uline) + 2 &&
                offsetof(Il5CompProp, rbars) == offsetof(Il5CompProp, uline) + 3 &&
                offsetof(Il5TextAttributes, rbars) == 3);
  memcpy(&il5Attrs, &p.uline, 4);
  AllCaps = p.allCaps;
  smallCaps = p.smallCaps;
  fntColor = p.color;
}

void Il5StoreAttributes(Il5CompProp* p) {
  // All of them from the underline on, as Il5EditCurrAttributes tells.
  static_assert(offsetof(Il5CompProp, uline) < offsetof(Il5CompProp, color) &&
                offsetof(Il5CompProp, uline) < offsetof(Il5CompProp, allCaps) &&
                offsetof(Il5CompProp, uline) < offsetof(Il5CompProp, smallCaps));
  p->uline = Uline;
  p->script = Script;
  p->sthru = Sthru;
  p->rbars = Rbars;
  p->allCaps = AllCaps;
  p->smallCaps = smallCaps;
  p->color = fntColor;
}

void Iil5DefineFonts() {
  while (FontsListed < kIl5Fonts && ErrType == 0) {
    Il5SkipWhite();
    int c = Il5Peek();
    if (c != 'F' && c != 'f') break;
    Il5Get();
    Il5Font& f = FontList[FontsListed];
    f = Il5Font{};
    f.symbol = -1;
    f.number = int32_t(Il5GetInteger());
    Il5SkipWhite();
    if (Il5Peek() != '=') break;
    Il5Get();
    listFont(FontsListed++);
    Il5SkipWhite();
    Iil5GetFontDescrip(&f);
    Iil5SkipComma();
  }
}

void Iil5GetFontDescrip(Il5Font* f) {
  static const char* const kAttrs[] = {"Italic", "Bold", "Bold Italic"};
  f->size = 0;
  f->attr = 0;
  f->family[0] = 0;
  int n = 0;
  bool wordStart = true;
  for (int c; (c = Il5Peek()) >= 0 && c != ',' && c != '>';) {
    if (wordStart && isdigit(c) && f->size == 0) {
      f->size = uint8_t(Il5GetInteger());
      continue;
    }
    if (wordStart && isalpha(c) && f->attr == 0) {
      long at = Il5Tell();
      // An attribute is the rest of the description ("Bold Italic").
      int m = 0;
      char word[24] = {};
      for (int w; (w = Il5Peek()) >= 0 && w != ',' && w != '>' && m < 23;) word[m++] = char(Il5Get());
      while (m > 0 && word[m - 1] == ' ') word[--m] = 0;
      strcpy(NameBuf, word);
      int a = Iil5CheckName(kAttrs, 3);
      if (a >= 0) {
        f->attr = uint8_t(a + 1);
        continue;
      }
      Il5Seek(at);
    }
    Il5Get();
    wordStart = c == ' ';
    if (n < 19) f->family[n++] = char(c);
  }
  while (n > 0 && f->family[n - 1] == ' ') --n;
  f->family[n] = 0;
}

namespace {
// The bodies of the steps of a font change, made one with it.
[[gnu::always_inline]] inline void fontProps() {
  fntColor = rgbBlackIndex;
  il5Attrs = {};
  bool negate = false;
  Il5Cursor in;
  while (in.peek() == '@') {
    in.get();
    int c = in.get();
    if (c == '~') {
      negate = true;
      c = in.get();
    }
    if (c < 0) break;
    uint8_t on = negate ? 0 : 1;
    switch (c) {
      case 'A': case 'X': smallCaps = AllCaps = on; break;
      case 'B': Script = negate ? 0 : 3; break;
      case 'C': AllCaps = on; break;
      case 'D': Uline = negate ? 0 : 2; break;
      case 'F': case 'H': while (isdigit(in.peek())) in.get(); break;
      case 'K': in.get(); break;
      case 'L': in.get(), in.get(); break;
      case 'O': Uline = negate ? 0 : 4; break;
      case 'R': Rbars = on; break;
      case 'S': Sthru = on; break;
      case 'T': Script = negate ? 0 : 2; break;
      case 'U': Uline = negate ? 0 : 1; break;
      case 'Z': {
        // Every digit is read; the number stops at the largest a colour field holds.
        int32_t v = 0;
        while (isdigit(in.peek())) v = int32_t(std::min<int64_t>(int64_t(v) * 10 + (in.get() - '0'), INT32_MAX));
        fntColor = v;
        break;
      }
      case 'i':
        if (in.peek() == '*') {
          in.get();
        } else {
          for (int d; (d = in.peek()) >= 0 && d != '@' && d != ',' && d != '>';) in.get();
        }
        break;
      default: break;
    }
  }
  in.put();
}
}  // namespace

void Il5SetListedFont() {
  CurrFontPtr = nullptr;
  for (int i = 0; i < FontsListed; ++i) {
    if (FontList[i].number == FontNumber) {
      CurrFontPtr = &FontList[i];
      break;
    }
  }
  if (!CurrFontPtr) {
    FontNumber = 0;
    CurrFontPtr = &FontList[0];
  }
}
void Iil5ProcessFontProps() { fontProps(); }

namespace {
// The family a font entry is written as: the kit's name for the families it knows.
const char* vifFamily(const char* f) {
  auto has = [f](const char* s) { return strstr(f, s) != nullptr; };
  const char* name = f;
  if (has("ourier")) {
    name = "Courier";
  } else if ((has("elvetica") || has("wiss")) && has("Narrow")) {
    name = "HelveticaNarrow";
  } else if (has("elvetica") || has("wiss")) {
    name = "Helvetica";
  } else if (has("imes") || has("hames")) {
    name = has("Greek") ? f : "Times";
  } else if (has("entury") || has("orrinna") || has("ubalinGraph") || has("ouvenir")) {
    name = "New Century Schoolbook";
  } else if (has("ookman")) {
    name = "Bookman";
  } else if (has("Garamond")) {
    name = "Garamond";
  } else if (has("AvantGarde")) {
    name = "Avant Garde";
  } else if (has("Palatino")) {
    name = "Palatino";
  } else if (has("Chancery")) {
    name = "ZapfChancery";
  } else if (has("Dingbat")) {
    name = "ZapfDingbats";
  }
  return name;
}
}  // namespace

namespace {
// The family the font is written as, and whether it is monospaced, once known.
void knowFamily(Il5Font& font) {
  if (font.vifName) return;
  const char* f = font.family;
  font.vifName = vifFamily(f);
  font.monospaced = f[0] && (strcmp(f + 1, "ourier") == 0 || strcmp(f + 1, "ypewriter") == 0);
}

void putNameRecords(Il5Font& font) {
  if (font.nameRecord.kept) {
    font.nameRecord.repeat();
  } else {
    font.nameRecord.make([&font] { PutSControl(FONTNAME, font.vifName); });
  }
}
}  // namespace

void Iil5PutFontName() {
  Il5Font& font = *CurrFontPtr;
  knowFamily(font);
  putNameRecords(font);
  Monospaced = font.monospaced;
}

void Il5PutSymbolFamilyName() {
  Iil5PutFontName();
  SymbolFontNamed = true;
}

void Iil5PutSymbol(int c) {
  const char* name = SymbolFont ? GetSymbolName(c, kIlSymbolFamily[SymbolFont - 1].chars) : nullptr;
  if (name) {
    PutSControl(SPECIALC, name);
    return;
  }
  if (!SymbolFontNamed) Il5PutSymbolFamilyName();
  PutOut(c);
}

namespace {
// The font of the text and the changes inside it take turns, each after another,
// in each of a few classes: the last four sets of records of each font are kept.
Il5RecordsMemo<Il5FontKey, kIl5FontRecordBytes, 4> gFontRecords[kIl5Fonts];

// Four or eight bytes side by side in one word (in the machine's order: a key
// needs only that different bytes make different words).
uint32_t fourBytes(const void* from) {
  uint32_t word;
  memcpy(&word, from, sizeof word);
  return word;
}
uint64_t word(const void* from) {
  uint64_t w;
  memcpy(&w, from, sizeof w);
  return w;
}

// The font's size and attribute go with its place while the list is the same.
// `last` is gLast before the font's monospacing is learnt into it, which the
// font and what gLast held make.
[[gnu::always_inline]] inline Il5FontKey fontKey(uint64_t last) {
  static_assert(offsetof(Il5LastPut, unused) == 6);
  return {fourBytes(&il5Attrs) | uint64_t(uint32_t(fntColor)) << 32, last | uint64_t(smallCaps) << 48, CurrFontPtr,
          Il5ColourMapWord(), gFontListEdits};
}

void writeFontProps() {
  uint8_t attr = CurrFontPtr->attr;
  if (prevFontAttr != 0 && prevFontAttr != attr) PutBControl(FONTATTR, 0);
  PutBControl(FONTATTR, attr);
  PutIControl(FONTSIZE, CurrFontPtr->size * (smallCaps ? 80 : 100));
  if (Script || lastAttrs.script) PutBControl(SUPERSUB, Script);
  if (Uline || lastAttrs.uline) PutBControl(UNDERSCR, Uline);
  if (Sthru || lastAttrs.sthru) PutBControl(STRIKOUT, Sthru);
  if (Rbars || lastAttrs.rbars) PutBControl(MARKINS, Rbars);
  if (fntColor != 0) {
    PutBControl(BORDER, 17);
    const Il5Color* entry = Il5FindColor(fntColor);
    uint32_t rgb = fntColor > 255 ? 0 : Il5ColorRgb(entry ? *entry : rgbMap[7]);
    PutLControl(COLOR, long(0x84000000u | rgb));
  } else {
    PutBControl(BORDER, 13);
    PutLControl(COLOR, long(0x84FFFFFFu));
  }
}

// The steps of Iil5PutFont, made one body where it puts a font's records.
// The font's symbol family and, for another font, its family as written, the
// first time the font is put.
[[gnu::noinline]] void learnFont(Il5Font& font) {
  if (font.symbol < 0) {
    font.symbol = 0;
    for (int i = 0; i < kIlSymbolFamilies; ++i)
      if (strcmp(font.family, kIlSymbolFamily[i].family) == 0) font.symbol = int8_t(i + 1);
  }
  if (!font.symbol) knowFamily(font);
}

[[gnu::always_inline]] inline Il5FontKey readyFont() {
  SymbolFontNamed = false;
  Il5Font& font = *CurrFontPtr;
  if (font.symbol < 0 || (!font.symbol && !font.vifName)) learnFont(font);
  SymbolFont = font.symbol;
  // gLast read before the write into it, which the read would wait for.
  const Il5FontKey key = fontKey(word(&gLast));
  if (!SymbolFont) Monospaced = font.monospaced;
  return key;
}

[[gnu::always_inline]] inline void putFontRecords(const Il5FontKey& key) {
  gFontRecords[CurrFontPtr - FontList].put(key, [] {
    if (!SymbolFont) putNameRecords(*CurrFontPtr);
    writeFontProps();
  });
}

[[gnu::always_inline]] inline void fontPut() {
  EnSpaceSize = CurrFontPtr->size * (Monospaced ? 0.0084 : 0.0069);
  prevFontAttr = CurrFontPtr->attr;
  static_assert(sizeof lastAttrs == 4 && offsetof(Il5TextAttributes, rbars) == 3);
  memcpy(&lastAttrs, &il5Attrs, sizeof lastAttrs);
}

[[gnu::always_inline]] inline void putFont() {
  putFontRecords(readyFont());
  fontPut();
}
}  // namespace

Il5FontKey Iil5ReadyFont() { return readyFont(); }

void Il5FontState::take() {
  now = il5FontNow;
  now.symbolNamed = false;
  enSpace = EnSpaceSize;
}

void Il5TakeFontMemo(Il5FontMemo& memo, const Il5FontKey& key) {
  memo.before = key.before;
  memo.colourMap = key.colourMap;
  memo.fontList = key.fontList;
  memo.left.take();
}

void Iil5PutFontRecords(const Il5FontKey& key) { putFontRecords(key); }
void Iil5FontPut() { fontPut(); }

void Iil5PutFont() { putFont(); }

namespace {
// A font change the text meets again from the same state: the bench's pairs of a
// word's font and the return to font 0, a class's changes in each paragraph. What
// the change did the first time (its records, the state it left) is kept with
// what it read, and done again at once while all of that is the same: its text up
// to its '>' (8 bytes at most), the last records' state, the colour map's changes,
// and the black (a numbered font) or the paragraph's start and class font (font
// 0). A change of the font list forgets them all.
struct alignas(256) FontChange {
  uint64_t text = 1, mask = 0;  // the text's bytes under the mask; 1 matches nothing
  uint64_t last = 0;            // gLast as the change found it
  uint64_t from[2] = {};
  uint64_t colours = 0;
  bool zero = false;  // a change to font 0
  long length = 0;
  Il5FontState left;
  // The paragraph's attributes as a change to another font stores them, from
  // the underline to the small capitals (its first eight bytes and its last two).
  uint64_t attributeHead = 0;
  uint16_t attributeTail = 0;
  Il5Records<kIl5FontRecordBytes> records;
};
FontChange gFontChanges[32];

void forgetFontChanges() {
  for (FontChange& e : gFontChanges) e.text = 1;
}


// A paragraph's attributes, from the underline to the small capitals, stand side
// by side at the end of its properties: ten bytes.
constexpr size_t kAttributesAt = offsetof(Il5CompProp, uline);
static_assert(offsetof(Il5CompProp, script) == kAttributesAt + 1 && offsetof(Il5CompProp, sthru) == kAttributesAt + 2 &&
              offsetof(Il5CompProp, rbars) == kAttributesAt + 3 && offsetof(Il5CompProp, allCaps) == kAttributesAt + 4 &&
              offsetof(Il5CompProp, color) == kAttributesAt + 5 && offsetof(Il5CompProp, smallCaps) == kAttributesAt + 9);

bool SameAttributes(const Il5CompProp& a, const Il5CompProp& b) {
  return memcmp(reinterpret_cast<const unsigned char*>(&a) + kAttributesAt,
                reinterpret_cast<const unsigned char*>(&b) + kAttributesAt, 10) == 0;
}

// What the attributes of a change are made from besides its text: the black, or
// for font 0 the paragraph's starting attributes and colour (ten bytes side by
// side) and its class's font.
[[gnu::always_inline]] inline void changeReads(bool zero, uint64_t (&from)[2]) {
  if (zero) {
    const auto* start = reinterpret_cast<const unsigned char*>(&StartCompProp) + kAttributesAt;
    uint16_t rest;
    memcpy(&rest, start + 8, sizeof rest);
    from[0] = word(start);
    from[1] = rest | uint64_t(uint16_t(CurrCompProp.font)) << 16;
  } else {
    from[0] = uint32_t(rgbBlackIndex);
    from[1] = 0;
  }
}

FontChange& changeSlot(uint64_t text, uint64_t last) {
  const uint32_t h = uint32_t(uint16_t(text)) * 0x9E3779B1u ^ uint32_t(last ^ last >> 32) * 0x85EBCA6Bu;
  return gFontChanges[h >> 27];
}

[[gnu::noinline]] void repeatRecords(const Il5Records<kIl5FontRecordBytes>& records) { records.repeat(); }

// The change read and done step by step; kept in the slot (when given) if it read
// no byte past its text and its records went out in one piece.
[[gnu::noinline]] void changeFontAnew(FontChange* slot, uint64_t window, uint64_t last) {
  const long start = IRead, buffer = Bcount;
  const int errors = ErrType;
  FontNumber = int(Il5GetInteger());
  const bool zero = FontNumber == 0;
  if (!zero) {
    fontProps();
    Il5StoreAttributes(&Il5EditCurrAttributes());
  } else {
    FontNumber = CurrCompProp.font;
    Il5LoadAttributes(StartCompProp);
    // What a numbered font stored in the paragraph's properties ends here too:
    // else the text after the paragraph's next frame or note takes it again.
    if (!SameAttributes(CurrCompProp, StartCompProp)) Il5StoreAttributes(&Il5EditCurrAttributes());
  }
  // Its '>' next and taken by the look at it alone: nothing past it was read.
  const bool plainEnd = !Done && IRead >= 0 && IRead < ILimit && InBuf[IRead] == '>' && il5LastChar != '>';
  Iil5ClearCommand();
  Iil5SetCurrentFont();
  const Il5FontKey key = readyFont();
  const long length = IRead - start;
  if (!slot || !plainEnd || Bcount != buffer || ErrType != errors || length > 8) {
    putFontRecords(key);
    fontPut();
    return;
  }
  FontChange& e = *slot;
  e.records.make([&key] { putFontRecords(key); });
  fontPut();
  if (!e.records.kept) {
    e.text = 1;
    return;
  }
  uint8_t mask[8] = {};
  memset(mask, 0xFF, size_t(length));
  e.mask = word(mask);
  e.text = window & e.mask;
  e.last = last;
  changeReads(zero, e.from);
  e.colours = Il5ColourMapWord();
  e.zero = zero;
  e.length = length;
  e.left.take();
  const auto* attributes = reinterpret_cast<const unsigned char*>(&CurrCompProp) + kAttributesAt;
  e.attributeHead = word(attributes);
  memcpy(&e.attributeTail, attributes + 8, sizeof e.attributeTail);
}
}  // namespace

namespace {
// The change whose number stands at `at`, the input's position, with eight bytes
// in the buffer there.
[[gnu::always_inline]] inline void changeFontAt(long at, uint64_t last) {
  const uint64_t window = word(InBuf + at);
  FontChange& e = changeSlot(window, last);
  uint64_t from[2];
  changeReads(e.zero, from);
  // All that the change read compared at once: one test, one branch.
  if ((((window & e.mask) ^ e.text) | (e.last ^ last) | (e.colours ^ Il5ColourMapWord()) | (from[0] ^ e.from[0]) |
       (from[1] ^ e.from[1])) != 0) {
    changeFontAnew(&e, window, last);
    return;
  }
  // The state first: nothing is left to keep across the records' put. What is
  // kept is read before the first store: the stores of bytes could be into the
  // kept ones to the compiler, which would read those again after each.
  const long length = e.length;
  const bool zero = e.zero;
  const uint64_t attributeHead = e.attributeHead;
  const uint16_t attributeTail = e.attributeTail;
  const Il5FontState left = e.left;
  const Il5Records<kIl5FontRecordBytes>& records = e.records;
  IRead = at + length;
  il5LastEnded = false;
  il5LastChar = '>';
  left.set();
  if (!zero || !SameAttributes(CurrCompProp, StartCompProp)) {
    // As Il5StoreAttributes stores the attributes just set.
    auto* attributes = reinterpret_cast<unsigned char*>(&Il5EditCurrAttributes()) + kAttributesAt;
    memcpy(attributes, &attributeHead, sizeof attributeHead);
    memcpy(attributes + 8, &attributeTail, sizeof attributeTail);
  }
  // As repeat() puts them, its other paths left to a call of their own: a copy
  // of a known length, the bytes past the records' included, the output moving
  // on over the records only. Most changes' records take no more than 48 bytes,
  // copied as that many.
  constexpr size_t n = kIl5FontRecordBytes;
  if (!VdUnicodeOut) {
    if (records.used <= 48) {
      if (records.repeatAs<48>()) return;
    } else if (const long at = OWrite; size_t(at) < size_t(VdOutEnd) && n < size_t(VdOutEnd - at)) {
      memcpy(OutBuf + at, records.bytes, n);
      OWrite = at + long(records.used);
      return;
    }
  }
  repeatRecords(records);
}
}  // namespace

void Iil5ProcessFont() {
  const uint64_t last = word(&gLast);
  if (Done || IRead < 0 || IRead + 8 > ILimit || il5LastChar == '>') {
    changeFontAnew(nullptr, 0, last);
    return;
  }
  changeFontAt(IRead, last);
}

void Il5ProcessFontAt(long at) { changeFontAt(at, word(&gLast)); }

void Iil5SetTabs(Il5CompProp* p, int kind) {
  if (!NewTabs) {
    memset(p->tabKind, 0, sizeof p->tabKind);
    memset(p->tabPos, 0, sizeof p->tabPos);
    NewTabs = true;
  }
  double width = CurrPageProp.width;
  double prev = 0;
  bool full = false;
  while (!full && ErrType == 0) {
    Il5SkipWhite();
    int c = Il5Peek();
    if (c < 0 || c == ',' || c == '>') break;
    double v = readStopNumber();
    if (v < 0) break;
    int count = 1;
    double step = 0, first = v;
    if (Il5Peek() == '*') {
      Il5Get();
      count = int(Il5GetInteger());
      step = v;
      first = prev + step;
    }
    if (count < 1) count = 1;
    if (count > kIl5Tabs) count = kIl5Tabs;
    double last = first + step * (count - 1);
    bool cut = false;
    while (count > 0 && last >= width) {
      --count;
      last -= step;
      cut = true;
      if (step == 0) count = 0;
    }
    if (count == 0) {
      if (kind == 'q') addStop(p, kind, MaxPos - p->left - p->right);
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (!addStop(p, kind, first + step * i)) {
        full = true;
        break;
      }
    }
    prev = last;
    if (cut) break;
    if (Il5Peek() != '/') break;
    Il5Get();
  }
}

void Iil5FixTabDefs(Il5CompProp* p) {
  double limit = MaxPos - p->left - p->right;
  int i = 0;
  while (i < kIl5Tabs && p->tabKind[i] && p->tabPos[i] <= limit) ++i;
  for (; i < kIl5Tabs && p->tabKind[i]; ++i) p->tabKind[i] = 0, p->tabPos[i] = 0;
}

void Iil5TabSort(Il5CompProp* p) {
  int used = 0;
  while (used < kIl5Tabs && p->tabKind[used]) ++used;
  for (int i = 0; i < used; ++i)
    for (int j = i + 1; j < used; ++j)
      if (p->tabPos[j] < p->tabPos[i]) {
        std::swap(p->tabPos[i], p->tabPos[j]);
        std::swap(p->tabKind[i], p->tabKind[j]);
      }
}

namespace {
// What a tab definition is made from: the stops up to the first free one, which
// ends the definition. The components of a class repeat its tabs, and most of a
// document is a few classes: the last four definitions are kept.
struct TabDefKey {
  float left, width;
  uint32_t decimalChar;
  uint32_t used;
  uint8_t kind[kIl5Tabs];
  float pos[kIl5Tabs];
  bool operator==(const TabDefKey& o) const {
    return memcmp(this, &o, offsetof(TabDefKey, kind)) == 0 && memcmp(kind, o.kind, used) == 0 &&
           memcmp(pos, o.pos, used * sizeof *pos) == 0;
  }
};
Il5RecordsMemo<TabDefKey, kIl5TabDefBytes, 4> gTabDefs;

void writeTabDef() {
  const Il5CompProp& p = CurrCompProp;
  PutBControl(TABCLR, 0);
  PutBControl(TABDEF, 1);
  PutBControl(TABFILL, 32);
  for (int i = 0; i < kIl5Tabs && p.tabKind[i]; ++i) {
    if (p.tabPos[i] + p.left > CurrPageProp.width) continue;
    int pos = thous(p.tabPos[i]);
    if (p.tabKind[i] == 't' && p.decimalChar != '.') {
      PutBControl(TABCHAR, p.decimalChar);
      PutIControl(TABALIGN, pos);
    } else {
      PutIControl(p.tabKind[i] == 'p' ? TABLEFT : p.tabKind[i] == 'q' ? TABRIGHT
                  : p.tabKind[i] == 'r' ? TABCENTR : TABDECIM, pos);
    }
  }
  PutBControl(TABDEF, 0);
}
}  // namespace

void Iil5PutTabDef() {
  const Il5CompProp& p = CurrCompProp;
  TabDefKey key;
  key.left = p.left;
  key.width = CurrPageProp.width;
  key.decimalChar = p.decimalChar;
  key.used = uint32_t(std::find(p.tabKind, p.tabKind + kIl5Tabs, 0) - p.tabKind);
  memcpy(key.kind, p.tabKind, key.used);
  memcpy(key.pos, p.tabPos, key.used * sizeof *key.pos);
  gTabDefs.put(key, writeTabDef);
}

void Iil5ProcessTab(int withLeader) {
  if (TabPending) Iil5EndTabPending();
  if (NewComp || !Il5Is(InComponent)) Iil5StartComponent();
  int leader = ' ';
  if (withLeader) {
    int c = NameBuf[3];
    leader = c == '.' || c == '_' || c == '-' ? c : ' ';
    Iil5ClearCommand();
  }
  Iil5PutNextTab(leader);
}

namespace {
// What a tab looks for in the paragraph's stops: how many are set, and whether
// each is at or past the one before, which makes the first past a place the
// nearest. Kept for the properties of a tag but for the attributes, whose stops
// are the same, for a few tags (the classes' paragraphs take turns).
struct StopList {
  uint64_t baseTag = ~uint64_t(0);
  int used = 0;
  bool ordered = false;
};
StopList gStopLists[8];

const StopList& stopList() {
  StopList& list = gStopLists[il5CurrPropBaseTag % 8];
  if (list.baseTag != il5CurrPropBaseTag) {
    const Il5CompProp& p = CurrCompProp;
    int used = 0;
    while (used < kIl5Tabs && p.tabKind[used]) ++used;
    // A position that is no number is in no order.
    bool ordered = true;
    for (int i = 1; i < used && ordered; ++i) ordered = p.tabPos[i] >= p.tabPos[i - 1];
    list = {il5CurrPropBaseTag, used, ordered};
  }
  return list;
}

// The nearest stop past the text, the first of those at one place, or -1.
int nextStop(const Il5CompProp& p, double past) {
  const StopList& list = stopList();
  auto isPast = [&p, past](int i) { return p.left + p.tabPos[i] > past; };
  if (list.ordered) {
    // The stops past the text are those from the first one past it on: it is
    // found by halving the range that holds it.
    int first = 0;
    for (int n = list.used; n > 0;) {
      const int half = n / 2;
      if (isPast(first + half)) {
        n = half;
      } else {
        first += half + 1;
        n -= half + 1;
      }
    }
    return first < list.used ? first : -1;
  }
  // The first past it, then any of the rest before that.
  int stop = 0;
  while (stop < list.used && !isPast(stop)) ++stop;
  if (stop == list.used) return -1;
  for (int i = stop + 1; i < list.used; ++i)
    if (p.tabPos[i] < p.tabPos[stop] && isPast(i)) stop = i;
  return stop;
}
}  // namespace

void Iil5PutNextTab(int leader) {
  if (SkipNextTab) {
    SkipNextTab = false;
    return;
  }
  const Il5CompProp& p = CurrCompProp;
  double right = MaxPos - p.right;
  auto lineEnd = [] {
    Iil5PutLineEnd();
    SkipNextTab = true;
  };
  if (CharPos > right) {
    lineEnd();
    return;
  }
  const int stop = nextStop(p, CharPos + 0.001);
  if (stop < 0 || p.tabPos[stop] > right) {
    lineEnd();
    return;
  }
  int kind = p.tabKind[stop];
  double at = p.left + p.tabPos[stop];
  if (kind == 'p') {
    TabPending = 0;
    PutBControl(TABWIDTH, 0);
    CharPos = at;
  } else {
    int n = Iil5TabFldChars();
    double width = kind == 'q' ? n * EnSpaceSize : kind == 'r' ? n * EnSpaceSize / 2
                                                               : TabDecimChars * EnSpaceSize;
    PutIControl(TABWIDTH, thous(width));
    TabPending = kind;
  }
  PutBControl(TABFILL, leader);
  PutIControl(kind == 'p' ? TABLEFT : kind == 'q' ? TABRIGHT : kind == 'r' ? TABCENTR : TABDECIM,
              thous(at));
  StartTabPos = CharPos;
  EndTabPos = at;
}

namespace {
constexpr const char* kFieldEnds[] = {"HR", "SR", "Index", "|", "Ref"};

// Whether a command's name ends a tab field: its name in NameBuf.
bool endsField() { return Iil5CheckName(kFieldEnds, 5) >= 0 || strncmp(NameBuf, "Tab", 3) == 0; }

// The first bytes of the names that end a field: a name of another first byte
// ends none ("FBI", which counts in the field, and the font changes among them).
constexpr struct FieldEndStarts {
  bool in[256] = {};
  constexpr FieldEndStarts() {
    for (const char* end : kFieldEnds) in[uint8_t(end[0])] = true;
    in['T'] = true;
  }
} kFieldEndStarts{};
static_assert(!kFieldEndStarts.in['F']);

// The field's characters counted in the buffer, as the reading byte by byte
// below counts them (NameBuf and TabDecimChars as it leaves them, the input at
// the byte after the last it reads); false, with nothing of the input read, when
// the buffer ends first or a command needs more than the look at its '>'.
bool fieldInPlace(int& count) {
  if (Done || IRead < 0 || IRead >= ILimit) return false;
  const uint8_t* p = InBuf + IRead;
  const uint8_t* const end = InBuf + ILimit;
  int n = 0;
  TabDecimChars = -1;
  for (;;) {
    const size_t plain = VdBytesBefore<'\t', '\n', '\r', '<', '.'>(p, size_t(end - p));
    n += int(plain);
    p += plain;
    if (p == end) return false;
    const int c = *p++;
    if (c == '\t') break;
    if (c == '\n') {
      if (p == end) return false;
      if (*p == '\r' && ++p == end) return false;
      if (*p == '\n') break;
      continue;
    }
    if (c == '\r') continue;
    if (c == '<') {
      if (p == end) return false;
      if (*p == '<') {
        ++p;
        ++n;
        continue;
      }
      if (*p == '#') {
        // A special character: up to its '>' when nothing before it is one that
        // the reading of a property's value stops at.
        p += VdBytesBefore<'"', '\\', ',', '-', '<', '>'>(p, size_t(end - p));
        if (p == end || *p != '>') return false;
        ++p;
        ++n;
        continue;
      }
      int m = 0;
      while (p < end && *p != ',' && *p != '>' && m < kIl5NameMax) NameBuf[m++] = char(*p++);
      NameBuf[m] = 0;
      if (p == end || *p != '>') return false;
      ++p;
      if (!kFieldEndStarts.in[uint8_t(NameBuf[0])]) {
        if (m == 3 && memcmp(NameBuf, "FBI", 3) == 0) ++n;
        continue;
      }
      if (endsField()) break;
      continue;
    }
    if (TabDecimChars < 0) TabDecimChars = n;  // a '.'
    ++n;
  }
  if (TabDecimChars < 0) TabDecimChars = n;
  IRead = p - InBuf;
  il5LastEnded = false;
  il5LastChar = p[-1];
  count = n;
  return true;
}
}  // namespace

int Iil5TabFldChars() {
  long at = Il5Tell();
  int n = 0;
  if (fieldInPlace(n)) {
    Il5Seek(at);
    return n;
  }
  TabDecimChars = -1;
  for (int c;;) {
    // The plain characters of the field are counted in one step.
    const long from = IRead;
    Il5SkipTo<'\t', '\n', '\r', '<', '.'>();
    n += int(IRead - from);
    if ((c = Il5Get()) < 0) break;
    if (c == '\t') break;
    if (c == '\n') {
      int d = Il5Peek();
      if (d == '\r') Il5Get(), d = Il5Peek();
      if (d == '\n') break;
      continue;
    }
    if (c == '\r') continue;
    if (c == '<') {
      if (Il5Peek() == '<') {
        Il5Get();
        ++n;
        continue;
      }
      if (Il5Peek() == '#') {
        Iil5ClearCommand();
        ++n;
        continue;
      }
      int m = 0;
      for (int d; (d = Il5Peek()) >= 0 && d != ',' && d != '>' && m < kIl5NameMax;) NameBuf[m++] = char(Il5Get());
      NameBuf[m] = 0;
      bool stops = endsField();
      if (strcmp(NameBuf, "FBI") == 0) ++n;
      Iil5ClearCommand();
      if (stops) break;
      continue;
    }
    if (c == '.' && TabDecimChars < 0) TabDecimChars = n;
    ++n;
  }
  if (TabDecimChars < 0) TabDecimChars = n;
  Il5Seek(at);
  return n;
}

void Iil5EndTabPending() {
  if (TabPending == 'q') {
    CharPos = EndTabPos;
  } else if (TabPending == 'r') {
    CharPos = EndTabPos + (CharPos - StartTabPos) / 2;
  } else if (TabPending == 't' && EndTabPos > 0) {
    CharPos = EndTabPos;
  }
  int kind = TabPending;
  TabPending = 0;
  PutIControl(kind == 'q' ? TABRIGHT : kind == 'r' ? TABCENTR : TABDECIM, 0);
}

void Il5SetDecimalPoint() {
  if (TabPending == 't' && EndTabPos > 0) {
    CharPos = EndTabPos;
    EndTabPos = 0;
  }
  CharPos -= EnSpaceSize / 2;
}
