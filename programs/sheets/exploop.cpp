// The older conversion loop of sheetexp: every logical line of the dump is either
// a cell line or a document record. Records set the loop's settings, which reach the
// writer once, in the settings block written just before the first cell; cell lines
// go to the writer of the target at once. Every table filled from the dump is
// bounded, so no dump can make the loop grow without limit or write out of bounds.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exploop.h"
#include "expnum.h"
#include "imputil.h"
#include "sheetexp.h"
#include "strfl.h"
#include "lotwrite.h"
#include "sylkwrite.h"
#include "wk3write.h"
#include "xlsform.h"
#include "xlswrite.h"
#include "xlt.h"

namespace expo {

namespace {

ExportLoop* L = nullptr;
ExportLoop lastRun;

bool isWk(int32_t d) { return d == DEST_WK1 || d == DEST_WK3 || d == DEST_XLS; }

bool startsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// A two-pass target reads every line twice: each is reported in the first pass.
void report(int code) {
  if (!L->secondPass) Ermsg(QuickGetStr(code), linecount, L->lastRowRead, L->lastColRead);
}

// A style word of a default-style record into its style code.
int styleCodeOf(const char* word) {
  ExpStyle s;
  const char* end = nullptr;
  return filtParseStyle(word, &end, &s);
}

// A range, else a cell; false when it is neither.
bool rangeOrCell(const char* text, RangeRecord* r) { return filtPrsRange(text, r) || filtPrsCell(text, r); }

int sheetOf(const RangeCorner& c) { return c.sheet < 0 ? 0 : c.sheet; }

// SYLK, DIF, the Lotus WK1 and the older Excel worksheets hold the first sheet alone.
bool oneSheet() { return destSS == DEST_SYLK || destSS == DEST_DIF || destSS == DEST_WK1 || destSS == DEST_XLS; }

// SYLK, DIF, the Lotus WK1 and the older Excel worksheets hold one sheet: a cell of
// any later sheet is left out, and named as every line left out is.
void reportLaterSheet(const std::string& cell) {
  if (L->secondPass) return;
  char text[400];
  std::snprintf(text, sizeof text, QuickGetStr(28703), cell.c_str());
  Ermsg(text, linecount, L->lastRowRead, L->lastColRead);
}

void settingsBlock() {
  if (L->settingsWritten) return;
  L->settingsWritten = true;
  if (destSS == DEST_DIF) DIFdata();
  if (destSS == DEST_WK1) {
    LotSettings s;
    s.extent = L->extent;
    s.calcMode = L->calcMode;
    s.calcOrder = L->calcOrder;
    s.iterations = L->iterations;
    s.numberStyle = L->defaultNumberStyle;
    s.labelStyle = L->defaultLabelStyle;
    s.columnWidth = L->DefColW[0] > 0 ? L->DefColW[0] : 9;
    s.cursorCol = L->openCol;
    s.cursorRow = L->openRow;
    s.screenCols = L->windowCols;
    s.screenRows = L->windowRows;
    s.leftCol = L->topLeftCol;
    s.topRow = L->topLeftRow;
    s.widths = &L->ColWids[0];
    s.visible = &L->VisCols[0];
    s.protect = L->protectionUsed;
    LOTWriteNonCellInfo(EXname.c_str(), s);
  }
  if (destSS == DEST_WK3) {
    Wk3Settings s;
    s.extent = L->extent;
    s.calcMode = L->calcMode;
    s.calcOrder = L->calcOrder;
    s.iterations = L->iterations;
    s.windowWidth = L->windowCols;
    s.windowRows = L->windowRows;
    s.openCol = L->openCol;
    s.openRow = L->openRow;
    s.leftCol = L->topLeftCol;
    s.topRow = L->topLeftRow;
    s.defColW = L->DefColW;
    s.colWids = L->ColWids;
    s.visCols = L->VisCols;
    WK3WriteNonCellInfo(EXname.c_str(), s);
  }
  if (destSS == DEST_XLS) {
    if (!L->secondPass) XlsPass1Init(L->defaultNumberStyle, L->defaultLabelStyle);
    else XlsWriteNonCellInfo(*L);
  }
  if (destSS == DEST_SYLK)
    SYdefform(L->defaultNumberStyle, L->defaultLabelStyle, L->DefColW[0], L->lastStyleAlign, L->lastStyleAttrs);
}

void colourEntry(std::string line) {
  if (int(L->colours.size()) >= kColours) return;
  if (!line.empty() && line.back() == ' ') line.pop_back();
  long fields[6] = {};
  // From the end: flag, K, Y, M, C, then the 31-bit number; the rest is the name.
  for (int i = 5; i >= 0; --i) {
    const size_t blank = line.rfind(' ');
    const std::string word = blank == std::string::npos ? line : line.substr(blank + 1);
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end) break;
    fields[i] = v;
    line = blank == std::string::npos ? "" : line.substr(0, blank);
  }
  ColourEntry e;
  e.value = uint32_t(fields[0]) & 0x7FFFFFFF;
  e.c = uint8_t(fields[1]);
  e.m = uint8_t(fields[2]);
  e.y = uint8_t(fields[3]);
  e.k = uint8_t(fields[4]);
  e.flag = uint8_t(fields[5] & 1);
  e.name = line;
  L->colours.push_back(e);
}

// Pairs "column:width " (or "row:height ") after the prefix, at most ten.
void widthPairs(const std::string& line, size_t prefix, int keyWidth, bool rows) {
  if (destSS != DEST_XLS) settingsBlock();
  if (L->view == -2) return;
  const char* p = line.c_str() + prefix;
  for (int pair = 0; pair < 10; ++pair) {
    while (*p == ' ') ++p;
    const char* colon = std::strchr(p, ':');
    if (!colon || colon == p || colon - p > keyWidth) return;
    const std::string key(p, size_t(colon - p));
    char* end = nullptr;
    const long value = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1) return;
    p = end;
    RangeRecord r;
    if (rows) {
      if (!filtPrsRows(key.c_str(), &r)) continue;
      if (destSS == DEST_XLS && L->view == -1 && int(L->RowHeights.size()) < kRows)
        L->RowHeights.push_back(ColWidth{r.first.row, int(value)});
    } else {
      if (!filtPrsCols(key.c_str(), &r)) continue;
      if (destSS == DEST_SYLK && L->view == -1) SYcolW(r.first.col, r.last.col, int(value));
      if (isWk(destSS) && L->view >= 0 && int(L->ColWids[L->view].size()) < kColumns)
        L->ColWids[L->view].push_back(ColWidth{r.first.col, int(value)});
    }
  }
}

