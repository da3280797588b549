// Range names and named expressions of a document: the name list, its lookup by
// text, definition changes, and the validity rules of range, sheet, chart and view
// names. Formulas refer to a name by its object id, which stays valid from the first
// reference, through definition and renaming, to deletion.
#pragma once

#include <cstdint>

#include "refparse.h"
#include "ssx.h"

constexpr int NAME_MAX_CHARS = 30;
constexpr int SHEET_NAME_MIN = 3, SHEET_NAME_MAX = 32, CHART_NAME_MAX = 60, VIEW_NAME_MAX = 30;
constexpr int NAME_DELETED_COL = 702;   // first column of a deleted definition

enum : uint32_t {
  NAME_F_SOURCE_FORMATS = 1 << 0,
  NAME_F_RELATIVE = 1 << 1,
  NAME_F_UNDEFINED = 1 << 2,
  NAME_F_SAVED_CURRENT = 1 << 3,
};

struct NameObj {
  uint32_t exprForm;     // named expression's formula, 0 for a range name
  RRng saved;            // kept by the move commands
  RRng def;
  uint32_t linkDoc;      // non-zero for an external-link name
  uint32_t linkSource;   // string ids of the link's source text and path
  uint32_t linkPath;
  uint32_t linkTime;
  int32_t hash;
  uint32_t flags;
  char text[NAME_MAX_CHARS + 2];   // the name, kept in the object
};

NameObj* NamePtr(SSX* ctx, uint32_t id);
uint32_t NameGen(SSX* ctx, const char* text, int create);
uint32_t NameLookup(SSX* ctx, const char* text);
uint32_t GetNameID(SSX* ctx, const char* text);
int nameIsValid(SSX* ctx, uint32_t id);
int IsISR(SSX* ctx, uint32_t id);
int CngName(SSX* ctx, uint32_t id, const char* text);
void RedefName(SSX* ctx, uint32_t id, const RRng* def);
int DelName(SSX* ctx, const char* text);
int getRngFromNameId(SSX* ctx, uint32_t id, Rng* out, const Coord* base);
void makeRngRelative(SSX* ctx, RRng* r, const Coord* base);
void absolutifyRRng(SSX* ctx, RRng* r);
int SSGenNewName(SSX* ctx, const char* text, char* buffer);
int AssureValidRangeName(SSX* ctx, const char* text, char* buffer, int size);
void ssFixName(SSX* ctx, char* text);

int VfyPName(SSX* ctx, const char* text);
int VfyChartName(SSX* ctx, const char* text);
int VfyVName(SSX* ctx, const char* text);
void SSPutSpacesInVNames(SSX* ctx, char* text);
