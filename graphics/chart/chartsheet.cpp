/*
 * Addresses a chart's data sheet by text and keeps its named parts. A read request enters at
 * bgParseRange, which picks the heading, legend or cell reader by the request's first element; the
 * cell reader gets its area from parseSheetArea. Parts are trees of text leaves held by the sheet:
 * bgSetPartInfo builds or merges them from a macro value, bgComposeDataElements turns them back
 * into one, and bgGetGroupName parses their leaves anew to find the parts lying on given rows.
 */
#include "chartsheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gedoc.h"
#include "xlt.h"

namespace {

// Each corner of a range text holds at most this many characters.
constexpr size_t kCornerChars = 11;
// Texts copied into a part or compared as names stop here.
constexpr size_t kPartTextChars = 1024;


const char* safe(const char* s) { return s ? s : ""; }

char** columnHeadings(const Chart* c) { return sheetTopHeadings(c, c->sheet); }
char** rowHeadings(const Chart* c) { return sheetSideHeadings(c, c->sheet); }

// Exact, case-sensitive search in which the first match wins. A null sheet or name finds nothing,
// and `at` is written only on a hit.
DataSheetPart* findPart(const DataSheet* s, const char* name, int* at) {
  for (int i = 0; s && s->parts && name && i < s->partCount; i++)
    if (s->parts[i] && s->parts[i]->name && std::strcmp(s->parts[i]->name, name) == 0) {
      if (at) *at = i;
      return s->parts[i];
    }
  return nullptr;
}

PartElement* newElement(GE* ge) {
  auto* e = static_cast<PartElement*>(gloc(ge, sizeof(PartElement)));
  if (e) *e = PartElement{};
  return e;
}

// A leaf holding a copy of the value's text.
void makeLeaf(GE* ge, PartElement* e, KelData value) {
  // The old pointers are overwritten, not freed, so an element in use must pass through bgFreeItem
  // first.
  e->isList = 0;
  e->count = 1;
  e->items = nullptr;
  e->text = ch_copy_text(ge, KvCanBeString(value) ? KvStrPtrFromDataPtr(value) : "", kPartTextChars);
}

bool rowHasValue(KelData row, int from, int to) {
  for (int j = from; j < to && j < KvArraySize(row); j++)
    if (!KvIsNullWord(KvArrayElement(row, j))) return true;
  return false;
}

}  // namespace

// Reads letters, then digits, in one pass and fills `out` even for a refused text. "AB12" gives
// column 27 and row 11.
int parseCell(GE*, const DataSheet*, const char* text, SheetArea* out) {
  const char* p = safe(text);
  int letters = 0, column = 0;
  bool valid = true;
  for (; std::isalpha(static_cast<unsigned char>(*p)); p++) {
    const int ch = std::toupper(static_cast<unsigned char>(*p));
    if (ch < 'A' || ch > 'Z') continue;
    if (letters == 2) {
      valid = false, column = 0;
      break;
    }
    // The + 1 makes two-letter columns follow the one-letter ones: Z is 25, AA is (0 + 1) * 26 + 0
    // = 26.
    column = letters == 0 ? ch - 'A' : (column + 1) * 26 + (ch - 'A');
    letters++;
  }
  int row = -1;
  if (valid) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) valid = false;
    long n = 0;
    bool digits = false;
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
      digits = true;
      // Digits past this bound are read but not added, so n stays below 1000000000 and fits an
      // int.
      if (n < 100000000) n = n * 10 + (*p - '0');
    }
    // "B0" passes as valid with row -1; bgParseDataRange turns such an area away by its own bounds
    // test.
    if (digits) row = int(n) - 1;
    if (*p) valid = false;
  }
  if (letters == 0) valid = false;
  *out = {row, column, row, column};
  return valid ? 1 : 0;
}

