// fromwp6's record writers (thin layers over the framework's where the bytes
// agree), its little-endian number readers, the reader state with its start
// values and the save stacks that nested headers, notes and styles use.
#include <cmath>
#include <cstring>

#include "fromwp6.h"
#include "vdio.h"
#include "vif.h"
#include "vifrec.h"

// Holds the reader's shared state and the low-level routines that the paragraph writers build on.
// The writers narrow values and replace null texts before they hand records to the framework; the
// readers put little-endian numbers together from single bytes. Iwp6sInitPgDescriptors sets the
// start values and writes the page ones out, so that state and output agree from the beginning. A
// nested construct calls the save routines, which both store a group of fields and reset it, and
// must later call the matching restore routines, since each group has its own stack.
Wp6State pgData;

// ---- Writers ----
void Iwp6sPutControl(int code, int n, const uint8_t* bytes) { PutControl(code, n, bytes); }
// Only the low byte is written, so -1 goes out as 255.
void Iwp6sPutBControl(int code, int value) { PutBControl(code, value & 0xFF); }
void Iwp6sPutExtBControl(int code2, int value) { PutXBControl(code2, value & 0xFF); }
// Keeps the low 16 bits. A negative margin cast to unsigned by the caller therefore goes out as
// its two's complement.
void Iwp6sPutIControl(int code, unsigned value) { PutIControl(code, int(value & 0xFFFF)); }
void Iwp6sPutSIControl(int code, int value) { PutIControl(code, value); }
void Iwp6sPutLControl(int code, uint32_t value) { PutLControl(code, long(value)); }
void Iwp6sPutSLControl(int code, int32_t value) { PutLControl(code, value); }
// An empty text is a record without argument (the reader-library build's layout).
void Iwp6sPutSControl(int code, const char* text) { vdrl::PutSControl(code, text ? text : ""); }
void Iwp6sPutExtSControl(int code2, const char* text) { PutXSControl(code2, text ? text : ""); }
void Iwp6sPutBSControl(int code, int value, const char* text) { PutBSControl(code, value, text ? text : ""); }
void Iwp6sPutXYControl(int code, uint32_t x, uint32_t y) { PutXYControl(code, long(x), long(y)); }
void Iwp6sPutSgnXYControl(int code, int32_t x, int32_t y) { PutXYControl(code, x, y); }
void Iwp6sPutExtSgnXYControl(int code2, int32_t x, int32_t y) { PutXXYControl(code2, x, y); }

// ---- Readers ----
int32_t Iwp6sReadDosUInt() {
  // Two statements, because C++ doesn't fix the order in which the operands of | are evaluated and
  // the low byte must be read first.
  int lo = GetIn() & 0xFF;
  int hi = GetIn() & 0xFF;
  return lo | hi << 8;
}
// Going through 16 bits brings the sign back: 0xFFFF reads as -1.
int32_t Iwp6sReadDosSInt() { return int16_t(uint16_t(Iwp6sReadDosUInt())); }
uint32_t Iwp6sReadDosULong() {
  uint32_t lo = uint32_t(Iwp6sReadDosUInt());
  uint32_t hi = uint32_t(Iwp6sReadDosUInt());
  return lo | hi << 16;
}
int32_t Iwp6sReadDosSLong() { return int32_t(Iwp6sReadDosULong()); }
double Iwp6sReadFixedPoint() {
  // The fraction comes first in the file and is unsigned; the signed whole part follows. 0x8000
  // then 0xFFFF gives -1 + 0.5 = -0.5.
  double fraction = Iwp6sReadDosUInt() / 65536.0;
  return Iwp6sReadDosSInt() + fraction;
}
double Iwp6sReadChDataField(int flag, int /*precision*/) {
  // Flag 2 has a 32-bit whole part, so six bytes are consumed and not four; a wrong flag would
  // shift all the reads that follow.
  if (flag != 2) return Iwp6sReadFixedPoint();
  double fraction = Iwp6sReadDosUInt() / 65536.0;
  return Iwp6sReadDosSLong() + fraction;
}

