// Database built-ins. The selection, extract, delete and view text are the database
// commands'; these check the macro's texts and ranges first, so a refused call leaves
// the entries and the cells as they were. An entry keeps its texts in fields of 30
// characters: a range whose full text does not fit is refused rather than cut, since
// a cut text would name another range.
#include "keldb.h"

#include <cstring>
#include <string>
#include <vector>

#include "dbcmds.h"
#include "dbrows.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kelstate.h"
#include "names.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssutil.h"
#include "undo.h"
#include "views.h"
#include "viewspans.h"
#include "winlayout.h"
#include "xlt.h"
#include "zarray.h"

namespace {

enum : int {
  MSG_NO_DB = 20488,
  MSG_BAD_DB_NAME = 20505,
  MSG_BAD_INPUT = 20534,
  MSG_BAD_CRITERIA = 20535,
  MSG_BAD_OUTPUT = 20536,
  MSG_BAD_RANGE = 20576,
  MSG_NOTHING_EXTRACTED = 20497,
};

// The temporary view a database view returns to.
constexpr const char* kSavedViewName = "zzdb";

void emptyUndoStep(SSX* ctx) {
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}

std::string text(KelData args, int i, size_t room = 1024) { return ssKelCut(KvStrPtrFromArray(args, i), room); }

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

DbEntry* entry(SSX* ctx, uint32_t id) {
  return id && ObjType(ctx, id) == SS_TYPE_DB ? static_cast<DbEntry*>(ObjPtr(ctx, id)) : nullptr;
}

// The entry of the name, or the unknown-database error with the name.
uint32_t lookUp(SSX* ctx, const std::string& name) {
  const uint32_t id = GetDbId(ctx, name.c_str());
  if (!entry(ctx, id)) SSKelAbort(ctx, MSG_NO_DB, name.c_str(), nullptr);
  return id;
}

// The range's full text for an entry field; one that does not fit its 30 characters
// fails with the range's own message.
std::string fieldText(SSX* ctx, const Rng& r, int message, const std::string& subject) {
  char out[2300];
  getfullrngstr(ctx, out, &r);
  if (std::strlen(out) > size_t(SS_DB_TEXT)) SSKelAbort(ctx, message, subject.c_str(), nullptr);
  return out;
}

// A range text of a database: a range or a range name (input and criteria) or any
// location (output, target), on one sheet.
Rng parse(SSX* ctx, const std::string& t, bool anyLocation, int message, const std::string& subject) {
  Rng r{};
  const bool ok = anyLocation ? Read1(ctx, 1, t.c_str(), &r) == PROMPT_OK : PrsRange(ctx, t.c_str(), &r) != 0;
  if (!ok) SSKelAbort(ctx, message, subject.c_str(), nullptr);
  return r;
}
void oneSheet(SSX* ctx, const Rng& r, const std::string& t) {
  if (r.sheet1 != r.sheet2) SSKelAbort(ctx, 4135, t.c_str(), XLT("3d ranges not allowed for database"));
}

bool isText(SSX* ctx, int col, int row, int sheet) {
  const CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, sheet));
  return c && ((c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2) || c->kind == SS_KIND_FORM_TEXT);
}

// The checks made before a database command: mode 0 the input range (field names in
// its first row, at least one record row), 1 the criteria range (a heading row of
// texts and a row of criteria, no wider than the selection reads), 2 the output
// range (each heading names a field of the input range).
bool verify(SSX* ctx, const Rng& input, const Rng& r, int mode) {
  if (r.sheet1 != r.sheet2) return false;
  switch (mode) {
    case 0:
      return r.row2 > r.row1 && VerifyDbRng(ctx, &r);
    case 1:
      if (r.row2 <= r.row1 || r.col2 - r.col1 + 1 > DB_MAX_CRIT_COLS) return false;
      for (int c = r.col1; c <= r.col2; ++c)
        if (!isText(ctx, c, r.row1, r.sheet1)) return false;
      return true;
    default:
      if (r.col2 - r.col1 > input.col2 - input.col1) return false;
      for (int c = r.col1; c <= r.col2; ++c) {
        const CellObj* cell = CellPtr(ctx, GetCell(ctx, c, r.row1, r.sheet1));
        const char* heading = cell && isText(ctx, c, r.row1, r.sheet1)
                                  ? StrText(ctx, cell->kind == SS_KIND_FORM_TEXT ? uint32_t(cell->value) : cell->content)
                                  : nullptr;
        int offset = 0;
        if (!heading || !IsFieldName(ctx, &input, heading, &offset, 0)) return false;
      }
      return true;
  }
}

