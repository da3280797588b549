// What a page shows because of where it stands: blank pages owed to odd- and
// even-page breaks, the header and footer it takes, its page and section number
// texts, and the fields evaluated while its lines are laid out.
#pragma once

#include "fmtypes.h"

int FmSkipPageForBreak(WPX* wp, FmPage* page);
int FmPageIsFirstOfSectionForHdrFtr(WPX* wp, FmPage* page);
int FmPageIsFirstOfSectionForPageNum(WPX* wp, FmPage* page);
int FmPageIsLastOfSectionForHdr(WPX* wp, FmPage* page);
int FmPageIsLastOfSectionForFtr(WPX* wp, FmPage* page);
int FmPageHeaderBead(WPX* wp, FmPage* page);
int FmPageFooterBead(WPX* wp, FmPage* page);
int FmHeaderType(WPX* wp, FmPage* page);
int FmFooterType(WPX* wp, FmPage* page);
void FmFootnoteBarGlossaryName(WPX* wp, char* buffer, int barKind);
int FmFootnoteBarTypeFromGlossary(WPX* wp, int bead);
int FmSectionForPage(WPX* wp, FmPage* page);
int FmEvalPageNum(WPX* wp, FmPage* page);
// Texts on the task heap; the caller frees them (FmFree).
char* FmEvalUserPageNum(WPX* wp, FmPage* page);
int FmEvalSectNum(WPX* wp, int sectionBead);
char* FmEvalUserSectNum(WPX* wp, int sectionBead);
char* FmEvalUserSectPageNum(WPX* wp, FmPage* page);
int FmFieldNeedsEvaluated(WPX* wp, int bead, FmLine* line);
// The value of a field evaluated during layout as count texts with a kind each
// (arrays on the task heap); the bead the value depends on, 0 for other fields.
int FmEvalField(WPX* wp, int bead, FmLine* line, int* count, char*** values, int** kinds);
int FmEvalXRef(WPX* wp, int bead, FmPage* page, int* count, char*** values, int** kinds);
// The page a line lies on, or none.
FmPage* FmPageOfLine(const FmLine* line);
