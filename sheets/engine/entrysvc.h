// Window and document services that typed cell entry calls: sheet locks, cell
// protection, the table of array-formula ranges, number entry, the document's
// cell-change callback and the edit text of a cell.
#pragma once

#include <cstddef>
#include <string>

#include "kvvalue.h"
#include "ssx.h"

int isSheetLocked(SSX* ctx, int sheet);
// Shows "Sheet %s is locked" (sheet -1: "Sheet is locked") as message 1.
void ssThrowSheetLockError(SSX* ctx, int sheet);
// 1 when the cell at the coordinate carries the protected attribute.
int IsProtected(SSX* ctx, const Coord* coord);
// Shows a numbered message with a subject and a message text (either may be null)
// through the host's error message; the number goes to the macro error. While a
// built-in runs the message is not shown but kept as the error the macro entry raises
// once the built-in returns.
void SSBellMsg(SSX* ctx, int number, const char* first, const char* second);

// The array-formula table is in arrayform.h.
#include "arrayform.h"

// Number entry (PutValue) is in valentry.h.
#include "valentry.h"

// The document's callback macros: after a click (user), a double click, before and
// after a typed entry, and when a cell is loaded. A callback runs the macro the
// document names for it, or, where a default bit enables it, the default macro of
// its kind ("user_callback$", "dbl_click_user_callback$", "user_pre_cr_callback$",
// "user_post_cr_callback$", "user_ui_loadcell_callback$"), as a new macro task with
// one text: the document's path, a blank, the cell's full reference, then each given
// text after a blank in double quotes ("\"" and "\\" escaped). Nothing runs while
// the host's document-macro setting is off.
enum : int {
  SSCB_USER = 1,
  SSCB_DOUBLE_CLICK = 2,
  SSCB_BEFORE_CHANGE = 3,
  SSCB_AFTER_CHANGE = 4,
  SSCB_CELL_LOAD = 5,
};
// The default bits (of the second callback byte): 3 double click, 4 after Enter, 5
// before Enter, 6 user, 1 or 7 cell load (1 also takes the document's own name).
enum : int {
  SSCB_DEF_LOAD_OWN = 1 << 1, SSCB_DEF_DOUBLE = 1 << 3, SSCB_DEF_AFTER = 1 << 4, SSCB_DEF_BEFORE = 1 << 5,
  SSCB_DEF_USER = 1 << 6, SSCB_DEF_LOAD = 1 << 7,
};
void ssSetDefaultCallbacks(SSX* ctx, int bits);
int ssDefaultCallbacks(const SSX* ctx);
// Observers of every callback the engine and the window make (tests); none by default.
using SSCallBackFn = void (*)(SSX* ctx, int kind, const Coord* coord, const char* oldEntry,
                              const char* oldValue, const char* newEntry, const char* newValue);
extern SSCallBackFn SSCallBackHook;
// 1 when a macro was started. The cell is the cursor cell when null.
int SSCallBack(SSX* ctx, int kind, const Coord* coord, const char* oldEntry, const char* oldValue,
               const char* newEntry, const char* newValue);
// The callback's macro name and its argument text; false when no macro is to run.
bool ssCallBackMacro(SSX* ctx, int kind, const Coord* coord, const char* const texts[4], std::string* name,
                     std::string* argument);
// Runs a macro of the registry as a new macro task with one text argument; 1 when
// it was started (the document-macro setting allows it and the registry has it).
int ssRunCellMacro(SSX* ctx, const char* name, const char* argument);
// A double click on a cell: its double-click callback, else a cell in a named range
// linked to another document opens that document, a text "@name words" runs the
// macro name with "words", another text the double-click callback.
void SSCellMacro(SSX* ctx, int col, int row, int sheet);
// The text the edit line shows for a cell (1096 characters at most): a cell of an
// array formula shows the formula of the array's first cell, a text its text after
// the alignment prefix (with SSPrefixText, alignments 1 to 4), a number as entered
// (general at full precision, scientific at 15 digits; dates and times as shown),
// blank, N/A and error cells their display text, a formula its formula text.
void ssGetCellEntryStr(SSX* ctx, int col, int row, int sheet, char* out);
// The first name whose link holds the cell; 1 with its id.
int CellInExtRange(SSX* ctx, int sheet, int row, int col, uint32_t* name, int cellCoordinates);

// The cell's text as shown, or with edit set as typed to re-create it: a number in
// full precision with the document's decimal character, a text or blank its text.
// Shown, as the grid shows it off the screen (the exports and the clipboard): a
// number, stored or computed, in the cell's number style and precision (the
// document's default when the cell has none): "TRUE " or "FALSE ", a date or time
// text, a bar of graph characters and a blank, or FmtNumber's text; a formula's
// result text or the state text of an error kind ("ERR#REF"), an error or N/A cell
// its state text; a formula not computed yet gives the empty text.
void ssNewDspStr(SSX* ctx, uint32_t cellId, char* out, size_t size, int edit);
// The display text of a cell in a field of width characters (-1: no limit), into a
// buffer of SS_DSP_BUFFER bytes: hidden cells (unless option 1) and, with zero
// display off, zero numbers are empty on the screen (off it with option 4); a
// number too wide is shown fixed with the digits that fit when it is general, else
// cut with two too-big characters; fill alignment repeats the text to the width.
// The cell record, when given, stands for the cell id's.
constexpr size_t SS_DSP_BUFFER = 1097;
void ssNewDspStr(SSX* ctx, uint32_t cellId, const CellObj* cell, int width, char* out, int forScreen, int options);
// The same with the options of the screen, or off it (2 and 4).
void NewDspStr(SSX* ctx, uint32_t cellId, const CellObj* cell, int width, char* out, int forScreen);
// The text of a value in the user's format X (style 12) or Y (13), from the macro
// "ss_user_format_x" or "ss_user_format_y" given the value and the cell's font,
// colour, alignment and precision; an array answer's second element is applied to
// the cell (when one is named) as its style format. 0 when the macro gave nothing
// (out empty), else 1.
int getXYStr(SSX* ctx, double value, int precision, char* out, uint32_t cellId, int style);
// Applies a style format to a cell; installed by the window layer (programs without
// it show the text only).
extern int (*SSApplyStyleFormatHook)(SSX* ctx, uint32_t cellId, KelData format, int allowTiming);

// The macro recorder, installed by the macro layer while it records: the global id of
// the first spreadsheet macro symbol, the name of a symbol in the current macro
// language, and the statement sink. Entries are recorded only while the SSX records
// and a recorder is installed.
struct SSMacroRecorder {
  int firstId;
  const char* (*symbolName)(int globalId);
  void (*record)(int kind, const char* statement);
};
extern SSMacroRecorder* SSRecorder;
// The global macro id of a module-local one.
int SSKelMacroId(int localId);

// The profile's switches that the cell texts read (the profile sets them): obsolete
// cells show their last value; a text's edit line shows its alignment prefix.
extern int SSCalcShowObsVals, SSPrefixText;
