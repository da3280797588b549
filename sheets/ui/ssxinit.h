// Creation and release of a spreadsheet context and its document: the start-up
// sequence of a new context and the freeing of everything it holds.
#pragma once

#include "ssx.h"

// A new context for the task, with an empty document of one sheet; null when the
// task heap gives no memory.
SSX* initSS(int task);
// The document set-up: the object table, the document record and the separators.
void ssInitDocStuff(SSX* ctx);
// Frees the colour table's names and entries and leaves it empty.
void freeColorMap(SSX* ctx, SSColorTable* table);
// Frees the texts of a header's or footer's lines and leaves the lines empty.
void freeHfLines(SSX* ctx, SSHfPart (&lines)[HF_LINES][HF_PARTS]);
// Frees the document: its objects, pools and attribute pool.
void SSFreeDocSpecificStuff(SSX* ctx);
// Frees the context with its document, windows and buffers.
void ssFreeSSXObj(SSX* ctx);
