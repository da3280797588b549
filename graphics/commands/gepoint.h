// The pointer tool: what a press hits (the thing and the handle of it), the edit
// function that then takes the drag, the cursor shape over a point, the click actions
// of slide-show buttons and insets, and the member of nested groups a press reached.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

// Handle types beyond the box handles of gemarks.h.
constexpr int kHandleMove = 15, kHandleHGuide = 512, kHandleVGuide = 1024, kHandleSegment = 8192,
              kHandleText = 0x8000;

int is_a_handle(GE* ge, int handle);
// The member of a group a point hits, with the handle, vertex or control index and
// sub-path of the hit; the point may be moved onto what it hit.
thing* pointSub(GE* ge, thing* group, int* handle, int* index, int* subPath, Point* at, int preferHandles);
int pointedAt(GE* ge, thing* t, uint8_t flags, int* handle, int* index, int* subPath, Point* at, int preferHandles);
int grGuideSub(GE* ge, int* handle);
void grInitPointMode(GE* ge);
void grLoadEditFunction(GE* ge);
int grIsDragging(GE* ge);
int getHandleType(GE* ge);

// The click actions: a thing's callback or its inset, and the first thing at a point
// (from the bottom) whose single (1) or double (2) click action runs; 1 when one ran.
int geExecSingleClick(GE* ge, thing* t, thing* tested, Point at);
int geExecDoubleClick(GE* ge, thing* t, thing* tested, Point at);
int geExecInset(GE* ge, thing* t);
int geExecSlideshowButton(GE* ge, Point at, int clicks);

void clearUDOChildren(GE* ge, thing* t);
thing* getSmallestChild(GE* ge, thing* t);
thing* getParentOfSmallestChild(GE* ge, thing* t);
int getSmallestChartType(GE* ge, const thing* t);
