// Colour maps of converted documents: adding entries with or without reusing equal
// ones, new maps from foreign palettes, the two fixed 256-colour maps of images,
// the vanilla and grey maps, grey, intensity and brightness transforms, and colour
// texts (names from the colour-name file "kvrgb.txt" in the suite directory, "#"
// hexadecimal forms, "none"/"trans") turned into RGB.
//
// Arguments marked "unused" keep the places the converters pass them in.
#pragma once

#include <cstdint>

#include "cvtstate.h"

struct GE;
struct NamedColor;

void mlKvColormap(GE* ge);
int MakeNewCmap(GE* ge);
int mlLoadCmapEntry(GE* ge, int map, const char* name, uint32_t identifier, int c, int m, int y, int k,
                    int transparent);
int NoDupLoadCmapEntry(GE* ge, void* unused, int map, int c, int m, int y, int k, int transparent,
                       const char* name);
int NoDupLoadRGBCmapEntry(GE* ge, void* unused, int map, int depth, int r, int g, int b, int transparent);
int NoDupLoadRGBCmapEntryWithName(GE* ge, void* unused, int map, int depth, int r, int g, int b, int transparent,
                                  const char* name);
int LoadRGBCmapEntry(GE* ge, void* unused, int map, int depth, int r, int g, int b, int transparent,
                     const char* name);
void ExtractRGBCmapEntry(GE* ge, void* unused, int map, int index, int* r, int* g, int* b);
int CmapperfromRGB(GE* ge, void* unused, const int* red, const int* green, const int* blue, int n, int newMap,
                   int transparentFirst);
int NewCmapperfromRGB(GE* ge, void* unused, const int* red, const int* green, const int* blue, int n, int newMap,
                      const int* transparent);
void createCmap(GE* ge, int map);
void mlLoadKvImDefCmap(GE* ge, void* unused, int map);
// The entries that make an 8-bit image's map of fewer colours 256 long, so that
// every pixel value names one: appended when the document is read, and left out
// when it is written, so that a map keeps the entries its document gave it.
void appendImageMapFiller(GE* ge, int map, int index);
bool isImageMapFiller(const NamedColor& e, int index);
int MakeVanillaCmap(GE* ge, void* unused);
int MakeGrayMap(GE* ge, void* unused);
void CopyColorMap(GE* ge, void* unused, int map);
void CvtColorsToGrays(GE* ge, void* unused);
void CvtAdjustIntensity(GE* ge, void* unused, int map, int percent);
void AdjustCmap(GE* ge, void* unused, int offset);

// With close 0: the colour as three bytes R, G, B at the start of an eight-byte
// block from the document (freed with gfree), or null. With close non-zero: forgets
// the colour-name file kept in memory, so that the next parse reads it again.
uint8_t* KVParseColor(GE* ge, CvtState* st, const char* text, int close);
int Hexit(int c);
const char* SkipWhite(const char* text);
const char* SkipTillWhite(const char* text);
const char* KVNextWord(const char* text);
