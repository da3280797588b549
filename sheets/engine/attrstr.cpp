// The attribute string's font and border sections, written and parsed. The keywords
// are the untranslated ones, so that files and clipboard data read the same whatever
// the user's language. Nothing in a string is an error: unknown items are passed
// over and a part that is missing stays not given.
#include "attrstr.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ssfmthost.h"
#include "typeface.h"

namespace {

// Font keywords by item code 1..7: bold on and off, italic on and off, single and
// double underline, no underline. Only 1, 3, 5 and 6 are ever written.
constexpr const char* AttrKeywordList[] = {"B", "NB", "I", "NI", "U", "D", "NU"};
// The same list in the catalogue's list form, which the parser looks words up in
// without regard to case.
constexpr char kAttrKeywordText[] = ",\1B,\2NB,\3I,\4NI,\5U,\6D,\7NU,,";
constexpr int STYLE_DATE = SS_STYLE_DATE, STYLE_NONE = SS_STYLE_NONE, STYLE_LABEL = SS_STYLE_LABEL;
constexpr int kStyleWords = 18;
// Date-format numbers 1..6 of files before revision 4.
constexpr int kRev3DateFormats[] = {4, 2, 5, 3, 1, 13};

int boldBits(const FontRecord& f) { return f.style & 3; }
int italicBits(const FontRecord& f) { return (f.style >> 2) & 3; }
int underlineBits(const FontRecord& f) { return (f.style >> 4) & 7; }
void setBits(FontRecord* f, int shift, int width, int value) {
  const int mask = ((1 << width) - 1) << shift;
  f->style = uint8_t((f->style & ~mask) | ((value << shift) & mask));
}

void addItem(std::string& out, const std::string& item) {
  if (!out.empty()) out += ',';
  out += item;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// A run of decimal digits at text[p], capped so that no value can overflow; -1 when
// there is none. p moves past the digits.
long digitsAt(const std::string& text, size_t& p) {
  if (p >= text.size() || !isDigit(text[p])) return -1;
  long v = 0;
  while (p < text.size() && isDigit(text[p])) {
    if (v < 100000) v = v * 10 + (text[p] - '0');
    ++p;
  }
  return v;
}
bool startsAt(const std::string& text, size_t p, const char* word) {
  return text.compare(p, std::char_traits<char>::length(word), word) == 0;
}

// A colour word at text[p] ("FG"/"BG" and digits, "fg", "bg"); the default when the
// text holds none, which then consumes nothing.
int colorAt(const std::string& text, size_t& p, const char* upper, const char* lower, int byDefault) {
  if (startsAt(text, p, upper)) {
    p += 2;
    const long v = digitsAt(text, p);
    return v < 0 || v > 255 ? byDefault : int(v);
  }
  if (startsAt(text, p, lower)) {
    p += 2;
    return byDefault;
  }
  return byDefault;
}

}  // namespace

const char* get_attribute_string(SSX*, int) {
  // Both catalogue messages carry the same keyword items 1..7.
  return kAttrKeywordText;
}

void getColorStr(SSX*, int color, std::string& out, bool foreground) {
  if (color == 253) out = "fg";
  else if (color == 254) out = "bg";
  else out = (foreground ? "FG" : "BG") + std::to_string(color);
}

void getPointSizeStr(SSX*, double size, std::string& out) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%lf", size);
  std::string text = buf;
  if (const auto dot = text.find('.'); dot != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  out = "P" + text;
}

bool ssHasAttrs(SSX*, const CellAttrs* a) {
  const FontRecord& f = a->font;
  const uint32_t bits = uint32_t(f.face) | uint32_t(f.size) << 8 | uint32_t(f.style) << 16;
  return (bits & 0x7FFFFF) != 0x7FFFFF;
}

int make_attr_str(SSX* ctx, std::string& out, const FontRecord* font, int color, int wrap) {
  out.clear();
  const int bold = boldBits(*font), italic = italicBits(*font), uline = underlineBits(*font);
  if (bold != 0 && bold != 3) addItem(out, AttrKeywordList[0]);
  if (italic != 0 && italic != 3) addItem(out, AttrKeywordList[2]);
  if (uline == 1) addItem(out, AttrKeywordList[4]);
  else if (uline != 0 && uline != 7) addItem(out, AttrKeywordList[5]);
  if (font->face != 255 && font->face != 0 &&
      font->face < SSGetNumFaces(ctx, &ctx->doc->faceTable))
    addItem(out, "TF" + std::to_string(font->face));
  if (font->size != 255 && font->size != 0) {
    std::string size;
    getPointSizeStr(ctx, font->size, size);
    addItem(out, size);
  }
  // A font part that is set but wrote nothing keeps its group present, so that a
  // reader takes "off" and the defaults for the parts not written.
  const bool anySet = bold != 3 || italic != 3 || uline != 7 || font->face != 255 ||
                      font->size != 255;
  if (anySet && out.empty()) out = "TF0";
  if (color != 255) {
    std::string word;
    getColorStr(ctx, color, word, true);
    addItem(out, word);
  }
  if (wrap != 0 && wrap != 3) addItem(out, "WT");
  return 1;
}

size_t MakeAttrs(SSX* ctx, const std::string& text, FontRecord* font, int* color, int* wrap) {
  *color = 255;
  *wrap = 3;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && (text[p] == ',' || text[p] == ' ')) ++p;
    const size_t start = p;
    while (p < text.size() && text[p] != ',' && text[p] != ' ') ++p;
    const std::string token = text.substr(start, p - start);
    if (token.empty()) break;
    switch (ListCk(token.c_str(), get_attribute_string(ctx, 20726), 0)) {
      case 1: setBits(font, 0, 2, 1); continue;
      case 2: setBits(font, 0, 2, 0); continue;
      case 3: setBits(font, 2, 2, 1); continue;
      case 4: setBits(font, 2, 2, 0); continue;
      case 5: setBits(font, 4, 3, 1); continue;
      case 6: setBits(font, 4, 3, 2); continue;
      case 7: setBits(font, 4, 3, 0); continue;
      default: break;
    }
    size_t q = 2;
    if (token.rfind("FG", 0) == 0) {
      const long v = digitsAt(token, q);
      if (v >= 0 && v <= 255) *color = int(v);
    } else if (token == "fg") {
      *color = 253;
    } else if (token == "bg") {
      // The writers give the default background as "bg" wherever a colour goes, so
      // a text colour of 254 is read back as written.
      *color = 254;
    } else if (token.rfind("TF", 0) == 0) {
      const long v = digitsAt(token, q);
      if (v >= 0 && v <= 255) font->face = uint8_t(v);
    } else if (token[0] == 'P') {
      q = 1;
      const long v = digitsAt(token, q);
      if (v >= 0 && v <= 255) font->size = uint8_t(v);
    } else if (token == "WT") {
      *wrap = 1;
    } else if (token == "WTO") {
      *wrap = 0;
    }
  }
  return p;
}

