// The DXF reader's BLOCKS and ENTITIES sections: the records of the entity types
// it knows, block definitions stored and expanded by INSERT and DIMENSION (nested
// to a bounded depth), the measuring pass that finds the extents, the scale into
// drawing units and the things made.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "dxf.h"
#include "dxfread.h"
#include "gedoc.h"
#include "mfcore.h"

namespace dxf {

namespace {

// Entities measured or drawn and inserts expanded in one file: past this the file
// is refused as beyond memory (blocks inserting each other twice over 32 levels
// would otherwise make billions of things).
constexpr int64_t kMaxConverted = 4000000;

// The drawing's largest extent in drawing units, across and down.
constexpr double kWidthUnits = 7500, kHeightUnits = 9000;

int32_t toUnits(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

struct Depth {
  int& d;
  explicit Depth(int& depth) : d(depth) { d++; }
  ~Depth() { d--; }
};

const char* const kEntityNames[] = {"POLYLINE", "LINE", "CIRCLE", "ARC", "SOLID", "DIMENSION", "INSERT", "TEXT",
                                    "3DLINE", "3DFACE"};

// A text's \U+ escapes (four hexadecimal digits of a code point) as the suite's
// characters.
std::string unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s.compare(i, 3, "\\U+") == 0 && i + 7 <= s.size() &&
        std::all_of(s.begin() + long(i) + 3, s.begin() + long(i) + 7, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      out += MfSuiteCharOf(uint32_t(std::stoul(s.substr(i + 3, 4), nullptr, 16)));
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

int bearing(double degrees) {
  double t = std::trunc(degrees * 10);
  if (!std::isfinite(t)) t = 0;
  t = std::fmod(t, 3600);
  if (t < 0) t += 3600;
  const int a = int(t);
  return a <= 900 ? 900 - a : 4500 - a;
}

std::string decodeText(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); i++) {
    if (v[i] != '%' || i + 1 >= v.size() || v[i + 1] != '%') {
      out += v[i];
      continue;
    }
    i += 2;
    if (i >= v.size()) break;
    const char c = v[i];
    auto digit = [&](size_t k) { return k < v.size() && v[k] >= '0' && v[k] <= '9'; };
    if (c == '%') out += '%';
    else if (c == 'c' || c == 'C') out += char(0xD8);
    else if (c == 'd' || c == 'D') out += char(0xB0);
    else if (c == 'p' || c == 'P') out += char(0xB1);
    else if (digit(i) && digit(i + 1) && digit(i + 2)) {
      out += char(std::stoi(v.substr(i, 3)) % 256);
      i += 2;
    }
  }
  return out;
}

void insertMatrix(Transform* t) {
  const double r = t->rotation * M_PI / 180, c = std::cos(r), s = std::sin(r);
  const double m00 = t->m00, m10 = t->m10, m01 = t->m01, m11 = t->m11;
  t->m00 = m00 * t->scaleX * c + m01 * t->scaleX * s;
  t->m10 = m10 * t->scaleX * c + m11 * t->scaleX * s;
  t->m01 = -m00 * t->scaleY * s + m01 * t->scaleY * c;
  t->m11 = -m10 * t->scaleY * s + m11 * t->scaleY * c;
}

Vec transformPoint(const Vec& p, const Transform& t) {
  const double dx = p.x - t.base.x, dy = p.y - t.base.y;
  return {t.m00 * dx + t.m01 * dy + t.insertion.x, t.m10 * dx + t.m11 * dy + t.insertion.y, p.z};
}

int32_t Reader::mapX(double x) const { return toUnits((x - minX) * scale); }
int32_t Reader::mapY(double y) const { return toUnits((maxY - y) * scale); }
int32_t Reader::mapLength(double d) const { return toUnits(d * scale); }
// Rounded: a height written from a whole point size comes back as that size.
int32_t Reader::textSize(double h) const { return toUnits(h * 1.4 * scale * 72 / 1000 + 0.5); }

// Colour 0 (by block) is the block's: an insert gives its entities its own colour,
// and what is still by block outside any block is drawn black (colour 7), as on
// paper. No colour, or 256 (by layer), is the layer's; on a layer that no table
// holds it is black too, not the first colour of the map (red).
int Reader::colourOf(const Common& c) const {
  int n = c.colour;
  if (n == -1 || n == 256) n = c.layer >= 0 && size_t(c.layer) < layers.size() ? layers[size_t(c.layer)].colour : 0;
  if (n == 0) n = 7;
  return n >= 1 && n <= 255 ? colourIndex[n] : colourIndex[1];
}

int Reader::styleOf(const Common& c) const {
  int lt = c.ltype;
  if (lt < 0 && c.layer >= 0 && size_t(c.layer) < layers.size()) lt = layers[size_t(c.layer)].ltype;
  return lt >= 0 && size_t(lt) < ltypes.size() ? ltypes[size_t(lt)].style : 0;
}

void Reader::grow(double x, double y) {
  minX = std::min(minX, x);
  minY = std::min(minY, y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
}

void Reader::countConverted() {
  if (++converted > kMaxConverted) fail(kDxfNoMemory);
}

void Reader::blocksSection() {
  blocks.clear();
  entities(kBlockMode);
}

// Measured first (the extents of what the section draws), then drawn.
void Reader::entitiesSection() {
  minX = minY = 2147483647;
  maxX = maxY = -2147483648.0;
  // The dump of info mode is made once.
  if (!info) {
    const size_t start = pos;
    entities(kMeasureMode);
    pos = start;
    pushedBack = false;
  }
  entities(kDrawMode);
}

void Reader::entities(Mode m) {
  mode = m;
  // A side of no extent (one point, a vertical line, nothing measured) counts as one
  // unit, so that the scale stays finite.
  const double w = maxX > minX ? maxX - minX : 1, h = maxY > minY ? maxY - minY : 1;
  scale = kWidthUnits / w;
  if (scale * h > kHeightUnits) scale = kHeightUnits / h;
  // A drawing whose unit the header names keeps its real size where it fits.
  if (unitMils > 0 && w * unitMils <= kWidthUnits && h * unitMils <= kHeightUnits) scale = unitMils;
  if (info) print(m == kBlockMode ? "BLOCKS Section" : "ENTITIES Section");
  for (;;) {
    group();
    if (is(0, "ENDSEC")) return;
    if (code == 0) readEntity(stringValue);
  }
}

void Reader::entityGroups(Entity* e) {
  e->common = Common{};
  e->common.layer = layers.empty() ? -1 : 0;
  while (group() != 0) {
    const int c = code;
    if (c == 62) e->common.colour = int(intValue);
    else if (c == 8) e->common.layer = findLayer();
    else if (c == 6) e->common.ltype = findLtype();
    else if (c >= 10 && c <= 13) e->p[c - 10].x = realValue;
    else if (c >= 20 && c <= 23) e->p[c - 20].y = realValue;
    else if (c >= 30 && c <= 33) e->p[c - 30].z = realValue;
    else if (c == 1 && (e->kind == kText)) e->text = decodeText(stringValue);
    else if (c == 2) e->block = stringValue;
    else if (c == 40 && (e->kind == kCircle || e->kind == kArc)) e->radiusX = e->radiusY = realValue;
    else if (c == 40 && e->kind == kText) e->height = realValue;
    else if (c == 40 && e->kind == kPolyline) e->startWidth = realValue;
    else if (c == 41 && e->kind == kInsert) e->scaleX = realValue;
    else if (c == 42 && e->kind == kInsert) e->scaleY = realValue;
    else if (c == 50 && e->kind == kArc) e->startAngle = realValue;
    else if (c == 51 && e->kind == kArc) e->endAngle = realValue;
    else if (c == 50) e->rotation = realValue;
    else if (c == 66) e->attributesFollow = int(intValue);
    else if (c == 70) e->flags = int(intValue);
    else if (c == 72) e->hjust = int(intValue);
  }
  pushBack();
  if (e->kind == kSolid || e->kind == k3dFace) {
    e->corners = e->p[3].x == e->p[2].x && e->p[3].y == e->p[2].y ? 3 : 4;
    if (e->corners == 4) std::swap(e->p[2], e->p[3]);
  }
}

void Reader::polyline(Entity* e) {
  group();
  if (!is(0, "VERTEX")) fail(kDxfSyntax);
  while (is(0, "VERTEX")) {
    Vec v;
    int flags = 0;
    while (group() != 0) {
      if (code == 10) v.x = realValue;
      else if (code == 20) v.y = realValue;
      else if (code == 30) v.z = realValue;
      else if (code == 70) flags = int(intValue);
    }
    if (info) {
      indent++;
      print("VERTEX");
      printValue("", v);
      printValue("Flags", long(flags));
      indent--;
    }
    if (!(flags & 16)) e->vertices.push_back(v);
  }
  if (!is(0, "SEQEND")) pushBack();
  if ((e->flags & 1) && !e->vertices.empty()) e->vertices.push_back(e->vertices.front());
}

bool Reader::readEntity(const std::string name) {
  if (name == "BLOCK" || name == "ENDBLK") {
    Block b;
    Entity e;
    e.kind = kInsert;
    entityGroups(&e);
    if (name == "ENDBLK") {
      if (info) {
        print("End BLOCK");
        printValue("", blocks.empty() ? std::string() : blocks.back().name);
      }
      return true;
    }
    b.name = e.block;
    b.base = e.p[0];
    if (info) {
      print("Start BLOCK");
      printValue("", b.name);
      printValue("Flags", long(e.flags));
      printValue("Base", b.base);
    }
    if (mode == kBlockMode) blocks.push_back(std::move(b));
    return true;
  }
  int k = -1;
  for (int i = 0; i < int(sizeof kEntityNames / sizeof kEntityNames[0]); i++)
    if (name == kEntityNames[i]) k = i;
  if (k < 0) return false;
  Entity e;
  e.kind = Kind(k);
  entityGroups(&e);
  if (e.kind == kPolyline) polyline(&e);
  finish(e);
  return true;
}

void Reader::attribs(const Entity& insert) {
  for (;;) {
    group();
    if (is(0, "SEQEND")) return;
    if (!is(0, "ATTRIB")) {
      pushBack();
      return;
    }
    Entity a;
    a.kind = kText;
    entityGroups(&a);
    a.common = insert.common;
    if (info) {
      indent++;
      printEntity(a, "ATTRIB");
      indent--;
    } else if (mode == kDrawMode) {
      drawText(a, true);
    } else if (mode == kMeasureMode) {
      growText(a, true);
    }
  }
}

void Reader::finish(Entity& e) {
  if (info) {
    printEntity(e, nullptr);
  } else if (mode == kBlockMode) {
    if (!blocks.empty()) blocks.back().entities.push_back(std::move(e));
    return;
  } else if (e.kind == kInsert) {
    Transform t;
    t.insertion = e.p[0];
    t.scaleX = e.scaleX;
    t.scaleY = e.scaleY;
    t.rotation = e.rotation;
    insertMatrix(&t);
    insertBlock(e.block, t, e.common.colour);
  } else if (e.kind == kDimension) {
    insertBlock(e.block, Transform{}, e.common.colour);
  } else {
    convert(e);
  }
  if (e.kind == kInsert && e.attributesFollow == 1) attribs(e);
}

void Reader::insertBlock(const std::string& name, const Transform& outer, int insertColour) {
  if (depth >= kDxfMaxNesting) return;
  countConverted();
  const Block* b = nullptr;
  for (const Block& c : blocks)
    if (c.name == name) {
      b = &c;
      break;
    }
  if (!b) return;
  const Depth nested(depth);
  Transform t = outer;
  t.base = b->base;
  for (const Entity& stored : b->entities) {
    Entity x = stored;
    if (x.common.colour == 0) x.common.colour = insertColour;
    switch (x.kind) {
      case kPolyline:
        for (Vec& v : x.vertices) v = transformPoint(v, t);
        break;
      case kLine:
      case k3dLine:
        for (int i = 0; i < 2; i++) x.p[i] = transformPoint(x.p[i], t);
        break;
      case kArc:
        x.startAngle += t.rotation;
        x.endAngle += t.rotation;
        [[fallthrough]];
      case kCircle:
        x.p[0] = transformPoint(x.p[0], t);
        x.radiusX *= t.scaleX;
        x.radiusY *= t.scaleY;
        break;
      case kSolid:
      case k3dFace:
        for (Vec& p : x.p) p = transformPoint(p, t);
        break;
      case kText:
        for (int i = 0; i < 2; i++) x.p[i] = transformPoint(x.p[i], t);
        x.height *= t.scaleX;
        x.rotation += t.rotation;
        break;
      case kDimension: continue;
      case kInsert: {
        Transform n = t;
        n.scaleX = x.scaleX;
        n.scaleY = x.scaleY;
        n.rotation = x.rotation;
        insertMatrix(&n);
        n.scaleX = t.scaleX * x.scaleX;
        n.scaleY = t.scaleY * x.scaleY;
        n.rotation = t.rotation + x.rotation;
        n.insertion = transformPoint(x.p[0], t);
        insertBlock(x.block, n, x.common.colour);
        continue;
      }
    }
    convert(x);
  }
}

void Reader::convert(const Entity& e) {
  countConverted();
  if (mode == kMeasureMode) {
    switch (e.kind) {
      case kPolyline:
        for (const Vec& v : e.vertices) grow(v.x, v.y);
        break;
      case kLine:
      case k3dLine:
        grow(e.p[0].x, e.p[0].y);
        grow(e.p[1].x, e.p[1].y);
        break;
      case kSolid:
      case k3dFace:
        for (const Vec& p : e.p) grow(p.x, p.y);
        break;
      case kCircle:
      case kArc:
        grow(e.p[0].x - std::abs(e.radiusX), e.p[0].y - std::abs(e.radiusY));
        grow(e.p[0].x + std::abs(e.radiusX), e.p[0].y + std::abs(e.radiusY));
        break;
      case kText: growText(e, false); break;
      default: break;
    }
    return;
  }
  const int colour = colourOf(e.common), style = styleOf(e.common);
  auto lineAttrs = [&] {
    thing* t = st->curPart;
    taSet(t->attr, TA_STYLE, style);
    taSet(t->attr, TA_LINE_FG, colour);
    return t;
  };
  switch (e.kind) {
    case kPolyline: {
      std::vector<Point> pts;
      for (const Vec& v : e.vertices) pts.push_back(mapPoint(v));
      if (pts.empty() || CvtPoly(ge, st, pts.data(), int(pts.size())) != 0) return;
      thing* t = lineAttrs();
      taSet(t->attr, TA_FILL_FG, 0);
      taSet(t->attr, TA_FILL_PAT, 0);
      taSet(t->attr, TA_FILL_TYPE, 0);
      const int32_t width = mapLength(e.startWidth);
      taSet(t->attr, TA_THICKNESS, width ? width : 1);
      break;
    }
    case kLine:
    case k3dLine: {
      const Point a = mapPoint(e.p[0]), b = mapPoint(e.p[1]);
      if (CvtLine(ge, st, a.x, a.y, b.x, b.y) == 0) lineAttrs();
      break;
    }
    case kCircle:
    case kArc: {
      int start = 0, end = 3600;
      if (e.kind == kArc) {
        const int a = bearing(e.startAngle) , z = bearing(e.endAngle);
        start = z;
        end = a <= z ? a + 3600 : a;
      }
      const int32_t rx = mapLength(e.radiusX), ry = mapLength(e.radiusY);
      int made;
      if (rx != ry) {
        made = CvtEllipse(ge, st, mapPoint(e.p[0]), toUnits(2.0 * rx), toUnits(2.0 * ry), start, end);
      } else {
        st->startAngle = start;
        st->endAngle = end;
        made = CvtCircle(ge, st, mapPoint(e.p[0]), rx);
      }
      if (made == 0) lineAttrs();
      break;
    }
    case kSolid:
    case k3dFace: {
      std::vector<Point> pts;
      for (int i = 0; i < e.corners; i++) pts.push_back(mapPoint(e.p[i]));
      pts.push_back(pts.front());
      if (CvtPoly(ge, st, pts.data(), int(pts.size())) != 0) return;
      thing* t = lineAttrs();
      taSet(t->attr, TA_FILL_PAT, 1000);
      taSet(t->attr, TA_FILL_TYPE, 5);
      taSet(t->attr, TA_FILL_FG, colour);
      break;
    }
    case kText: drawText(e, false); break;
    default: break;
  }
}

// The box a text is drawn in, as drawText places it: its ascent above the
// insertion point and its length to the side of its justification, turned with it.
// The reader's face is Times, whose capitals are the height the file gives (1/1.4 of
// the point size): the line's ascent and descent and the average advance of a
// character are taken as parts of the point size, a little above Times' own.
void Reader::growText(const Entity& e, bool attrib) {
  if (e.text.empty()) {
    grow(e.p[0].x, e.p[0].y);
    return;
  }
  const double em = std::abs(e.height) * 1.4, width = double(unescaped(e.text).size()) * em * 0.6;
  double x = e.p[0].x, y = e.p[0].y;
  if (e.hjust == 1 || e.hjust == 2 || e.hjust == 4) {
    x = e.p[1].x;
    if (attrib) y = e.p[1].y;
    // drawText lowers it by half its point size in drawing units.
    else if (e.hjust == 4) y -= em * 72 / 2000;
  }
  const double left = e.hjust == 2 ? -width : e.hjust == 1 || e.hjust == 4 ? -width / 2 : 0;
  const double turn = attrib ? 0 : e.rotation * M_PI / 180, c = std::cos(turn), s = std::sin(turn);
  for (const double dx : {left, left + width})
    for (const double dy : {-em * 0.3, em})
      if (std::isfinite(c) && std::isfinite(s)) grow(x + dx * c - dy * s, y + dx * s + dy * c);
}

// A TEXT, or an ATTRIB of an insert (in the insert's colour, 1 without a layer, and
// without rotation).
void Reader::drawText(const Entity& e, bool attrib) {
  if (e.text.empty()) return;
  const std::string text = unescaped(e.text);
  CvtGetIndexToKvFonts(ge, st, "Times");
  ThingAttr a = st->curAttrs;
  const int32_t points = textSize(e.height);
  // The attribute holds ten-thousandths of a point.
  a.w[TA_SIZE] = toUnits(points * 10000.0);
  a.w[TA_VER_JUST] = 1;
  a.w[TA_HOR_JUST] = 0;
  // Tenths of a degree, held in thousandths; the box and its runs turn together.
  a.w[TA_ANGLE] = attrib ? 0 : toUnits(std::trunc(e.rotation * 10) * 1000);
  Point at = mapPoint(e.p[0]);
  if (e.hjust == 2) {
    at.x = mapX(e.p[1].x);
    if (attrib) at.y = mapY(e.p[1].y);
    a.w[TA_HOR_JUST] = 2;
  } else if (e.hjust == 1 || e.hjust == 4) {
    at.x = mapX(e.p[1].x);
    if (attrib) at.y = mapY(e.p[1].y);
    else if (e.hjust == 4) at.y = toUnits(double(at.y) + points / 2);
    a.w[TA_HOR_JUST] = 1;
  }
  thing* t = CvtAttrText(ge, st, at, &a, int(text.size()), text.c_str(), 0, 0);
  if (!t) return;
  const int colour = colourOf(e.common);
  taSet(t->attr, TA_FILL_PAT, 1000);
  taSet(t->attr, TA_FILL_TYPE, 5);
  taSet(t->attr, TA_FILL_FG, colour);
  taSet(t->attr, TA_LINE_FG, colour);
  if (t->kind != TEXTBOX || !t->data) return;
  const auto* box = static_cast<const TextboxData*>(t->data);
  for (int i = 0; i < box->childCount; i++) {
    thing* run = box->children[i];
    taSet(run->attr, TA_FILL_PAT, 1000);
    taSet(run->attr, TA_FILL_TYPE, 5);
    taSet(run->attr, TA_FILL_FG, colour);
  }
}

void Reader::printEntity(const Entity& e, const char* name) const {
  static const char* const kLabels[] = {"PLINE ", "LINE  ", "CIRCLE", "ARC   ", "SOLID ", "DIMEN.", "INSERT",
                                        "TEXT  ", "3DLINE  ", "3DFACE "};
  const std::string layer = e.common.layer >= 0 && size_t(e.common.layer) < layers.size()
                                ? layers[size_t(e.common.layer)].name
                                : std::string();
  print(name ? name : kLabels[e.kind]);
  switch (e.kind) {
    case kPolyline:
      printValue("Layer", layer);
      printValue("Flags", long(e.flags));
      printValue("Widths", e.startWidth);
      break;
    case kLine:
    case k3dLine:
      printValue("Layer", layer);
      printValue("From", e.p[0]);
      printValue("To", e.p[1]);
      break;
    case kCircle:
    case kArc:
      printValue("Layer", layer);
      printValue("Center", e.p[0]);
      printValue("Radius", e.radiusX);
      if (e.kind == kArc) printValue("Angles", Vec{e.startAngle, e.endAngle, 0});
      break;
    case kSolid:
    case k3dFace:
      printValue("Layer", layer);
      for (const Vec& p : e.p) printValue("", p);
      break;
    case kDimension: printValue("", e.block); break;
    case kText:
      printValue("", e.text);
      if (!name) printValue("Layer", layer);
      printValue("At", e.p[0]);
      if (!name) printValue("Algn", e.p[1]);
      printValue("Height", e.height);
      printValue("H. Just.", long(e.hjust));
      break;
    case kInsert:
      printValue("", e.block);
      printValue("Layer", layer);
      printValue("At", e.p[0]);
      printValue("Scale X", e.scaleX);
      printValue("Scale Y", e.scaleY);
      printValue("Rotate", e.rotation);
      break;
  }
}

}  // namespace dxf
