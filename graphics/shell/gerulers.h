// The frame's rulers, page bar and button bar as the document sees them: the ruler
// ticks and the margins they show, margin drags on the rulers, the page bar's text
// and commands, and the button bar's view commands.
#pragma once

#include <string>

struct GE;

// The multiple of the grid spacing nearest a value (halfway going up); 0 for a value
// of 0 or less.
int geFindMilPosTick(GE* ge, int value);
// The ruler's ten tick heights: 2 but the first (0) and the major tick (6) at half
// the minor ticks a major spacing (an inch, a centimetre in metric units) holds.
void geRulerTicks(GE* ge, int ticks[10]);
// A margin dragged on the horizontal ruler to a pixel position (code 0 left, 1
// right), or moved on the vertical ruler by pixels (0 top, 1 bottom): snapped to the
// grid, never below 0, applied as an undoable change of the print set-up. Other codes
// change nothing; the open dialogs are told either way.
void geRulerSectionMarginsCB(void* ruler, int code, int pixelPosition, GE* ge);
void geVRulerMarginsCB(void* ruler, int code, int pixels, GE* ge);
// While a text box is edited: the indents of the paragraph at the cursor shown on the
// horizontal ruler, and taken off again. An indent marker dragged to a pixel
// position (kind 0 first line, 1 left, 2 right), snapped to the grid, sets that
// indent of the paragraphs of the cursor's range; nothing while no text is edited.
void geSetRulerIndentInfo(GE* ge);
void geReSetRulerIndentInfo(GE* ge);
void geRulerIndentsCB(void* ruler, int kind, int pixelPosition, GE* ge);
// "n of m" of the current page.
std::string gePageInfoText(GE* ge);
// The page bar's buttons (0 first, 1 previous, 2 next, 3 last, 4 delete, 5 add, 6
// jump) and the button bar's five view buttons: the command texts they send.
std::string gePageBarCommand(GE* ge, int window, int button, bool modifier);
std::string grPresButtonCommand(int window, int button, bool modifier);
// Shows the view button as chosen and runs its command.
void grPresButton(GE* ge, int modifier, int button);
