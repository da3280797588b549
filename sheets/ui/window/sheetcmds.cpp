/*
 * Finds sheets by tab name and switches by loading the sheet's unnamed view; a new sheet is shown
 * the same way, through its letters.
 */
#include "sheetcmds.h"

#include <cstring>

#include "refstr.h"
#include "sheetstore.h"
#include "uisvc.h"
#include "views.h"

int ssSheetOfTabName(SSX* ctx, const char* name) {
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    char own[1100], letters[16];
    getplatestr(ctx, own, s, 0);
    getplatestr(ctx, letters, s, 1);
    own[std::strlen(own) - 1] = '\0';  // the colon
    letters[std::strlen(letters) - 1] = '\0';
    if (std::strcmp(own, name) == 0 || std::strcmp(letters, name) == 0) return s;
  }
  return -1;
}

int SSKelSetSheet(SSX* ctx, const char* name) {
  const int sheet = ssSheetOfTabName(ctx, name);
  if (sheet < 0) {
    bellmsg(ctx, VIEW_MSG_MISSING, name);
    return 0;
  }
  // Every sheet keeps its unnamed view, which the window takes.
  if (!LoadView(ctx, "", sheet)) return 0;
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  return 1;
}

int SSKelNewSheet(SSX* ctx) {
  const int sheet = ctx->doc->nPlates;
  // Sheets count from 0, so the count is the new sheet's number; with sheets 0 to 2 present it is
  // 3.
  if (sheet > SS_LAST_SHEET || !mkplate(ctx, sheet)) return -1;
  char name[16];
  getplatestr(ctx, name, sheet, 1);
  name[std::strlen(name) - 1] = '\0';
  SSKelSetSheet(ctx, name);
  return sheet;
}
