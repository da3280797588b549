// The partial load. The text is read with the document reader's line layer and its
// cell-line parse; what differs is where cells go: every source coordinate is moved
// by offsets (or transposed around the insertion point), formulas are compiled at
// their source position so that relative references keep their distances, and the
// source's colours and typefaces are matched by name against this document.
// Nothing in the text is trusted: every field is checked, every list is bounded by
// the sheet limits, and a line that does not make sense is skipped.
#include "partload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "afileinfo.h"
#include "attrpool.h"
#include "calcvalue.h"
#include "cellput.h"
#include "dumpline.h"
#include "dumpread.h"
#include "dumpstatus.h"
#include "entrysvc.h"
#include "formtokens.h"
#include "errcodes.h"
#include "formula.h"
#include "funcs.h"
#include "names.h"
#include "objtable.h"
#include "refparse.h"
#include "revfilt.h"
#include "rngtest.h"
#include "rowcol.h"
#include "kvvalue.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "ssxinit.h"
#include "timetext.h"
#include "tokens.h"
#include "typeface.h"
#include "uisvc.h"

int16_t SSUseCopiedAttrs = 1;
int32_t SSLoadingLinks = 0;
int32_t SSRefsLost = 0;

namespace {

constexpr int kNameLimit = 30;          // characters of a range name or an alias
constexpr int kDocPathLimit = 1025;     // characters of a shadow name's document
constexpr int kRowListGroups = 15;      // runs read from one "Row List" line
constexpr int kProtectedCells = 27680;  // "protected cells" refusal of a clearing

// A row or column format of the pasted text, at its target position.
struct SplFormatEntry {
  int32_t sheet;
  uint16_t key;                 // target row or column
  uint16_t attr;
  std::vector<uint16_t> cols;   // row entries: the attribute by target column, 0 none
};

struct SplState {
  Rng insRng{};
  int32_t colOffset = 0, rowOffset = 0, plateOffset = 0;
  Rng clipRange{};
  int16_t clipBoardFile = 0;
  bool cut = false;
  bool dateNumbersStd = false;
  double docRev = 0;
  std::vector<SplFormatEntry> rowFormats, colFormats;
  std::map<int, size_t> firstRowEntry;   // target row -> its first row entry
  // Formatted empty cells of a link load's source: by (sheet, row), the runs of
  // columns and their attributes in the order read (kept as runs, so that memory
  // follows the text's size, not the columns a run names).
  struct AttrRun {
    int first, last, attr;
  };
  std::map<std::pair<int, int>, std::vector<AttrRun>> emptyCells;
  std::vector<std::string> attrTable;   // entry n is attrTable[n - 1]
  TypefaceTable faces{};                // the source's typeface table
  bool haveFaces = false;
  SSColorTable colors{};                // the source's colour map
  bool haveColors = false;
  // Numbered formulas: the text of the last formula line and where it was compiled,
  // and the texts that "Formula:" lines gave numbers to.
  std::string lastFormText;
  Coord lastFormAt{};
  bool haveLastForm = false;
  std::map<long, std::pair<std::string, Coord>> numbered;
  int matchCount = 0;
  bool headerDone = false;
  int maxRow = -1, maxCol = -1, maxSheet = -1;
  // the call
  ISRLink* links = nullptr;
  int count = 0;
  bool linkMode = false, useAttrs = false, transpose = false, valuesOnly = false;
};

SplState& spl() {
  static SplState s;
  return s;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool insideSheet(long col, long row, long sheet) {
  return col >= 0 && col <= SS_LAST_COL && row >= 0 && row <= SS_LAST_ROW && sheet >= 0 &&
         sheet <= SS_LAST_SHEET;
}

// Sheet letters, blanks around them allowed: A..Z, AA..IV.
bool sheetFromLetters(const char* text, int* sheet) {
  while (*text == ' ') ++text;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n == 0 || n > 2) return false;
  const std::string letters(text, n);
  int s = 0;
  if (ssColLetters(letters.c_str(), &s) != int(n) || s < 0 || s > SS_LAST_SHEET) return false;
  *sheet = s;
  return true;
}

// Clamps every part of the range to the sheet limits.
void limitTheRange(Rng* r) {
  r->col1 = int16_t(std::clamp<int>(r->col1, 0, SS_LAST_COL));
  r->col2 = int16_t(std::clamp<int>(r->col2, 0, SS_LAST_COL));
  r->row1 = std::clamp<int32_t>(r->row1, 0, SS_LAST_ROW);
  r->row2 = std::clamp<int32_t>(r->row2, 0, SS_LAST_ROW);
  r->sheet1 = int16_t(std::clamp<int>(r->sheet1, 0, SS_LAST_SHEET));
  r->sheet2 = int16_t(std::clamp<int>(r->sheet2, 0, SS_LAST_SHEET));
}

void widen(Rng* r, int col, int row, int sheet) {
  r->col2 = int16_t(std::max<int>(r->col2, col));
  r->row2 = std::max<int32_t>(r->row2, row);
  r->sheet2 = int16_t(std::max<int>(r->sheet2, sheet));
}

// The attribute of an attribute table entry, its colours and typefaces matched; 0
// for numbers outside the table.
int tableAttr(SSX* ctx, long number) {
  SplState& s = spl();
  if (number < 1 || size_t(number) > s.attrTable.size()) return 0;
  int kind = 0;
  return ssAttrDexFromAttrStr(ctx, s.attrTable[size_t(number) - 1], &kind, number == 1, true);
}

// Clears the insertion range before a paste: every cell goes (code 999) or keeps
// only its format (code 997). A locked sheet or a protected cell refuses the whole
// clearing before anything changes.
bool clearInsertion(SSX* ctx, const Rng& r, int code) {
  for (int sheet = r.sheet1; sheet <= r.sheet2; ++sheet) {
    if (sheet >= ctx->doc->nPlates) break;
    if (isSheetLocked(ctx, sheet)) {
      ssThrowSheetLockError(ctx, sheet);
      return false;
    }
  }
  std::vector<Coord> cells;
  for (int sheet = r.sheet1; sheet <= r.sheet2 && sheet < ctx->doc->nPlates; ++sheet)
    for (int32_t row = r.row1; row <= r.row2; ++row) {
      zArrayHdr* h = ssGetRowP(ctx, sheet, row);
      if (!h) continue;
      const int last = std::min<int>(r.col2, h->count - 1);
      for (int col = r.col1; col <= last; ++col) {
        if (!GetCell(ctx, col, row, sheet)) continue;
        const Coord at{row, int16_t(col), int16_t(sheet)};
        if (IsProtected(ctx, &at)) {
          bellmsg(ctx, kProtectedCells);
          return false;
        }
        cells.push_back(at);
      }
    }
  for (const Coord& at : cells) PutCell(ctx, 0, &at, code, 0, 0, 0, 0);
  return true;
}

// "ClipBoard File: Range:%s Type:%s". False when the clearing of the insertion range
// refused, which ends the load.
bool takeClipBoardLine(SSX* ctx, const std::string& line) {
  SplState& s = spl();
  char range[64] = "", type[16] = "";
  if (std::sscanf(line.c_str(), "ClipBoard File: Range:%63s Type:%15s", range, type) < 1) return true;
  Rng clip{};
  if (!ssPrsRng(ctx, range, &clip, 0) && !ssPrsCell(ctx, range, &clip, 0)) return true;
  s.cut = std::strcmp(type, "Cut") == 0;
  s.clipBoardFile = 1;
  s.clipRange = clip;
  s.colOffset = s.insRng.col1 - clip.col1;
  s.rowOffset = s.insRng.row1 - clip.row1;
  s.plateOffset = s.insRng.sheet1 - clip.sheet1;
  // The insertion range takes the copied range's shape at its own first corner; a
  // transposed paste covers the transposed shape, so that the clearing removes
  // exactly the cells the paste writes over.
  const int cols = clip.col2 - clip.col1, rows = clip.row2 - clip.row1;
  s.insRng.col2 = int16_t(std::clamp(s.insRng.col1 + (s.transpose ? rows : cols), 0, SS_LAST_COL));
  s.insRng.row2 = std::clamp(s.insRng.row1 + (s.transpose ? cols : rows), 0, SS_LAST_ROW);
  s.insRng.sheet2 = int16_t(std::clamp(s.insRng.sheet1 + clip.sheet2 - clip.sheet1, 0, SS_LAST_SHEET));
  limitTheRange(&s.insRng);
  if (s.linkMode) return true;
  const bool removeFormats = SSUseCopiedAttrs && !s.valuesOnly;
  return clearInsertion(ctx, s.insRng, removeFormats ? SS_KIND_REMOVE : SS_KIND_CLEAR);
}

// The runs "%d-%d:%d " of a "Row List" line after its ": ", at most 15.
struct RowRun {
  int first, last;
  long number;
};
std::vector<RowRun> rowListRuns(const std::string& line) {
  std::vector<RowRun> runs;
  const size_t colon = line.find(": ");
  if (colon == std::string::npos) return runs;
  const char* p = line.c_str() + colon + 2;
  for (int i = 0; i < kRowListGroups; ++i) {
    RowRun r{};
    int used = 0;
    if (std::sscanf(p, "%d-%d:%ld%n", &r.first, &r.last, &r.number, &used) != 3) break;
    runs.push_back(r);
    p += used;
  }
  return runs;
}

// Stores attr in cols[first..last], the array grown to hold them; the columns are
// clamped to the sheet first.
void putRun(std::vector<uint16_t>& cols, int first, int last, int attr) {
  first = std::max(first, 0);
  last = std::min(last, int(SS_LAST_COL));
  if (first > last) return;
  if (cols.size() <= size_t(last)) cols.resize(size_t(last) + 1, 0);
  for (int c = last; c >= first; --c) cols[size_t(c)] = uint16_t(attr);
}

// Row and column formats of a paste (only while the copied formats are taken).
void takeFormatLine(SSX* ctx, const std::string& line) {
  SplState& s = spl();
  char sheetText[64] = "", colText[4] = "";
  int row = 0;
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return;
  const std::string attrText = line.substr(colon + 1);
  int kind = 0, sheet = 0;
  if (startsWith(line, "Format Row ")) {
    if (std::sscanf(line.c_str(), "Format Row %63[^!]!%d:", sheetText, &row) != 2) return;
    if (!sheetFromLetters(sheetText, &sheet)) return;
    sheet += s.plateOffset;
    if (row < 1 || row > SS_LAST_ROW + 1 || sheet < 0 || sheet > SS_LAST_SHEET) return;
    const long target = long(row) - 1 + s.rowOffset;
    if (target < 0 || target > SS_LAST_ROW || !mkplate(ctx, sheet)) return;
    const int attr = ssAttrDexFromAttrStr(ctx, attrText, &kind, false, false);
    s.firstRowEntry.emplace(int(target), s.rowFormats.size());
    s.rowFormats.push_back({sheet, uint16_t(target), uint16_t(attr), {}});
  } else {
    if (std::sscanf(line.c_str(), "Format Col %63[^!]!%3[^:]:", sheetText, colText) != 2) return;
    int col = 0;
    const int letters = ssColLetters(colText, &col);
    if (letters == 0 || letters != int(std::strlen(colText)) || col > SS_LAST_COL) return;
    if (!sheetFromLetters(sheetText, &sheet)) return;
    sheet += s.plateOffset;
    const long target = long(col) + s.colOffset;
    if (target < 0 || target > SS_LAST_COL || sheet < 0 || sheet > SS_LAST_SHEET) return;
    const int attr = ssAttrDexFromAttrStr(ctx, attrText, &kind, false, false);
    s.colFormats.push_back({sheet, uint16_t(target), uint16_t(attr), {}});
  }
}

// "Row List %s !%d: " and its runs.
void takeRowList(SSX* ctx, const std::string& line) {
  SplState& s = spl();
  char sheetText[64] = "";
  int row = 0;
  if (std::sscanf(line.c_str(), "Row List %63[^!]!%d:", sheetText, &row) != 2) return;
  if (row < 1 || row > SS_LAST_ROW + 1) return;
  const std::vector<RowRun> runs = rowListRuns(line);
  if (s.linkMode) {
    // The source's formatted empty cells, at their source positions.
    int sheet = 0;
    if (!sheetFromLetters(sheetText, &sheet)) return;
    std::vector<SplState::AttrRun>& stored = s.emptyCells[{sheet, row - 1}];
    for (const RowRun& r : runs) stored.push_back({r.first, r.last, tableAttr(ctx, r.number)});
    return;
  }
  if (!s.clipBoardFile || !SSUseCopiedAttrs || s.valuesOnly) return;
  const long target = long(row) - 1 + s.rowOffset;
  if (target < 0) return;
  // The columns go to the first row entry of the same target row; without one the
  // runs are dropped.
  const auto owner = s.firstRowEntry.find(int(target));
  if (owner == s.firstRowEntry.end()) return;
  SplFormatEntry* entry = &s.rowFormats[owner->second];
  for (const RowRun& r : runs) {
    if (long(r.last) + s.colOffset < 0) continue;
    const long first = std::max(0L, long(r.first) + s.colOffset);
    const long last = std::min(long(SS_LAST_COL), long(r.last) + s.colOffset);
    putRun(entry->cols, int(first), int(last), tableAttr(ctx, r.number));
  }
}

// Records whose source name is the name get the range; returns how many did.
int matchLinks(const char* name, const Rng& range) {
  SplState& s = spl();
  int matched = 0;
  for (int i = 0; i < s.count; ++i) {
    ISRLink& link = s.links[i];
    if (!link.sourceName || std::strcmp(link.sourceName, name) != 0) continue;
    link.source = range;
    link.found = 1;
    ++matched;
  }
  return matched;
}

// "Named Range" and "Shadow Name" lines of a link load.
void takeNameLine(SSX* ctx, const std::string& line) {
  SplState& s = spl();
  char name[61] = "", coord[21] = "";
  Rng range{};
  if (startsWith(line, "Named Range, Name: ")) {
    if (std::sscanf(line.c_str(), "Named Range, Name: .%60[^.]. Coordinate: %20s", name, coord) != 2) return;
    if (std::strlen(name) > size_t(kNameLimit)) return;
    ssFixName(ctx, name);
    if (!ssPrsRng(ctx, coord, &range, 0) && !ssPrsCell(ctx, coord, &range, 0)) return;
    s.matchCount += matchLinks(name, range);
    return;
  }
  std::vector<char> doc(kDocPathLimit + 1, '\0');
  char alias[61] = "";
  int docId = 0, useExt = 0;
  if (std::sscanf(line.c_str(),
                  "Shadow Name, Spreadsheet: ~%1024[^~]~ DocId: %d Name: .%60[^.]. Alias: .%60[^.]. "
                  "Coordinate: %20s UseExtAttrs: %d",
                  doc.data(), &docId, name, alias, coord, &useExt) != 6)
    return;
  if (std::strlen(doc.data()) > size_t(kDocPathLimit) || std::strlen(name) > size_t(kNameLimit) ||
      std::strlen(alias) > size_t(kNameLimit))
    return;
  // A range of one cell is written as the cell alone.
  if (!ssPrsRng(ctx, coord, &range, 0) && !ssPrsCell(ctx, coord, &range, 0)) return;
  if (s.docRev < 4) ssFixName(ctx, alias);
  s.matchCount += matchLinks(alias, range);
}

// Keyword lines: a paste's and a link load's share most of their handling. False
// ends the load.
bool takeKeywordLine(SSX* ctx, const std::string& line) {
  SplState& s = spl();
  switch (line[0]) {
    case 'A':
      if (line == "Attr Table Start")
        ssLoadSection(ctx, "Attr Table End", [&](const std::string& entry) { s.attrTable.push_back(entry); });
      break;
    case 'T':
      if (line == "TYPEFACE TABLE" && (s.linkMode || SSUseCopiedAttrs)) {
        s.haveFaces = true;
        loadFontFaces(ctx, &s.faces);
      }
      break;
    case 'C':
      if (line == "COLORMAP" && (s.linkMode || SSUseCopiedAttrs)) {
        s.haveColors = true;
        loadColorMap(ctx, &s.colors);
      } else if (startsWith(line, "ClipBoard File: ") && !s.linkMode) {
        return takeClipBoardLine(ctx, line);
      }
      break;
    case 'D':
      if (line == "Date Numbers Standard") s.dateNumbersStd = true;
      break;
    case 'S':
      if (ssTakeRevisionLine(ctx, line)) {
        s.docRev = ssDumpReader().revision;
      } else if (s.linkMode && startsWith(line, "Shadow Name, ")) {
        takeNameLine(ctx, line);
      }
      break;
    case 'F':
      if (long number = 0; std::sscanf(line.c_str(), "Formula: %ld", &number) == 1) {
        if (s.haveLastForm) s.numbered[number] = {s.lastFormText, s.lastFormAt};
        break;
      }
      if (!s.linkMode && s.clipBoardFile && SSUseCopiedAttrs && !s.valuesOnly &&
          (startsWith(line, "Format Row ") || startsWith(line, "Format Col ")))
        takeFormatLine(ctx, line);
      break;
    // The lines of these two sections of a whole document look like cell lines (the
    // real-time values are cells of another sheet) and are passed over.
    case 'R':
      if (startsWith(line, "Row List ")) takeRowList(ctx, line);
      else if (line == "RT VALUES START") ssLoadSection(ctx, "RT VALUES END", [](const std::string&) {});
      break;
    case 'N':
      if (s.linkMode && startsWith(line, "Named Range, Name: ")) takeNameLine(ctx, line);
      else if (line == "Named Expression Table Start")
        ssLoadSection(ctx, "Named Expression Table End", [](const std::string&) {});
      break;
    default:
      break;
  }
  return true;
}

// At the first cell line of a paste: the formats of the insertion range's empty
// places, by the first-match rule: the row entry's column, the row entry's own
// format, the column entry.
void applyPasteFormats(SSX* ctx) {
  SplState& s = spl();
  if (s.rowFormats.empty() && s.colFormats.empty()) return;
  std::map<std::pair<int, int>, const SplFormatEntry*> rows, cols;   // first entries
  for (const SplFormatEntry& e : s.rowFormats) rows.emplace(std::make_pair(int(e.sheet), int(e.key)), &e);
  for (const SplFormatEntry& e : s.colFormats) cols.emplace(std::make_pair(int(e.sheet), int(e.key)), &e);
  const Rng& r = s.insRng;
  for (int sheet = r.sheet1; sheet <= r.sheet2; ++sheet) {
    // The columns of the range that have a format of their own on this sheet.
    std::vector<std::pair<int, int>> colAttrs;
    for (auto it = cols.lower_bound({sheet, r.col1}); it != cols.end() && it->first.first == sheet &&
                                                      it->first.second <= r.col2;
         ++it)
      if (it->second->attr) colAttrs.emplace_back(it->first.second, it->second->attr);
    for (int32_t row = r.row1; row <= r.row2; ++row) {
      const auto found = rows.find({sheet, int(row)});
      if (found == rows.end()) {
        for (const auto& [col, attr] : colAttrs) addCellToRowList(ctx, nullptr, sheet, row, col, attr);
        continue;
      }
      const SplFormatEntry& entry = *found->second;
      size_t next = 0;
      for (int col = r.col1; col <= r.col2; ++col) {
        while (next < colAttrs.size() && colAttrs[next].first < col) ++next;
        int attr = size_t(col) < entry.cols.size() ? entry.cols[size_t(col)] : 0;
        if (!attr) attr = entry.attr;
        if (!attr && next < colAttrs.size() && colAttrs[next].first == col) attr = colAttrs[next].second;
        if (attr) addCellToRowList(ctx, nullptr, sheet, row, col, attr);
      }
    }
  }
}

// At the first cell line of a link load: the source's formatted empty cells inside
// the ranges of the records that take the source formats.
void carryEmptyCells(SSX* ctx) {
  SplState& s = spl();
  for (int i = 0; i < s.count; ++i) {
    ISRLink& link = s.links[i];
    if (!link.found || !link.useSourceAttrs) continue;
    const Rng& src = link.source;
    for (const auto& [key, stored] : s.emptyCells) {
      const auto [sheet, row] = key;
      if (sheet < src.sheet1 || sheet > src.sheet2 || row < src.row1 || row > src.row2) continue;
      std::vector<uint16_t> cols;
      for (const SplState::AttrRun& r : stored) putRun(cols, r.first, r.last, r.attr);
      const int tSheet = link.local.sheet1 + (sheet - src.sheet1);
      const int tRow = link.local.row1 + (row - src.row1);
      RowColFormat* entry = nullptr;
      for (int col = src.col1; col <= src.col2 && size_t(col) < cols.size(); ++col) {
        if (!cols[size_t(col)]) continue;
        const int tCol = link.local.col1 + (col - src.col1);
        if (!insideSheet(tCol, tRow, tSheet)) continue;
        widen(&link.local, tCol, tRow, tSheet);
        if (!entry) {
          if (!mkplate(ctx, tSheet)) break;
          entry = ssGetRowColFormat(ctx, tSheet, tRow, 1);
          if (!entry) entry = AddFormatToRowCol(ctx, tSheet, 1, tRow, 0);
          if (!entry) break;
        }
        entry = addNoteCellToRowList(ctx, entry, tSheet, tRow, tCol, cols[size_t(col)]);
        if (!entry) break;
      }
    }
  }
}

// The end of a link load's header part. False when no record found its name.
bool startLinkCells(SSX* ctx) {
  SplState& s = spl();
  std::stable_sort(s.links, s.links + s.count, [](const ISRLink& a, const ISRLink& b) {
    if (a.local.row2 != b.local.row2) return a.local.row2 > b.local.row2;
    return a.local.col2 > b.local.col2;
  });
  for (int i = 0; i < s.count; ++i) {
    const ISRLink& link = s.links[i];
    if (!link.found) continue;
    s.maxRow = std::max<int>(s.maxRow, link.source.row2);
    s.maxCol = std::max<int>(s.maxCol, link.source.col2);
    s.maxSheet = std::max<int>(s.maxSheet, link.source.sheet2);
  }
  if (s.matchCount == 0) return false;
  carryEmptyCells(ctx);
  return true;
}

// The cached value of a formula line: a number, a date, the N/A marker when the text
// is the document's N/A text, else the error marker.
double cachedValue(SSX* ctx, const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  if (end != start) {
    while (*end == ' ') ++end;
    if (!*end) return v;
  }
  double serial = 0;
  int style = 0;
  if (GetValidDate(ctx, start, &serial, &style)) return serial;
  if (GetValidTime(ctx, start, &serial, &style)) return serial;
  if (NaStr && text == NaStr) return sSPLNA;
  return sSPLERROR;
}

// Compiles a formula text at the source cell; 0 when it does not compile.
uint32_t compileFormula(SSX* ctx, const std::string& text, const Coord& source) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  int msg = 0, pos = 0;
  return GetExp(ctx, copy.data(), source.col, source.row, source.sheet, &msg, &pos);
}

