// The Excel formula encoder. The walk is recursive over the tree the shared
// builder makes, bounded at 50 pending nodes: a deeper formula is reported as an
// error in a function instead of being walked past the bound. The first failure of
// a formula is the one reported; later operators do not clear it.
#include "xlsform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "callforms.h"
#include "exptree.h"
#include "exptext.h"
#include "xl5model.h"
#include "xlsdump.h"
#include "xlswrite.h"
#include "strfl.h"
#include "xlt.h"
#include "lotwrite.h"
#include "sheetexp.h"
#include "xlsrec.h"
#include "imputil.h"
#include "xlstabs.h"

namespace expo {

// Turns a dump formula into Excel tokens and writes the cell that holds them. KvToXLSFormula has
// XLScopyexpr build the expression tree and walk it, operands before their operator, into a fixed
// buffer. A status other than XLS_OK makes the cell keep its last value instead of a formula. The
// tree, the name of a missing function and the sheet list are globals, so formulas are encoded one
// at a time, and the sheet globals must be set before a reference to another sheet is encoded.
const char* const XlsFailureText[4] = {"", " ; ERROR IN CORVEX FUNCTION",
                                       " ; CORVEX AND EXCEL FUNCTIONS HAVE INCOMPATIBLE ARGUMENTS",
                                       " ; CORVEX FUNCTION UNSUPPORTED IN EXCEL"};

// Fills in the open end of a range whose first sheet is -1; at 0 such a range covers just its last
// sheet.
int XlsCurrentSheet = 0;
// Borrowed, not owned. While it is null, the external place is 0 and sheet numbers are written
// unchanged.
const std::vector<int>* XlsRefSheets = nullptr;

bool XLSIsVolatile(int function) {
  // The numbers are Excel function numbers, as KvToXLSFunc returns them, not positions in a table
  // of this program.
  switch (function) {
    case 29: case 63: case 74: case 75: case 76: case 77: case 125: case 148: case 221: return true;
    default: return false;
  }
}

namespace {

bool excel5() { return destSS == DEST_XL5; }

// The place of a sheet in the table of external sheets.
int sheetPlace(int sheet) {
  if (XlsRefSheets) {
    const auto at = std::find(XlsRefSheets->begin(), XlsRefSheets->end(), sheet);
    if (at != XlsRefSheets->end()) return int(at - XlsRefSheets->begin());
  }
  // Reached without a list and also for a sheet the list does not hold.
  return 0;
}

// A sheet's number in the workbook: the sheets before it that the workbook holds.
int bookPlace(int sheet) {
  if (!XlsRefSheets) return sheet;
  // Counting the smaller numbers closes the gaps left by sheets that are not in the list: with 2,
  // 5 and 9 listed, sheet 5 gets 1 and sheet 9 gets 2.
  int place = 0;
  for (int s : *XlsRefSheets) place += s < sheet;
  return place;
}

// The external sheet index of a 3-D reference to sheet.
int externSheet(int sheet) { return 0xFFFF - sheetPlace(sheet); }

// A row word: bit 15 for a relative row, bit 14 for a relative column.
int rowWord(const RangeCorner& c) {
  // The row keeps 14 bits because the top two hold the flags: row 4 with a relative row and an
  // absolute column gives 0x8004.
  return (c.row & 0x3FFF) | (c.rowAbs ? 0 : 0x8000) | (c.colAbs ? 0 : 0x4000);
}

// Lays out the 14 bytes that follow the token byte of a 3-D reference. The external index comes
// from the first sheet alone and counts down from 0xFFFF, so place 2 is written as 0xFFFD.
int sheet3d(uint8_t* out, int first, int last) {
  WriteINTELShort(out, externSheet(first));
  std::memset(out + 2, 0, 8);
  WriteINTELShort(out + 10, bookPlace(first));
  WriteINTELShort(out + 12, bookPlace(last));
  return 14;
}

// Only the searched text is raised to upper case, so the names in NamedRanges must already be
// upper case to match. The text must not be null; -1 means no such name.
int namePosition(const char* text) {
  std::string upper = text;
  force_upper_str(upper.data());
  for (size_t i = 0; i < NamedRanges.size(); ++i)
    if (NamedRanges[i].name == upper) return int(i);
  return -1;
}

}  // namespace

// The code decides which of the other arguments are read; the result is the token's length, by
// which the caller advances.
int XLSOpCode(uint8_t* out, int code, const RangeRecord& ref, double number, const char* text) {
  switch (code) {
    case OPD_NUMBER:
    case OPD_INTEGER:
      // A whole number from 0 to 65535 takes three bytes, 42 becoming 1E 2A 00; -1, 2.5 and 65536
      // need the nine-byte form.
      if (number >= 0 && number < 65536 && number == std::trunc(number)) {
        out[0] = 0x1E;
        WriteINTELShort(out + 1, int(number));
        return 3;
      }
      out[0] = 0x1F;
      Write8ByteIeee(out + 1, number);
      return 9;
    case OPD_CELL:
      // A sheet of -1 on both corners means the formula's own sheet, which needs no sheet fields.
      if (ref.first.sheet == -1 && ref.last.sheet == -1) {
        out[0] = 0x44;
        WriteINTELShort(out + 1, rowWord(ref.first));
        out[3] = uint8_t(ref.first.col);
        return 4;
      }
      out[0] = 0x5A;
      sheet3d(out + 1, ref.first.sheet, ref.last.sheet);
      WriteINTELShort(out + 15, rowWord(ref.first));
      out[17] = uint8_t(ref.first.col);
      return 18;
    case OPD_RANGE: {
      int at = 1;
      if (ref.first.sheet == -1 && ref.last.sheet == -1) {
        // Both are the area token, 0x25 in the reference class and 0x65 in the array class.
        out[0] = XlsAreaClass == 11 ? 0x65 : 0x25;
      } else {
        int first = ref.first.sheet, last = ref.last.sheet;
        if (first == -1) {
          // An open first sheet stands for the formula's own sheet, and the two are put in
          // ascending order: last 3 on current sheet 5 becomes 3 to 5. This line must run first,
          // as the next one changes last.
          first = XlsCurrentSheet == 0 ? last : std::min(last, XlsCurrentSheet);
          last = XlsCurrentSheet == 0 ? last : std::max(last, XlsCurrentSheet);
        }
        out[0] = 0x3B;
        at += sheet3d(out + 1, first, last);
      }
      // The corners start at byte 1 in a same-sheet area and at byte 15 after the sheet fields,
      // for tokens of 7 or 21 bytes.
      WriteINTELShort(out + at, rowWord(ref.first));
      WriteINTELShort(out + at + 2, rowWord(ref.last));
      out[at + 4] = uint8_t(ref.first.col);
      out[at + 5] = uint8_t(ref.last.col);
      return at + 6;
    }
    case OPD_STRING: {
      // No text at all is a missing argument. A quoted empty text is not caught here and goes out
      // as 0x17 with length 0.
      if (!text || !*text) {
        out[0] = 0x16;
        return 1;
      }
      std::string s = text;
      if (s[0] == '"') s = s.size() >= 2 ? s.substr(1, s.size() - 2) : "";
      // The length field is one byte; the longest token is thus 257 bytes and fits the caller's
      // 260.
      if (s.size() > 255) s.resize(255);
      out[0] = 0x17;
      out[1] = uint8_t(s.size());
      std::memcpy(out + 2, s.data(), s.size());
      return 2 + int(s.size());
    }
    case OPD_NAME: {
      // Name numbers do not start at 0: the first name is 1 for Excel 5 and 7 for the older
      // writer.
      const int position = namePosition(text);
      out[0] = 0x23;
      if (excel5()) {
        WriteINTELShort(out + 1, position + 1);
        std::memset(out + 3, 0, 12);
        return 15;
      }
      WriteINTELShort(out + 1, position + 7);
      std::memset(out + 3, 0, 8);
      return 11;
    }
    default: out[0] = uint8_t(code); return 1;
  }
}

namespace {

constexpr int kPending = 50;

// The state of one formula's walk. A failure does not unwind by itself: walk tests status on entry
// and passes over the remaining nodes, while bytes may still be added, so the tokens count only
// when status is XLS_OK.
struct Walk {
  uint8_t* out;
  int pos = 0;
  int status = XLS_OK;
  bool isVolatile = false;
  // The argument count left by the parenthesis closed last; function reads it right after walking
  // its list.
  int current = 1;
  // One running count for each open parenthesis, innermost last, so that commas of a nested list
  // do not count for the outer one.
  std::vector<int> counts;

