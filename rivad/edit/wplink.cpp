// Document links: link names made absolute and fetched, native files for links,
// the update of every link, and the links record of a document: listing,
// retargeting and localizing its links and objects, also of linked and embedded
// Dedir documents, which are read into a scratch instance for that.
#include "wplink.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kvhostsvc.h"
#include "kvlinks.h"
#include "kvtaskmem.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpformats.h"
#include "wpcompile.h"
#include "wpinset.h"
#include "wpinsetval.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpobject.h"
#include "wpput.h"
#include "wpread.h"
#include "wpselect.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpvars.h"
#include "wpwrite.h"
#include "xlt.h"

namespace {

bool isHttp(const char* s) { return WpIsHttpName(s); }

char* taskCopy(WPX* wp, const std::string& s) { return WpTaskCopy(wp, s); }

bool isLinkField(WPX* wp, int i) {
  // Type 6 is the field type this file treats as a link. A bead that is not a field start gives a
  // null pointer and so false.
  const EdFieldStartBead* f = WpFieldStartAt(wp, i);
  return f && f->fieldType == 6;
}

// The links records of other files (below).
WpDocLinksInfo* linksOfFile(const char* path);
int changeLinksOfFile(const char* path, WpDocLinksInfo* info);
int localizeLinksOfFile(const char* path, WpDocLinksInfo* info, const char* out, const char* parent);
int fileHasLinks(const char* path);
int serveHasLinks(const WpDocLinksInfo* info);

}  // namespace

// The file a link field shows, made absolute; empty when it names none.
std::string WpLinkAbsoluteName(WPX* wp, const EdFieldStartBead* f) {
  // Both steps may give no name, and either one ends in an empty string. The two intermediate
  // names are on the task heap and are released here, so the caller has nothing to free.
  int isUrl = 0, code = 0;
  char* name = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
  if (!name) return "";
  char* abs = WpAbsolutifyLink(wp, name);
  TaskFree(wp->task, name);
  std::string out = abs ? abs : "";
  if (abs) TaskFree(wp->task, abs);
  return out;
}

// Calls the host macro and turns its failure into the instance's error texts. The file at
// localPath is left as the macro leaves it, even on an error; WpFetchURLToTemp is the one that
// cleans up.
int WpFetchURL(WPX* wp, const char* url, const char* localPath) {
  KelData args[4] = {KvMakeStrData(int(std::strlen(url)), url), KvMakeStrData(int(std::strlen(localPath)), localPath),
                     KV_NULL, KvMakeIntData(-1)};
  KelData result = KV_NULL;
  int status = WpCallMacroByName(wp, "WWW_FETCH_URL@", args, 4, &result);
  if (status != 0) {
    // On failure the macro may answer an array of two texts, the message and its context. Any
    // other answer gets a general text instead.
    if (KvIsArray(result) && KvArraySize(result) >= 2) {
      WpSetErrorBuffer(wp->errorText, KvStrPtrFromArray(result, 0));
      WpSetErrorBuffer(wp->errorContext, KvStrPtrFromArray(result, 1));
    } else {
      WpSetErrorBuffer(wp->errorContext, XLT("URL not accessed successfully"));
    }
    // Callers take a nonzero result as an error code, and negative values are replaced by the
    // general one for an unreadable inset.
    if (status < 0) status = WP_INSET_ERR_UNREADABLE;
  }
  for (KelData a : args) KvFreeData(a);
  KvFreeData(result);
  return status;
}

// The url must have passed isHttp, since the search for the file name starts 7 characters in,
// behind the scheme. On success the caller owns the temporary file.
int WpFetchURLToTemp(WPX* wp, const char* url, std::string* path) {
  std::string ext;
  const char* slash = std::strrchr(url + 7, '/');
  const char* dot = slash ? std::strrchr(slash, '.') : nullptr;
  // The temporary file keeps the extension of the last path part, cut to 8 characters. A name
  // ending in /page.html gives html; /page.cgi?x=1 has a question mark behind the dot and gives
  // none.
  if (dot && dot[1] && !std::strpbrk(dot, "/?#")) ext = std::string(dot + 1).substr(0, 8);
  if (const int code = WpNewTempFile("wp", ext.empty() ? nullptr : ext.c_str(), path)) return code;
  const int status = WpFetchURL(wp, url, path->c_str());
  if (status != 0) {
    // With the path emptied as well, a caller's WpTempPath has no file left to look after.
    std::remove(path->c_str());
    path->clear();
  }
  return status;
}

