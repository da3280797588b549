#include "kvprompts.h"

#include <unistd.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvmessagebox.h"
#include "kvregistry.h"
#include "kvwindow.h"
#include "xlt.h"

namespace {

GtkWidget* gDialog = nullptr;

const char* strArg(KelData args, int i) {
  return KvIsArray(args) && KvArraySize(args) > i && KvIsString(KvArrayElement(args, i)) ? KvStrPtrFromArray(args, i)
                                                                                            : nullptr;
}

KelData yesNoPrompt(KelData args) { return KvMakeIntData(KvYesNoPrompt(strArg(args, 0), strArg(args, 1))); }

KelData helpFromC(KelData) { KelStrAbort(KEL_NO_SUCH_FUNCTION, "No help is available", nullptr); }

const KelBuiltin kPrompts[] = {
    {"HELP_FROM_C$", helpFromC},
    {"YES_NO_PROMPT@", yesNoPrompt},
};

// The host's prompts are there from its start, whatever the module that asks.
const bool kRegistered = (KelRegisterBuiltins(kPrompts), true);

}  // namespace

namespace {

// A selectable label that takes the first focus selects all its text, and owning
// the primary selection for that moment takes it from the window that asked: its
// selection would be given up without the user choosing anything. The labels stay
// selectable with the mouse; the focus starts on the buttons.
void keepLabelsOutOfTheFocus(GtkWidget* widget, gpointer) {
  if (GTK_IS_LABEL(widget) && gtk_label_get_selectable(GTK_LABEL(widget))) gtk_widget_set_can_focus(widget, FALSE);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), keepLabelsOutOfTheFocus, nullptr);
}

// Runs the question's dialog until it is answered and destroys it; the response.
int ask(GtkWidget* dialog, const char* title, const char* name) {
  gtk_window_set_title(GTK_WINDOW(dialog), title && *title ? title : "");
  gtk_widget_set_name(dialog, name);
  keepLabelsOutOfTheFocus(dialog, nullptr);
  GtkWidget* outer = gDialog;
  gDialog = dialog;
  // The asking task waits in the dialog's own loop until it is answered; the windows
  // under it are repainted meanwhile, those exposed before it opened (where a menu
  // was) first.
  KvRepaintWhileWaiting();
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gDialog = outer;
  gtk_widget_destroy(dialog);
  // The windows the dialog lay over are whole again before the answer goes back: the
  // asker may go on to change what they show, and a change that moves pixels on the
  // screen (lines pushed down by an insertion) would carry the dialog's unpainted
  // hole along. The server is asked for the exposures of the dialog's going first.
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  KvRepaintWhileWaiting();
  return response;
}

}  // namespace

int KvYesNoPrompt(const char* text, const char* title) {
  (void)kRegistered;
  if (!KvDisplayOpen()) {
    SuperMessage(text);
    return 0;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                             "%s", text ? text : "");
  return ask(dialog, title, "yes-no") == GTK_RESPONSE_YES ? 1 : 0;
}