int parseRange(GE* ge, const DataSheet* sheet, const char* text, SheetArea* out) {
  const char* t = safe(text);
  const char* dot = std::strchr(t, '.');
  if (!dot) return 0;
  // Steps over the second dot without looking at it; parseSheetArea sends only texts that hold
  // "..". A dot at the very end leaves an empty corner, which parseCell refuses.
  const char* rest = dot[1] ? dot + 2 : dot + 1;
  // A longer corner names no cell: cut short it would name another.
  if (size_t(dot - t) > kCornerChars || std::strlen(rest) > kCornerChars) return 0;
  char first[kCornerChars + 1] = {}, second[kCornerChars + 1] = {};
  std::memcpy(first, t, size_t(dot - t));
  std::strcpy(second, rest);
  SheetArea a, b;
  // A single & so that both corners are parsed. "B7..A2" gives rows 1 to 6 and columns 0 to 1.
  const int ok = parseCell(ge, sheet, first, &a) & parseCell(ge, sheet, second, &b);
  if (!ok) return 0;
  *out = {std::min(a.firstRow, b.firstRow), std::min(a.firstColumn, b.firstColumn), std::max(a.firstRow, b.firstRow),
          std::max(a.firstColumn, b.firstColumn)};
  return 1;
}

int parseSheetArea(GE* ge, const DataSheet* sheet, const char* text, SheetArea* out) {
  return std::strstr(safe(text), "..") ? parseRange(ge, sheet, text, out) : parseCell(ge, sheet, text, out);
}

void bgParseRange(GE* ge, Chart* c, int, int textMode, KelData request, KelData* out) {
  *out = 0;
  // The three readers use `c->sheet` without a test, so this one must stand before them.
  if (!KvIsArray(request) || !c->sheet) return;
  const KelData first = KvArrayElement(request, 0);
  if (!KvIsString(first)) return;
  const char* text = KvStrPtrFromDataPtr(first);
  if (std::strcmp(text, XLT("Category Range")) == 0 || std::strcmp(text, XLT("X-Values")) == 0)
    *out = bgParseCatRange(ge, c, textMode);
  else if (std::strstr(text, XLT("Legend")))
    *out = bgParseLegRange(ge, c, text);
  else
    *out = bgParseDataRange(ge, c, textMode, text);
}

KelData bgParseCatRange(GE*, Chart* c, int textMode) {
  const DataSheet* s = c->sheet;
  KelData out = KvMakeArray(s->columnCount);
  char** headings = columnHeadings(c);
  for (int j = 0; j < s->columnCount; j++) {
    const char* h = headings ? safe(headings[j]) : "";
    out = textMode == 1 ? KvAddStrToArray(out, j, h) : KvAddIntToArray(out, j, int(std::strtol(h, nullptr, 10)));
  }
  return out;
}

KelData bgParseLegRange(GE*, Chart* c, const char* text) {
  const char* p = safe(text);
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) p++;
  if (!*p) return 0;
  long n = 0;
  // Adding stops once n exceeds the row count, so a long run of digits cannot overflow and still
  // fails the test below.
  for (; std::isdigit(static_cast<unsigned char>(*p)); p++)
    if (n <= c->sheet->rowCount) n = n * 10 + (*p - '0');
  char** headings = rowHeadings(c);
  if (n < 1 || n > c->sheet->rowCount || !headings) return 0;
  return KvMakeStrData(-1, safe(headings[n - 1]));
}

KelData bgParseDataRange(GE* ge, Chart* c, int textMode, const char* text) {
  const DataSheet* s = c->sheet;
  SheetArea a{};
  if (!parseSheetArea(ge, s, text, &a)) return 0;
  if (a.lastColumn > s->columnCount - 1 || a.lastRow > s->rowCount - 1 || a.firstRow < 0 || a.firstColumn < 0 ||
      !s->cells) {
    KelData one = KvMakeArray(1);
    return KvAddStrToArray(one, 0, "");
  }
  const int n = std::abs(a.lastColumn - a.firstColumn) + 1;
  KelData out = KvMakeArray(n);
  // Only the top row of the area is read: "B2..D9" gives three entries, from columns 1 to 3 of row
  // 1.
  const DataSheetCell* const* row = s->cells[a.firstRow];
  for (int k = 0; row && k < n; k++) {
    // A missing cell, or one of another type, leaves its entry as KvMakeArray made it, so later
    // values keep their column.
    const DataSheetCell* cell = row[a.firstColumn + k];
    if (!cell) continue;
    if (cell->type == 1)
      out = KvAddStrToArray(out, k, textMode == 1 ? safe(cell->text) : "");
    else if (cell->type == 2)
      out = KvAddFloatToArray(out, k, cell->number);
  }
  return out;
}

