// The packages: each record names its package and lists the functions it defines
// natively. The built-ins' names go to the package whose commands they serve by
// their prefix and stay in the bead and document package otherwise; the WpInstance
// handlers are natives of the instance package under their macro names (the HTML
// document object is the same instance), the filters natives of the filter
// package, and the mode's start-up macros, which have no content of their own, are
// natives that do nothing. The diagnostic built-ins live here beside the debugger's
// entry.
#include "wpbltn.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "kvwpinsets.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvtaskcall.h"
#include "wpcall.h"
#include "wpclip.h"
#include "wpkelabort.h"
#include "wpkelbds.h"
#include "wpkelfilt.h"
#include "wpgeexp.h"
#include "kvregistry.h"
#include "xlt.h"
#include "wpmain.h"
#include "wpmenu.h"
#include "wpfield.h"
#include "wpmarks.h"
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

const KelPackageMacro kStartupNatives[] = {
    {"WP_INITIALIZE_DOC$", nothing, nullptr},
    {"WP_INSTALL_MACROS$", nothing, nullptr},
    {"ME_INITIALIZE_DOC$", nothing, nullptr},
    {"HTML_INITIALIZE_DOC$", nothing, nullptr},
};

// The instance macros: the "@" form answers the handler's value, the "$" form is the
// same call whose value is dropped by its caller.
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
const KelPackageMacro kStatusNatives[] = {
    {"WP_STATUS_LINE@", WpKelStatusLine, nullptr},
};
const KelPackageFormat kStatusFormats[] = {
    {"WP_STATUS@", WpStatusFieldNames, WP_STATUS_WORDS},
};

KelModulePackage withNatives(const char* name, const char* const* names, const KelPackageMacro* natives, int n) {
  KelModulePackage p{name, names, n};
  p.natives = natives;
  p.nativeCount = n;
  return p;
}

// The package of a built-in's name, by the prefix of the commands each package
// serves; the rest stay with the bead, cell and document access of wplib2.
struct Prefix {
  const char* prefix;
  const char* package;
};
const Prefix kPrefixes[] = {
    {"ME_DEBUG_", "wplib"},     {"WP_EQN_", "wplib2"},       {"WP_TEXT_", "wp_dlg"},
    {"BEAD_INFO_", "wp_dlg"},   {"WP_LINK_", "wp_dlg4"},     {"EQ_MENU_COMBO_", "wp_eqn"},
};
const char* packageOfName(const char* name) {
  for (const Prefix& p : kPrefixes)
    if (std::strncmp(name, p.prefix, std::strlen(p.prefix)) == 0) return p.package;
  return "wplib2";
}

// WP_CALL$: [task uid, code, a1, ..., a5] on the Dedir task of that uid.
int wpCall(uintptr_t args, const void*) { return KelbWpCall(args); }

// The HTML document object is a Dedir instance: its instance functions are the
// instance package's and its writes go through the HTML export program. Reading HTML
// needs the HTML import program, which the suite does not carry, and copying an
// instance has no behaviour of its own.
int noHtmlFilter(uintptr_t, const void* name) {
  KelStrAbort(KEL_NO_SUCH_FUNCTION, XLT("Conversion program not available"), static_cast<const char*>(name));
}
const KelPackageMacro kHtmlxNatives[] = {
    {"HTMLX_CREATE_INSTANCE@", handler, fnOf(KelbCreateWpInstance)},
    {"HTMLX_DESTROY_INSTANCE@", handler, fnOf(KelbDestroyWpInstance)},
    {"HTMLX_ASSIGN_INSTANCE@", handler, fnOf(KelbAssignWpInstance)},
    {"HTMLX_COPY_INSTANCE@", noHtmlFilter, "HTMLX_COPY_INSTANCE@"},
    {"HTMLX_GET_INSTANCE@", handler, fnOf(KelbGetWpInstance)},
    {"HTMLX_LOAD_INSTANCE@", handler, fnOf(KelbLoadWpInstance)},
    {"HTMLX_READ_BUFFER@", noHtmlFilter, "html2wp"},
    {"HTMLX_READ_FILE@", noHtmlFilter, "html2wp"},
};

