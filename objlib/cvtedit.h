// A text thing's parent, a templated thing's placeholder, the system-error message and
// the device line width. Two of them depend on how the program draws, so they go
// through the hooks of gehooks.h: the editor draws at the document's zoom and finds a
// placeholder's text in its page; a converter draws the document at its own size, and
// a placeholder's text in a scaled picture scales with it. The editor's forms are
// declared here for the editor to install.
#pragma once

#include "cvtutl2.h"

thing* tGetTextParent(GE* ge, thing* t);
thing* tGetTextTemplate(GE* ge, thing* t);
void postSysErr(GE* ge, char* message);

// The editor's forms of tGetTextTemplate and rez_line.
thing* geTemplateInPaintList(GE* ge, thing* t);
int geZoomedLineWidth(GE* ge, int width);
