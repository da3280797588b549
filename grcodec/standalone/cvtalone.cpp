// The forms of the editor's look-ups that a program or filter running without the
// graphics editor links instead of the editor's: there is no text parent, no text
// template, no message line, and line widths are not scaled for a display.
#include <cstdlib>

#include "cvtedit.h"

thing* tGetTextParent(GE*, thing*) { return nullptr; }

thing* tGetTextTemplate(GE*, thing*) { return nullptr; }

void postSysErr(GE*, char* message) { std::free(message); }

int rez_line(GE*, int width) { return width; }
