// Fuzz target of the host's look into files: any bytes, as a file, get a kind (or
// none) and the information array, and as data read from a file are either left
// alone or deciphered in place without leaving the buffer; a refused buffer comes
// back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvfileinfo.h"

namespace {

int Flip(char* bytes, int length) {
  for (int i = 0; i < length; ++i) bytes[i] ^= 0x20;
  return 0;
}
const KvDocumentCipher kFlip{Flip};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/fileinfo_fuzzXXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == ssize_t(size);
  close(fd);
  if (written) {
    KvRecognizeDocType(path.c_str());
    KelData args = KvAddStrToArray(KvMakeArray(0), 0, path.c_str());
    KvFreeData(KvRecognizeFileInfo(args));
    KvFreeData(args);
  }
  unlink(path.c_str());

  const std::vector<char> original(data, data + size);
  std::vector<char> bytes = original;
  KvSetDocumentCipher(nullptr);
  if (KvDecryptBuffer(bytes.data(), int(bytes.size()), 0) != 0 && bytes != original) {
    std::fprintf(stderr, "a refused buffer was changed\n");
    std::abort();
  }
  KvSetDocumentCipher(&kFlip);
  KvDecryptBuffer(bytes.data(), int(bytes.size()), 0);
  KvSetDocumentCipher(nullptr);
  return 0;
}
