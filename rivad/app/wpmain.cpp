// The task mains of the four editor modes, the instance's first set-up, the
// command line and the profile keys.
#include "wpmain.h"
#include "wpmarks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gdk/gdk.h>

#include "dscache.h"
#include "dscursor.h"
#include "dsgob.h"
#include "dsmain.h"
#include "dspicture.h"
#include "dsprint.h"
#include "dsremote.h"
#include "dswindow.h"
#include "fmmain.h"
#include "fmrefs.h"
#include "kvregistry.h"
#include "kvfontsetup.h"
#include "kvgrsvc.h"
#include "kvwindow.h"
#include "ofutil.h"
#include "wpnav.h"
#include "kvhostmain.h"
#include "kvjava.h"
#include "kvprompts.h"
#include "kvsched.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "kvusage.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpcreate.h"
#include "wpinset.h"
#include "kvtaskcall.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpnames.h"
#include "wpvars.h"
#include "xlt.h"

int WpScreenWidth = 1280, WpScreenHeight = 1024;

namespace {

// The application state of the instances, made on first use and freed with them.
void freeAppState(WPX* wp) {
  delete reinterpret_cast<WpAppState*>(wp->app);
  wp->app = nullptr;
}

char* heapCopy(WPX* wp, const char* text, char* old) {
  if (old) TaskFree(wp->task, old);
  const size_t n = std::strlen(text ? text : "");
  auto* copy = static_cast<char*>(TaskAlloc(wp->task, n + 1));
  std::memcpy(copy, text ? text : "", n + 1);
  return copy;
}

}  // namespace

int WpProfileNumber(int code) {
  if (int v = UPnumVal(code)) return v;
  const std::string key = std::to_string(code);
  const char* text = UPbyName(key.c_str());
  return text ? std::atoi(text) : 0;
}

namespace {

int profNum(int code) { return WpProfileNumber(code); }

const char* profText(int code) {
  if (const char* t = UPbyCode(code)) return t;
  const std::string key = std::to_string(code);
  return UPbyName(key.c_str());
}

// The stored window position and size of a profile entry: "x y w h" (any of ' ',
// ',' or ':' between); all -1 when absent.
void getProfileSizePos(int code, int* x, int* y, int* w, int* h) {
  *x = *y = *w = *h = -1;
  if (const char* t = profText(code)) {
    int v[4] = {-1, -1, -1, -1};
    int n = 0;
    for (const char* p = t; *p && n < 4;) {
      char* end;
      const long value = std::strtol(p, &end, 10);
      if (end == p) {
        ++p;
        continue;
      }
      v[n++] = int(value);
      p = end;
    }
    *x = v[0], *y = v[1], *w = v[2], *h = v[3];
  }
}

// Three decimal numbers r, g, b separated by ':' or ','; missing fields keep base.
void parseRgb(const char* text, int rgb[3]) {
  int field = 0;
  const char* p = text;
  while (field < 3) {
    char* end;
    const long v = std::strtol(p, &end, 10);
    if (end != p) rgb[field] = int(v);
    p = end;
    while (*p == ' ') ++p;
    if (*p != ':' && *p != ',') break;
    ++p;
    ++field;
  }
}

// Ends the task with status 1 and the text, which the host reports.
[[noreturn]] void wpTaskAbort(const char* text) {
  KvExitWithData(1, KvAddStrToArray(KvMakeArray(0), 0, text));
}

unsigned long rgbPixel(const int rgb[3]) {
  return (unsigned long)((std::clamp(rgb[0], 0, 255) << 16) | (std::clamp(rgb[1], 0, 255) << 8) | std::clamp(rgb[2], 0, 255));
}

}  // namespace

WpAppState& WpAppOf(WPX* wp) {
  if (!wp->app) {
    wp->app = new WpAppState;
    WpFreeAppHook = freeAppState;
  }
  return *wp->app;
}

WpModuleSettings& WpSettings() {
  static WpModuleSettings s;
  return s;
}

// ---- creation ------------------------------------------------------------------------

