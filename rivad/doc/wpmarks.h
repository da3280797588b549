// Named marks (locations that follow edits, kept newest first on the instance) and
// the pending action items that edits queue for the application: renumbering a
// series, re-reading sections, glossaries and variables that changed. Also the
// evaluation of fields that edits marked out of date.
#pragma once

#include <string>
#include <vector>

#include "wpdoc.h"

void WpAddNamedMark(WPX* wp, const char* name, int bead, int offset);
WpNamedMark* WpGetNamedMark(WPX* wp, const char* name);
void WpDeleteNamedMark(WPX* wp, const char* name);
void WpDeleteAllNamedMarks(WPX* wp);
int WpGetNumNamedMarks(WPX* wp);
WpNamedMark* WpGetNamedMarkNum(WPX* wp, int n);
inline void WpSortNamedMarks(WPX*) {}  // the list keeps its order
// The location of a mark that an operation placed; losing it is an assertion failure.
WpLoc WpNamedMarkLoc(WPX* wp, const char* name, int line);

// Action item kinds.
enum { WP_ACT_SERIES = 1, WP_ACT_SECTION = 2, WP_ACT_DOCVAR = 3, WP_ACT_GLOSSARY = 4,
       WP_ACT_INSET = 5, WP_ACT_NOTICE = 6, WP_ACT_LINK = 7, WP_ACT_PAGECOUNT = 8, WP_ACT_OBJECT = 9 };
// Notice codes of kind 6.
enum { WP_NOTICE_MARKS = 10106, WP_NOTICE_GLOSSARIES = 10107 };

struct WpActionItem {
  int kind;
  std::string name;  // series, glossary, variable, object or inset name
  int number;        // the notice code of kind 6
  int index;         // the bead of kind 1 (0: the whole series)
  int number2 = 0;   // kind 6: non-zero notifies this task's dialogs
  int sequence = 0;  // kind 1: the number of the item's named mark
};

// Queues an item unless an equal one is pending: sections and page counts are
// queued once, variables, glossaries, insets, links and objects once per name,
// notices once per code. A series item before the main flow is dropped; one of a
// series already pending merges with it in its flow (the earlier bead wins, no
// bead means the whole series); a new one gets the next sequence number and a
// named mark "$$AL-<name>-<sequence>$$" at its bead, which edits carry along.
void WpAddActionListItem(WPX* wp, const WpActionItem& item);
// Removes the first pending item equal to it (a series with its mark); an empty
// list starts its sequence numbers again.
void WpRmvActionListItem(WPX* wp, const WpActionItem& item);
// The mark name of a series item.
std::string WpActionSeriesMark(const WpActionItem& item);
// The instance's pending items in queue order; the application takes them.
const std::vector<WpActionItem>& WpPendingActionItems(WPX* wp);
void WpClearActionItems(WPX* wp);
// Emptying an instance: its marks and queued items go, with no notice to anyone.
void WpForgetMarksAndActions(WPX* wp);
// Runs the pending items (the application installs it; without one they are only
// counted and dropped).
extern void (*WpRunAllActionItemsHook)(WPX* wp);
// The application carries out the pending items (before a save or an export);
// here they are handed over, counted in the instance's recorded effects.
void WpProcessAllActionItems(WPX* wp);

// Evaluates one field, given its FIELD_START, and returns the index of the bead
// its evaluation ends at. The field machinery of the editor installs it; a build
// without that machinery has none.
extern int (*EdEvaluateFieldHook)(WPX* wp, int fieldStart);
// One undo step "Evaluate Edited Fields": every field marked out of date is
// evaluated with its mark cleared, then the instance's evaluation flag is cleared.
// Without an evaluator the stand-alone build stops, as its other host stops do.
void WpFixOutOfDateFields(WPX* wp);
