// Embedded objects: temporary files for their data (created exclusively, owner
// only, removed on every path), writing and reading object data, new objects and
// the fields that show them, inset records from the clipboard, and the object
// commands: list, delete, rename, convert, save, add and set their texts.
#include "wpobject.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvtaskmem.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wpevaluators.h"
#include "wpformats.h"
#include "wpexecute.h"
#include "wpfield.h"
#include "wpinset.h"
#include "wpinsetval.h"
#include "wplink.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpobjfile.h"
#include "wppaste.h"
#include "wpput.h"
#include "wpselect.h"
#include "wpundo.h"
#include "wpvars.h"
#include "xlt.h"

// Keeps embedded objects as beads that hold their bytes, and ties them by name to local_inset
// fields, bitmaps and cell shading. Data comes in from memory or as a snapshot of a file or
// fetched URL, and goes out as stored or through a conversion macro that reads a temporary file.
// Object edits work on a copy that then replaces the bead, so pointers to the old bead must be
// fetched again. Edits elsewhere can shift bead indexes, so an object is found again by name, and
// renaming or deleting one walks its references separately.
int (*WpDecryptBufferHook)(char* buffer, int length, int task) = nullptr;

namespace {

bool isHttp(const char* s) { return s && strncasecmp(s, "http://", 7) == 0; }

// The local_inset fields naming an object, from the last to the first so that
// edits behind do not move those still to come.
std::vector<int> insetFieldsOf(WPX* wp, const char* name) {
  std::vector<int> out;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    const auto* f = WpBead<EdFieldStartBead>(wp, i);
    // Argument 0 is the command word and argument 1 the object's name, so a field with fewer than
    // two arguments names nothing.
    if (f->fieldType == 7 && f->numArgs >= 2 && std::strcmp(WpFieldArgText(f, 1), name) == 0) out.insert(out.begin(), i);
  }
  return out;
}

bool cellShadedBy(WPX* wp, int i, const char* name) {
  if (WpClassOf(wp, i) != ED_CELL_END) return false;
  const auto* c = WpBead<EdCellEndBead>(wp, i);
  const char* fill = c->attrs ? c->attrs->border.v.fillName : nullptr;
  return fill && std::strcmp(fill, name) == 0;
}

// Applies a change to a copy of the object bead, replacing it; the index stays.
template <class Change>
void changeObject(WPX* wp, int i, Change change) {
  auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, wp->beads[i]));
  change(copy);
  edReplaceBead(wp, i, copy);
}

}  // namespace

int WpRunMacroTask(WPX* wp, const char* command, bool wait) {
  KelData args[2] = {KvMakeStrData(int(std::strlen(command)), command), KvMakeIntData(wait ? 1 : 0)};
  KelData result = KV_NULL;
  const int status = WpCallMacroByName(wp, "WP_RUN_MACRO$", args, 2, &result);
  // When waiting, a failed call gives its own status and a result that is not a number counts as
  // 0, success. Without waiting both cases give -1.
  const int answer = status != 0 ? (wait ? status : -1) : KvIsNumber(result) ? KvIntFromDataPtr(result) : wait ? 0 : -1;
  for (KelData a : args) KvFreeData(a);
  KvFreeData(result);
  return answer;
}

// ---------------------------------------------------------------------------
// Storage.

int WpWriteGEBeadAsDoc(WPX* wp, const EdGraphicsBead* g, const char* path) {
  return WpWriteGraphicsBeadToFile(wp, g, path);
}

