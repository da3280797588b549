// The Lotus WK3 writer of sheetexp: cells addressed by row, sheet and column, the
// column formats of each row written as runs, numbers as small numbers or 10-byte
// reals built from the double's bits. Record bodies are bounded: the 3000-byte
// label and formula buffers and the 1284-byte row format body.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "exptext.h"
#include "imputil.h"
#include "lotwrite.h"
#include "sheetexp.h"
#include "strfl.h"
#include "wk3write.h"

namespace expo {

namespace {

// Every cell record is built within this size. Its 4 coordinate bytes come first, which leaves
// 2996 for the rest, and the limits in WK3LabelCell and WK3FormulaCell are worked out from that.
constexpr int kCellBuffer = 3000;
constexpr int kFormatBody = 1284;

// These two tables carry one row per sheet from WK3Format to WK3FormatRow. WK3ColFmt holds the
// format byte of each column and WK3SizeRow the number of columns in use, where 0 means that
// nothing waits to be written.
uint8_t WK3ColFmt[256][256];
int WK3SizeRow[256];

// Gives the body length of the record types whose length is fixed, and -1 for those whose length
// the caller decides, such as 0x13 or 0x16. WK3WriteRec lets a fixed length win over the caller's.
int fixedLength3(int opcode) {
  switch (opcode) {
    case 0x00: return 26;
    case 0x01: return 0;
    case 0x03: return 6;
    case 0x04: return 28;
    case 0x05: return 16;
    case 0x06: return 5;
    case 0x0D: return 18;
    case 0x14: case 0x15: return 4;
    case 0x17: return 14;
    case 0x18: return 6;
    case 0x1C: return 6;
    case 0x1E: return 1;
    default: return -1;
  }
}

void put16(uint8_t* out, int value) { LotPut16(out, value); }

// Indexed by the byte less 0xA0, so the 96 entries cover exactly 0xA0 to 0xFF. ConvertToGroup1
// depends on that count.
const uint8_t KvToWK3Chars[96] = {
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,
};

// A text's character that code page 850 cannot hold is named in the run's report.
void reportStandIn(unsigned char lost, int row, int col) {
  // Callers pass the result of ConvertToGroup1 straight in, so 0 means nothing was lost and no
  // message is due. Rows and columns count from 0 here and from 1 in the message.
  if (!lost) return;
  char text[400];
  std::snprintf(text, sizeof text, QuickGetStr(28696), lost);
  Ermsg(text, linecount, row + 1, col + 1);
}

// A cell record body of its coordinate and the bytes; cut to the record buffer.
void cellRecord(int opcode, int sheet, int row, int col, const std::string& rest) {
  uint8_t body[kCellBuffer];
  WriteWK3CELLCOORD(body, row, sheet, col);
  // The cut is silent. A caller whose last byte matters, such as the closing zero of a label, must
  // shorten its text beforehand.
  const size_t n = std::min(rest.size(), size_t(kCellBuffer - 4));
  std::memcpy(body + 4, rest.data(), n);
  WK3WriteRec(opcode, body, int(4 + n));
}

}  // namespace

// Replaces byte for byte and stops at the first zero, so the length never changes and a
// std::string's own buffer can be passed. Bytes below 0x80 stay as they are.
unsigned char ConvertToGroup1(char* text) {
  unsigned char lost = 0;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (*p >= 0xA0) {
      *p = KvToWK3Chars[*p - 0xA0];
    } else if (*p >= 0x80) {
      // Only the first lost character is kept, so a text causes at most one message however many
      // "?" it ends up with.
      if (!lost) lost = *p;
      *p = '?';
    }
  }
  return lost;
}

// Writes the type, the length and then exactly that many body bytes. A body shorter than a fixed
// length is filled up with zeros and a longer one is cut. A null body gives zeros only: type 0x0D
// with no body is written as 18 zero bytes.
void WK3WriteRec(int opcode, const uint8_t* body, int length) {
  const int fixed = fixedLength3(opcode);
  // The length in the header must match the bytes that follow, since a reader steps from record to
  // record by it. Both are therefore taken from n and not from the caller's length.
  const int n = fixed < 0 ? length : fixed;
  uint8_t frame[4];
  put16(frame, opcode);
  put16(frame + 2, n);
  // With no open file the call does nothing, so the record functions need no test of their own.
  if (!lotFP) return;
  std::fwrite(frame, 1, 4, lotFP);
  const int given = body ? std::min(length, n) : 0;
  if (given > 0) std::fwrite(body, 1, size_t(given), lotFP);
  for (int i = given; i < n; ++i) std::fputc(0, lotFP);
}

uint8_t WK3FormatCode(bool prot, int style) { return LotFormatByte(style, prot, true); }

