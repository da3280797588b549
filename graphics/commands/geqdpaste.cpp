// A table of text pasted from another window: one group of a bounded text box per
// cell, laid out in rows and columns with the widths and fonts the table's columns
// describe, and a group of grid lines around and between the cells.
#include <algorithm>
#include <string>
#include <vector>

#include "cvt_text.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "gemerge.h"
#include "gesel.h"
#include "gexfer.h"
#include "kvgrsvc.h"

namespace {

// What a column describes: its title, width, and the data and title fonts.
struct Font {
  std::string name = "Times";
  int32_t size = 18;
  int32_t bold = 0, italic = 0, underline = 0;
};
struct Column {
  std::string title;
  int32_t width = 1000;
  Font data, head;
};

// Yields KV_NULL for a non-array or an index out of range, so lookups can be nested and one type
// test at the end catches a gap at whichever level it occurred.
KelData elementOf(KelData array, int i) {
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
int32_t intOf(KelData array, int i, int32_t fallback) {
  const KelData d = elementOf(array, i);
  return KvIsInt(d) ? KvIntFromDataPtr(d) : fallback;
}

// Reads name, size, bold, italic and underline from elements 1 to 5; element 0 is not looked at.
// An entry that is absent or of the wrong type leaves its default.
Font fontOf(KelData d) {
  Font f;
  if (!KvIsArray(d)) return f;
  const KelData name = elementOf(d, 1);
  if (KvIsString(name)) f.name = KvStrPtrFromDataPtr(name);
  f.size = intOf(d, 2, 18);
  f.bold = intOf(d, 3, 0) != 0;
  f.italic = intOf(d, 4, 0) != 0;
  f.underline = intOf(d, 5, 0);
  return f;
}

// The value and its presence bit are written together: word 10 sets bit 2 of byte 1 in a.set.
void setWord(ThingAttr& a, int word, int32_t value) {
  a.w[word] = value;
  a.set[word / 8] |= uint8_t(1u << (word % 8));
}

// Starts from the current attributes, so everything but the font follows the editor's settings.
// Sizes are stored times 10000: 18 becomes 180000, and the caller's limit of 10000 still fits 32
// bits.
ThingAttr cellAttr(GE* ge, const Font& f) {
  ThingAttr a = ge->curAttr;
  setWord(a, TA_FONT, GetFontIndex(ge, f.name.c_str()));
  setWord(a, TA_SIZE, f.size * 10000);
  setWord(a, TA_BOLD, f.bold);
  setWord(a, TA_ITALICS, f.italic);
  setWord(a, TA_UNDERLINE, f.underline);
  return a;
}

thing* newGroup(GE* ge) {
  thing* g = makeThing(ge, GROUP, &ge->curAttr);
  if (g) g->id = ge->nextThingId++;
  return g;
}

}  // namespace

// Adds one cell's box, as wide as its column; empty text or a failed allocation adds nothing and
// the table goes on without it.
void qdMakeText(GE* ge, thing* group, const ThingAttr& attr, const std::string& text, int32_t x, int32_t y,
                int32_t w) {
  if (text.empty()) return;
  thing* box = asciiMakeTextBox(ge, text.data(), int(text.size()), x, y, &attr);
  if (!box) return;
  static_cast<TextboxData*>(box->data)->fieldWidth = w;
  box->id = ge->nextThingId++;
  calcExtents(ge, box);
  tAddToGroup(ge, group, box, -1);
}

void qdMakeLine(GE* ge, thing* group, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  thing* line = makeThing(ge, LINE, &ge->curAttr);
  if (!line) return;
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 2));
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  // The two buffers belong to this function until line->paths takes them, so a half-finished
  // allocation is undone here piece by piece.
  if (!pts || !p) {
    gfree(ge, pts);
    gfree(ge, p);
    disposeThing(ge, line, 1);
    return;
  }
  pts[0] = {x1, y1}, pts[1] = {x2, y2};
  *p = {2, 0, pts, nullptr};
  line->paths = p;
  line->npaths = 1;
  line->id = ge->nextThingId++;
  calcExtents(ge, line);
  tAddToGroup(ge, group, line, -1);
}

// Lines lie on the last unit of a row or column. With a title, x0 100, y0 200, widths 300 and 400,
// two rows and h 50, R is 799 and B is 349; the title line is at 249, the row lines at 299 and
// 349, the column line at 399. The top and left edges go one unit outside, at 199 and 99.
void qdMakeBorder(GE* ge, thing* table, int title, int rows, int columns, int32_t x0, int32_t y0,
                  const std::vector<int32_t>& widths, int32_t h) {
  thing* grid = newGroup(ge);
  if (!grid) return;
  int64_t total = 0;
  for (int i = 0; i < columns; i++) total += widths[size_t(i)];
  const auto R = int32_t(x0 + total - 1);
  const int32_t t = title ? 1 : 0;
  const auto B = int32_t(y0 + int64_t(rows + t) * h - 1);
  if (title) qdMakeLine(ge, grid, x0, y0 + h - 1, R, y0 + h - 1);
  const int32_t s = title ? y0 + h : y0;
  for (int k = 1; k <= rows; k++) {
    const auto y = int32_t(s + int64_t(k) * h - 1);
    qdMakeLine(ge, grid, x0, y, R, y);
  }
  int64_t x = x0;
  for (int i = 1; i < columns; i++) {
    x += widths[size_t(i - 1)];
    qdMakeLine(ge, grid, int32_t(x - 1), y0, int32_t(x - 1), B);
  }
  qdMakeLine(ge, grid, x0, y0 - 1, R, y0 - 1);
  qdMakeLine(ge, grid, x0, B, R, B);
  qdMakeLine(ge, grid, x0 - 1, y0, x0 - 1, B);
  qdMakeLine(ge, grid, R, y0, R, B);
  resizeGroup(ge, grid);
  calcExtents(ge, grid);
  tAddToGroup(ge, table, grid, -1);
}

