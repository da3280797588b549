// The remote display client: a thin client that draws the grid itself from the
// cell, attribute-pool, object and view descriptions the module sends it, and sends
// back requests (macro commands 3000 to 3022 through KelbSSCall). Notices go out
// through the host's remote channel (host/wp/kvjava.h); what is sent when, and how
// the changes are collected and paced, is in ssjvreport.h.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

struct SSObj;

// The commands of the client: code 3000 to 3022, up to four arguments (borrowed,
// absent ones null). Every argument's kind is checked and every text bounded before
// it is used; a wrong one fails the command with error 4135 and changes nothing.
KelData SSJVKelDoIt(SSX* ctx, int code, const KelData* args);

// 1 when the host serves the task by a remote client and the current window has a
// remote window id. Every caller tests it before it notes or sends anything.
int ssInJavaMode(SSX* ctx);
// The same for one window of the context.
int ssJVWinIsRemote(SSX* ctx, const SSWin* win);

// A notice to the client of one window, and to every remote window of the document
// (the active one first, then around): [remote window id, code, value] on the
// window's connection. Both take the value over.
void ssJVWinNotify(SSX* ctx, SSWin* win, int code, KelData value);
void SSJVNotifier(SSX* ctx, int code, KelData value);
// Notice 211: the cursor, the edit text and its highlight, the selection and the
// window's top-left cell (only while the client asked for selection notices).
void ssJavaSelectionNotify(SSX* ctx);
// Notice 217: the object status of the named object.
void ssJavaObjStatusNotify(SSX* ctx, const char* name);
// The selection as {start column, start row, start sheet, end column, end row, end
// sheet} per mark; null without marks.
KelData ssJavaGetSelections(SSX* ctx);

// Setting up the client of a new task or window (code 6) and reloading it (202 full,
// 220 light).
void SSJavaNotifyNewSSTask(SSX* ctx);
void SSJavaNotifyReload(SSX* ctx, int full);

// Descriptions: a cell (8 elements; the entry text of a formula only when asked for),
// an attribute index's pool (15 elements), an object (10 elements), the view
// description of command 3001 (33 elements) and one view's (19 elements; an unknown
// name aborts the macro with 4135 "Unknown view name").
KelData JavaCellInfo(SSX* ctx, int col, int row, int sheet, int withEntry);
KelData JavaOnePool(SSX* ctx, int index);
KelData JavaReportOneObject(SSX* ctx, const SSObj* obj);
KelData SSJavaGetViewInfo(SSX* ctx);
KelData JavaGetOneViewInfo(SSX* ctx, const char* name);
// Cell descriptions of every cell of the ranges of a range text, entry texts included;
// more than SSJV_RANGE_CELLS_MAX cells in all fail the macro with 4135.
constexpr int64_t SSJV_RANGE_CELLS_MAX = 100000;
KelData SSJavaGetRangeInfo(SSX* ctx, const char* text);
// The client's object numbering (0 for a kind that is not reported) and a colour
// index as 0xRRGGBB.
int SSJVObjType(uint32_t kind);
int SSJVGetColor(SSX* ctx, int index);

// Requests.
void SSJVSetEditLine(SSX* ctx, const Coord* at, const char* text, int start, int end);
int SSJVLoadCell(SSX* ctx, const Coord* at, const char* text);
void SSJavaReshapeObject(SSX* ctx, const char* name, const int32_t rect[4]);
void SSJVSetCurWin(SSX* ctx, int32_t hostWindow);
void SSJavaHandleStrokeSelect(SSX* ctx, const int32_t rect[4]);

// Notices of window and document state.
void SSJVSetRmInfo(SSX* ctx);
void SSJVSetUndoType(SSX* ctx);
void SSJVSetCurview(SSX* ctx);
void SSJVSetVariable(SSX* ctx, int number, int value);
void SSJVUpdateRowColFormat(SSX* ctx, int sheet, int kind, int number, int attr);
void SSJVUpdatePageBreaks(SSX* ctx);
void SSJVSetZoomFactor(SSX* ctx, int percent, int charWidth, int charHeight);
void SSJVUpdateNameFlags(SSX* ctx);
void SSJavaNotifyStrokeSelectMode(SSX* ctx, uint32_t kind);
void JavaNotifyChartObsolete(SSX* ctx, const char* chart);
void SSJVCloseWindow(SSX* ctx);

// For the host (export table): the task's window id, with the current window's host
// window id in the upper 16 bits for a spreadsheet task.
extern "C" int32_t SSJVGetCurwinId(int task);

// The client extent of a sheet as the view description set it (0 and 0 before).
void ssJVClientExtent(const SSX* ctx, int sheet, int* lastCol, int* lastRow);
void ssJVSetClientExtent(const SSX* ctx, int sheet, int lastCol, int lastRow);
// Forgets the context's remote state (with its windows' report records).
void ssJVForget(SSX* ctx);
