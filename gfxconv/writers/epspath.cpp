// Paths and fills in PostScript: the one writer of every path, the fills of closed
// paths (colour mixes, tiled standard and custom patterns, four kinds of gradient),
// patterned strokes, the pattern table and its definitions in the prologue, and the
// shapes of the second pass with their markers and arrowheads.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmaps.h"
#include "epswrite.h"
#include "gedoc.h"
#include "imgglom.h"
#include "imgraster.h"
#include "mfwrite.h"
#include "sshape.h"

namespace eps {

// --- The pattern table -----------------------------------------------------------------

void clearPatterns(Writer& w) {
  // Assigning a fresh slot also drops the bits and colours that setPattern copied into it.
  for (PatternSlot& s : w.pattern) s = PatternSlot{};
}

// Registers a pattern and returns its slot, or -1 if the arguments are unusable or the table is
// full. A standard pattern (kind 0) has its id as its slot and is just marked here; its tile is
// loaded by writePatternDefs. A custom one (kind 1) takes a slot from kFirstCustomSlot on.
int setPattern(Writer& w, int kind, int id, int rows, int width, int depth, const uint8_t* bits,
               const std::vector<NamedColor>& colours) {
  if (kind == 0) {
    if (id < 0 || id >= kFirstCustomSlot) return -1;
    w.pattern[id].used = true;
    w.pattern[id].id = id;
    return id;
  }
  if (kind != 1 || rows <= 0 || width <= 0 || depth <= 0 || !bits) return -1;
  // Rows are padded to 16 bits: a width of 10 at depth 1 takes 2 bytes a row, a width of 5 at
  // depth 8 takes 6. The caller's bits must hold this many bytes, as they are compared and copied
  // in full.
  const size_t size = size_t((int64_t(width) * depth + 15) / 16 * 2 * rows);
  for (int s = kFirstCustomSlot; s < kPatternSlots; s++) {
    const PatternSlot& p = w.pattern[s];
    if (p.used && p.rows == rows && p.width == width && p.depth == depth && p.bits.size() == size &&
        std::memcmp(p.bits.data(), bits, size) == 0)
      return s;
  }
  for (int s = kFirstCustomSlot; s < kPatternSlots; s++) {
    PatternSlot& p = w.pattern[s];
    if (p.used) continue;
    p.used = true;
    p.id = id;
    p.rows = rows;
    p.width = width;
    p.depth = depth;
    p.bits.assign(bits, bits + size);
    p.colours = colours;
    return s;
  }
  return -1;
}

// Finds a custom pattern by the id it was registered with. On -1 paintFill paints nothing.
int findPattern(const Writer& w, int id) {
  for (int s = kFirstCustomSlot; s < kPatternSlots; s++)
    if (w.pattern[s].used && w.pattern[s].id == id) return s;
  return -1;
}

// The break goes between lines, not after the last byte: 33 bytes at 32 a line give one break, 32
// bytes none. perLine must not be 0, since it is a divisor.
void writeHexBytes(Writer& w, const uint8_t* bytes, size_t n, size_t perLine, const char* breakText) {
  for (size_t i = 0; i < n; i++) {
    w.print("%02x", bytes[i]);
    if ((i + 1) % perLine == 0 && i + 1 < n) std::fputs(breakText, w.out);
  }
}

// Writes the tile strings that tileFill later calls by name, p, pc or pg with the slot number. It
// also stores the size of each standard tile in its slot, where paintFill looks it up, so it has
// to run after the patterns are registered and before the fills are written.
void writePatternDefs(Writer& w) {
  if (open_glom_file(w.ge, w.st) != 0) throw Abort{"Could not open fill pattern glomfile", kGlomFailed};
  for (int s = 0; s < kFirstCustomSlot; s++) {
    PatternSlot& slot = w.pattern[s];
    if (!slot.used) continue;
    // The standard tile of slot s is the built-in pattern s + 1.
    int status = 0;
    BitPattern* p = GetBuiltInPatternFromID(w.ge, w.st, s + 1, &status);
    if (status) throw Abort{"Could not open fill pattern glomfile", kGlomFailed};
    if (p && p->bits && p->width > 0 && p->height > 0) {
      slot.width = p->width;
      slot.rows = p->height;
      slot.depth = 1;
      slot.bits.assign(p->bits, p->bits + size_t(p->rowBytes) * size_t(p->height));
      w.print("/p%02d <", s);
      writeHexBytes(w, slot.bits.data(), slot.bits.size(), 32, "\n      ");
      w.line("> def");
    } else {
      // With size 0 tileFill returns early, so the placeholder string defined here is not painted.
      slot.width = slot.rows = 0;
      w.print("/p%02d <ff00> def\n", s);
    }
    freeBitPattern(p);
  }
  for (int s = kFirstCustomSlot; s < kPatternSlots; s++) {
    const PatternSlot& slot = w.pattern[s];
    if (!slot.used) continue;
    const size_t stride = size_t((int64_t(slot.width) * slot.depth + 15) / 16 * 2);
    if (slot.depth == 1) {
      // Rows without their padding to 16 bits.
      const size_t own = size_t(slot.width + 7) / 8;
      std::vector<uint8_t> rows;
      // The tile's image operator expects rows that end at a byte, so a padding byte would be
      // taken for the start of the next row. A width of 5 has 2 bytes in the slot, of which 1 is
      // written.
      for (int r = 0; r < slot.rows; r++)
        rows.insert(rows.end(), slot.bits.begin() + long(r * stride), slot.bits.begin() + long(r * stride + own));
      w.print("/p%02d <", s);
      writeHexBytes(w, rows.data(), rows.size(), 32, "\n      ");
      w.line("> def");
      continue;
    }
    // The grey form is written in any case and the colour form just for colour output, where
    // tileFill names both and SELECTBUF chooses between them.
    for (bool grey : {false, true}) {
      if (!grey && !w.colour) continue;
      std::vector<uint8_t> all;
      for (int r = 0; r < slot.rows; r++) {
        std::vector<uint8_t> row;
        packedRow(w, slot.bits.data() + r * stride, slot.width, slot.colours.data(), int(slot.colours.size()), grey,
                  &row);
        all.insert(all.end(), row.begin(), row.end());
      }
      w.print("/p%c%02d <", grey ? 'g' : 'c', s);
      writeHexBytes(w, all.data(), all.size(), 32, "\n      ");
      w.line("> def");
    }
  }
  close_glom_file(w.ge, w.st);
}

// --- Fills ---------------------------------------------------------------------------------

namespace {

bool none(const NamedColor& c) { return (c.key & kColorTransparent) != 0; }

// The fill or line half of a FillPattern in one form, so that fills and strokes share the code
// below. The meaning of index depends on kind: a slot for 0, a pattern id for 1, a level of 0 to
// 1000 for 5. The offsets shift a tiled pattern, but for gradients they are percentages from -100
// to 100. black and white override fg and bg.
struct Fill {
  int mode = 0, kind = 0, index = 0, angle = 0;
  const uint8_t* bits = nullptr;
  int rows = 0, width = 0, depth = 0;
  int xOffset = 0, yOffset = 0;
  bool aligned = false;
  NamedColor fg{}, bg{};
  bool black = false, white = false;
};

Fill fillOf(const FillPattern& fp, bool line) {
  const FillSlot& s = line ? fp.line : fp.fill;
  Fill f;
  f.mode = fp.lineJoin;
  f.kind = s.patternKind;
  f.index = s.patternIndex;
  f.angle = s.gradient3;
  f.bits = s.bitmap;
  f.rows = s.bitmapHeight;
  f.width = s.bitmapWidth;
  f.depth = s.bitmapDepth;
  f.xOffset = s.gradient1;
  f.yOffset = s.gradient2;
  f.aligned = fp.fillFlags & 8;
  f.fg = s.foreColor;
  f.bg = s.backColor;
  f.black = line ? (fp.fillFlags & 0x80) : (fp.fillFlags & 0x20);
  f.white = line ? (fp.fillFlags2 & 1) : (fp.fillFlags & 0x40);
  return f;
}

const char* eo(bool evenOdd, const char* plain, const char* even) { return evenOdd ? even : plain; }

void foreground(Writer& w, const Fill& f) {
  if (f.black) setStdColor(w, 1);
  else setColor(w, f.fg);
}
void background(Writer& w, const Fill& f) {
  if (f.white) setStdColor(w, 0);
  else setColor(w, f.bg);
}

// Level 1000 is pure foreground and 0 pure background. Black on white at level 250 gives 255 - 255
// * 750 / 1000 = 64 of black ink.
void mix(Writer& w, const Fill& f, int level) {
  const int fg[4] = {f.black ? 0 : f.fg.cyan, f.black ? 0 : f.fg.magenta, f.black ? 0 : f.fg.yellow,
                     f.black ? 255 : f.fg.black};
  const int bg[4] = {f.white ? 0 : f.bg.cyan, f.white ? 0 : f.bg.magenta, f.white ? 0 : f.bg.yellow,
                     f.white ? 0 : f.bg.black};
  int c[4];
  for (int i = 0; i < 4; i++) c[i] = fg[i] + (bg[i] - fg[i]) * (1000 - level) / 1000;
  setColor(w, c[0], c[1], c[2], c[3], 255);
}

void fillMix(Writer& w, const Fill& f, const int32_t* box, bool evenOdd) {
  if (box[2] == box[0] || box[3] == box[1]) return;
  mix(w, f, f.index);
  w.line(eo(evenOdd, "fill", "eofill"));
}

// Paints the current path with a repeated tile. It changes the clip and the scale without undoing
// them, so the caller must have saved the graphics state. The early returns cover a missing tile,
// an empty box and pairs of slot and mode that leave nothing to paint.
void tileFill(Writer& w, const Fill& f, const int32_t* box, int slot, int dpi, int rows, int width, int depth,
              bool evenOdd) {
  const int boxW = box[2] - box[0], boxH = box[3] - box[1];
  if (rows <= 0 || width <= 0 || (f.kind == 0 && slot == 0 && f.mode == 13) || boxW == 0 || boxH == 0 ||
      (slot == 0 && f.mode == 7) || (slot == 4 && f.mode == 1) || f.mode == 5)
    return;
  // A pattern too faint to matter is left out: an ink density of 0.1 at level 100 gives 10.
  if (f.kind == 0 && f.mode == 7 &&
      greyDensity(f.fg.cyan, f.fg.magenta, f.fg.yellow, f.fg.black, 255) * slotLevel(slot) <= 10.0)
    return;
  if (f.kind == 0 && slot == 4 && f.mode != 7) {
    foreground(w, f);
    w.line(eo(evenOdd, "fill", "eofill"));
    return;
  }
  background(w, f);
  // clip keeps the current path, so a fill can follow it. In modes 7 and 13 the background is not
  // filled, and what lies below shows between the painted bits.
  if (f.mode == 7 || f.mode == 13) w.line(eo(evenOdd, "clip", "eoclip"));
  else w.line(eo(evenOdd, "clip fill", "eoclip eofill"));
  bool polarity = true;
  // Modes 12 and 13 paint the clear bits of the tile in the background colour; the others paint
  // the set bits in the foreground colour.
  if (f.mode == 12 || f.mode == 13) {
    background(w, f);
    polarity = false;
  } else {
    foreground(w, f);
  }
  // The tile's size in mils: 8 pixels are 26.67 at 300 dpi and 106.67 at 75 dpi. The extra tile in
  // nx and ny covers the part left over by the division.
  const double tw = width * 1000.0 / dpi, th = rows * 1000.0 / dpi;
  int nx = int(boxW / tw + 1), ny = int(boxH / th + 1);
  int ox = int((int64_t(f.xOffset) + box[0]) * dpi / 1000), oy = int((int64_t(f.yOffset) + box[1]) * dpi / 1000);
  if (f.aligned) {
    // Steps back to a whole multiple of the tile, so that neighbouring shapes share one grid, with
    // one more tile to make up for it. The double remainder serves negative positions: -3 with a
    // width of 8 goes to -8, not to 0.
    if (ox % width) ox -= ((ox % width) + width) % width, nx++;
    if (oy % rows) oy -= ((oy % rows) + rows) % rows, ny++;
  } else {
    if (f.xOffset) ox -= f.xOffset, nx++;
    if (f.yOffset) oy -= f.yOffset, ny++;
  }
  // A column of ny tiles is written as a single image. Its data procedure returns the same tile
  // string at each call, so the tile repeats down the column; the repeat loop then sets nx columns
  // side by side.
  const int height = rows * ny;
  // Counted in tile widths, because the scale below makes one unit in x a tile and one unit in y
  // the whole column.
  w.print("/Tx %.5f def\n", double(ox) / width);
  w.print("%d %d mul %d div %d %d mul %d div scale\n", width, 1000, dpi, height, 1000, dpi);
  w.print("%d {\n", nx);
  w.line("    GS");
  w.print("    Tx %.5f translate\n", double(oy) / height);
  if (depth == 1) {
    w.print("    %d %d %s", width, height, polarity ? "true" : "false");
    w.print(" [%d 0 0 %d 0 %d]", width, -height, height);
    w.print(" {p%02d} imagemask\n", slot);
  } else if (!w.colour || w.components == 1) {
    w.print("    %d %d %d", width, height, 4);
    w.print(" [%d 0 0 %d 0 %d]", width, -height, height);
    w.print(" {pg%02d} image\n", slot);
  } else {
    w.print("    %d %d %d", width, height, 4);
    w.print(" [%d 0 0 %d 0 %d]", width, -height, height);
    w.print(" {pc%02d} {pg%02d} SELECTBUF COLORIMAGE\n", slot, slot);
  }
  // The new Tx outlasts GR, which restores the graphics state but not definitions, so the next
  // column stands one tile further on.
  w.print("    /Tx Tx %d add def\n", 1);
  w.line("    GR");
  w.line("} repeat");
}

// --- Gradients ---

int channel(int v, int k) { return std::min(v + k, 255); }
// Weighted lightness from 0 for black to 255 for no ink, with black ink added to the other inks
// first.
int lightness(const NamedColor& c) {
  return (25500 - 30 * channel(c.cyan, c.black) - 59 * channel(c.magenta, c.black) - 11 * channel(c.yellow, c.black)) /
         100;
}

struct Ramp {
  NamedColor start, end;
  int steps = 1;
  double inc[4] = {};  // C, M, Y, K per step (colour); inc[0] the grey step
};

// Takes as many steps as the largest difference between the two colours, with black counted into
// the other inks, so that bands differ by about one level of 255. Cyan 0 to 100 gives 100 steps of
// 100 / 100 / 255 = 0.003922. Equal colours still give one step, which keeps the divisions valid.
Ramp rampOf(const Writer& w, const Fill& f, bool evenSteps = false) {
  Ramp r;
  r.start = f.fg;
  r.end = f.bg;
  if (f.black) r.start.cyan = r.start.magenta = r.start.yellow = 0, r.start.black = 255;
  if (w.colour) {
    const int a[3] = {channel(r.start.cyan, r.start.black), channel(r.start.magenta, r.start.black),
                      channel(r.start.yellow, r.start.black)};
    const int b[3] = {channel(r.end.cyan, r.end.black), channel(r.end.magenta, r.end.black),
                      channel(r.end.yellow, r.end.black)};
    for (int i = 0; i < 3; i++) r.steps = std::max(r.steps, std::abs(a[i] - b[i]));
    if (evenSteps && r.steps % 2) r.steps++;
    const int s[4] = {r.start.cyan, r.start.magenta, r.start.yellow, r.start.black};
    const int e[4] = {r.end.cyan, r.end.magenta, r.end.yellow, r.end.black};
    for (int i = 0; i < 4; i++) r.inc[i] = double(e[i] - s[i]) / r.steps / 255;
  } else {
    r.steps = std::max(1, std::abs(lightness(r.start) - lightness(r.end)));
    if (evenSteps && r.steps % 2) r.steps++;
    r.inc[0] = double(lightness(r.end) - lightness(r.start)) / r.steps / 255;
  }
  return r;
}

void startColour(Writer& w, const Fill& f) {
  if (f.black) w.line("0 GRAY");
  else setColor(w, f.fg);
}

// The colour step of a loop: the current colour moved by one step, then painted
// with (setting) or left on the stack for the painting procedure.
void step(Writer& w, const Ramp& r, bool setting, double sign = 1) {
  if (w.colour) {
    w.line("    GET_CMYK");
    // K is on top of the stack, so its increment comes first. Each 4 1 roll sends the changed
    // value to the bottom and brings up the next ink; after four rounds the values are back in the
    // order C, M, Y, K.
    for (int i : {3, 2, 1, 0}) w.print("    %f %s 4 1 roll\n", r.inc[i], sign < 0 ? "sub" : "add");
    if (setting) w.line("    SET_CMYK");
  } else if (setting) {
    w.print("    currentgray %f %s setgray\n", r.inc[0], sign < 0 ? "sub" : "add");
  } else {
    w.line("    currentgray");
    w.print("    %f add\n", r.inc[0]);
  }
}

// Moves the origin to the turned rectangle that pathBounds left in box[4] to box[7], so the
// gradient can be drawn as if upright, from 0 0 to its width and height.
void concat(Writer& w, const int32_t* box, int angle) {
  const double a = angle * M_PI / 180;
  w.print("[%f %f %f %f %d %d] concat\n", std::cos(a), std::sin(a), -std::sin(a), std::cos(a), box[4], box[5]);
}

int clamp100(int v) { return std::clamp(v, -100, 100); }

void fillRadial(Writer& w, const Fill& f, const int32_t* box, bool evenOdd) {
  const Ramp r = rampOf(w, f);
  startColour(w, f);
  w.line(eo(evenOdd, "clip", "eoclip"));
  w.line(eo(evenOdd, "fill", "eofill"));
  const int width = box[2] - box[0], height = box[3] - box[1];
  if (!width || !height) return;
  const int px = clamp100(f.xOffset), py = clamp100(f.yOffset);
  const double cx = width / 2.0 + width / 2.0 * px / 100, cy = height / 2.0 + height / 2.0 * py / 100;
  const int x = int(box[0] + cx), y = int(box[1] + height - cy);
  const double fx = px >= 0 ? box[0] : box[2], fy = py >= 0 ? box[1] : box[3];
  const double radius = std::hypot(x - fx, y - fy);
  // Stops at the flat start colour if the rings would be thinner than one unit, as with a radius
  // of 90 and 200 steps.
  if (int(radius) / r.steps == 0) return;
  // The circles shrink from the full radius to 0, each painted over the one before. The new colour
  // stays on the stack below x, y and the radius, for the procedure that paints the circle.
  w.print("0 1 %d\n", r.steps);
  w.line("{");
  w.line("    /loopix exch def");
  w.line("    n");
  step(w, r, false);
  if (w.colour) w.print("    %d %d %2f %2f loopix mul sub\n", x, y, radius, radius / r.steps);
  else w.print("    %d %d %.2f %.2f loopix mul sub\n", x, y, radius, radius / r.steps);
  w.line(w.colour ? "    COLORCIRC" : "    GRAYCIRC");
  w.line("} for");
}

void fillLinear(Writer& w, const Fill& f, const int32_t* box, bool evenOdd) {
  const int width = box[6], height = box[7];
  if (!width || !height) return;
  const Ramp r = rampOf(w, f);
  startColour(w, f);
  w.line(eo(evenOdd, "clip", "eoclip"));
  const int p = clamp100(f.yOffset);
  // A positive offset keeps a solid strip of the start colour at the beginning, a negative one a
  // strip of the end colour at the end: with height 500, 20 gives before = 100 and -20 gives after
  // = 100.
  const int before = p > 0 ? p * height / 100 : 0, after = p < 0 ? -p * height / 100 : 0;
  const int rest = height - before - after;
  // Has to follow the clip, since the path was written in unturned page coordinates.
  concat(w, box, f.angle);
  if (before > 0) {
    w.line("n 0 0 M");
    w.print("%d %d BOX fill\n", width, before);
  }
  const double s = double(rest) / r.steps;
  if (s > 0) {
    w.print("0 1 %d\n", r.steps - 1);
    w.line("{");
    w.print("    n %f mul %d add 0 exch M\n", s, before);
    w.print("    %d %f BOX fill\n", width, s);
    // The step comes after the painting, so the first band has the pure start colour.
    step(w, r, true);
    w.line("} for");
  }
  if (after > 0) {
    setColor(w, f.bg);
    w.print("n 0 %d M\n", before + rest);
    w.print("%d %d BOX fill\n", width, after);
  }
}

void fillRectangular(Writer& w, const Fill& f, const int32_t* box, bool evenOdd) {
  const int width = box[6], height = box[7];
  if (!width || !height) return;
  const Ramp r = rampOf(w, f);
  const int px = clamp100(f.xOffset), py = clamp100(f.yOffset);
  const double cx = width / 2.0 + width * px / 200.0, cy = height / 2.0 - height * py / 200.0;
  startColour(w, f);
  w.line(eo(evenOdd, "clip", "eoclip"));
  w.line(eo(evenOdd, "fill", "eofill"));
  concat(w, box, f.angle);
  w.print("0 1 %d\n", r.steps);
  w.line("{");
  w.line("    /loopix exch def");
  w.line("    n");
  // Rectangles shrink towards the centre: after i of the steps the corner has moved i / steps of
  // the way to it and the sides have lost the same share. The last has no size.
  w.print("    %f loopix mul\n", cx / r.steps);
  w.print("    %f loopix mul M\n", cy / r.steps);
  w.print("    %d %f loopix mul sub\n", width, double(width) / r.steps);
  w.print("    %d %f loopix mul sub\n", height, double(height) / r.steps);
  // This leaves the stack as it found it, so BOX still gets the width and height pushed above.
  step(w, r, true);
  w.line("    BOX fill");
  w.line("} for");
}

void fillTwoWay(Writer& w, const Fill& f, const int32_t* box, bool evenOdd) {
  const int width = box[6], height = box[7];
  if (!width || !height) return;
  const Ramp r = rampOf(w, f, true);
  w.line(eo(evenOdd, "clip", "eoclip"));
  concat(w, box, f.angle);
  // Height of the first part: half at offset 0, and 100 of 400 at offset 50. The first part runs
  // back from the end colour by subtracting the steps, the second forward again from the start
  // colour.
  const double split = (100 - clamp100(f.yOffset)) * height / 200.0;
  if (f.black) w.line("1 GRAY");
  else setColor(w, f.bg);
  w.print("0 1 %d\n", r.steps - 1);
  w.line("{");
  w.print("    n  %f mul %d add 0 exch M\n", split / r.steps, 0);
  w.print("    %d %f BOX fill \n", width, split / r.steps);
  step(w, r, true, -1);
  w.line("} for");
  startColour(w, f);
  if (height - split > 0) {
    w.print("0 1 %d\n", r.steps - 1);
    w.line("{");
    w.print("    n %f mul %d add 0 exch M\n", (height - split) / r.steps, int(split));
    w.print("    %d %f BOX fill\n", width, (height - split) / r.steps);
    step(w, r, true);
    w.line("} for");
  }
}

// Chooses the painter by kind; a kind not listed paints nothing. f is a copy because the two
// conversions below change it.
void paintFill(Writer& w, Fill f, const int32_t* box, bool evenOdd) {
  // A flat mix would cover the background, which mode 7 must leave open, so a dotted grey pattern
  // of about the same level takes its place.
  if (f.kind == 5 && f.index != 1000 && f.mode == 7) {
    int level = f.index;
    // Grey made of black ink alone becomes full black in a lighter pattern: black 128 at level 500
    // gives level 250.
    if (!f.fg.cyan && !f.fg.magenta && !f.fg.yellow && f.fg.black) {
      level = f.fg.black * level / 255;
      f.fg.black = 255;
    }
    f.kind = 0;
    f.index = nearestGreySlot(level);
  }
  // The other way round, a grey pattern on an opaque background is painted as a flat mix of its
  // two colours. The result of the conversion above is not turned back, as its mode is 7.
  if (f.mode != 7 && f.kind == 0 && isGreySlot(f.index)) {
    f.kind = 5;
    f.index = slotLevel(f.index);
  }
  switch (f.kind) {
    case 0:
      if (f.index >= 0 && f.index < kFirstCustomSlot) {
        const PatternSlot& p = w.pattern[f.index];
        tileFill(w, f, box, f.index, 300, p.rows, p.width, 1, evenOdd);
      }
      break;
    case 1: {
      const int slot = findPattern(w, f.index);
      if (slot >= 0) {
        const PatternSlot& p = w.pattern[slot];
        tileFill(w, f, box, slot, 75, p.rows, p.width, p.depth, evenOdd);
      }
      break;
    }
    case 2: fillLinear(w, f, box, evenOdd); break;
    case 3: fillRadial(w, f, box, evenOdd); break;
    case 4: fillRectangular(w, f, box, evenOdd); break;
    case 5: fillMix(w, f, box, evenOdd); break;
    case 6: fillTwoWay(w, f, box, evenOdd); break;
  }
}

void stroke(Writer& w, const FillPattern& fp, const int32_t* box) {
  lineState(w, fp);
  Fill f = fillOf(fp, true);
  if (f.kind == 0 && f.index == 4) {
    if (none(f.fg)) return;
    foreground(w, f);
    w.line("S");
  } else if (f.kind == 0 && f.index == 0) {
    if (none(f.bg)) return;
    background(w, f);
    w.line("S");
  } else if (f.kind == 5) {
    if (none(f.fg)) return;
    mix(w, f, f.index);
    w.line("S");
  } else {
    // paintFill clips to the path that SP leaves. The nonzero rule keeps places painted where that
    // path overlaps itself.
    w.line("SP");
    if (none(f.bg)) f.mode = 7;
    paintFill(w, f, box, false);
  }
}

}  // namespace

void fill(Writer& w, const FillPattern& fp, const int32_t box[8]) {
  Fill f = fillOf(fp, false);
  if (none(f.fg) && none(f.bg)) return;
  // Painting uses up the current path and changes the clip; saving the state here lets writePath
  // stroke the same path afterwards.
  gsave(w);
  const bool solid = (f.kind == 5 && f.index == 1000) || (f.kind == 0 && f.index == 4);
  if (none(f.bg) && !solid) {
    f.mode = 7;
    if (none(f.fg)) {
      grestore(w);
      return;
    }
  } else if (none(f.fg)) {
    // With a transparent foreground, mode 13 lets a tile paint its background bits alone.
    f.mode = 13;
  }
  paintFill(w, f, box, true);
  grestore(w);
}

// Sets box[0] to box[3] to the left, bottom, right and top in page units, and box[4] to box[7] to
// the origin, width and height of a rectangle turned by the gradient's angle. Without points the
// box is all zero, and the fills, finding no size, paint no pattern or gradient.
void pathBounds(const FillPattern& fp, int n, const path* paths, const Writer& w, int32_t box[8]) {
  std::fill(box, box + 8, 0);
  if (n < 1 || paths[0].npts < 1) return;
  const int half = fp.lineWidth / 2;
  auto widen = [](int32_t* b, double x, double y) {
    b[0] = int32_t(std::min<double>(b[0], x));
    b[1] = int32_t(std::min<double>(b[1], y));
    b[2] = int32_t(std::max<double>(b[2], x));
    b[3] = int32_t(std::max<double>(b[3], y));
  };
  box[0] = box[2] = w.px(paths[0].pts[0].x);
  box[1] = box[3] = w.py(paths[0].pts[0].y);
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < paths[i].npts; k++) widen(box, w.px(paths[i].pts[k].x), w.py(paths[i].pts[k].y));
    box[0] -= half, box[1] -= half, box[2] += half, box[3] += half;
    // A Bezier curve stays inside the hull of its points and controls, so including the controls
    // is enough to cover it.
    for (int k = 0; paths[i].ctl && k < paths[i].nctl; k++)
      widen(box, w.px(paths[i].ctl[k].x), w.py(paths[i].ctl[k].y));
  }
  const int angle = fp.fill.patternKind == 2 || fp.fill.patternKind == 4 || fp.fill.patternKind == 6
                        ? fp.fill.gradient3 : 0;
  if (angle == 0) {
    box[4] = box[0];
    box[5] = box[1];
    box[6] = std::abs(box[2] - box[0]);
    box[7] = std::abs(box[3] - box[1]);
    return;
  }
  const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double ox = box[0], oy = box[1];
  double t[4] = {1e300, 1e300, -1e300, -1e300};
  auto turn = [&](const Point& p) {
    const double x = w.px(p.x) - ox, y = w.py(p.y) - oy;
    const double u = x * c + y * s, v = -x * s + y * c;
    t[0] = std::min(t[0], u), t[1] = std::min(t[1], v), t[2] = std::max(t[2], u), t[3] = std::max(t[3], v);
  };
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < paths[i].npts; k++) turn(paths[i].pts[k]);
    t[0] -= half, t[1] -= half, t[2] += half, t[3] += half;
    for (int k = 0; paths[i].ctl && k < paths[i].nctl; k++) turn(paths[i].ctl[k]);
  }
  // Turns the lowest corner back to page coordinates. A 200 by 100 box at 0 0 with angle 90 and no
  // line width gives the origin 200 0, width 100 and height 200.
  box[4] = int32_t(ox + t[0] * c - t[1] * s);
  box[5] = int32_t(oy + t[0] * s + t[1] * c);
  box[6] = int32_t(t[2] - t[0]);
  box[7] = int32_t(t[3] - t[1]);
}

