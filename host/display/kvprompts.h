// The host's prompts that macros call by name: "YES_NO_PROMPT@" (text, title) asks
// the user a question in a dialog with Yes and No buttons, and the asking task waits
// for the answer: 1 for Yes, 0 for No or a closed dialog, and 0 without a display,
// where nobody can answer (the question goes to the message box). "HELP_FROM_C$"
// fails with 4106: the host has no help system. A window closed with unsaved changes
// asks the user what to do with them, the same dialog for every editor.
#pragma once

#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

int KvYesNoPrompt(const char* text, const char* title);
// The question's dialog while it waits, or null.
GtkWidget* KvOpenPromptDialog();

// What the user chose for a document's unsaved changes when its window is closed.
enum KvCloseChoice { KV_CLOSE_SAVE, KV_CLOSE_DISCARD, KV_CLOSE_CANCEL };
// Asks in a dialog whether to save the changes to the named document before its
// window closes; closing the dialog cancels. Without a display nobody can answer: the
// question goes to the message box and the close is cancelled, so nothing is lost.
KvCloseChoice KvAskToSaveChanges(const char* document);

// Asks in a dialog for the name to save a document under, the entry holding
// the current one (Enter or Save takes it); true with *name set to the typed name,
// false when the dialog is cancelled or closed, or the name is left empty. Without a
// display nobody can answer: the question goes to the message box and false comes
// back.
bool KvAskForSaveName(const char* current, std::string* name);
// A window's Save As question: the name asked as above, a name without a folder
// placed beside the current file, and another file already there replaced only when
// the user says Yes. True with *path set to the file to save; false when the user
// saves nothing.
bool KvAskForSaveAsPath(const std::string& current, std::string* path);

// The most rows or columns a table is asked with.
constexpr int KV_MOST_TABLE_SIDE = 999;
// Asks in a dialog for the size of a table to insert, its columns and rows (1 to
// KV_MOST_TABLE_SIDE each, the dialog starting from *columns and *rows); true with
// both set when the user says OK, false when the dialog is cancelled or closed. Without
// a display the question goes to the message box and false comes back.
bool KvAskForTableSize(int* rows, int* columns);
// Asks in a dialog for one of the choices: an entry holding the current one, the
// choices listed below it; true with *chosen set to the entry's text (typed or picked,
// not checked against the list) when the user says OK, false when the dialog is
// cancelled or closed or the entry is left empty. Without a display the question goes
// to the message box and false comes back.
bool KvAskForChoice(const char* title, const char* question, const std::vector<std::string>& choices,
                    const std::string& current, std::string* chosen);

// Tells the user a message: an alert with an OK button, or without a display the
// message box (standard error).
void KvShowMessage(const char* text);
// Tells the user why a command on a file failed, as every editor tells a failed save
// or print: "file: reason" in the alert (the reason alone without a file).
void KvShowFailure(const std::string& file, const std::string& reason);
// The same, waiting until the user closes the alert: for a task that ends once the
// message is read, whose windows would otherwise go with nothing said.
void KvShowMessageAndWait(const char* text);
// The display's bell; nothing without a display.
void KvRingBell();
// Makes the host's messages for the user (KvUserAlertHooks) use the alert and the
// bell above: called when the display opens, so that a converter, which never opens
// it, links neither.
void KvInstallUserAlerts();
