// The formula token walker: Excel's parsed tokens, in reverse Polish order, become
// the spreadsheet's formula text on the operand stack. Operators, constants and
// references within one sheet are translated here; a token this walker cannot
// translate marks the formula so that its cell falls back to its value. No token
// reads past the end of the token array.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kvbytes.h"
#include "lotstack.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"
#include "xlt.h"

namespace {

constexpr int UNDERFLOW = 14;

struct Walk {
  XlsFilterState* st;
  int row, column;
  bool relative;
  bool sheetFlag = false;
  bool biff23() const { return !st->biff4 && !st->biff5; }
};

std::string top(int depth, int* status) {
  std::string s;
  *status = LotGetopd(&s, depth);
  return s;
}

// Whether an operand is one number constant, as the walker writes it: its digits,
// perhaps in parentheses or after a sign.
bool isNumberLiteral(const std::string& t) {
  size_t from = 0, to = t.size();
  while (to - from >= 2 && t[from] == '(' && t[to - 1] == ')') ++from, --to;
  if (from == to) return false;
  const std::string inner = t.substr(from, to - from);
  char* end = nullptr;
  std::strtod(inner.c_str(), &end);
  return end == inner.c_str() + inner.size() && std::isdigit(static_cast<unsigned char>(inner.back()));
}

// Excel's union, as XlsUnionParts reads it: each part between marks no formula text
// holds (a part may itself hold a union inside a call of its own).
constexpr char kUnionOpen = '\x01', kUnionClose = '\x02', kUnionNext = '\x03';

std::vector<std::string> partsOf(const std::string& operand) {
  std::vector<std::string> parts;
  if (!XlsUnionParts(operand, &parts)) parts = {operand};
  return parts;
}

// The text as Excel writes a union: "(" parts "," ... ")".
std::string readable(std::string text) {
  for (char& c : text) c = c == kUnionOpen ? '(' : c == kUnionClose ? ')' : c == kUnionNext ? ',' : c;
  return text;
}

// A reference of the walker's own text, in parentheses or not: a cell or two corners
// joined by "..", the smaller coordinates first.
RangeCorner pick(const RangeCorner& x, const RangeCorner& y, bool larger) {
  RangeCorner c;
  const auto one = [&](int16_t RangeCorner::*v, int16_t RangeCorner::*absolute) {
    const RangeCorner& from = (larger ? y.*v > x.*v : y.*v < x.*v) ? y : x;
    c.*v = from.*v;
    c.*absolute = from.*absolute;
  };
  one(&RangeCorner::col, &RangeCorner::colAbs);
  one(&RangeCorner::row, &RangeCorner::rowAbs);
  one(&RangeCorner::sheet, &RangeCorner::sheetAbs);
  return c;
}
bool referenceOf(std::string text, RangeRecord* out) {
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')' &&
         text.find_first_of("()", 1) == text.size() - 1)
    text = text.substr(1, text.size() - 2);
  const size_t dots = text.find("..");
  RangeRecord a, b;
  if (dots == std::string::npos) {
    if (!filtPrsCell(text.c_str(), &a)) return false;
    b = a;
  } else if (!filtPrsCell(text.substr(0, dots).c_str(), &a) || !filtPrsCell(text.substr(dots + 2).c_str(), &b)) {
    return false;
  }
  if (a.first.sheet < 0 || b.first.sheet < 0) return false;
  *out = {pick(a.first, b.first, false), pick(a.first, b.first, true)};
  return true;
}

std::string referenceText(const RangeRecord& r) {
  const RangeCorner &f = r.first, &l = r.last;
  char text[100];
  if (f.col == l.col && f.row == l.row && f.sheet == l.sheet)
    Cellrepr(f.sheet, 0, f.col, f.colAbs, f.row, f.rowAbs, text, ':');
  else
    Rangerepr(f.sheet, 0, f.col, f.colAbs, f.row, f.rowAbs, l.sheet, 0, l.col, l.colAbs, l.row, l.rowAbs, text, ':');
  return text;
}

