// The graphics module's records are read here alone: no sheet header meets its names.
// The conversion itself is the host's graphics codec.
#include "ssgrcvt.h"

#include <new>

#include "gedoc.h"
#include "kvgrcodec.h"

int SSCvtRev2Graphic(void*, const char* buffer, int length, char** out, int* outLength) {
  if (out) *out = nullptr;
  if (outLength) *outLength = 0;
  if (!buffer || length <= 0 || !out || !outLength) return 0;
  const KvGraphicsCodec* codec = KvGetGraphicsCodec();
  if (!codec) return 0;
  GE* ge = new (std::nothrow) GE{};
  if (!ge) return 0;
  GeFileRec rec{};
  rec.text = const_cast<char*>(buffer);
  rec.textLen = length;
  int converted = 0;
  if (codec->thimble(ge, &rec, 0, 0, 0) == 0) {
    // Written into memory in the current form (document class 11).
    rec = GeFileRec{};
    rec.docClass = 11;
    if (codec->thimble(ge, &rec, 1, 0, 0) == 0 && rec.text) {
      *out = rec.text;
      *outLength = rec.textLen;
      converted = 1;
    } else if (rec.text) {
      codec->free(ge, rec.text);
    }
  }
  codec->freeDocument(ge);
  delete ge;
  return converted;
}
