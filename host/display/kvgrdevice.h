// The graphics module's drawing device on the display: its device calls drawn with
// GDK into the work area of a graphic's window. Device units are 40/3 to a pixel
// (75 pixels an inch at zoom 1000).
#pragma once

#include <cstdint>

struct BitPattern;
struct GeDevice;

// The device table of the display, for geInstallDevice.
const GeDevice& KvGdkDevice();
// Pattern n of a fill in the suite's pattern file; null when the file lacks it.
const BitPattern* KvBuiltInPattern(int index);
// A device coordinate in pixels.
int conv_i_p32(int units);
// Forgets the device's GC of a drawable that is going away.
void KvGdkDeviceForget(void* drawable);
// A block of the drawable copied within it: the record's thirteen values are the
// window id, the raster mode (3 copies), the destination x and y, the width and
// height, four clip values (0, 0, 32767, 32767), the source x and y and a spare,
// positions and sizes in device units. Nothing for a print stream or another mode.
void TmBblt(void* drawable, const int16_t* record);