// A reference operator the spreadsheet cannot give: the host decides what the cell
// keeps, as for a function the spreadsheet lacks.
int untranslatedOperator(const std::string& text, const Walk& w) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", readable(text).c_str());
  w.st->lastAnswer = uint16_t(UnsupportedFunc(buffer, sizeof buffer, w.column, w.row, w.st->sheet, w.st) == 1);
  return 1;
}

// Each part of an intersected union meets each part of the other side, so unions
// intersected in turn grow as the product of their sizes: past this many pairs (no
// workbook's formula makes so many, a damaged one can, and its text ran to hundreds
// of megabytes) the cell keeps its value.
constexpr size_t kMaxMeetings = 1024;

// Excel's intersection of references (a space between them): the range that both
// cover, a union intersected part by part; no range in common is Excel's #NULL!.
int intersection(const std::string& left, const std::string& right, const Walk& w) {
  const std::vector<std::string> lefts = partsOf(left), rights = partsOf(right);
  if (lefts.size() * rights.size() > kMaxMeetings) {
    LotPushopd("ERR");
    return untranslatedOperator(left + " " + right, w);
  }
  std::vector<std::string> common;
  for (const std::string& a : lefts)
    for (const std::string& b : rights) {
      RangeRecord x, y;
      if (!referenceOf(a, &x) || !referenceOf(b, &y)) {
        LotPushopd("ERR");
        return untranslatedOperator(left + " " + right, w);
      }
      const RangeRecord both{pick(x.first, y.first, true), pick(x.last, y.last, false)};
      if (both.first.col <= both.last.col && both.first.row <= both.last.row && both.first.sheet <= both.last.sheet)
        common.push_back(referenceText(both));
    }
  LotPushopd(common.empty() ? "ERROR()" : common.size() == 1 ? common[0] : XlsUnionOf(common));
  return 0;
}

// Excel's range operator between references (a ":" between two names, say): the
// smallest range that holds both, as the spreadsheet's ranges are rectangles; false
// when a side is no reference, which keeps the operator as it stands.
bool span(const std::string& left, const std::string& right) {
  std::vector<std::string> parts = partsOf(left);
  for (std::string& p : partsOf(right)) parts.push_back(std::move(p));
  RangeRecord all{};
  for (size_t i = 0; i < parts.size(); ++i) {
    RangeRecord x;
    if (!referenceOf(parts[i], &x)) return false;
    all = i == 0 ? x : RangeRecord{pick(all.first, x.first, false), pick(all.last, x.last, true)};
  }
  LotPushopd(referenceText(all));
  return true;
}

int binop(int code, const Walk& w) {
  static const char* const ops[0x15] = {nullptr, nullptr, nullptr, "+",    "-", "*", "/", "^", "&", "<", "<=",
                                        "=",     ">=",    ">",     "<>",   nullptr, nullptr, "..", "+", "-", "%"};
  int s1 = 0, s0 = 0;
  if (code >= 0x12) {
    std::string a = top(0, &s0);
    if (s0) return UNDERFLOW;
    LotPopopds(1);
    if (code == 0x14) {
      // A constant is divided here; any other operand keeps its meaning as a
      // division by 100 (the spreadsheet has no percent operator).
      char* end = nullptr;
      const double v = std::strtod(a.c_str(), &end);
      if (!a.empty() && end == a.c_str() + a.size()) {
        char number[64];
        std::snprintf(number, sizeof number, "%lf", v / 100);
        a = number;
      } else {
        a = "(" + a + ")/100";
      }
      LotPushopd(std::move(a));
    } else {
      LotPushopd(ops[code] + a);
    }
    return 0;
  }
  const std::string right = top(0, &s0), left = top(1, &s1);
  if (s0 || s1) return UNDERFLOW;
  LotPopopds(2);
  if (code >= 0x09 && code <= 0x0E && !isNumberLiteral(left) && !isNumberLiteral(right)) {
    // Excel compares two texts without regard to case, the suite with it: the hidden
    // comparisons give Excel's order, each operand named once, of single values and
    // (in an array's computation) of a range's cells one by one.
    static const char* const hidden[6] = {"XLLT(", "XLLE(", "XLEQ(", "XLGE(", "XLGT(", "XLNE("};
    LotPushopd(hidden[code - 0x09] + left + "," + right + ")");
    return 0;
  }
  if (code == 0x0F) return intersection(left, right, w);
  if (code == 0x11 && span(left, right)) return 0;
  if (code == 0x10) {
    std::vector<std::string> parts = partsOf(left);
    for (std::string& p : partsOf(right)) parts.push_back(std::move(p));
    LotPushopd(XlsUnionOf(parts));
  } else if (code == 0x08 && isop(right.c_str())) LotPushopd(left + "&(" + right + ")");
  else LotPushopd(left + ops[code] + right);
  return 0;
}

