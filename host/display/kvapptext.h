// The host's text widget for logs and read-only listings: a text view that the user
// can read, select and copy from but not edit, without line wrap (long lines scroll),
// and the name of the small font the host's dialogs use.
#pragma once

typedef struct _GtkWidget GtkWidget;

// A new text view, not editable, with the cursor hidden and wrap off.
GtkWidget* gtk_app_text_new();
// Appends the text at the end of the view's buffer.
void KvAppTextAppend(GtkWidget* text, const char* chars);
// Empties the view's buffer.
void KvAppTextClear(GtkWidget* text);
// The whole text of the view (a new string the caller frees with g_free).
char* KvAppTextGet(GtkWidget* text);
// The font name of the host's small dialog texts, as the toolkit's font descriptions
// name fonts.
const char* KvDlgMiniFontName();
