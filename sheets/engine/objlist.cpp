/*
 * Keeps the pointer array of objects that each sheet's plate owns, and translates between objects,
 * their keywords and the text of chart series. Lookups walk the plates in sheet order and each
 * list from index 0, so the earliest match wins. Appending reallocates the array and stores
 * pointer and count back together. Charts are found separately, through the document's chart
 * registry, and their series go from range lists to comma-separated text and back.
 */
#include "objlist.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datefuncs.h"
#include "funcs.h"
#include "ofruntime.h"
#include "refparse.h"
#include "refstr.h"
#include "objrec.h"
#include "objtable.h"
#include "zarray.h"

namespace {

struct KindToken {
  int kind;
  const char* keyword;
};
// Searched from the top in both directions. "Builder" stands twice, so the keyword reads back as
// SSOBJ_BUILDER while both kinds write the same word.
const KindToken ss_obj_type_tokens[] = {
    {SSOBJ_CHART, "Chart"},     {SSOBJ_GRAPHICS, "Graphics"}, {SSOBJ_BUTTON, "Button"}, {SSOBJ_AUDIO, "Audio"},
    {SSOBJ_SHEET, "Sheet"},     {SSOBJ_DEDIR, "Dedir"},       {SSOBJ_DATA, "Data"},     {SSOBJ_BUILDER, "Builder"},
    {SSOBJ_EQUATION, "Equation"}, {SSOBJ_HTML, "HTML"},       {SSOBJ_BUILDER2, "Builder"},
};
const KindToken ss_obj_prop[] = {
    {1, "Move and don't resize with cells"},
    {2, "Don't move or resize with cells"},
};

// Guards the two readers below: for a sheet outside the document they give null and 0, so a loop
// over the list runs zero times.
bool insideTable(SSX* ctx, int sheet) { return sheet >= 0 && sheet < ctx->doc->nPlates; }

template <typename Match>
SSObj* firstObj(SSX* ctx, Match match) {
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    SSObj** list = ssGetObjList(ctx, s);
    for (int i = 0, n = ssGetNumObjs(ctx, s); i < n; ++i)
      if (match(list[i])) return list[i];
  }
  return nullptr;
}

void setProperty(SSObj* obj, int value) {
  // Clears the four property bits before setting them, and masks the shifted value so that it
  // can't spill into the lock bit. Value 2 becomes 2 << 1 = 4 within flags[0].
  obj->flags[0] = uint8_t((obj->flags[0] & ~OBJ_F1_PROP_MASK) | ((value << OBJ_F1_PROP_SHIFT) & OBJ_F1_PROP_MASK));
}
int property(const SSObj* obj) { return (obj->flags[0] & OBJ_F1_PROP_MASK) >> OBJ_F1_PROP_SHIFT; }

}  // namespace

SSObj** ssGetObjList(SSX* ctx, int sheet) { return insideTable(ctx, sheet) ? ctx->doc->plates[sheet].objs : nullptr; }

int ssGetNumObjs(SSX* ctx, int sheet) { return insideTable(ctx, sheet) ? ctx->doc->plates[sheet].nObjs : 0; }

// Stores without a bounds check: the sheet must exist. The list isn't copied and the previous one
// isn't freed here.
void ssUpdateObjList(SSX* ctx, int sheet, SSObj** list, int count) {
  ctx->doc->plates[sheet].objs = list;
  ctx->doc->plates[sheet].nObjs = count;
}

// The reallocation may move the array, so a pointer taken earlier from ssGetObjList must be read
// again after an append.
void ssDoAddObjToList(SSX* ctx, SSObj* obj, int sheet) {
  const int n = ssGetNumObjs(ctx, sheet);
  auto* list = static_cast<SSObj**>(
      TaskRealloc(ctx->om.heap, ssGetObjList(ctx, sheet), size_t(n + 1) * sizeof(SSObj*)));
  // The plate keeps its old pointer and count when no memory is left; the object is then not
  // listed.
  if (!list) return;
  list[n] = obj;
  ssUpdateObjList(ctx, sheet, list, n + 1);
}

void ssAddObjToList(SSX* ctx, SSObj* obj, int sheet) {
  ssDoAddObjToList(ctx, obj, sheet);
  obj->flags[0] |= OBJ_F1_RELAYOUT;
  obj->flags[3] |= OBJ_F4_REDRAW;
}

SSObj* GetNamedObj(SSX* ctx, const char* name) {
  return firstObj(ctx, [name](const SSObj* o) { return streq(o->name, name); });
}