int Iwp6sGetMonochrome(long red, long green, long blue, int wide) {
  static const long k8[7] = {755, 655, 546, 437, 327, 218, 109};
  static const long k16[7] = {194035, 168519, 140432, 112346, 84259, 56173, 28086};
  static const int kCodes[6] = {13, 14, 15, 16, 18, 19};
  const long* t = wide ? k16 : k8;
  // Only the sum of the components counts. The limits fall, so the first one exceeded decides: 3 x
  // 200 = 600 is over 546 and gives 15. Sums up to the last limit give 17, and those between the
  // last two give 20.
  long s = red + green + blue;
  for (int i = 0; i < 6; i++)
    if (s > t[i]) return kCodes[i];
  return s <= t[6] ? 17 : 20;
}

// ---- Graphic points ----
Wp6GraphicsState wp6Graphic;

void Iwp6sTranslateVectorPoint(Wp6Point* p, int mode) {
  const Wp6GraphicsState& g = wp6Graphic;
  int64_t x = p->x, y = p->y;
  // A matrix takes the place of rotation and flips. Both lines read p and not x and y, since x has
  // already changed when y is computed.
  if (g.transform) {
    x = int64_t(g.a * double(p->x) + g.c * double(p->y) + g.e);
    y = int64_t(g.b * double(p->x) + g.d * double(p->y) + g.f);
  } else {
    int64_t cx = g.frameWidth / 2, cy = g.frameHeight / 2;
    // Turns the point about the frame's centre; the centre itself needs no turning. A rotation of
    // 0 or below is passed over.
    if (g.rotation > 0 && (x != cx || y != cy)) {
      constexpr double kPi = 3.14159265;
      double dx = double(x - cx), dy = double(y - cy);
      double r = std::sqrt(dx * dx + dy * dy);
      double phi = std::atan2(dy, dx) + g.rotation * kPi / 180.0;
      x = int64_t(std::floor(r * std::cos(phi))) + cx;
      y = int64_t(std::floor(r * std::sin(phi))) + cy;
    }
    // Flips come after the rotation, within the unrotated frame size; swapping the two would give
    // another picture.
    if (g.flipVertical) y = g.frameHeight - y;
    if (g.flipHorizontal) x = g.frameWidth - x;
  }
  // Mode 1 gives a position, with offsets added and the y axis turned over. Other modes only
  // scale, as suits a size. Offsets are added before the division, so they must already be in
  // units of 1/1200.
  if (mode == 1) {
    p->x = int32_t((x * g.scaleX + g.offsetX) / 1200);
    p->y = int32_t((g.offsetY - y * g.scaleY) / 1200);
  } else {
    p->x = int32_t(x * g.scaleX / 1200);
    p->y = int32_t(y * g.scaleY / 1200);
  }
}

void Iwp6sWriteVectorPoint(int32_t x, int32_t y) {
  Wp6Point p{x, y};
  Iwp6sTranslateVectorPoint(&p, 1);
  Iwp6sPutSgnXYControl(GRPOINT, p.x, p.y);
}

void Iwp6sWriteGraphSize(uint32_t width, uint32_t height) {
  const Wp6GraphicsState& g = wp6Graphic;
  // Multiplied in 64 bits, as the product of two 32-bit values can exceed 32.
  Iwp6sPutXYControl(GRSIZE, uint32_t(uint64_t(width) * uint32_t(g.scaleX) / 1200),
                    uint32_t(uint64_t(height) * uint32_t(g.scaleY) / 1200));
}

// ---- State ----
void Iwp6sCancelAttributes() { pgData.attrs[0] = 0; }
// firstIndent is left out on purpose of the callers' logic: Iwp6sWriteHardCR still uses it for the
// next paragraph.
void Iwp6sKillIndents() { pgData.leftIndent = pgData.rightIndent = pgData.hangIndent = 0; }

void Iwp6sSetDefaultTabs(int32_t from, int32_t step) {
  Wp6State& s = pgData;
  // The whole table is replaced, then filled with left tabs without leader up to and including
  // rightMargin, so that margin must be set beforehand. From 0 by 720 up to 10800 makes 16 stops
  // if the table has room.
  for (Wp6Tab& t : s.tabs) t = Wp6Tab{0, 0, 0, 0};
  int n = 0;
  for (int32_t p = from; p <= s.rightMargin && n < kWp6MaxTabs && step > 0; p += step)
    s.tabs[n++] = Wp6Tab{p, 1, 0, 0};
}

