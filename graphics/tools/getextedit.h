// The text tools and text editing as the other tools reach them: starting and ending
// the typing at a place, the text location a new thing leaves, and the text, text-box
// and zoom tools.
#pragma once

#include <cstdint>

struct GE;
struct thing;

void initTextEdit(GE* ge, int32_t x, int32_t y);
void terminateTextEdit(GE* ge);
// Typing goes on in a text thing with its cursor at a position.
void textEditThing(GE* ge, thing* t, int32_t cursor);
// The text location (textCursor words 0 and 1) goes to the middle of a thing.
void textLoc(GE* ge, thing* t);
// The document rectangle x0, y0, x1, y1 of a text box's laid-out text.
void tGetTextRect(GE* ge, const thing* t, int32_t* rect);
// A text box laid out and measured again with that line-width limit (the three
// middle arguments do not change the layout).
void tRemeasureTextbox(GE* ge, int unused1, int unused2, int unused3, int32_t widthLimit, thing* box);
void doText(GE* ge, int mode);
void doTxtbox(GE* ge, int mode);
void doZoom(GE* ge, int mode);
