// The Excel 5 path's sheet model and its dump reader. Every table the dump fills
// is bounded by the workbook's own limits (256 sheets, 16,384 rows, 256 columns,
// 255 referenced sheets a sheet): what lies past them is dropped, never wrapped.
#include "xl5model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "expnum.h"
#include "imputil.h"
#include "exptext.h"
#include "lotwrite.h"
#include "sheetexp.h"
#include "xl5fmt.h"
#include "xlstabs.h"

namespace expo {

SSEXPRec SSEXP;
// The formula and position of the formula cell read last. A "Formula:" line carries only a number,
// and DoNonCellLine stores these two under it.
std::string LastFormula;
RangeCorner LastRng;

namespace {

// ---- reader state ----------------------------------------------------------------
ExpView* currentView = nullptr;
int currentSheet = -1;
// Set while the lines belong to a view that is not a sheet's own. sheetView() then turns the lines
// away although currentView still points to a sheet.
bool namedView = false;
std::string sheetIdentifier;
// The last title row and column of an unbroken run counted from 1; 0 means that no run is open.
int lastTitleRow = 0, lastTitleCol = 0;
// Shared formulas already analysed for the view last given one.
int sharedView = -1;
std::vector<int> sharedSeen;
// The style list's positions by the style's bytes.
std::map<std::string, int> styleIndex;

// Header and footer state.
int hdrLines = 0, ftrLines = 0, hdrLeft = 0, ftrLeft = 0, section = 0;
// Left, centre and right part of the header or footer being read. secAttr keeps the codes of the
// current line so that they can be repeated on the next one.
std::string secText[3], secAttr[3];

constexpr size_t kSectionText = 159, kSectionAttr = 8, kHeaderText = 4096, kNotExported = 4095;

void appendCut(std::string& to, const std::string& text, size_t limit) {
  // A text that has reached its limit stays as it is; what does not fit is dropped without a
  // message.
  if (to.size() < limit) to.append(text, 0, limit - to.size());
}

bool startsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Returns true only when the value was really added: a duplicate and a full list both give false.
bool addUnique(std::vector<int>& list, int value, size_t limit) {
  if (std::find(list.begin(), list.end(), value) != list.end() || list.size() >= limit) return false;
  list.push_back(value);
  return true;
}

void addSheetRef(int view, int sheet) {
  if (view >= 0 && view < XL5_SHEETS && sheet >= 0 && sheet < XL5_SHEETS)
    addUnique(SSEXP.sheetRefs[view].refSheets, sheet, 255);
}

// Sheets are lettered as columns are, so the column parser reads the letters and its column number
// is the sheet number. Returns -1 when they cannot be read.
int sheetOfLetters(const char* letters) {
  RangeRecord r;
  if (!filtPrsCols(letters, &r)) return -1;
  return r.first.col;
}

}  // namespace

// ---- the model -----------------------------------------------------------------

bool IsPlaneValid(int index) { return unsigned(index) < XL5_SHEETS && SSEXP.views[index]; }
// Tests the upper limit only. CreateCell checks for negative numbers itself.
bool IsRowValid(int row) { return row < XL5_ROWS; }
bool IsColValid(int col) { return col < XL5_COLS; }

// The sheet's view, made on first use: a dump may give a sheet's cells before its
// view lines, or no view lines at all, and every cell still reaches the workbook.
ExpView* CreateView(int index) {
  // As unsigned, a negative index becomes a very large one, so a single comparison turns away both
  // ends.
  if (unsigned(index) >= XL5_SHEETS) return nullptr;
  if (SSEXP.views[index]) return SSEXP.views[index].get();
  SSEXP.views[index] = std::make_unique<ExpView>();
  ExpView* v = SSEXP.views[index].get();
  // The name comes from the sheets table if that has been read; otherwise index 0 becomes
  // "Sheet1". DoLoadPlatesTable corrects the name if the table comes later.
  v->name = SSEXP.sheetNames[index].empty() ? "Sheet" + std::to_string(index + 1) : SSEXP.sheetNames[index];
  v->defRowHeight = SSEXP.defaultFontSize;
  v->defColWidth = SSEXP.docColWidth;
  ++SSEXP.viewCount;
  return v;
}

const char* GetSheetName(int index) {
  if (unsigned(index) >= XL5_SHEETS || !SSEXP.views[index]) return nullptr;
  return SSEXP.views[index]->name.c_str();
}

ExpView* ExpGetView(int index) { return IsPlaneValid(index) ? SSEXP.views[index].get() : nullptr; }

namespace {

// The row element of the row: the dump gives a view's rows in ascending order, so
// the last element is tried first.
ExpRow* findRow(ExpView* v, int row) {
  // The result points into the vector of rows and must not be kept once another row has been added
  // to the view.
  if (!v->rows.empty() && v->rows.back().row == row) return &v->rows.back();
  for (ExpRow& r : v->rows)
    if (r.row == row) return &r;
  return nullptr;
}

}  // namespace

std::vector<ExpCell>* ExpGetCellList(int view, int row) {
  ExpView* v = ExpGetView(view);
  ExpRow* r = v ? findRow(v, row) : nullptr;
  return r ? &r->cells : nullptr;
}

ExpCell* ExpGetCell(int view, int row, int col) {
  std::vector<ExpCell>* cells = ExpGetCellList(view, row);
  if (!cells) return nullptr;
  for (ExpCell& c : *cells)
    if (c.col == col) return &c;
  return nullptr;
}

// Gives a new cell at the position, making the view and the row if needed, or null when the
// position lies outside the workbook. The pointer holds only until the next cell is added to the
// same row, since the vector may move its elements.
ExpCell* CreateCell(int view, int row, int col) {
  if (unsigned(view) >= XL5_SHEETS || !IsRowValid(row) || !IsColValid(col) || row < 0 || col < 0) return nullptr;
  ExpView* v = CreateView(view);
  ExpRow* r = findRow(v, row);
  if (!r) {
    v->rows.push_back(ExpRow{row, {}});
    ++v->rowCount;
    r = &v->rows.back();
  }
  r->cells.emplace_back();
  r->cells.back().col = col;
  return &r->cells.back();
}

void SetExtRef(const char* letters) {
  const int sheet = sheetOfLetters(letters);
  if (sheet >= 0) addUnique(SSEXP.referencedSheets, sheet, 256);
}

// An offset of 0 means the view's own sheet and ignores the letters. Otherwise it counts from 1:
// offset 1 is the sheet the letters name, offset 3 the second one after it.
void SetSheetExtRef(int view, const char* letters, int offset) {
  if (offset == 0) return addSheetRef(view, view);
  const int sheet = sheetOfLetters(letters);
  if (sheet >= 0) addSheetRef(view, sheet + offset - 1);
}

void GetAddinName(const std::string& formula, int view) {
  if (view < 0 || view >= XL5_SHEETS) return;
  for (int i = 0; i < XLS_ADDINS; ++i) {
    const size_t at = formula.find(XlsAddInFn[i]);
    // A name counts only with an opening parenthesis directly after it. If the name ends the
    // formula, compare sees an empty piece and reports a difference.
    if (at != std::string::npos && formula.compare(at + std::strlen(XlsAddInFn[i]), 1, "(") == 0)
      addUnique(SSEXP.sheetRefs[view].addinFuncs, i, XLS_ADDINS);
  }
}

// Records which sheets and add-in functions a formula uses. For a shared formula the cell holds
// only a number, so the stored text is looked up and analysed in its place, once for the view as
// long as that view's cells follow one another.
void AddToExtRef(int view, const std::string& formula, int shared) {
  std::string text = formula;
  int offset = 0;
  if (shared) {
    if (view != sharedView) {
      sharedSeen.assign(1, shared);
      sharedView = view;
    } else if (std::find(sharedSeen.begin(), sharedSeen.end(), shared) != sharedSeen.end()) {
      return;
    } else {
      sharedSeen.push_back(shared);
    }
    const ShForm* s = GetShForm(shared);
    if (!s) return;
    text = s->text;
    // The relative sheets of a shared formula move with the cell. If it was defined on sheet 0 and
    // is used on sheet 2, the offset is 2 and a relative B (sheet 1) means sheet 3.
    offset = view - s->sheet;
  }
  GetAddinName(text, view);
  const int n = int(text.size());
  bool quoted = false;
  int P = 0;
  // Looks for the one or two letters before a colon, the sheet part of a reference. P counts the
  // corners of a range that named a sheet: 1 after the first and back to 0 after the second. Text
  // in quotes is passed over.
  for (int i = 0; i < n; ++i) {
    const char c = text[size_t(i)];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    // The second corner of a range that names no sheet of its own.
    if (P == 1 && i < n - 4 && c == '.' && text[size_t(i + 1)] == '.' && text[size_t(i + 3)] != ':' &&
        text[size_t(i + 4)] != ':') {
      addSheetRef(view, view);
      P = 0;
      continue;
    }
    if (i >= n - 2 || (text[size_t(i + 1)] != ':' && text[size_t(i + 2)] != ':')) continue;
    // The dollar sign is either just before the match or its first character: in "$AB:A1" the
    // match starts at A, in "$B:A1" at the dollar sign itself.
    const bool absolute = (i > 0 && text[size_t(i - 1)] == '$') || c == '$';
    ++P;
    if (i > 2) {
      const int d = absolute ? 1 : 0;
      // Looks for ".." before the sheet letters. That makes this the second corner of a range
      // whose first corner named no sheet, as in "A1..B:C3", so P returns to 0 and the view's own
      // sheet is recorded as well. Two places are tried because a one-letter name matches from the
      // character before it.
      auto dots = [&](int a, int b) { return a >= 0 && text[size_t(a)] == '.' && text[size_t(b)] == '.'; };
      if ((dots(i - 2 - d, i - 1 - d) || dots(i - 1 - d, i - d)) && P == 1) P = 0;
    }
    const int colon = text[size_t(i + 1)] == ':' ? i + 1 : i + 2;
    std::string letters;
    // The match may begin one character early, with an operator or a dot, so only letters are
    // taken: "+B:A1" gives "B".
    for (int k = i; k < colon; ++k) {
      const char l = text[size_t(k)];
      if ((l >= 'A' && l <= 'Z') || (l >= 'a' && l <= 'z')) letters += l;
    }
    RangeRecord r;
    if (!letters.empty() && letters.size() <= 2 && filtPrsCols(letters.c_str(), &r) && r.first.col == r.last.col) {
      SetExtRef(letters.c_str());
      if (P == 0) addSheetRef(view, view);
      // An absolute sheet stays where it is; only a relative one moves by the offset. addSheetRef
      // drops a result outside the workbook.
      addSheetRef(view, r.first.col + (absolute ? 0 : offset));
      if (P == 2) P = 0;
    }
    // Continues after the colon. Otherwise the second letter of a two-letter name would match
    // again and count as another corner.
    i = colon;
  }
}

// ---- header and footer -----------------------------------------------------------

void getHFAttrs(std::string& codes, std::string& plain) {
  std::string sized;
  plain.clear();
  // Rewrites the dump's letters as Excel's "&" codes. The font size goes only into codes and not
  // into plain, so it is not repeated on later lines: "BP12" leaves codes as "&B&12" and plain as
  // "&B". The digits match no letter and fall through.
  for (size_t i = 0; i < codes.size(); ++i) {
    const char c = codes[i];
    if (c == 'B' || c == 'I' || c == 'S') {
      sized += '&';
      sized += c;
      plain += '&';
      plain += c;
    } else if (c == 'U') {
      // "U1" is a single underline; U with anything else after it becomes the double one.
      const char* u = i + 1 < codes.size() && codes[i + 1] == '1' ? "&U" : "&E";
      sized += u;
      plain += u;
    } else if (c == 'P') {
      sized += '&';
      sized.append(codes, i + 1, 2);
    }
  }
  codes = sized;
}

void getHdrFtrText(std::string& text) {
  std::string out;
  // The number of characters still to be dropped after a "#": the code letter and any digits of
  // its format number.
  int skip = 0;
  // The number the n characters at the position read as (its leading digits), or -1.
  auto digitsAt = [&](size_t at, size_t n) {
    if (at + n > text.size() || text[at] < '0' || text[at] > '9') return -1;
    return std::atoi(text.substr(at, n).c_str());
  };
  // Replaces the suite's "#" codes by Excel's. "#d12 x" becomes "&D x": the number 12 is a date
  // format, so skip is 3 and the d, the 1 and the 2 disappear.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      const char code = i + 1 < text.size() ? text[i + 1] : 0;
      const size_t after = i + 2, rest = text.size() > after ? text.size() - after : 0;
      switch (code) {
        case 'c': out += "&N"; skip = 1; break;
        case 'd': {
          out += "&D";
          const int two = rest >= 2 ? digitsAt(after, 2) : -1;
          const int one = rest >= 1 ? digitsAt(after, 1) : -1;
          // The number may have one or two digits. "#d34" names no format from 1 to 12, so only
          // the letter is dropped and 34 stays as text.
          if (two >= 10 && two <= 12) skip = 3;
          else if (rest >= 2 && two >= 1 && two <= 9) skip = 2;
          else if (rest == 1 && one >= 1 && one <= 9) skip = 2;
          else skip = 1;
          break;
        }
        case 'n': out += "&F"; skip = 1; break;
        case 'p': out += "&P"; skip = 1; break;
        case 's': out += "&A"; skip = 1; break;
        case 't': {
          out += "&T";
          const int one = rest >= 1 ? digitsAt(after, 1) : -1;
          skip = one >= 1 && one <= 6 ? 2 : 1;
          break;
        }
        // A "#" before an unknown letter is ordinary text and is kept.
        default: out += '#'; break;
      }
    } else if (c == '&') {
      // Excel starts its codes with "&", so a literal one has to be doubled.
      out += "&&";
    } else if (skip == 0) {
      out += c;
    } else {
      --skip;
    }
  }
  text = out;
}

