// The text tool: text boxes come with text editing; until then the tool makes nothing.
#include "getextedit.h"

void doText(GE*, int) {}
