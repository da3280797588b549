// SYLK formula translation: token reader, printer and the rewrite of function calls.
// Function names are matched as whole names without regard to case, so that
// COUNTIF or SUMSQ are never taken for COUNT or SUM. Every buffer and stack here is
// fixed; running out of one stops the import with its message. A formula in A1
// notation (LibreOffice writes them) is first rewritten into the R1C1 text of its
// cell, or refused when the dump cannot take it.
#include "sylkform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "formtree.h"
#include "imputil.h"
#include "sheetimp.h"
#include "strfl.h"
#include "xlsdump.h"

namespace imp {

namespace {

constexpr char oprtable[] = ",()+-*/^><&=<<>#";
constexpr char kStops[] = "\t,+-*/^><=#()&";
constexpr int kOutstr = 601;
constexpr int kFuncStack = 32;

char outstr[kOutstr];
int outP = 0;
int Zfuncstack[kFuncStack];
int Zf_index = 0;  // depth of calls being printed (beyond 32 the codes are not kept)
// Texts made while rewriting calls ("2" for a lowered "3", "1" of "-1").
char extra[kOutstr];
int extraP = 0;

const char* keepText(char* pool, int* used, const char* text, size_t length) {
  if (*used + int(length) + 1 > kOutstr) SheetsStop(27875, nullptr);
  char* at = pool + *used;
  std::memcpy(at, text, length);
  at[length] = 0;
  *used += int(length) + 1;
  return at;
}

// The token reader: one token a call from the formula text.
struct SylkTokens : FTokenReader {
  const char* p;
  int16_t previous = -1;
  explicit SylkTokens(const char* text) : p(text) {}

  bool next(FToken* t) override {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p || *p == '\n') return false;
    const char* q = std::strchr(oprtable, *p);
    const bool signOperand = (*p == '+' || *p == '-') && previous >= 4 && previous <= 8 &&
                             (std::isdigit((unsigned char)p[1]) || (p[1] == '.' && std::isdigit((unsigned char)p[2])));
    if (q && *p != '#' && !signOperand) {
      int16_t kind = int16_t(q - oprtable + 1);
      size_t length = 1;
      if (p[0] == '<' && p[1] == '>') kind = 13, length = 2;
      else if (p[0] == '<' && p[1] == '=') kind = 14, length = 2;
      else if (p[0] == '>' && p[1] == '=') kind = 15, length = 2;
      t->kind = kind;
      t->text = keepText(outstr, &outP, p, length);
      p += length;
      previous = kind;
      return true;
    }
    const char* start = p;
    if (signOperand) ++p;
    if (*p == '{') {
      // An array constant is one operand: its "," and ";" part its elements, not
      // the arguments of a call.
      bool quoted = false;
      ++p;
      for (; *p && *p != '\n' && (quoted || *p != '}'); ++p)
        if (*p == '"') quoted = !quoted;
      if (*p == '}') ++p;
    } else if (std::isdigit((unsigned char)*p) || (signOperand && *p == '.')) {
      p += getnumchars(p);
    } else if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      p = close ? close + 1 : p + std::strlen(p);
    } else {
      if (*p == '#') ++p;
      while (*p && *p != '\n' && !std::strchr(kStops, *p)) {
        if (*p == '[') {
          const char* close = std::strchr(p, ']');
          p = close ? close + 1 : p + std::strlen(p);
        } else {
          ++p;
        }
      }
    }
    if (*start == '\'') ++start;
    t->kind = TK_OPERAND;
    t->text = keepText(outstr, &outP, start, size_t(p - start));
    previous = TK_OPERAND;
    return true;
  }
};

// ---- references ------------------------------------------------------------------------

struct Part {
  int value = 0, abs = 0, present = 0;
  int value2 = 0, has2 = 0;
};

const char* number(const char* p, int* out) {
  if (!std::isdigit((unsigned char)*p)) return nullptr;
  long v = 0;
  while (std::isdigit((unsigned char)*p)) {
    v = v * 10 + (*p++ - '0');
    if (v > 1000000) return nullptr;
  }
  *out = int(v);
  return p;
}

