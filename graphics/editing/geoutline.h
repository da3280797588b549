// The outline view's model: the segments that map ranges of the outline text onto
// the title, subtitle and list placeholders of the slides, the ranges' layout, the
// point sizes and levels of its text, and the moves of whole lists.
#pragma once

#include <cstddef>
#include <string>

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
// The run of a placeholder's text that holds a character offset (the last run for
// an offset past the text), and where that run ends; null without runs.
const thing* gOutlineRunAt(const thing* placeholder, int offset, int* end);
// Lines of a text box: 0 without runs, else one more than its line breaks.
int tGetNewLineCount(GE* ge, const thing* box);

// The current segment's list moves in front of the next slide's list, or behind the
// previous one's; 1 when done, 0 without segments or with nowhere to go. The
// outline's layout is made again afterwards.
int geOutlineTextMoveDown(GE* ge);
int geOutlineTextMoveUp(GE* ge);

// --- The view's things ------------------------------------------------------------------
// Builds the outline view's list: the segments of the slides (the parked ones while
// there are any), the outline text box as member 0 of its group and the markers
// beside it (slide icons, fold controls, bullets: insets of self kinds 4, 6 and 5
// holding their segment's index). The list becomes the document's view list.
Pagelist* gCreateOutlinePagelist(GE* ge, thing* previous);
// The outline text box of the current segments, a run for each stretch of a slide
// text's run inside a paragraph (its face and styles, and its colours when the
// outline shows them, else black), room after each segment, laid out at the window's
// width beside the markers.
thing* gBuildOutlineText(GE* ge);
// Room after every segment of the laid-out outline text: its last paragraph gets a
// space after it.
void grOResetLineSpace(GE* ge, Kvtext* k);
// Markers made (outlineFlags 0x08) and placed along the laid-out text (0x10).
void geOutlinePageMarkers(GE* ge, Page* pages);
void geOutlineSetMarkerPos(GE* ge);
void gCreateOutlineMarkers(GE* ge, Page* pages);
// Rebuilds the markers in the outline view; 0 elsewhere.
int gUpdateOutlineMarkers(GE* ge);
// The document y of the base line of the outline's character at index.
int32_t gOutlineLineBottom(GE* ge, int index);
// The markers' painters: a slide icon with the slide's layout and number, a hollow
// bullet square, a fold control with a plus sign on a titles-only slide.
int scaleSelfInset2(GE* ge, thing* inset, const int32_t box[4]);
int scaleSelfInset3(GE* ge, thing* inset, const int32_t box[4]);
int scaleOutlineControl(GE* ge, thing* inset, const int32_t box[4]);
void scaleOutlinePageNumber(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int slide);
// Draws the view's things, then the cursor or the selection of the outline text.
int grOutlinePageDraw(GE* ge);
void geDrawOutlineCursor(GE* ge);
// Selects one segment's text, or a slide's title and body text.
void grOHiliteSegment(GE* ge, int segment);
void grOHilitePage(GE* ge, int segment);
// The attributes of the text at an outline index: its placeholder text's, else the
// first list level in a list, else the title's.
const ThingAttr* gOutlineGetAttr(GE* ge, int index);
// Tags a thing (flags[2]: 0x04 title, 0x08 subtitle, 0x10 list) with the kind of the
// segment at the cursor + offset.
void gOutlineSetInfo(GE* ge, thing* t, int offset);
// The outline index at a document point, and the index lines below (negative: above).
int gOutlineIndexAt(GE* ge, Point at);
int gOutlineIndexAbove(GE* ge, int index, int lines);
void gReleaseOutlineRecord(GE* ge);