namespace {

void clearSections(bool keepLeft) {
  for (int s = 0; s < 3; ++s) {
    if (!(keepLeft && s == 0)) secText[s].clear();
    secAttr[s].clear();
  }
}

void lcrStrtEnd(int sec, int number, char letter) {
  section = sec;
  std::string& text = secText[sec - 1];
  if (number == 0) {
    appendCut(text, std::string("&") + letter, kSectionText);
  } else {
    appendCut(text, secAttr[sec - 1] + "\n", kSectionText);
    secAttr[sec - 1].clear();
  }
}

// Takes one piece of text. Pieces go to the header until its count is used up and after that to
// the footer; with neither open the piece is dropped. The last piece joins left, centre and right
// into the finished text.
void hfPiece(std::string piece) {
  getHdrFtrText(piece);
  std::string* target = nullptr;
  if (hdrLeft > 0) {
    --hdrLeft;
    target = &SSEXP.header;
  } else if (ftrLines != 0 && ftrLeft > 0) {
    --ftrLeft;
    target = &SSEXP.footer;
  } else {
    return;
  }
  // Before any section line there is no part to add to, so the text is lost, but the piece has
  // already been counted.
  if (section >= 1) appendCut(secText[section - 1], piece, kSectionText);
  const bool done = target == &SSEXP.header ? hdrLeft == 0 : ftrLeft == 0;
  if (!done) return;
  for (const std::string& s : secText) appendCut(*target, s, kHeaderText);
  clearSections(target == &SSEXP.footer);
}

}  // namespace

