// Database commands and named databases. Selections are case-sensitive. Duplicate
// records of an extract are found by grouping the records on their combined values,
// which gives the same survivors as comparing every pair (the first of each group).
#include "dbcmds.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "cellput.h"
#include "copypaste.h"
#include "dbrows.h"
#include "movefix.h"
#include "names.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "rngtest.h"
#include "shared.h"
#include "sheetstore.h"
#include "sort.h"
#include "uisvc.h"
#include "undo.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Runs the view, extract and delete commands on the rows that GetRowList selects, and keeps the
// document's list of named databases. A selection arrives with one slot per record, -1 where
// unselected; extract and delete compact it first, while the view text skips the empty slots
// itself. Named databases are DbEntry objects whose ids sit in ctx->doc->databases, and entryOf
// checks an id's type before its object is used. When cells move, MvDbRanges rewrites the range
// texts of the entries concerned, each journalled first, and an undo hands the saved bytes to
// RedefDb.
constexpr int DB_MSG_TOO_LONG = 27700;

// The selected rows, ascending, or false with the code in dbError.
bool selectRows(SSX* ctx, const Rng* db, const Rng* criteria, std::vector<int32_t>* rows) {
  // The 0 passed as variant asks for exact text comparison and for a text heading over every
  // column. dbError is reset first, so a code left by an earlier command cannot be taken for this
  // one's.
  DbSelection sel{};
  ctx->dbError = 0;
  if (!GetRowList(ctx, db, criteria, rows, 0, &sel)) {
    ctx->dbError = sel.error;
    return false;
  }
  return true;
}

// Sorts the selected rows ascending and drops the unselected slots (-1).
void CompressRowList(std::vector<int32_t>* rows) {
  rows->erase(std::remove(rows->begin(), rows->end(), -1), rows->end());
  std::sort(rows->begin(), rows->end());
}

// The text a cell holds or shows (0 for none).
uint32_t textOf(const CellObj* c) {
  if (!c) return 0;
  if (c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2) return c->content;
  // A formula showing text keeps the id of its shared string in value, as a double, so it is
  // converted back here.
  if (c->kind == SS_KIND_FORM_TEXT) return uint32_t(c->value);
  return 0;
}

// One entry of a record's combined value: kind 0 missing, 1 text (by its shared
// string), 2 number (its sort value).
struct Combined {
  int kind;
  double value;
  // Kinds are compared before values, so string id 5 and the number 5 stay different.
  bool operator<(const Combined& o) const { return kind != o.kind ? kind < o.kind : value < o.value; }
};

// Builds one entry per copied column, in the order of cols. Fields that are not copied play no
// part, so records differing only in those count as duplicates.
std::vector<Combined> getCombinedValue(SSX* ctx, const Rng* db, int row, const std::vector<int>& cols) {
  std::vector<Combined> v;
  for (int col : cols) {
    const uint32_t id = GetCell(ctx, col, row, db->sheet1);
    const CellObj* c = CellPtr(ctx, id);
    if (!c) v.push_back({0, -1.000000001e306});
    else if (const uint32_t text = textOf(c)) v.push_back({1, double(text)});
    else v.push_back({2, ssGetValue(ctx, id, db->sheet1, row, col)});
  }
  return v;
}

void RmvAllDuplicates(SSX* ctx, const Rng* db, std::vector<int32_t>* rows, const std::vector<int>& cols) {
  // The map keeps the first row seen for each combined value, so rows must come in ascending for
  // the topmost record to survive. With rows 4, 7 and 9 holding A, B and A, row 9 finds its key
  // taken, becomes -1 and is erased, leaving 4 and 7.
  std::map<std::vector<Combined>, int> seen;
  for (int32_t& row : *rows)
    if (!seen.emplace(getCombinedValue(ctx, db, row, cols), row).second) row = -1;
  rows->erase(std::remove(rows->begin(), rows->end(), -1), rows->end());
}

