// The portable bitmap, greymap and pixmap readers (text and binary forms) and
// writers (binary forms). A reader makes one image of the whole file; a writer
// writes the last image of the current page.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "imgquant.h"
#include "imgread.h"

namespace {

constexpr int kPnmNotOpened = 6;
constexpr int kPnmEnd = 8;
constexpr int kPnmShortRow = 1;
constexpr int kPnmZeroMax = 10;
constexpr int kPnmBadSize = 14;
constexpr int kPnmNotPbm = 32;
constexpr int kPnmNotPgm = 33;
constexpr int kPnmNotPpm = 34;
// Samples of a maximum above 255 take two bytes in the binary forms; larger
// maxima are not portable any more.
constexpr int kPnmWideMax = 65535;

ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// One open file of the family; the form read: 1 text, 2 binary.
struct PnmReader {
  FILE* f;
  int form = 0;
  int maxValue = 255;
  std::string word;

  int get() { return getc_unlocked(f); }
  static bool white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // The next character that is not white space (EOF at the end).
  int EatWhiteSpace() {
    int c;
    while ((c = get()) != EOF && white(c)) {
    }
    return c;
  }

  // A "#" runs to the end of its line; after it the white space is skipped and the
  // word goes on.
  int skipComment() {
    int c;
    while ((c = get()) != EOF && c != '\n') {
    }
    return c == EOF ? EOF : EatWhiteSpace();
  }

  // 0 with the next word in `word`; 8 at the end of the file, also right after the
  // last character of a word. The white character ending the word is taken, so the
  // samples of a binary form follow.
  int GetValidWord() {
    word.clear();
    int c = EatWhiteSpace();
    for (;;) {
      if (c == '#') c = skipComment();
      if (c == EOF) return kPnmEnd;
      if (white(c)) return 0;
      word.push_back(char(c));
      c = get();
    }
  }

  int number(int* v) {
    const int s = GetValidWord();
    if (!s) *v = std::atoi(word.c_str());
    return s;
  }

  // Reads "P" and the form's digit: 1 text, 2 binary, 0 neither.
  int signature(char text, char binary) {
    if (EatWhiteSpace() != 'P') return 0;
    const int c = get();
    form = c == text ? 1 : c == binary ? 2 : 0;
    return form;
  }