void Iwp6sInitPgDescriptors() {
  Wp6State& s = pgData;
  s.attrs[0] = 0;
  s.alignment = s.alignmentReq = 0;
  s.indentFlags = 0;
  Iwp6sKillIndents();
  s.firstIndent = 0;
  s.modeFlags = 0;
  s.paraPending = 1;
  s.pageNumber = s.noteNumber = 1;
  strcpy(s.anumStreamName, "ParaNum");
  s.pageHeight = 15840;
  s.pageWidth = 12240;
  s.leftMargin = 1440;
  s.rightMargin = 10800;
  s.topMargin = 1440;
  s.bottomMargin = 14400;
  s.leftAdjust = s.rightAdjust = 0;
  s.fontFlags = 0;
  s.colour = 0x84000000u;
  s.colourPattern = 17;
  // A width taken from the prefix is kept. Otherwise, or if it isn't positive, a default is set,
  // because the next lines divide by it.
  if (!s.charWidthFromPrefix || s.charWidthWpu <= 0) {
    s.charWidthTwips = 144;
    s.charWidthWpu = 120;
  }
  // With the default width, 1440 / 120 gives a left position of 12 and 10800 / 120 - 1 a right one
  // of 89.
  s.cpLeftMargin = s.cpLeft = s.cpCurrent = s.leftMargin / s.charWidthWpu;
  s.cpRight = s.cpRightMargin = s.rightMargin / s.charWidthWpu - 1;
  s.curIndentPos = s.leftIndent ? s.leftIndent : s.leftMargin + s.leftAdjust;
  s.normalLeading = 240;
  s.lineHeight = 200;
  // 65536 is a factor of 1.0 in 16.16.
  s.lineSpacing = 65536;
  s.leadingAdjust = 0;
  s.paraSpacing = 0;
  s.autoLineHeight = 1;
  // 5 means that no size attribute is on; 0 to 4 are the sizes.
  s.sizeAttr = 5;
  s.fontSize = s.fontSizeReq = 1200;
  s.colBuf = nullptr;
  s.colGutter = s.colIndex = 0;
  s.layoutColCount = 1;
  s.defaultStyleName = nullptr;
  s.curStyle = nullptr;
  Iwp6sPutIControl(PAGEHIGH, unsigned(s.pageHeight));
  Iwp6sPutIControl(PAGEWIDE, unsigned(s.pageWidth));
  Iwp6sPutIControl(LMARGIN, unsigned(s.leftMargin));
  Iwp6sPutIControl(RMARGIN, unsigned(s.rightMargin));
  Iwp6sPutIControl(TMARGIN, unsigned(s.topMargin));
  Iwp6sPutIControl(BMARGIN, unsigned(s.bottomMargin));
  Iwp6sPutIControl(NORMLSPC, unsigned(s.normalLeading + s.leadingAdjust));
  Iwp6sPutIControl(ENDBLSPC, 0);
  Iwp6sPutIControl(BEGBLSPC, 0);
  s.leaderChar = '.';
}

// ---- Save stacks ----
// A save on a full stack is only counted and its restore only uncounted, so
// that the outer construct's slot is never overwritten or popped early.
namespace {

// With a depth of 2, a third push stores nothing but raises the count to 3; the first pop then
// returns false and the next one gives back the second save. Callers leave the state alone on
// false.
template <class Slot, int Depth>
struct SaveStack {
  Slot slots[Depth];
  int depth = 0;  // saves made, counted beyond Depth
  void push(const Slot& s) {
    if (depth < Depth) slots[depth] = s;
    depth++;
  }
  bool pop(Slot* out) {
    if (depth == 0) return false;
    depth--;
    if (depth >= Depth) return false;
    *out = slots[depth];
    return true;
  }
};

// The save routines fill these slots by position, so the field order here must match their braces;
// two swapped fields of the same type would compile and restore wrong values.
struct IndentSlot {
  uint8_t flags;
  int32_t left, right, first, hang;
};
struct AttrSlot {
  uint32_t sets[3];
};
struct AlignSlot {
  uint8_t alignment, req;
};
struct MarginSlot {
  int32_t pageHeight, pageWidth, top, bottom, left, right, leftAdjust, rightAdjust;
};
struct TabSlot {
  uint8_t kind, relative;
  int32_t origin;
  // The whole table is copied, since Iwp6sSetDefaultTabs overwrites every slot.
  Wp6Tab tabs[kWp6MaxTabs];
};
struct Font2Slot {
  uint8_t flags, smallCaps;
  int32_t cpLeftMargin, cpLeft, cpCurrent, cpRight, cpRightMargin, curIndentPos;
};
struct FontSlot {
  uint8_t sizeAttr;
  int32_t fontSize, fontSizeReq, lineHeight, lineSpacing, autoLineHeight;
};
struct DocSlot {
  int32_t paraPending, paraSpacing, paraSpacingDiff;
};

SaveStack<IndentSlot, kWp6SaveDepth> gIndents;
SaveStack<AttrSlot, kWp6SaveDepth> gAttrs;
SaveStack<AlignSlot, kWp6SaveDepth> gAligns;
SaveStack<MarginSlot, kWp6SaveDepth> gMargins;
SaveStack<TabSlot, kWp6SaveDepth> gTabs;
SaveStack<Font2Slot, kWp6SaveDepth> gFont2;
SaveStack<FontSlot, kWp6FontSaveDepth> gFonts;
SaveStack<DocSlot, kWp6SaveDepth> gDocs;

}  // namespace