// Gives back a formula that no cell took.
void dropFormula(SSX* ctx, uint32_t formId) {
  if (formIsShared(ctx, formId)) return;
  form_in_use(ctx, formId);
  formfree(ctx, formId);
}

bool offSheet(int col, long row, int sheet) { return !insideSheet(col, row, sheet); }

// Whether the reference token, read from the cell at base, leaves the sheet.
bool refOffSheet(SSX* ctx, const unsigned char* tok, int kind, const Coord& base) {
  if (kind == ZTK_CELL) {
    Coord c{};
    CoordFromRef(ctx, &c, tok, &base);
    return offSheet(c.col, c.row, c.sheet);
  }
  Rng r{};
  RngFromRef(ctx, &r, tok, &base);
  return offSheet(r.col1, r.row1, r.sheet1) || offSheet(r.col2, r.row2, r.sheet2);
}

// The paste check of a copied formula at its new cell: references that now fall off
// the sheet become error references (in a copy of the shared formula, which keeps
// its own holds on the texts and array constants it names) and the loss is noted.
// Returns the formula to enter.
uint32_t checkPastedRefs(SSX* ctx, uint32_t formId, const Coord& target) {
  bool lost = false;
  eachToken(ctx, formId, [&](const unsigned char* t, int kind) {
    if ((kind == ZTK_CELL || kind == ZTK_RANGE) && refOffSheet(ctx, t, kind, target)) lost = true;
  });
  if (!lost) return formId;
  const uint32_t copy = objCopy(ctx, formId);
  if (!copy) return formId;
  static_cast<FormObj*>(ObjPtr(ctx, copy))->refs = 0;
  eachToken(ctx, copy, [&](unsigned char* t, int kind) {
    if (kind == ZTK_TEXT || kind == ZTK_COMMENT) {
      strcopy(ctx, TokLong(t, 4));
    } else if (kind == ZTK_ARRAY) {
      SetTokLong(t, 4, ssAddArrayConst(ctx, KvCopyData(ssArrayConst(ctx, TokLong(t, 4)))));
    } else if ((kind == ZTK_CELL || kind == ZTK_RANGE) && refOffSheet(ctx, t, kind, target)) {
      SetTokWord(t, 0, kind == ZTK_CELL ? ZTK_BADCELL : ZTK_BADRANGE);
    }
  });
  dropFormula(ctx, formId);
  SSRefsLost = 1;
  return shareform(ctx, copy);
}

