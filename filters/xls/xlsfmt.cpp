// Cell formats, fonts, number formats and colours: the XF, FONT, FORMAT and PALETTE
// records of both versions fill the state's tables, and every cell line starts with
// the style text made from them. The colour map and the typeface table are written
// once, before the first line that uses their numbers.
#include <algorithm>
#include <cstring>
#include <string>

#include "kvbytes.h"
#include "xlsdump.h"
#include "xlsstate.h"

namespace {

typedef void (*UnknownFontFunc)(const char* name, int* found, char** replacement, int charset);

// Indexed by the class in bits 8 to 11 of a format code, so the position of an entry is its
// meaning: 0x300 picks F, 0x800 picks D, and the 0xF00 that Xls_Style uses for text picks the
// apostrophe.
const char* const kStyleLetters[20] = {"",  "B", "G",  "F", "S",  "C",  "CO", "P",  "D",  "GR",
                                       "T", "DN", "X", "Y", "CS", "'", "\"", "^", "\\", "P"};

// The position in the array is the format index of the file, so an entry can't be moved or
// dropped; the repeated General entries keep 37 to 48 in place.
const char* const kBuiltinFormats[49] = {
    "General", "0", "0.00", "#,##0", "#,##0.00", "$#,##0_);($#,##0)", "$#,##0_);[Red]($#,##0)",
    "$#,##0.00_);($#,##0.00)", "$#,##0.00_);[Red]($#,##0.00)", "0%", "0.00%", "0.00E+00", "# ?/?",
    "# ?\?/??", "m/d/yy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss",
    "m/d/yy:h:mm", "General", "General", "General", "General", "General", "General", "General", "General",
    "General", "General", "General", "General", "General", "General", "#,##0_];[#,##0]",
    "#,##0_];[RED][#,##0]", "#,##0.00_];[#,##0.00]", "#,##0.00_];[RED][#,##0.00]",
    "_[*#,##0_];_[*[#,##0_];_[* \"-\"_];_[@_]", "_[$*#,##0_];_[$*[#,##0_];_[$* \"-\"_];_[@_]",
    "_[*#,##0.00_];_[*[#,##0.00_];_[* \"-\"??_];_[@_", "_[$*#,##0.00_];_[$*[#,##0.00_];_[$* \"-\"??_];_[@_",
    "mm:ss", "[h]:mm:ss", "mm:ss.0", "##0.0E+0"};

// A date format's exact text and the style number that follows the letter D in the cell's style
// text, so m/d/yy gives D4.
struct DateFormat {
  const char* format;
  int style;
};
const DateFormat kDateFormats[] = {
    {"m/d/yy", 4},          {"d\\-mmm\\-yy", 3},      {"d\\-mmm", 3},           {"mmm\\-yy", 15},
    {"dummy", 1},           {"d-mmm-yy", 3},          {"mmm-yy", 15},           {"d-mmm", 3},
    {"m/d/yy:h:mm", 4},     {"mmmm\\ d\\,\\ yyyy", 1}, {"mm/dd/yy", 4},         {"mmm\\ d\\,\\ yyyy", 2},
    {"dd\\.mm\\.yy", 5},    {"d\\ mmm\\ yy", 3},      {"yyyy\\-mm\\-dd", 6},    {"yy\\-mm\\-dd", 7},
    {"yyyy\\ mm\\ dd", 8},  {"yy\\ mm\\ dd", 9},      {"yyyymmdd", 10},         {"yymmdd", 11},
    {"dd/mm/yy", 12},       {"dd\\.mm\\.yyyy", 13},   {"mmm\\ dd\\,\\ yyyy", 14}, {"mmmm\\ yyyy", 15},
    {"mmmm d, yyy", 1},     {"mmm d, yyy", 2},        {"d mmm yy", 3},          {"dd.mm.yy", 5},
    {"yyy-mm-dd", 6},       {"yy-mm-dd", 7},          {"yyy mm dd", 8},         {"yy mm dd", 9},
    {"yyymmdd", 10},        {"yymmdd", 11},           {"dd.mm.yyy", 13},        {"mmm dd, yyy", 14},
    {"mmmm yyy", 15},
};
// The position is the number written after the letter T: h:mm:ss gives T2 and h:mm gives T3.
const char* const kTimeFormats[4] = {"h:mm:ss\\ AM/PM", "h:mm\\ AM/PM", "h:mm:ss", "h:mm"};

// The host's substitute for a font it does not have.
void askFont(XlsFontEntry* f, int charset) {
  if (!OFEXPORT_OleGetUnknownFont) return;
  int found = 0;
  char* replacement = nullptr;
  reinterpret_cast<UnknownFontFunc>(OFEXPORT_OleGetUnknownFont)(f->name.c_str(), &found, &replacement, charset);
  if (found && replacement) f->name = replacement;
  // The replacement belongs to this function once the host has returned it. It is released whether
  // or not it was used, and only after the name has been copied from it; freeing a null pointer
  // does nothing.
  std::free(replacement);
}

// Keeps two lists with different rules: typefaces holds a name once, while fonts keeps duplicates
// because cell formats refer to fonts by position. The name is looked up and copied before the
// move empties the entry.
void addFont(XlsFontEntry&& f, XlsFilterState* st) {
  if (std::find(st->typefaces.begin(), st->typefaces.end(), f.name) == st->typefaces.end())
    st->typefaces.push_back(f.name);
  st->fonts.push_back(std::move(f));
}

// The colour lowering of a FONT record: while no colour map is written, 16-bit
// arithmetic moves the fixed colours 0 to 7 out of every map's range.
uint16_t fontColor(uint16_t color, XlsFilterState* st) {
  // Colour 0 becomes 65528 here, which fails the test against paletteSize in Xls_Font, so no FG is
  // written for it.
  return color < st->paletteSize + 8 ? uint16_t(color - 8) : color;
}

// The fields that both versions' FONT records share.
XlsFontEntry fontFields(const KvByteReader& r, XlsFilterState* st) {
  XlsFontEntry f;
  f.underline = r.u8At(10);
  f.height = r.le16At(0);
  f.attributes = r.le16At(2);
  f.color = fontColor(r.le16At(4), st);
  f.weight = r.le16At(6);
  f.escapement = r.le16At(8);
  return f;
}

// Takes the workbook's defaults from the first XF record and clears the flag, so later records
// leave them alone. The number text is thrown away, as just the returned alignment is wanted. The
// fonts must already be read, otherwise Xls_Font finds none and the default size is 0.
void firstXF(const XlsCellFormat& f, XlsFilterState* st) {
  if (!st->firstXF) return;
  st->firstXF = 0;
  std::string number;
  st->defaultAlign = Xls_Style(f, 0, &number, nullptr, st);
  st->defaultStyle.clear();
  st->defaultSize = Xls_Font(f, &st->defaultStyle, 1, st);
}

// Moves colour 64 to 111, out of the range that XlsToKvColor lowers by 8. Outside BIFF8 it stays
// 111 there and XlsBorder writes no colour; in BIFF8 it ends as colour 0. Left at 64 it would come
// out as 56.
uint8_t borderColor(int c) { return c == 0x40 ? 111 : uint8_t(c); }

// The fill of a BIFF3 to BIFF5 XF: the file's pattern code and its two colours.
void setFill(XlsCellFormat& f, int pattern, int fg, int bg) {
  f.pattern = uint8_t(XlsToKvPatternMap(pattern));
  if (fg == 0x41 && f.pattern == 8) f.pattern = 0;
  else f.patternFg = uint8_t(fg);
  // A background set again by the next line has no effect on the output, since XlsBorder writes
  // fill colours only for a non-zero pattern.
  if (f.pattern == 1) f.pattern = f.patternFg = f.patternBg = 0;
  if (bg != 1) f.patternBg = uint8_t(bg);
}

}  // namespace

