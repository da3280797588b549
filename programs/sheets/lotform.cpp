// Lotus formula decoding over the shared operand stack. Every read of the byte code
// is checked against its length: a formula that runs past its record is marked as a
// problem and decoding stops, the cell is still written.
#include "lotform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

#include "imputil.h"
#include "kvbytes.h"
#include "lotfuncs.h"
#include "lotstack.h"
#include "names.h"
#include "xlsdump.h"
#include "xlt.h"

// Both callbacks may be null, which means nobody is asked. A result of 1 or 3 from this one means
// values only, and askUnsupported stores it as 1; other results are stored as 2.
LotAskFn LotUnsupportedFunc = nullptr;
LotExtRefFn LotUnsupportedExtRef = nullptr;
// Read through formulaFlag(), where a null pointer counts as 0. The value 3 silences both
// callbacks and makes cellLine leave the formula out of a problem cell.
int* LotFormulaFlag = nullptr;
// Gates the "P " mark in LotWK3DumpFRMT. LotWK3ResetFormats clears it, so it has to be set after
// that call; the two-dimensional dump uses Lotgloprot instead, which the reset leaves alone.
bool LotProtectionOn = false;
unsigned char Lotgloprot = 0;
// LotFormula reads its record from here, so the reader must stand on the format byte, the first
// field, when that function is called.
KvByteReader LotbuffP(nullptr, 0);
// Belongs to one formula: decodeCode zeroes it, askUnsupported sets it and cellLine reads it. A
// cell's line must therefore be built before another formula is decoded.
int LotLastAnswer = 0;

