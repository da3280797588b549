// fromwp6: border, line style and fill style packets read into border
// records, the paragraph, page and column borders of the document text, and
// the VIF border group that a border record is written as.
#include <algorithm>
#include <cstring>
#include <new>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"

// Style packets and override fields are gathered into one Wp6BorderRecord, and Iwp6bWriteBorder
// turns that record into VIF codes. For document text, Iwp6bObjBorder runs the whole path: border
// style, line styles, fill style, then the overrides in the function itself, so that each later
// source wins over the earlier ones. All input passes through Wp6Stretch, which holds its own copy
// of a byte range and notes when a read runs short. The packet readers put the file position back
// where they found it, so they can be called in the middle of a function.
Wp6TableState* wp6Table;
Wp6BorderRecord* borderBuf;

namespace {

// The bytes of the file from `from` to `to`; the read position is left at
// `from`, ready to read on there.
std::vector<uint8_t> stretchBytes(long from, long to) {
  // A range that ends before it starts gives an empty vector; without the lower bound of 0 the
  // negative length would become a huge size_t.
  std::vector<uint8_t> out(size_t(std::max(to - from, 0L)));
  Done = 0;
  Iseek(from);
  for (uint8_t& b : out) b = uint8_t(GetIn() & 0xFF);
  Done = 0;
  Iseek(from);
  return out;
}

}  // namespace

// The end is limited to the file size first, and bytes_ is then filled up to that limited end,
// while in_ points into bytes_. Members are initialised in the order the class declares them, so
// end must stay declared before bytes_, and bytes_ before in_.
Wp6Stretch::Wp6Stretch(long from, long to)
    : at(from),
      end(std::min(to, Iwp6FileSize())),
      over(false),
      cut(false),
      from_(from),
      bytes_(stretchBytes(from, end)),
      in_(bytes_.data(), bytes_.size()) {}
// Reading past the end gives 0, leaves the position alone and sets both flags. Callers can
// therefore read a fixed layout without testing each field and look at cut once afterwards.
int Wp6Stretch::u8() {
  if (in_.atEnd()) {
    over = cut = true;
    return 0;
  }
  at++;
  return in_.u8();
}
int Wp6Stretch::u16() {
  if (in_.remaining() < 2) {
    // With fewer than two bytes left, the value is pieced together through u8, which sets the
    // flags: a lone last byte 0x34 gives 0x0034. The low byte is taken in a statement of its own
    // so that it is read first.
    const int lo = u8();
    return lo | u8() << 8;
  }
  at += 2;
  return in_.le16();
}
// A negative distance counts as 0, so skipping never moves backwards.
void Wp6Stretch::skip(long n) { seek(at + std::max(0L, n)); }
// Going past the end stops at the end and sets over but not cut: only a read that lacks data
// counts as a cut. Seeking back clears neither flag.
void Wp6Stretch::seek(long to) {
  if (to > end) {
    over = true;
    to = end;
  }
  // The bytes held start at from_ (none when the stretch starts past the
  // file's end): a position before them reads on from their start.
  at = to;
  in_.seek(size_t(std::clamp(to - from_, 0L, long(bytes_.size()))));
}