bool DoHeaderFooterLine(const std::string& line) {
  const char* s = line.c_str();
  int n = 0;
  bool matched = false;
  // A line count opens the header or the footer: three pieces a line.
  for (bool footer : {false, true}) {
    if (std::sscanf(s, footer ? "FlineCount %d" : "HlineCount %d", &n) != 1) continue;
    matched = true;
    // A count of 0 leaves the stored text alone. Counts from 1 to 999 set how many pieces to
    // expect, so 2 lines give 6; any other count expects none.
    if (n == 0) continue;
    (footer ? SSEXP.footer : SSEXP.header).clear();
    clearSections(false);
    (footer ? ftrLines : hdrLines) = n;
    (footer ? ftrLeft : hdrLeft) = n > 0 && n < 1000 ? n * 3 : 0;
  }
  const struct {
    const char* pattern;
    int sec;
    char letter;
  } sections[] = {{"HleftText %d", 1, 'L'}, {"HcentText %d", 2, 'C'}, {"HrightText %d", 3, 'R'},
                  {"FleftText %d", 1, 'L'}, {"FcentText %d", 2, 'C'}, {"FrightText %d", 3, 'R'}};
  for (const auto& p : sections)
    if (std::sscanf(s, p.pattern, &n) == 1) {
      matched = true;
      lcrStrtEnd(p.sec, n, p.letter);
    }
  if (startsWith(line, "HFATTRS ") && line.size() > 8) {
    matched = true;
    std::string codes = line.substr(8, line.find(' ', 8) == std::string::npos ? std::string::npos
                                                                             : line.find(' ', 8) - 8);
    std::string plain;
    getHFAttrs(codes, plain);
    if (section >= 1) {
      // The codes take effect in the text at once, while the plain ones wait for lcrStrtEnd to
      // repeat them on the next line.
      appendCut(secAttr[section - 1], plain, kSectionAttr);
      appendCut(secText[section - 1], codes, kSectionText);
    }
  }
  if (startsWith(line, "HFTEXT ") && line.size() >= 8) {
    matched = true;
    // The piece starts one character after the prefix's blank. A line of exactly 8 characters
    // gives an empty piece, which still has to count as one of the three in its line.
    hfPiece(line.substr(8));
  }
  return matched;
}

// ---- the dump reader -----------------------------------------------------------------

