// The name list of a document and the validity rules of names. A name object is made
// undefined by the first formula that refers to it and keeps its id through every
// later definition, renaming and deletion, so formula tokens stay valid.
#include "names.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cellput.h"
#include "funcs.h"
#include "objtable.h"
#include "rangegrid.h"
#include "shared.h"
#include "ssutil.h"
#include "zarray.h"

NameObj* NamePtr(SSX* ctx, uint32_t id) {
  if (!IsValidObj(ctx, id) || ObjType(ctx, id) != SS_TYPE_NAME) return nullptr;
  return static_cast<NameObj*>(ObjPtr(ctx, id));
}

namespace {

// The text cut to 30 characters and trimmed of blanks at both ends.
void cutText(const char* text, char out[NAME_MAX_CHARS + 1]) {
  size_t n = 0;
  while (n < NAME_MAX_CHARS && text[n]) ++n;
  size_t a = 0;
  while (a < n && text[a] == ' ') ++a;
  while (n > a && text[n - 1] == ' ') --n;
  std::memcpy(out, text + a, n - a);
  out[n - a] = '\0';
}

bool hasChar(const char* set, char c) { return c && std::strchr(set, c) != nullptr; }

// Names are found without regard to case, so their hash is taken over the text
// upper-cased: a hash of the text as written would send the same word in other
// letters to another entry and make a second name of it.
int nameHash(SSX* ctx, const char* text) {
  char up[NAME_MAX_CHARS + 1];
  size_t n = 0;
  for (; text[n] && n < NAME_MAX_CHARS; ++n) up[n] = char(SStoupper(text[n]));
  up[n] = '\0';
  return HashName(ctx, up);
}

}  // namespace

uint32_t NameGen(SSX* ctx, const char* text, int create) {
  char t[NAME_MAX_CHARS + 1];
  cutText(text, t);
  uint32_t list = ctx->doc->names;
  int n = zSizeArray(ctx, list);
  uint32_t undefined = 0;
  int hash = 0;
  if (n > 0) {
    hash = nameHash(ctx, t);
    for (int i = 0; i < n; ++i) {
      uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
      const NameObj* nm = NamePtr(ctx, id);
      if (!nm || nm->hash != hash || strcmpNC(nm->text, t) != 0) continue;
      if (!(nm->flags & NAME_F_UNDEFINED)) return id;
      if (!undefined) undefined = id;
    }
  }
  if (undefined || !create) return undefined;
  // The formulas that use the name are the dependents of its block in the range grid.
  uint32_t id = objAlloc(ctx, sizeof(NameObj), SS_TYPE_NAME);
  if (!id) return 0;
  NameObj* nm = NamePtr(ctx, id);
  std::memset(nm, 0, sizeof *nm);
  std::strcpy(nm->text, t);
  nm->hash = nameHash(ctx, t);
  nm->flags = NAME_F_UNDEFINED;
  zAppendId(ctx, list, id);
  return id;
}

uint32_t NameLookup(SSX* ctx, const char* text) { return NameGen(ctx, text, 1); }

uint32_t GetNameID(SSX* ctx, const char* text) {
  uint32_t id = NameGen(ctx, text, 0);
  return nameIsValid(ctx, id) ? id : 0;
}

int nameIsValid(SSX* ctx, uint32_t id) {
  const NameObj* nm = NamePtr(ctx, id);
  return nm && !(nm->flags & NAME_F_UNDEFINED) ? 1 : 0;
}

int IsISR(SSX* ctx, uint32_t id) {
  const NameObj* nm = NamePtr(ctx, id);
  return nm && nm->linkDoc ? 1 : 0;
}

int CngName(SSX* ctx, uint32_t id, const char* text) {
  NameObj* nm = NamePtr(ctx, id);
  if (!nm) return 0;
  char t[NAME_MAX_CHARS + 1];
  cutText(text, t);
  ssChangeName(ctx, nm->text, t);
  std::strcpy(nm->text, t);
  nm->hash = nameHash(ctx, nm->text);
  // Formulas print the name from its object: their dependents must be redrawn.
  ssBksGridName(ctx, nm);
  return NamePtr(ctx, id)->hash;
}