// What one cell line enters at each of its targets.
struct CellEntry {
  bool empty = false;        // an empty formatted cell
  bool label = false;        // a text cell of labelText
  std::string labelText;
  bool formula = false;      // compile formulaText at compileAt
  std::string formulaText;
  Coord compileAt{};
  bool checkRefs = false;    // references that leave the sheet become errors
  double number = 0;         // otherwise a number cell
  bool dateStyled = false;
};

enum class Put { Ok, Skip, End };

Put enterTarget(SSX* ctx, const CellEntry& e, const Coord& target, uint32_t* made) {
  SplState& s = spl();
  *made = 0;
  if (e.empty || e.label) {
    const uint32_t text = e.empty ? 0 : mkshared(ctx, e.labelText.c_str());
    if (e.label && !text) return Put::End;
    *made = PutCell(ctx, 2, &target, e.empty ? SS_KIND_BLANK : SS_KIND_TEXT, 0, text, 0, 0);
    return *made ? Put::Ok : Put::End;
  }
  if (ctx->curWin) ctx->curWin->openCell = target;
  if (!e.formula) {
    double v = e.number;
    if (!s.dateNumbersStd && e.dateStyled && v > 59) v += 1;
    *made = PutCell(ctx, 2, &target, SS_KIND_NUMBER, v, 0, 0, 0);
    return *made ? Put::Ok : Put::Skip;
  }
  uint32_t form = compileFormula(ctx, e.formulaText, e.compileAt);
  if (!form) return Put::Skip;
  if (e.checkRefs) form = checkPastedRefs(ctx, form, target);
  *made = PutCell(ctx, 2, &target, SS_KIND_FORM_NUM, 0, form, 0, 1);
  if (!*made) {
    dropFormula(ctx, form);
    return Put::Skip;
  }
  return Put::Ok;
}

