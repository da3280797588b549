// Counting and measuring the things of the current page, the nothing-selected check
// and the Select menu (all, reverse, last, by tool, next, previous): the selection
// commands that need no window.
#pragma once

#include <cstdint>

struct GE;
struct thing;
struct Extent;

// Counting and kinds.
int countAll(GE* ge, int unused, int* hasUserObjects);
int countInLayer(GE* ge, int layer);
int numOfTypeMarked(GE* ge, int kind);
int objKind(GE* ge);
int countHidden(GE* ge);
// 0 when something is marked; else 1 after showing the message and 23563 (23562
// shows nothing) and beeping.
int noObjs(GE* ge, int message);
// Mode 1 marks every selectable thing, 0 unmarks them, 2 reverses each one's mark.
void markSub(GE* ge, int mode);
void clearGhosts(GE* ge, thing* t);
void markedSize(GE* ge, int32_t* width, int32_t* height);
// The extent of a page's visible things (charts' frames unless excluded); 1 when the
// page contributes nothing (the 1 x 1 box at the page origin), else 0.
int getSizeOfGEPage(GE* ge, Extent* out, int pageIndex, int excludeCharts);
int getSizeOfGE(GE* ge, Extent* out);
void sizeOfGE(GE* ge, Extent* out);
// The name of the user-defined object of the palette's tool (a block of the
// document) and its drag-to-size bit; null and 0 for any other tool.
char* udoInfo(GE* ge, int* flag);
// A group's member array trimmed to its count.
void resizeGroup(GE* ge, thing* group);
int gcd(GE* ge, int a, int b);
void objStat(GE* ge, int count, int singular, int plural, int beep);
// The export table's "badAssert": other modules call it with two arguments; it does nothing.
void geBadAssert(int, int);

// Selection commands.
void markAll(GE* ge);
void revMark(GE* ge);
void markLast(GE* ge);
void markType(GE* ge);
void markNext(GE* ge);
void markPrev(GE* ge);
// The per-tool select functions, indexed by tool 0 to 13; each returns how many it
// marked.
using GeMarkTypeFn = int (*)(GE* ge);
extern const GeMarkTypeFn kMarkTypeFns[14];
