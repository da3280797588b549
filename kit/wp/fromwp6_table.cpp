// fromwp6: WordPerfect 6 tables. The table definition with its border, line,
// fill and table style packets opens the VIF table group and writes the outer
// rules; the column definitions give the column widths; rows and cells get
// their rules and fill from the table's style parts, their own packets and
// their neighbours. Rows that a cell spans are written as one VIF row whose
// other cells gather the text of the cells below them.
#include <algorithm>
#include <cstring>
#include <new>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"

// Incoming row and cell functions become VIF output through one open table state, wp6Table, which
// Iwp6tInitializeTable allocates and Iwp6tEndTable or Iwp6tFreeTable releases. A row function
// closes the row before it, gives the columns default rules and fill, scans ahead for height and
// spans, opens the VIF row and then goes through the same cell reader as a cell function. Starting
// a cell first ends the previous one, so the last cell stays open until the row or table ends. The
// long results are file offsets reached after text was skipped or gathered ahead, or 0.
uint8_t cellHasContents;

namespace {

// The reader state kept while a table is open.
struct TableSaved {
  // Filled when a table opens and put back when it ends, because Iwp6tStartCell overwrites the
  // margins and alignment in pgData for the cell it opens.
  int32_t leftMargin, leftAdjust, rightMargin, leftIndent, rightIndent, firstIndent, hangIndent;
  uint8_t indentFlags, alignment, alignmentReq;
} tbl;
// Set again for each new VIF row, with at most one of them 1: useHdr1 if no row has started yet,
// useHdr2 for a later row while header groups are left.
uint8_t useHdr1, useHdr2;
struct FillOverride {
  // Bit 0 lets `fore` replace the foreground, bit 1 lets `back` replace the background.
  uint32_t flags;
  int fore[3], back[3];
} defFillOver;

// Used as a divisor for character columns, so a width of zero or less becomes 1.
int cw() { return pgData.charWidthWpu > 0 ? pgData.charWidthWpu : 1; }

// The VIF alignment of a WordPerfect justification number; 6 and 7 keep `keep`.
uint8_t justification(int j, uint8_t keep) {
  // Only the low three bits count: 0x0B is masked to 3 and gives 1, while 0x0E is masked to 6 and
  // gives `keep`.
  static const uint8_t kMap[6] = {0, 3, 2, 1, 3, 5};
  j &= 7;
  return j < 6 ? kMap[j] : keep;
}

// Needs an open table, as wp6Table is dereferenced here.
Wp6TablePart& part(int i) { return wp6Table->parts[i]; }
Wp6BorderRecord& allCells() { return part(WP6T_ALL_CELLS).border; }

// Touches the fill fields alone, so a cell can take its fill from one style part and its rules
// from another.
void copyFill(Wp6BorderRecord& to, const Wp6BorderRecord& from) {
  to.fillStyleId = from.fillStyleId;
  to.fillStyleSet = from.fillStyleSet;
  to.fillFlags = from.fillFlags;
  to.fillMono = from.fillMono;
  to.fillFore = from.fillFore;
  to.fillBack = from.fillBack;
  to.fillPattern = from.fillPattern;
  to.fillExtPattern = from.fillExtPattern;
}

// A rule group: side code, thickness, line type (stored back), colour and patterns.
void writeRule(int code, Wp6BorderSide& s) {
  // Type 0 becomes 9 if bit 5 is set and 10 if not: 0x20 gives 9, 0x00 gives 10, 0x23 gives 3.
  // Storing the result matters because rows copy these sides later, and Iwp6tCombineBorders
  // compares their types.
  int t = s.lineType & 31;
  if (t == 0) t = s.lineType & 0x20 ? 9 : 10;
  s.lineType = uint8_t(t);
  Iwp6sPutBControl(TBLRULE, 1);
  Iwp6sPutBControl(RULETYPE, code);
  // Bit 31 of thick1 is the mark of a default rule, not part of the thickness, so it is masked off
  // before writing.
  Iwp6sPutIControl(RULEDRAW, unsigned(s.thick1 & 0x7FFFFFFF));
  Iwp6sPutBControl(RULETYPE, t);
  Iwp6sPutLControl(COLOR, s.colour);
  Iwp6sPutBControl(PATTERN, s.linePattern);
  Iwp6sPutExtBControl(XLPATTRN, s.lineShade);
  Iwp6sPutBControl(TBLRULE, 0);
}

// ---- Table style packet ----
struct StyleIds {
  // Both lookups give 0 outside 0 to count - 1, so callers may run past the end. A type of 0,
  // meaning an unresolved ID or none at all, counts as a fill in fillLike.
  int id[wp6::kMaxPrefixIds];
  uint32_t type[wp6::kMaxPrefixIds];
  int count;
  int at(int i) const { return i >= 0 && i < count ? id[i] : 0; }
  uint32_t typeAt(int i) const { return i >= 0 && i < count ? type[i] : 0; }
  bool fillLike(int i) const { return typeAt(i) == 0x43 || typeAt(i) == 0; }
};

void readFillOverride(Wp6Stretch& in, FillOverride* f) {
  // A zero flags word stands alone; any other is followed by eight bytes, two colours of three
  // channels and a filler byte. Both colours are read whichever bits are set, since the reader
  // must end after the whole block.
  f->flags = uint32_t(in.u16());
  if (!f->flags) return;
  for (int& c : f->fore) c = in.u8();
  in.u8();
  for (int& c : f->back) c = in.u8();
  in.u8();
}
void applyFillOverride(Wp6BorderRecord& r, const FillOverride& f) {
  // The top byte of the old colour is kept and only the three channels change.
  if (f.flags & 1) r.fillFore = Iwp6bColour(r.fillFore >> 24, f.fore[0], f.fore[1], f.fore[2]);
  if (f.flags & 2) r.fillBack = Iwp6bColour(r.fillBack >> 24, f.back[0], f.back[1], f.back[2]);
}

void Iwp6tGetStyBdrOverride(Wp6Stretch& in) {
  // The override's values are not used, but its four bytes must be stepped over or the fields
  // after it would be read from the wrong place.
  if (in.u16()) in.skip(4);
}
void Iwp6tGetStyFillOverride(Wp6Stretch& in, FillOverride* f) { readFillOverride(in, f); }
// The block takes 11 bytes whatever its flags say: an absent attribute or justification still
// occupies its two bytes, which are skipped. Iwp6tCheckHdrStyleLength counts the same 11.
void Iwp6tGetStyFormat(Wp6Stretch& in, Wp6TableFormat* f) {
  f->fmtFlags = uint32_t(in.u16());
  if (f->fmtFlags & 1) f->fmtAttr = uint32_t(in.u16());
  else in.skip(2);
  in.skip(5);
  if (f->fmtFlags & 8) f->fmtJust = justification(in.u16(), 0);
  else in.skip(2);
}

}  // namespace

