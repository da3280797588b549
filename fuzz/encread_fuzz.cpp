// The encoding-file reader over arbitrary bytes, then a code map from the file to the
// suite's Latin-1 encoding.
#include "fontfile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = writeFuzzInput(data, size, ".enc");
  freshFontCache();
  kvGetEncodingNameFromFile(path.c_str());
  EncodingMap* map = nullptr;
  kvGetEncodingMap(path.c_str(), "latin1.enc", &map);
  kvFreeEncodingMap(map);
  FreeFontCache();
  std::remove(path.c_str());
  return 0;
}
