// Borders and shades. A range's summary walks only the used area of each sheet: the
// rest of the range can hold nothing but row and column formats, which are read
// from the format hash, and one "no line" value when any position there has none.
#include "borders.h"

#include <algorithm>
#include <vector>

#include "attrpool.h"
#include "colortab.h"
#include "objtable.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "ssutil.h"

namespace {

// Returned by reference and passed on to callbacks, so it has to live as long as the program.
const BorderRecord kNoBorders{};

// The first value seen and, per part, whether a later one differed.
struct Mixed {
  bool seen = false;
  BorderRecord ref{};
  // Each part is compared with ref, not with the record before it: types 1, 2, 1 raise the type
  // flag although the last equals the first. A raised flag is not lowered again.
  bool type[4]{}, color[4]{}, pattern = false, fg = false, bg = false;

  void add(const BorderRecord& b) {
    if (!seen) {
      ref = b;
      seen = true;
      return;
    }
    for (int i = 0; i < 4; ++i) {
      type[i] = type[i] || b.side[i].type != ref.side[i].type;
      color[i] = color[i] || b.side[i].color != ref.side[i].color;
    }
    pattern = pattern || b.shade.pattern != ref.shade.pattern;
    fg = fg || b.shade.fg != ref.shade.fg;
    bg = bg || b.shade.bg != ref.shade.bg;
  }
};

// With 16 entries in the colour table and a default of 253, colour 253 comes out as 16 and colour
// 7 stays 7.
int reportedColor(SSX* ctx, int color, int byDefault) { return color == byDefault ? SSGetNumColors(ctx) : color; }

// The borders an empty position shows: its row-list item, else its row's format,
// else (without a row entry) its column's; an item of 1 counts as index 0.
const BorderRecord& emptyBorders(SSX* ctx, const Coord& at) {
  // The last argument is 1 for a row's format and 0 for a column's. A row entry ends the search
  // even when it yields nothing; the column is then not asked.
  const RowColFormat* row = ssGetRowColFormat(ctx, at.sheet, at.row, 1);
  int dex = -1;
  if (row) {
    const int item = at.col < row->listCount ? row->list[at.col] : 0;
    // Item 0 means not set, which is why index 0 has to be written as 1. With attr 7, item 5 gives
    // 5, item 1 gives 0 and item 0 gives 7; with attr 0, item 0 gives -1 and so no borders.
    dex = item ? (item == 1 ? 0 : item) : row->attr ? row->attr : -1;
  } else if (const RowColFormat* col = ssGetRowColFormat(ctx, at.sheet, at.col, 0)) {
    dex = col->attr ? col->attr : -1;
  }
  return dex < 0 ? kNoBorders : *ssBordersOfDex(ctx, dex);
}

const BorderRecord& bordersAt(SSX* ctx, const Coord& at) {
  // A cell's own attr decides alone; row and column formats count only where there is no cell.
  if (const uint32_t id = GetCell(ctx, at.col, at.row, at.sheet)) return *ssBordersOfDex(ctx, CellPtr(ctx, id)->attr);
  return emptyBorders(ctx, at);
}

// The highest row and column key of the sheet's row and column formats.
void formatKeys(SSX* ctx, int sheet, int* maxRow, int* maxCol) {
  *maxRow = *maxCol = -1;
  // There is no range test here, so the caller must have checked the sheet against nPlates, as
  // eachPosition does.
  PlateInfo& p = ctx->doc->plates[sheet];
  if (!p.formats) return;
  *maxRow = p.formats->nRows ? p.formats->maxRowKey : -1;
  *maxCol = p.formats->nCols ? p.formats->maxColKey : -1;
}

// Visits every position of the range in the used area, then what lies beyond it.
template <class Fn>
void eachPosition(SSX* ctx, const Rng& r, Fn fn) {
  SSDoc* d = ctx->doc;
  for (int s = std::max<int>(0, r.sheet1); s <= r.sheet2 && s <= SS_LAST_SHEET; ++s) {
    // A sheet the document does not have is empty throughout. One call stands for all its
    // positions, since repeating an equal record cannot change a summary.
    if (s > d->maxSheet || s >= d->nPlates) {
      fn(kNoBorders);
      continue;
    }
    int fRow, fCol;
    formatKeys(ctx, s, &fRow, &fCol);
    // The walk ends at the later of the last used and the last formatted row, cut to the range:
    // rows 0 to 999 on a sheet used to row 9, with a format on row 20, are walked from 0 to 20.
    const int lastRow = std::min<int>(r.row2, std::max<int>(d->plates[s].maxRow, fRow));
    const int lastCol = std::min<int>(r.col2, std::max<int>(d->plates[s].maxCol, fCol));
    for (int row = std::max(0, r.row1); row <= lastRow; ++row)
      for (int col = std::max<int>(0, r.col1); col <= lastCol; ++col)
        fn(bordersAt(ctx, Coord{row, int16_t(col), int16_t(s)}));
    if (lastRow < r.row2 || lastCol < r.col2) fn(kNoBorders);
  }
}

// Type and colour are settled separately, so thin lines of two colours come back as type 1 with
// colour 255.
void setSide(BorderSide* out, const Mixed& m, int i, SSX* ctx) {
  *out = BorderSide{};
  out->type = m.type[i] ? 255 : m.ref.side[i].type;
  out->color = uint8_t(m.color[i] ? 255 : reportedColor(ctx, m.ref.side[i].color, 253));
}

}  // namespace

