// Fields (dates, times, page numbers, cross-references, index entries, merge
// fields, file names, symbols) and the characters of symbol fonts, written as
// named special characters.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "kvbytes.h"
#include "vdcpage.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdreader.h"
#include "vif.h"
#include "ww6.h"

namespace ww {

// ProcessField goes by the keyword instead when this answer is negative, or when it is 0 and the
// keyword is one that kKeywords lists.
int FieldTypeAt(int64_t cp);
int LastBookmarkFlags();
int64_t TextFc(int64_t cp);
const VdCpEntry* CodePageList();

namespace {

constexpr size_t kPictureMax = 99;  // date and time pictures
constexpr size_t kNameMax = 99;     // cross-reference names and texts
constexpr size_t kResultMax = 159;  // separator results and index levels
// Counts the fields now open inside one another. Once ProcessField has raised it, each way out
// must lower it again, or later fields would meet the limit of 16 and be skipped.
int gFieldDepth = 0;

struct Picture {
  const char* picture;
  int value;
};
// Pictures are matched whole and by case. Those that differ only in their separator share a
// number, because getDateNum sends the separator apart: "dd.MM.yyyy" goes out as DATESEP '.' with
// DATEFORM 7.
constexpr Picture kDateList[] = {
    {"dddd, MMMM dd, yyyy", 1}, {"MMMM d, yyyy", 3}, {"MMM d, yyyy", 4},  {"MM/dd/yyyy", 5}, {"MM-dd-yyyy", 5},
    {"MM.dd.yyyy", 5},          {"M/d/yy", 6},       {"M-d-yy", 6},       {"M.d.yy", 6},     {"MM/dd/yy", 6},
    {"MM.dd.yy", 6},            {"MM-dd-yy", 6},     {"dd/MM/yyyy", 7},   {"dd-MM-yyyy", 7}, {"dd.MM.yyyy", 7},
    {"dd/MM/yy", 8},            {"dd-MM-yy", 8},     {"dd.MM.yy", 8},     {"yyyy/MM/dd", 9}, {"yyyy-MM-dd", 9},
    {"yyyy.MM.dd", 9},          {"yy/MM/dd", 10},    {"yy-MM-dd", 10},    {"yy.MM.dd", 10},  {"d MMMM, yyyy", 11},
    {"d-MMM-yy", 12},           {"d/MMM/yy", 12},    {"d.MMM.yy", 12},    {"MMMM, yy", 13},  {"MMM-yy", 14},
    {"MMM.yy", 14},             {"MMM/yy", 14},      {nullptr, 0}};
// One-digit and two-digit hours share a number, so "H:mm" and "HH:mm" both give 2 and the leading
// zero is not carried over.
constexpr Picture kTimeList[] = {
    {"HH:mm:ss", 1},       {"HH.mm.ss", 1},       {"HH:mm", 2},       {"HH.mm", 2},
    {"hh:mm:ss AM/PM", 3}, {"hh.mm.ss AM/PM", 3}, {"hh:mm AM/PM", 4}, {"hh.mm AM/PM", 4},
    {"H:mm:ss", 1},        {"H.mm.ss", 1},        {"H:mm", 2},        {"H.mm", 2},
    {"h:mm:ss AM/PM", 3},  {"h.mm.ss AM/PM", 3},  {"h:mm AM/PM", 4},  {"h.mm AM/PM", 4},
    {nullptr, 0}};

int lookup(const Picture* list, const std::string& picture) {
  for (const Picture* p = list; p->picture; ++p)
    if (picture == p->picture) return p->value;
  // Callers read 0 as "not in the list", so an entry with a picture must not have 0 as its value.
  return 0;
}

int ch(int64_t cp) { return U8(TextFc(cp)); }

void getDateNum(const std::string& picture) {
  const char* sep = picture.find('.') != std::string::npos ? "." : picture.find('-') != std::string::npos ? "-" : "/";
  int v = lookup(kDateList, picture);
  // The lookup comes before any output, so an unlisted picture writes nothing, not even its
  // separator.
  if (!v) return;
  vdrl::PutBControl(DATESEP, sep[0]);
  vdrl::PutBControl(DATEFORM, v);
  vdrl::PutBControl(MERGTYPE, 1);
}

void getTimeNum(std::string picture) {
  std::string time = picture;
  // A picture that does not start with an hour is split at its first hour letter. "M/d/yy h:mm
  // AM/PM" has its h at 7: the six characters before the space go to getDateNum (form 6), a space
  // follows, and "h:mm AM/PM" gives time form 4. With no hour letter the whole picture is treated
  // as a date.
  if (!picture.empty() && picture[0] != 'h' && picture[0] != 'H') {
    size_t at = picture.find('h');
    if (at == std::string::npos) at = picture.find('H');
    if (at == std::string::npos) {
      getDateNum(picture);
      return;
    }
    std::string date = picture.substr(0, at ? at - 1 : 0);
    time = picture.substr(at);
    getDateNum(date);
    PutChar(' ');
  }
  if (time.size() > 31) time.resize(31);
  const char* sep = time.find('.') != std::string::npos ? "." : time.find('-') != std::string::npos ? "-" : ":";
  int v = lookup(kTimeList, time);
  if (!v) return;
  vdrl::PutBControl(TIMESEP, sep[0]);
  vdrl::PutBControl(TIMEFORM, v);
  vdrl::PutBControl(MERGTYPE, 2);
}

// Returns the text between the first two quotes. A missing or unclosed quote gives an empty
// string, which ProcessField takes as a field without a picture, so it writes a plain MERGTYPE.
std::string findQuote(const std::string& code) {
  size_t a = code.find('"');
  if (a == std::string::npos) return "";
  size_t b = code.find('"', a + 1);
  if (b == std::string::npos) return "";
  std::string q = code.substr(a + 1, b - a - 1);
  if (q.size() > kPictureMax) q.resize(kPictureMax);
  return q;
}

// The field types by keyword, for a field the tables do not name.
struct Keyword {
  const char* word;
  int type;
};
// The numbers are the case labels of the switch in ProcessField; a new keyword needs a number that
// the switch handles. Types 14 to 30 share its default branch, which prints the stored result,
// while a type such as 13 (TOC) matches nothing there and writes nothing.
constexpr Keyword kKeywords[] = {
    {"REF", 3},       {"FTNREF", 5},     {"STYLEREF", 10},    {"PAGEREF", 37},      {"NOTEREF", 72},
    {"XE", 4},        {"INDEX", 8},      {"IMPORT", 55},      {"LINK", 56},         {"MERGEFIELD", 59},
    {"INCLUDEPICTURE", 67}, {"SEQ", 12}, {"QUOTE", 35},       {"GLOSSARY", 47},     {"USERNAME", 60},
    {"USERINITIALS", 61}, {"USERADDRESS", 62}, {"INFO", 14},  {"TITLE", 15},        {"SUBJECT", 16},
    {"AUTHOR", 17},   {"KEYWORDS", 18},  {"COMMENTS", 19},    {"LASTSAVEDBY", 20},  {"CREATEDATE", 21},
    {"SAVEDATE", 22}, {"PRINTDATE", 23}, {"REVNUM", 24},      {"EDITTIME", 25},     {"NUMPAGES", 26},
    {"NUMWORDS", 27}, {"NUMCHARS", 28},  {"FILENAME", 29},    {"TEMPLATE", 30},     {"TOC", 13},
    {"FORMTEXT", 70}, {"DATE", 31},      {"TIME", 32},        {"PAGE", 33},         {"INCLUDE", 36},
    {"DATA", 40},     {"EQ", 49},        {"AUTONUMOUT", 52},  {"AUTONUMLGL", 53},   {"AUTONUM", 54},
    {"SYMBOL", 57},   {"EMBED", 58},     {"TC", 9},           {nullptr, 0}};

std::string upperWord(const std::string& code, size_t from) {
  std::string w;
  // The casts to uint8_t matter: isalpha and toupper are undefined for the negative values a
  // signed char gives for bytes from 128 up. A digit, space or backslash ends the word.
  for (size_t i = from; i < code.size() && isalpha(uint8_t(code[i])); i++) w += char(toupper(uint8_t(code[i])));
  return w;
}

int typeOfKeyword(const std::string& word) {
  for (const Keyword* k = kKeywords; k->word; ++k)
    if (word == k->word) return k->type;
  return 0;
}

void putIndexTokens(const std::string& text) {
  std::string level;
  // Writes the level gathered so far, cut to kResultMax, and empties it for the next one.
  auto flush = [&] {
    if (level.size() > kResultMax) level.resize(kResultMax);
    vdrl::PutBSControl(INDEXTOK, 1, level.c_str());
    level.clear();
  };
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '"') continue;
    if (c == ':') {
      flush();
    } else if (c == '\\' && i + 1 < text.size()) {
      // A backslash takes the next character with it. A quote or colon becomes plain text instead
      // of a delimiter, and t turns the character before it into a comma: "Apple \t See Pear"
      // becomes "Apple, See Pear". Other letters are dropped along with the backslash.
      char n = text[++i];
      if (n == '"' || n == ':') level += n;
      else if (n == 't' && !level.empty()) level.back() = ',';
    } else if (c != '\\') {
      level += c;
    }
  }
  // The last level has no colon behind it and is written here. Empty text therefore still gives
  // one empty level before the closing INDEXTOK 0.
  flush();
  vdrl::PutBControl(INDEXTOK, 0);
}

