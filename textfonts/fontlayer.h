// The font layer's operations: records and families by name and style, printer and
// screen metrics items, encodings, X font names, synthetic fonts at a size, the
// font-map reader and start-up. Lookups return null or an owned error string
// (release it with freeErrString).
#pragma once

#include <cstdint>
#include <cstdio>

#include "fntcach.h"
#include "kvfont.h"

// --- Records and families -------------------------------------------------------
#include "kvprintdev.h"  // kvPrintDevice
extern const char* const kvBaseFontSet[35];

void loadFontRecord(FontRecord* record);
char* kvGetFontRecord(const char* name, FontRecord** record);
// The name a record prints under: its PostScript name; a font-server font, which is
// sent to the printer as a font of its own, its record name; else, and for no
// record, "Times-Roman", which every PostScript printer has.
const char* kvPostScriptFontName(const FontRecord* record);
char* kvGetFontRecordName(const char* family, int bold, int italic, char** name);
char* kvGetFontFamily(const char* name, FontFamily** family);
// Whether the font map has a family of that name (its own or an alias): any other
// name is drawn in the default family.
bool kvFontMapHasFamily(const char* name);
char* kvGetFontRecordForScreen(const char* family, int bold, int italic, int pointSize,
                               FontRecord** base, FontRecord** screen);
// A new malloc'ed array of malloc'ed names, sorted without regard to case; the caller
// frees each name and the array.
char** kvListFontFamilies(const char* const* extra, int extraCount, int* count);
int nativeFamily(const char* familyName, const FontFamily* family, int device);
int isBaseFontSet(const char* metricsFile);
int cacheBaseFontSetNames(int list);
int KelbGetFontFamilies();

int getFontFamily(const char* name, void** data, int* size, void* arg);
int copyFontFamily(const char* name, void** data, int* size, void* source);
int freeFontFamily(void** data);
int getFontFamilyName(const char* name, void** data, int* size, void* sequence);
int copyFontFamilyName(const char* name, void** data, int* size, void* source);
int freeFontFamilyName(void** data);
int getFontRecord(const char* name, void** data, int* size, void* arg);

// --- Record completion -----------------------------------------------------------
void foldFontRecordDefaults(const FontRecord* src, const FontMask* srcMask, FontRecord* dst,
                            const FontMask* dstMask);
void unionFontTabEntUse(const FontMask* a, const FontMask* b, FontMask* out);
void completeCurrentRecord(FontRecord* record, const FontMask* recordMask, const FontRecord* filtered,
                           const FontMask* filteredMask);
void filteredDefaultRecord(const FontRecord* def, const FontMask* defMask, FontRecord** out, FontMask* outMask);
FontRecord* hardDefaultFontRecord(FontMask* mask);
int checkFontRecord(FontRecord* record);
int usesAfmMetrics(const FontRecord* record);
void loadDefaultFontRecord(FontRecord* def, const FontMask* defMask);

// --- Font map and start-up -------------------------------------------------------
char* kvReadFontMapDirFile(const char* fileName, int* screenRes, int* printerRes);
int kvtInitFonts(int* flag);
int initFonts(int* flag);
int updateFontTable(const char* fileName, int* screenRes, int* printerRes, int* flag);
char* kvFontmetricsPathname(const char* name);
FILE* getFontmetricsFile(const char* name);
FILE* kvOpenFontFile(const char* name);
void closeFile(FILE* f);

// --- Metrics items ---------------------------------------------------------------
constexpr int KvFSVTargetPointSize = 200;
char* kvGetTargetMetrics(const char* fileName, FontRecord* record, TargetMetrics** metrics);
char* kvGetScreenMetrics(const char* xlfd, void* arg, ScreenMetrics** metrics);
char* kvGetReferenceCellStruct(const char* description, KvFont** cell);
char* kvGetLetterformImage(const char* key, void* arg, void** letterform);
char* kvGetLetterformPixmap(const char* key, void* arg, void** letterform);
struct TargetFontMetrics;
int kvGetDpiTargetFontMetrics(const char* family, int bold, int italic, int size, int resolution,
                              TargetFontMetrics** out);
int kvGetTargetFontMetrics(const char* family, int bold, int italic, int size, TargetFontMetrics** out);
int kvGetTargetFontMetrics300(const char* family, int bold, int italic, int size, TargetFontMetrics** out);
int getPFontStruct(const char* family, int bold, int italic, KvFont** font);
int getKvFontStruct(const char* family, int pointSize, int bold, int italic, int* scalable, void** font);

