// The codec entries of opening: the graphics text reader on a memory copy of the
// document.
#include "gecodecread.h"

#include <cstdio>
#include <string>

#include "cvtimage.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imtext.h"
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

// The picture of a pixel-image document: the last thing of its page, an image.
const ImageData* pageImage(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  const thing* t = g && g->count > 0 ? g->members[g->count - 1] : nullptr;
  return t && t->kind == IMAGE ? static_cast<const ImageData*>(t->data) : nullptr;
}

// The document in its own form: a pixel-image document (format code 4) holding its
// picture in the suite bitmap's text form, every other in the graphics text.
int writeDocument(GE* ge, const GeFileRec* rec, CvtState* st, uint8_t** buffer, int* length) {
  const ImageData* im = rec->docClass == 4 ? pageImage(ge) : nullptr;
  if (!im) return grWrite(ge, st, buffer, length);
  const ImHotspot none;
  struct Picture {
    const ImageData* im;
    const ImHotspot* hotspot;
  } picture{im, &none};
  return kgWriteOut(ge, st, buffer, length, [](GE* g, CvtState* s, void* p) {
    const auto* pic = static_cast<const Picture*>(p);
    imWriteTextBody(g, s, pic->im, *pic->hotspot);
  }, &picture);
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
      result = writeDocument(ge, rec, &st, nullptr, nullptr);
    }
  } else {
    uint8_t* text = nullptr;
    int length = 0;
    result = writeDocument(ge, rec, &st, &text, &length);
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
