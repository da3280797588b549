// The host macros of insets and links. The application table is the suite's: one
// row per application with its name, its id and its native document type.
#include "kvlinkmacros.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvhostsvc.h"
#include "kvlinks.h"
#include "kvregistry.h"
#include "revfilt.h"

namespace {

// One application; type, id and docType are each unique within the table and none is 0, so a
// look-up by 0 finds no row.
struct AppRow {
  int type;
  const char* name;
  int id;
  int docType;
};
// The names are the method keywords where the suite has one; the ids are those the
// pictures of the applications' documents carry.
constexpr AppRow kApps[] = {{1, "WP", 101, 200},   {2, "GR", 102, 201},     {3, "SS", 103, 203},
                            {4, "ME", 104, 204},   {5, "AUDIO", 105, 150},  {6, "EQN", 106, 207},
                            {7, "QRY", 107, 211},  {8, "IMAGE", 108, 206},  {9, "HTML", 109, 35},
                            {10, "OBJ", 110, 218}, {11, "BUILDER", 111, 213}};

// Foreign documents an application opens as its own: GIF, JPEG and PNG pictures,
// word-processor files (RTF and compound files), foreign spreadsheets.
constexpr int kForeign[][2] = {{66, 2},  {84, 2},  {87, 2},  {26, 1},  {39, 1},  {100, 3},
                               {101, 3}, {102, 3}, {107, 3}, {108, 3}, {109, 3}, {111, 3}};

// The argument at i, or 0 when the list is no array, is too short or holds something other than a
// number there; the look-ups below then simply miss.
int intArg(KelData args, int i) {
  return KvIsArray(args) && KvArraySize(args) > i && KvIsNumber(KvArrayElement(args, i)) ? KvIntFromArray(args, i) : 0;
}

const char* strArg(KelData args, int i) {
  return KvIsArray(args) && KvArraySize(args) > i && KvIsString(KvArrayElement(args, i)) ? KvStrPtrFromArray(args, i)
                                                                                            : nullptr;
}

// The first matching row, or null. The matchers capture nothing, which is what lets a lambda pass
// as a plain function pointer.
const AppRow* rowWhere(bool (*match)(const AppRow&, int), int value) {
  for (const AppRow& r : kApps)
    if (match(r, value)) return &r;
  return nullptr;
}

// The number last handed out by KvWpRunMacro for a macro started without waiting; it grows only
// when a start succeeds.
int gTasks = 0;

}  // namespace

// Fetches into a file whose name KvFetchURL puts in got, then renames that file to the wanted
// path, so the target name appears only after a complete fetch.
KelData KvWwwFetchUrl(KelData args) {
  const char* url = strArg(args, 0);
  const char* path = strArg(args, 1);
  if (!url || !path || !*path) KelStrAbort(4135, "no URL or local path", url ? url : "");
  char got[4096];
  // System errors are reported as 10252 plus errno: ENOENT, which is 2, becomes 10254.
  if (KvFetchURL(url, got, sizeof got) != 0) KelStrAbort(10252 + errno, std::strerror(errno), url);
  if (std::rename(got, path) != 0) {
    // Saved first because remove may change errno, and the abort must report why the rename
    // failed.
    const int e = errno;
    std::remove(got);
    KelStrAbort(10252 + e, std::strerror(e), path);
  }
  return KvMakeIntData(0);
}

KelData KvAppNameFromType(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.type == v; }, intArg(args, 0));
  return r ? KvMakeStrData(-1, r->name) : KV_NULL;
}

KelData KvAppTypeFromName(KelData args) {
  const char* name = strArg(args, 0);
  // Names compare without regard to case, so "html" gives 9; an unknown or missing name gives 0.
  for (const AppRow& r : kApps)
    if (name && strcasecmp(name, r.name) == 0) return KvMakeIntData(r.type);
  return KvMakeIntData(0);
}

KelData KvAppIdFromType(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.type == v; }, intArg(args, 0));
  return KvMakeIntData(r ? r->id : 0);
}

KelData KvAppTypeFromId(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.id == v; }, intArg(args, 0));
  return KvMakeIntData(r ? r->type : 0);
}

// The foreign table is searched before the native types: 66 gives 2 from it, while 203 is not in
// it and gives 3 from the SS row. A type in neither table gives 0.
KelData KvAppTypeFromDocType(KelData args) {
  const int docType = intArg(args, 0);
  for (const auto& f : kForeign)
    if (f[0] == docType) return KvMakeIntData(f[1]);
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.docType == v; }, docType);
  return KvMakeIntData(r ? r->type : 0);
}

// Goes from application id to native document type to file suffix: id 103 selects type 203, and
// its suffix completes templates/inset. under the suite's directory. The result is null for an
// unknown id, an empty suffix or no suite directory; whether the file exists is not checked.
KelData KvNewInsetFilename(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.id == v; }, intArg(args, 0));
  const char* suffix = r ? SuffixFromDocType(r->docType) : "";
  if (!*suffix || !RuveCorvexDir || !*RuveCorvexDir) return KV_NULL;
  const std::string path = std::string(RuveCorvexDir) + "/templates/inset." + suffix;
  return KvMakeStrData(int(path.size()), path.c_str());
}

// Splits at spaces, tabs and line breaks; a word that starts with a double quote runs to the
// closing quote, or to the end if there is none. So foo "a b" gives foo and a b, and "" gives an
// empty word. A quote inside an unquoted word is an ordinary character.
std::vector<std::string> KvSplitMacroCommand(const char* command) {
  std::vector<std::string> words;
  const char* p = command ? command : "";
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    if (!*p) break;
    std::string w;
    if (*p == '"') {
      for (++p; *p && *p != '"'; ++p) {
        // Only an escaped quote or backslash loses its backslash; before other characters the
        // backslash stays in the word.
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
        w += *p;
      }
      if (*p == '"') ++p;
    } else {
      for (; *p && *p != ' ' && *p != '\t' && *p != '\n'; ++p) w += *p;
    }
    words.push_back(w);
  }
  return words;
}

// The first word names the macro and the others become its string arguments from index 0. The wait
// flag selects the result: the status itself, or a new running number on success and -1 on
// failure.
KelData KvWpRunMacro(KelData args) {
  const std::vector<std::string> words = KvSplitMacroCommand(strArg(args, 0));
  const bool wait = intArg(args, 1) != 0;
  // A missing or blank command must stop here, since words[0] is read below.
  if (words.empty()) return KvMakeIntData(wait ? KEL_NO_SUCH_FUNCTION : -1);
  KelData call = KvMakeArray(0);
  for (size_t i = 1; i < words.size(); ++i)
    call = KvAddDataToArray(call, int(i - 1), KvMakeStrData(int(words[i].size()), words[i].c_str()));
  const int status = KelbNewTask(words[0].c_str(), call);
  KvFreeData(call);
  if (wait) return KvMakeIntData(status);
  return KvMakeIntData(status == 0 ? ++gTasks : -1);
}
