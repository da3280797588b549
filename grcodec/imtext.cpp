// The suite bitmap's text form: commands of a word and its values, the colour map of
// up to 256 named entries, the pixel and mask bytes in upper-case hexadecimal.
#include "imtext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgwrite.h"

namespace {

// Null for a missing thing as well as for one of another kind, so imReadText can test a single
// pointer to learn whether DEPTH has made the image yet.
ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// Reads the form one character at a time. A method that meets a character it does not want pushes
// that one back, and no method pushes back two in a row, since ungetc promises room for one.
struct TextReader {
  FILE* f;
  int get() { return std::fgetc(f); }
  void unget(int c) { std::ungetc(c, f); }
  void skipLine() {
    for (int c = get(); c != EOF && c != '\n'; c = get()) {
    }
  }
  void skipBlanks() {
    // A line end stops the skipping and is pushed back. At the end of the file the pushed value is
    // EOF, which ungetc ignores.
    int c = get();
    while (c == ' ' || c == '\t') c = get();
    unget(c);
  }
  bool number(int* v) { return std::fscanf(f, "%d", v) == 1; }
  // A command word; false at the end of the file.
  bool word(std::string& w) {
    // At most one line end is skipped before the word, so a further empty line gives an empty word
    // with a true result, which imReadText refuses as an unknown command.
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
      // Anything but 0-9 and A-F is passed over, which lets line breaks stand anywhere in the
      // data. The result is negative only at the end of the file.
      const int c = get();
      if (c == EOF) return -1;
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    }
  }
  bool bytes(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; i++) {
      // High digit first: "3F" gives 3 << 4 | 15 = 63. The low digit is not read once the high one
      // has failed.
      const int hi = hexDigit(), lo = hi < 0 ? -1 : hexDigit();
      if (lo < 0) return false;
      out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
  }
};

// The entries an earlier writer added to make every map 256 long: named "color" and
// their place, no colour, no index word, not transparent.
bool isPadding(const NamedColor& e, int index) {
  // The place is written with three digits, so entry 7 counts as padding only under the name
  // "color007".
  char name[24];
  std::snprintf(name, sizeof name, "color%03d", index);
  return e.key == 0 && e.cyan == 0 && e.magenta == 0 && e.yellow == 0 && e.black == 0 && e.name &&
         std::strcmp(e.name, name) == 0;
}

// The length of an image's map less the entries at its end that only pad it (this
// form's padding, or the graphics reader's) and that no pixel names.
int usedLength(const ImageData* im, const cmap& map) {
  // With no pixels this stays -1, and then the map may shrink to nothing. Otherwise entries up to
  // the highest pixel value are kept even if they look like padding: with 256 entries, a highest
  // pixel of 9 and padding from 10 on, the result is 10.
  int highest = -1;
  for (int y = 0; im->pixels && y < im->height; y++) {
    const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    // Both bounds are needed: bytes past the width only fill up the row and must not count as
    // colours, and a row may not be read past its stored length.
    for (int x = 0; x < im->width && x < im->rowBytes; x++) highest = std::max(highest, int(row[x]));
  }
  int n = std::min(map.count, 256);
  while (n > highest + 1 && (isPadding(map.entries[n - 1], n - 1) || isImageMapFiller(map.entries[n - 1], n - 1))) n--;
  return n;
}

// The map's entry lines up to "END COLORMAP": as many as the picture has colours, at
// most 256. A map of no entry is no map.
int readColormap(GE* ge, TextReader& r, const AFileInfo& info, ImageData* im) {
  r.skipLine();
  // The map is made before its entries are known, but the image is pointed at it only at "END",
  // and only if an entry was read. An empty map thus leaves cmapNumber as it was, which is how the
  // caller notices.
  const int map = MakeNewCmap(ge);
  if (map <= 0) return kCvtNoPixels;
  for (int e = 0;; e++) {
    int c = r.get();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = r.get();
    if (c == EOF) return kImEof;
    if (c != '"') {
      r.unget(c);
      std::string w;
      if (!r.word(w) || w != "END") return kImNotThis;
      r.skipLine();
      if (e > 0) im->cmapNumber = map;
      return 0;
    }
    // Tested at the opening quote of a further entry, so a map of exactly 256 entries still
    // reaches its end line.
    if (e == 256) return kImNotThis;
    std::string raw;
    for (c = r.get(); c != EOF && c != '"'; c = r.get()) {
      // An escape is copied as a pair, so that an escaped quote does not end the name. The
      // backslashes are taken out after the conversion to 16-bit text.
      if (c == '\\') {
        raw.push_back('\\');
        c = r.get();
        if (c == EOF) break;
        raw.push_back(char(c));
        continue;
      }
      // A line end followed by one blank is a folded line, and both are dropped from the name. A
      // character other than a blank belongs to the name and goes back.
      if (c == '\n') {
        c = r.get();
        if (c != ' ') r.unget(c);
        continue;
      }
      raw.push_back(char(c));
    }
    std::vector<uint16_t> wide(raw.size() + 1);
    // The bytes are converted by the encoding the file's header line gave, before the escapes are
    // resolved.
    NormalizeIn16(raw.c_str(), wide.data(), int(wide.size()), &info.encoding);
    // Backslash escapes of the quoted form.
    std::vector<uint16_t> plain;
    // The character after a backslash is taken as it stands, so two backslashes give one. A lone
    // backslash at the end of the name is kept.
    for (size_t i = 0; i < wide.size() && wide[i]; i++) {
      if (wide[i] == '\\' && i + 1 < wide.size() && wide[i + 1]) i++;
      plain.push_back(wide[i]);
    }
    plain.push_back(0);
    std::vector<char> name(plain.size() * 4 + 1);
    WideToMultiStr(ge, plain.data(), name.data());
    int v[4] = {};
    // Cyan, magenta, yellow and black, two digits each, in the order imWriteTextBody puts them
    // out.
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
}

}  // namespace

