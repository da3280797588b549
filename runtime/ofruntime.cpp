// The filter run-time layer: home and user, language choice and glossary loading at
// filter start, the stand-alone profile, Latin-1 comparisons and the host services
// that the stand-alone build replaces by plain memory, unset preferences or stops.
#include "ofruntime.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xlt.h"

// The position is the language number, so moving an entry changes which directory a number picks:
// 3 gives "frn". From index 1 on, this table and KvLangSuffix have to hold the same codes in the
// same order.
const char* const kvlangs[KV_LANG_COUNT + 1] = {
    "",    "eng", "grm", "frn", "spn", "itl", "brt", "swd", "dan", "nrw", "dut",
    "prt", "brz", "cfr", "sgr", "nyn", "fin", "jpn", "kor", "chn", "twn",
};
const char* const KvLangSuffix[KV_LANG_COUNT + 1] = {
    "eng", "eng", "grm", "frn", "spn", "itl", "brt", "swd", "dan", "nrw", "dut",
    "prt", "brz", "cfr", "sgr", "nyn", "fin", "jpn", "kor", "chn", "twn",
};

const char* DirSlash = "/";
char* KvLangDir = nullptr;

namespace {

// langDirFrom gets its directories from malloc, so the unique_ptr has to release them with free,
// not delete.
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
// Every language directory handed out; callers may keep any of them.
std::vector<std::unique_ptr<char, FreeDeleter>> langDirs;

// Entries stay in reading order and a further read appends to them, so the first entry of a key
// wins, even across files. The lookup hands out pointers into these strings, so they hold until a
// later read grows the vector.
std::vector<std::pair<std::string, std::string>> profile;

constexpr int kProfileLineSize = 260;
constexpr char kUntrimmedKey[] = "kvPrintShellCmd";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const char* begin, const char* end) {
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  return std::string(begin, end);
}

// A language number read as atoi would, without its overflow.
int languageNumber(const char* value) {
  if (!value || !value[0]) return 1;
  errno = 0;
  // strtol stops at the first character that is no digit and saturates on overflow. So "7x" gives
  // 7, while "abc" (0), "21" and a number too large for a long fall outside 1..20 and become 1.
  long n = std::strtol(value, nullptr, 10);
  return n >= 1 && n <= KV_LANG_COUNT ? int(n) : 1;
}

// Does the work of both directory functions, which differ in the preference lookup they pass. Each
// success adds one allocation to langDirs and moves KvLangDir to it; earlier results stay valid.
char* langDirFrom(const char* base, char* suffix, const char* (*lookup)(const char*)) {
  if (!base) return nullptr;
  const char* slash = getslashchar(base);
  const char* value = std::getenv("KVLANG");
  // An empty KVLANG is still set: the lookup is not asked and the number becomes 1.
  if (!value) value = lookup("kvDisplayLanguage");
  const char* code = kvlangs[languageNumber(value)];
  if (suffix) std::sprintf(suffix, "%s", code);
  // "/opt/kv/lang" with "/" and "frn" needs 12 + 1 + 3 characters and one for the terminator, 17
  // in all.
  size_t length = std::strlen(base) + std::strlen(slash) + std::strlen(code) + 1;
  char* dir = static_cast<char*>(std::malloc(length));
  if (!dir) return nullptr;
  std::snprintf(dir, length, "%s%s%s", base, slash, code);
  langDirs.emplace_back(dir);
  KvLangDir = dir;
  return dir;
}

}  // namespace

// The password entry goes before the environment. Its name is copied into the static string,
// because later password lookups may reuse the entry's storage; the next call overwrites that
// copy. The result is null when neither the entry nor USER or USERNAME gives a name.
const char* Agetuser() {
  static std::string user;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return (user = pw->pw_name).c_str();
  if (const char* v = std::getenv("USER")) return v;
  return std::getenv("USERNAME");
}

const char* AGetHomeDir() {
  static std::string home;
  if (const char* v = std::getenv("HOME")) return v;
  if (const char* v = std::getenv("home")) return v;
  const char* user = Agetuser();
  if (!user) return nullptr;
  std::string name = user;  // getpwnam may reuse the storage the name lives in
  const passwd* pw = getpwnam(name.c_str());
  if (!pw || !pw->pw_dir) return nullptr;
  return (home = pw->pw_dir).c_str();
}

char* getlangdir(const char* base, char* suffix) { return langDirFrom(base, suffix, UPbyName); }

char* standalonegetlangdir(const char* base, char* suffix) {
  return langDirFrom(base, suffix, standaloneUPbyName);
}