// Puts the sub-paths into one PostScript path, so that the even-odd fill leaves holes where they
// overlap. Curved ones must come in the pairs form that convertPath makes.
void writePath(Writer& w, int n, const FillPattern& fp, const path* paths, const int32_t* clip) {
  gsave(w);
  clipRect(w, clip);
  int32_t box[8];
  pathBounds(fp, n, paths, w, box);
  w.line("n");
  for (int i = 0; i < n; i++) {
    const path& p = paths[i];
    if (p.npts < 1 || !p.pts) continue;
    w.print("%d %d M\n", w.px(p.pts[0].x), w.py(p.pts[0].y));
    if (p.nctl > 0 && p.ctl) {
      // Curve k uses two controls and ends at point 2k - 1. Four points make two curves, ending at
      // points 1 and 3; point 2 is not read, since the second curve starts where the first ended.
      for (int k = 1; k <= (p.npts - 2) / 2 + 1; k++) {
        if (2 * k - 1 >= p.npts || 2 * k - 1 >= p.nctl) break;
        const Point &c1 = p.ctl[2 * k - 2], &c2 = p.ctl[2 * k - 1], &e = p.pts[2 * k - 1];
        w.print("%d %d %d %d %d %d C\n", w.px(c1.x), w.py(c1.y), w.px(c2.x), w.py(c2.y), w.px(e.x), w.py(e.y));
      }
      continue;
    }
    int last = 0;
    for (int k = 1; k < p.npts; k++) {
      w.print("%d %d L ", w.px(p.pts[k].x), w.py(p.pts[k].y));
      if (k % 5 == 0) std::fputc('\n', w.out);
      last = k;
    }
    const bool closed = p.npts > 2 && p.pts[p.npts - 1].x == p.pts[0].x && p.pts[p.npts - 1].y == p.pts[0].y;
    // Drawing the first edge again gives the starting corner a proper line join instead of two
    // line ends.
    if (fp.lineStyle == 0 && closed) {
      if (last % 5) std::fputc('\n', w.out);
      w.print("%d %d L\n", w.px(p.pts[1].x), w.py(p.pts[1].y));
    } else if (last % 5 || last == 0) {
      std::fputc('\n', w.out);
    }
  }
  // The fill comes first, so the line lies on top of it.
  if (fp.fillFlags & 2) fill(w, fp, box);
  if (fp.lineWidth != 0) stroke(w, fp, box);
  // grestore undoes the line state that stroke set in the printer, so the writer's own record must
  // not keep the stroke's values.
  w.lineWidth = 4;
  w.dashStyle = 0;
  grestore(w);
}

