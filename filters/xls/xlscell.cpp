// Cell records, the shared strings of BIFF8 workbooks and the records that frame a
// sheet's cells (sheet names, used area, protection, the date system). Each cell
// record becomes one dump line: the style text, the cell's address and its value,
// and for a formula its translated text. Every field is read within the record's
// body; a body too short for its record is passed over.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "kvunicode.h"
#include "kvvalue.h"
#include "lotstack.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"
#include "xlt.h"

namespace {

// The last formula id written, kept across the conversions of one process.
int32_t lastFormulaId = 0;

std::string address(int column, int row, XlsFilterState* st) {
  char cell[48];
  Cellrepr(st->sheet, 0, column, 0, row, 0, cell, '!');
  return cell;
}

// A cell line's address and ": " after its style text.
void addAddress(std::string* line, int column, int row, XlsFilterState* st) {
  char cell[48];
  Cellrepr(st->sheet, 0, column, 0, row, 0, cell, '!');
  line->append(cell).append(": ");
}

// The line of a cell handler, kept from cell to cell so that its room is made once.
std::string& cellLine() {
  static std::string line;
  line.clear();
  return line;
}

void prepare(XlsFilterState* st) {
  XLS_Palette_Defined(st);
  XLS_Typefaces_Defined(st);
}

// A double quote or backslash of a string result is preceded by a backslash.
std::string escape_dbl_quotes(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The sheet name of a BOUNDSHEET record: a name with a digit among its first three
// characters would read as a cell reference, so it gets a prefix.
void addSheetName(std::string name, XlsFilterState* st) {
  ++st->sheetCount;
  bool digit = false;
  for (size_t i = 0; i < 3 && i < name.size(); ++i) digit = digit || (name[i] >= '0' && name[i] <= '9');
  st->sheetNames.push_back(digit ? "___" + name : name);
}

// The string result of a formula: the STRING record that follows it, read ahead
// and left in the stream for the record loop.
// The character after the first "(" of the line becomes the given letters.
void markBoolean(std::string* line, const char* letters) {
  const size_t open = line->find('(');
  if (open != std::string::npos && open + 1 < line->size()) line->replace(open + 1, 1, letters);
}

}  // namespace

std::string XlsNumberText(double value) {
  // The shortest form of printf's "%.15g", without its cost on every cell: below
  // 1e15 a whole number is its digits; a normal value whose shortest exact digits
  // are at most 15 is those digits laid out as %g lays them out (fifteen digits
  // come back through a double exactly); the rest take the 15 digits.
  char text[40];
  if (std::fabs(value) < 1e15 && (value == 0 || std::isnormal(value))) {
    if (value == std::trunc(value) && !(value == 0 && std::signbit(value)))
      return std::string(text, std::to_chars(text, text + sizeof text, int64_t(value)).ptr);
    // d.ddde±x: the digits, and the exponent after the 'e'.
    char* sci = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(text), static_cast<const char*>(sci), 'e');
    std::string digits;
    for (const char* p = text; p < e; ++p)
      if (*p >= '0' && *p <= '9') digits += *p;
    if (digits.size() <= 15) {
      int exponent = 0;
      std::from_chars(e + 1 + (e[1] == '+'), sci, exponent);
      std::string out = std::signbit(value) ? "-" : "";
      if (exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e-%02d", -exponent);
        return out + tail;
      }
      if (exponent < 0) return out + "0." + std::string(size_t(-exponent - 1), '0') + digits;
      const size_t whole = size_t(exponent) + 1;
      if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
      return out + digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
  // Rounded up to 15 digits, the largest doubles pass the top of the range
  // (1.79769313486232e+308): they take the shortest digits that read back.
  if (std::fabs(value) > 1.7976931348623e308) {
    double back = 0;
    if (std::from_chars(text + (*text == '-'), end, back).ec != std::errc())
      return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  return std::string(text, end);
}

void XlsAppendUnicode(std::string* out, unsigned code, XlsFilterState* st) {
  if (code < 256) {
    *out += char(code);
    return;
  }
  char* text = nullptr;
  int kind = 0, length = 0;
  MBunicode2kv(code, &text, &kind, &length);
  if ((kind == 1 || kind == 4) && text) {
    *out += text;
  } else {
    *out += '?';
    if (!st->doubleByteWarned) {
      st->doubleByteWarned = 1;
      ErrorMessage(XLT("Unsupported double byte characters replaced with '?'"), nullptr, -1, -1, -1);
    }
  }
  KvFree(text);
}

namespace {

// A BIFF8 string: count, options, the optional run count and extra-data length,
// the characters, the runs and the extra data. With pieces, the string lies in a
// joined record body at the offset given, and a CONTINUE body that begins among its
// characters starts with a fresh options byte that says the width of the rest. A
// string that does not fit the bytes available consumes more than them.
std::string decodeString(const unsigned char* s, size_t offset, size_t available, size_t* consumed,
                         XlsFilterState* st, bool pieces) {
  *consumed = 0;
  if (available < 3) {
    *consumed = available + 1;
    return "";
  }
  const KvByteReader r(s, available);
  const unsigned count = r.le16At(0);
  const unsigned char options = r.u8At(2);
  if (count == 0) {
    *consumed = 3;
    return "";
  }
  size_t pos = 3, runs = 0, extra = 0;
  if (options & 8) {
    if (available >= pos + 2) runs = r.le16At(pos);
    pos += 2;
  }
  if (options & 4) {
    if (available >= pos + 4) extra = r.le32At(pos);
    pos += 4;
  }
  bool wide = options & 1;
  // The piece ends but the last are where CONTINUE bodies begin.
  const size_t boundaries = pieces && !st->pieceEnds.empty() ? st->pieceEnds.size() - 1 : 0;
  std::string out;
  out.reserve(std::min<size_t>(count, available));
  for (unsigned i = 0; i < count; ++i) {
    while (size_t(st->nextPiece) < boundaries && st->pieceEnds[size_t(st->nextPiece)] < offset + pos) ++st->nextPiece;
    if (size_t(st->nextPiece) < boundaries && st->pieceEnds[size_t(st->nextPiece)] == offset + pos) {
      if (pos >= available) break;
      wide = r.u8At(pos) & 1;
      ++pos;
      ++st->nextPiece;
    }
    if (pos + (wide ? 2 : 1) > available) {
      pos = available + 1;
      break;
    }
    XlsAppendUnicode(&out, wide ? r.le16At(pos) : r.u8At(pos), st);
    pos += wide ? 2 : 1;
  }
  *consumed = pos + 4 * runs + extra;
  return out;
}

}  // namespace

std::string xls_8_decode_unicode(const unsigned char* s, size_t available, size_t* consumed, XlsFilterState* st) {
  return decodeString(s, 0, available, consumed, st, false);
}

std::string xls_8_decode_SST_unicode(const unsigned char* s, size_t offset, size_t available, size_t* consumed,
                                     XlsFilterState* st) {
  return decodeString(s, offset, available, consumed, st, true);
}

int xls_8_SST(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const uint32_t unique = r.le32At(4);
  st->sst.clear();
  st->sst.reserve(std::min<size_t>(unique, size_t(length)));
  st->nextPiece = 0;
  size_t offset = 8;
  while (st->sst.size() < unique && offset < size_t(length)) {
    size_t used = 0;
    std::string text = xls_8_decode_SST_unicode(body + offset, offset, size_t(length) - offset, &used, st);
    if (offset + used > size_t(length)) break;
    st->sst.push_back(std::move(text));
    offset += used;
  }
  if (st->sst.size() < unique)
    ErrorMessage(XLT("The shared string table holds fewer strings than it counts."), nullptr, -1, -1, -1);
  return 0;
}

int xls_8_LABELSST(const unsigned char* body, int length, XlsFilterState* st) {
  prepare(st);
  const KvByteReader r(body, size_t(length));
  const int row = r.le16At(0), column = r.le16At(2), format = r.le16At(4);
  const uint32_t index = r.le32At(6);
  if (Error_If_Invalid(row, column, st->sheet)) return 1;
  std::string& line = cellLine();
  XlsDumpStyle(format, 1, &line, row, column, nullptr, st);
  addAddress(&line, column, row, st);
  if (index < st->sst.size()) {
    line += st->sst[index];
  } else {
    ErrorMessage(XLT("Shared string missing from the table; the cell is left empty."), nullptr, row, column,
                 st->sheet);
  }
  Aprintline(st->out, line.c_str());
  return 0;
}

int xls_5_BOUNDSHEET(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const int count = r.u8At(6);
  if (r.u8At(5) & 2) st->chartSheet = 1;
  const int n = std::min<int>(count, length - 7);
  addSheetName(std::string(reinterpret_cast<const char*>(body + 7), size_t(n)), st);
  return 0;
}

int xls_8_BOUNDSHEET(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const bool wide = r.u8At(7) & 1;
  if (r.u8At(5) & 2) st->chartSheet = 1;
  const int n = std::min<int>(r.u8At(6), (length - 8) / (wide ? 2 : 1));
  std::string name;
  for (int i = 0; i < n; ++i) XlsAppendUnicode(&name, wide ? r.le16At(8 + 2 * size_t(i)) : r.u8At(8 + size_t(i)), st);
  addSheetName(std::move(name), st);
  return 0;
}

int xls_DIMENSIONS(const unsigned char* body, int length, XlsFilterState* st) {
  prepare(st);
  const KvByteReader r(body, size_t(length));
  const int lastColumn = r.le16At(6);
  st->dimensions[0] = r.le16At(4);
  st->dimensions[1] = r.le16At(0);
  st->dimensions[2] = lastColumn;
  st->dimensions[3] = r.le16At(2);
  boundsrec(st->out, st->sheet, st->dimensions[0], st->dimensions[1], st->sheet, st->dimensions[2],
            st->dimensions[3]);
  return 0;
}

int xls_8_DIMENSIONS(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const int lastColumn = r.le16At(10);
  st->dimensions[0] = r.le16At(8);
  // Rows beyond a sheet's 65,536 say nothing more.
  st->dimensions[1] = int32_t(std::min<uint32_t>(r.le32At(0), 65536));
  st->dimensions[2] = lastColumn;
  st->dimensions[3] = int32_t(std::min<uint32_t>(r.le32At(4), 65536));
  prepare(st);
  boundsrec(st->out, st->sheet, st->dimensions[0], st->dimensions[1], st->sheet, st->dimensions[2],
            st->dimensions[3]);
  return 0;
}

int xls_PROTECT(const unsigned char* body, int length, XlsFilterState* st) {
  // The globals' PROTECT guards the workbook's structure, not the cells.
  if (st->sheet < 0) return 1;
  st->sheetProtected = KvByteReader(body, size_t(length)).le16At(0);
  return 0;
}

int xls_1904(const unsigned char* body, int length, XlsFilterState* st) {
  st->date1904 = KvByteReader(body, size_t(length)).le16At(0);
  return 0;
}

int xls_BLANK(const unsigned char* body, int length, XlsFilterState* st) {
  prepare(st);
  const KvByteReader r(body, size_t(length));
  const int row = r.le16At(0), column = r.le16At(2), format = r.le16At(4);
  std::string& line = cellLine();
  XlsDumpStyle(format, 0, &line, row, column, nullptr, st);
  addAddress(&line, column, row, st);
  Aprintline(st->out, line);
  return 0;
}

int xls_NUMBER(const unsigned char* body, int length, XlsFilterState* st) {
  prepare(st);
  const KvByteReader r(body, size_t(length));
  const int row = r.le16At(0), column = r.le16At(2), format = r.le16At(4);
  double value = Xls2Ieee(r.bytesAt(6, 8), 8);
  if (Error_If_Invalid(row, column, st->sheet)) return 1;
  std::string& line = cellLine();
  int date = 0;
  XlsDumpStyle(format, 0, &line, row, column, &date, st);
  addAddress(&line, column, row, st);
  if (date) value = XlsDateSerial(value, st);
  line += XlsNumberText(value);
  Aprintline(st->out, line);
  return 0;
}

int xls_LABEL(const unsigned char* body, int length, XlsFilterState* st) {
  prepare(st);
  const KvByteReader r(body, size_t(length));
  const int row = r.le16At(0), column = r.le16At(2), format = r.le16At(4);
  const size_t count = r.le16At(6);
  std::string text;
  if (st->biff8) {
    size_t used = 0;
    text = xls_8_decode_unicode(body + 6, size_t(length - 6), &used, st);
  } else {
    const size_t n = std::min<size_t>(count, size_t(length - 8));
    text.assign(reinterpret_cast<const char*>(r.bytesAt(8, n)), n);
  }
  if (Error_If_Invalid(row, column, st->sheet)) return 1;
  std::string line;
  XlsDumpStyle(format, 1, &line, row, column, nullptr, st);
  line += address(column, row, st) + ": " + text;
  Aprintline(st->out, line.c_str());
  return 0;
}

namespace {
// A formula's error result as the evaluator's state for that error, which the
// writers turn back into the same error; #NULL! has none and is the general one.
const char* resultErrorState(int code) {
  switch (code) {
    case 0x07: return "ERR#DIV/0";
    case 0x0F: return "ERR#TYPE";
    case 0x17: return "ERR#REF";
    case 0x1D: return "ERR#NAME";
    case 0x24: return "ERR#NUM";
    case 0x2A: return "NA";
    default: return "ERROR";
  }
}
}  // namespace

int xls_BOOLERR(const unsigned char* body, int length, XlsFilterState* st) {
  prepare(st);
  const KvByteReader r(body, size_t(length));
  const int row = r.le16At(0), column = r.le16At(2), format = r.le16At(4);
  const int value = r.u8At(6), isError = r.u8At(7);
  if (Error_If_Invalid(row, column, st->sheet)) return 1;
  std::string line;
  XlsDumpStyle(format, 1, &line, row, column, nullptr, st);
  line += address(column, row, st);
  if (isError && value != 0x2A) {
    // An error constant of its kind is a formula that gives it: a constant error of
    // the dump is one for every kind.
    line += std::string("; ") + resultErrorState(value) + "  =" + XlsErrorConstant(value);
  } else if (isError) {
    line += ": NA";
  } else {
    line += ": ";
    markBoolean(&line, "B0");
    line += std::to_string(value);
  }
  Aprintline(st->out, line.c_str());
  return 0;
}

int xls_5_RK(const unsigned char* body, int length, XlsFilterState* st) {
  prepare(st);
  const KvByteReader r(body, size_t(length));
  double value;
  unsigned char rk[4];
  std::memcpy(rk, r.bytesAt(6, 4), 4);
  XLSRkToNum(rk, &value);
  return XlsPrintCell(r.le16At(4), r.le16At(2), r.le16At(0), value, st);
}

namespace {
// A MULRK or MULBLANK record: one body per cell (row, column, then the cell's own
// bytes) for the handler of the single record. The record's own body bounds the
// cells, whatever its last column says.
int splitCells(const unsigned char* body, int length, int cellBytes, XlsRecHandler handler, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  r.need(6);
  const int first = r.le16At(2), last = r.le16At(size_t(length) - 2);
  const int count = std::min(last - first + 1, (length - 6) / cellBytes);
  for (int i = 0; i < count; ++i) {
    unsigned char cell[10];
    std::memcpy(cell, body, 2);
    cell[2] = uint8_t((first + i) & 0xFF);
    cell[3] = uint8_t((first + i) >> 8);
    std::memcpy(cell + 4, body + 4 + cellBytes * i, size_t(cellBytes));
    XlsRunHandler(handler, cell, 4 + cellBytes, st);
  }
  return 0;
}
}  // namespace

int xls_5_MULRK(const unsigned char* body, int length, XlsFilterState* st) {
  return splitCells(body, length, 6, xls_5_RK, st);
}

int xls_5_MULBLANK(const unsigned char* body, int length, XlsFilterState* st) {
  return splitCells(body, length, 2, xls_BLANK, st);
}

int xls_5_FORMULA(const unsigned char* body, int length, XlsFilterState* st) {
  st->sharedFormula = 0;
  st->arrayKind = 0;
  st->lastAnswer = 0;
  prepare(st);
  const KvByteReader r(body, size_t(length));
  const int row = r.le16At(0), column = r.le16At(2), format = r.le16At(4);
  const int tokens = std::min<int>(r.le16At(20), length - 22);
  if (Error_If_Invalid(row, column, st->sheet)) return 1;
  enum { NONE, NUMBER, STRING, BOOLEAN, ERROR } kind = NONE;
  double value = 0;
  int code = 0;
  std::string text;
  const int type = r.u8At(6), result = r.u8At(8);
  if (r.le16At(12) != 0xFFFF) {
    kind = NUMBER;
    value = Xls2Ieee(r.bytesAt(6, 8), 8);
  } else if (type == 0) {
    kind = STRING;
    text = escape_dbl_quotes(XLSGetFormulaString(st));
  } else if (type == 1) {
    kind = BOOLEAN;
    value = result;
  } else if (type == 2) {
    kind = ERROR;
    code = result;
  }
  RangeRecord arrayRange;
  int arrayFlag = 0;
  const int P = XlsParseExpression(body + 22, tokens, row, column, 1, 0, &arrayRange, &arrayFlag, st);
  const int A = st->lastAnswer;
  const std::string cell = address(column, row, st);
  std::string& line = cellLine();
  if (P && st->arrayKind == 1) {
    switch (kind) {
      case NUMBER: LotPopopds(1); return XlsPrintCell(format, column, row, value, st);
      case STRING:
        XlsDumpStyle(format, 1, &line, row, column, nullptr, st);
        line += cell + ": " + text;
        break;
      case BOOLEAN:
        XlsDumpStyle(format, 0, &line, row, column, nullptr, st);
        line += cell + ": ";
        markBoolean(&line, "B");
        line += std::to_string(int(value));
        break;
      case ERROR:
        XlsDumpStyle(format, 1, &line, row, column, nullptr, st);
        line += cell + ": " + XlsErrorConstant(code);
        break;
      case NONE: break;
    }
    if (!line.empty()) Aprintline(st->out, line.c_str());
    LotPopopds(1);
    return 0;
  }
  const bool Q = P && !A;
  int date = 0;
  XlsDumpStyle(format, Q ? 1 : 0, &line, row, column, &date, st);
  // A date result is the same day as the date cells it comes from: it takes their
  // serial rules, the 1904 move and the leap day of 1900 left out.
  if (date && kind == NUMBER) value = XlsDateSerial(value, st);
  line += cell;
  line += Q ? XLT(": Problem in formula:  Value (") : st->sharedFormula ? ". " : "; ";
  std::string V;
  switch (kind) {
    case NUMBER:
      V = XlsNumberText(value);
      line += std::isinf(value) && value > 0 ? "0" : V;
      break;
    case BOOLEAN:
      if (!Q) {
        markBoolean(&line, "B");
        V = std::to_string(int(value));
        line += V;
      }
      break;
    case STRING:
      V = "\"" + text + "\"";
      line += V;
      break;
    case ERROR:
      line += resultErrorState(code);
      V = XlsErrorConstant(code);
      break;
    case NONE: break;
  }
  if (Q) line += ")";
  line += "  ";
  if (arrayFlag) {
    char range[100];
    Rangerepr(st->sheet, 0, arrayRange.first.col, 0, arrayRange.first.row, 0, st->sheet, 0, arrayRange.last.col, 0,
              arrayRange.last.row, 0, range, ':');
    if (Q) line += std::string(XLT("Array Formula Range(")) + range + ") ";
    else line += std::string("~") + range + "~  ";
  }
  std::string formula;
  LotGetopd(&formula, 0);
  LotPopopds(1);
  // A formula of one error constant keeps the error it holds, whose kind a writer may
  // have stored only there (LibreOffice writes #N/A's token for #REF! and #NAME?).
  if (kind == ERROR && tokens == 2 && body[22] == 0x1C) formula = XlsErrorConstant(code);
  if (!st->sharedFormula) line += "=";
  line += P && A ? V : formula;
  Aprintline(st->out, line);
  if (st->formulaId != lastFormulaId) {
    Aprintline(st->out, ("Formula: " + std::to_string(st->formulaId)).c_str());
    lastFormulaId = st->formulaId;
  }
  return 0;
}

int xls_FORMULA(const unsigned char* body, int length, XlsFilterState* st) {
  // BIFF3 and BIFF4 have no 4-byte field before the token length: the record is
  // read as the later layout with that field empty.
  const KvByteReader r(body, size_t(length));
  const unsigned char* tokenLength = r.bytesAt(16, 2);
  std::vector<unsigned char> later(body, body + 16);
  later.insert(later.end(), 4, 0);
  later.insert(later.end(), tokenLength, body + length);
  return xls_5_FORMULA(later.data(), int(later.size()), st);
}
