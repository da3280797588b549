// The built-in call frame: the argument cursor over the value stack, the reading of
// cells, texts, blanks, errors and array elements as argument values, the status
// table, the memory of one call and the recovery from floating-point traps.
#include "callframe.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>

#include "calcarray.h"
#include "calcvalue.h"
#include "evaluate.h"
#include "kvdump.h"
#include "objtable.h"
#include "ofruntime.h"
#include "recalc.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "verify.h"
#include "zarray.h"

namespace {

// The index must be that of a slot the stack holds, since the read is not checked here. The style
// may be left out with a null pointer.
double slotValue(SSX* ctx, int at, uintptr_t* style) {
  double v;
  std::memcpy(&v, ReadArrayP(ctx, ctx->doc->evalValues, at), sizeof v);
  if (style) std::memcpy(style, ReadArrayP(ctx, ctx->doc->evalStyles, at), sizeof *style);
  return v;
}

template <typename T>
T slotBits(SSX* ctx, int at) {
  // Reads back what bitsToSlot packed. T must have the layout used when pushing, for example two
  // 32-bit rows or four 16-bit columns and sheets.
  T out;
  double v = slotValue(ctx, at, nullptr);
  static_assert(sizeof(T) <= sizeof v);
  std::memcpy(&out, &v, sizeof out);
  return out;
}

// Advances a three-level position; false when it has passed the end.
bool advance(int colOrder, int32_t& row, int16_t& col, int16_t& plane, int rows, int cols,
             int planes) {
  // With colOrder 0 the column runs fastest, otherwise the row; the plane is slowest in both. For
  // 2 rows and 3 columns, (0,2) is followed by (1,0) with colOrder 0, and (0,0) by (1,0) without
  // it. At the end, row and column are back at 0 and the plane equals planes, so the caller must
  // record that the walk is over.
  if (colOrder == 0) {
    if (++col >= cols) {
      col = 0;
      if (++row >= rows) {
        row = 0;
        if (++plane >= planes) return false;
      }
    }
  } else if (++row >= rows) {
    row = 0;
    if (++col >= cols) {
      col = 0;
      if (++plane >= planes) return false;
    }
  }
  return true;
}

// Works on the context's current call memory, so CallBuiltin must call it before putting the outer
// call's memory back. The reset at the end keeps a second call from freeing the same blocks.
void freeCalcMem(SSX* ctx) {
  auto& m = ctx->calcMem;
  for (int i = 0; i < m.count; ++i) TaskFree(ctx->task, m.blocks[i]);
  TaskFree(ctx->task, m.blocks);
  if (m.scratchKel) KvTaskFreeData(ctx->task, m.scratchKel);
  m = SSX::CalcMem{};
}

bool isIfHandler(int func) { return func == BLT_IF; }

}  // namespace

// ---- status table ----------------------------------------------------------------

double ssArgStatusValue(int status, double handlerValue, int* explanation) {
  struct Row {
    int status;
    double value;  // 0 with asReturned
    bool asReturned;
    int kind;
  };
  static const Row table[] = {
      {0, sSPLARGSERR, false, 9},     {1, sSPLBADARG, false, 12},  {2, sSPLPEND, false, 7},
      {3, sSPLNA, false, 7},          {4, sSPLERROR, false, 7},    {5, 0, true, 37},
      {6, sSPLCIRCREF, false, 2},     {7, sSPLERROR, false, 7},    {8, sSPLTYPEERR, false, 0},
      {9, sSPLNUMERR, false, 7},      {10, sSPLTYPEERR, false, 0}, {11, sSPLDIVZERO, false, 7},
      {12, sSPLREFERR, false, 7},     {13, sSPLNAMEERR, false, 36}, {14, sSPLERROR, false, 7},
      {15, sSPLTYPEERR, false, 0},    {16, sSPLOBSOLETE, false, 7}, {17, sSPLARGSERR, false, 17},
      {18, sSPLFAILERR, false, 7},    {36, sSPLERROR, false, 8},   {37, sSPLERROR, false, 10},
      {38, sSPLERROR, false, 11},     {39, 0, true, 0},            {40, sSPLARITH, false, 1},
      {41, 0, true, 13},              {42, 0, true, 37},           {43, sSPLERROR, false, 36},
  };
  // Statuses of this group share one error value; the status itself serves as the explanation, so
  // they can still be told apart there.
  if (status >= ARG_DB_FIRST && status <= ARG_DB_LAST) {
    *explanation = status;
    return sSPLDBERR1;
  }
  // An explanation of 0, as for status 8 or 39, means that CallBuiltin records nothing for the
  // cell help.
  for (const Row& r : table)
    if (r.status == status) {
      *explanation = r.kind;
      return r.asReturned ? handlerValue : r.value;
    }
  *explanation = 37;   // 44 and above, and anything unlisted
  return handlerValue;
}

