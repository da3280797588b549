// Excel 5 fonts, formats and XFs. Each list keeps its entries distinct; a cell's
// style names its XF through the style-to-XF map, after the 16 fixed XFs.
#include "xl5fmt.h"

#include <algorithm>
#include <cstring>

#include "xlsrec.h"
#include "xlstabs.h"

namespace expo {

Xl5Document Xl5Doc;
Xl5Lists Xl5List;

namespace {

const uint8_t ColourMap[51] = {9,  8,  22, 22, 23, 23, 10, 10, 10, 10, 16, 11, 11, 11, 11, 17, 12,
                               12, 12, 12, 18, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15,
                               15, 21, 21, 21, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 0};
const uint8_t PatternMap[21] = {0, 1, 18, 17, 17, 2, 3, 10, 1, 12, 5, 15, 8, 7, 16, 10, 16, 9, 9, 15, 0};
// Indexed by the dump's border style, 0 to 5. The values stay below 8, since Xls5Write_XFormat
// gives each of them three bits.
const uint8_t LineStyles[6] = {0, 1, 2, 5, 3, 6};

// Matched letter for letter, case included, with the text that KvToXLSFormatString returns; a text
// found here needs no FORMAT record of its own. The backslash between two question marks keeps the
// compiler from reading a trigraph.
const struct {
  const char* text;
  int index;
} BuiltinFormats[] = {
    {"General", 0},
    {"0", 1},
    {"0.00", 2},
    {"#,##0", 3},
    {"#,##0.00", 4},
    {"$#,##0_);($#,##0)", 5},
    {"$#,##0_);[Red]($#,##0)", 6},
    {"$#,##0.00_);($#,##0.00)", 7},
    {"$#,##0.00_);[Red]($#,##0.00)", 8},
    {"0%", 9},
    {"0.00%", 10},
    {"0.00E+00", 11},
    {"# ?/?", 12},
    {"# ?\?/?\?", 13},
    {"m/d/yy", 14},
    {"d-mmm-yy", 15},
    {"mmm-yy", 16},
    {"d-mmm", 17},
    {"h:mm AM/PM", 18},
    {"h:mm:ss AM/PM", 19},
    {"h:mm", 20},
    {"h:mm:ss", 21},
    {"m/d/yy h:mm", 22},
    {"#,##0_);(#,##0)", 37},
    {"#,##0_);[RED](#,##0)", 38},
    {"#,##0.00_);(#,##0.00)", 39},
    {"#,##0.00_);[RED](#,##0.00)", 40},
    {"_[*#,##0_];_[*[#,##0_];_[* \"-\"_];_[@_]", 41},
    {"_[$*#,##0_];_[$*[#,##0_];_[$* \"-\"_];_[@_]", 42},
    {"_[*#,##0.00_];_[*[#,##0.00_];_[* \"-\"?\?_];_[@_", 43},
    {"_[$*#,##0.00_];_[$*[#,##0.00_];_[$* \"-\"?\?_];_[@_", 44},
    {"mm:ss", 45},
    {"[h]:mm:ss", 46},
    {"mm:ss.0", 47},
    {"##0.0E+0", 48},
    {"@", 49},
};

// Each pair is the suite's text and the Excel text for it. The suite writes a four-digit year as
// "yyy", and separators are escaped on the Excel side.
const char* const DateFormats[15][2] = {
    {"mmmm d, yyy", "mmmm\\ d\\,\\ yyyy"}, {"mmm d, yyy", "mmm\\ d\\,\\ yyyy"}, {"d mmm yy", "d\\ mmm\\ yy"},
    {"mm/dd/yy", "mm/dd/yy"},             {"dd.mm.yy", "dd\\.mm\\.yy"},       {"yyy-mm-dd", "yyyy\\-mm\\-dd"},
    {"yy-mm-dd", "yy\\-mm\\-dd"},         {"yyy mm dd", "yyyy\\ mm\\ dd"},    {"yy mm dd", "yy\\ mm\\ dd"},
    {"yyymmdd", "yyyymmdd"},              {"yymmdd", "yymmdd"},               {"dd/mm/yy", "dd/mm/yy"},
    {"dd.mm.yyy", "dd\\.mm\\.yyyy"},      {"mmm dd, yyy", "mmm\\ dd\\,\\ yyyy"}, {"mmmm yyy", "mmmm\\ yyyy"},
};

const struct {
  int index;
  const char* text;
} FixedFormats[8] = {
    {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)"},
    {6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
    {7, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
    {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
    {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)"},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)"},
};

// All record writers here build their body in this one shared buffer, so a body must be handed to
// WriteXLSRec before the next is begun.
uint8_t* const B = XlsRecBuf;

// Writes a length byte and then the text, without a closing zero. The length has to fit one byte,
// hence the cut at 255. Returns the bytes used, which callers add to their fixed part.
int putName(uint8_t* at, const std::string& text) {
  const size_t n = std::min(text.size(), size_t(255));
  at[0] = uint8_t(n);
  std::memcpy(at + 1, text.data(), n);
  return 1 + int(n);
}

void writeFont(const Xl5Font& f) {
  // Heights are in twentieths of a point: a default size of 10 points gives 200.
  WriteINTELShort(B, f.height ? f.height : Xl5Doc.defaultFontSize * 20);
  WriteINTELShort(B + 2, f.options);
  WriteINTELShort(B + 4, f.colour);
  WriteINTELShort(B + 6, f.weight);
  WriteINTELShort(B + 8, f.escapement);
  B[10] = uint8_t(f.underline);
  B[11] = f.face == "Arial" ? 2 : 0;
  B[12] = 0;
  B[13] = 0;
  WriteXLSRec(XR_FONT5, B, 14 + putName(B + 14, f.face));
}

void writeFormat(int index, const std::string& text) {
  WriteINTELShort(B, index);
  WriteXLSRec(XR_FORMAT4, B, 2 + putName(B + 2, text));
}

}  // namespace

int KvToXl5Color(int index, int fallback) {
  return index >= 0 && index < 51 ? ColourMap[index] : fallback;
}

int KvToXl5Pattern(int pattern) { return pattern >= 0 && pattern < 21 ? PatternMap[pattern] : 0; }

// Only the bits in 0x70 count. Right and centre change order: 0x20 becomes 3 and 0x30 becomes 2.
// Anything unknown becomes 0, general alignment.
int KvToXLSAlign(int align) {
  switch (align & 0x70) {
    case 0x10: return 1;
    case 0x20: return 3;
    case 0x30: return 2;
    case 0x40: return 4;
    default: return 0;
  }
}

// Unpacks the attribute word: style bits at the bottom, the size in bits 19 to 23, the typeface
// number in the top byte. The word 0x01500001 gives bold, size 10 (height 200) and typeface 1.
void KvXL5Font(Xl5Font* font, int colour, uint32_t a) {
  *font = Xl5Font{};
  // 0x7FFF is Excel's automatic font colour, used when the style names none.
  font->colour = colour < 0 ? 0x7FFF : KvToXl5Color(colour, 8);
  font->weight = 400;
  if (a) {
    font->weight = a & 0x1 ? 700 : 400;
    font->underline = a & 0x4 ? 1 : a & 0x20 ? 2 : 0;
    font->options = a & 0x40 ? 0x0002 : 0;
    if (font->weight == 700) font->options |= 0x0001;
  }
  const int size = int((a >> 19) & 0x1F);
  // Size 4 is a special case that means 36 points. Size 0 takes the document's default.
  font->height = size == 4 ? 720 : (size ? size : Xl5Doc.defaultFontSize) * 20;
  const size_t face = a >> 24;
  font->face = face < Xl5Doc.typefaces.size() && !Xl5Doc.typefaces[face].empty() ? Xl5Doc.typefaces[face] : "Arial";
}

// Turns one style into an XF and returns its position in the list of distinct XFs, adding its font
// and number format to their lists on the way. The numbers it stores assume the order in which the
// list writers below put out the records.
int KvToXl5XF(const Xl5Style& s) {
  Xl5XF x;
  const std::string text = KvToXLSFormatString(s.numberFormat);
  x.format = -1;
  for (const auto& b : BuiltinFormats)
    if (text == b.text) x.format = b.index;
  // Formats of the document's own are numbered from 164. Xls5Write_FormatList writes them with the
  // same sum, so the two must agree.
  if (x.format < 0) x.format = AddIfUnique(Xl5List.formats, text) + 164;
  Xl5Font font;
  KvXL5Font(&font, s.fontColour, s.attrs);
  // Xls5Write_FontList writes five fonts ahead of this list, and Excel's numbering leaves out 4.
  // The first font of the list is therefore number 6.
  x.font = AddIfUnique(Xl5List.fonts, font) + 5;
  if (x.font > 3) ++x.font;
  x.wrap = uint8_t(s.flags & 0xFF);
  x.halign = uint8_t(KvToXLSAlign(s.align));
  // General alignment is replaced by the document's default, one for text styles and another for
  // the rest.
  if (!x.halign) x.halign = uint8_t(s.kind == 201 ? Xl5Doc.textAlign : Xl5Doc.numberAlign);
  x.pattern = uint8_t(KvToXl5Pattern(s.pattern));
  // Foreground 0x40, background 1 and pattern 0 together mean no fill; Xls5Write_XFormat tests for
  // exactly these values.
  x.fore = 0x40;
  x.back = 1;
  if (s.pattern) {
    // For these patterns the dump gives the two colours in the opposite order from the one the XF
    // takes.
    const bool swapped = s.pattern == 1 || s.pattern == 17 || s.pattern == 18;
    x.fore = uint8_t(KvToXl5Color(swapped ? s.patternColour2 : s.patternColour1, 8));
    x.back = uint8_t(KvToXl5Color(swapped ? s.patternColour1 : s.patternColour2, 9));
    if (x.pattern == 1) x.back = 0;
  }
  // Top, left, bottom, right from the dump's top, bottom, left, right.
  const int from[4] = {0, 2, 1, 3};
  // Each side takes two bytes, style and colour. Without a line the colour is set to 0, so that
  // styles differing only in an unseen colour share one XF.
  for (int i = 0; i < 4; ++i) {
    const Xl5Border& b = s.borders[from[i]];
    const int style = b.style >= 0 && b.style < 6 ? LineStyles[b.style] : 0;
    x.side[2 * i] = uint8_t(style);
    x.side[2 * i + 1] = uint8_t(style ? KvToXl5Color(b.colour, 8) : 0);
  }
  x.lock = (s.flags >> 23) & 1;
  return AddIfUnique(Xl5List.xfs, x);
}

void KvToXl5SetUpLists() {
  // The entries stay in step with Xl5Doc.styles, so a style's position there finds its XF number.
  // The 16 is the number of fixed XFs that Xls5Write_XFormatList writes first.
  for (const Xl5Style& s : Xl5Doc.styles) Xl5List.styleXF.push_back(KvToXl5XF(s) + 16);
}

// A position outside the list gives XF 0.
int GetXFIdxFromSPIdx(int position) {
  return position >= 0 && position < int(Xl5List.styleXF.size()) ? Xl5List.styleXF[size_t(position)] : 0;
}

std::string Xl5FormatText(const std::string& text) {
  // The test for an empty text is needed: strchr also finds the closing zero, so an empty text
  // would otherwise count as a date format.
  if (text.empty() || !std::strchr("dmy", text[0])) return text;
  for (const auto& d : DateFormats)
    if (text == d[0]) return d[1];
  // Any other text that starts with d, m or y gets this plain date. The built-in formats never
  // come here, as KvToXl5XF does not put them in the list.
  return "mm/dd/yy";
}

// Has to run before the format and XF writers, because it builds all the lists they write. The
// first font of the list also goes out as font 0, the workbook's default; Arial at 14 points
// stands in when the list is empty.
void Xls5Write_FontList() {
  KvToXl5SetUpLists();
  Xl5Font first{280, 0, 0x7FFF, 400, 0, 0, "Arial"};
  writeFont(Xl5List.fonts.empty() ? first : Xl5List.fonts[0]);
  const int fixed[4][2] = {{0x0001, 700}, {0x0002, 400}, {0x0003, 700}, {0, 400}};
  for (const auto& f : fixed) writeFont(Xl5Font{200, f[0], 0x7FFF, f[1], 0, 0, "Arial"});
  for (const Xl5Font& f : Xl5List.fonts) writeFont(f);
}

void Xls5Write_FormatList() {
  for (const auto& f : FixedFormats) writeFormat(f.index, f.text);
  for (size_t i = 0; i < Xl5List.formats.size(); ++i) writeFormat(164 + int(i), Xl5FormatText(Xl5List.formats[i]));
}

void Xls5Write_XFormat(const Xl5XF& x) {
  const uint8_t top = x.side[0], topC = x.side[1], left = x.side[2], leftC = x.side[3], bottom = x.side[4],
                bottomC = x.side[5], right = x.side[6], rightC = x.side[7];
  int align = (x.halign & 7) | (x.wrap << 3) | 0x0020;
  // The bits 0x0400 to 0x4000 state which groups of the XF hold settings of their own: number
  // format, font, alignment, border and fill.
  if (x.format) align |= 0x0400;
  if (x.font) align |= 0x0800;
  if (x.wrap) align |= 0x1000;
  if (top || left || bottom || right) align |= 0x2000;
  if (!(x.fore == 0x40 && x.back == 1 && x.pattern == 0)) align |= 0x4000;
  // Seven bits for each colour. An XF without a fill gives 0x40 + 0x80 + 0x2000 = 0x20C0, the
  // value the fixed XFs carry as well.
  int colour = x.fore | (x.back << 7);
  if (x.back <= 1) colour += 0x2000;
  WriteINTELShort(B, x.font);
  WriteINTELShort(B + 2, x.format);
  WriteINTELShort(B + 4, x.lock & 1);
  WriteINTELShort(B + 6, align);
  WriteINTELShort(B + 8, colour & 0x3FFF);
  // The border fields are packed across three words: the styles take three bits each and the
  // colours seven, with the bottom side next to the fill pattern.
  WriteINTELShort(B + 10, x.pattern | (bottom << 6) | (bottomC << 9));
  WriteINTELShort(B + 12, top | (left << 3) | (right << 6) | (topC << 9));
  WriteINTELShort(B + 14, leftC | ((rightC << 7) & 0x3FFF));
  WriteXLSRec(XR_XF5, B, 16);
}

void Xls5Write_XFormatList() {
  // The first fifteen are style XFs, marked 0xFFF5, and the last is the default cell XF. Their
  // count fixes the number of the first XF of the document, so it must match the 16 in
  // KvToXl5SetUpLists.
  for (int i = 0; i < 16; ++i) {
    std::memset(B, 0, 16);
    WriteINTELShort(B + 4, i == 15 ? 0x0001 : 0xFFF5);
    WriteINTELShort(B + 6, i >= 1 && i <= 14 ? 0xF420 : 0x0020);
    WriteINTELShort(B + 8, 0x20C0);
    WriteXLSRec(XR_XF5, B, 16);
  }
  for (const Xl5XF& x : Xl5List.xfs) Xls5Write_XFormat(x);
}

void Xls5Write_Styles() {
  const int styles[6][2] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
  for (const auto& s : styles) XlsStyle(s[0], true, s[1], 0xFF, nullptr);
}

}  // namespace expo
