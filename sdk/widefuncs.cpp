// Wide/multibyte copies and counts for the single-byte build, and the ring of
// conversion buffers that the "one string" conversions hand out.
#include "widefuncs.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kRingSize = 50;

struct Ring {
  std::vector<char> buffers[kRingSize];
  int next = 0;
};

Ring& TheRing() {
  static Ring ring;
  return ring;
}

// Copies at most n characters of a NUL-ended text and ends the result at n as well.
void CopyAtMost(const char* source, char* destination, int n) {
  if (n < 0) n = 0;
  const size_t count = strnlen(source, size_t(n));
  std::memcpy(destination, source, count);
  std::memset(destination + count, 0, size_t(n) - count + 1);
}

char* RingCopy(const char* text, size_t length) {
  char* buffer = get_static_buffer(int(length + 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return buffer;
}

}  // namespace

char* get_static_buffer(int size) {
  Ring& ring = TheRing();
  std::vector<char>& buffer = ring.buffers[ring.next];
  ring.next = (ring.next + 1) % kRingSize;
  const size_t wanted = size > 1 ? size_t(size) : 1;
  if (buffer.size() < wanted) buffer.resize(wanted);
  return buffer.data();
}

int WToMbStr(const char* source, char* destination) {
  std::strcpy(destination, source);
  return int(std::strlen(destination));
}

int MbToWStr(const char* source, char* destination) { return WToMbStr(source, destination); }

int WnToMbStr(const char* source, char* destination, int n) {
  CopyAtMost(source, destination, n);
  return int(std::strlen(destination));
}

int MbnToWStr(const char* source, char* destination, int n) {
  CopyAtMost(source, destination, n);
  return n;
}

char* WToMbOneStr(const char* text) { return RingCopy(text, std::strlen(text)); }
char* MbToWOneStr(const char* text) { return WToMbOneStr(text); }
char* WnToMbOneStr(const char* text, int n) { return RingCopy(text, strnlen(text, n > 0 ? size_t(n) : 0)); }

int external_ascii_to_wide_str(const char* source, char* destination) { return MbToWStr(source, destination); }
int wide_to_external_ascii(const char* source, char* destination) { return WToMbStr(source, destination); }
char* wide_to_external_ascii_one(const char* text) { return WToMbOneStr(text); }

char* WMbstrcat(char* destination, const char* source) {
  if (source) std::strcat(destination, source);
  return destination;
}

char* WMbstrncat(char* destination, const char* source, int n) {
  if (source && n > 0) std::strncat(destination, source, size_t(n));
  return destination;
}

char* MbWstrcat(char* destination, const char* source) { return WMbstrcat(destination, source); }
char* MbWstrncat(char* destination, const char* source, int n) { return WMbstrncat(destination, source, n); }

int WMbstrcmp(const char* a, const char* b) { return std::strcmp(a, b); }
int WMbstrncmp(const char* a, const char* b, int n) { return n > 0 ? std::strncmp(a, b, size_t(n)) : 0; }

char* MbWstrchr(const char* text, int c) { return const_cast<char*>(std::strchr(text, c)); }
int MbCharLen(const char* text) { return int(std::strlen(text)); }
char* MbCharPos(char* position, int n) { return position + n; }

int Wnum_wide_chars(const char*) { return 0; }
int HasWideChars_n(const char*, int) { return 0; }
int MBnum_wide_chars_n(const char*, int) { return 0; }
int is_external_ascii_multi_byte() { return 0; }
int MBeuc2sjis_str(const char*, char*) { return 0; }
int MBsjis2euc_str(const char*, char*) { return 0; }
int MBstrWchr(const char*) { return 1; }
