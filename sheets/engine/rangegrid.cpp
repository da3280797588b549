// The range blocks and their table, the per-sheet grid maps that lead from a position
// to the blocks whose ranges may cover it, the sorted dependents of a block, the
// marking of a changed cell's dependents, and the rebuild and release of the grid.
#include "rangegrid.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "calcorder.h"
#include "cellput.h"
#include "chartrec.h"
#include "names.h"
#include "objtable.h"
#include "recalc.h"
#include "refparse.h"
#include "ofruntime.h"
#include "refstr.h"
#include "rngtest.h"
#include "sheetstore.h"
#include "shared.h"
#include "verify.h"
#include "zarray.h"

namespace {

// A bucket of the range or name table: its blocks in the order they were made.
template <typename Block>
struct Bucket {
  uint32_t count;
  Block** blocks;
};
using RngBucket = Bucket<RngBlock>;
using NameBucket = Bucket<NameBlock>;

// Appends a block to bucket at of a table; a bucket is created on its first block.
template <typename Block>
bool bucketAppend(SSX* ctx, void** table, int at, Block* blk) {
  auto* b = static_cast<Bucket<Block>*>(table[at]);
  if (!b) {
    if (!(b = static_cast<Bucket<Block>*>(TaskCalloc(ctx->om.heap, 1, sizeof(Bucket<Block>))))) return false;
    table[at] = b;
  }
  auto** grown = static_cast<Block**>(TaskRealloc(ctx->om.heap, b->blocks, (b->count + 1) * sizeof(Block*)));
  if (!grown) return false;
  grown[b->count++] = blk;
  b->blocks = grown;
  return true;
}

// Takes a block's first entry out of its bucket, keeping the others' order; an emptied
// bucket is released.
template <typename Block>
void bucketRemove(SSX* ctx, void** table, int at, const Block* blk) {
  auto* b = static_cast<Bucket<Block>*>(table[at]);
  if (!b) return;
  uint32_t k = 0;
  while (k < b->count && b->blocks[k] != blk) ++k;
  if (k == b->count) return;
  std::memmove(b->blocks + k, b->blocks + k + 1, (b->count - k - 1) * sizeof(Block*));
  if (--b->count == 0) {
    TaskFree(ctx->om.heap, b->blocks);
    TaskFree(ctx->om.heap, b);
    table[at] = nullptr;
  }
}

// Frees (with drop) the blocks of a table for which gone holds; the number freed.
template <typename Block, typename Gone, typename Drop>
int bucketsPrune(SSX* ctx, void** table, Gone gone, Drop drop) {
  int removed = 0;
  for (int i = 0; table && i < RNG_HASH_BUCKETS; ++i) {
    auto* b = static_cast<Bucket<Block>*>(table[i]);
    if (!b) continue;
    uint32_t kept = 0;
    for (uint32_t k = 0; k < b->count; ++k) {
      if (gone(b->blocks[k])) {
        drop(b->blocks[k]);
        ++removed;
      } else {
        b->blocks[kept++] = b->blocks[k];
      }
    }
    b->count = kept;
    if (!kept) {
      TaskFree(ctx->om.heap, b->blocks);
      TaskFree(ctx->om.heap, b);
      table[i] = nullptr;
    }
  }
  return removed;
}

// Visits every block of a table, buckets 0 to 252, each bucket in order.
template <typename Block, typename Fn>
void bucketsEach(void** table, Fn fn) {
  for (int i = 0; table && i < RNG_HASH_BUCKETS; ++i)
    if (auto* b = static_cast<Bucket<Block>*>(table[i]))
      for (uint32_t k = 0; k < b->count; ++k) fn(b->blocks[k]);
}

// The range's 16 bytes in hashing order, every field low byte first.
void rngBytes(const Rng* r, unsigned char out[16]) {
  const uint32_t longs[2] = {uint32_t(r->row1), uint32_t(r->row2)};
  const uint16_t words[4] = {uint16_t(r->col1), uint16_t(r->sheet1), uint16_t(r->col2),
                             uint16_t(r->sheet2)};
  int k = 0;
  for (uint32_t v : longs)
    for (int b = 0; b < 4; ++b) out[k++] = (unsigned char)(v >> (8 * b));
  for (uint16_t v : words)
    for (int b = 0; b < 2; ++b) out[k++] = (unsigned char)(v >> (8 * b));
}

int bucketOf(SSX* ctx, const Rng* r) {
  unsigned char bytes[16];
  rngBytes(r, bytes);
  return ssRngHash(ctx, bytes, 16);
}

RngBucket* bucketAt(SSX* ctx, int b) { return static_cast<RngBucket*>(ctx->rngHash[b]); }

bool hasPlate(SSX* ctx, int sheet) { return sheet >= 0 && sheet < ctx->doc->nPlates; }

// Grid rows (or columns) that a span first..last fills in a grid of g: one or two segments.
int segments(int first, int last, int g, int seg[4]) {
  if (last < g) {
    seg[0] = first, seg[1] = last;
    return 1;
  }
  if (last - first + 1 >= g) {
    seg[0] = 0, seg[1] = g - 1;
    return 1;
  }
  int l = first % g, h = last % g;
  if (h >= l) {
    seg[0] = l, seg[1] = h;
    return 1;
  }
  seg[0] = l, seg[1] = g - 1, seg[2] = 0, seg[3] = h;
  return 2;
}

void appendToList(SSX* ctx, GridList*& list, RngBlock* block) {
  uint32_t n = list ? list->count : 0;
  auto* grown = static_cast<GridList*>(
      TaskRealloc(ctx->om.heap, list, sizeof(GridList) + (n + 1) * sizeof(RngBlock*)));
  if (!grown) return;
  grown->count = n + 1;
  grown->blocks[n] = block;
  list = grown;
}

GridMap* makeGridMap(SSX* ctx, PlateInfo* p) {
  auto* m = static_cast<GridMap*>(TaskCalloc(ctx->om.heap, 1, sizeof(GridMap)));
  if (!m) return nullptr;
  m->rows = uint16_t(ssGetNumGridMapRows(ctx, p));
  m->cols = uint16_t(ssGetNumGridMapCols(ctx, p));
  const size_t slots = size_t(m->rows) * m->cols;
  m->lists = static_cast<GridList**>(TaskCalloc(ctx->om.heap, slots, sizeof(GridList*) + sizeof(uint32_t)));
  if (!m->lists) {
    TaskFree(ctx->om.heap, m);
    return nullptr;
  }
  m->views = reinterpret_cast<uint32_t*>(m->lists + slots);
  return m;
}

void emptyGridMap(SSX* ctx, GridMap* m) {
  for (size_t i = 0, n = size_t(m->rows) * m->cols; i < n; ++i) {
    TaskFree(ctx->om.heap, m->lists[i]);
    m->lists[i] = nullptr;
  }
}

}  // namespace

