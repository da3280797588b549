// The status block of the spreadsheet dump, both ways. Every line a reader takes
// is scanned with field widths, every number is range-checked before it lands in a
// record, and a line that names a sheet, view or cell that does not make sense is
// noted with the format's message and otherwise left alone.
#include "dumpstatus.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <vector>

#include "attrpool.h"
#include "attrstr.h"
#include "cellput.h"
#include "comments.h"
#include "dumpline.h"
#include "dumpchart.h"
#include "dumpobj.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "formula.h"
#include "funcs.h"
#include "hyperlink.h"
#include "names.h"
#include "objtable.h"
#include "ofruntime.h"
#include "refparse.h"
#include "refstr.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssobj.h"
#include "ssutil.h"
#include "ssxinit.h"
#include "startup.h"
#include "views.h"
#include "zarray.h"

namespace {

// Slots of the window information record (16-bit words): the two edit-line
// switches, then the current window's size and position as the file carries them.
enum { WININFO_WIDTH = 2, WININFO_HEIGHT, WININFO_X, WININFO_Y };

// Limits window records in both directions: DumpStatus writes at most four, and windowLine treats
// a number outside 1..4 as no window at all, so a large number in a file cannot make the window
// array grow.
constexpr int kMaxWindows = 4;

// The label prefixes of the default text alignment, by code 1..4.
constexpr char kLabelPrefix[] = {'\'', '\'', '"', '^', '\\'};

// rfind with start position 0 can match only at the very beginning, so a long line is not scanned
// for the prefix. A line shorter than the prefix gives false.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string cellText(SSX* ctx, const Coord& c) {
  char buf[48];
  getfullstrcord(ctx, buf, &c);
  return buf;
}
std::string rangeText(SSX* ctx, const Rng& r) {
  char buf[96];
  getfullrngstr(ctx, buf, &r);
  return buf;
}
std::string sheetText(SSX* ctx, int sheet) {
  char buf[8];
  getplatestr(ctx, buf, sheet, 1);
  return buf;
}
// Sheet letters without their ":", as the format lines carry them.
std::string sheetLetters(SSX* ctx, int sheet) {
  // The last character is the ":" of the sheet prefix. The format lines need it gone because their
  // reader, attrText, takes what follows the first ":" as the attribute string. The text must not
  // be empty here, since pop_back on an empty string is undefined.
  std::string s = sheetText(ctx, sheet);
  s.pop_back();
  return s;
}
std::string colText(SSX* ctx, int col) {
  char buf[8];
  getcolstr(ctx, buf, col);
  return buf;
}

// A cell or range text: its first cell.
bool parseCell(SSX* ctx, const char* text, Coord* out) {
  Rng r{};
  // A single cell is tried before a range, and on failure *out is left untouched, so a caller can
  // pass a field that already holds a value and keep it when the text does not parse.
  if (!ssPrsCell(ctx, text, &r, 0) && !ssPrsRng(ctx, text, &r, 0)) return false;
  *out = Coord{r.row1, r.col1, r.sheet1};
  return true;
}
bool parseRange(SSX* ctx, const char* text, Rng* out) {
  // The order is the reverse of parseCell: a range first, then a lone cell, which is accepted as a
  // range of one cell.
  return ssPrsRng(ctx, text, out, 0) || ssPrsCell(ctx, text, out, 0);
}

// The stored type is checked before the cast, so an id that belongs to another kind of object
// gives null rather than a wrong view. Code below uses that null to mean "no view selected".
ViewObj* viewObj(SSX* ctx, uint32_t id) {
  return ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<ViewObj*>(ObjPtr(ctx, id)) : nullptr;
}
// The sheet prefix followed by the view's own name, the same "sheet:name" text that findOrMakeView
// takes apart on loading. An unnamed view is written as the prefix alone.
std::string viewName(SSX* ctx, const ViewObj* v) {
  const char* n = StrText(ctx, v->name);
  return sheetText(ctx, v->sheet) + (n ? n : "");
}
// A negative index gives id 0, so GetView's "not found" result can be passed in directly, as
// DumpCurrentViewForRev3 does.
uint32_t viewIdAt(SSX* ctx, int index) {
  return index < 0 ? 0 : uint32_t(zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr));
}

// The range test comes first because sheet numbers read from a file reach this function and index
// the table. A zero table entry means the sheet has not been made.
bool sheetExists(SSX* ctx, int sheet) {
  return sheet >= 0 && sheet < SS_SHEET_TABLE && ctx->doc->sheets[sheet] != 0;
}

// May be null. The reader then drops the document-wide window lines and the writer puts zeros in
// them.
int16_t* winInfo(SSX* ctx) { return static_cast<int16_t*>(ctx->winInfo); }

// Sorted insert into a view's title list; a repeat, or an entry beyond the list's room,
// is passed over.
template <typename T>
void addTitle(T (&list)[VIEW_TITLES], int16_t& count, T value) {
  // The room test also protects the shift below, which writes one element past the current end.
  if (value < 0 || count >= VIEW_TITLES) return;
  T* end = list + count;
  // Keeps the list ascending. With {2, 5, 9} and value 4, lower_bound stops at 5, the tail moves
  // up by one and the list becomes {2, 4, 5, 9}; value 5 would be found in place and passed over.
  T* at = std::lower_bound(list, end, value);
  if (at != end && *at == value) return;
  // Copied from the back because source and target overlap by all but one element; a forward copy
  // would overwrite entries before they were moved.
  std::copy_backward(at, end, end + 1);
  *at = value;
  ++count;
}

// Any non-zero value sets the bit. The casts bring the promoted int back to the byte that the flag
// fields hold.
uint8_t setBit(uint8_t flags, uint8_t bit, int on) { return on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }

// ---- writer ------------------------------------------------------------------------

// Pairs "key:value " after a head, at most perLine pairs on one logical line.
void dumpPairs(SSX* ctx, const char* head, const std::vector<std::pair<std::string, int>>& pairs, int perLine) {
  // Callers work out perLine from the line length, so a short line can give zero or less. A step
  // of zero would never advance the loop, hence at least one pair goes on each line.
  if (perLine < 1) perLine = 1;
  // Ten pairs with perLine 8 give two lines, of eight and two pairs, each repeating the head so
  // that it can be read on its own. An empty list writes nothing.
  for (size_t i = 0; i < pairs.size(); i += size_t(perLine)) {
    std::string line = head;
    for (size_t k = i; k < pairs.size() && k < i + size_t(perLine); ++k)
      line += pairs[k].first + ":" + std::to_string(pairs[k].second) + " ";
    fdump(ctx, "%s\n", line.c_str());
  }
}

// Unlike dumpPairs this does not correct perLine, so it must be at least 1. The one caller passes
// 10, within the 20 numbers viewBodyLine takes from a "Page Breaks" line.
void dumpNumbers(SSX* ctx, const char* head, const std::vector<int>& numbers, int perLine) {
  for (size_t i = 0; i < numbers.size(); i += size_t(perLine)) {
    std::string line = head;
    for (size_t k = i; k < numbers.size() && k < i + size_t(perLine); ++k) line += std::to_string(numbers[k]) + " ";
    fdump(ctx, "%s\n", line.c_str());
  }
}

// The lines of one view after its start line; prefix "View " for the current form,
// "" for the revision-3 block, whose row lists stop at row 9999.
void dumpViewBody(SSX* ctx, const ViewObj* v, bool rev3) {
  // The prefix decides how the lines are routed on loading: viewLine strips "View " for a current
  // view, and hands lines without it to the same body reader only while a revision-3 block is
  // selected.
  const char* p = rev3 ? "" : "View ";
  const int L = ssDumpWriter().lineLength;
  // The defaults come before the row heights because the loop below leaves out rows of the default
  // height. A reader that did not know the default could not restore them.
  fdump(ctx, "%sDefault Column Width %d\n", p, v->defColWidth);
  if (!rev3) fdump(ctx, "View Default Row Height: %d\n", v->defRowHeight);
  fdump(ctx, "%sPropagate widths: %d\n", p, (v->dispFlags & VIEW_F_WIDTHS) ? 1 : 0);
  fdump(ctx, "%sPropagate breaks: %d\n", p, (v->dispFlags & VIEW_F_BREAKS) ? 1 : 0);
  fdump(ctx, "%sPropagate heights: %d\n", p, (v->dispFlags & VIEW_F_HEIGHTS) ? 1 : 0);
  std::vector<std::pair<std::string, int>> pairs;
  // 255 marks a column without a width of its own, so only set columns are written. The reader
  // clamps widths to 1..254 and therefore never stores that mark from a file.
  for (int c = 0; c < SS_NUM_COLS; ++c)
    if (v->colWidths[c] != 255) pairs.emplace_back(colText(ctx, c), v->colWidths[c]);
  dumpPairs(ctx, rev3 ? "Column Widths: " : "View Column Widths: ", pairs, 8);
  pairs.clear();
  for (int i = 0, n = zSizeArray(ctx, v->rowHeights); i < n; ++i) {
    const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i));
    // Rows of the default height carry no information and are left out. The row is 0-based, so for
    // revision 3 the last one written is 9998, which appears in the file as row 9999.
    if (!e || e->height == v->defRowHeight || (rev3 && e->row >= 9999)) continue;
    // The entry's flag travels in bit 15 of the height. A height of 30 with the flag is written as
    // 30 | 32768 = 32798, and the reader gets 30 back with & 0x7FFF and the flag with & 0x8000.
    pairs.emplace_back(std::to_string(e->row + 1), e->height | (e->flag ? 32768 : 0));
  }
  // 18 and 13 are the lengths of the two heads, and 12 is the widest pair: five digits of row, a
  // colon, five digits of value and a blank. A line length of 100 gives (100 - 18) / 12 = 6 pairs.
  dumpPairs(ctx, rev3 ? "Row Heights: " : "View Row Heights: ", pairs, (L - (rev3 ? 13 : 18)) / 12);
  // Bounded by the array size as well as by the stored count, so a count that is too large cannot
  // lead past the list.
  for (int i = 0; i < v->nTitleCols && i < VIEW_TITLES; ++i)
    fdump(ctx, "%sTitle Column: %s\n", p, colText(ctx, v->titleCols[i]).c_str());
  for (int i = 0; i < v->nTitleRows && i < VIEW_TITLES; ++i)
    if (!rev3 || v->titleRows[i] <= 9998) fdump(ctx, "%sTitle Row: %d\n", p, v->titleRows[i] + 1);
  std::vector<int> breaks;
  // Page breaks are written as stored, without the +1 that row numbers get, and the reader appends
  // them unchanged. Adding an offset on one side only would move the breaks with every save and
  // load.
  for (int i = 0, n = zSizeArray(ctx, v->pageBreaks); i < n; ++i) {
    const int b = int(zReadArray(ctx, v->pageBreaks, nullptr, i, nullptr));
    if (!rev3 || b <= 9998) breaks.push_back(b);
  }
  dumpNumbers(ctx, rev3 ? "Page Breaks: " : "View Page Breaks: ", breaks, 10);
  // One array holds both kinds of span as first/last pairs, rows first. With two row spans the
  // column pairs therefore begin at element 4. endView builds the same layout.
  const int32_t* rows = v->spans;
  const int32_t* cols = v->spans + 2 * v->nRowSpans;
  for (int i = 0; i < v->nRowSpans; ++i) {
    if (rows[2 * i] < 0) continue;
    int last = rows[2 * i + 1];
    if (rev3) {
      if (rows[2 * i] > 9998) continue;
      // A span that starts within the limit but ends beyond it is shortened instead of dropped, so
      // a view showing all rows is written as 1-9999.
      last = std::min(last, 9998);
    }
    fdump(ctx, "%sRows Visible: %d-%d\n", p, rows[2 * i] + 1, last + 1);
  }
  for (int i = 0; i < v->nColSpans; ++i) {
    if (cols[2 * i] < 0) continue;
    fdump(ctx, "%sColumns Visible: %s-%s\n", p, colText(ctx, cols[2 * i]).c_str(),
          colText(ctx, cols[2 * i + 1]).c_str());
  }
}

void DumpCurrentViewForRev3(SSX* ctx) {
  // The unnamed view of sheet 0 stands for the current view in this block. If there is none the
  // block is left out entirely.
  const uint32_t id = viewIdAt(ctx, GetView(ctx, "", 0));
  const ViewObj* v = viewObj(ctx, id);
  if (!v) return;
  fdump(ctx, "View, Name: ~%s~\n", "Current");
  dumpViewBody(ctx, v, true);
  fdump(ctx, "End View, Name: ~%s~\n", "Current");
}

void DumpView(SSX* ctx, uint32_t id) {
  const ViewObj* v = viewObj(ctx, id);
  if (!v) return;
  const std::string name = viewName(ctx, v);
  fdump(ctx, "View Start, Name: ~%s~\n", name.c_str());
  // The lock belongs to the sheet, not to the view, so it is written only with the sheet's unnamed
  // view. Named views of the same sheet carry no lock line.
  const char* own = StrText(ctx, v->name);
  if ((!own || !*own) && v->sheet >= 0 && v->sheet < ctx->doc->nPlates) {
    const PlateInfo& plate = ctx->doc->plates[v->sheet];
    if (plate.flags & PLATE_LOCKED) {
      fdump(ctx, "View Locked\n");
      // Kept as the format has it, for the readers that check it.
      if (plate.password && *plate.password) fdump(ctx, "View Password: ~%.10s~\n", plate.password);
    } else {
      fdump(ctx, "View Unlocked\n");
    }
  }
  fdump(ctx, "View Top Left: %s\n", cellText(ctx, v->topLeft).c_str());
  fdump(ctx, "View Open Cell: %s\n", cellText(ctx, v->current).c_str());
  dumpViewBody(ctx, v, false);
  fdump(ctx, "View End, Name: ~%s~\n", name.c_str());
}

void DumpViews(SSX* ctx) {
  // Ids are collected, not pointers, and the sort is stable: views come out grouped by sheet, and
  // within one sheet they stay in the order of the document's list.
  std::vector<std::pair<int, uint32_t>> views;
  for (int i = 0, n = zSizeArray(ctx, ctx->doc->views); i < n; ++i)
    if (const ViewObj* v = viewObj(ctx, viewIdAt(ctx, i))) views.emplace_back(v->sheet, viewIdAt(ctx, i));
  std::stable_sort(views.begin(), views.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& v : views) DumpView(ctx, v.second);
}

