// Drops of text and file names on a graphics window's work area: the first line of
// 8-bit data is posted to the graphic's task as a drop message, which the event
// loop types in (text) or opens (a file name).
#pragma once

#include <string>

#include <gtk/gtk.h>

struct GE;

// The work area accepts "STRING" (info 1) and "text/plain" (info 2) drops.
void geSetupDrop(GE* ge, GtkWidget* work);
// The text of dropped data: its first line; false for data that is not 8-bit.
bool geDropText(const guchar* data, int length, int format, std::string* text);
void gr_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                           guint info, guint time, gpointer graphic);
// Posts a drop message: text (file 0) or a file name, which loses a leading "file:".
void grDropString(GE* ge, const char* text);
void grDropFile(GE* ge, const char* text);
// The 1148-byte drop message body of a text or a file name (at most 1025 bytes).
std::string geDropBody(const char* text, bool file);
