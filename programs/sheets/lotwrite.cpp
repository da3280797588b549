// The Lotus WK1 writer and the WK1 formula encoder. Every record is written field
// by field, little-endian; numbers are built from the double's bits. Label and
// formula bodies live in a 512-byte record buffer: a label that does not fit is
// cut, a formula whose code does not fit is stored as its label fallback.
#include "lotwrite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "callforms.h"
#include "exptext.h"
#include "exptree.h"
#include "lotfuncs.h"
#include "sheetexp.h"
#include "strfl.h"

namespace expo {

// Writes a WK1 worksheet and turns formula text into Lotus postfix byte code. LOTWriteNonCellInfo
// opens the file and writes the settings, then for each cell LOToutcellstyle stores format and
// address in the shared head, which LOTputval, LOTlabel and LOTcopyexpr put into their records;
// LOTeof ends the file. A formula is capitalised, rewritten, parsed to a tree and walked by
// Encoder, operands before operators. Relative references are distances from head, so it must hold
// the formula's cell before encoding starts. A nonzero failure code makes the cell keep its last
// value in place of the formula.
FILE* lotFP = nullptr;
// Added by addOffsets to the relative parts of each parsed reference; absolute parts stay as they
// are.
int LotRowOffset = 0, LotColOffset = 0, LotSheetOffset = 0;
// The sheet written into a WK3 coordinate whose reference names no sheet (-1).
int Sheet_Number = 0;

// Indexed by the encoder's failure code, so the order must match the codes 1, 2 and 3 set in
// Encoder; 0 is success and has no text.
const char* const LotFailureText[4] = {"", " ; ERROR IN CORVEX FUNCTION",
                                       " ; CORVEX AND LOTUS FUNCTIONS HAVE INCOMPATIBLE ARGUMENTS",
                                       " ; CORVEX FUNCTION UNSUPPORTED IN LOTUS"};

// Keeps the low 16 bits, low byte first; a negative value comes out in two's complement, so -2
// becomes FE FF.
void LotPut16(uint8_t* out, int value) {
  out[0] = uint8_t(value & 0xFF);
  out[1] = uint8_t((value >> 8) & 0xFF);
}

namespace {

constexpr int kRecordBuffer = 512;
void put16(uint8_t* out, int value) { LotPut16(out, value); }
// Larger than a record, so a formula too long for the file is still encoded and is then turned
// down by the length test in LOTformula.
constexpr int kCodeBuffer = 2048;

// The cell being written. LOTcellout reads it as well as the record writers, so a stale address
// would also shift relative references.
struct {
  uint8_t format = 0;
  int16_t col = 0, row = 0;
} head;

// The fixed body length of the record, -1 for a variable one.
int fixedLength(int opcode) {
  // Opcodes not listed, such as 15, 16 and 0x33, take the length the caller gives.
  switch (opcode) {
    case 1: return 0;
    case 2: case 3: case 4: case 5: case 36: case 47: return 1;
    case 6: return 8;
    case 7: return 32;
    case 8: return 3;
    case 13: return 7;
    case 14: return 13;
    case 42: return 16;
    case 100: return 32;
    case 150: return 6;
    default: return -1;
  }
}

void writeBytes(const uint8_t* bytes, size_t n) {
  if (lotFP && n) std::fwrite(bytes, 1, n, lotFP);
}

// Fills bytes 0 to 4; each cell record puts its own content from byte 5 on.
void cellHead(uint8_t* body) {
  body[0] = head.format;
  put16(body + 1, head.col);
  put16(body + 3, head.row);
}

}  // namespace

// Makes a fixed-length record exactly that long: a longer body is cut and a shorter or null one
// filled up with zeros. With opcode 7 and 20 bytes given, 12 zeros follow, so the next record
// still starts where a reader expects it.
void LOTWriteRec(int opcode, const uint8_t* body, int length) {
  const int fixed = fixedLength(opcode);
  const int n = fixed < 0 ? length : fixed;
  uint8_t frame[4];
  put16(frame, opcode);
  put16(frame + 2, n);
  writeBytes(frame, 4);
  const int given = body ? std::min(length, n) : 0;
  writeBytes(body, size_t(given));
  static const uint8_t zeros[64] = {};
  for (int left = n - given; left > 0; left -= 64) writeBytes(zeros, size_t(std::min(left, 64)));
}

void LOTbof(const char* path) {
  lotFP = OpenTarget(path);
  const uint8_t bof[6] = {0x00, 0x00, 0x02, 0x00, 0x06, 0x04};
  writeBytes(bof, 6);
}

// Shifting the bits out gives the same byte order on any host. Negative zero compares equal to 0
// and is therefore written as plain zero.
void LOTWrite8ByteIeee(uint8_t* out, double value) {
  uint64_t bits = 0;
  if (value != 0) std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(bits >> (8 * i));
}

// The number is stored doubled, which leaves bit 0 clear: 100 becomes C8 00. Only -16384 to 16383
// survive the doubling in 16 bits, and operand3 checks that range first.
void WriteWK3SNUM(uint8_t* out, int n) { put16(out, (n * 2) & 0xFFFF); }

// Widens a double to the 80-bit extended form: 64 bits of significand whose top bit is explicit,
// then 15 bits of exponent and the sign. For 1.0 the exponent is 1023 - 1023 + 16383, so the last
// two bytes are FF 3F.
void WriteWK3TREAL(uint8_t* out, double value) {
  std::memset(out, 0, 10);
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = bits >> 63;
  const int e = int((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t(1) << 52) - 1);
  // Both zeros leave as ten zero bytes. This return also guarantees that the subnormal branch
  // finds a set bit, without which its loop would not end.
  if (e == 0 && m == 0) return;
  uint64_t significand = 0;
  int exponent = 0;
  if (e == 0x7FF) {
    // Infinity and NaN take the largest exponent; shifting the fraction along keeps the two apart.
    significand = (uint64_t(1) << 63) | (m << 11);
    exponent = 0x7FFF;
  } else if (e == 0) {
    // A subnormal has no implied leading 1, so its highest set bit is moved to bit 63 and the
    // exponent follows from where it stood. The smallest one, m = 1, has top 0 and exponent 16383
    // - 1074 = 15309.
    int top = 51;
    while (!(m >> top)) --top;
    significand = m << (63 - top);
    exponent = top - 1074 + 16383;
  } else {
    significand = (uint64_t(1) << 63) | (m << 11);
    exponent = e - 1023 + 16383;
  }
  for (int i = 0; i < 8; ++i) out[i] = uint8_t(significand >> (8 * i));
  out[8] = uint8_t(exponent & 0xFF);
  out[9] = uint8_t(((exponent >> 8) & 0x7F) | (negative ? 0x80 : 0));
}

void WriteWK3CELLCOORD(uint8_t* out, int row, int sheet, int col) {
  put16(out, row);
  out[2] = uint8_t(sheet);
  out[3] = uint8_t(col);
}

// Bit 15 marks a relative part, and the rest is then the distance from the cell in head. From
// column 3, relative column 5 is written as 8002 and relative column 1 as FFFE, while absolute
// column 5 is 0005. The column goes first, unlike in a WK3 coordinate.
void LOTcellout(uint8_t* out, const RangeCorner& ref) {
  const int col = ref.colAbs ? ref.col & 0x7FFF : ((ref.col - head.col) & 0xFFFF) | 0x8000;
  const int row = ref.rowAbs ? ref.row & 0x7FFF : ((ref.row - head.row) & 0xFFFF) | 0x8000;
  put16(out, col);
  put16(out + 2, row);
}

void LOTrangeout(uint8_t* out, const RangeRecord& range) {
  LOTcellout(out, range.first);
  LOTcellout(out + 4, range.last);
}

// Packs protection into bit 7, the type into bits 4 to 6 and decimals or a special number into
// bits 0 to 3. Style 0x402 with protection gives 0x80 + 0x10 + 2 = 0x92. A kind the switch does
// not list ends as type 0 with 0.
uint8_t LotFormatByte(int style, bool prot, bool wk3) {
  const int kind = style & 0x0F00;
  int decimals = style & 0x000F;
  // For these kinds 15 is no count of decimals; left in, it would go into the low bits as it is.
  if (kind >= 0x300 && kind <= 0x700 && decimals == 15) decimals = 0;
  int type = 0, low = 0;
  switch (kind) {
    case 0x300: type = 0, low = decimals; break;
    case 0x400: type = 1, low = decimals; break;
    case 0x500: type = 2, low = decimals; break;
    case 0x700: type = 3, low = decimals; break;
    case 0x600: type = 4, low = decimals; break;
    case 0x200:
      if (wk3 && decimals != 15) type = 0, low = decimals;
      else type = 7, low = 1;
      break;
    case 0x900: type = 7, low = wk3 ? 1 : 0; break;
    case 0x800: type = 7, low = decimals == 4 || decimals == 14 ? 9 : decimals == 15 ? 4 : 2; break;
    case 0xA00: {
      // Values 0 to 3 are looked up here; a higher one passes through for WK3 and falls to 0 for
      // WK1.
      const int variants[4] = {7, 8, 11, 12};
      type = 7, low = decimals < 4 ? variants[decimals] : wk3 ? decimals : 0;
      break;
    }
    case 0xF00: type = 7, low = 5; break;  // text
    case 0x100: type = 7, low = wk3 ? 1 : 15; break;
    case 0xB00: type = 7, low = 15; break;
    default: break;
  }
  return uint8_t((prot ? 0x80 : 0) | (type << 4) | (low & 0x0F));
}

// A given prefix must have room for two bytes. Alignment is applied after the text style and wins
// over it; when neither applies, the first byte keeps what the caller put there. Null asks for the
// format byte alone.
uint8_t LOTGetCellFormat(int style, bool prot, int align, uint8_t* prefix) {
  const int kind = style & 0x0F00;
  if (prefix) {
    if (kind == 0xF00) prefix[0] = 0x27;
    switch (align) {
      case 0x10: prefix[0] = 0x27; break;
      case 0x20: prefix[0] = 0x22; break;
      case 0x30: prefix[0] = 0x5E; break;
      case 0x40: prefix[0] = 0x5C; break;
      default: break;
    }
    prefix[1] = 0;
  }
  return LotFormatByte(style, prot, false);
}

// Has to run before any record or formula of the cell, as nothing else sets head.
void LOToutcellstyle(int style, bool prot, uint8_t* prefix, int align, const RangeCorner& cell) {
  head.format = LOTGetCellFormat(style, prot, align, prefix);
  head.col = cell.col;
  head.row = cell.row;
}

void LOTWriteNonCellInfo(const char* path, const LotSettings& s) {
  LOTbof(path);
  uint8_t b[32] = {};
  RangeRecord extent = s.extent;
  // With every part absolute the corners are written as plain numbers; relative ones would be
  // taken as distances from head, which no cell has set for this record.
  extent.first.colAbs = extent.first.rowAbs = extent.last.colAbs = extent.last.rowAbs = 1;
  LOTrangeout(b, extent);
  LOTWriteRec(6, b, 8);
  const uint8_t cpi[6] = {0xFF, 0, 0, 0, 0, 0};
  LOTWriteRec(150, cpi, 6);
  // An iteration count of 0 is written as 1.
  uint8_t one = uint8_t(s.iterations == 0 ? 1 : s.iterations);
  LOTWriteRec(47, &one, 1);
  one = uint8_t(s.calcMode);
  LOTWriteRec(2, &one, 1);
  one = s.calcOrder == 'C' ? 0x01 : s.calcOrder == 'R' ? 0xFF : 0x00;
  LOTWriteRec(3, &one, 1);
  one = 0;
  LOTWriteRec(4, &one, 1);
  one = 1;
  LOTWriteRec(5, &one, 1);
  one = s.protect ? 0xFF : 0x00;
  LOTWriteRec(36, &one, 1);
  const int fields[15] = {s.cursorCol, s.cursorRow, LOTGetCellFormat(s.numberStyle, false, 0, nullptr),
                          s.columnWidth, s.screenCols, s.screenRows, s.leftCol, s.topRow, 0, 0, 0, 0, 4, 4, 72};
  std::memset(b, 0, sizeof b);
  // Each field takes a 16-bit slot of which only the low byte is filled. The 15 fields cover 30
  // bytes, and the last two stay zero from the clearing above.
  for (int i = 0; i < 15; ++i) b[2 * i] = uint8_t(fields[i] & 0xFF);
  LOTWriteRec(7, b, 32);
  if (s.widths)
    for (const ColWidth& w : *s.widths) {
      put16(b, w.column);
      b[2] = uint8_t(w.width);
      LOTWriteRec(8, b, 3);
    }
  // Cleared again because the window settings and widths used the same buffer. Without a list of
  // visible columns no bit is set, so no column is hidden.
  std::memset(b, 0, sizeof b);
  if (s.visible && !s.visible->empty()) {
    unsigned char hidden[256];
    const int n = GetHidFromVis(s.visible->data(), hidden, int(s.visible->size()), 256);
    // One bit per column, lowest first: column 10 is bit 2 of byte 1.
    for (int i = 0; i < n; ++i) b[hidden[i] / 8] |= uint8_t(1 << (hidden[i] % 8));
  }
  LOTWriteRec(100, b, 32);
  const uint8_t titles[16] = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
  LOTWriteRec(42, titles, 16);
}

void LOTputval(double value, int /*style*/, bool hasValue) {
  if (!hasValue) return;
  uint8_t body[13];
  cellHead(body);
  const double t = std::trunc(value);
  // Whole numbers that fit 16 bits take the short record: 42 does, while 42.5 and 40000 need the
  // eight-byte one. NaN fails the comparisons and goes there too.
  if (t >= -32768 && t <= 32767 && t == value) {
    put16(body + 5, int(t));
    LOTWriteRec(13, body, 7);
    return;
  }
  LOTWrite8ByteIeee(body + 5, value);
  LOTWriteRec(14, body, 13);
}

void LOTlabel(uint8_t prefix, const char* text) {
  uint8_t body[kRecordBuffer];
  cellHead(body);
  body[5] = prefix ? prefix : 0x22;
  // Five head bytes, the prefix and the closing zero leave 505 characters for the text.
  const size_t n = std::min(std::strlen(text), size_t(kRecordBuffer - 7));
  std::memcpy(body + 6, text, n);
  body[6 + n] = 0;
  LOTWriteRec(15, body, int(7 + n));
}

void LOTreportValueKept(const char* formula, int row, int col) {
  std::string shown = formula;
  // Drops one leading sign and whatever follows the first newline, so the message shows the
  // formula's own line only.
  if (!shown.empty() && (shown[0] == '+' || shown[0] == '=')) shown.erase(0, 1);
  if (const size_t end = shown.find('\n'); end != std::string::npos) shown.resize(end);
  char message[600];
  std::snprintf(message, sizeof message, QuickGetStr(28702), shown.c_str());
  Ermsg(message, linecount, row + 1, col + 1);
}

// Kind says what the last value is: 0 a number, 1 an error, 2 not available, 3 a text. On failure
// the cell is still written by its kind, as a label, an error formula or a number, so no cell is
// lost.
void LOTformula(const uint8_t* code, double value, int length, int failure, const char* text, int kind,
                const char* textResult) {
  // The code starts at byte 15, after head, value and length, which leaves 497 bytes for it.
  if (failure == 0 && length > kRecordBuffer - 15) failure = 1;
  if (failure != 0) {
    LOTreportValueKept(text, head.row, head.col);
    if (kind == 3) return LOTlabel(0x27, textResult ? textResult : "");
    if (kind == 1 || kind == 2) {
      // The error itself: a formula of @ERR or @NA alone.
      const uint8_t error[2] = {uint8_t(kind == 1 ? 0x20 : 0x1F), 3};
      // Calls itself just once more: failure is 0 and two bytes fit. The opcodes 0x20 and 0x1F are
      // 32 and 31, ERROR and NA in the function table.
      return LOTformula(error, 0, 2, 0, text, kind);
    }
    return LOTputval(value, 0, true);
  }
  uint8_t body[kRecordBuffer];
  cellHead(body);
  if (kind == 0) {
    LOTWrite8ByteIeee(body + 5, value);
  } else {
    // A text result is not a number; an error is the infinity the readers take for
    // ERR, not-available the negative one for NA.
    const uint8_t notNumber[8] = {uint8_t(kind == 3 ? 0x01 : 0), 0, 0, 0, 0, 0, 0xF0, uint8_t(kind == 2 ? 0xFF : 0x7F)};
    std::memcpy(body + 5, notNumber, 8);
  }
  put16(body + 13, length);
  std::memcpy(body + 15, code, size_t(length));
  LOTWriteRec(16, body, 15 + length);
  // A text result follows in a STRING record: readers that do not recalculate show
  // it, where the not-a-number alone left them none.
  if (kind == 3 && textResult) {
    cellHead(body);
    const size_t n = std::min(std::strlen(textResult), size_t(kRecordBuffer - 6));
    std::memcpy(body + 5, textResult, n);
    body[5 + n] = 0;
    LOTWriteRec(0x33, body, int(6 + n));
  }
}

void force_upper_str(char* text) {
  for (char* p = text; *p; ++p) *p = char(std::toupper((unsigned char)*p));
}

// Text between quotes keeps its case. A doubled quote inside a string switches the flag twice and
// so changes nothing.
void force_upper_formula(char* text) {
  bool quoted = false;
  for (char* p = text; *p; ++p) {
    if (*p == '"') quoted = !quoted;
    else if (!quoted) *p = char(std::toupper((unsigned char)*p));
  }
}

// Only the searched text is capitalised here, so an entry of NamedRanges is found only if stored
// in capitals. Without a match the range is left untouched.
int is_name_range(const char* text, RangeRecord* range) {
  std::string upper = text;
  force_upper_str(upper.data());
  for (const NamedRange& n : NamedRanges)
    if (n.name == upper) {
      *range = n.range;
      return 1;
    }
  return 0;
}

int KvToWK3Func(const char* name, int* args) {
  constexpr int count = int(sizeof FNDEFWK3 / sizeof FNDEFWK3[0]);
  for (int i = 0; i < count && i <= 214; ++i)
    // A function the worksheet's reader does not take back has no form here.
    if (FNDEFWK3[i].name && FNDEFWK3[i].supported == 1 && std::strcmp(FNDEFWK3[i].name, name) == 0) {
      *args = FNDEFWK3[i].args;
      // The first match wins: DAYS360 stands at 137 and 214, and the search gives 137 with its two
      // arguments.
      return LOT_FIRST_FUNCTION + i;
    }
  static const char* const addIns[] = {"COSH", "SINH", "TANH", "ACOSH", "ASINH", "ATANH",
                                       "MEDIAN", "FACT", "IRATE", "FVAL", "PVAL"};
  for (const char* a : addIns)
    if (std::strcmp(a, name) == 0) {
      *args = -1;
      // These names share one opcode, so call3 has to write the name itself into the code. The -1
      // lets any argument count pass.
      return 122;
    }
  return 0xFF;
}

int Kv2LotusFunc(const char* name, int* args) {
  for (size_t i = 0; i < FNDEFWK1.size(); ++i)
    if (FNDEFWK1[i].name && FNDEFWK1[i].supported == 1 && std::strcmp(FNDEFWK1[i].name, name) == 0) {
      *args = FNDEFWK1[i].args;
      return int(LOT_FIRST_FUNCTION + i);
    }
  return -1;
}

namespace {

void addOffsets(RangeCorner& c) {
  // A sheet of -1 means the formula's own sheet and must stay -1, or the offset would turn it into
  // a sheet number.
  if (!c.rowAbs) c.row = int16_t(c.row + LotRowOffset);
  if (!c.colAbs) c.col = int16_t(c.col + LotColOffset);
  if (!c.sheetAbs && c.sheet != -1) c.sheet = int16_t(c.sheet + LotSheetOffset);
}

}  // namespace

// Tries the text as a name, a range and a cell before a number, so a named range wins over other
// readings. References come back with the offsets already added; value is set for numbers only.
int LOToutoprnd(const char* text, RangeRecord* range, double* value) {
  int kind = OPD_STRING;
  if (is_name_range(text, range)) kind = OPD_NAME;
  else if (filtPrsRange(text, range)) kind = OPD_RANGE;
  else if (filtPrsCell(text, range)) kind = OPD_CELL;
  if (kind != OPD_STRING) {
    addOffsets(range->first);
    addOffsets(range->last);
    return kind;
  }
  if (!text[0]) return OPD_NONE;
  if (std::atoi(text) == 0 && text[0] != '0') return OPD_STRING;
  *value = std::atof(text);
  const double t = std::trunc(*value);
  return t >= -32768 && t <= 32767 && t == *value ? OPD_INTEGER : OPD_NUMBER;
}

bool BeyondFirstSheet(const char* text) {
  std::string upper = text;
  force_upper_str(upper.data());
  // Names are looked up first, since a sheet name alone need not parse as a reference.
  if (std::find(LaterSheetNames.begin(), LaterSheetNames.end(), upper) != LaterSheetNames.end()) return true;
  RangeRecord r;
  double v = 0;
  const int kind = LOToutoprnd(text, &r, &v);
  if (kind != OPD_CELL && kind != OPD_RANGE && kind != OPD_NAME) return false;
  // -1 is the formula's own sheet, the first.
  return (r.first.sheet != -1 && r.first.sheet != 0) || (r.last.sheet != -1 && r.last.sheet != 0);
}

// The encoder sees the argument of INDIRECT as a mere string, so a sheet in it has to be found in
// the text. INDIRECT("B!A1") counts, INDIRECT("A1") and INDIRECT(A1) do not, and quoted text
// outside the call is passed over.
bool IndirectBeyondFirstSheet(const char* formula) {
  bool quoted = false;
  for (const char* p = formula; *p; ++p) {
    if (*p == '"') quoted = !quoted;
    if (quoted || strncasecmp(p, "INDIRECT(", 9) != 0) continue;
    const char* q = p + 9;
    while (*q == ' ') ++q;
    if (*q != '"') continue;
    const char* close = std::strchr(q + 1, '"');
    if (close && std::memchr(q + 1, '!', size_t(close - q - 1))) return true;
  }
  return false;
}

namespace {

// The encoder's state for one formula.
struct Encoder {
  bool wk3 = false;
  int limit = kCodeBuffer;
  uint8_t* code;
  int pos = 0;
  int failure = 0;
  // The argument count of the parenthesis closed last; the call that owns it reads it right after
  // walking its list.
  int current = 1;
  // A stack with one count per open parenthesis, so that a nested call does not disturb the count
  // of the list around it.
  int counts[100];
  int countDepth = 0;

