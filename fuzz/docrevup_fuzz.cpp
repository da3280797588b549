// Fuzz target of docrevup's reader: any bytes are taken as a revision-2.1 archive,
// parsed, and, when they parse, dumped into a fresh document instance, whose beads
// must then write as a document. The numbered errors are the only way out.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvstubs.h"
#include "revdump.h"
#include "revparse.h"
#include "wpwrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  DW_MainMashFile mash;
  try {
    DW_ParseArchive(bytes, {}, &mash);
  } catch (const DW_Error&) {
    return 0;
  }
  WPX* wp = KvStandaloneInstance();
  DW_Options options;
  options.inheritTemplates = options.deleteUnusedStyles = true;
  DW_Notices notices;
  WpDocFile file;
  try {
    DW_DumpDocument(wp, mash, bytes, options, &file, &notices);
    std::string out;
    WpWriteDocBuffer(wp, &file, 0, false, &out);
  } catch (const DW_Error&) {
  }
  KvFreeStandaloneInstance(wp);
  return 0;
}
