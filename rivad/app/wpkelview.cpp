// The document, variable and view built-ins. View options live on the display
// state, which is made on first use, so a document without a window keeps them too;
// a remote client hears of view and view-only changes by its notices.
#include "wpkelview.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "dscache.h"
#include "dsmain.h"
#include "dsremote.h"
#include "dswindow.h"
#include "fmrefs.h"
#include "kvjava.h"
#include "kvvalue.h"
#include "kvwindow.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpformats.h"
#include "wpframe.h"
#include "wpmain.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpread.h"
#include "wpstatus.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpvars.h"
#include "xlt.h"

namespace {

bool given(KelData v) { return !KvIsNullWord(v); }
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
KelData at(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
std::string text(KelData v) { return KvIsString(v) ? KvStrPtrFromDataPtr(v) : ""; }
const char* orNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// The dialogs of the instance (or of every task) hear of a change.
void pokeDialogs(WPX* wp, int poke) { WpPokeDialogs(wp, poke); }

// The title shown: the window title text, else the true name, else the path, with
// the state the title adds; the icon's: its own text, else the window title text,
// else the path's file name. The window's shell takes both at once.
void showTitle(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  a.readInfo.viewOnly = wp->viewOnly;
  const std::string& shown = !a.title.empty() ? a.title : !a.trueName.empty() ? a.trueName : a.path;
  const size_t slash = a.path.rfind('/');
  const std::string base = slash == std::string::npos ? a.path : a.path.substr(slash + 1);
  const std::string icon = !a.iconTitle.empty() ? a.iconTitle : !a.title.empty() ? a.title : base;
  WpNewTitle(wp, &a.readInfo, shown.c_str(), icon.c_str());
  if (DsDisplay* d = wp->display) {
    d->title = a.title.empty() ? a.path.c_str() : a.title.c_str();
    if (d->ownDisplay) TmNewTitle(d->tmWindow, a.readInfo.title.c_str(), icon.c_str());
  }
}

// A failed rename's number with the pending texts, else the path.
[[noreturn]] void raiseRename(WPX* wp, int status, const std::string& path) {
  WpAppState& a = WpAppOf(wp);
  const std::string message = a.pendingMessage;
  const std::string detail = a.pendingArg.empty() ? path : a.pendingArg;
  WpKelAbort(status, orNull(detail), orNull(message));
}

void rename(WPX* wp, const std::string& path, int mode) {
  if (const int status = WpRenameDoc(wp, path.c_str(), mode)) raiseRename(wp, status, path);
}

// 2271
KelData setDocInfo(WPX* wp, int, const KelData* a) {
  WpAppState& s = WpAppOf(wp);
  const KelData info = a[0];
  auto intAt = [&](int i) { return KvIntFromDataPtr(at(info, i)); };
  if (given(at(info, 2))) s.readFromFile = intAt(2) != 0;
  if (given(at(info, 3))) s.readInfo.file.docFormat = intAt(3);
  if (given(at(info, 4))) s.groupAccess = intAt(4);
  if (given(at(info, 5))) s.otherAccess = intAt(5);
  if (given(at(info, 6))) s.accessSettable = intAt(6) != 0;
  if (given(at(info, 7))) s.readInfo.fileVersion = intAt(7);
  rename(wp, text(at(info, 0)), 0);
  return KV_NULL;
}

// 2308
KelData renameWithAccess(WPX* wp, int, const KelData* a) {
  WpAppState& s = WpAppOf(wp);
  if (given(a[2])) s.groupAccess = KvIntFromDataPtr(a[2]);
  if (given(a[3])) s.otherAccess = KvIntFromDataPtr(a[3]);
  rename(wp, text(a[0]), given(a[4]) ? KvBoolFromDataPtr(a[4]) != 0 : 0);
  return KV_NULL;
}

// 2318: an embedded object has no file of its own to remove.
KelData deleteDoc(WPX* wp, int, const KelData*) {
  clearEol(wp);
  WpAppState& s = WpAppOf(wp);
  if (wp->childObject) WpKelAbort(10436, orNull(s.title), nullptr);
  unlink(s.path.c_str());
  KelData path = KvMakeStrData(-1, s.path.c_str());
  WpPokeDialogs(wp, 10001, path, true);
  KvFreeData(path);
  return KV_NULL;
}

// 2267
KelData setModified(WPX* wp, int, const KelData* a) {
  wp->modified = KvIntFromDataPtr(a[0]) != 0;
  return KV_NULL;
}

// 2371
KelData docVar(WPX* wp, int, const KelData* a) { return WpGetDocVar(wp, text(a[0]).c_str()); }

// 2372: three names change the instance besides the variable.
KelData setDocVar(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpAppState& s = WpAppOf(wp);
  if (name == "ReadOnly@") {
    const int status = WpFixReadOnly(wp, KvIntFromDataPtr(a[1]));
    if (status == 1) return KV_NULL;
    if (status) WpKelAbort(status, s.path.c_str(), nullptr);
    showTitle(wp);
    return KV_NULL;
  }
  if (name == "Language@") {
    WpSetHyphenation(wp);
    if (wp->numBeads > 1) FmBeadsChanged(wp, 1, wp->numBeads - 1);
  } else if (name == "AllowEditFormParas@") {
    wp->strictFormLocking = KvBoolFromDataPtr(a[1]) == 0;
  }
  WpSetDocVar(wp, name.c_str(), a[1]);
  return KV_NULL;
}

// 2427: the two run-time flags a variable's bead carries.
KelData docVarFlags(WPX* wp, int, const KelData* a) {
  const int mode = KvIntFromDataPtr(a[0]);
  if (mode != 1 && mode != 2) return KV_NULL;
  const int i = EdFindDocVar(wp, text(at(a[1], 0)).c_str());
  if (!i) return KV_NULL;
  if (mode == 1) {
    const auto* b = WpBead<EdDocVarBead>(wp, i);
    KelData r = KvAddDataToArray(KvMakeArray(0), 0, truth(b->words[0]));
    return KvAddDataToArray(r, 1, truth(b->words[1]));
  }
  const KelData flags = at(a[1], 1);
  auto* copy = static_cast<EdDocVarBead*>(edCopyBead(wp, wp->beads[i]));
  copy->words[0] = KvBoolFromDataPtr(at(flags, 0)) != 0;
  copy->words[1] = KvBoolFromDataPtr(at(flags, 1)) != 0;
  WpUndoStart(wp, XLT("Set Doc Var Info"));
  edReplaceBead(wp, i, copy);
  WpUndoEnd(wp, XLT("Set Doc Var Info"));
  return KV_NULL;
}

// The view-only state told to a remote client and to macros.
void viewOnlyChanged(WPX* wp, int value) {
  if (wp->remoteClient) KvJavaNotifier(wp, 643, KvMakeIntData(value));
  KelData v = KvMakeIntData(value);
  WpSetSessionVar(wp, "ViewOnly$", v);
}

// 2452: a document that is only viewed stays so.
KelData setViewOnly(WPX* wp, int, const KelData* a) {
  if (wp->viewOnly) return KV_NULL;
  const int value = KvIntFromDataPtr(a[0]);
  wp->viewOnly = value != 0;
  viewOnlyChanged(wp, value);
  showTitle(wp);
  WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, 10022, 0, 1});
  return KV_NULL;
}

