// The eight corners of the plot box through the rotated view with its perspective and
// through the right-angle view with its view volume, for rotations on both sides of
// the half-quarter turn, an elevation beyond a quarter turn and perspectives beyond
// their range, checked against the view's formulas worked out independently with
// numpy, truncation for truncation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "chart.h"
#include "commandoutput.h"

namespace {

// The script rebuilds each case from one dict per input line and prints a line for each mismatch,
// then a summary. Every step truncates toward zero, because rounding only at the end would give
// other integers. right_angle() shears twice: first the volume, to measure its box and derive
// scale and offsets, then the body's corners about that box. With the test's body and label height
// the first volume is 4004 by 2602, so a depth of 50 percent gives a far plane of 1301.
constexpr char kFormulas[] = R"PY(
import math
import sys
import numpy as np

# The angles' sines, cosines and tangents come from the C library, as the projection's
# do: numpy's vector forms may round them otherwise on some processors (tan(45) to 1).

def rad(a):  # whole degrees, clamped to a quarter turn whose ends are exact
    if a >= 90: return np.pi / 2
    if a <= -90: return -np.pi / 2
    return a * 2 * np.pi / 360

def tr(v): return np.trunc(v).astype(np.int64)

def about_x(p, a, cy, cz):
    y, z = p[:, 1] - cy, p[:, 2] - cz
    p[:, 1], p[:, 2] = tr(y * math.cos(a) + z * math.sin(a)) + cy, tr(z * math.cos(a) - y * math.sin(a)) + cz

def about_y(p, b, cx, cz):
    x, z = p[:, 0] - cx, p[:, 2] - cz
    p[:, 0], p[:, 2] = tr(x * math.cos(b) - z * math.sin(b)) + cx, tr(z * math.cos(b) + x * math.sin(b)) + cz

def half(a, b): return int(np.trunc((a + b) * 0.5))
def tand(d): return math.tan(d * np.pi / 180)

def shear(p, v, r, e, z0):
    cx, cy, cz = half(v['l'], v['r']), half(v['t'], v['b']), half(v['n'], v['f'])
    if -90 <= r <= 90:
        if r <= -46:
            about_y(p, rad(-90), cx, cz); p[:, 0] = tr(p[:, 0] - tand(r + 90) * (p[:, 2] - z0))
        elif r <= 45:
            p[:, 0] = tr(p[:, 0] - tand(r) * (p[:, 2] - z0))
        else:
            about_y(p, rad(90), cx, cz); p[:, 0] = tr(p[:, 0] + tand(90 - r) * (p[:, 2] - z0))
    if -90 <= e <= 90:
        if e <= -46:
            about_x(p, -90 * 2 * np.pi / 360, cy, cz); p[:, 1] = tr(p[:, 1] + tand(e + 90) * (p[:, 2] - z0))
        elif e <= 45:
            p[:, 1] = tr(p[:, 1] + tand(e) * (p[:, 2] - z0))
        else:
            about_x(p, 90 * 2 * np.pi / 360, cy, cz); p[:, 1] = tr(p[:, 1] - tand(90 - e) * (p[:, 2] - z0))

def corners(l, t, r, b, depth):
    return np.array([[r if i & 1 else l, b if i & 2 else t, depth if i & 4 else 0] for i in range(8)], dtype=np.int64)

def rotated(c):
    l, t, r, b, depth = c['body']
    p = corners(l, t, r, b, depth)
    cx, cy, cz = half(l, r), half(t, b), int(np.trunc(depth * 0.5))
    about_x(p, rad(c['elevation']), cy, cz)
    about_y(p, rad(c['rotation']), cx, cz)
    if c['perspective'] == 0: return p[:, :2]
    s = min(max(c['perspective'], 0), 95)
    d = 100.0 * (20 + (100 - s))
    dz = p[:, 2] + depth
    return np.stack([tr(d * (p[:, 0] - l) / (d + dz)) + l, tr(d * (p[:, 1] - t) / (d + dz)) + t], axis=1)

def right_angle(c):
    l, t, r, b, _ = c['body']
    h = c['labelHeight']
    v = {'l': l, 'r': r, 't': t + h, 'b': b - h, 'n': 0}
    W, H = v['r'] - v['l'] + 1, v['b'] - v['t'] + 1
    pc = min(max(c['depthPercent'], 0), 100)
    v['f'] = int(np.trunc(min(W, H) * pc / 100))
    p = corners(v['l'], v['t'], v['r'], v['b'], v['f'])
    shear(p, v, c['rotation'], c['elevation'], 0)
    lo, hi = p.min(axis=0), p.max(axis=0)
    sx, sy = hi[0] - lo[0] + 1, hi[1] - lo[1] + 1
    s = min(H / sy, W / sx)
    offx = int(np.trunc((v['l'] + v['r']) / 2 - (lo[0] + hi[0]) / 2))
    offy = int(np.trunc((v['t'] + v['b']) / 2 - (lo[1] + hi[1]) / 2))
    v = {'l': lo[0], 'r': hi[0], 't': lo[1], 'b': hi[1], 'n': lo[2]}
    v['f'] = int(np.trunc(min(sy, sx) * s * pc / 100))
    depth = v['f']
    p = corners(l, t, r, b, depth)
    shear(p, v, c['rotation'], c['elevation'], v['n'])
    vx, vy = half(v['l'], v['r']), half(v['t'], v['b'])
    out = np.stack([tr(s * (p[:, 0] - vx) + offx + vx), tr(s * (p[:, 1] - vy) + offy + vy)], axis=1)
    return out, [v['l'], v['r'], v['t'], v['b'], v['n'], v['f'], depth, offx, offy]

bad = 0
cases = 0
for line in sys.stdin:
    c = eval(line)
    cases += 1
    if c['rightAngle']:
        want, volume = right_angle(c)
        if volume != c['volume']:
            bad += 1; print('volume', c, volume)
    else:
        want = rotated(c)
    if want.tolist() != c['points']:
        bad += 1; print('points', c, want.tolist())
print('checked', cases, 'mismatches', bad)
)PY";

