// Reading the document's own file into it, and telling other tasks that the file
// changed. The busy bit keeps macros waiting while the codec reads.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "afileinfo.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "gecodecread.h"
#include "gedoc.h"
#include "geopen.h"
#include "geshell.h"
#include "kvrasterfile.h"

namespace {

// Whether the file begins with no document header line: then a pixel-image
// document is a raster file that the host's image reader reads.
bool isRasterFile(FILE* file) {
  char line[A_HEADER_LINE_SIZE + 1] = "";
  const size_t n = std::fread(line, 1, A_HEADER_LINE_SIZE, file);
  line[n] = '\0';
  line[std::strcspn(line, "\r\n")] = '\0';
  AFileInfo info;
  return AFileInfoFromHeader(line, &info) == A_HDR_NONE;
}

// The picture becomes the document's one page holding one 24-bit image.
int readRaster(GE* ge, const char* path) {
  KvRaster raster;
  if (const int code = KvReadRasterFile(path, &raster)) return code;
  clearGE(ge);
  initGE(ge, 1);
  CvtState st;
  mlInit(ge, &st);
  st.imgWidth = raster.width;
  st.imgHeight = raster.height;
  thing* t = CvtImageThing(ge, &st, 24, 0, 0);
  mlCleanupCvt(ge, &st);
  if (!t) return kKvRasterUnreadable;
  auto* im = static_cast<ImageData*>(t->data);
  const size_t row = size_t(raster.width) * 3;
  for (int y = 0; y < raster.height; y++)
    std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), raster.rgb.data() + size_t(y) * row, row);
  return 0;
}

}  // namespace

int grReadFile(GE* ge, int, int) {
  GeFileRec& f = ge->fileRec;
  if (!f.path) return kGeOpenMissingReadOnly;
  if (ge->docKind == 1) f.docClass = 4;
  FILE* file = std::fopen(f.path, "r");
  if (!file) return kGeOpenSystemBase + errno;
  ge->macroFlags |= kGeMacroBusy;
  const int code = ge->docKind == 1 && isRasterFile(file) ? readRaster(ge, f.path) : GEOpenFile(ge, &f, file, 0);
  ge->macroFlags &= uint8_t(~kGeMacroBusy);
  std::fclose(file);
  return code;
}

int grReadBuffer(GE* ge, GeFileRec* rec, int) {
  ge->macroFlags |= kGeMacroBusy;
  const int code = GCthimble(ge, rec, 0, 0, 0);
  ge->macroFlags &= uint8_t(~kGeMacroBusy);
  return code;
}

// No other task of this build watches a graphics file.
void grModFile(GE*, const char*, int) {}