namespace {

WPX* initMode(int task, int isTask, WpStartInfo* info, int32_t mode) {
  WPX* wp = WpAllocGlobalStuct(task, 0);
  WpAppState& a = WpAppOf(wp);
  if (isTask) {
    wp->taskInstance = true;
    KvSetTaskWPXData(task, wp, [](void* d) { KvFreeWPX(static_cast<WPX*>(d)); },
                     [](void* d) { return WpGetWPInstancePid(static_cast<WPX*>(d)); });
  }
  a.taskMode = a.menuBarMode = a.windowType = mode;
  a.macroEditor = mode == WP_MODE_ME;
  a.eqnEditor = mode == WP_MODE_EQ;
  a.htmlEditor = mode == WP_MODE_HTML;
  a.imageText = mode == WP_MODE_EQ || mode == WP_MODE_HTML;
  wp->macroEditor = a.macroEditor;
  wp->eqnMode = a.eqnEditor;
  wp->htmlMode = a.htmlEditor ? 1 : 0;
  a.readInfo.file.macroMode = a.macroEditor;
  a.readInfo.htmlMode = a.htmlEditor;
  WpCommonInit(wp, info);
  return wp;
}

}  // namespace

WPX* WPinit(int task, int isTask, WpStartInfo* info) { return initMode(task, isTask, info, WP_MODE_WP); }
WPX* MEinit(int task, int isTask, WpStartInfo* info) { return initMode(task, isTask, info, WP_MODE_ME); }
WPX* EQinit(int task, int isTask, WpStartInfo* info) { return initMode(task, isTask, info, WP_MODE_EQ); }
WPX* HTMLinit(int task, int isTask, WpStartInfo* info) { return initMode(task, isTask, info, WP_MODE_HTML); }

void WpCommonInit(WPX* wp, WpStartInfo* info) {
  WpAppState& a = WpAppOf(wp);
  if (info) *info = WpStartInfo{};
  int x, y, w, h;
  const bool small = a.macroEditor || a.eqnEditor;
  getProfileSizePos(small ? 5367 : 5276, &x, &y, &w, &h);
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (w < 1) w = 9500;
  if (h < 1) h = a.macroEditor ? 9200 : a.eqnEditor ? 5000 : 11000;
  // The screen in mils at 75 pixels per inch: the height less 125 pixels.
  h = std::min(h, ((5 * WpScreenHeight - 625) * 8 + 2) / 3);
  w = std::min(w, (WpScreenWidth * 40 + 2) / 3);
  EdInitPooledAttrs(wp);
  a.showPictures = true;
  a.readState = 0;
  WpWpProfiles(wp);
  WpModuleSettings& s = WpSettings();
  const int grey[3] = {127, 127, 127};
  if (!s.boundaryColorName && !s.boundaryPixelSet) s.boundaryPixel = rgbPixel(grey);
  if (!s.cellBoundaryColorName && !s.cellBoundaryPixelSet) s.cellBoundaryPixel = rgbPixel(grey);
  if (info) {
    info->x = x;
    info->y = y;
    info->width = w;
    info->height = h;
  }
}

void WpWpProfiles(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  WpModuleSettings& s = WpSettings();
  auto num = [](const char* key, bool* present) {
    const char* t = UPbyName(key);
    if (present) *present = t != nullptr;
    return t ? int(std::strtol(t, nullptr, 10)) : 0;
  };
  bool present;
  a.wrapFlags = (num("wpWrapTabs", nullptr) ? 1u : 0u) | (num("wpWrapSpaces", nullptr) ? 2u : 0u);
  const int sync = num("wpDebugXSynchronize", &present);
  if (present) a.debugFlags = (a.debugFlags & ~4u) | ((sync & 1) ? 4u : 0u);
  const int fast = num("wpFast", nullptr);
  // A remote client is sent each typed line as it is laid out again.
  s.incrementalQuickFormat = s.incrementalQuickBackgroundFormat = fast != 0 || wp->remoteClient;
  s.incrementalBackgroundFormat = fast > 1;
  int cache = num("wpDsCacheSize", &present);
  if (!present) cache = 4;
  else if (cache < 0) cache = -1;
  else if (cache <= 3) cache = 4;
  else if (cache > 1000) cache = 1000;
  s.cacheSize = cache;
  const int timeout = num("wpInterKeystrokeTimeoutInterval", &present);
  s.quickBackgroundTimeout = int16_t(present ? timeout : 75);
  int overlap = num("wpRequiredYOverlap", &present);
  if (!present) overlap = 1;
  else if (overlap < 1) overlap = 3;
  else if (overlap > 20) overlap = 20;
  s.requiredGobYOverlap = overlap;
  a.postTabJustification = num("wpPostTabJustification", nullptr) != 0;
  // The colour names are stored once for the module and kept for the process: not in
  // a task's heap, which goes with its task while other tasks still read them.
  auto keepName = [](const char* key, const char** slot) {
    if (*slot) return;
    if (const char* t = UPbyName(key)) {
      static auto* kept = new std::deque<std::string>;  // its strings never move
      kept->emplace_back(t);
      *slot = kept->back().c_str();
    }
  };
  keepName("wpBoundaryColorName", &s.boundaryColorName);
  keepName("wpCellBoundaryColorName", &s.cellBoundaryColorName);
  int rgb[3] = {0, 0, 0};
  if (const char* t = UPbyName("wpBoundaryColorPixel")) {
    parseRgb(t, rgb);
    s.boundaryPixel = rgbPixel(rgb);
    s.boundaryPixelSet = true;
  }
  if (const char* t = UPbyName("wpCellBoundaryColorPixel")) {
    int cell[3] = {rgb[0], rgb[1], rgb[2]};
    parseRgb(t, cell);
    s.cellBoundaryPixel = rgbPixel(cell);
    s.cellBoundaryPixelSet = true;
  }
}

