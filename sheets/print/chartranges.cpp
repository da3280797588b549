// Chart ranges split into series, legend and categories; range list texts.
#include "chartranges.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "attrpool.h"
#include "evaluate.h"
#include "kvtaskmem.h"
#include "objlist.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "rnglist.h"
#include "sheetstore.h"

namespace {

// Turns the text of picked cell ranges into the parts of a chart and back into range texts. A text
// is parsed, sorted and sorted into a shape, and the shape decides which of two routines splits
// the blocks into series, names and categories. Both routines guess label rows and columns from
// the cells, let given options override the guess, and then trim the labels off working copies
// before the rest becomes series. The remaining functions look up chart types, test label styles,
// merge or expand range lists, and keep a chart's own series list on the task heap.
const struct {
  const char* name;
  // The size is how far one entry reaches in the legend cells, and the offset is 1 where an X
  // column comes before the naming cell. X-Y HLCO1 has size 5 and offset 1, so its name sits one
  // cell after the start of its group.
  int code, size, offset;
} kMainTypes[] = {
    {"Comparative Bar", 1, 1, 0}, {"Hidden Bar", 2, 1, 0},     {"Stacked Bar", 3, 1, 0},
    {"League Bar", 4, 1, 0},      {"Line", 5, 1, 0},           {"Marker", 6, 1, 0},
    {"Line & Marker", 7, 1, 0},   {"HiLo1", 8, 2, 0},          {"HiLo2", 9, 2, 0},
    {"HLCO1", 10, 4, 0},          {"HLCO2", 11, 4, 0},         {"Pie", 12, 1, 0},
    {"Strata", 13, 1, 0},         {"Histogram", 14, 1, 0},     {"Bubble", 15, 2, 0},
    {"Curve", 16, 1, 0},          {"X-Y Line", 17, 2, 1},      {"X-Y Marker", 18, 2, 1},
    {"X-Y Line & Marker", 19, 2, 1}, {"X-Y Area", 20, 2, 1},   {"X-Y Curve", 21, 2, 1},
    {"X-Y Bubble", 22, 3, 1},     {"X-Y Paired Bubble", 23, 3, 1}, {"X-Y HiLo1", 24, 3, 1},
    {"X-Y HiLo2", 25, 3, 1},      {"X-Y HLCO1", 26, 5, 1},     {"X-Y HLCO2", 27, 5, 1},
};

// The result is null whatever the text, so a caller can report and leave in one return statement.
// A null bad pointer just drops the text.
KelData badRange(std::string* bad, const char* text) {
  if (bad) *bad = text ? text : "";
  return KV_NULL;
}

constexpr int64_t kExplodeCellsMax = 1000000;

int rows(const Rng& r) { return r.row2 - r.row1 + 1; }
int cols(const Rng& r) { return r.col2 - r.col1 + 1; }
// Trimming labels moves row1 or col1 past the end of a block, so a one-row block that loses its
// row has row1 equal to row2 + 1. This test catches that state before the range is used.
bool hasCells(const Rng& r) { return r.row2 >= r.row1 && r.col2 >= r.col1 && r.sheet2 >= r.sheet1; }

std::string rngText(SSX* ctx, const Rng& r) {
  char text[160];
  ssChartGetRngStr(ctx, text, &r);
  return text;
}

std::string cellText(SSX* ctx, int row, int col, int sheet) {
  char text[64];
  const Coord c{row, int16_t(col), int16_t(sheet)};
  getfullstrcord(ctx, text, &c);
  return text;
}

// A position with no cell record counts as empty just like a stored blank cell.
bool isEmptyCell(SSX* ctx, int row, int col, int sheet) {
  const CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, sheet));
  return !c || c->kind == SS_KIND_BLANK;
}

bool isTextCell(SSX* ctx, int row, int col, int sheet) {
  CellValue v;
  ssGetCellValue(ctx, 0, col, row, sheet, &v, 0);
  return v.flags == CV_TEXT;
}

// Labels of a block's first row (or column): 1 when its top-left cell is empty, or a
// text with every cell of that row (column) of every given range a text.
int detect(SSX* ctx, const std::vector<Rng>& ranges, bool row) {
  const Rng& r0 = ranges.front();
  // Only the corner of the first range is looked at here, and an empty one settles the answer
  // without reading the other cells.
  if (isEmptyCell(ctx, r0.row1, r0.col1, r0.sheet1)) return 1;
  if (!isTextCell(ctx, r0.row1, r0.col1, r0.sheet1)) return 0;
  // From here one cell that is not a text is enough for a 0. A header row Name, Q1, Q2 gives 1,
  // while Name, 2001, 2002 with numeric years gives 0.
  for (const Rng& r : ranges) {
    if (row) {
      for (int c = r.col1; c <= r.col2; ++c)
        if (!isTextCell(ctx, r.row1, c, r.sheet1)) return 0;
    } else {
      for (int w = r.row1; w <= r.row2; ++w)
        if (!isTextCell(ctx, w, r.col1, r.sheet1)) return 0;
    }
  }
  return 1;
}