// ---- memory of one call --------------------------------------------------------------

void* ssAddPtrToCalcMem(SSX* ctx, void* block) {
  // Passes a null block through unlisted, so the allocation functions can hand over their result
  // untested. The list grows from 8 places by doubling.
  if (!block) return nullptr;
  auto& m = ctx->calcMem;
  if (m.count == m.room) {
    int room = m.room ? m.room * 2 : 8;
    auto* grown = static_cast<void**>(TaskRealloc(ctx->task, m.blocks, sizeof(void*) * room));
    if (!grown) return block;
    m.blocks = grown;
    m.room = room;
  }
  m.blocks[m.count++] = block;
  return block;
}

// The block belongs to the current built-in call and is freed when CallBuiltin ends it. A handler
// must neither free it itself nor let a result point into it.
void* ssCalcAlloc(SSX* ctx, size_t size) { return ssAddPtrToCalcMem(ctx, TaskAlloc(ctx->task, size)); }

void* ssCalcCalloc(SSX* ctx, size_t count, size_t size) {
  return ssAddPtrToCalcMem(ctx, TaskCalloc(ctx->task, count, size));
}

void* ssCalcRealloc(SSX* ctx, void* block, size_t size) {
  void* moved = TaskRealloc(ctx->task, block, size);
  if (!moved) return nullptr;
  auto& m = ctx->calcMem;
  // The listed address must follow the block, or the end of the call would free the old one. A
  // null block, or one not in the list, is added as new.
  for (int i = 0; block && i < m.count; ++i)
    if (m.blocks[i] == block) {
      m.blocks[i] = moved;
      return moved;
    }
  return ssAddPtrToCalcMem(ctx, moved);
}

void ssFreeArgStringsArray(SSX* ctx, uint32_t id) {
  zArrayHdr* h = ArrayHdr(ctx, id);
  if (!h) return;
  // Gives back the reference that ssArgString took for each listed text, before the list itself
  // goes.
  for (int i = 0, n = h->count; i < n; ++i) strfree(ctx, zReadArray(ctx, id, nullptr, i, nullptr));
  KillArray(ctx, id);
}

// Makes a shared text from characters, as for the text elements of arrays, and lists its id so
// that CallBuiltin can release it after the handler has returned. The id therefore holds for the
// whole call. It is 0 when the text could not be made.
uint32_t ssArgString(SSX* ctx, const char* text) {
  auto& a = ctx->arg;
  if (!a.argStrings) a.argStrings = xMakeArray(ctx, 4, 0, 256, 256, 1, 0);
  uint32_t id = mkshared(ctx, text);
  if (!id) return 0;
  strcopy(ctx, id);
  if (a.argStrings) zAppendId(ctx, a.argStrings, id);
  return id;
}

// ---- the cursor ------------------------------------------------------------------------

void InitArgDesc(SSX* ctx, int keepStrings) {
  // Walks down from the top, item by item, to the flag that marks the start of the call's
  // arguments. Whole items are skipped because a payload is raw bits and must not be compared with
  // markers. With FLAG, 5, TEXT, id, TEXT in slots 0 to 4, the index goes 4, 1, 0: start becomes 0
  // and next 1.
  auto& a = ctx->arg;
  int i = ctx->doc->valueTop;
  while (i >= 0) {
    double v = slotValue(ctx, i, nullptr);
    if (v == sSPLFLAG) break;
    if (v == sSPLRANGE) i -= 4;
    else if (v == sSPLTEXT || v == sSPLADDR || v == sSPLKEL) i -= 3;
    else --i;
  }
  // A broken item at the bottom may step past it: the frame then starts at the bottom.
  if (i < -1) i = -1;
  a.start = int16_t(i);
  a.next = int16_t(i + 1);
  a.rngActive = a.arrActive = 0;
  a.colOrder = a.perfectPlane = 0;
  // With keepStrings set, the arguments can be read again from the first while texts already
  // handed out stay listed and valid.
  if (!keepStrings) {
    if (a.argStrings) {
      // A list left over belongs to nobody.
      SSFault(ctx, __FILE__, __LINE__);
      ssFreeArgStringsArray(ctx, a.argStrings);
    }
    a.argStrings = 0;
  }
}

