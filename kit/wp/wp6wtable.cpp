// Tables of the WordPerfect 6 writer: the table definition with its column
// definitions, a row code that also starts the row's first cell, a cell code
// for every further cell, and the line, border and fill style packets that
// the cells name. A line shared by two neighbouring cells, or by a cell and
// the table's frame, is written once: each cell's lines are compared with the
// lines already written around it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "towp6.h"
#include "vdkit.h"
#include "vif.h"
#include "wp6w.h"

// Turns the output manager's table calls into codes in the body and style packets in the prefix.
// OmInitializeTbl must come first: it writes the definition and seeds the remembered lines with
// the table's frame. A row start only sets a flag, and the first cell then writes the row code in
// place of a cell code. Starting a cell compares its lines with the remembered ones, and ending it
// stores them for its neighbours. Paragraph borders use the same line and fill packets, but have
// their own state.
const uint8_t wp6xFill[48] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                  0,    0,    0x04, 0x06, 0x05, 0x09, 0x08, 0x0B, 0x0A, 0x0D, 0x0C, 0x0F,
                                  0x0E, 0x11, 0x10, 0x12, 0x13, 0x12, 0x12, 0x14, 0x15, 0x16, 0x17, 0x18,
                                  0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x15, 0x1E, 0x10, 0x14, 0x01};
// Indexed by patterns 1 to 12, used when the extended pattern is 13. The table above serves
// extended patterns 14 to 47.
const uint8_t wp6Fill[13] = {0, 0x0C, 0x0D, 0x0E, 0x0F, 0x0A, 0x08, 0x07, 0x12, 0x17, 0x16, 0x1C, 0x1F};