void DumpWindow(SSX* ctx, int index) {
  const SSWin& w = ctx->wins[index];
  // Window numbers are 1-based in the file; windowLine subtracts the one again.
  fdump(ctx, "Window Start: %d\n", index + 1);
  fdump(ctx, "Window Open Cell: %s\n", cellText(ctx, w.openCell).c_str());
  fdump(ctx, "Window Top Left: %s\n", cellText(ctx, w.topLeft).c_str());
  if (const ViewObj* v = viewObj(ctx, w.view)) fdump(ctx, "Window View: ~%s~\n", viewName(ctx, v).c_str());
  // windowLine scans for exactly these characters, so the spelling of this keyword is part of the
  // file format and has to stay the same on both sides.
  fdump(ctx, "Window No Grid Adrress: %d\n", w.noHeadings ? 1 : 0);
  fdump(ctx, "Window No Sheets: %d\n", w.noTabs ? 1 : 0);
  // The word "mills" keeps these lines apart from the document-wide "Window Width:" lines. A scan
  // for "Window Width: %d" fails on them at the colon, so neither form is taken for the other.
  fdump(ctx, "Window Width mills: %d\n", int(w.widthMils));
  fdump(ctx, "Window Height mills: %d\n", int(w.heightMils));
  fdump(ctx, "Window X Pos mills: %d\n", int(w.xMils));
  fdump(ctx, "Window Y Pos mills: %d\n", int(w.yMils));
  fdump(ctx, "Window Display Edit Line:%d\n", w.showEditLine);
  fdump(ctx, "Window Edit In Cell:%d\n", w.showInCellEditLine);
  fdump(ctx, "Window End: %d\n", index + 1);
}

void DumpPlatesTable(SSX* ctx) {
  fdump(ctx, "SHEETS TABLE\n");
  for (int s = 0; s < ctx->doc->nPlates && s <= SS_LAST_SHEET; ++s) {
    const char* name = ctx->doc->plates[s].name;
    // Only sheets that exist and have a name get a line; the others need none, because
    // loadPlatesTable changes only the sheets that are listed.
    if (sheetExists(ctx, s) && name && *name) fdump(ctx, "Sheet %s ~%s~\n", sheetText(ctx, s).c_str(), name);
  }
  fdump(ctx, "END SHEETS TABLE\n");
}

// The file text of an attribute index, and its dump index.
const std::string& attrString(SSX* ctx, int index) {
  // Static because the function returns a reference. It is the answer for an index outside the
  // writer's table and for an entry without a string, so a format line always has an attribute
  // part.
  static const std::string none = "(DN||) ";
  const SSDumpWriter& w = ssDumpWriter();
  (void)ctx;
  return index >= 0 && index < w.attrCount && !w.attrStrings[index].empty() ? w.attrStrings[index] : none;
}
int dumpIndexOf(SSX* ctx, int index) {
  if (index == 1) index = ctx->defaultAttr;   // a list item 1 is the document's default
  // Without the table, or for an index outside it, the dump index is 0, which the reader maps back
  // to attribute 0.
  if (!ctx->shrinkTable || index < 0 || index >= ssDumpWriter().attrCount) return 0;
  // The table has two elements per attribute and the second one holds the dump index above its
  // lowest bit. A stored 13 gives 13 >> 1 = 6.
  return int((ctx->shrinkTable[2 * index + 1] >> 1) & 0xFFFF);
}

// Runs of equal non-zero list items, from the last column towards the first.
void DumpArrayToPairs(SSX* ctx, int sheet, const RowColFormat& e) {
  const int L = ssDumpWriter().lineLength;
  const std::string head = "Row List " + sheetLetters(ctx, sheet) + " !" + std::to_string(e.key + 1) + ": ";
  std::string line = head;
  bool any = false;
  // Zero items are skipped and equal neighbours are merged. For the list {0, 5, 5, 5, 0, 7} the
  // runs are 5-5 for item 7 and then 1-3 for item 5, each with its item changed to a dump index.
  for (int c = e.listCount - 1; c >= 0;) {
    const uint16_t item = e.list[c];
    if (!item) {
      --c;
      continue;
    }
    int first = c;
    while (first > 0 && e.list[first - 1] == item) --first;
    const std::string run = std::to_string(first) + "-" + std::to_string(c) + ":" +
                            std::to_string(dumpIndexOf(ctx, item)) + " ";
    // The line is broken only once it holds a run, and the new line receives this run at once, so
    // no line consists of the head alone. Runs are never split, since the reader parses each line
    // separately.
    if (any && line.size() + run.size() >= size_t(L)) {
      fdump(ctx, "%s\n", line.c_str());
      line = head;
    }
    line += run;
    any = true;
    c = first - 1;
  }
  // A list with nothing but zeros writes no line at all.
  if (any) fdump(ctx, "%s\n", line.c_str());
}

bool formatWorthWriting(SSX* ctx, const RowColFormat* e) {
  if (!e) return false;
  // Attribute 0 and the document default say nothing that the document itself does not say. Such
  // an entry is still written when its list has a non-zero item, because the list lines need their
  // "Format Row" line.
  if (e->attr != 0 && e->attr != ctx->defaultAttr) return true;
  for (int c = 0; c < e->listCount; ++c)
    if (e->list[c]) return true;
  return false;
}

void DumpOneRCFormat(SSX* ctx, int sheet, const RowColFormat* e, bool row) {
  const std::string& attr = attrString(ctx, e->attr);
  if (row) {
    fdump(ctx, "Format Row %s !%d:%s \n", sheetLetters(ctx, sheet).c_str(), e->key + 1, attr.c_str());
    // The list lines must follow their own "Format Row" line directly: the reader fills the row
    // named by the last one it loaded and does not look at the sheet and row in the list line's
    // head.
    DumpArrayToPairs(ctx, sheet, *e);
  } else {
    fdump(ctx, "Format Col %s !%s:%s \n", sheetLetters(ctx, sheet).c_str(), colText(ctx, e->key).c_str(),
          attr.c_str());
  }
}

void dumpNames(SSX* ctx) {
  const uint32_t list = ctx->doc->names;
  // The cell that getRngFromNameId gets as its base. Without a window the first cell of sheet 0 is
  // used.
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = uint32_t(zReadArray(ctx, list, nullptr, i, nullptr));
    const NameObj* nm = NamePtr(ctx, id);
    // Passed over here are undefined names, names linked to another document, and names that stand
    // for an expression, which DumpNamedExpressions writes.
    if (!nm || (nm->flags & NAME_F_UNDEFINED) || nm->linkDoc || nm->exprForm) continue;
    const RRng& d = nm->def;
    // A relative definition is written as its raw fields with their absolute marks. Written as a
    // cell range it would be fixed to wherever the open cell happened to be at the time of saving.
    if (rngIsRelative(ctx, &d)) {
      fdump(ctx,
            "Relative Named Range, Name: .%s. tCol:%d tRow:%d tSheet:%d bCol:%d bRow:%d bSheet:%d "
            "tColAbs:%d tRowAbs:%d tSheetAbs:%d bColAbs:%d bRowAbs:%d bSheetAbs:%d\n",
            nm->text, d.colA, d.rowA, d.sheetA, d.colB, d.rowB, d.sheetB, d.colAAbs, d.rowAAbs, d.sheetAAbs,
            d.colBAbs, d.rowBAbs, d.sheetBAbs);
      continue;
    }
    Rng r{};
    if (!getRngFromNameId(ctx, id, &r, &base)) continue;
    fdump(ctx, "Named Range, Name: .%s. Coordinate: %s\n", nm->text, rangeText(ctx, r).c_str());
  }
}

void DumpNamedExpressions(SSX* ctx) {
  fdump(ctx, "Named Expression Table Start\n");
  const uint32_t list = ctx->doc->names;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = uint32_t(zReadArray(ctx, list, nullptr, i, nullptr));
    const NameObj* nm = NamePtr(ctx, id);
    if (!nm || (nm->flags & NAME_F_UNDEFINED) || !nm->exprForm) continue;
    // An expression is compiled relative to its base cell, the definition's corner.
    const Coord at{nm->def.rowA, nm->def.colA, nm->def.sheetA};
    char formula[FORM_TEXT_MAX + 1];
    // The text is produced for the base cell and that cell is written beside it, so that
    // doNamedExpTableLoad can compile the formula at the same place and its relative references
    // keep their meaning.
    dGetDspForm(ctx, nm->exprForm, formula, at.col, at.row, at.sheet);
    fdump(ctx, "Name: ~%s~ Coordinate: ~%s~ Formula: ~%s~\n", nm->text, cellText(ctx, at).c_str(), formula);
  }
  fdump(ctx, "Named Expression Table End\n");
}

void DumpDb(SSX* ctx) {
  const uint32_t list = ctx->doc->databases;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = uint32_t(zReadArray(ctx, list, nullptr, i, nullptr));
    if (ObjType(ctx, id) != SS_TYPE_DB) continue;
    const auto* db = static_cast<const SSDbRecord*>(ObjPtr(ctx, id));
    // The precision of 30 matches the longest text that delimited accepts on loading. The name
    // line opens the record and the end line stores it, so the range lines have to stand between
    // them.
    fdump(ctx, "Database, Name: ~%.30s~\n", db->name);
    fdump(ctx, "Database Range: ~%.30s~\n", db->range);
    fdump(ctx, "Criteria Range: ~%.30s~\n", db->criteria);
    fdump(ctx, "Extract Range: ~%.30s~\n", db->extract);
    fdump(ctx, "Last Extract Range: ~%.30s~\n", db->lastExtract);
    fdump(ctx, "End Database, Name: ~%.30s~\n", db->name);
  }
}

void DumpPrintSetup(SSX* ctx) {
  const SSPageSetup& p = ctx->doc->page;
  auto on = [&](uint8_t bit) { return (p.flags & bit) ? 1 : 0; };
  fdump(ctx, "Landscape: %d\n", on(PAGE_LANDSCAPE));
  fdump(ctx, "Page Width: %d\n", p.width);
  fdump(ctx, "Page Height: %d\n", p.height);
  fdump(ctx, "Paper Type: %d\n", p.paper);
  fdump(ctx, "Print Headers: %d\n", on(PAGE_HEADERS));
  fdump(ctx, "Horz Center Align: %d\n", on(PAGE_HCENTRE));
  fdump(ctx, "Vert Center Align: %d\n", on(PAGE_VCENTRE));
  fdump(ctx, "Top Margin: %d\n", p.top);
  fdump(ctx, "Bottom Margin: %d\n", p.bottom);
  fdump(ctx, "Left Margin: %d\n", p.left);
  fdump(ctx, "Right Margin: %d\n", p.right);
  fdump(ctx, "Double Sided: %d\n", on(PAGE_DOUBLE));
  fdump(ctx, "Print GridLines: %d\n", p.grid);
  fdump(ctx, "PrintToFit:%d  Wide:%d  Tall:%d\n", on(PAGE_FIT), p.pagesWide, p.pagesTall);
  fdump(ctx, "DontPrintBeyondLastCell:%d\n", on(PAGE_NOT_BEYOND));
}

// Used by both directions: the writer puts the result in the file, and documentLine compares the
// file's text with it to see whether the default style has to change at all.
std::string defaultNumberStyle(SSX* ctx) {
  const int style = SS_GET_DEF_NUM_STYLE(ctx), prec = SS_GET_DEF_NUM_PREC(ctx);
  if (style == SS_STYLE_DATE) return "D" + std::to_string(prec);
  // Styles outside 1..14 have no word in the table and are written as "G". The & 15 keeps the
  // precision within sixteen entries of the second table.
  const char* word = style >= 1 && style <= 14 ? ZUSAstlStrings[style] : "G";
  return std::string(word) + ZUSAnumStrings[prec & 15];
}

void DumpSymbols(SSX* ctx) {
  SSDoc* d = ctx->doc;
  std::string currency;
  if (ctx->symbols)
    for (int i = NUMSYM_CURRENCY; i < NUMSYM_CUR_SETTING && ctx->symbols->bytes[i]; ++i)
      currency += char(ctx->symbols->bytes[i]);
  const int length = int(currency.size());
  // The symbol bytes hold a blank as "_". It is written as a real blank here and turned back by
  // readSymbols.
  std::replace(currency.begin(), currency.end(), '_', ' ');
  const int place = ctx->symbols ? ctx->symbols->bytes[NUMSYM_CUR_PLACE] : 0;
  // The same size is written twice; readSymbols uses only the first. A document without a point
  // size gets 14, the value the reader also falls back to.
  const int size = d->pointSize > 0 ? d->pointSize : 14;
  CellAttrs def{};
  ssGetCellAttrsForDump(ctx, &def, 1);
  std::string attrs;
  make_attr_str(ctx, attrs, &def.font, def.color, def.wrap);
  // The point and the comma are passed to %d and so appear as their character codes, 46 and 44.
  // The order of the numbers is fixed, because readSymbols finds them by position.
  fdump(ctx, "Symbols -%s- -%s- %d %d %d %d %d %d %d %d %d %d %s\n", currency.c_str(), " ", length, 0, '.', ',',
        place, size, size, d->gridStyle, d->textAlign, d->numAlign, attrs.c_str());
}

// ---- reader ------------------------------------------------------------------------

// A window record as a "Window Start" block fills it.
struct WinRecord {
  // The marks for "not given" matter here: false for the cells and sizes, 0 for the view and -1
  // for the switches. applyWinRecord leaves the window's own value wherever a mark is still in
  // place.
  Coord openCell{}, topLeft{};
  uint32_t view = 0;
  bool haveOpen = false, haveTop = false;
  int showEditLine = -1, editInCell = -1;
  int noHeadings = -1, noTabs = -1;
  int mils[4] = {0, 0, 0, 0};   // width, height, x, y
  bool haveMils[4] = {false, false, false, false};
};

struct StatusRead {
  // 0 means that no view is selected. It is an id and not a pointer, because the view object is
  // resized and looked up again while its lines are read.
  uint32_t view = 0;             // the selected view
  bool rev3View = false;         // selected by a revision-3 block
  // Flat lists of 0-based first/last pairs, collected while the view is read. The view object is
  // resized just once, in endView.
  std::vector<int32_t> rowSpans, colSpans;
  bool spansGiven = false;
  int window = -1;               // the selected window record, 0-based
  WinRecord first;               // record 1, applied after the load
  bool haveFirst = false;
  Coord topLeft{}, openCell{};
  bool haveTopLeft = false, haveOpenCell = false;
  Coord openBefore{};            // the window's open cell before the cells were read
  // -1 until a "Calc Visible Cells Only" line is seen. ssStatusLoadEnd then works the setting out
  // from the two older flags.
  int visibleOnly = -1;
  bool noAutoRtFound = false;
  bool hdrsFtrsRead = false;
  SSDbRecord db{};               // the database being read
  bool haveDb = false;
};
StatusRead& st() {
  // One state for the whole process, which fits the rule that one load runs at a time.
  // ssStatusLoadStart has to reset it, or a load would begin with the previous file's selections.
  static StatusRead s;
  return s;
}

double revision() { return ssDumpReader().revision; }

// Takes a long so that a value from strtol is limited before it is narrowed; narrowing first could
// turn a huge number into one that looks valid.
int clampInt(long v, int lo, int hi) { return int(v < lo ? lo : v > hi ? hi : v); }

