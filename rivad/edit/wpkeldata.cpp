// Macro tables and query data as beads: rows of cells whose widths come from the
// column description in display pixels (1333 mils without one), heading rows,
// cell formats decoded from attribute arrays, and the host's query macro run on
// a temporary data file, owner-only and removed on every path.
#include "wpkeldata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvdatafile.h"
#include "kvtaskmem.h"
#include "ofruntime.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpinset.h"
#include "wpinsetval.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wpobject.h"
#include "wppaste.h"
#include "wpstyle.h"
#include "xlt.h"

namespace {

// A cell's format decoded from its attribute array.
struct CellFormat {
  WpTextAttrs text{};
  // Tells which values in text were really given; the rest are defaults that must not count as
  // formatting.
  uint32_t textMask = 0;
  uint16_t paraFlags = 0;
  uint32_t paraMask = 0;
};

CellFormat decodeFormat(WPX* wp, KelData attrs) {
  CellFormat f;
  if (!KvIsArray(attrs)) return f;
  const int n = KvArraySize(attrs);
  // Positions past the end read as null, so a short attribute array simply leaves the later
  // settings undecided.
  auto at = [&](int k) { return k < n ? KvArrayElement(attrs, k) : KV_NULL; };
  if (KvIsNumber(at(0))) {
    // Indexed by the macro's code, with slot 0 unused. Centre (2) is stored as 16 and right (3) as
    // 8, so the codes cannot just be shifted.
    static constexpr uint16_t kJustify[] = {0, 0u << 3, 2u << 3, 1u << 3};  // left, centre, right
    const int a = KvIntFromDataPtr(at(0));
    if (a >= 1 && a <= 3) f.paraFlags = kJustify[a], f.paraMask |= WP_PM_JUSTIFY;
  }
  if (KvIsString(at(1)) && *KvStrPtrFromDataPtr(at(1)))
    f.text.face = WpFontName(wp, KvStrPtrFromDataPtr(at(1))), f.textMask |= WP_TM_FACE;
  if (KvIsNumber(at(2)) && KvIntFromDataPtr(at(2)) != 0)
    f.text.size = int16_t(KvIntFromDataPtr(at(2))), f.textMask |= WP_TM_SIZE;
  // A given false still sets the mask bit, which makes the cell explicitly not bold; null leaves
  // boldness to the style.
  if (n > 3 && !KvIsNullWord(at(3))) {
    if (KvBoolFromDataPtr(at(3))) f.text.textFlags |= WP_TF_BOLD;
    f.textMask |= WP_TM_BOLD;
  }
  if (n > 4 && !KvIsNullWord(at(4))) {
    if (KvBoolFromDataPtr(at(4))) f.text.textFlags |= WP_TF_ITALIC;
    f.textMask |= WP_TM_ITALIC;
  }
  if (KvIsNumber(at(5))) {
    const int u = KvIntFromDataPtr(at(5));
    // Codes 1 to 3 become 0 to 2 at bit 6, so 3 is stored as 128. Code 1 stores 0 but sets the
    // mask, meaning explicitly no underline.
    if (u >= 1 && u <= 3) f.text.textFlags = uint16_t(f.text.textFlags | (u - 1) << 6), f.textMask |= WP_TM_UNDERLINE;
  }
  return f;
}

void applyText(WpTextGroup& g, const CellFormat& f) {
  // Without any given setting the group keeps its allocated values. Otherwise all values are
  // replaced at once, and the mask marks the ones that matter.
  if (!f.textMask) return;
  g.v = f.text;
  g.textMask = uint16_t(g.textMask | f.textMask);
}

struct Column {
  int32_t width = 1333;
  KelData attrs = KV_NULL;
  KelData heading = KV_NULL;
  // Set when the column description has more than four elements, whatever the fifth one holds.
  // Otherwise the heading cell ignores the column's format.
  bool formatHeading = false;
};

// One cell: its text (when not empty), its paragraph and its CELL_END.
void cellFromKEL(WPX* wp, std::vector<EdBead*>& out, KelData value, const Column& c, bool useFormat,
                 const char* style, bool last) {
  const CellFormat f = useFormat ? decodeFormat(wp, c.attrs) : CellFormat{};
  const char* text = KvCanBeString(value) ? KvStrFromDataPtr(value) : "";
  if (text && *text) {
    EdTextBead* t = EDBeadAllocMbText(wp, text);
    t->flags |= ED_IN_TABLE;
    applyText(t->attrs->text, f);
    out.push_back(t);
  }
  // Made even for an empty cell, so each cell has a paragraph before its CELL_END.
  auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  p->flags |= ED_IN_TABLE;
  applyText(p->attrs->text, f);
  if (f.paraMask) {
    // The old justification bits are cleared first, since left is stored as 0 and could not
    // replace another value by OR alone.
    p->attrs->para.v.paraFlags = uint16_t((p->attrs->para.v.paraFlags & ~WP_PF_JUSTIFY) | f.paraFlags);
    p->attrs->para.paraMask |= f.paraMask;
  }
  if (style) p->attrs->styleName = style;
  out.push_back(p);
  auto* e = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
  e->flags |= ED_IN_TABLE;
  e->attrs->width = c.width;
  e->attrs->leftCellMargin = e->attrs->rightCellMargin = e->attrs->topCellMargin = 40;
  e->attrs->bottomCellMargin = 50;
  if (last) e->cellFlags |= ED_CELL_LASTINROW;
  out.push_back(e);
}

EdRowStartBead* rowStart(WPX* wp, bool heading) {
  auto* r = static_cast<EdRowStartBead*>(EDBeadAlloc(wp, ED_ROW_START));
  r->heading = heading ? 1 : 0;
  r->heightMode = r->height = 0;
  return r;
}

// Column widths in display pixels become mils at the screen's scale.
int32_t milsOf(int32_t pixels) {
  // The product is formed in 64 bits, as large pixel counts times 4000 would overflow 32.
  const int64_t num = int64_t(pixels) * 4000;
  // Fractions round up: 100 pixels give 400000 / 300 = 1333 with a remainder, so 1334, while 30
  // pixels give exactly 400.
  return int32_t(num / 300 + (num % 300 ? 1 : 0));
}

std::vector<EdBead*> tableBeads(WPX* wp, KelData table) {
  std::vector<EdBead*> out;
  if (!KvIsArray(table) || KvArraySize(table) < 1) return out;
  // Element 0 holds the rows and the optional element 1 the description: its flags first, then its
  // columns.
  KelData rows = KvArrayElement(table, 0);
  KelData desc = KvArraySize(table) > 1 ? KvArrayElement(table, 1) : KV_NULL;
  std::vector<Column> columns;
  bool heading = false;
  if (KvIsArray(desc)) {
    KelData flags = KvArraySize(desc) > 0 ? KvArrayElement(desc, 0) : KV_NULL;
    heading = KvIsArray(flags) && KvArraySize(flags) > 0 && KvBoolFromArray(flags, 0);
    KelData cols = KvArraySize(desc) > 1 ? KvArrayElement(desc, 1) : KV_NULL;
    for (int k = 0; KvIsArray(cols) && k < KvArraySize(cols); ++k) {
      KelData c = KvArrayElement(cols, k);
      Column col;
      if (KvIsArray(c)) {
        const int n = KvArraySize(c);
        col.heading = n > 0 ? KvArrayElement(c, 0) : KV_NULL;
        // A missing or non-numeric width keeps the default of the Column.
        if (n > 1 && KvIsNumber(KvArrayElement(c, 1))) col.width = milsOf(KvIntFromArray(c, 1));
        col.attrs = n > 3 ? KvArrayElement(c, 3) : KV_NULL;
        col.formatHeading = n > 4;
      }
      columns.push_back(col);
    }
  }
  const char* cellStyle = nullptr;
  // The cell style is applied just when the document has it; otherwise cellStyle stays null and
  // the paragraphs keep their allocated style.
  if (const char* name = XLT2("Style name", "Cell"); EdSeeIfStyleExists(wp, name)) cellStyle = WpStyleName(wp, name);
  // Cells beyond the described columns reuse the last one: with two columns, the fourth cell takes
  // columns[1]. With no description each cell gets a default Column.
  auto column = [&](int k) { return columns.empty() ? Column{} : columns[size_t(std::min<int>(k, int(columns.size()) - 1))]; };
  if (heading && !columns.empty()) {
    out.push_back(rowStart(wp, true));
    for (size_t k = 0; k < columns.size(); ++k)
      cellFromKEL(wp, out, columns[k].heading, columns[k], columns[k].formatHeading, cellStyle, k + 1 == columns.size());
  }
  for (int r = 0; KvIsArray(rows) && r < KvArraySize(rows); ++r) {
    KelData row = KvArrayElement(rows, r);
    // A row without cells is skipped, because its ROW_START would have no last cell to close it.
    if (!KvIsArray(row) || KvArraySize(row) == 0) continue;
    out.push_back(rowStart(wp, false));
    const int n = KvArraySize(row);
    for (int k = 0; k < n; ++k) cellFromKEL(wp, out, KvArrayElement(row, k), column(k), true, cellStyle, k + 1 == n);
  }
  return out;
}

// The content framed as paste material and pasted; the material is freed.
void pasteContent(WPX* wp, std::vector<EdBead*>& content) {
  if (content.empty()) return;
  // Slot 0 is a null placeholder, so the beads count from 1 as they do in the document. The
  // content must lie between FLOW_START and FLOW_END, with copies of the document's first and last
  // beads around it.
  std::vector<EdBead*> m{nullptr, edCopyBead(wp, wp->beads[1]), EDBeadAlloc(wp, ED_STYLE_START),
                         EDBeadAlloc(wp, ED_STYLE_END), EDBeadAlloc(wp, ED_FLOW_START)};
  m.insert(m.end(), content.begin(), content.end());
  m.push_back(EDBeadAlloc(wp, ED_FLOW_END));
  m.push_back(edCopyBead(wp, wp->beads[wp->numBeads - 1]));
  WpDoPaste(wp, m.data(), int(m.size()));
  // This frees the content beads too, so the caller's vector holds dead pointers afterwards and
  // must not be used again.
  for (size_t i = 1; i < m.size(); ++i) EdFreeBead(wp, m[i]);
}

}  // namespace

