// Host services of the Dedir document library. In this host every task shares the
// process heap, so a pool block is a heap block; the size passed back on free
// lets a pooling allocator replace this one unchanged.
#include "wphost.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kvdatafile.h"
#include "ofruntime.h"

void* KvTaskPoolAllocate(int /*task*/, size_t size) { return std::malloc(size ? size : 1); }

void* KvTaskPoolCallocate(int /*task*/, size_t size) { return std::calloc(1, size ? size : 1); }

void KvTaskPoolFree(int /*task*/, void* block, size_t /*size*/) { std::free(block); }

std::string KvKelDataToInsetStr(KelData value) {
  std::string out;
  KvErrorCatcher catcher;
  try {
    char* text = nullptr;
    int length = 0;
    KelWriteDataToBuf(value, &text, &length);
    out.assign(text, size_t(length));
  } catch (const KvException&) {
    out.clear();  // nested too deep for a data file: no source text
  }
  KelDestroyDataBuf();
  return out;
}

KelData KvInsetStrToKelData(const char* text) {
  if (!text || !*text) return KV_NULL;
  std::vector<char> copy(text, text + std::char_traits<char>::length(text) + 1);
  return KvReadKelDatumFromBuf(copy.data());
}

int FSfputs(const char* text, KvDocSeg* seg) {
  if (!seg || !text) return EOF;
  seg->bytes += text;
  return 0;
}

int DocSegWrite(KvDocSeg* seg, const void* data, int length, int position) {
  if (!seg || length < 0 || position < -1) return -1;
  size_t at = position == -1 ? seg->bytes.size() : size_t(position);
  if (seg->bytes.size() < at + size_t(length)) seg->bytes.resize(at + size_t(length), '\0');
  seg->bytes.replace(at, size_t(length), static_cast<const char*>(data), size_t(length));
  return length;
}

int KvHostTempFile(const char* pattern, char* path) {
  if (!path) return 0;
  path[0] = 0;
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  const std::string name = pattern && *pattern ? pattern : "kv%%%%%%";
  if (name.find('/') != std::string::npos) return 0;  // a name, never a path
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string p = std::string(dir) + "/" + name;
    for (char& c : p)
      if (c == '%') c = kChars[pick() % (sizeof kChars - 1)];
    if (p.size() > 1025) return 0;
    const int fd = open(p.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    close(fd);
    std::memcpy(path, p.c_str(), p.size() + 1);
    return 1;
  }
  return 0;
}

void KvHostDeleteTempfile(const char* path) {
  if (path && *path) unlink(path);
}

void KvServeHostTempFiles() {
  KvTempFileService = KvHostTempFile;
  KvDeleteTempfileService = KvHostDeleteTempfile;
}
