// Formulas that Excel stores once for many cells: shared formulas, array formulas and
// data tables. The cell's FORMULA record holds only the anchor's position; the
// formula follows the anchor in its own record, which is read ahead here and the
// stream put back, so that the record loop meets it again. A block already seen is
// referred to by its id. A record that is missing or cut short is reported and the
// cell falls back to its value.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "lotstack.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"

namespace {

void readError() { FATAL_ERROR(0, "Error reading file."); }

}  // namespace

int XlsNextRecord(XlsFilterState* st, std::vector<unsigned char>* body) {
  uint16_t length = 0;
  const int type = ReadRecHeader_5(st->stream, &length, nullptr, st);
  if (type == -1) return -1;
  const int reduced = XlsReduceRecord(type & 0xFFFF);
  body->assign(length, 0);
  if (length && ReadOle_NR(st->stream, length, body->data()) != int(length)) return -1;
  return reduced;
}

namespace {

// The tokens of a record body from the offset of their length word; false when the
// body does not hold them.
bool tokensAt(const std::vector<unsigned char>& body, size_t lengthAt, std::vector<unsigned char>* tokens) {
  try {
    const KvByteReader r(body.data(), body.size());
    const size_t n = r.le16At(lengthAt);
    const unsigned char* p = r.bytesAt(lengthAt + 2, n);
    tokens->assign(p, p + n);
    return true;
  } catch (const KvByteError&) {
    return false;
  }
}

int walk(const std::vector<unsigned char>& tokens, int row, int column, XlsFilterState* st) {
  return XlsParseExpression(tokens.data(), int(tokens.size()), row, column, 1, 0, nullptr, nullptr, st);
}

// The tokens of an ARRAY record: the formula computes element by element.
int walkArray(const std::vector<unsigned char>& tokens, int row, int column, XlsFilterState* st) {
  st->inArrayFormula = true;
  const int result = walk(tokens, row, column, st);
  st->inArrayFormula = false;
  return result;
}

// The range at the start of a body that holds at least six bytes.
void setRange(RangeRecord* range, const std::vector<unsigned char>& body) {
  KvByteReader r(body.data(), body.size());
  range->first.row = int16_t(r.le16());
  range->last.row = int16_t(r.le16());
  range->first.col = r.u8();
  range->last.col = r.u8();
}

constexpr int SHRFMLA = 0xBC, ARRAY = 0x21, TABLE = 0x36, STRING = 0x07;

}  // namespace

int XlsGetSharedFormulaId(int row, int column, int sheet, XlsFilterState* st) {
  for (const XlsSharedFormula& f : st->sharedFormulas)
    if (f.row == row && f.column == column && f.sheet == sheet) return f.id;
  return 0;
}

int IsPartOfArrayFormula(int row, int column, int sheet, XlsFilterState* st) {
  for (const XlsArrayFormula& a : st->arrayFormulas)
    if (a.sheet == sheet && row >= a.firstRow && row <= a.lastRow && column >= a.firstColumn &&
        column <= a.lastColumn)
      return 1;
  return 0;
}

int XlsGetTableId(int row, int column, XlsFilterState* st) {
  for (const XlsTableEntry& t : st->tables)
    if (t.row == row && t.column == column) return t.id;
  return 0;
}

int PTG_xl4_exp(const KvByteReader& op, RangeRecord* range, int* arrayFlag, int row, int column,
                XlsFilterState* st) {
  if (!range) return 0;
  if (op.le16At(0) != row || op.u8At(2) != column) return 0;
  if (arrayFlag) *arrayFlag = 1;
  const long at = TellOle(st->stream);
  std::vector<unsigned char> body, tokens;
  const int type = XlsNextRecord(st, &body);
  SeekOle(st->stream, at, 0);
  if (type != ARRAY || body.size() < 6 || !tokensAt(body, 8, &tokens)) {
    readError();
    return 1;
  }
  setRange(range, body);
  return walkArray(tokens, row, column, st);
}