int WpWriteObjectBeadAsDoc(WPX* wp, int i, const char* path) {
  const auto* o = WpBead<EdObjectBead>(wp, i);
  if (o->appType == 0) return WP_INSET_ERR_NO_APPTYPE;
  if (o->docType == -1) return WP_INSET_ERR_NO_DOCTYPE;
  if (WpDocTypeIsNative(o->docType)) return WpWriteObjectBeadToFile(wp, o, path);
  // The object's own macro comes first; the one asked for by document type is a fallback, and with
  // neither the object cannot be converted.
  std::string macro = o->cvtMacro;
  if (macro.empty()) {
    KelData a = KvMakeIntData(o->docType), r = KV_NULL;
    if (WpCallMacroByName(wp, "get_cvtmacro_for_doctype$", &a, 1, &r) == 0 && KvIsString(r))
      macro = KvStrPtrFromDataPtr(r);
    KvFreeData(a);
    KvFreeData(r);
  }
  if (macro.empty()) return WP_INSET_ERR_NO_CVT;
  // Without the hook the macro counts as forbidden, so no conversion runs until the host installs
  // one.
  if (!WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro.c_str())) return WP_FLD_ERR_FORBIDDEN;
  WpTempPath temp;
  if (const int code = WpNewTempFile("wp", "obj", &temp.path)) return code;
  if (const int code = WpWriteObjectBeadToFile(wp, o, temp.path.c_str())) return code;
  const std::string command = macro + ' ' + WpQuoteFieldArg(temp.path.c_str()) + ' ' + WpQuoteFieldArg(path);
  // Waiting is required: the macro reads the temporary file, which is removed when this function
  // returns.
  const int status = WpRunMacroTask(wp, command.c_str(), true);
  if (status != 0) WpSetErrorBuffer(wp->errorContext, macro.c_str());
  return status;
}

namespace {

// Opens the file and tells its size; 0 or a code.
int openSized(const char* path, FILE** file, size_t* size) {
  *file = std::fopen(path, "rb");
  if (!*file) return WpErrnoStatus(errno);
  struct stat st;
  // The size is taken from the open file, so it describes the file that will be read even if the
  // path is replaced meanwhile. The limit 0x7FFFFFFE keeps both size and size + 1 within an int,
  // the type in which lengths are handed on.
  if (fstat(fileno(*file), &st) != 0 || st.st_size > 0x7FFFFFFE) {
    std::fclose(*file);
    *file = nullptr;
    return WpErrnoStatus(EFBIG);
  }
  *size = size_t(st.st_size);
  return 0;
}

// Reads size bytes into dest in one read and closes the file (a file that grows
// while it is read is taken as it was), then passes them through the host's
// decryption; 0 or a code.
int readSized(FILE* file, char* dest, size_t size, int task) {
  const size_t got = size ? std::fread(dest, 1, size, file) : 0;
  // A file that shrank since its size was taken gives a short read, which fails with EIO.
  const bool failed = std::ferror(file) || got != size;
  std::fclose(file);
  if (failed) return WpErrnoStatus(EIO);
  return WpDecryptBufferHook ? WpDecryptBufferHook(dest, int(size), task) : 0;
}

}  // namespace

int WpReadFileToBuf(WPX* wp, const char* path, int* length, char** buffer) {
  *length = 0;
  *buffer = nullptr;
  FILE* f = nullptr;
  size_t size = 0;
  if (const int code = openSized(path, &f, &size)) return code;
  // On success the caller owns this block and frees it with TaskFree. An empty file gives length 0
  // and a one-byte block, so success is told by the returned code and not by the length.
  char* bytes = static_cast<char*>(TaskAlloc(wp->task, size + 1));
  if (const int code = readSized(f, bytes, size, wp->task)) {
    TaskFree(wp->task, bytes);
    return code;
  }
  *buffer = bytes;
  *length = int(size);
  return 0;
}

