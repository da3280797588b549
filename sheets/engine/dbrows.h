// The record selection of a database range by a criteria range, shared by the
// database commands and the database built-ins. A database range is a block on one
// sheet whose first row names the fields and whose other rows are the records.
#pragma once

#include <cstdint>
#include <vector>

#include "ssx.h"

// A named database: five texts of at most 30 characters (the database, criteria,
// output and clear ranges in full range form, and the name), 155 bytes in all. It
// is an object of type SS_TYPE_DB listed in the document's database registry.
constexpr int SS_DB_TEXT = 30;
struct DbEntry {
  char range[SS_DB_TEXT + 1];
  char criteria[SS_DB_TEXT + 1];
  char extract[SS_DB_TEXT + 1];
  char name[SS_DB_TEXT + 1];
  char lastExtract[SS_DB_TEXT + 1];   // the range cleared before an extract
};
static_assert(sizeof(DbEntry) == 155);

// Database statuses of a failed selection (they are also argument statuses).
enum : int {
  DB_FEW_ROWS = 19,          // the database range has fewer than two rows
  DB_FEW_CRIT_ROWS = 20,     // the criteria range has fewer than two rows
  DB_WIDE_CRIT = 22,         // the criteria range has more than 256 columns
  DB_BLANK_CRIT_NAME = 24,   // a blank cell in the criteria header
  DB_FIELD_NOT_TEXT = 25,    // a database header cell that is no text (plain variant)
  DB_CRIT_NAME_NOT_TEXT = 26,
  DB_NO_SUCH_FIELD = 27,     // a criterion under no field, or a criterion of an unusable kind
  DB_BAD_BLANK_TEST = 28,    // a blank test with an operator other than = or <>
  DB_OPEN_QUOTE = 29,        // a quoted text without its closing quote
  DB_COMPUTED_OUTSIDE = 32,  // a computed criterion's relative reference outside the database
  DB_COMPUTED_NO_FIELD = 33, // a computed criterion that reads no field of the database
  DB_COMPUTED_NOT_NUMBER = 34,
};
constexpr int DB_MAX_CRIT_COLS = 256;
constexpr int DB_MAX_RECORDS = 32768;

// The outcome of a selection: the database range, its record count, and the error
// (0, a database status or 9 for a number the number reader refuses).
struct DbSelection {
  Rng db;
  int32_t records;
  int32_t error;
};

// Fills one entry per record: its sheet row when the record is selected, else -1.
// Without a criteria range every record is selected. The variant compares field
// names and texts without regard to case and passes over database headings that are
// no texts (the plain variant stops at one with DB_FIELD_NOT_TEXT while it looks for
// a criteria heading). Returns 1, or 0 with sel->error set.
int GetRowList(SSX* ctx, const Rng* db, const Rng* criteria, std::vector<int32_t>* rows,
               int variant, DbSelection* sel);
// 1 with the offset (from 0) of the first header cell of the database range whose text
// is the text, exactly. The plain variant stops at the first header cell that is no
// text; the variant steps over empty header cells.
int IsFieldName(SSX* ctx, const Rng* db, const char* text, int* offset, int variant);
// 1 when every header cell of the database range is a text.
int VerifyDbRng(SSX* ctx, const Rng* db);