// Writes the default colour map unless a map is already out, and returns 1 in that case. Setting
// paletteWritten also closes the door to a later PALETTE record, which xls_PALETTE then skips.
int XLS_Palette_Defined(XlsFilterState* st) {
  if (st->paletteWritten) return 1;
  st->paletteSize = 56;
  Adefkvcolormap(st->out);
  st->paletteWritten = 1;
  return 0;
}

// Turns the file's colour numbers into positions in the colour map, so 10 becomes 2. Values of 256
// and more, among them those that fontColor wrapped around, are left as they are. A second pass
// would lower the colours again; typefacesWritten in XLS_Typefaces_Defined prevents that.
int XlsModifyFontList(XlsFilterState* st) {
  for (XlsFontEntry& f : st->fonts)
    if (f.color < 256) f.color = uint16_t(f.color - 8);
  return 0;
}

// The order written here defines the numbers that XlsGetFontIdx returns and the TF codes carry, so
// the list must not be reordered afterwards.
void XlsWriteTypefaces(XlsFilterState* st) {
  AdumpTFBegin(st->out);
  for (const std::string& t : st->typefaces) AdumpTypeFace(st->out, t.c_str());
  AdumpTFEnd(st->out);
}

int XLS_Typefaces_Defined(XlsFilterState* st) {
  if (st->typefacesWritten) return 1;
  XlsModifyFontList(st);
  XlsWriteTypefaces(st);
  st->typefacesWritten = 1;
  return 0;
}

