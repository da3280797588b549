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

// writeStatement tells only OwnLine from the rest; the three others take the same path, and the
// brackets come from the statement's grouped field.
enum class Shape {
  Number,    // one integer, sharing its line
  Word,      // one value word, sharing its line
  Values,    // <...>, sharing its line
  OwnLine,   // <...> or one integer, on a line of its own
};

// One row of the tables below. The first count entries of words are indexes into ThingAttr::w or
// kZero, and their order is the order of the values in the text. A table, where given, turns the
// value into a word.
struct Statement {
  const char* name;       // the object's keyword
  const char* childName;  // the child's keyword, or null
  Shape shape;
  int words[8];
  int count;
  const KgWordTable* table;
  bool negativeAsZero;
  bool grouped;  // written as <...>
};

const KgWordTable kUnd{und, 4}, kTst{tst, 2}, kJst{jst, 4}, kVjst{vjst, 4};

// Statements in the order they are written, each with the words it writes.
const Statement kStys{"STYS", nullptr, Shape::OwnLine, {TA_STYS}, 1, nullptr, false, false};
// The three zeros at the end of BACKFILL and LINEFILL are written but never compared: foreground
// 1, background 2, type 3 and pattern 4 give "BACKFILL <1 2 3 4 0 0 0>".
const Statement kGraphicStatements[] = {
    {"BACKFILL", "CBACKFILL", Shape::OwnLine, {TA_FILL_FG, TA_FILL_BG, TA_FILL_TYPE, TA_FILL_PAT, kZero, kZero, kZero}, 7, nullptr, false, true},
    {"LINEFILL", "CLINEFILL", Shape::OwnLine, {TA_LINE_FG, TA_LINE_BG, TA_LINE_TYPE, TA_LINE_PAT, kZero, kZero, kZero}, 7, nullptr, false, true},
    {"SHADOW", "CSHADOW", Shape::OwnLine, {TA_SHADOW_COLOR, TA_SHADOW_TYPE, TA_SHADOW_X, TA_SHADOW_Y}, 4, nullptr, false, true},
    {"THICKNESS", "CTHICKNESS", Shape::Number, {TA_THICKNESS}, 1, nullptr, true, false},
    {"STYLE", "CSTYLE", Shape::Number, {TA_STYLE}, 1, nullptr, false, false},
};
// These have no child keyword, so they must not be written with child set: writeStatement would
// build a string from a null name. mlOutCAttrs leaves the list out.
const Statement kLineEnds[] = {
    {"L_ARROW", nullptr, Shape::Number, {TA_L_ARROW}, 1, nullptr, false, false},
    {"R_ARROW", nullptr, Shape::Number, {TA_R_ARROW}, 1, nullptr, false, false},
    {"MARKER", nullptr, Shape::Number, {TA_MARKER}, 1, nullptr, false, false},
};
// V_SPACE takes its words in the order 0, 2, 1, so its values cannot be matched to the attribute
// words by counting along.
const Statement kTextStatements[] = {
    {"PARA", "CPARA", Shape::OwnLine, {TA_PARA0, TA_PARA0 + 1, TA_PARA0 + 2, TA_PARA0 + 3, TA_PARA0 + 4, TA_PARA0 + 5, TA_PARA0 + 6, TA_PARA0 + 7}, 8, nullptr, false, true},
    {"V_SPACE", "CV_SPACE", Shape::OwnLine, {TA_VSPACE0, TA_VSPACE2, TA_VSPACE1}, 3, nullptr, false, true},
    {"FONT", "CFONT", Shape::Number, {TA_FONT}, 1, nullptr, false, false},
    {"SIZE", "CSIZE", Shape::Number, {TA_SIZE}, 1, nullptr, false, false},
    {"UNDERLINE", "CUNDERLINE", Shape::Word, {TA_UNDERLINE}, 1, &kUnd, false, false},
    {"THRU", "CTHRU", Shape::Word, {TA_THRU}, 1, &kTst, false, false},
    {"BOLD", "CBOLD", Shape::Word, {TA_BOLD}, 1, &kTst, false, false},
    {"ITALICS", "CITALICS", Shape::Word, {TA_ITALICS}, 1, &kTst, false, false},
    {"XYOFFS", "CXYOFFS", Shape::Values, {TA_XYOFFS, kZero}, 2, nullptr, false, true},
    {"SUBSUP", "CSUBSUP", Shape::Values, {kZero, TA_SUBSUP}, 2, nullptr, false, true},
    {"HOR_JUST", "CHOR_JUST", Shape::Word, {TA_HOR_JUST}, 1, &kJst, false, false},
    {"VER_JUST", "CVER_JUST", Shape::Word, {TA_VER_JUST}, 1, &kVjst, false, false},
    {"L_SPACE", "CL_SPACE", Shape::Number, {TA_L_SPACE}, 1, nullptr, false, false},
    {"MARGINS", "CMARGINS", Shape::Values, {TA_MARGIN0, TA_MARGIN0 + 1, TA_MARGIN0 + 2, TA_MARGIN0 + 3}, 4, nullptr, false, true},
    {"SCALE", "CSCALE", Shape::Number, {TA_SCALE}, 1, nullptr, false, false},
    {"SHEAR", "CSHEAR", Shape::Number, {TA_SHEAR}, 1, nullptr, false, false},
    {"ANGLE", "CANGLE", Shape::Number, {TA_ANGLE}, 1, nullptr, false, false},
    {"FLD_XYSCALE", "CFLD_XYSCALE", Shape::Values, {TA_FLD_XSCALE, TA_FLD_YSCALE}, 2, nullptr, false, true},
    {"SHR_ANG", "CSHR_ANG", Shape::Values, {TA_SHR_ANG0, TA_SHR_ANG1}, 2, nullptr, false, true},
};

