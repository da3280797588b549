// The font cache. Budgets are soft: at most one item is evicted per insertion, and
// counted sizes are the layer's approximations, not real memory.
#include "fntcach.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvfont.h"
#include "fontlayer.h"
#include "kvtext.h"
#include "kvtscreenhooks.h"
#include "xlt.h"

// Keeps font data in numbered lists that are also reachable by name, all hanging off this one
// global. List 0 maps each list's name to its number, so a request by name passes through getItem
// twice: once in list 0 for the number, then in the list found. getItem finds the item or calls
// the list's own operations to make or replace it, and hands out pointers that stay the cache's
// property. initFontCache must run first, since until then listAt gives null and requests fail;
// FreeFontCache ends the life of every pointer handed out.
KvFontCache* FontCache = nullptr;

namespace {

// Letterforms come from the display part of the engine, whichever is in force when
// one is asked for (none without a display).
int screenLetterform(const char* key, void** letterform, int* size, void* arg) {
  return kvtScreen().getLetterform(key, letterform, size, arg);
}
int freeScreenLetterform(void** letterform) { return kvtScreen().freeLetterform(letterform); }

// The limit starts at 0, which makes every insertion try to evict, so a new list needs
// setCacheLimit before it is filled.
CacheList* newList() {
  auto* l = static_cast<CacheList*>(std::calloc(1, sizeof(CacheList)));
  l->bucketCount = kCacheBuckets;
  l->buckets = static_cast<CacheItem**>(std::calloc(kCacheBuckets, sizeof(CacheItem*)));
  return l;
}

// Turns a bad number, including the -1 of listNumberOf, into null, so callers can chain the two
// and test once.
CacheList* listAt(int list) {
  if (!FontCache || list < 0 || list >= FontCache->listCount) return nullptr;
  return FontCache->lists[list];
}

// Expects a valid list number and a live FontCache. The pointer is cleared here even when the list
// has no free operation, so the item can't keep a stale address.
void releaseData(int list, CacheItem* item) {
  CacheFreeFunc f = FontCache->ops[list].free;
  if (item->data && f) f(&item->data);
  item->data = nullptr;
}

// Both arrays may move when they grow, so a reference into ops is dead afterwards. The CacheList
// objects are separate allocations and keep their addresses.
void appendList(const CacheItemOps& ops) {
  int n = FontCache->listCount;
  FontCache->lists = static_cast<CacheList**>(std::realloc(FontCache->lists, sizeof(CacheList*) * (n + 1)));
  FontCache->ops = static_cast<CacheItemOps*>(std::realloc(FontCache->ops, sizeof(CacheItemOps) * (n + 1)));
  FontCache->lists[n] = newList();
  FontCache->ops[n] = ops;
  FontCache->listCount = n + 1;
}

// Uses kLookup so that asking for an unknown list doesn't create an entry in list 0.
int listNumberOf(const char* listName) {
  void* data = nullptr;
  int size = 0;
  if (!getItem(kLookup, kListOfLists, listName, &data, &size, nullptr) || !data) return -1;
  return *static_cast<int*>(data);
}

// Releases every item of a list and empties its buckets; the counters stay.
void releaseItems(int list) {
  CacheList* l = FontCache->lists[list];
  for (int b = 0; b < l->bucketCount; b++) {
    CacheItem* it = l->buckets[b];
    while (it) {
      CacheItem* next = it->next;
      deleteItem(it, list);
      it = next;
    }
    l->buckets[b] = nullptr;
  }
}

// The lists the cache starts with, in their fixed order, with their limits.
struct ListSpec {
  const char* name;
  CacheItemOps ops;
  int32_t limit;
};

}  // namespace

// h = (h × 2) XOR c over the signed bytes, then the unsigned magnitude of h.
int cacheHash(const char* name) {
  uint32_t h = 0;
  // Reducing modulo 256 keeps the low eight bits, so only the last eight characters choose the
  // bucket directly; earlier ones can only change the sign. For "ab": 97, then 194 XOR 98 = 160,
  // which is bucket 160.
  for (const char* p = name; *p; p++) h = (h << 1) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  // Negating as unsigned also handles 0x80000000, whose magnitude does not fit in an int.
  uint32_t magnitude = static_cast<int32_t>(h) < 0 ? 0u - h : h;
  return static_cast<int>(magnitude % kCacheBuckets);
}

