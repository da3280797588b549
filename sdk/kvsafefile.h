// Replacing a file without ever leaving it partly written: the new content goes to a
// file created exclusively beside the target, is flushed to disk, takes its mode and
// the old file's group, and is renamed over the target. A failure at any step leaves
// the target's old bytes and no temporary file. Every writer of a document or data
// file saves through here.
//
// The save changes only what opening the target for writing would change. Links are
// followed, so a link stays and a dangling one gets its file made. A target that is
// not a regular file is written directly, and one that opening refuses is refused with
// the same error. A file that a rename would alter beyond its content (one with other
// links, one of another owner, one whose group the new file cannot take, one in a
// directory that takes no new entry) gets the whole new content made first and then
// written into it, so a writer that fails still leaves it as it was; should the file
// fail to take the content, its old bytes are written back where they can be read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

enum KvReplaceStage {
  KV_REPLACE_OK = 0,
  KV_REPLACE_CREATE,  // no temporary file could be made beside the target
  KV_REPLACE_WRITE,   // writing, flushing, the mode or the rename failed
  KV_REPLACE_OPEN,    // the target refuses to be opened for writing
};

struct KvReplaceResult {
  KvReplaceStage stage = KV_REPLACE_OK;
  int err = 0;          // errno of the failure
  int writeStatus = 0;  // what the write callback returned
};

// True when both paths reach one existing regular file: by the same name, by another
// path, a hard link or a symbolic link (device and inode compared). A converter whose
// output is its own input would write over what it reads, so it refuses such a pair
// before it writes anything; a terminal or a pipe read and written is no such pair. A
// null or empty path, or one that reaches no file, is no file.
bool KvSameFile(const char* a, const char* b);
// True also when both name one file that is not there yet: two outputs of one run
// that a program would write one over the other (a target and its error file or
// log), as a pair of KvSameFile, are refused before anything is written.
bool KvSameTarget(const char* a, const char* b);
// What a converter says when it refuses such a pair, after the output's name.
extern const char kKvOutputIsInput[];
// What it says of a name given to two outputs of one run (KvSameTarget).
extern const char kKvOutputTwice[];

// Why path is no file a converter can read, without opening it: the errno of a
// path that reaches nothing or may not be read, EISDIR for a folder; 0 when it is
// one that may be read. A reader that opens its input again, or moves back in it,
// after reading its start to tell its kind (`again`) would lose what a pipe, a FIFO
// or a device gave the first time, or wait for ever for a second writer: such an
// input is refused with KV_NOT_REGULAR.
constexpr int KV_NOT_REGULAR = -1;
int KvInputRefusal(const char* path, bool again = false);
// The text of a refusal: the system's reason, or "not a regular file".
const char* KvRefusalText(int refusal);
extern const char kKvNotRegularFile[];
// Every converter's way to open its input: the stream, or null with the refusal (as
// KvInputRefusal gives it, or the errno of the open) in *refusal. A FIFO is opened
// only once it has passed, so that a refused one is never waited on.
FILE* KvOpenInput(const char* path, bool again, int* refusal);

// Why an output cannot be written, found before anything is written and without
// changing it: the errno of opening it for writing (or of making it, when it is not
// there), 0 when it can be. A program checks every file it will write this way
// before its first one, so that a mistake in a second name costs no first file.
int KvOutputRefusal(const char* path);

// The mode of a new file: 0666 less the process's umask.
mode_t KvNewFileMode();
// The mode a replacement of target takes: the regular file's own, else a new file's
// (created, as open takes it, less the process's umask).
mode_t KvTargetMode(const std::string& target, mode_t created = 0666);

// The directory part of a path: "." without a slash, "/" for a file at the root.
std::string KvDirectoryOf(const std::string& path);

// Replaces target with what write puts into the stream (write returns 0 when it wrote
// everything); a regular file ends with the given mode where its owner allows it. The
// temporary file is named by pattern in the target's directory: six X characters,
// then suffixLength characters of suffix.
KvReplaceResult KvSafeReplaceFile(const std::string& target, mode_t mode,
                                  const std::function<int(FILE*)>& write,
                                  const std::string& pattern = "tmXXXXXX", int suffixLength = 0);
// A replacement written as it is made, for a writer that streams a large output:
// KvSafeBegin opens the stream the new content goes to, KvSafeCommit puts it in the
// target's place as KvSafeReplaceFile does, and KvSafeAbort (or a failed commit)
// leaves the target as it was. A target that is not a regular file is written
// directly: what went to the stream has reached it, and aborting only closes it.
// The stream of a rename is a plain file stream (fileno gives its descriptor). Without
// `durable` the renamed file is not flushed to disk first: a writer whose output is
// made again from its source may spare that wait.
struct KvSafeWriter {
  FILE* stream = nullptr;  // where the new content goes
  std::string path;        // the file that opening the target reaches
  std::string temp;        // the new file of a rename, beside it
  struct stat old {};      // the target's status, when it exists
  mode_t mode = 0;
  int fd = -1;             // the new file of a rename
  int targetFd = -1;       // the target open for writing in place
  bool direct = false;     // not a regular file: written directly
  bool durable = true;     // a rename waits for the disk
  char* memory = nullptr;  // the content of an in-place write, made whole first
  size_t memorySize = 0;
};
KvReplaceResult KvSafeBegin(const std::string& target, mode_t mode, KvSafeWriter* w, bool durable = true,
                            const std::string& pattern = "tmXXXXXX");
KvReplaceResult KvSafeCommit(KvSafeWriter* w);
void KvSafeAbort(KvSafeWriter* w);
// The outputs of one run put in their places together, so that a run whose second
// output fails leaves its first one as it was too: every stream is flushed first (a
// full disk or the file-size limit shows there, the fsync too where durable), then
// the files written in place take their content, then the renames are made. A writer
// whose stream is null is passed over. On a failure every writer not yet in place is
// aborted and *failedAt (when given) is its index.
KvReplaceResult KvSafeCommitAll(KvSafeWriter* const* writers, size_t count, size_t* failedAt = nullptr);

KvReplaceResult KvSafeReplaceFileBytes(const std::string& target, mode_t mode, const void* bytes,
                                       size_t count, const std::string& pattern = "tmXXXXXX");
// Copies the file from onto to as KvSafeReplaceFile replaces it, in to's own mode (a
// new to takes created less the umask): the copy takes to's place only once it is
// whole. 0, or the errno of the read or the write that failed, when to is as it was.
int KvSafeCopyFile(const std::string& from, const std::string& to, const std::string& pattern = "tmXXXXXX",
                   mode_t created = 0666);
