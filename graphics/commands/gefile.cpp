// The document commands: the modified state, the window title, a new path name, the
// stamps written before a save, writing through the codec, and closing, reverting and
// discarding the document.
#include "gefile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "gecodec.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gepage.h"
#include "cvt_text.h"
#include "gedraw.h"
#include "gedrag.h"
#include "geopen.h"
#include "getools.h"
#include "kvgrsvc.h"
#include "geedit.h"
#include "gemarks.h"
#include "gesel.h"
#include "geshell.h"
#include "getextedit.h"
#include "geview.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"
#include "kvtasks.h"
#include "ofutil.h"
#include "xlt.h"
#include "pxstate.h"

namespace {

constexpr int kInvalidPath = 10257, kHostDocument = 10436;

char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, text, n);
  return out;
}

bool readOnly(const GE* ge) { return ge->fileRec.flags & kGeFileReadOnly; }

void setReadOnly(GE* ge, bool on) {
  ge->fileRec.flags = on ? uint8_t(ge->fileRec.flags | kGeFileReadOnly) : uint8_t(ge->fileRec.flags & ~kGeFileReadOnly);
}

bool autosave(const GE* ge) { return ge->textFlags & kGeAutosaveSet; }

}  // namespace

const char* grDocumentName(const GE* ge) {
  const GeFileRec& f = ge->fileRec;
  if ((f.modFlags & kGeKnownByName) && f.displayName) return f.displayName;
  return f.path ? f.path : "";
}

void grUpdateTitle(GE* ge) {
  if (!ge->shell) return;
  const char* name = grDocumentName(ge);
  std::string title = readOnly(ge) ? KvGetStr(23615) : "";
  title += name;
  // The icon is a path's last part; a name the document is known by stays whole.
  const char* slash = name == ge->fileRec.displayName ? nullptr : std::strrchr(name, '/');
  TmNewTitle(ge, title.c_str(), slash ? slash + 1 : name);
}

int grRenameGraphic(GE* ge, const char* path, int updateTitle, int wantReadOnly) {
  if (!path || !IsValidPathFilename(path)) return kInvalidPath;
  GeFileRec& f = ge->fileRec;
  if (!f.path || std::strcmp(f.path, path) != 0) {
    AFAccessInfo access{};
    AFGetAccessInfo(path, &access);
    char* copy = copyText(ge, path);
    if (!copy) return 23582;
    gfree(ge, f.path);
    f.path = copy;
    setReadOnly(ge, access.exists ? (access.readOnly || wantReadOnly) : wantReadOnly != 0);
    f.flags = access.exists ? uint8_t(f.flags | kGeFileExists) : uint8_t(f.flags & ~kGeFileExists);
    if (access.exists) GEGetAccess(ge, path);
  }
  if (updateTitle) grUpdateTitle(ge);
  return 0;
}

void geUpdateComments(GE* ge) {
  char* user = GEFetchUserName(ge);
  const std::string who = user ? user : "???";
  gfree(ge, user);
  const std::string when = KvGetTimeStr();
  char version[64];
  std::snprintf(version, sizeof version, "%g (%s)", 5.0, "1416005");
  for (int i = 0; i < ge->commentCount; i++) {
    GeTextPair& c = ge->comments[i];
    if (!c.key) continue;
    const char* value = std::strcmp(c.key, "Revisor") == 0 ? who.c_str()
                        : std::strcmp(c.key, "Last Modified") == 0 ? when.c_str()
                        : std::strcmp(c.key, "Last Modified Version") == 0 ? version : nullptr;
    if (!value) continue;
    gfree(ge, c.value);
    c.value = copyText(ge, value);
  }
}

void geUpdateVersion(GE*, GeFileRec* rec) {
  AFileInfo info{};
  AGetDefaultFileInfo(&info);
  rec->revision = info.version;
}