namespace {

// The first four tables are indexed by the negated style number of a packet, 0 to 11: the kBs pair
// serves border styles and the kBls pair line styles. The two sets are offset against each other,
// so they can't be swapped: style -2 is type 8 in the first set and type 9 in the second.
constexpr uint8_t kBsLineThick[12] = {0, 12, 12, 12, 12, 28, 44, 12, 28, 28, 12, 28};
constexpr uint8_t kBsLineType[12] = {6, 7, 8, 9, 10, 7, 7, 8, 8, 7, 7, 8};
constexpr uint8_t kBlsLineThick[12] = {12, 12, 12, 12, 28, 44, 12, 28, 12, 12, 20, 28};
constexpr uint8_t kBlsLineType[12] = {7, 8, 9, 10, 7, 7, 8, 8, 7, 7, 7, 8};
constexpr uint8_t kFillStyMap[14] = {14, 14, 14, 15, 15, 16, 16, 18, 18, 19, 19, 20, 17, 0};
constexpr uint8_t kXFillStyMap[14] = {11, 9, 7, 6, 5, 4, 3, 2, 1, 0, 19, 21, 23, 25};
constexpr uint8_t kShadowMap[5] = {0, 2, 4, 5, 3};
constexpr uint8_t kRuleStyleMap[16] = {7, 9, 9, 9, 9, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9};
constexpr uint8_t kPatternMap[32] = {17, 18, 15, 14, 8, 8, 7, 7, 6, 6, 5, 5, 2, 4, 1, 3,
                                     8,  8,  8,  8,  12, 8, 8, 8, 9, 11, 10, 11, 11, 11, 9, 12};
constexpr uint8_t kXPatternMap[32] = {0,  5,  8,  10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                      26, 27, 28, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
constexpr uint32_t kWhiteLine = 0x82FFFFFFu, kWhiteFore = 0x81FFFFFFu, kWhiteBack = 0x88FFFFFFu;

bool boxOrTable(int kind) { return kind == WP6B_BOX || kind == WP6B_TABLE; }

// The (extended pattern, pattern) pair of a shading percentage above 0: the
// first bound that it exceeds. A fill override starts at 85, a fill style at 94.
void shadePattern(int p, bool override, uint8_t* ext, uint8_t* pattern) {
  // The position of the first bound exceeded is the extended pattern. As a fill style, 50 passes
  // 55 and stops at 45, which gives the pair 5 and 18. At 85 a fill style exceeds 84 and gets 1
  // and 20, while an override needs more than 85 there and gets 2 and 19. The last bound is 0, so
  // each percentage above 0 finds a step.
  static const int kBounds[] = {94, 84, 75, 65, 55, 45, 35, 27, 22, 17, 12, 7, 0};
  static const uint8_t kPatterns[] = {17, 20, 19, 19, 18, 18, 16, 16, 15, 15, 14, 14, 14};
  if (p <= 0) {
    *ext = 13, *pattern = 0;
    return;
  }
  for (int i = 0; i < 13; i++) {
    int bound = override && i < 2 ? 85 : kBounds[i];
    if (override && i == 0) continue;  // an override has no solid step
    if (p > bound) {
      *ext = uint8_t(i), *pattern = kPatterns[i];
      return;
    }
  }
}

// A colour of 0 means not set. When the foreground is missing, the pattern is reset along with it,
// to the same pair that shadePattern gives for 0 percent.
void fillDefaults(Wp6BorderRecord* r) {
  if (r->fillFore == 0) {
    r->fillFore = kWhiteFore;
    r->fillPattern = 0;
    r->fillExtPattern = 13;
  }
  if (r->fillBack == 0) r->fillBack = kWhiteBack;
}

// The packet that an ID names, with its data's end; error 4 when it is missing.
Wp6Packet* packetOf(int id) {
  Wp6Packet* p = Iwp6_RetrievePacketByID(id, pgData.packets);
  // Only the start of the data is checked here. A size that reaches past the end of the file is
  // limited later by Wp6Stretch and shows up as a cut.
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) {
    ReportError(VD_ERR_READ);
    return nullptr;
  }
  return p;
}
long dataEnd(const Wp6Packet* p) { return long(p->offset) + long(p->size); }

// A border, line or fill style packet too short for its fields: the border is
// drawn without what the cut took.
void noteCutStyle(const Wp6Stretch& in) {
  if (in.cut) Iwp6ReportLoss("A border or fill style is cut short: it is drawn without the fields it lacks.\n");
}

// Reads red, green and blue and a spare byte.
uint32_t readColour(Wp6Stretch& in, int role, int* mono = nullptr) {
  // Each component is read in its own step because the order of the bytes matters, and the spare
  // byte is consumed so that the next field starts in the right place.
  int r = in.u8(), g = in.u8(), b = in.u8();
  in.u8();
  if (mono) *mono = Iwp6sGetMonochrome(r, g, b, 0);
  return Iwp6bColour(role, r, g, b);
}

void readShadow(Wp6Stretch& in, Wp6BorderRecord* r) {
  r->shadowType = in.u8();
  r->shadowWidth = in.u16();
  int mono = 0;
  r->shadowColour = readColour(in, 0x82, &mono);
  r->shadowMono = uint8_t(mono);
  r->shadowPattern = 0;
}

// Takes 16 bytes, four inside and then four outside distances. Iwp6bBorderStylePacket skips the
// same 16 for kinds that don't keep spacings.
void readSpacings(Wp6Stretch& in, Wp6BorderRecord* r) {
  for (int k = 0; k < 4; k++) r->side[k].insideSpace = in.u16();
  for (int k = 0; k < 4; k++) r->side[k].outsideSpace = in.u16();
}

}  // namespace

