// Layout record management. Child arrays are reallocated in place, so after every
// resize the one helper of that level rewrites the back pointers of the children
// below it; nothing else stores a child's address across a resize.
#include "fmutils.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "fmmain.h"
#include "fmpage.h"
#include "fmpagenum.h"
#include "dsfonts.h"
#include "fmwork.h"
#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"

const char* const linestatusnames[14] = {"ERR",     "STOP",    "CONT",     "MORE",     "DOC_END",
                                         "FRM_END", "SECT",    "PG_BRK",   "COL_BRK",  "ROW_STRT",
                                         "ROW_END", "CELL_END", "FTNOT_END", "HDRFTR_END"};
const char* const gobtypenames[28] = {
    "TEXT",       "LEFT_TAB",   "RIGHT_TAB", "CENTER_TAB", "DECIMAL_TAB", "BITMAP",    "PILCRO",
    "LEFT_BRDR",  "RIGHT_BRDR", "TOP_BRDR",  "BOTTOM_BRDR", "HORIZ_BRDR", "SHADING",   "BUTTON",
    "PAGE_BRK",   "SECT_BRK",   "COL_BRK",   "FRAME_ANCH", "EQN",         "EVAL_FLD",  "NEWLINE",
    "CHNG_BAR",   "CHNG_DEL",   "CHNG_ADD",  "ERROR",      "FLD_STRT",    "FLD_SPLIT", "FLD_END"};

bool gIncrementalQuickFormat = false;
bool gIncrementalBackgroundFormat = false;


namespace {

// Grows or shrinks a child array by n elements at `at` (n < 0 removes), zeroing
// new elements; frees the array when it becomes empty. Arrays grow by half again
// their size (to four at least) when their block is full, so that lines and gobs
// added one at a time move (and have their back pointers rewritten) only now and
// then; removing keeps the block.
// The gob arrays of cleaned lines and the line arrays of cleaned urects wait in the
// instance's font table for the next ones, as C-library blocks of the instance's
// task: a block another task has taken over is freed, never kept, and while the
// heap check guards blocks nothing is kept.
template <class T>
FmSpareArrays* sparesFor(FmFontTable* t) {
  if (!t) return nullptr;
  if constexpr (std::is_same_v<T, FmGob>) return &t->spareGobArrays;
  if constexpr (std::is_same_v<T, FmLine>) return &t->spareLineArrays;
  return nullptr;
}

// Clears one record: every line and gob laid is cleared once.
template <class T>
[[gnu::always_inline]] inline void clearRecord(T* record) {
  std::memset(static_cast<void*>(record), 0, sizeof(T));
}

// The least number of children a child array grows to.
constexpr size_t kLeastArray = 4;

// What giving blocks back looks up once for all the blocks of a urect: where kept
// blocks wait (none while the heap check guards blocks) and the task that must own
// a block for it to be kept.
struct Keeper {
  FmFontTable* table;
  int task;
  explicit Keeper(WPX* wp)
      : table(KvTaskMemGuards() ? nullptr : wp->fontTable), task(wp->task ? wp->task : kvRunningTask) {}
};

template <class T>
void releaseArray(WPX* wp, const Keeper& keep, T* array) {
  if (!array) return;
  FmSpareArrays* spares = sparesFor<T>(keep.table);
  // An array below the least a new one takes (a copy's, made to its size) would
  // only stand in the way of those looked at.
  const size_t size = spares && spares->count < FmSpareArrays::kMax ? FmBlockSize(array) : 0;
  if (size >= kLeastArray * sizeof(T) && KvOwnerOfThisMemory(array) == keep.task) {
    spares->sizes[spares->count] = size;
    spares->blocks[spares->count++] = array;
    return;
  }
  FmFree(wp, array);
}

template <class T>
void releaseArray(WPX* wp, T* array) {
  if (array) releaseArray(wp, Keeper(wp), array);
}

// The largest of the latest kept arrays, when it holds `need` bytes, or none:
// only the last few are looked at, so that an array growing past the size of
// those kept (most are the size of a line's first gobs) does not look through
// them all. The largest, because an array that grows moves, and a urect's lines
// moving have every gob's back pointer rewritten: a page's urect taking the
// array of the short one laid last on the page before grew it several times.
template <class T>
T* takeSpareArray(WPX* wp, size_t need) {
  FmSpareArrays* spares = sparesFor<T>(wp->fontTable);
  if (!spares) return nullptr;
  constexpr int kLooked = 8;
  int best = -1;
  for (int i = spares->count - 1; i >= 0 && i >= spares->count - kLooked; --i)
    if (spares->sizes[i] >= need && (best < 0 || spares->sizes[i] > spares->sizes[best])) best = i;
  if (best < 0) return nullptr;
  void* block = spares->blocks[best];
  --spares->count;
  spares->blocks[best] = spares->blocks[spares->count];
  spares->sizes[best] = spares->sizes[spares->count];
  return static_cast<T*>(block);
}

template <class T>
T* grownArray(WPX* wp, T* array, int old, size_t size) {
  if (T* spare = takeSpareArray<T>(wp, size)) {
    if (array) {
      std::memcpy(static_cast<void*>(spare), array, size_t(old) * sizeof(T));
      releaseArray(wp, array);
    }
    return spare;
  }
  return static_cast<T*>(FmResize(wp, array, size));
}

template <class T>
[[gnu::noinline]] T* resizeAtMoving(WPX* wp, T*& array, int32_t& count, int at, int n, bool clear) {
  const int old = count, now = old + n;
  if (now <= 0) {
    releaseArray(wp, array);
    array = nullptr;
    count = 0;
    return nullptr;
  }
  if (n > 0) {
    const size_t need = size_t(now) * sizeof(T);
    if (!array || FmBlockSize(array) < need)
      array = grownArray(wp, array, old, std::max({need, size_t(old + old / 2) * sizeof(T), kLeastArray * sizeof(T)}));
    if (old > at) std::memmove(array + at + n, array + at, size_t(old - at) * sizeof(T));
    if (clear) std::memset(static_cast<void*>(array + at), 0, size_t(n) * sizeof(T));
  } else {
    std::memmove(array + at, array + at - n, size_t(old - at + n) * sizeof(T));
  }
  count = now;
  return array + at;
}

template <class T>
T* resizeAt(WPX* wp, T*& array, int32_t& count, int at, int n, bool clear = true) {
  // A line's first gobs (and a urect's first lines) mostly go into a kept array.
  if (!array && n > 0) {
    if (T* spare = takeSpareArray<T>(wp, std::max(size_t(n), kLeastArray) * sizeof(T))) {
      array = spare;
      if (clear) std::memset(static_cast<void*>(array), 0, size_t(n) * sizeof(T));
      count = n;
      return array;
    }
  }
  // Children added at the end of a block with room for them, as lines and gobs
  // mostly are, only need clearing.
  if (n > 0 && at == count && array && FmBlockSize(array) >= size_t(count + n) * sizeof(T)) {
    T* added = array + at;
    if (clear) std::memset(static_cast<void*>(added), 0, size_t(n) * sizeof(T));
    count += n;
    return added;
  }
  return resizeAtMoving(wp, array, count, at, n, clear);
}

// The gob store. The gob arrays of the lines of urects are cut one after another
// from large chunks instead of taking a heap block each: a line's array is cut in
// a few instructions and mostly grows in place, the line laid last being its
// chunk's last cut, and giving it back frees nothing. A chunk counts the arrays
// cut from it: when the last comes back the font table's current chunk starts
// again from its beginning, any other is freed. The line cache takes over a
// line's array with the line, holding its chunk. Lines outside urects (and every
// line while the heap check guards blocks, so that it sees each array) take heap
// blocks of their own.
}  // namespace