namespace {

// Both decoders index this by opcode, the three-dimensional one from 14 and the two-dimensional
// one from 8, so opcode 17 there and 11 here both reach entry 3, "*". Entries 0, 14 and 15 are
// unary, the rest binary; the order must not change.
constexpr const char* BINOP[17] = {"-", "+", "-", "*", "/", "^", "=", "<>", "<=", ">=", "<", ">",
                                   "#AND#", "#OR#", "#NOT#", "+", "&"};
constexpr const char* kKvAddInFn[] = {
    "COUPDAYBS", "COUPDAYS", "COUPDAYSNC", "COUPNCD", "COUPNUM", "COUPPCD", "EFFECT", "PRICE", "PRICEDISC",
    "PRICEMAT", "RECEIVED", "TBILLEQ", "TBILLPRICE", "TBILLYIELD", "YIELD", "DATEVALUE", "DAYS360",
    "DURATION", "EDATE", "EOMONTH", "MDURATION", "NETWORKDAYS", "TIMEVALUE", "WEEKDAY", "WORKDAY",
    "YEARFRAC", "YIELDDISC", "ACCRINT", "ACCRINTM", "CUMIPMT", "CUMPRINC", "DB", "DISC", "DOLLARDE",
    "DOLLARFR", "FVSCHEDULE", "INTRATE", "NOMINAL", "ODDFPRICE", "ODDFYIELD", "ODDLPRICE", "ODDLYIELD",
    "XIRR", "XNPV", "YIELDMAT", "ROUNDDOWN", "ROUNDUP", "FLOOR", "CEILING"};
// Consulted for add-in functions of the two-dimensional byte code only. The list above and the one
// below serve opcode 122 of the three-dimensional code.
constexpr const char* kKvSupportedFuncs[] = {
    "DGET", "DVARS", "ADDHOURS", "ADDSECONDS", "FVAL", "IRATE", "NPER", "PMTDUE", "PVAL", "ISBLANK", "SHAPER",
    "ASINH", "COSH", "MINVERSE", "POWER", "TANH", "PRODUCT", "GOAL", "LINEARFIT", "MEDIAN", "STDS", "VARS",
    "SUBSTITUTE"};
constexpr const char* kRecognisedSpecial[] = {"COSH", "SINH",  "TANH", "ACOSH", "ASINH", "ATANH",
                                              "MEDIAN", "FACT", "IRATE", "FVAL", "PVAL"};
constexpr const char BADCHARS[] = " \"*^+-/,)>#<=(.$\\";

// Remembered answers by opcode: 0 is not asked yet, 1 is values only, 2 is any other answer. They
// last across cells until LotResetFormulaState.
int wk3Answer[256], wk1Answer[256];
struct Special {
  std::string name;
  int answer;
};
// Special functions all share opcode 122, so their answers are kept by name rather than by opcode.
std::vector<Special> specials;
struct AddIn {
  // An args value of 127 means the argument count is taken from the byte code.
  int opcode, args;
  std::string name;
  int answer;
};
std::vector<AddIn> addIns;
std::vector<std::pair<std::string, std::string>> HeadNamesReplaced;

struct WK3Run {
  // The columns first to last are both part of the run.
  int sheet, row, first, last;
  LotCellFormat format;
};
std::vector<WK3Run> runs;
// Index of the run that matched last, where the next lookup starts.
size_t runCursor = 0;
LotCellFormat sheetDefaults[256];

int formulaFlag() { return LotFormulaFlag ? *LotFormulaFlag : 0; }

template <size_t N>
bool inList(const char* const (&list)[N], const std::string& name) {
  for (const char* n : list)
    if (name == n) return true;
  return false;
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", not
// 0.30000000000000004.
std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// A date-styled formula's last value counts as a date constant does in the dump:
// without the worksheet's leap day of 1900.
double dumpSerial(double v, bool date) { return date && v > 59 ? v - 1 : v; }

// Byte-code reader bounded by the formula's length: a read past the end reads as
// zero, marks the overrun and leaves nothing more to read.
// A text operand in its double quotes (appended, where the compiler's view of a
// concatenation warns of an overlap that cannot be).
std::string quoted(const std::string& text) {
  std::string q(1, '"');
  q += text;
  q += '"';
  return q;
}

struct Code {
  KvByteReader in;
  // Once set it stays set; decodeCode looks at it before each opcode and stops there.
  bool overrun = false;
  // The next n bytes; none when fewer remain.
  const unsigned char* take(size_t n) {
    if (in.remaining() < n) {
      overrun = true;
      // Using up the rest makes the reader reach its end, so later fields of the same step cannot
      // pick up leftover bytes as if they were in place.
      in.skip(in.remaining());
      return nullptr;
    }
    return in.bytes(n);
  }
  // The position of the next n bytes, which are passed; false (an overrun) when
  // fewer remain.
  bool field(size_t n, size_t* at) {
    *at = in.tell();
    return take(n) != nullptr;
  }
  int byte() {
    const unsigned char* b = take(1);
    return b ? b[0] : 0;
  }
  int u16() {
    // Checked before le16 so that a single leftover byte is not read as half a word; take() uses
    // it up and marks the overrun.
    if (in.remaining() < 2) {
      take(2);  // marks the overrun
      return 0;
    }
    return in.le16();
  }
  // The text up to its NUL; a text without one is the rest, and an overrun.
  std::string text() {
    const size_t n = in.remaining();
    // The span is looked at without moving the reader; the skips below move it, past the NUL when
    // there is one.
    const unsigned char* p = in.bytesAt(in.tell(), n);
    const unsigned char* nul = n ? static_cast<const unsigned char*>(std::memchr(p, 0, n)) : nullptr;
    if (!nul) {
      overrun = true;
      in.skip(n);
      return std::string(reinterpret_cast<const char*>(p), n);
    }
    in.skip(size_t(nul - p) + 1);
    return std::string(reinterpret_cast<const char*>(p), size_t(nul - p));
  }
};

// name(args) from the stack, deepest first; the operands are replaced by the call.
bool PushFunction(const std::string& name, int n) {
  // Checked before anything is popped, so a failed call leaves the stack as it was.
  if (n < 0 || LotStackDepth() < n) return false;
  std::vector<std::string> args(static_cast<size_t>(n));
  // Operand 0 is the top of the stack and so the last argument. With 1, 2, 3 pushed in that order,
  // index 0 fills slot 2 and the text becomes name(1,2,3).
  for (int i = 0; i < n; ++i) LotGetopd(&args[size_t(n - 1 - i)], i);
  if (name.rfind("FVAL", 0) == 0 || name.rfind("PVAL", 0) == 0) {
    // (a0, a1, a2, a3, a4) becomes (a1, a2, -(a0), -(a4), a3).
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string("0"); };
    // Absent arguments read as "0", so two operands (a0, a1) give (a1,0,-(a0),-(0),0). The new
    // list is complete before it replaces args, so each arg() call still sees the old order.
    if (!args.empty()) args = {arg(1), arg(2), "-(" + arg(0) + ")", "-(" + arg(4) + ")", arg(3)};
  }
  std::string call = name + "(";
  for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i];
  call += ")";
  LotPopopds(n);
  LotPushopd(call.c_str());
  return true;
}

// Asks about an unsupported function unless values only stand or this function's
// answer was values only; remembers the answer.
void askUnsupported(int* answer, const std::string& text, int column, int row, int sheet) {
  // An answer of 1 ends the questions for this function, while 0 or 2 lets the next use ask again.
  if (formulaFlag() != 3 && *answer != 1 && LotUnsupportedFunc) {
    const int r = LotUnsupportedFunc(text.c_str(), column, row, sheet, 0);
    *answer = (r == 1 || r == 3) ? 1 : 2;
  }
  // Set even when nobody was asked, so a remembered values-only answer still applies to this cell.
  // The last unsupported function in a formula decides.
  LotLastAnswer = *answer;
}

