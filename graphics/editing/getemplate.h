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
// A thing moved and scaled from its extent onto the area.
void geScaleThingInto(GE* ge, thing* t, const Extent& to);
// The things of the pages scaled from one area to another (`grScalePages`), or of the
// masters that `which` names (1 slide and title masters with their areas, 4 handout,
// 5 and 6 outline, 7 and 8 notes with the notes areas).
void grScalePages(GE* ge, const Extent& from, const Extent& to);
void grScaleTemplate(GE* ge, const Extent& from, const Extent& to, int which);
// The pages or masters of a print mode rescaled between two page areas.
void grRescalePrintMode(GE* ge, const Extent& from, const Extent& to, int mode);
// A page of another document copied into storage (`grCopyPage`: its layers, its
// scheme and things merged in, no notes, an empty background) or merged onto a page
// (`grMergePage`: things appended, background replaced); chart things keep their
// charts only when asked.
void grCopyPage(GE* source, const Page* page, GE* target, Page* storage, int keepChartLinks);
void grMergePage(GE* source, const Page* page, GE* target, Page* into, int keepChartLinks);
// Templates for the target: from the source's first page (its printable areas, its
// current colours), a copy of the source's template (after merging its colour maps),
// and the source's template merged into the target's.
Template* grPageToTemplate(GE* source, GE* target, int unused, int keepChartLinks);
Template* grDuplicateTemplate(GE* source, GE* target, int unused);
Template* grTemplateToTemplate(GE* source, GE* target, int unused);
void grMergeTemplateAttrs(GE* source, GE* target, Template* into);
void grMergeTemplateFromTemplate(GE* source, GE* target);
// Gives the target a template from the source (its template, else its first page):
// the old one kept for undo, rescaled between the documents' print areas, the pages
// following it with their placeholders; as new, a drawing becomes a presentation
// with the title layout on its first page.
void grCopyTemplate(GE* source, GE* target, int asNew);
void grCreateTemplate(GE* ge);
void grLoadTemplate(GE* source, GE* target);
// 0; nothing unless both have a template.
int grMergeTemplate(GE* source, GE* target);
// Masters, placeholders, their charts and the presentation set-ups removed: a drawing again.
void grDeleteTemplateInfo(GE* ge);
// The placeholder's content laid out in it: fitted (kinds 0, 3, 13), the chart laid
// out (4), or the text styled from the template by paragraph level, numbered for a
// numbered list, and placed by the template's alignment (1, 2, 6, 14).
void grApplyTemplateToChild(GE* ge, thing* placeholder);
