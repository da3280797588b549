// Fuzz target of sheetexp's dump line reader and older conversion loop: the bytes
// are the dump, exported by the first byte (modulo 8) as delimited text, DIF (whose
// cells go through the cell grid), SYLK, Lotus WK1, Lotus WK3, an Excel 5 workbook
// (the dump loaded whole into the sheet model), a BIFF4 or a BIFF3 worksheet
// (whose formulas go through the formula reader, tree and encoders); bytes that begin with "2", as a
// revision-3 document does, are converted to revision 2 (whose formulas lose their
// sheet prefixes through the tree). Every input must end the run with a status,
// never a crash.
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
  std::string program = "sheetexp", strfl = std::string("-X") + KV_STRFL, in = "-a" + dump, err = "-E" + errors;
  static const char* const options[8] = {"-A", "-d", "-s", "-l", "-3", "-x5", "-x4", "-x3"};
  const char* option = size > 0 && data[0] == '2' ? "-r2" : options[size > 0 ? data[0] % 8 : 0];
  std::string format = std::string(option) + target;
  std::vector<char*> argv{program.data(), strfl.data(), err.data(), in.data(), format.data(), nullptr};
  expo::SheetExpMain(int(argv.size()) - 1, argv.data());
  return 0;
}
