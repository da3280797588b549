#include "w6bin.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "kvbytes.h"
#include "w6global.h"

namespace {

constexpr uint32_t kPage = 512;
// The last byte of a page holds its run count; groups lie before it.
constexpr uint32_t kPageData = kPage - 1;

// The version's reader, or the fatal message of the dispatcher.
bool word97(FilterGlobal* g, const char* message) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: return false;
    case 2: return true;
    default: W6Error(g, message);
  }
}

[[noreturn]] void notWord(FilterGlobal* g) {
  W6Error(g, W6PathMessage(g, "\"%s\" is not Word 6.0/97 file").c_str());
}

std::vector<uint8_t> readBlock(FilterGlobal* g, uint32_t fc, uint32_t lcb, const char* table) {
  WFCheckRange(g, fc, lcb, table);
  std::vector<uint8_t> b(lcb);
  g->reading = table;
  WFSeek(g, static_cast<long>(fc), SEEK_SET);
  WFRead(g, b.data(), lcb);
  return b;
}

// One page: its FCs, checked to fit before the entries of entrySize bytes. The
// bin table gives the page the FCs from binFirst to binLim (none when they are
// equal).
template <class Fkp>
std::vector<uint8_t> readPage(FilterGlobal* g, int32_t pn, uint32_t entrySize, int32_t binFirst, int32_t binLim,
                              Fkp& fkp) {
  if (pn < 0) W6Confuse(g, "FKP");
  std::vector<uint8_t> page = readBlock(g, static_cast<uint32_t>(pn) * kPage, kPage, "FKP");
  fkp.crun = page[kPageData];
  uint32_t crun = static_cast<uint32_t>(fkp.crun);
  if (4 * (crun + 1) + entrySize * crun > kPageData) W6Confuse(g, "FKP");
  const KvByteReader r(page.data(), page.size());
  for (uint32_t i = 0; i <= crun; ++i) fkp.fcs.push_back(static_cast<int32_t>(r.le32At(4 * i)));
  // A page that starts where its bin does ends there too: an FC past the bin's end
  // (a damaged page) would take the text of the pages after it.
  if (binFirst < binLim && fkp.fcs.front() == binFirst)
    for (int32_t& fc : fkp.fcs)
      if (fc > binLim) {
        fc = binLim;
        g->damaged = true;
      }
  // The runs follow one another: an FC out of order with those beside it (a
  // damaged page) makes its run empty, so that the runs around it still cover the
  // text, and the document is damaged.
  for (uint32_t i = 1; i < crun; ++i)
    if (fkp.fcs[i] < fkp.fcs[i - 1] || fkp.fcs[i] > fkp.fcs[i + 1] || fkp.fcs[i] > fkp.fcs[crun]) {
      fkp.fcs[i] = fkp.fcs[i - 1];
      g->damaged = true;
    }
  fkp.firstFc = fkp.fcs.front();
  fkp.lastFc = fkp.fcs.back();
  return page;
}

// A group of length bytes at off in the page, copied with pad zero bytes after it.
std::vector<uint8_t> groupAt(FilterGlobal* g, const std::vector<uint8_t>& page, uint32_t off, uint32_t length,
                             uint32_t pad) {
  if (off + length > kPageData) W6Confuse(g, "FKP");
  std::vector<uint8_t> copy(page.begin() + off, page.begin() + off + length);
  copy.resize(length + pad, 0);
  return copy;
}

W6Papx papxAt(FilterGlobal* g, const std::vector<uint8_t>& page, uint32_t off, bool w97) {
  W6Papx p;
  if (off >= kPageData) W6Confuse(g, "FKP");
  uint32_t cb = page[off];
  if (!w97) {
    // cw words: the style index, then the sprms; the length counts both.
    p.group = groupAt(g, page, off + 1, 2 * cb, 2);
    p.length = static_cast<int32_t>(2 * cb);
    if (cb) p.istd = KvByteReader(p.group.data(), p.group.size()).le16At(0);
    return p;
  }
  uint32_t start = off + 1;
  uint32_t size = 2 * cb - 1;
  if (cb == 0) {
    if (off + 1 >= kPageData) W6Confuse(g, "FKP");
    size = 2u * page[off + 1];
    start = off + 2;
  }
  std::vector<uint8_t> whole = groupAt(g, page, start, size, 0);
  if (size >= 2) p.istd = KvByteReader(whole.data(), whole.size()).le16At(0);
  // The length is the sprms' alone; the copy holds them.
  uint32_t sprms = size >= 2 ? size - 2 : 0;
  p.group.assign(whole.end() - sprms, whole.end());
  p.group.resize(sprms + 2, 0);
  p.length = static_cast<int32_t>(sprms);
  return p;
}

