// The clipboard built-ins: copy and cut note what is to be transferred and offer it
// to the host's selection service; paste is deferred, posted to the task's own queue
// as a data transfer and run by the event loop, and its result kept for the macro.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// The data-transfer message: kind 184, 1052 bytes, the first 32-bit word the type.
constexpr int32_t SS_XFER_MESSAGE = 184;
constexpr int32_t SS_XFER_IN = 1;
constexpr int32_t SS_XFER_PASTE = 2;
constexpr size_t SS_XFER_BYTES = 1052;

// Code 1121 (also an export-table entry) and 1122: [optional range list].
extern "C" KelData SSKelCopy(SSX* ctx, KelData args);
KelData SSKelCut(SSX* ctx, KelData args);
// Codes 1123 [target, ignored, link] and 1164 [target, what, operation, flag, flag]:
// the request is stored and posted; null at once.
KelData SSKelPaste(SSX* ctx, KelData args);
KelData SSKelPasteSpecial(SSX* ctx, KelData args);
KelData ssKelDeferredPaste(SSX* ctx, KelData args, int code);
// Code 1211: [copy range text] while a copy can be pasted from this document, else null.
KelData SSKelGetClipBoardRng(SSX* ctx);
int ssPasteSpecialAllowed(SSX* ctx);

// The event loop's transfer of type 2: runs the stored paste; its status. A paste
// that did not run to its end keeps its request.
extern "C" int ssDoWinXferPaste(SSX* ctx);
int ssDoKelPaste(SSX* ctx, KelData args, int* done);
// The event loop's transfer of type 1: the data received goes in at the waiting
// paste's target (else at the cursor), the cursor kept; the paste request is freed
// in every case. 0, or the target's location message number.
struct KvXferRequest;
int ssDoWinXferIn(SSX* ctx, int window, KvXferRequest* data);
// The edit-line text the last copy took, empty when it took none.
const char* ssKelCopiedText(const SSX* ctx);
int ssDoKelPasteSpecial(SSX* ctx, KelData args, int* done);
// The kept result of the last deferred paste (sub-code 14 of code 1267): a copy,
// the record freed; null while none is kept.
KelData ssKelTakePasteResult(SSX* ctx);
// Frees a stored request or result (the context goes).
void ssKelFreeDeferredPaste(SSX* ctx);
