// Macro getters and setters of document settings.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// [width, height] of the frame at the cursor as laid out (the frame of the paragraph
// at or after the selection's start); null when there is no frame or no size.
KelData WpKelGetActualFrameSize(WPX* wp);
