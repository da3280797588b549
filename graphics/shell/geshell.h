// The graphics editor shell's services to the object library: the colour ribbon of
// the document's window, adding a colour to a map, and the user's saved print
// set-up. A document without a window has no ribbon to refill.
#pragma once

#include <cstdint>

struct GE;
struct cmap;
struct GePrintInfo;

void loadColormapIntoRibbon(GE* ge);
int geAddColorToCmap(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                     int k);
void readPrintSetup(GE* ge, GePrintInfo* print);
