// The suite bitmap: read in its text form, its signature form and its old
// headerless form, written in the text form.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "afileinfo.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "imgread.h"
#include "kgwrite.h"
#include "setpxval.h"

namespace {

constexpr int kImNotThis = 1, kImCannotOpen = 6, kImShort = 8, kImBadHeader = 30, kImEof = -1;

ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// Whether a regular file still holds n bytes (a pipe is read as far as it goes).
bool fileHolds(FILE* f, int64_t n) {
  struct stat sb {};
  if (fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode)) return true;
  return imgFileLeft(f) >= n;
}

struct TextReader {
  FILE* f;
  int get() { return std::fgetc(f); }
  void unget(int c) { std::ungetc(c, f); }
  void skipLine() {
    for (int c = get(); c != EOF && c != '\n'; c = get()) {
    }
  }
  void skipBlanks() {
    int c = get();
    while (c == ' ' || c == '\t') c = get();
    unget(c);
  }
  bool number(int* v) { return std::fscanf(f, "%d", v) == 1; }
  // A command word; false at the end of the file.
  bool word(std::string& w) {
    w.clear();
    int c = get();
    if (c == '\r') c = get();
    if (c == '\n') c = get();
    while (c == ' ' || c == '\t') c = get();
    if (c == EOF) return false;
    if (c == '*') {
      w.push_back('*');
      c = get();
    }
    while (c != EOF && std::isalnum(c)) {
      w.push_back(char(c));
      c = get();
    }
    if (c != EOF) unget(c);
    return true;
  }
  int hexDigit() {
    for (;;) {
      const int c = get();
      if (c == EOF) return -1;
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    }
  }
  bool bytes(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; i++) {
      const int hi = hexDigit(), lo = hi < 0 ? -1 : hexDigit();
      if (lo < 0) return false;
      out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
  }
};

int readColormap(GE* ge, TextReader& r, const AFileInfo& info, ImageData* im) {
  r.skipLine();
  const int map = MakeNewCmap(ge);
  if (map <= 0) return kGfxNoMemory;
  for (int e = 0; e < 256; e++) {
    int c = r.get();
    while (c != EOF && c != '"') c = r.get();
    if (c == EOF) return kImEof;
    std::string raw;
    for (c = r.get(); c != EOF && c != '"'; c = r.get()) {
      if (c == '\\') {
        raw.push_back('\\');
        c = r.get();
        if (c == EOF) break;
        raw.push_back(char(c));
        continue;
      }
      if (c == '\n') {
        c = r.get();
        if (c != ' ') r.unget(c);
        continue;
      }
      raw.push_back(char(c));
    }
    std::vector<uint16_t> wide(raw.size() + 1);
    NormalizeIn16(raw.c_str(), wide.data(), int(wide.size()), &info.encoding);
    // Backslash escapes of the quoted form.
    std::vector<uint16_t> plain;
    for (size_t i = 0; i < wide.size() && wide[i]; i++) {
      if (wide[i] == '\\' && i + 1 < wide.size() && wide[i + 1]) i++;
      plain.push_back(wide[i]);
    }
    plain.push_back(0);
    std::vector<char> name(plain.size() * 4 + 1);
    WideToMultiStr(ge, plain.data(), name.data());
    int v[4] = {};
    for (int& x : v) {
      const int hi = r.hexDigit(), lo = hi < 0 ? -1 : r.hexDigit();
      if (lo < 0) return kImEof;
      x = hi << 4 | lo;
    }
    const int index = r.hexDigit(), transparent = r.hexDigit();
    if (transparent < 0) return kImEof;
    loadCmapEntry(ge, &ge->cmaps[map], name.data(), transparent != 0, uint32_t(index), v[0], v[1], v[2], v[3]);
    r.skipLine();
  }
  r.skipLine();
  im->cmapNumber = map;
  return 0;
}

