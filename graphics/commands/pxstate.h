// The pixel editor: one image thing of a document edited cell by cell in its
// window. The state record below lives while the document's pixel-editing flag is
// set; the cell buffers hold the visible part of the image, which is written back
// into the image before anything needs the whole image (preview, save, whole-image
// operations, moving the view). All memory comes from the document (gloc).
#pragma once

#include <cstddef>
#include <cstdint>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gepxopen.h"
#include "kvghost.h"

struct GE;
struct FillPattern;

// View flags.
constexpr uint8_t kPxDirty = 0x80, kPxGridLimited = 0x40, kPxPreview = 0x10, kPxEight = 0x08, kPxPickBg = 0x04,
                  kPxPickFg = 0x02, kPxFirstDraw = 0x01;
// Image flags.
constexpr uint8_t kPxModified = 0x01, kPxColour = 0x02, kPxGridLines = 0x40, kPxIgnoreDrag = 0x80;
// Colour flags.
constexpr uint8_t kPxBandShown = 0x01, kPxFgTransparent = 0x20, kPxBgTransparent = 0x40;

// Tool states and pen types.
constexpr int kPxToolPen = 0, kPxToolLine = 1, kPxToolFlood = 2, kPxToolRect = 3, kPxToolEllipse = 4,
              kPxToolSelect = 6, kPxToolSpray = 7, kPxToolDragging = 24, kPxToolFloating = 25;
constexpr int kPxPenPaint = 0, kPxPenWash = 1, kPxPenStyle = 2, kPxPenColourErase = 3, kPxPenErase = 4,
              kPxPenBlend = 5;
// Undo codes.
constexpr int kPxUndoNone = 0, kPxUndoCells = 1, kPxUndoPixels = 2, kPxUndoCmap = 3, kPxUndoConvert = 4;

// A ghost of the floating region that the host moves over the window.
using PxGhost = KvGhost;

struct PixedState {
  uint8_t viewFlags, imageFlags, colourFlags;
  int32_t brushWidth, brushHeight;
  uint8_t* brushBits;  // rows of (brushWidth + 7) / 8 bytes, leftmost cell the lowest bit
  int32_t toolState, savedToolState;
  int32_t penType;
  int32_t toolStyle, savedToolStyle;
  uint8_t sprayDensity;
  int32_t ellipseBox[4];
  Point points[65];
  int32_t pointCount;
  int32_t rubberStart[2], rubberEnd[2];
  int32_t pressCell[2], lastCell[2];
  int32_t monoPenValue;
  int32_t colourToErase;
  int32_t washColour;
  int32_t foreground, regionBackground, background;
  FillPattern* pathAttr;  // the attributes of every drawing call of the editor
  thing* image;           // owned by the document
  path outline;           // the image's size as the host's five-point rectangle
  int32_t bufferIndex;
  uint8_t* cells[2];
  uint8_t* maskCells[2];
  int32_t cellRowBytes, prevCellRowBytes;
  int32_t monoBitOffset, prevMonoBitOffset;
  int32_t maskRowBytes, prevMaskRowBytes;
  int32_t maskBitOffset, prevMaskBitOffset;
  int32_t imageWidth, imageHeight;
  PxGhost regionGhost, previewGhost;
  int32_t grabOffset[2];
  int32_t region[4];  // column, row, width, height in cells
  uint8_t* regionPixels;
  uint8_t* regionMask;
  int32_t margin[2], gap[2];
  int32_t cellWidth, cellHeight;
  int32_t cellInset[2], cellFill[2];
  int32_t gridOrigin[2];
  int32_t previewScroll[2];
  int32_t viewOrigin[2];  // image column and row of the top-left cell
  int32_t windowSize[2];
  int32_t cellsAcross, cellsDown;
  int32_t resolution;
  int32_t savedResolution[2];
  int32_t pointerArea;
  int32_t gridRect[4], previewRect[4];
  int32_t constraintRect[4];
  int32_t selectedCrop;
  int32_t crop[4];  // top row, left column, bottom row, right column
  int32_t cropBoxes[4][4];
  int32_t cropPending;
  int32_t undoCode;
  uint8_t* undoCells;
  uint8_t* undoMaskCells;
  uint8_t* undoPixels;
  uint8_t* undoMask;
  cmap undoCmap;
  cmap savedCmap;
  thing* savedThing;
  int32_t converted;
  int32_t savedAsColour;
  int32_t washTable[256];
  ThingAttr attr;
  // The scroll-bar record while the editor is on (1/128000 of the image) and the
  // clip rectangle of the drawing calls, in pels.
  int32_t thumbPos[2], thumbSize[2];
  int32_t clip[4];
  // Sizes of the buffers above, so that every copy between them stays in bounds.
  size_t cellBytes, maskCellBytes, undoPixelBytes, undoMaskBytes;
};

