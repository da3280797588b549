// Fuzz target of colour parsing: the input up to its first zero byte is the
// colour-name file, the rest the colour text. Any input gives a colour or null.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cvtcmap.h"
#include "gedoc.h"

namespace {

// The suite directory of the process, removed at exit.
struct SuiteDir {
  std::string path;
  SuiteDir() {
    char tmpl[] = "/tmp/cvtcolorfuzzXXXXXX";
    if (!mkdtemp(tmpl)) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = tmpl;
  }
  ~SuiteDir() {
    std::remove((path + "/kvrgb.txt").c_str());
    rmdir(path.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SuiteDir dir;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string file = input.substr(0, cut);
  const std::string text = cut == std::string::npos ? std::string("blue") : input.substr(cut + 1);
  FILE* f = std::fopen((dir.path + "/kvrgb.txt").c_str(), "w");
  if (!f) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  st.homeDir = const_cast<char*>(dir.path.c_str());
  KVParseColor(&ge, &st, "", 1);
  if (uint8_t* c = KVParseColor(&ge, &st, text.c_str(), 0)) gfree(&ge, c);
  KVParseColor(&ge, &st, "", 1);
  mlCleanupCvt(&ge, &st);
  return 0;
}