// Works in three passes: the flag words and blocks are read in file order, then the IDs are handed
// out in the order the flags call for them, then the packets they name are loaded. An ID of 0, an
// unknown ID or a packet that begins past the end of the file leaves the table as it was. The read
// position is put back at the end.
void Iwp6tTableStyle(Wp6TableState* t, int id) {
  Wp6Packet* p = id ? Iwp6_RetrievePacketByID(id, pgData.packets) : nullptr;
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) return;
  long here = Itell();
  defFillOver = {};
  Wp6Stretch in(long(p->offset), long(p->offset) + long(p->size));
  StyleIds ids{};
  int c = in.s16();
  for (int i = 0; i < c && !in.over; i++) {
    int v = in.u16();
    // IDs beyond the array are still read, to keep the position right, but dropped.
    if (i >= wp6::kMaxPrefixIds) continue;
    ids.id[i] = v;
    Wp6Packet* named = v ? Iwp6_RetrievePacketByID(v, pgData.packets) : nullptr;
    ids.type[i] = named ? named->type : 0;
    ids.count = i + 1;
  }
  in.skip(6);
  // A block with its own length in front; a zero or negative length skips nothing.
  int v = in.s16();
  if (v > 0) in.skip(v);
  in.skip(2);
  // f1 tells which sides words and IDs are present, f2 which override and format blocks. The two
  // are interleaved in the file, so the tests below must stay in this order.
  uint32_t f1 = uint32_t(in.u16()), f2 = uint32_t(in.u16());
  int headers = in.u16();
  in.skip(2);
  t->altFillMode = uint8_t(in.u8());
  in.skip(4);
  t->headerGroupsLeft = headers;
  // The sides words in the order the IDs are given out: table border, all
  // cells, last row, first column, last column, header groups 1 to 4.
  int sides[9] = {};
  FillOverride fills[WP6T_PARTS] = {};
  // Header groups 3 and 4 have no part of their own. Their blocks are read into these scratch
  // records so that the position still moves past them.
  FillOverride unused{};
  Wp6TableFormat unusedFormat{};
  if (f1 & 0x10) sides[0] = in.u16();
  if (f2 & 0x01) Iwp6tGetStyBdrOverride(in);
  if (f1 & 0x20) sides[1] = in.u16();
  if (f2 & 0x02) Iwp6tGetStyBdrOverride(in);
  if (f2 & 0x04) Iwp6tGetStyFillOverride(in, &defFillOver);
  if (f2 & 0x08) Iwp6tGetStyFillOverride(in, &fills[WP6T_ALT_FILL]);
  if (f2 & 0x400) Iwp6tGetStyFormat(in, &t->parts[WP6T_ALL_CELLS].format);
  if (f1 & 0x1000) in.skip(7);
  static const struct {
    uint32_t sidesBit, bdrBit, fillBit, fmtBit;
    int partIndex;
  } kParts[3] = {{0x40, 0x10, 0x20, 0x800, WP6T_LAST_ROW},
                 {0x100, 0x40, 0x80, 0x1000, WP6T_FIRST_COLUMN},
                 {0x400, 0x100, 0x200, 0x2000, WP6T_LAST_COLUMN}};
  for (int k = 0; k < 3; k++) {
    if (f1 & kParts[k].sidesBit) sides[2 + k] = in.u16();
    if (f2 & kParts[k].bdrBit) Iwp6tGetStyBdrOverride(in);
    if (f2 & kParts[k].fillBit) Iwp6tGetStyFillOverride(in, &fills[kParts[k].partIndex]);
    if (f2 & kParts[k].fmtBit) Iwp6tGetStyFormat(in, &t->parts[kParts[k].partIndex].format);
  }
  uint32_t groupFlags[4] = {};
  for (int g = 0; g < 4 && g < headers; g++) {
    uint32_t flags = groupFlags[g] = uint32_t(in.u16());
    int pi = g == 0 ? WP6T_FIRST_HEADER : WP6T_NEXT_HEADER;
    if (flags & 1) sides[5 + g] = in.u16();
    if (flags & 4) Iwp6tGetStyBdrOverride(in);
    if (flags & 8) Iwp6tGetStyFillOverride(in, g < 2 ? &fills[pi] : &unused);
    if (flags & 16) Iwp6tGetStyFormat(in, g < 2 ? &t->parts[pi].format : &unusedFormat);
  }
  if (in.cut) Iwp6ReportLoss("A table style is cut short: its table is drawn without the fields it lacks.\n");
  // The IDs in order.
  int i = 0;
  // `i` is the next ID to give out. Each flagged field takes its ID even when the value is not
  // kept, as leaving one out would shift all the later fields to the wrong packet.
  if (f1 & 1) {
    t->tableBorder.borderStyleId = ids.at(i++);
    for (int k = 0; k < 4; k++) t->tableBorder.side[k].lineStyleSet = 1;
  }
  if (f1 & 2) {
    int lid = ids.at(i++);
    for (int k = 0; k < 4; k++) {
      t->parts[WP6T_ALL_CELLS].border.side[k].lineStyleId = lid;
      t->parts[WP6T_ALL_CELLS].border.side[k].lineStyleSet = 1;
    }
  }
  static const int kWordParts[7] = {-1, WP6T_ALL_CELLS, WP6T_LAST_ROW, WP6T_FIRST_COLUMN, WP6T_LAST_COLUMN,
                                    WP6T_FIRST_HEADER, WP6T_NEXT_HEADER};
  // Pairs a bit of the sides word with its side, in the order the IDs come. A word of 0x05 has
  // bits 0 and 2 set: the top side takes the first ID and the left side the second.
  static const int kBitSide[5][2] = {{2, WP6S_TOP}, {3, WP6S_BOTTOM}, {0, WP6S_LEFT}, {1, WP6S_RIGHT}, {4, WP6S_FIFTH}};
  Wp6BorderSide* pending = nullptr;
  for (int w = 0; w < 9; w++) {
    for (const auto& bs : kBitSide) {
      if (!(sides[w] >> bs[0] & 1)) continue;
      // These sides use up an ID but store nothing. The `continue` below also keeps w = 7 and 8
      // from indexing kWordParts, which has seven entries.
      bool passOnly = w >= 7 || (w == 0 && bs[1] == WP6S_FIFTH);
      int lid = ids.at(i++);
      if (passOnly) continue;
      Wp6BorderRecord& r = w == 0 ? t->tableBorder : t->parts[kWordParts[w]].border;
      r.side[bs[1]].lineStyleId = lid;
      r.side[bs[1]].lineStyleSet = 1;
      // Remembers the last side set by header groups 1 and 2, since the ID that follows may turn
      // out to be a line style and not the expected fill.
      if (w == 5 || w == 6) pending = &r.side[bs[1]];
    }
  }
  struct FillTake {
    bool given;
    int partIndex;
  } takes[7] = {{bool(f1 & 4), WP6T_ALL_CELLS},       {bool(f1 & 8), WP6T_ALT_FILL},
                {bool(f1 & 0x80), WP6T_LAST_ROW},     {bool(f1 & 0x200), WP6T_FIRST_COLUMN},
                {bool(f1 & 0x800), WP6T_LAST_COLUMN}, {bool(groupFlags[0] & 2), WP6T_FIRST_HEADER},
                {bool(groupFlags[1] & 2), WP6T_NEXT_HEADER}};
  for (int k = 0; k < 7; k++) {
    if (!takes[k].given) continue;
    Wp6BorderRecord& r = t->parts[takes[k].partIndex].border;
    int take;
    // The second header group takes the next ID as it stands, without looking at its type, and
    // only while IDs are left.
    if (k == 6) {
      if (!(headers >= 2 && i < ids.count)) continue;
      take = i++;
    } else if (pending) {
      // With a header side pending, a line ID can stand in front of the fill ID. If ID 6 has type
      // 0x42 and ID 7 type 0x43, the pending side gets ID 6, the fill gets ID 7 and `i` moves to
      // 8. Past the end of the list fillLike is true, so the fill ID becomes 0.
      if (ids.fillLike(i)) {
        take = i++;
      } else if (i + 1 >= ids.count || !ids.fillLike(i + 1)) {
        take = i++;
      } else {
        if (!pending->lineStyleId || ids.typeAt(i) == 0x42) pending->lineStyleId = ids.at(i);
        take = i + 1;
        i += 2;
      }
    } else if (ids.fillLike(i) || i + 1 >= ids.count || !ids.fillLike(i + 1)) {
      take = i++;
    } else {
      take = i + 1;
      i += 2;
    }
    pending = nullptr;
    r.fillStyleId = ids.at(take);
    r.fillStyleSet = 1;
  }
  // The all-cells part is left out here and in the fill loops, because Iwp6tInitializeTable loads
  // it after this function returns. The alternate fill part has no rules, so it joins only for the
  // fills.
  for (int pi : {WP6T_LAST_ROW, WP6T_FIRST_COLUMN, WP6T_LAST_COLUMN, WP6T_FIRST_HEADER, WP6T_NEXT_HEADER})
    if (!ErrType) Iwp6bBorderLineStylePackets(&t->parts[pi].border, WP6B_TABLE);
  for (int pi : {WP6T_LAST_ROW, WP6T_FIRST_COLUMN, WP6T_LAST_COLUMN, WP6T_FIRST_HEADER, WP6T_NEXT_HEADER, WP6T_ALT_FILL})
    if (!ErrType) Iwp6bFillStylePacket(&t->parts[pi].border, WP6B_TABLE);
  // The overrides come after the packets so that their colours replace those the packets supplied.
  for (int pi : {WP6T_ALT_FILL, WP6T_LAST_ROW, WP6T_FIRST_COLUMN, WP6T_LAST_COLUMN, WP6T_FIRST_HEADER, WP6T_NEXT_HEADER})
    applyFillOverride(t->parts[pi].border, fills[pi]);
  // Reads in the packet may have raised Done; it is cleared so that reading can go on from the old
  // position.
  Done = 0;
  Iseek(here);
}


