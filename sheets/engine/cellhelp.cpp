// State texts of error cells, in the user's language, and the joining of explanation
// pieces into one text.
#include "cellhelp.h"

#include <cstring>

#include "funcs.h"
#include "ofruntime.h"

const char* getErrorStr(SSX*, int kind) {
  const char* const* texts[] = {&ObsolStr, &ErrorStr,  &NaStr,       &PendStr,   &CircStr,
                                &DivZeroStr, &UdefNameStr, &NumErrStr, &TypeErrStr, &RefErrStr,
                                &XArgsStr,   &FailStr,     &DbErr1Str, &DbErr2Str,  &DbErr3Str};
  if (kind < 103 || kind > 117) return "";
  const char* t = *texts[kind - 103];
  return t ? t : "";
}

char* getMessageStr(SSX* ctx, const char* t1, const char* t2, const char* t3, const char* t4,
                    const char* t5, const char* t6, const char* t7, const char* t8) {
  const char* parts[] = {t1, t2, t3, t4, t5, t6, t7, t8};
  size_t n = 1;
  for (const char* p : parts)
    if (p) n += std::strlen(p);
  auto* out = static_cast<char*>(TaskAlloc(ctx->om.heap, n));
  if (!out) return nullptr;
  size_t at = 0;
  for (const char* p : parts)
    if (p) {
      size_t len = std::strlen(p);
      std::memcpy(out + at, p, len);
      at += len;
    }
  out[at] = 0;
  return out;
}
