// Locations kept out of the parts of fields the window does not show.
#pragma once

#include "wpdoc.h"

// Moves a location out of the hidden part of the fields around it (the value
// while field methods are shown, the method otherwise) to the start of the
// outermost such field. True when the location was legal as it stood.
bool WpLegalFieldLocation(WPX* wp, WpLoc* loc);
