/*
 * Gives a shell a menu bar whose top entries are made at once, but whose items are made only when
 * a menu is first selected or searched. One record, stored on the shell widget, carries the task,
 * the status callback and the bar, and the items point back to it. Activating an item runs its
 * command in that task; showing a menu asks the callback for the items' states. Marking a check
 * item also activates it, so a flag in the record keeps the two paths apart. Name the key file
 * before building the bar, because the name is used only then.
 */
#include "kvmenubar.h"

#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvkeys.h"
#include "kvmessagebox.h"
#include "kvmsgcat.h"
#include "kvregistry.h"
#include "kvsymbols.h"
#include "kvtaskcall.h"
#include "kvtasks.h"

namespace {

// The shell owns this record and deletes it along with its own data. Items and unfilled menus hold
// plain pointers to it, so it must not be replaced while the bar stands.
struct ShellMenus {
  // Zero or less leaves the current context alone when an item runs.
  int task = 0;
  void* data = nullptr;
  // When null, items are shown as available.
  KvCmdStatusCallback status = nullptr;
  std::string keyFile;
  GtkWidget* bar = nullptr;
  bool updating = false;  // states are being shown: the items' signals are not the user's
};

struct Item {
  ShellMenus* menus;
  std::string command;
};

ShellMenus* menusOf(GtkWidget* shell) {
  return shell ? static_cast<ShellMenus*>(g_object_get_data(G_OBJECT(shell), "kv-menus")) : nullptr;
}

ShellMenus* ensureMenus(GtkWidget* shell) {
  if (ShellMenus* m = menusOf(shell)) return m;
  auto* m = new ShellMenus;
  g_object_set_data_full(G_OBJECT(shell), "kv-menus", m, [](gpointer p) { delete static_cast<ShellMenus*>(p); });
  return m;
}

std::string keyFileOf(GtkWidget* shell, const ShellMenus* m) {
  if (!m->keyFile.empty()) return m->keyFile;
  const char* cls = GTK_IS_WINDOW(shell) ? GTK_WINDOW(shell)->wmclass_class : nullptr;
  if (cls && std::strcmp(cls, "Dedir") == 0) return "words";
  return cls ? cls : "";
}

// The label as shown: the mnemonic marks taken out.
std::string plainLabel(const char* label) {
  std::string s;
  for (const char* p = label ? label : ""; *p; ++p)
    if (*p != '_' || p[1] == '_') s += *p;
    else if (p[1] == '_') ++p;
  return s;
}

void runItem(GtkMenuItem*, gpointer p) {
  auto* item = static_cast<Item*>(p);
  // GTK emits "activate" when code changes a check item's mark too, so without this test merely
  // opening a menu could run its commands.
  if (item->menus->updating) return;
  const int previous = THIMpid();
  if (item->menus->task > 0) VfyContext(item->menus->task);
  char error[512];
  KelData arg = KvMakeArray(0);
  const int status = KelbNewTask(item->command.c_str(), arg, error, sizeof error);
  KvFreeData(arg);
  // The earlier context is put back before the outcome is reported, so a message does not run in
  // the item's task.
  if (previous > 0) VfyContext(previous);
  // An unknown function only beeps. Another nonzero status shows the error text, or the
  // catalogue's text for that status when the error text is empty.
  if (status == KEL_NO_SUCH_FUNCTION) {
    gdk_beep();
  } else if (status) {
    SuperMessage(error[0] ? error : KvGetStr(status));
  }
}

Item* itemOf(GtkWidget* w) { return static_cast<Item*>(g_object_get_data(G_OBJECT(w), "kv-item")); }

void updateMenu(GtkWidget* shell, GtkWidget* menu) {
  ShellMenus* m = menusOf(shell);
  if (!m || !menu) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  m->updating = true;
  for (GList* c = children; c; c = c->next) {
    auto* w = GTK_WIDGET(c->data);
    Item* item = itemOf(w);
    // Separators carry no item record and keep their look.
    if (!item) continue;
    int state = KV_CMD_AVAILABLE;
    if (m->status) {
      int flag = 0;
      char text[KV_CMD_TEXT_SIZE] = "";
      state = m->status(shell, m->data, item->command.c_str(), 0, &flag,
                        KelCaselessLookupSymbol(item->command.c_str()), text);
    }
    KvApplyMenuState(w, state);
  }
  m->updating = false;
  g_list_free(children);
}

void menuShown(GtkWidget* menu, gpointer shell) { updateMenu(GTK_WIDGET(shell), menu); }

// A bar's menu still to be filled with its items: the key file's definition (kept
// for the process) and the shell whose commands they run.
struct PendingMenu {
  GtkWidget* shell;
  ShellMenus* menus;
  const KvMenuDef* def;
};

void fillMenu(GtkWidget* top) {
  // Stealing detaches the record without running its delete function, so it is freed below
  // instead. A second call finds null and returns, which keeps the items from being added twice.
  auto* p = static_cast<PendingMenu*>(g_object_steal_data(G_OBJECT(top), "kv-pending-menu"));
  if (!p) return;
  GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top));
  for (const KvMenuItemDef& d : p->def->items) {
    GtkWidget* w;
    if (d.kind == KV_MENU_SEPARATOR) {
      w = gtk_separator_menu_item_new();
    } else {
      w = d.kind == KV_MENU_ITEM ? gtk_menu_item_new_with_mnemonic(d.label.c_str())
                                 : gtk_check_menu_item_new_with_mnemonic(d.label.c_str());
      // Radio items are check items drawn differently and belong to no GTK group: choosing one
      // does not clear the others, the callback's answers do.
      if (d.kind == KV_MENU_RADIO) gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(w), TRUE);
      gtk_widget_set_name(w, plainLabel(d.label.c_str()).c_str());
      auto* item = new Item{p->menus, d.command};
      g_object_set_data_full(G_OBJECT(w), "kv-item", item, [](gpointer p) { delete static_cast<Item*>(p); });
      g_signal_connect(w, "activate", G_CALLBACK(runItem), item);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
    gtk_widget_show(w);
  }
  g_signal_connect(menu, "show", G_CALLBACK(menuShown), p->shell);
  // The items show the commands' states from the first, the menu may be shown already.
  updateMenu(p->shell, menu);
  delete p;
}

