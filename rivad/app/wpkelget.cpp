// Macro getters and setters of document settings.
#include "wpkelget.h"

#include "fmutils.h"

KelData WpKelGetActualFrameSize(WPX* wp) {
  int32_t width = 0, height = 0;
  if (!FmActualFrameSize(wp, wp->selStart.bead, &width, &height)) return KV_NULL;
  KelData size = KvMakeArray(2);
  size = KvWriteArray(size, 0, KvMakeIntData(width));
  return KvWriteArray(size, 1, KvMakeIntData(height));
}
