// The press and the work window as the tools read them from the document: the
// click count of a press and the size of the work window.
#pragma once

#include <cstdint>

struct GE;

// The click count of a press (bits of clickFlags): whether the press is a double or
// further click, and the count cleared.
constexpr uint8_t kClickCount = 0x03;
int isDoubleClickEvent(GE* ge);
void grAbsorbDoubleClickEvent(GE* ge);
// The size of the work window.
void grInqWindowSize(GE* ge, int32_t* width, int32_t* height);