// Finds a file the editor can read itself for a link: the link's own file, a fetched copy, or the
// output of a converter macro. When *out differs from linkPath after a return of 0, it is a new
// temporary file that belongs to the caller. With wantLocal false a native web file keeps its
// address as the answer.
int WpNativeFileFromLink(WPX* wp, int fieldStart, const char* linkPath, bool wantLocal, std::string* out,
                         int* docType) {
  *out = linkPath;
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f) return WP_INSET_ERR_NO_INSET;
  *docType = WpInsetDocType(f);
  if (f->fieldType != 6 && f->fieldType != 7) return WP_INSET_ERR_NOT_INSET;
  int appType = WpInsetAppType(f);
  std::string cvt = f->inset.cvtName;
  const bool web = isHttp(linkPath);
  // Nothing has to be fetched or opened when the field already names a native type and an
  // application type, has no converter, and the file is either not on the web or not wanted
  // locally.
  if (WpDocTypeIsNative(*docType) && *docType != -1 && cvt.empty() && appType != 0 && !(wantLocal && web)) return 0;
  WpTempPath fetched;
  std::string input = linkPath;
  if (web) {
    if (const int status = WpFetchURLToTemp(wp, linkPath, &fetched.path)) return status;
    input = fetched.path;
  }
  if (access(input.c_str(), R_OK) != 0) {
    WpSetErrorBuffer(wp->errorContext, linkPath);
    return WP_INSET_ERR_UNREADABLE;
  }
  char cvtFound[101] = "";
  // A field that does not know its types gets them from the file itself. This has to follow the
  // fetch, because a web link has no readable file before it.
  if (*docType == -1 || appType == 0) WpDocInfoFromFile(wp, input.c_str(), docType, &appType, cvtFound, nullptr);
  if (WpDocTypeIsNative(*docType) && cvt.empty()) {
    if (web && wantLocal) {
      *out = fetched.path;
      // Emptying the path hands the file over; otherwise it would go away with the local holder.
      fetched.path.clear();
    }
    return 0;
  }
  // The converter is chosen in a fixed order: the one named in the field, the host's macro for the
  // document type, the HTML filter for type 35 with application type 1, and last what the look
  // into the file found.
  std::string macro = cvt;
  if (macro.empty() && !WpDocTypeIsNative(*docType)) {
    KelData a = KvMakeIntData(*docType), r = KV_NULL;
    if (WpCallMacroByName(wp, "get_cvtmacro_for_doctype$", &a, 1, &r) == 0 && KvIsString(r))
      macro = KvStrPtrFromDataPtr(r);
    KvFreeData(a);
    KvFreeData(r);
  }
  if (macro.empty() && *docType == 35 && appType == 1) macro = "FILTER_HTML_TO_WP@";
  if (macro.empty()) macro = cvtFound;
  if (macro.empty()) {
    out->clear();
    return WP_INSET_ERR_NO_CVT;
  }
  // The macro name can come from the document, so it runs only when the security hook is installed
  // and does not forbid it. A missing hook refuses.
  if (!WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro.c_str())) return WP_FLD_ERR_FORBIDDEN;
  std::string output;
  if (const int code = WpNewTempFile("", WpSfxFromDocType(wp, WpNativeDocTypeFromAppType(wp, appType)), &output)) {
    out->clear();
    return code;
  }
  // The command is a line of text, so both paths are quoted as arguments. For a web page the HTML
  // filter also gets the address, since the input path names just the temporary copy.
  std::string command = macro + ' ' + WpQuoteFieldArg(input.c_str()) + ' ' + WpQuoteFieldArg(output.c_str());
  if (web && macro == "FILTER_HTML_TO_WP@") command += ' ' + WpQuoteFieldArg(linkPath);
  const int status = WpRunMacroTask(wp, command.c_str(), true);
  if (status != 0) {
    // A failed conversion may have left a partial output, so it is deleted and *out emptied.
    std::remove(output.c_str());
    out->clear();
    WpSetErrorBuffer(wp->errorContext, macro.c_str());
    return status;
  }
  *out = output;
  return 0;
}

// Answers 1, with the resolved path, only for a local link whose file can be read and has another
// time than the one kept in the field. Fields in use, web links, links of a document that itself
// came from the web, and missing files answer 0.
int WpLinkFileFieldNeedsUpdate(WPX* wp, int fieldStart, std::string* path) {
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f || (f->fieldFlags2 & ED_FLD2_IN_USE)) return 0;
  int isUrl = 0, code = 0;
  char* name = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
  if (!name) return 0;
  const bool web = isUrl || isHttp(WpGetParentDocNameForChild(wp).c_str());
  char* abs = web ? nullptr : WpAbsolutifyLink(wp, name);
  TaskFree(wp->task, name);
  if (!abs) return 0;
  const std::string resolved = abs;
  TaskFree(wp->task, abs);
  struct stat st;
  if (access(resolved.c_str(), R_OK) != 0 || stat(resolved.c_str(), &st) != 0) return 0;
  // Compares for difference, not for newer: a file replaced by an older copy needs an update too.
  // The time is narrowed to 32 bits to match the kept value.
  if (int32_t(st.st_mtime) == WpLinkFileTime(f)) return 0;
  if (path) *path = resolved;
  return 1;
}

// Runs each outer link field as one undo step. Executing a field replaces its value and may move
// beads, so the walk continues from the index that comes back and then jumps to the field's end,
// past links inside the new value.
void WpUpdateAllLinks(WPX* wp) {
  WpUndoStart(wp, "Update Links");
  for (int i = 1; i < wp->numBeads; ++i) {
    if (!isLinkField(wp, i)) continue;
    EdFieldStartBead* f = WpFieldStartAt(wp, i);
    if (f->numArgs >= 2) WpDisplayTempStatusMsg(wp, (std::string(XLT("Updating link")) + ' ' + WpFieldArgText(f, 1) + "...").c_str());
    i = EdExecuteField(wp, i);
    WpDisplayTempStatusMsg(wp, "");
    if (i <= 0) break;
    i = EdSearchForFieldEnd(wp, i);
  }
  WpUndoEnd(wp, "Update Links");
}

int WpLinksExist(WPX* wp) {
  for (int i = 1; i < wp->numBeads - 1; ++i)
    if (isLinkField(wp, i)) return 1;
  return 0;
}