// A row or column part: a number (absolute), "[" offset "]" (relative), or nothing
// (relative 0); a number may be followed by ":" and the end of a range in that
// dimension.
const char* getrange(const char* p, Part* part) {
  *part = Part{};
  if (std::isdigit((unsigned char)*p)) {
    p = number(p, &part->value);
    if (!p) return nullptr;
    part->abs = part->present = 1;
    if (*p == ':' && std::isdigit((unsigned char)p[1])) {
      p = number(p + 1, &part->value2);
      if (!p) return nullptr;
      part->has2 = 1;
    }
  } else if (*p == '[') {
    ++p;
    int sign = 1;
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
    p = number(p, &part->value);
    if (!p || *p != ']') return nullptr;
    part->value *= sign;
    part->present = 1;
    ++p;
  }
  return p;
}

const char* Altprscell(const char* p, Part* row, Part* col, bool needBoth) {
  *row = Part{};
  *col = Part{};
  bool any = false;
  if (*p == 'R') {
    p = getrange(p + 1, row);
    if (!p) return nullptr;
    row->present = 1;
    any = true;
    if (needBoth && *p == '?') ++p;
  }
  if (*p == 'C') {
    p = getrange(p + 1, col);
    if (!p) return nullptr;
    col->present = 1;
    any = true;
  }
  if (!any || (needBoth && !(row->present && col->present))) return nullptr;
  return p;
}

void toRef(const Part& row, const Part& col, SyRef* ref) {
  ref->row1 = row.value;
  ref->rowAbs1 = row.abs;
  ref->col1 = col.value;
  ref->colAbs1 = col.abs;
  ref->row2 = row.has2 ? row.value2 : row.value;
  ref->rowAbs2 = row.abs;
  ref->col2 = col.has2 ? col.value2 : col.value;
  ref->colAbs2 = col.abs;
}

}  // namespace

int prsSYrange(const char* text, SyRef* ref) {
  Part row, col;
  if (*text != 'R') return 0;
  const char* p = Altprscell(text, &row, &col, true);
  if (!p) return 0;
  toRef(row, col, ref);
  if (p[0] == ':' && p[1] == 'R') {
    Part row2, col2;
    if (!Altprscell(p + 1, &row2, &col2, true)) return 0;
    ref->row2 = row2.value;
    ref->rowAbs2 = row2.abs;
    ref->col2 = col2.value;
    ref->colAbs2 = col2.abs;
  }
  return 1;
}

int AltprsSYrange(const char* text, SyRef* ref) {
  Part row1, col1, row2, col2;
  if (*text != 'R' && *text != 'C') return 0;
  const char* p = Altprscell(text, &row1, &col1, false);
  if (!p) return 0;
  if (*p == ':') {
    p = Altprscell(p + 1, &row2, &col2, false);
    if (!p || *p) return 0;
    // A missing part is the whole sheet's extent in that dimension.
    auto fill = [](Part& part, int value) {
      if (!part.present) part = Part{value, 1, 1, 0, 0};
    };
    fill(row1, 1);
    fill(col1, 1);
    fill(row2, LastRow);
    fill(col2, LastCol);
    toRef(row1, col1, ref);
    ref->row2 = row2.value;
    ref->rowAbs2 = row2.abs;
    ref->col2 = col2.value;
    ref->colAbs2 = col2.abs;
    return 1;
  }
  if (*p) return 0;
  toRef(row1, col1, ref);  // a missing part is relative 0: the current row or column
  return 1;
}

