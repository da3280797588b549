// Inset and link fields: the method text rebuilt from an inset's settings, the evaluation of local insets and links
// into their pictures or converted content, and the guard against a link that
// shows a document holding it.
#include "wpinset.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvsafefile.h"
#include "kvtaskmem.h"
#include "revfilt.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpfield.h"
#include "wpfldstruct.h"
#include "wpinsetval.h"
#include "wpkeldata.h"
#include "wplink.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpobject.h"
#include "wpput.h"
#include "wptable.h"
#include "wpundo.h"
#include "xlt.h"

// Turns inset and link fields into value beads, rebuilds their method text from the settings in
// the field start, and upgrades the pictures, objects and insets of older documents. Field type 6
// is a link and 7 a local inset. The evaluators return a code, with details of some failures in
// the error buffers, and hand the value back for the caller to place, so the old value is still in
// the field while they run and its picture's scale and clipping can be carried over. Calls that
// edit beads can replace a field start, so pointers to it are fetched again after them. Temporary
// files are removed by destructors, which covers the early returns too.
WpTempPath::~WpTempPath() {
  if (!path.empty()) std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// The method text.

std::string WpQuoteFieldArg(const char* text) {
  // A null text gives an empty pair of quotes. Quotes and backslashes get a backslash in front, so
  // a"b is written as "a\"b".
  std::string s = "\"";
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') s += '\\';
    s += *p;
  }
  return s + '"';
}

namespace {

// An argument copied from the old method: an option bare when it holds nothing
// that the compiler would split or unescape, anything else quoted.
std::string copiedArg(const char* a) {
  if (a[0] == '-' && !std::strpbrk(a, " \t\"\\")) return a;
  return WpQuoteFieldArg(a);
}

// An empty name or a single space counts as unnamed.
bool blankName(const char* s) { return !*s || std::strcmp(s, " ") == 0; }

}  // namespace

char* WpMethodForInset(WPX* wp, int fieldStart, int kind, const char* newName) {
  // The settings in the field start are written first, then those old arguments that they do not
  // cover. The result lies on the task heap and is the caller's to free; it is null when there is
  // no field start or the kind is neither 6 nor 7.
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f) return nullptr;
  // Kind 0 keeps the field's own type, while an explicit 7 writes a link as a local inset.
  if (kind == 0) kind = f->fieldType;
  if (kind != 6 && kind != 7) return nullptr;
  const WpInsetSettings& in = f->inset;
  const char* arg1 = WpFieldArgText(f, 1);
  const char* htmlName = nullptr;
  const char* name = arg1;
  // A new name replaces the old one, but when the old one is blank it stays blank and the new name
  // is meant for the -htmlImg argument.
  if (newName && std::strcmp(newName, arg1) != 0) {
    if (blankName(arg1)) htmlName = newName;
    else name = newName;
  }
  std::string m = std::string(kind == 6 ? "link" : "local_inset") + ' ' + WpQuoteFieldArg(name);
  auto option = [&](const char* o, const std::string& v) { m += std::string(" ") + o + ' ' + WpQuoteFieldArg(v.c_str()); };
  if (WpInsetDocType(f) != 0) option("-docType", std::to_string(WpInsetDocType(f)));
  if (WpInsetAppType(f) != 0) {
    const std::string app = WpAppNameFromType(wp, WpInsetAppType(f));
    if (!app.empty()) option("-appType", app);
  }
  if (*in.cvtName) option("-cvt", in.cvtName);
  if (*in.appName) option("-app", in.appName);
  if (*in.viewName) option("-view", in.viewName);
  // Exactly one of the three is written, -ssObject standing for every mode but 1 and 2.
  m += in.ssMode == 2 ? " -ssView" : in.ssMode == 1 ? " -ssRange" : " -ssObject";
  if (in.clipMode) m += " -clipMode clipToFit";
  char number[64];
  // A scale of exactly 1.0 is left out; 0.5 is written as "0.500000".
  if (in.xScale != 1.0) std::snprintf(number, sizeof number, "%f", in.xScale), option("-xscale", number);
  if (in.yScale != 1.0) std::snprintf(number, sizeof number, "%f", in.yScale), option("-yscale", number);
  if (in.insetFlags & 1u) m += " -proportional";
  if (f->fieldFlags2 & ED_FLD2_PICTURE) m += " -picture";
  if (f->fieldFlags2 & WP_INSET2_SHRINK) m += " -shrinkToFit";
  if (f->fieldFlags2 & WP_INSET2_PRINTER) m += " -printerResource";
  // These options were written above from the settings, so their old copies are dropped; otherwise
  // they would appear twice. An option that takes a value belongs in the first list, so that its
  // value is dropped with it.
  static constexpr const char* kValued[] = {"-docType", "-appType", "-cvt", "-app", "-view", "-xscale", "-yscale",
                                            "-clipMode"};
  static constexpr const char* kBare[] = {"-ssObject", "-ssRange", "-ssView", "-proportional", "-picture",
                                          "-shrinkToFit", "-printerResource"};
  // Argument 1 is the name, already written, so the copying starts at 2. Of -cvt x -foo, the first
  // two go and -foo stays.
  for (int k = 2; k < f->numArgs; ++k) {
    const char* a = WpFieldArgText(f, k);
    bool drop = false;
    for (const char* v : kValued)
      if (std::strcmp(a, v) == 0) drop = true, ++k;
    for (const char* v : kBare) drop = drop || std::strcmp(a, v) == 0;
    if (drop) continue;
    // The name is used once: htmlName is cleared, and the extra step passes over the old value.
    if (htmlName && std::strcmp(a, "-htmlImg") == 0) {
      m += " -htmlImg " + WpQuoteFieldArg(htmlName);
      htmlName = nullptr;
      ++k;
      continue;
    }
    m += ' ' + copiedArg(a);
  }
  char* out = static_cast<char*>(TaskAlloc(wp->task, m.size() + 1));
  std::memcpy(out, m.c_str(), m.size() + 1);
  return out;
}