  void byte(int b) {
    // The two bytes held back leave room for the zero that LOTencodeFor puts after the code. Once
    // full, further bytes are dropped and the first failure code is kept.
    if (pos >= limit - 2) {
      failure = failure ? failure : 1;
      return;
    }
    code[pos++] = uint8_t(b);
  }
  void bytes(const uint8_t* b, int n) {
    for (int i = 0; i < n; ++i) byte(b[i]);
  }

  void coordinate(const RangeCorner& c) {
    uint8_t b[4];
    WriteWK3CELLCOORD(b, c.row, c.sheet == -1 ? Sheet_Number : c.sheet, c.col);
    bytes(b, 4);
  }

  // WK3 operands: names by their text, references with flags for the relative parts.
  void operand3(const char* text) {
    RangeRecord r;
    double v = 0;
    uint8_t b[10];
    const int kind = LOToutoprnd(text, &r, &v);
    if (kind == OPD_NAME) {
      byte(7);
      // The name goes in as text with its closing zero, where WK1 stores the range it stands for.
      return bytes(reinterpret_cast<const uint8_t*>(text), int(std::strlen(text)) + 1);
    }
    if (kind == OPD_RANGE || kind == OPD_CELL) {
      byte(kind == OPD_RANGE ? 2 : 1);
      byte(0x24 | (r.first.colAbs ? 0 : 0x01) | (r.first.rowAbs ? 0 : 0x02) | (r.last.rowAbs ? 0 : 0x18));
      coordinate(r.first);
      if (kind == OPD_RANGE) coordinate(r.last);
      return;
    }
    if (kind == OPD_NONE) return;
    // Beyond this range the doubled form would overflow 16 bits, so 20000 is written as an 80-bit
    // number.
    if (kind == OPD_INTEGER && v >= -16384 && v <= 16383) {
      byte(5);
      WriteWK3SNUM(b, int(v));
      return bytes(b, 2);
    }
    if (kind == OPD_INTEGER || kind == OPD_NUMBER) {
      byte(0);
      WriteWK3TREAL(b, v);
      return bytes(b, 10);
    }
    stringOperand(text);
  }

