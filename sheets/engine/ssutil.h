// Small routines used throughout the spreadsheet engine: coordinates and ranges,
// byte and case-blind text comparison, the name hash and range-name test, number and
// date reading with the document's symbols, the separators, borders, cell
// protection, object sizes, the writing of a buffer to a file and the RGB of a CMYK
// colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ssx.h"

// The comment character of formulas: ';', or the translated "!" where the decimal
// character is ','.
extern char commentChar;

int RngSize(SSX* ctx, const Rng* range);
int RngToCoord(SSX* ctx, const Rng* range, Coord* out);
int RangeToCell(SSX* ctx, const Rng* range, Coord* out);
Rng* CoordToRng(SSX* ctx, const Coord* coord, Rng* out);
void ssVfySwapRange(Rng* range);
void ssVfyEntireRng(SSX* ctx, Rng* range);
int ssTruncRangeToBounds(SSX* ctx, Rng* range);

void anycpy(void* dst, const void* src, int n);
int anycmp(const void* a, const void* b, int n);
int strcmpNC(const char* a, const char* b);
int NCanycmp(const char* a, const char* b, int n);
int strdexNC(const char* text, const char* pattern);
char* SSstrncpy(SSX* ctx, char* dst, const char* src, int n);
// A copy of the text on the document's task heap; null when there is no memory.
char* ssTaskCopyText(SSX* ctx, const char* text);
int HashName(SSX* ctx, const char* text);
int VfyRName(SSX* ctx, const char* text);

// Reads a number with the document's symbols; see ParseNum of the host for the
// results (style and precision go to p and q).
int SSParseNum(SSX* ctx, int flags, const char* text, int* p, int* q, double* value);
int GetValidDate(SSX* ctx, const char* text, double* serial, int* style);
NumberSymbols* ssGetUTsym(int refresh);
void LoadForeignChars(SSX* ctx);

int getBorderThickness(SSX* ctx, int lineType);
bool containsBorders(SSX* ctx, const BorderSide sides[4]);

int ProtACell(SSX* ctx, uint32_t cellId, const Coord* coord, int protect);
int CellProtect(SSX* ctx, const Coord* coord);

size_t getObjSize(SSX* ctx, uint32_t id);
int SSWriteBufAsDoc(SSX* ctx, const char* path, int mode, const void* bytes, long length);
int ssDocIsNative(int docType);

// The RGB of a CMYK colour: each of red, green and blue is 255 minus c, m or y, less
// k when that leaves more than 0, else 0.
void CMYKtoRGB(int c, int m, int y, int k, int* red, int* green, int* blue);
// Modification time of a file in seconds, 0 when it is missing.
uint32_t getDocTime(SSX* ctx, const char* path);
