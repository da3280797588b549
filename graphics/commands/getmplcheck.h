// Presentation services the macro functions share: template records following a new
// colour scheme, the notes page's two placeholders, a layout's build positions.
#pragma once

struct GE;
struct ColorScheme;

// After the Template's scheme replaced `old`: each changed slot is written into the
// colour field of the template records that take it.
void checkTemplateAttrs(GE* ge, const ColorScheme* old);
// Whether the current page holds placeholders of roles 5 and 6.
void gCheckNotesPlaceholders(GE* ge, int* role5, int* role6);
// Makes the missing ones that are wanted, or with rebuild all of them anew from the
// masters; none is removed.
void gSetNotesPlaceholders(GE* ge, int want5, int want6, int rebuild);
int grCountTemplateObjects(GE* ge, int page);
