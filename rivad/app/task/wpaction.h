// The consequences edits queue on an instance (series to renumber, headers and
// footers to re-inherit, fields to evaluate again, dialogs to notify, linked insets
// and objects to refresh), run later by the event loop in two phases; and the
// cursor redraw the idle pass makes.
#pragma once

#include "wpdoc.h"
#include "wpmarks.h"

// Phase 1 only brings out-of-date fields up to date (not while the user still types
// in the place being typed in); phase 2 also runs the queued items one by one from
// the first. Without force a link refresh gives way to a waiting host message.
// WpProcessActionList (wpnotice.h) runs it once installed; WpProcessAllActionItems
// (wpmarks.h) runs both phases, forced.
void WpRunActionList(WPX* wp, int phase, int force);
// Evaluates, each in an undo step of its own, the fields an item of kind 3, 4, 5
// (those whose name is the name) or 8 stands for.
void WpExecuteActionListFieldItem(WPX* wp, int kind, const char* name);
int WpActionItemsExist(WPX* wp, int kind);
int WpHaveActionItems(WPX* wp);
void WpClearActionList(WPX* wp);
// Redraws the cursor when it moved or is not painted; a moved cursor is scrolled
// into view unless the next scroll was suppressed.
void WpUpdateCursor(WPX* wp);
// Installs the runner the editing core's calls reach.
void WpInstallActionList();
// Whether a host message waits (the event loop's test; tests set it).
extern int (*WpHaveIncomingMessageHook)();
// Collapses a selection to its cursor end.
void WpClearSelection(WPX* wp);
