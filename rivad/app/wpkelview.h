// The built-ins of the document as a whole and of its presentation: file
// information and renames, deletion, document variables and their flags, the
// view-only state, the view options, titles, the window's size in layout units,
// packed colours and the instance's macro-set switches.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelViewHandler(int code);
