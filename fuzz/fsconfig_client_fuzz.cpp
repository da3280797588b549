// Fuzz target of the converter's font-server configuration and fonts.dir readers:
// the input is read as both, then the families named.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fsclient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> dirs;
  kvfsvReadConfig(text, &dirs);
  FsvCatalogue cat;
  kvfsvReadFontsDir(text, "/fonts", &cat);
  kvfsvNameFamilies(&cat);
  for (const auto& [key, e] : cat.entries) kvfsvCatalogueKey(e.xlfd);
  return 0;
}
