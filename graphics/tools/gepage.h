// The document's page list.
#pragma once

struct GE;

// Appends a page (recorded as an undo step of kind 32 with its position) and makes
// it the current page; returns its index, or -1 when memory ran out.
int gAppendPage(GE* ge);
// Drops the empty pages after the current one, loads the current page's thing list
// as the paint list and clears the undo step.
void gResetPage(GE* ge);
