// Locations, ranges and the primitive walks over a bead array: order of locations,
// end offsets, stepping through a flow or in reading order, class searches between
// bounds, matching START and END beads and the three beads of a field, the flow of
// a bead, and one visible position forward or back. Index 0 means "none" in every
// argument and result. Nothing here allocates.
#pragma once

#include "wpdoc.h"

bool WpLocEqualToLoc(WPX* wp, WpLoc a, WpLoc b);
bool WpLocLessOrEqualToLoc(WPX* wp, WpLoc a, WpLoc b);
bool WpLocLessThanLoc(WPX* wp, WpLoc a, WpLoc b);
bool WpLocInRange(WPX* wp, WpLoc loc, WpRange range);
bool WpRangeEqualToRange(WPX* wp, WpRange a, WpRange b);

int edGenericBeadEnd(WPX* wp, int bead);
int edBeadEnd(WPX* wp, int bead);

int WpNextBeadInFlow(WPX* wp, int bead);
int WpGenericNextBeadInFlow(WPX* wp, int bead);
int WpPrevBeadInFlow(WPX* wp, int bead);
int WpNextVisibleBead(WPX* wp, int bead);
int WpGenericNextVisibleBead(WPX* wp, int bead);
int WpPrevVisibleBead(WPX* wp, int bead);
int EdNextVisibleLoc(WPX* wp, WpLoc* loc);
int EdPrevVisibleLoc(WPX* wp, WpLoc* loc);

int EdSearchForFieldEnd(WPX* wp, int bead);
int EdGenericSearchForFieldEnd(WPX* wp, int bead);
int EdSearchForFieldSplit(WPX* wp, int bead);
int EdGenericSearchForFieldSplit(WPX* wp, int bead);
int EdSearchBackForFieldSplit(WPX* wp, int bead);
int EdSearchBackForFieldStart(WPX* wp, int bead);
int WpGetFieldSplit(WPX* wp, int fieldStart);
int WpGetFieldEnd(WPX* wp, int fieldStart);

int EdSearchForBeadType(WPX* wp, int from, int beadClass);
int EdSearchBackForBeadType(WPX* wp, int from, int beadClass);
int EdTrySearchForBeadType(WPX* wp, int from, int beadClass, int to);
int EdTrySearchBackForBeadType(WPX* wp, int from, int beadClass, int to);
int EdGenericSearchForBeadType(WPX* wp, int from, int beadClass, EdBead* const* array, int to,
                               int stopClass);
int EdGenericSearchBackForBeadType(WPX* wp, int from, int beadClass, EdBead* const* array,
                                   int to, int stopClass);
int EdTrySearchForVisibleBead(WPX* wp, int from, int beadClass, int to, int stopClass);
int EdTrySearchBackForVisibleBead(WPX* wp, int from, int beadClass, int to, int stopClass);
int EdTrySearchForFlowBead(WPX* wp, int from, int beadClass, int to, int stopClass);
int EdTrySearchBackForFlowBead(WPX* wp, int from, int beadClass, int to, int stopClass);
int EdTrySearchBackForBeadOrFlowStart(WPX* wp, int from, int beadClass, int to, int stopClass);
int EdTrySearchForFootnoteRefField(WPX* wp, int from);
int EdTrySearchBackForFootnoteRefField(WPX* wp, int from);

int EdGetMatchingMarker(WPX* wp, int startBead);
int EdGetStartMarker(WPX* wp, int endBead);
int WpGetMatchingMarkerArray(WPX* wp, EdBead* const* array, int startIndex);

int WpStartOfFlow(WPX* wp, int bead);
int WpCursorInFlow(WPX* wp);

// Whether a class starts or ends one of the four flow containers.
bool WpIsFlowStartClass(int beadClass);
bool WpIsFlowEndClass(int beadClass);
// The flow or body holding the bead: false for a bead before the main flow or
// between two bodies.
bool WpFlowLimits(WPX* wp, int bead, WpRange* range);
