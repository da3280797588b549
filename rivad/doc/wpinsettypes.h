// The application and document type tables of inset and link fields, the host
// services links need, the child-document settings and the compiled fields'
// arguments: what the document model and its conversions ask of insets without
// evaluating them.
#pragma once

#include <cstddef>
#include <cstdint>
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
// Copies text into one of the 1026-byte error buffers, cut at 1025 characters.
void WpSetErrorBuffer(char* buffer, const char* text);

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

// The link name made absolute against the parent document (a web address stays as
// it is); a task-heap text the caller frees, or none.
char* WpAbsolutifyLink(WPX* wp, const char* name);

// The host's macro call (name, arguments) → status, 0 for success with the
// result in *result; on failure *result may be an array whose elements 0 and 1
// are a message and its context. The application installs it; without it no
// macro runs and a field that names one fails with 19463. The caller frees the
// result.
extern int (*WpFieldMacroHook)(WPX* wp, const char* name, const KelData* args, int count, KelData* result);
