// The page, section, column, frame and break built-ins: headers and footers, page
// setup and columns of sections, page numbering, page-number texts, inserting
// sections, page and column breaks and footnotes, and making, placing and sizing
// frames.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelPageHandler(int code);
