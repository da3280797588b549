// Graphic geometry and images of the output manager: ellipses as polygons of
// short chords, points on elliptical arcs, point rotation, the orientation of a
// placed raster, and the headers of the raster and EPSI side files that input
// modules write next to the stream.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "ominternal.h"
#include "../../sdk/kvbytes.h"

static constexpr double kPi = 3.14159265;

// Works from the smaller value so that the sum is never formed, and rounds toward it whatever the
// order of the arguments: 3 and 6 give 4, -3 and 0 give -2.
long Omgr_GetMidPoint(long a, long b) { return a < b ? a + (b - a) / 2 : b + (a - b) / 2; }

// The differences are taken in double, where two 32-bit coordinates cannot overflow. The result is
// cut to a whole number: (0,0) to (1,1) gives 1.
long Omgr_GetDistance(OmPoint a, OmPoint b) {
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  return long(std::sqrt(dx * dx + dy * dy));
}

// Coordinates computed from the stream's 32-bit points can leave the 32-bit
// range; they are held at its ends rather than wrapped.
int32_t Omgr_ToCoord(double v) {
  return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// The angle is in degrees and turns from the x axis toward the y axis: (10,0) about the origin by
// 90 becomes (0,10). The offset from the centre is truncated, not the final coordinate, so the
// rounding does not depend on where the centre lies.
OmPoint Omgr_RotatePoint(OmPoint p, double angle, OmPoint c) {
  double t = angle * kPi / 180;
  double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
  return OmPoint{Omgr_ToCoord(c.x + std::trunc(dx * std::cos(t) - dy * std::sin(t))),
                 Omgr_ToCoord(c.y + std::trunc(dx * std::sin(t) + dy * std::cos(t)))};
}

// The next point of the current object's list (created when missing).
static OmPoint* nextPoint() {
  OmGraphic& g = *om.graphic;
  try {
    if (g.pointIndex >= int(g.points.size())) g.points.emplace_back();
  } catch (const std::bad_alloc&) {
    ReportError(VD_ERR_MEMORY);
    return nullptr;
  }
  // The pointer is good only until the next call, which may grow the vector and move its points;
  // callers fill it at once.
  return &g.points[size_t(g.pointIndex++)];
}

static int32_t roundHalf(double v) { return Omgr_ToCoord(std::trunc(v + 0.5)); }

// Draws from s toward e inside the corner k, around the centre c, and appends 31 points to the
// current object: the start and one for each of 30 steps. With s (100,0), e (0,50), k (100,50) and
// c (0,0), u is (100,0) and v is (0,50), so the first point is s itself.
void Omgr_QuarterEllipseToPolyline(long sx, long sy, long ex, long ey, long kx, long ky, long cx,
                                   long cy) {
  constexpr double d = 0.052359, kappa = 0.99966;
  double ux = double(kx - ex), uy = double(ky - ey);
  double vx = double(kx - sx), vy = double(ky - sy);
  double velx = vx * kappa - ux * 0.5 * d, vely = vy * kappa - uy * 0.5 * d;
  OmPoint* p = nextPoint();
  if (!p) return;
  *p = OmPoint{roundHalf(cx + ux), roundHalf(cy + uy)};
  // Position and velocity are advanced in turn, which traces the curve without a sine or cosine
  // per point. Thirty steps of d add up to about 1.57 radians, a quarter turn.
  velx -= ux * d;
  vely -= uy * d;
  double px = ux + velx * d, py = uy + vely * d;
  for (int i = 0; i < 30; i++) {
    if (!(p = nextPoint())) return;
    *p = OmPoint{roundHalf(cx + px), roundHalf(cy + py)};
    velx -= px * d;
    vely -= py * d;
    px += velx * d;
    py += vely * d;
  }
}

// The first three points are corners of a parallelogram, p1 and p2 being opposite ones. Corners
// (0,0), (10,0) and (0,6) give p3 as (10,6) and the centre (5,3). The ellipse touches the middles
// of the sides.
void Omgr_EllipseToPolygon() {
  OmGraphic* g = om.graphic;
  if (!g || g->points.size() < 3) return;
  // The corners are copied out first because the polygon is written over the same list from index
  // 0.
  OmPoint p0 = g->points[0], p1 = g->points[1], p2 = g->points[2];
  OmPoint p3{Omgr_ToCoord(double(p1.x) + p2.x - p0.x), Omgr_ToCoord(double(p1.y) + p2.y - p0.y)};
  auto mid = [](OmPoint a, OmPoint b) {
    return OmPoint{int32_t(Omgr_GetMidPoint(a.x, b.x)), int32_t(Omgr_GetMidPoint(a.y, b.y))};
  };
  OmPoint m01 = mid(p0, p1), m02 = mid(p0, p2), m23 = mid(p2, p3), m13 = mid(p1, p3), c = mid(p1, p2);
  g->rotation = 0;
  g->pointIndex = 0;
  auto quarter = [&](OmPoint s, OmPoint e, OmPoint k) {
    Omgr_QuarterEllipseToPolyline(s.x, s.y, e.x, e.y, k.x, k.y, c.x, c.y);
  };
  quarter(m01, m13, p1);
  quarter(m13, m23, p3);
  quarter(m23, m02, p2);
  quarter(m02, m01, p0);
  // The last chord ends exactly on the first point, so the rounding of the steps leaves no gap.
  if (g->pointIndex > 0) g->points[size_t(g->pointIndex - 1)] = g->points[0];
}

// Moves no point itself: for an object with a rotation it copies the three defining points into
// slots 3 to 5, growing the list to six if needed.
void Omgr_RotateEllipse() {
  OmGraphic* g = om.graphic;
  if (!g || g->rotation == 0 || g->points.size() < 3) return;
  try {
    if (g->points.size() < 6) g->points.resize(6);
  } catch (const std::bad_alloc&) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  for (int i = 0; i < 3; i++) g->points[size_t(3 + i)] = g->points[size_t(i)];
}

// The four axis directions are answered directly, without rounding from the trigonometry. Angles
// outside 0 to 360 yield the centre.
void Omgr_GetEllArcPoint(OmPoint* out, long cx, long cy, int angle, long rx, long ry) {
  int a = int16_t(angle);
  switch (a) {
    case 0: case 360: *out = {int32_t(cx + rx), int32_t(cy)}; return;
    case 90: *out = {int32_t(cx), int32_t(cy + ry)}; return;
    case 180: *out = {int32_t(cx - rx), int32_t(cy)}; return;
    case 270: *out = {int32_t(cx), int32_t(cy - ry)}; return;
    default: break;
  }
  // The radius runs from rx at the x axis to ry at the y axis in every quadrant.
  long r;
  int sx, sy;
  // The radius changes linearly with the angle. With rx 100, ry 50 and 45 degrees it is 50 + 50 *
  // 45 / 90 = 75, which puts the point 53 from the centre along both axes.
  if (a > 0 && a < 90) r = ry + (rx - ry) * (90 - a) / 90, sx = 1, sy = 1;
  else if (a > 90 && a < 180) r = rx + (ry - rx) * (180 - a) / 90, sx = -1, sy = 1;
  else if (a > 180 && a < 270) r = ry + (rx - ry) * (270 - a) / 90, sx = -1, sy = -1;
  else if (a > 270 && a < 360) r = rx + (ry - rx) * (360 - a) / 90, sx = 1, sy = -1;
  else {
    *out = {int32_t(cx), int32_t(cy)};
    return;
  }
  double t = a * kPi / 180;
  // Only magnitudes are taken here; the quadrant's sx and sy supply the direction.
  long x = std::labs(long(r * std::cos(t))), y = std::labs(long(r * std::sin(t)));
  *out = {int32_t(cx + sx * x), int32_t(cy + sy * y)};
}

// ---- Rasters ---------------------------------------------------------------------------------

void Omgr_SetRasOrientation() {
  OmGraphic& g = *om.graphic;
  OmRaster& r = g.raster;
  // With fewer than three points the raster keeps the corners and rotation it had.
  if (g.points.size() < 3) return;
  OmPoint p0 = g.points[0], p1 = g.points[1], p2 = g.points[2];
  r.rotation = 360;
  OmPoint centre{};
  // Halves of sums, taken in 64 bits (the sums of two 32-bit points can overflow).
  auto half = [](int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); };
  // Sides parallel to the axes are recognised by exact equality. Points (0,0), (10,0), (0,6) need
  // no turn, and p1 and p2 serve as the corners directly; with (0,-6) as the third point the
  // rotation is 180.
  if (p0.y == p1.y && p2.x == p0.x) {
    if (p0.y < p2.y) {
      r.rotation = 0;
      r.corner1 = p1;
      r.corner2 = p2;
      return;
    }
    r.rotation = 180;
    centre = {half(p1.x, p0.x), half(p2.y, p0.y)};
  } else if (p1.x == p0.x && p0.y == p2.y) {
    r.rotation = 90;
    centre = {half(p2.x, p0.x), half(p1.y, p0.y)};
  } else {
    OmPoint c{half(p1.x, p0.x), half(p1.y, p0.y)};
    double x = double(p1.x) - c.x, y = double(p1.y) - c.y, angle;
    if (x > 0 && y > 0) angle = std::atan2(y, x);
    else if (x < 0 && y > 0) angle = std::atan2(y, -x) + 1.570796325;
    else if (x < 0 && y < 0) angle = std::atan2(-y, -x) + 3.14159265;
    else angle = p1.x == c.x ? 0 : std::atan2(std::fabs(y), std::fabs(x)) + 4.712388975;
    r.rotation = int16_t(std::trunc(angle * 180 / kPi));
    centre = {half(p2.x, p1.x), half(p2.y, p1.y)};
  }
  // In each branch that gets here the centre is the middle of the diagonal from p1 to p2, so the
  // corners turn about the middle of the picture.
  r.corner1 = Omgr_RotatePoint(p1, r.rotation, centre);
  r.corner2 = Omgr_RotatePoint(p2, r.rotation, centre);
}

