// toww2's character and paragraph properties: a CHP prefix per run and a
// PAPX with its PHE per paragraph, both against the style's record, in Word
// 2's formatted disk pages; tables carry their row definition in the
// row-end paragraph.
#include <cstring>

#include "vdkit.h"
#include "ww6w.h"

namespace ww6 {

namespace {

// The CHP prefix: byte 0 its length, bytes 1 to 18 the CHP.
struct ChpAttr {
  int bold, italic, fldVanish, hidden, special, strike, font, size, colour, under, dunder, super, sub;
};

ChpAttr stateAttr() {
  return {W.Bold != 0, W.Italic != 0, M.fFldVanish != 0, M.HiddenText != 0, M.fSpecial != 0,
          W.StrikeOut != 0, W.FontNumb, W.PointSize, TextColor(M.TextColorIndex),
          W.UnderScore != 0, W.DoubleUnderScore != 0, W.SuperScript != 0, W.SubScript != 0};
}

ChpAttr slotAttr(const uint8_t* r) {
  const uint8_t* c = r + 1;
  return {c[0] & 1, (c[0] >> 1) & 1, (c[0] >> 4) & 1, (c[0] >> 7) & 1, (c[1] >> 1) & 1, (c[1] >> 2) & 1,
          c[4], (c[6] | c[7] << 8) * 50, c[9] & 31, c[9] > 31 && c[9] <= 95, c[9] > 95,
          c[10] == 4, c[10] == 0xFC};
}

// Bytes 4 to 10 of the CHP and the length.
void fillChp(uint8_t* r, const ChpAttr& a, bool pic) {
  uint8_t* c = r + 1;
  c[4] = uint8_t(a.font & 0xFF);
  int hps = a.size / 50;
  c[6] = uint8_t(hps & 0xFF);
  c[7] = uint8_t(hps >> 8);
  c[9] = uint8_t(a.colour + (a.dunder ? 0x60 : a.under ? 0x20 : 0));
  c[10] = a.super ? 4 : a.sub ? 0xFC : 0;
  int cb = 0;
  if (pic) {
    cb = 18;
    memset(c + 14, 0xFF, 4);
  } else {
    for (int k = 17; k >= 0 && !cb; k--)
      if (c[k]) cb = k + 1;
    if (cb > 12) cb = 18;
    if (cb & 1) cb++;
  }
  r[0] = uint8_t(cb);
}

// Tracks the lowest offset the exceptions of the open page reach, so that no
// run is entered that the page cannot hold.
struct PageRoom {
  int low = 511;
  bool fits(const FkpPage& pg, size_t bytes) const {
    int at = (low - int(bytes)) & ~1;
    int runs = int(pg.fcs.size()) + 1;
    return at >= 4 * (runs + 1) + runs;
  }
  void take(size_t bytes) { low = (low - int(bytes)) & ~1; }
};
PageRoom gChpRoom, gPapRoom;

void addRun(FkpPage& pg, PageRoom& room, const std::vector<uint8_t>& run, int reserve, void (*flush)()) {
  if (pg.fcs.empty()) room = PageRoom{};
  if (!pg.fcs.empty() && pg.fcs.back() == W.MswCount) {
    // No text since the last run: it takes these properties, when they fit.
    if (pg.last().size() >= run.size()) {
      pg.last() = run;
      return;
    }
  }
  if (pg.used + reserve > 511 || !room.fits(pg, run.size())) {
    flush();
    room = PageRoom{};
  }
  pg.add(W.MswCount, run);
  room.take(run.size());
  pg.used += reserve - 4 + (pg.fcs.size() > 1 ? 1 : 0);
}

}  // namespace

void Ww2PutChpCode() {
  uint8_t* r = M.chp;
  memset(r, 0, kChpSize);
  uint8_t* c = r + 1;
  if (W.InFormDef) {
    ChpAttr a = stateAttr();
    c[0] = uint8_t(a.bold | a.italic << 1 | a.fldVanish << 4 | a.hidden << 7);
    c[1] = uint8_t(a.strike << 2 | a.special << 1);
    fillChp(r, a, false);
    if (M.StyCode != 0) memcpy(M.Sty[size_t(M.StyCode)].chp, r, kChpSize);
    return;
  }
  W.ChpChange = 0;
  const bool styles = M.InStyleFile != 0;
  uint8_t base[kChpSize];
  memcpy(base, styles ? M.Sty[0].chp : M.Sty[size_t(M.StyCode)].chp, kChpSize);
  const uint8_t* b = base + 1;
  ChpAttr a = styles ? slotAttr(M.Sty[size_t(M.StyCode)].chp) : stateAttr();
  auto differs = [&](int on, int bit) { return on != ((b[0] >> bit) & 1); };
  c[0] = uint8_t((differs(a.bold, 0) ? 1 : 0) | (differs(a.italic, 1) ? 2 : 0) |
                 (differs(a.fldVanish, 4) ? 0x10 : 0) | (differs(a.hidden, 7) ? 0x80 : 0));
  // A style marked by a numbered paragraph shows bold or italic the other way.
  const int mark = styles ? 0 : M.Sty[size_t(M.StyCode)].mark;
  if (mark == 254 || mark == 253 || mark == 252 || mark == 250) c[0] = uint8_t((c[0] & ~1) | (a.bold ? 0 : 1));
  if (mark == 248 || mark == 247 || mark == 246) c[0] = uint8_t((c[0] & ~2) | (a.italic ? 0 : 2));
  c[1] = uint8_t((a.strike != ((b[1] >> 2) & 1) ? 4 : 0) | (a.special ? 2 : 0));
  fillChp(r, a, !styles && M.InPicture);
  int flags = 0;
  if (c[4] != b[4] || c[5] != b[5] || mark) flags |= 0x02;
  if (c[6] != b[6] || c[7] != b[7] || mark) flags |= 0x04;
  if ((c[9] & 31) != (b[9] & 31)) flags |= 0x01;
  if (c[9] != b[9] || mark) flags |= 0x08;
  if (c[10] != b[10] || mark) flags |= 0x10;
  c[2] = uint8_t(flags);
  if (flags && r[0] < 4) r[0] = 4;  // the flags byte is part of the prefix
  if (styles) {
    memcpy(M.Sty[size_t(M.StyCode)].chp, r, kChpSize);
    return;
  }
  static std::vector<uint8_t> prefix;
  prefix.assign(r, r + r[0] + 1);
  Ww2UpdateChpPage(prefix);
  M.DocStarted = 1;
}

void Ww2UpdateChpPage(const std::vector<uint8_t>& prefix) {
  addRun(M.chpPg, gChpRoom, prefix, prefix[0] + 10, PutOutChpPage);
}

void Ww2UpdatePapPage(const std::vector<uint8_t>& papx) {
  addRun(M.papPg, gPapRoom, papx, int(papx.size()) + 9, PutOutPapPage);
}

namespace {

// Whether the row being ended is the table's last: the records ahead are
// read, not processed, up to the end of the table or of the row's neighbours.
bool lastRow() {
  long pos = W.in.pos;
  int done = W.Done;
  int cc1 = W.CCode1, cc2 = W.CCode2;
  bool last = false;
  while (!W.Done && ErrType == 0) {
    int ch = GetB();
    if (ch != 0) continue;
    int code = FetchControl();
    int v = W.IControl;
    if (code == 0x89 && v == 0) {
      last = true;
      break;
    }
    if ((code == 0x8A && v == 1) || code == 0xD5 || code == 0xD6) break;
    switch (code) {
      case 0x50: case 0x78: case 0x91: case 0xA1: case 0xE0: case 0xF2:
        if (v != 0) SkipControl(code);
        break;
      default: break;
    }
  }
  W.in.pos = pos;
  W.Done = done;
  W.CCode1 = cc1;
  W.CCode2 = cc2;
  return last;
}

// Returns where the cell shading starts in x.
size_t tableSprms(std::vector<uint8_t>& x) {
  int cells = M.NumCells < 1 ? 1 : M.NumCells > M.MaxCells ? M.MaxCells : M.NumCells;
  bool last = lastRow();
  x.push_back(146), Le16(x, M.TblAlign == 2 ? 1 : M.TblAlign == 1 ? 2 : 0);
  x.push_back(148), Le16(x, cells >= 2 ? 108 : 0);
  if (M.TblHigh) x.push_back(153), Le16(x, -M.TblHigh);
  x.push_back(154);
  Le16(x, 12 * cells + 3);
  x.push_back(uint8_t(cells));
  int edge = 0;
  Le16(x, edge);
  for (int k = 1; k <= cells; k++) {
    edge += M.CellWidth[k] > 0 ? M.CellWidth[k] : 1440;
    Le16(x, edge);
  }
  int merge[34] = {};
  CellMerges(cells, merge);
  for (int k = 1; k <= cells; k++) {
    Le16(x, merge[k]);
    int top = M.CellBord[0][k], left = M.CellBord[1][k];
    if (merge[k] == 2 && (k == cells || merge[k + 1] != 2)) {
      if (!top) top = M.CellBord[0][1];
      if (!left) left = M.CellBord[1][1];
    }
    Le16(x, top & 0xFF);
    Le16(x, left & 0xFF);
    Le16(x, last ? M.CellBord[2][k] & 0xFF : 0);
    Le16(x, k == cells ? M.CellBord[3][k] & 0xFF : 0);
  }
  size_t shd = x.size();
  x.push_back(155);
  x.push_back(uint8_t(2 * cells));
  for (int k = 1; k <= cells; k++) Le16(x, M.CellShade[k]);
  M.TblTitle = 0;
  return shd;
}

}  // namespace

void Ww2Papx(Pap& p, bool styleWriting) {
  const Pap& s = M.styPap;
  static std::vector<uint8_t> x;
  x.assign(8, 0);  // cw, stc and the PHE
  // A style marked by a numbered paragraph: its code is the mark, its
  // paragraphs write every comparable value and no tab changes.
  const int mark = styleWriting ? 0 : M.Sty[size_t(M.StyCode)].mark;
  x[1] = uint8_t(mark ? mark : M.StyCode);
  if (p.jc != s.jc || mark) x.push_back(5), x.push_back(uint8_t(p.jc));
  if (p.fSideBySide != s.fSideBySide || mark) x.push_back(6), x.push_back(uint8_t(p.fSideBySide));
  if (p.dxaRight != s.dxaRight || mark) x.push_back(16), Le16(x, p.dxaRight);
  if (p.dxaLeft != s.dxaLeft || mark) x.push_back(17), Le16(x, p.dxaLeft);
  if (p.dxaLeft1 != s.dxaLeft1 || mark) x.push_back(19), Le16(x, p.dxaLeft1);
  if (p.dyaLine != s.dyaLine || mark) x.push_back(20), Le16(x, p.dyaLine);
  if (p.dyaBefore != s.dyaBefore || mark) x.push_back(21), Le16(x, p.dyaBefore);
  if (p.dyaAfter != s.dyaAfter || mark) x.push_back(22), Le16(x, p.dyaAfter);
  FrameBorderSprms(x, p, s, styleWriting, mark != 0);
  size_t tabsFrom = x.size();
  if (!mark && !SamePapTabs(p, s)) TabSprm(x, p, s);
  size_t tabsTo = x.size();
  if (p.fInTable && !styleWriting) x.push_back(24), x.push_back(1);
  size_t shdFrom = 0;
  if (p.fTtp && !styleWriting) {
    x.push_back(25), x.push_back(1);
    shdFrom = tableSprms(x);
  }
  if (styleWriting) {
    x[0] = uint8_t(x.size() - 1);
    StySlot& slot = M.Sty[size_t(M.StyCode)];
    slot.papx = x;
    slot.done = true;
    return;
  }
  // A PAPX must fit an empty page: a wide row's definition first loses the
  // paragraph's tab changes, then the cells' shading.
  constexpr size_t kMaxPapx = 500;
  if (x.size() > kMaxPapx && tabsTo > tabsFrom) {
    x.erase(x.begin() + long(tabsFrom), x.begin() + long(tabsTo));
    if (shdFrom) shdFrom -= tabsTo - tabsFrom;
  }
  if (x.size() > kMaxPapx && shdFrom) x.resize(shdFrom);
  int cw = int(x.size() + 1) / 2;
  x[0] = uint8_t(cw);
  x.resize(size_t(2 * cw + 1), 0);
  UpdatePapPage(x);
  M.prevPap = p;
  SetParaColumn();
}

}  // namespace ww6
