// A sheet's settings: row heights, column widths, the window's top-left cell and
// frozen panes, and page breaks are kept while the sheet's records are read and
// written as the sheet's view section at its end: the suite shows frozen rows and
// columns as title rows and columns hidden from the scrolled part of the view.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "kvbytes.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"
#include "xlt.h"

namespace {

// xls_ROW keeps a record's whole options word and xls_COLINFO only this one bit, so both kinds of
// entry are tested and set by mask.
constexpr uint16_t ROW_HIDDEN = 0x20, COLUMN_HIDDEN = 1;

// Zero means that a width is not set. The two record handlers each clear the other's field, so
// whichever record came last decides, and 8 stands in when neither gave a width.
int defaultWidth(const XlsFilterState* st) {
  return st->defaultColumnWidth ? st->defaultColumnWidth : st->standardColumnWidth ? st->standardColumnWidth : 8;
}

// Serves for sheets as well as columns: writeView names a sheet's view from its index through it.
std::string letters(int column) {
  char text[8];
  getCol(column, text);
  return text;
}

// Builds the whole line for the dump. Row breaks 10 and 20 give "Page Breaks: 10 20 ", while a
// column break at 3 gives "-4 ". A record without breaks still yields the bare prefix, which is
// not empty, so writeView writes a line for it.
std::string breaks(const unsigned char* body, int length, int size, bool vertical) {
  std::string text = "Page Breaks: ";
  KvByteReader r(body, size_t(length));
  const int count = length >= 2 ? r.le16() : 0;
  // The breaks the body holds, whatever its count says.
  for (int i = 0; i < count && r.remaining() >= size_t(size); ++i) {
    const int at = r.le16();
    // Only the first word of an entry is used: four more bytes are passed over in a BIFF8 entry,
    // none in an earlier one.
    r.skip(size_t(size) - 2);
    if (vertical) text += '-';
    text += std::to_string(vertical ? at + 1 : at);
    text += ' ';
  }
  return text;
}

}  // namespace

// The entry is added only after all its fields are read. Rows may be added in any order, as
// XlsSetRowAsHidden and writeView sort the list before they rely on it.
int xls_ROW(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  XlsRowEntry e;
  e.format = r.le16At(14);
  const int height = r.le16At(6) & 0x7FFF;
  e.row = r.le16At(0);
  // Heights come in twentieths of a point, with the top bit masked off above. A stored 300 becomes
  // 15 and is kept as 0x800F; the 0x8000 bit is part of the kept height, and writeView compares
  // against it.
  e.height = uint16_t(round_int(height / 20.0) | 0x8000);
  e.options = r.le16At(12);
  st->rows.push_back(e);
  return 0;
}

// Keeps one entry for a span of columns. The last column is cut to 255, so a span 0 to 256 becomes
// 0 to 255, and a span that starts beyond 255 is refused with 1 and nothing is stored.
int xls_COLINFO(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  XlsColumnEntry c;
  c.options = r.le16At(8) & COLUMN_HIDDEN;
  c.first = r.le16At(0);
  c.last = std::min<uint16_t>(r.le16At(2), 255);
  if (c.first > c.last) return 1;
  c.format = r.le16At(6);
  const int width = do_col_width(r.le16At(4));
  // With no usable width the span is kept as hidden. The 8 is only a filler, because writeView
  // writes no width for hidden columns.
  if (width == -1) {
    c.options = COLUMN_HIDDEN;
    c.width = 8;
  } else {
    c.width = uint16_t(width);
  }
  st->columns.push_back(c);
  return 0;
}

// Clearing the other width makes the later of the two records win in defaultWidth.
int xls_DEFCOLWIDTH(const unsigned char* body, int length, XlsFilterState* st) {
  st->defaultColumnWidth = KvByteReader(body, size_t(length)).le16At(0);
  st->standardColumnWidth = 0;
  return 0;
}

int xls_STANDARDWIDTH(const unsigned char* body, int length, XlsFilterState* st) {
  // A result of -1 is raised to 0, which defaultWidth takes as not set.
  st->standardColumnWidth = std::max(do_col_width(KvByteReader(body, size_t(length)).le16At(0)), 0);
  st->defaultColumnWidth = 0;
  return 0;
}