bool binary(const char* op, bool parenthesise) {
  std::string left, right;
  // The right operand was pushed last and is on top. Both are fetched before either is popped, so
  // an operator short of operands leaves the stack unchanged.
  if (LotGetopd(&right, 0) || LotGetopd(&left, 1)) return false;
  // Keeps two operators from meeting: 5 minus "-3" becomes 5-(-3). The empty test matters because
  // strchr would find the terminating NUL as a match. Only the first character is looked at; other
  // grouping comes from the byte code's own parenthesis opcode.
  if (parenthesise && !right.empty() && std::strchr("*+-/", right[0])) right = "(" + right + ")";
  LotPopopds(2);
  LotPushopd((left + op + right).c_str());
  return true;
}

bool unary(const char* op) {
  std::string operand;
  if (LotGetopd(&operand, 0)) return false;
  LotPopopds(1);
  LotPushopd((std::string(op) + operand).c_str());
  return true;
}

bool parenthesised() {
  std::string operand;
  if (LotGetopd(&operand, 0)) return false;
  LotPopopds(1);
  LotPushopd(("(" + operand + ")").c_str());
  return true;
}

// STRING(x, n) becomes STRING(x, 2, n): the argument count to use.
int StringArgs(int n) {
  std::string top;
  // Other counts, or an empty stack, pass through unchanged. This must run before PushFunction,
  // since it changes both the stack and the count that call relies on.
  if (n != 2 || LotGetopd(&top, 0) != 0) return n;
  LotPopopds(1);
  // The old top goes back above the new "2": operands A1 and 5 become A1, 2, 5.
  LotPushopd("2");
  LotPushopd(top.c_str());
  return 3;
}
int WK3String(int n) { return StringArgs(n); }
int WK1String(int n) { return StringArgs(n); }

std::string stripped(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '(' && c != ')') out += c;
  return out;
}

}  // namespace

// ---- cell formats ----------------------------------------------------------------------

void LotWK3SetDefault(int sheet, const LotCellFormat& format) {
  if (sheet >= 0 && sheet < 256) sheetDefaults[sheet] = format;
}

// Runs are searched as stored, with no sorting or merging. Where two overlap, the one found
// depends on where the previous lookup ended.
void LotWK3AddRun(int sheet, int row, int firstColumn, int lastColumn, const LotCellFormat& format) {
  runs.push_back({sheet, row, firstColumn, lastColumn, format});
}

void LotWK3ResetFormats() {
  runs.clear();
  runCursor = 0;
  for (LotCellFormat& f : sheetDefaults) f = LotCellFormat{};
  LotProtectionOn = false;
}

int LotWK3GetCellFRMT(const LotCellCoord& cell, LotCellFormat* out) {
  for (size_t k = 0; k < runs.size(); ++k) {
    // Starts at the last match and wraps round, which is quick when neighbouring cells are asked
    // for in turn. With five runs and the cursor at 3 the order is 3, 4, 0, 1, 2.
    const size_t i = (runCursor + k) % runs.size();
    const WK3Run& r = runs[i];
    if (r.sheet == cell.sheet && r.row == cell.row && cell.column >= r.first && cell.column <= r.last) {
      runCursor = i;
      *out = r.format;
      return 1;
    }
  }
  *out = cell.sheet >= 0 && cell.sheet < 256 ? sheetDefaults[cell.sheet] : LotCellFormat{};
  // The result is 1 in both cases: a cell outside the runs gets its sheet's default, and a sheet
  // outside 0 to 255 gets a plain LotCellFormat.
  return 1;
}

