// The enhanced-metafile reader: an EMF (32-bit records) from a file or memory
// becomes the things of one GROUP, through the WMF reader's DC state, object table
// (16 stock slots before the file's handles), colour table and attributes, with
// the path bracket of the EMF records. Results as the WMF reader's, and 1 for a
// file without the " EMF" signature.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mfwmf.h"

constexpr uint32_t kEmfSignature = 0x464D4520;
constexpr int kEmfStockSlots = 16;

struct EMfRecord {
  uint32_t type;
  uint32_t size;  // bytes, with the 8-byte head
  std::vector<uint32_t> words;
};

struct EMfReader {
  MfReader mf;  // DC stack, objects, colours, scale and factors
  uint32_t type, headerSize, signature, version, fileSize, records;
  int handles;
  std::vector<EMfRecord> list;
  std::vector<EMfRecord> path;  // the records saved inside a path bracket
  int32_t fit[4];               // x, y, width, height in mils
  bool hasFit;
  // Without a fitting rectangle: mils a device pixel, from the header's frame
  // (0.01 mm) over its bounds (device pixels, inclusive).
  double pixelMilsX, pixelMilsY;
};

int emfRead(GE* ge, CvtState* cvt, MfByteGetter getter, const int32_t* fit);
int EMFRead(GE* ge, CvtState* cvt);
// An EMF blip, always zlib-compressed; placed, it fits the picture rectangle.
int emfReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int inputSize, int placed);

int emfgemils(const EMfReader* r, int64_t v, bool vertical = false);
// EMR_STRETCHBLT and EMR_STRETCHDIBITS (a pattern copy draws a rectangle in the
// brush); EMR_CREATEMONOBRUSH and EMR_CREATEDIBPATTERNBRUSHPT.
int EMfDIImage(MfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec);
std::unique_ptr<MfObject> EMfDIPattern(MfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec);
int EMfProcessRecord(EMfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec);