void geCheckPixmapcache(GE* ge) {
  const char* extension = ge->fileRec.docClass == 4 ? ".im" : ".kg";
  const char* path = ge->fileRec.path ? ge->fileRec.path : "";
  std::string name = path;
  if (name.size() > 3 && name.compare(name.size() - 3, 3, extension) == 0) name.resize(name.size() - 3);
  if (const size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (name.size() > 1023) name.resize(1023);
  KvUpdatePixCache(name.c_str());
}

void grRemoveBackupFile(GE* ge, GeFileRec* rec) {
  if (rec->path) KvRmBackupFile(rec->path);
  ge->backupFlags &= uint8_t(~kGeBackupWritten);
  ge->lastBackupTime = KvGetTimeVal();
}

int GEasciiSave(GE* ge, GeFileRec* rec, int toFile, int backup) {
  const bool ownFile = toFile && !backup;
  // Saving asks the host for writing: a file that became writable since it was
  // opened read-only comes back writable. A lock already held keeps its answer.
  int ro = (ge->fileRec.modFlags & kGeLockHeld) ? readOnly(ge) : 0;
  // A file not made yet has no lock to take; the codec makes it.
  AFAccessInfo access{};
  if (ownFile && rec->path) AFGetAccessInfo(rec->path, &access);
  if (ownFile && access.exists) {
    if (const int code = grLockFile(ge, rec->path, (rec->flags & kGeFileNoLock) ? 0 : 1, &ro)) return code;
    if (bool(ro) != readOnly(ge)) {
      setReadOnly(ge, ro);
      grUpdateTitle(ge);
    }
  }
  rec->modFlags = toFile ? uint8_t(rec->modFlags | kGeWriteToFile) : uint8_t(rec->modFlags & ~kGeWriteToFile);
  const int code = GCthimble(ge, rec, 1, 0, 1);
  if (code || !ownFile) return code;
  rec->flags |= kGeFileExists;
  geCheckPixmapcache(ge);
  if (ge->fileRec.modFlags & kGeModified) {
    ge->fileRec.modFlags = uint8_t((ge->fileRec.modFlags & ~kGeModified) | kGeFileSaved);
    ge->modified = 0;
    grModFile(ge, rec->path, readOnly(ge));
    if (autosave(ge)) ge->backupFlags &= uint8_t(~kGeBackupStale);
  }
  return 0;
}

namespace {

// Whether the file holds a graphics document (or does not exist yet).
bool isGraphicsDocument(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return true;
  char head[64] = {};
  const size_t n = std::fread(head, 1, sizeof head - 1, f);
  std::fclose(f);
  return n > 0 && std::strstr(head, "GRAPHICS") != nullptr;
}

// The path with its last suffix replaced by the document's own: ".im" for the
// pixel-image form, ".kg" for every other.
std::string withDocumentSuffix(const char* path, int docClass) {
  std::string p = path;
  const size_t slash = p.rfind('/'), dot = p.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  return p + (docClass == 4 ? ".im" : ".kg");
}

}  // namespace

int gr_save_doc(GE* ge, GeFileRec* rec, int toFile, int backup) {
  if (ge->docKind == 1) rec->docClass = 4;
  // A document opened from a picture or imported from a foreign file carries that
  // file's name; the document is written beside it, under its name with the
  // document's suffix, never over the file it came from, and the status line says
  // where it went.
  std::string movedTo;
  if (toFile && !backup && rec == &ge->fileRec && rec->path && !isGraphicsDocument(rec->path)) {
    movedTo = withDocumentSuffix(rec->path, rec->docClass);
    if (const int code = grRenameGraphic(ge, movedTo.c_str(), 1, 0)) return code;
  }
  if (ge->modeFlags & kGeModePixels) PXsaveEdit(ge);
  if (ge->activeText) geSnapshotTextEdit(ge, 1);
  doPoly(ge, 4);
  setBbox(ge);
  geUpdateComments(ge);
  geUpdateVersion(ge, rec);
  int editedAt = -1, restored = 0;
  const int32_t cursor = ge->textEdit.edit.cursorIndex;
  if (ge->docKind == 2) {
    // The page table is written whole: the view's own lists go back into it.
    if (thing* edited = geGetActiveText(ge)) editedAt = objIndex(ge, edited);
    terminateTextEdit(ge);
    grUpdatePagelist(ge);
    restored = grRestorePageInfo(ge);
  }
  const int code = GEasciiSave(ge, rec, toFile, backup);
  if (code == 0 && !movedTo.empty()) textMsg(ge, (std::string(XLT("Saved as ")) + movedTo).c_str());
  if (ge->docKind == 2 && restored) {
    grLoadPageInfo(ge);
    grUpdatePagelist(ge);
  }
  // Typing goes on where it was, in a placeholder's content or a text thing.
  const GroupData* g = editedAt >= 0 ? geMembers(ge->paintList) : nullptr;
  thing* t = g && editedAt < g->count ? g->members[editedAt] : nullptr;
  thing* text = t ? (gePlaceholder(t) ? gePlaceholder(t)->part : (t->kind == TEXTBOX ? t : nullptr)) : nullptr;
  if (text) {
    textEditThing(ge, text, cursor, cursor, 0);
    if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 1);
  }
  return code;
}

