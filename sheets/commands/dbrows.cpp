// Database record selection: every criteria row after the header is one alternative
// (rows combine with OR), and a record satisfies a row when it meets every non-empty
// criterion of it (cells combine with AND).
#include "dbrows.h"

#include <cstring>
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

// Selects the records of a database range that meet a criteria range. GetRowList checks both
// ranges, turns each criteria row into a list of Criterion values through parseCriterion or
// checkComputed, and only then tests the records one by one with satisfies or computedSelects.
// Cell values are read through readCell, so criteria, headings and records are seen as the same
// CellValue flags. A failure at any stage puts its code in the caller's DbSelection and gives 0.
// The variant argument runs through the whole path and chooses how texts are compared and how
// strictly headings are checked.
enum class Op { EQ, NE, LT, GT, LE, GE };
enum class Kind { BLANK, NUMBER, TEXT, GLOB, COMPUTED };

// A NUMBER criterion uses number, TEXT and GLOB use text, and BLANK needs only op. A COMPUTED one
// has field -1 and is driven by cell, form and at alone.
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

// A formula in the criteria range is a computed criterion: it must read the database,
// and its relative references, which move with the record, must stay inside it.
int checkComputed(SSX* ctx, const Rng& db, uint32_t formId, const Coord& at) {
  bool readsDb = false;
  for (int32_t pos = FORM_TOKENS_AT;;) {
    // The formula object is fetched again on each pass, so no pointer to it is kept across the
    // reference calls below.
    const auto* f = static_cast<const FormObj*>(ObjPtr(ctx, formId));
    if (!f || ObjType(ctx, formId) != SS_TYPE_FORM || pos + 4 > f->size) break;
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    int kind = TokWord(bytes + pos, 0);
    // A kind outside the open interval from ZTK_PART to ZTK_KINDS ends the walk before it can
    // index ZtkSizes, and so does a token that would pass the end of the object.
    if (kind <= ZTK_PART || kind >= ZTK_KINDS || pos + ZtkSizes[kind] > f->size) break;
    const unsigned char* tok = bytes + pos;
    pos += ZtkSizes[kind];
    if (kind == ZTK_CELL) {
      Coord c;
      CoordFromRef(ctx, &c, tok, &at);
      bool in = inside(db, c.col, c.row, c.sheet);
      // A zero in word 6 marks a relative reference, which must lie inside. An absolute one may
      // point elsewhere, for instance at a limit kept beside the database, but then does not count
      // as reading it.
      if (!TokWord(tok, 6) && !in) return DB_COMPUTED_OUTSIDE;
      readsDb = readsDb || in;
    } else if (kind == ZTK_RANGE) {
      Rng r;
      RngFromRef(ctx, &r, tok, &at);
      bool in = inside(db, r.col1, r.row1, r.sheet1) && inside(db, r.col2, r.row2, r.sheet2);
      bool meets = r.col1 <= db.col2 && r.col2 >= db.col1 && r.row1 <= db.row2 && r.row2 >= db.row1;
      // Words 6 and 7 belong to the two corners; one relative corner is enough to require the
      // whole range inside. A fully absolute range need only overlap the database to count as
      // reading it.
      if ((!TokWord(tok, 6) || !TokWord(tok, 7)) && !in) return DB_COMPUTED_OUTSIDE;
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
  // A text of no characters counts as empty, so such a criteria cell sets no condition and such a
  // record cell meets a lone "=".
  return (cv.flags & CV_BLANK) || ((cv.flags & CV_TEXT) && (!cv.text || !*cv.text));
}

bool sameText(const char* a, const char* b, int variant) {
  return variant ? strcmpNC(a, b) == 0 : std::strcmp(a, b) == 0;
}

// The field a criteria header names; -1 when none.
int fieldOf(SSX* ctx, const Rng& db, const char* name, int variant) {
  for (int c = db.col1; c <= db.col2; ++c) {
    CellValue cv = readCell(ctx, c, db.row1, db.sheet1);
    // Headings that are not text are passed over, and the first of several equal headings wins.
    // GetRowList treats the -1 as an error only when a non-empty plain criterion stands under that
    // header.
    if ((cv.flags & CV_TEXT) && cv.text && sameText(cv.text, name, variant)) return c - db.col1;
  }
  return -1;
}

std::string trimmed(const char* text) {
  std::string s(text);
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  // Only spaces are removed: for "  ab " a is 2 and b is 3, giving the 2 characters from position
  // 2.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Reads one non-empty criteria cell; 0 or a status.
int parseCriterion(SSX* ctx, const CellValue& cv, int sheet, Criterion* c) {
  c->op = Op::EQ;
  if (cv.flags & CV_NUMBER) {
    c->kind = Kind::NUMBER;
    c->number = cv.value;
    return 0;
  }
  if (!(cv.flags & CV_TEXT)) return DB_NO_SUCH_FIELD;
  const char* t = cv.text;
  static const struct {
    const char* text;
    Op op;
  } kOps[] = {{"<=", Op::LE}, {">=", Op::GE}, {"<>", Op::NE}, {"=", Op::EQ}, {"<", Op::LT}, {">", Op::GT}};
  // The two-character operators must be tried first, or "<=5" would be read as "<" followed by
  // "=5". A text without an operator keeps EQ.
  for (const auto& o : kOps)
    if (std::strncmp(t, o.text, std::strlen(o.text)) == 0) {
      c->op = o.op;
      t += std::strlen(o.text);
      break;
    }
  std::string rest = trimmed(t);
  bool ordering = c->op != Op::EQ && c->op != Op::NE;
  // A lone "=" asks for empty cells and a lone "<>" for filled ones; an ordering operator needs
  // something to compare with.
  if (rest.empty()) {
    if (ordering) return DB_BAD_BLANK_TEST;
    c->kind = Kind::BLANK;
    return 0;
  }
  // Quotes force a literal text: "12" in quotes is not read as a number, and pattern characters in
  // quotes are not treated as a pattern. Whatever follows the closing quote is ignored.
  if (rest[0] == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string::npos) return DB_OPEN_QUOTE;
    if (ordering) return DB_TEXT_OPERATOR;
    c->kind = Kind::TEXT;
    c->text = rest.substr(1, close - 1);
    return 0;
  }
  int style = 0, prec = 0;
  double v = 0;
  if (SSParseNum(ctx, 0, rest.c_str(), &style, &prec, &v)) {
    c->kind = Kind::NUMBER;
    c->number = v;
    return 0;
  }
  // A text that began as a number and went wrong is a refused number.
  if (style == NUM_STYLE_SCIENTIFIC) return 9;
  Rng ref;
  if (ssPrsCell(ctx, rest.c_str(), &ref, sheet)) {
    // The referenced cell is read once, here, so its value holds for every record. A text from it
    // is compared literally, never as a pattern, and a cell with neither text nor number counts as
    // 0.
    CellValue rv = readCell(ctx, ref.col1, ref.row1, ref.sheet1);
    if (rv.flags & CV_TEXT) {
      if (ordering) return DB_TEXT_OPERATOR;
      c->kind = Kind::TEXT;
      c->text = rv.text ? rv.text : "";
    } else {
      c->kind = Kind::NUMBER;
      c->number = rv.flags & CV_NUMBER ? rv.value : 0;
    }
    return 0;
  }
  // Dates and times become plain numbers, so the ordering operators work on them. They are tried
  // after numbers and cell references, which therefore win where a text could be read both ways.
  if (GetValidDate(ctx, rest.c_str(), &v, &style) || GetValidTime(ctx, rest.c_str(), &v, &style)) {
    c->kind = Kind::NUMBER;
    c->number = v;
    return 0;
  }
  if (ordering) return DB_TEXT_OPERATOR;
  c->kind = hasGlobChars(ctx, rest.c_str()) ? Kind::GLOB : Kind::TEXT;
  c->text = rest;
  return 0;
}

bool compareNumbers(double a, double b, Op op) {
  switch (op) {
    case Op::EQ: return dbl_equal(a, b);
    case Op::NE: return !dbl_equal(a, b);
    case Op::LT: return dbl_less(a, b);
    case Op::GT: return dbl_grtr(a, b);
    // LE and GE are the negations of GT and LT, so the six operators rest on just three
    // comparisons and cannot contradict each other.
    case Op::LE: return !dbl_grtr(a, b);
    case Op::GE: return !dbl_less(a, b);
  }
  return false;
}

// The computed criterion, written for the first record, evaluated for the record i
// records below it (its relative references moved down by i): non-zero selects.
int computedSelects(SSX* ctx, const Criterion& c, int i, bool* selected) {
  // For a formula in row 20 that refers to the first record in row 1, i = 3 evaluates it as if it
  // stood in row 23, so it reads row 4.
  Coord at{c.at.row + i, c.at.col, c.at.sheet};
  CalcItem item{};
  ssRecalcSubFormula(ctx, c.form, c.cell, &at, 0, &item, 0);
  // A text result has to be released here, because the next line refuses it and returns.
  if (item.kind == CI_STRING && item.str) strfree(ctx, item.str);
  if (item.kind != CI_NUMBER || item.value <= sSPLBOUND) return DB_COMPUTED_NOT_NUMBER;
  *selected = item.value != 0;
  return 0;
}

bool satisfies(SSX* ctx, const CellValue& v, const Criterion& c, int variant) {
  bool empty = isEmpty(v);
  // Only EQ and NE arrive with BLANK, since parseCriterion refuses the ordering operators there.
  if (c.kind == Kind::BLANK) return (c.op == Op::EQ) == empty;
  // An empty cell, or one of the other kind, equals nothing and is ordered by nothing.
  if (c.kind == Kind::NUMBER) {
    if (!(v.flags & CV_NUMBER)) return c.op == Op::NE;
    return compareNumbers(v.value, c.number, c.op);
  }
  if (empty || !(v.flags & CV_TEXT)) return c.op == Op::NE;
  bool equal;
  if (c.kind == Kind::GLOB) {
    GlobMatchRec g{v.text, c.text.c_str(), variant, 0, 0};
    equal = SSGlobStrCmp(ctx, &g) != 0;
  } else {
    equal = sameText(v.text, c.text.c_str(), variant);
  }
  // Texts are never ordered: parseCriterion lets only EQ and NE through for TEXT and GLOB, so
  // anything but EQ means NE here.
  return c.op == Op::EQ ? equal : !equal;
}

}  // namespace

int IsFieldName(SSX* ctx, const Rng* db, const char* text, int* offset, int variant) {
  for (int c = db->col1; c <= db->col2; ++c) {
    CellValue cv = readCell(ctx, c, db->row1, db->sheet1);
    if (!(cv.flags & CV_TEXT)) {
      // With variant 0 a heading that is not text ends the search with 0, even if a later column
      // would match. Otherwise blank headings are skipped. The offset is written only on a match.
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
  // The heading row is not a record: rows 0 to 9 hold 9. Each record gets a slot, which stays -1
  // until an alternative selects it.
  sel->records = db->row2 - db->row1;
  sel->error = 0;
  rows->assign(size_t(sel->records > 0 ? sel->records : 0), -1);
  auto failWith = [&](int code) {
    sel->error = code;
    return 0;
  };
  if (sel->records < 1) return failWith(DB_FEW_ROWS);
  // Records beyond DB_MAX_RECORDS are neither tested nor reported; the list is cut to the same
  // length so slots and records still agree.
  if (sel->records > DB_MAX_RECORDS) {
    sel->records = DB_MAX_RECORDS;
    rows->resize(DB_MAX_RECORDS);
  }
  if (!variant && !VerifyDbRng(ctx, db)) return failWith(DB_FIELD_NOT_TEXT);
  if (!criteria) {
    for (int i = 0; i < sel->records; ++i) (*rows)[size_t(i)] = db->row1 + 1 + i;
    return 1;
  }
  const Rng& cr = *criteria;
  if (cr.row2 - cr.row1 < 1) return failWith(DB_FEW_CRIT_ROWS);
  if (cr.col2 - cr.col1 + 1 > DB_MAX_CRIT_COLS) return failWith(DB_WIDE_CRIT);

  // The criteria of each alternative row.
  std::vector<std::vector<Criterion>> alternatives;
  std::vector<int> fields;
  for (int c = cr.col1; c <= cr.col2; ++c) {
    CellValue head = readCell(ctx, c, cr.row1, cr.sheet1);
    // Every criteria column needs a text header, even when no condition stands below it.
    if (head.flags & CV_BLANK) return failWith(DB_BLANK_CRIT_NAME);
    if (!(head.flags & CV_TEXT)) return failWith(DB_CRIT_NAME_NOT_TEXT);
    fields.push_back(fieldOf(ctx, *db, head.text ? head.text : "", variant));
  }
  for (int r = cr.row1 + 1; r <= cr.row2; ++r) {
    std::vector<Criterion> row;
    for (int c = cr.col1; c <= cr.col2; ++c) {
      const uint32_t id = GetCell(ctx, c, r, cr.sheet1);
      const CellObj* cell = CellPtr(ctx, id);
      // The cell itself is looked at before its value, because a formula's present result would
      // otherwise be taken for a constant criterion. The column's header plays no part for a
      // formula.
      if (cell && cell->kind >= SS_KIND_FORM_NUM && cell->kind <= SS_KIND_FORM_LAST) {
        Criterion crit{-1, Op::EQ, Kind::COMPUTED, 0, {}, id, cell->content, Coord{r, int16_t(c), cr.sheet1}};
        if (int st = checkComputed(ctx, *db, crit.form, crit.at)) return failWith(st);
        row.push_back(std::move(crit));
        continue;
      }
      CellValue cv = readCell(ctx, c, r, cr.sheet1);
      if (isEmpty(cv)) continue;
      Criterion crit{fields[size_t(c - cr.col1)], Op::EQ, Kind::TEXT, 0, {}};
      if (crit.field < 0) return failWith(DB_NO_SUCH_FIELD);
      if (int st = parseCriterion(ctx, cv, cr.sheet1, &crit)) return failWith(st);
      row.push_back(std::move(crit));
    }
    // A criteria row of empty cells gives an alternative without conditions, which every record
    // satisfies, so one blank row inside the criteria range selects the whole database.
    alternatives.push_back(std::move(row));
  }
  for (int i = 0; i < sel->records; ++i) {
    int sheetRow = db->row1 + 1 + i;
    for (const auto& alt : alternatives) {
      bool all = true;
      for (const Criterion& c : alt) {
        bool ok;
        if (c.kind == Kind::COMPUTED) {
          if (int st = computedSelects(ctx, c, i, &ok)) return failWith(st);
        } else {
          ok = satisfies(ctx, readCell(ctx, db->col1 + c.field, sheetRow, db->sheet1), c, variant);
        }
        // The first unmet condition ends the row, so a computed criterion to its right is not
        // evaluated for this record and cannot fail the selection.
        if (!ok) {
          all = false;
          break;
        }
      }
      if (all) {
        (*rows)[size_t(i)] = sheetRow;
        // One satisfied alternative is enough; stopping here also keeps the remaining rows'
        // formulas from being evaluated.
        break;
      }
    }
  }
  return 1;
}
