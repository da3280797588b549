// Typed values: a text that is not a formula becomes a number cell when it reads as
// a number in the document's symbols, a Boolean word, a date or a time, and the cell
// takes the number style that matches how the value was typed.
#pragma once

#include <cstdint>

#include "ssx.h"

// Byte of the document's symbol record whose bit 0 asks for two decimals on typed
// Currency and Comma values.
constexpr int NUMSYM_TWO_DECIMALS = NUMSYM_CUR_SETTING;

// Stores the text's value in the current window's open cell; 1 with the cell id, 0
// (nothing stored) when the text is no value.
int PutValue(SSX* ctx, const char* text, uint32_t* cellId);
// A quick test whether the text could be a date or a time; *value gets the text's
// leading number.
int CouldBeDateOrTime(SSX* ctx, const char* text, double* value);
// The number the document's parser reads from the text, 0 when it is none; zatoi
// truncates it toward zero, held to an int's range.
double zatof(SSX* ctx, const char* text);
int zatoi(SSX* ctx, const char* text);