namespace {

// Puts the rebuilt method in place of the method beads and compiles it; the kept
// settings of compilation (file time, in-use mark) survive.
bool putMethod(WPX* wp, int fieldStart, int kind, const char* newName) {
  // Built before the old method beads are deleted, and with no method nothing is changed.
  char* method = WpMethodForInset(wp, fieldStart, kind, newName);
  if (!method) return false;
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  const int32_t time = WpLinkFileTime(f);
  const uint8_t inUse = f->fieldFlags2 & ED_FLD2_IN_USE;
  const int split = EdSearchForFieldSplit(wp, fieldStart);
  // The method lies between the start and the split: with the start at 10 and the split at 13,
  // beads 11 and 12 go. With the split right behind the start there is nothing to delete.
  if (split > fieldStart + 1) edDeleteSomeBeads(wp, fieldStart + 1, split - fieldStart - 1);
  edInsertBead(wp, fieldStart + 1, EDBeadAllocMbText(wp, method));
  EdCompileWFieldStr(wp, fieldStart, method, nullptr);
  TaskFree(wp->task, method);
  // The compilation may have put another bead in place, so the field start is fetched anew before
  // the kept settings are written back.
  f = WpFieldStartAt(wp, fieldStart);
  WpLinkFileTime(f) = time;
  f->fieldFlags2 |= inUse;
  return true;
}

}  // namespace

int WpUpdateInsetFieldMethod(WPX* wp, int fieldStart, const char* newName) {
  // The index is returned unchanged in all cases, as the method lies behind the field start;
  // WpFixInsetsAndObjects continues its loop from it.
  if (!WpFieldStartAt(wp, fieldStart)) return fieldStart;
  WpUndoStart(wp, "Update Method");
  putMethod(wp, fieldStart, 0, newName);
  WpUndoEnd(wp, "Update Method");
  return fieldStart;
}

int WpLocalizeLinkMethod(WPX* wp, int fieldStart, const char* newName) {
  // Opens no undo step of its own, unlike WpUpdateInsetFieldMethod.
  putMethod(wp, fieldStart, 7, newName);
  return fieldStart;
}

// ---------------------------------------------------------------------------
// Pictures.

