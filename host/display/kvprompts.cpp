#include "kvprompts.h"

#include <unistd.h>

#include <gtk/gtk.h>

#include <string>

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
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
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

bool KvAskForSaveName(const char* current, std::string* name) {
  const char* question = "Save the document as:";
  if (!KvDisplayOpen()) {
    SuperMessage((std::string(question) + " There is no display to answer on; nothing is saved.").c_str());
    return false;
  }
  GtkWidget* dialog = gtk_dialog_new_with_buttons(nullptr, nullptr, GTK_DIALOG_MODAL, GTK_STOCK_CANCEL,
                                                  GTK_RESPONSE_CANCEL, GTK_STOCK_SAVE, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  GtkWidget* label = gtk_label_new(question);
  gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 48);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_entry_set_text(GTK_ENTRY(entry), current ? current : "");
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), box, TRUE, TRUE, 0);
  gtk_widget_show_all(box);
  // The whole name is selected: what is typed replaces it.
  gtk_widget_grab_focus(entry);
  std::string answer;
  g_object_set_data(G_OBJECT(entry), "kv-answer", &answer);
  g_signal_connect(dialog, "response", G_CALLBACK(keepEntryText), entry);
  if (ask(dialog, "Save As", "save-as") != GTK_RESPONSE_OK || answer.empty()) return false;
  *name = answer;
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

void KvRingBell() {
  if (KvDisplayIsOpen()) gdk_beep();
}

void KvInstallUserAlerts() { KvUserAlertHooks() = {KvShowMessage, KvRingBell}; }
