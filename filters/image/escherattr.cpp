// Office-drawing attributes: the property record of a shape turned into the
// conversion's current attribute record (fill, colours, line, dashes, arrowheads,
// shadow, font), shared gradients and named picture fills of the document, the
// blip store and the adjustments of pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "cvtxform.h"
#include "escher.h"
#include "gedoc.h"
#include "setpxval.h"

namespace {

// Null when the conversion has no drawing state or the state has no property record. Callers test
// for that and return without doing their work, so a conversion that never set up drawing passes
// through here harmlessly.
EscherOptRecord* record(CvtState* st) { return st->escher.state ? st->escher.state->opt : nullptr; }

int rgbEntry(GE* ge, CvtState* st, int r, int g, int b, int transparent) {
  return NoDupLoadRGBCmapEntry(ge, st, 0, 0, r, g, b, transparent);
}
int white(GE* ge, CvtState* st) { return rgbEntry(ge, st, 255, 255, 255, 0); }

// The background a shading derives from the fill colour: lightened (bits 8 to 15
// of the reference 2) or darkened by the amount in bits 16 to 23.
int derivedBackground(GE* ge, CvtState* st, int fillIndex, uint32_t reference) {
  // White stands in when fillIndex lies outside colour map 0, so the shading still has a base
  // colour to work from.
  int rgb[3] = {255, 255, 255};
  if (fillIndex >= 0 && ge->cmapCount > 0 && fillIndex < ge->cmaps[0].count)
    ExtractRGBCmapEntry(ge, st, 0, fillIndex, &rgb[0], &rgb[1], &rgb[2]);
  const double t = double((reference >> 16) & 0xFF);
  const bool lighten = ((reference >> 8) & 0xFF) == 2;
  // An amount of 255 leaves the colour as it is, and 0 takes it all the way to white or black.
  // With an amount of 128, a channel of 100 lightens to 177 (100 + 127/255 x 155) and darkens to
  // 50. The result is cut to a whole number, not rounded.
  for (int& c : rgb) c = lighten ? int(c + (255 - t) / 255 * (255 - c)) : int(c - c * (1 - t / 255));
  return rgbEntry(ge, st, rgb[0], rgb[1], rgb[2], 0);
}

// A name of the form base, base2, base3, ... that no entry of the table carries.
template <typename Entry>
char* uniqueName(GE* ge, const Entry* entries, int count, const char* base) {
  std::string candidate = base;
  // The search starts again over the whole table after each new candidate. With "Fill" and "Fill2"
  // present the result is "Fill3". Entries without a name are passed over, and the loop ends
  // because the table is finite.
  for (int n = 1;;) {
    bool taken = false;
    for (int i = 0; entries && i < count && !taken; i++)
      taken = entries[i].name && candidate == entries[i].name;
    if (!taken) break;
    candidate = base + std::to_string(++n);
  }
  // The name comes from the document's allocator and belongs to the caller, which stores it in a
  // table entry. It is null when memory is out.
  auto* name = static_cast<char*>(gloc(ge, candidate.size() + 1));
  if (name) std::memcpy(name, candidate.c_str(), candidate.size() + 1);
  return name;
}

// A fill-table index the record names, with its entry named; -1 when it is none.
int namedFill(GE* ge, bool given, int32_t index) {
  // The index comes from the file's property table, so it is checked against the fill table before
  // it is used. An entry that already has a name keeps it.
  if (!given || index < 0 || index >= ge->fillCount || !ge->fills) return -1;
  if (!ge->fills[index].name) ge->fills[index].name = pptGetUniqueFillName(ge);
  return index;
}

}  // namespace

int get_cscheme_color(GE* ge, CvtState* st, int32_t index) {
  EscherState* es = st->escher.state;
  // The index matters only to a filter's own hook. Without one, every scheme colour comes out as
  // the same default fill colour.
  if (es && es->hooks.schemeColor) return es->hooks.schemeColor(ge, st, index);
  return ge->defAttr.w[TA_FILL_FG];
}

int ppt_get_color(GE* ge, CvtState* st, uint32_t word) {
  // Red is the lowest byte, so 0xFE0000FF is pure red, while 0x02000000 asks for scheme colour 2.
  if ((word >> 24) == 0xFE)
    return NoDupLoadRGBCmapEntry(ge, st, 0, 0, int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF), 0);
  return get_cscheme_color(ge, st, int32_t(word >> 24));
}