// Puts the cursor behind the last argument. A handler that succeeds without reading all its
// arguments needs this, because CallBuiltin turns leftover arguments into ARG_TOOMANY.
int ssFastForward(SSX* ctx) {
  ctx->arg.next = int16_t(ctx->doc->valueTop + 1);
  ctx->arg.rngActive = ctx->arg.arrActive = 0;
  return ctx->arg.next;
}

// Both corners belong to the range: rows 1 to 4 and columns 1 to 3 on one sheet give 1, 4 and 3.
void getRngDimensions(SSX*, const Rng* r, int* planes, int* rows, int* cols) {
  *planes = r->sheet2 - r->sheet1 + 1;
  *rows = r->row2 - r->row1 + 1;
  *cols = r->col2 - r->col1 + 1;
}

// Describes the range or array the cursor is currently inside, so it is useful after
// ARG_RANGE_BEGIN. Outside one it returns 0, with one plane and no rows or columns.
int getArgDimensions(SSX* ctx, int* planes, int* rows, int* cols) {
  auto& a = ctx->arg;
  *planes = 1;
  if (a.rngActive) {
    getRngDimensions(ctx, &a.rng, planes, rows, cols);
    return 1;
  }
  if (a.arrActive) return getArrayDimensions(ctx, a.array, planes, rows, cols);
  *rows = *cols = 0;
  return 0;
}

// The result is a status, or -1 when the element is to be passed over and the caller should take
// the next. Blank mode 0 reads a blank as the number 0, 1 passes over blanks and texts, 2 reports
// ARG_BLANK, and 3 passes over blanks but keeps texts. getArgCellValue treats cells by the same
// modes.
int ssArgFromKelElement(SSX* ctx, KelData e, double* value) {
  const int blank = ctx->arg.blankMode;
  // A missing element (an empty cell of a range) and the blank an IF leaves where its
  // branch is left out are empty cells to the functions that read them.
  const bool empty = KvIsNullWord(e) || (KvIsNumber(e) && (KvFloatFromDataPtr(e) == sSPLNOTHING ||
                                                           KvFloatFromDataPtr(e) == sSPLEMPTY));
  if (empty) {
    if (blank == 1 || blank == 3) return -1;
    if (blank == 2) return ARG_BLANK;
    *value = 0;
    return ARG_NUMBER;
  }
  if (KvIsNumber(e)) {
    double v = KvFloatFromDataPtr(e);
    *value = v;
    if (v > sSPLBOUND) return ARG_NUMBER;
    if (v == sSPLOBSOLETE) return ARG_OBSOLETE;
    if (v == sSPLNA) return ARG_NA;
    if (v == sSPLCIRC) return ARG_ERROR;
    // The remaining reserved values, sSPLERROR among them, are reported as ARG_PEND.
    return ARG_PEND;
  }
  // A text element is passed over where a text cell is (the number lists), as a
  // workbook passes over the texts of an array.
  if (KvIsString(e)) {
    if (blank == 1) return -1;
    *value = double(ssArgString(ctx, KvStrPtrFromDataPtr(e)));
    return ARG_TEXT;
  }
  return ARG_TYPE;
}

int getFirstValueFromArray(SSX* ctx, KelData array, double* value) {
  KelData e = array;
  // Three levels down: every array that array arithmetic gives has three, and its first
  // element is the value, not the array.
  for (int level = 0; level < 3 && KvIsArray(e); ++level) e = KvArraySize(e) > 0 ? KvArrayElement(e, 0) : KV_NULL;
  if (KvIsString(e)) {
    *value = double(ssArgString(ctx, KvStrPtrFromDataPtr(e)));
    return ARG_TEXT;
  }
  // A special number (the N/A or error element of an array result) is the status it
  // stands for, as when the array is walked; handed out as 36 it would be taken for a
  // number of about -1e307.
  if (KvIsNumber(e)) {
    // One value is never passed over: a blank first element reads as 0.
    const int16_t saved = ctx->arg.blankMode;
    ctx->arg.blankMode = 0;
    const int s = ssArgFromKelElement(ctx, e, value);
    ctx->arg.blankMode = saved;
    return s;
  }
  // With neither a text nor a number in first place, the whole array is the answer. Its handle
  // travels as raw bits in the double, so the caller must copy it out with memcpy and not use it
  // as a number.
  std::memcpy(value, &array, sizeof array);
  return ARG_ARRAY;
}

