// Revision-3 to revision-2 conversion. Lines are read and written in decoded
// form; what revision 2 does not know is dropped, the style attributes that name
// colour and typeface table entries get revision-2 codes, and sheet prefixes go.
#include "rev2.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "afileinfo.h"
#include "exptree.h"
#include "sheetexp.h"
#include "strfl.h"
#include "ssutil.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlt.h"

namespace expo {

namespace {

// Longest physical line that exfputs writes. It must agree with the 70 that ConvertLine puts in
// the header line, because a reader of the output takes a line of exactly that length as one that
// goes on.
constexpr int kOutLength = 70;
constexpr const char* kMagic =
    "22787917558746413702 1000    2 12345678901234567890    3 00000000000000000000\n";
constexpr const char* kSections[3] = {"1.sa", "doc.info", "1.pfa"};

struct DocRef {
  int number;
  std::string path;
};

// What one conversion carries from line to line: the colour and typeface tables that later cells
// index, the corner addresses held back until the end of the sheet, the page setup for the second
// section and the header lines for the third. Tables, corners and current cell must be filled
// before the cells and formulas that use them are converted.
struct State {
  int inLength = 70;
  bool inColours = false, inTypefaces = false, inHeaders = false;
  std::vector<std::string> colours, typefaces, pageFormat;
  std::vector<DocRef> refs;
  std::string bottomRight, openCell, topLeft, current;
  int landscape = 0, width = 8500, height = 11000;
  bool problem = false;
  std::string problemText;
} S;

bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// Reads one line without its newline. Characters past REV2_LINE are read but dropped, so the next
// call still starts on a new line. An empty line returns true, as does a last line without a
// newline; false means the input ended with nothing read.
bool readPhysical(FILE* in, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n')
    if (line.size() < size_t(REV2_LINE)) line += char(c);
  return c != EOF || !line.empty();
}

// Cuts through the first colon, so "A:B3" gives "B3" and "B3" stays as it is.
std::string withoutSheet(const std::string& address) {
  const size_t colon = address.find(':');
  return colon == std::string::npos ? address : address.substr(colon + 1);
}

// The 1-based row and the column of an address; false when it cannot be read.
bool cellOf(const std::string& address, int* row, int* col) {
  RangeRecord r;
  if (!filtPrsCell(withoutSheet(address).c_str(), &r)) return false;
  *row = r.first.row + 1;
  *col = r.first.col;
  return true;
}

std::string columnLetters(int col) {
  char letters[8] = {};
  getCol(col, letters);
  return letters;
}

// The row below the sheet's data; the bottom-right corner moves to it, one column on.
int belowTheData() {
  // Both stay 0 when the corner cannot be read, which makes the new row 1. Each call takes a
  // further row: with the corner in D20 the first call returns 21 and moves it to E21, the second
  // returns 22 and moves it to F22.
  int row = 0, col = 0;
  cellOf(S.bottomRight, &row, &col);
  const int r = row + 1;
  S.bottomRight = columnLetters(col + 1) + std::to_string(r);
  return r;
}

// Returns the bytes written; the callers add these up into the section sizes of the table.
int put(FILE* out, const std::string& text) {
  return int(std::fwrite(text.data(), 1, text.size(), out));
}

// Called twice, first with zeros to hold the place and then over the same bytes with the real
// sizes. The fixed field widths keep each entry at 71 bytes, newline included, so the second pass
// does not run into the sections.
void writeTable(FILE* out, const int sizes[3]) {
  std::fputs(kMagic, out);
  for (int i = 0; i < 3; ++i) std::fprintf(out, "%8d %50s %10d\n", sizes[i], kSections[i], 0);
}

// Only notes the message. convertSheet has OutProblem write it just before the line that raised
// it.
void SignalProblem(const std::string& text) {
  S.problem = true;
  S.problemText = text;
}

// Writes the pending message as a cell in column A, on a new row below the data, and makes that
// cell the open cell. It does nothing without a pending message, and clears the message so it
// appears once.
int OutProblem(FILE* out) {
  if (!S.problem) return 0;
  const int r = belowTheData();
  char head[64];
  std::snprintf(head, sizeof head, "(') A%d: ", r);
  const int n = exfputs(head + std::string(QuickGetStr(27869)) + S.problemText, out);
  S.openCell.assign(1, 'A');
  S.openCell += std::to_string(r);
  S.problem = false;
  S.problemText.clear();
  return n;
}

// True means the line is used up and must not reach the sheet section. The three values are kept
// for writeDocInfo; lines starting with SETUP are dropped without keeping anything.
bool ConvertDocInfoLine(const std::string& line) {
  int v = 0;
  if (std::sscanf(line.c_str(), "Landscape: %d", &v) == 1) S.landscape = v;
  else if (std::sscanf(line.c_str(), "Page Width: %d", &v) == 1) S.width = v;
  else if (std::sscanf(line.c_str(), "Page Height: %d", &v) == 1) S.height = v;
  else return startsWith(line, "SETUP");
  return true;
}

// Collects the lines between the two marker lines, which are not kept themselves. The test for
// being inside the block has to come first: the end marker also begins with "Headers And Footers"
// and would otherwise count as a start.
bool ConvertPFALine(const std::string& line) {
  if (S.inHeaders) {
    if (startsWith(line, "Headers And Footers End")) S.inHeaders = false;
    else S.pageFormat.push_back(line);
    return true;
  }
  if (!startsWith(line, "Headers And Footers")) return false;
  S.inHeaders = true;
  return true;
}

// The colour line's name and six numbers, split from its end.
bool getColorCompr3r2(const std::string& line, int numbers[6]) {
  // Working from the end lets the name hold blanks: "Dark Red 1 0 100 100 50 7" gives 1, 0, 100,
  // 100, 50, 7 and the name is never looked at. Fewer than six words make it fail.
  size_t end = line.size();
  for (int i = 5; i >= 0; --i) {
    while (end > 0 && line[end - 1] == ' ') --end;
    size_t start = end;
    while (start > 0 && line[start - 1] != ' ') --start;
    if (start == end) return false;
    numbers[i] = std::atoi(line.substr(start, end - start).c_str());
    end = start;
  }
  return true;
}

// Rewrites the TF and FG items of the attributes between the first two "|".
void convertAttributes(std::string& line, size_t open) {
  const size_t bar = line.find('|', open);
  if (bar == std::string::npos) return;
  line[bar] = ',';
  const size_t end = line.find('|', bar + 1);
  if (end == std::string::npos) return;
  size_t item = bar + 1;
  while (item < end) {
    size_t stop = line.find(',', item);
    if (stop == std::string::npos || stop > end) stop = end;
    const std::string text = line.substr(item, stop - item);
    const char* code = nullptr;
    if (text.size() > 2 && startsWith(text, "TF") && std::isdigit(static_cast<unsigned char>(text[2])))
      code = R3ToR2TypefaceCode(std::atoi(text.c_str() + 2));
    else if (text.size() > 2 && startsWith(text, "FG") && std::isdigit(static_cast<unsigned char>(text[2])))
      code = R3ToR2ColorCode(std::atoi(text.c_str() + 2));
    if (code) {
      // The code overwrites the item in place and blanks fill the rest, so "TF12" with code "S  "
      // becomes "S" and three blanks. The line keeps its length, which keeps stop and end valid
      // for the next items.
      const size_t n = std::min(std::strlen(code), stop - item);
      line.replace(item, n, code, n);
      for (size_t i = item + n; i < stop; ++i) line[i] = ' ';
    }
    item = stop + 1;
  }
}

// The stripped text is a local string that ends with this call, so the node gets what KeepText
// returns and not a pointer into it.
void removePrefixes(uint16_t node) {
  FNode& n = getnodeP(node);
  const std::string text = RemovePlanarRefsFromString(n.text);
  if (text != n.text) n.text = KeepText(text);
}

bool isRegression(const char* name) {
  return !std::strcmp(name, "TREND") || !std::strcmp(name, "GROWTH") || !std::strcmp(name, "LINEARFIT") ||
         !std::strcmp(name, "LOGFIT");
}

// The tree walk hands its callback nothing but the node, so the count comes back through this
// variable and the cell's address goes in through S.current.
int regressionCalls = 0;
void addCellArgument(uint16_t node) {
  if (!isRegression(getnodeP(node).text)) return;
  if (InsertNewArg(node, TK_OPERAND, KeepText(S.current), 1)) ++regressionCalls;
}

// Expects the line as convertCell leaves it, with its semicolon at the given position: a value,
// two blanks, then the formula. It returns true on every path, so a formula that gives no tree
// still goes out, with its value and sign already adjusted.
bool convertFormula(std::string& line, size_t semicolon) {
  const size_t blanks = line.find("  ", semicolon + 1);
  if (blanks == std::string::npos) return true;  // no formula text on the line
  const size_t value = semicolon + 1;
  const size_t first = line.find_first_not_of(' ', value);
  // A value that does not start like a number is overwritten with zeros, apart from the first
  // position after the semicolon: "; ERR  =C1" becomes "; 000  =C1".
  if (first < blanks && !std::isdigit(static_cast<unsigned char>(line[first])) && line[first] != '-' &&
      line[first] != '.' && line[first] != '+')
    for (size_t i = value + 1; i < blanks; ++i) line[i] = '0';
  size_t formula = blanks + 2;
  // The leading sign becomes "+" and is then skipped, so the tree is built from the text behind it
  // and the sign survives in the part of the line that is put back in front of the printed tree.
  if (formula < line.size() && line[formula] == '=') line[formula] = '+';
  if (formula < line.size() && line[formula] == '+') ++formula;
  const uint16_t root = KvBuildTree(line.c_str() + formula);
  if (!root) return true;
  ExecOnNodeType(root, TK_OPERAND, removePrefixes);
  // Reset for each formula, since the count outlives the call and a leftover would move the next
  // formula too.
  regressionCalls = 0;
  ExecOnNodeType(root, TK_CALL, addCellArgument);
  char printed[OUTSTR_SIZE * 2];
  printed[KvPrintTree(root, printed)] = 0;
  line = line.substr(0, formula) + printed;
  if (!regressionCalls) return true;
  // The formula now has its own cell as an argument, so it moves to a free row: "(F2) B3;5  +..."
  // becomes "(F2) A21;5  +..." when the data ended in row 20. The message that follows takes row
  // 22, as OutProblem asks for another row.
  const int r = belowTheData();
  const size_t close = line.find(')');
  const size_t semi = close == std::string::npos ? close : line.find(';', close);
  if (semi == std::string::npos) EXIT_Errno(27887, nullptr);
  line = line.substr(0, close + 1) + " A" + std::to_string(r) + line.substr(semi);
  char text[400];
  std::snprintf(text, sizeof text, XLT("Regression function at %s moved to A%d to avoid circular reference."),
                S.current.c_str(), r);
  SignalProblem(text);
  return true;
}

// Returns false only for a cell past the first sheet, which drops the line. A line whose address
// cannot be found or read is passed on, with its attributes already converted.
bool convertCell(std::string& line) {
  const size_t open = line.find('(');
  if (open + 2 < line.size() && line.compare(open + 1, 2, "DN") == 0) line.replace(open + 1, 2, "Gf");
  convertAttributes(line, open);
  const size_t close = line.find(')', open);
  if (close == std::string::npos) return true;
  size_t start = close + 1;
  if (start < line.size() && line[start] == ' ') ++start;
  const size_t sep = line.find_first_of(":;", start);
  if (sep == std::string::npos) return true;
  // A prefix that ends in ":" is read by the cell reader, so the address runs to
  // the separator that follows the column letters and row.
  size_t end = sep;
  std::string address = line.substr(start, end - start);
  RangeRecord r;
  // For "A:B3;" the first separator is the colon of the prefix; when "A" alone is no cell, the
  // address is extended to the semicolon. For "B3:" the address is complete and the colon is the
  // separator.
  if (line[sep] == ':' && !filtPrsCell(address.c_str(), &r)) {
    end = line.find_first_of(":;", sep + 1);
    if (end == std::string::npos) return true;
    address = line.substr(start, end - start);
  }
  if (!filtPrsCell(address.c_str(), &r)) return true;
  if (r.first.sheet > 0) return false;
  const std::string plain = RemovePlanarRefsFromString(address);
  line.replace(start, end - start, plain);
  // Must be set before convertFormula runs, which uses it as the added argument and in the
  // message.
  S.current = plain;
  // Removing the prefix may have shortened the line, so the separator's position is worked out
  // again. After a colon there is no formula to convert.
  const size_t at = start + plain.size();
  return line[at] == ':' || convertFormula(line, at);
}

int convertSheet(FILE* in, FILE* out) {
  int bytes = 0;
  std::string raw;
  std::vector<char> decoded(601);
  while (exfgets(raw, in)) {
    NormalizeIn(raw.c_str(), decoded.data(), 600, nullptr);
    std::string line = decoded.data();
    if (line.size() > size_t(REV2_LINE)) line.resize(REV2_LINE);
    if (!ConvertLine(line)) continue;
    // The message line goes out ahead of the line that raised it. Nothing stays pending after the
    // loop, because such a line is always written.
    bytes += OutProblem(out);
    bytes += exfputs(line, out);
  }
  // ConvertLine held these three lines back because messages and moved formulas can still change
  // the open cell and the bottom-right corner, so their final values are known only here.
  char tail[100];
  std::snprintf(tail, sizeof tail, "Open Cell: %50s", withoutSheet(S.openCell).c_str());
  bytes += exfputs(tail, out);
  std::snprintf(tail, sizeof tail, "Bottom Right Corner %20s", withoutSheet(S.bottomRight).c_str());
  bytes += exfputs(tail, out);
  std::snprintf(tail, sizeof tail, "Top Left: %50s", withoutSheet(S.topLeft).c_str());
  bytes += exfputs(tail, out);
  return bytes;
}

// Only the landscape flag and the page size come from the document, with 0, 8500 and 11000 when it
// names none; the other settings are fixed.
int writeDocInfo(FILE* out) {
  int bytes = 0;
  for (const DocRef& d : S.refs) bytes += std::fprintf(out, "Doc Reference %5d:%s\n", d.number, d.path.c_str());
  bytes += std::fprintf(out,
                        "SETUP_MAGIC:%1d\nSETUP_LANDSCAPE:%1d\nSETUP_ODD:%1d\nSETUP_EVEN_ORG:%1d\nSETUP_P1_ORG:%1d\n"
                        "SETUP_TOP_OFS:%2d\nSETUP_LEFT_OFS:%2d\nSETUP_NUMBER:%3d\nSETUP_CLASS:%s\nSETUP_WIDTH:%5d\n"
                        "SETUP_HEIGHT:%5d\n",
                        1, S.landscape, 0, 0, 0, 0, 0, 70, "Printer", S.width, S.height);
  return bytes;
}

// Lines that start with a blank are pieces of one run: they lose the blank and are joined, and the
// newline comes only when the run ends. " ab", " cd", "x" are written as "abcd" and "x" on two
// lines.
int writePFA(FILE* out) {
  int bytes = 0;
  bool inRun = false;
  for (const std::string& l : S.pageFormat) {
    if (!l.empty() && l[0] == ' ') {
      bytes += put(out, l.substr(1));
      inRun = true;
      continue;
    }
    if (inRun) bytes += put(out, "\n");
    inRun = false;
    bytes += put(out, l + "\n");
  }
  if (inRun) bytes += put(out, "\n");
  S.pageFormat.clear();
  return bytes;
}

}  // namespace

// Without this a second conversion would index the tables of the first and repeat its document
// references.
void ResetRev2() { S = State{}; }

// Joins a logical line from its physical ones. A line of exactly the input length goes on in the
// next, whose leading blank is dropped; an empty line after a full one ends it. A full line
// followed by the end of input, or by a line without the blank, returns false, which also ends
// convertSheet's loop.
bool exfgets(std::string& line, FILE* in) {
  if (!readPhysical(in, line)) return false;
  double rev = 0;
  int length = 0;
  // Set before the joining loop, so the length a header line announces already applies to that
  // header line.
  if (std::sscanf(line.c_str(), "Spreadsheet Dump Rev %lf Line Length %d", &rev, &length) == 2 && length > 0)
    S.inLength = length;
  size_t last = line.size();
  std::string next;
  while (int(last) == S.inLength) {
    if (!readPhysical(in, next)) return false;
    if (next.empty()) break;
    if (next[0] != ' ') return false;
    line += next.substr(1);
    last = next.size();
  }
  if (line.size() > size_t(REV2_LINE)) line.resize(REV2_LINE);
  return true;
}

// The first piece holds 70 characters and later ones 69 behind a blank, so 150 characters give
// pieces of 70, 69 and 11.
int exfputs(const std::string& line, FILE* out) {
  int bytes = put(out, line.substr(0, kOutLength) + "\n");
  size_t last = std::min(line.size(), size_t(kOutLength));
  for (size_t at = kOutLength; at < line.size(); at += kOutLength - 1) {
    const std::string piece = line.substr(at, kOutLength - 1);
    bytes += put(out, " " + piece + "\n");
    last = piece.size() + 1;
  }
  // A full last line would look as if it went on, so an empty line marks the end: 70 or 139
  // characters need it, 71 do not.
  if (last == size_t(kOutLength)) bytes += put(out, "\n");
  return bytes;
}

// The number is the entry's position in the typeface table, from 0. A number outside the table or
// an unlisted family gives three blanks, which blanks the attribute.
const char* R3ToR2TypefaceCode(int n) {
  if (n < 0 || n >= int(S.typefaces.size())) return "   ";
  static const char* const families[][2] = {
      {"Times", "S  "},      {"Bookman", "OC "},          {"New Century Schoolbook", "EL "},
      {"Zapf Chancery", "OB "}, {"Palatino", "OA "},      {"Courier", "M  "},
      {"Helvetica Narrow", "OT "}, {"Helvetica", "SS "},  {"Avant Garde", "GO "},
      {"Symbol", "SY "},     {"Zapf Dingbats", "SY2"},
  };
  // The first prefix that fits wins, so "Helvetica Narrow" has to stand before "Helvetica" in the
  // list.
  for (const auto& f : families)
    if (startsWith(S.typefaces[size_t(n)], f[0])) return f[1];
  return "   ";
}

const char* RGBToR2Color(int r, int g, int b) {
  // A pair's average plus one exceeds both components only when they are equal, so the mixed codes
  // are reached only on a tie for the highest. 200, 200, 0 gives rg 201 and "OR"; 200, 199, 0
  // gives rg 200, which equals r, and "R ".
  const int s = r + g + b, rg = (r + g) / 2 + 1, rb = (r + b) / 2 + 1, gb = (g + b) / 2 + 1;
  const int m = std::max({r, g, b, rg, rb, gb});
  if (s <= 47) return "BK";
  if (std::abs(r - g) <= 31 && std::abs(g - b) <= 31) return "DG";
  // The sum separates dark from bright: 128, 0, 0 gives "DR" and 200, 0, 0 gives "R ".
  if (m == r) return s <= 191 ? "DR" : "R ";
  if (m == g) return s <= 191 ? "O " : "G ";
  if (m == b) return s <= 191 ? "DB" : "B ";
  if (m == rg) return "OR";
  if (m == rb) return "P ";
  return "G ";
}

// Uses the second to fifth of the entry's six numbers. A number outside the table or an entry that
// cannot be split gives two blanks.
const char* R3ToR2ColorCode(int n) {
  int v[6];
  if (n < 0 || n >= int(S.colours.size()) || !getColorCompr3r2(S.colours[size_t(n)], v)) return "  ";
  int r, g, b;
  CMYKtoRGB(v[1], v[2], v[3], v[4], &r, &g, &b);
  return RGBToR2Color(r, g, b);
}

// Strips each corner of a range by itself, so "A:B1..A:C5" becomes "B1..C5". Text that does not
// parse as a cell with a sheet comes back unchanged, which lets removePrefixes pass every operand
// through here.
std::string RemovePlanarRefsFromString(const std::string& text) {
  RangeRecord r;
  auto strip = [](const std::string& corner) {
    RangeRecord c;
    if (!filtPrsCell(corner.c_str(), &c) || c.first.sheet == -1) return corner;
    const size_t end = corner.find_first_of(":!");
    return end == std::string::npos ? corner : corner.substr(end + 1);
  };
  if (filtPrsRange(text.c_str(), &r)) {
    const size_t dots = text.find("..");
    if (dots != std::string::npos) return strip(text.substr(0, dots)) + ".." + strip(text.substr(dots + 2));
  }
  return strip(text);
}

// Returns whether the line, possibly rewritten, goes into the sheet section. The order matters:
// table ends are tested first, then the lines inside a table are stored before any other test can
// take them for something else. The assignments inside the returns switch the table on or off and
// yield false, so the marker lines are dropped.
bool ConvertLine(std::string& line) {
  if (startsWith(line, "END COLORMAP")) return S.inColours = false;
  if (startsWith(line, "END TYPEFACE TABLE")) return S.inTypefaces = false;
  if (S.inColours) return S.colours.push_back(line), false;
  if (S.inTypefaces) return S.typefaces.push_back(line), false;
  if (startsWith(line, "COLORMAP")) return !(S.inColours = true);
  if (startsWith(line, "TYPEFACE TABLE")) return !(S.inTypefaces = true);
  if (line.empty() || startsWith(line, "Row Heights: ")) return false;
  if (ConvertDocInfoLine(line) || ConvertPFALine(line)) return false;
  double rev = 0;
  int length = 0;
  // The header is replaced whole, since the output has its own revision and line length; 2.1
  // prints as 2.10.
  if (std::sscanf(line.c_str(), "Spreadsheet Dump Rev %lf Line Length %d", &rev, &length) >= 1) {
    char text[80];
    std::snprintf(text, sizeof text, "Spreadsheet Dump Rev %2.2lf Line Length %d", 2.1, 70);
    line = text;
    return true;
  }
  char address[64];
  if (std::sscanf(line.c_str(), "Bottom Right Corner %19s", address) == 1) return S.bottomRight = address, false;
  if (std::sscanf(line.c_str(), "Open Cell: %19s", address) == 1) return S.openCell = address, false;
  if (std::sscanf(line.c_str(), "Top Left: %19s", address) == 1) return S.topLeft = address, false;
  std::vector<char> path(1025);
  int number = 0;
  // The reference is kept for the second section and its line still goes into the sheet. The
  // buffer holds the 1024 characters of the limit and the terminator; without a DocId the number
  // is 0.
  if (std::sscanf(line.c_str(), "Shadow Name, Spreadsheet: ~%1024[^~]~ DocId: %d", path.data(), &number) >= 1) {
    S.refs.push_back({number, path.data()});
    return true;
  }
  if (line.find('(') == std::string::npos) return true;
  return convertCell(line);
}

void Rev3ToRev2(const char* document, const char* target) {
  ResetRev2();
  FILE* in = std::fopen(document, "r");
  if (!in) EXIT_Errno(28679, std::strerror(errno));
  FILE* out = OpenTarget(target);
  int sizes[3] = {0, 0, 0};
  writeTable(out, sizes);
  std::string line;
  // Skips the input's first line and the table entries after it, recognised by their leading
  // number. The line that ends the loop already belongs to the sheet, so the file is set back to
  // the end of the last entry for convertSheet to read it.
  if (readPhysical(in, line)) {
    char name[64];
    long pos = std::ftell(in);
    int a = 0, b = 0;
    while (readPhysical(in, line) && std::sscanf(line.c_str(), "%8d %50s %10d", &a, name, &b) >= 1)
      pos = std::ftell(in);
    std::fseek(in, pos, SEEK_SET);
  }
  // The sections follow each other in table order, and the sheet must come first because reading
  // it collects what the other two write.
  sizes[0] = convertSheet(in, out);
  sizes[1] = writeDocInfo(out);
  sizes[2] = writePFA(out);
  std::fclose(in);
  std::rewind(out);
  writeTable(out, sizes);
  CloseTarget(out);
  EXIT_Errno(0, nullptr);
}

}  // namespace expo
