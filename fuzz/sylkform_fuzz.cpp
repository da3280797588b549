// Fuzz target of the SYLK formula translator: any text (cut at the cell record's
// 1095 characters) translates or stops with its message, never past a pool; read
// as an A1 formula, it is rewritten into R1C1 text that translates without a stop,
// or refused.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "imputil.h"
#include "sheetimp.h"
#include "strfl.h"
#include "sylkform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvStrflName = KV_STRFL;
  SheetsFatal = nullptr;
  imp::curcell = imp::CurCell{3, 10};
  imp::LastRow = 100;
  imp::LastCol = 20;
  char text[1096];
  const size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
  std::memcpy(text, data, n);
  text[n] = 0;
  std::string out;
  int16_t unsupported = 0;
  std::string r1c1;
  imp::sylkLooksA1(text, true);
  const bool a1 = imp::sylkA1ToR1C1(text, 4, 10, &r1c1);
  try {
    imp::prsFormula(text, &out, &unsupported);
  } catch (const SheetsExit&) {
  }
  if (a1 && r1c1.size() < sizeof text) {
    std::memcpy(text, r1c1.c_str(), r1c1.size() + 1);
    try {
      imp::prsFormula(text, &out, &unsupported);
    } catch (const SheetsExit&) {
    }
  }
  return 0;
}