// A bar's menu is filled when it is first selected (by the pointer, its mnemonic or
// the keyboard), before the toolkit opens it, or when its items are looked for: a
// frame shows its bar without making every item of every menu.
gboolean fillOnSelect(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  // The hook sees the selection of every GTK item in the process, so those without a pending
  // record are passed over.
  if (GObject* item = G_OBJECT(g_value_get_object(&params[0])); item && g_object_get_data(item, "kv-pending-menu"))
    fillMenu(GTK_WIDGET(item));
  // TRUE keeps the hook installed; FALSE would drop it after one selection, and other menus would
  // then open empty.
  return TRUE;
}

GtkWidget* buildMenu(GtkWidget* shell, ShellMenus* m, const KvMenuDef& def) {
  GtkWidget* top = gtk_menu_item_new_with_mnemonic(def.label.c_str());
  // The item's class holds the signal once an item was made.
  static const gulong hook =
      g_signal_add_emission_hook(g_signal_lookup("select", GTK_TYPE_ITEM), 0, fillOnSelect, nullptr, nullptr);
  (void)hook;
  gtk_widget_set_name(top, plainLabel(def.label.c_str()).c_str());
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), gtk_menu_new());
  // The definition's address is kept, not a copy, so it must outlive the bar, as the key table's
  // entries do. The delete function covers menus destroyed before they were filled.
  g_object_set_data_full(G_OBJECT(top), "kv-pending-menu", new PendingMenu{shell, m, &def},
                         [](gpointer p) { delete static_cast<PendingMenu*>(p); });
  return top;
}

}  // namespace