// Tries the cheap scan of the bead array first. Only then are embedded documents written to
// temporary files and searched, one after the other until one has links. An object that cannot be
// written out counts as having none.
int WpDocHasLinks(WPX* wp) {
  if (WpLinksExist(wp)) return 1;
  for (int i = wp->flowEnd; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_OBJECT) continue;
    const int docType = WpBead<EdObjectBead>(wp, i)->docType;
    if (docType != 200) continue;  // only Dedir documents hold links
    WpTempPath temp;
    if (WpObjectToTempDoc(wp, i, docType, &temp.path) != 0) continue;
    if (fileHasLinks(temp.path.c_str())) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The links record.

WpDocLinksInfo* WpNewDocLinksInfo() { return static_cast<WpDocLinksInfo*>(std::calloc(1, sizeof(WpDocLinksInfo))); }

// Frees the record with everything nested in it. Records come from calloc and realloc and not from
// the task heap, so they outlive the scratch instance that filled them.
void WpFreeDocLinksInfo(WpDocLinksInfo* info) {
  if (!info) return;
  for (int i = 0; i < info->linkCount; ++i) WpFreeDocLinksInfo(info->links[i].nested);
  for (int i = 0; i < info->objectCount; ++i) WpFreeDocLinksInfo(info->objects[i].nested);
  std::free(info->links);
  std::free(info->objects);
  std::free(info);
}

// An object counts only through the links in its nested record, so a document with plain pictures
// or other embedded data answers false. A null record, as for a file that could not be opened, has
// no links.
bool WpDocLinksInfoHasLinks(const WpDocLinksInfo* info) {
  if (!info) return false;
  if (info->linkCount > 0) return true;
  for (int i = 0; i < info->objectCount; ++i)
    if (WpDocLinksInfoHasLinks(info->objects[i].nested)) return true;
  return false;
}

namespace {

// Adds one zeroed entry, so its nested pointer starts as null. The array may move: a pointer from
// an earlier call is invalid after the next one for the same array. Entries are moved bytewise and
// must be plain data.
template <class E>
E* grow(E*& array, int32_t& count) {
  array = static_cast<E*>(std::realloc(array, sizeof(E) * size_t(count + 1)));
  std::memset(&array[count], 0, sizeof(E));
  return &array[count++];
}

// Linked documents are looked into only this deep, so that files linking each
// other in a ring end.
constexpr int kMaxNesting = 8;
// Number of scratch documents open at this moment, one inside the other. With eight open, a ninth
// is refused and its link is recorded without a nested record.
int gNesting = 0;

// A Dedir file read into a scratch instance for the host's links records; the
// instance is listed so that the links entries find it by its handle, and its path
// is the file's, so that relative links resolve against it.
struct ScratchDoc {
  WPX* wp = nullptr;
  KelData handle = KV_NULL;
  explicit ScratchDoc(const char* file) {
    // Each early return leaves wp null, and the serve functions test that. They treat such a file
    // as having nothing to list, change or localize.
    if (gNesting >= kMaxNesting) return;
    struct stat st;
    if (stat(file, &st) != 0 || st.st_size == 0) return;
    wp = WpAllocGlobalStuct(0, 0);
    wp->magic = WPX_MAGIC;
    EdInitPooledAttrs(wp);
    WpReadInfo info;
    const int status = WpReadDocFile(file, wp, &info);
    // The file is needed only while it is read, so a lock taken for it is given back at once, also
    // when the read failed.
    if (info.fileLocked) WpUnlockFile(wp, &info);
    WpSetParentDocName(wp, file);
    wp->childObject = true;  // resolves against the file's own path
    if (status != 0) {
      // The nesting count has not been raised yet, and release() clears wp, so the destructor does
      // not lower it.
      release();
      return;
    }
    ++gNesting;
    WpCompileAllFields(wp);
    handle = KvMakeIntData(WpAddWPX(wp));
  }
  // Takes the instance apart before its memory goes. It is unlisted first, so that its handle no
  // longer leads to it, and only if it got as far as being listed. Setting wp to null makes a
  // second call harmless.
  void release() {
    if (!wp) return;
    if (handle != KV_NULL) WpUnlistWPX(wp);
    wp->linksInfo = nullptr;  // the record stays its caller's
    WpForgetChildSettings(wp);
    WpCleanDocStruct(wp);
    WpUndoClear(wp);
    WpDeleteAllSessionVars(wp);
    TaskFree(wp->task, wp);
    wp = nullptr;
  }
  ~ScratchDoc() {
    // Must come before release(), which clears the pointer this test relies on.
    if (wp) --gNesting;
    release();
  }
  ScratchDoc(const ScratchDoc&) = delete;
  ScratchDoc& operator=(const ScratchDoc&) = delete;
};

// The host's links records of Dedir files, answered through the links entries.
WpDocLinksInfo* serveGet(const char* path) {
  // Null when the file cannot be opened as a scratch document; otherwise the caller frees the
  // record. Filling it can come back here through linksOfFile for each linked file, which is the
  // recursion gNesting bounds.
  ScratchDoc doc(path);
  if (!doc.wp) return nullptr;
  WpDocLinksInfo* info = WpNewDocLinksInfo();
  WpxGetDocLinksInfo(doc.handle, info);
  return info;
}

int serveChange(const char* path, WpDocLinksInfo* info) {
  ScratchDoc doc(path);
  // A document that cannot be opened counts as done, so one missing linked file does not stop the
  // changes to the others.
  return doc.wp ? WpxChangeDocLinksInfo(doc.handle, info, nullptr) : 0;
}

int serveLocalize(const char* path, WpDocLinksInfo* info, const char* out, const char* parent) {
  ScratchDoc doc(path);
  if (!doc.wp) return 0;
  // Without a target the document is localized in place, over the file it was read from.
  return WpxLocalizeDocLinks(doc.handle, nullptr, info, out && *out ? out : path, parent);
}

int serveHasLinks(const WpDocLinksInfo* info) { return WpDocLinksInfoHasLinks(info) ? 1 : 0; }

constexpr KvDocLinksService kService = {serveGet, serveChange, serveLocalize, serveHasLinks, WpFreeDocLinksInfo};

// The links records of a file through the host when it serves them, else read here.
WpDocLinksInfo* linksOfFile(const char* path) {
  return WpLinkHost.getDocLinksInfo ? WpLinkHost.getDocLinksInfo(path) : serveGet(path);
}

int changeLinksOfFile(const char* path, WpDocLinksInfo* info) {
  return WpLinkHost.changeDocLinksInfo ? WpLinkHost.changeDocLinksInfo(path, info) : serveChange(path, info);
}

int localizeLinksOfFile(const char* path, WpDocLinksInfo* info, const char* out, const char* parent) {
  return WpLinkHost.localizeDocLinks ? WpLinkHost.localizeDocLinks(path, info, out, parent)
                                     : serveLocalize(path, info, out, parent);
}

int fileHasLinks(const char* path) {
  if (WpLinkHost.docHasLinks) return WpLinkHost.docHasLinks(path);
  // Without a host entry the whole record is built just for this answer and then dropped. A file
  // refused for its nesting depth answers 0, which also ends rings of linking files here.
  WpDocLinksInfo* info = serveGet(path);
  const int has = serveHasLinks(info);
  WpFreeDocLinksInfo(info);
  return has;
}

}  // namespace

const KvDocLinksService* WpDocLinksService() { return &kService; }

int WpWriteDocToPath(WPX* wp, const char* path) {
  WpDocFile file;
  file.filePath = path;
  std::string message;
  return WpWriteDoc(wp, &file, 0, false, false, &message);
}

// Lists links and objects in bead order, in two separate arrays. WpChangeDocLinksInfo and
// WpLocalizeDocLinks pair entries with beads by position, so a caller may edit entries but must
// not reorder them.
int WpGetDocLinksInfo(WPX* wp, WpDocLinksInfo* info) {
  if (!info) return 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (isLinkField(wp, i)) {
      EdFieldStartBead* f = WpFieldStartAt(wp, i);
      int isUrl = 0, code = 0;
      // Evaluated only to learn whether the field yields a name. The record keeps the argument's
      // text as written, so that writing it back does not turn a relative name into an absolute
      // one.
      char* name = f->numArgs >= 2 ? WpEvalLinkFileFieldName(wp, f, &isUrl, &code) : nullptr;
      if (!name) continue;
      TaskFree(wp->task, name);
      WpDocLinkEntry* e = grow(info->links, info->linkCount);
      WpCopyBounded(e->name, sizeof e->name, WpFieldArgText(f, 1));
      e->docType = WpInsetDocType(f);
      e->appType = WpInsetAppType(f);
      WpCopyBounded(e->cvt, sizeof e->cvt, f->inset.cvtName);
      WpCopyBounded(e->app, sizeof e->app, f->inset.appName);
      WpCopyBounded(e->view, sizeof e->view, f->inset.viewName);
      WpCopyBounded(e->viewListed, sizeof e->viewListed, f->inset.viewName);
      const std::string abs = WpLinkAbsoluteName(wp, f);
      // Web files are not fetched for a listing, so their links stay without a nested record.
      if (!(f->fieldFlags & 4u) && !abs.empty() && !isHttp(abs.c_str()))
        e->nested = linksOfFile(abs.c_str());
      i = EdSearchForFieldEnd(wp, i);  // links inside the value are the linked file's
      if (i <= 0) break;
    } else if (WpClassOf(wp, i) == ED_OBJECT) {
      const auto* o = WpBead<EdObjectBead>(wp, i);
      WpDocObjectEntry* e = grow(info->objects, info->objectCount);
      WpCopyBounded(e->name, sizeof e->name, o->name);
      e->docType = o->docType;
      e->appType = o->appType;
      WpCopyBounded(e->cvt, sizeof e->cvt, o->cvtMacro);
      WpCopyBounded(e->app, sizeof e->app, o->appMacro);
      e->allowUnreferenced = int32_t(o->allowUnreferenced);
      if (o->docType == 200) {
        // The embedded document is written to a temporary file and listed like a linked one. The
        // file is needed only during that call.
        WpTempPath temp;
        if (WpObjectToTempDoc(wp, i, o->docType, &temp.path) == 0) {
          WpDocObjectEntry* at = &info->objects[info->objectCount - 1];
          at->nested = linksOfFile(temp.path.c_str());
        }
      }
    }
  }
  return 0;
}