KvCloseChoice KvAskToSaveChanges(const char* document) {
  // The file's own name: the dialog stays narrow whatever the folder.
  std::string name = document && *document ? document : "Untitled";
  if (const size_t slash = name.rfind('/'); slash != std::string::npos && slash + 1 < name.size())
    name.erase(0, slash + 1);
  const std::string question = "Save the changes to \"" + name + "\" before closing?";
  if (!KvDisplayOpen()) {
    SuperMessage((question + " The window stays open: there is no display to answer on.").c_str());
    return KV_CLOSE_CANCEL;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s",
                                             question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Your changes are lost if you close without saving.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Close _without Saving", GTK_RESPONSE_NO, GTK_STOCK_CANCEL,
                         GTK_RESPONSE_CANCEL, GTK_STOCK_SAVE, GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  switch (ask(dialog, "Unsaved changes", "save-changes")) {
    case GTK_RESPONSE_YES: return KV_CLOSE_SAVE;
    case GTK_RESPONSE_NO: return KV_CLOSE_DISCARD;
    default: return KV_CLOSE_CANCEL;
  }
}

namespace {

// The entry's text as the dialog is answered, before the dialog goes.
void keepEntryText(GtkDialog*, gint, gpointer entry) {
  auto* keep = static_cast<std::string*>(g_object_get_data(G_OBJECT(entry), "kv-answer"));
  if (keep) *keep = gtk_entry_get_text(GTK_ENTRY(entry));
}

}  // namespace

namespace {

// A question's dialog with Cancel and the button given (the default), its question
// above the widgets that the caller packs into the box it gets.
GtkWidget* questionDialog(const char* question, const char* button, GtkWidget** box) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(nullptr, nullptr, GTK_DIALOG_MODAL, GTK_STOCK_CANCEL,
                                                  GTK_RESPONSE_CANCEL, button, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  *box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(*box), 8);
  GtkWidget* label = gtk_label_new(question);
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
  gtk_box_pack_start(GTK_BOX(*box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), *box, TRUE, TRUE, 0);
  return dialog;
}

// Runs a dialog whose entry holds the answer: the entry's text when the dialog is
// answered with its button, else false.
bool askForEntryText(GtkWidget* dialog, GtkWidget* entry, const char* title, const char* name, std::string* text) {
  gtk_widget_show_all(GTK_DIALOG(dialog)->vbox);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  // The whole text is selected: what is typed replaces it.
  gtk_widget_grab_focus(entry);
  std::string answer;
  g_object_set_data(G_OBJECT(entry), "kv-answer", &answer);
  g_signal_connect(dialog, "response", G_CALLBACK(keepEntryText), entry);
  if (ask(dialog, title, name) != GTK_RESPONSE_OK) return false;
  *text = answer;
  return true;
}

// Nobody can answer without a display: the question goes to the message box.
bool noDisplayToAsk(const char* question, const char* outcome) {
  if (KvDisplayOpen()) return false;
  SuperMessage((std::string(question) + " There is no display to answer on; " + outcome).c_str());
  return true;
}

}  // namespace

bool KvAskForSaveName(const char* current, std::string* name) {
  const char* question = "Save the document as:";
  if (noDisplayToAsk(question, "nothing is saved.")) return false;
  GtkWidget* box = nullptr;
  GtkWidget* dialog = questionDialog(question, GTK_STOCK_SAVE, &box);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 48);
  gtk_entry_set_text(GTK_ENTRY(entry), current ? current : "");
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  std::string answer;
  if (!askForEntryText(dialog, entry, "Save As", "save-as", &answer) || answer.empty()) return false;
  *name = answer;
  return true;
}

bool KvAskForTableSize(int* rows, int* columns) {
  const char* question = "Insert a table of:";
  if (noDisplayToAsk(question, "no table is inserted.")) return false;
  GtkWidget* box = nullptr;
  GtkWidget* dialog = questionDialog(question, GTK_STOCK_OK, &box);
  GtkWidget* grid = gtk_table_new(2, 2, FALSE);
  gtk_table_set_row_spacings(GTK_TABLE(grid), 4);
  gtk_table_set_col_spacings(GTK_TABLE(grid), 8);
  GtkWidget* spins[2];
  const char* labels[2] = {"_Columns:", "_Rows:"};
  int* values[2] = {columns, rows};
  for (int i = 0; i < 2; ++i) {
    GtkWidget* label = gtk_label_new_with_mnemonic(labels[i]);
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    spins[i] = gtk_spin_button_new_with_range(1, KV_MOST_TABLE_SIDE, 1);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spins[i]), std::clamp(*values[i], 1, KV_MOST_TABLE_SIDE));
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spins[i]), TRUE);
    gtk_entry_set_activates_default(GTK_ENTRY(spins[i]), TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), spins[i]);
    gtk_table_attach_defaults(GTK_TABLE(grid), label, 0, 1, i, i + 1);
    gtk_table_attach_defaults(GTK_TABLE(grid), spins[i], 1, 2, i, i + 1);
  }
  gtk_box_pack_start(GTK_BOX(box), grid, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  gtk_widget_grab_focus(spins[0]);
  // The numbers as the dialog is answered: a typed number counts without Tab.
  int answer[2] = {0, 0};
  g_object_set_data(G_OBJECT(spins[0]), "kv-number", &answer[0]);
  g_object_set_data(G_OBJECT(spins[1]), "kv-number", &answer[1]);
  auto keep = +[](GtkDialog*, gint, gpointer spin) {
    gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
    *static_cast<int*>(g_object_get_data(G_OBJECT(spin), "kv-number")) =
        gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
  };
  for (GtkWidget* spin : spins) g_signal_connect(dialog, "response", G_CALLBACK(keep), spin);
  if (ask(dialog, "Insert Table", "insert-table") != GTK_RESPONSE_OK) return false;
  *columns = answer[0];
  *rows = answer[1];
  return true;
}

