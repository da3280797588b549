// Services of the spreadsheet window that the engine calls: numbered messages, the
// display set-up values, the sheet tabs' redraw mark and the context of a task.
#pragma once

#include "ssx.h"

// Rings and shows the numbered message of the catalogue (20596: the object table
// cannot be set up); the number is kept in the SSX's macro error field.
void bellmsg(SSX* ctx, int number, ...);
// The context's five display set-up values.
void InitDispSetup(SSX* ctx);
// Marks the sheet tabs for redrawing.
void SSPlatesDisplayIsOutOfDate(SSX* ctx, int which);
// The SSX the host keeps for a spreadsheet task, null when it has none.
extern "C" SSX* KvGetSSTaskInfo(int task);
// The paste a macro deferred (data transfer type 2), which the event loop runs; the
// macro layer installs it.
extern int (*SSXferPasteHook)(SSX* ctx);
// Data received for the window (data transfer type 1), which the macro layer puts in.
struct KvXferRequest;
extern int (*SSXferInHook)(SSX* ctx, int window, KvXferRequest* data);
// Another client took the selection: the text a copy kept is dropped with it.
extern void (*SSForgetCopiedTextHook)(SSX* ctx);
// The head of a data-transfer message of type 1: the host window and the request,
// which lives in the host until the message is handled.
struct SSXferMessage {
  int32_t type;
  int32_t window;
  KvXferRequest* request;
};
// The current user's name, for the document's "Revisor" comment; cut to size - 1
// characters.
void ssGetUserName(SSX* ctx, char* out, int size);
// An information message: the catalogue text of the number and the text after it, on
// the status line (the context's message buffer); the macro error is left alone.
void infomsg(SSX* ctx, int number, const char* text);
// Writes the status line (the context's message buffer, which every window shows).
void SSStatusMessage(SSX* ctx, const char* text);
// Shows the message buffer on the status line of the document's window; the window
// layer installs it.
extern void (*SSStatusShownHook)(SSX* ctx);
