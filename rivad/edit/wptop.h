// Typing at the cursor: inserting text (replacing a selection) with the smart
// typing rules for quotes and sentence spacing, overtyping, typing into the entry
// areas of a form, Delete, Backspace and Enter, and the cursor placements of the
// key bindings and macros. Every typing edit goes into the current "Typing" step of
// the undo log.
#pragma once

#include "wpdoc.h"
#include "wpnav.h"

// Inserts one character, or a NUL-terminated text of the module's 8-bit form, at
// the cursor. Characters 0..8, 11..31, 127 and 129..159 are dropped. With record
// and not from a macro, each character inserted goes to macro recording.
void WPInsertWCharAtCursor(WPX* wp, int ch, bool record);
void WpInsertWTextAtCursor(WPX* wp, const char* text, bool fromMacro, bool record);
// The smart typing rules: whether they change the text, with the replacement (on
// the task heap, the caller frees it; empty inserts nothing) or null. They may move
// the cursor over spaces that follow it.
bool WpSmartTextInsert(WPX* wp, const char* text, char** replacement);
// The plain insertion with overtype and the typing attributes; attrs and mask
// optionally override attributes. The flag has no effect.
void wpInsertWText(WPX* wp, const char* text, int flag, const WpTextAttrs* attrs, uint32_t mask);
// Typing into a form's entry area: a cell (its CELL_END given) or an entry field
// (its FIELD_START given).
void wpInsertWTextInEntryArea(WPX* wp, const char* text, int flag, int entryField, int cellEnd);
int wpNumCharsInEntryArea(WPX* wp, int area);

void WpDeleteChar(WPX* wp);
void WpEraseBackward(WPX* wp);
void WpInsertParagraph(WPX* wp);

void WpSelectAll(WPX* wp);
void WpSelectWholeParas(WPX* wp);
void WpGotoPara(WPX* wp, int n);
int WpParaNumberOfCursor(WPX* wp);
// From the first visible location of the flow at loc to its last paragraph mark.
bool WpRangeLimits(WPX* wp, WpLoc loc, WpRange* range);

// The layout's quick format of typing, which the application installs: recording
// the cursor line's places before an edit, and re-laying the lines after it (mode
// 1 after Enter, 2 after Backspace). None without a layout.
extern void (*WpQuickFormatLocationHook)(WPX* wp);
extern void (*WpQuickFormatHook)(WPX* wp, int mode);
