// Objects placed on a sheet: charts, pictures, buttons and the insets of other
// applications, each a task-heap record held in its sheet's object list. The record
// carries what the sheet keeps of an object; drawing and editing belong to the
// application that owns the object's document.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

// Kind codes, one bit each.
enum : int32_t {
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
};
constexpr int SSOBJ_NAME_MAX = 1025;

// First flag byte: bit 0 needs re-layout, bits 1..4 the placement property, bit 5
// locked, bit 6 kept for the file, bit 7 hidden.
enum : uint8_t {
  OBJ_F1_RELAYOUT = 1 << 0,
  OBJ_F1_PROP_SHIFT = 1,
  OBJ_F1_PROP_MASK = 0x0F << 1,
  OBJ_F1_LOCKED = 1 << 5,
  OBJ_F1_BIT6 = 1 << 6,
  OBJ_F1_HIDDEN = 1 << 7,
};
enum : uint8_t { OBJ_F2_PRINT = 1 << 0 };
enum : uint8_t { OBJ_F3_NO_BORDER = 1 << 0 };
enum : uint8_t { OBJ_F4_REDRAW = 1 << 3, OBJ_F4_LINKED = 1 << 6 };

struct SSObj {
  int32_t kind;
  char name[SSOBJ_NAME_MAX + 1];
  char* path;              // linked file or temporary path, task heap; null when none
  int16_t sheet;
  uint32_t uid;            // the inset document's unique id
  uint8_t flags[4];
  int32_t docType, appType;
  char* macro;             // task heap, null when none
  char* filterMacro;
  char* title;             // a button's title, task heap, null when none
  int16_t buttonKind;      // a button's face: 0 its title, 1 a document, 2 a picture file
  KelData sourceInfo;      // the inset descriptor (its element 2 the source datum); 0 when none
  int32_t macroInitChart;  // a chart a macro set up (not listed among links)
  // Geometry in pixels: the document's size, the size shown and the offsets into it.
  int32_t srcWidth, srcHeight, dstWidth, dstHeight, srcX, srcY;
  double hScale, vScale;   // per cent
  int16_t fitMode;         // 0 clip to fit, 1 scale to fit, 2 scale if clips
  int16_t clipMode, proportional, centred;
  unsigned char* bytes;    // the object's document, task heap
  size_t length;
  // Placement: the anchor cell and the document position and size in pixels.
  int32_t anchorRow;
  int16_t anchorCol;
  int32_t docX, docY, docWidth, docHeight;
  uint8_t isNew;           // placed since the document was last drawn
};

// A new object of the kind on the sheet, appended to the sheet's list; null when it
// cannot be made. The path (linked when linked is set) may be null.
SSObj* SSCreateObj(SSX* ctx, const char* name, int kind, const char* path, int linked, int sheet);
// Frees an object record and what it owns (it must be out of its list).
void SSFreeObj(SSX* ctx, SSObj* obj);
// Frees every object of the sheet and its list.
void SSFreeSheetObjs(SSX* ctx, int sheet);
// A new unique object name for the kind ("Chart1", "Graphics2", ...); 0 when none is left.
int SSGenObjName(SSX* ctx, int kind, char* out);
// Makes an empty temporary file, mode 0600, for an object of the kind (charts
// "ch??????.kg", others "ob??????.kd") and writes its path; 0 when none can be made.
int SSGenObjTempFile(SSX* ctx, int kind, char* out, size_t size);

// The document position in pixels of a cell's top left corner in the view (its index
// in the document's views, as GetView gives it): the widths of the columns and the
// heights of the rows before it. A missing view takes the document's standard sizes.
void SSCvtVpCellToDocLoc(SSX* ctx, int view, Coord cell, int32_t* x, int32_t* y);
// The same in the current window's view.
void SSCvtCellToDocLoc(SSX* ctx, Coord cell, int32_t* x, int32_t* y);
// The size shown on the sheet, from the document's size and the scales.
void ssObjDstSizeFromSrcSize(SSX* ctx, SSObj* obj, int view);
// Takes the object out of its sheet's list; frees it when deleting.
void ssHandleHideDeleteObj(SSX* ctx, SSObj* obj, int deleteIt);
// The object kind of a document type, as the macro layer maps it; 1024 when it cannot.
int ssObjTypeFromDocType(SSX* ctx, int docType);
// The file's bytes become the object's document; 0 when it cannot be read.
int SSReadGraphicObjFile(SSX* ctx, SSObj* obj, const char* path);
// A task-heap copy of the text; null for null.
char* ssObjStrCopy(SSX* ctx, const char* text);
