// Fuzz target of the font directory readers: any bytes, read as a catalogue
// file and as a fonts.dir, load (or fail) and save back without reading past
// a line's end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fontpath.h"

namespace {

// The private font directory of the process, removed at exit.
struct FontDirectory {
  std::string path;
  FontDirectory() {
    char tmpl[] = "/tmp/fmgfuzzXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    path = tmpl;
  }
  ~FontDirectory() { std::filesystem::remove_all(path); }
};

void Put(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FontDirectory dir;
  FmgService service;
  service.flags = kServiceLocal;
  const std::string catalogue = dir.path + "/" + kFpeCatalogueFile, list = dir.path + "/" + kFpeFontsDir;
  for (int pass = 0; pass < 2; ++pass) {
    std::remove(catalogue.c_str());
    Put(pass == 0 ? catalogue : list, data, size);
    if (FmgElement* e = fpe_create(dir.path.c_str(), &service, true)) {
      fpe_modify(e);
      fpe_update(e);
    }
    fpe_release_all();
    std::remove(list.c_str());
  }
  return 0;
}