void putXref(int type, const std::string& code, const std::string& result) {
  // Passes over leading spaces, the keyword and the spaces after it, so that "REF intro \h" leaves
  // "intro" as the name. A name ends at the next space or at kNameMax characters.
  size_t i = 0;
  while (i < code.size() && code[i] == ' ') i++;
  while (i < code.size() && code[i] != ' ') i++;
  while (i < code.size() && code[i] == ' ') i++;
  std::string name;
  while (i < code.size() && code[i] != ' ' && name.size() < kNameMax) name += code[i++];
  std::string text = result.substr(0, kNameMax);
  vdrl::PutSControl(X_REF, name.c_str());
  vdrl::PutBControl(X_REF, 3);
  // Type 37, the page reference, has its own code. For the others the answer depends on what
  // LastBookmarkFlags returns at this moment: bit 0x8000 set gives 6, clear gives 8.
  vdrl::PutBControl(X_REF, type == 37 ? 13 : LastBookmarkFlags() & 0x8000 ? 6 : 8);
  vdrl::PutBControl(X_REF, 29);
  vdrl::PutBControl(X_REF, 30);
  if (!text.empty()) {
    vdrl::PutBControl(XREFCONT, 1);
    for (char c : text) PutOut(uint8_t(c));
    vdrl::PutBControl(XREFCONT, 0);
  }
  vdrl::PutBControl(X_REF, 0);
}

