// The Interleaf reader's autonumber streams, autonumbers, references and index
// entries as the stream's numbering, reference and index records, and the colour
// and pattern declarations as the reader's colour and pattern maps.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "il5.h"
#include "vdio.h"
#include "vdunits.h"
#include "vifrec.h"

// Each reader here picks properties out of the current command through the shared NameBuf and the
// input cursor, then writes control records straight to the output or fills a shared map.
// Autonumber definitions leave their start values in ilAnumLL, which later autonumbers look up by
// name and use up, so a definition has to be read before the numbers that use it. Where the reader
// must look ahead or come back to a value, it saves the input position and seeks back. Colour
// definitions fill rgbMap and set the black text colour, and pattern definitions append shades to
// xPatternMap behind its twelve built-in entries.
uint8_t patternMap[12] = {7, 9, 10, 11, 12, 17, 3, 4, 6, 5, 1, 2};
uint8_t xPatternMap[kIl5Patterns] = {31, 44, 45, 46, 47, 0, 24, 22, 19, 21, 25, 23};
// Number of xPatternMap entries in use, and so the slot the next pattern definition fills.
int xPatCount = 12;

namespace {
// One level of a stream while its definition is being read; type is the index into the symbol type
// names of Iil5DefAutoNum, so 0 is Arabic and 1 is upper Roman.
struct AnumLevel {
  uint8_t type, start, display;
  char prefix[40], suffix[40];
};

struct AnumStream {
  std::string name;
  // Start value of each level, index 0 for level 1, still to be written with an autonumber; 0
  // means there is nothing left to write.
  int32_t pending[10];
  uint8_t type;
};
std::vector<AnumStream> ilAnumLL;

// Levels 1 to 7 start as Arabic and level 8 as upper Roman, each from 1 with a full stop behind;
// levels 9 and 10 stay all zero, with no suffix and a start of 0.
AnumLevel defaultLevel(int level) {  // level from 1
  AnumLevel l{};
  if (level <= 8) {
    l.type = level == 8 ? 1 : 0;
    l.start = 1;
    l.display = level == 1 ? 2 : 1;
    strcpy(l.suffix, ".");
  }
  return l;
}

// Whether the next characters are the text; the input is left where it was.
bool lookingAt(const char* text) {
  long at = Il5Tell();
  bool match = true;
  for (const char* p = text; *p && match; ++p) match = Il5Get() == *p;
  Il5Seek(at);
  return match;
}

// The character a special character stands for inside a prefix or suffix.
char specialInString(int code) {
  switch (code) {
    case 0x7F: return '"';
    case 0x1: case 0x4: case 0x13: case 0x101: case 0x102: case 0x103: case 0x104: case 0x105: return ' ';
    case 0x1E: case 0x1F: case 0x106: case 0x107: case 0x10A: return '-';
    default: return '*';
  }
}

// Returns a copy, because the next name read overwrites NameBuf.
std::string readTag() {
  Iil5GetName();
  return NameBuf;
}
}  // namespace

// Reads a prefix or suffix, quoted or bare, into buffer, which gets at most size - 1 characters
// and a closing zero. Text that is too long is still read to its end, so the cursor lands behind
// the value either way. A missing value gives an empty string.
void Iil5GetAnumString(char* buffer, int size) {
  Il5SkipWhite();
  int n = 0;
  buffer[0] = 0;
  int c = Il5Peek();
  if (c < 0 || c == ',' || c == '>') return;
  bool quoted = c == '"';
  if (quoted) Il5Get();
  for (; (c = Il5Get()) >= 0;) {
    if (c == 0 || c == '\r' || c == 0x1A) continue;
    if (c == '"') {
      // A doubled quote stands for one quote character; a single one ends a quoted string.
      if (Il5Peek() == '"') {
        Il5Get();
      } else if (quoted) {
        break;
      }
    } else if (!quoted && (c == ',' || c == '>')) {
      // The comma or bracket is put back because the caller's property loop needs it to find the
      // end of the property.
      Il5Unget();
      break;
    } else if (c == '<' && Il5Peek() == '#') {
      Il5Get();
      c = specialInString(Iil5ReadHexNum());
      if (Il5Peek() == '>') Il5Get();
    }
    if (n < size - 1) buffer[n++] = char(c);
  }
  buffer[n] = 0;
}

