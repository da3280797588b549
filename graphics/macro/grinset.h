// Insets of other applications: their owners' macros run by name ("gr_insert_inset$",
// "gr_get_ins_size$", "gr_clear_ins$", "gr_kill_ins$") and the macro functions that
// link, embed and describe them.
#pragma once

#include "kvvalue.h"

struct GE;
struct Link;
struct thing;

// Loads a file in its owner: null, with the owner's data, type and icon flag set, or
// an error text of the document's memory. The data passed in is given up.
char* gLoadInset(GE* ge, const char* path, const char* view, int* icon, int* type, KelData* data, int noType);
// The inset's rectangle gets its owner's size: 614 by 480 dots for an icon or when
// the owner gives none.
void grGetAreaFromInset(GE* ge, thing* inset);
// The entry's owner data, first copied out of the owner when the owner holds it live.
KelData grGetInsetData(GE* ge, Link* info);

// An embed or clip-art entry reloaded from the file its owner saved (its reload word
// and changed flag set first): null, or an error text of the document's memory.
struct Embed;
char* grReloadEmbed(GE* ge, const char* path, Embed* entry);
char* grReloadCart(GE* ge, const char* path, Embed* entry);

char* grLinkToInset(GE* ge, KelData args, KelData* result);
char* grEmbedInset(GE* ge, KelData args, KelData* result);
char* grGetInsProps(GE* ge, KelData args, KelData* result);
char* grEmbedLink(GE* ge, KelData args, KelData* result);
char* grGetIns(GE* ge, KelData args, KelData* result);
char* grSetIns(GE* ge, KelData args, KelData* result);
char* grLinkEmbed(GE* ge, KelData args, KelData* result);