// Besides the text it reports through date whether the format is a date, which the caller needs to
// print the value. A problem formula gets a fixed mark and date stays false.
void LotWK3DumpFRMT(std::string* out, const LotCellFormat& f, char prefix, bool* date, bool problem) {
  *date = false;
  if (problem) {
    *out = "(') ";
    return;
  }
  std::string text;
  if (LotProtectionOn && (f.format & 0x80)) text += "P ";
  std::string letters, numberText;
  // Bit 7 of the byte is protection, bits 4 to 6 the type and the low four bits the decimals, or a
  // subtype for type 7. 0x22 is type 2 with 2 decimals and gives "(C2||) "; 0x74 is type 7,
  // subtype 4, and gives "(D15||) ".
  const int type = (f.format >> 4) & 7, decimals = f.format & 0x0F;
  int align = 0;
  if (prefix) {
    letters = "'";
    // A label's prefix character replaces the number format, so the type is ignored and the text
    // starts "(',2" for a double quote.
    align = prefix == '"' ? 2 : prefix == '\\' ? 4 : prefix == '^' ? 3 : 1;
  } else {
    switch (type) {
      case 0: letters = "F"; numberText = std::to_string(decimals); break;
      case 1: letters = "S"; numberText = std::to_string(decimals); break;
      case 2: letters = "C"; numberText = std::to_string(decimals); break;
      case 3: letters = "P"; numberText = std::to_string(decimals); break;
      case 4: letters = "CO"; numberText = std::to_string(decimals); break;
      case 5: case 6: letters = "G"; break;
      default:
        switch (decimals) {
          case 2: case 3: letters = "D"; numberText = "3"; *date = true; break;
          case 4: letters = "D"; numberText = "15"; *date = true; break;
          case 9: case 10: letters = "D"; numberText = "4"; *date = true; break;
          case 6: text += "I "; letters = "G"; numberText = "6"; break;
          case 7: letters = "T"; numberText = "0"; break;
          case 8: letters = "T"; numberText = "1"; break;
          case 11: letters = "T"; numberText = "2"; break;
          case 12: letters = "T"; numberText = "3"; break;
          default: letters = "DN";
        }
    }
  }
  if (letters.empty()) return;
  text += "(" + letters;
  if (prefix) text += "," + std::to_string(align);
  else if (!numberText.empty()) text += numberText;
  else if (letters == "G") text += "f";
  std::vector<std::string> font;
  if (f.flags & 0x40) font.push_back("B");
  if (f.flags & 0x80) font.push_back("I");
  if (f.underline) font.push_back("U");
  if (f.pointSize) font.push_back("P" + std::to_string(f.pointSize));
  // Zero is a real typeface or colour number here, so absence is a negative value, unlike the
  // point size, where 0 means none.
  if (f.typeface >= 0) font.push_back("TF" + std::to_string(f.typeface));
  if (f.fontColor >= 0) font.push_back("FG" + std::to_string(f.fontColor));
  if (f.wrap) font.push_back("WT");
  std::vector<std::string> shade;
  if (f.shadePattern || f.shadeForeFlag || f.shadeBackFlag) {
    // A shade colour without a pattern is written as pattern 1, so that its FG or BG entry has an
    // SH before it.
    shade.push_back("SH" + std::to_string(f.shadePattern ? f.shadePattern : 1));
    if (f.shadeForeFlag) shade.push_back("FG" + std::to_string(f.shadeFore));
    if (f.shadeBackFlag) shade.push_back("BG" + std::to_string(f.shadeBack));
  }
  auto side = [&](const char* s, int style, int color) {
    // A side is left out only when its style is 0 and its colour 1. Style 2 in colour 1 on the
    // left gives "L2FG1".
    if (style || color != 1) shade.push_back(s + std::to_string(style) + "FG" + std::to_string(color));
  };
  side("L", f.left, f.leftColor);
  side("R", f.right, f.rightColor);
  side("T", f.top, f.topColor);
  side("B", f.bottom, f.bottomColor);
  auto join = [](const std::vector<std::string>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
    return s;
  };
  text += "|" + join(font) + "|" + join(shade) + ") ";
  *out = text;
}

// Uses the same byte layout as LotWK3DumpFRMT but other codes: dates become D4 or D1, the
// alignment is written as a character for most prefixes, and there are no font or shade entries.
void LotDumpstyle(std::string* out, unsigned char format, char prefix, bool* date) {
  *date = false;
  std::string text;
  if ((format & 0x80) && Lotgloprot) text += "P ";
  if (prefix) {
    const char* align = prefix == '"' ? "\"" : prefix == '^' ? "^" : prefix == '\\' ? "4" : "'";
    *out = text + "('," + align + "||) ";
    return;
  }
  const int type = (format >> 4) & 7, decimals = format & 0x0F;
  static const char* const letters[] = {"F", "S", "C", "P", "CO", "G", "G"};
  if (type < 7) {
    // The number follows for types 5 and 6 too, so 0x52 gives "(G2||) ".
    text += std::string("(") + letters[type] + std::to_string(decimals);
  } else if (decimals >= 2 && decimals <= 4) {
    text += "(D4";
    *date = true;
  } else if (decimals == 9 || decimals == 10) {
    text += "(D1";
    *date = true;
  } else {
    text += "(Gf";
  }
  *out = text + "||) ";
}

// ---- cursor ---------------------------------------------------------------------------

int LotExtint(KvByteReader& c) { return c.sle16(); }

double LotExtfloat(KvByteReader& c, int* kind) {
  *kind = 0;
  const size_t at = c.tell();
  // The reader moves past the value first; the bytes are then read by position from at.
  c.skip(8);
  const uint64_t bits = uint64_t(c.le32At(at)) | uint64_t(c.le32At(at + 4)) << 32;
  const double v = LotWK12Ieee(c, at);
  // An exponent of all ones is no ordinary number but carries a result kind: plus infinity gives
  // 1, minus infinity 2, and a NaN with the sign bit clear 3. LotFormula turns these into ERR#NUM,
  // NA and the text of a following string record.
  const bool allOnes = ((bits >> 52) & 0x7FF) == 0x7FF;
  const uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  if (allOnes && fraction == 0) *kind = (bits >> 63) ? 2 : 1;
  else if (allOnes && !(bits >> 63)) *kind = 3;
  return v;
}

// ---- state ------------------------------------------------------------------------------

