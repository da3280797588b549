// Entry points of the Dedir reader: reading an instance's file, a named file, a
// memory buffer or the template of a new document; the plain-text and minimal
// documents; emptying an instance; field values of old documents; the file locks
// of a document and its window title.
#include "wpread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errcodes.h"
#include "fmrefs.h"
#include "kvhostsvc.h"
#include "kvsafefile.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "ofutil.h"
#include "revfilt.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpreadint.h"
#include "wpresolve.h"
#include "wpvars.h"
#include "xlt.h"

namespace {

// The reader works for one instance at a time; each entry point names it.
void bind(WPX* wp, WpReadInfo* info) {
  WPREAD.wp = wp;
  WPREAD.info = info;
}

bool acceptsPlainText(const WpReadInfo* info) { return !(info->hostFlags & 2u); }

// A message the host would show in a box: kept for the caller to show.
void hostMessage(WpReadInfo* info, const std::string& name, const char* text) {
  info->errorText = name.empty() ? std::string(text) : name + ": " + text;
}

void giveUpLock(WpReadInfo* info) {
  if (info->fileLocked && !info->file.filePath.empty()) {
    AFTaskUnlockFile(info->lockedPath.c_str());
    info->fileLocked = false;
  }
}

void freeBeadArray(WPX* wp, EdBead**& beads, int32_t& count) {
  if (beads) {
    for (int i = 1; i < count; ++i) EdReaderFreeBead(wp, beads[i]);
    TaskFree(wp->task, beads);
  }
  beads = nullptr;
  count = 0;
}

// The style of the plain-text, minimal and template-less documents.
EdStyleBead* skeletonStyle(WPX* wp, const WpReadInfo* info, bool plainText) {
  auto* s = static_cast<EdStyleBead*>(wpReaderAlloc(wp, ED_STYLE));
  WpStyleRec* r = s->attrs;
  bool macro = info && info->file.macroMode;
  r->styleName = WpStyleName(wp, XLT2("WP Style name", "Normal"));
  r->text.v.color = WpColorName(wp, XLT("Black"));
  r->text.v.size = 12;
  r->text.v.face = WpFontName(wp, plainText && macro ? "Courier" : "Times");
  r->text.textMask = 0xFFFFu;
  r->para.v.paraFlags = WP_PF_INDENTTOLEVEL;
  r->para.v.level = 0;
  r->para.paraMask = 0xFFFFFFFFu;
  if (macro) r->para.v.leftIndent = 500;
  return s;
}

}  // namespace

void wpOpenSkeleton(WPX* wp, const WpReadInfo* info, bool plainText) {
  WpReadState& r = WPREAD;
  r.inTableRow = r.prevInTable = false;
  r.fieldDepth = 0;
  addBead(nullptr, wp);
  auto* d = static_cast<EdDocumentStartBead*>(wpReaderAlloc(wp, ED_DOCUMENT_START));
  d->levelIndent = 500;
  addBead(d, wp);
  addBead(wpReaderAlloc(wp, ED_STYLE_START), wp);
  addBead(skeletonStyle(wp, info, plainText), wp);
  addBead(wpReaderAlloc(wp, ED_STYLE_END), wp);
  r.topStyle = WpBead<EdStyleBead>(wp, wp->numBeads - 2)->attrs->styleName;
  wp->flowStart = wp->numBeads;
  addBead(wpReaderAlloc(wp, ED_FLOW_START), wp);
}

void wpCloseSkeleton(WPX* wp) {
  wp->flowEnd = wp->numBeads;
  addBead(wpReaderAlloc(wp, ED_FLOW_END), wp);
  addBead(wpReaderAlloc(wp, ED_DOCVARS_START), wp);
  addBead(wpReaderAlloc(wp, ED_DOCVARS_END), wp);
  addBead(wpReaderAlloc(wp, ED_DOCUMENT_END), wp);
  nullTerminateBeadArray(wp);
}

