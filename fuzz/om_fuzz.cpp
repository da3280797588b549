// Fuzz target of the output manager: any bytes, as an intermediate stream, are
// turned into the calls of the Dedir-format output module up to the end of the
// source or to an error, without a fault or a leak.
#include <cstddef>
#include <cstdint>

#include "kitrun.h"
#include "kw4.h"
#include "tokv4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kw4Reset();
  OmResetState();
  KitRunOver(data, size, [] {
    TransType = 'O';
    OmReadInput(Tokv4Module());
  });
  Kw4Reset();
  OmResetState();
  return 0;
}