void InitializeSSEXP() {
  // Resets the model, the reader's own state and the format lists together. Style positions and
  // shared formula marks refer to those lists, so clearing only some of them would leave numbers
  // pointing at the wrong entries.
  SSEXP = SSEXPRec();
  currentView = nullptr;
  currentSheet = -1;
  namedView = false;
  sheetIdentifier.clear();
  lastTitleRow = lastTitleCol = 0;
  sharedView = -1;
  sharedSeen.clear();
  styleIndex.clear();
  hdrLines = ftrLines = hdrLeft = ftrLeft = section = 0;
  clearSections(false);
  LastFormula.clear();
  LastRng = RangeCorner{};
  Xl5Doc = Xl5Document{};
  Xl5List = Xl5Lists{};
}

namespace {

int styleCode(const char* word, int fallback) {
  ExpStyle s;
  const char* end = nullptr;
  const int code = filtParseStyle(word, &end, &s);
  return code == 0 ? fallback : code;
}

Xl5Style xl5StyleOf(const ExpStyle& s, bool locked) {
  Xl5Style x;
  x.kind = s.kind;
  x.numberFormat = s.style < 0 ? 0x020F : s.style;
  x.align = s.align < 0 ? 0 : s.align;
  x.attrs = s.attrs;
  x.fontColour = s.fontColor;
  // Only the value 1 counts as wrapping. Bit 23, set just below for a locked cell, is where
  // KvToXl5XF looks for the lock.
  x.flags = s.flags == 1 ? 1 : 0;
  if (locked) x.flags |= 1u << 23;
  for (int i = 0; i < 4; ++i) x.borders[i] = Xl5Border{s.borders[i].style, s.borders[i].color};
  x.pattern = s.shading[0];
  x.patternColour1 = s.shading[1];
  x.patternColour2 = s.shading[2];
  return x;
}

// The key is the raw bytes of 17 ints, which have no gaps between them. A field added to Xl5Style
// has to be added here too, or two styles that differ only in it would be taken for one.
std::string styleKey(const Xl5Style& s) {
  std::string key;
  const int v[] = {s.kind, s.numberFormat, s.align, int(s.attrs), s.fontColour, int(s.flags),
                   s.borders[0].style, s.borders[0].colour, s.borders[1].style, s.borders[1].colour,
                   s.borders[2].style, s.borders[2].colour, s.borders[3].style, s.borders[3].colour,
                   s.pattern, s.patternColour1, s.patternColour2};
  key.assign(reinterpret_cast<const char*>(v), sizeof v);
  return key;
}

// Returns the position of an equal style or of the one just added. That position is what a cell
// keeps and what GetXFIdxFromSPIdx expects.
int addStyle(const Xl5Style& s) {
  const auto [at, added] = styleIndex.emplace(styleKey(s), int(Xl5Doc.styles.size()));
  if (added) Xl5Doc.styles.push_back(s);
  return at->second;
}

// A name that ends in a colon, such as "A:", is a sheet's own view and becomes the current one.
// Any other name only sets namedView, so that the lines of that view are ignored.
void viewStart(const char* name) {
  sheetIdentifier = name;
  if (sheetIdentifier.empty() || sheetIdentifier.back() != ':') {
    namedView = true;
    return;
  }
  namedView = false;
  RangeRecord r;
  if (!filtPrsSheetView(name, &r)) return;
  currentView = CreateView(r.first.sheet);
  if (!currentView) return;
  currentSheet = r.first.sheet;
  // A cell may have created this view earlier with the defaults known then, so they are set again
  // from the values known now.
  currentView->defRowHeight = SSEXP.defaultFontSize;
  currentView->defColWidth = SSEXP.docColWidth;
  lastTitleRow = lastTitleCol = 0;
}

bool sheetView() { return currentView && !namedView; }

void DoRowsVisible(const std::string& text) {
  if (!sheetView()) return;
  RangeRecord r;
  if (!filtPrsRows(text.c_str(), &r)) return;
  if (currentView->visibleRows.size() < size_t(XL5_ROWS)) currentView->visibleRows.emplace_back(r.first.row, r.last.row);
}

// Counts title rows or columns only while they run without a gap from 1. The values 1, 2, 3 give
// 3, while 1, 2, 5 set the count back to 0. A run that does not begin at 1 is ignored.
void titleStep(int value, int& last, uint16_t& count) {
  if (last == 0 && value != 1) return;
  if (value == last + 1) {
    last = value;
    ++count;
  } else {
    last = 0;
    count = 0;
  }
}

void DoLoadColorMap(FILE* stream) {
  const bool first = !SSEXP.colourMapRead;
  SSEXP.colourMapRead = true;
  if (!first) return;
  std::string line;
  while (NextDumpLine(stream, line) && line != "END COLORMAP") {
    std::vector<std::string> words;
    size_t end = line.find_last_not_of(" \t");
    std::string rest = end == std::string::npos ? "" : line.substr(0, end + 1);
    // A colour name may contain blanks, so the line is split from its end: the last six words are
    // numbers and what is left is the name. "Light Blue 3 100 50 0 0 0" gives "Light Blue" and six
    // numbers.
    for (int i = 0; i < 6 && !rest.empty(); ++i) {
      const size_t blank = rest.find_last_of(" \t");
      words.insert(words.begin(), blank == std::string::npos ? rest : rest.substr(blank + 1));
      rest = blank == std::string::npos ? "" : rest.substr(0, rest.find_last_not_of(" \t", blank) + 1);
      if (blank != std::string::npos && rest.find_last_not_of(" \t") == std::string::npos) rest.clear();
    }
    // Lines that are too short or come after the 256th colour are passed over, but reading goes on
    // so that the end line is still reached.
    if (words.size() < 6 || SSEXP.colours.size() >= 256) continue;
    int n[6];
    for (int i = 0; i < 6; ++i) n[i] = std::atoi(words[size_t(i)].c_str());
    Xl5Colour c;
    c.name = rest;
    // Turns an ink amount and the black share into a light value, not below 0: ink 100 with black
    // 20 gives 255 - 100 - 20 = 135.
    auto comp = [](int x, int k) { return 255 - x > k ? 255 - x - k : 0; };
    c.r = comp(n[1], n[4]);
    c.g = comp(n[2], n[4]);
    c.b = comp(n[3], n[4]);
    if (c.r == 255 && c.g == 255 && c.b == 255) SSEXP.whiteColour = int(SSEXP.colours.size());
    if (c.r == 0 && c.g == 0 && c.b == 0) SSEXP.blackColour = int(SSEXP.colours.size());
    SSEXP.colours.push_back(c);
  }
}

void DoFontTable(FILE* stream) {
  // The list starts with one default face, which the first line of the table replaces. An empty
  // table therefore still leaves typeface 0 defined.
  SSEXP.typefaces.assign(1, "Helvetica");
  std::string line;
  size_t n = 0;
  // The line count is raised inside the condition, so the end line is counted as well and later
  // messages give the right line.
  while (filt_xfgets(line, stream, 80) && ++linecount && line != "END TYPEFACE TABLE") {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    // The position in the list is the typeface number. Lines after the 256th are read but not
    // stored.
    if (n >= 256) continue;
    if (n < SSEXP.typefaces.size()) SSEXP.typefaces[n] = line;
    else SSEXP.typefaces.push_back(line);
    ++n;
  }
}

void DoLoadPlatesTable(FILE* stream) {
  std::string line;
  while (filt_xfgets(line, stream, 80) && ++linecount && line != "END SHEETS TABLE") {
    // %s has no width limit, so the buffer is made as long as the line itself.
    std::vector<char> letters(line.size() + 1);
    char name[65];
    if (std::sscanf(line.c_str(), "Sheet %s ~%64[^~]~", letters.data(), name) != 2) return;
    RangeRecord r;
    // The view parser expects the colon after the letters, which the table leaves out.
    if (!filtPrsSheetView((std::string(letters.data()) + ":").c_str(), &r)) continue;
    const int sheet = r.first.sheet;
    if (sheet < 0 || sheet >= XL5_SHEETS) continue;
    SSEXP.sheetNames[sheet] = name;
    // Cells may have created the view before this table was read, so its name is replaced as well.
    if (SSEXP.views[sheet]) SSEXP.views[sheet]->name = name;
  }
}

void DoNamedRange(const char* name, const char* coordinate) {
  RangeRecord r;
  // A name may stand for a range or for a single cell; both forms are tried before the line is
  // given up.
  if (!filtPrsRange(coordinate, &r) && !filtPrsCell(coordinate, &r)) return;
  // A name always means the same cells, so both corners are marked absolute in column, row and
  // sheet.
  r.first.colAbs = r.first.rowAbs = r.first.sheetAbs = 1;
  r.last.colAbs = r.last.rowAbs = r.last.sheetAbs = 1;
  std::string upper = name;
  force_upper_str(upper.data());
  SSEXP.names.push_back(Xl5NamedRange{upper, r});
}

// Pairs "key:value " after the prefix, at most ten.
template <typename F>
void pairs(const std::string& line, size_t prefix, size_t keyWidth, F each) {
  const char* p = line.c_str() + prefix;
  // Stops at the first piece that is not a pair: no colon, an empty or overlong key, or no number
  // after the colon. The pairs before it have already been passed on.
  for (int pair = 0; pair < 10; ++pair) {
    while (*p == ' ') ++p;
    const char* colon = std::strchr(p, ':');
    if (!colon || colon == p || size_t(colon - p) > keyWidth) return;
    const std::string key(p, size_t(colon - p));
    char* end = nullptr;
    const long value = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1) return;
    p = end;
    each(key, value);
  }
}