// Copies one field into the output cell; false when the store fails.
bool copyField(SSX* ctx, const Coord& from, const Coord& to) {
  const CellObj* c = CellPtr(ctx, GetCell(ctx, from.col, from.row, from.sheet));
  // An empty source must also empty the target, or an old value would stay in the output. Where
  // the target has no cell there is nothing to do.
  if (!c || c->kind == SS_KIND_BLANK) {
    if (GetCell(ctx, to.col, to.row, to.sheet)) return PutCell(ctx, 0, &to, SS_KIND_CLEAR, 0, 0, 0, 0) != 0;
    return true;
  }
  if (const uint32_t text = textOf(c)) return PutCell(ctx, 0, &to, SS_KIND_TEXT, 0, text, 0, 0) != 0;
  // Formulas are copied as their present results. Error results and error cells are stored as the
  // number 0.
  const bool error = (c->kind > SS_KIND_FORM_TEXT && c->kind <= SS_KIND_FORM_LAST) || c->kind == SS_KIND_NA ||
                     c->kind == SS_KIND_ERROR;
  return PutCell(ctx, 0, &to, SS_KIND_NUMBER, error ? 0 : c->value, 0, 0, 0) != 0;
}

DbEntry* entryOf(SSX* ctx, uint32_t id) {
  return ObjType(ctx, id) == SS_TYPE_DB ? static_cast<DbEntry*>(ObjPtr(ctx, id)) : nullptr;
}

}  // namespace

int DbViewText(SSX* ctx, const Rng* db, const Rng* criteria, const char* columns, std::string* out) {
  std::vector<int32_t> rows;
  if (!selectRows(ctx, db, criteria, &rows)) return 0;
  *out = std::to_string(db->row1 + 1);
  // Slots are in record order, so the rows come out ascending without a sort.
  for (int32_t row : rows)
    if (row >= 0) out->append(1, ',').append(std::to_string(row + 1));
  if (columns && *columns) {
    *out += std::string(",") + columns;
  } else {
    char first[40], last[40];
    getcolstr(ctx, first, db->col1);
    getcolstr(ctx, last, db->col2);
    *out += std::string(",") + first + "-" + last;
  }
  return 1;
}

int DbExtract(SSX* ctx, const Rng* db, const Rng* criteria, const Rng* output, DbEntry*, int unique, int clear,
              const Rng* clearRange) {
  std::vector<int32_t> rows;
  if (!selectRows(ctx, db, criteria, &rows)) return 0;
  // An output wider than the database is refused. Selection, headings and duplicates are all
  // settled before the clear range is blanked, so a refusal here or in the heading loop changes no
  // cell.
  if (output->col2 - output->col1 > db->col2 - db->col1) return 0;
  std::vector<int> cols;
  for (int col = output->col1; col <= output->col2; ++col) {
    const char* heading = StrText(ctx, textOf(CellPtr(ctx, GetCell(ctx, col, output->row1, output->sheet1))));
    int offset = 0;
    if (!heading || !IsFieldName(ctx, db, heading, &offset, 0)) return 0;
    // The offset becomes a sheet column: offset 2 in a database starting at column 1 gives column
    // 3. Output headings may therefore stand in any order or repeat a field.
    cols.push_back(db->col1 + offset);
  }
  CompressRowList(&rows);
  if (unique) RmvAllDuplicates(ctx, db, &rows, cols);
  if (clear && clearRange) RangeDelete(ctx, clearRange, SS_KIND_CLEAR, 0);
  // An output of rows 0 to 3 has room for 3 records; with 5 selected, 3 are written and 1 is
  // returned. A heading row alone sets no limit.
  const bool limited = output->row2 > output->row1;
  const size_t room = limited ? size_t(output->row2 - output->row1) : rows.size();
  const size_t written = std::min(room, rows.size());
  for (size_t i = 0; i < written; ++i)
    for (size_t j = 0; j < cols.size(); ++j) {
      const Coord from{rows[i], int16_t(cols[j]), db->sheet1};
      const Coord to{output->row1 + 1 + int(i), int16_t(output->col1 + int(j)), output->sheet1};
      if (!copyField(ctx, from, to)) return 0;
    }
  return limited && written < rows.size() ? 1 : 0;
}

