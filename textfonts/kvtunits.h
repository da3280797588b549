// The text engine's milli-em tables: for the six commonest type sizes, the length in
// mils of 0..999 thousandths of an em, so that the commonest conversion is a lookup.
// Filled once when the font layer starts.
#pragma once

#include <cstdint>

constexpr int kMilTableSize = 1000;
extern int32_t kvtMilTable10_0[kMilTableSize];
extern int32_t kvtMilTable11_0[kMilTableSize];
extern int32_t kvtMilTable12_0[kMilTableSize];
extern int32_t kvtMilTable13_2[kMilTableSize];
extern int32_t kvtMilTable14_0[kMilTableSize];
extern int32_t kvtMilTable14_4[kMilTableSize];

void kvtInitMilTables();
