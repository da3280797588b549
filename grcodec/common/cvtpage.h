// Pages, templates and master pages of converted documents: appending pages,
// giving a converted presentation a template built from its page set-up, and
// laying out a page's placeholders (TEMPLATE things) by its slide layout, carrying
// the contents of the old placeholders over to the new ones.
#pragma once

#include "cvtstate.h"

struct GE;
struct Page;

// A page's build record as a new slide has it.
void cvtInitBuildInfo(BuildInfo* build);
void cvtInitPage(GE* ge, CvtState* st, Page* page, const ThingAttr* attr, int withNotes);
// The colour scheme, custom colours and background a page takes from a master.
void copyScheme(GE* ge, Page* to, const Page* from);
thing* cvtAppendPage(GE* ge, CvtState* st, const ThingAttr* attr);
void cvtInitTemplatePageInfo(GE* ge, CvtState* st, int pageIndex, int move);
// Regions 0..15 and 36 of the slide and notes masters; null without a template or
// for content kind 12 or one outside 0..14.
thing* tCreateTemplate(GE* ge, int region, int content);
int ge_layout_size(GE* ge, int n);
// The placeholders taken out of the current paint list, in a new list (gfree).
void grRemoveTemplates(GE* ge, thing*** list, int* count, int clearSelection);
thing* best_choice(GE* ge, thing* old, thing* c1, thing* c2, thing* c3, thing* c4, thing* c5, int secondChoice);
void grCreateTemplateMasters(GE* ge, int pageIndex, int slide, int notes);
int cvtCreateTemplate(GE* ge, CvtState* st);