// "key:value" pairs after a head, at most ten; each key is at most keyWidth long.
std::vector<std::pair<std::string, long>> readPairs(const std::string& rest, size_t keyWidth) {
  std::vector<std::pair<std::string, long>> out;
  size_t p = 0;
  while (out.size() < 10 && p < rest.size()) {
    while (p < rest.size() && rest[p] == ' ') ++p;
    // Reading stops at the first piece without a colon, with an empty or over-long key, or without
    // digits after the colon, and the pairs before it are kept. "A:12 B:9 x" gives A=12 and B=9.
    const size_t colon = rest.find(':', p);
    if (colon == std::string::npos || colon - p > keyWidth || colon == p) break;
    const std::string key = rest.substr(p, colon - p);
    char* end = nullptr;
    const long v = std::strtol(rest.c_str() + colon + 1, &end, 10);
    if (end == rest.c_str() + colon + 1) break;
    out.emplace_back(key, v);
    // Continues where strtol stopped, so the number of blanks between pairs does not matter.
    p = size_t(end - rest.c_str());
  }
  return out;
}

std::vector<long> readNumbers(const std::string& rest, size_t most) {
  std::vector<long> out;
  const char* p = rest.c_str();
  while (out.size() < most) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // strtol leaves its end pointer at the start when it finds no number, which covers both the
    // end of the text and a word that is not a number.
    if (end == p) break;
    out.push_back(v);
    p = end;
  }
  return out;
}

// The view a "sheet:name" text names, made (with its sheet) when missing.
uint32_t findOrMakeView(SSX* ctx, const char* text) {
  const char* name = nullptr;
  int sheet = 0;
  if (!PrsViewPlate(ctx, text, &name, &sheet) || sheet < 0 || sheet > SS_LAST_SHEET) return 0;
  if (!name) name = "";
  // The sheet must exist before a view is looked up or made on it. Loading a view is thus one of
  // the ways an empty sheet comes into being.
  if (!sheetExists(ctx, sheet) && !mkplate(ctx, sheet)) return 0;
  const int index = GetView(ctx, name, sheet);
  if (index >= 0) return viewIdAt(ctx, index);
  // Only a view that has to be made is checked for the length of its name. The result 0 then
  // selects no view, and the lines of the block have no effect.
  if (std::strlen(name) > size_t(VIEW_NAME_MAX)) return 0;
  const uint32_t id = ssfmkview(ctx, name, sheet);
  if (id) ssInitView(ctx, id, sheet);
  return id;
}

void selectView(uint32_t id, bool rev3) {
  StatusRead& s = st();
  s.view = id;
  s.rev3View = rev3;
  // Spans collected for the previous view must not end up in this one.
  s.rowSpans.clear();
  s.colSpans.clear();
  s.spansGiven = false;
}

// The collected visible spans replace the view's: rows, then columns, after the
// record. A view without spans of one kind shows all of them.
void endView(SSX* ctx) {
  StatusRead& s = st();
  if (!s.view) return;
  // Without a span line in a current-form view its existing spans stay as they are. A revision-3
  // block sets the flag on selection, so there the spans are replaced even when it lists none.
  if (s.spansGiven) {
    if (s.rowSpans.empty()) s.rowSpans = {0, SS_LAST_ROW};
    if (s.colSpans.empty()) s.colSpans = {0, SS_LAST_COL};
    // Two words per span. Row spans {0, 9, 20, 29} with no column span become four words of rows
    // and two of columns: two row spans, one column span, and the columns start at spans + 4.
    const size_t words = s.rowSpans.size() + s.colSpans.size();
    if (objResize(ctx, s.view, long(sizeof(ViewObj) + words * sizeof(int32_t))) == 0) {
      // The pointer is fetched only after the resize, since one taken before it may no longer be
      // valid. If the resize fails the view keeps its old spans.
      if (ViewObj* v = viewObj(ctx, s.view)) {
        v->nRowSpans = int32_t(s.rowSpans.size() / 2);
        v->nColSpans = int32_t(s.colSpans.size() / 2);
        std::copy(s.rowSpans.begin(), s.rowSpans.end(), v->spans);
        std::copy(s.colSpans.begin(), s.colSpans.end(), v->spans + s.rowSpans.size());
        v->dispChanged = 1;
      }
    }
  }
  // Done even when nothing was stored, so that lines after the end of the block find no view
  // selected.
  selectView(0, false);
}

// A visible span of rows or columns for the selected view, or its message.
void addSpan(SSX* ctx, const char* text, bool rows, const std::string& line) {
  StatusRead& s = st();
  const ViewObj* v = viewObj(ctx, s.view);
  Rng r{};
  // Row or column text is parsed for the view's own sheet. A text that fails is noted with the
  // complete line and adds no span.
  if (!v || !(rows ? ssPrsRows(ctx, text, &r, v->sheet) : ssPrsCols(ctx, text, &r, v->sheet))) {
    NoteError(ctx, rows ? "Not a row specification" : "Not a column specification", line);
    return;
  }
  if (rows) s.rowSpans.insert(s.rowSpans.end(), {r.row1, r.row2});
  else s.colSpans.insert(s.colSpans.end(), {r.col1, r.col2});
  s.spansGiven = true;
}

// One line of a view's body, without its "View " prefix. False when unknown.
bool viewBodyLine(SSX* ctx, const std::string& line, const std::string& full) {
  // Gets lines from two places: current-form lines with "View " cut off and revision-3 lines as
  // they stand. The full line is passed along only for the error messages.
  StatusRead& s = st();
  ViewObj* v = viewObj(ctx, s.view);
  if (!v) return false;
  int n = 0;
  char text[64];
  if (std::sscanf(line.c_str(), "Default Column Width %d", &n) == 1) {
    // Widths outside 4..254 and default heights outside 6..200 are brought to the nearest limit,
    // not refused.
    v->defColWidth = int16_t(clampInt(n, 4, 254));
  } else if (std::sscanf(line.c_str(), "Default Row Height: %d", &n) == 1) {
    v->defRowHeight = int16_t(clampInt(n, 6, 200));
  } else if (startsWith(line, "Column Widths: ")) {
    for (const auto& [key, width] : readPairs(line.substr(15), 3)) {
      int col = 0;
      // The whole key must be column letters: ssColLetters has to account for as many characters
      // as the key has. "B2" is passed over, not read as column B, and the other pairs of the line
      // still count.
      if (ssColLetters(key.c_str(), &col) == int(key.size()) && col >= 0 && col <= SS_LAST_COL)
        v->colWidths[col] = uint8_t(clampInt(width, 1, 254));
    }
  } else if (startsWith(line, "Row Heights: ")) {
    const uint32_t id = s.view;
    for (const auto& [key, value] : readPairs(line.substr(13), 5)) {
      // Back from the file's 1-based row to the 0-based one. A key without digits reads as 0,
      // becomes -1 and is passed over by the next test.
      const long row = std::strtol(key.c_str(), nullptr, 10) - 1;
      if (row < 0 || row > SS_LAST_ROW || value < 0 || value > 65535) continue;
      // The view is looked up by id for every pair, so no pointer is kept across the
      // SSSetRowHeight call of the pair before.
      ViewObj* view = viewObj(ctx, id);
      int height = int(value & 0x7FFF);
      // A height above 200 is replaced with the view's default, not cut to 200. The flag in bit 15
      // is kept in either case.
      if (height > 200) height = view->defRowHeight;
      SSSetRowHeight(ctx, id, int(row), height, (value & 0x8000) ? 1 : 0);
    }
  } else if (startsWith(line, "Page Breaks: ")) {
    const uint32_t breaks = v->pageBreaks;
    // Values outside 0..SS_LAST_ROW + 1 are dropped one by one; the rest are appended in the order
    // of the file to what the view already has.
    for (const long b : readNumbers(line.substr(13), 20))
      if (b >= 0 && b <= SS_LAST_ROW + 1) zAppendId(ctx, breaks, uint32_t(b));
  } else if (std::sscanf(line.c_str(), "Propagate widths: %d", &n) == 1 ||
             std::sscanf(line.c_str(), "Propigate widths: %d", &n) == 1) {
    // Both spellings, "Propagate" and "Propigate", lead here, so files with either one load the
    // same.
    v->dispFlags = n ? v->dispFlags | VIEW_F_WIDTHS : v->dispFlags & ~VIEW_F_WIDTHS;
  } else if (std::sscanf(line.c_str(), "Propagate breaks: %d", &n) == 1 ||
             std::sscanf(line.c_str(), "Propigate breaks: %d", &n) == 1) {
    v->dispFlags = n ? v->dispFlags | VIEW_F_BREAKS : v->dispFlags & ~VIEW_F_BREAKS;
  } else if (std::sscanf(line.c_str(), "Propagate heights: %d", &n) == 1) {
    v->dispFlags = n ? v->dispFlags | VIEW_F_HEIGHTS : v->dispFlags & ~VIEW_F_HEIGHTS;
  } else if (std::sscanf(line.c_str(), "Rows Visible: %63s", text) == 1) {
    addSpan(ctx, text, true, full);
  } else if (std::sscanf(line.c_str(), "Columns Visible: %63s", text) == 1) {
    addSpan(ctx, text, false, full);
  } else if (std::sscanf(line.c_str(), "Title Column: %63s", text) == 1) {
    Rng r{};
    // The text may name several columns. They are added one at a time through addTitle, which
    // sorts them, drops repeats and stops when the list is full.
    if (!ssPrsCols(ctx, text, &r, v->sheet)) NoteError(ctx, "Not a column specification", full);
    else
      for (int c = r.col1; c <= r.col2 && c <= SS_LAST_COL; ++c) addTitle(v->titleCols, v->nTitleCols, int16_t(c));
  } else if (std::sscanf(line.c_str(), "Title Row: %63s", text) == 1) {
    Rng r{};
    if (!ssPrsRows(ctx, text, &r, v->sheet)) NoteError(ctx, "Not a row specification", full);
    else
      for (int32_t row = r.row1; row <= r.row2 && row <= SS_LAST_ROW; ++row) addTitle(v->titleRows, v->nTitleRows, row);
  } else if (std::sscanf(line.c_str(), "Top Left: %50s", text) == 1) {
    Coord c{};
    // A cell that does not parse leaves the view's old corner in place and is not noted as an
    // error.
    if (parseCell(ctx, text, &c)) v->topLeft = c;
  } else if (std::sscanf(line.c_str(), "Open Cell: %50s", text) == 1) {
    Coord c{};
    if (parseCell(ctx, text, &c)) v->current = c;
  } else if (line == "Locked" || line == "Unlocked") {
    // Sets the lock on the view's sheet, as DumpView took it from there. The sheet has to lie
    // within the plate table and exist.
    if (v->sheet >= 0 && v->sheet < ctx->doc->nPlates && sheetExists(ctx, v->sheet)) {
      PlateInfo& p = ctx->doc->plates[v->sheet];
      p.flags = line == "Locked" ? p.flags | PLATE_LOCKED : p.flags & ~PLATE_LOCKED;
    }
  } else if (std::sscanf(line.c_str(), "Password: ~%30[^~]~", text) == 1) {
    if (v->sheet >= 0 && v->sheet < ctx->doc->nPlates) {
      PlateInfo& p = ctx->doc->plates[v->sheet];
      // The "Locked" line must have been read first: for an unlocked sheet this line has no
      // effect. DumpView writes the two in that order.
      if (p.flags & PLATE_LOCKED) {
        text[10] = '\0';
        TaskFree(ctx->om.heap, p.password);
        p.password = ssTaskCopyText(ctx, text);
      }
    }
  } else {
    return false;
  }
  return true;
}

bool viewLine(SSX* ctx, const std::string& line) {
  char text[64];
  StatusRead& s = st();
  // A scan set such as %30[^~] needs at least one character, so an empty name would not match. The
  // empty form is therefore compared as a whole.
  if (std::sscanf(line.c_str(), "View Start, Name: ~%30[^~]~", text) == 1 || line == "View Start, Name: ~~") {
    if (line == "View Start, Name: ~~") text[0] = '\0';
    selectView(findOrMakeView(ctx, text), false);
    return true;
  }
  if (startsWith(line, "View End, Name:")) {
    // Each end line closes only a view that was opened by its own form, so a stray end line of the
    // other form does not close the block in progress.
    if (!s.rev3View) endView(ctx);
    return true;
  }
  if (std::sscanf(line.c_str(), "View, Name: ~%30[^~]~", text) == 1) {
    // The revision-3 block of the current view: later readers have the views
    // themselves and pass it over.
    if (revision() >= 4) return true;
    uint32_t id = 0;
    // "Current" is the first view in the document's list. Other names have no sheet prefix in this
    // block and are looked up, or made, on sheet \"A\".
    if (std::strcmp(text, "Current") == 0) id = viewIdAt(ctx, 0);
    else id = findOrMakeView(ctx, (std::string("A:") + text).c_str());
    selectView(id, true);
    st().spansGiven = true;   // its spans are emptied and filled by the block
    return true;
  }
  if (std::sscanf(line.c_str(), "End View, Name: ~%30[^~]~", text) == 1) {
    if (s.rev3View) endView(ctx);
    return true;
  }
  if (startsWith(line, "View ")) {
    // The result is not passed on: a line starting with "View " that the body reader does not know
    // is taken as handled. Inside a revision-3 block such lines are skipped.
    if (!s.rev3View) viewBodyLine(ctx, line.substr(5), line);
    return true;
  }
  // Lines of the revision-3 block without their prefix.
  if (s.rev3View && s.view) return viewBodyLine(ctx, line, line);
  return false;
}

void applyWinRecord(SSX* ctx, SSWin& w, const WinRecord& r) {
  if (r.haveOpen) w.openCell = r.openCell;
  if (r.haveTop) w.topLeft = r.topLeft;
  // The view is checked again at this point because the first window's record is applied only
  // after the load; an id that is no longer a view leaves the window's view alone.
  if (r.view && viewObj(ctx, r.view)) w.view = r.view;
  if (r.showEditLine >= 0) w.showEditLine = int16_t(r.showEditLine != 0);
  if (r.editInCell >= 0) w.showInCellEditLine = int16_t(r.editInCell != 0);
  if (r.noHeadings >= 0) w.noHeadings = int16_t(r.noHeadings != 0);
  if (r.noTabs >= 0) w.noTabs = int16_t(r.noTabs != 0);
  // Same order as WinRecord's mils: width, height, x, y. windowLine's format table follows it too,
  // and the three have to change together.
  int32_t* mils[4] = {&w.widthMils, &w.heightMils, &w.xMils, &w.yMils};
  for (int i = 0; i < 4; ++i)
    if (r.haveMils[i]) *mils[i] = r.mils[i];
}

