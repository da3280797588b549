// Pictures of placed objects for the remote display client: the object painted off
// screen by its application at its on-sheet size and handed back as a binary PPM.
#pragma once

#include <cstdint>

#include "ssobj.h"
#include "ssx.h"

// [name, picture] for the object of that name on the window's sheet, else null (0).
KelData ssJavaGetChart(SSX* ctx, const char* name);
// Paints the object into the pixmap (a GdkPixmap); the rectangle (0, 0, width, height).
void ssDrawChartForJava(SSX* ctx, SSObj* obj, void* pixmap, int open, int32_t* rect);
// The picture as a binary value: "P6" width height 255 and the RGB bytes.
KelData getJavaBitmap(const unsigned char* rgb, int width, int height, int rowStride, int channels);

extern "C" uintptr_t KvssJavaGetChart(const char* name);