void appendVisibleColumns(const RangeRecord& r, bool firstOnly) {
  std::vector<int>& cols = L->VisCols[L->view];
  const int last = firstOnly ? r.first.col : r.last.col;
  for (int c = r.first.col; c <= last && int(cols.size()) < kColumns; ++c) cols.push_back(c);
}

void appendVisibleRows(const RangeRecord& r, bool firstOnly) {
  const int last = firstOnly ? r.first.row : r.last.row;
  for (int row = r.first.row; row <= last && int(L->VisRows.size()) < kRows; ++row) L->VisRows.push_back(row);
}

void symbolsRecord(const std::string& line) {
  std::vector<char> currency(line.size() + 1), second(line.size() + 1), attrs(line.size() + 1);
  int n[10] = {};
  const int got = std::sscanf(line.c_str(), "Symbols -%[^-]- -%[^-]- %d %d %d %d %d %d %d %d %d %d %s", currency.data(),
                              second.data(), &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9],
                              attrs.data());
  if (got != 13) return;
  Symbols.currency = currency.data();
  Symbols.decimal = char(n[2]);
  Symbols.thousands = char(n[3]);
  // The spreadsheet's placement code: 0 puts the currency symbol first.
  Symbols.currencyLeading = n[4] == 0 ? 1 : 0;
  int wrap = 3;
  L->defaultAttrs = AttrWordFromKeywords(attrs.data(), &L->defaultColour, &wrap);
  L->defaultAttrs = (L->defaultAttrs & ~SS_font_size_bits) | ((uint32_t(n[5]) & 0x1F) << 19);
  L->labelAlign = n[8] * 16;
  L->numberAlign = n[9] * 16;
  if (destSS == DEST_XLS) KvToXLSSymbols(L->labelAlign, L->numberAlign);
}

