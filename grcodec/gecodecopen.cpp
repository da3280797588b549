// The codec's opening half: the graphics text reader on a memory copy of the document,
// and a suite bitmap's text form read into a pixel-image document.
#include "gecodec.h"

#include <cstdio>
#include <string>

#include "cvtstate.h"
#include "gedoc.h"
#include "imtext.h"
#include "mlread.h"

namespace {

int readText(GE* ge, const char* text, size_t length) {
  if (length > 0x7fffffff) return kGrReadError;
  CvtState st;
  mlInit(ge, &st);
  st.fileName = nullptr;
  st.inSize = int(length);
  const int result = grRead(ge, &st, text, 0);
  mlCleanupCvt(ge, &st);
  return result;
}

}  // namespace

int GEOpenRaster(GE* ge, GeFileRec* rec, FILE* file, const AFileInfo& info,
                 bool (*fits)(int64_t width, int64_t height, int depth)) {
  CvtState st;
  mlInit(ge, &st);
  int result = 0;
  try {
    // The picture goes on the one page of a document set up as a graphics text with
    // no sections would set it up: its defaults, its page and page origin.
    cvtInitAttrs(ge, &st.curAttrs);
    ResetGEstate(ge);
    st.fileInfo = info;
    mlInFinishUp(ge, &st);
    int depth = 0;
    ImHotspot hotspot;
    result = imReadText(ge, &st, file, info, &depth, &hotspot, fits);
  } catch (const CvtEndOfInput& e) {
    result = e.code;
  }
  mlCleanupCvt(ge, &st);
  if (result == 0) rec->docClass = 4;
  return result;
}

int GEOpenFile(GE* ge, GeFileRec*, FILE* file, int) {
  if (!file || std::fseek(file, 0, SEEK_SET) != 0) return kGrReadError;
  std::string text;
  char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
  if (std::ferror(file)) return kGrReadError;
  return readText(ge, text.c_str(), text.size());
}

int GEOpenRecord(GE* ge, GeFileRec* rec) {
  if (!rec->text || rec->textLen < 0) return kGrReadError;
  return readText(ge, rec->text, size_t(rec->textLen));
}
