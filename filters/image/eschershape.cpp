// Office-drawing shape creation: a shape type turned into things of the graphics
// document (rectangles, ellipses, arcs, lines, free-forms, and auto-shapes that
// carry their kind and adjust values for the object library to draw), with the
// text box of a text effect attached, and the cleaning of text-effect text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtxform.h"
#include "escher.h"
#include "gedoc.h"
#include "sshape.h"

namespace {

struct AdjustDefaults {
  std::initializer_list<int16_t> types;
  std::initializer_list<int32_t> values;  // adjust 1, 2, ...
};

const AdjustDefaults kDefaults[] = {
    {{2, 176}, {3618}},
    {{5, 127, 184}, {10800}},
    {{7, 8, 9, 10, 11, 16, 22, 23}, {5400}},
    {{13, 67, 93, 94}, {16200, 5400}},
    {{15, 55}, {16200}},
    {{17}, {1350, 27216}},
    {{21}, {3927}},
    {{41, 44, 47, 50}, {-8307, 24300, -1800, 4050}},
    {{42, 45, 48, 51}, {-10044, 24300, -3600, 4050, -1800, 4050}},
    {{43, 46, 49, 52}, {23382, 24300, 25218, 21600, 25218, 4050, 23382, 4050}},
    {{53}, {5400, 2700}},
    {{54}, {5400, 18900}},
    {{57}, {3240}},
    {{58}, {2492}},
    {{59, 60, 92, 97, 98}, {2700}},
    {{61, 62, 63, 106}, {1350, 25920}},
    {{64}, {2880, 10800}},
    {{65}, {18900}},
    {{66, 68}, {5400, 5400}},
    {{69}, {4320, 5400}},
    {{70}, {5400, 4320}},
    {{76}, {6480, 8640, 4320}},
    {{77, 79}, {7200, 5400, 3600, 8100}},
    {{78, 80}, {14400, 5400, 18000, 8100}},
    {{81, 82}, {5400, 5400, 2700, 8100}},
    {{83}, {5400, 8100, 2700, 9450}},
    {{84}, {3600}},
    {{85, 86, 186}, {1728}},
    {{87, 88}, {3672, 10800}},
    {{89, 90}, {8640, 18000, 6480}},
    {{91}, {15120, 2880}},
    {{96}, {17550}},
    {{102, 105}, {12960, 19440, 14400}},
    {{103, 104}, {12960, 19440, 7200}},
    {{111, 117, 119, 183}, {4320}},
    {{178, 179, 180, 181}, {-1800, 2700, -1800, 22950}},
    {{182}, {7200, 8100, 5400}},
    {{185}, {3672}},
    {{187}, {8100}},
    {{188}, {1350, 10800}},
    {{189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200}, {1350}},
};

// Callouts, balloons and the like keep their orientation: their flip bits are ignored.
bool keepsOrientation(int32_t type) {
  return type == 17 || (type >= 41 && type <= 52) || (type >= 61 && type <= 63) || (type >= 77 && type <= 83) ||
         type == 106 || (type >= 178 && type <= 181);
}

EscherOptRecord* record(CvtState* st) { return st->escher.state ? st->escher.state->opt : nullptr; }

bool emptyBox(const Extent* a) { return a->left == a->right || a->top == a->bottom; }

Point relativeCentre(GE* ge, const Extent& e) {
  return {int32_t((int64_t(e.left) + e.right) / 2 - ge->pageOriginX),
          int32_t((int64_t(e.top) + e.bottom) / 2 - ge->pageOriginY)};
}

void clearRotation(EscherOptRecord* o) {
  o->xform.flags &= ~kRotationPending;
  o->xform.angle = 0;
}

bool rotated(const EscherOptRecord* o) { return o->xform.flags & kRotationPending; }

// The pending text box of a text effect becomes the shape's: the shape itself is
// then neither filled nor outlined, and the text takes the effect's font and size.
void attachTextBox(GE* ge, CvtState* st, thing* t, thing** slot) {
  CvtEscherFields& e = st->escher;
  if (!(e.flags & kEscTextBoxPending) || !e.pendingTextBox) return;
  const EscherOptRecord* o = record(st);
  taSet(t->attr, TA_FILL_PAT, 0);
  taSet(t->attr, TA_FILL_TYPE, 0);
  taSet(t->attr, TA_THICKNESS, 0);
  thing* box = e.pendingTextBox;
  *slot = box;
  box->attr = st->curAttrs;
  taSet(box->attr, TA_FONT, o && (o->gtextBits & kGtextFont) ? o->gtextFont : 0);
  const int64_t points = o && (o->gtextBits & kGtextSize) ? o->gtextSize : 36;
  taSet(box->attr, TA_SIZE, int32_t(uint32_t(points * 10000)));
  pptUpdateAttrs(ge, st, box, &box->attr);
  e.pendingTextBox = nullptr;
  e.flags &= uint8_t(~kEscTextBoxPending);
}

thing* rectThing(GE* ge, CvtState* st, const EscherOptRecord* o, const Extent* anchor) {
  thing* t = CvtPartGenesis2(ge, st, RECTANGLE, &st->curAttrs);
  if (!t) return nullptr;
  t->paths = ppt_path_from_extents(ge, o ? &o->xform : nullptr, anchor);
  if (!t->paths) {
    disposeThing(ge, t, 1);
    return nullptr;
  }
  t->npaths = 1;
  t->extent = *anchor;
  return t;
}

// A POLYLINE thing of the path, turned by the shape's rotation; null (the path
// left to the caller) when no thing can be made.
thing* turnedPolyline(GE* ge, CvtState* st, EscherOptRecord* o, path* p) {
  thing* t = CvtPartGenesis2(ge, st, POLYLINE, &st->curAttrs);
  if (!t) return nullptr;
  t->paths = p;
  t->npaths = 1;
  if (rotated(o)) {
    pptAngleToPath(ge, &o->xform, p);
    clearRotation(o);
  }
  calcExtents(ge, t);
  return t;
}

thing* freeForm(GE* ge, CvtState* st, EscherOptRecord* o, const Extent* anchor) {
  path* p = st->escher.pendingPath;
  if (!p) return nullptr;
  thing* t = turnedPolyline(ge, st, o, p);
  if (!t) return nullptr;
  st->escher.pendingPath = nullptr;
  // A curved outline fills the shape's coordinate space, not the box of its nodes
  // and controls (the controls of an arch stand above its top): that space is what
  // the anchor holds.
  if (p->nctl > 0 && o) {
    const int32_t left = (o->geoBits & kGeoLeft) ? o->geoLeft : 0, top = (o->geoBits & kGeoTop) ? o->geoTop : 0;
    const int32_t right = (o->geoBits & kGeoRight) ? o->geoRight : 21600,
                  bottom = (o->geoBits & kGeoBottom) ? o->geoBottom : 21600;
    if (right > left && bottom > top)
      t->extent = {escher_clamp_coord(int64_t(ppt_convert_coord(ge, st, left)) + ge->pageOriginX),
                   escher_clamp_coord(int64_t(ppt_convert_coord(ge, st, top)) + ge->pageOriginY),
                   escher_clamp_coord(int64_t(ppt_convert_coord(ge, st, right)) + ge->pageOriginX),
                   escher_clamp_coord(int64_t(ppt_convert_coord(ge, st, bottom)) + ge->pageOriginY)};
  }
  shiftThing(ge, t, int32_t(int64_t(anchor->left) - t->extent.left), int32_t(int64_t(anchor->top) - t->extent.top));
  oleScaleObject(ge, st, t, anchor, 1);
  return t;
}

// A turned shape that is flipped too is mirrored about its middle after the turn
// (so a rectangle turned by 45 degrees and flipped across leans the other way); an
// unturned one is its own mirror image.
void flipTurned(GE* ge, CvtState* st, EscherOptRecord* o, thing* t) {
  if (!rotated(o) || !(o->flipBits & (kFlipH | kFlipV))) return;
  const Point c = relativeCentre(ge, t->extent);
  escher_do_flip(ge, st, t, &c);
  o->flipBits &= ~(kFlipH | kFlipV);
  calcExtents(ge, t);
}

// Connector shapes: 33 to 36 bend at right angles, 37 to 40 curve, between the
// box's top left and its bottom right (before flips). Each is the line it draws,
// open and with its arrowheads, not a box: an outline of the box would close it.
bool isConnector(int32_t type) { return type >= 33 && type <= 40; }

thing* connectorThing(GE* ge, CvtState* st, EscherOptRecord* o, int32_t type, const Extent* stored) {
  // A connector turned by about a quarter turn stores its box turned with it (width
  // and height swapped, as LibreOffice writes one that leaves its shape upward or
  // downward): its line is drawn in the box it has before the turn, then turned
  // with it about the middle, so that its ends stay on the shapes it joins.
  const int angle = rotated(o) ? ((o->xform.angle % 360) + 360) % 360 : 0;
  Extent box = *stored;
  if (angle) escher_rotate_extent(ge, &o->xform, stored, &box);
  clearRotation(o);
  const Extent* anchor = &box;
  const int64_t l = anchor->left, t = anchor->top, w = int64_t(anchor->right) - l, h = int64_t(anchor->bottom) - t;
  // Adjust values are in 1/21600 of the box; an adjust not given is the middle.
  auto adjust = [&](int n) { return int64_t(o->adjustGiven[n] ? o->adjust[n] : 10800); };
  auto X = [&](int64_t v) { return escher_clamp_coord(l + w * v / 21600); };
  auto Y = [&](int64_t v) { return escher_clamp_coord(t + h * v / 21600); };
  std::vector<Point> nodes, controls;
  const int64_t a1 = adjust(0), a2 = adjust(1), a3 = adjust(2), full = 21600, half = 10800;
  switch (type) {
    case 33: nodes = {{X(0), Y(0)}, {X(full), Y(0)}, {X(full), Y(full)}}; break;
    case 34: nodes = {{X(0), Y(0)}, {X(a1), Y(0)}, {X(a1), Y(full)}, {X(full), Y(full)}}; break;
    case 35: nodes = {{X(0), Y(0)}, {X(a1), Y(0)}, {X(a1), Y(a2)}, {X(full), Y(a2)}, {X(full), Y(full)}}; break;
    case 36:
      nodes = {{X(0), Y(0)}, {X(a1), Y(0)}, {X(a1), Y(a2)}, {X(a3), Y(a2)}, {X(a3), Y(full)}, {X(full), Y(full)}};
      break;
    case 37:
      nodes = {{X(0), Y(0)}, {X(full), Y(full)}};
      controls = {{X(half), Y(0)}, {X(full), Y(half)}};
      break;
    case 38: {
      // Out level from the start, across at a1, in level to the end.
      nodes = {{X(0), Y(0)}, {X(a1), Y(half)}, {X(full), Y(full)}};
      controls = {{X(a1 / 2), Y(0)}, {X(a1), Y(full / 4)}, {X(a1), Y(full * 3 / 4)}, {X((full + a1) / 2), Y(full)}};
      break;
    }
    case 39: {
      const int64_t x3 = (full + a1) / 2, y1 = a2 / 2;
      nodes = {{X(0), Y(0)}, {X(a1), Y(y1)}, {X(x3), Y(a2)}, {X(full), Y(full)}};
      controls = {{X(a1 / 2), Y(0)},           {X(a1), Y(y1 / 2)},          {X(a1), Y((y1 + a2) / 2)},
                  {X((a1 + x3) / 2), Y(a2)}, {X((x3 + full) / 2), Y(a2)}, {X(full), Y((full + a2) / 2)}};
      break;
    }
    default: {
      const int64_t x1 = (a1 + a3) / 2, y1 = a2 / 2, y5 = (full + a2) / 2;
      nodes = {{X(0), Y(0)}, {X(a1), Y(y1)}, {X(x1), Y(a2)}, {X(a3), Y(y5)}, {X(full), Y(full)}};
      controls = {{X(a1 / 2), Y(0)},          {X(a1), Y(y1 / 2)},         {X(a1), Y((y1 + a2) / 2)},
                  {X((a1 + x1) / 2), Y(a2)}, {X((a3 + x1) / 2), Y(a2)}, {X(a3), Y((y5 + a2) / 2)},
                  {X(a3), Y((y5 + full) / 2)}, {X((a3 + full) / 2), Y(full)}};
      break;
    }
  }
  // The line turns first, then flips mirror it in the box it stands in on the page;
  // a horizontal flip also swaps the arrowheads (the attributes' step), so the line
  // is then walked from its other end.
  if (angle) {
    const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const int64_t cx = (int64_t(stored->left) + stored->right) / 2, cy = (int64_t(stored->top) + stored->bottom) / 2;
    for (std::vector<Point>* list : {&nodes, &controls})
      for (Point& q : *list) q = escher_turn_point(q, cx, cy, c, s);
  }
  const uint32_t flips = o->flipBits & (kFlipH | kFlipV);
  for (std::vector<Point>* list : {&nodes, &controls})
    for (Point& q : *list) {
      if (flips & kFlipH) q.x = escher_clamp_coord(int64_t(stored->left) + stored->right - q.x);
      if (flips & kFlipV) q.y = escher_clamp_coord(int64_t(stored->top) + stored->bottom - q.y);
    }
  if (flips & kFlipH) {
    std::reverse(nodes.begin(), nodes.end());
    std::reverse(controls.begin(), controls.end());
  }
  o->flipBits &= ~(kFlipH | kFlipV);
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * nodes.size()));
  auto* ctl = controls.empty() ? nullptr : static_cast<Point*>(gloc(ge, sizeof(Point) * controls.size()));
  thing* made = nullptr;
  if (p && pts && (controls.empty() || ctl)) {
    std::copy(nodes.begin(), nodes.end(), pts);
    std::copy(controls.begin(), controls.end(), ctl);
    *p = path{int32_t(nodes.size()), int32_t(controls.size()), pts, ctl};
    made = turnedPolyline(ge, st, o, p);
  }
  if (!made) {
    gfree(ge, p);
    gfree(ge, pts);
    gfree(ge, ctl);
  }
  return made;
}

}  // namespace