// Reads eight big-endian words and returns 0 for a short file or a wrong first word. On success
// the stream stands right after the header, at the colour map or the data.
int Omgr_ReadRasHeader(FILE* f, OmRaster* r) {
  if (fseek(f, 0, SEEK_END) != 0) return 0;
  long length = ftell(f);
  rewind(f);
  uint8_t head[32];
  if (length < 32 || fread(head, 1, sizeof head, f) != sizeof head) return 0;
  KvByteReader in(head, sizeof head);
  if (in.be32() != 0x59A66A95u) return 0;
  r->width = int32_t(in.be32());
  r->height = int32_t(in.be32());
  r->depth = int32_t(in.be32());
  r->dataLength = int32_t(in.be32());
  uint32_t type = in.be32();
  r->runLength = type == 2;
  uint32_t mapType = in.be32();
  uint32_t mapLength = in.be32();
  // A map type above 1 is accepted only at a depth of 8, and a map length other than 0 or 768
  // makes the kind 0. The length itself is kept, because those bytes still lie before the data.
  r->mapKind = int(mapType > 1 ? (r->depth == 8 ? 2 : 0) : mapType);
  if (mapLength != 0 && mapLength != 768) r->mapKind = 0;
  r->mapLength = int32_t(mapLength);
  // The data length comes from the real file size and replaces the header's figure: 1000 bytes
  // with a map of 768 leave 200. A map length beyond the file's end gives 0.
  long data = length - long(mapLength) - 32;
  r->dataLength = int32_t(data < 0 ? 0 : data);
  return 1;
}