void WpSetHyphenation(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  if (wp->numBeads < 2) {
    a.hyphenationMode = 3;
    return;
  }
  const int method = WpClassOf(wp, 1) == ED_DOCUMENT_START ? WpBead<EdDocumentStartBead>(wp, 1)->hyphMethod : 0;
  switch (method) {
    case 0: a.hyphenationMode = 2; break;
    case 2: a.hyphenationMode = 0; break;
    case 3: a.hyphenationMode = 1; break;
    case 4: {
      // The reader keeps no document language: the entry of language 0 decides.
      const int byLanguage = profNum(5330);
      a.hyphenationMode = byLanguage == 0 ? 0 : byLanguage == 1 ? 2 : byLanguage == 2 ? 1 : 3;
      break;
    }
    default: a.hyphenationMode = 3;
  }
}

void WpRereadPrefs(WPX* wp, int apply) {
  WpAppState& a = WpAppOf(wp);
  DsDisplay* d = DsState(wp);
  a.pointerSensitivity = profNum(7355);
  if (a.pointerSensitivity < 1) a.pointerSensitivity = 5;
  a.dragDistance = profNum(7356);
  if (a.dragDistance < 1) a.dragDistance = 3;
  // The options whose change the view must show.
  bool noted = false;
  auto note = [&](auto* field, auto value) {
    if (*field != value) noted = true;
    *field = value;
  };
  const bool plainWp = a.taskMode == WP_MODE_WP && !a.helpMode;
  if (plainWp || a.taskMode == WP_MODE_EQ) note(&d->pageBoundaries, profNum(7345) != 0);
  if (a.taskMode == WP_MODE_ME) note(&d->pageBoundaries, profNum(7353) != 0);
  if (plainWp) {
    note(&d->frameBoundaries, profNum(7343) != 0);
    note(&a.displayOptionWord, profNum(7401));
  }
  if (a.taskMode == WP_MODE_WP) {
    wp->smartTyping = uint8_t((profNum(7399) ? 1 : 0) | (profNum(7400) ? 2 : 0));
    KelData allow = WpGetDocVar(wp, "AllowEditFormParas@");
    if (allow == KV_NULL) wp->formMode = wp->formMode && !profNum(5241);
    WpFreeDocVar(wp, allow);
  }
  a.autosaveSeconds = profNum(5270) * 60;
  a.linkPollSeconds = profNum(7359);
  if (a.linkPollSeconds == 0) a.linkPollSeconds = 300;
  const int before = a.hyphenationMode;
  WpSetHyphenation(wp);
  const bool hyphenation = a.hyphenationMode != before;
  if (!apply) return;
  if (wp->remoteClient && (hyphenation || noted)) KvJavaNotifier(wp, 613, WpPackageViewPrefsForJava(wp));
  if (hyphenation) {
    if (wp->numBeads > 1) FmBeadsChanged(wp, 1, wp->numBeads - 1);
  } else if (noted) {
    DsRedrawScreen(wp);
  }
}