// Collects all the level properties first and writes the records afterwards, since properties may
// arrive in pieces and in any level order. Levels the definition doesn't mention keep their
// defaults.
void Iil5DefAutoNum() {
  AnumLevel levels[10];
  for (int i = 0; i < 10; ++i) levels[i] = defaultLevel(i + 1);
  Iil5SkipComma();
  Iil5GetName();
  char name[20];
  // The name is copied because reading the properties reuses NameBuf.
  strncpy(name, NameBuf, sizeof name - 1);
  name[sizeof name - 1] = 0;
  Iil5SkipComma();
  Il5SkipWhite();
  int count = isdigit(Il5Peek()) ? int(Il5GetInteger()) : 0;
  // A missing or impossible level count is taken as the full ten.
  if (count < 1 || count > 10) count = 10;
  Iil5SkipComma();
  static const char* const kSuffixes[] = {"Symbol Type", "Prefix", "Suffix", "Starting Value",
                                          "Last Only", "Show", "Trail"};
  static const char* const kTypes[] = {"ARABIC", "UPPER ROMAN", "LOWER ROMAN", "UPPER ALPHA", "LOWER ALPHA"};
  static const char* const kTypesI[] = {"Arabic", "Upper Roman", "Lower Roman", "Upper Alpha", "Lower Alpha"};
  int lastLevel = -1;
  bool show = true, trail = false;
  while (ErrType == 0 && lookingAt("Level ")) {
    for (int i = 0; i < 6; ++i) Il5Get();
    int n = int(Il5GetInteger());
    Iil5GetPropName();
    // show and trail carry over between properties of one level only, so a change of level resets
    // them.
    if (n != lastLevel) show = true, trail = false;
    lastLevel = n;
    // Levels outside the ten of a stream are read over.
    AnumLevel* l = n >= 1 && n <= 10 ? &levels[n - 1] : nullptr;
    int prop = Iil5CheckName(kSuffixes, 7);
    if (l) {
      switch (prop) {
        case 0: {
          Iil5GetName();
          int t = Iil5CheckName(kTypes, 5);
          if (t < 0) t = Iil5CheckName(kTypesI, 5);
          if (t >= 0) l->type = uint8_t(t);
          break;
        }
        case 1: Iil5GetAnumString(l->prefix, 40); break;
        case 2: Iil5GetAnumString(l->suffix, 40); break;
        case 3: l->start = uint8_t(Il5GetInteger()); break;
        case 4:
        case 6:
          Iil5GetName();
          if (Iil5GetBoolean() != 0) {
            trail = true;
            // Show and Trail may come in either order and must agree: Trail on gives 2 and Show
            // off then makes it 3, while Show off gives 0 and Trail on then makes it 3.
            l->display = show ? 2 : 3;
          }
          break;
        case 5:
          Iil5GetName();
          if (Iil5GetBoolean() == 0) {
            show = false;
            l->display = trail ? 3 : 0;
          }
          break;
        default: break;
      }
    }
    if (Iil5ClearProp()) break;
  }
  PutSControl(ANUMDEF, name);
  // A first-level suffix of ".0" overrides whatever display the properties chose.
  if (strcmp(levels[0].suffix, ".0") == 0) levels[0].display = 1;
  AnumStream entry{name, {}, levels[0].type};
  // All ten start values are kept, even when fewer levels are written out below.
  for (int i = 0; i < 10; ++i) entry.pending[i] = levels[i].start;
  ilAnumLL.push_back(entry);
  for (int i = 0; i < count; ++i) {
    const AnumLevel& l = levels[i];
    PutBControl(ANUMLEV, i + 1);
    PutBControl(ANUMSYM, l.type);
    if (l.prefix[0]) {
      PutSControl(ANUMPRE, l.prefix);
    } else {
      // An empty prefix or suffix is written as a zero byte record instead of a string.
      PutBControl(ANUMPRE, 0);
    }
    if (l.suffix[0]) {
      PutSControl(ANUMSUF, l.suffix);
    } else {
      PutBControl(ANUMSUF, 0);
    }
    PutBControl(ANUMSET, l.start);
    PutBControl(ANUMDIS, l.display);
  }
  PutBControl(ANUMDEF, 0);
}

