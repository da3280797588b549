// Path helpers: split a path, follow symbolic links, make a path absolute and
// clean, search PATH, and find the directory that holds the program named by
// argv[0]. The daemon compiles them in; the host loads them as libpathutil, where
// allocation, the environment and process exit go through the host's calls.
#pragma once

// Longest path the helpers handle, and the size of every path buffer they fill.
constexpr int KV_PATH_LEN = 1024;
constexpr int KV_PATH_BUF = KV_PATH_LEN + 1;

// Most symbolic links followed while one path is resolved; a longer chain is
// taken for a cycle (errno ELOOP).
constexpr int KV_PATH_MAX_LINKS = 40;

// The helpers have C linkage: the host program takes them from the shared library.
extern "C" {

// Non-zero: no symbolic link is followed anywhere in the helpers.
extern int KvNoSymbolicFileLinks;

// Splits path at its last "/": dir gets what is before it ("/" when the slash is
// the first character, "" when there is none), base what is after it. dir may be
// the path buffer itself; both buffers hold KV_PATH_BUF bytes.
void ParsePath(const char* path, char* dir, char* base);

// Captures the current directory for evaluating relative paths: 0 on success; 1
// after perror("Current directory"), with the stored directory emptied.
int KvSetCDirForPathEvaluation();

// 1 when the path is executable by the caller, its status is readable and it is
// not a directory; else 0.
int KvFileExists(const char* path);

// Follows the links that the path names, rewriting the KV_PATH_BUF buffer in
// place; 1 when at least one link was followed. A chain that would grow the path
// past KV_PATH_LEN stops at the last path that fits.
int ExpandLink(char* path);

// Resolves the links of every directory component of input (and of the last one
// when resolveLast is set) into out, absolute. Returns 1, or 0 with out empty when
// the result would not fit or a chain of links is too long (errno ENAMETOOLONG or
// ELOOP).
int TruePath(char* out, const char* input, int resolveLast);

// TruePath, then removes "//", "/./" and "dir/../" (never above the root). out
// may be the input buffer. Result as TruePath.
int AbsolutifyPathname(char* out, const char* input, int resolveLast);

// Finds the directory of a program: taken as it stands when it starts with "/"
// or ".", else searched along PATH and then in the current directory. 1 and a new
// allocation in *dir (owned by the caller) when found, else 0 and *dir untouched.
int KvFindFileDir(const char* name, char** dir);

// The directory of the program named by argv[0] (a new allocation). Ends the
// process with status 1 when the directory cannot be found.
char* WhereAmI(const char* name);

}  // extern "C"
