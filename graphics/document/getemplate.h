// The presentation Template's set-up and the slides following it.
#pragma once

#include "gedoc.h"

// A new Template (document memory) from the page area and the notes page area: its
// masters and scheme from the current attributes, the title area the page's top
// fifth, the body 250 mils below it, the notes image the top half.
Template* grCreateBlankTemplate(GE* ge, const Extent& pageArea, const Extent& notesArea);
// The printable areas of two print set-ups (either may be null).
void grSetPrintSizes(GE* ge, const GePrintInfo* a, const GePrintInfo* b, Extent* outA, Extent* outB);
void grCopyLayoutInfo(GE* from, const Page* fromPage, GE* to, Page* toPage);
// The layouts of a drawing turned into a presentation: the title layout 0, 1, 2, 3, 3
// for the first page, 1, 2, 2, 3, 3 for every other.
void gePresentationLayouts(GE* ge);
// The page's first placeholder of a kind; and the first empty one of the thing's
// kind (else the last empty one seen), passing over flagged ones when asked.
thing* getTemplatePlaceHolder(GE* ge, Page* page, int kind);
thing* checkEmptyTemplate(GE* ge, Page* page, const thing* t, int skip);
// A page takes the Template's scheme and background fill, gets an empty background
// group when it has none, and its things are recoloured; all pages, and the current
// attributes from the scheme.
void grSetTemplatePage(GE* ge, Template* tm, Page* page);
void grSetTemplatePages(GE* ge, Template* tm);
