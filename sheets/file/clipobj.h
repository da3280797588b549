// Objects through the clipboard: the selected object's document offered to other
// clients (and a cut object released once fetched), another owner's document placed
// as a new object at the current cell, and the document's own copied or cut object
// pasted inside it.
#pragma once

#include <cstdint>

#include "kvselection.h"
#include "ssobj.h"
#include "ssx.h"

// The document target an object of the kind offers; 0 for none.
intptr_t ssObjXferTarget(int kind);
// 1 when it answered the request for the selected object.
int ssCanProvideXferStuff(SSX* ctx, KvXferRequest* request);
int SSWriteGraphicObjToClipBoard(SSX* ctx, KvXferRequest* request, const char* name);
// Another owner's document as a new object at the current cell: 1, or an error code.
int SSxferInGraphicObj(SSX* ctx, KvXferRequest* request);
void SSHandleObjCopyMove(SSX* ctx, int copyState, const char* name);
void CopyMoveObj(SSX* ctx, int copyState, const char* name, int view, Coord cell);
void ssRemoveObjFromScreen(SSX* ctx, SSObj* obj);
