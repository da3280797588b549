// A page record set up empty: its own group with the current attributes.
#include "cvtpage.h"
#include "gedoc.h"
#include "gepage.h"

void gInitPage(GE* ge, Page* page) { cvtInitPage(ge, nullptr, page, &ge->curAttr, 0); }