namespace {
// Cell data being read of the open table: a table definition or end met there
// would end (and free) the table whose cells are being read.
int cellDataDepth = 0;
}  // namespace

// Opens the table from its definition function, whose code byte has just been read, and writes the
// outer rules. `prefixIds` holds the function's n packet IDs. If a packet fails to load, ErrType
// ends the work early with wp6Table already set, so the state can still be released through it.
void Iwp6tInitializeTable(int n, const uint16_t* prefixIds) {
  Wp6State& s = pgData;
  if (cellDataDepth > 0) {
    ReportError(VD_ERR_READ);
    return;
  }
  if (wp6Table) Iwp6tEndTable();  // a new definition ends the open table
  Wp6TableState* t = new (std::nothrow) Wp6TableState{};
  if (!t) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  // Must follow Iwp6tEndTable above, which restores the margins from before the old table. Saved
  // any earlier, the old table's cell margins would be kept as the page's.
  tbl = {s.leftMargin, s.leftAdjust, s.rightMargin, s.leftIndent, s.rightIndent, s.firstIndent, s.hangIndent,
         s.indentFlags, s.alignment, s.alignmentReq};
  defFillOver = {};
  StyleIds ids{};
  ids.count = std::min(n, wp6::kMaxPrefixIds);
  for (int i = 0; i < ids.count; i++) {
    ids.id[i] = prefixIds[i];
    Wp6Packet* p = ids.id[i] ? Iwp6_RetrievePacketByID(ids.id[i], s.packets) : nullptr;
    ids.type[i] = p ? p->type : 0;
  }
  // The code byte is already consumed, hence the step back by one. If no end is found, the stretch
  // below is empty.
  long start = Itell() - 1;
  long end = Iwp6FunctionEnd(start);
  Wp6Stretch in(start + 1, end > start ? end : start + 1);
  // With IDs, the prefix is longer by a count byte and two bytes for each ID: n = 3 skips 13
  // bytes, n = 0 skips 6.
  in.skip(n > 0 ? 2L * n + 7 : 6);
  t->tableFlags = uint32_t(in.u8());
  t->tableAlign = uint8_t(in.u8());
  t->leftOffset = in.u16();
  int r = in.u8(), g = in.u8(), b = in.u8();
  in.u8();
  for (int k = 0; k < 4; k++) t->parts[WP6T_ALL_CELLS].border.side[k].colour = Iwp6bColour(0x82, r, g, b);
  in.skip(2);
  t->tableFlags |= uint32_t(in.u16());
  // The size counts the flags word just read, so a size of 10 leaves 8 bytes to skip.
  if (t->tableFlags & 0x8000) {
    int size = in.s16();
    t->tableBorder.overrideFlags = uint32_t(in.u16());
    if (size > 2) in.skip(size - 2);
  }
  if (t->tableFlags & 0x4000) {
    int size = in.s16();
    t->tableBorder.nestedFlags = uint32_t(in.u16());
    if (size > 2) in.skip(size - 2);
  }
  // Loading packets moves the file position; this is where the reader is set back to once they are
  // done.
  long data = in.at;
  wp6Table = t;
  // The table's alignment and offset have to be in place before the waiting paragraph is started
  // with them. An offset of 0 leaves the current margins alone.
  if (s.paraPending) {
    s.alignmentReq = t->tableAlign;
    if (t->leftOffset) {
      s.leftAdjust = 0;
      s.leftMargin = t->leftOffset;
    }
    Iwp6sInitParagraph();
  }
  s.modeFlags |= WP6M_TABLE;
  s.wp6Table = true;
  Iwp6sPutBControl(TBLOBJ, 1);
  // Without packet IDs there are no styles to look up, so the four outer rules are written as
  // white lines of type 6 and the function ends here.
  if (n == 0) {
    Wp6BorderSide white{};
    for (int code : {2, 3, 5, 4}) {
      white.lineType = 6;
      white.colour = 0x82FFFFFFu;
      white.lineShade = 13;
      writeRule(code, white);
    }
    return;
  }
  Wp6BorderRecord& all = t->parts[WP6T_ALL_CELLS].border;
  // An ID whose type is unknown, or an index past the list, matches whatever type is asked for.
  // The tests below therefore go by position where the type is missing, and some need their own
  // check against ids.count.
  auto is = [&](int i, uint32_t type) { return ids.typeAt(i) == 0 || ids.typeAt(i) == type; };
  int i = 1;
  if (is(1, 0x44)) {
    t->tableBorder.borderStyleId = ids.at(1);
    i = 2;
  }
  if (is(i, 0x42)) {
    for (int k = 0; k < 4; k++) all.side[k].lineStyleId = ids.at(i);
    i++;
  }
  if (is(i, 0x61)) i++;
  // The count check is needed because `is` also holds past the end, where there is no fill ID to
  // take.
  if (i < ids.count && is(i, 0x43)) {
    all.fillStyleId = ids.at(i++);
  } else {
    all.fillMono = 0;
    all.fillPattern = 0;
    all.fillExtPattern = 13;
  }
  // The outer line IDs are optional. An ID of another type is not consumed, so the remaining sides
  // find the same ID and take nothing either.
  for (int k : {WP6S_TOP, WP6S_BOTTOM, WP6S_LEFT, WP6S_RIGHT}) {
    if (i >= ids.count) break;
    if (is(i, 0x42)) t->tableBorder.side[k].lineStyleId = ids.at(i++);
  }
  for (int j = i; j < ids.count; j++)
    if (is(j, 0x69)) t->tableStyleId = ids.at(j);
  // Without a table style, all four outer sides share the line style of the cells. With one, the
  // style may replace the sides and the all-cells IDs, so it must be read before the packets below
  // are loaded.
  if (!t->tableStyleId) {
    for (int k = 0; k < 4; k++) t->tableBorder.side[k].lineStyleId = all.side[WP6S_LEFT].lineStyleId;
  } else {
    Iwp6tTableStyle(t, t->tableStyleId);
  }
  if (!ErrType) Iwp6bBorderStylePacket(&t->tableBorder, WP6B_TABLE);
  if (!ErrType) Iwp6bBorderLineStylePackets(&t->tableBorder, WP6B_TABLE);
  if (!ErrType) Iwp6bFillStylePacket(&t->tableBorder, WP6B_TABLE);
  if (!ErrType) Iwp6bBorderLineStylePackets(&all, WP6B_TABLE);
  // Bit 31 marks these rules as defaults that give way to a neighbour's own rule in
  // Iwp6tCombineBorders. It is set after loading, so that the thickness from the packet does not
  // wipe it out, and it travels with the sides copied into each cell.
  for (int k = 0; k < 4; k++) all.side[k].thick1 |= int32_t(0x80000000u);
  if (!ErrType) Iwp6bFillStylePacket(&all, WP6B_TABLE);
  applyFillOverride(all, defFillOver);
  if (ErrType) return;
  in.seek(data);
  for (auto [code, k] : {std::pair{2, WP6S_TOP}, {3, WP6S_LEFT}, {5, WP6S_RIGHT}, {4, WP6S_BOTTOM}})
    writeRule(code, t->tableBorder.side[k]);
}