void Iwp6bOverrideShade(int percent, uint8_t* extPattern, uint8_t* pattern) {
  shadePattern(percent, true, extPattern, pattern);
}

int Iwp6gaGetVifPattern(int index) { return index >= 0 && index < 32 ? kPatternMap[index] : 0; }
int Iwp6gaGetVifExtPattern(int index) { return index >= 0 && index < 32 ? kXPatternMap[index] : 0; }

// Returns 1 when a packet was read and 0 when there is no style ID or its packet is missing. Even
// fields that a kind doesn't use must be read or skipped, since the later ones are found only by
// position.
int Iwp6bBorderStylePacket(Wp6BorderRecord* r, int kind) {
  if (r->borderStyleId == 0) return 0;
  Wp6Packet* p = packetOf(r->borderStyleId);
  if (!p) return 0;
  long here = Itell();
  Wp6Stretch in(long(p->offset), dataEnd(p));
  int n = in.u16();
  int kept[4] = {}, keptCount = 0;
  for (int i = 0; i < n && !in.over; i++) {
    int id = in.u16();
    // IDs are kept only when there are at most four, which keeps the index inside the array; a
    // longer list is read past and none of it is used.
    if (n <= 4) kept[keptCount++] = id;
  }
  in.skip(6);
  // A positive number is the length of data to step over, while zero or a negative number picks a
  // built-in style: -5 gives thickness 28 and type 7. Positive numbers and those below -11 keep
  // the defaults of 12 and 7.
  int v = in.s16();
  int thick = 12, type = 7;
  if (v > 0) {
    in.skip(v);
  } else if (-v <= 11) {
    thick = kBsLineThick[-v];
    type = kBsLineType[-v];
  }
  for (int k = 0; k < 4; k++) {
    Wp6BorderSide& s = r->side[k];
    s.thick1 = thick;
    s.lineType = uint8_t(type);
    switch (v > 0 ? -1 : -v) {
      case 2: s.thick2 = s.thick3 = 12; break;
      case 7: s.thick1 = 28, s.thick2 = 12, s.thick3 = 12; break;
      case 11: s.thick1 = 28, s.thick2 = 12, s.thick3 = 28; break;
      default: break;
    }
  }
  if (v == -8 || v == -9) r->borderBits |= 2;
  in.skip(2);
  // Each set bit hands the next kept ID to its side. With flags 5 and IDs 20 and 21, side 0 gets
  // 20 and side 2 gets 21. These IDs are what Iwp6bBorderLineStylePackets follows, so it has to
  // run after this.
  int flags = in.u8();
  if (kind == WP6B_BOX)
    for (int k = 0, next = 0; k < 4; k++)
      if ((flags >> k & 1) && next < keptCount) r->side[k].lineStyleId = kept[next++];
  if (boxOrTable(kind)) r->borderFlags = uint8_t(in.u8());
  if (kind == WP6B_BOX) {
    r->cornerX = r->cornerY = in.u16();
    if (r->cornerX) r->borderBits |= 1;
  } else {
    in.skip(2);
  }
  if (boxOrTable(kind)) {
    readSpacings(in, r);
    r->borderBits |= 0x10;
  } else {
    in.skip(16);
  }
  in.skip(2);
  uint32_t common = readColour(in, 0x82);
  // One colour for all four sides applies to tables, and to boxes only if bit 0 of the flags read
  // above is set.
  if (kind == WP6B_TABLE || (kind == WP6B_BOX && (r->borderFlags & 1)))
    for (int k = 0; k < 4; k++) {
      r->side[k].linePattern = 17;
      r->side[k].lineShade = 0;
      r->side[k].colour = common;
    }
  // The shadow ends the packet and may be left out in part: a table border
  // style as this suite's writer makes it stops two bytes into the shadow's
  // colour, which reads as 0. A cut before the shadow is damage.
  noteCutStyle(in);
  if (boxOrTable(kind)) {
    readShadow(in, r);
    r->borderBits |= 4;
  }
  Done = 0;
  Iseek(here);
  return 1;
}

