// Linked inset fields: the name of the file or address a link field shows.
#include "wplink.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "ofruntime.h"
#include "wpput.h"

char* WpEvalLinkFileFieldName(WPX* wp, const EdFieldStartBead* field, int* isUrl, int* code) {
  if (isUrl) *isUrl = 0;
  if (code) *code = 0;
  const char* name = field ? EdFieldArg(field, 1) : nullptr;
  if (!name) return nullptr;
  const char* p = name;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return nullptr;
  if (isUrl) *isUrl = strncasecmp(name, "http://", 7) == 0;
  size_t n = std::strlen(name) + 1;
  char* copy = static_cast<char*>(TaskAlloc(wp ? wp->task : 0, n));
  std::memcpy(copy, name, n);
  return copy;
}
