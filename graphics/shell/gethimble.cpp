// The task main of the graphics editor and its exit. Without a window (option -n)
// the task reads its document and ends; a document that cannot be read opens no
// window and ends the task with the read's message number.
#include "gethimble.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gefile.h"
#include "geframe.h"
#include "geloop.h"
#include "gemenu.h"
#include "gesel.h"
#include "geshell.h"
#include "gejava.h"
#include "gepalette.h"
#include "kvjava.h"
#include "kvrasterfile.h"
#include "kvtasks.h"
#include "geopen.h"
#include "geview.h"
#include "geviewport.h"
#include "grgfx.h"
#include "pxstate.h"
#include "kvgrsvc.h"
#include "kvgrhost.h"
#include "kvhostmain.h"
#include "kvregistry.h"
#include "kvhostsvc.h"
#include "kvprompts.h"
#include "kvwindow.h"
#include "grmacro.h"
#include "sshost.h"
#include "xlt.h"

namespace {

constexpr int kLeastWidth = 5500, kLeastHeight = 5200;

int pixels(int32_t units) { return int(int64_t(units) * 3 / 40); }

}  // namespace

std::string geWindowTitle(GE* ge) {
  std::string title = (ge->fileRec.flags & kGeFileReadOnly) ? XLT("(Read Only) ") : "";
  return title + grDocumentName(ge);
}

void geWindowSize(GE* ge, int storedExtent, int32_t* width, int32_t* height) {
  int x = 0, y = 0, w = 0, h = 0;
  std::sscanf(GetProfileByCode(5366), "%d %d %d %d", &x, &y, &w, &h);
  const Extent& e = ge->session.window;
  if (storedExtent && (e.right != e.left || e.bottom != e.top)) {
    w = std::abs(e.right - e.left) + 1;
    h = std::abs(e.bottom - e.top) + 1;
  } else {
    if (w < 1) w = 8500;
    if (h < 1) h = 6500;
  }
  *width = std::max(w, kLeastWidth);
  *height = std::max(h, kLeastHeight);
}

int ge_create_window(GE* ge, int storedExtent) {
  const std::string title = geWindowTitle(ge);
  int32_t w = 0, h = 0;
  // Without a window of its own the document is known to the host by its title.
  if ((ge->startFlags & kGeStartNoWindow) || ge->viewRectGiven) KvAddNoMapWindow(ge->pid, title.c_str());
  geWindowSize(ge, storedExtent, &w, &h);
  if (ge->startFlags & kGeStartNoWindow) return 0;
  ge->visibleW = std::min<int32_t>(kGePlane, int32_t(1000LL * (w + 1) / std::max(1, ge->zoomX)));
  ge->visibleH = std::min<int32_t>(kGePlane, int32_t(1000LL * (h + 1) / std::max(1, ge->zoomY)));
  ge->scrollPosX = ge->scrollPosY = 0;
  if (ge->viewRectGiven) return 0;  // a paste task makes no window
  // A remote client shows the main graphic of a task the host runs for one.
  const bool remote = TaskIsJavaBased(ge->pid) && (ge->taskFlags & kGeMainGraphic);
  if (const int status = geCreateAppFrameWindow(ge, title.c_str(), pixels(w), pixels(h), !remote)) return status;
  if (remote) {
    geSetRemote(ge, true);
    GEJavaNewWindow(ge, title.c_str(), ge->menuBar, w, h);
  }
  geModifyWin(ge);
  updateScrollArea(ge, nullptr);
  return 0;
}

void grStartPopupPalette(GE* ge) {
  if (geIsRemote(ge) || !ge->shell) return;
  char text[64];
  std::snprintf(text, sizeof text, "%d GR_TOOL_BOX_DLG@", WindowIdFromShellWidget(ge->shell));
  KelData args = KvAddStrToArray(KvMakeArray(0), 0, text);
  KelbNewTask("GR_TOOL_BOX_DLG@", args);
  KvFreeData(args);
}

namespace {

void releaseTask(GE* ge, int status) {
  if (!ge) return;
  if (status == 0 && (ge->exitFlags & kGeExitDeleteFile) && ge->fileRec.path) std::remove(ge->fileRec.path);
  geDestroyAppFrameWindow(ge);
  geForgetRemote(ge);
  geForgetPalette(ge);
  geInstallDevice({});
  KvFreeGFXbyPID(ge->pid);
}

// A message about the document names it first, a colon between, as the editor's
// other messages about a file do: one sentence, whether an alert or the exit's report.
std::string aboutDocument(const GE* ge, const std::string& text) {
  return std::string(ge->fileRec.path ? ge->fileRec.path : "") + ":" + text;
}

// A task that was to show the document in a window and cannot open it tells its user
// in an alert, answered before it ends: no window shows the reason otherwise. A task
// without a window of its own (-n, a remote client's) leaves it to its exit status.
void tellOpenFailure(GE* ge, const std::string& told) {
  if ((ge->startFlags & kGeStartNoWindow) || ge->viewRectGiven) return;
  if (TaskIsJavaBased(ge->pid) || !KvDisplayOpen()) return;
  KvShowMessageAndWait(told.c_str());
}

// A picture opened as a drawing is no document of the drawing's kinds: the task ends
// saying what the file is and how it opens. The text names the file already, so the
// exit carries no file beside it to be told a second time.
[[noreturn]] void exitForPicture(GE* ge, int status) {
  const std::string told = aboutDocument(ge, XLT("The file is a picture: the option -R opens it in the pixel editor."));
  tellOpenFailure(ge, told);
  releaseTask(ge, status);
  KvExitWithData(status, KvAddStrToArray(KvMakeArray(1), 0, told.c_str()));
}

bool isPicture(const char* path) {
  KvRaster raster;
  return path && KvReadRasterFile(path, &raster) == 0;
}

}  // namespace