// Returns 0 when a box has no line styles or when a packet is missing, and 1 otherwise, even if a
// short packet ends the loop early.
int Iwp6bBorderLineStylePackets(Wp6BorderRecord* r, int kind) {
  if (kind == WP6B_BOX && !r->side[0].lineStyleId && !r->side[1].lineStyleId && !r->side[2].lineStyleId &&
      !r->side[3].lineStyleId)
    return 0;
  long here = Itell();
  int result = 1;
  for (int k = 0; k < 5; k++) {
    Wp6BorderSide& s = r->side[k];
    if (!s.lineStyleId) {
      // Once table rows have started, a side without a style keeps its present line; before that,
      // or outside a table, it is blanked with type 6.
      if (wp6Table && wp6Table->rowsStarted) continue;
      s.thick1 = s.thick2 = s.thick3 = 0;
      s.lineType = 6;
      s.colour = kWhiteLine;
      continue;
    }
    Wp6Packet* p = packetOf(s.lineStyleId);
    if (!p) {
      result = 0;
      break;
    }
    Wp6Stretch in(long(p->offset), dataEnd(p));
    in.skip(8);
    if (kind == WP6B_BOX || kind == WP6B_TABLE || kind == WP6B_PARA) s.colour = kWhiteLine;
    s.thick1 = 0;
    s.lineType = 0;
    int v = in.s16();
    if (v > 0) {
      in.skip(v);
    } else if (-v > 11) {
      s.thick1 = 28;
      s.lineType = 8;
    } else {
      int i = -v;
      s.thick1 = kBlsLineThick[i];
      s.lineType = kBlsLineType[i];
      // The general rule comes first and the special styles then override it. Style -7 starts as
      // 28, 28, 28 and ends as 28, 12, 28, so these lines must keep their order.
      if (s.lineType == 8) s.thick2 = s.thick3 = s.thick1;
      if (i == 2) s.thick2 = s.thick3 = 12;
      if (i == 7) s.thick2 = 12, s.thick3 = kBlsLineThick[i], s.thick1 = 28;
      if (i == 11) s.thick2 = 12, s.thick1 = 28, s.thick3 = 28;
    }
    int size = in.u16();
    in.skip(3);
    int lines = in.u8();
    if (lines > 1) s.lineType = 8;
    // Tracks how much of the declared size the entries use: 4 to begin with, then 3 and 4 for each
    // entry, colours not counted. With two lines and a size of 12, the first entry brings it to 11
    // and the second to 14, which stops the reading.
    int count = 4;
    bool cut = false;
    for (int e = 0; e < lines && !in.over; e++) {
      int length = in.u16();
      long entryAt = in.at;
      int flags = in.u8();
      count += 3;
      if (count > size) {
        cut = true;
        break;
      }
      int thick = in.u16();
      // Thicknesses of 1 to 3 are raised to 4. In a type 8 line, the first entry gives thick1 and,
      // through its spacing, the gap thick2, and the second gives thick3. If thick1 is still 0, a
      // later entry fills it instead.
      if (e == 0 || s.thick1 == 0) s.thick1 = thick >= 1 && thick <= 3 ? 4 : thick;
      else if (e == 1 && s.lineType == 8) s.thick3 = thick;
      int space = in.u16();
      if (e == 0 && s.lineType == 8) s.thick2 = space;
      count += 4;
      if (kind == WP6B_BOX || kind == WP6B_TABLE || kind == WP6B_PARA || !(r->borderFlags & 1)) {
        s.colour = readColour(in, 0x82);
        if (flags & 1) {
          in.u8();
          bool shaded = in.u8() != 0;
          s.lineShade = shaded ? 4 : 0;
          s.linePattern = shaded ? 18 : 17;
        } else {
          s.lineShade = 0;
          s.linePattern = 17;
          in.u8();
          // The limit of 15 keeps the index inside the 16 entries of kRuleStyleMap.
          int style = std::min(in.u8(), 15);
          if (s.lineType == 0 && lines <= 1) s.lineType = kRuleStyleMap[style];
        }
      }
      // The entry's length counts from just after the length word. Seeking only forwards passes
      // over fields not read here, and a length that is too small can't make the loop read the
      // same bytes again.
      if (entryAt + length > in.at) in.seek(entryAt + length);
    }
    noteCutStyle(in);
    if (cut) break;  // the later sides keep what they have
    if (s.lineType == 0) s.lineType = 6;
    if (count > size) break;
  }
  Done = 0;
  Iseek(here);
  return result;
}