int ssRngHash(SSX*, const unsigned char* bytes, int count) {
  unsigned h = 0;
  for (int i = 0; i < count; ++i) h = (2 * h + bytes[i]) % RNG_HASH_BUCKETS;
  return int(h);
}

int rngEqual(SSX*, const Rng* a, const Rng* b) {
  return a->row1 == b->row1 && a->row2 == b->row2 && a->col1 == b->col1 && a->col2 == b->col2 &&
         a->sheet1 == b->sheet1 && a->sheet2 == b->sheet2;
}

int ssGetNumGridMapRows(SSX*, const PlateInfo* p) {
  uint32_t n = uint32_t(p->nCells);
  return n < 1000 ? 100 : n < 10000 ? 200 : 400;
}

int ssGetNumGridMapCols(SSX*, const PlateInfo* p) {
  uint32_t n = uint32_t(p->nCells);
  return n < 1000 ? 16 : n < 10000 ? 32 : 40;
}

RngBlock* ssGetAddRngToRngBlocks(SSX* ctx, const Rng* range, int add, int* made) {
  *made = 0;
  if (!ctx->rngHash) return nullptr;
  const int at = bucketOf(ctx, range);
  RngBucket* b = bucketAt(ctx, at);
  for (uint32_t i = 0; b && i < b->count; ++i)
    if (rngEqual(ctx, &b->blocks[i]->rng, range)) return b->blocks[i];
  if (!add) return nullptr;
  auto* blk = static_cast<RngBlock*>(TaskCalloc(ctx->om.heap, 1, sizeof(RngBlock)));
  if (!blk || !bucketAppend(ctx, ctx->rngHash, at, blk)) {
    TaskFree(ctx->om.heap, blk);
    return nullptr;
  }
  blk->rng = *range;
  *made = 1;
  return blk;
}

namespace {

// Calls visit(list) for every grid cell list that a range fills, sheet by sheet,
// making the sheets' grid maps when make is set; false when a sheet of the range has
// no sheet record or map.
template <typename Visit>
bool eachGridCell(SSX* ctx, const Rng* r, bool make, Visit visit) {
  // A range that reaches before the first row or column has no place in a grid.
  if (r->row1 < 0 || r->row2 < 0 || r->col1 < 0 || r->col2 < 0) return false;
  bool whole = true;
  for (int s = r->sheet1; s <= r->sheet2; ++s) {
    if (!hasPlate(ctx, s)) return false;
    PlateInfo* p = &ctx->doc->plates[s];
    if (!p->gridMap && (!make || !(p->gridMap = makeGridMap(ctx, p)))) {
      whole = false;
      continue;
    }
    GridMap* m = p->gridMap;
    int rs[4], cs[4];
    int nr = segments(r->row1, r->row2, m->rows, rs);
    int nc = segments(r->col1, r->col2, m->cols, cs);
    for (int i = 0; i < nr; ++i)
      for (int row = rs[2 * i]; row <= rs[2 * i + 1]; ++row)
        for (int j = 0; j < nc; ++j)
          for (int col = cs[2 * j]; col <= cs[2 * j + 1]; ++col)
            visit(m->lists[size_t(col) + size_t(row) * m->cols]);
  }
  return whole;
}

}  // namespace

void ssDoAddRngToGrid(SSX* ctx, const Rng* r, RngBlock* block) {
  if (ctx->gridHold || !hasPlate(ctx, r->sheet1)) return;
  eachGridCell(ctx, r, true, [&](GridList*& list) { appendToList(ctx, list, block); });
}

int ssVfyGridCellPtrs(SSX* ctx, const Rng* range, const RngBlock* block) {
  if (!block) return 0;
  bool all = true;
  bool sheets = eachGridCell(ctx, range, false, [&](GridList*& list) {
    bool found = false;
    for (uint32_t i = 0; list && i < list->count && !found; ++i) found = list->blocks[i] == block;
    all = all && found;
  });
  return sheets && all ? 1 : 0;
}

RngBlock* ssAddRngToGrid(SSX* ctx, const Rng* range) {
  int made;
  RngBlock* blk = ssGetAddRngToRngBlocks(ctx, range, 1, &made);
  if (!blk) return nullptr;
  if (made) {
    ssDoAddRngToGrid(ctx, range, blk);
    ++ctx->rngBlocks;
  } else if (blk->flags & RNGBLK_UNUSED) {
    blk->flags &= uint8_t(~RNGBLK_UNUSED);
    if (--ctx->unusedRngs < 0) SSFault(ctx, __FILE__, __LINE__);
  }
  return blk;
}

int findKeyID(SSX*, uint32_t id, const uint32_t* a, int n) {
  if (n <= 1) return 0;
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (id < a[mid]) hi = mid - 1;
    else if (id > a[mid]) lo = mid + 1;
    else return mid;
  }
  return lo < n ? lo : n - 1;
}

int ssAddRngBlockBackPtr(SSX* ctx, RngBlock* b, uint32_t cellId) {
  ctx->obsAcyclic = 0;   // a new dependency may close a circle among obsolete cells
  int n = int(b->count);
  int at = findKeyID(ctx, cellId, b->deps, n);
  if (n && b->deps[at] == cellId) return 0;
  if (n && b->deps[at] < cellId) ++at;   // past the last element
  auto* grown = static_cast<uint32_t*>(TaskRealloc(ctx->om.heap, b->deps, size_t(n + 1) * sizeof(uint32_t)));
  if (!grown) return 0;
  std::memmove(grown + at + 1, grown + at, size_t(n - at) * sizeof(uint32_t));
  grown[at] = cellId;
  b->deps = grown;
  b->count = uint32_t(n + 1);
  return 1;
}

