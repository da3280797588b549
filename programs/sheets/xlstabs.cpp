// Excel format texts and the Excel function tables.
#include "xlstabs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exptree.h"
#include "imputil.h"
#include "sheetexp.h"
#include "xlsdump.h"

namespace expo {

// Turns the suite's number-format codes into Excel format texts and its function names into Excel
// function numbers. KvToXLSFormatString unpacks a code into a family and a decimals digit, with
// the date texts chosen by the active writer. KvToXLSFunc searches the operators, the same-meaning
// names, the built-in rows and, for Excel 5, the add-ins, and leaves in its found argument what a
// caller needs to encode the call. The argument handlers it hands out edit the call's expression
// tree in place, so they have to run before the arguments are encoded. Target and results are
// partly shared through globals: destSS and XLSRev4 steer the search, XlsAreaClass and
// XlsMissingFunc keep its last outcome.
int XlsDefNumStyle = 0;
// Written only when an Excel 5 lookup ends in a built-in. Operators, add-ins and failed lookups
// leave the value of an earlier name standing, so read it only after a built-in was found.
int XlsAreaClass = 0;
// Not cleared by a later successful lookup; the -1 result tells whether it belongs to the current
// name.
char XlsMissingFunc[32] = "";
// Borrowed, not owned: the vector must outlive the lookups made while this points to it.
const std::vector<int>* XlsSheetAddIns = nullptr;

namespace {

// Evaluated at each call rather than cached, so a change of destSS takes effect with the next
// format or lookup.
bool excel5() { return destSS == DEST_XL5; }

// Dates by decimals: the Excel 5 writer's (the suite's own texts, which its FORMAT
// writer maps); the older writer's are XlsDateTexts.
const char* const DateTexts5[16] = {
    "mmmm d, yyy", "mmmm d, yyy", "mmm d, yyy", "d mmm yy", "mm/dd/yy", "dd.mm.yy", "yyy-mm-dd", "yy-mm-dd",
    "yyy mm dd",   "yy mm dd",    "yyymmdd",    "yymmdd",   "dd/mm/yy", "dd.mm.yyy", "mmm dd, yyy", "mmmm yyy"};

// Bits 8 to 11 of the code select the family and the low four bits the decimals or the date or
// time variant. For example 0x502 has family 0x500 and d = 2, which gives
// "$#,##0.00_);($#,##0.00)". Families without a case of their own become "General".
std::string formatText(int code, int depth) {
  const int kind = code & 0xF00;
  int d = code & 0xF;
  // The number families 0x300 to 0x700 have no floating form here, so 15 decimals means none.
  // Family 0x200 is left out because its 15 must survive to select "General" below.
  if (kind >= 0x300 && kind <= 0x700 && d == 15) d = 0;
  std::string dec;
  DOZEROS(dec, d);
  switch (kind) {
    case 0x100: return "B";
    case 0x200:
    case 0x300: return d == 15 ? "General" : "0" + dec;
    case 0x400: return "0" + dec + "E+00";
    case 0x500: return "$#,##0" + dec + "_);($#,##0" + dec + ")";
    case 0x600: return "#,##0" + dec + "_);(#,##0" + dec + ")";
    case 0x700: return "0" + dec + "%";
    // d can be 0 to 15 here, so a date table needs all 16 entries.
    case 0x800: return (excel5() ? DateTexts5 : XlsDateTexts)[d];
    // Only four time texts are used; the check keeps a larger d from indexing past them.
    case 0xA00: return d < 4 ? XlsTimeTexts[d] : "General";
    case 0xB00:
      // A default that names itself has no text of its own.
      if (depth == 0 && XlsDefNumStyle && (XlsDefNumStyle & 0xF00) != 0xB00)
        return formatText(XlsDefNumStyle, depth + 1);
      return "General";
    default: return "General";
  }
}

}  // namespace

// Zero, and values outside 1 to 15, append nothing, not even the point, so whole numbers get no
// trailing dot. For example d = 2 appends ".00".
void DOZEROS(std::string& text, int d) {
  if (d == 15) text += ".#########";
  else if (d >= 1 && d <= 14) text.append(1, '.').append(size_t(d), '0');
}

std::string KvToXLSFormatString(int code) { return formatText(code, 0); }

// The index is the operator code that KvToXLSFunc returns, so the empty strings hold places and
// must stay. "+" and "-" occur twice; a search by name stops at 3 and 4, before 18 and 19. That
// search covers indexes 0 to 19.
const char* const XlsOperators[21] = {"", "", "", "+", "-", "*", "/", "^", "&", "<", "<=",
                                      "=", ">=", ">", "<>", "", "", "", "+", "-", "%"};

// The index of a row is the Excel function number written into the formula, so rows may not be
// inserted, removed or sorted, and empty names keep unused numbers occupied. Names repeat (LOG is
// in rows 23 and 109) and the search takes the first. A leading "X" marks names that Excel spells
// without it, as XDSUM for DSUM. handlerOf also depends on these numbers.
const XlsFuncRow XlsFuncTable[XLS_FUNC_ROWS] = {
    {"COUNT", 1, 0}, {"IF", 1, 0}, {"ISNA", 0, 0}, {"ISERROR", 0, 0}, {"SUM", 1, 0}, {"AVG", 1, 0},
    {"MIN", 1, 0}, {"MAX", 1, 0}, {"ROW", 1, 0}, {"COLUMN", 1, 0}, {"NA", 0, 0}, {"NPV", 1, 0},
    {"STDS", 1, 0}, {"DOLLAR", 1, 0}, {"FIXED", 0, 0}, {"SIN", 0, 0}, {"COS", 0, 0}, {"TAN", 0, 0},
    {"ATAN", 0, 0}, {"PI", 0, 0}, {"SQRT", 0, 0}, {"EXP", 0, 0}, {"LN", 0, 0}, {"LOG", 0, 0}, {"ABS", 0, 0},
    {"INT", 0, 0}, {"SIGN", 0, 0}, {"ROUND", 0, 0}, {"LOOKUP", 1, 0}, {"INDEX", 1, 0}, {"REPEAT", 0, 0},
    {"MID", 0, 0}, {"LENGTH", 0, 0}, {"VALUE", 0, 0}, {"TRUE", 0, 0}, {"FALSE", 0, 0}, {"AND", 1, 0},
    {"OR", 1, 0}, {"NOT", 1, 0}, {"MOD", 0, 0}, {"XDCOUNT", 0, 0}, {"XDSUM", 0, 0}, {"XDAVG", 0, 0},
    {"XDMIN", 0, 0}, {"XDMAX", 0, 0}, {"XDSTDS", 0, 0}, {"VARS", 1, 0}, {"XDVARS", 0, 0}, {"STRING", 0, 0},
    {"LINEARFIT", 1, 0}, {"TREND", 1, 0}, {"LOGFIT", 1, 0}, {"GROWTH", 1, 0}, {"GOTO", 0, 0}, {"HALT", 1, 0},
    {"RETURN", 1, 0}, {"PVAL", 1, 0}, {"FVAL", 1, 0}, {"NPER", 1, 0}, {"PAYMT", 1, 0}, {"IRATE", 1, 0},
    {"MIRR", 0, 0}, {"IRR", 1, 0}, {"RAND", 0, 0}, {"MATCH", 1, 0}, {"DATE", 0, 0}, {"TIME", 0, 0},
    {"DAY", 0, 0}, {"MONTH", 0, 0}, {"YEAR", 0, 0}, {"WEEKDAY", 1, 0}, {"HOUR", 0, 0}, {"MINUTE", 0, 0},
    {"SECOND", 0, 0}, {"NOW", 0, 0}, {"AREAS", 0, 0}, {"ROWS", 0, 0}, {"COLUMNS", 0, 0}, {"OFFSET", 1, 0},
    {"ABSREF", 0, 0}, {"RELREF", 0, 0}, {"ARGUMENT", 1, 0}, {"SEARCH", 1, 0}, {"TRANSPOSE", 0, 0},
    {"ERROR", 1, 0}, {"STEP", 0, 0}, {"TYPE", 0, 0}, {"ECHO", 1, 0}, {"SET.NAME", 1, 0}, {"CALLER", 0, 0},
    {"DEREF", 0, 0}, {"WINDOWS", 1, 0}, {"SERIES", 1, 0}, {"DOCUMENTS", 1, 0}, {"ACTIVE.CELL", 0, 0},
    {"SELECTION", 0, 0}, {"RESULT", 1, 0}, {"ATAN2", 0, 0}, {"ASIN", 0, 0}, {"ACOS", 0, 0}, {"CHOOSE", 1, 0},
    {"XHLOOKUP", 1, 0}, {"XVLOOKUP", 1, 0}, {"LINKS", 1, 0}, {"INPUT", 1, 0}, {"ISREF", 0, 0},
    {"GET.FORMULA", 0, 0}, {"GET.NAME", 0, 0}, {"SET.VALUE", 1, 0}, {"LOG", 1, 0}, {"EXEC", 1, 0},
    {"CHAR", 0, 0}, {"LOWER", 0, 0}, {"UPPER", 0, 0}, {"PROPER", 0, 0}, {"LEFT", 1, 0}, {"RIGHT", 1, 0},
    {"EXACT", 0, 0}, {"TRIM", 0, 0}, {"REPLACE", 0, 0}, {"SUBSTITUTE", 1, 0}, {"CODE", 0, 0},
    {"NAMES", 1, 0}, {"DIRECTORY", 1, 0}, {"FIND", 1, 0}, {"CELL", 0, 0}, {"ISERROR", 0, 0},
    {"ISSTRING", 0, 0}, {"ISNUMBER", 0, 0}, {"ISBLANK", 0, 0}, {"T", 0, 0}, {"N", 0, 0}, {"FOPEN", 1, 0},
    {"FCLOSE", 0, 0}, {"FSIZE", 0, 0}, {"FREADLN", 0, 0}, {"FREAD", 0, 0}, {"FWRITELN", 0, 0},
    {"FWRITE", 0, 0}, {"FPOS", 1, 0}, {"DATEVALUE", 0, 0}, {"TIMEVALUE", 0, 0}, {"SLN", 0, 0}, {"SYD", 0, 0},
    {"DDB", 1, 0}, {"GET.DEF", 1, 0}, {"REFTEXT", 1, 0}, {"TEXTREF", 1, 0}, {"INDIRECT", 1, 0},
    {"REGISTER", 1, 0}, {"CALL", 1, 0}, {"ADD.BAR", 1, 0}, {"ADD.MENU", 1, 0}, {"ADD.COMMAND", 1, 0},
    {"ENABLE.COMMAND", 1, 0}, {"CHECK.COMMAND", 0, 0}, {"RENAME.COMMAND", 0, 0}, {"SHOW.BAR", 1, 0},
    {"DELETE.MENU", 0, 0}, {"DELETE.COMMAND", 0, 0}, {"GET.CHART.ITEM", 1, 0}, {"DIALOG.BOX", 0, 0},
    {"CLEAN", 0, 0}, {"MDETERM", 0, 0}, {"MINVERSE", 0, 0}, {"MMULT", 0, 0}, {"FILES", 1, 0},
    {"IPAYMT", 1, 0}, {"PPAYMT", 1, 0}, {"COUNTA", 1, 0}, {"CANCEL.KEY", 1, 0}, {"FOR", 1, 0},
    {"WHILE", 0, 0}, {"BREAK", 0, 0}, {"NEXT", 0, 0}, {"INITIATE", 0, 0}, {"REQUEST", 0, 0}, {"POKE", 1, 0},
    {"EXECUTE", 0, 0}, {"TERMINATE", 0, 0}, {"RESTART", 1, 0}, {"HELP", 1, 0}, {"GET.BAR", 0, 0},
    {"PRODUCT", 1, 0}, {"FACT", 0, 0}, {"GET.CELL", 1, 0}, {"GET.WORKSPACE", 0, 0}, {"GET.WINDOW", 1, 0},
    {"GET.DOCUMENT", 1, 0}, {"DPRODUCT", 0, 0}, {"ISNUMBER", 0, 0}, {"GET.NOTE", 1, 0}, {"NOTE", 1, 0},
    {"STD", 1, 0}, {"VAR", 1, 0}, {"XDSTD", 0, 0}, {"XDVAR", 0, 0}, {"INT", 0, 0}, {"ISLOGICAL", 0, 0},
    {"XDCOUNT", 0, 0}, {"DELETE.BAR", 0, 0}, {"UNREGISTER", 0, 0}, {"", 0, 0}, {"", 0, 0}, {"DOLLAR", 1, 0},
    {"FINDB", 0, 0}, {"SEARCHB", 0, 0}, {"REPLACEB", 0, 0}, {"LEFTB", 0, 0}, {"RIGHTB", 0, 0},
    {"MIDB", 0, 0}, {"LENB", 0, 0}, {"ROUNDUP", 0, 0}, {"ROUNDDOWN", 0, 0}, {"ASC", 0, 0}, {"JIS", 0, 0},
    {"RANK", 1, 0}, {"", 0, 0}, {"", 0, 0}, {"ADDRESS", 1, 0}, {"DAYS360", 1, 0}, {"TODAY", 0, 0},
    {"VDB", 1, 0}, {"ELSE", 0, 0}, {"ELSE.IF", 0, 0}, {"END.IF", 0, 0}, {"FOR.CELL", 1, 0}, {"MEDIAN", 1, 0},
    {"SUMPRODUCT", 1, 0}, {"SINH", 0, 0}, {"COSH", 0, 0}, {"TANH", 0, 0}, {"ASINH", 0, 0}, {"ACOSH", 0, 0},
    {"ATANH", 0, 0}, {"XDGET", 0, 0}, {"CREATE.OBJECT", 1, 0}, {"VOLATILE", 1, 0}, {"LAST.ERROR", 0, 0},
    {"CUSTOM.UNDO", 1, 0}, {"CUSTOM.REPEAT", 1, 0}, {"FORMULA.CONVERT", 1, 0}, {"GET.LINK.INFO", 1, 0},
    {"TEXT.BOX", 1, 0}, {"INFO", 0, 0}, {"GROUP", 0, 0}, {"GET.OBJECT", 1, 0}, {"DB", 1, 0}, {"PAUSE", 1, 0},
    {"", 0, 0}, {"ALLOC.COUNT", 0, 0}, {"RESUME", 1, 0}, {"FREQUENCY", 0, 0}, {"ADD.TOOLBAR", 1, 0},
    {"DELETE.TOOLBAR", 0, 0}, {"", 0, 0}, {"RESET.TOOLBAR", 0, 0}, {"EVALUATE", 0, 0}, {"GET.TOOLBAR", 1, 0},
    {"GET.TOOL", 0, 0}, {"SPELLING.CHECK", 1, 0}, {"ERROR.TYPE", 0, 0}, {"APP.TITLE", 1, 0},
    {"WINDOW.TITLE", 1, 0}, {"SAVE.TOOLBAR", 1, 0}, {"ENABLE.TOOL", 1, 0}, {"PRESS.TOOL", 1, 0},
    {"REGISTER.ID", 1, 0}, {"GET.WORKBOOK", 1, 0}, {"AVEDEV", 1, 1}, {"BETADIST", 1, 1}, {"GAMMALN", 0, 1},
    {"BETAINV", 1, 1}, {"BINOMDIST", 0, 1}, {"CHIDIST", 0, 1}, {"CHIINV", 0, 1}, {"COMBIN", 0, 0},
    {"CONFIDENCE", 0, 1}, {"CRITBINOM", 0, 1}, {"EVEN", 0, 0}, {"EXPONDIST", 0, 1}, {"FDIST", 0, 1},
    {"FINV", 0, 1}, {"FISHER", 0, 1}, {"FISHERINV", 0, 1}, {"FLOOR", 0, 0}, {"GAMMADIST", 0, 1},
    {"GAMMAINV", 0, 1}, {"CEILING", 0, 0}, {"HYPGEOMDIST", 0, 1}, {"LOGNORMDIST", 0, 1}, {"LOGINV", 0, 1},
    {"NEGBINOMDIST", 0, 1}, {"NORMDIST", 0, 1}, {"NORMSDIST", 0, 1}, {"NORMINV", 0, 1}, {"NORMSINV", 0, 1},
    {"STANDARDIZE", 0, 1}, {"ODD", 0, 0}, {"PERMUT", 0, 1}, {"POISSON", 0, 1}, {"TDIST", 0, 1},
    {"WEIBULL", 0, 1}, {"SUMXMY2", 0, 0}, {"SUMX2MY2", 0, 0}, {"SUMX2PY2", 0, 0}, {"CHITEST", 0, 1},
    {"CORREL", 0, 1}, {"COVAR", 0, 1}, {"FORECAST", 0, 1}, {"FTEST", 0, 1}, {"INTERCEPT", 0, 1},
    {"PEARSON", 0, 1}, {"RSQ", 0, 1}, {"STEYX", 0, 1}, {"SLOPE", 0, 1}, {"TTEST", 0, 1}, {"PROB", 1, 1},
    {"DEVSQ", 1, 1}, {"GEOMEAN", 1, 1}, {"HARMEAN", 1, 1}, {"SUMSQ", 1, 0}, {"KURT", 1, 1}, {"SKEW", 1, 1},
    {"ZTEST", 1, 1}, {"LARGE", 0, 1}, {"SMALL", 0, 1}, {"QUARTILE", 0, 1}, {"PERCENTILE", 0, 1},
    {"PERCENTRANK", 1, 1}, {"MODE", 1, 1}, {"TRIMMEAN", 0, 1}, {"TINV", 0, 1}, {"", 0, 0},
    {"MOVIECOMMAND", 1, 0}, {"GETMOVIE", 1, 0}, {"CONCATENATE", 1, 0}, {"POWER", 0, 0},
    {"PIVOTADDDATA", 1, 0}, {"GETPIVOTTABLE", 1, 0}, {"GETPIVOTFIELD", 1, 0}, {"GETPIVOTITEM", 1, 0},
    {"RADIANS", 0, 0}, {"DEGREES", 0, 0}, {"SUBTOTAL", 0, 0}, {"SUMIF", 1, 0}, {"COUNTIF", 0, 0},
    {"COUNTBLANK", 0, 0}, {"SCENARIOGET", 1, 0}, {"OPTIONSLISTSGET", 1, 0}, {"ISPMT", 1, 0},
    {"DATEDIF", 1, 0}, {"DATESTRING", 1, 0}, {"NUMBERSTRING", 1, 0}, {"ROMAN", 1, 0}, {"OPENDIALOG", 0, 0},
    {"SAVEDIALOG", 0, 0}, {"VIEWGET", 0, 0}, {"GETPIVOTDATA", 0, 0}, {"HYPERLINK", 0, 0}, {"PHONETIC", 0, 0},
    {"AVG", 0, 0}, {"MAX", 0, 0}, {"MIN", 0, 0}, {"STD", 0, 0}, {"VAR", 0, 0}, {"STDS", 0, 0},
    {"VARS", 0, 0},
};

// The index is the add-in number held in XlsSheetAddIns, so the order must agree with whatever
// fills those lists.
const char* const XlsAddInFn[XLS_ADDINS] = {
    "COUPDAYBS", "COUPDAYS", "COUPDAYSNC", "COUPNCD", "COUPNUM", "COUPPCD", "PRICE", "PRICEDISC",
    "PRICEMAT", "RECEIVED", "TBILLEQ", "TBILLPRICE", "TBILLYIELD", "YIELD", "DURATION", "EDATE",
    "EOMONTH", "MDURATION", "NETWORKDAYS", "WORKDAY", "YEARFRAC", "YIELDDISC", "ACCRINT", "ACCRINTM",
    "CUMIPMT", "CUMPRINC", "DISC", "DOLLARDE", "DOLLARFR", "FVSCHEDULE", "INTRATE", "NOMINAL",
    "ODDFPRICE", "ODDFYIELD", "ODDLPRICE", "ODDLYIELD", "XIRR", "XNPV", "YIELDMAT"};

namespace {

// The holder of a call's last argument and the side it hangs on.
void lastArg(uint16_t call, uint16_t* holder, int* side) {
  // With one argument or none there is no comma node, and the argument hangs on the left link of
  // the node to the right of the call; side 1 stands for that left link. From two arguments on,
  // FindArg reports the comma that holds the last one.
  const int count = ArgCount(call);
  if (count <= 1) {
    *holder = DownRight(call);
    *side = 1;
    return;
  }
  FindArg(TraverseSeq(call, "RL"), count, holder, side);
}

// Appends an operand argument to a call.
bool appendArg(uint16_t call, const char* text) {
  // The new comma takes the place of the last argument and carries it on its left, with the new
  // operand on its right. So x,y becomes x,(y,new), the right-nested shape that stringArgs relies
  // on.
  uint16_t holder = 0;
  int side = 0;
  lastArg(call, &holder, &side);
  if (!holder) return false;
  const uint16_t comma = AddNode(TK_COMMA, ",");
  const uint16_t node = AddNode(TK_OPERAND, text);
  // Both nodes are obtained before any link changes, so a failed AddNode leaves the call's tree as
  // it was.
  if (!comma || !node) return false;
  // The reference is taken only after both AddNode calls, so it holds even if adding a node moves
  // the others.
  FNode& h = getnodeP(holder);
  uint16_t& slot = side == 1 ? h.left : h.right;
  getnodeP(comma).left = slot;
  getnodeP(comma).right = node;
  slot = comma;
  return true;
}

// Argument k (1-based) of the call, 0 when it has none.
uint16_t argument(uint16_t call, int k) {
  if (k > ArgCount(call)) return 0;
  // A single argument is the list itself, with no comma for FindArg to walk.
  if (ArgCount(call) == 1) return TraverseSeq(call, "RL");
  uint16_t holder = 0;
  int side = 0;
  return FindArg(TraverseSeq(call, "RL"), k, &holder, &side);
}

// Leaves the tree alone and reports success; mirrArgs also uses it to finish.
int noChange(uint16_t, int16_t* restart) {
  *restart = 0;
  return 0;
}

// Argument positions counted from 1 and ended by 0, the form TransArgs reads.
const int kOrder312[] = {3, 1, 2, 0};

int mirrArgs(uint16_t call, int16_t* restart) {
  TransArgs(call, kOrder312);
  return noChange(call, restart);
}

// Raises the second and third arguments by one, since Excel counts rows and columns from 1, then
// swaps them. The raising comes first, while the arguments are still in the suite's places.
int indexArgs(uint16_t call, int16_t* restart) {
  *restart = 0;
  if (std::strcmp(getnodeP(call).text, "INDEX") != 0) return 1;
  IncArg(call, 2, 1);
  IncArg(call, 3, 1);
  // The suite's INDEX takes the column before the row, Excel's the row first.
  static const int columnLast[] = {1, 3, 2, 0};
  TransArgs(call, columnLast);
  // Excel's fourth argument is the area number; a call with three arguments gets area 1.
  if (ArgCount(call) == 3) appendArg(call, "1");
  return 0;
}

// STRING(x[, format[, decimals]]) is TEXT(x, "format text").
int stringArgs(uint16_t call, int16_t* restart) {
  *restart = 0;
  // Missing arguments are filled in from the left, so STRING(x) first becomes STRING(x,3) and then
  // STRING(x,3,0), which is code 0x300 and the text "0". A call without arguments or with more
  // than three is refused with status 1.
  if (ArgCount(call) == 1 && !appendArg(call, "3")) return 1;
  if (ArgCount(call) == 2 && !appendArg(call, "0")) return 1;
  if (ArgCount(call) != 3) return 1;
  const uint16_t kind = argument(call, 2), decimals = argument(call, 3);
  // The format text is built now, during the export, so format and decimals must be plain
  // operands; an expression in either place cannot be turned into a text and gives status 1.
  if (!kind || !decimals || getnodeP(kind).kind != TK_OPERAND || getnodeP(decimals).kind != TK_OPERAND ||
      !*getnodeP(decimals).text)
    return 1;
  // Multiplying by 256 moves the format number into the family bits: STRING(x,5,2) gives 5 * 256 +
  // 2 = 0x502, whose text ends up as "$#,##0.00;($#,##0.00)" once the loop below has run.
  const int code = std::atoi(getnodeP(kind).text) * 256 + std::atoi(getnodeP(decimals).text);
  // A cell format's "_)" leaves a blank for the parenthesis of a negative number; a
  // text of the number has no column to line up, and the blank would be part of it.
  std::string picture = KvToXLSFormatString(code);
  for (size_t at; (at = picture.find("_)")) != std::string::npos;) picture.erase(at, 2);
  std::string format(1, '"');
  format += picture;
  format += '"';
  // The local string ends with this function, so the node gets the text that KeepText returns. The
  // format operand is reused as the second argument of TEXT.
  getnodeP(kind).text = KeepText(format);
  // Drop the third argument: the first comma, which held the comma of the last
  // two, now holds the second argument alone.
  getnodeP(TraverseSeq(call, "RL")).right = kind;
  return 0;
}

// The position table is asked first and its answer is final, even when the position is 0 and the
// handler therefore null; the switch sees only rows missing from it. Positions must stay within 0
// to 3 to fit the array.
XlsArgHandler handlerOf(int row) {
  static const XlsArgHandler raised[] = {nullptr, IncArg1, IncArg2, IncArg3};
  if (const XlsPositionRow* p = XlsPositionOfRow(row)) return raised[p->position];
  switch (row) {
    // Rows 82 and 124 are SEARCH and FIND, whose third Excel argument is a start position counted
    // from 1.
    case 82: case 124: return IncArg3;
    case 61: return mirrArgs;
    case 62: return TransArgs21;
    case 29: return indexArgs;
    case 48: return stringArgs;
    // DOLLAR in both its rows, OR, NOT, DAY, MONTH, YEAR, the second LOG and SUMPRODUCT get a
    // handler that changes nothing, which a caller can tell from the null of the default case.
    case 13: case 204: case 37: case 38: case 67: case 68: case 69: case 109: case 228: return noChange;
    default: return nullptr;
  }
}

}  // namespace

// Repeats the Excel 5 search without its side effects: the globals stay untouched and destSS is
// not consulted. The bound 355 has to match the Excel 5 bound in KvToXLSFunc, or the two would
// disagree. Operators are not covered.
bool XlsKnowsFunction(const char* name) {
  for (const XlsSameMeaningRow& same : XlsSameMeaning)
    if (std::strcmp(same.name, name) == 0) return true;
  // A row of the suite's name, or of it with an "X" before it (XDSUM is Excel's DSUM).
  for (int row = 0; row < 355; ++row) {
    const char* f = XlsFuncTable[row].name;
    // Testing for an empty name first keeps placeholder rows from matching an empty argument.
    if (*f && (std::strcmp(f, name) == 0 || (f[0] == 'X' && std::strcmp(f + 1, name) == 0))) return true;
  }
  for (const char* addIn : XlsAddInFn)
    if (std::strcmp(addIn, name) == 0) return true;
  return false;
}

// Returns the operator code, the table row, or 255 for an add-in, and -1 when nothing matches. The
// stages run in a fixed order and the first hit wins, so a same-meaning name takes precedence over
// a table row with the same spelling.
int KvToXLSFunc(const char* name, XlsFuncFound* found) {
  *found = XlsFuncFound{};
  for (int code = 0; code < 20; ++code)
    if (*XlsOperators[code] && std::strcmp(XlsOperators[code], name) == 0) {
      found->kind = XLSF_OPERATOR;
      // Stores the number in found and returns it in one step, so the two cannot differ.
      return found->number = code;
    }
  const bool rev5 = excel5();
  for (const XlsSameMeaningRow& same : XlsSameMeaning)
    if (std::strcmp(same.name, name) == 0) {
      const XlsFuncRow& f = XlsFuncTable[same.row];
      found->kind = XLSF_BUILTIN;
      // The count is also written when the same-meaning row asks for it, even if the Excel
      // function itself has a fixed count. No handler is set on this path, so the arguments are
      // encoded as they stand.
      found->argc = f.variable || same.counted ? -1 : 0;
      if (rev5) XlsAreaClass = f.arrayArea ? 11 : 0;
      return found->number = same.row;
    }
  // Later Excel formats know more functions, and a row past the bound is treated as unknown.
  // AVEDEV in row 269, for example, is found for Excel 5 and with XLSRev4 set, but not with the
  // 261 rows of the oldest format; CONCATENATE in row 336 is found only for Excel 5. Rows from 355
  // on are not found by name at all.
  const int rows = rev5 ? 355 : XLSRev4 ? 332 : 261;
  for (int row = 0; row < rows; ++row) {
    const XlsFuncRow& f = XlsFuncTable[row];
    if (!*f.name) continue;
    const bool exact = std::strcmp(f.name, name) == 0;
    // Only the Excel 5 writer accepts a name lacking the "X". DSUM then finds the XDSUM row but
    // gets no handler, whereas XDSUM itself is an exact match and may get one.
    const bool shortened = rev5 && !exact && f.name[0] == 'X' && std::strcmp(f.name + 1, name) == 0;
    if (!exact && !shortened) continue;
    found->kind = XLSF_BUILTIN;
    found->argc = f.variable ? -1 : 0;
    found->handler = exact ? handlerOf(row) : nullptr;
    found->shortened = !exact;
    if (rev5) XlsAreaClass = f.arrayArea ? 11 : 0;
    return found->number = row;
  }
  if (rev5)
    for (int n = 0; n < XLS_ADDINS; ++n)
      if (std::strcmp(XlsAddInFn[n], name) == 0) {
        // Add-ins are tried last, so a built-in of the same name would win.
        found->kind = XLSF_ADDIN;
        found->argc = -1;
        // Without a sheet list the position is that of the full table; with one it is the place in
        // the list. EDATE has add-in number 15, so it gets 16 without a list and 2 with the list
        // 6, 15. A list that lacks the function leaves the full-table position.
        found->addin = n + 1;
        if (XlsSheetAddIns)
          for (size_t i = 0; i < XlsSheetAddIns->size(); ++i)
            if ((*XlsSheetAddIns)[i] == n) found->addin = int(i) + 1;
        // In Excel's numbering 255 stands for a call to a function outside the built-in set; the
        // table row of that number is empty. Which add-in is meant is told by found->addin alone.
        return found->number = 255;
      }
  // The copy is cut to 31 characters and always terminated. found keeps the XLSF_NONE it was reset
  // to at the start.
  std::snprintf(XlsMissingFunc, sizeof XlsMissingFunc, "%s", name);
  return -1;
}

}  // namespace expo
