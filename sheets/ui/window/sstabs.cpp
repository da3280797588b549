#include "sstabs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "kvgadgets.h"
#include "kvmsgq.h"
#include "kvregistry.h"
#include "kvvalue.h"
#include "entrysvc.h"
#include "marks.h"
#include "objtable.h"
#include "refstr.h"
#include "sheetcmds.h"
#include "ssedline.h"
#include "ssframe.h"
#include "sspoint.h"
#include "sswork.h"
#include "ssloop.h"
#include "sshost.h"
#include "uisvc.h"
#include "xlt.h"
#include "zarray.h"

namespace {

struct Tab {
  std::string name;
  GtkWidget* gadget;
};

struct Plates {
  GtkWidget* bar = nullptr;
  GtkWidget *previous = nullptr, *pageLeft = nullptr, *next = nullptr, *pageRight = nullptr, *newSheet = nullptr;
  std::vector<Tab> tabs;
  int first = -1, last = -1, width = 0;
};

std::map<const SSX*, Plates>& plates() {
  static std::map<const SSX*, Plates> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

Plates* platesOf(SSX* ctx) {
  auto it = plates().find(ctx);
  return it == plates().end() || !it->second.bar ? nullptr : &it->second;
}

// The tab names: one per sheet, its own name or its letters.
std::vector<std::string> tabNames(SSX* ctx) {
  std::vector<std::string> names;
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    char name[1100];
    getplatestr(ctx, name, s, 0);
    name[std::strlen(name) - 1] = '\0';
    names.emplace_back(name);
  }
  return names;
}

std::string currentName(SSX* ctx) {
  const std::vector<std::string> names = tabNames(ctx);
  const int sheet = ctx->curWin ? ctx->curWin->curSheet : 0;
  return sheet >= 0 && size_t(sheet) < names.size() ? names[size_t(sheet)] : std::string();
}

void toss(GtkWidget*& w) {
  if (w) gtk_widget_destroy(w);
  w = nullptr;
}

void tossAll(Plates& p) {
  for (GtkWidget** b : {&p.previous, &p.pageLeft, &p.next, &p.pageRight, &p.newSheet}) toss(*b);
  for (Tab& t : p.tabs) toss(t.gadget);
  p.tabs.clear();
}

void outOfDate(SSX* ctx) {
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ssLoopState(ctx).displayDirty = true;
}

// A click on a tab: a double click opens the rename dialog; a click is sent to the
// task's own queue, so the switch runs in the loop and not inside the toolkit.
void pushed(GtkWidget* gadget, void* data, int reason) {
  auto* ctx = static_cast<SSX*>(data);
  const char* label = gtk_widget_get_name(gadget);
  // The bar's window is the one the switch works in.
  if (const SSFrame* f = ssFrame(ctx)) SetNewSSXWin(ctx, f->window, 1);
  if (reason == 4) {
    ssPushPopTabs(ctx, label);
    ssRenameTabDialog(ctx, label);
    return;
  }
  GdkModifierType state{};
  gtk_get_current_event_state(&state);
  unsigned char message[12 + 1028] = {};
  const int32_t head[3] = {2, 0, (state & GDK_SHIFT_MASK) ? 1 : 0};
  std::memcpy(message, head, sizeof head);
  std::strncpy(reinterpret_cast<char*>(message + 12), label, 1027);
  KvSendMes(ctx->task, SS_TAB_MESSAGE, message, sizeof message);
}

void onNew(GtkWidget*, void* data, int) {
  auto* ctx = static_cast<SSX*>(data);
  // The "ss_new_sheet@" package macro is the new-sheet built-in.
  SSKelNewSheet(ctx);
  outOfDate(ctx);
}
void onLeft(GtkWidget*, void* data, int) { cbackLeft(static_cast<SSX*>(data)); }
void onAllLeft(GtkWidget*, void* data, int) { cbackAllLeft(static_cast<SSX*>(data)); }
void onRight(GtkWidget*, void* data, int) { cbackRight(static_cast<SSX*>(data)); }
void onAllRight(GtkWidget*, void* data, int) { cbackAllRight(static_cast<SSX*>(data)); }

}  // namespace

int SSPlatesHeight() { return 28; }

