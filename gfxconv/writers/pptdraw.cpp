// The drawing side of the PowerPoint writer: the drawing group with its blip store,
// one drawing per master, slide and notes page, shapes with their property tables
// and anchors, and the fill and picture tables behind the Pictures stream.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cvt_text.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imgglom.h"
#include "imgjpeg.h"
#include "imgraster.h"
#include "kvfont.h"
#include "kvtext.h"
#include "cmaps.h"
#include "pptwrite.h"
#include "setpxval.h"
#include "sshape.h"
#include "xlt.h"

namespace ppt {

// Turns the document's pages, masters, notes and handouts into PowerPoint drawing records, and its
// patterns and pictures into the blips those records point at. buildPictures comes first: it
// counts the fills in use, numbers them and writes the blips. buildDrawingGroup then lists the
// blips in the same number order and resets the shape counters. The main master and notes master
// drawings come before the slides and notes pages, whose placeholders refer to the shape ids they
// leave in the Writer. finishDrawingGroup goes last, since it sums up what drawingStart and
// drawingEnd recorded for each drawing.
int GetTextBoundaries(GE* ge, thing* text, int32_t rect[4]) {
  Kvtext k;
  tInitTextEdit(ge, text, &k, 1, 0);
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  if (char* err = getOverallBounder(&k, 0, -1, rect)) freeErrString(err);
  geZoomTextBounder(ge, &k, rect);
  dkvtext(&k);
  return 1;
}

// Tells whether the measured text fits inside its box's width. A null thing, another kind of thing
// and a box without children count as wrapping, with nothing measured. A box from 100 to 600 is
// 500 wide, so a bounder with left 10 and width 480 ends at 490 and gives true.
bool textWraps(GE* ge, thing* text) {
  const auto* d = text && (text->kind == TEXTBOX || text->kind == STXTBOX) ? static_cast<TextboxData*>(text->data)
                                                                          : nullptr;
  if (!d || d->childCount == 0) return true;
  int32_t r[4] = {};
  GetTextBoundaries(ge, text, r);
  // The bounder is its left, top, width and height: its right edge is the first
  // and third together.
  return int64_t(text->extent.right) - text->extent.left >= int64_t(r[0]) + r[2];
}

int textAtoms(Writer& w, Rec* parent, thing* text, bool title, bool body, bool useDefault, bool slide,
              bool keepNewlines, bool notes);
HeaderFooterInfo headerFooterInfo(const HdrFtrPage* record);

namespace {

// Gives null for a null thing or another kind, so callers can test the result instead of the kind.
GroupData* groupOf(thing* t) { return t && t->kind == GROUP ? static_cast<GroupData*>(t->data) : nullptr; }
// Does no check of its own: the caller must already know that the thing is a TEMPLATE.
TemplateData* slotOf(thing* t) { return static_cast<TemplateData*>(t->data); }

Bytes words(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put32(b, v);
  return b;
}

// Walks a group depth first in member order and hands f the members that are not groups
// themselves; nested groups are opened, null members skipped. Anything but a group as the starting
// point gives no calls.
template <class F>
void eachThing(thing* group, F f) {
  if (GroupData* g = groupOf(group))
    for (int i = 0; i < g->count; i++)
      if (thing* t = g->members[i]) {
        if (t->kind == GROUP) eachThing(t, f);
        else f(t);
      }
}

}  // namespace

// --- Fill and picture tables ---------------------------------------------------------

namespace {

// Counts one use of a pattern fill. Three kinds have a table indexed by the fill's id; pattern
// fills of other kinds, such as gradients, and ids outside the table are passed over and so never
// get a blip.
void useFill(Writer& w, int kind, int id, int fg, int bg) {
  if (!w.patternFill(kind, id, fg, bg)) return;
  std::vector<FillEntry>* table = kind == 0 ? &w.builtinFills : kind == 5 ? &w.grayFills : kind == 1 ? &w.userFills : nullptr;
  if (!table || id < 0 || id >= int(table->size())) return;
  (*table)[size_t(id)].useCount++;
  (*table)[size_t(id)].fillId = id;
}

// Fill and line are counted apart, so a shape using one pattern for both adds two uses.
void useAttr(Writer& w, const ThingAttr& a) {
  useFill(w, a.w[TA_FILL_TYPE], a.w[TA_FILL_PAT], a.w[TA_FILL_FG], a.w[TA_FILL_BG]);
  useFill(w, a.w[TA_LINE_TYPE], a.w[TA_LINE_PAT], a.w[TA_LINE_FG], a.w[TA_LINE_BG]);
}

// Gives the used entries consecutive blip numbers and the unused ones -1. The counter carries on
// from table to table: use counts 0, 2, 1 with next at 4 become -1, 4, 5 and leave next at 6.
void number(std::vector<FillEntry>& table, int& next) {
  for (FillEntry& e : table) e.blipNumber = e.useCount > 0 ? next++ : -1;
}

// Collects the pictures of a group's images and insets. An inset is rendered to an image first,
// and insetThings and insetEntries grow in step, so that thingProperties can go from the inset to
// its entry.
void imagesOf(Writer& w, thing* group) {
  eachThing(group, [&](thing* t) {
    if (t->kind == IMAGE) {
      const auto* im = static_cast<ImageData*>(t->data);
      // One-bit images get no entry here, so thingProperties finds no blip for them and writes no
      // picture property.
      if (im && im->depth != 1) {
        FillEntry e;
        e.useCount = 1;
        e.picture = t;
        w.images.push_back(e);
      }
    } else if (t->kind == INSET) {
      thing* image = digitizeDrawingObject(w.ge, w.cvt, t, nullptr, 1);
      w.insetThings.push_back(t);
      if (image) {
        FillEntry e;
        e.useCount = 1;
        e.picture = image;
        // Marks a picture created during writing, as opposed to an image thing that belongs to the
        // document.
        e.made = true;
        w.images.push_back(e);
        // An index is kept rather than a pointer, because later push_back calls can move the
        // entries.
        w.insetEntries.push_back(int(w.images.size()) - 1);
      } else {
        w.insetEntries.push_back(-1);  // rendering failed: no picture
      }
    }
  });
}

// A user fill's picture as a 24-bit image thing (one byte a pixel through its
// colour map, or one bit a pixel black on white); null when it has no pixels.
thing* fillPicture(Writer& w, int id) {
  GE* ge = w.ge;
  const GeNamedFill& f = ge->fills[id];
  if (f.width <= 0 || f.height <= 0 || !f.rows) return nullptr;
  thing* t = makeThing(ge, IMAGE, &ge->defAttr);
  if (!t) return nullptr;
  auto* im = static_cast<ImageData*>(t->data);
  // Rows are packed without padding: a fill 5 pixels wide takes 15 bytes a row.
  im->width = f.width, im->height = f.height, im->depth = 24, im->rowBytes = f.width * 3;
  im->pixels = static_cast<uint8_t*>(gloc(ge, size_t(im->rowBytes) * size_t(f.height)));
  if (!im->pixels) {
    disposeThing(ge, t, 1);
    return nullptr;
  }
  const cmap* map = namedFillColours(ge, f);
  // Without colours of its own the fill shows its bits, as the window does.
  const std::vector<uint8_t> bits = map ? std::vector<uint8_t>{} : namedFillBits(f.rows, f.width, f.height);
  // One-bit rows are rounded up to whole bytes, so 10 pixels take 2 bytes; the highest bit is the
  // leftmost pixel.
  const int bitRow = (f.width + 7) / 8;
  for (int y = 0; y < f.height; y++)
    for (int x = 0; x < f.width; x++) {
      // White is the starting colour, so an index beyond the end of the colour map stays white, as
      // does a clear bit.
      uint32_t rgb = 0xFFFFFF;
      if (map) {
        const int index = f.rows[y][x];
        if (index < map->count) {
          const NamedColor& c = map->entries[index];
          int r = 0, g = 0, b = 0;
          cmyk2rgb(c.cyan, c.magenta, c.yellow, c.black, &r, &g, &b);
          // Red sits in the lowest byte, which makes the bytes stored below come out in the order
          // red, green, blue.
          rgb = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
        }
      } else if ((bits[size_t(y * bitRow + x / 8)] >> (7 - x % 8)) & 1) {
        rgb = 0;
      }
      uint8_t* p = im->pixels + y * im->rowBytes + x * 3;
      p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
    }
  return t;
}

// A background whose fill is a picture: the entry made for that fill before, one
// more use, or a new one.
void backgroundImage(Writer& w, const int32_t* fill) {
  // Background words hold the id before the kind, while the Writer's fill tests take the kind
  // first.
  const int id = fill[0], kind = fill[1];
  if (!w.imageFill(kind, id, fill[2], fill[3])) return;
  // Pictures placed on pages share this list, so fromFill is tested as well as the id before an
  // entry is reused.
  for (FillEntry& e : w.images)
    if (e.fromFill && e.fillId == id) {
      e.useCount++;
      return;
    }
  thing* picture = fillPicture(w, id);
  // Without pixels no entry is made, and imageFillBlip then answers -1 for this fill.
  if (!picture) return;
  FillEntry e;
  e.useCount = 1;
  e.fillId = id;
  e.picture = picture;
  e.fromFill = true;
  e.made = true;
  w.images.push_back(e);
}

// Builds a picture's blip: the 16-byte uid, the tag byte, then the JPEG data. If encoding fails
// the result is empty, which buildPictures takes as the sign to write no atom. The encoder's
// buffer is released whether or not it succeeded.
Bytes jpegBlip(Writer& w, FillEntry& e, int* status) {
  uint8_t* data = nullptr;
  int length = 0;
  *status = jpegWriteToBuffer(w.ge, w.cvt, e.picture, &data, &length, 90);
  Bytes b;
  if (*status == 0 && data) {
    b.insert(b.end(), e.uid, e.uid + 16);
    put8(b, e.tag);
    b.insert(b.end(), data, data + length);
  }
  if (data) gfree(w.ge, data);
  return b;
}

// A user pattern as a 1-bit bitmap: the bits the fill paints in the shape's two
// colours (a byte a pixel without colours too, as the window shows it); of a fill in
// the colours of its map, a pixel is set where it differs from the first pixel.
BitPattern* userPattern(GE* ge, int id) {
  if (id < 0 || id >= ge->fillCount) return nullptr;
  const GeNamedFill& f = ge->fills[id];
  if (f.width <= 0 || f.height <= 0 || !f.rows) return nullptr;
  // Both this block and the bits come from calloc, because buildPictures releases them with
  // std::free.
  auto* p = static_cast<BitPattern*>(std::calloc(1, sizeof(BitPattern)));
  p->width = f.width, p->height = f.height, p->rowBytes = (f.width + 7) / 8;
  // The zeroed bits already stand for pixels equal to the first one, so the loop below just sets
  // those that differ.
  p->bits = static_cast<uint8_t*>(std::calloc(size_t(p->rowBytes * f.height), 1));
  if (!namedFillColours(ge, f)) {
    const std::vector<uint8_t> bits = namedFillBits(f.rows, f.width, f.height);
    std::copy(bits.begin(), bits.end(), p->bits);
    return p;
  }
  // In a map-coloured fill whose first pixel is index 3, each pixel with another index sets its
  // bit. The pixel at x = 10 goes to byte 1 of its row with mask 0x80 >> 2, which is 0x20.
  for (int y = 0; y < f.height; y++)
    for (int x = 0; x < f.width; x++)
      if (f.rows[y][x] != f.rows[0][0]) p->bits[y * p->rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
  return p;
}

}  // namespace

// Wraps a pattern as a one-bit Windows bitmap without a file header, behind the uid and the tag.
// An 8 by 8 pattern takes 16 + 1 bytes, a 40-byte header, 8 bytes of colours and 8 rows of 4
// bytes: 97 in all.
Bytes patternBlip(const FillEntry& e, const BitPattern& p) {
  Bytes b(e.uid, e.uid + 16);
  put8(b, e.tag);
  // Bitmap rows are padded to four bytes, unlike the pattern's own: at a width of 33 the pattern
  // has 5 bytes a row and the bitmap 8.
  const int r = ((p.width + 31) / 32) * 4;
  for (uint32_t v : {40u, uint32_t(p.width), uint32_t(p.height)}) put32(b, v);
  put16(b, 1);
  put16(b, 1);
  for (uint32_t v : {0u, uint32_t(r * p.height), 0u, 0u, 0u, 0u}) put32(b, v);
  // The colour table: index 0 is white and index 1 black, four bytes each.
  for (uint8_t v : {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}) put8(b, v);
  // A bitmap with a positive height stores its bottom row first.
  for (int y = p.height - 1; y >= 0; y--) {
    const uint8_t* row = p.bits + y * p.rowBytes;
    // The bits are inverted to suit the colour table, so a bit set in the pattern becomes index 0,
    // white. Padding bytes are written as 0 and are not inverted.
    for (int i = 0; i < r; i++) put8(b, i < p.rowBytes ? uint8_t(~row[i]) : 0);
  }
  return b;
}

// Works in passes that depend on each other: count the uses, number the used patterns, collect and
// number the pictures, then write the blips. The numbers must stand before shapes and backgrounds
// are written, and the sizes and offsets before buildDrawingGroup copies them.
int buildPictures(Writer& w, Rec* pictures) {
  GE* ge = w.ge;
  // The tables are indexed by fill id, so their lengths set the ids accepted: 0 to 29 for built-in
  // patterns, 0 to 1000 for greys and below fillCount for user fills.
  w.builtinFills.assign(30, {});
  w.grayFills.assign(1001, {});
  w.userFills.assign(size_t(ge->fillCount > 0 ? ge->fillCount : 0), {});
  if (ge->tmpl) {
    const int32_t* b = ge->tmpl->masters[0].backgroundWords;
    useFill(w, b[1], b[0], b[2], b[3]);
  }
  for (int i = 0; i < ge->pageCount; i++) {
    Page& p = ge->pages[i];
    // A page's own background words count just when this flag bit is set; the same test guards its
    // background picture further down.
    if (p.pageFlags & 0x04) useFill(w, p.backgroundWords[1], p.backgroundWords[0], p.backgroundWords[2], p.backgroundWords[3]);
    eachThing(&p.group, [&](thing* t) { useAttr(w, t->attr); });
  }
  // One counter runs through the four tables. With two patterns and three pictures, the patterns
  // get 0 and 1 and the pictures 2, 3 and 4.
  int next = 0;
  number(w.builtinFills, next);
  number(w.grayFills, next);
  number(w.userFills, next);
  // Taken before the pictures are numbered, so it speaks of patterns alone.
  w.havePatterns = next > 0;
  if (ge->tmpl)
    for (int m : {0, 3, 1}) {
      imagesOf(w, &ge->tmpl->masters[m].group);
      backgroundImage(w, ge->tmpl->masters[m].backgroundWords);
    }
  for (int i = 0; i < ge->pageCount; i++) {
    imagesOf(w, &ge->pages[i].group);
    if (ge->pages[i].pageFlags & 0x04) backgroundImage(w, ge->pages[i].backgroundWords);
  }
  // Each picture entry was made with a use count of one, so none is left at -1 here.
  number(w.images, next);
  // The Pictures stream: pictures first, then patterns.
  int status = 0;
  // Stream positions follow the order of writing, not the blip numbers: pictures have the higher
  // numbers but the lower offsets. That is why each entry stores its own offset.
  uint32_t offset = 0;
  for (FillEntry& e : w.images) {
    if (e.blipNumber < 0) continue;
    Bytes b = jpegBlip(w, e, &status);
    // The size is read before the bytes are moved into the atom, which would leave the vector
    // without its contents.
    e.blipBytes = int32_t(b.size());
    e.streamOffset = int32_t(offset);
    if (!b.empty()) {
      // Each atom takes 8 bytes of record header besides its data, so a 97-byte blip moves the
      // next offset on by 105.
      offset += 8 + uint32_t(b.size());
      atom(pictures, 0xF01D, 0, 0x46A, std::move(b));
    }
  }
  // Writes one pattern table's blips. The maker turns a fill id into a newly allocated BitPattern,
  // which is freed here as soon as patternBlip has copied its bits.
  auto patterns = [&](std::vector<FillEntry>& table, auto make) {
    for (FillEntry& e : table) {
      if (e.blipNumber < 0) continue;
      BitPattern* p = make(e.fillId);
      // The entry keeps its blip number even without a pattern, so the numbers after it do not
      // shift.
      if (!p) continue;
      Bytes b = patternBlip(e, *p);
      std::free(p->bits);
      std::free(p);
      e.blipBytes = int32_t(b.size());
      e.streamOffset = int32_t(offset);
      offset += 8 + uint32_t(b.size());
      atom(pictures, 0xF01F, 0, 0x7A8, std::move(b));
    }
  };
  patterns(w.builtinFills, [&](int id) { return GetBuiltInPatternFromID(ge, w.cvt, id); });
  patterns(w.grayFills, [&](int id) { return GetPercentPatternFromID(ge, w.cvt, id); });
  patterns(w.userFills, [&](int id) { return userPattern(ge, id); });
  recSize(*pictures);
  return status;
}

// Names a fill for the property that goes with its blip. The result ends in a zero character that
// counts towards its length: grey 250 gives "25%" and the terminator, 4 characters or 8 bytes.
std::u16string fillBlipName(GE* ge, int kind, int id) {
  static const std::pair<int, const char*> builtins[] = {
      {6, "Vertical Hatch"}, {7, "Horizontal Hatch"}, {8, "Horizontal-Vertical Crosshatch"}, {9, "Diagonal Hatch"},
      {10, "Back Diagonal Hatch"}, {12, "Mixed Crosshatch"}, {15, "Scales"}, {16, "Weave"}, {17, "Dots"},
      {18, "Bricks"}, {19, "Diamonds"}, {20, "Squares"}, {21, "Diagonal Crosshatch"}, {23, "Waves"},
      {24, "ZigZag"}, {25, "Diagonal Bricks"}};
  static const std::pair<int, const char*> greys[] = {{125, "12.5%"}, {250, "25%"}, {375, "37.5%"}, {500, "50%"},
                                                      {625, "62.5%"}, {750, "75%"}, {875, "87.5%"}};
  // A built-in or grey id missing from its table, or a user fill number out of range only for
  // kinds listed below, is not left unnamed: the first two keep this single space.
  std::string name = " ";
  if (kind == 0) {
    for (auto& [n, text] : builtins)
      if (n == id) name = XLT(text);
  } else if (kind == 5) {
    for (auto& [n, text] : greys)
      if (n == id) name = text;
  } else if (kind == 1 && id >= 0 && id < ge->fillCount) {
    const char* n = ge->fills[id].name ? ge->fills[id].name : "";
    name = n;
  } else {
    // Other kinds, and user fills with a number out of range, get an empty string without even the
    // terminator, so their name length is 0.
    return {};
  }
  std::u16string out;
  // Going through uint8_t keeps characters above 127 from being sign-extended into the high half
  // of the 16-bit unit.
  for (char c : name) out += char16_t(uint8_t(c));
  out += u'\0';
  return out;
}

// --- Anchors and shape geometry ------------------------------------------------------

int shapeType(thing* t, thing** text) {
  *text = nullptr;
  // Besides the type number, rectangles and ellipses hand back their text box through the second
  // argument; for the other kinds it stays null, and ordinaryShape then writes no text.
  switch (t->kind) {
    case IMAGE: case INSET: return 75;
    case POLYLINE: case STROKE: return 0;
    case LINE: return 20;
    case RECTANGLE: {
      auto* r = static_cast<RectData*>(t->data);
      *text = r->textBox;
      // The stored shape number is one more than the type, which leaves 0 free to mean a plain
      // rectangle: 5 gives type 4.
      if (r->shape[0] > 0) return r->shape[0] - 1;
      // A rectangle has square corners when both radii are zero; one nonzero radius is enough for
      // the rounded type.
      return r->radiusX == 0 && r->radiusY == 0 ? 1 : 2;
    }
    case ELLIPSE: {
      auto* e = static_cast<EllData*>(t->data);
      *text = e->textBox;
      switch (e->sides) {
        case 3: return 5;
        case 4: return 4;
        case 5: return 56;
        case 6: case 7: return 9;
        case 8: return 10;
        // Angles are in tenths of a degree, so 0 to 3600 is a whole ellipse and anything else an
        // arc.
        default: return e->startAngle == 0 && e->endAngle == 3600 ? 3 : 19;
      }
    }
    default: return 1;
  }
}

// The bits 0x40 and 0x80 flip a shape left to right and top to bottom; a child of a group has the
// bit 2 besides. anchorOf calls this too and reads the flip bits of ellipses, so a change here
// moves their boxes.
uint32_t shapeFlags(thing* t, bool child) {
  uint32_t f = child ? 0xA02 : 0xA00;
  if (t->kind == LINE && t->npaths > 0 && t->paths[0].npts > 0) {
    const Point p = t->paths[0].pts[0];
    // A line is drawn from its box's top left corner, so it is flipped on each axis where its
    // first point lies elsewhere. From (900, 100) to (200, 700) the left edge is 200, below 900,
    // which sets 0x40 alone.
    if (t->extent.left < p.x) f |= 0x40;
    if (t->extent.top < p.y) f |= 0x80;
  } else if (t->kind == ELLIPSE) {
    auto* e = static_cast<EllData*>(t->data);
    // The three quarter arcs beyond the first are the first quarter flipped; an arc from 0 to 900
    // needs no flip, and other spans get none.
    if (e->startAngle == 900 && e->endAngle == 1800) f |= 0x80;
    if (e->startAngle == 1800 && e->endAngle == 2700) f |= 0xC0;
    if (e->startAngle == 2700 && e->endAngle == 3600) f |= 0x40;
  } else if (t->kind == IMAGE) {
    bool acrossX, acrossY;  // a mirrored picture: its pixels as they are, flipped
    imageMirrors(static_cast<const ImageData*>(t->data), &acrossX, &acrossY);
    if (acrossX) f |= 0x40;
    if (acrossY) f |= 0x80;
  }
  return f;
}

// The direction of a path's first edge in whole degrees, 0 to 359, counter-clockwise as seen on
// the page. Fewer than two points or an edge of no length gives 0, which callers treat as upright.
int firstEdgeDirection(const path& p) {
  if (p.npts < 2 || !p.pts) return 0;
  // Page y grows downwards, so dy is taken the other way round. An edge from (0, 0) to (100, -100)
  // gives 45.
  const double dx = double(p.pts[1].x) - p.pts[0].x, dy = double(p.pts[0].y) - p.pts[1].y;
  const double n = std::sqrt(dx * dx + dy * dy);
  if (n == 0) return 0;
  const double a = std::acos(dx / n) * 180.0 / M_PI;
  // acos alone covers just 0 to 180 degrees; the sign of dy picks the half. An edge straight down
  // has acos 90 and a negative dy, so it becomes 270.
  const double t = std::asin(dy / n) >= 0 ? a : 360.0 - a;
  // The modulo comes after rounding, so that 359.9 rounds to 360 and ends as 0.
  int d = roundHalfIn(roundHalfIn(t * 10000) / 10000.0) % 360;
  return d < 0 ? d + 360 : d;
}

// The origin of the anchors: document coordinates have this corner subtracted before conversion.
Point pageCorner(const GE* ge) {
  return {ge->printInfo.pageX + ge->printInfo.margins[0], ge->printInfo.pageY + ge->printInfo.margins[1]};
}

// Whether a free form's first path is a chain of Bézier pieces: two control points
// for each piece, a straight piece's on its ends.
bool curvedPath(const thing* t) {
  if ((t->kind != POLYLINE && t->kind != STROKE) || t->npaths < 1) return false;
  const path& p = t->paths[0];
  // Four nodes make three pieces and so need exactly six control points; with another number the
  // path is treated as straight lines.
  return p.npts >= 2 && p.ctl && p.nctl == 2 * (p.npts - 1);
}

// A shape's box: a curved free form's reaches its control points too, which its
// curves bend towards (an arch's box has its ends only, and no height).
Extent shapeBox(const thing* t) {
  Extent e = t->extent;
  if (!curvedPath(t)) return e;
  const path& p = t->paths[0];
  for (int i = 0; i < p.nctl; i++) {
    e.left = std::min(e.left, p.ctl[i].x), e.right = std::max(e.right, p.ctl[i].x);
    e.top = std::min(e.top, p.ctl[i].y), e.bottom = std::max(e.bottom, p.ctl[i].y);
  }
  return e;
}

// Fills the anchor in the order top, left, right, bottom, measured from pageCorner. Shapes turned
// by an angle are given their upright box, since the turn itself travels as a property from
// thingProperties.
void anchorOf(GE* ge, thing* t, int16_t out[4]) {
  const Point o = pageCorner(ge);
  const int ox = o.x, oy = o.y;
  Extent e = shapeBox(t);
  if (t->kind == TEMPLATE) {
    // A placeholder keeps its frame: its text's box is only as large as the text laid
    // out, and readers fit the text to the frame they are given (a title shrank to
    // its words, and LibreOffice broke a word in two).
    const TemplateData* slot = slotOf(t);
    thing* part = slot->part;
    if (slot->area.right > slot->area.left && slot->area.bottom > slot->area.top) {
      e = slot->area;
    } else if (part) {
      // Without a usable area the frame comes from the placeholder's part, widened by a quarter of
      // its left spacing. With neither, the placeholder's own box stands.
      e = part->extent;
      e.right += part->attr.w[TA_L_SPACE] / 4;
    }
  }
  // thingProperties writes 360 minus this same direction as the rotation, so the two must keep
  // using one measure of the angle. Fewer than five points means no turning.
  const int d = t->kind == RECTANGLE && t->npaths > 0 && t->paths[0].npts >= 5 ? firstEdgeDirection(t->paths[0]) : 0;
  if (d) {
    // The rectangle turned back upright about its centre.
    ShapeTerms terms{};
    sshape_extract_terms(&t->paths[0], 1, 1, 0, 0, &terms);
    const Point* q = t->paths[0].pts;
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre of the rectangle at
    // whatever angle.
    const int cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2;
    int minX = 999999, minY = 999999, maxX = 0, maxY = 0;
    for (int i = 0; i < 5; i++) {
      const double x = q[i].x, y = q[i].y;
      // The page corner is taken off here, after turning about the centre; that is why the other
      // branch alone subtracts it from the edges.
      const int rx = int(cx + terms.cosine * (x - cx) + terms.sine * (y - cy)) - ox;
      const int ry = int(cy + terms.cosine * (y - cy) - terms.sine * (x - cx)) - oy;
      minX = std::min(minX, rx), maxX = std::max(maxX, rx), minY = std::min(minY, ry), maxY = std::max(maxY, ry);
    }
    int w = maxX - minX, h = maxY - minY;
    // When the first edge is nearer the vertical than the horizontal, width and height change
    // places while the top left corner stays: an upright box of 400 by 100 at 90 degrees is
    // written as 100 by 400.
    if ((d >= 46 && d <= 135) || (d >= 226 && d <= 315)) std::swap(w, h);
    e = {minX, minY, minX + w, minY + h};
  } else {
    e.left -= ox, e.right -= ox, e.top -= oy, e.bottom -= oy;
  }
  // An arc flipped on one axis alone has its box halved: with just 0x40 the upper half is kept,
  // with just 0x80 the right half. An arc flipped on both axes, or on neither, keeps the whole
  // box.
  if (t->kind == ELLIPSE) {
    const uint32_t f = shapeFlags(t, false);
    if ((f & 0xC0) == 0x40) e.bottom = e.top + (e.bottom - e.top) / 2;
    else if ((f & 0xC0) == 0x80) e.left = e.left + (e.right - e.left) / 2;
  }
  out[0] = int16_t(convertCoord(e.top));
  out[1] = int16_t(convertCoord(e.left));
  out[2] = int16_t(convertCoord(e.right));
  out[3] = int16_t(convertCoord(e.bottom));
}

// Lays out a date, text or number field in one of three columns, half a unit high, at 576 steps a
// unit. Kind 1 in slot 1 at the bottom of a wide page has top 7, left 3.5 and width 3.25, which
// gives 4032, 2016, 3888 and 4320.
void placeholderAnchor(int kind, bool top, bool narrow, int slot, int16_t out[4]) {
  const double t = top ? 0.0 : narrow ? 9.5 : 7.0;
  const double width = kind == 1 ? (narrow ? 2.75 : 3.25) : (narrow ? 1.5 : 2.0);
  double left = 0;
  if (slot == 1) left = kind == 1 ? (narrow ? 2.5 : 3.5) : (narrow ? 3.0 : 4.0);
  // The last column ends at the page's right edge for both widths: 6.75 + 3.25 and 8 + 2 make 10,
  // and on a narrow page 4.75 + 2.75 and 6 + 1.5 make 7.5.
  if (slot == 2) left = kind == 1 ? (narrow ? 4.75 : 6.75) : (narrow ? 6.0 : 8.0);
  out[0] = int16_t(roundHalfIn(t * 576));
  out[1] = int16_t(roundHalfIn(left * 576));
  out[2] = int16_t(roundHalfIn((left + width) * 576));
  out[3] = int16_t(roundHalfIn((t + 0.5) * 576));
}

// --- Property tables -----------------------------------------------------------------

namespace {

// An id outside the table and a fill that was never counted both give -1, so callers need a single
// test before writing a blip property.
int blipOf(const std::vector<FillEntry>& table, int id) {
  return id >= 0 && id < int(table.size()) && table[size_t(id)].blipNumber >= 0 ? table[size_t(id)].blipNumber : -1;
}

// The kinds and tables must match those in useFill, where the entries were counted.
int patternBlipNumber(Writer& w, int kind, int id) {
  if (kind == 0) return blipOf(w.builtinFills, id);
  if (kind == 5) return blipOf(w.grayFills, id);
  if (kind == 1) return blipOf(w.userFills, id);
  return -1;
}

// The picture entry made for an image fill (the user fill's number), or -1.
int imageFillBlip(Writer& w, int kind, int id) {
  if (!w.imageFill(kind, id, 0, 0)) return -1;
  for (const FillEntry& e : w.images)
    if (e.fromFill && e.fillId == id) return e.blipNumber;
  return -1;
}

// Turns an angle in ten-thousandths of a degree into a property value of the opposite sense, with
// whole degrees in the high half. 450000 is 45 degrees: w becomes -45, the remainder 0, and the
// result 0xFFD30000.
uint32_t fixed16(int r) {
  const int w = roundHalfIn(-r / 10000.0);
  return uint32_t(w) << 16 | (uint32_t(r + 10000 * w) & 0xFFFF);
}

// Thousandths of an inch to the format's 914400 units an inch: 250 gives 228600. The product is
// made in 64 bits because 32 would overflow from about 2349 on.
uint32_t emu(int mils) { return uint32_t(int64_t(mils) * 914400 / 1000); }

// The text anchoring of a shape's text: its vertical placement, plus 3 when it is
// centred.
uint32_t anchorText(thing* text) {
  const auto* box = static_cast<const TextboxData*>(text->data);
  // Placements other than 1 and 2 count as 0, so the result runs from 0 to 5: placement 2 with
  // centred text gives 5. Callers leave the property out when it is 0.
  const int v = box ? box->vertPlacement : 0;
  return uint32_t((v == 1 || v == 2 ? v : 0) + (text->attr.w[TA_HOR_JUST] == 1 ? 3 : 0));
}

}  // namespace

// Collects a shape's properties in rising order of id, leaving aside the top two bits that some
// ids carry. Ids starting with 0xC give a byte length, and their data goes into opt.complex in the
// same order, so an added property of that sort must keep both sequences in step. Groups skip the
// fill and line parts.
void thingProperties(Writer& w, thing* t, bool useDefault, Opt& opt) {
  GE* ge = w.ge;
  const ThingAttr& a = t->attr;
  const bool group = t->kind == GROUP;
  const int fk = a.w[TA_FILL_TYPE], fid = a.w[TA_FILL_PAT];
  int ffg = a.w[TA_FILL_FG], fbg = a.w[TA_FILL_BG];
  const int lk = a.w[TA_LINE_TYPE], lid = a.w[TA_LINE_PAT];
  int lfg = a.w[TA_LINE_FG], lbg = a.w[TA_LINE_BG];
  thing* text = nullptr;
  shapeType(t, &text);
  if (t->kind == ELLIPSE) {
    const int s = static_cast<EllData*>(t->data)->startAngle;
    if (s > 0) {
      // The start angle is in tenths of a degree and the property has whole degrees in its high
      // half, so 900 becomes 90 << 16.
      const int wv = roundHalfIn(s / 10.0);
      opt.add(4, uint32_t(wv) << 16 | (uint32_t(s - 10 * wv) & 0xFFFF));
    }
  } else if (t->kind == RECTANGLE && text) {
    // With a text box the rectangle's turn is read from the text's angle; the path's first edge
    // serves just when there is no text.
    if (text->attr.w[TA_ANGLE]) opt.add(4, fixed16(text->attr.w[TA_ANGLE]));
  } else if (t->kind == RECTANGLE && t->npaths > 0 && t->paths[0].npts >= 5) {
    if (const int d = firstEdgeDirection(t->paths[0])) opt.add(4, uint32_t(360 - d) << 16);
  } else if (t->kind == POLYLINE) {
    opt.add(4, 0);
  }
  if (text) {
    if (textWraps(w.ge, text)) opt.add(133, 2);
    if (const uint32_t v = anchorText(text)) opt.add(135, v);
  } else if (t->kind == POLYLINE || t->kind == STROKE) {
    opt.add(135, 1);
  }
  if (t->kind == IMAGE) {
    // An image is matched to its entry by address. Blip properties count from 1 while blip numbers
    // start at 0, hence the added one here and in the other blip properties.
    for (const FillEntry& e : w.images)
      if (e.picture == t && e.blipNumber >= 0) opt.add(0x4104, uint32_t(e.blipNumber + 1));
  } else if (t->kind == INSET) {
    for (size_t i = 0; i < w.insetThings.size(); i++)
      if (w.insetThings[i] == t && w.insetEntries[i] >= 0 && w.images[size_t(w.insetEntries[i])].blipNumber >= 0)
        opt.add(0x4104, uint32_t(w.images[size_t(w.insetEntries[i])].blipNumber + 1));
  }
  const bool poly = (t->kind == POLYLINE || t->kind == STROKE) && t->npaths > 0 && t->paths[0].npts > 0;
  if (poly && curvedPath(t)) {
    // Bézier pieces are written as curves: the first node, then each piece's two
    // control points and its end node, one curve segment a piece, where the nodes
    // alone made straight lines of them (an arch became a line, an S-curve a box).
    const path& p = t->paths[0];
    // The points are written relative to the box that anchorOf uses too, so the curve and its
    // frame stay in register.
    const Extent box = shapeBox(t);
    std::vector<Point> v = {p.pts[0]};
    // Each piece adds three points to the first node: 3 nodes make 2 pieces and 7 points.
    for (int k = 0; k + 1 < p.npts; k++) v.insert(v.end(), {p.ctl[2 * k], p.ctl[2 * k + 1], p.pts[k + 1]});
    const int n = int(v.size()), pieces = p.npts - 1;
    // Ends are compared after conversion, so that nodes which fall together in the written units
    // close the shape even if they differ a little in the document.
    const bool closed = convertCoord(p.pts[0].x) == convertCoord(p.pts[p.npts - 1].x) &&
                        convertCoord(p.pts[0].y) == convertCoord(p.pts[p.npts - 1].y);
    // The elements are a start, one a piece, a closing one if needed, and an end. Two open pieces
    // make 1 + 2 + 0 + 1 = 4.
    const int elements = 1 + pieces + (closed ? 1 : 0) + 1;
    opt.add(322, uint32_t(convertCoord(box.right - box.left)));
    opt.add(323, uint32_t(convertCoord(box.bottom - box.top)));
    opt.add(324, closed ? 4 : 0);
    // The lengths announced here must equal what is appended below: each array has three 16-bit
    // words in front, a point takes 4 bytes and an element 2. For 7 points and 4 elements that is
    // 34 and 14 bytes.
    opt.add(0xC145, uint32_t(6 + 4 * n));
    opt.add(0xC146, uint32_t(6 + 2 * elements));
    Bytes& c = opt.complex;
    put16(c, uint32_t(n));
    put16(c, uint32_t(n));
    put16(c, 0xFFF0);
    for (const Point& q : v) {
      put16(c, uint32_t(int16_t(convertCoord(q.x - box.left))));
      put16(c, uint32_t(int16_t(convertCoord(q.y - box.top))));
    }
    put16(c, uint32_t(elements));
    put16(c, uint32_t(elements));
    put16(c, 2);
    put16(c, 0x4000);
    for (int k = 0; k < pieces; k++) put16(c, 0x2001);
    if (closed) put16(c, 0x6001);
    put16(c, 0x8000);
  } else if (poly) {
    const path& p = t->paths[0];
    const int n = p.npts;
    int maxX = 0, maxY = 0;
    for (int i = 0; i < n; i++) {
      maxX = std::max(maxX, convertCoord(p.pts[i].x - t->extent.left));
      maxY = std::max(maxY, convertCoord(p.pts[i].y - t->extent.top));
    }
    const bool closed = convertCoord(p.pts[0].x) == convertCoord(p.pts[n - 1].x) &&
                        convertCoord(p.pts[0].y) == convertCoord(p.pts[n - 1].y);
    // Counts the connecting and closing elements. A closed triangle has 4 points, so k is 4 and
    // there are 4 + 4 + 2 = 10 elements; an open path of 4 points has 9.
    const int k = closed ? n : n - 1;
    opt.add(322, uint32_t(maxX));
    opt.add(323, uint32_t(maxY));
    opt.add(324, closed ? 4 : 0);
    opt.add(0xC145, uint32_t(6 + 4 * n));
    opt.add(0xC146, uint32_t(6 + 2 * (n + k + 2)));
    Bytes& c = opt.complex;
    put16(c, uint32_t(n));
    put16(c, uint32_t(n));
    put16(c, 0xFFF0);
    for (int i = 0; i < n; i++) {
      put16(c, uint32_t(int16_t(convertCoord(p.pts[i].x - t->extent.left))));
      put16(c, uint32_t(int16_t(convertCoord(p.pts[i].y - t->extent.top))));
    }
    const int elements = n + k + 2;
    put16(c, uint32_t(elements));
    // The second word is an even number above the count: 9 gives 10, and 10 gives 12. The length
    // property still follows the true count.
    put16(c, uint32_t(elements % 2 ? elements + 1 : elements + 2));
    put16(c, 2);
    put16(c, 0x4000);
    // Two elements a node, except that the last node has no second one; this makes up the n + k +
    // 2 announced above.
    for (int i = 0; i < n; i++) {
      put16(c, 0xAC00);
      if (i + 1 < n) put16(c, 0x0001);
    }
    if (closed) put16(c, 0x6001);
    put16(c, 0x8000);
  } else if (t->kind == ELLIPSE) {
    auto* e = static_cast<EllData*>(t->data);
    if (e->startAngle != 0 && e->endAngle == 3600) {
      opt.add(322, 0);
      opt.add(323, 0);
    }
  }
  if (t->kind == RECTANGLE) {
    auto* r = static_cast<RectData*>(t->data);
    if (r->shape[0] > 0) {
      // An auto-shape keeps its adjust values: without them a reader takes the
      // shape's defaults, and LibreOffice's rectangles (rounded rectangles of a
      // corner of 26 in 21600) came out with rounded corners.
      for (int i = 1; i <= 10 && i < kShapeBlockWords; i++)
        if (r->shape[i]) opt.add(uint16_t(326 + i), uint32_t(r->shape[i]));
    } else if (r->radiusX && r->radiusY) {
      // The corner is the mean of the two radii at 2160 for each hundred: radii of 100 give 2160,
      // and from a mean of 500 on the value stays at 10800.
      const int v = std::min(10800, int(int((r->radiusX + r->radiusY) / 2) * 2160 / 100));
      opt.add(327, uint32_t(v));
    }
  } else if (t->kind == ELLIPSE) {
    auto* e = static_cast<EllData*>(t->data);
    if (e->startAngle != 0 && e->endAngle == 3600) {
      opt.add(327, 0);
      opt.add(328, 0);
    }
  }
  if (poly) opt.add(383, 0x10001);
  // Fill.
  if (!group) {
    // The fill is classified before w.fillColor gets the addresses of its colours, so the tests
    // see the colours as the document has them.
    const bool none = w.noFill(fk, fid, ffg, fbg), transparent = w.transparentFill(fk, fid, ffg, fbg),
               solid = w.solidFill(fk, fid, ffg, fbg), pattern = w.patternFill(fk, fid, ffg, fbg),
               image = w.imageFill(fk, fid, ffg, fbg);
    if (!none && !transparent && !solid) {
      if (image) opt.add(384, 3);
      else if (pattern && fk == 2) opt.add(384, 7);
      else if (pattern && (fk == 3 || fk == 4)) opt.add(384, 6);
      else if (pattern && fk == 6) {
        // A gradient number out of range is treated as kind 0. Kinds 0 and 3 share one fill type,
        // kinds 1 and 2 another.
        const int type = fid >= 0 && fid < ge->gradCount ? ge->grads[fid].kind : 0;
        opt.add(384, type == 0 || type == 3 ? 7 : type == 1 || type == 2 ? 6 : 1);
      } else if (pattern) opt.add(384, 1);
    }
    if (transparent || solid || pattern) {
      w.fillColor(fk, fid, &ffg, &fbg);
      opt.add(385, w.shapeColor(ffg, false));
      if (transparent) opt.add(386, 0x8000);
      opt.add(387, w.shapeColor(fbg, false));
    }
    const int blip = pattern ? patternBlipNumber(w, fk, fid) : image ? imageFillBlip(w, fk, fid) : -1;
    if (blip >= 0) {
      const std::u16string name = fillBlipName(ge, fk, fid);
      opt.add(0x4186, uint32_t(blip + 1));
      // The name's length is in bytes, two a character with the terminator included; its
      // characters follow in opt.complex, after whatever path arrays are there already.
      opt.add(0xC187, uint32_t(name.size() * 2));
      for (char16_t ch : name) put16(opt.complex, ch);
    }
    if (fk == 6 && fid >= 0 && fid < ge->gradCount) {
      const GeGradient& g = ge->grads[fid];
      const int type = g.kind, angle = g.values[2];
      // Positive angles are brought below zero by a full turn: 45 becomes -315, written as
      // 0xFEC50000. Negative ones go in as they are.
      if (angle && (type == 0 || type == 3)) opt.add(395, uint32_t((angle > 0 ? angle - 360 : angle) & 0xFFFF) << 16);
      if (type == 3) opt.add(396, uint32_t(angle == 0 ? -50 : 50));
      else if (angle) opt.add(396, 100);
      // A position of 100 becomes 0x10000, used twice for each axis: ids 397 and 399 across, 398
      // and 400 down. With other values the axis gets no property.
      const uint32_t horizontal = g.values[0] == 100 ? 0x10000 : 0, vertical = g.values[1] == 100 ? 0x10000 : 0;
      for (uint16_t id : {397, 398, 399, 400}) {
        const uint32_t v = id == 397 || id == 399 ? horizontal : vertical;
        if (v) opt.add(id, v);
      }
    } else if (fk == 3 || fk == 4) {
      // Half of 0x10000, so on the scale used for gradients these kinds are centred both ways.
      for (uint16_t id : {397, 398, 399, 400}) opt.add(id, 0x8000);
    }
    opt.add(447, none ? 0x100000 : transparent || solid ? 0x100010 : 0x140014);
  }
  // Line.
  if (!group) {
    const bool lineShown = w.transparentFill(lk, lid, lfg, lbg) || w.solidFill(lk, lid, lfg, lbg) ||
                           w.patternFill(lk, lid, lfg, lbg);
    if (lineShown) {
      w.fillColor(lk, lid, &lfg, &lbg);
      opt.add(448, w.shapeColor(lfg, false));
      opt.add(450, w.shapeColor(lbg, false));
    }
    const int dash = a.w[TA_STYLE];
    // A built-in line pattern takes precedence over the dash style; without one, styles 0 to 4 map
    // to 0, 1, 2, 3 and 2.
    if (lk == 0 && lid > 0) opt.add(452, 1);
    else if (dash >= 0 && dash <= 4) opt.add(452, uint32_t(std::initializer_list<int>{0, 1, 2, 3, 2}.begin()[dash]));
    const int lblip = w.patternFill(lk, lid, lfg, lbg) ? patternBlipNumber(w, lk, lid) : -1;
    if (lblip >= 0) opt.add(0x41C5, uint32_t(lblip + 1));
    if (taIsSet(a, TA_THICKNESS)) {
      const int width = a.w[TA_THICKNESS];
      // Widths are divided by 14 and rounded to whole points of 12700 units: 28 gives 25400. A
      // width of 1 skips this, since it would round to nothing, and is written as 1.
      opt.add(459, width == 1 ? 1 : uint32_t(roundHalfIn(width / 14.0) * 12700));
    }
    if (taIsSet(a, TA_STYLE) && dash >= 1 && dash <= 6) opt.add(462, uint32_t((int[]){1, 5, 3, 2, 4, 7}[dash - 1]));
    // Arrowheads: both heads, then the widths and lengths in their ids' order.
    auto kindOf = [&](int word) { return taIsSet(a, word) && a.w[word] >= 1 && a.w[word] <= 12 ? a.w[word] : 0; };
    // An arrowhead that is unset or outside 1 to 12 counts as none. Start value 12 gives head 4
    // and, being 11 or more, property 466 as well as 467.
    const int start = kindOf(TA_L_ARROW), end = kindOf(TA_R_ARROW);
    const int heads[13] = {0, 1, 2, 1, 2, 1, 1, 2, 2, 3, 3, 4, 4};
    if (start) opt.add(464, uint32_t(heads[start]));
    if (end) opt.add(465, uint32_t(heads[end]));
    if (start >= 11) opt.add(466, 2);
    if (start) opt.add(467, 2);
    if (end >= 11) opt.add(468, 2);
    if (end) opt.add(469, 2);
    // No line is drawn at zero thickness, with built-in pattern 0, or when the one colour that
    // shows is none: grey 0 shows just the background colour and grey 1000 just the foreground.
    const bool noLine = a.w[TA_THICKNESS] == 0 || (lk == 5 && lid == 0 && w.colorNone(lbg)) ||
                        (lk == 5 && lid == 1000 && w.colorNone(lfg)) || (lk == 0 && lid == 0);
    opt.add(511, noLine ? 0x80000 : 0x80008);
    opt.add(513, w.shapeColor(a.w[TA_SHADOW_COLOR], useDefault));
    const int shadow = a.w[TA_SHADOW_TYPE];
    if (shadow >= 1 && shadow <= 4) {
      opt.add(517, emu(a.w[TA_SHADOW_X]));
      opt.add(518, emu(a.w[TA_SHADOW_Y]));
      opt.add(575, 0x20002);
      opt.add(703, 0x80000);
    }
  }
}

namespace {

// Writes the collected table: 6 bytes for each entry, all entries first and the complex data
// behind them. The entry count goes in the record's instance, so it must not include the complex
// data. An empty table writes no record.
void optRecord(Rec* parent, const Opt& opt) {
  if (opt.entries.empty()) return;
  Bytes b;
  for (auto& [id, v] : opt.entries) {
    put16(b, id);
    put32(b, v);
  }
  b.insert(b.end(), opt.complex.begin(), opt.complex.end());
  atom(parent, 0xF00B, 3, uint16_t(opt.entries.size()), std::move(b));
}

// The shape type travels in the record's instance, not in its data.
void sp(Rec* parent, uint16_t type, uint32_t id, uint32_t flags) { atom(parent, 0xF00A, 2, type, words({id, flags})); }

void clientAnchor(Rec* parent, const int16_t a[4]) {
  Bytes b;
  for (int i = 0; i < 4; i++) put16(b, uint16_t(a[i]));
  atom(parent, 0xF010, 0, 0, std::move(b));
}

// Top-level shapes and group children take different records: a child's has 32-bit values in the
// order left, top, right, bottom, so anchorOf's first two are exchanged.
void anchor(Writer& w, Rec* parent, thing* t, bool child) {
  int16_t a[4];
  anchorOf(w.ge, t, a);
  if (!child) {
    clientAnchor(parent, a);
    return;
  }
  Bytes b;
  for (int i : {1, 0, 2, 3}) put32(b, uint32_t(int32_t(a[i])));
  atom(parent, 0xF00F, 0, 0, std::move(b));
}

void placeholderAtom(Rec* parent, int32_t position, int id, int size) {
  Rec* c = container(parent, 0xF011);
  Bytes b;
  put32(b, uint32_t(position));
  put8(b, uint32_t(id));
  put8(b, uint32_t(size));
  put16(b, 0);
  atom(c, 3011, 0, 0, std::move(b));
}

Bytes textHeader(int type) { return words({uint32_t(type)}); }

// Chooses the text type from the placeholder id; ordinary shapes pass 0 and get type 4. Ids 2 and
// 14 share type 1, but 14 alone sets the body flag, which also makes textAtoms keep newlines.
void textBox(Writer& w, Rec* parent, thing* text, int placeholder, bool useDefault) {
  int type = 4;
  bool title = false, body = false;
  switch (placeholder) {
    case 1: case 4: case 13: case 16: case 17: type = 0, title = true; break;
    case 2: type = 1; break;
    case 3: case 15: type = 6, title = true; break;
    case 12: type = 2; break;
    case 14: type = 1, body = true; break;
    default: break;
  }
  Rec* c = container(parent, 0xF00D);
  atom(c, 3999, 0, 0, textHeader(type));
  textAtoms(w, c, text, title, body, useDefault, false, body, false);
}

// Declared ahead because groupShape and shapeWalk call each other for nested groups.
void shapeWalk(Writer& w, Rec* parent, thing* group, bool placeholders, bool child, bool useDefault, int layout,
               int* position, int* textIndex);

// Writes one shape in its own container: identity, properties, anchor, then text. thingProperties
// leaves the rotation and adjust values to match the type that shapeType chose.
void ordinaryShape(Writer& w, Rec* parent, thing* t, bool child, bool useDefault) {
  Rec* c = container(parent, 0xF004);
  thing* text = nullptr;
  const int type = shapeType(t, &text);
  sp(c, uint16_t(type), w.newSpId(), shapeFlags(t, child));
  Opt opt;
  thingProperties(w, t, useDefault, opt);
  optRecord(c, opt);
  anchor(w, c, t, child);
  if (text) textBox(w, c, text, 0, useDefault);
  w.numSpContainers++;
}

void textShape(Writer& w, Rec* parent, thing* t, bool child, bool useDefault) {
  Rec* c = container(parent, 0xF004);
  sp(c, 202, w.newSpId(), child ? 0x202 : 0x200);
  Opt opt;
  const int r = t->attr.w[TA_ANGLE];
  const bool vertical = r == 2700000;
  // A text turned by exactly 270 degrees is written through property 136 instead of as a rotation;
  // other angles go through fixed16.
  if (r && !vertical) opt.add(4, fixed16(r));
  opt.add(128, w.newTxid());
  for (uint16_t id : {129, 130, 131, 132}) {
    const int margin = t->attr.w[TA_MARGIN0 + (id - 129)];
    // A margin that is unset or not positive is written as an explicit 0 rather than left out,
    // which would leave the choice to the reader's default.
    opt.add(id, taIsSet(t->attr, TA_MARGIN0 + (id - 129)) && margin > 0 ? emu(margin) : 0);
  }
  if (t->npaths != 1) opt.add(133, 2);
  if (vertical) opt.add(136, 1);
  opt.add(191, 0x2002);
  const ThingAttr& a = t->attr;
  int fg = a.w[TA_FILL_FG], bg = a.w[TA_FILL_BG];
  const int fk = a.w[TA_FILL_TYPE], fid = a.w[TA_FILL_PAT];
  if (w.transparentFill(fk, fid, fg, bg) || w.solidFill(fk, fid, fg, bg) || w.patternFill(fk, fid, fg, bg)) {
    w.fillColor(fk, fid, &fg, &bg);
    opt.add(385, w.shapeColor(fg, false));
    opt.add(387, w.shapeColor(bg, false));
  }
  opt.add(447, 0x100000);
  int lfg = a.w[TA_LINE_FG], lbg = a.w[TA_LINE_BG];
  const int lk = a.w[TA_LINE_TYPE], lid = a.w[TA_LINE_PAT];
  if (w.transparentFill(lk, lid, lfg, lbg) || w.solidFill(lk, lid, lfg, lbg) || w.patternFill(lk, lid, lfg, lbg)) {
    w.fillColor(lk, lid, &lfg, &lbg);
    opt.add(448, w.shapeColor(lfg, false));
  }
  opt.add(511, 0x80000);
  opt.add(513, w.shapeColor(a.w[TA_SHADOW_COLOR], useDefault));
  optRecord(c, opt);
  anchor(w, c, t, child);
  textBox(w, c, t, 0, useDefault);
  w.numSpContainers++;
}

// Writes a group as a nested container whose first shape stands for the group itself, then walks
// the members as children.
void groupShape(Writer& w, Rec* parent, thing* t, bool child, bool useDefault, int layout) {
  Rec* g = container(parent, 0xF003);
  Rec* c = container(g, 0xF004);
  Bytes box;
  // The group's inner coordinate box is its own extent in page units, the same box its anchor
  // gets, so children keep their page coordinates without scaling.
  const Extent& e = t->extent;
  const Point o = pageCorner(w.ge);
  for (int v : {convertCoord(e.left - o.x), convertCoord(e.top - o.y), convertCoord(e.right - o.x),
                convertCoord(e.bottom - o.y)})
    put32(box, uint32_t(v));
  atom(c, 0xF009, 1, 0, std::move(box));
  sp(c, 0, w.newSpId(), child ? 0x203 : 0x201);
  anchor(w, c, t, child);
  Opt opt;
  thingProperties(w, t, useDefault, opt);
  optRecord(c, opt);
  w.numSpContainers++;
  // Placeholders are turned off and no counters passed, so a TEMPLATE inside a group is left out.
  shapeWalk(w, g, t, false, true, useDefault, layout, nullptr, nullptr);
}

// Writes a slide placeholder tied to its counterpart on the main master. Its text is either
// written in place or given as a number pointing at text held outside the drawing.
void placeholderShape(Writer& w, Rec* parent, thing* t, int layout, int position, int* textIndex) {
  const int id = placeholderId(w.ge, layout, t);
  thing* text = slotOf(t)->part;
  if (text && text->kind != TEXTBOX && text->kind != STXTBOX) text = nullptr;
  Rec* c = container(parent, 0xF004);
  sp(c, 1, w.newSpId(), 0x220);
  Opt opt;
  opt.add(128, w.newTxid());
  // For these four ids the part's text is not used: they get their own box with a fixed text type
  // and do not take a text number.
  const bool empty = id >= 19 && id <= 22;
  if (!empty && text) {
    if (textWraps(w.ge, text)) opt.add(133, 2);
    for (uint16_t p : {129, 130, 131, 132}) opt.add(p, 0);
    if (const uint32_t v = anchorText(text)) opt.add(135, v);
    opt.add(447, 0x10000);
    opt.add(511, 0x10000);
    // The first placeholder follows the master's title and later ones its body text. Both ids are
    // set by buildMainMasterDrawing, which therefore has to run before the slides.
    opt.add(769, position == 0 ? w.masterTitleId : w.masterTextId);
  } else {
    opt.add(447, 0x10001);
    opt.add(511, 0x10001);
    opt.add(769, w.masterTextId);
  }
  optRecord(c, opt);
  int16_t a[4];
  anchorOf(w.ge, t, a);
  clientAnchor(c, a);
  placeholderAtom(c, pptLayout(w.ge, w.currentSlide) == 16 ? -1 : position, id, 0);
  if (empty) {
    Rec* box = container(c, 0xF00D);
    atom(box, 3999, 0, 0, textHeader(7));
    atom(box, 4010, 0, 0, words({1, 1, 0}));
  } else if (slotOf(t)->flags & 1) {
    if (text) textBox(w, c, text, id, false);
  } else {
    Rec* box = container(c, 0xF00D);
    // The number is the count of text placeholders before this one on the slide.
    atom(box, 3998, 0, 0, words({uint32_t(*textIndex)}));
  }
  // Advances for placeholders with text written in place too, so that later references keep their
  // numbers.
  if (!empty) ++*textIndex;
  w.numSpContainers++;
}

// Writes a group's members in order, which is also their stacking order. Kinds not named here are
// passed over, and the position advances for each placeholder written.
void shapeWalk(Writer& w, Rec* parent, thing* group, bool placeholders, bool child, bool useDefault, int layout,
               int* position, int* textIndex) {
  GroupData* g = groupOf(group);
  if (!g) return;
  for (int i = 0; i < g->count; i++) {
    thing* t = g->members[i];
    if (!t) continue;
    switch (t->kind) {
      case TEXTBOX: textShape(w, parent, t, child, useDefault); break;
      case IMAGE: case POLYLINE: case STROKE: case LINE: case RECTANGLE: case ELLIPSE: case INSET:
        ordinaryShape(w, parent, t, child, useDefault);
        break;
      case GROUP: groupShape(w, parent, t, child, useDefault, layout); break;
      case TEMPLATE:
        if (placeholders && position) placeholderShape(w, parent, t, layout, (*position)++, textIndex);
        break;
      default: break;
    }
  }
}

// Makes the drawing's outermost group with its own empty shape, and returns the group as the
// parent for the rest. The shape takes an id but is not added to numSpContainers.
Rec* patriarch(Writer& w, Rec* dg) {
  Rec* g = container(dg, 0xF003);
  Rec* c = container(g, 0xF004);
  atom(c, 0xF009, 1, 0, words({0, 0, 0, 0}));
  sp(c, 0, w.newSpId(), 0x005);
  return g;
}

// Opens a drawing with an atom of two zeros, which drawingEnd fills in once the shapes are known.
// The pointer stays in dgRecs for finishDrawingGroup.
Rec* drawingStart(Writer& w, Rec* parent) {
  Rec* dg = container(parent, 0xF002);
  Rec* a = atom(dg, 0xF008, 0, uint16_t(w.newDgId()), words({0, 0}));
  w.dgRecs.push_back(a);
  return dg;
}

// Counts shape containers at all depths, group shapes included.
uint32_t countSp(const Rec& r) {
  uint32_t n = r.type == 0xF004 ? 1 : 0;
  for (auto& c : r.children) n += countSp(*c);
  return n;
}

// Relies on drawingStart's atom being the first child; counting starts behind it. The builders
// call background afterwards, so that shape is not in the count, and the last id is put one higher
// to allow for it.
void drawingEnd(Writer& w, Rec* dg) {
  uint32_t n = 0;
  for (size_t i = 1; i < dg->children.size(); i++) n += countSp(*dg->children[i]);
  Bytes& d = dg->children[0]->data;
  d.clear();
  put32(d, n);
  put32(d, w.lastSpId + 1);
}

// Page -1 is the main master, a number from 0 a slide, and -2 the notes and handouts, which get a
// fixed white fill instead of the document's background.
void background(Writer& w, Rec* dg, int page) {
  Rec* c = container(dg, 0xF004);
  sp(c, 1, w.newSpId(), 0xC00);
  Opt opt;
  if (page == -2) {
    for (auto [id, v] : std::initializer_list<std::pair<uint16_t, uint32_t>>{
             {385, 0xFFFFFF}, {403, 6864350}, {404, 9150350}, {447, 0x120012}, {511, 0x80000}, {772, 9}, {831, 0x10001}})
      opt.add(id, v);
  } else {
    int32_t b[4];
    w.backgroundAttr(page, b);
    int fg = b[2], bg = b[3];
    const bool pattern = w.patternFill(b[1], b[0], fg, bg);
    // A picture fill is tested before a pattern, so it decides the fill type if both tests hold.
    if (w.imageFill(b[1], b[0], fg, bg)) opt.add(384, 3);
    else if (pattern) opt.add(384, 1);
    if (w.transparentFill(b[1], b[0], fg, bg) || w.solidFill(b[1], b[0], fg, bg) || pattern) {
      w.fillColor(b[1], b[0], &fg, &bg);
      opt.add(385, w.shapeColor(fg, false));
      opt.add(387, w.shapeColor(bg, false));
    }
    const int blip = pattern ? patternBlipNumber(w, b[1], b[0]) : imageFillBlip(w, b[1], b[0]);
    if (blip >= 0) {
      const std::u16string name = fillBlipName(w.ge, b[1], b[0]);
      opt.add(0x4186, uint32_t(blip + 1));
      opt.add(0xC187, uint32_t(name.size() * 2));
      for (char16_t ch : name) put16(opt.complex, ch);
    }
    opt.add(403, 6864350);
    opt.add(404, 9150350);
    opt.add(447, 0x1F001E);
    opt.add(511, 0x80000);
    opt.add(772, 9);
    opt.add(831, 0x10001);
  }
  optRecord(c, opt);
}

// A master placeholder with its text.
Rec* masterShape(Writer& w, Rec* parent, const Opt& opt, const int16_t a[4], int position, int id, int size,
                 uint32_t* remember) {
  Rec* c = container(parent, 0xF004);
  const uint32_t spid = w.newSpId();
  // The master's title, body and notes shapes keep their ids in the Writer this way, for property
  // 769 of the placeholders that follow them.
  if (remember) *remember = spid;
  sp(c, 1, spid, 0xA00);
  optRecord(c, opt);
  clientAnchor(c, a);
  placeholderAtom(c, position, id, size);
  w.numSpContainers++;
  return c;
}

// Each call takes a new text id for property 128, so every master shape needs its own table.
Opt masterObjectsOpt(Writer& w) {
  Opt o;
  for (auto [id, v] : std::initializer_list<std::pair<uint16_t, uint32_t>>{
           {127, 0x10001}, {128, 0}, {385, 0x8000004}, {387, 0x8000000}, {447, 0x110001}, {448, 0x8000001},
           {511, 0x90001}, {513, 0x8000002}})
    o.add(id, id == 128 ? w.newTxid() : v);
  return o;
}

// Writes fixed text with its paragraph lengths. Title text is one run; otherwise each line is a
// paragraph one level deeper than the last. "Ab\nCde" gives length 3 at level 0 and length 4 at
// level 1, together the 6 characters and the final paragraph end.
void fixedText(Rec* box, int type, const std::string& text) {
  atom(box, 3999, 0, 0, textHeader(type));
  std::string s = text;
  for (char& ch : s)
    if (ch == '\n') ch = '\r';
  atom(box, 4008, 0, 0, Bytes(s.begin(), s.end()));
  if (type == 0) {
    Bytes b;
    put32(b, uint32_t(s.size() + 1));
    put16(b, 0);
    atom(box, 4002, 0, 0, std::move(b));
  } else {
    Bytes b;
    int line = 0;
    size_t start = 0;
    // The loop goes one step past the end so that the last line, which has no return after it,
    // gets its run too.
    for (size_t i = 0; i <= s.size(); i++)
      if (i == s.size() || s[i] == '\r') {
        put32(b, uint32_t(i - start + 1));
        put16(b, uint32_t(line++));
        start = i + 1;
      }
    atom(box, 4002, 0, 0, std::move(b));
  }
}

// The date, header, footer and slide-number placeholders of one header/footer set.
void fieldPlaceholders(Writer& w, Rec* parent, const HdrFtrPage* record, bool top, bool narrow, bool footerAsFooter,
                       int* position) {
  const HeaderFooterInfo h = headerFooterInfo(record);
  struct Item {
    bool present;
    int kind, id, size, slot;
    uint16_t field;
    std::string text;
  };
  // The text field becomes a footer just when the caller allows it and the record has footer text;
  // otherwise it is written as a header with another id and field record.
  const bool footer = footerAsFooter && h.footerText;
  const Item items[] = {
      {(h.flags & 0x3) != 0 || (h.flags & 0x4) != 0, 0, 7, top ? 0 : 1, h.dateSlot, 4088, h.userDate},
      {(h.flags & 0x30) != 0, 1, footer ? 9 : 10, 2, h.textSlot, uint16_t(footer ? 4090 : 4089),
       h.footer.empty() ? h.header : h.footer},
      {(h.flags & 0x8) != 0, 2, 8, 2, h.numberSlot, 4056, "*"},
  };
  for (const Item& it : items) {
    if (!it.present) continue;
    int16_t a[4];
    // Header placeholders stand at the top whichever set they come from.
    placeholderAnchor(it.kind, top || it.id == 10, narrow, it.slot < 0 ? 0 : it.slot, a);
    // The position advances for fields that are present, so the numbers stay consecutive when some
    // are missing.
    Rec* c = masterShape(w, parent, masterObjectsOpt(w), a, (*position)++, it.id, it.size, nullptr);
    Rec* box = container(c, 0xF00D);
    atom(box, 3999, 0, 0, textHeader(4));
    const std::string star = "*";
    atom(box, 4008, 0, 0, Bytes(star.begin(), star.end()));
    Bytes runs;
    // Each run covers 2 characters: the asterisk that holds the field's place and the paragraph
    // end.
    put32(runs, 2);
    put16(runs, 0);
    put32(runs, 0x800);
    put16(runs, uint32_t(it.slot < 0 ? 0 : it.slot));
    put32(runs, 2);
    put32(runs, 0);
    atom(box, 4001, 0, 0, std::move(runs));
    atom(box, it.field, 0, 0, words({0}));
  }
}

// One set of a header/footer record: its header part at the top of the page or its
// footer part at the bottom.
void fieldSet(Writer& w, Rec* parent, const HdrFtrPage* record, bool header, bool narrow, bool footerAsFooter,
              int* position) {
  if (!record) return;
  // Works on a copy, so that clearing the other part's count does not touch the document's record.
  HdrFtrPage part = *record;
  if (header) part.footerCount = 0;
  else part.headerCount = 0;
  fieldPlaceholders(w, parent, &part, header, narrow, footerAsFooter, position);
}

// Goes through two pointers, and null at either level gives null, which fieldSet accepts as
// nothing to write.
const HdrFtrPage* printRecord(GePrintInfo** print) { return print && *print ? &(*print)->hdrFtr.pages[0] : nullptr; }

}  // namespace

// Starts the drawing group with the blip list and the default properties. It clears the shape
// count and the drawing list, so it must come before the first drawing; the empty atom is filled
// by finishDrawingGroup.
int buildDrawingGroup(Writer& w, Rec* parent) {
  Rec* dgg = container(parent, 0xF000);
  atom(dgg, 0xF006, 0, 0);
  w.numSpContainers = 0;
  w.dgRecs.clear();
  std::vector<const FillEntry*> bses;
  // The tables go in the order buildPictures numbered them, which puts blip number n at place n of
  // this list. Changing either order alone would make shapes show each other's pictures.
  for (auto* table : {&w.builtinFills, &w.grayFills, &w.userFills})
    for (const FillEntry& e : *table)
      if (e.blipNumber >= 0) bses.push_back(&e);
  const size_t patterns = bses.size();
  for (const FillEntry& e : w.images)
    if (e.blipNumber >= 0) bses.push_back(&e);
  if (!bses.empty()) {
    Rec* store = container(dgg, 0xF001, uint16_t(bses.size()));
    for (size_t i = 0; i < bses.size(); i++) {
      const FillEntry& e = *bses[i];
      // Patterns come first in the list, so the place alone tells whether an entry is a bitmap or
      // a JPEG.
      const uint8_t kind = i < patterns ? 7 : 5;
      Bytes b;
      put8(b, kind);
      put8(b, kind);
      b.insert(b.end(), e.uid, e.uid + 16);
      put16(b, 0xFF);
      put32(b, uint32_t(e.blipBytes));
      put32(b, uint32_t(e.useCount));
      put32(b, uint32_t(e.streamOffset));
      for (int k = 0; k < 4; k++) put8(b, 0);
      atom(store, 0xF007, 2, kind, std::move(b));
    }
  }
  Opt o;
  for (auto [id, v] : std::initializer_list<std::pair<uint16_t, uint32_t>>{
           {385, 0x8000004}, {387, 0x8000000}, {447, 0x100010}, {448, 0x8000001}, {511, 0x80008}, {513, 0x8000002}})
    o.add(id, v);
  optRecord(dgg, o);
  atom(dgg, 0xF11E, 0, 4, words({0x08000004, 0x08000001, 0x08000002, 0x100000F7}));
  return 0;
}

// Completes the drawing group once every drawing is made.
void finishDrawingGroup(Writer& w, Rec* root) {
  Rec* dgg = nullptr;
  // Searches depth first for the atom that buildDrawingGroup left empty; children are pushed in
  // reverse so that the first is looked at first. Without one nothing is written.
  std::vector<Rec*> stack{root};
  while (!stack.empty() && !dgg) {
    Rec* r = stack.back();
    stack.pop_back();
    if (r->type == 0xF006) dgg = r;
    for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) stack.push_back(it->get());
  }
  if (!dgg) return;
  Bytes& d = dgg->data;
  d.clear();
  put32(d, w.newSpId());
  put32(d, uint32_t(w.dgRecs.size() + 1));
  put32(d, w.numSpContainers);
  put32(d, w.lastDgId);
  for (Rec* a : w.dgRecs) {
    put32(d, a->instance());
    // Reads back, lowest byte first, the shape count that drawingEnd stored; a count of 4 is
    // written as 5 to take in the background shape.
    const uint32_t count = a->data.size() >= 4 ? uint32_t(a->data[0] | a->data[1] << 8 | a->data[2] << 16 | a->data[3] << 24) : 0;
    put32(d, count + 1);
  }
}

// Builds the main master: header fields, title, body, footer fields, then the master's own shapes.
// One position counter runs through all the placeholders, so the order here sets their numbers.
void buildMainMasterDrawing(Writer& w, Rec* parent) {
  GE* ge = w.ge;
  Rec* dg = drawingStart(w, parent);
  Rec* g = patriarch(w, dg);
  const bool narrow = !(ge->hdrFtr.flags & 0x10);
  int position = 0;
  fieldSet(w, g, &ge->hdrFtr.pages[0], true, narrow, false, &position);
  const Template* t = ge->tmpl;
  const Point o = pageCorner(ge);
  const int ox = o.x, oy = o.y;
  auto rect = [&](Extent e, int16_t a[4]) {
    a[0] = int16_t(convertCoord(e.top - oy)), a[1] = int16_t(convertCoord(e.left - ox));
    a[2] = int16_t(convertCoord(e.right - ox)), a[3] = int16_t(convertCoord(e.bottom - oy));
  };
  int16_t a[4];
  // Without a template a fixed frame is used; the page corner is added because the lambda takes it
  // off again, leaving 750 as the left edge before conversion.
  rect(t ? t->slideExt[0] : Extent{ox + 750, oy + 670, ox + 9250, oy + 1910}, a);
  Opt titleOpt = masterObjectsOpt(w);
  Rec* title = masterShape(w, g, titleOpt, a, position++, 1, 0, &w.masterTitleId);
  fixedText(container(title, 0xF00D), 0, XLT("Click to edit Master title style"));
  rect(t ? t->slideExt[1] : Extent{ox + 750, oy + 2170, ox + 9250, oy + 6670}, a);
  Rec* body = masterShape(w, g, masterObjectsOpt(w), a, position++, 2, 2, &w.masterTextId);
  fixedText(container(body, 0xF00D), 1,
            XLT("Click to edit Master text styles\nSecond level\nThird level\nFourth level\nFifth level"));
  fieldSet(w, g, &ge->hdrFtr.pages[0], false, narrow, true, &position);
  // Placeholders are switched off in this walk, since the title and body have just been written
  // from their frames.
  if (t) shapeWalk(w, g, &ge->tmpl->masters[0].group, false, false, false, 0, nullptr, nullptr);
  drawingEnd(w, dg);
  background(w, dg, -1);
}

void buildSlideDrawing(Writer& w, Rec* parent, int page) {
  Rec* dg = drawingStart(w, parent);
  Page& p = w.ge->pages[page];
  // If the scan does not accept the page's kinds, the shapes are left out as a whole, but the
  // drawing still gets its count and its background.
  const bool known = scanKinds(&p.group, [](int kind) {
    switch (kind) {
      case TEXTBOX: case IMAGE: case POLYLINE: case STROKE: case LINE: case RECTANGLE: case ELLIPSE: case INSET:
      case TEMPLATE: return true;
      default: return false;
    }
  });
  if (known) {
    Rec* g = patriarch(w, dg);
    // Both counters start again on each slide, as positions and text numbers are per slide.
    int position = 0, textIndex = 0;
    shapeWalk(w, g, &p.group, true, false, false, p.layoutId[0], &position, &textIndex);
  }
  drawingEnd(w, dg);
  background(w, dg, page);
}

// Builds either the notes master or one page's notes. The master must come first, because it sets
// the two ids that the page's image and body placeholders follow.
void buildNotesDrawing(Writer& w, Rec* parent, thing* notes, bool master) {
  Rec* dg = drawingStart(w, parent);
  Rec* g = patriarch(w, dg);
  int position = 0;
  // Both are in the anchor order top, left, right, bottom: the slide image is 2880 wide and 2160
  // high.
  const int16_t image[4] = {432, 720, 3600, 2592}, bodyAnchor[4] = {2736, 576, 3744, 5328};
  const HdrFtrPage* record = master ? printRecord(w.ge->notesPrint) : nullptr;
  const bool narrow = master && w.ge->tmpl && !(w.ge->tmpl->masters[3].pageFlags & 0x10);
  if (master) {
    fieldSet(w, g, record, true, narrow, false, &position);
    Opt imageOpt;
    for (auto [id, v] : std::initializer_list<std::pair<uint16_t, uint32_t>>{
             {127, 0x40004}, {135, 1}, {383, 0x10000}, {447, 0x110011}, {511, 0x90008}, {575, 0x10001}})
      imageOpt.add(id, v);
    masterShape(w, g, imageOpt, image, position++, 5, 0, &w.masterNotesImageId);
    Rec* body = masterShape(w, g, masterObjectsOpt(w), bodyAnchor, position++, 6, 2, &w.masterNotesBodyId);
    fixedText(container(body, 0xF00D), 2,
              XLT("Click to edit Master text styles\nSecond level\nThird level\nFourth level\nFifth level"));
    fieldSet(w, g, record, false, narrow, false, &position);
  } else if (GroupData* d = groupOf(notes)) {
    for (int i = 0; i < d->count; i++) {
      thing* t = d->members[i];
      if (!t) continue;
      if (t->kind == TEMPLATE) {
        const int role = slotOf(t)->placeholderKind;
        thing* text = slotOf(t)->part;
        const bool body = role == 6 && text && (text->kind == TEXTBOX || text->kind == STXTBOX);
        // Just the slide image, role 5, and a body with a real text box, role 6, are written;
        // other placeholders of the notes page are passed over.
        if (role != 5 && !body) continue;
        Rec* c = container(g, 0xF004);
        sp(c, 1, w.newSpId(), 0x220);
        Opt o;
        if (body) o.add(128, w.newTxid());
        o.add(447, 0x10001);
        o.add(511, 0x10001);
        o.add(769, body ? w.masterNotesBodyId : w.masterNotesImageId);
        optRecord(c, o);
        clientAnchor(c, body ? bodyAnchor : image);
        placeholderAtom(c, position++, body ? 12 : 11, 0);
        if (body) {
          Rec* box = container(c, 0xF00D);
          atom(box, 3999, 0, 0, textHeader(2));
          textAtoms(w, box, text, false, false, true, false, false, true);
        }
        w.numSpContainers++;
      } else if (t->kind == TEXTBOX) {
        textShape(w, g, t, false, true);
      } else if (t->kind == GROUP) {
        groupShape(w, g, t, false, true, 0);
      } else if (t->kind == IMAGE || t->kind == POLYLINE || t->kind == STROKE || t->kind == LINE ||
                 t->kind == RECTANGLE || t->kind == ELLIPSE || t->kind == INSET) {
        ordinaryShape(w, g, t, false, true);
      }
    }
  }
  drawingEnd(w, dg);
  background(w, dg, -2);
}

// A handout has nothing but its header and footer fields, so a missing print record leaves an
// empty group with a background.
void buildHandoutDrawing(Writer& w, Rec* parent) {
  Rec* dg = drawingStart(w, parent);
  Rec* g = patriarch(w, dg);
  const HdrFtrPage* record = printRecord(w.ge->handoutPrint);
  const bool narrow = w.ge->tmpl && !(w.ge->tmpl->masters[1].pageFlags & 0x10);
  int position = 0;
  fieldSet(w, g, record, true, narrow, false, &position);
  fieldSet(w, g, record, false, narrow, false, &position);
  drawingEnd(w, dg);
  background(w, dg, -2);
}

// Joins the characters of a box's TEXT children in order, one byte each, with nothing between
// them. Other children and runs without characters add nothing, and a box without data gives an
// empty string.
std::string stringOfText(thing* text) {
  std::string s;
  auto* box = static_cast<TextboxData*>(text->data);
  if (!box) return s;
  for (int i = 0; i < box->childCount; i++) {
    thing* run = box->children[i];
    if (!run || run->kind != TEXT) continue;
    const auto* d = static_cast<const TextData*>(run->data);
    for (int k = 0; d && d->chars && k < d->length; k++) s += char(uint8_t(d->chars[k]));
  }
  return s;
}

}  // namespace ppt
