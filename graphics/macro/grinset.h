// Insets of other applications: their owners' macros run by name ("gr_insert_inset$",
// "gr_get_ins_size$", "gr_clear_ins$", "gr_kill_ins$") and the macro functions that
// link, embed and describe them.
#pragma once

#include <cstdint>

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
// The size (mils) the entry's owner asks for through "gr_get_ins_size$": 0 with
// width and height set, 1 when it gives none the canvas holds.
int grOwnerInsetSize(GE* ge, const Link* link, int32_t* width, int32_t* height);
// An embedded or clip-art entry reloaded from the file its owner saved, when a reload
// is pending and the entry changed: its bytes, owner data and look. Null, or the
// error text of the read or the load.
// Clip art is not enciphered; an embed's bytes that do not decipher leave it pending.
char* grReloadEmbed(GE* ge, const char* path, int entry);
char* grReloadCart(GE* ge, const char* path, int entry);
struct Embed;
char* grReloadEmbed(GE* ge, const char* path, Embed* entry);
char* grReloadCart(GE* ge, const char* path, Embed* entry);
// The inset's picture loaded again by its owner when it has no data or is marked for
// reloading; the loaded flag. Another thing than an inset is left alone (0).
struct InsetData;
int grValidateInset(GE* ge, InsetData* inset);
int tValidateInset(GE* ge, thing* t);
// The entry's owner data, first copied out of the owner when the owner holds it live.
KelData grGetInsetData(GE* ge, Link* info);


char* grLinkToInset(GE* ge, KelData args, KelData* result);
char* grEmbedInset(GE* ge, KelData args, KelData* result);
char* grGetInsProps(GE* ge, KelData args, KelData* result);
char* grEmbedLink(GE* ge, KelData args, KelData* result);
char* grGetIns(GE* ge, KelData args, KelData* result);
char* grSetIns(GE* ge, KelData args, KelData* result);
char* grLinkEmbed(GE* ge, KelData args, KelData* result);