namespace {

void removeLinkCells(SSX* ctx, uint32_t id) {
  NameObj* nm = NamePtr(ctx, id);
  uint32_t source = nm->linkSource, path = nm->linkPath;
  nm->linkDoc = nm->linkSource = nm->linkPath = nm->linkTime = 0;
  Rng r;
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  if (getRngFromNameP(ctx, nm, &r, &base) && r.row1 >= 0 && r.col1 >= 0 && r.sheet1 >= 0 &&
      r.row2 <= SS_LAST_ROW && r.col2 <= SS_LAST_COL && r.sheet2 < SS_SHEET_TABLE)
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col) {
          Coord at{row, int16_t(col), int16_t(s)};
          RemoveCell(ctx, &at);
        }
  if (source) strfree(ctx, source);
  if (path) strfree(ctx, path);
}

}  // namespace

void RedefName(SSX* ctx, uint32_t id, const RRng* def) {
  if (!NamePtr(ctx, id)) return;
  ssBksGridName(ctx, NamePtr(ctx, id));
  NameObj* nm = NamePtr(ctx, id);
  NameObj before = *nm;
  const bool dropLink = def->colA == NAME_DELETED_COL && nm->linkDoc;
  if (def->colA == NAME_DELETED_COL) {
    nm->flags |= NAME_F_UNDEFINED;
  } else {
    nm->def = *def;
    if (rngIsRelative(ctx, def)) nm->flags |= NAME_F_RELATIVE;
    else nm->flags &= ~NAME_F_RELATIVE;
    nm->flags &= ~NAME_F_UNDEFINED;
  }
  NameObj after = *NamePtr(ctx, id);
  ssFixNames(ctx, &before, &after);
  // An external link takes its linked cells and its source and path texts with it;
  // the name no longer holds on to the cells when they go.
  if (dropLink) removeLinkCells(ctx, id);
}

int DelName(SSX* ctx, const char* text) {
  uint32_t id = GetNameID(ctx, text);
  if (!id) return 0;
  RRng gone{};
  gone.colA = NAME_DELETED_COL;
  RedefName(ctx, id, &gone);
  return 1;
}

int getRngFromNameId(SSX* ctx, uint32_t id, Rng* out, const Coord* base) {
  return getRngFromNameP(ctx, NamePtr(ctx, id), out, base);
}

void makeRngRelative(SSX*, RRng* r, const Coord* base) {
  if (!r->colAAbs) r->colA = int16_t(r->colA - base->col);
  if (!r->colBAbs) r->colB = int16_t(r->colB - base->col);
  if (!r->rowAAbs) r->rowA -= base->row;
  if (!r->rowBAbs) r->rowB -= base->row;
  r->sheetAAbs = r->sheetBAbs = 1;
}

void absolutifyRRng(SSX*, RRng* r) {
  r->colAAbs = r->rowAAbs = r->sheetAAbs = r->colBAbs = r->rowBAbs = r->sheetBAbs = 1;
}

int SSGenNewName(SSX* ctx, const char* text, char* buffer) {
  char base[28];
  std::snprintf(base, sizeof base, "%.27s", text);
  if (!NameGen(ctx, base, 0)) {
    std::strcpy(buffer, base);
    return 1;
  }
  for (int i = 1; i <= 9999; ++i) {
    std::snprintf(buffer, 32, "%s%d", base, i);
    if (!NameGen(ctx, buffer, 0)) return 1;
  }
  return 0;
}

int VfyPName(SSX* ctx, const char* text) {
  size_t n = std::strlen(text);
  if (n < SHEET_NAME_MIN || n > SHEET_NAME_MAX) return 0;
  for (int i = 0; i < 3; ++i)
    if (text[i] >= '0' && text[i] <= '9') return 0;
  const char* bad = ctx->badNameChars ? ctx->badNameChars : NmBadChars;
  for (const char* p = text; *p; ++p)
    if (hasChar(bad, *p)) return 0;
  for (const char* r : ZrsvdNames)
    if (r && strcmpNC(r, text) == 0) return 0;
  return 1;
}

int VfyChartName(SSX* ctx, const char* text) {
  if (std::strlen(text) > CHART_NAME_MAX) return 0;
  const char* bad = ctx->badNameChars ? ctx->badNameChars : NmBadChars;
  for (const char* p = text; *p; ++p)
    if (hasChar(bad, *p)) return 0;
  return 1;
}

int VfyVName(SSX*, const char* text) {
  if (std::strlen(text) > VIEW_NAME_MAX) return 0;
  for (const char* p = text; *p; ++p)
    if (hasChar(VwBadChars, *p)) return 0;
  return 1;
}

void SSPutSpacesInVNames(SSX*, char* text) {
  for (char* p = text; *p; ++p)
    if (hasChar(VwBadChars, *p)) *p = ' ';
}