namespace {

constexpr uint8_t kLinePacket = 0x42, kBorderPacket = 0x44, kFillPacket = 0x43;
// The manager keeps a cell's or the table's four lines in this order.
enum Side { TOP = 0, BOTTOM = 1, RIGHT = 2, LEFT = 3 };
// Position byte of a table aligned left (1), right (2) or centred (3).
constexpr uint8_t tblAlign[4] = {0, 1, 2, 3};
// Indexed by the style number from Owp6TblDefineBrdrLine. The name is also the search key, so
// lines of one style share it and are told apart by the data kept with the packet.
const char* const brdrLines[7] = {"ThinBrdrLine", "DblBrdrLine", "DashBrdrLine", "DotBrdrLine",
                                  "ThickBrdrLine", "XThickBrdrLine", "ThickDblBrdrLine"};

// This template and the next are patched in place for each line and keep the values of the line
// before. A field that varies must therefore be set on every path through Owp6TblCreateBrdrLine.
uint8_t singleLnPacket[29] = {0x00, 0x00, 0x19, 0x00, 0x04, 0x00, 0x00, 0x01, 0, 0, 0x11, 0x00, 0x00, 0, 0,
                        0x01, 0x0B, 0x00, 0x00, 0, 0, 0x10, 0x00, 0, 0, 0, 0x64, 0x00, 0};
uint8_t doubleLnPacket[42] = {0x00, 0x00, 0x26, 0x00, 0x04, 0x00, 0x00, 0x01, 0, 0, 0x1E, 0x00, 0x00, 0,
                        0, 0x02, 0x0B, 0x00, 0x00, 0, 0, 0x10, 0x00, 0, 0, 0, 0x64, 0x00,
                        0x00, 0x0B, 0x00, 0x00, 0, 0, 0x10, 0x00, 0, 0, 0, 0x64, 0x00, 0x00};
constexpr uint8_t noneLnPacket[29] = {0x00, 0x00, 0x19, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0B, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00};

// The last paragraph border written. inForce tells whether an ending code is still owed, and
// writtenAny whether `written` may be compared with the next border.
struct ParaBorderState {
  bool inForce = false;
  OmBorder written{};
  bool writtenAny = false;
} pb;

// wp6TblID and defaultLinePID last for the whole document; the other fields are set up again for
// each table. A defaultLinePID of 0 means the packet has not been made.
struct TableState {
  int32_t wp6TblID = 0;
  uint16_t defaultLinePID = 0;
  OmTblBorder prevBdrs[kOmTblColumns][4] = {};  // the lines last written round each column
  bool prevReady = false;
  bool rowPending = false;  // a row began: its code waits for its first cell
} tw;

void Put16(uint8_t* at, unsigned v) {
  at[0] = uint8_t(v & 0xFF);
  at[1] = uint8_t(v >> 8 & 0xFF);
}

// Compares field by field, so padding bytes in the struct cannot make equal lines look different.
bool SameLine(const OmTblBorder& a, const OmTblBorder& b) {
  return a.type == b.type && a.thickness == b.thickness && a.pattern == b.pattern && a.xpattern == b.xpattern &&
         memcmp(a.colour, b.colour, 3) == 0;
}

// Adds a shared packet whose data was just written on the packet channel;
// `keep` (malloc'd, owned by the packet) is its copy of what it was made for.
uint16_t AddShared(uint8_t type, uint32_t size, const char* name, uint8_t* keep) {
  return Owp6hAddUsedPacket(type, size, 9, name, keep, om.channels.current);
}

void DefaultLine() {
  // Made once; later tables and borders name the same packet.
  if (tw.defaultLinePID) return;
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  Om_PutOutBlock(29, noneLnPacket);
  tw.defaultLinePID = AddShared(kLinePacket, 29, "Default_Line_Style", nullptr);
  Om_SetOutFile(back, nullptr);
}

uint16_t Owp6TblCreateBrdrLine(const OmTblBorder& line, int style) {
  // Allocated before a byte is written: giving up later would leave bytes on the channel without a
  // record, and the offsets of the packets after them would be wrong.
  auto* keep = static_cast<uint8_t*>(malloc(sizeof line));
  if (!keep) {
    ReportError(22);
    return 0;
  }
  memcpy(keep, &line, sizeof line);
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  bool dbl = line.type == 8;
  uint8_t* t = dbl ? doubleLnPacket : singleLnPacket;
  int thick = 0x10;
  if (dbl) {
    bool thin = line.thickness < 24;
    Put16(t + 8, thin ? 0xFFFF : 0xFFF5);
    Put16(t + 13, thin ? 0x30 : 0x50);
    Put16(t + 19, thin ? 0x10 : 0x20);
    Put16(t + 32, thin ? 0x10 : 0x20);
  } else {
    // Types 9 and 10 keep the thickness value 0x10 whatever their thickness.
    if (line.type == 9) t[28] = 4, Put16(t + 8, 0xFFFE);
    else if (line.type == 10) t[28] = 5, Put16(t + 8, 0xFFFD);
    else {
      t[28] = 0;
      // The limits must match the style choice in Owp6TblDefineBrdrLine. A thickness of 30 gives
      // ThickBrdrLine there, and 0xFFF6 with 0x20 here.
      if (line.thickness > 39) Put16(t + 8, 0xFFFC), thick = 0x50;
      else if (line.thickness >= 24) Put16(t + 8, 0xFFF6), thick = 0x20;
      else Put16(t + 8, 0);
    }
    Put16(t + 13, unsigned(thick));
    Put16(t + 19, unsigned(thick));
  }
  memcpy(t + 23, line.colour, 3);
  // The double line's template has a second colour, 13 bytes after the first.
  if (dbl) memcpy(t + 36, line.colour, 3);
  int size = dbl ? 42 : 29;
  Om_PutOutBlock(size, t);
  uint16_t id = AddShared(kLinePacket, uint32_t(size), brdrLines[style], keep);
  Om_SetOutFile(back, nullptr);
  return id;
}

// Type 6 stands for no line. Pattern 13 rules a line out here but not in Counts, which decides
// whether a cell names a line packet.
bool RealLine(const OmTblBorder& l) { return l.type != 6 && l.thickness != 0 && l.pattern != 13; }
bool Counts(const OmTblBorder& l) { return l.type != 6 && l.thickness != 0; }

uint16_t Owp6TblDefineBrdrLine(const OmTblBorder& line) {
  // An ID of 0 tells the callers that there is no line to name; it also keeps unknown types away
  // from the switch.
  if (line.type < 7 || line.type > 10 || line.thickness == 0) return 0;
  int style = 0;
  switch (line.type) {
    case 7: style = line.thickness < 24 ? 0 : line.thickness < 40 ? 4 : 5; break;
    case 8: style = line.thickness < 24 ? 1 : 6; break;
    case 9: style = 2; break;
    case 10: style = 3; break;
  }
  // The search goes on from the list's position, so the loop may not walk the list itself.
  // Owp6hPacketId does walk it, but is called only when the loop is being left.
  for (Wp6Packet* p = Owp6hPacketSearch(brdrLines[style], kLinePacket); p;
       p = Owp6hPacketSearchNext(brdrLines[style], kLinePacket)) {
    OmTblBorder kept;
    // A packet without kept data cannot be compared.
    if (!p->data) continue;
    memcpy(&kept, p->data, sizeof kept);
    if (memcmp(&kept, &line, sizeof kept) == 0 || SameLine(kept, line)) {
      ++p->useCount;
      return uint16_t(Owp6hPacketId(p));
    }
  }
  return Owp6TblCreateBrdrLine(line, style);
}

uint16_t Owp6TblDefineBorder(const char* name) {
  // Comes first because the border packet holds the default line's ID four times.
  DefaultLine();
  // The name alone decides here, as the contents do not depend on the caller. The cell and
  // paragraph codes name their real lines separately.
  if (Wp6Packet* p = Owp6hPacketSearch(name, kBorderPacket)) {
    ++p->useCount;
    return uint16_t(Owp6hPacketId(p));
  }
  uint8_t borderPacket[51] = {};
  Put16(borderPacket, 4);
  for (int i = 0; i < 4; ++i) Put16(borderPacket + 2 + 2 * i, tw.defaultLinePID);
  constexpr uint8_t kMiddle[10] = {0x27, 0x00, 0x04, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0x0F, 0x00};
  memcpy(borderPacket + 10, kMiddle, 10);
  borderPacket[43] = borderPacket[48] = 0x64;
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  Om_PutOutBlock(51, borderPacket);
  uint16_t id = AddShared(kBorderPacket, 51, name, nullptr);
  Om_SetOutFile(back, nullptr);
  return id;
}

// Builds the packet first and then looks for an identical one, so two pattern numbers that give
// the same bytes share a packet. An extended pattern other than 13 takes precedence over the plain
// one.
uint16_t Owp6CreateFill(uint8_t pattern, uint8_t xpattern, const uint8_t* fore, const uint8_t* backColour) {
  uint8_t fillPacket[26] = {0x00, 0x00, 0x16, 0x00, 0x04, 0x00, 0x00, 0x00, 0, 0, 0x0E, 0x00, 0x00,
                   0,    0,    0,    0x64, 0,    0,    0,    0x64, 0,    0x02, 0x00, 0x00, 0};
  unsigned style = 0;
  uint8_t fillPattern = 0;
  uint8_t x = xpattern;
  if (x != 13) {
    if (x == 0) style = 0xFFF7;
    else if (x <= 6) style = 0xFFF7 + x;
    else if (x <= 8) style = 0xFFFE;
    else if (x <= 10) style = 0xFFFF;
    else if (x <= 12) style = 0;
    else if (x >= 48 && x <= 53) style = 0xFFFD;
    else if (x < 48) style = 0xFFF7, fillPattern = wp6xFill[x];
  } else if (pattern >= 1 && pattern <= 12) {
    style = 0xFFF7, fillPattern = wp6Fill[pattern];
  } else {
    switch (pattern) {
      case 15: style = 0xFFFF; break;
      case 16: style = 0xFFFE; break;
      case 17: style = 0xFFF7; break;
      case 18: style = 0xFFFC; break;
      case 19: style = 0xFFFA; break;
      case 20: style = 0xFFF9; break;
      default: style = 0; break;
    }
  }
  Put16(fillPacket + 8, style);
  fillPacket[25] = fillPattern;
  memcpy(fillPacket + 13, fore, 3);
  memcpy(fillPacket + 17, backColour, 3);
  for (Wp6Packet* p = Owp6hPacketSearch("Fill", kFillPacket); p; p = Owp6hPacketSearchNext("Fill", kFillPacket))
    if (p->data && memcmp(p->data, fillPacket, 26) == 0) {
      ++p->useCount;
      return uint16_t(Owp6hPacketId(p));
    }
  // Kept for later comparisons, because the packet's own bytes are on the channel and not in
  // memory. As with lines, it is allocated before the bytes are written.
  auto* keep = static_cast<uint8_t*>(malloc(26));
  if (!keep) {
    ReportError(22);
    return 0;
  }
  memcpy(keep, fillPacket, 26);
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  Om_PutOutBlock(26, fillPacket);
  uint16_t id = AddShared(kFillPacket, 26, "Fill", keep);
  Om_SetOutFile(back, nullptr);
  return id;
}

uint16_t Owp6DefineFill(uint8_t pattern, uint8_t xpattern, const uint8_t* fore, const uint8_t* back) {
  // Both patterns say that there is no fill, and the 0 makes the callers leave the fill out.
  if ((xpattern == 13 || xpattern == 0) && (pattern == 0 || pattern == 13)) return 0;
  return Owp6CreateFill(pattern, xpattern, fore, back);
}

// The percentage written next to the fill colour: extended pattern 3 gives 70. Values without an
// entry give 100.
int Owp6TblGetShade(uint8_t pattern, uint8_t xpattern) {
  if (xpattern != 13) {
    static constexpr uint8_t kShade[13] = {100, 90, 80, 70, 60, 50, 40, 30, 25, 20, 15, 10, 5};
    return xpattern >= 1 && xpattern <= 12 ? kShade[xpattern] : 100;
  }
  switch (pattern) {
    case 14: return 14;
    case 15: return 28;
    case 16: return 40;
    case 18: return 50;
    case 19: return 68;
    case 20: return 82;
  }
  return 100;
}

OmTblBorder NoLine() {
  OmTblBorder l{};
  l.type = 6;
  return l;
}

// Has three uses. Null forgets the lines, the first call after that takes the table's frame, and
// later calls take the lines of the cell just ended. It works on om.table, so without a current
// table nothing is stored.
void Owp6TblSavePrevBrdr(const OmTblBorder* l, int col) {
  const OmTable* t = om.table;
  if (!l) {
    tw.prevReady = false;
    return;
  }
  if (col >= kOmTblColumns || !t) return;
  int last = std::min(t->columns, kOmTblColumns) - 1;
  if (!tw.prevReady) {
    for (int c = 0; c <= last; ++c) {
      // The table's top line stands in as the bottom of a row above, so cells of the first row are
      // compared with the frame.
      tw.prevBdrs[c][TOP] = tw.prevBdrs[c][BOTTOM] = l[TOP];
      tw.prevBdrs[c][LEFT] = NoLine();
      tw.prevBdrs[c][RIGHT] = c == last ? l[RIGHT] : NoLine();
    }
    tw.prevBdrs[0][LEFT] = l[LEFT];
    tw.prevReady = true;
    return;
  }
  tw.prevBdrs[col][TOP] = l[TOP];
  tw.prevBdrs[col][BOTTOM] = l[BOTTOM];
  // The outer left and right lines stay those of the table's frame, since the cells at the edges
  // of the later rows are compared with them too.
  if (col != 0) tw.prevBdrs[col][LEFT] = l[LEFT];
  if (col != last) tw.prevBdrs[col][RIGHT] = l[RIGHT];
  // A cell that spans columns stands above several cells of the next row, so its lines are stored
  // for each column it covers. With col 1 and a span of 3, that means columns 2 and 3 as well.
  for (int c = col + 1; c < col + t->hStraddle && c <= last; ++c) {
    tw.prevBdrs[c][LEFT] = l[LEFT];
    tw.prevBdrs[c][TOP] = l[TOP];
    tw.prevBdrs[c][BOTTOM] = l[BOTTOM];
    if (c != last) tw.prevBdrs[c][RIGHT] = l[RIGHT];
  }
}

// A cell line against the line written beside it: of the same kind, only
// what the written one lacks remains.
void Against(OmTblBorder& cell, const OmTblBorder& written) {
  if (!RealLine(cell) || !RealLine(written) || cell.type != written.type) return;
  cell.thickness = std::abs(cell.thickness - written.thickness);
  if (cell.thickness == 0) cell.pattern = 13;
}

// The left neighbour's lines must have been saved already, so cells have to come from left to
// right. Bottom lines are not reduced, and the row below is therefore compared with the full line.
void Owp6TblCompareWithPrevBrdr(OmTblBorder* l, int col) {
  const OmTable* t = om.table;
  if (col >= kOmTblColumns || !tw.prevReady) return;
  Against(l[TOP], tw.prevBdrs[col][BOTTOM]);
  Against(l[LEFT], col == 0 ? tw.prevBdrs[0][LEFT] : tw.prevBdrs[col - 1][RIGHT]);
  // Only a cell that reaches the last column shares the table's right line.
  int span = std::max(1, int(t->hStraddle));
  if (col + span >= t->columns) Against(l[RIGHT], t->borders[RIGHT]);
}

bool Continuation() { return om.modeFlags & OMM_REVISIT; }

// Must write exactly the bytes that Owp6Tbl_EOL counts: 9 for alignment, 4 for the span and 10 for
// the colours, or just the 4 of the span when the cell is revisited.
void Owp6TblEOLCellSubFns(int shade) {
  const OmTable* t = om.table;
  int col = std::clamp(t->currentColumn, 0, kOmTblColumns - 1);
  bool cont = Continuation();
  if (!cont) {
    int h = t->cellAlign[col];
    int v = t->cellVAlign[col];
    Om_PutOutCh(0x84);
    Om_PutOutCh(3);
    Om_PutOutCh(h == 1 ? 3 : h == 2 ? 2 : h == 3 ? 1 : h == 116 ? 5 : 0);
    // The cell's own value 4, 5 or 6 wins; otherwise bit 0x10 of the table's properties decides.
    Om_PutOutCh(v == 4 ? 0 : v == 5 ? 1 : v == 6 ? 2 : (t->props[1] & 0x10) ? 2 : 0);
    Om_PutOutShort(1, 0);
    Om_PutOutShort(1, 0);
    Om_PutOutCh(0x84);
  }
  // A cell that starts a span gives its number of columns, and a cell covered from the left gives
  // its distance with 0x80 set: 3 stays 0x03, while a straddleLeft of 2 becomes 0x82. A plain cell
  // that is revisited becomes 0x81.
  int span = t->hStraddle > 0 ? int(t->hStraddle) : t->straddleLeft > 0 ? (t->straddleLeft | 0x80) : 1;
  if (cont && (t->hStraddle > 0 || t->straddleLeft == 0)) span |= 0x80;
  int rows = int(t->vStraddle % 128);
  if (rows == 0) rows = 1;
  Om_PutOutCh(0x85);
  Om_PutOutCh(span & 0xFF);
  Om_PutOutCh(rows);
  Om_PutOutCh(0x85);
  if (!cont) {
    Om_PutOutCh(0x86);
    Om_PutOutBlock(3, t->shadeColour);
    Om_PutOutCh(shade);
    Om_PutOutBlock(3, t->shadeBack);
    Om_PutOutCh(100);
    Om_PutOutCh(0x86);
  }
}

// The row (11) or cell (10) code with the current cell's lines, fill and
// sub-functions.
void Owp6Tbl_EOL(int k) {
  OmTable* t = om.table;
  if (!t) return;
  int col = t->currentColumn;
  OmTblBorder* l = t->cellBorders;
  // Comes before the packets are defined, so that they are made for what remains of each line. It
  // changes t->cellBorders itself.
  Owp6TblCompareWithPrevBrdr(l, col);
  bool cont = Continuation();
  // A cell has 2 bytes plus the 23 of the sub-functions, and a row 5 more for its height block.
  // Revisited, these are 2 + 4 = 6 and 11.
  int d = k == 10 ? 25 : 30;
  if (cont) d = k == 10 ? 6 : 11;
  uint16_t ids[5] = {};
  int count = 0, shade = 100;
  if (!cont) {
    uint16_t right = Counts(l[RIGHT]) ? Owp6TblDefineBrdrLine(l[RIGHT]) : 0;
    uint16_t bottom = Counts(l[BOTTOM]) ? Owp6TblDefineBrdrLine(l[BOTTOM]) : 0;
    uint16_t left = Counts(l[LEFT]) ? Owp6TblDefineBrdrLine(l[LEFT]) : 0;
    uint16_t top = Counts(l[TOP]) ? Owp6TblDefineBrdrLine(l[TOP]) : 0;
    // The list ends at the last line in use, and unused places before it hold 0. A cell with just
    // a bottom line has count 3 and the IDs 0, 0, bottom. A fill takes the fifth place, so it
    // needs all five.
    count = Counts(l[RIGHT]) ? 4 : Counts(l[BOTTOM]) ? 3 : Counts(l[LEFT]) ? 2 : Counts(l[TOP]) ? 1 : 0;
    ids[0] = top, ids[1] = left, ids[2] = bottom, ids[3] = right;
    if (uint16_t fill = Owp6DefineFill(t->shadePattern, t->shadeXPattern, t->shadeColour, t->shadeBack)) {
      ids[4] = fill;
      count = 5;
      shade = Owp6TblGetShade(t->shadePattern, t->shadeXPattern);
    }
  }
  // The flag has to follow the count, because Wp6CodeBegin writes the IDs only when it is set.
  int flags = count ? 0x80 : 0;
  Wp6CodeBegin(0xD0, k, flags, d, ids, count);
  Om_PutOutShort(1, 0);
  if (k == 11) {
    Om_PutOutCh(0x80);
    Om_PutOutCh(((t->props[1] & 0xE0) ? 4 : 0) | (t->rowHeight ? 2 : 0));
    Om_PutOutShort(1, unsigned(t->rowHeight));
    Om_PutOutCh(0x80);
  }
  Owp6TblEOLCellSubFns(shade);
  Wp6CodeEnd(0xD0, flags, d, count);
}

}  // namespace