EdBitmapBead* WpInsetPicture(WPX* wp, int fieldStart, const char* name, int docType) {
  // The bead is not yet in the document when it is returned. Without a field start it gets
  // application type 0 and the unshrunk placement.
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  auto* b = static_cast<EdBitmapBead*>(EDBeadAlloc(wp, ED_BITMAP));
  b->name = WpLinkName(wp, name);
  b->appId = WpAppTypeToAppId(f ? WpInsetAppType(f) : 0);
  b->docType = docType;
  b->xScale = b->yScale = 1.0;
  b->bitmapFlags2 |= ED_BM2_PROPORTIONAL;
  if (f && f->fieldType == 6) b->bitmapFlags2 |= ED_BM2_BIT6;  // linked
  if (f && (f->fieldFlags2 & ED_FLD2_IN_USE)) b->bitmapFlags2 |= ED_BM2_BIT7;
  const bool shrink = f && (f->fieldFlags2 & WP_INSET2_SHRINK);
  // Clip mode 1 and placement code 1 go together; the upgrade sets the same pair on old pictures
  // without a clip mode.
  if (!shrink) {
    b->bitmapFlags = uint8_t(b->bitmapFlags | (1u << ED_BM_CLIP_SHIFT));
    b->bytes[0] = 1;  // placement code
  }
  if (f && (f->fieldFlags2 & WP_INSET2_PRINTER)) b->bitmapFlags |= ED_BM_BIT4;
  return b;
}

namespace {

// The first BITMAP of the field's current value, or 0.
int valueBitmap(WPX* wp, int fieldStart) {
  const int split = EdSearchForFieldSplit(wp, fieldStart), end = EdSearchForFieldEnd(wp, fieldStart);
  // A field lacking a split or an end has no value to search.
  if (split <= 0 || end <= split) return 0;
  return EdTrySearchForBeadType(wp, split, ED_BITMAP, end);
}

}  // namespace

void WpRestoreFieldBitmapSource(WPX* wp, int fieldStart, EdBitmapBead* picture) {
  // Must run while the old value is still in the field, since the scale, clipping and source come
  // from the picture found there.
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f || !picture) return;
  if (const int at = valueBitmap(wp, fieldStart)) {
    const auto* old = WpBead<EdBitmapBead>(wp, at);
    // A picture that names no application (as an import writes it) is the inset's
    // own: its size and placement are the document's, not another editor's.
    if (old->appId != picture->appId && old->appId != 0) return;
    // The new picture gets its own copy of the source data, so that freeing one bead leaves the
    // other's data intact.
    KvTaskFreeData(wp->task, picture->source);
    picture->source = old->source ? KvTaskCopyData(wp->task, old->source) : 0;
    picture->bitmapFlags2 = uint8_t((picture->bitmapFlags2 & ~ED_BM2_PROPORTIONAL) |
                                    (old->bitmapFlags2 & ED_BM2_PROPORTIONAL));
    picture->xScale = old->xScale;
    picture->yScale = old->yScale;
    // The size it was shown at too: without a window nothing measures it again.
    if (picture->width <= 0 && picture->height <= 0) {
      picture->width = old->width;
      picture->height = old->height;
    }
    // Just the three clip bits are exchanged; the other flags stay as WpInsetPicture set them.
    constexpr uint8_t clip = 7u << ED_BM_CLIP_SHIFT;
    picture->bitmapFlags = uint8_t((picture->bitmapFlags & ~clip) | (old->bitmapFlags & clip));
    picture->bytes[0] = old->bytes[0];
    return;
  }
  // Reached when the value has no picture yet: the source is then made from the view name. The
  // encoded array is a temporary, freed after the task-heap copy is taken.
  if (picture->appId == 3 && f->inset.viewName[0]) {
    KvTaskFreeData(wp->task, picture->source);
    KelData d = WpEncodeSSobject(wp, f->inset.viewName, f->inset.ssMode);
    picture->source = KvTaskCopyData(wp->task, d);
    KvFreeData(d);
  }
}

KelData WpEncodeSSobject(WPX*, const char* name, int mode) {
  // The slot tells the mode: 1 for mode 2, 3 for mode 1 and 2 for the rest. An empty name leaves
  // the array without an entry.
  KelData a = KvMakeArray(4);
  if (name && *name) a = KvAddStrToArray(a, mode == 2 ? 1 : mode == 1 ? 3 : 2, name);
  return a;
}

