// The edit line and the in-cell editor of a document window: the strip across the
// top of the work area with the cursor cell's address, the cancel and accept buttons
// and the entry text, and the editor laid over the open cell. Both always hold the
// same text, cursor and highlight; a commit hands the text to the engine's cell
// loader, a cancel leaves the cell as it was.
#pragma once

#include <cstdint>
#include <string>

#include "ssx.h"

// What a context keeps of its edit: the window being edited, the modes and the
// pointing state (sspoint.h), the address and entry text the edit line shows.
struct SSEditState {
  int editingWin = 0;          // index of the editing window + 1, 0 while no cell is edited
  int editingIndex = -1;
  bool textCursorMode = false; // the left and right keys move inside the text
  bool refresh = true;         // the edit line must be refreshed from the cell
  bool inCellActive = false;   // the in-cell editor is the active editor
  bool bothOff = false;        // both editors are switched off
  Coord editHome{0, 0, 0};     // the cell the edit opened on
  Coord savedTopLeft{0, 0, 0};
  Coord shownTopLeft{0, 0, 0};  // the top-left cell the in-cell editor was last placed for
  int editSheet = 0;
  uint32_t editView = 0;       // the view the edit opened in
  std::string viewName;        // the view being edited, without a trailing ':'
  std::string entry;           // address text, then the open cell's entry text
  int addrLength = 0;
  int committed = 0;           // entries committed in this document
  bool callbackOnChange = false;
  bool macroKey = false;       // a logical key sent by a macro is being delivered
  bool markMode = false;       // keyboard mark mode (the mark key)
  Coord markAnchor{0, 0, 0};   // where the mark key started its mark
  // Pointing mode.
  bool pointing = false, pointShown = false, click = false, dot = false;
  Rng pointRange{0, 0, 0, 0, 0, 0};
  Coord pointCursor{0, 0, 0};
  std::string refText;
  int insertPos = 0;
};
SSEditState& ssEditState(const SSX* ctx);
void ssForgetEditState(const SSX* ctx);

// The two editors of the current window; the active one (the in-cell editor while the
// active-editor bit is set) and the other.
SSEditLine* ssEditLine(SSX* ctx);
SSEditLine* ssInCellEditor(SSX* ctx);
SSEditLine* ssActiveEditor(SSX* ctx);
SSEditLine* ssOtherEditor(SSX* ctx, const SSEditLine* e);
bool ssEditing(const SSX* ctx);
// The edit line's height in pixels as the grid lays out under it (0 when hidden).
int ssEditLineStripHeight(SSX* ctx);

// Set-up and release.
void InitEditLine(SSX* ctx);
void SSFreeEditLine(SSX* ctx, SSEditLine* e, int freeContexts);
void ResetEditLineHeight(SSX* ctx, SSEditLine* e);

// Measuring: the pixel width of n bytes in the editor's text font; the fitting count
// of a string in w pixels (exact: the sum landed on w); the line lengths; the lines a
// text needs; positions and pixels.
int ssEditTextWidth(const SSEditLine* e, const char* text, int n);
int NumCharsInWidth(const SSEditLine* e, const char* text, int length, int w, bool* exact);
void UpdateLineInfo(SSEditLine* e);
int getStrHeightInLines(const SSEditLine* e, const char* text);
void XYFromEditPos(const SSEditLine* e, int pos, int* x, int* y);
int EditPosFromXY(const SSEditLine* e, int x, int y);

// Editing.
int HandleTyping(SSX* ctx, SSEditLine* e, const char* text, int* refused);
int EditOn(SSX* ctx, int inCell);
void EditOff(SSX* ctx);
int AutoClose(SSX* ctx, SSEditLine* e);
void LoadEditLine(SSX* ctx, SSEditLine* e, const char* text);
int OpClKey(SSX* ctx, int unused);
void PostFrd(SSX* ctx, int force);
// The express line (each window's edit line) shows its open cell's entry afresh, as
// after a notice that documents the cells refer to have changed.
void SSUpdateExpressLine(SSX* ctx);
const char* SSGetEditLineStr(SSX* ctx, SSEditLine* e);
void SSBackSpaceEditLine(SSX* ctx, SSEditLine* e);
void SetCursorAtIndex(SSX* ctx, SSEditLine* e, int index);
void SetCursorpos(SSX* ctx, SSEditLine* e, int x, int y);
void SelectEditLineText(SSX* ctx, SSEditLine* e, int start, int end);
void ClearEditLineMarks(SSX* ctx, SSEditLine* e, int noDraw);
// An edit key of the editor (3 to 8, 9 and 10, 13, 14, 43); 1 when it acted.
int HandleEditLineKeyEvent(SSX* ctx, SSEditLine* e, int code);
// Mouse and expose events of an editor, in the editor's own pixels.
struct KvXEvent;
void* HandleEditLineEvent(SSX* ctx, SSEditLine* e, const KvXEvent* event, int hasText, const char* text);
void ssCopyEditStrToOther(SSX* ctx, SSEditLine* from);
void ssEditLineShowBrackets(SSX* ctx, SSEditLine* e);
int ssEditLineGetWord(SSX* ctx, const SSEditLine* e, int pos, int* start, int* end);
int get_bound_ptrs(const char* text, int length, int* start, int* end, int pos, const char* delimiters);
// Inserts and deletes in one editor (type_a_str refuses a text past 1096 bytes with
// message 20542; 1 when inserted).
int type_a_str(SSX* ctx, SSEditLine* e, const char* text, int length);
void delete_str(SSX* ctx, SSEditLine* e, int pos, int count);

// Drawing: a rectangle of an editor (its own pixels), the whole editor, the address
// area and the buttons; the refresh of the edit line after the update pass.
void display_editline(SSX* ctx, SSEditLine* e, int x, int y, int width, int height);
void RegenEditLine(SSX* ctx, SSEditLine* e);
void ssPaintEditStrip(SSX* ctx);
void ssRefreshEditLine(SSX* ctx);
void display_rowcol_str(SSX* ctx, const char* text);
// A point of the work area in an editor: the editor, with the point in its pixels.
SSEditLine* ssEditorAt(SSX* ctx, int x, int y, int* ex, int* ey);
