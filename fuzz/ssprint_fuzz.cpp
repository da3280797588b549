// Fuzz target of printing: any bytes, loaded as a spreadsheet dump into a fresh
// document, are printed with the document's page set-up to a scratch PostScript
// file, which is then removed. Whatever the dump holds, the job must end cleanly.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dumpload.h"
#include "kvfontsetup.h"
#include "prtjob.h"
#include "suitedirs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fonts = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    return KvHostFontSetup() == 1;
  }();
  (void)fonts;
  SSX* ctx = loadDumpBytes(data, size);
  if (!ctx) return 0;
  char out[] = "/tmp/ssprintfuzzXXXXXX";
  const int fd = mkstemp(out);
  if (fd >= 0) {
    close(fd);
    PrintRequest r = ssPrintRequestFromSetup(ctx, out);
    r.lastPage = 3;  // a dump may ask for thousands of pages; the first few show the paths
    PrintSS(ctx, &r);
    unlink(out);
  }
  ssFreeSSXObj(ctx);
  return 0;
}