// Applies an edited record: the n-th link entry goes to the n-th link field met, with objects
// counted apart from links. The document in memory changes here, while linked files are rewritten
// on disk through changeLinksOfFile; their changes are not part of this document's undo steps.
int WpChangeDocLinksInfo(WPX* wp, WpDocLinksInfo* info) {
  if (!info) return 0;
  int link = 0, object = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (isLinkField(wp, i) && link < info->linkCount) {
      const WpDocLinkEntry& e = info->links[link++];
      WpUndoStart(wp, "Change Link");
      // Beads are not edited in place: the change is made on a copy that edReplaceBead puts in,
      // within the open undo step.
      auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[i]));
      WpInsetDocType(copy) = e.docType;
      WpInsetAppType(copy) = e.appType;
      WpCopyBounded(copy->inset.cvtName, sizeof copy->inset.cvtName, e.cvt);
      WpCopyBounded(copy->inset.appName, sizeof copy->inset.appName, e.app);
      WpCopyBounded(copy->inset.viewName, sizeof copy->inset.viewName, e.view);
      edReplaceBead(wp, i, copy);
      i = WpUpdateInsetFieldMethod(wp, i, e.name);
      WpUndoEnd(wp, "Change Link");
      if (e.nested) {
        // The nested changes go to the new file name when the entry gives one, else to the file
        // that the rewritten link now resolves to. That is why the link is changed first.
        const std::string target = e.newName[0] ? e.newName : WpLinkAbsoluteName(wp, WpFieldStartAt(wp, i));
        if (const int code = changeLinksOfFile(target.c_str(), e.nested)) return code;
      }
      i = EdSearchForFieldEnd(wp, i);
      if (i <= 0) break;
    } else if (WpClassOf(wp, i) == ED_OBJECT && object < info->objectCount) {
      const WpDocObjectEntry& e = info->objects[object++];
      // The entry is used up before this test, so objects without nested changes keep the later
      // ones in step.
      if (!e.nested || WpBead<EdObjectBead>(wp, i)->docType != 200) continue;
      WpTempPath temp;
      if (const int code = WpObjectToTempDoc(wp, i, 200, &temp.path)) return code;
      WpUndoStart(wp, "Change Object Links");
      int code = changeLinksOfFile(temp.path.c_str(), e.nested);
      if (code == 0) i = WpSnapshotObject(wp, i, temp.path.c_str());
      WpUndoEnd(wp, "Change Object Links");
      if (code != 0) return code;
      if (WpBead<EdObjectBead>(wp, i)->readStatus != 0) return 0;
    }
  }
  return 0;
}