int DbDelete(SSX* ctx, Rng* db, const Rng* criteria) {
  std::vector<int32_t> rows;
  if (!selectRows(ctx, db, criteria, &rows)) return 0;
  CompressRowList(&rows);
  if (rows.empty()) return 1;
  // write is the next row to fill. With records in rows 1 to 9 and 2, 3 and 6 selected, rows 4-5
  // move to 2-3 and write becomes 4, then rows 7-9 move to 4-6, and row2 drops from 9 to 6.
  int write = rows[0];
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    // Only the database's own columns are cleared and moved, so cells beside it keep their rows.
    Rng run{rows[i], rows[j], db->col1, db->sheet1, db->col2, db->sheet1};
    RangeDelete(ctx, &run, SS_KIND_CLEAR, 0);
    const int blockEnd = j + 1 < rows.size() ? rows[j + 1] - 1 : db->row2;
    if (rows[j] < blockEnd) {
      const Rng block{rows[j] + 1, blockEnd, db->col1, db->sheet1, db->col2, db->sheet1};
      const Rng to{write, write + (blockEnd - rows[j]) - 1, db->col1, db->sheet1, db->col2, db->sheet1};
      // Working from the top down keeps write above each block, so a move never covers a kept
      // record that is still waiting to be moved.
      DoPasteCut(ctx, &block, &to, PASTE_ALL, 0, 0, 0);
      write += blockEnd - rows[j];
    }
    i = j + 1;
  }
  db->row2 -= int(rows.size());
  return 1;
}

uint32_t GetDbId(SSX* ctx, const char* name) {
  const uint32_t list = ctx->doc->databases;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    // Comparing 31 bytes takes in the terminating zero, so a name that is only the beginning of
    // another does not match.
    if (const DbEntry* e = entryOf(ctx, id); e && std::strncmp(e->name, name, SS_DB_TEXT + 1) == 0) return id;
  }
  return 0;
}

int setDbText(SSX* ctx, char* field, const char* text) {
  // The length is counted in bytes without the terminator: 30 fits the 31-byte field, 31 is
  // refused and the field keeps its old text.
  if (std::strlen(text) > size_t(SS_DB_TEXT)) {
    bellmsg(ctx, DB_MSG_TOO_LONG, XLT("A database name or range text holds at most 30 characters"));
    return 0;
  }
  std::snprintf(field, SS_DB_TEXT + 1, "%s", text);
  return 1;
}

uint32_t makeDbEntry(SSX* ctx, const char* name) {
  DbEntry e{};
  // The name is checked on a local entry before anything is allocated, so a refused name leaves no
  // object behind. An existing entry of the same name is not looked for here; RedefDb asks GetDbId
  // first.
  if (!setDbText(ctx, e.name, name)) return 0;
  const uint32_t id = objAlloc(ctx, sizeof(DbEntry), SS_TYPE_DB);
  if (!id) return 0;
  *static_cast<DbEntry*>(ObjPtr(ctx, id)) = e;
  zAppendId(ctx, ctx->doc->databases, id);
  return id;
}

int rmvDbEntry(SSX* ctx, const char* name) {
  const uint32_t list = ctx->doc->databases;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    if (const DbEntry* e = entryOf(ctx, id); e && std::strncmp(e->name, name, SS_DB_TEXT + 1) == 0) {
      // The id leaves the list before its object is freed, so the list never names a freed object.
      // The removal makes n out of date, so the loop has to end here.
      RmvElement(ctx, list, i);
      objFree(ctx, id);
      return 1;
    }
  }
  return 0;
}

void RedefDb(SSX* ctx, const char* name, const unsigned char* saved) {
  uint32_t id = GetDbId(ctx, name);
  if (!id) id = makeDbEntry(ctx, name);
  DbEntry* e = entryOf(ctx, id);
  if (!e) return;
  // Field by field, each ended within its 31 bytes.
  char* fields[5] = {e->range, e->criteria, e->extract, e->name, e->lastExtract};
  for (int f = 0; f < 5; ++f) {
    // The saved bytes are five texts of 31 bytes each in the order of the fields array; the name,
    // as the fourth, starts at byte 93. The array and the layout of DbEntry must be kept in step.
    std::memcpy(fields[f], saved + f * (SS_DB_TEXT + 1), SS_DB_TEXT);
    fields[f][SS_DB_TEXT] = '\0';
  }
}

