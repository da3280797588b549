/*
 * Builds the small controls around a work area: a tool palette, a status line, a colour ribbon and
 * grid, a context menu, and page and button bars. The state of a control hangs on its outer widget
 * as GObject data and is freed with it; the setters find it there and ignore a widget without it.
 * Clicks reach the owner through callbacks, while toggles changed by code are masked by an
 * updating flag. The context menu is different: its items, its menu and its handler are single
 * ones for the whole process.
 */
#include "kvgewidgets.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cvtstate.h"
#include "kvmessagebox.h"
#include "kvmsgcat.h"
#include "kvregistry.h"
#include "kvwindow.h"

namespace {

// A button's place in the vector is the index given to the callback, so the order of creation must
// match the labels. The widgets belong to the box, not to this struct.
struct Palette {
  std::vector<GtkWidget*> buttons;
  KvPaletteCallback callback;
  void* data;
  bool updating = false;
};

void toggled(GtkToggleButton* button, gpointer p) {
  auto* palette = static_cast<Palette*>(p);
  // Choosing a radio button emits "toggled" twice, once for the button released and once for the
  // one pressed. Only the pressed one is reported.
  if (palette->updating || !gtk_toggle_button_get_active(button)) return;
  for (size_t i = 0; i < palette->buttons.size(); i++)
    if (palette->buttons[i] == GTK_WIDGET(button)) palette->callback(palette->data, int(i));
}

}  // namespace

GtkWidget* ZXmCreatePalette(const char* const* labels, int count, KvPaletteCallback callback, void* data) {
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_widget_set_name(box, "palette");
  auto* palette = new Palette{{}, callback, data};
  g_object_set_data_full(G_OBJECT(box), "kv-palette", palette, [](gpointer p) { delete static_cast<Palette*>(p); });
  GSList* group = nullptr;
  for (int i = 0; i < count; i++) {
    GtkWidget* b = gtk_radio_button_new_with_label(group, labels[i]);
    // The group's list changes with each button that joins, so it is read again before the next
    // one is made.
    group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    // Without the indicator, a radio button looks like a push button that stays down.
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, labels[i]);
    GTK_WIDGET_UNSET_FLAGS(b, GTK_CAN_FOCUS);
    gtk_box_pack_start(GTK_BOX(box), b, FALSE, FALSE, 0);
    // GTK presses the first button of a group while making it. Connecting afterwards keeps that
    // from reaching the callback.
    g_signal_connect(b, "toggled", G_CALLBACK(toggled), palette);
    palette->buttons.push_back(b);
  }
  return box;
}

// An index outside the palette leaves the present choice. A radio group can't be cleared by
// releasing its pressed button, so there is no value for "none".
void KvPaletteSetButton(GtkWidget* box, int button) {
  auto* palette = box ? static_cast<Palette*>(g_object_get_data(G_OBJECT(box), "kv-palette")) : nullptr;
  if (!palette || button < 0 || size_t(button) >= palette->buttons.size()) return;
  palette->updating = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(palette->buttons[size_t(button)]), TRUE);
  palette->updating = false;
}

