// Attribute statements: the value forms (a number, a group, separate numbers in
// documents before groups were written, switch and value words) and the words of
// the attribute block they set.
#include "mlinattr.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <initializer_list>

#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "mlinobj.h"
#include "mlintok.h"

namespace {

// Old colour numbers 0 to 15 of documents before version 300, as colour indices.
constexpr int32_t kOldColors[16] = {2, 1, 1, 1, 7, 32, 12, 46, 17, 22, 6, 41, 3, 11, 43, 21};
// Widths of the thickness words.
constexpr int32_t kThicknessWidths[8] = {1, 14, 27, 40, 54, 1, 1, 0};
// Sizes of the point-size words, in ten-thousandths of a point.
constexpr int32_t kSizes[8] = {100000, 120000, 140000, 180000, 60000, 80000, 240000, 360000};
// Eighteen points, since sizes are in ten-thousandths of a point. ReadSIZE falls back on it when
// the document's own default size is not positive either.
constexpr int32_t kDefaultSize = 180000;

// A reference into curAttrs, so a handler assigns straight to the block. Words a handler does not
// touch keep the value of earlier statements, and the address of a word can serve as the start of
// a run of words.
int32_t& word(CvtState* st, int w) { return st->curAttrs.w[w]; }

// The token's kind is returned; its index and value list stay in st until the next read, so a
// handler must use them before it reads on.
int next(GE* ge, CvtState* st) { return mlInTok(ge, st, 0); }

// The kind is not tested here and no error is raised: whatever token comes next is consumed and
// converted.
int32_t number(GE* ge, CvtState* st) {
  next(ge, st);
  return cvtTokToInt(st);
}

int32_t value(CvtState* st, int i) { return mlInValue(st, i); }

void values(GE* ge, CvtState* st, int32_t* out, int n, bool alwaysGroup = false) {
  mlInValues(ge, st, out, n, alwaysGroup);
}

// Reads past numbers that the attribute block has no use for; left unread, they would be met as
// the next statement.
void skip(GE* ge, CvtState* st, int tokens) {
  for (int i = 0; i < tokens; i++) next(ge, st);
}

// A colour keyword: old colour numbers before version 300, defaults for what is no
// number.
void colour(GE* ge, CvtState* st, int w, int32_t notNumber, int32_t missing) {
  // Two fallbacks are kept apart: notNumber for a token of another kind, missing for a number
  // token with an empty value list.
  const int kind = next(ge, st);
  int32_t c = notNumber;
  if (kind == TK_NUMBER) {
    c = st->tokValCount ? cvtTokToInt(st) : missing;
    // The range test guards the table: old colour 4 becomes 7, old colour 16 becomes notNumber. A
    // missing value goes through the table too, so an old background with missing 0 ends as 2.
    if (st->fileInfo.version < 300) c = c >= 0 && c < 16 ? kOldColors[c] : notNumber;
  }
  word(st, w) = c;
}

// A switch or a number; error 16 for anything else.
void flag(GE* ge, CvtState* st, int w) {
  // After error 16 the word keeps its earlier value; the switch's index or the number is stored
  // unchecked.
  const int kind = next(ge, st);
  if (kind == TK_SWITCH) word(st, w) = st->tokIndex;
  else if (kind == TK_NUMBER) word(st, w) = cvtTokToInt(st);
  else mlInError(st, 16);
}

// The document order is foreground, background, pattern, percentage, in one group whatever the
// version. A shorter group leaves 0 in the words it does not reach.
void fillGroup(GE* ge, CvtState* st, int fg, int bg, int pattern, int percent) {
  int32_t v[4];
  values(ge, st, v, 4, true);
  word(st, fg) = v[0];
  word(st, bg) = v[1];
  word(st, pattern) = v[2];
  word(st, percent) = v[3];
}

// Mind the word names: TA_FILL_TYPE takes the pattern and TA_FILL_PAT the percentage. The line
// words follow the same scheme.
void ReadBACKFILL(GE* ge, CvtState* st, thing*, uint8_t*) { fillGroup(ge, st, TA_FILL_FG, TA_FILL_BG, TA_FILL_TYPE, TA_FILL_PAT); }
void ReadLINEFILL(GE* ge, CvtState* st, thing*, uint8_t*) { fillGroup(ge, st, TA_LINE_FG, TA_LINE_BG, TA_LINE_TYPE, TA_LINE_PAT); }
// Five tokens in any version: percentage, pattern and three that are dropped. Unlike PATTERN,
// nothing is mapped or raised by one.
void ReadFILL_PAT(GE* ge, CvtState* st, thing*, uint8_t*) {
  word(st, TA_FILL_PAT) = number(ge, st);
  word(st, TA_FILL_TYPE) = number(ge, st);
  skip(ge, st, 3);
}
void ReadLINE_PAT(GE* ge, CvtState* st, thing*, uint8_t*) {
  word(st, TA_LINE_PAT) = number(ge, st);
  word(st, TA_LINE_TYPE) = number(ge, st);
  skip(ge, st, 3);
}
void ReadPATTERN(GE* ge, CvtState* st, thing*, uint8_t*) { mlInPattern(ge, st, TA_FILL_PAT, TA_FILL_TYPE); }
void ReadLINE_PATTERN(GE* ge, CvtState* st, thing*, uint8_t*) { mlInPattern(ge, st, TA_LINE_PAT, TA_LINE_TYPE); }
// A foreground falls back on 1 in both cases, while a background takes 2 for a token that is no
// number and 0 for a missing value.
void ReadFOREGROUND_COLOR(GE* ge, CvtState* st, thing*, uint8_t*) { colour(ge, st, TA_FILL_FG, 1, 1); }
void ReadBACKGROUND_COLOR(GE* ge, CvtState* st, thing*, uint8_t*) { colour(ge, st, TA_FILL_BG, 2, 0); }
void ReadLINE_FOREGROUND_COLOR(GE* ge, CvtState* st, thing*, uint8_t*) { colour(ge, st, TA_LINE_FG, 1, 1); }
void ReadLINE_BACKGROUND_COLOR(GE* ge, CvtState* st, thing*, uint8_t*) { colour(ge, st, TA_LINE_BG, 2, 0); }

void ReadSTYLE(GE* ge, CvtState* st, thing*, uint8_t*) {
  const int kind = next(ge, st);
  if (kind == TK_NUMBER) word(st, TA_STYLE) = cvtTokToInt(st);
  else if (kind == TK_VALUE) word(st, TA_STYLE) = st->tokIndex;
  else mlInError(st, 12);
}

// A number is the width itself; a word is looked up by its index, so index 2 gives 27. The bounds
// test keeps the look-up inside the eight widths, and after error 12 the old width stays.
void ReadTHICKNESS(GE* ge, CvtState* st, thing*, uint8_t*) {
  const int kind = next(ge, st);
  if (kind == TK_NUMBER) word(st, TA_THICKNESS) = cvtTokToInt(st);
  else if (kind == TK_VALUE && st->tokIndex >= 0 && st->tokIndex < 8) word(st, TA_THICKNESS) = kThicknessWidths[st->tokIndex];
  else mlInError(st, 12);
}

// Before version 320 the statement is a single number, the type; colour and offsets then keep what
// SHADOWCOLOR and SHADOWSIZE set. From 320 one group holds colour, type, x and y.
void ReadSHADOW(GE* ge, CvtState* st, thing*, uint8_t*) {
  if (st->fileInfo.version < 320) {
    word(st, TA_SHADOW_TYPE) = number(ge, st);
    return;
  }
  int32_t v[4];
  values(ge, st, v, 4);
  word(st, TA_SHADOW_COLOR) = v[0];
  word(st, TA_SHADOW_TYPE) = v[1];
  word(st, TA_SHADOW_X) = v[2];
  word(st, TA_SHADOW_Y) = v[3];
}
void ReadSHADOWCOLOR(GE* ge, CvtState* st, thing*, uint8_t*) { word(st, TA_SHADOW_COLOR) = number(ge, st); }
// Two separate numbers in every version, so this does not go through values, which would expect a
// group from version 320.
void ReadSHADOWSIZE(GE* ge, CvtState* st, thing*, uint8_t*) {
  word(st, TA_SHADOW_X) = number(ge, st);
  word(st, TA_SHADOW_Y) = number(ge, st);
}

void ReadSIZE(GE* ge, CvtState* st, thing*, uint8_t*) {
  // The default stands from the start, so a token that raises error 18 still yields a usable size.
  // Word index 3 gives 180000, or 18 points.
  const int kind = next(ge, st);
  int32_t size = kDefaultSize;
  if (kind == TK_NUMBER) size = cvtTokToInt(st);
  else if (kind == TK_VALUE && st->tokIndex >= 0 && st->tokIndex < 8) size = kSizes[st->tokIndex];
  else mlInError(st, 18);
  // Covers zero and negative sizes: with a document default of 120000 a size of 0 becomes 120000,
  // with a default of 0 it becomes 180000.
  if (size < 1) {
    size = ge->defAttr.w[TA_SIZE] > 0 ? ge->defAttr.w[TA_SIZE] : kDefaultSize;
    // A size of 0 comes with the empty record an editor once gave new text: a text
    // with no colour either would show nothing, so it takes the document's fill.
    const int fill[] = {TA_FILL_PAT, TA_FILL_TYPE, TA_FILL_FG, TA_FILL_BG};
    // Takes the bare word array so that the same test can run again after the defaults are copied.
    // One non-zero fill word is enough to leave the text's fill alone.
    auto empty = [&](const int32_t* words) {
      return std::all_of(std::begin(fill), std::end(fill), [&](int w) { return words[w] == 0; });
    };
    if (empty(st->curAttrs.w)) {
      for (int w : fill) word(st, w) = ge->defAttr.w[w];
      if (empty(st->curAttrs.w)) word(st, TA_FILL_FG) = 1;  // no defaults: the codec's black
    }
  }
  word(st, TA_SIZE) = size;
}

void ReadTHRU(GE* ge, CvtState* st, thing*, uint8_t*) { flag(ge, st, TA_THRU); }
void ReadBOLD(GE* ge, CvtState* st, thing*, uint8_t*) { flag(ge, st, TA_BOLD); }
void ReadITALICS(GE* ge, CvtState* st, thing*, uint8_t*) { flag(ge, st, TA_ITALICS); }

void ReadSCALE(GE* ge, CvtState* st, thing*, uint8_t*) {
  // Only 0 is replaced; 5000 stays 5000, and a negative scale is stored as it comes.
  const int32_t s = number(ge, st);
  // A scale of 0 is no scale chosen: the letters keep their size (a scale of one
  // ten-thousandth would leave the text unseen).
  word(st, TA_SCALE) = s == 0 ? 10000 : s;
}
void ReadSHEAR(GE* ge, CvtState* st, thing*, uint8_t*) { word(st, TA_SHEAR) = number(ge, st); }
void ReadANGLE(GE* ge, CvtState* st, thing*, uint8_t*) { word(st, TA_ANGLE) = number(ge, st); }

// Writes eight words in a row from TA_PARA0, so the paragraph words must stay adjacent in the
// attribute block. MARGINS and SHR_ANG rely on the same layout for four and two words.
void ReadPARA(GE* ge, CvtState* st, thing*, uint8_t*) { values(ge, st, &word(st, TA_PARA0), 8, true); }
// The second value of the group belongs to TA_VSPACE2 and the third to TA_VSPACE1, so the group
// cannot be read straight into the block.
void ReadV_SPACE(GE* ge, CvtState* st, thing*, uint8_t*) {
  int32_t v[3];
  values(ge, st, v, 3, true);
  word(st, TA_VSPACE0) = v[0];
  word(st, TA_VSPACE2) = v[1];
  word(st, TA_VSPACE1) = v[2];
}
void ReadL_SPACE(GE* ge, CvtState* st, thing*, uint8_t*) { word(st, TA_L_SPACE) = number(ge, st); }
void ReadLINE_SPACE(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  double points = cvtTokToFlt(st);
  if (points <= 0) points = 18;
  // Points become thousandths of an inch, rounded to nearest: 12 points give 166.67 + 0.5, cut to
  // 167, and the default 18 points give 250.
  const double space = 1000.0 * points / 72.0 + 0.5;
  // Converting a double beyond the 32-bit range is undefined in C++, so large values stop at the
  // largest integer first.
  const int32_t s = space < 2147483647.0 ? int32_t(space) : 2147483647;
  // One line spacing replaces all that V_SPACE and L_SPACE set before: two words take the spacing
  // and the other two are cleared.
  word(st, TA_L_SPACE) = word(st, TA_VSPACE2) = s;
  word(st, TA_VSPACE0) = word(st, TA_VSPACE1) = 0;
}
void ReadMARGINS(GE* ge, CvtState* st, thing*, uint8_t*) { values(ge, st, &word(st, TA_MARGIN0), 4); }
void ReadSHR_ANG(GE* ge, CvtState* st, thing*, uint8_t*) { values(ge, st, &word(st, TA_SHR_ANG0), 2); }
void ReadFLD_XYSCALE(GE* ge, CvtState* st, thing*, uint8_t*) {
  int32_t v[2];
  values(ge, st, v, 2);
  // Each direction is checked on its own: 0 and 5000 become 10000 and 5000.
  for (int32_t& s : v)
    if (s == 0 || s < -1073741822 || s > 1073741822) s = 10000;
  word(st, TA_FLD_XSCALE) = v[0];
  word(st, TA_FLD_YSCALE) = v[1];
}
void ReadSTYS(GE* ge, CvtState* st, thing*, uint8_t*) { taSet(st->curAttrs, TA_STYS, number(ge, st)); }
void ReadCBACK(GE* ge, CvtState* st, thing*, uint8_t*) {
  // The stored word is one more than the document's number: 4 is kept as 5 and -1 as 0. Adding as
  // unsigned lets the largest integer wrap instead of overflowing a signed one.
  taSet(st->curAttrs, TA_CBACK, int32_t(uint32_t(number(ge, st)) + 1u));
}

// A switch, a value word or a number; error 18 and 0 for anything else. A value
// word that is also a keyword is found as the keyword: it counts as its value.
int32_t textSetting(GE* ge, CvtState* st, const char* keywordWord = nullptr, int32_t keywordValue = 0) {
  const int kind = next(ge, st);
  if (kind == TK_SWITCH || kind == TK_VALUE) return st->tokIndex;
  if (kind == TK_NUMBER) return cvtTokToInt(st);
  // Callers without a keywordWord treat each keyword as an error.
  if (keywordWord && kind == TK_KEYWORD && st->tokIndex == cvtKeyword(keywordWord)) return keywordValue;
  mlInError(st, 18);
  // The caller stores this 0, so a bad value resets the setting; flag, by contrast, leaves its
  // word as it was.
  return 0;
}

void ReadUNDERLINE(GE* ge, CvtState* st, thing*, uint8_t*) {
  // The writer puts underline 3 out as its word THRU.
  const int32_t u = textSetting(ge, st, "THRU", 3);
  word(st, TA_UNDERLINE) = u;
  // Bit 4 switches TA_THRU on and never off: 5 stores underline 5 and sets TA_THRU, while the word
  // THRU gives 3, which lacks the bit.
  if (u & 4) word(st, TA_THRU) = 1;
}
void ReadHORIZONTAL_JUSTIFICATION(GE* ge, CvtState* st, thing*, uint8_t*) {
  word(st, TA_HOR_JUST) = textSetting(ge, st, "CENTER", 1);
}
void ReadVERTICAL_JUSTIFICATION(GE* ge, CvtState* st, thing*, uint8_t*) { word(st, TA_VER_JUST) = textSetting(ge, st); }

// XYOFFS and SUBSUP each use one of two values: here the first, there the second. Older documents
// have them as separate numbers, so the unused one must still be read.
void ReadXYOFFS(GE* ge, CvtState* st, thing*, uint8_t*) {
  if (st->fileInfo.version >= 320) {
    next(ge, st);
    word(st, TA_XYOFFS) = value(st, 0);
  } else {
    word(st, TA_XYOFFS) = number(ge, st);
    skip(ge, st, 1);
  }
}
void ReadSUBSUP(GE* ge, CvtState* st, thing*, uint8_t*) {
  if (st->fileInfo.version >= 320) {
    next(ge, st);
    word(st, TA_SUBSUP) = value(st, 1);
  } else {
    skip(ge, st, 1);
    word(st, TA_SUBSUP) = number(ge, st);
  }
}

// An arrow kind: a switch or a number; error 12 for anything else.
void arrowKind(GE* ge, CvtState* st, int w) {
  const int kind = next(ge, st);
  if (kind == TK_SWITCH) word(st, w) = st->tokIndex;
  else if (kind == TK_NUMBER) word(st, w) = cvtTokToInt(st);
  else mlInError(st, 12);
}
void ReadL_ARROW(GE* ge, CvtState* st, thing*, uint8_t*) { arrowKind(ge, st, TA_L_ARROW); }
void ReadR_ARROW(GE* ge, CvtState* st, thing*, uint8_t*) { arrowKind(ge, st, TA_R_ARROW); }

void ReadARROW(GE* ge, CvtState* st, thing*, uint8_t*) {
  if (next(ge, st) != TK_VALUE) {
    mlInError(st, 12);
    return;
  }
  int32_t& left = word(st, TA_L_ARROW);
  int32_t& right = word(st, TA_R_ARROW);
  // Taken before the switch, which overwrites both ends through the references. The arrow kind
  // already in use survives a change of side: left 2 and right 0 with case 0 become left 0 and
  // right 2; with neither set the kind is 1.
  const int32_t k = right ? right : left ? left : 1;
  // The index alone does not tell the tables apart: the word is compared itself.
  switch (kgWordIndex(KgWordTable{aro, 4}, st->scratch)) {
    case 0: left = 0, right = k; break;
    case 1: left = k, right = 0; break;
    case 3: left = right = k; break;
    default: left = right = 0; break;
  }
}

void ReadARROW_STYLE(GE* ge, CvtState* st, thing*, uint8_t*) {
  if (next(ge, st) != TK_VALUE) {
    mlInError(st, 12);
    return;
  }
  // Only an end that already has an arrow changes, so this statement has no effect before the
  // arrows are set. The index is raised by one because 0 means no arrow.
  for (int w : {TA_L_ARROW, TA_R_ARROW})
    if (word(st, w)) word(st, w) = st->tokIndex + 1;
}

void ReadMARKER(GE* ge, CvtState* st, thing*, uint8_t*) {
  const int kind = next(ge, st);
  if (kind == TK_NUMBER) {
    word(st, TA_MARKER) = cvtTokToInt(st);
  } else if (kind == TK_SWITCH && st->tokIndex == 0 && st->fileInfo.version < 300) {
    word(st, TA_L_ARROW) = word(st, TA_R_ARROW) = 0;
  } else if (kind == TK_SWITCH) {
    word(st, TA_MARKER) = st->tokIndex;
  } else {
    mlInError(st, 12);
  }
}

// One row for the start-up code below, which turns the keyword's text into its index in TokFuncs.
struct Handler {
  const char* keyword;
  TokFunc fn;
};

// A new attribute statement needs a row here to be reached; alternative spellings share one
// function. These handlers ignore their object and flags arguments, which lets the chart reader
// call them with null.
constexpr Handler kHandlers[] = {
    {"BACKFILL", ReadBACKFILL},
    {"LINEFILL", ReadLINEFILL},
    {"FILL_PAT", ReadFILL_PAT},
    {"LINE_PAT", ReadLINE_PAT},
    {"PATTERN", ReadPATTERN},
    {"LINE_PATTERN", ReadLINE_PATTERN},
    {"FOREGROUND_COLOR", ReadFOREGROUND_COLOR},
    {"FORE_COLOR", ReadFOREGROUND_COLOR},
    {"BACKGROUND_COLOR", ReadBACKGROUND_COLOR},
    {"BACK_COLOR", ReadBACKGROUND_COLOR},
    {"LINE_FOREGROUND_COLOR", ReadLINE_FOREGROUND_COLOR},
    {"LINE_FORE_COLOR", ReadLINE_FOREGROUND_COLOR},
    {"LINE_BACKGROUND_COLOR", ReadLINE_BACKGROUND_COLOR},
    {"LINE_BACK_COLOR", ReadLINE_BACKGROUND_COLOR},
    {"STYLE", ReadSTYLE},
    {"THICKNESS", ReadTHICKNESS},
    {"SHADOW", ReadSHADOW},
    {"SHADOWCOLOR", ReadSHADOWCOLOR},
    {"SHADOWSIZE", ReadSHADOWSIZE},
    {"SIZE", ReadSIZE},
    {"THRU", ReadTHRU},
    {"BOLD", ReadBOLD},
    {"ITALICS", ReadITALICS},
    {"SCALE", ReadSCALE},
    {"SHEAR", ReadSHEAR},
    {"ANGLE", ReadANGLE},
    {"PARA", ReadPARA},
    {"V_SPACE", ReadV_SPACE},
    {"L_SPACE", ReadL_SPACE},
    {"LINE_SPACE", ReadLINE_SPACE},
    {"MARGINS", ReadMARGINS},
    {"SHR_ANG", ReadSHR_ANG},
    {"FLD_XYSCALE", ReadFLD_XYSCALE},
    {"STYS", ReadSTYS},
    {"CBACK", ReadCBACK},
    {"UNDERLINE", ReadUNDERLINE},
    {"HORIZONTAL_JUSTIFICATION", ReadHORIZONTAL_JUSTIFICATION},
    {"HOR_JUST", ReadHORIZONTAL_JUSTIFICATION},
    {"VERTICAL_JUSTIFICATION", ReadVERTICAL_JUSTIFICATION},
    {"VER_JUST", ReadVERTICAL_JUSTIFICATION},
    {"XYOFFS", ReadXYOFFS},
    {"SUBSUP", ReadSUBSUP},
    {"L_ARROW", ReadL_ARROW},
    {"R_ARROW", ReadR_ARROW},
    {"ARROW", ReadARROW},
    {"ARROW_STYLE", ReadARROW_STYLE},
    {"ARTYP", ReadARROW_STYLE},
    {"MARKER", ReadMARKER},
};

}  // namespace

