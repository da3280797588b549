// Inset and link fields: documents of other applications shown in a Dedir
// document, either as an object stored inside it (local_inset, kind 7) or as a
// file or web address (link, kind 6). Their settings, the method text rebuilt from
// them, their evaluation into a picture or converted content, the guard against
// links that include themselves, and the application and document type tables.
#pragma once

#include <cstddef>
#include <string>

#include "kvvalue.h"
#include "wpdoc.h"

// Catalogue codes of insets and links.
enum {
  WP_INSET_ERR_NO_INSET = 19465, WP_INSET_ERR_NOT_INSET = 19466, WP_INSET_ERR_NO_CVT = 19467,
  WP_INSET_ERR_NO_APPTYPE = 19468, WP_INSET_ERR_NO_DATA = 19469, WP_INSET_ERR_NEED_NAME = 19475,
  WP_INSET_ERR_NO_OBJECT = 19476, WP_INSET_ERR_NAME_TAKEN = 19478, WP_INSET_ERR_CIRCULAR = 19482,
  WP_INSET_ERR_EMPTY_NAME = 19483, WP_INSET_ERR_NO_GRAPHICS = 19487, WP_INSET_ERR_IN_USE = 19488,
  WP_INSET_ERR_CONVERT = 10242, WP_INSET_ERR_NO_DOCTYPE = 10245, WP_INSET_ERR_UNREADABLE = 10248,
  WP_INSET_ERR_CREATE = 10265, WP_INSET_ERR_BAD_OBJECT = 4116, WP_INSET_ERR_EMPTY_DOC = 4109,
  WP_INSET_ERR_NO_VIEW = 20647,
};
// What the evaluators answer besides codes: use the error texts already set.
constexpr int WP_INSET_TEXTS_SET = -2;
// fieldFlags2 bits of inset fields beyond the picture and in-use bits.
constexpr uint8_t WP_INSET2_SHRINK = 1u << 2, WP_INSET2_PRINTER = 1u << 3;

// The host services that links need and that a build without the host lacks: the
// join of a directory with a relative path, the host's file-type guess of a file
// (-1 unreadable), and running a host program from an argument vector (its
// process id, -1 when it cannot start). The host program installs them.
struct WpDocLinksInfo;
struct WpLinkHostServices {
  void (*mergePaths)(const char* directory, const char* path, char* out, size_t size) = nullptr;
  int (*recognizeFile)(const char* path) = nullptr;
  int (*runProgram)(int program, const char* const* argv) = nullptr;
  // The host's links records of other files (none installed: this module reads
  // Dedir files itself and other files hold no links).
  WpDocLinksInfo* (*getDocLinksInfo)(const char* path) = nullptr;
  int (*changeDocLinksInfo)(const char* path, WpDocLinksInfo* info) = nullptr;
  int (*localizeDocLinks)(const char* path, WpDocLinksInfo* info, const char* out, const char* parent) = nullptr;
  int (*docHasLinks)(const char* path) = nullptr;
};
extern WpLinkHostServices WpLinkHost;

// The FIELD_START at index i, or none when the bead is no field start.
EdFieldStartBead* WpFieldStartAt(WPX* wp, int i);
// Argument k of a compiled field, "" when it has none.
const char* WpFieldArgText(const EdFieldStartBead* f, int k);
// A temporary file's path, the file removed when the holder goes (unless the path
// was emptied first).
struct WpTempPath {
  std::string path;
  ~WpTempPath();
};

// Copies text into a fixed field of size bytes, cut to size - 1 characters.
void WpCopyBounded(char* out, size_t size, const char* text);

// A host macro called by name (KelCallByName); the status, -1 when no host answers.
// The caller frees *result.
int WpCallMacroByName(WPX* wp, const char* name, const KelData* args, int count, KelData* result);
// The same with one integer argument; the integer answer, or fallback.
int WpCallIntMacro(WPX* wp, const char* name, int arg, int fallback);

// Application ids, types and names through the host's macros.
int WpAppTypeToAppId(int appType);
int WpAppIdToAppType(int appId);
// A task-heap copy of the application's name, none when the host has none.
char* WpAppNameFromAppType(WPX* wp, int appType);
std::string WpAppNameFromType(WPX* wp, int appType);
int WpAppTypeFromName(WPX* wp, const char* name);
int WpAppTypeFromDocType(WPX* wp, int docType);