  // A sample of the file, scaled to a byte only when the maximum is above 255.
  int sample(int* v) {
    if (form == 2) {
      int c = get();
      if (c == EOF) return kPnmShortRow;
      if (maxValue > 255) {
        const int lo = get();
        if (lo == EOF) return kPnmShortRow;
        c = (c << 8 | lo) * 255 / maxValue;
      }
      *v = c;
      return 0;
    }
    const int s = number(v);
    if (!s && maxValue > 255) *v = int(int64_t(*v) * 255 / maxValue);
    return s;
  }
};

// Opens the input; null when it cannot be opened.
FILE* openInput(GE* ge, GfxState* in) { return cvtGetFP(ge, in->fileName, "r"); }

void closeInput(FILE* f) {
  if (f && f != stdin) std::fclose(f);
}

// Width and height words; 14 below 1 and 25609 when the image could never be
// made. A binary file too short for its rows is refused before the image is made
// (short: the form's short-read answer).
int readSize(PnmReader& r, int depth, int* w, int* h, int missing, int short_) {
  int s = r.number(w);
  if (!s) s = r.number(h);
  if (s) return missing ? missing : s;
  if (*w < 1 || *h < 1) return kPnmBadSize;
  if (!gfxImageFits(*w, *h, depth)) return kGfxNoMemory;
  const int64_t row = depth == 1 ? (int64_t(*w) + 7) / 8 : depth == 8 ? *w : 3 * int64_t(*w);
  struct stat sb {};
  if (r.form == 2 && fstat(fileno(r.f), &sb) == 0 && S_ISREG(sb.st_mode) && imgFileLeft(r.f) < row * *h)
    return short_;
  return 0;
}

int readMax(PnmReader& r, int missing) {
  int s = r.number(&r.maxValue);
  if (s) return missing ? missing : s;
  if (r.maxValue == 0) return kPnmZeroMax;
  if (r.maxValue < 0 || r.maxValue > kPnmWideMax) return missing ? missing : kPnmNotPpm;
  return 0;
}

thing* makeImage(GE* ge, CvtState* st, int w, int h, int depth) {
  st->xRes = st->yRes = 75;
  st->imgWidth = w;
  st->imgHeight = h;
  return CvtImageThing(ge, st, depth, 0, 0);
}

int PBMReadRawLine(PnmReader& r, uint8_t* row, int count) {
  const size_t n = size_t(count + 7) / 8;
  return std::fread(row, 1, n, r.f) == n ? 0 : kPnmEnd;
}

// Each digit is a pixel of its own: white space between them may be left out.
int PBMReadAsciiLine(PnmReader& r, uint8_t* row, int count) {
  for (int x = 0; x < count; x++) {
    int c = r.EatWhiteSpace();
    while (c == '#') c = r.skipComment();
    if (c == EOF) return kPnmEnd;
    if (c != '0' && c != '1') return kPnmNotPbm;
    if (c == '1') row[x / 8] = uint8_t(row[x / 8] | (0x80 >> (x % 8)));
  }
  return 0;
}

int PGMReadLine(PnmReader& r, uint8_t* row, int count, int missing) {
  for (int x = 0; x < count; x++) {
    int v = 0;
    if (const int s = r.sample(&v)) return r.form == 1 ? missing : s;
    // A value beyond the grey map takes its first entry.
    row[x] = uint8_t(v >= 0 && v <= std::min(r.maxValue, 255) ? v : 0);
  }
  return 0;
}

// Samples of a maximum below 255 are scaled to bytes (rounded, as the peers scale
// them): kept as they were, a picture of maximum 15 was nearly black.
uint8_t toByte(int v, int maxValue) {
  if (maxValue >= 255) return uint8_t(v);
  return uint8_t(v >= maxValue ? 255 : v <= 0 ? 0 : (v * 255 + maxValue / 2) / maxValue);
}

int PPMReadLine(PnmReader& r, uint8_t* row, int count) {
  if (r.form == 2 && r.maxValue <= 255) {
    const size_t n = size_t(count) * 3;
    if (std::fread(row, 1, n, r.f) != n) return kPnmShortRow;
    for (size_t i = 0; i < n && r.maxValue < 255; i++) row[i] = toByte(row[i], r.maxValue);
    return 0;
  }
  for (int x = 0; x < 3 * count; x++) {
    int v = 0;
    if (const int s = r.sample(&v)) return s;
    row[x] = toByte(v, r.maxValue);
  }
  return 0;
}

template <class Rows>
int readRows(ImageData* im, Rows rows) {
  for (int y = 0; y < im->height; y++)
    if (const int s = rows(im->pixels + size_t(y) * size_t(im->rowBytes), im->width)) return s;
  return 0;
}

int PBMReadinHdr(GE* ge, CvtState* st, PnmReader& r, thing** made) {
  if (!r.signature('1', '4')) return kPnmNotPbm;
  int w = 0, h = 0;
  if (const int s = readSize(r, 1, &w, &h, 0, kPnmEnd)) return s;
  mlKvColormap(ge);
  *made = makeImage(ge, st, w, h, 1);
  return *made ? 0 : kGfxNoMemory;
}

int PGMMakeThing(GE* ge, CvtState* st, int w, int h, int maxValue, thing** made) {
  thing* t = makeImage(ge, st, w, h, 8);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  const int top = std::min(maxValue, 255);
  // Greys from black to white (they stepped by 256 / (maximum + 1), and the
  // maximum of a picture of few levels was a dark grey).
  for (int i = 0; i <= top; i++) {
    const int grey = (i * 255 + top / 2) / top;
    char name[24];
    std::snprintf(name, sizeof name, "Color%d", i);
    LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, grey, grey, grey, 0, name);
  }
  taSet(t->attr, TA_FILL_FG, 1);
  taSet(t->attr, TA_FILL_BG, 2);
  taSet(t->attr, TA_THICKNESS, 0);
  *made = t;
  return 0;
}

