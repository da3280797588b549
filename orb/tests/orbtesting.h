// Helpers shared by the broker's tests: hex views of buffers and a writer over a
// growable vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cdr.h"
#include "ior.h"

inline std::string Hex(const void* bytes, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; i++) {
    if (i) out += ' ';
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

inline std::vector<char> Unhex(const std::string& text) {
  std::vector<char> out;
  int high = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) high = v;
    else {
      out.push_back(char(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

// A fixed writer buffer, zero-filled.
struct TestWriter {
  explicit TestWriter(uint32_t size = 256, int mode = 0) : bytes(size), stream(bytes.data(), size) {
    stream.init_writer(mode, 0);
  }
  std::string hex(uint32_t from = 0) const { return Hex(bytes.data() + from, stream.index() - from); }
  std::vector<char> bytes;
  cdr stream;
};

// "IOR:" and the hex digits of the octets.
inline std::string Stringify(const std::vector<char>& octets) {
  std::string out = "IOR:";
  static const char* digits = "0123456789abcdef";
  for (unsigned char c : octets) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The stringified form of a reference: an encapsulation holding it.
inline std::string ToText(const ior& ref) {
  TestWriter w(512);
  w.stream.write_octet(0);
  ref.writeIOR(&w.stream);
  return Stringify(std::vector<char>(w.bytes.begin(), w.bytes.begin() + w.stream.index()));
}