void WK3WriteNonCellInfo(const char* path, const Wk3Settings& s) {
  lotFP = OpenTarget(path);
  // One buffer serves several records in turn. It is cleared before each new one, or bytes of the
  // previous record would show up in fields that are not set.
  uint8_t b[40] = {};
  put16(b, 0x1000);
  put16(b + 2, 4);
  WriteWK3CELLCOORD(b + 4, s.extent.first.row, s.extent.first.sheet, s.extent.first.col);
  WriteWK3CELLCOORD(b + 8, s.extent.last.row, s.extent.last.sheet, s.extent.last.col);
  b[16] = 1;
  WK3WriteRec(0x00, b, 26);

  std::memset(b, 0, sizeof b);
  put16(b, s.calcMode ? 1 : 0);
  // calcOrder holds a letter here: 'N' gives 0, 'R' gives 2, and anything else, an unset 0
  // included, gives 1.
  put16(b + 2, s.calcOrder == 'N' ? 0 : s.calcOrder == 'R' ? 2 : 1);
  put16(b + 4, s.iterations);
  WK3WriteRec(0x03, b, 6);

  // The visible columns: the first sheet's widths taken from the window's width.
  const int width = s.windowWidth ? s.windowWidth : 80;
  int widths[256];
  for (int c = 0; c < 256; ++c) widths[c] = s.defColW ? s.defColW[0] : 9;
  if (s.colWids)
    for (const ColWidth& w : s.colWids[0])
      if (w.column >= 0 && w.column < 256) widths[w.column] = w.width;
  int visible = 0;
  // Counts columns from the left one until the window's width is used up, and the column that
  // crosses the edge counts too. With width 80 and columns of 9, eight columns leave 8, the ninth
  // brings it to -1, and visible is 9.
  for (int c = s.leftCol, left = width; c < 256; ++c) {
    left -= widths[c];
    ++visible;
    if (left < 0) break;
  }
  std::memset(b, 0, sizeof b);
  b[0] = b[1] = b[2] = 1;
  b[6] = uint8_t(visible);
  b[7] = uint8_t(s.windowRows ? s.windowRows : 23);
  b[8] = uint8_t(width);
  b[9] = b[10] = 4;
  WK3WriteRec(0x04, b, 28);

  // The per-sheet tables are indexed by these numbers, so the range is held to 0 to 255. If the
  // last sheet is negative, none of the sheet loops below runs.
  const int firstSheet = std::max<int>(0, s.extent.first.sheet), lastSheet = std::min<int>(255, s.extent.last.sheet);
  for (int sheet = firstSheet; sheet <= lastSheet; ++sheet) {
    std::memset(b, 0, sizeof b);
    b[0] = uint8_t(sheet);
    put16(b + 4, s.openRow);
    b[6] = uint8_t(s.openCol);
    b[7] = uint8_t(s.leftCol);
    put16(b + 8, s.topRow);
    WK3WriteRec(0x05, b, 16);
  }
  bool anyLayout = false;
  for (int sheet = firstSheet; sheet <= lastSheet; ++sheet) {
    if (!s.defColW || s.defColW[sheet] == 0) continue;
    anyLayout = true;
    std::memset(b, 0, sizeof b);
    b[0] = uint8_t(sheet);
    b[4] = uint8_t(s.defColW[sheet]);
    WK3WriteRec(0x06, b, 5);
  }
  // When no sheet has a default width, one record still goes out, giving sheet 0 a width of 10.
  if (!anyLayout) {
    std::memset(b, 0, sizeof b);
    b[4] = 10;
    WK3WriteRec(0x06, b, 5);
  }
  for (int sheet = firstSheet; s.colWids && sheet <= lastSheet; ++sheet) {
    const std::vector<ColWidth>& pairs = s.colWids[sheet];
    if (pairs.empty()) continue;
    std::string body(4, '\0');
    body[0] = char(sheet);
    // Two bytes a pair and at most 256 pairs keep the body within 4 + 512 bytes.
    for (size_t i = 0; i < pairs.size() && i < 256; ++i) {
      body += char(pairs[i].column);
      body += char(pairs[i].width);
    }
    WK3WriteRec(0x07, reinterpret_cast<const uint8_t*>(body.data()), int(body.size()));
  }
  for (int sheet = firstSheet; s.visCols && sheet <= lastSheet; ++sheet) {
    const std::vector<int>& list = s.visCols[sheet];
    if (list.empty()) continue;
    unsigned char hidden[256];
    const int n = GetHidFromVis(list.data(), hidden, int(list.size()), 256);
    if (n <= 0) continue;
    std::string body(4, '\0');
    body[0] = char(sheet);
    body.append(reinterpret_cast<const char*>(hidden), size_t(n));
    WK3WriteRec(0x08, reinterpret_cast<const uint8_t*>(body.data()), int(body.size()));
  }
  // The loop works on NamedRanges itself, not on a copy. Afterwards the names are in the
  // worksheet's code page and cut short, so code that needs them as read must run earlier.
  for (NamedRange& n : NamedRanges) {
    reportStandIn(ConvertToGroup1(n.name.data()), n.range.first.row, n.range.first.col);
    // The name field runs from byte 2 to byte 17, and the coordinates start at 18. Fifteen
    // characters leave a zero at the end of the field.
    if (n.name.size() > 15) n.name.resize(15);
    uint8_t u[26] = {};
    std::memcpy(u + 2, n.name.data(), n.name.size());
    WriteWK3CELLCOORD(u + 18, n.range.first.row, std::max<int>(0, n.range.first.sheet), n.range.first.col);
    WriteWK3CELLCOORD(u + 22, n.range.last.row, std::max<int>(0, n.range.last.sheet), n.range.last.col);
    WK3WriteRec(0x09, u, 26);
  }
  // Clears what an earlier file may have left pending, so the first WK3FormatRow writes only
  // formats collected for this one.
  std::memset(WK3SizeRow, 0, sizeof WK3SizeRow);
}

