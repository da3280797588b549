// Chained hash tables keyed by strings or by byte blocks of one caller-given length.
// Each entry holds one data word that the table's create operation makes on the
// first look-up of its key and its free operation releases. The table record is the
// caller's; the module allocates only the bucket array and the entries.
#pragma once

#include <cstddef>
#include <cstdint>

struct KvhEntry {
  KvhEntry* next;
  char* key;   // owned copy (a NUL-terminated string, or length bytes)
  void* data;
};

// The create operation of a table. A table is used with string keys or with
// byte-block keys, never both, so it has one create slot, and the look-up of each
// key form calls it in that form: create(key, argument) for strings,
// create(key, length, argument) for byte blocks.
struct KvhCreateFunc {
  using StringForm = void* (*)(const char* key, void* arg);
  using BlockForm = void* (*)(const char* key, int length, void* arg);
  KvhCreateFunc(std::nullptr_t = nullptr) {}
  KvhCreateFunc(StringForm f) : op(reinterpret_cast<void (*)()>(f)) {}
  KvhCreateFunc(BlockForm f) : op(reinterpret_cast<void (*)()>(f)) {}
  explicit operator bool() const { return op != nullptr; }
  void* operator()(const char* key, void* arg) const { return reinterpret_cast<StringForm>(op)(key, arg); }
  void* operator()(const char* key, int length, void* arg) const {
    return reinterpret_cast<BlockForm>(op)(key, length, arg);
  }
  void (*op)() = nullptr;
};
typedef void (*KvhFreeFunc)(void* data, void* arg);

struct KvhTable {
  int32_t bucketCount;
  KvhCreateFunc create;
  KvhFreeFunc free;
  KvhEntry** buckets;
};

void kvhInitTable(KvhTable* table, int bucketCount, KvhCreateFunc create, KvhFreeFunc free);
int hashIndex(const char* key, int bucketCount);
int hashIndexI(const char* key, int length, int bucketCount);

void* kvhGetItem(const char* key, KvhTable* table, void* arg, void** data);
int kvhTestItem(const char* key, KvhTable* table);
int kvhWriteItem(const char* key, KvhTable* table, void* value);
void kvhTossItem(const char* key, KvhTable* table, void* arg);

void* kvhGetItemI(const char* key, int length, KvhTable* table, void* arg, void** data);
int kvhTestItemI(const char* key, int length, KvhTable* table);
int kvhWriteItemI(const char* key, int length, KvhTable* table, void* value);
void kvhTossItemI(const char* key, int length, KvhTable* table, void* arg);

void kvhListNames(KvhTable* table, char*** names, int* count);
void kvhFreeListNames(char** names);
void kvhDeleteTable(KvhTable* table, void* arg);