const char* getslashchar(const char* path) {
  if (!path) return nullptr;
  // One backslash anywhere in the path is enough to choose it. A null path returns earlier and
  // leaves DirSlash as it was.
  DirSlash = std::strchr(path, '\\') ? "\\" : "/";
  return DirSlash;
}

void ofXLTInit() {
  int lang = 0;
  char* dir = nullptr;
  // A callback the caller left out counts as no answer.
  if (OFEXPORT_OleGetKvLang) reinterpret_cast<OleGetKvLangFunc>(OFEXPORT_OleGetKvLang)(&lang);
  if (OFEXPORT_OleGetKvLangDir)
    reinterpret_cast<OleGetKvLangDirFunc>(OFEXPORT_OleGetKvLangDir)(&dir);
  const char* code = KvLangSuffix[lang >= 0 && lang <= KV_LANG_COUNT ? lang : 0];
  // The texts are written in English: an English run without a glossary loses
  // nothing and says nothing. Otherwise the log says what could not be had, with
  // the file tried, and that the texts stay English.
  std::string message;
  // This text is looked up before XLTInit runs, but the success text after it, so that success can
  // be reported in the language just loaded.
  const std::string missing = XLT("Could not load language glossary");
  if (dir && XLTInit(dir, code))
    message = XLT("Loaded language glossary");
  else if (dir)
    message = missing + " " + dir + "/trLocal." + code + "; the texts stay in English";
  else if (std::strcmp(code, "eng") != 0)
    message = missing + " (no language directory given); the texts stay in English";
  if (!message.empty() && OFEXPORT_OleLogString)
    reinterpret_cast<OleLogStringFunc>(OFEXPORT_OleLogString)(message.c_str());
}

int standaloneReadProfile(const char* path) {
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return 1;
  char line[kProfileLineSize];
  int result = 0;
  bool continuation = false;
  while (std::fgets(line, sizeof line, f)) {
    size_t length = std::strlen(line);
    bool complete = length > 0 && line[length - 1] == '\n';
    // A line longer than the buffer counts by its first piece; the rest of it is
    // passed over rather than read as lines of its own.
    bool skip = continuation;
    // With a 300-character line the first fgets returns 259 characters without a newline and sets
    // the flag; the next piece is skipped and, holding the newline, clears it. The update must
    // come before the skip for that. A last line without a newline reaches the end of the file, so
    // it counts as whole.
    continuation = !complete && !std::feof(f);
    if (skip) continue;
    if (complete) line[--length] = '\0';
    if (length == 0 || line[0] == ':') continue;
    const char* colon = std::strchr(line, ':');
    if (!colon) continue;
    try {
      std::string key = trimmed(line, colon);
      if (key.empty()) continue;
      std::string value = key == kUntrimmedKey ? std::string(colon + 1)
                                               : trimmed(colon + 1, line + length);
      profile.emplace_back(std::move(key), std::move(value));
    } catch (const std::bad_alloc&) {
      result = profile.empty() ? 1 : 2;
      break;
    }
  }
  std::fclose(f);
  return result;
}

// The preferences the host set (UPSetByName).
static std::map<std::string, std::string>& setPreferences() {
  // The map is allocated once and not freed, so it outlives static destruction and may still be
  // asked while the process exits. The two numbered preference maps work the same way.
  static auto* values = new std::map<std::string, std::string>;
  return *values;
}

const char* standaloneUPbyName(const char* key) {
  if (!key) return nullptr;
  for (const auto& [k, v] : profile)
    if (k == key) return v.c_str();
  return nullptr;
}

void standaloneFullTrim(char* dst, const char* src) {
  while (isBlank(*src)) ++src;
  size_t length = std::strlen(src);
  while (length > 0 && isBlank(src[length - 1])) --length;
  std::memmove(dst, src, length);
  dst[length] = '\0';
}

int Aisalpha(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 192 && c <= 222 && c != 215) ||
         (c >= 223 && c <= 255 && c != 247);
}

// 223 and 255 are letters for Aisalpha but not lower case here: Latin-1 has no capital 32 places
// below them, and 255 - 32 would give 223. So Atoupper leaves both unchanged, while it maps 233 to
// 201.
int Aislower(int c) { return (c >= 'a' && c <= 'z') || (c >= 224 && c <= 254 && c != 247); }
int Aisupper(int c) { return (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215); }
int Aisalnum(int c) { return Aisalpha(c) || (c >= '0' && c <= '9'); }
int Atoupper(int c) { return Aislower(c) ? c - 32 : c; }
int Atolower(int c) { return Aisupper(c) ? c + 32 : c; }

