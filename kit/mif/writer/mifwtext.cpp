// tofr5's text: the paragraph's line and string opened for text, the text
// bytes and named characters as MIF's strings and codes, and the body's runs.
#include "mifwstate.h"

namespace mifw {

namespace {

// The font generation the text last stated its font at.
unsigned FontGenSeen = 0;

// The paragraph, its line and the font in force for what the text holds next;
// the text's own string is opened by StartText.
void StartLine() {
  if (InMarker) CloseMarker();
  if (!InPara) StartPara();
  StartPLine();
  if (FontGen != FontGenSeen) {
    if (!StartCharFmt() && FontChanged()) DescribeFontDiff();
    FontGenSeen = FontGen;
  }
}

void PutHardReturn() {
  StartText();
  PutOutString("\\x09 ");
  EndString();
  EndCommand();
  InPLine = 0;
  StartPLine();
  StartString();
}

void PutHex(int code) {
  StartText();
  static const char kHex[] = "0123456789abcdef";
  const uint8_t b[] = {'\\', 'x', uint8_t(kHex[(code >> 4) & 15]), uint8_t(kHex[code & 15]), ' '};
  PutOutRun(b, sizeof b);
}

// The named characters MIF writes as themselves.
struct CharLit {
  const char* name;
  int code;
};
constexpr CharLit CharLits[] = {
    {"acute", 39},       {"ampersand", 38},    {"angleleft", 60},       {"angleright", 62},
    {"asteriskmath", 42}, {"backslash", 92},   {"bar", 124},            {"barbroken", 124},
    {"braceleft", 123},  {"braceright", 125},  {"bracketleft", 91},     {"bracketright", 93},
    {"circumflex", 94},  {"colon", 58},        {"comma", 44},           {"dollar", 36},
    {"equal", 61},       {"exclam", 33},       {"fraction", 47},        {"grave", 96},
    {"greater", 62},     {"less", 60},         {"logicaland", 38},      {"logicalor", 124},
    {"minus", 45},       {"minute", 39},       {"multiply", 120},       {"number", 35},
    {"numbersign", 35},  {"parenleft", 40},    {"parenright", 41},      {"percent", 37},
    {"period", 46},      {"plus", 43},         {"question", 63},        {"quotesingle", 39},
    {"quotesinglleft", 96}, {"quotesinglright", 39}, {"quotedbl", 34},  {"quotedblleft", 34},
    {"quotedblright", 34}, {"second", 34},     {"semicolon", 59},       {"similar", 126},
    {"slash", 47},       {"space", 32},        {"tilde", 126},          {"tint1", 95},
    {"tint2", 95},       {"tint3", 95},        {"black", 95},           {"underscore", 95},
};

// A character of a symbol font: the font changes for it and back after it.
void PutFontChar(const char* family, int code) {
  Font saved = FntPend;
  Font::setName(FntPend.family, sizeof FntPend.family, family);
  FntPend.weight = FntPend.angle = 0;
  FontGen++;
  PutHex(code);
  FntPend = saved;
  FontGen++;
}

template <size_t N>
int GlyphIndex(const std::array<std::string_view, N>& table, std::string_view name) {
  for (size_t i = 0; i < N; i++)
    if (table[i] == name) return int(i);
  return -1;
}

// What a glyph name of two or more characters is written as, found in the
// glyph tables in their order.
struct SpecGlyph {
  enum Kind : uint8_t { kSymbol, kZapf, kHex, kChar, kFraction, kSuper, kSub, kNothing, kUnknown } kind;
  int code;
};

// The names no table holds: families of bullets and signs by their first
// letters, box drawing as lines, circled digits, one raised or lowered
// character, and fractions.
SpecGlyph resolveComposed(const char* name) {
  auto starts = [](const char*& n, const char* prefix) {
    const size_t len = strlen(prefix);
    if (strncmp(n, prefix, len) != 0) return false;
    n += len;
    return true;
  };
  const char* n = name;
  if (starts(n, "bullet") || starts(n, "square") || starts(n, "black")) return {SpecGlyph::kHex, 165};
  if (starts(n, "copyright")) return {SpecGlyph::kHex, 169};
  if (starts(n, "register")) return {SpecGlyph::kHex, 168};
  if (starts(n, "trademark")) return {SpecGlyph::kHex, 170};
  if (starts(n, "triangle")) return {SpecGlyph::kZapf, 115};
  constexpr SpecGlyph kVertical{SpecGlyph::kSymbol, 189}, kHorizontal{SpecGlyph::kHex, 208};
  constexpr SpecGlyph kNone{SpecGlyph::kNothing, 0};
  if (starts(n, "line")) {
    starts(n, "dbl");
    return starts(n, "hor") ? kHorizontal : starts(n, "vert") ? kVertical : kNone;
  }
  if (starts(n, "tee")) {
    starts(n, "dbl");
    if (starts(n, "left") || starts(n, "right") || starts(n, "up")) return kVertical;
    return starts(n, "down") ? kHorizontal : kNone;
  }
  if (starts(n, "corner")) {
    starts(n, "dbl");
    return starts(n, "top") ? SpecGlyph{SpecGlyph::kHex, 17} : starts(n, "bot") ? kVertical : kNone;
  }
  if (starts(n, "cross")) return kVertical;
  if (name[0] == 'p' && name[1] == 's' && name[2] >= '0' && name[2] <= '9') return {SpecGlyph::kZapf, name[2] + 143};
  if (strlen(name) == 4 && !strncmp(name, "sup", 3)) return {SpecGlyph::kSuper, static_cast<unsigned char>(name[3])};
  if (strlen(name) == 4 && !strncmp(name, "sub", 3)) return {SpecGlyph::kSub, static_cast<unsigned char>(name[3])};
  if (!strncmp(name, "frac", 4) && strlen(name) == 6) return {SpecGlyph::kFraction, 0};
  return {SpecGlyph::kUnknown, 0};
}

SpecGlyph resolveSpec(const char* name) {
  std::string_view n = !strcmp(name, "bulletopen") ? "circleshadow" : !strcmp(name, "squareopen") ? "squareshadow" : name;
  if (int i = GlyphIndex(CharSymList, n); i >= 0) return {SpecGlyph::kSymbol, i + kCharSymListFirst};
  if (n == "arrowblackright") n = "arrowright";
  else if (n == "ballot") n = "squareshadowdrop";
  if (int i = GlyphIndex(CharSymHList, n); i >= 0) return {SpecGlyph::kSymbol, i + kCharSymHListFirst};
  if (int i = GlyphIndex(CharHList, n); i >= 0) return {SpecGlyph::kHex, i + kCharHListFirst};
  if (int i = GlyphIndex(CharZapfList, n); i >= 0) return {SpecGlyph::kZapf, i + kCharZapfListFirst};
  if (int i = GlyphIndex(CharZapfHList, n); i >= 0) return {SpecGlyph::kZapf, i + kCharZapfHListFirst};
  for (const CharLit& l : CharLits)
    if (!strcmp(l.name, name)) return {strchr("<>`'\"\\", l.code) ? SpecGlyph::kHex : SpecGlyph::kChar, l.code};
  return resolveComposed(name);
}

}  // namespace

void StartPLine() {
  if (InPLine) return;
  StartCommand("ParaLine");
  InPLine = 1;
}

void StartString() {
  if (InString) return;
  StartStringStatement();
  InString = 1;
}

void EndString() {
  if (!InString) return;
  EndStringStatement();
  InString = 0;
}

void StartText() {
  StartLine();
  StartString();
}

// The line ready for a statement of its own (a variable, a reference, a
// marker): the text's string, if one is open, is closed.
void StartInLine() {
  StartLine();
  EndString();
}

void PutSpecString(const char* name) {
  if (!name || !*name) return;
  if (!name[1]) return PutHex(static_cast<unsigned char>(name[0]));
  // A document uses few glyph names, many times: each is looked up once (up to
  // a bound, so that a stream of ever new names does not fill memory).
  static std::unordered_map<std::string, SpecGlyph> known;
  SpecGlyph g;
  if (auto it = known.find(name); it != known.end()) {
    g = it->second;
  } else {
    g = resolveSpec(name);
    if (known.size() < 4096) known.emplace(name, g);
  }
  switch (g.kind) {
    case SpecGlyph::kSymbol: return PutFontChar("Symbol", g.code);
    case SpecGlyph::kZapf: return PutFontChar("ZapfDingbats", g.code);
    case SpecGlyph::kHex: return PutHex(g.code);
    case SpecGlyph::kChar:
      StartText();
      PutOutCh(g.code);
      return;
    case SpecGlyph::kFraction:
      StartText();
      PutTextChar(name[4]);
      PutOutCh('/');
      PutTextChar(name[5]);
      return;
    case SpecGlyph::kSuper:
    case SpecGlyph::kSub: {
      const int script = FntPend.script;
      FntPend.script = g.kind == SpecGlyph::kSuper ? 2 : 3;
      FontGen++;
      StartText();
      PutTextChar(g.code);
      FntPend.script = script;
      FontGen++;
      return;
    }
    case SpecGlyph::kNothing: return;
    case SpecGlyph::kUnknown:
      StartText();
      if (!strcmp(name, "eurocurrency")) {
        // The format's character set has no euro sign: its letters stand in.
        PutOutString("EUR");
        ReportLoss("The euro sign has no character in this format: it was written as \"EUR\".\n");
        return;
      }
      PutOutCh('?');
      return;
  }
}

// One text byte; 0 when it is the 0 that starts a record (pushed back).
int WriteTextChar(int c) {
  switch (c) {
    case 0: IRead--; return 0;
    case 1: StartText(); PutOutString(Before2("\\x12 ", "\\x04 ")); break;
    case 2: StartText(); PutOutString(Before2("\\x13 ", "\\x04 ")); break;
    case 3: StartText(); PutOutString(Before2("\\x14 ", "\\x04 \\x04 ")); break;
    case 4: StartText(); PutOutString("\\xd2 "); InDQuote = 1; break;
    case 10: PutHardReturn(); break;
    case 11: StartText(); PutOutString("\\xd0 "); break;
    case 12: StartText(); PutOutString("\\xd1 "); break;
    case 13: EndTextPara(); break;
    case 29: StartText(); PutOutString(Before2("\\x04 ", "\\x06 ")); break;
    case 30: StartText(); PutOutString(Before2("\\x15 ", "\\x2d ")); break;
    case 31: StartText(); PutOutString(Before2("\\x11 ", "\\x04 ")); break;
    case 32:
      StartText();
      PutOutCh(' ');
      if (Column > 65 - CommandLevel) EndString();  // the next text opens a new string
      break;
    case '"':
      StartText();
      if (LastChOut >= '0' && LastChOut <= '9') {
        PutOutCh('"');
      } else if (InDQuote) {
        PutOutString("\\xd3 ");
        InDQuote = 0;
      } else {
        PutOutCh('"');
      }
      break;
    case '\'': StartText(); PutOutString("\\xd5 "); break;
    case '<': StartText(); PutOutString("\\x3c "); break;
    case '>': StartText(); PutOutString("\\x3e "); break;
    case '\\': StartText(); PutOutString("\\x5c "); break;
    case '`': StartText(); PutOutString("\\xd4 "); break;
    default:
      if (c >= 33 && c <= 126) {
        StartText();
        PutOutCh(c);
      }
  }
  return 1;
}

void ProcessText() {
  while (!Done && ErrType == 0) {
    if (pgfHasPgRef && IRead >= 0 && IRead <= ILast && strchr("oOtsS", InBuf[IRead]) && InBuf[IRead] != 0 &&
        DropPageWord() > 0)
      continue;
    // The body's lines go to the work file's buffer in one pass over their text;
    // out of a quotation a double quote goes as it is there, as it would below.
    // A run that stops at a record's 0 ends the text there, as the 0 read
    // next would.
    // Right after StartText the paragraph, its line and the string are open,
    // no marker is and the font is stated, whatever way it went: then only
    // what it leaves as it found it is tested.
    enum class Run { none, taken, atRecord };
    auto bodyRun = [](bool textStarted) {
      if (!(OutToTemp && CommandLevel >= 2 && CommandLevel <= 64 && IRead >= 0 &&
            (textStarted || (InString && InPara && InPLine && FontGen == FontGenSeen && !InMarker))))
        return Run::none;
      const long end = std::min(ILimit, ILast + 1);
      if (end > IRead) IRead += long(PutStringRuns(InBuf + IRead, size_t(end - IRead), 65, !InDQuote));
      return IRead < end && InBuf[IRead] == 0 ? Run::atRecord : Run::taken;
    };
    // A character that goes out as it is, in a paragraph begun, opens the
    // string and sets the font as any text does, and then goes with its run.
    if (InPara && !pgfHasPgRef && IRead >= 0 && IRead < ILimit && IRead <= ILast &&
        VdInRun<0x21, 0x7E, '"', '\'', '<', '>', '\\', '`'>(InBuf[IRead])) {
      StartText();
      if (const Run run = bodyRun(true); run != Run::none) {
        if (run == Run::atRecord) return;
        continue;
      }
      PutOutCh(InBuf[IRead++]);
    } else if (!WriteTextChar(GetIn())) {
      break;
    }
    if (pgfHasPgRef) continue;  // byte by byte while the words may come
    // After a character has opened the string and set the font, the
    // characters MIF takes into a string as they are go out as one run.
    if (!InString || IRead < 0) continue;
    if (const Run run = bodyRun(false); run != Run::none) {
      if (run == Run::atRecord) return;
      continue;
    }
    // Spaces go with the run while a space's StartText would do nothing and
    // the line has room for it (the space that passes the line's end closes
    // the string, and a changed font is written at the next text).
    for (;;) {
      const long room = InPara && InPLine && FontGen == FontGenSeen ? 65 - CommandLevel - Column : 0;
      // The first blank past the room ends the run at the latest: the run is
      // looked for no further.
      const long end = std::min(ILimit, ILast + 1);
      const uint8_t* p = InBuf + IRead;
      size_t n = end > IRead ? size_t(end - IRead) : 0;
      const size_t from = size_t(std::clamp<long>(room, 0, long(n)));
      if (const void* space = memchr(p + from, ' ', n - from)) n = size_t(static_cast<const uint8_t*>(space) - p);
      n = VdRunLength<0x20, 0x7E, '"', '\'', '<', '>', '\\', '`'>(p, n);
      PutOutRun(p, n);
      IRead += long(n);
      // A blank that passes the line's end with a character after it that goes
      // out as it is: the blank ends the string and the character opens the
      // next, here in one step, and the run goes on.
      if (ErrType || !(room > 0 && !InMarker && IRead + 1 < end && InBuf[IRead] == ' ' && Column + 1 > 65 - CommandLevel &&
            VdInRun<0x21, 0x7E, '"', '\'', '<', '>', '\\', '`'>(InBuf[IRead + 1])))
        break;
      PutOutCh(' ');
      PutStringBreak();
      PutOutCh(InBuf[IRead + 1]);
      IRead += 2;
    }
  }
}

void ProcUnicode() {
  long ch;
  while ((ch = VdReadUnicode()) > 0) {
    if (ch < 127) {
      WriteTextChar(int(ch));
    } else {
      std::string_view n = ch <= 255 ? VdGlyphName(CharWWinList, kCharWWinListFirst, int(ch)) : std::string_view{};
      PutSpecString(n.empty() ? "unknown-glyph" : std::string(n).c_str());
    }
  }
}

}  // namespace mifw