// The editors of insets: the module's inset commands start "WP_INSTANCE_APP$" [file,
// application type, parent, title, flag] or "WP_FOREIGN_INSTANCE_APP$" [file,
// document type, conversion, parent, title] as a task of their own, and these hand
// the file to the starter of the application type that the host's modules register.
// A host without that editor answers no such function, so the inset's opening
// reports that it could not be started.
const char* starterOf(int appType) {
  switch (appType) {
    case 1: return "WP_START_INSET@";
    case 2: return "GR_START_INSET@";
    case 3: return "SS_START_INSET@";
    case 4: return "ME_START_INSET@";
    case 5: return "AUDIO_START_INSET@";
    case 6: return "EQN_START_INSET@";
    case 7: return "DBASE_START_INSET@";
    case 9: return "HTML_START_INSET@";
    default: return nullptr;
  }
}
int startEditor(const char* starter, uintptr_t args, int from) {
  if (!starter || !KelRegistryHas(starter))
    KelStrAbort(KEL_NO_SUCH_FUNCTION, XLT("No editor for this inset"), starter ? starter : "");
  KelData call = KvMakeArray(0);
  for (int i = 0; KvIsArray(args) && i < KvArraySize(args); ++i)
    if (i != from) call = KvAddDataToArray(call, KvArraySize(call), KvCopyData(KvArrayElement(args, i)));
  uintptr_t result = 0;
  const int status = KelCallByNameKelArgArray(starter, &result, call);
  KvFreeData(call);
  if (status) KelStrAbort(status, "", starter);
  KelRetData = result ? result : KV_NULL;
  return 0;
}
int instanceApp(uintptr_t args, const void*) {
  const char* type = KvIsArray(args) && KvArraySize(args) > 1 ? KvStrPtrFromArray(args, 1) : nullptr;
  return startEditor(starterOf(type ? std::atoi(type) : 0), args, 1);
}
int foreignInstanceApp(uintptr_t args, const void*) { return startEditor("WP_START_FOREIGN_INSET@", args, -1); }
const KelPackageMacro kEditorStarts[] = {
    {"WP_INSTANCE_APP$", instanceApp, nullptr},
    {"WP_FOREIGN_INSTANCE_APP$", foreignInstanceApp, nullptr},
};

// Obsolete entry points answer their texts.
int obsolete(uintptr_t, const void* text) { KelStrAbort(4135, XLT(static_cast<const char*>(text)), ""); }
const KelPackageMacro kObsolete[] = {
    {"WP_GOTO_BEGINNING_OF_DOC@", obsolete, "Obsolete; use WP_GOTO_BEGINNING@"},
    {"WP_STYLE_DLG@", obsolete, "WP_STYLE_DLG@ is obsolete. Use WP_STYLES_DLG@ instead."},
    {"WP_OLD_MACRO@", obsolete, "Obsolete 2.1 macro (not supported)"},
};

// One package's names and natives, kept for the life of the process.
struct Rows {
  std::vector<const char*> names;
  std::vector<KelPackageMacro> natives;
  const KelPackageFormat* formats = nullptr;
  int formatCount = 0;
  void add(const KelPackageMacro* rows, int n) {
    for (int i = 0; i < n; ++i) {
      names.push_back(rows[i].name);
      natives.push_back(rows[i]);
    }
  }
  KelModulePackage package(const char* name) const {
    KelModulePackage p = withNatives(name, names.data(), natives.data(), int(natives.size()));
    p.formats = formats;
    p.formatCount = formatCount;
    return p;
  }
};

const char* const kPackageNames[16] = {"wplib",   "wplib2",   "wp_dlg",   "wp_dlg2", "wp_dlg3",   "wp_dlg4",
                                       "wpspell", "ewptable", "wpattrs",  "wprulere", "wpfinder", "wp_eqn",
                                       "ewpfield", "wphtml",  "wpxlib",   "wpfilters"};

int indexOf(const char* package) {
  for (int i = 0; i < 16; ++i)
    if (std::strcmp(kPackageNames[i], package) == 0) return i;
  return 1;
}

int gStartInd = 0;

}  // namespace

