// The task's end through the macro exit, and the macro messages the task is sent.
#pragma once

#include <cstddef>

#include "ssx.h"

// In a window other than the first, closes only that window: 0. In the first, closes
// the document: the task's loop ends, and the task main then takes the window down,
// releases the file's lock, frees the context and ends the task with status 0: 1.
int SSKelExit(SSX* ctx);
// Answers one macro message the task was sent (kind 163: the command code as one
// int32); the code. The exit message (1106) closes the document.
// Closes every window of the document but the first, which keeps its plain title.
void ssCloseOtherWindows(SSX* ctx);
int SSTalkToKel(SSX* ctx, const void* message, size_t length);