size_t GetBorders(SSX*, const std::string& text, size_t at, BorderSide sides[4], ShadeRecord* shade) {
  for (int i = 0; i < 4; ++i) sides[i] = BorderSide{0, 0, 253, 0};
  shade->pattern = 0;
  shade->fg = 253;
  shade->bg = 254;
  if (at >= text.size() || !std::strchr("TBLRSH", text[at])) return at;
  size_t stop = text.find_first_of(")|", at);
  if (stop == std::string::npos) stop = text.size();
  const std::string section = text.substr(0, stop);
  size_t p = at;
  if (startsAt(section, p, "SH")) {
    p += 2;
    const long pattern = digitsAt(section, p);
    shade->pattern = uint8_t(pattern > 0 && pattern <= 255 ? pattern : 0);
    shade->fg = uint8_t(colorAt(section, p, "FG", "fg", 253));
    shade->bg = uint8_t(colorAt(section, p, "BG", "bg", 254));
    p = section.find(',', p);
    if (p == std::string::npos) return stop;
    ++p;
  }
  while (p < section.size()) {
    const char* letter = std::strchr("TBLR", section[p]);
    if (!letter || !*letter) return p;
    BorderSide& side = sides[letter - "TBLR"];
    ++p;
    side.type = 1;
    side.color = 253;
    if (p < section.size() && section[p] != ',') {
      // A character other than a digit in the type's place stands for a thin line.
      const bool digit = isDigit(section[p]);
      if (digit) side.type = uint8_t(section[p] - '0');
      ++p;
      if (startsAt(section, p, "FG")) {
        p += 2;
        const long v = digitsAt(section, p);
        side.color = uint8_t(v < 0 || v > 255 || (v == 0 && !digit) ? 253 : v);
      } else if (startsAt(section, p, "fg")) {
        p += 2;
      } else if (startsAt(section, p, "bg")) {
        // Written for a line in the default background colour.
        p += 2;
        side.color = 254;
      }
    }
    if (p >= section.size()) break;
    if (section[p] != ',') return p;
    ++p;
  }
  return stop;
}