void AddtoBuiltInList(int opcode, int args, const char* nameText) {
  // Entries are searched in order, so the first one added for an opcode is the one used.
  addIns.push_back({opcode, args, nameText, 0});
}

// Clears registered add-ins and name replacements as well as answers, so both must be supplied
// again before further decoding. Cell formats have their own reset.
void LotResetFormulaState() {
  std::fill(std::begin(wk3Answer), std::end(wk3Answer), 0);
  std::fill(std::begin(wk1Answer), std::end(wk1Answer), 0);
  specials.clear();
  addIns.clear();
  HeadNamesReplaced.clear();
  LotLastAnswer = 0;
  LotResetstk();
}

// True means the name needs repair: two characters or fewer, a character from BADCHARS, or one of
// the first three that is neither a letter nor an underscore. "AB1" is bad, "TAX1" is not.
bool LotBadrange(const char* name) {
  const size_t n = std::strlen(name);
  if (n <= 2) return true;
  if (std::strpbrk(name, BADCHARS)) return true;
  for (int i = 0; i < 3; ++i)
    if (!std::isalpha((unsigned char)name[i]) && name[i] != '_') return true;
  return false;
}

std::string LotRenbadrng(const char* name) {
  std::string buffer(std::strlen(name) + 8, '\0');
  AssureValidRangeName(nullptr, name, buffer.data(), int(std::strlen(name)));
  const std::string repaired = buffer.c_str();
  // Only names that changed are recorded. The decoder looks them up by the old spelling, so a name
  // has to be repaired before the formulas that use it are decoded.
  if (repaired != name) HeadNamesReplaced.emplace_back(name, repaired);
  return repaired;
}

const char* LotReplacedName(const char* name) {
  // The pointer returned is into the stored pair and stays good only until the list grows or is
  // cleared; the decoder copies it at once.
  for (const auto& [old, now] : HeadNamesReplaced)
    if (old == name) return now.c_str();
  return nullptr;
}

// ---- three-dimensional byte code --------------------------------------------------------

namespace {

// Runs the steps over the byte code until its end opcode (3); a code without one,
// a step that fails or a read past the end marks the formula as a problem, and the
// code that ends before its end opcode as cut. The formula is the top of the operand
// stack.
template <typename Step>
std::string decodeCode(const unsigned char* bytes, int length, bool* problem, bool* cut, Step step) {
  // A negative length counts as empty, which ends as a cut formula at the first check.
  Code code{KvByteReader(bytes, size_t(std::max(length, 0)))};
  LotResetstk();
  LotLastAnswer = 0;
  *problem = false;
  for (;;) {
    if (code.in.atEnd() || code.overrun) {
      *problem = true;
      if (cut) *cut = true;
      break;
    }
    const int op = code.byte();
    if (op == 3) break;
    // A failed step does not stop the loop. Its opcode was understood, so the reader still stands
    // at the next one, and the formula text is kept as far as it can be built.
    if (!step(op, code)) *problem = true;
  }
  std::string formula;
  // An empty stack is a problem too. Only the top is taken; operands left below it are not
  // reported.
  if (LotGetopd(&formula, 0)) *problem = true;
  return formula;
}

}  // namespace

