// Opening insets: the file an application works on (a temporary copy of an
// object's data, owner-only, or the linked file itself), the command that starts
// the application with every name and path quoted so that none adds arguments,
// and the notices that take the application's changes back.
#include "wpinsetopen.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpfield.h"
#include "wpinset.h"
#include "wpinsetval.h"
#include "wplink.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpstyle.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpobject.h"
#include "wpput.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

bool isHttp(const char* s) { return s && strncasecmp(s, "http://", 7) == 0; }

int32_t modTime(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && access(path, R_OK) == 0 ? int32_t(st.st_mtime) : -1;
}

// Starts the command as a task; a negative id fails unless the document is a
// sound, which plays without a window.
int startTask(WPX* wp, const std::string& command, int docType, int* task) {
  const int id = WpRunMacroTask(wp, command.c_str(), false);
  *task = id;
  return id < 0 && docType != 150 ? WP_INSET_ERR_NO_DATA : 0;
}

std::string q(const std::string& s) { return WpQuoteFieldArg(s.c_str()); }

// Whether the file is a copy this module made in the temporary directory.
bool ourTempFile(const char* file) {
  const char* t = std::getenv("TMPDIR");
  const std::string tmp = std::string(t && *t ? t : "/tmp") + "/wp";
  return file && std::strncmp(file, tmp.c_str(), tmp.size()) == 0 && !std::strstr(file, "/../");
}

// The object's data (or its working file, for an object without data) copied to
// a temporary file that becomes its working file: the copy of an earlier open is
// used again rather than left behind.
int prepareObjectFile(WPX* wp, int o, int docType, std::string* file) {
  auto* object = WpBead<EdObjectBead>(wp, o);
  if (ourTempFile(object->workingFile) && object->dataLen > 0 && access(object->workingFile, W_OK) == 0) {
    *file = object->workingFile;
  } else if (const int code = WpNewTempFile("wp", WpSfxFromDocType(wp, docType), file)) {
    return code;
  }
  object = WpBead<EdObjectBead>(wp, o);
  int code = 0;
  if (object->dataLen > 0) {
    code = WpWriteObjectBeadToFile(wp, object, file->c_str());
  } else {
    std::error_code e;
    std::filesystem::copy_file(object->workingFile, *file, std::filesystem::copy_options::overwrite_existing, e);
    if (e) code = 10252 + e.value();
  }
  if (code) {
    std::remove(file->c_str());
    return code;
  }
  auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, object));
  WpCopyBounded(copy->workingFile, sizeof copy->workingFile, file->c_str());
  copy->workingFileTime = modTime(file->c_str());
  edReplaceBead(wp, o, copy);
  return 0;
}

}  // namespace

std::string WpTitleForObjectAppWindow(WPX* wp, const char* objectName) {
  const std::string parent = wp->name && *wp->name ? wp->name : WpGetParentNameForChild(wp);
  return std::filesystem::path(parent).filename().string() + "->" + (objectName ? objectName : "");
}

int WpChooseDefaultAppMacro(WPX* wp, const char* file, const char* parent, const char* title, int docType,
                            int appType, const char* cvt, bool flag, int* task) {
  *task = -1;
  if (appType == 9) {
    if (docType != 35) {
      WpErrorBox(wp, XLT("DOZU Vozuzi can only edit HTML documents"));
      return 1;
    }
  } else if (docType != -1 && WpAppTypeFromDocType(wp, docType) != appType) {
    WpErrorBox(wp, XLT("Mismatch of application and document types"));
  }
  std::string command;
  if (!WpDocTypeIsNative(docType) && appType != 9) {
    command = std::string("WP_FOREIGN_INSTANCE_APP$ ") + q(file) + ' ' + std::to_string(docType) + ' ' +
              (cvt && *cvt ? q(cvt) : std::string("NULL")) + ' ' + q(parent) + ' ' + q(title);
  } else {
    command = std::string("WP_INSTANCE_APP$ ") + q(file) + ' ' + std::to_string(appType) + ' ' + q(parent) + ' ' +
              q(title) + ' ' + (flag ? "-1" : "0");
  }
  return startTask(wp, command, docType, task);
}

