// Fuzz target of the glossary file reader: any file loads as a table (perhaps
// empty), and every lookup of a text of its lines, plain, tagged or through its
// "|||" redirects, ends with a translation or the text itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "xlt.h"

namespace {

// The glossary file of the process, removed at exit.
struct GlossaryFile {
  std::string path;
  GlossaryFile() {
    char tmpl[] = "/tmp/xltfuzzXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) {
      std::perror("mkstemp");
      std::abort();
    }
    close(fd);
    path = tmpl;
  }
  ~GlossaryFile() { std::remove(path.c_str()); }
};

const std::string& GlossaryPath() {
  static const GlossaryFile file;
  return file.path;
}

void LookUp(const std::string& text) {
  XLT(text.c_str());
  XLT_Complex(text.c_str());
  TransComplexThenSimple("", text.c_str());
  size_t sep = text.find("|||");
  if (sep != std::string::npos) XLT2(text.substr(0, sep).c_str(), text.c_str() + sep + 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = GlossaryPath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  LoadGlossary(path.c_str(), 1);
  // The keys of the lines (up to a TAB) and the lines whole.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    LookUp(line.substr(0, line.find('\t')).c_str());
    LookUp(line.c_str());
    at = end + 1;
  }
  LoadGlossary(nullptr, 1);
  return 0;
}
