// File errors are the host's numbers, raised with the path as subject.
#include "keldocfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "clipboard.h"
#include "dumpwrite.h"
#include "kelcall.h"
#include "kvhostsvc.h"
#include "marks.h"
#include "ssxinit.h"
#include "xlt.h"

namespace {

std::string absolute(const char* path) {
  if (!path || path[0] == '/') return path ? path : "";
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : std::string(path);
}

const char* lastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

KelData SSKelRename(SSX* ctx, KelData args) {
  const std::string path = absolute(KvStrPtrFromArray(args, 0));
  const std::string current = absolute(ctx->doc->filePath);
  if (path.empty() || path.size() >= sizeof ctx->doc->filePath) SSKelAbort(ctx, 4135, path.c_str(), XLT("Invalid path"));
  ctx->groupCode = KvIntFromArray(args, 2);
  ctx->othersCode = KvIntFromArray(args, 3);
  const bool readOnly = KvIntFromArray(args, 4) != 0;
  AFAccessInfo access{};
  AFGetAccessInfo(path.c_str(), &access);
  ctx->writable = 1;
  const bool changed = path != current;
  if (access.exists && changed && !readOnly) {
    int lockedReadOnly = 0;
    if (const int status = AFTaskLockFile(path.c_str(), ctx->task, &lockedReadOnly, 0); status != 0)
      SSKelAbort(ctx, status, path.c_str(), nullptr);
  }
  ctx->hasFile = access.exists ? 1 : 0;
  if (changed && !current.empty()) AFTaskUnlockFile(current.c_str(), ctx->task, ctx->readOnly);
  ctx->readOnly = readOnly ? 1 : 0;
  if (!changed) return KV_NULL;
  ssPokeDialogs(ctx, 10306, current.c_str());
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", path.c_str());
  ssSetTaskText(ctx, &ctx->title, path.c_str());
  ssSetTaskText(ctx, &ctx->dispName, path.c_str());
  ssSetTaskText(ctx, &ctx->iconTitle, lastPart(path));
  if (!readOnly) ssPokeDialogs(ctx, 10321, path.c_str());
  return KV_NULL;
}

KelData SSKelWriteLocal(SSX* ctx, KelData args) {
  const std::string path = absolute(KvStrPtrFromArray(args, 0));
  const double revision = KvIsNumber(KvArrayElement(args, 1)) ? KvFloatFromArray(args, 1) : ctx->doc->revision;
  const bool local = KvIntFromArray(args, 2) != 0;
  if (local) ctx->writeLinksLocal = 1;
  int lockedReadOnly = 0;
  if (const int status = AFTaskLockFile(path.c_str(), ctx->task, &lockedReadOnly, 0); status != 0) {
    ctx->writeLinksLocal = 0;
    SSKelAbort(ctx, status, path.c_str(), nullptr);
  }
  const int status = DumpPellum(ctx, revision, path.c_str(), 1, 80, 0);
  AFTaskUnlockFile(path.c_str(), ctx->task, lockedReadOnly);
  ctx->writeLinksLocal = 0;
  if (status != 0) SSKelAbort(ctx, status, path.c_str(), nullptr);
  return KV_NULL;
}

KelData SSKelDeleteDoc(SSX* ctx) {
  if (ctx->secondary) SSKelAbort(ctx, 10436, ctx->iconTitle ? ctx->iconTitle : ctx->doc->filePath, nullptr);
  SSExitClipboard(ctx);
  if (ctx->doc->filePath[0]) unlink(ctx->doc->filePath);
  ssPokeDialogs(ctx, 10001, ctx->doc->filePath);
  return KV_NULL;
}

KelData SSKelDocInfo(SSX* ctx, KelData args) {
  if (KvIntFromArray(args, 0) == 1) {
    KelData a = KvMakeArray(8);
    a = KvAddStrToArray(a, 0, ctx->doc->filePath);
    a = KvAddIntToArray(a, 1, 0);
    const bool inside = ctx->dispName && std::strstr(ctx->dispName, "->");
    a = KvAddIntToArray(a, 2, inside ? 255 : ctx->hasFile);
    a = KvAddIntToArray(a, 3, ctx->accessMode);
    a = KvAddIntToArray(a, 4, ctx->groupCode);
    a = KvAddIntToArray(a, 5, ctx->othersCode);
    a = KvAddIntToArray(a, 6, ctx->writable);
    return KvAddIntToArray(a, 7, ctx->version);
  }
  const KelData info = KvArrayElement(args, 1);
  if (!KvIsArray(info)) return KV_NULL;
  ctx->hasFile = KvIntFromArray(info, 2) ? 1 : 0;
  ctx->accessMode = KvIntFromArray(info, 3);
  ctx->groupCode = KvIntFromArray(info, 4);
  ctx->othersCode = KvIntFromArray(info, 5);
  ctx->writable = KvIntFromArray(info, 6);
  return KV_NULL;
}

KelData SSKelDocMod(SSX* ctx) { return KvAddIntToArray(KvMakeArray(1), 0, ctx->doc->modified ? 1 : 0); }

KelData SSKelHitMod(SSX* ctx, KelData flag) {
  ctx->doc->modified = KvIntFromDataPtr(flag) ? 2 : 0;
  return KV_NULL;
}

KelData SSKelDocStr(SSX* ctx) { SSKelAbort(ctx, 4135, nullptr, XLT("Macro not supported")); }
