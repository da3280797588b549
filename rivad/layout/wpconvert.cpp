// The batch conversions of an opened document (text layout, graphics document). A
// file of its own, so that programs using the instance services link no formatter.
#include "wpapp.h"
#include "fmmain.h"
#include "wpasclyt.h"
#include "wpgeexp.h"
#include "wpmarks.h"

int16_t WpProcessConversion(WPX* wp, const WpConversionRequest* request) {
  if (!request || !request->path) return 0;
  wp->undoRecording = false;
  switch (request->kind) {
    case 1:
      WpProcessAllActionItems(wp);
      FmInit(wp);
      FmFormatDoc(wp);
      return int16_t(writeWpAsGraphicsFile(wp, request->path));
    case 2:
      return WpConvertToAsciiLayout(wp, request->path);
    default:
      return 0;
  }
}