namespace {

// ---- printing -----------------------------------------------------------------------------

// A corner's A1 text of the current cell into out (room for 16 bytes): its length,
// or 0 for a corner off the sheet.
size_t cornerText(int col, int colAbs, int row, int rowAbs, char* out) {
  const int c = colAbs ? col - 1 : curcell.col + col;
  const int r = rowAbs ? row : curcell.row + row;
  if (c < 0 || r < 1) return 0;
  char* o = out;
  if (colAbs) *o++ = '$';
  o += ImpColumnLetters(c, o);
  if (rowAbs) *o++ = '$';
  char digits[16];
  char* p = digits + sizeof digits;
  for (unsigned n = unsigned(r); n; n /= 10) *--p = char('0' + n % 10);
  const size_t n = size_t(digits + sizeof digits - p);
  std::memcpy(o, p, n);
  return size_t(o + n - out);
}

// A reference as the current cell sees it: one corner, a ".." range, or "ERROR"
// when a corner lies off the sheet. A range of one cell is printed as that cell
// unless it is kept as a range, as a function's argument is: HLOOKUP's table or
// INDEX's reference must be a range, while elsewhere the range is its cell's value.
void printRef(const SyRef& ref, bool keepRange, std::string* out) {
  char a[32], b[32];
  const size_t na = cornerText(ref.col1, ref.colAbs1, ref.row1, ref.rowAbs1, a);
  // Most references are one cell: both corners the same, the text is worked out once.
  const bool oneCell = ref.col1 == ref.col2 && ref.colAbs1 == ref.colAbs2 && ref.row1 == ref.row2 &&
                       ref.rowAbs1 == ref.rowAbs2;
  if (oneCell && na && !keepRange) {
    out->append(a, na);
    return;
  }
  const size_t nb = cornerText(ref.col2, ref.colAbs2, ref.row2, ref.rowAbs2, b);
  if (!na || !nb) {
    *out += "ERROR";
    return;
  }
  out->append(a, na);
  if (keepRange || na != nb || std::memcmp(a, b, na)) out->append("..", 2).append(b, nb);
}

// The translation of a formula kept for the next cells with the same text: the text
// printed for one cell, and where each reference lies in it, for the others.
struct RefAt {
  size_t at, length;
  SyRef ref;
  bool keepRange;
};
struct Template {
  std::string formula;
  int lastRow = 0, lastCol = 0;
  std::string text;
  std::vector<RefAt> refs;
  bool unsupported = false;
  bool valid = false;
};
// Set while a formula is printed: the references go into it as they are printed.
Template* recording = nullptr;
// Set when printing the formula gave a report: its translation is not kept.
bool reported = false;

// An operand; argument is set when it is alone an argument of a call, where a
// reference written as a range stays one.
void outoprnd(const FNode& node, std::string* out, bool argument) {
  const char* text = node.text;
  SyRef ref;
  if (prsSYrange(text, &ref) || AltprsSYrange(text, &ref)) {
    const size_t at = out->size();
    const bool keepRange = argument && std::strchr(text, ':');
    printRef(ref, keepRange, out);
    if (recording) recording->refs.push_back(RefAt{at, out->size() - at, ref, keepRange});
    return;
  }
  if (!*text) {
    *out += "0";
    return;
  }
  const size_t n = std::strlen(text);
  if (std::isdigit((unsigned char)*text) || *text == '.' || ((*text == '-' || *text == '+') && n > 1)) {
    if (text[n - 1] == '%') {
      // A percent literal: the number divided by a hundred.
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.15g", std::strtod(text, nullptr) / 100);
      *out += buffer;
      return;
    }
    *out += text;
    return;
  }
  std::string repaired(n + 3, '\0');
  BadTarnName(text, repaired.data());
  *out += repaired.c_str();
}

enum { CODE_CALL = 99, CODE_CONCAT = 11 };

void outop(const FNode& node, std::string* out) {
  // CONCATENATE, which the suite lacks, is its text operator between the arguments.
  if (node.kind == TK_COMMA && Zf_index > 0 && Zf_index <= kFuncStack && Zfuncstack[Zf_index - 1] == CODE_CONCAT) {
    *out += ")&(";
    return;
  }
  *out += node.text;
}

constexpr struct {
  const char* sylk;
  const char* printed;
} kRenames[] = {{"AVERAGE", "AVG"}, {"COUNT", "XLCOUNT"}, {"COUNTA", "XLCOUNTA"}, {"MAX", "MAX"}, {"MIN", "MIN"},
                {"STDEVP", "STD"},  {"SUM", "SUM"},     {"LOG10", "LOG"},   {"NPV", "NPV"},
                {"NOW", "TODAY"},   {"NOT", "#NOT#"},   {"VARP", "VAR"},    {"VAR", "VARS"},
                {"STDEV", "STDS"},  {"PMT", "PAYMT"},   {"IPMT", "IPAYMT"}, {"PPMT", "PPAYMT"},
                {"PV", "PVAL"},     {"FV", "FVAL"},     {"RATE", "IRATE"}};
// Functions of the import's table whose Excel meaning the reader has no form of (a
// DOLLAR of decimals that are not written out among them).
constexpr const char* kUnsupported[] = {"DOLLAR", "FIXED"};
// Excel's text functions take a number as its text; the suite's want a text.
constexpr const char* kTextFirst[] = {"LEN", "MID", "LEFT", "RIGHT", "PROPER"};

bool named(const char* name, const char* entry) { return strcasecmp(name, entry) == 0; }

// The argument nodes of a call (the "," chain under its "("), with the commas.
void callArgs(uint16_t call, std::vector<uint16_t>* args, std::vector<uint16_t>* commas) {
  args->clear();
  commas->clear();
  const uint16_t paren = getnodeP(call).right;
  if (!paren || getnodeP(paren).kind != TK_OPEN) return;
  uint16_t n = getnodeP(paren).left;
  while (n && getnodeP(n).kind == TK_COMMA) {
    commas->push_back(n);
    args->push_back(getnodeP(n).left);
    n = getnodeP(n).right;
  }
  if (n || !commas->empty()) args->push_back(n);
}

void setArgs(uint16_t call, const std::vector<uint16_t>& args, const std::vector<uint16_t>& commas) {
  if (args.empty()) return;
  const uint16_t paren = getnodeP(call).right;
  if (commas.empty()) {
    getnodeP(paren).left = args[0];
    return;
  }
  getnodeP(paren).left = commas[0];
  for (size_t i = 0; i < commas.size(); ++i) {
    getnodeP(commas[i]).left = args[i];
    getnodeP(commas[i]).right = i + 1 < commas.size() ? commas[i + 1] : args[i + 1];
  }
}

// An argument lowered by one: a plain unsigned integer by its value, anything
// else by a subtraction of 1.
uint16_t lowered(uint16_t arg) {
  if (!arg) return arg;
  FNode& a = getnodeP(arg);
  const char* t = a.text;
  if (a.kind == TK_OPERAND && *t && std::strspn(t, "0123456789") == std::strlen(t) && std::strlen(t) < 9) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", std::atoi(t) - 1);
    a.text = keepText(extra, &extraP, buffer, std::strlen(buffer));
    return arg;
  }
  const uint16_t minus = GetNode(TK_MINUS, keepText(extra, &extraP, "-", 1));
  const uint16_t one = GetNode(TK_OPERAND, keepText(extra, &extraP, "1", 1));
  getnodeP(minus).left = arg;
  getnodeP(minus).right = one;
  getnodeP(minus).complete = 1;
  return minus;
}

