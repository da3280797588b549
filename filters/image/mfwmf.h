// The Windows metafile reader: a WMF (16-bit records, with or without the 22-byte
// placeable header) from a file or memory becomes the lines, rectangles, ellipses,
// arcs, polylines, texts and pictures of one GROUP thing, mapped from logical units to mils. The
// reader state, the device-context stack, the object table, the attributes derived
// from the selected pen and brush, the metafile's colour table and the clip path.
// Results: 0, or a code of the host's catalogue (25606 no input, 25609 no memory,
// 25666 a bad record size, 25667 a short picture record, 25668 a bad object slot, 25669 an empty slot, 25670 the
// DC stack's limits; 1 a point array not allocated, or from wmfReadForEscher no
// data or input that ended early).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cvtutl2.h"  // Point
#include "kvbytes.h"
#include "mfcore.h"

struct GE;
struct CvtState;
struct thing;
struct ThingAttr;

constexpr uint32_t kMfPlaceableKey = 0x9AC6CDD7;
constexpr int kMfNoInput = 25606, kMfNoMemory = 25609, kMfBadRecordSize = 25666, kMfBadSlot = 25668,
              kMfEmptySlot = 25669, kMfDcStackLimit = 25670;
constexpr int kMfBadDibRecord = 25667;
constexpr int kMfDcDepth = 20;

struct MfDcState {
  int32_t curX, curY;  // mils, mapped
  int32_t vpOrgX, vpOrgY, vpExtX, vpExtY;
  int32_t winOrgX, winOrgY, winExtX, winExtY;
  int32_t clip[4];  // x, y, width, height in logical units
  uint32_t bkColor, textColor;
  int32_t bkMode, stretchMode, mapMode, polyFillMode, rop2;
  int32_t textAlign, textJustification, charExtra;
  int32_t font, pen, brush;  // object slots, -1 none
  int32_t spare;
  int32_t flags;  // bit 0: clip rectangle active
};

enum MfObjectKind { kMfPen = 1, kMfBrush = 2, kMfFont = 3, kMfPalette = 4, kMfPatternBrush = 5, kMfRegion = 6 };

struct MfObject {
  int kind;
  int style, width;  // pen
  uint32_t colour;   // pen and brush
  int hatch;         // brush
  uint32_t fore, back;
  int fillIndex;  // pattern brush
  int height, fontWidth, escapement, orientation, weight;
  uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
  std::string face;
};

struct MfRecord {
  uint32_t size;  // words, with the 3-word head
  int function;
  std::vector<uint8_t> params;  // the parameter words' bytes, low byte first as the file holds them

  size_t wordCount() const { return params.size() / 2; }
  // The parameters through the bounded reader: a read past them throws KvByteError.
  KvByteReader reader() const { return KvByteReader(params.data(), params.size()); }
  // Parameter word i, signed; wordOr gives 0 for a word the record does not hold.
  int word(size_t i) const { return int16_t(reader().le16At(2 * i)); }
  int wordOr(size_t i) const { return int16_t(reader().le16AtOr(2 * i, 0)); }
};

struct MfColorEntry {
  uint32_t colour;
  std::string name;
  int index;  // in the document's colour map 0
};

struct MfReader {
  int64_t placeableKey;  // kMfPlaceableKey, or -1
  int handle, left, top, right, bottom, unitsPerInch;
  uint32_t reserved;
  int checksum;
  int type, headerSize, version;
  uint32_t fileSize;
  int objectCount;
  uint32_t largestRecord;
  int members;
  std::vector<MfRecord> records;
  int depth;
  MfDcState dc[kMfDcDepth];
  MfDcState* cur;
  // The objects: in a metafile of EMF records the handle table itself; in a
  // Windows metafile every object made, in order, and handles the table, each
  // entry the index of its object or -1. A deleted object stays selected where it
  // was (also in a saved state), as the drawing device keeps it, while its handle
  // is taken by the next object made.
  std::vector<std::unique_ptr<MfObject>> objects;
  std::vector<int> handles;
  std::vector<MfColorEntry> colours;
  float base, xFactor, yFactor;
  const int32_t* fit;  // target width and height in words 2 and 3, or null
  int lastFunction;
  int lastImageOp;
  int flag;
};

