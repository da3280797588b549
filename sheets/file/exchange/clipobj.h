// Objects through the clipboard: the selected object's document and its inset
// description offered to other clients (and a cut object released once fetched),
// another owner's document or inset placed as a new object at the current cell, and
// the document's own copied or cut object pasted inside it.
#pragma once

#include <cstdint>

#include "kvselection.h"
#include "ssobj.h"
#include "ssx.h"

// The document target an object of the kind offers; 0 for none.
intptr_t ssObjXferTarget(int kind);
// The targets an object of the kind offers: its inset description, then its document
// target when it has one; the count, 0 for a kind that gives nothing.
int ssObjXferTargets(int kind, intptr_t targets[2]);
// 1 when it answered the request for the selected object.
int ssCanProvideXferStuff(SSX* ctx, KvXferRequest* request);
int SSWriteGraphicObjToClipBoard(SSX* ctx, KvXferRequest* request, const char* name);
// The object's inset description, a new KEL array of 13 elements owned by the caller.
KelData SSGetClipBoardDataForInset(SSX* ctx, const SSObj* obj);
// Another owner's document as a new object at the current cell: 1, or an error code.
int SSxferInGraphicObj(SSX* ctx, KvXferRequest* request);
void SSHandleObjCopyMove(SSX* ctx, int copyState, const char* name);
void CopyMoveObj(SSX* ctx, int copyState, const char* name, int view, Coord cell);
void ssRemoveObjFromScreen(SSX* ctx, SSObj* obj);
