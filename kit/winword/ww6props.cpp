// Fonts, the style sheet, and the character, paragraph and section properties of
// the Word readers: the sprms that change them and the stream records that
// carry them.
#include <algorithm>
#include <cstring>

#include "kvbytes.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdreader.h"
#include "vif.h"
#include "ww6.h"

namespace ww {

int CurFont = 0;
int CurPtSize = 1200;
bool InStyleDefs = false;
bool StylesWritten = false;

namespace {

// The outline levels the styles number: each level's 16-byte definition and
// its text characters, filled while the styles are resolved.
struct StyleLevel {
  bool given = false;
  uint8_t def[16] = {};
  std::string text;
};
StyleLevel gStyleLevels[9];


constexpr int kFontNameMax = 39;
constexpr int kMaxStyles = 125;   // Word 6 style slots
constexpr int kMaxStyles2 = 256;  // Word 2 style codes
constexpr int kStyleNameMax = 24;
constexpr int kPapSlot = 216;     // raw paragraph exceptions kept per style
constexpr int kChpSlot = 18;      // raw character exceptions kept per style

int gDefaultFont = 0;

// Word colour index -> the kit's 16-colour scheme.
constexpr int kColorMap[17] = {0, 0, 9, 11, 10, 13, 12, 14, 15, 1, 3, 2, 5, 4, 6, 8, 7};

int colorOf(int ico) { return ico >= 0 && ico < 17 ? kColorMap[ico] : 0; }

// A toggle operand on a style's value: 0 off, 1 on, 128 the style's, 129 its inverse.
void toggle(bool& bit, bool styleBit, int op) {
  if (op == 0) bit = false;
  else if (op == 1) bit = true;
  else if (op == 128) bit = styleBit;
  else if (op == 129) bit = !styleBit;
}


std::vector<Tab> gLastTabs;  // the tab stops written last
bool gLastPapSet = false;
int gLastUnderKind = -1;
bool gHiddenOpen = false;
bool gHiddenSeen = false;

}  // namespace

uint8_t U8(int64_t at);

std::vector<Font> Fonts;
const Font kNoFont;

void SetFont(int ftc, std::string name) {
  if (ftc < 0 || ftc >= kMaxFonts) return;
  if (size_t(ftc) >= Fonts.size()) Fonts.resize(size_t(ftc) + 1);
  Font& f = Fonts[size_t(ftc)];
  f.name = std::move(name);
  const std::string& n = f.name;
  f.fixedPitch = n.compare(0, 4, "Line") == 0 || n.compare(0, 4, "Cour") == 0;
  f.symbol = n.compare(0, 6, "Symbol") == 0 || n.compare(0, 4, "Wing") == 0 || n.compare(0, 4, "Zapf") == 0;
  // As a run's block writes it, or a number record for no name (a number the
  // stream's one byte can carry).
  f.recordLength = 0;
  if (n.empty()) {
    if (ftc <= 0xFF) f.recordLength = uint8_t(VdRecordBlock::makeNumber(f.record, FONTNAME, uint32_t(ftc), 1));
  } else if (n.size() + 4 <= sizeof f.record) {
    f.recordLength = uint8_t(VdRecordBlock::makeText(f.record, FONTNAME, n.data(), n.size()));
  }
}

int DefaultFont() { return gDefaultFont; }
std::vector<Style> Styles;

void ResetWriters() {
  Fonts.clear();
  gDefaultFont = 0;
  Styles.clear();
  gLastTabs.clear();
  gLastPapSet = false;
  gLastUnderKind = -1;
  gHiddenOpen = gHiddenSeen = false;
  CurFont = 0;
  CurPtSize = 1200;
  InStyleDefs = StylesWritten = false;
  for (StyleLevel& l : gStyleLevels) l = StyleLevel{};
}

// ---- Fonts ----
bool LoadFonts(const Range& r) {
  if (r.lcb <= 2) return true;
  if (!Within(r.fc, r.lcb)) return ReportError(VD_ERR_READ), false;
  int64_t end = r.fc + std::min<int64_t>(r.lcb, U16(r.fc) ? U16(r.fc) : r.lcb);
  if (Generation == Gen::Word2) end = r.fc + r.lcb;
  int64_t at = r.fc + 2;
  for (int n = 0; n < kMaxFonts && at < end; n++) {
    int cb = U8(at);  // cbFfnM1: the entry is cb + 1 bytes
    int nameAt = Generation == Gen::Word6 ? 6 : 3;
    int chars = Generation == Gen::Word6 ? cb - 5 : (cb < 23 ? cb - 3 : 19);
    chars = std::clamp(chars, 0, kFontNameMax);
    std::string name;
    for (int i = 0; i < chars && at + nameAt + i < end; i++) {
      uint8_t c = U8(at + nameAt + i);
      if (!c) break;
      name += char(c);
    }
    if (Generation == Gen::Word6) {
      if (name.compare(0, 4, "ITC ") == 0) name.erase(0, 4);
      else if (name.compare(0, 3, "CG ") == 0) name.erase(0, 3);
    }
    SetFont(n, std::move(name));
    if (cb == 0 && Generation == Gen::Word2) break;
    at += cb + 1;
  }
  if (Generation == Gen::Word2) {
    SetFont(0, "Times");
    SetFont(1, "Symbol");
    SetFont(2, "Helvetica");
  }
  return true;
}

// ---- Sprms ----
void ApplyChpSprms(Chp& c, const Chp& st, const uint8_t* p, int64_t n) {
  int64_t i = 0;
  while (i < n) {
    int code = p[i];
    int64_t left = n - i;
    // The sprm's bytes to the group's end; an operand byte past it reads 0, a
    // 16-bit size or font its group cuts short is not applied.
    const KvByteReader s(p + i, size_t(left));
    auto op = [&s](int k) { return s.u8AtOr(size_t(k), 0); };
    int len = 1;
    if (Generation == Gen::Word6) {
      switch (code) {
        case 65: case 66: len = 2; break;
        case 67: c.fldVanish = op(1) != 0; len = 2; break;
        case 68: len = 6; if (left >= 6) c.picture = long(s.le32At(2)); break;
        case 69: case 72: len = 3; break;
        case 70: len = 5; break;
        case 71: c.data = op(1) != 0; len = 2; break;
        case 73: len = 4; c.mac = op(1) == 1 && op(3) == 1; break;
        case 74: len = 5; c.symbolFont = op(2); c.symbol = op(4); c.special = true; break;
        case 75: len = 2; break;
        case 80: len = 3; break;
        case 85: toggle(c.bold, st.bold, op(1)); len = 2; break;
        case 86: toggle(c.italic, st.italic, op(1)); len = 2; break;
        case 87: toggle(c.strike, st.strike, op(1)); len = 2; break;
        case 88: case 89: len = 2; break;
        case 90: toggle(c.smallCaps, st.smallCaps, op(1)); len = 2; break;
        case 91: toggle(c.caps, st.caps, op(1)); len = 2; break;
        case 92: toggle(c.hidden, st.hidden, op(1)); len = 2; break;
        case 93: if (s.fits(1, 2)) c.font = s.le16At(1); len = 3; break;
        case 94: c.kul = op(1) & 7; len = 2; break;
        case 95: if (op(1)) c.hps = op(1); len = 4; break;
        case 96: case 97: len = 3; break;
        case 98: c.ico = op(1) & 31; len = 2; break;
        case 99: if (s.fits(1, 2)) c.hps = s.le16At(1); len = 3; break;
        case 100: case 101: case 102: case 103: case 108: len = 2; break;
        case 104: c.iss = op(1); len = 2; break;
        case 105: case 106: len = 4; break;
        case 107: case 109: case 110: len = 3; break;
        case 117: c.special = op(1) != 0; len = 2; break;
        case 118: c.object = op(1) != 0; len = 2; break;
        default: len = 1; break;
      }
    } else {
      // Word 2 character sprms.
      switch (code) {
        case 85: toggle(c.bold, st.bold, op(1)); len = 2; break;
        case 86: toggle(c.italic, st.italic, op(1)); len = 2; break;
        case 87: toggle(c.strike, st.strike, op(1)); len = 2; break;
        case 90: toggle(c.smallCaps, st.smallCaps, op(1)); len = 2; break;
        case 91: toggle(c.caps, st.caps, op(1)); len = 2; break;
        case 92: toggle(c.hidden, st.hidden, op(1)); len = 2; break;
        case 93: if (s.fits(1, 2)) c.font = s.le16At(1); len = 3; break;
        case 94: c.kul = op(1) & 7; len = 2; break;
        case 98: c.ico = op(1) & 31; len = 2; break;
        case 99: if (s.fits(1, 2)) c.hps = s.le16At(1); len = 3; break;
        case 104: c.iss = op(1); len = 2; break;
        case 117: c.special = op(1) != 0; len = 2; break;
        default: len = code >= 65 && code <= 117 ? 2 : 1; break;
      }
    }
    i += len;
  }
}

namespace {

// A tab change: deletions, then additions in ascending order (at most 50 stops).
void applyTabs(Pap& pap, const uint8_t* p, int64_t n) {
  if (n < 1) return;
  const KvByteReader r(p, size_t(n));
  int64_t i = 0;
  int del = p[i++];
  for (int k = 0; k < del && i + 1 < n; k++, i += 2) {
    int pos = int16_t(r.le16At(size_t(i)));
    pap.tabs.erase(std::remove_if(pap.tabs.begin(), pap.tabs.end(), [&](const Tab& t) { return t.pos == pos; }),
                   pap.tabs.end());
  }
  if (i >= n) return;
  int add = p[i++];
  int64_t descAt = i + 2 * int64_t(add);
  for (int k = 0; k < add && i + 1 < n; k++, i += 2) {
    int pos = int16_t(r.le16At(size_t(i)));
    uint8_t desc = r.u8AtOr(size_t(descAt + k), 0);
    auto it = std::find_if(pap.tabs.begin(), pap.tabs.end(), [&](const Tab& t) { return t.pos >= pos; });
    if (it != pap.tabs.end() && it->pos == pos) {
      it->desc = desc;
      continue;
    }
    if (pap.tabs.size() >= size_t(kVdTabStops)) continue;
    pap.tabs.insert(it, Tab{pos, desc});
  }
}

// A table row definition: the cell count, its boundaries and 10-byte descriptors.
void applyTableDef(Pap& pap, const uint8_t* p, int64_t n) {
  TableDef& t = pap.tableToSet();
  // The row properties of other sprms stay.
  const int height = t.height;
  const bool header = t.header;
  uint16_t shd[32];
  memcpy(shd, t.shd, sizeof shd);
  t = TableDef{};
  t.height = height;
  t.header = header;
  memcpy(t.shd, shd, sizeof t.shd);
  pap.hasTableDef = true;
  if (n < 1) return;
  int cells = p[0];
  if (cells > 32) {
    // The row is refused: the table writer reports it.
    t.cells = cells;
    return;
  }
  t.cells = cells;
  const KvByteReader r(p, size_t(n));
  for (int k = 0; k <= cells; k++) t.bound[k] = int16_t(r.le16AtOr(size_t(1 + 2 * k), 0));
  int64_t tc = 1 + 2 * int64_t(cells + 1);
  int tcSize = Generation == Gen::Word6 ? 10 : 10;
  for (int k = 0; k < cells; k++, tc += tcSize) {
    if (tc + tcSize > n) break;  // missing descriptors keep no borders
    t.merge[k] = p[tc] & 3;
    for (int s = 0; s < 4; s++) t.brc[k][s] = r.le16At(size_t(tc + 2 + 2 * s));
  }
}

}  // namespace

namespace {

// The paragraph sprms whose codes and operands both generations share. Returns
// false for a code it does not know; len is the sprm's length.
bool sharedPapSprm(Pap& pap, const uint8_t* p, int64_t left, int64_t& len) {
  int code = p[0];
  const KvByteReader s(p, size_t(left));
  auto op = [&s](int k) { return s.u8AtOr(size_t(k), 0); };
  auto op16 = [&s](int k) { return int16_t(s.le16AtOr(size_t(k), 0)); };
  len = code >= 2 && code <= 14 ? 2 : 3;
  switch (code) {
    case 3: len = op(1) + 2; return true;
    case 5: pap.jc = op(1); return true;
    case 15: len = op(1) + 2; applyTabs(pap, p + 2, std::min<int64_t>(op(1), left - 2)); return true;
    case 16: pap.dxaRight = op16(1); return true;
    case 17: pap.dxaLeft = op16(1); return true;
    case 19: pap.dxaLeft1 = op16(1); return true;
    case 21: pap.dyaBefore = op16(1) & 0xFFFF; return true;
    case 22: pap.dyaAfter = op16(1) & 0xFFFF; return true;
    case 24: pap.inTable = op(1) != 0; len = 2; return true;
    case 25: pap.rowEnd = op(1) != 0; len = 2; return true;
    case 29:
      // Each reference only when its value is not 3.
      if (((op(1) >> 4) & 3) != 3) pap.pcVert = (op(1) >> 4) & 3;
      if (((op(1) >> 6) & 3) != 3) pap.pcHorz = (op(1) >> 6) & 3;
      len = 2;
      return true;
    case 37: pap.wrap = op(1) != 0; len = 2; return true;
    case 38: case 39: case 40: case 41: case 42:
      pap.brc[code - 38] = uint16_t(op16(1));
      pap.borders = true;
      return true;
    case 47: {
      int shd = op16(1) & 0xFFFF;
      pap.fill = shd & 31;
      pap.back = (shd >> 5) & 31;
      if (!pap.back) pap.back = 8;
      pap.pattern = shd >> 10;
      return true;
    }
    default: return false;
  }
}

// A table definition sprm: a 16-bit length, then the definition; head is the
// number of bytes before it that the length leaves out.
int64_t tableDefSprm(Pap& pap, const uint8_t* p, int64_t left, int head) {
  int cb = KvByteReader(p, size_t(left)).le16AtOr(1, 0);
  applyTableDef(pap, p + 3, std::min<int64_t>(cb - (head == 2 ? 1 : 0), left - 3));
  return cb + head;
}

}  // namespace

namespace {

void noteStyleLevel(const Pap& pap) {
  if (pap.lvl < 1 || pap.lvl > 9 || pap.anld[16] == '.') return;
  StyleLevel& l = gStyleLevels[pap.lvl - 1];
  l.given = true;
  memcpy(l.def, pap.anld, 16);
  int before = std::min<int>(pap.anld[1], 16), after = std::min<int>(pap.anld[2], 16 - before);
  l.def[1] = uint8_t(before);
  l.def[2] = uint8_t(after);
  l.text.assign(reinterpret_cast<const char*>(pap.anld + 20), size_t(before + after));
}

}  // namespace

std::vector<uint8_t> OutlineWithStyles(const std::vector<uint8_t>& olst) {
  bool any = false;
  for (const StyleLevel& l : gStyleLevels) any |= l.given;
  if (!any) return olst;
  // The section's levels, each with its texts, then the styles' levels over them.
  StyleLevel levels[9];
  if (olst.size() >= 148) {
    size_t text = 148;
    for (int k = 0; k < 9; k++) {
      memcpy(levels[k].def, olst.data() + 16 * k, 16);
      size_t count = size_t(levels[k].def[1]) + levels[k].def[2];
      if (text < olst.size()) levels[k].text.assign(reinterpret_cast<const char*>(olst.data() + text), std::min(count, olst.size() - text));
      levels[k].text.resize(count, '\0');
      text += count;
    }
  }
  for (int k = 0; k < 9; k++)
    if (gStyleLevels[k].given) levels[k] = gStyleLevels[k];
  std::vector<uint8_t> out(148, 0);
  for (int k = 0; k < 9; k++) memcpy(out.data() + 16 * k, levels[k].def, 16);
  for (const StyleLevel& l : levels) out.insert(out.end(), l.text.begin(), l.text.end());
  return out;
}

void ApplyPapSprms(Pap& pap, const uint8_t* p, int64_t n, bool inStyle) {
  bool anld = false;
  int64_t i = 0;
  while (i < n && p[i] != 0) {
    int code = p[i];
    int64_t left = n - i;
    const KvByteReader s(p + i, size_t(left));
    auto op = [&s](int k) { return s.u8AtOr(size_t(k), 0); };
    auto op16 = [&s](int k) { return int16_t(s.le16AtOr(size_t(k), 0)); };
    int64_t len = 1;
    if (!sharedPapSprm(pap, p + i, left, len)) {
      if (Generation == Gen::Word6) {
        switch (code) {
          case 2: {
            if (s.fits(1, 2)) {
              const int istd = s.le16At(1);
              pap.istd = istd >> 8 ? 0 : istd;
            }
            len = 3;
            break;
          }
          case 26: pap.dxaAbs = op16(1); break;
          case 27: pap.dyaAbs = op16(1); break;
          case 12:
            len = 54;
            if (left >= 54) {
              memcpy(pap.anld, p + i + 2, sizeof pap.anld);
              pap.hasAnld = true;
              anld = true;
            }
            break;
          case 13: pap.lvl = op(1); break;
          case 20: pap.dyaLine = op16(1); len = 5; break;
          case 43: pap.brc[5] = s.le16AtOr(1, 0); break;
          case 44: case 50: case 51: case 119: case 185: len = 2; break;
          case 186: pap.tableToSet().header = op(1) != 0; len = 2; break;
          case 189: {
            int v = op16(1);
            pap.tableToSet().height = (v < 0 ? -v : v) / 144 * 100;
            break;
          }
          case 187: len = 13; break;
          case 190: len = tableDefSprm(pap, p + i, left, 2); break;
          case 191:
            len = op(1) + 2;
            for (int k = 0; k < 32 && 2 + 2 * k + 1 < std::min<int64_t>(len, left); k++)
              pap.tableToSet().shd[k] = s.le16At(size_t(2 + 2 * k));
            break;
          case 192: len = 5; break;
          default: break;
        }
      } else {
        switch (code) {
          case 2: pap.istd = op(1); len = 2; break;
          case 20: pap.dyaLine = op16(1); break;
          case 154: len = tableDefSprm(pap, p + i, left, 3); break;
          case 155: len = op(1) + 2; break;
          default: break;
        }
      }
    }
    if (len < 1) len = 1;
    i += len;
  }
  // A style's own number of an outline level joins the outline numbering.
  if (inStyle && anld && Generation == Gen::Word6) noteStyleLevel(pap);
}

void ApplySepSprms(Sep& s, const uint8_t* p, int64_t n) {
  int64_t i = 0;
  while (i < n && p[i] != 0) {
    int code = p[i];
    int64_t left = n - i;
    const KvByteReader r(p + i, size_t(left));
    auto op = [&r](int k) { return r.u8AtOr(size_t(k), 0); };
    auto op16 = [&r](int k) { return int16_t(r.le16AtOr(size_t(k), 0)); };
    int64_t len = 2;
    if (Generation == Gen::Word6) {
      switch (code) {
        case 133:
          len = 214;
          s.olst.assign(p + i + 2, p + i + std::min<int64_t>(len, left));
          break;
        case 142: s.bkc = op(1); break;
        case 143: s.titlePage = op(1) != 0; break;
        case 144: s.columns = op16(1) + 1; len = 3; break;
        case 145: s.dxaColumns = op16(1); len = 3; break;
        case 146: case 147: case 150: case 152: break;
        case 151: s.endNote = op(1) != 0; break;
        case 153: s.grpfIhdt = op(1); break;
        case 148: case 149: case 154: case 155: case 156: case 157: len = 3; break;
        case 161: s.pgnStart = op16(1) & 0xFFFF; len = 3; break;
        case 162: s.orientation = op(1) ? 13 : 12; break;
        case 164: s.xaPage = op16(1) & 0xFFFF; len = 3; break;
        case 165: s.yaPage = op16(1) & 0xFFFF; len = 3; break;
        case 166: s.dxaLeft = op16(1); len = 3; break;
        case 167: s.dxaRight = op16(1); len = 3; break;
        case 168: s.dyaTop = op16(1); len = 3; break;
        case 169: s.dyaBottom = op16(1); len = 3; break;
        case 170: s.gutter = op16(1); len = 3; break;
        default: break;
      }
    } else {
      switch (code) {
        case 117: s.bkc = op(1); break;
        case 118: s.titlePage = op(1) != 0; break;
        case 119: s.columns = op16(1) + 1; len = 3; break;
        case 120: s.dxaColumns = op16(1); len = 3; break;
        case 126: s.endNote = op(1) != 0; break;
        case 128: s.grpfIhdt = op(1); break;
        case 129: case 130: case 131: case 132: len = 3; break;
        case 136: s.pgnStart = op16(1) & 0xFFFF; len = 3; break;
        case 137: s.orientation = op(1) ? 13 : 12; break;
        case 123: case 140: s.yaPage = op16(1) & 0xFFFF; len = 3; break;
        case 124: case 139: s.xaPage = op16(1) & 0xFFFF; len = 3; break;
        case 141: s.dxaLeft = op16(1); len = 3; break;
        case 142: s.dxaRight = op16(1); len = 3; break;
        case 143: s.dyaTop = op16(1); len = 3; break;
        case 144: s.dyaBottom = op16(1); len = 3; break;
        case 145: s.gutter = op16(1); len = 3; break;
        default: break;
      }
    }
    i += len;
  }
}

// ---- Style sheet ----
namespace {

void copyBytes(std::vector<uint8_t>& to, int64_t at, int64_t n, int64_t cap) {
  to.clear();
  n = std::min(n, cap);
  for (int64_t k = 0; k < n && Within(at + k, 1); k++) to.push_back(U8(at + k));
}

bool loadStyles6(const Range& r) {
  int64_t end = r.fc + r.lcb;
  int cbStshi = U16(r.fc);
  int count = std::min<int>(U16(r.fc + 2), kMaxStyles - 1 + 1);
  int baseSize = U8(r.fc + 4);
  gDefaultFont = U16(r.fc + 14);
  int64_t at = r.fc + 2 + cbStshi;
  int total = U16(r.fc + 2);
  bool warned = false;
  for (int istd = 0; istd < total && at + 2 <= end && !ErrType; istd++) {
    int cbStd = U16(at);
    int64_t std = at + 2;
    at = std + cbStd;
    if (at & 1) at++;
    if (cbStd == 0) continue;
    if (std + cbStd > end) break;  // the STD is cut: the sheet ends here
    if (istd >= kMaxStyles) {
      if (!warned && istd <= 4093) {
        warned = true;
        ReportLoss("Document has too many styles to support all.\nWill use Normal style for those in excess.\n");
      }
      continue;
    }
    (void)count;
    Style& s = Styles[size_t(istd)];
    int base = U16(std + 2) >> 4;
    s.base = base < kMaxStyles ? base : -1;
    int cupx = U16(std + 4) & 15;
    int64_t nameAt = std + baseSize;
    int nameLen = U8(nameAt);
    for (int k = 0; k < nameLen && k < kStyleNameMax && nameAt + 1 + k < std + cbStd; k++)
      s.name += char(U8(nameAt + 1 + k));
    int64_t upx = nameAt + 1 + nameLen + 1;
    if ((upx - std) & 1) upx++;
    int64_t stdEnd = std + cbStd;
    auto takeUpx = [&](std::vector<uint8_t>& to, int skip, int cap) {
      if (upx + 2 > stdEnd) return;
      int cb = U16(upx);
      int64_t data = upx + 2;
      int64_t n = std::min<int64_t>(cb, stdEnd - data);
      copyBytes(to, data + skip, n - skip, cap);
      upx = data + cb;
      if ((upx - std) & 1) upx++;
    };
    if (cupx >= 2) {
      s.paragraph = true;
      takeUpx(s.papx, 2, kPapSlot);
      takeUpx(s.chpx, 0, kChpSlot);
    } else if (cupx == 1) {
      takeUpx(s.chpx, 0, kChpSlot);
      s.name.clear();  // character styles are not defined as formats
    }
  }
  return !ErrType;
}

const char* builtInName2(int code) {
  static const char* const kHigh[] = {
      "", "annotation reference", "annotation text", "toc 8", "toc 7", "toc 6", "toc 5", "toc 4", "toc 3",
      "toc 2", "toc 1", "index 7", "index 6", "index 5", "index 4", "index 3", "index 2", "index 1",
      "line number", "index heading", "footer", "header", "footnote reference", "footnote text", "heading 9",
      "heading 8", "heading 7", "heading 6", "heading 5", "heading 4", "heading 3", "heading 2", "heading 1",
      "Normal indent"};
  if (code == 0) return "Normal";
  if (code >= 222 && code <= 255) return kHigh[code - 222];
  return "";
}

// The built-in properties of a Word 2 standard style that the sheet leaves to them.
void defaultStyle2(Style& s, int code) {
  s.chp.hps = 20;
  switch (code) {
    case 223: case 244: s.chp.hps = 16; if (code == 244) s.chp.iss = 1; break;
    case 246: case 247: case 248: s.chp.italic = true; s.pap.dxaLeft = 720; break;
    case 249: s.chp.kul = 1; s.pap.dxaLeft = 720; break;
    case 250: s.chp.bold = true; s.pap.dxaLeft = 720; break;
    case 251: s.chp.kul = 1; s.chp.hps = 24; s.pap.dxaLeft = 360; break;
    case 252: s.chp.bold = true; s.chp.hps = 24; s.pap.dxaLeft = 360; break;
    case 253: s.chp.bold = true; s.chp.hps = 24; s.chp.font = 2; s.pap.dyaBefore = 120; break;
    case 254: s.chp.bold = true; s.chp.kul = 1; s.chp.hps = 24; s.chp.font = 2; s.pap.dyaBefore = 240; break;
    case 255: s.pap.dxaLeft = 720; break;
    default: break;
  }
}

// Word 2 style sheet: the number of standard styles, then the counted lists of
// names, character and paragraph exceptions and bases.
bool loadStyles2(const Range& r) {
  int64_t end = r.fc + r.lcb;
  int standard = U16(r.fc);
  int64_t at = r.fc + 2;
  auto list = [&](auto each) {
    if (at + 2 > end) return;
    int64_t listEnd = std::min<int64_t>(at + U16(at), end);
    int64_t p = at + 2;
    for (int k = 0; p < listEnd && !ErrType; k++) {
      int code = (k - standard) & 0xFF;
      int len = U8(p);
      int64_t data = p + 1;
      int64_t n = len == 0xFF || len == 0 ? 0 : std::min<int64_t>(len, listEnd - data);
      each(Styles[size_t(code)], len, data, n);
      p = data + n;
    }
    at = listEnd;
  };
  std::vector<bool> inSheet(size_t(kMaxStyles2), false);
  list([&](Style& s, int len, int64_t data, int64_t n) {
    s.paragraph = len != 0xFF;
    inSheet[size_t(&s - Styles.data())] = true;
    for (int64_t k = 0; k < n && k < kStyleNameMax; k++) s.name += char(U8(data + k));
  });
  list([&](Style& s, int, int64_t data, int64_t n) { copyBytes(s.chpx, data, n, 12); });
  list([&](Style& s, int, int64_t data, int64_t n) { copyBytes(s.papx, data, n, kPapSlot); });
  if (at + 2 <= end) {
    // The bases: a count of entries, then two bytes each.
    int64_t listEnd = std::min<int64_t>(at + 2 + 2 * int64_t(U16(at)), end);
    int64_t p = at + 2;
    for (int k = 0; p + 1 < listEnd; k++, p += 2) {
      int code = (k - standard) & 0xFF;
      int base = U8(p + 1);
      Styles[size_t(code)].base = base == 222 ? -1 : base;
    }
  }
  for (int code = 0; code < kMaxStyles2; code++) {
    Style& s = Styles[size_t(code)];
    if (s.name.empty() && (code == 0 || (inSheet[size_t(code)] && s.paragraph))) s.name = builtInName2(code);
    if (!s.name.empty()) s.paragraph = true;
  }
  return !ErrType;
}

// Word 2 CHPX: the first bytes of a CHP, applied on the style's properties.
void applyChpx2(Chp& c, const uint8_t* p, int64_t n) {
  if (n < 1) return;
  uint8_t f0 = p[0], f1 = n > 1 ? p[1] : 0, flags = n > 2 ? p[2] : 0;
  if (f0 & 1) c.bold = !c.bold;
  if (f0 & 2) c.italic = !c.italic;
  if (f0 & 0x20) c.smallCaps = !c.smallCaps;
  if (f0 & 0x40) c.caps = !c.caps;
  if (f0 & 0x80) c.hidden = !c.hidden;
  if (f1 & 2) c.special = !c.special;
  if (f1 & 4) c.strike = !c.strike;
  const KvByteReader r(p, size_t(n));
  if ((flags & 2) && n > 5) c.font = r.le16At(4);
  if ((flags & 4) && n > 7) c.hps = r.le16At(6);
  if ((flags & 1) && n > 9) c.ico = p[9] & 31;
  if ((flags & 8) && n > 9) c.kul = p[9] >> 5;
  if ((flags & 0x10) && n > 10) {
    int pos = p[10];
    c.iss = pos == 0 ? 0 : (pos & 0x80 ? 2 : 1);
  }
  // A CHPX that reaches the picture field carries the picture's 24-bit position;
  // bytes past the CHPX count as 0.
  if (n >= 15) {
    long at = 0;
    for (int k = 0; k < 3; k++)
      if (14 + k < n) at |= long(p[14 + k]) << (8 * k);
    c.picture = at;
  }
}

}  // namespace

void ApplyChpx(Chp& c, const Chp& style, const uint8_t* p, int64_t n) {
  if (Generation == Gen::Word2) applyChpx2(c, p, n);
  else ApplyChpSprms(c, style, p, n);
}

bool LoadStyles(const Range& r) {
  Styles.assign(Generation == Gen::Word6 ? kMaxStyles : kMaxStyles2, Style{});
  if (r.lcb <= 0) {
    Styles[0].name = "Normal";
    Styles[0].paragraph = true;
    return true;
  }
  if (!Within(r.fc, r.lcb)) return ReportError(VD_ERR_READ), false;
  return Generation == Gen::Word6 ? loadStyles6(r) : loadStyles2(r);
}

namespace {

// A style's resolved properties on its base's.
void resolve(int istd) {
  Style& s = Styles[size_t(istd)];
  const Style* b = s.base >= 0 && s.base != istd ? StyleAt(s.base) : nullptr;
  if (b) {
    s.pap = b->pap;
    s.chp = b->chp;
  } else {
    Chp c;
    c.font = gDefaultFont;
    c.hps = 20;
    s.chp = c;
    s.pap = Pap{};
    if (Generation == Gen::Word2) defaultStyle2(s, istd);
  }
  s.pap.istd = istd;
  Chp base = s.chp;
  if (Generation == Gen::Word2) {
    if (!s.papx.empty() && s.papx.size() > 7) ApplyPapSprms(s.pap, s.papx.data() + 7, int64_t(s.papx.size()) - 7, true);
    applyChpx2(s.chp, s.chpx.data(), int64_t(s.chpx.size()));
  } else {
    ApplyPapSprms(s.pap, s.papx.data(), int64_t(s.papx.size()), true);
    ApplyChpSprms(s.chp, base, s.chpx.data(), int64_t(s.chpx.size()));
  }
  s.pap.istd = istd;
}

void defineOne(int istd) {
  Style& s = Styles[size_t(istd)];
  resolve(istd);
  s.defined = true;
  vdrl::PutSControl(FORMDEF, s.name.c_str());
  StyleDef = 1;
  WritePap(s.pap, true);
  WriteChp(s.chp);
  InitPara();
  vdrl::PutBControl(FORMDEF, 0);
  StyleDef = 0;
  KillIndents();
}

}  // namespace

void DefineStyles() {
  InStyleDefs = true;
  int n = int(Styles.size());
  std::vector<bool> done(size_t(n), false);
  auto named = [&](int i) { return Styles[size_t(i)].paragraph && !Styles[size_t(i)].name.empty(); };
  bool left = false;
  for (int i = 0; i < n; i++) {
    const Style& s = Styles[size_t(i)];
    bool hasBase = s.base >= 0 && s.base != i && s.base < n;
    if (!named(i)) {
      done[size_t(i)] = true;
      resolve(i);
    } else if (!hasBase) {
      defineOne(i);
      done[size_t(i)] = true;
    } else {
      left = true;
    }
  }
  for (int pass = 1; left && !ErrType; pass++) {
    if (pass >= n) {
      ReportError(VD_ERR_READ);
      break;
    }
    left = false;
    bool progress = false;
    for (int i = 0; i < n; i++) {
      if (done[size_t(i)]) continue;
      if (done[size_t(Styles[size_t(i)].base)]) {
        defineOne(i);
        done[size_t(i)] = true;
        progress = true;
      } else {
        left = true;
      }
    }
    if (left && !progress) {
      ReportError(VD_ERR_READ);
      break;
    }
  }
  InStyleDefs = false;
  StylesWritten = true;
}

// ---- Writers ----
namespace {
// The size's state for a run in font (the size in hundredths of a point and the
// tab column width it gives); false for none (nothing changes).
bool sizeOf(int hps, const Font& font, int& size, int& tabColWid) {
  size = hps * 50;
  if (size <= 0) return false;
  tabColWid = (size / 1000) * (font.fixedPitch ? 144 : 86);
  if (tabColWid <= 0) tabColWid = 86;
  return true;
}
}  // namespace

void WritePtSize(int hps) {
  int size = 0, tabColWid = 0;
  if (!sizeOf(hps, FontAt(CurFont), size, tabColWid)) return;
  CurPtSize = size;
  TabColWid = tabColWid;
  vdrl::PutIControl(FONTSIZE, size);
}

void MakeChpLook(const Chp& c, ChpLook& k) {
  k.chp = c;
  if (!sizeOf(c.hps, FontAt(c.font), k.size, k.tabColWid)) k.size = k.tabColWid = 0;
  k.underKind = !c.kul ? 0 : c.kul == 3 ? 2 : c.kul == 4 ? 3 : 1;
  k.hidden = c.hidden || c.fldVanish;
  k.plain = PlainChp(c);
  k.symbolic = Generation == Gen::Word6 && FontAt(c.font).symbol;
  k.boldAttr = c.bold ? 2 : 0;
  k.superscript = c.iss == 1;
  k.subscript = c.iss == 2;
  k.state = ~0u;
}

namespace {
// The state a run's records hang on: a format definition, an open hidden block,
// and an underline of the run's kind already on.
enum : unsigned { kInStyleDef = 1, kHiddenBefore = 2, kUnderlineOn = 4 };
// Kept with the state of a look whose records are too long for the fixed copy,
// so that no state asked for matches it.
constexpr unsigned kLongRecords = 8;
constexpr size_t kShortLook = 96;

// The FONTNAME record of font ftc, made at `at`; its length. The stream carries a
// font number in one byte (a longer argument is read as a name), so a font past
// 255 that the table does not name cannot be written as itself, and its low byte
// would name another font: the run is written in the document's default font and
// the loss is noted.
size_t makeFontRecord(uint8_t* at, int ftc) {
  const Font& f = FontAt(ftc);
  if (f.recordLength) {
    memcpy(at, f.record, f.recordLength);
    return f.recordLength;
  }
  if (!f.name.empty()) return VdRecordBlock::makeText(at, FONTNAME, f.name.data(), f.name.size());
  if (ftc >= 0 && ftc <= 0xFF) return VdRecordBlock::makeNumber(at, FONTNAME, uint32_t(ftc), 1);
  ReportLoss("A run is in a font numbered past 255 that the font table does not name: it is written in the "
             "document's default font.\n");
  const int fallback = DefaultFont();
  const bool writable = !FontName(fallback).empty() || (fallback >= 0 && fallback <= 0xFF);
  return makeFontRecord(at, writable ? fallback : 0);
}

// The records of look k for that state, made in its bytes.
void makeRecords(ChpLook& k, unsigned state) {
  const Chp& c = k.chp;
  uint8_t* at = k.made;
  at += makeFontRecord(at, c.font);
  if (k.size) at += VdRecordBlock::makeNumber(at, FONTSIZE, uint32_t(k.size), 2);
  // Bold, italic and strike are always written, bold first: its record still
  // carries the italic state of the run before (set as it goes out).
  const uint32_t bold = c.bold ? 2u : 0u;
  k.attrAt = size_t(at - k.made) + 3;
  at += VdRecordBlock::makeNumber(at, FONTATTR, bold, 1);
  at += VdRecordBlock::makeNumber(at, FONTATTR, (c.italic ? 1u : 0u) | bold, 1);
  at += VdRecordBlock::makeNumber(at, STRIKOUT, c.strike ? uint32_t(StrikeChar) : 0u, 1);
  if (!(state & kInStyleDef)) {
    if (k.hidden && !(state & kHiddenBefore)) at += VdRecordBlock::makeNumber(at, HIDE_BLK, 2, 1);
    else if (!k.hidden && (state & kHiddenBefore)) at += VdRecordBlock::makeNumber(at, HIDE_BLK, 0, 1);
  }
  if (!k.underKind) at += VdRecordBlock::makeNumber(at, UNDERSCR, 0, 1);
  else if (!(state & kUnderlineOn)) at += VdRecordBlock::makeNumber(at, UNDERSCR, uint32_t(k.underKind), 1);
  at += VdRecordBlock::makeNumber(at, COLOR, uint32_t(colorOf(c.ico)) | 0x44000000u, 4);
  // The script is always written: 0 none, 2 superscript, 3 subscript.
  at += VdRecordBlock::makeNumber(at, SUPERSUB, c.iss == 1 ? 2u : c.iss == 2 ? 3u : 0u, 1);
  k.madeLength = size_t(at - k.made);
  k.state = state | (k.madeLength > kShortLook ? kLongRecords : 0u);
}
}  // namespace

namespace {
// The attribute states after look k's records for state went out, as the
// attribute writers would set them.
inline void setChpStates(const ChpLook& k, unsigned state) {
  const Chp& c = k.chp;
  CurFont = c.font;
  if (k.size) CurPtSize = k.size, TabColWid = k.tabColWid;
  Bold = c.bold;
  Italic = c.italic;
  StrikeOut = c.strike;
  if (!(state & kInStyleDef)) {
    if (k.hidden && !(state & kHiddenBefore)) gHiddenOpen = gHiddenSeen = true;
    else if (!k.hidden && (state & kHiddenBefore)) gHiddenOpen = false;
  }
  if (!k.underKind) {
    UnderScore = 0;
    gLastUnderKind = -1;
  } else if (!(state & kUnderlineOn)) {
    UnderLine = k.underKind;
    UnderScore = 1;
    gLastUnderKind = k.underKind;
  }
  SuperScript = k.superscript;
  SubScript = k.subscript;
}

// Look k's records as one fixed copy, the attribute byte set in the copy after
// it (a copy read over a byte just stored waits for it); the bytes past the
// records are the next ones' to cover.
inline void copyLook(const ChpLook& k, uint8_t attr) {
  uint8_t* out = OutBuf + OWrite;
  memcpy(out, k.made, kShortLook);
  out[k.attrAt] = attr;
  OWrite += long(k.madeLength);
}

// A look whose records are to be made for this state, after an open Unicode
// run, or not taking the fixed copy.
[[gnu::noinline]] void writeChpLookAnew(ChpLook& k, unsigned state, uint8_t attr) {
  if (state != (k.state & ~kLongRecords)) makeRecords(k, state);
  if (UnicodeStart) StopUnicode();
  if (k.madeLength <= kShortLook && VdOutFits(long(kShortLook))) {
    copyLook(k, attr);
  } else {
    k.made[k.attrAt] = attr;
    PutOutBytes(k.made, k.madeLength);
  }
  setChpStates(k, state);
}
}  // namespace

void WriteChpLook(ChpLook& k) {
  const bool underlineOn = k.underKind && UnderScore && gLastUnderKind == k.underKind;
  const unsigned state =
      (StyleDef ? kInStyleDef : 0u) | (gHiddenOpen ? kHiddenBefore : 0u) | (underlineOn ? kUnderlineOn : 0u);
  const uint8_t attr = uint8_t((Italic ? 1 : 0) | k.boldAttr);
  // The records go out as one block, as a record writer would write them: an
  // open Unicode run closed first. Most take a fixed copy of records made for
  // the state before; anything else is done out of line, so that this path
  // calls nothing.
  if (state != k.state || UnicodeStart || !VdOutFits(long(kShortLook))) [[unlikely]]
    return writeChpLookAnew(k, state, attr);
  copyLook(k, attr);
  setChpStates(k, state);
}

void WriteChp(const Chp& c) {
  ChpLook look;
  MakeChpLook(c, look);
  WriteChpLook(look);
}

bool HiddenOpen() { return gHiddenOpen; }
void CloseHidden() {
  if (gHiddenOpen) vdrl::PutBControl(HIDE_BLK, 0);
  gHiddenOpen = false;
}

namespace {

void putNewTabs(const std::vector<Tab>& tabs) {
  for (int i = 0; i <= kVdTabStops; i++) TabArray[i] = VdTabStop{0, 0, 0};
  int n = 0;
  for (const Tab& t : tabs) {
    if (n >= kVdTabStops) break;
    if (t.pos <= 0 && Generation == Gen::Word6) continue;
    static constexpr int kKind[8] = {TABLEFT, TABCENTR, TABRIGHT, TABDECIM, TABCENTR, TABLEFT, TABLEFT, TABLEFT};
    static constexpr int kFill[8] = {0, '.', '-', '_', 0, 0, 0, 0};
    ++n;
    TabArray[n] = VdTabStop{kFill[(t.desc >> 3) & 7], t.pos, kKind[t.desc & 7]};
  }
  if (n < kVdTabStops) PadOutTabs(n + 1);
  SetTabs();
}

bool sameTabs(const std::vector<Tab>& a, const std::vector<Tab>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].pos != b[i].pos || a[i].desc != b[i].desc) return false;
  return true;
}

