// Fuzz target of the record-file import: any bytes, written to a file, are imported
// into a fresh document at B2 and their second field listed down a column; both must
// end cleanly. Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the
// replay program over its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "kvvalue.h"
#include "rq5import.h"
#include "ssxinit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/rq5fuzzXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == ssize_t(size);
  close(fd);
  SSX* ctx = written ? initSS(0) : nullptr;
  if (ctx) {
    KelData args = KvMakeArray(0);
    args = KvAddStrToArray(args, 0, "");
    args = KvAddStrToArray(args, 1, path);
    args = KvAddStrToArray(args, 2, "B2");
    args = KvAddIntToArray(args, 3, 0);
    KvFreeData(SSKelRQ5Utils(ctx, 1, args));
    KvFreeData(args);
    KelData uniq = KvMakeArray(0);
    uniq = KvAddStrToArray(uniq, 0, path);
    uniq = KvAddIntToArray(uniq, 1, 2);
    KvFreeData(SSKelRQ5Utils(ctx, 2, uniq));
    KvFreeData(uniq);
    ssFreeSSXObj(ctx);
  }
  unlink(path);
  return 0;
}
