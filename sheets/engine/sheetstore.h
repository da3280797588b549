// The sheet store of a document: the document record that makeSS builds, sheets of
// rows of cell ids, the cell lookup, the cell-kind tests, the changed flags of cells
// and rows, and the range texts of the engine.
#pragma once

#include <cstdint>

#include "objtable.h"
#include "ssx.h"
#include "zarray.h"

// Settings of the module that a new document takes (read from the profile).
extern int SSBackCalcEnabled, SSCalcOnDisplay, SSRtInsertOnDisplay, SSCalcTypeConversion,
    SSRtNoAutoSubscribe, SSCalcVisibleCellsOnly, SSCalcOptimal, SSGridStyle;

// Records of the store.
constexpr int CELL_POOL_BLOCK = 2048;
constexpr int LIST_NODE_SIZE = 16;   // a node of the recalculation lists
constexpr int WIN_DOC_BUF = 4096;
constexpr int WIN_RECORD_SIZE = 256;

void makeSS(SSX* ctx);
// The six comments of a new document: its creator, revisor, dates and versions.
void ssCreateRevisionComments(SSX* ctx);
uint32_t mkplate(SSX* ctx, int sheet);
uint32_t mkrow(SSX* ctx, int sheet, int row);
uint32_t mkstr(SSX* ctx, const char* text);
uint32_t GetCell(SSX* ctx, int col, int row, int sheet);
// The row of a sheet, or null. Inline: every computed cell and every row a range
// visits comes here, and the sheet's row list is read in place.
zArrayHdr* ssRowListFault(SSX* ctx);
inline zArrayHdr* ssGetRowP(SSX* ctx, int sheet, int row) {
  if (sheet < 0 || sheet >= SS_SHEET_TABLE || row < 0) return nullptr;
  const uint32_t plate = ctx->doc->sheets[sheet];
  if (!plate) return nullptr;
  zArrayHdr* rows = ArrayHdr(ctx, plate);
  if (!rows) return ssRowListFault(ctx);
  if (row >= rows->count || !rows->idFlag) return nullptr;
  const uint32_t r = ArrayIds(rows)[row];
  return r ? static_cast<zArrayHdr*>(ObjPtr(ctx, r)) : nullptr;
}

int CellIsFormula(SSX* ctx, int kind);
int CellIsText(SSX* ctx, int kind);
int CellIsTextNormal(SSX* ctx, int kind);
int CellIsError(SSX* ctx, int kind);
int HasProtection(SSX* ctx, uint32_t cellId);

void SetChanged(SSX* ctx, uint32_t cellId, int kind);
// SetChanged for a cell already looked up.
void SetChangedAt(SSX* ctx, CellObj* c, int kind);
// Changed cells are also noted for a remote display client through this hook, which
// the user interface installs; with nothing installed nothing is noted. Cells of the
// internal sheets (256 and above) are never passed on.
struct SSChangeNoteHooks {
  void (*noteCell)(SSX* ctx, int col, int row, int sheet);
  // A row (isRow 1) or column format got the attribute index, -1 when removed.
  void (*rowColFormat)(SSX* ctx, int sheet, int isRow, int key, int attr);
  // A chart is drawn again: a client showing its picture fetches it anew.
  void (*chartObsolete)(SSX* ctx, const char* chart);
  // A new undo step changed the document's undo type.
  void (*undoType)(SSX* ctx);
  // A placed object's state changed (its lock, its editing task).
  void (*objectChanged)(SSX* ctx, const char* name, struct SSObj* obj, int flag);
};
extern SSChangeNoteHooks SSChangeNotes;
void ssNoteChangedCell(SSX* ctx, int col, int row, int sheet);
void ssNoteRowColFormat(SSX* ctx, int sheet, int isRow, int key, int attr);
void ResetChanged(SSX* ctx, uint32_t cellId, int kind);
int GetChanged(SSX* ctx, uint32_t cellId, int kind);
void SetRowChanged(SSX* ctx, int sheet, int row, int kind, int value);
int GetRowChanged(SSX* ctx, int sheet, int row, int kind);
void SSTouchRng(SSX* ctx, const Rng* range);

int KvIsNan(double x);
uint32_t GraphRow(SSX* ctx, uint32_t groupId);

// The separator between the two ends of a row or column span.
extern const char* SpanStr;
int DspOneRange(SSX* ctx, const Rng* range, char* buffer, int size);
int xDspOneRange(SSX* ctx, const Rng* range, char* buffer, int size, int longForm);
void vpairs_info(SSX* ctx, const ViewObj* view, int which, int* count, int32_t** list);