[[noreturn]] void grExit(GE* ge, int status) {
  releaseTask(ge, status);
  THIMexit(status);
}

int ge_is_pixable(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  return g && g->count == 1 && g->members[0] && g->members[0]->kind == IMAGE ? 1 : 0;
}

int Running_Win95() { return 0; }
int Running_WinNT() { return 0; }
int Running_WinNT_Pre40() { return 0; }
int Running_WinNT40() { return 0; }

void grReadModel(GE*) {}

namespace {

// The options the task takes, printed for -help.
constexpr const char kUsage[] =
    "kvhost run libgraphics [options]\n"
    "  -v FILE     the document (a drawing, a presentation, or with -R a picture)\n"
    "  -a          open as a presentation (a document with slides always opens as one)\n"
    "  -R          open the picture in the pixel editor\n"
    "  -I [-Ih ROWS] [-Iw COLUMNS] [-Id 8]  a new picture in the pixel editor\n"
    "  -c FILE     the document, its drawing fitted to the window\n"
    "  -N NAME     the name the window shows for the document\n"
    "  -q          open read-only\n"
    "  -n          no window: read the document, run the start macro, end\n"
    "  -M MACRO    the macro run at the start\n"
    "  -W BAR      the menu bar to show\n"
    "  -m PASSES   the smoothing passes of freehand lines\n"
    "  -help       print these options and end\n";

bool helpAsked(int argc, char** argv) {
  for (int i = 1; i < argc; i++)
    if (argv[i] && (std::strcmp(argv[i], "-help") == 0 || std::strcmp(argv[i], "--help") == 0)) return true;
  return false;
}

}  // namespace

extern "C" void GEthimble(int argc, char** argv) {
  if (helpAsked(argc, argv)) {
    std::fputs(kUsage, stdout);
    std::fflush(stdout);
    THIMexit(0);
  }
  GE* ge = nullptr;
  if (const int failed = GrCreateMainGFX(&ge)) THIMexit(failed);
  grDeviceInit(ge);
  grParseArgs(ge, argc, argv);
  grReadModel(ge);
  // The document's text boxes are measured as they are read (their frames, a centred
  // text's start): the font layer is set up before, not when the window opens.
  grFontsReady();
  const bool fitDrawing = ge->docKind == 0 && (ge->startFlags & kGeStartFitDrawing);
  ge->shellFlags |= kGeShellReading;
  int status = grReadFile(ge, 0, 0);
  ge->shellFlags &= uint8_t(~kGeShellReading);
  GeEventRec& ev = ge->ev;
  ev.kind = 0xFF;
  ev.autoScroll = ev.autoScrollRest = 32767;
  if (status == kGeOpenEmptyOrMember && ge->docKind == 0 && isPicture(ge->fileRec.path)) exitForPicture(ge, status);
  // A document with slides is a presentation however it was opened: its window shows
  // the view bar of slides, notes, sorter and outline.
  if (status == 0 && ge->docKind == 0 && ge->tmpl) ge->docKind = 2;
  if (status != 0) tellOpenFailure(ge, aboutDocument(ge, grCatalogueText(status)));
  if (status == 0) status = ge_create_window(ge, !fitDrawing);
  if (status != 0) grExit(ge, status);
  gePackageModeForJava(ge);
  gePackagePageInfoForJava(ge);
  geJavaSetDlgLabels(ge);
  geRightMouseInfo(ge, nullptr);
  countHidden(ge);
  if ((ge->startFlags & kGeStartNoWindow) || ge->viewRectGiven || !ge->shell) {
    gsetClip(ge, ge->winRect);
  } else {
    if (ge->zoomToFit) {
      grZoomToFit(ge, 0, 0);
      geModifyWin(ge);
      newScrollBars(ge, 0, 0);
    } else {
      newScrollBars(ge, 1, 1);
    }
    if (ge->docKind != 1) {
      rezImages(ge);
      statMsg(ge, 0, 0);
    }
    loadColormapIntoRibbon(ge);
    setPalette(ge, 2);
    if (!(ge->viewPrefs & 0x10)) grStartPopupPalette(ge);
  }
  gePackageViewPrefsForJava(ge);
  if (ge->fileRec.optE) {
    // An embedded object's edit marks are set; the task ends after start-up.
    ge->fileRec.modFlags |= 0x01;
    grExit(ge, 0);
  }
  KelRunStartMacro(grStartMacroArg(argc, argv));
  if (ge->viewRectGiven || !ge->shell) grExit(ge, 0);
  if (ge->fileRec.flags & (0x02 | 0x04 | 0x10)) ge->textFlags &= uint8_t(~kGeAutosaveSet);
  ev.kind = 15;
  ge->taskFlags |= kGeAutosaveDue;
  if (ge->textFlags & kGeAutosaveSet) {
    grRemoveBackupFile(ge, &ge->fileRec);
    ge_start_autosave_timer(ge, &ev);
  }
  ge->taskFlags &= uint8_t(~kGeAutosaveDue);
  drawScreen(ge);
  if (ge->docKind == 1) {
    // A pixel-image document is its picture: the editor starts on it at once.
    markAll(ge);
    editImage(ge);
  }
  while (!(ge->exitFlags & kGeExitQuit)) geKernel(ge, &ev);
  grExit(ge, 0);
}