int WpDecodeSSobject(WPX*, KelData array, std::string* name, int* mode) {
  if (!KvIsArray(array)) return 0;
  // Pairs of slot and mode, the inverse of WpEncodeSSobject: a name stored with mode 1 sits in
  // slot 3 and comes back as mode 1. The first slot with a non-empty string wins, and when none
  // has one, name and mode are left untouched.
  static constexpr int kOrder[3][2] = {{1, 2}, {2, 0}, {3, 1}};
  for (const auto& o : kOrder) {
    if (o[0] >= KvArraySize(array)) continue;
    KelData e = KvArrayElement(array, o[0]);
    if (KvIsString(e) && *KvStrPtrFromDataPtr(e)) {
      *name = KvStrPtrFromDataPtr(e);
      *mode = o[1];
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Where insets are.

int WpInsetOfBead(WPX* wp, int bead) {
  // The first lookup may answer the bead itself if it is a field start; the later ones ask for the
  // enclosing field, without which the walk would stay on the same field.
  for (int f = WpGetFieldStart(wp, bead, false); f > 0; f = WpGetFieldStart(wp, f, true)) {
    const int kind = WpBead<EdFieldStartBead>(wp, f)->fieldType;
    if (kind == 6 || kind == 7) return f;
  }
  return 0;
}

int WpCursorInInset(WPX* wp) { return WpInsetOfBead(wp, wp->selStart.bead) != 0; }

int wpBitmapInGoodField(WPX* wp, int bitmap) {
  if (const int f = WpInsetOfBead(wp, bitmap)) return f;
  const int f = WpGetFieldStart(wp, bitmap, false);
  // Type 16 is accepted only as the innermost field around the bitmap, whereas an inset may lie
  // further out.
  return f > 0 && WpBead<EdFieldStartBead>(wp, f)->fieldType == 16 ? f : 0;
}

int wpIsProbablyThisApptype(WPX* wp, int fieldStart, int appType) {
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f) return 0;
  // The sources are asked in order: the recorded application type, the document type, then the
  // link's file name or the object's own type. A recorded type that differs settles it with 0.
  if (WpInsetAppType(f) == appType) return 1;
  if (WpInsetAppType(f) != 0) return 0;
  const int native = WpNativeDocTypeFromAppType(wp, appType), docType = WpInsetDocType(f);
  // Both values can be -1 for unknown, and two unknowns must not count as a match.
  if (docType == native && native != -1) return 1;
  if (docType != -1) return WpAppTypeFromDocType(wp, docType) == appType;
  if (f->fieldType == 6) {
    int d = -1, a = 0;
    WpDocInfoFromName(wp, WpFieldArgText(f, 1), &d, &a);
    return a == appType;
  }
  const int o = WpObjectBeadFromWideName(wp, WpFieldArgText(f, 1));
  return o && WpBead<EdObjectBead>(wp, o)->docType == native;
}

// ---------------------------------------------------------------------------
// Evaluation.

namespace {

// A link names its document by path: a file not yet there is the same one only by name.
bool sameFile(const char* a, const char* b) {
  return KvSameFile(a, b) || (a && b && *a && std::strcmp(a, b) == 0);
}

// Moves an errno into the range of the field error codes: errno 2 becomes 10254.
int errnoCode(int e) { return 10252 + e; }

// Picture or conversion of a local inset's object by its application type.
int convertObject(WPX* wp, int fieldStart, int object, int appType, EdBead*** value) {
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  int code;
  switch (appType) {
    case 1: code = WpBeadsFromWPObject(wp, object, fieldStart, value); break;
    case 3: code = WpBeadsFromSSObject(wp, object, fieldStart, f->inset.viewName, value); break;
    case 4: code = WpBeadsFromMEObject(wp, object, fieldStart, value); break;
    case 5: code = WpBeadsForAudioField(wp, fieldStart, value); break;
    case 6: code = WpBeadsFromEQNObject(wp, object, fieldStart, value); break;
    case 7: code = WpBeadsFromQueryObject(wp, object, fieldStart, value); break;
    case 11: code = WpBeadsFromBuilderObject(wp, object, fieldStart, value); break;
    default:
      WpSetErrorBuffer(wp->errorContext, WpFieldArgText(f, 1));
      return WP_INSET_ERR_NO_OBJECT;
  }
  // Put back when the code is 0 or less, since a positive one is an error and leaves no value to
  // adjust.
  if (appType == 3 && code <= 0) WpRestoreFieldBitmapAttrs(wp, fieldStart, *value, false, -1);
  // Negative codes count as success, except WP_INSET_TEXTS_SET, which says that the error texts
  // are already filled in.
  return code < 0 && code != WP_INSET_TEXTS_SET ? 0 : code;
}

EdBead** pictureValue(WPX* wp, int fieldStart, const char* name, int docType) {
  EdBitmapBead* b = WpInsetPicture(wp, fieldStart, name, docType);
  // The old picture's settings are taken over before the bead goes into the value list.
  WpRestoreFieldBitmapSource(wp, fieldStart, b);
  EdBead* one[1] = {b};
  return WpValueList(wp, one, 1);
}

}  // namespace

int EdEvalLocalInsetField(WPX* wp, int fieldStart, EdBead*** value) {
  // Set before the checks, so it holds even when the evaluation fails.
  wp->pollLinks = true;
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f || f->numArgs < 2) return WP_FLD_ERR_MISSING;
  const int o = WpObjectBeadFromWideName(wp, WpFieldArgText(f, 1));
  if (!o) {
    WpSetErrorBuffer(wp->errorContext, WpFieldArgText(f, 1));
    return WP_INSET_ERR_NO_OBJECT;
  }
  const auto* object = WpBead<EdObjectBead>(wp, o);
  // The types come from the object itself and not from the field's options, unlike in a link.
  const int appType = object->appType, docType = object->docType;
  if ((f->fieldFlags2 & ED_FLD2_PICTURE) || appType == 2) {
    *value = pictureValue(wp, fieldStart, object->name, docType);
    return 0;
  }
  return convertObject(wp, fieldStart, o, appType, value);
}

int EdEvalLinkFileField(WPX* wp, int fieldStart, EdBead*** value) {
  wp->pollLinks = true;
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f || f->numArgs < 2) return WP_FLD_ERR_MISSING;
  int isUrl = 0, code = 0;
  char* name = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
  if (!name) return code;
  // Copied and freed at once, so the returns below need not release the task-heap string.
  std::string stored = name;
  TaskFree(wp->task, name);
  std::string path = stored;
  if (!isUrl) {
    char* abs = WpAbsolutifyLink(wp, stored.c_str());
    if (!abs) return 1;
    path = abs;
    TaskFree(wp->task, abs);
    // The absolute form of a relative name can itself be a web address, so the test is made again
    // on the result.
    isUrl = strncasecmp(path.c_str(), "http://", 7) == 0;
  }
  if (isUrl) {
    // There is no local file to take a time from, so -1 is stored, as for a file that cannot be
    // read.
    WpLinkFileTime(f) = -1;
  } else {
    struct stat st;
    const bool readable = stat(path.c_str(), &st) == 0 && access(path.c_str(), R_OK) == 0;
    if (!readable || st.st_size == 0) {
      // Read right away, since the calls below may overwrite errno.
      const int e = errno;
      WpLinkFileTime(f) = -1;
      WpSetErrorBuffer(wp->errorContext, stored.c_str());
      if (!readable) return errnoCode(e ? e : EACCES);
      WpSetErrorBuffer(wp->errorText, XLT("Empty file"));
      return WP_INSET_TEXTS_SET;
    }
    WpLinkFileTime(f) = int32_t(st.st_mtime);
  }
  int appType = WpInsetAppType(f);
  // A picture needs just the name and the settings, so it is done before the circularity test and
  // the conversion.
  if ((f->fieldFlags2 & ED_FLD2_PICTURE) || appType == 2) {
    *value = pictureValue(wp, fieldStart, path.c_str(), WpInsetDocType(f));
    return 0;
  }
  // Tested before the file is fetched or converted, so that a refused link costs neither.
  if ((appType == 1 || appType == 4 || appType == 6) && wpEvalLinkFileFieldCircular(wp, fieldStart, path.c_str())) {
    WpSetErrorBuffer(wp->errorContext, path.c_str());
    return WP_INSET_ERR_CIRCULAR;
  }
  std::string native;
  int docType = WpInsetDocType(f);
  code = WpNativeFileFromLink(wp, fieldStart, path.c_str(), isUrl, &native, &docType);
  if (code == 0xFFFF) return WP_INSET_TEXTS_SET;
  if (code != 0) return code;
  // The temporary copy of a fetched or converted file goes on every path.
  struct Temp {
    // Empty when the native file is the linked file itself, which must not be removed.
    std::string p;
    ~Temp() { if (!p.empty()) std::remove(p.c_str()); }
  } temp{native != path ? native : std::string()};
  f = WpFieldStartAt(wp, fieldStart);
  // The type found by recognition is stored in the field, so the next evaluation starts out with
  // it.
  if (appType == 0) {
    int d = docType;
    WpDocInfoFromFile(wp, native.c_str(), &d, &appType, nullptr, nullptr);
    if (appType == 0) {
      WpSetErrorBuffer(wp->errorContext, stored.c_str());
      return WP_INSET_ERR_NO_APPTYPE;
    }
    WpInsetAppType(f) = appType;
  }
  // For these two document types the view name is upper-cased in place in the field. The cast is
  // needed because toupper is undefined for negative char values.
  if (docType == 100 || docType == 109)
    for (char* c = f->inset.viewName; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
  // The flag has no effect inside a table cell, and below it is passed on for application type 1
  // alone.
  const bool lastSection = (f->inset.insetFlags & (1u << 5)) && !WpBeadInCell(wp, fieldStart);
  switch (appType) {
    case 1: case 11: code = WpBeadsFromWPDoc(wp, native.c_str(), value, appType == 1 && lastSection); break;
    case 3: {
      const bool noMerge = WpFindFieldTag(wp, fieldStart, "-noMergeCells") != 0;
      code = WpBeadsFromSSDoc(wp, native.c_str(), f->inset.viewName, value, noMerge ? "-nomc" : nullptr);
      if (code <= 0) WpRestoreFieldBitmapAttrs(wp, fieldStart, *value, false, -1);
      break;
    }
    case 4: code = WpBeadsFromMEDoc(wp, native.c_str(), value); break;
    case 5: code = WpBeadsForAudioField(wp, fieldStart, value); break;
    case 6: code = WpBeadsFromEQNDoc(wp, native.c_str(), value); break;
    case 7: code = WpBeadsFromQueryDoc(wp, native.c_str(), value); break;
    default: return WP_INSET_ERR_CONVERT;
  }
  return code < 0 && code != WP_INSET_TEXTS_SET ? 0 : code;
}

int wpEvalLinkFileFieldCircular(WPX* wp, int fieldStart, const char* path) {
  const std::string parent = WpGetParentDocNameForChild(wp);
  if (sameFile(path, parent.c_str())) return 1;
  // Starts at the enclosing field, because the link under test names the path itself and would
  // match. Local insets on the way out are passed over.
  for (int f = WpGetFieldStart(wp, fieldStart, true); f > 0; f = WpGetFieldStart(wp, f, true)) {
    auto* outer = WpBead<EdFieldStartBead>(wp, f);
    if (outer->fieldType != 6) continue;
    char* abs = WpAbsolutifyLink(wp, WpFieldArgText(outer, 1));
    if (!abs) return 0;
    const bool same = sameFile(abs, path);
    TaskFree(wp->task, abs);
    if (same) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The upgrade of documents of older revisions.

namespace {

// The clip mode takes three bits, so its values run from 0 to 7.
int clipOf(const EdBitmapBead* b) { return (b->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7; }

// The picture wrapped in a new protected inset field, which is evaluated.
void wrapPicture(WPX* wp, int at) {
  // The name points into the old bead, so the method text and the copy are made before that bead
  // is deleted.
  auto* bitmap = WpBead<EdBitmapBead>(wp, at);
  const char* name = bitmap->name ? bitmap->name : "";
  std::string method = std::string(WpObjectBeadFromWideName(wp, name) ? "local_inset " : "link ") +
                       WpQuoteFieldArg(name) + " -picture";
  if (bitmap->appId) {
    const std::string app = WpAppNameFromType(wp, WpAppIdToAppType(bitmap->appId));
    if (!app.empty()) method += " -appType " + WpQuoteFieldArg(app.c_str());
  }
  EdBead* beads[5] = {EDBeadAlloc(wp, ED_FIELD_START), EDBeadAllocMbText(wp, method.c_str()),
                      EDBeadAlloc(wp, ED_FIELD_SPLIT), edCopyBead(wp, bitmap), EDBeadAlloc(wp, ED_FIELD_END)};
  edDeleteBead(wp, at);
  // For a picture at 10, the start goes to 10, the method to 11, the split to 12, the picture to
  // 13 and the end to 14. The copy has to be in the value before the evaluation, which takes scale
  // and clipping from there.
  for (int k = 0; k < 5; ++k) edInsertBead(wp, at + k, beads[k]);
  EdEvaluateField(wp, at);
}

}  // namespace

int WpFixInsetsAndObjects(WPX* wp, int revision) {
  WpUndoStart(wp, "Fix Insets");
  // Objects: types from the data's header or the host's recognition.
  for (int i = wp->flowEnd; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_OBJECT) continue;
    auto* o = WpBead<EdObjectBead>(wp, i);
    // With a known type, or without data to recognize, no file is written; at most the application
    // type is derived from the document type.
    if (o->docType != -1 || o->dataLen == 0) {
      if (o->appType == 0 && o->docType != -1) {
        auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, o));
        copy->appType = WpAppTypeFromDocType(wp, o->docType);
        edReplaceBead(wp, i, copy);
      }
      continue;
    }
    // Declared inside the loop, so each object's file is gone before the next one is written.
    WpTempPath temp;
    if (const int code = WpNewTempFile("wp", "obj", &temp.path)) {
      // The undo step has to be closed on the error returns as well.
      WpUndoEnd(wp, "Fix Insets");
      return code;
    }
    if (const int code = WpWriteObjectBeadToFile(wp, o, temp.path.c_str())) {
      WpUndoEnd(wp, "Fix Insets");
      return code;
    }
    int docType = -1, appType = o->appType;
    WpDocInfoFromName(wp, temp.path.c_str(), &docType, &appType);
    auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, o));
    copy->docType = docType;
    if (copy->appType == 0 && docType != -1) copy->appType = WpAppTypeFromDocType(wp, docType);
    edReplaceBead(wp, i, copy);
  }
  // Pictures: outside an inset they are wrapped in one; older clip modes set.
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_BITMAP) continue;
    auto* b = WpBead<EdBitmapBead>(wp, i);
    const int field = WpInsetOfBead(wp, i);
    // The object named by the picture decides first, the surrounding inset only when there is no
    // such object.
    if (!b->appId) {
      int appType = 0;
      const int o = b->name ? WpObjectBeadFromWideName(wp, b->name) : 0;
      if (o) appType = WpBead<EdObjectBead>(wp, o)->appType;
      else if (field) appType = WpInsetAppType(WpFieldStartAt(wp, field));
      if (appType) {
        auto* copy = static_cast<EdBitmapBead*>(edCopyBead(wp, b));
        copy->appId = WpAppTypeToAppId(appType);
        edReplaceBead(wp, i, copy);
      }
    }
    // The bead is fetched again, as the step above may have replaced it.
    if (revision <= 439 && clipOf(WpBead<EdBitmapBead>(wp, i)) == 0) {
      auto* copy = static_cast<EdBitmapBead*>(edCopyBead(wp, wp->beads[i]));
      copy->bitmapFlags = uint8_t(copy->bitmapFlags | (1u << ED_BM_CLIP_SHIFT));
      copy->bytes[0] = 1;
      edReplaceBead(wp, i, copy);
    }
    if (!wpBitmapInGoodField(wp, i)) {
      wrapPicture(wp, i);
      // The wrapped picture now lies inside the new field; going on from the field's end keeps it
      // from being visited again.
      i = EdSearchForFieldEnd(wp, i);
    }
  }
  // Inset fields: settings completed, methods rewritten where they changed.
  for (int i = 1; i < wp->numBeads; ++i) {
    EdFieldStartBead* f = WpFieldStartAt(wp, i);
    if (!f || (f->fieldType != 6 && f->fieldType != 7)) continue;
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, f));
    // A method lacking either option is rewritten even if no setting changes.
    bool changed = !WpFindFieldTag(wp, i, "-docType") || !WpFindFieldTag(wp, i, "-appType");
    if (revision <= 439 && copy->inset.clipMode == 0) copy->inset.clipMode = 1, changed = true;
    // A local inset asks its object, a link the file under its absolute path. If the type stays
    // unknown, the settings are left as they are.
    if (WpInsetDocType(copy) == -1) {
      int d = -1, a = WpInsetAppType(copy);
      if (copy->fieldType == 7) WpDocInfoFromObject(wp, WpFieldArgText(copy, 1), &d, &a, nullptr, nullptr);
      else if (char* abs = WpAbsolutifyLink(wp, WpFieldArgText(copy, 1))) {
        WpDocInfoFromName(wp, abs, &d, &a);
        TaskFree(wp->task, abs);
      }
      if (d != -1) WpInsetDocType(copy) = d, WpInsetAppType(copy) = a, changed = true;
    }
    if (WpInsetAppType(copy) == 0 && WpInsetDocType(copy) != -1) {
      WpInsetAppType(copy) = WpAppTypeFromDocType(wp, WpInsetDocType(copy));
      changed = true;
    }
    const int app = WpInsetAppType(copy);
    // Application type 2 is shown as a picture in every case, types 5 and 7 in none.
    if (app == 2 && !(copy->fieldFlags2 & ED_FLD2_PICTURE)) copy->fieldFlags2 |= ED_FLD2_PICTURE, changed = true;
    if ((app == 5 || app == 7) && (copy->fieldFlags2 & ED_FLD2_PICTURE))
      copy->fieldFlags2 &= uint8_t(~ED_FLD2_PICTURE), changed = true;
    // A field shown as a picture must not be editable, so the flag is taken away.
    const bool protect = (copy->fieldFlags2 & ED_FLD2_PICTURE) && (copy->fieldFlags & ED_FLD_EDITABLE);
    if (protect) copy->fieldFlags &= uint8_t(~ED_FLD_EDITABLE), changed = true;
    // The copy has to be in the array first, because WpUpdateInsetFieldMethod builds the text from
    // the field start it finds there.
    edReplaceBead(wp, i, copy);
    if (changed) i = WpUpdateInsetFieldMethod(wp, i, nullptr);
    f = WpFieldStartAt(wp, i);
    // The picture in the value gets the types as completed above, so that it agrees with its
    // field.
    if (const int at = valueBitmap(wp, i)) {
      auto* b = static_cast<EdBitmapBead*>(edCopyBead(wp, wp->beads[at]));
      b->appId = WpAppTypeToAppId(WpInsetAppType(f));
      b->docType = WpInsetDocType(f);
      edReplaceBead(wp, at, b);
    }
  }
  WpUndoEnd(wp, "Fix Insets");
  return 0;
}

