#include "callforms.h"

#include <cctype>
#include <cstring>

#include "xlsref.h"

namespace expo {

namespace {

bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The arguments of the call whose "(" is at open, each rewritten, and the position
// after its ")"; npos when the parentheses do not close.
size_t splitArgs(const std::string& text, size_t open, const CallForm* forms, int count,
                 std::vector<std::string>* args) {
  int depth = 0;
  bool quoted = false;
  size_t from = open + 1;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if ((c == ',' || c == ')') && depth == 0) {
      const std::string arg = text.substr(from, i - from);
      if (!(c == ')' && args->empty() && arg.empty())) args->push_back(RewriteCalls(arg, forms, count));
      from = i + 1;
      if (c == ')') return i + 1;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string RewriteCalls(const std::string& text, const CallForm* forms, int count) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted || !nameChar(c) || (i > 0 && nameChar(text[i - 1]))) {
      out += c;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && nameChar(text[end])) ++end;
    const CallForm* form = nullptr;
    // A function's name in capitals, as the targets' tables hold it: the suite
    // takes it in any case.
    std::string name = text.substr(i, end - i);
    const bool call = end < text.size() && text[end] == '(';
    if (call) {
      for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      for (int k = 0; k < count && !form; ++k)
        if (name == forms[k].name) form = &forms[k];
    }
    if (!form) {
      out += name;
      i = end;
      continue;
    }
    std::vector<std::string> args;
    const size_t after = splitArgs(text, end, forms, count, &args);
    if (after == std::string::npos || int(args.size()) < form->minArgs || int(args.size()) > form->maxArgs) {
      out += name;
      i = end;
      continue;
    }
    if (!out.empty() && out.back() == '@') out.pop_back();
    out += form->form(args);
    i = after;
  }
  return out;
}

namespace {

std::string paren(const std::string& x) { return "(" + x + ")"; }
std::string joined(const char* name, const std::vector<std::string>& a) {
  std::string t = std::string(name) + "(";
  for (size_t i = 0; i < a.size(); ++i) t += (i ? "," : "") + a[i];
  return t + ")";
}
// The arguments joined by a logical operator, as a truth value.
std::string joinedBy(const std::vector<std::string>& a, const char* op) {
  std::string t = "IF(";
  for (size_t i = 0; i < a.size(); ++i) t += (i ? op : "") + paren(a[i]);
  return t + ",TRUE(),FALSE())";
}
// AND and OR of Excel's meaning: a range among the arguments (each of its cells a
// truth) has no worksheet form, so the call stays as it is and its cell keeps its
// value.
std::string truthOf(const char* hidden, const std::vector<std::string>& a, const char* op) {
  for (const std::string& x : a)
    if (RangeRecord r; filtPrsRange(x.c_str(), &r)) return joined(hidden, a);
  return joinedBy(a, op);
}
std::string compare(const std::vector<std::string>& a, const char* op) { return "(" + paren(a[0]) + op + paren(a[1]) + ")"; }

// The suite's positions count from 0; Excel's from 1.
std::string zeroBased(const char* hidden, const std::vector<std::string>& a) {
  std::vector<std::string> b = a;
  if (b.size() == 3) b[2] = paren(b[2]) + "+1";
  return "(" + joined(hidden, b) + "-1)";
}
// A worksheet's FIND takes its start always.
std::string oneBased(const char* name, const std::vector<std::string>& a) {
  std::vector<std::string> b = a;
  if (b.size() == 3) b[2] = paren(b[2]) + "-1";
  else b.push_back("0");
  return "(" + joined(name, b) + "+1)";
}

// The hidden comparisons are the targets' operators, which compare texts without
// regard to case as Excel's do.
const CallForm kComparisons[] = {
    {"XLLT", 2, 2, [](const std::vector<std::string>& a) { return compare(a, "<"); }},
    {"XLLE", 2, 2, [](const std::vector<std::string>& a) { return compare(a, "<="); }},
    {"XLEQ", 2, 2, [](const std::vector<std::string>& a) { return compare(a, "="); }},
    {"XLGE", 2, 2, [](const std::vector<std::string>& a) { return compare(a, ">="); }},
    {"XLGT", 2, 2, [](const std::vector<std::string>& a) { return compare(a, ">"); }},
    {"XLNE", 2, 2, [](const std::vector<std::string>& a) { return compare(a, "<>"); }},
};

// In an Excel workbook the hidden functions are Excel's own, written under the
// Excel names by the function table; the suite's YEAR, FIND, SEARCH and MOD, which
// differ from their namesakes, become forms of them.
const CallForm kExcel[] = {
    {"YEAR", 1, 1, [](const std::vector<std::string>& a) { return "(YEARABS(" + a[0] + ")-1900)"; }},
    {"FIND", 2, 3, [](const std::vector<std::string>& a) { return zeroBased("XLFIND", a); }},
    {"SEARCH", 2, 3, [](const std::vector<std::string>& a) { return zeroBased("XLSEARCH", a); }},
    // The suite's remainder takes the dividend's sign: a less the whole quotients.
    {"MOD", 2, 2,
     [](const std::vector<std::string>& a) {
       return "(" + paren(a[0]) + "-" + paren(a[1]) + "*INT(" + paren(a[0]) + "/" + paren(a[1]) + "))";
     }},
};

// Excel's annuities in arithmetic a worksheet holds (LN, powers and IF): rate r,
// the amount and timing left out count 0; at rate 0 the plain sums.
struct Annuity {
  std::string r, n, pmt, pv, fv, type;
  std::string grown() const { return "(1+" + r + ")^" + n; }  // (1+r)^n
  std::string due() const { return "(1+" + r + "*" + type + ")"; }
  std::string form(const std::string& atZero, const std::string& otherwise) const {
    return "IF(" + r + "=0," + atZero + "," + otherwise + ")";
  }
};
// The arguments in parentheses: the rate, then the three amounts in the order the
// function takes them, and the timing.
using Amount = std::string Annuity::*;
Annuity annuity(const std::vector<std::string>& a, Amount second, Amount third, Amount fourth) {
  Annuity x{"(0)", "(0)", "(0)", "(0)", "(0)", "(0)"};
  x.r = paren(a[0]);
  x.*second = paren(a[1]);
  x.*third = paren(a[2]);
  if (a.size() > 3) x.*fourth = paren(a[3]);
  if (a.size() > 4) x.type = paren(a[4]);
  return x;
}

// A whole number written out, within [low, high].
bool constantIn(const std::string& x, long low, long high) {
  if (x.empty() || x.size() > 6 || x.find_first_not_of("0123456789") != std::string::npos) return false;
  const long v = std::stol(x);
  return v >= low && v <= high;
}
// A year, month and day written out, the month and the day within their ranges.
bool plainDate(const std::vector<std::string>& a) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!constantIn(a[0], 1900, 2099) || !constantIn(a[1], 1, 12)) return false;
  const long year = std::stol(a[0]), month = std::stol(a[1]);
  const bool leap = year % 4 == 0 && year != 1900;
  return constantIn(a[2], 1, month == 2 && !leap ? 28 : days[month - 1]);
}
// A quoted text of letters and blanks.
bool lettersAndBlanks(const std::string& x) {
  if (x.size() < 2 || x.front() != '"' || x.back() != '"') return false;
  for (size_t i = 1; i + 1 < x.size(); ++i)
    if (!std::isalpha(static_cast<unsigned char>(x[i])) && x[i] != ' ') return false;
  return true;
}

