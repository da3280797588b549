#include "w6stsh.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kvbytes.h"
#include "w6global.h"
#include "xlt.h"

namespace {

typedef void (*UnknownFontFunc)(const char* name, int* found, char** replacement, int charset);

// A table read whole into memory once its place is checked against the stream;
// it is then read through a bounded reader over it, each style and each font
// confined to its own entry: a field an entry or the table cuts short ends the
// reading as confused, naming the table.
std::vector<uint8_t> readTable(FilterGlobal* g, uint32_t fc, uint32_t lcb, const char* table) {
  g->reading = table;
  WFCheckRange(g, fc, lcb, table);
  std::vector<uint8_t> bytes(lcb);
  WFSeek(g, static_cast<long>(fc), SEEK_SET);
  if (lcb) WFRead(g, bytes.data(), lcb);
  return bytes;
}

// One of the style's groups, a 16-bit length and its bytes, cut at the entry's
// end; a length the entry cuts short reads as an empty group.
std::vector<uint8_t> group(KvByteReader& r) {
  if (r.remaining() < 2) {
    r.skip(r.remaining());
    return {};
  }
  const size_t take = std::min<size_t>(r.le16(), r.remaining());
  const uint8_t* p = r.bytes(take);
  return std::vector<uint8_t>(p, p + take);
}

// Skips the pad byte that puts the next field at an even place, when the entry
// holds one.
void alignEven(KvByteReader& r, size_t base) {
  if (((base + r.tell()) & 1) && !r.atEnd()) r.skip(1);
}

void setParaGroup(W6Style& s, std::vector<uint8_t> bytes, bool word97) {
  s.hasPapx = true;
  s.papx.istd = KvByteReader(bytes.data(), bytes.size()).le16AtOr(0, 0);
  // Word 6/95 holders keep the style index in front of the sprms, as the disk
  // pages do; Word 97 holders begin with the sprms.
  if (word97) bytes.erase(bytes.begin(), bytes.begin() + std::min<long>(2, static_cast<long>(bytes.size())));
  s.papx.length = static_cast<int32_t>(bytes.size());
  s.papx.group = std::move(bytes);
}

void setCharGroup(W6Style& s, std::vector<uint8_t> bytes) {
  s.hasChpx = true;
  s.chpx.length = static_cast<int32_t>(bytes.size());
  s.chpx.group = std::move(bytes);
}

void readHead(FilterGlobal* g, W6Style& s, KvByteReader& r) {
  const unsigned sti = r.le16();
  s.sti = static_cast<uint16_t>(sti & 0xFFF);
  s.flags = static_cast<uint16_t>(sti & 0xE000);
  unsigned w = r.le16();
  s.sgc = static_cast<uint16_t>(w & 15);
  s.istdBase = static_cast<uint16_t>(w >> 4);
  w = r.le16();
  s.cupx = static_cast<uint16_t>(w & 15);
  s.istdNext = static_cast<uint16_t>(w >> 4);
  s.bchUpe = r.le16();
  if (s.sti != W6_STI_USER) ++g->builtinStyleCount;
}

// The STSHI at the table's start (after cbStshi); cstd is checked against the
// table: each slot takes at least its 16-bit length.
void stshi(FilterGlobal* g, KvByteReader& r) {
  const unsigned cbStshi = r.fits(0, 2) ? r.le16() : 0;
  if (cbStshi < 4 || !r.fits(2, cbStshi)) W6Confuse(g, "style sheet");
  ReadSTSHI(g, r.bytes(cbStshi), static_cast<int>(cbStshi));
  if (uint64_t{g->cstd} * 2 > r.remaining()) W6Confuse(g, "style sheet");
}

// Each slot of the style sheet: its 16-bit length, checked against what is left
// of the table, and, for a slot that is not empty, the entry's head; body reads
// the rest of the entry, to which it is confined; the next slot starts at the
// entry's end.
template <class Body>
void eachStyle(FilterGlobal* g, KvByteReader& r, Body body) {
  g->styles.assign(g->cstd, W6Style{});
  for (W6Style& s : g->styles) {
    const unsigned cbStd = r.remaining() >= 2 ? r.le16() : ~0u;
    if (cbStd > r.remaining()) W6Confuse(g, "style sheet");
    if (!cbStd) continue;
    const size_t end = r.tell() + cbStd;
    s.present = true;
    r.pushLimit(cbStd);
    readHead(g, s, r);
    body(s);
    r.popLimit();
    r.seek(end);
  }
}

}  // namespace

