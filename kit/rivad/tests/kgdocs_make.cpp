// The graphics documents of the kgdocs tests, made by the graphics codec's writer
// (kept apart from the kit's headers, whose names clash with the codec's).
#include <cstring>
#include <string>
#include <vector>

#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kgwrite.h"

// Draws one page and returns the writer's text, or an empty string if the page can't be added or
// the write fails. `rows` receives the image's pixel bytes for the caller to compare.
std::string KgWriterDocument(std::vector<uint8_t>* rows) {
  GE ge{};
  auto* st = new CvtState;
  mlInit(&ge, st);
  ResetGEstate(&ge);
  std::string text;
  if (cvtAppendPage(&ge, st, &ge.defAttr)) {
    CvtRect(&ge, st, 1000, 2000, 3000, 2500);
    CvtLine(&ge, st, 1010, 2020, 1500, 2600);
    const Point tri[] = {{1000, 2000}, {1400, 2000}, {1200, 2300}, {1000, 2000}};
    CvtPoly(&ge, st, tri, 4);
    const Point pts[] = {{1000, 2000}, {1500, 2500}}, ctls[] = {{1100, 2100}, {1200, 2200}, {1300, 2300}};
    CvtSpline(&ge, st, 2, pts, 3, ctls);
    CvtRoundRect(&ge, st, 1000, 2000, 2000, 2400, 100, 100);
    // Angles are in tenths of a degree: 0 to 3600 is a full ellipse, 0 to 900 a quarter arc.
    CvtEllipse(&ge, st, {2000, 2500}, 1000, 600, 0, 3600);
    CvtEllipse(&ge, st, {2000, 2500}, 1000, 600, 0, 900);
    CvtEllipse(&ge, st, {1500, 2500}, 400, 400, 0, 3600);
    // Must directly follow its CvtEllipse, since it changes whichever part is current.
    static_cast<EllData*>(st->curPart->data)->sides = 4;
    rows->assign(64 * 16, 0);
    // Every seventh byte is its index modulo 256, the rest are 3: byte 7 is 7, byte 8 is 3, byte
    // 266 is 10. Only byte 0 is zero.
    for (size_t i = 0; i < rows->size(); i++) (*rows)[i] = uint8_t(i % 7 == 0 ? i : 3);
    thing* t = makePrim(&ge, IMAGE);
    auto* img = static_cast<ImageData*>(t->data);
    img->width = 64;
    img->height = 16;
    img->depth = 8;
    img->rowBytes = 64;
    img->pixels = static_cast<uint8_t*>(gloc(&ge, rows->size()));
    std::memcpy(img->pixels, rows->data(), rows->size());
    // Ten units per pixel: 64 by 16 pixels span 640 by 160.
    t->extent = {ge.pageOriginX + 1000, ge.pageOriginY + 2000, ge.pageOriginX + 1640, ge.pageOriginY + 2160};
    cvtAddToPaintList(&ge, t, -1);
    cvtInitAttrs(&ge, &st->curAttrs);
    gfree(&ge, st->outStart);
    st->outStart = nullptr;
    uint8_t* buffer = nullptr;
    int length = -1;
    // The text is copied because the buffer is freed below.
    if (grWrite(&ge, st, &buffer, &length) == 0 && buffer) text.assign(reinterpret_cast<const char*>(buffer), size_t(length));
    st->outStart = buffer;  // released with the state
  }
  mlFreeDocument(&ge);
  gfree(&ge, st->outStart);
  mlCleanupCvt(&ge, st);
  delete st;
  return text;
}
