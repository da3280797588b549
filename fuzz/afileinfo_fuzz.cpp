// Fuzz target of the suite document's header and trailer lines and of the 7-bit
// escapes of its body: any bytes give a header status (and, for a header, a line
// written from it that reads back alike), a body inside the buffer, and escapes
// that decode within the room they are given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "afileinfo.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", what, line.c_str());
  std::abort();
}

void HeaderRoundTrip(const std::string& line) {
  AFileInfo info;
  int status = AFileInfoFromHeader(line.c_str(), &info);
  if (status != 0 && status != A_HDR_NEWER) return;
  AFileInfo kept = info;
  char written[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&kept, written);
  AFileInfo again;
  if (AFileInfoFromHeader(written, &again) != status) Fail("written header reads with another status", written);
  // The ENCRYPTED item may be written past the 80 characters that a reader looks at
  // (after a C item that just fits, or very long version numbers).
  bool encryptedSeen = std::strlen(written) <= 80;
  if (again.version != kept.version || again.minVersion != kept.minVersion || again.docType != kept.docType ||
      again.encoding != kept.encoding || (encryptedSeen && again.encrypted != kept.encrypted))
    Fail("written header reads differently", written);
  char trailer[A_HEADER_LINE_SIZE];
  AFileEnderFromInfo(&kept, trailer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  int length = int(size);
  AFileValidateHeaders(bytes, length);
  const char* body;
  int bodyLength;
  AFileGetBuffer(bytes, length, &body, &bodyLength);
  if (bodyLength < 0 || body < bytes || body + bodyLength > bytes + size) Fail("body outside the buffer", "");

  const std::string text(bytes, size);
  HeaderRoundTrip(text.substr(0, text.find('\n')).c_str());
  std::vector<char> copy(text.begin(), text.end());
  KvOverrideEncryptionHeader(copy.data(), length);

  // Decoding never writes past its room, whatever the room.
  for (int room : {int(size) + 1, int(size / 2) + 1, 1}) {
    std::vector<char> out(static_cast<size_t>(room));
    int32_t on = 1;
    NormalizeIn(text.c_str(), out.data(), room, &on);
    std::vector<uint16_t> wide(static_cast<size_t>(room));
    NormalizeIn16(text.c_str(), wide.data(), room, &on);
  }
  // Bytes escaped and restored come back as they were (up to their first NUL).
  const std::string plain = text.c_str();
  std::vector<char> escaped(3 * plain.size() + 1);  // three characters a byte at most
  int32_t on = 1;
  NormalizeOut(plain.c_str(), escaped.data(), int(escaped.size()), &on);
  std::vector<char> restored(plain.size() + 1);
  NormalizeIn(escaped.data(), restored.data(), int(restored.size()), &on);
  if (plain != restored.data()) Fail("escaped bytes restore differently", plain);
  return 0;
}
