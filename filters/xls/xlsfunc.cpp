// Function calls of formulas: a function token takes its arguments off the operand
// stack and leaves the spreadsheet's call text. Where the two spreadsheets differ
// (1-based against 0-based positions, argument orders, functions the suite lacks) the
// function's row names a translator that rearranges the arguments first. Functions
// without an equivalent go to the host, which decides what the cell keeps.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lotstack.h"
#include "xlsref.h"
#include "xlsstate.h"

namespace {

constexpr int UNDERFLOW = 14;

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

// The suite's text search counts positions from 0 as well as taking its start that
// way: the call's result is moved back to Excel's count.
int findPosition(const char* name, int n, XlsFilterState* st) {
  if (n < 2 || !have(n)) return n;
  Xls_DiffArg3Only(n, st);
  std::string text = "(";
  text += callText(name, takeArgs(n));
  text += "+1)";
  LotPushopd(std::move(text));
  return -1;
}
int Xls_FIND(int n, XlsFilterState* st) { return findPosition("FIND", n, st); }
int Xls_SEARCH(int n, XlsFilterState* st) { return findPosition("SEARCH", n, st); }

int Xls_TransArgs21(int n, XlsFilterState*) {
  if (n >= 2 && have(2)) swapDepths(0, 1);
  return n;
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

// The suite's INDEX takes the 0-based column before the 0-based row. With a row
// position alone, the range's shape tells which of the two it is.
int Xls_INDEX(int n, XlsFilterState* st) {
  if (!have(n)) return n;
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

int Xls_DOLLAR(int n, XlsFilterState*) {
  if (n < 1 || !have(n)) return n;
  const std::vector<std::string> args = takeArgs(n);
  LotPushopd("+(" + args[0] + ")");
  return -1;
}

// The suite has no OR function: the arguments are joined by its OR operator.
int Xls_OR(int n, XlsFilterState*) {
  if (n < 1 || !have(n)) return n;
  std::string text = "IF(";
  for (int d = 0; d < n; ++d) text += (d ? "#OR#(" : "(") + at(d) + ")";
  LotPopopds(n);
  LotPushopd(text + ",TRUE(),FALSE())");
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

int Xls_LOG(int n, XlsFilterState*) {
  if (n == 1) return n;
  if (n == 2 && have(2)) {
    const std::string x = at(1), b = at(0);
    LotPopopds(2);
    LotPushopd("LOG(" + b + "," + x + ")");
    return -2;
  }
  if (have(2)) {
    LotPopopds(std::min(n, LotStackDepth()));
    return -2;
  }
  return 1;
}

int xls_CvtSTRING(int n, XlsFilterState*) {
  if (!have(1)) return n;
  std::string format = at(0);
  LotPopopds(1);
  if (!format.empty() && format.back() == '"') format.pop_back();
  if (!format.empty()) format.erase(0, 1);
  int decimals = 0;
  const int code = XLSFormatString(format.c_str(), &decimals);
  LotPushopd(std::to_string(code >> 8));
  LotPushopd(std::to_string(decimals));
  return n + 1;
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

int Xls_INT(int n, XlsFilterState*) {
  if (!have(1)) return n;
  const std::string x = at(0);
  LotSetopd(0, ("IF((" + x + ")<0,INT((" + x + ")-1),INT(" + x + "))").c_str());
  return -1;
}

int Xls_TRUNC(int n, XlsFilterState*) {
  if (!have(2)) return n;
  const std::string x = at(1), d = at(0);
  LotPopopds(2);
  LotPushopd("(INT(" + x + "*(10^" + d + "))/(10^" + d + "))");
  return -1;
}

int Xls_Unchanged(int n, XlsFilterState*) { return n; }
int XlsAddOne(int, XlsFilterState*) { return 0; }

void XlsAttachTranslators(std::vector<XlsFnDef>* rows) {
  const struct {
    int row;
    XlsArgTranslator translator;
  } attached[] = {{100, Xls_DiffArg1},      {31, Xls_DiffArg2},   {119, Xls_DiffArg2},     {82, Xls_SEARCH},
                  {124, Xls_FIND},  {101, Xls_DiffArg3Only}, {102, Xls_DiffArg3Only}, {62, Xls_TransArgs21},
                  {61, Xls_TransArgs312},   {29, Xls_INDEX},      {13, Xls_DOLLAR},        {204, Xls_DOLLAR},
                  {37, Xls_OR},             {38, Xls_NOT},        {228, Xls_SUMPRODUCT},   {109, Xls_LOG},
                  {48, xls_CvtSTRING},      {67, Xls_DateFunc},   {68, Xls_DateFunc},      {69, Xls_DateFunc}};
  for (const auto& a : attached)
    if (size_t(a.row) < rows->size()) (*rows)[size_t(a.row)].translator = a.translator;
}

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
  if (f.translator) {
    const int r = f.translator(count, st);
    if (r == -1) return 0;
    if (r == -2) {
      char text[256];
      std::snprintf(text, sizeof text, "%s", name.c_str());
      const int answer = UnsupportedFunc(text, sizeof text, column, row, st->sheet, st);
      if (answer == 2) return 0;
      storeAnswer(text, answer, st);
      return 1;
    }
    count = r;
    if (!have(count)) return UNDERFLOW;
  }
  const std::vector<std::string> args = takeArgs(count);
  LotPushopd(callText(name, args));
  if (f.support || XlsIsKvAddIn(name.c_str()) || nameFromStack) return 0;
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