int ParseStyle(SSX* ctx, const std::string& text, size_t at, size_t* end, double revision, CellAttrs* out) {
  ssInitAllCellAttrs(ctx, out);
  out->borders = BorderRecord{};
  size_t p = at;
  // The style word runs to the precision: a digit, or one of the hexadecimal letters
  // that give precisions 10 to 15. The letters never occur in a style word.
  std::string token;
  while (p < text.size() && !std::strchr("),|", text[p]) && hexValue(text[p]) < 0) token += text[p++];
  int style = 0;
  if (!token.empty()) {
    if (token[0] == '\'' && token.size() > 1) {
      token.erase(0, 1);
      out->cellKind = 201;
    }
    for (int code = 1; code <= kStyleWords && !style; ++code)
      if (token == ZUSAstlStrings[code]) style = code;
    if (style >= STYLE_LABEL) {
      out->numStyle = STYLE_LABEL;
      out->cellKind = 201;
      out->hAlign = style - STYLE_LABEL + 1;
    } else if (style) {
      out->numStyle = style;
    }
  }
  if (token.empty() && p < text.size() && isDigit(text[p])) {
    // A number section of style 0 (no abbreviation) is its precision alone; the
    // font and border sections after it are read as in any other string.
    out->numStyle = 0;
    out->precision = text[p++] - '0';
  } else if (style && style < STYLE_LABEL && style != STYLE_NONE) {
    if (style == STYLE_DATE) {
      long number = digitsAt(text, p);
      while (p < text.size() && !std::strchr(",|)", text[p])) ++p;
      if (number < 1 || number > 20) number = 1;
      if (revision < 4 && number <= 6) number = kRev3DateFormats[number - 1];
      out->precision = int(number);
    } else if (p < text.size() && hexValue(text[p]) >= 0) {
      out->precision = hexValue(text[p++]);
    }
  }
  if (p < text.size() && text[p] == ',') {
    size_t q = p + 1;
    const long h = digitsAt(text, q);
    if (h >= 0) {
      out->hAlign = int(h > 7 ? 7 : h);
      p = q;
    }
    if (p < text.size() && text[p] == ',') {
      ++p;
      const size_t stop = text.find_first_of(",|)", p);
      const std::string word = text.substr(p, stop == std::string::npos ? std::string::npos : stop - p);
      if (word == "VT") out->vAlign = 1;
      else if (word == "VB") out->vAlign = 3;
      else if (word == "VC") out->vAlign = 2;
      p = stop == std::string::npos ? text.size() : stop;
    }
  }
  if (p < text.size() && text[p] == '|') {
    ++p;
    size_t stop = text.find_first_of("|)", p);
    if (stop == std::string::npos) stop = text.size();
    MakeAttrs(ctx, text.substr(p, stop - p), &out->font, &out->color, &out->wrap);
    p = stop;
    if (p < text.size() && text[p] == '|') ++p;
  }
  if (p < text.size() && text[p] != ')')
    p = GetBorders(ctx, text, p, out->borders.side, &out->borders.shade);
  const size_t close = text.find(')', p);
  *end = close == std::string::npos ? text.size() : close;
  if (out->numStyle == STYLE_NONE) out->numStyle = 255;
  return out->numStyle;
}
