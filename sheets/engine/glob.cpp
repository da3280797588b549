// Wildcard matching over NUL-terminated 8-bit texts.
#include "glob.h"

#include <cstring>
#include <utility>

#include "ofruntime.h"

int hasGlobChars(SSX*, const char* text) {
  bool open = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '*' || *p == '?') return 1;
    if (*p == '[') open = true;
    if (*p == ']' && open) return 1;
    if (*p == '\\') return p[1] ? 1 : 0;
  }
  return 0;
}

namespace {

bool sameChar(unsigned a, unsigned b, bool ignoreCase) {
  return ignoreCase ? Atoupper(int(a)) == Atoupper(int(b)) : a == b;
}

// Matches one class against character c; p is just past the "[". Gives the pattern
// just past the class, or null when the class does not accept c. Ignoring case, a
// member or range also accepts c when their upper-case forms meet.
const char* matchClass(const char* p, unsigned c, bool ignoreCase) {
  bool negate = *p == '^' || *p == '!';
  if (negate) ++p;
  bool hit = false;
  while (*p && *p != ']') {
    if (*p == '\\' && p[1]) ++p;
    unsigned lo = (unsigned char)*p++, hi = lo;
    if (*p == '-' && p[1] && p[1] != ']') {
      ++p;
      if (*p == '\\' && p[1]) ++p;
      hi = (unsigned char)*p++;
      if (lo > hi) std::swap(lo, hi);
    }
    if (c >= lo && c <= hi) hit = true;
    if (ignoreCase) {
      auto up = [](unsigned x) { return unsigned(Atoupper(int(x))); };
      if (up(c) >= up(lo) && up(c) <= up(hi)) hit = true;
    }
  }
  // An unclosed class acts as closed at the end of the pattern, but a member that
  // matched needs its closing "]".
  if (!*p && hit) return nullptr;
  if (*p == ']') ++p;
  return hit != negate ? p : nullptr;
}

bool globMatch(const char* t, const char* p, const GlobMatchRec& rec, int* matched) {
  const char* start = rec.text;
  bool ic = rec.ignoreCase != 0;
  while (*p) {
    switch (*p) {
      case '?':
        if (!*t) return false;
        ++t, ++p;
        break;
      case '*':
        if (!p[1]) {
          *matched = int(t - start + std::strlen(t));
          return true;
        }
        for (const char* s = t;; ++s) {
          if (globMatch(s, p + 1, rec, matched)) return true;
          if (!*s) return false;
        }
      case '[':
        if (!*t) return false;
        p = matchClass(p + 1, (unsigned char)*t, ic);
        if (!p) return false;
        ++t;
        break;
      default:
        if (*p == '\\' && p[1]) ++p;
        if (!*t || !sameChar((unsigned char)*p, (unsigned char)*t, ic)) return false;
        ++t, ++p;
        break;
    }
  }
  if (!rec.prefixOnly && *t) return false;
  *matched = int(t - start);
  return true;
}

}  // namespace

int SSGlobStrCmp(SSX*, GlobMatchRec* rec) {
  int matched = 0;
  bool ok = globMatch(rec->text, rec->pattern, *rec, &matched);
  rec->matched = ok ? matched : 0;
  return ok ? 1 : 0;
}