// Writes n integers as a Python list such as [1, 2], so that the script's eval reads them back and
// can compare them with a list of its own.
std::string list(const int32_t* v, int n) {
  std::string s = "[";
  for (int i = 0; i < n; i++) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "]";
}

// Projects every case first and collects the results as text, then runs Python once over the whole
// batch. Only the script's summary decides whether the projected values agree.
TEST(ChartProjection, EveryCornerAgainstTheFormulas) {
  // The probe prints 1 only if both the interpreter and numpy load; otherwise the test is skipped
  // before any projection is done.
  if (CommandOutput("/usr/bin/python3 -c 'import numpy; print(1)' 2>/dev/null") != "1\n")
    GTEST_SKIP() << "no python3-numpy";
  std::ostringstream lines;
  int count = 0;
  // Rotations 45 and 46 take different branches of the shear: 45 shifts x directly, while 46 first
  // makes a quarter turn and shears by the remaining 44 degrees. Elevation 120 is clamped to 90 in
  // the rotated view but not sheared at all in the right-angle one. Perspective 200 is clamped to
  // 95, a distance of 2500; -10 is clamped to 0 but still divides, at 12000, whereas exactly 0
  // skips the division.
  for (int rightAngle : {0, 1})
    for (int rotation : {0, 45, 46, -45, -46, 90})
      for (int elevation : {-10, 120, 60, -60})
        for (int perspective : {0, 30, 200, -10})
          for (int depthPercent : {50, 0, 150}) {
            Chart c;
            std::memset(static_cast<void*>(&c), 0, sizeof c);
            ChartAxis x{};
            // This value is repeated as a literal in the case text below, as are the body's
            // corners; change them together.
            x.labelHeight = 200;
            c.xAxes = &x, c.xAxisCount = 1;
            c.threeD = 1, c.rightAngle = rightAngle;
            c.rotation = rotation, c.elevation = elevation, c.perspective = perspective;
            c.depthPercent = depthPercent;
            // Both spans have a half in their middle, 3001.5 and 2300.5, so the truncation of the
            // centre to 3001 and 2300 is exercised too.
            const int32_t body[4] = {1000, 800, 5003, 3801};
            std::memcpy(c.body, body, sizeof body);
            // Integer division: 50 percent gives 601, and 150 is clamped to the full 1203.
            c.bodyDepth = 1203 * std::clamp(depthPercent, 0, 100) / 100;
            // Must run before the corners are built, since the script expects bodyDepth to equal
            // the far plane of the new volume, and the far corners use it.
            if (rightAngle) adjustViewVolume(nullptr, &c);
            ChartPoint3 corners[8];
            for (int i = 0; i < 8; i++)
              corners[i] = {i & 1 ? body[2] : body[0], i & 2 ? body[3] : body[1], i & 4 ? c.bodyDepth : 0, 7};
            // The eight corners are split into runs of 5 and 3, so that a second run and its count
            // are covered as well.
            ChartPointSet set{{5, 3}, {corners, corners + 5}};
            Point projected[8];
            ChartPath2 path{{0, 0}, {projected, projected + 5}};
            // Only the rotated view has this separate turning step; for the right-angle view the
            // projection alone must match the script's shear, scale and offset.
            if (!rightAngle) bg_rotate_points(nullptr, &c, &set);
            bg_project_points(nullptr, &c, &set, &path);
            ASSERT_EQ(path.count[0], 5);
            ASSERT_EQ(path.count[1], 3);
            for (const ChartPoint3& p : corners) ASSERT_EQ(p.w, 7) << "the fourth value is carried along";
            std::string points = "[";
            for (int i = 0; i < 8; i++)
              points += (i ? ", " : "") + std::string("[") + std::to_string(projected[i].x) + ", " +
                        std::to_string(projected[i].y) + "]";
            points += "]";
            // The order must match the list that right_angle() returns, because the script
            // compares the two as whole lists. In rotated cases it is written but not compared.
            const int32_t volume[9] = {c.volumeLeft, c.volumeRight, c.volumeTop,   c.volumeBottom, c.volumeNear,
                                       c.volumeFar,  c.bodyDepth,   c.projOffsetX, c.projOffsetY};
            // One Python dict literal per line. The right-angle cases give a depth of 0, which the
            // script ignores in favour of the one it derives.
            lines << "{'rightAngle': " << rightAngle << ", 'rotation': " << rotation << ", 'elevation': " << elevation
                  << ", 'perspective': " << perspective << ", 'depthPercent': " << depthPercent
                  << ", 'labelHeight': 200, 'body': [1000, 800, 5003, 3801, " << (rightAngle ? 0 : c.bodyDepth)
                  << "], 'volume': " << list(volume, 9) << ", 'points': " << points << "}\n";
            count++;
          }
  // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
  char dir[] = "/tmp/chartprojXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/formulas.py", input = std::string(dir) + "/cases.txt";
  // The temporary streams are closed at the end of each statement, so both files are complete
  // before Python opens them.
  std::ofstream(script) << kFormulas;
  std::ofstream(input) << lines.str();
  const std::string out = CommandOutput("/usr/bin/python3 " + script + " < " + input + " 2>&1");
  // Error output is merged in, so a warning, a traceback or a mismatch line makes the text differ
  // from the bare summary. Cutting to the last 200 characters only shortens the failure message.
  EXPECT_EQ(out.substr(out.size() > 200 ? out.size() - 200 : 0),
            std::string("checked ") + std::to_string(count) + " mismatches 0\n")
      << out.substr(0, 3000);
  // The files go first, as rmdir removes only an empty directory.
  std::remove(script.c_str());
  std::remove(input.c_str());
  rmdir(dir);
}

}  // namespace