void Chorder(uint16_t call, const char* name) {
  std::vector<uint16_t> args, commas;
  callArgs(call, &args, &commas);
  if (named(name, "IRR") && args.size() == 2) {
    std::swap(args[0], args[1]);
  } else if (named(name, "MIRR") && args.size() == 3) {
    args = {args[1], args[2], args[0]};
  } else if (named(name, "INDEX") && args.size() >= 3) {
    std::swap(args[1], args[2]);
  } else if ((named(name, "TERM") || named(name, "CTERM")) && args.size() == 3) {
    // (a, b, c) becomes (-(c), a, b).
    const uint16_t paren = GetNode(TK_OPEN, keepText(extra, &extraP, "(", 1));
    getnodeP(paren).left = args[2];
    getnodeP(paren).complete = 1;
    const uint16_t minus = GetNode(TK_MINUS, keepText(extra, &extraP, "-", 1));
    getnodeP(minus).unary = 1;
    getnodeP(minus).right = paren;
    getnodeP(minus).complete = 1;
    args = {minus, args[0], args[1]};
  } else if ((named(name, "TERM") || named(name, "CTERM")) && args.size() > 3) {
    Ermsg(QuickGetStr(27877), linecount, curcell.row - 1, curcell.col, 0);
    reported = true;
    std::swap(args[1], args[2]);
    std::swap(args[0], args[1]);
  } else {
    return;
  }
  setArgs(call, args, commas);
}

// The argument as a text: "(x)&\"\"" unless it is a quoted text already.
uint16_t asText(uint16_t arg) {
  if (!arg || (getnodeP(arg).kind == TK_OPERAND && getnodeP(arg).text[0] == '"')) return arg;
  const uint16_t paren = GetNode(TK_OPEN, keepText(extra, &extraP, "(", 1));
  const uint16_t amp = GetNode(11, keepText(extra, &extraP, "&", 1));
  const uint16_t empty = GetNode(TK_OPERAND, keepText(extra, &extraP, "\"\"", 2));
  getnodeP(paren).left = arg;
  getnodeP(paren).complete = 1;
  getnodeP(amp).left = paren;
  getnodeP(amp).right = empty;
  getnodeP(amp).complete = 1;
  return amp;
}

