// The slide show of a presentation: its slides one after another in a window that
// fills the screen.
#pragma once

struct GE;

// Starts the show of the presentation's slides (all of them, or the range its show
// options give, hidden slides left out) on its first slide: null, or the text of
// why it cannot start. A key or a click shows the next slide, BackSpace,
// Left, Up and Page_Up the one before; after the last the show waits, starts again
// or ends as the options say; Escape ends it.
const char* geRunSlideShow(GE* ge);
// Whether a show of the graphic runs.
bool geSlideShowRuns(const GE* ge);
