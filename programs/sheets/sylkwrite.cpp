// The SYLK writer of sheetexp: the records ID, B, NN, NE, F, C, W and E as the
// conversion loop hands the dump over, and the formula of a cell as a SYLK
// expression (relative R1C1 references, SYLK names and argument orders, the
// logical operators as functions, an array formula as a matrix expression). A
// formula SYLK cannot express becomes a text value carrying the formula and a
// message.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "callforms.h"
#include "exptree.h"
#include "expnum.h"
#include "funcs.h"
#include "imputil.h"
#include "lotwrite.h"
#include "numcmp.h"
#include "sheetexp.h"
#include "strfl.h"
#include "sylkwrite.h"
#include "xlsdump.h"
#include "xlstabs.h"

namespace expo {

FILE* SYfile = nullptr;
int SYLastR = 0, SYLastC = 0;

namespace {

constexpr int kColWidths = 50;
struct SyColWidth {
  int first, last, width;
};
SyColWidth SYcolwidths[kColWidths];
int colwd_ptr = 0;
int defaultColWidth = 9;
// The picture formats written so far, in order: a cell names one by its place.
std::vector<std::string> pictures;

void put(const std::string& text) { std::fputs(text.c_str(), SYfile); }

// A field's text: a ";" inside a field is doubled, a single one ends the field.
std::string sylkField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ';') out += ';';
    out += c;
  }
  return out;
}

std::string printfText(const char* format, auto... args) {
  char out[1200];
  std::snprintf(out, sizeof out, format, args...);
  return out;
}

// The repaired form of a name SYLK cannot carry, else the name.
std::string sylkName(const char* name) {
  std::string out(std::strlen(name) + 3, '\0');
  if (BadSylkName(name, out.data())) return out.c_str();
  return name;
}

const char* formatLetter(int style) {
  switch (style & 0x0F00) {
    case 0x100: case 0x600: case 0xB00: case 0xF00: return "G";
    case 0x200: case 0x300: return "F";
    case 0x400: return "E";
    case 0x500: return "$";
    case 0x700: return "%";
    case 0x800: return "D";
    case 0x900: return "*";
    default: return "";
  }
}

int formatDigits(int style) {
  const int kind = style & 0x0F00;
  if (kind == 0x800 || kind == 0x900 || kind == 0xF00) return 0;
  const int d = style & 0x000F;
  return d > 9 ? 9 : d;
}

const char* alignLetter(int align) {
  switch (align) {
    case 0x10: return "L";
    case 0x20: return "R";
    case 0x30: return "C";
    case 0x40: return "X";
    default: return "D";
  }
}

std::string formatCode(int style, int align) {
  return std::string(formatLetter(style)) + std::to_string(formatDigits(style)) + alignLetter(align);
}

}  // namespace

void SYoutID() {
  SYfile = OpenTarget(SYname.c_str());
  colwd_ptr = 0;
  SYLastR = SYLastC = 0;
  pictures.clear();
  put("ID;PMP\n");
}

void SYputExtent(const RangeRecord& range) {
  SYLastR = range.last.row + 1;
  SYLastC = range.last.col + 1;
  put(printfText("B;Y%d;X%d\n", SYLastR, SYLastC));
}

namespace {
std::string rangeText(const RangeRecord& r) {
  return printfText("ER%d:%dC%d:%d", r.first.row + 1, r.last.row + 1, r.first.col + 1, r.last.col + 1);
}
}  // namespace

void SYdumprange(const char* name, const RangeRecord& range) {
  put("NN;N" + sylkName(name) + ";" + rangeText(range) + "\n");
}

void SYextrange(const char* spreadsheet, const char* name, const char* /*alias*/, const RangeRecord& range) {
  put(std::string("NE;F") + spreadsheet + ";S" + sylkName(name) + ";" + rangeText(range) + "\n");
}

