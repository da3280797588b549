// Record output and the metafile object table: values little-endian to the
// working file or the metafile, records counted into the header's sizes, and one
// brush, one pen and one font that are re-created only when their attributes change.
#include <algorithm>

#include "vdio.h"
#include "wmf.h"

namespace {
// Sends metafile bytes where Omf1AssignOutput points: 0 is PutOut, 1 the working file, 3 the
// metafile, and any other value nowhere. Omf1Record starts a record and counts its length, after
// which the caller must write exactly the parameters announced. The object functions keep the
// current brush, pen and font in one table and write a new object only when its attributes differ.
int outputTarget = 0;
int LastChOut = 0;

// An id of -1 means that the object was not created yet; nextId is the next free slot. The other
// fields remember the attributes last written.
struct DisplayTable {
  int32_t brushId, penId, fontId, nextId;
  uint32_t brushFlags;
  int32_t brushPattern;
  uint32_t brushColor;
  int32_t penStyle, penColorCode, penWidth;
  uint32_t penColor;
};
DisplayTable currentDisplay;

// Greys for the plain patterns 13 to 20, indexed from 13.
constexpr uint32_t mfGreyMap[8] = {0xFFFFFF, 0xCBCBCB, 0xA2A2A2, 0x828282, 0x000000, 0x616161, 0x454545, 0x2C2C2C};
constexpr uint32_t mfExtGreyMap[13] = {0x000000, 0x171717, 0x2B2B2B, 0x404040, 0x575757, 0x6E6E6E, 0x868686,
                                       0x9D9D9D, 0xA9A9A9, 0xBEBEBE, 0xCACACA, 0xD6D6D6, 0xE2E2E2};

FILE* currentFile() { return outputTarget == 1 ? tempFile : outputTarget == 3 ? wmfFile : nullptr; }

// Maps to the metafile pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 no line.
// Stream style 0 thus draws nothing.
int mfLineStyleMap(int style) {
  if (style == 0) return 5;
  if (style <= 8) return 0;
  if (style <= 12) return 1;
  if (style <= 14) return 3;
  if (style == 15) return 4;
  if (style == 16) return 2;
  return 0;
}

struct Brush {
  uint16_t style;
  uint32_t color;
  uint16_t hatch;
};

// Brush styles are 0 solid, 1 hollow and 2 hatched. Either of the low two flags wins over the
// pattern. For patterns 0 to 12 a given colour is used as it is and black is replaced by the
// pattern's grey, so 12 with black gives 0xE2E2E2.
Brush extendedBrush(uint32_t flags, int pattern, uint32_t color) {
  if (flags & 3) return {1, color, 0};
  if (pattern >= 0 && pattern <= 12) return {0, color ? color : mfExtGreyMap[pattern], 0};
  switch (pattern) {
    case 18: case 19: return {2, color, 0};
    case 20: case 21: return {2, color, 1};
    case 22: case 23: return {2, color, 2};
    case 24: case 25: return {2, color, 3};
    case 26: case 27: case 28: case 29: case 30: case 31: case 37: case 39: case 40: return {2, color, 4};
    case 14: case 15: case 16: case 17: case 32: case 33: case 34: case 35: case 36: case 38: case 41: case 42:
      return {2, color, 5};
    default: return {1, color, 0};
  }
}

// Takes no fill flags: patterns 13 to 20 are solid greys that ignore the colour, and an unknown
// pattern is hollow.
Brush normalBrush(int pattern, uint32_t color) {
  switch (pattern) {
    case 1: case 3: return {2, color, 2};
    case 2: case 4: return {2, color, 3};
    case 5: return {2, color, 1};
    case 6: return {2, color, 0};
    case 7: case 8: case 11: return {2, color, 4};
    case 9: case 10: case 12: return {2, color, 5};
    default:
      if (pattern >= 13 && pattern <= 20) return {0, mfGreyMap[pattern - 13], 0};
      return {1, color, 0};
  }
}
}  // namespace

void Omf1AssignOutput(int target) { outputTarget = target; }

void Omf1WriteCh(int byte) {
  LastChOut = byte & 0xFF;
  if (outputTarget == 0) {
    PutOut(byte);
  } else if (FILE* f = currentFile()) {
    putc_unlocked(byte, f);
  }
}

void Omf1WriteBlock(size_t count, const void* bytes) {
  // An empty block must return here, as the last byte is read at count - 1 below.
  if (count == 0) return;
  if (FILE* f = currentFile()) {
    fwrite(bytes, 1, count, f);
    LastChOut = static_cast<const uint8_t*>(bytes)[count - 1];
    return;
  }
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) Omf1WriteCh(b[i]);
}

// Low byte first: 0x1234 goes out as 34 12.
void Omf1WriteUShort(uint32_t value) {
  Omf1WriteCh(int(value & 0xFF));
  Omf1WriteCh(int(value >> 8 & 0xFF));
}

void Omf1WriteULong(uint32_t value) {
  Omf1WriteUShort(value & 0xFFFF);
  Omf1WriteUShort(value >> 16);
}

