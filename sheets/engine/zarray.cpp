// Generic arrays: creation, reads and writes by index, sorted insertion, searches,
// removal, freed-element marking and the compaction that the housekeeping pass runs.
#include "zarray.h"

#include <cstdlib>
#include <cstring>

#include "objtable.h"
#include "ofruntime.h"
#include "verify.h"

namespace {

constexpr int kFFBytes = 50;   // the longest element FFRmvElement can mark

size_t bytesFor(int elSize, int64_t n) { return sizeof(zArrayHdr) + size_t(elSize) * size_t(n); }

// Makes the array hold at least n elements; the header address may change.
zArrayHdr* reserve(SSX* ctx, uint32_t id, zArrayHdr* h, int n) {
  if (n <= h->room) return h;
  int64_t room = int64_t(h->room) * 3 / 2;
  if (room < n) room = n;
  if (objResize(ctx, id, long(bytesFor(h->elSize, room))) != 0) return nullptr;
  h = static_cast<zArrayHdr*>(ObjPtr(ctx, id));
  h->room = int32_t(room);
  return h;
}

int compareElem(const zArrayHdr* h, const unsigned char* stored, const unsigned char* key) {
  if (h->idFlag) {
    uint32_t a, b;
    std::memcpy(&a, stored, 4);
    std::memcpy(&b, key, 4);
    return a > b ? 1 : a < b ? -1 : 0;
  }
  for (int i = 0; i < h->elSize; ++i) {
    auto a = static_cast<signed char>(stored[i]);
    auto b = static_cast<signed char>(key[i]);
    if (a != b) return a > b ? 1 : -1;
  }
  return 0;
}

bool isFreed(const unsigned char* e, int size) {
  for (int i = 0; i < size; ++i)
    if (e[i] != 0xFF) return false;
  return true;
}

}  // namespace

uint32_t xMakeArray(SSX* ctx, int elSize, int count, int, int, int idFlag, int sorted) {
  if (count < 0) count = 0;
  uint32_t id = objAlloc(ctx, long(bytesFor(elSize, count)), SS_TYPE_ARRAY);
  if (!id) return 0;
  auto* h = static_cast<zArrayHdr*>(ObjPtr(ctx, id));
  h->idFlag = int16_t(idFlag ? 1 : 0);
  h->sorted = int16_t(sorted ? 1 : 0);
  h->count = count;
  h->elSize = elSize;
  h->room = count;
  return id;
}

uint32_t zReadArray(SSX* ctx, uint32_t id, zArrayHdr* rec, int index, void* dst) {
  zArrayHdr* h = rec ? rec : ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return 0;
  }
  if (index < 0 || index >= h->count) return 0;
  if (h->idFlag) return ArrayIds(h)[index];
  if (dst) std::memcpy(dst, ArrayElems(h) + size_t(index) * size_t(h->elSize), size_t(h->elSize));
  return 0;
}

void* ReadArrayP(SSX* ctx, uint32_t id, int index) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h || index < 0 || index >= h->count) return nullptr;
  return ArrayElems(h) + size_t(index) * size_t(h->elSize);
}

void zReserveArray(SSX* ctx, uint32_t id, int n) {
  if (zArrayHdr* h = ArrayHdr(ctx, id)) reserve(ctx, id, h, n);
}

void zWriteArray(SSX* ctx, uint32_t id, int index, const void* src) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  auto* key = static_cast<const unsigned char*>(src);
  const size_t es = size_t(h->elSize);
  if (index < 0) index = h->count;
  if (h->sorted && (h->count > 1 || (h->count == 1 && index >= 1) || index >= 2)) {
    // Sorted arrays place the element themselves; an equal element means no change.
    int lo = 0, hi = h->count;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (compareElem(h, ArrayElems(h) + size_t(mid) * es, key) > 0) hi = mid;
      else lo = mid + 1;
    }
    if (lo > 0 && compareElem(h, ArrayElems(h) + size_t(lo - 1) * es, key) == 0) return;
    if (!(h = reserve(ctx, id, h, h->count + 1))) return;
    unsigned char* base = ArrayElems(h);
    std::memmove(base + size_t(lo + 1) * es, base + size_t(lo) * es, size_t(h->count - lo) * es);
    std::memcpy(base + size_t(lo) * es, key, es);
    ++h->count;
    return;
  }
  if (index >= h->count) {
    if (!(h = reserve(ctx, id, h, index + 1))) return;
    // New elements of an id array read as 0 (no id).
    std::memset(ArrayElems(h) + size_t(h->count) * es, 0, size_t(index + 1 - h->count) * es);
    h->count = index + 1;
  }
  std::memcpy(ArrayElems(h) + size_t(index) * es, key, es);
}

int zSizeArray(SSX* ctx, uint32_t id) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return 0;
  }
  return h->count;
}

int RmvElement(SSX* ctx, uint32_t id, int index) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return 0;
  }
  if (index < 0) return 0;
  if (index >= h->count) return h->count;
  const size_t es = size_t(h->elSize);
  unsigned char* base = ArrayElems(h);
  std::memmove(base + size_t(index) * es, base + size_t(index + 1) * es, size_t(h->count - index - 1) * es);
  return --h->count;
}

