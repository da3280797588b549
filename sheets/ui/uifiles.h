// The spreadsheet window's file and status-line services: files opened for
// reading under the task's file lock, the status line of the document's
// windows, and display updates requested by commands.
#pragma once

#include <cstdio>
#include <string>

#include "ssx.h"

// Opens a file for reading through the task's file layer; null when it cannot be
// opened.
// lock, when given, receives whether the task holds the file's lock.
FILE* SSReadOnlyfopen(SSX* ctx, const char* path, int* lock);
void SSReadOnlyfclose(SSX* ctx, const char* path, FILE* file);
// Shows a text in the status line of every window of the document; the last text
// shown stays readable.
void SSStatusMessage(SSX* ctx, const char* text);
void SSUpdateStatusMessage(SSX* ctx, const char* text);
const std::string& SSStatusText(SSX* ctx);
// Asks for the document's windows to be drawn again; the requests are counted.
void SSRequestDisplayUpdate(SSX* ctx);
int SSDisplayUpdateRequests(SSX* ctx);