// A row or column of a reference as it stands in the formula's text, the relative
// parts of a name definition moved from its base cell.
int relRow(int r, bool rel, const Walk& w) {
  if (!rel || !w.relative || w.row == -1) return r;
  return r ? uint16_t(w.row + r - 16384) : w.row;
}
int relColumnWrap(int c, bool rel, const Walk& w) {
  if (!rel || !w.relative || w.column == -1) return c;
  return c ? (w.column + c) % 256 : w.column;
}
int relColumnShift(int c, bool rel, const Walk& w) {
  if (!rel || !w.relative || w.column == -1) return c;
  return c ? uint16_t(w.column + c - 256) : w.column;
}

void pushCell(int column, bool colRel, int row, bool rowRel, const Walk& w) {
  char text[48];
  Cellrepr(w.st->sheet, 0, column, !colRel, row, !rowRel, text, ':');
  LotPushopd(text);
}

void pushRange(int c1, bool c1Rel, int r1, bool r1Rel, int c2, bool c2Rel, int r2, bool r2Rel, const Walk& w) {
  char text[100];
  Rangerepr(w.st->sheet, 0, c1, !c1Rel, r1, !r1Rel, w.st->sheet, 0, c2, !c2Rel, r2, !r2Rel, text, ':');
  LotPushopd(text);
}

// A token whose translation this walker does not have: its operands are taken off
// and a marker stands for its value, so the stack keeps its shape.
int untranslated(int operands) {
  LotPopopds(std::min(operands, LotStackDepth()));
  LotPushopd("ERR");
  return 1;
}

// A cell of a token: BIFF8 row word and column word with the relative bits, or a
// BIFF2-5 row word with the relative bits and a column byte.
struct CellField {
  int row, column;
  bool rowRel, colRel;
};
CellField cellField(const KvByteReader& op, size_t at, bool biff8) {
  if (biff8) {
    const int field = op.le16At(at + 2);
    return {op.le16At(at), field & 0x3FFF, bool(field & 0x8000), bool(field & 0x4000)};
  }
  const int field = op.le16At(at);
  return {field & 0x3FFF, op.u8At(at + 2), bool(field & 0x8000), bool(field & 0x4000)};
}
CellField moved(CellField c, const Walk& w) {
  c.row = relRow(c.row, c.rowRel, w);
  c.column = relColumnShift(c.column, c.colRel, w);
  return c;
}

