// The editor's selection, arrangement and shared small services: counting and
// measuring the things of the current page, the nothing-selected check, the Select
// menu (all, reverse, last, by tool, next, previous), the Edit and Arrange menus
// (duplicate, delete, combine, associate, drawing order, group), units, tool choice,
// palettes and the presentation's view modes.
#pragma once

#include <cstdint>

#include "geselcount.h"

struct GE;
struct thing;
struct Extent;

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
