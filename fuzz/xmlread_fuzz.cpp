// Fuzz target of xmldoc's reader: any bytes are parsed by expat into a minimal
// document, whose elements become beads wherever they stand; the document must
// then save (content errors are reported and skipped, never fatal). The saved text
// is read again by the Dedir reader, which may refuse it but must not fault.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kvstubs.h"
#include "wpread.h"
#include "wpwrite.h"
#include "xmlread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XmlinMessages = nullptr;
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  WpMinimumDoc(wp, &info);
  if (XmlinReadBuffer(wp, "fuzz", reinterpret_cast<const char*>(data), size, size > 0 && data[0] == 's'))
    XmlinPostprocess(wp);
  std::string saved;
  if (WpWriteDocToBuffer(wp, &info.file, &saved, false) != 0) std::abort();
  KvFreeStandaloneInstance(wp);
  WPX* back = KvStandaloneInstance();
  WpReadInfo again;
  WpReadDocBuffer(back, &again, saved.c_str());
  KvFreeStandaloneInstance(back);
  return 0;
}