// A node appended to the arguments.
void appendArg(uint16_t call, uint16_t arg, std::vector<uint16_t>* args, std::vector<uint16_t>* commas) {
  const uint16_t comma = GetNode(TK_COMMA, keepText(extra, &extraP, ",", 1));
  getnodeP(comma).complete = 1;
  args->push_back(arg);
  commas->push_back(comma);
  setArgs(call, *args, *commas);
}

// A call appended to the arguments (FALSE() for an IF without its else).
void appendCall(uint16_t call, const char* name, std::vector<uint16_t>* args, std::vector<uint16_t>* commas) {
  const uint16_t f = GetNode(TK_CALL, keepText(extra, &extraP, name, std::strlen(name)));
  const uint16_t paren = GetNode(TK_OPEN, keepText(extra, &extraP, "(", 1));
  getnodeP(f).right = paren;
  getnodeP(f).complete = 1;
  getnodeP(paren).complete = 1;
  appendArg(call, f, args, commas);
}

// DOLLAR is the text of the number in Excel's currency picture at the decimals given
// (2 when none are), as the Excel import writes it; false when the decimals are no
// whole number written out.
bool dollarAsText(uint16_t call, std::vector<uint16_t>* args, std::vector<uint16_t>* commas) {
  int decimals = 2;
  if (args->size() == 2) {
    const FNode& d = getnodeP((*args)[1]);
    if (d.kind != TK_OPERAND || !*d.text || std::strspn(d.text, "0123456789") != std::strlen(d.text) ||
        std::strlen(d.text) > 2 || std::atoi(d.text) > 15)
      return false;
    decimals = std::atoi(d.text);
  } else if (args->size() != 1) {
    return false;
  }
  const std::string text = XlsDollarPicture(decimals);
  const uint16_t picture = GetNode(TK_OPERAND, keepText(extra, &extraP, text.c_str(), text.size()));
  if (args->size() == 2) {
    (*args)[1] = picture;
    setArgs(call, *args, *commas);
  } else {
    appendArg(call, picture, args, commas);
  }
  return true;
}

// Each function gets the meaning the Excel import gives it: Excel's positions and
// argument orders, the suite's function of Excel's meaning, and a function the import
// does not compute marks the formula, whose cell keeps its value.
int TransFunc(uint16_t call, std::string* out, int16_t* unsupported) {
  const char* name = getnodeP(call).text;
  std::vector<uint16_t> args, commas;
  callArgs(call, &args, &commas);
  for (const char* t : kTextFirst)
    if (named(name, t) && !args.empty()) {
      args[0] = asText(args[0]);
      setArgs(call, args, commas);
    }
  // Excel's positions count from 1: the suite's function of the same meaning counts
  // them from 0.
  if (const XlsPositionRow* p = XlsPositionOfExcel(name)) {
    if (int(args.size()) >= p->position) {
      args[size_t(p->position - 1)] = lowered(args[size_t(p->position - 1)]);
      setArgs(call, args, commas);
    }
    *out += p->suite;
    return CODE_CALL;
  }
  if (const XlsSameMeaningRow* same = XlsSameMeaningOfExcel(name, int(args.size()))) {
    *out += same->name;
    return CODE_CALL;
  }
  if (named(name, "DOLLAR") && dollarAsText(call, &args, &commas)) {
    *out += "XLTEXT";
    return CODE_CALL;
  }
  if (named(name, "CONCATENATE")) {
    if (args.size() == 1) {
      args[0] = asText(args[0]);
      setArgs(call, args, commas);
    }
    *out += "(";
    return CODE_CONCAT;
  }
  // An IF without its else gives FALSE; the suite's leaves its empty marker.
  if (named(name, "IF") && args.size() == 2) appendCall(call, "FALSE", &args, &commas);
  if (named(name, "INDEX") && args.size() >= 3) {
    args[2] = lowered(args[2]);
    args[1] = lowered(args[1]);
    setArgs(call, args, commas);
  } else if (named(name, "INDEX") && args.size() == 2) {
    // The one position of a column's range is its row, of any other its column (in
    // Excel's order, which Chorder turns into the suite's).
    SyRef ref;
    const FNode& range = getnodeP(args[0]);
    const bool column = range.kind == TK_OPERAND && prsSYrange(range.text, &ref) && ref.col1 == ref.col2 &&
                        ref.colAbs1 == ref.colAbs2;
    const uint16_t zero = GetNode(TK_OPERAND, keepText(extra, &extraP, "0", 1));
    const uint16_t comma = GetNode(TK_COMMA, keepText(extra, &extraP, ",", 1));
    getnodeP(comma).complete = 1;
    const uint16_t position = lowered(args[1]);
    args = column ? std::vector<uint16_t>{args[0], position, zero} : std::vector<uint16_t>{args[0], zero, position};
    commas.push_back(comma);
    setArgs(call, args, commas);
  }
  for (const auto& r : kRenames)
    if (named(name, r.sylk)) {
      *out += r.printed;
      return CODE_CALL;
    }
  Chorder(call, name);
  for (const char* u : kUnsupported)
    if (named(name, u)) *unsupported = 1;
  // TERM and CTERM are the suite's, reordered above; XLERR is the reader's own form
  // of an error constant.
  if (!XlsImportComputes(name) && !named(name, "TERM") && !named(name, "CTERM") && !named(name, "XLERR"))
    *unsupported = 1;
  *out += name;
  return CODE_CALL;
}

