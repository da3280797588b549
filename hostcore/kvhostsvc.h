// Services of the stand-in host program that the modules call: macro errors, local
// paths, file access, task-locked files, the user's and site directories, and the
// task heap. A thin layer over the local file system and the process heap.
#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

// A macro error: raised where the fault is found, caught at the entry of the
// built-in, which turns it into the running macro's error.
class KelMacroError : public std::runtime_error {
public:
  KelMacroError(int code, std::string text, std::string path);
  int code;
  std::string text;
  std::string path;
};

// Raise a macro error; they do not return.
[[noreturn]] void KelStrAbort(int code, const char* text, const char* path);
[[noreturn]] void KelAbort(int code);

// Sets the host's process-wide directories from the environment (see the .cpp).
void KvHostStart();

// The path in the local form: backslashes become slashes.
std::string KvSysDosUnixPath(const char* path);
// Whether the path may name a file: not empty, within the system's length limits,
// and not ending in a directory ("/", "." or "..").
bool IsValidPathFilename(const std::string& path);

struct AFAccessInfo {
  bool exists;
  bool readOnly;  // exists and this process may not write it
};
void AFGetAccessInfo(const char* path, AFAccessInfo* info);

// Locks a file for the current task until AFTaskUnlockFile; 0 or a suite error code.
// The lock is advisory and taken on the file itself (a missing file is locked by
// name only), so other files of its directory stay free to other processes.
int AFTaskLockFile(const char* path);
void AFTaskUnlockFile(const char* path);
// After a new version has been renamed over a locked path, or a locked missing path
// has been written, moves the lock to the file the path names now. 0, or the suite
// error code when another process took the new file's lock first (the old lock stays).
int AFTaskRelockFile(const char* path);
// The editors' form: a task locks a document it opens. Asked with *readOnly 0, the
// first holder gets the write lock (a lock on the file itself, which other
// processes and other tasks see); a later holder, in this process or another, is
// granted reading only and gets *readOnly set. Asked with *readOnly set, nothing is
// locked. The mode is kept with the lock. 0, or a suite error number when the file
// cannot be opened.
int AFTaskLockFile(const char* path, int task, int* readOnly, int mode);
// Releases the task's lock of the path (nothing for a read-only holder).
void AFTaskUnlockFile(const char* path, int task, int readOnly);
// Whether the current task holds the lock of the path.
bool AFTaskHasLock(const char* path);
// The unique id of the spreadsheet task that holds the document of the path open
// (its lock), for a graphic whose chart takes its data from it; -1 for none. The two
// values are the asking graphic's and are not looked at here.
int KvReturnSSUidForGE(const char* path, int first, int second);

// Streams under the task's locks. Closing a stream opened for writing cuts the file
// after the position reached, so a shorter text leaves no tail of the old one.
FILE* AFTaskfopen(const char* path, const char* mode);
int AFfclose(FILE* f);

// The host's developer log: each call appends one formatted text to the file
// that $KVLOG names; with $KVLOG unset or empty nothing is logged. The file is
// opened again whenever $KVLOG names another one.
void KvLogger(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The local time as the host shows it ("Mon Dec 28 10:13:21 2026"), in a buffer of the
// host's that the next call overwrites.

// The task heap of the current task (kvtaskmem.h), and process memory (True*).
void* TrueCalloc(size_t count, size_t size);
void* THIMpid_alloc(size_t n);
void* THIMpid_calloc(size_t count, size_t size);
void THIMpid_free(void* block);
void* THIMpid_realloc(void* block, size_t n);
void* TrueMalloc(size_t n);  // the conversion run-time's (grcodec), which the host links
void* TaskAlloc(size_t n);
void* TaskCalloc(size_t count, size_t size);
void TaskFree(void* block);
void* THIMalloc(size_t n);
