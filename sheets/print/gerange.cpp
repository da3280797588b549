// Range evaluation for the graphics module's charts.
#include "gerange.h"

#include <cstring>
#include <string>
#include <vector>

#include "evaluate.h"
#include "names.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "sheetstore.h"

namespace {

// Turns a range text into nested arrays for a chart: parse() resolves the text to a block,
// SSVfyGERng() cuts it into headers, labels and data, and vectors() slices a block by row, column
// or sheet, handing each slice to vector(), which reads the cells through cellRecord(). The order
// decides both how a block is sliced and how a slice is read, so both functions must be given the
// same one. The cell limit is checked before any cell is read.
enum Order { kRowOrder, kColOrder, kPlateOrder };

std::string rangeText(SSX* ctx, const Rng& r) {
  char text[160];
  getfullrngstr(ctx, text, &r);
  return text;
}

// A failed read, or a value that is neither text nor number, ends as the integer 0, so the record
// still has its second element.
KelData cellRecord(SSX* ctx, int row, int col, int sheet) {
  char coord[64];
  const Coord at{row, int16_t(col), int16_t(sheet)};
  getfullstrcord(ctx, coord, &at);
  KelData cell = KvMakeArray(2);
  cell = KvAddStrToArray(cell, 0, coord);
  CellValue v;
  const int status = ssGetCellValue(ctx, 0, col, row, sheet, &v, 0);
  if (status == 36 && v.flags == CV_TEXT && v.text) return KvAddStrToArray(cell, 1, v.text);
  // The trip through float drops digits that a double would hold: 0.1 comes back as about
  // 0.1000000015.
  if (status == 36 && v.flags == CV_NUMBER) return KvAddFloatToArray(cell, 1, double(float(v.value)));
  return KvAddIntToArray(cell, 1, 0);
}

// The slice must already be one line wide: row order reads just row1, column order just col1 and
// plate order just sheet1. The first two run through the sheets in the outer loop.
KelData vector(SSX* ctx, const Rng& slice, Order order) {
  KelData cells = KvMakeArray(0);
  int i = 0;
  if (order == kPlateOrder) {
    for (int w = slice.row1; w <= slice.row2; ++w)
      for (int c = slice.col1; c <= slice.col2; ++c) cells = KvAddArrayToArray(cells, i++, cellRecord(ctx, w, c, slice.sheet1));
  } else if (order == kRowOrder) {
    for (int s = slice.sheet1; s <= slice.sheet2; ++s)
      for (int c = slice.col1; c <= slice.col2; ++c) cells = KvAddArrayToArray(cells, i++, cellRecord(ctx, slice.row1, c, s));
  } else {
    for (int s = slice.sheet1; s <= slice.sheet2; ++s)
      for (int w = slice.row1; w <= slice.row2; ++w) cells = KvAddArrayToArray(cells, i++, cellRecord(ctx, w, slice.col1, s));
  }
  KelData v = KvMakeArray(2);
  v = KvAddStrToArray(v, 0, rangeText(ctx, slice).c_str());
  return KvAddArrayToArray(v, 1, cells);
}

KelData vectors(SSX* ctx, const Rng& block, Order order) {
  KelData list = KvMakeArray(0);
  int i = 0;
  if (order == kRowOrder) {
    for (int w = block.row1; w <= block.row2; ++w) {
      Rng s = block;
      s.row1 = s.row2 = w;
      list = KvAddArrayToArray(list, i++, vector(ctx, s, order));
    }
  } else if (order == kColOrder) {
    for (int c = block.col1; c <= block.col2; ++c) {
      Rng s = block;
      s.col1 = s.col2 = int16_t(c);
      list = KvAddArrayToArray(list, i++, vector(ctx, s, order));
    }
  } else {
    for (int sh = block.sheet1; sh <= block.sheet2; ++sh) {
      Rng s = block;
      s.sheet1 = s.sheet2 = int16_t(sh);
      list = KvAddArrayToArray(list, i++, vector(ctx, s, order));
    }
  }
  return list;
}

// The range of a text: a reference made absolute, or a range name with its own
// absolute and relative parts measured from the current window's cell.
bool parse(SSX* ctx, const char* text, Rng* out) {
  // References are tried first, so a name spelt like a reference does not hide it.
  if (PrsArea(ctx, text, out)) return true;
  const uint32_t id = GetNameID(ctx, text);
  const NameObj* name = id ? NamePtr(ctx, id) : nullptr;
  // A name defined by an expression has no fixed block to slice, so it is refused like an unknown
  // one.
  if (!name || name->exprForm) return false;
  // Stays zero when there is no current window or view; relative parts of the name are then
  // measured from zero.
  Coord base{0, 0, 0};
  if (ctx->curWin)
    if (const auto* v = static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view))) base = v->current;
  RRngToRng(ctx, &name->def, out, &base);
  return out->row1 <= out->row2 && out->col1 <= out->col2 && out->sheet1 <= out->sheet2;
}

}  // namespace