  void stringOperand(const char* text) {
    byte(6);
    std::string s = text;
    // Strips the quotes at both ends; a lone quote becomes the empty text.
    if (s[0] == '"') s = s.size() >= 2 ? s.substr(1, s.size() - 2) : "";
    bytes(reinterpret_cast<const uint8_t*>(s.c_str()), int(s.size()) + 1);
  }

  void operand(const char* text) {
    if (wk3) return operand3(text);
    // WK1 references have no sheet part, so one to a later sheet would silently point into the
    // first.
    if (BeyondFirstSheet(text)) {
      failure = failure ? failure : 1;
      return;
    }
    RangeRecord r;
    double v = 0;
    uint8_t b[9];
    switch (LOToutoprnd(text, &r, &v)) {
      case OPD_NAME:
      case OPD_RANGE:
        byte(2);
        LOTrangeout(b, r);
        return bytes(b, 8);
      case OPD_CELL:
        byte(1);
        LOTcellout(b, r.first);
        return bytes(b, 4);
      case OPD_NONE: return;
      case OPD_INTEGER:
        byte(5);
        put16(b, int(v));
        return bytes(b, 2);
      case OPD_NUMBER:
        byte(0);
        LOTWrite8ByteIeee(b, v);
        return bytes(b, 8);
      default: return stringOperand(text);
    }
  }