std::string getFileName(const std::string& code, size_t from) {
  std::string name;
  for (size_t i = from; i < code.size(); i++) {
    uint8_t c = uint8_t(code[i]);
    // Starting over at each colon or backslash leaves just the last part of a path:
    // "C:\docs\note.doc" ends as "note.doc".
    if (c == ':' || c == '\\') name.clear();
    else if (c != 171 && c != 187 && c != '"') name += char(c);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  return name;
}

// Reads an unsigned decimal number after optional spaces and stops at the first other character.
// The result is 0 when there are no digits or when the position lies past the end, so callers may
// pass an offset without checking it.
int number(const std::string& s, size_t at) {
  int v = 0;
  while (at < s.size() && s[at] == ' ') at++;
  // A number past what an int holds stays at the largest one.
  for (; at < s.size() && isdigit(uint8_t(s[at])); at++) v = v > (INT_MAX - 9) / 10 ? INT_MAX : v * 10 + (s[at] - '0');
  return v;
}

void putNamed(std::string_view name) {
  // A string_view need not end in a zero byte, and PutSpecialC takes a C string, hence the copy.
  std::string n(name);
  PutSpecialC(n.c_str());
}

void putOutSymbol(const std::string& code) {
  size_t i = 0;
  while (i < code.size() && code[i] == ' ') i++;
  bool lines = code.compare(i, 2, "MS") == 0;
  while (i < code.size() && code[i] != ' ') i++;
  int value = number(code, i);
  std::string font = "Symbol";
  int size = 0;
  bool bold = false, italic = false;
  // Switch arguments are found at fixed distances from the backslash: in \f "Symbol" the font's
  // first letter is four characters on, in \s 10 the number starts three on. An unknown font
  // letter keeps the font chosen so far.
  for (size_t k = i; k + 1 < code.size(); k++) {
    if (code[k] != '\\') continue;
    char sw = char(tolower(uint8_t(code[k + 1])));
    if (sw == 'f' && k + 4 < code.size()) {
      char f = char(toupper(uint8_t(code[k + 4])));
      font = f == 'N' ? "Normal" : f == 'S' ? "Symbol" : f == 'W' ? "Wing" : f == 'Z' ? "ZapfD" : font;
    } else if (sw == 's') {
      size = std::min(number(code, k + 3), 1638);  // the largest size a document gives
    } else if (sw == 'b' && !Bold) {
      PutBold(1);
      bold = true;
    } else if (sw == 'i' && !Italic) {
      PutItalic(1);
      italic = true;
    }
  }
  int keep = 0;
  if (size) {
    // WritePtSize is given half points, while CurPtSize is 50 times that. Size 10 becomes 20 and
    // is compared as 1000; with a CurPtSize of 1200 the size to return to is kept as 24.
    size *= 2;
    if (size * 50 != CurPtSize) {
      keep = CurPtSize / 50;
      WritePtSize(size);
    }
  }
  std::string_view name;
  if (lines) {
    name = VdGlyphName(CharWWDrawList, kCharWWDrawListFirst, value);
    if (!name.empty()) putNamed(name);
  } else if (font == "Normal") {
    // An entry of "-" in the list counts as having no name. Such a value is then written as the
    // character itself, as are the values from 1 to 127.
    name = value >= 128 && value <= 254 ? VdGlyphName(CharWWinList, kCharWWinListFirst, value) : std::string_view{};
    if (!name.empty() && name != "-") putNamed(name);
    else if (value > 0 && value < 256) PutChar(value);
  } else {
    bool zapf = font == "ZapfD";
    bool wing = font == "Wing";
    if (wing) name = value > 32 ? VdGlyphName(CharWingdingList, kCharWingdingListFirst, value) : std::string_view{};
    else if (value >= 33 && value <= 126)
      name = zapf ? VdGlyphName(CharZapfList, kCharZapfListFirst, value) : VdGlyphName(CharSymList, kCharSymListFirst, value);
    else if (value >= 161 && value <= 254)
      name = zapf ? VdGlyphName(CharZapfHList, kCharZapfHListFirst, value)
                  : VdGlyphName(CharSymHList, kCharSymHListFirst, value);
    if (!name.empty()) putNamed(name);
  }
  if (keep) WritePtSize(keep);
  if (bold) PutBold(0);
  if (italic) PutItalic(0);
}

// The result of a field as plain text; a nested field in it is converted and
// the result goes on after it.
int64_t echoResult(int64_t from, int64_t to, int64_t end, Story story, bool echo) {
  for (int64_t k = from; k < to && !ErrType; k++) {
    int c = ch(k);
    if (c == 19) {
      // ProcessField returns the position after the nested field, and the loop adds one, hence the
      // -1. It gets the story's end rather than this result's, and finds the nested field's own
      // end mark by itself.
      k = ProcessField(k, end, story) - 1;
      continue;
    }
    if (!echo) continue;
    if (c >= 32 && c < 128) PutChar(c);
    else if (c >= 128) PutSpecialChar(c);
  }
  return to;
}

// ---- Autonumber fields ----
// The stream the autonumber fields number, set up by the first of them.
struct AnumStream {
  // Ties a number to its definition: defineAnum and putAutoNum both write this name. It must be
  // set before defineAnum runs, as a fresh AnumStream is back at "AutoNum".
  const char* name = "AutoNum";  // or "LevelNum" for the outline numbers
  bool defined = false;
  // Makes the first number after a definition also send its start value (ANUMSET); putAutoNum then
  // clears it.
  bool writeStart = false;
  int level = 0, prevLevel = 0;
  // Indexed by level minus 1. A counter holds the number to print next, not the last one printed.
  // A display of 1 shows the level's own number alone, 0 puts the numbers of the levels above in
  // front.
  int style[9] = {}, counter[9] = {}, start[9] = {}, display[9] = {};
  char prefix[9] = {}, suffix[9] = {};
};
AnumStream gAnum, gOutline;
AnumStream gParaNum[5];  // paragraph numbers, one stream per number format

std::string numberText(int style, int value) {
  std::string t;
  switch (style) {
    case 0: t = std::to_string(value); break;
    case 1: case 2: {
      // Each step takes off the value it has just written: 44 gives XL and leaves 4, which gives
      // IV. Style 2 is the same text in lower case.
      int v = value;
      if (v > 49) t += "L", v -= 50;
      if (v > 39) t += "XL", v -= 40;
      while (v > 9) t += "X", v -= 10;
      if (v > 8) t += "IX", v -= 9;
      if (v > 4) t += "V", v -= 5;
      if (v > 3) t += "IV", v -= 4;
      while (v > 0) t += "I", v -= 1;
      if (style == 2)
        for (char& c : t) c = char(tolower(uint8_t(c)));
      break;
    }
    case 3: t = std::string(1, char(value + 64)); break;
    case 4: t = std::string(1, char(value + 96)); break;
    default: break;
  }
  return t;
}

void putString(const std::string& t) {
  for (char c : t) PutChar(uint8_t(c));
}

// The stream's definition; a paragraph start just written is moved behind it.
void defineAnum(const AnumStream& a) {
  // Looks for a paragraph start as the last four bytes of the output buffer. It is taken back and
  // written again after the definition, so that the definition stands before the paragraph and not
  // inside it. Redirected output is left as it is.
  bool parStart = !VdOutRedirect && OWrite >= 4 && OutBuf[OWrite - 4] == 0 && OutBuf[OWrite - 3] == PARSTART &&
                  OutBuf[OWrite - 2] == 1 && OutBuf[OWrite - 1] == 0;
  if (parStart) OWrite -= 4;
  vdrl::PutSControl(ANUMDEF, a.name);
  for (int l = 0; l < 9; l++) {
    char pre[2] = {a.prefix[l], 0}, suf[2] = {a.suffix[l], 0};
    vdrl::PutBControl(ANUMLEV, l + 1);
    vdrl::PutBControl(ANUMDIS, a.display[l] == 1 ? 2 : 1);
    vdrl::PutBControl(ANUMSYM, a.style[l]);
    vdrl::PutSControl(ANUMPRE, pre);
    vdrl::PutSControl(ANUMSUF, suf);
  }
  vdrl::PutBControl(ANUMDEF, 0);
  if (parStart) vdrl::PutBControl(PARSTART, 0);
}

void initAutoNums(int type) {
  gAnum = AnumStream{};
  for (int l = 0; l < 9; l++) {
    gAnum.counter[l] = gAnum.start[l] = 1;
    // The first autonumber field fixes the look of the whole stream, since later ones find it
    // defined. Type 53 shows the upper levels too and puts a period before each level but the
    // first, which yields numbers like 1.1.
    gAnum.display[l] = type == 53 ? 0 : 1;
    if (type == 53 && l > 0) gAnum.prefix[l] = '.';
  }
  gAnum.defined = true;
  gAnum.writeStart = true;
  defineAnum(gAnum);
}

void putAutoNum(AnumStream& a) {
  // Leaves before the counters are touched, so a number met in a header, footer or footnote does
  // not use up a number of the body text.
  if (Header || Footer || Footnote) return;
  if (CrFlag) InitPara();
  int L = std::clamp(a.level, 1, 9);
  // Going back to a higher level restarts the deeper ones. From level 3 to level 2, indexes 2 to 8
  // (levels 3 to 9) return to 1, while level 2 itself goes on counting.
  if (a.prevLevel > L)
    for (int l = L; l < 9; l++) a.counter[l] = a.start[l] = 1;
  vdrl::PutSControl(ANUMBER, a.name);
  vdrl::PutBControl(ANUMLEV, L);
  if (a.writeStart) {
    vdrl::PutIControl(ANUMSET, a.start[L - 1]);
    a.writeStart = false;
  }
  vdrl::PutBControl(ANUMVAL, 1);
  if (a.display[L - 1] == 0)
    for (int i = 0; i < L - 1; i++) {
      if (a.prefix[i]) PutChar(uint8_t(a.prefix[i]));
      // An upper level's counter is already one past the number last printed, so one is taken off:
      // counter 2 with start 1 prints 1. A level not yet used still equals its start and prints
      // that.
      int v = a.counter[i] - (a.counter[i] != a.start[i] ? 1 : 0);
      putString(numberText(a.style[i], v));
      if (a.suffix[i]) PutChar(uint8_t(a.suffix[i]));
    }
  if (a.prefix[L - 1]) PutChar(uint8_t(a.prefix[L - 1]));
  putString(numberText(a.style[L - 1], a.counter[L - 1]));
  if (a.suffix[L - 1]) PutChar(uint8_t(a.suffix[L - 1]));
  vdrl::PutBControl(ANUMVAL, 0);
  vdrl::PutBControl(ANUMBER, 0);
  a.prevLevel = L;
  a.counter[L - 1]++;
}

// A table-of-contents entry: its text and its switches.
void putTocEntry(const std::string& code, size_t from) {
  size_t i = from;
  while (i < code.size() && (uint8_t(code[i]) < 35 || uint8_t(code[i]) > 127)) i++;
  std::string text;
  while (i < code.size() && uint8_t(code[i]) >= 35 && uint8_t(code[i]) <= 126 && text.size() < 999) text += code[i++];
  int type = 0, level = 0, page = 0x2000;
  for (; i < code.size(); i++) {
    if (code[i] != '\\' || i + 1 >= code.size()) continue;
    char sw = char(tolower(uint8_t(code[++i])));
    // Takes the single character after the switch, past one optional space, and moves i onto it so
    // the loop goes on behind it. At the end of the code it returns 0 and leaves i alone.
    auto arg = [&]() -> int {
      size_t k = i + 1;
      if (k < code.size() && code[k] == ' ') k++;
      if (k >= code.size()) return 0;
      i = k;
      return uint8_t(code[k]);
    };
    if (sw == 'f') type = arg() | 0x4000;
    else if (sw == 'l') level = arg() | 0x8000;
    else if (sw == 'n') page = 0;
  }
  vdrl::PutBControl(TOC_MARK, 1);
  vdrl::PutIControl(TOC_MARK, type | level | page | 0x0800);
  vdrl::PutBControl(TOC_MARK, 128);
  putString(text);
  vdrl::PutBControl(TOC_MARK, 0);
}

}  // namespace

