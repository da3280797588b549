// Reading the document's own file into it, and telling other tasks that the file
// changed. The busy bit keeps macros waiting while the codec reads.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "afileinfo.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "gecodec.h"
#include "gedoc.h"
#include "geopen.h"
#include "gepxopen.h"
#include "geshell.h"
#include "kvrasterfile.h"

int grReadFile(GE* ge, int, int) {
  GeFileRec& f = ge->fileRec;
  // A pixel-image task without a file starts on a new image of its size.
  if (ge->docKind == 1) {
    f.docClass = 4;
    ge->macroFlags |= kGeMacroBusy;
    const int code = PXOpenDoc(ge, &f);
    ge->macroFlags &= uint8_t(~kGeMacroBusy);
    return code;
  }
  // The document open takes the lock, tells the stored forms apart, gives a missing
  // file (or no name) a fresh document that the first save creates, and makes the
  // document's attributes the ones new things take.
  ge->macroFlags |= kGeMacroBusy;
  const int code = geInit(ge, 0);
  ge->macroFlags &= uint8_t(~kGeMacroBusy);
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
