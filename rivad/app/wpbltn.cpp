// The packages: each record names its package; the WpInstance handlers are the
// native functions of the instance package under their macro names, and the mode's
// start-up macros, which have no content of their own, are natives that do nothing.
#include "wpbltn.h"

#include <iterator>
#include <string>
#include <vector>

#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvtaskcall.h"
#include "wpcall.h"
#include "wpclip.h"
#include "wpkelabort.h"
#include "wpkelbds.h"
#include "wpevent.h"
#include "wpmain.h"
#include "wpmenu.h"
#include "wpnotice.h"
#include "wprulrx.h"
#include "wpstatus.h"

namespace {

int nothing(uintptr_t, const void*) {
  KelRetData = KV_NULL;
  return 0;
}

using Handler = int (*)(KelData);
int handler(uintptr_t args, const void* fn) { return reinterpret_cast<Handler>(const_cast<void*>(fn))(args); }
const void* fnOf(Handler h) { return reinterpret_cast<const void*>(h); }

const char* const kStartupNames[] = {"WP_INITIALIZE_DOC$", "WP_INSTALL_MACROS$", "ME_INITIALIZE_DOC$",
                                     "HTML_INITIALIZE_DOC$"};
const KelPackageMacro kStartupNatives[] = {
    {"WP_INITIALIZE_DOC$", nothing, nullptr},
    {"WP_INSTALL_MACROS$", nothing, nullptr},
    {"ME_INITIALIZE_DOC$", nothing, nullptr},
    {"HTML_INITIALIZE_DOC$", nothing, nullptr},
};

// The instance macros: the "@" form answers the handler's value, the "$" form is the
// same call whose value is dropped by its caller.
const char* const kInstanceNames[] = {
    "WPX_ASSIGN_INSTANCE$", "WPX_CREATE_INSTANCE$", "WPX_CREATE_INSTANCE@", "WPX_DESTROY_INSTANCE$",
    "WPX_DESTROY_INSTANCE@", "WPX_GET_INSTANCE$",   "WPX_LOAD_INSTANCE$",   "WPX_MEASURE_OBJECT$",
    "WPX_MEASURE_OBJECT@",  "WPX_READ_BUFFER$",     "WPX_READ_BUFFER@",     "WPX_READ_FILE$",
    "WPX_READ_FILE@",       "WPX_WRITE_BUFFER$",    "WPX_WRITE_BUFFER@",    "WPX_WRITE_FILE$",
    "WPX_WRITE_FILE@",
};
const KelPackageMacro kInstanceNatives[] = {
    {"WPX_ASSIGN_INSTANCE$", handler, fnOf(KelbAssignWpInstance)},
    {"WPX_CREATE_INSTANCE$", handler, fnOf(KelbCreateWpInstance)},
    {"WPX_CREATE_INSTANCE@", handler, fnOf(KelbCreateWpInstance)},
    {"WPX_DESTROY_INSTANCE$", handler, fnOf(KelbDestroyWpInstance)},
    {"WPX_DESTROY_INSTANCE@", handler, fnOf(KelbDestroyWpInstance)},
    {"WPX_GET_INSTANCE$", handler, fnOf(KelbGetWpInstance)},
    {"WPX_LOAD_INSTANCE$", handler, fnOf(KelbLoadWpInstance)},
    {"WPX_MEASURE_OBJECT$", handler, fnOf(KvfMeasureWpInsetObjectCoords)},
    {"WPX_MEASURE_OBJECT@", handler, fnOf(KvfMeasureWpInsetObjectCoords)},
    {"WPX_READ_BUFFER$", handler, fnOf(KelbReadWpInstanceBuffer)},
    {"WPX_READ_BUFFER@", handler, fnOf(KelbReadWpInstanceBuffer)},
    {"WPX_READ_FILE$", handler, fnOf(KelbReadWpInstanceFile)},
    {"WPX_READ_FILE@", handler, fnOf(KelbReadWpInstanceFile)},
    {"WPX_WRITE_BUFFER$", handler, fnOf(KelbWriteWpInstanceBuffer)},
    {"WPX_WRITE_BUFFER@", handler, fnOf(KelbWriteWpInstanceBuffer)},
    {"WPX_WRITE_FILE$", handler, fnOf(KelbWriteWpInstanceFile)},
    {"WPX_WRITE_FILE@", handler, fnOf(KelbWriteWpInstanceFile)},
};

// The status line's text, in the ruler's package, with the status record's layout.
const char* const kStatusNames[] = {
    "WP_STATUS_LINE@",
};
const KelPackageMacro kStatusNatives[] = {
    {"WP_STATUS_LINE@", WpKelStatusLine, nullptr},
};
const KelPackageFormat kStatusFormats[] = {
    {"WP_STATUS@", WpStatusFieldNames, WP_STATUS_WORDS},
};

KelModulePackage package(const char* name) { return KelModulePackage{name, nullptr, 0}; }

KelModulePackage withNatives(const char* name, const char* const* names, const KelPackageMacro* natives, int n) {
  KelModulePackage p{name, names, n};
  p.natives = natives;
  p.nativeCount = n;
  return p;
}

// The built-ins under their names, as natives of the package of their wrappers.
KelModulePackage builtinNames(const char* name) {
  int n = 0;
  const char* const* names = WpKelNameList(&n);
  const KelPackageMacro* natives = WpKelNameNatives(&n);
  return withNatives(name, names, natives, n);
}

// The ruler's macro functions and the status line's, native in the ruler's
// package, with the status record's layout.
KelModulePackage rulerPackage(const char* name) {
  WpJavaRulerEventHook = WpRulerRemoteDrag;
  static std::vector<const char*> names;
  static std::vector<KelPackageMacro> natives;
  if (names.empty()) {
    int n = 0;
    const char* const* rulerNames = WpRulerNativeNames(&n);
    names.assign(rulerNames, rulerNames + n);
    const KelPackageMacro* rulerNatives = WpRulerNatives(&n);
    natives.assign(rulerNatives, rulerNatives + n);
    names.insert(names.end(), std::begin(kStatusNames), std::end(kStatusNames));
    natives.insert(natives.end(), std::begin(kStatusNatives), std::end(kStatusNatives));
  }
  KelModulePackage p = withNatives(name, names.data(), natives.data(), int(names.size()));
  p.formats = kStatusFormats;
  p.formatCount = int(std::size(kStatusFormats));
  return p;
}

// The menus' own functions: the Undo and Redo labels, the view and zoom items.
KelModulePackage menuNatives(const char* name) {
  int n = 0;
  const char* const* names = WpMenuNativeNames(&n);
  return withNatives(name, names, WpMenuNatives(&n), n);
}

int gStartInd = 0;

}  // namespace