  void op3(const FNode& n) {
    if (n.unary && n.kind == TK_PLUS) return;
    if (n.kind == TK_MINUS) return byte(n.unary ? 14 : 16);
    static const struct { const char* text; int opcode; } WK3BINOP[] = {
        {"+", 15},  {"*", 17},  {"/", 18},     {"^", 19},    {"=", 20},     {"<>", 21}, {"<=", 22},
        {">=", 23}, {"<", 24},  {">", 25},     {"#AND#", 26}, {"#OR#", 27}, {"#NOT#", 28}, {"&", 30},
    };
    for (const auto& e : WK3BINOP)
      if (std::strncmp(n.text, e.text, std::strlen(e.text)) == 0) return byte(e.opcode);
    failure = failure ? failure : 1;
  }

  void op(const FNode& n) {
    if (wk3) return op3(n);
    if (n.unary) {
      // A unary plus writes nothing of its own.
      if (n.kind != TK_PLUS) byte(8);
      return;
    }
    static const struct { const char* text; int opcode; } BINOP[] = {
        {"+", 9},   {"-", 10},  {"*", 11},  {"/", 12},     {"^", 13},    {"=", 14},    {"<>", 15},  {"<=", 16},
        {">=", 17}, {"<", 18},  {">", 19},  {"#AND#", 20}, {"#OR#", 21}, {"#NOT#", 22}, {"+", 23},   {"&", 24},
    };
    // Compares only as many characters as the table entry has, so "<>" and "<=" must stand before
    // "<", which would match them as well. The WK3 table depends on the same order.
    for (const auto& e : BINOP)
      if (std::strncmp(n.text, e.text, std::strlen(e.text)) == 0) return byte(e.opcode);
    failure = failure ? failure : 1;
  }