namespace {

// What the status area keeps: the text shown, its layout (made once, always holding
// the text), the pixels up to which text was drawn and a drawing context on its
// window, kept while the window is there, that partial draws clip.
struct StatusArea {
  // Never empty: a cleared status is held as one space.
  std::string text = " ";
  PangoLayout* layout = nullptr;
  // Right edge of the text last drawn, 0 before the first drawing. KvStatusAreaSet needs it to
  // wipe what a longer old text left behind.
  int drawnRight = 0;
  cairo_t* pen = nullptr;
  void dropPen() {
    if (pen) cairo_destroy(pen);
    pen = nullptr;
  }
  ~StatusArea() {
    if (layout) g_object_unref(layout);
    dropPen();
  }
};

constexpr int kStatusLeft = 4;

StatusArea* statusOf(GtkWidget* status) {
  return status ? static_cast<StatusArea*>(g_object_get_data(G_OBJECT(status), "kv-status-text")) : nullptr;
}

// A new layout takes the text held at that moment. Later changes must be set on the layout as
// well, as KvStatusAreaSet does, or the two would differ.
PangoLayout* layoutOf(GtkWidget* area, StatusArea* s) {
  if (!s->layout) {
    s->layout = gtk_widget_create_pango_layout(area, nullptr);
    pango_layout_set_text(s->layout, s->text.c_str(), int(s->text.size()));
  }
  return s->layout;
}

// The right end of the text's ink or its advance, whichever is further.
int textRight(PangoLayout* layout) {
  // The ink can reach past the advance, as with a slanted last letter, and trailing spaces advance
  // without ink; the larger of both covers either case.
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  return kStatusLeft + std::max(ink.x + ink.width, logical.x + logical.width) + 1;
}

// Draws the text over its background between the pixels from and to, left aligned
// and centred in the height.
void drawText(GtkWidget* area, StatusArea* s, int from, int to) {
  const int height = area->allocation.height;
  if (to <= from) return;
  if (!s->pen) s->pen = gdk_cairo_create(area->window);
  cairo_t* cr = s->pen;
  // The context is kept between draws, so the clip has to be undone by the restore below.
  // Otherwise each draw would be confined to the overlap of all the earlier ones.
  cairo_save(cr);
  cairo_rectangle(cr, from, 0, to - from, height);
  cairo_clip(cr);
  gdk_cairo_set_source_color(cr, &area->style->bg[GTK_STATE_NORMAL]);
  cairo_paint(cr);
  PangoLayout* layout = layoutOf(area, s);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  gdk_cairo_set_source_color(cr, &area->style->text[GTK_STATE_NORMAL]);
  // The whole text is always laid out from the left edge and the clip alone limits what changes.
  // In an area 20 pixels high, text 14 high starts at 3.
  cairo_move_to(cr, kStatusLeft, (height - h) / 2);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  // The kept context may hold its drawing back: it goes out with the next flush.
  cairo_surface_flush(cairo_get_target(cr));
  // This is the end of the full text, even when the clip let only a part of it through.
  s->drawnRight = textRight(layout);
}

gboolean drawStatus(GtkWidget* area, GdkEventExpose* event, gpointer) {
  StatusArea* s = statusOf(area);
  const GdkRectangle& a = event->area;
  if (!s) return TRUE;
  // Only the exposed columns are redrawn, but over the full height, since drawText takes no
  // vertical range.
  drawText(area, s, a.x, a.x + a.width);
  return TRUE;
}

// The drawing context goes with the window and is made again for a new size.
void statusUnrealized(GtkWidget* area, gpointer) {
  if (StatusArea* s = statusOf(area)) s->dropPen();
}
void statusResized(GtkWidget* area, GtkAllocation*, gpointer) { statusUnrealized(area, nullptr); }

}  // namespace

GtkWidget* ZXmCreateStatusArea() {
  GtkWidget* status = gtk_drawing_area_new();
  gtk_widget_set_name(status, "status");
  gtk_widget_set_size_request(status, -1, KV_STATUS_AREA_PIXELS);
  // One line of text over its background: drawn straight to the window.
  gtk_widget_set_double_buffered(status, FALSE);
  g_object_set_data_full(G_OBJECT(status), "kv-status-text", new StatusArea,
                         [](gpointer p) { delete static_cast<StatusArea*>(p); });
  g_signal_connect(status, "expose-event", G_CALLBACK(drawStatus), nullptr);
  g_signal_connect(status, "unrealize", G_CALLBACK(statusUnrealized), nullptr);
  g_signal_connect(status, "size-allocate", G_CALLBACK(statusResized), nullptr);
  return status;
}

