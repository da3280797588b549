// The document's side of the X selections: answering other clients' requests for
// the copied or marked range (native clipboard text, a Dedir document, KEL data,
// plain text and its length), completing a cut once another client fetched it,
// pasting what another owner offers (native text, KEL tables, plain text) or, when
// the document owns the clipboard itself, pasting the copied range directly, and
// handing the clipboard to the host when the document goes.
#pragma once

#include <cstddef>

#include "kvselection.h"
#include "kvvalue.h"
#include "ssx.h"

// The selection-service window of the document (one per context).
int ssSelectionWindow(SSX* ctx);
// Offers the copied range (which 1, CLIPBOARD) or the marks (0, PRIMARY).
void ssRegisterSelectionTargets(SSX* ctx, int which);
// The converter of the document's selections; data is the context.
void SSnewXferOut(int window, KvXferRequest* request, void* data);
// The range's plain text: display texts, a tab between cells, a line feed between
// rows (the first sheet only).
std::string ssRangeText(SSX* ctx, const Rng* range);
int SSWriteAsKelData(SSX* ctx, KvXferRequest* request, const Rng* range);
int SSWriteBeads(SSX* ctx, KvXferRequest* request, const Rng* range);

// Pastes the clipboard into the ranges of the text (the current cell when empty):
// 0, 1 when no selection is available, 20689 when references were lost, or an
// error code.
int XferPaste(SSX* ctx, const char* rangeText, int pasteMode, int transpose, int* pasted, int option1, int option2);
// Takes received data at the current cell; 1 when taken.
int SSnewXferIn(SSX* ctx, KvXferRequest* request, int editMode);
int SSxferAsciiIn(SSX* ctx, KvXferRequest* request, int editMode);
// Enters the tab-separated fields of the line from the column rightwards; 0 when the
// document holds too many objects to go on.
int SSLoadCellFromStr(SSX* ctx, int col, int row, const char* text);
int SSReadKelData(SSX* ctx, KvXferRequest* request, int editMode);
// A query document received: its table, as the data-document package reads it, from
// the current cell; 0 when the package cannot read it.
int SSReadQueryData(SSX* ctx, KvXferRequest* request, int editMode);
// A KEL data file's value; null when it cannot be read or holds no KEL data.
KelData ssGetKelData(SSX* ctx, const char* path);
// A query document's or a macro data file's KEL table loaded at the range's first
// cell for a link: 0, or 1 when a cell failed. The range becomes the cells written.
int SSLoadQueryData(SSX* ctx, const char* source, Rng* range, KelData value);
int SSLoadKelData(SSX* ctx, Rng* range, KelData value);
// Rows of a KEL table (and its header with column descriptors) from the current cell.
int SSDoReadKelData(SSX* ctx, KelData rows, KelData header, int editMode, int heading);
int ssDoLoadKelDataInCell(SSX* ctx, const char* text, int type);
void rmvTabsAndNewLines(SSX* ctx, const char* text, char* buffer, size_t limit);
// Loads a native clipboard file at the current cell; the pasted range goes to *at.
int LoadFromClipBoard(SSX* ctx, const char* path, int useAttrs, int transpose, int valuesOnly, Rng* at);

int ssIOwnSelection(SSX* ctx);
void SSExitClipboard(SSX* ctx);
void SSClearClipBoardSelection(SSX* ctx);
int ssLimitRngForCopy(SSX* ctx, Rng* range);
