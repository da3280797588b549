// Host text services of the spreadsheet's formats: keyword lists of the message
// catalogue and the mapping of a document's font family names to the suite's.
#pragma once

#include <cstddef>

// A keyword list: its first character separates the items; each item is a one-byte
// code followed by its keyword; an empty item ends the list. ListCk gives the code
// of the item whose keyword equals the word (without regard to case unless exact;
// an empty word matching the item of code "0" gives 0), -1 when none;
// ListExtract copies the keyword of the item with the code (empty when none) and
// returns the buffer.
int ListCk(const char* word, const char* list, int exact);
char* ListExtract(int code, const char* list, int flags, char* buffer, size_t size);

// The suite's name of a font family (kind 2: a name from a document). A name that
// equals one of the suite's families without regard to case takes the family's own
// spelling; others stay as they are. The text lives until the next call.
const char* MapFontFamily(const char* name, int kind);
