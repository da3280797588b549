// The codec entries of opening: the graphics text reader on a memory copy of the
// document.
#include "gecodecread.h"

#include <cstdio>
#include <string>

#include "cvtstate.h"
#include "gedoc.h"
#include "kgwrite.h"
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

int GEOpenFile(GE* ge, GeFileRec*, FILE* file, int) {
  if (!file || std::fseek(file, 0, SEEK_SET) != 0) return kGrReadError;
  std::string text;
  char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
  if (std::ferror(file)) return kGrReadError;
  return readText(ge, text.c_str(), text.size());
}

int GCthimble(GE* ge, GeFileRec* rec, int direction, int, int) {
  if (direction != 1) {
    if (!rec->text || rec->textLen < 0) return kGrReadError;
    return readText(ge, rec->text, size_t(rec->textLen));
  }
  // Writing: to the record's path when it says so, else into its text, which the
  // caller then owns (a block of the document).
  CvtState st;
  mlInit(ge, &st);
  int result;
  if (rec->modFlags & kGeWriteToFile) {
    if (!rec->path || !st.fileName) {
      result = kGrWriteNoFile;
    } else {
      std::snprintf(st.fileName, kCvtNameSize, "%s", rec->path);
      result = grWrite(ge, &st, nullptr, nullptr);
    }
  } else {
    uint8_t* text = nullptr;
    int length = 0;
    result = grWrite(ge, &st, &text, &length);
    if (result == 0) {
      gfree(ge, rec->text);
      rec->text = reinterpret_cast<char*>(text);
      rec->textLen = length;
    }
    st.outStart = st.outPos = st.outEnd = nullptr;
  }
  mlCleanupCvt(ge, &st);
  return result;
}
