// Beads and attribute records as macro values and back.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// Replaces the local tab stops of a paragraph or style record by those of an array
// of tab arrays ([kind, deleted, position, leader, decimal character] each); the
// record may move, so *record is updated. An empty array, or a record of another
// kind, changes nothing.
void WpPooledAttrsFromKelTabs(WPX* wp, KelData tabs, WpAttrsHeader** record);