// Expects an array of rows and layout, where layout[0] is an array starting with the title flag
// and layout[1] is the array of columns. Malformed input returns 1 before anything is created.
int ge_paste_qd(GE* ge, int centre, KelData value) {
  if (!KvIsArray(value) || KvArraySize(value) < 2) return 1;
  const KelData rows = elementOf(value, 0), layout = elementOf(value, 1);
  if (!KvIsArray(rows) || !KvIsArray(layout)) return 1;
  const KelData columns = elementOf(layout, 1);
  if (!KvIsArray(columns) || KvArraySize(columns) < 1) return 1;
  const bool title = intOf(elementOf(layout, 0), 0, 0) != 0;
  const int n = KvArraySize(columns);
  std::vector<Column> cols(static_cast<size_t>(n));
  std::vector<int32_t> w(static_cast<size_t>(n));
  int64_t total = 0;
  int32_t h = 0;
  for (int i = 0; i < n; i++) {
    Column& c = cols[size_t(i)];
    const KelData d = elementOf(columns, i);
    if (KvIsArray(d)) {
      if (const KelData t = elementOf(d, 0); KvIsString(t)) c.title = KvStrPtrFromDataPtr(t);
      int32_t px = intOf(d, 1, 1000), unused = 0;
      conv_i_p32(2, &px, &unused);
      c.data = fontOf(elementOf(d, 3));
      c.head = fontOf(elementOf(d, 4));
      // Sizes beyond any font keep the sums in range.
      c.data.size = std::clamp(c.data.size, 1, 10000);
      c.head.size = std::clamp(c.head.size, 1, 10000);
      // The data font adds to the width: size 18 adds 250 units (18 * 1000 / 72).
      c.width = int32_t(std::clamp<int64_t>(int64_t(px) + c.data.size * 1000 / 72, 1, 128000));
    }
    // A column without a descriptor is 1000 units wide in the default data font.
    w[size_t(i)] = c.width;
    // The largest data font sets one height for all rows, the title row included; size 18 gives
    // 500. Title fonts have no say in it.
    h = std::max(h, c.data.size * 2000 / 72);
    total += c.width;
  }
  int32_t x0 = ge->viewX, y0 = ge->viewY;
  // Centring applies to x; the top edge lies at the centre's y and the rows run down from there.
  if (centre) {
    int cx = 0, cy = 0;
    geGetCenter(ge, &cx, &cy);
    x0 = int32_t(cx - total / 2);
    y0 = cy;
  }
  thing* table = newGroup(ge);
  if (!table) return 1;
  int32_t y = y0;
  if (title) {
    int64_t x = x0;
    for (int i = 0; i < n; i++) {
      const Column& c = cols[size_t(i)];
      if (!c.title.empty()) qdMakeText(ge, table, cellAttr(ge, c.head), c.title, int32_t(x), y, w[size_t(i)]);
      // Advances past an untitled column too, keeping later titles above their own cells.
      x += w[size_t(i)];
    }
    y += h;
  }
  const int rowCount = KvArraySize(rows);
  for (int r = 0; r < rowCount; r++) {
    const KelData row = elementOf(rows, r);
    if (!KvIsArray(row)) continue;
    // Cells beyond the described columns have no width or font and are dropped; a short row leaves
    // its last columns blank.
    const int m = std::min(KvArraySize(row), n);
    int64_t x = x0;
    for (int i = 0; i < m; i++) {
      if (const KelData cell = elementOf(row, i); KvIsString(cell))
        qdMakeText(ge, table, cellAttr(ge, cols[size_t(i)].data), KvStrPtrFromDataPtr(cell), int32_t(x), y,
                   w[size_t(i)]);
      x += w[size_t(i)];
    }
    y += h;
  }
  qdMakeBorder(ge, table, title, rowCount, n, x0, y0, w, h);
  resizeGroup(ge, table);
  calcExtents(ge, table);
  tAddToPaintList(ge, table, -1, 0);
  addThingToUndoList(ge, 1, nullptr);
  // Without a shell nothing is drawn, but the table is still added and marked.
  if (ge->shell) setSHOWN(ge, table);
  if (ge->shell) doPicture(ge, 0);
  markPart(ge, table, 1, 1);
  return 0;
}