// Takes the share common to all three inks out as black. For 200, 100, 50 the inks start as 55,
// 155, 205; black is 55, which leaves 0, 100, 150. The inputs must lie between 0 and 255.
void XLSRGBtoCMYK(int red, int green, int blue, int* c, int* m, int* y, int* k) {
  *c = 255 - red;
  *m = 255 - green;
  *y = 255 - blue;
  *k = std::min({*c, *m, *y});
  *c -= *k;
  *m -= *k;
  *y -= *k;
}

// Names a colour by its strongest component or mixture and numbers repeats, so that names within a
// map differ: the first red is Red, the next Red 1, then Red 2. For 128, 0, 0 the sum of 128 gives
// the prefix Dark and red is the largest, so the name is Dark Red with class 17.
void GetUniqueColor(int R, int G, int B, std::string* name, XlsFilterState* st) {
  name->clear();
  // The averages of two components get 1 added so that an equal pair beats its own parts: for 255,
  // 255, 0 the value of Y is 256 against a largest component of 255, and the name is Yellow.
  const int Y = (R + G) / 2 + 1, V = (R + B) / 2 + 1, C = (G + B) / 2 + 1, S = R + G + B;
  const int M = std::max({R, G, B}), X = std::max({Y, V, C});
  const int D = M > X ? M : X;
  int cls = 0;
  if (S <= 4) {
    *name = "Black";
    cls = 24;
  } else if (S > 760) {
    *name = "White";
  } else {
    if (S <= 191) {
      *name = "Dark ";
      cls = 16;
    }
    if (std::abs(R - G) <= 51 && std::abs(R - B) <= 51 && std::abs(G - B) <= 51 && S <= 511) {
      *name += "Gray";
      cls += 7;
    } else if (R == D) {
      *name += "Red", cls += 1;
    } else if (G == D) {
      *name += "Green", cls += 2;
    } else if (B == D) {
      *name += "Blue", cls += 3;
    } else if (Y == D) {
      *name += "Yellow", cls += 4;
    } else if (V == D) {
      *name += "Violet", cls += 6;
    } else {
      *name += "Cyan", cls += 5;
    }
  }
  // Dark shades have their own counters 16 above the plain ones, so Red and Dark Red are numbered
  // apart. The largest class is 24, within the mask.
  uint8_t& counter = st->colorNameCounters[cls & 31];
  if (counter) {
    *name += ' ';
    *name += std::to_string(counter);
  }
  ++counter;
}

// Writes paletteSize colours from entries of four bytes, of which the fourth is not used. The
// caller must have set paletteSize to a count that the buffer really holds.
void WritePalette(const unsigned char* entries, XlsFilterState* st) {
  Acolormap(st->out);
  std::string name;
  for (int i = 0; i < st->paletteSize; ++i) {
    const unsigned char* e = entries + 4 * i;
    GetUniqueColor(e[0], e[1], e[2], &name, st);
    int c, m, y, k;
    XLSRGBtoCMYK(e[0], e[1], e[2], &c, &m, &y, &k);
    // A later near-black colour is named Black 1 and so on, so the index stays with the one that
    // took the bare name.
    if (name == "Black") st->blackIndex = uint16_t(i);
    Acolordef(st->out, name.c_str(), c, m, y, k, 0, 0);
  }
  Acolormapend(st->out);
}