int PGMReadinHdr(GE* ge, CvtState* st, PnmReader& r, thing** made) {
  if (!r.signature('2', '5')) return kPnmNotPgm;
  int w = 0, h = 0;
  if (const int s = readSize(r, 8, &w, &h, kPnmNotPgm, kPnmShortRow)) return s;
  if (const int s = readMax(r, kPnmNotPgm)) return s;
  return PGMMakeThing(ge, st, w, h, r.maxValue, made);
}

int PPMReadinHdr(GE* ge, CvtState* st, PnmReader& r, thing** made) {
  if (!r.signature('3', '6')) return kPnmNotPpm;
  int w = 0, h = 0;
  if (const int s = readSize(r, 24, &w, &h, 0, kPnmShortRow)) return s;
  if (const int s = readMax(r, 0)) return s;
  *made = makeImage(ge, st, w, h, 24);
  return *made ? 0 : kGfxNoMemory;
}

int readPnm(GE* ge, GfxState* in, int (*header)(GE*, CvtState*, PnmReader&, thing**),
            int (*pixels)(PnmReader&, ImageData*)) {
  CvtState* st = &in->cvt;
  FILE* f = openInput(ge, in);
  if (!f) return kPnmNotOpened;
  PnmReader r;
  r.f = f;
  thing* t = nullptr;
  int status = header(ge, st, r, &t);
  if (!status) {
    in->depth = st->imgDepth;
    status = pixels(r, imageData(t));
  }
  closeInput(f);
  st->file = nullptr;
  return status;
}

}  // namespace

namespace {

int64_t pictureBytes(int64_t width, int64_t height, int depth) {
  return (depth == 24 ? 3 * width : depth == 1 ? (width + 15) / 8 : width + 1) * height;
}

}  // namespace

bool gfxImageFits(int64_t width, int64_t height, int depth) {
  if (width < 0 || height < 0 || width > 0xFFFFFF || height > 0xFFFFFF) return false;
  return pictureBytes(width, height, depth) <= (int64_t(1) << 30);
}

bool gfxKeepOrReduce(GE* ge, GfxState* in, thing* picture, bool fullColour) {
  if (fullColour) {
    in->depth = 24;
    return true;
  }
  if (image_24_to_8(ge, &in->cvt, picture, 0)) return false;
  in->depth = 8;
  return true;
}

bool gfxInputHolds(int64_t width, int64_t height, int depth, int64_t left, int perByte) {
  return gfxImageFits(width, height, depth) && pictureBytes(width, height, depth) <= perByte * std::max<int64_t>(left, 1);
}

int pbmRead(GE* ge, GfxState* in) {
  return readPnm(ge, in, PBMReadinHdr, [](PnmReader& r, ImageData* im) {
    return readRows(im, [&](uint8_t* row, int n) { return r.form == 2 ? PBMReadRawLine(r, row, n) : PBMReadAsciiLine(r, row, n); });
  });
}

int pgmRead(GE* ge, GfxState* in) {
  return readPnm(ge, in, PGMReadinHdr, [](PnmReader& r, ImageData* im) {
    return readRows(im, [&](uint8_t* row, int n) { return PGMReadLine(r, row, n, kPnmNotPgm); });
  });
}

int ppmRead(GE* ge, GfxState* in) {
  const bool fullColour = in->cvt.imgDepth == 24;
  const int status = readPnm(ge, in, PPMReadinHdr, [](PnmReader& r, ImageData* im) {
    return readRows(im, [&](uint8_t* row, int n) { return PPMReadLine(r, row, n); });
  });
  if (status) return status;
  return gfxKeepOrReduce(ge, in, in->cvt.curPart, fullColour) ? 0 : kGfxNoMemory;
}

