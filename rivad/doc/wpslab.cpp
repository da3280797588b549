// The reader's bead storage. A document of a hundred thousand paragraphs has
// hundreds of thousands of beads of a few dozen bytes, read in one go and mostly
// freed in one go: carving them from large blocks costs a pointer bump where a heap
// allocation costs a search and a header, and the blocks go back whole. Each block
// counts the beads carved from it and not yet released and is freed when the count
// falls to zero; released storage is not reused before that. Large blocks are
// mapped on their own, aligned to the large page, and offered the large pages while
// another large block is held: a read touches them from start to end, so one fault
// maps what would take five hundred. The first large block held is left to small
// pages: a fresh large page can stall its first touch for milliseconds while the
// system gathers it, more than a document that fits one block saves by it.
#include "wpslab.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define WP_SLAB_CHECKED 1
#else
#define WP_SLAB_CHECKED 0
#endif

namespace {

constexpr size_t kAlign = 8;
// A bead larger than this (a long text run) goes to the heap: it would leave too
// much of a small block unused.
constexpr size_t kLargestBead = 16 * 1024;
constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargePage = 2 * 1024 * 1024;
// After the first block every block is one large page: a document that outgrows
// the first block is likely to fill a large page, which costs one fault where
// growing blocks of small pages would cost a fault every page.
constexpr size_t kBlock = kLargePage;
// In a checked build every bead is preceded by its size, kept poisoned, so that a
// run past one bead's end into the next is reported and a bead released twice is
// caught.
constexpr size_t kGuard = WP_SLAB_CHECKED ? kAlign : 0;
#if WP_SLAB_CHECKED
constexpr size_t kReleased = SIZE_MAX;
#endif

struct Block {
  char* begin;
  char* end;
  size_t live;  // beads carved and not yet released
  void* mapped;  // the mapping to unmap, or null for heap storage
  size_t mappedSize;
};

struct Slab {
  std::vector<Block*> blocks;  // by address
  Block* current = nullptr;
  char* next = nullptr;
  char* limit = nullptr;
};

// Never destroyed: a document left to the end of the process keeps its beads here.
Slab& slab() {
  static Slab* s = new Slab;
  return *s;
}

// The block holding p, or null.
Block* blockOf(const void* p) {
  const std::vector<Block*>& blocks = slab().blocks;
  const char* c = static_cast<const char*>(p);
  auto it = std::upper_bound(blocks.begin(), blocks.end(), c, [](const char* a, const Block* b) { return a < b->begin; });
  if (it == blocks.begin()) return nullptr;
  Block* b = *--it;
  return c < b->end ? b : nullptr;
}

// Zero-filled storage for a block. A checked build keeps every block on the heap,
// where the leak checker looks for the pointers beads hold.
bool allocateBlock(Block* b, size_t size, bool largePages) {
  b->mapped = nullptr;
  b->mappedSize = 0;
  if (!WP_SLAB_CHECKED && size % kLargePage == 0) {
    // Mapped with a large page's room to spare, then trimmed to an aligned range.
    size_t room = size + kLargePage;
    void* m = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
      uintptr_t start = (reinterpret_cast<uintptr_t>(m) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
      size_t head = start - reinterpret_cast<uintptr_t>(m), tail = room - head - size;
      if (head) munmap(m, head);
      if (tail) munmap(reinterpret_cast<char*>(start + size), tail);
      b->mapped = reinterpret_cast<void*>(start);
      b->mappedSize = size;
#ifdef MADV_HUGEPAGE
      if (largePages) madvise(b->mapped, size, MADV_HUGEPAGE);
#endif
      b->begin = static_cast<char*>(b->mapped);
      b->end = b->begin + size;
      return true;
    }
  }
  b->begin = static_cast<char*>(std::calloc(1, size));
  if (!b->begin) return false;
  b->end = b->begin + size;
  return true;
}

void freeBlock(Block* b) {
  if (b->mapped) {
    munmap(b->mapped, b->mappedSize);
  } else {
#if WP_SLAB_CHECKED
    ASAN_UNPOISON_MEMORY_REGION(b->begin, size_t(b->end - b->begin));
#endif
    std::free(b->begin);
  }
}

static_assert(kGuard + kLargestBead <= kFirstBlock, "every bead fits a fresh block");

bool startBlock(Slab& s) {
  size_t size = s.blocks.empty() ? kFirstBlock : kBlock;
  const bool largeHeld = std::any_of(s.blocks.begin(), s.blocks.end(), [](const Block* x) { return x->mapped; });
  auto* b = new Block{};
  if (!allocateBlock(b, size, largeHeld)) {
    delete b;
    return false;
  }
#if WP_SLAB_CHECKED
  ASAN_POISON_MEMORY_REGION(b->begin, size_t(b->end - b->begin));
#endif
  s.blocks.insert(std::upper_bound(s.blocks.begin(), s.blocks.end(), b,
                                   [](const Block* x, const Block* y) { return x->begin < y->begin; }),
                  b);
  s.current = b;
  s.next = b->begin;
  s.limit = b->end;
  return true;
}

void dropBlock(Slab& s, Block* b) {
  if (b == s.current) {
    s.current = nullptr;
    s.next = s.limit = nullptr;
  }
  s.blocks.erase(std::find(s.blocks.begin(), s.blocks.end(), b));
  freeBlock(b);
  delete b;
}

}  // namespace

void* WpSlabAlloc(size_t size) {
  if (size == 0 || size > kLargestBead) return nullptr;
  size_t need = kGuard + (size + kAlign - 1) / kAlign * kAlign;
  Slab& s = slab();
  if (size_t(s.limit - s.next) < need && !startBlock(s)) return nullptr;
  char* p = s.next + kGuard;
  s.next += need;
  ++s.current->live;
#if WP_SLAB_CHECKED
  ASAN_UNPOISON_MEMORY_REGION(p - kGuard, kGuard);
  std::memcpy(p - kGuard, &size, sizeof size);
  ASAN_POISON_MEMORY_REGION(p - kGuard, kGuard);
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
  return p;
}

bool WpSlabOwns(const void* p) { return p && blockOf(p); }

bool WpSlabRelease(const void* p) {
  Block* b = p ? blockOf(p) : nullptr;
  if (!b) return false;
#if WP_SLAB_CHECKED
  char* c = const_cast<char*>(static_cast<const char*>(p));
  size_t size;
  ASAN_UNPOISON_MEMORY_REGION(c - kGuard, kGuard);
  std::memcpy(&size, c - kGuard, sizeof size);
  if (size == kReleased) {
    std::fprintf(stderr, "bead storage %p released twice\n", p);
    std::abort();
  }
  std::memcpy(c - kGuard, &kReleased, sizeof kReleased);
  ASAN_POISON_MEMORY_REGION(c - kGuard, kGuard + size);
#endif
  if (--b->live == 0) dropBlock(slab(), b);
  return true;
}

size_t WpSlabBlockCount() { return slab().blocks.size(); }
