// Paragraph, section and frame queries: the paragraph, section or frame around a
// bead, paragraph numbers, the cached section lookup that layout asks for every
// line, and the frame attributes that the selection shares.
#pragma once

#include "wpdoc.h"

int WpFindParaBeadOfPara(WPX* wp, int bead);
int WpFindSafeParaBeadOfPara(WPX* wp, int bead);
int WpFindVerySafeParaBeadOfPara(WPX* wp, int bead);
int WpFindVerySafeVisibleParaBeadOfPara(WPX* wp, int bead);
int WpFindFirstBeadOfPara(WPX* wp, int bead);
int WpBeadIsFirstOfPara(WPX* wp, int bead);
int WpFindRangeOfPara(WPX* wp, int bead, WpRange* range);
int WpFindLastParaInRange(WPX* wp, WpRange range);
int EdGetNthParaBead(WPX* wp, int n);
int WpParaNumberOfLocation(WPX* wp, WpLoc loc);
int EdGetSectionOfBead(WPX* wp, int bead);
// How the section that follows the section bead starts (0 continuous, 1 new
// column, 2 new page, 3 odd page, 4 even page): the kind its own closing bead
// holds, as it holds the section's other settings; 2 when no section follows.
int EdSectionStartKind(WPX* wp, int sectionBead);
void WpClearSectionCache(WPX* wp);
int WpFindFirstBeadOfSection(WPX* wp, int section);
int WpFootnoteBeadRef(WPX* wp, int bead);
int WpResolveFrameAttrs(WPX* wp, WpFrameAttrs* out, int bead);
int EdSameFrameAttrs(WPX* wp, int a, int b);
int WpBeadCannotStartFrame(WPX* wp, int bead);
int EdGetFrameBounds(WPX* wp, int bead, int* first, int* last);
int WpCursorInFrame(WPX* wp, int bead);
int WpFrameAttrsAtCursor(WPX* wp, WpFrameAttrs* out);

// Whether a class ends a walk for the end or the start of a paragraph.
bool WpIsParaStopper(int beadClass);