// Adds one column to the open table; wp6Table must be set. Columns are numbered from 1 in the
// output and from 0 in the state.
void Iwp6tDefineColumn() {
  Wp6TableState* t = wp6Table;
  long start = Itell() - 1;
  long end = Iwp6FunctionEnd(start);
  if (t->columnCount >= kWp6MaxTableColumns) return;  // the state holds 255 columns
  Wp6Stretch in(start + 8, end > start ? end : start + 1);
  Wp6TableColumn& c = t->columns[t->columnCount];
  c.width = in.u16();
  c.cellLeftMargin = in.u16();
  c.cellRightMargin = in.u16();
  c.attr = uint32_t(in.u16());
  in.skip(2);
  long at = in.at;
  c.just = justification(in.u8(), 0);
  in.seek(at);
  Iwp6sPutBControl(TBLCOL, t->columnCount + 1);
  // Scales by 10/12 and drops the fraction: a width of 1300 is written as 1083.
  Iwp6sPutIControl(TBLWIDE, unsigned(c.width * 10 / 12));
  Iwp6sPutBControl(TBLCOL, 0);
  t->columnCount++;
}


// Closes the groups from the inside out, frees the state and restores the page's margins.
// Iwp6tEndCell must run first, as it still reads the table state.
void Iwp6tEndTable() {
  Wp6State& s = pgData;
  // Nor does a table's end inside its own cell data free it under the reader.
  if (cellDataDepth > 0) {
    ReportError(VD_ERR_READ);
    return;
  }
  Iwp6tEndCell();
  Iwp6sPutBControl(TBLROW, 0);
  Iwp6sPutBControl(TBLPROP, 0);
  Iwp6sPutBControl(TBLOBJ, 0);
  s.modeFlags &= ~uint32_t(WP6M_TABLE);
  s.wp6Table = false;
  delete wp6Table;
  wp6Table = nullptr;
  s.leftMargin = tbl.leftMargin;
  s.leftAdjust = tbl.leftAdjust;
  s.rightMargin = tbl.rightMargin;
  s.leftIndent = tbl.leftIndent;
  s.rightIndent = tbl.rightIndent;
  s.firstIndent = tbl.firstIndent;
  s.hangIndent = tbl.hangIndent;
  s.indentFlags = tbl.indentFlags;
  s.alignment = tbl.alignment;
  s.alignmentReq = tbl.alignmentReq;
  // The character positions are derived values and must be worked out again once the margins are
  // back.
  s.cpLeft = s.cpCurrent = (s.leftMargin + s.leftAdjust) / cw();
  s.cpRight = s.cpRightMargin = s.rightMargin / cw();
  Iwp6sWriteHardCR();
}

// Drops the state without writing closing codes or restoring margins; with no table open it does
// nothing.
void Iwp6tFreeTable() {
  delete wp6Table;
  wp6Table = nullptr;
}

// ---- Rows and cells ----
namespace {

// SCAN takes height, header marks and row spans ahead of the row. CELL reads the cell being
// opened. GATHER reads a cell below it and differs in ignoring the stop mark of a span.
enum SubMode { SCAN, CELL, GATHER };

bool isRowSub(int sub) { return sub >= 0x0B && sub <= 0x10; }
bool isEndSub(int sub) { return sub >= 0x11 && sub <= 0x13; }

// Steps over the code at the read position by the document's framing. False
// at the end of the input; a variable-length code of size 0 sets error 4.
bool passCode() {
  long at = Iwp6Tell();
  int c = Iwp6Peek();
  if (c < 0) return false;
  if (c >= wp6::kFirstFixCode) {
    GetIn();
    int first = Iwp6Peek();
    long end = at + wp6::FixedLength(uint8_t(c));
    // A fixed-length code that runs past the end of the file ends the walk without an error.
    if (end > Iwp6FileSize()) return false;
    Done = 0;
    Iseek(end);
    if (c == 0xF1 && first == 0) Iwp6sSkipAhead(0xF1, 1, 0, end);
  } else if (c >= wp6::kFirstVarCode) {
    long end = Iwp6FunctionEnd(at);
    if (end == 0) {
      // An error is set only if the four bytes of a function's head fit in the file; a head cut
      // off by the end of the file is treated as the end of the input.
      if (at + 4 <= Iwp6FileSize()) ReportError(VD_ERR_READ);
      return false;
    }
    Iseek(end);
  } else {
    GetIn();
  }
  return !Done && !ErrType;
}

// The subgroup of a 0xD0 function at the read position, or -1.
int d0Sub() {
  // Leaves the read position where it was, so callers can look at the subgroup and then process or
  // skip the function.
  long at = Iwp6Tell();
  if (Iwp6Peek() != 0xD0) return -1;
  GetIn();
  int sub = Iwp6Peek();
  Done = 0;
  Iseek(at);
  return sub;
}

// One sub-function of a row or cell function into the column record `col`;
// its length. A span with bit 7 in its row byte sets `stop` (cell reader).
int subfunction(Wp6Stretch& in, SubMode mode, Wp6TableColumn& col, bool* stop) {
  // Each case may read fewer bytes than `length`, because the seek at the end sets the position
  // from the start of the sub-function. An unknown code counts as one byte, and the length is
  // never below 1, so the callers' loops move on.
  Wp6TableState* t = wp6Table;
  long at = in.at;
  int code = in.u8();
  int length = 1;
  switch (code) {
    case 0x80: {
      int flags = in.u8(), height = in.u16();
      in.u8();
      if (mode == SCAN) {
        // Without flag 2 the height is cleared, so rows are fixed in height only when the file
        // says so.
        t->fixedRowHeight = flags & 2 ? height : 0;
        if (flags & 4) t->headerRowsLeft++;
      }
      length = 5;
      break;
    }
    case 0x81: length = std::max(3, in.u16()); break;
    case 0x82: case 0x83: length = 4; break;
    case 0x84: {
      int f = in.u8(), j = in.u8(), v = in.u8(), a = in.u16();
      if (mode != SCAN) {
        if (f & 0x80) t->cellPropFlag = 1;
        // Where this sub-function is present but a flag is off, the column's own value is used and
        // not the one cellFormat took from the style parts.
        t->cellJust = f & 2 ? justification(j, t->cellJust) : col.just;
        t->vertAlign = (v & 3) == 1 ? 5 : 4;
        t->cellAttr = f & 1 ? uint32_t(a) : col.attr;
      }
      length = 9;
      break;
    }
    case 0x85: {
      int c = in.u8(), r = in.u8();
      if (mode == SCAN) {
        // The row group becomes as tall as the largest span found: 2 and then 3 give 3. A row byte
        // with bit 7 set, such as 0x83, does not count.
        if (!(r & 0x80) && (r & 0x7F) > t->rowsInGroup) t->rowsInGroup = r & 0x7F;
      } else {
        col.colSpan = uint8_t(c & 0x7F);
        col.rowSpan = uint8_t(r & 0x7F);
        if (mode == CELL && (r & 0x80)) *stop = true;
      }
      length = 4;
      break;
    }
    case 0x86:
      if (mode != SCAN) {
        int r = in.u8(), g = in.u8(), b = in.u8();
        in.u8();
        col.cell.fillFore = Iwp6bColour(0x81, r, g, b);
        r = in.u8(), g = in.u8(), b = in.u8();
        col.cell.fillBack = Iwp6bColour(0x88, r, g, b);
      }
      length = 10;
      break;
    case 0x87:
      if (mode != SCAN) {
        int r = in.u8(), g = in.u8(), b = in.u8();
        for (int k = 0; k < 4; k++) col.cell.side[k].colour = Iwp6bColour(0x82, r, g, b);
      }
      length = 6;
      break;
    case 0x88: length = 6; break;
    case 0x89: length = 11; break;
    case 0x8B: case 0x8C: length = 3; break;
    default: break;
  }
  in.seek(at + length);
  return length;
}

// Reads a row or cell function from its code byte into column `w`: its own
// line and fill style packets, the merge with the cell above and (with
// `mergeLeft`) the one to the left, and its sub-functions. The function's end.
long readCell(int w, bool mergeLeft, SubMode mode, bool* stop) {
  // Expects the column's borders and fill to hold their defaults already, as only what the
  // function gives is replaced. Returns 0 when the function has no valid end or a packet fails.
  Wp6TableState* t = wp6Table;
  Wp6TableColumn& col = t->columns[w];
  long start = Iwp6Tell();
  long end = Iwp6FunctionEnd(start);
  if (end == 0) {
    ReportError(VD_ERR_READ);
    return 0;
  }
  Wp6Stretch in(start, end);
  in.skip(4);
  int flags = in.u8();
  if (flags & wp6::kFnHasIds) {
    int n = in.u8();
    // The IDs come in the order top, left, bottom, right, then fill. Further ones are read and
    // dropped to keep the position.
    static const int kSides[4] = {WP6S_TOP, WP6S_LEFT, WP6S_BOTTOM, WP6S_RIGHT};
    int ids[5] = {};
    for (int i = 0; i < n; i++) {
      int id = in.u16();
      if (i < 5) ids[i] = id;
    }
    for (int i = 0; i < 4 && i < n; i++) col.cell.side[kSides[i]].lineStyleId = ids[i];
    if (n > 4) col.cell.fillStyleId = ids[4];
    long here = in.at;
    Iwp6bBorderLineStylePackets(&col.cell, WP6B_TABLE);
    if (!ErrType) Iwp6bFillStylePacket(&col.cell, WP6B_TABLE);
    if (ErrType) return 0;
    in.seek(here);
  }
  // `a` covers the word `b`, the `b` bytes after it and the sub-functions: a = 20 and b = 4 leave
  // 14 bytes of sub-functions.
  int a = in.u16(), b = in.u16();
  in.skip(b);
  // Iwp6tStartRow has already counted the current row, so 1 means the first row, which has no cell
  // above it to merge with.
  if (t->rowsStarted > 1) Iwp6tCombineBorders(&col.cell.side[WP6S_TOP], &col.above);
  if (mergeLeft && w > 0) Iwp6tCombineBorders(&col.cell.side[WP6S_LEFT], &t->columns[w - 1].cell.side[WP6S_RIGHT]);
  // cellFormat is not run for gathered cells, so they start from the column's values.
  if (mode == GATHER) {
    t->cellAttr = col.attr;
    t->cellJust = col.just;
  }
  t->vertAlign = 4;
  t->cellPropFlag = 0;
  // Reset first, because a cell without a span sub-function must not inherit the spans of the cell
  // last read in this column.
  col.colSpan = 1;
  col.rowSpan = 0;
  for (int used = 0; used < a - 2 - b && !*stop && !in.over && in.at < end;) used += subfunction(in, mode, col, stop);
  if (in.cut) Iwp6ReportLoss("A table cell is cut short by its function: it is drawn without the fields it lacks.\n");
  return end;
}

// The cell's attribute word and alignment from the first part that gives them.
void cellFormat(int w) {
  Wp6TableState* t = wp6Table;
  const Wp6TableColumn& col = t->columns[w];
  bool attrSet = false, justSet = false;
  // Attributes and justification are settled separately, so one can come from the header part and
  // the other from a column part.
  auto from = [&](const Wp6TableFormat& f) {
    if (!attrSet && (f.fmtFlags & 1)) t->cellAttr = f.fmtAttr, attrSet = true;
    if (!justSet && (f.fmtFlags & 8)) t->cellJust = f.fmtJust, justSet = true;
  };
  if (useHdr1 || useHdr2) from(part(useHdr1 ? WP6T_FIRST_HEADER : WP6T_NEXT_HEADER).format);
  if (w == 0) from(part(WP6T_FIRST_COLUMN).format);
  if (w == t->columnCount - 1) from(part(WP6T_LAST_COLUMN).format);
  from(part(WP6T_ALL_CELLS).format);
  if (!attrSet) t->cellAttr = col.attr;
  if (!justSet) t->cellJust = col.just;
  // Outside header rows the last-row part overrides what was found above, even a value from the
  // first or last column.
  if (!useHdr1 && !useHdr2 && t->lastRow) {
    const Wp6TableFormat& f = part(WP6T_LAST_ROW).format;
    if (f.fmtFlags & 1) t->cellAttr = f.fmtAttr;
    if (f.fmtFlags & 8) t->cellJust = f.fmtJust;
  }
}

// Keeps indexes inside the column array when spans add up to more columns than it holds; the
// excess falls on the last column.
int clampColumn(int c) { return std::clamp(c, 0, kWp6MaxTableColumns - 1); }

}  // namespace

