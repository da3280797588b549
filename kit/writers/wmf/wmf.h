// towmf: every graphics frame of a kit stream becomes a 16-bit Windows metafile
// beside the target, behind the 58-byte picture descriptor of the Word for
// Windows documents that embed it. The module is plain functions over one
// graphic record and a few module-wide values, in layers: Omf1 output, Omf2
// objects, Omf3 curves, Omf4 bitmaps, Omf5 text, Omf6 primitives.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vdkit.h"

inline constexpr int kOmfMaxPoints = 1000;
inline constexpr int kOmfMaxSizes = 20;
inline constexpr int kOmfMaxGroups = 50;
inline constexpr uint32_t kOmfUnset = 0x80000000u;  // a colour not set yet
inline constexpr int kOmfTextMax = 4000;            // characters of one text buffer
inline constexpr int32_t kOmfCoordinateLimit = 1 << 28;  // twips, either side of 0

struct OmfPoint {
  int32_t x, y;
};

// The graphic being written: allocated zero-filled when a frame starts.
struct OmfImage {
  int32_t imageNumber;
  uint32_t support;
  uint32_t size;  // metafile size in words, header block and end record included
  uint8_t clipping;
  int32_t cropLeft, cropRight, cropTop, cropBottom;
  int32_t width, height;
  int32_t originX, originY;
  int32_t rotation;
  // frame types
  bool ftDrawing, ftBitmap, ftEpsi, ftExtMeta, ftDropped, ft7, ft8;
  // picture flags
  bool hasContent, scaledImage;
  // state
  bool frameLevel, insideFrame, firstPointPending, microText, calloutCapture, textObject;
  uint8_t topology;
  bool smooth, spline, polyGroupOpen;
  uint8_t alignment;
  uint8_t bmpPoints, bmpSizes, bmpProgspec;
  int32_t bitmapId;
  char fileName[kVdPathMax];
  char rasterName[kVdPathMax];
  uint8_t linkKind;
  char linkFile[256];
  uint32_t imgHeight, imgWidth, imgDepth;
  int32_t placeLeft, placeBottom, placeRight, placeTop;
  int32_t fillPattern, xFillPattern;
  uint32_t fillFlags;  // 01: set at graphic start, 02: no tint
  uint32_t fillColor;
  int32_t xLinePattern, lineStyle, lineThick, borderColorCode;
  uint32_t lineColor, textColor;
  int32_t pointCount, savedPointCount;
  OmfPoint points[kOmfMaxPoints];
  int32_t scaleX, scaleY;
  int32_t sizeCount;
  OmfPoint sizes[kOmfMaxSizes];
  uint8_t groupTypes[kOmfMaxGroups];
  uint8_t groupDepth;
};

// Module-wide state.
extern int32_t docPgWidth, docPgHeight;
extern uint32_t wmfSupport;
extern bool inHOF;
extern int32_t grContents;
extern OmfImage* currentImage;
extern int32_t imageCounter;
extern uint32_t maxRecSize;
extern bool prevPolyGrp;
extern bool inBorder;
extern uint32_t border;
extern uint8_t borderOrientation, borderType;
extern bool bdrShadow;
extern int32_t TextLeft, TextTop, TextWide, TextHigh, CallLeft;
extern FILE* tempFile;
extern char tempFileName[kVdPathMax];
extern FILE* wmfFile;
extern int fontUnit;
extern int omfLostPictures;  // bitmaps, previews and metafiles that could not be read

// Entry and dispatcher.
int OmfReadInput();
void OmfReset();  // start values of every module-wide value (tests, fuzzing)
void OmfSetMaximumRecord(uint32_t words);
bool OmfInterleafCoords();
void OmfScanGraphic();
void OmfClearFrameTypes();

// Output.
void Omf1AssignOutput(int target);
void Omf1WriteCh(int byte);
void Omf1WriteBlock(size_t count, const void* bytes);
void Omf1WriteUShort(uint32_t value);
void Omf1WriteULong(uint32_t value);
void Omf1WriteXYPoint(int32_t x, int32_t y);
void Omf1WriteYXPoint(int32_t x, int32_t y);
long Omf1FileTell();
// A record's size (words, header included) and function; the size is counted.
void Omf1Record(uint32_t words, uint16_t function);
void Omf1StoreShortInt(uint8_t* at, uint32_t value);
void Omf1StoreLong(uint8_t* at, uint32_t value);
bool Omf1OutputFailed();  // a write to the current file failed

void Omf2InitializeObjects();
void Omf2DeleteObject(int32_t id);
void Omf2SelectObject(int32_t* id);
void Omf2DeleteAllObjects();
int32_t Omf2GetMaxObjectID();
void Omf2WriteFillAttributes(uint32_t fillFlags);
void Omf2WriteLineAttributes(int32_t style, int32_t colorCode, int32_t thickness, uint32_t color);
int32_t* Omf2FontId();

// Curves.
void Omf3RotatePoint(int32_t* x, int32_t* y);
void Omf3WriteSpline();
void Omf3WriteBSpline(int topology);
void Omf3WriteBezier(int topology);
void Omf3WriteEllipse();
void Omf3WriteArcObject(int topology);
int32_t Omf3Trunc(double v);  // toward zero, NaN as 0, clamped to 32 bits

// Bitmaps.
void Omf4InitializeBitmap();
void Omf4ReadBitmapCoord(int32_t x, int32_t y);
void Omf4DefineBitmapSize();
void Omf4GetBitmapID(int32_t value);
void Omf4RegisterBitmap(const char* name);

// Text.
void Omf5InitGrText();
void Omf5InitCallout();
void Omf5ProcessTextChar(int byte);
int Omf5SpecToAscii(const char* name);
void Omf5ProcUnicode();
void Omf5SetFontAttr(int value);
void Omf5FontUnderline(int value);
void Omf5FontStrikeout(int value);
void Omf5SetFontSize(uint32_t value);
void Omf5SetFontName(const char* name);
void Omf5SetTab(int code, int32_t value);
void Omf5SetMargin(int code, int32_t value);
void Omf5SetIndent(int code, int32_t value);
void Omf5ProcessTextAlign(int value);
void Omf5DefineTextAttrib(int extra);
void Omf5SetTextColor(uint32_t color);
void Omf5CreateFontIndirect(int32_t rotation);
int32_t Omf5FontConvertToTWIPS(uint32_t size);
void Omf5WriteCallout();
void Omf5WriteMicroDoc(int mode);
void Omf5AddChar(int byte);  // a character as it is, while there is room
void Omf5ResetProgram();

// Primitives.
int32_t Omf6ConvertToTwips(int32_t v);
int32_t Omf6ClampCoordinate(int64_t v);
void Omf6InitializeObject();
void Omf6WriteObject();
void Omf6WritePoly(bool closed, bool keep);
void Omf6WriteLine();
void Omf6WriteRoundRect();
void Omf6EndGroup();
void Omf6EndPolyGroup();
void Omf6WriteMoveTo(int32_t x, int32_t y);
void Omf6SetBackroundMode(int mode);
void Omf6ProcessEpsi(const char* name);
// Deletes a picture file that a GRFILE named when it is one of the chain's side files.
void Omf6ConsumeSideFile(const char* name);