int ssRmvRngBlockBackPtr(SSX* ctx, RngBlock* b, uint32_t cellId) {
  int n = int(b->count);
  if (n == 0) return 0;
  int at = findKeyID(ctx, cellId, b->deps, n);
  if (b->deps[at] != cellId) return 0;
  if (n == 1) {
    TaskFree(ctx->om.heap, b->deps);
    b->deps = nullptr;
    b->count = 0;
    return 1;
  }
  std::memmove(b->deps + at, b->deps + at + 1, size_t(n - at - 1) * sizeof(uint32_t));
  b->count = uint32_t(n - 1);
  return 1;
}

namespace {
// The block of a range that must have one; a missing block is a fault.
RngBlock* registeredBlock(SSX* ctx, const Rng* range) {
  int made;
  RngBlock* b = ssGetAddRngToRngBlocks(ctx, range, 0, &made);
  if (!b) SSFault(ctx, __FILE__, __LINE__);
  return b;
}
}  // namespace

namespace {
// Adds a dependent to a block, which loses its unused mark (counted in unused).
int addDependent(SSX* ctx, RngBlock* b, uint32_t cellId, int32_t& unused) {
  int added = ssAddRngBlockBackPtr(ctx, b, cellId);
  if (b->flags & RNGBLK_UNUSED) {
    b->flags &= uint8_t(~RNGBLK_UNUSED);
    if (--unused < 0) SSFault(ctx, __FILE__, __LINE__);
  }
  return added;
}

// Takes a dependent out; a block left without any gets the unused mark.
int removeDependent(SSX* ctx, RngBlock* b, uint32_t cellId, int32_t& unused) {
  int removed = ssRmvRngBlockBackPtr(ctx, b, cellId);
  if (b->count == 0 && !(b->flags & RNGBLK_UNUSED)) {
    b->flags |= RNGBLK_UNUSED;
    ++unused;
  }
  return removed;
}
}  // namespace

int ssAddRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId) {
  RngBlock* b = registeredBlock(ctx, range);
  return b ? addDependent(ctx, b, cellId, ctx->unusedRngs) : 0;
}

int ssRmvRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId) {
  RngBlock* b = registeredBlock(ctx, range);
  return b ? removeDependent(ctx, b, cellId, ctx->unusedRngs) : 0;
}

int ssRngEntryHasBkPtr(SSX*, const RngBlock* b, uint32_t cellId) {
  for (uint32_t i = 0; b && i < b->count; ++i)
    if (b->deps[i] == cellId) return 1;
  return 0;
}

int ssRngHasBackPtr(SSX* ctx, const Rng* range, uint32_t cellId) {
  int made;
  return ssRngEntryHasBkPtr(ctx, ssGetAddRngToRngBlocks(ctx, range, 0, &made), cellId);
}

GridList* ssGetGridCellList(SSX* ctx, int sheet, int row, int col) {
  if (!hasPlate(ctx, sheet) || row < 0 || col < 0) return nullptr;
  const GridMap* m = ctx->doc->plates[sheet].gridMap;
  if (!m) return nullptr;
  // Both are non-negative here: the unsigned division is the quicker one.
  return m->lists[size_t(uint32_t(col) % m->cols) + size_t(uint32_t(row) % m->rows) * m->cols];
}

// ---- marking -------------------------------------------------------------------