int xls_DEFAULTROWHEIGHT(const unsigned char* body, int length, XlsFilterState* st) {
  // Kept in whole points without the 0x8000 bit that the heights of single rows carry.
  st->defaultRowHeight = uint16_t(round_int(KvByteReader(body, size_t(length)).le16At(2) / 20.0));
  return 0;
}

// Must come before the sheet's PANE record, since xls_PANE does nothing unless the frozen flag is
// already set here. The flag lies in the low byte, so the one-byte and two-byte readings of the
// options agree on it.
int xls_WINDOW2(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const int column = r.le16At(4), row = r.le16At(2);
  const int options = st->biff8 ? r.le16At(0) : r.u8At(0);
  char cell[48];
  Cellrepr(st->sheet, 0, column, 0, row, 0, cell, ':');
  st->view.topLeft = cell;
  st->view.frozen = (options & 0x08) != 0;
  return 0;
}

// The two numbers are taken as counts of columns and rows only in a frozen window. Each frozen row
// or column is both named as a title and marked hidden, so that writeView leaves it out of the
// visible runs.
int xls_PANE(const unsigned char* body, int length, XlsFilterState* st) {
  if (length < 4 || !st->view.frozen) return 0;
  const KvByteReader r(body, size_t(length));
  const int columns = std::min<int>(r.le16At(0), 256), rows = std::min<int>(r.le16At(2), 32767);
  // The loop variable hides the reader of the same name, whose fields have all been read by now.
  for (int r = 0; r < rows; ++r) {
    st->view.titleRows.push_back(std::to_string(r + 1));
    XlsSetRowAsHidden(r, st);
  }
  // Columns must be hidden in ascending order, because XlsSetColAsHidden splits a span only at its
  // first column.
  for (int c = 0; c < columns; ++c) {
    st->view.titleColumns.push_back(letters(c));
    XlsSetColAsHidden(c, st);
  }
  return 0;
}

// Each record replaces the cursor, so a sheet with several selections keeps the last one.
int xls_SELECTION(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const int column = r.le16At(3), row = r.le16At(1);
  char cell[48];
  Cellrepr(st->sheet, 0, column, 0, row, 0, cell, ':');
  st->view.cursor = cell;
  return 0;
}

// Merged cells: the spreadsheet has none, so each merged range is named in the
// report, its cells written one by one (the text in the first).
int xls_8_MERGEDCELLS(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  if (length < 2) return 0;
  const int count = r.le16At(0);
  // A range is taken only if its eight bytes are all there: a count of 3 in a body of 18 bytes
  // reports two ranges, as the third would end at 26.
  for (int i = 0; i < count && 2 + 8 * (i + 1) <= length; ++i) {
    const size_t at = size_t(2 + 8 * i);
    char range[64], text[200];
    // The body gives first row, last row, first column, last column; the call wants column before
    // row, hence the crossed offsets.
    Rangerepr(st->sheet, 0, r.le16At(at + 4), 0, r.le16At(at), 0, st->sheet, 0, r.le16At(at + 6), 0, r.le16At(at + 2), 0,
              range, ':');
    std::snprintf(text, sizeof text, XLT("The merged cells %s are written as cells of their own."), range);
    ErrorMessage(text, nullptr, -1, -1, -1);
  }
  return 0;
}

// The finished text is kept until writeView, which puts the view prefix before it when the format
// calls for one.
int xls_HORIZONTALPAGEBREAKS(const unsigned char* body, int length, XlsFilterState* st) {
  st->view.rowBreaks = breaks(body, length, st->biff8 ? 6 : 2, false);
  return 0;
}

int xls_VERTICALPAGEBREAKS(const unsigned char* body, int length, XlsFilterState* st) {
  st->view.columnBreaks = breaks(body, length, st->biff8 ? 6 : 2, true);
  return 0;
}