std::string LotWK3DecodeFormula(const unsigned char* bytes, int length, const LotCellCoord& cell, bool* problem,
                                bool* cut) {
  // The code is postfix. Pushing 1 and 2, then opcode 15, gives "1+2"; opcode 4 makes it "(1+2)";
  // pushing 3 and opcode 17 gives "(1+2)*3". A break after a short field leaves ok true, because
  // decodeCode sees the overrun itself.
  return decodeCode(bytes, length, problem, cut, [&](int op, Code& code) {
    bool ok = true;
    switch (op) {
      case 0: {
        size_t real;
        if (!code.field(10, &real)) break;
        double v;
        int special;
        ReadTREAL(code.in, real, &v, &special);
        LotPushopd(number(v).c_str());
        break;
      }
      case 1: case 2: {
        const int flags = code.byte();
        LotCellCoord a{}, b{};
        size_t corners;
        if (!code.field(op == 1 ? 4 : 8, &corners)) break;
        ReadCELLCOORD(code.in, corners, &a);
        char text[64];
        // A set bit means relative, hence the negations. One flags byte serves both corners of a
        // range.
        const int colAbs = !(flags & 1), rowAbs = !(flags & 2), sheetAbs = !(flags & 4);
        if (op == 1) {
          Cellrepr(a.sheet, sheetAbs, a.column, colAbs, a.row, rowAbs, text, ':');
        } else {
          ReadCELLCOORD(code.in, corners + 4, &b);
          Rangerepr(a.sheet, sheetAbs, a.column, colAbs, a.row, rowAbs, b.sheet, sheetAbs, b.column, colAbs, b.row,
                    rowAbs, text, ':');
        }
        LotPushopd(text);
        break;
      }
      case 4: ok = parenthesised(); break;
      case 5: {
        size_t word;
        if (!code.field(2, &word)) break;
        double v;
        ReadSNUM(code.in, word, &v);
        LotPushopd(number(v).c_str());
        break;
      }
      case 6: LotPushopd(quoted(code.text()).c_str()); break;
      case 7: case 8: {
        // Opcode 8 has one more byte before the name; it is passed over.
        if (op == 8) code.byte();
        std::string name = code.text();
        // A name starting with "<<" and containing ">>" refers outside the sheet. It is reported
        // and marks the formula, but its text is still pushed so that later operators find their
        // operand.
        if (name.rfind("<<", 0) == 0 && name.find(">>") != std::string::npos) {
          if (formulaFlag() != 3 && LotUnsupportedExtRef)
            LotUnsupportedExtRef(name.c_str(), cell.column, cell.row, cell.sheet);
          *problem = true;
        } else if (LotBadrange(name.c_str())) {
          if (const char* now = LotReplacedName(name.c_str())) name = now;
        }
        LotPushopd(name.c_str());
        break;
      }
      case 9: case 10: case 11:
        // These carry 4, 5 or 10 bytes that are passed without decoding. The ERR operand alone
        // does not mark the formula as a problem.
        code.take(op == 9 ? 4 : op == 10 ? 5 : 10);
        LotPushopd("ERR");
        break;
      case 12: case 13: break;
      case 14: case 28: case 29: ok = unary(BINOP[op - 14]); break;
      default:
        if ((op >= 15 && op <= 27) || op == 30) {
          ok = binary(BINOP[op - 14], true);
        } else if (op == 122) {
          // A special function: count, text length, text ">>NAME(...".
          const int n = code.byte();
          const int textLength = code.u16();
          const unsigned char* bytesOfText = code.take(size_t(textLength));
          if (!bytesOfText) break;
          const std::string text(reinterpret_cast<const char*>(bytesOfText), size_t(textLength));
          // The parenthesis is looked for after ">>". In "x>>COSH(" from is 1 and open is 7, so
          // the name is the 4 characters from position 3, "COSH".
          const size_t from = text.find(">>"), open = text.find('(', from == std::string::npos ? 0 : from);
          if (from == std::string::npos || open == std::string::npos) {
            *problem = true;
            break;
          }
          std::string name = text.substr(from + 2, open - from - 2);
          auto it = std::find_if(specials.begin(), specials.end(), [&](const Special& s) { return s.name == name; });
          if (it == specials.end()) {
            specials.push_back({name, 0});
            // Looked up again because push_back may have moved the vector's storage.
            it = specials.end() - 1;
          }
          ok = PushFunction(name, n);
          if (!inList(kRecognisedSpecial, name) && !inList(kKvAddInFn, name)) {
            *problem = true;
            askUnsupported(&it->answer, name + "( )", cell.column, cell.row, cell.sheet);
          }
        } else if (op >= 31 && op <= 215 && FNDEFWK3[op - 31].name) {
          const LotFuncDef& f = FNDEFWK3[op - 31];
          // A negative table count means the function takes a variable number of arguments, and
          // the byte code then gives it. The byte must be read here or the next opcode would be
          // misplaced.
          int n = f.args < 0 ? code.byte() : f.args;
          if (op == 72) n = WK3String(n);
          ok = PushFunction(f.name, n);
          if (!f.supported) {
            *problem = true;
            askUnsupported(&wk3Answer[op], f.name, cell.column, cell.row, cell.sheet);
          }
        } else {
          // No entry: an unknown function, reported and marked.
          *problem = true;
          askUnsupported(&wk3Answer[op & 0xFF], XLT("Unknown function"), cell.column, cell.row, cell.sheet);
          // Stands in for the call's result so that operators after it have an operand.
          LotPushopd("ERR");
        }
    }
    return ok;
  });
}

// ---- two-dimensional byte code -------------------------------------------------------

namespace {

int LotRelcol(int word, int own) {
  // A clear top bit means an absolute column. Otherwise the low byte is an offset from the
  // formula's own column: from column 5, 0x8003 gives 8 and 0xFFFF gives 5 + 255 - 256 = 4. The
  // sum may pass 255; the caller wraps it.
  if (!(word & 0x8000)) return word % 32768;
  int c = own + (word & 0xFF);
  if (word & 0x180) c -= 256;
  return c;
}

int LotRelrow(int word, int own, int version) {
  if (!(word & 0x8000)) return word % 8192;
  // The width of the relative offset depends on the version, and its top bit is the sign. With 13
  // bits, 0xBFFF masks to 8191 and becomes -1, so from row 10 it gives row 9; with 11 bits, 0x87FF
  // is also -1.
  const int bits = version == 0x404 ? 11 : 13;
  int v = word & ((1 << bits) - 1);
  if (v & (1 << (bits - 1))) v -= 1 << bits;
  return own + v;
}

}  // namespace