// A reference into another workbook: the host decides whether the formula keeps
// it, and its answer is kept for the reference's text.
int externalReference(const std::string& name, const std::string& reference, bool cell, const Walk& w) {
  XlsFilterState* st = w.st;
  if (XlsIsKvAddIn(name.c_str())) {
    LotPushopd(name.c_str());
    return 0;
  }
  if (XlsGetExtNameResponse(name.c_str(), st->sheet, st) == 1) {
    st->lastAnswer = 1;
    return 1;
  }
  char text[256];
  std::snprintf(text, sizeof text, "%s", name.c_str());
  const int answer = UnsupportedFunc(text, sizeof text, w.column, w.row, st->sheet, st);
  if (answer < 0 || answer > 2) return cell ? 1 : answer;
  LotPushopd(name + reference);
  if (answer == 2) return 0;
  XlsSetExtNameResponse(name.c_str(), st->sheet, answer == 1 ? 1 : 2, st);
  st->lastAnswer = uint16_t(answer == 1);
  return 1;
}

// A reference over the sheets first..last of this workbook.
void pushSheets(int first, int last, const CellField& a, const CellField& b, bool cell) {
  if (cell && first == last) {
    char text[48];
    Cellrepr(first, 0, a.column, !a.colRel, a.row, !a.rowRel, text, ':');
    LotPushopd(text);
    return;
  }
  char text[100];
  Rangerepr(first, 0, a.column, !a.colRel, a.row, !a.rowRel, last, 0, b.column, !b.colRel, b.row, !b.rowRel, text,
            ':');
  LotPushopd(text);
}

int reference3d(int code, const KvByteReader& op, const Walk& w) {
  XlsFilterState* st = w.st;
  const bool cell = code == 0x3A;
  CellField a, b;
  int first, last;
  std::string book;
  bool internal;
  if (st->biff8) {
    const int index = op.le16At(0);
    if (cell) {
      a = b = moved(cellField(op, 2, true), w);
    } else {
      const int f1 = op.le16At(6), f2 = op.le16At(8);
      a = moved({op.le16At(2), f1 & 0x3FFF, bool(f1 & 0x8000), bool(f1 & 0x4000)}, w);
      b = moved({op.le16At(4), f2 & 0x3FFF, bool(f2 & 0x8000), bool(f2 & 0x4000)}, w);
    }
    st->externSheetIndex = int16_t(index);
    if (size_t(index) >= st->externSheets8.size() ||
        st->externSheets8[size_t(index)].book >= st->supBooks.size()) {
      LotPushopd(XLT("Unknown_Reference"));
      return 1;
    }
    const XlsExternSheet& e = st->externSheets8[size_t(index)];
    const XlsSupBook& s = st->supBooks[e.book];
    first = e.first;
    last = e.last;
    internal = s.name.empty() && !s.addIn;
    if (!internal) {
      const std::string sheet = last < int(s.sheetNames.size()) ? s.sheetNames[size_t(last)] : "";
      book = s.name.empty() ? sheet : s.name + "!" + sheet;
    }
  } else {
    const int index = int16_t(op.le16At(0));
    st->externSheetIndex = int16_t(index);
    first = op.le16At(10);
    last = op.le16At(12);
    if (cell) {
      a = b = moved(cellField(op, 14, false), w);
    } else {
      const int f1 = op.le16At(14), f2 = op.le16At(16);
      a = moved({f1 & 0x3FFF, op.u8At(18), bool(f1 & 0x8000), bool(f1 & 0x4000)}, w);
      b = moved({f2 & 0x3FFF, op.u8At(19), bool(f2 & 0x8000), bool(f2 & 0x4000)}, w);
    }
    internal = index < 0;
    if (!internal) {
      const size_t i = size_t(index) - 1;
      book = index >= 1 && i < st->externSheets.size() && !st->externSheets[i].empty() ? st->externSheets[i][0] : "";
      if (book.empty()) internal = true;
    }
  }
  if (internal) {
    // Deleted sheets have no letters.
    if (first > 0xFFF || last > 0xFFF) {
      LotPushopd("ERROR()");
      return 1;
    }
    pushSheets(first, last, a, b, cell);
    return 0;
  }
  char text[100];
  if (cell) Cellrepr(0, 0, a.column, !a.colRel, a.row, !a.rowRel, text, ':');
  else Rangerepr(0, 0, a.column, !a.colRel, a.row, !a.rowRel, 0, 0, b.column, !b.colRel, b.row, !b.rowRel, text, ':');
  // A cell of another book keeps only the colon of its sheet part.
  return externalReference(book, cell ? std::strchr(text, ':') : text, cell, w);
}

}  // namespace