// Walks the tree recursively; children keep their positions, so a missing one leaves a gap in the
// array. An empty list comes back as null, not as an empty array.
KelData bgComposeDataElements(GE* ge, const PartElement* e) {
  if (!e) return 0;
  if (!e->isList) return e->text ? KvMakeStrData(-1, e->text) : 0;
  if (e->count <= 0) return 0;
  KelData out = KvMakeArray(e->count);
  for (int j = 0; j < e->count; j++)
    if (e->items && e->items[j]) {
      const KelData child = bgComposeDataElements(ge, e->items[j]);
      if (!KvIsNullWord(child)) out = KvAddDataToArray(out, j, child);
    }
  return out;
}

void bgGetPartInfo(GE* ge, Chart* c, int, const char* name, KelData* out) {
  *out = 0;
  if (const DataSheetPart* part = findPart(c->sheet, name, nullptr)) *out = bgComposeDataElements(ge, &part->element);
}

void bgExtractDataElements(GE* ge, PartElement* e, KelData value) {
  if (!KvIsArray(value)) {
    makeLeaf(ge, e, value);
    return;
  }
  const int n = KvArraySize(value);
  e->isList = 1;
  e->count = n;
  e->text = nullptr;
  e->items = n > 0 ? static_cast<PartElement**>(gloc(ge, sizeof(PartElement*) * size_t(n))) : nullptr;
  if (!e->items) e->count = 0;
  for (int i = 0; i < e->count; i++) {
    const KelData v = KvArrayElement(value, i);
    e->items[i] = KvIsNullWord(v) ? nullptr : newElement(ge);
    if (e->items[i]) bgExtractDataElements(ge, e->items[i], v);
  }
}

// Merges instead of replacing: null entries of the value and stored entries past its end stay.
// ("A1", "B1", "C1") updated with (null, "D1") becomes ("A1", "D1", "C1"). A value that is no
// array replaces the whole tree.
void bgCopydataElements(GE* ge, PartElement* e, KelData value) {
  if (!KvIsArray(value)) {
    bgFreeItem(ge, e);
    makeLeaf(ge, e, value);
    return;
  }
  const int n = KvArraySize(value);
  if (!e->isList) {
    // A leaf carries count 1 and no items, so the growing below depends on bgFreeItem clearing the
    // count.
    bgFreeItem(ge, e);
    e->isList = 1;
  }
  const int count = std::max(n, e->count);
  if (count > e->count) {
    auto* grown = static_cast<PartElement**>(regloc(ge, e->items, sizeof(PartElement*) * size_t(count)));
    if (!grown) return;
    // The loop below takes a null slot to mean that an element must be made, so new slots are
    // nulled before the count covers them.
    for (int i = e->count; i < count; i++) grown[i] = nullptr;
    e->items = grown;
    e->count = count;
  }
  for (int i = 0; i < n; i++) {
    const KelData v = KvArrayElement(value, i);
    if (KvIsNullWord(v)) continue;
    if (!e->items[i]) e->items[i] = newElement(ge);
    if (e->items[i]) bgCopydataElements(ge, e->items[i], v);
  }
}

void bgSetPartInfo(GE* ge, Chart* c, int, const char* name, KelData value) {
  DataSheet* s = c->sheet;
  if (!s || !name) return;
  if (DataSheetPart* part = findPart(s, name, nullptr)) {
    bgCopydataElements(ge, &part->element, value);
    return;
  }
  if (KvIsNullWord(value)) return;
  auto* part = static_cast<DataSheetPart*>(gloc(ge, sizeof(DataSheetPart)));
  if (!part) return;
  *part = DataSheetPart{};
  auto* grown = static_cast<DataSheetPart**>(regloc(ge, s->parts, sizeof(DataSheetPart*) * size_t(s->partCount + 1)));
  if (!grown) {
    gfree(ge, part);
    return;
  }
  s->parts = grown;
  part->name = ch_copy_text(ge, name, kPartTextChars);
  bgExtractDataElements(ge, &part->element, value);
  s->parts[s->partCount++] = part;
}

void bgDestroyPart(GE* ge, Chart* c, const char* name) {
  DataSheet* s = c->sheet;
  int at = -1;
  if (DataSheetPart* part = findPart(s, name, &at)) {
    bgFreePart(ge, part);
    for (int i = at + 1; i < s->partCount; i++) s->parts[i - 1] = s->parts[i];
    s->partCount--;
  }
  for (int i = 0; c->groups && i < c->groupCount; i++) c->groups[i].isNewGroup = 1;
}

