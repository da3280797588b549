// Drops on the work area. Only the first line of what is dropped counts, so that a
// list of file names opens its first.
#include "gedrop.h"

#include <cstring>

#include "gedoc.h"
#include "geloop.h"
#include "kvmsgq.h"

namespace {

// Turns a drop into a fixed-size system message for the graphic's own task. geSetupDrop connects
// the work area to gr_drag_data_received, which takes the first line through geDropText and lets
// the target's info number choose between text and file; geDropBody builds the body for both.
constexpr int32_t kSystemMessage = 204, kDropEvent = 5;
constexpr size_t kBodySize = 1148;

}  // namespace

bool geDropText(const guchar* data, int length, int format, std::string* text) {
  // On refusal the caller's text is left untouched.
  if (format != 8 || !data || length < 0) return false;
  const auto* bytes = reinterpret_cast<const char*>(data);
  size_t n = 0;
  while (n < size_t(length) && bytes[n] != '\r' && bytes[n] != '\n' && bytes[n] != '\0') n++;
  text->assign(bytes, n);
  return true;
}

std::string geDropBody(const char* text, bool file) {
  GeSysEvent e{};
  e.event = kDropEvent;
  // The flag is what tells the two kinds apart in the message: 0 for a file, -1 for text.
  e.dropFlag = file ? 0 : -1;
  // The event starts zeroed and the last byte is never written, so a longer text is cut but still
  // terminated.
  if (text) std::strncpy(e.text, text, sizeof e.text - 1);
  std::string body(kBodySize, '\0');
  std::memcpy(body.data(), &e, std::min(sizeof e, body.size()));
  return body;
}

void grDropString(GE* ge, const char* text) {
  const std::string body = geDropBody(text, false);
  KvSendMes(ge->pid, kSystemMessage, body.data(), body.size());
}

void grDropFile(GE* ge, const char* text) {
  // The name "file:/tmp/a" is posted as "/tmp/a".
  if (text && std::strncmp(text, "file:", 5) == 0) text += 5;
  const std::string body = geDropBody(text, true);
  KvSendMes(ge->pid, kSystemMessage, body.data(), body.size());
}

void gr_drag_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint info,
                           guint time, gpointer graphic) {
  std::string text;
  const bool taken = data && geDropText(gtk_selection_data_get_data(data), gtk_selection_data_get_length(data),
                                        gtk_selection_data_get_format(data), &text);
  if (taken && info == 1) grDropString(static_cast<GE*>(graphic), text.c_str());
  if (taken && info == 2) grDropFile(static_cast<GE*>(graphic), text.c_str());
  if (context) gtk_drag_finish(context, taken ? TRUE : FALSE, FALSE, time);
}

void geSetupDrop(GE* ge, GtkWidget* work) {
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("STRING"), 0, 1}, {const_cast<gchar*>("text/plain"), 0, 2}};
  gtk_drag_dest_set(work, GTK_DEST_DEFAULT_ALL, targets, 2, GDK_ACTION_COPY);
  g_signal_connect(work, "drag-data-received", G_CALLBACK(gr_drag_data_received), ge);
}