// Computes an obsolete cell that an argument refers to. ARG_NUMBER only says that the computation
// succeeded, not that the cell holds a number; the caller then reads the cell itself.
int ssArgCalcCell(SSX* ctx, uint32_t cellId, const Coord* argCell, uint32_t currentCell, double* value,
                  const Rng* range) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return ARG_ERROR;
  // In this mode the range being walked is computed first through RngCalc, and the cell still goes
  // through CalcOne below. Only a circle or the depth limit ends the work here.
  if ((ctx->doc->calcFlags[2] & CALC3_OPTIMAL) && range && c->content && c->rtWord == 0) {
    uint32_t form = currentCell;
    const int r = RngCalc(ctx, range, &form);
    if (r == 2) {
      *value = sSPLCIRCREF;
      return ARG_CIRCULAR;
    }
    if (r == CALC_DEPTH_LIMIT) {
      *value = 0;
      return ARG_ERROR;
    }
  }
  // A copy is passed by address, so whatever CalcOne writes there does not change the caller's id
  // or what RngCalc was given.
  uint32_t form = currentCell;
  int r = CalcOne(ctx, cellId, argCell, &form);
  // The cell is looked up again by id, because the computation may have changed the cell store and
  // the earlier pointer must not be relied on.
  c = CellPtr(ctx, cellId);
  if (r == 1) return ARG_NUMBER;
  if (r == CALC_DEPTH_LIMIT) {
    // The computation is abandoned and restarted from the deepest cell.
    *value = 0;
    return ARG_ERROR;
  }
  if (c && c->kind == SS_STATE_CIRCULAR) {
    *value = sSPLCIRCREF;
    return ARG_CIRCULAR;
  }
  *value = 0;
  return ARG_ERROR;
}

// Reads a cell as an argument: an obsolete cell is computed first, then its kind decides. Returns
// a status, or -1 when the blank mode passes the cell over.
int getArgCellValue(SSX* ctx, uint32_t cellId, double* value) {
  auto& a = ctx->arg;
  const int blank = a.blankMode;
  auto asEmpty = [&]() {
    if (blank == 1 || blank == 3) return -1;
    if (blank == 2) return int(ARG_BLANK);
    *value = 0;
    return int(ARG_NUMBER);
  };
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return asEmpty();
  if (c->hasFlag(CELL_F_OBS)) {
    const Rng* range = a.rngActive ? &a.rng : nullptr;
    int r = ssArgCalcCell(ctx, cellId, &a.argCell, ctx->evalCell, value, range);
    // Anything below ARG_NUMBER is a failure and goes straight back; value has already been set
    // for it.
    if (r < ARG_NUMBER) return r;
    c = CellPtr(ctx, cellId);
    if (!c) return asEmpty();
  }
  *value = c->value == sSPLNOTHING ? 0 : c->value;
  switch (c->kind) {
    case SS_KIND_FORM_NUM:
    case SS_KIND_NUMBER: return ARG_NUMBER;
    case SS_KIND_FORM_TEXT:
    case SS_KIND_TEXT:
      if (blank == 1) return -1;
      *value = c->kind == SS_KIND_TEXT ? double(c->content) : c->value;
      // The text id sits in content for a constant text cell and in value for a formula that gave
      // a text.
      return ARG_TEXT;
    case SS_KIND_BLANK: return asEmpty();
    // The N/A and error values an array formula leaves in its output cells are error
    // operands like the states they stand for, never skipped as if the cell were empty.
    case SS_KIND_NA: return ARG_NA;
    case SS_KIND_ERROR: return ARG_ERROR;
    default: break;
  }
  // A cell still marked obsolete after the attempt to compute it has no usable value, so the mark
  // is tested before the states.
  if (c->hasFlag(CELL_F_OBS)) return ARG_OBSOLETE;
  if (c->kind == SS_STATE_NA) return ARG_NA;
  if (c->kind == SS_STATE_CIRCULAR) return ARG_ERROR;
  // N/A and circular cells have been dealt with above, so this range covers the remaining error
  // states, including division by zero and reference errors.
  if (c->kind >= SS_STATE_ERROR && c->kind <= SS_KIND_FORM_LAST) return ARG_PEND;
  if (blank == 1 || blank == 3) return -1;
  return blank == 2 ? ARG_BLANK : ARG_PEND;
}

