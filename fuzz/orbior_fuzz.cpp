// Object references from any bytes: input beginning "IOR:" is read as the text
// form; anything else as a binary reference whose first byte gives the byte order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ior.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    if (text.rfind("IOR:", 0) == 0) {
      ior r(text.c_str(), IOR_STRING);
    } else if (size > 0) {
      std::vector<char> bytes(text.begin(), text.end());
      cdr stream(bytes.data(), uint32_t(size));
      stream.init_reader(data[0] & 1, 1);
      ior r(&stream, IOR_BINARY);
      r.forwardedTo(&stream);
    }
  } catch (const kvorb_exception&) {
  } catch (const KelMacroError&) {
  }
  return 0;
}