EdBead** WpBeadsFromKELTable(WPX* wp, KelData table) {
  std::vector<EdBead*> beads = tableBeads(wp, table);
  return WpValueList(wp, beads.data(), int(beads.size()));
}

void WpPasteKELTable(WPX* wp, KelData table) {
  if (!KvIsArray(table)) return;
  std::vector<EdBead*> beads = tableBeads(wp, table);
  pasteContent(wp, beads);
}

int WpRunQuery(WPX* wp, KelData query, bool fromDocument, KelData* table) {
  *table = KV_NULL;
  static const char* const kMacro = "dbase_get_data_from_file@";
  // Queries that come from document content need the hook's consent, and with no hook installed
  // they are refused. The test comes before any file is made.
  if (fromDocument && (!WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(kMacro)))
    return WP_FLD_ERR_FORBIDDEN;
  // Must outlive the macro call, which reads the file by its path.
  WpTempPath temp;
  if (const int code = WpNewTempFile("wp", "qry", &temp.path)) return code;
  char* text = nullptr;
  int length = 0;
  // text points into the writer's buffer, so the file is written before KelDestroyDataBuf releases
  // it.
  KelWriteDataToBuf(query, &text, &length);
  FILE* f = std::fopen(temp.path.c_str(), "wb");
  const bool written = f && std::fwrite(text, 1, size_t(length), f) == size_t(length);
  if (f && std::fclose(f) != 0) return 10252 + 5;
  KelDestroyDataBuf();
  if (!written) return 10252 + 5;
  KelData args[2] = {KvMakeStrData(int(temp.path.size()), temp.path.c_str()), KvMakeIntData(0)};
  KelData result = KV_NULL;
  XmPutHourglass();
  int status = WpCallMacroByName(wp, kMacro, args, 2, &result);
  for (KelData a : args) KvFreeData(a);
  // A failed call has no usable code of its own and becomes the general error. Other codes are cut
  // to their low 16 bits, so 0x10003 is reported as 3.
  if (status < 0) status = WP_FLD_ERR_CANNOT;
  status &= 0xFFFF;
  if (status != 0) {
    // On failure the result may carry a message and its context; they are passed on before the
    // result is freed.
    if (KvIsArray(result) && KvArraySize(result) >= 2) {
      WpSetErrorBuffer(wp->errorText, KvStrPtrFromArray(result, 0));
      WpSetErrorBuffer(wp->errorContext, KvStrPtrFromArray(result, 1));
    }
    KvFreeData(result);
    return status;
  }
  *table = result;
  return 0;
}