// 2458
KelData forceViewOnly(WPX* wp, int, const KelData* a) {
  const bool previous = wp->viewOnly;
  const int value = KvIntFromDataPtr(a[0]);
  wp->viewOnly = value != 0;
  viewOnlyChanged(wp, value);
  if (value) showTitle(wp);
  return KvMakeIntData(previous ? 1 : 0);
}

// 2451
KelData debugMode(WPX* wp, int, const KelData*) { return truth(WpAppOf(wp).debugMode); }

// The view options in the order of their macro array: flags, then the zoom and the
// text mode as numbers.
using namespace wpformat;
constexpr int kViewOptions = VS_COUNT;
bool* viewFlag(WPX* wp, DsDisplay* d, int i) {
  switch (i) {
    case VS_PILCROS: return &d->pilcrows;
    case VS_RULER: return &d->rulersShown;
    case VS_BREAKS: return &d->breaks;
    case VS_FIELDMETHODS: return &wp->showFieldMethods;
    case VS_ALLBOUNDS: return &d->showAllBoundaries;
    case VS_CELLBOUNDS: return &d->cellBoundaries;
    case VS_FRAMEBOUNDS: return &d->frameBoundaries;
    case VS_HDRFTRBOUNDS: return &d->hdrFtrBoundaries;
    case VS_PAGEBOUNDS: return &d->pageBoundaries;
    case VS_GRAPHICS: return &d->picturesShown;
    case VS_HTMLTAGS: return &wp->viewHtmlTags;
    case VS_PAGEWIDTHZOOMMODE: return &d->fitPageWidth;
    case VS_FULLPAGEZOOMMODE: return &d->fitFullPage;
    default: return nullptr;
  }
}