// A map already written stays in force and the record is reported as not handled. Otherwise a body
// of 30 bytes that announces 56 colours gives (30 - 2) / 4 = 7.
int xls_PALETTE(const unsigned char* body, int length, XlsFilterState* st) {
  if (st->paletteWritten) return 1;
  const KvByteReader r(body, size_t(length));
  // A count the body cannot hold is cut to the colours that are there.
  const int count = std::min<int>(r.le16At(0), (length - 2) / 4);
  st->paletteSize = uint16_t(count);
  WritePalette(body + 2, st);
  st->paletteWritten = 1;
  return 0;
}

// File colours 8 to 72 become 0 to 64. For any other number the result is 0 in BIFF8 and 111 in
// the older versions, where 111 tells XlsBorder to leave the colour out.
int XlsToKvColor(int index, XlsFilterState* st) {
  if (index >= 8 && index <= 72) return index - 8;
  return st->biff8 ? 0 : 111;
}

// Sorts a number format into a class, returned in the high byte, and gives the decimals, or the
// date or time style, through the pointer. So 0.00 returns 0x300 with 2, #,##0.00 returns 0x600
// with 2, and 0.00% returns 0x700 with 2. A format that fits no class is treated as General,
// 0x20F.
int XLSFormatString(const char* s, int* decimals) {
  if (!s) s = "";
  *decimals = 0;
  if (std::strcmp(s, "General") == 0) return 0x20F;
  if (s[0] == 'd' || s[0] == 'm' || s[0] == 'y') {
    *decimals = 1;
    // A date format missing from the table keeps style 1, set just before the search.
    for (const DateFormat& d : kDateFormats)
      if (std::strcmp(d.format, s) == 0) {
        *decimals = d.style;
        break;
      }
    return 0x800;
  }
  if (s[0] == 'h') {
    for (int i = 0; i < 4; ++i)
      if (std::strcmp(kTimeFormats[i], s) == 0) *decimals = i;
    return 0xA00;
  }
  int code = (s[0] == '"' || s[0] == '$') ? 0x500 : 0;
  const char* p = s;
  for (; *p && *p != '.'; ++p) {
    // Currency wins over the thousands separator, so $#,##0 stays 0x500. A plain digit sets its
    // class only when nothing else has, which keeps #,##0 at 0x600.
    if (*p == ',' && code != 0x500) code = 0x600;
    if (*p == '%') code = 0x700;
    if (*p == 'E') code = 0x400;
    if (*p == '0' && code == 0) code = 0x300;
  }
  if (*p == '.') {
    ++p;
    while (*p == '0' || *p == '#') ++*decimals, ++p;
    if (*p == '%') code = 0x700;
    else if (*p == 'E') code = 0x400;
    else if (code == 0) code = 0x300;
  }
  return code ? code : 0x20F;
}

// In BIFF5 and BIFF8 the indexes 0 to 48 are answered from the built-in table, even if a FORMAT
// record names one of them. For the rest the first matching record wins, which needs formatIndexes
// and formatStrings to grow in step.
std::string Xls_5_GetNumFmt(int index, XlsFilterState* st) {
  // BIFF3 and BIFF4 files hold every format they use, numbered by their order.
  if (!st->biff3 && !st->biff4 && index >= 0 && index <= 48) return kBuiltinFormats[index];
  // The FORMAT records say which index they define; the record's position is the
  // fallback for a number that no record named.
  for (size_t i = 0; i < st->formatIndexes.size(); ++i)
    if (st->formatIndexes[i] == index) return st->formatStrings[i];
  // For an index of 160 that no record names, the position is 4, the fifth format read.
  const int position = index - 156;
  if (position >= 0 && size_t(position) < st->formatStrings.size()) return st->formatStrings[size_t(position)];
  return "";
}

// Font number 4 is left out of Excel's files, so numbers from 5 up lie one place lower in the
// list: 6 reads position 5. Returns 0 and leaves the output untouched when there is no such font.
int XlsGetCellFont(int index, XlsFontEntry* out, XlsFilterState* st) {
  const int position = index < 5 ? index : index - 1;
  if (position < 0 || size_t(position) >= st->fonts.size()) return 0;
  *out = st->fonts[size_t(position)];
  return 1;
}

int XlsGetFontIdx(const char* name, XlsFilterState* st) {
  for (size_t i = 0; i < st->typefaces.size(); ++i)
    if (st->typefaces[i] == name) return int(i);
  return -1;
}

