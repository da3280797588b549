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
#include "vifrec.h"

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


// Records that a writer makes from a few values alone, kept for the last N
// values (a Key, compared byte for byte) with After, what writing them changed
// besides the output. A repeated key writes the kept bytes again.
template <class Key, class After, int N>
class Kw4KeptRecords {
 public:
  // More than any of the kept writers' records can take.
  static constexpr size_t kBytes = 2048;

  // Whether records written now can be kept: they go straight into the output
  // buffer, which has room for kBytes before it flushes, and no character run is
  // open that the first record would close.
  static bool writable() {
    return !VdUnicodeOut && !VdOutRedirect && OWrite >= 0 && OLimit <= kVdBufSize && OWrite + long(kBytes) < OLimit;
  }
  // Writes the records kept for key and returns what writing them changed, or
  // null when none are kept.
  const After* replay(const Key& key) const {
    for (const Entry& e : slots_)
      if (e.used && memcmp(&e.key, &key, sizeof key) == 0) {
        PutOutBytes(e.bytes, e.length);
        return &e.after;
      }
    return nullptr;
  }
  // Runs write (when writable()) and keeps its records for key; returns the
  // place for what writing them changed, or null when they were not kept.
  template <class Write>
  After* record(const Key& key, Write write) {
    Entry& e = slots_[next_];
    e.used = false;
    const long from = OWrite;
    write();
    // Below the limit nothing was flushed: the records lie in the buffer whole.
    if (VdUnicodeOut || OWrite <= from || size_t(OWrite - from) > kBytes) return nullptr;
    e.used = true;
    e.key = key;
    e.length = size_t(OWrite - from);
    memcpy(e.bytes, OutBuf + from, e.length);
    next_ = (next_ + 1) % N;
    return &e.after;
  }
  void clear() {
    for (Entry& e : slots_) e.used = false;
  }

 private:
  struct Entry {
    bool used;
    Key key;
    After after;
    size_t length;
    uint8_t bytes[kBytes];
  };
  Entry slots_[N] = {};
  int next_ = 0;
};
