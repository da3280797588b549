// File errors are the host's numbers, raised with the path as subject.
#include "keldocfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "ssframe.h"
#include "kelexit.h"
#include "kvfsnotice.h"
#include "clipboard.h"
#include "dumpread.h"
#include "docbuiltins.h"
#include "dumpwrite.h"
#include "kvtaskcall.h"
#include "sshost.h"
#include "ssloop.h"
#include "ssthimble.h"
#include "undo.h"
#include "kelcall.h"
#include "kelclip.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvprompts.h"
#include "marks.h"
#include "prtjob.h"
#include "uisvc.h"
#include "ssxinit.h"
#include "xlt.h"

namespace {

// An untitled sheet (no path) stays without one: it is not the current directory.
std::string absolute(const char* path) {
  // A null or empty path gives an empty string, and a path that starts with "/" comes back
  // unchanged. Otherwise the current directory goes in front: "a.ss" in /home/u gives
  // "/home/u/a.ss". Nothing is normalised, so callers that compare two results compare plain text,
  // and "./a.ss" differs from "a.ss".
  if (!path || !path[0] || path[0] == '/') return path ? path : "";
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : std::string(path);
}

// The result points into the caller's string and is valid only while that string lives unchanged.
// For "/d/a.ss" the last slash is at 2, so the pointer starts at 3, "a.ss"; without a slash it is
// the whole text.
const char* lastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

// Changes the document's names, codes and locks; nothing on disk is moved or written. The new
// file's lock comes before the old one is let go, so a refused lock aborts while the document
// still holds its own file and path. Element 1 of the arguments is not read.
KelData SSKelRename(SSX* ctx, KelData args) {
  const std::string path = absolute(KvStrPtrFromArray(args, 0));
  const std::string current = absolute(ctx->doc->filePath);
  // A length equal to the field's size is refused too, since the terminating null needs a place;
  // the copy into filePath below therefore never cuts the path.
  if (path.empty() || path.size() >= sizeof ctx->doc->filePath) SSKelAbort(ctx, 4135, path.c_str(), XLT("Invalid path"));
  ctx->groupCode = KvIntFromArray(args, 2);
  ctx->othersCode = KvIntFromArray(args, 3);
  const bool readOnly = KvIntFromArray(args, 4) != 0;
  AFAccessInfo access{};
  AFGetAccessInfo(path.c_str(), &access);
  ctx->writable = 1;
  const bool changed = path != current;
  // Only an existing file under another path is locked; a read-only rename takes no lock.
  if (access.exists && changed && !readOnly) {
    int lockedReadOnly = 0;
    if (const int status = AFTaskLockFile(path.c_str(), ctx->task, &lockedReadOnly, 0); status != 0)
      SSKelAbort(ctx, status, path.c_str(), nullptr);
  }
  ctx->hasFile = access.exists ? 1 : 0;
  // The unlock is given the read-only state the old path was held with, so ctx->readOnly may only
  // be overwritten after it.
  if (changed && !current.empty()) AFTaskUnlockFile(current.c_str(), ctx->task, ctx->readOnly);
  ctx->readOnly = readOnly ? 1 : 0;
  // With the same path only the codes and flags above change; the titles and dialogs are left
  // alone.
  if (!changed) return KV_NULL;
  // This notice carries the old path, so it goes out before filePath is overwritten.
  ssPokeDialogs(ctx, 10306, current.c_str());
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", path.c_str());
  ssSetTaskText(ctx, &ctx->title, path.c_str());
  ssSetTaskText(ctx, &ctx->dispName, path.c_str());
  ssSetTaskText(ctx, &ctx->iconTitle, lastPart(path));
  if (!readOnly) ssPokeDialogs(ctx, 10321, path.c_str());
  return KV_NULL;
}

namespace {

// Hands the context's own group and others codes back, so the rename leaves them as they are. Slot
// 1 stays unset because SSKelRename does not read it, and read-only 0 makes it lock an existing
// target.
KelData renameArgs(const SSX* ctx, const std::string& path) {
  KelData a = KvAddStrToArray(KvMakeArray(5), 0, path.c_str());
  a = KvAddIntToArray(a, 2, ctx->groupCode);
  a = KvAddIntToArray(a, 3, ctx->othersCode);
  return KvAddIntToArray(a, 4, 0);
}

// The argument array belongs to this function and is freed on both ways out, since a refused
// rename leaves SSKelRename by an exception.
void renameTo(SSX* ctx, const std::string& path) {
  const KelData args = renameArgs(ctx, path);
  try {
    SSKelRename(ctx, args);
  } catch (...) {
    KvFreeData(args);
    throw;
  }
  KvFreeData(args);
}

}  // namespace

KelData SSKelSaveAsFromWindow(SSX* ctx, KelData) {
  const std::string old = absolute(ctx->doc->filePath);
  // The dialog offers the document by the path its title names it by (the one it was
  // opened by, relative or not), so that a bare name goes beside it and the title
  // names the new file the same way, not by its absolute path.
  const std::string shown = ctx->title && absolute(ctx->title) == old ? ctx->title : old;
  // A cancelled dialog returns here, before anything about the document has changed.
  std::string named;
  if (!KvAskForSaveAsPath(shown, &named)) return KV_NULL;
  const std::string path = absolute(named.c_str());
  // Asked before the save, which may create the file; afterwards it could not be told whether an
  // empty file was there already.
  const bool existed = access(path.c_str(), F_OK) == 0;
  // The rename sets all three texts to the new path, so copies are kept for a failed save.
  const std::string names[3] = {ctx->title ? ctx->title : "", ctx->dispName ? ctx->dispName : "",
                                ctx->iconTitle ? ctx->iconTitle : ""};
  const auto untitledReadOnly = ctx->readOnly;
  try {
    // A refused lock goes straight to the outer handler. SSKelRename aborts before it touches the
    // path or the titles, so there are no names to restore.
    renameTo(ctx, path);
    try {
      SSwriteTheFile(ctx, 1);
    } catch (const KelMacroError&) {
      // The save takes its file before it writes: a new file it could not fill goes.
      struct stat st {};
      if (!existed && stat(path.c_str(), &st) == 0 && st.st_size == 0) unlink(path.c_str());
      if (!old.empty()) {
        // Renaming back swaps the locks again as well, but it sets the titles to the absolute old
        // path. That is why the three saved names are put back after it.
        renameTo(ctx, old);
      } else {
        // An untitled sheet whose first save failed is untitled again, and lets go of
        // the file it was to replace.
        if (existed) AFTaskUnlockFile(path.c_str(), ctx->task, ctx->readOnly);
        ctx->doc->filePath[0] = 0;
        ctx->hasFile = 0;
        ctx->readOnly = untitledReadOnly;
      }
      // The document keeps the names it had.
      ssSetTaskText(ctx, &ctx->title, names[0].c_str());
      ssSetTaskText(ctx, &ctx->dispName, names[1].c_str());
      ssSetTaskText(ctx, &ctx->iconTitle, names[2].c_str());
      // Passes the error to the outer handler, which tells the user and skips the title line
      // below.
      throw;
    }
    ssSetTaskText(ctx, &ctx->title, named.c_str());
  } catch (const KelMacroError& e) {
    SSTellFileFailure(e.code, e.text, e.path, path);
  }
  for (int w = 0; w < ctx->nWins; ++w) UpdateWinTitle(ctx, w, ctx->nWins == 1 ? 1 : 0);
  return KV_NULL;
}

KelData SSKelSaveFromWindow(SSX* ctx, KelData) {
  SSSaveFromWindow(ctx);
  return KV_NULL;
}

KelData SSKelPrintFromWindow(SSX* ctx, KelData) {
  // The suffix is added, not exchanged: "/d/a.ss" prints to "/d/a.ss.ps". An untitled sheet prints
  // to "untitled.ps" in the current directory.
  const std::string out = (ctx->doc->filePath[0] ? absolute(ctx->doc->filePath) : std::string("untitled")) + ".ps";
  PrintRequest request = ssPrintRequestFromSetup(ctx, out.c_str());
  if (const int16_t status = PrintSS(ctx, &request)) {
    // A failure of the job itself leaves its text (or its title); another is the host's
    // number. Told as every editor tells a failed print, by the file.
    const std::string title = ctx->errorTitle ? ctx->errorTitle : "", text = ctx->errorText ? ctx->errorText : "";
    SSTellFileFailure(status, text.empty() ? title : text, "", out);
    return KV_NULL;
  }
  SSStatusMessage(ctx, (std::string(XLT("Printed to")) + " " + out).c_str());
  return KV_NULL;
}

// Writes the document to another path without renaming it: its own path, titles and modified state
// are not touched here. The target's lock is held only for the write.
KelData SSKelWriteLocal(SSX* ctx, KelData args) {
  const std::string path = absolute(KvStrPtrFromArray(args, 0));
  // A revision argument that is not a number means the document's own revision.
  const double revision = KvIsNumber(KvArrayElement(args, 1)) ? KvFloatFromArray(args, 1) : ctx->doc->revision;
  const bool local = KvIntFromArray(args, 2) != 0;
  if (local) ctx->writeLinksLocal = 1;
  int lockedReadOnly = 0;
  if (const int status = AFTaskLockFile(path.c_str(), ctx->task, &lockedReadOnly, 0); status != 0) {
    // SSKelAbort does not return, so the flag set above has to be cleared before it.
    ctx->writeLinksLocal = 0;
    SSKelAbort(ctx, status, path.c_str(), nullptr);
  }
  // The status is held back until the lock is released and the flag cleared; raising it at once
  // would leave both behind.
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

// Operation 1 returns the eight information words; any other value stores words 2 to 6 of the
// given array. The path, word 1 and the version are never taken back.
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
  // Without an array nothing is changed.
  const KelData info = KvArrayElement(args, 1);
  if (!KvIsArray(info)) return KV_NULL;
  // Stored as 0 or 1 only, so the 255 reported for a "->" name comes back as 1.
  ctx->hasFile = KvIntFromArray(info, 2) ? 1 : 0;
  ctx->accessMode = KvIntFromArray(info, 3);
  ctx->groupCode = KvIntFromArray(info, 4);
  ctx->othersCode = KvIntFromArray(info, 5);
  ctx->writable = KvIntFromArray(info, 6);
  return KV_NULL;
}

KelData SSKelDocMod(SSX* ctx) { return KvAddIntToArray(KvMakeArray(1), 0, ctx->doc->modified ? 1 : 0); }

// A set state is stored as 2, which SSKelDocMod still reports as 1.
KelData SSKelHitMod(SSX* ctx, KelData flag) {
  ctx->doc->modified = KvIntFromDataPtr(flag) ? 2 : 0;
  return KV_NULL;
}

KelData SSKelDocStr(SSX* ctx) { SSKelAbort(ctx, 4135, nullptr, XLT("Macro not supported")); }

namespace {
// Set while a reload runs: an open or revert asked meanwhile is ignored.
bool& reloading(const SSX* ctx) {
  // One flag for each context, erased when the context is freed, so that a later context at the
  // same address does not start with a flag left set. The second static registers that callback
  // once.
  static std::map<const SSX*, bool> flags;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { flags.erase(c); }), true);
  return flags[ctx];
}
}  // namespace

