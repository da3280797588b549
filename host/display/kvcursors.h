// The host's pointer shapes: one cursor object each, made on the display the
// first time any is asked for, and the setting of a work widget's shape.
#pragma once

typedef struct _GdkCursor GdkCursor;
typedef struct _GtkWidget GtkWidget;

extern GdkCursor *RuvePointerCursor, *RuveTextCursor, *RuveWPDefaultCursor, *RuveMEDefaultCursor,
    *RuveEQNDefaultCursor, *RuveHyperlinkCursor, *RuveBoltCursor, *RuveZoomInCursor, *RuveRightMouseCursor,
    *RuveCrosshairCursor, *RuveFleurCursor, *RuveTopLeftCursor, *RuveTopRightCursor, *RuveBottomLeftCursor,
    *RuveBottomRightCursor, *RuveUpDownCursor, *RuveLeftRightCursor, *RuveDownCursor;

// Makes the shapes once there is a display; false without one.
bool KvMakeHostCursors();
// Shows the shape over the widget's window (nothing for a widget not shown).
void KVDefineDefaultCursor(GtkWidget* widget, GdkCursor* cursor);
// The text shape an instance kind has of its own; none, as this host keeps one
// text shape for every kind.
GdkCursor* ZXmGetCursor(int kind);
