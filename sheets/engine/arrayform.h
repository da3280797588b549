// The document's array-formula table: the output range of every array formula, one
// slot per number (slot 0 unused; a deleted slot holds row1 -1 until the table is
// compacted), and the index each cell of such a range carries. The tagging of output
// cells for recalculation is the engine's (recalc.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ssx.h"

constexpr int SS_MAX_ARRAY_FORMULAS = 64000;
// A new array number for the range, -1 when the table is full.
int addArrayFormulaRange(SSX* ctx, const Rng* range);
// Journals the entry and marks it deleted.
void deleteArrayFormulaRange(SSX* ctx, int number);
// The array number whose range lies wholly in the range and starts at its first
// corner; -1 when an entry that the range cuts through is met first; 0 otherwise.
int rangeIsArrayFormula(SSX* ctx, const Rng* range);
// 0 when the cell is part of an array formula, unless the formula's whole output is
// selected and the cursor stands on its formula cell.
int loadCellIsEditable(SSX* ctx, const Coord* coord);
// Clears the index of every cell of the cell's array formula and deletes the entry;
// 0 for a cell in no array formula.
int deleteArrayFormula(SSX* ctx, uint32_t cellId);
// Removes deleted entries and renumbers the cells of the entries behind them.
void shrinkArrayFormulaTable(SSX* ctx);
// Gives every cell of the range the index; with tag, sets (index non-zero) or clears
// the output tag. The range's first cell is never tagged.
void refreshArrayFormulaCells(SSX* ctx, const Rng* range, int index, int tag);
// After cells moved from source to destination: entries wholly inside the source
// move with them.
void FixArrayFormulaRanges(SSX* ctx, const Rng* source, const Rng* destination);
int GetArrayIndex(SSX* ctx, uint32_t cellId);
int getArrayDex(SSX* ctx, const Coord* coord);
// The first entry the range cuts through (its range text in text when given), 0 for none.
int RangeContainsArrayOutput(SSX* ctx, const Rng* range, char* text);
// 1 when the range meets any entry.
int RngXArrayFormulaRngs(SSX* ctx, const Rng* range);
// 0 when an entry is cut by the second range (or the first when there is none), its
// formula cell's reference in text; 1 otherwise.
int ssCheckArrayFormulas(SSX* ctx, const Rng* range, const Rng* second, char* text);
// After a load: every cell of every live entry gets the entry's index, and every
// cell but the formula cell is tagged for refreshing from it.
void quickTagOutputCells(SSX* ctx);
// 1 when the cell is in no array formula or is its formula cell; else 0 with the
// formula cell's reference in text.
int CellNotOutputCell(SSX* ctx, uint32_t cellId, int unused, char* text);
int CellIsEditable(SSX* ctx, uint32_t cellId);
// Selects the output range of the array formula holding the cell and makes its
// formula cell the current cell; 0 when the cell is in none.
int SelectArrayOutPutRange(SSX* ctx, const Coord* coord);
// Clears the output tags of the entry's cells on its first sheet.
void ClearTaggedArrayCells(SSX* ctx, int index);
// Checks the table against the cells of the used area: 1 when consistent, else 0
// with the first fault's message in text.
int VfyArrayFormulas(SSX* ctx, char* text, size_t size);
// Brings the table in line with the formula cells after an undo: an entry whose first
// corner no longer holds its formula moves to the formula cell that carries its index
// (same extent), and goes when there is none.
void ssMendArrayTable(SSX* ctx);