bool windowLine(SSX* ctx, const std::string& line) {
  StatusRead& s = st();
  int n = 0;
  char text[64];
  if (std::sscanf(line.c_str(), "Window Start: %d", &n) == 1) {
    // A number outside 1..4 selects no window, and the rest of that block is then taken without
    // effect.
    s.window = n >= 1 && n <= kMaxWindows ? n - 1 : -1;
    // The first record is not applied to its window here. It is collected and used by
    // ssStatusLoadEnd, because reading cells moves the current window's open cell in the meantime.
    if (s.window == 0) {
      // The first record starts from the profile's edit-line settings.
      s.first = WinRecord{};
      s.first.showEditLine = SSShowEditline;
      s.first.editInCell = SSShowInCellEditline;
      s.haveFirst = true;
    } else if (s.window > 0) {
      // The record array grows to a later record the document does not have yet; a
      // record it has starts afresh.
      if (s.window < ctx->nWins) ssInitWinVars(ctx, s.window);
      // Adds one window at a time until the selected one exists. With one window present, "Window
      // Start: 3" selects index 2, and the loop makes windows 1 and 2.
      while (ctx->nWins <= s.window) {
        const int16_t had = ctx->nWins;
        ssInitWindow(ctx, had);
        // If the count did not grow, no further window can be made; without this test the loop
        // would not end.
        if (ctx->nWins == had) break;
      }
      if (s.window >= ctx->nWins) s.window = -1;
    }
    return true;
  }
  if (std::sscanf(line.c_str(), "Window End: %d", &n) == 1) {
    s.window = -1;
    return true;
  }
  // The first window's no-headings flag, written again after the window blocks.
  if (std::sscanf(line.c_str(), "No Grid Adrress: %d", &n) == 1) {
    // Has no "Window " prefix, so it has to be matched before the prefix test below. It acts on
    // the current window at once and does not wait for the end of the load.
    if (ctx->curWin) ctx->curWin->noHeadings = int16_t(n != 0);
    return true;
  }
  if (!startsWith(line, "Window ")) return false;
  // The document-wide window lines come first in the dispatcher's order.
  int16_t* info = winInfo(ctx);
  // These four fill the document's window record whether or not a window block is open. None of
  // them matches a line of the block forms, so passing on to the code below does no harm.
  if (std::sscanf(line.c_str(), "Window Width: %d", &n) == 1) {
    if (info) info[WININFO_WIDTH] = int16_t(n);
  } else if (std::sscanf(line.c_str(), "Window Height: %d", &n) == 1) {
    if (info) info[WININFO_HEIGHT] = int16_t(n);
  } else if (std::sscanf(line.c_str(), "Window X Pos: %d", &n) == 1) {
    if (info) info[WININFO_X] = int16_t(n);
  } else if (std::sscanf(line.c_str(), "Window Y Pos: %d", &n) == 1) {
    if (info) info[WININFO_Y] = int16_t(n);
  }
  // Outside a block, or in one with a refused number, a "Window " line is still reported as taken,
  // so that no later handler sees it.
  if (s.window < 0) return true;
  // Records after the first go straight to their window.
  WinRecord scratch;
  WinRecord& r = s.window == 0 ? s.first : scratch;
  if (std::sscanf(line.c_str(), "Window Open Cell: %30s", text) == 1) {
    r.haveOpen = parseCell(ctx, text, &r.openCell);
  } else if (std::sscanf(line.c_str(), "Window Top Left: %30s", text) == 1) {
    r.haveTop = parseCell(ctx, text, &r.topLeft);
  } else if (std::sscanf(line.c_str(), "Window View: ~%30[^~]~", text) == 1) {
    r.view = findOrMakeView(ctx, text);
  } else if (std::sscanf(line.c_str(), "Window Display Edit Line:%d", &n) == 1) {
    r.showEditLine = n;
  } else if (std::sscanf(line.c_str(), "Window Edit In Cell:%d", &n) == 1) {
    r.editInCell = n;
  } else if (std::sscanf(line.c_str(), "Window No Grid Adrress: %d", &n) == 1) {
    r.noHeadings = n;
  } else if (std::sscanf(line.c_str(), "Window No Sheets: %d", &n) == 1) {
    r.noTabs = n;
  } else {
    static const char* const kMils[4] = {"Window Width mills: %d", "Window Height mills: %d",
                                         "Window X Pos mills: %d", "Window Y Pos mills: %d"};
    for (int i = 0; i < 4; ++i)
      if (std::sscanf(line.c_str(), kMils[i], &n) == 1) {
        r.mils[i] = n;
        r.haveMils[i] = true;
        break;
      }
  }
  // The first window is left out, since its values went into the stored record. For the others the
  // index is tested against the current count before it is used.
  if (s.window > 0 && s.window < ctx->nWins) applyWinRecord(ctx, ctx->wins[s.window], scratch);
  return true;
}

// Document switches, each one line "text: 0|1" setting one bit of a calculation
// flag byte.
struct FlagLine {
  // The format must contain exactly one %d. The byte is the index into calcFlags and the bit is
  // the mask within it.
  const char* format;
  int byte;
  uint8_t bit;
};
// Only plain switches belong in this table. "Calc Type Conversion" depends on the revision, and
// "No Auto Start Rt" has to record that it was seen, so calcLine handles both on their own.
constexpr FlagLine kFlagLines[] = {
    {"Minimal Recalc: %d", 0, CALC1_MINIMAL},
    {"Optimal Calc: %d", 2, CALC3_OPTIMAL},
    {"Calc Background Enabled: %d", 0, CALC1_BACKGROUND},
    {"Calc On Display: %d", 0, CALC1_ON_DISPLAY},
    {"Calc RtInsert On Display: %d", 1, CALC2_RT_INSERT},
    {"Calc Before Save: %d", 2, CALC3_BEFORE_SAVE},
    {"Charting Preference: %d", 0, CALC1_CHART_PREF},
    {"Show PageBreaks: %d", 0, CALC1_PAGE_BREAKS},
    {"No Auto Link Update: %d", 1, CALC2_NO_LINK_UPDATE},
    {"No Auto Start OD: %d", 1, CALC2_NO_AUTO_OD},
    {"No Auto Start Rt Insert: %d", 1, CALC2_NO_AUTO_RT_INSERT},
};

bool calcLine(SSX* ctx, const std::string& line) {
  SSDoc* d = ctx->doc;
  int n = 0;
  char text[8];
  for (const FlagLine& f : kFlagLines)
    if (std::sscanf(line.c_str(), f.format, &n) == 1) {
      d->calcFlags[f.byte] = setBit(d->calcFlags[f.byte], f.bit, n);
      return true;
    }
  if (line == "Calculation Automatic") {
    d->calcMode = 1;
  } else if (line == "Calculation On Command") {
    d->calcMode = 0;
  } else if (std::sscanf(line.c_str(), "Calculation At Interval: %d", &n) == 1) {
    d->calcMode = 2;
    // The interval counts as valid when it is 1 to 3600 thousands. 500 gives 0 and is refused,
    // 60000 gives 60 and is stored; with a refused value the mode still changes and the old
    // interval stays.
    if (n / 1000 >= 1 && n / 1000 <= 3600) d->calcInterval = n;
  } else if (std::sscanf(line.c_str(), "Calculation Style %3s", text) == 1) {
    if (text[0] == 'N') {
      d->calcStyle = 0;
    } else if (text[0] == 'R' || text[0] == 'C') {
      d->calcStyle = text[0] == 'R' ? 1 : 2;
      // The count follows the letter: "R5" gives 5, and 4 in a file before revision 4. A missing
      // count reads as 0 and ends up as 1 through the clamp.
      long count = std::strtol(text + 1, nullptr, 10);
      if (revision() < 4) --count;
      d->iterations = int16_t(clampInt(count, 1, 10));
    } else {
      NoteError(ctx, "Unknown calculation style", line);
    }
  } else if (std::sscanf(line.c_str(), "Calc Visible Cells Only:%d", &n) == 1) {
    // Only remembered here, because the final setting also depends on two flags that may come in
    // other lines. ssStatusLoadEnd decides.
    st().visibleOnly = n ? 1 : 0;
  } else if (std::sscanf(line.c_str(), "Calc Type Conversion: %d", &n) == 1) {
    // Files before revision 4 get this switch turned off whatever the line says.
    d->calcFlags[1] = setBit(d->calcFlags[1], CALC2_TYPE_CONV, revision() < 4 ? 0 : n);
  } else if (std::sscanf(line.c_str(), "No Auto Start Rt: %d", &n) == 1) {
    d->calcFlags[1] = setBit(d->calcFlags[1], CALC2_RT_NO_AUTO, n);
    // Remembers that the line was present. Without it ssStatusLoadEnd clears the switch, so a
    // value from before the load does not survive.
    st().noAutoRtFound = true;
  } else {
    return false;
  }
  return true;
}

void setDefaultAttrs(SSX* ctx, const AttrSet& set) {
  // The document default record is the one record changed in place.
  CellObj def{};
  // A temporary cell, placed in no sheet, with attribute index 1, the document default's. It
  // exists only so that the attribute call has a cell to work on.
  def.attr = 1;
  ssSetCellAllAttrs(ctx, &def, &set);
}

void readSymbols(SSX* ctx, const std::string& line) {
  char currency[64] = "", blank[64] = "", attrs[256] = "";
  int f[10] = {};
  const int got = std::sscanf(line.c_str(), "Symbols -%63[^-]- -%63[^-]- %d %d %d %d %d %d %d %d %d %d %255s",
                              currency, blank, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8],
                              &f[9], attrs);
  // The scan counts two texts, ten numbers and the attributes. With six or fewer the currency
  // place, f[4], is missing and nothing is changed. The later tests work alike: 8 reaches the
  // point size, 10 the grid, 11 and 12 the alignments, 13 the attributes.
  if (got <= 6) return;
  SSDoc* d = ctx->doc;
  // One byte less than the room for the currency, so a zero byte remains behind it. DumpSymbols
  // stops at that byte.
  const int length = clampInt(f[0], 0, NUMSYM_CUR_SETTING - NUMSYM_CURRENCY - 1);
  // The length can shorten the text but not extend it. It tells trailing blanks that belong to the
  // currency from those that do not.
  if (size_t(length) < std::strlen(currency)) currency[length] = '\0';
  if (ctx->symbols) {
    unsigned char* b = ctx->symbols->bytes;
    // The whole field is cleared first, so a shorter currency leaves no characters of the previous
    // one behind.
    std::memset(b + NUMSYM_CURRENCY, 0, NUMSYM_CUR_SETTING - NUMSYM_CURRENCY);
    for (int i = 0; currency[i]; ++i) b[NUMSYM_CURRENCY + i] = uint8_t(currency[i] == ' ' ? '_' : currency[i]);
    b[NUMSYM_CUR_PLACE] = uint8_t(f[4]);
  }
  if (got < 8) return;
  // A size of 5 or less or above 255 becomes 14. The text alignment below falls back to 1 outside
  // 1..4, and the number alignment to 2 when it is not positive.
  d->pointSize = int16_t(f[5] <= 5 || f[5] > 255 ? 14 : f[5]);
  if (got >= 10) d->gridStyle = int16_t(f[7]);
  if (got >= 11) d->textAlign = int16_t(f[8] >= 1 && f[8] <= 4 ? f[8] : 1);
  if (got >= 12) d->numAlign = int16_t(f[9] > 0 ? f[9] : 2);
  if (got < 13) return;
  CellAttrs current{};
  ssGetCellAttrsForDump(ctx, &current, 1);
  std::string now;
  make_attr_str(ctx, now, &current.font, current.color, current.wrap);
  // The default attributes are turned into text and compared with the file's; when they agree the
  // default record is not touched.
  if (now == attrs) return;
  FontRecord font{};
  ssInitFontAttrs(ctx, &font);
  // 255 and 3 mean "not given", as do the values the font record starts with. After MakeAttrs only
  // the parts that differ from these marks go into the set, so the others keep their document
  // defaults.
  int color = 255, wrap = 3;
  MakeAttrs(ctx, attrs, &font, &color, &wrap);
  AttrSet set{};
  if (font.face != 255 || font.size != 255 || (font.style & 0x7F) != 0x7F) {
    set.font = font;
    set.given |= ASET_FONT;
  }
  if (color != 255) {
    set.color = uint8_t(color);
    set.given |= ASET_COLOR;
  }
  if (wrap != 3) {
    // Wrap takes bits 6 and 7, and the two three-bit fields below it are filled with ones. Wrap 1
    // gives 7 + 56 + 64 = 127.
    set.align = uint8_t(7 | 7 << 3 | (wrap & 3) << 6);
    set.given |= ASET_ALIGN;
  }
  if (set.given) setDefaultAttrs(ctx, set);
}

bool documentLine(SSX* ctx, const std::string& line) {
  SSDoc* d = ctx->doc;
  int n = 0;
  char text[64];
  if (startsWith(line, "Bottom Right Corner ") || startsWith(line, "Default Label Style ")) {
    // The bound is rebuilt from the cells, the alignment read from "Symbols".
  } else if (std::sscanf(line.c_str(), "Default Number Style %6s", text) == 1) {
    CellAttrs a{};
    size_t end = 0;
    int style = ParseStyle(ctx, text, 0, &end, revision(), &a);
    int prec = a.precision;
    // A style that does not parse, or one from the label styles upwards, cannot be a number
    // default and is replaced with style 2 and precision 15.
    if (style == 255 || style >= SS_STYLE_LABEL) {
      style = 2;
      prec = 15;
    }
    if (prec == 255) prec = 15;
    // The default record keeps the style it has when the file gives the same one.
    if (defaultNumberStyle(ctx) != text) {
      AttrSet set{};
      set.style = StyleRecord{uint8_t(style), uint8_t(prec), 0, 0};
      set.given = ASET_STYLE;
      setDefaultAttrs(ctx, set);
    }
  } else if (startsWith(line, "Symbols -")) {
    readSymbols(ctx, line);
  } else if (std::sscanf(line.c_str(), "Document Column Width: %d", &n) == 1) {
    ctx->docColWidth = int16_t(clampInt(n, 1, 254));
  } else if (std::sscanf(line.c_str(), "Percent Zoom Factor: %d", &n) == 1) {
    d->zoom = n;
  } else if (std::sscanf(line.c_str(), "Top Left: %50s", text) == 1) {
    // Kept until ssStatusLoadEnd, because cells read after this line would move the window again.
    // A text that is not a cell is noted, and the file then counts as not having given one.
    if (!parseCell(ctx, text, &st().topLeft)) NoteError(ctx, "Not a cell coordinate", line);
    else st().haveTopLeft = true;
  } else if (std::sscanf(line.c_str(), "Open Cell: %50s", text) == 1) {
    if (!parseCell(ctx, text, &st().openCell)) NoteError(ctx, "Not a cell coordinate", line);
    else st().haveOpenCell = true;
  } else if (std::sscanf(line.c_str(), "Default Font Size %d", &n) == 1) {
    d->pointSize = int16_t(clampInt(n, 1, 255));
  } else {
    return false;
  }
  return true;
}