// Empties the document and loads it from its path. A missing file, or no path, gives an empty
// document and status 0. Callers guard it with the reloading flag and raise the status themselves.
int SSRevert(SSX* ctx, int reload) {
  // The path lives in the document record, which is made anew.
  char path[sizeof ctx->doc->filePath];
  std::snprintf(path, sizeof path, "%s", ctx->doc->filePath);
  SSExitClipboard(ctx);
  ssKelFreeDeferredPaste(ctx);
  SSFreeDocSpecificStuff(ctx);
  ssReInitDocStuff(ctx);
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", path);
  ctx->doc->modified = 0;
  ctx->hasFile = access(path, F_OK) == 0 ? 1 : 0;
  KvSSSetFuncCallCounter(ctx->task, 0);
  // The old position may not exist in the new document, so the first window becomes current at the
  // origin and the marks are dropped.
  if (ctx->curWin) {
    ctx->curWin = &ctx->wins[0];
    ctx->curWinIndex = 0;
    ctx->wins[0].openCell = Coord{0, 0, 0};
    ctx->wins[0].topLeft = Coord{0, 0, 0};
    MarksKill(ctx);
  }
  // The option is visible to the load through the context and is put back to its earlier value
  // afterwards.
  const int saved = ctx->reload;
  ctx->reload = reload;
  const int status = ctx->hasFile ? LoadPellum(ctx, path, 0, 0, 0) : 0;
  ctx->reload = saved;
  ssLoopState(ctx).displayDirty = true;
  return status;
}

