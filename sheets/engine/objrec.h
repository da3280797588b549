// The record of an object placed on a sheet, as the document holds it in its sheet's
// object list: its kind, anchor, rectangle, sizes and flags. Reading, placing,
// measuring and drawing objects are the layers' above (ssobj.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

// Kind codes, one bit each; 4096 is the dragged range, never in a list.
enum : uint32_t {
  SSOBJ_GRAPHICS = 1,
  SSOBJ_CHART = 2,
  SSOBJ_EQUATION = 4,
  SSOBJ_AUDIO = 8,
  SSOBJ_BUTTON = 16,
  SSOBJ_SHEET = 32,
  SSOBJ_DEDIR = 64,
  SSOBJ_DATA = 128,
  SSOBJ_HTML = 256,
  SSOBJ_BUILDER = 512,
  SSOBJ_BUILDER2 = 1024,
  SSOBJ_RANGE = 4096,
};
// Names hold at most 1024 characters and the terminating zero.
constexpr int SSOBJ_NAME_MAX = 1025;

// Flags A: bit 0 positions in the views stale, bits 1..4 the placement property, bit
// 5 locked, bit 6 a letter kept for the file, bit 7 hidden.
enum : uint8_t {
  OBJ_F1_RELAYOUT = 1 << 0,
  OBJ_F1_PROP_SHIFT = 1,
  OBJ_F1_PROP_MASK = 0x0F << 1,
  OBJ_F1_LOCKED = 1 << 5,
  OBJ_F1_BIT6 = 1 << 6,
  OBJ_F1_HIDDEN = 1 << 7,
};
// Flags B: printed, the lock kept while another window edits the document, the
// button's face (bits 2..3), graphs cached, a dialog works on it, an older revision.
enum : uint8_t {
  OBJ_F2_PRINT = 1 << 0,
  OBJ_F2_SAVED_LOCK = 1 << 1,
  OBJ_F2_BUTTON_SHIFT = 2,
  OBJ_F2_BUTTON_MASK = 3 << 2,
  OBJ_F2_GRAPH_CACHED = 1 << 4,
  OBJ_F2_DIALOG_LOCK = 1 << 5,
  OBJ_F2_OLD_REV = 1 << 6,
};
// Flags C: no border, proportional, centred, the clip mode (bits 3..6, 15 not given),
// a chart a macro is still building.
enum : uint8_t {
  OBJ_F3_NO_BORDER = 1 << 0,
  OBJ_F3_PROPORTIONAL = 1 << 1,
  OBJ_F3_CENTERED = 1 << 2,
  OBJ_F3_CLIP_SHIFT = 3,
  OBJ_F3_CLIP_MASK = 0x0F << 3,
  OBJ_F3_INCOMPLETE = 1 << 7,
};
// Flags D: embedded from a new document and opened at once, chart picture stale,
// redraw, update, selected, linked.
enum : uint8_t {
  OBJ_F4_NEW_DOC = 1 << 0,
  OBJ_F4_CHART_STALE = 1 << 1,
  OBJ_F4_REDRAW = 1 << 3,
  OBJ_F4_UPDATE = 1 << 4,
  OBJ_F4_SELECTED = 1 << 5,
  OBJ_F4_LINKED = 1 << 6,
};

// How complete the stored sizes of a loaded object are.
enum : int32_t { SIZE_LEVEL_LINE = 320, SIZE_LEVEL_BLOCK = 400, SIZE_LEVEL_NO_SRC = 420, SIZE_LEVEL_DST = 430 };

struct SSObj {
  uint32_t type;
  int32_t x, y, width, height;   // rectangle in the main view's document space, pixels
  Rng rng;                       // anchor cells; both sheet fields hold the object's sheet
  double xScale, yScale;         // per cent
  double topXOff, topYOff;       // top-left corner inside its cell, fractions
  double botXOff, botYOff;       // bottom-right corner inside its cell
  char name[SSOBJ_NAME_MAX + 1];
  char* path;                    // the linked file or an embedded document's temporary file
  char* title;                   // a button's title
  char* macro;                   // the macro a button runs
  char* filterMacro;
  int32_t sizeLevel;
  int32_t dragRect[4];
  int32_t textWidth, textHeight;
  int32_t dragOrigin[2];
  int32_t openTask;              // task editing the document; 1 when unnamed, 0 none
  int32_t srcX, srcY;
  int32_t srcWidth, srcHeight;   // the document's own size, mils
  int32_t dstWidth, dstHeight;   // the size wanted on the sheet, mils
  int32_t printRect[4];
  int32_t damaged;
  int32_t damageRect[4];
  uint8_t flags[4];
  uint32_t graphCacheId;
  int32_t instanceId;            // the live instance in the owning application; -1 none
  KelData sourceInfo;            // the inset descriptor; 0 none
  int32_t chartSerial;
  uint16_t appType, docType;
  int16_t hyperlink;             // shared-string id of the hyperlink address; 0 none
  uint32_t uid;                  // the inset document's unique id
  int32_t macroInitChart;        // a chart a macro set up (not listed among links)
  uint8_t placed;                // the object has a place in its sheet's views (or the file gave one)
  int32_t bufLen;                // document bytes in buf
  unsigned char* buf;            // task heap, one byte more than bufLen
};

// Flag fields.
inline int ssObjProperty(const SSObj* o) { return (o->flags[0] & OBJ_F1_PROP_MASK) >> OBJ_F1_PROP_SHIFT; }
inline void ssObjSetProperty(SSObj* o, int p) {
  o->flags[0] = uint8_t((o->flags[0] & ~OBJ_F1_PROP_MASK) | ((p << OBJ_F1_PROP_SHIFT) & OBJ_F1_PROP_MASK));
}
inline int ssObjButtonKind(const SSObj* o) { return (o->flags[1] & OBJ_F2_BUTTON_MASK) >> OBJ_F2_BUTTON_SHIFT; }
inline void ssObjSetButtonKind(SSObj* o, int k) {
  o->flags[1] = uint8_t((o->flags[1] & ~OBJ_F2_BUTTON_MASK) | ((k << OBJ_F2_BUTTON_SHIFT) & OBJ_F2_BUTTON_MASK));
}
inline int ssObjClipMode(const SSObj* o) { return (o->flags[2] & OBJ_F3_CLIP_MASK) >> OBJ_F3_CLIP_SHIFT; }
inline void ssObjSetClipMode(SSObj* o, int m) {
  o->flags[2] = uint8_t((o->flags[2] & ~OBJ_F3_CLIP_MASK) | ((m << OBJ_F3_CLIP_SHIFT) & OBJ_F3_CLIP_MASK));
}
inline bool ssObjLinked(const SSObj* o) { return o->flags[3] & OBJ_F4_LINKED; }
inline bool ssObjIncomplete(const SSObj* o) { return o->flags[2] & OBJ_F3_INCOMPLETE; }
inline bool ssObjHidden(const SSObj* o) { return o->flags[0] & OBJ_F1_HIDDEN; }
inline int ssObjSheet(const SSObj* o) { return o->rng.sheet1; }
inline void ssObjSetFlag(SSObj* o, int byte, uint8_t bit, bool on) {
  o->flags[byte] = uint8_t(on ? o->flags[byte] | bit : o->flags[byte] & ~bit);
}
