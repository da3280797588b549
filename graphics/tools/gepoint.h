// The pointer tool: what a press hits (the thing and the handle of it), the edit
// function that then takes the drag, the cursor shape over a point, and the member
// of nested groups a press reached.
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

void clearUDOChildren(GE* ge, thing* t);
thing* getSmallestChild(GE* ge, thing* t);
thing* getParentOfSmallestChild(GE* ge, thing* t);
int getSmallestChartType(GE* ge, const thing* t);
