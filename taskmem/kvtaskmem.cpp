// The owner table is an open-addressed hash table with linear probing, kept at most
// a quarter full: an entry costs no allocation of its own and is one word, so a
// task block costs about what a C-library block costs. Deleting shifts the later
// entries of the run back instead of leaving tombstones, so lookups never slow down
// after many frees.
#include "kvtaskmem.h"

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

int kvRunningTask = 0;
bool kvTaskMemGuardsOn = false;

namespace {

// The block's address above and its owner in the low 16 bits (user addresses are
// below 2^48). A block's size is the C library's to tell (malloc_usable_size).
class Entry {
 public:
  constexpr Entry() = default;
  Entry(const void* block, int owner)
      : word_((uint64_t(reinterpret_cast<uintptr_t>(block)) << 16) | uint16_t(owner)) {}
  const void* block() const { return reinterpret_cast<const void*>(uintptr_t(word_ >> 16)); }
  int owner() const { return int(word_ & 0xFFFF); }
  bool empty() const { return word_ == 0; }
  bool holds(const void* block) const { return (word_ >> 16) == uint64_t(reinterpret_cast<uintptr_t>(block)); }
  void clear() { word_ = 0; }

 private:
  uint64_t word_ = 0;  // 0: a free slot
};

constexpr unsigned kFirstBits = 10;
constexpr size_t kFirstSlots = size_t(1) << kFirstBits;
Entry gFirstSlots[kFirstSlots];

// A static object without a destructor: blocks may be freed while the program's
// statics are destroyed, and the first look-up needs no set-up.
class OwnerTable {
 public:
  constexpr OwnerTable() = default;

  Entry* find(const void* block) {
    if (!block) return nullptr;
    for (size_t i = home(block);; i = next(i)) {
      Entry& e = slots_[i];
      if (e.empty()) return nullptr;
      if (e.holds(block)) return &e;
    }
  }

  // One probe: the key's slot, or the first free one, where it then goes.
  void put(const void* block, int owner) {
    if ((used_ + 1) * 4 > mask_ + 1) grow();
    size_t i = home(block);
    while (!slots_[i].empty() && !slots_[i].holds(block)) i = next(i);
    if (slots_[i].empty()) ++used_;
    slots_[i] = Entry(block, owner);
  }

  // Erases the key when its owner is `owner` or it has none; false when another
  // task owns it.
  bool eraseUnlessOther(const void* block, int owner) {
    Entry* e = find(block);
    if (e && e->owner() != owner) return false;
    if (e) eraseAt(size_t(e - slots_));
    return true;
  }

  void erase(const void* block) {
    if (Entry* e = find(block)) eraseAt(size_t(e - slots_));
  }

  const Entry* begin() const { return slots_; }
  const Entry* end() const { return slots_ + mask_ + 1; }

 private:
  void eraseAt(size_t hole) {
    slots_[hole].clear();
    --used_;
    // Entries after the hole that could live at or before it move back into it.
    for (size_t i = next(hole); !slots_[i].empty(); i = next(i)) {
      const size_t h = home(slots_[i].block());
      const bool between = hole <= i ? (hole < h && h <= i) : (hole < h || h <= i);
      if (between) continue;
      slots_[hole] = slots_[i];
      slots_[i].clear();
      hole = i;
    }
  }

