// The object table: allocation, copy, resize and free of objects by id, the freed-id
// chain, the type words and the close of a whole document's table.
#include "objtable.h"

#include <cstring>

#include "ofruntime.h"
#include "shared.h"
#include "sshost.h"
#include "ssutil.h"

// Code of the last fault. Successful calls here don't reset it, so the return value tells whether
// a call failed and this tells why.
int16_t memErr = 0;
int OM2 = 0;

void OMcrash(int) {}

namespace {

// The module's default settings record; the fifth word gives the id limit in units
// of 1024 ids (64000 x 1024 = 65,536,000).
constexpr int32_t kDefaultSettings[OM_SETTINGS_WORDS] = {0, 0, 0, 0, 64000};

// Records the code first, then calls OMcrash when OM2 is nonzero.
void fault(int16_t code) {
  memErr = code;
  if (OM2) OMcrash(code);
}

// nextId is one past the highest id handed out, and a freed id has type 0. The bound is tested
// before the type array is read, in 64 bits so that a very large id can't turn negative.
bool validId(const OMTable& t, uint32_t id) {
  return id != 0 && int64_t(id) < t.nextId && t.types[id] != 0;
}

// Makes room for entry id in the item and type arrays. The arrays grow by one entry
// per new id; the memory beneath them grows geometrically so that a put stays
// constant time however many objects the document holds.
bool growTable(OMTable& t, uint32_t id) {
  if (int64_t(id) < t.room) return true;
  // Room goes 64, 96, 144 and so on; the next lines raise it to cover id and cap it at the limit
  // plus one.
  int64_t room = t.room ? int64_t(t.room) * 3 / 2 : 64;
  if (room <= int64_t(id)) room = int64_t(id) + 1;
  if (room > int64_t(t.idLimit) + 1) room = int64_t(t.idLimit) + 1;
  auto* items = static_cast<void**>(TaskRealloc(t.heap, t.items, size_t(room) * sizeof(void*)));
  if (!items) return false;
  // Stored at once, since the old block may be gone even if the second reallocation fails. room is
  // raised only when both arrays have grown.
  t.items = items;
  auto* types = static_cast<uint16_t*>(TaskRealloc(t.heap, t.types, size_t(room) * sizeof(uint16_t)));
  if (!types) return false;
  t.types = types;
  // New entries must read as type 0, which validId takes for no object.
  std::memset(t.items + t.room, 0, size_t(room - t.room) * sizeof(void*));
  std::memset(t.types + t.room, 0, size_t(room - t.room) * sizeof(uint16_t));
  t.room = int32_t(room);
  return true;
}

}  // namespace

// Memory comes from the pool if one is given, else from the caller's block, else from the task
// heap. Returns 0 on a fault.
uint32_t OMnewObj(SSX* ctx, long size, uint16_t type, int zeroFill, void* pool, void* memory) {
  OMTable& t = ctx->om;
  if (type == 0) {
    fault(OM_ERR_ZERO_TYPE);
    return 0;
  }
  if (size < 0 && !memory) {
    fault(OM_ERR_NEGATIVE_SIZE);
    return 0;
  }
  // The id is only picked here. The chain head and nextId change once memory is in hand, so a
  // failed call uses up no id.
  uint32_t id;
  bool fromChain = t.freeHead != 0;
  if (fromChain) {
    id = uint32_t(t.freeHead);
  } else {
    if (t.nextId >= t.idLimit) {
      fault(OM_ERR_LIMIT);
      return 0;
    }
    id = uint32_t(t.nextId);
    if (!growTable(t, id)) {
      fault(OM_ERR_NO_MEMORY);
      return 0;
    }
  }
  void* mem = memory;
  if (pool) {
    // The pool call takes no size, so size must fit the pool's blocks for the fill below.
    mem = KvPoolAllocate(pool);
    type = uint16_t(type | SS_TYPE_POOLED);
  } else if (!memory) {
    // A size of 0 still takes one byte, so a null result can only mean failure.
    mem = TaskAlloc(t.heap, size_t(size ? size : 1));
  }
  if (!mem) {
    fault(OM_ERR_NO_MEMORY);
    return 0;
  }
  if (zeroFill && size > 0) std::memset(mem, 0, size_t(size));
  // While an id is free, its item slot holds the next free id instead of an address. After freeing
  // 5 and then 9, the head is 9 and slot 9 holds 5: new objects get 9, then 5.
  if (fromChain) t.freeHead = int32_t(reinterpret_cast<uintptr_t>(t.items[id]));
  else ++t.nextId;
  t.types[id] = type;
  t.items[id] = mem;
  ++t.live;
  return id;
}

uint32_t objAlloc(SSX* ctx, long size, uint16_t type) {
  return OMnewObj(ctx, size, type, 1, nullptr, nullptr);
}

uint32_t objPoolAlloc(SSX* ctx, long size, uint16_t type, void* pool) {
  return OMnewObj(ctx, size, type, 1, pool, nullptr);
}