// Notes a format for the columns first to last of the row being collected; nothing is written
// until WK3FormatRow. The row number is not used, so the caller must finish one row of a sheet
// before starting the next.
void WK3Format(int sheet, int /*row*/, int first, int last, uint8_t format) {
  if (sheet < 0 || sheet > 255) return;
  for (int c = std::max(first, 0); c <= last && c < 256; ++c) WK3ColFmt[sheet][c] = format;
  if (last + 1 > WK3SizeRow[sheet]) WK3SizeRow[sheet] = std::min(last + 1, 256);
}

// Writes the collected row as runs of equal formats. A single column takes 4 bytes; a longer run
// takes 5, with 0x80 in the fourth and the length less one in the fifth. Three columns of one
// format and then one of another give 4 + 5 + 4 = 13 bytes.
void WK3FormatRow(int sheet, int row) {
  if (sheet < 0 || sheet > 255 || WK3SizeRow[sheet] == 0) return;
  uint8_t body[kFormatBody] = {};
  body[0] = uint8_t(sheet);
  put16(body + 2, row);
  int n = 4;
  const int count = WK3SizeRow[sheet];
  // Leaves room for the longest entry, 5 bytes. The worst row, 256 columns that all differ from
  // their neighbours, needs 4 + 1024 bytes and so fits the body.
  for (int c = 0; c < count && n + 5 <= kFormatBody;) {
    int run = 1;
    while (c + run < count && WK3ColFmt[sheet][c + run] == WK3ColFmt[sheet][c] && run < 256) ++run;
    body[n++] = WK3ColFmt[sheet][c];
    body[n++] = 0;
    body[n++] = 0;
    if (run == 1) {
      body[n++] = 0;
    } else {
      // A run has at most 256 columns, so its length less one fits the byte.
      body[n++] = 0x80;
      body[n++] = uint8_t(run - 1);
    }
    c += run;
  }
  WK3WriteRec(0x13, body, n);
  // Marks the row as written. A second call before the next WK3Format writes nothing.
  WK3SizeRow[sheet] = 0;
}

void WK3GblFmt(int sheet, int numberStyle, int labelStyle, bool prot) {
  if (prot) WK3WriteRec(0x0D, nullptr, 18);
  uint8_t b[12] = {};
  b[0] = uint8_t(sheet);
  b[1] = 1;
  b[4] = WK3FormatCode(prot, numberStyle);
  const int align = labelStyle & 0x70;
  // These are the same alignment characters that WK3LabelCell puts before a text: the double
  // quote, the caret and, for the rest, the apostrophe.
  put16(b + 8, align == 0x20 ? 0x22 : align == 0x30 ? 0x5E : 0x27);
  WK3WriteRec(0x13, b, 12);
}

// Whole numbers from -16384 to 16383 go out in the two-byte form, all others as a 10-byte real: 5
// is short, while 5.5 and 20000 are real. A NaN fails the comparisons and takes the real form.
void WK3Value(int sheet, int row, int col, double value) {
  uint8_t b[10];
  const double t = std::trunc(value);
  // The range is tested before the cast to int, because converting a double that int cannot hold
  // is undefined.
  if (t >= -16384 && t <= 16383 && t == value) {
    WriteWK3SNUM(b, int(t));
    return cellRecord(0x18, sheet, row, col, std::string(reinterpret_cast<char*>(b), 2));
  }
  WriteWK3TREAL(b, value);
  cellRecord(0x17, sheet, row, col, std::string(reinterpret_cast<char*>(b), 10));
}