// Macro commands have no equivalent in the spreadsheet: the cell keeps its value.
int PTGfuncce(const KvByteReader& op, int, int, XlsFilterState*) {
  const int count = op.u8At(0) & 0x7F;
  if (LotStackDepth() < count) return UNDERFLOW;
  return untranslated(count);
}

int XlsParseExpression(const unsigned char* tokens, int length, int row, int column, int reset, int relative,
                       RangeRecord* arrayRange, int* arrayFlag, XlsFilterState* st) {
  if (reset) LotResetstk();
  // Names and shared formulas walk their own tokens inside a walk; a chain of them
  // deeper than any workbook needs is taken for a loop.
  if (st->walkDepth >= 60) {
    LotPushopd("ERR");
    return 1;
  }
  struct Depth {
    XlsFilterState* st;
    explicit Depth(XlsFilterState* s) : st(s) { ++st->walkDepth; }
    ~Depth() { --st->walkDepth; }
  } depth(st);
  if (arrayFlag) *arrayFlag = 0;
  Walk w{st, row, column, relative != 0};
  int result = 0;
  // A token cut off by the end of the formula, or whose operand is shorter than
  // what its handler reads, ends the walk with the formula marked.
  try {
    KvByteReader in(tokens, size_t(std::max(length, 0)));
    while (!in.atEnd()) {
      int code = in.u8();
      if (code > 0x7D) code = 0;
      else if (code & 0x40) code = (code | 0x20) & 0x3F;
      else code &= 0x3F;
      int16_t len5 = 0, len8 = 0;
      PTG_LEN(code, &len5, &len8, st);
      int len = st->biff8 ? len8 : len5;
      // Lengths that the version decides.
      if (code == 0x21) len = w.biff23() ? 1 : 2;
      if (code == 0x22) len = w.biff23() ? 2 : 3;
      if (code == 0x23) len = st->biff8 ? 4 : st->biff5 ? 14 : 10;
      if (code == 0x38) len = w.biff23() ? 2 : 3;
      if (code == 0x26) len = 6;  // the subexpression that follows is walked as it stands
      if (code == 0x17) {
        // A counted string: BIFF8 adds an options byte whose bit 0 means two bytes a
        // character.
        const size_t n = in.peek();
        const bool wide = st->biff8 && in.remaining() >= 2 && (in.u8At(in.tell() + 1) & 1);
        const size_t start = st->biff8 ? 2 : 1;
        const size_t size = start + n * (wide ? 2 : 1);
        const KvByteReader op(in.bytes(size), size);
        std::string text = "\"";
        for (size_t i = 0; i < n; ++i) XlsAppendUnicode(&text, wide ? op.le16At(start + 2 * i) : op.u8At(start + i), st);
        text += "\"";
        LotPushopd(text.c_str());
        continue;
      }
      if (code == 0x19) {
        const KvByteReader head(in.bytesAt(in.tell(), 3), 3);
        size_t size = 3;
        if (head.u8At(0) == 0x04) size = 5 + 2 * size_t(head.le16At(1));
        else if (head.u8At(0) == 0x10) {
          result |= PTGfunc(4, 1, row, column, st);
        }
        in.skip(size);
        continue;
      }
      const size_t size = size_t(std::max(len, 0));
      const KvByteReader op(in.bytes(size), size);
      switch (code) {
        case 0x01:
          result |= w.biff23() || (st->biff4 && !st->biff5)
                        ? PTG_xl4_exp(op, arrayRange, arrayFlag, row, column, st)
                        : PTG_xl5_exp(op, arrayRange, arrayFlag, row, column, st);
          // A cell of an array formula whose master is elsewhere keeps its value.
          if (st->arrayKind == 1) result |= 1;
          break;
        case 0x02: result |= PTGtbl(op, row, column, st); break;
        case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B:
        case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14:
          result |= binop(code, w);
          break;
        case 0x15: {
          int s = 0;
          const std::string a = top(0, &s);
          if (s) {
            result |= UNDERFLOW;
            break;
          }
          // A union's parentheses are its own; one reference in parentheses is the
          // reference (Gnumeric takes a range in them for one value).
          RangeRecord r;
          if ((a.empty() || a.front() != kUnionOpen) && !referenceOf(a, &r)) {
            LotPopopds(1);
            LotPushopd("(" + a + ")");
          }
          break;
        }
        case 0x16: LotPushopd("0"); break;
        case 0x1A:
          if (size >= 8) st->externSheetIndex = int16_t(op.le16At(6));
          w.sheetFlag = true;
          break;
        case 0x1B: w.sheetFlag = false; break;
        case 0x1C: LotPushopd(XlsErrorConstant(op.u8At(0))); break;
        case 0x1D: LotPushopd(op.u8At(0) ? "TRUE()" : "FALSE()"); break;
        case 0x1E: LotPushopd(std::to_string(op.le16At(0))); break;
        case 0x1F: {
          LotPushopd(XlsNumberText(Xls2Ieee(op.bytesAt(0, 8), 8)));
          break;
        }
        case 0x20:
          LotPushopd(XLT("{** Array Arguments Unsupported **}"));
          result = 1;
          break;
        case 0x21: {
          const int number = w.biff23() ? op.u8At(0) : op.le16At(0);
          XlsFnDef f;
          FNDEFXLS_LOOKUP(number, &f, st);
          result |= PTGfunc(number, f.args > 0 ? f.args : 0, row, column, st);
          break;
        }
        case 0x22: {
          // The prompt bit of the count and the command-equivalent bit of the number
          // are no part of the call.
          int count = op.u8At(0) & 0x7F;
          if (count == 127) count %= 126;
          const int number = (w.biff23() ? op.u8At(1) : op.le16At(1) & 0x7FFF) % XLS_FUNCTION_ROWS;
          result |= PTGfunc(number, count, row, column, st);
          break;
        }
        case 0x38: result |= PTGfuncce(op, row, column, st); break;
        case 0x39: result |= st->biff8 ? PTG_namex_8(op, row, column, st) : PTGnamex(op, row, column, st); break;
        case 0x3A:
        case 0x3B: result |= reference3d(code, op, w); break;
        case 0x23: result |= PTGname(op, row, column, st); break;
        case 0x3C: case 0x3D: result |= untranslated(0); break;
        case 0x24:
        case 0x2C: {
          int r, c;
          bool rowRel, colRel;
          if (st->biff8) {
            r = op.le16At(0);
            const int field = op.le16At(2);
            rowRel = field & 0x8000;
            colRel = field & 0x4000;
            c = code == 0x2C ? field & 0xFF : field & 0x3FFF;
          } else {
            const int field = op.le16At(0);
            rowRel = field & 0x8000;
            colRel = field & 0x4000;
            r = field & 0x3FFF;
            c = op.u8At(2);
          }
          if (code == 0x2C) {
            // Offsets from the formula's own cell.
            if (colRel && column >= 0) c = (c + column) % 256;
            if (rowRel && row >= 0) r = st->biff8 ? (r + row) % 65536 : (r + row) & 0x3FFF;
          }
          if (w.sheetFlag && code == 0x24) {
            LotPushopd(XLT("External reference (not supported)"));
            break;
          }
          const int rr = relRow(r, rowRel, w);
          const int cc = st->biff8 && code == 0x24 ? relColumnShift(c, colRel, w) : relColumnWrap(c, colRel, w);
          pushCell(cc, colRel, rr, rowRel, w);
          break;
        }
        case 0x25:
        case 0x2D: {
          int r1, r2, c1, c2;
          bool r1Rel, r2Rel, c1Rel, c2Rel;
          if (st->biff8) {
            r1 = op.le16At(0);
            r2 = op.le16At(2);
            const int f1 = op.le16At(4), f2 = op.le16At(6);
            r1Rel = f1 & 0x8000, c1Rel = f1 & 0x4000, r2Rel = f2 & 0x8000, c2Rel = f2 & 0x4000;
            c1 = f1 & (code == 0x2D ? 0xFF : 0x3FFF);
            c2 = f2 & (code == 0x2D ? 0xFF : 0x3FFF);
          } else {
            const int f1 = op.le16At(0), f2 = op.le16At(2);
            r1Rel = f1 & 0x8000, c1Rel = f1 & 0x4000, r2Rel = f2 & 0x8000, c2Rel = f2 & 0x4000;
            r1 = f1 & 0x3FFF;
            r2 = f2 & 0x3FFF;
            c1 = op.u8At(4);
            c2 = op.u8At(5);
          }
          if (code == 0x2D) {
            const int mask = st->biff8 ? 0xFFFF : 0x3FFF;
            if (c1Rel && column >= 0) c1 = (c1 + column) % 256;
            if (c2Rel && column >= 0) c2 = (c2 + column) % 256;
            if (r1Rel && row >= 0) r1 = (r1 + row) & mask;
            if (r2Rel && row >= 0) r2 = (r2 + row) & mask;
          }
          pushRange(relColumnShift(c1, c1Rel, w), c1Rel, relRow(r1, r1Rel, w), r1Rel, relColumnShift(c2, c2Rel, w),
                    c2Rel, relRow(r2, r2Rel, w), r2Rel, w);
          break;
        }
        case 0x2A:
        case 0x2B: LotPushopd("ERR"); break;
        default: break;  // skipped tokens and unused codes: their table length
      }
    }
  } catch (const KvByteError&) {
    return result | 1;
  }
  // A union that no function took as its arguments has no form in the spreadsheet.
  std::string formula;
  if (st->walkDepth == 1 && !LotGetopd(&formula, 0)) {
    if (const size_t open = formula.find(kUnionOpen); open != std::string::npos) {
      size_t close = open;
      for (int depth = 0; close < formula.size(); ++close) {
        depth += formula[close] == kUnionOpen ? 1 : formula[close] == kUnionClose ? -1 : 0;
        if (!depth) break;
      }
      result |= untranslatedOperator(formula.substr(open, close + 1 - open), w);
      LotSetopd(0, readable(formula).c_str());
    }
  }
  return result;
}

bool XlsUnionParts(const std::string& operand, std::vector<std::string>* parts) {
  parts->clear();
  if (operand.size() < 2 || operand.front() != kUnionOpen || operand.back() != kUnionClose) return false;
  int depth = 0;
  std::string part;
  for (size_t i = 1; i + 1 < operand.size(); ++i) {
    const char c = operand[i];
    depth += c == kUnionOpen ? 1 : c == kUnionClose ? -1 : 0;
    if (depth < 0) {
      parts->clear();
      return false;
    }
    if (c == kUnionNext && !depth) parts->push_back(std::move(part)), part.clear();
    else part += c;
  }
  parts->push_back(std::move(part));
  return depth == 0;
}

std::string XlsUnionOf(const std::vector<std::string>& parts) {
  std::string text(1, kUnionOpen);
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? std::string(1, kUnionNext) : "") + parts[i];
  return text + kUnionClose;
}

std::string XlsErrorConstant(int code) { return code == 0x2A ? "NA()" : "XLERR(" + std::to_string(code) + ")"; }
