// Typing starts at a place. The text being typed belongs to text editing; until it is
// there, nothing is typed and the place is only remembered as the text location.
#include "gedoc.h"
#include "getextedit.h"

void initTextEdit(GE* ge, int32_t x, int32_t y) { ge->textCursor[0] = x, ge->textCursor[1] = y; }