  void fail(int s) {
    if (!status) status = s;
  }
  void bytes(const uint8_t* b, int n) {
    // A token is written whole or not at all, so pos never passes the buffer's end.
    if (pos + n > XLS_TOKENS) return fail(XLS_FUNC_ERROR);
    std::memcpy(out + pos, b, size_t(n));
    pos += n;
  }
  void byte(int b) {
    const uint8_t v = uint8_t(b);
    bytes(&v, 1);
  }
  // 0x42 carries its argument count and 0x41 does not. Function 36 with two arguments is 42 02 24
  // before BIFF4 and 42 02 24 00 from then on.
  void call(int token, int count, int number) {
    // Before BIFF4 a function's number is one byte.
    if (destSS == DEST_XLS && !XLSRev4) {
      if (number > 0xFF) return fail(XLS_FUNC_ERROR);
      const uint8_t b[3] = {uint8_t(token), uint8_t(token == 0x42 ? count : number), uint8_t(number)};
      return bytes(b, token == 0x42 ? 3 : 2);
    }
    const uint8_t b[4] = {uint8_t(token), uint8_t(count), uint8_t(number), uint8_t(number >> 8)};
    if (token == 0x42) return bytes(b, 4);
    const uint8_t f[3] = {uint8_t(token), uint8_t(number), uint8_t(number >> 8)};
    bytes(f, 3);
  }