void incStamp(CacheItem* item, int list) {
  if (item->uses < kUnlimited) {
    item->uses++;
    return;
  }
  // The counter is full: renumber the whole list in scan order, the used item last.
  CacheList* l = listAt(list);
  // With three items the scan gives 0, 1 and 2, and the item in use then gets 3. Former use counts
  // are lost; only scan order remains.
  int n = 0;
  for (int b = 0; b < l->bucketCount; b++)
    for (CacheItem* it = l->buckets[b]; it; it = it->next) it->uses = n++;
  item->uses = n;
}

// Picks the lowest use count, not the earliest insertion; on a tie the first in scan order wins.
// Items whose counter is full are passed over, so the result can be null for a list that isn't
// empty. The link returned is the pointer that leads to the item, which lets the caller unlink it
// without walking the chain again.
CacheItem* getOldestItem(int list, CacheItem*** link, int* bucket) {
  CacheList* l = listAt(list);
  CacheItem* best = nullptr;
  if (link) *link = nullptr;
  if (bucket) *bucket = -1;
  if (!l) return nullptr;
  for (int b = 0; b < l->bucketCount; b++)
    for (CacheItem** slot = &l->buckets[b]; *slot; slot = &(*slot)->next)
      if ((*slot)->uses < kUnlimited && (!best || (*slot)->uses < best->uses)) {
        best = *slot;
        if (link) *link = slot;
        if (bucket) *bucket = b;
      }
  return best;
}

int getItem(int mode, int list, const char* name, void** data, int* size, void* arg) {
  CacheList* l = listAt(list);
  if (!l || !name) return 0;
  // This refers into an array that appendList reallocates. Creating a list does that from within
  // ops.create, so ops must not be read after create returns.
  const CacheItemOps& ops = FontCache->ops[list];
  int bucket = cacheHash(name);
  CacheItem* item = l->buckets[bucket];
  while (item && !(item->name && std::strcmp(item->name, name) == 0)) item = item->next;

  if (item) {
    if (mode == kLoad) {
      releaseData(list, item);
      // The old size has to leave the total before item->size is overwritten. The new size is read
      // only after the copy, because the copy operation receives the size pointer and may change
      // it.
      l->total -= item->size;
      if (ops.copy) ops.copy(item->name, &item->data, size, *data);
      l->total += *size;
      item->size = *size;
      incStamp(item, list);
      return 1;
    }
    // A negative entry fails at once without calling create again. Unlike a missed kLookup, it
    // leaves the caller's data and size unwritten.
    if (!item->data) return 0;
    *data = item->data;
    *size = item->size;
    incStamp(item, list);
    return 1;
  }
  if (mode == kLookup) {
    *data = nullptr;
    *size = 0;
    return 0;
  }
  // The new item's size isn't known yet, so only the present total is tested. With limit 100 and
  // total 99, an item of 50 enters without eviction and makes 149; the next insertion evicts one
  // item.
  if (l->total >= l->limit) {
    CacheItem** link = nullptr;
    if (CacheItem* old = getOldestItem(list, &link, nullptr)) {
      releaseData(list, old);
      std::free(old->name);
      l->total -= old->size;
      l->kickOuts++;
      *link = old->next;
      std::free(old);
    }
  }
  item = static_cast<CacheItem*>(std::calloc(1, sizeof(CacheItem)));
  item->name = kvStrdup(name);
  item->next = l->buckets[bucket];
  // The item is linked before its data exists, so a nested request for the same name during
  // creation finds it and doesn't start a second creation.
  l->buckets[bucket] = item;
  if (mode == kGet) {
    // On failure the item stays linked with null data and a use count of 0, which puts it among
    // the first to be evicted.
    if (!ops.create || !ops.create(name, &item->data, &item->size, arg)) return 0;
  } else {
    if (ops.copy) ops.copy(item->name, &item->data, size, *data);
    item->size = *size;
  }
  l->insertions++;
  l->total += item->size;
  if (mode == kGet) {
    *data = item->data;
    *size = item->size;
  }
  incStamp(item, list);
  return 1;
}

// Returns the number of an existing list and ignores ops, or creates the list from them. A first
// request with null ops leaves a negative entry in list 0, after which that name keeps returning
// 0.
int kvGetCache(const char* listName, CacheItemOps* ops) {
  void* data = nullptr;
  int size = 0;
  if (!getItem(kGet, kListOfLists, listName, &data, &size, ops) || !data) return 0;
  return *static_cast<int*>(data);
}