// The pattern comes from the style number first and may then be replaced by an explicit pattern
// index or by the shading percentage. Without a fill style ID only the defaults are filled in.
int Iwp6bFillStylePacket(Wp6BorderRecord* r, int kind) {
  if (r->fillStyleId == 0) {
    fillDefaults(r);
    return 0;
  }
  Wp6Packet* p = packetOf(r->fillStyleId);
  if (!p) return 0;
  long here = Itell();
  Wp6Stretch in(long(p->offset), dataEnd(p));
  in.skip(8);
  int v = in.s16();
  if (v > 0) {
    in.skip(v);
  } else if (-v > 13) {
    r->fillPattern = 0;
    r->fillExtPattern = 13;
  } else {
    r->fillPattern = kFillStyMap[-v];
    r->fillExtPattern = kXFillStyMap[-v];
  }
  in.skip(3);
  int fr = in.u8(), fg = in.u8(), fb = in.u8(), percent = in.u8();
  int br = in.u8(), bg = in.u8(), bb = in.u8();
  in.u8();
  // A box whose fill flags already have 0x8000 keeps its present colours; a gradient below
  // replaces them regardless.
  bool store = kind != WP6B_BOX || !(r->fillFlags & 0x8000);
  if (store) {
    r->fillFore = Iwp6bColour(0x81, fr, fg, fb);
    r->fillMono = uint8_t(Iwp6sGetMonochrome(fr, fg, fb, 0));
    r->fillBack = Iwp6bColour(0x88, br, bg, bb);
    r->fillFlags |= 0x8000;
  }
  int gradient = in.u8();
  int length = in.u16();
  if (gradient) {
    // A gradient is reduced to the mean of its two colours, used for both foreground and
    // background: components of 200 and 100 become 150.
    int ar = (fr + br) / 2, ag = (fg + bg) / 2, ab = (fb + bb) / 2;
    r->fillFore = Iwp6bColour(0x81, ar, ag, ab);
    r->fillBack = Iwp6bColour(0x88, ar, ag, ab);
    r->fillMono = uint8_t(Iwp6sGetMonochrome(ar, ag, ab, 0));
    r->fillFlags |= 0x8000;
    in.skip(length);
  } else {
    in.u8();
    int q = in.u8();
    // Index 0 leaves the choice to the percentage. An index above 31, or a percentage above 100
    // with index 0, leaves the pattern chosen by the style number.
    if (q > 0 && q < 32) {
      r->fillPattern = kPatternMap[q];
      r->fillExtPattern = kXPatternMap[q];
    } else if (q == 0 && percent <= 100) {
      shadePattern(percent, false, &r->fillExtPattern, &r->fillPattern);
    }
  }
  noteCutStyle(in);
  fillDefaults(r);
  Done = 0;
  Iseek(here);
  return 1;
}

// Fields lie in the stream from the highest flag bit down, so the tests must stay in this order.
// The caller's next counts the IDs used up, and a side whose ID would lie beyond count keeps its
// style.
void Iwp6bReadBorderFields(Wp6Stretch& in, Wp6BorderRecord* r, uint32_t f, const uint16_t* ids, int count,
                           int* next) {
  if (f & 0x8000) {
    // A side takes a new ID only if its bit is set in both bytes: mask 0x0F with value 0x05 picks
    // sides 0 and 2.
    int mask = in.u8(), value = in.u8();
    for (int k = 0; k < 4; k++)
      if ((mask & value) >> k & 1 && *next < count) r->side[k].lineStyleId = ids[(*next)++];
  }
  if (f & 0x4000) {
    int mask = in.u8(), value = in.u8();
    r->borderFlags = uint8_t(mask & value);
  }
  if (f & 0x2000) {
    r->cornerX = r->cornerY = in.u16();
    if (r->cornerX) r->borderBits |= 1;
  }
  if (f & 0x1000)
    for (int k = 0; k < 4; k++) r->side[k].insideSpace = in.u16();
  if (f & 0x0800)
    for (int k = 0; k < 4; k++) r->side[k].outsideSpace = in.u16();
  if (f & 0x0400) readShadow(in, r);
  if (f & 0x0200) {
    uint32_t c = readColour(in, 0x82);
    // The colour is always read, to keep the position right, but applied only if bit 0 of the
    // border flags is set. The 0x4000 field above may have just changed that bit.
    if (r->borderFlags & 1) {
      r->side[0].lineShade = 0;
      for (int k = 0; k < 4; k++) r->side[k].colour = c;
      r->nestedFlags |= 0x0200;
    }
  }
}