int ReadSTSHI(FilterGlobal* g, const uint8_t* p, int length) {
  const KvByteReader r(p, static_cast<size_t>(std::max(0, length)));
  auto at = [&r](size_t i) { return r.le16AtOr(2 * i, 0); };
  g->cstd = at(0);
  g->cbSTDBaseInFile = at(1);
  g->stiMaxWhenSaved = at(3);
  g->istdMaxFixedWhenSaved = at(4);
  g->nVerBuiltInNamesWhenSaved = at(5);
  g->ftcStandardChpStsh = at(6);
  return 14;
}

// The style sheet's place: a file whose own length is 0 is read over the length
// of its original style sheet.
static W6FcLcbPair styleSheetPlace(FilterGlobal* g) {
  W6FcLcbPair st = g->fib.tables[fclStshf];
  if (!st.lcb) st.lcb = g->fib.tables[fclStshfOrig].lcb;
  return st;
}

void W6ReadStyleSheet(FilterGlobal* g) {
  const W6FcLcbPair st = styleSheetPlace(g);
  const std::vector<uint8_t> table = readTable(g, st.fc, st.lcb, "style sheet");
  KvByteReader r(table.data(), table.size());
  stshi(g, r);
  eachStyle(g, r, [&](W6Style& s) {
    const unsigned cch = r.u8();
    for (size_t i = 0; i <= cch && !r.atEnd(); ++i) {
      const unsigned c = r.u8();
      if (!c) break;
      s.name += static_cast<char>(c);
    }
    if (s.sgc == 1) s.cupx = 2;
    if (s.sgc == 2) s.cupx = 1;
    if (s.sgc == 1 || s.sgc == 2) {
      for (unsigned i = 0; i < s.cupx && !r.atEnd(); ++i) {
        alignEven(r, st.fc);
        std::vector<uint8_t> bytes = group(r);
        if (s.sgc == 1 && i == 0)
          setParaGroup(s, std::move(bytes), false);
        else
          setCharGroup(s, std::move(bytes));
      }
    }
  });
}

void W8ReadStyleSheet(FilterGlobal* g) {
  const W6FcLcbPair st = styleSheetPlace(g);
  const std::vector<uint8_t> table = readTable(g, st.fc, st.lcb, "style sheet");
  KvByteReader r(table.data(), table.size());
  stshi(g, r);
  if (g->cbSTDBaseInFile < 10) W6Confuse(g, "style sheet");
  eachStyle(g, r, [&](W6Style& s) {
    if (s.sti != 0 && s.istdBase == W6_ISTD_NIL) s.istdBase = 0;
    r.le16();
    if (g->cbSTDBaseInFile != 10 && !g->plainFile) r.skip(g->cbSTDBaseInFile - 10u);
    alignEven(r, 0);
    const unsigned cch = r.le16();
    for (size_t i = 0; i <= cch && r.remaining() >= 2; ++i) {
      const unsigned c = r.le16();
      if (!c) break;
      s.name += static_cast<char>(c & 0xFF);
    }
    if (s.sgc == 1) s.cupx = 2;
    if (s.sgc == 2) s.cupx = 1;
    alignEven(r, 0);
    if (r.atEnd()) return;
    if (s.cupx == 2) {
      // A paragraph group longer than its entry: both groups are dropped.
      if (r.remaining() < 2 || r.le16At(r.tell()) > r.remaining() - 2) return;
      setParaGroup(s, group(r), true);
      alignEven(r, 0);
    }
    if (s.cupx >= 1 && r.remaining() >= 2 && r.le16At(r.tell()) <= r.remaining() - 2) setCharGroup(s, group(r));
  });
}