// Font heights are stored in twentieths of a point: 200 is 10 points.
int XlsGetFontSize(int height) { return round_int(height / 20.0); }

// Appends the class letter, the decimals and the alignments, and returns the horizontal one. A
// BIFF8 cell with format 0.00, alignment 3 and vertical alignment 0 gives F2,3,VT. Text cells skip
// the format lookup, so they carry no decimals and are not taken for dates.
int Xls_Style(const XlsCellFormat& f, int textFlag, std::string* out, int* dateFlag, XlsFilterState* st) {
  const char* vmark = nullptr;
  if (st->biff8) vmark = f.valign == 0 ? "T" : f.valign == 1 ? "C" : nullptr;
  int decimals = 0, code = 0xF00;
  if (!textFlag) code = XLSFormatString(Xls_5_GetNumFmt(f.format, st).c_str(), &decimals);
  // The flag is for dates alone; time formats have class 0xA and leave it 0, so XlsPrintCell does
  // not shift their values.
  if (dateFlag) *dateFlag = ((code >> 8) & 0xF) == 8;
  *out += kStyleLetters[(code >> 8) % 20];
  if (!textFlag) *out += code == 0x20F ? "f" : std::to_string(decimals);
  if (f.halign) {
    *out += ',';
    *out += std::to_string(f.halign);
  }
  if (vmark) *out += std::string(",V") + vmark;
  return f.halign;
}

// Appends the font codes, each with its own comma, and returns the size in points, or 0 if no font
// was written. Without force the font counts only when the format marks it as given. Wrapping is
// added in either case.
int Xls_Font(const XlsCellFormat& f, std::string* out, int force, XlsFilterState* st) {
  int size = 0;
  XlsFontEntry font;
  if ((force || (f.protection & XLS_FONT_GIVEN)) && XlsGetCellFont(f.font, &font, st)) {
    if (font.weight == 700) *out += "B,";
    if (font.attributes & 2) *out += "I,";
    // Excel's codes 2 and 0x22 are the double underlines, single and accounting style; the other
    // non-zero codes are written as a single underline.
    if (font.underline == 2 || font.underline == 0x22) *out += "D,";
    else if (font.underline) *out += "U,";
    const int tf = XlsGetFontIdx(font.name.c_str(), st);
    if (tf >= 0) *out += "TF" + std::to_string(tf) + ",";
    // Colours outside the map, including the wrapped ones, are dropped here, so the reader of the
    // output falls back on its own text colour.
    if (font.color < st->paletteSize) *out += "FG" + std::to_string(font.color) + ",";
    size = XlsGetFontSize(font.height);
    *out += 'P';
    *out += std::to_string(size);
    *out += ',';
  }
  if (f.wrap) *out += "WT,";
  return size;
}

void XlsBorder(const XlsCellFormat& f, std::string* out, XlsFilterState* st) {
  // Remembers where this part begins, since the string already holds the style and font text; a
  // comma is then put only between pieces added here. Top and left borders of style 1 and colour
  // 64 in a BIFF5 file give T1,L1.
  const size_t start = out->size();
  auto color = [&](const char* key, int c) {
    const int mapped = XlsToKvColor(c, st);
    if (mapped != 111) *out += key + std::to_string(mapped);
  };
  if ((f.protection & XLS_PATTERN_GIVEN) && f.pattern) {
    *out += "SH" + std::to_string(f.pattern);
    color("FG", f.patternFg);
    color("BG", f.patternBg);
  }
  if (f.protection & XLS_BORDERS_GIVEN) {
    const struct {
      const char* letter;
      int style, color;
    } sides[4] = {{"T", f.topStyle, f.topColor},
                  {"L", f.leftStyle, f.leftColor},
                  {"B", f.bottomStyle, f.bottomColor},
                  {"R", f.rightStyle, f.rightColor}};
    for (const auto& s : sides) {
      if (!s.style) continue;
      if (out->size() > start) *out += ",";
      *out += s.letter + std::to_string(s.style);
      color("FG", s.color);
    }
  }
}

// A locked cell is marked only while its sheet is protected; the lock bit alone has no effect.
void XlsProtection(const XlsCellFormat& f, std::string* out, XlsFilterState* st) {
  if ((f.protection & 1) && st->sheetProtected) *out += "P ";
}