// The first stream with a matching name wins, so a later definition of the same name is not found.
// The pointer goes into the vector and holds only until ilAnumLL grows or is cleared.
AnumStream* Iil5GetAnumObj(const char* name) {
  for (AnumStream& s : ilAnumLL)
    if (strncmp(s.name.c_str(), name, 48) == 0) return &s;
  return nullptr;
}

void Il5FreeAutoNums() { ilAnumLL.clear(); }

// Copies the value text to the output as it reads, and also into kept when that isn't null.
// Commands inside the value are carried out on the way, so they take effect between the characters
// around them.
void Iil5GetAutoVal(std::string* kept) {
  Il5SkipWhite();
  int c = Il5Peek();
  if (c < 0 || c == ',' || c == '>') return;
  bool quoted = c == '"';
  if (quoted) Il5Get();
  auto put = [kept](int ch) {
    // In a symbol font the characters go through the symbol mapping; blanks are written plainly.
    if (SymbolFont && ch != ' ') {
      Iil5PutSymbol(ch);
    } else {
      PutOut(ch);
    }
    CharPos += EnSpaceSize;
    if (kept) *kept += char(ch);
  };
  while ((c = Il5Get()) >= 0) {
    if (c == 0) continue;
    if (c == '\r' || c == 0x1A) {
      // The character after a carriage return or 0x1A is taken with it: it goes to kept but not to
      // the output.
      int next = Il5Get();
      if (next >= 0 && kept) *kept += char(next);
      continue;
    }
    if (c == '"') {
      if (Il5Peek() == '"') {
        Il5Get();
        put('"');
        continue;
      }
      if (quoted) break;
    }
    if (!quoted && (c == ',' || c == '>')) {
      Il5Unget();
      break;
    }
    if (c == '<') {
      Iil5ProcessCommand();
      continue;
    }
    if (c < 0x20) continue;
    put(c);
  }
}

namespace {
// Whether the autonumber whose name was just read is the call-out of a note whose
// footnote frame follows it (after font changes and blanks only): the frame's
// note carries its number, which the autonumber would write a second time.
bool footnoteCallout() {
  const long at = Il5Tell();
  bool found = false;
  // The scan starts inside the autonumber's own command, so one bracket is already open. Brackets
  // within quotes don't count, and a backslash hides the character after it.
  int depth = 1;
  bool quoted = false;
  for (int c; depth > 0 && (c = Il5Get()) >= 0;) {
    if (c == '\\') Il5Get();
    else if (c == '"') quoted = !quoted;
    else if (!quoted && c == '<') ++depth;
    else if (!quoted && c == '>') --depth;
  }
  // At most sixteen commands are looked at, and anything other than a font change or a frame ends
  // the search.
  for (int codes = 0; depth == 0 && codes < 16; ++codes) {
    int c;
    while ((c = Il5Get()) == ' ' || c == '\n' || c == '\r' || c == '\t') {}
    if (c != '<') break;
    char word[8] = {};
    int n = 0;
    while (n < 6 && (c = Il5Get()) >= 0 && c != '>' && c != ',') word[n++] = char(c);
    if (word[0] == 'F' && isdigit(static_cast<unsigned char>(word[1]))) {
      while (c >= 0 && c != '>') c = Il5Get();
      continue;  // a font change
    }
    if (strcmp(word, "Frame") == 0 && c == ',') {
      // The frame's properties up to its drawing: its name or its placement.
      std::string props;
      for (int k = 0; k < 4096 && (c = Il5Get()) >= 0 && c != '>'; ++k) {
        if (c == '\t' || c == '\n') c = ' ';
        // Runs of white space shrink to one blank, so a property broken over two lines still
        // matches the texts searched for below.
        if (c != ' ' || props.empty() || props.back() != ' ') props += char(c);
        if (props.size() >= 8 && props.compare(props.size() - 8, 8, "Diagram ") == 0) break;
      }
      found = props.find("Name = \"Footnote") != std::string::npos ||
              props.find("Name = \"footnote") != std::string::npos ||
              props.find("Placement = Footnote") != std::string::npos;
    }
    break;
  }
  // The cursor goes back whatever was found, as the caller has yet to read the level and
  // properties.
  Il5Seek(at);
  return found;
}
}  // namespace

