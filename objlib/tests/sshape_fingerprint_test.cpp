// Auto-shape outlines held to the points they have always had: every type over a
// spread of boxes (upright, mirrored, turned by right and by odd angles, sheared,
// empty, tiny and huge) with several sets of adjust values, every point, control
// point and text corner folded into one fingerprint a type. Any change to the
// frame's arithmetic or to a row that moves a single point by one unit shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "shapes.h"
#include "sshape.h"

namespace {

struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void add(int32_t v) {
    for (int k = 0; k < 4; k++) {
      h ^= (uint32_t(v) >> (8 * k)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  void add(Point p) { add(p.x), add(p.y); }
  void add(const Extent& e) { add(e.left), add(e.top), add(e.right), add(e.bottom); }
};

// A small deterministic generator, so that the boxes are the same on every run.
struct Numbers {
  uint64_t s = 0x2545F4914F6CDD1Dull;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s >> 33);
  }
  int32_t in(int32_t lo, int32_t hi) { return int32_t(lo + int64_t(next() % uint32_t(int64_t(hi) - lo + 1))); }
};

// Box i: its origin, size, direction, mirroring and shear.
std::vector<Point> boxNumber(int i, Numbers& n) {
  static const int32_t kSizes[] = {21600, 4000, 0, 1, 7, 333, 1000000, 150000000};
  static const double kAngles[] = {0, 90, 180, 270, 30, 45, 1, 137.5, 359.5, 200};
  const int32_t w = i % 11 == 10 ? n.in(2, 90000) : kSizes[size_t(i % 8)];
  const int32_t h = i % 13 == 12 ? n.in(2, 90000) : kSizes[size_t((i / 8) % 8)];
  const double a = kAngles[size_t((i / 3) % 10)] * 3.14159265358979323846 / 180;
  const double c = std::cos(a), s = std::sin(a);
  const bool mirrorX = i % 5 == 1, mirrorY = i % 7 == 2;
  const double shear = i % 4 == 3 ? 0.25 : i % 9 == 4 ? -0.6 : 0;
  const double ux = mirrorX ? -w : w, vy = mirrorY ? -h : h, vx = shear * vy;
  const Point e1{int32_t(std::lround(ux * c)), int32_t(std::lround(ux * s))};
  const Point e3{int32_t(std::lround(vx * c - vy * s)), int32_t(std::lround(vx * s + vy * c))};
  const int32_t range = i % 17 == 16 ? 900000000 : 100000;
  const Point p0{n.in(-range, range), n.in(-range, range)};
  const auto at = [](int64_t x, int64_t y) { return Point{int32_t(x), int32_t(y)}; };
  const Point p1 = at(int64_t(p0.x) + e1.x, int64_t(p0.y) + e1.y), p3 = at(int64_t(p0.x) + e3.x, int64_t(p0.y) + e3.y);
  return {p0, p1, at(int64_t(p1.x) + e3.x, int64_t(p1.y) + e3.y), p3, p0};
}

std::vector<int> adjustNumber(int i, Numbers& n) {
  switch (i % 6) {
    case 0: return {5400, 2700, 16200, 8100, 10800, 3000, 18000, 12000, 6000, 9000};
    case 1: return std::vector<int>(10, 0);
    case 2: return std::vector<int>(10, 21600);
    case 3: return std::vector<int>(10, 10800);
    default: {
      std::vector<int> a(10);
      for (int& v : a) v = i % 6 == 4 ? n.in(-3000, 25000) : n.in(-2000000, 2000000);
      return a;
    }
  }
}

constexpr int kBoxes = 600;

// Fingerprints of the outlines of types 0 to 203, then of the ellipse text rectangle.
constexpr uint64_t kWant[kLastShapeType + 2] = {
    0x710aa963ada87603ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x817cf95467fecbf9ull, 0x87502b356a84c79ull,
    0xba4293388ede5977ull, 0x128f4fbc93c2374eull, 0x6304e20f87fdd06eull, 0xa615d9a2220e6eadull, 0x6fede62d4ab89b6dull,
    0x5c70cdba42b71ddull, 0x350bdc8c5dc26fd1ull, 0xe4990bfe3e98c994ull, 0xc555d54217a16ab5ull, 0xb1bdab00716f633dull,
    0x87502b356a84c79ull, 0x90b82c4961e86430ull, 0xef98d920108bb556ull, 0x12f635747717ea48ull, 0x87502b356a84c79ull,
    0x87502b356a84c79ull, 0x87502b356a84c79ull, 0xaebc6f1429de9014ull, 0x8482268118661375ull, 0xe9d19016be088131ull,
    0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull,
    0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull,
    0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull,
    0x87502b356a84c79ull, 0x87502b356a84c79ull, 0xfef2906a61f56958ull, 0x652995e31d3d31a8ull, 0x45eff7375822d58ull,
    0x9ea0a310794d4e63ull, 0x89a8a8bcc9683de9ull, 0x90a00ef59c698ac4ull, 0xfef2906a61f56958ull, 0x652995e31d3d31a8ull,
    0x45eff7375822d58ull, 0x9ea0a310794d4e63ull, 0x89a8a8bcc9683de9ull, 0x90a00ef59c698ac4ull, 0x67317ddd23fd3388ull,
    0x45989458813df22full, 0xd71fec19cef083d2ull, 0xf04228c5bad26541ull, 0xff80084d176f47bdull, 0x246580fd524475f7ull,
    0x80cf0f3c62b74445ull, 0xfb90f6bcf22a68adull, 0xaa7a1dbf1adb3e7dull, 0x7a20339e9a7effc9ull, 0x826b6c5a3499b439ull,
    0xf3457a9b8b901425ull, 0x170e2c82c983932ull, 0x205321bfcfc67e80ull, 0x7743b213acad8409ull, 0x2dfcca5e62a38229ull,
    0x89d73b93b3673d2aull, 0x2f8fc8ababb4cdf9ull, 0x421fa6e8bf57ae77ull, 0xfe16809b72594242ull, 0xce7ae1019f7a6d57ull,
    0x1041ea97afdc4233ull, 0x87502b356a84c79ull, 0x7d8f9dbba448eb4ull, 0xe5a696d36ed6ec2full, 0xe6bd1e7545ce275ull,
    0x66a264182efd1280ull, 0x960b290f8e8ebcceull, 0xafa7a3d3d976df9bull, 0xff210a69543e3b01ull, 0x61e1ea0a274abd00ull,
    0x476d79b0bf8e2873ull, 0x6d1a2ba501560eaull, 0xd76474e41ecb6b58ull, 0xc242ed63e608bc21ull, 0x769294768de198cdull,
    0x85322268e590833aull, 0x9c4222f9bb4c8cacull, 0x8ccd9493c1ce59d6ull, 0xe5a42da4669c97f2ull, 0x21746fc608480eabull,
    0x29c04e94cd56dcc5ull, 0x87502b356a84c79ull, 0x447b9846e0d59aa5ull, 0x9b5136305a1c9de1ull, 0x1d900ee7bd27f284ull,
    0x87502b356a84c79ull, 0x87502b356a84c79ull, 0x7de29603575b911aull, 0x4b736e2b28ef787dull, 0x75bd57a59dff4de5ull,
    0x45e34ad23780c1bbull, 0x3e314fca9d2e610cull, 0xc6f6a03e3075fd73ull, 0x87502b356a84c79ull, 0x87502b356a84c79ull,
    0xf4a60b1de532d374ull, 0xba4293388ede5977ull, 0xa615d9a2220e6eadull, 0x418dd2dd71d77c10ull, 0xb0ec2a1f05553c47ull,
    0xf8df8a8f9508bbd3ull, 0x733d66343344a7eaull, 0xbee36e802a64a9f1ull, 0x5c70cdba42b71ddull, 0xfe6a5285a222660dull,
    0x6fede62d4ab89b6dull, 0x9cb4a7852ffd42b9ull, 0x955a2a03237948daull, 0xbb2d2c8fbcbadb9full, 0xdd47614ff6eab0c1ull,
    0x963553df4cb3dfd1ull, 0xecb1a3f31e602068ull, 0x9e5790ed8b00524dull, 0x128f4fbc93c2374eull, 0x2f94a628aa55b9a1ull,
    0x87502b356a84c79ull, 0x86add10ddc2b85cull, 0x964594b44e35984cull, 0xd8c8f9f2ebb617adull, 0xb8ee62e4d9ff829ull,
    0x9341b1d7a5182e72ull, 0x83de545f72a70836ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull,
    0xf4a60b1de532d374ull, 0xf4a60b1de532d374ull, 0x817cf95467fecbf9ull, 0x21d13a2fd5798c68ull, 0xfef2906a61f56958ull,
    0xfef2906a61f56958ull, 0xfef2906a61f56958ull, 0xfef2906a61f56958ull, 0x6242747eebe4dc14ull, 0x2cfc66915b662828ull,
    0x4ed47ab48b42de24ull, 0x65f9951861c17bebull, 0x8003e3644a04a0e4ull, 0x9d2ffbb5dcc6e6baull, 0x17033ecdfab1560aull,
    0x476d79b0bf8e2873ull, 0xf158d15596864efdull, 0x2839c059dc8112c1ull, 0x10b766b51d474818ull, 0x3301d043fe53065full,
    0x7f3227fea95ce4e7ull, 0x1c80a9444613dd4eull, 0x222e88683961a7aaull, 0x882066c5e758043eull, 0x3bcb84cfd807da95ull,
    0x6836af57adb767a2ull, 0xdfa3acb53cad5ca4ull, 0x87502b356a84c79ull, 0xf4a60b1de532d374ull, 0xecd0ab3cee645c05ull,
};

TEST(AutoShapeTable, EveryTypeKeepsItsPointsOverManyBoxes) {
  std::vector<uint64_t> got;
  for (int type = 0; type <= kLastShapeType; type++) {
    ShapeRuns runs;
    Numbers n;
    Fingerprint f;
    for (int i = 0; i < kBoxes; i++) {
      const std::vector<Point> box = boxNumber(i, n);
      const std::vector<int> adjust = adjustNumber(i, n);
      const ShapePath* sp = runs.outline(type, box, adjust, false);
      f.add(sp->npaths);
      for (int k = 0; k < sp->npaths; k++) {
        const path& p = sp->paths[k];
        f.add(p.npts), f.add(p.nctl);
        for (int j = 0; j < p.npts; j++) f.add(p.pts[j]);
        for (int j = 0; j < p.nctl; j++) f.add(p.ctl[j]);
      }
      f.add(sp->text);
    }
    got.push_back(f.h);
  }
  {
    GE ge{};
    Numbers n;
    Fingerprint f;
    for (int i = 0; i < kBoxes; i++) {
      const std::vector<Point> box = boxNumber(i, n);
      adjustNumber(i, n);
      thing* t = makeThing(&ge, ELLIPSE, nullptr);
      t->paths = static_cast<path*>(gloc(&ge, sizeof(path)));
      t->npaths = 1;
      t->paths[0] = {5, 0, static_cast<Point*>(gloc(&ge, sizeof(Point) * 5)), nullptr};
      for (int k = 0; k < 5; k++) t->paths[0].pts[k] = box[size_t(k)];
      Extent e;
      getTextPosForEllipse(&ge, t, &e);
      f.add(e);
      disposeThing(&ge, t, 1);
    }
    got.push_back(f.h);
  }
  for (size_t type = 0; type < got.size(); type++)
    EXPECT_EQ(got[type], kWant[type]) << "type " << type << ": 0x" << std::hex << got[type] << "ull";
}

}  // namespace