// With B2:E6, one header row and one label column, the headers are C2:E2, the labels B3:B6 and the
// data C3:E6; the corner B2 falls in no block.
int SSVfyGERng(SSX* ctx, int orientation, int* headerRows, int* labelColumns, const char* text, int* hasLabels,
               int* hasHeaders, Rng* labels, Rng* headers, Rng* data) {
  Rng R;
  if (!text || !parse(ctx, text, &R)) return 0;
  int h = *labelColumns, k = *headerRows;
  const int width = R.col2 - R.col1 + 1, height = R.row2 - R.row1 + 1;
  // A count that would leave no data column is dropped, not reduced: 4 label columns in a range 4
  // wide become 0. Header rows follow the same rule.
  if (h < 1 || h >= width) h = 0;
  if (k < 1 || k >= height) k = 0;
  *labelColumns = h, *headerRows = k;
  *hasLabels = h > 0, *hasHeaders = k > 0;
  *data = R;
  data->col1 = int16_t(R.col1 + h);
  data->row1 = R.row1 + k;
  *labels = R, *headers = R;
  // With h at 0 this ends one column before it starts, so the labels may be used only when
  // *hasLabels is set; the headers likewise depend on *hasHeaders.
  labels->col2 = int16_t(R.col1 + h - 1);
  labels->row1 = R.row1 + k;
  headers->row2 = R.row1 + k - 1;
  headers->col1 = int16_t(R.col1 + h);
  auto firstSheet = [](Rng& r) { r.sheet2 = r.sheet1; };
  auto firstRow = [](Rng& r) { r.row2 = r.row1; };
  auto firstCol = [](Rng& r) { r.col2 = r.col1; };
  // The series run across sheets here: one data row per sheet, with one row of labels from each
  // sheet and the headers of the first.
  if (orientation == 3) {
    firstRow(*data), firstRow(*labels), firstSheet(*headers);
  } else if (orientation == 4) {
    firstCol(*data), firstCol(*headers), firstSheet(*labels);
  } else {
    firstSheet(*data), firstSheet(*labels), firstSheet(*headers);
  }
  return 1;
}

KelData getDataForGEString(SSX* ctx, const char* text, int orientation, int headerRows, int labelColumns) {
  if (!text || std::strlen(text) > size_t(GE_RANGE_TEXT_MAX)) return KV_NULL;
  const std::string copy = text;
  int k = headerRows < 0 ? 0 : headerRows, h = labelColumns < 0 ? 0 : labelColumns;
  int hasLabels = 0, hasHeaders = 0;
  Rng labels, headers, data;
  if (!SSVfyGERng(ctx, orientation, &k, &h, copy.c_str(), &hasLabels, &hasHeaders, &labels, &headers, &data))
    return KV_NULL;
  auto cells = [](const Rng& r) {
    // Widened before multiplying, since rows times columns times sheets can pass 32 bits.
    return (int64_t(r.row2) - r.row1 + 1) * (int64_t(r.col2) - r.col1 + 1) * (int64_t(r.sheet2) - r.sheet1 + 1);
  };
  if (cells(data) + (hasLabels ? cells(labels) : 0) + (hasHeaders ? cells(headers) : 0) > GE_RANGE_CELLS_MAX)
    return KV_NULL;
  // Orientations other than 2, 3 and 4 read the data by rows.
  const Order dataOrder = orientation == 3 || orientation == 4 ? kPlateOrder : orientation == 2 ? kColOrder : kRowOrder;
  KelData out = KvMakeArray(6);
  out = KvAddStrToArray(out, 0, hasHeaders ? rangeText(ctx, headers).c_str() : "");
  out = KvAddStrToArray(out, 1, hasLabels ? rangeText(ctx, labels).c_str() : "");
  out = KvAddStrToArray(out, 2, rangeText(ctx, data).c_str());
  if (hasHeaders) out = KvAddArrayToArray(out, 3, vectors(ctx, headers, kRowOrder));
  if (hasLabels) out = KvAddArrayToArray(out, 4, vectors(ctx, labels, kColOrder));
  return KvAddArrayToArray(out, 5, vectors(ctx, data, dataOrder));
}
