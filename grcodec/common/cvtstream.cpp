// File and memory streams of a conversion, the BIT6 and HEX text codecs, 8-bit and
// 16-bit text and the keyword index. The memory output grows in steps of 1024 bytes
// and is never shrunk; the encoders write one character at a time through cputc.
#include "cvtstream.h"

#include <cerrno>
#include <algorithm>
#include <cstdarg>
#include <initializer_list>
#include <cstring>
#include <limits>
#include <vector>

#include "gedoc.h"

namespace {

// Carries a conversion's bytes between its stream and the text codecs, with every position and
// carried bit kept in CvtState. The decoders pull characters through getcFn, so they work alike on
// a file and on a memory buffer, and the end of input leaves them as an exception. The encoders
// push characters through cputc, which goes to memory or to the file as kToMemory says. Decoder
// and encoder share bitState, so one state must not run both in the middle of a row. The keyword
// index stands apart and lives in global tables.
constexpr size_t kOutStep = 1024;

[[noreturn]] void endOfInput() { throw CvtEndOfInput{}; }

// White space as isspace has it in the C locale, in which conversions run.
bool blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next character that is not white space, read through the stream.
int nextNonBlank(GE* ge, CvtState* st) {
  int c;
  do c = st->getcFn(ge, st);
  while (blank(c));
  return c;
}

int hexValue(int c) {
  int v = c - 48;
  if (v > 9) v = c - 55;
  return v;
}

}  // namespace

// --- Input ------------------------------------------------------------------------

int cgetc(GE*, CvtState* st) {
  const int c = std::fgetc(st->file);
  if (c == EOF) endOfInput();
  return c;
}

void cungetc(GE*, CvtState* st, int byte) { std::ungetc(byte, st->file); }

char* cfgets(GE*, CvtState* st, char* buffer, int size) { return std::fgets(buffer, size, st->file); }

// Without a size the input ends at a zero byte, so the first call swaps getcFn for bgetcNoSize and
// later reads skip this test. With a size, zero bytes are data.
int bgetc(GE* ge, CvtState* st) {
  if (st->inSize <= 0) {
    st->getcFn = bgetcNoSize;
    return bgetcNoSize(ge, st);
  }
  if (size_t(st->inPos - st->inStart) >= size_t(st->inSize)) endOfInput();
  return int(int8_t(*st->inPos++));
}

int bgetcNoSize(GE*, CvtState* st) {
  if (*st->inPos == 0) endOfInput();
  return int(int8_t(*st->inPos++));
}

// Ignores the byte given and steps back over the last one read; at the start of the buffer it does
// nothing.
void bungetc(GE*, CvtState* st, int) {
  if (st->inPos > st->inStart) st->inPos--;
}