GtkWidget* KvCreatePlates(SSX* ctx) {
  Plates& p = plates()[ctx];
  p.bar = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_size_request(p.bar, 200, SSPlatesHeight());
  p.first = p.last = -1;
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  return p.bar;
}

void SSDrawPlatesButtons(SSX* ctx) {
  Plates* p = platesOf(ctx);
  if (!p || !ctx->platesStale || !p->bar->window) return;
  ctx->platesStale = 0;
  tossAll(*p);
  const int W = p->bar->allocation.width;
  p->width = W;
  const std::vector<std::string> names = tabNames(ctx);
  const int n = int(names.size());
  p->newSheet = KVmCreatePushButtonGadget(p->bar, "ssflnew", W - 45, 4, 20, 20, onNew, ctx, XLT("New Sheet"));
  const std::string current = currentName(ctx);
  if (p->first >= 0 && p->last >= 0) {
    const auto at = std::find(names.begin(), names.end(), current);
    if (at != names.end()) {
      const int i = int(at - names.begin());
      if (i < p->first) {
        p->first = i;
        p->last = -1;
      } else if (i > p->last) {
        p->last = i;
        p->first = -1;
      }
    }
  }
  p->first = std::min(p->first, n - 1);
  p->last = std::min(p->last, n - 1);
  if (p->first < 0) {
    if (p->last < 0) p->last = 0;
    int x = W - 91, i = p->last;
    for (int k = 0; i >= 0 && k < 101; --i, ++k) {
      const int w = SmallBasicStrlen(names[size_t(i)].c_str());
      if (x - w - 26 < 85) break;
      x -= w + 38;
    }
    p->first = i + 1;
  }
  int x = 85, placed = 0;
  for (int i = p->first; i < n && placed < 100; ++i, ++placed) {
    const int w = SmallBasicStrlen(names[size_t(i)].c_str()) + 20;
    if (x + w + 14 > W - 91) break;
    GtkWidget* g = KVmCreateTabButtonGadget(p->bar, names[size_t(i)].c_str(), x, 4, w, SSPlatesHeight() - 8,
                                            names[size_t(i)] == current, pushed, ctx, XLT("Sheet Selector"));
    p->tabs.push_back({names[size_t(i)], g});
    x += w;
  }
  p->last = p->first + placed - 1;
  p->pageLeft = KVmCreatePushButtonGadget(p->bar, "sspglft", 10, 4, 20, 20, onAllLeft, ctx, XLT("Page Left"));
  p->previous = KVmCreatePushButtonGadget(p->bar, "ssprev", 30, 4, 20, 20, onLeft, ctx, XLT("Previous"));
  p->pageRight = KVmCreatePushButtonGadget(p->bar, "sspgrgt", W - 67, 4, 20, 20, onAllRight, ctx, XLT("Page Right"));
  p->next = KVmCreatePushButtonGadget(p->bar, "ssnext", W - 87, 4, 20, 20, onRight, ctx, XLT("Next"));
  KvXtSetSensitive(p->pageLeft, p->first > 0);
  KvXtSetSensitive(p->previous, p->first > 0);
  KvXtSetSensitive(p->pageRight, p->last < n - 1);
  KvXtSetSensitive(p->next, p->last < n - 1);
}

int ssPushPopTabs(SSX* ctx, const char* name) {
  Plates* p = platesOf(ctx);
  if (!p) return -1;
  int found = -1;
  for (size_t i = 0; i < p->tabs.size(); ++i) {
    const bool mine = p->tabs[i].name == name;
    if (mine) found = int(i);
    gtk_tab_button_set_active(p->tabs[i].gadget, mine);
  }
  return found;
}

namespace {
// Moves the shown tabs one or a page to the left or right; -1 marks the end that is
// worked out from the other at the next layout.
void pageTabs(SSX* ctx, bool right, bool page) {
  Plates* p = platesOf(ctx);
  if (!p) return;
  const int n = ctx->doc->nPlates;
  if (!right && p->first >= 1) {
    if (page) p->last = p->first - 1, p->first = -1;
    else --p->first, p->last = -1;
  } else if (right && p->last < n - 1 && p->first < n - 1) {
    p->first = page ? p->last + 1 : p->first + 1;
    p->last = -1;
  }
  outOfDate(ctx);
}
}  // namespace

