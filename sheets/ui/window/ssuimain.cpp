// The task's event loop: messages of the host's queue, the X events of its window
// and the timed work between them.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "celltimers.h"
#include "charts.h"
#include "clipboard.h"
#include "dumpwrite.h"
#include "entrysvc.h"
#include "isrlinks.h"
#include "kvalarm.h"
#include "kvfsnotice.h"
#include "kvmessagebox.h"
#include "kvmsgcat.h"
#include "kvmsgq.h"
#include "kvwindow.h"
#include "objdraw.h"
#include "objlist.h"
#include "objdrag.h"
#include "objtable.h"
#include "marks.h"
#include "ssobj.h"
#include "sscalendar.h"
#include "recalc.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "sstabs.h"
#include "kelexit.h"
#include "ssmacrohooks.h"
#include "kvhostsvc.h"
#include "kvlinks.h"
#include "ssdrop.h"
#include "sswindows.h"
#include "sskeys.h"
#include "ssscroll.h"
#include "sswork.h"
#include "sshint.h"
#include "ssloop.h"
#include "ssjava.h"
#include "ssprofile.h"
#include "uisvc.h"
#include "ssedline.h"
#include "ssstroke.h"
#include "xlt.h"

// The zoom corner's toggle (sheets/print objgeom.h, whose hot-spot record differs
// from the work area's of the same name).
int SSZoomCornerButton(SSX* ctx);

namespace {

// Kinds of the host's messages the loop takes.
enum : int32_t {
  MES_DOC_NOTICE = 1, MES_HOST_COMMAND = 112, MES_PROFILE = 125, MES_KEL_TALK = 163, MES_XFER = 184,
  MES_RUN_MACRO = 202, MES_KEL_REJECT = 203, MES_SYS_EVENT = 204, MES_SCROLL = 205,
  MES_DOC_NOTICE_2 = 101, MES_DOC_NOTICE_3 = 177,
};
constexpr int32_t NO_TIMEOUT_WAIT = 100000000;

void handleXEvent(SSX* ctx, const unsigned char* bytes, size_t length) {
  KvXEvent e{};
  std::memcpy(&e, bytes, std::min(length, sizeof e));
  switch (e.type) {
    case KV_EV_CONFIGURE:
      SSRedefWindow(ctx, &e);
      break;
    case KV_EV_DELETE:
      // The frame's close request is the macro exit, as Ctrl+W sends it.
      KvSendKelTalk(ctx->task, 1106);
      break;
    default:
      if (SSHandleWorkWindowEvent(ctx, &e)) ssLoopState(ctx).displayDirty = true;
      break;
  }
}

void handleProfileNotice(SSX* ctx, const unsigned char* bytes, size_t length) {
  int32_t flag = 0;
  if (length >= sizeof flag) std::memcpy(&flag, bytes, sizeof flag);
  if (flag != 0) return;
  if (SSGetProfileInfo(ctx)) ssSetTimers(ctx);
  KvMessageAbsorbed(ctx->task);
}

void runMacro(SSX* ctx, const unsigned char* bytes, size_t length) {
  const std::string name(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), length));
  if (name.empty() || name[0] == ' ') {
    SSBellMsg(ctx, 4135, XLT("No macro to run"), nullptr);
    return;
  }
  // No macro interpreter runs in the task's loop yet: the name is unknown.
  SSBellMsg(ctx, 4135, XLT("No macro to run"), name.c_str());
}

// A notice about a document other tasks work on. The codes this task reacts to stay
// unabsorbed so that the other tasks see them too; false for those.
bool handleDocNotice(SSX* ctx, const unsigned char* bytes, size_t length) {
  int32_t code = 0;
  const char* name = nullptr;
  if (!ACgetEvent(bytes, length, &code, &name)) return true;
  bool changed = false;
  switch (code) {
    case 4:
      if (!IsMyDoc(ctx, name)) {
        changed = SSHandleACDocMod(ctx, name) > 0;
        // A changed document may be the source of external links.
        changed = UpdtISRs(ctx, 0, 0) != 0 || changed;
      }
      break;
    case 6: changed = SSHandleACTerm(ctx, name) > 0; break;
    case 14: UpdateWinTitle(ctx, 0, 1); break;
    case 18: changed = SSHandleACOpen(ctx, name) > 0; break;
    case 19: SSUpdateExpressLine(ctx); break;
    default: break;
  }
  if (changed) ssLoopState(ctx).displayDirty = true;
  return !(code == 4 || code == 5 || code == 6 || code == 14 || code == 18 || code == 19);
}