void ResetFields() {
  gFieldDepth = 0;
  // Dropping the definitions makes the next document write its own and count from its own start
  // values; a stream left defined would keep DefineOutline and PutParaNumber from defining it
  // again.
  gAnum = AnumStream{};
  gOutline = AnumStream{};
  for (AnumStream& a : gParaNum) a = AnumStream{};
}

void DefineOutline(const std::vector<uint8_t>& olst) {
  // Once per document: nine level descriptors of 16 bytes (format, characters
  // before and after, flags with include-previous-levels, start value), then
  // the text characters of all levels from offset 148, in level order.
  if (gOutline.defined || olst.size() < 148) return;
  gOutline = AnumStream{};
  gOutline.name = "LevelNum";
  size_t text = 148;
  // Returns the first character of a text of count bytes, or 0 if it is empty or lies past the
  // data, and moves on by the whole count. The calls share one offset, so the order, prefix then
  // suffix, level by level, must stay.
  auto next = [&](int count) {
    char c = count && text < olst.size() ? char(olst[text]) : 0;
    text += size_t(count);
    return c;
  };
  for (int l = 0; l < 9; l++) {
    const uint8_t* lv = olst.data() + 16 * l;
    gOutline.display[l] = lv[3] & 4 ? 0 : 1;
    gOutline.prefix[l] = next(lv[1]);
    gOutline.suffix[l] = next(lv[2]);
    // Formats above 4 have no text in numberText and are counted as plain numbers; a start value
    // of 0 likewise becomes 1.
    gOutline.style[l] = lv[0] <= 4 ? lv[0] : 0;
    gOutline.counter[l] = gOutline.start[l] = lv[10] ? lv[10] : 1;
  }
  gOutline.defined = true;
  gOutline.writeStart = true;
  defineAnum(gOutline);
}