namespace {

void addSection(WPX* wp, const WpReadInfo* info) {
  auto* s = static_cast<EdSectionBead*>(wpReaderAlloc(wp, ED_SECTION));
  EdSetSectionDefaults(s, info);
  addBead(s, wp);
}

void addTextLine(WPX* wp, const std::string& line) {
  if (!line.empty()) addBead(EDReaderBeadAllocText(wp, line.c_str()), wp);
  addBead(wpReaderAlloc(wp, ED_PARAGRAPH), wp);
}

void emptyInstance(WPX* wp) {
  if (wp->beads || wp->pools) WpCleanDocStruct(wp);
  EdInitPooledAttrs(wp);
}

// Text holds printable characters and the white-space controls; any other control
// byte (a NUL above all) marks a file of another kind. Bytes from 128 up are text:
// they are this suite's characters, and UTF-8 text comes through them unchanged.
bool plainTextByte(int c) {
  return (c >= 32 && c != 127) || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Plain text has no line limit of its own; a longer line goes in pieces, each its
// own paragraph, as lines read from a file do.
constexpr size_t WP_PLAIN_LINE = 7999;

}  // namespace

// ---------------------------------------------------------------------------
// Emptying and minimal documents.

void WpCleanDocStruct(WPX* wp) {
  // The layout goes with the beads it shows.
  if (FmReleaseLayoutHook) FmReleaseLayoutHook(wp);
  else if (wp->fontTable && FmFreeFontTableHook) FmFreeFontTableHook(wp);
  WpClearStyleCache(wp);
  WpClearCaches(wp);
  freeBeadArray(wp, wp->beads, wp->numBeads);
  wp->beadCapacity = 0;
  wp->lastHdrFtrNum = wp->lastFootnoteNum = 0;
  wp->objectNameCounter = 0;
  freeBeadArray(wp, wp->clipBeads, wp->numClipBeads);
  freeBeadArray(wp, wp->primBeads, wp->numPrimBeads);
  TaskFree(wp->task, wp->styleOverwriteList);
  wp->styleOverwriteList = nullptr;
  freeBeadArray(wp, wp->auxBeads, wp->numAuxBeads);
  // The saved paragraph attributes hold records of this document's pools.
  if (wp->savedParaBead) EdFreeBead(wp, wp->savedParaBead);
  wp->savedParaBead = wp->defaultParaBead = nullptr;
  TaskFree(wp->task, wp->colorTable);
  wp->colorTable = nullptr;
  wp->numColors = 0;
  EdDeleteAllPooledAttrs(wp);
  // Marks and queued items name places in the beads just freed.
  WpForgetMarksAndActions(wp);
}

void WpMinimumDoc(WPX* wp, WpReadInfo* info) {
  bind(wp, info);
  emptyInstance(wp);
  if (wp->eqnMode) {
    wpReadEqnDoc(wp, true);
  } else {
    wpOpenSkeleton(wp, info, false);
    addBead(wpReaderAlloc(wp, ED_PARAGRAPH), wp);
    addSection(wp, info);
    wpCloseSkeleton(wp);
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  }
  wp->modified = false;
}

int WpReadAsciiDoc(WPX* wp, WpReadInfo* info) {
  bind(wp, info);
  WpReadState& r = WPREAD;
  // A document read as plain text is saved as plain text.
  info->file.docFormat = 2;
  FILE* f = nullptr;
  bool fromBuffer = r.bufBase != nullptr;
  if (!fromBuffer) {
    f = WpReadOnlyLockOpen(wp, info->file.filePath.c_str());
    if (f) info->fileExisted = true;
    else if (errno == ENOENT) info->fileExisted = false;
    else return ErrnoErr();
  }
  const char* base = r.bufBase;
  int size = r.bufSize;
  if (!wp->pools) EdInitPooledAttrs(wp);
  wpOpenSkeleton(wp, info, true);
  bool anyLine = false;
  if (f) {
    std::string line;
    auto take = [&] {
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      addTextLine(wp, line);
      anyLine = true;
      line.clear();
    };
    for (int c; (c = getc(f)) != EOF;) {
      if (!plainTextByte(c)) info->file.notTextFile = info->file.filePath;
      if (c == 0) continue;
      line += char(c);
      if (c == '\n' || line.size() == WP_PLAIN_LINE) take();
    }
    if (!line.empty()) take();
  } else if (base) {
    std::string line;
    for (int i = 0; i < size && base[i]; ++i) {
      char c = base[i];
      if (c == '\n' || c == '\r') {
        addTextLine(wp, line);
        anyLine = true;
        line.clear();
      } else {
        line += c;
        if (line.size() == WP_PLAIN_LINE) {
          addTextLine(wp, line);
          anyLine = true;
          line.clear();
        }
      }
    }
    if (!line.empty()) {
      addTextLine(wp, line);
      anyLine = true;
    }
  }
  if (anyLine) addSection(wp, info);
  wpCloseSkeleton(wp);
  if (f) WpReadOnlyCloseUnlock(wp, info->file.filePath.c_str(), f);
  wp->selStart = wp->selEnd = {wp->flowStart, 0};
  wp->modified = false;
  info->fileVersion = info->fileWriterVersion = A_CURRENT_VERSION;
  resetReadState(wp);
  return 0;
}

// ---------------------------------------------------------------------------
// The reader driver.

int wpSetFileBuf(WPX* wp, WpReadInfo* info, const char* buffer, int size) {
  WpReadState& r = WPREAD;
  r.bufBase = buffer;
  r.bufSize = size;
  r.bufPos = 0;
  if (size <= 0 || !buffer || !buffer[0]) {
    r.bufBase = nullptr;
    r.bufSize = 0;
    hostMessage(info, "", XLT("Dedir buffer is empty"));
    WpMinimumDoc(wp, info);
    return 1;
  }
  return 0;
}

FILE* wpReadFilteredDoc(WPX* wp, WpReadInfo* info, const char* path, std::string* tempPath) {
  if (access(path, R_OK) != 0) return nullptr;
  std::string opened = path;
  try {
    KvErrorCatcher catcher;
    std::string converted;
    if (FSFilterDocToCurRev(path, converted) == 1 && converted != path) {
      *tempPath = converted;
      opened = converted;
    }
  } catch (const KvException& e) {
    info->errorText = e.message + " " + e.source;
    errno = EIO;
    return nullptr;
  }
  FILE* f = WpReadOnlyLockOpen(wp, opened.c_str());
  if (f) WPREAD.openedName = opened;
  return f;
}

int wpDocReader(WPX* wp, WpReadInfo* info, bool styleGuideOnly, const char* altPath, const char* buffer) {
  bind(wp, info);
  WpReadState& r = WPREAD;
  if (wp->beads) {
    WpCleanDocStruct(wp);
    EdInitPooledAttrs(wp);
  }
  if (!wp->pools) EdInitPooledAttrs(wp);
  info->file.hookTable.clear();
  info->errorText.clear();
  resetReadState(wp);
  info->file.docFormat = 1;
  info->file.notTextFile.clear();
  std::string name = info->file.filePath;
  std::string tempPath;
  if (info->inputSource == 1) {
    // Host file objects belong to the host program, which this build has not.
    errno = ENOTSUP;
    return ErrnoErr();
  }
  if (info->inputSource == 2) {
    if (int status = wpSetFileBuf(wp, info, buffer, buffer ? int(strlen(buffer)) : 0)) return status;
  } else {
    // The file's start is read to tell its kind and read again with the rest: a pipe
    // or a FIFO would give the second read nothing, or keep it waiting.
    if (KvInputRefusal(name.c_str(), true) == KV_NOT_REGULAR) {
      giveUpLock(info);
      WpMinimumDoc(wp, info);
      info->errorText = name + ": " + XLT(kKvNotRegularFile);
      return WP_READ_FAILED;
    }
    r.file = wpReadFilteredDoc(wp, info, name.c_str(), &tempPath);
    if (!r.file) {
      int err = errno;
      if (err == ENOENT && altPath) {
        name = altPath;
        r.file = wpReadFilteredDoc(wp, info, name.c_str(), &tempPath);
        if (!r.file) {
          giveUpLock(info);
          hostMessage(info, name, XLT("File not found"));
          WpMinimumDoc(wp, info);
          return err;
        }
        if (info->file.macroMode && UPnumVal(7389)) info->file.docFormat = 2;
      } else if (err == ENOENT) {
        giveUpLock(info);
        hostMessage(info, name, XLT("File not found"));
        WpMinimumDoc(wp, info);
        return err;
      } else {
        giveUpLock(info);
        WpMinimumDoc(wp, info);
        errno = err;
        return ErrnoErr();
      }
    }
    // The header tells whether the body is enciphered.
    std::vector<char> first(WP_LINE_ROOM + 1);
    if (fgets(first.data(), int(first.size()), r.file)) {
      AFileInfo header{};
      AFileInfoFromHeader(first.data(), &header);
      if (header.encrypted) {
        resetReadState(wp);
        if (!tempPath.empty()) unlink(tempPath.c_str());
        info->errorText = name + ": " + XLT("cannot read an enciphered document: no cipher is configured");
        WpMinimumDoc(wp, info);
        return WP_READ_FAILED;
      }
    }
    rewind(r.file);
  }
  r.lineNo = 0;
  int status;
  try {
    status = wpReadEngine(styleGuideOnly, wp, name.c_str());
  } catch (const WpReadFailure& f) {
    // Nothing of a document that failed to read survives: the instance is left
    // with the minimal document and the message goes to the caller.
    giveUpLock(info);
    std::string text = f.text;
    WpMinimumDoc(wp, info);
    info->errorText = text;
    status = WP_READ_FAILED;
  }
  if (status && status != WP_READ_FAILED) giveUpLock(info);
  if (!tempPath.empty()) unlink(tempPath.c_str());
  resetReadState(wp);
  if (status == WP_READ_FAILED) return status;
  WpUpdate311LocalFieldAttrs(wp, info);
  int flowStart = EdGenericSearchForBeadType(wp, 0, ED_FLOW_START, wp->beads, wp->numBeads - 1, 0);
  if (flowStart > 0) wp->selStart = wp->selEnd = {flowStart, 0};
  wp->modified = false;
  return status;
}

int WpReadDoc(WPX* wp, WpReadInfo* info, bool readOnly) {
  bind(wp, info);
  info->readOnly = readOnly;
  info->inputSource = 0;
  WPREAD.acceptPlainText = acceptsPlainText(info);
  AFAccessInfo access{};
  AFGetAccessInfo(info->file.filePath.c_str(), &access);
  if (!readOnly && access.readOnly) info->readOnly = true;
  if (access.exists) return wpDocReader(wp, info, false, nullptr, nullptr);
  return wpLoadStyleGuide(wp, info);
}

int WpReadDocFile(const char* path, WPX* wp, WpReadInfo* info) {
  bind(wp, info);
  info->file.filePath = path ? path : "";
  info->inputSource = 0;
  info->readOnly = info->viewOnly = false;
  info->keepFilterFlag = false;
  WPREAD.acceptPlainText = true;
  int status = wpDocReader(wp, info, false, nullptr, nullptr);
  WPREAD.acceptPlainText = false;
  if (info->useRealPath) {
    KelData real = WpGetDocVar(wp, "PathNameReal$");
    if (KvIsString(real) && *KvStrPtrFromDataPtr(real)) info->file.filePath = KvStrPtrFromDataPtr(real);
    WpFreeDocVar(wp, real);
  }
  info->fileExisted = false;
  return status;
}

int WpReadDocBuffer(WPX* wp, WpReadInfo* info, const char* buffer) {
  bind(wp, info);
  info->readOnly = true;
  info->inputSource = 2;
  WPREAD.acceptPlainText = acceptsPlainText(info);
  return wpDocReader(wp, info, false, nullptr, buffer);
}

int wpLoadStyleGuide(WPX* wp, WpReadInfo* info) {
  bind(wp, info);
  // The template of a new document: no preference names one in this build, so it
  // is the language's empty document.
  // The language directory is the suite's ($KVHOME), not the user's home.
  const char* dir = KvLangDir ? KvLangDir : getlangdir(AGetKvHomeDir(), nullptr);
  std::string base = dir ? dir : ".";
  std::string path;
  if (info->htmlMode)
    path = base + "/" + (UPnumVal(5150) ? "models_cm" : "models_in") + "/" + XLT("HTML.kw");
  else
    path = base + "/" + XLT(info->file.macroMode ? "empty.km" : "empty.kw");
  if (access(path.c_str(), R_OK) != 0) {
    hostMessage(info, path, XLT("Default template file not found; using hardwired styles"));
    WpMinimumDoc(wp, info);
    return 0;
  }
  return wpDocReader(wp, info, !UPnumVal(7362), path.c_str(), nullptr);
}

void WpUpdate311LocalFieldAttrs(WPX* wp, const WpReadInfo* info) {
  if (!info || info->fileVersion >= 400 || !wp->beads) return;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, i);
    if (f->savedValue) continue;
    int level = EdFieldLevel(f), split = 0, end = 0;
    for (int k = i + 1; k < wp->numBeads && !end; ++k) {
      if (EdFieldLevel(wp->beads[k]) != level) continue;
      if (WpClassOf(wp, k) == ED_FIELD_SPLIT && !split) split = k;
      if (WpClassOf(wp, k) == ED_FIELD_END) end = k;
    }
    if (!split || !end || end - 1 < split + 1) continue;
    WpRange range{{split + 1, 0}, {end - 1, INT32_MAX}};
    WpTextAttrs attrs{};
    uint32_t mask = 0;
    WpGenericGetLocalTextAttrs(wp, range, &attrs, &mask);
    if (!mask) continue;
    EdBead** copy = WpGenericRangeToBeadArray(wp, range);
    for (int k = 0; copy[k]; ++k)
      if (copy[k]->beadClass == ED_TEXT)
        memset(&static_cast<EdTextBead*>(copy[k])->attrs->text, 0, sizeof(WpTextGroup));
    f->savedValue = copy;
  }
}