// The document records, in the order they are tried.
void documentRecord(const std::string& line) {
  const char* s = line.c_str();
  int number = 0;
  if (std::sscanf(s, "Formula: %d", &number) == 1) {
    if (number == 0) {
      report(27886);
      return;
    }
    const bool twoPass = destSS == DEST_XLS || destSS == DEST_WK3;
    if (!twoPass || L->secondPass) PutShForm(number, L->lastFormula.c_str(), L->lastFormulaCell);
    return;
  }
  if (L->secondPass && (destSS == DEST_XLS || destSS == DEST_WK3)) return;
  if (ObjectLeftOut(line, linecount)) return;
  char name[61], coord[21];
  if (std::sscanf(s, "Named Range, Name: .%60[^.]. Coordinate: %20s", name, coord) == 2) {
    RangeRecord r;
    if (!rangeOrCell(coord, &r)) {
      report(27881);
      return;
    }
    if (oneSheet() && (sheetOf(r.first) != 0 || sheetOf(r.last) != 0)) {
      // Written as the target's name, or as its reference, it would name cells of the
      // first sheet: the name is left out, and each formula that uses it keeps its value.
      if (!L->secondPass) {
        char text[400];
        std::snprintf(text, sizeof text, QuickGetStr(28704), name);
        Ermsg(text, linecount, L->lastRowRead, L->lastColRead);
      }
      for (char* p = name; *p; ++p) *p = char(std::toupper((unsigned char)*p));
      LaterSheetNames.push_back(name);
      return;
    }
    if (destSS == DEST_SYLK) SYdumprange(name, r);
    // A name stands for the same cells wherever a formula uses it.
    MakeAbs(&r);
    if (isWk(destSS)) {
      for (char* p = name; *p; ++p) *p = char(std::toupper((unsigned char)*p));
      AddToNameList(name, r);
    }
    return;
  }
  {
    std::vector<char> sheet(std::max<size_t>(line.size(), 1024) + 1);  // the scan takes up to 1024
    char alias[61];
    int doc = 0, ext = 0;
    if (std::sscanf(s, "Shadow Name, Spreadsheet: ~%1024[^~]~ DocId: %d Name: .%60[^.]. Alias: .%60[^.]. "
                       "Coordinate: %20s UseExtAttrs: %d",
                    sheet.data(), &doc, name, alias, coord, &ext) == 6) {
      RangeRecord r;
      if (!rangeOrCell(coord, &r)) report(27881);
      else if (destSS == DEST_SYLK) SYextrange(sheet.data(), name, alias, r);
      return;
    }
  }
  if (startsWith(line, "Date Numbers Standard")) {
    L->dateStandard = true;
    return;
  }
  if (startsWith(line, "COLORMAP")) {
    L->inColourMap = true;
    return;
  }
  if (startsWith(line, "TYPEFACE TABLE")) {
    L->inTypefaces = true;
    return;
  }
  char word[64];
  if (std::sscanf(s, "Default Label Style %3s", word) == 1) {
    L->defaultLabelStyle = styleCodeOf(word);
    return;
  }
  if (std::sscanf(s, "Default Number Style %6s", word) == 1) {
    L->defaultNumberStyle = styleCodeOf(word);
    return;
  }
  if (std::sscanf(s, "Default Column Width %d", &number) == 1 ||
      std::sscanf(s, "View Default Column Width %d", &number) == 1) {
    if (L->view == -1) L->DefColW[0] = number;
    else if (L->view >= 0) L->DefColW[L->view] = number;
    return;
  }
  if (std::sscanf(s, "Bottom Right Corner %20s", coord) == 1) {
    RangeRecord r;
    if (!filtPrsCell(coord, &r)) return;
    L->extent = RangeRecord{};
    L->extent.last.col = r.first.col;
    L->extent.last.row = r.first.row;
    L->extent.last.sheet = int16_t(sheetOf(r.first));
    if (destSS == DEST_DIF) DIFputExtent(L->extent);
    if (destSS == DEST_SYLK) SYputExtent(L->extent);
    return;
  }
  double revision = 0;
  if (std::sscanf(s, "Spreadsheet Dump Rev %lf Line Length %d", &revision, &number) == 2) {
    if (number > 0) L->lineLength = number;
    if (revision == 3.11) L->view = 0;
    return;
  }
  if (std::sscanf(s, "Calculation Style %3s", word) == 1) {
    if (isWk(destSS)) {
      L->calcOrder = word[0];
      L->iterations = std::atoi(word + 1);
    }
    return;
  }
  if (line == "Calculation Automatic") {
    if (destSS == DEST_WK1) L->calcMode = 255;
    else if (isWk(destSS)) L->calcMode = 1;
    return;
  }
  if (line == "Calculation On Command") {
    if (isWk(destSS)) L->calcMode = 0;
    return;
  }
  std::vector<char> text(line.size() + 1);
  if (std::sscanf(s, "Columns Visible: %s", text.data()) == 1 ||
      std::sscanf(s, "View Columns Visible: %s", text.data()) == 1) {
    RangeRecord r;
    if (isWk(destSS) && L->view >= 0 && filtPrsCols(text.data(), &r)) appendVisibleColumns(r, false);
    return;
  }
  if (std::sscanf(s, "Rows Visible: %s", text.data()) == 1 || std::sscanf(s, "View Rows Visible: %s", text.data()) == 1) {
    RangeRecord r;
    if (destSS == DEST_XLS && L->view == -1 && filtPrsRows(text.data(), &r)) appendVisibleRows(r, false);
    return;
  }
  char view[31];
  if (std::sscanf(s, "View, Name: ~%30[^~]~", view) == 1) {
    if (std::strcmp(view, XLT("Current")) == 0) L->view = -1;
    return;
  }
  if (std::sscanf(s, "End View, Name: ~%30[^~]~", view) == 1) {
    L->view = -2;
    return;
  }
  if (std::sscanf(s, "View Start, Name: ~%30[^~]~", view) == 1) {
    RangeRecord r;
    if (filtPrsSheetView(view, &r)) L->view = r.first.sheet;
    return;
  }
  if (std::sscanf(s, "View End, Name: ~%30[^~]~", view) == 1) {
    L->view = -2;
    return;
  }
  if (startsWith(line, "Symbols -")) {
    symbolsRecord(line);
    return;
  }
  if (std::sscanf(s, "Window Width: %d", &number) == 1) {
    if (destSS == DEST_WK1) L->windowCols = number / 1400 + 1;
    else if (destSS == DEST_WK3) L->windowCols = number / 140 + 1;
    return;
  }
  if (std::sscanf(s, "Window Height: %d", &number) == 1) {
    if (destSS == DEST_WK1 || destSS == DEST_WK3) L->windowRows = number / 260;
    return;
  }
  char cell[51];
  if (std::sscanf(s, "Top Left: %50s", cell) == 1) {
    RangeRecord r;
    if (isWk(destSS) && filtPrsCell(cell, &r)) L->topLeftRow = r.first.row, L->topLeftCol = r.first.col;
    return;
  }
  if (std::sscanf(s, "Open Cell: %50s", cell) == 1) {
    RangeRecord r;
    if (isWk(destSS) && filtPrsCell(cell, &r)) L->openRow = r.first.row, L->openCol = r.first.col;
    return;
  }
  if (std::sscanf(s, "Left Margin: %d", &number) == 1) return void(L->leftMargin = number);
  if (std::sscanf(s, "Right Margin: %d", &number) == 1) return void(L->rightMargin = number);
  if (std::sscanf(s, "Top Margin: %d", &number) == 1) return void(L->topMargin = number);
  if (std::sscanf(s, "Bottom Margin: %d", &number) == 1) return void(L->bottomMargin = number);
  if (std::sscanf(s, "Landscape: %d", &number) == 1) return void(L->landscape = number);
  if (std::sscanf(s, "View Title Column: %s", text.data()) == 1) {
    RangeRecord r;
    if (isWk(destSS) && L->view >= 0 && filtPrsCols(text.data(), &r)) appendVisibleColumns(r, true);
    return;
  }
  if (std::sscanf(s, "View Title Row: %s", text.data()) == 1) {
    RangeRecord r;
    if (destSS == DEST_XLS && L->view == 0 && filtPrsRows(text.data(), &r)) appendVisibleRows(r, true);
    return;
  }
  if (startsWith(line, "View Column Widths: ")) return widthPairs(line, 20, 3, false);
  if (startsWith(line, "Column Widths: ")) return widthPairs(line, 15, 3, false);
  if (startsWith(line, "View Row Heights: ")) return widthPairs(line, 18, 5, true);
  if (startsWith(line, "Row Heights: ")) return widthPairs(line, 13, 4, true);
}

// ---- cell lines ----------------------------------------------------------------------

