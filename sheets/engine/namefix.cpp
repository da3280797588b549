// The repair of a text into a valid range name. It needs no document, so the import
// programs take it without the rest of the name list.
#include "names.h"

#include <cctype>
#include <cstring>

#include "xlt.h"

void ssFixName(SSX*, char* text) {
  const char* bad = XLT("\"*^+-/,)>#<=(.$~!:;?&");
  for (char* p = text; *p; ++p)
    if (std::strchr(bad, *p)) *p = 'q';
}

int AssureValidRangeName(SSX* ctx, const char* text, char* buffer, int size) {
  bool prefix = false;
  for (int i = 0; i < 3; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!c || (!std::isalpha(c) && c != '_')) {
      prefix = true;
      break;
    }
    // A shorter text counts as failing: stop at its end.
  }
  int at = 0;
  if (prefix) {
    std::memcpy(buffer, "___", 3);
    at = 3;
  }
  int n = 0;
  while (n < size && text[n]) ++n;
  std::memcpy(buffer + at, text, size_t(n));
  buffer[at + n] = '\0';
  ssFixName(ctx, buffer + at);
  if (prefix) return 1;
  return std::strncmp(buffer, text, size_t(n)) != 0 ? 2 : 0;
}

