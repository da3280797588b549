// Chained hash tables keyed by strings or by byte blocks of one caller-given length.
// Each entry holds one data word that the table's create operation makes on the
// first look-up of its key and its free operation releases. The table record is the
// caller's; the module allocates only the bucket array and the entries.
#pragma once

#include <cstdint>

struct KvhEntry {
  KvhEntry* next;
  char* key;   // owned copy (a NUL-terminated string, or length bytes)
  void* data;
};

// A table is used with string keys or with byte-block keys, never both, so one
// create slot serves both forms: createS for strings, createI for byte blocks.
typedef void* (*KvhCreateFunc)(const char* key, void* arg);
typedef void* (*KvhCreateIFunc)(const char* key, int length, void* arg);
typedef void (*KvhFreeFunc)(void* data, void* arg);

struct KvhTable {
  int32_t bucketCount;
  KvhCreateFunc create;
  KvhCreateIFunc createI;
  KvhFreeFunc free;
  KvhEntry** buckets;
};

void kvhInitTable(KvhTable* table, int bucketCount, KvhCreateFunc create, KvhFreeFunc free);
void kvhInitTableI(KvhTable* table, int bucketCount, KvhCreateIFunc create, KvhFreeFunc free);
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