namespace {

// Whether marking the cell again would change nothing: it is obsolete already and
// carries the new-content bit, and a marking clears neither.
bool markedAlready(SSX* ctx, uint32_t id) {
  constexpr uint8_t both = CELL_F_OBS | CELL_F_NEW;
  const CellObj* c = CellPtr(ctx, id);
  if (!c || (ctx->om.types[id] & SS_TYPE_MASK) != SS_TYPE_CELL || (c->flags() & both) != both) return false;
  // Left out, it may still close a circle: every dependent the walk leaves out is
  // shown to the path, here or when it is taken (a settled block's were all shown
  // here, when it settled, and none can join the path later).
  MarkPath::passed(ctx, c);
  return true;
}

// The grid cell list of a position on a user sheet, or null.
const GridList* userGridList(SSX* ctx, int col, int row, int sheet) {
  return sheet > SS_LAST_SHEET ? nullptr : ssGetGridCellList(ctx, sheet, row, col);
}

// The dependents of a position's grid cell list whose blocks contain the position.
void gridDependents(SSX* ctx, int col, int row, int sheet, std::vector<uint32_t>& out) {
  const GridList* list = userGridList(ctx, col, row, sheet);
  if (!list) return;
  const Coord at{row, int16_t(col), int16_t(sheet)};
  // The list's count and blocks are read once, not again after every append.
  const uint32_t n = list->count;
  RngBlock* const* blocks = list->blocks;
  for (uint32_t i = 0; i < n; ++i) {
    const RngBlock* b = blocks[i];
    if (b->count && CoordInRng(ctx, &at, &b->rng)) out.insert(out.end(), b->deps, b->deps + b->count);
  }
}

// The object's own type (ObjType gives a cell's kind instead).
int rawType(SSX* ctx, uint32_t id) { return ObjPtr(ctx, id) ? ctx->om.types[id] & SS_TYPE_MASK : 0; }

Coord cellCoord(const CellObj* c) { return Coord{c->row, int16_t(c->col()), int16_t(c->sheet())}; }

// While a goal seek or what-if table runs, its result cell (the cell whose formula runs
// it, which the save walk leaves out) leads nowhere: its readers were not saved.
bool isWhatIfResult(SSX* ctx, uint32_t id) { return ctx->eval.whatIfDepth != 0 && id == ctx->evalCell; }

// Whether a mark from the source comes from real time: the source is a real-time
// item's status cell.
bool fromRealTime(SSX* ctx, uint32_t source) {
  const CellObj* src = source ? CellPtr(ctx, source) : nullptr;
  return src && rawType(ctx, source) == SS_TYPE_CELL && src->sheet() == SS_RT_SHEET;
}

// The new-content bit tells the real-time built-ins that an input changed; a change
// of a real-time item's status cell counts only during a real-time reset.
void markNew(SSX* ctx, CellObj* c, bool realTime) {
  if (!realTime || ctx->rtReset) c->setFlag(CELL_F_NEW);
}

// Marks one dependent cell, c its object (looked up again when marking moved it); true
// when its own dependents must be marked next.
[[gnu::always_inline]] inline bool tagCell(SSX* ctx, uint32_t dep, CellObj*& c, uint32_t source,
                                           bool realTime) {
  if (!c->hasFlag(CELL_F_OBS) && c->kind != SS_KIND_MOVE_MARK && c->kind != SS_KIND_MOVE_FORM) {
    if (c->kind == SS_KIND_NUMBER || c->kind == SS_KIND_BLANK) {
      // A stale back pointer: a number or blank reads nothing.
      SSFault(ctx, __FILE__, __LINE__);
      if (source) rem_bkptr(ctx, source, dep);
      return false;
    }
    ssMakeCellObsAt(ctx, dep, c);
    if (int n = c->arrayNum) {
      TagOutputCells(ctx, n);
      c = CellPtr(ctx, dep);
    }
    markNew(ctx, c, realTime);
    if (ctx->doc->calcMode != 1) SetChangedAt(ctx, c, -1);
    return true;
  }
  markNew(ctx, c, realTime);
  return false;
}

// Marks one dependent; true when its own dependents must be marked next.
bool tagOne(SSX* ctx, uint32_t dep, uint32_t source, bool realTime) {
  CellObj* c = CellPtr(ctx, dep);
  const int type = c ? ctx->om.types[dep] & SS_TYPE_MASK : 0;
  if (type == SS_TYPE_NAME) return true;
  if (type == SS_TYPE_GRAPH) {
    BksGraph(ctx, dep);
    return false;
  }
  return type == SS_TYPE_CELL && tagCell(ctx, dep, c, source, realTime);
}

// The room of a marking's stacks, kept on the thread for the next marking: a change
// that a million cells read would otherwise take megabytes of fresh pages, and fault
// them in, every time. A marking started inside another finds the room taken and makes
// its own; the larger of the two is kept.
template <typename T>
std::vector<T>& spareRoom() {
  thread_local std::vector<T> room;
  return room;
}
template <typename T>
void borrowRoom(std::vector<T>& v) {
  v.swap(spareRoom<T>());
}
template <typename T>
void returnRoom(std::vector<T>& v) {
  v.clear();
  if (v.capacity() > spareRoom<T>().capacity()) v.swap(spareRoom<T>());
}

// Depth first without recursion, so that a long chain cannot exhaust the stack. The
// dependents still to mark stand on one stack, each source's run of them above the
// run of the source that led to it.
class Marking {
 public:
  explicit Marking(SSX* ctx) : ctx_(ctx), pass_(++ctx->markPass), path_(ctx) {
    borrowRoom(deps_);
    borrowRoom(runs_);
    borrowRoom(views_);
    borrowRoom(viewBlocks_);
  }
  ~Marking() {
    returnRoom(deps_);
    returnRoom(runs_);
    returnRoom(views_);
    returnRoom(viewBlocks_);
  }
  Marking(const Marking&) = delete;
  Marking& operator=(const Marking&) = delete;

  // Starts the run of what the cell or name leads to: a cell's back pointers then its
  // grid dependents, marked from the cell; a name's dependents, marked with no source.
  void pushDependents(uint32_t id) {
    const size_t begin = deps_.size();
    if (rawType(ctx_, id) == SS_TYPE_NAME) {
      const NameObj* nm = NamePtr(ctx_, id);
      if (const NameBlock* nb = nm ? ssGetNameHashBlock(ctx_, nm->text) : nullptr)
        deps_.insert(deps_.end(), nb->blk.deps, nb->blk.deps + nb->blk.count);
      start(0, begin);
      return;
    }
    if (isWhatIfResult(ctx_, id)) return;
    AppendBkptrs(ctx_, id, deps_);
    // The cell itself is on the path: a circle through it comes back to it.
    const size_t onPath = path_.size(), runs = runs_.size();
    if (CellObj* c = CellPtr(ctx_, id)) {
      path_.enter(id, c);
      gridOf(c->col(), c->row, c->sheet());
    }
    start(id, begin);
    if (runs_.size() == runs) path_.leaveTo(onPath);
  }
  // Starts the run of the grid dependents of a position, marked from the source.
  void pushGrid(uint32_t source, int col, int row, int sheet) {
    const size_t begin = deps_.size();
    gridOf(col, row, sheet);
    start(source, begin);
  }
  // Starts the run of a block's dependents, marked with no source.
  void pushBlock(const RngBlock& b) {
    const size_t begin = deps_.size();
    deps_.insert(deps_.end(), b.deps, b.deps + b.count);
    start(0, begin);
  }

  // Every run on the stack has a dependent left: runs start with one at least and are
  // taken off with their last, so that a chain of cells keeps one run.
  void run() {
    while (!runs_.empty()) {
      Run& top = runs_.back();
      path_.leaveTo(top.pathLen);   // the walks of the run's earlier dependents are finished
      const uint32_t dep = deps_[top.next++];
      const uint32_t source = top.source;
      const bool realTime = top.realTime;
      if (top.next == deps_.size()) {
        deps_.resize(top.begin);
        runs_.pop_back();
      }
      // A cell, the usual dependent, is looked up once for marking it and following it.
      CellObj* c = CellPtr(ctx_, dep);
      const int type = c ? ctx_->om.types[dep] & SS_TYPE_MASK : 0;
      if (type == SS_TYPE_CELL) {
        if (tagCell(ctx_, dep, c, source, realTime)) followCell(dep, c);
        else MarkPath::passed(ctx_, c);
      } else if (tagOne(ctx_, dep, source, realTime)) {
        pushDependents(dep);
      }
    }
  }

