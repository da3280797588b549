// tofr5's fonts: the families and PostScript names MIF knows, the Font
// statements of font changes, and the character formats and their catalog.
#include "mifwstate.h"

namespace mifw {

namespace {

const char* const WeightNames[] = {"Regular", "Bold"};
const char* const AngleNames[] = {"Regular", "Oblique", "Italic"};

// The families MIF knows, and the PostScript faces of each: plain, bold,
// slanted, bold slanted; the last three families have one face.
const char* const FnameList[] = {"Times",    "Helvetica",    "Courier",      "AvantGarde", "Bookman", "NewCenturySchlbk",
                                 "Palatino", "ZapfChancery", "ZapfDingbats", "Symbol",     "Script"};
const char* const PostScriptNames[] = {
    "Times-Roman",      "Times-Bold",            "Times-Italic",            "Times-BoldItalic",
    "Helvetica",        "Helvetica-Bold",        "Helvetica-Oblique",       "Helvetica-BoldOblique",
    "Helvetica-Narrow", "Helvetica-Narrow-Bold", "Helvetica-Narrow-Oblique", "Helvetica-Narrow-BoldOblique",
    "Courier",          "Courier-Bold",          "Courier-Oblique",         "Courier-BoldOblique",
    "AvantGarde-Book",  "AvantGarde-Demi",       "AvantGarde-BookOblique",  "AvantGarde-DemiOblique",
    "Bookman-Light",    "Bookman-Demi",          "Bookman-LightItalic",     "Bookman-DemiItalic",
    "NewCenturySchlbk", "NewCenturySchlbk-Bold", "NewCenturySchlbk-Italic", "NewCenturySchlbk-BoldItalic",
    "Palatino",         "Palatino-Bold",         "Palatino-Italic",         "Palatino-BoldItalic",
    "ZapfChancery",     "ZapfDingbats",          "Symbol"};
// The plain face of each family.
const int FamilyFaces[] = {0, 4, 12, 16, 20, 24, 28, 32, 33, 34, 32};

int AssignFont(const char* name) {
  if (!*name) return 0;
  return VdFontNameFamily(name);
}

// The family of a font name: its own name among the first eight, then the
// parts of names that give a family away, then the table of other names.
int FontFamily(const char* name) {
  for (int i = 0; i < 8; i++)
    if (!strcmp(name, FnameList[i])) return i;
  auto has = [name](const char* part) { return strstr(name, part) != nullptr; };
  if (has("tim") || has("Tim")) return 0;
  if (has("helv") || has("Helv")) return 1;
  if (has("cour") || has("Cour")) return 2;
  if (has("Garde")) return 3;
  if (has("ookman")) return 4;
  if (has("entury")) return 5;
  if (has("ook")) return 4;
  if (has("alatino")) return 6;
  if (has("apf")) return has("ingbat") ? 8 : 7;
  if (has("Shelley")) return 7;
  if (has("ymbol")) return 9;
  return AssignFont(name);
}

// Slanted faces take their family's slant: oblique for the sans serifs and
// Courier, italic for the others.
int AngleOf(const Font& f) {
  if (!f.angle) return 0;
  return f.psIndex >= 4 && f.psIndex < 20 ? 1 : 2;
}

const char* PostScriptName(const Font& f) {
  if (f.psIndex >= 32) return PostScriptNames[f.psIndex % 35];
  return PostScriptNames[f.psIndex + (f.angle ? 2 : 0) + (f.weight ? 1 : 0)];
}

// The earlier generation's tags keep "." to "Z" and "a" to "z"; every other
// character becomes the next of "1", "2", ... (79 kept at most).
void EarlierNameForm(char* dst, const char* src) {
  size_t n = 0, kept = 0;
  int replaced = 0;
  for (; *src && kept < 79 && n < kTagArea; src++) {
    unsigned char c = static_cast<unsigned char>(*src);
    if ((c >= '.' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      dst[n++] = char(c);
      kept++;
    } else {
      dst[n++] = char('1' + replaced++ % 74);  // stays within "1" to "z"
    }
  }
  dst[n] = 0;
}

CharFmt* RetrieveFntDef(const char* tag) {
  for (CharFmt& c : fntLL)
    if (!strcmp(c.font.tag, tag)) return &c;
  return nullptr;
}

// The fields a format set, laid over a font.
void ApplyCharFormat(const CharFmt& c, Font& f) {
  const Font& s = c.font;
  if (c.set & kFFamily) memcpy(f.family, s.family, sizeof f.family), f.psIndex = s.psIndex;
  if (c.set & kFWeight) f.weight = s.weight;
  if (c.set & kFAngle) f.angle = s.angle;
  if (c.set & kFSize) f.size = s.size;
  if (c.set & kFUnder) f.underline = s.underline;
  if (c.set & kFStrike) f.strike = s.strike;
  if (c.set & kFColor) memcpy(f.color, s.color, sizeof f.color);
  if (c.set & kFScript) f.script = s.script;
  if (c.set & kFChangeBar) f.changeBar = s.changeBar;
}

// The Font statements of font changes, by the fonts on either side.
struct FontPair {
  struct Of {
    const Font &from, &to;
  };
  Font from, to;
  bool operator==(const Of& o) const { return from == o.from && to == o.to; }
  FontPair& operator=(const Of& o) { return from = o.from, to = o.to, *this; }
};
LinesKept<FontPair, 1024> gFontDiffs;

[[gnu::always_inline]] inline uint32_t FontHash(const Font& f) {
  // The fields and the first eight bytes of each name, a word each, shifted
  // apart, added and mixed once.
  // Each word is read on its own: gathered in an array first, they would go
  // through the stack.
  auto word = [](const void* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
  };
  const char* const fields = reinterpret_cast<const char*>(&f);
  const uint64_t h = (word(fields) ^ word(fields + 8) << 1) + (word(fields + 16) ^ word(fields + 24) << 3) +
                     (word(f.family) ^ word(f.color) << 5) + (word(f.tag) << 7);
  return uint32_t((h * 0x9E3779B97F4A7C15u) >> 32);
}

// The Font statement that sets the font apart from ref, on a line of its own.
void PutFontDiff(const Font& f, const Font& ref) {
  gFontDiffs.put(FontPair::Of{ref, f}, (FontHash(ref) * 0x9E3779B1u ^ FontHash(f)) + uint32_t(CommandLevel), [&] {
    StartCommand("Font");
    PutFTag("");
    PutFontFields(f, &ref);
    EndCommand();
  });
}

// A called character format: its tag, and the fields in which the pending font
// differs from the format laid over the font in force.
void DescribeCFmtDiff(const CharFmt& c) {
  EndString();
  StartCommand("Font");
  PutFTag(c.font.tag);
  Font ref = FntCurr;
  ApplyCharFormat(c, ref);
  PutFontFields(FntPend, &ref, kFAll & ~kFVar);
  EndCommand();
  FntCurr = FntPend;
}

void SetFontTag(Font& f, const char* name) {
  char tag[kTagArea + 1];
  NameForm(tag, name);
  Font::setName(f.tag, sizeof f.tag, tag);
}

}  // namespace

void NameForm(char* dst, const char* src) {
  if (Earlier) return EarlierNameForm(dst, src);
  size_t n = 0, printable = 0;
  for (; *src && printable < kTagMax && n < kTagArea; src++) {
    unsigned char c = static_cast<unsigned char>(*src);
    if (c >= 32 && c <= 126) {
      dst[n++] = char(c);
      printable++;
    } else {
      dst[n++] = '_';
    }
  }
  dst[n] = 0;
}

// The font statements of f for the fields in mask: all of them (ref null), or
// those in which f differs from ref.
void PutFontFields(const Font& f, const Font* ref, unsigned mask) {
  auto diff = [&](unsigned field, bool same) { return (mask & field) && (!ref || !same); };
  const bool familyWritten = diff(kFFamily, ref && !strcmp(f.family, ref->family));
  const bool weightWritten = diff(kFWeight, ref && f.weight == ref->weight);
  const bool angleWritten = diff(kFAngle, ref && f.angle == ref->angle);
  if (familyWritten) {
    PutNamedArg("FFamily", f.family);
  }
  // The narrow faces name no variation of their own.
  if ((mask & kFVar) && (!ref || familyWritten || f.psIndex == 8)) {
    PutNamedArg("FVar", f.psIndex == 8 ? "" : "Regular");
  }
  if (weightWritten) {
    PutNamedArg("FWeight", !f.weight && f.psIndex == 20 ? "SemiBold" : WeightNames[f.weight ? 1 : 0]);
  }
  if (angleWritten) {
    PutNamedArg("FAngle", AngleNames[AngleOf(f)]);
  }
  if ((mask & kFFamily) &&
      (familyWritten || weightWritten || angleWritten || diff(kFFamily, ref && f.psIndex == ref->psIndex))) {
    PutNamedArg("FPostScriptName", PostScriptName(f));
  }
  if (diff(kFSize, ref && f.size == ref->size)) {
    PutPtsArg("FSize", f.size);
  }
  if (diff(kFUnder, ref && f.underline == ref->underline)) {
    PutArgText("FUnderlining", f.underline == 2 ? " FDouble" : f.underline ? " FSingle" : " FNoUnderlining");
  }
  if (diff(kFStrike, ref && f.strike == ref->strike)) {
    StartCommand("FStrike");
    PutOutCh(' ');
    PutYesNo(f.strike ? 1 : 0);
    EndCommand();
  }
  if (diff(kFColor, ref && !strcmp(f.color, ref->color))) {
    PutNamedArg("FColor", f.color);
  }
  if (diff(kFScript, ref && f.script == ref->script)) {
    PutArgText("FPosition", f.script == 1 || f.script == 2 ? " FSuperscript" : f.script == 3 ? " FSubscript" : " FNormal");
  }
  if (diff(kFChangeBar, ref && f.changeBar == ref->changeBar)) {
    StartCommand("FChangeBar");
    PutOutCh(' ');
    PutYesNo(f.changeBar ? 1 : 0);
    EndCommand();
  }
}

void PutFTag(const char* tag) {
  PutNamedArg("FTag", tag);
}

void DescribeFontDiff() {
  EndString();
  if (!inHyperLink) {
    PutFontDiff(FntPend, FntCurr);
    FntCurr = FntPend;
    return;
  }
  Font ref = FntCurr;
  memcpy(ref.color, FntPend.color, sizeof ref.color);  // the link stays blue
  PutFontDiff(FntPend, ref);
  memcpy(ref.color, FntCurr.color, sizeof ref.color);
  FntCurr = FntPend;
  memcpy(FntCurr.color, ref.color, sizeof ref.color);
}

// A character format called and not yet applied is stated before the text.
int StartCharFmt() {
  if (!charFmtInit[0]) return 0;
  if (const CharFmt* c = RetrieveFntDef(charFmtInit)) DescribeCFmtDiff(*c);
  else DescribeFontDiff();
  charFmtInit[0] = 0;
  return 1;
}

// Whether the pending font differs from the one in force; a link shown in
// blue keeps its colour.
bool FontChanged() {
  if (!inHyperLink) return !(FntPend == FntCurr);
  Font f = FntPend;
  memcpy(f.color, FntCurr.color, sizeof f.color);
  return !(f == FntCurr);
}

void BeginCFormatDef(const char* name) {
  EndCFormatDef();
  InCFormat = 1;
  CFmtSet = 0;
  FntPend = FntDefault;
  SetFontTag(FntPend, name);
}

void EndCFormatDef() {
  if (!InCFormat) return;
  InCFormat = 0;
  if (CharFmt* known = RetrieveFntDef(FntPend.tag)) {
    known->font = FntPend, known->set = CFmtSet;
  } else if (fntLL.size() < kMaxCharFormats) {
    fntLL.push_back({FntPend, CFmtSet, false});
  }
  FntPend = FntDefault;
}

void UtilizeCFormat(const char* name) {
  SetFontTag(FntPend, name);
  snprintf(charFmtInit, sizeof charFmtInit, "%s", FntPend.tag);
  if (CharFmt* c = RetrieveFntDef(charFmtInit)) {
    c->used = true;
    ApplyCharFormat(*c, FntPend);
  } else {
    charFmtInit[0] = 0;
  }
}

// The end of a run in a character format: the text after it has none.
void EndCharFormatRun() {
  if (InPLine) StartCharFmt();
  charFmtInit[0] = 0;
  memset(FntPend.tag, 0, sizeof FntPend.tag);
}

// The catalog of the character formats called, each with the fields it sets.
void PutCharFormats() {
  if (std::none_of(fntLL.begin(), fntLL.end(), [](const CharFmt& c) { return c.used; })) return;
  StartCommand("FontCatalog");
  for (const CharFmt& c : fntLL) {
    if (!c.used) continue;
    StartCommand("Font");
    if (c.font.tag[0]) PutFTag(c.font.tag);
    PutFontFields(c.font, nullptr, c.set);
    EndCommand();
  }
  EndCommand();
  PutLineEnd(1);
}

void PutOutFace(const char* name) {
  if (!strcmp(name, "samefont")) return;
  if (strlen(name) < 2) name = "Times";
  const int family = FontFamily(name);
  Font::setName(FntPend.family, sizeof FntPend.family, family < 0 ? name : FnameList[family]);
  FntPend.psIndex = family < 0 ? 0 : family == 1 && strstr(name, "arrow") ? 8 : FamilyFaces[family];
}

// Sizes come in hundredths of a point (unit 4) or as a pitch (unit 6, tenths of
// characters per inch, read as the size of the font of that pitch); other
// units are unknown.
void PutOutSize(int v) {
  if (FontUnits == 6 && v != 0) v = ((12000 / v + 5) / 10) * 100;
  else if (FontUnits != 4) return;
  if (Earlier && FrameVer <= 300 && v < 400) v = 400;
  else if (v <= 199 && !Earlier) v = 200;
  else if (v <= 299) v = 300;
  else if (v <= 399) v = 400;
  else if (v > 7200) v = 7200;
  FntPend.size = v;
}

// A new document repeats none of the last one's Font statements.
void ForgetFontDiffs() { gFontDiffs.forget(); }

}  // namespace mifw