// The range comes in by value, so the caller's block keeps its full height.
Rng firstRow(Rng r) { return r.row2 = r.row1, r; }
Rng firstCol(Rng r) { return r.col2 = r.col1, r; }

KelData strArray(const std::vector<std::string>& items) {
  KelData a = KvMakeArray(int(items.size()));
  for (size_t i = 0; i < items.size(); ++i) a = KvAddStrToArray(a, int(i), items[i].c_str());
  return a;
}

// The label choices of one split. Order 1 makes each column a series and order 0 each row; the
// other four say whether the first row or column supplies names or categories. The given flag
// tells choices passed in from those settle fills in.
struct Options {
  int order = 0, namesRow = 0, namesCol = 0, catRow = 0, catCol = 0;
  bool given = false;
};

// Anything but an array leaves the defaults with given false, which lets detection decide. With
// reduce, each nonzero number becomes 1; without it the numbers are kept as passed.
Options readOptions(KelData options, bool reduce) {
  Options o;
  if (!KvIsArray(options)) return o;
  o.given = true;
  auto at = [&](int i) {
    // A short array or an element that is not an integer reads as 0, so [1, 1] means order 1 with
    // names in the first row and no categories.
    const int v = KvArraySize(options) > i && KvIsInt(KvArrayElement(options, i)) ? KvIntFromArray(options, i) : 0;
    return reduce ? (v ? 1 : 0) : v;
  };
  o.order = at(0), o.namesRow = at(1), o.namesCol = at(2), o.catRow = at(3), o.catCol = at(4);
  // Names come from one place and categories from one place; when both are asked for, the row wins
  // over the column.
  if (o.namesRow) o.namesCol = 0;
  if (o.catRow) o.catCol = 0;
  return o;
}

// With options the labels follow them; without, they decide the order and the
// flags. The detected values are kept for the options given back.
void settle(Options& o, int& rowL, int& colL, int sizeOrder) {
  if (o.given) {
    // The detected values are replaced, not combined: a label row that was found but not asked for
    // stays in the data, and one that was asked for is cut off even if detection said no.
    rowL = o.namesRow ? o.namesRow : o.catRow;
    colL = o.namesCol ? o.namesCol : o.catCol;
    return;
  }
  // A label column alone makes columns the series, a label row alone makes rows the series, and a
  // tie falls back on the block's proportions. With rowL 0 and colL 1 the order is 1, the first
  // column holds categories and there are no names to read.
  o.order = rowL < colL ? 1 : colL < rowL ? 0 : sizeOrder;
  if (o.order == 1) o.namesRow = 1, o.catCol = 1;
  else o.namesCol = 1, o.catRow = 1;
}

KelData usedOptions(const Options& o, KelData given, int rowL, int colL) {
  // The given options go back as a copy, because the array built in result takes this value in
  // while the caller still has its own.
  if (o.given) return KvCopyData(given);
  KelData a = KvMakeArray(5);
  // The slots follow the order readOptions expects, so the answer can be passed in again. With
  // both labels found, order 1 gives [1, 1, 0, 0, 1] and order 0 gives [0, 0, 1, 1, 0].
  const int v[5] = {o.order, o.order ? rowL : 0, o.order ? 0 : colL, o.order ? 0 : rowL, o.order ? colL : 0};
  for (int i = 0; i < 5; ++i) a = KvAddIntToArray(a, i, v[i]);
  return a;
}

// A null categories or names pointer leaves its slot unset, which differs from an empty list of
// names. The series slot is filled even when there are no series.
KelData result(KelData options, const std::string* categories, const std::vector<std::string>* names,
               const std::vector<std::string>& series) {
  KelData parts = KvMakeArray(3);
  if (categories) parts = KvAddStrToArray(parts, 0, categories->c_str());
  if (names) parts = KvAddArrayToArray(parts, 1, strArray(*names));
  parts = KvAddArrayToArray(parts, 2, strArray(series));
  KelData out = KvMakeArray(2);
  out = KvAddArrayToArray(out, 0, options);
  return KvAddArrayToArray(out, 1, parts);
}

