// The revision-3.11 graphics text document: its sections, in the order the older
// readers expect them, and its object records. Only the picture the caller names is
// written, every coordinate counted from the drawing origin, and each attribute
// only where it differs from the remembered one.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "afileinfo.h"
#include "agwrite.h"
#include "cmaps.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgvocab.h"
#include "kgwrite.h"
#include "setpxval.h"

namespace {

std::string num(int64_t v) { return std::to_string(v); }

void put(GE* ge, CvtState* st, const std::string& s) { kgPut(ge, st, s); }

// Text that stays on the open line, counted into the column.
void item(GE* ge, CvtState* st, const std::string& s) {
  put(ge, st, s);
  st->column += int(s.size());
}

// The limit itself still fits; the line breaks once the column has passed it. The result tells
// ag31OutAttrs that a line was ended.
bool wrapped(GE* ge, CvtState* st) {
  if (st->column <= kKgLineLimit) return false;
  put(ge, st, "\n");
  st->column = 0;
  return true;
}

// The parameters are 64 bits wide, so the subtraction is done wide too. With the origin at 60250,
// 59000, the point 61250, 59500 is written as 1000, 500.
std::string pagePoint(GE* ge, int64_t x, int64_t y) { return kgPoint(x - ge->pageOriginX, y - ge->pageOriginY); }

// Null means the value has no word in the table; the caller then writes the number instead.
const char* wordOf(const char* const* table, int n, int32_t v) { return v >= 0 && v < n ? table[v] : nullptr; }

// --- Points ---------------------------------------------------------------------------

// "POINTS" breaks before a point once the line is past the limit, "CONTROL_PTS" after.
void points(GE* ge, CvtState* st, const Point* pts, int n) {
  // An empty list writes nothing, not even the keyword, so outline can call this and controls for
  // a path without testing either count.
  if (n <= 0 || !pts) return;
  put(ge, st, " POINTS ");
  // 8 is the length of " POINTS ", which was written without being counted.
  st->column = 8;
  for (int i = 0; i < n; i++) {
    if (st->column > kKgLineLimit) {
      put(ge, st, "\n        ");
      // On a continuation line the count starts after the indent, so the column measures the
      // points alone.
      st->column = 0;
    }
    item(ge, st, pagePoint(ge, pts[i].x, pts[i].y));
  }
  mlOutEndLine(ge, st);
}

void controls(GE* ge, CvtState* st, const Point* pts, int n) {
  if (n <= 0 || !pts) return;
  put(ge, st, " CONTROL_PTS ");
  // 13 is the length of " CONTROL_PTS ", counted for the same reason as in points.
  st->column = 13;
  for (int i = 0; i < n; i++) {
    item(ge, st, pagePoint(ge, pts[i].x, pts[i].y));
    if (st->column > kKgLineLimit) {
      put(ge, st, "\n                ");
      st->column = 0;
    }
  }
  mlOutEndLine(ge, st);
}

// One OUTLINE heads all the paths. Within it a path is its points followed by its control points,
// and either part drops out when empty, so a new path shows as another POINTS or CONTROL_PTS line.
void outline(GE* ge, CvtState* st, const path* paths, int n) {
  if (n <= 0 || !paths) return;
  put(ge, st, " OUTLINE\n");
  st->column = 0;
  for (int i = 0; i < n; i++) {
    points(ge, st, paths[i].pts, paths[i].npts);
    controls(ge, st, paths[i].ctl, paths[i].nctl);
  }
}

// The single-path counterpart of outline, used for an image's corners and a text box's bounder.
// One of the two lists is enough for the TRANS heading to appear.
void transform(GE* ge, CvtState* st, const path& p) {
  if (p.npts <= 0 && p.nctl <= 0) return;
  put(ge, st, " TRANS\n");
  st->column = 0;
  points(ge, st, p.pts, p.npts);
  controls(ge, st, p.ctl, p.nctl);
}

// --- Object records -------------------------------------------------------------------

void ag31OutLayer(GE* ge, CvtState* st, int layer) {
  // The wrap comes before the comparison, so an overlong line is closed even when the layer is
  // unchanged.
  wrapped(ge, st);
  if (layer == st->curLayer) return;
  // No line end is written, so the next statement follows on the same line unless the caller
  // closes it. Objects on layers 2, 2 and 5 write LAYERS 2, nothing, then LAYERS 5, if another
  // layer was current before them.
  item(ge, st, " LAYERS " + num(layer));
  st->curLayer = layer;
}

void comments(GE* ge, CvtState* st, const thing* t) {
  // The tag word counts when bit 0x20 of set[6] is on. The index is then checked against the tag
  // table, since a stale or negative one would read outside it.
  if (!(t->attr.set[6] & 0x20)) return;
  const int index = t->attr.w[TA_TAG];
  if (index < 0 || index >= ge->tagCount || !ge->tags[index].texts) return;
  // The list ends with a null pointer. A line begins with its own line break, so a comment starts
  // on a fresh line whatever is open, and the record header's leading break ends the last one.
  for (char** line = ge->tags[index].texts; *line; ++line) put(ge, st, std::string("\n#") + *line);
}

void ag31OutObjHdr(GE* ge, CvtState* st, const thing* t) {
  // Comments must come before the record's keyword, so that they stand ahead of the object they
  // belong to.
  comments(ge, st, t);
  // A chart's group is announced by its chart number; the older readers then read
  // the group's own record, which ends as every group's does.
  if (t->kind == GROUP && t->chartRef > 0) put(ge, st, "\nCHART " + num(t->chartRef - 1) + " ");
  // The kind indexes the name table unchecked. That holds because ag31OutPart turns away kinds of
  // 0 or less and those from REGULAR_POLY up before it or textBox gets here.
  put(ge, st, std::string("\n") + pnm[t->kind] + " ");
  // The attribute counts callbacks from 1, with 0 for none, and the document counts from 0: a
  // value of 3 writes CBACK 2. The chart number above is shifted the same way.
  if (t->attr.w[TA_CBACK] > 0) put(ge, st, "\nCBACK " + num(t->attr.w[TA_CBACK] - 1) + " ");
  if (t->flags[0] & F0_HIDDEN) put(ge, st, "HIDDEN ");
  if (t->flags[0] & F0_FIXED) put(ge, st, "FIXED");
  put(ge, st, "\n");
  st->column = 0;
  const Extent& e = t->extent;
  // A text box with no width and no height is placed by a single point; the same extent on another
  // kind still gets ORIGIN and CORNER.
  if (t->kind == TEXTBOX && e.left == e.right && e.top == e.bottom) {
    put(ge, st, " POSITION " + pagePoint(ge, e.left, e.top) + "\n");
  } else {
    // The extent's sides may be stored in either order. Left 500 and right 200 give 200 for ORIGIN
    // and 500 for CORNER, before the drawing origin is taken off.
    put(ge, st, " ORIGIN " + pagePoint(ge, std::min(e.left, e.right), std::min(e.top, e.bottom)) + " CORNER " +
                    pagePoint(ge, std::max(e.left, e.right), std::max(e.top, e.bottom)) + "\n");
  }
}

// A remembered value pair or single value: written when it differs.
bool changed(const int32_t* values, int32_t* remembered, int n) {
  // A difference in one value copies and reports the whole set, so a pair is written complete. A
  // true result means the remembered state has already moved on, so the caller must write the
  // values or the two will disagree.
  if (std::equal(values, values + n, remembered)) return false;
  std::copy(values, values + n, remembered);
  return true;
}

void rectangle(GE* ge, CvtState* st, thing* t) {
  // A rectangle without data has its outline alone, and the remembered radius, corner and position
  // values stay as the previous rectangle left them.
  if (const auto* r = static_cast<const RectData*>(t->data)) {
    const int32_t radius[2] = {r->radiusX, r->radiusY}, position[2] = {r->posX, r->posY};
    if (changed(radius, st->xyRadius, 2)) put(ge, st, " XYRAD " + num(radius[0]) + " " + num(radius[1]) + "\n");
    if (changed(&r->scaleCorners, &st->scaleCorners, 1)) put(ge, st, " SCALE_CORNERS " + num(r->scaleCorners) + "\n");
    if (changed(position, st->position, 2)) put(ge, st, " POSITION " + num(position[0]) + " " + num(position[1]) + "\n");
  }
  outline(ge, st, t->paths, t->npaths);
}

void ellipse(GE* ge, CvtState* st, thing* t) {
  st->column = 0;
  outline(ge, st, t->paths, t->npaths);
  // The three items are independent and share one line, which mlOutEndLine closes. They follow the
  // outline because its lines would otherwise run into them.
  if (const auto* e = static_cast<const EllData*>(t->data)) {
    if (changed(&e->startAngle, &st->startAngle, 1)) item(ge, st, " START_ANGLE " + num(e->startAngle));
    if (changed(&e->endAngle, &st->endAngle, 1)) item(ge, st, " END_ANGLE " + num(e->endAngle));
    if (changed(&e->sides, &st->nSides, 1)) item(ge, st, " NSIDES " + num(e->sides));
  }
  mlOutEndLine(ge, st);
}

void image(GE* ge, CvtState* st, thing* t) {
  auto* img = static_cast<ImageData*>(t->data);
  outline(ge, st, t->paths, t->npaths);
  // The outline does not depend on the image data, so it has been written by the time this
  // returns.
  if (!img) return;
  transform(ge, st, img->corners);
  mlOutEps(ge, st, img);
  std::string line = " WIDTH " + num(img->width) + " HEIGHT " + num(img->height) + " DEPTH " + num(img->depth);
  // The word table starts at 0 and the setting at 1, hence the subtraction. Other settings leave
  // COMPRESSION out.
  if (st->compression == 1 || st->compression == 2) line += std::string(" COMPRESSION ") + cmp[st->compression - 1];
  if (st->encoding != 1) line += std::string(" ENCODING ") + enc[0];
  put(ge, st, line);
  // The size line is still open here; the break is part of the heading passed for the rows.
  // Without pixels the line is closed by the final line end below.
  if (img->pixels) mlOutImageRows(ge, st, "\n DATA ", img->height, img->rowBytes, img->pixels);
  // The mask goes out for images 8 bits deep, and uses its own row length, which need not be that
  // of the pixels.
  if (img->depth == 8 && img->mask) mlOutImageRows(ge, st, "\nMASK ", img->height, img->maskRowBytes, img->mask);
  put(ge, st, "\n");
  st->column = 0;
}

void textBox(GE* ge, CvtState* st, thing* t) {
  // ag31OutPart hands text boxes over before writing anything, so the header, attributes and layer
  // are written here, in the same order it uses for other kinds.
  ag31OutObjHdr(ge, st, t);
  ag31OutAttrs(ge, st, &t->attr, 0);
  ag31OutLayer(ge, st, t->layer);
  auto* box = static_cast<TextboxData*>(t->data);
  if (!box) return;
  const int32_t offset[2] = {box->textOffsetX, box->textOffsetY};
  // The offset is remembered across text boxes: a run of boxes with equal offsets writes TXTXYOFF
  // at most once.
  if (changed(offset, st->txtXYOffset, 2)) {
    put(ge, st, " TXTXYOFF " + num(offset[0]) + " " + num(offset[1]) + "\n");
    st->column = 0;
  }
  outline(ge, st, t->paths, t->npaths);
  transform(ge, st, box->bounder);
  for (int i = 0; box->children && i < box->childCount; i++) {
    thing* s = box->children[i];
    if (!s) continue;
    put(ge, st, " TEXT\n");
    st->column = 0;
    // The texts share the remembered attributes with the box and with each other. A text styled
    // like the one before it therefore writes no attributes, and changing the order of the
    // children changes which ones do.
    ag31OutAttrs(ge, st, &s->attr, 0);
    outline(ge, st, s->paths, s->npaths);
    const auto* text = static_cast<const TextData*>(s->data);
    // An empty text keeps its TEXT line, attributes and outline, and just the string line is left
    // out.
    if (text && text->chars && text->chars[0]) {
      put(ge, st, " ");
      mlOutString(ge, st, text->chars, 0);
      put(ge, st, "\n");
      st->column = 0;
    }
  }
}

// Layers are looked up on the first page, the same page whose list the LAYERS section writes. An
// object whose layer number falls outside that list counts as shown.
bool onHiddenLayer(GE* ge, const thing* t) {
  if (ge->pageCount <= 0 || !ge->pages) return false;
  const Page& first = ge->pages[0];
  // Either of the two low bits hides the layer: flags of 1, 2 or 3 do, 4 does not.
  return t->layer >= 0 && t->layer < first.layerCount && first.layers && (first.layers[t->layer].flags & 3);
}

// --- Sections -------------------------------------------------------------------------

void colormaps(GE* ge, CvtState* st) {
  if (ge->cmapCount == 0 || !ge->cmaps) {
    // With no colour map there is no section to write. The setup call runs here, ahead of session
    // and ag31OutAttrs, which read the maps to limit shadow colours.
    colormapInit(ge);
    return;
  }
  for (int m = 0; m < ge->cmapCount; m++) {
    put(ge, st, "COLORMAP\n");
    for (int i = 0; i < ge->cmaps[m].count; i++) {
      const NamedColor& e = ge->cmaps[m].entries[i];
      mlOutString8(ge, st, e.name);
      put(ge, st, " ");
      // The key holds two fields. Its low 31 bits are the first number, ahead of the four inks,
      // and the top bit becomes the last: 0x80000005 writes 5 first and 1 last.
      put(ge, st, num(e.key & 0x7FFFFFFFu) + " " + num(e.cyan) + " " + num(e.magenta) + " " + num(e.yellow) + " " +
                      num(e.black) + " " + num(e.key >> 31) + "\n");
    }
    put(ge, st, "END COLORMAP\n\n");
  }
}

void faces(GE* ge, CvtState* st) {
  // An empty list writes no section at all, rather than an empty FONT pair.
  if (ge->fontCount <= 0 || !ge->fonts) return;
  put(ge, st, "FONT\n");
  for (int i = 0; i < ge->fontCount; i++) {
    mlOutString8(ge, st, ge->fonts[i]);
    put(ge, st, "\n");
  }
  put(ge, st, "END FONT\n\n");
}

void layers(GE* ge, CvtState* st) {
  if (ge->pageCount <= 0 || !ge->pages || ge->pages[0].layerCount <= 0 || !ge->pages[0].layers) return;
  const Page& p = ge->pages[0];
  put(ge, st, "LAYERS\n");
  for (int i = 0; i < p.layerCount; i++) {
    mlOutString8(ge, st, p.layers[i].name);
    put(ge, st, " ");
    // Bit 1 is written before bit 0: flags of 2 give "1 0" and flags of 1 give "0 1".
    put(ge, st, num((p.layers[i].flags >> 1) & 1) + " " + num(p.layers[i].flags & 1) + "\n");
  }
  put(ge, st, "END LAYERS\n\n");
}

// Named fills are one bit a pixel, rows stored padded to an even byte count, the
// bits in the older readers' order; a solid fill is all ones.
void namedFills(GE* ge, CvtState* st) {
  if (ge->fillCount <= 0 || !ge->fills) return;
  put(ge, st, "FILLNAMES\n");
  for (int i = 0; i < ge->fillCount; i++) {
    const GeNamedFill& f = ge->fills[i];
    const int rowBytes = std::max(0, (f.width + 7) / 8);
    // Odd byte counts are raised by one: a width of 17 takes 3 bytes and is stored as 4, while a
    // width of 12 takes 2 and stays 2.
    const int padded = rowBytes + (rowBytes & 1);
    // The buffer starts as all ones, which is the finished pattern for a fill with a depth above
    // 0. Negative sizes are held at 0 so the product cannot become a huge allocation.
    std::vector<uint8_t> bits(size_t(padded) * size_t(std::max(0, f.height)), 0xFF);
    // Fills of depth 0 or less replace the ones with their own rows, and a missing row becomes
    // zeros.
    if (f.depth <= 0)
      for (int r = 0; r < f.height; r++)
        for (int b = 0; b < padded; b++)
          bits[size_t(r) * size_t(padded) + size_t(b)] = f.rows && f.rows[r] ? BitSpin(f.rows[r][b]) : 0;
    mlOutString8(ge, st, f.name);
    put(ge, st, " ");
    put(ge, st, num(f.height) + " " + num(f.width) + "\n ");
    int column = 0;
    for (int r = 0; r < f.height; r++) {
      // The padding byte is stored but not written; the loop stops at the bytes the width needs.
      for (int b = 0; b < rowBytes; b++) {
        // The return value is added to the column, so the count follows the encoded text and not
        // the bytes put in.
        column += mailOutBit6(ge, bits[size_t(r) * size_t(padded) + size_t(b)], column, st);
        if (column > kKgLineLimit) {
          put(ge, st, "\n ");
          column = 0;
        }
      }
      // Data bytes run from 0 to 255, so -1 cannot be mistaken for one. It is passed at the end of
      // a row, before the next row's first byte.
      column += mailOutBit6(ge, -1, column, st);
    }
    if (column > 0) put(ge, st, "\n");
  }
  put(ge, st, "END FILLNAMES\n\n");
}

void callbacks(GE* ge, CvtState* st) {
  if (ge->callbackCount <= 0 || !ge->callbacks) return;
  // There is no line end here because a MACRO line begins with its own, and so does END CBACK.
  put(ge, st, "CBACK");
  for (int i = 0; i < ge->callbackCount; i++) {
    const GeCallback& c = ge->callbacks[i];
    put(ge, st, "\n MACRO ");
    mlOutString8(ge, st, c.name);
    put(ge, st, " 1 1");
    // The texts end with a null pointer, and a callback without a list simply has none after its
    // name.
    for (char** a = c.texts; a && *a; ++a) {
      put(ge, st, " ");
      mlOutString8(ge, st, *a);
    }
  }
  put(ge, st, "\nEND CBACK\n\n");
}

// Any nonzero value selects entry 1, so a masked flag can be passed without shifting: p.flags & 4
// yields 4 and still reads as on.
const char* onOff(uint32_t v) { return tst[v ? 1 : 0]; }

void session(GE* ge, CvtState* st) {
  const GeSession& s = ge->session;
  const GeCodecFields& c = ge->cvt;
  GePrintInfo& p = ge->printInfo;
  put(ge, st, "SESSION\n");
  const int64_t width = int64_t(s.window.right) - s.window.left, height = int64_t(s.window.bottom) - s.window.top;
  // The width is held to at least 5500. A height of 0 becomes 7500, while any other is raised to
  // at least 5900, so a height of 3000 is written as 5900.
  put(ge, st, " DOCDIMENSIONS " + num(std::max<int64_t>(width, 5500)) + " " +
                  num(height == 0 ? 7500 : std::max<int64_t>(height, 5900)) + "\n");
  if (s.viewByte & 0x80) put(ge, st, " STICKY\n");
  if (s.viewByte & 0x40) put(ge, st, " AUTOGRID\n");
  if (s.viewWord & 0x01) put(ge, st, " RULERON\n");
  if (s.viewWord & 0x08) put(ge, st, " PAGEON 0 0\n");
  if (s.viewWord & 0x04) put(ge, st, " READOUT\n");
  if (s.viewWord & 0x02) put(ge, st, " GRIDS\n");
  const uint32_t fmt = s.imageFormat & 0x18;
  // The two bits map to 3 when both are set, 2 for 0x08 alone and 1 for 0x10 alone. With neither
  // set the line is left out.
  if (fmt) put(ge, st, " IMAGE_FMT " + num(fmt == 0x18 ? 3 : fmt == 0x08 ? 2 : 1) + "\n");
  // The three tested values must all match for the line to be omitted; one that differs writes the
  // complete line.
  if (!(c.dotsPerInch == 1000 && c.gridSpacing == 250 && c.unitSize == 1000))
    put(ge, st, " GRID_DPI " + num(c.dotsPerInch) + " GRID_FACTOR " + num(c.gridSpacing) + " UNITS " + num(c.unitSize) +
                    " " + num(c.unitDigits) + " \"" + (c.unitName ? c.unitName : "") + "\"\n");
  if (!(c.palLineWidths[0] == 27 && c.palLineWidths[1] == 40 && c.palLineWidths[2] == 54))
    put(ge, st, " WIDTH " + num(c.palLineWidths[0]) + " " + num(c.palLineWidths[1]) + " " + num(c.palLineWidths[2]) + "\n");
  // The older readers count the top and bottom margins from the printable area.
  p.margins[1] += 500;
  p.margins[3] += 500;
  // A page with neither width nor height gets a fixed size and position, and its zero point is
  // worked out from the margins: a first margin of 500 gives 60200. One nonzero dimension is
  // enough to use the stored page instead.
  if (p.pageWidth == 0 && p.pageHeight == 0) {
    put(ge, st, " PAGEXY 59750 58000\n PAGEWID 8500  PAGEHYT 11000\n PAGEZEROS " + num(int64_t(p.margins[0]) + 59700) +
                    " " + num(int64_t(p.margins[1]) + 58000) + "\n");
  } else {
    put(ge, st, " PAGEXY " + num(p.pageX) + " " + num(p.pageY) + "\n PAGEWID " + num(p.pageWidth) + "  PAGEHYT " +
                    num(p.pageHeight) + "\n PAGEZEROS " + num(ge->pageOriginX) + " " +
                    num(int64_t(ge->pageOriginY) + 500) + "\n");
  }
  put(ge, st, " PRINTWID " + num(p.paperWidth) + " PRINTHYT " + num(p.paperHeight) +
                  ((p.flags & 0x10) ? " PRINTLAND" : "") + "\n");
  put(ge, st, " PRINTMARG " + num(p.margins[0]) + " " + num(p.margins[1]) + " " + num(p.margins[2]) + " " +
                  num(p.margins[3]) + "\n");
  put(ge, st, std::string(" PRINTMARKS ") + onOff(p.flags & 1) + " " + onOff(p.flags & 2) + " " + onOff(p.flags & 4) + "\n");
  if (p.bleed) put(ge, st, " PRINTBLEED " + num(p.bleed) + " \n");
  const int colours = ge->cmapCount > 0 && ge->cmaps ? ge->cmaps[0].count : 0;
  // The colour must be an entry of the first map. In a map of 16 entries a colour of 20 becomes 0,
  // and without a map the limit is 0, so any positive colour becomes 0.
  if (ge->defAttr.w[TA_SHADOW_COLOR] >= colours) ge->defAttr.w[TA_SHADOW_COLOR] = 0;
  st->column = 0;
  // Writing the defaults also makes them the remembered attributes, which is what the charts,
  // parts and objects after this section are compared with.
  ag31OutAttrs(ge, st, &ge->defAttr, 0);
  ag31OutLayer(ge, st, ge->curLayer);
  // The layer statement leaves its line open, and END SESSION must start a new one.
  mlOutEndLine(ge, st);
  put(ge, st, "END SESSION\n\n");
}

void palette(GE* ge, CvtState* st) {
  if (ge->udoCount <= 0 || !ge->udos) return;
  for (int i = 0; i < ge->udoCount; i++) {
    put(ge, st, "PART ");
    // The name stays on the PART line; the record written after it starts with its own line break.
    mlOutString(ge, st, ge->udos[i].name, 0);
    ag31OutPart(ge, st, ge->udos[i].obj);
  }
  put(ge, st, "\n");
}

void picture(GE* ge, CvtState* st, thing* pict) {
  put(ge, st, "PICTURE");
  const auto* g = geMembers(pict);
  // A missing picture, one of kind 0 and a group with no members all give the same empty PICTURE
  // pair.
  if (!pict || pict->kind == 0 || (pict->kind == GROUP && (!g || g->count == 0))) {
    put(ge, st, "\nEND PICTURE\n\n");
    return;
  }
  if (g) {
    // The outer group is not written as a GROUP record. Its members stand directly in the picture,
    // and groups inside it do get records of their own.
    for (int i = 0; i < g->count; i++) ag31OutPart(ge, st, g->members[i]);
  } else {
    ag31OutPart(ge, st, pict);
  }
  put(ge, st, "END PICTURE\n\n");
  st->column = 0;
}

// Carries the chosen picture through the untyped context pointer that kgWriteOut hands to
// document.
struct Job {
  thing* picture;
};

void document(GE* ge, CvtState* st, void* context) {
  thing* pict = static_cast<Job*>(context)->picture;
  InitTokens();
  put(ge, st, "*START GRAPHICS VERSION=311 ENCODING=7BIT\n\n");
  st->fileInfo.encoding = 1;
  // A hook with a missing key or value still writes its line, with nothing in that place, since
  // building a string from a null pointer is not allowed.
  for (int i = 0; ge->hooks && i < ge->hookCount; i++)
    put(ge, st, std::string("*HOOK ") + (ge->hooks[i].key ? ge->hooks[i].key : "") + " " +
                    (ge->hooks[i].value ? ge->hooks[i].value : "") + "\n");
  colormaps(ge, st);
  faces(ge, st);
  layers(ge, st);
  namedFills(ge, st);
  callbacks(ge, st);
  mlOutHdrFtrSet(ge, st, "HDRFTR", ge->hdrFtr, "TEXT", 1);
  // The session stands before the charts, parts and picture because it sets the remembered
  // attributes and layer from which they write their differences.
  session(ge, st);
  ag31OutChart(ge, st);
  palette(ge, st);
  picture(ge, st, pict);
  AFileInfo info;
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_GRAPHICS;
  char line[A_HEADER_LINE_SIZE];
  // The closing line is made from a fresh default record with the type set to graphics, not from
  // the fileInfo kept in the stream state.
  AFileEnderFromInfo(&info, line);
  put(ge, st, std::string(line) + "\n");
}

}  // namespace

