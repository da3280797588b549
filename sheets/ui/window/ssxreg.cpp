// The registry of contexts, the task's context start-up and the context services
// the module exports (see ssxinit.h).
#include "ssxinit.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "docbuiltins.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "errcodes.h"
#include "isrlinks.h"
#include "evaluate.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "sshost.h"
#include "ssprofile.h"
#include "ssthimble.h"
#include "startup.h"
#include "xlt.h"

// ---- the registry -----------------------------------------------------------------

namespace {

std::vector<SSX*>& ssxs() { return ssContextRegistry(); }
int32_t ssx_uid = 0;

// A fresh document in a context that held one.
void ssVfyLoadingNewDoc(SSX* ctx) {
  if (!ctx->doc || !ctx->doc->filePath[0]) return;
  DelTemps(ctx);
  SSFreeDocSpecificStuff(ctx);
  SSInitGlobals(ctx);
  ssInitDocStuff(ctx);
  initTaskDoc(ctx);
}

}  // namespace


SSX* initSS(int task, bool readProfile) {
  if (!readProfile) return initSS(task);
  if (SSLangIsEnglish == -1) {
    char lang[16] = {};
    getStr(8327, lang, sizeof lang);
    SSLangIsEnglish = std::memcmp(lang, "eng", 4) == 0 ? 1 : 0;
  }
  static bool moduleReady = false;
  if (!moduleReady) {
    moduleReady = true;
    ssInitCalcStylePrecs();
    SSSetCalcDepth();
  }
  SSX* ctx = ssNewContext(task, [](SSX* c) { SSGetProfileInfo(c); });
  if (ctx) initTaskDoc(ctx);
  return ctx;
}

void ssReInitDocStuff(SSX* ctx) {
  SSInitGlobals(ctx);
  ssInitDocStuff(ctx);
  initTaskDoc(ctx);
}

int32_t SSCreateSSX(int task, int mainFlag) {
  SSX* ctx = initSS(task, true);
  if (!ctx) return 0;
  ctx->secondary = mainFlag ? 0 : 1;
  ctx->uid = ++ssx_uid;
  ssxs().push_back(ctx);
  return ctx->uid;
}

SSX* SSCreateMainSSX(int task) {
  SSX* ctx = nullptr;
  SSGetSSXFromUid(SSCreateSSX(task, 1), &ctx);
  return ctx;
}

namespace {
void KvFreeSSX(int index) {
  SSX* ctx = ssxs()[size_t(index)];
  ssxs().erase(ssxs().begin() + index);
  // The macro packages drop what they keep for the task.
  KelCallByName("ss_toss_all_task_items$", nullptr, 1, uintptr_t(KvMakeIntData(ctx->uid)));
  ssFreeSSXObj(ctx);
}
}  // namespace

int KvFreeSSXbyUID(int32_t uid) {
  const int i = SSRetrieveSlotIndex(uid);
  if (i < 0) return -1;
  KvFreeSSX(i);
  return 0;
}

int SSFreeSSXbyUID(int32_t uid) { return KvFreeSSXbyUID(uid); }

void KvFreeSSXbyPID(int task) {
  for (int i = int(ssxs().size()) - 1; i >= 0; --i)
    if (ssxs()[size_t(i)]->task == task) KvFreeSSX(i);
}

int KvGetPIDfromSSX(int32_t uid) {
  SSX* ctx = nullptr;
  return SSGetSSXFromUid(uid, &ctx) == 0 ? ctx->task : 0;
}

int SSNumContexts() { return int(ssxs().size()); }
SSX* SSContextAt(int index) {
  return index >= 0 && index < SSNumContexts() ? ssxs()[size_t(index)] : nullptr;
}

// ---- loading and writing ------------------------------------------------------------

int16_t ssLoadCorvexFile(SSX* ctx, const char* path, const char* basePath) {
  ssVfyLoadingNewDoc(ctx);
  SSSetDocPath(ctx, path);
  ssSetTaskText(ctx, &ctx->basePath, basePath ? basePath : path);
  const int status = LoadPellum(ctx, path, 0, -1, 0);
  ssInitLoadStuff(ctx, 0, 0, 1, "", "", 0);
  return int16_t(status);
}

int16_t ssLoadCorvexBuffer(SSX* ctx, const char* basePath, const char* data, size_t length) {
  ssVfyLoadingNewDoc(ctx);
  if (basePath) ssSetTaskText(ctx, &ctx->basePath, basePath);
  TaskFree(ctx->task, ctx->memData);
  ctx->memData = static_cast<char*>(TaskAlloc(ctx->task, length ? length : 1));
  if (!ctx->memData) return int16_t(ErrnoErr());
  if (length) std::memcpy(ctx->memData, data, length);
  ctx->memLength = int32_t(length);
  ctx->memPos = 0;
  ctx->loadFromMem = 1;
  ssSetReadText(ctx, ctx->memData, length);
  const int status = LoadPellum(ctx, nullptr, 0, -1, 0);
  ssInitLoadStuff(ctx, 0, 0, 1, "", "", 0);
  ctx->loadFromMem = 0;
  TaskFree(ctx->task, ctx->memData);
  ctx->memData = nullptr;
  ctx->memLength = 0;
  return int16_t(status);
}

int16_t SSXReadFile(int32_t uid, const char* path, const char* basePath) {
  SSX* ctx = nullptr;
  if (SSGetSSXFromUid(uid, &ctx) != 0) return -1;
  return ssLoadCorvexFile(ctx, path, basePath);
}

int SSXWriteFile(int32_t uid, const char* path) {
  SSX* ctx = nullptr;
  if (int status = SSGetSSXFromUid(uid, &ctx); status != 0) KelStrAbort(status, "", path);
  AFAccessInfo access{};
  AFGetAccessInfo(path, &access);
  if (!access.exists) {
    if (int status = ssCreateZeroLengthFile(path); status != 0) KelStrAbort(status, "", path);
  }
  // A file made for the save goes again when the save fails: a failed save leaves
  // no empty file where there was none.
  auto fail = [&](int status) {
    if (!access.exists) unlink(path);
    KelStrAbort(status, "", path);
  };
  int readOnly = 0;
  int status = AFTaskLockFile(path, ctx->task, &readOnly, 0);
  if (status != 0 || readOnly) {
    AFTaskUnlockFile(path, ctx->task, readOnly);
    fail(status ? status : 10253);
  }
  status = DumpPellum(ctx, ctx->doc->revision, path, 1, 80, 0);
  AFTaskUnlockFile(path, ctx->task, 0);
  if (status != 0) fail(status);
  return 0;
}

uintptr_t ssPackageInsetObject(uintptr_t a, uintptr_t b, uintptr_t c) {
  KelData inset = KvMakeArray(5);
  inset = KvAddIntToArray(inset, 0, 3);
  inset = KvAddDataToArray(inset, 1, KvCopyData(KelData(a)));
  if (KelData(b) != KV_NULL) inset = KvAddDataToArray(inset, 2, KvCopyData(KelData(b)));
  inset = KvAddDataToArray(inset, 3, KvCopyData(KelData(c)));
  return uintptr_t(inset);
}

const char* SSGetEditTypeFaceStr() { return SSEditTypeFaceStr; }