void WK3LabelCell(int sheet, int row, int col, const char* text, int align) {
  // An empty text leaves no record at all, so the cell is simply absent from the worksheet.
  if (!*text) return;
  std::string t = text;
  reportStandIn(ConvertToGroup1(t.data()), row, col);
  const int a = align & 0x70;
  // The prefix is added after the conversion and is plain ASCII. Repeating text (0x40) is the one
  // case that needs two characters, the apostrophe and a backslash.
  const std::string prefix = a == 0x20 ? "\x22" : a == 0x30 ? "\x5E" : a == 0x40 ? "\x27\x5C" : "\x27";
  std::string rest = prefix + t;
  // Cuts to 2995 bytes so that the closing zero is still within the 2996 that cellRecord keeps.
  rest.resize(std::min(rest.size(), size_t(kCellBuffer - 5)));
  cellRecord(0x16, sheet, row, col, rest + '\0');
}

void WK3ErrCell(int sheet, int row, int col) { cellRecord(0x14, sheet, row, col, ""); }
void WK3NACell(int sheet, int row, int col) { cellRecord(0x15, sheet, row, col, ""); }

void WK3ValueKeptCell(int sheet, int row, int col, const char* formula, double value, const char* stringResult,
                      int kind) {
  LOTreportValueKept(formula, row, col);
  // A text result is looked at first and wins over kind. An empty one writes no cell, as
  // WK3LabelCell skips empty texts.
  if (stringResult) return WK3LabelCell(sheet, row, col, stringResult, 0);
  if (kind == 1) return WK3ErrCell(sheet, row, col);
  if (kind == 2) return WK3NACell(sheet, row, col);
  return WK3Value(sheet, row, col, value);
}

void WK3FormulaCell(int sheet, int row, int col, const char* formula, double value, const char* stringResult,
                    int kind) {
  Sheet_Number = sheet;
  uint8_t code[kCellBuffer];
  int failure = 0;
  // The code may take 2986 bytes: the buffer less 4 for the coordinate and 10 for the value.
  // cellRecord therefore never cuts a formula in the middle. A length of 0 counts as a failure
  // too.
  const int length = WK3copyexpr(value, formula, code, kCellBuffer - 14, &failure);
  if (length == 0) failure = 1;
  else if (failure == 1) failure = 3;
  // A formula the worksheet cannot hold keeps its last value, and the run says so.
  if (failure) return WK3ValueKeptCell(sheet, row, col, formula, value, stringResult, kind);
  // The value field of a formula is either a real or a mark in its last three bytes: 0xE0 for
  // text, 0xC0 for an error, 0xD0 for not available, each followed by two 0xFF. A text result
  // again goes before kind.
  uint8_t v[10] = {};
  if (stringResult) v[7] = 0xE0, v[8] = v[9] = 0xFF;
  else if (kind == 1) v[7] = 0xC0, v[8] = v[9] = 0xFF;
  else if (kind == 2) v[7] = 0xD0, v[8] = v[9] = 0xFF;
  else WriteWK3TREAL(v, value);
  cellRecord(0x19, sheet, row, col,
             std::string(reinterpret_cast<char*>(v), 10) + std::string(reinterpret_cast<char*>(code), size_t(length)));
  // The formula record can only mark that its result is a text. The text itself follows directly
  // in a record of its own, with two blanks standing for an empty one.
  if (stringResult) {
    std::string t = *stringResult ? stringResult : "  ";
    reportStandIn(ConvertToGroup1(t.data()), row, col);
    // The text ends in its zero, as a label's does: readers that take the record's
    // last byte for it would cut the text's last character.
    t.resize(std::min(t.size(), size_t(kCellBuffer - 5)));
    cellRecord(0x1A, sheet, row, col, t + '\0');
  }
}

// The end record, type 0x01, has to be the last one before the file is closed. Without an open
// file neither the trailer nor the close is tried.
void WK3eof() {
  if (!lotFP) return;
  const uint8_t misc[6] = {0, 0, 0x2D, 0, 0, 0};
  WK3WriteRec(0x1C, misc, 6);
  for (uint8_t i = 0; i < 3; ++i) {
    const uint8_t cell[4] = {i, 0, 0, 0};
    WK3WriteRec(0x1D, cell, 4);
  }
  const uint8_t graph = 0;
  WK3WriteRec(0x1E, &graph, 1);
  WK3WriteRec(0x01, nullptr, 0);
  CloseTarget(lotFP);
}

}  // namespace expo