// Any order other than 1 cuts by rows. Each piece keeps the sheets of the block, so a block
// through several sheets gives series through the same sheets. A2:B4 with order 1 gives A2:A4 and
// B2:B4.
std::vector<std::string> subSeries(SSX* ctx, const Rng& r, int order) {
  std::vector<std::string> out;
  if (order == 1) {
    for (int c = r.col1; c <= r.col2; ++c) {
      Rng s = r;
      s.col1 = s.col2 = int16_t(c);
      out.push_back(rngText(ctx, s));
    }
  } else {
    for (int w = r.row1; w <= r.row2; ++w) {
      Rng s = r;
      s.row1 = s.row2 = w;
      out.push_back(rngText(ctx, s));
    }
  }
  return out;
}

std::vector<Rng> rangesOf(const SSChartGroup& g) {
  std::vector<Rng> out;
  for (int l = 0; l < g.listCount; ++l)
    for (int e = 0; e < g.lists[l].count; ++e) out.push_back(g.lists[l].entries[e].range);
  return out;
}

// A single block, or separate blocks each a list of its own.
KelData rangeGetParts(SSX* ctx, const SSChartGroup& g, int shape, KelData given) {
  Options o = readOptions(given, true);
  const int sizeOrder = ssChartOrderFromGrp(ctx, &g, shape);
  if (!o.given) o.order = sizeOrder;
  const Rng R = g.lists[0].entries[0].range;
  // A block one row high is not tested for a label row, and one a single column wide not for a
  // label column, since removing it would leave no data. Only the first block is examined.
  int rowL = rows(R) > 1 ? detect(ctx, {firstRow(R)}, true) : 0;
  int colL = cols(R) > 1 ? detect(ctx, {firstCol(R)}, false) : 0;
  // Kept apart because settle may overwrite the two flags and the loop clears one of them after
  // the first block, while usedOptions must report what was detected.
  const int detectedRow = rowL, detectedCol = colL;
  settle(o, rowL, colL, sizeOrder);
  std::vector<std::string> names, series;
  bool anyNames = false;
  std::string categories;
  bool hasCategories = false;
  for (int l = 0; l < g.listCount; ++l) {
    if (g.lists[l].count == 0) continue;
    // D is a copy that shrinks as names and then categories are taken from it. For A1:C4 with both
    // labels and order 1, the names are B1 and C1, the categories A2:A4 and the series B2:B4 and
    // C2:C4.
    Rng D = g.lists[l].entries[0].range;
    const size_t namesBefore = names.size();
    if (o.namesRow && rowL) {
      // The corner cell belongs to neither label set, so it is passed over when the block has a
      // label column as well.
      for (int c = D.col1 + (colL ? 1 : 0); c <= D.col2; ++c) names.push_back(cellText(ctx, D.row1, c, D.sheet1));
      ++D.row1;
      anyNames = true;
    } else if (o.namesCol && colL) {
      for (int w = D.row1 + (rowL ? 1 : 0); w <= D.row2; ++w) names.push_back(cellText(ctx, w, D.col1, D.sheet1));
      ++D.col1;
      anyNames = true;
    }
    std::string cats;
    bool gotCats = false;
    // Categories are read after the name row or column has been cut off, so their range no longer
    // contains the corner. The test also keeps a block that is already used up from giving a
    // reversed range.
    if (o.catRow && rowL && hasCells(D)) {
      cats = rngText(ctx, firstRow(D)), gotCats = true;
      ++D.row1;
    } else if (o.catCol && colL && hasCells(D)) {
      cats = rngText(ctx, firstCol(D)), gotCats = true;
      ++D.col1;
    }
    if (hasCells(D)) {
      for (std::string& s : subSeries(ctx, D, o.order)) series.push_back(std::move(s));
    } else {
      // A block with no data left adds no series, so its names are taken back; otherwise later
      // names would stand beside the wrong series.
      names.resize(namesBefore);
    }
    // The first block's categories serve the whole chart. Clearing the flag afterwards means later
    // blocks are not searched for category labels, and all their rows or columns count as data.
    if (l == 0) {
      categories = cats, hasCategories = gotCats;
      if (o.catRow) rowL = 0;
      else if (o.catCol) colL = 0;
    }
  }
  return result(usedOptions(o, given, detectedRow, detectedCol), hasCategories ? &categories : nullptr,
                anyNames ? &names : nullptr, series);
}

