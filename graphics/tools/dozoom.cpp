// The zoom tool: zooming comes with the view commands; until then the tool makes nothing.
#include "getextedit.h"

void doZoom(GE*, int) {}