// Builds the text that opens a cell line, in the fixed order protection, style, font, borders. A
// plain number cell may read (F2|TF0,P10,|) with a space after it.
void Xls_Format(const XlsCellFormat& f, int textFlag, std::string* out, int* dateFlag, XlsFilterState* st) {
  XlsProtection(f, out, st);
  *out += "(";
  Xls_Style(f, textFlag, out, dateFlag, st);
  *out += "|";
  Xls_Font(f, out, 1, st);
  *out += "|";
  XlsBorder(f, out, st);
  *out += ") ";
}

// Finds the format that applies and returns its text. The cell's own format comes first, then that
// of its column, then its row, then format 0; an index outside cellFormats counts as not given at
// each step.
void XlsDumpStyle(int format, int textFlag, std::string* out, int row, int column, int* dateFlag,
                  XlsFilterState* st) {
  out->clear();
  auto valid = [&](int i) { return i >= 0 && size_t(i) < st->cellFormats.size(); };
  int index = format;
  if (!valid(index)) {
    index = -1;
    for (const XlsColumnEntry& c : st->columns)
      if (c.first <= column && column <= c.last) {
        index = c.format;
        break;
      }
  }
  if (!valid(index)) {
    index = -1;
    for (const XlsRowEntry& r : st->rows)
      if (r.row == row) {
        // The format index is the low 12 bits of the row's field; the upper bits must be masked
        // off before the range check.
        index = r.format & 0x0FFF;
        break;
      }
  }
  if (!valid(index) && valid(0)) index = 0;
  if (!valid(index)) {
    // A workbook without cell formats: Excel's default, aligned at the bottom.
    XlsCellFormat none{};
    // The zeroed value would mean top alignment, and Xls_Style would add VT in a BIFF8 file.
    none.valign = 2;
    Xls_Format(none, textFlag, out, dateFlag, st);
    return;
  }
  // A format's text depends only on the tables read before the cells and on the
  // sheet's protection: it is made once per format while those stay as they are.
  const std::array<size_t, 7> key{st->cellFormats.size(), st->fonts.size(),      st->formatStrings.size(),
                                   st->typefaces.size(),   st->typefacesWritten, st->sheetProtected,
                                   st->paletteSize};
  // The key compares counts and flags, not contents, so code that changes a table in place must
  // also change something in the key. XlsModifyFontList does alter colours in place, and
  // typefacesWritten is what renews the texts after it.
  if (key != st->styleCacheKey) {
    st->styleCacheKey = key;
    for (auto& c : st->styleCache) c.assign(st->cellFormats.size(), {});
  }
  // Text and number cells have separate caches because the same format gives them different style
  // letters.
  XlsFilterState::StyleText& cached = st->styleCache[textFlag ? 1 : 0][size_t(index)];
  if (!cached.made) {
    Xls_Format(st->cellFormats[size_t(index)], textFlag, &cached.text, &cached.date, st);
    cached.made = true;
  }
  *out = cached.text;
  if (dateFlag) *dateFlag = cached.date;
}

// Moves 1904-based dates to the 1900 base first, then takes out the 29 February 1900 that Excel
// counts although it did not exist. A 1900-based 61 becomes 60, and a 1904-based 0 becomes 1462
// and then 1461. Testing before the shift would miss early 1904 dates.
double XlsDateSerial(double value, XlsFilterState* st) {
  if (st->date1904) value += 1462;
  if (value > 59) value -= 1;
  return value;
}

int XlsPrintCell(int format, int column, int row, double value, XlsFilterState* st) {
  if (Error_If_Invalid(row, column, st->sheet)) return 1;
  // Kept from cell to cell, so that its room is made once.
  static std::string line;
  int date = 0;
  // This call empties the kept line before filling it, and its date flag must be known before the
  // value is turned into text.
  XlsDumpStyle(format, 0, &line, row, column, &date, st);
  if (date) value = XlsDateSerial(value, st);
  char cell[48];
  Cellrepr(st->sheet, 0, column, 0, row, 0, cell, '!');
  line.append(cell).append(": ").append(XlsNumberText(value));
  Aprintline(st->out, line);
  return 0;
}

