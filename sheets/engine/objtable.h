// The object table of a spreadsheet document: every cell, string, formula, array,
// name, view and chart is an object named by a positive id. Ids index the item and
// type arrays directly; freed ids are handed out again last-in first-out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ssx.h"

// Fault codes kept in memErr.
enum : int16_t {
  OM_ERR_ZERO_TYPE = 1,
  OM_ERR_BAD_ID = 3,
  OM_ERR_LIMIT = 4,
  OM_ERR_NO_MEMORY = 28,
  OM_ERR_NEGATIVE_SIZE = 29,
};

uint32_t OMnewObj(SSX* ctx, long size, uint16_t type, int zeroFill, void* pool, void* memory);
uint32_t objAlloc(SSX* ctx, long size, uint16_t type);
uint32_t objPoolAlloc(SSX* ctx, long size, uint16_t type, void* pool);
uint32_t objCopy(SSX* ctx, uint32_t id);
int objResize(SSX* ctx, uint32_t id, long size);
int objFree(SSX* ctx, uint32_t id);
int objPoolFree(SSX* ctx, uint32_t id, void* pool);
int IsValidObj(SSX* ctx, uint32_t id);
uint32_t objNumObjs(SSX* ctx);
void memClose(SSX* ctx, void* any, void* pool);
void objDefaults(SSX* ctx);
int objInit(SSX* ctx);
int ObjType(SSX* ctx, uint32_t id);
void SetType(SSX* ctx, uint32_t id, int type, int isCell);

// The memory of a live object, or null for an invalid id. Addresses move when the
// object is resized: holders keep ids across calls that may allocate.
inline void* ObjPtr(SSX* ctx, uint32_t id) {
  const OMTable& t = ctx->om;
  if (id == 0 || int64_t(id) >= t.nextId || t.types[id] == 0) return nullptr;
  return t.items[id];
}
inline CellObj* CellPtr(SSX* ctx, uint32_t id) { return static_cast<CellObj*>(ObjPtr(ctx, id)); }