int WpLaunchInsetMacro(WPX* wp, const char* macro, const char* file, const char* parent, const char* title,
                       int docType, int, bool flag, int* task) {
  *task = -1;
  if (!macro || !*macro) return 1;
  if (!WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro)) return WP_FLD_ERR_FORBIDDEN;
  const std::string command =
      q(macro) + ' ' + q(file) + ' ' + q(parent) + ' ' + q(title) + ' ' + (flag ? "-1" : "0");
  return startTask(wp, command, docType, task);
}

int WpCallAppMacro(WPX* wp, int fieldStart, int* task) {
  *task = -1;
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f) return WP_INSET_ERR_NO_INSET;
  const int docType = WpInsetDocType(f), appType = WpInsetAppType(f);
  const std::string cvt = f->inset.cvtName, app = f->inset.appName, name = WpFieldArgText(f, 1);
  std::string file, parent, title;
  if (f->fieldType == 6) {
    int isUrl = 0, code = 0;
    char* link = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
    if (!link) return code;
    char* abs = WpAbsolutifyLink(wp, link);
    TaskFree(wp->task, link);
    if (!abs) return 1;
    file = parent = title = abs;
    TaskFree(wp->task, abs);
  } else {
    const int o = WpObjectNamed(wp, name.c_str());
    if (!o) {
      WpSetErrorBuffer(wp->errorContext, name.c_str());
      return WP_INSET_ERR_NO_OBJECT;
    }
    const auto* object = WpBead<EdObjectBead>(wp, o);
    // A new, empty object starts from its application's template when there is one.
    if (object->dataLen == 0 && !object->workingFile[0]) {
      const std::string file = WpTemplateForObject(wp, object->appType);
      if (!file.empty()) WpSetObjectTempFile(wp, name.c_str(), file.c_str());
      object = WpBead<EdObjectBead>(wp, o);
    }
    if (object->dataLen == 0 && !object->workingFile[0]) {
      WpSetErrorBuffer(wp->errorContext, name.c_str());
      WpSetErrorBuffer(wp->errorText, XLT("Contains no data"));
      return WP_INSET_ERR_NO_DATA;
    }
    if (const int code = prepareObjectFile(wp, o, docType, &file)) return code;
    parent = WpGetParentDocNameForChild(wp);
    title = WpTitleForObjectAppWindow(wp, name.c_str());
  }
  if (app.empty())
    return WpChooseDefaultAppMacro(wp, file.c_str(), parent.c_str(), title.c_str(), docType, appType, cvt.c_str(),
                                   false, task);
  const size_t under = app.rfind('_');
  if (under != std::string::npos && strcasecmp(app.c_str() + under, "_inset@") == 0)
    return WpLaunchInsetMacro(wp, app.c_str(), file.c_str(), parent.c_str(), title.c_str(), docType, appType, false,
                              task);
  if (!WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(app.c_str())) return WP_FLD_ERR_FORBIDDEN;
  const std::string command = q(app) + ' ' + q(name) + ' ' + q(file) + ' ' + std::to_string(fieldStart);
  *task = WpRunMacroTask(wp, command.c_str(), false);
  return 0;
}

int WpOpenInset(WPX* wp, int bead, int* task) {
  *task = -1;
  int f = WpInsetOfBead(wp, bead);
  if (!f) return WP_INSET_ERR_NO_INSET;
  if (WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_OUTDATED) f = EdEvaluateField(wp, f);
  EdFieldStartBead* field = WpFieldStartAt(wp, f);
  if (!field || (field->fieldType != 6 && field->fieldType != 7)) return WP_INSET_ERR_NO_INSET;
  if (field->numArgs < 2) return WP_FLD_ERR_MISSING;
  if (field->fieldFlags2 & ED_FLD2_IN_USE) return WP_INSET_ERR_IN_USE;
  return WpCallAppMacro(wp, f, task);
}

int WpOpenLocalObject(WPX* wp, int o, int fieldStart, int* task) {
  *task = -1;
  if (fieldStart) return WpOpenInset(wp, fieldStart, task);
  const auto* object = WpBead<EdObjectBead>(wp, o);
  const std::string name = object->name;
  const int docType = object->docType, appType = object->appType;
  if (object->dataLen == 0) {
    WpSetErrorBuffer(wp->errorContext, name.c_str());
    WpSetErrorBuffer(wp->errorText, XLT("Contains no data"));
    return 1;
  }
  std::string file;
  if (const int code = prepareObjectFile(wp, o, docType, &file)) return code;
  const std::string parent = WpGetParentDocNameForChild(wp), title = WpTitleForObjectAppWindow(wp, name.c_str());
  return WpChooseDefaultAppMacro(wp, file.c_str(), parent.c_str(), title.c_str(), docType, appType, nullptr, false,
                                 task);
}

