// Fuzz target of tokv: any bytes the Dedir reader accepts as a document are walked
// into the revision-2.1 node tree, fixed up and written into memory; the archive
// must then parse as a revision-2.1 document. A fatal stop of the conversion is a
// way out; a crash, a sanitizer report or an archive the parser refuses is not.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over the Dedir reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvstubs.h"
#include "revparse.h"
#include "tokvfix.h"
#include "tokvinput.h"
#include "tokvtree.h"
#include "tokvwrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  wpP = KvStandaloneInstance();
  std::string archive;
  try {
    dc_init();
    bi_doc_filename = "in.kw";
    bi_mash_filename = "out.kw";
    if (WP_InputBuffer(text.c_str())) {
      dc_fix();
      dc_tdef();
      archive = dc_mash_archive(dc_mash_members());
    }
  } catch (const DC_Stop&) {
  }
  dc_release_trees();
  KvFreeStandaloneInstance(wpP);
  wpP = nullptr;
  if (!archive.empty()) {
    DW_MainMashFile mash;
    try {
      DW_ParseArchive(archive, {}, &mash);
    } catch (const DW_Error& e) {
      std::fprintf(stderr, "tokv wrote an archive docrevup refuses (error %d):\n%s\n", e.number, archive.c_str());
      std::abort();
    }
  }
  return 0;
}