void attrTable(FILE* stream) {
  std::string line;
  while (NextDumpLine(stream, line) && line != "Attr Table End") {
    ExpStyle s;
    const size_t open = line.find('(');
    const char* end = nullptr;
    filtParseStyle(open == std::string::npos ? "" : line.c_str() + open + 1, &end, &s);
    const Xl5Style x = xl5StyleOf(s, false);
    // Every line of the table is added to the list, duplicates too, so that its position matches
    // its number in the table, which "Row List" lines refer to. The index keeps the first of equal
    // styles, and addStyle returns that one for cells.
    styleIndex.emplace(styleKey(x), int(Xl5Doc.styles.size()));
    Xl5Doc.styles.push_back(x);
  }
}

void rowList(const std::string& line) {
  // Styled blank cells are taken over only when this environment variable is set, whatever its
  // value.
  if (!std::getenv("KV_PROCESS_BLANKS")) return;
  std::vector<char> letters(line.size() + 1);
  int row = 0, consumed = 0;
  // %n is not counted in the result of sscanf. consumed stays 0 when the text after the row number
  // does not match, hence the second test.
  if (std::sscanf(line.c_str(), "Row List %s !%d: %n", letters.data(), &row, &consumed) != 2 || !consumed) return;
  const int sheet = Str2SheetNum(letters.data());
  const char* p = line.c_str() + consumed;
  for (int g = 0; g < 15; ++g) {
    int first = 0, last = 0, style = 0, used = 0;
    // Each group reads "first-last:style". Rows and styles count from 1 and are reduced below,
    // while columns are used as they stand: "0-3:2" gives columns 0 to 3 the style at position 1.
    if (std::sscanf(p, "%d-%d:%d %n", &first, &last, &style, &used) != 3 || !used) return;
    p += used;
    for (int c = std::max(first, 0); c <= std::min(last, XL5_COLS - 1); ++c)
      if (ExpCell* cell = CreateCell(sheet, row - 1, c)) cell->style = style - 1;
  }
}

}  // namespace

