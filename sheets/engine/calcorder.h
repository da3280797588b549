// When the natural style may compute its obsolete cells sheet by sheet and row by row
// instead of in the order of the calculation list: only when no computation can tell
// the two orders apart. Every obsolete cell then gets the value the list order gives
// it, because each is computed once, from inputs that are either not obsolete (and so
// do not change in this recalculation) or obsolete and pulled first.
//
// The hard part is knowing that the obsolete cells hold no circle: a circle's states
// (which cell becomes CIRCULAR, which PENDING) depend on where the computation enters
// it. The context's obsAcyclic tells it. It is set when a recalculation leaves nothing
// obsolete, and stays set while every cell made obsolete comes from a marking walk of
// dependents that met no dependent already on its current path (the walk is depth
// first, so every circle among the cells it marks shows as such a dependent). While it
// is set the obsolete cells are closed under dependents, so a walk that stops at a
// cell obsolete from an earlier walk cannot close a circle through it. Everything
// else that makes a cell obsolete, and every new dependency, clears it.
#pragma once

#include <cstdint>
#include <vector>

#include "objtable.h"
#include "ssx.h"

// The mark of a cell on the marking walk's current path. It is the what-if save mark,
// whose walks never run while dependents are marked, and it is off again when the
// walk ends.
constexpr uint8_t CELL_F2_ON_PATH = CELL_F2_WHATIF;

// The current path of one marking walk: the cells whose dependents are being marked,
// each carrying the on-path mark until its own walk is finished. While it lives, cells
// that the walk makes obsolete keep obsAcyclic.
class MarkPath {
 public:
  explicit MarkPath(SSX* ctx) : ctx_(ctx), outer_(ctx->obsWalk) {
    ctx->obsWalk = 1;
    // During a goal seek or what-if table the walk stops at the result cell, whose
    // readers stay as they are: the obsolete cells are no longer closed.
    if (ctx->eval.whatIfDepth) ctx->obsAcyclic = 0;
  }
  ~MarkPath() {
    leaveTo(0);
    ctx_->obsWalk = outer_;
  }
  MarkPath(const MarkPath&) = delete;
  MarkPath& operator=(const MarkPath&) = delete;

  size_t size() const { return cells_.size(); }
  // The cell's dependents are marked next.
  void enter(uint32_t id, CellObj* c) {
    c->flags2 = uint8_t(c->flags2 | CELL_F2_ON_PATH);
    cells_.push_back(id);
  }
  // The walks of the cells past the first n are finished.
  void leaveTo(size_t n) {
    while (cells_.size() > n) {
      if (CellObj* c = CellPtr(ctx_, cells_.back())) c->flags2 = uint8_t(c->flags2 & ~CELL_F2_ON_PATH);
      cells_.pop_back();
    }
  }
  // A dependent the walk does not follow: it is obsolete already, and on the path it
  // closes a circle. (One that is not obsolete is a formula under a move, which the
  // walk passes by, or a stale back pointer: its readers stay as they are.)
  static void passed(SSX* ctx, const CellObj* c) {
    if ((c->flags2 & CELL_F2_ON_PATH) || !c->hasFlag(CELL_F_OBS)) ctx->obsAcyclic = 0;
  }

 private:
  SSX* ctx_;
  int32_t outer_;
  std::vector<uint32_t> cells_;
};

// Whether NormCalc may compute the obsolete cells of the user sheets by rows: no circle
// among them (and no formula reading its own cell, which no dependency records), nothing whose computation has effects or reads cells outside the
// dependents (RAND, the clock, INDIRECT, OFFSET, macro calls, what-if and goal
// formulas, real time, array formulas), the automatic mode (where every operand read
// is computed first), and enough obsolete cells that a pass over every cell costs no
// more than following the list.
bool ssRowOrderAllowed(SSX* ctx);