// The width of the column: its recorded width on sheet 0, else the default.
int getcolwd(int column) {
  if (destSS == DEST_SYLK) return SYgetcolwd(column);
  for (const ColWidth& w : L->ColWids[0])
    if (w.column == column) return w.width;
  return L->DefColW[0];
}

// The value part of a formula cell: up to the first double blank outside quotes
// (inside, a backslash takes the next character, a quote among them).
std::string formulaValue(const char* value) {
  bool quoted = false;
  for (const char* p = value; *p; ++p) {
    if (quoted && *p == '\\' && p[1]) ++p;
    else if (*p == '"') quoted = !quoted;
    if (!quoted && p[0] == ' ' && p[1] == ' ') return std::string(value, size_t(p - value));
  }
  return value;
}

// A date's serial as the other programs count days: with the leap day of 1900 that
// the dump's serial numbers leave out.
double standardSerial(double N) { return N > 59 && !L->dateStandard ? N + 1 : N; }

// A DIF string item holds no quotes of its own: a quoted value gives its content.
std::string difText(const std::string& T) {
  std::string content;
  if (!T.empty() && T[0] == '"' && getStrVal(T.c_str(), content)) return content;
  return T;
}

// A formula's error result in DIF, which knows only "NA" and "ERROR": the
// evaluator's own errors are the general one. error is its value (ErrorValueOfState).
std::string difError(const std::string& T, const char* error) {
  return error && T != "NA" ? std::string("ERROR") : T;
}

// A formula's last value in one of the evaluator's own errors (division by zero,
// a type error...) is the general error in the Lotus worksheets, which have no
// such kinds.
std::string generalError(const std::string& T, bool formula) {
  return formula && T.compare(0, 4, "ERR#") == 0 ? std::string("ERROR") : T;
}

// A text result comes quoted from the dump, with a backslash before each of its
// own quotes: the field is that text, kept in quotes.
bool asciiQuotedResult(const std::string& value) {
  std::string content;
  const char* end = getStrVal(value.c_str(), content);
  if (!end || *end) return false;
  ASCIIputquoted(content.c_str());
  return true;
}

void layoutStep(int col, int row, int sheet) {
  const int pc = L->prevCol < 0 ? 0 : L->prevCol, pr = L->prevRow < 0 ? 0 : L->prevRow, ps = L->prevSheet;
  const char delimiter = char(AsciiDelimiter);
  if (col > pc || sheet > ps)
    for (int c = pc; c < col; ++c) {
      std::fputc(delimiter, asciiFP);
      if (AsciiLayout == 'C') std::fputc('\n', asciiFP);
    }
  if (row > pr || sheet > ps) {
    if (AsciiLayout == 'R') {
      std::fputc(delimiter, asciiFP);
    } else {
      for (int r = pr; r < row; ++r) std::fputc('\n', asciiFP);
      for (int s = ps; s < sheet; ++s) std::fputc('\n', asciiFP);
    }
    for (int c = 0; c < col; ++c) {
      std::fputc(delimiter, asciiFP);
      if (AsciiLayout == 'C') std::fputc('\n', asciiFP);
    }
  }
}

// The older Excel writer's ROW records: each block of 32 rows is laid out before
// its cells and every row, with cells or without, is filled in when it is done.
void xlsBlockAt(int row) {
  if (row % 32 == 0) XlsRowBlock(std::min(32, std::max(1, L->xlsRows - row)));
}

void xlsEndRow() {
  if (L->xlsRow < 0) return;
  KvToXLSRow(L->xlsRow % 32, L->xlsRow, L->extent.first.col, L->extent.last.col, L->xlsWrap, L->xlsFirstCell, *L);
}

void xlsRowsTo(int row) {
  if (row <= L->xlsRow) return;
  xlsEndRow();
  for (int r = L->xlsRow + 1; r < row; ++r) {
    xlsBlockAt(r);
    KvToXLSRow(r % 32, r, L->extent.first.col, L->extent.last.col, false, XlsGetFP(), *L);
  }
  xlsBlockAt(row);
  L->xlsFirstCell = XlsGetFP();
  L->xlsRow = row;
  L->xlsWrap = false;
}

