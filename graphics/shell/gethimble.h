// The task main of the graphics editor (one task a window) and what it builds on:
// the window's creation with its title and size, and the task's exit.
#pragma once

#include <cstdint>
#include <string>

struct GE;

extern "C" void GEthimble(int argc, char** argv);
// "(Read Only) " for a read-only document, then the document's name or path.
std::string geWindowTitle(GE* ge);
// The window size in screen units: the document's stored extent (with the flag),
// else the profile's (key 5366, "x y width height"), 8500 by 6500 when unset, never
// below 5500 by 5200.
void geWindowSize(GE* ge, int storedExtent, int32_t* width, int32_t* height);
// Creates the window unless the task has none; 0 or a message number.
int ge_create_window(GE* ge, int storedExtent);
// Starts the tool-box macro as a task of its own ("<window id> GR_TOOL_BOX_DLG@" its
// argument), unless the window is a remote client's or the task has none.
void grStartPopupPalette(GE* ge);
// Ends the window and the task with the status.
[[noreturn]] void grExit(GE* ge, int status);
int ge_is_pixable(GE* ge);
int Running_Win95();
int Running_WinNT();
int Running_WinNT_Pre40();
int Running_WinNT40();
void grReadModel(GE* ge);
