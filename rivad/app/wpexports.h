// The Dedir module's entry: the one function the host looks up in libwords.
#pragma once

#include <cstdint>

#include "kvshlib.h"

// The export table, sorted by name in byte order and ended by a null pair. The first
// call binds the lazy imports (once).
extern "C" const KvShlibEntry* WPGetExportTable();
// Whether the binding has run.
bool WpExportsBound();

extern "C" {
int EDtester(int argc, char** argv);
void wpRenderAssociatedGraphic(void* drawable, uintptr_t object, uintptr_t target);
}
