// Text editing of the graphics editor: the one active text of a document and its edit
// record, the cursor and selection, typing and deletion with the paragraph-level rules
// of list placeholders, the character, paragraph and field attributes of text, text
// boxes, galleys and placeholder prompts, and the text, text-box and zoom tools.
// Characters are 16-bit; 10 is a paragraph break and 9 a level tab.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;
struct thing;
struct Kvtext;

// What the drawing asks of the text editing (installed in its table): whether a thing
// is the text being edited; the edited text stored back into its thing.
int tIsActive(GE* ge, const thing* t);
void geSnapshotTextEdit(GE* ge, int store);
// The colour a text being edited erases its box with; 0 when it has none.
int grGetTextEraseColor(GE* ge, const thing* box, int* colour);

// --- The active text -------------------------------------------------------------------
// Cursor index and other end of the selection into textCursor (column too); the
// cursor's document y.
int32_t geSetCursorPos(GE* ge, int32_t index, int32_t otherEnd);
int32_t geGetCursorPos(GE* ge, Kvtext* text, int32_t index, Point* out);
// Editing starts at a document point: a text under it, else a new text box.
thing* initTextEdit(GE* ge, int32_t x, int32_t y);
// Editing starts in a given thing (a placeholder or a rectangle stands for its text);
// a negative index puts the cursor at the text location.
thing* textEditThing(GE* ge, thing* t, int32_t index, int32_t otherEnd, int recordUndo);
void geStartTextEdit(GE* ge, thing* t, Kvtext* text);
// Editing ends: the text goes back into its thing, or an empty unbounded text is
// removed (null then).
thing* terminateTextEdit(GE* ge);
int geSuspendTextEdit(GE* ge, Point* out);
void geRestartTextEdit(GE* ge, Point at);
int geShiftTextEdit(GE* ge, int32_t dx, int32_t dy, int32_t width, int32_t height);
int geZoomTextEdit(GE* ge, int32_t oldZoomX, int32_t oldZoomY, int32_t newZoomX, int32_t newZoomY, int32_t dx,
                   int32_t dy, int32_t width, int32_t height);
void updateTextEditBounder(GE* ge, thing* t, int mode);
void geDrawTextCursor(GE* ge, Kvtext* text, int mode);
void geLiftTextCursor(GE* ge);
void geHiliteText(GE* ge, Kvtext* text, int32_t start, int32_t count);
void geLiftHilite(GE* ge);
void tDrawNewText(GE* ge, thing* t);
// flags[1] of a text: it belongs to a placeholder; it is a master's prompt, which
// typing and deleting leave as it is.
constexpr uint8_t kThingPromptHolder = F1_TEMPLATED, kThingPrompt = 0x02;
// flags[0]: the text box is in point-edit mode.
constexpr uint8_t kThingPointEdit = 0x08;
// The text attached to a rectangle or an ellipse, or null.
thing* rectText(GE* ge, thing* t);
// textFlags: the selection highlight is left alone by geLiftHilite.
constexpr uint8_t kTextKeepHilite = 0x20;
// drawFlags: set at every end of editing.
constexpr uint8_t kDrawTextEnded = 0x08;

// --- Cursor movement ---------------------------------------------------------------------
// Move codes 0 down, 1 left, 2 up, 3 right; jump codes 0 line start, 1 left, 2 line
// end, 3 word start, 4 after the word, 5 right, 6 paragraph start, 7 paragraph end.
int geMoveTextCursor(GE* ge, int code);
int geTextJump(GE* ge, int code);
void geSelectChars(GE* ge, int32_t start, int32_t count);
void grGetTextScroll(GE* ge, thing* t, int32_t* dx, int32_t* dy);
// Scrolls the view to bring the cursor of the active text into sight; the view's
// origin before the first such scroll of an edit is kept, and the view goes back
// there when the edit ends (geScrollBackFromText), so the page shows as it did.
// Whether it scrolled.
bool geScrollToTextCursor(GE* ge);
void geScrollBackFromText(GE* ge);