// --- Editing -----------------------------------------------------------------------------
// Each edit lands in the placeholders of the slides; the view is built again from
// them afterwards, the cursor kept where the edit left it.
// Types a character at an outline index (10: Return); 0.
int grOutlineInsertChars(GE* ge, int c, int index);
// Deletes count characters from index: text inside a segment, and line breaks
// before a segment, which join it to the one above (a title: its slide goes into
// the previous one). 1, or 0 when there was nothing to do.
int gOutlineDelete(GE* ge, int index, int count);
// Tab (indent 1) and Shift+Tab (0) at the cursor: levels of list paragraphs, a list
// paragraph or subtitle out of level 0 becomes a new slide's title, a title indented
// becomes list text of the previous slide. 1 when something changed.
int tInsertOutlineTab(GE* ge, int indent);
// The outline view made again from the slides, its cursor from curSegment and
// curOffset, and the window redrawn.
void gRefreshOutline(GE* ge);
// The keys of the outline view: a typed character (the selection replaced), the
// delete keys (4 backspace, else the character after the cursor), cursor moves
// (0 down, 1 left, 2 up, 3 right) and a press placing the cursor.
void geOutlineTypeChar(GE* ge, int c);
void geOutlineDeleteKey(GE* ge, int code);
void geOutlineMoveCursor(GE* ge, int code);
void geOutlineClick(GE* ge, Point at);
// A slide marker (4) or bullet (5) dropped at a document y: the slide moves to the
// place among the others that the drop shows, a bullet's text to the slide it lands
// on. 1 when something moved.
int grOutlineSort(GE* ge, thing* marker, int32_t dropY);
// A click on a marker: a slide icon selects the slide's text, a bullet its segment's,
// a fold control folds or unfolds the slide. 0 for anything else.
int geOutlineMarkerClick(GE* ge, thing* t);
// Replays the outline's undo step (kinds 2 to 4, one placeholder's text as it was
// before the edit); replayed again it redoes the edit. 0 when there is none.
int geUndoOutline(GE* ge);
// Transfers: the selected outline lines as text boxes of a transfer document, one a
// line, each tagged (flags[2]) with its segment's kind; 1 with nothing selected.
int gOutlineSelectionToDoc(GE* ge, GE* xfer);
// Tagged text boxes of another document pasted at the cursor: body texts alone into
// the cursor's slide, else new slides after it (one a title). 1 when pasted.
int gOutlinePaste(GE* ge, GE* source);
// Text of another program pasted at the cursor as if typed (the selection replaced):
// each line end a Return, the tabs starting a line its level, other control
// characters spaces. 1 when pasted, 0 for text of blanks only.
int gOutlinePasteString(GE* ge, const char* bytes, size_t length);
// The selected outline text in 8-bit characters, a line feed after each line, the
// levels of list lines as leading tabs; empty with nothing selected.
std::string gOutlineSelectionString(GE* ge);
// Attributes of a record on the outline range from..to (at most count characters):
// its character words on the slides' text there, its paragraph words on the whole
// paragraphs it touches; the view is built again with the selection kept. 1, or 0
// without segments.
int geOutlineSetAttr(GE* ge, const ThingAttr* attr, int from, int to, int count);
// A style command at the outline cursor without a selection: the record's character
// words wait there for the characters typed next, which take them (a command after
// another at the same place adds to it); a cursor moved, a click or a deletion drops
// them. The waiting words at the cursor, null when there are none.
void geOutlineSetTypingAttr(GE* ge, const ThingAttr* attr);
const ThingAttr* geOutlineTypingAttr(const GE* ge);
// The character words the slides' text of the outline range from..to has in common
// (a cursor: the character before it) into the record, the others' flags cleared; 0
// when the range holds no slide text.
int geGetOCharAttr(GE* ge, int from, int to, ThingAttr* out);
// An attribute record's face, size, styles and fill (the document's current one for
// null) on a range of a laid-out text.
void gApplyCurrentAttrs(GE* ge, Kvtext* k, const ThingAttr* attr, int from, int to);
// Move Down (step 1) and Move Up (-1) of a title, a line at a time: past the
// neighbouring paragraph of the slide above or of its own body, which changes the
// slide that paragraph belongs to (above the first slide a new one takes it), or,
// with no text between it and the neighbouring title, past that whole slide, its own
// slide with its list going along. 1 moved, 0 nowhere to go.
int gOutlineMoveTitle(GE* ge, int segment, int step);
// Move Down (step 1) and Move Up (-1) of the list paragraphs a selection touches when
// it lies inside one list and leaves some of it out (a cursor alone moves the list): past the neighbouring paragraph,
// or at the list's edge into the neighbouring slide's list. 1 moved, 0 nowhere to go,
// -1 for any other selection.
int gOutlineMoveParagraphs(GE* ge, int step);
