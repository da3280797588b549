// Reply processing over any bytes: the input is one GIOP message given to a request
// as its reply; the results are then read as an object reference.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "corbaobj.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corba_object target(new ior("key", 3, 1, "127.0.0.1"));
  std::unique_ptr<corba_request> request(target.create_request("op"));
  try {
    // The request answers the id 1 only when it is the process's first; a reply
    // carries whatever id it likes.
    if (request->process_reply_message(reinterpret_cast<const char*>(data), uint32_t(size)) == 1)
      delete request->object_reference();
  } catch (const kvorb_exception&) {
  } catch (const KelMacroError&) {
  }
  return 0;
}
