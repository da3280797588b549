// The table sprms of a row's last paragraph: cell boundaries, cell borders and
// shading, and the row's own settings, into the paragraph's row record.
#include <algorithm>
#include <cstring>

#include "kvbytes.h"
#include "w6global.h"
#include "w6pap.h"

namespace {

// Each table sprm reads its operand through a bounded reader over the operand's
// bytes: a field the operand cuts short (a cell count past its boundaries, say)
// ends the reading as confused, the way a record read past its bounds does.
using Operand = KvByteReader;

constexpr uint32_t kTableBorderBits[6] = {0x01, 0x02, 0x08, 0x04, 0x40, 0x20};

TAP& rowOf(PAP* pap) {
  if (!pap->hasTap) {
    pap->hasTap = 1;
    pap->tap = TAP{};
  }
  return pap->tap;
}

void cellBorder(TC& tc, int side, BRC brc) {
  tc.flags = static_cast<uint16_t>(tc.flags | (side << TC_MASK_SHIFT));
  switch (side) {
    case TC_TOP: tc.brcTop = brc; break;
    case TC_LEFT: tc.brcLeft = brc; break;
    case TC_BOTTOM: tc.brcBottom = brc; break;
    default: tc.brcRight = brc; break;
  }
}

// A row definition: the boundaries, then each cell's flags and borders; the
// cells past the record's 32 are read over and not kept.
void defineRow(TAP& t, Operand& o, bool word97) {
  int itcMac = static_cast<int>(o.u8());
  t.itcMac = static_cast<int16_t>(std::min(itcMac, TAP_MAX_CELLS));
  for (int i = 0; i <= itcMac; ++i) {
    int16_t v = static_cast<int16_t>(o.le16());
    if (i <= TAP_MAX_CELLS) t.rgdxaCenter[i] = static_cast<int16_t>(t.rgdxaCenter[i] + v);
  }
  static constexpr int sides[4] = {TC_TOP, TC_LEFT, TC_BOTTOM, TC_RIGHT};
  for (int i = 0; i < itcMac && o.remaining() > (word97 ? 0 : 1); ++i) {
    TC scratch{};
    TC& tc = i < TAP_MAX_CELLS ? t.rgtc[i] : scratch;
    tc.flags = static_cast<uint16_t>((tc.flags & ~3u) | (o.le16() & 3u));
    if (word97) {
      o.le16();
      for (int side : sides) {
        uint32_t v = o.le32();
        if (v) cellBorder(tc, side, v != 0xFFFFFFFFu ? W8BrcOf(v) : BRC{});
      }
    } else {
      for (int side : sides) {
        unsigned v = side == TC_RIGHT && o.remaining() == 2 ? o.u8() : o.le16();
        if (v) cellBorder(tc, side, v != 0xFFFF ? W6BrcOf(v) : BRC{});
      }
    }
  }
}

void tableBorders(FilterGlobal* g, TAP& t, Operand& o, bool word97) {
  if (word97) o.u8();
  for (int i = 0; i < 6; ++i) {
    if (word97) {
      unsigned a = o.le16(), b = o.le16();
      BRC brc = t.rgbrcTable[i];
      if (a && a != 0xFFFF) {
        g->tableBorderMasks[i] |= kTableBorderBits[i];
        brc.width = static_cast<uint8_t>(a & 0xFF);
        brc.type = static_cast<uint8_t>(a >> 8);
      }
      if (b && b != 0xFFFF) {
        brc.ico = static_cast<uint8_t>(b & 0xFF);
        brc.space = static_cast<uint8_t>((b >> 8) & 0x7F);
      }
      t.rgbrcTable[i] = brc;
    } else {
      unsigned v = o.le16();
      if (v) {
        g->tableBorderMasks[i] |= kTableBorderBits[i];
        t.rgbrcTable[i] = W6BrcOf(v);
      }
    }
  }
}

// sprmTSetBrc; false when the Word 97 walk must stop.
bool setCellBorders(TAP& t, Operand& o, bool word97) {
  if (word97) o.u8();
  int first = static_cast<int>(o.u8()), lim = static_cast<int>(o.u8());
  unsigned sides = o.u8();
  BRC brc = word97 ? W8BrcOf(o.le32()) : W6BrcOf(o.le16());
  if (first >= t.itcMac || lim > t.itcMac) {
    Error(word97 ? "W8PapxPrl: itcMac error" : "W6PapxPrl: itcMac error");
    if (word97) return false;
  }
  static constexpr int bits[4] = {TC_TOP, TC_LEFT, TC_BOTTOM, TC_RIGHT};
  for (int i = first; i < lim && i < TAP_MAX_CELLS; ++i)
    for (int k = 0; k < 4; ++k)
      if (sides & (1u << k)) cellBorder(t.rgtc[i], bits[k], brc);
  return true;
}

void insertCells(TAP& t, Operand& o) {
  int at = static_cast<int>(o.u8()), ctc = static_cast<int>(o.u8());
  int16_t width = static_cast<int16_t>(o.le16());
  const int mac = t.itcMac;
  if (at > mac) at = mac;
  // Cells moved or added past the record's 32 are not kept.
  for (int i = std::min(mac - 1 + ctc, TAP_MAX_CELLS - 1); i >= at + ctc; --i) {
    t.rgdxaCenter[i] = static_cast<int16_t>(t.rgdxaCenter[i - ctc] + ctc * width);
    t.rgtc[i] = t.rgtc[i - ctc];
    t.rgshd[i] = t.rgshd[i - ctc];
  }
  for (int i = at; i < at + ctc && i < TAP_MAX_CELLS; ++i) {
    t.rgdxaCenter[i] = static_cast<int16_t>(i == 0 ? 0 : t.rgdxaCenter[i - 1] + width);
    t.rgtc[i] = TC{};
    t.rgshd[i] = 0;
  }
  t.itcMac = static_cast<int16_t>(std::min(mac + ctc, TAP_MAX_CELLS));
}

// sprmTDelete as the reader has always read it; false when the Word 97 walk stops.
bool deleteCells(TAP& t, Operand& o, bool word97) {
  int count = static_cast<int>(o.u8()), from = static_cast<int>(o.u8());
  if (!count) return true;
  if (count + from > t.itcMac) {
    Error(word97 ? "W8PapxPrl: sprmTDelete error" : "W6PapxPrl: sprmTDelete error");
    return !word97;
  }
  for (int i = from; i + count < TAP_MAX_CELLS && i < t.itcMac; ++i) {
    t.rgdxaCenter[i] = t.rgdxaCenter[i + count];
    t.rgtc[i] = t.rgtc[i + count];
    t.rgshd[i] = t.rgshd[i + count];
  }
  return true;
}

void shadings(TAP& t, Operand& o) {
  int count = static_cast<int>(o.u8()) / 2;
  for (int i = 0; i < count && i < TAP_MAX_CELLS; ++i) t.rgshd[i] = static_cast<uint16_t>(o.le16());
}

// One table sprm by its Word 6/95 code; false when the walk must stop.
bool applyTable(FilterGlobal* g, TAP& t, int code, Operand& o, bool word97) {
  switch (code) {
    case 182: t.jc = static_cast<uint16_t>(o.le16() & 0xFF); break;
    case 183:
      t.leftAdjust = static_cast<int16_t>(t.leftAdjust + static_cast<int16_t>(o.le16()) - t.rgdxaCenter[0] - t.dxaGapHalf);
      break;
    case 184: {
      const int16_t v = static_cast<int16_t>(o.le16());
      // Word 97 moves the first boundary by the change; Word 6/95 adds to the
      // left adjustment.
      if (word97) t.rgdxaCenter[0] = static_cast<int16_t>(t.rgdxaCenter[0] + t.dxaGapHalf - v);
      else t.leftAdjust = static_cast<int16_t>(t.leftAdjust + v);
      t.dxaGapHalf = static_cast<uint16_t>(v);
      break;
    }
    case 185: t.fCantSplit = static_cast<uint8_t>(o.u8()); break;
    case 186: t.fTableHeader = static_cast<uint8_t>(o.u8()); break;
    case 187: tableBorders(g, t, o, word97); break;
    case 188: {
      const size_t cb = o.le16();
      if (!word97 && o.remaining() > cb) o.pushLimit(cb);
      defineRow(t, o, word97);
      break;
    }
    case 189: t.dyaRowHeight = static_cast<int16_t>(o.le16()); break;
    case 191: shadings(t, o); break;
    case 192: t.itl = static_cast<uint16_t>(o.le16()); break;
    case 193: return setCellBorders(t, o, word97);
    case 194: insertCells(t, o); break;
    case 195: return deleteCells(t, o, word97);
    case 196:
      // sprmTDxaCol, a Word 97 sprm only (Word 6/95 reads it over).
      if (word97) {
        const int first = static_cast<int>(o.u8()), lim = static_cast<int>(o.u8());
        const int16_t width = static_cast<int16_t>(o.le16());
        for (int i = first; i < lim && i < TAP_MAX_CELLS; ++i)
          t.rgdxaCenter[i + 1] = static_cast<int16_t>(t.rgdxaCenter[i] + width);
      }
      break;
    default: break;  // read over by its length
  }
  return true;
}

}  // namespace