// Blocks side by side (shape 2) or one above the other (shape 3).
KelData colRowGetParts(SSX* ctx, const SSChartGroup& g, int shape, KelData given) {
  Options o = readOptions(given, false);
  const int sizeOrder = ssChartOrderFromGrp(ctx, &g, shape);
  if (!o.given) o.order = sizeOrder;
  const std::vector<Rng> all = rangesOf(g);
  const Rng& R0 = all.front();
  int rowL, colL;
  // Stacked blocks share one header row, found in the first block alone, but each must bring its
  // own label column, so the first columns of all blocks are tested together. Side by side the
  // roles are swapped.
  if (shape == 3) {
    rowL = detect(ctx, {firstRow(R0)}, true);
    std::vector<Rng> firstCols;
    for (const Rng& r : all) firstCols.push_back(firstCol(r));
    colL = detect(ctx, firstCols, false);
  } else {
    colL = detect(ctx, {firstCol(R0)}, false);
    std::vector<Rng> firstRows;
    for (const Rng& r : all) firstRows.push_back(firstRow(r));
    rowL = detect(ctx, firstRows, true);
  }
  // The sizes cover all blocks together, so a label row is ruled out only when the whole selection
  // is one row high; the same goes for columns.
  if (ssChartRngRowSize(ctx, &g, shape) == 1) rowL = 0;
  if (ssChartRngColSize(ctx, &g, shape) == 1) colL = 0;
  const int detectedRow = rowL, detectedCol = colL;
  settle(o, rowL, colL, sizeOrder);

  // True when a series runs on from block to block, as columns do through stacked blocks.
  // Otherwise each block adds series of its own.
  const bool accumulate = (shape == 3 && o.order == 1) || (shape == 2 && o.order == 0);
  std::vector<std::string> series;
  // One empty text per series is prepared from the first block less its label line, and each block
  // then appends its piece. The lower bound of 0 keeps a negative count from turning into a huge
  // size.
  if (accumulate) series.assign(size_t(std::max(0, shape == 3 ? cols(R0) - (colL ? 1 : 0) : rows(R0) - (rowL ? 1 : 0))), "");
  std::string rowLabel, colLabel;
  for (size_t k = 0; k < all.size(); ++k) {
    Rng D = all[k];
    const bool last = k + 1 == all.size();
    if (shape == 3) {
      // Only the top block has the header row. For A1:B3 above A5:B7 with both labels, the header
      // is B1, the label column A2:A3,A5:A7 and the one series B2:B3,B5:B7.
      if (k == 0 && rowL) {
        Rng r = firstRow(D);
        if (colL) ++r.col1;
        rowLabel = rngText(ctx, r);
        ++D.row1;
      }
      if (colL && D.col2 >= D.col1) {
        // Commas follow each piece except the last, so the blocks join into a single range list
        // text.
        colLabel += rngText(ctx, firstCol(D)) + (last ? "" : ",");
        ++D.col1;
      }
      if (hasCells(D)) {
        if (o.order == 0) {
          for (std::string& s : subSeries(ctx, D, 0)) series.push_back(std::move(s));
        } else {
          std::vector<std::string> c = subSeries(ctx, D, 1);
          for (size_t j = 0; j < series.size() && j < c.size(); ++j) series[j] += c[j] + (last ? "" : ",");
        }
      }
    } else {
      // The mirror case: the label column comes from the leftmost block alone, while each block
      // adds its part of the header row.
      if (k == 0 && colL) {
        Rng c = firstCol(D);
        if (rowL) ++c.row1;
        colLabel = rngText(ctx, c);
        ++D.col1;
      }
      if (rowL && D.row2 >= D.row1) {
        rowLabel += (rowLabel.empty() ? "" : ",") + rngText(ctx, firstRow(D));
        ++D.row1;
      }
      if (hasCells(D)) {
        if (o.order == 1) {
          for (std::string& s : subSeries(ctx, D, 1)) series.push_back(std::move(s));
        } else {
          std::vector<std::string> r = subSeries(ctx, D, 0);
          // Here the comma goes in front of a piece once the text holds something, so a series
          // starts without one.
          for (size_t j = 0; j < series.size() && j < r.size(); ++j)
            series[j] += (series[j].empty() ? "" : ",") + r[j];
        }
      }
    }
  }
  // The label texts are picked by role only now, since the same row or column may serve as names
  // or as categories depending on the order.
  const std::string* categories = o.catRow ? &rowLabel : o.catCol ? &colLabel : nullptr;
  const std::string* nameText = o.namesRow ? &rowLabel : o.namesCol ? &colLabel : nullptr;
  std::vector<std::string> names;
  if (nameText) {
    // The joined label text is parsed back into ranges so that names can be listed one by one. If
    // it does not parse, the names stay an empty list rather than null.
    if (SeriesRangeList* list = ssSeriesFromRngStr(ctx, nameText->c_str())) {
      // The width of the first range decides for all of them. A label column gives one name per
      // row, and a header row gives one per column.
      const bool oneColumn = list->count > 0 && cols(list->entries[0].range) == 1;
      for (int e = 0; e < list->count; ++e) {
        const Rng& r = list->entries[e].range;
        if (oneColumn) {
          for (int w = r.row1; w <= r.row2; ++w) names.push_back(cellText(ctx, w, r.col1, r.sheet1));
        } else {
          for (int c = r.col1; c <= r.col2; ++c) {
            Rng one = r;
            one.col1 = one.col2 = int16_t(c);
            names.push_back(rngText(ctx, one));
          }
        }
      }
      ssFreeSeries(list);
    }
  }
  return result(usedOptions(o, given, detectedRow, detectedCol), categories, nameText ? &names : nullptr, series);
}

