// The SE stream writer beside the limit: a polyline record of 1,000,000 points in
// paths of 50,000 written through the stream, and the same bytes handed to write()
// in 31,000-byte blocks, in the same run. Prints the best of five runs of each and
// the ratio (ours / write).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "imgse.h"

namespace {

std::string slurp(const std::string& p) {
  std::string s;
  if (FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

}  // namespace

const char kUsage[] =
    "usage: imgse_bench\n"
    "  The SE stream writer beside the limit: a polyline record of 1,000,000 points in\n"
    "  paths of 50,000 written through the stream, and the same bytes handed to write()\n"
    "  in 31,000-byte blocks, in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  constexpr int kPoints = 1000000, kPerPath = 50000;
  std::vector<Point> points(kPoints);
  for (int i = 0; i < kPoints; i++) points[size_t(i)] = Point{i % 8500, (i * 7) % 11000};
  std::vector<path> paths;
  for (int i = 0; i < kPoints; i += kPerPath) paths.push_back(path{kPerPath, 0, points.data() + i, nullptr});
  const std::string file = "/tmp/imgse_bench.se", copy = "/tmp/imgse_bench.raw";
  auto ours = [&]() {
    SEinit(file.c_str());
    kv_se_pline(nullptr, int(paths.size()), nullptr, paths.data(), nullptr, nullptr);
    if (SEterm() != 0) std::fprintf(stderr, "the stream failed\n");
  };
  ours();
  const std::string bytes = slurp(file);
  auto limit = [&]() {
    const int fd = ::open(copy.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0666);
    for (size_t at = 0; at < bytes.size(); at += kSeBufferSize) {
      const size_t n = std::min<size_t>(kSeBufferSize, bytes.size() - at);
      if (::write(fd, bytes.data() + at, n) != ssize_t(n)) std::fprintf(stderr, "write failed\n");
    }
    ::close(fd);
  };
  const double a = bestOf(5, ours), b = bestOf(5, limit);
  std::printf("SE polyline, %d points (%zu bytes)  %8.4f s   write() %8.4f s   ratio %.2f (target <= 2)\n", kPoints,
              bytes.size(), a, b, a / b);
  std::remove(file.c_str());
  std::remove(copy.c_str());
  return 0;
}
