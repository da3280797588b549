// The display's pixels as the embedding program set them up.
#include "kvdisplaypix.h"

#include "kvfont.h"

unsigned long KvGetForegroundPixel(void*) { return WidgetBlackpixel; }
