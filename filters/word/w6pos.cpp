#include "w6pos.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "w6global.h"

bool W6WalkedByPieces(FilterGlobal* g) { return g->fib.fComplex || g->fib.tables[fclClx].lcb != 0; }

namespace {

// The pages of a whole file follow one another in FC order, each over FCs of its
// own: at most one holds an FC, and a binary search finds it. Pages out of that
// order (a damaged file) are looked through in list order, the first that holds
// the FC counting. The order is found once for the pages read.
template <class Fkp>
const Fkp* pageHolding(const std::vector<Fkp>& pages, W6PageOrder* order, int32_t fc, size_t from = 0) {
  if (!order->known || order->pages != pages.size()) {
    order->known = true;
    order->pages = pages.size();
    order->ordered = true;
    for (size_t i = 0; i < pages.size() && order->ordered; ++i)
      order->ordered = pages[i].firstFc < pages[i].lastFc && (i == 0 || pages[i - 1].lastFc <= pages[i].firstFc);
  }
  if (order->ordered) {
    if (from) return nullptr;
    auto it = std::upper_bound(pages.begin(), pages.end(), fc, [](int32_t v, const Fkp& f) { return v < f.firstFc; });
    return it != pages.begin() && fc < (--it)->lastFc ? &*it : nullptr;
  }
  for (size_t i = from; i < pages.size(); ++i)
    if (pages[i].firstFc <= fc && fc < pages[i].lastFc) return &pages[i];
  return nullptr;
}

// True when fc is the text's last character (in the last piece of a file walked
// by pieces) and no character page reaches it.
bool closesTheText(FilterGlobal* g, int32_t fc) {
  for (const W6ChpxFkp& f : g->chpxFkps)
    if (f.lastFc > fc) return false;
  const W6Complex& clx = g->clx;
  if (!W6WalkedByPieces(g)) return fc >= 0 && uint32_t(fc) + 1 == g->fib.fcMac;
  if (clx.pieceCount <= 0) return false;
  const PieceEntry& last = clx.pieces[static_cast<size_t>(clx.pieceCount) - 1];
  return fc >= last.fc && int64_t(fc) + (last.isUnicode ? 2 : 1) == last.fcLim;
}

}  // namespace

int32_t FindTfc(FilterGlobal* g, int32_t fc, int32_t* runEnd, W6Chpx* holder) {
  // A page that holds the FC but no run of it leaves the search to a later page.
  for (const W6ChpxFkp* f = pageHolding(g->chpxFkps, &g->chpxOrder, fc); f;
       f = pageHolding(g->chpxFkps, &g->chpxOrder, fc, size_t(f - g->chpxFkps.data()) + 1)) {
    for (int32_t i = 0; i < f->crun; ++i) {
      if (f->fcs[i] <= fc && fc < f->fcs[i + 1]) {
        *runEnd = f->fcs[i + 1];
        if (holder) *holder = f->runs[i];
        return *runEnd;
      }
    }
  }
  *runEnd = -1;
  // The text's last character past every page: a writer may leave the closing
  // paragraph mark without a run of its own (a last paragraph of one inline
  // picture), and the mark then has no properties of its own.
  if (closesTheText(g, fc)) {
    if (holder) *holder = W6Chpx{};
    return 0;
  }
  if (!g->plainFile) W6Error(g, "FindTfc: could not find text run begin");
  return 0;
}

namespace {

int32_t findPfc(FilterGlobal* g, int32_t fc, int32_t* paraEnd, W6Papx* holder, int* cursor, bool w97) {
  // A story walked by pieces may start inside a paragraph run (a note's text after
  // its reference mark): the run that holds the position is its paragraph.
  const bool complex = W6WalkedByPieces(g);
  if (const W6PapxFkp* f = pageHolding(g->papxFkps, &g->papxOrder, fc)) {
    for (int32_t i = 0; i < f->crun; ++i) {
      bool starts = f->fcs[i] == fc && f->fcs[i + 1] > fc;
      bool inside = f->fcs[i] < fc && fc < f->fcs[i + 1];
      if (starts || (inside && (w97 || complex))) {
        *paraEnd = f->fcs[i + 1];
        if (holder) *holder = f->runs[i];
        return *paraEnd;
      }
    }
  }
  *paraEnd = -1;
  if (!cursor) W6Error(g, w97 ? "FindPFc: could not find para begin" : "W6FindPFc: could not find para begin");
  // Text that no paragraph run covers (its formatting pages lost or cut): the
  // paragraph ends at its mark in the text, and the document is damaged.
  g->damaged = true;
  FindParaEnd(g, cursor, fc, paraEnd);
  return *paraEnd;
}

}  // namespace