bool PutParaNumber(const Pap& pap) {
  if (!pap.hasAnld || Header || Footer || Footnote) return false;
  const uint8_t* a = pap.anld;
  // The text before and after the number lies back to back from byte 20, 31 characters at most
  // together. With one of each, the prefix is a[20] and the suffix a[21].
  int before = std::min<int>(a[1], 31), after = std::min<int>(a[2], 31 - before);
  if (pap.lvl == 11) {
    // A bullet: the first text character, named as a Symbol glyph.
    int code = a[20];
    std::string_view name = code >= 33 && code <= 126    ? VdGlyphName(CharSymList, kCharSymListFirst, code)
                            : code >= 161 && code <= 254 ? VdGlyphName(CharSymHList, kCharSymHListFirst, code)
                                                          : std::string_view{};
    if (name.empty()) return false;
    putNamed(name);
    return true;
  }
  if (pap.lvl != 10) return false;
  // One ParaNum stream per number format, defined when first used.
  int nfc = a[0] <= 4 ? a[0] : 0;
  static const char* const kNames[5] = {"ParaNum0", "ParaNum1", "ParaNum2", "ParaNum3", "ParaNum4"};
  AnumStream& st = gParaNum[nfc];
  // The first paragraph of a format sets the stream's prefix, suffix and start value. Later
  // paragraphs of that format continue its count, whatever their own descriptors say.
  if (!st.defined) {
    st = AnumStream{};
    st.name = kNames[nfc];
    int start = KvByteReader(pap.anld, sizeof pap.anld).le16At(10);
    for (int l = 0; l < 9; l++) {
      st.style[l] = nfc;
      st.display[l] = 1;
      st.prefix[l] = before ? char(a[20]) : 0;
      st.suffix[l] = after ? char(a[20 + before]) : 0;
      st.counter[l] = st.start[l] = start > 0 ? start : 1;
    }
    st.defined = true;
    st.writeStart = true;
    defineAnum(st);
  }
  st.level = 1;
  putAutoNum(st);
  return true;
}