// One cell line. False ends the load.
bool takeCellLine(SSX* ctx, const SSCellLine& cl) {
  SplState& s = spl();
  if (!s.headerDone) {
    s.headerDone = true;
    if (s.linkMode) {
      if (!startLinkCells(ctx)) return false;
    } else {
      applyPasteFormats(ctx);
    }
  }
  const Coord source{cl.cell.row1, cl.cell.col1, cl.cell.sheet1};
  // A whole document numbers the formulas that several cells share: the first cell
  // carries the text, a "Formula:" line the number, the others only the number. The
  // first cell may lie outside every linked range, so its text is kept regardless.
  SSFormulaPart part;
  const bool formulaLine = cl.separator == ';' || cl.separator == '.';
  const bool split = formulaLine && !cl.value.empty() && ssSplitFormulaValue(cl.value, &part);
  if (split && cl.separator == ';' && !part.formula.empty() &&
      (part.formula[0] == '+' || part.formula[0] == '=')) {
    s.lastFormText = part.formula;
    s.lastFormAt = source;
    s.haveLastForm = true;
  }
  if (s.linkMode) {
    if (source.col > s.maxCol && source.row > s.maxRow && source.sheet > s.maxSheet) return false;
    bool wanted = false;
    for (int i = 0; i < s.count && !wanted; ++i)
      wanted = s.links[i].found && CoordInRng(ctx, &source, &s.links[i].source);
    if (!wanted) return true;
  }

  CellEntry e;
  e.compileAt = source;
  std::string arrayText;
  const bool label = cl.kind == SS_KIND_TEXT || !cl.hasAttrs;
  if (cl.value.empty()) {
    e.empty = true;
  } else if (!formulaLine) {
    e.label = label;
    e.labelText = cl.value;
    e.number = std::strtod(cl.value.c_str(), nullptr);
    e.dateStyled = ssLoadStyleIsDate(ctx, cl.style);
  } else {
    if (!split || (part.quoted && part.cached.empty())) return true;
    if (!s.valuesOnly) arrayText = part.arrayText;
    if (label) {
      e.label = true;
      e.labelText = part.formula;
    } else if (!s.valuesOnly && cl.separator == '.') {
      e.checkRefs = !s.cut;
      const auto found = s.numbered.find(std::strtol(part.formula.c_str(), nullptr, 10));
      if (found == s.numbered.end()) return true;
      e.formula = true;
      e.formulaText = found->second.first;
      e.compileAt = found->second.second;
    } else if (!s.valuesOnly) {
      e.formula = true;
      e.formulaText = part.formula;
      e.checkRefs = !s.cut;
    } else if (part.quoted) {
      e.label = true;
      e.labelText = part.cached;
    } else {
      // The last calculated value stands in for the formula; the error and N/A
      // markers stay formulas that give the same state.
      const double v = cachedValue(ctx, part.cached);
      if (v == sSPLERROR || v == sSPLNA) {
        e.formula = true;
        e.formulaText = v == sSPLNA ? "+NA()" : "+ERROR()";
      } else {
        e.number = v;
      }
    }
  }

  bool arrayDone = false;
  const int paste = s.linkMode ? 0 : 1;
  for (int i = 0; i < (paste ? std::min(s.count, 1) : s.count); ++i) {
    ISRLink& link = s.links[i];
    bool useAttrs = s.useAttrs;
    if (s.linkMode) {
      if (!link.found || !CoordInRng(ctx, &source, &link.source)) continue;
      useAttrs = link.useSourceAttrs && !s.valuesOnly;
      s.colOffset = link.local.col1 - link.source.col1;
      s.rowOffset = link.local.row1 - link.source.row1;
      s.plateOffset = link.local.sheet1 - link.source.sheet1;
    }
    long col, row, sheet;
    if (s.transpose && paste) {
      col = long(s.clipRange.col1) + (source.row - s.clipRange.row1) + s.colOffset;
      row = long(s.clipRange.row1) + (source.col - s.clipRange.col1) + s.rowOffset;
      sheet = long(s.clipRange.sheet1) + s.plateOffset;
    } else {
      col = long(source.col) + s.colOffset;
      row = long(source.row) + s.rowOffset;
      sheet = long(source.sheet) + s.plateOffset;
    }
    if (!insideSheet(col, row, sheet)) continue;
    widen(&link.local, int(col), int(row), int(sheet));
    const Coord target{int32_t(row), int16_t(col), int16_t(sheet)};
    uint32_t made = 0;
    const Put put = enterTarget(ctx, e, target, &made);
    if (put == Put::End) return false;
    if (put == Put::Skip) continue;
    if (paste && !arrayText.empty() && !arrayDone) {
      arrayDone = true;
      Rng area{};
      if (ssPrsArea(ctx, arrayText.c_str(), &area, source.sheet)) {
        area.col1 = int16_t(area.col1 + s.colOffset);
        area.col2 = int16_t(area.col2 + s.colOffset);
        area.row1 += s.rowOffset;
        area.row2 += s.rowOffset;
        area.sheet1 = int16_t(area.sheet1 + s.plateOffset);
        area.sheet2 = int16_t(area.sheet2 + s.plateOffset);
        if (insideSheet(area.col1, area.row1, area.sheet1) && insideSheet(area.col2, area.row2, area.sheet2)) {
          const int number = addArrayFormulaRange(ctx, &area);
          if (number > 0) CellPtr(ctx, made)->arrayNum = uint16_t(number);
        }
      }
    }
    if (useAttrs) CellPtr(ctx, made)->attr = uint16_t(cl.hasAttrs ? cl.attrIndex : 0);
  }
  return true;
}