// Compares the record with curAttrs, writes what differs and updates curAttrs as it goes. Items
// share a line until it passes the limit, and the open line is closed at the end. The result is 1
// when at least one line was ended. The record may be altered, since a shadow colour outside the
// map is reset in it.
int ag31OutAttrs(GE* ge, CvtState* st, ThingAttr* a, int cmap) {
  ThingAttr& r = st->curAttrs;
  bool fed = false;
  auto emit = [&](const std::string& text, bool wrapAfter) {
    // The text must not be empty, as its last character is examined next; the callers here all
    // start it with a space and a keyword.
    item(ge, st, text);
    if (text.back() == '\n') fed = true;
    if (wrapAfter && wrapped(ge, st)) fed = true;
  };
  // The words are treated as one group: if one differs, all are remembered and the caller writes
  // all. A fill changing from pattern 3 type 1 to pattern 3 type 2 writes FILL_PAT with both 3 and
  // 2. A true result must be followed by writing, as the old values are gone.
  auto differs = [&](std::initializer_list<int> words) {
    bool d = false;
    for (int w : words) d = d || a->w[w] != r.w[w];
    if (d)
      for (int w : words) r.w[w] = a->w[w];
    return d;
  };
  auto number = [&](const char* keyword, int w) {
    if (differs({w})) emit(std::string(" ") + keyword + " " + num(a->w[w]), true);
  };
  auto word = [&](const char* keyword, int w, const char* const* table, int n, bool wrapAfter) {
    if (!differs({w})) return;
    // A value outside the table is written as its number, so the keyword is still followed by
    // something.
    const char* v = wordOf(table, n, a->w[w]);
    emit(std::string(" ") + keyword + " " + (v ? std::string(v) : num(a->w[w])), wrapAfter);
  };
  if (differs({TA_FILL_PAT, TA_FILL_TYPE}))
    emit(" FILL_PAT " + num(a->w[TA_FILL_PAT]) + " " + num(a->w[TA_FILL_TYPE]) + " 0 0 0", true);
  number("BACK_COLOR", TA_FILL_BG);
  number("FORE_COLOR", TA_FILL_FG);
  if (differs({TA_LINE_PAT, TA_LINE_TYPE}))
    emit(" LINE_PAT " + num(a->w[TA_LINE_PAT]) + " " + num(a->w[TA_LINE_TYPE]) + " 0 0 0", true);
  number("LINE_BACK_COLOR", TA_LINE_BG);
  number("LINE_FORE_COLOR", TA_LINE_FG);
  if (a->w[TA_THICKNESS] != r.w[TA_THICKNESS]) {
    // A negative thickness is written, and remembered, as none.
    r.w[TA_THICKNESS] = std::max(a->w[TA_THICKNESS], 0);
    emit(" THICKNESS " + num(r.w[TA_THICKNESS]), true);
  }
  number("STYLE", TA_STYLE);
  number("L_ARROW", TA_L_ARROW);
  number("R_ARROW", TA_R_ARROW);
  number("MARKER", TA_MARKER);
  const int colours = ge->cmapCount > 0 && ge->cmaps ? ge->cmaps[0].count : 0;
  // This must come before the comparison below, so that a colour outside the map is neither
  // written nor remembered.
  if (a->w[TA_SHADOW_COLOR] >= colours) a->w[TA_SHADOW_COLOR] = 0;
  number("SHADOW", TA_SHADOW_TYPE);
  number("SHADOWCOLOR", TA_SHADOW_COLOR);
  if (differs({TA_SHADOW_X, TA_SHADOW_Y}))
    emit(" SHADOWSIZE " + num(a->w[TA_SHADOW_X]) + " " + num(a->w[TA_SHADOW_Y]), true);
  // The map number is not part of the attribute record, so it is remembered separately. Images
  // pass their own and other objects pass 0: after an image using map 2, the next plain object
  // writes COLORMAP 0.
  if (cmap != st->curCmap) {
    st->curCmap = cmap;
    emit(" COLORMAP " + num(cmap) + "\n", true);
  }
  number("STYS", TA_STYS);
  number("FONT", TA_FONT);
  number("SIZE", TA_SIZE);
  // UNDERLINE skips the wrap check, so a line it carries past the limit is broken after the next
  // item that has the check, or closed at the end.
  word("UNDERLINE", TA_UNDERLINE, und, 4, false);
  word("THRU", TA_THRU, tst, 2, true);
  word("BOLD", TA_BOLD, tst, 2, true);
  word("ITALICS", TA_ITALICS, tst, 2, true);
  number("SCALE", TA_SCALE);
  number("SHEAR", TA_SHEAR);
  number("ANGLE", TA_ANGLE);
  if (differs({TA_XYOFFS})) emit(" XYOFFS " + num(a->w[TA_XYOFFS]) + " 0", true);
  if (differs({TA_SUBSUP})) emit(" SUBSUP 0 " + num(a->w[TA_SUBSUP]), true);
  word("HOR_JUST", TA_HOR_JUST, jst, 4, true);
  word("VER_JUST", TA_VER_JUST, vjst, 4, true);
  // Kept in mils, written in points.
  if (differs({TA_L_SPACE})) emit(" LINE_SPACE " + num(int64_t(72.0 * a->w[TA_L_SPACE] / 1000.0 + 0.5)), true);
  // The four margins are consecutive words starting at TA_MARGIN0; changing one writes all four.
  if (differs({TA_MARGIN0, TA_MARGIN0 + 1, TA_MARGIN0 + 2, TA_MARGIN0 + 3}))
    emit(" MARGINS " + num(a->w[TA_MARGIN0]) + " " + num(a->w[TA_MARGIN0 + 1]) + " " + num(a->w[TA_MARGIN0 + 2]) + " " +
             num(a->w[TA_MARGIN0 + 3]),
         true);
  if (differs({TA_FLD_XSCALE, TA_FLD_YSCALE}))
    emit(" FLD_XYSCALE " + num(a->w[TA_FLD_XSCALE]) + "," + num(a->w[TA_FLD_YSCALE]), true);
  if (differs({TA_SHR_ANG0, TA_SHR_ANG1}))
    emit(" SHR_ANG " + num(a->w[TA_SHR_ANG0]) + " " + num(a->w[TA_SHR_ANG1]), true);
  // The column also counts text the caller put on the line, such as a chart record's keyword, so
  // that line is closed here even if no attribute was written after it.
  if (st->column != 0) {
    mlOutEndLine(ge, st);
    fed = true;
  }
  return fed ? 1 : 0;
}