// Gives back i whatever happens; the outcome is in the bead's readStatus, which callers read
// afterwards. When the file cannot be fetched or opened, the object keeps its data and only the
// status changes.
int WpSnapshotObject(WPX* wp, int i, const char* path) {
  WpTempPath fetched;
  std::string file = path;
  if (isHttp(path)) {
    if (const int status = WpFetchURLToTemp(wp, path, &fetched.path)) {
      changeObject(wp, i, [&](EdObjectBead* o) { o->readStatus = int16_t(status); });
      return i;
    }
    file = fetched.path;
  }
  struct stat st;
  FILE* f = nullptr;
  size_t size = 0;
  int status = stat(file.c_str(), &st) == 0 ? openSized(file.c_str(), &f, &size) : WpErrnoStatus(errno);
  if (status != 0) {
    changeObject(wp, i, [&](EdObjectBead* o) { o->readStatus = int16_t(status); });
    return i;
  }
  WpUndoStart(wp, "Read Object");
  // The bytes go straight into the new bead's data.
  auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, wp->beads[i]));
  const uint32_t oldLength = copy->dataLen;
  // The length is set first because the resize goes by dataLen. The resize returns the bead to go
  // on with, so the data pointer is taken after it.
  copy->dataLen = uint32_t(size);
  copy = edNormalizeObjectBeadSize(wp, copy);
  status = readSized(f, reinterpret_cast<char*>(EdBeadData(copy)), size, wp->task);
  copy->readStatus = int16_t(status);
  if (status == 0) {
    copy->workingFileTime = int32_t(st.st_mtime);
    // Bytes a text block cannot carry (a picture's) are stored as binary data.
    if (std::memchr(EdBeadData(copy), 0, size)) copy->isBinary = 1;
  } else {
    // The failed read may have overwritten the copy's data, so length and bytes are taken again
    // from the old bead, which stays in the document until edReplaceBead. The object thus keeps
    // its contents and gains the error status.
    auto* old = WpBead<EdObjectBead>(wp, i);
    copy->dataLen = oldLength;
    copy = edNormalizeObjectBeadSize(wp, copy);
    std::memcpy(EdBeadData(copy), EdBeadData(old), oldLength);
  }
  edReplaceBead(wp, i, copy);
  WpUndoEnd(wp, "Read Object");
  return i;
}

// ---------------------------------------------------------------------------
// Objects.

int WpNewObject(WPX* wp, int docType, int appType, const char* cvt, const char* app, const void* data, int length) {
  char name[1026] = {};
  WpGenerateNewObjectName(wp, name, sizeof name);
  const int i = WpCreateNewObjectBead(wp, name, docType, appType, length, data);
  // The macro names are not part of the creation call and are written in afterwards. The time -1
  // marks that no file has been read; WpSnapshotObject puts a file's time in its place.
  changeObject(wp, i, [&](EdObjectBead* o) {
    WpCopyBounded(o->cvtMacro, sizeof o->cvtMacro, cvt);
    WpCopyBounded(o->appMacro, sizeof o->appMacro, app);
    o->workingFileTime = -1;
  });
  return i;
}

int WpObjectIsReferenced(WPX* wp, int object) {
  // An index that is not an object answers 1, so a caller looking for unreferenced objects passes
  // it over.
  if (object <= 0 || object >= wp->numBeads || WpClassOf(wp, object) != ED_OBJECT) return 1;
  const char* name = WpBead<EdObjectBead>(wp, object)->name;
  if (!insetFieldsOf(wp, name).empty()) return 1;
  // Bitmaps and shaded cells can carry the name without a local_inset field, so they are searched
  // as well.
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) == ED_BITMAP) {
      const char* n = WpBead<EdBitmapBead>(wp, i)->name;
      if (n && std::strcmp(n, name) == 0) return 1;
    }
    if (cellShadedBy(wp, i, name)) return 1;
  }
  return 0;
}

int WpKelObjectIsReferenced(WPX* wp, const char* name, int* referenced) {
  *referenced = 0;
  const int o = WpObjectNamed(wp, name);
  if (!o) {
    WpSetErrorBuffer(wp->errorContext, name ? name : "");
    return WP_INSET_ERR_NO_OBJECT;
  }
  *referenced = WpObjectIsReferenced(wp, o) ? -1 : 0;
  return 0;
}

// ---------------------------------------------------------------------------
// Inserting.