// Changes the text and repaints as little as possible. From "Row 1" to "Row 2" the first four
// bytes match, so only the last digit's columns are drawn. Null and empty text both become one
// space.
void KvStatusAreaSet(GtkWidget* status, const char* text) {
  StatusArea* s = statusOf(status);
  if (!s) return;
  const std::string now = text && *text ? text : " ";
  if (now == s->text) return;
  // The characters the old and the new text begin with keep their pixels.
  size_t same = 0;
  while (same < now.size() && same < s->text.size() && now[same] == s->text[same]) ++same;
  while (same > 0 && same < now.size() && (static_cast<unsigned char>(now[same]) & 0xC0) == 0x80) --same;
  // Stored before layoutOf is called, so that a layout made just now already starts with the new
  // text.
  s->text = now;
  PangoLayout* layout = layoutOf(status, s);
  pango_layout_set_text(layout, now.c_str(), int(now.size()));
  // Not on the screen: the next exposure draws it. On it: drawn at once, only from
  // the first changed character to the end of the old or the new text, and sent
  // with the toolkit's next flush rather than waited for.
  if (!GTK_WIDGET_DRAWABLE(status)) return;
  // Stays 0 when the texts differ from the first byte. Otherwise Pango's position, in 1024ths of a
  // pixel, is converted: 30720 is 30 pixels, which gives 4 + 30 - 1 = 33.
  int from = 0;
  if (same) {
    PangoRectangle at;
    pango_layout_index_to_pos(layout, int(same), &at);
    // One pixel back for the ink of the last kept character.
    from = std::max(0, kStatusLeft + PANGO_PIXELS(at.x) - 1);
  }
  // With the old text ending at 120 and the new one at 80, drawing runs to 120 so that the old
  // tail is painted over.
  const int to = std::max(s->drawnRight, textRight(layout));
  drawText(status, s, from, to);
}

void XmUpdatePermStatusMessage(GtkWidget* status, const char* text) { KvStatusAreaSet(status, text); }

// The pointer is good until the next change of the text or the end of the widget. A cleared area
// gives " ", a widget without status data "".
const char* KvStatusAreaText(GtkWidget* status) {
  const StatusArea* s = statusOf(status);
  return s ? s->text.c_str() : "";
}

// A handle other than 0 decides the shape alone and the tool counts only for handle 0. So handle 4
// gives "up down" with any tool, while handle 0 with tool 5 gives "cross hair".
void KvSetCursorShape(GtkWidget* work, int handle, int tool) {
  if (!work) return;
  const char* name = "left ptr";
  if (handle == -1) name = "fleur";
  else if (handle == 8 || handle == 2) name = "left right ";
  else if (handle == 4 || handle == 1) name = "up down";
  else if (handle != 0) name = "cross";
  else if (tool == 1 || tool == 13) name = "left ptr";
  else if (tool != 0) name = "cross hair";
  KVDefineAppCursor(work, ZXmBindCursor(name));
}

namespace {

struct Ribbon {
  GtkWidget* label;
  GtkWidget* swatch;
  // The entry the swatch shows; -1 matches no position, so nothing is shown before a load.
  int index = -1;
  int slot = 0;
  std::vector<GdkColor> colours;
};

Ribbon* ribbonOf(GtkWidget* w) { return w ? static_cast<Ribbon*>(g_object_get_data(G_OBJECT(w), "kv-ribbon")) : nullptr; }

// Multiplying by 257 spreads 8 bits over GDK's 16: 255 becomes 65535 and 0 stays 0.
GdkColor rgb(unsigned r, unsigned g, unsigned b) {
  GdkColor c{};
  c.red = guint16(r * 257), c.green = guint16(g * 257), c.blue = guint16(b * 257);
  return c;
}

}  // namespace

GtkWidget* ZXmCreateRibbon() {
  GtkWidget* box = gtk_hbox_new(FALSE, 4);
  gtk_widget_set_name(box, "ribbon");
  auto* r = new Ribbon{gtk_label_new(" "), gtk_event_box_new(), -1, 0, {}};
  gtk_widget_set_size_request(r->swatch, 16, 12);
  gtk_box_pack_start(GTK_BOX(box), r->swatch, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), r->label, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(box), "kv-ribbon", r, [](gpointer p) { delete static_cast<Ribbon*>(p); });
  return box;
}

// Must come before KvChangeRibbonColor, which accepts only positions below this count. The entries
// start white and a negative count makes an empty list. The swatch keeps its old colour until the
// entry at index is set.
void KvLoadNewRibbon(GtkWidget* ribbon, int count, int index, const char* name, int) {
  Ribbon* r = ribbonOf(ribbon);
  if (!r) return;
  r->index = index;
  r->colours.assign(size_t(std::max(count, 0)), rgb(255, 255, 255));
  gtk_label_set_text(GTK_LABEL(r->label), name ? name : "");
}