void KvSetShellCmdStatus(GtkWidget* shell, int task, void* data, KvCmdStatusCallback status, const char* keyFile) {
  if (!shell) return;
  ShellMenus* m = ensureMenus(shell);
  m->task = task;
  m->data = data;
  m->status = status;
  // A new name changes nothing in a standing bar until its menus are built again, while the task
  // and callback count from the next use.
  m->keyFile = keyFile ? keyFile : "";
}

GtkWidget* CreateOrChangeMenuBar(GtkWidget* shell) {
  if (!shell) return nullptr;
  ShellMenus* m = ensureMenus(shell);
  if (!m->bar) {
    m->bar = gtk_menu_bar_new();
    gtk_widget_set_name(m->bar, "menubar");
    GtkWidget* box = GTK_IS_BIN(shell) ? gtk_bin_get_child(GTK_BIN(shell)) : nullptr;
    if (!box) {
      box = gtk_vbox_new(FALSE, 0);
      gtk_container_add(GTK_CONTAINER(shell), box);
    }
    if (GTK_IS_BOX(box)) {
      gtk_box_pack_start(GTK_BOX(box), m->bar, FALSE, FALSE, 0);
      // Packing puts the bar after the box's existing children, so it is moved to the first place.
      gtk_box_reorder_child(GTK_BOX(box), m->bar, 0);
    }
    // The bar goes with its shell; the record must not keep a dead widget.
    g_signal_connect(m->bar, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) { static_cast<ShellMenus*>(p)->bar = nullptr; }), m);
  } else {
    GList* children = gtk_container_get_children(GTK_CONTAINER(m->bar));
    // The list is a copy of the bar's children, so destroying them does not disturb the walk.
    for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
  }
  const KvKeyTable* table = KvKeyFileTable(keyFileOf(shell, m).c_str());
  for (const KvMenuDef& def : table->menus) gtk_menu_shell_append(GTK_MENU_SHELL(m->bar), buildMenu(shell, m, def));
  gtk_widget_show_all(m->bar);
  return m->bar;
}

GtkWidget* KvShellMenuBar(GtkWidget* shell) {
  const ShellMenus* m = menusOf(shell);
  return m ? m->bar : nullptr;
}

namespace {
// Compares with the widget name, which is the label without its mnemonic mark: "_File" is found as
// "File". The first of several equal names wins.
GtkWidget* childNamed(GtkWidget* container, const char* name) {
  if (!container || !name) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  GtkWidget* found = nullptr;
  for (GList* c = children; c && !found; c = c->next)
    if (std::strcmp(gtk_widget_get_name(GTK_WIDGET(c->data)), name) == 0) found = GTK_WIDGET(c->data);
  g_list_free(children);
  return found;
}
GtkWidget* menuNamed(GtkWidget* shell, const char* menu) {
  GtkWidget* top = childNamed(KvShellMenuBar(shell), menu);
  // A menu never opened has no items yet, and a search in it would find nothing.
  if (top) fillMenu(top);
  return top ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(top)) : nullptr;
}
}  // namespace

GtkWidget* KvMenuBarItem(GtkWidget* shell, const char* menu, const char* item) {
  return childNamed(menuNamed(shell, menu), item);
}

// For a menu not yet filled the callback is asked twice per item, once by the filling and once
// here.
void KvUpdateMenuStates(GtkWidget* shell, const char* menu) { updateMenu(shell, menuNamed(shell, menu)); }

// For a check item of a bar, call this with the record's updating flag set, or a changed mark runs
// the command.
void KvApplyMenuState(GtkWidget* item, int state) {
  if (!item) return;
  if (state == KV_CMD_NOT_INSTALLED) {
    gtk_widget_hide(item);
    return;
  }
  // Undoes an earlier hiding once the command is installed again.
  gtk_widget_show(item);
  gtk_widget_set_sensitive(item, state != KV_CMD_GREYED);
  // States 2 and 5 set the mark, 3 and 4 clear it; 0, 1 and 8 leave it as it was.
  if (GTK_IS_CHECK_MENU_ITEM(item) && state >= KV_CMD_CHECKED && state <= KV_CMD_RADIO_ON)
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), state == KV_CMD_CHECKED || state == KV_CMD_RADIO_ON);
}