// Consumes no token. Its entry only marks the keyword as known and lets callers call it like the
// rest.
void ReadNULL(GE*, CvtState*, thing*, uint8_t*) {}

// i must not be negative; only the upper end is checked. A real is cut towards zero, 2.9 to 2, and
// the range test comes before the cast because an outsize real would make it undefined.
int32_t mlInValue(const CvtState* st, int i) {
  if (i >= st->tokValCount) return 0;
  const CvtTokVal& v = st->tokVals[i];
  if (v.type == TV_INT) return v.i;
  if (v.type == TV_REAL && v.d > -2147483648.0 && v.d < 2147483648.0) return int32_t(v.d);
  return 0;
}

// out must have room for n integers. Entries beyond n in a group are ignored and lacking ones
// become 0, whereas the older form consumes exactly n tokens.
void mlInValues(GE* ge, CvtState* st, int32_t* out, int n, bool alwaysGroup) {
  if (alwaysGroup || st->fileInfo.version >= 320) {
    mlInTok(ge, st, 0);
    for (int i = 0; i < n; i++) out[i] = mlInValue(st, i);
  } else {
    for (int i = 0; i < n; i++) {
      mlInTok(ge, st, 0);
      out[i] = cvtTokToInt(st);
    }
  }
}

void mlInPattern(GE* ge, CvtState* st, int percentWord, int patternWord) {
  const int kind = next(ge, st);
  int32_t percent, pattern;
  if (kind == TK_SWITCH) {
    percent = pattern = 0;
  } else if (kind == TK_NUMBER && st->fileInfo.version >= 300) {
    percent = cvtTokToInt(st);
    pattern = number(ge, st);
    skip(ge, st, 2);
  } else if (kind == TK_NUMBER) {
    // Before version 300 there is a single number, stored one higher, so 7 becomes 8; the unsigned
    // sum wraps at the top of the range.
    percent = int32_t(uint32_t(cvtTokToInt(st)) + 1u);
    pattern = 0;
  } else {
    // Both words stay as they were.
    mlInError(st, 10);
    return;
  }
  // Pattern 0 means that only a percentage was given, which all three forms can produce. If the
  // mapping changes the percentage, the new value goes with pattern 5; otherwise the pair stays as
  // read with pattern 0.
  if (pattern == 0) {
    const int mapped = CvtGetPercentFill(ge, percent);
    if (mapped != percent) {
      percent = mapped;
      pattern = 5;
    }
  }
  word(st, percentWord) = percent;
  word(st, patternWord) = pattern;
}

// Static storage starts as nulls before any start-up code runs, so a keyword without a handler
// stays null and callers must test for it.
TokFunc TokFuncs[kTokCount];

namespace {

// The table is filled once the keyword marks are known: a marked keyword reads
// nothing of its own.
const bool kTokFuncsReady = [] {
  // The order matters: ReadNULL goes in first so that a row of kHandlers can replace it for a
  // marked keyword. A row whose word is not in tok gives -1 and is passed over.
  for (int i = 0; i < kTokCount; i++)
    if (tokMarked(i)) TokFuncs[i] = ReadNULL;
  for (const Handler& h : kHandlers) {
    const int i = cvtKeyword(h.keyword);
    if (i >= 0) TokFuncs[i] = h.fn;
  }
  mlInSetObjectHandlers();
  return true;
}();

}  // namespace
