// The outline view's model: the segments that map ranges of the outline text onto
// the title, subtitle and list placeholders of the slides, the ranges' layout, the
// point sizes and levels of its text, and the moves of whole lists.
#pragma once

#include "gedoc.h"

// Builds the segment table of the slides into the template (an old one is released).
void gCreateSegs(GE* ge, Page* pages, int count);
// Lays the segments out one after the other as the outline text does: their ranges,
// own lengths and line counts, and the cursor clamped into the table. The outline's
// characters go to `text` (owned by the caller, zero-terminated) when it is given;
// returns the text's length.
int gCreateTxSegs(GE* ge, uint16_t** text);
// Both of the above, on the parked slides when there are any.
void gCreateSegInfo(GE* ge, Page* pages, int count);
void gResetOutlineInfo(GE* ge);

// The cursor's segment and offset from a character index of the outline text.
void geOutlineUpdateCursorInfo(GE* ge, int index);
// Points × 10000 of the text at an index: 320000 in a list, else 440000.
int gOutlinePointSize(GE* ge, int index);
// Tabs after an optional leading line break; 0 for a bare line break or two of them.
int tGetTabCount(GE* ge, const thing* run);
// Lines of a text box: 0 without runs, else one more than its line breaks.
int tGetNewLineCount(GE* ge, const thing* box);

// The current segment's list moves in front of the next slide's list, or behind the
// previous one's; 1 when done, 0 without segments or with nowhere to go. The
// outline's layout is made again afterwards.
int geOutlineTextMoveDown(GE* ge);
int geOutlineTextMoveUp(GE* ge);
