// Shared texts, shared compiled formulas and real-time item names of a document:
// one object per distinct content, found through small hash tables of the document
// record and kept alive by reference counts.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

constexpr int STR_HASH_BUCKETS = 32;
constexpr int FORM_HASH_BUCKETS = 128;
constexpr int RT_HASH_BUCKETS = 128;

// String object: the text's length plus 12 bytes.
struct StrObj {
  int32_t refs;
  int32_t size;
  char text[];
};
constexpr int STR_OBJ_EXTRA = 12;

// Compiled formula header; the token stream follows at byte 16.
struct FormObj {
  int32_t refs;
  int16_t macro;
  int16_t rtRefs;
  int32_t size;
  int32_t zero;
};
constexpr int FORM_TOKENS_AT = 16;

// A bucket record of the real-time name hash.
struct RtNameRec {
  uint32_t textId;
  uint32_t item;
};

uint32_t mkshared(SSX* ctx, const char* text);
uint32_t strcopy(SSX* ctx, uint32_t id);
int strfree(SSX* ctx, uint32_t id);
int HashStr(SSX* ctx, const char* text);
int HashForm(SSX* ctx, const void* bytes, int length);
uint32_t shareform(SSX* ctx, uint32_t id);
void form_in_use(SSX* ctx, uint32_t id);
int formfree(SSX* ctx, uint32_t id);
int formIsShared(SSX* ctx, uint32_t id);
int mksharedRtName(SSX* ctx, const char* feed, const char* item);
int ssMakeSharedRtName(SSX* ctx, const char* text, int number);

// Array constants of formulas: a token of kind 38 holds the number under which its
// KEL value is kept. Adding takes the value over; freeing frees it; the document's
// release frees what is left.
uint32_t ssAddArrayConst(SSX* ctx, KelData value);
KelData ssArrayConst(SSX* ctx, uint32_t number);
void ssFreeArrayConst(SSX* ctx, uint32_t number);
// Frees the text index and every array constant left (the document is freed).
void ssFreeSharedIndex(SSX* ctx);

// The text of a string object, or null when the id is not a string.
const char* StrText(SSX* ctx, uint32_t id);
