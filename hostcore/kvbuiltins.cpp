// The table of the host's macro built-ins and the call entry. Value errors raised
// inside a built-in are caught through a KvErrorCatcher, macro errors as
// KelMacroError; both end the call, never the process.
#include "kvbuiltins.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "kelbdata.h"
#include "kelbdebug.h"
#include "kvfileinfo.h"
#include "kvhostsvc.h"
#include "kvlinkmacros.h"
#include "kvrunprog.h"

namespace {

// Sorted by name (byte order); a test walks the table to keep it so.
constexpr KelBuiltin kBuiltins[] = {
    {"GE_UNSUPPORTED_MACRO@", KvUnsupportedMacro},
    {"KV_APP_ID_FROM_TYPE$", KvAppIdFromType},
    {"KV_APP_NAME_FROM_TYPE$", KvAppNameFromType},
    {"KV_APP_TYPE_FROM_DOC_TYPE@", KvAppTypeFromDocType},
    {"KV_APP_TYPE_FROM_ID$", KvAppTypeFromId},
    {"KV_APP_TYPE_FROM_NAME$", KvAppTypeFromName},
    {"KelbArraySize", KelbArraySize},
    {"KelbBinarySize", KelbBinarySize},
    {"KelbDebugFuncs", KelbDebugFuncs},
    {"KelbIsArray", KelbIsArray},
    {"KelbIsBinary", KelbIsBinary},
    {"KelbIsEntry", KelbIsEntry},
    {"KelbIsNull", KelbIsNull},
    {"KelbIsNumber", KelbIsNumber},
    {"KelbIsObject", KelbIsObject},
    {"KelbIsString", KelbIsString},
    {"KelbReadAppFile", KelbReadAppFile},
    {"KelbReadDataFile", KelbReadDataFile},
    {"KelbReadFile", KelbReadFile},
    {"KelbWriteAppFile", KelbWriteAppFile},
    {"KelbWriteDataFile", KelbWriteDataFile},
    {"KvfReadKelFile", KvfReadKelFile},
    {"OPEN_DOC@", KvOpenDoc},
    {"READ_VERSION_CHECK$", KvReadVersionCheck},
    {"RECOGNIZE_FILE_INFO@", KvRecognizeFileInfo},
    {"RUN_PROGRAM@", KelbRunProgram},
    {"URL_TO_PATHNAME@", KvUrlToPathname},
    {"WP_RUN_MACRO$", KvWpRunMacro},
    {"WWW_FETCH_URL@", KvWwwFetchUrl},
    {"new_inset_filename@", KvNewInsetFilename},
};

bool NameLess(const KelBuiltin& b, std::string_view name) { return std::string_view(b.name) < name; }

}  // namespace

std::span<const KelBuiltin> KelBuiltinTable() { return kBuiltins; }

namespace {
std::map<std::string, const KelBuiltin*, std::less<>>& registered() {
  static auto* table = new std::map<std::string, const KelBuiltin*, std::less<>>;
  return *table;
}
}  // namespace

const KelBuiltin* KelFindBuiltin(std::string_view name) {
  auto it = std::lower_bound(std::begin(kBuiltins), std::end(kBuiltins), name, NameLess);
  if (it != std::end(kBuiltins) && it->name == name) return it;
  auto found = registered().find(name);
  return found == registered().end() ? nullptr : found->second;
}

void KelRegisterBuiltins(std::span<const KelBuiltin> builtins) {
  for (const KelBuiltin& b : builtins) registered()[b.name] = &b;
}

bool KelCallBuiltin(const KelBuiltin& builtin, KelData args, KelData* result, KelCallError* error) {
  *result = KV_NULL;
  try {
    KvErrorCatcher catcher;
    *result = builtin.fn(args);
    return true;
  } catch (const KelMacroError& e) {
    *error = {e.code, e.text, e.path};
  } catch (const KvException& e) {
    *error = {e.code, e.message, e.source};
  }
  return false;
}
