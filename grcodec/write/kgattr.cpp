// The attribute statements of the graphics text document: only what differs from
// the remembered attributes is written, and the memory follows what was written.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "cvtstream.h"
#include "kgwrite.h"

namespace {

// A literal zero in a statement's values, not an attribute word.
constexpr int kZero = -1;

enum class Shape {
  Number,    // one integer, sharing its line
  Word,      // one value word, sharing its line
  Values,    // <...>, sharing its line
  OwnLine,   // <...> or one integer, on a line of its own
};

struct Statement {
  const char* name;       // the object's keyword
  const char* childName;  // the child's keyword, or null
  Shape shape;
  int words[8];
  int count;
  const KgWordTable* table;
  bool negativeAsZero;
  bool grouped;  // written as <...>
  // The revision-4.00 form: the statement's keyword there (null: not in that form),
  // and the written value of a word remembered as it stands (null: the same).
  const char* name400 = nullptr;
  int32_t (*written400)(int32_t) = nullptr;
};

// Line spacing is kept in mils and written in points by the revision-4.00 form.
int32_t milsToPoints(int32_t mils) { return int32_t(int64_t(mils) * 72 / 1000); }

const KgWordTable kUnd{und, 4}, kTst{tst, 2}, kJst{jst, 4}, kVjst{vjst, 4};

// Statements in the order they are written, each with the words it writes.
const Statement kStys{"STYS", nullptr, Shape::OwnLine, {TA_STYS}, 1, nullptr, false, false, "STYS"};
const Statement kGraphicStatements[] = {
    {"BACKFILL", "CBACKFILL", Shape::OwnLine, {TA_FILL_FG, TA_FILL_BG, TA_FILL_TYPE, TA_FILL_PAT, kZero, kZero, kZero}, 7, nullptr, false, true, "BACKFILL"},
    {"LINEFILL", "CLINEFILL", Shape::OwnLine, {TA_LINE_FG, TA_LINE_BG, TA_LINE_TYPE, TA_LINE_PAT, kZero, kZero, kZero}, 7, nullptr, false, true, "LINEFILL"},
    {"SHADOW", "CSHADOW", Shape::OwnLine, {TA_SHADOW_COLOR, TA_SHADOW_TYPE, TA_SHADOW_X, TA_SHADOW_Y}, 4, nullptr, false, true, "SHADOW"},
    {"THICKNESS", "CTHICKNESS", Shape::Number, {TA_THICKNESS}, 1, nullptr, true, false, "THICKNESS"},
    {"STYLE", "CSTYLE", Shape::Number, {TA_STYLE}, 1, nullptr, false, false, "STYLE"},
};
const Statement kLineEnds[] = {
    {"L_ARROW", nullptr, Shape::Number, {TA_L_ARROW}, 1, nullptr, false, false, "L_ARROW"},
    {"R_ARROW", nullptr, Shape::Number, {TA_R_ARROW}, 1, nullptr, false, false, "R_ARROW"},
    {"MARKER", nullptr, Shape::Number, {TA_MARKER}, 1, nullptr, false, false, "MARKER"},
};
const Statement kTextStatements[] = {
    {"PARA", "CPARA", Shape::OwnLine, {TA_PARA0, TA_PARA0 + 1, TA_PARA0 + 2, TA_PARA0 + 3, TA_PARA0 + 4, TA_PARA0 + 5, TA_PARA0 + 6, TA_PARA0 + 7}, 8, nullptr, false, true},
    {"V_SPACE", "CV_SPACE", Shape::OwnLine, {TA_VSPACE0, TA_VSPACE2, TA_VSPACE1}, 3, nullptr, false, true},
    {"FONT", "CFONT", Shape::Number, {TA_FONT}, 1, nullptr, false, false, "FONT"},
    {"SIZE", "CSIZE", Shape::Number, {TA_SIZE}, 1, nullptr, false, false, "SIZE"},
    {"UNDERLINE", "CUNDERLINE", Shape::Word, {TA_UNDERLINE}, 1, &kUnd, false, false, "UNDERLINE"},
    {"THRU", "CTHRU", Shape::Word, {TA_THRU}, 1, &kTst, false, false, "THRU"},
    {"BOLD", "CBOLD", Shape::Word, {TA_BOLD}, 1, &kTst, false, false, "BOLD"},
    {"ITALICS", "CITALICS", Shape::Word, {TA_ITALICS}, 1, &kTst, false, false, "ITALICS"},
    {"XYOFFS", "CXYOFFS", Shape::Values, {TA_XYOFFS, kZero}, 2, nullptr, false, true},
    {"SUBSUP", "CSUBSUP", Shape::Values, {kZero, TA_SUBSUP}, 2, nullptr, false, true},
    {"HOR_JUST", "CHOR_JUST", Shape::Word, {TA_HOR_JUST}, 1, &kJst, false, false, "HOR_JUST"},
    {"VER_JUST", "CVER_JUST", Shape::Word, {TA_VER_JUST}, 1, &kVjst, false, false, "VER_JUST"},
    {"L_SPACE", "CL_SPACE", Shape::Number, {TA_L_SPACE}, 1, nullptr, false, false, "LINE_SPACE", milsToPoints},
    {"MARGINS", "CMARGINS", Shape::Values, {TA_MARGIN0, TA_MARGIN0 + 1, TA_MARGIN0 + 2, TA_MARGIN0 + 3}, 4, nullptr, false, true, "MARGINS"},
    {"SCALE", "CSCALE", Shape::Number, {TA_SCALE}, 1, nullptr, false, false, "SCALE"},
    {"SHEAR", "CSHEAR", Shape::Number, {TA_SHEAR}, 1, nullptr, false, false, "SHEAR"},
    {"ANGLE", "CANGLE", Shape::Number, {TA_ANGLE}, 1, nullptr, false, false, "ANGLE"},
    {"FLD_XYSCALE", "CFLD_XYSCALE", Shape::Values, {TA_FLD_XSCALE, TA_FLD_YSCALE}, 2, nullptr, false, true, "FLD_XYSCALE"},
    {"SHR_ANG", "CSHR_ANG", Shape::Values, {TA_SHR_ANG0, TA_SHR_ANG1}, 2, nullptr, false, true, "SHR_ANG"},
};

int32_t valueOf(const Statement& s, const ThingAttr* a, int word) {
  const int32_t v = a->w[word];
  return s.negativeAsZero && v < 0 ? 0 : v;
}

bool differs(const Statement& s, const ThingAttr* a, const ThingAttr* remembered) {
  for (int i = 0; i < s.count; i++) {
    const int word = s.words[i];
    // The raw value: a negative thickness, remembered as 0, is written each time.
    if (word != kZero && a->w[word] != remembered->w[word]) return true;
  }
  return false;
}

void writeStatement(GE* ge, CvtState* st, const Statement& s, const char* name, const ThingAttr* a) {
  std::string text = name;
  text += ' ';
  if (s.grouped) text += '<';
  for (int i = 0; i < s.count; i++) {
    const int word = s.words[i];
    const int32_t v = word == kZero ? 0 : valueOf(s, a, word);
    if (i) text += ' ';
    // A value outside its word table is kept as its number.
    const char* w = s.table ? kgWord(*s.table, v) : nullptr;
    const int32_t shown = s.written400 && cvtTest(st, kRev400Form) ? s.written400(v) : v;
    text += w ? std::string(w) : std::to_string(shown);
    if (word != kZero) st->curAttrs.w[word] = v;
  }
  if (s.grouped) text += '>';
  if (s.shape == Shape::OwnLine) {
    kgOwnLine(ge, st, text);
    return;
  }
  cvt_attr_indent(ge, st);
  kgPut(ge, st, text);
  st->column += int(text.size());
  mlOutNewline(ge, st);
}

void writeChanged(GE* ge, CvtState* st, const ThingAttr* a, const Statement& s, bool child) {
  const char* name = cvtTest(st, kRev400Form) ? s.name400 : child ? s.childName : s.name;
  if (name && differs(s, a, &st->curAttrs)) writeStatement(ge, st, s, name, a);
}

template <size_t N>
void writeChanged(GE* ge, CvtState* st, const ThingAttr* a, const Statement (&list)[N], bool child) {
  for (const Statement& s : list) writeChanged(ge, st, a, s, child);
}

bool wordsDiffer(const ThingAttr* a, const ThingAttr* b, std::initializer_list<int> words) {
  for (int w : words)
    if (a->w[w] != b->w[w]) return true;
  return false;
}

}  // namespace

