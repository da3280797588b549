// The process-wide font cache: named lists, each a 256-bucket hash table of named
// items whose data is made, copied and released by the list's three operations, and
// budgeted in counted bytes; a new item arriving at a full list evicts the least-used
// item of that list. getItem does look-up, creation and replacement for every list.
#pragma once

#include <cstdint>

typedef int (*CacheCreateFunc)(const char* name, void** data, int* size, void* arg);
typedef int (*CacheCopyFunc)(const char* name, void** data, int* size, void* source);
typedef int (*CacheFreeFunc)(void** data);

struct CacheItemOps {
  CacheCreateFunc create;
  CacheCopyFunc copy;
  CacheFreeFunc free;
};

struct CacheItem {
  CacheItem* next;
  char* name;
  void* data;     // null after a failed creation: a negative entry
  int32_t size;
  int32_t uses;
};

constexpr int kCacheBuckets = 256;
constexpr int32_t kUnlimited = 2147483647;

struct CacheList {
  int32_t limit;
  int32_t total;
  int32_t bucketCount;
  CacheItem** buckets;
  int32_t kickOuts;
  int32_t insertions;
};

struct KvFontCache {
  CacheItemOps* ops;   // one per list
  int32_t listCount;
  CacheList** lists;
};

extern KvFontCache* FontCache;

// List numbers fixed by the order of creation.
enum CacheListNumber : int {
  kListOfLists = 0, kTargetMetricsList = 1, kScreenMetricsList = 2, kScreenFontMetricsList = 3,
  kTargetFontMetricsList = 4, kLetterformsList = 5, kFontFamiliesList = 6, kFontRecordsList = 7,
  kFontEncodingList = 8, kISOLatin1List = 9, kFontSpecificList = 10, kDingbatsList = 11,
  kAdobeStandardList = 12, kReferenceCellsList = 13, kBaseSetNamesList = 14,
};

enum CacheMode : int { kGet = 0, kLoad = 1, kLookup = 2 };

int cacheHash(const char* name);
int getItem(int mode, int list, const char* name, void** data, int* size, void* arg);
int kvGetCache(const char* listName, CacheItemOps* ops);
char* kvGetCacheItem(const char* listName, const char* itemName, void** data, int* size);
int kvLoadCacheItem(const char* listName, const char* itemName, void* data, int size);
void setCacheLimit(KvFontCache* cache, int list, int limit);
void setFontCacheLimit(int list, int limit);
int kickOutCounterValue(int list);
int sizeCache();
int emptyCacheList(const char* listName);
int deleteItem(CacheItem* item, int list);
int dumpCachelistNames(const char* listName, char** text, int* count);
void freeCacheNameList(char* text);
void dumpKvFontCache();
void incStamp(CacheItem* item, int list);
CacheItem* getOldestItem(int list, CacheItem*** link, int* bucket);
void initFontCache();
void FreeFontCache();

// Operations of the simple item kinds.
int getCacheList(const char* name, void** data, int* size, void* ops);
int copyCacheList(const char* name, void** data, int* size, void* source);
int freeCacheList(void** data);
int getTrivialItem(const char* name, void** data, int* size, void* arg);
int copyTrivialItem(const char* name, void** data, int* size, void* source);
int freeTrivialItem(void** data);
void writeIntegerType(void** data, int value, int* size);
int writeCharStrType(void** data, const char* s, int* size);
