// What the screen shows of a task's shell beyond its widgets: the standard
// properties a window manager and session tools read, and the busy pointer shown
// while a task works without waiting for input.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDrawable GdkWindow;
typedef struct _GdkCursor GdkCursor;

// Sets the standard properties on the realized shell's window: the command that
// started the program (WM_COMMAND), the machine it runs on (WM_CLIENT_MACHINE) and
// the locale (WM_LOCALE_NAME); the class stays the one the shell was made with.
// Nothing for a shell not realized.
void ZXmHammerStandardProperties(GtkWidget* shell);

// Whether the user may resize the shell: with a maximum size a shell keeps its
// size, any other may be resized down to its minimum.
void KvAllowShellResize(GtkWidget* shell, bool allow);

// Puts the shell just shown above the other windows and gives it the keyboard's
// focus, as presenting it does, without showing it a second time: that would have
// the toolkit draw every window in it once more.
void KvRaiseAndFocusShell(GtkWidget* shell);

// Shows the busy pointer over the realized shell and every window in it until the
// task next waits for input (KvClearBusyCursors, called by the message queue's
// wait). A second call before that changes nothing.
void KvPutBusyCursor(GtkWidget* shell);
void KvClearBusyCursors();
bool KvShellIsBusy(GtkWidget* shell);
// A window's own pointer set while the busy pointer shows over it: true when it is
// kept to be shown once the busy pointer goes (the caller sets nothing then).
bool KvBusyCursorKeeps(GdkWindow* window, GdkCursor* cursor);