int WpInsertObject(WPX* wp, int docType, const void* data, int length) {
  WpUndoStart(wp, "Insert Object");
  const int appType = WpAppTypeFromDocType(wp, docType);
  const int o = WpNewObject(wp, docType, appType, "", "", data, length);
  // The name is kept, not the index: deleting the selection and inserting the field can move the
  // object bead.
  const std::string name = WpBead<EdObjectBead>(wp, o)->name;
  if (!WpLocEqualToLoc(wp, wp->selStart, wp->selEnd)) EdLegalDelete(wp, nullptr);
  WpLoc at = wp->selStart;
  edSplitBead(wp, &at);
  std::string method = "local_inset " + WpQuoteFieldArg(name.c_str());
  const std::string app = WpAppNameFromType(wp, appType);
  if (!app.empty()) method += " -appType " + WpQuoteFieldArg(app.c_str());
  method += " -docType " + WpQuoteFieldArg(std::to_string(docType).c_str()) + " -picture";
  const int f = EdInsertField(wp, at.bead, method.c_str());
  WpUndoEnd(wp, "Insert Object");
  return f;
}

void WpPasteClipboardInset(WPX* wp, KelData r) {
  if (!KvIsArray(r) || KvArraySize(r) < 2) return;
  const int n = KvArraySize(r);
  // An element that is null or past the end counts as not given. The two readers below also turn a
  // wrong type into their fallback, so a short record still gives a field.
  auto has = [&](int k) { return k < n && !KvIsNullWord(KvArrayElement(r, k)); };
  auto text = [&](int k) -> std::string {
    return has(k) && KvIsString(KvArrayElement(r, k)) ? KvStrPtrFromArray(r, k) : "";
  };
  auto number = [&](int k, int fallback) { return has(k) && KvIsNumber(KvArrayElement(r, k)) ? KvIntFromArray(r, k) : fallback; };
  const bool embedded = text(0) == "embedded";
  const int docType = number(1, -1);
  int appType = number(2, 0);
  if (appType == 0) appType = WpAppTypeFromDocType(wp, docType);
  const std::string cvt = text(3), app = text(4);
  const bool picture = appType != 5 && appType != 7;
  const bool proportional = has(9) ? KvBoolFromArray(r, 9) != 0 : true;
  // Scales arrive as whole percentages and go out as fractions: 50 becomes 0.5 in the bitmap and
  // 0.500000 in the method, while 100 adds no option to the method.
  int xScale = number(6, 100), yScale = number(7, 100);
  if (proportional && has(7)) xScale = yScale;
  else if (has(6)) yScale = xScale;
  std::string name;
  if (embedded) {
    // Element 11 holds the data of an embedded object, and otherwise the name the link points to.
    // Binary data is measured by its stored size, a string up to its first zero byte; another type
    // gives an empty object.
    KelData data = has(11) ? KvArrayElement(r, 11) : KV_NULL;
    const unsigned char* bytes = nullptr;
    int length = 0;
    if (KvIsBinary(data)) bytes = KvBinaryBytesPtr(data), length = KvBinarySize(data);
    else if (KvIsString(data)) bytes = reinterpret_cast<const unsigned char*>(KvStrPtrFromDataPtr(data)),
                               length = int(std::strlen(KvStrPtrFromDataPtr(data)));
    const int o = WpNewObject(wp, docType, appType, cvt.c_str(), app.c_str(), bytes, length);
    name = WpBead<EdObjectBead>(wp, o)->name;
  } else {
    name = text(11);
  }
  std::string method = std::string(embedded ? "local_inset " : "link ") + WpQuoteFieldArg(name.c_str());
  method += " -docType " + WpQuoteFieldArg(std::to_string(docType).c_str());
  const std::string appName = WpAppNameFromType(wp, appType);
  if (!appName.empty()) method += " -appType " + WpQuoteFieldArg(appName.c_str());
  if (!cvt.empty()) method += " -cvt " + WpQuoteFieldArg(cvt.c_str());
  if (!app.empty()) method += " -app " + WpQuoteFieldArg(app.c_str());
  char scale[64];
  if (xScale != 100) std::snprintf(scale, sizeof scale, "%f", xScale / 100.0), method += " -xscale " + WpQuoteFieldArg(scale);
  if (yScale != 100) std::snprintf(scale, sizeof scale, "%f", yScale / 100.0), method += " -yscale " + WpQuoteFieldArg(scale);
  if (proportional) method += " -proportional";
  if (picture) method += " -picture";
  // The material is built in document form: a null slot 0, a copy of this document's first bead,
  // an empty style section, a flow around the one field, and a copy of this document's last bead.
  std::vector<EdBead*> m{nullptr, edCopyBead(wp, wp->beads[1]), EDBeadAlloc(wp, ED_STYLE_START),
                         EDBeadAlloc(wp, ED_STYLE_END), EDBeadAlloc(wp, ED_FLOW_START)};
  auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
  // The method goes in as text and is not run here, so the field is marked outdated; the bitmap
  // below is built from the record.
  f->fieldFlags |= ED_FLD_OUTDATED;
  m.push_back(f);
  m.push_back(EDBeadAllocMbText(wp, method.c_str()));
  m.push_back(EDBeadAlloc(wp, ED_FIELD_SPLIT));
  if (picture) {
    auto* b = static_cast<EdBitmapBead*>(EDBeadAlloc(wp, ED_BITMAP));
    // The kept picture is used when element 5 is an array whose element 2 is an array too. It is
    // copied to the task heap because the record stays the caller's.
    KelData kept = has(5) && KvIsArray(KvArrayElement(r, 5)) ? KvArrayFromArray(r, 5) : KV_NULL;
    if (kept && KvArraySize(kept) > 2 && KvIsArray(KvArrayElement(kept, 2)))
      b->source = KvTaskCopyData(wp->task, KvArrayElement(kept, 2));
    b->xScale = xScale / 100.0;
    b->yScale = yScale / 100.0;
    if (proportional) b->bitmapFlags2 |= ED_BM2_PROPORTIONAL;
    b->appId = WpAppTypeToAppId(appType);
    b->docType = docType;
    b->name = WpLinkName(wp, name.c_str());
    m.push_back(b);
  }
  m.push_back(EDBeadAlloc(wp, ED_FIELD_END));
  m.push_back(EDBeadAlloc(wp, ED_FLOW_END));
  m.push_back(edCopyBead(wp, wp->beads[wp->numBeads - 1]));
  WpDoPaste(wp, m.data(), int(m.size()));
  // The list still belongs to this function after the paste. Freeing starts at 1 because slot 0 is
  // null.
  for (size_t i = 1; i < m.size(); ++i) EdFreeBead(wp, m[i]);
}