int escher_resolve_color(GE* ge, CvtState* st, uint32_t reference) {
  // Bit 27 marks a scheme reference whose index is the low byte: 0x08000004 is scheme colour 4.
  // Without that bit the low three bytes are red, green and blue from the lowest up, so 0x0000FF00
  // is green.
  if (reference & 0x08000000u) return get_cscheme_color(ge, st, int32_t(reference & 0xFF));
  return rgbEntry(ge, st, int(reference & 0xFF), int((reference >> 8) & 0xFF), int((reference >> 16) & 0xFF), 0);
}

void ppt_set_current_attrs(GE* ge, CvtState* st) {
  EscherOptRecord* o = record(st);
  if (!o) return;
  mlKvColormap(ge);
  ThingAttr& a = st->curAttrs;
  int32_t value, kind, fill, background;
  // The fill type must be worked out before the swap flag is tested below, because
  // ppt_apply_gradient_fill raises kEscSwapFillColors when a gradient needs its two colours
  // exchanged.
  ppt_set_fill_type(ge, st, &value, &kind);
  ppt_set_fill_color(ge, st, &fill, &background);
  if (st->escher.flags & kEscSwapFillColors) {
    // The flag is cleared as soon as it is used; left set, it would also exchange the colours of
    // the next shape.
    st->escher.flags &= uint8_t(~kEscSwapFillColors);
    std::swap(fill, background);
  }
  taSet(a, TA_FILL_PAT, value);
  taSet(a, TA_FILL_TYPE, kind);
  taSet(a, TA_FILL_FG, fill);
  taSet(a, TA_FILL_BG, background);
  // A picture given no fill switch, type or opacity is recorded as not filled. The fill attributes
  // were stored above, so this changes the record for whoever reads it later, not the attributes
  // of this call.
  if ((o->pictureBits & kPicturePib) && !(o->fillBits & (kFillBooleans | kFillType | kFillOpacity))) {
    o->fillBits |= kFillBooleans;
    o->fillFlags |= kFillFlagNotFilled;
  }
  // Line fill.
  if ((o->lineBits & kLineType) && o->lineType != 0) {
    if (o->lineType >= 1 && o->lineType <= 3) {
      // Types 1 to 3 draw the line with an entry of the fill table. When the record names no
      // usable entry, the line gets the same 1000 and 5 pair as a line without a type. Any other
      // non-zero type leaves both attributes as they stand in curAttrs.
      const int index = namedFill(ge, o->lineBits & kLinePicture, o->linePicture);
      taSet(a, TA_LINE_PAT, index >= 0 ? index : 1000);
      taSet(a, TA_LINE_TYPE, index >= 0 ? 1 : 5);
    }
  } else {
    taSet(a, TA_LINE_PAT, 1000);
    taSet(a, TA_LINE_TYPE, 5);
  }
  taSet(a, TA_LINE_FG, (o->lineBits & kLineColor) ? escher_resolve_color(ge, st, o->lineColor) : rgbEntry(ge, st, 0, 0, 0, 0));
  taSet(a, TA_LINE_BG, (o->lineBits & kLineBackColor) ? escher_resolve_color(ge, st, o->lineBackColor) : white(ge, st));
  // Line width.
  int32_t width;
  // The no-line flag wins over any width. A width of 0 becomes 1, so the line does not vanish.
  // Otherwise EMU become points at 12700 to the point: 19050 EMU is passed on as 1.5 points. The
  // kLineWidth bit is not consulted, so the record must hold 0 when no width was read.
  if (o->lineFlags & kLineFlagNoLine) width = 0;
  else if (o->lineWidth == 0) width = 1;
  else width = grPointsToDots(ge, o->lineWidth / 12700.0);
  taSet(a, TA_THICKNESS, width);
  // Indexed by the file's dash number: 6 gives style 1 and 7 gives style 6. Numbers outside 0 to
  // 10, or no dashing at all, give style 0, so the table and the range test below must change
  // together.
  static constexpr int8_t kDash[11] = {0, 1, 2, 3, 5, 2, 1, 6, 3, 3, 5};
  const int32_t dashing = (o->lineBits & kLineDashing) ? o->lineDashing : 0;
  taSet(a, TA_STYLE, dashing >= 0 && dashing <= 10 ? kDash[dashing] : 0);
  // Arrowheads.
  static constexpr int8_t kArrow[6] = {0, 1, 2, 12, 12, 2};
  auto arrow = [&](uint32_t bit, int32_t v) { return (o->lineBits & bit) && v >= 0 && v <= 5 ? kArrow[v] : 0; };
  int32_t start = arrow(kLineStartArrow, o->lineStartArrowhead), end = arrow(kLineEndArrow, o->lineEndArrowhead);
  // A horizontal flip exchanges the two ends, so an arrowhead given only for the start lands in
  // the right-hand attribute. A vertical flip alone changes nothing here.
  if (o->flipBits & kFlipH) std::swap(start, end);
  taSet(a, TA_L_ARROW, start);
  taSet(a, TA_R_ARROW, end);
  taSet(a, TA_MARKER, 0);
  // Shadow.
  int32_t shadow = 0;
  if (o->shadowBits & kShadowSwitch) shadow = o->shadowOn == 5 ? 4 : o->shadowOn > 0 ? 2 : 0;
  taSet(a, TA_SHADOW_TYPE, shadow);
  taSet(a, TA_SHADOW_COLOR, (o->shadowBits & kShadowColor) ? escher_resolve_color(ge, st, o->shadowColor) : white(ge, st));
  // EMU become mils at 914400 to the inch, cut to a whole number: 25400 EMU gives 27. The product
  // is taken in 64 bits because times 1000 it would pass 32 bits from little more than two inches.
  // An offset that was not given counts as 150 mils.
  auto offset = [&](uint32_t bit, int32_t emu) { return (o->shadowBits & bit) ? int32_t(int64_t(emu) * 1000 / 914400) : 150; };
  taSet(a, TA_SHADOW_X, offset(kShadowOffsetX, o->shadowOffsetX));
  taSet(a, TA_SHADOW_Y, offset(kShadowOffsetY, o->shadowOffsetY));
  taSet(a, TA_FONT, (o->textBits & kTextFontWord) ? o->textFont : 0);
}