// Writers that keep a page number in 16 bits name a page past 32 MiB 65,536 pages
// too low: the page meant is the first of pn, pn + 65,536, ... that starts at the
// bin's first FC (pn itself when none does).
int32_t pageStartingAt(FilterGlobal* g, int32_t pn, int32_t fc) {
  if (pn < 0) return pn;
  const uint64_t size = WFStreamSize(g);
  for (uint64_t p = static_cast<uint32_t>(pn); (p + 1) * kPage <= size && p <= INT32_MAX; p += 0x10000) {
    uint8_t first[4];
    WFSeek(g, static_cast<long>(p * kPage), SEEK_SET);
    WFRead(g, first, sizeof first);
    if (static_cast<int32_t>(KvByteReader(first, sizeof first).le32At(0)) == fc) return static_cast<int32_t>(p);
  }
  return pn;
}

// The bin table's pages, then those the FIB counts beyond them.
template <class Read>
void readPages(FilterGlobal* g, const W6BinTable& bins, uint32_t fibCount, Read read) {
  OleHandle* was = W8SetWordStream(g);
  int32_t pn = 0;
  for (int32_t i = 0; i < bins.count; ++i) {
    pn = pageStartingAt(g, bins.pns[i], bins.fcs[i]);
    read(pn, bins.fcs[i], bins.fcs[i + 1]);
  }
  if (bins.count >= 1 && fibCount > static_cast<uint32_t>(bins.count)) {
    for (uint32_t n = static_cast<uint32_t>(bins.count); n < fibCount; ++n) read(++pn, 0, 0);
  }
  W8SetCurrentStream(g, was);
}

// The 8-byte piece descriptor at pos.
PieceEntry pcdOf(const KvByteReader& r, size_t pos, int64_t length, bool w97) {
  PieceEntry e;
  unsigned raw = r.le16At(pos);
  e.flags = static_cast<uint16_t>((raw & (w97 ? 3u : 1u)) | ((raw >> 8) << 2));
  uint32_t fc = r.le32At(pos + 2);
  e.prm = ReadPRM(r.le16At(pos + 6));
  int64_t start = fc, bytes = length;
  if (w97 && (fc & 0x40000000u)) {  // 8-bit text at half the position
    start = (fc & ~0x40000000u) / 2;
  } else if (w97) {
    e.isUnicode = 1;
    bytes = 2 * length;
  }
  // A piece whose text cannot lie in a stream has no place (-1): reading it is
  // then a fault of the file, reported where its text is read.
  if (length < 0 || start > INT32_MAX || start + bytes > INT32_MAX) {
    e.fc = e.fcLim = -1;
    return e;
  }
  e.fc = static_cast<int32_t>(start);
  e.fcLim = static_cast<int32_t>(start + bytes);
  return e;
}

}  // namespace

void ReadBinTable(FilterGlobal* g, W6BinTable* table, uint32_t fc, uint32_t lcb) {
  if (static_cast<int32_t>(lcb) <= 0) return;
  bool w97;
  switch (GetWordVersion(g)) {
    case 0:
    case 1: w97 = false; break;
    case 2: w97 = true; break;
    default: notWord(g);
  }
  const int entry = w97 ? 8 : 6;
  const int32_t count = (static_cast<int32_t>(lcb) - 4) / entry;
  if (count < 0) W6Confuse(g, w97 ? "W8ReadBinTable: iMac error" : "W6ReadPapxBinTable: iMac error");
  if (lcb != static_cast<uint32_t>(count * entry + 4))
    W6Confuse(g, w97 ? "W8ReadBinTable: table size error" : "W6ReadPapxBinTable: table size error");
  std::vector<uint8_t> b = readBlock(g, fc, lcb, "bin table");
  table->count = count;
  table->fcs.clear();
  table->pns.clear();
  KvByteReader r(b.data(), b.size());
  for (int32_t i = 0; i <= count; ++i) table->fcs.push_back(r.sle32());
  for (int32_t i = 0; i < count; ++i) table->pns.push_back(w97 ? r.sle32() : r.le16());
}

