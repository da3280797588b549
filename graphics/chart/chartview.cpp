// The 3-D view of a chart: the box rotated for the rotated view, sheared for the
// right-angle view, the optional perspective, and the view volume that fits the
// projected box into the plot area.
#include <algorithm>
#include <cmath>

#include "chart.h"
#include "gedoc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Degrees to radians after clamping to a quarter turn, whose ends are exact.
double clampedRadians(double degrees) {
  if (degrees >= 90) return kPi / 2;
  if (degrees <= -90) return -kPi / 2;
  return degrees * 2 * kPi / 360;
}
double tanDegrees(double degrees) { return std::tan(degrees * kPi / 180); }

template <class F>
void eachPoint(ChartPointSet* set, F f) {
  for (int l = 0; l < 2; l++)
    for (int i = 0; set->points[l] && i < set->count[l]; i++) f(set->points[l][i]);
}

// Both new values come from the y and z saved before either is written. Results are cut to whole
// numbers, so repeated turns lose a little each time.
void rotateX(ChartPointSet* set, double a, int32_t cy, int32_t cz) {
  const double c = std::cos(a), s = std::sin(a);
  eachPoint(set, [&](ChartPoint3& p) {
    const double y = p.y - cy, z = p.z - cz;
    p.y = int32_t(std::trunc(y * c + z * s)) + cy;
    p.z = int32_t(std::trunc(z * c - y * s)) + cz;
  });
}

void rotateY(ChartPointSet* set, double b, int32_t cx, int32_t cz) {
  const double c = std::cos(b), s = std::sin(b);
  eachPoint(set, [&](ChartPoint3& p) {
    const double x = p.x - cx, z = p.z - cz;
    p.x = int32_t(std::trunc(x * c - z * s)) + cx;
    p.z = int32_t(std::trunc(z * c + x * s)) + cz;
  });
}

// The sum is taken in double, so two large coordinates cannot overflow; the middle of -3 and 0 is
// -1.
int32_t half(double a, double b) { return int32_t(std::trunc((a + b) * 0.5)); }

// The oblique shear: x by the rotation, then y by the elevation, depth measured from
// z0; beyond a half quarter the box is turned a quarter first.
void shear(GE* ge, Chart* c, ChartPointSet* set, int32_t z0) {
  const int r = c->rotation, e = c->elevation;
  // The quarter turn keeps the tangent's size at 1 or less, where it would grow without bound near
  // 90 degrees. A rotation of 60 turns the box by 90 and leaves t = tan 30, about 0.58; -60 turns
  // it by -90 with t = -tan 30. Outside -90 to 90 x stays as it is.
  if (r >= -90 && r <= 90) {
    double t;
    if (r <= -46) rotate_about_y(ge, c, set, -90), t = -tanDegrees(r + 90);
    else if (r <= 45) t = -tanDegrees(r);
    else rotate_about_y(ge, c, set, 90), t = tanDegrees(90 - r);
    eachPoint(set, [&](ChartPoint3& p) { p.x = int32_t(std::trunc(p.x + t * (p.z - z0))); });
  }
  // This must follow the x step: the quarter turn about y has already changed the z read here, and
  // the turn about x changes it again before y is sheared.
  if (e >= -90 && e <= 90) {
    double t;
    if (e <= -46) rotate_about_x(ge, c, set, -90), t = tanDegrees(e + 90);
    else if (e <= 45) t = tanDegrees(e);
    else rotate_about_x(ge, c, set, 90), t = -tanDegrees(90 - e);
    eachPoint(set, [&](ChartPoint3& p) { p.y = int32_t(std::trunc(p.y + t * (p.z - z0))); });
  }
}

}  // namespace

// The pivot is the centre of the volume fields at the time of the call, so they must be set first;
// adjustViewVolume does that before it projects its corners.
void rotate_about_x(GE*, Chart* c, ChartPointSet* set, double degrees) {
  rotateX(set, degrees * 2 * kPi / 360, half(c->volumeTop, c->volumeBottom), half(c->volumeNear, c->volumeFar));
}

void rotate_about_y(GE*, Chart* c, ChartPointSet* set, double degrees) {
  rotateY(set, clampedRadians(degrees), half(c->volumeLeft, c->volumeRight), half(c->volumeNear, c->volumeFar));
}

// The order matters, as turns about x and y do not commute. The pivot is the centre of the body,
// not of the volume.
void bg_rotate_points(GE*, Chart* c, ChartPointSet* set) {
  const int32_t cx = half(c->body[0], c->body[2]), cy = half(c->body[1], c->body[3]);
  const int32_t cz = int32_t(std::trunc(c->bodyDepth * 0.5));
  rotateX(set, clampedRadians(c->elevation), cy, cz);
  rotateY(set, clampedRadians(c->rotation), cx, cz);
}