// --- Typing and deletion -----------------------------------------------------------------
void geInsertTextChar(GE* ge, int c);
void insertTextChar(GE* ge, uint16_t c);
void tInsertReturn(GE* ge, int upward);
void tInsertTab(GE* ge);
void geApplyTypeAttr(GE* ge);
// Deletes the inclusive range, widened over level tabs; 0 when nothing was deleted.
int geDelChars(GE* ge, int32_t* first, int32_t* last);
void deleteTextChars(GE* ge, int32_t first, int32_t last);
// 0 to the line end, 1 the line, 2 the selection, 3 the word, 4 backspace.
void geDeleteTextKey(GE* ge, int code);

// --- Attributes of text ---------------------------------------------------------------------
void geGetCharAttr(GE* ge, Kvtext* text, int32_t first, int32_t end, ThingAttr* attr);
int32_t geSetParaAttr(GE* ge, Kvtext* text, int32_t first, int32_t end, ThingAttr* attr, int heightFlag);
void geSetFieldAttr(GE* ge, Kvtext* text, const ThingAttr* attr);
int32_t geGetLineHeight(GE* ge, Kvtext* text);
int32_t geGetMaxLineHeight(GE* ge, Kvtext* text);
// A new edit record of the document's heap with the record's defaults at a point.
Kvtext* geCreateTx(GE* ge, const ThingAttr* attr, Point at);
// The line height of a point size (1/10000 point) in document units.
int32_t sizeToLineHeight(int32_t size);

// --- Levels, bullets and build steps ----------------------------------------------------
int grSetBulletLevel(GE* ge, int up);
int grGetParaIndex(GE* ge, Kvtext* text, int32_t index);
int32_t grGetParagraphBounderies(GE* ge, Kvtext* text, int step, int level, int32_t* start, int32_t* end);
// The level record of a list placeholder kind (2 and 14 body, 6 notes) for a
// paragraph level; kind 14 numbers it for paragraph n. A copy the caller frees
// with gfree; null for other kinds.
ThingAttr* levelRecord(GE* ge, int kind, int level, int n);
int tGetParaLevels(GE* ge, thing* placeholder, int level);

// --- Text boxes and placeholders ----------------------------------------------------------
thing* atText(GE* ge, Point at);
int tTextAtPos(GE* ge, Point at, thing* t);
int tTempAtPos(GE* ge, Point at, thing* t);
int tIsBounded(GE* ge, const thing* t);
// An unbounded text set along a path: each character turned to the path's direction
// where it stands, the text's origin on the path's first point.
void fit_text_to_path(GE* ge, thing* box, const path* along);
thing* makeTextBox(GE* ge);
void createNewTxtbox(GE* ge, int tool, const int32_t* rect);
thing* tGetTemplateText(GE* ge, thing* t, int create);
Kvtext* tCreateTemplateTx(GE* ge, thing* placeholder, const int32_t* rect);
thing* tCreateTextbox(GE* ge, int a, int b, int32_t width, int d, const char* text, const ThingAttr* attr);
thing* tCreateTextGalley(GE* ge, const char* text, const ThingAttr* attr);
void geSetTextPosition(GE* ge, thing* box, Kvtext* text);
int32_t geGetTextWid(GE* ge, Kvtext* text, int32_t* lastLine);
void grGetTextPos(GE* ge, const ThingAttr* boxAttr, const thing* t, Point* out);
void textLoc(GE* ge, thing* t);
void geSetTextMousePos(GE* ge);
// The document rectangle x0, y0, x1, y1 of a text box's laid-out text.
void tGetTextRect(GE* ge, const thing* t, int32_t* rect);
// A text box laid out and measured again with that line-width limit (the three
// other numbers do not change the layout).
void tRemeasureTextbox(GE* ge, int unused1, int unused2, int unused3, int32_t widthLimit, thing* box);

// --- The tools --------------------------------------------------------------------------
int enough_for_textbox(GE* ge, const int32_t* rect);
void doText(GE* ge, int mode);
void doTxtbox(GE* ge, int mode);
void doZoom(GE* ge, int mode);
// The document area's limit in each direction.
constexpr int32_t kDocLimit = 128000;
