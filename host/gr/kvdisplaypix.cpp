// The display's pixels as the embedding program set them up, and the release of the
// images the host caches for a picture.
#include "kvdisplaypix.h"

#include <cstdlib>

#include "kvfont.h"
#include "kvutils.h"

unsigned long KvGetForegroundPixel(void*) { return WidgetBlackpixel; }

void free_sys_image(Display*, GdkImage* image) {
  if (image) kvDestroyImage(image);
}

// A picture handle is a block of the task heap, which in this host is the process
// heap (THIMpid_alloc). Freed here directly, so that a converter that links the object
// library takes none of the host's file and heap services along with it.
void free_java_image(void* handle) { std::free(handle); }