  void operand(const char* text) {
    RangeRecord r{};
    double v = 0;
    const int kind = LOToutoprnd(text, &r, &v);
    if (!excel5()) {
      // A worksheet is one sheet: its own sheet's prefix is dropped, another
      // sheet cannot be reached.
      if (BeyondFirstSheet(text)) return fail(XLS_BAD_ARGS);
      if (kind == OPD_CELL || kind == OPD_RANGE) r.first.sheet = r.last.sheet = -1;
    }
    // A shared formula copied across sheets may reach past the workbook's sheets.
    for (int sheet : {int(r.first.sheet), int(r.last.sheet)})
      if ((kind == OPD_CELL || kind == OPD_RANGE) && (sheet < -1 || sheet > 255)) return fail(XLS_BAD_ARGS);
    uint8_t b[260];
    // Text that LOToutoprnd does not recognise is written as a string constant.
    bytes(b, XLSOpCode(b, kind == OPD_NONE ? OPD_STRING : kind, r, v, text));
    ++current;
  }

  // A call becomes its arguments followed by one function token. The name is looked up first,
  // because an add-in needs a token ahead of its arguments and a handler may want the node walked
  // again.
  void function(uint16_t node, int depth) {
    // The import's error constant of a kind is the workbook's own error token.
    if (std::strcmp(getnodeP(node).text, "XLERR") == 0) {
      const uint16_t paren = getnodeP(node).right;
      const uint16_t code = paren ? getnodeP(paren).left : 0;
      if (!code || getnodeP(code).kind != TK_OPERAND || !std::isdigit((unsigned char)getnodeP(code).text[0]))
        return fail(XLS_FUNC_ERROR);
      // XLERR(42) comes out as the two bytes 1C 2A.
      byte(0x1C);
      byte(std::atoi(getnodeP(code).text));
      ++current;
      return;
    }
    XlsFuncFound f;
    const int number = KvToXLSFunc(getnodeP(node).text, &f);
    if (f.kind != XLSF_BUILTIN && f.kind != XLSF_ADDIN) return fail(XLS_FUNC_ERROR);
    if (f.kind == XLSF_ADDIN) {
      uint8_t b[25] = {};
      b[0] = 0x39;
      // The add-in's index is one past the listed sheets: three sheets give 4.
      WriteINTELShort(b + 1, (XlsRefSheets ? int(XlsRefSheets->size()) : 0) + 1);
      b[11] = uint8_t(f.addin);
      bytes(b, 25);
    }
    // The handler's nonzero result is a failure status. A restart walks the same node again one
    // level deeper, so that repeated restarts still meet the depth bound.
    if (f.handler) {
      int16_t restart = 0;
      if (const int s = f.handler(node, &restart)) return fail(s);
      if (restart) return walk(node, depth + 1);
    }
    if (!f.shortened) isVolatile = XLSIsVolatile(number);
    walk(getnodeP(node).right, depth + 1);
    if (status) return;
    if (pos > 0) --pos;  // the 0x15 that closed the argument list
    // F(1,2,3) leaves 3 here, one plus its two commas, and F() leaves 0.
    int count = current;
    // The add-in's name token written above is itself the first argument of the call.
    if (f.kind == XLSF_ADDIN) ++count;
    // A negative argc marks a function with a varying number of arguments, which must state how
    // many it got.
    call(f.argc < 0 ? 0x42 : 0x41, count, number);
  }