// ---------------------------------------------------------------------------
// Files, locks and titles.

int WpCanReadFile(const char* path) {
  AFAccessInfo info{};
  AFGetAccessInfo(path, &info);
  if (!info.exists) return WP_FILE_MISSING;
  return access(path, R_OK) == 0 ? 0 : ErrnoErr();
}

int WpLockFile(WPX*, WpReadInfo* info, const char* path) {
  if (info->fileLocked && info->lockedPath == path) return 0;
  struct stat st;
  // Only a regular file is locked: opening a FIFO to lock it would wait for a writer.
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (int status = AFTaskLockFile(path)) return status;
  giveUpLock(info);
  info->lockedPath = path;
  info->fileLocked = true;
  return 0;
}

void WpUnlockFile(WPX*, WpReadInfo* info) { giveUpLock(info); }

int WpLockCurrentDoc(WPX* wp, WpReadInfo* info) {
  if (info->fileLocked) return 0;
  const char* path = info->file.filePath.c_str();
  struct stat st;
  if (stat(path, &st) != 0) {
    FILE* f = fopen(path, "a");
    if (!f || fclose(f) != 0) return ErrnoErr();
  }
  if (int status = WpLockFile(wp, info, path)) return status;
  info->readOnly = false;
  KelData zero = KvMakeIntData(0);
  WpSetDocVar(wp, "ReadOnly@", zero);
  KvFreeData(zero);
  WpFixTitle(wp, info);
  return 0;
}

FILE* WpReadOnlyLockOpen(WPX*, const char* path) { return AFTaskfopen(path, "r"); }

int WpReadOnlyCloseUnlock(WPX*, const char*, FILE* file) { return AFfclose(file); }

void WpNewTitle(WPX*, WpReadInfo* info, const char* path, const char*) {
  std::string title;
  if (info->viewOnly) title += XLT("(View Only) ");
  else if (info->readOnly) title += XLT("(Read Only) ");
  if (info->file.docFormat == 2) title += XLT("(ASCII) ");
  title += path ? path : "";
  info->title = title;
}

void WpFixTitle(WPX* wp, WpReadInfo* info) {
  if (info->noTitle) return;
  const std::string& path = info->displayPath.empty() ? info->file.filePath : info->displayPath;
  size_t slash = path.rfind('/');
  std::string shortName = slash == std::string::npos ? path : path.substr(slash + 1);
  WpNewTitle(wp, info, path.c_str(), shortName.c_str());
}