std::string LotWK1DecodeFormula(const unsigned char* bytes, int length, int column, int row, int version,
                                bool* problem, bool* cut) {
  return decodeCode(bytes, length, problem, cut, [&](int op, Code& code) {
    bool ok = true;
    switch (op) {
      case 0: {
        size_t real;
        if (!code.field(8, &real)) break;
        LotPushopd(number(LotWK12Ieee(code.in, real)).c_str());
        break;
      }
      case 1: case 2: {
        // Column comes before row in the byte code, while LotCorner takes the row first.
        const int cw = code.u16(), rw = code.u16();
        LotCorner a{LotRelrow(rw, row, version), 0, LotRelcol(cw, column)};
        const bool colAbs = !(cw & 0x8000), rowAbs = !(rw & 0x8000);
        char text[64];
        if (op == 1) {
          if (a.column > 255 || a.row >= 8192) {
            // A cell outside the sheet names the range whose corners are that cell.
            a.column = a.column > 255 ? a.column - 256 : a.column;
            a.row = a.row >= 8192 ? a.row - 8192 : a.row;
            const LotName* n = LotScanlist(a, a);
            // The name gets a single "$" when either coordinate is absolute; a cell that matches
            // no name becomes ERR.
            LotPushopd(((colAbs || rowAbs ? "$" : "") + (n ? n->name : std::string("ERR"))).c_str());
          } else {
            Cellrepr(0, 0, a.column, colAbs, a.row, rowAbs, text, ':');
            LotPushopd(text);
          }
          break;
        }
        const int cw2 = code.u16(), rw2 = code.u16();
        LotCorner b{LotRelrow(rw2, row, version), 0, LotRelcol(cw2, column)};
        const bool colAbs2 = !(cw2 & 0x8000), rowAbs2 = !(rw2 & 0x8000);
        // Corners that ran off the sheet are wrapped before the name lookup: column 258 becomes 2.
        for (LotCorner* c : {&a, &b}) {
          if (c->column > 255) c->column -= 256;
          if (c->row > 8191) c->row -= 8192;
        }
        // A range whose corners match a name is written as that name, with the "$" decided by the
        // second corner alone.
        if (const LotName* n = LotScanlist(a, b)) {
          LotPushopd(((colAbs2 || rowAbs2 ? "$" : "") + n->name).c_str());
        } else {
          Rangerepr(0, 0, a.column, colAbs, a.row, rowAbs, 0, 0, b.column, colAbs2, b.row, rowAbs2, text, ':');
          LotPushopd(text);
        }
        break;
      }
      case 4: ok = parenthesised(); break;
      // The cast restores the sign: 0xFFFE is -2, not 65534.
      case 5: LotPushopd(number(int16_t(code.u16())).c_str()); break;
      case 6: LotPushopd(quoted(code.text()).c_str()); break;
      case 8: case 22: case 23: ok = unary(BINOP[op - 8]); break;
      case 7: case 25: case 26: case 27: case 28: case 29: case 30: break;
      default:
        if ((op >= 9 && op <= 21) || op == 24) {
          // Unlike the three-dimensional decoder, the right operand is not put in parentheses.
          ok = binary(BINOP[op - 8], false);
        } else if (op >= 31 && op <= 122) {
          const LotFuncDef& f = FNDEFWK1[op - 31];
          int n = f.args < 0 ? code.byte() : f.args;
          if (op == 72) n = WK1String(n);
          ok = PushFunction(f.name, n);
          if (!f.supported) {
            *problem = true;
            askUnsupported(&wk1Answer[op], f.name, column, row, 0);
          }
        } else {
          // An add-in function of the file.
          const int count = code.byte();
          auto it = std::find_if(addIns.begin(), addIns.end(), [&](const AddIn& a) { return a.opcode == op; });
          *problem = true;
          if (it == addIns.end()) {
            askUnsupported(&wk1Answer[op & 0xFF], XLT("Unknown function"), column, row, 0);
            LotPushopd("ERR");
            break;
          }
          // The first character of the registered name is dropped and the rest is cut at its
          // parenthesis: "@PMTDUE(" gives text "PMTDUE(" and name "PMTDUE", and a question would
          // show "PMTDUE( )".
          const std::string text = it->name.size() > 1 ? it->name.substr(1) : "";
          const std::string name = stripped(text.substr(0, text.find('(')));
          // The count byte is read for each add-in call, but it is used only when the entry's args
          // is 127.
          ok = PushFunction(name, it->args == 127 ? count : it->args);
          if (inList(kKvSupportedFuncs, name)) *problem = false;
          else askUnsupported(&it->answer, text + " )", column, row, 0);
        }
    }
    return ok;
  });
}

// ---- formula cell lines --------------------------------------------------------------

