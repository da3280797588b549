// The field, named-mark and navigation built-ins: inserting, running and protecting
// fields and keeping their value's attribute edits, the named marks that follow
// edits, jump targets, glossary ranges, index entries and section steps.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelFieldHandler(int code);
