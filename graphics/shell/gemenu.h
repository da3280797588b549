// The right-mouse menu of a graphics window, built from the selection and the mode:
// labels (translated), command macros and enabled flags, in parallel.
#pragma once

#include <string>
#include <vector>

struct GE;

struct GeRmMenu {
  std::vector<std::string> labels, macros;
  std::vector<int> enabled;
  void add(const char* label, const char* macro, int on);
};

GeRmMenu geBuildRightMouseMenu(GE* ge);
// Builds the menu and hands it to the host.
void geRightMouseInfo(GE* ge, void* menu);
extern "C" void GrSetRmInfo(void* menu, int task);
// Sets the menu-bar number of the calling task's graphic.
extern "C" void GEUpdateMenuBarInfo(int bar);
// The menu bar changed: the file-command labels of the task's top task's graphic go
// to its remote client.
extern "C" void GEMenuBarInfoModified(int task);
// Whether the zoom is none of the zoom menu's levels (and zoom to fit is off).
int geInCustomZoom(GE* ge);
// "%Zoom%": "To Fit", "<n>%" for a level of the zoom menu, else "Custom".
std::string geZoomLabel(GE* ge);
