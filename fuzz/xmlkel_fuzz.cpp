// Fuzz target of the keldata text reader: any text reads as a value or gives a
// message, without a fault or a leak; a value read packs into a variable's bytes
// and unpacks again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kvvalue.h"
#include "xmlread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  KelData value = XmlinReadKelValue(text.c_str(), &error);
  if (!error.empty() && value) std::abort();
  char* bytes = nullptr;
  if (KvMemWrite(value, 0, &bytes) > 0) KvFreeData(KvMemRead(bytes));
  KvFree(bytes);
  KvFreeData(value);
  return 0;
}
