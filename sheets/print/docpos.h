// Document positions of a view: the running pixel totals of its row groups (72 rows
// each) and column groups (20 columns each), each with a stale bit that the next
// repair clears.
#pragma once

#include <cstdint>

#include "ssx.h"

constexpr int DOC_POS_WORDS = 512;
constexpr int DOC_ROW_GROUPS = 462;       // words 0..461
constexpr int DOC_ROW_GROUP_SIZE = 72;
constexpr int DOC_COL_GROUPS = 50;        // words 462..511
constexpr int DOC_COL_GROUP_SIZE = 20;
constexpr uint32_t DOC_POS_STALE = 1u << 31;
enum : uint8_t { VIEW_ROWS_STALE = 1 << 0, VIEW_COLS_STALE = 1 << 1 };

int ssGetDocRowIndex(int row);
int ssGetDocColIndex(int col);
// Marks the groups that the range meets stale and the view's rows and columns out of
// date; a first row or column of -1 counts as 0. Nothing for a view without a table.
void ssTouchDocPositionFlags(SSX* ctx, uint32_t viewId, const Rng* range);