void ppt_set_fill_type(GE* ge, CvtState* st, int32_t* value, int32_t* kind) {
  *value = 1000;
  *kind = 5;
  const EscherOptRecord* o = record(st);
  if (!o) return;
  // The order sets what wins: the not-filled flag first, then a non-zero opacity, and only then
  // the fill type. A shape with an opacity therefore gets neither its picture nor its gradient.
  if (o->fillFlags & kFillFlagNotFilled) {
    *value = *kind = 0;
  } else if ((o->fillBits & kFillOpacity) && o->fillOpacity != 0) {
    *value = 500;
  } else if (o->fillBits & kFillType) {
    switch (o->fillType) {
      case 1:
      case 2:
      case 3:
        // If the picture index is unusable, the defaults set at the top remain in value and kind.
        if (const int index = namedFill(ge, o->fillBits & kFillPicture, o->fillPicture); index >= 0) {
          *value = index;
          *kind = 1;
        }
        break;
      case 4:
      case 5:
      case 6:
      case 7: *value = ppt_apply_gradient_fill(ge, st, kind); break;
      default: break;
    }
  }
}

void ppt_set_fill_color(GE* ge, CvtState* st, int32_t* fill, int32_t* background) {
  const EscherOptRecord* o = record(st);
  // Without a record neither output is written. ppt_set_current_attrs has already returned in that
  // case, so it never reads them unset.
  if (!o) return;
  *fill = (o->fillBits & kFillColor) ? escher_resolve_color(ge, st, o->fillColor) : white(ge, st);
  // The lambda reads *fill at the moment it is called, so the fill colour must be settled first. A
  // back colour of 0x108002F0 is above the limit and is derived from the fill: lightened, with
  // amount 0x80. The comparison is signed, so a value with its top bit set is resolved as an
  // ordinary colour.
  auto shaded = [&] {
    return o->fillBackColor > 0x10000000 ? derivedBackground(ge, st, *fill, uint32_t(o->fillBackColor))
                                          : escher_resolve_color(ge, st, o->fillBackColor);
  };
  if ((o->fillBits & kFillOpacity) && o->fillOpacity != 0) {
    *background = rgbEntry(ge, st, 255, 255, 255, 1);
  } else if (o->fillBits & kFillShadeType) {
    *background = o->fillShadeType == 0 ? escher_resolve_color(ge, st, o->fillBackColor) : shaded();
  } else if ((o->fillBits & kFillType) && o->fillType == 7) {
    // This has to come before shaded(), which may derive the background from the fill colour.
    if (!(o->fillBits & kFillColor)) *fill = get_cscheme_color(ge, st, 0);
    *background = shaded();
  } else if ((o->fillBits & kFillType) && o->fillType >= 4 && o->fillType <= 6 && (o->fillBits & kFillBackColor)) {
    // A gradient from the shape's middle or a corner runs into its own second
    // colour (LibreOffice's radial yellow to green), where it ran into white.
    *background = shaded();
  } else {
    *background = white(ge, st);
  }
  if ((o->fillBits & kFillType) && o->fillType == 9) *fill = get_cscheme_color(ge, st, 0);
}