// Returns true when the line was a cell line (handled or reported), false when it
// is to be read as a document record.
bool cellLine(std::string& line) {
  char* p = line.data();
  // The dump writer puts "P" (protected), "I" (hidden) or "PI" and a blank before a
  // cell's attributes. No target keeps a cell hidden: the cell is written as any
  // other. Any other letters before a style make a cell line that cannot be read.
  bool prot = false;
  size_t letters = 0;
  while (p[letters] >= 'A' && p[letters] <= 'Z') ++letters;
  if (letters > 0 && p[letters] == ' ') {
    const std::string word(p, letters);
    const bool known = word == "P" || word == "I" || word == "PI";
    if (known) {
      prot = word != "I";
      p += letters + 1;
    } else if (letters <= 3 && p[letters + 1] == '(') {
      report(27879);
      return true;
    }
  }
  ExpStyle style;
  bool hasStyle = false;
  if (*p == '(') {
    const char* end = nullptr;
    filtParseStyleKept(p + 1, &end, &style);
    // The style must be closed and followed by a blank before the line can be a
    // cell line; a line that then names no cell is still a cell line reported.
    const bool closed = *end == ')';
    const bool blank = closed && end[1] == ' ';
    if (!closed || !blank) {
      report(closed ? 27884 : 27883);
      return true;
    }
    hasStyle = true;
    p = const_cast<char*>(end) + 2;
    if (style.kind == STYLE_KIND_LABEL && style.align == -1) style.align = 16;
  }
  char* coordinate = p;
  char* sep = nullptr;
  auto separator = [](char c) { return c == ':' || c == ';' || c == '.'; };
  for (int i = 0; i < 7 && coordinate[i]; ++i)
    if (coordinate[i] == '!' || separator(coordinate[i])) {
      sep = coordinate + i;
      break;
    }
  if (!sep) return false;
  const bool sheetMark = *sep == '!';
  if (sheetMark) {
    *sep = ':';
    char* from = sep + 1;
    sep = nullptr;
    for (char* q = from; q < coordinate + 10 && *q; ++q)
      if (separator(*q)) {
        sep = q;
        break;
      }
    if (!sep) {
      report(27887);
      return true;
    }
  }
  const char kindChar = *sep;
  const std::string coordText(coordinate, size_t(sep - coordinate));
  RangeRecord cell;
  if (!filtPrsCell(coordText.c_str(), &cell)) {
    // A line with neither a style nor a sheet mark whose head names no cell is a
    // document record ("Name: ~rate~ ..." of the named expressions), one this
    // program does not use.
    if (coordinate == line.data() && !sheetMark) return false;
    report(27887);
    return true;
  }
  if (sep[1] != ' ') {
    report(27888);
    return true;
  }
  const char* value = sep + 2;
  const bool formula = kindChar != ':';
  const int col = cell.first.col, row = cell.first.row, sheet = sheetOf(cell.first);
  if (formula) {
    // A formula waiting on an error is that error, for every writer (in both passes
    // of the writers that read the dump twice).
    // An empty value is the empty text the import writes so.
    const std::string state = formulaValue(value);
    const char* error = ErrorValueOfState(state.c_str());
    if (error || state.empty()) {
      const std::string resolved = error ? ErrorStateOfFormula(sheet, row, col, state, value + state.size()) : "\"\"";
      const size_t at = size_t(value - line.data());
      line.replace(at, state.size(), resolved);
      value = line.data() + at;
    }
  }
  L->lastRowRead = row + 1;
  L->lastColRead = col + 1;
  if (prot) L->protectionUsed = true;

  settingsBlock();
  if (row + 1 > L->LastR) L->LastR = row + 1;
  if (col + 1 > L->LastC) L->LastC = col + 1;
  if (style.flags == 1) L->rowWrap = true;
  if (hasStyle) {
    L->lastStyleAlign = style.align < 0 ? 0 : style.align;
    L->lastStyleAttrs = style.attrs;
  }
  if (destSS == DEST_WK3 && (sheet >= 256 || col >= 256)) {
    // The worksheet cannot address the cell: reported, never wrapped.
    report(27882);
    return true;
  }
  if (destSS == DEST_WK3 && !L->secondPass) {
    // The first pass collects the column formats of each row.
    const int E1 = hasStyle ? style.style : L->defaultNumberStyle;
    if (sheet != L->prevSheet || row > L->prevRow) {
      WK3FormatRow(L->prevSheet, L->prevRow);
      L->prevCol = 0;
    }
    if (col > L->prevCol + 1) WK3Format(sheet, row, L->prevCol + 1, col - 1, WK3FormatCode(false, L->defaultNumberStyle));
    WK3Format(sheet, row, col, col, WK3FormatCode(prot, E1));
    L->prevCol = col;
    L->prevRow = row;
    L->prevSheet = sheet;
    return true;
  }
  if (oneSheet() && sheet != 0) {
    std::string name = coordText;
    if (sheetMark) name[name.find(':')] = '!';
    reportLaterSheet(name);
  }
  const bool xlsHere = destSS == DEST_XLS;
  int xlsXF = 0;
  if (xlsHere) {
    // The worksheet holds the first sheet; what it cannot address is reported.
    if (sheet != 0) return true;
    if (row >= 16384 || col >= 256) {
      report(27882);
      return true;
    }
    if (!L->secondPass) {
      XLSAddToIXFEQueue(KvToXLSXFStyle(style, prot, *L));
      L->xlsRows = std::max(L->xlsRows, row + 1);
      return true;
    }
    xlsXF = XLSGetFromIXFEQueue();
    xlsRowsTo(row);
    if (style.flags == 1) L->xlsWrap = true;
  }
  if (destSS == DEST_ASCII) layoutStep(col, row, sheet);
  L->prevCol = col;
  L->prevRow = row;
  L->prevSheet = sheet;

  const int S = hasStyle ? style.style : -1;
  const int K = style.kind;
  const int E = S == -1 ? L->defaultNumberStyle : S;
  const int Ek = E & 0x0F00;
  const int align = style.align < 0 ? 0 : style.align;
  const bool difHere = destSS == DEST_DIF && sheet == 0;
  const bool sylkHere = destSS == DEST_SYLK && sheet == 0;
  if (sylkHere && hasStyle) SYoutstyle(S, style.align, style.attrs, style.borders, cell.first);
  const bool lotHere = destSS == DEST_WK1 && sheet == 0;
  if (lotHere && (col >= 256 || row >= 8192)) {
    // The worksheet cannot address the cell: reported, never wrapped.
    report(27882);
    return true;
  }
  if (lotHere) {
    if (S != -1 && (S & 0x0F00) == 0x0800) LOToutcellstyle(L->defaultLabelStyle, prot, L->lotPrefix, align, cell.first);
    LOToutcellstyle(E, prot, L->lotPrefix, align, cell.first);
  }
  const bool wk3Here = destSS == DEST_WK3;
  double lotN = 0;
  int lotKind = 0;
  std::string wk3String;
  bool wk3HasString = false;
  const std::string valueText = formula ? formulaValue(value) : std::string(value);
  bool difWritten = false;
  double xlsN = 0;
  int xlsCode = 0;
  std::string xlsString;
  const XlsArrayEntry* xlsMember = xlsHere ? XLSCellIsInArray(row, col) : nullptr;
  // A text result of the older Excel writer: its content, code 2.
  auto xlsText = [&](const std::string& T) {
    if (T.empty() || T[0] != '"') return false;
    xlsCode = 2;
    getStrVal(valueText.c_str(), xlsString);
    return true;
  };

  const bool textRoute = K == STYLE_KIND_LABEL || (!(int16_t(E) < 0x0800) && E != 0x0B00 && Ek != 0x0900);
  if (textRoute) {
    std::string T;
    if ((Ek == 0x0800 || Ek == 0x0A00) && K != STYLE_KIND_LABEL) {
      if (formula) T = valueText;
      else if (destSS == DEST_ASCII) T = value;
      else copyText(T, value, " ");
    } else if (value[0] == '"') {
      copyText(T, valueText.c_str(), "");
    } else {
      T = valueText;
    }
    // The alignment travels beside the style code: fill is its 0x40.
    if (((E | align) & 0x0070) == 0x0040 && !T.empty()) {
      const int width = getcolwd(col);
      if (width > 0 && width <= 4096) {
        std::string filled;
        while (int(filled.size()) < width) filled += T;
        filled.resize(size_t(width));
        T = filled;
      }
    }
    if (destSS == DEST_ASCII) {
      double N = 0;
      int format = 0, decimals = 0;
      // An error result is the error's value, as the workbooks show it; in quotes,
      // which the readers take the error from as well, so that its "#" is no
      // separator to a reader that guesses one. A date is the serial the other
      // targets write.
      if (const char* error = formula ? ErrorValueOfState(T.c_str()) : nullptr) ASCIIputquoted(error);
      else if (Ek == 0x0800 && K != STYLE_KIND_LABEL && ParseNumForFilter(0, T.c_str(), &format, &decimals, &N))
        ASCIIputval(standardSerial(N), 0x020F);
      else if (!formula || !asciiQuotedResult(valueText)) ASCIIputtext(T.c_str(), K == STYLE_KIND_LABEL);
    } else if (difHere || sylkHere) {
      // A date or time is a number, counted as the readers of both formats count
      // days: with the leap day of 1900 that the dump's serial numbers leave out. In
      // SYLK it has its picture format; DIF has no formats.
      double N = 0;
      int format = 0, decimals = 0;
      const bool number = (Ek == 0x0800 || Ek == 0x0A00) && K != STYLE_KIND_LABEL &&
                          ParseNumForFilter(0, T.c_str(), &format, &decimals, &N);
      if (number && Ek == 0x0800) N = standardSerial(N);
      const char* error = formula ? ErrorValueOfState(T.c_str()) : nullptr;
      if (number && difHere) DIFputval(N, cell, 0x0200, prot, align);
      else if (difHere) DIFputtext(difText(formula && value[0] == '"' ? valueText : difError(T, error)).c_str(), cell, prot, 0x0F00, align);
      else if (number) SYputval(N, cell.first, E, prot, !formula);
      else SYputtext(error ? error : T.c_str(), cell.first, prot, !formula);
      difWritten = difHere;
    } else if (lotHere || wk3Here) {
      T = generalError(T, formula);
      double N = 0;
      int format = 0, decimals = 0;
      if (K != STYLE_KIND_LABEL && ParseNumForFilter(0, T.c_str(), &format, &decimals, &N)) {
        // The target's serial dates count a leap day in 1900 that the dump's do not.
        if (Ek == 0x0800) N = standardSerial(N);
        if (lotHere) LOTputval(N, Ek, !formula);
        else if (!formula) WK3Value(sheet, row, col, N);
        lotN = N;
      } else if (T == "ERROR" || T == "PENDING") {
        lotKind = 1;
      } else if (T == "NA") {
        lotKind = 2;
      } else if (T == "OBSOLETE" || T == "CIRCULAR") {
        lotKind = 1;
      } else {
        lotKind = 3;
        if (T[0] == '"') wk3HasString = getStrVal(T.c_str(), wk3String) != nullptr;
        if (!formula && lotHere) LOTlabel(L->lotPrefix[0], T.c_str());
        if (!formula && wk3Here) WK3LabelCell(sheet, row, col, T.c_str(), align);
      }
      if (!formula && wk3Here && (T == "ERROR" || T == "PENDING")) WK3ErrCell(sheet, row, col);
      if (!formula && wk3Here && T == "NA") WK3NACell(sheet, row, col);
    } else if (xlsHere) {
      double N = 0;
      int format = 0, decimals = 0;
      if (K != STYLE_KIND_LABEL && ParseNumForFilter(0, T.c_str(), &format, &decimals, &N)) {
        if (Ek == 0x0800) N = standardSerial(N);
        xlsN = N;
        if (xlsMember) KvToXLSArrayElem(row, col, xlsXF, N, *xlsMember);
        else if (!formula) KvToXLSValue(row, col, xlsXF, N);
      } else if (formula) {
        if (!xlsText(T)) xlsCode = XlsResultErrorCode(T, true);
      } else if (T != "OBSOLETE" && !XlsErrorCode(T, true)) {
        KvToXLSLabel(row, col, xlsXF, T.c_str());
      }
    }
  } else if (Ek == 0x0900) {
    if (destSS == DEST_ASCII) {
      ASCIIputtext(valueText.c_str(), K == STYLE_KIND_LABEL);
    } else if (difHere && !formula) {
      double n = 0;
      int format = 0x0200;
      countStars(value, &n, &format);
      DIFputval(n, cell, format, prot, align);
      difWritten = true;
    } else if (sylkHere) {
      double n = 0;
      int format = 0x0200;
      countStars(value, &n, &format);
      SYputval(n, cell.first, format, prot, !formula);
    } else if (lotHere) {
      int format = 0x0200;
      countStars(value, &lotN, &format);
      LOTputval(lotN, 0x0900, !formula);
    }
  } else {
    // A value without blanks, quotes, escapes or line breaks is its own first word:
    // the DIF writer reads it where it lies.
    std::string T;
    const char* t = value;
    if (std::strpbrk(value, " \\\"\n")) {
      copyText(T, value, " ");
      t = T.c_str();
    } else if (!difHere) {
      T = value;
    }
    double N = 0;
    int format = 0, decimals = 0;
    // A plain decimal, as nearly every value is, is read once: strtod reads it
    // whole and ParseNum gives it the general format.
    const bool plain = plainDecimal(t, nullptr, &decimals);
    bool parsed = plain, difForm = false;
    if (plain) {
      format = NUMFMT_GENERAL << 8;
      // The DIF writer that keeps the text as it is needs no value.
      difForm = difHere && DIFkeepsText(t, format);
      if (!difForm) N = plainDecimalValue(t);
    } else {
      const char* end = nullptr;
      readNumber(t, &end);
      parsed = end && *end == 0 && ParseNumForFilter(0, t, &format, &decimals, &N);
    }
    const bool isNumber = parsed && !(foreign && destSS == DEST_ASCII);
    if (isNumber) {
      if (difForm) DIFputform(t, cell, format, prot, align), difWritten = true;
      else if (difHere) DIFputval(N, cell, format, prot, align, plain ? t : nullptr), difWritten = true;
      else if (sylkHere) SYputval(N, cell.first, E, prot, !formula);
      else if (lotHere) LOTputval(N, Ek, !formula), lotN = N;
      else if (wk3Here) {
        if (!formula) WK3Value(sheet, row, col, N);
        lotN = N;
      }
      else if (xlsHere) {
        xlsN = N;
        if (xlsMember) KvToXLSArrayElem(row, col, xlsXF, N, *xlsMember);
        else if (!formula) KvToXLSValue(row, col, xlsXF, N);
      }
      else if (destSS == DEST_ASCII) {
        if (E == 0x0B00) ASCIIputtext(t, 0);
        // The general style with floating decimals is its own: it shows every digit.
        else ASCIIputval(N, Ek == 0x0200 && E != 0x020F ? L->defaultNumberStyle : E);
      }
    } else if (difHere) {
      if (T.empty()) T = t;
      const char* e2 = nullptr;
      if (readNumber(T.c_str(), &e2) == -2.0000000001e307 && e2 && *e2 == 0) T.clear();
      // A quoted value is read from the line itself: the first word has lost the
      // backslashes of its quotes.
      const char* error = formula ? ErrorValueOfState(T.c_str()) : nullptr;
      DIFputtext(difText(T[0] == '"' ? valueText : difError(T, error)).c_str(), cell, prot, 0x0F00, align);
      difWritten = true;
    } else if (xlsHere) {
      if (!xlsText(T)) xlsCode = XlsResultErrorCode(T, false);
      if (!formula) KvToXLSLabel(row, col, xlsXF, T.c_str());
    } else if (lotHere) {
      lotKind = T == "NA" ? 2 : T[0] == '"' ? 3 : 1;
      // A text result, which the cell keeps when its formula cannot be written.
      if (lotKind == 3) wk3HasString = getStrVal(valueText.c_str(), wk3String) != nullptr;
      if (!formula) LOTlabel(L->lotPrefix[0], T.c_str());
    } else if (wk3Here) {
      T = generalError(T, formula);
      // Every error state of a formula is the worksheet's ERR, or its NA.
      const bool error = formula && ErrorValueOfState(T.c_str());
      lotKind = T == "NA" ? 2 : T == "ERROR" || error ? 1 : T == "OBSOLETE" ? 0 : T[0] == '"' ? 3 : 0;
      if (lotKind == 3) {
        // The value part of a text result holds blanks: take it whole.
        getStrVal(valueText.c_str(), wk3String);
        wk3HasString = true;
      }
      if (!formula && lotKind == 0 && T != "OBSOLETE") WK3LabelCell(sheet, row, col, T.c_str(), align);
      if (!formula && lotKind == 1) WK3ErrCell(sheet, row, col);
      if (!formula && lotKind == 2) WK3NACell(sheet, row, col);
    } else if (sylkHere) {
      // A text result already carries its quotes; an error result is the error.
      const char* error = formula ? ErrorValueOfState(T.c_str()) : nullptr;
      if (error) SYputtext(error, cell.first, prot, false);
      else SYputtext(T.c_str(), cell.first, prot, T[0] != '"');
    } else if (destSS == DEST_ASCII) {
      if (const char* error = formula ? ErrorValueOfState(T.c_str()) : nullptr) {
        ASCIIputquoted(error);
      } else if (!AsciiPlain) {
        if (!asciiQuotedResult(valueText)) ASCIIputtext(valueText.c_str(), 0);
      } else if (T[0] == '"') {
        // From the value itself: the first word has lost the backslashes of its quotes.
        std::string content;
        getStrVal(valueText.c_str(), content);
        ASCIIputtext(content.c_str(), 1);
      } else {
        ASCIIputtext(T.c_str(), 0);
      }
    }
  }

  if (formula) {
    const char* f = value + valueText.size();
    while (*f == ' ') ++f;
    RangeRecord arrayRange;
    bool hasArray = false;
    if (*f == '~') {
      const char* close = std::strchr(f + 1, '~');
      if (close) {
        const std::string range(f + 1, size_t(close - f - 1));
        // A one-cell array names its cell alone.
        hasArray = filtPrsRange(range.c_str(), &arrayRange) != 0;
        if (!hasArray && filtPrsCell(range.c_str(), &arrayRange)) hasArray = true, arrayRange.last = arrayRange.first;
        f = close + 1;
      }
      while (*f == ' ') ++f;
    }
    std::string text = f;
    char* end = nullptr;
    const long shared = std::strtol(f, &end, 10);
    L->RowOffset = L->ColOffset = L->SheetOffset = 0;
    if (*f && *f != '+' && *f != '=' && end && *end == 0 && shared != 0) {
      if (const ShForm* s = GetShForm(int(shared))) {
        L->RowOffset = row - s->row;
        L->ColOffset = col - s->col;
        L->SheetOffset = sheet - s->sheet;
        text = s->text;
      }
    }
    L->lastFormula = text;
    L->lastFormulaCell = cell.first;
    text = formulaWithoutNote(text);
    LotRowOffset = L->RowOffset;
    LotColOffset = L->ColOffset;
    LotSheetOffset = L->SheetOffset;
    // A worksheet has no array formulas: a range in arithmetic is an error there, so
    // the array keeps its value.
    const char* lotString = wk3HasString ? wk3String.c_str() : nullptr;
    if (lotHere && hasArray) LOTformula(nullptr, lotN, 0, 1, text.c_str(), lotKind, lotString);
    else if (lotHere) LOTcopyexpr(lotN, text.c_str(), lotKind, lotString);
    if (xlsHere && !xlsMember)
      KvToXLSFormula(row, col, text.c_str(), xlsN, xlsXF, xlsString.c_str(), hasArray ? &arrayRange : nullptr, xlsCode,
                     false, 0, 0);
    if (wk3Here) {
      std::string upper = text;
      force_upper_formula(upper.data());
      if (hasArray) WK3ValueKeptCell(sheet, row, col, upper.c_str(), lotN, lotString, lotKind);
      else WK3FormulaCell(sheet, row, col, upper.c_str(), lotN, lotString, lotKind);
    }
    if (sylkHere) {
      // A shared formula's references are relative to the cell it was written for.
      RangeCorner base = cell.first;
      base.row = int16_t(row - L->RowOffset);
      base.col = int16_t(col - L->ColOffset);
      if (!SYcopyexpr(text.c_str(), base, hasArray ? &arrayRange : nullptr)) LOTreportValueKept(text.c_str(), row, col);
    }
    if (difHere && !difWritten) DIFputtext(difText(valueText).c_str(), cell, prot, 0x0F00, align);
  }
  if (sylkHere) SYendcell();
  return true;
}