KelData SSKelRevert(SSX* ctx) {
  if (reloading(ctx)) return KV_NULL;
  reloading(ctx) = true;
  ssCloseOtherWindows(ctx);
  ssPokeDialogs(ctx, 10317, ctx->doc->filePath);
  // The document read again is the file as written: other tasks treat it as closed.
  if (!ctx->secondary) FSPokeAll(ctx->doc->filePath, 6);
  const int status = SSRevert(ctx, 0);
  KvRmBackupFile(ctx->doc->filePath);
  // Cleared before the abort, which does not return; a flag left set would make every later open
  // and revert do nothing.
  reloading(ctx) = false;
  if (status != 0) SSKelAbort(ctx, status, ctx->doc->filePath, nullptr);
  return KV_NULL;
}

// The new file is locked and opened first, and either failure aborts while the document still has
// its old path and lock. After that the path, lock and titles change over and SSRevert loads the
// contents.
KelData SSKelOpenFile(SSX* ctx, KelData args, KelData readOnlyArg, KelData reloadArg) {
  if (reloading(ctx)) return KV_NULL;
  char given[1026];
  std::snprintf(given, sizeof given, "%s", KvStrPtrFromArray(args, 0));
  const std::string path = absolute(given);
  const std::string old = absolute(ctx->doc->filePath);
  const bool readOnly = readOnlyArg != KV_NULL && KvIntFromDataPtr(readOnlyArg) != 0;
  AFAccessInfo access{};
  AFGetAccessInfo(path.c_str(), &access);
  // Starts from the caller's flag and is passed by address to the lock; what it holds afterwards
  // becomes the document's read-only state.
  int lockedReadOnly = readOnly ? 1 : 0;
  const bool changed = path != old;
  if (access.exists && changed) {
    if (const int status = AFTaskLockFile(path.c_str(), ctx->task, &lockedReadOnly, ctx->lockMode); status != 0)
      SSKelAbort(ctx, status, path.c_str(), nullptr);
  }
  ssCloseOtherWindows(ctx);
  int rev2 = 0;
  if (const int status = SSOpenDoc(ctx, path.c_str(), &rev2); status != 0) {
    // Only a changed path is unlocked: when the document's own file is opened again, its lock must
    // stay.
    if (changed) AFTaskUnlockFile(path.c_str(), ctx->task, lockedReadOnly);
    SSKelAbort(ctx, status, path.c_str(), nullptr);
  }
  // Set only after the aborts above, so none of them can leave it on.
  reloading(ctx) = true;
  // Uses the old lock's read-only state, so it comes before ctx->readOnly is replaced.
  if (changed && !old.empty()) AFTaskUnlockFile(old.c_str(), ctx->task, ctx->readOnly);
  if (!old.empty()) FSPokeAll(old.c_str(), 6);
  ctx->readOnly = lockedReadOnly;
  // SSRevert takes the path from here, so it must be in place before the call.
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", path.c_str());
  ssSetTaskText(ctx, &ctx->title, path.c_str());
  ssSetTaskText(ctx, &ctx->dispName, path.c_str());
  ssSetTaskText(ctx, &ctx->iconTitle, lastPart(path));
  if (!ctx->secondary) UpdateWinTitle(ctx, 0, 1);
  ssPokeDialogs(ctx, 10306, path.c_str());
  const int status = SSRevert(ctx, reloadArg != KV_NULL && KvIntFromDataPtr(reloadArg) != 0);
  reloading(ctx) = false;
  UndoStart(ctx, 0);
  UndoEnd(ctx);
  if (status != 0) SSKelAbort(ctx, status, path.c_str(), nullptr);
  return KV_NULL;
}