void Omgr_ReadRasterPt(OmPoint* p) {
  OmGraphic& g = *om.graphic;
  int n = g.pointIndex;
  // The index of the point decides its source: 1 to 3 go through Omgr_ReadPoint, 4 and 5 take the
  // control's values unchanged, and any other index leaves *p as it was.
  if (n >= 1 && n <= 3) Omgr_ReadPoint(p);
  else if (n == 4 || n == 5) *p = {LControl, YControl};
}

void Omgr_ReadRasterSize(OmSize* s) {
  int n = om.graphic->sizeIndex;
  if (n == 2 || n == 3) *s = {LControl, YControl};
}

void Omgr_ReadRasFilename() {
  OmGraphic& g = *om.graphic;
  try {
    OmRasterFile e{};
    // The file is tied to the raster id in force at this moment, which Omgr_ProcessRaster may
    // match later.
    e.id = g.raster.id;
    omCopy(e.name, SControl);
    g.rasterFiles.push_back(e);
  } catch (const std::bad_alloc&) {
  }
}

void Omgr_ReadRasterID() {
  OmRaster& r = om.graphic->raster;
  // Only the third call since the counter was 0 supplies the id; the others just count.
  if (r.counter == 2) r.id = IControl;
  r.counter++;
}

void Omgr_ProcessRaster() {
  OmGraphic& g = *om.graphic;
  Omgr_SetRasOrientation();
  if (g.rasterFiles.empty()) return;
  // The file named last is the default. When sizeIndex is 1, the first file with the raster's id
  // takes precedence if there is one.
  const OmRasterFile* file = &g.rasterFiles.back();
  if (g.sizeIndex == 1)
    for (const OmRasterFile& f : g.rasterFiles)
      if (f.id == g.raster.id) {
        file = &f;
        break;
      }
  FILE* in = fopen(file->name, "r");
  if (!in) {
    // Only a file that does not exist is reported as a missing picture; other failures to open
    // just end the work.
    if (errno == ENOENT) ReportMissingPicture(file->name);
    return;
  }
  omCopy(g.raster.name, file->name);
  if (!Omgr_ReadRasHeader(in, &g.raster)) {
    fclose(in);
    return;
  }
  // The module borrows the stream for this one call. It is closed here, and the pointer is cleared
  // so that no closed stream stays reachable through the raster.
  g.raster.file = in;
  int written = M().OmgrProcessRaster(&g.raster);
  fclose(in);
  g.raster.file = nullptr;
  // A result of 0 from the module leads to the fallback: the external file, if it has both a
  // format and a path, is handed over as a link.
  if (written == 0 && g.external.format && g.external.path[0]) {
    g.external.link = 1;
    M().OmgrProcessExtFile(&g.external);
  }
}