// A null text fails before the parser is called.
bool parseOne(SSX* ctx, const char* text, Rng* out) { return text && PrsArea(ctx, text, out); }

}  // namespace

int ssGetMainTypeFromStr(const char* name) {
  for (const auto& t : kMainTypes)
    if (name && std::strcmp(t.name, name) == 0) return t.code;
  return -1;
}

// The outputs are set to 1 and 0 before the search, so they are usable even when the answer is 0.
int ssGetLegendPos(SSX*, const char* typeName, int* size, int* offset) {
  *size = 1, *offset = 0;
  for (const auto& t : kMainTypes)
    if (typeName && std::strcmp(t.name, typeName) == 0) {
      *size = t.size, *offset = t.offset;
      return 1;
    }
  return 0;
}

bool ssTypeIsXYUnPaired(const char* t) { return t && std::strstr(t, "X-Y") && !std::strstr(t, "Paired"); }

// The group is overwritten without being freed, so it must not own lists on entry. A null text is
// read as an empty one.
int ssChartRngStrToGrp(SSX* ctx, const char* text, SSChartGroup* group) {
  *group = SSChartGroup{};
  SSRngList* list = ssConRngStr(ctx, text ? text : "");
  std::vector<Rng> ranges;
  // The ranges are copied out so that the parsed list can be released before any of the early
  // returns below.
  for (int i = 0; list && i < list->count; ++i) ranges.push_back(list->ranges[i]);
  ssFreeRngList(list);
  if (ranges.empty()) return 0;
  // Sorting by sheet, row and column makes the shape independent of the order in which the ranges
  // were written, and leaves the top left block first for label detection.
  std::stable_sort(ranges.begin(), ranges.end(), [](const Rng& a, const Rng& b) {
    if (a.sheet1 != b.sheet1) return a.sheet1 < b.sheet1;
    if (a.row1 != b.row1) return a.row1 < b.row1;
    return a.col1 < b.col1;
  });
  int shape = 1;
  if (ranges.size() > 1) {
    const Rng& f = ranges.front();
    bool sheets = true, sameRows = true, sameCols = true;
    for (const Rng& r : ranges) {
      sheets = sheets && r.sheet1 == f.sheet1 && r.sheet2 == f.sheet2;
      sameRows = sameRows && r.row1 == f.row1 && r.row2 == f.row2;
      sameCols = sameCols && r.col1 == f.col1 && r.col2 == f.col2;
    }
    // Only equal edges count, not contact: A1:A5 and C1:C5 are side by side in spite of the gap.
    // Ranges that agree in both rows and columns, such as duplicates, fall under 2 because that
    // test comes first.
    shape = sheets && sameRows ? 2 : sheets && sameCols ? 3 : 4;
  }
  const int heap = ctx->om.heap;
  // Shapes 1 to 3 put their ranges into one list, which colRowGetParts walks as a whole. Shape 4
  // gives each range a list, which rangeGetParts treats as a block of its own.
  const int lists = shape == 4 ? int(ranges.size()) : 1;
  group->lists = static_cast<ChartRangeList*>(TaskAlloc(heap, sizeof(ChartRangeList) * size_t(lists)));
  if (!group->lists) return 0;
  group->listCount = lists;
  for (int l = 0; l < lists; ++l) {
    const size_t n = shape == 4 ? 1 : ranges.size();
    ChartRangeList& cl = group->lists[l];
    cl.entries = static_cast<ChartRangeEntry*>(TaskAlloc(heap, sizeof(ChartRangeEntry) * n));
    // If the entries could not be allocated the count stays 0, so later loops pass the list over.
    cl.count = cl.entries ? int(n) : 0;
    for (size_t i = 0; cl.entries && i < n; ++i) cl.entries[i] = ChartRangeEntry{ranges[shape == 4 ? size_t(l) : i], 0};
  }
  return shape;
}

// Heights add up only for stacked blocks. For the other shapes the first range stands for all, and
// an empty group or unknown shape gives 0.
int ssChartRngRowSize(SSX*, const SSChartGroup* g, int shape) {
  if (shape < 1 || shape > 4 || !g->listCount || !g->lists[0].count) return 0;
  if (shape != 3) return rows(g->lists[0].entries[0].range);
  int n = 0;
  for (int e = 0; e < g->lists[0].count; ++e) n += rows(g->lists[0].entries[e].range);
  return n;
}