int noExitSave(GE* ge, int toFile) {
  gSetHourglass(ge);
  setUndo(ge, 0, 0);
  const int code = gr_save_doc(ge, &ge->fileRec, toFile, 0);
  ge->fileRec.modFlags &= uint8_t(~kGePasteIsImport);
  if (code == 0 && autosave(ge)) grRemoveBackupFile(ge, &ge->fileRec);
  return code;
}

namespace {

void leave(GE* ge, bool discardPixels) {
  if (discardPixels) PXshutDown(ge, ge->pxState, 0);
  if (ge->docKind == 2 && ge->presView != 1) grSwitchPresentationMode(ge, 1);
  if (discardPixels && autosave(ge)) grRemoveBackupFile(ge, &ge->fileRec);
  geExitClipboard(ge);
  doPoly(ge, 4);
  grUnlockFile(ge, ge->fileRec.path, readOnly(ge));
  ge->exitFlags |= kGeExitQuit;
  grQueueDummy(ge);
}

}  // namespace

int exitNoSave(GE* ge) {
  leave(ge, true);
  return 0;
}

int exitSave(GE* ge) {
  leave(ge, false);
  return 0;
}

bool grDocumentModified(GE* ge) {
  const bool image = (ge->modeFlags & kGeModePixels) && ge->pxState &&
                     pxGetModified(ge, static_cast<PixedState*>(ge->pxState));
  return image || (ge->fileRec.modFlags & kGeModified);
}

int noExitNoSave(GE* ge) {
  RuveKillOffParasites(RuveTopPidFromPid(ge->pid));
  PXshutDown(ge, ge->pxState, 0);
  terminateTextEdit(ge);
  doPoly(ge, 4);
  setUndo(ge, 0, 0);
  const bool rulers = ge->controlsOnScreen & kGeShowRulers;
  if (ge->docKind == 2 && ge->presView != 1) grSwitchPresentationMode(ge, 1);
  clearGE(ge);
  const int32_t scrollX = ge->scrollPosX, scrollY = ge->scrollPosY;
  if (autosave(ge)) grRemoveBackupFile(ge, &ge->fileRec);
  if (const int code = grReadFile(ge, 0, 0)) {
    ge->exitFlags |= kGeExitQuit;
    grQueueDummy(ge);
    return code;
  }
  update_page_info(ge);
  gePackagePageInfoForJava(ge);
  if (bool(ge->controlsOnScreen & kGeShowRulers) != rulers) grToggleAppRulers(ge);
  TmUpdateToolBar(ge);
  ge->fileRec.modFlags &= uint8_t(~(kGeModified | kGeFileSaved | kGePasteIsImport));
  ge->modified = 0;
  countHidden(ge);
  if (ge->session.zoomFlags & 0x20) {
    grZoomToFit(ge, 0, 0);
    newScrollBars(ge, 0, 0);
  } else {
    rezImages(ge);
    newScrollBars(ge, 0, 0);
    geSetHScrollPos(ge, scrollX);
    geSetVScrollPos(ge, scrollY);
  }
  drawScreen(ge);
  setPalette(ge, 2);
  markPrim(ge, 0, 0);
  gePokeDialogs(ge, 10220, nullptr);
  return 0;
}

int deleteDoc(GE* ge) {
  const int host = RuveGetHostTask(ge->pid);
  if (host >= 0 && (ge->fileRec.flags & 0x02) && KvAppidFromPid(host) == KV_APP_WP) return kHostDocument;
  if (autosave(ge)) grRemoveBackupFile(ge, &ge->fileRec);
  exitNoSave(ge);
  ge->exitFlags |= kGeExitDeleteFile;
  return 0;
}