void SYdefform(int numberStyle, int /*labelStyle*/, int columnWidth, int align, uint32_t /*attrs*/) {
  defaultColWidth = columnWidth;
  put(printfText("F;F%sG%d\n", formatCode(numberStyle, align).c_str(), columnWidth < 4 ? 4 : columnWidth));
}

void SYcolW(int first, int last, int width) {
  put(printfText("F;W%d %d %d\n", first + 1, last + 1, width));
  if (colwd_ptr < kColWidths) SYcolwidths[colwd_ptr++] = SyColWidth{first, last, width};
}

int SYgetcolwd(int column) {
  for (int i = 0; i < colwd_ptr; ++i)
    if (SYcolwidths[i].first <= column && column <= SYcolwidths[i].last) return SYcolwidths[i].width;
  return defaultColWidth;
}

void SYoutstyle(int style, int align, uint32_t attrs, const BorderLine borders[4], const RangeCorner& cell) {
  const bool anyBorder = borders[0].style || borders[1].style || borders[2].style || borders[3].style;
  if (style == 0x20F && align == 0 && attrs == 0 && !anyBorder) return;
  std::string record = printfText("F;X%d;Y%d;", cell.col + 1, cell.row + 1);
  if (attrs != 0 || anyBorder) {
    record += "S";
    if (attrs & SS_italic_on) record += "I";
    if (attrs & SS_bold_on) record += "D";
    const char* sides = "TBLR";
    for (int i = 0; i < 4; ++i)
      if (borders[i].style) record += sides[i];
    record += ";";
  }
  record += "F" + formatCode(style, align);
  // SYLK's format letters have no date or time: such a cell names a picture
  // format, written before its first use, so that readers take its number as one.
  const int kind = style & 0x0F00;
  if (kind == 0x800 || kind == 0xA00) {
    const std::string picture = sylkField(KvToXLSFormatString(style));
    auto at = std::find(pictures.begin(), pictures.end(), picture);
    if (at == pictures.end()) {
      put("P;P" + picture + "\n");
      at = pictures.insert(pictures.end(), picture);
    }
    record += ";P" + std::to_string(at - pictures.begin());
  }
  put(record + "\n");
}

void SYputval(double number, const RangeCorner& cell, int style, bool prot, bool plain) {
  std::string record = printfText("C;X%d;Y%d;K", cell.col + 1, cell.row + 1);
  if ((style & 0x0F00) == 0x100) {
    const char* word = dbl_equal(number, 0) ? "FALSE" : "TRUE";
    record += word;
    if (plain) record += std::string(";E") + word + "()";
  } else {
    // The shortest digits that read back as the same double: a reader must get
    // the value, not what a format shows of it.
    char out[40];
    record.append(out, std::to_chars(out, out + sizeof out, number).ptr);
  }
  if (prot) record += ";P";
  put(record);
}

void SYputtext(const char* text, const RangeCorner& cell, bool prot, bool quoted) {
  std::string record = printfText("C;X%d;Y%d", cell.col + 1, cell.row + 1);
  // A blank cell has no value: an empty text would be a text to the reader.
  if (!quoted || *text) record += quoted ? ";K\"" + sylkField(text) + "\"" : ";K" + sylkField(text);
  if (prot) record += ";P";
  put(record);
}

void SYendcell() { put("\n"); }

void SYoutE() {
  if (!SYfile) return;
  put("W;A1 1;C7 0 7\nE\n");
  CloseTarget(SYfile);
}

void SYclose() { DropTarget(SYfile); }

// ---- formulas ---------------------------------------------------------------------