void escher_default_adjusts(EscherOptRecord* opt, int32_t type) {
  for (const AdjustDefaults& d : kDefaults)
    for (int16_t listed : d.types)
      if (listed == type) {
        int n = 0;
        for (int32_t v : d.values) {
          if (!opt->adjustGiven[n]) opt->adjust[n] = v;
          n++;
        }
        return;
      }
}

void pptAddPaintObject(GE* ge, CvtState* st, int32_t type, Extent* anchor) {
  // A picture shape's own things (its frame's fill, line and shadow) lie under the
  // picture the property table placed, as a frame does, where the frame's shadow
  // covered the picture.
  thing* picture = record(st) && (record(st)->pictureBits & kPicturePib) ? st->escher.lastShape : nullptr;
  thing* t = escher_create_object(ge, st, type, anchor);
  if (!t) return;
  int under = -1;
  if (const auto* g = picture && ge->paintList ? static_cast<GroupData*>(ge->paintList->data) : nullptr)
    for (int i = g->count - 1; i >= 0 && under < 0; --i)
      if (g->members[i] == picture) under = i;
  if (!cvtAddToPaintList(ge, t, under)) {
    disposeThing(ge, t, 1);
    return;
  }
  st->escher.lastShape = t;
  EscherState* es = st->escher.state;
  auto* grown = static_cast<EscherShapeRef*>(regloc(ge, es->shapes, sizeof(EscherShapeRef) * size_t(es->shapeCount + 1)));
  if (!grown) return;
  es->shapes = grown;
  grown[es->shapeCount++] = EscherShapeRef{es->shapeId, t};
}