// The text between the first two "~" of a line, when it has at most 30 characters.
bool delimited(const std::string& line, std::string* out, bool* tooLong) {
  const size_t open = line.find('~');
  const size_t close = open == std::string::npos ? open : line.find('~', open + 1);
  // Without a closing "~" there is no text and the result is false. "~~" is valid and gives an
  // empty text, which for a database range means that the range is cleared.
  if (close == std::string::npos) return false;
  *out = line.substr(open + 1, close - open - 1);
  *tooLong = out->size() > size_t(SS_DB_TEXT);
  return true;
}

bool databaseLine(SSX* ctx, const std::string& line) {
  StatusRead& s = st();
  struct Field { const char* head; char* text; };
  // Rebuilt on each call because the targets are the fields of the database record being read. The
  // heads include the opening "~".
  const Field fields[] = {{"Database Range: ~", s.db.range},
                          {"Criteria Range: ~", s.db.criteria},
                          {"Extract Range: ~", s.db.extract},
                          {"Last Extract Range: ~", s.db.lastExtract}};
  std::string text;
  bool tooLong = false;
  if (startsWith(line, "Database, Name: ~")) {
    // A recognised head with a missing "~" is taken without a message and leaves the record as it
    // is.
    if (!delimited(line, &text, &tooLong)) return true;
    if (tooLong) {
      NoteError(ctx, "Name too long", line);
      return true;
    }
    // Starts from an empty record, so ranges of the previous database do not carry over when this
    // one leaves some out.
    s.db = SSDbRecord{};
    std::snprintf(s.db.name, sizeof s.db.name, "%s", text.c_str());
    s.haveDb = true;
    return true;
  }
  for (const Field& f : fields) {
    if (!startsWith(line, f.head)) continue;
    // A range line outside a database block is taken but stores nothing.
    if (!s.haveDb || !delimited(line, &text, &tooLong)) return true;
    Rng r{};
    // Three outcomes: too long and not a range are noted and leave the field alone, and a good
    // range is stored as rangeText writes it, not as the file had it, so equal ranges get equal
    // texts.
    if (tooLong) NoteError(ctx, "Name too long", line);
    else if (!text.empty() && !parseRange(ctx, text.c_str(), &r)) NoteError(ctx, "Not a range", line);
    else std::snprintf(f.text, SS_DB_TEXT + 1, "%s", text.empty() ? "" : rangeText(ctx, r).c_str());
    return true;
  }
  if (startsWith(line, "End Database, Name: ~")) {
    if (!s.haveDb) return true;
    // The object is made only at the end line. A block cut off by the end of the text adds nothing
    // to the document, and a failed allocation drops just this one database.
    const uint32_t id = objAlloc(ctx, sizeof(SSDbRecord), SS_TYPE_DB);
    if (id) {
      *static_cast<SSDbRecord*>(ObjPtr(ctx, id)) = s.db;
      zAppendId(ctx, ctx->doc->databases, id);
    }
    s.haveDb = false;
    return true;
  }
  return false;
}

bool printLine(SSX* ctx, const std::string& line) {
  SSPageSetup& p = ctx->doc->page;
  int n = 0, wide = 0, tall = 0;
  struct Flag { const char* format; uint8_t bit; };
  static constexpr Flag kFlags[] = {
      {"Landscape: %d", PAGE_LANDSCAPE},     {"Print Headers: %d", PAGE_HEADERS},
      {"Horz Center Align: %d", PAGE_HCENTRE}, {"Vert Center Align: %d", PAGE_VCENTRE},
      {"Double Sided: %d", PAGE_DOUBLE},     {"DontPrintBeyondLastCell:%d", PAGE_NOT_BEYOND},
  };
  for (const Flag& f : kFlags)
    if (std::sscanf(line.c_str(), f.format, &n) == 1) {
      // Any non-zero number turns the switch on. The flags share one byte, so setBit changes only
      // the one that was named.
      p.flags = setBit(p.flags, f.bit, n);
      return true;
    }
  struct Value { const char* format; int32_t* field; };
  // Page sizes and margins are stored as the file gives them, without a range check.
  const Value values[] = {{"Page Width: %d", &p.width},   {"Page Height: %d", &p.height},
                          {"Top Margin: %d", &p.top},     {"Bottom Margin: %d", &p.bottom},
                          {"Left Margin: %d", &p.left},   {"Right Margin: %d", &p.right}};
  for (const Value& v : values)
    if (std::sscanf(line.c_str(), v.format, &n) == 1) {
      *v.field = n;
      return true;
    }
  if (std::sscanf(line.c_str(), "Paper Type: %d", &n) == 1) {
    // A paper code outside 0..16 becomes 0.
    p.paper = uint8_t(n < 0 || n > 16 ? 0 : n);
  } else if (std::sscanf(line.c_str(), "Print GridLines: %d", &n) == 1) {
    p.grid = uint8_t(n);
  } else if (std::sscanf(line.c_str(), "PrintToFit:%d  Wide:%d  Tall: %d", &n, &wide, &tall) == 3) {
    // Reached only when all three numbers were read. A blank in a scan format matches any number
    // of blanks, including none, so "Tall: %d" also reads the "Tall:2" that the writer produces.
    p.flags = setBit(p.flags, PAGE_FIT, n);
    // A page count outside 1..32767 becomes 0 before it is narrowed to 16 bits.
    p.pagesWide = int16_t(wide < 1 || wide > 32767 ? 0 : wide);
    p.pagesTall = int16_t(tall < 1 || tall > 32767 ? 0 : tall);
  } else {
    return false;
  }
  return true;
}

// Sheet letters, with or without their ":".
bool sheetOf(SSX* ctx, const char* text, int* sheet) {
  std::string prefix = text;
  // The length limit turns away text that cannot be a sheet prefix before the prefix parser sees
  // it.
  if (prefix.empty() || prefix.size() > 8) return false;
  if (prefix.back() != ':') prefix += ':';
  int length = 0;
  // The prefix must use up the whole text, so letters followed by something else are refused, and
  // the sheet must be one a user can have.
  return IsPlatePrefix(ctx, prefix.c_str(), &length, sheet) && size_t(length) == prefix.size() && *sheet >= 0 &&
         *sheet <= SS_LAST_SHEET;
}

// The text of a format line after its first ":".
const char* attrText(const std::string& line) {
  // The result points into the line, so it is valid only while the line lives. For "Format Row A
  // !12:(DN||) " it is "(DN||) ", because the sheet letters are written without their own ":".
  const size_t colon = line.find(':');
  return colon == std::string::npos ? "" : line.c_str() + colon + 1;
}

// "A".."ZZ" as 0..701: the first letter as an upper-case letter, the second in
// either case; -1 when the text does not begin with a letter.
int lettersNumber(const char* text) {
  // Worked values: "C" is 2, "AB" is (0 + 1) * 26 + 1 = 27 and "ZZ" is 26 * 26 + 25 = 701.
  // Characters after the second are not looked at, so formatLine checks the whole text beforehand.
  if (!text || text[0] < 'A' || text[0] > 'Z') return -1;
  const int first = text[0] - 'A';
  const char second = char(std::toupper(static_cast<unsigned char>(text[1])));
  return second >= 'A' && second <= 'Z' ? (first + 1) * 26 + (second - 'A') : first;
}

// The sheet of a format line: a sheet's name, else its letters, sheet 0 with none;
// -1 for neither.
int sheetNumber(SSX* ctx, const char* sheetLetters) {
  if (!sheetLetters || !*sheetLetters) return 0;
  int sheet = 0;
  // The prefix parser comes first. Plain letters are the fallback, for text of at most two
  // characters; a longer one that is not a prefix gives -1.
  if (sheetOf(ctx, sheetLetters, &sheet)) return sheet;
  sheet = std::strlen(sheetLetters) <= 2 ? lettersNumber(sheetLetters) : -1;
  return sheet <= SS_LAST_SHEET ? sheet : -1;
}

RowColFormat* loadRowColFormat(SSX* ctx, const char* sheetLetters, int key, bool isRow, const char* attrString,
                               RowColPosition* position) {
  const int sheet = sheetNumber(ctx, sheetLetters);
  if (sheet < 0 || !mkplate(ctx, sheet)) return nullptr;
  // A format that already exists is returned as it is: the attribute string is not applied to it
  // and position is not filled in.
  if (RowColFormat* e = ssGetRowColFormat(ctx, sheet, key, isRow)) return e;
  int kind = 0;
  const int attr = ssAttrDexFromAttrStr(ctx, attrString ? attrString : "", &kind, false);
  RowColFormat* e = AddFormatToRowCol(ctx, sheet, isRow, key, attr);
  // Filled only when this call made the entry, so a caller can tell a new format from one that was
  // there before.
  if (e && position) *position = {key, sheet, e};
  return e;
}

}  // namespace

RowColFormat* LoadColFormat(SSX* ctx, const char* sheetLetters, const char* colLetters, const char* attrString,
                            RowColPosition* position) {
  const int col = lettersNumber(colLetters);
  // Letters up to "ZZ" reach 701, so the number is checked against the last column of the sheet
  // before it is used as a key.
  if (col < 0 || col > SS_LAST_COL) return nullptr;
  return loadRowColFormat(ctx, sheetLetters, col, false, attrString, position);
}

RowColFormat* LoadRowFormat(SSX* ctx, const char* sheetLetters, int row, const char* attrString,
                            RowColPosition* position) {
  // The row is 1-based as in the file, so SS_LAST_ROW + 1 is still valid; the key below is one
  // less.
  if (row < 1 || row > SS_LAST_ROW + 1) return nullptr;
  RowColFormat* e = loadRowColFormat(ctx, sheetLetters, row - 1, true, attrString, position);
  if (e) {
    // The row's "Row List" lines follow it.
    ssDumpReader().rowTargetSheet = sheetNumber(ctx, sheetLetters);
    ssDumpReader().rowTargetRow = row - 1;
  }
  return e;
}

