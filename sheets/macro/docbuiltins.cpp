#include "docbuiltins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dumpwrite.h"
#include "errcodes.h"
#include "extdocinfo.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "kvlinks.h"
#include "kvmsgcat.h"
#include "kvtasks.h"
#include "xlt.h"

void SSExitWithData(SSX*, int code, const char* text) {
  KelData data = KvMakeArray(2);
  data = KvAddStrToArray(data, 0, KvGetStr(code));
  data = KvAddStrToArray(data, 1, text ? text : "");
  KvExitWithData(code, data);
}

int ssCreateZeroLengthFile(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoErr();
  close(fd);
  return 0;
}

void SSwriteTheFile(SSX* ctx, int report) {
  const char* path = ctx->doc->filePath;
  auto fail = [&](int code, const char* text) {
    if (report) KelStrAbort(code, text, path);
  };
  // A document held for reading only is never written, whoever holds the lock.
  if (ctx->readOnly || !ctx->writable || !path[0]) return fail(4135, XLT("File not writable"));
  AFAccessInfo access{};
  AFGetAccessInfo(path, &access);
  if (!access.exists) {
    if (int status = ssCreateZeroLengthFile(path); status != 0) return fail(status, "");
    int readOnly = 0;
    int status = AFTaskLockFile(path, ctx->task, &readOnly, 0);
    if (status != 0 || readOnly) {
      AFTaskUnlockFile(path, ctx->task, readOnly);
      return fail(status ? status : 10253, "");
    }
  }
  // The writer replaces the file only once the new text is wholly on disk.
  if (int status = ssDumpDocument(ctx, path, SS_DUMP_NORMAL, nullptr); status != 0) return fail(status, "");
  chmod(path, KvChmodValueFromCodes(path, ctx->groupCode, ctx->othersCode));
  ctx->doc->modified = 0;
  ctx->hasFile = 1;
}

namespace {

KelData names(const ExtDocInfo& info) {
  KelData list = KvMakeArray(0);
  int i = 0;
  for (const ExtDocName& n : info.names) {
    KelData pair = KvMakeArray(2);
    pair = KvAddStrToArray(pair, 0, n.name.c_str());
    pair = KvAddStrToArray(pair, 1, n.coordinate.c_str());
    list = KvAddArrayToArray(list, i++, pair);
  }
  return list;
}

}  // namespace

KelData SSKelExtDocInfo(SSX* ctx, KelData args) {
  if (!KvIsArray(args) || KvArraySize(args) < 2) return KV_NULL;
  const KelData flags = KvArrayElement(args, 1);
  if (!KvIsArray(flags) || KvArraySize(flags) != 3) return KV_NULL;
  const bool want[3] = {KvIntFromArray(flags, 0) != 0, KvIntFromArray(flags, 1) != 0, KvIntFromArray(flags, 2) != 0};
  ExtDocRequest request{};
  request.what = (want[0] ? EXTINFO_NAMES : 0u) | (want[1] ? EXTINFO_OBJECTS : 0u) | (want[2] ? EXTINFO_VIEWS : 0u);
  ExtDocInfo info;
  if (ctx) {
    ssGetExtDocInfoFromCurrent(ctx, &request, &info);
  } else {
    const char* path = KvIsString(KvArrayElement(args, 0)) ? KvStrPtrFromArray(args, 0) : nullptr;
    if (!path || RecognizeFile(path) != 203) return KV_NULL;
    int links = 0;
    if (!SSGetExtDocInfo(nullptr, path, &info, &request, nullptr, 203, &links)) return KV_NULL;
  }
  KelData result = KvMakeArray(3);
  if (want[0] && !info.names.empty()) result = KvAddArrayToArray(result, 0, names(info));
  if (want[1]) {
    KelData objects = KvMakeArray(0);
    int i = 0;
    for (const ExtDocObject& o : info.objects)
      if (o.kind != 16) objects = KvAddStrToArray(objects, i++, o.name.c_str());
    if (i) result = KvAddArrayToArray(result, 1, objects);
    else KvFreeData(objects);
  }
  if (want[2] && !info.views.empty()) {
    KelData views = KvMakeArray(0);
    int i = 0;
    for (const std::string& v : info.views) views = KvAddStrToArray(views, i++, v.c_str());
    result = KvAddArrayToArray(result, 2, views);
  }
  ssExtDocInfoFree(&info);
  return result;
}

uintptr_t KvSSKelExtDocInfo(uintptr_t args) { return uintptr_t(SSKelExtDocInfo(nullptr, KelData(args))); }