// A uid counts only together with the application type. Several kinds share a type: graphics,
// charts and buttons all map to 2, so any of them can match a request for 2.
SSObj* GetObjFromUID(SSX* ctx, uint32_t uid, int appType) {
  return firstObj(ctx, [uid, appType](const SSObj* o) {
    return o->uid == uid && ssAppTypeFromObjType(int(o->type)) == appType;
  });
}

int ssGenNewObjName(SSX* ctx, const char* prefix, char* out) {
  for (int i = 1; i <= 9999; ++i) {
    // The prefix is cut to 1020 characters so that the number always survives: 1020 plus at most 4
    // digits plus the zero is 1025, within the 1026 bytes that out must hold.
    std::snprintf(out, SSOBJ_NAME_MAX + 1, "%.1020s%d", prefix, i);
    if (!GetNamedObj(ctx, out)) return 1;
  }
  return 0;
}

int getObjTypeFromToken(SSX*, const char* keyword) {
  for (const KindToken& t : ss_obj_type_tokens)
    if (std::strcmp(t.keyword, keyword) == 0) return t.kind;
  return SSOBJ_GRAPHICS;
}

const char* getObjTokenStrFromType(SSX*, int kind) {
  for (const KindToken& t : ss_obj_type_tokens)
    if (t.kind == kind) return t.keyword;
  return "Graphics";
}

// Values without an entry of their own, such as 0 or the combination 3, get the first keyword.
const char* getObjPropTokenFromType(SSX*, int value) {
  for (const KindToken& t : ss_obj_prop)
    if (t.kind == value) return t.keyword;
  return ss_obj_prop[0].keyword;
}

int getObjPropertyFromToken(SSX*, const char* keyword) {
  for (const KindToken& t : ss_obj_prop)
    if (std::strcmp(t.keyword, keyword) == 0) return t.kind;
  return 1;
}

// Letters add to what the object already has; none clears a flag. M and R set separate bits of the
// property, so "MR" gives 1 | 2 = 3. Unknown letters are skipped.
int setObjAttrs(SSX*, SSObj* obj, const char* letters) {
  for (const char* p = letters; *p; ++p) {
    switch (*p) {
      case 'A': obj->flags[0] |= OBJ_F1_BIT6; break;
      case 'H': obj->flags[0] |= OBJ_F1_HIDDEN; break;
      case 'L': obj->flags[0] |= OBJ_F1_LOCKED; break;
      case 'M': setProperty(obj, property(obj) | 1); break;
      case 'P': obj->flags[1] |= OBJ_F2_PRINT; break;
      case 'R': setProperty(obj, property(obj) | 2); break;
      default: break;
    }
  }
  return 1;
}

// The placement property is rebuilt from 0, but the other flags are only switched on: a zero
// argument leaves the flag as it was.
void SSSetProperties(SSX*, SSObj* obj, int moveOnly, int fixed, int hidden, int locked, int bit6, int printed) {
  setProperty(obj, 0);
  if (moveOnly) setProperty(obj, 1);
  if (fixed) setProperty(obj, property(obj) | 2);
  if (hidden) obj->flags[0] |= OBJ_F1_HIDDEN;
  if (locked) obj->flags[0] |= OBJ_F1_LOCKED;
  if (bit6) obj->flags[0] |= OBJ_F1_BIT6;
  if (printed) obj->flags[1] |= OBJ_F2_PRINT;
}

int ssAppTypeFromObjType(int kind) {
  switch (kind) {
    case SSOBJ_EQUATION: return 6;
    case SSOBJ_AUDIO: return 5;
    case SSOBJ_SHEET: return 3;
    case SSOBJ_DEDIR: return 1;
    case SSOBJ_DATA: return 7;
    case SSOBJ_HTML: return 9;
    case SSOBJ_BUILDER: return 11;
    default: return 2;
  }
}

// The type word is checked before the cast, so the id of another sort of object gives null instead
// of a misread record. The pointer holds only until the chart's object is resized.
SSChart* ChartPtr(SSX* ctx, uint32_t chartId) {
  if (!ObjPtr(ctx, chartId) || (ctx->om.types[chartId] & SS_TYPE_MASK) != SS_TYPE_GRAPH) return nullptr;
  return static_cast<SSChart*>(ObjPtr(ctx, chartId));
}

// A null name counts as empty on both sides, so it finds the first chart without a name. 0 means
// no match, as no object has id 0.
uint32_t ssGetGidFromName(SSX* ctx, const char* name) {
  uint32_t registry = ctx->doc->charts;
  for (int i = 0, n = zSizeArray(ctx, registry); i < n; ++i) {
    uint32_t id = zReadArray(ctx, registry, nullptr, i, nullptr);
    const SSChart* chart = ChartPtr(ctx, id);
    if (chart && std::strcmp(chart->name ? chart->name : "", name ? name : "") == 0) return id;
  }
  return 0;
}

