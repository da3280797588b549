#include "docbuiltins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dumpwrite.h"
#include "errcodes.h"
#include "extdocinfo.h"
#include "kvdatafile.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvlinks.h"
#include "kvmsgcat.h"
#include "kvprompts.h"
#include "kvtasks.h"
#include "uisvc.h"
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

namespace {

// The copy of the file kept beside it while a save runs, "/ss" six characters ".ks":
// made exclusively and readable by the owner alone, so no other file is written
// through its name and no one else reads the document from it. "" on failure.
std::string keepCopy(const char* path, int* status) {
  std::string dir = path;
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash ? slash : 1);
  std::string temp = dir + (dir == "/" ? "" : "/") + "ssXXXXXX.ks";
  const int fd = mkstemps(temp.data(), 3);
  if (fd < 0) {
    *status = ErrnoErr();
    return "";
  }
  fchmod(fd, 0600);
  close(fd);
  if (const int copy = KelbCopyFile(path, temp.c_str()); copy != 0) {
    unlink(temp.c_str());
    errno = copy;
    *status = ErrnoErr();
    return "";
  }
  return temp;
}

}  // namespace

void SSwriteTheFile(SSX* ctx, int report) {
  auto fail = [&](int code, const char* text, const char* subject) {
    if (report) KelStrAbort(code, text, subject);
  };
  // A document held for reading only is never written, whoever holds the lock.
  if (ctx->readOnly || !ctx->writable || !ctx->doc->filePath[0])
    return fail(4135, XLT("File not writable"), ctx->doc->filePath);
  char path[sizeof ctx->doc->filePath];
  std::snprintf(path, sizeof path, "%s", ctx->doc->filePath);
  if (path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
      const std::string full = std::string(cwd) + "/" + ctx->doc->filePath;
      if (full.size() < sizeof path) std::snprintf(path, sizeof path, "%s", full.c_str());
    }
  }
  AFAccessInfo access{};
  AFGetAccessInfo(path, &access);
  std::string copy;
  if (access.exists) {
    int status = 0;
    copy = keepCopy(path, &status);
    if (copy.empty()) return fail(status, "", path);
  } else {
    if (int status = ssCreateZeroLengthFile(path); status != 0) return fail(status, "", path);
    int readOnly = 0;
    int status = AFTaskLockFile(path, ctx->task, &readOnly, 0);
    if (status != 0 || readOnly) {
      AFTaskUnlockFile(path, ctx->task, readOnly);
      return fail(status ? status : 10253, "", path);
    }
  }
  // The stand-in host gives no write keys: the document is written unenciphered.
  // With SS_NO_WRITE_TO_BUFFER the writer writes the file itself, and nothing is
  // written after it: a second write of the empty buffer would truncate the save.
  const int status = ssDumpDocument(ctx, path, SS_DUMP_NORMAL, nullptr);
  if (status != 0) {
    // The previous contents go back in place of whatever the write left.
    if (!copy.empty()) {
      // When even that fails the copy stays beside the file: it holds the document.
      if (KelbCopyFile(copy.c_str(), path) == 0) unlink(copy.c_str());
    }
    return fail(status, "", path);
  }
  KvRmBackupFile(path);
  if (!copy.empty()) unlink(copy.c_str());
  // The new text was renamed over the file: the lock held the file it replaced, so it
  // is taken again on the file now in place.
  const char* held = access.exists ? ctx->doc->filePath : path;
  AFTaskUnlockFile(held, ctx->task, 0);
  int readOnly = 0;
  AFTaskLockFile(held, ctx->task, &readOnly, ctx->lockMode);
  chmod(path, KvChmodValueFromCodes(path, ctx->groupCode, ctx->othersCode));
  ctx->doc->modified = 0;
  ctx->hasFile = 1;
  // The window says what it saved, by the name its title shows.
  if (report) SSStatusMessage(ctx, (std::string(XLT("Saved")) + " " + ctx->doc->filePath).c_str());
}

void SSTellFileFailure(int code, const std::string& text, const std::string& subject, const std::string& file) {
  KvShowFailure(subject.empty() ? file : subject, text.empty() ? std::string(KvGetStr(code)) : text);
}

bool SSSaveFromWindow(SSX* ctx) {
  try {
    SSwriteTheFile(ctx, 1);
    return true;
  } catch (const KelMacroError& e) {
    SSTellFileFailure(e.code, e.text, e.path, ctx->doc->filePath);
    return false;
  }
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

const char* GetSSPathname() {
  const SSX* ctx = KvGetSSTaskInfo(RuveTopPidFromPid(RuveMyPid()));
  return ctx && ctx->doc ? ctx->doc->filePath : "";
}