int ppt_apply_gradient_fill(GE* ge, CvtState* st, int32_t* kind) {
  const EscherOptRecord* o = record(st);
  if (!o) return 0;
  // The top half of the 16.16 angle is taken as a signed number and the fraction is dropped.
  // 0xFFD30000 has the top half 0xFFD3, which is -45, and becomes 315 below.
  EscherGradient g{0, 0, 0, int32_t(int16_t(uint16_t(uint32_t(o->fillAngle) >> 16)))};
  if (g.angle < 0) g.angle += 360;
  const bool full = o->fillFocus == 100;
  // Shading from the shape's middle (its focus rectangle the point at half its width
  // and height each way, as LibreOffice writes a radial gradient): the built-in
  // gradient from the middle, fill colour at the edges, where it became a linear one.
  constexpr uint64_t kAllTo = kFillToLeft | kFillToTop | kFillToRight | kFillToBottom;
  if ((o->fillType == 5 || o->fillType == 6) && (o->fillBits & kAllTo) == kAllTo &&
      std::all_of(std::begin(o->fillToGiven), std::end(o->fillToGiven), [](uint32_t v) { return v == 0x8000; })) {
    *kind = 4;
    // The return value becomes the fill pattern and kind the fill type, so 0 with kind 4 needs no
    // entry in the gradient table.
    return 0;
  }
  // Sets up a gradient that runs from a corner. The focus point moves off 0 only when fillFocus is
  // 100. With another focus and an angle of 0 nothing distinguishes the gradient from the built-in
  // one, so kind becomes builtIn and false tells the caller to return pattern 0.
  auto corners = [&](int32_t x, int32_t y, int32_t builtIn) {
    g.style = 2;
    g.xFocus = full ? x : 0;
    g.yFocus = full ? y : 0;
    *kind = 6;
    if (!ppt_needs_custom_gradient(ge, st, &g)) {
      *kind = builtIn;
      return false;
    }
    return true;
  };
  // Non-zero edges choose the focus corner. At a fillFocus of 100, top and bottom alone give (100,
  // -100), all four give (-100, -100), and left and right alone give (-100, 100).
  if (o->fillToTop && o->fillToBottom) {
    const bool all = o->fillToLeft && o->fillToRight;
    if (!corners(all ? -100 : 100, -100, 4)) return 0;
  } else if (o->fillToLeft && o->fillToRight) {
    if (!corners(-100, 100, 4)) return 0;
  } else {
    if (o->fillFocus == 50 || o->fillFocus == -50) {
      g.style = 3;
      // Both signs share style 3, and only the positive one exchanges the fill colours. Style 3
      // always counts as custom, so this case never falls back to the built-in gradient.
      if (o->fillFocus == 50) st->escher.flags |= kEscSwapFillColors;
    } else {
      // A linear shading runs the other way round from the document's gradient of
      // the same angle (gfxconv's PowerPoint writer writes that gradient as the
      // angle with the colours' order reversed): LibreOffice's blue-to-red
      // ellipse came out red to blue.
      g.style = 0;
      // 315 becomes 135 and 180 becomes 0. The custom test below sees the turned angle, so it is a
      // file angle of 180, not 0, that ends up with the built-in gradient.
      g.angle = (g.angle + 180) % 360;
      if (o->fillFocus == 100) st->escher.flags |= kEscSwapFillColors;
    }
    *kind = 6;
    if (!ppt_needs_custom_gradient(ge, st, &g)) {
      *kind = 2;
      return 0;
    }
  }
  // Shapes with the same shading share one table entry. When a new entry cannot be added, pattern
  // 0 is used, so a negative index never reaches the attributes.
  const int found = getGradientFillIndexFromGE(ge, &g);
  return found >= 0 ? found : std::max(addGradientFillToGE(ge, &g), 0);
}

int ppt_needs_custom_gradient(GE*, CvtState*, const EscherGradient* g) {
  return g->style == 3 || g->xFocus != 0 || g->yFocus != 0 || g->angle != 0 ? 1 : 0;
}

int getGradientFillIndexFromGE(GE* ge, const EscherGradient* g) {
  int found = -1;
  for (int i = 0; ge->grads && i < ge->gradCount; i++) {
    const GeGradient& e = ge->grads[i];
    // Names are not compared, only the four numbers. Of several equal entries the last one is
    // returned.
    if (e.kind == g->style && e.values[0] == g->xFocus && e.values[1] == g->yFocus && e.values[2] == g->angle)
      found = i;
  }
  return found;
}