void BksGraph(SSX* ctx, uint32_t chartId) {
  // Only 0 is raised to 1; any other value of the mark is kept.
  if (SSChart* chart = ChartPtr(ctx, chartId); chart && chart->obsolete == 0) chart->obsolete = 1;
}

// Null until it is assigned, so it must be set before a call goes through it.
int (*SSChartGroupRefresh)(SSX* ctx, uint32_t chartId, int column) = nullptr;

uint32_t SSGetChartId(SSX* ctx, const char* name) { return ssGetGidFromName(ctx, name); }

// Entries are gathered in a vector first, so a bad piece can end the parse with nothing to free.
SeriesRangeList* ssSeriesFromRngStr(SSX* ctx, const char* text) {
  std::vector<ChartRangeEntry> entries;
  std::string copy = text ? text : "";
  size_t at = 0;
  // The last piece has no comma and ends at the text's length. For "A1,B2" the pieces start at 0
  // and 3, then at becomes 6, past the size of 5, and the loop ends.
  while (at <= copy.size()) {
    size_t comma = copy.find(',', at);
    if (comma == std::string::npos) comma = copy.size();
    std::string piece = copy.substr(at, comma - at);
    at = comma + 1;
    trim(nullptr, piece.data(), 2);
    // The trim works on the buffer and not on the string's length, so the length is taken again
    // from the terminating zero.
    piece.resize(std::strlen(piece.c_str()));
    if (piece.empty()) continue;   // runs of commas, and commas at the ends
    ChartRangeEntry e{};
    // Tested before the parser sees the piece: a lost reference stays in the list as a marked
    // entry instead of failing the whole text.
    if (RefErrStr && piece == RefErrStr) {
      e.flags = SERIES_INVALID;
    } else if (!PrsArea(ctx, piece.c_str(), &e.range)) {
      return nullptr;
    }
    entries.push_back(e);
  }
  if (entries.empty()) return nullptr;
  auto* list = new SeriesRangeList{int32_t(entries.size()), new ChartRangeEntry[entries.size()]};
  std::memcpy(list->entries, entries.data(), entries.size() * sizeof(ChartRangeEntry));
  return list;
}

// Matches the new and new[] of ssSeriesFromRngStr; the entries go first because the list holds
// their pointer.
void ssFreeSeries(SeriesRangeList* list) {
  if (!list) return;
  delete[] list->entries;
  delete list;
}

void ssChartGetRngStr(SSX* ctx, char* out, const Rng* r) {
  // A range of one cell is written as a plain cell reference, not as a range with two equal
  // corners.
  if (r->row1 == r->row2 && r->col1 == r->col2 && r->sheet1 == r->sheet2) {
    const Coord c{r->row1, r->col1, r->sheet1};
    getfullstrcord(ctx, out, &c);
  } else {
    getfullrngstr(ctx, out, r);
  }
}

void ssChartGetRefErrStr(SSX*, char* out) { std::strcpy(out, RefErrStr ? RefErrStr : "ERR#REF"); }

char* ssSeriesRngStr(SSX* ctx, const SeriesRangeList* list) {
  std::string text;
  for (int i = 0; list && i < list->count; ++i) {
    const ChartRangeEntry& e = list->entries[i];
    if (e.flags & SERIES_LEFT_OUT) continue;
    char piece[SERIES_RANGE_TEXT_MAX + 1];
    if (e.flags & SERIES_INVALID) ssChartGetRefErrStr(ctx, piece);
    else ssChartGetRngStr(ctx, piece, &e.range);
    text += piece;
    if (i != list->count - 1) text += ',';
    // Checked after each piece, comma included, so the text stops growing soon after it passes the
    // limit.
    if (text.size() > size_t(SERIES_TEXT_MAX)) return nullptr;
  }
  // A null or empty list still gives an allocated empty string, so null means too long or out of
  // memory.
  auto* out = static_cast<char*>(TaskAlloc(ctx->om.heap, text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

KelData ssChartGetSeries(SSX* ctx, const char* chartName) {
  const SSChart* chart = ChartPtr(ctx, SSGetChartId(ctx, chartName));
  if (!chart || !chart->series || chart->seriesCount <= 0) return 0;
  KelData out = KvMakeArray(0);
  for (int i = 0; i < chart->seriesCount; ++i) {
    char* text = ssSeriesRngStr(ctx, &chart->series[i]);
    // A series whose text can't be made still takes its place as an empty string, so array index i
    // stays series i.
    out = KvAddStrToArray(out, i, text ? text : "");
    TaskFree(ctx->om.heap, text);
  }
  return out;
}
