// The editor's selection, arrangement and shared small services: counting and
// measuring the things of the current page, the nothing-selected check, the Select
// menu (all, reverse, last, by tool, next, previous), the Edit and Arrange menus
// (duplicate, delete, combine, associate, drawing order, group), units, tool choice,
// palettes and the presentation's view modes.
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

// Arrangement commands: 0, or 1 when nothing was selected (after noObjs).
int copyMarked(GE* ge);
int delMarked(GE* ge);
// The slide sorter's duplicate and delete: the marked slides' pages are copied behind
// them (the copies become the selection) or deleted, each as one undo step.
void copyMarkedSlides(GE* ge);
void delMarkedSlides(GE* ge);
// The page a slide of the sorter stands for, -1 for any other thing.
int slidePage(const thing* t);
int is_composable(GE* ge, const thing* t);
int composableCount(GE* ge, thing** first, int* firstIndex);
int decomposableCount(GE* ge);
void composeMarked(GE* ge);
void uncomposeMarked(GE* ge);
int updateAssociations(GE* ge);
void associateMarked(GE* ge);
void unassociateMarked(GE* ge);
int markBackward(GE* ge);
int markFrontward(GE* ge);
int markToBack(GE* ge);
int markToFront(GE* ge);
// The new group, the one marked thing, or null when refused.
thing* groupMarked(GE* ge);
int ungroupMarked(GE* ge, int suppressUndo);
thing* getMarkedContainer(GE* ge);
int anyBGObjsMarked(GE* ge);
void clearTemplateFlag(GE* ge, thing* t);

// Units: lengths in user units (the document's decimal places and dots per unit).
int grExp10(int n);
double grDotsToUnits(GE* ge, int32_t dots);
int32_t grUnitsToDots(GE* ge, double value);
void grSelectTool(GE* ge, int tool);
int grSuppressPalettes(GE* ge, int tools, int colours, int rulers, int hidePageBar);
void grTogglePalette(GE* ge);
void grToggleColorpal(GE* ge);
void grToggleRulers(GE* ge);
