// The WPG 2 picture layout that the WordPerfect 6 reader takes apart and the
// WordPerfect 6 writer puts together: the file head, the record types, the
// variable-length counts of a record head, the characterization flags of a
// drawing record and the opcodes of run-length coded bitmap rows. One
// description for both directions, so that what is written is what is read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wpg2rec {

// ---- File head (16 bytes) ----------------------------------------------------
// Bytes 0-3 the magic, 4-7 the offset of the first record from the head's start
// (low byte first),
// 8 the product type, 9 the file type, 10 the major and 11 the minor version,
// 12-15 encryption and reserved.
inline constexpr size_t kHeadSize = 16;
inline constexpr uint8_t kMagic[4] = {0xFF, 'W', 'P', 'C'};
inline constexpr uint8_t kProductType = 1, kFileType = 0x16, kMajorVersion = 2;
// The head this suite writes: records right after it, minor version 0.
inline constexpr uint8_t kHead[kHeadSize] = {0xFF, 'W', 'P', 'C', 0x10, 0, 0, 0, kProductType, kFileType,
                                             kMajorVersion, 0, 0, 0, 0, 0};

// Bytes that begin with the magic.
inline bool HasMagic(const uint8_t* bytes, size_t length) {
  if (length < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (bytes[i] != kMagic[i]) return false;
  return true;
}
// A head of a WPG 2 picture: the magic, product type, file type and major version.
inline bool HeadMatches(const uint8_t* head, size_t length) {
  return length >= kHeadSize && HasMagic(head, length) && head[8] == kProductType && head[9] == kFileType &&
         head[10] == kMajorVersion;
}

// ---- Records ------------------------------------------------------------------
// A record: class byte, type byte, extension count (how many of the following
// records are its children), size, then size bytes of data.
enum RecordType : uint8_t {
  kStart = 0x01,
  kEnd = 0x02,
  kPatternDef = 0x09,
  kPalette8 = 0x0C,
  kPalette16 = 0x0D,
  kBitmapData = 0x0E,
  kTextData = 0x0F,
  kObjectImage = 0x12,
  kPolyline = 0x15,
  kPolySpline = 0x16,
  kPolyCurve = 0x17,
  kRectangle = 0x18,
  kArc = 0x19,
  kCompoundPolygon = 0x1A,
  kBitmap = 0x1B,
  kTextLine = 0x1C,
  kTextBlock = 0x1D,
  kTextPath = 0x1E,
  kChart = 0x1F,
  kGroup = 0x20,
  kObjectCapsule = 0x21,
  kPenColour8 = 0x25,
  kPenColour16 = 0x26,
  kPenBack8 = 0x27,
  kPenBack16 = 0x28,
  kPenStyle = 0x29,
  kPenPattern = 0x2A,
  kPenSize = 0x2B,
  kPenSize32 = 0x2C,
  kBrushColour8 = 0x31,
  kBrushColour16 = 0x32,
  kBrushBack8 = 0x33,
  kBrushBack16 = 0x34,
  kBrushPattern = 0x35,
};
// The class byte of the records this suite writes (the start record's
// children are of class 3).
inline constexpr uint8_t kRecordClass = 4, kChildClass = 3;

// Extension counts and sizes: below 0xFF one byte; up to 0x7FFF 0xFF and a
// 16-bit word; larger 0xFF, the high half with bit 15 set, then the low half
// (words low byte first). Returns the bytes put into out (1, 3 or 5).
inline int EncodeCount(unsigned long value, uint8_t out[5]) {
  if (value < 0xFF) {
    out[0] = uint8_t(value);
    return 1;
  }
  out[0] = 0xFF;
  if (value <= 0x7FFF) {
    out[1] = uint8_t(value), out[2] = uint8_t(value >> 8);
    return 3;
  }
  unsigned high = unsigned((value >> 16) & 0x7FFF) | 0x8000u, low = unsigned(value & 0xFFFF);
  out[1] = uint8_t(high), out[2] = uint8_t(high >> 8), out[3] = uint8_t(low), out[4] = uint8_t(low >> 8);
  return 5;
}
// The count whose first byte the reader has taken; byte() and word() give the
// next byte and 16-bit word of the input.
template <class Word>
long DecodeCount(int first, Word word) {
  if (first < 0xFF) return first;
  long w = word();
  if (w < 0x8000) return w;
  return (w & 0x7FFF) << 16 | word();
}

// ---- Object characterization ----------------------------------------------------
// The flag word at the start of every drawing record; the transformation fields
// that follow it are present as bits 0-4 say (rotation brings the scale and skew
// pairs along).
enum CharFlag : uint16_t {
  kTaper = 0x0001,
  kTranslate = 0x0002,
  kSkew = 0x0004,
  kScale = 0x0008,
  kRotate = 0x0010,
  kObjectId = 0x0020,
  kLocked = 0x0080,
  kEditLock = 0x0400,
  kClockwise = 0x0800,
  kWindingRule = 0x1000,
  kFilled = 0x2000,
  kClosed = 0x4000,
  kFramed = 0x8000,
};
// The fields of a rotation: rotate, scale, skew and translate.
inline constexpr uint16_t kRotationFields = kRotate | kScale | kSkew | kTranslate;

// ---- Bitmaps ----------------------------------------------------------------------
// Depth codes of a bitmap data record.
enum DepthCode : uint8_t { kDepth1 = 1, kDepth2 = 2, kDepth4 = 3, kDepth8 = 4, kDepth24 = 8 };
// Run-length coded rows, one opcode at a time: 0x00-0x7C literal bytes (opcode + 1
// run units), 0x80-0xFC a repeated byte ((opcode & 0x7F) + 1 units); the rest below.
inline constexpr uint8_t kLiteralMax = 0x7C;
inline constexpr uint8_t kRunFirst = 0x80, kRunLast = 0xFC;
enum RowOpcode : uint8_t {
  kRunUnit = 0x7D,     // the next byte is the run unit (bytes per step)
  kXorLine = 0x7E,     // the line so far combined with the previous line
  kZeroRun = 0x7F,     // next byte n: (n + 1) units of 0x00
  kRepeatLast = 0xFD,  // next byte n: the last run byte n + 1 times
  kRepeatRows = 0xFE,  // next byte n: the previous row again n + 1 times
  kOnesRun = 0xFF,     // next byte n: (n + 1) units of 0xFF
};
// The longest literal block and byte run of one opcode, in bytes of unit 1.
inline constexpr int kLiteralLongest = kLiteralMax + 1, kRunLongest = kRunLast - kRunFirst + 1;
inline constexpr int kZeroOnesLongest = 256;

}  // namespace wpg2rec
