// Dump-line writers and cell texts shared by the Excel filter and the spreadsheet
// import program. Every line goes through Aprintline so that the 7-bit escapes and
// the 80-column folding that the dump reader expects are made in one place.
#include "xlsdump.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afileinfo.h"

void getCol(int column, char* out) {
  if (column < 0) {
    *out = 0;
    return;
  }
  char buffer[8];
  int n = 0;
  // Bijective base 26: A..Z, AA..ZZ, AAA...
  for (int c = column + 1; c > 0 && n < 7; c = (c - 1) / 26) buffer[n++] = char('A' + (c - 1) % 26);
  for (int i = 0; i < n; ++i) out[i] = buffer[n - 1 - i];
  out[n] = 0;
}

void Cellrepr(int sheet, int sheetAbs, int column, int columnAbs, int row, int rowAbs, char* out,
              char separator) {
  char* p = out;
  if (sheet >= 0) {
    if (sheetAbs) *p++ = '$';
    getCol(sheet, p);
    p += std::strlen(p);
    *p++ = separator;
  }
  if (columnAbs) *p++ = '$';
  getCol(column, p);
  p += std::strlen(p);
  if (rowAbs) *p++ = '$';
  std::snprintf(p, 12, "%d", row + 1);
}

void Rangerepr(int sheet1, int sheet1Abs, int column1, int column1Abs, int row1, int row1Abs, int sheet2,
               int sheet2Abs, int column2, int column2Abs, int row2, int row2Abs, char* out, char separator) {
  Cellrepr(sheet1, sheet1Abs, column1, column1Abs, row1, row1Abs, out, separator);
  char* p = out + std::strlen(out);
  *p++ = '.';
  *p++ = '.';
  Cellrepr(sheet2, sheet2Abs, column2, column2Abs, row2, row2Abs, p, separator);
}

bool getint(int16_t* value, const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > 32768) return false;
  }
  if (*p) return false;
  if (negative) v = -v;
  if (v > 32767) return false;
  *value = int16_t(v);
  return true;
}

int cmpstr(const char* a, const char* b, int n) { return std::memcmp(a, b, size_t(n)) == 0 ? 0 : 1; }

void Encode_8bit_Chars(const char* text, char* out) {
  static const char hex[] = "0123456789abcdef";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\\') {
      *out++ = '\\';
      *out++ = '\\';
    } else if (*p >= 0x80) {
      *out++ = '\\';
      *out++ = hex[*p >> 4];
      *out++ = hex[*p & 15];
    } else {
      *out++ = char(*p);
    }
  }
  *out = 0;
}

void Readlushort(const unsigned char* bytes, uint16_t* value) { *value = uint16_t(bytes[0] | bytes[1] << 8); }

void Readlulong(const unsigned char* bytes, uint32_t* value) {
  *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

double Xls2Ieee(const unsigned char* bytes, int length) {
  if (length < 8) return 0;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
  return std::bit_cast<double>(bits);
}

void XLSRkToNum(const unsigned char* bytes, double* value) {
  uint32_t rk;
  Readlulong(bytes, &rk);
  double v;
  if (rk & 2) v = double(int32_t(rk) >> 2);
  else v = std::bit_cast<double>(uint64_t(rk & 0xFFFFFFFCu) << 32);
  *value = (rk & 1) ? v / 100 : v;
}

namespace {

// The dump's folding of one logical line (without its newline) into physical lines:
// a physical line of exactly the line length continues on the next one, which
// begins with a blank, so a line of 80 characters is followed by a lone blank.
void foldLine(std::string* out, const char* text, size_t size) {
  const size_t L = XLS_DUMP_LINE_LENGTH;
  if (size < L) {
    out->append(text, size).push_back('\n');
    return;
  }
  out->append(text, L).push_back('\n');
  size_t pos = L;
  for (;;) {
    const size_t take = std::min(L - 1, size - pos);
    out->push_back(' ');
    out->append(text + pos, take).push_back('\n');
    pos += take;
    if (take < L - 1) break;
  }
}

void writeOut(FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

namespace {

// The characters that stand for themselves in a dump line: printable ones but the
// caret.
constexpr auto kPlain = [] {
  std::array<bool, 256> t{};
  for (unsigned u = 32; u <= 127; ++u) t[u] = u != '^';
  return t;
}();

}  // namespace

bool DumpPlainText(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (!kPlain[(unsigned char)text[i]]) return false;
  return true;
}

void AprintlineTo(std::string* out, const char* text) {
  // A short line of characters that stand for themselves goes out as it is.
  const char* p = text;
  while (kPlain[(unsigned char)*p]) ++p;
  if (p - text < XLS_DUMP_LINE_LENGTH && (!*p || (*p == '\n' && !p[1]))) {
    out->append(text, size_t(p - text)).push_back('\n');
    return;
  }
  // The escaped form is at most four bytes for one; the buffer grows with the text
  // instead of cutting it at a fixed size, and is kept from line to line.
  static std::string converted;
  const size_t length = std::strlen(text);
  if (converted.size() < length * 4 + 2) converted.resize(length * 4 + 2);
  const int32_t encoding = 1;
  size_t n = size_t(FileNormalizeOut(text, converted.data(), int(length * 4 + 2), &encoding, 1));
  if (n && converted[n - 1] == '\n') --n;
  foldLine(out, converted.data(), n);
}

void Aprintline(FILE* out, const char* text) {
  static std::string line;
  line.clear();
  AprintlineTo(&line, text);
  writeOut(out, line);
}

void AprintNormLine(FILE* out, const std::string& text) {
  size_t n = text.size();
  if (n && text[n - 1] == '\n') --n;
  static std::string line;
  line.clear();
  foldLine(&line, text.data(), n);
  writeOut(out, line);
}

void Acolwidth3(FILE* out, int first, int last, int width) {
  std::string line = "Column Widths: ";
  int pairs = 0;
  for (int c = first; c <= last; ++c) {
    if (pairs == 8) {
      line += "\nColumn Widths: ";
      pairs = 0;
    }
    char col[8];
    getCol(c, col);
    char item[32];
    std::snprintf(item, sizeof item, "%s:%d ", col, width);
    line += item;
    ++pairs;
  }
  line += '\n';
  std::fputs(line.c_str(), out);
}

void Acalcorder(FILE* out, int kind, int count) {
  if (count > 10) count = 10;
  if (kind == 0) std::fputs("Calculation Style N\n", out);
  else if (kind == 1) std::fprintf(out, "Calculation Style C%d\n", count);
  else if (kind == 2) std::fprintf(out, "Calculation Style R%d\n", count);
}