// Reads one element by offsets from the first, without moving the cursor, while a range or array
// is active. The blank mode does not apply: an empty cell or missing element always gives
// ARG_BLANK, so the caller can tell it from 0.
int getArgItemFromArray(SSX* ctx, int plane, int row, int col, double* value) {
  auto& a = ctx->arg;
  if (a.rngActive) {
    CellValue cv;
    int s = ssGetCellValue(ctx, ctx->evalCell, a.rng.col1 + col, a.rng.row1 + row, a.rng.sheet1 + plane,
                           &cv, 0);
    if (cv.flags & CV_BLANK) return ARG_BLANK;
    if (cv.flags & CV_NUMBER) {
      *value = cv.value;
      return ARG_NUMBER;
    }
    if (cv.flags & CV_TEXT) {
      *value = double(cv.str);
      return ARG_TEXT;
    }
    // Error states: NA 3, ERROR 2, the others 4.
    if (s == ARG_NA) return ARG_NA;
    const CellObj* c = CellPtr(ctx, cv.cell);
    return c && c->kind == SS_STATE_ERROR ? ARG_PEND : ARG_ERROR;
  }
  if (a.arrActive) {
    // A level the array lacks must be asked for as -1, whatever index the caller passed for it.
    KelData e = getDataFromArray(ctx, a.array, a.arrPlanes ? plane : -1, a.arrRows ? row : -1, col);
    if (KvIsNullWord(e)) return ARG_BLANK;
    if (KvIsString(e)) {
      *value = double(ssArgString(ctx, KvStrPtrFromDataPtr(e)));
      return ARG_TEXT;
    }
    if (KvIsNumber(e)) {
      int saved = a.blankMode;
      a.blankMode = 0;
      int s = ssArgFromKelElement(ctx, e, value);
      // The mode belongs to the running handler, whose later reads depend on it, so it is put back
      // before returning.
      a.blankMode = int16_t(saved);
      return s;
    }
    return ARG_TYPE;
  }
  return ARG_TYPE;
}

