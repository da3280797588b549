// The font manager's naming of font files: fmg_get_xlfd over a directory of the
// system's DejaVu TrueType and URW Type 1 fonts, against mkfontscale naming the
// same directory in the same run (ratio = ours / mkfontscale; the goal is at
// most 2).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "localfont.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bench's font directory: copies of the system's fonts, removed at exit.
struct FontDirectory {
  fs::path path = fs::temp_directory_path() / ("fmgbench" + std::to_string(::getpid()));
  std::vector<std::string> files;
  FontDirectory() {
    fs::create_directories(path);
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/type1/urw-base35"})
      if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) {
          const std::string ext = e.path().extension().string();
          if (ext != ".ttf" && ext != ".t1") continue;
          // mkfontscale knows Type 1 files by the .pfa name.
          const fs::path to = path / (e.path().stem().string() + (ext == ".t1" ? ".pfa" : ".ttf"));
          fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
          files.push_back(to.string());
        }
  }
  ~FontDirectory() { fs::remove_all(path); }
};

const FontDirectory& Fonts() {
  static const FontDirectory dir;
  return dir;
}

double MkfontscaleSeconds() {
  const std::string command = "cd " + Fonts().path.string() + " && mkfontscale . >/dev/null 2>&1";
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

void GetXlfdBesideMkfontscale(benchmark::State& state) {
  const double peer = MkfontscaleSeconds();
  double ours = 0;
  size_t named = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const std::string& f : Fonts().files) {
      char xlfd[512];
      int type = 0;
      named += fmg_get_xlfd(f.c_str(), &type, xlfd, sizeof xlfd) == nullptr;
    }
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  ours /= double(state.iterations());
  state.counters["fonts"] = double(Fonts().files.size());
  state.counters["named"] = double(named) / double(state.iterations());
  state.counters["mkfontscale_ms"] = peer * 1e3;
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["ours_over_mkfontscale"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(GetXlfdBesideMkfontscale)->Unit(benchmark::kMillisecond);

}  // namespace