thing* escher_create_object(GE* ge, CvtState* st, int32_t type, Extent* anchor) {
  EscherOptRecord* o = record(st);
  if (!o || !anchor) return nullptr;
  escher_add_origin(ge, anchor);
  ppt_set_current_attrs(ge, st);
  if (o->pictureBits & kPicturePib) {
    thing* picture = st->escher.lastShape;
    if (!(o->fillFlags & kFillFlagNotFilled)) escher_create_blip_fill_rect(ge, st, picture);
    if (o->pictureBits & kPictureBrightness) escher_brighten_blip_image(ge, st, picture);
    if (o->pictureBits & kPictureContrast) escher_contrast_blip_image(ge, st, picture);
  }
  if (!(st->escher.flags & kEscShapePending)) return nullptr;
  if (type < 0 || type > 202) return nullptr;
  if (type == 0) return freeForm(ge, st, o, anchor);
  // A line or a connector may stand level or upright: only a point draws nothing.
  if (type == 20 || type == 32 || isConnector(type)) {
    if (anchor->left == anchor->right && anchor->top == anchor->bottom) return nullptr;
    return isConnector(type) ? connectorThing(ge, st, o, type, anchor) : escher_create_line(ge, st, type, anchor);
  }
  if (emptyBox(anchor)) return nullptr;
  switch (type) {
    case 1: {
      thing* t = rectThing(ge, st, o, anchor);
      if (!t) return nullptr;
      calcExtents(ge, t);
      if (rotated(o)) pptRotateObject(ge, st, t, o->xform.angle);
      flipTurned(ge, st, o, t);
      return t;
    }
    case 3: {
      thing* t = escher_create_ell(ge, st, type, anchor);
      if (t) static_cast<EllData*>(t->data)->shape[kShapeType] = 4;
      return t;
    }
    case 19: return escher_create_arc(ge, st, type, anchor);
    default: {
      escher_default_adjusts(o, type);
      thing* t = escher_create_rect(ge, st, type, anchor);
      if (t) static_cast<RectData*>(t->data)->shape[kShapeType] = type + 1;
      return t;
    }
  }
}