  // WK1 has no TODAY: the call becomes INT(NOW()).
  bool today(uint16_t call) {
    FNode& n = getnodeP(call);
    n.text = "INT";
    const uint16_t open = AddNode(TK_OPEN, "(");
    const uint16_t now = AddNode(TK_CALL, "NOW");
    const uint16_t empty = AddNode(TK_OPEN, "(");
    if (!open || !now || !empty) return false;
    // Builds INT → "(" → NOW → "()" under the old call node, so the operator or list around it
    // needs no change.
    getnodeP(open).left = now;
    getnodeP(now).right = empty;
    getnodeP(call).right = open;
    return true;
  }

  // The WK3 handlers: STRING is not written, NPV takes no third argument, DDB four.
  int handler3(uint16_t call) {
    const char* name = getnodeP(call).text;
    if (std::strcmp(name, "STRING") == 0) return 1;
    if (std::strcmp(name, "NPV") == 0) {
      // Right to the parenthesis, left to the first comma, then its right side. Commas nest to the
      // right, so another comma there means at least three arguments.
      const uint16_t second = TraverseSeq(call, "RLR");
      return second && getnodeP(second).kind == TK_COMMA ? 2 : 0;
    }
    if (std::strcmp(name, "DDB") == 0) {
      const int count = ArgCount(call);
      if (count <= 4) return 0;
      if (count > 5) return 2;
      uint16_t holder = 0;
      int side = 0;
      const uint16_t fifth = FindArg(TraverseSeq(call, "RL"), 5, &holder, &side);
      if (getnodeP(fifth).kind != TK_OPERAND || std::strcmp(getnodeP(fifth).text, "2") != 0) return 2;
      // The fourth "," gives way to its left side, the fourth argument.
      uint16_t fourthHolder = 0;
      FindArg(TraverseSeq(call, "RL"), 4, &fourthHolder, &side);
      uint16_t parent = TraverseSeq(call, "RL");
      while (getnodeP(parent).right != fourthHolder) parent = getnodeP(parent).right;
      // Takes the last comma out of the chain: DDB(a,b,c,d,2) is walked as DDB(a,b,c,d). Only a
      // literal 2 may be dropped this way; any other fifth argument has failed above.
      getnodeP(parent).right = getnodeP(fourthHolder).left;
      return 0;
    }
    return 0;
  }

