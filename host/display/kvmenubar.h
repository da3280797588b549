// The menu bar of an editor's window, shared by every editor: its menus and items
// come from the window's key file (kvkeys.h), each item naming the registry function
// it runs. Before a menu opens every item asks the window's command-status callback
// for its state, with the item's symbol id (kvsymbols.h), and shows it:
//   0 available, 1 greyed, 2 / 3 check item checked / not, 4 / 5 radio item not
//   selected / selected, 6 hidden (not in this installation), 8 combo text (a menu
//   item shows it as available).
// A chosen item runs its function as a macro task of the window's task.
#pragma once

typedef struct _GtkWidget GtkWidget;

// States of the command-status answer.
enum : int {
  KV_CMD_AVAILABLE = 0, KV_CMD_GREYED = 1, KV_CMD_CHECKED = 2, KV_CMD_UNCHECKED = 3, KV_CMD_RADIO_OFF = 4,
  KV_CMD_RADIO_ON = 5, KV_CMD_NOT_INSTALLED = 6, KV_CMD_COMBO_TEXT = 8,
};

// The window's command-status callback: the shell, the data it was set with, then
// the command name, a value that is not read, a flag the callee sets, the symbol id
// and a text buffer of KV_CMD_TEXT_SIZE bytes for a combo's text; the state.
constexpr int KV_CMD_TEXT_SIZE = 256;
using KvCmdStatusCallback = int (*)(GtkWidget* shell, void* data, const char* name, int value, int* flag,
                                    int symbol, char* text);
// Sets the shell's callback, the task its items run in, and the key file of its
// menus (null: the one of the shell's window class, "Dedir" windows "words").
void KvSetShellCmdStatus(GtkWidget* shell, int task, void* data, KvCmdStatusCallback status,
                         const char* keyFile = nullptr);

// Builds the shell's menu bar from its key file, or builds its menus again when it
// has one, and puts it on top of the shell's box (a box is made when the shell has
// no child); the bar. Nothing for a null shell.
GtkWidget* CreateOrChangeMenuBar(GtkWidget* shell);
// The shell's bar, or null.
GtkWidget* KvShellMenuBar(GtkWidget* shell);
// The item of a menu (by the bar's label) and item label, without the mnemonic
// marks; null when there is none.
GtkWidget* KvMenuBarItem(GtkWidget* shell, const char* menu, const char* item);
// Asks the state of every item of the bar's menu now, as opening it does.
void KvUpdateMenuStates(GtkWidget* shell, const char* menu);
// Shows a state on an item.
void KvApplyMenuState(GtkWidget* item, int state);
