// The format keywords of the command line, the format names of messages, and the
// tie between the converter's settings and the codec's state.
#include <strings.h>

#include <cctype>
#include <cstring>

#include "gfxconv.h"

namespace {

// A row with match 3 compares three letters only, so "eps" takes "epsf" as well; a row with 0 must
// equal the keyword to its end. Case never matters.
struct Keyword {
  const char* word;
  int match;  // letters compared; 0: the whole word
  int code;
  bool image;
  int maxDepth;
};

// Tried in this order within the group of the first letter.
const Keyword kKeywords[] = {
    {"bmp", 0, kFmtBmp, true, 24},    {"dib", 0, kFmtBmp, true, 8},      {"cgm", 0, kFmtCgm, false, 8},
    {"dxf", 0, kFmtDxf, true, 8},     {"eps", 3, kFmtEps, false, 8},     {"emf", 3, kFmtEmf, false, 8},
    {"fax", 0, kFmtFax3, true, 1},    {"gp3", 0, kFmtFax3, true, 1},     {"gp4", 0, kFmtFax4, true, 1},
    {"gif", 0, kFmtGif, true, 8},     {"gem", 0, kFmtImg, true, 1},      {"hpgl", 0, kFmtHpgl, false, 8},
    {"hgl", 0, kFmtHpgl, false, 8},   {"htm", 0, kFmtHtml1, true, 8},    {"html", 0, kFmtHtml1, true, 8},
    {"html1", 0, kFmtHtml1, true, 8}, {"html2", 0, kFmtHtml2, true, 8},  {"int", 0, kFmtTestInput, false, 8},
    {"im", 0, kFmtIm, true, 8},       {"img", 0, kFmtImg, true, 1},      {"iff", 0, kFmtIff, true, 8},
    {"jpg", 0, kFmtJpeg, true, 8},    {"jpeg", 0, kFmtJpeg, true, 8},    {"mpt", 0, kFmtMpt, true, 1},
    {"mpnt", 0, kFmtMpt, true, 1},    {"outl", 0, kFmtOutline, false, 8}, {"pct", 3, kFmtPict, false, 8},
    {"pict", 4, kFmtPict, false, 8},  {"pcx", 0, kFmtPcx, true, 8},      {"pbm", 0, kFmtPbm, true, 1},
    {"pgm", 0, kFmtPgm, true, 24},    {"ppm", 0, kFmtPpm, true, 24},     {"png", 0, kFmtPng, true, 8},
    {"ppt", 0, kFmtPpt, false, 8},    {"rf", 0, kFmtSun, true, 8},       {"rs", 0, kFmtSun, true, 8},
    {"sun", 0, kFmtSun, true, 8},     {"raw", 0, kFmtRaw, true, 1},      {"rgb", 0, kFmtSgi, true, 24},
    {"snap", 0, kFmtSnap, true, 8},   {"tif", 3, kFmtTiff, true, 24},    {"tga", 3, kFmtTga, true, 8},
    {"targa", 5, kFmtTga, true, 8},   {"wmf", 0, kFmtWmf, false, 8},     {"wpg", 0, kFmtWpg, false, 8},
    {"xwd", 0, kFmtXwd, true, 8},     {"xpm", 0, kFmtXpm, true, 8},      {"xbm", 0, kFmtXbm, true, 1},
};

// Indexed directly by format code in gfxFormatName, so the order must follow the codes' values;
// HTML stands twice because two entries share that name.
const char* const kNames[] = {
    "Corvex Graphics", "HPGL", "X Bitmap", "Group 3 Fax", "Group 4 Fax", "Corvex Bitmap", "MS Windows Bitmap",
    "Raw Bitmap", "Windows Metafile", "TIFF", "EPS", "PBM", "PGM", "PPM", "XWD", "MPT", "SUN", "XPM", "GIF",
    "TGA", "PCX", "IMG", "IFF", "CGM", "PICT", "SNAP", "WordPerfect Graphics", "SGI IRIS", "DXF", "JPEG",
    "HTML", "HTML", "OUTL", "PNG", "EMF", "PowerPoint",
};

}  // namespace

// An unknown or empty keyword is not reported: it leaves the native format, no image, and a depth
// limit of 8. The keyword must not be null, as its first letter is read at once.
void parseFormatKeyword(const char* keyword, GfxState* s) {
  int code = kFmtNative, maxDepth = 8;
  bool image = false;
  // The cast keeps a letter above 127 from reaching tolower as a negative number, which is
  // undefined.
  const char first = char(std::tolower(static_cast<unsigned char>(keyword[0])));
  for (const Keyword& k : kKeywords) {
    if (k.word[0] != first) continue;
    const bool hit = k.match ? strncasecmp(keyword, k.word, size_t(k.match)) == 0 : strcasecmp(keyword, k.word) == 0;
    if (!hit) continue;
    code = k.code;
    image = k.image;
    maxDepth = k.maxDepth;
    break;
  }
  s->formatCode = code;
  s->isImageFormat = image;
  // A depth of -1 means none was asked for and takes the format's limit; a larger one is lowered,
  // a smaller one kept. With "gif", 24 becomes 8 and 1 stays 1; with "tif", -1 becomes 24.
  if (s->depth == -1 || s->depth > maxDepth) s->depth = maxDepth;
}

const char* gfxFormatName(int code) {
  if (code >= 0 && code < int(sizeof kNames / sizeof kNames[0])) return kNames[code];
  if (code == kFmtTestInput) return "Test Input";
  // An empty string, not null, so that callers can print the result with %s.
  return "";
}

int gfxWriterDepth(int code) {
  switch (code) {
    case kFmtXbm: case kFmtFax3: case kFmtFax4: case kFmtPbm: case kFmtMpt: case kFmtImg: case kFmtRaw: return 1;
    case kFmtPng: case kFmtGif: case kFmtHtml1: case kFmtXpm: case kFmtPcx: case kFmtTga: case kFmtIff:
    case kFmtPict: case kFmtWpg: return 8;
    default: return 24;
  }
}

// The directory pointers point into the strings of s, so a change to one of those strings calls
// for another priming; prepareRaster copies the directories first for this reason.
void gfxPrimeState(GE*, GfxState* s) {
  s->cvt.fileName = s->fileName;
  // Each priming resets the depth, so a caller that wants another one, as readInput does, sets it
  // afterwards.
  s->cvt.imgDepth = s->depth;
  s->cvt.quantMode = s->quantMethod;
  s->cvt.compression = s->imageCompression;
  s->cvt.encoding = s->imageEncoding;
  s->cvt.verbose = s->infoMode ? 1 : 0;
  s->cvt.dataDir = s->langDir.empty() ? nullptr : s->langDir.c_str();
  s->cvt.tempDir = s->tmpDir.empty() ? nullptr : s->tmpDir.data();
  // The colour names (kvrgb.txt) are looked up in the suite directory.
  s->cvt.homeDir = s->sysDir.empty() ? nullptr : s->sysDir.data();
  // Part numbers go on from the stored count; readInput stores the reader's last count back, and
  // prepareRaster hands it to the raster state.
  s->cvt.partCounter = s->nextPartId;
}