// ---- EPSI ------------------------------------------------------------------------------------

int Omgr_ReadEpsiHeader(FILE* f, OmRaster* r) {
  // A depth still 0 afterwards tells that no preview was found; width and height then keep their
  // earlier values. The function returns 1 in both cases.
  r->depth = 0;
  char line[1024];
  while (fgets(line, sizeof line, f)) {
    if (line[0] == '\n' || line[0] == '\r') continue;
    // The search ends at the first non-blank line that is not a comment, so the body of the
    // picture is not scanned.
    if (line[0] != '%') break;
    if (line[1] == '%' && strncmp(line + 2, "BeginPreview", 12) == 0) {
      const char* p = line + 2 + 12;
      // Steps over the colon after the keyword: "%%BeginPreview: 80 24 1 24" gives width 80,
      // height 24 and depth 1. The three are stored only if all of them can be read.
      if (*p) p++;
      int w = 0, h = 0, d = 0;
      if (sscanf(p, " %d %d %d", &w, &h, &d) == 3) {
        r->width = w;
        r->height = h;
        r->depth = d;
      }
      break;
    }
  }
  // The module gets the file from its beginning, not from where the search stopped.
  rewind(f);
  return 1;
}

void Omgr_ProcessEpsi(const char* name) {
  if (!name || !name[0]) return;
  OmGraphic& g = *om.graphic;
  // The picture's box comes from the object's points, as for a raster.
  Omgr_SetRasOrientation();
  FILE* in = fopen(name, "r");
  if (!in) return;
  if (Omgr_ReadEpsiHeader(in, &g.raster)) {
    omCopy(g.raster.name, name);
    // As with a raster, the stream is lent for the one call and the pointer cleared before the
    // file is closed.
    g.raster.file = in;
    M().OmgrWriteEpsi(&g.raster);
    g.raster.file = nullptr;
  }
  fclose(in);
}
