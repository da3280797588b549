// The window layout that the document's default format asks for, without a display:
// a window can be laid out while its rows are high enough for the default font, and
// its check keeps the window's places inside the sheet. Loading host fonts belongs to
// the display; here the loaded-font slot of a font record stays empty.
#pragma once

#include "ssx.h"

// Lays out the current window again; non-zero when the standard row height cannot
// hold the text of the document's default font.
int GorchWindow(SSX* ctx);
// Checks the current window's layout: its cursor and top-left cell lie in the sheet
// and its view exists; 1 when it does.
int VfyWindow(SSX* ctx);
// Loads the font of the row and column headings (the display's).
void SSSetColFont(SSX* ctx);
// The host font of a font record, loaded and cached by the display; null without one.
void* ssLoadFontPtr(SSX* ctx, const FontRecord* font, int flag);
// The height in points of the default font's text, from the printer metrics; 0 when
// the face has no metrics.
int ssDefaultTextHeight(SSX* ctx);
// The page label of the status line: the row page counted from 1 when it is 0 or
// more, then, for a column page above 0, the letters of column page - 1 ("2B").
void getPageStr(SSX* ctx, int rowPage, int colPage, char* out);
// "Page " in the user's language, the label and two spaces.
void getDspPageNum(SSX* ctx, int rowPage, int colPage, char* out);