// Turns a link into an embedded object: finds or converts the file, stores it in a new object,
// then points the field's method at that object. bead may be any bead that WpInsetOfBead can trace
// to its inset. A name that cannot be made absolute returns 0 and changes nothing.
int WpLocalizeLink(WPX* wp, int bead, const char* name, bool keepFormat, const char* appText) {
  int f = WpInsetOfBead(wp, bead);
  if (!f) return WP_INSET_ERR_NOT_INSET;
  std::string path = name ? name : "";
  if (!isHttp(path.c_str())) {
    char* abs = WpAbsolutifyLink(wp, path.c_str());
    if (!abs) return 0;
    path = abs;
    TaskFree(wp->task, abs);
  }
  WpUndoStart(wp, "Localize Link");
  EdFieldStartBead* field = WpFieldStartAt(wp, f);
  std::string source = path;
  WpTempPath converted;
  int docType = WpInsetDocType(field), appType = WpInsetAppType(field);
  std::string cvt = field->inset.cvtName, app = field->inset.appName;
  int code = 0;
  if (!keepFormat) {
    // Asks for a local file, so a web link comes back as a fetched copy and not as its address.
    code = WpNativeFileFromLink(wp, f, path.c_str(), true, &source, &docType);
    if (code == 0) {
      // A different path means a temporary file was made, and converted takes charge of it from
      // here on.
      if (source != path) converted.path = source;
      if (appType == 0) WpDocInfoFromFile(wp, source.c_str(), &docType, &appType, nullptr, nullptr);
      docType = WpNativeDocTypeFromAppType(wp, appType);
      cvt.clear();
      app.clear();
      // The data is native now, so the field loses its converter and launch macro; left in place,
      // they would still describe the old file format.
      auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
      copy->inset.cvtName[0] = copy->inset.appName[0] = 0;
      WpInsetDocType(copy) = docType;
      WpInsetAppType(copy) = appType;
      edReplaceBead(wp, f, copy);
    }
  }
  if (code == 0 && appText && *appText) {
    app = appText;
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
    WpCopyBounded(copy->inset.appName, sizeof copy->inset.appName, appText);
    edReplaceBead(wp, f, copy);
  }
  if (code == 0) {
    int o = WpNewObject(wp, docType, appType, cvt.c_str(), app.c_str(), nullptr, 0);
    if (o <= f) ++f;  // objects live after the flow; this keeps f right if not
    // Reads the file into the object. If that fails, readStatus becomes the result and the field's
    // method is left as it was.
    o = WpSnapshotObject(wp, o, source.c_str());
    auto* object = WpBead<EdObjectBead>(wp, o);
    code = object->readStatus;
    if (code == 0) {
      auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, object));
      if (keepFormat && !WpDocTypeIsNative(docType)) copy->isBinary = 1;
      // The object gets a working file only when a temporary one was made. A user's own file is
      // not entered, so later work on the object does not touch it.
      if (converted.path.empty() || keepFormat) copy->workingFile[0] = 0;
      else WpCopyBounded(copy->workingFile, sizeof copy->workingFile, converted.path.c_str());
      edReplaceBead(wp, o, copy);
      const std::string objectName = copy->name;
      WpLocalizeLinkMethod(wp, f, objectName.c_str());
      if (!copy->workingFile[0]) {}
      else converted.path.clear();  // the object keeps working from it
    }
  }
  WpUndoEnd(wp, "Localize Link");
  return code;
}

