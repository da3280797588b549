// Cell formats as text, both ways: the font section of an attribute string (the
// AttrString of a cell's typeface, size, style, colour and wrap setting), its colour
// and point-size words, and the parser of a whole style part "(" style "|" font "|"
// borders ")" back into a complete format.
#pragma once

#include <string>

#include "cellattrs.h"
#include "ssx.h"

// Style words by style code 1..18: number styles 1..14 (8 the date style, followed
// by its format number; 11 "DN", no style of its own), then the label prefixes of
// left, right, centred and repeated text. Precisions follow as one character of
// ZUSAnumStrings (0..15).
inline constexpr const char* ZUSAstlStrings[] = {"",   "B",  "G", "F", "S", "C", "CO", "P", "D", "GR",
                                                 "T",  "DN", "X", "Y", "CS", "'", "\"", "^", "\\"};
inline constexpr char ZUSAnumStrings[] = "0123456789abcdef";
constexpr int SS_STYLE_DATE = 8, SS_STYLE_NONE = 11, SS_STYLE_LABEL = 15;

// The font keyword list of the catalogue message (20726 for the parser, 20702 for
// the writer), in the host's list form.
const char* get_attribute_string(SSX* ctx, int message);
// The colour word: "fg" / "bg" for the defaults 253 and 254, else "FG"/"BG" and the index.
void getColorStr(SSX* ctx, int color, std::string& out, bool foreground);
// "P" and the size, without a fraction of zeros.
void getPointSizeStr(SSX* ctx, double size, std::string& out);
// The font section: given font parts, colour and wrap, items joined by ",". Returns 1.
int make_attr_str(SSX* ctx, std::string& out, const FontRecord* font, int color, int wrap);
// Whether the font part gives any of face, size, bold, italic or underline.
bool ssHasAttrs(SSX* ctx, const CellAttrs* attrs);

// Parses a font section (items separated by "," or blanks) into the font record,
// the colour (starts as 255) and the wrap setting (starts as 3). Returns the
// position after the last character examined.
size_t MakeAttrs(SSX* ctx, const std::string& text, FontRecord* font, int* color, int* wrap);
// Parses a border section starting at text[at] into the four sides and the shade;
// returns the position where it stopped.
size_t GetBorders(SSX* ctx, const std::string& text, size_t at, BorderSide sides[4], ShadeRecord* shade);
// Parses the style part that starts at text[at] (the character after the "(") up to
// its closing ")", whose position goes to *end (text.size() when there is none).
// Returns the number style, 255 when none was given or the style was "DN". The
// dump revision decides the date-format numbers of old files.
int ParseStyle(SSX* ctx, const std::string& text, size_t at, size_t* end, double revision, CellAttrs* out);
