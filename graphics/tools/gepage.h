// The document's page list.
#pragma once

struct GE;
struct Page;

// Appends a page (recorded as an undo step of kind 32 with its position) and makes
// it the current page; returns its index, or -1 when memory ran out.
int gAppendPage(GE* ge);
// A page record made empty: a group of no things with the current attributes.
void gInitPage(GE* ge, Page* page);
// Drops the empty pages after the current one, loads the current page's thing list
// as the paint list and clears the undo step.
void gResetPage(GE* ge);
// A deep copy of a page into a slot: its layer table, notes, things and what else
// it owns are duplicated, a chart's placeholder gets a copy of its chart, and the
// extra block stays with the source.
void geCopyPage(GE* ge, const Page* source, Page* destination);
// Inserts a copy of a page directly behind it (its position recorded in the undo step
// when undo is non-zero); 0, or -1 when there is no such page or memory ran out.
int geCopyInsertPage(GE* ge, int page, int undo);
// Deletes a page and what it holds; the last page stays, emptied. 0 when deleted or
// kept, 1 when the page holds things and force is 0.
int gDeletePage(GE* ge, int index, int force, int, int);
// Rebuilds the slide sorter's list: one page inset (table 3, the page's index) a
// page, row by row in the sorter's grid; a slide is marked when the one at its place
// was. Outside the slide sorter the sorter's list goes.
void grUpdatePagelist(GE* ge);