int WPKelInstall() {
  static Rows rows[16];
  static bool built = false;
  if (!built) {
    built = true;
    rows[0].add(kStartupNatives, int(sizeof kStartupNatives / sizeof kStartupNatives[0]));
    int n = 0;
    const KelPackageMacro* names = WpKelNameNatives(&n);
    for (int i = 0; i < n; ++i) rows[indexOf(packageOfName(names[i].name))].add(&names[i], 1);
    static const KelPackageMacro call[] = {{"WP_CALL$", wpCall, nullptr}};
    rows[1].add(call, 1);
    rows[0].add(kObsolete, int(sizeof kObsolete / sizeof kObsolete[0]));
    rows[0].add(kEditorStarts, int(std::size(kEditorStarts)));
    const KelPackageMacro* menu = WpMenuNatives(&n);
    rows[2].add(menu, n);
    WpJavaRulerEventHook = WpRulerRemoteDrag;
    // The module evaluates fields itself: saves and the idle pass bring out-of-date
    // fields up to date through it. Programs without the module have no evaluator.
    EdEvaluateFieldHook = EdEvaluateField;
    // The document's pictures are made, measured and painted by their editors.
    KvWPRegisterInsetMacros();
    const KelPackageMacro* ruler = WpRulerNatives(&n);
    rows[9].add(ruler, n);
    // The status line's text, with the status record's layout.
    rows[9].add(kStatusNatives, int(std::size(kStatusNatives)));
    rows[9].formats = kStatusFormats;
    rows[9].formatCount = int(std::size(kStatusFormats));
    rows[14].add(kInstanceNatives, int(sizeof kInstanceNatives / sizeof kInstanceNatives[0]));
    rows[14].add(kHtmlxNatives, int(sizeof kHtmlxNatives / sizeof kHtmlxNatives[0]));
    const KelPackageMacro* htmlWrites = WpHtmlxWriteNatives(&n);
    rows[14].add(htmlWrites, n);
    const KelPackageMacro* filters = WpFilterNatives(&n);
    rows[15].add(filters, n);
  }
  KelModulePackage packages[16];
  for (int i = 0; i < 16; ++i) packages[i] = rows[i].package(kPackageNames[i]);
  return KelInstallModule(16, packages);
}

int WPKelMacroId(int n) {
  if (!gStartInd) gStartInd = KelGetModuleStartInd("wp_syms");
  return gStartInd + n;
}

void WpDebugger() {}

// ---- diagnostic built-ins ------------------------------------------------------------------

namespace {

void logTime() {
  const std::time_t now = std::time(nullptr);
  char stamp[64];
  std::tm tm {};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
  KvLogger("time %s", stamp);
}

KelData logText(WPX*, int, const KelData* a) {
  if (!KvIsNullWord(a[0])) KvLogger("%s", KvStrPtrFromDataPtr(a[0]));
  logTime();
  return KV_NULL;
}

KelData debugger(WPX*, int, const KelData*) {
  WpDebugger();
  return KV_NULL;
}

// A timing aid: copies a megabyte a hundred times and logs how long it took.
KelData memcpyTest(WPX*, int, const KelData*) {
  std::vector<char> from(1 << 20, 'x'), to(1 << 20);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) {
    from[size_t(i)] = char(i);
    std::memcpy(to.data(), from.data(), from.size());
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  KvLogger("memcpy 100 MB: %lld us (%d)", static_cast<long long>(us.count()), int(to[99]));
  return KV_NULL;
}

// The formatted document as a graphics document: to the path of the host setting
// "wpGraphicsDumpFile" when set, else to a new temporary file of its own, never to
// a shared fixed name. Prints the path and the status.
KelData graphicsDump(WPX* wp, int, const KelData*) {
  std::string path = KelGetSysVar("wpGraphicsDumpFile");
  if (path.empty()) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/wpdumpXXXXXX.gr";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemps(buf.data(), 3);
    if (fd < 0) WpKelAbort(4135, pattern.c_str(), std::strerror(errno));
    close(fd);
    path = buf.data();
  }
  const int status = writeWpAsGraphicsFile(wp, path.c_str());
  std::printf("%s %d\n", path.c_str(), status);
  std::fflush(stdout);
  return KV_NULL;
}

KelData aborter(WPX*, int, const KelData*) { WpKelAbort(4135, nullptr, XLT("aborter")); }

}  // namespace

WpKelHandler WpKelDiagHandler(int code) {
  switch (code) {
    case 2282: return logText;
    case 2294: return debugger;
    case 2295: return memcpyTest;
    case 2298: return graphicsDump;
    case 2357: return aborter;
    default: return nullptr;
  }
}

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
      if (code >= 2000 && code <= 2523) {
        // Only a remote client sends these; the request takes its data over.
        KelData data = KelGetMsgData();
        if (!wp->remoteClient || !WpRemoteRequestHook || !WpRemoteRequestHook(wp, code, data)) KvFreeData(data);
        return;
      }
      KelRetErr(4124);
  }
}