// After sorting, the first entry not below the row settles the case: the same row is marked, a
// higher one gets a new entry before it. With rows 0 and 3 listed, hiding 1 inserts between them.
// The insertion invalidates the iterator, so the function returns at once.
void XlsSetRowAsHidden(int row, XlsFilterState* st) {
  std::stable_sort(st->rows.begin(), st->rows.end(), [](const XlsRowEntry& a, const XlsRowEntry& b) { return a.row < b.row; });
  for (auto it = st->rows.begin(); it != st->rows.end(); ++it) {
    if (it->row == row) {
      it->options |= ROW_HIDDEN;
      return;
    }
    if (it->row > row) {
      // The height is a filler in the kept form, with the 0x8000 bit set; writeView writes no
      // height for a hidden row.
      st->rows.insert(it, XlsRowEntry{uint16_t(row), 0x800C, ROW_HIDDEN, 0});
      return;
    }
  }
  st->rows.push_back(XlsRowEntry{uint16_t(row), 0x800D, ROW_HIDDEN, 0});
}

// Entries are spans, so hiding one column may split one. From a span 0 to 4, hiding 0 leaves 0
// hidden and 1 to 4 as before; hiding 1 next leaves 1 hidden and 2 to 4.
void XlsSetColAsHidden(int column, XlsFilterState* st) {
  auto& list = st->columns;
  std::stable_sort(list.begin(), list.end(), [](const XlsColumnEntry& a, const XlsColumnEntry& b) { return a.first < b.first; });
  const uint16_t width = uint16_t(defaultWidth(st)), c = uint16_t(column);
  for (size_t i = 0; i < list.size(); ++i) {
    XlsColumnEntry& e = list[i];
    // The column lies in a gap before this span, and no earlier span held it, so it gets an entry
    // of its own here, which keeps the list sorted.
    if (c < e.first) {
      list.insert(list.begin() + long(i), XlsColumnEntry{c, c, 0, COLUMN_HIDDEN, width});
      return;
    }
    if (c > e.last) continue;
    if (e.first == e.last) {
      e.options |= COLUMN_HIDDEN;
      return;
    }
    // The callers hide columns from the first up, so the column starts the entry.
    XlsColumnEntry rest = e;
    // The remainder was copied before the entry shrinks, so it keeps the old options and format.
    // All changes to e must come before the insertion, which may move the list and leave the
    // reference dangling.
    rest.first = uint16_t(c + 1);
    // A span without a width of its own takes the sheet's default, so the visible remainder is not
    // written with width 0.
    if (!rest.width) rest.width = width;
    e.first = e.last = c;
    e.options |= COLUMN_HIDDEN;
    if (rest.first <= rest.last) list.insert(list.begin() + long(i + 1), rest);
    return;
  }
  list.push_back(XlsColumnEntry{c, c, 0, COLUMN_HIDDEN, width});
}