 private:
  // Starts the run of what a cell just marked leads to: its back pointers, then its
  // grid dependents, marked from it.
  [[gnu::always_inline]] void followCell(uint32_t id, CellObj* c) {
    if (isWhatIfResult(ctx_, id)) return;
    const size_t begin = deps_.size();
    path_.enter(id, c);
    if (c->backPtrs) AppendBkptrs(ctx_, id, deps_);
    gridOf(c->col(), c->row, c->sheet());
    if (deps_.size() > begin) runs_.emplace_back(id, c->sheet() == SS_RT_SHEET, begin, path_.size());
    else path_.leaveTo(path_.size() - 1);
  }

  void start(uint32_t source, size_t begin) {
    if (deps_.size() > begin) runs_.emplace_back(source, fromRealTime(ctx_, source), begin, path_.size());
  }

  // A list's working copy, made at its first scan in this marking, and room of the
  // same size for the blocks over one row. The list's number may be another marking's
  // (one started inside this one): it counts only when it names this list here.
  struct View {
    const GridList* list;
    uint32_t begin, size;         // in viewBlocks_
    uint32_t rowBegin, rowSize;   // the blocks over the row, in viewBlocks_
    int row;                      // -1 before the first scan
  };
  // A block of a working copy with the rows of its range beside it, so that picking
  // the blocks over a row reads only the copy.
  struct ViewBlock {
    RngBlock* block;
    int32_t row1, row2;
  };
  // The copy leaves out the blocks already settled.
  [[gnu::always_inline]] View& viewOf(GridList* list, uint32_t& number) {
    const uint32_t k = number;
    if (k < views_.size() && views_[k].list == list) return views_[k];
    number = uint32_t(views_.size());
    const uint32_t begin = uint32_t(viewBlocks_.size());
    for (uint32_t i = 0; i < list->count; ++i) {
      RngBlock* b = list->blocks[i];
      if (b->settledPass != pass_) viewBlocks_.push_back(ViewBlock{b, b->rng.row1, b->rng.row2});
    }
    const uint32_t n = uint32_t(viewBlocks_.size()) - begin;
    viewBlocks_.resize(begin + 2 * size_t(n));
    views_.push_back(View{list, begin, n, begin + n, 0, -1});
    return views_.back();
  }

  // Appends the grid dependents of a position that marking may still change. Every
  // marked cell scans its position's list, so a list keeps, for this marking, a working
  // copy of its blocks in list order from which settled blocks drop out: a block is
  // settled once it gives nothing, each of its dependents already obsolete with new
  // content, and it can give nothing more to this marking from any position. A marking
  // meets the cells of a row one after another, so the copy also keeps, for the row
  // last scanned, the blocks over that row: only those can hold a position of it. Once
  // none is left, the list is quiet for the rest of the row and is not looked at again.
  [[gnu::always_inline]] void gridOf(int col, int row, int sheet) {
    if (row != foldRow_ || sheet != foldSheet_) {
      if (sheet > SS_LAST_SHEET || !hasPlate(ctx_, sheet) || row < 0) return;
      const GridMap* m = ctx_->doc->plates[sheet].gridMap;
      if (!m) return;
      foldMap_ = m;
      foldSheet_ = sheet;
      foldRow_ = row;
      foldBase_ = size_t(uint32_t(row) % m->rows) * m->cols;
      foldCol_ = -2;
      quiet_ = 0;
      quietLists_ = 0;
    }
    // Once every list of the row is quiet, the rest of the row gives nothing.
    if (col < 0 || quietLists_ == foldMap_->cols) return;
    const GridMap* m = foldMap_;
    // The cells of a row come mostly one after another: the grid column then follows
    // from the last one without a division.
    uint32_t gridCol;
    if (col == foldCol_ + 1) gridCol = foldGridCol_ + 1 == m->cols ? 0 : foldGridCol_ + 1;
    else gridCol = uint32_t(col) % m->cols;
    foldCol_ = col;
    foldGridCol_ = gridCol;
    const uint64_t bit = gridCol < 64 ? uint64_t(1) << gridCol : 0;
    if (quiet_ & bit) return;
    const size_t slot = foldBase_ + gridCol;
    // The lists of a row are met a cell or so apart, the first time in each marking
    // for a row: the one four grid columns on (into the next grid row at the end of
    // this one) is fetched ahead.
    if (slot + kAhead < size_t(m->rows) * m->cols) prefetchList(m->lists[slot + kAhead]);
    GridList* list = m->lists[slot];
    if (!list) {
      beQuiet(bit);
      return;
    }
    const Coord at{row, int16_t(col), int16_t(sheet)};
    View& v = viewOf(list, m->views[slot]);
    if (v.row != row) overRow(v, row);
    ViewBlock* blocks = viewBlocks_.data() + v.rowBegin;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < v.rowSize; ++i) {
      RngBlock* b = blocks[i].block;
      if (b->settledPass == pass_) continue;
      blocks[kept++].block = b;
      if (!b->count || !CoordInRng(ctx_, &at, &b->rng)) continue;
      bool gave = false;
      for (const uint32_t *d = b->deps, *end = d + b->count; d != end; ++d)
        if (!markedAlready(ctx_, *d)) {
          deps_.push_back(*d);
          gave = true;
        }
      if (!gave) {
        b->settledPass = pass_;
        --kept;
      }
    }
    v.rowSize = kept;
    if (!kept) beQuiet(bit);
  }

  // A grid column beyond the 64 the mask holds is never quiet, so that the row is
  // quiet only when every list of it is.
  void beQuiet(uint64_t bit) {
    if (!bit) return;
    quiet_ |= bit;
    ++quietLists_;
  }

  static constexpr size_t kAhead = 4;
  static void prefetchList(const GridList* list) {
    if (!list) return;
    for (int line = 0; line < 3; ++line) __builtin_prefetch(reinterpret_cast<const char*>(list) + 64 * line);
  }