int WpOpenNamedLocalObject(WPX* wp, const char* name, int* task) {
  *task = -1;
  if (!name || !*name) return WP_INSET_ERR_EMPTY_NAME;
  const int o = WpObjectNamed(wp, name);
  if (!o) {
    WpSetErrorBuffer(wp->errorContext, name);
    return WP_INSET_ERR_NO_OBJECT;
  }
  return WpOpenLocalObject(wp, o, 0, task);
}

void WpSignalInsetFromFilename(WPX* wp, const char* file, int signal) {
  if (!file || !*file) return;
  WpUndoStartMerge(wp, "Update Inset");
  int reread = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    EdFieldStartBead* f = WpFieldStartAt(wp, i);
    if (!f || f->numArgs < 2 || (f->fieldType != 6 && f->fieldType != 7)) continue;
    const bool inUse = f->fieldFlags2 & ED_FLD2_IN_USE;
    if ((inUse && signal == WP_FILE_OPENED) || (!inUse && signal == WP_FILE_CLOSED)) continue;
    bool matches = false;
    if (f->fieldType == 6) {
      int isUrl = 0, code = 0;
      char* link = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
      if (!link) continue;
      std::string name = link;
      TaskFree(wp->task, link);
      if (!isHttp(name.c_str()) && name[0] != '/') {
        char* abs = WpAbsolutifyLink(wp, name.c_str());
        name = abs ? abs : "";
        if (abs) TaskFree(wp->task, abs);
      }
      matches = name == file;
      if (matches && signal == WP_FILE_WRITTEN) {
        // Once a picture was read again, no further pictures are asked for.
        if (!reread) reread = WpRereadLinkedPicture(wp, i);
        i = EdExecuteField(wp, i);
        continue;
      }
    } else if (signal != WP_FILE_WRITTEN) {
      const int o = WpObjectNamed(wp, WpFieldArgText(f, 1));
      matches = o && std::strcmp(WpBead<EdObjectBead>(wp, o)->workingFile, file) == 0;
    }
    if (!matches || signal == WP_FILE_WRITTEN) continue;
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, f));
    if (signal == WP_FILE_OPENED) copy->fieldFlags2 |= ED_FLD2_IN_USE;
    else copy->fieldFlags2 &= uint8_t(~ED_FLD2_IN_USE);
    copy->fieldFlags |= ED_FLD_OUTDATED;
    edReplaceBead(wp, i, copy);
    wp->fieldsNeedEvaluation = true;
  }
  if (signal != WP_FILE_OPENED) {
    for (int i = wp->flowEnd; i < wp->numBeads; ++i) {
      if (WpClassOf(wp, i) != ED_OBJECT || std::strcmp(WpBead<EdObjectBead>(wp, i)->workingFile, file) != 0) continue;
      if (signal == WP_FILE_WRITTEN) {
        WpSnapshotObject(wp, i, file);
      } else if (signal == WP_FILE_CLOSED) {
        // Only the copy made for the application goes: a template stays.
        if (ourTempFile(file)) std::remove(file);
        auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, wp->beads[i]));
        copy->workingFile[0] = 0;
        copy->workingFileTime = -1;
        edReplaceBead(wp, i, copy);
      }
      break;
    }
  }
  WpUndoEnd(wp, "Update Inset");
}

bool WpObjectNeedsUpdate(WPX* wp, int o) {
  const auto* object = WpBead<EdObjectBead>(wp, o);
  const int32_t t = modTime(object->workingFile);
  return t != -1 && t != object->workingFileTime;
}

int WpUpdateObject(WPX* wp, int o) {
  if (!WpObjectNeedsUpdate(wp, o)) return 0;
  WpUndoStart(wp, "Update Object");
  const std::string file = WpBead<EdObjectBead>(wp, o)->workingFile;
  WpSnapshotObject(wp, o, file.c_str());
  WpUndoEnd(wp, "Update Object");
  return 1;
}

// ---------------------------------------------------------------------------
// New objects.