  // A function of a fixed count called with another (FIND without its start): its
  // code would take operands of the formula around it, so the cell keeps its value.
  bool fewerArguments(int args) {
    // Relies on current as the argument list left it, so it must follow the walk directly. A
    // negative args accepts every count.
    if (args < 0 || current == args) return false;
    failure = 3;
    return true;
  }

  void call3(uint16_t node, int depth) {
    const FNode& n = getnodeP(node);
    int args = 0;
    const int opcode = KvToWK3Func(n.text, &args);
    if (opcode == 0xFF) {
      failure = 3;
      return;
    }
    // Runs before the arguments are walked because it may shorten the tree.
    if (const int h = handler3(node)) {
      failure = h;
      return;
    }
    walk(n.right, depth + 1);
    if (failure) return;
    if (fewerArguments(args)) return;
    // Removes the 4 that closed the argument list; the opcode takes its place.
    if (pos > 0) --pos;
    byte(opcode);
    if (opcode == 122) {
      const std::string text = std::string("\x18\x01@<<@123>>") + n.text + "(";
      byte(current);
      uint8_t b[2];
      // Two leading bytes, nine characters of marker, the parenthesis and the closing zero make 13
      // besides the name, so MEDIAN gives 19.
      put16(b, int(std::strlen(n.text)) + 13);
      bytes(b, 2);
      bytes(reinterpret_cast<const uint8_t*>(text.c_str()), int(text.size()) + 1);
    } else if (args < 0 && current != 0) {
      byte(current);
    }
  }

