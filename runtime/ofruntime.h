// The filter run-time layer: the services that the import filters, and the Dedir
// document library and graphics codec built into them, get here instead of from the
// host. The user and home directory, the language and its glossary, the stand-alone
// profile, Latin-1 comparisons, plain task memory, and the stops for host services
// that mean nothing without the host.
#pragma once

#include <cstddef>

#include "kvtaskmem.h"

// Argument forms of the host callbacks that the run time calls itself; the bound
// OFEXPORT_ pointers are cast to these.
typedef void (*OleLogStringFunc)(const char* line);
typedef void (*OleGetKvLangDirFunc)(char** dir);
typedef void (*OleGetKvLangFunc)(int* lang);

// Language codes by number 1..20. kvlangs[0] is "", KvLangSuffix[0] is "eng" (the
// host's language number 0 means English).
constexpr int KV_LANG_COUNT = 20;
extern const char* const kvlangs[KV_LANG_COUNT + 1];
extern const char* const KvLangSuffix[KV_LANG_COUNT + 1];

// The separator last chosen by getslashchar ("/" or "\\") and the language
// directory last computed by getlangdir; both stay the library's.
extern const char* DirSlash;
extern char* KvLangDir;

// Directories and user.
const char* Agetuser();
const char* AGetHomeDir();

// Language. The result is the base, the separator and the code of the language
// number (KVLANG, else the profile's kvDisplayLanguage, else 1); null for a null
// base. The code is also written into suffix when given (4 bytes suffice). The
// library keeps every directory it returns: callers do not free it.
char* getlangdir(const char* base, char* suffix);
char* standalonegetlangdir(const char* base, char* suffix);
const char* getslashchar(const char* path);
// Loads the glossary of the host's language at filter start and logs the outcome.
void ofXLTInit();

// The profile of the stand-alone build: "key: value" lines. Returns 0 when read, 1
// when the file cannot be opened, 2 when memory ran out after some entries.
int standaloneReadProfile(const char* path);
const char* standaloneUPbyName(const char* key);
void standaloneFullTrim(char* dst, const char* src);

// Latin-1 character classes and comparisons. Characters are codes 0..255.
int Aisalpha(int c);
int Aisupper(int c);
int Aislower(int c);
int Aisalnum(int c);
int Atoupper(int c);
int Atolower(int c);
int Astrcmp(const char* a, const char* b);
// Sort comparison over two pointers to texts, ignoring case (qsort's form).
int AStrcmpP(const void* pa, const void* pb);
// The same with strcmp's order.
int StrcmpP(const void* pa, const void* pb);
// The host's language-aware text comparison: in the stand-alone build the order of
// Astrcmp for every language and option; texts that differ only in case are equal.
int Istrcmp(const char* a, const char* b, int language, int option);
int streq(const char* a, const char* b);

// Host services in the stand-alone build: a profile in which every preference is
// unset until the host sets it; in the stand-alone programs, which have no host, a
// preference not set is the stand-alone profile's (UPbyNameFromStandaloneProfile).
// Task memory is the host's task heap itself (kvtaskmem.h).
void UPbyNameFromStandaloneProfile(bool on);
int UPnumVal(int code);
// Sets a numbered preference (0 unsets it).
void UPSetNumVal(int code, int value);
const char* UPbyName(const char* name);
// A numbered preference held as text (none when the host set none), and its setter
// (a null text unsets it).
const char* UPbyCode(int code);
void UPSetByCode(int code, const char* text);
// Sets (or, with a null value, unsets) a preference that UPbyName answers.
void UPSetByName(const char* name, const char* value);

// Ending the process: taskAbort writes the message on standard output, tempAbort on
// standard error; both end with status 1. A library that runs inside its caller's
// process (the filter libraries) sets OfStopHandler for the time of a call: the two
// then hand it the message instead, and it must not return (it unwinds the call).
[[noreturn]] void taskAbort(const char* message);
[[noreturn]] void tempAbort(const char* message);
extern void (*OfStopHandler)(const char* message);
// A host service that the stand-alone build must never reach: tempAbort with
// "<name> called" (two stops have always printed texts other than their names).
[[noreturn]] void KvStubCalled(const char* name);

// Host temporary-file services: the filters must never reach them, and each stops
// the program with "<name> called" unless a host program serves temporary files
// (it sets the two services; the taskless forms always stop).
int KvTempFile(const char* pattern, char* path);
extern int (*KvTempFileService)(const char* pattern, char* path);
extern void (*KvDeleteTempfileService)(const char* path);
int KvTasklessTempFile(const char* pattern, char* path);
void KvDeleteTempfile(const char* path);
void KvDeleteTasklessTempfile(const char* path);

// Shows the busy pointer until the task next waits for input. Without a window
// system of their own, the programs count the calls.
// The busy pointer until the task next waits for input: shown by the service the
// window layer installs (none without windows); the calls are counted either way.
extern void (*XmHourglassService)();
void XmPutHourglass();
int XmHourglassCalls();
