// The attribute statements of graphics text documents: each keyword's handler reads
// its value and sets the attribute block that the next object receives.
#pragma once

#include <cstdint>

#include "cvtstate.h"
#include "cvtstream.h"

using TokFunc = void (*)(GE* ge, CvtState* st, thing* t, uint8_t* flags);

// The handler of each keyword of tok, in its order: ReadNULL for the keywords that
// their section reads itself; null where no handler exists yet.
extern TokFunc TokFuncs[kTokCount];
void ReadNULL(GE* ge, CvtState* st, thing* t, uint8_t* flags);

// Fill or line percentage and pattern: PATTERN and LINE_PATTERN.
void mlInPattern(GE* ge, CvtState* st, int percentWord, int patternWord);

// Entry i of the current token's value list as an integer; an absent or string
// entry is 0.
int32_t mlInValue(const CvtState* st, int i);
// n values: one group from version 320 (or always), before it n separate numbers.
void mlInValues(GE* ge, CvtState* st, int32_t* out, int n, bool alwaysGroup = false);
// Coordinates plus an origin wrap as the 32-bit words they are stored in.
inline int32_t mlInOffset(int32_t value, int32_t origin) { return int32_t(uint32_t(value) + uint32_t(origin)); }
