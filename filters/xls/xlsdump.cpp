// Dump-line writers and cell texts shared by the Excel filter and the spreadsheet
// import program. Every line goes through Aprintline so that the 7-bit escapes and
// the 80-column folding that the dump reader expects are made in one place.
#include "xlsdump.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "xlsref.h"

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
  std::snprintf(p, 12, "%ld", long(row) + 1);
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
  // Four bytes are the high half of a double (the RK form), the low half zero.
  if (length != 8 && length != 4) return 0;
  uint64_t bits = 0;
  for (int i = length - 1; i >= 0; --i) bits = bits << 8 | bytes[i];
  if (length == 4) bits <<= 32;
  const double value = std::bit_cast<double>(bits);
  // Infinities and NaNs have no cell value: they read as a zero of their sign.
  if (!std::isfinite(value)) return std::signbit(value) ? -0.0 : 0.0;
  return value;
}

void XLSRkToNum(const unsigned char* bytes, double* value) {
  uint32_t rk;
  Readlulong(bytes, &rk);
  double v;
  if (rk & 2) {
    v = double(int32_t(rk) >> 2);
  } else {
    unsigned char high[4] = {uint8_t(bytes[0] & 0xFC), bytes[1], bytes[2], bytes[3]};
    v = Xls2Ieee(high, 4);
  }
  *value = (rk & 1) ? v / 100 : v;
}

namespace {

// The dump's folding of one logical line (without its newline) into physical lines:
// a physical line of exactly the line length continues on the next one, which
// begins with a blank, so a line of 80 characters is followed by a lone blank.
void foldLine(FILE* out, const char* text, size_t size) {
  const size_t L = XLS_DUMP_LINE_LENGTH;
  if (size < L) {
    std::fwrite(text, 1, size, out);
    std::fputc('\n', out);
    return;
  }
  std::fwrite(text, 1, L, out);
  std::fputc('\n', out);
  size_t pos = L;
  for (;;) {
    const size_t take = std::min(L - 1, size - pos);
    std::fputc(' ', out);
    std::fwrite(text + pos, 1, take, out);
    std::fputc('\n', out);
    pos += take;
    if (take < L - 1) break;
  }
}

}  // namespace

