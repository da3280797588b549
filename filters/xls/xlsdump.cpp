// Dump-line writers and cell texts shared by the Excel filter and the spreadsheet
// import program. Every line goes through Aprintline so that the 7-bit escapes and
// the 80-column folding that the dump reader expects are made in one place.
#include "xlsdump.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "kvbytes.h"
#include "xlsref.h"

namespace {

// The letters of a column (or sheet) number at out, without a terminator: their count.
int colLetters(int column, char* out) {
  // A negative number has no letters. Cellrepr and getCol then write nothing for it.
  if (column < 0) return 0;
  char buffer[8];
  int n = 0;
  // Bijective base 26: A..Z, AA..ZZ, AAA...
  for (int c = column + 1; c > 0 && n < 7; c = (c - 1) / 26) buffer[n++] = char('A' + (c - 1) % 26);
  // The letters were made last first, so they are turned round here. Column 27 starts with c = 28,
  // gives B, goes on with c = 1, gives A, and reads AB. Seven letters are enough for the range of
  // a 32-bit int.
  for (int i = 0; i < n; ++i) out[i] = buffer[n - 1 - i];
  return n;
}

}  // namespace

// out needs eight bytes, for seven letters and the zero. A negative column gives an empty string.
void getCol(int column, char* out) { out[colLetters(column, out)] = 0; }

// Written for every cell and reference of a workbook: the digits by to_chars.
void Cellrepr(int sheet, int sheetAbs, int column, int columnAbs, int row, int rowAbs, char* out,
              char separator) {
  // Sheet, column and row count from 0. Sheet 0, column 2 and row 9, with column and row absolute
  // and ':' as separator, give A:$C$10. The longest result takes 30 bytes with its zero, and out
  // must have room for it.
  char* p = out;
  // A negative sheet leaves out the sheet letters and the separator too, for a reference within
  // its own sheet.
  if (sheet >= 0) {
    if (sheetAbs) *p++ = '$';
    p += colLetters(sheet, p);
    *p++ = separator;
  }
  if (columnAbs) *p++ = '$';
  p += colLetters(column, p);
  if (rowAbs) *p++ = '$';
  p = std::to_chars(p, p + 12, long(row) + 1).ptr;
  *p = 0;
}

void Rangerepr(int sheet1, int sheet1Abs, int column1, int column1Abs, int row1, int row1Abs, int sheet2,
               int sheet2Abs, int column2, int column2Abs, int row2, int row2Abs, char* out, char separator) {
  // The second cell is written from the first one's terminator on, so out must hold both cells and
  // the two dots, as in A:A1..A:C10. Each cell has its own sheet test, so either may stand without
  // sheet letters.
  Cellrepr(sheet1, sheet1Abs, column1, column1Abs, row1, row1Abs, out, separator);
  char* p = out + std::strlen(out);
  *p++ = '.';
  *p++ = '.';
  Cellrepr(sheet2, sheet2Abs, column2, column2Abs, row2, row2Abs, p, separator);
}

// Accepts text that is wholly a decimal number of sixteen signed bits, with an optional sign.
// Empty text, a lone sign, blanks and trailing characters are refused, and value is then left
// untouched.
bool getint(int16_t* value, const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Stopping inside the loop keeps v from overflowing on a long run of digits. 32768 has to pass
    // here because it is the magnitude of -32768; the test after the sign is applied refuses it
    // when positive.
    if (v > 32768) return false;
  }
  if (*p) return false;
  if (negative) v = -v;
  if (v > 32767) return false;
  *value = int16_t(v);
  return true;
}

// Tells only equal (0) from different (1), not which comes first. The compare does not stop at a
// terminating zero, so both sides must have n readable bytes.
int cmpstr(const char* a, const char* b, int n) { return std::memcmp(a, b, size_t(n)) == 0 ? 0 : 1; }

