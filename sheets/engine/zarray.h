// The generic growable array (zArray): an object of the object table holding a count
// and a run of fixed-size elements, optionally kept sorted. Sheets, rows, registries,
// hash buckets and most lists of a document are zArrays. Its memory moves when it
// grows or shrinks, so holders keep its id.
#pragma once

#include <cstdint>

#include "ssx.h"

uint32_t xMakeArray(SSX* ctx, int elSize, int count, int room, int step, int idFlag, int sorted);
uint32_t zReadArray(SSX* ctx, uint32_t id, zArrayHdr* rec, int index, void* dst);
void* ReadArrayP(SSX* ctx, uint32_t id, int index);
void zWriteArray(SSX* ctx, uint32_t id, int index, const void* src);
// Makes room for n elements at once, so that filling them grows the array no more.
void zReserveArray(SSX* ctx, uint32_t id, int n);
int zSizeArray(SSX* ctx, uint32_t id);
int RmvElement(SSX* ctx, uint32_t id, int index);
void InsertArrayElement(SSX* ctx, uint32_t id, int index, const void* src);
int zSrchArray(SSX* ctx, uint32_t id, const void* key);
int InvSrchArray(SSX* ctx, uint32_t id, int start, uint32_t key, uint32_t* out);
int FFRmvElement(SSX* ctx, uint32_t id, int index);
void DenseArray(SSX* ctx, uint32_t id);
void KillArray(SSX* ctx, uint32_t id);
uint32_t CopyArray(SSX* ctx, uint32_t id);

// The array's header, or null when the id is not an array. Inline: every read of a
// row, a list or a registry starts here.
inline zArrayHdr* ArrayHdr(SSX* ctx, uint32_t id) {
  const OMTable& t = ctx->om;
  if (id == 0 || int64_t(id) >= t.nextId || (t.types[id] & SS_TYPE_MASK) != SS_TYPE_ARRAY) return nullptr;
  return static_cast<zArrayHdr*>(t.items[id]);
}
inline unsigned char* ArrayElems(zArrayHdr* h) { return reinterpret_cast<unsigned char*>(h + 1); }
inline uint32_t* ArrayIds(zArrayHdr* h) { return reinterpret_cast<uint32_t*>(h + 1); }

// Appends a 32-bit value to an id list (index -1).
inline void zAppendId(SSX* ctx, uint32_t id, uint32_t value) { zWriteArray(ctx, id, -1, &value); }
