// The registry of contexts, the task's context start-up and the context services
// the module exports (see ssxinit.h).
#include "ssxinit.h"

#include <cstring>
#include <string>
#include <vector>

#include "docbuiltins.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "errcodes.h"
#include "isrlinks.h"
#include "kelrangetext.h"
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
  int readOnly = 0;
  int status = AFTaskLockFile(path, ctx->task, &readOnly, 0);
  if (status != 0 || readOnly) {
    AFTaskUnlockFile(path, ctx->task, readOnly);
    KelStrAbort(status ? status : 10253, "", path);
  }
  status = DumpPellum(ctx, ctx->doc->revision, path, 1, 80, 0);
  AFTaskUnlockFile(path, ctx->task, 0);
  if (status != 0) KelStrAbort(status, "", path);
  return 0;
}

namespace {

// The document as its native text in a value: the dump kept in the write buffer,
// or with SS_NO_WRITE_TO_BUFFER set, written to a temporary file that is read back
// and deleted (the document's own file is never written by a query).
KelData dumpToString(SSX* ctx) {
  std::string text;
  ctx->dumpToMem = 1;
  const int status = ssDumpDocumentText(ctx, ctx->doc->filePath, &text);
  ctx->dumpToMem = 0;
  if (status != 0) return KV_NULL;
  return KvMakeStrData(int(text.size()), text.c_str());
}

}  // namespace

uintptr_t ssXUtil(uintptr_t argsWord) {
  const KelData args = KelData(argsWord);
  if (!KvIsArray(args) || KvArraySize(args) < 1) return 0;
  const int code = KvIntFromArray(args, 0);
  const int n = KvArraySize(args);
  auto element = [&](int i) { return i < n ? KvArrayElement(args, i) : KV_NULL; };
  if (code == 1) {
    int task = RuveTopPidFromPid(RuveMyPid());
    if (KvIsNumber(element(1))) {
      const int owner = KvTaskOfUid(KvIntFromArray(args, 1));
      if (owner >= 0) task = owner;
    }
    return uintptr_t(KvMakeIntData(SSCreateSSX(task, 0)));
  }
  if (code < 2 || code > 11 || code == 6) return 0;
  SSX* ctx = nullptr;
  const int32_t uid = KvIsNumber(element(1)) ? KvIntFromArray(args, 1) : 0;
  const int found = SSGetSSXFromUid(uid, &ctx);
  if (code == 10) {
    if (found != 0) KelStrAbort(found, "", "");
    const KelData data = element(2);
    const char* base = KvIsString(element(3)) ? KvStrPtrFromArray(args, 3) : nullptr;
    if (KvIsString(data)) {
      const char* text = KvStrPtrFromDataPtr(data);
      ssLoadCorvexBuffer(ctx, base, text, std::strlen(text));
    } else if (KvIsBinary(data)) {
      unsigned char* bytes = nullptr;
      const int size = KvBinaryFromDataPtr(data, &bytes);
      ssLoadCorvexBuffer(ctx, base, reinterpret_cast<const char*>(bytes), size_t(size));
    } else {
      KelStrAbort(4135, XLT("Invalid data for buffer to read"), "ssx_read_buffer$");
    }
    return 0;
  }
  if (found != 0) return 0;
  switch (code) {
    case 2: KvFreeSSXbyUID(uid); return 0;
    case 3: {
      const char* path = KvIsString(element(2)) ? KvStrPtrFromArray(args, 2) : nullptr;
      if (!path) return 0;
      const char* base = KvIsString(element(3)) ? KvStrPtrFromArray(args, 3) : nullptr;
      ssLoadCorvexFile(ctx, path, base);
      return 0;
    }
    case 4: {
      const char* path = KvIsString(element(2)) ? KvStrPtrFromArray(args, 2) : nullptr;
      if (path) DumpPellum(ctx, ctx->doc->revision, path, 1, 80, 0);
      return 0;
    }
    case 5: KvSetTaskSSXData(RuveMyPid(), uid, KvFreeSSXbyPID, KvGetPIDfromSSX); return 0;
    case 7: {
      KelData request = KvMakeArray(2);
      KelData flags = KvMakeArray(3);
      for (int i = 0; i < 3; ++i) flags = KvAddIntToArray(flags, i, 1);
      request = KvAddArrayToArray(request, 1, flags);
      KelData result = SSKelExtDocInfo(ctx, request);
      KvFreeData(request);
      return uintptr_t(result);
    }
    case 8: return uintptr_t(SSKelPrsRngFuncs(ctx, element(2), element(3)));
    case 9: return uintptr_t(dumpToString(ctx));
    default: return 0;
  }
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