void Iwp6bObjBorder(int groupCode, int idCount, const uint16_t* ids) {
  Wp6State& st = pgData;
  if (!st.objBorderRecord) {
    st.objBorderRecord = new (std::nothrow) Wp6BorderRecord{};
    if (!st.objBorderRecord) {
      ReportError(VD_ERR_MEMORY);
      return;
    }
  }
  Wp6BorderRecord* r = st.objBorderRecord;
  // The old kind is looked at, and the record copied, before the reset below wipes both.
  bool keep = r->kind == WP6B_PARA;
  Wp6BorderRecord kept = *r;
  *r = Wp6BorderRecord{};
  r->borderBits = 0x20;
  r->kind = groupCode == 0xD1 ? WP6B_PAGE : groupCode == 0xD2 ? WP6B_COLUMN : WP6B_PARA;
  if (r->kind == WP6B_PARA) keep = false;
  long start = Itell() - 1;  // the code byte
  long end = Iwp6FunctionEnd(start);
  // If no end is found after the start, the stretch is empty: its reads give 0, and the function
  // counts as one without overrides.
  Wp6Stretch in(start + 1, end > start ? end : start + 1);
  in.skip(5 + 2L * idCount);
  int n = std::min(idCount, wp6::kMaxPrefixIds);
  if (n > 0) r->borderStyleId = ids[0];
  if (n > 1) r->fillStyleId = ids[1];
  for (int k = 0; k < 5 && 2 + k < n; k++) r->side[k].lineStyleId = ids[2 + k];
  // IDs 0 and 1 name the border and fill styles and 2 to 6 the five sides, so overrides draw from
  // index 7 on. With nine IDs, two are left for them.
  int next = std::min(n, 7);
  long data = in.at;
  Iwp6bBorderStylePacket(r, r->kind);
  if (!ErrType) Iwp6bBorderLineStylePackets(r, r->kind);
  if (!ErrType) Iwp6bFillStylePacket(r, r->kind);
  if (ErrType) return;
  in.seek(data);
  in.skip(2 + 14 + 2);
  // A function that stops before its override word has no overrides.
  uint32_t over = uint32_t(in.u16());
  const bool overridesGiven = !in.cut;
  if (over & 0x8000) {
    in.skip(2);
    r->nestedFlags = uint32_t(in.u16());
    Iwp6bReadBorderFields(in, r, r->nestedFlags, ids, n, &next);
  }
  if (over & 0x4000) {
    in.skip(2);
    if (in.u16() & 0x8000) {
      // The percentage sits in the byte that readColour treats as spare, which is why the
      // foreground is read by hand and the background is not.
      int fr = in.u8(), fg = in.u8(), fb = in.u8(), percent = in.u8();
      r->fillFore = Iwp6bColour(0x81, fr, fg, fb);
      r->fillMono = uint8_t(Iwp6sGetMonochrome(fr, fg, fb, 0));
      r->fillBack = readColour(in, 0x88);
      // The percentage changes the pattern only where the fill style left extended pattern 0 or
      // pattern 17, and only up to 99; otherwise the style's pattern stays.
      if (percent <= 99 && (r->fillExtPattern == 0 || r->fillPattern == 17))
        Iwp6bOverrideShade(percent, &r->fillExtPattern, &r->fillPattern);
    }
  }
  if (overridesGiven && in.cut)
    Iwp6ReportLoss("A border's overrides are cut short by their function: it is drawn without the fields it lacks.\n");
  Iwp6bWriteBorder(r->kind);
  // A page or column border does not replace the paragraph border in force.
  if (keep) *r = kept;
}