namespace {

bool formatLine(SSX* ctx, const std::string& line) {
  char sheetText[16], colText[4];
  int row = 0, col = 0;
  // The letters must read whole: a malformed line loads nothing.
  auto wholeColumn = [&] { return ssColLetters(colText, &col) == int(std::strlen(colText)); };
  // The writer puts a blank between the sheet letters and the "!", and the scan up to "!" includes
  // it.
  auto trimmed = [](const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  RowColPosition position;
  // The form with a sheet must be tried before the one without: the shorter pattern would also
  // match "Format Col A !B:" and take "A !" as its column.
  if (std::sscanf(line.c_str(), "Format Col %15[^!]!%3[^:]:", sheetText, colText) == 2) {
    if (wholeColumn()) LoadColFormat(ctx, trimmed(sheetText).c_str(), colText, attrText(line), &position);
    return true;
  }
  if (std::sscanf(line.c_str(), "Format Col %3[^:]:", colText) == 1) {
    if (wholeColumn()) LoadColFormat(ctx, nullptr, colText, attrText(line), &position);
    return true;
  }
  if (std::sscanf(line.c_str(), "Format Row %15[^!]!%d:", sheetText, &row) == 2) {
    LoadRowFormat(ctx, trimmed(sheetText).c_str(), row, attrText(line), &position);
    return true;
  }
  if (std::sscanf(line.c_str(), "Format Row %d:", &row) == 1) {
    LoadRowFormat(ctx, nullptr, row, attrText(line), &position);
    return true;
  }
  return false;
}

// Runs "first-last:dumpIndex" of a row's formatted empty cells, at most 15 a line.
void rowListLine(SSX* ctx, const std::string& line) {
  SSDumpReader& r = ssDumpReader();
  // Set by LoadRowFormat. Until a "Format Row" line has been loaded there is no row to fill, and
  // the line is ignored.
  if (r.rowTargetSheet < 0) return;
  // The sheet and row in the head are skipped, not compared: the runs go to the row of the last
  // loaded "Format Row" line.
  const size_t head = line.find(": ");
  if (head == std::string::npos) return;
  const char* p = line.c_str() + head + 2;
  for (int run = 0; run < 15; ++run) {
    char* end = nullptr;
    const long first = std::strtol(p, &end, 10);
    // A run is number, "-", number, ":", number. The first one that breaks this form ends the
    // line, since there is no telling where the next would start; the runs before it have been
    // applied.
    if (end == p || *end != '-') return;
    p = end + 1;
    const long last = std::strtol(p, &end, 10);
    if (end == p || *end != ':') return;
    p = end + 1;
    const long dump = std::strtol(p, &end, 10);
    if (end == p) return;
    p = end;
    const int attr = ssDumpIndexToAttr(ctx, dump);
    // A well-formed run with a bad range or an unknown dump index is skipped alone, and the rest
    // of the line is still read.
    if (first < 0 || last < first || last > SS_LAST_COL || attr < 0) continue;
    // Fetched for every run, and replaced below with what addCellToRowList returns, so the list
    // length tested is that of the current entry. With two items present and a run 4-5, places 2
    // and 3 get 0 first.
    RowColFormat* e = ssGetRowColFormat(ctx, r.rowTargetSheet, r.rowTargetRow, 1);
    // Places between the list's old end and the run hold no format of their own.
    for (long c = e ? e->listCount : 0; c < first; ++c)
      e = addCellToRowList(ctx, e, r.rowTargetSheet, r.rowTargetRow, int(c), 0);
    // The document's default is stored as item 1, the mark that dumpIndexOf turns back into the
    // default when the list is written.
    for (long c = first; c <= last; ++c)
      e = addCellToRowList(ctx, e, r.rowTargetSheet, r.rowTargetRow, int(c), attr == ctx->defaultAttr ? 1 : attr);
  }
}

// A range name that stands for a range of another document.
void shadowNameLine(SSX* ctx, const std::string& line) {
  static char path[1032];
  char name[64], alias[64], coord[32];
  int docId = 0, useFormats = 0;
  if (std::sscanf(line.c_str(),
                  "Shadow Name, Spreadsheet: ~%1024[^~]~ DocId: %d Name: .%60[^.]. Alias: .%60[^.]. "
                  "Coordinate: %20s UseExtAttrs: %d",
                  path, &docId, name, alias, coord, &useFormats) != 6) {
    // A path that fills the whole field was cut by the scan.
    if (std::sscanf(line.c_str(), "Shadow Name, Spreadsheet: ~%1024[^~]", path) == 1 && std::strlen(path) >= 1024)
      NoteError(ctx, "Spreadsheet name too long", line);
    return;
  }
  Rng r{};
  // The scan takes up to 60 characters although a name may have at most 30, so that a name that is
  // somewhat too long is reported with a message.
  if (std::strlen(name) >= 31) return NoteError(ctx, "Name too long", line);
  if (std::strlen(alias) >= 31) return NoteError(ctx, "Alias name too long", line);
  if (!parseRange(ctx, coord, &r)) return NoteError(ctx, "Not a range", line);
  RRng rr{};
  RngToRRng(ctx, &r, &rr);
  // The link stands for fixed cells, so its definition must not shift with the cell that uses the
  // name.
  absolutifyRRng(ctx, &rr);
  const uint32_t id = ssCreateName(ctx, alias, &rr);
  if (!id) return;
  SSDoc* d = ctx->doc;
  // The linked range need not hold cells, so the document's bounds are extended here to take it
  // in.
  d->maxRow = std::max(d->maxRow, r.row2);
  d->maxCol = std::max(d->maxCol, r.col2);
  d->maxSheet = std::max(d->maxSheet, r.sheet2);
  // The name holds a reference on each of its link texts.
  const uint32_t source = strcopy(ctx, mkshared(ctx, name));
  const uint32_t where = strcopy(ctx, mkshared(ctx, path));
  // The name is looked up after both texts have been made, so no allocation lies between taking
  // the pointer and using it.
  NameObj* nm = NamePtr(ctx, id);
  // A missing or negative number becomes 1. The field has to be non-zero, since that is what marks
  // the name as linked and makes dumpNames pass it over.
  nm->linkDoc = uint32_t(docId > 0 ? docId : 1);
  nm->linkSource = source;
  nm->linkPath = where;
  nm->flags = useFormats ? nm->flags | NAME_F_SOURCE_FORMATS : nm->flags & ~NAME_F_SOURCE_FORMATS;
  // The links dialog lists as many links as the document counts.
  ++ctx->doc->numLinks;
}

bool nameLine(SSX* ctx, const std::string& line) {
  char name[64], coord[32];
  if (startsWith(line, "Shadow Name, ")) {
    shadowNameLine(ctx, line);
    return true;
  }
  if (std::sscanf(line.c_str(), "Named Range, Name: .%60[^.]. Coordinate: %20s", name, coord) == 2) {
    Rng r{};
    if (std::strlen(name) >= 31) NoteError(ctx, "Name too long", line);
    else if (!parseRange(ctx, coord, &r)) NoteError(ctx, "Not a range", line);
    else {
      RRng rr{};
      RngToRRng(ctx, &r, &rr);
      // The file gives plain cells for this form, so both corners are made absolute. Relative
      // definitions have their own line with the fields written out.
      absolutifyRRng(ctx, &rr);
      ssCreateName(ctx, name, &rr);
    }
    return true;
  }
  int v[12] = {};
  // All thirteen items must be present: the name, six positions and six absolute marks. Order is
  // tCol, tRow, tSheet, bCol, bRow, bSheet, then the marks in the same order.
  if (std::sscanf(line.c_str(),
                  "Relative Named Range, Name: .%60[^.]. tCol:%d tRow:%d tSheet:%d bCol:%d bRow:%d bSheet:%d "
                  "tColAbs:%d tRowAbs:%d tSheetAbs:%d bColAbs:%d bRowAbs:%d bSheetAbs:%d",
                  name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]) == 13) {
    if (std::strlen(name) >= 31) {
      NoteError(ctx, "Name too long", line);
      return true;
    }
    // Relative parts are offsets from the cell that uses the name; sheets are never
    // relative and must name a sheet.
    auto offset = [](int x, int limit) { return clampInt(x, -limit, limit); };
    RRng rr{};
    // The mark decides the allowed range. A tCol of -2 with tColAbs 0 is a valid offset and stays;
    // with tColAbs 1 it would be a column number and becomes 0.
    rr.colA = int16_t(v[6] ? clampInt(v[0], 0, SS_LAST_COL) : offset(v[0], SS_LAST_COL));
    rr.rowA = v[7] ? clampInt(v[1], 0, SS_LAST_ROW) : offset(v[1], SS_LAST_ROW);
    rr.sheetA = int16_t(clampInt(v[2], 0, SS_LAST_SHEET));
    rr.colB = int16_t(v[9] ? clampInt(v[3], 0, SS_LAST_COL) : offset(v[3], SS_LAST_COL));
    rr.rowB = v[10] ? clampInt(v[4], 0, SS_LAST_ROW) : offset(v[4], SS_LAST_ROW);
    rr.sheetB = int16_t(clampInt(v[5], 0, SS_LAST_SHEET));
    rr.colAAbs = int16_t(v[6] != 0);
    rr.rowAAbs = int16_t(v[7] != 0);
    rr.sheetAAbs = int16_t(v[8] != 0);
    rr.colBAbs = int16_t(v[9] != 0);
    rr.rowBAbs = int16_t(v[10] != 0);
    rr.sheetBAbs = int16_t(v[11] != 0);
    ssCreateName(ctx, name, &rr);
    return true;
  }
  return false;
}

int doNamedExpTableLoad(SSX* ctx) {
  std::string line;
  // Pulls its own lines from the reader until the end line, so the main loop does not see the
  // table's entries. Returns 1 at the end line and 0 when the text ends first.
  while (getSSLine(ctx, line) == 1) {
    if (line == "Named Expression Table End") return 1;
    char name[64], coord[64], formula[FORM_TEXT_MAX + 1];
    if (line.size() > sizeof formula + 128) continue;
    // The width 1096 is written out in the format, so FORM_TEXT_MAX must not fall below it. Each
    // of the three texts must also be non-empty for the scan to match.
    if (std::sscanf(line.c_str(), "Name: ~%60[^~]~ Coordinate: ~%60[^~]~ Formula: ~%1096[^~]~", name, coord,
                    formula) != 3)
      continue;
    Coord at{};
    Rng r{};
    if (!ssPrsCell(ctx, coord, &r, 0)) continue;
    at = Coord{r.row1, r.col1, r.sheet1};
    int msg = 0, pos = 0;
    // The formula is compiled before the name is created, so an entry whose formula does not
    // compile leaves no name behind.
    const uint32_t form = GetExp(ctx, formula, at.col, at.row, at.sheet, &msg, &pos);
    if (!form) continue;
    RRng rr{};
    RngToRRng(ctx, &r, &rr);
    absolutifyRRng(ctx, &rr);
    const uint32_t id = ssCreateName(ctx, name, &rr);
    // The name's definition is the base cell, and the expression is attached to it.
    // DumpNamedExpressions reads the cell back from that definition.
    if (NameObj* nm = id ? NamePtr(ctx, id) : nullptr) nm->exprForm = form;
  }
  return 0;
}

// The keywords of the header and footer parts: header left, centre, right, then the
// footer's.
constexpr const char* kHfPartKeys[2][HF_PARTS] = {{"HleftText", "HcentText", "HrightText"},
                                                  {"FleftText", "FcentText", "FrightText"}};
// A part's text is written in one piece of the writer's line layer.
constexpr size_t kHfTextMax = 4000;

// The index of a part keyword: 0..2 the header's parts, 3..5 the footer's; -1 none.
int hfPartKey(const std::string& key) {
  // "FcentText" is index 4: 4 / 3 = 1 selects the footer row and 4 % 3 = 1 the centre part.
  // LoadPfa splits the index in the same way.
  for (int i = 0; i < 2 * HF_PARTS; ++i)
    if (key == kHfPartKeys[i / HF_PARTS][i % HF_PARTS]) return i;
  return -1;
}

// "HFATTRS (B,I,U1,ST,UWO,P14,TF0,FG1|)": the tokens between "(" and "|" or ")".
void readHfAttrs(SSX* ctx, const std::string& value, SSHfPart& part) {
  // The record is reset to its defaults, but its text is owned memory. The pointer is carried over
  // so that it is neither lost nor freed.
  const char* text = part.text;
  part = SSHfPart{};
  part.text = const_cast<char*>(text);
  part.pointSize = 14;
  // The colour starts as the entry named Black, or as the default foreground when the table has
  // none. An attribute line without "(" leaves the part with these defaults.
  const int black = SSGetColorIndexFromName(ctx, "Black");
  part.color = int16_t(black >= 0 ? black : SS_GET_DEF_FG_COLOR(ctx));
  const size_t open = value.find('(');
  if (open == std::string::npos) return;
  const size_t end = value.find_first_of("|)", open + 1);
  const std::string body = value.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
  size_t at = 0;
  // Tokens are cut at commas. At the last one comma is set to the size, so at becomes size + 1 and
  // the loop ends; an empty token matches nothing and is harmless.
  while (at <= body.size()) {
    size_t comma = body.find(',', at);
    if (comma == std::string::npos) comma = body.size();
    const std::string token = body.substr(at, comma - at);
    at = comma + 1;
    auto number = [&](size_t from, long* out) {
      // The rest of the token has to be a number to its last character, so "P14x" is ignored
      // rather than read as 14.
      const auto r = std::from_chars(token.data() + from, token.data() + token.size(), *out);
      return from < token.size() && r.ec == std::errc() && r.ptr == token.data() + token.size();
    };
    long n = 0;
    if (token == "B") {
      part.bold = 1;
    } else if (token == "I") {
      part.italic = 1;
    } else if (token == "ST") {
      part.strike = 1;
    } else if (token == "UWO") {
      part.wordsOnly = 1;
    } else if (token.size() > 1 && token[0] == 'U' && number(1, &n)) {
      // Brings every number to 1 or 2: 1 and 2 stay as they are, while 0, 3 and 4 become 1. For 3,
      // (3 - 1) & 2 is non-zero and gives 1.
      part.underline = uint8_t(((n - 1) & 2) ? 1 : (n & 3));
    } else if (token.size() > 1 && token[0] == 'P' && number(1, &n)) {
      part.pointSize = int16_t(clampInt(n, 0, 32767));
    } else if (token.compare(0, 2, "TF") == 0 && number(2, &n)) {
      // An unknown typeface falls back to 0, whereas an unknown colour below is ignored and leaves
      // the default set above.
      part.face = int16_t(n >= 0 && n < ctx->doc->faceTable.count ? n : 0);
    } else if (token.compare(0, 2, "FG") == 0 && number(2, &n)) {
      if (n >= 0 && n < ctx->doc->colorMap.count) part.color = int16_t(n);
    }
  }
}

int LoadPfa(SSX* ctx) {
  std::string line;
  int page = 0;
  // Points into the page record, so it is cleared whenever the page, a line count or the selected
  // part changes. Attribute and text lines without a selected part are skipped.
  SSHfPart* part = nullptr;  // the part the next attribute and text lines fill
  SSHdrsFtrs& hf = ctx->doc->hdrsFtrs;
  SSPageSetup& setup = ctx->doc->page;
  while (getSSLine(ctx, line) == 1) {
    if (line == "Headers And Footers End") {
      // Old files kept the odd pages' lines in the first record.
      SSHfPage& odd = hf.pages[2];
      // Moves the record only if the odd/even switch is on and the odd record has no lines of its
      // own, so nothing that was read for it is overwritten.
      if (revision() < 3.11 && (hf.flags & (1 << 2)) && odd.headerLines <= 0 && odd.footerLines <= 0) {
        odd = hf.pages[0];
        // The texts moved with the record: the first one no longer owns them.
        hf.pages[0].headerLines = hf.pages[0].footerLines = 0;
        std::memset(hf.pages[0].header, 0, sizeof hf.pages[0].header);
        std::memset(hf.pages[0].footer, 0, sizeof hf.pages[0].footer);
      }
      return 1;
    }
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    const long n = std::strtol(value.c_str(), nullptr, 10);
    int m = 0;
    SSHfPage& rec = hf.pages[page];
    if (key == "pageType") {
      // Page codes by record, in the order the records are written.
      page = n == 0 ? 3 : n == 7 ? 4 : n == 4 ? 2 : n == 6 ? 1 : 0;
      part = nullptr;
    } else if (key == "HlineCount" || key == "FlineCount") {
      const bool header = key[0] == 'H';
      // The old lines are freed before the count changes. The count line therefore has to come
      // before the part lines, which DumpHdrftrs ensures.
      freeHfLines(ctx, header ? rec.header : rec.footer);
      (header ? rec.headerLines : rec.footerLines) = int16_t(clampInt(n, 0, HF_LINES));
      part = nullptr;
    } else if (key == "HFATTRS") {
      if (part) readHfAttrs(ctx, value, *part);
    } else if (key == "HFTEXT") {
      const size_t colon = line.find(':');
      if (part && colon != std::string::npos) {
        // The part owns its text, so the old one is freed before the copy replaces it. Everything
        // after the first colon is kept, blanks included, up to kHfTextMax characters.
        TaskFree(ctx->om.heap, part->text);
        part->text = ssTaskCopyText(ctx, line.substr(colon + 1, kHfTextMax).c_str());
      }
      // A part takes one text. Attribute lines that belong to it must therefore come before this
      // line, as dumpHfLines writes them.
      part = nullptr;
    } else if (hfPartKey(key) >= 0) {
      const int k = hfPartKey(key);
      const bool header = k < HF_PARTS;
      const int lines = header ? rec.headerLines : rec.footerLines;
      part = nullptr;
      // Only digits are accepted, so the number cannot be negative, and it must be below the count
      // given before. With "HlineCount 2", "HcentText 1" selects header[1][1] and "HcentText 2"
      // selects nothing.
      if (value.find_first_not_of("0123456789") == std::string::npos && !value.empty() && n < lines)
        part = &(header ? rec.header : rec.footer)[n][k % HF_PARTS];
    } else if (std::sscanf(line.c_str(), "Header Margin: %d", &m) == 1 || key == "hDistance") {
      hf.pages[page].headerMargin = key == "hDistance" ? int32_t(n) : m;
    } else if (std::sscanf(line.c_str(), "Footer Margin: %d", &m) == 1 || key == "fDistance") {
      hf.pages[page].footerMargin = key == "fDistance" ? int32_t(n) : m;
    } else if (key == "lMargin") {
      // The page margins and the double-sided switch below belong to the page setup, not to the
      // header record, so they apply whatever page type is selected.
      setup.left = int32_t(n);
    } else if (key == "rMargin") {
      setup.right = int32_t(n);
    } else if (key == "tMargin") {
      setup.top = int32_t(n);
    } else if (key == "bMargin") {
      setup.bottom = int32_t(n);
    } else if (key == "mControl") {
      setup.flags = setBit(setup.flags, PAGE_DOUBLE, int(n));
    } else if (std::sscanf(line.c_str(), "FirstPageSpecial :%d", &m) == 1) {
      hf.flags = setBit(hf.flags, 1 << 0, m);
    } else if (std::sscanf(line.c_str(), "LastPageSpecial :%d", &m) == 1) {
      hf.flags = setBit(hf.flags, 1 << 1, m);
    } else if (std::sscanf(line.c_str(), "EvenOddPage :%d", &m) == 1) {
      hf.flags = setBit(hf.flags, 1 << 2, m);
    }
  }
  return 0;
}

// The last values of the real-time items, back into the internal real-time sheet.
int loadRtStuff(SSX* ctx) {
  std::string line;
  int sheet = SS_RT_SHEET;
  while (getSSLine(ctx, line) == 1) {
    if (line == "RT VALUES END") return 1;
    int n = 0;
    if (std::sscanf(line.c_str(), "RtSheetStart:%d", &n) == 1 || std::sscanf(line.c_str(), "RtSheetEnd:%d", &n) == 1) {
      // The number is an offset from the internal real-time sheet and is limited so that the sheet
      // stays inside the sheet table.
      sheet = SS_RT_SHEET + clampInt(n, 0, SS_SHEET_TABLE - 1 - SS_RT_SHEET);
      continue;
    }
    const size_t colon = line.find(':');
    // A coordinate is short, so a line whose first colon comes after the 16th position is taken
    // for something else and skipped.
    if (colon == std::string::npos || colon > 16) continue;
    std::string coord = line.substr(0, colon);
    // "A!B3: 12.5" becomes "A:B3" for the cell parser. The "!" is used in the file so that the
    // first colon can separate the coordinate from the value.
    std::replace(coord.begin(), coord.end(), '!', ':');
    Coord at{};
    if (!parseCell(ctx, coord.c_str(), &at)) continue;
    // The sheet in the coordinate is dropped: DumpRtStuff writes the letters of the sheet on
    // screen, but the values belong to the real-time sheet.
    at.sheet = int16_t(sheet);
    size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    const std::string value = line.substr(v);
    if (!value.empty() && value[0] == '"') {
      std::string text;
      // A quote that is never closed ends at the end of the line.
      if (getEscapedStr(value, 0, text) == std::string::npos) text = value.substr(1);
      AsciiLoadPutCell(ctx, &at, SS_KIND_TEXT, 0, mkshared(ctx, text.c_str()), 0, 0);
    } else if (value == "NA") {
      AsciiLoadPutCell(ctx, &at, SS_KIND_NA, 0, 0, 0, 0);
    } else if (value == "ERROR") {
      AsciiLoadPutCell(ctx, &at, SS_KIND_ERROR, 0, 0, 0, 0);
    } else {
      // What is neither quoted nor one of the two words is a number; text that strtod cannot read
      // gives 0.
      AsciiLoadPutCell(ctx, &at, SS_KIND_NUMBER, std::strtod(value.c_str(), nullptr), 0, 0, 0);
    }
  }
  return 0;
}

// "KEY: macro": one word, as long as a hook's macro at most.
bool callbackLine(SSX* ctx, const std::string& line) {
  for (int i = 0; i < FCB_COUNT; ++i) {
    const size_t n = std::strlen(ssFileCallbackKeys[i]);
    // The key must begin the line and be followed by exactly ": ", so one key cannot be taken for
    // a longer word that starts the same way.
    if (line.compare(0, n, ssFileCallbackKeys[i]) != 0 || line.compare(n, 2, ": ") != 0) continue;
    char word[SS_HOOK_TEXT + 1];
    // The width 1025 is fixed in the format, so the buffer, SS_HOOK_TEXT + 1 bytes, must hold at
    // least 1026. A line with no word after the key keeps the callback that is set.
    if (std::sscanf(line.c_str() + n + 2, "%1025s", word) != 1) return true;
    char** slot = ssFileCallbackSlot(ctx->doc, i);
    // The slot owns its text, so the old macro is freed before the copy takes its place.
    TaskFree(ctx->om.heap, *slot);
    *slot = ssTaskCopyText(ctx, word);
    return true;
  }
  // The older hook form names no event.
  if (startsWith(line, "kelHook:")) {
    SSAddHook(ctx, "DEFAULT", line.c_str() + std::strlen("kelHook:"));
    return true;
  }
  return false;
}

// Lines of placed objects ("Graphic Obj Start" … "Graphic Obj End", the "Object …"
// lines between, the older one-line form) and of charts ("Chart Name" … "Chart End",
// the legend lines): kept as they are, in the order read.
bool objectLine(SSX* ctx, const std::string& line) {
  // The object and chart readers are asked first; only lines that neither of them takes are tested
  // against the prefixes of the lines to be kept.
  if (ssObjLoadLine(ctx, line)) return true;
  if (ssChartLoadLine(ctx, line)) return true;
  static constexpr const char* kPrefixes[] = {"Chart ", "Legend Strings: ", "Legend Status: "};
  if (std::none_of(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* p) { return startsWith(line, p); }))
    return false;
  SSDoc* d = ctx->doc;
  char* copy = ssTaskCopyText(ctx, line.c_str());
  auto* grown = copy ? static_cast<char**>(TaskRealloc(ctx->om.heap, d->keptObjectLines,
                                                       size_t(d->nKeptObjectLines + 1) * sizeof(char*)))
                     : nullptr;
  // If the copy or the larger array cannot be had, the line is dropped and the list and its count
  // stay as they were. The line still counts as taken.
  if (!grown) {
    TaskFree(ctx->om.heap, copy);
    return true;
  }
  d->keptObjectLines = grown;
  // The document owns both the array and the copies. DumpStatus writes them back unchanged, after
  // the objects and charts.
  grown[d->nKeptObjectLines++] = copy;
  return true;
}