thing* escher_create_rect(GE* ge, CvtState* st, int32_t type, const Extent* anchor) {
  EscherOptRecord* o = record(st);
  if (!o) return nullptr;
  thing* t = rectThing(ge, st, o, anchor);
  if (!t) return nullptr;
  auto* d = static_cast<RectData*>(t->data);
  std::memcpy(&d->shape[1], o->adjust, sizeof o->adjust);
  if (rotated(o)) pptRotateObject(ge, st, t, o->xform.angle);
  calcExtents(ge, t);
  attachTextBox(ge, st, t, &d->textBox);
  if ((o->flipBits & (kFlipH | kFlipV)) && !keepsOrientation(type)) {
    const Point c = relativeCentre(ge, t->extent);
    escher_do_flip(ge, st, t, &c);
    o->flipBits &= ~(kFlipH | kFlipV);
  }
  return t;
}

thing* escher_create_ell(GE* ge, CvtState* st, int32_t, const Extent* stored) {
  EscherOptRecord* o = record(st);
  if (!o) return nullptr;
  // Turned by about a quarter turn, the ellipse's box is stored turned: it is drawn
  // in the box it has before the turn and turned with its text (whose turn the
  // rotation left pending gives), where it lay across the stored box.
  Extent box = *stored;
  if (rotated(o)) escher_rotate_extent(ge, &o->xform, stored, &box);
  const Extent* anchor = &box;
  const int32_t w = int32_t(std::llabs(int64_t(anchor->right) - anchor->left));
  const int32_t h = int32_t(std::llabs(int64_t(anchor->bottom) - anchor->top));
  thing* t = CvtCreateEllipse(ge, st, relativeCentre(ge, *anchor), w, h, 0, 3600);
  if (!t) return nullptr;
  auto* d = static_cast<EllData*>(t->data);
  std::memcpy(&d->shape[1], o->adjust, sizeof o->adjust);
  calcExtents(ge, t);
  if (rotated(o)) pptRotateObject(ge, st, t, o->xform.angle);
  calcExtents(ge, t);
  flipTurned(ge, st, o, t);
  attachTextBox(ge, st, t, &d->textBox);
  return t;
}

