// The stand-in host's font set-up: the window globals of the font layer from the GDK
// display when there is one, then the font layer's start-up.
#pragma once

// 1 when the font map was read. Without a display (no DISPLAY, or none reachable)
// the globals stay null and only printer metrics are available.
int KvHostFontSetup();

// The suite's default sans-serif face: the face of texts that name none.
extern const char* const kvDefaultSansSerifFont;
// 1 when the face loads as a screen font at the point size, bold or regular. The host's
// font set-up runs the first time, once per process.
int KvScreenFontLoads(const char* face, int pointSize, int bold);
// The face as a screen font at the point size (the toolkit's font), or null when the
// server lacks it or there is no display.
typedef struct _GdkFont GdkFont;
GdkFont* KvScreenFont(const char* face, int pointSize, int bold);
