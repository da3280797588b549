// Texts of cell states: the word an error cell shows for its kind, and the joining of
// the pieces an explanation of a cell's state is made of.
#pragma once

#include "ssx.h"

// The state text of a formula cell kind (103..117); the empty text for any other.
const char* getErrorStr(SSX* ctx, int kind);
// The texts that are not null, joined in order, in a new task-heap text the caller
// frees.
char* getMessageStr(SSX* ctx, const char* t1, const char* t2 = nullptr, const char* t3 = nullptr,
                    const char* t4 = nullptr, const char* t5 = nullptr, const char* t6 = nullptr,
                    const char* t7 = nullptr, const char* t8 = nullptr);
