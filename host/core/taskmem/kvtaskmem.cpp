// The owner table is an open-addressed hash table with linear probing: an entry
// costs no allocation of its own, so a task block costs about what a C-library
// block costs. Deleting shifts the later entries of the run back instead of leaving
// tombstones, so lookups never slow down after many frees.
#include "kvtaskmem.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

int kvRunningTask = 0;

namespace {

struct Entry {
  const void* block;  // null: a free slot
  size_t size;
  int owner;
};

class OwnerTable {
 public:
  OwnerTable() : slots_(1024) {}

  Entry* find(const void* block) {
    if (!block) return nullptr;
    for (size_t i = home(block);; i = next(i)) {
      Entry& e = slots_[i];
      if (!e.block) return nullptr;
      if (e.block == block) return &e;
    }
  }

  // One probe: the key's slot, or the first free one, where it then goes.
  void put(const void* block, size_t size, int owner) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(block);
    while (slots_[i].block && slots_[i].block != block) i = next(i);
    if (!slots_[i].block) ++used_;
    slots_[i] = {block, size, owner};
  }

  // Erases the key when its owner is `owner` or it has none; false when another
  // task owns it.
  bool eraseUnlessOther(const void* block, int owner) {
    const Entry* e = find(block);
    if (e && e->owner != owner) return false;
    if (e) eraseAt(size_t(e - slots_.data()));
    return true;
  }

  void erase(const void* block) {
    if (!block) return;
    size_t hole = home(block);
    while (slots_[hole].block != block) {
      if (!slots_[hole].block) return;
      hole = next(hole);
    }
    eraseAt(hole);
  }

  std::vector<Entry>& slots() { return slots_; }

 private:
  void eraseAt(size_t hole) {
    slots_[hole].block = nullptr;
    --used_;
    // Entries after the hole that could live at or before it move back into it.
    for (size_t i = next(hole); slots_[i].block; i = next(i)) {
      const size_t h = home(slots_[i].block);
      const bool between = hole <= i ? (hole < h && h <= i) : (hole < h || h <= i);
      if (between) continue;
      slots_[hole] = slots_[i];
      slots_[i].block = nullptr;
      hole = i;
    }
  }

  size_t home(const void* block) const {
    auto v = uint64_t(reinterpret_cast<uintptr_t>(block)) >> 4;
    v *= 0x9E3779B97F4A7C15ull;
    return size_t(v >> 20) & (slots_.size() - 1);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  void place(const Entry& e) {
    size_t i = home(e.block);
    while (slots_[i].block) i = next(i);
    slots_[i] = e;
  }
  void grow() {
    std::vector<Entry> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Entry& e : old)
      if (e.block) place(e);
  }

  std::vector<Entry> slots_;
  size_t used_ = 0;
};

// Never destroyed: blocks may be freed while the program's statics are destroyed.
OwnerTable& table() {
  static auto* t = new OwnerTable;
  return *t;
}

int resolve(int task) { return task == 0 ? kvRunningTask : task; }

void remember(void* block, size_t size, int task) {
  if (block && task != 0) table().put(block, size, task);
}

}  // namespace

void* TaskAlloc(int task, size_t size) {
  void* block = std::malloc(size ? size : 1);
  remember(block, size, resolve(task));
  return block;
}

void* TaskCalloc(int task, size_t count, size_t size) {
  void* block = std::calloc(count ? count : 1, size ? size : 1);
  remember(block, count * size, resolve(task));
  return block;
}

void* TaskRealloc(int task, void* block, size_t size) {
  if (!block) return TaskAlloc(task, size);
  const Entry* e = table().find(block);
  const int owner = e ? e->owner : resolve(task);
  void* grown = std::realloc(block, size ? size : 1);
  if (!grown) return nullptr;
  if (e) table().erase(block);
  remember(grown, size, owner);
  return grown;
}

void* TaskCopy(int task, const void* block) {
  if (!block) return nullptr;
  const Entry* e = table().find(block);
  const size_t size = e ? e->size : malloc_usable_size(const_cast<void*>(block));
  void* copy = TaskAlloc(task, size);
  if (copy) std::memcpy(copy, block, size);
  return copy;
}

void TaskFree(int, void* block) {
  if (!block) return;
  table().erase(block);
  std::free(block);
}

int KvFreeUnlessOwnedByAnother(int task, void* block) {
  if (!block) return 1;
  if (!table().eraseUnlessOther(block, resolve(task))) return 0;
  std::free(block);
  return 1;
}

int KvOwnerOfThisMemory(const void* block) {
  const Entry* e = table().find(block);
  return e ? e->owner : 0;
}

void KvReallocToAnotherTask(void* block, int task) {
  if (!block) return;
  const Entry* e = table().find(block);
  const size_t size = e ? e->size : malloc_usable_size(block);
  if (task == 0)
    table().erase(block);
  else
    table().put(block, size, task);
}

void KvTaskFreeMemory(int task) {
  if (task == 0) return;
  std::vector<void*> blocks;
  for (const Entry& e : table().slots())
    if (e.block && e.owner == task) blocks.push_back(const_cast<void*>(e.block));
  for (void* b : blocks) TaskFree(task, b);
}

size_t KvTaskBlockCount(int task) {
  size_t n = 0;
  for (const Entry& e : table().slots())
    if (e.block && e.owner == task) ++n;
  return n;
}
