// The size of the work window in device units: the window rectangle the document
// keeps (nothing for a document without a window).
#include "gedoc.h"
#include "geclicks.h"

void grInqWindowSize(GE* ge, int32_t* width, int32_t* height) {
  *width = ge->shell ? ge->winRect[2] - ge->winRect[0] : 0;
  *height = ge->shell ? ge->winRect[3] - ge->winRect[1] : 0;
}
