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
    {8222, ",,", 1}, {8226, "\xb7", 2},   {8230, "...", 1}, {8249, "<", 1},   {8250, ">", 1},
    {8364, "\x80", 1}, {8482, "\xd4", 2},
};

// The symbol face's characters that are not the ASCII character of their code: its
// Greek letters, operators and arrows below 128 (code, code point), and its
// upper half from 160 on, a no-break space and then 0 where the face has nothing a
// reader shows.
struct SymbolLow {
  unsigned char code;
  uint16_t unicode;
};
constexpr SymbolLow kSymbolLow[] = {
    {0x22, 0x2200}, {0x24, 0x2203}, {0x27, 0x220B}, {0x2A, 0x2217}, {0x2D, 0x2212}, {0x40, 0x2245}, {0x41, 0x0391},
    {0x42, 0x0392}, {0x43, 0x03A7}, {0x44, 0x0394}, {0x45, 0x0395}, {0x46, 0x03A6}, {0x47, 0x0393}, {0x48, 0x0397},
    {0x49, 0x0399}, {0x4A, 0x03D1}, {0x4B, 0x039A}, {0x4C, 0x039B}, {0x4D, 0x039C}, {0x4E, 0x039D}, {0x4F, 0x039F},
    {0x50, 0x03A0}, {0x51, 0x0398}, {0x52, 0x03A1}, {0x53, 0x03A3}, {0x54, 0x03A4}, {0x55, 0x03A5}, {0x56, 0x03C2},
    {0x57, 0x03A9}, {0x58, 0x039E}, {0x59, 0x03A8}, {0x5A, 0x0396}, {0x5C, 0x2234}, {0x5E, 0x22A5}, {0x61, 0x03B1},
    {0x62, 0x03B2}, {0x63, 0x03C7}, {0x64, 0x03B4}, {0x65, 0x03B5}, {0x66, 0x03C6}, {0x67, 0x03B3}, {0x68, 0x03B7},
    {0x69, 0x03B9}, {0x6A, 0x03D5}, {0x6B, 0x03BA}, {0x6C, 0x03BB}, {0x6D, 0x03BC}, {0x6E, 0x03BD}, {0x6F, 0x03BF},
    {0x70, 0x03C0}, {0x71, 0x03B8}, {0x72, 0x03C1}, {0x73, 0x03C3}, {0x74, 0x03C4}, {0x75, 0x03C5}, {0x76, 0x03D6},
    {0x77, 0x03C9}, {0x78, 0x03BE}, {0x79, 0x03C8}, {0x7A, 0x03B6}, {0x7E, 0x223C},
};
constexpr uint16_t kSymbolHigh[96] = {
    0x00A0, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,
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

unsigned KvSymbolFaceUnicode(unsigned char c) {
  if (c >= 160) return kSymbolHigh[c - 160];
  for (const SymbolLow& s : kSymbolLow)
    if (s.code == c) return s.unicode;
  return c >= 32 && c < 127 ? c : 0;
}

unsigned char KvSymbolFaceInSuiteSet(unsigned char c) {
  if (c < 32) return c;  // a tab or a line end in the run, no character of the face
  const unsigned u = KvSymbolFaceUnicode(c);
  if (u == 0x2022) return 0xB7;
  if (u == 0x2122) return 153;  // the trade mark sign: the set holds it at 153
  return u == c || (u >= 160 && u <= 255) ? static_cast<unsigned char>(u) : 0;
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
