// The spreadsheet task main: the task's main context, its options, the document
// opened or created under the host's file lock, and the batch work some options ask
// for (links listed, changed or made local, links brought up to date and saved, a
// view written as a Dedir document). Until the document window exists, a task
// without a batch option ends once its document is loaded.
#pragma once

#include <cstdio>
#include <string>

#include "ssx.h"

extern "C" [[noreturn]] void SSthimble(int argc, char** argv);
// Non-zero when the task goes on to its event loop, 0 when it has finished.
int SSinit(SSX* ctx, int argc, char** argv);
// The next option text of the argument list from *index: with want set, the value
// of an option (the rest of the argument, else the next argument).
const char* SSArgStripWhite(SSX* ctx, const char* text);
// 0, or 10406 for a file that is no spreadsheet, 10407 for a failed conversion,
// or the error of the open or read.
int SSOpenDoc(SSX* ctx, const char* path, int* rev2);
int ConvertToAscii(SSX* ctx, const char* path);
void SSSetAccessForNewDoc(SSX* ctx);
void SSSetAccessFromFile(SSX* ctx, const char* path);
int ssInitLoadStuff(SSX* ctx, int hostWindow, int created, int quiet, const char* viewText, const char* dedirPath,
                    int runHook);
void DoBackISRs(SSX* ctx);
void SSExecuteHookMacro(SSX* ctx);
int SSShutDown(SSX* ctx);
// The module's start-up check of the edit line's fonts: a task that will show its
// window ends with "Unable to load font. Aborting..." when one cannot be had. Batch
// work and a task without a display draw nothing and need no screen font.
void SSCheckFonts(SSX* ctx);
// The edit line's fonts at the edit size (profile 5374, else 12 points) through the
// loader (face, point size, bold) -> non-zero when loaded: empty when all load, else
// the first that failed, with " bold" for a bold face.
using SSFontLoader = int (*)(const char* face, int pointSize, int bold);
std::string ssMissingEditFont(SSFontLoader load);