  // Runs after the operands are written. A comma adds no token, since the arguments it parts
  // already stand one after the other.
  void op(const FNode& n) {
    if (n.kind == TK_COMMA) return;
    if (n.unary) return byte(n.kind == TK_PLUS ? 0x12 : 0x13);
    XlsFuncFound f;
    const int code = KvToXLSFunc(n.text, &f);
    if (f.kind == XLSF_OPERATOR) return byte(code);
    // A name the table lacks is unsupported; one that it knows as something other than an operator
    // is an error.
    fail(f.kind == XLSF_NONE ? XLS_UNSUPPORTED : XLS_FUNC_ERROR);
  }

  void walk(uint16_t node, int depth) {
    if (!node || status) return;
    if (depth >= kPending) return fail(XLS_FUNC_ERROR);
    const FNode& n = getnodeP(node);
    switch (n.kind) {
      case TK_OPERAND: return operand(n.text);
      case TK_OPEN:
        if (!n.left) {
          byte(0x15);
          current = 0;
          return walk(n.right, depth + 1);
        }
        // A list that is not empty has one argument before its first comma.
        counts.push_back(1);
        walk(n.left, depth + 1);
        byte(0x15);
        current = counts.back();
        counts.pop_back();
        return;
      case TK_CALL: return function(node, depth);
      case TK_NOT:
        walk(n.right, depth + 1);
        // The logical operators have no operator token here and are written as calls of functions
        // 38, 36 and 37.
        return call(0x42, 1, 38);
      case TK_AND:
      case TK_OR:
        walk(n.left, depth + 1);
        walk(n.right, depth + 1);
        return call(0x42, 2, n.kind == TK_AND ? 36 : 37);
      case TK_XOR:
        fail(XLS_FUNC_ERROR);
        return;
      default:
        if (!n.unary) walk(n.left, depth + 1);
        walk(n.right, depth + 1);
        // A comma outside any parenthesis has no count to raise.
        if (n.kind == TK_COMMA && !counts.empty()) ++counts.back();
        return op(n);
    }
  }
};

}  // namespace

// The return value is -1 when there is no formula to read and 0 when its tree cannot be built. A
// failed walk may return a positive length, so the caller must look at status first.
int XLScopyexpr(const char* formula, uint8_t* tokens, int* status, bool* isVolatile) {
  *status = XLS_OK;
  *isVolatile = false;
  const char* start = std::strpbrk(formula, "+=\n");
  if (!start || *start == '\n') return -1;
  const std::string text = ExcelForms(start + 1);
  const uint16_t root = KvBuildTree(text.c_str());
  if (formulaBroken || !root) {
    *status = XLS_FUNC_ERROR;
    return 0;
  }
  Walk w;
  w.out = tokens;
  w.walk(root, 0);
  *status = w.status;
  *isVolatile = w.isVolatile;
  return w.pos;
}

}  // namespace expo

// ---- formula cells ---------------------------------------------------------------

