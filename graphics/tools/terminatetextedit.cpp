// Typing ends, and starts again in a text thing at a cursor position.
#include "gedoc.h"
#include "getextedit.h"

void terminateTextEdit(GE* ge) { ge->activeText = nullptr; }

void textEditThing(GE* ge, thing* t, int32_t cursor) {
  ge->activeText = t;
  ge->textEdit.edit.cursorIndex = cursor;
}
