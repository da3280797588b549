// Database record selection: every criteria row after the header is one alternative
// (rows combine with OR), and a record satisfies a row when it meets every non-empty
// criterion of it (cells combine with AND).
#include "dbrows.h"

#include <cstring>
#include <strings.h>
#include <string>

#include "calcvalue.h"
#include "cellput.h"
#include "evaluate.h"
#include "glob.h"
#include "numcmp.h"
#include "objtable.h"
#include "refparse.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssutil.h"
#include "timetext.h"
#include "tokens.h"

namespace {

enum class Op { EQ, NE, LT, GT, LE, GE };
enum class Kind { BLANK, NUMBER, TEXT, GLOB, COMPUTED };

struct Criterion {
  int field;     // offset in the database range
  Op op;
  Kind kind;
  double number;
  std::string text;
  // a computed criterion: the criteria cell, its formula and its position
  uint32_t cell = 0, form = 0;
  Coord at{};
};

bool inside(const Rng& r, int col, int row, int sheet) {
  return col >= r.col1 && col <= r.col2 && row >= r.row1 && row <= r.row2 && sheet >= r.sheet1 &&
         sheet <= r.sheet2;
}

// A formula under a heading that names no field is a computed criterion: it must read
// the database, and a reference outside it must have both its column and its row
// absolute (the relative ones move with the record).
int checkComputed(SSX* ctx, const Rng& db, uint32_t formId, const Coord& at) {
  bool readsDb = false;
  for (int32_t pos = FORM_TOKENS_AT;;) {
    const auto* f = static_cast<const FormObj*>(ObjPtr(ctx, formId));
    if (!f || ObjType(ctx, formId) != SS_TYPE_FORM || pos + 4 > f->size) break;
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    int kind = TokWord(bytes + pos, 0);
    if (kind <= ZTK_PART || kind >= ZTK_KINDS || pos + ZtkSizes[kind] > f->size) break;
    const unsigned char* tok = bytes + pos;
    pos += ZtkSizes[kind];
    if (kind == ZTK_CELL) {
      Coord c;
      CoordFromRef(ctx, &c, tok, &at);
      bool in = inside(db, c.col, c.row, c.sheet);
      bool fixed = TokWord(tok, 5) && TokWord(tok, 6);
      if (!fixed && !in) return DB_COMPUTED_OUTSIDE;
      readsDb = readsDb || in;
    } else if (kind == ZTK_RANGE) {
      Rng r;
      RngFromRef(ctx, &r, tok, &at);
      bool in = inside(db, r.col1, r.row1, r.sheet1) && inside(db, r.col2, r.row2, r.sheet2);
      bool meets = r.col1 <= db.col2 && r.col2 >= db.col1 && r.row1 <= db.row2 && r.row2 >= db.row1;
      bool fixed = TokWord(tok, 5) && TokWord(tok, 6) && TokWord(tok, 11) && TokWord(tok, 12);
      if (!fixed && !in) return DB_COMPUTED_OUTSIDE;
      readsDb = readsDb || meets;
    }
  }
  return readsDb ? 0 : DB_COMPUTED_NO_FIELD;
}

CellValue readCell(SSX* ctx, int col, int row, int sheet) {
  CellValue cv{};
  ssGetCellValue(ctx, ctx->evalCell, col, row, sheet, &cv, 1);
  return cv;
}

bool isEmpty(const CellValue& cv) {
  return (cv.flags & CV_BLANK) || ((cv.flags & CV_TEXT) && (!cv.text || !*cv.text));
}

bool sameText(const char* a, const char* b, int variant) {
  return variant ? strcmpNC(a, b) == 0 : std::strcmp(a, b) == 0;
}

// The field a criteria heading names, scanning the database headings from the left;
// -1 when none. The plain variant stops with DB_FIELD_NOT_TEXT at a heading that is no
// text; the variant passes over such headings.
int fieldOf(SSX* ctx, const Rng& db, const char* name, int variant, int* error) {
  for (int c = db.col1; c <= db.col2; ++c) {
    CellValue cv = readCell(ctx, c, db.row1, db.sheet1);
    if (!(cv.flags & CV_TEXT)) {
      if (variant) continue;
      *error = DB_FIELD_NOT_TEXT;
      return -1;
    }
    if (cv.text && sameText(cv.text, name, variant)) return c - db.col1;
  }
  return -1;
}

std::string trimmed(const char* text) {
  std::string s(text);
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Reads a text criterion; 0 or a status. Without an operator the whole text is an
// equality with a text (wildcards allowed); after an operator the operand is a number,
// a quoted text, a cell reference, a date or a time, or else a text.
int parseCriterion(SSX* ctx, const char* text, int sheet, Criterion* c) {
  std::string t = trimmed(text);
  static const struct {
    const char* text;
    Op op;
  } kOps[] = {{"<=", Op::LE}, {"<>", Op::NE}, {"<", Op::LT}, {">=", Op::GE}, {">", Op::GT}, {"=", Op::EQ}};
  size_t opLength = 0;
  c->op = Op::EQ;
  for (const auto& o : kOps)
    if (t.compare(0, std::strlen(o.text), o.text) == 0) {
      c->op = o.op;
      opLength = std::strlen(o.text);
      break;
    }
  std::string rest = trimmed(t.c_str() + opLength);
  const bool ordering = c->op != Op::EQ && c->op != Op::NE;
  if (rest.empty()) {
    if (ordering) return DB_BAD_BLANK_TEST;
    c->kind = Kind::BLANK;
    return 0;
  }
  auto asText = [&](std::string operand) {
    c->kind = !ordering && hasGlobChars(ctx, operand.c_str()) ? Kind::GLOB : Kind::TEXT;
    c->text = std::move(operand);
    return 0;
  };
  if (opLength == 0) return asText(rest);
  int style = 0, prec = 0;
  double v = 0;
  if (SSParseNum(ctx, 0, rest.c_str(), &style, &prec, &v)) {
    c->kind = Kind::NUMBER;
    c->number = v;
    return 0;
  }
  // A text that began as a number and went wrong: refused, unless it is a date or a
  // time ("1/5/2020" and "10:30" begin as numbers too).
  const bool malformed = style == NUM_STYLE_SCIENTIFIC;
  if (rest[0] == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string::npos) return DB_OPEN_QUOTE;
    c->kind = Kind::TEXT;
    c->text = rest.substr(1, close - 1);
    return 0;
  }
  Rng ref;
  if (ssPrsCell(ctx, rest.c_str(), &ref, sheet)) {
    CellValue rv = readCell(ctx, ref.col1, ref.row1, ref.sheet1);
    if (rv.flags & CV_TEXT) {
      c->kind = Kind::TEXT;
      c->text = rv.text ? rv.text : "";
    } else {
      c->kind = Kind::NUMBER;
      c->number = rv.flags & CV_NUMBER ? rv.value : 0;
    }
    return 0;
  }
  if (GetValidDate(ctx, rest.c_str(), &v, &style) || GetValidTime(ctx, rest.c_str(), &v, &style)) {
    c->kind = Kind::NUMBER;
    c->number = v;
    return 0;
  }
  if (malformed) return 9;
  return asText(rest);
}

bool compareNumbers(double a, double b, Op op) {
  switch (op) {
    case Op::EQ: return dbl_equal(a, b);
    case Op::NE: return !dbl_equal(a, b);
    case Op::LT: return dbl_less(a, b);
    case Op::GT: return dbl_grtr(a, b);
    case Op::LE: return !dbl_grtr(a, b);
    case Op::GE: return !dbl_less(a, b);
  }
  return false;
}

// The computed criterion, written for the first record, evaluated for the record i
// records below it (its relative references moved down by i): a non-zero number
// selects the record; any other result leaves it out.
bool computedSelects(SSX* ctx, const Criterion& c, int i) {
  Coord at{c.at.row + i, c.at.col, c.at.sheet};
  CalcItem item{};
  ssRecalcSubFormula(ctx, c.form, c.cell, &at, 0, &item, 0);
  if (item.kind == CI_STRING && item.str) strfree(ctx, item.str);
  return item.kind == CI_NUMBER && item.value > sSPLBOUND && item.value != 0;
}

bool holds(int order, Op op) {
  switch (op) {
    case Op::EQ: return order == 0;
    case Op::NE: return order != 0;
    case Op::LT: return order < 0;
    case Op::GT: return order > 0;
    case Op::LE: return order <= 0;
    case Op::GE: return order >= 0;
  }
  return false;
}

// A blank field passes <> alone; a field of the other kind than the criterion, or an
// error, fails every operator.
bool satisfies(SSX* ctx, const CellValue& v, const Criterion& c, int variant) {
  const bool empty = isEmpty(v);
  if (c.kind == Kind::BLANK) return (c.op == Op::EQ) == empty;
  if (empty) return c.op == Op::NE;
  if (c.kind == Kind::NUMBER) return (v.flags & CV_NUMBER) && compareNumbers(v.value, c.number, c.op);
  if (!(v.flags & CV_TEXT)) return false;
  const char* text = v.text;
  if (c.op != Op::EQ && c.op != Op::NE) {
    // Ordered without regard to case; the plain variant also with regard to it.
    return holds(strcasecmp(text, c.text.c_str()), c.op) &&
           (variant || holds(std::strcmp(text, c.text.c_str()), c.op));
  }
  bool equal = sameText(text, c.text.c_str(), variant);
  if (!equal && c.kind == Kind::GLOB) {
    GlobMatchRec g{text, c.text.c_str(), variant, 0, 0};
    equal = SSGlobStrCmp(ctx, &g) != 0;
  }
  return c.op == Op::EQ ? equal : !equal;
}

}  // namespace

