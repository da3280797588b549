// Pictures of the Dedir-format reader: embedded objects and insets, link fields,
// external files read in place of the source, EPSI and Sun raster side files,
// and the embedded graphics documents that become VIF frames of graphic objects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ikw4.h"

// Reader state bits owned by the picture code.
inline constexpr uint32_t KWS_EXT_INPUT = 1u << 23;   // the input is an external file
inline constexpr uint32_t KWS_GR_PRESCAN = 1u << 24;  // a graphic's pre-scan is running

// The picture frame record: filled by picture statements, measured by a
// graphic's pre-scan.
struct Kw4Frame {
  int32_t builtIn;
  uint8_t proportional;
  int32_t xOffset, yOffset;
  float xScale, yScale;
  int32_t srcWidth, srcHeight;
  int32_t natWidth, natHeight;  // the statement's sizes in the natural-size mode
  int32_t width, height;
  uint8_t clipMode;
  int32_t originX, originY;  // smallest object position of the graphic
  int32_t marginX, marginY;  // origin less the frame's margin, for points
};
extern Kw4Frame kw4Frame;

// An embedded object listed by the logging pass.
struct Kw4Object {
  VdLink link;
  char name[kKw4StrSize];
  int32_t appType, docType, version;
  uint8_t encoding;  // 1 embedded document, 2 hexadecimal binary block
  long pos;
};

// Objects, insets, pictures and links.
void Ikw4LogObject();
int Ikw4FldProcLocInset();
void Ikw4FldReadPic(int mode, char* name);
int Ikw4FldProcLink();

// External files and frame placement.
enum Kw4FrameKind : int { KWF_EPSI = 0, KWF_RASTER = 1, KWF_GRAPHIC = 2 };
void Ikw4extProcess(int docType, const char* name);
int InitExtProcess(const char* path);
void ResumeInFile();
void Ikw4extSetPath();
void Ikw4extProcEPSI(const char* name);
void Ikw4WriteNotice(const char* text);
void Ikw4WriteFrameGroup(int kind);
// The next side file of a kind ("vdepsi" or "vdimage"), created new: an existing
// file of that name is never opened (the next number is taken). The counter is
// given back by Ikw4extGiveBack when the picture fails.
FILE* Ikw4extCreateSide(const char* stem, int* counter, char* name);
void Ikw4extDropSide(FILE* f, const char* name, int* counter);
extern int kwEpsiCount, kwRasterCount;

// Embedded graphics documents.
struct Kw4Point {
  int32_t x, y;
};
using Kw4Points = std::vector<Kw4Point>;
struct Kw4GrFill {
  int32_t fg, bg, kind, value, fifth;
  int32_t extra[2];
};
struct Kw4GrAttrs {
  int32_t atX, atY, grpX, grpY;
  int32_t colorMap;
  Kw4GrFill backFill, lineFill;
  int32_t shadow[4];
  int32_t nSides, thickness, style, lArrow, rArrow, marker;
  int32_t para[8], vSpace[3], hSpace;
  int32_t font, size;
  int32_t underline, thru, bold, italic;
  int32_t txtOff[2], objOff[2], subSup[2];
  int32_t horJust, verJust, lineSpace, margins[4], scale, shear, angle, fldScale[2];
  int32_t shearValue, textAngle, imageFmt, startAngle, endAngle;
  int32_t height, width, depth, compression, encoding, xRad, yRad, insetType, insetId;
};
extern Kw4GrAttrs kwGr;
extern Kw4Points kwPoints[4];  // PNTS, CTLS, T_PNTS, T_CTLS

struct Kw4MapEntry {
  uint8_t red, green, blue, pattern;
};
struct Kw4ColorMap {
  Kw4MapEntry e[256];
};
// The colour maps of the graphic (or of a raster file) in reading order.
extern std::vector<Kw4ColorMap> kwColorMaps;

void Ikw4grProcGraphic(const char* tag);
const Kw4MapEntry* Ikw4grGetCurColorMap();
void Ikw4grReadColorMap();
void Ikw4grDefaultMap(Kw4ColorMap* map);
int Ikw4grReadHex();
void Ikw4grWriteLineProps();
void Ikw4grWriteFillProps();
void Ikw4grTxtWriteColor();
int Ikw4grReadObjSpecs(int stringMode);
void Ikw4grUnRotate(int32_t angle, Kw4Point* a, Kw4Point* b);
void Ikw4grFindNextValues();
int Ikw4grParseAttrs(int group, long linePos);
void Ikw4grReadPelluma();
// The first n points of a list (missing ones zero); the count of the list.
int Ikw4grPoints(const Kw4Points* list, Kw4Point* out, int n);
// The object's points: "PNTS" with at least `minimum` points, else "T_PNTS";
// null when neither has them. *controls gets the matching control list.
const Kw4Points* Ikw4grObjPoints(int minimum, const Kw4Points** controls);
// Whether the bytes at the read position are text; the position stays.
bool Ikw4At(const char* text);
// Whether the line at the read position begins (after white space) with text.
bool Ikw4LineAt(const char* text);

bool Ikw4grEmptyFill();
bool Ikw4grInImage();

// Drawing objects.
void Ikw4grProcPoly();
void Ikw4grProcRect();
void Ikw4grProcRegPoly();
void Ikw4grProcEllipse();
void Ikw4grProcImage();
int Ikw4grFindIntersectPt(Kw4Point p0, Kw4Point p1, Kw4Point p2, Kw4Point p3, Kw4Point* result);

// Raster images.
void Ikw4extProcKvBmp(const char* name);
// Decoders, exposed for the tests: the unpacking of one run-length row and the
// LZW stream of the compress format (bytes from `next`, decoded bytes to `out`).
int Ikw4extUnpackRLE(const uint8_t* packed, int packedLen, int width, FILE* out);
int Ikw4extDecodeLZW(int (*next)(void*), void* ctx, FILE* out, int depth, bool whiteShift);

void Ikw4ResetPictures();