void handle(SSX* ctx, int32_t kind, const unsigned char* bytes, size_t length) {
  switch (kind) {
    case MES_DOC_NOTICE:
    case MES_DOC_NOTICE_2:
    case MES_DOC_NOTICE_3:
      if (!handleDocNotice(ctx, bytes, length)) return;
      break;
    case MES_PROFILE:
      handleProfileNotice(ctx, bytes, length);
      return;
    case KV_MES_XEVENT:
      handleXEvent(ctx, bytes, length);
      break;
    case MES_RUN_MACRO:
      runMacro(ctx, bytes, length);
      break;
    case MES_HOST_COMMAND: {
      // A click on a sheet tab: 2, 0, the Shift state and the tab's label.
      int32_t head[3] = {};
      if (length < sizeof head + 1) break;
      std::memcpy(head, bytes, sizeof head);
      if (head[0] == 1) {
        SSZoomCornerButton(ctx);
        ssLoopState(ctx).displayDirty = true;
        break;
      }
      if (head[0] != 2) break;
      const std::string label(reinterpret_cast<const char*>(bytes) + sizeof head,
                              strnlen(reinterpret_cast<const char*>(bytes) + sizeof head, length - sizeof head));
      ssHandlePPushedMsg(ctx, head[2], label.c_str());
      ssLoopState(ctx).displayDirty = true;
      break;
    }
    case MES_KEL_TALK:
      SSTalkToKel(ctx, bytes, length);
      break;
    case MES_XFER: {
      // A macro's paste, posted to run once the macro call has returned.
      int32_t type = 0;
      if (length >= sizeof type) std::memcpy(&type, bytes, sizeof type);
      if (type == 0) {
        // Another client asks for our selection: the request (the window and the
        // request follow the type) is answered from the current window's copy.
        SSXferMessage m{};
        std::memcpy(&m, bytes, std::min(length, sizeof m));
        if (m.request) SSnewXferOut(ssSelectionWindow(ctx), m.request, ctx);
      }
      if (type == 1 && SSXferInHook) {
        // Received data: the window and the request follow the type, as the host queues them.
        SSXferMessage m{};
        std::memcpy(&m, bytes, std::min(length, sizeof m));
        if (m.request) SSXferInHook(ctx, m.window, m.request);
        // The whole window is drawn again: the data may have filled any cells.
        if (ctx->curWin && ObjType(ctx, ctx->curWin->view) == SS_TYPE_VIEW)
          static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view))->dispChanged = 1;
        ssLoopState(ctx).displayDirty = true;
      }
      if (type == 2 && SSXferPasteHook) SSXferPasteHook(ctx);
      if (type == 3) {
        // Another task took the selection: ours is dropped with the pending cut or copy.
        if (InfoMarks(ctx, 0)) {
          MarksKill(ctx);
          DspMarked(ctx);
        }
        SSUnSelectAllObjs(ctx);
        SSJVSetVariable(ctx, 18, 1);
        if (SSForgetCopiedTextHook) SSForgetCopiedTextHook(ctx);
        if (ctx->doc) ctx->doc->clipState = 0;
        ssLoopState(ctx).displayDirty = true;
      }
      SSStatusMessage(ctx, "");
      break;
    }
    case MES_SYS_EVENT:
      SSSysEvent(ctx, bytes, length, nullptr);
      break;
    case MES_SCROLL: {
      int32_t event[4] = {};
      std::memcpy(event, bytes, std::min(length, sizeof event));
      SSScrollEvent(ctx, event);
      break;
    }
    default:
      // Other transfers and system events have no handler yet.
      break;
  }
  KvMessageAbsorbed(ctx->task);
}

}  // namespace

int SSSysEvent(SSX* ctx, const void* notice, size_t length, void*) {
  int32_t head[8] = {};
  std::memcpy(head, notice, std::min(length, sizeof head));
  const int32_t kind = head[0], window = head[1];
  ssIntBackCalc(ctx);
  ssResetMouseUpdateTimer(ctx);
  if (window > 0 && ctx->curWinIndex >= 0 && ctx->curWinIndex < 4 && ctx->hostWindows[ctx->curWinIndex] != window)
    SetNewSSXWin(ctx, window, 1);
  switch (kind) {
    case 3: {
      KvXEvent e{};
      e.width = head[5];
      e.height = head[6];
      SSFrame* f = ssFrame(ctx);
      if (f && f->tabBar && f->vscroll && ctx->curWin && !ctx->curWin->noTabs && e.width > 0) {
        GtkRequisition bar{};
        gtk_widget_size_request(f->vscroll, &bar);
        gtk_widget_set_size_request(f->tabBar, e.width + bar.width, SS_TAB_BAR_PIXELS);
      }
      SSRedefWindow(ctx, e.width > 0 && e.height > 0 ? &e : nullptr);
      SSPlatesDisplayIsOutOfDate(ctx, 1);
      return 0;
    }
    case 5: {
      if (length < SS_DROP_FILE_MESSAGE) return kind;
      unsigned char message[SS_DROP_FILE_MESSAGE];
      std::memcpy(message, notice, sizeof message);
      const std::string path = ssDropFileMessagePath(message);
      if (path.empty()) return 0;
      KelData args = KvMakeArray(5);
      args = KvWriteArray(args, 0, KvMakeStrData(int(path.size()), path.c_str()));
      args = KvWriteArray(args, 1, KvMakeIntData(RecognizeFile(path.c_str())));
      try {
        KvFreeData(SSMacroHook.insertInset(ctx, 1300, args));
      } catch (const KelMacroError& e) {
        // The insertion's own refusal (a locked sheet, a file of no known kind).
        SSBellMsg(ctx, e.code, e.text.c_str(), e.path.c_str());
      }
      KvFreeData(args);
      ssLoopState(ctx).displayDirty = true;
      return 0;
    }
    default:
      return kind;
  }
}