namespace {

// A BIFF3 or BIFF4 worksheet is the single view "A:" of its dump: without the
// active sheet's zoom and header and footer, cursor, top-left cell or sheets table,
// its page breaks written as they are.
void writeView(XlsFilterState* st, bool older) {
  FILE* out = st->out;
  // Returns before the resets at the end too, so the collected settings stay as they are.
  if (!out || st->sheet < 0) return;
  const std::string view = older ? "A:" : letters(st->sheet) + ":";
  // Settings that hold for the whole dump, such as zoom and calculation mode, are written once,
  // with the active sheet, which xls_WINDOW1 must have set by then.
  const bool active = !older && st->sheet == st->activeSheet;
  if (active) {
    const int symbols[10] = {1, 0, 46, 44, 1, st->defaultRowHeight, st->defaultRowHeight, st->gridLines, st->defaultAlign, 2};
    Asymbols(out, "$", " ", symbols, st->defaultStyle.c_str());
    // The zoom is brought into 20 to 500 in the state itself, and a zoom of exactly 100 is not
    // written at all.
    if (st->zoom < 20) {
      XlsLog(XLT("Active sheet zoom < 20%, setting zoom to 20%."));
      st->zoom = 20;
    } else if (st->zoom > 500) {
      XlsLog(XLT("Active sheet zoom > 500%, setting zoom to 500%."));
      st->zoom = 500;
    }
    if (st->zoom != 100) Azoomfactor(out, st->zoom);
    Acalcmode(out, st->manualCalc);
    Acalcorder(out, 0, 1);
    // Excel turns texts into numbers (and numbers into texts) where a formula needs
    // them: the workbook's formulas keep their values only with the conversion on.
    Aprintline(out, "Calc Type Conversion: 1");
    AdumpHdrFtr(out, &st->hdrFtr, int16_t(st->blackIndex));
  }
  startview(out, view.c_str());
  defcolwidth(out, defaultWidth(st));
  // Cleared only after defcolwidth has used them, so that the next sheet does not inherit this
  // sheet's width.
  st->defaultColumnWidth = st->standardColumnWidth = 0;
  Avdrowht(out, st->defaultRowHeight);
  if (active || older) DumpPageSetup(st);
  if (older && (!st->hdrFtr.header.empty() || !st->hdrFtr.footer.empty()))
    ErrorMessage(XLT("The worksheet's header and footer are not converted."), nullptr, -1, -1, -1);
  // The header, footer and page set-up are reset for each sheet, written or not. This has to
  // follow AdumpHdrFtr, DumpPageSetup and the message above, which all read them.
  st->hdrFtr = XlsHdrFtr{};
  InitPageSetup(st);
  if (!older && !st->view.cursor.empty()) Avcursorpos(out, st->view.cursor.c_str());
  if (!older && !st->view.topLeft.empty()) Avtopleft(out, st->view.topLeft.c_str());
  // The first ten titles are written and each further one is reported: 12 frozen rows give ten
  // titles and two messages.
  auto titles = [](const std::vector<std::string>& list, void (*write)(FILE*, const char*), FILE* f) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (i < 10) write(f, list[i].c_str());
      else ErrorMessage(XLT("Row titles exceeded allowable limit"), nullptr, -1, -1, -1);
    }
  };
  titles(st->view.titleRows, ATitleRow, out);
  titles(st->view.titleColumns, ATitleCol, out);
  for (const XlsColumnEntry& c : st->columns)
    if (!(c.options & COLUMN_HIDDEN)) Acolwidth(out, c.first, c.last, c.width);
  std::stable_sort(st->rows.begin(), st->rows.end(), [](const XlsRowEntry& a, const XlsRowEntry& b) { return a.row < b.row; });
  // The dump counts rows from 1. The floor is compared with the 0x8000 bit included, so a height
  // of 4, kept as 0x8004, is written as 0x8006.
  for (const XlsRowEntry& r : st->rows)
    if (!(r.options & ROW_HIDDEN)) Arowheight(out, r.row + 1, std::max<int>(r.height, 0x8006));
  if (!st->view.rowBreaks.empty() || !st->view.columnBreaks.empty()) {
    Aprintline(out, "View Propagate breaks: 1");
    const std::string prefix = older ? "" : "View ";
    if (!st->view.rowBreaks.empty()) Aprintline(out, (prefix + st->view.rowBreaks).c_str());
    if (!st->view.columnBreaks.empty()) Aprintline(out, (prefix + st->view.columnBreaks).c_str());
  }
  // Visible rows and columns: the runs between the hidden ones.
  int next = 1;
  // Relies on the sort above. With rows 1, 2 and 5 hidden, counted from 1, next moves to 3, then
  // the run "3-4" is written and next becomes 6, and the closing run after the loop is "6-32767".
  // A run of one row is written as a single number.
  for (const XlsRowEntry& r : st->rows) {
    if (!(r.options & ROW_HIDDEN)) continue;
    const int hidden = r.row + 1;
    if (hidden > next) {
      const std::string run = hidden - 1 == next ? std::to_string(next) : std::to_string(next) + "-" + std::to_string(hidden - 1);
      visrow(out, run.c_str());
    }
    // The maximum keeps next from moving back, so a row listed twice does not start a false run.
    next = std::max(next, hidden + 1);
  }
  visrow(out, (std::to_string(next) + "-32767").c_str());
  std::stable_sort(st->columns.begin(), st->columns.end(), [](const XlsColumnEntry& a, const XlsColumnEntry& b) { return a.first < b.first; });
  next = 0;
  // The same walk over spans, counted from 0: with 2 to 4 hidden, the run 0 to 1 is written and
  // next becomes 5.
  for (const XlsColumnEntry& c : st->columns) {
    if (!(c.options & COLUMN_HIDDEN)) continue;
    if (c.first > next) {
      const std::string run = c.first - 1 == next ? letters(next) : letters(next) + "-" + letters(c.first - 1);
      viscol(out, run.c_str());
    }
    // Spans may overlap. After a hidden 0 to 9, a hidden 2 to 3 must leave next at 10.
    next = std::max(next, c.last + 1);
  }
  // When the hidden spans reach column 255 there is no closing run.
  if (next <= 255) viscol(out, (letters(next) + "-ZZ").c_str());
  endview(out, view.c_str());
  if (!older) {
    AdumpPTBegin(out);
    // A sheet without an entry in the name list gets an empty name.
    const std::string name = size_t(st->sheet) < st->sheetNames.size() ? st->sheetNames[size_t(st->sheet)] : "";
    AdumpPlateName(out, view.c_str(), name.c_str());
    AdumpPTEnd(out);
  }
  // The rows, columns and view belong to one sheet; left in place, they would be written again
  // with the next.
  st->columns.clear();
  st->rows.clear();
  st->view = XlsFilterState::View{};
}

}  // namespace

