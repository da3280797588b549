// The display's pixels as the embedding program set them up, and the release of the
// images the host caches for a picture.
#include "kvdisplaypix.h"

#include "kvfont.h"
#include "kvhostsvc.h"
#include "kvtscreenhooks.h"

unsigned long KvGetForegroundPixel(void*) { return WidgetBlackpixel; }

void free_sys_image(Display*, GdkImage* image) {
  if (image) kvtScreen().destroyImage(image);
}

// A picture handle is a block of the task heap (THIMpid_alloc), which keeps each
// block's owner: it goes back the same way.
void free_java_image(void* handle) { THIMpid_free(handle); }
