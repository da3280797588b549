// Small toolkit gadgets the host places for its modules on a layout: tab buttons
// (toggle buttons that show which one is current), push buttons with a picture name
// or label, their sensitivity, and the measure of a label in the gadgets' font.
#pragma once

typedef struct _GtkWidget GtkWidget;

// A click on a gadget: its widget, the module's data and the reason (1 a click,
// 4 a double click).
using KvGadgetCallback = void (*)(GtkWidget* gadget, void* data, int reason);

// A tab button with the label at (x, y) on the layout, pressed or not; the callback
// runs on every click, a second press in a row within the double-click time giving
// reason 4. Its label is kept as the widget's name.
GtkWidget* KVmCreateTabButtonGadget(GtkWidget* layout, const char* label, int x, int y, int width, int height,
                                    int pressed, KvGadgetCallback callback, void* data, const char* tooltip);
// A push button at (x, y): a picture name is shown as the button's label text when
// the host has no picture of that name.
GtkWidget* KVmCreatePushButtonGadget(GtkWidget* layout, const char* picture, int x, int y, int width, int height,
                                     KvGadgetCallback callback, void* data, const char* tooltip);
// Shows a tab button pressed or released without running its callback.
void gtk_tab_button_set_active(GtkWidget* tab, int active);
int gtk_tab_button_get_active(GtkWidget* tab);
void KvXtSetSensitive(GtkWidget* widget, int sensitive);
// Pixels of the label in the gadgets' font (12-point bold sans-serif).
int SmallBasicStrlen(const char* label);
