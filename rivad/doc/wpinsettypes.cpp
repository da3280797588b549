// What the field compiler asks of inset and link fields: the application and
// document type tables, the host macros that answer for the host's names, a
// document's type from its file or object, and where a link's path is relative to.
// They stand apart from the evaluation of insets and links, so that a converter
// that compiles fields links neither that nor the layout and display behind it.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kvtaskmem.h"
#include "revfilt.h"
#include "wpbead.h"
#include "wpinsettypes.h"
#include "wplinkname.h"
#include "wpnames.h"
#include "wpput.h"

// Finds the document and application types of files and objects, and resolves link paths. A
// document type of -1 and an application type of 0 mean unset, and the lookups fill only unset
// values, trying cheap sources before costly ones: the known type, the host's file guess, the
// suffix, then a host macro. Macro calls go through one hook, and without it they yield the
// caller's fallback or an empty answer. The child settings kept in the WPX choose the parent path
// that relative links start from.
int (*WpFieldMacroHook)(WPX* wp, const char* name, const KelData* args, int count, KelData* result) = nullptr;

WpLinkHostServices WpLinkHost;
std::string (*WpDocPathHook)(WPX* wp) = nullptr;

namespace {

// One row per application type: its native document type and the suffix of its
// temporary files, the host's suffix of a file type where it has one (fileType 0:
// the fixed suffix).
struct AppRow {
  int appType, docType, fileType;
  const char* suffix;
};
// The table is read both ways: from application type to document type and suffix, and in
// WpDocInfoFromName from document type back to application type. The row with 9 and 35 has a file
// type of 0, so its suffix is the fixed "html".
constexpr AppRow kApps[] = {{1, 200, 6, ""},  {2, 201, 5, ""},      {3, 203, 2, ""},    {4, 204, 8, ""},
                            {5, 150, 13, ""}, {6, 207, 17, ""},     {7, 211, 10, ""},   {8, 206, 0, "im"},
                            {9, 35, 0, "html"}, {10, 218, 0, "obj"}, {11, 213, 0, "obj"}};

const char* suffixOfFileType(int fileType) {
  // A null or empty suffix from the host's table becomes "obj", so callers get a usable text.
  const char* sfx = RuveSfxFromType(fileType);
  return sfx && *sfx ? sfx : "obj";
}

}  // namespace

EdFieldStartBead* WpFieldStartAt(WPX* wp, int i) {
  // Index 0 is refused as well, so the result of a failed search can be passed in directly.
  return i > 0 && i < wp->numBeads && WpClassOf(wp, i) == ED_FIELD_START ? WpBead<EdFieldStartBead>(wp, i)
                                                                          : nullptr;
}

const char* WpFieldArgText(const EdFieldStartBead* f, int k) {
  const char* a = EdFieldArg(f, k);
  return a ? a : "";
}