int PTG_xl5_exp(const KvByteReader& op, RangeRecord* range, int* arrayFlag, int row, int column,
                XlsFilterState* st) {
  if (!range) return 0;
  const int anchorRow = op.le16At(0), anchorColumn = op.le16At(2);
  for (const XlsSharedFormula& f : st->sharedFormulas)
    if (f.row == anchorRow && f.column == anchorColumn && f.sheet == st->sheet) {
      const int result = walk(f.tokens, row, column, st);
      if (result) return result;
      st->sharedFormula = 1;
      LotPopopds(1);
      LotPushopd(std::to_string(f.id));
      return 0;
    }
  if (IsPartOfArrayFormula(anchorRow, anchorColumn, st->sheet, st)) {
    st->arrayKind = 1;
    return 0;
  }
  const long at = TellOle(st->stream);
  std::vector<unsigned char> body, tokens;
  int type = XlsNextRecord(st, &body);
  if (type == STRING || type == TABLE) type = XlsNextRecord(st, &body);
  if (type == SHRFMLA) {
    SeekOle(st->stream, at, 0);
    if (body.size() < 6 || !tokensAt(body, 8, &tokens)) {
      readError();
      return 1;
    }
    st->sharedFormulas.push_back({anchorRow, anchorColumn, st->sheet, ++st->formulaId, tokens});
    return walk(tokens, row, column, st);
  }
  if (type != ARRAY || body.size() < 6 || !tokensAt(body, 12, &tokens)) {
    SeekOle(st->stream, at, 0);
    readError();
    return 1;
  }
  if (arrayFlag) *arrayFlag = 1;
  setRange(range, body);
  if (range->first.row == range->last.row && range->first.col == range->last.col) {
    // One cell is an array formula all the same: its ranges are taken cell by cell
    // (SUM(C1:C3*E1:E3) is no plain formula's sum). No other cell refers to it, and
    // the ARRAY record is passed over.
    return walkArray(tokens, row, column, st);
  }
  SeekOle(st->stream, at, 0);
  st->arrayFormulas.push_back({range->first.col, range->first.row, range->last.col, range->last.row, st->sheet});
  st->arrayKind = 3;
  return walkArray(tokens, row, column, st);
}

int PTGtbl(const KvByteReader& op, int, int, XlsFilterState* st) {
  const int anchorRow = op.le16At(0), anchorColumn = op.le16At(2);
  if (const int id = XlsGetTableId(anchorRow, anchorColumn, st)) {
    st->tableFlag = 1;
    st->sharedFormula = 1;
    if (LotStackDepth()) LotPopopds(1);
    LotPushopd(std::to_string(id));
    return 0;
  }
  const long at = TellOle(st->stream);
  std::vector<unsigned char> body;
  const int type = XlsNextRecord(st, &body);
  SeekOle(st->stream, at, 0);
  if (type == -1) readError();
  if (type != TABLE || body.size() < 16) return 1;
  st->tableFlag = 1;
  const int id = ++st->formulaId;
  st->tables.push_back({anchorRow, anchorColumn, id});
  const KvByteReader t(body.data(), body.size());
  const int r = t.le16At(0), c = t.u8At(4), flags = t.le16At(6);
  const int r1 = t.le16At(8), c1 = t.le16At(10), r2 = t.le16At(12), c2 = t.le16At(14);
  auto cell = [st](int column, bool colAbs, int row, bool rowAbs) {
    char text[48];
    Cellrepr(st->sheet, 0, column, colAbs, row, rowAbs, text, ':');
    return std::string(text);
  };
  std::string text = "Predict(";
  if (flags & 0x08)
    text += cell(c - 1, true, r - 1, true) + "," + cell(c2, true, r2, true) + "," + cell(c - 1, true, r, false) +
            "," + cell(c1, true, r1, true) + "," + cell(c, false, r - 1, true);
  else if (flags & 0x04)
    text += cell(c - 1, true, r, false) + "," + cell(c1, true, r1, true) + "," + cell(c, false, r - 1, true);
  else
    text += cell(c, false, r - 1, true) + "," + cell(c1, true, r1, true) + "," + cell(c - 1, true, r, false);
  LotPushopd(text + ")");
  return 0;
}

std::string XLSGetFormulaString(XlsFilterState* st) {
  const long at = TellOle(st->stream);
  std::vector<unsigned char> body;
  int type = XlsNextRecord(st, &body);
  if (type == ARRAY || type == SHRFMLA || type == TABLE) type = XlsNextRecord(st, &body);
  SeekOle(st->stream, at, 0);
  if (type == -1) {
    readError();
    return "";
  }
  if (type != STRING) return "";
  if (st->biff8) {
    size_t used = 0;
    return xls_8_decode_unicode(body.data(), body.size(), &used, st);
  }
  if (body.size() < 2) return "";
  KvByteReader r(body.data(), body.size());
  const size_t claimed = r.le16();
  const size_t n = std::min(claimed, r.remaining());
  return std::string(reinterpret_cast<const char*>(r.bytes(n)), n);
}
