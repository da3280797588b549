// The font-map reader over arbitrary bytes, then the look-ups that use what it entered.
#include "fontfile_fuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = writeFuzzInput(data, size, ".dir");
  freshFontCache();
  freeErrString(kvReadFontMapDirFile(path.c_str(), nullptr, nullptr));
  int n = 0;
  char** names = kvListFontFamilies(nullptr, 0, &n);
  for (int i = 0; i < n; i++) {
    int exact = 0, scalable = 0;
    kvGetXLFD(names[i], 0, 0, 12, &exact, &scalable);
    FontRecord* base = nullptr;
    kvtFreeXLFD(getKvFontStructXLFD(names[i], 13, 1, 1, &scalable, &base));
    std::free(names[i]);
  }
  std::free(names);
  FreeFontCache();
  std::remove(path.c_str());
  return 0;
}