// A number written out, in parentheses or under its sign.
bool numberLiteral(uint16_t index) {
  if (!index) return false;
  const FNode& n = getnodeP(index);
  if ((n.kind == TK_MINUS || n.kind == TK_PLUS) && n.unary) return numberLiteral(n.right);
  if (n.kind == TK_OPEN) return numberLiteral(n.left);
  return n.kind == TK_OPERAND && (std::isdigit((unsigned char)n.text[0]) || n.text[0] == '.');
}

// The hidden comparison of a comparison with no number written out beside it, as the
// Excel import gives it ("XLEQ(" for "="); null for any other node.
const char* hiddenComparison(const FNode& n) {
  static const char* const hidden[] = {"XLGT(", "XLLT(", nullptr, "XLEQ(", "XLNE(", "XLLE(", "XLGE("};
  if (n.kind < 9 || n.kind > 15 || !hidden[n.kind - 9]) return nullptr;
  if (numberLiteral(n.left) || numberLiteral(n.right)) return nullptr;
  return hidden[n.kind - 9];
}

// Where a node stands: among values (an operand of an operator, the whole formula),
// as the parentheses of a call, or alone as an argument of the call.
enum class Place { Value, CallParens, Argument };

void Dumptree(uint16_t index, std::string* out, int16_t* unsupported, int depth, Place place = Place::Value) {
  if (!index) return;
  if (depth > FTREE_NODES) SheetsStop(27876, nullptr);
  FNode& n = getnodeP(index);
  switch (n.kind) {
    case TK_OPERAND:
      outoprnd(n, out, place == Place::Argument);
      return;
    case TK_OPEN:
      *out += "(";
      Dumptree(n.left, out, unsupported, depth + 1, place == Place::CallParens ? Place::Argument : Place::Value);
      *out += ")";
      return;
    case TK_CALL: {
      const int code = TransFunc(index, out, unsupported);
      if (Zf_index < kFuncStack) Zfuncstack[Zf_index] = code;
      ++Zf_index;
      const uint16_t paren = getnodeP(index).right;
      // CONCATENATE's arguments are the operands of "&".
      Dumptree(paren, out, unsupported, depth + 1, code == CODE_CONCAT ? Place::Value : Place::CallParens);
      if (code == CODE_CONCAT) *out += ")";
      --Zf_index;
      return;
    }
    default:
      if (n.unary) {
        if (!(n.kind == TK_PLUS)) outop(n, out);
        Dumptree(n.right, out, unsupported, depth + 1);
        return;
      }
      if (const char* hidden = hiddenComparison(n)) {
        // Excel compares texts without regard to case, the suite with it.
        *out += hidden;
        Dumptree(n.left, out, unsupported, depth + 1);
        *out += ",";
        Dumptree(n.right, out, unsupported, depth + 1);
        *out += ")";
        return;
      }
      // The arguments of a call, parted by ",", each stand alone.
      const Place sides = n.kind == TK_COMMA && place == Place::Argument ? Place::Argument : Place::Value;
      Dumptree(n.left, out, unsupported, depth + 1, sides);
      outop(n, out);
      Dumptree(n.right, out, unsupported, depth + 1, sides);
  }
}

}  // namespace

