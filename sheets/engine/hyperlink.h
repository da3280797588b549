// Cell hyperlinks: ranges of a document that carry an address text, kept in the
// document's table in the order they were added (overlaps allowed; every lookup takes
// the first match), and the opening of an address.
#pragma once

#include <cstdint>

#include "ssx.h"

void addWebLinkToRange(SSX* ctx, const Rng* range, const char* address);
void addWebLinkToCell(SSX* ctx, const Coord* coord, const char* address);
// The first link whose range holds the range: its string id in out->address; 1, or
// 0 when none.
int getWebLinkForRange(SSX* ctx, const Rng* range, HyperlinkRec* out);
int changeWebLinkForRange(SSX* ctx, const Rng* range, const char* address);
int changeWebLinkForCell(SSX* ctx, const Coord* coord, const char* address);
int delWebLinkFromRange(SSX* ctx, const Rng* range);
int delWebLinkFromCell(SSX* ctx, const Coord* coord);
// The address of the first link holding the cell (kept by its shared string), or null.
int checkCellForWebLinkAddr(SSX* ctx, int col, int row, int sheet, const char** out);
// Opens a non-empty address through the macro "ss_launch_html_link@", the address
// passed as its one string argument; the call's result, 0 for no address.
int ssOpenWebLinkAddress(SSX* ctx, const char* address);