void XLS_5_WriteViewInfo(XlsFilterState* st) { writeView(st, false); }
// Treats the sheet as one of the older kind unless biff5 is set.
void XLSWriteViewInfo(XlsFilterState* st) { writeView(st, !st->biff5); }

namespace {

// A section's text goes to the first line whose slot of that section is still
// unused; a new line is added when every line has used it.
void storeSection(std::vector<XlsHdrFtrLine>* lines, std::vector<int>* used, int section, const std::string& text,
                  XlsHdrFtrFont* font) {
  // A section of -1 means that no section has begun, so the text is dropped. Otherwise text and
  // font are stored together and the caller's font is reset, so that the next piece starts plain.
  if (section < 0) return;
  size_t n = 0;
  while (n < lines->size() && ((*used)[n] & (1 << section))) ++n;
  if (n == lines->size()) {
    lines->emplace_back();
    used->push_back(0);
  }
  (*used)[n] |= 1 << section;
  (*lines)[n].texts[section] = text;
  (*lines)[n].fonts[section] = *font;
  *font = XlsHdrFtrFont{};
}

}  // namespace

// Gathers text and font until a line break, a section code or the end, then hands the piece to
// storeSection. The old lines are replaced, and even an empty text leaves one line, so a header or
// footer list that is not empty tells xls_SETUP that such a record was read.
void XlsFillHdrFtr(const std::string& text, int footer, XlsFilterState* st) {
  std::vector<XlsHdrFtrLine>& lines = footer ? st->hdrFtr.footer : st->hdrFtr.header;
  lines.assign(1, XlsHdrFtrLine{});
  std::vector<int> used(1, 0);
  XlsHdrFtrFont font;
  // counter is the number of lines in the current section and most the highest seen, which sets
  // the final number of lines. In "&La\nb&Cc" the left part reaches 2 and the centre 1, so two
  // lines remain.
  int section = -1, counter = 0, most = 0;
  std::string current;
  size_t i = 0;
  const size_t n = text.size();
  // Gives a null character past the end, so looking ahead needs no check of its own.
  auto at = [&](size_t k) { return k < n ? text[k] : '\0'; };
  // A text that does not open with a section code belongs to the centre.
  if (at(0) != '&' || (at(1) != 'L' && at(1) != 'C' && at(1) != 'R')) {
    section = 1;
    counter = 1;
  }
  while (i < n) {
    const char c = text[i++];
    // An empty piece is stored too: it takes up the section's slot on that line and so pushes the
    // following text down to the next.
    if (c == '\n') {
      storeSection(&lines, &used, section, current, &font);
      current.clear();
      most = std::max(most, ++counter);
      continue;
    }
    // An ampersand that is the last character has no code after it and stays as text.
    if (c != '&' || i >= n) {
      current += c;
      continue;
    }
    const char code = text[i++];
    switch (code) {
      case '&': current += '&'; break;
      case 'L': case 'C': case 'R':
        // The text so far belongs to the section that ends here, so it is stored before section
        // changes.
        storeSection(&lines, &used, section, current, &font);
        current.clear();
        counter = 1;
        section = code == 'L' ? 0 : code == 'C' ? 1 : 2;
        break;
      // Fields are put into the text as two-character marks, which keeps their place among the
      // words around them.
      case 'A': case 'a': current += "#s"; break;
      case 'D': case 'd': current += "#d"; break;
      case 'T': case 't': current += "#t"; break;
      case 'F': case 'f': current += "#n"; break;
      case 'P': case 'p': current += "#p"; break;
      // Only the capital letter is this field; the small n is a font code, handled below.
      case 'N': current += "#c"; break;
      // Font codes switch a property on and never off, and they apply to the whole piece: a second
      // &B leaves it bold, and a code in mid-text also covers the words before it.
      case 'B': case 'b': font.bold = 1; break;
      case 'I': case 'i': font.italic = 1; break;
      case 'U': case 'u': font.underline = 1; break;
      case 'E': case 'e': font.underline = 2; break;
      case 'S': case 's': font.strikeout = 1; break;
      case 'n':
        font.size = 0;
        // One digit after the code is swallowed, so that it does not show up as text.
        if (std::isdigit(static_cast<unsigned char>(at(i)))) ++i;
        break;
      case '"': {
        // A typeface "name,style"; without a comma the name ends at the quote.
        // (A comma after the closing quote belongs to the text, not to the typeface.)
        size_t comma = text.find(',', i);
        const size_t quote = text.find('"', i);
        // With no closing quote, quote is the largest value and a comma found is kept.
        if (comma > quote) comma = std::string::npos;
        // Whichever comes first ends the name; if neither mark is found, the name runs to the end
        // of the text.
        const size_t end = std::min({comma, quote, n});
        const std::string name = text.substr(i, end - i);
        // The font holds an index into the shared typeface list, so a name is added only when it
        // is not there yet, and existing entries keep their places.
        auto found = std::find(st->typefaces.begin(), st->typefaces.end(), name);
        if (found == st->typefaces.end()) found = st->typefaces.insert(st->typefaces.end(), name);
        font.typeface = int16_t(found - st->typefaces.begin());
        i = end;
        if (comma != std::string::npos) {
          const size_t close = text.find('"', comma);
          const size_t stop = close == std::string::npos ? n : close;
          // The style is judged by its capitals alone: "Bold Italic" sets both properties,
          // "Regular" neither.
          for (size_t k = comma; k < stop; ++k) {
            if (text[k] == 'B') font.bold = 1;
            if (text[k] == 'I') font.italic = 1;
          }
          // Without a closing quote this is one past the end, which simply ends the main loop.
          i = stop + 1;
        } else if (i < n) {
          ++i;
        }
        break;
      }
      default:
        // A size has one or two digits and does not start with 0: "&12" gives 12, while "&123"
        // gives 12 and leaves "3" as text.
        if (code >= '1' && code <= '9') {
          font.size = int16_t(code - '0');
          if (std::isdigit(static_cast<unsigned char>(at(i)))) font.size = int16_t(font.size * 10 + (text[i++] - '0'));
        } else {
          // Not a code: the ampersand stays and the character is read again.
          current += '&';
          --i;
        }
    }
  }
  // The last piece has no line break or section code after it to store it.
  storeSection(&lines, &used, section, current, &font);
  most = std::max(most, counter);
  lines.resize(size_t(std::max(most, 1)));
}

