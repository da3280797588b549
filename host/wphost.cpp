// Host services of the Dedir document library: the task pool allocator. In this
// host every task shares the process heap, so a pool block is a heap block; the
// size passed back on free lets a pooling allocator replace this one unchanged.
#include "wphost.h"

#include <cstdlib>

void* KvTaskPoolAllocate(int /*task*/, size_t size) { return std::malloc(size ? size : 1); }

void* KvTaskPoolCallocate(int /*task*/, size_t size) { return std::calloc(1, size ? size : 1); }

void KvTaskPoolFree(int /*task*/, void* block, size_t /*size*/) { std::free(block); }
