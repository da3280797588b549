// The location, selection, scrolling and clipboard built-ins: the ranges of the
// cursor's paragraph, of a formatted line and of the screen, placing and selecting,
// scrolling to a place, the paste commands and moving or copying material.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelClipHandler(int code);
