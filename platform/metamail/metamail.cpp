#include "metamail.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineBytes = 54;  // 72 characters of base64
constexpr size_t kLinesPerBlock = 1024;
constexpr size_t kBlockBytes = kLineBytes * kLinesPerBlock;

// Encodes the full groups of three in src[0, n) (n a multiple of 3) into dst.
char* EncodeGroups(const unsigned char* src, size_t n, char* dst) {
  for (size_t i = 0; i < n; i += 3) {
    unsigned v = unsigned(src[i]) << 16 | unsigned(src[i + 1]) << 8 | src[i + 2];
    dst[0] = kAlphabet[v >> 18];
    dst[1] = kAlphabet[(v >> 12) & 63];
    dst[2] = kAlphabet[(v >> 6) & 63];
    dst[3] = kAlphabet[v & 63];
    dst += 4;
  }
  return dst;
}

// Encodes n bytes (n below kLineBytes for the last line, else whole lines) with
// line ends after every 72 characters and after the last partial line.
char* EncodeLines(const unsigned char* src, size_t n, char* dst) {
  while (n >= kLineBytes) {
    dst = EncodeGroups(src, kLineBytes, dst);
    *dst++ = '\n';
    src += kLineBytes;
    n -= kLineBytes;
  }
  if (n == 0) return dst;
  size_t whole = n - n % 3;
  dst = EncodeGroups(src, whole, dst);
  if (size_t rest = n - whole) {
    unsigned v = unsigned(src[whole]) << 16 | (rest == 2 ? unsigned(src[whole + 1]) << 8 : 0u);
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *dst++ = '=';
  }
  *dst++ = '\n';
  return dst;
}

// Reads up to room bytes into dst; with portable, an LF is stored as CR LF (and
// counts two against the room). Returns the bytes stored, 0 at end of input.
size_t ReadInput(FILE* in, unsigned char* dst, size_t room, bool portable) {
  if (!portable) return std::fread(dst, 1, room, in);
  size_t n = 0;
  int c;
  while (n + 1 < room && (c = getc_unlocked(in)) != EOF) {
    if (c == '\n') dst[n++] = '\r';
    dst[n++] = static_cast<unsigned char>(c);
  }
  return n;
}

}  // namespace

int to64(FILE* in, FILE* out, int portable) {
  // Input is gathered into whole lines; what is left of a block waits for the next.
  std::vector<unsigned char> input(kBlockBytes + kLineBytes);
  std::vector<char> output((kBlockBytes / kLineBytes + 2) * 73);
  size_t held = 0;
  for (;;) {
    size_t got = ReadInput(in, input.data() + held, kBlockBytes - held, portable != 0);
    held += got;
    bool atEnd = got == 0;
    size_t now = atEnd ? held : held - held % kLineBytes;
    char* end = EncodeLines(input.data(), now, output.data());
    size_t length = size_t(end - output.data());
    if (length && std::fwrite(output.data(), 1, length, out) != length) return -1;
    std::memmove(input.data(), input.data() + now, held - now);
    held -= now;
    if (atEnd) break;
  }
  if (std::ferror(in)) return -1;
  return std::fflush(out) == 0 ? 0 : -1;
}

int toqp(FILE* in, FILE* out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  constexpr int kMaxLine = 76;
  int column = 0;
  int c = getc_unlocked(in);
  while (c != EOF) {
    int next = getc_unlocked(in);
    if (c == '\n') {
      putc_unlocked('\n', out);
      column = 0;
    } else {
      bool endsLine = next == '\n' || next == EOF;
      bool plain = (c >= 33 && c <= 126 && c != '=') || (c == ' ' && !endsLine);
      int width = plain ? 1 : 3;
      // Keep room for the soft break unless this character ends the line anyway.
      int limit = endsLine ? kMaxLine : kMaxLine - 1;
      if (column + width > limit) {
        std::fputs("=\n", out);
        column = 0;
      }
      if (plain) {
        putc_unlocked(c, out);
      } else {
        putc_unlocked('=', out);
        putc_unlocked(kHex[(c >> 4) & 15], out);
        putc_unlocked(kHex[c & 15], out);
      }
      column += width;
    }
    c = next;
  }
  if (std::ferror(in) || std::ferror(out)) return -1;
  return std::fflush(out) == 0 ? 0 : -1;
}
