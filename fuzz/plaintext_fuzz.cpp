// Fuzz target of plaindoc's text import: any bytes, after the first (which picks
// lines or paragraphs mode and whether a Macintosh header is looked for), are added
// to a minimal document, which must then save and read back as a document.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvstubs.h"
#include "macheader.h"
#include "plaintext.h"
#include "wpcodepage.h"
#include "wpread.h"
#include "wpwrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const bool ready = [] {
    WpReadCodePageFile(nullptr);
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  FILE* in = fmemopen(text.data(), text.size(), "rb");
  if (!in) return 0;
  if (data[0] & 2) SkipMacHeader(in);
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  WpMinimumDoc(wp, &info);
  if (!AscImportText(wp, in, data[0] & 1)) std::abort();
  std::fclose(in);
  std::string saved;
  if (WpWriteDocToBuffer(wp, &info.file, &saved, false) != 0) std::abort();
  KvFreeStandaloneInstance(wp);
  WPX* back = KvStandaloneInstance();
  WpReadInfo again;
  if (WpReadDocBuffer(back, &again, saved.c_str()) != 0) {
    std::fprintf(stderr, "imported document does not read back:\n%s\n", again.errorText.c_str());
    std::abort();
  }
  KvFreeStandaloneInstance(back);
  return 0;
}