// Null means success; otherwise the result is an error string the caller must release. The data
// remains the cache's and lasts until the item is evicted, replaced or released.
char* kvGetCacheItem(const char* listName, const char* itemName, void** data, int* size) {
  int list = listNumberOf(listName);
  if (list < 0) {
    *data = nullptr;
    return getErrString(XLT("Could not find cache named"), listName);
  }
  if (!getItem(kGet, list, itemName, data, size, nullptr))
    return getErrString(XLT("Lookup failed for cache item named"), itemName);
  return nullptr;
}

// Passes the addresses of its own parameters, since getItem reads the source through data in kLoad
// mode; the caller's variables are untouched.
int kvLoadCacheItem(const char* listName, const char* itemName, void* data, int size) {
  int list = listNumberOf(listName);
  if (list < 0) return 0;
  return getItem(kLoad, list, itemName, &data, &size, nullptr);
}

// Lowering a limit evicts nothing by itself; later insertions do, one item each. The eviction
// counter restarts at 0.
void setCacheLimit(KvFontCache* cache, int list, int limit) {
  if (!cache || list < 0 || list >= cache->listCount) return;
  cache->lists[list]->limit = limit;
  cache->lists[list]->kickOuts = 0;
}

void setFontCacheLimit(int list, int limit) { setCacheLimit(FontCache, list, limit); }

// A holder of a borrowed data pointer can compare this with an earlier value to learn that the
// list has evicted something. Replacement through kLoad does not change it.
int kickOutCounterValue(int list) {
  CacheList* l = listAt(list);
  return l ? l->kickOuts : 0;
}

int sizeCache() {
  int sum = 0;
  // Stops at list 13, so the base set names and any list added later are not counted.
  for (int i = 0; i <= kReferenceCellsList; i++)
    if (CacheList* l = listAt(i)) sum += l->total;
  return sum;
}

// Neither unlinks the item nor adjusts the list's total; the caller must drop the links to it.
int deleteItem(CacheItem* item, int list) {
  if (!item) return 0;
  std::free(item->name);
  if (listAt(list)) releaseData(list, item);
  std::free(item);
  return 1;
}

int emptyCacheList(const char* listName) {
  int list = listNumberOf(listName);
  CacheList* l = listAt(list);
  if (!l) return 0;
  releaseItems(list);
  return 1;
}

int dumpCachelistNames(const char* listName, char** text, int* count) {
  *text = nullptr;
  *count = 0;
  CacheList* l = listAt(listNumberOf(listName));
  if (!l) return 0;
  // The first pass measures, the second writes. Names "a" and "bc" need 2 + 3 bytes with their
  // newlines, plus one for the closing NUL. The order is that of the buckets, and negative entries
  // are included.
  size_t length = 0;
  int n = 0;
  for (int b = 0; b < l->bucketCount; b++)
    for (CacheItem* it = l->buckets[b]; it; it = it->next) length += std::strlen(it->name) + 1, n++;
  if (n == 0) return 0;
  char* out = static_cast<char*>(std::malloc(length + 1));
  char* p = out;
  for (int b = 0; b < l->bucketCount; b++)
    for (CacheItem* it = l->buckets[b]; it; it = it->next) {
      size_t k = std::strlen(it->name);
      std::memcpy(p, it->name, k);
      p += k;
      *p++ = '\n';
    }
  *p = '\0';
  *text = out;
  *count = n;
  return 1;
}

void freeCacheNameList(char* text) { std::free(text); }

void dumpKvFontCache() {
  if (!FontCache) return;
  for (int i = 0; i < FontCache->listCount; i++) {
    CacheList* l = FontCache->lists[i];
    // Prints only the first item of each chain.
    for (int b = 0; b < l->bucketCount; b++)
      if (l->buckets[b]) std::printf("List[%d]->Table[%d]->name[%s]\n", i, b, l->buckets[b]->name);
  }
}

int getCacheList(const char* /*name*/, void** data, int* size, void* ops) {
  if (!ops) {
    *data = nullptr;
    *size = 0;
    return 0;
  }
  // The count before appending is the index the new list will get: with only list 0 present, 1 is
  // stored and the list becomes number 1.
  writeIntegerType(data, FontCache->listCount, size);
  appendList(*static_cast<CacheItemOps*>(ops));
  setCacheLimit(FontCache, FontCache->listCount - 1, kUnlimited);
  return 1;
}

int copyCacheList(const char*, void**, int*, void*) { return 0; }