int wmfRead(GE* ge, CvtState* cvt, MfByteGetter getter, const int32_t* fit, int flag);
int WMFRead(GE* ge, CvtState* cvt);
int wmfReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int compressed, int inputSize,
                     int placed);

// Opens the file the context names (kept in the context) and makes the getter, or
// the file reader, the byte getter; false when there is neither.
bool MfStartInput(GE* ge, CvtState* cvt, MfByteGetter getter, FILE** file);
// Mils and logical values are kept within +-2^30, so that the document's origins
// and the sizes of things can be added to them.
constexpr int kMfLimit = 1 << 30;
// Mils of logical units, saturated to the limit.
int xgemils(const MfReader* r, int64_t v);
int ygemils(const MfReader* r, int64_t v);
// A value saturated to the limit (NaN gives 0), truncated.
int MfSaturate(double v);
int MfGetColor(const MfReader* r, uint32_t colour);
// The things of one record; 0, or the code that stops the record loop.
int MfProcessRecord(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec);
// The verbose trace: a record's name (from GDI_func_table, ended by "Unknown")
// and its parameters, one line.
struct MfFuncName {
  int number;
  const char* name;
};
extern const MfFuncName GDI_func_table[65];
std::string MfTrace(const MfRecord& rec);
void MfUpdateGEState(MfReader* r, GE* ge, CvtState* cvt);
// Prepares the DC stack, the object table and the colour table for the records.
void MfSetUp(MfReader* r, GE* ge, CvtState* cvt);
// Shared with the EMF reader: the clip path of a thing made while clipping is on
// (the window origin subtracted or not), the intersection of the clip rectangle
// (an all-zero rectangle resetting it or not), the fill of a brush by style and
// hatch, the line of a pen of the given width in mils, and the group placement.
void MfClipPart(MfReader* r, GE* ge, thing* t, bool windowOrigin);
void MfIntersectClip(MfReader* r, int left, int top, int right, int bottom, bool zeroResets);
void MfBrushFill(const MfObject* brush, ThingAttr& a);
// A pattern brush's tile, or no fill for a selected object that is no brush.
void MfOtherBrush(const MfReader* r, const MfObject* brush, ThingAttr& a);
void MfPenLine(const MfObject* pen, const MfObject* brush, int width, ThingAttr& a);
// One POLYLINE thing of a path per polygon (mapped points), appended; null on failure.
thing* MfPolyPolygonThing(GE* ge, CvtState* cvt, const std::vector<std::vector<Point>>& polys);
// The things of an arc, pie or chord: logical centre, start and end points give the
// angles; c, s and e are the mapped centre, start and end.
enum MfArcKind { kMfArc, kMfPie, kMfChord };
void MfArcThings(GE* ge, CvtState* cvt, int kind, const int logical[6], Point c, Point s, Point e, int width,
                 int height);
// Moves the group's top-left corner (of both its extents with outer) to (x, y).
void MfMoveGroupTo(GE* ge, thing* group, int x, int y, bool outer);
int MfGroupMembers(const thing* group);
// Pushes or pops one DC state: 0, or kMfDcStackLimit.
int MfSaveDC(MfReader* r);
int MfRestoreDC(MfReader* r);
// A text thing of count characters at the logical point (x, y) in the selected
// font; 0, or 1 when there is no text or no font. The advances are not used.
int MfDrawText(MfReader* r, GE* ge, CvtState* cvt, int x, int y, int count, const char* chars, const int* advances);
// StretchDIBits and StretchBlt with a DIB: 0, or kMfBadDibRecord for a record of
// fewer than 32 words.
int MfDIImage(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec);
// The pattern brush of a DIBCreatePatternBrush record and its fill-list entry.
std::unique_ptr<MfObject> MfDIPattern(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec);
// The same for the EMF reader (width, height and advances are not used).
int EMfDrawText(MfReader* r, GE* ge, CvtState* cvt, int x, int y, int width, int height, int count, const char* chars,
                const int* advances);
// TextOut, ExtTextOut and DrawText.
int wmfDoText(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec);