// With text false the command is still read to its end, but no number records are written; the
// cross-reference target for its tag is written all the same.
void Iil5DoAutoNum() {
  bool text = !Il5Is(InFootnote);
  Iil5SkipComma();
  Iil5GetName();
  if (text && strncmp(NameBuf, "Footnote", 8) == 0 && footnoteCallout()) text = false;
  if (text) PutSControl(ANUMBER, NameBuf);
  AnumStream* stream = Iil5GetAnumObj(NameBuf);
  Iil5SkipComma();
  Il5SkipWhite();
  int level = isdigit(Il5Peek()) ? int(Il5GetInteger()) : 1;
  if (text) {
    PutBControl(ANUMLEV, level);
    if (stream && level != 1) {
      // Level 3 uses pending[2]; levels outside 2 to 9 share the last slot. The start value goes
      // out with the first number at that level and is then zeroed, so later numbers count on from
      // it. Level 1 is left alone here, which lets a Restart or First write its start value again.
      int32_t& pending = stream->pending[level >= 2 && level <= 9 ? level - 1 : 9];
      if (pending) PutBControl(ANUMSET, pending);
      pending = 0;
    }
  }
  Iil5SkipComma();
  static const char* const kProps[] = {"Tagname", "Restart", "First", "Value"};
  std::string tag;
  do {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    switch (Iil5CheckName(kProps, 4)) {
      case 0:
        tag = readTag();
        if (text) PutSControl(ANUMTAG, tag.c_str());
        break;
      case 1:
      case 2:
        if (text && stream && (level == 1 || level == 2) && stream->pending[level - 1])
          PutBControl(ANUMSET, stream->pending[level - 1]);
        break;
      case 3:
        if (!text) break;
        PutBControl(ANUMVAL, 1);
        Iil5GetAutoVal(nullptr);
        PutBControl(ANUMVAL, 0);
        break;
      default: break;
    }
  } while (!Iil5ClearProp() && ErrType == 0);
  if (text) PutBControl(ANUMBER, 0);
  if (!tag.empty()) {
    // The tag becomes a reference target after the autonumber's closing record, so the two don't
    // nest.
    PutSControl(X_REF, tag.c_str());
    PutBControl(X_REF, 1);
    PutBControl(X_REF, 0);
  }
}

// Writes a reference to a tagged autonumber or its page, with the value shown in the source as its
// present text. Without a tag nothing is written.
void Iil5DoAutoRef() {
  static const char* const kProps[] = {"Auto #", "Page #", "Tag", "Page Value", "Show Blank Page",
                                       "Current Frame", "Total Frames", "Starting Num", "Value",
                                       "Current Page"};
  Iil5GetPropName();
  if (strcmp(NameBuf, "Current Page") == 0) {
    // The current page number is a record of its own and needs neither tag nor value.
    PutBControl(MERGTYPE, 0);
    return;
  }
  std::string tag;
  bool page = false;
  long value = -1;
  while (ErrType == 0) {
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    switch (Iil5CheckName(kProps, 10)) {
      case 2: tag = readTag(); break;
      // Only the position of the value is noted, because the tag that must be written before it
      // may come later in the command.
      case 3: page = true; value = Il5Tell(); break;
      case 8: value = Il5Tell(); break;
      default: break;
    }
    if (Iil5ClearProp()) break;
    Iil5GetPropName();
  }
  if (tag.empty()) return;
  PutSControl(X_REF, tag.c_str());
  PutBControl(X_REF, 2);
  PutBControl(X_REF, page ? 13 : 12);
  PutBControl(X_REF, 29);
  PutBControl(X_REF, 30);
  PutBControl(XREFCONT, 1);
  if (value >= 0) {
    long back = Il5Tell();
    // Goes back to print the noted value, then returns to where the properties ended.
    Il5Seek(value);
    Iil5GetAutoVal(nullptr);
    Il5Seek(back);
  } else {
    PutString(" ? ");
  }
  PutBControl(XREFCONT, 0);
  PutBControl(X_REF, 0);
}