void Towp6::OmInitializeTbl(OmTable* t, long) {
  if (!t) return;
  // Clears the ready mark, so that the save further down takes the new frame and does not treat it
  // as a cell's lines.
  Owp6TblSavePrevBrdr(nullptr, 0);
  tw.rowPending = false;
  int back = om.channels.current;
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  // Tables are numbered from 1 through the document, and the number is the whole 2-byte packet.
  Om_PutOutShort(1, unsigned(++tw.wp6TblID));
  Wp6Packet* number = Owp6hAddPacket(0x66, 2, 0, nullptr, nullptr);
  Om_SetOutFile(back, nullptr);
  if (!number) {
    ReportError(22);
    return;
  }
  number->useCount = 1;
  uint16_t numberId = uint16_t(Owp6hPacketId(number));
  DefaultLine();
  Owp6TblSavePrevBrdr(t->borders, 0);
  uint16_t left = Owp6TblDefineBrdrLine(t->borders[LEFT]), right = Owp6TblDefineBrdrLine(t->borders[RIGHT]);
  uint16_t top = Owp6TblDefineBrdrLine(t->borders[TOP]), bottom = Owp6TblDefineBrdrLine(t->borders[BOTTOM]);
  uint16_t border = Owp6TblDefineBorder("transparent");
  // The table's name packet.
  char name[21];
  // Cuts the name to 20 characters, which with the closing zero fill the buffer.
  snprintf(name, sizeof name, "%.20s", t->name);
  uint32_t n = uint32_t(strlen(name));
  Om_SetOutFile(Owp6PacketChannel(), nullptr);
  // The size covers this short, the next one and the string with its end: for a name of 5
  // characters, 2 + 2 + 12 = 16.
  Om_PutOutShort(1, 2 * n + 6);
  Om_PutOutShort(1, 0);
  Owp6WriteWordString(name);
  Wp6Packet* named = Owp6hAddPacket(0x61, 2 * n + 6, 8, nullptr, nullptr);
  Om_SetOutFile(back, nullptr);
  if (!named) {
    ReportError(22);
    return;
  }
  named->useCount = 1;
  // The code refers to packets by place in this list, so the order is fixed; 0 fills the unused
  // fifth place.
  uint16_t ids[9] = {numberId, border, tw.defaultLinePID, uint16_t(Owp6hPacketId(named)), 0, left, right, top, bottom};
  Wp6CodeBegin(0xD4, 0x2A, 0x83, 18, ids, 9);
  Om_PutOutCh(0);
  int position = 0;
  long offset = 0;
  if (t->alignment >= 1 && t->alignment <= 3) {
    position = tblAlign[t->alignment];
  } else if (t->alignment == 0) {
    // A table without an alignment follows the indent of the text. With a margin of 1200 and a
    // left indent of 1800, it gets position 4 and offset 1800; with no indent beyond the margin,
    // it falls back to position 0.
    const OmIndents& in = om.currentFormat.indents;
    long margin = om.writtenPage.left;
    position = 4;
    if (in.leftEff > margin) offset = in.leftEff;
    else if (in.firstEff > margin) offset = in.firstEff;
    else position = 0;
  }
  Om_PutOutCh(position);
  Om_PutOutShort(1, unsigned(offset));
  for (int b : {0, 0, 0, 100}) Om_PutOutCh(b);
  for (unsigned v : {8u, 0x8000u, 4u, 0x8000u}) Om_PutOutShort(1, v);
  Om_PutOutCh(15);
  Om_PutOutCh(15);
  Wp6CodeEnd(0xD4, 0x83, 18, 9);
  // One 17-byte code for each column, bounded by the size of the widths array as well as by the
  // table's own count.
  for (int c = 0; c < t->columns && c < kOmTblColumns; ++c) {
    Wp6CodeBegin(0xD4, 0x2C, 0, 17);
    Om_PutOutCh(0);
    Om_PutOutShort(1, unsigned(t->widths[c]));
    Om_PutOutShort(1, 100);
    Om_PutOutShort(1, 100);
    for (int i = 0; i < 2; ++i) {
      Om_PutOutShort(1, 0);
      Om_PutOutShort(1, 0);
      Om_PutOutCh(0);
    }
    Wp6CodeEnd(0xD4, 0, 17);
  }
  Wp6CodeBegin(0xD4, 0x2B, 3, 0);
  Wp6CodeEnd(0xD4, 3, 0);
  if (wp6w.curFormatPID) Owp6TurnOffFormat();
}