// ---- A1 formulas ------------------------------------------------------------------------

namespace {

// An A1 reference corner: "$" marks, one to three column letters, a row number.
struct A1Corner {
  int col = 0, row = 0;  // 1-based
  bool colAbs = false, rowAbs = false;
};

// The corner at the start of the text and the position after it, or null.
const char* a1Corner(const char* p, A1Corner* c) {
  *c = A1Corner{};
  if (*p == '$') c->colAbs = true, ++p;
  int letters = 0;
  long col = 0;
  while (std::isalpha((unsigned char)*p)) {
    if (++letters > 3) return nullptr;
    col = col * 26 + (std::toupper((unsigned char)*p++) - 'A' + 1);
  }
  if (!letters) return nullptr;
  if (*p == '$') c->rowAbs = true, ++p;
  if (!std::isdigit((unsigned char)*p)) return nullptr;
  long row = 0;
  while (std::isdigit((unsigned char)*p)) {
    row = row * 10 + (*p++ - '0');
    if (row > 10000000) return nullptr;
  }
  c->col = int(col);
  c->row = int(row);
  return p;
}

// A whole operand read as an A1 cell or range: 1 with the corners, 0 when it is no
// A1 reference.
int a1Ref(const std::string& operand, A1Corner* first, A1Corner* second) {
  const char* p = a1Corner(operand.c_str(), first);
  if (!p) return 0;
  *second = *first;
  if (*p == ':') p = a1Corner(p + 1, second);
  return p && !*p ? 1 : 0;
}

bool r1c1Ref(const std::string& operand) {
  SyRef ref;
  return prsSYrange(operand.c_str(), &ref) || AltprsSYrange(operand.c_str(), &ref);
}

// One corner as an R1C1 corner of the cell at (col, row): absolute parts as
// numbers, relative ones as offsets; false beyond the sheet's rows and columns.
bool r1c1Corner(const A1Corner& c, int col, int row, std::string* out) {
  if (c.col < 1 || c.col > SHEET_MAX_COLS || c.row < 1 || c.row > SHEET_MAX_ROWS) return false;
  auto part = [out](char letter, bool abs, int value, int here) {
    *out += letter;
    if (abs) *out += std::to_string(value);
    else if (value != here) {
      *out += '[';
      *out += std::to_string(value - here);
      *out += ']';
    }
  };
  part('R', c.rowAbs, c.row, row);
  part('C', c.colAbs, c.col, col);
  return true;
}

bool operatorChar(char c) { return std::strchr(",;()+-*/^><&=", c) != nullptr; }

// The operands of a formula text, each with whether a "(" follows it (a call), and
// the texts between them; false when the text cannot be split (a string without
// its closing quote).
struct A1Piece {
  std::string text;
  bool operand = false, call = false;
};
bool a1Pieces(const char* text, std::vector<A1Piece>* pieces) {
  for (const char* p = text; *p;) {
    if (*p == ' ' || *p == '\t') {
      ++p;  // blanks between tokens go
      continue;
    }
    A1Piece piece;
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      if (!close) return false;
      piece.text.assign(p, close + 1);
      p = close + 1;
    } else if (operatorChar(*p)) {
      piece.text = *p == ';' ? "," : std::string(1, *p);  // ";" separates arguments
      ++p;
    } else {
      const char* start = p;
      if (std::isdigit((unsigned char)*p) || *p == '.') {
        p += getnumchars(p);
        if (p == start) ++p;
      }
      while (*p && *p != ' ' && *p != '\t' && *p != '"' && !operatorChar(*p)) {
        // An R1C1 offset ("R[-1]C") stays in its operand, as the translator reads it.
        const char* close = *p == '[' ? std::strchr(p, ']') : nullptr;
        p = close ? close + 1 : p + 1;
      }
      piece.text.assign(start, p);
      piece.operand = true;
      const char* q = p;
      while (*q == ' ' || *q == '\t') ++q;
      piece.call = *q == '(';
    }
    pieces->push_back(std::move(piece));
  }
  return true;
}