// ---------------------------------------------------------------------------
// Object commands.

namespace {

int objectOr(WPX* wp, const char* name, int* code) {
  *code = 0;
  // The comma expression stores the code and returns 0. The error buffer is left alone, as there
  // is no name to report.
  if (!name || !*name) return *code = WP_INSET_ERR_NEED_NAME, 0;
  const int i = WpObjectNamed(wp, name);
  if (!i) {
    WpSetErrorBuffer(wp->errorContext, name);
    *code = WP_INSET_ERR_NO_OBJECT;
  }
  return i;
}

}  // namespace

KelData WpKelGetObjectsList(WPX* wp) {
  KelData list = KvMakeArray(0);
  int n = 0;
  for (int i = wp->flowEnd; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_OBJECT) continue;
    const auto* o = WpBead<EdObjectBead>(wp, i);
    KelData e = KvMakeArray(wpformat::OI_COUNT);
    e = KvAddStrToArray(e, wpformat::OI_NAME, o->name);
    e = KvAddIntToArray(e, wpformat::OI_DOCTYPE, o->docType);
    e = KvAddIntToArray(e, wpformat::OI_APPTYPE, o->appType);
    e = KvAddStrToArray(e, wpformat::OI_FILTERMACRO, o->cvtMacro);
    e = KvAddStrToArray(e, wpformat::OI_LAUNCHMACRO, o->appMacro);
    e = KvAddBoolToArray(e, wpformat::OI_ALLOWUNREFERENCED, o->allowUnreferenced ? 1 : 0);
    list = KvAddArrayToArray(list, n++, e);  // the list takes the entry
  }
  return list;
}