// --- State and lifecycle -------------------------------------------------------------
PixedState* pxStateOf(GE* ge);
ImageData* pxImageOf(PixedState* px);
cmap* pxImageMap(GE* ge, PixedState* px);  // the image's map (map 0 for a mono image)
int initPixed(GE* ge, thing* t);
int init_pixed_data(GE* ge, PixedState* px, thing* t);
void calcSubWindows(GE* ge, PixedState* px);
void inCells(GE* ge, PixedState* px);
void outCells(GE* ge, PixedState* px);
void initCells(GE* ge, PixedState* px);
void PXScaleImage(GE* ge, PixedState* px);
void PXsaveEdit(GE* ge, PixedState* px);
void PXshutDown(GE* ge, void* px, int keep);
void doCrop(GE* ge, PixedState* px);
void restore_original_image(GE* ge, PixedState* px);
void update_orig_thing(GE* ge, PixedState* px);
void update_undo_info(GE* ge, PixedState* px);
void update_undo_cmap(GE* ge, PixedState* px);
void pixedUndo(GE* ge);
int pxRestart(GE* ge, PixedState* px);
void PXstartFilterBox(GE* ge, PixedState* px);
int get_cmap_id(GE* ge, int* id);
void PXModifyWin(GE* ge, PixedState* px);
int amPixelEditor(GE* ge);
void PXpixedOn(GE* ge);
void PXpixedOff(GE* ge);
void PXpixedDocChanged(GE* ge);
int PXlockToolMode(GE* ge);
int PXisToolLocked(GE* ge);
void PXinitResolution(GE* ge, int32_t* x, int32_t* y);
void PXrestoreResolution(GE* ge, int32_t x, int32_t y);

void PXdoPixedHelp();

