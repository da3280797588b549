// Helpers the MIF modules' tests share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// How often what occurs in text (overlapping occurrences counted).
inline size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A facet holding bytes as hexadecimal data lines of 32 bytes each.
inline std::string hexFacet(const std::string& name, const std::string& bytes) {
  static const char* const digits = "0123456789ABCDEF";
  std::string s = "=" + name + "\n&%v\n&\\x\n";
  for (size_t i = 0; i < bytes.size(); i += 32) {
    s += '&';
    for (size_t j = i; j < std::min(bytes.size(), i + 32); ++j)
      s += digits[uint8_t(bytes[j]) >> 4], s += digits[uint8_t(bytes[j]) & 15];
    s += '\n';
  }
  return s + "&\\x\n";
}
