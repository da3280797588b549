// Writes the suite's fill-pattern data file: the grey ladder of the percentage fill
// (ink from none to solid in eighths, as an ordered dither) and the hatches, 8 x 8
// pixels each, rows stored with the leftmost pixel in the least significant bit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvstart.h"
#include "kvusage.h"

namespace {

const char* const kUsage =
    "usage: mkfillpatterns <output file>\n"
    "Writes the fill-pattern data file of the rasteriser (datafile.dat).\n";

using Rows = std::vector<uint8_t>;  // 8 rows, bit 7 = leftmost pixel

// Dither thresholds: a cell is inked at level n (of 8) when its value is below 8 n.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

Rows grey(int eighths) {
  Rows r(8, 0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      if (kBayer[y][x] < 8 * eighths) r[size_t(y)] = uint8_t(r[size_t(y)] | 0x80 >> x);
  return r;
}

template <typename Inked>
Rows hatch(Inked inked) {
  Rows r(8, 0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      if (inked(x, y)) r[size_t(y)] = uint8_t(r[size_t(y)] | 0x80 >> x);
  return r;
}

uint8_t lsbFirst(uint8_t b) {
  uint8_t out = 0;
  for (int i = 0; i < 8; i++)
    if (b & 1 << i) out = uint8_t(out | 0x80 >> i);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  struct Entry {
    const char* name;
    Rows rows;
  };
  // The ladder: ids 1, 13, 2, 11, 3, 22, 4, 14, 5 are 0 to 8 eighths of ink.
  const char* const ladder[9] = {"gp_fffa.im",  "gp_fffrm.im", "gp_fffb.im",  "gp_fffrk.im", "gp_fffc.im",
                                 "gp_fffrv.im", "gp_fffd.im",  "gp_fffrn.im", "gp_fffe.im"};
  std::vector<Entry> entries;
  for (int i = 0; i < 9; i++) entries.push_back({ladder[i], grey(i)});
  // The hatches as the palette names them (the pattern of id n is the fill of number n).
  entries.push_back({"gp_fffrf.im", hatch([](int x, int) { return x % 4 == 0; })});  // 6 vertical
  entries.push_back({"gp_fffrg.im", hatch([](int, int y) { return y % 4 == 0; })});  // 7 horizontal
  entries.push_back({"gp_fffrh.im", hatch([](int x, int y) { return x % 4 == 0 || y % 4 == 0; })});  // 8 crosshatch
  entries.push_back({"gp_fffri.im", hatch([](int x, int y) { return (x + y) % 4 == 3; })});  // 9 diagonal, rising
  entries.push_back({"gp_fffrj.im", hatch([](int x, int y) { return (x - y + 8) % 4 == 0; })});  // 10 back diagonal
  entries.push_back({"gp_fffru.im", hatch([](int x, int y) { return (x + y) % 4 == 3 || (x - y + 8) % 4 == 0; })});  // 21
  entries.push_back({"gp_fffrl.im", hatch([](int x, int y) { return x % 8 == 0 || y % 8 == 0 || (x + y) % 8 == 7; })});  // 12 mixed
  entries.push_back({"gp_fffrs.im", hatch([](int x, int y) { return (x + y) % 8 == 3 || (x - y + 8) % 8 == 4; })});  // 19 diamonds
  entries.push_back({"gp_fffrt.im", hatch([](int x, int y) { return x % 8 == 0 || y % 8 == 0; })});  // 20 squares
  entries.push_back({"gp_fffrw.im", hatch([](int x, int y) {  // 23 waves
    static constexpr int wave[8] = {0, 0, 1, 2, 2, 2, 1, 0};
    return (y - wave[x] + 8) % 4 == 0;
  })});
  entries.push_back({"gp_fffrx.im", hatch([](int x, int y) {  // 24 zigzag
    static constexpr int zig[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    return (y - zig[x] + 8) % 8 == 0;
  })});
  entries.push_back({"gp_fffro.im", hatch([](int x, int y) {  // 15 scales: rows of arcs, each row shifted half
    const int cx = y < 4 ? 4 : 0, dy = y % 4, dx = std::min(std::abs(x - cx), 8 - std::abs(x - cx));
    return dx * dx + dy * dy >= 9 && dx * dx + dy * dy <= 17;
  })});
  entries.push_back({"gp_fffrp.im", hatch([](int x, int y) { return (x / 4 + y / 4) % 2 == 0 ? y % 2 == 0 : x % 2 == 0; })});  // 16 weave
  entries.push_back({"gp_fffrr.im", hatch([](int x, int y) { return y % 4 == 0 || x % 8 == (y / 4) * 4; })});  // 18 bricks
  entries.push_back({"gp_fffrq.im", hatch([](int x, int y) { return x % 4 == 0 && y % 4 == 0; })});  // 17 dots
  entries.push_back({"gp_fffry.im", hatch([](int x, int y) {  // 25 diagonal bricks
    return (x + y) % 4 == 3 || ((x - y + 8) % 8 == 0 && ((x + y) / 4) % 2 == 0);
  })});
  entries.push_back({"gp_fffrz.im", hatch([](int x, int y) { return (x / 4 + y / 4) % 2 == 0; })});  // checks

  std::string header = std::to_string(entries.size()) + "\n", data;
  for (const Entry& e : entries) {
    std::string bytes{'\0', '\0', char(8), '\0', char(8), '\0'};
    for (uint8_t row : e.rows) bytes.push_back(char(lsbFirst(row)));
    header += std::string(e.name) + " " + std::to_string(bytes.size()) + "\n";
    data += bytes;
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
                  std::fwrite(data.data(), 1, data.size(), out) == data.size();
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
