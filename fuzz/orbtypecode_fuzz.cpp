// TypeCodes and any values from any bytes: the first byte gives the byte order and
// whether an any (TypeCode and value) is read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvorbexc.h"
#include "typecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<char> bytes(data, data + size);
  cdr stream(bytes.data(), uint32_t(size));
  stream.init_reader(data[0] & 1, 1);
  try {
    while (stream.index() < stream.size()) {
      if (data[0] & 2) {
        any a(&stream);
      } else {
        TypeCode tc(&stream);
        for (int32_t i = 0; i < tc.param_count(); i++) tc.parameter(i);
      }
    }
  } catch (const kvorb_exception&) {
  }
  return 0;
}