// Sorts the line by its first letter and then by its wording; a line that matches nothing is
// ignored. The table headings read their following lines from the stream themselves, so the main
// loop goes on after the table.
void DoNonCellLine(FILE* stream, const std::string& line) {
  const char* s = line.c_str();
  int n = 0, m = 0, k = 0;
  char word[64];
  // As long as the line itself, so the %s conversions below cannot run past its end.
  std::vector<char> text(line.size() + 1);
  switch (line.empty() ? 0 : line[0]) {
    case 'A':
      if (line == "Attr Table Start") attrTable(stream);
      return;
    case 'B':
      if (std::sscanf(s, "Bottom Margin: %d", &n) == 1) SSEXP.bottomMargin = n;
      return;
    case 'C':
      if (line == "Calculation Automatic") return void(SSEXP.calcMode = 0);
      if (line == "Calculation On Command") return void(SSEXP.calcMode = 2);
      if (std::sscanf(s, "Calculation At Interval: %d", &n) == 1) {
        SSEXP.calcMode = 3;
        // The interval is divided by 1000 and accepted from 1 to 3600: 5000 is stored as 5, while
        // 500 gives 0 and leaves the former interval in place.
        if (n / 1000 >= 1 && n / 1000 <= 3600) SSEXP.calcInterval = n / 1000;
      }
      // The first character gives the order and the second, if it is a digit from 1 to 9, the
      // number of iterations, as in "N3". The number is never left below 1.
      if (std::sscanf(s, "Calculation Style %3s", word) == 1) {
        if (word[0] == 'N') SSEXP.calcOrder = 0;
        if (word[0] == 'R') SSEXP.calcOrder = 1;
        if (word[0] == 'C') SSEXP.calcOrder = 2;
        if (word[1] >= '1' && word[1] <= '9') SSEXP.iterations = word[1] - '0';
        if (SSEXP.iterations < 1) SSEXP.iterations = 1;
        return;
      }
      if (std::sscanf(s, "Calc Background Enabled: %d", &n) == 1) return void(SSEXP.background = n != 0);
      if (std::sscanf(s, "Calc On Display: %d", &n) == 1) return void(SSEXP.onDisplay = n != 0);
      if (std::sscanf(s, "Calc Type Conversion: %d", &n) == 1) return void(SSEXP.typeConversion = n != 0);
      if (line == "COLORMAP") DoLoadColorMap(stream);
      return;
    case 'D':
      if (startsWith(line, "Date Numbers Standard")) return void(SSEXP.dateStandard = true);
      if (std::sscanf(s, "Default Label Style %3s", word) == 1) return void(SSEXP.defaultLabelStyle = styleCode(word, 0x020F));
      if (std::sscanf(s, "Document Column Width: %d", &n) == 1) return void(SSEXP.docColWidth = n);
      if (std::sscanf(s, "Default Number Style %6s", word) == 1) {
        const int code = styleCode(word, 0x020F);
        // Number styles of the 0x0B00 group are not accepted as the default and give way to
        // 0x020F, the value also used when the word cannot be read.
        SSEXP.defaultNumberStyle = (code & 0x0F00) == 0x0B00 ? 0x020F : code;
      }
      return;
    case 'G':
      ObjectLeftOut(line, linecount);
      return;
    case 'F':
    case 'H':
      // Belongs to the formula cell read just before: its text and position become shared formula
      // n. AddToExtRef fetches it by that number when another cell uses it.
      if (std::sscanf(s, "Formula: %d", &n) == 1) return PutShForm(n, LastFormula.c_str(), LastRng);
      DoHeaderFooterLine(line);
      return;
    case 'L':
      if (std::sscanf(s, "Left Margin: %d", &n) == 1) return void(SSEXP.leftMargin = n);
      // printFlags holds three settings: bit 0 landscape, bit 1 grid lines, bit 2 fit to page.
      // Each line clears and sets its own bit and leaves the others alone.
      if (std::sscanf(s, "Landscape: %d", &n) == 1) SSEXP.printFlags = (SSEXP.printFlags & ~1) | (n != 0);
      return;
    case 'M':
      if (std::sscanf(s, "Minimal Recalc: %d", &n) == 1) SSEXP.minimalRecalc = n != 0;
      return;
    case 'N': {
      char name[61], coord[21];
      if (std::sscanf(s, "Named Range, Name: .%60[^.]. Coordinate: %20s", name, coord) == 2) return DoNamedRange(name, coord);
      if (std::sscanf(s, "No Grid Adrress: %d", &n) == 1) SSEXP.noGrid = n;
      return;
    }
    case 'P':
      if (std::sscanf(s, "Print GridLines: %d", &n) == 1) return void(SSEXP.printFlags = (SSEXP.printFlags & ~2) | (n != 0) << 1);
      if (std::sscanf(s, "Page Height: %d", &n) == 1) return void(SSEXP.pageHeight = n);
      if (std::sscanf(s, "Page Width: %d", &n) == 1) return void(SSEXP.pageWidth = n);
      if (std::sscanf(s, "PrintToFit:%d  Wide:%d  Tall: %d", &n, &m, &k) == 3) {
        SSEXP.printFlags = (SSEXP.printFlags & ~4) | (n & 1) << 2;
        SSEXP.fitWide = m;
        SSEXP.fitTall = k;
      }
      return;
    case 'R':
      if (std::sscanf(s, "Right Margin: %d", &n) == 1) return void(SSEXP.rightMargin = n);
      if (startsWith(line, "Row List ")) rowList(line);
      return;
    case 'S':
      if (line == "SHEETS TABLE") return DoLoadPlatesTable(stream);
      if (std::sscanf(s, "Show PageBreaks: %d", &n) == 1) return void(SSEXP.showPageBreaks = n);
      if (startsWith(line, "Symbols -")) {
        std::vector<char> a(line.size() + 1), b(line.size() + 1), c(line.size() + 1);
        int v[10] = {};
        const int got = std::sscanf(s, "Symbols -%[^-]- -%[^-]- %d %d %d %d %d %d %d %d %d %d %s", a.data(), b.data(),
                                    &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], c.data());
        if (got < 7) return;
        // The dump gives the alignment as a small number. Times 16 it lands in the 0x70 bits that
        // KvToXLSAlign tests: 2 becomes 0x20 and the result is 3.
        SSEXP.defaultTextAlign = KvToXLSAlign(v[8] * 16);
        SSEXP.defaultNumberAlign = KvToXLSAlign(v[9] * 16);
        SSEXP.defaultFontSize = v[5];
      }
      return;
    case 'T': {
      if (std::sscanf(s, "Top Margin: %d", &n) == 1) return void(SSEXP.topMargin = n);
      if (line == "TYPEFACE TABLE") return DoFontTable(stream);
      double x = 0, y = 0;
      if (std::sscanf(s, "Top Corner %s xoff = %lf yoff = %lf", text.data(), &x, &y) == 3) {
        ObjectLeftOut(line, linecount);
        if (SSEXP.notExported.empty())
          SSEXP.notExported = "Object(s) at the following locations were not exported from Corvexware: ";
        appendCut(SSEXP.notExported, std::string(text.data()) + ", ", kNotExported);
      }
      return;
    }
    case 'V': {
      char name[31];
      RangeRecord r;
      if (std::sscanf(s, "View Columns Visible: %s", text.data()) == 1) {
        if (sheetView() && filtPrsCols(text.data(), &r)) {
          currentView->listsVisibleColumns = true;
          // A column word has two parts: the top four bits mark the column as visible and the bits
          // below hold its width. Setting them with "or" keeps a width that was read first.
          for (int c = std::max<int>(r.first.col, 0); c <= std::min<int>(r.last.col, XL5_COLS - 1); ++c)
            currentView->colWords[size_t(c)] |= int32_t(0xF0000000u);
        }
        return;
      }
      if (std::sscanf(s, "View Default Column Width %d", &n) == 1) {
        // Only the document's width changes here. Views read it when they are created or started,
        // so it applies to those that follow.
        if (currentView) SSEXP.docColWidth = std::clamp(n, 4, 254);
        return;
      }
      if (std::sscanf(s, "View Start, Name: ~%30[^~]~", name) == 1) return viewStart(name);
      if (startsWith(line, "View Column Widths: ")) {
        if (!sheetView()) return;
        pairs(line, 20, 3, [](const std::string& key, long value) {
          RangeRecord c;
          if (filtPrsCols(key.c_str(), &c) && c.first.col >= 0 && c.first.col < XL5_COLS) {
            // The width; the visible bits stay whichever record came first.
            int32_t& word = currentView->colWords[size_t(c.first.col)];
            word = int32_t((uint32_t(word) & 0xF0000000u) | uint32_t(std::clamp<long>(value, 1, 254)));
          }
        });
        return;
      }
      if (std::sscanf(s, "View Rows Visible: %s", text.data()) == 1) return DoRowsVisible(text.data());
      if (std::sscanf(s, "View Title Row: %s", text.data()) == 1) {
        if (!sheetView()) return;
        // A title row is also a visible row. The line gives only its number, so the view's
        // identifier is put in front to make the form filtPrsRows reads.
        DoRowsVisible(sheetIdentifier + text.data());
        titleStep(std::atoi(text.data()), lastTitleRow, SSEXP.sheetRefs[currentSheet].titleRows);
        return;
      }
      if (std::sscanf(s, "View Title Column: %s", text.data()) == 1) {
        if (sheetView() && filtPrsCols(text.data(), &r))
          titleStep(r.first.col + 1, lastTitleCol, SSEXP.sheetRefs[currentSheet].titleCols);
        return;
      }
      if (startsWith(line, "View Row Heights: ")) {
        if (!sheetView()) return;
        pairs(line, 18, 5, [](const std::string& key, long value) {
          RangeRecord rows;
          if (!filtPrsRows(key.c_str(), &rows) || rows.first.row < 0 || rows.first.row >= XL5_ROWS) return;
          // Bit 0x8000 is not part of the height: 0x8014 means 20. Heights over 200 are replaced
          // by the view's default.
          int h = int(value & ~0x8000L);
          if (h > 200) h = currentView->defRowHeight;
          // The table for all rows is created with the first height, so views without any stay
          // small. A 0 in it marks a row with no height given.
          if (currentView->rowHeights.empty()) currentView->rowHeights.assign(XL5_ROWS, 0);
          currentView->rowHeights[size_t(rows.first.row)] = h;
        });
        return;
      }
      // Without a current view, sheetView() turns away further view lines until the next one
      // starts.
      if (std::sscanf(s, "View End, Name: ~%30[^~]~", name) == 1) currentView = nullptr;
      return;
    }
    case 'W': {
      char cell[31];
      if (std::sscanf(s, "Window Top Left: %30s", cell) == 1) {
        RangeRecord r;
        if (filtPrsCell(cell, &r)) SSEXP.windowTopLeft = r;
        return;
      }
      if (std::sscanf(s, "Window No Grid Adrress: %d", &n) == 1) SSEXP.noGrid = n;
      return;
    }
    default: return;
  }
}