void cbackLeft(SSX* ctx) { pageTabs(ctx, false, false); }
void cbackAllLeft(SSX* ctx) { pageTabs(ctx, false, true); }
void cbackRight(SSX* ctx) { pageTabs(ctx, true, false); }
void cbackAllRight(SSX* ctx) { pageTabs(ctx, true, true); }

void ssRenameTabDialog(SSX* ctx, const char* label) {
  // The rename dialog is a package macro run as a task of its own, given the tab's
  // name in double quotes; without an interpreter that has it the call answers its
  // error.
  const std::string quoted = std::string("\"") + label + "\"";
  KelData args = KvMakeArray(1);
  args = KvWriteArray(args, 0, KvMakeStrData(int(quoted.size()), quoted.c_str()));
  char error[256] = "";
  if (const int rc = KelbNewTask("ss_change_sheet_name_dlg$", args, error, sizeof error); rc != 0)
    SSBellMsg(ctx, rc, "ss_change_sheet_name_dlg$", error[0] ? error : quoted.c_str());
  KvFreeData(args);
}

void ssHandlePPushedMsg(SSX* ctx, int shift, const char* name) {
  if (!ctx->curWin) return;
  const Coord saved = ctx->curWin->openCell;
  if (!shift) MarksKill(ctx);
  if (!SSKelSetSheet(ctx, name)) return;
  SSEditState& es = ssEditState(ctx);
  if (ssEditing(ctx) && es.pointing) {
    // A formula being typed points at the same place on the new sheet; with Shift its
    // reference spans the sheets from the one pointed at before.
    const int sheet = ctx->curWin->curSheet;
    Rng r = es.pointShown ? es.pointRange
                          : Rng{es.pointCursor.row, es.pointCursor.row, es.pointCursor.col, es.pointCursor.sheet,
                                es.pointCursor.col, es.pointCursor.sheet};
    if (shift) {
      r.sheet1 = int16_t(std::min<int>(r.sheet1, sheet));
      r.sheet2 = int16_t(std::max<int>(r.sheet2, sheet));
    } else {
      r.sheet1 = r.sheet2 = int16_t(sheet);
    }
    ctx->curWin->openCell = saved;
    PastePointModeInfo(ctx, &r, 0);
    es.pointCursor.sheet = int16_t(sheet);
    es.pointShown = true;
    DrawOpen(ctx, 0);
  } else if (shift) {
    ssHandleShiftSelect(ctx, &saved, ctx->curWin->curSheet);
  }
  outOfDate(ctx);
}

void ssHandleShiftSelect(SSX* ctx, const Coord* cell, int sheet) {
  Rng last{cell->row, cell->row, cell->col, cell->sheet, cell->col, cell->sheet};
  const bool had = InfoMarks(ctx, 0) > 0;
  if (had) {
    const uint32_t list = ctx->curWin->markList;
    std::memcpy(&last, ReadArrayP(ctx, list, zSizeArray(ctx, list) - 1), sizeof last);
  }
  Rng wider = last;
  wider.sheet1 = int16_t(std::min<int>(cell->sheet, sheet));
  wider.sheet2 = int16_t(std::max<int>(cell->sheet, sheet));
  ctx->curWin->openCell = Coord{cell->row, cell->col, int16_t(sheet)};
  if (had) KillMark(ctx, &last);
  PutMark(ctx, &wider);
  DspMarked(ctx);
  char text[513];
  DspOneRange(ctx, &wider, text, sizeof text);
  ssPokeDialogs(ctx, 10301, text);
}

void SSFreePlatesWidgetStuff(SSX* ctx) {
  auto it = plates().find(ctx);
  if (it == plates().end()) return;
  tossAll(it->second);
  plates().erase(it);
}

SSTabBarState ssTabBarState(SSX* ctx) {
  SSTabBarState s;
  Plates* p = platesOf(ctx);
  if (!p) return s;
  for (const Tab& t : p->tabs) {
    s.tabs.push_back(t.name);
    s.pressed.push_back(gtk_tab_button_get_active(t.gadget));
  }
  auto on = [](GtkWidget* w) { return w && GTK_WIDGET_SENSITIVE(w); };
  s.pageLeft = on(p->pageLeft);
  s.previous = on(p->previous);
  s.next = on(p->next);
  s.pageRight = on(p->pageRight);
  s.first = p->first;
  s.last = p->last;
  return s;
}
