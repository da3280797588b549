// What the reader made of a statement, kept by the statement's offset in the
// document. The reader reads some statements more than once (a table's pre-scan,
// then the pass that writes it); a later reading of the same bytes takes the kept
// result and moves to where the first reading ended instead of scanning again. The result of a scan depends only on the bytes read, except
// inside a graphic or an external file, whose scans keep nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vdio.h"

// Whether a scan's result may be kept or taken: the main document is read, no
// graphic is open and the input has neither ended nor failed.
inline bool Ikw4MemoUsable() { return !kwIs(KWS_IN_GRAPHIC | KWS_EXT_INPUT) && !Ikw4AtEnd(); }

// N slots (a power of two), one per offset hash: a newer result replaces the one
// in its slot. Clearing is a new generation, so that the slots a document never
// uses are never touched.
template <class T, int N>
class Kw4Memo {
 public:
  struct Entry {
    uint32_t gen;
    long pos, end;
    T value;
    char name[kKw4StrSize];  // NameBuf as the scan left it
  };

  // The result kept for a scan that began at pos, or null.
  const Entry* find(long pos) const {
    const Entry& e = slots_[slot(pos)];
    return e.gen == gen_ && e.pos == pos ? &e : nullptr;
  }
  // Keeps the result of a scan from pos to the read position.
  void put(long pos, const T& value) {
    Entry& e = slots_[slot(pos)];
    e.gen = gen_;
    e.pos = pos;
    e.end = Itell();
    e.value = value;
    memcpy(e.name, NameBuf, sizeof e.name);
  }
  // Leaves the input as the kept scan left it.
  static void replay(const Entry& e) {
    memcpy(NameBuf, e.name, sizeof e.name);
    Ikw4Seek(e.end);
  }
  void clear() { ++gen_; }

 private:
  static size_t slot(long pos) { return size_t((uint64_t(pos) * 0x9E3779B97F4A7C15ull) >> 32) & (N - 1); }
  uint32_t gen_ = 1;
  Entry slots_[N] = {};
};