// 2309
KelData viewOptions(WPX* wp, int, const KelData*) {
  DsDisplay* d = DsState(wp);
  KelData r = KvMakeArray(kViewOptions);
  for (int i = 0; i < kViewOptions; ++i) {
    if (const bool* f = viewFlag(wp, d, i)) r = KvWriteArray(r, i, truth(*f));
  }
  r = KvWriteArray(r, VS_ZOOMFACTOR, KvMakeIntData(d->zoom));
  return KvWriteArray(r, VS_WYSIWYG, KvMakeIntData(d->imageText));
}

// HTML tag fields are evaluated again when their tags are shown or hidden; whether
// there was any.
bool reEvaluateTagFields(WPX* wp) {
  bool any = false;
  WpUndoStartMerge(wp, XLT("View HTML Tags"));
  for (int i = 1; i < wp->numBeads; ++i) {
    if (wp->beads[i]->beadClass != ED_FIELD_START || WpBead<EdFieldStartBead>(wp, i)->fieldType != 27) continue;
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[i]));
    copy->fieldFlags |= ED_FLD_OUTDATED;
    edReplaceBead(wp, i, copy);
    any = true;
  }
  WpUndoEnd(wp, XLT("View HTML Tags"));
  if (any) wp->fieldsNeedEvaluation = true;
  return any;
}

// 2310: each given option that differs is applied; the display is then reformatted
// or redrawn as the changes need.
KelData setViewOptions(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  DsDisplay* d = DsState(wp);
  bool redraw = false, reformat = false;
  for (int i = 0; i < kViewOptions; ++i) {
    const KelData v = at(a[0], i);
    if (!given(v)) continue;
    if (i == VS_ZOOMFACTOR) {
      const int zoom = KvIntFromDataPtr(v);
      if (zoom > 0 && zoom != d->zoom) {
        DsChangeZoomFactor(wp, zoom, zoom);
        redraw = true;
      }
      continue;
    }
    if (i == VS_WYSIWYG) {
      const int mode = KvIntFromDataPtr(v);
      if (mode != d->imageText) {
        d->imageText = mode;
        DsTossCache(wp);
        redraw = true;
      }
      continue;
    }
    bool* flag = viewFlag(wp, d, i);
    const bool on = KvBoolFromDataPtr(v) != 0;
    if (*flag == on) continue;
    if (i == VS_HTMLTAGS) reformat |= reEvaluateTagFields(wp);
    *flag = on;
    switch (i) {
      case VS_RULER:
        redraw |= wp->remoteClient;
        // An object shown inside another document has no window for a ruler.
        if (!wp->childObject) {
          if (on)
            RuveAddWpRuler(wp);
          else
            RuveRemoveWpRuler(wp);
        }
        break;
      case VS_FIELDMETHODS:
        d->fieldCodes = on;
        WpLegalizeCursor(wp);
        reformat = true;
        break;
      case VS_HTMLTAGS: case VS_PAGEWIDTHZOOMMODE: case VS_FULLPAGEZOOMMODE: break;
      default: redraw = true;
    }
  }
  if (d->fitPageWidth || d->fitFullPage) {
    const int zoom = d->zoom;
    DsAdjustZoomFactor(wp);
    redraw |= d->zoom != zoom;
  }
  pokeDialogs(wp, 10022);
  if (wp->remoteClient && (redraw || reformat)) KvJavaNotifier(wp, 613, WpPackageViewPrefsForJava(wp));
  if (reformat) {
    if (wp->numBeads > 1) FmBeadsChanged(wp, 1, wp->numBeads - 1);
  } else if (redraw) {
    DsRedrawScreen(wp);
  }
  return KV_NULL;
}

// 2496
KelData suspendUpdates(WPX* wp, int, const KelData* a) {
  WpAppState& s = WpAppOf(wp);
  const bool suspend = KvBoolFromDataPtr(a[0]) != 0;
  if (suspend == s.updatesSuspended) return KV_NULL;
  s.updatesSuspended = suspend;
  if (!suspend) DsRedrawScreen(wp);
  return KV_NULL;
}

// 2497: a null title leaves its text, an empty one clears it.
KelData setTitles(WPX* wp, int, const KelData* a) {
  WpAppState& s = WpAppOf(wp);
  if (given(a[0])) s.title = text(a[0]);
  if (given(a[1])) s.iconTitle = text(a[1]);
  showTitle(wp);
  return KV_NULL;
}