// The counterpart for width, where side by side blocks are the ones that add up: A1:A5 and C1:C5
// give 2 columns.
int ssChartRngColSize(SSX*, const SSChartGroup* g, int shape) {
  if (shape < 1 || shape > 4 || !g->listCount || !g->lists[0].count) return 0;
  if (shape != 2) return cols(g->lists[0].entries[0].range);
  int n = 0;
  for (int e = 0; e < g->lists[0].count; ++e) n += cols(g->lists[0].entries[e].range);
  return n;
}

// A tie gives 0, so a block of 4 by 4 is read by rows and one of 5 rows by 3 columns by columns.
int ssChartOrderFromGrp(SSX* ctx, const SSChartGroup* g, int shape) {
  return ssChartRngColSize(ctx, g, shape) < ssChartRngRowSize(ctx, g, shape) ? 1 : 0;
}

KelData ssGetSubSeriesFromRng(SSX* ctx, const Rng* range, int order) { return strArray(subSeries(ctx, *range, order)); }

KelData ssChartRangeToSeries(SSX* ctx, KelData text, KelData options, std::string* bad) {
  const char* t = KvIsString(text) ? KvStrPtrFromDataPtr(text) : "";
  SSChartGroup g;
  const int shape = ssChartRngStrToGrp(ctx, t, &g);
  if (shape == 0) {
    // The group was zeroed on entry, so freeing it works whether or not any list was made.
    deleteGroupElements(ctx, &g);
    return badRange(bad, t);
  }
  KelData out = shape == 2 || shape == 3 ? colRowGetParts(ctx, g, shape, options) : rangeGetParts(ctx, g, shape, options);
  // The parts hold texts rather than pointers into the group, so the lists can go once the split
  // is done.
  deleteGroupElements(ctx, &g);
  return out;
}

int ssVfyCheckStyle(SSX* ctx, const Rng* r) {
  // previous is -1 until a first cell has been read; lastNumeric is the style that text cells take
  // over.
  int previous = -1, lastNumeric = 0;
  for (int s = r->sheet1; s <= r->sheet2; ++s)
    for (int w = r->row1; w <= r->row2; ++w)
      for (int c = r->col1; c <= r->col2; ++c) {
        const CellObj* cell = CellPtr(ctx, GetCell(ctx, c, w, s));
        if (!cell) return 0;
        int code;
        const bool number = cell->kind == SS_KIND_NUMBER || cell->kind == SS_KIND_FORM_NUM;
        const bool text = (cell->kind >= SS_KIND_TEXT && cell->kind <= SS_KIND_FILE_TEXT2) ||
                          cell->kind == SS_KIND_FORM_TEXT;
        if (number) {
          code = SS_GET_CELL_STYLE_CP(ctx, cell);
          // A number passes only with style code 8 or 10. Any other style ends the test.
          if (code != 8 && code != 10) return 0;
          lastNumeric = code;
        } else if (text) {
          // A text takes the code of the last number before it, or 0 if there was none. A range of
          // texts alone passes, as does 8, text, 8, while a text followed by a number of style 8
          // gives 0.
          code = lastNumeric;
        } else {
          return 0;
        }
        if (previous >= 0 && code != previous) return 0;
        previous = code;
      }
  // A range without cells never sets previous and so gives 0.
  return previous >= 0 ? 1 : 0;
}