bool tableLine(SSX* ctx, const std::string& line) {
  // From here on each head line hands over to a loader that reads the following lines itself, up
  // to its end line. The results are not used, because a section cut off by the end of the text
  // also ends the main loop.
  if (line == "SHEETS TABLE") {
    loadPlatesTable(ctx);
    return true;
  }
  if (line == "COLORMAP") {
    loadColorMap(ctx, &ctx->doc->colorMap);
    return true;
  }
  if (line == "CUSTOM STYLES") {
    loadCustomStyles(ctx);
    return true;
  }
  if (line == "RT VALUES START") {
    loadRtStuff(ctx);
    return true;
  }
  if (line == "Named Expression Table Start") {
    doNamedExpTableLoad(ctx);
    return true;
  }
  if (line == "Headers And Footers") {
    // Only the first such section of a load is read, so a repeated one does not replace the pages
    // already filled.
    if (!st().hdrsFtrsRead) {
      st().hdrsFtrsRead = true;
      LoadPfa(ctx);
    }
    return true;
  }
  if (line == "Range Hyperlink Table Start") {
    loadRngHyperlinkTable(ctx);
    return true;
  }
  return false;
}

}  // namespace

int loadPlatesTable(SSX* ctx) {
  std::string entry;
  while (getSSLine(ctx, entry) == 1) {
    if (entry == "END SHEETS TABLE") return 1;
    char prefix[16], name[72];
    int sheet = 0;
    if (std::sscanf(entry.c_str(), "Sheet %15s ~%64[^~]~", prefix, name) != 2) continue;
    // The table names sheets but does not make them, so an entry for a sheet that does not exist
    // at this point is skipped. Cells, views and formats that make the sheets have to come first.
    if (!sheetOf(ctx, prefix, &sheet) || !sheetExists(ctx, sheet) || sheet >= ctx->doc->nPlates) continue;
    // The scan reads up to 64 characters, and a longer name than a sheet may have is cut here, not
    // refused.
    name[SHEET_NAME_MAX] = '\0';
    PlateInfo& p = ctx->doc->plates[sheet];
    TaskFree(ctx->om.heap, p.name);
    p.name = ssTaskCopyText(ctx, name);
  }
  return 0;
}

int loadCustomStyles(SSX* ctx) {
  return ssLoadSection(ctx, "END CUSTOM STYLES", [&](const std::string& style) { ssAddCustomStyle(ctx, style.c_str()); });
}

int loadRngHyperlinkTable(SSX* ctx) {
  std::string entry;
  while (getSSLine(ctx, entry) == 1) {
    if (entry == "Range Hyperlink Table End") return 1;
    char range[104], address[504];
    Rng r{};
    // Neither part may contain ">", and the range must parse. An address longer than 500
    // characters fails the closing test of the scan but still counts as read, cut to that length.
    if (std::sscanf(entry.c_str(), "<%100[^>]> <%500[^>]>", range, address) != 2 || !parseRange(ctx, range, &r)) {
      // The rest of the section is left to the main loop, where it means nothing.
      NoteError(ctx, "Not a range", entry);
      return 0;
    }
    addWebLinkToRange(ctx, &r, address);
  }
  return 0;
}

// ---- writer entries ------------------------------------------------------------------

const char* const ssFileCallbackKeys[FCB_COUNT] = {
    "SELECT_CALLBACK", "LOAD_CELL_CALLBACK", "DOUBLE_CLICK_CALLBACK", "CR_CALLBACK", "UI_LOAD_CELL_CALLBACK",
};

// Returns the address of the field, not its value, so the caller can free the old text and store a
// new one. The cases match the order of ssFileCallbackKeys.
char** ssFileCallbackSlot(SSDoc* d, int which) {
  switch (which) {
    case FCB_SELECT: return &d->selectCallback;
    case FCB_CELL_LOAD: return &d->callbacks[CB_CELL_LOAD];
    case FCB_DOUBLE_CLICK: return &d->callbacks[CB_DOUBLE_CLICK];
    case FCB_CR: return &d->crCallback;
    default: return &d->uiCellLoadCallback;
  }
}

bool SSAddHook(SSX* ctx, const char* event, const char* macro) {
  SSHookList& list = ctx->doc->hooks;
  // strnlen stops at the limit, so a long event or macro is cut to SS_HOOK_TEXT characters. Both
  // pointers must be valid.
  const std::string e(event, strnlen(event, SS_HOOK_TEXT)), m(macro, strnlen(macro, SS_HOOK_TEXT));
  char* ev = ssTaskCopyText(ctx, e.c_str());
  char* mc = ssTaskCopyText(ctx, m.c_str());
  auto* grown = ev && mc ? static_cast<SSHook*>(TaskRealloc(ctx->om.heap, list.entries,
                                                            size_t(list.count + 1) * sizeof(SSHook)))
                         : nullptr;
  // On failure whichever copy was made is freed and the list keeps its entries and count, so the
  // caller can carry on with the hooks it had.
  if (!grown) {
    TaskFree(ctx->om.heap, ev);
    TaskFree(ctx->om.heap, mc);
    return false;
  }
  list.entries = grown;
  grown[list.count++] = SSHook{ev, mc};
  return true;
}

// A colour map entry: the last six blank-separated words are the stored value,
// cyan, magenta, yellow, black and the flag; the text before them, trailing blanks
// removed, is the name. A line that does not have that form, or whose numbers are
// out of their ranges, is passed over like any line the reader does not know.
void ssLoadColorDef(SSX* ctx, SSColorTable* table, const std::string& entry) {
  int v[6];
  size_t end = entry.size();
  // Read from the right because a colour name may contain blanks. "Light Blue 5 10 20 30 40 0"
  // fills v with {5, 10, 20, 30, 40, 0} and leaves "Light Blue" as the name.
  for (int i = 5; i >= 0; --i) {
    while (end > 0 && entry[end - 1] == ' ') --end;
    size_t start = end;
    while (start > 0 && entry[start - 1] != ' ') --start;
    const auto r = std::from_chars(entry.data() + start, entry.data() + end, v[i]);
    // start == end means that the line ran out of words. A word that is only partly a number is
    // refused too, so nothing is added from a damaged line.
    if (start == end || r.ec != std::errc() || r.ptr != entry.data() + end) return;
    end = start;
  }
  while (end > 0 && entry[end - 1] == ' ') --end;
  if (end == 0 || v[0] < 0 || v[5] < 0 || v[5] > 1) return;
  for (int i = 1; i <= 4; ++i)
    if (v[i] < 0 || v[i] > 255) return;
  // The file has the stored value first, but the call takes the four colour parts first, then the
  // value and the flag.
  SSAddColorDefToTable(ctx, table, entry.substr(0, end).c_str(), v[1], v[2], v[3], v[4], v[0], v[5]);
}

void DumpRowColFormats(SSX* ctx, const Rng* range) {
  const int firstSheet = range ? range->sheet1 : 0;
  const int lastSheet = range ? range->sheet2 : SS_LAST_SHEET;
  for (int s = firstSheet; s <= lastSheet && s < ctx->doc->nPlates; ++s) {
    const PlateFormats* f = sheetExists(ctx, s) ? ctx->doc->plates[s].formats : nullptr;
    if (!f) continue;
    // Without a range the loop ends at the highest key that the sheet's formats hold, so it does
    // not run through all possible columns; the rows below are bounded the same way.
    const int c1 = range ? range->col1 : 0, c2 = range ? range->col2 : std::min<int>(f->maxColKey, SS_LAST_COL);
    for (int c = c1; c <= c2; ++c) {
      // Only an entry that exists and says something is written. Columns come before rows, so the
      // list lines of a row stay next to their own row line.
      const RowColFormat* e = ssGetRowColFormat(ctx, s, c, 0);
      if (formatWorthWriting(ctx, e)) DumpOneRCFormat(ctx, s, e, false);
    }
    const int r1 = range ? range->row1 : 0, r2 = range ? range->row2 : std::min<int>(f->maxRowKey, SS_LAST_ROW);
    for (int r = r1; r <= r2; ++r) {
      const RowColFormat* e = ssGetRowColFormat(ctx, s, r, 1);
      if (formatWorthWriting(ctx, e)) DumpOneRCFormat(ctx, s, e, true);
    }
  }
}