// Word shading pattern -> the kit's patterns.
constexpr int kPatternMap[63] = {0,  17, 14, 14, 15, 15, 16, 16, 18, 18, 19, 19, 20, 20, 6,  5,  1,  2,  7,  7,  6,
                                 5,  3,  4,  8,  8,  14, 14, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 18, 18, 18, 18,
                                 18, 18, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 0,  0,  0,  0,  0,  0,  0,  0,  0};
constexpr int kPatternMapXF[63] = {13, 0,  12, 11, 9,  8,  7,  6,  5,  4,  3,  2,  2,  1,  18, 20, 24, 22, 14, 16, 19,
                                   21, 25, 23, 15, 17, 10, 10, 10, 10, 10, 7,  7,  7,  7,  6,  6,  6,  6,  5,  5,  5,
                                   4,  4,  4,  3,  3,  3,  2,  2,  2,  2,  2,  2,  0,  0,  0,  0,  0,  0,  0,  0,  0};

}  // namespace

int PatternOf(int word) { return word >= 0 && word < 63 ? kPatternMap[word] : 0; }
int PatternXfOf(int word) { return word >= 0 && word < 63 ? kPatternMapXF[word] : 0; }

namespace {

void writeBorders(const Pap& p) {
  int pat = p.pattern >= 0 && p.pattern < 63 ? p.pattern : 0;
  vdrl::PutBControl(OBJ_BORD, 1);
  vdrl::PutBControl(B_SHADOW, (p.brc[2] >> 5) & 1);
  vdrl::PutBControl(B_FLAGS, 3);
  vdrl::PutBControl(PATTERN, kPatternMap[pat]);
  vdrl::PutExtBControl(XFPATTRN, kPatternMapXF[pat]);
  vdrl::PutLControl(COLOR, long(uint32_t(colorOf(p.fill)) | 0x41000000u));
  vdrl::PutLControl(COLOR, long(uint32_t(colorOf(p.back)) + 0x48000000u));
  for (int side = 0; side < 5; side++) {
    uint16_t b = p.brc[side];
    if (side == 4 && !b) break;
    vdrl::PutBControl(B_TYPE, side == 4 ? 1 : side + 2);
    int width = b & 7, type = (b >> 3) & 3;
    int style = !type ? 6 : type == 3 ? 8 : width == 6 ? 10 : width == 7 ? 9 : 7;
    vdrl::PutBControl(B_TYPE, style);
    for (int k = 0; k < (type == 3 ? 3 : 1); k++) vdrl::PutIControl(GRTHICK, width * 6);
    vdrl::PutLControl(COLOR, long(uint32_t(colorOf((b >> 6) & 31)) | 0x42000000u));
    vdrl::PutBControl(B_TYPE, 0);
  }
  vdrl::PutBControl(OBJ_BORD, 0);
}

}  // namespace