namespace {
// A HEADER or FOOTER body: BIFF8 an Excel string, earlier a counted 8-bit text; an
// empty body means there is none.
int hdrFtrRecord(const unsigned char* body, int length, int footer, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  // Read for BIFF8 as well, although only the older form uses it: an empty body fails here, before
  // one is taken from the length below.
  const size_t count = r.u8At(0);
  std::string text;
  if (st->biff8) {
    size_t used = 0;
    text = xls_8_decode_unicode(body, size_t(length), &used, st);
  } else {
    // The count is cut to what the body holds: a count of 20 in a body of 11 bytes yields 10
    // characters.
    const size_t n = std::min<size_t>(count, size_t(length) - 1);
    text.assign(reinterpret_cast<const char*>(r.bytesAt(1, n)), n);
  }
  XlsFillHdrFtr(text, footer, st);
  return 0;
}
}  // namespace

int xls_HEADER(const unsigned char* body, int length, XlsFilterState* st) {
  return hdrFtrRecord(body, length, 0, st);
}
int xls_FOOTER(const unsigned char* body, int length, XlsFilterState* st) {
  return hdrFtrRecord(body, length, 1, st);
}

// The index is compared with each sheet's number in writeView to find the one that carries the
// settings of the whole dump.
int xls_WINDOW1(const unsigned char* body, int length, XlsFilterState* st) {
  st->activeSheet = KvByteReader(body, size_t(length)).le16At(10);
  return 0;
}