void Iwp6sResetSaveStacks() {
  // Only the counts go back to 0. Old slot contents can't be reached, as a pop needs a push that
  // has overwritten the slot.
  gIndents.depth = gAttrs.depth = gAligns.depth = gMargins.depth = gTabs.depth = gFont2.depth = gFonts.depth =
      gDocs.depth = 0;
}

void Iwp6sSaveIndents() {
  Wp6State& s = pgData;
  gIndents.push({s.indentFlags, s.leftIndent, s.rightIndent, s.firstIndent, s.hangIndent});
  // Saving also clears, so the nested text starts without the outer indents.
  s.indentFlags = 0;
  s.leftIndent = s.rightIndent = s.firstIndent = s.hangIndent = 0;
}
void Iwp6sRestoreIndents() {
  IndentSlot v;
  if (!gIndents.pop(&v)) return;
  Wp6State& s = pgData;
  s.indentFlags = v.flags;
  s.leftIndent = v.left;
  s.rightIndent = v.right;
  s.firstIndent = v.first;
  s.hangIndent = v.hang;
}

void Iwp6sSaveAttributes() {
  AttrSlot v;
  memcpy(v.sets, pgData.attrs, sizeof v.sets);
  gAttrs.push(v);
  // Only the set in effect is cleared, though the restore brings back all three.
  Iwp6sCancelAttributes();
}
void Iwp6sRestoreAttributes() {
  AttrSlot v;
  if (gAttrs.pop(&v)) memcpy(pgData.attrs, v.sets, sizeof v.sets);
}

void Iwp6sSaveAlignment() {
  gAligns.push({pgData.alignment, pgData.alignmentReq});
  pgData.alignment = pgData.alignmentReq = 0;
}
void Iwp6sRestoreAlignment() {
  AlignSlot v;
  if (!gAligns.pop(&v)) return;
  pgData.alignment = v.alignment;
  pgData.alignmentReq = v.req;
}

void Iwp6sSaveMargins() {
  Wp6State& s = pgData;
  gMargins.push({s.pageHeight, s.pageWidth, s.topMargin, s.bottomMargin, s.leftMargin, s.rightMargin, s.leftAdjust,
                 s.rightAdjust});
  // Nested text gets side margins of its own, 1200 and 9000; page size and the top and bottom
  // margins stay in force.
  s.leftAdjust = s.rightAdjust = 0;
  s.leftMargin = 1200;
  s.rightMargin = 9000;
}
void Iwp6sRestoreMargins() {
  MarginSlot v;
  if (!gMargins.pop(&v)) return;
  Wp6State& s = pgData;
  s.pageHeight = v.pageHeight;
  s.pageWidth = v.pageWidth;
  s.topMargin = v.top;
  s.bottomMargin = v.bottom;
  s.leftMargin = v.left;
  s.rightMargin = v.right;
  s.leftAdjust = v.leftAdjust;
  s.rightAdjust = v.rightAdjust;
}