// Gives the next argument value and its status. Each turn of the loop first continues an open
// array, then an open range, and only then takes a new item from the stack. With flatten set,
// elements simply follow one another; without it, they are framed by ARG_RANGE_BEGIN and
// ARG_RANGE_END. The style comes from the stack slot and stays 0 for values taken from cells and
// array elements.
int getArgWithStyle(SSX* ctx, double* value, uintptr_t* style) {
  auto& a = ctx->arg;
  *value = 0;
  *style = 0;
  a.argCell = Coord{-1, -1, -1};
  for (;;) {
    if (a.arrActive) {
      // The position holds the element to take next; a level the array lacks stays -1.
      int32_t row = a.arrRow < 0 ? 0 : a.arrRow;
      int16_t col = a.arrCol, plane = a.arrPlane < 0 ? 0 : a.arrPlane;
      int rows = a.arrRows ? a.arrRows : 1, planes = a.arrPlanes ? a.arrPlanes : 1;
      // Reached after the last element, or at once for an array with no columns.
      if (col >= a.arrCols || row >= rows || plane >= planes) {
        a.arrActive = 0;
        if (!a.flatten) return ARG_RANGE_END;
        continue;
      }
      KelData e = getDataFromArray(ctx, a.array, a.arrPlanes ? plane : -1, a.arrRows ? row : -1, col);
      // After the last element the column has wrapped to 0, which would start the array again.
      // Setting it to the column count makes the next turn end the walk: in a 1 by 2 array, the
      // column is stored as 2 once the second element is taken.
      if (!advance(a.colOrder, row, col, plane, rows, a.arrCols, planes)) col = a.arrCols;  // finished
      a.arrRow = a.arrRows ? row : -1;
      a.arrCol = col;
      a.arrPlane = a.arrPlanes ? plane : -1;
      int s = ssArgFromKelElement(ctx, e, value);
      if (s == -1) continue;
      return s;
    }
    if (a.rngActive) {
      // The sheet serves as the end mark of a range: the step after the last cell moves it one
      // past sheet2.
      if (a.rngSheet > a.rng.sheet2) {
        a.rngActive = 0;
        if (!a.flatten) return ARG_RANGE_END;
        continue;
      }
      Coord at{a.rngRow, a.rngCol, a.rngSheet};
      uint32_t cell = GetCell(ctx, at.col, at.row, at.sheet);
      // Remembered as the cell being read, so that CallBuiltin can name its position if the call
      // fails on it.
      a.argCell = at;
      int32_t row = a.rngRow - a.rng.row1;
      int16_t col = int16_t(a.rngCol - a.rng.col1), plane = int16_t(a.rngSheet - a.rng.sheet1);
      // The step works on offsets from the first corner, so the absolute position is converted
      // before it and back after it.
      if (!advance(a.colOrder, row, col, plane, a.rng.row2 - a.rng.row1 + 1, a.rng.col2 - a.rng.col1 + 1,
                   a.rng.sheet2 - a.rng.sheet1 + 1))
        plane = int16_t(a.rng.sheet2 - a.rng.sheet1 + 1);
      // The next position is stored before the cell is read, so neither a cell that is passed over
      // nor one that returns an error is read twice.
      a.rngRow = a.rng.row1 + row;
      a.rngCol = int16_t(a.rng.col1 + col);
      a.rngSheet = int16_t(a.rng.sheet1 + plane);
      int s = getArgCellValue(ctx, cell, value);
      if (s == -1) continue;
      return s;
    }
    if (a.next > ctx->doc->valueTop) return ARG_END;
    // Items are met from below, so the first slot is either a plain value or an opening marker;
    // the branches then move next past the payload and the closing marker.
    double v = slotValue(ctx, a.next, style);
    ++a.next;
    if (v > sSPLBOUND) {
      *value = v;
      return ARG_NUMBER;
    }
    if (v == sSPLTEXT) {
      *value = slotValue(ctx, a.next, nullptr);
      // Skips the text id and the closing marker. In blank mode 1 a text given directly is passed
      // over, as text cells are.
      a.next = int16_t(a.next + 2);
      if (a.blankMode == 1) continue;
      return ARG_TEXT;
    }
    if (v == sSPLRANGE) {
      auto rows = slotBits<std::array<int32_t, 2>>(ctx, a.next);
      auto cols = slotBits<std::array<int16_t, 4>>(ctx, a.next + 1);
      // Skips the rows, the columns and the closing marker. No cell has been read yet; the active
      // range is walked by the next turns or calls.
      a.next = int16_t(a.next + 3);
      a.rng = Rng{rows[0], rows[1], cols[0], cols[1], cols[2], cols[3]};
      a.rngRow = a.rng.row1;
      a.rngCol = a.rng.col1;
      a.rngSheet = a.rng.sheet1;
      a.rngActive = 1;
      if (a.flatten) continue;
      return ARG_RANGE_BEGIN;
    }
    if (v == sSPLADDR) {
      Coord at = slotBits<Coord>(ctx, a.next);
      a.next = int16_t(a.next + 2);
      // A single address is returned as such, even with flatten set, and its cell is neither
      // computed nor read here. The caller finds the position in argCell and in the range cursor.
      a.rngRow = at.row;
      a.rngCol = at.col;
      a.rngSheet = at.sheet;
      a.argCell = at;
      return ARG_ADDRESS;
    }
    if (v == sSPLKEL) {
      KelData h = slotBits<KelData>(ctx, a.next);
      a.next = int16_t(a.next + 2);
      // Unless the handler asked for arrays to be walked, an array counts as one argument: its
      // first element with firstValue set, otherwise the handle as raw bits.
      if (!a.expandArrays) {
        if (a.firstValue) return getFirstValueFromArray(ctx, h, value);
        std::memcpy(value, &h, sizeof h);
        return ARG_ARRAY;
      }
      int planes, rows, cols;
      if (!getArrayDimensions(ctx, h, &planes, &rows, &cols) || (a.perfectPlane && !ssArrayIsPerfectPlane(ctx, h)))
        return ARG_TYPE;
      a.array = h;
      a.arrPlanes = int16_t(planes);
      a.arrRows = rows;
      a.arrCols = int16_t(cols);
      a.arrCol = 0;
      // A one-level array has no rows and a two-level one no planes. Such a position is kept at
      // -1, and the walk treats the missing level as having size 1.
      a.arrRow = rows ? 0 : -1;
      a.arrPlane = planes ? 0 : -1;
      a.arrActive = 1;
      if (a.flatten) continue;
      return ARG_RANGE_BEGIN;
    }
    if (v == sSPLCIRCREF) return ARG_CIRCULAR;
    if (v == sSPLNUMERR) return ARG_NUMERR;
    if (v == sSPLERROR || v == sSPLCIRC) return ARG_ERROR;
    if (v == sSPLARITH) return ARG_ARITH;
    // An argument left empty follows the blank mode just as an empty cell does.
    if (v == sSPLEMPTY) {
      if (a.blankMode == 1 || a.blankMode == 3) continue;
      if (a.blankMode == 2) return ARG_BLANK;
      *value = 0;
      return ARG_NUMBER;
    }
    if (v == sSPLPEND) return ARG_PEND;
    if (v == sSPLOBSOLETE) return ARG_OBSOLETE;
    if (v == sSPLNA) return ARG_NA;
    if (v == sSPLDIVZERO) return ARG_DIVZERO;
    if (v == sSPLFAILERR) return ARG_FAIL;
    *value = v;
    // A reserved value not listed above, sSPLTYPEERR for instance, ends as a type error with the
    // raw value handed out.
    return ARG_TYPE;
  }
}

