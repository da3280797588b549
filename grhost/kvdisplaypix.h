// Display resources that the host program hands to the modules it runs.
#pragma once

#include <X11/Xlib.h>
#include <gdk/gdk.h>

// The display's foreground pixel: the one the embedding program set for its widgets.
unsigned long KvGetForegroundPixel(void* display);

// The cached images of an IMAGE thing. A display image is a GDK image the host made
// for drawing the picture on that display; a picture handle is the picture as the host
// encoded it for a remote view, a block of the task heap. Both are released here and
// never copied; a null one is ignored.
void free_sys_image(Display* display, GdkImage* image);
void free_java_image(void* handle);
