// What the inset macros of every editor share: the module that owns an
// application's documents, loaded through the host's module table when first asked,
// its entries called with their errors raised as the macro's, and the drawable a
// caller passes.
#pragma once

#include <cstdint>
#include <span>

#include "kvbuiltins.h"
#include "kvcallmod.h"
#include "kvhostsvc.h"
#include "kvregistry.h"
#include "kvshlib.h"
#include "kvvalue.h"

namespace kvinsets {

// The application numbers of the objects' owners.
constexpr int kAppWords = 1, kAppGraphics = 2, kAppGraphicsToo = 8;

inline KelData argAt(KelData args, int i) {
  return KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL;
}
inline int intAt(KelData args, int i) {
  const KelData d = argAt(args, i);
  return KvIsNumber(d) ? KvIntFromDataPtr(d) : 0;
}

[[noreturn]] inline void noService(const char* macro) { KelStrAbort(KEL_NO_SUCH_FUNCTION, "no such function", macro); }

inline bool isGraphics(int app) { return app == kAppGraphics || app == kAppGraphicsToo; }

// The module that owns an application's documents: its export table, or none.
inline const KvShlibEntry* ownerOf(int app, const char* macro) {
  if (isGraphics(app)) return KvLoadShlib(KV_SHLIB_GRAPHICS, macro);
  if (app == kAppWords) return KvLoadShlib(KV_SHLIB_WORDS, macro);
  return nullptr;
}
// The owner, or this macro's "no such function".
inline const KvShlibEntry* servedBy(int app, const char* macro) {
  const KvShlibEntry* table = ownerOf(app, macro);
  if (!table) noService(macro);
  return table;
}

// A "Kelb" entry of the module with the arguments (taken); its result, or its error
// raised as this macro's.
inline KelData callEntry(const KvShlibEntry* table, const char* entry, KelData args) {
  KelData result = KV_NULL;
  KelCallError error;
  const bool ok = KvCallModuleEntry(table, entry, args, &result, &error);
  KvFreeData(args);
  if (!ok) KelStrAbort(error.code ? error.code : 4135, error.text.c_str(), error.path.empty() ? nullptr : error.path.c_str());
  return result;
}

template <class Fn>
Fn entryOf(const KvShlibEntry* table, const char* name, const char* macro) {
  void* fn = table ? KvModuleEntry(table, name) : nullptr;
  if (!fn) noService(macro);
  return reinterpret_cast<Fn>(fn);
}

inline KelData args1(KelData a) { return KvAddDataToArray(KvMakeArray(1), 0, a); }
inline KelData args2(KelData a, KelData b) { return KvAddDataToArray(args1(a), 1, b); }

// The drawable crosses as a pointer-sized binary datum (or a plain handle).
inline void* drawableOf(KelData d) {
  if (KvIsBinary(d) && KvBinarySize(d) == int(sizeof(void*))) {
    void* p = nullptr;
    __builtin_memcpy(&p, KvBinaryBytesPtr(d), sizeof p);
    return p;
  }
  return KvIsNumber(d) ? reinterpret_cast<void*>(intptr_t(KvIntFromDataPtr(d))) : nullptr;
}

// Four numbers of a graphic (a rectangle in its units) in mils, by the graphic's
// units record (dots per inch, dots per unit), taken with the rectangle; the failure
// text raised when either does not give them.
inline KelData rectInMils(KelData units, KelData rect, const char* failure) {
  const int perInch = intAt(units, 0), perUnit = intAt(units, 1);
  KvFreeData(units);
  if (!KvIsArray(rect) || KvArraySize(rect) < 4 || perInch <= 0 || perUnit <= 0) {
    KvFreeData(rect);
    KelStrAbort(4135, failure, nullptr);
  }
  KelData out = KvMakeArray(4);
  for (int i = 0; i < 4; ++i) {
    const KelData v = KvArrayElement(rect, i);
    const double value = KvIsFloat(v) ? KvFloatFromDataPtr(v) : KvIsInt(v) ? double(KvIntFromDataPtr(v)) : 0;
    out = KvAddIntToArray(out, i, int(value * perUnit * 1000.0 / perInch + (value < 0 ? -0.5 : 0.5)));
  }
  KvFreeData(rect);
  return out;
}

// Enters each macro unless its name is already served: a name entered later takes
// its own entry.
inline void registerUnserved(std::span<const KelBuiltin> macros) {
  for (const KelBuiltin& b : macros)
    if (!KelFindBuiltin(b.name)) KelRegisterBuiltins(std::span<const KelBuiltin>(&b, 1));
}

}  // namespace kvinsets