// Merges the neighbour's rule `b` into the cell's rule `a`. A default `b` changes nothing and a
// default `a` is replaced whole. Otherwise the thicknesses add up and the stronger look wins: type
// 3 with thickness 20 and a neighbour of type 7 with thickness 10 give type 7 with thickness 30.
void Iwp6tCombineBorders(Wp6BorderSide* a, const Wp6BorderSide* b) {
  if (b->thick1 & int32_t(0x80000000u)) return;
  if (a->thick1 & int32_t(0x80000000u)) {
    *a = *b;
    return;
  }
  int ta = a->lineType & 31, tb = b->lineType & 31;
  if (ta == 8 || tb == 8) a->lineType = 8;
  else if (ta == 7 || tb == 7) a->lineType = 7;
  else if (tb != 6) a->lineType = b->lineType;
  a->thick1 += b->thick1;
  if (b->colour == 0x82000000u) a->colour = 0x82000000u;
  if (b->linePattern == 17) a->linePattern = 17;
  else if (a->linePattern == 0 || a->linePattern == 13) a->linePattern = b->linePattern;
  if (b->lineShade == 0) a->lineShade = 0;
}

void Iwp6tStartCellAttr(uint32_t bits) {
  // The font saved here is restored by Iwp6tEndCellAttr, so the two calls must come in pairs. That
  // function clears the word, and callers test it for nonzero, which prevents a second restore.
  Iwp6_SaveFont();
  for (int k = 0; k < 16; k++)
    if (bits >> k & 1) Iwp6sStartAttr(k);
}
void Iwp6tEndCellAttr(uint32_t* bits) {
  for (int k = 0; k < 16; k++)
    if (*bits >> k & 1) Iwp6sEndAttr(k);
  *bits = 0;
  Iwp6_RestoreFont();
}

void Iwp6tInitializeCellBorder(Wp6BorderRecord* c, int k) {
  // Runs before Iwp6tStartRow counts the new row, so rowsStarted is still 0 for the first row and
  // works as a row number from 0.
  Wp6TableState* t = wp6Table;
  int n = t->columnCount;
  const Wp6BorderRecord& def = allCells();
  c->borderStyleId = 0;
  bool header = useHdr1 || useHdr2;
  if (header) {
    const Wp6BorderRecord& p = part(useHdr1 ? WP6T_FIRST_HEADER : WP6T_NEXT_HEADER).border;
    // A side the header part does not set comes from the all-cells defaults.
    auto pick = [&](int s, int d) { return p.side[s].lineStyleSet ? p.side[s] : def.side[d]; };
    // The fifth side is the rule between columns: it becomes the left side of the columns after
    // the first.
    bool fifth = p.side[WP6S_FIFTH].lineStyleSet;
    if (k == 0) {
      c->side[WP6S_LEFT] = pick(WP6S_LEFT, WP6S_LEFT);
      if (!fifth) c->side[WP6S_RIGHT] = def.side[WP6S_RIGHT];
    } else if (fifth) {
      c->side[WP6S_LEFT] = p.side[WP6S_FIFTH];
    } else {
      c->side[WP6S_LEFT] = def.side[WP6S_LEFT];
      c->side[WP6S_RIGHT] = def.side[WP6S_RIGHT];
    }
    if (k >= n - 1) c->side[WP6S_RIGHT] = pick(WP6S_RIGHT, WP6S_RIGHT);
    c->side[WP6S_TOP] = pick(WP6S_TOP, WP6S_TOP);
    c->side[WP6S_BOTTOM] = pick(WP6S_BOTTOM, WP6S_BOTTOM);
  } else {
    // Sides between cells take the colour of the default top rule, while sides on the table's edge
    // keep the colour of the table border.
    uint32_t topColour = def.side[WP6S_TOP].colour;
    if (k == 0) {
      c->side[WP6S_LEFT] = t->tableBorder.side[WP6S_LEFT];
    } else {
      c->side[WP6S_LEFT] = def.side[WP6S_LEFT];
      c->side[WP6S_LEFT].colour = topColour;
    }
    if (k < n - 1) {
      c->side[WP6S_RIGHT] = def.side[WP6S_RIGHT];
      c->side[WP6S_RIGHT].colour = topColour;
    } else {
      c->side[WP6S_RIGHT] = t->tableBorder.side[WP6S_RIGHT];
    }
    c->side[WP6S_TOP] = t->rowsStarted == 0 ? t->tableBorder.side[WP6S_TOP] : def.side[WP6S_TOP];
    c->side[WP6S_BOTTOM] = def.side[WP6S_BOTTOM];
    c->side[WP6S_BOTTOM].colour = topColour;
  }
  // The copied sides are already resolved. With the IDs at 0, readCell can set those that the
  // cell's own function names.
  for (int s = 0; s < 4; s++) c->side[s].lineStyleId = 0;
  const Wp6BorderRecord* fill = &def;
  int r = t->rowsStarted;
  const Wp6BorderRecord& alt = part(WP6T_ALT_FILL).border;
  const Wp6BorderRecord* hp = header ? &part(useHdr1 ? WP6T_FIRST_HEADER : WP6T_NEXT_HEADER).border : nullptr;
  // A header fill beats the alternating fill, but a header part without one falls through to the
  // modes below.
  if (hp && hp->fillStyleSet) {
    fill = hp;
  } else if (t->altFillMode == 1) {
    if (r & 1) fill = &alt;
  } else if (t->altFillMode == 2) {
    if (k == 0 && part(WP6T_FIRST_COLUMN).border.fillStyleSet) fill = &part(WP6T_FIRST_COLUMN).border;
    else if (k + 1 >= n && part(WP6T_LAST_COLUMN).border.fillStyleSet) fill = &part(WP6T_LAST_COLUMN).border;
    else if (k & 1) fill = &alt;
  } else if (t->altFillMode == 3) {
    if ((r + k) & 1) fill = &alt;
  }
  copyFill(*c, *fill);
  c->fillStyleId = 0;
}

