// Pictures of a Word document: the PIC header that precedes each picture's data
// (in the document stream for Word 6/95, in "Data" for Word 97), the scan of
// the Word 97 picture store, the Office-drawing blip a Word 97 picture carries,
// and the byte buffer a Word 6/95 picture is converted from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FilterGlobal;

// One side's border of a picture.
struct PicBorder {
  uint8_t width = 0, type = 0, ico = 0, space = 0, shadow = 0, frame = 0;
};

// The PIC record with the picture's data: the linked file's name (mm 98), the
// blip's record bytes (mm 100), or the metafile or bitmap; width and height are
// those of the converted picture.
struct PIC {
  int32_t lcb = 0;
  uint16_t cbHeader = 0;
  uint16_t mm = 0, xExt = 0, yExt = 0, hMF = 0;
  int16_t dxaGoal = 0, dyaGoal = 0;
  uint16_t mx = 0, my = 0;
  int16_t dxaCropLeft = 0, dyaCropTop = 0, dxaCropRight = 0, dyaCropBottom = 0;
  uint8_t brcl = 0, fFrameEmpty = 0, fBitmap = 0, fDrawHatch = 0, fError = 0, bpp = 0;
  uint8_t borderMask = 0;  // top 1, left 2, right 4, bottom 8
  PicBorder brcTop, brcLeft, brcBottom, brcRight;
  int16_t dxaOrigin = 0, dyaOrigin = 0;
  std::vector<uint8_t> data;
  int32_t width = 0, height = 0;
};
constexpr uint16_t kPicHeaderWord6 = 58, kPicHeaderWord97 = 68;

// Parses a PIC header of n bytes (58 for Word 6/95, 68 for Word 97); false when
// the bytes are too few or the header's own length is not the version's.
bool ParsePicHeader(const uint8_t* bytes, size_t n, bool word97, PIC* pic);

// The kinds of blips, by record type.
constexpr uint32_t kBlipEmf = 0xF01A, kBlipWmf = 0xF01B, kBlipJpeg = 0xF01D, kBlipPng = 0xF01E, kBlipDib = 0xF01F;

// A blip found in drawing records: its kind (record type), and for metafiles the
// uncompressed and saved sizes and whether the data is compressed; the data is
// offset and length within the bytes it was read from.
struct W8Blip {
  uint32_t kind = 0;
  uint32_t uncompressedSize = 0, savedSize = 0;
  bool compressed = false;
  size_t offset = 0, length = 0;
  bool haveBse = false;
  uint8_t bse[36] = {};
};

// Reads records of n bytes until one blip is read: containers are entered, a
// store entry is kept, other records skipped. A blip record too short for its
// fixed fields, or a header that passes the bytes, ends the walk with false.
bool ReadEscherBlipInfo(const uint8_t* bytes, size_t n, W8Blip* blip);

// The Word 97 picture store: a PIC of "Data" and where it begins.
struct W8PicEntry {
  uint32_t offset = 0;
  PIC pic;
  bool haveBlip = false;
  W8Blip blip;
};

// Scans the "Data" stream (current) for pictures with a Word 97 header; a PIC
// whose length passes what is left ends the scan.
void ReadBlipTable(FilterGlobal* g);
// The store's picture at the data offset, or null.
const W8PicEntry* get_pic_from_blip_table(FilterGlobal* g, uint32_t fcPic);

// Reads a Word 6/95 PIC at offset of the current stream: -1 with "Received bad
// picture information. Picture not processed." logged when its length does not
// fit the stream or its header is not 58 bytes, else 1 with the header and the
// data read.
int W6ReadPicHeader(FilterGlobal* g, uint32_t offset, PIC* pic);

// The process-wide byte buffer a picture reader reads one byte at a time.
int set_image_buffer(FilterGlobal* g, int32_t size);
int set_image_buffer_from(const uint8_t* bytes, int32_t size);
int WReadImageBuff();
void free_image_buffer();
