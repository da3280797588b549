// The filters' access to compound files: handles with a byte position over the
// storages and streams the caller opens for them (the StgOpenStorage and
// StgCreateDocfile callbacks). A stream opened for reading is copied whole at open
// time and read from that copy; a created stream is written through at its own
// position.
#pragma once

#include <cstdint>

#include "stg.h"
#include "xlt.h"

// Entries per table: one table per opened compound file.
constexpr int OLE_MAX_STREAMS = 20;
// 16-bit units of a converted name, terminator included.
constexpr int OLE_NAME_UNITS = 1024;

struct oleInterfaceEntry {
  int16_t inUse;
  uint32_t size;
  uint32_t position;
  IStream* stream;
  // Where the stream itself stands: it is read a window at a time (no copy of a
  // whole stream is held), seeking only when the position moved elsewhere.
  uint32_t streamAt;
  uint8_t* window;  // kOleWindow bytes once the first read needs them
  uint32_t windowStart, windowLength;
  IStorage* storage;
  // A created stream: positions are the stream's own.
  bool writing;
};

struct oleInterfaceParams {
  oleInterfaceEntry entries[OLE_MAX_STREAMS];
};

// A handle: the table and the entry's index. Every operation that gives one gives
// null when it fails.
struct OleHandle {
  oleInterfaceParams* table;
  int index;
};

// Argument forms of the callbacks this layer calls.
typedef HRESULT (*StgOpenStorageFunc)(const char16_t* name, IStorage* priority, uint32_t mode,
                                      SNB exclude, uint32_t reserved, IStorage** out);
typedef HRESULT (*StgCreateDocfileFunc)(const char16_t* name, uint32_t mode, uint32_t reserved,
                                        IStorage** out);
typedef int (*SbstowcsFunc)(char16_t* dst, const char* src, int count);
typedef int (*OleReportStatusFunc)(int done, int perMille, const char* text);
typedef int (*OleFilterEmbeddedStgFunc)(IStorage* root, const char* storage, const char* object,
                                        char** tempPath, int* kind);

// Bytes requested through ReadOle and ReadOle_NR since the library was loaded.
extern uint32_t __bytesRead;

// The kit reached directly when no host callback table is bound (OleUseProgramKit,
// olefile.h): a root storage opened on the file at a path, or created at one.
using OleOpenRootFunc = IStorage* (*)(const char* path, uint32_t mode);
using OleCreateRootFunc = IStorage* (*)(const char16_t* path, uint32_t mode);
void OleSetProgramKit(OleOpenRootFunc open, OleCreateRootFunc create);

// Mode 1 opens the file for reading and writing, any other for reading.
OleHandle* OpenOle(const char* path, int mode, const char* stream);
OleHandle* OpenOleStorage(OleHandle* h, const char* name);
OleHandle* OpenOleStream(OleHandle* h, const char* name);
// Creates the compound file at path (replacing a file there when it is finished),
// with the class ID when one is given, else the one the first stream's name calls
// for ("PowerPoint Document", "Book"; none for any other), and a stream of that
// name in it: the stream's handle. The file is written when the handle is closed.
OleHandle* CreateOle(const char* path, const char* stream, const CLSID* clsid = nullptr);
OleHandle* CreateOleStream(OleHandle* h, const char* name);
// Commits and releases the stream and its storage and frees the entry: 1, or -1
// for an invalid handle or an entry without a stream (which stays as it was).
int CloseStream(OleHandle* h);
OleHandle* CreateOleStgTemp();
void CloseOleStgTemp(OleHandle* h);
int CopyOleToStg(OleHandle* from, OleHandle* to);
OleHandle* OleGlobalConstructor();
void OleGlobalDestructor(OleHandle* h);

int ReadOle(OleHandle* h, uint32_t count, void* dst);
int ReadOle_NR(OleHandle* h, uint32_t count, void* dst);
int WriteOle(OleHandle* h, uint32_t count, const void* src);
// Whence 0 from the start, 1 from the position, 2 the end. A read entry's end is
// its size plus one, whatever the offset; a written one's is size plus offset.
long SeekOle(OleHandle* h, long offset, int whence);
long TellOle(OleHandle* h);
uint32_t OleGetStreamSize(OleHandle* h);
void GetOleFileName(OleHandle* h, char16_t** name);

// The Excel version of a workbook stream (2, 3, 4, 5 or 8), from the records at
// the handle's position; 0 when the stream ends before a beginning-of-file record.
int XlsVersion(OleHandle* h);
int OleFilterStorage(OleHandle* h, const char* storage, const char* object, char** tempPath,
                     int* kind);
int GetOleFuncs(const ofShlibFuncInfo* table, OleGenericFunc** out);
void W6ReportStatus(int done, int perMille, const char* text);