void Iwp6tStartRow() {
  // Bit 0 of rowState means the header group is open, bit 1 the body group and bit 2 that a cell
  // of this row may need closing. Once the body is open, no header group is opened again, whatever
  // headerRowsLeft says.
  Wp6TableState* t = wp6Table;
  if (!(t->rowState & 2)) {
    if (t->headerRowsLeft == 0) {
      if (t->rowState & 1) {
        Iwp6sPutBControl(TBLPROP, 0);
        t->rowState &= uint8_t(~1);
      }
      Iwp6sPutBControl(TBLPROP, 7);
      t->rowState |= 2;
    } else {
      if (!(t->rowState & 1)) {
        Iwp6sPutBControl(TBLPROP, 5);
        t->rowState |= 1;
      }
      t->headerRowsLeft--;
    }
  }
  Iwp6sPutBControl(TBLROW, 1);
  if (t->fixedRowHeight) Iwp6sPutBControl(TBLPROP, 4);
  // The height covers the whole row group, scaled by 5/6 and rounded to nearest: 2 rows of 400
  // give 4003 / 6 = 667. The product is taken in 64 bits so that it cannot overflow a 32-bit int.
  Iwp6sPutIControl(TBLHIGH, unsigned((int64_t(t->rowsInGroup) * t->fixedRowHeight * 5 + 3) / 6));
  t->curColumn = 0;
  t->rowsStarted++;
}

void Iwp6tEndRow() {
  Wp6TableState* t = wp6Table;
  // Does nothing before the first row is opened. Clearing bit 2 afterwards makes the next row's
  // first call of Iwp6tEndCell skip the closing, as no cell is open yet.
  if (t->rowState & 3) {
    Iwp6tEndCell();
    Iwp6sPutBControl(TBLROW, 0);
    t->rowState &= uint8_t(~4);
  }
}

void Iwp6tStartCell(int mode) {
  Wp6State& s = pgData;
  Wp6TableState* t = wp6Table;
  // Mode 1 writes a bare cell for a column covered by a span, mode 2 a full cell and mode 3 the
  // head of a CELBREAK part inside an open cell.
  Wp6TableColumn& col = t->columns[clampColumn(t->curColumn)];
  Iwp6sPutBControl(mode == 3 ? CELBREAK : TBLCELL, 1);
  if (mode == 1) {
    // A span of one row is no span and is written as 0.
    if (col.rowSpan == 1) col.rowSpan = 0;
    Iwp6sPutBControl(VERSTRAD, col.rowSpan);
    return;
  }
  Wp6BorderRecord& c = col.cell;
  for (auto [code, k] : {std::pair{2, WP6S_TOP}, {4, WP6S_BOTTOM}, {3, WP6S_LEFT}, {5, WP6S_RIGHT}})
    writeRule(code, c.side[k]);
  Iwp6sPutBControl(TBLFILL, 1);
  Iwp6sPutBControl(PATTERN, c.fillPattern);
  Iwp6sPutExtBControl(XFPATTRN, c.fillExtPattern);
  Iwp6sPutLControl(COLOR, c.fillFore);
  Iwp6sPutLControl(COLOR, c.fillBack);
  Iwp6sPutBControl(TBLFILL, 0);
  if (col.rowSpan == 1) col.rowSpan = 0;
  // STRADCOL is 0 when the cell spans columns within a group of several rows, as the covered
  // columns are then written as cells of their own. A span of 3 gives 3 with one row in the group
  // and 0 with two; HORSTRAD carries 3 in both cases.
  Iwp6sPutBControl(STRADCOL, col.colSpan >= 2 && t->rowsLeft >= 2 ? 0 : col.colSpan);
  Iwp6sPutBControl(HORSTRAD, col.colSpan);
  Iwp6sPutBControl(VERSTRAD, col.rowSpan);
  Iwp6sWriteLineSpacing();
  if (t->cellPropFlag) Iwp6sPutBControl(TBLPROP, 15);
  Iwp6sPutBControl(ALIGNTYP, t->vertAlign);
  // Alignment 5 is written as 1. The column's own `just` keeps its 5, which Iwp6tSetJustification
  // tests as well.
  if (t->cellJust == 5) t->cellJust = 1;
  s.alignment = s.alignmentReq = t->cellJust;
  Iwp6sPutBControl(ALIGNTYP, t->cellJust);
  if (t->cellAttr) Iwp6tStartCellAttr(t->cellAttr);
  cellHasContents = 0;
  s.paraPending = 1;
  Iwp6sKillIndents();
  // Margins are positions from the left edge, not distances. With an offset of 1200, two columns
  // of 2400 before this one, a width of 2400 and cell margins of 100, x is 6000, the left margin
  // 6100 and the right margin 8300.
  int64_t x = t->leftOffset;
  for (int k = 0; k < t->curColumn && k < kWp6MaxTableColumns; k++) x += t->columns[k].width;
  s.curIndentPos = s.leftMargin = int32_t(x + col.cellLeftMargin);
  s.cpLeft = s.cpCurrent = s.leftMargin / cw();
  s.rightMargin = int32_t(x + col.width - col.cellRightMargin);
  s.cpRight = s.cpRightMargin = s.rightMargin / cw();
  if (mode == 3) Iwp6sPutBControl(CELBREAK, 0);
}

void Iwp6tEndCell() {
  Wp6TableState* t = wp6Table;
  if (!t) return;
  if (t->cellAttr) Iwp6tEndCellAttr(&t->cellAttr);
  // On the first call in a row there is no cell to close yet; the bit records that the next call
  // will have one.
  if (!(t->rowState & 4)) {
    t->rowState |= 4;
    return;
  }
  // An empty cell still gets a paragraph start and a hard return; one with text gets the return
  // only if its last paragraph is unfinished.
  if (!cellHasContents) {
    Iwp6sPutBControl(PARSTART, 0);
    Iwp6sWriteHardCR();
  } else if (!pgData.paraPending) {
    Iwp6sWriteHardCR();
  }
  Iwp6sPutBControl(TBLCELL, 0);
  Wp6TableColumn& col = t->columns[clampColumn(t->curColumn)];
  // Kept because the column's record is filled anew for the next row, whose top rule merges with
  // this one.
  col.above = col.cell.side[WP6S_BOTTOM];
  // Writes a bare cell for each covered column: a cell at column 2 with a span of 3 adds columns 3
  // and 4 and leaves curColumn at 4.
  for (int k = 1; k < col.colSpan; k++) {
    t->curColumn = clampColumn(t->curColumn + 1);
    Iwp6tStartCell(1);
    Iwp6sPutBControl(TBLCELL, 0);
    t->columns[t->curColumn].above = col.cell.side[WP6S_BOTTOM];
  }
}