void Iwp6bWriteBorder(int kind) {
  // Paragraph, page and column borders come from the document's record and other kinds from
  // borderBuf. If the chosen record doesn't exist, nothing is written.
  Wp6BorderRecord* r = kind >= WP6B_PARA && kind <= WP6B_COLUMN ? pgData.objBorderRecord : borderBuf;
  if (!r) return;
  r->kind = uint8_t(kind);
  Iwp6sPutBControl(OBJ_BORD, 1);
  // Shadow types outside 0 to 4 count as no shadow, which then gets pattern 13 and white below.
  int shadow = r->shadowType >= 0 && r->shadowType < 5 ? kShadowMap[r->shadowType] : 0;
  Iwp6sPutBControl(B_SHADOW, shadow);
  if (shadow == 0) {
    r->shadowPattern = 13;
    r->shadowColour = kWhiteLine;
  }
  Iwp6sPutExtBControl(XLPATTRN, r->shadowPattern);
  Iwp6sPutLControl(COLOR, r->shadowColour);
  Iwp6sPutBControl(B_FLAGS, r->kind);
  Iwp6sPutBControl(B_FLAGS, r->borderBits);
  if (r->borderBits & 1)
    Iwp6sPutXYControl(GRSIZE, uint32_t(int64_t(r->cornerX) * 5 / 6), uint32_t(int64_t(r->cornerY) * 5 / 6));
  // Pattern 17 is replaced by the monochrome value worked out from the foreground colour.
  Iwp6sPutBControl(PATTERN, r->fillPattern == 17 ? r->fillMono : r->fillPattern);
  Iwp6sPutLControl(COLOR, r->fillFore);
  Iwp6sPutLControl(COLOR, r->fillBack);
  Iwp6sPutExtBControl(XFPATTRN, r->fillExtPattern);
  // Each pair holds the side's index in the record and the code written for it; the sides go out
  // as left, top, right, bottom, whatever their order in the record.
  static const int kOrder[4][2] = {{WP6S_LEFT, 3}, {WP6S_TOP, 2}, {WP6S_RIGHT, 5}, {WP6S_BOTTOM, 4}};
  for (const auto& o : kOrder) {
    Wp6BorderSide& s = r->side[o[0]];
    Iwp6sPutBControl(B_TYPE, o[1]);
    int type = s.lineType ? s.lineType : 6;
    // Type 6 stands for no line, and an unset type 0 is treated the same. The zero thickness and
    // white colour are stored in the record itself, so they outlast this call.
    if (type == 6) {
      s.thick1 = 0;
      s.colour = kWhiteLine;
    }
    Iwp6sPutBControl(B_TYPE, type);
    Iwp6sPutSLControl(GRTHICK, s.thick1);
    // Only the low five bits name the line type, so 0x48 still counts as 8 and gets its two extra
    // thicknesses.
    if ((type & 31) == 8) {
      Iwp6sPutSLControl(GRTHICK, s.thick2);
      Iwp6sPutSLControl(GRTHICK, s.thick3);
    }
    if (type & 0x40) Iwp6sPutExtBControl(XLPATTRN, s.lineShade);
    else if (type & 0x20) Iwp6sPutBControl(LINEPROP, s.lineProp);
    Iwp6sPutLControl(COLOR, s.colour | 0x82000000u);
    Iwp6sPutBControl(B_TYPE, 0);
  }
  Iwp6sPutBControl(OBJ_BORD, 0);
}

// Only the four sides and the fill decide this. The fill counts as empty with no flags set, with
// extended pattern 13, or with a white foreground, where the mask leaves the top byte of the
// colour out of the comparison.
bool Iwp6bBorderIsEmpty(const Wp6BorderRecord* r) {
  for (int k = 0; k < 4; k++)
    if (r->side[k].lineType != 6 && r->side[k].lineType != 0) return false;
  return r->fillFlags == 0 || r->fillExtPattern == 13 || (r->fillFore & 0xFFFFFF) == 0xFFFFFF;
}
