// The file name a link field shows. The writer asks it of every link it saves, so
// it stands apart from the rest of the links code: a converter that writes Dedir
// documents links neither field evaluation nor layout.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "wplinkname.h"
#include "wpfielderr.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpput.h"

bool WpIsHttpName(const char* s) { return s && strncasecmp(s, "http://", 7) == 0; }

char* WpTaskCopy(WPX* wp, const std::string& s) {
  char* out = static_cast<char*>(TaskAlloc(wp ? wp->task : 0, s.size() + 1));
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

char* WpEvalLinkFileFieldName(WPX* wp, const EdFieldStartBead* field, int* isUrl, int* code) {
  if (isUrl) *isUrl = 0;
  if (code) *code = 0;
  const char* name = field ? EdFieldArg(field, 1) : nullptr;
  if (!name) return nullptr;
  const char* p = name;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p) {
    if (isUrl) *isUrl = WpIsHttpName(name);
    return WpTaskCopy(wp, name);
  }
  // A blank name: the address of an HTML image stands for it.
  if (!(field->inset.insetFlags & (1u << 7))) return nullptr;
  for (int k = 2; k < field->numArgs; ++k)
    if (const char* a = EdFieldArg(field, k); a && std::strcmp(a, "-htmlImg") == 0) {
      if (k + 1 >= field->numArgs) {
        if (code) *code = WP_FLD_ERR_OPTION;
        return nullptr;
      }
      if (isUrl) *isUrl = 1;
      const char* value = EdFieldArg(field, k + 1);
      return WpTaskCopy(wp, value ? value : "");
    }
  return nullptr;
}