KelData ssParseRngForChart(SSX* ctx, KelData args, std::string* bad) {
  const char* text = KvIsArray(args) && KvArraySize(args) > 0 && KvIsString(KvArrayElement(args, 0))
                         ? KvStrPtrFromArray(args, 0)
                         : "";
  Rng R;
  if (!parseOne(ctx, text, &R)) return badRange(bad, text);
  const char* word = KvArraySize(args) > 1 && KvIsString(KvArrayElement(args, 1)) ? KvStrPtrFromArray(args, 1) : "";
  // Only the two sheet words change what is tested below; any other word, known or not, takes the
  // plain first row and first column.
  const int orientation = !std::strcmp(word, "Row")            ? 1
                          : !std::strcmp(word, "Column")       ? 2
                          : !std::strcmp(word, "Sheet-Row")    ? 3
                          : !std::strcmp(word, "Sheet-Column") ? 4
                                                               : 2;
  auto flag = [&](int i) { return KvArraySize(args) > i && KvIsInt(KvArrayElement(args, i)) && KvIntFromArray(args, i); };
  const bool testRow = flag(2), testCol = flag(3);
  // A becomes the first row and B the first column, both without the corner: for A1:C4 they are
  // B1:C1 and A2:A4.
  Rng A = R, B = R;
  A.row2 = A.row1, A.col1 = int16_t(A.col1 + 1), A.sheet2 = A.sheet1;
  B.col2 = B.col1, B.row1 = B.row1 + 1, B.sheet2 = B.sheet1;
  // For the sheet words the labels run through the sheets, so the candidate is one cell next to
  // the corner, taken on each sheet of the range.
  if (orientation == 3) B = Rng{R.row1 + 1, R.row1 + 1, R.col1, R.sheet1, R.col1, R.sheet2};
  if (orientation == 4) A = Rng{R.row1, R.row1, int16_t(R.col1 + 1), R.sheet1, int16_t(R.col1 + 1), R.sheet2};
  int a = 0, b = 0;
  // An empty corner counts for both directions only when both were asked for; otherwise the cell
  // styles decide.
  if (testRow && testCol && isEmptyCell(ctx, R.row1, R.col1, R.sheet1)) {
    a = b = 1;
  } else {
    // A block one column wide leaves A without cells, and that counts as no labels.
    if (testRow) a = hasCells(A) ? ssVfyCheckStyle(ctx, &A) : 0;
    if (testCol) b = hasCells(B) ? ssVfyCheckStyle(ctx, &B) : 0;
  }
  KelData out = KvMakeArray(2);
  out = KvAddIntToArray(out, 0, a);
  return KvAddIntToArray(out, 1, b);
}

KelData ssGetLegendCells(SSX* ctx, KelData typeNames, const Rng* L) {
  // Labels in one row are stepped through to the right, all others downwards.
  const bool oneRow = L->row1 == L->row2;
  const int groups = oneRow ? cols(*L) : rows(*L);
  const int names = KvIsArray(typeNames) ? KvArraySize(typeNames) : 0;
  KelData out = KvMakeArray(0);
  int sum = 0;
  // Stops at the shorter of the two lists, so spare labels or spare type names get no pair.
  for (int i = 0; i < groups && i < names; ++i) {
    const char* type = KvIsString(KvArrayElement(typeNames, i)) ? KvStrPtrFromArray(typeNames, i) : "";
    int size, offset;
    ssGetLegendPos(ctx, type, &size, &offset);
    KelData pair = KvMakeArray(2);
    pair = KvAddIntToArray(pair, 0, oneRow ? L->row1 : L->row1 + sum + offset);
    pair = KvAddIntToArray(pair, 1, oneRow ? L->col1 + sum + offset : L->col1);
    out = KvAddArrayToArray(out, i, pair);
    // Unpaired X-Y groups share their X column, so each moves on by one cell less than its size.
    // Line, X-Y Line, X-Y Line name cells at distances 0, 2 and 3 from the first label, with the
    // shared X at 1.
    sum += ssTypeIsXYUnPaired(type) ? size - 1 : size;
  }
  return out;
}

KelData ssChartCompactRanges(SSX* ctx, KelData texts, std::string* bad) {
  const char* first = KvIsArray(texts) && KvArraySize(texts) > 0 && KvIsString(KvArrayElement(texts, 0))
                          ? KvStrPtrFromArray(texts, 0)
                          : "";
  std::vector<Rng> kept(1);
  if (!parseOne(ctx, first, &kept[0])) return badRange(bad, first);
  for (int i = 1; i < KvArraySize(texts); ++i) {
    KelData e = KvArrayElement(texts, i);
    // Null entries are passed over, but any other value that is not a string is tried as an empty
    // text.
    if (KvIsNullWord(e)) continue;
    const char* t = KvIsString(e) ? KvStrPtrFromDataPtr(e) : "";
    Rng r;
    if (!parseOne(ctx, t, &r)) return badRange(bad, t);
    // Only the range kept last can grow, so the order of the texts matters: A1:A5, B1:B5 become
    // A1:B5, while A1:A5, C1:C5, B1:B5 stay three. The reference is taken anew each turn because
    // push_back may move the ranges.
    Rng& cur = kept.back();
    const bool sameRows = r.row1 == cur.row1 && r.row2 == cur.row2;
    const bool sameCols = r.col1 == cur.col1 && r.col2 == cur.col2;
    const bool sameSheets = r.sheet1 == cur.sheet1 && r.sheet2 == cur.sheet2;
    // A merge needs the new range to start right after the kept one, on the next sheet, column or
    // row, with the other edges equal. Overlaps and ranges given in reverse order stay separate.
    if (sameRows && sameCols && r.sheet1 == cur.sheet2 + 1) cur.sheet2 = r.sheet2;
    else if (sameRows && sameSheets && !sameCols && r.col1 == cur.col2 + 1) cur.col2 = r.col2;
    else if (sameCols && sameSheets && r.row1 == cur.row2 + 1) cur.row2 = r.row2;
    else kept.push_back(r);
  }
  std::string out;
  for (const Rng& r : kept) {
    char text[160];
    getfullrngstr(ctx, text, &r);
    if (!out.empty()) out += ',';
    out += text;
  }
  return KvMakeStrData(int(out.size()), out.c_str());
}

