// Fuzz target of the SDK's data-file reader: any text reads as a value (null for
// anything malformed) without a fault or a leak. What it reads is written again
// and the written text read back, so the writer sees every shape the reader makes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvdatafile.h"
#include "kvvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  KelData value = KvReadKelDatumFromBuf(text.data());
  if (value != KV_NULL) {
    char* written;
    int length;
    KelWriteDataToBuf(value, &written, &length);
    std::string copy(written, size_t(length));
    KvFreeData(KvReadKelDatumFromBuf(copy.data()));
  }
  KvFreeData(value);
  KelDestroyDataBuf();
  return 0;
}