// Of the statements here only THICKNESS sets negativeAsZero; a thickness of -3 is written as 0.
int32_t valueOf(const Statement& s, const ThingAttr* a, int word) {
  const int32_t v = a->w[word];
  return s.negativeAsZero && v < 0 ? 0 : v;
}

// One differing word is enough to have the whole statement written, since a statement has no way
// to give part of its values.
bool differs(const Statement& s, const ThingAttr* a, const ThingAttr* remembered) {
  for (int i = 0; i < s.count; i++) {
    const int word = s.words[i];
    // The raw value: a negative thickness, remembered as 0, is written each time.
    if (word != kZero && a->w[word] != remembered->w[word]) return true;
  }
  return false;
}

// Builds the text first and then places it by shape. The memory takes the value as written, after
// valueOf, so it holds what a reader of the text would have at this point.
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
    text += w ? std::string(w) : std::to_string(v);
    if (word != kZero) st->curAttrs.w[word] = v;
  }
  if (s.grouped) text += '>';
  if (s.shape == Shape::OwnLine) {
    // The line is ended here, so the column goes back to 0 for whatever comes next.
    mlOutIndent(ge, st);
    cprintf(ge, st, "%s\n", text.c_str());
    st->column = 0;
    return;
  }
  cvt_attr_indent(ge, st);
  cprintf(ge, st, "%s", text.c_str());
  // The column is moved on before mlOutNewline is called, so that call sees where the statement
  // ended.
  st->column += int(text.size());
  mlOutNewline(ge, st);
}

// The comparison is with the state's memory, which parent and child statements share. A child's
// values therefore overwrite the parent's unless the caller saves them, as childObject does.
void writeChanged(GE* ge, CvtState* st, const ThingAttr* a, const Statement& s, bool child) {
  if (differs(s, a, &st->curAttrs)) writeStatement(ge, st, s, child ? s.childName : s.name, a);
}

template <size_t N>
void writeChanged(GE* ge, CvtState* st, const ThingAttr* a, const Statement (&list)[N], bool child) {
  // The table's order is the order in the text. The array is taken by reference so that its length
  // comes from its type.
  for (const Statement& s : list) writeChanged(ge, st, a, s, child);
}

bool wordsDiffer(const ThingAttr* a, const ThingAttr* b, std::initializer_list<int> words) {
  for (int w : words)
    if (a->w[w] != b->w[w]) return true;
  return false;
}

}  // namespace

// This and the tests that follow compare two attribute sets and change nothing, neither output nor
// memory. A result of 1 means that at least one word of the group differs.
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
  // The eight paragraph words lie one after another from TA_PARA0, as the PARA statement also
  // assumes.
  for (int i = 0; i < 8; i++)
    if (a->w[TA_PARA0 + i] != r->w[TA_PARA0 + i]) return 1;
  return 0;
}
int cvt_need_spacing_attrs(const ThingAttr* a, const ThingAttr* r) {
  return wordsDiffer(a, r, {TA_VSPACE0, TA_VSPACE2, TA_VSPACE1});
}

void mlOutAttrs(GE* ge, CvtState* st, const ThingAttr* a, int cmap) {
  // The other form is handed over whole: nothing below runs for it, and the map number is not
  // passed on.
  if (cvtTest(st, kRev21Form)) {
    mlOutAttrs21(ge, st, a);
    return;
  }
  writeChanged(ge, st, a, kStys, false);
  // The map number is not remembered, so each call with a non-zero number writes the line. It
  // comes before the graphic statements and takes a line of its own.
  if (cmap != 0) {
    mlOutIndent(ge, st);
    cprintf(ge, st, "COLORMAP %d\n", cmap);
    st->column = 0;
  }
  writeChanged(ge, st, a, kGraphicStatements, false);
  writeChanged(ge, st, a, kLineEnds, false);
  writeChanged(ge, st, a, kTextStatements, false);
  // Statements that share a line may have left it open, so it is ended before the caller goes on.
  mlOutEndLine(ge, st);
}

void mlOutCAttrs(GE* ge, CvtState* st, const ThingAttr* a, int textAttrs) {
  // A child has no STYS, COLORMAP or line end statements. Its text statements are written only on
  // request; childObject asks for them for a text box and not for a rectangle.
  writeChanged(ge, st, a, kGraphicStatements, true);
  if (textAttrs) writeChanged(ge, st, a, kTextStatements, true);
  mlOutEndLine(ge, st);
}
