// Host services that the Dedir document library calls and that the filter run-time
// layer does not carry: the task pool allocator of fixed-size blocks, from which
// fixed-size beads and interned names are taken.
#pragma once

#include <cstddef>

// Blocks of a fixed size, freed with that size. Task 0 is process-wide memory.
void* KvTaskPoolAllocate(int task, size_t size);
void* KvTaskPoolCallocate(int task, size_t size);
void KvTaskPoolFree(int task, void* block, size_t size);
