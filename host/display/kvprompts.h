// The host's prompts that macros call by name: "YES_NO_PROMPT@" (text, title) asks
// the user a question in a dialog with Yes and No buttons, and the asking task waits
// for the answer: 1 for Yes, 0 for No or a closed dialog, and 0 without a display,
// where nobody can answer (the question goes to the message box). "HELP_FROM_C$"
// fails with 4106: the host has no help system.
#pragma once

typedef struct _GtkWidget GtkWidget;

int KvYesNoPrompt(const char* text, const char* title);
// The question's dialog while it waits, or null.
GtkWidget* KvOpenPromptDialog();
