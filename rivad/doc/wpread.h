// The Dedir document reader: the entry points that fill an instance from its file,
// a named file, a memory buffer or a template; the plain-text and minimal documents
// used when there is nothing to read; emptying an instance; the file locks of a
// document and its window title. A reading error ends the read with a line-numbered
// message, which the entry points hand back with a non-zero status.
#pragma once

#include <cstdio>
#include <string>

#include "wpdoc.h"
#include "wpwrite.h"

// What a read needs to know of a document beyond its bead array, and what it
// learns: the file part shared with the writer (path, comment lines, identification,
// hooks, macro editor, format) and the state of the instance's input.
struct WpReadInfo {
  WpDocFile file;
  std::string displayPath;  // shown in the title when set
  int inputSource = 0;      // 0 file, 1 host file object, 2 memory buffer
  bool readOnly = false;
  bool viewOnly = false;
  bool fileLocked = false;   // holds the write lock on file.filePath
  bool fileExisted = false;  // a plain-text read found its file
  bool keepFilterFlag = false;
  bool useRealPath = false;
  bool htmlMode = false;
  bool remoteClient = false;
  bool noTitle = false;
  uint32_t hostFlags = 0;  // bit 1: no plain-text fallback
  int windowId = 0;
  int fileVersion = 0;        // first VERSION number of the input
  int fileWriterVersion = 0;  // its third number
  std::string lockedPath;     // the file whose write lock the instance holds
  std::string title;          // the window title last set
  std::string errorText;      // the message that ended the last read, if any
};

// Status of a read that a reading error ended; the message is in errorText.
constexpr int WP_READ_FAILED = 10411;
// WpCanReadFile of a missing file.
constexpr int WP_FILE_MISSING = 10254;
// The revision-2 upgrader program is not installed.
constexpr int WP_FILTER_NOT_FOUND = 4109;

// Entry points.
int WpReadDoc(WPX* wp, WpReadInfo* info, bool readOnly);
int WpReadDocFile(const char* path, WPX* wp, WpReadInfo* info);
int WpReadDocBuffer(WPX* wp, WpReadInfo* info, const char* buffer);
int wpDocReader(WPX* wp, WpReadInfo* info, bool styleGuideOnly, const char* altPath, const char* buffer);
int wpLoadStyleGuide(WPX* wp, WpReadInfo* info);
FILE* wpReadFilteredDoc(WPX* wp, WpReadInfo* info, const char* path, std::string* tempPath);
int wpSetFileBuf(WPX* wp, WpReadInfo* info, const char* buffer, int size);
int WpReadAsciiDoc(WPX* wp, WpReadInfo* info);
void WpMinimumDoc(WPX* wp, WpReadInfo* info);
void WpCleanDocStruct(WPX* wp);
void WpUpdate311LocalFieldAttrs(WPX* wp, const WpReadInfo* info);

// Files and locks.
int WpCanReadFile(const char* path);
int WpLockFile(WPX* wp, WpReadInfo* info, const char* path);
void WpUnlockFile(WPX* wp, WpReadInfo* info);
int WpLockCurrentDoc(WPX* wp, WpReadInfo* info);
FILE* WpReadOnlyLockOpen(WPX* wp, const char* path);
int WpReadOnlyCloseUnlock(WPX* wp, const char* path, FILE* file);

// Titles.
void WpFixTitle(WPX* wp, WpReadInfo* info);
void WpNewTitle(WPX* wp, WpReadInfo* info, const char* path, const char* shortName);

// The revision-2 upgrader: "<suite>/filters/docrevup" (overridable for tests with
// WpRevUpProgram), run with an argument vector; 0, 4109 when it is missing, or
// WP_READ_FAILED with the message in errorText.
extern std::string WpRevUpProgram;
int WpConvertRev2File(WPX* wp, WpReadInfo* info, const char* input, std::string* output);
// What the reader calls to convert a revision-2 document: WpConvertRev2File unless
// a build without the upgrader puts its own stop here.
extern int (*WpRev2Converter)(WPX* wp, WpReadInfo* info, const char* input, std::string* output);

// The display's units record [1000, 1, 0, "mils"]: units per inch, multiplier,
// decimal digits and the unit's name. A new value that the caller owns; a picture
// source built from offsets holds a copy of it.
KelData WpMakeUnitsStruct();

// The skeleton's parts shared with other builders of documents.
void EdSetSectionDefaults(EdSectionBead* section, const WpReadInfo* info);
void WpLoadSaneStyleDefaults(WPX* wp, WpStyleRec* rec);
void WpSetDefaultColors(WPX* wp);
void WpAddColorDefToTable(WPX* wp, const char* name, int c, int m, int y, int k);