// Makes the document's links local, either all that can be reached (info null) or those the record
// lists. With a record, its nested parts decide which linked documents need work of their own;
// without one, each file is searched.
int WpLocalizeDocLinks(WPX* wp, WpDocLinksInfo* info) {
  int link = 0, object = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (isLinkField(wp, i)) {
      if (info && link >= info->linkCount) continue;
      const WpDocLinkEntry* e = info ? &info->links[link++] : nullptr;
      EdFieldStartBead* f = WpFieldStartAt(wp, i);
      std::string name;
      // Declared inside the loop because both files must last until WpLocalizeLink has read them,
      // and are of no use for the next link.
      WpTempPath fetched, copy;
      // Nothing inside the linked document needs to change, so the recorded name goes on as it is;
      // WpLocalizeLink resolves or fetches it.
      if (e && !serveHasLinks(e->nested)) {
        name = e->name;
      } else {
        name = WpLinkAbsoluteName(wp, f);
        if (name.empty()) continue;
        if (isHttp(name.c_str())) {
          if (const int status = WpFetchURLToTemp(wp, name.c_str(), &fetched.path)) {
            WpSetErrorBuffer(wp->errorContext, name.c_str());
            return status;
          }
          name = fetched.path;
        }
        // A file that cannot be read leaves its link as a link, and the walk goes on.
        if (access(name.c_str(), R_OK) != 0) continue;
        // A linked document with links of its own is first copied by the host
        // with them made local, and that copy becomes the object.
        if (e || fileHasLinks(name.c_str())) {
          if (const int code = WpNewTempFile("kv", WpSfxFromAppType(wp, WpInsetAppType(f)), &copy.path)) return code;
          const int code = localizeLinksOfFile(name.c_str(), e ? e->nested : nullptr, copy.path.c_str(), nullptr);
          if (code != 0) return code;
          name = copy.path;
        }
      }
      const int end = EdSearchForFieldEnd(wp, i);
      // Localizing replaces beads, which makes the old end index useless, so a mark behind the
      // field keeps the place. With the field end at 40 the mark is at 41; if the value shrinks
      // and the mark moves to 30, i becomes 29 and the loop goes on with 30.
      WpAddNamedMark(wp, "$$Localize_link$$", end + 1, 0);
      const int code = WpLocalizeLink(wp, i, name.c_str(), false, nullptr);
      const WpNamedMark* mark = WpGetNamedMark(wp, "$$Localize_link$$");
      i = mark ? mark->loc.bead - 1 : i;
      // Deleted before the code is tested, so that an error does not leave the helper mark in the
      // document.
      WpDeleteNamedMark(wp, "$$Localize_link$$");
      if (code != 0) return code;
    } else if (WpClassOf(wp, i) == ED_OBJECT) {
      if (info && object >= info->objectCount) continue;
      const WpDocObjectEntry* e = info ? &info->objects[object++] : nullptr;
      if (e && !serveHasLinks(e->nested)) continue;
      const auto* o = WpBead<EdObjectBead>(wp, i);
      if (o->docType != 200) continue;
      WpTempPath temp;
      if (const int code = WpNewTempFile("kv", WpSfxFromAppType(wp, o->appType ? o->appType : 1), &temp.path)) return code;
      if (const int code = WpWriteObjectBeadAsDoc(wp, i, temp.path.c_str())) return code;
      // Without a record an object whose document holds no links keeps its data.
      if (!e && !fileHasLinks(temp.path.c_str())) continue;
      // When this document is itself a child, the embedded one is given the same parent, so that
      // its relative links resolve against the same place.
      const std::string parent = wp->childObject ? WpGetParentDocNameForChild(wp) : std::string();
      // A null target makes the temporary file both source and result, and the snapshot below then
      // reads it back into the object.
      if (const int code = localizeLinksOfFile(temp.path.c_str(), e ? e->nested : nullptr, nullptr,
                                              parent.empty() ? nullptr : parent.c_str()))
        return code;
      i = WpSnapshotObject(wp, i, temp.path.c_str());
      if (const int status = WpBead<EdObjectBead>(wp, i)->readStatus) return status;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The links service's entries.

namespace {

WPX* instanceOf(KelData handle, int* code) {
  WPX* wp = KvWPXFromData(handle);
  *code = wp ? 0 : WP_INSET_ERR_NO_INSET;
  return wp;
}

}  // namespace

extern "C" int WpxGetDocLinksInfo(KelData instance, WpDocLinksInfo* info) {
  int code;
  WPX* wp = instanceOf(instance, &code);
  return wp ? WpGetDocLinksInfo(wp, info) : code;
}

// Clears *hasLinks for a handle without an instance, so the caller has a defined answer beside the
// error code.
extern "C" int WpxDocHasLinks(KelData instance, int* hasLinks) {
  int code;
  WPX* wp = instanceOf(instance, &code);
  if (hasLinks) *hasLinks = wp ? WpDocHasLinks(wp) : 0;
  return code;
}

extern "C" int WpxChangeDocLinksInfo(KelData instance, WpDocLinksInfo* info, const char* newName) {
  int code;
  WPX* wp = instanceOf(instance, &code);
  if (!wp) return code;
  // The instance only borrows the record; it stays the caller's, and ScratchDoc drops the pointer
  // before cleaning up.
  wp->linksInfo = info;
  // An error returns before the write, so the document's own file keeps its contents. Linked files
  // changed before the error stay changed.
  if ((code = WpChangeDocLinksInfo(wp, info))) return code;
  const std::string path = newName && *newName ? std::string(newName) : WpGetParentDocNameForChild(wp);
  return WpWriteDocToPath(wp, path.c_str());
}

// May stay null; it is tested before use and called just before the document is written to its new
// path.
void (*WpDocTakesPathHook)(WPX* wp, const char* path) = nullptr;

extern "C" int WpxLocalizeDocLinks(KelData instance, const char* childName, WpDocLinksInfo* info,
                                   const char* newPath, const char* parentDocName) {
  int code;
  WPX* wp = instanceOf(instance, &code);
  if (!wp) return code;
  wp->linksInfo = info;
  if (newPath && *newPath) {
    // The path is kept as a copy on the instance's task heap, and an earlier one is released
    // first.
    if (wp->linksNewPath) TaskFree(wp->task, wp->linksNewPath);
    wp->linksNewPath = taskCopy(wp, newPath);
  }
  // The document is written to its own file, never to the parent it is taken as
  // a child of while its links resolve.
  std::string path = WpGetParentDocNameForChild(wp);
  if (parentDocName && *parentDocName) {
    WpSetDocAsChildObject(wp, childName);
    WpSetParentDocName(wp, parentDocName);
  }
  if ((code = WpLocalizeDocLinks(wp, info))) return code;
  if (newPath && *newPath) {
    // Created only when it is absent: opening an existing file with "w" would empty it before its
    // lock is held.
    if (access(newPath, F_OK) != 0) {
      FILE* f = std::fopen(newPath, "w");
      if (!f) {
        WpSetErrorBuffer(wp->errorContext, newPath);
        return WP_INSET_ERR_CREATE;
      }
      std::fclose(f);
    }
    // The new file is the instance's while it is written: another process holding
    // it keeps it, and nothing is written over it.
    // A file the task holds already (the document's own) stays locked as it is.
    WpReadInfo lock;
    lock.file.filePath = newPath;  // the lock is given back for this file
    if (!AFTaskHasLock(newPath) && (code = WpLockFile(wp, &lock, newPath))) {
      WpSetErrorBuffer(wp->errorContext, newPath);
      return code;
    }
    path = newPath;
    KelData writable = KvMakeIntData(0);
    WpSetDocVar(wp, "ReadOnly@", writable);
    KvFreeData(writable);
    if (WpDocTakesPathHook) WpDocTakesPathHook(wp, newPath);
    code = WpWriteDocToPath(wp, path.c_str());
    WpUnlockFile(wp, &lock);
    return code;
  }
  return WpWriteDocToPath(wp, path.c_str());
}

// ---------------------------------------------------------------------------
// Macro built-ins.

KelData WpKelGetLinkFileList(WPX* wp) {
  // The KvAdd functions answer the array to go on with, so their results have to be assigned back.
  // n numbers the entries without gaps, as a link field without a name argument gets none.
  KelData list = KvMakeArray(0);
  int n = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (!isLinkField(wp, i)) continue;
    EdFieldStartBead* f = WpFieldStartAt(wp, i);
    if (f->numArgs >= 2) {
      KelData e = KvMakeArray(wpformat::WLI_COUNT);
      e = KvAddStrToArray(e, wpformat::WLI_NAME, WpFieldArgText(f, 1));
      e = KvAddIntToArray(e, wpformat::WLI_DOCTYPE, WpInsetDocType(f));
      e = KvAddIntToArray(e, wpformat::WLI_APPTYPE, WpInsetAppType(f));
      e = KvAddStrToArray(e, wpformat::WLI_FILTERMACRO, f->inset.cvtName);
      e = KvAddStrToArray(e, wpformat::WLI_LAUNCHMACRO, f->inset.appName);
      e = KvAddStrToArray(e, wpformat::WLI_VIEWNAME, f->inset.viewName);
      list = KvAddArrayToArray(list, n++, e);  // the list takes the entry
    }
    i = EdSearchForFieldEnd(wp, i);
    if (i <= 0) break;
  }
  return list;
}

namespace {

// Replaces a link's settings from [name, docType, appType, cvt, app, view] and
// rewrites its method with the name; the index of its FIELD_START afterwards.
int changeLink(WPX* wp, int i, KelData e) {
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[i]));
  using namespace wpformat;
  // An entry may be short or hold values of another type; such settings keep what the field has. A
  // two-element entry, for example, changes at most the settings whose index is 0 or 1.
  const int n = KvArraySize(e);
  if (n > WLI_DOCTYPE && KvIsNumber(KvArrayElement(e, WLI_DOCTYPE)))
    WpInsetDocType(copy) = KvIntFromArray(e, WLI_DOCTYPE);
  if (n > WLI_APPTYPE && KvIsNumber(KvArrayElement(e, WLI_APPTYPE)))
    WpInsetAppType(copy) = KvIntFromArray(e, WLI_APPTYPE);
  char* texts[3] = {copy->inset.cvtName, copy->inset.appName, copy->inset.viewName};
  const size_t sizes[3] = {sizeof copy->inset.cvtName, sizeof copy->inset.appName, sizeof copy->inset.viewName};
  const int at[3] = {WLI_FILTERMACRO, WLI_LAUNCHMACRO, WLI_VIEWNAME};
  for (int k = 0; k < 3; ++k)
    if (n > at[k] && KvIsString(KvArrayElement(e, at[k]))) WpCopyBounded(texts[k], sizes[k], KvStrPtrFromArray(e, at[k]));
  edReplaceBead(wp, i, copy);
  const char* name = n > WLI_NAME && KvIsString(KvArrayElement(e, WLI_NAME)) ? KvStrPtrFromArray(e, WLI_NAME) : nullptr;
  return WpUpdateInsetFieldMethod(wp, i, name);
}

}  // namespace

