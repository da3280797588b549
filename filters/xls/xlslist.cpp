// Lists and the decoding of backslash-escaped 8-bit characters.
#include "xlslist.h"

#include <cstring>

int AddList(XlsList* list, const void* element) {
  list->push_back(element);
  return 0;
}

int AddListIfUnique(XlsList* list, const void* element, int length) {
  for (size_t i = 0; i < list->size(); ++i) {
    const void* e = (*list)[i];
    // With a length of 0 or more, that many bytes are read from the stored elements too, so they
    // must be at least that long.
    const bool equal = length < 0 ? std::strcmp(static_cast<const char*>(e), static_cast<const char*>(element)) == 0
                                  : std::memcmp(e, element, size_t(length)) == 0;
    if (equal) return int(i);
  }
  // Only the pointer is kept, so the element must outlive its use in the list.
  list->push_back(element);
  return int(list->size()) - 1;
}

int ListLen(const XlsList& list) { return int(list.size()); }

const void* ListElemByNumber(const XlsList& list, int n) {
  return n >= 0 && size_t(n) < list.size() ? list[size_t(n)] : nullptr;
}

void DestroyList(XlsList* list) { list->clear(); }

void Decode_8bit_Chars(char* text) {
  // The closing zero gives -1, so an escape cut short is copied as it stands and nothing past the
  // end is read.
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  char* out = text;
  for (const char* p = text; *p;) {
    if (p[0] == '\\' && (p[1] == '\\' || p[1] == '~')) {
      *out++ = p[1];
      // Both characters are consumed, so the second backslash cannot start another escape.
      p += 2;
    } else if (p[0] == '\\' && hex(p[1]) >= 0 && hex(p[2]) >= 0) {
      *out++ = char(hex(p[1]) * 16 + hex(p[2]));
      // For example, \e9 becomes 14 * 16 + 9 = 233.
      p += 3;
    } else {
      *out++ = *p++;
    }
  }
  *out = 0;
}
