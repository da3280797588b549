// Results the reader keeps to use again: what it made of a statement, and the
// records a writer made from a few values. A statement's reading depends only on
// the bytes read, except inside a graphic or an external file, where nothing is
// kept.
#pragma once

#include <algorithm>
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
// values (a Key) with After, what writing them changed besides the output. A
// repeated key writes the kept bytes again. Keys are compared byte for byte, or
// by the writer's own test where it compares values in place.
template <class Key, class After, int N>
class Kw4KeptRecords {
 public:
  // More than any of the kept writers' records can take.
  static constexpr size_t kBytes = 2048;

  // Whether kept records may stand for the ones written now: no character run
  // is open that the first record would close, and the output is not redirected.
  static bool replayable() { return !VdUnicodeOut && !VdOutRedirect; }
  // Whether records written now can be kept: besides, they go straight into the
  // output buffer, which has room for kBytes before it flushes.
  static bool writable() {
    return replayable() && OWrite >= 0 && OLimit <= kVdBufSize && OWrite + long(kBytes) < OLimit;
  }
  // Writes the records kept for key and returns what writing them changed, or
  // null when none are kept (or when they may not stand for them now).
  const After* replay(const Key& key) const {
    return replayIf([&key](const Key& kept) { return memcmp(&kept, &key, sizeof key) == 0; });
  }
  template <class Same>
  const After* replayIf(Same same) const {
    if (!replayable()) return nullptr;
    for (const Entry& e : slots_)
      if (e.used && same(e.key)) {
        PutOutBytes(e.bytes, e.length);
        return &e.after;
      }
    return nullptr;
  }
  // Runs write and keeps its records for key when writable(); returns the place
  // for what writing them changed, or null when they were not kept.
  template <class Write>
  After* record(const Key& key, Write write) {
    return recordAs([&key](Key& into) { into = key; }, write);
  }
  // The same with fill setting the key, before write runs.
  template <class Fill, class Write>
  After* recordAs(Fill fill, Write write) {
    if (!writable()) {
      write();
      return nullptr;
    }
    Entry& e = slots_[next_];
    e.used = false;
    fill(e.key);
    const long from = OWrite;
    write();
    // Below the limit nothing was flushed: the records lie in the buffer whole.
    if (VdUnicodeOut || OWrite <= from || size_t(OWrite - from) > kBytes) return nullptr;
    e.used = true;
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

// The bytes of the statement at the read position, from the two before it up to
// its first ">", when they lie in the input buffer.
struct Kw4StmtBytes {
  const uint8_t* from = nullptr;
  size_t length = 0;
  long block = 0, gt = -1;  // the buffer's offset and the ">"'s index in it

  static Kw4StmtBytes here(size_t most) {
    Kw4StmtBytes s;
    if (!Ikw4MemoUsable() || IRead < 2 || IRead >= ILimit) return s;
    if (const void* g = memchr(InBuf + IRead, '>', std::min(size_t(ILimit - IRead), most - 2))) {
      s.from = InBuf + IRead - 2;
      s.gt = static_cast<const uint8_t*>(g) - InBuf;
      s.length = size_t(s.gt + 1 - (IRead - 2));
      s.block = Bcount;
    }
    return s;
  }
  // Whether the reading since stopped on that ">" in the same buffer: it read
  // these bytes and no others.
  bool readWhole() const { return from && !Done && !ErrType && Bcount == block && IRead == gt; }
};

// What the reader made of the last N statements it kept (a Value), by their
// bytes and a tag for the state they were read in. A statement read again (or
// another with the same bytes) takes the Value and leaves NameBuf and the read
// position as its reading did.
template <class Value, int N, size_t Bytes>
class Kw4KeptStatements {
 public:
  // The statement's bytes; null when they cannot be kept.
  static Kw4StmtBytes here() { return Kw4StmtBytes::here(Bytes); }
  const Value* find(const Kw4StmtBytes& s, uint32_t tag) const {
    if (!s.from) return nullptr;
    for (const Entry& e : slots_)
      if (e.used && e.tag == tag && e.length == s.length && memcmp(e.bytes, s.from, s.length) == 0) {
        memcpy(NameBuf, e.name, sizeof e.name);
        IRead = s.gt;
        return &e.value;
      }
    return nullptr;
  }
  // Keeps value for the statement when its reading took exactly its bytes.
  void keep(const Kw4StmtBytes& s, uint32_t tag, const Value& value) {
    if (!s.readWhole()) return;
    Entry& e = slots_[next_];
    e.used = true;
    e.tag = tag;
    e.length = s.length;
    memcpy(e.bytes, s.from, s.length);
    e.value = value;
    memcpy(e.name, NameBuf, sizeof e.name);
    next_ = (next_ + 1) % N;
  }
  void clear() {
    for (Entry& e : slots_) e.used = false;
  }

 private:
  struct Entry {
    bool used;
    uint32_t tag;
    size_t length;
    uint8_t bytes[Bytes];
    Value value;
    char name[kKw4StrSize];  // NameBuf as the reading left it
  };
  Entry slots_[N] = {};
  int next_ = 0;
};
