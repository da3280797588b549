// The pixel-image document: the opening takes the file's access and lock as any
// graphics document does, then makes the picture the document's one image thing.
// A document holding anything but exactly one image is a drawing.
#include "gepxopen.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cvtimage.h"
#include "cvtstate.h"
#include "geopen.h"
#include "grlockfile.h"
#include "kvimtoximage.h"
#include "kvrasterfile.h"

namespace {

// Opens a picture as a document by one of three ways: a missing file gives a blank image, a file
// that starts with an asterisk goes to GEOpenDoc, and anything else is decoded by bitmapReader
// under the file's lock. Decoded pixels, mask and colour map are built apart from the document,
// then moved into the image thing that makeImage creates. Until that move PXOpenDoc owns them, and
// its failure paths free them and give up the lock. Bytes stored with the leftmost pixel lowest
// are mirrored here, so 0x01 becomes 0x80.
uint8_t spin(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The copy is in document memory, to be released with gfree. Null means either empty input or a
// failed allocation.
uint8_t* copyOut(GE* ge, const std::vector<uint8_t>& v) {
  if (v.empty()) return nullptr;
  auto* p = static_cast<uint8_t*>(gloc(ge, v.size()));
  if (p) std::memcpy(p, v.data(), v.size());
  return p;
}

// The document's one image thing of a size and depth, its pixels zeroed and, in
// colour, every pixel shown.
thing* makeImage(GE* ge, int width, int height, int depth) {
  // Empties the document first, so PXOpenDoc calls this only after the size has been accepted or
  // the picture read.
  clearGE(ge);
  initGE(ge, 1);
  CvtState st;
  mlInit(ge, &st);
  st.imgWidth = width;
  st.imgHeight = height;
  thing* t = CvtImageThing(ge, &st, depth, 0, 0);
  mlCleanupCvt(ge, &st);
  return t;
}

bool onlyOneImage(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  return g && g->count == 1 && g->members[0] && g->members[0]->kind == IMAGE;
}

}  // namespace

void create_cmap(GE* ge, cmap* out) {
  *out = cmap{};
  // A palette of fewer than two entries counts as none. White is then loaded first, so the zeroed
  // pixels of a new image refer to white.
  if (ge->cmapCount > 0 && ge->cmaps[0].count >= 2) {
    copyCmap(ge, &ge->cmaps[0], out);
    return;
  }
  loadCmapEntry(ge, out, "White", 0, 0, 0, 0, 0, 0);
  loadCmapEntry(ge, out, "Black", 0, 0, 0, 0, 0, 255);
}

int bitmapReader(GE* ge, ImageData* image, cmap* map, GeFileRec* rec) {
  KvImage read;
  // A failed read returns before the image or the map is touched.
  if (const int code = KvIMtoXImage(rec->path, &read)) return code;
  if (!read.bitOrder)
    for (uint8_t& b : read.pixels) b = spin(b);
  *image = ImageData{};
  image->width = read.width, image->height = read.height, image->depth = read.depth;
  image->rowBytes = read.rowBytes;
  image->pixels = copyOut(ge, read.pixels);
  if (read.depth == 8) {
    // Mask rows hold one bit a pixel in an even number of bytes: a width of 20 needs 3 bytes and
    // gets 4.
    image->maskRowBytes = int32_t(pxRowBytes(1, read.width));
    if (!read.mask.empty()) {
      image->mask = copyOut(ge, read.mask);
    } else {
      // Every pixel whose entry is not transparent is shown.
      std::vector<uint8_t> mask(size_t(image->maskRowBytes) * size_t(read.height), 0);
      for (int y = 0; y < read.height; y++)
        for (int x = 0; x < read.width; x++) {
          const uint8_t v = read.pixels[size_t(y) * size_t(read.rowBytes) + size_t(x)];
          // A value beyond the end of the map counts as shown. The bit for x = 10 is 0x80 >> 2 =
          // 0x20 in byte 1.
          if (v >= read.map.size() || !read.map[v].transparent)
            mask[size_t(y) * size_t(image->maskRowBytes) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
        }
      image->mask = copyOut(ge, mask);
    }
    *map = cmap{};
    for (size_t i = 0; i < read.map.size(); i++) {
      const KvImageColour& c = read.map[i];
      loadCmapEntry(ge, map, nullptr, c.transparent, 0, c.c, c.m, c.y, c.k);
    }
  }
  image->spare[0] = read.info[0], image->spare[1] = read.info[1];
  // The map may already be filled when this reports an error, so the caller has to free it on
  // failure too.
  return image->pixels ? 0 : kKvRasterUnreadable;
}

void ditherToMono(const ImageData& image, const cmap& map, uint8_t* out, int align) {
  const int w = image.width, h = image.height;
  // Starts out white, so pixels whose value has no map entry stay white.
  std::vector<uint16_t> grey(size_t(w) * size_t(h), 255);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int v = image.pixels[size_t(y) * size_t(image.rowBytes) + size_t(x)];
      if (v >= map.count) continue;
      const NamedColor& e = map.entries[v];
      // Black adds to each ink and the sum is held at 255. Full magenta and yellow give red 255,
      // green 0 and blue 0, a grey of 30 * 255 / 100 = 76.
      const int r = e.cyan + e.black > 255 ? 0 : 255 - (e.cyan + e.black);
      const int g = e.magenta + e.black > 255 ? 0 : 255 - (e.magenta + e.black);
      const int b = e.yellow + e.black > 255 ? 0 : 255 - (e.yellow + e.black);
      grey[size_t(y) * size_t(w) + size_t(x)] = uint16_t((30 * r + 59 * g + 11 * b) / 100);
    }
  FloydSteinbergDither(grey.data(), w, h, align, out);
}

int PXOpenDoc(GE* ge, GeFileRec* rec) {
  struct stat sb{};
  // A null path counts as a missing file.
  const bool exists = rec->path && ::stat(rec->path, &sb) == 0;
  if (!exists && (rec->flags & kGeFileReadOnly)) return kGeOpenMissingReadOnly;
  if (exists && (rec->flags & kGeFileNew)) return kGeOpenExistsForNew;
  if (!exists) {
    const int depth = ge->newImageDeep ? 8 : 1;
    // A width or height of 1 or less is replaced by 10.
    const int w = ge->newImageColumns > 1 ? ge->newImageColumns : 10, h = ge->newImageRows > 1 ? ge->newImageRows : 10;
    if (pxSizeRefused(depth, w, h)) return kGeOpenWrongKind;
    thing* t = makeImage(ge, w, h, depth);
    if (!t) return kKvRasterUnreadable;
    auto* im = static_cast<ImageData*>(t->data);
    // Map 0 is the document's palette, which create_cmap copies from, so only an image with a map
    // of its own gets one here.
    if (depth == 8 && im->cmapNumber > 0 && im->cmapNumber < ge->cmapCount) create_cmap(ge, &ge->cmaps[im->cmapNumber]);
    if (im->pixels) std::memset(im->pixels, 0, size_t(im->rowBytes) * size_t(im->height));
    rec->flags &= uint8_t(~kGeFileNew);
    return 0;
  }
  // A native document holding the image (the ".im" form) opens as any other.
  if (FILE* f = std::fopen(rec->path, "r")) {
    // An empty file gives end-of-file, not an asterisk, and goes on to the picture reader.
    const int first = std::fgetc(f);
    std::fclose(f);
    if (first == '*') {
      const int code = GEOpenDoc(ge, rec, 0);
      if (code == 0 && !onlyOneImage(ge)) ge->docKind = 0;
      return code;
    }
  }
  int readOnly = rec->flags & kGeFileReadOnly ? 1 : 0;
  // The lock call can turn the opening read-only; the result is kept in the record, because the
  // unlocking below passes it on.
  if (const int code = grLockFile(ge, rec->path, !(rec->flags & kGeFileNoLock), &readOnly)) return code;
  if (readOnly) rec->flags |= kGeFileReadOnly;
  ImageData read{};
  cmap map{};
  const int code = bitmapReader(ge, &read, &map, rec);
  if (code) {
    freeCmap(ge, &map);
    grUnlockFile(ge, rec->path, rec->flags & kGeFileReadOnly);
    return code;
  }
  thing* t = makeImage(ge, read.width, read.height, read.depth);
  auto* im = t ? static_cast<ImageData*>(t->data) : nullptr;
  // The decoded buffer replaces the thing's own while the thing keeps its rowBytes, so a different
  // row size would misplace each row after the first.
  if (!im || im->rowBytes != read.rowBytes) {
    gfree(ge, read.pixels);
    gfree(ge, read.mask);
    freeCmap(ge, &map);
    grUnlockFile(ge, rec->path, rec->flags & kGeFileReadOnly);
    return kKvRasterUnreadable;
  }
  // The blank buffers go before the decoded ones take their place; from here on the thing owns the
  // pixels and mask.
  gfree(ge, im->pixels);
  gfree(ge, im->mask);
  im->pixels = read.pixels;
  im->mask = read.mask;
  im->maskRowBytes = read.maskRowBytes;
  im->spare[0] = read.spare[0], im->spare[1] = read.spare[1];
  if (read.depth == 8 && im->cmapNumber > 0 && im->cmapNumber < ge->cmapCount) {
    freeCmap(ge, &ge->cmaps[im->cmapNumber]);
    // The map is moved, not copied, so it isn't freed on this branch; on the other branch nothing
    // takes it over.
    ge->cmaps[im->cmapNumber] = map;
  } else {
    freeCmap(ge, &map);
  }
  if (read.depth == 1) {
    // A mono image is drawn in black on white.
    taSet(t->attr, TA_FILL_FG, 1);
    taSet(t->attr, TA_FILL_BG, 0);
  }
  calcExtents(ge, t);
  rec->docClass = 4;
  if (!onlyOneImage(ge)) ge->docKind = 0;
  return 0;
}