int bgEvaluateRange(GE* ge, const DataSheet* s, const PartElement* e, const SheetArea* area) {
  if (!e) return 0;
  if (e->isList) {
    for (int i = 0; e->items && i < e->count; i++)
      if (bgEvaluateRange(ge, s, e->items[i], area)) return 1;
    return 0;
  }
  if (!e->text) return 0;
  SheetArea found{};
  parseSheetArea(ge, s, e->text, &found);
  // Both rows must be equal; overlap is not enough. "B2..D4" matches an area of rows 1 to 3 in
  // whatever columns, but not one of rows 1 to 4.
  return found.firstRow == area->firstRow && found.lastRow == area->lastRow;
}

void bgGetGroupName(GE* ge, const DataSheet* s, const SheetArea* area, KelData* out) {
  KelData names = 0;
  int n = 0;
  for (int i = 0; s && s->parts && i < s->partCount; i++) {
    const DataSheetPart* part = s->parts[i];
    if (!part || !bgEvaluateRange(ge, s, &part->element, area)) continue;
    if (!n) names = KvMakeArray(0);
    names = KvAddStrToArray(names, n++, safe(part->name));
    // A matching part that is a single leaf ends the search; matching lists let it go on and add
    // more names.
    if (!part->element.isList) break;
  }
  if (n) *out = names;
}

void computeRowsAndCols(GE*, KelData table, int* rows, int* columns) {
  const int rowCount = KvIsArray(table) ? KvArraySize(table) : 0;
  int lastColumn = 0;
  // Row 1 bounds the search: with 4 entries there, columns 1 to 4 are tried, and a longer row
  // counts no further.
  const KelData first = rowCount > 1 ? KvArrayElement(table, 1) : 0;
  const int width = KvIsArray(first) ? KvArraySize(first) : 0;
  for (int j = 1; j <= width; j++)
    for (int r = 0; r < rowCount; r++) {
      const KelData row = KvArrayElement(table, r);
      if (KvIsArray(row) && j < KvArraySize(row) && !KvIsNullWord(KvArrayElement(row, j))) {
        lastColumn = j;
        break;
      }
    }
  *columns = lastColumn + 1;
  // Row 0 is left out, so a table with headings alone gives 0 rows. A row whose only value is its
  // heading in column 0 counts.
  int lastRow = 0;
  for (int r = 1; r < rowCount; r++) {
    const KelData row = KvArrayElement(table, r);
    if (KvIsArray(row) && rowHasValue(row, 0, *columns)) lastRow = r;
  }
  *rows = lastRow ? lastRow + 1 : 0;
}

// Inverse of parseCell's column rule, up to "ZZ" at 701; a negative column counts as 0. Column 27
// gives 64 + 1 and 65 + 1, "AB". `out` needs 16 characters.
void computeCell(GE*, int row, int column, char* out) {
  char letters[3] = {};
  if (column < 26)
    letters[0] = char(65 + std::max(column, 0));
  else
    letters[0] = char(64 + column / 26), letters[1] = char(65 + column % 26);
  std::snprintf(out, 16, "%s%d", letters, row);
}

// Corners (2, 1, 5, 4) give "B2..D5": the second column is exclusive, hence the - 1. The memset
// clears the full kRangeTextSize, so `out` must be that large.
int bgGetRangeStr(GE* ge, const int32_t* corners, char* out) {
  std::memset(out, 0, kRangeTextSize);
  char a[16], b[16];
  computeCell(ge, corners[0], corners[1], a);
  computeCell(ge, corners[2], corners[3] - 1, b);
  std::snprintf(out, kRangeTextSize, "%s..%s", a, b);
  return 1;
}

int bgGetCoordinate(GE* ge, const int32_t* corners, int direction, int offset, char* out) {
  std::memset(out, 0, kRangeTextSize);
  if (direction == 1)
    computeCell(ge, corners[0] + 1, corners[1], out);
  else
    computeCell(ge, corners[0], corners[1] + offset, out);
  return 1;
}

thing* bgGetTemplateThingFromId(GE* ge, int identifier) {
  const GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++) {
    const TemplateData* td = gePlaceholder(g->members[i]);
    if (td && td->placeholderKind == 4 && td->value == identifier) return g->members[i];
  }
  return nullptr;
}
