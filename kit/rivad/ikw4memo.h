// Results the reader keeps to use again: what it made of a statement, and the
// records a writer made from a few values. A statement's reading depends only on
// the bytes read, except inside a graphic or an external file, where nothing is
// kept.
#pragma once

#include <cstdint>
#include <cstring>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vdio.h"
#include "vifrec.h"

// Whether a statement's reading may be kept or taken: the main document is
// read, no graphic is open and the input has neither ended nor failed.
inline bool Ikw4MemoUsable() { return !kwIs(KWS_IN_GRAPHIC | KWS_EXT_INPUT) && !Ikw4AtEnd(); }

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
