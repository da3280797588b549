// Objects placed on a sheet: charts, pictures, buttons, audio clips and the documents
// of the suite's other applications, each a task-heap record held in its sheet's
// object list in stacking order (index 0 the bottom). The record carries what the
// sheet keeps of an object: its anchor cells, its rectangle in the sheet's main view,
// its sizes and its flags; reading, measuring and drawing the object's document
// belong to the application that owns it, reached through named macros.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvvalue.h"
#include "objrec.h"
#include "ssx.h"

// A new zeroed record (no instance, sheet fields of its anchor set) appended to the
// sheet's list; null when the sheet does not exist or the heap is exhausted.
SSObj* SSAllocObj(SSX* ctx, int sheet);
// A record of the kind on the sheet as the file and clipboard code place it: name
// (cut at 1024 characters), path (kept when linked or given), anchored at A1, scales
// 100, property 1, printed, clip mode 1, no live instance yet.
SSObj* SSCreateObj(SSX* ctx, const char* name, uint32_t kind, const char* path, int linked, int sheet);
// The full creation a command makes: the live instance is asked of the owning
// application, the document loaded and measured, sizes set and the object placed in
// every view of its sheet. Null when it cannot be allocated; an object whose instance
// cannot be made is returned in its list without size or positions.
SSObj* SSCreateObjFull(SSX* ctx, const char* name, uint32_t kind, const char* path, int linked, const char* macro,
                       const char* filterMacro, int32_t x, int32_t y, int32_t width, int32_t height,
                       const char* title, int buttonKind, int32_t instanceId, Coord anchor, KelData sourceInfo,
                       int docType, int newDoc);
// A button's label extent (autoSize 0) or its size from its title (1), measured by
// the window's text measures; the window installs it. Without one a new button is
// the bare margins, 30 by 20 pixels.
using SSButtonSizer = void (*)(SSX* ctx, SSObj* obj, const char* title, int autoSize);
extern SSButtonSizer ssButtonSizerHook;
// Frees an object record and what it owns (it must be out of its list): its temporary
// file when embedded, its live instance, its texts and descriptor.
void ssFreeObj(SSX* ctx, SSObj* obj);
void SSFreeObj(SSX* ctx, SSObj* obj);
// Frees every object of the sheet and its list.
void SSFreeObjsOnPlate(SSX* ctx, int sheet);
void SSFreeSheetObjs(SSX* ctx, int sheet);
// Takes the object out of its sheet's list (an object not in it is ignored).
void removeObjFromList(SSX* ctx, SSObj* obj);
void ssRemoveObjFromList(SSX* ctx, SSObj* obj, int sheet);
// Flag 0 hides the object; otherwise it leaves every view and its list and is freed
// (a chart is closed through "ss_do_close_chart$" first).
void ssHandleHideDeleteObj(SSX* ctx, SSObj* obj, int deleteIt);

// Stacking order: 1 when the order changed, 0 when the object was not found (or is
// still being built) or already at that end.
int SSMoveObjForward(SSX* ctx, SSObj* obj);
int SSMoveObjBackWard(SSX* ctx, SSObj* obj);
int SSMoveObjToFront(SSX* ctx, SSObj* obj);
int SSMoveObjToBack(SSX* ctx, SSObj* obj);

// After a load: every object completed, sized and placed in the views.
void SSInitObjects(SSX* ctx);
// Copies a whole record over the named object (its list slot and owned data kept
// apart); the object, or null.
SSObj* SSEditObj(SSX* ctx, const SSObj* source, const char* name);
int SSUniqueObjName(SSX* ctx, const char* name);
SSObj* SSSetObjUpdate(SSX* ctx, const char* name);
// The new record takes the list slot of the old one.
void SSUpdateGraphicObjList(SSX* ctx, SSObj* oldObj, SSObj* newObj);
int ssGetAllPlatesObjects(SSX* ctx);
// Sizes: the on-sheet size from the source size and back, in the view.
void ssObjDstSizeFromSrcSize(SSX* ctx, SSObj* obj, int view);
void ssObjSrcSizeFromDstSize(SSX* ctx, SSObj* obj, int view);