// --- Shapes ----------------------------------------------------------------------------------

namespace {

// Marker outlines around the vertex, in units of the marker size, with y downwards. Each ends on
// its first point, so writePath sees it as closed. kMarkerPoints gives the length of each row, and
// the two tables have to be changed together.
const signed char kMarkers[13][26][2] = {
    {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}},
    {{-1, -3}, {1, -3}, {1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, 3}, {-1, 3}, {-1, 1}, {-3, 1}, {-3, -1}, {-1, -1}, {-1, -3}},
    {{0, -4}, {1, -1}, {4, -1}, {2, 1}, {3, 4}, {0, 2}, {-3, 4}, {-2, 1}, {-4, -1}, {-1, -1}, {0, -4}},
    {{1, -3}, {3, -1}, {3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}, {-1, -3}, {1, -3}},
    {{-3, -2}, {-2, -3}, {0, -1}, {2, -3}, {3, -2}, {1, 0}, {3, 2}, {2, 3}, {0, 1}, {-2, 3}, {-3, 2}, {-1, 0}, {-3, -2}},
    {{-3, 0}, {0, -3}, {3, 0}, {0, 3}, {-3, 0}},
    {{-3, 3}, {3, 3}, {0, -3}, {-3, 3}},
    {{-4, -1}, {0, 2}, {3, -4}, {-1, 0}, {-4, -1}},
    {{-3, -3}, {3, -3}, {0, 3}, {-3, -3}},
    {{-4, -4}, {-1, -2}, {0, -4}, {1, -2}, {4, -4}, {2, -1}, {4, 0}, {2, 1}, {4, 4}, {1, 2}, {0, 4}, {-1, 2},
     {-4, 4}, {-2, 1}, {-4, 0}, {-2, -1}, {-4, -4}},
    {{-4, -2}, {-3, -4}, {-1, -2}, {-1, -4}, {1, -4}, {1, -2}, {3, -4}, {4, -2}, {2, -1}, {4, -1}, {4, 1}, {2, 1},
     {4, 2}, {3, 4}, {1, 2}, {1, 4}, {-1, 4}, {-1, 2}, {-3, 4}, {-4, 2}, {-2, 1}, {-4, 1}, {-4, -1}, {-2, -1},
     {-4, -2}},
    {{-3, -1}, {-2, -2}, {-1, -1}, {-1, -3}, {1, -3}, {1, -1}, {2, -2}, {3, -1}, {1, 0}, {3, 1}, {2, 2}, {1, 1},
     {1, 3}, {-1, 3}, {-1, 1}, {-2, 2}, {-3, 1}, {-1, 0}, {-3, -1}},
    {{-1, -1}, {-1, -2}, {-2, -3}, {2, -3}, {1, -2}, {1, -1}, {2, -1}, {3, -2}, {3, 2}, {2, 1}, {1, 1}, {1, 2},
     {2, 3}, {-2, 3}, {-1, 2}, {-1, 1}, {-2, 1}, {-3, 2}, {-3, -2}, {-2, -1}, {-1, -1}},
};
const int kMarkerPoints[13] = {5, 13, 11, 9, 13, 5, 4, 5, 4, 17, 25, 19, 21};

