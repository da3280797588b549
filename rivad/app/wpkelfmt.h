// The text, paragraph, style, colour and glossary built-ins: justification, the
// selection's text and paragraph settings, styles and their tabs, the colour table,
// glossaries, copying named styles, glossaries and colours, and measuring text.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelFmtHandler(int code);