bool PutOutlineNumber(int level) {
  if (!gOutline.defined || level < 1 || level > 9) return false;
  gOutline.level = level;
  putAutoNum(gOutline);
  return true;
}

void PutSpecialC(const char* name) {
  vdrl::PutSControl(SPECIALC, name);
  // A named character moves the position on by one column width, as the numeric fallback in
  // PutSpecialChar does.
  IPos += TabColWid;
}

// Tries the Windows names for codes from 128 up, then the DOS names. False means that nothing was
// written and the caller must find another way to show the character.
bool PutCharName(int code) {
  std::string_view name;
  if (code >= 128) name = VdGlyphName(CharWWinList, kCharWWinListFirst, code);
  if (!name.empty() && name != "-") {
    putNamed(name);
    return true;
  }
  if (const char* n = VdCpNameOf(DOSchars, uint8_t(code))) {
    PutSpecialC(n);
    return true;
  }
  return false;
}

void PutSpecialChar(int code) {
  const std::string& f = FontName(CurFont);
  std::string_view name;
  // In a symbol font the code stands for a glyph, not a letter. These branches therefore return
  // even when no name is found, since falling through to the text tables would write an unrelated
  // character.
  if (f.compare(0, 6, "Symbol") == 0 || f.compare(0, 5, "ZapfD") == 0) {
    bool zapf = f[0] == 'Z';
    if (code >= 33 && code <= 126)
      name = zapf ? VdGlyphName(CharZapfList, kCharZapfListFirst, code) : VdGlyphName(CharSymList, kCharSymListFirst, code);
    else if (code >= 161 && code <= 254)
      name = zapf ? VdGlyphName(CharZapfHList, kCharZapfHListFirst, code)
                  : VdGlyphName(CharSymHList, kCharSymHListFirst, code);
    if (!name.empty()) putNamed(name);
    return;
  }
  if (f.compare(0, 4, "Wing") == 0) {
    if (code >= 33) name = VdGlyphName(CharWingdingList, kCharWingdingListFirst, code);
    if (!name.empty()) putNamed(name);
    return;
  }
  if (Generation == Gen::Word6 && f.compare(0, 7, "MS Line") == 0) {
    name = VdGlyphName(CharWWDrawList, kCharWWDrawListFirst, code);
    if (!name.empty()) putNamed(name);
    return;
  }
  if (PutCharName(code)) return;
  if (const VdCpEntry* list = CodePageList())
    if (const char* n = VdCpNameOf(list, uint8_t(code))) {
      PutSpecialC(n);
      return;
    }
  // Last resort: the code itself goes out as a number when no table has a name for it.
  vdrl::PutBControl(SPECIALC, code);
  IPos += TabColWid;
}