std::string WpTemplateForObject(WPX* wp, int appType) {
  KelData a = KvMakeIntData(WpAppTypeToAppId(appType)), r = KV_NULL;
  std::string file;
  if (WpCallMacroByName(wp, "new_inset_filename@", &a, 1, &r) == 0 && KvIsString(r)) file = KvStrPtrFromDataPtr(r);
  KvFreeData(a);
  KvFreeData(r);
  return !file.empty() && access(file.c_str(), R_OK) == 0 ? file : std::string();
}

bool WpFileReadVersionCheck(WPX* wp, const char* path) {
  KelData a = KvMakeStrData(int(std::strlen(path)), path), r = KV_NULL;
  const bool ok = WpCallMacroByName(wp, "READ_VERSION_CHECK$", &a, 1, &r) == 0 && KvBoolFromDataPtr(r);
  KvFreeData(a);
  KvFreeData(r);
  return ok;
}

namespace {

enum Place { kFrameOrCursor, kCursorBead };

// A paragraph framed as new insets are: the "Frame" style's frame, else the
// default inset frame; the field goes in front of it.
int framedParagraph(WPX* wp) {
  WpLoc at = wp->selStart;
  auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  WpFrameGroup& frame = p->attrs->frame;
  frame.frameType = 2;
  const int style = EdSeeIfStyleExists(wp, XLT2("Style name", "Frame"));
  if (style > 0) {
    frame.v = WpBead<EdStyleBead>(wp, style)->attrs->frame.v;
  } else {
    frame.v = WpFrameAttrs{};
    frame.v.leftFrameMargin = frame.v.rightFrameMargin = 150;
  }
  edSplitBead(wp, &at);
  edInsertBead(wp, at.bead, p);
  return at.bead;
}

// Makes the object and inserts its field; the field's index.
int insertLocal(WPX* wp, const char* label, int docType, int appType, const char* cvt, const char* app,
                const std::string& options, Place place, bool inFrame, int* object) {
  WpUndoStart(wp, label);
  *object = WpNewObject(wp, docType, appType, cvt, app, nullptr, 0);
  const std::string name = WpBead<EdObjectBead>(wp, *object)->name;
  const std::string method = "local_inset " + q(name) + options + (app && *app ? " -app " + q(app) : "");
  int at;
  if (place == kCursorBead) {
    at = wp->selStart.bead;
  } else if (inFrame) {
    at = framedParagraph(wp);
  } else {
    WpLoc loc = wp->selStart;
    edSplitBead(wp, &loc);
    at = loc.bead;
  }
  const int f = EdInsertField(wp, at, method.c_str());
  *object = WpObjectNamed(wp, name.c_str());  // the field moved it
  WpUndoEnd(wp, label);
  return f;
}

int openNew(WPX* wp, const char* label, int docType, int appType, const char* app, const std::string& options,
            Place place, bool inFrame, int* task, int* field = nullptr) {
  int object;
  const int f = insertLocal(wp, label, docType, appType, "", app, options, place, inFrame, &object);
  if (field) *field = f;
  return WpOpenInset(wp, f, task);
}

}  // namespace

int WpInsertLocalInset(WPX* wp, int appType, int docType, const char* cvt, const char* app, bool picture,
                       bool inFrame, int* task, int* field) {
  if (appType == 2) picture = true;
  if (appType == 5 || appType == 7) picture = false;
  std::string options = " -docType " + q(std::to_string(docType));
  const std::string name = WpAppNameFromType(wp, appType);
  if (!name.empty()) options += " -appType " + q(name);
  if (cvt && *cvt) options += " -cvt " + q(cvt);
  if (picture) options += " -picture";
  int object;
  const int f = insertLocal(wp, "Insert Embedded Inset", docType, appType, cvt, app, options, kFrameOrCursor,
                            inFrame, &object);
  const std::string file = WpTemplateForObject(wp, appType);
  if (!file.empty()) WpSetObjectTempFile(wp, WpBead<EdObjectBead>(wp, object)->name, file.c_str());
  if (field) *field = f;
  return WpOpenInset(wp, f, task);
}