bool W6TableSprm(FilterGlobal* g, PAP* pap, int code, const uint8_t* op, int n) {
  Operand o(op, static_cast<size_t>(std::max(n, 0)));
  return applyTable(g, rowOf(pap), code == 190 ? 188 : code == 196 ? 0 : code, o, false);
}

namespace {

// sprmTCellPadding and sprmTCellPaddingDefault: the cells from first to before
// lim, or the row, get the width for each side of the mask (top 1, left 2, bottom
// 4, right 8). Only a width in twips (its unit 3) is read; "none" and the others
// leave the sides as they were.
void cellPadding(TAP& t, Operand& o, bool row) {
  o.u8();
  const int first = o.u8(), lim = o.u8();
  const unsigned sides = o.u8(), unit = o.u8();
  const uint16_t width = static_cast<uint16_t>(o.le16());
  if (unit != 3) return;
  auto set = [&](uint8_t& mask, uint16_t* padding) {
    for (int side = 0; side < 4; ++side)
      if (sides & (1u << side)) {
        mask = static_cast<uint8_t>(mask | (1u << side));
        padding[side] = width;
      }
  };
  if (row) set(t.paddingSides, t.padding);
  else
    for (int i = first; i < lim && i < TAP_MAX_CELLS; ++i) set(t.rgtc[i].paddingSides, t.rgtc[i].padding);
}

}  // namespace

bool W8TableSprm(FilterGlobal* g, PAP* pap, int code, const uint8_t* op, int n) {
  if (code == 0xD632 || code == 0xD634) {
    Operand o(op, static_cast<size_t>(std::max(n, 0)));
    cellPadding(rowOf(pap), o, code == 0xD634);
    return true;
  }
  static const struct {
    uint16_t w97;
    uint8_t w6;
  } map[] = {{0x5400, 182}, {0x9601, 183}, {0x9602, 184}, {0x3403, 185}, {0x3404, 186}, {0xD605, 187},
             {0xD606, 188}, {0xD608, 188}, {0x9407, 189}, {0xD609, 191}, {0x740A, 192}, {0xD620, 193},
             {0x7621, 194}, {0x5622, 195}, {0x7623, 196}};
  int w6 = 0;
  for (const auto& m : map)
    if (m.w97 == code) w6 = m.w6;
  Operand o(op, static_cast<size_t>(std::max(n, 0)));
  return applyTable(g, rowOf(pap), w6, o, true);
}
