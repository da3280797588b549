// Reply conversion into macro values over any bytes: the input is a 4-octet
// big-endian length, a TypeCode of that length (CDR, big-endian) that describes
// the result, and then one GIOP Reply message whose results are converted.
// Object references are left out: converting one asks the object for its interface.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bldrext.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"

namespace {

class DescribedInfo : public bldrkvorbinfo {
public:
  void describe(const TypeCode* type) {
    reset_types();
    dispatch_arg_list_creation(type);
  }
};

class Converter : public bldrkvorb {
public:
  data_any convert(corba_request* request) {
    int error = 0;
    return corba_data_to_kel(request, -1, &error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t typeLength = std::min<size_t>(size - 4, size_t(data[0]) << 24 | size_t(data[1]) << 16 | size_t(data[2]) << 8 | data[3]);
  std::vector<char> typeBytes(data + 4, data + 4 + typeLength);
  const char* reply = reinterpret_cast<const char*>(data + 4 + typeLength);
  uint32_t replyLength = uint32_t(size - 4 - typeLength);
  try {
    cdr in(typeBytes.data(), uint32_t(typeBytes.size()));
    in.init_reader(0, 0);
    TypeCode type(&in);
    Converter object;
    auto* info = new DescribedInfo();
    object.infoObject(info);
    info->describe(&type);
    const std::vector<int>& kinds = info->type_list();
    if (std::find(kinds.begin(), kinds.end(), int(tk_objref)) != kinds.end()) return 0;
    corba_object target(new ior("key", 3, 1, "127.0.0.1"));
    std::unique_ptr<corba_request> request(target.create_request("op"));
    if (request->process_reply_message(reply, replyLength) == 1) KvFreeData(object.convert(request.get()));
  } catch (const kvorb_exception&) {
  } catch (const KelMacroError&) {
  }
  return 0;
}