// 2495
KelData setMacroText(WPX* wp, int, const KelData* a) {
  if (KvIsString(a[0])) WpAppOf(wp).macroText = text(a[0]);
  return KV_NULL;
}

// 2475 and 2476: the window in layout units at the zoom shown, or at full size while
// printing.
KelData windowWidth(WPX* wp, int, const KelData*) {
  const DsDisplay* d = DsState(wp);
  const int64_t w = (int64_t(d->winWidth) * d->xScaleDen + d->xScaleNum - 1) / std::max(1, d->xScaleNum);
  return KvMakeIntData(int(wp->printing ? w : w * d->zoomX / 100));
}

KelData windowHeight(WPX* wp, int, const KelData*) {
  const DsDisplay* d = DsState(wp);
  const int64_t h =
      int64_t((double(d->yScaleDen) * d->winHeight + d->yScaleNum - 1) / double(std::max(1, d->yScaleNum)));
  return KvMakeIntData(int(wp->printing ? h : h * d->zoomY / 100));
}

// 2462: ink amounts to a packed screen colour. Amounts below 0 count as none, so a
// channel never spills into the next one.
KelData packedColor(WPX*, int, const KelData* a) {
  const int64_t k = KvIntFromDataPtr(a[3]);
  auto channel = [&](int ink) {
    const int64_t sum = std::max<int64_t>(0, KvIntFromDataPtr(a[ink]) + k);
    return uint32_t(sum > 255 ? 0 : 255 - sum);
  };
  const uint32_t pixel = 0x80000000u | channel(0) | channel(1) << 8 | channel(2) << 16;
  return KvMakeIntData(int32_t(pixel));
}

// 2383
KelData setEntryFieldTyping(WPX* wp, int, const KelData* a) {
  WpAppOf(wp).entryFieldTyping = KvIntFromDataPtr(a[0]) != 0;
  return KV_NULL;
}

// 2470
KelData setFieldSplitWriting(WPX* wp, int, const KelData*) {
  WpAppOf(wp).fieldSplitWriting = true;
  return KV_NULL;
}

// 2488 to 2490: the macros' own messages on the status line.
template <void (*F)(WPX*, const char*)>
KelData statusMessage(WPX* wp, int, const KelData* a) {
  F(wp, text(a[0]).c_str());
  return KV_NULL;
}
KelData clearStatusMessage(WPX* wp, int, const KelData*) {
  WpClearUserStatusMsg(wp);
  return KV_NULL;
}

// 2384: the status of the cursor, its flags as booleans and its field text as a
// string (empty for none).
KelData statusSummary(WPX* wp, int, const KelData*) {
  WpStatus st{};
  WpGetStatus(wp, &st);
  KelData r = KvMakeArray(0);
  for (int i = 0; i < WP_STATUS_WORDS; ++i) {
    const bool number = i <= WP_ST_PAGEHEIGHT || i == WP_ST_PARANUM || i == WP_ST_PARACOUNT ||
                        i == WP_ST_ZOOMFACTOR || i == WP_ST_HTMLEDITING;
    if (i == WP_ST_FIELDMETHOD) {
      const char* field = st.fieldText();
      r = KvAddStrToArray(r, i, field ? field : "");
    } else {
      r = KvAddDataToArray(r, i, number ? KvMakeIntData(int(st.w[i])) : truth(st.w[i] != 0));
    }
  }
  WpFreeStatus(wp, &st);
  return r;
}

struct Row {
  int code;
  WpKelHandler fn;
};
const Row kRows[] = {
    {2267, setModified},
    {2271, setDocInfo},
    {2308, renameWithAccess},
    {2309, viewOptions},
    {2310, setViewOptions},
    {2318, deleteDoc},
    {2371, docVar},
    {2372, setDocVar},
    {2383, setEntryFieldTyping},
    {2384, statusSummary},
    {2427, docVarFlags},
    {2451, debugMode},
    {2452, setViewOnly},
    {2458, forceViewOnly},
    {2462, packedColor},
    {2470, setFieldSplitWriting},
    {2475, windowWidth},
    {2476, windowHeight},
    {2488, statusMessage<WpDisplayTempUserStatusMsg>},
    {2489, statusMessage<WpDisplayUserStatusMsg>},
    {2490, clearStatusMessage},
    {2495, setMacroText},
    {2496, suspendUpdates},
    {2497, setTitles},
};

}  // namespace

WpKelHandler WpKelViewHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
