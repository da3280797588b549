// Fuzz target of the socket messages' value decoder: any bytes, taken as a message
// body, must decode to a value or be refused, never more. A value that decodes is
// encoded again in both encodings, and each encoding must decode to an equal value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kvvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0) KvDataTypeIsSane(int32_t(size), int(size), data);
  KelData value;
  if (KvRPCReadChecked(data, size, &value) != 0) return 0;
  for (int packed : {0, 1}) {
    KvErrorCatcher catcher;
    char* message = nullptr;
    try {
      KvMemWritePacked(value, 0, &message, packed);
      KelData again = KvMemRead(message);
      if (!KvDataEqual(value, again)) {
        std::fprintf(stderr, "value changes through the %s encoding\n", packed ? "packed" : "unpacked");
        std::abort();
      }
      KvFreeData(again);
    } catch (const KvException& e) {
      std::fprintf(stderr, "decoded value does not go through the %s encoding: %s\n",
                   packed ? "packed" : "unpacked", e.message.c_str());
      std::abort();
    }
    KvFree(message);
  }
  KvFreeData(value);
  return 0;
}
