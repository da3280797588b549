// The HEX document: wrapping and unwrapping, each data line checked before a byte
// of it is stored.
#include "hexdoc.h"

#include <cstring>
#include <string>

#include "afileinfo.h"
#include "ofruntime.h"

namespace {

// Turns bytes into a HEX document and back, with the line width below shared by both directions.
// Wrapping builds the whole text in a string and hands over a copy from TaskAlloc. Unwrapping
// parses the header, then walks the data lines until one starts with '*', writing into a buffer
// allocated up front. The output arguments are set only on success, so they must not be read after
// another result.
constexpr int kDigitsPerLine = 78;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first line of text as a string, without its line break.
std::string firstLine(const char* text, int length) {
  int n = 0;
  while (n < length && text[n] != '\n' && text[n] != '\r') n++;
  return std::string(text, size_t(n));
}

}  // namespace

int HEXBinToHexBuffer(int task, const char* data, int length, char** text, int* textLength) {
  if (length < 0 || !data) length = 0;
  if (length > 0 && data[0] == '*') {
    AFileInfo info{};
    const std::string line = firstLine(data, length);
    const int parsed = AFileInfoFromHeader(line.c_str(), &info);
    // Data that starts with '*' is refused only if its first line parses as a suite header of
    // version 211 or later; otherwise it is wrapped like other bytes.
    if ((parsed == 0 || parsed == A_HDR_NEWER) && info.version >= 211) return kHexRefused;
  }
  AFileInfo info{};
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_HEX;
  info.version = AGetCurrentVersion();
  info.encoding = 1;
  char header[A_HEADER_LINE_SIZE] = {}, trailer[A_HEADER_LINE_SIZE] = {};
  AFileHeaderFromInfo(&info, header);
  AFileEnderFromInfo(&info, trailer);
  std::string out = std::string(header) + "\n";
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < length; i++) {
    // A line holds 78 / 2 = 39 bytes, so 40 bytes give one line of 78 digits and one of 2.
    if (i % (kDigitsPerLine / 2) == 0) {
      if (i) out += '\n';
      out += ' ';
    }
    const auto b = static_cast<unsigned char>(data[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  if (length > 0) out += '\n';
  out += std::string(trailer) + "\n";
  auto* buffer = static_cast<char*>(TaskAlloc(task, out.size() + 1));
  if (!buffer) return kHexRefused;
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  *text = buffer;
  *textLength = int(out.size());
  return 0;
}

int HEXHexToBinBuffer(int task, const char* text, int length, char** data, int* dataLength) {
  if (!text || length <= 0) return A_HDR_NONE;
  AFileInfo info{};
  const std::string header = firstLine(text, length);
  const int parsed = AFileInfoFromHeader(header.c_str(), &info);
  if (parsed != 0 && parsed != A_HDR_NEWER) return parsed;
  if (info.docType != A_DOC_HEX) return kHexRefused;
  auto* out = static_cast<char*>(TaskAlloc(task, size_t(length) / 2 + 1));
  if (!out) return kHexRefused;
  auto fail = [&] {
    TaskFree(task, out);
    return kHexBadData;
  };
  int at = int(header.size());
  if (at < length && text[at] == '\r') at++;
  if (at < length && text[at] == '\n') at++;
  int n = 0;
  // Set by a line of fewer than 78 digits, after which only a line starting with '*' is accepted.
  bool shortLine = false;
  while (true) {
    if (at >= length) return fail();
    if (text[at] == '*') break;
    if (text[at] != ' ' || shortLine) return fail();
    at++;
    int digits = 0;
    while (at < length && text[at] != '\n' && text[at] != '\r') {
      if (at + 1 >= length) return fail();
      const int hi = hexValue(text[at]), lo = hexValue(text[at + 1]);
      // Lower-case digits give -1 and are refused. The test of n keeps the writes inside the
      // length / 2 + 1 bytes allocated.
      if (hi < 0 || lo < 0 || digits + 2 > kDigitsPerLine || n >= length / 2) return fail();
      out[n++] = char(hi << 4 | lo);
      digits += 2;
      at += 2;
    }
    if (at < length && text[at] == '\r') at++;
    if (at < length && text[at] == '\n') at++;
    // Only the last data line may be short: the trailer must follow it.
    if (digits < kDigitsPerLine) shortLine = true;
  }
  *data = out;
  *dataLength = n;
  return 0;
}
