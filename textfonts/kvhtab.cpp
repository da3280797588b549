// Chained hash tables: a shift-and-add hash reduced by subtraction, new entries at
// the end of their chain so that a chain keeps creation order.
#include "kvhtab.h"

#include <cstdlib>
#include <cstring>

namespace {

// One walk for both key forms: length < 0 means a NUL-terminated string.
bool keyEquals(const char* stored, const char* key, int length) {
  // An entry without a key matches nothing, which also keeps the comparisons off a null pointer.
  if (!stored) return false;
  // A block entry does not record its length, so memcmp trusts the caller's: block keys in one
  // table must all have the same length.
  return length < 0 ? std::strcmp(stored, key) == 0 : std::memcmp(stored, key, length) == 0;
}

int bucketOf(const KvhTable* t, const char* key, int length) {
  return length < 0 ? hashIndex(key, t->bucketCount) : hashIndexI(key, length, t->bucketCount);
}

// The slot that points to the key's entry (or the chain's terminating null slot).
KvhEntry** findSlot(KvhTable* t, const char* key, int length) {
  // Walking by link rather than by entry lets getItem append at the chain's end and tossItem
  // unlink without tracking a predecessor.
  KvhEntry** slot = &t->buckets[bucketOf(t, key, length)];
  while (*slot && !keyEquals((*slot)->key, key, length)) slot = &(*slot)->next;
  return slot;
}

bool usable(const KvhTable* t) { return t && t->bucketCount > 0 && t->buckets; }

void* getItem(const char* key, int length, KvhTable* t, void* arg, void** data) {
  // Cleared first, so the early return below also leaves the caller a null.
  if (data) *data = nullptr;
  if (!usable(t) || !key) return nullptr;
  KvhEntry** slot = findSlot(t, key, length);
  if (!*slot) {
    // calloc leaves next null, so the new entry ends its chain, and data null when the table has
    // no create operation.
    auto* e = static_cast<KvhEntry*>(std::calloc(1, sizeof(KvhEntry)));
    size_t n = length < 0 ? std::strlen(key) + 1 : size_t(length);
    e->key = static_cast<char*>(std::malloc(n ? n : 1));
    std::memcpy(e->key, key, n);
    if (t->create) e->data = length < 0 ? t->create(key, arg) : t->create(key, length, arg);
    *slot = e;
  }
  if (data) *data = (*slot)->data;
  return (*slot)->data;
}

int writeItem(const char* key, int length, KvhTable* t, void* value) {
  if (!usable(t) || !key) return 0;
  KvhEntry* e = *findSlot(t, key, length);
  // Only an existing key can be written; a look-up has to make the entry first.
  if (!e) return 0;
  // The old word is released before it is replaced, even when it is null, so the free operation
  // must accept null here and in tossItem.
  if (t->free) t->free(e->data, nullptr);
  e->data = value;
  return 1;
}

void tossItem(const char* key, int length, KvhTable* t, void* arg) {
  if (!usable(t) || !key) return;
  KvhEntry** slot = findSlot(t, key, length);
  KvhEntry* e = *slot;
  if (!e) return;
  if (t->free) t->free(e->data, arg);
  *slot = e->next;
  std::free(e->key);
  std::free(e);
}

}  // namespace

// A count of zero or less leaves buckets null; look-ups, writes and removals on such a table then
// do nothing.
void kvhInitTable(KvhTable* t, int n, KvhCreateFunc create, KvhFreeFunc free) {
  t->bucketCount = n > 0 ? n : 0;
  t->create = create;
  t->free = free;
  t->buckets = n > 0 ? static_cast<KvhEntry**>(std::calloc(n, sizeof(KvhEntry*))) : nullptr;
}

// h = 2h + b, kept below the bucket count by subtraction after every byte.
int hashIndexI(const char* key, int length, int n) {
  // Without this return the subtraction loop below would never end for a count of zero.
  if (n <= 0) return 0;
  int64_t h = 0;
  for (int i = 0; i < length; i++) {
    // The unsigned cast keeps bytes above 127 from making h negative. With "ab" and 10 buckets, 97
    // reduces to 7, then 2 * 7 + 98 = 112 reduces to 2, the bucket index.
    h = 2 * h + static_cast<unsigned char>(key[i]);
    while (h >= n) h -= n;
  }
  return static_cast<int>(h);
}

int hashIndex(const char* key, int n) { return hashIndexI(key, static_cast<int>(std::strlen(key)), n); }

void* kvhGetItem(const char* key, KvhTable* t, void* arg, void** data) { return getItem(key, -1, t, arg, data); }
int kvhTestItem(const char* key, KvhTable* t) { return usable(t) && key && *findSlot(t, key, -1) ? 1 : 0; }
int kvhWriteItem(const char* key, KvhTable* t, void* value) { return writeItem(key, -1, t, value); }
void kvhTossItem(const char* key, KvhTable* t, void* arg) { tossItem(key, -1, t, arg); }

void* kvhGetItemI(const char* key, int length, KvhTable* t, void* arg, void** data) {
  // Negative lengths are refused here because getItem would take them as the mark of a string key.
  return length < 0 ? nullptr : getItem(key, length, t, arg, data);
}
int kvhTestItemI(const char* key, int length, KvhTable* t) {
  return length >= 0 && usable(t) && key && *findSlot(t, key, length) ? 1 : 0;
}
int kvhWriteItemI(const char* key, int length, KvhTable* t, void* value) {
  return length < 0 ? 0 : writeItem(key, length, t, value);
}
void kvhTossItemI(const char* key, int length, KvhTable* t, void* arg) {
  if (length >= 0) tossItem(key, length, t, arg);
}

// The array lists keys by bucket, and in creation order within one. It points at the entries' own
// keys, so a name is valid only while its entry exists, and the caller releases just the array.
void kvhListNames(KvhTable* t, char*** names, int* count) {
  int n = 0;
  if (usable(t))
    for (int b = 0; b < t->bucketCount; b++)
      for (KvhEntry* e = t->buckets[b]; e; e = e->next) n += e->key != nullptr;
  *names = static_cast<char**>(std::malloc(sizeof(char*) * (n ? n : 1)));
  *count = 0;
  if (!usable(t)) return;
  for (int b = 0; b < t->bucketCount; b++)
    for (KvhEntry* e = t->buckets[b]; e; e = e->next)
      if (e->key) (*names)[(*count)++] = e->key;
}

void kvhFreeListNames(char** names) { std::free(names); }

void kvhDeleteTable(KvhTable* t, void* arg) {
  if (!t || !t->buckets) return;
  for (int b = 0; b < t->bucketCount; b++) {
    KvhEntry* e = t->buckets[b];
    while (e) {
      KvhEntry* next = e->next;
      // Unlike tossItem, this skips entries whose data is null.
      if (e->data && t->free) t->free(e->data, arg);
      std::free(e->key);
      std::free(e);
      e = next;
    }
  }
  std::free(t->buckets);
  // With buckets null the table counts as unusable, so a second delete returns at once.
  t->buckets = nullptr;
}
