// The fill-pattern data file: a text header ("count\n", then "name size\n" per
// entry) within the first 40,000 bytes, then the entries' bytes in header order. A
// pattern entry is two zero bytes, the width and height (16-bit little-endian) and
// unpadded rows, the leftmost pixel in the least significant bit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "imgraster.h"

struct GE;
struct CvtState;

// The status of a missing or unreadable pattern file (its header too large or
// garbled): the raster cannot be made.
constexpr int kGlomFailed = 23576;
constexpr int kGlomHeaderLimit = 40000;
constexpr int kGlomNameSize = 16;

struct ImgGlomEntry {
  char name[kGlomNameSize];  // at most 15 characters
  int64_t offset;
  int64_t size;
};
struct ImgGlom {
  FILE* file;
  int32_t count;
  ImgGlomEntry* entries;
};

// The built-in patterns: name and id, in table order (the first of an id is used).
struct BuiltInPattern {
  const char* name;
  int32_t id;
};
extern const BuiltInPattern built_in_patterns[];
constexpr int kBuiltInPatternCount = 27;
// The dash styles: style number and lengths in pixels, ending at a zero length; the
// table ends with style -1.
struct BuiltInLine {
  int32_t style;
  int32_t lengths[kImgMaxDashes];
};
extern const BuiltInLine built_in_lines[];

// The path of the pattern file for the context's data directory: "datafile.dat", or
// "datafile.<language>" when the directory's last component is another language.
void glomFilePath(const CvtState* cvt, char* out, size_t size);
// Opens the file and reads its index (nothing when open): 0, or kGlomFailed with a
// message on standard error.
int open_glom_file(GE* ge, CvtState* cvt);
// The open file at the named entry's data, or null (no file, unknown name); the
// entry's size in *size when given.
FILE* find_in_glom(GE* ge, CvtState* cvt, const char* name, int64_t* size = nullptr);
void close_glom_file(GE* ge, CvtState* cvt);
// Loads every built-in pattern and the dash styles into the raster, then closes the
// file: 0, 1 when the table cannot be allocated, kGlomFailed for a bad file (the
// raster then has no patterns).
int load_bit_patterns(GE* ge, CvtState* cvt, bmap* raster);
// A new pattern record (malloc'ed, bits too; zeroed when the id is not in the
// table), or null with *status kGlomFailed for a bad file; closes the file.
BitPattern* GetBuiltInPatternFromID(GE* ge, CvtState* cvt, int id, int* status = nullptr);
// The id of the grey ladder for a percentage in tenths (1000 = solid).
int percentPatternId(int percent);
BitPattern* GetPercentPatternFromID(GE* ge, CvtState* cvt, int percent, int* status = nullptr);
void freeBitPattern(BitPattern* p);
uint8_t flip_bits(uint8_t b);