// A new unique object name for the kind ("Chart", "Chart1", ...); 0 when none is left.
int SSGenObjName(SSX* ctx, uint32_t kind, char* out);
// Makes an empty temporary file, mode 0600, from the kind's template and writes its
// path; 0 when none can be made.
int SSGenObjTempFile(SSX* ctx, uint32_t kind, char* out, size_t size);
// "Graphics" 1, "Chart" 2, "Audio" 8, "Button" 16; anything else 0.
int SSCvtStrToObjType(const char* text);
// The property letters "M", "R", "A", "P", "L", "H" that apply, in that order.
void SSCvtPropertiesToStr(const SSObj* obj, char* out);
void SSExtractProperties(const SSObj* obj, int* m, int* r, int* h, int* l, int* a, int* p);
void ssInitGrObjAttrs(SSObj* obj);
// The object's document bytes brought up to date from its application (or its file);
// the caller's pointer follows the record when it moves.
void SSGetNewObjBuffer(SSX* ctx, SSObj** obj);
void SSGetAllNewChartFiles(SSX* ctx);
// Replaces the object's document bytes.
int ssSetObjBuffer(SSX* ctx, SSObj* obj, const void* bytes, size_t length);

// The object kind of a document type, as the macro layer maps it; 1024 when it cannot.
uint32_t ssObjTypeFromDocType(SSX* ctx, int docType);
// The file's bytes become the object's document; 0 when it cannot be read.
int SSReadGraphicObjFile(SSX* ctx, SSObj* obj, const char* path);
// Shows a failed object macro's error: the texts of elements 1 and 0 of its result.
void ssShowMacroError(int status, KelData result);
// A task-heap copy of the text; null for null.
char* ssObjStrCopy(SSX* ctx, const char* text);

// The owning application's services, reached by macro; each answers 1 on success.
// Creating asks "ss_insert_inset$" for the instance (its answer gives the filter
// macro, the macro, the application type and the descriptor); reading sends the file
// ("ss_ins_read_file$") or the bytes ("ss_ins_read_buffer$"), a failure destroying
// the instance; measuring asks a chart's extent ("ss_gfx_object_get_extent$") or any
// other document's size in its units ("measure_inset_object$"); destroying calls the
// kind's destroy macro (audio and other applications' documents keep theirs).
// Without a host that exports them they fail and the object is shown as a frame.
int ssCreateInsetObj(SSX* ctx, SSObj* obj, const char* file);
int ssReadInsetObj(SSX* ctx, SSObj* obj, const char* file);
int ssMeasureInsetSize(SSX* ctx, SSObj* obj);
void ssDestroyInsetObj(SSX* ctx, SSObj* obj);
// Opens the object's document in its application's own window ("ss_start_inset_obj$"):
// an embedded document through an owner-only temporary file, the object's macro only
// while the host allows a document's macros. The application's answer, or -1 when
// the document is already open ("object already open", from a macro "object alreay
// open") or the call failed.
int ssDoOpenInsetObject(SSX* ctx, SSObj* obj, int fromMacro);
// A builder form is told its container, the object's anchor cells, in a record of 16
// bytes, little-endian: first and last row (32 bits each), then first column, first
// sheet, last column and last sheet (16 bits each), through "bldrSetContainerInfo"
// (instance, 3, record); at its creation, after a move and when it is laid out
// again. Nothing for other kinds or without an instance.
void ssSetBuilderContainerContext(SSX* ctx, const SSObj* obj);
// The root path of a builder form's files ("KvfBuilderSetRootPathname" with
// [instance, file]).
void ssSetBuilderInsetFilename(SSX* ctx, int32_t instanceId, const char* file);

// The object's inset descriptor [TYPE, UID, INFO, UNITS, PARENTS, ICON] with the
// given information (copied; none for null) and units of mils.
KelData ssMakeKvInsetObjP(SSX* ctx, const SSObj* obj, KelData info);
// A chart's own area as a descriptor's information: [[source x, y, width, height],
// null] (mils, the descriptor's units).
KelData ssChartAreaInfo(const SSObj* obj);
// The descriptor a chart is painted by: its instance over the chart's own area, so
// that the chart shows and not the graphic's whole page; a stored descriptor that is
// no array stays as it is.
KelData ssChartPaintInsetObj(SSX* ctx, const SSObj* obj);

// The object the next placement with the mouse makes, kept in the context: made
// empty on first use (null when the heap is exhausted), freed with the context.
SSObj* ssPlacingRecord(SSX* ctx);
void ssFreePlacing(SSX* ctx);
// Creates the pending object at the current cell with its placement settings.
SSObj* ssCreateGraphicObjNow(SSX* ctx, SSObj* pending);

// Other tasks' notices about a document that objects show (each returns the number of
// objects concerned; any marks the objects for redrawing): opened elsewhere, the
// object is locked and a chart's groups are edited in a copy; changed, a chart takes
// the copy back and the object reads the file again; ended, the lock it had returns.
int SSHandleACOpen(SSX* ctx, const char* path);
int SSHandleACDocMod(SSX* ctx, const char* path);
int SSHandleACTerm(SSX* ctx, const char* path);

