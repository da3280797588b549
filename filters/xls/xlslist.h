// The lists of the Excel filter and the spreadsheet programs: elements kept in the
// order they were added, owned by whoever made them, and the escaping of 8-bit
// characters with backslashes.
#pragma once

#include <vector>

using XlsList = std::vector<const void*>;

// Appends the element. Returns 0.
int AddList(XlsList* list, const void* element);
// The position of the first element equal to this one (as texts for length -1,
// else over length bytes); when there is none the element is appended and its
// position returned.
int AddListIfUnique(XlsList* list, const void* element, int length);
int ListLen(const XlsList& list);
// The element at position n (from 0), or null beyond the end.
const void* ListElemByNumber(const XlsList& list, int n);
// Forgets the elements (which it does not free).
void DestroyList(XlsList* list);

// In place: a backslash and a backslash give one, a backslash and "~" give "~", a
// backslash and two lower-case hex digits the byte of that value.
void Decode_8bit_Chars(char* text);
