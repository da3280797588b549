// The host's read-only text widget over the toolkit's text view.
#include "kvapptext.h"

#include <gtk/gtk.h>

GtkWidget* gtk_app_text_new() {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_NONE);
  return view;
}

void KvAppTextAppend(GtkWidget* text, const char* chars) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer, &end);
  // The buffer takes UTF-8 only; a log line in the module's 8-bit form is converted.
  const char* s = chars ? chars : "";
  if (g_utf8_validate(s, -1, nullptr)) {
    gtk_text_buffer_insert(buffer, &end, s, -1);
    return;
  }
  gchar* utf8 = g_convert(s, -1, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
  gtk_text_buffer_insert(buffer, &end, utf8 ? utf8 : "", -1);
  g_free(utf8);
}

void KvAppTextClear(GtkWidget* text) {
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "", 0);
}

char* KvAppTextGet(GtkWidget* text) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  return gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
}

const char* KvDlgMiniFontName() { return "Sans 8"; }
