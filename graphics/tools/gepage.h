// The document's page list: making, copying, deleting and visiting pages, dropping the
// empty pages at the end, the emptiness test, the slide sorter's grid of miniatures
// and the reordering of slides dragged there.
#pragma once

#include <cstdint>

struct GE;
struct Page;
struct Pagelist;
struct thing;

// 1 when a page holds nothing of its own: untouched placeholders, the default layer
// (and the "TEMPLATE" layer), no extra block and, in a presentation, the basic layout
// with a bulleted list first. get_page_info_from_ge asks it of the current page.
int is_empty_page(GE* ge, const Page* page);
int get_page_info_from_ge(GE* ge);
// A page record set up from nothing: the default layer, an empty group
// with the current attributes, with notes the Template's page settings, and the
// document's default transition and extras.
void gInitPage(GE* ge, Page* page, int withNotes = 0);
// Makes a page current and loads its thing list for the view.
void gLoadPage(GE* ge, int index);
// A slide after the first takes the Template's masters, the basic layout and its
// placeholders.
void geInitTemplatePageInfo(GE* ge, int index);
// A new page at after + 1 (the pages from there move up); its position goes to the
// undo step (kind 32) when undo is set; the current page stays. 0, or -1 without memory.
int gInsertPage(GE* ge, int after, int undo, int withTemplate);
// Appends a page (with undo and the template) and makes it the current page; its index,
// or -1 when memory ran out.
int gAppendPage(GE* ge);
// A deep copy of a page into a slot: its layer table, notes, things and what else
// it owns are duplicated, a chart's placeholder gets a copy of its chart, and the
// extra block stays with the source.
void geCopyPage(GE* ge, const Page* source, Page* destination);
// Inserts a copy of a page directly behind it (its position recorded in the undo step
// when undo is non-zero); 0, or -1 when there is no such page or memory ran out.
int geCopyInsertPage(GE* ge, int page, int undo);
// Deletes a page: nothing when it is the only one (0); 1 when it holds things and force
// is 0. With redraw the current page is unmarked first and the window redrawn when the
// current page went; with undo the page goes to an undo step of kind 33.
int gDeletePage(GE* ge, int index, int force, int redraw, int undo);
// Drops the empty pages at the end that come after keep.
void gDeleteTrailingPages(GE* ge, int keep);
// Going through the pages; each change of page ends editing, redraws and tells the
// dialogs. gNextPage appends a page after the last; gSetPage, gPrevPage and
// gResetPage drop the empty pages after the page they show.
void gSetPage(GE* ge, int index);
void gNextPage(GE* ge);
void gPrevPage(GE* ge);
void gInsertNextPage(GE* ge);
void gDuplicatePage(GE* ge, int index);
void gResetPage(GE* ge);
// Ends text and polygon editing and takes the current page's marks down.
void gUnmarkPage(GE* ge);
void gRedrawPage(GE* ge);
// The slide sorter's grid: a miniature (a page inset of this document) a slide, three
// to a page's width; a previous group passes its marks on, slot by slot.
Pagelist* gCreatePagelist(GE* ge, thing* previous);
// Moves the dragged miniature (or the marked ones) to the list's drop index and
// reorders the pages to match, as one undoable step.
void grPageSort(GE* ge);
// A miniature's drag moves by whole grid cells.
void grUpdatePageBackground(GE* ge);
// Builds the view list the current view shows, or drops it outside the slide sorter;
// grUpdatePagelist also reloads the paint list.
void grLoadPagelist(GE* ge);
void grUpdatePagelist(GE* ge);
// The slides of a presentation (the parked ones while a master view shows), else the
// page count.
int grGetPageCount(GE* ge);
// Whether the view pages through several pages.
int grIsMultiPage(GE* ge);
// Draws the miniature of a slide into a device rectangle, with its slide number beside
// it outside the notes view; 1 when drawn.
int scaleSelfInset(GE* ge, thing* inset, const int32_t box[4]);