int readTextForm(GE* ge, GfxState* in, TextReader& r, const AFileInfo& info) {
  CvtState* st = &in->cvt;
  thing* t = nullptr;
  bool haveMap = false;
  std::string w;
  for (;;) {
    if (!r.word(w)) return kImEof;
    if (w == "*END") break;
    if (w.compare(0, 5, "WIDTH") == 0 || w.compare(0, 6, "HEIGHT") == 0) {
      r.skipBlanks();
      int v = 0;
      if (!r.number(&v)) return kImNotThis;
      (w[0] == 'W' ? st->imgWidth : st->imgHeight) = v;
    } else if (w.compare(0, 5, "DEPTH") == 0) {
      r.skipBlanks();
      int v = 0;
      if (!r.number(&v)) return kImNotThis;
      if ((v != 1 && v != 8 && v != 24) || !gfxImageFits(st->imgWidth, st->imgHeight, v)) return kGfxNoMemory;
      in->depth = v;
      t = CvtMakeThing(ge, st, v);
      if (!t) return kGfxNoMemory;
    } else if (w == "HOTSPOT") {
      int x = 0, y = 0;
      if (std::fscanf(r.f, " (%d,%d)", &x, &y) != 2) return kImNotThis;
      gfxHotspot.x = x;
      gfxHotspot.y = y;
      r.skipLine();
    } else if (w.compare(0, 8, "COLORMAP") == 0) {
      if (!t) return kImNotThis;
      const int s = readColormap(ge, r, info, imageData(t));
      if (s) return s;
      haveMap = true;
    } else if (w.compare(0, 4, "DATA") == 0 || w.compare(0, 4, "MASK") == 0) {
      ImageData* im = imageData(t);
      if (!im) return kImNotThis;
      const bool mask = w[0] == 'M';
      if (mask && !im->mask) return kImNotThis;
      uint8_t* target = mask ? im->mask : im->pixels;
      const size_t n = size_t(mask ? im->maskRowBytes : im->rowBytes) * size_t(im->height);
      if (!r.bytes(target, n)) return kImNotThis;
      r.skipLine();
    } else {
      return kImNotThis;
    }
  }
  ImageData* im = imageData(t);
  if (im && im->depth == 8 && !haveMap) {
    const int map = MakeNewCmap(ge);
    if (map > 0) {
      createCmap(ge, map);
      im->cmapNumber = map;
    }
  }
  return 0;
}

int readSignatureForm(GE* ge, GfxState* in, FILE* f) {
  CvtState* st = &in->cvt;
  uint8_t h[9];
  if (std::fread(h, 1, 9, f) != 9) return kImShort;
  const int width = h[0] << 8 | h[1], height = h[2] << 8 | h[3], depth = h[4] << 8 | h[5];
  const bool hasMask = h[6] != 0;
  const int colours = h[7] << 8 | h[8];
  if (depth != 1 && depth != 8) return kImNotThis;
  if (!gfxImageFits(width, height, depth)) return kGfxNoMemory;
  // Rows the file cannot hold are refused before the image is made.
  const int64_t rowsNeed = int64_t(depth == 1 ? (width + 7) / 8 : width) * height + (depth == 8 ? 3 * colours : 0);
  if (!fileHolds(f, rowsNeed)) return kImShort;
  st->imgWidth = width;
  st->imgHeight = height;
  in->depth = depth;
  thing* t = CvtMakeThing(ge, st, depth);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  if (depth == 8) {
    for (int i = 0; i < colours; i++) {
      uint8_t rgb[3];
      if (std::fread(rgb, 1, 3, f) != 3) return kImShort;
      char name[24];
      std::snprintf(name, sizeof name, "color%d", i);
      LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, rgb[0], rgb[1], rgb[2], 0, name);
    }
  }
  // An image of no columns has no row bytes to read or copy.
  if (width == 0) return 0;
  const size_t fileRow = depth == 1 ? size_t(width + 7) / 8 : size_t(width);
  std::vector<uint8_t> row(fileRow);
  for (int y = 0; y < height; y++) {
    if (std::fread(row.data(), 1, fileRow, f) != fileRow) return kImShort;
    std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), row.data(), std::min(fileRow, size_t(im->rowBytes)));
  }
  if (hasMask && im->mask) {
    const size_t maskRow = size_t(width + 7) / 8;
    row.resize(maskRow);
    for (int y = 0; y < height; y++) {
      if (std::fread(row.data(), 1, maskRow, f) != maskRow) return kImShort;
      std::memcpy(im->mask + size_t(y) * size_t(im->maskRowBytes), row.data(),
                  std::min(maskRow, size_t(im->maskRowBytes)));
    }
  }
  return 0;
}

int readOldForm(GE* ge, GfxState* in, FILE* f, int lead) {
  CvtState* st = &in->cvt;
  if (lead != 0 && lead != 1) return kImNotThis;
  uint8_t h[6];
  const size_t need = lead == 1 ? 6 : 4;
  if (std::fread(h, 1, need, f) != need) return kImShort;
  const uint8_t* p = lead == 1 ? h + 2 : h;
  const int width = p[0] | p[1] << 8, height = p[2] | p[3] << 8;
  st->imgWidth = in->pixWidth = width;
  st->imgHeight = in->pixHeight = height;
  mlKvColormap(ge);
  st->xRes = st->yRes = 75;
  st->imgDepth = in->depth = 1;
  const size_t fileRow = size_t(width + 7) / 8, n = fileRow * size_t(height);
  if (!fileHolds(f, int64_t(n))) return kImShort;
  std::vector<uint8_t> data(n);
  if (std::fread(data.data(), 1, n, f) != n) return kImShort;
  thing* t = CvtImage(ge, st, 0, 0);
  ImageData* im = imageData(t);
  if (!im) return kGfxNoMemory;
  for (int y = 0; y < height; y++)
    for (size_t x = 0; x < fileRow && x < size_t(im->rowBytes); x++)
      im->pixels[size_t(y) * size_t(im->rowBytes) + x] = BitSpin(data[size_t(y) * fileRow + x]);
  return 0;
}

}  // namespace

