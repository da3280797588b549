// The editor's forms of the look-ups that find a text thing's parent and the
// template of a templated thing, and of the system-error message. Programs without
// the editor link the codec's stand-alone forms instead.
#pragma once

#include "cvtutl2.h"

thing* tGetTextParent(GE* ge, thing* t);
thing* tGetTextTemplate(GE* ge, thing* t);
void postSysErr(GE* ge, char* message);