// Pairs list elements with link fields in order. An element that is not an array leaves its link
// alone but still uses up its place. Spare elements or spare links are ignored, and a value that
// is no array changes nothing.
int WpKelSetLinkFileList(WPX* wp, KelData list) {
  if (!KvIsArray(list)) return 0;
  bool open = false;
  int k = 0;
  for (int i = 1; i < wp->numBeads && k < KvArraySize(list); ++i) {
    if (!isLinkField(wp, i)) continue;
    KelData e = KvArrayElement(list, k++);
    if (KvIsArray(e)) {
      // The undo step is opened at the first real change, so a list without usable entries leaves
      // no empty step behind.
      if (!open) WpUndoStart(wp, "Change Links"), open = true;
      i = changeLink(wp, i, e);
    }
    i = EdSearchForFieldEnd(wp, i);
    if (i <= 0) break;
  }
  if (open) WpUndoEnd(wp, "Change Links");
  return 0;
}

// Counts each link field, also one inside another link's value, the same way nthLink numbers them.
int WpCountLinkFields(WPX* wp) {
  int n = 0;
  for (int i = 1; i < wp->numBeads; ++i) n += isLinkField(wp, i);
  return n;
}


namespace {

int invalidOffset(WPX* wp, int offset) {
  WpSetErrorBuffer(wp->errorContext, std::to_string(offset).c_str());
  WpSetErrorBuffer(wp->errorText, XLT("Invalid link list offset"));
  return 1;
}

// The k-th link field of the document (every one counted), or 0.
int nthLink(WPX* wp, int k) {
  // The test is short-circuited, so k goes down only at link fields: for k = 1 the first link sees
  // 1 and lowers it, and the second sees 0 and is the answer. Beads start at 1, which leaves 0
  // free to mean not found.
  for (int i = 1; i < wp->numBeads; ++i)
    if (isLinkField(wp, i) && k-- == 0) return i;
  return 0;
}

int localizeField(WPX* wp, int f, bool keepFormat, const char* appText) {
  EdFieldStartBead* field = WpFieldStartAt(wp, f);
  if (field->numArgs < 2) return WP_FLD_ERR_MISSING;
  int isUrl = 0, code = 0;
  char* name = WpEvalLinkFileFieldName(wp, field, &isUrl, &code);
  if (!name) return code ? code : WP_INSET_ERR_NOT_INSET;
  // The name is copied and released before localizing, so the exits inside WpLocalizeLink need not
  // care about it.
  const std::string n = name;
  TaskFree(wp->task, name);
  return WpLocalizeLink(wp, f, n.c_str(), keepFormat, appText);
}

}  // namespace

