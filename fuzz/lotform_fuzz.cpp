// Fuzz target of the Lotus formula decoder: the bytes as byte code of both
// generations and as a three-dimensional FORMULA record body; every input decodes
// or is marked as a problem, never read past its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lotform.h"
#include "lotstack.h"

namespace {
int Answer(const char*, int, int, int, int) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LotResetFormulaState();
  LotUnsupportedFunc = Answer;
  LotFormulaFlag = nullptr;
  bool problem = false;
  LotWK3DecodeFormula(data, int(size), LotCellCoord{3, 0, 2}, &problem);
  LotWK1DecodeFormula(data, int(size), 2, 3, 0x404, &problem);
  LotWK1DecodeFormula(data, int(size), 255, 8191, 0x406, &problem);
  LotWK3_FORMULACELL(data, int(size), nullptr);
  LotbuffP = KvByteReader(data, size);
  LotFormula(nullptr, 0x406);
  return 0;
}