int cvt_need_fill_attrs(const ThingAttr* a, const ThingAttr* r) {
  return wordsDiffer(a, r, {TA_FILL_FG, TA_FILL_BG, TA_FILL_PAT, TA_FILL_TYPE});
}
int cvt_need_line_attrs(const ThingAttr* a, const ThingAttr* r) {
  return wordsDiffer(a, r, {TA_LINE_FG, TA_LINE_BG, TA_LINE_PAT, TA_LINE_TYPE});
}
int cvt_need_shad_attrs(const ThingAttr* a, const ThingAttr* r) {
  return wordsDiffer(a, r, {TA_SHADOW_COLOR, TA_SHADOW_TYPE, TA_SHADOW_X, TA_SHADOW_Y});
}
int cvt_need_para_attrs(const ThingAttr* a, const ThingAttr* r) {
  for (int i = 0; i < 8; i++)
    if (a->w[TA_PARA0 + i] != r->w[TA_PARA0 + i]) return 1;
  return 0;
}
int cvt_need_spacing_attrs(const ThingAttr* a, const ThingAttr* r) {
  return wordsDiffer(a, r, {TA_VSPACE0, TA_VSPACE2, TA_VSPACE1});
}

void mlOutAttrs(GE* ge, CvtState* st, const ThingAttr* a, int cmap) {
  if (kgForm21(st)) {
    mlOutAttrs21(ge, st, a);
    return;
  }
  writeChanged(ge, st, a, kStys, false);
  if (cmap != 0) {
    mlOutIndent(ge, st);
    cprintf(ge, st, "COLORMAP %d\n", cmap);
    st->column = 0;
  }
  writeChanged(ge, st, a, kGraphicStatements, false);
  writeChanged(ge, st, a, kLineEnds, false);
  writeChanged(ge, st, a, kTextStatements, false);
  mlOutEndLine(ge, st);
}

void mlOutCAttrs(GE* ge, CvtState* st, const ThingAttr* a, int textAttrs) {
  writeChanged(ge, st, a, kGraphicStatements, true);
  if (textAttrs) writeChanged(ge, st, a, kTextStatements, true);
  mlOutEndLine(ge, st);
}
