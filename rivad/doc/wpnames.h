// Interned names, stored once per process so that equal names are equal pointers,
// and the lookups of a document's named parts: styles, glossaries, footnote bodies,
// headers and footers, doc vars, colours, objects and graphics; the generators of
// new object and header/footer names and the emptying of the instance's caches.
#pragma once

#include "wpdoc.h"

const char* WpStyleName(WPX* wp, const char* name);
const char* WpGlossaryName(WPX* wp, const char* name);
const char* WpLinkName(WPX* wp, const char* name);
const char* WpColorName(WPX* wp, const char* name);
const char* WpDocVarName(WPX* wp, const char* name);
const char* WpTagName(WPX* wp, const char* name);  // none or "" give none
const char* EqnHashName(WPX* wp, const char* name);
const char* WpFontName(WPX* wp, const char* name);

int EdSeeIfStyleExists(WPX* wp, const char* name);
int EdSeeIfWideStyleExists(WPX* wp, const char* name);
int EdFindStyleByName(WPX* wp, const char* name);
int EdFindGlossaryByName(WPX* wp, const char* name);
int WpGetGlossaryInfo(WPX* wp, const char* name, uint32_t* live);
// A new zero-terminated list in the instance's task memory; the caller frees it.
const char** WpGlossaryRefsInRange(WPX* wp, WpRange range);
int EdFindFootnoteByName(WPX* wp, const char* name);
int WpFindHdrFtrByName(WPX* wp, const char* name);
int EdFindDocVar(WPX* wp, const char* name);
int EdFindDocWVar(WPX* wp, const char* name);
KelData WpGetDocVarCommon(WPX* wp, const char* name, uint32_t* word);
// The value a DOCVAR bead holds (the caller frees it); null when it holds none.
KelData WpDocVarBeadValue(EdDocVarBead* bead);
KelData WpGetDocVar(WPX* wp, const char* name);
KelData WpGetDocWVar(WPX* wp, const char* name);
int WpGetDocVarInt(WPX* wp, const char* name);
void WpFreeDocVar(WPX* wp, KelData value);
int WpTypeBeadFromMbName(WPX* wp, const char* name, int beadClass);
int WpObjectBeadFromMbName(WPX* wp, const char* name);
int WpObjectBeadFromWideName(WPX* wp, const char* name);
int WpGraphicsBeadFromMbName(WPX* wp, const char* name);
int WpGraphicsBeadFromWideName(WPX* wp, const char* name);
int WpGenerateNewObjectName(WPX* wp, char* buffer, size_t size);
// The next header/footer name "_KV_HF_<n>" into buffer (of 32 bytes); none: nothing.
void EdGenerateHdrFtrName(WPX* wp, char* buffer);
WpColorDef* WpGetColorFromName(WPX* wp, const char* name);
int EdFindColorBead(WPX* wp, const char* internedName);
void WpClearTableBeadsCache(WPX* wp);
// Frees a cache list of the instance whose nodes each begin with the next pointer.
void WpFreeNodeList(WPX* wp, void*& head);
void WpClearCaches(WPX* wp);