// Moves past text and other codes to the next row, cell or table-end code, left unread, and
// returns its offset. At the end of the input the result is 0; after an error it is `end`.
long Iwp6tSkipCellData(long end) {
  if (end) {
    Done = 0;
    Iseek(end);
  }
  for (;;) {
    long at = Iwp6Tell();
    int c = Iwp6Peek();
    if (c < 0) break;
    if (c >= 0xBD && c <= 0xC6) return at;
    int sub = d0Sub();
    if (sub >= 0x0A && sub <= 0x13) return at;
    if (!passCode()) {
      if (ErrType) return end;
      break;
    }
  }
  Done = 0;
  return 0;
}

// The row scan: the row's height, header marks and the largest row span.
void Iwp6tGetRowData() {
  // Starts at the row's own code byte and stops at the next row or the table's end, then goes
  // back. Meeting the table's end first is what marks this as the last row.
  Wp6TableState* t = wp6Table;
  long here = Iwp6Tell();
  bool first = true;
  for (;;) {
    int c = Iwp6Peek();
    if (c < 0) break;
    if (c >= 0xBD && c <= 0xBF) {
      t->lastRow = 1;
      break;
    }
    if (c >= 0xC0 && c <= 0xC5) break;
    int sub = d0Sub();
    if (isEndSub(sub)) {
      t->lastRow = 1;
      break;
    }
    if (isRowSub(sub) && !first) break;
    if (sub == 0x0A || isRowSub(sub)) {
      first = false;
      long start = Iwp6Tell();
      long end = Iwp6FunctionEnd(start);
      if (end == 0) {
        ReportError(VD_ERR_READ);
        break;
      }
      Wp6Stretch in(start, end);
      in.skip(4);
      int flags = in.u8();
      if (flags & wp6::kFnHasIds) in.skip(2L * in.u8());
      int a = in.u16(), b = in.u16();
      in.skip(b);
      bool stop = false;
      // Spans and colours land in a scratch column, so looking ahead does not disturb the real
      // ones.
      Wp6TableColumn scratch{};
      for (int used = 0; used < a - 2 - b && !in.over;) used += subfunction(in, SCAN, scratch, &stop);
      Done = 0;
      Iseek(end);
      continue;
    }
    if (!passCode()) break;
  }
  Done = 0;
  Iseek(here);
}

// Gathers the text of column `curColumn` across the rows of a row group: the
// parts of the cells below come as CELBREAK groups. With `end` the walk
// starts there writing; without it, where the input stands, not writing.
long Iwp6tGetAllCellData(int rows, long end) {
  Wp6TableState* t = wp6Table;
  // Raises the depth for as long as this walk runs, on every way out. The handlers called below
  // could otherwise meet a table definition or end and free `t` while it is in use.
  struct Reading {
    Reading() { ++cellDataDepth; }
    ~Reading() { --cellDataDepth; }
  } reading;
  int c = t->curColumn;
  // Reading the cells below overwrites the spans in this column's record; the opened cell's own
  // are restored at the end.
  uint8_t keptCol = t->columns[c].colSpan, keptRow = t->columns[c].rowSpan;
  int w = c;
  // The first row or cell code met outside column `c`. The columns to the right have not been
  // written yet, so reading has to start again from there.
  long resume = 0;
  bool last = false, writing = end != 0;
  if (end) {
    Done = 0;
    Iseek(end);
  }
  auto stopWriting = [&]() {
    if (writing) Iwp6sWriteHardCR();
    writing = false;
  };
  auto endAttrs = [&]() {
    if (w == c && t->cellAttr) Iwp6tEndCellAttr(&t->cellAttr);
  };
  // The first row's text is not counted. With rows = 3, two more cells are counted, `last` becomes
  // true, and the next row code ends the walk.
  auto counted = [&]() {
    rows--;
    if (rows == 1) last = true;
  };
  long lastAt = -1;
  int stuck = 0;
  while (!ErrType && rows >= 1) {
    long at = Iwp6Tell();
    // A pass that took no byte (a damaged code its handler leaves in place) would
    // be taken again for ever: a few in a row at one place end the read.
    if (at == lastAt && ++stuck > 8) {
      ReportError(VD_ERR_READ);
      break;
    }
    if (at != lastAt) stuck = 0;
    lastAt = at;
    int code = Iwp6Peek();
    if (code < 0) break;
    // Text and codes of other columns are stepped over without their handlers, so they neither
    // write output nor change the reader's state.
    if (code >= wp6::kFirstFixCode) {
      if (writing) Iwp6ProcessFixLenCode();
      else if (!passCode()) break;
      continue;
    }
    if (code >= 0x01 && code <= 0x7E) {
      if (writing) Iwp6ProcessText();
      else GetIn();
      continue;
    }
    if (code >= 0xC0 && code <= 0xC5) {
      GetIn();
      endAttrs();
      w = 0;
      if (c != 0 && !resume) resume = at;
      if (last) {
        rows = 0;
      } else if (c == 0) {
        writing = true;
        counted();
      } else {
        stopWriting();
      }
      continue;
    }
    if (code >= 0xBD && code <= 0xBF) {
      rows = 0;
      continue;
    }
    if (code == 0xC6) {
      GetIn();
      endAttrs();
      w++;
      if (w == c) {
        writing = true;
        counted();
      } else {
        if (!resume) resume = at;
        stopWriting();
      }
      continue;
    }
    if (code < wp6::kFirstVarCode) {
      if (writing) Iwp6ProcessByteCode();
      else GetIn();
      continue;
    }
    int sub = d0Sub();
    long fend = Iwp6FunctionEnd(at);
    if (fend == 0) {
      ReportError(VD_ERR_READ);
      return end;
    }
    Iseek(at);
    if (code != 0xD0) {
      if (writing) {
        Iwp6ProcessVarLenCode();
        continue;
      }
      Iseek(fend);
      continue;
    }
    if (sub == 0x01 || sub == 0x02 || sub == 0x14) {
      if (writing && !(pgData.modeFlags & WP6M_STYLEDEF)) Iwp6sWriteSoftCR(1);
    } else if (sub == 0x04 || sub == 0x05 || sub == 0x17 || sub == 0x18) {
      if (writing && !(pgData.modeFlags & WP6M_STYLEDEF)) {
        Iwp6sWriteHardCR();
        Iwp6aRestorePermAlign();
      }
    } else if (sub == 0x0A || isRowSub(sub)) {
      if (isRowSub(sub) && last) {
        rows = 0;
        break;
      }
      endAttrs();
      // Moves on from the column reached so far, by at least one even if the recorded span is 0.
      if (sub == 0x0A) {
        int step = std::max<int>(1, t->columns[clampColumn(w)].colSpan);
        w = clampColumn(w + step);
        if (w != c && !resume) resume = at;
      } else {
        if (c != 0 && !resume) resume = at;
        w = 0;
      }
      Wp6TableColumn& col = t->columns[w];
      col.colSpan = 1;
      col.rowSpan = 0;
      bool stop = false;
      Done = 0;
      Iseek(at);
      readCell(w, sub == 0x0A, GATHER, &stop);
      if (ErrType) break;
      int span = std::max<int>(1, col.colSpan);
      if (w == c) {
        writing = true;
        col.above = col.cell.side[WP6S_BOTTOM];
        // Iwp6tStartCell takes its column from curColumn, so that is set for the call and then put
        // back.
        int keep = t->curColumn;
        t->curColumn = w;
        Iwp6tStartCell(3);
        t->curColumn = keep;
        counted();
      } else if (w < c && c <= w + span - 1) {
        col.above = col.cell.side[WP6S_BOTTOM];
        Iwp6sPutBControl(CELBREAK, 1);
        Iwp6sPutBControl(CELBREAK, 0);
        counted();
      } else {
        stopWriting();
      }
      w = clampColumn(w + span - 1);
    } else if (isEndSub(sub)) {
      rows = 0;
    }
    Done = 0;
    Iseek(fend);
  }
  Done = 0;
  t->curColumn = c;
  t->columns[c].colSpan = keptCol;
  t->columns[c].rowSpan = keptRow;
  return resume;
}

