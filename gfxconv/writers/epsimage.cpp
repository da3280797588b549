// Images in the EPS body: one-bit images through imagemask, 8-bit images as 4-bit and
// 24-bit images as 8-bit grey, RGB or CMYK samples (colour rows followed by grey rows, of which SELECTBUF
// keeps the one the printer can use), images with transparent colours as one
// imagemask per colour, and imported EPS text copied between BEGINEPSF and ENDEPSF.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmaps.h"
#include "epswrite.h"
#include "gedoc.h"

namespace eps {

namespace {

bool none(const NamedColor& c) { return (c.key & kColorTransparent) != 0; }

// An image record that cannot be drawn is a fault of the program that made it.
[[noreturn]] void badAssert() {
  std::fprintf(stderr, "%s called\n", "badAssert");
  std::exit(1);
}

// An index outside the map, or a missing map, gives solid black rather than a null pointer, so
// callers dereference the result without a test.
const NamedColor* mapEntry(const NamedColor* map, int count, int index) {
  static const NamedColor black{0, 0, 0, 0, 255, nullptr};
  return map && index >= 0 && index < count ? &map[index] : &black;
}

// A level of 0 to 255 as a sample of the bits (4 or 8): 4-bit samples keep one of 16.
int sampleOf(int level, int bits) { return bits == 8 ? level : std::min(15, (level + 7) >> 4); }

// The samples of one colour: grey, or the colour's components.
void samples(const Writer& w, const NamedColor& c, bool grey, int bits, std::vector<int>* out) {
  out->clear();
  const int top = (1 << bits) - 1;
  if (w.components == 4) {
    if (grey) {
      out->push_back(std::min(top, int(top - top * greyDensity(c.cyan, c.magenta, c.yellow, c.black, 255))));
      return;
    }
    // Transparent counts as no ink here, whatever amounts the entry holds. In 4-bit samples 8
    // becomes 0 and 9 becomes 1; 255 would become 16, which sampleOf caps at 15 so that it cannot
    // spill into the neighbouring half byte in pack.
    const NamedColor z = none(c) ? NamedColor{} : c;
    for (int v : {z.cyan, z.magenta, z.yellow, z.black}) out->push_back(sampleOf(v, bits));
    return;
  }
  const int r = 255 - std::min(c.cyan + c.black, 255), g = 255 - std::min(c.magenta + c.black, 255),
            b = 255 - std::min(c.yellow + c.black, 255);
  // The weights add up to 100, so dividing by 100 gives 0 to 255 and dividing by 1600 gives 0 to
  // 15: white is 25500 / 1600 = 15.
  if (grey) out->push_back(std::min(top, (30 * r + 59 * g + 11 * b) / (bits == 8 ? 100 : 1600)));
  else
    for (int v : {r, g, b}) out->push_back(sampleOf(v, bits));
}

// Samples of the bits packed into bytes, the first in the high bits.
void pack(const std::vector<int>& values, int bits, std::vector<uint8_t>* out) {
  // Rounded up to whole bytes, as PostScript starts each image row on a byte: three 4-bit samples
  // take 12 bits and so 2 bytes, the last half byte staying 0.
  out->assign((values.size() * size_t(bits) + 7) / 8, 0);
  for (size_t i = 0; i < values.size(); i++) {
    if (bits == 8) (*out)[i] = uint8_t(values[i]);
    else (*out)[i / 2] = uint8_t((*out)[i / 2] | (values[i] << (i % 2 ? 0 : 4)));
  }
}

// 24-bit pictures keep their 8-bit levels; a colour-map picture's colours take 4 bits.
int bitsOf(const ImageData* im) { return im->depth == 24 ? 8 : 4; }

void hexRows(Writer& w, const std::vector<uint8_t>& bytes, size_t perLine) {
  writeHexBytes(w, bytes.data(), bytes.size(), perLine, "\n");
  std::fputc('\n', w.out);
}

// Draws into the unit square below the origin, which the caller has scaled and placed. The bits go
// out inverted, so polarity false paints the bits set in the picture and polarity true the clear
// ones.
void imageMono(Writer& w, const ImageData* im, bool polarity) {
  const int bytes = (im->width + 7) / 8;
  // The string holds exactly one row, the amount one readhexstring call takes. The rows written
  // below must have the same length, or the reader would get out of step and take program text for
  // pixels.
  w.print("/KVimagebuf %d string def\n", bytes);
  w.print(polarity ? "%d %d true " : "%d %d false ", im->width, im->height);
  w.print("[%d 0 0 -%d 0 0] \n", im->width, im->height);
  w.line("{currentfile KVimagebuf readhexstring pop} ");
  w.line("imagemask");
  std::vector<uint8_t> row(static_cast<size_t>(bytes));
  for (int r = 0; r < im->height; r++) {
    const uint8_t* src = im->pixels + size_t(r) * size_t(im->rowBytes);
    for (int b = 0; b < bytes; b++) row[size_t(b)] = uint8_t(~src[b]);
    hexRows(w, row, 39);
  }
}

// The distance between rows of an 8-bit image: rowBytes if it can hold a row, otherwise the width
// rounded up to even, so width 7 with rowBytes 0 steps by 8.
int evenWidth(const ImageData* im) { return im->rowBytes >= im->width ? im->rowBytes : (im->width + 1) & ~1; }

// Looks first whether a pixel really uses a transparent colour; if none does, it returns false
// with nothing written, and the caller writes an ordinary image. Otherwise each opaque index in
// use gets a mask, and the page shows through elsewhere. True means the image is done, even if it
// was wholly transparent and needed no mask.
bool imageByColours(Writer& w, const ImageData* im, const NamedColor* map, int count) {
  bool transparent = false, used[256] = {};
  for (int r = 0; r < im->height; r++)
    for (int c = 0; c < im->width; c++) {
      const int i = im->pixels[size_t(r) * size_t(evenWidth(im)) + size_t(c)];
      if (none(*mapEntry(map, count, i))) transparent = true;
      else used[i] = true;
    }
  if (!transparent) return false;
  const int bytes = (im->width + 7) / 8;
  std::vector<uint8_t> row(static_cast<size_t>(bytes));
  for (int i = 0; i < 256; i++) {
    if (!used[i]) continue;
    setColor(w, *mapEntry(map, count, i));
    w.print("/KVimagebuf %d string def\n", bytes);
    w.print("%d %d true ", im->width, im->height);
    w.print("[%d 0 0 -%d 0 0] \n", im->width, im->height);
    w.line("{currentfile KVimagebuf readhexstring pop} ");
    w.line("imagemask");
    for (int r = 0; r < im->height; r++) {
      std::fill(row.begin(), row.end(), 0);
      const uint8_t* src = im->pixels + size_t(r) * size_t(evenWidth(im));
      // The leftmost pixel is the high bit: pixel 10 sets 0x20 in byte 1. The bits are not
      // inverted here, hence the polarity true above.
      for (int c = 0; c < im->width; c++)
        if (src[c] == i) row[size_t(c / 8)] = uint8_t(row[size_t(c / 8)] | (0x80 >> (c % 8)));
      hexRows(w, row, 39);
    }
  }
  return true;
}

// The colours of one row of an 8-bit image (its colour-map entries) or of a 24-bit
// one (its own red, green and blue, as ink amounts).
void rowColours(const ImageData* im, int r, const NamedColor* map, int count, std::vector<NamedColor>* out) {
  out->resize(size_t(im->width));
  if (im->depth == 24) {
    const uint8_t* src = im->pixels + size_t(r) * size_t(im->rowBytes);
    for (int c = 0; c < im->width; c++, src += 3)
      (*out)[size_t(c)] = NamedColor{0, uint8_t(255 - src[0]), uint8_t(255 - src[1]), uint8_t(255 - src[2]), 0, nullptr};
    return;
  }
  const uint8_t* indices = im->pixels + size_t(r) * size_t(evenWidth(im));
  for (int c = 0; c < im->width; c++) (*out)[size_t(c)] = *mapEntry(map, count, indices[c]);
}

void greyLevels(const std::vector<NamedColor>& colours, int bits, std::vector<uint8_t>* out) {
  std::vector<int> levels;
  for (const NamedColor& e : colours) {
    const int level = none(e) ? 255 : int(255 - 255 * greyDensity(e.cyan, e.magenta, e.yellow, e.black, 255));
    levels.push_back(bits == 8 ? level : level >> 4);
  }
  pack(levels, bits, out);
}

// The row is packed in one go, not pixel by pixel, so at 4 bits pixels can share a byte: two RGB
// pixels are six samples in 3 bytes.
void packedColours(const Writer& w, const std::vector<NamedColor>& colours, bool grey, int bits,
                   std::vector<uint8_t>* out) {
  std::vector<int> all, s;
  for (const NamedColor& colour : colours) {
    samples(w, colour, grey, bits, &s);
    all.insert(all.end(), s.begin(), s.end());
  }
  pack(all, bits, out);
}

void imageGrey(Writer& w, const ImageData* im, const NamedColor* map, int count) {
  const int bits = bitsOf(im);
  w.print("/KVimagebuf %d string def\n", (im->width * bits + 7) / 8);
  w.print("%d %d %d ", im->width, im->height, bits);
  w.print("[%d 0 0 -%d 0 0] \n", im->width, im->height);
  w.line("{currentfile KVimagebuf readhexstring pop} image");
  std::vector<NamedColor> colours;
  std::vector<uint8_t> row;
  for (int r = 0; r < im->height; r++) {
    rowColours(im, r, map, count, &colours);
    greyLevels(colours, bits, &row);
    hexRows(w, row, 39);
  }
}

void imageColour(Writer& w, const ImageData* im, const NamedColor* map, int count) {
  const int bits = bitsOf(im);
  const int c = (im->width * w.components * bits + 7) / 8, g = (im->width * bits + 7) / 8;
  const bool cmyk = w.components == 4;
  w.print(cmyk ? "/KVcolorImagebuf %d string def\n" : "/KVcolorImagebuf %d string def ", c);
  w.print("/KVgrayImagebuf %d string def\n", g);
  w.print("%d %d %d ", im->width, im->height, bits);
  w.print("[%d 0 0 -%d 0 0] \n", im->width, im->height);
  // The data procedure reads a colour row and then its grey row, whichever of them SELECTBUF
  // keeps, so the loop below must write both, in this order and with the lengths c and g.
  w.line(cmyk ? "{ currentfile KVcolorImagebuf readhexstring pop" : "{ currentfile KVcolorImagebuf readhexstring pop currentfile");
  w.line(cmyk ? "  currentfile KVgrayImagebuf readhexstring pop SELECTBUF } COLORIMAGE"
              : "KVgrayImagebuf readhexstring pop SELECTBUF } COLORIMAGE");
  std::vector<NamedColor> colours;
  std::vector<uint8_t> row;
  for (int r = 0; r < im->height; r++) {
    rowColours(im, r, map, count, &colours);
    for (bool grey : {false, true}) {
      packedColours(w, colours, grey, bits, &row);
      writeHexBytes(w, row.data(), row.size(), 40, "\n");
      // writeHexBytes adds no break after its last byte, so a CMYK row of 40 bytes runs on into
      // the next. That does no harm: readhexstring counts digits and skips white space.
      if (w.components != 4 || row.size() % 40) std::fputc('\n', w.out);
    }
  }
}

// The bounding box of EPS text, from its first usable "%%BoundingBox:" comment; the
// search stays inside the text.
bool epsBoundingBox(const char* text, int32_t length, double box[4]) {
  int32_t at = 0;
  while (at < length) {
    int32_t end = at;
    while (end < length && end - at < 254 && text[end] != '\n' && text[end] != '\r') end++;
    std::string line(text + at, size_t(end - at));
    at = end + 1;
    for (char c : line)
      if (std::iscntrl(static_cast<unsigned char>(c)) && c != '\t') return false;
    if (line.empty() || line[0] != '%') continue;
    // The key is compared from the first letter after the percent signs, ignoring case, so a
    // HiResBoundingBox comment fails at once.
    size_t i = 0;
    while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) i++;
    static const char kKey[] = "BOUNDINGBOX:";
    size_t k = 0;
    for (; kKey[k] && i < line.size(); k++) {
      if (std::toupper(static_cast<unsigned char>(line[i])) != kKey[k]) break;
      i++;
      while (kKey[k + 1] == ' ' && i < line.size() && line[i] == ' ') i++;
    }
    if (kKey[k]) continue;
    const std::string rest = line.substr(i);
    // A box given as (atend) has its numbers in a later comment, so the search goes on.
    if (rest.find('(') != std::string::npos) continue;
    if (std::sscanf(rest.c_str(), "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) == 4) return true;
  }
  return false;
}

void embeddedEps(Writer& w, int32_t x, int32_t y, const ImageData* im) {
  double b[4];
  if (!epsBoundingBox(im->epsText, im->epsLength, b)) return;
  for (double& v : b) v = std::trunc(v);
  // A box without width or height would make the scale below divide by zero.
  if (b[2] == b[0] || b[3] == b[1]) return;
  const Point* p = im->corners.pts;
  if (!p || im->corners.npts < 4) return;
  int32_t minX = p[0].x, minY = p[0].y;
  for (int i = 1; i < im->corners.npts; i++) {
    minX = std::min(minX, p[i].x);
    minY = std::min(minY, p[i].y);
  }
  // The box in mils mapped onto the corners: the top edge along P0 P1, the left
  // edge along P0 P3, y upwards.
  const double bw = (b[2] - b[0]) * 1000 / 72, bh = (b[3] - b[1]) * 1000 / 72;
  const double ux = p[1].x - p[0].x, uy = -(p[1].y - p[0].y);
  const double vx = p[0].x - p[3].x, vy = -(p[0].y - p[3].y);
  const double k = 1000.0 / 72;
  w.line("BEGINEPSF");
  // The lower-left corner (P3) on the page.
  w.print("%d %d translate\n", w.px(int64_t(p[3].x) - minX + x), w.py(int64_t(p[3].y) - minY + y));
  // One point of the EPS text as a step on the page. A box 72 points wide is 1000 mils; on a top
  // edge of 2000 mils the factor is 2 * 13.8889 = 27.7778.
  w.print("[%.4f %.4f %.4f %.4f %d %d] concat\n", ux / bw * k, uy / bw * k, vx / bh * k, vy / bh * k, 0, 0);
  // Written last and so applied first: it brings the box's lower-left corner to the origin, which
  // the lines above have put at P3.
  w.print("%d %d translate\n", int(-b[0]), int(-b[1]));
  w.line("%%BeginDocument: <NoName>");
  char last = '\n';
  // Byte 4 is Ctrl-D, which PostScript printers can take as the end of the job.
  for (int32_t i = 0; i < im->epsLength; i++)
    if (im->epsText[i] != 4) std::fputc(last = im->epsText[i], w.out);
  if (last != '\n') std::fputc('\n', w.out);
  w.line("%%EndDocument");
  w.line("ENDEPSF");
}

}  // namespace

void packedRow(Writer& w, const uint8_t* indices, int width, const NamedColor* map, int count, bool grey,
               std::vector<uint8_t>* out) {
  std::vector<NamedColor> colours(size_t(std::max(width, 0)));
  for (int c = 0; c < width; c++) colours[size_t(c)] = *mapEntry(map, count, indices[c]);
  packedColours(w, colours, grey, 4, out);
}

void writeImageThing(Writer& w, thing* t) {
  auto* im = static_cast<ImageData*>(t->data);
  if (!im) return;
  const ThingAttrs attrs(w.ge, &t->attr);
  const FillPattern& fp = attrs.fp;
  int mode = fp.lineJoin;
  // Transparency refines mode 3 alone: 7 if just the background is transparent, 13 if just the
  // foreground, 5 if both.
  if (mode == 3) {
    if (none(fp.fill.foreColor)) mode = none(fp.fill.backColor) ? 5 : 13;
    else if (none(fp.fill.backColor)) mode = 7;
  }
  const bool hasEps = im->epsText != nullptr, hasLength = im->epsLength != 0;
  // Pixels are required even with EPS text, and text and length must be both present or both
  // absent. A record that fails ends the program.
  if (!im->pixels || im->width < 1 || im->height < 1 || hasEps != hasLength ||
      (im->depth != 1 && im->depth != 8 && im->depth != 24))
    badAssert();
  const int32_t x = t->extent.left, y = t->extent.top;
  if (hasEps) {
    embeddedEps(w, x, y, im);
    return;
  }
  // Placement: the image's top-left corner at P0, its top edge along P0 P1 and its
  // left edge along P0 P3.
  double tx = 0, ty = 0, xs = 1, ys = 1, s = 0, c = 1, k = 0;
  const Point* p = im->corners.pts;
  if (p && im->corners.npts >= 4) {
    int32_t minX = p[0].x, minY = p[0].y;
    for (int i = 1; i < std::min(im->corners.npts, 5); i++) {
      minX = std::min(minX, p[i].x);
      minY = std::min(minY, p[i].y);
    }
    const double dx1 = p[1].x - p[0].x, dy1 = p[1].y - p[0].y, dx3 = p[3].x - p[0].x, dy3 = p[3].y - p[0].y;
    const double len = std::sqrt(dx1 * dx1 + dy1 * dy1);
    if (len != 0) {
      s = dy1 / len;
      c = dx1 / len;
      // u and v measure the left edge along and across the top edge, and k is the shear. P0 (0,
      // 0), P1 (200, 0) and P3 (50, 100) give u = 50, v = 100 and k = 0.5. A v near zero leaves k
      // at 0 instead of dividing by it.
      const double u = dx3 * c + dy3 * s, v = dy3 * c - dx3 * s;
      k = v > -0.01 && v < 0.01 ? 0 : u / v;
      tx = p[0].x - minX;
      ty = p[0].y - minY;
      xs = len / im->width;
      ys = v / im->height;
    }
  }
  gsave(w);
  const double a = xs * im->width, b = ys * im->height;
  // Avoids a negative zero, which would print as -0.0000.
  const double as = a * s == 0 ? 0.0 : -a * s;
  // With the corners of the example above the matrix starts [200 0 -50 100], so the image's
  // lower-left corner (0, -1) lands 50 to the right of P0 and 100 below it.
  w.print("[%.4f %.4f %.4f %.4f %.4f %.4f] concat\n", a * c, as, b * s - k * b * c, b * c + k * b * s,
          double(x + tx - w.x1), double(w.y2 - (y + ty)));
  const cmap* map = im->cmapNumber >= 0 && im->cmapNumber < w.ge->cmapCount ? &w.ge->cmaps[im->cmapNumber] : nullptr;
  const NamedColor* entries = map ? map->entries : nullptr;
  const int count = map ? map->count : 0;
  if (im->depth == 1) {
    // Modes 7 and 13 leave the background bare; the others first fill the unit square that the
    // mask will cover.
    if (mode != 7 && mode != 13) {
      setColor(w, fp.fill.backColor);
      w.line("0 0 M 1 0 L 1 -1 L 0 -1 L closepath fill");
    }
    setColor(w, fp.fill.foreColor);
    // The mask paints the set (black) bits: inverted bits with polarity false.
    imageMono(w, im, mode == 13);
  } else if (im->depth == 24 || !imageByColours(w, im, entries, count)) {
    // Reached by 24-bit images, which have no indices to sort by colour, and by 8-bit ones in
    // which imageByColours found no transparent pixel.
    if (w.colour && w.components != 1) imageColour(w, im, entries, count);
    else imageGrey(w, im, entries, count);
  }
  grestore(w);
}

}  // namespace eps