// ---- the command line ------------------------------------------------------------------

const char* getStringArg(int skip, int argc, char** argv, int* i) {
  const char* arg = argv[*i];
  if (std::strlen(arg) > size_t(skip)) return arg + skip;
  if (*i + 1 >= argc) {
    ++*i;
    return nullptr;
  }
  if (argv[*i + 1][0] == '-') return nullptr;
  return argv[++*i];
}

void WpReadCommandLine(WPX* wp, int argc, char** argv, WpStartInfo* info) {
  WpAppState& a = WpAppOf(wp);
  info->tryLock = 0;
  a.helpMode = false;
  bool readFromFile = false;
  auto name = [&](int* i) {
    const char* s = getStringArg(2, argc, argv, i);
    return s ? s : "";
  };
  auto setPath = [&](const char* path) {
    a.path = path;
    a.readInfo.file.filePath = path;
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg || arg[0] == 0 || arg[1] == 0) continue;
    switch (arg[1]) {
      case 'A':
        a.batch = true;
        info->conversion = 2;
        info->conversionTarget = heapCopy(wp, name(&i), info->conversionTarget);
        break;
      case 'B': a.batch = true; break;
      case 'c':
        a.readFromFile = false;
        setPath(name(&i));
        break;
      case 'v':
        a.readFromFile = true;
        setPath(name(&i));
        break;
      case 'D': a.trueName = name(&i); break;
      case 'd': WpSetParentDocName(wp, name(&i)); break;
      case 'F': wpTaskAbort(XLT("Illegal option -F. Use -P instead."));
      case 'i': wpTaskAbort(XLT("Illegal option -i. Use -P instead."));
      case 'H':
        a.helpMode = true;
        a.helpModeCursor = false;
        a.windowType = 50;
        info->x = info->y = 0;
        break;
      case 'h':
        info->height = std::atoi(arg + 2);
        info->sizeGiven = 1;
        break;
      case 'w':
        info->width = std::atoi(arg + 2);
        info->sizeGiven = 1;
        break;
      case 'I': a.windowType = std::atoi(arg + 2); break;
      case 'W':
        if (int n = std::atoi(arg + 2)) a.menuBarMode = n;
        break;
      case 'L':
        WpSetDocAsChildLink(wp, name(&i));
        readFromFile = true;
        break;
      case 'O':
        WpSetDocAsChildObject(wp, name(&i));
        readFromFile = true;
        break;
      case 'p': WpSetParentName(wp, name(&i)); break;
      case 'q':
        a.batch = true;
        info->conversion = 1;
        info->conversionTarget = heapCopy(wp, name(&i), info->conversionTarget);
        break;
      case 'r':
        if (arg[2] == 'x')
          info->tryLock = 1;
        else
          info->readOnly = 1;
        break;
      case 'M': a.startMacro = name(&i); break;
      case 'T':
        if (i + 1 < argc) a.title = argv[++i];
        break;
      case 't':
        if (i + 1 < argc) a.iconTitle = argv[++i];
        break;
      case 'l': {
        a.batch = true;
        info->linksRequest = 1;
        for (++i; i < argc; ++i) {
          const char* sub = argv[i];
          auto handleArg = [&](int request) {
            info->linksRequest = request;
            if (i + 1 < argc) {
              char* end;
              const long long n = std::strtoll(argv[++i], &end, 10);
              a.linksHandle = *end ? -1 : intptr_t(n);
            }
          };
          if (std::strcmp(sub, "-hasLinks") == 0) handleArg(2);
          else if (std::strcmp(sub, "-getLinks") == 0) handleArg(3);
          else if (std::strcmp(sub, "-changeLinks") == 0) handleArg(4);
          else if (std::strcmp(sub, "-localizeLinks") == 0) handleArg(5);
          else if (std::strncmp(sub, "-saveFile", 9) == 0) {
            const char* s = getStringArg(9, argc, argv, &i);
            a.linksSaveFile = s ? s : "";
          }
        }
        break;
      }
      case 'P': {
        auto* r = new WpPrintRequest;
        r->all = 1;
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        for (++i; i < argc; ++i) {
          const char* sub = argv[i];
          auto attached = [&](int letters) -> std::string {
            const char* s = getStringArg(letters, argc, argv, &i);
            return s ? s : "";
          };
          if (std::strcmp(sub, "-printer") == 0) {
            if (const char* s = next()) r->printer = s;
          } else if (std::strncmp(sub, "-file", 5) == 0) {
            r->outputFile = attached(5);
          } else if (std::strncmp(sub, "-merge", 6) == 0) {
            r->mergeSource = attached(6);
          } else if (std::strncmp(sub, "-setup", 6) == 0) {
            r->setupName = attached(6);
          } else {
            static const char* const kNumbers[] = {"-copies", "-banner", "-color", "-change", "-all", "-first", "-last"};
            int32_t* const words[] = {&r->copies, &r->banner, &r->color, &r->change, &r->all, &r->firstPage, &r->lastPage};
            for (int k = 0; k < 7; ++k)
              if (std::strcmp(sub, kNumbers[k]) == 0) {
                if (const char* s = next()) *words[k] = std::atoi(s);
                // A page range given without -all prints that range.
                if (k >= 5) r->all = 0;
              }
          }
        }
        if (info->printRequest) WpCleanAndFreePrintInfo(wp, info->printRequest);
        info->printRequest = r;
        readFromFile = true;
        a.batch = true;
        wp->printing = true;
        info->printJob = 1;
        break;
      }
      default:
        if (arg[0] == '-') KvUnknownOptionIgnored(arg);
        break;
    }
  }
  if (readFromFile) a.readFromFile = true;
}