struct Ranges {
  Rng input, criteria;
};
Ranges inputAndCriteria(SSX* ctx, const DbEntry& e, const std::string& subject) {
  Ranges r;
  r.input = parse(ctx, e.range, false, MSG_BAD_INPUT, subject.empty() ? e.range : subject);
  r.criteria = parse(ctx, e.criteria, false, MSG_BAD_CRITERIA, subject.empty() ? e.criteria : subject);
  return r;
}

void setField(SSX* ctx, uint32_t id, int field, const std::string& value) {
  DbEntry* e = entry(ctx, id);
  char* fields[5] = {e->range, e->criteria, e->extract, e->name, e->lastExtract};
  setDbText(ctx, fields[field], value.c_str());
}

}  // namespace

KelData SSKelSetDb(SSX* ctx, KelData args) {
  const std::string oldName = text(args, 0, SS_DB_TEXT);
  const std::string newName = trimmed(text(args, 1, SS_DB_TEXT));
  if (newName.empty() || !VfyRName(ctx, newName.c_str())) SSKelAbort(ctx, MSG_BAD_DB_NAME, newName.c_str(), nullptr);
  const std::string inText = text(args, 2), critText = text(args, 3), outText = text(args, 4);
  const Rng in = parse(ctx, inText, false, MSG_BAD_INPUT, inText);
  oneSheet(ctx, in, inText);
  const Rng crit = parse(ctx, critText, false, MSG_BAD_CRITERIA, critText);
  oneSheet(ctx, crit, critText);
  std::string outField;
  if (!trimmed(outText).empty()) {
    const Rng out = parse(ctx, outText, true, MSG_BAD_OUTPUT, outText);
    oneSheet(ctx, out, outText);
    outField = fieldText(ctx, out, MSG_BAD_OUTPUT, outText);
  }
  const std::string inField = fieldText(ctx, in, MSG_BAD_INPUT, inText);
  const std::string critField = fieldText(ctx, crit, MSG_BAD_CRITERIA, critText);
  // Renaming onto another database's name replaces that one: two entries of one
  // name would leave the second out of reach.
  uint32_t id = GetDbId(ctx, oldName.c_str());
  if (id && oldName != newName && GetDbId(ctx, newName.c_str())) rmvDbEntry(ctx, newName.c_str());
  id = id ? GetDbId(ctx, oldName.c_str()) : GetDbId(ctx, newName.c_str());
  if (!id) id = makeDbEntry(ctx, newName.c_str());
  if (!entry(ctx, id)) SSKelAbort(ctx, MSG_BAD_DB_NAME, newName.c_str(), nullptr);
  setField(ctx, id, 3, newName);
  setField(ctx, id, 0, inField);
  setField(ctx, id, 1, critField);
  setField(ctx, id, 2, outField);
  setField(ctx, id, 4, "");
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelGetDbInfo(SSX* ctx, KelData args) {
  const std::string name = text(args, 0, SS_DB_TEXT);
  if (name.empty()) SSKelAbort(ctx, 4135, nullptr, XLT("Database name needed"));
  const DbEntry* e = entry(ctx, lookUp(ctx, name));
  KelData a = KvMakeArray(5);
  int i = 0;
  for (const char* t : {e->name, e->range, e->criteria, e->extract, e->lastExtract}) a = KvAddStrToArray(a, i++, t);
  return a;
}

KelData SSKelGetDbNames(SSX* ctx) {
  KelData a = KvMakeArray(0);
  const uint32_t list = ctx->doc->databases;
  for (int i = 0, k = 0, n = zSizeArray(ctx, list); i < n; ++i)
    if (const DbEntry* e = entry(ctx, zReadArray(ctx, list, nullptr, i, nullptr))) a = KvAddStrToArray(a, k++, e->name);
  return a;
}

KelData SSKelDeleteDb(SSX* ctx, KelData args) {
  rmvDbEntry(ctx, text(args, 0, SS_DB_TEXT).c_str());
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelDbDeleteRec(SSX* ctx, KelData args) {
  const uint32_t id = lookUp(ctx, text(args, 0, SS_DB_TEXT));
  const DbEntry saved = *entry(ctx, id);
  Ranges r = inputAndCriteria(ctx, saved, "");
  if (!verify(ctx, r.input, r.input, 0)) SSKelAbort(ctx, MSG_BAD_INPUT, saved.range, nullptr);
  if (!verify(ctx, r.input, r.criteria, 1)) SSKelAbort(ctx, MSG_BAD_CRITERIA, saved.criteria, nullptr);
  if (!DbDelete(ctx, &r.input, &r.criteria)) SSKelAbort(ctx, MSG_BAD_CRITERIA, saved.criteria, nullptr);
  // A named input range follows its name; a plain one shrinks by the records deleted.
  if (!GetNameID(ctx, saved.range)) {
    char out[2300];
    getfullrngstr(ctx, out, &r.input);
    setField(ctx, id, 0, out);
  }
  ssKelRepaintAll(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelDbExtract(SSX* ctx, KelData args) {
  const uint32_t id = lookUp(ctx, text(args, 0, SS_DB_TEXT));
  const DbEntry saved = *entry(ctx, id);
  Ranges r = inputAndCriteria(ctx, saved, "");
  const Rng out = parse(ctx, saved.extract, true, MSG_BAD_OUTPUT, saved.extract);
  int unique = KvIntFromArray(args, 1) ? 1 : 0, clear = KvIntFromArray(args, 2) ? 1 : 0;
  const std::string targetText = trimmed(text(args, 3));
  Rng target{};
  std::string targetField;
  if (clear && !targetText.empty()) {
    target = parse(ctx, targetText, true, MSG_BAD_RANGE, targetText);
    targetField = fieldText(ctx, target, MSG_BAD_RANGE, targetText);
  }
  if (!verify(ctx, r.input, r.input, 0)) SSKelAbort(ctx, MSG_BAD_INPUT, saved.range, nullptr);
  if (!verify(ctx, r.input, r.criteria, 1)) SSKelAbort(ctx, MSG_BAD_CRITERIA, saved.criteria, nullptr);
  if (!verify(ctx, r.input, out, 2)) SSKelAbort(ctx, MSG_BAD_OUTPUT, saved.extract, nullptr);
  if (targetField.empty()) clear = 0;
  setField(ctx, id, 4, targetField);
  const int result = DbExtract(ctx, &r.input, &r.criteria, &out, entry(ctx, id), unique, clear, &target);
  if (ctx->dbError) SSKelAbort(ctx, MSG_BAD_CRITERIA, saved.criteria, nullptr);
  if (result == 1) SSKelAbort(ctx, MSG_NOTHING_EXTRACTED, saved.name, nullptr);
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData SSKelDbView(SSX* ctx, KelData args) {
  const std::string name = text(args, 0, SS_DB_TEXT);
  const DbEntry saved = *entry(ctx, lookUp(ctx, name));
  Ranges r = inputAndCriteria(ctx, saved, name);
  const std::string columns = trimmed(text(args, 1));
  if (!columns.empty())
    if (const int message = VfyPrompt(ctx, 2, columns.c_str(), 0)) SSKelAbort(ctx, message, name.c_str(), nullptr);
  if (!verify(ctx, r.input, r.input, 0)) SSKelAbort(ctx, MSG_BAD_INPUT, name.c_str(), nullptr);
  if (!verify(ctx, r.input, r.criteria, 1)) SSKelAbort(ctx, MSG_BAD_CRITERIA, name.c_str(), nullptr);
  std::string shown;
  if (!DbViewText(ctx, &r.input, &r.criteria, columns.empty() ? nullptr : columns.c_str(), &shown))
    SSKelAbort(ctx, MSG_BAD_CRITERIA, name.c_str(), nullptr);
  if (!ctx->curWin) return KV_NULL;
  // The view to return to, kept as a temporary view of the window's sheet.
  const int sheet = ctx->curWin->curSheet;
  SaveTempView(ctx, 1, 1, kSavedViewName, 1, sheet, 1);
  char prefix[1200];
  getplatestr(ctx, prefix, sheet, 1);
  SSKelUiState& s = ssKelUiState(ctx);
  s.dbSavedView = std::string(prefix) + kSavedViewName;
  s.dbViewMode = true;
  ViewSelect(ctx, shown.c_str());
  if (ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS) SSGetPageBreaks(ctx, 1, 1, 0, 0);
  ssKelRepaintAll(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelViewMode(SSX* ctx) {
  const SSKelUiState& s = ssKelUiState(ctx);
  if (s.dbSavedView.empty()) return KvMakeIntData(0);
  const char* view = nullptr;
  int sheet = 0;
  if (!PrsViewPlate(ctx, s.dbSavedView.c_str(), &view, &sheet)) return KV_NULL;
  const bool on = s.dbViewMode && ctx->curWin && ctx->curWin->openCell.sheet == sheet;
  return KvMakeIntData(on ? 1 : 0);
}
