// One stand-alone import of fuzzed bytes with the reader of the option: the bytes go
// into a private file, the dump into another (a file, as the SYLK reader writes
// cells as it reads them only into one it can cut back); every input must end the
// import with a status, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "sheetimp.h"

inline int FuzzImport(const char* option, const uint8_t* data, size_t size) {
  auto privateFile = [] {
    char name[] = "/tmp/sheetimpfuzzXXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  };
  static std::string path = privateFile(), dump = privateFile();
  static const struct Remover {
    ~Remover() {
      unlink(path.c_str());
      unlink(dump.c_str());
    }
  } remover;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::string program = "sheetimp", strfl = std::string("-X") + KV_STRFL, out = "-a" + dump,
              opt = option, quiet = "-q";
  std::vector<char*> argv{program.data(), strfl.data(), out.data(), quiet.data(), opt.data(), path.data(), nullptr};
  return imp::RunStandAlone(int(argv.size()) - 1, argv.data());
}
