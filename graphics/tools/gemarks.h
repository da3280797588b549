// Selection marks: the marked flag of things, the counts of marked things by kind,
// the handles drawn around a marked thing (toggled: drawing them twice takes them
// off), the handle under the pointer and area selection.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

// Handle types: edges combine into corners; an arc end, a vertex and a control point.
constexpr int kHandleLeft = 8, kHandleRight = 2, kHandleTop = 4, kHandleBottom = 1;
constexpr int kHandleArcEnd = 2048, kHandleVertex = 4096, kHandleControl = 0x4000;
// Thing flags of the selection.
constexpr uint8_t kPointEdit = 0x08;
// viewFlags: the drag-set snapshot is pending; something was marked; something unmarked.
constexpr uint8_t kSnapshotPending = 0x08, kSomethingMarked = 0x20, kSomethingUnmarked = 0x40;
// pressFlags: the press adds to the selection.
constexpr uint8_t kPressAdds = 0x10;

void markPart(GE* ge, thing* t, int toggle, int draw);
void noMarks(GE* ge, int toggle, int draw);
void countMarks(GE* ge);
void countAndDisplaySelections(GE* ge);
void updateMarkCounts(GE* ge, thing* t, int add);
void bumpMarkCounts(GE* ge, thing* t, int by);
void clearMarkCounter(GE* ge);
void grAreaSelect(GE* ge);

void markRect(GE* ge, thing* t, int alternate);
void markFlat(GE* ge, thing* t, int alternate);
void markLine(GE* ge, thing* t, int alternate);
void markPath(GE* ge, thing* t, int alternate);
void markEll(GE* ge, thing* t, int alternate);
int markUDOChild(GE* ge, thing* group, int alternate);
// The document points of an ellipse's arc ends: x0, y0 the start, x1, y1 the end.
void ellVect(GE* ge, thing* t, int32_t* rect);

int atRectMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out);
int atFlatMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out);
int atLineMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out);
int atPolyMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out);
int atCtrlMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out);
int atEllMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out);
int atChildMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out);

int isaBoundedTextbox(GE* ge, const thing* t);
int isaCurvedPoly(GE* ge, const thing* t);
int isaRoundedRect(GE* ge, const thing* t);
int isaRegularPoly(GE* ge, const thing* t);
thing* getParent(GE* ge, thing* group, const thing* t);
void setBranchMarks(GE* ge, thing* group, const thing* t);
void clearAllMarks(GE* ge, thing* group);
int hasMarkedChildren(GE* ge, thing* group);
int grSamePoint(Point a, Point b);