void Encode_8bit_Chars(const char* text, char* out) {
  static const char hex[] = "0123456789abcdef";
  // Read as unsigned so that bytes from 0x80 on compare as such. The byte 0xE9 becomes \e9 and a
  // backslash is doubled, so out needs up to three bytes for each one of text, plus the zero.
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

double Xls2Ieee(const unsigned char* bytes, int length) {
  // Four bytes are the high half of a double (the RK form), the low half zero.
  if (length != 8 && length != 4) return 0;
  const KvByteReader in(bytes, size_t(length));
  // The high half is the last four bytes in either form, so for four bytes it is all there is. 00
  // 00 F0 3F gives the high word 0x3FF00000 and the value 1.
  const uint64_t high = in.le32At(size_t(length) - 4), low = length == 8 ? in.le32At(0) : 0;
  const uint64_t bits = high << 32 | low;
  const double value = std::bit_cast<double>(bits);
  // Infinities and NaNs have no cell value: they read as a zero of their sign.
  if (!std::isfinite(value)) return std::signbit(value) ? -0.0 : 0.0;
  return value;
}

// An RK value packs a number into 32 bits. Bit 1 tells a 30-bit integer from the top of a double,
// and bit 0 says that the value is to be divided by 100. The word 49383 is 12345 * 4 + 3, so it
// reads as 12345 / 100 = 123.45.
void XLSRkToNum(const unsigned char* bytes, double* value) {
  const uint32_t rk = KvByteReader(bytes, 4).le32At(0);
  double v;
  if (rk & 2) {
    // Made signed before the shift, so that negative integers keep their sign.
    v = double(int32_t(rk) >> 2);
  } else {
    // The two flag bits are masked off, since they would otherwise count as part of the double's
    // mantissa.
    unsigned char high[4] = {uint8_t(bytes[0] & 0xFC), bytes[1], bytes[2], bytes[3]};
    v = Xls2Ieee(high, 4);
  }
  *value = (rk & 1) ? v / 100 : v;
}

namespace {

// The dump's folding of one logical line (without its newline) into physical lines:
// a physical line of exactly the line length continues on the next one, which
// begins with a blank, so a line of 80 characters is followed by a lone blank.
void foldLine(std::string* out, const char* text, size_t size) {
  const size_t L = XLS_DUMP_LINE_LENGTH;
  // Strictly less: a line of exactly L characters would be taken as continued, so it must go
  // through the loop below.
  if (size < L) {
    out->append(text, size).push_back('\n');
    return;
  }
  out->append(text, L).push_back('\n');
  size_t pos = L;
  // With L at 80, a text of 200 characters gives 80, then a blank and 79, then a blank and the
  // last 41.
  for (;;) {
    const size_t take = std::min(L - 1, size - pos);
    out->push_back(' ');
    out->append(text + pos, take).push_back('\n');
    pos += take;
    // Only a piece shorter than L - 1 ends the line. A text of 159 characters fills two physical
    // lines exactly, so one more turn with take 0 writes the lone blank that tells the reader to
    // stop.
    if (take < L - 1) break;
  }
}

void writeOut(FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

namespace {

// The characters that stand for themselves in a dump line: printable ones but the
// caret.
constexpr auto kPlain = [] {
  // 127 counts as plain here, and the word test in plainPrefix agrees. The two must accept the
  // same characters, or the result would depend on where in the text a character falls.
  std::array<bool, 256> t{};
  for (unsigned u = 32; u <= 127; ++u) t[u] = u != '^';
  return t;
}();

// The count of characters from the start of text[0, length) that stand for
// themselves. Eight are looked at at a time: a word holds one that does not when a
// byte is below a blank, from 80 on, or a caret (each test exact for "any").
size_t plainPrefix(const char* text, size_t length) {
  // Multiplying kOnes by a byte value repeats that value in all eight bytes, so one subtraction or
  // exclusive-or works on eight characters at once.
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = kOnes * 0x80;
  size_t i = 0;
  for (uint64_t x; i + 8 <= length; i += 8) {
    // Copied rather than read through a cast pointer, since text + i may have any alignment. Byte
    // order does not matter because the test only asks whether some byte fails.
    std::memcpy(&x, text + i, 8);
    // A caret becomes a zero byte here, and subtracting one from a zero byte sets its high bit.
    const uint64_t carets = x ^ (kOnes * '^');
    // A borrow can mark a byte above the one that failed, so the marks do not tell the position.
    // That is why the loop only stops here and the table finds the exact character within the last
    // word.
    if ((((x - kOnes * 0x20) & ~x) | x | ((carets - kOnes) & ~carets)) & kHigh) break;
  }
  while (i < length && kPlain[(unsigned char)text[i]]) ++i;
  return i;
}

}  // namespace

// True also for empty text. A newline counts as not plain, even at the end.
bool DumpPlainText(const char* text, size_t length) { return plainPrefix(text, length) == length; }

namespace {

// text holds length characters and a terminating zero.
void lineTo(std::string* out, const char* text, size_t length) {
  // A short line of characters that stand for themselves goes out as it is.
  const size_t plain = plainPrefix(text, length);
  // The plain form needs fewer characters than the line length, because a full line takes a
  // continuation line from foldLine. One newline at the very end is accepted and replaced by the
  // one appended here.
  if (plain < size_t(XLS_DUMP_LINE_LENGTH) && (plain == length || (plain + 1 == length && text[plain] == '\n'))) {
    out->append(text, plain).push_back('\n');
    return;
  }
  // The escaped form is at most four bytes for one; the buffer grows with the text
  // instead of cutting it at a fixed size, and is kept from line to line.
  static std::string converted;
  if (converted.size() < length * 4 + 2) converted.resize(length * 4 + 2);
  const int32_t encoding = 1;
  size_t n = size_t(FileNormalizeOut(text, converted.data(), int(length * 4 + 2), &encoding, 1));
  // The text's own final newline is dropped because foldLine ends each physical line itself. Only
  // one is taken off.
  if (n && converted[n - 1] == '\n') --n;
  foldLine(out, converted.data(), n);
}

}  // namespace

// Appends to what out already holds, so several lines can be gathered before they are written.
// text may end in a newline or not; the result is the same.
void AprintlineTo(std::string* out, const char* text) { lineTo(out, text, std::strlen(text)); }

void Aprintline(FILE* out, const char* text) {
  // Kept between calls for its capacity and cleared each time because lineTo appends. As this
  // buffer and the one in lineTo are shared by all callers, lines must be written by one thread at
  // a time.
  static std::string line;
  line.clear();
  lineTo(&line, text, std::strlen(text));
  writeOut(out, line);
}

void Aprintline(FILE* out, const std::string& text) {
  static std::string line;
  line.clear();
  // The size comes from the string, and c_str supplies the terminating zero that the conversion in
  // lineTo relies on.
  lineTo(&line, text.c_str(), text.size());
  writeOut(out, line);
}

// For text that already has its dump escapes: it is folded but not converted, since a second
// conversion would work on the escapes themselves.
void AprintNormLine(FILE* out, const std::string& text) {
  size_t n = text.size();
  if (n && text[n - 1] == '\n') --n;
  static std::string line;
  line.clear();
  foldLine(&line, text.data(), n);
  writeOut(out, line);
}

namespace {
void columnWidths(FILE* out, const char* prefix, int first, int last, int width);
}

void Acolwidth3(FILE* out, int first, int last, int width) { columnWidths(out, "Column Widths: ", first, last, width); }

// count is capped at 10 and used by the C and R styles alone. A kind other than 0, 1 or 2 writes
// no line.
void Acalcorder(FILE* out, int kind, int count) {
  if (count > 10) count = 10;
  if (kind == 0) std::fputs("Calculation Style N\n", out);
  else if (kind == 1) std::fprintf(out, "Calculation Style C%d\n", count);
  else if (kind == 2) std::fprintf(out, "Calculation Style R%d\n", count);
}

#ifndef KVXLS_VERSION
// Stands in when the build gives no value. A build that sets it must give a quoted string, because
// it is joined to the string literals around it below.
#define KVXLS_VERSION "1.0"
#endif
#ifndef KVXLS_BUILD_MACHINE
#define KVXLS_BUILD_MACHINE "unknown"
#endif

const char kvxls_program_version[] = "@(#)Version: " KVXLS_VERSION " " __DATE__;
const char kvxls_build_machine[] = "@(#)Machine: " KVXLS_BUILD_MACHINE;

// Starts a dump at path and writes its opening lines. The stream belongs to w, so the same w has
// to be handed to closefile, which commits the result.
FILE* Aopenfile(const char* path, KvSafeWriter* w) {
  const KvReplaceResult r = KvSafeBegin(path, KvTargetMode(path), w, false);
  if (r.stage != KV_REPLACE_OK) {
    // errno is set to something other than zero even when the failed stage gave no code, so a
    // caller can rely on it after a null return.
    errno = r.err ? r.err : EIO;
    return nullptr;
  }
  FILE* out = w->stream;
  // A large dump goes out in few writes.
  std::setvbuf(out, nullptr, _IOFBF, size_t(1) << 18);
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
  // The revision prints as 5.00. The line length is the one foldLine folds at, so a reader can
  // take it from here to join the pieces again.
  std::snprintf(line, sizeof line, "Spreadsheet Dump Rev %2.2lf Line Length %d", 500 / 100.0, XLS_DUMP_LINE_LENGTH);
  Aprintline(out, line);
  Aprintline(out, (std::string("** \"Revstamp (libkvxls)\" ") + kvxls_program_version).c_str());
  Aprintline(out, (std::string("** \"Build Machine (libkvxls)\" ") + kvxls_build_machine).c_str());
  return out;
}

// Writes the closing lines and then commits, in that order, since what is written after the commit
// would not be part of the dump. The result is 0 or an errno value; a null out gives EBADF and
// leaves w alone.
int closefile(FILE* out, KvSafeWriter* w) {
  if (!out) return EBADF;
  std::fputs("Spreadsheet End\n", out);
  AFileInfo info{};
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_SPREADSHEETS;
  char ender[A_HEADER_LINE_SIZE];
  std::fprintf(out, "%s\n", AFileEnderFromInfo(&info, ender));
  const KvReplaceResult r = KvSafeCommit(w);
  return r.stage == KV_REPLACE_OK ? 0 : r.err ? r.err : EIO;
}


// A path can be longer than a physical line and can hold 8-bit characters, so it is put together
// in a string and goes through Aprintline.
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

// The record counts rows from 0 and the dump from 1. A range from sheet 0, column 0, row 0 to
// column 2, row 9 reads A:A1..A:C10.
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

// The fifth value is written first and the four inks after it, in the order the default table
// uses. Inks 0, 255, 255, 0 with both other values 0 write "0 0 255 255 0 0", the same as Red
// there.
void Acolordef(FILE* out, const char* name, int c, int m, int y, int k, int fifth, int sixth) {
  Acolor(out, name, fifth, c, m, y, k, sixth);
}

namespace {
struct DefaultColor {
  const char* name;
  // In the order Acolor prints them: a leading value, cyan, magenta, yellow, black and a last
  // value. The inks run from 0 for none to 255 for full.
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
// A typeface name comes from the document and may need escapes or folding, unlike the fixed lines
// around the table.
void AdumpTypeFace(FILE* out, const char* name) { Aprintline(out, name); }
void AdumpTFEnd(FILE* out) { std::fputs("END TYPEFACE TABLE\n", out); }

namespace {
// Writes straight to the stream without escapes or folding, so text must already be in its dump
// form. format must hold exactly one %s and end its own line, since nothing is added here.
void line(FILE* out, const char* format, const char* text) { std::fprintf(out, format, text); }
// The same for one int: format needs a single %d and its own newline.
void number(FILE* out, const char* format, int value) { std::fprintf(out, format, value); }

struct PendingWidth {
  int16_t first, last, width;
};
// Pending column widths of the view being written, kept for the whole library.
PendingWidth pendingWidths[32];
// Both the number of saved entries and the top of the stack. Slots from here on are free, whatever
// they still hold.
int16_t pendingCount = 0;

// "prefix" and "%s:%d " per column, eight pairs a line.
void columnWidths(FILE* out, const char* prefix, int first, int last, int width) {
  // The text is built whole and written unfolded; the break after eight pairs takes the place of
  // folding. When first lies after last, the prefix is written alone.
  std::string text = prefix;
  int pairs = 0;
  for (int c = first; c <= last; ++c) {
    if (pairs == 8) {
      text += "\n";
      text += prefix;
      pairs = 0;
    }
    char col[8];
    getCol(c, col);
    char item[32];
    std::snprintf(item, sizeof item, "%s:%d ", col, width);
    text += item;
    ++pairs;
  }
  text += '\n';
  std::fputs(text.c_str(), out);
}
}  // namespace

// n must point to ten values, as the array size in the declaration is not checked. The currency
// sign may be an 8-bit character, so the line goes through Aprintline.
void Asymbols(FILE* out, const char* currency, const char* separator, const int n[10], const char* style) {
  char text[512];
  std::snprintf(text, sizeof text, "Symbols -%s- -%s- %d %d %d %d %d %d %d %d %d %d %s", currency, separator, n[0],
                n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], style);
  Aprintline(out, text);
}
void Acursorpos(FILE* out, const char* cell) { line(out, "Open Cell: %s\n", cell); }
void Avcursorpos(FILE* out, const char* cell) { line(out, "View Open Cell: %s\n", cell); }
void Avtopleft(FILE* out, const char* cell) { line(out, "View Top Left: %s\n", cell); }
void Adeffmt(FILE* out, const char* style) { std::fprintf(out, "Default Number Style %s%s\n", style, " "); }
void defcolwidth(FILE* out, int width) { number(out, "View Default Column Width %d\n", width); }
void defcolwidth3(FILE* out, int width) { number(out, "Default Column Width %d\n", width); }
void Adefrowht(FILE* out, int height) { number(out, "View Default Row Height: %d\n", height); }
void Avdrowht(FILE* out, int height) { Adefrowht(out, height); }
void Acalcmode(FILE* out, int mode) {
  // Only the low sixteen bits of mode decide. Any value that is not zero in them means calculation
  // on command.
  Aprintline(out, int16_t(mode) == 0 ? "Calculation Automatic" : "Calculation On Command");
}
// The twelve values do not lie in the order they are printed: f[0] to f[3] are top row, bottom
// row, bottom column and top column, f[4] is the top sheet and f[8] the bottom one. The flags of
// the top corner are f[5] to f[7], those of the bottom f[9] to f[11].
void RelRangeRec(FILE* out, const char* name, const int16_t f[12]) {
  std::string text = "Relative Named Range, Name: .";
  text += name;
  char rest[256];
  std::snprintf(rest, sizeof rest,
                ". tCol:%d tRow:%d tSheet:%d bCol:%d bRow:%d bSheet:%d tColAbs:%d tRowAbs:%d tSheetAbs:%d "
                "bColAbs:%d bRowAbs:%d bSheetAbs:%d",
                f[3], f[0], f[4], f[2], f[1], f[8], f[5], f[6], f[7], f[9], f[10], f[11]);
  Aprintline(out, (text + rest).c_str());
}
void startview(FILE* out, const char* name) { line(out, "View Start, Name: ~%s~\n", name); }
void endview(FILE* out, const char* name) {
  // Widths saved while the view was read are written now, so that they stand before its end line
  // and do not pass to the next view. With mode 1 the other numbers are not used.
  savecolwidth(out, 0, 0, 0, 1);
  line(out, "View End, Name: ~%s~\n", name);
}
void startview3(FILE* out, const char* name) { line(out, "View, Name: ~%s~\n", name); }
void endview3(FILE* out, const char* name) {
  savecolwidth(out, 0, 0, 0, 1);
  line(out, "End View, Name: ~%s~\n", name);
}
void visrow(FILE* out, const char* range) { line(out, "View Rows Visible: %s\n", range); }
void viscol(FILE* out, const char* range) { line(out, "View Columns Visible: %s\n", range); }
void visrow3(FILE* out, const char* range) { line(out, "Rows Visible: %s\n", range); }
void viscol3(FILE* out, const char* range) { line(out, "Columns Visible: %s\n", range); }
void Acolwidth(FILE* out, int first, int last, int width) {
  // Widths below 1 write nothing here, while Acolwidth3 writes whatever width it is given.
  if (width >= 1) columnWidths(out, "View Column Widths: ", first, last, width);
}
// Mode 0 saves a run of columns, mode 1 writes out all that is saved and empties the stack, and
// other modes do nothing.
void savecolwidth(FILE* out, int first, int last, int width, int mode) {
  if (mode == 0) {
    // A full stack writes the new widths at once rather than losing them.
    if (pendingCount == 32) {
      // These widths come out ahead of the 32 still waiting, which stay on the stack until mode 1.
      Acolwidth3(out, first, last, width);
      return;
    }
    pendingWidths[pendingCount++] = {int16_t(first), int16_t(last), int16_t(width)};
  } else if (mode == 1) {
    // The last run saved is written first: A to C saved before D to F comes out after it. The
    // count ends at 0, ready for the next view.
    while (pendingCount > 0) {
      const PendingWidth& p = pendingWidths[--pendingCount];
      Acolwidth3(out, p.first, p.last, p.width);
    }
  }
}
void Arowheight(FILE* out, int row, int height) { std::fprintf(out, "View Row Heights: %d: %d\n", row, height); }
void Arowheight3(FILE* out, int row, int height) { std::fprintf(out, "Row Heights: %d: %d\n", row, height); }
void ATitleRow(FILE* out, const char* range) { line(out, "View Title Row: %s\n", range); }
void ATitleCol(FILE* out, const char* range) { line(out, "View Title Column: %s\n", range); }
void Azoomfactor(FILE* out, int percent) { number(out, "Percent Zoom Factor: %d\n", percent); }
void ADisplayPageBreaks(FILE* out, int flag) { number(out, "Show PageBreaks: %d\n", flag); }
void ADisplayEditLine(FILE* out, int flag) { number(out, "Window Display Edit Line:%d\n", flag); }
void AWindowInfoStart(FILE* out) { number(out, "Window Start: %d\n", 1); }
void AWindowInfoEnd(FILE* out) { number(out, "Window End: %d\n", 1); }
void AWindowInfo(FILE* out, const char* cell, const char* view, int width, int height, int x, int y) {
  std::string name = view;
  // The view name must end in one colon: Sheet1 becomes Sheet1: and a name that has its colon
  // stays as it is. The test for empty comes first because back() needs at least one character.
  if (name.empty() || name.back() != ':') name += ':';
  line(out, "Window View: ~%s~\n", name.c_str());
  line(out, "Window Open Cell: %s\n", cell);
  number(out, "Window Width mills: %d\n", width);
  number(out, "Window Height mills: %d\n", height);
  number(out, "Window X Pos mills: %d\n", x);
  number(out, "Window Y Pos mills: %d\n", y);
}
void AWindowTopLeft(FILE* out, const char* cell) { line(out, "Window Top Left: %s\n", cell); }
// The caller says whether the grid addresses are shown and the line says whether they are missing,
// so the flag is turned round. AWindowNoSheets does the same.
void AWindowNoGridAddr(FILE* out, int flag) { number(out, "Window No Grid Adrress: %d\n", flag ? 0 : 1); }
void AWindowNoSheets(FILE* out, int flag) { number(out, "Window No Sheets: %d\n", flag ? 0 : 1); }
void AViewStartPageSetup(FILE* out) { std::fputs("View Start Page Setup Info\n", out); }
void AViewEndPageSetup(FILE* out) { std::fputs("View End Page Setup Info\n", out); }
void ALandscape(FILE* out) { number(out, "Landscape: %d\n", 1); }
void APaperSize(FILE* out, int width, int height) {
  number(out, "Page Height: %d\n", height);
  number(out, "Page Width: %d\n", width);
}
void APaperType(FILE* out, int type) { number(out, "Paper Type: %d\n", type); }
void ADoubleSided(FILE* out, int flag) { number(out, "Double Sided: %d\n", flag); }
void AHAlign(FILE* out, int flag) { number(out, "Horz Center Align: %d\n", flag); }
void AVAlign(FILE* out, int flag) { number(out, "Vert Center Align: %d\n", flag); }
void ARightMargin(FILE* out, int margin) { number(out, "Right Margin: %d\n", margin); }
void ALeftMargin(FILE* out, int margin) { number(out, "Left Margin: %d\n", margin); }
void ATopMargin(FILE* out, int margin) { number(out, "Top Margin: %d\n", margin); }
void ABottomMargin(FILE* out, int margin) { number(out, "Bottom Margin: %d\n", margin); }
void APrintGridLines(FILE* out, int flag) { number(out, "Print GridLines: %d\n", flag); }
void APrintHeaders(FILE* out, int flag) { number(out, "Print Headers: %d\n", flag); }
void APrintToFit(FILE* out, int flag, int wide, int tall) {
  std::fprintf(out, "PrintToFit:%d  Wide:%d  Tall:%d\n", flag, wide, tall);
}
void APrintQuality(FILE* out, int value) { number(out, "Print Quality: %d\n", value); }
void APrintPageNum(FILE* out, int n) { number(out, "Print Start Page Number: %d\n", n); }
void AScaledFactor(FILE* out, int percent) { number(out, "Print Scale Factor: %d\n", percent); }
void APrintDraft(FILE* out, int flag) { number(out, "Print Draft Quality: %d\n", flag); }
void APrintColor(FILE* out, int flag) { number(out, "Print In Color: %d\n", flag); }
void APrintPageOrder(FILE* out, int value) { number(out, "Print Page Order: %d\n", value); }
void APrintArea(FILE* out, const char* range) { line(out, "Print Worksheet Area: %s\n", range); }
void AViewStartHdrFtr(FILE* out) { std::fputs("View Headers And Footers\n", out); }
void AViewEndHdrFtr(FILE* out) { std::fputs("View Headers And Footers End\n", out); }
void AdumpPTBegin(FILE* out) { std::fputs("SHEETS TABLE\n", out); }
void AdumpPTEnd(FILE* out) { std::fputs("END SHEETS TABLE\n", out); }
void AdumpPlateName(FILE* out, const char* view, const char* sheet) {
  std::fprintf(out, "Sheet %s ~%s~\n", view, sheet);
}
void AObj_Begin(FILE* out, const char* name, const char* type, int appType, int docType) {
  line(out, "Graphic Obj Start: ~%s~\n", name);
  line(out, "Object Type: %s\n", type);
  number(out, "Object AppType: %d\n", appType);
  number(out, "Object DocType: %d\n", docType);
}
void AObj_Plate(FILE* out, const char* sheet) { line(out, "Object Plane: %s\n", sheet); }
void AObj_SourceInfo(FILE* out) { std::fputs("Object_Source_Info: \"<3 9 <1 ~ ~ ~ \"OLE_VIEW\">~ ~>\"\n", out); }
void AObj_ClipMode(FILE* out, int value) { number(out, "Object ClipMode: %d\n", value); }
void AObj_Proportional(FILE* out, int value) { number(out, "Object Proportional: %d\n", value); }
void AObj_Centered(FILE* out, int value) { number(out, "Object Centered: %d\n", value); }
void AObj_Attrs(FILE* out, int hidden, int locked, int print, int link, int noBorder) {
  std::fprintf(out, "Object Attrs: Hidden:%d, Locked:%d, Print:%d, Link:%d, NoBorder:%d\n", hidden, locked, print,
               link, noBorder);
}
// Both corners lie on the one sheet given. Cells count from 0 and the offsets print with six
// decimals: sheet 0, column 1, row 4 and an x offset of 0.5 start as A:B5 xoff = 0.500000.
void AObj_Pos(FILE* out, int topColumn, double topX, int topRow, double topY, int bottomColumn, double bottomX,
              int bottomRow, double bottomY, int sheet) {
  char cell[48];
  Cellrepr(sheet, 0, topColumn, 0, topRow, 0, cell, ':');
  std::fprintf(out, "Top Corner %s xoff = %lf yoff = %lf\n", cell, topX, topY);
  Cellrepr(sheet, 0, bottomColumn, 0, bottomRow, 0, cell, ':');
  std::fprintf(out, "Bot Corner %s xoff = %lf yoff = %lf\n", cell, bottomX, bottomY);
}
// Begins with a newline, so the end line starts afresh even when what came before it stopped in
// mid-line. Otherwise an empty line stands in front of it.
void AObj_End(FILE* out, const char* name) { line(out, "\nGraphic Obj End: ~%s~\n", name); }

// Builds the attribute prefix of a header or footer text. Bold, underline 2, size 12, typeface 3
// and color -1 give (B,U2,P12,TF3,FG0|).
std::string GetFontAttr(const XlsHdrFtrFont& f, int color) {
  std::string text = "(";
  if (f.bold) text += "B,";
  if (f.italic) text += "I,";
  // 2 is the double underline, and any other value except 0 counts as single.
  if (f.underline == 2) text += "U2,";
  else if (f.underline) text += "U1,";
  if (f.strikeout) text += "ST,";
  text += 'P';
  // A size of 0 means none was given and becomes 10. A negative color becomes 0.
  text += std::to_string(f.size ? f.size : 10) + ",TF" + std::to_string(f.typeface) + ",FG" +
          std::to_string(color < 0 ? 0 : color) + "|)";
  return text;
}

int AdumpHdrFtr(FILE* out, const XlsHdrFtr* r, int16_t color) {
  // One of the two parts is enough for the block to be written. With neither, nothing goes out and
  // the result is 0.
  if (!r || (r->header.empty() && r->footer.empty())) return 0;
  char fallback[48] = "(P10,TF0,FG0|)";
  // With a color the fallback also changes its size, from 10 to 12.
  if (color >= 0) std::snprintf(fallback, sizeof fallback, "(P12,TF0,FG%d|)", color);
  std::fputs("Headers And Footers\n", out);
  // A page type of 0 means not set and is written as 2.
  std::fprintf(out, "%s %d\n", "pageType", r->pageType ? r->pageType : 2);
  std::fprintf(out, "Header Margin: %d\n", r->headerMargin);
  std::fprintf(out, "Footer Margin: %d\n", r->footerMargin);
  std::fprintf(out, "%s %d\n", "HlineCount", int(r->header.size()));
  std::fprintf(out, "%s %d\n", "FlineCount", int(r->footer.size()));
  const char* const keys[2][3] = {{"HleftText", "HcentText", "HrightText"}, {"FleftText", "FcentText", "FrightText"}};
  // Headers come first, then footers. Each line gives its left, centre and right texts in turn,
  // all three even when empty, and line numbers start at 0 in both parts. A header of two lines
  // thus writes six groups of key, attributes and text.
  for (int part = 0; part < 2; ++part) {
    const std::vector<XlsHdrFtrLine>& lines = part ? r->footer : r->header;
    for (size_t n = 0; n < lines.size(); ++n)
      for (int p = 0; p < 3; ++p) {
        const XlsHdrFtrLine& l = lines[n];
        std::fprintf(out, "%s %d\n", keys[part][p], int(n));
        // A font counts only where there is text for it and it was set; an empty text gets the
        // fallback even if its font is set.
        const bool own = !l.texts[p].empty() && l.fonts[p].set;
        // The string from GetFontAttr lives until the end of this statement, so its characters are
        // still there while fprintf reads them. Footers use the same HFATTRS key as headers.
        std::fprintf(out, "%s %s\n", "HFATTRS", own ? GetFontAttr(l.fonts[p], color).c_str() : fallback);
        std::fprintf(out, "HFTEXT :%s\n", l.texts[p].c_str());
      }
  }
  std::fputs("Headers And Footers End\n", out);
  return 1;
}
