#include "grgfx.h"

#include <cstdlib>
#include <vector>

#include "gedoc.h"
#include "geshell.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvtaskmem.h"
#include "kvtasks.h"

namespace {

constexpr int kNoSuchGraphic = 23623, kGraphicFreed = 23618, kTooFewArguments = 23620;

std::vector<GE*>& graphics() {
  static auto* table = new std::vector<GE*>;
  return *table;
}
int gLastId = 0;

[[noreturn]] void raise(int code) { KelStrAbort(4135, KvGetStr(code), nullptr); }

}  // namespace

int GrCreateGFX(int task, int mainGraphic) {
  GE* ge = grMainInit(task, mainGraphic, gLastId + 1);
  if (!ge) return 0;
  ++gLastId;
  graphics().push_back(ge);
  return ge->gfxId;
}

int GrRetrieveGFX(int id, int* position, GE** ge) {
  int found = -1;
  const std::vector<GE*>& table = graphics();
  for (size_t i = 0; i < table.size(); i++)
    if (table[i] && table[i]->gfxId == id) found = int(i);
  *position = found;
  if (found < 0) return kNoSuchGraphic;
  *ge = table[size_t(found)];
  return *ge && !(*ge)->freed ? 0 : kGraphicFreed;
}

int GrFreeGFX(GE* ge, int position) {
  std::vector<GE*>& table = graphics();
  if (position >= 0 && size_t(position) < table.size()) table.erase(table.begin() + position);
  return grFreeGraphic(ge);
}

KelData KvMakeGFXData(GE* ge) { return ge ? KvMakeIntData(ge->gfxId) : 0; }

int extractGraphicFromDataPtr(KelData handle, GE** ge) {
  int position = -1;
  if (!KvIsNullWord(handle)) return GrRetrieveGFX(KvIntFromDataPtr(handle), &position, ge);
  for (GE* g : graphics())
    if (g && !g->freed && (g->taskFlags & kGeMainGraphic) && g->pid == kvRunningTask) {
      *ge = g;
      return 0;
    }
  return kNoSuchGraphic;
}

int KelbAssignGraphic(KelData args) {
  KelRetData = 0;
  if (!KvIsArray(args) || KvArraySize(args) < 2) raise(kTooFewArguments);
  GE* ge = nullptr;
  if (const int code = extractGraphicFromDataPtr(KvArrayElement(args, 0), &ge)) raise(code);
  const KelData uid = KvArrayElement(args, 1);
  const int task = KvIsNullWord(uid) ? kvRunningTask : KvTaskOfUid(KvIntFromDataPtr(uid));
  if (task > 0 && grGetGraphicPid(ge) != task) assignGE(ge, task);
  return 0;
}