// The body: keyword lines and cell lines until the end of the text. Returns 1 when
// the text was read to its end, 0 when a line ended the load.
int readBody(SSX* ctx) {
  std::string line;
  while (getSSLine(ctx, line) == 1) {
    if (line.empty() || line[0] == ' ') continue;
    SSCellLine cl;
    const int form = ssParseCellLine(ctx, line, &cl, true);
    if (form == SS_LINE_KEYWORD) {
      if (!takeKeywordLine(ctx, line)) return 0;
    } else if (form == SS_LINE_CELL && !takeCellLine(ctx, cl)) {
      return 0;
    }
  }
  return 1;
}

// Opens the path and reads its header line into the reader's text; 0 or the
// header reader's result (the stream is closed unless the result is 0).
int openDump(const std::string& path, FILE** file) {
  *file = std::fopen(path.c_str(), "rb");
  if (!*file) return ErrnoErr();
  SSDumpReader& r = ssDumpReader();
  r.text = SSDumpText{};
  r.text.stream = *file;
  std::string header;
  AFileInfo info{};
  int status = A_HDR_NONE;
  if (ssNextDumpLine(&r.text, header) == 1) status = AFileInfoFromHeader(header.c_str(), &info);
  if (status != 0 && status != A_HDR_NEWER) {
    std::fclose(*file);
    *file = nullptr;
    r.text = SSDumpText{};
    return status;
  }
  r.text.encoding = info.encoding;
  return status;
}

}  // namespace