long Iwp6tReadCellDefinition(long end, int /*sub*/) {
  Wp6TableState* t = wp6Table;
  // The new cell lies past the span of the one before it: column 2 with a span of 3 leads to
  // column 5. For a row's first cell, Iwp6tDefineRow has set the spans to 0, so the step is 0 and
  // the cell lands in column 0.
  int p = clampColumn(t->curColumn);
  t->curColumn = clampColumn(p + t->columns[p].colSpan);
  int w = t->curColumn;
  Wp6TableColumn& col = t->columns[w];
  // The previous cell is still open, and its attributes must be ended with it. Reading the new
  // cell overwrites cellAttr, so both values are kept and swapped around Iwp6tEndCell below.
  uint32_t keptAttr = t->cellAttr;
  bool stop = false;
  Done = 0;
  Iseek(Itell() - 1);  // back to the code byte
  // The format before the sub-functions, which may change it.
  cellFormat(w);
  if (!readCell(w, true, CELL, &stop) || ErrType) return 0;
  // In the later rows of a group the text was already gathered when the first row was written, so
  // the cell is skipped.
  if (t->rowsLeft < t->rowsInGroup) return Iwp6tSkipCellData(end);
  uint32_t cellAttr = t->cellAttr;
  t->curColumn = p;
  t->cellAttr = keptAttr;
  Iwp6tEndCell();
  t->curColumn = w;
  t->cellAttr = cellAttr;
  Iwp6tStartCell(2);
  long resume = 0;
  // A cell that spans the whole group has nothing below it. In a group of 3 rows, a span of 3 is
  // read normally, while a span of 0 or 2 gathers the cells below.
  if (col.rowSpan < t->rowsInGroup && t->rowsInGroup > 1) {
    resume = Iwp6tGetAllCellData(t->rowsInGroup, end);
    int s = col.colSpan;
    if (s > 1) {
      if (!cellHasContents) Iwp6sPutBControl(PARSTART, 0);
      Iwp6sPutBControl(TBLCELL, 0);
      col.above = col.cell.side[WP6S_BOTTOM];
      // Each covered column can have different cells below, so it gets its own cell and its own
      // walk from `end`. The 0 passed there keeps the spanning cell's text from being written
      // again. The last cell is left open for the next Iwp6tEndCell.
      for (int k = 1; k < s; k++) {
        t->curColumn = clampColumn(t->curColumn + 1);
        Wp6TableColumn& next = t->columns[t->curColumn];
        next.colSpan = 1;
        next.rowSpan = 0;
        Iwp6tStartCell(2);
        Done = 0;
        Iseek(end);
        Iwp6tGetAllCellData(t->rowsInGroup, 0);
        if (k + 1 < s) Iwp6sPutBControl(TBLCELL, 0);
        next.above = col.cell.side[WP6S_BOTTOM];
      }
    }
    if (resume) return resume;
  } else {
    Done = 0;
    Iseek(end);
  }
  return stop ? end : 0;
}

long Iwp6tDefineRow(long end, int code) {
  Wp6TableState* t = wp6Table;
  // Counts down the rows of the open group: after a group of 3, the next two row functions are
  // skipped and the third starts a new VIF row. Skipped rows still add to rowsStarted, which keeps
  // the alternating fill in step.
  if (--t->rowsLeft >= 1) {
    t->rowsStarted++;
    return Iwp6tSkipCellData(end);
  }
  if (code != 0xD0) return 0;
  t->fixedRowHeight = 0;
  Iwp6tEndRow();
  useHdr1 = useHdr2 = 0;
  // Each new VIF row uses up one header group, whether or not it fills several rows.
  if (t->headerGroupsLeft > 0) {
    t->headerGroupsLeft--;
    (t->rowsStarted == 0 ? useHdr1 : useHdr2) = 1;
  }
  for (int k = 0; k < t->columnCount; k++) {
    t->columns[k].colSpan = 0;
    Iwp6tInitializeCellBorder(&t->columns[k].cell, k);
  }
  // Set to 1 before the scan, which only raises it.
  t->rowsInGroup = 1;
  long here = Itell();
  Done = 0;
  Iseek(here - 1);
  Iwp6tGetRowData();
  Done = 0;
  Iseek(here);
  t->rowsLeft = t->rowsInGroup;
  // Comes after the scan, which supplies the group's height and header marks, and after the
  // default borders, which need the row count from before it.
  Iwp6tStartRow();
  const Wp6TablePart& lr = part(WP6T_LAST_ROW);
  bool lastSet = false;
  for (int s = 0; s < 4; s++) lastSet = lastSet || lr.border.side[s].lineStyleSet;
  if (t->lastRow && (lastSet || lr.border.fillStyleSet || (lr.format.fmtFlags & 9))) {
    for (int k = 0; k < t->columnCount; k++) {
      // Laid over the defaults but before the cells are read, so that a cell's own packets can
      // still replace it. The fifth side again serves as the left rule of the columns after the
      // first.
      Wp6BorderRecord& c = t->columns[k].cell;
      if (lr.border.side[WP6S_TOP].lineStyleSet) c.side[WP6S_TOP] = lr.border.side[WP6S_TOP];
      if (lr.border.side[WP6S_BOTTOM].lineStyleSet) c.side[WP6S_BOTTOM] = lr.border.side[WP6S_BOTTOM];
      if (k == 0 && lr.border.side[WP6S_LEFT].lineStyleSet) c.side[WP6S_LEFT] = lr.border.side[WP6S_LEFT];
      if (k > 0 && lr.border.side[WP6S_FIFTH].lineStyleSet) c.side[WP6S_LEFT] = lr.border.side[WP6S_FIFTH];
      if (k == t->columnCount - 1 && lr.border.side[WP6S_RIGHT].lineStyleSet)
        c.side[WP6S_RIGHT] = lr.border.side[WP6S_RIGHT];
      if (lr.border.fillStyleSet) copyFill(c, lr.border);
    }
  }
  return Iwp6tReadCellDefinition(end, 0x0B);
}

long Iwp6tDefineCell(long end, int code) {
  if (code != 0xD0) return 0;
  return Iwp6tReadCellDefinition(end, 0x0A);
}

bool Iwp6tCheckHdrStyleLength(long* position, int n, long startLength, long targetLength) {
  long here = Itell();
  // Tries the given position and the four bytes after it, adding up block sizes until the sum
  // equals targetLength. If none fits, *position becomes the current read position; the read
  // position itself is restored either way.
  for (int k = 0; k < 5; k++) {
    Done = 0;
    Iseek(*position + k);
    long length = startLength;
    for (int i = 0; i <= n && !Done; i++) {
      int f = Iwp6sReadDosUInt();
      // The same block sizes that Iwp6tTableStyle reads for a header group: flags 0x0D give 2 + 6
      // + 10 = 18 bytes, and with the flags word 20.
      long block = (f & 1 ? 2 : 0) + (f & 4 ? 6 : 0) + (f & 8 ? 10 : 0) + (f & 16 ? 11 : 0);
      length += 2 + block;
      if (i < n) Iseek(Itell() + block);
    }
    if (!Done && length == targetLength) {
      *position += k;
      Done = 0;
      Iseek(here);
      return true;
    }
  }
  *position = here;
  Done = 0;
  Iseek(here);
  return false;
}

void Iwp6tSetJustification() {
  // The fields are read before the checks, so the input moves on even when no table is open.
  Iseek(Itell() + 5);
  int position = Iwp6sReadDosSInt();
  Wp6TableState* t = wp6Table;
  if (!t || t->curColumn < 0 || t->curColumn >= kWp6MaxTableColumns) return;
  // The position matters only for alignment 5, asked for by the cell or by its column.
  if (t->cellJust != 5 && t->columns[t->curColumn].just != 5) return;
  Iwp6sPutIControl(TABDECIM, unsigned(position));
  if (Display > 1) printf("SET DECIMAL ALIGN STARTING POSITION: %05d\n", position);
}
