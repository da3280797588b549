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