namespace {

// The text of the string record that follows, when there is one; the file's
// position is restored.
bool followingString(FILE* file, int opcode, int offset, std::string* out) {
  if (!file) return false;
  const long at = std::ftell(file);
  int length = 0;
  const int type = ReadRecHeader(file, &length, nullptr);
  bool found = false;
  if (type == opcode && length > offset) {
    // The extra zero byte ends the text even when the record has no NUL of its own.
    std::vector<unsigned char> body(size_t(length) + 1, 0);
    if (ReadRecBody(file, body.data(), length) == 1) {
      *out = reinterpret_cast<const char*>(body.data() + offset);
      found = true;
    }
  }
  // Restored whether or not a string was found, so the record is still there for whoever reads the
  // file next.
  std::fseek(file, at, SEEK_SET);
  return found;
}

std::string cellLine(const std::string& attrs, const std::string& address, const std::string& value,
                     const std::string& formula, bool problem) {
  std::string line = attrs + address;
  // Values only: the formula and the problem note are dropped. Otherwise a result of 3 for 1+2
  // ends the line as "; 3  +1+2".
  if (problem && (formulaFlag() == 3 || LotLastAnswer == 1)) return line + ": " + value;
  if (problem) line += ": Problem in Formula: Value (" + value + ")";
  else line += "; " + value;
  return line + "  +" + formula;
}

}  // namespace

std::string LotWK3_FORMULACELL(const unsigned char* body, int length, FILE* file, bool* cut) {
  const KvByteReader r(body, size_t(std::max(length, 0)));
  // Four bytes of cell address and a ten-byte value come before the byte code, which starts at 14.
  if (!r.fits(0, 14)) {
    if (cut) *cut = true;
    return {};
  }
  LotCellCoord cell{};
  ReadCELLCOORD(r, 0, &cell);
  double v;
  int special;
  ReadTREAL(r, 4, &v, &special);
  bool problem = false;
  // Decoded first because the format text depends on problem, and the value in turn depends on the
  // date flag that LotWK3DumpFRMT sets.
  const std::string formula = LotWK3DecodeFormula(body + 14, length - 14, cell, &problem, cut);
  LotCellFormat format;
  LotWK3GetCellFRMT(cell, &format);
  std::string attrs;
  bool date = false;
  LotWK3DumpFRMT(&attrs, format, 0, &date, problem);
  std::string value;
  switch (special) {
    case 0: value = number(dumpSerial(v, date)); break;
    case 1: value = ""; break;
    case 2: value = "ERROR"; break;
    case 3: value = "NA"; break;
    case 4: {
      std::string text;
      // The result is ignored: without a string record the text stays empty and the value is
      // written as "".
      followingString(file, 0x1A, 4, &text);
      // A text that is just one double quote gets a backslash, so the written value is "\"".
      value = text == "\"" ? "\"\\\"\"" : "\"" + text + "\"";
      break;
    }
    default: value = "0.0";
  }
  char address[32];
  Cellrepr(cell.sheet, 0, cell.column, 0, cell.row, 0, address, '!');
  return cellLine(attrs, address, value, formula, problem);
}

std::string LotFormula(FILE* file, int version, bool* cut) {
  KvByteReader& c = LotbuffP;
  unsigned char format = 0;
  int column = 0, row = 0, kind = 0;
  double v = 0;
  // A record too short for the cell's fields gives no line.
  try {
    format = c.u8();
    column = LotExtint(c);
    row = LotExtint(c);
    v = LotExtfloat(c, &kind);
    LotExtint(c);  // the byte code's length, not used
  } catch (const KvByteError&) {
    if (cut) *cut = true;
    return {};
  }
  bool problem = false;
  // Taken before the call, since bytes() moves the reader and the order in which arguments are
  // evaluated is not fixed. The rest of the record is handed over; the end opcode decides where
  // decoding stops.
  const size_t rest = c.remaining();
  const std::string formula = LotWK1DecodeFormula(c.bytes(rest), int(rest), column, row, version, &problem, cut);
  std::string attrs;
  bool date = false;
  // A problem formula skips LotDumpstyle, so date stays false and the value is printed without the
  // leap-day correction.
  if (problem) attrs = "('DN||) ";
  else LotDumpstyle(&attrs, format, 0, &date);
  std::string value;
  switch (kind) {
    case 0: value = number(dumpSerial(v, date)); break;
    case 1: value = "ERR#NUM"; break;
    case 2: value = "NA"; break;
    default: {
      std::string text;
      const bool found = followingString(file, 0x33, 5, &text);
      // In a problem formula the text goes without quotes, since cellLine puts the value in
      // parentheses or after a plain colon.
      value = !found ? "\"\"" : problem ? text : "\"" + text + "\"";
    }
  }
  char address[32];
  Cellrepr(0, 0, column, 0, row, 0, address, '!');
  return cellLine(attrs, address, value, formula, problem);
}