int SSAutoSave(SSX* ctx) {
  SSLoopState& s = ssLoopState(ctx);
  if (ctx->readOnly || !ctx->doc || !ctx->doc->modified || s.backedUp) return 0;
  char backup[4096];
  int status = KvMakeBackupFile(ctx->doc->filePath, backup, sizeof backup);
  if (status == 0) status = DumpPellum(ctx, ctx->doc->revision, backup, 1, 80, 0);
  if (status == 0) {
    SSStatusMessage(ctx, XLT("Automatic Backup"));
  } else {
    char text[512] = "";
    if (getStr(status, text, sizeof text) != 0 || !*text) std::snprintf(text, sizeof text, "%d", status);
    char shown[1024];
    std::snprintf(shown, sizeof shown, "%s\n%s", text, XLT("failure to write backup file"));
    SuperMessage(shown);
  }
  s.backedUp = true;
  return 1;
}

int ssBackCalcSliceMs = 250;

int ssCountObsCells(SSX* ctx) { return ctx->obsCount; }

void ssDispBackCalcIntMsg(SSX* ctx, int interrupted, int count) {
  SSLoopState& s = ssLoopState(ctx);
  if (!s.backgroundOn) return;
  char text[128] = "";
  if (interrupted)
    std::snprintf(text, sizeof text, "%s", XLT("Calculation Interrupted"));
  else if (count > 99)
    std::snprintf(text, sizeof text, "%s%d", XLT("Cells to Calculate: "), count);
  SSStatusMessage(ctx, text);
  KvSyncDisplay();
}

void ssIntBackCalc(SSX* ctx) {
  SSLoopState& s = ssLoopState(ctx);
  if (!s.backgroundOn) return;
  s.backgroundDue = ssGetCurrentTime() + 0.5;
  if (!s.backgroundInterrupted) {
    ssDispBackCalcIntMsg(ctx, 1, 0);
    s.backgroundInterrupted = true;
  }
}

void ssResumeBackCalc(SSX* ctx) {
  SSLoopState& s = ssLoopState(ctx);
  if (s.backgroundInterrupted) {
    s.backgroundInterrupted = false;
    ssDispBackCalcIntMsg(ctx, 0, s.toCalculate);
    s.toCalculate = ssCountObsCells(ctx);
    s.progress = 0;
  } else {
    if (s.toCalculate <= 0) s.toCalculate = ssCountObsCells(ctx);
    ssDispBackCalcIntMsg(ctx, 0, s.toCalculate);
  }
}

int ssDoBackCalc(SSX* ctx, SSX::CalcQueue* list, int* count) {
  SSLoopState& s = ssLoopState(ctx);
  s.progress = 0;
  *count = 0;
  while (CalcNode* n = list->head) {
    const uint32_t id = n->cell;
    list->head = n->next;
    if (!list->head) list->tail = nullptr;
    const CellObj* c = CellPtr(ctx, id);
    const bool obsolete = c && c->hasFlag(CELL_F_OBS);
    if (obsolete) CalcCell(ctx, id, c->col(), c->row, c->sheet());
    ssUnlinkCellFromObsList(ctx, ctx->listPool, n);
    if (!obsolete) continue;
    ++*count;
    ++s.progress;
    --s.toCalculate;
    if (KvAlarmFired()) {
      if (s.progress >= 500) ssDispBackCalcIntMsg(ctx, 0, ssCountObsCells(ctx));
      return 2;
    }
  }
  return 1;
}

int ssPerformBackgroundRecalc(SSX* ctx) {
  SSLoopState& s = ssLoopState(ctx);
  int failure = 0;
  ctx->recalcTime = ssNow(&failure);
  ssResumeBackCalc(ctx);
  s.backgroundNow = false;
  KvSetAlarm(1, ssBackCalcSliceMs);
  int first = 0, second = 0;
  // The screen's cells first, then the rest of the calculation list; a remote
  // client's flush waits meanwhile.
  ctx->busyBits |= 0x2000u;
  if (ssDoBackCalc(ctx, &ctx->screenQueue, &first) == 1) ssDoBackCalc(ctx, &ctx->calcQueue, &second);
  ctx->busyBits &= ~0x2000u;
  KvSetAlarm(0, 0);
  if (!ctx->screenQueue.head && !ctx->calcQueue.head) {
    s.toCalculate = 0;
    SSStatusMessage(ctx, "");
    KvSyncDisplay();
  }
  ctx->recalcTime = -1;
  return first + second > 0;
}

