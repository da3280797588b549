// Embedded graphics documents in the revision-3.11 form, for Dedir documents saved
// in a revision below 400: the codec reads the text, the converter's 3.11 writer
// writes its current picture into memory.
#include "wpgr31.h"

#include <algorithm>
#include <cstdint>

#include "agwrite.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kvtasks.h"
#include "mlread.h"
#include "wpwrite.h"

bool Graphics_to_Graphics31(const char* text, size_t length, std::string* converted) {
  GE ge{};
  ge.pid = THIMpid();
  CvtState st;
  mlInit(&ge, &st);
  st.fileName = nullptr;  // the text in memory
  const std::string input(text, length);
  st.inSize = int(std::min(length, size_t(INT32_MAX)));
  bool done = grRead(&ge, &st, input.c_str(), 0) == 0;
  if (done) {
    // The writer starts from a state of its own, as for a file.
    mlCleanupCvt(&ge, &st);
    mlInit(&ge, &st);
    st.fileName = nullptr;
    uint8_t* buffer = nullptr;
    int written = 0;
    done = ag31Write(&ge, &st, ge.paintList, &buffer, &written) == 0;
    if (done) converted->assign(reinterpret_cast<const char*>(buffer), size_t(written));
    gfree(&ge, buffer);
  }
  mlCleanupCvt(&ge, &st);
  mlFreeDocument(&ge);
  return done;
}

void WpInstallGraphics31() { WpGraphicsTo31Hook = Graphics_to_Graphics31; }
