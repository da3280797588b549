// The suite document header and trailer lines, and the 7-bit escapes of the suite's
// text formats. Header parsing looks only at the first 80 characters of a line, kept
// in one module buffer that cText points into; the escape writers never let their
// count reach the caller's size, so the terminator always fits.
#include "afileinfo.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Kind words in table order; codes without a word are written as "BINARY".
struct DocKind {
  const char* word;
  int32_t code;
};
constexpr DocKind kDocKinds[] = {
    {"RIVAD", A_DOC_RIVAD},
    {"GRAPHICS", A_DOC_GRAPHICS},
    {"SPREADSHEETS", A_DOC_SPREADSHEETS},
    {"MACROS", A_DOC_MACROS},
    {"RASTER", A_DOC_RASTER},
    {"EQUATIONS", A_DOC_EQUATIONS},
    {"ASCII", A_DOC_ASCII},
    {"KELARRAY", A_DOC_KELARRAY},
    {"QUERYDATA", A_DOC_QUERYDATA},
    {"BUILDER", A_DOC_BUILDER},
    {"OBJCLASS", A_DOC_OBJCLASS},
    {"BUILDER-DISTRIBUTION", A_DOC_BUILDER_DISTRIBUTION},
    {"KELTABLE", A_DOC_KELTABLE},
    {"BUILDER-TURBO", A_DOC_BUILDER_TURBO},
    {"HEX", A_DOC_HEX},
    {"MENUBAR", A_DOC_MENUBAR},
};

// The first word of a revision-2 document: its signature line predates the
// *BEGIN header and carries the kind as its third word.
constexpr char kRev2Signature[] = "2278791755874641370";

constexpr int kHeaderWindow = 80;
constexpr int kMaxHeaderLine = 79;  // the writer keeps C within this
constexpr char kEncryptedItem[] = " ENCRYPTED=ON";

// The copy of the last header parsed; cText points into it.
char headerCopy[kHeaderWindow + 1];