void WpCleanAndFreePrintInfo(WPX*, WpPrintRequest* request) { delete request; }

// ---- the task mains --------------------------------------------------------------------

namespace {

using CreateMain = int (*)(WPX** wp, WpStartInfo* info);

[[noreturn]] void runTask(CreateMain create, int argc, char** argv);

// A broken invariant of the document ends the task's operation, which here is the
// task itself: it ends with the assertion's text instead of leaving its stack.
// A task that will show a window opens the display first, so that its window is
// limited to the screen it goes on.
void openDisplayFor(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && argv[i][0] == '-' && std::strchr("BlPqA", argv[i][1]) && argv[i][1]) return;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  KvStartFontConfiguration();
  if (!KvDisplayOpen()) return;
  // The screen's colours and fonts for the font layer.
  KvHostFontSetup();
  WpScreenWidth = gdk_screen_width();
  WpScreenHeight = gdk_screen_height();
}

[[noreturn]] void taskMain(CreateMain create, int argc, char** argv) {
  openDisplayFor(argc, argv);
  try {
    runTask(create, argc, argv);
  } catch (const WpAssertion& e) {
    // A task with a window tells its user in an alert before it ends: the window
    // would go with the reason on standard error only. A task without one (serving
    // macro calls) has nobody to answer an alert.
    WPX* wp = nullptr;
    if (KvDisplayIsOpen() && extractWPXFromDataPtr(KV_NULL, &wp) == 0 && wp && wp->display && wp->display->ownDisplay) {
      const std::string told = WpAppOf(wp).path + ": " + XLT("The word processor cannot go on with the document and ends.") +
                               " (" + e.what() + ")";
      KvShowMessageAndWait(told.c_str());
    }
    KvExitWithData(4135, KvAddStrToArray(KvMakeArray(0), 0, e.what()));
  }
}

