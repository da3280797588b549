// The document's typeface table: cell fonts name their face by an 8-bit index into
// it. Entry 0 is the default face, which the name lookup leaves out; other entries
// are appended as formats name new faces, up to 256 in all.
#pragma once

#include "ssx.h"

int SSGetNumFaces(SSX* ctx, const TypefaceTable* table);
// The first index from 1 up whose name equals the name exactly; -1 when none.
int SSGetFaceIndexFromName(SSX* ctx, const TypefaceTable* table, const char* name);
// Appends the name, mapped to the suite's family name, and returns its index; -1
// when the table is full.
int SSAddFontFace(SSX* ctx, TypefaceTable* table, const char* name);
// The index of the name in the table, entry 0 included; appended when missing.
int SSGetAddFontFace(SSX* ctx, TypefaceTable* table, const char* name);
int ssGetAddFontFace(SSX* ctx, const char* name);
// The name at the index; entry 0's name for an index out of range (null while the
// table is empty).
const char* SSGetFontNameFromIndex(SSX* ctx, const TypefaceTable* table, int index);
// Stores a copy of the name as entry 0; the count stays as it is.
void SSAddDefaultFontFace(SSX* ctx, TypefaceTable* table, const char* name);
// Frees the names and the array.
void freeFontFaceTable(SSX* ctx, TypefaceTable* table);