int xls_5_FONT(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  // The announced length is cut to the bytes behind the 15-byte header, so a body of 20 bytes
  // gives a name of at most 5.
  const size_t n = std::min<size_t>(r.u8At(14), size_t(length) - 15);
  XlsFontEntry f = fontFields(r, st);
  f.name.assign(reinterpret_cast<const char*>(r.bytesAt(15, n)), n);
  askFont(&f, 0);
  addFont(std::move(f), st);
  return 0;
}

int xls_8_FONT(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  // The name is a counted string whose option byte says whether its characters
  // take one byte or two; writers use both forms.
  const bool wide = r.u8At(15) & 1;
  XlsFontEntry f = fontFields(r, st);
  const int charset = r.u8At(12);
  // The count is in characters while the body is in bytes: after the 16-byte header, 10 bytes hold
  // 5 wide characters or 10 narrow ones.
  const int n = std::min<int>(r.u8At(14), (length - 16) / (wide ? 2 : 1));
  for (int i = 0; i < n; ++i) {
    const unsigned code = wide ? r.le16At(16 + 2 * size_t(i)) : r.u8At(16 + size_t(i));
    // Names are kept in single bytes, so a character above 255 becomes a question mark.
    f.name += code < 256 ? char(code) : '?';
  }
  askFont(&f, charset);
  addFont(std::move(f), st);
  return 0;
}

int xls_5_FMT(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const size_t n = std::min<size_t>(r.u8At(2), size_t(length) - 3);
  st->formatIndexes.push_back(r.le16At(0));
  st->formatStrings.emplace_back(reinterpret_cast<const char*>(r.bytesAt(3, n)), n);
  return 0;
}

// A BIFF3 or BIFF4 FORMAT: the text alone (BIFF4 after two unused bytes); the
// cell formats number the formats in the order of their records.
int xls_FMT(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const size_t at = st->biff4 ? 2 : 0;
  const size_t n = std::min<size_t>(r.u8At(at), size_t(length) - at - 1);
  // Taken before the string is added, so the first record gets index 0 and the two lists stay in
  // step.
  st->formatIndexes.push_back(uint16_t(st->formatStrings.size()));
  st->formatStrings.emplace_back(reinterpret_cast<const char*>(r.bytesAt(at + 1, n)), n);
  return 0;
}

int xls_8_FMT(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  r.need(5);  // the index and a string's count and options
  size_t used = 0;
  st->formatIndexes.push_back(r.le16At(0));
  st->formatStrings.push_back(xls_8_decode_unicode(body + 2, size_t(length - 2), &used, st));
  return 0;
}

// The first XF closes the colour map and the typeface table, so the FONT records have to come
// before it. The four words from byte 8 pack fill and borders together; B, for instance, holds the
// pattern in bits 0 to 5, the bottom style in 6 to 8 and the bottom colour in 9 to 15.
int xls_5_XF(const unsigned char* body, int length, XlsFilterState* st) {
  XLS_Palette_Defined(st);
  XLS_Typefaces_Defined(st);
  const KvByteReader r(body, size_t(length));
  XlsCellFormat f;
  const uint16_t A = r.le16At(8), B = r.le16At(10), C = r.le16At(12), D = r.le16At(14);
  f.font = r.le16At(0);
  f.format = r.le16At(2);
  // The used-attribute byte goes in the high half and the protection bits in the low half. The
  // three XF handlers pack them alike, because Xls_Font, XlsBorder and XlsProtection test this one
  // field.
  f.protection = uint16_t(r.u8At(7) << 8 | r.u8At(4));
  const int align = r.u8At(6);
  f.halign = uint8_t(XLSToKvAlign(align & 7));
  f.wrap = align & 8;
  setFill(f, B & 0x3F, A & 0x7F, (A >> 7) & 0x3F);
  f.topStyle = uint8_t(XlsToKvLineStyleMap(C & 7));
  f.topColor = borderColor((C >> 9) & 0x7F);
  f.leftStyle = uint8_t(XlsToKvLineStyleMap((C >> 3) & 7));
  f.leftColor = borderColor(D & 0x7F);
  f.bottomStyle = uint8_t(XlsToKvLineStyleMap((B >> 6) & 7));
  f.bottomColor = borderColor((B >> 9) & 0x7F);
  f.rightStyle = uint8_t(XlsToKvLineStyleMap((C >> 6) & 7));
  f.rightColor = borderColor((D >> 7) & 0x7F);
  st->cellFormats.push_back(f);
  firstXF(f, st);
  return 0;
}