void bg_do_projection(GE* ge, Chart* c, ChartPointSet* set) { shear(ge, c, set, 0); }

// Needs the scale, offsets and volume left by adjustViewVolume. The offset is added unscaled, so a
// point at the volume's centre moves by the offset alone.
void bg_do_right_angle_projection(GE* ge, Chart* c, ChartPointSet* set) {
  shear(ge, c, set, c->volumeNear);
  const int32_t vx = half(c->volumeLeft, c->volumeRight), vy = half(c->volumeTop, c->volumeBottom);
  eachPoint(set, [&](ChartPoint3& p) {
    p.x = int32_t(std::trunc(c->projScaleX * (p.x - vx) + c->projOffsetX + vx));
    p.y = int32_t(std::trunc(c->projScaleY * (p.y - vy) + c->projOffsetY + vy));
  });
}

void bg_project_points(GE* ge, Chart* c, ChartPointSet* set, ChartPath2* out) {
  const bool plain = c->perspective == 0 || c->rightAngle;
  // This rewrites the set's own points, so projecting the same set twice would shear it twice. In
  // perspective the set is only read.
  if (plain && c->rightAngle) bg_do_right_angle_projection(ge, c, set);
  const double strength = std::clamp(c->perspective, 0, 95);
  // The viewing distance falls from 12000 at strength 0 to 2500 at 95. At strength 30 it is 9000,
  // so a point with dz = 9000 lands at half its distance from the body's left and top edges.
  const double d = 100 * (20 + (100 - strength));
  for (int l = 0; l < 2; l++) {
    for (int i = 0; set->points[l] && i < set->count[l]; i++) {
      const ChartPoint3& p = set->points[l][i];
      Point& q = out->points[l][i];
      if (plain) {
        q = {p.x, p.y};
        continue;
      }
      const double dx = p.x - c->body[0], dy = p.y - c->body[1], dz = double(p.z) + c->bodyDepth;
      q.x = int32_t(std::trunc(d * dx / (d + dz))) + c->body[0];
      q.y = int32_t(std::trunc(d * dy / (d + dz))) + c->body[1];
    }
    out->count[l] = set->count[l];
  }
}

// Projects the unscaled box once to measure it, then stores the scale and offsets that fit it into
// the plot area.
void adjustViewVolume(GE* ge, Chart* c) {
  const int32_t h = c->xAxes && c->xAxisCount > 0 ? c->xAxes[0].labelHeight : 0;
  const int32_t left = c->body[0], right = c->body[2], top = c->body[1] + h, bottom = c->body[3] - h;
  c->volumeLeft = left, c->volumeRight = right, c->volumeTop = top, c->volumeBottom = bottom;
  c->volumeNear = 0;
  const double w = right - left + 1, hh = bottom - top + 1;
  const double p = std::clamp(c->depthPercent, 0, 100);
  // Depth is a share of the shorter side: 4000 by 3000 at 50 percent gives 1500.
  c->bodyDepth = c->volumeFar = int32_t(std::trunc(std::min(w, hh) * p / 100));

  ChartPoint3 corners[8];
  for (int i = 0; i < 8; i++)
    corners[i] = {i & 1 ? right : left, i & 2 ? bottom : top, i & 4 ? c->bodyDepth : 0, 0};
  ChartPointSet set{{8, 0}, {corners, nullptr}};
  bg_do_projection(ge, c, &set);
  int32_t lo[3] = {corners[0].x, corners[0].y, corners[0].z}, hi[3] = {lo[0], lo[1], lo[2]};
  for (const ChartPoint3& q : corners) {
    const int32_t v[3] = {q.x, q.y, q.z};
    for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
  }
  const double spanX = hi[0] - lo[0] + 1, spanY = hi[1] - lo[1] + 1;
  // The tighter direction decides: a projection of 6000 by 4000 in an area of 4000 by 3000 gets
  // 0.667, not 0.75. The depth is then recomputed at that scale, 1333 at 50 percent.
  const double s = std::min(hh / spanY, w / spanX);
  c->projScaleX = c->projScaleY = s;
  c->volumeLeft = lo[0], c->volumeRight = hi[0], c->volumeTop = lo[1], c->volumeBottom = hi[1];
  c->volumeNear = lo[2], c->volumeFar = hi[2];
  c->projOffsetX = int32_t(std::trunc((left + right) / 2.0 - (lo[0] + hi[0]) / 2.0));
  c->projOffsetY = int32_t(std::trunc((top + bottom) / 2.0 - (lo[1] + hi[1]) / 2.0));
  c->bodyDepth = c->volumeFar = int32_t(std::trunc(std::min(spanY, spanX) * s * p / 100));
}

int ch_top_view(GE*, const Chart* c) { return c->threeD && c->elevation <= 0; }
