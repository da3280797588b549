// A presentation's colour scheme applied to a new thing. The schemes come with the
// presentation's colours; until then a new thing keeps the current attributes.
#include "gedoc.h"

void tApplyColorScheme(GE*, thing*) {}
