// Fuzz target of document opening: with the first byte even, the rest is a compound
// document's print-format member read into the header/footer set; odd, the rest is
// a file opened as a graphics document (lock, header, codec, or the compound form
// through a store serving the same bytes as its graphic member).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gedoc.h"
#include "geopen.h"
#include "geshell.h"

namespace {

std::string body;

void* open(const char*, int, char* name, int size) {
  std::snprintf(name, size_t(size), "d");
  return &body;
}
int has(void*, const char*) { return 1; }
FILE* member(void*, const char*) { return body.empty() ? std::tmpfile() : fmemopen(body.data(), body.size(), "r"); }
void closeMember(void*, FILE* f) { std::fclose(f); }
void close(void*) {}
const GeCompoundStore kStore{open, has, member, closeMember, close};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  geSetCompoundStore(&kStore);
  body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  GE* ge = grMainInit(78, 0, 1);
  if (!ge) return 0;
  if (data[0] % 2 == 0) {
    reInitGe(ge);
    GEOpenRev2HdrFtr(ge, &body, "d");
  } else {
    char path[] = "/tmp/geopen_fuzz.XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
      const bool whole = write(fd, body.data(), body.size()) == ssize_t(body.size());
      ::close(fd);
      if (whole) {
        ge->fileRec.path = static_cast<char*>(gloc(ge, sizeof path));
        std::memcpy(ge->fileRec.path, path, sizeof path);
        GEOpenDoc(ge, &ge->fileRec, 0);
      }
      unlink(path);
    }
  }
  grFreeGraphic(ge);
  return 0;
}
