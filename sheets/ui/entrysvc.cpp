// Services of typed cell entry. Without a display, messages go to standard error.
#include "entrysvc.h"

#include <cstdio>
#include <cstring>

#include "attrpool.h"
#include "cellhelp.h"
#include "cellput.h"
#include "objtable.h"
#include "refstr.h"
#include "rngtest.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "xlt.h"
#include "zarray.h"

// A sheet number outside the document counts as not locked, so callers may ask without checking
// the range first.
int isSheetLocked(SSX* ctx, int sheet) {
  if (sheet < 0 || sheet >= ctx->doc->nPlates) return 0;
  return (ctx->doc->plates[sheet].flags & PLATE_LOCKED) ? 1 : 0;
}

// A negative sheet gives the message without a name. In both cases macroError is set, which lets a
// running macro notice the refusal.
void ssThrowSheetLockError(SSX* ctx, int sheet) {
  char prefix[40] = "";
  if (sheet >= 0) getplatestr(ctx, prefix, sheet, 1);
  ctx->macroError = 1;
  if (sheet < 0) std::fprintf(stderr, "%s", XLT("Sheet is locked\n"));
  else std::fprintf(stderr, XLT("Sheet %s is locked\n"), prefix);
}

int IsProtected(SSX* ctx, const Coord* c) {
  // An empty place has id 0 and so counts as unprotected; the test of id keeps CellPtr from being
  // asked for it.
  uint32_t id = GetCell(ctx, c->col, c->row, c->sheet);
  return id && SS_GET_CELL_PROT_CP(ctx, CellPtr(ctx, id)) ? 1 : 0;
}

void SSBellMsg(SSX* ctx, int number, const char* first, const char* second) {
  ctx->macroError = number;
  // The window's number is its position in the context's wins array; without a current window 0 is
  // passed.
  KvErrorMessage(ctx->curWin ? int(ctx->curWin - ctx->wins) : 0, number, first, second);
}

SSCallBackFn SSCallBackHook = nullptr;

void SSCallBack(SSX* ctx, int kind, const Coord* coord, const char* oldEntry, const char* oldValue,
                const char* newEntry, const char* newValue) {
  if (SSCallBackHook) SSCallBackHook(ctx, kind, coord, oldEntry, oldValue, newEntry, newValue);
}

// Writes the cell's text into out: with edit the form for typing, with 17 digits, otherwise the
// shown form with 15 digits, where formula results may also be text or an error name. Size 0
// leaves out untouched; otherwise it is emptied first, so a missing cell or an unmatched kind
// gives an empty string.
void ssNewDspStr(SSX* ctx, uint32_t cellId, char* out, size_t size, int edit) {
  if (!size) return;
  *out = 0;
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  if (c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2) {
    const char* t = StrText(ctx, c->content);
    std::snprintf(out, size, "%s", t ? t : "");
  } else if (!edit && c->kind == SS_KIND_FORM_TEXT) {
    // A text result is shown as the text its string object holds.
    const char* t = c->value > 0 ? StrText(ctx, uint32_t(c->value)) : nullptr;
    std::snprintf(out, size, "%s", t ? t : "");
  } else if (!edit && c->kind >= SS_KIND_FORM_OBS && c->kind <= SS_KIND_FORM_LAST) {
    std::snprintf(out, size, "%s", getErrorStr(ctx, c->kind));
  } else if (!edit && c->kind == SS_KIND_FORM_NUM && c->value == SS_NOT_COMPUTED) {
    // Not computed yet: nothing to show.
  } else if (c->kind == SS_KIND_NUMBER || (c->kind < SS_KIND_NUMBER && (edit || c->kind == SS_KIND_FORM_NUM))) {
    // %.17g reads back as the same double; the decimal character is the document's.
    std::snprintf(out, size, edit ? "%.17g" : "%.15g", c->value);
    // With a comma as the document's decimal character 2.5 becomes "2,5". Replacing every point is
    // correct because %g writes no digit grouping. A zero character in the symbols keeps the
    // point.
    char dec = ctx->symbols ? char(ctx->symbols->bytes[NUMSYM_DECIMAL]) : '.';
    if (dec && dec != '.')
      for (char* p = out; *p; ++p)
        if (*p == '.') *p = dec;
  }
}

SSMacroRecorder* SSRecorder = nullptr;

// Shifts a local id by the recorder's first id: with firstId 100, 5 becomes 105; without a
// recorder it stays 5.
int SSKelMacroId(int localId) { return localId + (SSRecorder ? SSRecorder->firstId : 0); }
