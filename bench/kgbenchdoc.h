// The graphics document the graphics text document benches write and read: 100,000
// rectangles and lines with changing attributes and a 4 MB 8-bit image, on one page.
#pragma once

#include <cstdint>
#include <vector>

#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "gedoc.h"

constexpr int kBenchObjects = 100000;
constexpr int kBenchSide = 2048;  // 2048 x 2048 bytes: 4 MB

// numbers, when given, receives every integer the document carries. asRead: the image
// has the frame and the mask (showing every pixel) that the reader gives an 8-bit
// image, so that the document reads back to itself.
inline void buildBenchDocument(GE* ge, CvtState* st, std::vector<int>* numbers, bool asRead = false) {
  mlInit(ge, st);
  ResetGEstate(ge);
  cvtAppendPage(ge, st, &ge->defAttr);
  for (int i = 0; i < kBenchObjects; i++) {
    const int x = (i * 37) % 8000, y = (i * 53) % 10000;
    if (i % 2)
      CvtRect(ge, st, x, y, x + 300, y + 200);
    else
      CvtLine(ge, st, x, y, x + 400, y + 100);
    thing* t = st->curPart;
    t->attr.w[TA_THICKNESS] = 1 + i % 5;
    t->attr.w[TA_FILL_PAT] = (i % 3) * 250;
    t->attr.w[TA_SIZE] = 100000 + (i % 4) * 20000;
    if (!numbers) continue;
    for (int k = 0; k < t->paths[0].npts; k++) {
      numbers->push_back(t->paths[0].pts[k].x);
      numbers->push_back(t->paths[0].pts[k].y);
    }
    for (int w : {int(TA_THICKNESS), int(TA_FILL_PAT), int(TA_SIZE)}) numbers->push_back(t->attr.w[w]);
  }
  thing* img = makePrim(ge, IMAGE);
  auto* data = static_cast<ImageData*>(img->data);
  data->width = data->height = data->rowBytes = kBenchSide;
  data->depth = 8;
  data->pixels = static_cast<uint8_t*>(gloc(ge, size_t(kBenchSide) * kBenchSide));
  for (size_t i = 0; i < size_t(kBenchSide) * kBenchSide; i++) {
    data->pixels[i] = uint8_t((i / 7) % 251 ^ (i >> 12));
    if (numbers) numbers->push_back(data->pixels[i]);
  }
  if (asRead) {
    img->extent = {ge->pageOriginX, ge->pageOriginY, ge->pageOriginX + kBenchSide, ge->pageOriginY + kBenchSide};
    checkOlin(ge, st, img, 0);
    mlCreateImgMask(ge, img, nullptr, 255);
  }
  cvtAddToPaintList(ge, img, -1);
}