void writeMarkers(Writer& w, thing* t, bool startArrow, bool endArrow) {
  const int style = std::abs(t->attr.w[TA_MARKER]);
  if (style < 1 || style > 13) return;
  int sx = 0, sy = 0;
  mrkrSize(w.ge, int(rez_line(w.ge, t->attr.w[TA_THICKNESS]) * 0.075), &sx, &sy);
  ThingAttr a = t->attr;
  taSet(a, TA_FILL_TYPE, 0);
  taSet(a, TA_FILL_PAT, 1);
  taSet(a, TA_LINE_FG, t->attr.w[TA_FILL_FG]);
  taSet(a, TA_LINE_JOIN, 3);
  const ThingAttrs attrs(w.ge, &a);
  const int n = kMarkerPoints[style - 1];
  std::vector<Point> pts(static_cast<size_t>(n));
  for (int s = 0; s < t->npaths; s++) {
    const path& p = t->paths[s];
    for (int k = 0; k < p.npts; k++) {
      // The ends of the first sub-path get no marker where an arrowhead will be drawn.
      if (s == 0 && ((k == 0 && startArrow) || (k == p.npts - 1 && endArrow))) continue;
      for (int i = 0; i < n; i++)
        pts[size_t(i)] = {p.pts[k].x + sx * kMarkers[style - 1][i][0], p.pts[k].y + sy * kMarkers[style - 1][i][1]};
      const path outline{n, 0, pts.data(), nullptr};
      writePath(w, 1, attrs.fp, &outline, nullptr);
    }
  }
}

