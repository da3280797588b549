// Paste: material in document form (the instance's own copies, a Dedir document
// from the clipboard or a file) is merged into the document at the cursor, its
// styles, colours, series and glossaries put into the style section, its
// footnote and header/footer bodies and embedded documents after the main flow,
// with clashing footnote, header/footer and object names made new and every
// reference inside the pasted material renamed with them.
#pragma once

#include <string>

#include "wpdoc.h"

// Pastes a document-form array (index 0 empty) at the cursor, replacing the
// selection; one undo group "Paste". The array stays the caller's.
void WpDoPaste(WPX* wp, EdBead* const* beads, int count);
// Plain text: each line (cut at 10,000 bytes) a TEXT bead, each line ended by a
// newline a paragraph mark; a last line without one joins the paragraph at the
// cursor.
void wpPasteAscii(WPX* wp, const std::string& text);
// Pastes a Dedir file at the cursor; 0 or the reader's error code. With
// dedirOnly a file that is not a Dedir document is refused rather than read as
// plain text (data another program offers as a Dedir document).
int WpInsertWpFile(WPX* wp, const char* path, bool dedirOnly = false);
// The merge of a document-form array at the location (the main flow's content
// goes in front of loc, which must be at offset 0). With copy the material stays
// the caller's; without, its beads are taken over and the array emptied.
// overwrite is a style overwrite list (NUL-separated names ended by an empty
// name) or none. Returns the location after the pasted content; *first, when
// given, gets the index of the first pasted flow bead.
WpLoc WpPasteAtLoc(WPX* wp, EdBead** beads, int count, WpLoc loc, const char* overwrite, bool copy,
                   int* first = nullptr);
// 1 when the name is one of the list's.
bool overwriteThisStyle(const char* overwrite, const char* name);