int getBprec(int type) {
  // Indexed by line type: medium is type 2 but ranks 3, dashed is type 4 but ranks 2. A type
  // outside the table, such as the not-given 255, ranks 0 like no line.
  static constexpr int kPrec[6] = {0, 1, 3, 4, 2, 5};
  return type >= 0 && type <= 5 ? kPrec[type] : 0;
}

int SSBrightnessFromColor(SSX* ctx, int color) {
  int c, m, y, k;
  if (!SSGetColorComponents(ctx, color, &c, &m, &y, &k)) return 0;
  int r, g, b;
  CMYKtoRGB(c, m, y, k, &r, &g, &b);
  return std::max(r, std::max(g, b));
}

uint16_t GetOneFromTwo(SSX* ctx, uint16_t a, uint16_t b) {
  if (getBstyle(a) == getBstyle(b))
    return SSBrightnessFromColor(ctx, getBColor(a)) > SSBrightnessFromColor(ctx, getBColor(b)) ? a : b;
  // A thick line (type 3, rank 4) loses to a double one (type 5, rank 5) whatever their colours.
  return getBprec(getBstyle(a)) > getBprec(getBstyle(b)) ? a : b;
}

BorderSide GetOneFromTwoBorders(SSX* ctx, const BorderSide& p, const BorderSide& q) {
  // When both sides pack alike the result is q, so anything the packed form leaves out is also
  // taken from q.
  return GetOneFromTwo(ctx, ssPackBorder(p), ssPackBorder(q)) == ssPackBorder(q) ? q : p;
}

int IsDblBorder(SSX*, uint16_t packed) { return getBstyle(packed) == 5 ? 1 : 0; }
int IsDashedBorder(SSX*, uint16_t packed) { return getBstyle(packed) == 4 ? 1 : 0; }

void initShades(SSX*, ShadeRecord* shade) { *shade = ShadeRecord{255, 0, 0, 0}; }
void initLineType(SSX*, BorderSide* line) { *line = BorderSide{255, 0, 0, 0}; }
void initBorders(SSX* ctx, BorderSide sides[4]) {
  for (int i = 0; i < 4; ++i) initLineType(ctx, &sides[i]);
}

const BorderRecord* ssBordersOfDex(SSX* ctx, int index) {
  return reinterpret_cast<const BorderRecord*>(SS_GET_CELL_BORDERS_DEX(ctx, index));
}

const ShadeRecord* getShades(SSX* ctx, uint32_t id) {
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  return c ? &ssBordersOfDex(ctx, c->attr)->shade : nullptr;
}

int IsShaded(SSX* ctx, uint32_t id) {
  const ShadeRecord* s = getShades(ctx, id);
  // The result is the pattern number itself, so it can be tested as a flag but not compared with
  // 1.
  return s ? s->pattern : 0;
}

// Only the cell's own attr is looked at; lines an empty position takes from its row or column do
// not count here.
int HasBorders(SSX* ctx, uint32_t id) {
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c) return 0;
  const BorderRecord* b = ssBordersOfDex(ctx, c->attr);
  for (const BorderSide& s : b->side)
    if (s.type) return 1;
  return 0;
}

void setBorders(SSX* ctx, uint32_t id, const BorderSide sides[4]) {
  if (CellObj* c = CellPtr(ctx, id)) ssSetCellBorders(ctx, c, sides);
}

void setShades(SSX* ctx, uint32_t id, const ShadeRecord* shade) {
  if (CellObj* c = CellPtr(ctx, id)) ssSetCellShade(ctx, c, shade);
}

int HasBordersShadesOnScreen(SSX*) { return 0; }
int HasBordersShadesInRng(SSX*, const Rng*) { return 0; }

void GetRangeBorders(SSX* ctx, const Rng* ranges, int count, BorderSide* top, BorderSide* bottom, BorderSide* left,
                     BorderSide* right, ShadeRecord* shade) {
  Mixed m;
  // One summary runs over all ranges, so lines that differ between two ranges are reported like
  // lines that differ within one.
  for (int i = 0; i < count; ++i) eachPosition(ctx, ranges[i], [&](const BorderRecord& b) { m.add(b); });
  // The order must match the indexes of BorderRecord::side: top 0, bottom 1, left 2, right 3.
  BorderSide* out[4] = {top, bottom, left, right};
  for (int i = 0; i < 4; ++i) setSide(out[i], m, i, ctx);
  *shade = ShadeRecord{uint8_t(m.pattern ? 255 : m.ref.shade.pattern),
                       uint8_t(m.fg ? 255 : reportedColor(ctx, m.ref.shade.fg, 253)),
                       uint8_t(m.bg ? 255 : reportedColor(ctx, m.ref.shade.bg, 254)), 0};
}

