// Fuzz target of the raster library's reader: any bytes as a Sun raster file are
// read (and reduced) or refused with an error code, never a fault; nothing is
// allocated for a header that the file cannot back. Inputs of odd length are read
// with byte-encoded rasters allowed; inputs whose length is a multiple of 3 keep
// their rows in a temporary file, which goes with the record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "raster/sunras.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = tmpfile();
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fflush(f);
  initerrors();
  suncontrolmask = 1 | (size % 2 ? kSunReadEncoded : 0);
  tmpFILEswitch = size % 3 == 0;
  sunrecord s;
  initsun(s, "", f);
  readsun(s);
  if (!errorsflag && s.height) {
    uint8_t* row = new uint8_t[getbytewidth(s) + 1];
    for (uint32_t y = 0; y < s.height; ++y) getsunrow(s, row, y);
    delete[] row;
  }
  char tmpname[sizeof s.tmpname];
  memcpy(tmpname, s.tmpname, sizeof tmpname);
  suncleanup(s);
  if (tmpname[0] && access(tmpname, F_OK) == 0) __builtin_trap();  // a temporary file left behind
  fclose(f);
  return 0;
}