void KvChangeRibbonColor(GtkWidget* ribbon, int c, int m, int y, int k, int, int none, int position) {
  Ribbon* r = ribbonOf(ribbon);
  if (!r || position < 0 || size_t(position) >= r->colours.size()) return;
  // Black is added to each ink and the sum held at 255. Ink 100 with black 55 leaves 100 of the
  // light; ink 100 with black 200 leaves 0.
  const auto part = [&](int ink) { return unsigned(255 - std::min(ink + k, 255)); };
  r->colours[size_t(position)] = none ? rgb(255, 255, 255) : rgb(part(c), part(m), part(y));
  if (position == r->index) gtk_widget_modify_bg(r->swatch, GTK_STATE_NORMAL, &r->colours[size_t(position)]);
}

int KvGetColorpalMode(GtkWidget* ribbon) {
  Ribbon* r = ribbonOf(ribbon);
  return r ? r->slot : 0;
}

GtkWidget* ZXmCreateColorGrid() {
  GtkWidget* table = gtk_table_new(1, 1, TRUE);
  gtk_widget_set_name(table, "colours");
  return table;
}

namespace {

struct ColourChoice {
  void (*chosen)(void*, int, int) = nullptr;
  void* data = nullptr;
};

gboolean colourPressed(GtkWidget* button, GdkEventButton* event, gpointer grid) {
  // Looked up at each press rather than when the cells are made, so kvSetColorGridChoice may be
  // called before or after the grid is filled.
  const auto* c = static_cast<const ColourChoice*>(g_object_get_data(G_OBJECT(grid), "kv-colour-choice"));
  if (c && c->chosen)
    c->chosen(c->data, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "kv-colour-index")),
              event ? int(event->button) : 1);
  return TRUE;
}

}  // namespace

void kvSetColorGridChoice(GtkWidget* grid, void (*chosen)(void* data, int index, int mouseButton), void* data) {
  if (!grid) return;
  auto* c = new ColourChoice{chosen, data};
  // Setting the key again frees the earlier choice.
  g_object_set_data_full(G_OBJECT(grid), "kv-colour-choice", c, [](gpointer p) { delete static_cast<ColourChoice*>(p); });
}

void kvSetPaletteColormap(GtkWidget* grid, int rows, int columns, int count, const char* const* names,
                          const unsigned* colours) {
  if (!grid || rows < 1 || columns < 1) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(grid));
  // The list is a copy of the container's, so destroying the children while walking it is sound;
  // only its nodes are left to free.
  for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
  g_list_free(children);
  gtk_table_resize(GTK_TABLE(grid), guint(rows), guint(columns));
  // Colours beyond rows * columns are not shown. Cells fill row by row: with 8 columns, entry 9
  // lands in column 1 of row 1.
  for (int i = 0; i < count && i < rows * columns; i++) {
    // An event box has a window of its own, which it needs to show a background colour and to
    // receive presses.
    GtkWidget* b = gtk_event_box_new();
    gtk_widget_set_size_request(b, 10, 10);
    gtk_widget_set_tooltip_text(b, names[i]);
    g_object_set_data(G_OBJECT(b), "kv-colour-index", GINT_TO_POINTER(i));
    gtk_widget_add_events(b, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(b, "button-press-event", G_CALLBACK(colourPressed), grid);
    if (colours[i]) {
      // Red is in the lowest byte: 0x0000FF is full red and 0xFF0000 full blue.
      const GdkColor c = rgb(colours[i] & 0xFF, (colours[i] >> 8) & 0xFF, (colours[i] >> 16) & 0xFF);
      gtk_widget_modify_bg(b, GTK_STATE_NORMAL, &c);
    }
    gtk_table_attach_defaults(GTK_TABLE(grid), b, guint(i % columns), guint(i % columns + 1), guint(i / columns),
                              guint(i / columns + 1));
  }
  gtk_widget_show_all(grid);
}

