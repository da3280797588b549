// Session variables and the session's dictionary list.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// Session variables: named macro values of the instance, not saved. Values are
// copied in and out; WpGetSessionVar's copy is freed with WpFreeSessionVar.

void WpSetSessionVar(WPX* wp, const char* name, KelData value);
KelData WpGetSessionVar(WPX* wp, const char* name);
void WpFreeSessionVar(WPX* wp, KelData value);
bool WpDeleteSessionVar(WPX* wp, const char* name);
void WpSetSessionVarField(WPX* wp, const char* name, bool watch);
// Null-terminated arrays of name copies on the task heap (WpFreeNameList frees
// one); hideAssignments leaves out names ending in "=". The session list is null
// while the instance has no variables table.
const char** WpGetSessionVarNames(WPX* wp, bool hideAssignments);
const char** WpGetDocVarNames(WPX* wp, bool hideAssignments);
void WpFreeNameList(WPX* wp, const char** names);
// When the instance ends: every session variable and the table.
void WpDeleteAllSessionVars(WPX* wp);
// The dictionary list of the session (null-terminated, kept by the instance): built
// again from "CustomDicts@", "DefaultDict@" and "SkipDict@" when "NewDicts@" is
// missing or not 0 (which then becomes 0), else the list built last (an empty one
// when none was).
const char* const* WpGetDicts(WPX* wp);