namespace expo {

namespace {

std::string copiedNote(int baseRow, int baseCol) {
  char letters[8] = {};
  getCol(baseCol, letters);
  char text[300];
  std::snprintf(text, sizeof text, XLT("... copied from cell %s%d, cell references may be incorrect."), letters,
                baseRow + 1);
  return text;
}

// The anchor's or a member's token: the formula lives with the array's anchor.
int arrayToken(uint8_t* t, int row, int col) {
  t[0] = 0x01;
  WriteINTELShort(t + 1, row);
  t[3] = uint8_t(col);
  t[4] = 0;
  return 5;
}

}  // namespace

// resultKind is 0 for a number, 1 for a boolean, 2 for a text, and above 2 the error code itself.
// The result is 0 on every path; a failure is reported through Ermsg.
int KvToXLSFormula(int row, int col, const char* formula, double value, int xf, const char* stringValue,
                   const RangeRecord* array, int resultKind, bool copied, int baseRow, int baseCol) {
  const bool rev5 = excel5();
  const std::string text = formulaWithoutNote(formula ? formula : "");
  // The four bytes in front are kept free for the volatile mark, which can then be added without
  // moving the tokens.
  uint8_t tokens[4 + XLS_TOKENS];
  int status = XLS_OK;
  bool isVolatile = false;
  // Emptied first, so that a message cannot name a function missing from an earlier formula.
  XlsMissingFunc[0] = 0;
  int n = XLScopyexpr(text.c_str(), tokens + 4, &status, &isVolatile);
  if (!rev5 && !status && IndirectBeyondFirstSheet(text.c_str())) status = XLS_BAD_ARGS;
  // Joined with the unsupported case, so that the message can name the missing function.
  if (status == XLS_FUNC_ERROR) status = XLS_UNSUPPORTED;
  if (n < 0) status = XLS_UNSUPPORTED, n = 0;
  if (status) {
    // A formula the workbook cannot hold keeps its last value, and the run says so.
    std::string why = text.size() > 1 && (text[0] == '+' || text[0] == '=') ? text.substr(1) : text;
    if (status == XLS_UNSUPPORTED && *XlsMissingFunc) why += std::string(" (") + XlsMissingFunc + ")";
    if (copied) why += " " + copiedNote(baseRow, baseCol);
    char message[600];
    std::snprintf(message, sizeof message, QuickGetStr(28702), why.c_str());
    Ermsg(message, rev5 ? Xls5CurrentLine() : linecount, row + 1, col + 1);
    if (resultKind == 2) {
      if (rev5) Xls5Write_Label(row, col, xf, stringValue ? stringValue : "");
      else KvToXLSLabel(row, col, xf, stringValue);
    } else if (resultKind > 2) {
      XlsErrorCell(row, col, xf, resultKind);
    } else if (resultKind == 1 || (!rev5 && XlsXFIsBoolean(xf))) {
      XlsBoolErr(row, col, xf, value != 0);
    } else {
      XlsNumber(row, col, xf, value);
    }
    return 0;
  }
  // In the older writer the cell's format decides that a result is boolean, so the kind is changed
  // before any record is built.
  if (!rev5 && XlsXFIsBoolean(xf)) resultKind = 1;
  if (array) {
    // The anchor's record points at the ARRAY record that holds the formula; the
    // other cells of the range point at the anchor as they are written.
    uint8_t t[5];
    XlsFormula(row, col, xf, value, arrayToken(t, row, col), t, resultKind, rev5);
    // The newest array goes to the front of the list.
    XlsW.arrays.insert(XlsW.arrays.begin(), XlsArrayEntry{row, col, *array});
  }
  uint8_t* start = tokens + 4;
  // The mark 19 01 00 00 must come before the other tokens and counts in their length: 10 bytes
  // become 14.
  if (isVolatile) {
    start = tokens;
    const uint8_t attr[4] = {0x19, 0x01, 0x00, 0x00};
    std::memcpy(start, attr, 4);
    n += 4;
  }
  if (array)
    XlsArray(array->first.row, array->last.row, array->first.col, array->last.col, 0, n, start, rev5);
  else
    XlsFormula(row, col, xf, value, n, start, resultKind, rev5);
  // The FORMULA record only flags a text result; the text itself follows here, after ARRAY if
  // there is one.
  if (resultKind == 2) XlsString(stringValue ? stringValue : "");
  return 0;
}

int XlsErrorCode(const std::string& T, bool textRoute) {
  if (T == "ERROR" || (textRoute ? T == "PENDING" || T == "CIRCULAR" : T == "OBSOLETE")) return 36;
  if (T == "NA") return 42;
  return 0;
}

int XlsResultErrorCode(const std::string& T, bool textRoute) {
  // Every error state of the evaluator is the workbook's error of its value.
  if (const char* value = ErrorValueOfState(T.c_str())) return ErrorCodeOfValue(value);
  // Reached only when T is no error state of the evaluator; 0 still means an ordinary value.
  return XlsErrorCode(T, textRoute);
}

}  // namespace expo