int addGradientFillToGE(GE* ge, const EscherGradient* g) {
  char* name = pptGetUniqueGradName(ge);
  auto* grown = static_cast<GeGradient*>(regloc(ge, ge->grads, sizeof(GeGradient) * size_t(ge->gradCount + 1)));
  // The table pointer and the count change only once the larger block exists. On failure the
  // unused name is freed and -1 is returned.
  if (!grown) {
    gfree(ge, name);
    return -1;
  }
  ge->grads = grown;
  grown[ge->gradCount] = GeGradient{g->style, {g->xFocus, g->yFocus, g->angle}, name};
  return ge->gradCount++;
}

char* pptGetUniqueGradName(GE* ge) { return uniqueName(ge, ge->grads, ge->gradCount, "Gradient"); }
char* pptGetUniqueFillName(GE* ge) { return uniqueName(ge, ge->fills, ge->fillCount, "Fill"); }

void escher_add_bse(GE* ge, CvtState* st, int32_t value) {
  EscherState* es = st->escher.state;
  if (!es) return;
  auto* entry = static_cast<EscherBlipEntry*>(gloc(ge, sizeof(EscherBlipEntry)));
  if (!entry) return;
  auto* grown = static_cast<EscherBlipEntry**>(regloc(ge, es->blips, sizeof(EscherBlipEntry*) * size_t(es->blipCount + 1)));
  if (!grown) {
    gfree(ge, entry);
    return;
  }
  es->blips = grown;
  *entry = EscherBlipEntry{};
  // Numbers start at 1, so blip n sits at blips[n - 1]; escher_convert_blip_to_fill relies on this
  // when it marks an entry as converted.
  entry->number = es->blipCount + 1;
  entry->value = value;
  grown[es->blipCount++] = entry;
}

int escher_convert_blip_to_fill(GE* ge, CvtState* st, int32_t blip) {
  thing* image = st->escher.lastShape;
  if (!image || image->kind != IMAGE || !image->data) return -1;
  const auto* d = static_cast<const ImageData*>(image->data);
  // The fill table holds one-bit and eight-bit patterns.
  if ((d->depth != 1 && d->depth != 8) || d->height <= 0 || d->width <= 0 || !d->pixels) return -1;
  thing* group = ge->paintList;
  auto* members = group ? static_cast<GroupData*>(group->data) : nullptr;
  // The image must be the last member of the paint list, because it is removed further down by
  // that position.
  if (!members || members->count <= 0 || members->members[members->count - 1] != image) return -1;
  // Fill rows are padded to an even number of bytes: an eight-bit row 5 wide takes 6 bytes, a
  // one-bit row 17 wide takes 4. The test below makes sure the image's rows are long enough to
  // copy that much.
  const int rowBytes = d->depth == 8 ? d->width + (d->width & 1) : ((d->width + 15) >> 3) & ~1;
  if (d->rowBytes < rowBytes) return -1;
  auto* grown = static_cast<GeNamedFill*>(regloc(ge, ge->fills, sizeof(GeNamedFill) * size_t(ge->fillCount + 1)));
  if (!grown) return -1;
  ge->fills = grown;
  GeNamedFill f{};
  f.width = d->width;
  f.height = d->height;
  f.cmapNumber = d->cmapNumber;
  f.depth = d->depth == 8 ? 8 : 0;
  f.rows = static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*) * size_t(d->height)));
  if (!f.rows) return -1;
  // fillCount goes up only after every row is copied. If memory runs out, the rows made so far are
  // freed and the new slot stays outside the counted table.
  for (int r = 0; r < d->height; r++) {
    f.rows[r] = static_cast<uint8_t*>(gloc(ge, size_t(rowBytes)));
    if (!f.rows[r]) {
      for (int k = 0; k < r; k++) gfree(ge, f.rows[k]);
      gfree(ge, f.rows);
      return -1;
    }
    std::memcpy(f.rows[r], d->pixels + size_t(r) * size_t(d->rowBytes), size_t(rowBytes));
  }
  const int index = ge->fillCount++;
  grown[index] = f;
  // The fill now carries the image's colour map number, so the image is set back to map 0 before
  // it leaves the group. lastShape is then cleared so that it no longer points at the removed
  // image.
  static_cast<ImageData*>(image->data)->cmapNumber = 0;
  removeFromGroup(ge, group, members->count - 1);
  st->escher.lastShape = nullptr;
  EscherState* es = st->escher.state;
  if (es && blip >= 1 && blip <= es->blipCount && es->blips && es->blips[blip - 1]) {
    es->blips[blip - 1]->converted = 1;
    es->blips[blip - 1]->fillIndex = index;
  }
  // Lets escher_add_fill_name give its name to this entry, the last in the table.
  st->escher.flags |= kEscFillNamePending;
  return index;
}