void writeArrows(Writer& w, thing* t) {
  if (!t->paths || t->npaths < 1) return;
  // The head is drawn from a changed copy: the line's colours serve as fill colours and the arrow
  // settings are cleared. The arrow ends below are still worked out from t itself, which keeps its
  // settings.
  ThingAttr a = t->attr;
  taSet(a, TA_L_ARROW, 0);
  taSet(a, TA_R_ARROW, 0);
  taSet(a, TA_FILL_FG, t->attr.w[TA_LINE_FG]);
  taSet(a, TA_FILL_BG, t->attr.w[TA_LINE_BG]);
  taSet(a, TA_STYLE, 0);
  taSet(a, TA_LINE_PAT, 5);
  taSet(a, TA_LINE_TYPE, 0);
  taSet(a, TA_FILL_TYPE, 0);
  taSet(a, TA_THICKNESS, std::max(1, a.w[TA_THICKNESS]));
  const int size = gsetArrowSize(w.ge, a.w[TA_THICKNESS]);
  // A zoom of 0 counts as 1000, full size; a size of 100 at zoom 500 becomes 50.
  const int sx = int(int64_t(size) * (w.ge->zoomX ? w.ge->zoomX : 1000) / 1000);
  const int sy = int(int64_t(size) * (w.ge->zoomY ? w.ge->zoomY : 1000) / 1000);
  for (int end = 0; end < 2; end++) {
    ArrowRef ref{};
    const int kind = end ? gCalcArrow2(w.ge, &t->paths[0], t, &ref) : gCalcArrow1(w.ge, &t->paths[0], t, &ref);
    if (!kind) continue;
    const bool solid = kind == 1 || kind == 2 || (kind > 4 && kind % 2 == 0);
    taSet(a, TA_FILL_PAT, solid ? 5 : 1);
    const ThingAttrs attrs(w.ge, &a);
    Point pts[2][8], ctl[2][8];
    path outline[2] = {{0, 0, pts[0], ctl[0]}, {0, 0, pts[1], ctl[1]}};
    gCreateArrowPath(w.ge, &ref, sx, sy, kind - 1, outline);
    for (const path& p : outline) {
      // An outline that gCreateArrowPath left unused still has 0 points.
      if (p.npts < 2) continue;
      std::vector<Point> flat = mf::flatPoints(w.ge, p);
      const path head{int32_t(flat.size()), 0, flat.data(), nullptr};
      writePath(w, 1, attrs.fp, &head, nullptr);
    }
  }
}