namespace {

char expbuf[OUTSTR_SIZE];
int expP = 0;
RangeCorner curcell;

const char* const Anames[25] = {"AVG",  "COUNT", "MAX",   "MIN",  "STD",  "SUM",    "AVGX",  "COUNTX", "MAXX",
                                "MINX", "STDX",  "SUMX",  "LOG",  "NPV",  "TODAY",  "#NOT#", "VAR",    "VARS",
                                "STDS", "PAYMT", "IPAYMT", "PPAYMT", "PVAL", "FVAL", "IRATE"};
const char* const Snames[25] = {"AVERAGE", "COUNT", "MAX",  "MIN", "STDEVP", "SUM",  "AVERAGE", "COUNT", "MAX",
                                "MIN",     "STDEVP", "SUM", "LOG10", "NPV",  "NOW",  "NOT",     "VARP",  "VAR",
                                "STDEV",   "PMT",   "IPMT", "PPMT", "PV",    "FV",   "RATE"};
// The functions of Excel's meaning under another name come from XlsSameMeaning, those
// of a position Excel counts from 1 from XlsPositions.
const char* const Finfunc[10] = {"IRR", "PV", "FV", "PMT", "PMTDUE", "RATE", "TERM", "MIRR", "INDEX", "CTERM"};
const char* const SUdefnames[5] = {"ERROR", "POWER", "VARX", "GOAL", "PREDICT"};
const char* const Xnames[3] = {"HLOOKUP", "VLOOKUP", "INDEX"};
const char* const SlogNames[3] = {"NOT", "AND", "OR"};
constexpr int kPending = 50;

int indexOf(const char* const* table, int n, const char* name) {
  for (int i = 0; i < n; ++i)
    if (std::strcmp(table[i], name) == 0) return i;
  return -1;
}

// Appends to the expression; a text that does not fit breaks the formula.
void emit(const std::string& text, int16_t* error) {
  if (expP + int(text.size()) + 1 > OUTSTR_SIZE) {
    *error = 1;
    formulaBroken = true;
    return;
  }
  std::memcpy(expbuf + expP, text.data(), text.size());
  expP += int(text.size());
  expbuf[expP] = 0;
}

std::string part(char letter, int value, int base, bool absolute) {
  if (absolute) return printfText("%c%d", letter, value + 1);
  const int d = value - base;
  if (d > 0) return printfText("%c[+%d]", letter, d);
  if (d < 0) return printfText("%c[%d]", letter, d);
  return std::string(1, letter);
}

std::string corner(const RangeCorner& c) {
  std::string s = part('R', c.row, curcell.row, c.rowAbs);
  if ((c.rowAbs != 0) != (c.colAbs != 0)) s += " ";
  return s + part('C', c.col, curcell.col, c.colAbs);
}

// A formula that reaches past the first sheet, which the file holds alone.
bool beyond = false;

void outoprnd(uint16_t node, int16_t* error) {
  const FNode& n = getnodeP(node);
  if (n.text[0] == '"') return emit(n.text, error);
  if (BeyondFirstSheet(n.text)) beyond = true;
  RangeRecord r;
  if (filtPrsRange(n.text, &r)) return emit(corner(r.first) + ":" + corner(r.last), error);
  if (filtPrsCell(n.text, &r)) return emit(corner(r.first), error);
  emit(sylkName(n.text), error);
  if (!n.left && !n.right && indexOf(ZrsvdNames, 7, n.text) >= 0) emit("()", error);
}

void outop(uint16_t node, int16_t* error) { emit(getnodeP(node).text, error); }

void outlogop(uint16_t node, int16_t* error) {
  const int16_t kind = getnodeP(node).kind;
  if (kind == TK_XOR) {
    *error = 1;
    return emit("#XOR#", error);
  }
  emit(SlogNames[kind - TK_NOT], error);
}

// A "-" over the argument in parentheses; an argument that already is a unary minus
// loses it (and a "(" directly under it) instead.
uint16_t negate(uint16_t arg) {
  if (arg && getnodeP(arg).kind == TK_MINUS && getnodeP(arg).unary) {
    uint16_t inner = getnodeP(arg).right;
    if (inner && getnodeP(inner).kind == TK_OPEN) inner = getnodeP(inner).left;
    return inner;
  }
  const uint16_t minus = AddNode(TK_MINUS, "-");
  const uint16_t open = AddNode(TK_OPEN, "(");
  if (!minus || !open) return arg;
  getnodeP(minus).unary = 1;
  getnodeP(minus).right = open;
  getnodeP(open).left = arg;
  return minus;
}

// Replaces the call's argument list by the given arguments.
void setArgs(uint16_t call, const uint16_t* args, int n) {
  uint16_t list = args[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    const uint16_t comma = AddNode(TK_COMMA, ",");
    if (!comma) return;
    getnodeP(comma).left = args[i];
    getnodeP(comma).right = list;
    list = comma;
  }
  getnodeP(DownRight(call)).left = list;
}

void Exchange(uint16_t call, int position) {
  const int count = ArgCount(call);
  const int needed = position == 0 ? 2 : 3;
  if (count < needed) return;
  const uint16_t head = TraverseSeq(call, "RL");
  uint16_t a[4] = {};
  for (int k = 1; k <= needed; ++k) {
    uint16_t holder = 0;
    int side = 0;
    a[k] = FindArg(head, k, &holder, &side);
  }
  auto op = [](const char* text) { return AddNode(TK_OPERAND, text); };
  uint16_t out[5];
  int n = 0;
  switch (position) {
    case 0: out[0] = a[2], out[1] = a[1], n = 2; break;
    case 1: case 2: case 3: out[0] = a[2], out[1] = a[3], out[2] = negate(a[1]), n = 3; break;
    case 4: out[0] = a[2], out[1] = a[3], out[2] = negate(a[1]), out[3] = op(""), out[4] = op("1"), n = 5; break;
    case 5: out[0] = a[3], out[1] = op("0"), out[2] = negate(a[2]), out[3] = a[1], n = 4; break;
    case 6: out[0] = a[2], out[1] = negate(a[1]), out[2] = op("0"), out[3] = a[3], n = 4; break;
    case 7: out[0] = a[3], out[1] = a[1], out[2] = a[2], n = 3; break;
    case 8: out[0] = a[1], out[1] = a[3], out[2] = a[2], n = 3; break;
    case 9: out[0] = a[1], out[1] = op("0"), out[2] = negate(a[3]), out[3] = a[2], n = 4; break;
    default: return;
  }
  setArgs(call, out, n);
}

// Argument k raised by one: a plain number in place, else "argument+1".
void raiseArg(uint16_t call, int k) {
  if (ArgCount(call) < k) return;
  uint16_t holder = 0;
  int side = 0;
  const uint16_t arg = FindArg(TraverseSeq(call, "RL"), k, &holder, &side);
  const char* text = getnodeP(arg).text;
  if (getnodeP(arg).kind == TK_OPERAND && text && text[0] && std::strspn(text, "0123456789") == std::strlen(text) &&
      std::strlen(text) < 9) {
    getnodeP(arg).text = KeepText(std::to_string(std::atol(text) + 1));
    return;
  }
  const uint16_t plus = AddNode(TK_PLUS, "+");
  const uint16_t one = AddNode(TK_OPERAND, "1");
  if (!plus || !one) return;
  getnodeP(plus).left = arg;
  getnodeP(plus).right = one;
  if (side == 1) getnodeP(holder).left = plus;
  else getnodeP(holder).right = plus;
}

bool isHiddenName(const char* name) {
  for (const char* hidden : hidden_func_names)
    if (std::strcmp(hidden, name) == 0) return true;
  return false;
}

void outfunc(uint16_t call, int16_t* error) {
  const char* name = getnodeP(call).text;
  const int renamed = indexOf(Anames, 25, name);
  if (renamed >= 0) return emit(Snames[renamed], error);
  for (const XlsSameMeaningRow& same : XlsSameMeaning)
    if (std::strcmp(same.name, name) == 0) return emit(same.excel, error);
  if (const XlsPositionRow* p = XlsPositionOfSuite(name)) {
    raiseArg(call, p->position);
    return emit(p->excel, error);
  }
  // A hidden function left without an Excel name (the import's error constant of a
  // kind among them) has no form in the file.
  if (isHiddenName(name)) *error = 1;
  std::string printed = name;
  const int fin = indexOf(Finfunc, 10, name);
  if (fin >= 0) {
    Exchange(call, fin);
    if (fin == 4) printed = "PMT";
    else if (fin == 6 || fin == 9) printed = "NPER";
  } else if (indexOf(SUdefnames, 5, name) >= 0) {
    *error = 1;
  }
  bool lookup = false;
  for (int i = 0; i < 3; ++i)
    if (std::strncmp(name, Xnames[i], std::strlen(Xnames[i])) == 0) {
      raiseArg(call, 3);
      if (i == 2) raiseArg(call, 2);
      lookup = true;
      break;
    }
  // Any other function goes under its own name, which must be one of Excel's: one
  // that the Excel writers do not find would be #NAME? to every reader, so the cell
  // keeps its value.
  if (fin < 0 && !lookup && !XlsKnowsFunction(name)) *error = 1;
  emit(printed, error);
}

void walk(uint16_t node, int depth, int16_t* error) {
  if (!node) return;
  if (depth > kPending) {
    *error = 1;
    formulaBroken = true;
    return;
  }
  const FNode& n = getnodeP(node);
  switch (n.kind) {
    case TK_OPERAND: return outoprnd(node, error);
    case TK_OPEN:
      if (!n.left && !n.right) return emit("()", error);
      emit("(", error);
      walk(n.left, depth + 1, error);
      return emit(")", error);
    case TK_CALL:
      outfunc(node, error);
      return walk(getnodeP(node).right, depth + 1, error);
    case TK_NOT: case TK_AND: case TK_OR: case TK_XOR:
      outlogop(node, error);
      emit("(", error);
      if (n.kind != TK_NOT && !n.unary) {
        walk(n.left, depth + 1, error);
        emit(",", error);
      }
      walk(n.right, depth + 1, error);
      return emit(")", error);
    default:
      if (n.unary) {
        // A unary plus writes nothing of its own.
        if (n.kind != TK_PLUS) outop(node, error);
        return walk(n.right, depth + 1, error);
      }
      walk(n.left, depth + 1, error);
      outop(node, error);
      return walk(n.right, depth + 1, error);
  }
}

}  // namespace