int32_t FindPfc(FilterGlobal* g, int32_t fc, int32_t* paraEnd, W6Papx* holder, int* pieceCursor) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: return findPfc(g, fc, paraEnd, holder, pieceCursor, false);
    case 2: return findPfc(g, fc, paraEnd, holder, pieceCursor, true);
    default: W6Error(g, "Can't determine version in FindPfc");
  }
}

const uint8_t* W6StringChr(const uint8_t* bytes, int c, int n) {
  for (int i = 0; i < n; ++i)
    if (bytes[i] == c) return bytes + i;
  return nullptr;
}

// The CR is looked for character by character inside each piece's range: a 16-bit
// piece's CR is the unit 13, never a byte of another character, and the end lies
// just after it.
void FindParaEnd(FilterGlobal* g, int* pieceCursor, int32_t fc, int32_t* paraEnd) {
  *paraEnd = -1;
  const W6Complex& clx = g->clx;
  if (*pieceCursor < 0 || *pieceCursor >= clx.pieceCount) W6Confuse(g, "FindParaEnd: fcP outof bounds");
  const PieceEntry* p = &clx.pieces[*pieceCursor];
  if (fc < p->fc || fc >= p->fcLim) W6Confuse(g, "FindParaEnd: fcP outof bounds");
  const uint32_t size = WFStreamSize(g);
  std::vector<uint8_t> block(512);
  g->reading = "text";
  for (;;) {
    const int unit = p->isUnicode ? 2 : 1;
    int32_t lim = p->fcLim;
    if (lim < 0 || static_cast<uint32_t>(lim) > size) W6Confuse(g, "piece table");
    for (int32_t at = fc; at < lim;) {
      int32_t n = std::min<int32_t>(512, lim - at);
      n -= n % unit;
      if (n <= 0) break;
      WFSeek(g, at, SEEK_SET);
      WFRead(g, block.data(), static_cast<uint32_t>(n));
      for (int32_t k = 0; k < n; k += unit) {
        if (block[k] == 13 && (unit == 1 || block[k + 1] == 0)) {
          *paraEnd = at + k + unit;
          return;
        }
      }
      at += n;
    }
    // On to the next piece that may end a paragraph.
    int next = *pieceCursor + 1;
    while (next < clx.pieceCount && (clx.pieces[next].flags & 1)) ++next;
    if (next >= clx.pieceCount) return;
    *pieceCursor = next;
    p = &clx.pieces[next];
    fc = p->fc;
  }
}

int32_t GetFc(FilterGlobal* g, int32_t cp) {
  const W6Complex& clx = g->clx;
  if (!g->fib.tables[fclClx].lcb) return static_cast<int32_t>(g->fib.fcMin) + (g->isFarEast ? 2 * cp : cp);
  for (int32_t i = 0; i < clx.pieceCount; ++i) {
    if (clx.pieceCps[i] <= cp && cp < clx.pieceCps[i + 1]) {
      const PieceEntry& p = clx.pieces[i];
      return p.fc + (cp - clx.pieceCps[i]) * (p.isUnicode ? 2 : 1);
    }
  }
  Error("GetFc: could not find FC");
  return -1;
}

namespace {

int32_t cpInPiece(const W6Complex& clx, int32_t i, int32_t fc) {
  const PieceEntry& p = clx.pieces[i];
  return clx.pieceCps[i] + (fc - p.fc) / (p.isUnicode ? 2 : 1);
}

}  // namespace

int32_t GetCp(FilterGlobal* g, int32_t fc) {
  const W6Complex& clx = g->clx;
  const bool complex = g->fib.fComplex;
  const int version = GetWordVersion(g);
  if (version != 0 && version != 1 && version != 2) W6Error(g, "GetCp: can't determine version");
  const bool w97 = version == 2;
  if (!complex && (!w97 || !g->fib.tables[fclClx].lcb)) {
    int32_t d = fc - static_cast<int32_t>(g->fib.fcMin);
    return w97 && g->isFarEast ? d / 2 : d;
  }
  for (int32_t i = 0; i < clx.pieceCount; ++i)
    if (clx.pieces[i].fc <= fc && fc < clx.pieces[i].fcLim) return w97 ? cpInPiece(clx, i, fc) : clx.pieceCps[i] + (fc - clx.pieces[i].fc);
  if (complex || clx.pieceCount == 0) return -1;
  // Between pieces: from the piece before the first one that starts after fc.
  int32_t i = 0;
  while (i < clx.pieceCount && clx.pieces[i].fc <= fc) ++i;
  i = i == 0 ? 0 : i - 1;
  return cpInPiece(clx, i, fc);
}

const PieceEntry* GetCpPiece(FilterGlobal* g, int32_t cp) {
  const W6Complex& clx = g->clx;
  for (int32_t i = 0; i < clx.pieceCount; ++i)
    if (clx.pieceCps[i] <= cp && cp < clx.pieceCps[i + 1]) return &clx.pieces[i];
  return nullptr;
}