bool isWordBreak(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Splits the buffer into words in place, as the C library's word splitter does
// (runs of separators count as one, no empty words), without its hidden state.
int splitWords(char* text, char** words, int maxWords) {
  int count = 0;
  char* p = text;
  while (count < maxWords) {
    while (*p && isWordBreak(*p)) ++p;
    if (!*p) break;
    words[count++] = p;
    while (*p && !isWordBreak(*p)) ++p;
    if (!*p) break;
    *p++ = '\0';
  }
  return count;
}

// Leading decimal digits after an optional sign, as atoi reads them, clamped to
// the 32-bit range instead of overflowing.
int32_t readNumber(const char* s) {
  bool negative = false;
  if (*s == '-' || *s == '+') negative = (*s++ == '-');
  long long v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    if (v > INT_MAX) v = INT64_C(1) + INT_MAX;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return int32_t(v);
}

void readVersionItem(const char* value, AFileInfo* info) {
  info->version = readNumber(value);
  const char* second = std::strchr(value, '/');
  info->minVersion = second ? readNumber(second + 1) : info->version;
  const char* third = second ? std::strchr(second + 1, '/') : nullptr;
  info->writerVersion = third ? readNumber(third + 1) : info->version;
}

int32_t kindFromWord(const char* word) {
  for (const DocKind& k : kDocKinds)
    if (std::strcmp(k.word, word) == 0) return k.code;
  return A_DOC_UNKNOWN;
}

int32_t kindFromRev2Word(const char* word) {
  if (std::strcmp(word, "2") == 0) return A_DOC_SPREADSHEETS;
  if (std::strcmp(word, "5") == 0) return A_DOC_GRAPHICS;
  if (std::strcmp(word, "6") == 0) return A_DOC_RIVAD;
  if (std::strcmp(word, "8") == 0) return A_DOC_MACROS;
  return A_DOC_UNKNOWN;
}

// Appends formatted text at *len within an area of A_HEADER_LINE_SIZE bytes.
template <typename... Args>
void appendTo(char* out, int* len, const char* format, Args... args) {
  int room = A_HEADER_LINE_SIZE - *len;
  if (room <= 0) return;
  int n = std::snprintf(out + *len, size_t(room), format, args...);
  if (n > 0) *len += n < room ? n : room - 1;
}

// One character of the escaped form into item; returns its length. Units above
// 255 (16-bit text only) keep all 16 bits in the three-character form, where a
// double quote is written as a grave accent. Units whose top six bits would make
// the first character a caret (0xF800 to 0xFBFF) cannot be told from a doubled
// caret and fall back to the two-letter form of their low byte.
int escapeItem(unsigned u, bool newlineEscaped, char* item) {
  if (u == '^') {
    item[0] = item[1] = '^';
    return 2;
  }
  if ((u >= 32 && u <= 127) || (u == '\n' && !newlineEscaped)) {
    item[0] = char(u);
    return 1;
  }
  unsigned x = u >> 10;
  item[0] = '^';
  if (u > 255 && x != '^' - 32) {
    auto tripleChar = [](unsigned v) { return v == '"' - 32 ? '`' : char(v + 32); };
    item[1] = tripleChar(x);
    item[2] = tripleChar((u >> 5) & 31);
    item[3] = tripleChar(u & 31);
    return 4;
  }
  item[1] = char('a' + ((u >> 4) & 15));
  item[2] = char('a' + (u & 15));
  return 3;
}

// The characters that stand for themselves: printable ones but the caret, and a
// newline unless it is escaped.
constexpr auto kStandsForItself = [] {
  std::array<std::array<bool, 256>, 2> t{};
  for (unsigned u = 32; u <= 127; ++u) t[0][u] = t[1][u] = u != '^';
  t[0]['\n'] = true;
  return t;
}();

// The end of the run of units from i that stand for themselves, at most up to end.
template <typename Unit>
size_t plainRunEnd(const Unit* in, size_t i, size_t end, bool newlineEscaped) {
  const bool* plain = kStandsForItself[newlineEscaped ? 1 : 0].data();
  size_t j = i;
  while (j < end && unsigned(in[j]) < 256 && plain[unsigned(in[j])]) ++j;
  return j;
}

// The escaping of the 8-bit and 16-bit writers over the first `length` units. An
// item that would bring the count to the size is not written, so the terminator
// always fits; escaping off copies each unit's low byte.
template <typename Unit>
int escapeUnits(const Unit* in, size_t length, char* out, int size, const int32_t* flag,
                bool newlineEscaped) {
  if (size <= 0) return 0;
  bool escapes = !(flag && *flag == 0);
  int count = 0;
  const bool* plain = kStandsForItself[newlineEscaped ? 1 : 0].data();
  auto standsForItself = [plain](unsigned u) { return u < 256 && plain[u]; };
  for (size_t i = 0; i < length; ++i) {
    if (escapes) {
      // A run of characters that stand for themselves goes straight across, as
      // far as the terminator still fits after it.
      size_t end = std::min(length, i + size_t(size - 1 - count));
      size_t j = plainRunEnd(in, i, end, newlineEscaped);
      if constexpr (sizeof(Unit) == 1) {
        std::memcpy(out + count, in + i, j - i);
      } else {
        for (size_t k = i; k < j; ++k) out[count + int(k - i)] = char(in[k]);
      }
      count += int(j - i);
      i = j;
      if (i >= length) break;
      if (standsForItself(in[i])) break;  // no room left for it
    }
    unsigned u = in[i];
    char item[4];
    int itemLength = 1;
    if (escapes)
      itemLength = escapeItem(u, newlineEscaped, item);
    else
      item[0] = char(u & 0xFF);
    if (count + itemLength >= size) break;
    std::memcpy(out + count, item, size_t(itemLength));
    count += itemLength;
  }
  out[count] = '\0';
  return count;
}

int escapeBytes(const char* in, size_t length, char* out, int size, const int32_t* flag,
                int newlineSwitch) {
  return escapeUnits(reinterpret_cast<const unsigned char*>(in), length, out, size, flag,
                     newlineSwitch != 0);
}

bool isLetterDigit(char c) { return c >= 'a' && c <= 'p'; }
bool isTriple(char c) { return c >= 32 && c <= 96; }
int tripleValue(char c) { return (c == '`' ? '"' : c) - 32; }

// Decodes one escape at in[0] == '^' into *value; returns the characters used, or 0
// when the caret is a plain character.
template <typename Unit>
int decodeEscape(const char* in, Unit* value, bool wide) {
  if (in[1] == '^') {
    *value = '^';
    return 2;
  }
  if (isLetterDigit(in[1])) {
    if (!isLetterDigit(in[2])) return 0;
    *value = Unit((in[1] - 'a') * 16 + (in[2] - 'a'));
    return 3;
  }
  if (isTriple(in[1]) && isTriple(in[2]) && isTriple(in[3])) {
    int x = tripleValue(in[1]), y = tripleValue(in[2]), z = tripleValue(in[3]);
    *value = wide ? Unit(x * 1024 | y * 32 | z) : Unit((y * 32 | z | 128) % 256);
    return 4;
  }
  return 0;
}

template <typename Unit>
int restore(const char* in, Unit* out, int size, bool escapes) {
  if (size <= 0) return 0;
  int count = 0;
  if constexpr (sizeof(Unit) == 1) {
    // Bytes: the text up to the next caret goes across whole.
    while (escapes && *in && count < size - 1) {
      size_t run = std::min(std::strcspn(in, "^"), size_t(size - 1 - count));
      std::memcpy(out + count, in, run);
      count += int(run);
      in += run;
      if (!*in || count >= size - 1) break;
      Unit value = '^';
      int n = decodeEscape(in, &value, false);
      out[count++] = value;
      in += n ? n : 1;
    }
  }
  while (*in && count < size - 1) {
    Unit value = Unit(static_cast<unsigned char>(*in));
    int used = 1;
    if (escapes && *in == '^') {
      int n = decodeEscape(in, &value, sizeof(Unit) > 1);
      if (n) used = n;
    }
    out[count++] = value;
    in += used;
  }
  out[count] = 0;
  return count;
}

template <typename Unit>
void encodeQuoted(Unit* out, const Unit* in) {
  for (; *in; ++in) {
    if (*in == '\\' || *in == '"') {
      *out++ = '\\';
      *out++ = *in;
    } else if (*in == '\n') {
      *out++ = '\\';
      *out++ = 'n';
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

template <typename Unit>
void decodeQuoted(Unit* text) {
  Unit* out = text;
  for (const Unit* in = text; *in; ++in) {
    if (*in == '\\') {
      ++in;
      if (!*in) break;  // a backslash at the very end ends the text
      *out++ = *in == 'n' ? Unit('\n') : *in;
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

}  // namespace

int AGetCurrentVersion() { return A_CURRENT_VERSION; }

int AGetDefaultFileInfo(AFileInfo* info) {
  info->encoding = 1;
  info->version = A_CURRENT_VERSION;
  info->writerVersion = A_CURRENT_VERSION;
  info->minVersion = 320;
  info->docType = A_DOC_UNKNOWN;
  info->cText = nullptr;
  info->encrypted = 0;
  return A_CURRENT_VERSION;
}

int AFileInfoFromHeader(const char* line, AFileInfo* info) {
  AGetDefaultFileInfo(info);
  info->encoding = 0;
  if (!line) return A_HDR_NONE;
  std::strncpy(headerCopy, line, kHeaderWindow);
  headerCopy[kHeaderWindow] = '\0';

  // First word, kind word and at most four items; anything after is ignored.
  char* words[6];
  int count = splitWords(headerCopy, words, 6);
  if (count == 0) return A_HDR_NONE;

  if (std::strncmp(words[0], kRev2Signature, sizeof kRev2Signature - 1) == 0) {
    info->version = info->writerVersion = info->minVersion = 210;
    if (count >= 3) info->docType = kindFromRev2Word(words[2]);
    return 0;
  }
  if (std::strcmp(words[0], "*START") != 0 && std::strcmp(words[0], "*BEGIN") != 0)
    return words[0][0] == '*' ? A_HDR_STARLINE : A_HDR_NONE;

  if (count >= 2) info->docType = kindFromWord(words[1]);
  for (int i = 2; i < count; ++i) {
    char* eq = std::strchr(words[i], '=');
    if (!eq || !eq[1]) continue;
    *eq = '\0';
    const char* key = words[i];
    const char* value = eq + 1;
    if (std::strcmp(key, "C") == 0)
      info->cText = value;
    else if (std::strcmp(key, "ENCODING") == 0)
      info->encoding = std::strcmp(value, "7BIT") == 0;
    else if (std::strcmp(key, "ENCRYPTED") == 0)
      info->encrypted = std::strcmp(value, "ON") == 0;
    else if (std::strcmp(key, "VERSION") == 0)
      readVersionItem(value, info);
  }
  return info->minVersion > A_CURRENT_VERSION ? A_HDR_NEWER : 0;
}

void AFileHeaderFromInfo(const AFileInfo* info, char* out) {
  int len = 0;
  out[0] = '\0';
  appendTo(out, &len, "*BEGIN %s VERSION=%d/%d", ADocTypeTokFromCode(info->docType),
           int(info->version), int(info->minVersion));
  if (info->writerVersion != 0 && info->writerVersion != info->version)
    appendTo(out, &len, "/%d", int(info->writerVersion));
  appendTo(out, &len, info->encoding ? " ENCODING=7BIT" : " ENCODING=NONE");
  // A long C item is dropped rather than carrying the line past 79 characters.
  if (info->cText && len + 3 + int(std::strlen(info->cText)) <= kMaxHeaderLine)
    appendTo(out, &len, " %s=%s", "C", info->cText);
  if (info->encrypted) appendTo(out, &len, " %s=%s", "ENCRYPTED", "ON");
}

void AFileHeaderFromInfoV3(const AFileInfo* info, char* out) {
  int len = 0;
  out[0] = '\0';
  appendTo(out, &len, "*START %s VERSION=311/300/%d%s", ADocTypeTokFromCode(info->docType),
           int(info->version), info->encoding ? " ENCODING=7BIT" : " ENCODING=NONE");
}

char* AFileEnderFromInfo(const AFileInfo* info, char* out) {
  int len = 0;
  out[0] = '\0';
  appendTo(out, &len, "*END %s", ADocTypeTokFromCode(info->docType));
  return out;
}

const char* ADocTypeTokFromCode(int code) {
  for (const DocKind& k : kDocKinds)
    if (k.code == code) return k.word;
  return "BINARY";
}

int ADocIsCurRev(const char* path) {
  if (!path) return 0;
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char line[4090];
  bool ok = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  AFileInfo info;
  return ok && AFileInfoFromHeader(line, &info) == 0 && info.version == A_CURRENT_VERSION;
}

int AFileValidateHeaders(const char* buffer, int length) {
  if (!buffer || length <= 0) return 0;
  const char* nl = static_cast<const char*>(std::memchr(buffer, '\n', size_t(length)));
  if (!nl) return 0;
  int first = int(nl - buffer);

  // The parser looks at 80 characters at most; copy no more than the line.
  char header[kHeaderWindow + 1];
  int headerLength = first + 1 < kHeaderWindow ? first + 1 : kHeaderWindow;
  std::memcpy(header, buffer, size_t(headerLength));
  header[headerLength] = '\0';
  AFileInfo info;
  if (AFileInfoFromHeader(header, &info) != 0) return 0;

  char trailer[A_HEADER_LINE_SIZE];
  AFileEnderFromInfo(&info, trailer);
  int n = int(std::strlen(trailer));
  for (int p = length - 1; p > first; --p) {
    if (buffer[p] == '\n' && p + 1 + n <= length &&
        std::memcmp(buffer + p + 1, trailer, size_t(n)) == 0)
      return 1;
  }
  return 0;
}

void AFileGetBuffer(const char* buffer, int length, const char** bodyStart, int* bodyLength) {
  *bodyStart = buffer;
  *bodyLength = length;
  if (!buffer || length <= 0) return;
  const char* nl = static_cast<const char*>(std::memchr(buffer, '\n', size_t(length)));
  if (!nl) return;
  int i = int(nl - buffer);
  *bodyStart = nl + 1;
  // A header with nothing after its newline has an empty body, never a negative one.
  *bodyLength = length - i - 2 > 0 ? length - i - 2 : 0;
}

void KvOverrideEncryptionHeader(char* buffer, int length) {
  if (!buffer || length <= 0) return;
  const int itemLength = int(sizeof kEncryptedItem - 1);
  int window = length < kHeaderWindow ? length : kHeaderWindow;
  for (int p = 0; p < window && p + itemLength <= length; ++p) {
    if (std::memcmp(buffer + p, kEncryptedItem, size_t(itemLength)) == 0) {
      // Blank the item itself: the line keeps its length and its newline.
      std::memset(buffer + p, ' ', size_t(itemLength));
      return;
    }
  }
}

int NormalizeOut(const char* in, char* out, int size, const int32_t* flag) {
  return KvNormalizeOut(in, out, size, flag, 0);
}

int NormalizeOutItem(char c, char* item, const int32_t* flag) {
  if (flag && *flag == 0) {
    item[0] = c;
    return 1;
  }
  return escapeItem(static_cast<unsigned char>(c), false, item);
}

int KvNormalizeOut(const char* in, char* out, int size, const int32_t* flag, int newlineSwitch) {
  return escapeBytes(in, std::strlen(in), out, size, flag, newlineSwitch);
}

int FileNormalizeOut(const char* in, char* out, int size, const int32_t* flag, int newlineSwitch) {
  size_t length = std::strlen(in);
  if (length == 0 || in[length - 1] != '\n')
    return escapeBytes(in, length, out, size, flag, newlineSwitch);
  if (size < 2) return escapeBytes(in, 0, out, size, flag, newlineSwitch);
  // Keep room for the newline put back after the escaped line.
  int count = escapeBytes(in, length - 1, out, size - 1, flag, newlineSwitch);
  out[count++] = '\n';
  out[count] = '\0';
  return count;
}

int NormalizeOut16(const uint16_t* in, char* out, int size, const int32_t* flag) {
  size_t length = 0;
  while (in[length]) ++length;
  return escapeUnits(in, length, out, size, flag, false);
}

int NormalizeIn(const char* in, char* out, int size, const int32_t* flag) {
  return restore(in, out, size, !flag || *flag != 0);
}

int NormalizeIn16(const char* in, uint16_t* out, int size, const int32_t* flag) {
  return restore(in, out, size, flag && *flag != 0);
}

void encodeMBText(char* out, const char* in) { encodeQuoted(out, in); }
void decodeMBText(char* text) { decodeQuoted(text); }
void encodeWText(uint16_t* out, const uint16_t* in) { encodeQuoted(out, in); }
void decodeWText(uint16_t* text) { decodeQuoted(text); }
