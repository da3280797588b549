// Saved and temporary views of a document: saving the window's view under a name,
// loading, copying and deleting views. A view owns its name reference, its page-break
// and row-height lists and its display work areas.
#pragma once

#include <cstdint>

#include "ssx.h"

// Display flags of a view.
enum : uint32_t {
  VIEW_F_WIDTHS = 1u << 1,
  VIEW_F_HEIGHTS = 1u << 2,
  VIEW_F_BREAKS = 1u << 3,
  VIEW_F_HIDDEN = 1u << 5,
};
enum : int {
  VIEW_MSG_MISSING = 20513,
  VIEW_MSG_EMPTY = 27726,
};

void SaveView(SSX* ctx, int widths, int breaks, const char* name, int heights, int sheet);
void SaveTempView(SSX* ctx, int widths, int breaks, const char* name, int heights, int sheet, int fromWindow);
uint32_t ssCopyView(SSX* ctx, uint32_t viewId, int sheet);
int LoadView(SSX* ctx, const char* name, int sheet);
void ssLoadView(SSX* ctx, ViewObj* view, uint32_t viewId);
int ViewOk(SSX* ctx, int index);
int GetTempView(SSX* ctx, const char* name, int sheet);
void DelView(SSX* ctx, const char* name, int sheet);
void ssDelView(SSX* ctx, const char* name, int sheet);
void DelTempView(SSX* ctx, const char* name, int sheet);
void ssDelTempView(SSX* ctx, const char* name, int sheet);
void ssDelViewFromVID(SSX* ctx, uint32_t viewId);
void ssCopyTempViewOnToCurrentView(SSX* ctx, const char* name, int sheet);
// Frees what a view owns outside the object table: work areas, position tables and
// text entries.
void ssFreeViewAreas(SSX* ctx, ViewObj* view);
