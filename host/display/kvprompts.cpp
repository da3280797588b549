#include "kvprompts.h"

#include <gtk/gtk.h>

#include <string>

#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvmessagebox.h"
#include "kvregistry.h"
#include "kvwindow.h"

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

int KvYesNoPrompt(const char* text, const char* title) {
  (void)kRegistered;
  if (!KvDisplayOpen()) {
    SuperMessage(text);
    return 0;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                             "%s", text ? text : "");
  gtk_window_set_title(GTK_WINDOW(dialog), title && *title ? title : "");
  gtk_widget_set_name(dialog, "yes-no");
  GtkWidget* outer = gDialog;
  gDialog = dialog;
  // The asking task waits in the dialog's own loop until it is answered.
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gDialog = outer;
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return response == GTK_RESPONSE_YES ? 1 : 0;
}

GtkWidget* KvOpenPromptDialog() { return gDialog; }