int WPKelInstall() {
  constexpr int kStartups = int(sizeof kStartupNatives / sizeof kStartupNatives[0]);
  constexpr int kInstances = int(sizeof kInstanceNatives / sizeof kInstanceNatives[0]);
  static const KelModulePackage wp_kel_packages[16] = {
      withNatives("wplib", kStartupNames, kStartupNatives, kStartups),
      builtinNames("wplib2"),
      menuNatives("wp_dlg"),
      package("wp_dlg2"),
      package("wp_dlg3"),
      package("wp_dlg4"),
      package("wpspell"),
      package("ewptable"),
      package("wpattrs"),
      rulerPackage("wprulere"),
      package("wpfinder"),
      package("wp_eqn"),
      package("ewpfield"),
      package("wphtml"),
      withNatives("wpxlib", kInstanceNames, kInstanceNatives, kInstances),
      package("wpfilters"),
  };
  return KelInstallModule(16, wp_kel_packages);
}

int WPKelMacroId(int n) {
  if (!gStartInd) gStartInd = KelGetModuleStartInd("wp_syms");
  return gStartInd + n;
}

void WpDebugger() {}

void WpTalkToKel(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  const int32_t code = KelReadIpc(1);
  switch (code) {
    case 2237:
      // The caller has its answer before the task goes.
      KelRet(0);
      WpExit(wp, 0);
    case 2269:
      KelRet(0);
      a.pasteOverwrite = false;
      WpPaste(wp);
      ++a.pastes;
      return;
    case 2286: {
      if (wp->viewOnly) KelStrAbort(19480, "WP_PASTE_OVERWRITE@", nullptr);
      a.pasteOverwrite = true;
      KelData strings = KelGetMsgData();
      std::string text;
      for (int i = 0; KvIsArray(strings) && i < KvArraySize(strings); ++i) {
        const char* s = KvStrPtrFromArray(strings, i);
        if (s && *s) {
          text += s;
          text.push_back('\0');
        }
      }
      text.push_back('\0');
      KvFreeData(strings);
      a.pasteText = std::move(text);
      WpPaste(wp);
      ++a.pastes;
      KelRet(0);
      return;
    }
    default:
      if (code >= 2000 && code <= 2523) return;  // only a remote client hears of these
      KelRetErr(4124);
  }
}
