// Texts of cell states: the word an error cell shows for its kind, and the joining of
// the pieces an explanation of a cell's state is made of.
#pragma once

#include <cstddef>

#include "ssx.h"

// The state text of a formula cell kind (103..117); the empty text for any other.
const char* getErrorStr(SSX* ctx, int kind);
// The texts that are not null, joined in order, in a new task-heap text the caller
// frees.
char* getMessageStr(SSX* ctx, const char* t1, const char* t2 = nullptr, const char* t3 = nullptr,
                    const char* t4 = nullptr, const char* t5 = nullptr, const char* t6 = nullptr,
                    const char* t7 = nullptr, const char* t8 = nullptr);

// The texts an explanation is made of: 1 the explained cell's state, 2 the built-in's
// name ("MACRO", "RCALC" or its name), 3 the referenced cell's coordinate, 4 that
// cell's state ('empty' when no cell is there); fields 3 and 4 are empty beyond sheet
// 255. The text is cut to size - 1 bytes.
void getFieldStr(SSX* ctx, int field, char* out, size_t size);
// The explanation of the first calculation error record for the kind, in a new
// task-heap text the caller frees.
char* ssHelpCellText(SSX* ctx, int kind);
// Shows the explanation through the macro that posts the cell help; the status of
// the call (0 when shown).
int HelpCellInfo(SSX* ctx, int kind);