// A BIFF3 or BIFF4 XF: font and format bytes, the protection and used-attribute
// bytes, alignment, a 16-bit fill and 32-bit borders of 5-bit colours.
int xls_XF(const unsigned char* body, int length, XlsFilterState* st) {
  XLS_Palette_Defined(st);
  XLS_Typefaces_Defined(st);
  const KvByteReader r(body, size_t(length));
  XlsCellFormat f;
  f.font = r.u8At(0);
  f.format = r.u8At(1);
  const int used = r.u8At(st->biff4 ? 5 : 3);
  f.protection = uint16_t(used << 8 | r.u8At(2));
  const int align = r.u8At(4);
  f.halign = uint8_t(XLSToKvAlign(align & 7));
  f.wrap = align & 8;
  const uint16_t fill = r.le16At(6);
  setFill(f, fill & 0x3F, (fill >> 6) & 0x1F, (fill >> 11) & 0x1F);
  const uint32_t edges = r.le32At(8);
  // Each side takes one byte of the word, the style in its low 3 bits and the colour in the 5
  // above. A byte of 0x41 is style 1 and colour 8.
  auto style = [edges](int shift) { return uint8_t(XlsToKvLineStyleMap(int(edges >> shift) & 7)); };
  auto colour = [edges](int shift) { return borderColor(int(edges >> (shift + 3)) & 0x1F); };
  f.topStyle = style(0), f.topColor = colour(0);
  f.leftStyle = style(8), f.leftColor = colour(8);
  f.bottomStyle = style(16), f.bottomColor = colour(16);
  f.rightStyle = style(24), f.rightColor = colour(24);
  st->cellFormats.push_back(f);
  firstXF(f, st);
  return 0;
}

// Unlike the older handlers, this one does not write the colour map or the typeface table, so a
// PALETTE record that follows the XF records can still be used.
int xls_8_XF(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  XlsCellFormat f;
  const uint16_t fill = r.le16At(18);
  f.font = r.le16At(0);
  f.format = r.le16At(2);
  f.protection = uint16_t(r.u8At(9) << 8 | r.u8At(4));
  const uint16_t align = r.le16At(6);
  const int h = align & 7;
  f.halign = uint8_t(XLSToKvAlign(h));
  f.valign = uint8_t((align >> 4) & 7);
  f.wrap = align & 8;
  // Justified text, horizontal 5 or vertical 3, implies wrapping even when the wrap bit is clear.
  // Vertical justification is also turned into centring, since Xls_Style has no letter for it.
  if (h == 5) f.wrap = 1;
  if (f.valign == 3) f.wrap = 1, f.valign = 1;
  const uint16_t lines = r.le16At(10), sideColors = r.le16At(12);
  const uint32_t edge = r.le32At(14);
  f.pattern = uint8_t(Xls_8_ToKvPatternMap(int(edge >> 26)));
  // A fill word of 8202 is 64 * 128 + 10, so the foreground is 10 and the background 64.
  const int fg = fill & 0x7F, bg = (fill >> 7) & 0x7F;
  if (fg == 0x41 && f.pattern == 8) f.pattern = 0;
  else f.patternFg = uint8_t(fg);
  if (bg != 1) f.patternBg = uint8_t(bg);
  if (f.pattern == 1) f.pattern = f.patternFg = f.patternBg = 0;
  // The four styles are 4-bit fields, from the lowest left, right, top, bottom: 0x2110 means no
  // left line, style 1 at the right and top, and style 2 at the bottom, before mapping.
  f.topStyle = uint8_t(XlsToKvLineStyleMap((lines >> 8) & 15));
  f.leftStyle = uint8_t(XlsToKvLineStyleMap(lines & 15));
  f.bottomStyle = uint8_t(XlsToKvLineStyleMap((lines >> 12) & 15));
  f.rightStyle = uint8_t(XlsToKvLineStyleMap((lines >> 4) & 15));
  f.leftColor = borderColor(sideColors & 0x7F);
  f.rightColor = borderColor((sideColors >> 7) & 0x7F);
  f.topColor = borderColor(int(edge & 0x7F));
  f.bottomColor = borderColor(int((edge >> 7) & 0x7F));
  st->cellFormats.push_back(f);
  firstXF(f, st);
  return 0;
}