namespace {

// The reader of the file's Word version.
void byVersion(FilterGlobal* g, void (*word6)(FilterGlobal*), void (*word97)(FilterGlobal*)) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: word6(g); break;
    case 2: word97(g); break;
    default: W6Error(g, W6PathMessage(g, "\"%s\" is not Word 6.0/97 file").c_str());
  }
}

}  // namespace

void ReadStyleSheet(FilterGlobal* g) { byVersion(g, W6ReadStyleSheet, W8ReadStyleSheet); }

namespace {

// The host's substitute for a named font, or the file's name.
void addFont(FilterGlobal* g, FontEntry f, int charset) {
  if (!f.name.empty() && f.name != " " && OFEXPORT_OleGetUnknownFont) {
    int choice = 0;
    char* substitute = nullptr;
    reinterpret_cast<UnknownFontFunc>(OFEXPORT_OleGetUnknownFont)(f.name.c_str(), &choice, &substitute, charset);
    if (choice == 1 && substitute) f.name = substitute;
    std::free(substitute);
  }
  f.number = static_cast<int32_t>(g->fonts.size());
  g->fonts.push_back(std::move(f));
}

[[noreturn]] void fontMismatch(FilterGlobal* g) { W6Confuse(g, "W6ReadFontTable: count of bytes mismatch"); }

}  // namespace

void W6ReadFontTable(FilterGlobal* g) {
  const W6FcLcbPair ft = g->fib.tables[fclSttbfffn];
  if (ft.fc < g->fib.fcMin || ft.lcb < 2) return;
  const std::vector<uint8_t> table = readTable(g, ft.fc, ft.lcb, "font table");
  KvByteReader r(table.data(), table.size());
  if (r.le16() != ft.lcb) fontMismatch(g);
  // Names are read up to their zero byte, each cut at its buffer (260 bytes, 68 for
  // the alternate name) and at the table's end.
  auto name = [&r](size_t buffer) {
    std::string s;
    while (!r.atEnd()) {
      const unsigned c = r.u8();
      if (!c) break;
      if (s.size() + 1 < buffer) s += static_cast<char>(c);
    }
    return s;
  };
  while (r.remaining() > 5) {
    FontEntry f;
    r.u8();  // cbFfnM1
    f.prq = static_cast<uint8_t>(r.u8() & 3);
    f.wWeight = r.le16();
    f.chs = r.u8();
    f.ixchSzAlt = r.u8();
    f.name = name(260);
    if (f.ixchSzAlt) name(68);
    addFont(g, std::move(f), 0);
  }
}

void W8ReadFontTable(FilterGlobal* g) {
  const W6FcLcbPair ft = g->fib.tables[fclSttbfffn];
  if (!ft.fc || ft.lcb < 4) return;
  const std::vector<uint8_t> table = readTable(g, ft.fc, ft.lcb, "font table");
  KvByteReader r(table.data(), table.size());
  const unsigned count = r.le16();
  r.le16();
  // Each font takes at least its length byte and 40 fixed bytes.
  if (uint64_t{count} * 41 > r.remaining()) fontMismatch(g);
  for (unsigned i = 0; i < count; ++i) {
    const size_t length = r.u8();
    if (length > r.remaining()) fontMismatch(g);
    const size_t end = r.tell() + length;
    r.pushLimit(length);
    FontEntry f;
    f.prq = static_cast<uint8_t>(r.u8() & 3);
    f.wWeight = r.le16();
    f.chs = r.u8();
    f.ixchSzAlt = r.u8();
    r.skip(34);
    while (r.remaining() >= 2) {
      const unsigned c = r.le16();
      if (!c) break;
      std::string bytes;
      if (f.chs == 128 && c > 255) bytes = {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
      else bytes = std::string(1, static_cast<char>(c & 0xFF));
      if (f.name.size() + bytes.size() <= 66) f.name += bytes;
    }
    // The alternate name is read and not kept.
    r.popLimit();
    r.seek(end);
    const int chs = f.chs;
    addFont(g, std::move(f), chs);
  }
}

void ReadFontTable(FilterGlobal* g) { byVersion(g, W6ReadFontTable, W8ReadFontTable); }

const FontEntry* GetFont(FilterGlobal* g, int ftc) {
  for (const FontEntry& f : g->fonts)
    if (f.number == ftc) return &f;
  return nullptr;
}