void Aprintline(FILE* out, const char* text) {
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

void AprintNormLine(FILE* out, const std::string& text) {
  size_t n = text.size();
  if (n && text[n - 1] == '\n') --n;
  foldLine(out, text.data(), n);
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

#ifndef KVXLS_VERSION
#define KVXLS_VERSION "1.0"
#endif
#ifndef KVXLS_BUILD_MACHINE
#define KVXLS_BUILD_MACHINE "unknown"
#endif

const char kvxls_program_version[] = "@(#)Version: " KVXLS_VERSION " " __DATE__;
const char kvxls_build_machine[] = "@(#)Machine: " KVXLS_BUILD_MACHINE;

FILE* Aopenfile(const char* path) {
  FILE* out = std::fopen(path, "w");
  if (!out) return nullptr;
  AFileInfo info{};
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_SPREADSHEETS;
  info.version = 500;
  info.minVersion = 430;
  info.encoding = 1;
  char header[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&info, header);
  Aprintline(out, header);
  char line[128];
  std::snprintf(line, sizeof line, "Spreadsheet Dump Rev %2.2lf Line Length %d", 500 / 100.0, XLS_DUMP_LINE_LENGTH);
  Aprintline(out, line);
  Aprintline(out, (std::string("** \"Revstamp (libkvxls)\" ") + kvxls_program_version).c_str());
  Aprintline(out, (std::string("** \"Build Machine (libkvxls)\" ") + kvxls_build_machine).c_str());
  return out;
}

void closefile(FILE* out) {
  if (!out) return;
  std::fputs("Spreadsheet End\n", out);
  AFileInfo info{};
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_SPREADSHEETS;
  char ender[A_HEADER_LINE_SIZE];
  std::fprintf(out, "%s\n", AFileEnderFromInfo(&info, ender));
  std::fclose(out);
}

void ARealName(FILE* out, const char* path) {
  std::string line = "Current Doc Real Name: ";
  line += path;
  Aprintline(out, line.c_str());
}

void boundsrec(FILE* out, int sheet1, int column1, int row1, int sheet2, int column2, int row2) {
  char cell[48];
  Cellrepr(sheet1, 0, column1, 0, row1, 0, cell, ':');
  std::fprintf(out, "Top Left: %s\n", cell);
  Cellrepr(sheet2, 0, column2, 0, row2, 0, cell, ':');
  std::fprintf(out, "Bottom Right Corner %s\n", cell);
}

void XLrangerec(FILE* out, const RangeRecord& range, const char* name) {
  char s1[8], c1[8], s2[8], c2[8];
  getCol(range.first.sheet, s1);
  getCol(range.first.col, c1);
  getCol(range.last.sheet, s2);
  getCol(range.last.col, c2);
  char line[256];
  std::snprintf(line, sizeof line, "Named Range, Name: .%s. Coordinate: %s:%s%d..%s:%s%d", name, s1, c1,
                range.first.row + 1, s2, c2, range.last.row + 1);
  Aprintline(out, line);
}

void Acolormap(FILE* out) { std::fputs("COLORMAP\n", out); }
void Acolormapend(FILE* out) { std::fputs("END COLORMAP\n", out); }

void Acolor(FILE* out, const char* name, int v1, int v2, int v3, int v4, int v5, int v6) {
  std::fprintf(out, "%s %d %d %d %d %d %d\n", name, v1, v2, v3, v4, v5, v6);
}

void Acolordef(FILE* out, const char* name, int c, int m, int y, int k, int fifth, int sixth) {
  Acolor(out, name, fifth, c, m, y, k, sixth);
}

namespace {
struct DefaultColor {
  const char* name;
  unsigned char v[6];
};
const DefaultColor kDefaultColors[56] = {
    {"Black", {0, 0, 0, 0, 255, 0}},          {"White", {0, 0, 0, 0, 0, 0}},
    {"Red", {0, 0, 255, 255, 0, 0}},          {"Bright Green", {0, 255, 0, 255, 0, 0}},
    {"Blue", {0, 255, 255, 0, 0, 0}},         {"Yellow", {0, 0, 0, 255, 0, 0}},
    {"Pink", {0, 0, 255, 0, 0, 0}},           {"Turquoise", {0, 255, 0, 0, 0, 0}},
    {"Dark Red", {0, 0, 128, 128, 127, 0}},   {"Green", {0, 128, 0, 128, 127, 0}},
    {"Dark_Blue", {0, 128, 128, 0, 127, 0}},  {"Dark Yellow", {0, 0, 0, 128, 127, 0}},
    {"Violet", {0, 0, 128, 0, 127, 0}},       {"Teal", {0, 128, 0, 0, 127, 0}},
    {"Gray 25%", {0, 0, 0, 0, 70, 0}},        {"Gray 50%", {0, 0, 0, 0, 127, 0}},
    {"Blue #1", {0, 102, 102, 0, 0, 0}},      {"Red #1", {0, 0, 102, 51, 102, 0}},
    {"Yellow #1", {0, 0, 0, 51, 0, 0}},       {"Cyan #1", {0, 51, 0, 0, 0, 0}},
    {"Violet #1", {0, 0, 255, 0, 0, 0}},      {"Red #2", {0, 0, 127, 127, 0, 0}},
    {"Blue #2", {0, 204, 102, 0, 51, 0}},     {"Blue #4", {0, 51, 51, 0, 0, 0}},
    {"Dark_Blue #1", {0, 128, 128, 0, 127, 0}}, {"Violet #2", {0, 0, 255, 0, 0, 0}},
    {"Yellow #2", {0, 0, 0, 255, 0, 0}},      {"Cyan #2", {0, 255, 0, 0, 0, 0}},
    {"Violet #2", {0, 0, 128, 0, 127, 0}},    {"Dark Red #1", {0, 0, 128, 128, 127, 0}},
    {"Cyan #3", {0, 128, 0, 0, 127, 0}},      {"Blue #1", {0, 255, 255, 0, 0, 0}},
    {"Sky Blue", {0, 255, 51, 0, 0, 0}},      {"Light Turquoise", {0, 51, 0, 0, 0, 0}},
    {"Light Green", {0, 51, 0, 51, 0, 0}},    {"Light Yellow", {0, 0, 0, 102, 0, 0}},
    {"Pale Blue", {0, 102, 51, 0, 0, 0}},     {"Rose", {0, 0, 102, 51, 0, 0}},
    {"Lavender", {0, 51, 102, 0, 0, 0}},      {"Tan", {0, 0, 51, 102, 0, 0}},
    {"Light Blue", {0, 204, 153, 0, 0, 0}},   {"Aqua", {0, 153, 0, 0, 51, 0}},
    {"Lime", {0, 51, 0, 204, 51, 0}},         {"Gold", {0, 0, 51, 255, 0, 0}},
    {"Light Orange", {0, 0, 102, 255, 0, 0}}, {"Orange", {0, 0, 153, 255, 0, 0}},
    {"Blue-Gray", {0, 51, 51, 0, 102, 0}},    {"Gray 40%", {0, 0, 0, 0, 105, 0}},
    {"Dark Teal", {0, 102, 51, 0, 153, 0}},   {"Sea Green", {0, 102, 0, 51, 102, 0}},
    {"Dark Green", {0, 51, 0, 51, 204, 0}},   {"Olive Green", {0, 0, 0, 51, 204, 0}},
    {"Brown", {0, 0, 102, 153, 102, 0}},      {"Plum", {0, 0, 102, 51, 102, 0}},
    {"Indigo", {0, 102, 102, 0, 102, 0}},     {"Gray 80%", {0, 0, 0, 0, 204, 0}},
};
}  // namespace

void Adefkvcolormap(FILE* out) {
  Acolormap(out);
  for (const DefaultColor& c : kDefaultColors) Acolor(out, c.name, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]);
  Acolormapend(out);
}

void AdumpTFBegin(FILE* out) { std::fputs("TYPEFACE TABLE\n", out); }
void AdumpTypeFace(FILE* out, const char* name) { Aprintline(out, name); }
void AdumpTFEnd(FILE* out) { std::fputs("END TYPEFACE TABLE\n", out); }
