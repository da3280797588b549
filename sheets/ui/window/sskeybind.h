// The logical keys of a spreadsheet window: the key table from a code to its handler,
// which keys may act while a cell is edited, the delivery a macro's logical key takes
// (the edit line first, then the table), and the key handlers of their own: clear and
// delete, mark, Escape, undo, Return, the arrows that commit and move, the shifted
// arrows that extend the selection, pick and calculate.
#pragma once

#include <cstdint>

#include "ssx.h"

// One row of the key table: the handler (by name too, so that the table can be read
// as data), its flags (bit 0 acts while a cell is edited, bit 3 leaves the document
// unchanged) and its argument.
struct SSKeyEntry {
  int (*handler)(SSX* ctx, int argument);
  const char* name;
  uint16_t flags;
  int16_t argument;
};
constexpr int SS_KEY_COUNT = 120, SS_KEY_LAST_DIRECT = 96, SS_KEY_FIRST_GOTO = 115;
const SSKeyEntry& ssKeyEntry(int index);

// The dispatcher: 1 when the key acted and the display should follow.
int DspFkey(SSX* ctx, int code);
// Codes above 96: the shifted arrows 3400 to 3403 (0); every other code goes to the
// dispatcher with the key-driven flag set for its run.
int SSHandleLogicalKeyEvent(SSX* ctx, int code);
// While editing, the edit keys reach the editor; 1 when it took the key.
int HandleEditKeys(SSX* ctx, SSEditLine* e, int code);
// The delivery of a logical key (the macro built-in's): the active editor first,
// then the table; the display follows. macroKey: a macro sent the key, and a text in
// the edit line is entered first.
int ssDeliverLogicalKey(SSX* ctx, int code, int macroKey);
// Installs the delivery for the macro layer's logical-key built-in.
void ssInstallKeyDelivery();
void SSRepost(SSX* ctx, int refresh);

int SSUpDownKeys(SSX* ctx, int useGiven, int count, int commit, Coord* cell);
int SSLeftRightKeys(SSX* ctx, int useGiven, int count, int commit, Coord* cell);
int UpDownKeys(SSX* ctx, int count);
int LeftRightKeys(SSX* ctx, int count);
int RetKey(SSX* ctx, int direction);
int EscKey(SSX* ctx, int unused);
int UndoKey(SSX* ctx, int unused);
int CalcKey(SSX* ctx, int unused);
int ClrKey(SSX* ctx, int unused);
int DelKey(SSX* ctx, int unused);
int MarkKey(SSX* ctx, int unused);
int PickKey(SSX* ctx, int unused);
int GotoSection(SSX* ctx, int t);
void ssHandleShiftArrowKeys(SSX* ctx, int vertical, int direction);

// The first mark with the cell at a corner: index (-1 none), the corner kind (1 first
// row and column, 2 last row first column, 3 first row last column, 4 last row and
// column) and the corner opposite.
struct SSMarkCorner {
  int index = -1;
  int corner = 0;
  Coord cell{0, 0, 0};
};
int getMarkWithOpenCell(SSX* ctx, const Coord* cell, SSMarkCorner* out);
Coord getRngCorner(const Rng* range, int kind);
int getRngCornerType(const Rng* range, const Coord* cell);
void ssExtendSelection(SSX* ctx, int position, const Coord* from, const Coord* to);
int cellOnScreenForScroll(SSX* ctx, const Coord* cell);