void GetRangeShades(SSX* ctx, const Rng* ranges, int count, ShadeRecord* shade) {
  // Without ranges *shade is left as it was, whereas GetRangeBorders writes its results even then.
  if (count <= 0) return;
  const Coord first{ranges[0].row1, ranges[0].col1, ranges[0].sheet1};
  const ShadeRecord ref = bordersAt(ctx, first).shade;
  bool mixed[3] = {};
  for (int i = 0; i < count && !(mixed[0] && mixed[1] && mixed[2]); ++i) {
    const Rng& r = ranges[i];
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      for (int row = r.row1; row <= r.row2 && !(mixed[0] && mixed[1] && mixed[2]); ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
          const uint32_t id = GetCell(ctx, col, row, s);
          // A place without a cell has no shade.
          const ShadeRecord v = id ? ssBordersOfDex(ctx, CellPtr(ctx, id)->attr)->shade : ShadeRecord{0, 253, 254, 0};
          mixed[0] = mixed[0] || v.pattern != ref.pattern;
          mixed[1] = mixed[1] || v.fg != ref.fg;
          mixed[2] = mixed[2] || v.bg != ref.bg;
        }
  }
  *shade = ShadeRecord{uint8_t(mixed[0] ? 255 : ref.pattern), uint8_t(mixed[1] ? 255 : reportedColor(ctx, ref.fg, 253)),
                       uint8_t(mixed[2] ? 255 : reportedColor(ctx, ref.bg, 254)), 0};
}

namespace {

// Bands of one direction: first, between and last (fewer for one or two).
std::vector<std::pair<int, int>> bands(int first, int last) {
  // Rows 2 to 2 give one band, 2 to 3 give two, and 2 to 6 give 2, 3 to 5 and 6. Bands do not
  // overlap and together cover the range.
  if (last <= first) return {{first, last}};
  if (last == first + 1) return {{first, first}, {last, last}};
  return {{first, first}, {first + 1, last - 1}, {last, last}};
}

BorderPieces cut(const Rng* r, const AttrSet* set, const BorderSide& outline, const BorderSide sides[4],
                 const ShadeRecord& shade, bool byRows, bool byCols) {
  BorderPieces out{};
  // An outline type of 255 means not given: the range then stays in one piece with the plain
  // sides.
  const bool outlined = outline.type != 255;
  const auto rows = outlined && byRows ? bands(r->row1, r->row2) : std::vector<std::pair<int, int>>{{r->row1, r->row2}};
  const auto cols = outlined && byCols ? bands(r->col1, r->col2) : std::vector<std::pair<int, int>>{{r->col1, r->col2}};
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < cols.size(); ++j) {
      Rng piece = *r;
      piece.row1 = rows[i].first, piece.row2 = rows[i].second;
      piece.col1 = int16_t(cols[j].first), piece.col2 = int16_t(cols[j].second);
      AttrSet s = *set;
      for (int k = 0; k < 4; ++k) s.border.side[k] = sides[k];
      // A single band is first and last at once, so a one-row range cut by rows gets the outline
      // at top and bottom.
      if (outlined) {
        if (byRows && i == 0) s.border.side[0] = outline;
        if (byRows && i + 1 == rows.size()) s.border.side[1] = outline;
        if (byCols && j == 0) s.border.side[2] = outline;
        if (byCols && j + 1 == cols.size()) s.border.side[3] = outline;
      }
      s.border.shade = shade;
      s.given |= ASET_BORDER;
      // Three bands each way give nine pieces, exactly what the arrays hold; a further band would
      // need larger arrays.
      out.ranges[out.count] = piece;
      out.sets[out.count++] = s;
    }
  return out;
}

}  // namespace

BorderPieces ssKelBreakUpRangesForBorders(SSX*, const Rng* range, const AttrSet* set, const BorderSide& outline,
                                          const BorderSide& top, const BorderSide& bottom, const BorderSide& left,
                                          const BorderSide& right, const ShadeRecord& shade) {
  const BorderSide sides[4] = {top, bottom, left, right};
  return cut(range, set, outline, sides, shade, true, true);
}

BorderPieces ssRangesForRowColBorders(SSX* ctx, const Rng* range, const AttrSet* set, const BorderSide& outline,
                                      const BorderSide& top, const BorderSide& bottom, const BorderSide& left,
                                      const BorderSide& right, const ShadeRecord& shade) {
  const BorderSide sides[4] = {top, bottom, left, right};
  // Whole rows are cut into row bands only, so their left and right sides keep the given lines;
  // otherwise the cut is by columns and top and bottom keep theirs.
  const bool rows = RngRowColType(ctx, range) == 1;
  return cut(range, set, outline, sides, shade, rows, !rows);
}