// Writes the block in an order the reader relies on: views come before the sheets table, since
// loading a view makes its sheet and the table names only sheets that exist, and they come before
// the windows that refer to them.
void DumpStatus(SSX* ctx) {
  SSDoc* d = ctx->doc;
  fdump(ctx, "Date Numbers Standard\n");
  if (d->calcMode == 2) fdump(ctx, "Calculation At Interval: %d\n", d->calcInterval);
  else fdump(ctx, d->calcMode == 1 ? "Calculation Automatic\n" : "Calculation On Command\n");
  fdump(ctx, "Minimal Recalc: %d\n", (d->calcFlags[0] & CALC1_MINIMAL) ? 1 : 0);
  fdump(ctx, "Optimal Calc: %d\n", (d->calcFlags[2] & CALC3_OPTIMAL) ? 1 : 0);
  if (d->calcStyle == 1 || d->calcStyle == 2)
    fdump(ctx, "Calculation Style %c%d\n", d->calcStyle == 1 ? 'R' : 'C', d->iterations > 0 ? d->iterations : 1);
  else fdump(ctx, "Calculation Style N\n");
  // Background calculation and calculation on display follow "visible cells only".
  const int visible = (d->calcFlags[2] & CALC3_VISIBLE_ONLY) ? 1 : 0;
  // Writing changes the document: both flags are set from "visible cells only" before they are
  // written, one as its opposite. With it on, background becomes 0 and on-display 1.
  d->calcFlags[0] = setBit(d->calcFlags[0], CALC1_BACKGROUND, !visible);
  d->calcFlags[0] = setBit(d->calcFlags[0], CALC1_ON_DISPLAY, visible);
  fdump(ctx, "Calc Background Enabled: %d\n", !visible);
  fdump(ctx, "Calc On Display: %d\n", visible);
  fdump(ctx, "Calc Visible Cells Only:%d\n", visible);
  fdump(ctx, "Calc RtInsert On Display: %d\n", (d->calcFlags[1] & CALC2_RT_INSERT) ? 1 : 0);
  fdump(ctx, "Calc Type Conversion: %d\n", (d->calcFlags[1] & CALC2_TYPE_CONV) ? 1 : 0);
  fdump(ctx, "Calc Before Save: %d\n", (d->calcFlags[2] & CALC3_BEFORE_SAVE) ? 1 : 0);
  // A bound below zero is written as the first row, column or sheet, so the line holds a valid
  // cell.
  const Coord corner{std::max(0, d->maxRow), std::max<int16_t>(0, d->maxCol), std::max<int16_t>(0, d->maxSheet)};
  fdump(ctx, "Bottom Right Corner %s\n", cellText(ctx, corner).c_str());
  fdump(ctx, "Default Label Style %c\n", kLabelPrefix[d->textAlign >= 1 && d->textAlign <= 4 ? d->textAlign : 1]);
  fdump(ctx, "Default Number Style %s\n", defaultNumberStyle(ctx).c_str());
  DumpSymbols(ctx);
  fdump(ctx, "Document Column Width: %d\n", ctx->docColWidth);
  fdump(ctx, "Percent Zoom Factor: %d\n", d->zoom);
  const int16_t* info = winInfo(ctx);
  fdump(ctx, "Window Width: %d\n", info ? info[WININFO_WIDTH] : 0);
  fdump(ctx, "Window Height: %d\n", info ? info[WININFO_HEIGHT] : 0);
  fdump(ctx, "Window X Pos: %d\n", info ? info[WININFO_X] : 0);
  fdump(ctx, "Window Y Pos: %d\n", info ? info[WININFO_Y] : 0);
  const SSWin* w = ctx->curWin;
  // Without a current window the first cell of sheet 0 is written.
  fdump(ctx, "Top Left: %s\n", cellText(ctx, w ? w->topLeft : Coord{}).c_str());
  fdump(ctx, "Open Cell: %s\n", cellText(ctx, w ? w->openCell : Coord{}).c_str());
  fdump(ctx, "Charting Preference: %d\n", (d->calcFlags[0] & CALC1_CHART_PREF) ? 1 : 0);
  // The revision-3 form of one view is written in addition to the full views. A reader of revision
  // 4 or later passes it over and uses the blocks that follow.
  DumpCurrentViewForRev3(ctx);
  DumpViews(ctx);
  for (int i = 0; i < ctx->nWins && i < kMaxWindows; ++i) DumpWindow(ctx, i);
  DumpPlatesTable(ctx);
  DumpRowColFormats(ctx, nullptr);
  fdump(ctx, "Show PageBreaks: %d\n", (d->calcFlags[0] & CALC1_PAGE_BREAKS) ? 1 : 0);
  fdump(ctx, "No Grid Adrress: %d\n", ctx->nWins > 0 && ctx->wins[0].noHeadings ? 1 : 0);
  dumpNames(ctx);
  DumpNamedExpressions(ctx);
  DumpDb(ctx);
  DumpPrintSetup(ctx);
  // A chart's object keeps its graphic's document, which the chart changed since.
  SSGetAllNewChartFiles(ctx);
  DumpAllGrObjs(ctx);
  DumpAllCharts(ctx);
  for (int i = 0; i < d->nKeptObjectLines; ++i) fdump(ctx, "%s\n", d->keptObjectLines[i]);
}

void DumpRtStuff(SSX* ctx) {
  // Only documents whose links wait to be started keep their last values.
  const uint8_t waiting = ctx->doc->calcFlags[1];
  // If none of the three waiting switches is set the section is left out completely, with its
  // start and end lines.
  if (!(waiting & (CALC2_RT_NO_AUTO | CALC2_NO_AUTO_OD | CALC2_NO_AUTO_RT_INSERT))) return;
  fdump(ctx, "RT VALUES START\n");
  fdump(ctx, "RtSheetStart:%d\n", 0);
  const int shown = ctx->curWin ? ctx->curWin->curSheet : 0;
  zArrayHdr* plate = ArrayHdr(ctx, ctx->doc->sheets[SS_RT_SHEET]);
  for (int row = 0, r = 0; plate && row < plate->count; ++row) {
    const CellObj* link = CellPtr(ctx, GetCell(ctx, 0, row, SS_RT_SHEET));
    // A row whose first column has no cell, or holds -1, has no link to keep and is not counted.
    // The rows in the file are numbered by this count, not by their place in the sheet.
    if (!link || link->value == -1) continue;
    ++r;
    // No link cell is marked as an on-demand or insert link, so only a document whose
    // real-time links wait keeps the rows.
    if (!(waiting & CALC2_RT_NO_AUTO)) continue;
    zArrayHdr* rh = ssGetRowP(ctx, SS_RT_SHEET, row);
    for (int col = 0; rh && col < rh->count; ++col) {
      const CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, SS_RT_SHEET));
      if (!c) continue;
      std::string value;
      if (c->kind == SS_KIND_NUMBER) {
        BestDspStr(ctx, c->value, value, false);
      } else if (CellIsText(ctx, c->kind)) {
        const char* t = StrText(ctx, c->content);
        value = t ? t : "";
        // loadRtStuff recognises text by its opening quote and reads it with getEscapedStr, so
        // quotes inside the text have to be escaped.
        EscapeAllQuotes(ctx, value);
      } else if (c->kind == SS_KIND_NA) {
        value = "NA";
      } else if (c->kind == SS_KIND_ERROR) {
        value = "ERROR";
      } else {
        continue;
      }
      // The letters are those of the sheet shown in the window; the reader replaces the sheet with
      // the real-time one.
      std::string coord = sheetLetters(ctx, shown) + "!" + colText(ctx, col) + std::to_string(r + 1);
      fdump(ctx, "%s: %s\n", coord.c_str(), value.c_str());
    }
  }
  fdump(ctx, "RtSheetEnd:%d\n", 0);
  fdump(ctx, "RT VALUES END\n");
}

static void dumpHfLines(SSX* ctx, const SSHfPart (&lines)[HF_LINES][HF_PARTS], int count, const char* const* keys) {
  // The count is limited to the array's size, so a stored count that is too large does not read
  // past the lines.
  for (int n = 0; n < std::min(count, HF_LINES); ++n)
    for (int k = 0; k < HF_PARTS; ++k) {
      const SSHfPart& part = lines[n][k];
      // A part without text is skipped with its attributes, and on loading it stays empty.
      if (!part.text || !*part.text) continue;
      // Key, attributes, text: LoadPfa needs this order, because the key selects the part and the
      // text line ends the selection.
      fdump(ctx, "%s %d\n", keys[k], n);
      std::string attrs = "HFATTRS (";
      if (part.bold) attrs += "B,";
      if (part.italic) attrs += "I,";
      if (part.underline) attrs += 'U', attrs += std::to_string(part.underline), attrs += ',';
      if (part.strike) attrs += "ST,";
      if (part.wordsOnly) attrs += "UWO,";
      attrs += 'P', attrs += std::to_string(part.pointSize);
      attrs += ",TF", attrs += std::to_string(part.face);
      attrs += ",FG", attrs += std::to_string(part.color);
      attrs += "|)";
      fdump(ctx, "%s\n", attrs.c_str());
      fdump(ctx, "HFTEXT :%s\n", part.text);
    }
}

void DumpHdrftrs(SSX* ctx) {
  const SSHdrsFtrs& hf = ctx->doc->hdrsFtrs;
  fdump(ctx, "Headers And Footers\n");
  // The three switches are written together when at least one is set. Without the lines the reader
  // leaves its flags as they are.
  if (hf.flags & 7) {
    fdump(ctx, "FirstPageSpecial :%d\n", hf.flags & 1);
    fdump(ctx, "LastPageSpecial :%d\n", (hf.flags >> 1) & 1);
    fdump(ctx, "EvenOddPage :%d\n", (hf.flags >> 2) & 1);
  }
  // Records 4, 5, 3, 2, 1 with their page codes.
  static constexpr int kOrder[HF_PAGES] = {3, 4, 2, 1, 0};
  static constexpr int kCodes[HF_PAGES] = {0, 7, 4, 6, 2};
  for (int i = 0; i < HF_PAGES; ++i) {
    const SSHfPage& p = hf.pages[kOrder[i]];
    // A page type without header and footer lines is left out, and its two margins with it.
    if (p.headerLines <= 0 && p.footerLines <= 0) continue;
    fdump(ctx, "%s %d\n", "pageType", kCodes[i]);
    fdump(ctx, "Header Margin: %d\n", p.headerMargin);
    fdump(ctx, "Footer Margin: %d\n", p.footerMargin);
    // Both counts go before the parts, because the reader refuses a part whose line number is not
    // below the count.
    fdump(ctx, "%s %d\n", "HlineCount", p.headerLines);
    fdump(ctx, "%s %d\n", "FlineCount", p.footerLines);
    dumpHfLines(ctx, p.header, p.headerLines, kHfPartKeys[0]);
    dumpHfLines(ctx, p.footer, p.footerLines, kHfPartKeys[1]);
  }
  fdump(ctx, "Headers And Footers End\n");
}

// ---- reader entries ------------------------------------------------------------------

void ssStatusLoadStart(SSX* ctx) {
  // Must run before the first line of a load. It clears what the previous load collected and
  // remembers the open cell before any cell line can move it.
  st() = StatusRead{};
  if (ctx->curWin) st().openBefore = ctx->curWin->openCell;
  ssObjLoadStart(ctx);
  ssChartLoadStart(ctx);
}

bool ssLoadStatusLine(SSX* ctx, const std::string& line) {
  if (line.empty()) return false;
  // The order of the handlers is part of the parsing. Objects and charts see the line first, and
  // documentLine comes before viewLine, so a bare "Top Left:" inside a revision-3 view block sets
  // the window's corner, not the view's.
  if (objectLine(ctx, line)) return true;
  if (startsWith(line, "Row List ")) {
    rowListLine(ctx, line);
    return true;
  }
  // The first handler that returns true ends the chain. False at the end means that no handler
  // knows the line.
  return calcLine(ctx, line) || documentLine(ctx, line) || viewLine(ctx, line) || windowLine(ctx, line) ||
         formatLine(ctx, line) || nameLine(ctx, line) || databaseLine(ctx, line) || printLine(ctx, line) ||
         tableLine(ctx, line) || callbackLine(ctx, line);
}

void ssStatusLoadEnd(SSX* ctx, bool errorsNoted) {
  StatusRead& s = st();
  SSDoc* d = ctx->doc;
  SSWin* w = ctx->curWin;
  if (w) {
    // After errors the positions from the file are not used: the window's corner is put on its
    // open cell.
    if (errorsNoted) {
      w->topLeft = w->openCell;
    } else {
      if (s.haveTopLeft) w->topLeft = s.topLeft;
      // Reading a cell line moves the open cell to it; a file that names no open cell
      // leaves it where it was, not on the last cell read (perhaps on another sheet
      // than the one shown).
      w->openCell = s.haveOpenCell ? s.openCell : s.openBefore;
    }
    // Applied after the plain "Top Left" and "Open Cell" lines, so cells given in the first window
    // block win over them. Files before revision 4 use only the plain lines.
    if (revision() >= 4 && s.haveFirst) applyWinRecord(ctx, *w, s.first);
  }
  // Cells of windows and views that point at sheets that are not there go to sheet 0.
  auto fix = [&](Coord& c) {
    // Only the sheet is changed; row and column stay. It runs after the load because a sheet that
    // a line names may be made by a later line.
    if (c.sheet < 0 || !sheetExists(ctx, c.sheet)) c.sheet = 0;
  };
  for (int i = 0; i < ctx->nWins; ++i) {
    fix(ctx->wins[i].openCell);
    fix(ctx->wins[i].topLeft);
  }
  for (int i = 0, n = zSizeArray(ctx, d->views); i < n; ++i)
    if (ViewObj* v = viewObj(ctx, viewIdAt(ctx, i))) {
      fix(v->topLeft);
      fix(v->current);
    }
  if (revision() < 4.2) d->calcFlags[2] = setBit(d->calcFlags[2], CALC3_OPTIMAL, 0);
  // Before revision 4 the printing of grid lines is taken from the lowest bit of the grid style.
  if (revision() < 4) d->page.grid = uint8_t(d->gridStyle & 1);
  const bool background = d->calcFlags[0] & CALC1_BACKGROUND, onDisplay = d->calcFlags[0] & CALC1_ON_DISPLAY;
  // A "Calc Visible Cells Only" line decides if there was one. Otherwise the setting is on only
  // when calculation on display is on and background calculation is off.
  const int visible = s.visibleOnly >= 0 ? s.visibleOnly : (onDisplay && !background);
  d->calcFlags[2] = setBit(d->calcFlags[2], CALC3_VISIBLE_ONLY, visible);
  if (!s.noAutoRtFound) d->calcFlags[1] = setBit(d->calcFlags[1], CALC2_RT_NO_AUTO, 0);
  // Closes a view block whose end line was missing, so that its spans are still stored.
  endView(ctx);
  ssObjLoadEnd(ctx);
}

void FixName(SSX*, const char* name, std::string& out) {
  out = name;
  std::replace(out.begin(), out.end(), ' ', '_');
  // The comparison ignores case, so a reserved word in lower case also gets the "1". The loop
  // stops at the first hit, since the changed name is no longer that word.
  for (const char* r : ZrsvdNames)
    if (r && strcasecmp(r, out.c_str()) == 0) {
      out += '1';
      break;
    }
  while (out.size() < 3) out += 'a';
  // Cut to 26 so that the up to three "X" added below give at most 29 characters, under the limit
  // of 30 that the name lines apply.
  if (out.size() > 26) out.resize(26);
  // Clears digits from the first three places. "A1" is padded to "A1a"; at place 1 the digit gives
  // "XA1a", at place 2 the same digit is found again and gives "XXA1a".
  for (int i = 0; i < 3; ++i)
    if (out[size_t(i)] >= '0' && out[size_t(i)] <= '9') out.insert(0, "X");
}

uint32_t ssCreateName(SSX* ctx, const char* text, const RRng* range) {
  // The name is cut to NAME_MAX_CHARS here, then cleaned in place. FixName rewrites it only when
  // it still fails the check, so a valid name keeps its spelling.
  char clean[NAME_MAX_CHARS + 1];
  std::snprintf(clean, sizeof clean, "%s", text);
  ssFixName(ctx, clean);
  std::string name = clean;
  if (!VfyRName(ctx, clean)) FixName(ctx, clean, name);
  const uint32_t id = NameGen(ctx, name.c_str(), 1);
  // 0 tells the callers that no name was made; the link and expression loaders then attach
  // nothing.
  if (!id) return 0;
  RedefName(ctx, id, range);
  return id;
}