  // Fibonacci hashing: the top bits of the product, where every bit of the address
  // has had its say, so that neighbouring blocks spread over the table.
  size_t home(const void* block) const {
    const uint64_t v = (uint64_t(reinterpret_cast<uintptr_t>(block)) >> 4) * 0x9E3779B97F4A7C15ull;
    return size_t(v >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & mask_; }
  void grow() {
    Entry* old = slots_;
    const size_t oldSize = mask_ + 1;
    slots_ = static_cast<Entry*>(std::calloc(oldSize * 2, sizeof(Entry)));
    if (!slots_) std::abort();
    mask_ = oldSize * 2 - 1;
    --shift_;
    for (size_t k = 0; k < oldSize; k++) {
      if (old[k].empty()) continue;
      size_t i = home(old[k].block());
      while (!slots_[i].empty()) i = next(i);
      slots_[i] = old[k];
    }
    if (old != gFirstSlots) std::free(old);
  }

  Entry* slots_ = gFirstSlots;
  size_t mask_ = kFirstSlots - 1;
  unsigned shift_ = 64 - kFirstBits;
  size_t used_ = 0;
};

constinit OwnerTable gTable;
OwnerTable& table() { return gTable; }

int resolve(int task) { return task == 0 ? kvRunningTask : task; }

void remember(void* block, int task) {
  if (block && task != 0) table().put(block, task);
}

// ---- guards ------------------------------------------------------------------------

constexpr size_t kGuardBytes = 16;
constexpr unsigned char kGuard[kGuardBytes] = {0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F, 0xFE,
                                               0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F, 0xFE};

// The size asked for of each guarded task block; the top bit marks a block whose
// damage was reported. Made on first use and never destroyed, like the owner table.
std::unordered_map<const void*, uint64_t>& guarded() {
  static auto* m = new std::unordered_map<const void*, uint64_t>;
  return *m;
}
constexpr uint64_t kReported = uint64_t(1) << 63;

size_t withGuard(size_t size) {
  return kvTaskMemGuardsOn && size <= SIZE_MAX - kGuardBytes ? size + kGuardBytes : size;
}

// Puts the guard past the size asked for; only blocks a task owns are checked.
void guard(void* block, size_t size, int task) {
  if (!kvTaskMemGuardsOn || !block || task == 0 || size > SIZE_MAX - kGuardBytes) return;
  std::memcpy(static_cast<unsigned char*>(block) + size, kGuard, kGuardBytes);
  guarded()[block] = size;
}

void unguard(const void* block) {
  if (!block) return;
  auto& m = guarded();
  if (!m.empty()) m.erase(block);
}

}  // namespace

void KvSetTaskMemGuards(bool on) { kvTaskMemGuardsOn = on; }

int KvTaskMemCheck(int task) {
  int damaged = 0;
  for (auto& [block, word] : guarded()) {
    const Entry* e = table().find(block);
    if (!e || (task != 0 && e->owner() != task)) continue;
    const size_t size = size_t(word & ~kReported);
    if (std::memcmp(static_cast<const unsigned char*>(block) + size, kGuard, kGuardBytes) == 0) continue;
    ++damaged;
    if (word & kReported) continue;
    word |= kReported;
    std::fprintf(stderr, "kvhost: task heap: the block at %p of task %d (%zu bytes) was written past its end\n",
                 block, e->owner(), size);
  }
  return damaged;
}

int RuveMemCheck() { return KvTaskMemCheck(0); }

void* TaskAlloc(int task, size_t size) {
  const int owner = resolve(task);
  void* block = std::malloc(withGuard(size ? size : 1));
  remember(block, owner);
  guard(block, size ? size : 1, owner);
  return block;
}

void* TaskCalloc(int task, size_t count, size_t size) {
  const int owner = resolve(task);
  if (count == 0) count = 1;
  if (size == 0) size = 1;
  void* block = nullptr;
  if (kvTaskMemGuardsOn && owner != 0 && count <= (SIZE_MAX - kGuardBytes) / size) {
    block = std::calloc(1, count * size + kGuardBytes);
    guard(block, count * size, owner);
  } else {
    block = std::calloc(count, size);
  }
  remember(block, owner);
  return block;
}

void* TaskRealloc(int task, void* block, size_t size) {
  if (!block) return TaskAlloc(task, size);
  const Entry* e = table().find(block);
  const int owner = e ? e->owner() : resolve(task);
  const bool known = e != nullptr;
  // The old address leaves the table before realloc may free it; a failed realloc
  // leaves the block as it was, so it is remembered again.
  if (known) table().erase(block);
  // The old block leaves the check before realloc may free it, as it leaves the table.
  auto& g = guarded();
  const auto was = g.find(block);
  const bool hadGuard = was != g.end();
  const uint64_t oldGuard = hadGuard ? was->second : 0;
  if (hadGuard) g.erase(was);
  void* grown = std::realloc(block, withGuard(size ? size : 1));
  if (!grown) {
    if (known) remember(block, owner);
    if (hadGuard) g[block] = oldGuard;
    return nullptr;
  }
  remember(grown, owner);
  guard(grown, size ? size : 1, owner);
  return grown;
}

void* TaskCopy(int task, const void* block) {
  if (!block) return nullptr;
  const size_t size = malloc_usable_size(const_cast<void*>(block));
  void* copy = TaskAlloc(task, size);
  if (copy) std::memcpy(copy, block, size);
  return copy;
}

void TaskFree(int, void* block) {
  if (!block) return;
  table().erase(block);
  unguard(block);
  std::free(block);
}

int KvFreeUnlessOwnedByAnother(int task, void* block) {
  if (!block) return 1;
  if (!table().eraseUnlessOther(block, resolve(task))) return 0;
  unguard(block);
  std::free(block);
  return 1;
}

int KvOwnerOfThisMemory(const void* block) {
  const Entry* e = table().find(block);
  return e ? e->owner() : 0;
}

void KvReallocToAnotherTask(void* block, int task) {
  if (!block) return;
  if (task == 0) {
    // A block let go may be freed by anyone: it is no longer checked.
    table().erase(block);
    unguard(block);
  } else {
    table().put(block, task);
  }
}

void KvTaskFreeMemory(int task) {
  if (task == 0) return;
  std::vector<void*> blocks;
  for (const Entry& e : table())
    if (!e.empty() && e.owner() == task) blocks.push_back(const_cast<void*>(e.block()));
  for (void* b : blocks) TaskFree(task, b);
}

size_t KvTaskBlockCount(int task) {
  size_t n = 0;
  for (const Entry& e : table())
    if (!e.empty() && e.owner() == task) ++n;
  return n;
}