namespace {

struct RmItem {
  std::string label, macro, args;
  int enabled = 0;
};
// Allocated once and never deleted, so the list outlasts the destruction of static objects at
// exit.
std::vector<RmItem>& rmItems() {
  static auto* items = new std::vector<RmItem>;
  return *items;
}
GtkWidget* gRmMenu = nullptr;
struct RmUnavailable {
  void (*told)(void*, const char*) = nullptr;
  void* data = nullptr;
} gRmUnavailable;

// Runs the macro with an array of arguments that is empty when the item has no argument text and
// holds that text as one string otherwise. KvAddDataToArray's result replaces the array, and that
// is the value to free.
void runRmItem(GtkMenuItem*, gpointer p) {
  const RmItem& item = *static_cast<const RmItem*>(p);
  KelData args = KvMakeArray(0);
  if (!item.args.empty())
    args = KvAddDataToArray(args, 0, KvMakeStrData(int(item.args.size()), item.args.c_str()));
  char error[512];
  const int status = KelbNewTask(item.macro.c_str(), args, error, sizeof error);
  KvFreeData(args);
  // An unknown macro is kept apart from a failing one: it goes to the handler of
  // KvSetRmUnavailable, or beeps without one, and no message box appears.
  if (status == KEL_NO_SUCH_FUNCTION) {
    if (gRmUnavailable.told) gRmUnavailable.told(gRmUnavailable.data, item.macro.c_str());
    else gdk_beep();
  } else if (status) {
    SuperMessage(error[0] ? error : KvGetStr(status));
  }
}

// A null widget or a closed display only takes down the old menu. The items stay readable through
// the KvRmInfo functions.
void popUp(void* on) {
  if (gRmMenu) gtk_widget_destroy(gRmMenu);
  gRmMenu = nullptr;
  if (!on || !KvDisplayIsOpen()) return;
  gRmMenu = gtk_menu_new();
  gtk_widget_set_name(gRmMenu, "context");
  for (RmItem& item : rmItems()) {
    GtkWidget* w = gtk_menu_item_new_with_label(item.label.c_str());
    gtk_widget_set_name(w, item.label.c_str());
    gtk_widget_set_sensitive(w, item.enabled != 0);
    // The handler receives the address of the stored item, so the list must not be added to while
    // this menu is in use.
    g_signal_connect(w, "activate", G_CALLBACK(runRmItem), &item);
    gtk_menu_shell_append(GTK_MENU_SHELL(gRmMenu), w);
  }
  gtk_widget_show_all(gRmMenu);
  auto* widget = static_cast<GtkWidget*>(on);
  if (GTK_IS_WIDGET(widget)) gtk_menu_set_screen(GTK_MENU(gRmMenu), gtk_widget_get_screen(widget));
  // Without a position function GTK opens the menu at the pointer. The 3 names the mouse button
  // taken to have opened it.
  gtk_menu_popup(GTK_MENU(gRmMenu), nullptr, nullptr, nullptr, nullptr, 3, gtk_get_current_event_time());
}

const RmItem* rmItem(int i) { return i >= 0 && i < KvRmInfoCount() ? &rmItems()[size_t(i)] : nullptr; }

}  // namespace

// Replaces the whole list with copies, so the caller's strings needn't outlive the call. A null
// list or entry becomes an empty string, and a null enabled array enables every item.
void xmSetRmInfo(void* menu, int count, const char* const* labels, const char* const* macros,
                 const char* const* extra, const int* enabled) {
  std::vector<RmItem>& items = rmItems();
  items.clear();
  // Each new menu drops the handler, so KvSetRmUnavailable has to be called after this function,
  // not before.
  gRmUnavailable = {};
  for (int i = 0; i < count; i++) {
    const auto s = [i](const char* const* list) { return list && list[i] ? std::string(list[i]) : std::string(); };
    items.push_back({s(labels), s(macros), s(extra), enabled ? enabled[i] : 1});
  }
  popUp(menu);
}

// Takes ownership of the arrays and their strings, which must come from the allocator that
// TrueFree serves. They can be freed here because the call above has copied them.
void xmSetRmInfo(void* menu, int count, char** labels, char** macros, char** extra, int* enabled) {
  xmSetRmInfo(menu, count, const_cast<const char* const*>(labels), const_cast<const char* const*>(macros),
              const_cast<const char* const*>(extra), enabled);
  for (char** list : {labels, macros, extra}) {
    for (int i = 0; list && i < count; i++) TrueFree(list[i]);
    TrueFree(list);
  }
  TrueFree(enabled);
}

