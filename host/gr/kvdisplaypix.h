// Display resources that the host program hands to the modules it runs.
#pragma once

// The display's foreground pixel: the one the embedding program set for its widgets.
unsigned long KvGetForegroundPixel(void* display);