// Reads one cell: optional marks, a style in parentheses, the coordinate, a separator and the
// value. The separator tells the kind: ":" a constant, ";" a formula with its result first, "." a
// shared formula. A line that does not fit this form is dropped before any cell is made.
void DoCellLine(const std::string& line) {
  const char* p = line.c_str();
  const char* const lineEnd = p + line.size();
  bool prot = false;
  // A leading P marks a protected cell, unless an r follows it.
  if (*p == 'P' && p[1] != 'r') {
    prot = true;
    SSEXP.protectionUsed = true;
    ++p;
  }
  if (*p == 'I') ++p;
  if (*p == ' ') ++p;
  ExpStyle style;
  if (*p == '(') {
    const char* end = nullptr;
    // The style must end exactly in ") ", otherwise the coordinate would be looked for in the
    // wrong place.
    if (filtParseStyle(p + 1, &end, &style) == 0 || *end != ')' || end[1] != ' ') return;
    p = end + 2;
  }
  const char* coord = p;
  const char* sep = nullptr;
  auto separator = [](char c) { return c == ':' || c == ';' || c == '.'; };
  std::string coordText;
  for (int i = 0; i < 7 && coord[i]; ++i)
    if (coord[i] == '!' || separator(coord[i])) {
      sep = coord + i;
      break;
    }
  if (!sep) return;
  // With a sheet, the first mark found is the "!" between sheet and cell, so the real separator is
  // looked for after it. The cell parser wants a colon there: "A!B5" is handed on as "A:B5".
  if (*sep == '!') {
    const char* bang = sep;
    sep = nullptr;
    for (const char* q = bang + 1; q < coord + 10 && *q; ++q)
      if (separator(*q)) {
        sep = q;
        break;
      }
    if (!sep) return;
    coordText.assign(coord, size_t(sep - coord));
    coordText[size_t(bang - coord)] = ':';
  } else {
    coordText.assign(coord, size_t(sep - coord));
  }
  RangeRecord cell;
  // Rows and columns past the workbook's limits are dropped here; CreateCell turns away negative
  // ones and bad sheets.
  if (!filtPrsCell(coordText.c_str(), &cell) || cell.first.row >= XL5_ROWS || cell.first.col >= XL5_COLS) return;
  const int sheet = cell.first.sheet, row = cell.first.row, col = cell.first.col;
  ExpCell* c = CreateCell(sheet, row, col);
  if (!c) return;
  c->line = linecount;
  const char kind = *sep;
  // Without a blank after the separator there is no value, and the cell carries only its style.
  if (sep[1] == ' ') {
    const char* V = sep + 2;
    if (!*V || (V[0] == ' ' && !V[1])) {
      // An empty value makes a blank cell. The kind is changed before the style is stored at the
      // end, so such cells get a style entry of their own.
      style.kind = 204;
    } else if (kind == ':') {
      double N = 0;
      int format = 0, decimals = 0;
      // A label style settles the matter before any parsing, so digits typed as text remain text.
      // Otherwise whatever cannot be read as a number becomes a label.
      if (style.kind == STYLE_KIND_LABEL || !ParseNumForFilter(0, V, &format, &decimals, &N)) {
        c->kind = XC_LABEL;
        c->value = V;
      } else {
        c->kind = XC_NUMBER;
        c->value = V;
        c->booleanResult = (style.style & 0x0F00) == 0x0100 && style.style >= 0;
        // A date keeps its time of day, as every other target writes it.
        if ((style.style & 0x0F00) == 0x0800 && style.style >= 0) {
          // Excel counts a 29 February 1900 that did not exist, so day numbers from 60 on are one
          // higher there: 60.5 becomes 61.5, while 59 stays.
          if (N > 59 && !SSEXP.dateStandard) N += 1;
          char b[64];
          std::snprintf(b, sizeof b, "%.15g", N);
          c->value = b;
        }
      }
      c->hasValue = true;
    } else {
      const char* after = nullptr;
      if (V[0] == ' ' && V[1] == ' ') {
        // No value: the empty text the import writes so.
        after = V;
        c->kind = XC_FORMULA_TEXT;
        c->value.clear();
        c->textResult = true;
      } else if (*V == '"') {
        std::string content;
        after = getStrVal(V, content);
        if (!after) after = lineEnd;
        c->kind = XC_FORMULA_TEXT;
        c->value = content;
        c->textResult = true;
      } else {
        c->kind = XC_FORMULA;
        c->booleanResult = (style.style & 0x0F00) == 0x0100 && style.style >= 0;
        // Two blanks separate the result from the formula. Without them the rest of the line is
        // the result and the formula is empty.
        const char* dbl = std::strstr(V, "  ");
        after = dbl ? dbl : lineEnd;
        c->value.assign(V, size_t(after - V));
        char* end = nullptr;
        const double N = std::strtod(c->value.c_str(), &end);
        const bool date = (style.style & 0x0F00) == 0x0800 && style.style >= 0;
        if (end != c->value.c_str() && *end && date) {
          char b[64];
          std::snprintf(b, sizeof b, "%.0f", N);
          c->value = b;
        } else if (end != c->value.c_str() && date && N > 59 && !SSEXP.dateStandard) {
          // A date result counts as a date constant does: the workbook's leap day.
          char b[64];
          std::snprintf(b, sizeof b, "%.15g", N + 1);
          c->value = b;
        }
      }
      c->hasValue = true;
      const char* f = std::min(after + 2, lineEnd);
      // An array formula begins with its range between two "~". If the second one is absent, the
      // range and the formula both stay empty.
      if (*f == '~') {
        const char* close = std::strchr(f + 1, '~');
        if (close) c->arrayRange.assign(f + 1, size_t(close - f - 1));
        f = close ? close + 1 : lineEnd;
        while (*f == ' ') ++f;
        c->kind = XC_ARRAY;
      }
      int shared = 0;
      if (kind == '.') {
        // For a shared formula the text here is only its number, and AddToExtRef uses that number
        // to find the real text.
        shared = std::atoi(f);
        c->kind = XC_SHARED;
      }
      c->formula = f;
      c->hasFormula = true;
      // A formula waiting on an error is that error.
      if (!c->textResult && ErrorValueOfState(c->value.c_str()))
        c->value = ErrorStateOfFormula(sheet, row, col, c->value, f);
      // Kept for a "Formula:" line that may follow and give this formula a shared number.
      LastFormula = f;
      LastRng = cell.first;
      AddToExtRef(sheet, c->formula, shared);
    }
  }
  // Comes last because the branches above may still change the style's kind. No cell has been
  // added since CreateCell, so c is still valid.
  c->style = addStyle(xl5StyleOf(style, prot));
}

// The whole dump is read into the model before anything is written. Names, styles and sheet
// references may come on any line, and the workbook's lists need all of them.
void KvToXL5(FILE* stream, const char* target) {
  InitializeSSEXP();
  filtLinesStart(stream);
  std::string line;
  while (NextDumpLine(stream, line)) {
    if (IsCellLine(line.c_str())) DoCellLine(line);
    else DoNonCellLine(stream, line);
  }
  XL5Export(target);
  EXIT_Errno(0, nullptr);
}

}  // namespace expo