int imReadText(GE* ge, CvtState* st, FILE* f, const AFileInfo& info, int* depth, ImHotspot* hotspot,
               bool (*fits)(int64_t width, int64_t height, int depth)) {
  // The order of commands matters: DEPTH makes the image from the width and height then in the
  // state, and COLORMAP, DATA and MASK are refused until it has done so.
  TextReader r{f};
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
      // The size is checked before the image is made, so one that does not fit costs no memory.
      if ((v != 1 && v != 8 && v != 24) || !fits(st->imgWidth, st->imgHeight, v)) return kCvtNoPixels;
      *depth = v;
      t = CvtMakeThing(ge, st, v);
      if (!t) return kCvtNoPixels;
    } else if (w == "HOTSPOT") {
      int x = 0, y = 0;
      if (std::fscanf(r.f, " (%d,%d)", &x, &y) != 2) return kImNotThis;
      hotspot->x = x;
      hotspot->y = y;
      r.skipLine();
    } else if (w.compare(0, 8, "COLORMAP") == 0) {
      if (!t) return kImNotThis;
      // Comparing the number before and after tells a real map from an empty one, which
      // readColormap also reports as success.
      const int before = imageData(t)->cmapNumber;
      const int s = readColormap(ge, r, info, imageData(t));
      if (s) return s;
      haveMap = imageData(t)->cmapNumber != before;
    } else if (w.compare(0, 4, "DATA") == 0 || w.compare(0, 4, "MASK") == 0) {
      ImageData* im = imageData(t);
      if (!im) return kImNotThis;
      const bool mask = w[0] == 'M';
      if (mask && !im->mask) return kImNotThis;
      uint8_t* target = mask ? im->mask : im->pixels;
      // Whole stored rows are read, with their filling bytes: 12 bytes a row and 5 rows take 60
      // bytes, or 120 digits. The writer dumps the same extent.
      const size_t n = size_t(mask ? im->maskRowBytes : im->rowBytes) * size_t(im->height);
      if (!r.bytes(target, n)) return kImNotThis;
      r.skipLine();
    } else {
      return kImNotThis;
    }
  }
  ImageData* im = imageData(t);
  // An 8-bit image without a map gets the standard one. This is the counterpart of
  // imWriteTextBody, which leaves the map out when it equals the standard one.
  if (im && im->depth == 8 && !haveMap) {
    const int map = MakeNewCmap(ge);
    if (map > 0) {
      createCmap(ge, map);
      im->cmapNumber = map;
    }
  } else if (im && haveMap) {
    // A file an earlier writer padded to 256 entries opens with the picture's own.
    cmap& map = ge->cmaps[im->cmapNumber];
    const int n = usedLength(im, map);
    // The names of the dropped entries are freed before the count shrinks, since afterwards a loop
    // over the map no longer reaches them.
    for (int i = n; i < map.count; i++) gfree(ge, map.entries[i].name);
    map.count = n;
  }
  return 0;
}

void imWriteTextBody(GE* ge, CvtState* st, const ImageData* im, const ImHotspot& hotspot) {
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
  if (hotspot.x && hotspot.y) cprintf(ge, st, "HOTSPOT (%d,%d)\n", hotspot.x, hotspot.y);
  if (im->depth == 8 && im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount) {
    // A standard map is made in the document just for the comparison. It is freed again below, and
    // the map count goes back only if it is still the last, so the numbers of other maps do not
    // shift.
    const int standard = MakeNewCmap(ge);
    bool same = false;
    if (standard > 0) {
      createCmap(ge, standard);
      same = foundCmap(ge, &ge->cmaps[standard], &ge->cmaps[im->cmapNumber]) != 0;
    }
    if (!same) {
      // The colours the picture has, not padded: the readers take the map's length
      // from its end line.
      const cmap* map = &ge->cmaps[im->cmapNumber];
      const int length = usedLength(im, *map);
      cprintf(ge, st, "COLORMAP ");
      for (int i = 0; i < length; i++) {
        const NamedColor& e = map->entries[i];
        cprintf(ge, st, "\n");
        mlOutString8(ge, st, e.name ? e.name : "");
        // Ten digits follow the name: full cyan with index word 3 and no transparency gives
        // "FF00000030". readColormap depends on this order and these widths.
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
      // A line break comes before the first byte and after each 36, giving lines of 72 digits and
      // leaving the command word alone on its line.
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
}

int imWriteText(GE* ge, CvtState* st, const ImageData* im, const ImHotspot& hotspot, uint8_t** buffer, int* length) {
  // Returns 1 if the output cannot be opened, 0 for memory, and for a file whatever closing it
  // reports.
  if (cvtInitOutputStream(ge, st, buffer ? 1 : 0)) return 1;
  imWriteTextBody(ge, st, im, hotspot);
  if (buffer) {
    *buffer = st->outStart;
    *length = int(st->outPos - st->outStart);
    // The block now belongs to the caller, so the state must let go of it.
    st->outStart = nullptr;
  } else {
    FILE* f = st->file;
    // Cleared before the file is ended, so the state keeps no pointer to a finished file.
    st->file = nullptr;
    return f ? cvtEndOutput(f) : 0;
  }
  return 0;
}