namespace {

// A slot that follows moves: non-empty, no defined name, a range on a user sheet.
bool slotRange(SSX* ctx, const char* text, Rng* r) {
  if (!*text || GetNameID(ctx, text)) return false;
  // A single cell is accepted too, as a range of one cell.
  if (!ssPrsRng(ctx, text, r, 0) && !ssPrsCell(ctx, text, r, 0)) return false;
  return r->sheet1 >= 0 && r->sheet2 <= SS_LAST_SHEET && r->col1 >= 0;
}

// Cuts back a range with one corner in the deleted block: true when it started
// before the block (it now ends just before it), false when it now starts after it.
bool cutBack(Rng* r, const Rng& d, int dim) {
  // With rows 8-12 deleted, a range of rows 5-10 becomes 5-7 and gives true, while 10-15 becomes
  // 13-15 and gives false, still to be shifted up by the caller.
  if (dim == MV_ROWS) {
    if (r->row1 < d.row1) return r->row2 = d.row1 - 1, true;
    return r->row1 = d.row2 + 1, false;
  }
  if (dim == MV_COLS) {
    if (r->col1 < d.col1) return r->col2 = int16_t(d.col1 - 1), true;
    return r->col1 = int16_t(d.col2 + 1), false;
  }
  if (r->sheet1 < d.sheet1) return r->sheet2 = int16_t(d.sheet1 - 1), true;
  return r->sheet1 = int16_t(d.sheet2 + 1), false;
}

void Mv1DbRange(SSX* ctx, uint32_t id, const Rng* F, const Rng* T, const Rng* D) {
  const MoveState& m = ssMoveState(ctx);
  DbEntry* e = entryOf(ctx, id);
  char* slots[4] = {e->range, e->criteria, e->extract, e->lastExtract};
  // For a move, one slot whose range ends beyond the source's last row or column leaves the whole
  // entry untouched. All four slots are tested before the first write, so an entry is not left
  // half changed.
  if (m.op == MV_MOVE)
    for (char* s : slots) {
      Rng r;
      if (slotRange(ctx, s, &r) && (r.row2 > F->row2 || r.col2 > F->col2)) return;
    }
  bool noted = false;
  auto write = [&](int slot, const std::string& text) {
    // Journalling once, before the first change, puts all the old texts in one undo record. The
    // pointer is then fetched again instead of being kept across the call.
    if (!noted) NoteObject(ctx, UNDO_DATABASE, id, entryOf(ctx, id), int(sizeof(DbEntry)));
    noted = true;
    e = entryOf(ctx, id);
    char* fields[4] = {e->range, e->criteria, e->extract, e->lastExtract};
    setDbText(ctx, fields[slot], text.c_str());
  };
  auto full = [&](const Rng& r) {
    char text[80];
    getfullrngstr(ctx, text, &r);
    return std::string(text);
  };
  for (int slot = 0; slot < 4; ++slot) {
    e = entryOf(ctx, id);
    char* fields[4] = {e->range, e->criteria, e->extract, e->lastExtract};
    Rng r;
    if (!slotRange(ctx, fields[slot], &r)) continue;
    const Rng before = r;
    if (m.op == MV_DELETE && D) {
      // Two corners in the deleted block mean that nothing of the range is left. A range cut at
      // its end is final, because the cells before the block stay where they are.
      const int corners = get_range_overlap(ctx, &r, D);
      if (corners == 2) {
        write(slot, XLT("deleted ??"));
        continue;
      }
      if (corners == 1 && cutBack(&r, *D, m.dim)) {
        write(slot, full(r));
        continue;
      }
    }
    const int moved = MvAdjRange(ctx, &r, F, m.dc, m.dr, m.ds);
    bool store = false;
    // A slot is rewritten, and so journalled, only when the operation concerns it; a move compares
    // with the copy taken before the adjustment.
    if (m.op == MV_MOVE) store = std::memcmp(&r, &before, sizeof r) != 0;
    else if (m.op == MV_DELETE) store = moved == 2 || RngXRng(ctx, &r, T);
    else store = RngXRng(ctx, &r, F) || RngXRng(ctx, &r, T);
    if (store) write(slot, full(r));
  }
}

}  // namespace

void MvDbRanges(SSX* ctx, const Rng* source, const Rng* dest, const Rng* affected) {
  // A replay gives whole entries back from the journal, so adjusting them here as well would shift
  // them a second time.
  if (ctx->undoReplay) return;
  const uint32_t list = ctx->doc->databases;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    if (entryOf(ctx, id)) Mv1DbRange(ctx, id, source, dest, affected);
  }
}

// The journal gives a database's entry back through this call.
[[maybe_unused]] const bool kDbReplayInstalled =
    (SSUndoReplay.database = [](SSX* ctx, const unsigned char* entry, size_t length) {
       // A record shorter than a DbEntry is ignored, since RedefDb reads all five fields from it.
       // The name is bounded at 30 bytes, so the lookup does not rely on a terminator in the saved
       // bytes.
       if (length < sizeof(DbEntry)) return;
       const char* name = reinterpret_cast<const char*>(entry + offsetof(DbEntry, name));
       RedefDb(ctx, std::string(name, strnlen(name, SS_DB_TEXT)).c_str(), entry);
     },
     true);
