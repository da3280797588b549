// Incoming requests from any bytes: the input is one GIOP message as a callback
// connection receives it; its header and Request header are read, the object key's
// dex and uid included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "giopmsg.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  cdr stream(bytes.data(), uint32_t(size));
  stream.init_reader(0, 0);
  msgreq request(bytes.data(), &stream);
  try {
    if (request.read_giop_header() && request.msgType() == Request) request.read_header(&stream);
  } catch (const kvorb_exception&) {
  } catch (const KelMacroError&) {
  }
  return 0;
}