// A Lotus worksheet has the suite's meanings: the hidden functions become forms of
// them, which give the same value whichever meaning a reader gives MOD and INT.
const CallForm kLotus[] = {
    // A worksheet's DATE refuses a month or day past its range, which Excel's rolls
    // over: only a date of constants within them has its form.
    {"XLDATE", 3, 3,
     [](const std::vector<std::string>& a) { return plainDate(a) ? joined("DATE", a) : joined("XLDATE", a); }},
    {"XLMOD", 2, 2,
     [](const std::vector<std::string>& a) {
       return "MOD(MOD(" + a[0] + "," + a[1] + ")+" + paren(a[1]) + "," + a[1] + ")";
     }},
    {"XLINT", 1, 1,
     [](const std::vector<std::string>& a) {
       const std::string i = "INT(" + a[0] + ")";
       return "IF(" + paren(a[0]) + "<" + i + "," + i + "-1," + i + ")";
     }},
    {"XLFIND", 2, 3, [](const std::vector<std::string>& a) { return oneBased("FIND", a); }},
    {"XLSEARCH", 2, 3, [](const std::vector<std::string>& a) { return oneBased("SEARCH", a); }},
    {"XLISNA", 1, 1, [](const std::vector<std::string>& a) { return "ISNA(" + a[0] + ")"; }},
    {"XLISERROR", 1, 1,
     [](const std::vector<std::string>& a) { return "(ISERROR(" + a[0] + ")#OR#ISNA(" + a[0] + "))"; }},
    {"YEARABS", 1, 1, [](const std::vector<std::string>& a) { return "(YEAR(" + a[0] + ")+1900)"; }},
    {"XLTIME", 3, 3,
     [](const std::vector<std::string>& a) {
       return "MOD((" + paren(a[0]) + "*3600+" + paren(a[1]) + "*60+" + paren(a[2]) + ")/86400,1)";
     }},
    // A worksheet's PROPER starts a word after a blank alone, Excel's after any
    // character that is not a letter: a text of letters and blanks has its form.
    {"XLPROPER", 1, 1,
     [](const std::vector<std::string>& a) {
       return lettersAndBlanks(a[0]) ? "PROPER(" + a[0] + ")" : joined("XLPROPER", a);
     }},
    {"XLAND", 1, 255, [](const std::vector<std::string>& a) { return truthOf("XLAND", a, "#AND#"); }},
    {"XLOR", 1, 255, [](const std::vector<std::string>& a) { return truthOf("XLOR", a, "#OR#"); }},
    // A worksheet has one error: an error constant of any kind is it.
    {"XLERR", 1, 1, [](const std::vector<std::string>&) { return std::string("ERROR()"); }},
    {"XLSIGN", 1, 1,
     [](const std::vector<std::string>& a) {
       return "IF(" + paren(a[0]) + ">0,1,IF(" + paren(a[0]) + "<0,-1,0))";
     }},
    {"XLTRUNC", 2, 2,
     [](const std::vector<std::string>& a) {
       const std::string scale = "10^" + paren(a[1]);
       return "(INT(" + paren(a[0]) + "*" + scale + ")/" + scale + ")";
     }},
    {"XLPV", 3, 5,
     [](const std::vector<std::string>& a) {
       const Annuity x = annuity(a, &Annuity::n, &Annuity::pmt, &Annuity::fv);
       return x.form("-(" + x.fv + "+" + x.pmt + "*" + x.n + ")",
                     "-(" + x.fv + "+" + x.pmt + "*" + x.due() + "*(" + x.grown() + "-1)/" + x.r + ")/" + x.grown());
     }},
    {"XLFV", 3, 5,
     [](const std::vector<std::string>& a) {
       const Annuity x = annuity(a, &Annuity::n, &Annuity::pmt, &Annuity::pv);
       return x.form("-(" + x.pv + "+" + x.pmt + "*" + x.n + ")",
                     "-(" + x.pv + "*" + x.grown() + "+" + x.pmt + "*" + x.due() + "*(" + x.grown() + "-1)/" + x.r + ")");
     }},
    {"XLPMT", 3, 5,
     [](const std::vector<std::string>& a) {
       const Annuity x = annuity(a, &Annuity::n, &Annuity::pv, &Annuity::fv);
       return x.form("-(" + x.pv + "+" + x.fv + ")/" + x.n,
                     "-(" + x.pv + "*" + x.grown() + "+" + x.fv + ")*" + x.r + "/((" + x.grown() + "-1)*" + x.due() + ")");
     }},
    {"XLNPER", 3, 5,
     [](const std::vector<std::string>& a) {
       const Annuity x = annuity(a, &Annuity::pmt, &Annuity::pv, &Annuity::fv);
       const std::string l = "(" + x.pmt + "*" + x.due() + ")";
       return x.form("-(" + x.pv + "+" + x.fv + ")/" + x.pmt,
                     "LN((" + l + "-" + x.r + "*" + x.fv + ")/(" + x.r + "*" + x.pv + "+" + l + "))/LN(1+" + x.r + ")");
     }},
};

// A worksheet's reader compares texts with regard to case: equality of two texts is
// that of their capitals; the order of texts has no such form, and those
// comparisons stay hidden, their cells keeping their values.
std::string caseless(const std::vector<std::string>& a, const char* op) {
  const std::string x = paren(a[0]), y = paren(a[1]);
  return "IF(ISSTRING" + x + "#AND#ISSTRING" + y + ",UPPER" + x + op + "UPPER" + y + "," + x + op + y + ")";
}
const CallForm kLotusComparisons[] = {
    {"XLEQ", 2, 2, [](const std::vector<std::string>& a) { return caseless(a, "="); }},
    {"XLNE", 2, 2, [](const std::vector<std::string>& a) { return caseless(a, "<>"); }},
};

template <size_t N, size_t M>
std::string withComparisons(const std::string& text, const CallForm (&comparisons)[M], const CallForm (&forms)[N]) {
  return RewriteCalls(RewriteCalls(text, comparisons, int(M)), forms, int(N));
}

}  // namespace

std::string ExcelForms(const std::string& text) { return withComparisons(text, kComparisons, kExcel); }

std::string LotusForms(const std::string& text) { return withComparisons(text, kLotusComparisons, kLotus); }

}  // namespace expo