int WpKelLocalizeInset(WPX* wp, int offset, bool keepFormat, const char* appText) {
  int f = 0;
  // With -1 the first link field inside the selection is taken; if there is none, the inset around
  // the selection's start is tried. That inset may be of another kind, so it is tested again
  // below.
  if (offset == -1) {
    int cookie = 0, column = 0;
    WpRange r;
    while (!f && WpGetNextSelection(wp, &cookie, &column, &r))
      for (int i = r.start.bead; i <= r.end.bead && i < wp->numBeads && !f; ++i)
        if (isLinkField(wp, i)) f = i;
    if (!f) f = WpInsetOfBead(wp, wp->selStart.bead);
    if (!f || !isLinkField(wp, f)) {
      WpSetErrorBuffer(wp->errorText, XLT("No linked field selected to localize"));
      return 1;
    }
  } else if (offset < 0 || !(f = nthLink(wp, offset))) {
    return invalidOffset(wp, offset);
  }
  return localizeField(wp, f, keepFormat, appText);
}

// Localizes the links in one undo step. A missing name argument ends the run and is returned;
// other failures are shown in a box and the next link is tried, so 0 does not mean that every link
// was localized.
int WpKelLocalizeAllInsets(WPX* wp, bool keepFormat, const char* appText) {
  bool open = false;
  int code = 0;
  for (int i = 1; i < wp->numBeads && code != WP_FLD_ERR_MISSING; ++i) {
    if (!isLinkField(wp, i)) continue;
    if (!open) WpUndoStart(wp, "Localize Links"), open = true;
    WpAddNamedMark(wp, "$$Localize_link$$", EdSearchForFieldEnd(wp, i) + 1, 0);
    code = localizeField(wp, i, keepFormat, appText);
    if (code != 0 && code != WP_FLD_ERR_MISSING) {
      // Falls back to the link's name and the code's standard message where the failed call left
      // no text of its own.
      WpErrorBox(wp, (std::string(*wp->errorContext ? wp->errorContext : WpFieldArgText(WpFieldStartAt(wp, i), 1)) +
                      ": " + (*wp->errorText ? wp->errorText : WpFieldMessage(code))).c_str());
      // Without this the texts of one failure would appear under the next one that sets none.
      WpClearError(wp);
    }
    const WpNamedMark* mark = WpGetNamedMark(wp, "$$Localize_link$$");
    // Continues behind the localized field, whatever number of beads it has now.
    if (mark) i = mark->loc.bead - 1;
    WpDeleteNamedMark(wp, "$$Localize_link$$");
  }
  if (open) WpUndoEnd(wp, "Localize Links");
  return code == WP_FLD_ERR_MISSING ? code : 0;
}

int WpKelChangeLinkInfo(WPX* wp, int offset, KelData info) {
  // The arguments are tested before the undo step is opened, so a refused call leaves neither a
  // change nor an empty step.
  if (offset < 0) return invalidOffset(wp, offset);
  if (!KvIsArray(info)) {
    WpSetErrorBuffer(wp->errorText, XLT("Invalid link info"));
    return 1;
  }
  const int f = nthLink(wp, offset);
  if (!f) return invalidOffset(wp, offset);
  WpUndoStart(wp, "Change Link");
  changeLink(wp, f, info);
  WpUndoEnd(wp, "Change Link");
  return 0;
}