// --- View ----------------------------------------------------------------------------
void PXdrawWindow(GE* ge, void* ignored);
void PXdrawDamagedWindow(GE* ge, PixedState* px, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void drawPixedImage(GE* ge, PixedState* px);
void drawCells(GE* ge, PixedState* px);
void fillCells(GE* ge, PixedState* px);
void updateCells(GE* ge, PixedState* px, int c0, int r0, int c1, int r1, int force);
// The cells of columns c0..c1 - 1 and rows r0..r1 - 1 and their preview pixels as
// the cell buffer holds them, with no floating region drawn over them.
void paintBareCells(GE* ge, PixedState* px, int c0, int r0, int c1, int r1);
int calcCell(GE* ge, PixedState* px);
void locationBox(GE* ge, PixedState* px);
void drawCrops(GE* ge, PixedState* px, int clear, int which, int handle);
void drawRegion(GE* ge, PixedState* px, int column, int row);
void PXflashRegion(GE* ge, PixedState* px, int ignored);
int rgnLoc(GE* ge, PixedState* px, int x, int y);
int bitStat(GE* ge, PixedState* px, int x, int y);
void PXdoSize(GE* ge, PixedState* px, int step);
void PXdoThumb(GE* ge, int hKind, int32_t hValue, int vKind, int32_t vValue);
void setThumb(GE* ge, PixedState* px);
void fixOffs(GE* ge, PixedState* px);
void scrollCells(GE* ge, PixedState* px, int dx, int dy, int adx, int ady);
void setPixedClip(GE* ge, PixedState* px, int x0, int y0, int x1, int y1);
void setPixedColor(GE* ge, PixedState* px, int colour);
void setPixedBgcolor(GE* ge, PixedState* px, int colour);
void pxFill(GE* ge, PixedState* px, int x, int y, int w, int h, int mode, int useImageMap);
void pxMonoFill(GE* ge, PixedState* px, int x, int y, int w, int h, int on);
void pxLine(GE* ge, PixedState* px, int x, int y, int op);
void pxRect(GE* ge, PixedState* px, int x0, int y0, int x1, int y1);
void pxBlit(GE* ge, PixedState* px, int sx, int sy, int w, int h, int dx, int dy, int mode);
void PXpelToMil(GE* ge, PixedState* px, int x, int y, int32_t* outX, int32_t* outY);
void PXmilToPel(GE* ge, PixedState* px, int x, int y, int32_t* outX, int32_t* outY);
int washedPixelAt(GE* ge, PixedState* px, int x, int y, int fallback);
int blendedPixelAt(GE* ge, PixedState* px, int x, int y);
void initialize_pixel_table(GE* ge, PixedState* px);
// A cell's colour index and opacity in the current buffers (or, with previous, in
// the other buffer as it was loaded), and setting them.
int pxCellColour(PixedState* px, int x, int y);
bool pxCellOpaque(PixedState* px, int x, int y, bool previous = false);
int pxCellColourPrev(PixedState* px, int x, int y);
void pxSetCell(PixedState* px, int x, int y, int colour, bool opaque);
void pxSetMonoCell(PixedState* px, int x, int y, bool on);
// The preview pixel of a cell (image column and row) painted in the drawing colour.
void pxPreviewPixel(GE* ge, PixedState* px, int x, int y, int mode);

// --- Painting, flood fill and regions --------------------------------------------------
void PXmouseAct(GE* ge, PixedState* px, int x, int y, int kind);
void PXdoCellAction(GE* ge, PixedState* px, int x, int y, int press, int release);
void PXdoImageAction(GE* ge, PixedState* px, int x, int y, int kind);
void PXdoCropAction(GE* ge, PixedState* px, int x, int y, int kind);
int PXsetPenColor(GE* ge, PixedState* px, int press, int release, int x, int y);
void PXsetColorFromPixel(GE* ge, PixedState* px, int press, int release, int cx, int cy);
void PXdrawLine(GE* ge, PixedState* px, Point from, Point to, int penValue);
void PXdoPen(GE* ge, PixedState* px, int penValue, int cx, int cy);
int PXokToPaint(GE* ge, PixedState* px, int j, int i, int left, int top);
int PXokToSpray(GE* ge, PixedState* px, int seed);
void doFlood(GE* ge, PixedState* px, int cx, int cy);
void terminateRegionMode(GE* ge, PixedState* px, int place);
void placeRegion(GE* ge, PixedState* px, int column, int row);

// --- Whole-image operations ------------------------------------------------------------
void changeColorAtoB(GE* ge, PixedState* px, int a, int b);
void colorShift(GE* ge, PixedState* px, int r, int g, int b);
void invertImage(GE* ge);
void softenImage(GE* ge, PixedState* px);
void PXfindEdge(GE* ge);
void ConvertImageType(GE* ge);
void modifyColor(GE* ge, PixedState* px, int setFg, int fg, int setBg, int bg);
void pxupdate_for_cmap_edit(GE* ge, PixedState* px);
int find_nearest_pixel(GE* ge, PixedState* px, int c, int m, int y, int k, const cmap* map);
void undoImageConversion(GE* ge, PixedState* px);

// --- Tool state and image glue -----------------------------------------------------------
void pxInitbrush_data(GE* ge, PixedState* px, const char* number);
void get_px_brush_data(GE* ge, PixedState* px, const char* path);
int pxGetColor(GE* ge, PixedState* px, int which);
void pxSetColor(GE* ge, PixedState* px, int which, int colour);
void pxSetColorAttr(GE* ge, PixedState* px, int which, const char* name);
void pxModifyColor(GE* ge, PixedState* px, int colour);
int pxGetModified(GE* ge, PixedState* px);
void pxUpdate(GE* ge, PixedState* px);
void pxSetRez(GE* ge, PixedState* px, int value);
int pxGetRezValue(GE* ge, PixedState* px);
void pxLarger(GE* ge, PixedState* px);
void pxSmaller(GE* ge, PixedState* px);
void pixedFill(GE* ge, PixedState* px, int colour, int style);
void pxFlood(GE* ge, PixedState* px, int colour, int style);
void pxSetFoodStyle(GE* ge, PixedState* px, int style);
int pxGetStyleInfo(GE* ge, PixedState* px);
void pxColorErase(GE* ge, PixedState* px, int a, int b, int now);
void pxSetToolStyle(GE* ge, PixedState* px, int value);
void pxSetColorFromImage(GE* ge, PixedState* px, int which);
void pxSetSprayDensity(GE* ge, PixedState* px, int level);
int pxundoCode(GE* ge, PixedState* px);
void pxResetScrollBar(GE* ge);
int isPxConstrainable(GE* ge);
void pxSquarify(GE* ge, int32_t x, int32_t y, int constrain, Point* out, int press);
int subEditImage(GE* ge, thing* t);
int editImage(GE* ge);
void finImage(GE* ge, thing* t, int id, int, int, int);
void afterPixed(GE* ge, thing* t, int oldWidth, int oldHeight);
void updateImage(GE* ge, thing* t, int ignored);
void subRezImages(GE* ge, thing* t);
void setDigitize(GE* ge);
int bitmap_edit(GE* ge, const char* name, const char* path);
int mono_to_color(GE* ge, const uint8_t* src, uint8_t* dst, int width, int height, int* mapId);
int32_t byteOrderInt(int32_t value);
int32_t byteOrderShort(int32_t value);
// The built-in brush shapes (five rows each, after the shift) and the shape each
// brush number selects.
extern const uint8_t kPxBrushShapes[18][5];
extern const uint8_t kPxBrushOfNumber[18];