// Curved sub-paths in the pairs form writePath takes; new arrays.
std::vector<path> pairsOf(GE* ge, const path* paths, int n) {
  // convertPath allocates the arrays of each result, so the caller must hand the vector to
  // freePairs after writing.
  std::vector<path> out(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; i++) convertPath(ge, &paths[i], &out[size_t(i)]);
  return out;
}

void freePairs(GE* ge, std::vector<path>& paths) {
  for (path& p : paths) {
    gfree(ge, p.pts);
    gfree(ge, p.ctl);
  }
}

}  // namespace

void writeShape(Writer& w, thing* t) {
  const ThingAttrs attrs(w.ge, &t->attr);
  if (t->kind == ELLIPSE || t->kind == RECTANGLE || t->kind == REGULAR_POLY) {
    // The outline the window draws: an auto-shape's, a regular polygon's.
    ShapePath* sp = getShapeOutline(w.ge, t);
    if (sp && sp->npaths > 0) {
      // The outline's sub-paths go out in one call, so inner ones cut holes. Shapes of these kinds
      // return below without markers or arrowheads.
      std::vector<path> pairs = pairsOf(w.ge, sp->paths, sp->npaths);
      writePath(w, int(pairs.size()), attrs.fp, pairs.data(), nullptr);
      freePairs(w.ge, pairs);
    }
    freeShapePath(w.ge, sp);
    return;
  }
  // Here each sub-path is filled and stroked by itself, so one does not cut a hole in another.
  for (int i = 0; i < t->npaths; i++) {
    const path& p = t->paths[i];
    if (p.nctl > 0 && p.ctl) {
      path pairs{};
      convertPath(w.ge, &p, &pairs);
      writePath(w, 1, attrs.fp, &pairs, nullptr);
      gfree(w.ge, pairs.pts);
      gfree(w.ge, pairs.ctl);
    } else {
      writePath(w, 1, attrs.fp, &p, nullptr);
    }
  }
  ArrowRef ref{};
  // Just whether an end has an arrow matters here, so that markers can leave it free; writeArrows
  // works out the positions again.
  const bool startArrow = t->npaths > 0 && gCalcArrow1(w.ge, &t->paths[0], t, &ref) != 0;
  const bool endArrow = t->npaths > 0 && gCalcArrow2(w.ge, &t->paths[0], t, &ref) != 0;
  if (t->attr.w[TA_MARKER]) writeMarkers(w, t, startArrow, endArrow);
  if (startArrow || endArrow) writeArrows(w, t);
}

}  // namespace eps