KelData ssChartExplodeRanges(SSX* ctx, KelData text) {
  if (!KvIsString(text)) return KV_NULL;
  SeriesRangeList* list = ssSeriesFromRngStr(ctx, KvStrPtrFromDataPtr(text));
  if (!list) return KV_NULL;
  std::vector<std::string> cells;
  // Every cell becomes a text of the answer: a series text naming more than a sheet's
  // worth of cells is refused.
  int64_t total = 0;
  // The cells are counted before any text is built, so an oversized list costs no reading. Lost
  // and empty entries are left out here just as in the loop that reads.
  for (int e = 0; e < list->count; ++e) {
    const Rng& r = list->entries[e].range;
    if (!(list->entries[e].flags & (CHART_ENTRY_LOST | CHART_ENTRY_EMPTY)) && hasCells(r))
      total += int64_t(rows(r)) * cols(r) * (r.sheet2 - r.sheet1 + 1);
  }
  if (total > kExplodeCellsMax) {
    ssFreeSeries(list);
    return KV_NULL;
  }
  for (int e = 0; e < list->count; ++e) {
    const Rng& r = list->entries[e].range;
    if (list->entries[e].flags & (CHART_ENTRY_LOST | CHART_ENTRY_EMPTY)) continue;
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      for (int w = r.row1; w <= r.row2; ++w)
        for (int c = r.col1; c <= r.col2; ++c) cells.push_back(cellText(ctx, w, c, s));
  }
  ssFreeSeries(list);
  return strArray(cells);
}

// Frees the series but not the chart record, and clears the fields so that a second call finds
// nothing to free.
void ssFreeChartSeries(SSX* ctx, SSChart* chart) {
  if (!chart) return;
  for (int i = 0; i < chart->seriesCount; ++i) TaskFree(ctx->om.heap, chart->series[i].entries);
  TaskFree(ctx->om.heap, chart->series);
  chart->series = nullptr;
  chart->seriesCount = 0;
}

int ssChartAddSeries(SSX* ctx, uint32_t chartId, const char* text) {
  // The chart is looked up before parsing, so an unknown id costs no parse and gives 0.
  SeriesRangeList* read = text && ChartPtr(ctx, chartId) ? ssSeriesFromRngStr(ctx, text) : nullptr;
  if (!read) return 0;
  ChartRangeList list{};
  if (read->count > 0) {
    const size_t bytes = sizeof(ChartRangeEntry) * size_t(read->count);
    list.entries = static_cast<ChartRangeEntry*>(TaskAlloc(ctx->om.heap, bytes));
    // If the copy cannot be allocated the list stays empty with count 0, and an empty series is
    // still appended.
    if (list.entries) std::memcpy(list.entries, read->entries, bytes), list.count = read->count;
  }
  ssFreeSeries(read);
  // The record is fetched again after parsing and once more after the reallocation, because
  // allocating may move it.
  SSChart* chart = ChartPtr(ctx, chartId);
  auto* grown = static_cast<ChartRangeList*>(
      TaskRealloc(ctx->om.heap, chart->series, sizeof(ChartRangeList) * size_t(chart->seriesCount + 1)));
  if (!grown) {
    // The new entries belong to no chart yet and must be released here.
    TaskFree(ctx->om.heap, list.entries);
    return 0;
  }
  chart = ChartPtr(ctx, chartId);
  chart->series = grown;
  chart->series[chart->seriesCount++] = list;
  return 1;
}

void ssChartSetSeries(SSX* ctx, const char* chartName, KelData texts) {
  const uint32_t id = SSGetChartId(ctx, chartName ? chartName : "");
  // Both checks come before the old series are freed, so a bad name or a value that is not an
  // array leaves the chart as it was.
  if (!ChartPtr(ctx, id) || !KvIsArray(texts)) return;
  ssFreeChartSeries(ctx, ChartPtr(ctx, id));
  for (int i = 0, n = KvArraySize(texts); i < n; ++i) {
    KelData t = KvArrayElement(texts, i);
    if (KvIsString(t)) ssChartAddSeries(ctx, id, KvStrPtrFromDataPtr(t));
  }
}
