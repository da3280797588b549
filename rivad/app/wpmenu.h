// The command status of a Dedir window's menus, tool bars and combo boxes, and its
// context menu: the host asks whether each command is available, checked or
// selected (the KV_CMD_* states of kvmenubar.h), a command being known by its place
// in the host's "wp_syms" symbol block; the right mouse button asks for the items
// of the context menu; a key bound to a greyed command tells the user why.
#pragma once

#include <string>
#include <vector>

#include "kvmodules.h"
#include "wpdoc.h"

typedef struct _GtkWidget GtkWidget;

// The state of the command: by its symbol id (step through its place in the block),
// or by name for a combo box (symbol -1, its text into text, at most
// KV_CMD_TEXT_SIZE bytes). *flag is set to 0 first; value is not read.
int WpCmdStatus(WPX* wp, const char* name, int value, int* flag, int symbol, char* text);
// The save command run for the window (the close dialog's Save, File > Save As):
// true when the document was written; a failure is shown to the user.
bool WpSaveShowingFailure(WPX* wp);
// 0 available, 1 greyed.
int WpUndoMenuState(WPX* wp);
int WpRedoMenuState(WPX* wp);
int WpCutMenuState(WPX* wp);
int WpCopyMenuState(WPX* wp);
int WpPasteMenuState(WPX* wp);
// 1 greyed, 2 the selected rows are heading rows, 3 they are not (or differ).
int WpTableHeadingMenuState(WPX* wp);
// Whether a command would be run from its menu item: not greyed and not missing
// from the installation (a command outside the block always is).
bool WpIsCommandAvailable(WPX* wp, const char* name);
// A key bound to a greyed command: Undo and Redo say why on the status line, and the
// bell rings; the command's symbol id, or the block's first for another name.
int WpInactiveKeyError(WPX* wp, const char* name);
// The argument of a choice-list item: the bead index and the string as one quoted
// word, so that no string can add words to the command.
std::string WpChoiceArgument(int bead, const char* choice);
// The items of the context menu: a form's choice list when the pointer is over an
// entry field or cell whose entry id names a document variable holding an array
// (pointerBead: the bead under the pointer, 0 for none), the debugger's commands in
// debug mode, else the editing commands.
struct WpRmItem {
  std::string label, macro, args;
  int enabled;
};
std::vector<WpRmItem> WpBuildRmMenu(WPX* wp, int pointerBead);
// The command-status callback a Dedir shell keeps: by the task's mode.
int KvWPCmdStatus(GtkWidget* shell, void* wpx, const char* name, int value, int* flag, int symbol, char* text);

// The menus' own package functions: the Undo and Redo labels, and the view and zoom
// items.
const char* const* WpMenuNativeNames(int* count);
const KelPackageMacro* WpMenuNatives(int* count);

// The module's entries for the host.
extern "C" {
int DCCmdStatus(const char* name, int value, int* flag, int symbol, char* text);
int EQCmdStatus(const char* name, int value, int* flag, int symbol, char* text);
int HTMLCmdStatus(const char* name, int value, int* flag, int symbol, char* text);
int MECmdStatus(const char* name, int value, int* flag, int symbol, char* text);
// Builds the context menu of the calling task's window and pops it up on the widget.
int WpSetRmInfo(void* menu);
// Stores the menu bar's kind in the calling task's instance; the instance.
WPX* WPUpdateMenuBarInfo(int mode);
}