int getArg(SSX* ctx, double* value) {
  uintptr_t style;
  return getArgWithStyle(ctx, value, &style);
}

// Lays an array out as one flat table of borrowed element handles, sized by the most rows of a
// plane and the widest row. Element (p, r, c) is at (p * rows + r) * cols + c. With one plane
// whose rows have 2 and 3 elements, the table is 2 by 3, the second row starts at index 3, and
// index 2 keeps the zero from the allocation.
KelData* ssDecomposeKelData(SSX* ctx, KelData array, int* planes, int* rows, int* cols) {
  // ssExpandArray takes its argument over, so it gets a copy and the caller's array stays
  // untouched.
  KelData cube = ssExpandArray(ctx, KvTaskCopyData(ctx->task, array), 1, 1, 1);
  *planes = *rows = *cols = 0;
  if (!cube) return nullptr;
  // Widest row of every plane.
  int np = KvArraySize(cube), nr = 0, nc = 0;
  for (int p = 0; p < np; ++p) {
    KelData plane = KvArrayElement(cube, p);
    nr = std::max(nr, KvArraySize(plane));
    for (int r = 0; r < KvArraySize(plane); ++r) nc = std::max(nc, KvArraySize(KvArrayElement(plane, r)));
  }
  // The extra element keeps the request above zero when the array is empty, so null means only
  // that the allocation failed.
  auto* out = static_cast<KelData*>(ssCalcCalloc(ctx, size_t(np) * nr * nc + 1, sizeof(KelData)));
  if (out) {
    for (int p = 0; p < np; ++p) {
      KelData plane = KvArrayElement(cube, p);
      for (int r = 0; r < KvArraySize(plane); ++r) {
        KelData row = KvArrayElement(plane, r);
        for (int c = 0; c < KvArraySize(row); ++c)
          out[(size_t(p) * nr + r) * nc + c] = KvArrayElement(row, c);
      }
    }
  }
  // The handles are the cube's: it lives as long as the call, beside whatever the
  // call's scratch slot already holds (an earlier decomposition's handles stay valid).
  KelData& scratch = ctx->calcMem.scratchKel;
  if (scratch) {
    KelData both = KvTaskAddDataToArray(ctx->task, KvTaskMakeArray(ctx->task, 0), 0, scratch);
    scratch = KvTaskAddDataToArray(ctx->task, both, 1, cube);
  } else {
    scratch = cube;
  }
  *planes = np;
  *rows = nr;
  *cols = nc;
  return out;
}

// Gives the number of the array formula that the cell being computed belongs to, or 0 when it has
// none or the cell does not exist.
int ssCalcCidIsArrayForm(SSX* ctx) {
  const CellObj* c = CellPtr(ctx, ctx->evalCell);
  return c ? c->arrayNum : 0;
}

// ---- the call ------------------------------------------------------------------------------