int IsFieldName(SSX* ctx, const Rng* db, const char* text, int* offset, int variant) {
  for (int c = db->col1; c <= db->col2; ++c) {
    CellValue cv = readCell(ctx, c, db->row1, db->sheet1);
    if (!(cv.flags & CV_TEXT)) {
      if (variant && (cv.flags & CV_BLANK)) continue;
      return 0;
    }
    if (cv.text && std::strcmp(cv.text, text) == 0) {
      *offset = c - db->col1;
      return 1;
    }
  }
  return 0;
}

int VerifyDbRng(SSX* ctx, const Rng* db) {
  if (db->sheet1 != db->sheet2) return 0;
  for (int c = db->col1; c <= db->col2; ++c)
    if (!(readCell(ctx, c, db->row1, db->sheet1).flags & CV_TEXT)) return 0;
  return 1;
}

int GetRowList(SSX* ctx, const Rng* db, const Rng* criteria, std::vector<int32_t>* rows,
               int variant, DbSelection* sel) {
  sel->db = *db;
  sel->records = db->row2 - db->row1;
  sel->error = 0;
  rows->assign(size_t(sel->records > 0 ? sel->records : 0), -1);
  auto failWith = [&](int code) {
    sel->error = code;
    return 0;
  };
  if (sel->records < 1) return failWith(DB_FEW_ROWS);
  if (criteria && criteria->row2 - criteria->row1 < 1) return failWith(DB_FEW_CRIT_ROWS);
  if (criteria && criteria->col2 - criteria->col1 + 1 > DB_MAX_CRIT_COLS) return failWith(DB_WIDE_CRIT);
  if (sel->records > DB_MAX_RECORDS) {
    sel->records = DB_MAX_RECORDS;
    rows->resize(DB_MAX_RECORDS);
  }
  if (!criteria) {
    for (int i = 0; i < sel->records; ++i) (*rows)[size_t(i)] = db->row1 + 1 + i;
    return 1;
  }
  const Rng& cr = *criteria;

  std::vector<int> fields;
  for (int c = cr.col1; c <= cr.col2; ++c) {
    CellValue head = readCell(ctx, c, cr.row1, cr.sheet1);
    if (head.flags & CV_BLANK) return failWith(DB_BLANK_CRIT_NAME);
    if (!(head.flags & CV_TEXT)) return failWith(DB_CRIT_NAME_NOT_TEXT);
    int error = 0;
    fields.push_back(fieldOf(ctx, *db, head.text ? head.text : "", variant, &error));
    if (error) return failWith(error);
  }
  // The criteria of each alternative row; a later row without any adds nothing, an
  // empty first row selects every record.
  std::vector<std::vector<Criterion>> alternatives;
  for (int r = cr.row1 + 1; r <= cr.row2; ++r) {
    std::vector<Criterion> row;
    for (int c = cr.col1; c <= cr.col2; ++c) {
      CellValue cv = readCell(ctx, c, r, cr.sheet1);
      if (isEmpty(cv)) continue;
      const uint32_t id = GetCell(ctx, c, r, cr.sheet1);
      const CellObj* cell = CellPtr(ctx, id);
      const bool formula = cell && cell->kind >= SS_KIND_FORM_NUM && cell->kind <= SS_KIND_FORM_LAST;
      Criterion crit{fields[size_t(c - cr.col1)], Op::EQ, Kind::TEXT, 0, {}};
      if (crit.field < 0) {
        if (!formula) return failWith(DB_NO_SUCH_FIELD);
        crit.kind = Kind::COMPUTED;
        crit.cell = id;
        crit.form = cell->content;
        crit.at = Coord{r, int16_t(c), cr.sheet1};
        if (int st = checkComputed(ctx, *db, crit.form, crit.at)) return failWith(st);
        if (!(cv.flags & CV_NUMBER)) return failWith(DB_COMPUTED_NOT_NUMBER);
      } else if (cv.flags & CV_TEXT) {
        int st = parseCriterion(ctx, cv.text ? cv.text : "", cr.sheet1, &crit);
        if (st && formula) {
          // A computed text that is no valid criterion is matched as it stands.
          crit = Criterion{crit.field, Op::EQ, Kind::TEXT, 0, cv.text ? cv.text : ""};
          st = 0;
        }
        if (st) return failWith(st);
      } else if (cv.flags & CV_NUMBER) {
        crit.kind = Kind::NUMBER;
        crit.number = cv.value;
      } else {
        return failWith(DB_NO_SUCH_FIELD);
      }
      row.push_back(std::move(crit));
    }
    if (!row.empty() || alternatives.empty()) alternatives.push_back(std::move(row));
  }
  for (int i = 0; i < sel->records; ++i) {
    int sheetRow = db->row1 + 1 + i;
    for (const auto& alt : alternatives) {
      bool all = true;
      for (const Criterion& c : alt) {
        bool ok = c.kind == Kind::COMPUTED
                      ? computedSelects(ctx, c, i)
                      : satisfies(ctx, readCell(ctx, db->col1 + c.field, sheetRow, db->sheet1), c, variant);
        if (!ok) {
          all = false;
          break;
        }
      }
      if (all) {
        (*rows)[size_t(i)] = sheetRow;
        break;
      }
    }
  }
  return 1;
}
