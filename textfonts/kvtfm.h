// Readers of printer font-metric files: the tagged binary TFM layout (faces of
// tagged directories, either byte order) and AFM text files. Both produce unscaled
// TargetMetrics (thousandths of an em) whose KvFont carries one box per character.
// Every offset, count and length is checked against the file: a bad file is a failed
// read, never a read or write outside a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kvbytes.h"
#include "kvfont.h"

constexpr int kTfmSetNameMax = 29;
constexpr int kTfmSelectionMax = 5;

struct TfmSymbolSet {
  char name[kTfmSetNameMax + 1];
  char selection[kTfmSelectionMax + 1];
  int16_t* map;       // glyph index per code from 0; negative: no glyph
  int32_t mapLength;
};

struct TfmFace {
  int32_t glyphCount;
  double designUnits;
  double rational419;
  int16_t faceMetric[13];        // tags 420..432
  int16_t (*glyphMetrics)[6];    // tags 433..438 per glyph
  TfmSymbolSet* symbolSet;
};

struct TfmFile {
  TfmFace* faces;
  int32_t faceCount;
};

// A little- or big-endian reader over the bytes of one file. A read past the end or
// a seek outside the file clears ok and reads zeros.
struct TfmStream {
  KvByteReader in;
  bool bigEndian = false;
  bool ok = true;
};
int16_t get_short(TfmStream* s);
int32_t get_long(TfmStream* s);
double get_double(TfmStream* s);
// Reads up to and including the NUL into buf (capacity bytes); a text that does not
// fit, or runs off the end of the file, clears ok.
void get_string(TfmStream* s, char* buf, size_t capacity);
// Counts the face directories; -1 for a chain that loops or leaves the file.
int get_n_faces(TfmStream* s);

int getTfmMetrics(const char* fontName, TargetMetrics** metrics, int* size, const char* symbolSetName);
TfmFile* readTfmFile(const char* fontName, const char* symbolSetName);
TfmFile* readTfmBytes(const uint8_t* data, size_t length, const char* symbolSetName);
TargetMetrics* tfmToFontMetrics(const TfmFile* tfm);
void free_tfm(TfmFile* tfm);

// The AFM reader over an open stream (getAfmMetrics opens the named file).
int readAfmMetrics(FILE* f, TargetMetrics** metrics, int* size, const char* encodingFile);