// The rotation works on the local copies, so the caller's point is unchanged. Negative values go
// out as 16-bit two's complement, -1 as FF FF.
void Omf1WriteXYPoint(int32_t x, int32_t y) {
  if (currentImage && currentImage->rotation) Omf3RotatePoint(&x, &y);
  Omf1WriteUShort(uint32_t(x));
  Omf1WriteUShort(uint32_t(y));
}

void Omf1WriteYXPoint(int32_t x, int32_t y) {
  // Rotation needs x and y in their natural order, so it comes before the swapped output.
  if (currentImage && currentImage->rotation) Omf3RotatePoint(&x, &y);
  Omf1WriteUShort(uint32_t(y));
  Omf1WriteUShort(uint32_t(x));
}

long Omf1FileTell() {
  if (outputTarget == 0) return Itell();
  FILE* f = currentFile();
  return f ? ftell(f) : 0;
}

// The length is in 16-bit words and includes the 3 words written here, so a record with one
// parameter word has 4.
void Omf1Record(uint32_t words, uint16_t function) {
  Omf1WriteULong(words);
  Omf1WriteUShort(function);
  OmfSetMaximumRecord(words);
}

void Omf1StoreShortInt(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

void Omf1StoreLong(uint8_t* at, uint32_t value) {
  Omf1StoreShortInt(at, value & 0xFFFF);
  Omf1StoreShortInt(at + 2, value >> 16);
}

bool Omf1OutputFailed() {
  FILE* f = currentFile();
  return f && ferror(f);
}

void Omf2InitializeObjects() {
  // No object exists at the start. Brush flags of 10 match no combination of the low two bits, so
  // the first such request creates a brush.
  currentDisplay = {-1, -1, -1, 0, 10, 30, kOmfUnset, 255, 30, 0, kOmfUnset};
}

void Omf2DeleteObject(int32_t id) {
  if (id < 0) return;
  Omf1Record(4, 0x01F0);
  Omf1WriteUShort(uint32_t(id));
}

void Omf2SelectObject(int32_t* id) {
  // The slot is assigned once and kept. A player gives a new object the lowest free slot, so
  // deleting the old one just before creating its successor makes the number fit again.
  if (*id == -1) *id = currentDisplay.nextId++;
  Omf1Record(4, 0x012D);
  Omf1WriteUShort(uint32_t(*id));
}

void Omf2DeleteAllObjects() {
  Omf2DeleteObject(currentDisplay.brushId);
  Omf2DeleteObject(currentDisplay.penId);
  Omf2DeleteObject(currentDisplay.fontId);
}

// Slots are numbered from 0, so the next free one is also the object count for the header.
int32_t Omf2GetMaxObjectID() { return currentDisplay.nextId; }

int32_t* Omf2FontId() { return &currentDisplay.fontId; }

void Omf2WriteFillAttributes(uint32_t fillFlags) {
  OmfImage& g = *currentImage;
  bool extended = g.support & 0x08;
  int pattern = extended ? g.xFillPattern : g.fillPattern;
  DisplayTable& d = currentDisplay;
  if (fillFlags == d.brushFlags && g.fillColor == d.brushColor && pattern == d.brushPattern) return;
  uint32_t color = g.fillColor & 0xFFFFFF;
  Brush b = extended ? extendedBrush(fillFlags, pattern, color) : normalBrush(pattern, color);
  d.brushFlags = fillFlags;
  d.brushPattern = pattern;
  d.brushColor = b.color;
  Omf2DeleteObject(d.brushId);
  // Seven words: 3 for the record's start, 1 for the style, 2 for the colour and 1 for the hatch.
  Omf1Record(7, 0x02FC);
  Omf1WriteUShort(b.style);
  Omf1WriteULong(b.color);
  Omf1WriteUShort(b.hatch);
  Omf2SelectObject(&d.brushId);
}

void Omf2WriteLineAttributes(int32_t style, int32_t colorCode, int32_t thickness, uint32_t color) {
  style &= 0xFF;
  colorCode &= 0xFF;
  DisplayTable& d = currentDisplay;
  if (style == d.penStyle && colorCode == d.penColorCode && thickness == d.penWidth && color == d.penColor) return;
  d.penStyle = style;
  d.penColorCode = colorCode;
  d.penWidth = thickness;
  d.penColor = color;
  // Without a colour from the stream the pen is white for code 13 and black otherwise.
  uint32_t written = color == kOmfUnset ? (colorCode == 13 ? 0xFFFFFFu : 0u) : color & 0xFFFFFF;
  Omf2DeleteObject(d.penId);
  Omf1Record(8, 0x02FA);
  Omf1WriteUShort(uint32_t(mfLineStyleMap(style)));
  // The width is halved and capped: 15 gives 7, and 58 or more gives 29.
  Omf1WriteUShort(std::min(uint32_t(thickness), 58u) / 2);
  Omf1WriteUShort(0);
  Omf1WriteULong(written);
  Omf2SelectObject(&d.penId);
}