double CallBuiltin(SSX* ctx, int32_t* strResult, int func, BltHandler handler, uintptr_t* tokenInfo,
                   uintptr_t* resultStyle, KelData* arrayResult, Rng** refResult, int32_t* impliedStyle) {
  *strResult = 0;
  *resultStyle = 0;
  *arrayResult = KV_NULL;
  *refResult = nullptr;

  // Calls nest, because reading an argument may compute an obsolete cell whose formula calls a
  // built-in. The cursor, the call memory and the jump target are therefore saved here and put
  // back at the end, so the outer call finds its place again.
  const SSX::ArgDesc savedArg = ctx->arg;
  const SSX::CalcMem savedMem = ctx->calcMem;
  ctx->calcMem = SSX::CalcMem{};
  ctx->arg = SSX::ArgDesc{};
  auto& a = ctx->arg;
  // Defaults for each handler: ranges are flattened into their cells and an array gives its first
  // value. A handler that wants something else changes these fields before it reads.
  a.flatten = 1;
  a.firstValue = 1;
  a.func = func;
  InitArgDesc(ctx, 0);
  a.blankMode = 0;
  // One below the flag: with the flag in slot 3, the top becomes 2 after the call, so the
  // arguments and the flag both disappear.
  const int leaveTop = a.start - 1;

  jmp_buf savedJmp;
  std::memcpy(savedJmp, ctx->evalJmp, sizeof savedJmp);
  KvSSSetFuncCallCounter(THIMpid(), KvSSFuncCallCounter(THIMpid()) + 1);
  KvSSSetTaskCallingBltinFunc(THIMpid(), 1);

  // These are changed after setjmp and read after a possible longjmp; without volatile their
  // values would then be indeterminate.
  volatile int16_t status = ARG_OK;
  volatile double value = 0;
  // A trap during the handler comes back here with a nonzero result. The trap status is used if
  // one was set, otherwise invalid arithmetic, and the cleanup below runs as after a normal
  // return.
  if (setjmp(ctx->evalJmp)) {
    status = int16_t(ctx->arg.trapStatus ? ctx->arg.trapStatus : ARG_ARITH);
  } else if (handler) {
    int16_t s = ARG_OK;
    // These two functions receive the token information in place of the result style, so the style
    // stays 0 for them unless the token information is missing.
    uintptr_t* fourth = (func == BLT_RCALC || func == BLT_MACRO) && tokenInfo ? tokenInfo : resultStyle;
    value = handler(ctx, &s, strResult, fourth, arrayResult, refResult, impliedStyle);
    status = s;
  } else {
    status = ARG_NOMACRO;   // a function without an implementation cannot be called
  }

  const int calls = KvSSFuncCallCounter(THIMpid()) - 1;
  KvSSSetFuncCallCounter(THIMpid(), calls);
  KvSSSetTaskCallingBltinFunc(THIMpid(), calls > 0);
  if (ctx->arg.argStrings) ssFreeArgStringsArray(ctx, ctx->arg.argStrings);
  ctx->arg.argStrings = 0;
  std::memcpy(ctx->evalJmp, savedJmp, sizeof savedJmp);

  int16_t st = status;
  // Success with unread arguments means the formula passed more than the function takes. A failure
  // keeps its own status.
  if (st == ARG_OK && ctx->arg.next <= ctx->doc->valueTop) st = ARG_TOOMANY;
  // The top is set outright and not popped down, so it does not matter how far the handler read or
  // whether a trap cut it short.
  ctx->doc->valueTop = int16_t(leaveTop);
  if (st != ARG_OK && *strResult) {
    // The text the built-in took a reference on is no longer its result.
    const double id = value;
    // The value may be no text id after a failure, so it is converted only when it fits an
    // unsigned 32-bit id other than 0.
    if (id >= 1 && id <= double(UINT32_MAX)) strfree(ctx, uint32_t(id));
    *strResult = 0;
  }

  int explanation = 0;
  double result = ssArgStatusValue(st, value, &explanation);
  auto& e = ctx->calcErr;
  // An explanation noted earlier, for example by a cell computed as an argument, is kept.
  if (explanation && !e.recorded) {
    e.kind = explanation;
    e.func = func;
    e.row = ctx->arg.argCell.row;
    e.col = ctx->arg.argCell.col;
    e.sheet = ctx->arg.argCell.sheet;
    e.recorded = 1;
  }

  // This frees the blocks of this call only; the outer call's list comes back on the next line and
  // must not be in place yet.
  freeCalcMem(ctx);
  ctx->calcMem = savedMem;
  ctx->arg = savedArg;
  if (isIfHandler(func)) ssPopIfPositions(ctx);
  return result;
}
