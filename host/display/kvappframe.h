// The host's parts of an editor's frame window beyond the shell: widget records of
// the kinds the frame knows (rulers 45 and 46), the corner between the scroll bars
// and the zoom button's picture.
#pragma once

#include <cstdint>
#include <string>

typedef struct _GtkWidget GtkWidget;

// A toolkit widget record: its kind, flags (KV_WIDGET_SHOWN: shown in the frame), the
// toolkit widget (none until one is made), the widget it was made in and its name.
constexpr uint8_t KV_WIDGET_SHOWN = 1u << 2;
constexpr int KV_WIDGET_HRULER = 45, KV_WIDGET_VRULER = 46;
struct KvWidget {
  int kind = 0;
  uint8_t flags = 0;
  GtkWidget* widget = nullptr;
  GtkWidget* parent = nullptr;
  std::string name;
};
// A new record of the kind, not yet listed; its widget is set by the caller.
KvWidget* CrtWidget(int kind, GtkWidget* parent, const char* name);
// The host's list of widget records: a record is listed once; KvXtDestroyWidget takes
// it off the list, destroys its widget and frees it (none is allowed).
void AddToWindowList(KvWidget* record);
bool KvWidgetListed(const KvWidget* record);
void KvXtDestroyWidget(KvWidget* record);
// A toolkit widget the frame owns, destroyed (none is allowed).
void KvXtDestroyWidget(GtkWidget* widget);

// The corner below the vertical scroll bar: a box of the scroll bars' thickness.
constexpr int KV_CORNER_PIXELS = 16;
GtkWidget* XmCreateCorner(GtkWidget* shell);
// The picture of a name the frame uses ("zoomdn": the zoom button's magnifier), a
// new image widget; null for a name not known.
GtkWidget* KvCreatePicture(const char* name);