  void walk(uint16_t node, int depth) {
    if (!node || failure) return;
    if (depth > 50) {
      failure = 1;
      return;
    }
    const FNode& n = getnodeP(node);
    switch (n.kind) {
      case TK_OPERAND:
        operand(n.text);
        ++current;
        return;
      case TK_OPEN:
        // An empty list still writes its 4, so the caller can take one byte back whatever the list
        // held.
        if (!n.left && !n.right) {
          byte(4);
          current = 0;
          return;
        }
        if (countDepth >= 100) {
          failure = 1;
          return;
        }
        // Starts at 1 and grows with each comma of this list: in SUM(A1,MAX(B1,B2),C1) the inner
        // list ends at 2 and the outer at 3.
        counts[countDepth++] = 1;
        walk(n.left, depth + 1);
        byte(4);
        current = counts[--countDepth];
        return;
      case TK_CALL: {
        if (wk3) return call3(node, depth);
        if (std::strcmp(n.text, "TODAY") == 0) {
          if (!today(node)) failure = 1;
          return walk(node, depth + 1);
        }
        int args = 0;
        const int opcode = Kv2LotusFunc(n.text, &args);
        if (opcode < 0) {
          failure = 3;
          return;
        }
        walk(n.right, depth + 1);
        if (failure) return;
        if (fewerArguments(args)) return;
        if (pos > 0) --pos;  // the 4 that closed the argument list
        byte(opcode);
        // A function of variable count is followed by that count: SUM of three arguments ends in
        // 80, 3.
        if (args < 0 && current > 0) byte(current);
        return;
      }
      case TK_XOR: failure = 1; return;
      case TK_NOT: case TK_AND: case TK_OR:
        if (n.kind != TK_NOT && !n.unary) walk(n.left, depth + 1);
        walk(n.right, depth + 1);
        if (wk3) return byte(n.kind == TK_NOT ? 28 : n.kind == TK_AND ? 26 : 27);
        return byte(n.kind == TK_NOT ? 22 : n.kind == TK_AND ? 20 : 21);
      case TK_COMMA:
        walk(n.left, depth + 1);
        // A comma writes no byte; it only counts. The left side is done by now, so the top of the
        // stack is this list again.
        if (countDepth > 0) ++counts[countDepth - 1];
        return walk(n.right, depth + 1);
      default:
        // Operands first, then the operator: 1+2 in WK1 becomes 5 1 0, 5 2 0, 9.
        if (!n.unary) walk(n.left, depth + 1);
        walk(n.right, depth + 1);
        return op(n);
    }
  }
};

}  // namespace

int LOTencodeFor(bool wk3, int limit, const char* formula, uint8_t* code, int* failure);

// The code buffer must hold kCodeBuffer bytes, as that is the limit the encoder works to.
int LOTencode(const char* formula, uint8_t* code, int* failure) {
  return LOTencodeFor(false, kCodeBuffer, formula, code, failure);
}

int WK3copyexpr(double /*value*/, const char* formula, uint8_t* code, int size, int* failure) {
  return LOTencodeFor(true, size, formula, code, failure);
}

int LOTencodeFor(bool wk3, int limit, const char* formula, uint8_t* code, int* failure) {
  *failure = 0;
  // The formula starts after the first + or = of the line. Without one the result is length 0 with
  // failure 0, which callers read as nothing to write.
  const char* start = std::strpbrk(formula, "+=\n");
  if (!start || *start == '\n') return 0;
  // The worksheets' function names are capitals, as the dump's need not be.
  std::string upper = start + 1;
  force_upper_formula(upper.data());
  const std::string text = LotusForms(upper);
  const uint16_t root = KvBuildTree(text.c_str());
  Encoder e;
  e.wk3 = wk3;
  e.limit = limit;
  e.code = code;
  if (formulaBroken || !root) {
    *failure = 1;
    return 0;
  }
  e.walk(root, 0);
  // Tested again because the walk can add nodes of its own, for TODAY.
  if (formulaBroken && !e.failure) e.failure = 1;
  e.byte(3);
  // The zero lies after the end opcode and is not part of the returned length.
  code[e.pos] = 0;
  *failure = e.failure;
  return e.pos;
}

void LOTcopyexpr(double value, const char* formula, int kind, const char* textResult) {
  uint8_t code[kCodeBuffer];
  int failure = 0;
  const int length = LOTencode(formula, code, &failure);
  const char* start = std::strpbrk(formula, "+=\n");
  if (!start || *start == '\n') return;
  if (length == 0 && failure == 0) return;
  // Only fills in a code when encoding has not already set one, so the first reason stays.
  if (IndirectBeyondFirstSheet(start)) failure = failure ? failure : 1;
  LOTformula(code, value, length, failure, formula, kind, textResult);
}

// Writes the end record before closing, and does nothing when no file is open; LOTclose lets go of
// the file without that record.
void LOTeof() {
  if (!lotFP) return;
  LOTWriteRec(1, nullptr, 0);
  CloseTarget(lotFP);
}

void LOTclose() { DropTarget(lotFP); }

}  // namespace expo
