// The bivariate normal distribution against SciPy's multivariate normal, run by the
// test over a grid of limits and correlations, to 1e-8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ssstats.h"

namespace {

struct Point {
  double h, k, rho;
};

std::vector<Point> Grid() {
  std::vector<Point> grid;
  for (double h : {-6.0, -2.5, -1.0, -0.3, 0.0, 0.7, 1.5, 3.0, 8.0})
    for (double k : {-3.0, -0.5, 0.0, 0.4, 2.0, 5.0})
      for (double rho : {-1.0, -0.999, -0.95, -0.8, -0.5, -0.2, 0.0, 0.1, 0.31, 0.6, 0.76, 0.93, 0.9999, 1.0})
        grid.push_back({h, k, rho});
  return grid;
}

// SciPy's values for the grid, one a line; empty when SciPy cannot be run.
std::vector<double> SciPy(const std::vector<Point>& grid) {
  std::ostringstream script;
  script << "import sys\nfrom scipy.stats import multivariate_normal as mvn\nfrom scipy.stats import norm\n"
            "for h, k, r in [";
  for (const Point& p : grid) script << "(" << p.h << "," << p.k << "," << p.rho << "),";
  // SciPy refuses a singular covariance; at |rho| = 1 the probability is Phi(min)
  // or the overlap of the two half-lines.
  script << "]:\n"
            "    if abs(r) == 1:\n"
            "        v = norm.cdf(min(h, k)) if r > 0 else max(0.0, norm.cdf(h) - norm.cdf(-k))\n"
            "    else:\n"
            "        v = mvn.cdf([h, k], mean=[0, 0], cov=[[1, r], [r, 1]], abseps=1e-14, releps=1e-14)\n"
            "    print(repr(float(v)))\n";
  char path[] = "/tmp/bivariateXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  FILE* f = fdopen(fd, "w");
  if (!f) return {};
  std::fputs(script.str().c_str(), f);
  std::fclose(f);
  std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::vector<double> values;
  double v;
  while (p && std::fscanf(p.get(), "%lf", &v) == 1) values.push_back(v);
  p.reset();
  std::remove(path);
  return values;
}

TEST(BivariateNormal, AgreesWithSciPy) {
  std::vector<Point> grid = Grid();
  std::vector<double> theirs = SciPy(grid);
  if (theirs.empty()) GTEST_SKIP() << "SciPy is not installed";
  ASSERT_EQ(theirs.size(), grid.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    const Point& p = grid[i];
    EXPECT_NEAR(ssBivariateNormal(p.h, p.k, p.rho), theirs[i], 1e-8) << p.h << " " << p.k << " " << p.rho;
  }
}

// Exact values: independence, the quadrant probabilities of Sheppard's formula and
// the symmetry in the two limits.
TEST(BivariateNormal, KnownValues) {
  for (double rho : {-0.9, -0.5, 0.0, 0.3, 0.8, 0.95})
    EXPECT_NEAR(ssBivariateNormal(0, 0, rho), 0.25 + std::asin(rho) / (2 * 3.14159265358979323846), 1e-15) << rho;
  EXPECT_NEAR(ssBivariateNormal(1.2, -0.4, 0), 0.8849303297782918 * 0.3445782583896758, 1e-15);
  EXPECT_DOUBLE_EQ(ssBivariateNormal(0.3, 1.7, 0.6), ssBivariateNormal(1.7, 0.3, 0.6));
}

}  // namespace
