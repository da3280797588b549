// Fuzz target of the NAME records and their reading ahead: the bytes cut into the
// bodies of a run of NAME records (a length byte before each; the last may claim
// more than the stream holds) in the globals of a BIFF8 or BIFF5 workbook, whose
// sheet then uses the first names in formulas.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xlsfuzzbook.h"

namespace {

std::string record(int number, const std::string& body, size_t claimed) {
  return std::string{char(number & 0xFF), char(number >> 8), char(claimed & 0xFF), char(claimed >> 8)} + body;
}
std::string bof(int version, int type) {
  return record(0x0809, std::string{char(version & 0xFF), char(version >> 8), char(type), 0, 0, 0, 0, 0}, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool biff8 = data[0] & 1;
  std::string names;
  size_t pos = 1;
  while (pos < size) {
    const size_t n = data[pos++];
    const std::string body(reinterpret_cast<const char*>(data + pos), std::min(n, size - pos));
    names += record(0x0018, body, n);
    pos += body.size();
  }
  const std::string sheetName = "S";
  const std::string boundSheet =
      record(0x0085, std::string(6, 0) + char(sheetName.size()) + (biff8 ? std::string(1, 0) : "") + sheetName,
             7 + (biff8 ? 1 : 0) + sheetName.size());
  // A formula cell for each of the first three names.
  std::string cells;
  for (int name = 1; name <= 3; ++name) {
    std::string body{0, 0, char(name), 0, 0, 0};
    body += std::string(14, 0);
    const std::string tokens = biff8 ? std::string{0x23, char(name), 0, 0, 0}
                                     : std::string{0x23, char(name), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    body += std::string{char(tokens.size()), 0} + tokens;
    cells += record(0x0006, body, body.size());
  }
  const int version = biff8 ? 0x0600 : 0x0500;
  const std::string stream = bof(version, 5) + boundSheet + names + record(0x000A, "", 0) + bof(version, 0x10) + cells +
                             record(0x000A, "", 0);
  XlsFuzzConvert(stream.data(), stream.size(), biff8 ? u"Workbook" : u"Book");
  return 0;
}
