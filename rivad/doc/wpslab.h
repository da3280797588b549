// The reader's bead storage: beads of a document being read are carved one after
// another out of large zero-filled blocks instead of one heap allocation each. A
// block goes back when the last bead carved from it is released, so the storage
// goes with the beads of every document that used it, whichever instance frees
// them. Like the reader, it serves one thread.
#pragma once

#include <cstddef>

// Zero-filled storage for a bead of size bytes, 8-byte aligned, or null for a size
// the slab does not take (the caller then allocates on the heap).
void* WpSlabAlloc(size_t size);

// Whether p is storage WpSlabAlloc gave and has not taken back.
bool WpSlabOwns(const void* p);

// Takes back storage WpSlabAlloc gave: false, with nothing done, for any other
// pointer, which stays the caller's to free.
bool WpSlabRelease(const void* p);

// How many blocks the slab holds now.
size_t WpSlabBlockCount();
