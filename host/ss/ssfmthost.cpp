// Keyword lists and font family names for the spreadsheet's formats.
#include "ssfmthost.h"

#include <cstring>
#include <string>

#include "ofruntime.h"

namespace {

// The families of the suite's base fonts.
constexpr const char* kSuiteFamilies[] = {"Helvetica", "Times",    "Courier",          "Symbol",
                                          "AvantGarde", "Bookman", "NewCenturySchlbk", "Palatino",
                                          "ZapfChancery", "ZapfDingbats"};

// Calls back with each item's code and keyword until the callback returns true.
template <class Fn>
bool eachItem(const char* list, Fn fn) {
  if (!list || !*list) return false;
  const char sep = list[0];
  const char* p = list + 1;
  while (*p && *p != sep) {
    const int code = static_cast<unsigned char>(*p++);
    const char* end = std::strchr(p, sep);
    if (!end) end = p + std::strlen(p);
    if (fn(code, std::string(p, size_t(end - p)))) return true;
    if (!*end) break;
    p = end + 1;
  }
  return false;
}

}  // namespace

int ListCk(const char* word, const char* list, int exact) {
  const std::string w = word ? word : "";
  int found = -1;
  eachItem(list, [&](int code, const std::string& key) {
    if (exact ? key != w : Astrcmp(key.c_str(), w.c_str()) != 0) return false;
    // An empty word matching the entry of code "0" gives 0.
    found = w.empty() && code == '0' ? 0 : code;
    return true;
  });
  return found;
}

char* ListExtract(int code, const char* list, int, char* buffer, size_t size) {
  if (!buffer || size == 0) return buffer;
  *buffer = 0;
  eachItem(list, [&](int c, const std::string& key) {
    if (c != code) return false;
    std::strncpy(buffer, key.c_str(), size - 1);
    buffer[size - 1] = 0;
    return true;
  });
  return buffer;
}

const char* MapFontFamily(const char* name, int kind) {
  static std::string mapped;
  mapped = name ? name : "";
  if (kind != 2) return mapped.c_str();
  for (const char* family : kSuiteFamilies)
    if (Astrcmp(family, mapped.c_str()) == 0) mapped = family;
  return mapped.c_str();
}