void XlsWriteOleView(XlsFilterState* st, int sheet, int firstColumn, int firstRow, int lastColumn, int lastRow) {
  if (!st->out) return;
  RangeRecord view;
  view.first.sheet = view.last.sheet = int16_t(sheet);
  view.first.col = int16_t(firstColumn);
  view.first.row = int16_t(firstRow);
  view.last.col = int16_t(lastColumn);
  view.last.row = int16_t(lastRow);
  XLrangerec(st->out, view, "OLE_VIEW");
}

// Rows are 16-bit words and columns single bytes; index 0 holds the first and 1 the last of each.
// The grid lines are switched off as well, which writeView passes on with the active sheet's
// symbols.
int xls_OLESIZE(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  st->oleColumns[1] = r.u8At(7);
  st->oleRows[0] = r.le16At(2);
  st->oleRows[1] = r.le16At(4);
  st->oleColumns[0] = r.u8At(6);
  st->oleSizeSeen = 1;
  st->gridLines = 0;
  return 0;
}

// Page setup: lengths in thousandths of an inch.
namespace {
// A length the page set-up cannot hold (or not a number) leaves the one it had.
std::optional<int16_t> inches(const unsigned char* p) {
  // A length of 0.75 becomes 750, and 40 inches would be 40000, which does not fit. The test is
  // phrased as a negation because every comparison with a value that is not a number is false, so
  // such a value is turned away too.
  const double v = Xls2Ieee(p, 8) * 1000;
  if (!(v > INT16_MIN - 1.0 && v < INT16_MAX + 1.0)) return std::nullopt;
  return int16_t(v);
}
// Returns 1 and leaves the target untouched when the length cannot be used.
int margin(const unsigned char* body, int length, int16_t* into) {
  const auto v = inches(KvByteReader(body, size_t(length)).bytesAt(0, 8));
  if (!v) return 1;
  *into = *v;
  return 0;
}
// A body too short to hold the word counts as off.
int16_t flag(const unsigned char* body, int length) {
  return int16_t(length >= 2 ? KvByteReader(body, size_t(length)).le16At(0) != 0 : 0);
}
}  // namespace

int xls_LEFTMARGIN(const unsigned char* body, int length, XlsFilterState* st) {
  return margin(body, length, &st->page.leftMargin);
}
int xls_RIGHTMARGIN(const unsigned char* body, int length, XlsFilterState* st) {
  return margin(body, length, &st->page.rightMargin);
}
int xls_TOPMARGIN(const unsigned char* body, int length, XlsFilterState* st) {
  return margin(body, length, &st->page.topMargin);
}
int xls_BOTTOMMARGIN(const unsigned char* body, int length, XlsFilterState* st) {
  return margin(body, length, &st->page.bottomMargin);
}
int xls_HCENTER(const unsigned char* body, int length, XlsFilterState* st) {
  st->page.hcenter = flag(body, length);
  return 0;
}
int xls_VCENTER(const unsigned char* body, int length, XlsFilterState* st) {
  st->page.vcenter = flag(body, length);
  return 0;
}
int xls_PRINTGRIDLINES(const unsigned char* body, int length, XlsFilterState* st) {
  st->page.printGrid = flag(body, length);
  return 0;
}
int xls_PRINTHEADERS(const unsigned char* body, int length, XlsFilterState* st) {
  st->page.printHeaders = flag(body, length);
  return 0;
}
int xls_WSBOOL(const unsigned char* body, int length, XlsFilterState* st) {
  // Only says that fitting is wanted; the pages to fit come from xls_SETUP, and DumpPageSetup
  // writes the three together.
  st->page.fitToPage = int16_t((KvByteReader(body, size_t(length)).le16At(0) & 0x0100) != 0);
  return 0;
}

