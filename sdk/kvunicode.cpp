// The Unicode -> suite character table and the conversions built on it. The table
// file is outside input: it is read line by line with a fixed buffer, so lines of
// any length, binary garbage and huge files cost no more than their reading.
#include "kvunicode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>

#include "kvvalue.h"

char* RuveUserDir = nullptr;
char* RuveCustomDir = nullptr;

namespace {

constexpr const char* kTableFile = "UnicodeTo8Bit.dat";
constexpr unsigned kTableSize = 0x10000;

enum class Load { NotTried, Loaded, Failed };

struct Table {
  Load state = Load::NotTried;
  unsigned char codes[kTableSize] = {};
};

Table& TheTable() {
  static Table table;
  return table;
}

// A hex number as "%x" reads it (spaces, a sign and "0x" allowed); false when the
// text holds none. Out-of-range values come back as ULONG_MAX, which no check passes.
bool ReadHex(const char*& p, unsigned long& value) {
  char* end;
  errno = 0;
  value = std::strtoul(p, &end, 16);
  if (end == p) return false;
  if (errno == ERANGE) value = ~0UL;
  p = end;
  return true;
}

void ParseLine(const char* line, unsigned char* table) {
  if (line[0] == '#') return;
  unsigned long code, character;
  const char* p = line;
  if (!ReadHex(p, code) || !ReadHex(p, character)) return;
  if (code >= kTableSize || character > 255) return;
  if (table[code] == 0) table[code] = (unsigned char)character;
}

bool LoadFrom(const char* dir, unsigned char* table) {
  return dir && KvReadUnicodeTable((std::string(dir) + "/" + kTableFile).c_str(), table);
}

struct Replacement {
  unsigned code;
  const char* text;
  int kind;
};

// Punctuation that the 8-bit set lacks, spelt with what it has. Kind 2 marks
// characters of the symbol font.
constexpr Replacement kReplacements[] = {
    {710, "^", 1},   {732, "~", 1},    {8213, "~", 1},   {8211, "-", 1},   {8212, "--", 1},
    {8216, "`", 1},  {8217, "'", 1},   {8218, ",", 1},   {8220, "``", 1},  {8221, "''", 1},
    {8222, ",,", 1}, {8226, ".", 2},   {8230, "...", 1}, {8249, "<", 1},   {8250, ">", 1},
    {8364, "\x80", 1}, {8482, "\xd4", 2},
};

// The length of the UTF-8 sequence that starts at p, or 0 when p does not start
// a well-formed one (a bad lead byte or a missing continuation byte).
size_t Utf8SequenceLength(const unsigned char* p) {
  size_t n;
  if (p[0] < 0x80) return 1;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) n = 2;
  else if (p[0] >= 0xE0 && p[0] <= 0xEF) n = 3;
  else if (p[0] >= 0xF0 && p[0] <= 0xF4) n = 4;
  else return 0;
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

bool KvReadUnicodeTable(const char* path, unsigned char* table) {
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  // Only a line's beginning can hold the two numbers; the rest of a longer line is
  // skipped without being kept.
  char line[256];
  bool inLine = false;  // inside the remainder of a line already parsed
  while (std::fgets(line, sizeof line, file)) {
    const bool complete = std::strchr(line, '\n') != nullptr || std::feof(file);
    if (!inLine) ParseLine(line, table);
    inLine = !complete;
  }
  std::fclose(file);
  return true;
}

unsigned char MBunicodeTo8bit_char(unsigned int code) {
  Table& table = TheTable();
  if (table.state == Load::NotTried)
    table.state = LoadFrom(RuveUserDir, table.codes) || LoadFrom(RuveCustomDir, table.codes) ? Load::Loaded
                                                                                               : Load::Failed;
  return table.state == Load::Loaded ? table.codes[code & 0xFFFF] : 0;
}

void MBunicode2kv(unsigned int code, char** text, int* kind, int* length) {
  char* out = static_cast<char*>(KvMalloc(4));
  std::strcpy(out, "?");
  *kind = 0;
  if (unsigned char c = MBunicodeTo8bit_char(code)) {
    out[0] = char(c);
    *kind = 1;
  } else {
    for (const Replacement& r : kReplacements)
      if (r.code == code) {
        std::strcpy(out, r.text);
        *kind = r.kind;
        break;
      }
  }
  *text = out;
  *length = int(std::strlen(out));
}

int MButf2sjis(const char* source, char* destination) {
  static iconv_t converter = iconv_open("SHIFT_JIS", "UTF-8");
  const unsigned char* in = reinterpret_cast<const unsigned char*>(source);
  char* out = destination;
  while (*in) {
    const size_t n = Utf8SequenceLength(in);
    if (n == 0) {  // a stray byte: one "?" and resynchronise on the next byte
      *out++ = '?';
      ++in;
      continue;
    }
    // Convert one character at a time and keep its code only when it is no longer
    // than its UTF-8 form, which bounds the result by the source.
    char code[8];
    char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(in));
    size_t inLeft = n;
    char* codePtr = code;
    size_t codeLeft = sizeof code;
    const bool converted = converter != iconv_t(-1) &&
                           iconv(converter, &inPtr, &inLeft, &codePtr, &codeLeft) != size_t(-1) && inLeft == 0;
    const size_t codeLength = size_t(codePtr - code);
    if (converted && codeLength > 0 && codeLength <= n) {
      std::memcpy(out, code, codeLength);
      out += codeLength;
    } else {
      *out++ = '?';
    }
    in += n;
  }
  *out = '\0';
  return int(out - destination);
}

int KvUnicodeStrToMbStr(const uint16_t* source, int n, char* destination) {
  for (int i = 0; i < n; ++i) destination[i] = char(source[i] & 0xFF);
  return n;
}

int KvMbStrToUnicodeStr(const char* source, int n, uint16_t* destination) {
  for (int i = 0; i < n; ++i) destination[i] = (unsigned char)source[i];
  return n;
}