int WpDeleteObject(WPX* wp, const char* name, bool keepReferences) {
  int code;
  const int o = objectOr(wp, name, &code);
  if (!o) return code;
  // The caller's name may point into the bead about to be deleted, so the later comparisons use a
  // copy.
  const std::string kept = name;
  WpUndoStart(wp, "Delete Object");
  edDeleteBead(wp, o);
  if (!keepReferences) {
    for (int f : insetFieldsOf(wp, kept.c_str())) {
      const int end = EdSearchForFieldEnd(wp, f);
      if (end > f) edDeleteSomeBeads(wp, f, end - f + 1);
    }
    // Runs backward because deleting a bitmap shifts the beads behind it; a forward walk would
    // skip the bead that moves into its place.
    for (int i = wp->numBeads - 1; i > 0; --i) {
      if (WpClassOf(wp, i) == ED_BITMAP) {
        const char* n = WpBead<EdBitmapBead>(wp, i)->name;
        if (n && kept == n) edDeleteBead(wp, i);
      } else if (cellShadedBy(wp, i, kept.c_str())) {
        auto* c = static_cast<EdCellEndBead*>(edCopyBead(wp, wp->beads[i]));
        WpCellRec* old = c->attrs;
        // Attribute records are pooled and can be shared, so this cell gets a record of its own
        // before the fill name goes. Clearing the name in the shared record would strip other
        // cells too. The bead copy's hold on the old record is then released.
        c->attrs = reinterpret_cast<WpCellRec*>(EdCopyPooledAttrsReally(wp, &old->h));
        EdFreePooledAttrs(wp, &old->h);
        c->attrs->border.v.fillName = nullptr;
        edReplaceBead(wp, i, c);
      }
    }
  }
  WpUndoEnd(wp, "Delete Object");
  return 0;
}

int WpSetObjectTempFile(WPX* wp, const char* name, const char* file) {
  int code;
  const int o = objectOr(wp, name, &code);
  if (!o) return code;
  changeObject(wp, o, [&](EdObjectBead* b) { WpCopyBounded(b->workingFile, sizeof b->workingFile, file); });
  return 0;
}

// Writes the stored bytes whatever the document type; WpWriteObjectBeadAsDoc is the one that
// converts.
int WpSaveObject(WPX* wp, const char* name, const char* path) {
  int code;
  const int o = objectOr(wp, name, &code);
  if (!o) return code;
  if (!path || !*path) return WP_INSET_ERR_NEED_NAME;
  return WpWriteObjectBeadToFile(wp, WpBead<EdObjectBead>(wp, o), path);
}

int WpSaveGraphics(WPX* wp, const char* name, const char* path) {
  const int g = name && *name ? WpGraphicsBeadFromWideName(wp, name) : 0;
  if (!g) return WP_INSET_ERR_NO_GRAPHICS;
  if (!path || !*path) return WP_INSET_ERR_NEED_NAME;
  return WpWriteGraphicsBeadToFile(wp, WpBead<EdGraphicsBead>(wp, g), path);
}

