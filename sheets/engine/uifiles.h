// The spreadsheet window's file services and display requests: files opened for
// reading through the task's file layer, and display updates asked for by
// commands.
#pragma once

#include <cstdio>

#include "ssx.h"

// Opens a file for reading through the task's file layer; null when it cannot be
// opened.
// lock, when given, receives whether the task holds the file's lock.
FILE* SSReadOnlyfopen(SSX* ctx, const char* path, int* lock);
void SSReadOnlyfclose(SSX* ctx, const char* path, FILE* file);
// Asks for the document's windows to be drawn again; the requests are counted.
void SSRequestDisplayUpdate(SSX* ctx);
int SSDisplayUpdateRequests(SSX* ctx);