int WpInsertLocalGraphics(WPX* wp, const char* app, bool inFrame, int* task, int* field) {
  return openNew(wp, "Insert Local Graphics", 201, 2, app, "", kFrameOrCursor, inFrame, task, field);
}
int WpInsertLocalSpreadsheet(WPX* wp, const char* app, int* task, int* field) {
  return openNew(wp, "Insert Local Spreadsheet", 203, 3, app, " -shrinkToFit", kCursorBead, false, task, field);
}
int WpInsertLocalQuery(WPX* wp, const char* app, int* task) {
  return openNew(wp, "Insert Local Query", 211, 7, app, "", kCursorBead, false, task);
}
int WpInsertLocalMacro(WPX* wp, const char* app, int* task) {
  return openNew(wp, "Insert Local Macro", 204, 4, app, "", kCursorBead, false, task);
}
int WpInsertLocalEquation(WPX* wp, const char* app, int* task) {
  return openNew(wp, "Insert Local Equation", 207, 6, app, "", kCursorBead, false, task);
}

int WpInsertLocalAudio(WPX* wp, const char* soundFile, const char* comment, bool noIcon, const char* iconFile,
                       const char* app) {
  std::string options;
  if (comment && *comment) options += " -comment " + q(comment);
  if (noIcon) options += " -noIcon";
  else if (iconFile && *iconFile) options += " -icon " + q(iconFile);
  int object;
  insertLocal(wp, "Insert Local Audio", 150, 5, "", app, options, kCursorBead, false, &object);
  object = WpSnapshotObject(wp, object, soundFile);
  auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, wp->beads[object]));
  copy->isBinary = 1;
  edReplaceBead(wp, object, copy);
  return 0;
}

void WpUpdateInsetFromMarkName(WPX* wp, const char* markName) {
  const WpNamedMark* mark = WpGetNamedMark(wp, markName);
  if (!mark || mark->loc.bead <= 0 || mark->loc.bead >= wp->numBeads) return;
  const int at = mark->loc.bead;
  if (EdFieldStartBead* f = WpFieldStartAt(wp, at); f && f->fieldType == 6) {
    std::string path;
    if (!WpLinkFileFieldNeedsUpdate(wp, at, &path)) return;
    WpUndoStart(wp, "Update Link");
    EdExecuteField(wp, at);
    WpUndoEnd(wp, "Update Link");
  } else if (WpClassOf(wp, at) == ED_OBJECT && WpObjectNeedsUpdate(wp, at)) {
    WpUndoStart(wp, "Update Object");
    WpAddNamedMark(wp, "$$Update_object$$", at, 0);
    WpUpdateObject(wp, at);
    WpDeleteNamedMark(wp, "$$Update_object$$");
    WpUndoEnd(wp, "Update Object");
  }
}

void WpObjectChanged(WPX* wp, const char* name) {
  bool open = false;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_CELL_END) continue;
    const auto* c = WpBead<EdCellEndBead>(wp, i);
    const char* fill = c->attrs ? c->attrs->border.v.fillName : nullptr;
    if (!fill || !name || std::strcmp(fill, name) != 0 || c->attrs->border.v.shadingStyle != 22) continue;
    if (!open) WpUndoStart(wp, "Update Shading"), open = true;
    edReplaceBead(wp, i, edCopyBead(wp, wp->beads[i]));
  }
  if (open) WpUndoEnd(wp, "Update Shading");
}

int WpInsertLocalGraphicsFromGrPtr(WPX* wp, KelData graphics, const char* app, bool inFrame) {
  std::string options;
  const std::string name = WpAppNameFromType(wp, 2);
  if (!name.empty()) options += " -appType " + q(name);
  options += " -docType " + q("201") + " -picture";
  WpUndoStart(wp, "Insert Local Graphics");
  KelData text = KV_NULL;
  KelData arg = graphics;
  const int status = WpCallMacroByName(wp, "WP_GFX_WRITE_GR_BUFFER$", &arg, 1, &text);
  if (status != 0 || !KvIsString(text)) {
    KvFreeData(text);
    WpUndoEnd(wp, "Insert Local Graphics");
    return status ? status : WP_INSET_ERR_NO_DATA;
  }
  int object;
  insertLocal(wp, "Insert Local Graphics", 201, 2, "", app, options, kFrameOrCursor, inFrame, &object);
  const char* bytes = KvStrPtrFromDataPtr(text);
  const uint32_t length = uint32_t(std::strlen(bytes));
  auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, wp->beads[object]));
  copy->dataLen = length;
  copy = edNormalizeObjectBeadSize(wp, copy);
  std::memcpy(EdBeadData(copy), bytes, length);
  edReplaceBead(wp, object, copy);
  KvFreeData(text);
  WpUndoEnd(wp, "Insert Local Graphics");
  return 0;
}