// Frees only the stored number; the list it names stays in the cache.
int freeCacheList(void** data) {
  std::free(*data);
  *data = nullptr;
  return 1;
}

// Only the name matters in such a list, but the data must be non-null or getItem would treat the
// item as a negative entry.
int getTrivialItem(const char*, void** data, int* size, void*) {
  if (!data) return 0;
  writeIntegerType(data, 0, size);
  return 1;
}

int copyTrivialItem(const char*, void**, int*, void*) { return 0; }

// The 4-byte zero that getTrivialItem made is released with the item.
int freeTrivialItem(void** data) {
  if (!data || !*data) return 0;
  std::free(*data);
  *data = nullptr;
  return 1;
}

void writeIntegerType(void** data, int value, int* size) {
  if (!data) return;
  auto* v = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  *v = value;
  *data = v;
  if (size) *size = 4;
}

int writeCharStrType(void** data, const char* s, int* size) {
  if (!data || !s) return 0;
  *data = kvStrdup(s);
  // The counted size includes the NUL, so "abc" counts as 4.
  if (size) *size = static_cast<int>(std::strlen(s)) + 1;
  return 1;
}

void initFontCache() {
  if (FontCache) FreeFontCache();
  FontCache = static_cast<KvFontCache*>(std::calloc(1, sizeof(KvFontCache)));
  // List 0 is appended directly because kvGetCache needs it to exist. It has no entry for itself,
  // so it can't be reached by name.
  appendList({getCacheList, copyCacheList, freeCacheList});
  setCacheLimit(FontCache, kListOfLists, kCacheBuckets * 9000);

  const CacheItemOps pairOps{getEncodingPair, copyEncodingPair, freeEncodingPair};
  // The order must match CacheListNumber, as each list takes the next free number: TargetMetrics
  // gets 1 and ReferenceCells 13. The base set names follow as 14.
  const ListSpec lists[] = {
      {"TargetMetrics", {getTargetMetrics, copyTargetMetrics, freeTargetMetrics}, kCacheBuckets * 9000},
      {"ScreenMetrics", {getScreenMetrics, copyScreenMetrics, freeScreenMetrics}, kCacheBuckets * 9000},
      {"ScreenFontMetrics", {getScreenFontMetrics, copyScreenFontMetrics, freeScreenFontMetrics}, kUnlimited},
      {"TargetFontMetrics", {getTargetFontMetrics, copyTargetFontMetrics, freeTargetFontMetrics}, kUnlimited},
      {"Letterforms", {screenLetterform, copyLetterform, freeScreenLetterform}, kCacheBuckets * 2000},
      {"FontFamilies", {getFontFamily, copyFontFamily, freeFontFamily}, kCacheBuckets * 500},
      {"FontRecords", {getFontRecord, copyFontRecord, freeFontRecord}, kCacheBuckets * 2000},
      {"FontEncoding", {getEncoding, copyEncoding, freeEncoding}, kUnlimited},
      {"ISOLatin1Encoding", pairOps, kUnlimited},
      {"FontSpecific", pairOps, kUnlimited},
      {"KvDingbatsEncoding", pairOps, kUnlimited},
      {"AdobeStandardEncoding", pairOps, kUnlimited},
      {"ReferenceCells", {getReferenceCellStruct, copyReferenceCellStruct, freeReferenceCellStruct}, kUnlimited},
  };
  for (const ListSpec& s : lists) {
    CacheItemOps ops = s.ops;
    int n = kvGetCache(s.name, &ops);
    setCacheLimit(FontCache, n, s.limit);
  }
  CacheItemOps trivial{getTrivialItem, copyTrivialItem, freeTrivialItem};
  int base = kvGetCache("kvBaseSetNames", &trivial);
  setCacheLimit(FontCache, base, kUnlimited);
  cacheBaseFontSetNames(base);
}

void FreeFontCache() {
  if (!FontCache) return;
  // List 0 goes last: releasing another list's items may still look lists up.
  for (int i = FontCache->listCount - 1; i >= 0; i--) {
    // Clearing each slot after its list is freed makes listAt return null for it while the
    // remaining lists are released.
    CacheList* l = FontCache->lists[i];
    releaseItems(i);
    std::free(l->buckets);
    std::free(l);
    FontCache->lists[i] = nullptr;
  }
  std::free(FontCache->lists);
  std::free(FontCache->ops);
  std::free(FontCache);
  FontCache = nullptr;
}
