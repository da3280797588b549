// Small services of the filter run time: the suite's home directory, the language
// code of a glossary path, integer texts, the option scanner and its message
// output, path helpers, the temporary directory, the time, and one growing
// scratch buffer.
#pragma once

#include <ctime>
#include <string>

// "KVHOME", else "kvhome", else the home directory followed by "/kvhome"
// (computed once); null when there is no home directory either.
const char* AGetKvHomeDir();
// The path's last component when it is one of the 20 language codes, else "eng";
// out needs 4 bytes. Returns the length written.
int getLangSuffixFromPath(const char* path, char* out);
// The suite directory that the build makes beside the programs' folder (its font
// metrics and message catalogue, "textfonts-suite" next to "bin"), found from the
// running program's own file; empty when there is none.
std::string KvBuildSuiteDir();

// The value's digits in the base (2..16), most significant first; base 10 writes a
// sign, other bases the unsigned form. The buffer needs 66 bytes for any value.
char* kv_itoa(char* buffer, int base, int value);
char* kv_ltoa(char* buffer, int base, long value);

// The classic option scanner, kept apart from the C library's. No diagnostics.
namespace kvopt {
extern char* optarg;
extern int optind;
extern int opterr;
extern int optopt;
int getopt(int argc, char* const argv[], const char* options);
}  // namespace kvopt
extern char* ACoptarg;
extern int ACoptind;
extern int ACopterr;
// The next option, then copies optarg, optind and opterr into the AC mirrors.
int ACinit(void* context, int argc, char* const argv[], const char* options);
int OpenPF();
// The text and a newline on standard error.
void ACerrlog(const char* text);

// Backslashes become "/" in place.
void KvSysDosUnixPath(char* path);
// "%s/%s" of the directory ("." when null) and the name into out, with slashes
// made forward. out must hold both and two bytes more.
char* KvMakePath(char* out, const char* dir, const char* name);
// Splits the path (slashes made forward in place) into its directory ("." without
// one) and its name; dir may be the path itself, which is then cut.
void KvParsePath(char* path, char* dir, char* name);
// Replaces the text after the last "." or appends "." and the extension; the path
// must have room for it.
char* KvReplaceFileExtension(char* path, const char* extension);

// The first set of KV_TEMP_DIR, tmp, TMP, temp, TEMP, else "/tmp"; copied once.
const char* AtempDir();
time_t KvGetTimeVal();
// Sets the clock KvGetTimeVal answers (a test's); 0 goes back to the real time.
void KvSetTimeVal(time_t now);
// ctime's text of now, without the newline; the C library's static storage.
const char* KvGetTimeStr();

// The scratch buffer: 1000 bytes at first, grown to size when more is asked,
// never shrunk. Null when memory runs out.
char* nolib_get_static_buffer(size_t size);