void initSplStatics() {
  SplState& s = spl();
  s = SplState{};
  s.docRev = AGetCurrentVersion() / 100.0;
}

int CheckDocForFutureRev(SSX*, const char* header) {
  AFileInfo info{};
  const int status = AFileInfoFromHeader(header, &info);
  return status == 0 || status == A_HDR_NEWER ? 1 : 0;
}

int getMatchingColorIndex(SSX* ctx, int index) {
  const SplState& s = spl();
  if (s.haveColors && index >= 0 && index < s.colors.count && s.colors.entries[index].name) {
    const int color = SSGetColorIndexFromName(ctx, s.colors.entries[index].name);
    if (color >= 0) return color;
  }
  return SS_GET_DEF_FG_COLOR(ctx);
}

int getMatchingFaceIndex(SSX* ctx, int index) {
  SplState& s = spl();
  if (!s.haveFaces || index < 0 || index >= s.faces.count || !s.faces.names[index]) return 0;
  const int face = SSGetAddFontFace(ctx, &ctx->doc->faceTable, s.faces.names[index]);
  return face < 0 ? 0 : face;
}

int SplLoadPellum(SSX* ctx, std::string& path, ISRLink* links, int count, int transpose, int valuesOnly) {
  // Without a record there is no place to put anything (and a paste would clear a
  // range it never fills).
  if (!links || count <= 0) return 0;
  initSplStatics();
  SplState& s = spl();
  s.links = links;
  s.count = count;
  s.linkMode = SSLoadingLinks != 0;
  s.transpose = transpose != 0 && !s.linkMode;
  s.valuesOnly = valuesOnly != 0;
  s.insRng = links[0].local;
  s.colOffset = s.insRng.col1;
  s.rowOffset = s.insRng.row1;
  s.plateOffset = s.insRng.sheet1;
  if (!s.linkMode) {
    s.clipBoardFile = 1;
    s.useAttrs = SSUseCopiedAttrs && !s.valuesOnly;
  }

  // An older revision is read through a current copy; the caller's path comes back.
  const std::string callerPath = path;
  std::string copy;
  bool madeCopy = false;
  FILE* file = nullptr;
  int status = openDump(path, &file);
  if (status == A_HDR_NEWER) {
    std::fclose(file);
    file = nullptr;
    ssDumpReader().text = SSDumpText{};
    // A filter that fails loads nothing and says why.
    if (const int failed = ssFilterToCurRev(callerPath, copy, &madeCopy); failed != 0) return failed;
    if (!madeCopy) return 0;
    path = copy;
    status = openDump(path, &file);
    if (status != 0 && file) {
      std::fclose(file);
      file = nullptr;
      ssDumpReader().text = SSDumpText{};
    }
  }
  if (status != 0) {
    if (madeCopy) unlink(copy.c_str());
    path = callerPath;
    return status;
  }

  // Whatever ends the load, even an abort out of a cell entry, gives everything back.
  struct Restore {
    SSX* ctx;
    FILE* file;
    std::string& path;
    const std::string& callerPath;
    const std::string& copy;
    bool madeCopy;
    int32_t partial = ctx->partialLoad, fileFlag = ctx->fileFlag;
    char argSep = ctx->argSep;
    Coord cell = ctx->curWin ? ctx->curWin->openCell : Coord{};
    ~Restore() {
      std::fclose(file);
      ssDumpReader().text = SSDumpText{};
      if (ctx->curWin) ctx->curWin->openCell = cell;
      freeFontFaceTable(ctx, &spl().faces);
      freeColorMap(ctx, &spl().colors);
      freeAttrStrHash(ctx);
      if (madeCopy) unlink(copy.c_str());
      path = callerPath;
      ctx->argSep = argSep;
      ctx->fileFlag = fileFlag;
      ctx->partialLoad = partial;
      initSplStatics();
    }
  } restore{ctx, file, path, callerPath, copy, madeCopy};
  ctx->partialLoad = 1;
  // The file's forms are English (names, separators, decimal and comment characters).
  SSFileForms forms(ctx);
  SSDumpReader& r = ssDumpReader();
  r.revision = s.docRev;
  r.text.lineLength = SS_DUMP_LINE_LENGTH;
  // Parsed attribute strings are kept for this load only: their indexes belong to
  // this document.
  initAttrStrHash(ctx);

  const int toEnd = readBody(ctx);
  // A source without cell lines never reaches the check of the first cell line; it
  // lacks the names just the same.
  const int result = s.linkMode && s.matchCount == 0 ? SPL_NO_LINK_FOUND : 0;
  if (toEnd) ctx->doc->modified = 1;
  return result;
}
