// The records of a graphic object that the text engine and the rasteriser's base
// share with the object library above them: points, extents, paths and clips, the
// attribute record, and the colours, fills and colour maps they are painted with.
// Plain data: the operations on them stand with the libraries that own them.
#pragma once

#include <cstddef>
#include <cstdint>

struct Point {
  int32_t x;
  int32_t y;
};

struct Extent {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// One outline. Chain form: nctl 0 (straight) or 2 x (npts - 1), segment k from
// pts[k] to pts[k+1] with controls ctl[2k], ctl[2k+1]. Pairs form: npts == nctl,
// segment k from pts[2k] to pts[2k+1].
struct path {
  int32_t npts;
  int32_t nctl;
  Point* pts;
  Point* ctl;
};

// The first path holds the clip rectangle: points 0 and 2 are opposite corners.
struct ClipPath {
  path* paths;
  int32_t npaths;
};

// Word indices of the attribute record; bit k of `set` says word k is set.
enum ThingAttrWord : int {
  TA_FILL_PAT = 0, TA_FILL_TYPE = 1, TA_FILL_FG = 2, TA_FILL_BG = 3,
  TA_LINE_PAT = 4, TA_LINE_TYPE = 5, TA_LINE_FG = 6, TA_LINE_BG = 7, TA_LINE_JOIN = 8,
  TA_STYLE = 9, TA_THICKNESS = 10, TA_L_ARROW = 11, TA_R_ARROW = 12, TA_MARKER = 13,
  TA_SHADOW_TYPE = 14, TA_SHADOW_COLOR = 15, TA_SHADOW_X = 16, TA_SHADOW_Y = 17,
  TA_FONT = 18, TA_SIZE = 19, TA_UNDERLINE = 20, TA_THRU = 21, TA_BOLD = 22, TA_ITALICS = 23,
  TA_SCALE = 24, TA_SHEAR = 25, TA_ANGLE = 26, TA_XYOFFS = 27, TA_SUBSUP = 28,
  TA_PARA0 = 29,  // 29..36: the eight paragraph values
  TA_VSPACE0 = 37, TA_VSPACE1 = 38, TA_VSPACE2 = 39,
  TA_HOR_JUST = 40, TA_VER_JUST = 41, TA_L_SPACE = 42, TA_FLD_XSCALE = 43, TA_FLD_YSCALE = 44,
  TA_SHR_ANG0 = 45, TA_SHR_ANG1 = 46, TA_MARGIN0 = 47,  // 47..50: the four margins
  TA_STYS = 51, TA_CBACK = 52, TA_TAG = 53,
  TA_WORD_COUNT = 54,
};

struct ThingAttr {
  uint8_t set[7];
  uint8_t spare;
  int32_t w[TA_WORD_COUNT];
};
static_assert(sizeof(ThingAttr) == 224);
static_assert(offsetof(ThingAttr, w) == 8);

inline bool taIsSet(const ThingAttr& a, int word) { return (a.set[word / 8] >> (word % 8)) & 1; }
inline void taSet(ThingAttr& a, int word, int32_t value) {
  a.set[word / 8] = uint8_t(a.set[word / 8] | (1u << (word % 8)));
  a.w[word] = value;
}
// The items `from` sets, merged into `to` with their flags; whether `on` carries
// every item `attr` sets with the same value.
inline void taMergeSet(const ThingAttr& from, ThingAttr& to) {
  for (int k = 0; k < TA_WORD_COUNT; k++)
    if (taIsSet(from, k)) taSet(to, k, from.w[k]);
}
inline bool taCarries(const ThingAttr& attr, const ThingAttr& on) {
  for (int k = 0; k < TA_WORD_COUNT; k++)
    if (taIsSet(attr, k) && (!taIsSet(on, k) || on.w[k] != attr.w[k])) return false;
  return true;
}

// --- Colours -----------------------------------------------------------------------
// Cyan in bits 24-31, magenta 16-23, yellow 8-15, black 0-7.
typedef uint32_t PackedCMYK;
inline int kvCyanComponent(PackedCMYK c) { return int(c >> 24) & 255; }
inline int kvMagentaComponent(PackedCMYK c) { return int(c >> 16) & 255; }
inline int kvYellowComponent(PackedCMYK c) { return int(c >> 8) & 255; }
inline int kvBlackComponent(PackedCMYK c) { return int(c) & 255; }
inline int isWhiteCMYK(PackedCMYK c) { return c == 0; }
inline int isBlackCMYK(PackedCMYK c) { return kvBlackComponent(c) == 255; }

struct NamedColor {
  uint32_t key;  // bit 31 transparent, bits 0-30 the value
  uint8_t cyan, magenta, yellow, black;
  char* name;  // owned by the holder
};

struct FillSlot {
  NamedColor foreColor;
  NamedColor backColor;
  int32_t patternKind;
  int32_t patternIndex;
  int32_t gradient3;
  int32_t bitmapHeight;
  int32_t bitmapWidth;
  int32_t bitmapDepth;  // 8: one byte a pixel, else one bit
  int32_t gradient1;
  int32_t gradient2;
  uint8_t* bitmap;
  int32_t spare;
  void* bitmapCmap;  // never owned
};

struct FillPattern {
  FillSlot fill;
  FillSlot line;
  int32_t shadowKind;
  NamedColor shadowColor;
  int32_t shadowOffsetX, shadowOffsetY;
  int32_t lineStyle;
  int32_t lineWidth;
  int32_t spare[3];
  int32_t lineJoin;
  uint8_t fillFlags;   // bit 1 fill paints, bit 2 line paints, bits 5-7 draw override
  uint8_t fillFlags2;  // bit 0 draw override, bit 1 fill gradient, bit 2 line gradient
};

// An entry's key: bit 31 transparent, bits 0-30 the colour value compared in matches.
constexpr uint32_t kColorTransparent = 0x80000000u;
struct cmap {
  int32_t count;
  NamedColor* entries;  // owned, with their names
};