// Writes the entry's heading levels as kind 1 tokens, then its options with the kinds from kKind,
// and closes with a zero record.
void Iil5PutIndexToken() {
  Il5SkipWhite();
  if (lookingAt("Page Stream")) {
    for (int c; (c = Il5Peek()) >= 0 && c != '=' && c != '"';) Il5Get();
    if (Il5Peek() == '=') Il5Get();
    Il5SkipWhite();
  }
  Iil5GetName();
  PutBSControl(INDEXTOK, 1, NameBuf);
  for (;;) {
    long at = Il5Tell();
    Il5SkipWhite();
    if (Il5Peek() != ',') {
      // A comma not followed by a quote starts the options, so the cursor returns to before it and
      // the option loop sees it.
      Il5Seek(at);
      break;
    }
    Il5Get();
    Il5SkipWhite();
    if (Il5Peek() != '"') {
      Il5Seek(at);
      break;
    }
    Iil5GetName();
    PutBSControl(INDEXTOK, 1, NameBuf);
  }
  static const char* const kProps[] = {"This page", "To Next", "Count", "To Named", "See Also", "See",
                                       "Sort String", "Sort", "Index", "Typeface", "Doc", "Dictionary"};
  // Runs parallel to kProps: "Sort String" is at index 6 and gives kind 4. "This page" at index 0
  // writes no token.
  static const int kKind[] = {0, 2, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8};
  while (ErrType == 0 && !Iil5ClearProp()) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    int i = Iil5CheckName(kProps, 12);
    if (i == 1) {
      // "To Next" takes no value from the input; a fixed "1" is written for it.
      PutBSControl(INDEXTOK, 2, "1");
    } else if (i > 1) {
      Iil5GetName();
      PutBSControl(INDEXTOK, kKind[i], NameBuf);
    }
  }
  PutBControl(INDEXTOK, 0);
}

// Fills rgbMap from its first entry on, in the order the definitions come, and stops at kIl5Colors
// entries. Each keeps its own number, by which Il5FindColor finds it.
void Iil5ReadColorDefs() {
  Il5SkipWhite();
  int entry = 0;
  int32_t black = -1;
  auto skipOne = [] {
    Il5Get();
    Il5SkipWhite();
  };
  while (ErrType == 0 && entry < kIl5Colors) {
    int c;
    while ((c = Il5Peek()) >= 0 && c != '>' && c != 'C' && c != 'c') Il5Get();
    if (c < 0 || c == '>') break;
    Il5Get();
    int32_t number = int32_t(Il5GetInteger());
    skipOne();
    // The older editions give cyan, magenta and yellow only.
    int values = il5Edition ? 3 : 4;
    int cmyk[4] = {};
    for (int i = 0; i < values; ++i) {
      cmyk[i] = int(std::clamp(Il5GetInteger(), 0L, 100L));  // percentages
      // A closing bracket after the last value is left in place, so the outer loop sees the end of
      // the list.
      if (i < values - 1 || Il5Peek() != '>') skipOne();
    }
    int r, g, b;
    if (il5Edition) {
      // Turns ink into light: 0 percent gives 255, 100 gives 0, and 25 gives 191 after the
      // fraction is cut off.
      auto level = [](int percent) { return int((100 - percent) / 100.0 * 255); };
      r = level(cmyk[0]), g = level(cmyk[1]), b = level(cmyk[2]);
    } else {
      Cmyk2Rgb(&r, &g, &b, cmyk[0], cmyk[1], cmyk[2], cmyk[3], 100);
    }
    Il5Color& e = rgbMap[entry];
    // Tells Il5FindColor that its kept answer is out of date; other code that changes rgbMap has
    // to do the same.
    ++rgbMapEdits;
    e.number = number;
    e.red = uint8_t(r), e.green = uint8_t(g), e.blue = uint8_t(b);
    // The first eight entries keep the pattern they already have.
    if (entry >= 8) e.pattern = uint8_t(Rgb2Pattern(r, g, b));
    if (entry >= rgbMax) rgbMax = entry + 1;
    if (black < 0 && r == 0 && g == 0 && b == 0) black = number;
    ++entry;
  }
  // The first pure black definition gives the text colour; if there is none, number 7 is used.
  rgbBlackIndex = black < 0 ? 7 : black;
  fntColor = rgbBlackIndex;
  DefCompProp.color = Il5EditClassProp(0).color = Il5EditCurrProp().color = StartCompProp.color = rgbBlackIndex;
}

