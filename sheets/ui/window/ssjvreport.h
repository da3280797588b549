// What a remote display client has not been sent yet, per window: the cells that
// changed since the last flush (one bit per cell in per-row records made only for
// rows that changed), the attribute records added since the last report, objects that
// changed and the ranges the client displays. The engine notes changes through the
// hook this installs; the event loop flushes while idle, about fifty cells a notice,
// and waits what the flush answers. Structural changes reload the client instead,
// possibly deferred until a batch of commands ends.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

struct SSObj;

constexpr int SSJV_ROW_BYTES = 88;   // columns 0 to 703
constexpr int SSJV_OBJ_SLOTS = 10;
constexpr int SSJV_REPORT_CELLS = 50;

struct SSJVRowRec {
  int32_t first, last;                  // first and last changed column
  uint8_t bits[SSJV_ROW_BYTES];         // column c: bit c % 8 of byte c / 8
};
struct SSJVRowVec {
  int32_t count;
  SSJVRowRec** rows;                    // count entries, null for unchanged rows
};
// Bits of SSJVReport::state.
enum : int32_t { SSJV_FULL_REPORT = 1, SSJV_MORE_WAITING = 2 };
struct SSJVReport {
  int32_t state;                        // 3 after creation or a reload request; 2 all sent
  int32_t nextAttr;                     // first attribute-pool index not yet sent
  SSJVRowVec* sheets[SS_LAST_SHEET + 1];
  int32_t highestSheet;                 // -1 when no sheet has changes
  int32_t fullFlush;                    // the next flush sends all changed cells
  int32_t lastUndo;                     // undo type last sent, -1 after creation
  int32_t nRanges;
  Rng* ranges;                          // the ranges the client displays
  int32_t loading;                      // the client (re)loads
  int32_t allObjects;                   // the object list must be sent whole
  SSObj* objs[SSJV_OBJ_SLOTS];          // objects whose change is still to be sent
  int32_t objFlags[SSJV_OBJ_SLOTS];
  int32_t connection;                   // the host connection of the client
};

// Installs the engine's change-note hook (once; the task main and the tests call it).
void ssJVInstallNoteHooks();

SSJVReport* JavaCreateTaskInfo(SSX* ctx, SSWin* win);
void SSFreeJavaInfo(int task, SSWin* win);
void JavaResetPoolSizes(SSX* ctx);

void SSJVWinNoteCell(SSX* ctx, SSWin* win, int col, int row, int sheet);
void JavaNoteCell(SSX* ctx, int col, int row, int sheet);
int JavaActionNoter(SSX* ctx, uint32_t cellId, const Coord* coord, void* data);
int SSJVWinActionNoter(SSX* ctx, uint32_t cellId, const Coord* coord, void* data);
int SSJVDefStyleNumNoter(SSX* ctx, uint32_t cellId, const Coord* coord, void* data);
int SuppressedJavaSheet(int sheet);

// Sends the current window's pending changes: -1 nothing pending, 0 more to send, 10
// busy.
int SSJVFlush(SSX* ctx, int all);
// Every window with a remote id flushed (each made current for its call): the
// smallest non-negative answer, -1 when all are -1.
int ssJVFlushWindows(SSX* ctx);
void SSKelJavaFlush(SSX* ctx, int flag);
void JavaFlushAll(SSX* ctx);
void SSJVSetObjectFlush(SSX* ctx, int flag);
void SSJVReportObjects(SSX* ctx);
void SSJavaUpdateObjectInfo(SSX* ctx, const char* name, SSObj* obj, int flag);
// The object report (notice 204's value), null without objects; attribute pools from
// the window's next index (advancing it), null when none are new.
KelData JavaReportObjects(SSX* ctx);
KelData JavaReportPools(SSX* ctx, SSJVReport* rep);

void SSJVKelSetDispRange(SSX* ctx, const char* text, int width, int height);
void SSJVRedefWindow(SSX* ctx, int width, int height);
void ssJavaStatusMessage(SSX* ctx, const char* text);

// Reloads (hammers).
void SSJVBigHammer(SSX* ctx, int full, const char* reason);
void SSJVSmallHammer(SSX* ctx);
void SSJVDeferHammer(SSX* ctx);
void SSJVResumeHammer(SSX* ctx);
int ssJavaResetClient(SSX* ctx, int full);

void SSJVSetSelectionNotify(SSX* ctx, int flag);
int SSJVSelectionNotifyOn(SSX* ctx);
KelData SSJVUpdateNamedRanges(SSX* ctx);
void SSJavaNotifyResize(SSX* ctx);
void SSJavaDftFontInfo(SSX* ctx);
int JavaReportRowHeights(SSX* ctx);