void TabsSetBack() { gLastPapSet = false; }

void WritePap(const Pap& p, bool inStyle) {
  const char* name = nullptr;
  if (!inStyle && StylesWritten) {
    const Style* s = StyleAt(p.istd);
    name = s && !s->name.empty() ? s->name.c_str() : Styles.empty() ? "Normal" : Styles[0].name.c_str();
  }
  // Indents: the paragraph start writes their records.
  Rindent = p.dxaRight >= 0 && p.dxaRight < 32768 ? p.dxaRight : 0;
  Lindent = p.dxaLeft >= 0 && p.dxaLeft < 32768 ? p.dxaLeft : 0;
  if (p.dxaLeft1 == 0) Pindent = Hindent = 0;
  else if (p.dxaLeft1 < 0) Hindent = -p.dxaLeft1, Pindent = 0;
  else Pindent = p.dxaLeft1, Hindent = 0;
  if (Pindent) Pindent += Lindent;
  SetLastCol();
  int line = Generation == Gen::Word2 && p.dyaLine < 0 ? -p.dyaLine : p.dyaLine;
  if (line < 1) line = CurPtSize / 100 * 20;
  LineSpacing = line;
  static constexpr int kAlign[4] = {0, 2, 1, 3};
  Alignment = kAlign[p.jc & 3];
  {
    // The style's name, the spacing and the alignment go out as one block.
    const size_t length = name ? strlen(name) : 0;
    VdRecordBlock out(4 + std::min<size_t>(length, 255) + 3 * 5 + 4);
    if (name) out.text(FORMCALL, name, length);
    out.number(NORMLSPC, uint32_t(line), 2);
    if (!p.inTable) {
      out.number(BEGBLSPC, uint32_t(p.dyaBefore), 2);
      out.number(ENDBLSPC, uint32_t(p.dyaAfter), 2);
    }
    out.number(ALIGNTYP, uint32_t(Alignment), 1);
  }
  if (!p.inTable && (p.fill || p.pattern || p.borders)) writeBorders(p);
  if (!gLastPapSet || !sameTabs(p.tabs, gLastTabs)) {
    putNewTabs(p.tabs);
    gLastTabs = p.tabs;
  } else if (StylesWritten && !inStyle) {
    SetTabsAgain();  // the reader sets stops only in putNewTabs, which ends with SetTabs
  }
  gLastPapSet = true;
}

}  // namespace ww
