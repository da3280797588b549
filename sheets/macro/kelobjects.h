// The placed-object built-ins of the macro entry: an object's information array read
// and written, its property, state, extent, location and stacking order, placing it
// at a cell, deleting, renaming and finding it; preparing the object the mouse
// places, linking and embedding documents, buttons and their titles, opening an
// object's document and its embedding information.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

struct SSObj;

// The 13-element information array of an object (a stored property 0 becomes 1).
KelData ssGetObjInfo(SSX* ctx, SSObj* obj);
// 1 when exactly one finished, selected object of the type (65535: any) lies on the
// document's sheets; with skipLocked locked ones do not count.
int ssExactlyOneObjSelected(SSX* ctx, int type, int skipLocked);

KelData SSKelGetCurObjInfo(SSX* ctx, KelData name);
KelData SSKelSetObjInfo(SSX* ctx, KelData name, KelData info);
KelData SSKelGetObjs(SSX* ctx, KelData mask, KelData changedOnly);
KelData SSKelGetSelectedObjects(SSX* ctx, KelData args);
KelData SSKelObjGetNames(SSX* ctx);
KelData SSKelObjSetProperty(SSX* ctx, KelData args);
KelData SSKelObjGetProperty(SSX* ctx, KelData args);
KelData SSKelObjGetState(SSX* ctx, KelData name);
KelData SSKelObjSetTaskId(SSX* ctx, KelData args);
KelData SSKelObjGetExtent(SSX* ctx, KelData name);
KelData SSKelSetObjExtent(SSX* ctx, KelData args);
KelData SSKelObjGetNewChartSize(SSX* ctx, KelData name);
KelData SSKelObjGetLocation(SSX* ctx, KelData name);
KelData SSKelObjSetLocation(SSX* ctx, KelData name, KelData location);
KelData SSKelInsertGrObjAtCell(SSX* ctx, KelData args);
// [name, x, y, width, height] in mils: the object's place in the document; no command
// code, reached by name (ssRegisterNativeMacros).
KelData SSKelInsetObjAtDocPos(SSX* ctx, KelData args);
// Codes 1230 to the back, 1231 to the front, 1232 forward, 1233 backward.
KelData SSKelObjReStack(SSX* ctx, int code, KelData name);
KelData SSKelDeleteObj(SSX* ctx, KelData name);
KelData SSKelRenameObject(SSX* ctx, KelData args);
KelData SSKelFindGraphicObject(SSX* ctx, KelData name);
KelData SSKelRedrawChart(SSX* ctx, KelData name);
KelData SSKelLockObjFromDialog(SSX* ctx, KelData name);
KelData SSKelUnLockObjForDialog(SSX* ctx, KelData name);
KelData SSKelGenNextObjName(SSX* ctx, KelData kind);

// Object creation.
KelData SSKelDragInsetObj(SSX* ctx, KelData settings, KelData text, KelData id);
// A new object at the current cell from a settings array (type, name, path, the
// rectangle, macro at 9, title at 17); no command code, reached by name.
KelData SSKelInsetObj(SSX* ctx, KelData settings);
// 1300 links (element 4 the datum), 1301 embeds (element 4 the open flag, 5 the datum).
KelData ssInsertInset(SSX* ctx, int code, KelData args);
// The button's identifier (the dispatcher gives the macro null).
KelData SSKelInsertButton(SSX* ctx, KelData args, KelData reformat);
KelData SSKelSetButtonTitle(SSX* ctx, KelData name, KelData title);
KelData SSKelGetButtonTitle(SSX* ctx, KelData name);
KelData SSKelOpenInsetObject(SSX* ctx, KelData name);
KelData SSKelGetInsetInfo(SSX* ctx, KelData name);
KelData SSKelSetInsetInfo(SSX* ctx, KelData args);

// "ss_start_inset_obj$" (macro text, document type, file, document directory, window
// title, 0, chart flag): opens the file in a task of the application whose document
// it is (the sheet, the graphics or the Dedir module's task main, loaded as the host
// loads them), started beside the calling sheet's task without waiting for it. The
// sheet hears through its queue that the document is open, and when the task has
// ended that it changed (when the file did) and closed. The new task's unique id;
// a document of an application without such a module raises 4106.
KelData ssStartInsetObjMacro(KelData args);
// "ssx_destroy$" (id): frees the context made for a placed sheet or data object; a
// task's own context and an unknown id are left alone. 0.
KelData ssxDestroyMacro(KelData args);
