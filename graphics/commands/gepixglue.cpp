// The pixel editor's entries that the document commands call. An image is edited
// only while the editor holds state for the document (pxState); until then there is
// no edit to store or end, and the editor's tools wait for it.
#include "gecmds.h"

#include "gedoc.h"

void PXselectTool(GE* ge, int tool) {
  if (ge->pxState) ge->tool = tool >= 20000 && tool <= 20011 ? tool : 20000;
}

void PXsaveEdit(GE*) {}

void PXshutDown(GE* ge, void*, int) { ge->modeFlags &= uint8_t(~kGeModePixels); }

void rezImages(GE*) {}
