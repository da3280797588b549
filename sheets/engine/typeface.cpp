// The typeface table. Names are stored in the suite's spelling of their family, as
// the host maps it.
#include "typeface.h"

#include <cstring>

#include "ofruntime.h"
#include "ssfmthost.h"
#include "ssutil.h"

namespace {

bool reserve(SSX* ctx, TypefaceTable* t, int n) {
  if (n <= t->room) return true;
  int room = t->room ? t->room * 2 : 8;
  if (room < n) room = n;
  auto* names = static_cast<char**>(TaskRealloc(ctx->om.heap, t->names, size_t(room) * sizeof(char*)));
  if (!names) return false;
  std::memset(names + t->room, 0, size_t(room - t->room) * sizeof(char*));
  t->names = names;
  t->room = room;
  return true;
}

}  // namespace

int SSGetNumFaces(SSX*, const TypefaceTable* table) { return table->count; }

int SSGetFaceIndexFromName(SSX*, const TypefaceTable* table, const char* name) {
  for (int i = 1; i < table->count; ++i)
    if (table->names[i] && std::strcmp(table->names[i], name) == 0) return i;
  return -1;
}

int SSAddFontFace(SSX* ctx, TypefaceTable* table, const char* name) {
  if (table->count >= SS_MAX_FACES || !reserve(ctx, table, table->count + 1)) return -1;
  char* copy = ssTaskCopyText(ctx, MapFontFamily(name, 2));
  if (!copy) return -1;
  // A default name stored while the table counted no entries gives way.
  TaskFree(ctx->om.heap, table->names[table->count]);
  table->names[table->count] = copy;
  return table->count++;
}

int SSGetAddFontFace(SSX* ctx, TypefaceTable* table, const char* name) {
  // A face the table holds is reused, the default face of entry 0 as well: a file
  // that lists it keeps one entry for it, and saved back it reads the same.
  if (table->count > 0 && table->names[0] && std::strcmp(table->names[0], name) == 0) return 0;
  int i = SSGetFaceIndexFromName(ctx, table, name);
  return i >= 0 ? i : SSAddFontFace(ctx, table, name);
}

int ssGetAddFontFace(SSX* ctx, const char* name) { return SSGetAddFontFace(ctx, &ctx->doc->faceTable, name); }

const char* SSGetFontNameFromIndex(SSX*, const TypefaceTable* table, int index) {
  if (index < 0 || index >= table->count) index = 0;
  return table->room > 0 ? table->names[index] : nullptr;
}

void SSAddDefaultFontFace(SSX* ctx, TypefaceTable* table, const char* name) {
  if (!reserve(ctx, table, 1)) return;
  char* copy = ssTaskCopyText(ctx, name);
  if (!copy) return;
  TaskFree(ctx->om.heap, table->names[0]);
  table->names[0] = copy;
}

void freeFontFaceTable(SSX* ctx, TypefaceTable* table) {
  for (int i = 0; i < table->room; ++i) TaskFree(ctx->om.heap, table->names[i]);
  TaskFree(ctx->om.heap, table->names);
  *table = TypefaceTable{};
}
