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

// Folds 32-bit values into 64 bits a byte at a time, xor then multiply as in FNV-1a. The result
// depends on order as well as on values, so swapping two points or two add calls changes it. The
// starting value is part of each expected number in kWant and has to stay as it is.
struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void add(int32_t v) {
    // Bytes go in from the lowest up by shifting, not by reading memory, so the result is the same
    // on either byte order. The unsigned cast makes negatives well defined: -1 goes in as four
    // 0xff bytes.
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
  // The 64-bit product wraps by design. The top 31 bits are returned, since the low bits of such a
  // generator repeat with short periods.
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s >> 33);
  }
  // Both ends are included: in(2, 90000) takes the remainder by 89999 and adds 2. The span is
  // worked out in 64 bits because hi - lo could overflow; it must not reach 2^32, which would
  // become a division by zero. A span above 2^31 would leave its upper part unreachable, as next()
  // gives 31 bits; the widest used here is 1800000001.
  int32_t in(int32_t lo, int32_t hi) { return int32_t(lo + int64_t(next() % uint32_t(int64_t(hi) - lo + 1))); }
};

// Box i: its origin, size, direction, mirroring and shear.
std::vector<Point> boxNumber(int i, Numbers& n) {
  static const int32_t kSizes[] = {21600, 4000, 0, 1, 7, 333, 1000000, 150000000};
  static const double kAngles[] = {0, 90, 180, 270, 30, 45, 1, 137.5, 359.5, 200};
  // Width steps with i and height with i / 8, so 64 boxes in a row run through each pairing of the
  // eight sizes, apart from those where a drawn size takes over.
  const int32_t w = i % 11 == 10 ? n.in(2, 90000) : kSizes[size_t(i % 8)];
  const int32_t h = i % 13 == 12 ? n.in(2, 90000) : kSizes[size_t((i / 8) % 8)];
  const double a = kAngles[size_t((i / 3) % 10)] * 3.14159265358979323846 / 180;
  const double c = std::cos(a), s = std::sin(a);
  const bool mirrorX = i % 5 == 1, mirrorY = i % 7 == 2;
  // The first test wins: box 31 meets both conditions and gets 0.25.
  const double shear = i % 4 == 3 ? 0.25 : i % 9 == 4 ? -0.6 : 0;
  // Shear is taken from the already mirrored height, so mirroring turns the slant too. Box 11 has
  // w 1, h 4000, mirrored x and shear 0.25, giving ux -1, vy 4000 and vx 1000; its turn of 270
  // degrees then makes e1 (0, 1) and e3 (4000, -1000).
  const double ux = mirrorX ? -w : w, vy = mirrorY ? -h : h, vx = shear * vy;
  // The two edge vectors are rounded once and the corners built by integer sums, so opposite sides
  // stay exactly equal. Rounding also absorbs the tiny nonzero cosine of 90 degrees.
  const Point e1{int32_t(std::lround(ux * c)), int32_t(std::lround(ux * s))};
  const Point e3{int32_t(std::lround(vx * c - vy * s)), int32_t(std::lround(vx * s + vy * c))};
  const int32_t range = i % 17 == 16 ? 900000000 : 100000;
  // Braces fix the order of the two draws, x first; as arguments of an ordinary function call
  // their order would be unspecified.
  const Point p0{n.in(-range, range), n.in(-range, range)};
  const auto at = [](int64_t x, int64_t y) { return Point{int32_t(x), int32_t(y)}; };
  const Point p1 = at(int64_t(p0.x) + e1.x, int64_t(p0.y) + e1.y), p3 = at(int64_t(p0.x) + e3.x, int64_t(p0.y) + e3.y);
  return {p0, p1, at(int64_t(p1.x) + e3.x, int64_t(p1.y) + e3.y), p3, p0};
}

