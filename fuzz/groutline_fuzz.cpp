// Fuzz target of the outline text reader: the bytes are an outline file poured into
// the slides of a presentation after its first page. Each ends in slides, however
// long or odd its lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gedoc.h"
#include "getemplate.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvgrsvc.h"
#include "kvtaskmem.h"

namespace {
constexpr int kTask = 83;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  GE* ge = nullptr;
  if (GrCreateSecondaryGFX(kTask, &ge) != 0) return 0;
  reInitGe(ge);
  ge->docKind = 2;
  ge->presView = 1;
  grCreateTemplate(ge);
  static uint8_t empty = 0;
  if (FILE* f = fmemopen(size ? const_cast<uint8_t*>(data) : &empty, size ? size : 1, "r")) {
    grReadOutlineText(ge, f);
    std::fclose(f);
  }
  KvFreeGFXbyPID(kTask);
  KvTaskFreeMemory(kTask);
  return 0;
}
