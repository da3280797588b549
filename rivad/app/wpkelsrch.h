// The search, field, inset, series, glossary and spelling built-ins: searching and
// replacing text with attribute criteria, stepping to sections, numbering series and
// cross-reference sources, pictures and insets, the spelling check of a range and the
// instance's dictionary list, the visible steps over fields, a field's compiled
// words, unfielding and evaluating fields, the parts of a field, form entry areas and
// glossary information.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelSearchHandler(int code);
