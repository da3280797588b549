// Fuzz target of the text imports: any bytes as a data file in every mode and
// delimiter setting, as a delimited file in every run mode and as fixed columns,
// into a fresh sheet each time.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "funcs.h"
#include "ssxinit.h"
#include "textimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/kvtextimport-" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  for (int16_t code : {0, 1, 8, 32, 44, 127, 300}) {
    SSAsciiDelimiter = code;
    for (int mode = 0; mode < 3; ++mode) {
      Rng r{0, 0, 0, 0, 0, 0};
      ReadDataFile(ctx, path.c_str(), mode, &r);
    }
  }
  SSAsciiDelimiter = 32;
  for (int run = 0; run < 3; ++run) ImportDelimited(ctx, path.c_str(), 1, 0, ",;\t", "\"'", run);
  ImportDelimited(ctx, path.c_str(), 2, 3, ",\n", "\"", 0);
  const int positions[] = {0, 3, 7, 20};
  ImportColumns(ctx, path.c_str(), 1, 0, positions, 4);
  ssFreeSSXObj(ctx);
  std::remove(path.c_str());
  return 0;
}