void runTask(CreateMain create, int argc, char** argv) {
  WpStartInfo info{};
  WPX* wp = nullptr;
  if (int status = create(&wp, &info)) THIMexit(status);
  KvMakeMeTopLevelTask(1);
  WpReadCommandLine(wp, argc, argv, &info);
  WpInitAll(wp, &info);
  WpAppState& a = WpAppOf(wp);
  if (info.printJob) {
    int status = WpRefuseBatchOutput(wp, info.printRequest->outputFile.c_str());
    if (status == 0 && (status = WpPrint(wp, info.printRequest)) != 0) {
      a.pendingMessage = DsPrintMessage(wp);
      a.pendingArg = DsPrintMessageArg(wp);
    }
    WpCleanAndFreePrintInfo(wp, info.printRequest);
    info.printRequest = nullptr;
    WpExit(wp, status);
  }
  if (a.taskMode == WP_MODE_WP) {
    if (info.linksRequest) WpExit(wp, WpProcessLinksServices(wp, &info));
    if (info.conversion) WpExit(wp, WpProcessStartConversion(wp, &info));
  } else if (info.linksRequest) {
    WpExit(wp, 0);
  } else if (info.conversion) {
    // Only the word processor converts; the other modes would end with nothing
    // written, so they say so.
    a.pendingMessage = XLT("Conversions run in the word processor's task (WPthimble)");
    WpExit(wp, 4135);
  }
  // A task the host serves macro calls in (kvhost call), or one with no window to
  // show, hands the host its idle moment once and ends.
  const KvTaskIdleHook serving = KvSetTaskIdleHook(nullptr);
  KvSetTaskIdleHook(serving);
  const bool windowless = serving || a.batch || !WpRunWindowLoop || !WpShowTaskWindow(wp, &info);
  KelRunStartMacro(a.startMacro.c_str());
  if (windowless) {
    KvTaskIdle(THIMpid());
    if (WpServeQueuedMessages) WpServeQueuedMessages(wp);
    WpExit(wp, 0);
  }
  WpRunWindowLoop(wp);
  WpExit(wp, 0);   // the loop never returns
}

}  // namespace

namespace {
// What the display asks of the application: the revision of the file read, whether
// a controller drives the task, and whether the document was opened read-only.
const bool kDisplayAsks = (DsDocumentRevisionHook = [](WPX* wp) { return WpAppOf(wp).readInfo.fileVersion; },
                           DsTaskControlledHook = [] { return RuveIsControled() != 0; },
                           DsReadOnlyHook = [](WPX* wp) { return wp->app && wp->app->readOnly; }, true);
}  // namespace

void (*WpRunWindowLoop)(WPX* wp) = nullptr;
void (*WpServeQueuedMessages)(WPX* wp) = nullptr;
void (*WpReplayKeystrokes)(WPX* wp, const char* text) = nullptr;

int WpShowTaskWindow(WPX* wp, WpStartInfo* info) {
  if (!KvDisplayIsOpen()) return 0;
  WpAppState& a = WpAppOf(wp);
  // The title given (-T), else the document's path.
  DsState(wp)->title = a.title.empty() ? a.path.c_str() : a.title.c_str();
  DsInit(wp, info->x, info->y, info->width, info->height);
  if (!wp->display || !wp->display->ownDisplay) return 0;
  // The path shown takes the document's state ("(ASCII) " for a plain-text document
  // and the like), as every later title does; a title given stays as it is.
  if (a.title.empty()) WpKelDoIt(wp, 2497, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
  // The work area is a window of the server's own, so that the window's picture and
  // the pointer's place are the work area's.
  if (wp->display->xWindow) gdk_window_ensure_native(wp->display->xWindow);
  // The layout is made again with the window's desk between the pages: the pages
  // the window shows first now, the others in the loop's background work.
  // They go to the page cache undrawn: the whole window is drawn once below.
  GdkWindow* shown = wp->display->xWindow;
  wp->display->xWindow = nullptr;
  FmInit(wp);
  WpProcessAllActionItems(wp);
  if (FmFormatToPageN(wp, 1)) wp->layoutChanged = true;
  wp->display->xWindow = shown;
  WpSetUnaryCursor(wp, WpNextVisibleBead(wp, wp->flowStart), 0, true);
  // The frame's first exposures wait in the queue: the whole window drawn now covers
  // them, so the loop does not draw it all again.
  KvDropCoveredExposes(wp->task, wp->display->tmWindow, wp->display->winWidth, wp->display->winHeight);
  DsRedrawScreen(wp);
  // The cursor goes with the window's first picture rather than after the loop's
  // first background work, which then finds it drawn where the selection is.
  DsDrawCursor(wp);
  WpAppOf(wp).loop.drawnStart = wp->selStart;
  WpAppOf(wp).loop.drawnEnd = wp->selEnd;
  KvSyncDisplay();
  return 1;
}

void WPthimble(int argc, char** argv) { taskMain(WPCreateMainWPX, argc, argv); }
void MEthimble(int argc, char** argv) { taskMain(MECreateMainWPX, argc, argv); }
void EQthimble(int argc, char** argv) { taskMain(EQCreateMainWPX, argc, argv); }
void HTMLthimble(int argc, char** argv) { taskMain(HTMLCreateMainWPX, argc, argv); }