int getTargetMetrics(const char* name, void** data, int* size, void* record);
int getCellFontMetrics(const char* description, void** data, int* size, void* record);
int getScreenMetrics(const char* xlfd, void** data, int* size, void* arg);
int getReferenceCellStruct(const char* description, void** data, int* size, void* arg);
int freeTargetMetrics(void** data);
int freeScreenMetrics(void** data);
int freeReferenceCellStruct(void** data);
int copyTargetMetrics(const char* name, void** data, int* size, void* source);
int copyScreenMetrics(const char* name, void** data, int* size, void* source);
int copyReferenceCellStruct(const char* name, void** data, int* size, void* source);
int fontMetricsSize();
int screenFontServerSize();
int extDataSize(const XExtData* chain);

// --- Encodings -------------------------------------------------------------------
struct EncodingMap {
  int32_t first;
  int32_t last;
  int32_t* codes;  // last - first + 1 entries, -1 for no glyph
};
constexpr int64_t kMaxEncodingMapSpan = 65536 + 1;  // codes -1 .. 65535
int getEncoding(const char* fileName, void** data, int* size, void* arg);
int copyEncoding(const char* name, void** data, int* size, void* source);
int freeEncoding(void** data);
int getEncodingPair(const char* name, void** data, int* size, void* arg);
int copyEncodingPair(const char* name, void** data, int* size, void* source);
int freeEncodingPair(void** data);
int getEncodingType(const char* scheme);
int getKeyVal(char** cursor, char** key, char** value);
char* kvGetCharacterCode(const char* scheme, const char* glyph, int** code);
const char* kvGetEncodingNameFromFile(const char* fileName);
const char* kvGetEncodingName(const char* family);
void kvGetEncodingMap(const char* sourceFile, const char* targetFile, EncodingMap** map);
void kvFreeEncodingMap(EncodingMap* map);

// --- X font names ----------------------------------------------------------------
int kvtWellFormedXLFD(const char* name);
int kvtScalableFontName(const char* name);
const char* kvtXLFDencodingName(const char* name);
int wildCardsPresent(const char* name);
int pixelHeight(const char* name);
int kvtDecipointSize(const char* name);
int samePointsize(int pointSize, const char* name);
// Writes at most 256 characters and a NUL into out (257 bytes).
void kvtFormScalableName(const char* scalable, int pointSize, int resolution, const double* matrix, char* out);
char* kvGetXLFD(const char* family, int bold, int italic, int pointSize, int* exact, int* scalable);
char* getKvFontStructXLFD(const char* family, int pointSize, int bold, int italic, int* scalable,
                          FontRecord** base);
void kvtFreeXLFD(char* name);
constexpr int kXlfdBufferSize = 257;

// --- Synthetic fonts and target metrics at a size --------------------------------
struct TargetFontMetrics {
  int32_t resolution;
  TargetMetrics* unscaled;   // the cache's; re-fetched when list 1 has evicted
  TargetMetrics* scaled;     // owned; boxes with width 0 are not filled yet
  int32_t kickOutStamp;
  float pointSize;
  int (*initCharMetrics)(unsigned short code, TargetFontMetrics* tfm);
  // For a one-byte font: the scaled table and its code range (null otherwise).
  XCharStruct* oneByteBoxes;
  uint32_t firstCode;
  uint32_t codeCount;
};
struct TargetFontRequest {
  int32_t resolution;
  const char* family;
  int32_t bold;
  int32_t italic;
  int32_t size;  // 1/10000 point
};
KvFont* create_kvfont(const KvFont* model);
void freeKvFont(KvFont* font);
int getTargetFontMetrics(const char* name, void** data, int* size, void* request);
int initTargetCharMetrics(unsigned short code, TargetFontMetrics* tfm);
// The character's box at the size, filled on first use. The filled one-byte case is
// inline and reads the table straight from the record: the text engine measures
// every character through it.
[[gnu::cold]] XCharStruct* targetCharStructFill(unsigned short code, TargetFontMetrics* tfm);
inline XCharStruct* targetCharStruct(unsigned short code, TargetFontMetrics* tfm) {
  const unsigned i = (code & 255u) - tfm->firstCode;
  if (tfm->oneByteBoxes && i < tfm->codeCount) {
    XCharStruct* e = &tfm->oneByteBoxes[i];
    if (e->width != 0) [[likely]]
      return e;
  }
  return targetCharStructFill(code, tfm);
}
int freeTargetFontMetrics(void** data);
int copyTargetFontMetrics(const char* name, void** data, int* size, void* source);
int getScreenFontMetrics(const char* name, void** data, int* size, void* arg);
int copyScreenFontMetrics(const char* name, void** data, int* size, void* source);
int freeScreenFontMetrics(void** data);
int scaledCharWid(unsigned short code, const XFontStruct* xf, int pointSize, int* lbearing, int* rbearing);

// --- AFM reader ------------------------------------------------------------------
int getAfmMetrics(const char* fontName, TargetMetrics** metrics, int* size, const char* encodingFile);