int KvRmInfoCount() { return int(rmItems().size()); }
// The text belongs to the stored item and lasts until the next xmSetRmInfo. An index out of range
// gives an empty string, as it does for the macro and the arguments.
const char* KvRmInfoLabel(int i) { return rmItem(i) ? rmItem(i)->label.c_str() : ""; }
const char* KvRmInfoMacro(int i) { return rmItem(i) ? rmItem(i)->macro.c_str() : ""; }
const char* KvRmInfoArgs(int i) { return rmItem(i) ? rmItem(i)->args.c_str() : ""; }
int KvRmInfoEnabled(int i) { return rmItem(i) ? rmItem(i)->enabled : 0; }
GtkWidget* KvRmInfoMenu() { return gRmMenu; }
void KvSetRmUnavailable(void (*told)(void* data, const char* macro), void* data) { gRmUnavailable = {told, data}; }

namespace {

// What a page bar or button bar keeps: its buttons, the callback, the modifier keys
// of the last press and whether code is changing its toggles.
struct Bar {
  std::vector<GtkWidget*> buttons;
  GtkWidget* field = nullptr;
  std::string text;
  KvBarCallback callback;
  void* data;
  unsigned modifiers = 0;
  bool updating = false;
};

// Page bars and button bars share this key, so the functions that only look up buttons work on
// both.
Bar* barOf(GtkWidget* w) { return w ? static_cast<Bar*>(g_object_get_data(G_OBJECT(w), "kv-bar")) : nullptr; }

GtkWidget* newBar(GtkWidget* box, const char* name, KvBarCallback callback, void* data) {
  gtk_widget_set_name(box, name);
  g_object_set_data_full(G_OBJECT(box), "kv-bar", new Bar{{}, nullptr, {}, callback, data},
                         [](gpointer p) { delete static_cast<Bar*>(p); });
  return box;
}

gboolean barPressed(GtkWidget*, GdkEventButton* event, gpointer p) {
  static_cast<Bar*>(p)->modifiers = event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
  // FALSE lets the button handle the press itself, which later produces the "clicked" or "toggled"
  // that uses the stored keys.
  return FALSE;
}

int indexIn(const Bar* bar, GtkWidget* button) {
  for (size_t i = 0; i < bar->buttons.size(); i++)
    if (bar->buttons[i] == button) return int(i);
  return -1;
}

void barClicked(GtkButton* button, gpointer p) {
  auto* bar = static_cast<Bar*>(p);
  const int n = indexIn(bar, GTK_WIDGET(button));
  const unsigned modifiers = bar->modifiers;
  // Cleared before the callback, so an activation without a mouse press doesn't inherit the keys
  // of an earlier click.
  bar->modifiers = 0;
  if (n >= 0 && bar->callback) bar->callback(bar->data, n, modifiers);
}

// These toggles form no radio group: a click leaves the earlier one pressed until the owner calls
// KvButtonBarSetButton with the new index.
void barToggled(GtkToggleButton* button, gpointer p) {
  auto* bar = static_cast<Bar*>(p);
  if (bar->updating || !gtk_toggle_button_get_active(button)) return;
  barClicked(GTK_BUTTON(button), p);
}

GtkWidget* addButton(Bar* bar, GtkWidget* box, GtkWidget* button, GtkWidget* face, const char* tip, int width) {
  if (face) gtk_container_add(GTK_CONTAINER(button), face);
  gtk_widget_set_tooltip_text(button, tip);
  gtk_widget_set_name(button, tip);
  GTK_WIDGET_UNSET_FLAGS(button, GTK_CAN_FOCUS);
  if (width > 0) gtk_widget_set_size_request(button, width, -1);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  g_signal_connect(button, "button-press-event", G_CALLBACK(barPressed), bar);
  // The position in this vector is the number the callback receives, so the order of the addButton
  // calls fixes the meaning of each number.
  bar->buttons.push_back(button);
  return button;
}

}  // namespace

