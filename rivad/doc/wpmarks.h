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
       WP_ACT_INSET = 5, WP_ACT_NOTICE = 6, WP_ACT_OBJECT = 9 };
// Notice codes of kind 6.
enum { WP_NOTICE_MARKS = 10106, WP_NOTICE_GLOSSARIES = 10107 };

struct WpActionItem {
  int kind;
  std::string name;  // series, glossary, variable, object or inset name
  int number;        // the notice code of kind 6
  int index;         // the bead of kind 1
};

// Queues an item; an equal pending item is merged (a series keeps its earliest
// index, notices of one code merge) and a series item before the main flow is
// dropped.
void WpAddActionListItem(WPX* wp, const WpActionItem& item);
// The instance's pending items in queue order; the application takes them.
const std::vector<WpActionItem>& WpPendingActionItems(WPX* wp);
void WpClearActionItems(WPX* wp);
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
