// The host's pointer shapes, over the toolkit's font cursors.
#include "kvcursors.h"

#include <gtk/gtk.h>

#include "kvwmprops.h"

// Each name holds a cursor object of its own, even where several share one shape: four of them are
// made from GDK_LEFT_PTR. All are null until KvMakeHostCursors has succeeded.
GdkCursor *RuvePointerCursor, *RuveTextCursor, *RuveWPDefaultCursor, *RuveMEDefaultCursor, *RuveEQNDefaultCursor,
    *RuveHyperlinkCursor, *RuveBoltCursor, *RuveZoomInCursor, *RuveRightMouseCursor, *RuveCrosshairCursor,
    *RuveFleurCursor, *RuveTopLeftCursor, *RuveTopRightCursor, *RuveBottomLeftCursor, *RuveBottomRightCursor,
    *RuveUpDownCursor, *RuveLeftRightCursor, *RuveDownCursor;

// Can be called before there is a display: a failed call changes nothing, so a later call tries
// again.
bool KvMakeHostCursors() {
  // The pointer cursor stands for the whole set, since one pass of the loop below fills every
  // entry. Without this test each call would make new cursors over the old ones.
  if (RuvePointerCursor) return true;
  if (!gdk_display_get_default()) return false;
  struct Shape {
    GdkCursor** cursor;
    GdkCursorType type;
  } const shapes[] = {
      {&RuvePointerCursor, GDK_LEFT_PTR},       {&RuveTextCursor, GDK_XTERM},
      {&RuveWPDefaultCursor, GDK_LEFT_PTR},     {&RuveMEDefaultCursor, GDK_LEFT_PTR},
      {&RuveEQNDefaultCursor, GDK_LEFT_PTR},    {&RuveHyperlinkCursor, GDK_HAND2},
      {&RuveBoltCursor, GDK_CENTER_PTR},             {&RuveZoomInCursor, GDK_PLUS},
      {&RuveRightMouseCursor, GDK_RIGHTBUTTON}, {&RuveCrosshairCursor, GDK_CROSSHAIR},
      {&RuveFleurCursor, GDK_FLEUR},            {&RuveTopLeftCursor, GDK_TOP_LEFT_CORNER},
      {&RuveTopRightCursor, GDK_TOP_RIGHT_CORNER}, {&RuveBottomLeftCursor, GDK_BOTTOM_LEFT_CORNER},
      {&RuveBottomRightCursor, GDK_BOTTOM_RIGHT_CORNER}, {&RuveUpDownCursor, GDK_SB_V_DOUBLE_ARROW},
      {&RuveLeftRightCursor, GDK_SB_H_DOUBLE_ARROW}, {&RuveDownCursor, GDK_SB_DOWN_ARROW},
  };
  for (const Shape& s : shapes) *s.cursor = gdk_cursor_new(s.type);
  return true;
}

// A widget has no GDK window until it is realized, so an earlier call has no effect and must be
// repeated. The shape is also left alone while KvBusyCursorKeeps answers true for the window.
void KVDefineDefaultCursor(GtkWidget* widget, GdkCursor* cursor) {
  if (widget && widget->window && !KvBusyCursorKeeps(widget->window, cursor))
    gdk_window_set_cursor(widget->window, cursor);
}

GdkCursor* ZXmGetCursor(int) { return nullptr; }
