// Writing cell formats as attribute strings. The keywords are the untranslated ones,
// so that files and clipboard data read the same whatever the user's language.
#include "attrtext.h"

#include <cstdio>

#include "ofruntime.h"
#include "typeface.h"

namespace {

// Number-style words by style code (0 has none of its own); the precision follows
// as one character of the digit table, except for the date style (format number)
// and "DN" (nothing).
constexpr const char* ZUSAstlStrings[] = {"",  "B", "G", "F", "S",  "C", "CO", "P",
                                          "D", "GR", "T", "DN", "X", "Y", "CS"};
constexpr char ZUSAnumStrings[] = "0123456789abcdef";
constexpr int STYLE_DATE = 8, STYLE_NONE = 11;

// Font keywords by item code: 1 bold, 3 italic, 5 single and 6 double underline.
constexpr const char* kBoldWord = "B";
constexpr const char* kItalicWord = "I";
constexpr const char* kUnderlineWord = "U";
constexpr const char* kDoubleUnderlineWord = "D";

constexpr char kSideLetters[4] = {'T', 'B', 'L', 'R'};

int boldBits(const FontRecord& f) { return f.style & 3; }
int italicBits(const FontRecord& f) { return (f.style >> 2) & 3; }
int underlineBits(const FontRecord& f) { return (f.style >> 4) & 7; }

void addItem(std::string& out, const std::string& item) {
  if (!out.empty()) out += ',';
  out += item;
}

}  // namespace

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
  if (bold != 0 && bold != 3) addItem(out, kBoldWord);
  if (italic != 0 && italic != 3) addItem(out, kItalicWord);
  if (uline == 1) addItem(out, kUnderlineWord);
  else if (uline != 0 && uline != 7) addItem(out, kDoubleUnderlineWord);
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

void GetBorderStr(SSX* ctx, const BorderSide sides[4], const ShadeRecord* shade, std::string& out) {
  out.clear();
  std::string word;
  if (shade->pattern != 0) {
    out = "SH" + std::to_string(shade->pattern);
    if (shade->fg != 253) {
      getColorStr(ctx, shade->fg, word, true);
      out += word;
    }
    if (shade->bg != 254) {
      getColorStr(ctx, shade->bg, word, false);
      out += word;
    }
  }
  bool anySide = false;
  for (int i = 0; i < 4; ++i) anySide = anySide || sides[i].type != 0;
  if (anySide) {
    if (shade->pattern != 0) out += ',';
    for (int i = 0; i < 4; ++i) {
      if (sides[i].type == 0) continue;
      out += kSideLetters[i];
      out += char('0' + sides[i].type % 10);
      if (sides[i].color != 253) {
        getColorStr(ctx, sides[i].color, word, true);
        out += word;
      }
      out += ',';
    }
  }
  if (!out.empty() && out.back() == ',') out.pop_back();
}

void impexpstr(SSX* ctx, double revision, std::string& out, CellAttrs* a) {
  out.clear();
  if (revision < 0) tempAbort("impexpstr - was passed negative revison");
  const bool prot = a->protect != 0 && a->protect != 3;
  const bool hidden = a->hidden != 0 && a->hidden != 3;
  if (prot) out += 'P';
  if (hidden) out += 'I';
  if (prot || hidden) out += ' ';
  out += '(';
  if (a->cellKind == 201) out += '\'';
  if (a->numStyle >= 0 && a->numStyle <= 14) {
    out += ZUSAstlStrings[a->numStyle];
    if (a->numStyle == STYLE_DATE) {
      if (a->precision < 1) a->precision = 1;
      out += std::to_string(a->precision);
    } else if (a->numStyle != STYLE_NONE) {
      out += ZUSAnumStrings[a->precision & 15];
    }
  }
  bool aligned = false;
  if (a->hAlign != 0 && a->hAlign != 7) {
    out += ',' + std::to_string(a->hAlign);
    aligned = true;
  }
  if (a->vAlign != 0 && a->vAlign != 7) {
    out += ',';
    out += a->vAlign == 1 ? "VT" : a->vAlign == 2 ? "VC" : "VB";
    aligned = true;
  }
  out += '|';
  if (ssHasAttrs(ctx, a) || a->color != 255 || a->wrap != 3) {
    std::string font;
    make_attr_str(ctx, font, &a->font, a->color, a->wrap);
    // Only here must "no wrap" be said: with an alignment present a reader already
    // takes a missing "WT" as no wrap.
    if (a->wrap == 0 && !aligned) font += font.empty() ? "WTO" : ",WTO";
    out += font;
  }
  out += '|';
  const BorderRecord& b = a->borders;
  bool anySide = false;
  for (const BorderSide& s : b.side) anySide = anySide || s.type != 0;
  if (anySide || b.shade.pattern != 0) {
    std::string border;
    GetBorderStr(ctx, b.side, &b.shade, border);
    out += border;
  }
  out += ") ";
}
