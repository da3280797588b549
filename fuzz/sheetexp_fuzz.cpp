// Fuzz target of sheetexp's dump line reader and older conversion loop: the bytes
// are the dump, exported by the first byte's low bits as delimited text, DIF (whose
// cells go through the cell grid) or SYLK (whose formulas go through the formula
// reader and tree); every input must end the run with a status, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "sheetexp.h"

namespace {

std::string privateFile(const char* stem) {
  std::string name = std::string("/tmp/") + stem + "XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd >= 0) close(fd);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dump = privateFile("sheetexpfuzz"), target = privateFile("sheetexpout"),
                           errors = privateFile("sheetexperr");
  FILE* f = std::fopen(dump.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::string program = "sheetexp", strfl = std::string("-X") + KV_STRFL, in = "-a" + dump, err = "-E" + errors,
              format = "-A" + target;
  if (size > 0 && (data[0] & 3) == 1) format = "-d" + target;
  if (size > 0 && (data[0] & 3) == 2) format = "-s" + target;
  std::vector<char*> argv{program.data(), strfl.data(), err.data(), in.data(), format.data(), nullptr};
  expo::SheetExpMain(int(argv.size()) - 1, argv.data());
  return 0;
}
