// The task's end through the macro exit, the macro messages the task is sent, the
// failure every built-in (the window's own and the macro layer's) goes through, and
// the switch to the window a macro addresses and back.
#pragma once

#include <cstddef>

#include "ssx.h"

// In a window other than the first, closes only that window: 0. In the first, closes
// the document: the task's loop ends, and the task main then takes the window down,
// releases the file's lock, frees the context and ends the task with status 0: 1.
int SSKelExit(SSX* ctx);
// Closes every window of the document but the first, which keeps its plain title.
void ssCloseOtherWindows(SSX* ctx);
// Answers one macro message the task was sent (kind 163: the command code as one
// int32); the code. The exit message (1106) closes the document.
int SSTalkToKel(SSX* ctx, const void* message, size_t length);

// Failing: the window is restored and the error (code, message, subject) raised in the
// calling macro. Null texts are empty. They do not return.
[[noreturn]] void SSKelAbort(SSX* ctx, int code, const char* subject, const char* message);
[[noreturn]] void SSKelStrAbort(int code, const char* message, const char* subject);
// Set by a failure through SSKelAbort, so that the macro entry raises it again in
// the calling macro.
extern int SSrethrowKelError;

// The window the macro addresses made current (the current one remembered), and the
// remembered one made current again.
void ssSetKelMacroWin(SSX* ctx);
void ssResetCurWin(SSX* ctx);
