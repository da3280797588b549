// Word numbering as Dedir series and glossaries in the style section, and the
// number of a numbered paragraph in the text.
#pragma once

#include <string>

struct FilterGlobal;
struct EdTextBead;
struct LVL;
struct LST;
struct ANLD;
struct PAP;
struct CHP;

// The Dedir number style of a Word number format (of a level, when given: its own
// format, arabic when it is legal).
int getListType(const LVL* level, int formatCode);
// The character after a level's number: 9 a tab, 32 a blank, 0 none.
int getListNextChar(const LVL* level);
bool is_bullet(unsigned char c);
// The host's substitute for a face, or the face itself.
std::string W6GetUnknownFont(const char* fontName);
// Makes the text bead (appended last) hold the level's bullet in its face.
void setUpBulletBead(FilterGlobal* g, const LVL* level, EdTextBead* bead);

// The style section's series and glossaries: the Word 97 lists, the AUTONUM
// fields, the note number styles, the caption series.
void OutLSTBeads(FilterGlobal* g);
void OutLSTSeriesGlossary(FilterGlobal* g, const LST& list, const std::string& glossary, int startValue, int restarts);
void OutFLDListBeads(FilterGlobal* g);
void OutSEQSeries(FilterGlobal* g);
void OutFootnoteSeries(FilterGlobal* g);

// The number text of a Word 6/95 autonumbered paragraph, and its bead.
int get_list_text_len(const ANLD& anld);
std::string W6ListText(const ANLD& anld);
void W6OutListText(FilterGlobal* g, const ANLD& anld);

// A Word 6/95 autonumbered style: its numbering record kept while the style is
// written, then its series and glossary (a bullet's glossary holds the bullet).
void W6SetAutoNumP(FilterGlobal* g, const ANLD& anld);
void OutANLDSeriesGlossary(FilterGlobal* g, const std::string& styleName);
// The glossary field of a paragraph in such a style, with its series field, put
// in at slot.
void AutoArrangeBead(FilterGlobal* g, int slot, const std::string& name);

// The glossary a list number refers to: the list's, or its restarting one ("s").
std::string get_glossary_name_from_list(const LST& list, const LVL& level);
// The glossary field of a Word 97 paragraph's list number, through its override
// or its style, with the level's indents applied to the paragraph; 1 when one was
// written. Through an override, the level's character properties go over chp (the
// paragraph style's) and the number's beads carry them.
int OutListInfo(FilterGlobal* g, PAP& pap, CHP* chp);
int OutLstStyle(FilterGlobal* g, PAP& pap);
// The level of the first list level linked to style istd, or 0.
int getLSTLevel(FilterGlobal* g, int istd);