void escher_add_fill_name(GE* ge, CvtState* st, const char* name) {
  if (!(st->escher.flags & kEscFillNamePending) || !name || ge->fillCount <= 0 || !ge->fills) return;
  const size_t n = std::strlen(name);
  // The copy is made before the old name is freed. If memory is out, the old name stays and the
  // flag remains set for a later call.
  auto* copy = static_cast<char*>(gloc(ge, n + 1));
  if (!copy) return;
  std::memcpy(copy, name, n + 1);
  GeNamedFill& f = ge->fills[ge->fillCount - 1];
  gfree(ge, f.name);
  f.name = copy;
  st->escher.flags &= uint8_t(~kEscFillNamePending);
}

void escher_create_blip_fill_rect(GE* ge, CvtState* st, thing* t) {
  if (!t || t->kind != GROUP) return;
  calcExtents(ge, t);
  Extent u;
  // The rectangle covers both extent and bounds, which calcExtents brings up to date first. The
  // page origin is taken off again because CvtRectOrg is handed positions measured from it.
  unionVector(ge, &t->extent, &t->bounds, &u);
  const int ox = ge->pageOriginX, oy = ge->pageOriginY;
  thing* r = CvtRectOrg(ge, st, u.left - ox, u.top - oy, u.right - ox, u.bottom - oy);
  if (!r) return;
  taSet(r->attr, TA_THICKNESS, 0);
  // A rectangle the group did not take has no owner, so it is disposed of here.
  if (!tAddToGroup(ge, t, r, 0)) disposeThing(ge, r, 1);
}

void escher_brighten_blip_image(GE* ge, CvtState* st, thing* t) {
  const EscherOptRecord* o = record(st);
  if (!o || !t || t->kind != IMAGE || !t->data) return;
  const auto* d = static_cast<const ImageData*>(t->data);
  if (d->depth != 8 || d->cmapNumber < 0 || d->cmapNumber >= ge->cmapCount || !ge->cmaps) return;
  const int b = o->brightness < 0 ? o->brightness + 50 : o->brightness;
  // The colours of the map are changed, not the pixels, so anything else drawn with the same map
  // changes too. Transparent entries are left alone.
  cmap& m = ge->cmaps[d->cmapNumber];
  for (int i = 0; m.entries && i < m.count; i++) {
    NamedColor& e = m.entries[i];
    if (e.key & kColorTransparent) continue;
    int r, g, bl, h, s, v;
    cmyk2rgb(e.cyan, e.magenta, e.yellow, e.black, &r, &g, &bl);
    rgb_to_hsv(r, g, bl, &h, &s, &v);
    // A brightness of 2 raises a value of 100 to 120. The result can pass the top of its range,
    // which is why the conversion back to ink amounts tests against 255 and clamps.
    v = int(double(v) * b / 10 + v);
    hsv_to_rgb(h, s, v, &r, &g, &bl);
    const int c = r <= 255 ? 255 - r : 0, mm = g <= 255 ? 255 - g : 0, y = bl <= 255 ? 255 - bl : 0;
    // Half of the ink common to all three colours moves to black. Red, green and blue of 55, 155
    // and 205 give 200, 100 and 50, so black takes 25 and leaves 175, 75 and 25.
    const int k = c && mm && y ? std::min({c, mm, y}) / 2 : 0;
    e.cyan = uint8_t(std::clamp(c - k, 0, 255));
    e.magenta = uint8_t(std::clamp(mm - k, 0, 255));
    e.yellow = uint8_t(std::clamp(y - k, 0, 255));
    e.black = uint8_t(std::clamp(k, 0, 255));
  }
}

void escher_contrast_blip_image(GE*, CvtState*, thing*) {}