uint32_t objCopy(SSX* ctx, uint32_t id) {
  OMTable& t = ctx->om;
  if (!validId(t, id)) {
    fault(OM_ERR_BAD_ID);
    return 0;
  }
  size_t size = getObjSize(ctx, id);
  void* copy = TaskCopy(t.heap, t.items[id], size);
  if (!copy) {
    fault(OM_ERR_NO_MEMORY);
    return 0;
  }
  // A copy is task memory, never pool memory.
  uint32_t nid = OMnewObj(ctx, long(size), uint16_t(t.types[id] & ~SS_TYPE_POOLED), 0, nullptr, copy);
  // The table didn't take the block over, so it is still this function's to free.
  if (!nid) TaskFree(t.heap, copy);
  return nid;
}

// The id stays the same but the address may change. On failure the table keeps the old pointer.
int objResize(SSX* ctx, uint32_t id, long size) {
  OMTable& t = ctx->om;
  if (!validId(t, id)) {
    fault(OM_ERR_BAD_ID);
    return -1;
  }
  if (size < 0) {
    fault(OM_ERR_NEGATIVE_SIZE);
    return -1;
  }
  void* mem = TaskRealloc(t.heap, t.items[id], size_t(size ? size : 1));
  if (!mem) {
    fault(OM_ERR_NO_MEMORY);
    return -1;
  }
  t.items[id] = mem;
  return 0;
}

namespace {
// Clearing the type makes a second free of the same id fail with OM_ERR_BAD_ID instead of linking
// it into the chain twice.
int freeObj(SSX* ctx, uint32_t id, void* pool) {
  OMTable& t = ctx->om;
  if (!validId(t, id)) {
    fault(OM_ERR_BAD_ID);
    return -1;
  }
  // Read before the type word is cleared, since this bit decides where the memory goes back. A
  // null pool means the context's cell pool.
  bool pooled = (t.types[id] & SS_TYPE_POOLED) != 0;
  t.types[id] = 0;
  if (pooled) KvPoolFree(pool ? pool : ctx->cellPool, t.items[id]);
  else TaskFree(t.heap, t.items[id]);
  t.items[id] = reinterpret_cast<void*>(uintptr_t(uint32_t(t.freeHead)));
  t.freeHead = int32_t(id);
  --t.live;
  return 0;
}
}  // namespace

int objFree(SSX* ctx, uint32_t id) { return freeObj(ctx, id, nullptr); }

int objPoolFree(SSX* ctx, uint32_t id, void* pool) { return freeObj(ctx, id, pool); }

int IsValidObj(SSX* ctx, uint32_t id) { return validId(ctx->om, id) ? 1 : 0; }

uint32_t objNumObjs(SSX* ctx) { return ctx->om.live; }

void memClose(SSX* ctx, void*, void* pool) {
  OMTable& t = ctx->om;
  for (int64_t id = 1; id < t.nextId; ++id) {
    // Slots of freed ids hold chain links, not addresses, and must not be freed.
    if (t.types[id] == 0) continue;
    if (t.types[id] & SS_TYPE_POOLED) KvPoolFree(pool ? pool : ctx->cellPool, t.items[id]);
    else TaskFree(t.heap, t.items[id]);
  }
  TaskFree(t.heap, t.items);
  TaskFree(t.heap, t.types);
  t.items = nullptr;
  t.types = nullptr;
  t.room = 0;
  t.live = 0;
  t.freeHead = 0;
  // With nextId 0 no id is valid; objInit has to run before the table is used again.
  t.nextId = 0;
}

// Must run before objInit, which takes the id limit from these settings.
void objDefaults(SSX* ctx) {
  std::memcpy(ctx->om.settings, kDefaultSettings, sizeof kDefaultSettings);
}

// Drops the array pointers without freeing them, so a table in use goes through memClose first.
int objInit(SSX* ctx) {
  OMTable& t = ctx->om;
  t.items = nullptr;
  t.types = nullptr;
  t.room = 0;
  t.live = 0;
  t.nextId = 1;
  t.freeHead = 0;
  t.idLimit = t.settings[OM_ID_LIMIT_WORD] * 1024;
  // Entry 0 is never an object: it is allocated with the first id and stays zero.
  return growTable(t, 1) ? 1 : 0;
}

// A cell answers with the kind in its record, other objects with the type word without its flag
// bits; 0 for an invalid id.
int ObjType(SSX* ctx, uint32_t id) {
  OMTable& t = ctx->om;
  if (!validId(t, id)) return 0;
  int type = t.types[id] & SS_TYPE_MASK;
  if (type == SS_TYPE_CELL) return static_cast<CellObj*>(t.items[id])->kind;
  return type;
}

void SetType(SSX* ctx, uint32_t id, int type, int isCell) {
  OMTable& t = ctx->om;
  if (!validId(t, id)) return;
  if (!isCell) {
    // Bits outside the mask stay, among them the pooled bit that freeing depends on.
    t.types[id] = uint16_t((t.types[id] & ~SS_TYPE_MASK) | (type & SS_TYPE_MASK));
    return;
  }
  t.types[id] = uint16_t((t.types[id] & ~SS_TYPE_MASK) | SS_TYPE_CELL);
  auto* c = static_cast<CellObj*>(t.items[id]);
  // A cell of this kind holds a string id in value. Leaving the kind releases the string, and
  // value is zeroed so that the id isn't used again.
  if (c->kind == SS_KIND_FORM_TEXT && type != SS_KIND_FORM_TEXT && c->value != 0) {
    strfree(ctx, uint32_t(c->value));
    c->value = 0;
  }
  c->kind = uint16_t(type);
}
