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
// every value is then taken within the table, and a value past its end reads as
// zero and marks the table short.
struct TableBytes {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  bool shortRead = false;
  size_t size() const { return bytes.size(); }
  size_t left() const { return pos < bytes.size() ? bytes.size() - pos : 0; }
  unsigned byte() {
    if (pos >= bytes.size()) {
      shortRead = true;
      return 0;
    }
    return bytes[pos++];
  }
  unsigned word() {
    unsigned lo = byte();
    return lo | (byte() << 8);
  }
  void skip(size_t n) { pos += n; }
};

TableBytes readTable(FilterGlobal* g, uint32_t fc, uint32_t lcb, const char* table) {
  g->reading = table;
  WFCheckRange(g, fc, lcb, table);
  TableBytes t;
  t.bytes.resize(lcb);
  WFSeek(g, static_cast<long>(fc), SEEK_SET);
  if (lcb) WFRead(g, t.bytes.data(), lcb);
  return t;
}

// The style's groups, each a 16-bit length and its bytes, cut at the entry's end.
std::vector<uint8_t> group(TableBytes& t, size_t end) {
  unsigned n = t.word();
  if (t.pos > end) return {};
  size_t take = std::min<size_t>(n, end - t.pos);
  std::vector<uint8_t> bytes(t.bytes.begin() + static_cast<long>(t.pos),
                             t.bytes.begin() + static_cast<long>(t.pos + take));
  t.pos += take;
  return bytes;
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

void readHead(FilterGlobal* g, W6Style& s, TableBytes& t) {
  unsigned sti = t.word();
  s.sti = static_cast<uint16_t>(sti & 0xFFF);
  s.flags = static_cast<uint16_t>(sti & 0xE000);
  unsigned w = t.word();
  s.sgc = static_cast<uint16_t>(w & 15);
  s.istdBase = static_cast<uint16_t>(w >> 4);
  w = t.word();
  s.cupx = static_cast<uint16_t>(w & 15);
  s.istdNext = static_cast<uint16_t>(w >> 4);
  s.bchUpe = static_cast<uint16_t>(t.word());
  if (s.sti != W6_STI_USER) ++g->builtinStyleCount;
}

// The STSHI at the table's start (after cbStshi); cstd is checked against the
// table: each slot takes at least its 16-bit length.
void stshi(FilterGlobal* g, TableBytes& t) {
  unsigned cbStshi = t.word();
  size_t entries = 2 + cbStshi;
  if (cbStshi < 4 || entries > t.size()) W6Confuse(g, "style sheet");
  ReadSTSHI(g, t.bytes.data() + 2, static_cast<int>(cbStshi));
  t.pos = entries;
  if (uint64_t{g->cstd} * 2 > t.left()) W6Confuse(g, "style sheet");
}

// Each slot of the style sheet: its 16-bit length, checked against what is left
// of the table, and, for a slot that is not empty, the entry's head; body reads
// the rest within the entry, whose end the next slot starts from.
template <class Body>
void eachStyle(FilterGlobal* g, TableBytes& t, Body body) {
  g->styles.assign(g->cstd, W6Style{});
  for (W6Style& s : g->styles) {
    const unsigned cbStd = t.word();
    if (t.shortRead || cbStd > t.left()) W6Confuse(g, "style sheet");
    const size_t end = t.pos + cbStd;
    if (!cbStd) continue;
    s.present = true;
    readHead(g, s, t);
    body(s, end);
    t.pos = end;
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
  TableBytes t = readTable(g, st.fc, st.lcb, "style sheet");
  stshi(g, t);
  eachStyle(g, t, [&](W6Style& s, size_t end) {
    unsigned cch = t.byte();
    for (size_t i = 0; i <= cch && t.pos < end; ++i) {
      unsigned c = t.byte();
      if (!c) break;
      s.name += static_cast<char>(c);
    }
    if (s.sgc == 1) s.cupx = 2;
    if (s.sgc == 2) s.cupx = 1;
    if (s.sgc == 1 || s.sgc == 2) {
      for (unsigned i = 0; i < s.cupx && t.pos < end; ++i) {
        if ((st.fc + t.pos) & 1) t.skip(1);
        std::vector<uint8_t> bytes = group(t, end);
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
  TableBytes t = readTable(g, st.fc, st.lcb, "style sheet");
  stshi(g, t);
  if (g->cbSTDBaseInFile < 10) W6Confuse(g, "style sheet");
  eachStyle(g, t, [&](W6Style& s, size_t end) {
    if (s.sti != 0 && s.istdBase == W6_ISTD_NIL) s.istdBase = 0;
    t.word();
    if (g->cbSTDBaseInFile != 10 && !g->plainFile) t.skip(g->cbSTDBaseInFile - 10u);
    if (t.pos & 1) t.skip(1);
    unsigned cch = t.word();
    for (size_t i = 0; i <= cch && t.pos + 2 <= end; ++i) {
      unsigned c = t.word();
      if (!c) break;
      s.name += static_cast<char>(c & 0xFF);
    }
    if (s.sgc == 1) s.cupx = 2;
    if (s.sgc == 2) s.cupx = 1;
    if (t.pos & 1) t.skip(1);
    if (t.pos >= end) return;
    if (s.cupx == 2) {
      const size_t at = t.pos;
      unsigned n = t.word();
      // A paragraph group longer than its entry: both groups are dropped.
      if (t.pos + n > end) return;
      t.pos = at;
      setParaGroup(s, group(t, end), true);
      if (t.pos & 1) t.skip(1);
    }
    if (s.cupx >= 1 && t.pos + 2 <= end) {
      const size_t at = t.pos;
      unsigned n = t.word();
      t.pos = at;
      if (at + 2 + n <= end) setCharGroup(s, group(t, end));
    }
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
  TableBytes t = readTable(g, ft.fc, ft.lcb, "font table");
  if (t.word() != ft.lcb) fontMismatch(g);
  // Names are read up to their zero byte, each cut at its buffer (260 bytes, 68 for
  // the alternate name) and at the table's end.
  auto name = [&t](size_t buffer) {
    std::string s;
    while (t.pos < t.size()) {
      unsigned c = t.byte();
      if (!c) break;
      if (s.size() + 1 < buffer) s += static_cast<char>(c);
    }
    return s;
  };
  while (t.left() > 5) {
    FontEntry f;
    t.byte();  // cbFfnM1
    f.prq = static_cast<uint8_t>(t.byte() & 3);
    f.wWeight = static_cast<uint16_t>(t.word());
    f.chs = static_cast<uint8_t>(t.byte());
    f.ixchSzAlt = static_cast<uint8_t>(t.byte());
    f.name = name(260);
    if (f.ixchSzAlt) name(68);
    addFont(g, std::move(f), 0);
  }
}

void W8ReadFontTable(FilterGlobal* g) {
  const W6FcLcbPair ft = g->fib.tables[fclSttbfffn];
  if (!ft.fc || ft.lcb < 4) return;
  TableBytes t = readTable(g, ft.fc, ft.lcb, "font table");
  unsigned count = t.word();
  t.word();
  // Each font takes at least its length byte and 40 fixed bytes.
  if (uint64_t{count} * 41 > t.left()) fontMismatch(g);
  for (unsigned i = 0; i < count; ++i) {
    const size_t start = t.pos;
    const size_t end = start + 1 + t.byte();
    if (end > t.size()) fontMismatch(g);
    FontEntry f;
    f.prq = static_cast<uint8_t>(t.byte() & 3);
    f.wWeight = static_cast<uint16_t>(t.word());
    f.chs = static_cast<uint8_t>(t.byte());
    f.ixchSzAlt = static_cast<uint8_t>(t.byte());
    t.skip(34);
    while (t.pos + 2 <= end) {
      unsigned c = t.word();
      if (!c) break;
      std::string bytes;
      if (f.chs == 128 && c > 255) bytes = {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
      else bytes = std::string(1, static_cast<char>(c & 0xFF));
      if (f.name.size() + bytes.size() <= 66) f.name += bytes;
    }
    // The alternate name is read and not kept.
    t.pos = end;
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
