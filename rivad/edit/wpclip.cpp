// The copy and paste commands over the host's selection service. Data from other
// programs is outside input: Dedir documents go through the reader (whose errors
// are shown, nothing pasted), plain text is cut into lines of at most 10,000
// bytes.
#include "wpclip.h"

#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "eqnedit.h"
#include "errcodes.h"
#include "kvclipkel.h"
#include "kvdatafile.h"
#include "kvlinks.h"
#include "kvsafefile.h"
#include "kvselection.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "kvtaskmem.h"
#include "wpattrs.h"
#include "wpcompile.h"
#include "wpcopy.h"
#include "wpinset.h"
#include "wpkeldata.h"
#include "wplink.h"
#include "wpmaterial.h"
#include "wpobject.h"
#include "wpapp.h"
#include "wpnav.h"
#include "wpread.h"
#include "wpdelete.h"
#include "wpnotice.h"
#include "wppaste.h"
#include "wptempfile.h"
#include "wpundo.h"
#include "wpwrite.h"
#include "ofruntime.h"
#include "xlt.h"

namespace {

// The registered instance whose window the selection belongs to; null when it is gone.
WPX* instanceOfWindow(int window) {
  for (int i = 0; i < WpNumWPX(); ++i)
    if (WPX* wp = WpFetchWPX(i); wp && WpSelectionWindow(wp) == window) return wp;
  return nullptr;
}

// The instances that have offered a selection and are still there: a loss names
// its owner by the data of its offer, which may be another module's record.
std::set<WPX*>& offering() {
  static std::set<WPX*> instances;
  return instances;
}

// Runs the transfer in the instance's task and comes back to the task that ran.
void inTaskOf(WPX* wp, int kind, KvXferRequest* request) {
  const int before = THIMpid();
  if (wp->task > 0) VfyContext(wp->task);
  WpWinXferMessage(wp, kind, request);
  if (wp->task > 0) VfyContext(before);
}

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

// The copy's main flow, its FLOW_START and FLOW_END; false when it has none.
bool copyFlow(EdBead* const* beads, int count, int* start, int* end) {
  *start = *end = 0;
  for (int i = 1; i < count && !*end; ++i) {
    if (!beads[i]) continue;
    if (beads[i]->beadClass == ED_FLOW_START && !*start) *start = i;
    else if (beads[i]->beadClass == ED_FLOW_END && *start) *end = i;
  }
  return *start && *end;
}

// Which of the copy's beads is the OBJECT bead of the name; 0 for none.
int copyObject(EdBead* const* beads, int count, const char* name) {
  for (int i = 1; name && i < count; ++i)
    if (beads[i] && beads[i]->beadClass == ED_OBJECT && std::strcmp(static_cast<EdObjectBead*>(beads[i])->name, name) == 0)
      return i;
  return 0;
}

}  // namespace

