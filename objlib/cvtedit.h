// The look-ups that find a text thing's parent and the template of a templated
// thing, and the system-error message, which each program supplies: the editor's
// forms (objlib/editor), or the codec's stand-alone forms in programs without the
// editor.
#pragma once

#include "cvtutl2.h"

thing* tGetTextParent(GE* ge, thing* t);
thing* tGetTextTemplate(GE* ge, thing* t);
void postSysErr(GE* ge, char* message);
