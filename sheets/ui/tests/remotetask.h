// A spreadsheet task that the host serves by a remote display client, with a macro
// task to call it from (the macro entry's own pair of tasks), its first window set
// up for the client with its two editors: for the remote client's tests, bench and
// fuzz target.
#pragma once

#include "calltasks.h"
#include "dumpread.h"
#include "recalc.h"
#include "kvtasks.h"
#include "ssedline.h"
#include "ssjava.h"
#include "ssjvreport.h"
#include "ssregions.h"

struct RemoteSheetTask : SSCallTasks {
  // The task's window id, the client's connection and the first window's host window;
  // the document loaded from a dump first when one is named (its status in loaded).
  int loaded = 0;
  RemoteSheetTask(int32_t windowId, int32_t connection, int32_t hostWindow, const char* dump = nullptr) {
    ssJVInstallNoteHooks();
    KvTask* t = KvTaskSlot(sheet);
    t->remoteClient = 1;
    t->remoteChangeNotes = 1;
    t->remoteConnection = connection;
    t->remoteWindowId = windowId;
    VfyContext(sheet);
    if (dump) {
      loaded = LoadPellum(ctx, dump, 0, -1, 0);
      ReCalc(ctx, 0);
    }
    ctx->hostWindows[0] = hostWindow;
    setUpWindow();
    VfyContext(0);
  }
  // The current window, sized and with its editors, as the client sees it set up.
  void setUpWindow() {
    ctx->curWin->widthMils = 8000;
    ctx->curWin->heightMils = 5000;
    ctx->curWin->showEditLine = 1;
    ssGridView(ctx).workWidth = 600;
    InitEditLine(ctx);
    SSJavaNotifyNewSSTask(ctx);
  }
};