void InsertArrayElement(SSX* ctx, uint32_t id, int index, const void* src) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h || index < 0 || index > h->count) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  if (!(h = reserve(ctx, id, h, h->count + 1))) return;
  const size_t es = size_t(h->elSize);
  unsigned char* base = ArrayElems(h);
  std::memmove(base + size_t(index + 1) * es, base + size_t(index) * es, size_t(h->count - index) * es);
  std::memcpy(base + size_t(index) * es, src, es);
  ++h->count;
}

int zSrchArray(SSX* ctx, uint32_t id, const void* key) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return -1;
  }
  auto* k = static_cast<const unsigned char*>(key);
  const size_t es = size_t(h->elSize);
  if (h->sorted) {
    int lo = 0, hi = h->count - 1;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      int c = compareElem(h, ArrayElems(h) + size_t(mid) * es, k);
      if (c == 0) return mid;
      if (c > 0) hi = mid - 1;
      else lo = mid + 1;
    }
    return -1;
  }
  for (int i = 0; i < h->count; ++i)
    if (compareElem(h, ArrayElems(h) + size_t(i) * es, k) == 0) return i;
  return -1;
}

int InvSrchArray(SSX* ctx, uint32_t id, int start, uint32_t key, uint32_t* out) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h || !h->idFlag) {
    SSFault(ctx, __FILE__, __LINE__);
    return -1;
  }
  for (int i = start < 0 ? 0 : start; i < h->count; ++i) {
    if (ArrayIds(h)[i] != key) {
      if (out) *out = ArrayIds(h)[i];
      return i;
    }
  }
  return -1;
}

int FFRmvElement(SSX* ctx, uint32_t id, int index) {
  if (index < 0) return 0;
  if (!ctx->ffBytes) {
    ctx->ffBytes = static_cast<unsigned char*>(TaskAlloc(ctx->om.heap, kFFBytes));
    std::memset(ctx->ffBytes, 0xFF, kFFBytes);
  }
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return 0;
  }
  if (index >= h->count) return h->count - std::abs(h->freed);
  // An element marked before is not counted twice: the counter would then claim more
  // freed elements than there are, and the compaction would drop live ones.
  if (h->elSize <= kFFBytes && isFreed(ArrayElems(h) + size_t(index) * size_t(h->elSize), h->elSize))
    return h->count - std::abs(h->freed);
  uint32_t list = ctx->doc ? ctx->doc->freedArrays : 0;
  if (id != list && h->freed >= 0 && list) {
    h->freed = -h->freed;
    zAppendId(ctx, list, id);
    h = ArrayHdr(ctx, id);
  }
  --h->freed;
  if (h->elSize > kFFBytes) {
    SSFault(ctx, __FILE__, __LINE__);
    return h->count - std::abs(h->freed);
  }
  std::memcpy(ArrayElems(h) + size_t(index) * size_t(h->elSize), ctx->ffBytes, size_t(h->elSize));
  return h->count - std::abs(h->freed);
}

void DenseArray(SSX* ctx, uint32_t id) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  uint32_t copy = objCopy(ctx, id);
  if (!copy) return;
  h = ArrayHdr(ctx, copy);
  const int es = h->elSize;
  // The live elements are counted, not taken from the freed counter: an element the
  // counter knows of but that could not be marked (too long) must not push a live one
  // out of the new array.
  int n = 0;
  for (int i = 0; i < h->count; ++i)
    if (!isFreed(ArrayElems(h) + size_t(i) * size_t(es), es)) ++n;
  const int idFlag = h->idFlag;
  objFree(ctx, id);
  // The freed id is the head of the chain, so the new array takes it again.
  uint32_t fresh = xMakeArray(ctx, es, n, 0, 0, idFlag, 0);
  if (fresh != id) SSFault(ctx, __FILE__, __LINE__);
  zArrayHdr* src = ArrayHdr(ctx, copy);
  zArrayHdr* dst = ArrayHdr(ctx, fresh);
  if (src && dst) {
    if (idFlag) {
      int k = 0;
      for (int i = 0; i < src->count && k < n; ++i)
        if (ArrayIds(src)[i] != 0xFFFFFFFFu) ArrayIds(dst)[k++] = ArrayIds(src)[i];
    } else {
      int k = n - 1;
      for (int i = src->count - 1; i >= 0 && k >= 0; --i) {
        const unsigned char* e = ArrayElems(src) + size_t(i) * size_t(es);
        if (!isFreed(e, es)) std::memcpy(ArrayElems(dst) + size_t(k--) * size_t(es), e, size_t(es));
      }
    }
  }
  KillArray(ctx, copy);
}

void KillArray(SSX* ctx, uint32_t id) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  uint32_t list = ctx->doc ? ctx->doc->freedArrays : 0;
  if (h->freed != 0 && list && list != id) {
    int at = zSrchArray(ctx, list, &id);
    if (at >= 0) FFRmvElement(ctx, list, at);
  }
  objFree(ctx, id);
}

uint32_t CopyArray(SSX* ctx, uint32_t id) {
  if (!ArrayHdr(ctx, id)) {
    SSFault(ctx, __FILE__, __LINE__);
    return 0;
  }
  return objCopy(ctx, id);
}