// Copies up to and including a newline, and needs a size of at least 1 for the terminator. Null
// means that nothing was read.
char* bfgets(GE*, CvtState* st, char* buffer, int size) {
  int n = 0;
  buffer[0] = 0;
  while (n < size - 1) {
    if (st->inSize > 0 && size_t(st->inPos - st->inStart) >= size_t(st->inSize)) break;
    const uint8_t c = *st->inPos;
    if (c == 0) break;  // left unread: the next line starts on it
    st->inPos++;
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  buffer[n] = 0;
  return buffer[0] ? buffer : nullptr;
}

// Four characters, each 48 plus six bits, give three bytes: "4SAF" holds 4, 35, 17 and 22 and
// yields 0x12, 0x34 and 0x56. bitState counts the low bits left over from the last character (4,
// then 2, then 0), which wait at the top of bitPending. The marker '.' is 46, below the data
// characters, and resets the group so that the next row starts afresh.
int mailInBit6(GE* ge, CvtState* st) {
  int c = nextNonBlank(ge, st);
  if (c == '.') {
    st->bitState = 0;
    return -1;
  }
  const int v = (c - 48) & 63;
  switch (st->bitState) {
    case 0: {
      // The second character of a group is never a row end.
      const int second = (nextNonBlank(ge, st) - 48) & 63;
      st->bitPending = uint8_t((second & 0x0F) << 4);
      st->bitState = 4;
      return ((v << 2) | (second >> 4)) & 0xFF;
    }
    case 4: {
      const int byte = st->bitPending | (v >> 2);
      st->bitPending = uint8_t((v & 3) << 6);
      st->bitState = 2;
      return byte;
    }
    default:
      st->bitState = 0;
      return (st->bitPending | v) & 0xFF;
  }
}

int mailInHex(GE* ge, CvtState* st) {
  // Raw bytes carry no row end marker, so -1 never comes back from here and the caller has to know
  // the row's length. The mask undoes the sign that bgetc gives.
  if (cvtTest(st, kRawBytes)) return st->getcFn(ge, st) & 0xFF;
  const int c = nextNonBlank(ge, st);
  if (c == '.') return -1;
  const int high = hexValue(c);
  const int low = hexValue(nextNonBlank(ge, st));
  return ((high << 4) & 0xFF) | (low & 0xFF);
}

// --- Output -----------------------------------------------------------------------

FILE* cvtGetFP(GE*, const char* name, const char* mode) {
  if (std::strcmp(name, "stdin") == 0) return stdin;
  if (std::strcmp(name, "stdout") == 0) return stdout;
  return std::fopen(name, mode);
}

int cvtInitOutputStream(GE* ge, CvtState* st, int toMemory) {
  if (toMemory) {
    cvtSet(st, kToMemory);
    st->outStart = static_cast<uint8_t*>(gloc(ge, kOutStep));
    if (!st->outStart) return 1;
    st->outPos = st->outStart;
    st->outEnd = st->outStart + kOutStep;
    return 0;
  }
  st->file = cvtGetFP(ge, st->fileName, "w+");
  return st->file ? 0 : 1;
}

int cvtEndOutput(FILE* f) {
  if (!f) return 1;
  const bool flushed = std::fflush(f) == 0;
  // A flush may succeed after an earlier write failed, and the reason for that failure is no
  // longer known, so EIO stands for it. The value is kept because fclose may overwrite errno.
  const int err = flushed ? EIO : errno;
  const bool ok = flushed && !std::ferror(f);
  if (f != stdout && std::fclose(f) != 0 && ok) return 1;
  if (!ok) errno = err;
  return ok ? 0 : 1;
}

void cvtCloseFile(GE*, CvtState* st) {
  if (st->file) std::fclose(st->file);
  st->file = nullptr;
}

namespace {

// Appends n bytes to the memory output, growing it in steps; 1 when it cannot grow.
int appendToMemory(GE* ge, CvtState* st, const void* bytes, size_t n) {
  // The position is kept as an offset because growing may move the block. With 1000 bytes used of
  // 1024, adding 5000 gives max(2048, 6000), rounded up to 6144.
  const size_t used = size_t(st->outPos - st->outStart);
  size_t room = size_t(st->outEnd - st->outStart);
  if (!st->outStart || used + size_t(n) > room) {
    if (room > std::numeric_limits<size_t>::max() - kOutStep - size_t(n)) return 1;
    // Whole steps, at least doubling: a long document is not copied once a step.
    room = std::max(room * 2, used + n);
    room = (room + kOutStep - 1) / kOutStep * kOutStep;
    auto* grown = static_cast<uint8_t*>(regloc(ge, st->outStart, room));
    if (!grown) return 1;
    st->outStart = grown;
    st->outPos = grown + used;
    st->outEnd = grown + room;
  }
  std::memcpy(st->outPos, bytes, n);
  st->outPos += n;
  return 0;
}

}  // namespace

int CvtBuffputs(GE* ge, CvtState* st, int n) {
  if (n <= 0) return 0;
  return appendToMemory(ge, st, st->scratch, size_t(n));
}

int cvtPutText(GE* ge, CvtState* st, const char* text, size_t n) {
  if (n == 0) return 0;
  // Counted before the write, so a write that fails is counted too; cputc leaves outCount alone.
  st->outCount += int(n);
  if (cvtTest(st, kToMemory)) return appendToMemory(ge, st, text, n) ? -1 : int(n);
  return std::fwrite(text, 1, n, st->file) == n ? int(n) : -1;
}

int cprintf(GE* ge, CvtState* st, const char* format, ...) {
  // Formatted aside first: an argument may point into the scratch buffer itself.
  // Most texts fit the first buffer and are formatted once.
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, and a text of 512 characters or more needs a second pass
  // over the same arguments.
  va_copy(again, args);
  char first[512];
  const int length = std::vsnprintf(first, sizeof first, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return -1;
  }
  std::vector<char> longer;
  const char* formatted = first;
  if (size_t(length) >= sizeof first) {
    longer.resize(size_t(length) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, again);
    formatted = longer.data();
  }
  va_end(again);
  if (length + 1 > st->scratchSize) {
    // Rounds the shortfall up to whole blocks: 600 characters with a scratch size of 256 lack 345
    // bytes, so 2 blocks. CvtBiggerBuffer returns nothing, hence the second look at scratchSize.
    const int blocks = (length + 1 - st->scratchSize + kCvtScratchBlock - 1) / kCvtScratchBlock;
    CvtBiggerBuffer(ge, st, blocks);
    if (length + 1 > st->scratchSize) return -1;
  }
  std::memcpy(st->scratch, formatted, size_t(length) + 1);
  st->outCount += length;
  if (cvtTest(st, kToMemory)) {
    if (CvtBuffputs(ge, st, length)) return -1;
  } else {
    std::fwrite(st->scratch, 1, size_t(length), st->file);
  }
  return length;
}

int cputc(GE* ge, CvtState* st, int byte) {
  if (cvtTest(st, kToMemory)) {
    // This overwrites the first scratch character, so text still needed must not be waiting there.
    st->scratch[0] = char(byte);
    return CvtBuffputs(ge, st, 1) ? -1 : (byte & 0xFF);
  }
  return std::fputc(byte, st->file);
}

// A byte of -1 ends the row, so data must come as 0 to 255 and not sign-extended. bitState counts
// the bits carried over: 0x12 writes '4' and carries 2, 0x34 writes 'S' and carries 4, 0x56 writes
// 'A' and 'F' and carries none. A row end first writes what is still carried.
int mailOutBit6(GE* ge, int byte, int column, CvtState* st) {
  if (byte == -1) {
    int written = 0;
    if (st->bitState != 0) {
      cputc(ge, st, 48 + st->outPending);
      written = 1;
      st->bitState = 0;
      st->outPending = 0;
    }
    // A row end never begins a line.
    if (column == 0 && written == 0) cputc(ge, st, ' ');
    cputc(ge, st, '.');
    return written + 1;
  }
  st->bitState += 2;
  cputc(ge, st, 48 + ((st->outPending | ((byte & 0xFF) >> st->bitState)) & 63));
  st->outPending = uint8_t(((byte & 0xFF) << (6 - st->bitState)) & 63);
  if (st->bitState < 6) return 1;
  cputc(ge, st, 48 + st->outPending);
  st->bitState = 0;
  st->outPending = 0;
  return 2;
}

int mailOutHex(GE* ge, int byte, int, CvtState* st) {
  if (cvtTest(st, kRawBytes)) {
    cputc(ge, st, byte == -1 ? 255 : byte);
    return 1;
  }
  if (byte == -1) {
    cputc(ge, st, '.');
    return 1;
  }
  for (int nibble : {(byte >> 4) & 15, byte & 15}) cputc(ge, st, nibble + 48 + (nibble > 9 ? 7 : 0));
  return 2;
}

// --- Text -------------------------------------------------------------------------

int CvtMbToWStr(GE*, const char* text, uint16_t* out) {
  // Widens without the sign: 0xE9 becomes 0x00E9, where tx_ch gives 0xFFE9.
  int n = 0;
  for (; text[n]; n++) out[n] = uint8_t(text[n]);
  out[n] = 0;
  return n;
}

int MultiToWideStr(GE* ge, const char* text, uint16_t* out) { return CvtMbToWStr(ge, text, out); }

void CvtWStrToMb(GE*, const uint16_t* text, char* out) {
  int n = 0;
  for (; text[n]; n++) out[n] = char(text[n] & 0xFF);
  out[n] = 0;
}

void WideToMultiStr(GE* ge, const uint16_t* text, char* out) { CvtWStrToMb(ge, text, out); }

uint16_t* tx_ch(uint16_t* out, const char* text) {
  int n = 0;
  for (; text[n]; n++) out[n] = uint16_t(int16_t(int8_t(text[n])));
  out[n] = 0;
  return out;
}

int tx_strlen(const uint16_t* text) {
  int n = 0;
  while (text[n]) n++;
  return n;
}

int tx_strcmp(const uint16_t* a, const uint16_t* b) {
  if (a == b) return 0;
  for (;; a++, b++) {
    if (*a != *b) return int(*a) - int(*b);
    if (!*a) return 0;
  }
}

// Unlike strncmp it does not stop at a zero, so both texts must have n readable characters.
int tx_strncmp(const uint16_t* a, const uint16_t* b, int n) {
  for (int i = 0; i < n; i++)
    if (a[i] != b[i]) return int(a[i]) - int(b[i]);
  return 0;
}

int tx_strneq(GE*, const uint16_t* a, const uint16_t* b, int n) { return n <= 0 || tx_strncmp(a, b, n) == 0; }

uint16_t* tx_strcpy(uint16_t* out, const uint16_t* source) {
  int i = 0;
  do out[i] = source[i];
  while (source[i++]);
  return out;
}

uint16_t* tx_strncpy(uint16_t* out, const uint16_t* source, int n) {
  // Copies n characters even past a zero in the source, so the source must hold n of them and the
  // output n + 1.
  for (int i = 0; i < n; i++) out[i] = source[i];
  out[n > 0 ? n : 0] = 0;
  return out;
}

uint16_t* tx_strcat(uint16_t* out, const uint16_t* source) {
  tx_strcpy(out + tx_strlen(out), source);
  return out;
}

uint16_t* tx_strncat(uint16_t* out, const uint16_t* source, int n) {
  tx_strncpy(out + tx_strlen(out), source, n);
  return out;
}

// --- Keyword index ----------------------------------------------------------------

int TokPointers[26];

namespace {
bool tokMarks[kTokCount];
}  // namespace

// The mark is cut off in place, so the keyword strings must be writable, and it is remembered in
// tokMarks. A second run finds nothing to cut and leaves tokMarks as it is, which lets tokMarked
// call this each time.
void InitTokens() {
  for (int i = 0; tok[i]; i++) {
    const size_t n = std::strlen(tok[i]);
    if (n > 1 && tok[i][n - 1] == '!') {
      tok[i][n - 1] = 0;
      if (i < kTokCount) tokMarks[i] = true;
    }
  }
  for (int& p : TokPointers) p = -1;
  for (int i = 0; tok[i]; i++) {
    // Keywords with the same initial must stand together; if a letter came up again further on,
    // its later run would replace the first index.
    const int letter = tok[i][0] - 'A';
    if ((i == 0 || tok[i][0] != tok[i - 1][0]) && letter >= 0 && letter < 26) TokPointers[letter] = i;
  }
}

bool tokMarked(int index) {
  InitTokens();
  return index >= 0 && index < kTokCount && tokMarks[index];
}