// The fields read before the test of bit 0x04 hold in any case; those after it are taken only when
// that bit is clear, and otherwise keep their values.
int xls_SETUP(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const int options = r.u8At(10);
  XlsFilterState::PageSetup& p = st->page;
  p.firstPage = int16_t(r.le16At(4));
  p.fitWidth = int16_t(r.le16At(6));
  p.fitHeight = int16_t(r.le16At(8));
  // The two margins are kept with the header and footer, so they are taken only if one of those
  // records came earlier and the body is long enough to hold both.
  if (length >= 32 && (!st->hdrFtr.header.empty() || !st->hdrFtr.footer.empty())) {
    if (const auto v = inches(r.bytesAt(16, 8))) st->hdrFtr.headerMargin = *v;
    if (const auto v = inches(r.bytesAt(24, 8))) st->hdrFtr.footerMargin = *v;
  }
  p.draft = int16_t((options & 0x10) != 0);
  p.noColor = int16_t((options & 0x08) != 0);
  p.pageOrder = int16_t(options & 0x01);
  // The paper, scale and orientation fields are not valid.
  if (options & 0x04) return 0;
  p.scale = int16_t(r.le16At(2));
  // Widths and heights are for portrait, in thousandths of an inch, indexed by the paper code; a
  // code above 6 falls back to the first entry.
  static const int16_t paper[7][2] = {{8500, 11000}, {8500, 11000}, {8500, 11000}, {8268, 11693},
                                      {8268, 11693}, {8500, 14000}, {7165, 10118}};
  const int code = r.le16At(0) > 6 ? 0 : r.le16At(0);
  const bool portrait = options & 0x02;
  p.landscape = int16_t(!portrait);
  // Landscape swaps the two sides: code 5 gives 8500 by 14000 upright and 14000 by 8500 on its
  // side.
  p.paperWidth = paper[code][portrait ? 0 : 1];
  p.paperHeight = paper[code][portrait ? 1 : 0];
  return 0;
}

// The zoom is stored as a fraction: 3 over 4 gives 75. Its limits are applied later, in writeView.
int xls_SCL(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  // A denominator of 0 gives no ratio: the zoom stays as it was.
  if (const int denominator = r.le16At(2)) st->zoom = round_int(r.le16At(0) * 100.0 / denominator);
  return 0;
}

int xls_CALCMODE(const unsigned char* body, int length, XlsFilterState* st) {
  // Only a mode of 0 is manual; any other value counts as automatic.
  st->manualCalc = KvByteReader(body, size_t(length)).le16At(0) == 0;
  return 0;
}

// Writes the page state as it stands and changes nothing in it, so writeView must call it before
// InitPageSetup. Orientation and print area are written only when set, the other fields in every
// case.
int DumpPageSetup(XlsFilterState* st) {
  FILE* out = st->out;
  const XlsFilterState::PageSetup& p = st->page;
  AViewStartPageSetup(out);
  if (p.landscape) ALandscape(out);
  APaperSize(out, p.paperWidth, p.paperHeight);
  APaperType(out, p.paperType);
  APrintHeaders(out, p.printHeaders);
  ADisplayPageBreaks(out, 0);
  AHAlign(out, p.hcenter);
  AVAlign(out, p.vcenter);
  ATopMargin(out, p.topMargin);
  ABottomMargin(out, p.bottomMargin);
  ALeftMargin(out, p.leftMargin);
  ARightMargin(out, p.rightMargin);
  ADoubleSided(out, p.doubleSided);
  APrintGridLines(out, p.printGrid);
  APrintToFit(out, p.fitToPage, p.fitWidth, p.fitHeight);
  APrintQuality(out, p.quality);
  APrintPageNum(out, p.firstPage);
  AScaledFactor(out, p.scale);
  APrintDraft(out, p.draft);
  APrintColor(out, p.noColor);
  APrintPageOrder(out, p.pageOrder);
  if (!st->printArea.empty()) APrintArea(out, st->printArea.c_str());
  AViewEndPageSetup(out);
  return 0;
}
