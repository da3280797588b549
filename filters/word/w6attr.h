// Attribute conversion of the writer: character properties into Dedir text
// attributes, paragraph properties into paragraph, frame and tab attributes,
// borders and shading into border sets, the colour table and the fonts.
#pragma once

#include <cstdint>

struct FilterGlobal;
struct CHP;
struct PAP;
struct BRC;
struct W6Chpx;
struct W6Papx;
struct WpTextGroup;
struct WpBorderGroup;
struct WpParaRec;
struct WpStyleRec;
struct EdStyleBead;

// Twips to mils, rounded half away from zero.
int32_t W6Mils(int32_t twips);

const char* WpGetColor(FilterGlobal* g, int ico);
int W8GetColorIndex(FilterGlobal* g, uint32_t rgb);

void MergeChp(const CHP* base, const CHP* overlay, CHP* out);
void OutTextAttr(FilterGlobal* g, const CHP* chp, const W6Chpx* chpx, WpTextGroup* text);
// The face of a font number: a copy the caller frees, "Times" when the table has
// no such font.
char* GetFontface(FilterGlobal* g, int ftc);
int W6GetFontsize(int hps);

// Border mask bits of the callers.
constexpr unsigned W6_BM_TOP = 0x01, W6_BM_LEFT = 0x02, W6_BM_RIGHT = 0x04, W6_BM_BOTTOM = 0x08,
                   W6_BM_BETWEEN = 0x10, W6_BM_INSIDEV = 0x20, W6_BM_INSIDEH = 0x40;
void OutBordersAndShading(FilterGlobal* g, unsigned mask, const BRC* top, const BRC* left, const BRC* right,
                          const BRC* bottom, const BRC* between, const BRC* insideH, const BRC* insideV,
                          const uint16_t* shd, int textIndex, WpBorderGroup* set);
void OutBorders(FilterGlobal* g, unsigned mask, const BRC* top, const BRC* left, const BRC* right, const BRC* bottom,
                const BRC* between, const BRC* insideH, const BRC* insideV, WpBorderGroup* set);
void OutShading(FilterGlobal* g, int textIndex, const uint16_t* shd, WpBorderGroup* set);
// The grey of a shading pattern: per mille (-1 none, 0 for clear) and its name.
void get_gray_name(int ipat, int* perMille, const char** name);
void get_shading_value(int ipat, int* pattern);
void UpdateTextColorBasedOnShading(FilterGlobal* g, int perMille, int textIndex);

// Paragraph mode with a PAP (the record is a paragraph's), style mode without (the
// PAP is built from papx and the record is a style's). The record may move.
void OutParaAttr(FilterGlobal* g, const PAP* pap, const W6Papx* papx, WpParaRec** paraRec, WpStyleRec** styleRec);

EdStyleBead* GetStyleByName(FilterGlobal* g, const char* name);
int32_t GetLeftIndentFromStyle(FilterGlobal* g, const char* name);
int32_t GetRelFirstIndentFromStyle(FilterGlobal* g, const char* name);
EdStyleBead* GetParentTabsBead(FilterGlobal* g, const char* name);
