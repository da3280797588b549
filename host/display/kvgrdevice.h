// The graphics module's drawing device on the display: its device calls drawn with
// GDK into the work area of a graphic's window. Device units are 40/3 to a pixel
// (75 pixels an inch at zoom 1000).
#pragma once

struct GeDevice;

// The device table of the display, for geInstallDevice.
const GeDevice& KvGdkDevice();
// A device coordinate in pixels.
int conv_i_p32(int units);
// Forgets the device's GC of a drawable that is going away.
void KvGdkDeviceForget(void* drawable);