// Returns the first entry with this number, or null. A null answer is kept as well, so repeated
// look-ups of an unknown number don't search again.
const Il5Color* Il5FindColor(int32_t number) {
  // Most look-ups ask for the colour asked for last: its answer is kept until
  // the map changes.
  static int32_t lastNumber = 0;
  static const Il5Color* lastFound = nullptr;
  static unsigned lastEdits = ~0u;
  static int lastMax = -1;
  if (lastEdits == rgbMapEdits && lastMax == rgbMax && lastNumber == number) return lastFound;
  const Il5Color* found = nullptr;
  for (int i = 0; i < rgbMax && i < kIl5Colors && !found; ++i)
    if (rgbMap[i].number == number) found = &rgbMap[i];
  lastNumber = number, lastFound = found, lastEdits = rgbMapEdits, lastMax = rgbMax;
  return found;
}

uint32_t Il5ColorRgb(const Il5Color& c) {
  // Red is the lowest byte: red 1, green 2 and blue 3 give 0x030201.
  return uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16;
}

// Reduces each pattern bitmap to a shade by adding up its hex digits. Numbers below 12 are read
// over, leaving the built-in entries as they are, and a number above 46 ends the reading.
void Iil5ReadPatDefs() {
  while (ErrType == 0) {
    Il5SkipWhite();
    int c;
    while ((c = Il5Peek()) >= 0 && c != '>' && c != 'P' && c != 'p') Il5Get();
    if (c < 0 || c == '>') break;
    Il5Get();
    int number = int(Il5GetInteger());
    if (number > 46) break;
    Il5SkipWhite();
    Il5Get();
    Il5SkipWhite();
    int sum = 0;
    for (; (c = Il5Peek()) >= 0 && c != ',' && c != '>'; Il5Get())
      if (Il5HexValue(c) >= 0) sum += Il5HexValue(c);
    if (number >= 12 && xPatCount < kIl5Patterns) {
      static const int kLimits[] = {79, 209, 339, 469, 599, 729, 859};
      static const uint8_t kShades[] = {10, 7, 6, 5, 4, 3, 2};
      // The first limit not below the sum picks the shade: a sum of 100 is over 79 but within 209
      // and gives 7. An empty bitmap gives 13, and a sum above 859 gives 0.
      uint8_t shade = sum == 0 ? 13 : 0;
      for (int i = 0; sum != 0 && i < 7; ++i)
        if (sum <= kLimits[i]) {
          shade = kShades[i];
          break;
        }
      xPatternMap[xPatCount++] = shade;
    }
    if (Il5Peek() == ',') Il5Get();
  }
}

// Undoes what earlier definitions added: the pattern map returns to its twelve built-in entries
// and the autonumber streams are dropped. kFirst has to match the initial values of xPatternMap.
void Il5InitPatterns() {
  static const uint8_t kFirst[12] = {31, 44, 45, 46, 47, 0, 24, 22, 19, 21, 25, 23};
  memset(xPatternMap, 0, sizeof xPatternMap);
  memcpy(xPatternMap, kFirst, sizeof kFirst);
  xPatCount = 12;
  ilAnumLL.clear();
}
