// toww6's paragraph and character properties: a PAPX per paragraph and a
// CHPX per run, each the sprms that differ from the style, packed into
// 512-byte formatted disk pages with in-memory bin tables; borders, shading,
// colours, page margins and tables feed them.
#include <algorithm>
#include <cstring>

#include "vdio.h"
#include "vdkit.h"
#include "ww6w.h"

namespace ww6 {

namespace {
// Index 0 maps to 1, not 0, so callers for which index 0 means no colour have to test for it
// themselves, as FillPap, PutChpCode and PutParaBorder do.
constexpr int kTextColor[32] = {1, 9, 11, 10, 13, 12, 14, 16, 15, 2, 4, 3, 6, 5, 7, 8,
                                15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

bool inStory() { return W.Header || W.Footer || W.Footnote; }
}  // namespace

int TextColor(int index) { return index >= 0 && index < 32 ? kTextColor[index] : 16; }

bool SamePapTabs(const Pap& a, const Pap& b) {
  if (a.itbdMac != b.itbdMac) return false;
  for (int i = 0; i < a.itbdMac && i < 50; i++)
    if (a.rgdxaTab[i] != b.rgdxaTab[i] || a.rgtbd[i] != b.rgtbd[i]) return false;
  return true;
}

// ---- Paragraphs ----

void PutSpecialRun(int ch) {
  // PutChpCode copies fSpecial into the run's flags, so it is raised only while this one
  // character's run is opened.
  M.fSpecial = 1;
  W.ChpChange = 1;
  PutChpCode();
  PutCodeCh(ch);
  M.fSpecial = 0;
  // PutChpCode has cleared ChpChange by now. Raising it again makes the next text open its own run
  // instead of staying in the special one.
  W.ChpChange = 1;
}

// The paragraph comes first because starting one can write a footnote mark, which leaves ChpChange
// set. Testing it afterwards gives the text a fresh run.
void OpenForText() {
  if (!W.ParStartOn) PutParStart();
  if (W.ChpChange) PutChpCode();
}

void PutParStart() {
  if (M.InStyleFile) {
    W.CrFlag = 0;
    return;
  }
  // PutPapCode returns early while ParStartOn is set, so an open paragraph must be ended before
  // the next one can get its properties.
  if (W.ParStartOn) PutHardCr();
  if (!M.SectionOn && (M.SepChange || M.WereColumns) && !M.FileEnd) {
    PutSep();
    M.WereColumns = 0;
  }
  StartPara();
  PutPapCode();
  // The first paragraph of a footnote's text records where it starts, relative to Fsize[1] (count
  // 1500 with Fsize[1] 1200 gives 300), then writes character 2 as a superscript special run.
  // SuperScript is put back afterwards, and the ChpChange left by PutSpecialRun makes the note's
  // text pick it up.
  if (M.FileEnd && M.FootnoteStarting) {
    M.FootnoteStarting = 0;
    W.Footnote = 1;
    M.FnText.push_back(W.MswCount - M.Fsize[1]);
    M.FntNumber++;
    int super = W.SuperScript;
    W.SuperScript = 1;
    PutSpecialRun(2);
    W.SuperScript = super;
  }
}

namespace {

bool sameStops(const Pap& a, const Pap& b) {
  return a.itbdMac == b.itbdMac && memcmp(a.rgdxaTab, b.rgdxaTab, sizeof(int) * size_t(std::min(a.itbdMac, 50))) == 0 &&
         memcmp(a.rgtbd, b.rgtbd, sizeof(int) * size_t(std::min(a.itbdMac, 50))) == 0;
}

}  // namespace

// Appends one sprm 15 that turns the style's stops s into the paragraph's p: a list of positions
// to delete, then positions to add with their descriptors. Style stops 720 and 1440 against
// paragraph stops 720 and 2880 delete 1440 and add 2880, with length 2 + 2 + 3 = 7. Nothing is
// appended when both lists are empty.
void TabSprm(std::vector<uint8_t>& x, const Pap& p, const Pap& s) {
  // Paragraphs in a row mostly carry the same stops against the same style.
  static Pap lastP, lastS;
  static std::vector<uint8_t> lastSprm;
  static bool cached = false;
  if (cached && sameStops(p, lastP) && sameStops(s, lastS)) {
    x.insert(x.end(), lastSprm.begin(), lastSprm.end());
    return;
  }
  // x already holds earlier sprms; the cache must keep only the bytes appended from here on.
  size_t from = x.size();
  std::vector<int> del, add;
  // Word's default stops (Normal's) stand in no style's exceptions: there is
  // nothing to delete for them.
  const Pap& normal = M.Sty[0].pap;
  auto isDefault = [&](int pos, int tbd) {
    for (int k = 0; k < normal.itbdMac && k < 50; k++)
      if (normal.rgdxaTab[k] == pos && normal.rgtbd[k] == tbd) return true;
    return false;
  };
  // A stop matches only if position and descriptor both agree, so one that keeps its place but
  // changes alignment or leader is deleted and added again. With 20 stops on each side the length
  // peaks at 2 + 40 + 60 = 102 and fits its byte.
  for (int i = 0; i < s.itbdMac && i < 20; i++) {
    bool keep = isDefault(s.rgdxaTab[i], s.rgtbd[i]);
    for (int j = 0; j < p.itbdMac && j < 20 && !keep; j++)
      if (p.rgdxaTab[j] == s.rgdxaTab[i] && p.rgtbd[j] == s.rgtbd[i]) keep = true;
    if (!keep) del.push_back(s.rgdxaTab[i]);
  }
  for (int j = 0; j < p.itbdMac && j < 20; j++) {
    bool has = false;
    for (int i = 0; i < s.itbdMac && i < 20; i++)
      if (p.rgdxaTab[j] == s.rgdxaTab[i] && p.rgtbd[j] == s.rgtbd[i]) has = true;
    if (!has) add.push_back(j);
  }
  if (!del.empty() || !add.empty()) {
    x.push_back(15);
    x.push_back(uint8_t(2 + 2 * del.size() + 3 * add.size()));
    x.push_back(uint8_t(del.size()));
    for (int d : del) Le16(x, d);
    x.push_back(uint8_t(add.size()));
    for (int j : add) Le16(x, p.rgdxaTab[j]);
    for (int j : add) x.push_back(uint8_t(p.rgtbd[j]));
  }
  lastP = p;
  lastS = s;
  lastSprm.assign(x.begin() + long(from), x.end());
  cached = true;
}

// Marks the first cell of a span 1 and the cells it covers 2, counting from 1, so merge needs
// cells + 1 entries. Four cells with CellStrad[2] = 3 give 0, 1, 2, 2. A span is cut off at the
// row's last cell, and a covered cell cannot start a span of its own.
void CellMerges(int cells, int* merge) {
  for (int c = 1; c <= cells; c++) merge[c] = 0;
  for (int c = 1; c <= cells; c++) {
    int n = M.CellStrad[c];
    if (n >= 2 && merge[c] == 0) {
      merge[c] = 1;
      for (int k = 1; k < n && c + k <= cells; k++) merge[c + k] = 2;
    }
  }
}

namespace {

void tableSprms(std::vector<uint8_t>& x) {
  // The clamp keeps the loops below inside cells 1 to 20, the same range PutTableBorder fills.
  int cells = std::clamp(M.NumCells, 1, 20);
  x.push_back(182);
  Le16(x, M.TblAlign == 2 ? 1 : M.TblAlign == 1 ? 2 : 0);
  x.push_back(185);
  x.push_back(1);
  x.push_back(184);
  Le16(x, cells >= 2 ? 108 : 0);
  if (M.TblHeader) {
    x.push_back(186);
    x.push_back(1);
    // The header mark serves one row; PutTblProp(5) has to set it again for another.
    M.TblHeader = 0;
  }
  // For two cells the definition takes 27 bytes: a count byte, three edges of 2 and two cells of
  // 10. The length written is 12 * 2 + 4 = 28.
  x.push_back(190);
  // The length counts one byte more than the definition that follows it.
  Le16(x, 12 * cells + 4);
  x.push_back(uint8_t(cells));
  int edge = M.TblIndent;
  Le16(x, edge);
  for (int c = 1; c <= cells; c++) {
    // Edges are running sums from the table's indent, and a cell without a width counts as 1440.
    // Indent 100 with widths 2000 and 0 gives edges 100, 2100 and 3540.
    edge += M.CellWidth[c] > 0 ? M.CellWidth[c] : 1440;
    Le16(x, edge);
  }
  int merge[34] = {};
  CellMerges(cells, merge);
  for (int c = 1; c <= cells; c++) {
    Le16(x, merge[c]);
    int top = M.CellBord[0][c], left = M.CellBord[1][c];
    // The last covered cell of a span takes its missing top and left borders from cell 1. merge[c
    // + 1] is read only when c is not the last cell.
    bool lastCovered = merge[c] == 2 && (c == cells || merge[c + 1] != 2);
    if (lastCovered) {
      if (!top) top = M.CellBord[0][1];
      if (!left) left = M.CellBord[1][1];
    }
    Le16(x, top);
    Le16(x, left);
    Le16(x, M.CellBord[2][c]);
    Le16(x, M.CellBord[3][c]);
  }
  x.push_back(191);
  x.push_back(uint8_t(2 * cells));
  for (int c = 1; c <= cells; c++) Le16(x, M.CellShade[c]);
  M.TblTitle = 0;
  M.TblHigh = 0;
}

}  // namespace

// The paragraph's properties from the writer's state.
void FillPap(Pap& p) {
  // The two numberings swap 1 and 2: in the paragraph's jc, 1 is centred and 2 is right-aligned.
  p.jc = W.Alignment == 1 ? 2 : W.Alignment == 2 ? 1 : W.Alignment == 3 ? 3 : 0;
  if (M.Pic.isPic) {
    p.pcVert = M.Pic.vref;
    p.pcHorz = M.Pic.href;
    p.dxaAbs = M.Pic.halign == 1 ? -8 : M.Pic.halign == 2 ? -4 : M.Pic.x;
    // A nonzero y wins over valign. The code -12 is held back in tables, headers, footers and
    // footnotes, except for Word 2.
    if (M.Pic.y) p.dyaAbs = M.Pic.y;
    else if (M.Pic.valign == 4) p.dyaAbs = -4;
    else if (M.Pic.valign == 5 && (M.ww2 || (!inStory() && !M.InTable))) p.dyaAbs = -12;
    else if (M.Pic.valign == 6) p.dyaAbs = -8;
  }
  if (W.InColumn) p.fSideBySide = 1;
  if (M.InTableCell) {
    p.fInTable = 1;
  } else if (M.rowEndPara) {
    // PutTableRow sets rowEndPara just before it starts the row-end paragraph. It is used up here,
    // so the next paragraph is an ordinary one again.
    p.fInTable = p.fTtp = 1;
    M.rowEndPara = 0;
  }
  if (W.Rindent) p.dxaRight = W.Rindent;
  M.RindentInForce = W.Rindent;
  // The larger indent becomes the left edge, and a hang is a negative first line. Lindent 0 with
  // Hindent 720 gives dxaLeft 720 and dxaLeft1 -720; without a hang, Pindent 1000 over Lindent 720
  // gives dxaLeft1 280.
  int h = W.Hindent + W.NegIndent;
  int l = W.Lindent;
  if (std::max(l, h)) p.dxaLeft = std::max(l, h);
  if (l < h) p.dxaLeft1 = l - h;
  else if (W.Pindent) p.dxaLeft1 = W.Pindent - l;
  M.Anld[3] |= 0x08;  // fHang
  Put16(M.Anld + 12, l < h ? h - l : l);
  p.dyaLine = W.LineSpacing;
  if (M.ww2) {
    // Word 2 keeps the spacings for the paragraphs that follow, in tables too.
    p.dyaBefore = M.ParStartSpace;
    p.dyaAfter = M.ParEndSpace;
  } else if (!M.InTableCell && !M.InTableRow) {
    // Outside Word 2 a paragraph uses the spacings up. In a cell or row they are neither written
    // nor cleared, so they wait for the first paragraph after it.
    p.dyaBefore = M.ParStartSpace;
    p.dyaAfter = M.ParEndSpace;
    M.ParStartSpace = M.ParEndSpace = 0;
  }
  if (!M.InTable && (M.ParaBord[0] || M.ParaBord[1] || M.ParaBord[2] || M.ParaBord[3])) {
    for (int i = 0; i < 4; i++) p.brc[i] = M.ParaBord[i];
  }
  // Foreground sits in the low five bits, background in the next five and the pattern above them.
  // Fill index 9, back index 14 and shade 3 give 2 + 32 * 7 + 1024 * 3 = 3298. Fill 0 and back 15
  // mean no colour and add nothing.
  p.shd = TextColor(M.FillColorIndex) * (M.FillColorIndex != 0) +
          32 * TextColor(M.BackColorIndex) * (M.BackColorIndex != 15) + 1024 * M.ParaShade;
  for (int& b : M.ParaBord) b = 0;
  M.LineColorIndex = M.ParaShadow = M.ParaShade = M.FillColorIndex = 0;
  // The neutral background is 15; a reset to 0 would give the next paragraph a background of 32 *
  // TextColor(0).
  M.BackColorIndex = 15;
  int n = 0;
  // TabArray counts from 1 and ends at the first position below 1, while rgdxaTab and rgtbd are
  // filled from 0.
  for (int i = 1; i <= 20 && W.TabArray[i].pos >= 1; i++) {
    const WwTab& t = W.TabArray[size_t(i)];
    p.rgdxaTab[n] = t.pos + W.NegIndent;
    // The descriptor holds the alignment in its low three bits and the leader above them: kind
    // 0x71 with a dot leader gives 2 + 8 = 10.
    int jc = t.kind == 0x71 ? 2 : t.kind == 0x72 ? 1 : t.kind == 0x74 ? 3 : 0;
    int leader = t.fill == '.' ? 8 : t.fill == '-' ? 0x10 : t.fill == '_' ? 0x18 : 0;
    p.rgtbd[n] = jc + leader;
    n++;
  }
  p.itbdMac = n;
}

// Serves three modes. Inside a form definition it stores the properties in the style's slot; while
// the style file is written it turns a slot into sprms against slot 0; for document text it builds
// the PAPX against the style and hands it to the page.
void PutPapCode() {
  bool styleWriting = M.InStyleFile != 0;
  if (!W.InFormDef && !styleWriting) {
    W.CrFlag = 0;
    if (W.ParStartOn) return;
    W.ParStartOn = 1;
  }
  int slot = W.InFormDef ? 0 : M.StyCode;
  const StySlot& st = M.Sty[size_t(slot)];
  // A slot already written out is compared with an empty Pap instead, so the paragraph spells out
  // its own properties.
  M.styPap = st.papSet && !st.done ? st.pap : Pap{};
  M.pap = Pap{};
  W.TabPtr = 0;
  Pap& p = M.pap;
  p.istd = StyIstd(M.StyCode);
  if (M.AutoCurrent == M.PrimaryAnum && M.AutoCurrent != 255 && M.AutoLevel > 0 && !M.InTable &&
      !M.AutoPropList.empty()) {
    // An 0xFF in the first byte ends the numbering: the level is dropped, and AutoCurrent 255
    // fails the test above for later paragraphs.
    if (M.Anld[0] == 0xFF) {
      M.AutoLevel = 0;
      M.AutoCurrent = 255;
    } else {
      p.nLvlAnm = M.AutoLevel;
    }
  }
  if (styleWriting) {
    M.styPap = M.Sty[0].pap;
    M.prevPap = M.Sty[0].pap;
    if (M.StyCode >= M.FirstUserSlot) p = M.Sty[size_t(M.StyCode)].pap;
    // The slot's copy has just overwritten the istd set earlier, so it is set again.
    p.istd = StyIstd(M.StyCode);
  } else {
    FillPap(p);
    if (W.InFormDef) {
      if (M.StyCode != 0) {
        M.Sty[size_t(M.StyCode)].pap = p;
        M.Sty[size_t(M.StyCode)].papSet = true;
      }
      return;
    }
  }

  if (M.ww2) {
    Ww2Papx(p, styleWriting);
    return;
  }

  // The PAPX.
  const Pap& s = M.styPap;
  static std::vector<uint8_t> x;
  x.clear();
  // Room for the word count, which UpdatePapPage fills in once the length is known.
  x.push_back(0);
  Le16(x, p.istd);
  bool table = p.fInTable || p.fTtp;
  if (!table && p.nLvlAnm) {
    x.push_back(13);
    x.push_back(uint8_t(p.nLvlAnm));
    W.AnumInPara = 1;
  } else if (!styleWriting && p.nLvlAnm == 0 && M.prevPap.nLvlAnm != 0 && M.prevPap.nLvlAnm != 12) {
    x.push_back(13);
    x.push_back(12);
    p.nLvlAnm = 12;
    M.Anld[3] = 0;
    Put16(M.Anld + 12, 0);
  }
  if (p.jc != s.jc) x.push_back(5), x.push_back(uint8_t(p.jc));
  if (p.fSideBySide != s.fSideBySide) x.push_back(6), x.push_back(uint8_t(p.fSideBySide));
  if (p.dxaRight != s.dxaRight) x.push_back(16), Le16(x, p.dxaRight);
  if (p.dxaLeft != s.dxaLeft) x.push_back(17), Le16(x, p.dxaLeft);
  if (p.dxaLeft1 != s.dxaLeft1) x.push_back(19), Le16(x, p.dxaLeft1);
  if (p.nLvlAnm && p.nLvlAnm != 12 && !table) {
    x.push_back(12);
    x.push_back(52);
    x.insert(x.end(), M.Anld, M.Anld + 52);
  }
  if (p.dyaLine != s.dyaLine) x.push_back(20), Le16(x, p.dyaLine), Le16(x, 0);
  if (p.dyaBefore != s.dyaBefore) x.push_back(21), Le16(x, p.dyaBefore);
  if (p.dyaAfter != s.dyaAfter) x.push_back(22), Le16(x, p.dyaAfter);
  FrameBorderSprms(x, p, s, styleWriting);
  if (p.fInTable && !styleWriting) x.push_back(24), x.push_back(1);
  if (p.fTtp && !styleWriting) {
    x.push_back(25);
    x.push_back(1);
    tableSprms(x);
  }
  if (!table && !SamePapTabs(p, s)) TabSprm(x, p, s);

  if (styleWriting) {
    x.erase(x.begin());  // the slot keeps istd and sprms
    M.Sty[size_t(M.StyCode)].papx = x;
    M.Sty[size_t(M.StyCode)].done = true;
    return;
  }
  // Levels 1 to 9 use the style slots of the same number. The first paragraph of a level lends its
  // sprms to a slot not yet written, less the count byte; done keeps later paragraphs from
  // replacing them.
  if (p.nLvlAnm && p.nLvlAnm != 12 && p.nLvlAnm <= 9 && !M.Sty[size_t(p.nLvlAnm)].done) {
    StySlot& h = M.Sty[size_t(p.nLvlAnm)];
    h.papx.assign(x.begin() + 1, x.end());
    std::vector<uint8_t> c;
    h.chpx.clear();
    h.done = true;
  }
  UpdatePapPage(x);
  M.prevPap = p;
  SetParaColumn();
}

void FrameBorderSprms(std::vector<uint8_t>& x, const Pap& p, const Pap& s, bool styleWriting, bool always) {
  if (!styleWriting && M.Pic.isPic && M.Pic.anchor != 1) {
    x.push_back(29);
    // The two references share a byte: pcVert 1 and pcHorz 2 give 16 + 128 = 144.
    x.push_back(uint8_t((p.pcVert & 3) << 4 | (p.pcHorz & 3) << 6));
    x.push_back(26), Le16(x, p.dxaAbs);
    x.push_back(27), Le16(x, p.dyaAbs);
    x.push_back(37), x.push_back(uint8_t(M.Pic.wrap));
  }
  // Comes only after the frame's anchor and wrap have been read above.
  if (!styleWriting) InitPic();
  // One differing border writes all four, and always forces them even when they match the style.
  if (!M.InTable &&
      (always || p.brc[0] != s.brc[0] || p.brc[1] != s.brc[1] || p.brc[2] != s.brc[2] || p.brc[3] != s.brc[3])) {
    for (int i = 0; i < 4; i++) x.push_back(uint8_t(38 + i)), Le16(x, p.brc[i]);
    if (M.LastParaMid) x.push_back(42), Le16(x, M.LastParaMid);
  }
  // The middle border lags by one call: a value set for this paragraph is written by the next call
  // that writes borders, and only if that is the very next one.
  M.LastParaMid = M.ParaBordMid;
  M.ParaBordMid = 0;
  if (p.shd && !M.InTable && !styleWriting) x.push_back(47), Le16(x, p.shd);
}

void SetParaColumn() {
  if (W.Pindent > W.ColTwips) W.OPos = W.Pindent / W.ColTwips;
  else if (W.Lindent > 0) W.OPos = W.Lindent / W.ColTwips;
  else W.OPos = 1;
  if (W.OPos < 1) W.OPos = 1;
  SetLastCol();
}

void UpdatePapPage(const std::vector<uint8_t>& papxIn) {
  if (M.ww2) return Ww2UpdatePapPage(papxIn);
  static std::vector<uint8_t> papx;
  papx.assign(papxIn.begin(), papxIn.end());
  int body = int(papx.size()) - 1;  // istd and sprms
  if (body & 1) papx.push_back(0);
  // The count is in 16-bit words, so an odd body was padded first: 7 bytes become 8 and the count
  // is 4.
  int cw = (body + 1) / 2;
  papx[0] = uint8_t(cw);
  FkpPage& pg = M.papPg;
  if (!pg.fcs.empty() && pg.fcs.back() == W.MswCount) {
    // A paragraph that holds no text yet takes the new properties.
    pg.last() = papx;
    return;
  }
  if (pg.used + 2 * cw + 30 > 511) PutOutPapPage();
  pg.add(W.MswCount, papx);
  // The 12 is a 4-byte position, a 7-byte entry and the count byte. From the second record on,
  // finishPage loses one more byte to alignment. Byte 511 holds the run count, hence the limit
  // above.
  pg.used += 12 + 2 * cw + (pg.fcs.size() > 1 ? 1 : 0);
}

static void finishPage(FkpPage& pg, BinTable& bin, FILE* file, bool chp) {
  // Once the text is complete, a run starting at or past its end covers no characters and is
  // dropped.
  if (M.WordFileDone)
    while (!pg.fcs.empty() && pg.fcs.back() >= W.MswCount) {
      pg.fcs.pop_back();
      pg.nruns--;
    }
  if (pg.fcs.empty()) {
    pg.reset();
    return;
  }
  uint8_t page[512] = {};
  int crun = int(pg.fcs.size());
  for (int k = 0; k < crun; k++) Put32(page + 4 * k, pg.fcs[size_t(k)]);
  // One position more than there are runs: the last tells where the final run ends.
  Put32(page + 4 * crun, W.MswCount);
  int top = 511;
  int base = 4 * (crun + 1);
  for (int k = 0; k < crun; k++) {
    const std::vector<uint8_t>& r = pg.runs[size_t(k)];
    if (chp && r.empty()) {  // Word 6: a run without exceptions
      page[base + k] = 0;
      continue;
    }
    // Records fill the page downwards from 511, and their offsets are stored halved, so each must
    // start on an even byte. Two 7-byte records land at 504 and 496, stored as 252 and 248.
    int at = top - int(r.size());
    if (at & 1) at--;
    memcpy(page + at, r.data(), r.size());
    top = at;
    page[chp || M.ww2 ? base + k : base + 7 * k] = uint8_t(at / 2);  // Word 2: the PHE is in the PAPX
  }
  page[511] = uint8_t(crun);
  bin.fcs.push_back(W.MswCount);
  bin.pns.push_back(bin.pages++);
  WriteTempFile(file, page, sizeof page);
  pg.reset();
}

void PutOutPapPage() { finishPage(M.papPg, M.papBin, M.PapFile, false); }
void PutOutChpPage() { finishPage(M.chpPg, M.chpBin, M.ChpFile, true); }

// ---- Characters ----

namespace {

// Appends a sprm for each property in r that differs from the base b, with r's own value rather
// than a toggle: bold on over a plain base gives 85, 1, and plain over a bold base gives 85, 0.
void buildChpx(std::vector<uint8_t>& x, const uint8_t* r, const uint8_t* b) {
  auto flag = [&](int sprm, int byte, int bit) {
    int a = (r[byte] >> bit) & 1, c = (b[byte] >> bit) & 1;
    if (a != c) x.push_back(uint8_t(sprm)), x.push_back(uint8_t(a));
  };
  flag(85, 1, 0);
  flag(86, 1, 1);
  flag(67, 1, 4);
  flag(92, 1, 7);
  flag(87, 2, 2);
  flag(117, 2, 1);
  if (r[5] != b[5] || r[6] != b[6]) x.push_back(93), x.push_back(r[5]), x.push_back(r[6]);
  if (r[7] != b[7] || r[8] != b[8]) x.push_back(99), x.push_back(r[7]), x.push_back(r[8]);
  // 0xFA is -6 as a signed byte: superscript is raised by 6 and subscript lowered by 6.
  if (r[11] != b[11]) x.push_back(101), x.push_back(uint8_t(r[11] == 1 ? 6 : r[11] == 2 ? 0xFA : 0));
  if (r[12] != b[12]) x.push_back(94), x.push_back(r[12]);
  if (r[13] != b[13]) x.push_back(98), x.push_back(r[13]);
  // Byte 14 only says whether a language is set; the identifier itself is taken from LangId.
  if (r[14] != b[14]) x.push_back(97), Le16(x, r[14] ? M.LangId : 0x0409);
  if (memcmp(r + 15, b + 15, 4) != 0) {
    x.push_back(68);
    x.push_back(4);
    x.insert(x.end(), r + 15, r + 19);
  }
}

}  // namespace

void PutChpCode() {
  if (M.ww2) return Ww2PutChpCode();
  uint8_t* r = M.chp;
  memset(r, 0, kChpSize);
  W.ChpChange = 0;
  if (M.InStyleFile) {
    StySlot& s = M.Sty[size_t(M.StyCode)];
    std::vector<uint8_t> x;
    buildChpx(x, s.chp, M.Sty[0].chp);
    s.chpx = x;
    return;
  }
  int slot = W.InFormDef ? 0 : M.StyCode;
  memcpy(M.chpStyle, M.Sty[size_t(slot)].done ? M.Sty[0].chp : M.Sty[size_t(slot)].chp, kChpSize);
  // The properties not assigned below keep Normal's values in the stored style.
  if (W.InFormDef) memcpy(r, M.Sty[0].chp, kChpSize);
  r[0] = uint8_t(M.StyCode);
  r[1] = uint8_t((W.Bold ? 1 : 0) | (W.Italic ? 2 : 0) | (M.fFldVanish ? 0x10 : 0) | (M.HiddenText ? 0x80 : 0));
  r[2] = uint8_t((M.fSpecial ? 2 : 0) | (W.StrikeOut ? 4 : 0));
  r[5] = uint8_t(W.FontNumb & 0xFF);
  r[6] = uint8_t(W.FontNumb >> 8);
  // The size goes out in half-points: PointSize 1200 gives 24, for 12 points.
  int hps = W.PointSize / 50;
  r[7] = uint8_t(hps & 0xFF);
  r[8] = uint8_t(hps >> 8);
  r[11] = W.SuperScript ? 1 : W.SubScript ? 2 : 0;
  r[12] = uint8_t((W.UnderScore ? 1 : 0) | (W.DoubleUnderScore ? 3 : 0));
  r[13] = uint8_t(M.TextColorIndex ? TextColor(M.TextColorIndex) : 0);
  r[14] = M.LangId ? 1 : 0;
  if (M.InPicture) memset(r + 15, 0xFF, 4);
  if (W.InFormDef) {
    if (M.StyCode != 0) memcpy(M.Sty[size_t(M.StyCode)].chp, r, kChpSize);
    return;
  }
  static std::vector<uint8_t> x;
  x.clear();
  uint8_t base[kChpSize];
  memcpy(base, M.chpStyle, kChpSize);
  base[0] = r[0];
  buildChpx(x, r, base);
  UpdateChpPage(x);
  M.DocStarted = 1;
}

void UpdateChpPage(const std::vector<uint8_t>& sprms) {
  FkpPage& pg = M.chpPg;
  static std::vector<uint8_t> chpx;
  chpx.clear();
  if (!sprms.empty()) {
    chpx.push_back(uint8_t(sprms.size()));
    chpx.insert(chpx.end(), sprms.begin(), sprms.end());
  }
  if (!pg.fcs.empty() && pg.fcs.back() == W.MswCount) {
    // No text since the last run: it takes these properties instead.
    int old = pg.last().empty() ? 6 : int(pg.last().size()) + 5;
    int now = chpx.empty() ? 6 : int(chpx.size()) + 5;
    if (pg.used - old + now + 4 <= 511) {
      pg.used += now - old;
      pg.last() = chpx;
      return;
    }
  }
  int cb = int(sprms.size());
  int reserve = cb ? 10 : 6;
  if (pg.used + cb + reserve > 511) PutOutChpPage();
  pg.add(W.MswCount, chpx);
  // The 6 is a 4-byte position, an offset byte and the count byte, with one more for alignment
  // after the first run.
  pg.used += (cb ? cb + 6 : 6) + (pg.fcs.size() > 1 ? 1 : 0);
}

// ---- Colours, margins, borders ----

int rgb_to_14(double r, double g, double b) {
  // Near-greys are sorted by their middle component alone: 0.5 for all three gives 7.
  double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi - lo < 0.1) {
    double mid = r + g + b - hi - lo;
    return mid < 0.15 ? 0 : mid < 0.5 ? 8 : mid < 0.95 ? 7 : 15;
  }
  int bits = 0;
  if (!M.ww2) {  // Word 2's colours come from the brightness bands alone
    if (r + g + b > 1.45) bits |= 8;
    if (-r + g + b >= 0.45) bits |= 4;
    if (r - g + b > 0.45) bits |= 2;
    if (r + g - b > 0.45) bits |= 1;
  }
  // Darker colours get lower thresholds, so a dim hue still sets its bits. Pure red passes only
  // the last two tests, giving bits 3 and index 4.
  double A = 1.5, B = 0.5;
  if (hi < 0.4) A = 0.6, B = 0.275;
  else if (hi < 0.6) A = 0.9, B = 0.35;
  else if (hi < 0.8) A = 1.2, B = 0.425;
  if (r + g + b > A) bits |= 8;
  if (-r + g + b > B) bits |= 4;
  if (r - g + b > B) bits |= 2;
  if (r + g - b > B) bits |= 1;
  static const int map[16] = {0, 6, 5, 4, 3, 2, 1, 12, 9, 14, 13, 10, 11, 15, 14, 15};
  return map[bits];
}

// The high bits of LControl say how the colour is given, as an index in the low byte or as RGB
// with red lowest, and what it applies to. Only the text colour raises ChpChange; the others wait
// in M until a border or paragraph reads them.
void PutColor() {
  uint32_t v = uint32_t(W.LControl);
  int index = 0;
  if (v & 0x40000000u) index = int(v & 0xFF);
  else if (v & 0x80000000u)
    index = rgb_to_14((v & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0);
  if (v & 0x04000000u) {
    M.TextColorIndex = index;
    W.ChpChange = 1;
  } else if (v & 0x02000000u) {
    M.LineColorIndex = index;
  } else if (v & 0x08000000u) {
    M.BackColorIndex = index;
  } else if (v & 0x01000000u) {
    M.FillColorIndex = index;
  }
}

void ProcessMargins(int code) {
  if (W.InCallout) return;
  switch (code) {
    case 0x60: GetMargin(W.PageLength); break;
    case 0x61: GetMargin(W.PageWidth); break;
    case 0x62: GetMargin(W.TopMargin); break;
    case 0x63: GetMargin(W.BotMargin); break;
    case 0x6E: GetMargin(W.InnerMargin); break;
    case 0x6F: GetMargin(W.OuterMargin); break;
    case 0x64: {
      int m = SetTwips(W.PageUnits);
      W.LtMargin = m == 144 ? 0 : m;
      break;
    }
    case 0x65: {
      int m = SetTwips(W.PageUnits);
      // A right margin not beyond the left falls back to 10440, so LtMargin should be set before
      // this code arrives.
      W.RtMargin = m > W.LtMargin ? m : 10440;
      SetLastCol();
      break;
    }
    default: break;
  }
}

// Whole columns only: margins 720 and 10440 with 144 twips a column and no indents give 67.
void SetLastCol() { W.LastCol = (W.RtMargin + W.NegIndent - W.LtMargin - W.Rindent) / W.ColTwips; }

void PutParaBorder() {
  int type = M.ParaBordType, wid = M.ParaBordWid;
  if (type && !wid) wid = 1;
  // Type 1 with no width and line colour index 4 gives 1 + 64 * 13 = 833, and 13121 once 0x3000 is
  // added. LineColorIndex is left alone, so all sides share it until FillPap clears it.
  int brc = (type | wid) + 64 * TextColor(M.LineColorIndex) * (M.LineColorIndex != 0);
  if (M.ParaShadow) brc += 0x20;
  if (brc) brc |= 0x3000;
  switch (M.ParaBordSide) {
    case 1: M.ParaBordMid = brc; break;
    case 2: M.ParaBord[0] = brc; break;
    case 3: M.ParaBord[1] = brc; break;
    case 4: M.ParaBord[2] = brc; break;
    case 5: M.ParaBord[3] = brc; break;
    default: break;
  }
  M.ParaBordWid = M.ParaBordType = M.ParaBordSide = 0;
}

void PutPattern(int value) {
  static const int map[21] = {0, 22, 23, 16, 17, 21, 20, 18, 24, -1, -1, -1, -1, 0, 3, 4, 6, 1, 8, 10, 12};
  // Values outside 0 to 20, and those mapped to -1, leave the current shade as it is.
  if (value >= 0 && value <= 20 && map[value] >= 0) M.ParaShade = map[value];
}

// ---- Tables ----

void InitTable() {
  if (W.ParStartOn) PutHardCr();
  memset(M.CellStrad, 0, sizeof M.CellStrad);
  memset(M.CellWidth, 0, sizeof M.CellWidth);
  memset(M.CellShade, 0, sizeof M.CellShade);
  memset(M.CellBord, 0, sizeof M.CellBord);
  M.InTableDef = M.InTableRow = M.InTableCell = M.InTableRule = 0;
  M.TblNum = M.NumCells = 0;
  M.TblHeader = M.TblTitle = M.TblHigh = 0;
  M.BordSide = M.BordType = M.BordWid = 0;
}

void DeleteCr() {
  // The mark is replaced in place, so the text keeps its length and recorded positions stay valid.
  // The cellStart test keeps an empty cell from taking over the mark of the cell before it.
  if (!(M.TblNum == 1 && W.ParStartOn)) {
    // The paragraph just ended becomes the cell's end.
    if (W.ParStartOn == 0 && TextEndsWithParaMark() && W.MswCount > M.cellStart) {
      W.text.back() = uint8_t(W.params.cellEnd);
      W.lastByte = W.params.cellEnd;
      W.CellMarkNeeded = 0;
      return;
    }
  }
  PutHardCr();
}

void PutTableRow(int on) {
  if (!M.InTable) return;
  if (on) {
    M.InTableRow = 1;
    M.TblNum = 0;
    return;
  }
  if (W.ParStartOn) PutHardCr();
  // The row-end paragraph carries the row's definition.
  M.rowEndPara = 1;
  W.CellMarkNeeded = 1;
  PutParStart();
  PutHardCr();
  M.InTableRow = 0;
  M.TblNum = 0;
  // Spans belong to one row and are cleared only after tableSprms has read them; widths, shades
  // and borders carry over to the next row.
  memset(M.CellStrad, 0, sizeof M.CellStrad);
}

void PutTableCell(int on) {
  if (!M.InTable) return;
  if (on) {
    if (W.ParStartOn) PutHardCr();
    M.InTableCell = 1;
    M.TblNum++;
    M.cellStart = W.MswCount;
    return;
  }
  // A cell ends with the cell mark; an empty cell still gets its paragraph.
  W.CellMarkNeeded = 1;
  DeleteCr();
  W.CellMarkNeeded = 0;
  M.InTableCell = 0;
}

void PutTableBorder() {
  int b = M.BordWid | M.BordType;
  if (M.BordSide >= 2 && M.BordSide <= 5) {
    int side = M.BordSide - 2;
    // Inside a cell the border goes to that cell alone; elsewhere it becomes the setting for all
    // 20 columns.
    if (M.InTableCell) M.CellBord[side][std::clamp(M.TblNum, 1, 20)] = b;
    else
      for (int c = 1; c <= 20; c++) M.CellBord[side][c] = b;
  }
  M.BordWid = M.BordType = M.BordSide = 0;
  M.InTableRule = 0;
}

void PutTblProp(int value) {
  if (value == 5) {
    M.TblHeader = 1;
  } else if (value == 16 && M.InTable) {
    // A title row is one span over the whole table. With four columns, closing it adds three empty
    // cells, so the row still has four, merged as 1, 2, 2, 2.
    M.CellStrad[1] = M.NumCells;
    M.TblTitle = 1;
    PutTableRow(1);
    PutTableCell(1);
  } else if (value == 0 && M.TblTitle) {
    PutTableCell(0);
    M.CellStrad[1] = M.NumCells;
    for (int c = 2; c <= M.NumCells; c++) {
      PutTableCell(1);
      PutTableCell(0);
    }
    // The span must be in place before PutTableRow(0), which writes the row's definition from it
    // and then clears it.
    M.CellStrad[1] = M.NumCells;
    PutTableRow(0);
    M.TblTitle = 0;
  }
}

}  // namespace ww6
