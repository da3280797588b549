// The stand-in host's font set-up: the window globals of the font layer from the GDK
// display when there is one, then the font layer's start-up.
#pragma once

// 1 when the font map was read. Without a display (no DISPLAY, or none reachable)
// the globals stay null and only printer metrics are available.
int KvHostFontSetup();