void SYouttree(uint16_t root, int16_t* error) { walk(root, 0, error); }

int SyDataBaseFunc(uint16_t call, int16_t* status) { return IncArg2(call, status); }

bool SYcopyexpr(const char* formula, const RangeCorner& cell, const RangeRecord* array) {
  const char* start = std::strpbrk(formula, "+=\n");
  if (!start || *start == '\n') return true;
  curcell = cell;
  // The suite's YEAR, FIND, SEARCH and MOD and the hidden comparisons as forms of
  // Excel's functions and operators.
  const std::string excel = ExcelForms(start + 1);
  const uint16_t root = KvBuildTree(excel.c_str());
  expP = 0;
  expbuf[0] = 0;
  int16_t error = 0;
  beyond = false;
  if (!formulaBroken) SYouttree(root, &error);
  // A formula the file cannot hold (its references would name cells of the first
  // sheet, or no Excel function has its meaning) keeps its value, which the caller
  // names: a second value field would be read as the cell's text.
  if (formulaBroken || error != 0 || beyond || IndirectBeyondFirstSheet(excel.c_str())) return false;
  // An array formula is held by its first cell as a matrix expression after the
  // array's last row and column; the other cells keep their values.
  if (array) put(printfText(";R%d;C%d;M", array->last.row + 1, array->last.col + 1) + sylkField(expbuf));
  else put(";E" + sylkField(expbuf));
  return true;
}

}  // namespace expo
