// The built-ins that open, revert and save a document, write bead arrays to a file,
// read and change its file-level state and attributes, keep the instance's document
// and session variables and its stored value, and the debugging switches.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// A built-in: the instance, its code and the five arguments (null when not given).
using WpKelHandler = KelData (*)(WPX* wp, int code, const KelData* a);
// The handler of a code of this family, null for another code.
WpKelHandler WpKelDocHandler(int code);
