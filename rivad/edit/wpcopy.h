// Copies of the selection that carry what the selected material refers to
// (styles, colours, glossaries, header and footer bodies, footnote bodies,
// numbering series, pictures and embedded documents), so that pasting one into
// another document brings it all along. An instance keeps two: the clipboard's
// and the primary selection's. A copy is a document-form bead array: index 0
// empty, then DOCUMENT_START, the style section, the main flow holding the copied
// material, the bodies it refers to and DOCUMENT_END.
#pragma once

#include <string>

#include "kvvalue.h"
#include "wprefflags.h"
#include "wpdoc.h"

// Which copy: the clipboard's or the primary selection's.
constexpr int WP_COPY_PRIMARY = 0, WP_COPY_CLIPBOARD = 1;

// Builds the copy of the selection into the buffer that which selects; the
// instance's changed state is kept, so a copy never counts as an edit.
void WpDoCopy(WPX* wp, int which);
// Frees a buffer's beads and array; another which is an internal error.
void WpClearCopyBuffer(WPX* wp, int which);


// The plain text of beads first to last of an array: TEXT beads' characters, a
// newline for each PARAGRAPH, a field's value without its method; multibyte.
std::string wpGetRawText(WPX* wp, EdBead* const* beads, int first, int last);
// The plain text of a copy's main flow; empty for an empty copy.
std::string WpCopyPlainText(WPX* wp, EdBead* const* beads, int count);
// Beads first to last of an array as macro data: an array of the paragraphs' texts
// (each with its newline, no-break spaces as blanks) and, for each table row, an
// array of its cells' texts (without their paragraph marks); text after the last
// paragraph comes last.
KelData WpBeadTextToKEL(WPX* wp, EdBead* const* beads, int first, int last);
// Puts the named styles (kind ED_STYLE), colours (ED_COLOR) or glossaries
// (ED_GLOSSARY_START) on the clipboard copy, with what they refer to; names ends
// with a null.
void WpCopyNamedEntities(WPX* wp, int kind, const char* const* names);