// The type table.
int WpNativeDocTypeFromAppType(WPX* wp, int appType);
bool WpDocTypeIsNative(int docType);
// The suffix of temporary files of an application type and of a document type
// ("obj" for the unlisted).
const char* WpSfxFromAppType(WPX* wp, int appType);
const char* WpSfxFromDocType(WPX* wp, int docType);
// Completes the document and application types of a file from the host's guess
// and the file's suffix.
void WpDocInfoFromName(WPX* wp, const char* path, int* docType, int* appType);
// Document type, application type, conversion and application texts of a file (the
// texts, cut at 100 characters, into buffers of 101 bytes; each filled only when
// unset): its name first, then what the host's "RECOGNIZE_FILE_INFO@" finds in
// it; and of an object.
void WpDocInfoFromFile(WPX* wp, const char* path, int* docType, int* appType, char* cvt, char* app);
void WpDocInfoFromObject(WPX* wp, const char* name, int* docType, int* appType, char* cvt, char* app);

// Field settings.
inline int32_t& WpInsetDocType(EdFieldStartBead* f) { return f->block[1]; }
inline int32_t& WpInsetAppType(EdFieldStartBead* f) { return f->block[2]; }
inline int32_t& WpLinkFileTime(EdFieldStartBead* f) { return f->block[0]; }

// The method text of an inset field rebuilt from its settings (task heap, the
// caller frees it), none when the bead is no FIELD_START or the kind is neither 6
// nor 7 (kind 0 takes the field's own). Every name is written in quotes with
// backslashes before quotes and backslashes, so that no name can add options.
char* WpMethodForInset(WPX* wp, int fieldStart, int kind, const char* newName);
std::string WpQuoteFieldArg(const char* text);
// Replaces the method beads with the rebuilt method; undo step "Update Method".
// The index of the FIELD_START afterwards.
int WpUpdateInsetFieldMethod(WPX* wp, int fieldStart, const char* newName);
// The same as a local inset of the object newName, with no undo step of its own.
int WpLocalizeLinkMethod(WPX* wp, int fieldStart, const char* newName);

// Evaluators of kinds 7 and 6 (wpexecute.h's form).
int EdEvalLocalInsetField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalLinkFileField(WPX* wp, int fieldStart, EdBead*** value);
// 1 when the path is the parent document or the file of a link field enclosing
// the field.
int wpEvalLinkFileFieldCircular(WPX* wp, int fieldStart, const char* path);
// The picture an inset shows: the bitmap of the interned name.
EdBitmapBead* WpInsetPicture(WPX* wp, int fieldStart, const char* name, int docType);
// Carries the display settings of the field's current picture over to the new one.
void WpRestoreFieldBitmapSource(WPX* wp, int fieldStart, EdBitmapBead* picture);

// Spreadsheet object descriptions: [view, object, range] by mode (2 view, 1 range,
// other object); decoding answers 1 with the first name found.
KelData WpEncodeSSobject(WPX* wp, const char* name, int mode);
int WpDecodeSSobject(WPX* wp, KelData array, std::string* name, int* mode);

// 1 when the field probably shows a document of the application type.
int wpIsProbablyThisApptype(WPX* wp, int fieldStart, int appType);
// The FIELD_START of the innermost inset or link field holding the bead, or 0.
int WpInsetOfBead(WPX* wp, int bead);
int WpCursorInInset(WPX* wp);
// The FIELD_START whose inset or link field shows this bitmap, or whose nearest
// field is a macro field.
int wpBitmapInGoodField(WPX* wp, int bitmap);

// Child-document settings (an instance editing another document's object or link).
void WpSetDocAsChildObject(WPX* wp, const char* name);
void WpSetDocAsChildLink(WPX* wp, const char* name);
void WpSetParentName(WPX* wp, const char* name);
void WpSetParentDocName(WPX* wp, const char* name);
// The child name when a child object, else the document's path.
std::string WpGetParentNameForChild(WPX* wp);
// The parent document when a child object, else the document's path.
std::string WpGetParentDocNameForChild(WPX* wp);
// Frees the settings (when the instance goes).
void WpForgetChildSettings(WPX* wp);
// The document's path as the application knows it (set by the application).
extern std::string (*WpDocPathHook)(WPX* wp);

// The upgrade of documents read from older revisions; 0 or an error code.
int WpFixInsetsAndObjects(WPX* wp, int revision);

// Reads a linked picture again into its display picture; the display installs the
// reader (picture handle, application id, document type, converter, path → 1 when
// read). 1 when the picture was read again.
extern int (*WpRereadPictureHook)(WPX* wp, int32_t picture, int appId, int docType, const char* cvt,
                                  const char* path);
int WpRereadLinkedPicture(WPX* wp, int fieldStart);