int Astrcmp(const char* a, const char* b) {
  if (a == b) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;; ++p, ++q) {
    // At the end of either text the raw bytes are subtracted, without folding: "ab" against "abc"
    // gives 0 - 99.
    if (!*p || !*q) return *p - *q;
    int d = Atoupper(*p) - Atoupper(*q);
    if (d) return d;
  }
}

int AStrcmpP(const void* pa, const void* pb) {
  return Astrcmp(*static_cast<const char* const*>(pa), *static_cast<const char* const*>(pb));
}

int StrcmpP(const void* pa, const void* pb) {
  return std::strcmp(*static_cast<const char* const*>(pa), *static_cast<const char* const*>(pb));
}

int Istrcmp(const char* a, const char* b, int, int) { return Astrcmp(a, b); }

int streq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The numbered preferences the host set (UPSetNumVal); every other one is 0.
static std::map<int, int>& numPreferences() {
  static auto* values = new std::map<int, int>;
  return *values;
}

int UPnumVal(int code) {
  const auto& values = numPreferences();
  auto it = values.find(code);
  return it == values.end() ? 0 : it->second;
}

void UPSetNumVal(int code, int value) {
  if (value)
    numPreferences()[code] = value;
  else
    numPreferences().erase(code);
}
// The numbered preferences the host set as text (UPSetByCode).
static std::map<int, std::string>& codePreferences() {
  static auto* values = new std::map<int, std::string>;
  return *values;
}

// The pointer holds until this code is set again or unset; setting other codes leaves it alone, as
// map entries do not move.
const char* UPbyCode(int code) {
  const auto& values = codePreferences();
  auto it = values.find(code);
  return it == values.end() ? nullptr : it->second.c_str();
}

void UPSetByCode(int code, const char* text) {
  if (text) codePreferences()[code] = text;
  else codePreferences().erase(code);
}

static bool profileAnswers = false;
void UPbyNameFromStandaloneProfile(bool on) { profileAnswers = on; }

// A value the host set wins over the profile. A null name is looked up as "", since a string
// cannot be built from null.
const char* UPbyName(const char* name) {
  const auto& values = setPreferences();
  auto it = values.find(name ? name : "");
  if (it != values.end()) return it->second.c_str();
  return profileAnswers ? standaloneUPbyName(name) : nullptr;
}

void UPSetByName(const char* name, const char* value) {
  if (!name) return;
  if (value) setPreferences()[name] = value;
  else setPreferences().erase(name);
}

// taskAbort ends with status 1: it stands where the filter meets a fault, and a
// zero status would report that failure as success.
void (*OfStopHandler)(const char* message) = nullptr;

void KvStubCalled(const char* name) {
  std::string n = name;
  if (n == "WpOpenInset") n = "WpOpenInst";
  else if (n == "WpFixOutOfDateFields") n = "WpFixOutOfDataFields";
  // The text lives only as long as this statement, so a handler that unwinds has to copy it first.
  tempAbort((n + " called").c_str());
}

// A handler is expected to unwind; if it returned, the process would still end here, which keeps
// the noreturn promise. exit flushes the buffered output.
void taskAbort(const char* message) {
  if (OfStopHandler) OfStopHandler(message);
  std::printf("%s\n", message);
  std::exit(1);
}

void tempAbort(const char* message) {
  if (OfStopHandler) OfStopHandler(message);
  std::fprintf(stderr, "%s\n", message);
  std::exit(1);
}

int (*KvTempFileService)(const char* pattern, char* path) = nullptr;
void (*KvDeleteTempfileService)(const char* path) = nullptr;

int KvTempFile(const char* pattern, char* path) {
  // KvStubCalled does not return, so the call below is reached only with a service installed.
  if (!KvTempFileService) KvStubCalled("KvTempFile");
  return KvTempFileService(pattern, path);
}
int KvTasklessTempFile(const char*, char*) { KvStubCalled("KvTasklessTempFile"); }
void KvDeleteTempfile(const char* path) {
  if (!KvDeleteTempfileService) KvStubCalled("KvDeleteTempfile");
  KvDeleteTempfileService(path);
}
void KvDeleteTasklessTempfile(const char*) { KvStubCalled("KvDeleteTasklessTempfile"); }

namespace {
int hourglassCalls = 0;
}  // namespace

void (*XmHourglassService)() = nullptr;

void XmPutHourglass() {
  ++hourglassCalls;
  if (XmHourglassService) XmHourglassService();
}
int XmHourglassCalls() { return hourglassCalls; }