// Nothing is written yet, because the row code also carries the lines, fill and span of the first
// cell, which are not settled until that cell starts.
void Towp6::OmStartTblRow() {
  if (!om.table) return;
  tw.rowPending = true;
}

void Towp6::OmStartTblCell(int first) {
  if (!om.table || first != 1) return;
  // The row code starts the row's first cell.
  Owp6Tbl_EOL(tw.rowPending ? 11 : 10);
  tw.rowPending = false;
  wp6w.tblCols = 1;
}

void Towp6::OmEndTblCell(int first) {
  OmTable* t = om.table;
  if (!t || first != 1) return;
  om.writtenFont = om.currentFont;
  // Runs while currentColumn still names the cell being ended, so its lines are stored under the
  // right column.
  Owp6TblSavePrevBrdr(t->cellBorders, t->currentColumn);
}

// A row that got no cell still has its code pending, and would be missing from the table if it
// were not written here.
void Towp6::OmEndTblRow() {
  if (om.table && tw.rowPending) {
    Owp6Tbl_EOL(11);
    tw.rowPending = false;
  }
}

void Towp6::OmProcessTblEnd() { Om_PutOutCh(0xBF); }

// Called for each new document. An old defaultLinePID would otherwise name a packet of a list that
// has been destroyed.
void Owp6fResetTables() {
  tw = TableState{};
  pb = ParaBorderState{};
}

