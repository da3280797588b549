// The X pixmap reader and writer: C text of a values line, a colour table keyed by
// pixel codes of one or more characters, and the rows as quoted strings of codes.
// The older "#define" form is read too. Readers give their codes less 25600.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "setpxval.h"

namespace {

// Reads an X pixmap into an 8-bit image with a colour map, and writes the last thing as a pixmap
// if it is an image of 1 or 8 bits. xpmRead cuts the input into lines; ReadXPMVer3 or, when the
// first line does not match, ReadXPMVer1 collects the sizes and colours in an XpmState, and
// ReadXPMImage makes the image from the rows after them. These steps share one position in the
// lines, so their order is fixed. Each returns 0 or a code from below, and a failure ends the
// read.
constexpr int kNoMemory = 25609, kBadValues = 25614, kBadColour = 25651, kBadPixels = 25652, kNoFormat = 25660,
              kNotVer3 = 25661, kNoStatic = 25662, kEnded = 25663;

// The file's lines and the reader's place in them; every run is set up afresh.
struct XpmText {
  std::vector<std::string> lines;
  size_t next = 0;
  bool more() const { return next < lines.size(); }
  // The next line that is not blank and not a comment; null at the end.
  const std::string* Xpmfgets() {
    bool inComment = false;
    while (next < lines.size()) {
      const std::string& l = lines[next++];
      if (l.compare(0, 2, "/*") == 0) {
        inComment = true;
        continue;
      }
      if (inComment && l.find("*/") != std::string::npos) continue;
      if (l.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      return &l;
    }
    return nullptr;
  }
};

struct XpmColour {
  int64_t code;
  int r, g, b;
};

struct XpmState {
  // -1 means not given: ReadXPMVer1 tells a missing format by it, and the tests for sizes of 0 or
  // less catch the other definitions that never came.
  int width = -1, height = -1, ncolors = -1, charsPerPixel = -1, format = -1;
  std::vector<XpmColour> colours;  // in definition order
};

// The characters of a pixel as a big-endian number (each as a signed byte).
int64_t pixelCode(const char* p, int n) {
  // "ab" gives 97 * 256 + 98 = 24930. The sum is unsigned because bytes of 128 and above count as
  // negative and must wrap. Up to 8 characters fit, and different codes of one length keep
  // different numbers.
  uint64_t v = 0;
  for (int i = 0; i < n; i++) v = v * 256 + uint64_t(int64_t(static_cast<signed char>(p[i])));
  return int64_t(v);
}

// The value of a colour definition after its code: the "c" key's, else the "m" key's.
bool colourValue(const std::string& rest, std::string* value) {
  // Walks at most five pairs of key and value, up to the closing quote. A "c" value ends the
  // search at once, while an "m" value is only kept so that a later "c" still wins: m white c
  // #FF0000 gives #FF0000. With neither key the result is false.
  std::string mono;
  size_t at = 0;
  for (int words = 0; words < 5; words++) {
    at = rest.find_first_not_of(" \t", at);
    if (at == std::string::npos || rest[at] == '"') break;
    const size_t keyEnd = rest.find_first_of(" \t\"", at);
    const std::string key = rest.substr(at, keyEnd - at);
    if (keyEnd == std::string::npos) break;
    const size_t valAt = rest.find_first_not_of(" \t", keyEnd);
    if (valAt == std::string::npos || rest[valAt] == '"') break;
    const size_t valEnd = rest.find_first_of(" \t\"", valAt);
    const std::string val = rest.substr(valAt, valEnd == std::string::npos ? std::string::npos : valEnd - valAt);
    if (key == "c") {
      *value = val;
      return true;
    }
    if (key == "m") mono = val;
    at = valEnd == std::string::npos ? rest.size() : valEnd;
  }
  *value = mono;
  return !mono.empty();
}

// The parsed bytes are copied and then freed here. A colour's place in the list becomes its pixel
// value, so the order of these calls matters.
int addColour(GE* ge, CvtState* st, XpmState* x, int64_t code, const std::string& text) {
  uint8_t* rgb = KVParseColor(ge, st, text.c_str(), 0);
  if (!rgb) return kBadColour;
  x->colours.push_back({code, rgb[0], rgb[1], rgb[2]});
  gfree(ge, rgb);
  return 0;
}

// The line that opens an array of strings: "static char", or "static const char"
// as some writers give it.
bool arrayLine(const std::string& l) {
  return l.compare(0, 11, "static char") == 0 || l.compare(0, 17, "static const char") == 0;
}

int ReadXPMVer3(GE* ge, CvtState* st, XpmText* t, XpmState* x) {
  if (!t->more()) return kEnded;
  char word[256] = {};
  const std::string& first = t->lines[t->next++];
  // sscanf answers 1 once the word is read, so the end of the comment is not tested, and only the
  // word's first three letters count. kNotVer3 is the one result that makes xpmRead try the older
  // form.
  if (first.size() > 255 || std::sscanf(first.c_str(), "/* %255s */", word) != 1 || std::strncmp(word, "XPM", 3) != 0)
    return kNotVer3;
  const std::string* l = t->Xpmfgets();
  if (!l) return kEnded;
  if (!arrayLine(*l)) return kNoStatic;
  if (!(l = t->Xpmfgets())) return kEnded;
  // Whatever follows the fourth number is let through. Eight characters are the most that
  // pixelCode can hold in 64 bits.
  if (std::sscanf(l->c_str(), "\"%d %d %d %d\"", &x->width, &x->height, &x->ncolors, &x->charsPerPixel) != 4 ||
      x->width <= 0 || x->height <= 0 || x->ncolors <= 0 || x->charsPerPixel <= 0 || x->charsPerPixel > 8)
    return kBadValues;
  if (!gfxImageFits(x->width, x->height, 8) || x->ncolors > 65536) return kNoMemory;
  for (int i = 0; i < x->ncolors; i++) {
    if (!(l = t->Xpmfgets())) return kEnded;
    const size_t q = l->find('"');
    if (q == std::string::npos) return kEnded;
    // The code is taken by position and not up to a blank, since a space can be part of a code.
    // Without this test pixelCode could read past the end of the line.
    if (l->size() < q + 1 + size_t(x->charsPerPixel)) return kBadColour;
    std::string value;
    if (!colourValue(l->substr(q + 1 + size_t(x->charsPerPixel)), &value)) return kBadColour;
    if (int s = addColour(ge, st, x, pixelCode(l->data() + q + 1, x->charsPerPixel), value)) return s;
  }
  return 0;
}

int ReadXPMVer1(GE* ge, CvtState* st, XpmText* t, XpmState* x) {
  while (t->more()) {
    const std::string& l = t->lines[t->next++];
    char name[256] = {};
    int value = 0;
    // Only the part after the last underscore counts: face_width sets the width, and
    // face_chars_per_pixel the characters per pixel.
    if (l.size() < 256 && std::sscanf(l.c_str(), "#define %255s %d", name, &value) == 2) {
      const char* us = std::strrchr(name, '_');
      const std::string key = us ? us + 1 : name;
      if (key == "format") x->format = value;
      else if (key == "width") x->width = value;
      else if (key == "height") x->height = value;
      else if (key == "ncolors") x->ncolors = value;
      else if (key == "pixel") x->charsPerPixel = value;
      continue;
    }
    if (!arrayLine(l)) continue;
    // The definitions must stand before the first array line, because the sizes are settled here
    // and the loop is not resumed.
    if (x->format < 0) return kNoFormat;
    if (x->format != 1) return kNoStatic;
    if (x->width <= 0 || x->height <= 0 || x->ncolors <= 0 || x->charsPerPixel <= 0 || x->charsPerPixel > 8)
      return kBadValues;
    if (!gfxImageFits(x->width, x->height, 8) || x->ncolors > 65536) return kNoMemory;
    const size_t us = l.rfind('_');
    if (us != std::string::npos && l.compare(us + 1, 4, "mono") == 0) {
      while (t->more() && !arrayLine(t->lines[t->next])) t->next++;
      if (!t->more()) return kEnded;
      t->next++;
    }
    for (int i = 0; i < x->ncolors; i++) {
      if (!t->more()) return kEnded;
      const std::string& c = t->lines[t->next++];
      // The four quotes enclose the code and the colour. In "ab", "#FF0000" they are at 0, 3, 6
      // and 14, so the code has 3 - 0 - 1 = 2 characters. A missing quote carries npos through to
      // e, so one test covers all four.
      const size_t a = c.find('"'), b = a == std::string::npos ? a : c.find('"', a + 1);
      const size_t d = b == std::string::npos ? b : c.find('"', b + 1);
      const size_t e = d == std::string::npos ? d : c.find('"', d + 1);
      if (e == std::string::npos) return kBadColour;
      if (b - a - 1 != size_t(x->charsPerPixel)) return kBadPixels;
      if (int s = addColour(ge, st, x, pixelCode(c.data() + a + 1, x->charsPerPixel), c.substr(d + 1, e - d - 1)))
        return s;
    }
    while (t->more() && !arrayLine(t->lines[t->next])) t->next++;
    if (!t->more()) return kEnded;
    t->next++;
    return 0;
  }
  return kEnded;
}

int ReadXPMImage(GE* ge, GfxState* in, XpmText* t, const XpmState& x) {
  CvtState* st = &in->cvt;
  // Each pixel takes its characters from the text left: a picture they cannot
  // fill is refused before it is made.
  const size_t cpp = size_t(x.charsPerPixel), total = size_t(x.width) * size_t(x.height);
  // Quotes and commas are counted too, so text that passes may still run out in the loop below.
  // Dividing avoids a product that could overflow: a 4 by 4 picture at two characters a pixel
  // needs 32, and 31 / 2 = 15 is less than 16.
  size_t left = 0;
  for (size_t i = t->next; i < t->lines.size(); i++) left += t->lines[i].size();
  if (left / cpp < total) {
    std::fprintf(stderr, "%s:\t Error scanning pixels.\n", in->fileName);
    return kBadPixels;
  }
  // CvtMakeThing is passed no size, so the state is filled before the call.
  st->xRes = st->yRes = 75;
  st->imgWidth = x.width;
  st->imgHeight = x.height;
  thing* th = CvtMakeThing(ge, st, 8);
  auto* im = th ? static_cast<ImageData*>(th->data) : nullptr;
  if (!im) return kNoMemory;
  in->depth = 8;
  // A pixel is one byte, so only the first 256 colours enter the map; pixels of later colours are
  // stored as 0 below.
  for (size_t i = 0; i < x.colours.size() && i < 256; i++) {
    char name[24];
    std::snprintf(name, sizeof name, "Color%zu", i);
    LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, x.colours[i].r, x.colours[i].g, x.colours[i].b, 0, name);
    std::printf("%lld (%zu): %d %d %d\n", static_cast<long long>(x.colours[i].code), i, x.colours[i].r,
                x.colours[i].g, x.colours[i].b);
  }
  // Each code's colour: with one or two characters a later definition of a code
  // replaces the earlier one, with more the first one counts.
  std::unordered_map<int64_t, int> indexOf;
  for (size_t i = 0; i < x.colours.size(); i++) {
    if (cpp < 3) indexOf.insert_or_assign(x.colours[i].code, int(i));
    else indexOf.emplace(x.colours[i].code, int(i));
  }
  size_t done = 0;
  // The pixels form one stream, whatever the length of the strings: with a width of 4, a string of
  // 6 pixels fills row 0 and two pixels of row 1. Characters left at the end of a string, too few
  // for a pixel, are dropped.
  while (done < total) {
    const std::string* l = t->Xpmfgets();
    const size_t q = l ? l->find('"') : std::string::npos;
    if (q == std::string::npos) {
      std::fprintf(stderr, "%s:\t Error scanning pixels.\n", in->fileName);
      return kBadPixels;
    }
    size_t end = l->find('"', q + 1);
    if (end == std::string::npos) end = l->size();
    for (size_t at = q + 1; at + cpp <= end && done < total; at += cpp, done++) {
      const auto found = indexOf.find(pixelCode(l->data() + at, int(cpp)));
      const int index = found == indexOf.end() ? -1 : found->second;
      // With one or two characters an unknown code is colour 0; longer codes must be known.
      if (index < 0 && cpp >= 3) return kBadPixels;
      const size_t row = done / size_t(x.width), col = done % size_t(x.width);
      im->pixels[row * size_t(im->rowBytes) + col] = uint8_t(index < 0 || index > 255 ? 0 : index);
    }
  }
  return 0;
}

}  // namespace

int xpmRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> bytes;
  if (!gfxReadInput(ge, in, &bytes)) return 6;
  XpmText t;
  // A last line without a newline still counts, and a carriage return stays in its line.
  for (size_t at = 0; at < bytes.size();) {
    size_t nl = at;
    while (nl < bytes.size() && bytes[nl] != '\n') nl++;
    t.lines.emplace_back(reinterpret_cast<const char*>(bytes.data()) + at, nl - at);
    at = nl + 1;
  }
  XpmState x;
  int status = ReadXPMVer3(ge, st, &t, &x);
  if (status == kNotVer3) {
    // The older form, from where the first attempt stopped (its first line used again).
    t.next = 0;
    x = XpmState{};
    status = ReadXPMVer1(ge, st, &t, &x);
  }
  if (!status) status = ReadXPMImage(ge, in, &t, x);
  KVParseColor(ge, st, nullptr, 1);
  return status ? status - 25600 : 0;
}

// An unsuitable last thing, a file that cannot be opened and a failed write all give 25606, which
// is not reduced as the reader's codes are.
int xpmWrite(GE* ge, GfxState* out) {
  thing* t = gfxLastThing(ge);
  auto* im = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im || !im->pixels || (im->depth != 1 && im->depth != 8)) return 25606;
  out->cvt.curPart = t;
  out->cvt.imgWidth = im->width;
  out->cvt.imgHeight = im->height;
  // The array is named after the file, cut at the first dot: pictures/logo.v2.xpm gives logo.
  std::string name = out->fileName;
  if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) {
    std::fprintf(stderr, "Could not open file: %s\n", out->fileName);
    return 25606;
  }
  const bool bits = im->depth == 1;
  std::fprintf(f, "/* XPM */\nstatic char *%s[] = {\n/* width height num_colors chars_per_pixel */\n", name.c_str());
  std::fprintf(f, "\"   %3d   %3d   %6d            %1d\",\n", im->width, im->height, bits ? 2 : 256, bits ? 1 : 2);
  // Two of these 64 characters cover all 256 indices: 200 / 64 = 3 and 200 % 64 = 8 give "bg". The
  // colour table and the pixel rows must use the same rule.
  static const char kAlphabet[] = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  if (bits) {
    // A clear bit is the paper, white, as every reader of a bitmap takes it.
    std::fprintf(f, "\"%c c #%02x%02x%02x\",\n", '.', 0xFF, 0xFF, 0xFF);
    std::fprintf(f, "\"%c c #%02x%02x%02x\",\n", '#', 0, 0, 0);
  } else {
    const cmap* map = im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount ? &ge->cmaps[im->cmapNumber] : nullptr;
    // All 256 codes are defined, black where the map has no entry, so that no pixel byte lacks a
    // colour.
    for (int i = 0; i < 256; i++) {
      const char a = kAlphabet[i / 64], b = kAlphabet[i % 64];
      int r = 0, g = 0, bl = 0;
      if (map && i < map->count) {
        const NamedColor& c = map->entries[i];
        if (c.key & kColorTransparent) {
          std::fprintf(f, "\"%c%c c None\",\n", a, b);
          continue;
        }
        cmyk2rgb(c.cyan, c.magenta, c.yellow, c.black, &r, &g, &bl);
      }
      std::fprintf(f, "\"%c%c c #%02x%02x%02x\",\n", a, b, r, g, bl);
    }
  }
  std::fputs("/* pixels */\n", f);
  for (int y = 0; y < im->height; y++) {
    const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    std::fputc('"', f);
    for (int xx = 0; xx < im->width; xx++) {
      if (bits) {
        // The leftmost pixel is the high bit: column 10 is in byte 1 under the mask 0x80 >> 2 =
        // 0x20.
        std::fputc(row[xx / 8] & (0x80 >> (xx % 8)) ? '#' : '.', f);
      } else {
        std::fputc(kAlphabet[row[xx] / 64], f);
        std::fputc(kAlphabet[row[xx] % 64], f);
      }
    }
    if (y + 1 < im->height) std::fputs("\",\n", f);
  }
  std::fputs("\"\n};\n", f);
  // The error state is read before the stream is closed. The flush or close stands first in its
  // test, so it runs even after an error; standard output is flushed but left open.
  bool ok = !std::ferror(f);
  if (f == stdout) ok = std::fflush(f) == 0 && ok;
  else ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 25606;
}