// Whether an operand that is no reference is one the translator prints as it is
// meant: a number (with a final "%"), a lone "%", or a name of letters, digits,
// "_" and "." that is not another sheet's cell ("Sheet2.A1") and does not read as
// an R1C1 reference.
bool a1PlainOperand(const std::string& t) {
  if (t == "%") return true;
  if (std::isdigit((unsigned char)t[0]) || t[0] == '.') return getnumchars(t.c_str()) == int(t.size());
  if (!std::isalpha((unsigned char)t[0]) && t[0] != '_') return false;
  for (char c : t)
    if (!std::isalnum((unsigned char)c) && c != '_' && c != '.') return false;
  const size_t dot = t.rfind('.');
  A1Corner a, b;
  if (dot != std::string::npos && a1Ref(t.substr(dot + 1), &a, &b)) return false;
  return !r1c1Ref(t);
}

}  // namespace

bool sylkLooksA1(const char* formula, bool fileIsA1) {
  std::vector<A1Piece> pieces;
  if (!a1Pieces(formula, &pieces)) return fileIsA1;
  bool a1Only = false, r1c1Only = false;
  for (const A1Piece& piece : pieces) {
    if (!piece.operand || piece.call) continue;
    A1Corner a, b;
    const bool a1 = a1Ref(piece.text, &a, &b), r1c1 = r1c1Ref(piece.text);
    if (a1 && !r1c1) a1Only = true;
    if (r1c1 && !a1) r1c1Only = true;
  }
  return !r1c1Only && (fileIsA1 || a1Only);
}

bool sylkA1ToR1C1(const char* formula, int col, int row, std::string* out) {
  out->clear();
  std::vector<A1Piece> pieces;
  if (!a1Pieces(formula, &pieces)) return false;
  size_t tokens = 0;
  for (const A1Piece& piece : pieces) {
    ++tokens;
    if (!piece.operand || piece.call) {
      *out += piece.text;
      continue;
    }
    A1Corner a, b;
    if (a1Ref(piece.text, &a, &b)) {
      if (!r1c1Corner(a, col, row, out)) return false;
      const bool range = piece.text.find(':') != std::string::npos;
      if (range) {
        *out += ':';
        if (!r1c1Corner(b, col, row, out)) return false;
      }
      continue;
    }
    if (!a1PlainOperand(piece.text)) return false;
    *out += piece.text;
  }
  // The translator keeps every token's text, each with its end, in kOutstr bytes.
  return out->size() + tokens + 1 <= size_t(kOutstr);
}

namespace {

// Formulas filled down or across are the same R1C1 text cell after cell: the last
// translations are kept by their text, each in the slot of its hash.
constexpr size_t kTemplates = 64;
Template templates[kTemplates];


}  // namespace

void prsFormula(char* text, std::string* out, int16_t* unsupported) {
  // Blanks outside strings become "?"; the text's hash names its template's slot.
  bool quoted = false;
  char* p = text;
  uint32_t h = 2166136261u;
  for (; *p; ++p) {
    if (*p == '"') quoted = !quoted;
    else if (*p == ' ' && !quoted) *p = '?';
    h = (h ^ (unsigned char)*p) * 16777619u;
  }
  const size_t length = size_t(p - text);
  Template& kept = templates[h % kTemplates];
  out->clear();
  if (kept.valid && kept.lastRow == LastRow && kept.lastCol == LastCol && kept.formula.size() == length &&
      !std::memcmp(kept.formula.data(), text, length)) {
    size_t from = 0;
    for (const RefAt& r : kept.refs) {
      out->append(kept.text, from, r.at - from);
      printRef(r.ref, r.keepRange, out);
      from = r.at + r.length;
    }
    out->append(kept.text, from, std::string::npos);
    if (kept.unsupported) *unsupported = 1;
    return;
  }
  kept.valid = false;
  kept.refs.clear();
  FtreeReset();
  outP = 0;
  extraP = 0;
  Zf_index = 0;
  SylkTokens tokens(text);
  const uint16_t root = Buildtree(tokens);
  int16_t marked = 0;
  reported = false;
  recording = &kept;
  try {
    Dumptree(root, out, &marked, 0);
  } catch (...) {
    recording = nullptr;
    throw;
  }
  recording = nullptr;
  if (marked) *unsupported = 1;
  if (reported) return;
  kept.formula.assign(text, length);
  kept.lastRow = LastRow;
  kept.lastCol = LastCol;
  kept.text = *out;
  kept.unsupported = marked != 0;
  kept.valid = true;
}

}  // namespace imp
