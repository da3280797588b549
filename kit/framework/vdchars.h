// The named-character vocabulary: the tables that turn the 16-bit characters of a
// Unicode run into character names (or a replacement byte). Characters outside
// ASCII travel through the stream by these names in SPECIALC records.
#pragma once

#include <cstdint>

struct VdUniEntry {
  const char* name;   // empty when the entry stands for its replacement byte
  uint8_t byte;       // replacement byte
};

extern const VdUniEntry uniCodeMap1[128];     // 0..127
extern const VdUniEntry uniCodeMap2[650];     // 160..809
extern const VdUniEntry uniCodSymMap[70];     // 913..982
extern const VdUniEntry uniCodZapfMap[190];   // 9985..10174
// The other code points, ascending, with their entries (only those outside the
// ranges above: the others could never be reached).
extern const uint16_t uniCodUniqueIndex[];
extern const VdUniEntry uniCodUniqueMap[];
extern const int kUniCodUniqueCount;

// The entry of a code point; a code without an entry gives the byte 3F ("?").
const VdUniEntry& VdUniLookup(unsigned code);
