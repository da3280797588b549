// The graphics editor shell's services to the object library: the colour ribbon of
// the document's window and adding a colour to a map. The shell installs them, with
// the commands' and the macro layer's, in the object library's hook table when the
// editor starts.
#pragma once

#include <cstdint>

struct GE;
struct cmap;

void loadColormapIntoRibbon(GE* ge);
int geAddColorToCmap(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                     int k);
// Fills the object library's hooks with the editor's operations.
void geInstallEditorHooks();