struct FmGobChunk {
  int32_t live;  // arrays cut and not given back
  int32_t task;  // the task owning the chunk's block
  bool current;  // the font table's chunk, which new arrays are cut from
  size_t used;   // bytes cut from the room after this header
  size_t room;
};

namespace {

// Before each array in a chunk: its chunk and how many gobs it holds.
struct StoredArray {
  FmGobChunk* chunk;
  size_t capacity;
};
// A chunk's block comes from malloc, sixteen-byte aligned; with its header, each
// array's header and each gob a whole number of sixteen-byte blocks, every gob cut
// from a chunk starts on such a boundary and none of its sixteen-byte stores
// crosses a cache line.
static_assert(sizeof(FmGobChunk) % 16 == 0 && sizeof(StoredArray) % 16 == 0 && sizeof(FmGob) % 16 == 0);

// Room for the gob arrays of a page of plain lines or several justified ones: a
// line growing past its chunk's end is copied whole into the next chunk, so a
// chunk holds a few lines' pieces; yet a small chunk empties soon after the lines
// cut from it go, and a later one takes its memory while the processor's cache
// still holds it, where the lines the line cache keeps would hold a large one,
// and the lines cut after them fresh memory.
constexpr size_t kChunkRoom = 32 * 1024 - sizeof(FmGobChunk) - 64;

char* chunkRoom(FmGobChunk* c) { return reinterpret_cast<char*>(c + 1); }
const char* chunkRoom(const FmGobChunk* c) { return reinterpret_cast<const char*>(c + 1); }
StoredArray* storedOf(FmGob* array) { return reinterpret_cast<StoredArray*>(array) - 1; }
constexpr size_t storedBytes(size_t gobs) { return sizeof(StoredArray) + gobs * sizeof(FmGob); }
bool storeServes(WPX* wp, const FmLine* line) { return line->urect && wp->fontTable && !KvTaskMemGuards(); }

void letGo(WPX* wp, FmGobChunk* c) {
  c->current = false;
  if (c->live == 0) FmFree(wp, c);
}

int taskOf(WPX* wp) { return wp->task ? wp->task : kvRunningTask; }

// The chunk when it has `need` bytes left for the instance's task, or none.
FmGobChunk* withRoom(WPX* wp, FmGobChunk* c, size_t need) {
  return c && c->room - c->used >= need && c->task == taskOf(wp) ? c : nullptr;
}
FmGobChunk* chunkWithRoom(WPX* wp, size_t need) { return withRoom(wp, wp->fontTable->gobChunk, need); }

// A new current chunk of `room` bytes at least in place of the current one of
// `slot`, its cuts starting `first` bytes into its room.
FmGobChunk* freshChunk(WPX* wp, FmGobChunk*& slot, size_t room, size_t first) {
  if (slot) letGo(wp, slot);
  auto* c = static_cast<FmGobChunk*>(FmResize(wp, nullptr, sizeof(FmGobChunk) + room));
  *c = FmGobChunk{0, taskOf(wp), true, first, room};
  slot = c;
  return c;
}

StoredArray* cut(FmGobChunk* c, size_t capacity) {
  auto* s = reinterpret_cast<StoredArray*>(chunkRoom(c) + c->used);
  s->chunk = c;
  s->capacity = capacity;
  c->used += storedBytes(capacity);
  ++c->live;
  return s;
}

// An array of `capacity` gobs, not cleared, cut from the current chunk or from a
// new one when that has no room left or belongs to another task.
FmGob* storeTake(WPX* wp, size_t capacity) {
  const size_t need = storedBytes(capacity);
  FmGobChunk* c = chunkWithRoom(wp, need);
  if (!c) c = freshChunk(wp, wp->fontTable->gobChunk, std::max(kChunkRoom, need), 0);
  return reinterpret_cast<FmGob*>(cut(c, capacity) + 1);
}

// Whether the last cut of the current chunk is this array and the chunk has
// `more` bytes left for it to grow into.
bool growsInPlace(const StoredArray* s, const FmGob* array, size_t more) {
  const FmGobChunk* c = s->chunk;
  return c->current && reinterpret_cast<const char*>(array + s->capacity) == chunkRoom(c) + c->used &&
         c->room - c->used >= more;
}

// One cleared gob after the line's last, without a call, when the line's stored
// array has room or grows in place, or when the line's first gob is cut from the
// current chunk; otherwise none.
[[gnu::always_inline]] inline FmGob* appendedStoredGob(WPX* wp, FmLine* line) {
  FmGob* array = line->gobs;
  const int old = line->numGobs;
  if (array) {
    if (!line->gobsInStore) return nullptr;
    StoredArray* s = storedOf(array);
    if (s->capacity <= size_t(old)) {
      if (!growsInPlace(s, array, sizeof(FmGob))) return nullptr;
      s->chunk->used += sizeof(FmGob);
      ++s->capacity;
    }
  } else {
    if (!line->urect || !wp->fontTable || KvTaskMemGuards()) return nullptr;
    FmGobChunk* c = chunkWithRoom(wp, storedBytes(1));
    if (!c) return nullptr;
    array = reinterpret_cast<FmGob*>(cut(c, 1) + 1);
    line->gobs = array;
    line->gobsInStore = 1;
  }
  FmGob* g = array + old;
  clearRecord(g);
  g->line = line;
  line->numGobs = old + 1;
  return g;
}

void storeGive(WPX* wp, FmGob* array) {
  StoredArray* s = storedOf(array);
  FmGobChunk* c = s->chunk;
  // The last cut goes back to the room: a line laid again, or the page's last.
  if (reinterpret_cast<char*>(array + s->capacity) == chunkRoom(c) + c->used) c->used -= storedBytes(s->capacity);
  if (--c->live > 0) return;
  if (c->current) c->used = 0;
  else FmFree(wp, c);
}

// The line's stored array with room for `now` gobs: grown in place when it is its
// chunk's last cut and the chunk has room, else moved to a new cut (or a heap
// block, when the store no longer serves the line).
FmGob* storedGrown(WPX* wp, FmLine* line, size_t now) {
  FmGob* array = line->gobs;
  StoredArray* s = storedOf(array);
  const size_t more = (now - s->capacity) * sizeof(FmGob);
  if (growsInPlace(s, array, more)) {
    s->chunk->used += more;
    s->capacity = now;
    return array;
  }
  const size_t old = size_t(line->numGobs), capacity = std::max(now, old + old / 2);
  FmGob* moved;
  if (storeServes(wp, line)) {
    moved = storeTake(wp, capacity);
  } else {
    moved = static_cast<FmGob*>(FmResize(wp, nullptr, capacity * sizeof(FmGob)));
    line->gobsInStore = 0;
  }
  std::memcpy(static_cast<void*>(moved), array, old * sizeof(FmGob));
  storeGive(wp, array);
  return moved;
}

// Room for n gobs at `at` in the line's array, those from `at` on moved up; the
// new ones cleared when asked. The first of them.
FmGob* openGobs(WPX* wp, FmLine* line, int at, int n, bool clear) {
  if (line->gobs ? !line->gobsInStore : !storeServes(wp, line)) {
    line->gobsInStore = 0;
    return resizeAt(wp, line->gobs, line->numGobs, at, n, clear);
  }
  const int old = line->numGobs;
  const size_t now = size_t(old + n);
  FmGob* array = line->gobs;
  if (!array) {
    array = storeTake(wp, now);
    line->gobsInStore = 1;
  } else if (storedOf(array)->capacity < now) {
    array = storedGrown(wp, line, now);
  }
  if (old > at) std::memmove(static_cast<void*>(array + at + n), array + at, size_t(old - at) * sizeof(FmGob));
  if (clear) std::memset(static_cast<void*>(array + at), 0, size_t(n) * sizeof(FmGob));
  line->gobs = array;
  line->numGobs = int32_t(now);
  return array + at;
}

void releaseGobArray(WPX* wp, const Keeper& keep, FmLine* line) {
  if (line->gobsInStore) {
    if (line->gobs) storeGive(wp, line->gobs);
  } else {
    releaseArray(wp, keep, line->gobs);
  }
  line->gobs = nullptr;
  line->gobsInStore = 0;
}

// The text store. Gobs' texts are cut one after another from chunks as the gob
// arrays are, instead of taking a heap block each: a text is cut in a few
// instructions, the texts of a page lie together, and giving one back frees
// nothing and looks nothing up. A text is told from a heap block by its address:
// each lies eight bytes past a sixteen-byte boundary, where the heap puts none.
// The chunk counts its texts as the gob store's chunks count arrays. Texts too
// long for the store, and every text while the heap check guards blocks (so that
// it sees each), take heap blocks of their own.
static_assert(alignof(std::max_align_t) >= 16, "heap blocks start on sixteen-byte boundaries");
constexpr size_t kTextFirst = 8;           // the first text's header, in a chunk's room
constexpr size_t kLargestStoredText = 512;  // bytes
constexpr size_t kTextChunkRoom = kChunkRoom;

bool isStoredText(const char* text) { return reinterpret_cast<uintptr_t>(text) & 8; }
StoredArray* storedOf(char* text) { return reinterpret_cast<StoredArray*>(text) - 1; }
// A text's header and room, a whole number of sixteen-byte blocks.
constexpr size_t textCapacity(size_t size) { return (std::max(size, size_t(1)) + 15) & ~size_t(15); }

char* takeText(WPX* wp, FmFontTable* t, size_t size) {
  const size_t capacity = textCapacity(size), need = sizeof(StoredArray) + capacity;
  FmGobChunk* c = withRoom(wp, t->textChunk, need);
  if (!c) c = freshChunk(wp, t->textChunk, kTextChunkRoom, kTextFirst);
  auto* s = reinterpret_cast<StoredArray*>(chunkRoom(c) + c->used);
  s->chunk = c;
  s->capacity = capacity;
  c->used += need;
  ++c->live;
  return reinterpret_cast<char*>(s + 1);
}

void giveText(WPX* wp, char* text) {
  StoredArray* s = storedOf(text);
  FmGobChunk* c = s->chunk;
  // The last cut goes back to the room: a fitted text its gob did not take.
  if (text + s->capacity == chunkRoom(c) + c->used) c->used -= sizeof(StoredArray) + s->capacity;
  if (--c->live > 0) return;
  if (c->current) c->used = kTextFirst;
  else FmFree(wp, c);
}

// Inline where lines are cleaned: most gobs own their text and nothing else.
inline void releaseGobText(WPX* wp, char* text) {
  if (isStoredText(text)) giveText(wp, text);
  else FmFree(wp, text);
}

void copyGob(WPX* wp, const FmGob& s, FmGob& d, FmLine* line) {
  d = s;
  d.line = line;
  d.text = FmGobTextDup(wp, s.text);
  d.textBorrowed = 0;
  d.piecesAfter = 0;
  if (s.tabStop) {
    d.tabStop = static_cast<WpTabStop*>(FmAlloc(wp, sizeof(WpTabStop)));
    *d.tabStop = *s.tabStop;
  }
  if (s.numMisspells > 0 && s.misspells) {
    d.misspells = static_cast<int32_t*>(FmAlloc(wp, size_t(s.numMisspells) * 2 * sizeof(int32_t)));
    std::memcpy(d.misspells, s.misspells, size_t(s.numMisspells) * 2 * sizeof(int32_t));
  } else {
    d.misspells = nullptr;
    d.numMisspells = 0;
    d.spellWord = 0;
  }
  d.dsWord = 0;
  d.dsPtr = nullptr;
  d.gobFlags &= uint8_t(~FM_GOB_STRETCHABLE);
}

void moveGobs(FmLine* l, int dx, int dy) {
  for (int g = 0; g < l->numGobs; ++g) {
    l->gobs[g].x += dx;
    l->gobs[g].y += dy;
  }
}

void moveURect(FmURect* u, int dx, int dy) {
  u->x += dx;
  u->y += dy;
  for (int i = 0; i < u->numLines; ++i) {
    u->lines[i].x += dx;
    u->lines[i].y += dy;
    moveGobs(&u->lines[i], dx, dy);
  }
}

bool validPage(const FmPage* p) { return p && p->numRects > 0; }

FmRect* rectAt(FmPage* page, int i, int kind) {
  if (!page || i < 0 || i >= page->numRects) return nullptr;
  FmRect* r = &page->rects[i];
  return FmRectKindOf(r) == kind ? r : nullptr;
}

// Where the rect of a kind goes in the page's order.
int insertPlace(const FmPage* p, int kind) {
  const int fn = p->numFootnoteRects, ed = p->numEndDocRects, bar = p->numBarRects, fr = p->numFrameRects;
  switch (kind) {
    case FM_FOOTNOTE_RECT: return fn;
    case FM_ENDDOC_RECT: return fn + ed;
    case FM_BAR_RECT: return fn + ed + bar;
    case FM_FRAME_RECT: return fn + ed + bar + fr;
    case FM_HEADER_RECT: return fn + ed + bar + fr;
    case FM_FOOTER_RECT: return fn + ed + bar + fr + (FmPageHasHeader(p) ? 1 : 0);
    default: return p->numRects;
  }
}

FmRect* addRectOfKind(WPX* wp, FmPage* page, int at, int kind, int bead) {
  FmRect* r = FmInsertRects(wp, page, at, 1);
  r->flags = uint8_t(kind);
  r->bead = bead;
  switch (kind) {
    case FM_FOOTNOTE_RECT: ++page->numFootnoteRects; break;
    case FM_ENDDOC_RECT: ++page->numEndDocRects; break;
    case FM_BAR_RECT: ++page->numBarRects; break;
    case FM_FRAME_RECT: ++page->numFrameRects; break;
    case FM_HEADER_RECT: page->flags |= FM_PAGE_HASHEADER; break;
    case FM_FOOTER_RECT: page->flags |= FM_PAGE_HASFOOTER; break;
    default: break;
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Copies.

void FmCopyPage(WPX* wp, const FmPage* src, FmPage* dst) {
  if (!src || !dst || src == dst) return;
  const uint8_t keep = dst->status & FM_PAGE_DISPLAYCOPY;
  FmCleanPage(wp, dst);
  *dst = *src;
  dst->status = uint8_t((src->status & ~FM_PAGE_DISPLAYCOPY) | keep);
  dst->dsWords[0] = dst->dsWords[1] = dst->dsWords[2] = 0;
  dst->dsRegions = dst->dsBorders = nullptr;
  dst->rects = nullptr;
  dst->numRects = 0;
  FmCopyRects(wp, src, dst);
}

void FmCopyRects(WPX* wp, const FmPage* src, FmPage* dst) {
  dst->numRects = src->numRects;
  dst->rects = src->numRects ? static_cast<FmRect*>(FmAlloc(wp, size_t(src->numRects) * sizeof(FmRect))) : nullptr;
  for (int i = 0; i < src->numRects; ++i) {
    dst->rects[i] = src->rects[i];
    dst->rects[i].page = dst;
    dst->rects[i].plainStartBead = 0;
    dst->rects[i].urects = nullptr;
    dst->rects[i].numURects = 0;
    dst->rects[i].rowCut = dst->rects[i].rowResumed = FmRowCut{};
    FmCopyRowCut(wp, &src->rects[i].rowCut, &dst->rects[i].rowCut);
    FmCopyRowCut(wp, &src->rects[i].rowResumed, &dst->rects[i].rowResumed);
    FmCopyURects(wp, &src->rects[i], &dst->rects[i]);
  }
}

void FmCopyURects(WPX* wp, const FmRect* src, FmRect* dst) {
  dst->numURects = src->numURects;
  dst->urects = src->numURects ? static_cast<FmURect*>(FmAlloc(wp, size_t(src->numURects) * sizeof(FmURect))) : nullptr;
  for (int i = 0; i < src->numURects; ++i) {
    dst->urects[i] = src->urects[i];
    dst->urects[i].rect = dst;
    FmSetURectLines(&dst->urects[i], nullptr);
    dst->urects[i].numLines = 0;
    FmCopyLines(wp, &src->urects[i], &dst->urects[i]);
  }
}

void FmCopyLines(WPX* wp, const FmURect* src, FmURect* dst) {
  dst->numLines = src->numLines;
  FmSetURectLines(dst, src->numLines ? static_cast<FmLine*>(FmAlloc(wp, size_t(src->numLines) * sizeof(FmLine))) : nullptr);
  for (int i = 0; i < src->numLines; ++i) {
    dst->lines[i].urect = dst;
    FmCopyLine(wp, &src->lines[i], &dst->lines[i]);
  }
}

void FmCopyLine(WPX* wp, const FmLine* src, FmLine* dst) {
  if (!src || !dst || src == dst) return;
  FmCleanLine(wp, dst);
  FmURect* back = dst->urect;
  *dst = *src;
  dst->urect = back;
  dst->gobsInStore = 0;
  dst->gobs = src->numGobs ? static_cast<FmGob*>(FmAlloc(wp, size_t(src->numGobs) * sizeof(FmGob))) : nullptr;
  for (int g = 0; g < src->numGobs; ++g) copyGob(wp, src->gobs[g], dst->gobs[g], dst);
}

void FmCopySpellInfo(WPX* wp, const FmLine* src, FmLine* dst) {
  if (!src || !dst || src->numGobs != dst->numGobs) return;
  for (int g = 0; g < src->numGobs; ++g) {
    const FmGob& s = src->gobs[g];
    FmGob& d = dst->gobs[g];
    if (s.kind != FM_TEXT || d.kind != FM_TEXT) continue;
    if (!s.text || !d.text) return;
    FmCleanMisspellInfo(wp, &d);
    if (s.numMisspells > 0) {
      FmGobTakesBlocks(&d);
      d.misspells = static_cast<int32_t*>(FmAlloc(wp, size_t(s.numMisspells) * 2 * sizeof(int32_t)));
      std::memcpy(d.misspells, s.misspells, size_t(s.numMisspells) * 2 * sizeof(int32_t));
      d.numMisspells = s.numMisspells;
      d.spellWord = s.spellWord;
    }
  }
}

// ---------------------------------------------------------------------------
// Releasing.

void FmCleanMisspellInfo(WPX* wp, FmGob* gob) {
  if (!gob) return;
  FmFree(wp, gob->misspells);
  gob->misspells = nullptr;
  gob->numMisspells = 0;
}

char* FmAllocGobText(WPX* wp, size_t size) {
  FmFontTable* t = wp->fontTable;
  if (!t || size > kLargestStoredText || KvTaskMemGuards())
    return static_cast<char*>(FmResize(wp, nullptr, size ? size : 1));
  return takeText(wp, t, size);
}

size_t FmGobTextRoom(const char* text) {
  if (!text) return 0;
  return isStoredText(text) ? storedOf(const_cast<char*>(text))->capacity : FmBlockSize(text);
}

char* FmGrowGobText(WPX* wp, char* text, size_t size) {
  if (!text || !isStoredText(text)) return static_cast<char*>(FmResize(wp, text, size));
  const size_t had = storedOf(text)->capacity;
  if (had >= size) return text;
  char* grown = FmAllocGobText(wp, size);
  std::memcpy(grown, text, had);
  giveText(wp, text);
  return grown;
}

void FmFreeGobText(WPX* wp, char* text) {
  if (text) releaseGobText(wp, text);
}

char* FmGobTextDup(WPX* wp, const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* copy = FmAllocGobText(wp, n);
  std::memcpy(copy, text, n);
  return copy;
}

namespace {

// The blocks a gob owns, given back; most gobs own no more than their text, and
// their empty fields are not handed to the heap.
void releaseGobBlocks(WPX* wp, FmGob* gob) {
  if (!gob->textBorrowed && gob->text) releaseGobText(wp, gob->text);
  if (gob->misspells) FmFree(wp, gob->misspells);
  if (gob->tabStop) FmFree(wp, gob->tabStop);
  if (gob->dsPtr) FmFree(wp, gob->dsPtr);
}

}  // namespace

void FmCleanGob(WPX* wp, FmGob* gob) {
  if (!gob) return;
  releaseGobBlocks(wp, gob);
  gob->text = nullptr;
  gob->textBorrowed = 0;
  gob->piecesAfter = 0;
  gob->misspells = nullptr;
  gob->numMisspells = 0;
  gob->tabStop = nullptr;
  gob->dsPtr = nullptr;
  gob->dsWord = 0;
  gob->gobFlags &= uint8_t(~FM_GOB_STRETCHABLE);
}

namespace {

// Inline in the urect's loop, where every line of a page goes.
[[gnu::always_inline]] inline void cleanLine(WPX* wp, const Keeper& keep, FmLine* line) {
  // A line still to be laid (as every line is when it is laid) never goes into the cache.
  if (!(line->flags & FM_LINE_DIRTY) && wp->lineCache && wp->lineCache->on) FmAddLineToCache(wp, line);
  // The array goes too, so its gobs give back their blocks without being reset.
  // Most gobs of a justified line own nothing at all: they are passed over here.
  // Giving blocks back leaves the line's array as it is: its bounds are read once.
  // The pieces that borrow a gob's text are passed over unread (FmGob::piecesAfter).
  for (FmGob *gob = line->gobs, *end = gob + line->numGobs; gob < end; gob += 1 + gob->piecesAfter) {
    // One test for the three blocks most gobs lack.
    if (reinterpret_cast<uintptr_t>(gob->misspells) | reinterpret_cast<uintptr_t>(gob->tabStop) |
        reinterpret_cast<uintptr_t>(gob->dsPtr))
      releaseGobBlocks(wp, gob);
    else if (!gob->textBorrowed && gob->text) releaseGobText(wp, gob->text);
  }
  releaseGobArray(wp, keep, line);
  line->numGobs = 0;
}

}  // namespace

void FmReleaseGobArray(WPX* wp, FmLine* line) {
  if (line && line->gobs) releaseGobArray(wp, Keeper(wp), line);
}

void FmLetGoGobChunk(WPX* wp) {
  FmFontTable* t = wp->fontTable;
  if (!t) return;
  for (FmGobChunk** slot : {&t->gobChunk, &t->textChunk}) {
    if (*slot) letGo(wp, *slot);
    *slot = nullptr;
  }
}

void FmCleanHeldLine(WPX* wp, FmLine* line) { cleanLine(wp, Keeper(wp), line); }

void FmCleanURect(WPX* wp, FmURect* urect) {
  if (!urect) return;
  const Keeper keep(wp);
  for (int i = 0; i < urect->numLines; ++i) cleanLine(wp, keep, &urect->lines[i]);
  releaseArray(wp, keep, urect->lines);
  FmSetURectLines(urect, nullptr);
  urect->numLines = 0;
  urect->heightUsed = 0;
}

void FmCleanRect(WPX* wp, FmRect* rect) {
  if (!rect) return;
  for (int i = 0; i < rect->numURects; ++i) FmCleanURect(wp, &rect->urects[i]);
  FmFree(wp, rect->urects);
  rect->urects = nullptr;
  rect->numURects = 0;
}

void FmFreeRowCut(WPX* wp, FmRowCut* cut) {
  FmFree(wp, cut->at);
  *cut = FmRowCut{};
}

void FmCopyRowCut(WPX* wp, const FmRowCut* src, FmRowCut* dst) {
  FmFreeRowCut(wp, dst);
  if (!src->row || src->numCells < 1) return;
  dst->row = src->row;
  dst->numCells = src->numCells;
  dst->next = src->next;
  dst->at = static_cast<WpLoc*>(FmAlloc(wp, size_t(src->numCells) * sizeof(WpLoc)));
  std::copy(src->at, src->at + src->numCells, dst->at);
}

void FmFreeRowCuts(WPX* wp, FmRect* rect) {
  FmFreeRowCut(wp, &rect->rowCut);
  FmFreeRowCut(wp, &rect->rowResumed);
}

void FmCleanAllRects(WPX* wp, FmPage* page) {
  if (!page) return;
  FmFree(wp, page->dsRegions);
  FmFree(wp, page->dsBorders);
  page->dsRegions = page->dsBorders = nullptr;
  for (int i = 0; i < page->numRects; ++i) FmCleanRect(wp, &page->rects[i]);
}

void FmCleanPage(WPX* wp, FmPage* page) {
  if (!page) return;
  FmCleanAllRects(wp, page);
  for (int i = 0; i < page->numRects; ++i) FmFreeRowCuts(wp, &page->rects[i]);
  FmFree(wp, page->rects);
  page->rects = nullptr;
  page->numRects = page->numFootnoteRects = page->numEndDocRects = page->numBarRects = page->numFrameRects = 0;
  page->flags &= uint8_t(~(FM_PAGE_HASHEADER | FM_PAGE_HASFOOTER));
  page->cutRowBead = page->cutRowAbove = 0;
}

void FmDestroyAllPages(WPX* wp, FmPage** pages, int32_t* numPages) {
  if (!pages || !numPages) return;
  for (int i = 0; i < *numPages; ++i) FmCleanPage(wp, &(*pages)[i]);
  FmFree(wp, *pages);
  *pages = nullptr;
  *numPages = 0;
}

// ---------------------------------------------------------------------------
// Back pointers.

void FmUpdateLineBackPtrs(WPX*, FmURect* urect) {
  for (int i = 0; i < urect->numLines; ++i) {
    FmLine& l = urect->lines[i];
    for (int g = 0; g < l.numGobs; ++g) l.gobs[g].line = &l;
  }
}

void FmUpdateURectBackPtrs(WPX* wp, FmRect* rect) {
  for (int i = 0; i < rect->numURects; ++i) {
    FmURect& u = rect->urects[i];
    for (int k = 0; k < u.numLines; ++k) u.lines[k].urect = &u;
    FmUpdateLineBackPtrs(wp, &u);
  }
}

void FmUpdateRectBackPtrs(WPX* wp, FmPage* page) {
  for (int i = 0; i < page->numRects; ++i) {
    FmRect& r = page->rects[i];
    r.page = page;
    for (int k = 0; k < r.numURects; ++k) r.urects[k].rect = &r;
    FmUpdateURectBackPtrs(wp, &r);
  }
}

// ---------------------------------------------------------------------------
// Inserting and removing.

namespace {

// The back pointers below the children from `from` on.
void rectBackPtrs(FmPage* page, int from) {
  for (int i = from; i < page->numRects; ++i) {
    FmRect& r = page->rects[i];
    r.page = page;
    for (int k = 0; k < r.numURects; ++k) r.urects[k].rect = &r;
  }
}

void urectBackPtrs(FmRect* rect, int from) {
  for (int i = from; i < rect->numURects; ++i) {
    FmURect& u = rect->urects[i];
    u.rect = rect;
    for (int k = 0; k < u.numLines; ++k) u.lines[k].urect = &u;
  }
}

void lineBackPtrs(FmURect* urect, int from) {
  for (int i = from; i < urect->numLines; ++i) {
    FmLine& l = urect->lines[i];
    l.urect = urect;
    for (int g = 0; g < l.numGobs; ++g) l.gobs[g].line = &l;
  }
}

void gobBackPtrs(FmLine* line, int from) {
  for (int g = from; g < line->numGobs; ++g) line->gobs[g].line = line;
}

}  // namespace

// Children before the place of an insertion or removal stay where they were unless
// the array moved; only those after it (or all, after a move) are pointed at again.

FmRect* FmInsertRects(WPX* wp, FmPage* page, int at, int n) {
  if (!page || n < 1) return nullptr;
  at = std::clamp(at, 0, int(page->numRects));
  const FmRect* before = page->rects;
  FmRect* first = resizeAt(wp, page->rects, page->numRects, at, n);
  rectBackPtrs(page, page->rects == before ? at : 0);
  return first;
}

FmURect* FmInsertURects(WPX* wp, FmRect* rect, int at, int n) {
  if (!rect || n < 1) return nullptr;
  at = std::clamp(at, 0, int(rect->numURects));
  const FmURect* before = rect->urects;
  FmURect* first = resizeAt(wp, rect->urects, rect->numURects, at, n);
  urectBackPtrs(rect, rect->urects == before ? at : 0);
  return first;
}

namespace {

// The general cases of inserting, out of line so that the common ones below take
// few registers.
[[gnu::noinline]] FmLine* insertLines(WPX* wp, FmURect* urect, int at, int n) {
  at = std::clamp(at, 0, int(urect->numLines));
  const FmLine* before = urect->lines;
  FmLine* first = resizeAt(wp, urect->lines, urect->numLines, at, n);
  FmSetURectLines(urect, urect->lines);  // it may have grown in place
  lineBackPtrs(urect, urect->lines == before ? at : 0);
  return first;
}

[[gnu::noinline]] FmGob* insertGobs(WPX* wp, FmLine* line, int at, int n) {
  at = std::clamp(at, 0, int(line->numGobs));
  FmEndPiecesAt(line, at);
  const FmGob* before = line->gobs;
  FmGob* first = openGobs(wp, line, at, n, true);
  gobBackPtrs(line, line->gobs == before ? at : 0);
  return first;
}

}  // namespace

FmLine* FmInsertLines(WPX* wp, FmURect* urect, int at, int n) {
  if (!urect || n < 1) return nullptr;
  // One line after the last in a block with room for it, as a urect's lines are
  // laid: nothing moves.
  const int old = urect->numLines;
  if (n == 1 && at >= old && urect->lines && urect->linesRoom > old) {
    FmLine* l = urect->lines + old;
    clearRecord(l);
    l->urect = urect;
    urect->numLines = old + 1;
    return l;
  }
  return insertLines(wp, urect, at, n);
}

void FmEndPiecesAt(FmLine* line, int at) {
  // The run's first is the nearest gob before `at` that owns its text: every gob
  // of a run borrows it.
  for (int i = std::min(at, int(line->numGobs)) - 1; i >= 0; --i) {
    FmGob& g = line->gobs[i];
    if (g.textBorrowed) continue;
    if (i + g.piecesAfter >= at) g.piecesAfter = uint8_t(at - 1 - i);
    return;
  }
}

void FmGobTakesBlocks(FmGob* gob) {
  if (!gob || !gob->textBorrowed || !gob->line) return;
  FmLine* line = gob->line;
  const ptrdiff_t i = gob - line->gobs;
  if (i >= 0 && i < line->numGobs) FmEndPiecesAt(line, int(i));
}

FmGob* FmInsertGobs(WPX* wp, FmLine* line, int at, int n) {
  if (!line || n < 1) return nullptr;
  if (n == 1 && at >= line->numGobs)
    if (FmGob* g = appendedStoredGob(wp, line)) return g;
  return insertGobs(wp, line, at, n);
}

FmGob* FmAppendGobsUncleared(WPX* wp, FmLine* line, int n) {
  if (!line || n < 1) return nullptr;
  const FmGob* before = line->gobs;
  const int at = line->numGobs;
  FmGob* first = openGobs(wp, line, at, n, false);
  if (line->gobs != before) gobBackPtrs(line, 0);
  return first;
}

void FmDestroyRects(WPX* wp, FmPage* page, int at, int n) {
  if (!page || n < 1 || at < 0 || at + n > page->numRects) return;
  for (int i = at; i < at + n; ++i) {
    FmRect* r = &page->rects[i];
    switch (FmRectKindOf(r)) {
      case FM_FOOTNOTE_RECT: --page->numFootnoteRects; break;
      case FM_ENDDOC_RECT: --page->numEndDocRects; break;
      case FM_BAR_RECT: --page->numBarRects; break;
      case FM_FRAME_RECT: --page->numFrameRects; break;
      case FM_HEADER_RECT: page->flags &= uint8_t(~FM_PAGE_HASHEADER); break;
      case FM_FOOTER_RECT: page->flags &= uint8_t(~FM_PAGE_HASFOOTER); break;
      default: break;
    }
    FmCleanRect(wp, r);
    FmFreeRowCuts(wp, r);
  }
  resizeAt(wp, page->rects, page->numRects, at, -n);
  if (page->rects) rectBackPtrs(page, at);
}

void FmDestroyURects(WPX* wp, FmRect* rect, int at, int n) {
  if (!rect || n < 1 || at < 0 || at + n > rect->numURects) return;
  for (int i = at; i < at + n; ++i) FmCleanURect(wp, &rect->urects[i]);
  resizeAt(wp, rect->urects, rect->numURects, at, -n);
  if (rect->urects) urectBackPtrs(rect, at);
}

void FmDestroyLines(WPX* wp, FmURect* urect, int at, int n) {
  if (!urect || n < 1 || at < 0 || at + n > urect->numLines) return;
  for (int i = at; i < at + n; ++i) FmCleanLine(wp, &urect->lines[i]);
  resizeAt(wp, urect->lines, urect->numLines, at, -n);
  if (!urect->lines) FmSetURectLines(urect, nullptr);
  if (urect->lines) lineBackPtrs(urect, at);
}

void FmDestroyGobs(WPX* wp, FmLine* line, int at, int n) {
  if (!line || n < 1 || at < 0 || at + n > line->numGobs) return;
  FmEndPiecesAt(line, at);
  for (int i = at; i < at + n; ++i) FmCleanGob(wp, &line->gobs[i]);
  if (!line->gobsInStore) {
    resizeAt(wp, line->gobs, line->numGobs, at, -n);
  } else if (line->numGobs == n) {
    releaseGobArray(wp, Keeper(wp), line);
    line->numGobs = 0;
  } else {
    std::memmove(static_cast<void*>(line->gobs + at), line->gobs + at + n, size_t(line->numGobs - at - n) * sizeof(FmGob));
    line->numGobs -= n;
  }
  gobBackPtrs(line, at);
}

FmRect* FmAddFootnoteRect(WPX* wp, FmPage* page, int bead) {
  int at = 0;
  while (at < page->numFootnoteRects && page->rects[at].bead <= bead) ++at;
  return addRectOfKind(wp, page, at, FM_FOOTNOTE_RECT, bead);
}

FmRect* FmAddEndDocFootnoteRect(WPX* wp, FmPage* page, int bead) {
  return addRectOfKind(wp, page, insertPlace(page, FM_ENDDOC_RECT), FM_ENDDOC_RECT, bead);
}

FmRect* FmAddFootnoteBarRect(WPX* wp, FmPage* page, int barKind) {
  char name[32];
  FmFootnoteBarGlossaryName(wp, name, barKind);
  const int glossary = EdFindGlossaryByName(wp, name);
  if (!glossary) return nullptr;
  const int first = page->numFootnoteRects + page->numEndDocRects;
  for (int i = first; i < first + page->numBarRects; ++i) {
    const int b = page->rects[i].bead;
    if (b == glossary) return nullptr;
    // A footnote bar and its continued form never share a page.
    if ((barKind == 1 || barKind == 2) && b) {
      const int other = FmFootnoteBarTypeFromGlossary(wp, b);
      if (other == 1 || other == 2) return nullptr;
    }
  }
  const int end = EdTrySearchForBeadType(wp, glossary, ED_GLOSSARY_END, wp->numBeads - 1);
  if (!end) return nullptr;
  const int last = WpPrevVisibleBead(wp, end);
  if (last <= glossary || WpClassOf(wp, last) != ED_PARAGRAPH) return nullptr;
  return addRectOfKind(wp, page, insertPlace(page, FM_BAR_RECT), FM_BAR_RECT, glossary);
}

FmRect* FmAddFrameRect(WPX* wp, FmPage* page, int bead) {
  return addRectOfKind(wp, page, insertPlace(page, FM_FRAME_RECT), FM_FRAME_RECT, bead);
}

FmRect* FmAddHeaderRect(WPX* wp, FmPage* page, int bead) {
  return addRectOfKind(wp, page, insertPlace(page, FM_HEADER_RECT), FM_HEADER_RECT, bead);
}

FmRect* FmAddFooterRect(WPX* wp, FmPage* page, int bead) {
  return addRectOfKind(wp, page, insertPlace(page, FM_FOOTER_RECT), FM_FOOTER_RECT, bead);
}

FmRect* FmAddFlowRects(WPX* wp, FmPage* page, int n) {
  if (!page || n < 1) return nullptr;
  const int at = page->numRects;
  FmInsertRects(wp, page, at, n);
  return &page->rects[at];
}

// ---------------------------------------------------------------------------
// Moving.

void FmMoveRect(WPX*, FmRect* rect, int x, int y) {
  const int dx = x - rect->x, dy = y - rect->y;
  rect->x = x;
  rect->y = y;
  for (int i = 0; i < rect->numURects; ++i) moveURect(&rect->urects[i], dx, dy);
}

void FmChangeXYLines(WPX*, FmLine* line, int dx, int dy) {
  if (!line || !line->urect) return;
  FmURect* u = line->urect;
  for (int i = int(line - u->lines); i < u->numLines; ++i) {
    u->lines[i].x += dx;
    u->lines[i].y += dy;
    moveGobs(&u->lines[i], dx, dy);
  }
}

void FmChangeYUrects(WPX*, FmURect* first, int y0, int count, int dy) {
  if (!first || dy == 0) return;
  for (int i = 0; i < count; ++i)
    if (first[i].y >= y0) moveURect(&first[i], 0, dy);
}

// ---------------------------------------------------------------------------
// Rectangles.

FmRectangle FmPageToRectangle(WPX*, const FmPage* p) { return {0, p->y, p->pageWidth, p->pageHeight}; }
FmRectangle FmRectToRectangle(WPX*, const FmRect* r) { return {r->x, r->y, r->width, r->height}; }
FmRectangle FmURectToRectangle(WPX*, const FmURect* u) { return {u->x, u->y, u->width, u->height}; }
FmRectangle FmGobToRectangle(WPX*, const FmGob* g) { return {g->x, g->y, g->width, g->height}; }

void FmRectangleToRect(WPX*, const FmRectangle* r, FmRect* rect) {
  rect->x = r->x;
  rect->y = r->y;
  rect->width = r->width;
  rect->height = r->height;
}

void FmRectangleToR32(WPX*, const FmRectangle* r, FmRectangle* out) { *out = *r; }

void FmRectangleToTmRect(WPX*, const FmRectangle* r, FmTmRect* out) {
  *out = {int16_t(r->x), int16_t(r->y), int16_t(r->width), int16_t(r->height)};
}

FmRectangle* FmRawClipRectangle(WPX*, const FmRectangle* a, const FmRectangle* b) {
  static FmRectangle clip;
  const int x0 = std::max(a->x, b->x), y0 = std::max(a->y, b->y);
  const int x1 = std::min(a->x + a->width, b->x + b->width), y1 = std::min(a->y + a->height, b->y + b->height);
  clip = {x0, y0, x1 - x0, y1 - y0};
  return &clip;
}

int FmClipRectangle(WPX* wp, const FmRectangle* a, const FmRectangle* b, FmRectangle* out) {
  const FmRectangle* c = FmRawClipRectangle(wp, a, b);
  if (c->width <= 0 || c->height <= 0) return 0;
  *out = *c;
  return 1;
}

int FmSubdivideRectangle(WPX* wp, const FmRectangle* r, const FmRectangle* cover, FmRectangle* out) {
  FmRectangle c;
  if (!FmClipRectangle(wp, r, cover, &c)) return 0;
  int n = 0;
  if (c.y > r->y) out[n++] = {r->x, r->y, r->width, c.y - r->y};
  if (c.x > r->x) out[n++] = {r->x, c.y, c.x - r->x, c.height};
  if (c.x + c.width < r->x + r->width) out[n++] = {c.x + c.width, c.y, r->x + r->width - c.x - c.width, c.height};
  if (c.y + c.height < r->y + r->height) out[n++] = {r->x, c.y + c.height, r->width, r->y + r->height - c.y - c.height};
  return n;
}

void FmFrameToRectangle(WPX* wp, const FmRect* f, FmRectangle* out) {
  const int wrap = (f->flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT;
  if (wrap == 3) {
    *out = {0, 0, 0, 0};
    return;
  }
  if (wrap == 2) {
    *out = {f->x, f->y, 0, 0};
    return;
  }
  WpFrameAttrs fa{};
  if (!f->bead || !WpResolveFrameAttrs(wp, &fa, f->bead)) fa = WpFrameAttrs{};
  // How far the frame's border gobs reach outside the rect.
  int left = 0, right = 0, bottom = 0;
  for (int u = 0; u < f->numURects; ++u)
    for (int l = 0; l < f->urects[u].numLines; ++l) {
      const FmLine& line = f->urects[u].lines[l];
      for (int g = 0; g < line.numGobs; ++g) {
        const FmGob& gob = line.gobs[g];
        if (gob.kind == FM_LEFT_BRDR) left = std::max(left, f->x - gob.x);
        if (gob.kind == FM_RIGHT_BRDR) right = std::max(right, gob.x + gob.width - (f->x + f->width));
        if (gob.kind == FM_BOTTOM_BRDR) bottom = std::max(bottom, gob.y + gob.height - (f->y + f->height));
      }
    }
  out->x = f->x - fa.leftFrameMargin - left;
  out->y = f->y - fa.topFrameMargin;
  out->width = f->width + fa.leftFrameMargin + fa.rightFrameMargin + left + right;
  out->height = f->height + fa.topFrameMargin + fa.bottomFrameMargin;
  if (wrap == 1 && f->page) {
    FmPage* p = f->page;
    int lo = out->x, hi = out->x + out->width;
    for (int i = FmFirstFlowRectIndex(wp, p); i >= 0 && i < p->numRects; ++i) {
      const FmRect& r = p->rects[i];
      FmRectangle rr = FmRectToRectangle(wp, &r), clip;
      if (FmClipRectangle(wp, &rr, out, &clip)) {
        lo = std::min(lo, r.x);
        hi = std::max(hi, r.x + r.width + 1);
      }
    }
    out->x = lo;
    out->width = hi - lo;
  }
  out->height += bottom;
}

// ---------------------------------------------------------------------------
// Rect queries on one page.

int FmFirstFlowRectIndex(WPX*, const FmPage* p) {
  if (!p) return -1;
  return p->numFootnoteRects + p->numEndDocRects + p->numBarRects + p->numFrameRects + (FmPageHasHeader(p) ? 1 : 0) +
         (FmPageHasFooter(p) ? 1 : 0);
}

FmRect* FmFirstFlowRect(WPX* wp, FmPage* p) {
  return validPage(p) ? rectAt(p, FmFirstFlowRectIndex(wp, p), FM_FLOW_RECT) : nullptr;
}

FmRect* FmHeaderRect(WPX*, FmPage* p) {
  if (!validPage(p) || !FmPageHasHeader(p)) return nullptr;
  return rectAt(p, insertPlace(p, FM_HEADER_RECT), FM_HEADER_RECT);
}

FmRect* FmFooterRect(WPX*, FmPage* p) {
  if (!validPage(p) || !FmPageHasFooter(p)) return nullptr;
  return rectAt(p, insertPlace(p, FM_FOOTER_RECT), FM_FOOTER_RECT);
}

FmRect* FmFirstFootnoteRect(WPX*, FmPage* p) {
  return validPage(p) && p->numFootnoteRects ? rectAt(p, 0, FM_FOOTNOTE_RECT) : nullptr;
}

FmRect* FmLastFootnoteRect(WPX*, FmPage* p) {
  return validPage(p) && p->numFootnoteRects ? rectAt(p, p->numFootnoteRects - 1, FM_FOOTNOTE_RECT) : nullptr;
}

namespace {
bool isFootnoteRef(WPX* wp, int bead) {
  return bead > 0 && bead < wp->numBeads && WpClassOf(wp, bead) == ED_FIELD_START &&
         WpBead<EdFieldStartBead>(wp, bead)->fieldType == 4;
}
}  // namespace

FmRect* FmFootnoteRectFromBead(WPX* wp, FmPage* p, int bead) {
  if (!validPage(p) || !isFootnoteRef(wp, bead)) return nullptr;
  for (int i = 0; i < p->numFootnoteRects; ++i)
    if (p->rects[i].bead == bead) return &p->rects[i];
  return nullptr;
}

FmRect* FmEndDocFootnoteRectFromBead(WPX* wp, FmPage* p, int bead) {
  if (!validPage(p) || !isFootnoteRef(wp, bead)) return nullptr;
  for (int i = p->numFootnoteRects; i < p->numFootnoteRects + p->numEndDocRects; ++i)
    if (p->rects[i].bead == bead) return &p->rects[i];
  return nullptr;
}

FmRect* FmLastEndDocFootnoteRect(WPX*, FmPage* p) {
  if (!validPage(p) || !p->numEndDocRects) return nullptr;
  return rectAt(p, p->numFootnoteRects + p->numEndDocRects - 1, FM_ENDDOC_RECT);
}

FmRect* FmContFootnoteRect(WPX* wp, FmPage* p, int bead) {
  if (!p || !bead || p->pageNum <= 0 || p->pageNum >= wp->numPages + 1 || !wp->pages) return nullptr;
  FmPage* prev = &wp->pages[p->pageNum - 1];
  for (int i = 0; i < prev->numFootnoteRects; ++i)
    if (prev->rects[i].bead == bead) return &prev->rects[i];
  return nullptr;
}

FmRect* FmContEndDocFootnoteRect(WPX* wp, FmPage* p, FmRect* rect) {
  if (!p || !rect) return nullptr;
  FmRect* before = nullptr;
  const int first = p->numFootnoteRects;
  const int i = FmRectIndex(rect);
  if (i > first) {
    before = &p->rects[i - 1];
  } else if (p->pageNum > 0 && wp->pages) {
    before = FmLastEndDocFootnoteRect(wp, &wp->pages[p->pageNum - 1]);
  }
  if (before && FmFootnoteEnded(wp, before)) return nullptr;
  return before;
}

FmRect* FmFootnoteBarRect(WPX* wp, FmPage* p, int barKind) {
  if (!validPage(p) || !p->numBarRects) return nullptr;
  char name[32];
  FmFootnoteBarGlossaryName(wp, name, barKind);
  const int glossary = EdFindGlossaryByName(wp, name);
  if (!glossary) return nullptr;
  const int first = p->numFootnoteRects + p->numEndDocRects;
  for (int i = first; i < first + p->numBarRects; ++i)
    if (p->rects[i].bead == glossary) return &p->rects[i];
  return nullptr;
}

FmRect* FmFrameRectFromBead(WPX* wp, FmPage* p, int bead) {
  if (!validPage(p) || bead < 1 || bead >= wp->numBeads || WpClassOf(wp, bead) != ED_PARAGRAPH) return nullptr;
  const int first = insertPlace(p, FM_FRAME_RECT) - p->numFrameRects;
  for (int i = first; i < first + p->numFrameRects; ++i)
    if (p->rects[i].bead == bead) return &p->rects[i];
  return nullptr;
}

int FmActualFrameSize(WPX* wp, int bead, int32_t* width, int32_t* height) {
  *width = *height = 0;
  int first, last;
  if (!EdGetFrameBounds(wp, bead, &first, &last)) return 0;
  int para = 0;
  for (int b = first; b <= last + 1 && b < wp->numBeads && !para; ++b)
    if (WpClassOf(wp, b) == ED_PARAGRAPH) para = b;
  if (!para) return 0;
  for (int i = 0; i < wp->numPages; ++i) {
    // Formatting may add pages and move the page array: look the page up again.
    if (FmPageNeedsReformat(wp, &wp->pages[i], 0)) FmCleanAndFormatPage(wp, &wp->pages[i]);
    if (const FmRect* r = FmFrameRectFromBead(wp, &wp->pages[i], para)) {
      *width = r->width;
      *height = r->height;
      return 1;
    }
  }
  return 0;
}

FmRect* FmLastMainFlowFrameRect(WPX* wp, FmPage* p) {
  if (!validPage(p)) return nullptr;
  FmRect* best = nullptr;
  const int first = insertPlace(p, FM_FRAME_RECT) - p->numFrameRects;
  for (int i = first; i < first + p->numFrameRects; ++i) {
    FmRect* r = &p->rects[i];
    const int s = WpStartOfFlow(wp, r->bead);
    if (s && WpClassOf(wp, s) == ED_FLOW_START && (!best || r->bead > best->bead)) best = r;
  }
  return best;
}

int FmFootnoteInFlowRect(WPX*, FmPage* p, int bead) {
  if (!p) return 0;
  const int afterBars = p->numFootnoteRects + p->numEndDocRects + p->numBarRects;
  if (p->numRects <= afterBars) return 0;
  for (int i = afterBars; i < p->numRects; ++i) {
    const FmRect& r = p->rects[i];
    const int k = FmRectKindOf(&r);
    if ((k == FM_FRAME_RECT || k == FM_HEADER_RECT || k == FM_FOOTER_RECT) && r.start.bead <= bead && bead < r.end.bead)
      return 0;
  }
  return 1;
}

int FmFootnoteEnded(WPX* wp, const FmRect* rect) {
  if (!rect) return 0;
  const int b = rect->end.bead;
  if (b < 1 || b >= wp->numBeads) return 0;
  switch (WpClassOf(wp, b)) {
    case ED_FOOTNOTE_END: case ED_HDRFTR_START: case ED_HDRFTR_END: case ED_DOCUMENT_END: case ED_STYLE:
    case ED_SECTION: case ED_DOCVAR: case ED_COLOR: case ED_STYLE_START: case ED_STYLE_END:
    case ED_FOOTNOTE_START: case ED_GLOSSARY_START: case ED_GLOSSARY_END: case ED_FLOW_START:
    case ED_FLOW_END: case ED_DOCVARS_START: case ED_DOCVARS_END: case ED_DOCUMENT_START:
      return 1;
    default:
      return 0;
  }
}


void FmReleaseLayout(WPX* wp) {
  FmFree(wp, wp->settledPages);
  wp->settledPages = nullptr;
  wp->settledCapacity = 0;
  if (FmForgetDisplayPagesHook) FmForgetDisplayPagesHook(wp);
  FmDeactivateLineCache(wp);
  FmCleanLineCache(wp);
  FmDestroyAllPages(wp, &wp->pages, &wp->numPages);
  FmClearAllWorkItems(wp);
  FmFreeFontTable(wp);
}

EdDocumentStartBead* FmDocStartBeadAfterFirst(WPX* wp) {
  for (int i = 2; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_DOCUMENT_START) return WpBead<EdDocumentStartBead>(wp, i);
  return nullptr;
}