// Null until it is set; WpRereadLinkedPicture then answers 0 and reads nothing.
int (*WpRereadPictureHook)(WPX* wp, int32_t picture, int appId, int docType, const char* cvt,
                           const char* path) = nullptr;

int WpRereadLinkedPicture(WPX* wp, int fieldStart) {
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  // Returns 1 only when the hook reports success. A field not shown as a picture, or one whose
  // value has no bitmap with a picture id, gives 0 before the name is evaluated.
  if (!f || !((f->fieldFlags2 & ED_FLD2_PICTURE) || WpInsetAppType(f) == 2)) return 0;
  const int at = valueBitmap(wp, fieldStart);
  if (!at || !WpBead<EdBitmapBead>(wp, at)->pictureId || !WpRereadPictureHook) return 0;
  int isUrl = 0, code = 0;
  char* name = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
  if (!name) return 0;
  // A web address is passed on as it is, and so is a name for which no absolute path results.
  char* path = isUrl ? nullptr : WpAbsolutifyLink(wp, name);
  const std::string file = path ? path : name;
  TaskFree(wp->task, name);
  if (path) TaskFree(wp->task, path);
  const auto* b = WpBead<EdBitmapBead>(wp, at);
  return WpRereadPictureHook(wp, b->pictureId, b->appId, WpInsetDocType(f), f->inset.cvtName, file.c_str()) ? 1 : 0;
}