int WpPasteQueryData(WPX* wp, KelData query) {
  KelData table;
  // Runs as a direct request, so the hook is not asked. The query remains the caller's, unlike in
  // queryValue.
  if (const int status = WpRunQuery(wp, query, false, &table)) return status;
  WpPasteKELTable(wp, table);
  KvFreeData(table);
  return 0;
}

namespace {

int queryValue(WPX* wp, KelData query, EdBead*** list) {
  KelData table;
  const int status = WpRunQuery(wp, query, true, &table);
  // queryValue owns the query and frees it before looking at the status, so success and failure
  // both release it.
  KvFreeData(query);
  if (status) return status;
  *list = WpBeadsFromKELTable(wp, table);
  KvFreeData(table);
  // The value -1 reports a list built from query data. Positive codes are errors, for which the
  // list is left unset.
  return -1;
}

}  // namespace

int WpBeadsFromQueryDoc(WPX* wp, const char* path, EdBead*** list) {
  KelData query = KvReadKelFile(path);
  if (!query) {
    WpSetErrorBuffer(wp->errorContext, path);
    return WP_QUERY_ERR_UNREADABLE;
  }
  return queryValue(wp, query, list);
}

int WpBeadsFromQueryObject(WPX* wp, int object, int fieldStart, EdBead*** list) {
  const auto* o = WpBead<EdObjectBead>(wp, object);
  if (o->dataLen == 0) {
    // An object without data shows a default bitmap in place of a table, and returns 0 to tell
    // this from a real result.
    EdBead* one[1] = {WpAllocDefaultObjectBitmapBead(wp, fieldStart, 211)};
    *list = WpValueList(wp, one, 1);
    return 0;
  }
  // The stored bytes are copied into a string to gain a terminating zero, since the reader is
  // given no length.
  std::string text(reinterpret_cast<const char*>(EdBeadData(const_cast<EdObjectBead*>(o))), o->dataLen);
  KelData query = KvReadKelDatumFromBuf(text.data());
  if (!query) return WP_QUERY_ERR_UNREADABLE;
  return queryValue(wp, query, list);
}