void WpCopyBounded(char* out, size_t size, const char* text) {
  // The size must be at least 1, as size - 1 would wrap at 0. A null text gives an empty string.
  const size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

void WpSetErrorBuffer(char* buffer, const char* text) {
  // The precision of 1025 leaves room for the terminator, so the buffer must hold 1026 bytes.
  std::snprintf(buffer, 1026, "%.1025s", text ? text : "");
}

// ---------------------------------------------------------------------------
// Host macros.

int WpCallMacroByName(WPX* wp, const char* name, const KelData* args, int count, KelData* result) {
  *result = KV_NULL;
  // *result is already KV_NULL here, so callers can free it whether or not a macro ran.
  if (!WpFieldMacroHook) return -1;
  return WpFieldMacroHook(wp, name, args, count, result);
}

int WpCallIntMacro(WPX* wp, const char* name, int arg, int fallback) {
  KelData a = KvMakeIntData(arg), r = KV_NULL;
  const int status = WpCallMacroByName(wp, name, &a, 1, &r);
  KvFreeData(a);
  // The fallback covers a missing hook, a failed macro and an answer that is no number. The result
  // is freed even on failure, when it may hold a message.
  const int answer = status == 0 && KvIsNumber(r) ? KvIntFromDataPtr(r) : fallback;
  KvFreeData(r);
  return answer;
}

// These two lookups belong to no document, so the hook must accept a null wp.
int WpAppTypeToAppId(int appType) { return WpCallIntMacro(nullptr, "KV_APP_ID_FROM_TYPE$", appType, 0); }
int WpAppIdToAppType(int appId) { return WpCallIntMacro(nullptr, "KV_APP_TYPE_FROM_ID$", appId, 0); }

std::string WpAppNameFromType(WPX* wp, int appType) {
  KelData a = KvMakeIntData(appType), r = KV_NULL;
  std::string name;
  if (WpCallMacroByName(wp, "KV_APP_NAME_FROM_TYPE$", &a, 1, &r) == 0 && KvIsString(r))
    name = KvStrPtrFromDataPtr(r);
  KvFreeData(a);
  KvFreeData(r);
  return name;
}

char* WpAppNameFromAppType(WPX* wp, int appType) {
  const std::string name = WpAppNameFromType(wp, appType);
  // An empty name covers both a failed macro and a host without a name for the type. Callers must
  // be ready for null.
  if (name.empty()) return nullptr;
  char* copy = static_cast<char*>(TaskAlloc(wp ? wp->task : 0, name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

int WpAppTypeFromName(WPX* wp, const char* name) {
  // The name must not be null, since its length is taken here.
  KelData a = KvMakeStrData(int(std::strlen(name)), name), r = KV_NULL;
  const int status = WpCallMacroByName(wp, "KV_APP_TYPE_FROM_NAME$", &a, 1, &r);
  const int type = status == 0 && KvIsNumber(r) ? KvIntFromDataPtr(r) : 0;
  KvFreeData(a);
  KvFreeData(r);
  return type;
}

int WpAppTypeFromDocType(WPX* wp, int docType) {
  return WpCallIntMacro(wp, "KV_APP_TYPE_FROM_DOC_TYPE@", docType, 0);
}

// ---------------------------------------------------------------------------
// The type table.

int WpNativeDocTypeFromAppType(WPX*, int appType) {
  for (const AppRow& r : kApps)
    if (r.appType == appType) return r.docType;
  // The same -1 that the document lookups treat as unset.
  return -1;
}

bool WpDocTypeIsNative(int t) {
  // The ranges leave gaps: 202, 208 to 210 and 214 to 216 are not native, while 0 is.
  return t == 0 || t == 35 || t == 150 || t == 200 || t == 201 || (t >= 203 && t <= 207) || (t >= 211 && t <= 213) ||
         t == 217 || t == 218;
}

const char* WpSfxFromAppType(WPX*, int appType) {
  for (const AppRow& r : kApps)
    if (r.appType == appType) return r.fileType ? suffixOfFileType(r.fileType) : r.suffix;
  return "obj";
}

const char* WpSfxFromDocType(WPX*, int docType) {
  switch (docType) {
    case 150: case 152: return suffixOfFileType(13);
    case 200: return suffixOfFileType(6);
    case 201: return suffixOfFileType(5);
    case 203: case 205: return suffixOfFileType(2);
    case 204: return suffixOfFileType(8);
    case 206: return "im";
    case 207: return suffixOfFileType(17);
    case 211: return suffixOfFileType(10);
    default: return "obj";
  }
}

void WpDocInfoFromName(WPX* wp, const char* path, int* docType, int* appType) {
  // Nothing to do once both are known. If only the document type is known, the application type
  // follows from it and the path is not used.
  if (*appType != 0 && *docType != -1) return;
  if (*docType != -1) {
    *appType = WpAppTypeFromDocType(wp, *docType);
    return;
  }
  const int host = WpLinkHost.recognizeFile && path ? WpLinkHost.recognizeFile(path) : -1;
  // The host's file types are the suite's document types of its own files.
  for (const AppRow& r : kApps)
    if (host == r.docType) {
      *docType = host;
      if (*appType == 0) *appType = r.appType;
      return;
    }
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  if (!dot) return;
  struct Ext { const char* ext; int app, doc; };
  static constexpr Ext kExts[] = {{".html", 9, 35}, {".HTML", 9, 35}, {".htm", 9, 35},  {".HTM", 9, 35},
                                  {".gif", 2, 66},  {".GIF", 2, 66},  {".jpeg", 2, 84}, {".JPEG", 2, 84},
                                  {".jpg", 2, 84},  {".JPG", 2, 84}};
  // The match is exact, so ".jpg" and ".JPG" give 84 but ".Jpg" gives nothing. An application type
  // the caller already set is kept.
  for (const Ext& e : kExts)
    if (std::strcmp(dot, e.ext) == 0) {
      *docType = e.doc;
      if (*appType == 0) *appType = e.app;
      return;
    }
}

void WpDocInfoFromFile(WPX* wp, const char* path, int* docType, int* appType, char* cvt, char* app) {
  WpDocInfoFromName(wp, path, docType, appType);
  // The macro runs only when the name left a type open. Otherwise cvt and app stay as they were,
  // even if empty.
  if ((*docType != -1 && *appType != 0) || !path) return;
  // The host looks into the file; it fills only what is still unset.
  KelData a = KvMakeStrData(int(std::strlen(path)), path), r = KV_NULL;
  if (WpCallMacroByName(wp, "RECOGNIZE_FILE_INFO@", &a, 1, &r) == 0 && KvIsArray(r)) {
    const int n = KvArraySize(r);
    // Both helpers accept a short array or an element of the wrong kind, answering 0 or an empty
    // text.
    auto number = [&](int i) { return n > i && KvIsNumber(KvArrayElement(r, i)) ? KvIntFromArray(r, i) : 0; };
    auto text = [&](int i) { return n > i && KvIsString(KvArrayElement(r, i)) ? KvStrPtrFromArray(r, i) : ""; };
    // The kind is checked here too, because the helper's 0 would pass for a known document type;
    // without a number it must stay -1.
    if (*docType == -1 && n > 0 && KvIsNumber(KvArrayElement(r, 0))) *docType = number(0);
    if (*appType == 0) *appType = number(1);
    if (cvt && !*cvt) WpCopyBounded(cvt, 101, text(2));
    if (app && !*app) WpCopyBounded(app, 101, text(3));
  }
  KvFreeData(a);
  KvFreeData(r);
}

void WpDocInfoFromObject(WPX* wp, const char* name, int* docType, int* appType, char* cvt, char* app) {
  const int i = WpObjectBeadFromWideName(wp, name);
  // An unknown object leaves all outputs untouched.
  if (!i) return;
  const auto* o = WpBead<EdObjectBead>(wp, i);
  if (*docType == -1) *docType = o->docType;
  if (*appType == 0) *appType = o->appType;
  if (cvt && !*cvt) WpCopyBounded(cvt, 101, o->cvtMacro);
  if (app && !*app) WpCopyBounded(app, 101, o->appMacro);
}

// ---------------------------------------------------------------------------
// Child-document settings.

namespace {

// An empty text is stored as null, so a filled slot is never empty. The old text is freed before
// the new one is copied, so text must not point into the slot.
void replaceText(WPX* wp, char*& slot, const char* text) {
  if (slot) TaskFree(wp->task, slot);
  slot = nullptr;
  if (text && *text) {
    const size_t n = std::strlen(text) + 1;
    slot = static_cast<char*>(TaskAlloc(wp->task, n));
    std::memcpy(slot, text, n);
  }
}

std::string docPath(WPX* wp) {
  if (WpDocPathHook) return WpDocPathHook(wp);
  return wp->name ? wp->name : "";
}

}  // namespace

// Child object and child link exclude each other and share childName, so each setter resets the
// other's flag.
void WpSetDocAsChildObject(WPX* wp, const char* name) {
  wp->childObject = true;
  wp->childLink = false;
  replaceText(wp, wp->childName, name);
}

void WpSetDocAsChildLink(WPX* wp, const char* name) {
  wp->childObject = false;
  wp->childLink = true;
  replaceText(wp, wp->childName, name);
}

void WpSetParentName(WPX* wp, const char* name) { replaceText(wp, wp->parentName, name); }
void WpSetParentDocName(WPX* wp, const char* name) { replaceText(wp, wp->parentDocName, name); }

std::string WpGetParentNameForChild(WPX* wp) {
  // Only a child object answers with its child name; a child link gets the document's own path.
  if (wp->childObject) return wp->childName ? wp->childName : "";
  return docPath(wp);
}

std::string WpGetParentDocNameForChild(WPX* wp) {
  if (wp->childObject) return wp->parentDocName ? wp->parentDocName : "";
  return docPath(wp);
}

void WpForgetChildSettings(WPX* wp) {
  // replaceText with null frees the text and clears the slot, so a second call does no harm.
  // linksInfo is only let go here, not freed.
  replaceText(wp, wp->childName, nullptr);
  replaceText(wp, wp->parentName, nullptr);
  replaceText(wp, wp->parentDocName, nullptr);
  replaceText(wp, wp->linksNewPath, nullptr);
  wp->childObject = wp->childLink = false;
  wp->linksInfo = nullptr;
}

char* WpAbsolutifyLink(WPX* wp, const char* name) {
  if (!name) return nullptr;
  if (WpIsHttpName(name)) return WpTaskCopy(wp, name);
  namespace fs = std::filesystem;
  const fs::path link(name);
  if (link.is_absolute()) return WpTaskCopy(wp, link.lexically_normal().string());
  const std::string parent = WpGetParentDocNameForChild(wp);
  if (WpIsHttpName(parent.c_str())) {
    // Keeps the parent up to its last slash and appends the name as it stands, without folding
    // "..".
    std::string base = parent.substr(0, parent.rfind('/') + 1);
    return WpTaskCopy(wp, base + name);
  }
  // A parent path names a file, so its directory is the base; without a parent the current
  // directory serves.
  const fs::path dir = parent.empty() ? fs::current_path() : fs::path(parent).parent_path();
  // The path is folded as text, without following links on disk: parent "/docs/a/main" and name
  // "../b/x" give "/docs/b/x".
  return WpTaskCopy(wp, (dir / link).lexically_normal().string());
}