void Owp6WriteParaBorder() {
  OmBorder& bd = om.border;
  if (Om_IsInCodeBlock(OBJ_BORD, 0) || om.graphic || om.table) return;
  auto sameSides = [&] {
    for (int i = 0; i < 4; ++i)
      if (memcmp(&bd.sides[i], &pb.written.sides[i], sizeof bd.sides[i]) != 0) return false;
    return bd.shadow == pb.written.shadow;
  };
  auto resetBorder = [&] {
    for (OmBorderSide& side : bd.sides) side.type = 6;
    bd.xfill = 13;
    bd.pattern = 0;
    bd.shadow = 0;
  };
  // The code already written goes on holding, so repeating it is not needed.
  if (pb.writtenAny && sameSides()) {
    resetBorder();
    return;
  }
  bool anySide = false;
  for (const OmBorderSide& side : bd.sides) anySide = anySide || side.type != 6;
  if (!anySide && bd.xfill == 13 && bd.shadow == 0 && bd.pattern == 0) {
    // The border of the paragraphs before ends here: a border code holds
    // until the next one.
    if (!pb.inForce) return;
    uint16_t none[2] = {0, 0};
    // The same layout as the full code below with s = 2 and no parts: 14 zeros, the size and an
    // empty flag word make 18.
    Wp6CodeBegin(0xD3, 0x0F, 0x80, 18, none, 2);
    for (int i = 0; i < 14; ++i) Om_PutOutCh(0);
    Om_PutOutShort(1, 2);
    Om_PutOutShort(1, 0);
    Wp6CodeEnd(0xD3, 0x80, 18, 2);
    // Forgets the old border, so that the same one coming back later is written again.
    pb = ParaBorderState{};
    return;
  }
  uint16_t lines[5];
  bool anyLine = false;
  const uint8_t* colour = nullptr;
  uint8_t colourOf[3] = {};
  for (int i = 0; i < 5; ++i) {
    const OmBorderSide& side = bd.sides[i];
    OmTblBorder l{side.type, side.thickness, side.pattern, side.xpattern, {side.colour[0], side.colour[1], side.colour[2]}};
    // A side given no colour is drawn black, not in the white that marks it unset.
    if (l.colour[0] == 255 && l.colour[1] == 255 && l.colour[2] == 255) memset(l.colour, 0, 3);
    lines[i] = Owp6TblDefineBrdrLine(l);
    anyLine = anyLine || lines[i];
    // The first visible outer side gives the colour for the shadow and line parts below; the fifth
    // line is left out of this choice.
    if (i < 4 && !colour && RealLine(l)) memcpy(colourOf, l.colour, 3), colour = colourOf;
  }
  uint16_t fill = Owp6DefineFill(bd.pattern, bd.xfill, bd.fill, bd.background);
  uint16_t border = anyLine || fill ? Owp6TblDefineBorder("transparent") : 0;
  pb.inForce = border != 0;
  // w marks the parts of the line block and f the blocks of the code. The sizes below must match
  // what is written under each bit.
  unsigned w = (bd.shadow ? 0x400 : 0) | (anyLine ? 0xC200 : 0);
  unsigned f = (w ? 0x8000 : 0) | (fill ? 0x4000 : 0);
  // Lines add 2 + 2 + 4 = 8 bytes and a shadow 7. Lines with a fill but no shadow give over = 10,
  // s = 2 + 12 + 12 = 26 and 42 bytes of data.
  int over = w ? 2 + (w & 0x400 ? 7 : 0) + (w & 0x8000 ? 8 : 0) : 0;
  int s = 2 + (f & 0x8000 ? 2 + over : 0) + (f & 0x4000 ? 2 + 10 : 0);
  uint16_t ids[7] = {border, fill, lines[0], lines[1], lines[2], lines[3], lines[4]};
  // Without lines only the border and fill IDs are written.
  int count = anyLine ? 7 : 2;
  Wp6CodeBegin(0xD3, 0x0F, 0x80, 16 + s, ids, count);
  for (int i = 0; i < 14; ++i) Om_PutOutCh(0);
  Om_PutOutShort(1, unsigned(s));
  Om_PutOutShort(1, f);
  static constexpr uint8_t kNoColour[3] = {0, 0, 0};
  if (!colour) colour = kNoColour;
  if (f & 0x8000) {
    Om_PutOutShort(1, unsigned(over));
    Om_PutOutShort(1, w);
    if (w & 0x8000) Om_PutOutCh(0x1F), Om_PutOutCh(0x1F);
    if (w & 0x4000) Om_PutOutCh(0x03), Om_PutOutCh(0x00);
    if (w & 0x400) {
      int k = bd.shadow;
      Om_PutOutCh(k == 1 || k == 5 ? 3 : k == 2 ? 1 : k == 3 ? 4 : k == 4 ? 2 : 0);
      Om_PutOutShort(1, 90);
      Om_PutOutBlock(3, colour);
      Om_PutOutCh(100);
    }
    if (w & 0x200) {
      Om_PutOutBlock(3, colour);
      Om_PutOutCh(100);
    }
  }
  if (f & 0x4000) {
    int shade = Owp6TblGetShade(bd.pattern, bd.xfill);
    Om_PutOutShort(1, 10);
    Om_PutOutShort(1, 0x8000);
    Om_PutOutBlock(3, bd.fill);
    Om_PutOutCh(shade);
    Om_PutOutBlock(3, bd.background);
    Om_PutOutCh(shade);
  }
  Wp6CodeEnd(0xD3, 0x80, 16 + s, count);
  // Saved before resetBorder clears bd. A border without sides is not marked for comparison, so a
  // fill alone is written again for the next paragraph.
  pb.written = bd;
  pb.writtenAny = anySide;
  resetBorder();
}