void escher_crop_picture(GE* ge, CvtState* st, thing* t, const Extent& frame) {
  const EscherOptRecord* o = record(st);
  if (!o || !(o->pictureBits & kPictureCrop) || !t) return;
  // Each side's fraction of the picture: a positive one is cut off, a negative one
  // is a margin the frame adds on that side, so that the picture stands smaller
  // inside its frame. Cuts that leave nothing leave the picture whole.
  double given[4], cut[4];
  // The order is top, bottom, left, right, and 0x4000 is a quarter. given keeps the sign for
  // margins, while cut holds only the positive parts.
  for (int i = 0; i < 4; i++) {
    given[i] = o->cropFrom[i] / 65536.0;
    cut[i] = std::max(0.0, given[i]);
  }
  const double keptW = 1 - given[2] - given[3], keptH = 1 - given[0] - given[1];
  if (keptW <= 0 || keptH <= 0 || (!given[0] && !given[1] && !given[2] && !given[3])) return;
  // Needed besides the test above, since a margin can hide a cut that is too large: 1.25 off the
  // top with a margin of 0.5 at the bottom keeps 0.25 by the sum, yet no row of the picture would
  // be left.
  if (cut[0] + cut[1] >= 1 || cut[2] + cut[3] >= 1) return;
  const double w = double(frame.right) - frame.left, h = double(frame.bottom) - frame.top;
  if (t->kind == IMAGE && t->data) {
    auto* im = static_cast<ImageData*>(t->data);
    if (!im->pixels || im->width <= 0 || im->height <= 0 || (im->depth != 1 && im->depth != 8 && im->depth != 24))
      return;
    // In a picture 200 pixels wide, cuts of 0.25 left and 0.1 right keep columns 50 up to, but not
    // including, 180. Rounding can use up a very small picture, so the bounds are tested again
    // below.
    const int x0 = int(std::lround(im->width * cut[2])), x1 = im->width - int(std::lround(im->width * cut[3]));
    const int y0 = int(std::lround(im->height * cut[0])), y1 = im->height - int(std::lround(im->height * cut[1]));
    if (x1 <= x0 || y1 <= y0) return;
    // A margin is as many pixels as it is a part of the whole picture, at most
    // twice the picture each way.
    auto margin = [](double part, int pixels) {
      // A margin of -0.25 on 200 pixels is 50, and -3 is held to twice the size, 400. Limiting the
      // fraction before rounding keeps the number within range.
      return part < 0 ? int(std::min<int64_t>(2 * int64_t(pixels), std::llround(std::min(-part, 2.0) * pixels))) : 0;
    };
    const int left = margin(given[2], im->width), right = margin(given[3], im->width);
    const int top = margin(given[0], im->height), bottom = margin(given[1], im->height);
    const int kept = x1 - x0, keptRows = y1 - y0;
    const int width = kept + left + right, height = keptRows + top + bottom;
    const bool margins = left || right || top || bottom;
    if (width == im->width && height == im->height) return;
    // A framed raster past 2^24 pixels (a huge picture in wide margins) is left whole.
    if (margins && int64_t(width) * height > (int64_t(1) << 24)) return;
    // The kept rows and columns of depth-bit samples, copied bit by bit into a raster
    // with the margins around them; the margins are left out of the mask, so that
    // the frame shows through them.
    auto reframe = [&](const uint8_t* from, int fromRow, int depth, int toRow, bool paint) -> uint8_t* {
      // Serves both pixels and mask. The buffer starts at zero, so margins need no writing of
      // their own. With paint set every kept sample is marked and the source is never read, which
      // is why from may then be null.
      auto* to = static_cast<uint8_t*>(gloc(ge, size_t(toRow) * size_t(height)));
      if (!to) return nullptr;
      std::memset(to, 0, size_t(toRow) * size_t(height));
      for (int y = 0; y < keptRows; y++) {
        const uint8_t* in = from ? from + size_t(y0 + y) * size_t(fromRow) : nullptr;
        uint8_t* out = to + size_t(top + y) * size_t(toRow);
        if (in && depth % 8 == 0) {
          std::memcpy(out + size_t(left) * size_t(depth / 8), in + size_t(x0) * size_t(depth / 8),
                      size_t(kept) * size_t(depth / 8));
          continue;
        }
        // One-bit samples may start at any bit on either side, so they move singly, highest bit
        // first: column 10 is bit 0x20 of byte 1.
        for (int x = 0; x < kept; x++)
          if (paint || (in[(x0 + x) / 8] & (0x80 >> ((x0 + x) % 8))))
            out[(left + x) / 8] |= uint8_t(0x80 >> ((left + x) % 8));
      }
      return to;
    };
    const int rowBytes = cvtRowBytes(im->depth, width), maskRowBytes = cvtRowBytes(1, width);
    uint8_t* pixels = reframe(im->pixels, im->rowBytes, im->depth, rowBytes, false);
    // An existing mask is cropped like the pixels. Without one, margins call for a new mask with
    // the kept part marked; without margins either, the picture stays unmasked.
    uint8_t* mask = im->mask || margins ? reframe(im->mask, im->maskRowBytes, 1, maskRowBytes, !im->mask) : nullptr;
    // Both buffers must exist before the old ones are freed, so a shortage of memory leaves the
    // picture as it was.
    if (!pixels || ((im->mask || margins) && !mask)) {
      gfree(ge, pixels);
      gfree(ge, mask);
      return;
    }
    gfree(ge, im->pixels);
    gfree(ge, im->mask);
    im->pixels = pixels;
    im->mask = mask;
    im->width = width;
    im->height = height;
    im->rowBytes = rowBytes;
    im->maskRowBytes = mask ? maskRowBytes : im->maskRowBytes;
    return;
  }
  // The whole picture stands where the part the crops keep fills the frame: past
  // the frame where a side is cut (and clipped to it), inside it where a margin is
  // added.
  const double wholeW = w / keptW, wholeH = h / keptH;
  // For a frame from 100 to 300 with the left half cut, the whole picture is 400 wide and runs
  // from -100 to 300, which brings its right half into the frame.
  const Extent whole{escher_clamp_coord(std::llround(frame.left - wholeW * given[2])),
                     escher_clamp_coord(std::llround(frame.top - wholeH * given[0])),
                     escher_clamp_coord(std::llround(frame.right + wholeW * given[3])),
                     escher_clamp_coord(std::llround(frame.bottom + wholeH * given[1]))};
  if (whole.right <= whole.left || whole.bottom <= whole.top) return;
  escher_place_into(ge, st, t, whole, 1);
  setThingClipBox(ge, t, frame);
}

