// The batch conversions of an opened document (text layout, graphics document). A
// file of its own, so that programs using the instance services link no formatter.
#include <cstdio>

#include "wpapp.h"
#include "wpasclyt.h"
#include "xlt.h"

int16_t WpProcessConversion(WPX* wp, const WpConversionRequest* request) {
  if (!request || !request->path) return 0;
  wp->undoRecording = false;
  switch (request->kind) {
    case 1:
      std::fprintf(stderr, "%s: %s\n", request->path, XLT("the graphics document export is not available"));
      return 1;
    case 2:
      return WpConvertToAsciiLayout(wp, request->path);
    default:
      return 0;
  }
}