thing* escher_create_arc(GE* ge, CvtState* st, int32_t type, const Extent* anchor) {
  EscherOptRecord* o = record(st);
  if (!o) return nullptr;
  Extent b;
  escher_rotate_extent(ge, &o->xform, anchor, &b);
  const int64_t w = std::llabs(int64_t(b.left) - b.right), h = std::llabs(int64_t(b.top) - b.bottom);
  // A coordinate space far smaller than the box (or of the wrong sign) would give
  // radii beyond any page: they are kept within 2^26 mils.
  auto radius = [](int64_t side, bool given, int32_t space) {
    return std::clamp<int64_t>(given && space ? side * 21600 / space : side, 0, int64_t(1) << 26);
  };
  const int64_t rx = radius(w, o->geoBits & kGeoRight, o->geoRight);
  const int64_t ry = radius(h, o->geoBits & kGeoBottom, o->geoBottom);
  auto angleOf = [&](int n, int fallback) {
    if (!o->adjustGiven[n]) return fallback;
    int a = int16_t(uint16_t(uint32_t(o->adjust[n]) >> 16));
    if (a < 0) a += 360;
    return a + 90;
  };
  const int start = angleOf(0, 0);
  int end = angleOf(1, 90);
  if (end < start) end += 360;
  auto mod360 = [](int v) { return ((v % 360) + 360) % 360; };
  const int S = mod360(start), E = mod360(end), D = mod360(end - start);
  const int q = S / 90;
  const double rad = S * M_PI / 180;
  const double cosS = std::cos(rad), sinS = std::sin(rad);
  const int64_t L = b.left, T = b.top, R = b.right, B = b.bottom;
  auto at = [](int64_t edge, double product) { return toCoord(double(edge) + product); };
  const Point middle{int32_t(L + rx), int32_t(T + ry)};
  Point c = middle;
  const int column = D < 90 ? (S / 90 == E / 90 ? 0 : 1) : D < 180 ? 2 : D < 270 ? 3 : D == 270 ? 4 : 5;
  switch (q) {
    case 0: {
      const Point row[6] = {{int32_t(L), int32_t(B)},       {int32_t(L), at(T, ry * cosS)}, {int32_t(L), int32_t(T + ry)},
                            {int32_t(L + rx), at(T, ry * cosS)}, middle,                     middle};
      c = row[column];
      break;
    }
    case 1: {
      const Point row[6] = {{int32_t(L), int32_t(T)}, {at(R, -(rx * sinS)), int32_t(T)}, {at(R, -(rx * sinS)), int32_t(T)},
                            middle,                   middle,                            middle};
      c = row[column];
      break;
    }
    case 2: {
      const Point row[6] = {{int32_t(R), int32_t(T)}, {int32_t(R), at(B, ry * cosS)}, {int32_t(R), at(B, ry * cosS)},
                            middle,                   middle,                         middle};
      c = row[column];
      break;
    }
    default: {
      const int32_t x = at(L, -(rx * sinS));
      const Point row[6] = {{int32_t(R), int32_t(B)}, {x, int32_t(B)},        {x, int32_t(B)},
                            {x, int32_t(T + ry)},     {x, int32_t(T + ry)}, middle};
      c = row[column];
      break;
    }
  }
  const Point centre{int32_t(c.x - int64_t(ge->pageOriginX)), int32_t(c.y - int64_t(ge->pageOriginY))};
  thing* t = CvtCreateEllipse(ge, st, centre, int32_t(2 * rx), int32_t(2 * ry), S * 10, E * 10);
  if (!t) return nullptr;
  if (!rotated(o)) {
    auto* d = static_cast<EllData*>(t->data);
    d->shape[kShapeType] = type + 1;
    std::memcpy(&d->shape[1], o->adjust, sizeof o->adjust);
    attachTextBox(ge, st, t, &d->textBox);
    if (o->flipBits & (kFlipH | kFlipV)) {
      escher_do_flip(ge, st, t, &centre);
      shiftThing(ge, t, (o->flipBits & kFlipH) ? int32_t(w) : 0, (o->flipBits & kFlipV) ? int32_t(-h) : 0);
    }
  } else {
    thingToPoly(ge, t);
    calcExtents(ge, t);
    pptRotateObject(ge, st, t, o->xform.angle);
    clearRotation(o);
    if (o->flipBits & (kFlipH | kFlipV)) {
      const Point mid = relativeCentre(ge, t->extent);
      escher_do_flip(ge, st, t, &mid);
    }
  }
  calcExtents(ge, t);
  o->flipBits &= ~(kFlipH | kFlipV);
  return t;
}

