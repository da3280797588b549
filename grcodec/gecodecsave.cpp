// The codec's saving half: the document written in its own form, to the file record's
// path or into its text.
#include "gecodec.h"

#include <cstdio>

#include "cvtimage.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imtext.h"
#include "kgwrite.h"

namespace {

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

int GESaveRecord(GE* ge, GeFileRec* rec) {
  // To the record's path when it says so, else into its text, which the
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