  // Picks, in list order, the blocks of the view's copy whose rows hold the row, and
  // takes those of them that are settled out of the copy.
  void overRow(View& v, int row) {
    ViewBlock* all = viewBlocks_.data() + v.begin;
    ViewBlock* over = viewBlocks_.data() + v.rowBegin;
    uint32_t kept = 0, picked = 0;
    for (uint32_t i = 0; i < v.size; ++i) {
      const ViewBlock e = all[i];
      // Only a block over the row is looked at: one settled and not over the row stays
      // in the copy until a row it holds comes.
      if (row < e.row1 || e.row2 < row) {
        all[kept++] = e;
        continue;
      }
      if (e.block->settledPass == pass_) continue;
      all[kept++] = e;
      over[picked++].block = e.block;
    }
    v.size = kept;
    v.rowSize = picked;
    v.row = row;
  }

  struct Run {
    Run(uint32_t s, bool rt, size_t b, size_t p) : source(s), realTime(rt), begin(b), next(b), pathLen(p) {}
    uint32_t source;   // 0 for a name's dependents
    bool realTime;
    size_t begin, next;
    size_t pathLen;    // the path while the run's dependents are taken: up to its source
  };
  SSX* ctx_;
  uint64_t pass_;
  MarkPath path_;
  std::vector<uint32_t> deps_;
  std::vector<Run> runs_;
  std::vector<View> views_;
  std::vector<ViewBlock> viewBlocks_;
  // The sheet, its map and the row of the last position met, the row's first list in
  // the map, the last position's column and grid column, and the grid columns whose
  // lists are quiet for the row. A marking changes no grid map.
  const GridMap* foldMap_ = nullptr;
  int foldSheet_ = -1, foldRow_ = -1, foldCol_ = -2;
  uint32_t foldGridCol_ = 0;
  size_t foldBase_ = 0;
  uint64_t quiet_ = 0;
  uint32_t quietLists_ = 0;   // the number of bits set in quiet_
};

}  // namespace

void ssSenseScan(SSX* ctx, uint32_t cellId) {
  Marking m(ctx);
  m.pushDependents(cellId);
  m.run();
}

void ssObsTagCid(SSX* ctx, uint32_t dependent, uint32_t source) {
  if (tagOne(ctx, dependent, source, fromRealTime(ctx, source))) ssSenseScan(ctx, dependent);
}

void ssSenseScanCell(SSX* ctx, uint32_t source, int col, int row, int sheet) {
  Marking m(ctx);
  m.pushGrid(source, col, row, sheet);
  m.run();
}

namespace {
bool isChartFormula(SSX* ctx, uint32_t id) {
  const CellObj* c = rawType(ctx, id) == SS_TYPE_CELL ? CellPtr(ctx, id) : nullptr;
  return c && c->sheet() == SS_CHART_SHEET && c->kind < SS_KIND_NUMBER;
}
}  // namespace

void ssSenseScanGraphCell(SSX* ctx, uint32_t cellId, int col, int row, int sheet) {
  std::vector<uint32_t> deps;
  gridDependents(ctx, col, row, sheet, deps);
  for (uint32_t id : deps)
    if (isChartFormula(ctx, id)) ssObsTagCid(ctx, id, cellId);
}

void ssScanGraphFormulas(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c || isWhatIfResult(ctx, cellId)) return;
  const Coord at = cellCoord(c);
  std::vector<uint32_t> direct;
  AppendBkptrs(ctx, cellId, direct);
  for (uint32_t id : direct)
    if (isChartFormula(ctx, id)) ssObsTagCid(ctx, id, cellId);
  ssSenseScanGraphCell(ctx, cellId, at.col, at.row, at.sheet);
}

void ssMvScanCell(SSX* ctx, const Coord* coord) {
  std::vector<uint32_t> deps;
  gridDependents(ctx, coord->col, coord->row, coord->sheet, deps);
  for (uint32_t id : deps)
    if (rawType(ctx, id) == SS_TYPE_CELL) CellPtr(ctx, id)->kind = SS_KIND_MOVE_MARK;
}

namespace {

// The cells a listing continues with: back pointers on user sheets, then the
// readers of the blocks over the position, whatever their sheet.
std::vector<uint32_t> listedReaders(SSX* ctx, uint32_t cellId, const Coord& at) {
  std::vector<uint32_t> out;
  for (int n = 0; cellId; ++n) {
    int64_t d = GetBkptr(ctx, cellId, n);
    if (d == 0) break;
    const CellObj* c = d > 0 && rawType(ctx, uint32_t(d)) == SS_TYPE_CELL ? CellPtr(ctx, uint32_t(d)) : nullptr;
    if (c && c->sheet() <= SS_LAST_SHEET) out.push_back(uint32_t(d));
  }
  std::vector<uint32_t> grid;
  gridDependents(ctx, at.col, at.row, at.sheet, grid);
  for (uint32_t id : grid)
    if (rawType(ctx, id) == SS_TYPE_CELL) out.push_back(id);
  return out;
}

}  // namespace

KelData ssGetCellBackPtrs(SSX* ctx, KelData array, uint32_t cellId, const Coord* coord, int recursive) {
  struct Level {
    uint32_t cell;
    std::vector<uint32_t> readers;
    size_t next = 0;
  };
  std::vector<Level> path;
  auto enter = [&](uint32_t id, const Coord& at) {
    if (CellObj* c = CellPtr(ctx, id)) {
      if (c->flags2 & CELL_F2_WHATIF) return;   // already on the path
      c->flags2 |= CELL_F2_WHATIF;
    }
    path.push_back(Level{id, listedReaders(ctx, id, at)});
  };
  enter(cellId, *coord);
  while (!path.empty()) {
    Level& top = path.back();
    if (top.next == top.readers.size()) {
      if (CellObj* c = CellPtr(ctx, top.cell)) c->flags2 &= uint8_t(~CELL_F2_WHATIF);
      path.pop_back();
      continue;
    }
    uint32_t id = top.readers[top.next++];
    const Coord at = cellCoord(CellPtr(ctx, id));
    char text[128];
    getfullstrcord(ctx, text, &at);
    array = KvAddStrToArray(array, KvArraySize(array), text);
    if (recursive) enter(id, at);
  }
  return array;
}

// ---- housekeeping --------------------------------------------------------------