thing* escher_create_line(GE* ge, CvtState* st, int32_t, const Extent* anchor) {
  EscherOptRecord* o = record(st);
  if (!o) return nullptr;
  thing* t = CvtPartGenesis2(ge, st, LINE, &st->curAttrs);
  if (!t) return nullptr;
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 2));
  if (!p || !pts) {
    gfree(ge, p);
    gfree(ge, pts);
    disposeThing(ge, t, 1);
    return nullptr;
  }
  const uint32_t flips = o->flipBits & (kFlipH | kFlipV);
  if (flips == kFlipH || flips == kFlipV) {
    pts[0] = {anchor->left, anchor->bottom};
    pts[1] = {anchor->right, anchor->top};
  } else {
    pts[0] = {anchor->left, anchor->top};
    pts[1] = {anchor->right, anchor->bottom};
  }
  *p = path{2, 0, pts, nullptr};
  t->paths = p;
  t->npaths = 1;
  o->flipBits &= ~(kFlipH | kFlipV);
  t->extent = *anchor;
  return t;
}

int escher_add_gtext_bytes(GE* ge, CvtState* st, const char* text, int32_t count) {
  if (!text || count <= 0) return 0;
  const int32_t n = int32_t(strnlen(text, size_t(count)));
  CvtEscherFields& e = st->escher;
  thing* box = CvtPartGenesis2(ge, st, TEXTBOX, &st->curAttrs);
  if (!box) return 0;
  thing* line = CvtPartGenesis2(ge, st, TEXT, &box->attr);
  auto* chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * size_t(n + 1)));
  auto* clean = static_cast<char*>(gloc(ge, size_t(n + 1)));
  if (!line || !chars || !clean) {
    gfree(ge, chars);
    gfree(ge, clean);
    if (line) disposeThing(ge, line, 1);
    disposeThing(ge, box, 1);
    return 0;
  }
  box->extent.left = int32_t(int64_t(e.anchor.left) + ge->pageOriginX);
  box->extent.top = int32_t(int64_t(e.anchor.top) + ge->pageOriginY);
  static_cast<TextboxData*>(box->data)->fieldWidth = int32_t(int64_t(e.anchor.right) - e.anchor.left);
  std::memcpy(clean, text, size_t(n));
  clean[n] = 0;
  EscherState* es = e.state;
  if (es && es->hooks.cleanText) es->hooks.cleanText(ge, st, clean, n, 1);
  else ppt_validate_text_string(ge, st, clean, n, 1);
  gStrToTXStr(clean, chars, n);
  chars[n] = 0;
  gfree(ge, clean);
  auto* td = static_cast<TextData*>(line->data);
  td->chars = chars;
  td->length = n;
  addStrToTextBox(ge, box, line, -1);
  calcExtents(ge, box);
  if (e.pendingTextBox) disposeThing(ge, e.pendingTextBox, 1);
  e.pendingTextBox = box;
  e.flags |= kEscTextBoxPending;
  return 0;
}