void escher_turn_picture(GE* ge, CvtState* st, thing* t, const Extent& frame) {
  const EscherOptRecord* o = record(st);
  if (!o || !t || !(o->xform.flags & kRotationPending)) return;
  // Brings any angle into 0 to 359, negative ones included: -90 becomes 270.
  const int angle = ((o->xform.angle % 360) + 360) % 360;
  const int64_t fw = int64_t(frame.right) - frame.left, fh = int64_t(frame.bottom) - frame.top;
  if (!angle || fw <= 0 || fh <= 0) return;
  const double cx = (double(frame.left) + frame.right) / 2, cy = (double(frame.top) + frame.bottom) / 2;
  Extent box;
  escher_rotate_extent(ge, &o->xform, &frame, &box);
  calcExtents(ge, t);
  if (box.left != frame.left || box.top != frame.top || box.right != frame.right || box.bottom != frame.bottom) {
    // The frame stands turned by about a quarter turn (its width and height
    // swapped): the picture, as placed and cropped in it, goes into the frame it
    // has before the turn, about the same middle.
    const double sx = double(int64_t(box.right) - box.left) / double(fw),
                 sy = double(int64_t(box.bottom) - box.top) / double(fh);
    const Extent& e = t->extent;
    // Take a frame of 400 by 200 at the origin whose box before the turn is 200 by 400. The scales
    // are 0.5 and 2 about (200, 100), so a picture filling the frame moves to 100, -100, 300, 300.
    // The picture's own extent is scaled, not the frame, because cropping may have made the two
    // differ.
    const Extent target{escher_clamp_coord(std::llround(cx + (e.left - cx) * sx)),
                        escher_clamp_coord(std::llround(cy + (e.top - cy) * sy)),
                        escher_clamp_coord(std::llround(cx + (e.right - cx) * sx)),
                        escher_clamp_coord(std::llround(cy + (e.bottom - cy) * sy))};
    escher_place_into(ge, st, t, target, 1);
  }
  // The angle goes in as what is missing to a full turn, so 90 is passed as 270.
  escher_rotate_about(ge, t, 360 - angle, Point{int32_t(std::lround(cx)), int32_t(std::lround(cy))});
}

namespace {

// picRect holds left, top, right and bottom without the page origin, while the placed picture's
// own coordinates include it.
Extent placedFrame(GE* ge, const CvtState* st) {
  return {st->picRect[0] + ge->pageOriginX, st->picRect[1] + ge->pageOriginY, st->picRect[2] + ge->pageOriginX,
          st->picRect[3] + ge->pageOriginY};
}

}  // namespace

void escher_crop_placed_picture(GE* ge, CvtState* st, thing* t) { escher_crop_picture(ge, st, t, placedFrame(ge, st)); }

void escher_frame_placed_picture(GE* ge, CvtState* st, thing* t) {
  const Extent frame = placedFrame(ge, st);
  // The crop comes first because its fractions apply to the upright picture, and the turn then
  // measures the picture as the crop left it. Both must be given the same frame.
  escher_crop_picture(ge, st, t, frame);
  escher_turn_picture(ge, st, t, frame);
}