void W6ReadChpxFKP(FilterGlobal* g, int32_t pn, int32_t fcFirst, int32_t fcLim) {
  W6ChpxFkp fkp;
  std::vector<uint8_t> page = readPage(g, pn, 1, fcFirst, fcLim, fkp);
  for (int32_t i = 0; i < fkp.crun; ++i) {
    W6Chpx run;
    uint32_t b = page[4 * (fkp.crun + 1) + i];
    if (b) {
      uint32_t off = 2 * b;
      if (off >= kPageData) W6Confuse(g, "FKP");
      run.length = page[off];
      run.group = groupAt(g, page, off + 1, page[off], 1);
    }
    fkp.runs.push_back(std::move(run));
  }
  g->chpxFkps.push_back(std::move(fkp));
}

void ReadPapxFKP(FilterGlobal* g, int32_t pn, int32_t fcFirst, int32_t fcLim) {
  bool w97 = word97(g, "Word Version could not determined in ReadPhe");
  const uint32_t entry = w97 ? 13 : 7;  // an offset byte and the paragraph height
  W6PapxFkp fkp;
  std::vector<uint8_t> page = readPage(g, pn, entry, fcFirst, fcLim, fkp);
  for (int32_t i = 0; i < fkp.crun; ++i) {
    uint32_t b = page[4 * static_cast<uint32_t>(fkp.crun + 1) + entry * static_cast<uint32_t>(i)];
    fkp.runs.push_back(b ? papxAt(g, page, 2 * b, w97) : W6Papx{});
  }
  g->papxFkps.push_back(std::move(fkp));
}

void ReadChpxTable(FilterGlobal* g) {
  readPages(g, g->chpxBins, g->fib.cpnBteChp, [g](int32_t pn, int32_t a, int32_t b) { W6ReadChpxFKP(g, pn, a, b); });
}

void ReadPapxTable(FilterGlobal* g) {
  readPages(g, g->papxBins, g->fib.cpnBtePap, [g](int32_t pn, int32_t a, int32_t b) { ReadPapxFKP(g, pn, a, b); });
}

W6Prm ReadPRM(unsigned value) {
  W6Prm p;
  p.fComplex = value & 1;
  if (p.fComplex) {
    p.igrpprl = static_cast<uint16_t>((value >> 1) & 0x7FFF);
  } else {
    p.sprm = static_cast<uint8_t>((value >> 1) & 0x7F);
    p.value = static_cast<uint8_t>(value >> 8);
  }
  return p;
}

void ReadCLX(FilterGlobal* g) {
  const W6FcLcbPair at = g->fib.tables[fclClx];
  if (static_cast<int32_t>(at.lcb) <= 0) return;
  bool w97 = word97(g, "ReadCLX: can't determine version");
  std::vector<uint8_t> b = readBlock(g, at.fc, at.lcb, "CLX");
  W6Complex& clx = g->clx;
  clx = W6Complex{};
  // A group or table cut short by the block's end is "Confused" about the CLX.
  KvByteReader r(b.data(), b.size());
  while (!r.atEnd()) {
    const size_t left = r.remaining();
    const uint8_t kind = r.u8();
    if (kind == 1 && left >= 3) {  // a property group
      const uint16_t cb = r.le16();
      const uint8_t* bytes = r.bytes(cb);
      std::vector<uint8_t> group = {static_cast<uint8_t>(cb >> 8), static_cast<uint8_t>(cb)};
      group.insert(group.end(), bytes, bytes + cb);
      clx.grpprls.push_back(std::move(group));
    } else if (kind == 2 && left >= 5) {  // the piece table
      const uint32_t lcb = r.le32();
      if (lcb < 4 || lcb > r.remaining() || (lcb - 4) % 12) W6Confuse(g, "piece table");
      int32_t n = static_cast<int32_t>((lcb - 4) / 12);
      clx.pieceCount = n;
      clx.pieceCps.clear();
      r.pushLimit(lcb);
      for (int32_t i = 0; i <= n; ++i) {
        clx.pieceCps.push_back(r.sle32());
        if (i > 0 && clx.pieceCps[i] < clx.pieceCps[i - 1]) W6Confuse(g, "piece table");
      }
      clx.pieces.clear();
      for (int32_t i = 0; i < n; ++i) {
        clx.pieces.push_back(pcdOf(r, r.tell(), int64_t{clx.pieceCps[i + 1]} - clx.pieceCps[i], w97));
        r.skip(8);
      }
      r.popLimit();
      // The descriptor after the table, when the CLX holds one.
      clx.pieces.push_back(r.remaining() >= 8 ? pcdOf(r, r.tell(), int64_t{lcb} - clx.pieceCps[n], w97)
                                              : PieceEntry{});
    } else {
      W6Confuse(g, "CLX");
    }
  }
}