GfxHotspot gfxHotspot;

int imRead(GE* ge, GfxState* in) {
  FILE* f = cvtGetFP(ge, in->fileName, "r");
  if (!f) return kImCannotOpen;
  int status;
  const int c = std::fgetc(f);
  if (c == '*') {
    std::ungetc(c, f);
    char line[4090];
    AFileInfo info{};
    if (!std::fgets(line, sizeof line, f)) {
      status = kImBadHeader;
    } else {
      const int h = AFileInfoFromHeader(line, &info);
      if ((h != 0 && h != A_HDR_NEWER) || info.docType != A_DOC_RASTER || info.minVersion > 400) {
        status = kImBadHeader;
      } else {
        TextReader r{f};
        status = readTextForm(ge, in, r, info);
      }
    }
  } else {
    const int c2 = c == EOF ? EOF : std::fgetc(f);
    if (c2 == EOF) status = kImShort;
    else if (c == 'K' && c2 == 'V') status = readSignatureForm(ge, in, f);
    else status = readOldForm(ge, in, f, c | c2);
  }
  if (f != stdin) std::fclose(f);
  return status;
}

int imWrite(GE* ge, GfxState* out, uint8_t** buffer, int* length) {
  CvtState* st = &out->cvt;
  st->fileName = out->fileName;
  thing* t = gfxLastThing(ge);
  ImageData* im = imageData(t);
  if (!im) return 1;
  if (cvtInitOutputStream(ge, st, buffer ? 1 : 0)) return 1;
  AFileInfo info{};
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_RASTER;
  st->fileInfo = info;
  char header[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&info, header);
  cprintf(ge, st, "%s\n", header);
  cprintf(ge, st, "WIDTH  %d\n", im->width);
  cprintf(ge, st, "HEIGHT  %d\n", im->height);
  cprintf(ge, st, "DEPTH  %d\n", im->depth);
  if (gfxHotspot.x && gfxHotspot.y) cprintf(ge, st, "HOTSPOT (%d,%d)\n", gfxHotspot.x, gfxHotspot.y);
  if (im->depth == 8 && im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount) {
    const int standard = MakeNewCmap(ge);
    bool same = false;
    if (standard > 0) {
      createCmap(ge, standard);
      same = foundCmap(ge, &ge->cmaps[standard], &ge->cmaps[im->cmapNumber]) != 0;
    }
    if (!same) {
      cmap* map = &ge->cmaps[im->cmapNumber];
      for (int i = map->count; i < 256; i++) {
        char name[24];
        std::snprintf(name, sizeof name, "color%03d", i);
        loadCmapEntry(ge, map, name, 0, 0, 0, 0, 0, 0);
      }
      cprintf(ge, st, "COLORMAP ");
      for (int i = 0; i < 256 && i < map->count; i++) {
        const NamedColor& e = map->entries[i];
        cprintf(ge, st, "\n");
        mlOutString8(ge, st, e.name ? e.name : "");
        cprintf(ge, st, "%02X%02X%02X%02X%01X%01X", e.cyan, e.magenta, e.yellow, e.black,
                unsigned(e.key & 0x7FFFFFFF) & 0xF, (e.key & kColorTransparent) ? 1 : 0);
      }
      cprintf(ge, st, "\nEND COLORMAP\n");
    }
    if (standard > 0) {
      freeCmap(ge, &ge->cmaps[standard]);
      if (standard == ge->cmapCount - 1) ge->cmapCount--;
    }
  }
  auto dump = [&](const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; i++) {
      if (i % 36 == 0) cprintf(ge, st, "\n");
      cprintf(ge, st, "%02X", data[i]);
    }
  };
  cprintf(ge, st, "DATA");
  dump(im->pixels, size_t(im->rowBytes) * size_t(im->height));
  if (im->depth > 1 && im->mask) {
    cprintf(ge, st, "\nMASK");
    dump(im->mask, size_t(im->maskRowBytes) * size_t(im->height));
  }
  char ender[A_HEADER_LINE_SIZE];
  AFileEnderFromInfo(&info, ender);
  cprintf(ge, st, "\n%s\n", ender);
  if (buffer) {
    *buffer = st->outStart;
    *length = int(st->outPos - st->outStart);
    st->outStart = nullptr;
  } else {
    cvtCloseFile(ge, st);
    st->file = nullptr;
  }
  return 0;
}
