// Fuzz target of the Windows metric file, Type 1 key and Speedo header readers:
// any bytes give a face name, key values and names (perhaps empty, as for a
// damaged file) read inside the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  pfm_face_name(bytes.data(), bytes.size());
  get_type1_xlfn("", bytes.data(), bytes.size(), "adobe", "standard");
  std::string registry, encoding;
  speedo_encoding("/x/font.spd", bytes.data(), bytes.size(), &registry, &encoding);
  get_speedo_xlfn(bytes.data(), bytes.size(), registry, encoding);
  return 0;
}