int WpConvertObject(WPX* wp, const char* name) {
  int code;
  int o = objectOr(wp, name, &code);
  if (!o) return code;
  const auto* object = WpBead<EdObjectBead>(wp, o);
  if (WpDocTypeIsNative(object->docType)) return 0;
  const int appType = object->appType, native = WpNativeDocTypeFromAppType(wp, appType);
  WpTempPath temp;
  if ((code = WpNewTempFile("wp", WpSfxFromDocType(wp, native), &temp.path))) return code;
  // The converted file is made before the undo step begins, so a failed conversion returns with
  // the document unchanged.
  if ((code = WpWriteObjectBeadAsDoc(wp, o, temp.path.c_str()))) return code;
  WpUndoStart(wp, "Convert Object");
  // The flag isBinary is cleared before the read because WpSnapshotObject sets it on finding a
  // zero byte but does not reset it.
  changeObject(wp, o, [&](EdObjectBead* b) {
    b->docType = native;
    b->cvtMacro[0] = b->appMacro[0] = 0;
    b->isBinary = 0;
  });
  o = WpSnapshotObject(wp, o, temp.path.c_str());
  const std::string kept = name;
  if (appType == 2)
    if (const int g = WpGraphicsBeadFromWideName(wp, kept.c_str())) edDeleteBead(wp, g);
  for (int f : insetFieldsOf(wp, kept.c_str())) {
    // Each field keeps its own document type and macro names, so they are brought in line with the
    // object before the method text is updated. No new name is passed, as the object keeps its
    // name.
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
    WpInsetDocType(copy) = native;
    copy->inset.cvtName[0] = copy->inset.appName[0] = 0;
    edReplaceBead(wp, f, copy);
    WpUpdateInsetFieldMethod(wp, f, nullptr);
  }
  WpUndoEnd(wp, "Convert Object");
  // The edits above can move the object, so it is looked up again. The answer is the status of
  // reading the converted file.
  o = WpObjectNamed(wp, kept.c_str());
  return o ? WpBead<EdObjectBead>(wp, o)->readStatus : 0;
}

int WpKelObjectName(WPX* wp, const char* oldName, const char* newName) {
  int code;
  const int o = objectOr(wp, oldName, &code);
  if (!o) return code;
  if (!newName || !*newName) return WP_INSET_ERR_NEED_NAME;
  // The lookup also finds the object itself, so renaming it to the name it already has is refused
  // as taken.
  if (WpObjectNamed(wp, newName)) {
    WpSetErrorBuffer(wp->errorContext, newName);
    return WP_INSET_ERR_NAME_TAKEN;
  }
  unsigned n = 0;
  char rest = 0;
  // Keeps the name counter up with numbers chosen by hand. For object12 sscanf finds nothing for
  // %c and returns 1, so a lower counter is raised to 12; object12a returns 2 and does not count.
  if (std::sscanf(newName, "object%u%c", &n, &rest) == 1 || std::sscanf(newName, "inset%u%c", &n, &rest) == 1)
    if (n > wp->objectNameCounter) wp->objectNameCounter = n;
  const std::string old = oldName, fresh = newName;
  WpUndoStart(wp, "Format Object");
  changeObject(wp, o, [&](EdObjectBead* b) { WpCopyBounded(b->name, sizeof b->name, fresh.c_str()); });
  for (int f : insetFieldsOf(wp, old.c_str())) WpUpdateInsetFieldMethod(wp, f, fresh.c_str());
  // Replacing a bead keeps the bead count, so this walk can run forward, unlike the one in
  // WpDeleteObject.
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) == ED_BITMAP) {
      const char* bn = WpBead<EdBitmapBead>(wp, i)->name;
      if (bn && old == bn) {
        auto* copy = static_cast<EdBitmapBead*>(edCopyBead(wp, wp->beads[i]));
        copy->name = WpLinkName(wp, fresh.c_str());
        edReplaceBead(wp, i, copy);
      }
    } else if (cellShadedBy(wp, i, old.c_str())) {
      auto* c = static_cast<EdCellEndBead*>(edCopyBead(wp, wp->beads[i]));
      WpCellRec* rec = c->attrs;
      c->attrs = reinterpret_cast<WpCellRec*>(EdCopyPooledAttrsReally(wp, &rec->h));
      EdFreePooledAttrs(wp, &rec->h);
      c->attrs->border.v.fillName = WpTagName(wp, fresh.c_str());
      edReplaceBead(wp, i, c);
    }
  }
  WpUndoEnd(wp, "Format Object");
  return 0;
}