// The leading :: is needed: without it the function would call itself.
void WriteTab() { ::WriteTab(); }

// Expects cp at a field's begin mark (19); 20 separates code from result and 21 ends the field.
// Returns the position after the end mark, so the caller carries on there whether or not anything
// was written.
int64_t ProcessField(int64_t cp, int64_t end, Story story) {
  // The field's separator and end, nested fields counted.
  int depth = 0;
  int64_t sep = -1, fend = -1;
  for (int64_t k = cp; k < end; k++) {
    int c = ch(k);
    if (c == 19) depth++;
    else if (c == 20 && depth == 1 && sep < 0) sep = k;
    else if (c == 21 && --depth == 0) {
      fend = k;
      break;
    }
  }
  if (fend < 0) return end;  // an open field runs to the end of its story
  if (++gFieldDepth > 16) {
    --gFieldDepth;
    return fend + 1;
  }
  int64_t codeEnd = sep >= 0 ? sep : fend;
  std::string code, result;
  // Text of nested fields is left out of the code, d being above 0 inside them, so that their
  // keywords and switches are not taken for this field's.
  for (int64_t k = cp + 1, d = 0; k < codeEnd; k++) {
    int c = ch(k);
    if (c == 19) d++;
    else if (c == 21) d--;
    else if (!d && c != 20) code += char(c);
  }
  if (sep >= 0)
    for (int64_t k = sep + 1, d = 0; k < fend; k++) {
      int c = ch(k);
      if (c == 19) d++;
      else if (c == 21) d--;
      else if (!d && c != 20 && result.size() < kResultMax) result += char(c);
    }
  size_t lead = 0;
  while (lead < code.size() && code[lead] == ' ') lead++;
  std::string word = upperWord(code, lead);
  int type = FieldTypeAt(cp);
  if (type < 0 || (type == 0 && typeOfKeyword(word))) type = typeOfKeyword(word);
  // Overrules the type found above for index entries, also when the keyword is just E followed by
  // a space, or begins with EX.
  if (word == "XE" || (word.size() >= 1 && word[0] == 'E' && code.size() > lead + 1 &&
                       (code[lead + 1] == ' ' || toupper(uint8_t(code[lead + 1])) == 'X')))
    type = 4;
  if (word == "INDEX" || word.compare(0, 5, "PRIVA") == 0) type = 0;
  // These entries are complete here and skip the switch, so this return has to lower gFieldDepth
  // itself.
  if (Generation == Gen::Word6 && (word == "TC" || word == "TE" || word.compare(0, 3, "INH") == 0 || word == "RD")) {
    putTocEntry(code, lead + 2);
    --gFieldDepth;
    return fend + 1;
  }
  switch (type) {
    case 3: case 5: case 10: case 37: case 72: putXref(type, code, result); break;
    case 4: putIndexTokens(code.size() > lead + 3 ? code.substr(lead + 3) : ""); break;
    case 8: case 55: case 67: break;
    case 56: if (!result.empty()) vdrl::PutSControl(FILENAME, result.c_str()); break;
    case 59: vdrl::PutSControl(DATABASE, result.c_str()); break;
    case 12: case 35: case 47: case 60: case 61: case 62:
      // Goes back to the document's characters instead of using the gathered result, which is cut
      // at kResultMax and lacks the nested fields.
      if (sep >= 0) echoResult(sep + 1, fend, end, story, true);
      break;
    case 31: {
      std::string p = findQuote(code);
      if (p.empty()) vdrl::PutBControl(MERGTYPE, 1);
      else getDateNum(p);
      break;
    }
    case 32: {
      std::string p = findQuote(code);
      if (p.empty()) vdrl::PutBControl(MERGTYPE, 2);
      else getTimeNum(p);
      break;
    }
    case 33: vdrl::PutBControl(MERGTYPE, 0); break;
    case 36: case 40: {
      // The offsets are the keyword's length plus one: 8 for INCLUDE, 5 for DATA. A DATA field
      // writes its FILENAME even when the name is empty; an INCLUDE without a name writes nothing.
      std::string name = getFileName(code, lead + (type == 36 ? 8 : 5));
      if (type == 40 || !name.empty()) vdrl::PutSControl(FILENAME, name.c_str());
      break;
    }
    case 49: for (const char* t = "{{equation}}"; *t; ++t) PutChar(uint8_t(*t)); break;
    case 52: case 53: case 54:
      if (!gAnum.defined) initAutoNums(type);
      putAutoNum(gAnum);
      break;
    case 57: putOutSymbol(code); break;
    case 58: for (const char* t = "{{embedded object}}"; *t; ++t) PutChar(uint8_t(*t)); break;
    default:
      if (type >= 14 && type <= 30 && sep >= 0) echoResult(sep + 1, fend, end, story, true);
      break;
  }
  --gFieldDepth;
  return fend + 1;
}

}  // namespace ww