// Gives ten values in each case, but draws from n only when i % 6 is 4 or 5.
std::vector<int> adjustNumber(int i, Numbers& n) {
  switch (i % 6) {
    case 0: return {5400, 2700, 16200, 8100, 10800, 3000, 18000, 12000, 6000, 9000};
    // Parentheses matter here: ten zeros, where braces would make a two-element list.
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

// Raising or lowering this changes all the fingerprints, since each covers the whole run of boxes.
constexpr int kBoxes = 600;

// Fingerprints of the outlines of types 0 to 203, then of the ellipse text rectangle.
constexpr uint64_t kWant[kLastShapeType + 2] = {
    0x710aa963ada87603ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x90d8929ee95a1acaull, 0x267bbad37806c5f5ull,
    0xafcd69dd56226633ull, 0xb36f9e2deae578a5ull, 0x3a8aec9bf868b87aull, 0xa615d9a2220e6eadull, 0x6fede62d4ab89b6dull,
    0x456b8d676b5e35e9ull, 0x79743d4d8e92ca71ull, 0x6da3a746c96e9108ull, 0x6d288561bf3c82f8ull, 0xfdcb9fc7ea5680b4ull,
    0x267bbad37806c5f5ull, 0x9269ef3e68e05adcull, 0xeea2282c081c0455ull, 0x8acccdd1b8ee48ddull, 0x267bbad37806c5f5ull,
    0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x5a725b4a95ac1f5ull, 0xa8955e95acff8e46ull, 0xf2f3f1c28f2f85e9ull,
    0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull,
    0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull,
    0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull,
    0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0xe6a04bbdbe882b6cull, 0x4d1fc6dc4096624cull, 0x7f62ca6b590f28b4ull,
    0x90e37bdb79e524a3ull, 0x5a441a6b2aa3d83dull, 0x5efe848270a1b400ull, 0xe6a04bbdbe882b6cull, 0x4d1fc6dc4096624cull,
    0x7f62ca6b590f28b4ull, 0x90e37bdb79e524a3ull, 0x5a441a6b2aa3d83dull, 0x5efe848270a1b400ull, 0x75021abe3535c9c2ull,
    0x22aa5583bd0cea22ull, 0x9454c5f477e44235ull, 0x7402b0936050fdcaull, 0x28e428746cd034a5ull, 0xc8501cc5ef339591ull,
    0x538b759a7957155aull, 0x35a27b555218bc24ull, 0xd5eb6eb611743c52ull, 0x53da796a6ed29419ull, 0xdf1459c9f8762b0ull,
    0x3dedc85ab22d2570ull, 0x6d5a322c977e32adull, 0x4ab266ddffd2475cull, 0x98cedf0bdd7007d1ull, 0xba2fd20a6164d90cull,
    0x98ab854d78152515ull, 0xeb4a612b95da0e7cull, 0xac9111eb65bc0ad4ull, 0xad32aaf725b2673bull, 0xfd7c08fa702a1088ull,
    0x1865247b56c6386aull, 0x267bbad37806c5f5ull, 0x349a3f1b80a5f620ull, 0x3064b9c33911aea1ull, 0x85b4b3d2fac49607ull,
    0xa43019c31b69af56ull, 0x24964521b58bc501ull, 0x3e77df15b49671c6ull, 0x206d92f7e9bac423ull, 0x8e13af35db587cf7ull,
    0xbc60067407f2133bull, 0x62bfbfd54225988full, 0xdb50996411786637ull, 0x45882f0c791861f8ull, 0xb39b0e2a2958cf6cull,
    0x68f4307d7619e5c8ull, 0xfd9a1afa00c4bddaull, 0x7f61303db4f5728ull, 0x6a685e9bb0bef34bull, 0x39cad536f2a0ef60ull,
    0xa9b490be1f0e8f58ull, 0x267bbad37806c5f5ull, 0x2c073eb5a97bbc28ull, 0x6777cdfec76c7a3aull, 0xa46af0ca86f211ddull,
    0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull, 0xd61fc7bf003b5f04ull, 0xe49d55e516e76cfaull, 0xe7d4c03ca2712ae4ull,
    0x287c28102ab0dd6cull, 0xbb550173c0edcec4ull, 0xb4314c4939a3451dull, 0x267bbad37806c5f5ull, 0x267bbad37806c5f5ull,
    0x1c3d77fa2c8e9be8ull, 0xafcd69dd56226633ull, 0xa615d9a2220e6eadull, 0x418dd2dd71d77c10ull, 0x9b4854dcd8f9fc0dull,
    0xdabe09cae71afb69ull, 0xd97673fc63353e24ull, 0xf3278a12c62f96dbull, 0x456b8d676b5e35e9ull, 0x8f1a4db7568d64f2ull,
    0x6fede62d4ab89b6dull, 0xc6135d4c709ecadbull, 0x1799f89d0cf241deull, 0x2c6d8098e1f9fc9dull, 0xd4a4987f7271752full,
    0xdb9bc7804e96120cull, 0xdce11117ef997ecdull, 0x26b5816cf0c8660cull, 0xb36f9e2deae578a5ull, 0x55923077311100cbull,
    0x267bbad37806c5f5ull, 0x21ad94ef783e7b0ull, 0x85601fe8be379234ull, 0xf68f39db56ae89acull, 0xda2a72a13ecfb813ull,
    0x80810e921ad64eedull, 0xae9f77551771b529ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull,
    0x1c3d77fa2c8e9be8ull, 0x1c3d77fa2c8e9be8ull, 0x90d8929ee95a1acaull, 0x187bc572272face2ull, 0xe6a04bbdbe882b6cull,
    0xe6a04bbdbe882b6cull, 0xe6a04bbdbe882b6cull, 0xe6a04bbdbe882b6cull, 0x8aacc34a0ca47faull, 0x37e178ebfe12a1daull,
    0x8cd94374ead4fea4ull, 0xe0a2469c9dfdc3f6ull, 0x754c806c4ad22be6ull, 0x7d7832c0176e1938ull, 0x601baa74e163bc2full,
    0xbc60067407f2133bull, 0xbefd303726247dd1ull, 0xe19f4d8a4261e698ull, 0x3d5aa612788084f4ull, 0xcea7446f5711d282ull,
    0xe4a6f313f44745c8ull, 0x9faee7dd38ddb103ull, 0xfb23fc3162952496ull, 0x204bfe3ea39cbb47ull, 0xccf3632f957d228eull,
    0x573ea38831b4efadull, 0x3682898046aaa7beull, 0x267bbad37806c5f5ull, 0x1c3d77fa2c8e9be8ull, 0xecd0ab3cee645c05ull,
};

TEST(AutoShapeTable, EveryTypeKeepsItsPointsOverManyBoxes) {
  std::vector<uint64_t> got;
  for (int type = 0; type <= kLastShapeType; type++) {
    ShapeRuns runs;
    // Restarted for each type, so all types see the same boxes and adjust values, and a change in
    // one type leaves the fingerprints of the others alone.
    Numbers n;
    Fingerprint f;
    for (int i = 0; i < kBoxes; i++) {
      // The box must be drawn before the adjust values, as both take from the same sequence.
      const std::vector<Point> box = boxNumber(i, n);
      const std::vector<int> adjust = adjustNumber(i, n);
      const ShapePath* sp = runs.outline(type, box, adjust, false);
      f.add(sp->npaths);
      for (int k = 0; k < sp->npaths; k++) {
        const path& p = sp->paths[k];
        // Counts go in before the points, so the same points split differently between paths, or
        // moved from points to control points, give another fingerprint.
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
      // Called only for its draws, with the result dropped: without it the boxes after number 4
      // would differ from those used for the types above.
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
    // Lands at index kLastShapeType + 1, the last entry of kWant.
    got.push_back(f.h);
  }
  // EXPECT_EQ carries on after a mismatch, so one run lists all the types that changed. The actual
  // value is printed in the form of the table's literals, and the index comes before std::hex so
  // that it stays decimal.
  for (size_t type = 0; type < got.size(); type++)
    EXPECT_EQ(got[type], kWant[type]) << "type " << type << ": 0x" << std::hex << got[type] << "ull";
}

}  // namespace