[[noreturn]] void endOfInput() {
  if (destSS == DEST_DIF) {
    // A sheet without cells still has its data section.
    settingsBlock();
    DIFdump();
  }
  if (destSS == DEST_SYLK) SYoutE();
  if (destSS == DEST_WK1) {
    settingsBlock();
    LOTeof();
  }
  if (destSS == DEST_WK3) {
    settingsBlock();
    WK3eof();
  }
  if (destSS == DEST_XLS) {
    settingsBlock();
    xlsEndRow();
    XlsFinish(*L);
  }
  if (destSS == DEST_ASCII && asciiFP) {
    std::fputc('\n', asciiFP);
    CloseTarget(asciiFP);
  }
  EXIT_Errno(0, nullptr);
}

}  // namespace

void RunConversionLoop(FILE* dump) {
  lastRun = ExportLoop{};
  L = &lastRun;
  filtForgetStyles();
  filtLinesStart(dump);
  std::string raw, line;
  for (;;) {
    if (!filt_xfgets(raw, dump, L->lineLength)) {
      if (destSS == DEST_WK3 && !L->secondPass) {
        // The end of the first pass: the last row's formats and each sheet's default.
        settingsBlock();
        WK3FormatRow(L->prevSheet, L->prevRow);
        for (int sheet = std::max<int>(0, L->extent.first.sheet); sheet <= std::min<int>(255, L->extent.last.sheet); ++sheet)
          WK3GblFmt(sheet, L->defaultNumberStyle, L->defaultLabelStyle, L->protectionUsed);
        std::rewind(dump);
        filtLinesStart(dump);
        L->secondPass = true;
        L->prevRow = L->prevCol = -1;
        L->prevSheet = 0;
        linecount = 0;
        continue;
      }
      if (destSS == DEST_XLS && !L->secondPass) {
        // The first pass gave every cell its format; the second writes them.
        settingsBlock();
        std::rewind(dump);
        filtLinesStart(dump);
        L->secondPass = true;
        L->settingsWritten = false;
        L->prevRow = L->prevCol = -1;
        L->prevSheet = 0;
        linecount = 0;
        continue;
      }
      endOfInput();
    }
    ++linecount;
    // A line without escapes is taken over as it is; its buffer goes back to raw.
    if (DumpLineIsPlain(raw)) line.swap(raw);
    else line = DecodeDumpLine(raw);
    if (!IsSignificant(line)) continue;
    std::string lost;
    if (destSS == DEST_SYLK) {
      // SYLK carries 8-bit characters as its own escapes; one it has none for is
      // named in the run's report.
      std::string escaped(line.size() * 4 + 1, '\0');
      lost = TARNtranslate(line.data(), escaped.data());
      line = escaped.c_str();
    }
    if (L->inColourMap) {
      if (startsWith(line, "END COLORMAP")) L->inColourMap = false;
      else colourEntry(line);
      continue;
    }
    if (L->inTypefaces) {
      if (startsWith(line, "END TYPEFACE TABLE")) {
        L->inTypefaces = false;
      } else if (int(L->typefaces.size()) < kTypefaces) {
        if (line.back() == ' ') line.pop_back();
        L->typefaces.push_back(line);
      }
      continue;
    }
    if (!cellLine(line)) documentRecord(line);
    if (!lost.empty() && !L->secondPass) {
      char text[400];
      std::snprintf(text, sizeof text, QuickGetStr(28698), lost.c_str());
      Ermsg(text, linecount, L->lastRowRead, L->lastColRead);
    }
  }
}

const ExportLoop& LastExportLoop() { return lastRun; }

}  // namespace expo