void ag31OutPart(GE* ge, CvtState* st, thing* t) {
  if (!t) {
    // A null member still takes up its place in the document, as an EMPTY record.
    put(ge, st, "\nEMPTY\n");
    st->column = 0;
    return;
  }
  // Regular polygons, insets, placeholders and the later kinds have no 3.11 record.
  if (t->kind <= 0 || t->kind >= REGULAR_POLY) return;
  // Groups without members end here, so the GROUP case below can use the member list without
  // testing it again.
  const auto* members = geMembers(t);
  if (t->kind == GROUP && (!members || members->count == 0)) return;
  // The flag has to be set before the header is written, because the header is what reads it. It
  // is set on the object itself and remains there.
  if (onHiddenLayer(ge, t)) t->flags[0] |= F0_HIDDEN;
  if (t->kind == TEXTBOX) {
    textBox(ge, st, t);
    return;
  }
  ag31OutObjHdr(ge, st, t);
  // The map number is read from the data of images alone; for another kind the data pointer has a
  // different type.
  const auto* img = t->kind == IMAGE ? static_cast<const ImageData*>(t->data) : nullptr;
  ag31OutAttrs(ge, st, &t->attr, img ? img->cmapNumber : 0);
  ag31OutLayer(ge, st, t->layer);
  switch (t->kind) {
    case IMAGE: image(ge, st, t); break;
    case POLYLINE:
    // At most the first path is written for these two kinds, and none when there are no paths; a
    // LINE writes all of its paths.
    case STROKE: outline(ge, st, t->paths, std::min(t->npaths, 1)); break;
    case LINE: outline(ge, st, t->paths, t->npaths); break;
    case GROUP:
      // Members are complete records written by the same routine, so groups nest, and END GROUP
      // belongs to the innermost one still open.
      for (int i = 0; i < members->count; i++) ag31OutPart(ge, st, members->members[i]);
      put(ge, st, "END GROUP\n");
      st->column = 0;
      break;
    case RECTANGLE: rectangle(ge, st, t); break;
    case ELLIPSE: ellipse(ge, st, t); break;
    default: break;
  }
}

int ag31Write(GE* ge, CvtState* st, thing* picture, uint8_t** buffer, int* length) {
  // Runs before the writer starts, so the document routine meets the text objects as this call
  // leaves them.
  mlDumpTxtObjs(ge, picture);
  // The job is a local whose address is passed on, so it lasts just as long as the kgWriteOut call
  // that uses it.
  Job job{picture};
  // Any nonzero status is reduced to 1, so callers can tell success from failure but not one
  // failure from another.
  return kgWriteOut(ge, st, buffer, length, document, &job) == 0 ? 0 : 1;
}