int WpSelectedOnlyInset(WPX* wp, int which) {
  if (which == 1) {
    if (!wp->clipBeads || wp->numClipBeads <= 0) return 0;
    WpMaterialProps props{};
    WpMaterialProperties(wp, wp->clipBeads, wp->numClipBeads, &props);
    return props.insetDocType != 0;
  }
  WpRange r{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  if (WpLocEqualToLoc(wp, r.start, r.end) || wp->selColumns > 0) return 0;
  const EdFieldStartBead* f = WpFieldStartAt(wp, r.start.bead);
  if (!f || (f->fieldType != 6 && f->fieldType != 7)) return 0;
  return r.end.bead == WpGetFieldEnd(wp, r.start.bead);
}

KelData WpClipboardInsetData(WPX* wp, EdBead* const* beads, int count) {
  int fs = 0;
  for (int i = 1; i < count && !fs; ++i)
    if (beads[i] && beads[i]->beadClass == ED_FIELD_START) fs = i;
  if (!fs) return KV_NULL;
  auto* f = static_cast<EdFieldStartBead*>(beads[fs]);
  if (f->fieldType != 6 && f->fieldType != 7) return KV_NULL;
  const bool linked = f->fieldType == 6;
  KelData d = KvMakeArray(13);
  auto str = [](const char* t) { return KvMakeStrData(-1, t); };
  d = KvWriteArray(d, 0, str(linked ? "linked" : "embedded"));
  d = KvWriteArray(d, 1, KvMakeIntData(WpInsetDocType(f)));
  d = KvWriteArray(d, 2, KvMakeIntData(WpInsetAppType(f)));
  if (f->inset.cvtName[0]) d = KvWriteArray(d, 3, str(f->inset.cvtName));
  if (f->inset.appName[0]) d = KvWriteArray(d, 4, str(f->inset.appName));
  // The field's picture, between its split and its end at the field's own level.
  const int level = EdFieldLevel(f);
  const EdBitmapBead* picture = nullptr;
  bool inValue = false;
  for (int i = fs + 1; i < count && beads[i]; ++i) {
    const int c = beads[i]->beadClass;
    if ((c == ED_FIELD_SPLIT || c == ED_FIELD_END) && EdFieldLevel(beads[i]) == level) {
      if (c == ED_FIELD_END) break;
      inValue = true;
    } else if (inValue && c == ED_BITMAP) {
      picture = static_cast<const EdBitmapBead*>(beads[i]);
      break;
    }
  }
  if (picture) {
    if (picture->source) {
      KelData src = KvMakeArray(5);
      src = KvWriteArray(src, 0, KvMakeIntData(picture->appId));
      src = KvWriteArray(src, 2, KvCopyData(picture->source));
      d = KvWriteArray(d, 5, src);
    }
    d = KvWriteArray(d, 6, KvMakeFloatData(picture->xScale * 100.0));
    d = KvWriteArray(d, 7, KvMakeFloatData(picture->yScale * 100.0));
    const int placement = (picture->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7;
    d = KvWriteArray(d, 8, KvMakeIntData(WpToGrClipMode(wp, placement)));
    d = KvWriteArray(d, 9, KvMakeBoolData((picture->bitmapFlags2 & ED_BM2_PROPORTIONAL) != 0));
  } else {
    d = KvWriteArray(d, 6, KvMakeFloatData(f->inset.xScale * 100.0));
    d = KvWriteArray(d, 7, KvMakeFloatData(f->inset.yScale * 100.0));
    d = KvWriteArray(d, 8, KvMakeIntData(WpToGrClipMode(wp, f->inset.clipMode)));
    d = KvWriteArray(d, 9, KvMakeBoolData((f->inset.insetFlags & WP_INSET_PROPORTIONAL) != 0));
  }
  d = KvWriteArray(d, 10, KvMakeBoolData(0));
  if (linked) {
    const std::string path = WpLinkAbsoluteName(wp, f);
    if (!path.empty()) d = KvWriteArray(d, 11, str(path.c_str()));
  } else if (const int o = copyObject(beads, count, WpFieldArgText(f, 1))) {
    auto* object = static_cast<EdObjectBead*>(beads[o]);
    if (object->dataLen > 0) {
      const auto* bytes = reinterpret_cast<const char*>(EdBeadData(object));
      d = KvWriteArray(d, 11, WpDocTypeIsNative(object->docType) && !object->isBinary
                                  ? KvMakeStrData(int(object->dataLen), bytes)
                                  : KvMakeBinaryData(int(object->dataLen), bytes));
    }
  }
  return d;
}

int WpDocToAscii(WPX* wp, const char* text, const char* path) {
  WPX* doc = WpAllocGlobalStuct(wp->task, 0);
  EdInitPooledAttrs(doc);
  WpReadInfo info;
  int status = WpReadDocBuffer(doc, &info, text);
  if (status == 0) {
    int start = 0, end = 0;
    if (copyFlow(doc->beads, doc->numBeads, &start, &end)) {
      const std::string plain = wpGetRawText(doc, doc->beads, start + 1, end - 1);
      // The text replaces an older file only once it is whole.
      const KvReplaceResult r = KvSafeReplaceFileBytes(path, KvTargetMode(path), plain.data(), plain.size());
      if (r.stage != KV_REPLACE_OK) {
        errno = r.err ? r.err : EIO;
        status = ErrnoErr();
      }
    }
  }
  WpCleanDocStruct(doc);
  WpUndoClear(doc);
  TaskFree(wp->task, doc);
  return status;
}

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
  std::vector<intptr_t> targets{KvXA_WP_FILE};
  if (WpSelectedOnlyInset(wp, which)) targets.push_back(KvXA_INSET);
  for (intptr_t t : {KvXA_GEGE_FILE, KvXA_KEL_TABLE, KvXA_KEL_DATA, KvXA_STRING, KvXA_LENGTH}) targets.push_back(t);
  WpForgetSelectionsHook = [](WPX* gone) {
    offering().erase(gone);
    KvForgetSelectionData(gone);
  };
  offering().insert(wp);
  KvSetSelectionLostHandler([](int, int clipboard, void* data) {
    WPX* owner = static_cast<WPX*>(data);
    if (!offering().contains(owner)) return;
    KvXferRequest lost{};
    lost.clipboard = clipboard;
    inTaskOf(owner, 3, &lost);
  });
  KvOwnSelection(WpSelectionWindow(wp), which, targets.data(), int(targets.size()), WpSelectionGetCallback, wp);
}

void WpSelectionGetCallback(int window, KvXferRequest* request, void* data) {
  // A freed instance's offer comes without its record: the window names it, if
  // it is still there.
  WPX* wp = data ? static_cast<WPX*>(data) : instanceOfWindow(window);
  if (!wp) {
    request->target = 0;
    KvDoneConvert(request);
    return;
  }
  inTaskOf(wp, 0, request);
}

void WpSelectionReceivedCallback(WPX* wp, KvXferRequest* request) { inTaskOf(wp, 1, request); }

void WpWinXferMessage(WPX* wp, int kind, KvXferRequest* request) {
  switch (kind) {
    case 0: WpXferOut(wp, request); break;
    case 1: WpXferIn(wp, request); break;
    case 3:
      // Another owner took the selection: its copy goes, and a lost primary
      // selection is no longer shown as selected.
      if (!request->clipboard) wp->selEnd = wp->selStart;
      WpClearCopyBuffer(wp, request->clipboard ? WP_COPY_CLIPBOARD : WP_COPY_PRIMARY);
      break;
    default: break;
  }
}

void WpXferOut(WPX* wp, KvXferRequest* request) {
  const intptr_t t = request->target;
  if (t != KvXA_STRING && t != KvXA_LENGTH && t != KvXA_WP_FILE && t != KvXA_GEGE_FILE && t != KvXA_INSET &&
      t != KvXA_KEL_DATA && t != KvXA_KEL_TABLE) {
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
  } else if (t == KvXA_INSET) {
    // Only an inset's copy has a description; any other completes without data.
    if (KelData inset = WpClipboardInsetData(wp, beads, count)) {
      if (KvWriteKelDataToClipboard(request, inset) != 0) {
        WpErrorBox(wp, XLT("Error copying as Inset data from WP"));
        request->target = 0;
      }
      KvFreeData(inset);
    } else {
      request->target = 0;
    }
  } else if (t == KvXA_KEL_DATA || t == KvXA_KEL_TABLE) {
    int start = 0, end = 0;
    KelData data = copyFlow(beads, count, &start, &end) ? WpBeadTextToKEL(wp, beads, start + 1, end - 1)
                                                       : KvMakeArray(0);
    if (t == KvXA_KEL_TABLE) data = KvWriteArray(KvMakeArray(1), 0, data);
    if (KvWriteKelDataToClipboard(request, data) != 0) {
      WpErrorBox(wp, XLT(t == KvXA_KEL_TABLE ? "Error copying as KEL table from WP" : "Error copying as KEL data from WP"));
      request->target = 0;
    }
    KvFreeData(data);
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
  // The targets that are pasted here, in order of preference; a macro editor takes
  // only documents and text.
  KvXferRequest request{};
  std::vector<intptr_t> targets{KvXA_WP_FILE, KvXA_STRING};
  if (wp->eqnMode) targets = {KvXA_EQN_FILE};
  else if (!wp->macroEditor)
    targets = {KvXA_WP_FILE,    KvXA_INSET,     KvXA_GEGE_FILE, KvXA_SS_FILE, KvXA_EQN_FILE,
               KvXA_QUERY_DATA, KvXA_KEL_TABLE, KvXA_KEL_DATA,  KvXA_STRING};
  if (KvGetSelection(which, WpSelectionWindow(wp), targets.data(), int(targets.size()), &request) != 0) return;
  WpSelectionReceivedCallback(wp, &request);
}

namespace {

// The KEL value a transfer delivered; null, with the error shown, when its bytes
// are no KEL data.
KelData deliveredKel(WPX* wp, KvXferRequest* request) {
  KelData value = KV_NULL;
  if (const int status = KvKelDataFromClipboard(request, &value)) {
    WpErrorBox(wp, (XLT("Clipboard error") + std::string(" (") + std::to_string(status) + ")").c_str());
    return KV_NULL;
  }
  if (!KvIsArray(value)) {
    // Only arrays are pasted: anything else is dropped.
    KvFreeData(value);
    return KV_NULL;
  }
  return value;
}

// The document type of another application's data a target delivers; 0 for none.
int objectDocType(intptr_t target) {
  if (target == KvXA_GEGE_FILE) return 201;
  if (target == KvXA_SS_FILE) return 203;
  if (target == KvXA_EQN_FILE) return 207;
  return 0;
}

}  // namespace

void WpXferIn(WPX* wp, KvXferRequest* request) {
  if (!request->target) return;
  if (wp->eqnMode) {
    // An equation editor takes equations alone, into the equation at the cursor.
    if (request->target != KvXA_EQN_FILE) return;
    WpTempFile file;
    if (file.path.empty() || !file.write(request->file.data.data(), request->file.data.size()))
      WpErrorBox(wp, XLT("Clipboard error"));
    else
      EqnPasteFile(wp, file.path.c_str(), wp->selStart);
    return;
  }
  if (request->target == KvXA_WP_FILE) {
    WpTempFile file;
    if (file.path.empty() || !file.write(request->file.data.data(), request->file.data.size())) {
      WpErrorBox(wp, XLT("Clipboard error"));
    } else if (const int status = WpInsertWpFile(wp, file.path.c_str(), true)) {
      WpErrorBox(wp, (XLT("Clipboard error") + std::string(" (") + std::to_string(status) + ")").c_str());
    }
  } else if (request->target == KvXA_INSET || request->target == KvXA_KEL_TABLE ||
             request->target == KvXA_KEL_DATA || request->target == KvXA_QUERY_DATA) {
    if (KelData value = deliveredKel(wp, request)) {
      if (request->target == KvXA_INSET) WpPasteClipboardInset(wp, value);
      else if (request->target == KvXA_KEL_TABLE) WpPasteKELTable(wp, value);
      else if (request->target == KvXA_KEL_DATA) WpPasteKELArray(wp, value);
      else WpPasteQueryData(wp, value);
      KvFreeData(value);
    }
  } else if (const int docType = objectDocType(request->target)) {
    const std::string& bytes = request->file.data;
    if (!bytes.empty()) WpInsertObject(wp, docType, bytes.data(), int(bytes.size()));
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
