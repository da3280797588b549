// Fuzz target of the fill-pattern data file: the input is the file, read as the
// rasteriser loads it. Any input gives the status or patterns, never a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cvtstate.h"
#include "imgglom.h"
#include "scratchdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = FuzzScratchDir();
  FILE* f = std::fopen((dir + "/datafile.dat").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CvtState cvt{};
  cvt.dataDir = dir.c_str();
  bmap raster{};
  load_bit_patterns(nullptr, &cvt, &raster);
  for (int i = 0; i < raster.patternCount; i++) std::free(raster.patterns[i].bits);
  std::free(raster.patterns);
  if (BitPattern* p = GetPercentPatternFromID(nullptr, &cvt, 500)) freeBitPattern(p);
  return 0;
}
