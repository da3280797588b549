// Placement and size limits of the picture readers.
#include "imgread.h"

#include <sys/stat.h>

#include "cvtstate.h"
#include "gedoc.h"

// Closes the picture rectangle as five points and measures what an input still holds, the figure
// that readers compare with stated sizes before they allocate or loop.
void imgPlacePicture(GE* ge, CvtState* cvt, thing* t) {
  if (!t || t->kind != IMAGE || !t->data) return;
  auto* im = static_cast<ImageData*>(t->data);
  if (im->corners.npts < 5 || !im->corners.pts) return;
  const int x0 = cvt->picRect[0] + ge->pageOriginX, y0 = cvt->picRect[1] + ge->pageOriginY;
  const int x1 = cvt->picRect[2] + ge->pageOriginX, y1 = cvt->picRect[3] + ge->pageOriginY;
  const Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  for (int i = 0; i < 5; i++) im->corners.pts[i] = corners[i];
  calcExtents(ge, t);
}

int64_t imgMemoryLeft(const CvtState* cvt) {
  if (cvt->inSize <= 0 || !cvt->inStart) return 0;
  // inPos is the read position inside the block at inStart: 100 bytes with 30 of them read leave
  // 70.
  return int64_t(cvt->inSize) - int64_t(cvt->inPos - cvt->inStart);
}

int64_t imgFileLeft(FILE* file) {
  struct stat info;
  if (!file || fstat(fileno(file), &info) != 0) return 0;
  const long at = std::ftell(file);
  return at < 0 ? 0 : int64_t(info.st_size) - at;
}
