// Fuzz target of the compound-file glue's read path: outside bytes as a file that
// may carry a Macintosh header, opened through the file byte source with no host
// callback table, its streams read whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "olefile.h"
#include "oleaccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/olefile_fuzz" + std::to_string(getpid());
  static bool ready = false;
  if (!ready) {
    OleUseProgramKit();
    ready = true;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (const char* name : {"WordDocument", "PowerPoint Document", "Book"}) {
    OleHandle* h = OpenOle(path.c_str(), 0, name);
    if (!h) continue;
    std::string bytes(OleGetStreamSize(h), '\0');
    ReadOle_NR(h, uint32_t(bytes.size()), bytes.data());
    if (OleHandle* s = OpenOleStream(h, "1Table")) CloseStream(s);
    CloseStream(h);
  }
  unlink(path.c_str());
  return 0;
}
