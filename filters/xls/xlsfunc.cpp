// Function calls of formulas: a function token takes its arguments off the operand
// stack and leaves the spreadsheet's call text. Where the two spreadsheets differ
// (1-based against 0-based positions, argument orders, functions the suite lacks) the
// function's row names a translator that rearranges the arguments first. Functions
// without an equivalent go to the host, which decides what the cell keeps.
#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lotstack.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"

namespace {

constexpr int UNDERFLOW = 14;
constexpr const char* kNewerFunction = "_xlfn.";

bool have(int n) { return n >= 0 && LotStackDepth() >= n; }

std::string at(int depth) {
  std::string s;
  LotGetopd(&s, depth);
  return s;
}

// The top n operands, the first argument first, taken off the stack.
std::vector<std::string> takeArgs(int n) {
  std::vector<std::string> args(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) args[size_t(i)] = at(n - 1 - i);
  LotPopopds(n);
  return args;
}

std::string callText(const std::string& name, const std::vector<std::string>& args) {
  std::string text = name + "(";
  for (size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + args[i];
  return text + ")";
}

void swapDepths(int a, int b) {
  const std::string x = at(a), y = at(b);
  LotSetopd(a, y.c_str());
  LotSetopd(b, x.c_str());
}

// The host's answer for a function the suite has no equivalent of, as the cell
// keeps it: 1 its last value, otherwise a problem text.
void storeAnswer(const char* name, int answer, XlsFilterState* st) {
  const int stored = answer == 1 ? 1 : 2;
  XlsSetExtNameResponse(name, st->sheet, stored, st);
  st->lastAnswer = uint16_t(stored == 1);
}

}  // namespace

void XlsSetExtNameResponse(const char* name, int sheet, int answer, XlsFilterState* st) {
  st->nameAnswers[std::to_string(sheet) + "!" + name] = answer;
}

int XlsGetExtNameResponse(const char* name, int sheet, XlsFilterState* st) {
  const auto it = st->nameAnswers.find(std::to_string(sheet) + "!" + name);
  return it == st->nameAnswers.end() ? 0 : it->second;
}

int IncArgFromTop(int depth, int delta) {
  std::string a;
  if (LotGetopd(&a, depth)) return UNDERFLOW;
  // A whole number is moved at once: the formula need not add it each time.
  char* end = nullptr;
  const long whole = a.empty() || !std::isdigit(static_cast<unsigned char>(a[0])) ? -1 : std::strtol(a.c_str(), &end, 10);
  if (whole >= 0 && whole < 1000000 && end && *end == 0) {
    LotSetopd(depth, std::to_string(whole + delta).c_str());
    return 0;
  }
  LotSetopd(depth, ("(" + a + ")+(" + std::to_string(delta) + ")").c_str());
  return 0;
}

int Xls_DiffArg1(int n, XlsFilterState*) {
  if (n >= 1 && have(n)) IncArgFromTop(n - 1, -1);
  return n;
}

int Xls_DiffArg2(int n, XlsFilterState*) {
  if (n >= 2 && have(n)) IncArgFromTop(n - 2, -1);
  return n;
}

int Xls_DiffArg3Only(int n, XlsFilterState*) {
  if (n >= 3 && have(n)) IncArgFromTop(n - 3, -1);
  return n;
}

int Xls_DiffArg3(int n, XlsFilterState*) {
  if (!have(n)) return n;
  if (n >= 3) IncArgFromTop(n - 3, -1);
  else if (n >= 1) IncArgFromTop(0, -1);
  return n;
}

int Xls_DiffArg23(int n, XlsFilterState*) {
  if (n >= 3 && have(n)) {
    IncArgFromTop(n - 2, -1);
    IncArgFromTop(n - 3, -1);
  }
  return n;
}

int Xls_DataBaseFunc(int n, XlsFilterState*) {
  if (n >= 2 && have(n) && at(1).rfind("\"", 0) != 0) IncArgFromTop(n - 2, -1);
  return n;
}

// Excel's text functions take a number as its text; the suite's want a text, which
// the text operator makes of a number (with the workbook's type conversion on).
int Xls_TextArg(int n, XlsFilterState*) {
  if (n < 1 || !have(n)) return n;
  const std::string x = at(n - 1);
  if (x.empty() || x.front() != '"') LotSetopd(n - 1, ("(" + x + ")&\"\"").c_str());
  return n;
}

int Xls_MID(int n, XlsFilterState* st) { return Xls_DiffArg2(Xls_TextArg(n, st), st); }

// LEFT and RIGHT take one character when the count is left out.
int Xls_LEFTRIGHT(int n, XlsFilterState* st) {
  n = Xls_TextArg(n, st);
  if (n != 1 || !have(1)) return n;
  LotPushopd("1");
  return 2;
}

// Excel's PROPER starts a word after any character that is not a letter.
int Xls_PROPER(int n, XlsFilterState* st) {
  n = Xls_TextArg(n, st);
  if (n != 1 || !have(1)) return n;
  LotPushopd(callText("XLPROPER", takeArgs(1)));
  return -1;
}

// Excel's INDIRECT reads Excel's reference texts: sheet names, ":" and R1C1.
int Xls_INDIRECT(int n, XlsFilterState*) {
  if (n < 1 || n > 2 || !have(n)) return n;
  LotPushopd(callText("XLINDIRECT", takeArgs(n)));
  return -1;
}

// Excel's TIME takes hours past 24 (and minutes past 60) into the next day.
int Xls_TIME(int n, XlsFilterState*) {
  if (n != 3 || !have(3)) return n;
  LotPushopd(callText("XLTIME", takeArgs(3)));
  return -1;
}

// The suite's text search counts positions from 0, its start as well as its result:
// the hidden forms count them from 1 as Excel does, each argument named once.
int findPosition(const char* name, int n, XlsFilterState*) {
  if (n < 2 || n > 3 || !have(n)) return n;
  LotPushopd(callText(name, takeArgs(n)));
  return -1;
}
int Xls_FIND(int n, XlsFilterState* st) { return findPosition("XLFIND", n, st); }
// Excel's SEARCH takes ? and * as wildcards (~ makes either plain); the suite's finds
// the text as it stands. A constant without wildcards is the same search; one with
// them has no equivalent, and the cell keeps its value.
int Xls_SEARCH(int n, XlsFilterState* st) {
  if (n >= 2 && have(n)) {
    const std::string find = at(n - 1);
    if (find.size() >= 2 && find.front() == '"') {
      std::string plain;
      bool wildcard = false;
      for (size_t i = 0; i < find.size(); ++i) {
        if (find[i] == '~' && i + 1 < find.size() && (find[i + 1] == '?' || find[i + 1] == '*' || find[i + 1] == '~'))
          ++i;
        else if (find[i] == '?' || find[i] == '*')
          wildcard = true;
        plain += find[i];
      }
      if (wildcard) {
        LotPushopd(callText("SEARCH", takeArgs(n)));
        return -2;
      }
      LotSetopd(n - 1, plain.c_str());
    }
  }
  return findPosition("XLSEARCH", n, st);
}

int Xls_TransArgs21(int n, XlsFilterState*) {
  if (n >= 2 && have(2)) swapDepths(0, 1);
  return n;
}

// IRR without its guess takes Excel's default guess of 10% before the two change
// places: the suite's IRR wants the guess first.
int Xls_IRR(int n, XlsFilterState* st) {
  if (n == 1 && have(1)) {
    LotPushopd("0.1");
    n = 2;
  }
  return Xls_TransArgs21(n, st);
}

int Xls_TransArgs312(int n, XlsFilterState*) {
  if (n >= 3 && have(3)) {
    const std::string a = at(2), b = at(1), c = at(0);
    LotSetopd(2, b.c_str());
    LotSetopd(1, c.c_str());
    LotSetopd(0, a.c_str());
  }
  return n;
}

// INDEX of a range written out at a constant row or column 0 is the whole column
// (or row) of the range: the range of it, which the suite's INDEX cannot give.
static bool wholeLineOfRange() {
  RangeRecord range;
  const std::string text = at(2), rowText = at(1), columnText = at(0);
  auto whole = [](const std::string& t, int* out) {
    char* end = nullptr;
    const long v = t.empty() || !std::isdigit(static_cast<unsigned char>(t[0])) ? -1 : std::strtol(t.c_str(), &end, 10);
    *out = int(v);
    return v >= 0 && v < 65536 && end && *end == 0;
  };
  int row = 0, column = 0;
  if (!filtPrsRange(text.c_str(), &range) || !whole(rowText, &row) || !whole(columnText, &column) ||
      (row != 0 && column != 0))
    return false;
  RangeCorner& a = range.first;
  RangeCorner& b = range.last;
  if (row > b.row - a.row + 1 || column > b.col - a.col + 1) return false;
  if (row) a.row = b.row = int16_t(a.row + row - 1);
  if (column) a.col = b.col = int16_t(a.col + column - 1);
  char out[100];
  const bool sheets = text.find(':') != std::string::npos;
  Rangerepr(sheets ? a.sheet : -1, a.sheetAbs, a.col, a.colAbs, a.row, a.rowAbs, sheets ? b.sheet : -1, b.sheetAbs,
            b.col, b.colAbs, b.row, b.rowAbs, out, ':');
  LotPopopds(3);
  LotPushopd(out);
  return true;
}

// The suite's INDEX takes the 0-based column before the 0-based row. With a row
// position alone, the range's shape tells which of the two it is.
int Xls_INDEX(int n, XlsFilterState* st) {
  if (!have(n)) return n;
  // The area argument 1 is the range itself: the suite's INDEX would take a fourth
  // argument for a sheet.
  if (n == 4 && at(0) == "1") {
    LotPopopds(1);
    n = 3;
  }
  if (n == 3 && wholeLineOfRange()) return -1;
  if (n >= 3) {
    // The row and column are the second and third arguments whatever follows them.
    swapDepths(n - 2, n - 3);
    return Xls_DiffArg23(n, st);
  }
  if (n != 2) return n;
  const std::string first = at(1);
  RangeRecord range;
  bool parsed = filtPrsRange(first.c_str(), &range) || filtPrsCell(first.c_str(), &range);
  if (!parsed) {
    LotCorner a, b;
    if (LotGetNameRng(first.c_str(), &a, &b)) {
      range.first.col = int16_t(a.column);
      range.last.col = int16_t(b.column);
      parsed = true;
    }
  }
  LotPushopd("1");
  if (parsed && range.first.col == range.last.col) swapDepths(0, 1);
  return Xls_DiffArg23(3, st);
}

// DOLLAR is the text of the number in Excel's currency picture at the decimals
// given (2 when none are); decimals that are not a constant keep the number alone.
int Xls_DOLLAR(int n, XlsFilterState*) {
  if (n < 1 || n > 2 || !have(n)) return n;
  const std::vector<std::string> args = takeArgs(n);
  int decimals = 2;
  if (n == 2) {
    char* end = nullptr;
    const long d = std::strtol(args[1].c_str(), &end, 10);
    decimals = end != args[1].c_str() && *end == 0 && d >= 0 && d <= 15 ? int(d) : -1;
  }
  if (decimals < 0) {
    LotPushopd("+(" + args[0] + ")");
    return -1;
  }
  LotPushopd("XLTEXT(" + args[0] + "," + XlsDollarPicture(decimals) + ")");
  return -1;
}

std::string XlsDollarPicture(int decimals) {
  const std::string number = "$#,##0" + (decimals ? "." + std::string(size_t(decimals), '0') : std::string());
  return "\"" + number + ";(" + number + ")\"";
}

// The suite has no OR function, and its AND takes two numbers: Excel's calls of any
// length, over ranges as well, are the hidden ones.
int Xls_OR(int n, XlsFilterState*) {
  if (n < 1 || !have(n)) return n;
  LotPushopd(callText("XLOR", takeArgs(n)));
  return -1;
}
int Xls_AND(int n, XlsFilterState*) {
  if (n < 1 || !have(n)) return n;
  LotPushopd(callText("XLAND", takeArgs(n)));
  return -1;
}

// An IF without its else gives FALSE in Excel; the suite's leaves its own empty
// marker, so the else is written out. In an array formula the empty marker is kept:
// there its elements are the FALSE ones that SUM, AVERAGE, MAX and MIN pass over,
// where a FALSE of 0 would be counted.
int Xls_IF(int n, XlsFilterState* st) {
  if (n != 2 || !have(2) || st->inArrayFormula) return n;
  LotPushopd("FALSE()");
  return 3;
}

static bool isCellText(const std::string& x) {
  RangeRecord cell;
  return filtPrsCell(x.c_str(), &cell) != 0;
}

// One call of the function with the one operand as its argument.
static int callOne(const char* name, int n) {
  if (n != 1 || !have(1)) return n;
  const std::string x = at(0);
  LotPopopds(1);
  LotPushopd(std::string(name) + "(" + x + ")");
  return -1;
}

// Excel's ISBLANK is false of a formula giving the empty text; the suite's is true.
int Xls_ISBLANK(int n, XlsFilterState*) { return callOne("XLISBLANK", n); }

// Excel's ISERROR counts #N/A as an error; the suite's keeps it apart.
int Xls_ISERROR(int n, XlsFilterState*) { return callOne("XLISERROR", n); }

// The suite's ISNA reads a cell alone: of another operand, the hidden ISNA.
int Xls_ISNA(int n, XlsFilterState*) {
  if (n == 1 && have(1) && isCellText(at(0))) return n;
  return callOne("XLISNA", n);
}

// ISNONTEXT, which the suite lacks: true of anything but a text, a blank included.
int Xls_ISNONTEXT(int n, XlsFilterState*) {
  if (n != 1 || !have(1)) return n;
  const std::string x = at(0);
  LotPopopds(1);
  LotPushopd("IF(ISSTRING(" + x + "),FALSE(),TRUE())");
  return -1;
}

// Excel's MOD takes the divisor's sign, the suite's the dividend's.
int Xls_MOD(int n, XlsFilterState*) {
  if (n != 2 || !have(2)) return n;
  LotPushopd(callText("XLMOD", takeArgs(2)));
  return -1;
}

// SIGN, which the suite lacks.
int Xls_SIGN(int n, XlsFilterState*) { return callOne("XLSIGN", n); }

// CONCATENATE, which the suite lacks, as its text operator.
int Xls_CONCATENATE(int n, XlsFilterState*) {
  if (n < 1 || !have(n)) return n;
  std::string text = "(";
  for (const std::string& a : takeArgs(n)) text += (text.size() > 1 ? "&(" : "(") + a + ")";
  LotPushopd(text + (n == 1 ? "&\"\")" : ")"));
  return -1;
}

// The suite's PVAL, FVAL, PAYMT and NPER refuse a zero rate, where Excel's give the
// plain sums: the hidden forms give them, each argument named once.
static int zeroRate(const char* hidden, int n) {
  if (n < 3 || n > 5 || !have(n)) return n;
  LotPushopd(callText(hidden, takeArgs(n)));
  return -1;
}
int Xls_PV(int n, XlsFilterState*) { return zeroRate("XLPV", n); }
int Xls_FV(int n, XlsFilterState*) { return zeroRate("XLFV", n); }
int Xls_PMT(int n, XlsFilterState*) { return zeroRate("XLPMT", n); }
int Xls_NPER(int n, XlsFilterState*) { return zeroRate("XLNPER", n); }

// Excel's DATE rolls months past 12 (or below 1) into the years and days past the
// month's end into the next months; the suite's refuses them.
int Xls_DATE(int n, XlsFilterState*) {
  if (n != 3 || !have(3)) return n;
  LotPushopd(callText("XLDATE", takeArgs(3)));
  return -1;
}

int Xls_NOT(int n, XlsFilterState*) {
  if (n < 1 || !have(1)) return n;
  const std::string x = at(0);
  LotPopopds(1);
  LotPushopd("IF(#NOT#(" + x + "),TRUE(),FALSE())");
  return -1;
}

// The suite's SUMPRODUCT sums the products of its ranges as Excel's does: the call
// keeps its arguments.
int Xls_SUMPRODUCT(int n, XlsFilterState*) { return n; }

// The suite's LOG is the decimal logarithm: a logarithm to another base is the
// quotient of the natural ones.
int Xls_LOG(int n, XlsFilterState*) {
  if (n == 1) return n;
  if (n == 2 && have(2)) {
    const std::string x = at(1), b = at(0);
    LotPopopds(2);
    LotPushopd("(LN(" + x + ")/LN(" + b + "))");
    return -1;
  }
  if (have(2)) {
    LotPopopds(std::min(n, LotStackDepth()));
    return -2;
  }
  return 1;
}

// TEXT by the workbook's picture, whatever the picture: the hidden TEXT reads it as
// Excel does.
int xls_CvtSTRING(int n, XlsFilterState*) {
  if (n != 2 || !have(2)) return n;
  LotPushopd(callText("XLTEXT", takeArgs(2)));
  return -1;
}

// A date-serial literal of a 1904-system workbook counts from 1 January 1904; the
// suite counts from 1900, 1,462 days earlier.
int Xls_DateFunc(int n, XlsFilterState* st) {
  if (!have(1) || !st->date1904) return n;
  const std::string x = at(0);
  char* end = nullptr;
  const long literal = std::strtol(x.c_str(), &end, 10);
  if (end != x.c_str() && literal != 0 && std::isdigit(static_cast<unsigned char>(x[0])))
    LotSetopd(0, (std::to_string(literal + 1462) + end).c_str());
  return n;
}

// Excel's INT rounds down, the suite's towards zero.
int Xls_INT(int n, XlsFilterState*) { return callOne("XLINT", n); }

// TRUNC cuts towards zero as the suite's INT does, at the digits asked for.
int Xls_TRUNC(int n, XlsFilterState*) {
  if (n == 1 && have(1)) {
    LotSetopd(0, ("INT(" + at(0) + ")").c_str());
    return -1;
  }
  if (n != 2 || !have(2)) return n;
  LotPushopd(callText("XLTRUNC", takeArgs(2)));
  return -1;
}

int Xls_Unchanged(int n, XlsFilterState*) { return n; }
int XlsAddOne(int, XlsFilterState*) { return 0; }

void XlsAttachTranslators(std::vector<XlsFnDef>* rows) {
  const struct {
    int row;
    XlsArgTranslator translator;
  } attached[] = {{31, Xls_MID},   {82, Xls_SEARCH},
                  {124, Xls_FIND},  {62, Xls_IRR},
                  {61, Xls_TransArgs312},   {29, Xls_INDEX},      {13, Xls_DOLLAR},        {204, Xls_DOLLAR},
                  {37, Xls_OR},             {38, Xls_NOT},        {228, Xls_SUMPRODUCT},   {109, Xls_LOG},
                  {48, xls_CvtSTRING},      {67, Xls_DateFunc},   {68, Xls_DateFunc},      {69, Xls_DateFunc},
                  {25, Xls_INT},            {197, Xls_TRUNC},     {36, Xls_AND},           {1, Xls_IF},
                  {3, Xls_ISERROR},         {39, Xls_MOD},        {26, Xls_SIGN},          {336, Xls_CONCATENATE},
                  {65, Xls_DATE},           {190, Xls_ISNONTEXT},           {56, Xls_PV},         {57, Xls_FV},            {59, Xls_PMT},
                  {32, Xls_TextArg},        {115, Xls_LEFTRIGHT}, {116, Xls_LEFTRIGHT},  {114, Xls_PROPER}, {66, Xls_TIME}, {148, Xls_INDIRECT}, {58, Xls_NPER},      {2, Xls_ISNA},
                  {129, Xls_ISBLANK}};
  // The positions Excel counts from 1 first; a translator of its own (MID's) then
  // takes the row over.
  static const XlsArgTranslator lowered[] = {nullptr, Xls_DiffArg1, Xls_DiffArg2, Xls_DiffArg3Only};
  for (const XlsPositionRow& p : XlsPositions)
    if (size_t(p.row) < rows->size()) (*rows)[size_t(p.row)].translator = lowered[p.position];
  for (const auto& a : attached)
    if (size_t(a.row) < rows->size()) (*rows)[size_t(a.row)].translator = a.translator;
}

namespace {

// Excel's functions whose arguments are all lists of values (SUM, AVERAGE, COUNT,
// MAX, STDEV, AND and the like): a union among them gives what its parts given one
// by one give.
bool takesLists(int number) {
  static const int rows[] = {0,   4,   5,   6,   7,   12,  36,  37,  46,  169, 183, 193, 194, 227, 269,
                             318, 319, 320, 321, 322, 323, 330, 361, 362, 363, 364, 365, 366, 367};
  return std::binary_search(std::begin(rows), std::end(rows), number);
}

// Whether one of the top count operands is a quoted text that does not read as a
// number.
bool textThatIsNoNumber(int count) {
  for (int i = 0; i < count; ++i) {
    const std::string a = at(i);
    if (a.size() < 2 || a.front() != '"' || a.back() != '"') continue;
    const std::string inner = a.substr(1, a.size() - 2);
    char* end = nullptr;
    std::strtod(inner.c_str(), &end);
    if (inner.empty() || *end) return true;
  }
  return false;
}

// The top count operands again, each union as its parts; the new count.
int spreadUnions(int count) {
  int n = 0;
  std::vector<std::string> parts;
  for (const std::string& a : takeArgs(count)) {
    if (!XlsUnionParts(a, &parts)) parts = {a};
    for (std::string& p : parts) LotPushopd(std::move(p)), ++n;
  }
  return n;
}

}  // namespace

int PTGfunc(int number, int count, int row, int column, XlsFilterState* st) {
  XlsFnDef f;
  std::string name;
  if (number < 0 || size_t(number) >= st->functions.size()) {
    // Outside the table: the host decides as for any function the suite lacks.
    f = XlsFnDef{"", 0, 0, 0, nullptr};
    name = "FUNCTION" + std::to_string(number);
  } else {
    f = st->functions[size_t(number)];
    name = f.name ? f.name : "";
  }
  bool nameFromStack = false;
  if (name.empty()) {
    // An add-in or external function: its name is the operand below the arguments.
    --count;
    if (count < 0 || !have(count + 1)) return UNDERFLOW;
    name = at(count);
    const std::vector<std::string> args = takeArgs(count);
    LotPopopds(1);
    for (const std::string& a : args) LotPushopd(a.c_str());
    nameFromStack = true;
  }
  if (count < 0 || !have(count)) return UNDERFLOW;
  // The host decides what the cell keeps of a call the suite gives no equivalent.
  const auto hostDecides = [&](const std::string& what) {
    char text[256];
    std::snprintf(text, sizeof text, "%s", what.c_str());
    const int answer = UnsupportedFunc(text, sizeof text, column, row, st->sheet, st);
    if (answer == 2) return 0;
    storeAnswer(text, answer, st);
    return 1;
  };
  if (!nameFromStack && takesLists(number)) {
    count = spreadUnions(count);
    // Excel's list functions fail on a text written out that is no number (as
    // LibreOffice writes a name of another sheet's own, "tloc"), where the suite's
    // pass it over; COUNT and COUNTA count it or not.
    if (number != 0 && number != 169 && textThatIsNoNumber(count)) {
      LotPushopd(callText(name, takeArgs(count)));
      std::string call;
      LotGetopd(&call, 0);
      return hostDecides(call);
    }
  }
  if (f.translator) {
    const int r = f.translator(count, st);
    if (r == -1) return 0;
    if (r == -2) return hostDecides(name);
    count = r;
    if (!have(count)) return UNDERFLOW;
  }
  const std::vector<std::string> args = takeArgs(count);
  LotPushopd(callText(name, args));
  // A function newer than the file format (an "_xlfn." name of this workbook) is
  // none the suite has unless an add-in gives it.
  const bool newer = nameFromStack && name.rfind(kNewerFunction, 0) == 0;
  if (f.support || XlsIsKvAddIn(name.c_str()) || (nameFromStack && !newer)) return 0;
  if (st->arrayKind == 3) {
    st->lastAnswer = 1;
    return 1;
  }
  char text[256];
  std::snprintf(text, sizeof text, "%s", name.c_str());
  const int answer = UnsupportedFunc(text, sizeof text, column, row, st->sheet, st);
  if (answer == 2) {
    if (name != text) {
      LotPopopds(1);
      LotPushopd(callText(text, args));
    }
    return 0;
  }
  if (answer == 0 || answer == 1) storeAnswer(text, answer, st);
  return 1;
}
