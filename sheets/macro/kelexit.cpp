#include "kelexit.h"

#include <cstdint>
#include <cstring>

#include "ssloop.h"

int SSKelExit(SSX* ctx) {
  ssLoopState(ctx).stop = true;
  return 1;
}

int SSTalkToKel(SSX* ctx, const void* message, size_t length) {
  int32_t code = 0;
  if (length >= sizeof code) std::memcpy(&code, message, sizeof code);
  if (code == 1106) SSKelExit(ctx);
  return code;
}