namespace {

// The last image of the current page, when it is one the writer takes.
ImageData* lastImage(GE* ge, GfxState* out, int depth) {
  thing* t = gfxLastThing(ge);
  ImageData* im = imageData(t);
  if (!im || !im->pixels || (depth && im->depth != depth)) return nullptr;
  out->cvt.curPart = t;
  return im;
}

bool finish(FILE* f, bool ok) {
  if (f == stdout) return std::fflush(f) == 0 && ok;
  return std::fclose(f) == 0 && ok;
}

// Opens the output and hands it the last image of the current page at 24 bits (a
// copy, released afterwards, when the image is shallower); 0 or 1.
template <class Body>
int writeAs24(GE* ge, GfxState* out, Body body) {
  if (!lastImage(ge, out, 0)) return 1;
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return 1;
  thing* t = out->cvt.curPart;
  const bool copied = imageData(t)->depth != 24;
  thing* t24 = copied ? cvtTo24BitColor(ge, nullptr, t) : t;
  ImageData* im = imageData(t24);
  const bool ok = im && body(f, im);
  if (copied && t24) disposeThing(ge, t24, 1);
  return finish(f, ok) ? 0 : 1;
}

}  // namespace

int pbmWrite(GE* ge, GfxState* out) {
  ImageData* im = lastImage(ge, out, 1);
  if (!im) return 1;
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return 1;
  bool ok = std::fprintf(f, "P4\n%d %d\n", im->width, im->height) > 0;
  const size_t n = size_t(im->width + 7) / 8;
  // The bits past the width are written clear, whatever the image holds there.
  const uint8_t lastMask = uint8_t(im->width % 8 ? 0xFF << (8 - im->width % 8) : 0xFF);
  std::vector<uint8_t> row(n);
  for (int y = 0; ok && y < im->height; y++) {
    std::memcpy(row.data(), im->pixels + size_t(y) * size_t(im->rowBytes), n);
    if (n) row[n - 1] = uint8_t(row[n - 1] & lastMask);
    ok = std::fwrite(row.data(), 1, n, f) == n;
  }
  return finish(f, ok) ? 0 : 1;
}

int pgmWrite(GE* ge, GfxState* out) {
  return writeAs24(ge, out, [](FILE* f, ImageData* im) {
    bool ok = std::fprintf(f, "P5\n%d %d\n255\n", im->width, im->height) > 0;
    std::vector<uint8_t> row(size_t(im->width));
    for (int y = 0; ok && y < im->height; y++) {
      const uint8_t* p = im->pixels + size_t(y) * size_t(im->rowBytes);
      for (int x = 0; x < im->width; x++, p += 3) row[size_t(x)] = uint8_t((p[0] * 30 + p[1] * 59 + p[2] * 11) / 100);
      ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return ok;
  });
}

int ppmWrite(GE* ge, GfxState* out) {
  // An 8-bit image is written through its colour table a row at a time, without a
  // 24-bit copy of the whole image; as in the PNG writer's palette, values past
  // the table (or every value, without a table) are black.
  ImageData* mapped = lastImage(ge, out, 8);
  if (mapped) {
    uint8_t table[256][3] = {};
    const bool haveMap = mapped->cmapNumber >= 0 && mapped->cmapNumber < ge->cmapCount;
    for (int i = 0; haveMap && i < std::min(ge->cmaps[mapped->cmapNumber].count, 256); i++) {
      int r, g, b;
      ExtractRGBCmapEntry(ge, nullptr, mapped->cmapNumber, i, &r, &g, &b);
      table[i][0] = uint8_t(r), table[i][1] = uint8_t(g), table[i][2] = uint8_t(b);
    }
    FILE* f = cvtGetFP(ge, out->fileName, "w+");
    if (!f) return 1;
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", mapped->width, mapped->height) > 0;
    std::vector<uint8_t> row(3 * size_t(mapped->width));
    for (int y = 0; ok && y < mapped->height; y++) {
      const uint8_t* src = mapped->pixels + size_t(y) * size_t(mapped->rowBytes);
      for (int x = 0; x < mapped->width; x++) std::memcpy(&row[3 * size_t(x)], table[src[x]], 3);
      ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return finish(f, ok) ? 0 : 1;
  }
  return writeAs24(ge, out, [](FILE* f, ImageData* im) {
    const size_t n = size_t(im->rowBytes) * size_t(im->height);
    return std::fprintf(f, "P6\n%d %d\n255\n", im->width, im->height) > 0 && std::fwrite(im->pixels, 1, n, f) == n;
  });
}