void ssCleanUpRngHash(SSX* ctx) {
  int total = ctx->nameBlocks + ctx->rngBlocks;
  if (total <= 249) return;
  double waste = (ctx->unusedNames + ctx->unusedRngs + ctx->redefCount / 2.0) / total;
  if (waste >= 0.5) SSReBuildRngBlocks(ctx);
}

namespace {
void freeNameBlock(SSX* ctx, NameBlock* nb) {
  TaskFree(ctx->om.heap, nb->blk.deps);
  TaskFree(ctx->om.heap, nb->text);
  TaskFree(ctx->om.heap, nb);
}
void freeRngBlock(SSX* ctx, RngBlock* b) {
  TaskFree(ctx->om.heap, b->deps);
  TaskFree(ctx->om.heap, b);
}
Coord currentCell(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0}; }
bool isRangeName(const NameObj* nm) { return nm && !(nm->flags & NAME_F_UNDEFINED) && !nm->exprForm; }
bool isRelative(const NameObj* nm) { return nm->flags & NAME_F_RELATIVE; }

// Registers a relative name's users on the ranges the name gives at their positions
// (insert only into the blocks, as the rebuild does, or with the unused counts).
void registerRelativeUsers(SSX* ctx, const NameObj* nm, const RngBlock& users, bool rebuild) {
  const std::vector<uint32_t> deps(users.deps, users.deps + users.count);
  for (uint32_t dep : deps) {
    const CellObj* c = CellPtr(ctx, dep);
    Rng r;
    if (!c) continue;
    const Coord at = cellCoord(c);
    if (!getRngFromNameP(ctx, nm, &r, &at) || !rangeInside(r)) continue;
    RngBlock* b = ssAddRngToGrid(ctx, &r);
    if (!b) continue;
    if (rebuild) ssAddRngBlockBackPtr(ctx, b, dep);
    else ssAddRngBackPtr(ctx, &r, dep);
  }
}
}  // namespace

void SSReBuildRngBlocks(SSX* ctx) {
  SSDoc* d = ctx->doc;
  for (int s = 0; s < d->nPlates; ++s)
    if (d->plates[s].gridMap) emptyGridMap(ctx, d->plates[s].gridMap);
  int removed = bucketsPrune<RngBlock>(
      ctx, ctx->rngHash, [](const RngBlock* b) { return b->count == 0; },
      [&](RngBlock* b) { freeRngBlock(ctx, b); });
  ctx->rngBlocks -= removed;
  if (removed != ctx->unusedRngs) SSFault(ctx, __FILE__, __LINE__);
  ctx->unusedRngs = 0;
  removed = bucketsPrune<NameBlock>(
      ctx, ctx->nameHash, [](const NameBlock* nb) { return nb->blk.count == 0; },
      [&](NameBlock* nb) { freeNameBlock(ctx, nb); });
  ctx->nameBlocks -= removed;
  if (removed != ctx->unusedNames) SSFault(ctx, __FILE__, __LINE__);
  ctx->unusedNames = 0;
  ctx->redefCount = 0;
  bucketsEach<RngBlock>(ctx->rngHash, [&](RngBlock* b) { ssDoAddRngToGrid(ctx, &b->rng, b); });
  bucketsEach<NameBlock>(ctx->nameHash, [&](NameBlock* nb) {
    const NameObj* nm = NamePtr(ctx, GetNameID(ctx, nb->text));
    if (!isRangeName(nm)) return;
    if (isRelative(nm)) registerRelativeUsers(ctx, nm, nb->blk, true);
    else ssDoAddRngToGrid(ctx, &nb->blk.rng, &nb->blk);
  });
}

void SSFreePlateGridMap(SSX* ctx) {
  SSDoc* d = ctx->doc;
  for (int s = 0; d && s < d->nPlates; ++s) {
    GridMap*& m = d->plates[s].gridMap;
    if (!m) continue;
    emptyGridMap(ctx, m);
    TaskFree(ctx->om.heap, m->lists);
    TaskFree(ctx->om.heap, m);
    m = nullptr;
  }
}

void SSFreeRngHash(SSX* ctx) {
  bucketsPrune<RngBlock>(
      ctx, ctx->rngHash, [](const RngBlock*) { return true; }, [&](RngBlock* b) { freeRngBlock(ctx, b); });
  bucketsPrune<NameBlock>(
      ctx, ctx->nameHash, [](const NameBlock*) { return true; }, [&](NameBlock* nb) { freeNameBlock(ctx, nb); });
  ctx->rngBlocks = ctx->unusedRngs = ctx->nameBlocks = ctx->unusedNames = ctx->redefCount = 0;
}

// ---- names ---------------------------------------------------------------------

