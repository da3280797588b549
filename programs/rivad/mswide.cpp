// msworddoc's 16-bit text routines.
#include "mswide.h"

#include <cerrno>
#include <cstring>

// Copies text between bytes and 16-bit units by plain value, and handles zero-terminated strings
// of such units. The two code page conversions check their arguments, cap the length with takes
// and leave the copying to sbstowcs and wcstosbs. Those copy a zero before stopping but leave it
// out of the count, so a count below the cap tells the caller that a terminator was written.
int sbstowcs(MswChar* out, const char* bytes, int count) {
  if (!bytes) return 0;
  if (!out) return static_cast<int>(std::strlen(bytes));
  for (int i = 0; i < count; ++i) {
    // Going through unsigned char keeps byte 0xE9 at 233; a signed char would widen to 0xFFE9.
    out[i] = static_cast<unsigned char>(bytes[i]);
    if (!bytes[i]) return i;
  }
  return count;
}

int wcstosbs(char* out, const MswChar* wide, int count) {
  if (!wide) return 0;
  if (!out) return MswWcslen(wide);
  for (int i = 0; i < count; ++i) {
    // Tested before the store, so the units ahead of the failing one are already in out.
    if (wide[i] >= 256) {
      errno = EILSEQ;
      return -1;
    }
    out[i] = static_cast<char>(wide[i]);
    if (!wide[i]) return i;
  }
  return count;
}

int MswWcslen(const MswChar* s) {
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}

MswChar* MswWcscpy(MswChar* out, const MswChar* s) {
  int i = 0;
  for (; s[i]; ++i) out[i] = s[i];
  out[i] = 0;
  return out;
}

MswChar* MswWcscat(MswChar* out, const MswChar* s) {
  MswWcscpy(out + MswWcslen(out), s);
  return out;
}

int MswWcscmp(const MswChar* a, const MswChar* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (!*a) return 0;
  }
}

const MswChar* MswWcschr(const MswChar* s, MswChar c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}

MswChar* MswWcsncpy(MswChar* out, const MswChar* s, int count) {
  int i = 0;
  for (; i < count && s[i]; ++i) out[i] = s[i];
  for (; i < count; ++i) out[i] = 0;
  return out;
}

namespace {

bool knownCodePage(int codePage) { return codePage == 0 || codePage == 1252; }

// The number of units the conversion takes: a source length of -1 or one over the
// target size is cut to the target size.
int takes(int sourceLength, int targetSize) {
  return sourceLength == -1 || sourceLength > targetSize ? targetSize : sourceLength;
}

}  // namespace

int WideCharToMultiByte(int codePage, int, const MswChar* source, int sourceLength, char* target, int targetSize,
                        const char*, int* usedDefault) {
  if (usedDefault) *usedDefault = 0;
  if (!knownCodePage(codePage) || !source) return 0;
  if (targetSize == 0) return sourceLength == -1 ? MswWcslen(source) + 1 : sourceLength;
  const int n = takes(sourceLength, targetSize);
  const int copied = wcstosbs(target, source, n);
  if (copied < 0) return -1;
  // For "abc" with length -1, a target of 10 gives 3 + 1 = 4, while a target of 3 gives 3 and no
  // terminator.
  return copied < n ? copied + 1 : copied;
}

int MultiByteToWideChar(int codePage, int, const char* source, int sourceLength, MswChar* target, int targetSize) {
  if (!knownCodePage(codePage) || !source) return 0;
  if (targetSize == 0) return sourceLength == -1 ? static_cast<int>(std::strlen(source)) + 1 : sourceLength;
  const int n = takes(sourceLength, targetSize);
  const int copied = sbstowcs(target, source, n);
  return copied < n ? copied + 1 : copied;
}