GtkWidget* ZXmCreatePageBar(KvBarCallback callback, void* data) {
  GtkWidget* box = newBar(gtk_hbox_new(FALSE, 0), "pagebar", callback, data);
  Bar* bar = barOf(box);
  struct PageButton {
    GtkWidget* face;
    const char* tip;
    int width;
  };
  // The order sets the callback's numbers, from 0 for the first page to 6 for the dialog. Buttons
  // without a face are blank and 7 pixels wide. The text field isn't counted, although it stands
  // among them.
  const PageButton buttons[7] = {{nullptr, "Jump to First Page", 7},
                               {gtk_arrow_new(GTK_ARROW_LEFT, GTK_SHADOW_NONE), "Go to Prev Page", 0},
                               {gtk_arrow_new(GTK_ARROW_RIGHT, GTK_SHADOW_NONE), "Go to Next Page", 0},
                               {nullptr, "Jump to Final Page", 7},
                               {gtk_label_new("-"), "Delete a Page", 0},
                               {gtk_label_new("+"), "Add a Page", 0},
                               {gtk_label_new("?"), "Jump Dialog Box...", 0}};
  for (int i = 0; i < 7; i++) {
    if (i == 2) {
      // The status field stands between the previous and the next button.
      bar->field = gtk_label_new("");
      gtk_widget_set_size_request(bar->field, 50, -1);
      gtk_box_pack_start(GTK_BOX(box), bar->field, FALSE, FALSE, 0);
    }
    GtkWidget* b = addButton(bar, box, gtk_button_new(), buttons[i].face, buttons[i].tip, buttons[i].width);
    g_signal_connect(b, "clicked", G_CALLBACK(barClicked), bar);
  }
  return box;
}

void KvPageBarSetText(GtkWidget* w, const char* text) {
  Bar* bar = barOf(w);
  if (!bar || !bar->field) return;
  bar->text = text ? text : "";
  gtk_label_set_text(GTK_LABEL(bar->field), bar->text.c_str());
}

const char* KvPageBarText(GtkWidget* w) {
  const Bar* bar = barOf(w);
  return bar ? bar->text.c_str() : "";
}

GtkWidget* KvPageBarButton(GtkWidget* w, int n) { return KvButtonBarButton(w, n); }

GtkWidget* ZXmCreateButtonBar(KvBarCallback callback, void* data) {
  GtkWidget* box = newBar(gtk_vbox_new(FALSE, 0), "butonbar", callback, data);
  Bar* bar = barOf(box);
  static const char* const faces[5] = {"Sl", "So", "Ou", "No", "Sh"};
  static const char* const tips[5] = {"Slide Editor", "Slide Sorter", "Outline Editor", "Notes Editor", "Slide Show"};
  for (int i = 0; i < 5; i++) {
    // The four editors are toggles that show the current view. The slide show, number 4, is a
    // plain button because it has no state to show.
    GtkWidget* b = i < 4 ? gtk_toggle_button_new() : gtk_button_new();
    addButton(bar, box, b, gtk_label_new(faces[i]), tips[i], 0);
    if (i < 4) g_signal_connect(b, "toggled", G_CALLBACK(barToggled), bar);
    else g_signal_connect(b, "clicked", G_CALLBACK(barClicked), bar);
  }
  KvButtonBarSetButton(box, 0);
  return box;
}

// A number outside 0 to 3 releases all four toggles, and KvButtonBarActive then answers -1. The
// updating flag keeps the callback from running for these changes.
void KvButtonBarSetButton(GtkWidget* w, int n) {
  Bar* bar = barOf(w);
  if (!bar) return;
  bar->updating = true;
  for (int i = 0; i < 4 && size_t(i) < bar->buttons.size(); i++)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(bar->buttons[size_t(i)]), i == n);
  bar->updating = false;
}

void KvButtonBarSetSensitive(GtkWidget* w, int sensitive) {
  Bar* bar = barOf(w);
  if (!bar) return;
  gtk_widget_set_sensitive(w, sensitive != 0);
  // The box alone would already block its children; setting each button too makes its own
  // sensitive flag agree.
  for (GtkWidget* b : bar->buttons) gtk_widget_set_sensitive(b, sensitive != 0);
}

int KvButtonBarActive(GtkWidget* w) {
  const Bar* bar = barOf(w);
  for (int i = 0; bar && i < 4 && size_t(i) < bar->buttons.size(); i++)
    if (GTK_IS_TOGGLE_BUTTON(bar->buttons[size_t(i)]) &&
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(bar->buttons[size_t(i)])))
      return i;
  return -1;
}

// A number out of range, or a widget that is no bar, gives null.
GtkWidget* KvButtonBarButton(GtkWidget* w, int n) {
  const Bar* bar = barOf(w);
  return bar && n >= 0 && size_t(n) < bar->buttons.size() ? bar->buttons[size_t(n)] : nullptr;
}
