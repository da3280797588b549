// The state of the spreadsheet's menu items as the host asks for it before it shows
// a menu, the grid's right-mouse menu, and the host's menu-bar state word.
#pragma once

#include <cstdint>

#include "ssx.h"

// Status codes of a menu item.
enum : int {
  SS_MENU_ENABLED = 0, SS_MENU_GREYED = 1, SS_MENU_CHECKED = 2, SS_MENU_UNCHECKED = 3, SS_MENU_OPTION = 4,
  SS_MENU_CHOSEN = 5, SS_MENU_MISSING = 6, SS_MENU_TEXT = 8,
};
// The status of the item (its global macro id; -1 for a text item, whose text goes
// into the buffer of 1096 bytes); the output word is set to 0. Menu updates with one
// update key share one range-state computation.
extern "C" int SSCmdStatus(const char* textKey, int updateKey, int32_t* out, int itemId, char* buffer);
// The local id of a global macro id: the id less the start of the host's "ss_syms"
// block; negative below it.
int ssLocalMenuId(int globalId);
// 1 when the cell's sheet is locked and the item is one a locked sheet greys.
int ssGreyMBItemsWhenSheetLocked(SSX* ctx, int localId, const Coord* cell);
// Builds the grid's context menu and hands it to the host; on a locked sheet nothing
// is built and the lock result is returned.
extern "C" int SSSetRmInfo(void* widget);
// Stores the host's menu-bar state word for the current window.
extern "C" void SSUpdateMenuBarInfo(int32_t state);
// The menu-bar state word stored for the context's current window (0 when none).
int32_t ssMenuBarState(const SSX* ctx);
