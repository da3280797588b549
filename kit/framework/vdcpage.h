// Character lists of the DOS code pages 437, 850, 860, 863 and 865: names of the
// named-character vocabulary and their bytes. The forward direction takes the
// first entry with a name; the reverse direction the first flagged entry of a byte.
#pragma once

#include <cstdint>

struct VdCpEntry {
  const char* name;   // null ends a list
  uint8_t byte;
  bool reverse;       // produced when translating the byte back into a name
};

extern const VdCpEntry DOSchars[];      // control range and common characters
extern const VdCpEntry Char437List[];
extern const VdCpEntry Char850List[];
extern const VdCpEntry Char860List[];
extern const VdCpEntry Char863List[];
extern const VdCpEntry Char865List[];

inline constexpr int kVdCodePages[] = {437, 850, 860, 863, 865};

// The list of a code page (any other number gives the 437 list).
const VdCpEntry* VdCpList(int codePage);
// Byte of the first entry with that name, or -1.
int VdCpByName(const VdCpEntry* list, const char* name);
// Name of the first reverse-flagged entry of that byte, or null.
const char* VdCpNameOf(const VdCpEntry* list, uint8_t byte);
