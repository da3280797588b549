// Typing ends: no text is being edited any more.
#include "gedoc.h"
#include "getextedit.h"

void terminateTextEdit(GE* ge) { ge->activeText = nullptr; }
