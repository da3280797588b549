// Attribute records as the macro language sees them: one array per attribute group,
// the whole record as the array of the seven (fill, line fill, shadow, line style,
// text field, character, paragraph); a null element leaves its field alone. And the
// current attributes of the selection, the text being edited or the document, read
// into a record and applied back.
#pragma once

#include "cvtutl2.h"
#include "kvvalue.h"

struct GE;

// Out holds the fields both records flag with equal values (0 to 50, never the
// vertical alignment).
void composeAttribute(GE* ge, const ThingAttr* a, const ThingAttr* b, ThingAttr* out);
// The name of colour-map entry index, a new text of the document's memory.
char* getColorNameFromIndex(GE* ge, int index, int scheme);
// 1 and the index of the first colour-map entry of exactly that name, else 0.
int grExtractColorIndexFromCmap(GE* ge, KelData name, int scheme, int* index);

void createKELFillAttribute(GE* ge, const ThingAttr* r, KelData* out, int scheme);
void createKELLinefillAttribute(GE* ge, const ThingAttr* r, KelData* out);
void createKELShadowAttribute(GE* ge, const ThingAttr* r, KelData* out);
void createKELLinestyleAttribute(GE* ge, const ThingAttr* r, KelData* out);
void createKELTextFieldAttribute(GE* ge, const ThingAttr* r, KelData* out);
void createKELTextCharAttribute(GE* ge, const ThingAttr* r, KelData* out);
void createKELTextParaAttribute(GE* ge, const ThingAttr* r, KelData* out);
void createKELAttribute(GE* ge, const ThingAttr* r, KelData* out);

void extractFillAttrFromKELArray(GE* ge, ThingAttr* r, KelData a, int scheme);
void extractLinefillAttrFromKELArray(GE* ge, ThingAttr* r, KelData a);
void extractShadowAttrFromKELArray(GE* ge, ThingAttr* r, KelData a);
void extractLinestyleAttrFromKELArray(GE* ge, ThingAttr* r, KelData a);
void extractTextFieldAttrFromKELArray(GE* ge, ThingAttr* r, KelData a);
void extractTextCharAttrFromKELArray(GE* ge, ThingAttr* r, KelData a);
void extractTextParaAttrFromKELArray(GE* ge, ThingAttr* r, KelData a);
void extractAttributeFromKELArray(GE* ge, ThingAttr* r, KelData a);

// While a text is edited with an empty selection, its character fields go into the
// typing record (pendingTextAttrs) for the next character: 1; else 0.
int createTypeAttr(GE* ge, thing* active, ThingAttr* r);
// The requested fields of a thing; a flag is cleared where its parts disagree.
void getCurrentAttribute(GE* ge, thing* t, ThingAttr* r);
// The marked members of a plain group (a marked plain group with marked members
// descended into): read into the record / given the record; the number visited, 0
// for a thing that is no group or a unit.
int getCurrentChildAttribute(GE* ge, thing* group, ThingAttr* r);
int setCurrentChildAttribute(GE* ge, thing* group, const ThingAttr* r);
// A master placeholder's text (title 8, body 9, notes 11) becomes the presentation's
// text styles: its runs give the level records, the first level the style.
void setCurrentTemplateAttr(GE* ge, thing* placeholder, thing* content);
// The whole record, flags and extra fields, onto the thing and all it holds.
void setAttributeOnThing(GE* ge, thing* t, const ThingAttr* r);
// A colour scheme (24 colour indices) as its array of colour names: positions 0 to
// 7, then 23, then an array of 8 to 22; read back from element 0 of the arguments,
// names not found in colour map 0 leaving their positions alone.
void createCShemeForKEL(GE* ge, const int32_t* scheme, KelData* out);
void extractCSchemeFromKEL(GE* ge, KelData args, int32_t* scheme);
int extractCSchemeElement(GE* ge, KelData array, int index, int* colour);
void GetAttrsForKel(GE* ge, ThingAttr* out);
void SetAttrsForKel(GE* ge, ThingAttr* r);
// Bold (element 4) or italic (element 5) of the character attributes flipped.
void flipTextAttribute(GE* ge, int element);