namespace {

// Wraps one change to a named object in an undo step. A missing or unknown name returns its code
// before the step opens, so no empty step is left.
template <class Change>
int formatObject(WPX* wp, const char* name, Change change) {
  int code;
  const int o = objectOr(wp, name, &code);
  if (!o) return code;
  WpUndoStart(wp, "Format Object");
  changeObject(wp, o, change);
  WpUndoEnd(wp, "Format Object");
  return 0;
}

}  // namespace

int WpKelObjectFilterMacro(WPX* wp, const char* name, const char* text) {
  return formatObject(wp, name, [&](EdObjectBead* b) { WpCopyBounded(b->cvtMacro, sizeof b->cvtMacro, text); });
}
int WpKelObjectLaunchMacro(WPX* wp, const char* name, const char* text) {
  return formatObject(wp, name, [&](EdObjectBead* b) { WpCopyBounded(b->appMacro, sizeof b->appMacro, text); });
}
int WpKelObjectAllowUnreferenced(WPX* wp, const char* name, bool allow) {
  return formatObject(wp, name, [&](EdObjectBead* b) { b->allowUnreferenced = allow ? 1 : 0; });
}

int WpKelAddObject(WPX* wp, const char* path, const char* name) {
  if (!path || !*path || !name || !*name) return WP_INSET_ERR_NEED_NAME;
  char bounded[1026];
  WpCopyBounded(bounded, sizeof bounded, path);
  // Declared at function level so that the downloaded file is still there when WpSnapshotObject
  // reads it.
  WpTempPath fetched;
  std::string file = bounded;
  if (isHttp(bounded)) {
    if (const int status = WpFetchURLToTemp(wp, bounded, &fetched.path)) return status;
    file = fetched.path;
  }
  // Access and name are tested before the undo step, so these refusals leave the document
  // unchanged. The message names the path as given, not the temporary file.
  if (access(file.c_str(), R_OK) != 0) {
    const int code = WpErrnoStatus(errno);
    WpSetErrorBuffer(wp->errorContext, bounded);
    return code;
  }
  if (WpObjectNamed(wp, name)) {
    WpSetErrorBuffer(wp->errorContext, name);
    return WP_INSET_ERR_NAME_TAKEN;
  }
  // These values mean that the type is not known; WpWriteObjectBeadAsDoc refuses an object that
  // still has either of them.
  int docType = -1, appType = 0;
  char cvt[101] = "", app[101] = "";
  WpDocInfoFromFile(wp, file.c_str(), &docType, &appType, cvt, app);
  WpUndoStart(wp, "Add Object");
  int o = WpCreateNewObjectBead(wp, name, docType, appType, 0, nullptr);
  changeObject(wp, o, [&](EdObjectBead* b) {
    WpCopyBounded(b->cvtMacro, sizeof b->cvtMacro, cvt);
    WpCopyBounded(b->appMacro, sizeof b->appMacro, app);
    b->workingFileTime = -1;
  });
  // The object starts empty and is filled here. A failed read leaves it in the document with the
  // error in readStatus, which is also returned.
  o = WpSnapshotObject(wp, o, file.c_str());
  WpUndoEnd(wp, "Add Object");
  const int status = WpBead<EdObjectBead>(wp, o)->readStatus;
  if (status) WpSetErrorBuffer(wp->errorContext, bounded);
  return status;
}

int WpToGrClipMode(WPX*, int mode) {
  // Modes 0 and 1 trade places and 2 stays; a value outside these gives 0, the same as mode 1.
  switch (mode) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    default: return 0;
  }
}