bool KvAskForChoice(const char* title, const char* question, const std::vector<std::string>& choices,
                    const std::string& current, std::string* chosen) {
  if (noDisplayToAsk(question, "nothing is chosen.")) return false;
  GtkWidget* box = nullptr;
  GtkWidget* dialog = questionDialog(question, GTK_STOCK_OK, &box);
  GtkWidget* combo = gtk_combo_box_entry_new_text();
  for (const std::string& c : choices) gtk_combo_box_append_text(GTK_COMBO_BOX(combo), c.c_str());
  GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo));
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 32);
  gtk_entry_set_text(GTK_ENTRY(entry), current.c_str());
  gtk_box_pack_start(GTK_BOX(box), combo, FALSE, FALSE, 0);
  std::string answer;
  if (!askForEntryText(dialog, entry, title, "choice", &answer) || answer.empty()) return false;
  *chosen = answer;
  return true;
}

bool KvAskForSaveAsPath(const std::string& current, std::string* path) {
  std::string name;
  if (!KvAskForSaveName(current.c_str(), &name)) return false;
  if (name.find('/') == std::string::npos && current.rfind('/') != std::string::npos)
    name = current.substr(0, current.rfind('/') + 1) + name;
  if (name != current && access(name.c_str(), F_OK) == 0 &&
      !KvYesNoPrompt(("\"" + name + "\" " + XLT("exists. Replace it?")).c_str(), XLT("Save As")))
    return false;
  *path = name;
  return true;
}

GtkWidget* KvOpenPromptDialog() { return gDialog; }

void KvShowMessage(const char* text) {
  if (!KvDisplayOpen()) {
    SuperMessage(text);
    return;
  }
  // The alert stays until its OK is pressed; the task goes on meanwhile, as a message
  // asks nothing of the user.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                             text ? text : "");
  gtk_window_set_title(GTK_WINDOW(dialog), "Message");
  gtk_widget_set_name(dialog, "message");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void KvShowFailure(const std::string& file, const std::string& reason) {
  KvShowMessage((file.empty() ? reason : file + ": " + reason).c_str());
}

void KvShowMessageAndWait(const char* text) {
  if (!KvDisplayOpen()) {
    SuperMessage(text);
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                             text ? text : "");
  gtk_window_set_title(GTK_WINDOW(dialog), "Message");
  gtk_widget_set_name(dialog, "message");
  keepLabelsOutOfTheFocus(dialog, nullptr);
  // The task's own windows are not repainted meanwhile: the task is ending, and what
  // they show may be what it cannot go on with.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  gdk_flush();
}

void KvRingBell() {
  if (KvDisplayIsOpen()) gdk_beep();
}

void KvInstallUserAlerts() { KvUserAlertHooks() = {KvShowMessage, KvRingBell}; }