bool W8AddEscherText(GE* ge, CvtState* st, const ThingAttr& attr, thing* box, const uint16_t* text, int32_t length,
                     int fromWord) {
  if (!box || !text || length < 0) return false;
  thing* line = CvtPartGenesis2(ge, st, TEXT, &attr);
  auto* chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (size_t(length) + 1)));
  if (!line || !chars) {
    gfree(ge, chars);
    if (line) disposeThing(ge, line, 1);
    return false;
  }
  for (int32_t i = 0; i < length; ++i) {
    uint16_t c = text[i];
    if (fromWord) c = c == 11 ? 13 : c == 13 ? 10 : c == 9 ? 32 : c;
    chars[i] = c;
  }
  chars[length] = 0;
  auto* td = static_cast<TextData*>(line->data);
  td->chars = chars;
  td->length = length;
  addStrToTextBox(ge, box, line, -1);
  return true;
}

void escher_add_gtext_font(GE* ge, CvtState* st, const char* name) {
  EscherOptRecord* o = record(st);
  if (!o || !name) return;
  o->gtextBits |= kGtextFont;
  o->gtextFont = CvtAddFont(ge, st, name);
}

int ppt_validate_text_string(GE*, CvtState*, char* text, int32_t length, int tabsToSpaces) {
  int tab = 0;
  for (int32_t i = 0; text && i < length; i++) {
    const uint8_t c = uint8_t(text[i]);
    char out = char(c);
    switch (c) {
      case 9:
        tab = 1;
        if (tabsToSpaces) out = ' ';
        break;
      case 10: break;
      case 11: out = 13; break;
      case 13: out = 10; break;
      case 0x82: out = ','; break;
      case 0x83: out = 'f'; break;
      case 0x84:
      case 0x93:
      case 0x94:
      case 0x95: out = '"'; break;
      case 0x86:
      case 0x87: out = '+'; break;
      case 0x89: out = 'p'; break;
      case 0x8B: out = '<'; break;
      case 0x8C: out = 'C'; break;
      case 0x91:
      case 0x92: out = '`'; break;
      case 0x96:
      case 0x97: out = '-'; break;
      case 0x99: break;
      case 0x9B: out = '>'; break;
      case 0x9C: out = 'O'; break;
      case 0x9F: out = 'Y'; break;
      case 0x7F:
      case 0x80:
      case 0x81:
      case 0x85:
      case 0x88:
      case 0x8A:
      case 0x8D:
      case 0x8E:
      case 0x8F:
      case 0x90:
      case 0x98:
      case 0x9A:
      case 0x9D:
      case 0x9E:
      case 0xA0: out = '.'; break;
      case 0xFF: out = ' '; break;
      default:
        if (c < 32) out = ' ';
        break;
    }
    text[i] = out;
  }
  return tab;
}