namespace {
int nameBucketOf(SSX* ctx, const char* text) {
  return ssRngHash(ctx, reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
}

char* copyText(SSX* ctx, const char* text) {
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(TaskAlloc(ctx->om.heap, n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// The block of a name that must have one; a missing block is a fault.
NameBlock* registeredName(SSX* ctx, const NameObj* nm) {
  NameBlock* nb = nm ? ssGetNameHashBlock(ctx, nm->text) : nullptr;
  if (!nb) SSFault(ctx, __FILE__, __LINE__);
  return nb;
}
}  // namespace

NameBlock* ssGetNameHashBlock(SSX* ctx, const char* text) {
  if (ctx->nameBlocks == 0 || !ctx->nameHash || !text) return nullptr;
  const auto* b = static_cast<const NameBucket*>(ctx->nameHash[nameBucketOf(ctx, text)]);
  for (uint32_t i = 0; b && i < b->count; ++i)
    if (std::strcmp(b->blocks[i]->text, text) == 0) return b->blocks[i];
  return nullptr;
}

NameBlock* ssAddNameToGrid(SSX* ctx, const NameObj* nm) {
  if (!nm || !ctx->nameHash) return nullptr;
  if (NameBlock* nb = ssGetNameHashBlock(ctx, nm->text)) return nb;
  auto* nb = static_cast<NameBlock*>(TaskCalloc(ctx->om.heap, 1, sizeof(NameBlock)));
  if (!nb || !(nb->text = copyText(ctx, nm->text)) ||
      !bucketAppend(ctx, ctx->nameHash, nameBucketOf(ctx, nm->text), nb)) {
    if (nb) TaskFree(ctx->om.heap, nb->text);
    TaskFree(ctx->om.heap, nb);
    return nullptr;
  }
  ++ctx->nameBlocks;
  const Coord base = currentCell(ctx);
  getRngFromNameP(ctx, nm, &nb->blk.rng, &base);
  if (isRangeName(nm) && !isRelative(nm)) ssDoAddRngToGrid(ctx, &nb->blk.rng, &nb->blk);
  return nb;
}

int ssAddNameBackPtr(SSX* ctx, const NameObj* nm, uint32_t cellId) {
  NameBlock* nb = registeredName(ctx, nm);
  return nb ? addDependent(ctx, &nb->blk, cellId, ctx->unusedNames) : 0;
}

int ssRmvNameBackPtr(SSX* ctx, const NameObj* nm, uint32_t cellId) {
  NameBlock* nb = registeredName(ctx, nm);
  return nb ? removeDependent(ctx, &nb->blk, cellId, ctx->unusedNames) : 0;
}

int ssNameHasBackPtr(SSX* ctx, const NameObj* nm, uint32_t cellId) {
  const NameBlock* nb = nm ? ssGetNameHashBlock(ctx, nm->text) : nullptr;
  return nb ? ssRngEntryHasBkPtr(ctx, &nb->blk, cellId) : 0;
}

int ssRedefName(SSX* ctx, const NameObj* nm, const Rng* range) {
  NameBlock* nb = nm ? ssGetNameHashBlock(ctx, nm->text) : nullptr;
  if (!nb) return 0;
  // The entries of the previous range stay in the grid: waste the clean-up counts.
  nb->blk.rng = *range;
  if (!isRelative(nm)) ssDoAddRngToGrid(ctx, range, &nb->blk);
  ctx->redefCount += 2;
  return 1;
}

int ssChangeName(SSX* ctx, const char* oldText, const char* newText) {
  NameBlock* nb = ssGetNameHashBlock(ctx, oldText);
  char* copy = nb ? copyText(ctx, newText) : nullptr;
  if (!copy) return 0;
  // The new place is taken before the old one is left: the grid keeps pointing at the
  // block, which must never be lost.
  if (!bucketAppend(ctx, ctx->nameHash, nameBucketOf(ctx, copy), nb)) {
    TaskFree(ctx->om.heap, copy);
    return 0;
  }
  bucketRemove(ctx, ctx->nameHash, nameBucketOf(ctx, nb->text), nb);   // the earlier entry
  TaskFree(ctx->om.heap, nb->text);
  nb->text = copy;
  return 1;
}

void ssFixNames(SSX* ctx, const NameObj* before, const NameObj* after) {
  NameBlock* nb = after ? ssGetNameHashBlock(ctx, after->text) : nullptr;
  if (!nb) return;
  if (isRangeName(before) && isRelative(before)) {
    const std::vector<uint32_t> deps(nb->blk.deps, nb->blk.deps + nb->blk.count);
    for (uint32_t dep : deps) {
      const CellObj* c = CellPtr(ctx, dep);
      Rng r;
      if (!c) continue;
      const Coord at = cellCoord(c);
      if (getRngFromNameP(ctx, before, &r, &at) && rangeInside(r)) ssRmvRngBackPtr(ctx, &r, dep);
    }
  }
  if (!isRangeName(after)) return;
  if (isRelative(after)) {
    registerRelativeUsers(ctx, after, nb->blk, false);
    return;
  }
  const Coord base = currentCell(ctx);
  Rng r;
  if (getRngFromNameP(ctx, after, &r, &base)) ssRedefName(ctx, after, &r);
}

void ssBksGridName(SSX* ctx, const NameObj* nm) {
  const NameBlock* nb = nm ? ssGetNameHashBlock(ctx, nm->text) : nullptr;
  if (!nb || !nb->blk.count) return;
  ctx->obsAcyclic = 0;   // the name's dependencies change after this marking
  Marking m(ctx);
  m.pushBlock(nb->blk);
  m.run();
}

void BksName(SSX* ctx, uint32_t nameId) { ssBksGridName(ctx, NamePtr(ctx, nameId)); }

int ssUpdateGridNameCell(SSX* ctx, const NameObj* nm, int mode) {
  const NameBlock* nb = nm ? ssGetNameHashBlock(ctx, nm->text) : nullptr;
  if (!nb) return 0;
  const uint32_t expr = nm->exprForm;
  const std::vector<uint32_t> deps(nb->blk.deps, nb->blk.deps + nb->blk.count);
  int result = 0;
  for (uint32_t dep : deps) {
    ssObsTagCid(ctx, dep, 0);
    const CellObj* c = CellPtr(ctx, dep);
    if (!c) continue;
    CellObj copy = *c;
    copy.content = expr;
    const Coord at = cellCoord(c);
    // Unregistering releases the formula it walks: that reference is the expression's own.
    if (mode == 0) form_in_use(ctx, expr);
    result = form_mgr(ctx, mode, dep, &copy, &at);
  }
  return result;
}

// ---- verification --------------------------------------------------------------

void ssSortGridMap(SSX* ctx) {
  SSDoc* d = ctx->doc;
  for (int s = 0; s < d->nPlates; ++s)
    if (GridMap* m = d->plates[s].gridMap)
      for (size_t i = 0, n = size_t(m->rows) * m->cols; i < n; ++i)
        if (GridList* l = m->lists[i]; l && l->count > 1)
          std::sort(l->blocks, l->blocks + l->count, std::greater<RngBlock*>());
}

int ssVfyRangeGridCellPtrs(SSX* ctx, const Rng* range) {
  int made;
  return ssVfyGridCellPtrs(ctx, range, ssGetAddRngToRngBlocks(ctx, range, 0, &made));
}

int ssVfyNameGridCellPtrs(SSX* ctx, const NameObj* nm, const Rng* range) {
  const NameBlock* nb = nm ? ssGetNameHashBlock(ctx, nm->text) : nullptr;
  return ssVfyGridCellPtrs(ctx, range, nb ? &nb->blk : nullptr);
}