void Iwp6sSaveTabs() {
  Wp6State& s = pgData;
  TabSlot v;
  v.kind = s.tabKind;
  v.relative = s.tabsRelative;
  v.origin = s.tabOrigin;
  memcpy(v.tabs, s.tabs, sizeof v.tabs);
  gTabs.push(v);
  // Uses the current right margin. After Iwp6sSaveMargins that is 9000, so stops run from 600 to
  // 9000.
  Iwp6sSetDefaultTabs(600, 600);
}
void Iwp6sRestoreTabs() {
  TabSlot v;
  if (!gTabs.pop(&v)) return;
  Wp6State& s = pgData;
  s.tabKind = v.kind;
  s.tabsRelative = v.relative;
  s.tabOrigin = v.origin;
  memcpy(s.tabs, v.tabs, sizeof v.tabs);
}

void Iwp6sSaveFont2() {
  Wp6State& s = pgData;
  gFont2.push({s.fontFlags, s.smallCaps, s.cpLeftMargin, s.cpLeft, s.cpCurrent, s.cpRight, s.cpRightMargin,
               s.curIndentPos});
  s.fontFlags = s.smallCaps = 0;
  // The line starts again at the left margin position, in characters here and as a fixed 1440
  // below.
  s.cpLeft = s.cpCurrent = s.cpLeftMargin;
  s.cpRight = s.cpRightMargin;
  s.curIndentPos = 1440;
}
void Iwp6sRestoreFont2() {
  Font2Slot v;
  if (!gFont2.pop(&v)) return;
  Wp6State& s = pgData;
  s.fontFlags = v.flags;
  s.smallCaps = v.smallCaps;
  s.cpLeftMargin = v.cpLeftMargin;
  s.cpLeft = v.cpLeft;
  s.cpCurrent = v.cpCurrent;
  s.cpRight = v.cpRight;
  s.cpRightMargin = v.cpRightMargin;
  s.curIndentPos = v.curIndentPos;
}

void Iwp6_SaveFont() {
  Wp6State& s = pgData;
  gFonts.push({s.sizeAttr, s.fontSize, s.fontSizeReq, s.lineHeight, s.lineSpacing, s.autoLineHeight});
  s.sizeAttr = 5;
  s.fontSize = s.fontSizeReq = 1000;
  s.lineHeight = 200;
  s.lineSpacing = 65536;
  s.autoLineHeight = 1;
  // The character width isn't in the slot; it is worked out again after the font fields change,
  // here and on restore.
  Iwp6aSetChWidth();
}
void Iwp6_RestoreFont() {
  FontSlot v;
  if (gFonts.pop(&v)) {
    Wp6State& s = pgData;
    s.sizeAttr = v.sizeAttr;
    s.fontSize = v.fontSize;
    s.fontSizeReq = v.fontSizeReq;
    s.lineHeight = v.lineHeight;
    s.lineSpacing = v.lineSpacing;
    s.autoLineHeight = v.autoLineHeight;
  }
  // Called even when nothing was popped, so the width matches whatever font is now in the state.
  Iwp6aSetChWidth();
}

void Iwp6sSaveDocDescriptors() {
  Iwp6sSaveIndents();
  Iwp6sSaveAttributes();
  Iwp6sSaveAlignment();
  // Must come before the tabs, whose defaults run up to the right margin set here.
  Iwp6sSaveMargins();
  Iwp6sSaveTabs();
  Iwp6sSaveFont2();
  Wp6State& s = pgData;
  gDocs.push({s.paraPending, s.paraSpacing, s.paraSpacingDiff});
  // The nested text begins with a paragraph of its own, so its first text writes full formatting.
  s.paraPending = 1;
  s.paraSpacing = s.paraSpacingDiff = 0;
}
void Iwp6sRestoreDocDescriptors() {
  // The groups lie on separate stacks, so this order needn't mirror the saves, but every save must
  // be matched by one restore or the stacks drift apart.
  Iwp6sRestoreMargins();
  Iwp6sRestoreAlignment();
  Iwp6sRestoreIndents();
  Iwp6sRestoreAttributes();
  Iwp6sRestoreTabs();
  Iwp6sRestoreFont2();
  DocSlot v;
  if (!gDocs.pop(&v)) return;
  pgData.paraPending = v.paraPending;
  pgData.paraSpacing = v.paraSpacing;
  pgData.paraSpacingDiff = v.paraSpacingDiff;
}
