// The copy and paste commands over the host's selection service. Data from other
// programs is outside input: Dedir documents go through the reader (whose errors
// are shown, nothing pasted), plain text is cut into lines of at most 10,000
// bytes.
#include "wpclip.h"

#include <sys/wait.h>

#include <string>

#include "kvlinks.h"
#include "kvselection.h"
#include "wpcopy.h"
#include "wpdelete.h"
#include "wpnotice.h"
#include "wppaste.h"
#include "wptempfile.h"
#include "wpundo.h"
#include "wpwrite.h"
#include "ofruntime.h"
#include "xlt.h"

namespace {

void xferOut(int, KvXferRequest* request, void* data) { WpXferOut(static_cast<WPX*>(data), request); }

// The host's process that converts a Dedir document into a graphics document.
constexpr int kGraphicsConversion = 105;

// The copy as a graphics document: written as a Dedir document into one
// temporary file and converted into another by the host's conversion process,
// run from an argument vector; both files are owner-only and go on every path.
void graphicsOut(WPX* wp, EdBead** beads, int count, KvXferRequest* request) {
  const char* failed = XLT("Error copying Graphics from WP");
  const WpTempFile in, out;
  WpDocFile doc;
  std::string message;
  if (in.path.empty() || out.path.empty() || WpWritePassedDoc(wp, beads, count, &doc, in.path.c_str(), &message) != 0) {
    WpErrorBox(wp, failed);
    request->target = 0;
    return;
  }
  const std::string v = "-v" + in.path, q = "-q" + out.path, o = "-O" + in.path,
                    d = std::string("-d") + (wp->name ? wp->name : "");
  const char* argv[] = {v.c_str(), q.c_str(), o.c_str(), d.c_str(), nullptr};
  const int pid = ACpproc(kGraphicsConversion, argv);
  int status = -1;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    WpErrorBox(wp, (std::string(failed) + " (2)").c_str());
    request->target = 0;
    return;
  }
  if (FSReadFileIntoFileObj(out.path.c_str(), &request->file) != 0) {
    WpErrorBox(wp, failed);
    request->target = 0;
  }
}

}  // namespace

int WpSelectionWindow(const WPX* wp) { return 7900 + (wp->uid > 0 ? wp->uid : 0); }

void WpCopy(WPX* wp) {
  WpDoCopy(wp, WP_COPY_CLIPBOARD);
  if (wp->numClipBeads > 0) WpRegisterSelection(wp, 1);
}

void WpCut(WPX* wp) {
  const char* label = XLT("Cut");
  WpUndoStart(wp, label);
  WpCopy(wp);
  WpDelete(wp);
  WpUndoEnd(wp, label);
}

void WpRegisterSelection(WPX* wp, int which) {
  if (KvSelectionInit() != 1) return;
  const intptr_t targets[] = {KvXA_WP_FILE, KvXA_GEGE_FILE, KvXA_STRING, KvXA_LENGTH};
  KvOwnSelection(WpSelectionWindow(wp), which, targets, int(sizeof targets / sizeof targets[0]), xferOut, wp);
}

void WpXferOut(WPX* wp, KvXferRequest* request) {
  const intptr_t t = request->target;
  if (t != KvXA_STRING && t != KvXA_LENGTH && t != KvXA_WP_FILE && t != KvXA_GEGE_FILE) {
    request->target = 0;
    KvDoneConvert(request);
    return;
  }
  // The primary selection is the selection as it is now.
  if (!request->clipboard) WpDoCopy(wp, WP_COPY_PRIMARY);
  EdBead** beads = request->clipboard ? wp->clipBeads : wp->primBeads;
  const int count = request->clipboard ? wp->numClipBeads : wp->numPrimBeads;
  if (count <= 0) {
    request->target = 0;
    KvDoneConvert(request);
    return;
  }
  if (t == KvXA_GEGE_FILE) {
    graphicsOut(wp, beads, count, request);
  } else if (t == KvXA_WP_FILE) {
    const WpTempFile file;
    WpDocFile doc;
    std::string message;
    if (file.path.empty() || WpWritePassedDoc(wp, beads, count, &doc, file.path.c_str(), &message) != 0 ||
        FSReadFileIntoFileObj(file.path.c_str(), &request->file) != 0) {
      WpErrorBox(wp, XLT("Clipboard error"));
      request->target = 0;
    }
  } else {
    const std::string text = WpCopyPlainText(wp, beads, count);
    request->length = text.size();
    if (t == KvXA_STRING) FSWriteFileObj(&request->file, text.data(), text.size());
  }
  KvDoneConvert(request);
}

void WpPaste(WPX* wp) {
  const char* label = XLT("Paste");
  WpUndoStart(wp, label);
  const int windows[] = {WpSelectionWindow(wp), 0};
  if (KvSelectionInit() == 1 && KvIOwnSelection(windows)) WpDoPaste(wp, wp->clipBeads, wp->numClipBeads);
  else wpPasteExternal(wp, 1);
  WpUndoEnd(wp, label);
}

void wpPasteExternal(WPX* wp, int which) {
  if (KvSelectionInit() != 1) return;
  // The targets that are pasted here, in order of preference.
  KvXferRequest request{};
  const intptr_t targets[] = {KvXA_WP_FILE, KvXA_STRING};
  if (KvGetSelection(which, WpSelectionWindow(wp), targets, 2, &request) != 0) return;
  WpXferIn(wp, &request);
}

void WpXferIn(WPX* wp, KvXferRequest* request) {
  if (!request->target || wp->eqnMode) return;
  if (request->target == KvXA_WP_FILE) {
    WpTempFile file;
    if (file.path.empty() || !file.write(request->file.data.data(), request->file.data.size())) {
      WpErrorBox(wp, XLT("Clipboard error"));
    } else if (const int status = WpInsertWpFile(wp, file.path.c_str(), true)) {
      WpErrorBox(wp, (XLT("Clipboard error") + std::string(" (") + std::to_string(status) + ")").c_str());
    }
  } else if (request->target == KvXA_STRING) {
    wpPasteAscii(wp, request->file.data);
  }
  TaskFree(wp->task, wp->styleOverwriteList);
  wp->styleOverwriteList = nullptr;
}

void WpExitClipboard(WPX* wp) {
  const int windows[] = {WpSelectionWindow(wp), 0};
  if (KvSelectionInit() == 1 && KvIOwnSelection(windows)) KvMoveClipboardToExitClipboard(windows[0]);
}