int ssPerformTimedActivities(SSX* ctx) {
  SSLoopState& s = ssLoopState(ctx);
  int did = SSCheckTodoList(ctx);
  const double now = ssGetCurrentTime();
  bool skip = false;
  if (s.strokeDue != -1 && s.strokeDue <= now) {
    s.strokeDue = -1;
    if (ssStrokeAutoStep(ctx)) did = 1;
  }
  if (s.hintDue != -1 && s.hintDue <= now) {
    s.hintDue = -1;
    SSDoUpdateHintWindowFromXEvent(ctx, s.hintX, s.hintY);
    skip = true;
  }
  // Link polling and the backup wait while a cell is edited (their due times stay).
  auto periodic = [&](int32_t on, double* due, int64_t periodMs, int (*work)(SSX*)) {
    if (!on || now < *due) return;
    if (s.cellEdit) {
      skip = true;
      return;
    }
    if (work(ctx)) did = 1;
    *due = now + double(periodMs) / 1000;
  };
  periodic(ctx->linkPollOn, &ctx->linkPollDue, ctx->linkPollPeriodMs, ssLinksUpdated);
  if (ctx->doc && ctx->doc->calcMode == 2 && now >= ctx->intervalDue) {
    ReCalc(ctx, 1);
    ctx->intervalDue = ssGetCurrentTime() + double(ctx->doc->calcInterval) / 1000;
    did = 1;
  }
  periodic(ctx->autoSaveOn, &ctx->autoSaveDue, ctx->autoSavePeriodMs, SSAutoSave);
  if (!did && s.backgroundOn) {
    if (now > s.backgroundDue || s.backgroundNow) {
      did = ssPerformBackgroundRecalc(ctx);
      s.backgroundDue = now;
    }
    if (!skip) {
      if (did) s.displayDirty = true;
      s.backgroundOn = ssBackCalcEnabled(ctx);
      if (s.backgroundOn && !s.backgroundInterrupted) {
        const double ms = (s.backgroundDue - now) * 1000;
        return ms < 0 ? 0 : int(ms);
      }
    }
  }
  if (did) s.displayDirty = true;
  return ssNextTimeout(ctx, now);
}

int SSUImain(SSX* ctx, void*) {
  SSLoopState& s = ssLoopState(ctx);
  if (!s.stroke) ssSetTimers(ctx);
  unsigned char bytes[KV_MES_MAX];
  for (;;) {
    if (s.stop) return 0;
    int32_t kind = 0;
    size_t length = 0;
    // A remote client's pending changes go out while the task is idle; the flush
    // says how soon it wants to be called again.
    int32_t timeout = s.timeout;
    if (SSRemoteFlushHook)
      if (const int flush = SSRemoteFlushHook(ctx); flush >= 0 && (timeout < 0 || flush < timeout)) timeout = flush;
    const int32_t wait = s.displayDirty && !s.stroke ? 0 : (timeout < 0 ? NO_TIMEOUT_WAIT : timeout);
    if (!KvTimedGetMessage(ctx->task, wait, &kind, bytes, sizeof bytes, &length)) {
      if (s.displayDirty && !s.stroke) return 0;
      if (!s.stroke) s.timeout = ssPerformTimedActivities(ctx);
      continue;
    }
    handle(ctx, kind, bytes, length);
    if (!s.stroke) ssSetTimers(ctx);
  }
}

void ssMainLoop(SSX* ctx) {
  SSUpdateDisplay(ctx);
  // Charts that follow their cells are drawn again once the cells are shown.
  if (ctx->doc && (ctx->doc->calcFlags[0] & CALC1_CHART_PREF) && ctx->doc->charts) DrawGraphs(ctx);
  ssRefreshEditLine(ctx);
  NewThumbs(ctx);
  KvSyncDisplay();
  ssLoopState(ctx).displayDirty = false;
}

void ssRepaintWhileWaiting(void* data, const KvXEvent* event) {
  auto* ctx = static_cast<SSX*>(data);
  handleXEvent(ctx, reinterpret_cast<const unsigned char*>(event), sizeof *event);
  if (ssLoopState(ctx).displayDirty) ssMainLoop(ctx);
}

void ssRunEventLoop(SSX* ctx) {
  while (!ssLoopState(ctx).stop) {
    SSUImain(ctx, nullptr);
    ssMainLoop(ctx);
  }
}
