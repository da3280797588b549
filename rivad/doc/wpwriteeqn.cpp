// The writer of equation beads: size and spacing settings that differ from their
// defaults, the named equation styles, and one line per equation token, with runs
// of like characters merged into one quoted text.
#include <cstring>
#include <string>

#include "wpnames.h"
#include "wpwrite.h"

// Writes an equation bead as text through wpputs, and holds the tables that turn its numeric
// settings, template types and alignments into words. One settings table serves both
// wpEqnDefaultSettings, which stores the defaults, and wpWriteEquationBead, which writes a setting
// when it differs from its default, so both agree on what may be left out. The writer puts out
// settings, then styles, then the tokens that follow the bead in memory, then the changed flags.
// Each token's line is built in a string that must be flushed whenever wpWriteTextAtts is about to
// write to the same output.
const EqnSettingField kEqnSettingFields[11] = {
    {"fullSize", &EdEquationBead::fullSize, 12},
    {"subSize", &EdEquationBead::subSize, 8},
    {"subSubSize", &EdEquationBead::subSubSize, 6},
    {"symbolSize", &EdEquationBead::symbolSize, 24},
    {"subSymbolSize", &EdEquationBead::subSymbolSize, 18},
    {"lineSpace", &EdEquationBead::lineSpace, -150},
    {"matrixRowSpace", &EdEquationBead::matrixRowSpace, -150},
    {"matrixColSpace", &EdEquationBead::matrixColSpace, -100},
    {"superscriptHeight", &EdEquationBead::superscriptHeight, -40},
    {"subscriptDepth", &EdEquationBead::subscriptDepth, -20},
    {"limitHeight", &EdEquationBead::limitHeight, -20}};

namespace {

// In this and the following word tables the position is the subtype number, so inserting or
// reordering entries changes what existing tokens are written as. Subtype 3 here gives "brace".
constexpr const char* kFences[] = {"paren", "ltparen", "rtparen", "brace", "ltbrace", "rtbrace", "bracket",
    "ltbracket", "rtbracket", "vert", "ltvert", "rtvert", "dblvert", "dblltvert", "dblrtvert", "overbar",
    "dbloverbar", "underbar", "dblunderbar", "floor", "ltfloor", "rtfloor", "ceil", "ltceil", "rtceil",
    "ltltbracket", "rtrtbracket", "oppBracket", "parenBracket", "bracketParen"};
constexpr const char* kFractions[] = {"over", "divide", "slash", "by", "vertslash"};
constexpr const char* kRoots[] = {"sqrt", "nroot", "curvysqrt", "curvynroot", "curvyover"};
constexpr const char* kScripts[] = {"sub", "sup", "subsup", "ltsup", "ltsub", "ltsubsup", "up", "down", "updown"};
constexpr const char* kArrows[] = {"ltarrow", "ltarrowup", "ltarrowdn", "rtarrow", "rtarrowup", "rtarrowdn",
                                   "ltrtarrow", "ltrtarrowup", "ltrtarrowdn"};
// Large operators: subtype 7 × family + variant.
constexpr const char* kOperators[] = {
    "sum", "sumup", "sumdn", "sumupdn", "sumsup", "sumsub", "sumsubsup",
    "int", "intup", "intdn", "intupdn", "intsup", "intsub", "intsubsup",
    "tint", "tintup", "tintdn", "tintupdn", "tintsup", "tintsub", "tintsubsup",
    "thint", "thintup", "thintdn", "thintupdn", "thintsup", "thintsub", "thintsubsup",
    "oint", "ointup", "ointdn", "ointupdn", "ointsup", "ointsub", "ointsubsup",
    "prod", "produp", "proddn", "produpdn", "prodsup", "prodsub", "prodsubsup",
    "cup", "cupup", "cupdn", "cupupdn", "cupsup", "cupsub", "cupsubsup",
    "cap", "capup", "capdn", "capupdn", "capsup", "capsub", "capsubsup",
    "script", "scriptup", "scriptdn", "scriptupdn", "scriptsup", "scriptsub", "scriptsubsup"};

// The table's length is deduced from the array, so a word added at the end needs no bound changed.
// An index outside the table gives null, which the caller must test.
template <size_t N>
const char* pick(const char* const (&words)[N], int i) {
  return i >= 0 && size_t(i) < N ? words[i] : nullptr;
}

// The fields from the kind through the nudges, compared as values.
bool sameRun(const EqnToken& a, const EqnToken& b) {
  // The text itself is left out of the comparison, since differing characters are what a run
  // joins.
  return a.kind == b.kind && a.type == b.type && a.subtype == b.subtype &&
         a.aligns == b.aligns && a.style == b.style && a.attrs.color == b.attrs.color &&
         a.attrs.face == b.attrs.face && a.attrs.tag == b.attrs.tag && a.attrs.textFlags == b.attrs.textFlags &&
         a.attrs.size == b.attrs.size && a.attrs.position == b.attrs.position && a.attrFlags == b.attrFlags &&
         a.xnudge == b.xnudge && a.ynudge == b.ynudge;
}

// A text that fills all 16 bytes has no terminating zero, so the length is bounded here.
std::string tokenText(const EqnToken& t) {
  return std::string(t.text, strnlen(t.text, 16));
}

}  // namespace

void wpEqnDefaultSettings(EdEquationBead* bead) {
  for (const EqnSettingField& f : kEqnSettingFields) bead->*f.field = f.dflt;
}

// Returns null for a type without words, such as 3 or 10, and for a subtype beyond its table. Type
// 1 gets a word whatever its subtype. For operators, subtype 9 is 7 × 1 + 2, which gives "intdn".
const char* eqnTmplString(int type, int subtype) {
  switch (type) {
    case 1:
      if (subtype == 2 || subtype == 5 || subtype == 7 || subtype == 8 || subtype == 9) return "relSymbol";
      if (subtype >= 10 && subtype <= 12) return "greekSymbol";
      return "symbol";
    case 2: return pick(kFences, subtype);
    case 4: return pick(kFractions, subtype);
    case 5: return pick(kRoots, subtype);
    case 6: return pick(kScripts, subtype);
    case 7: return pick(kOperators, subtype);
    case 8: return pick(kArrows, subtype);
    case 9: return "matrix";
    case 11: return "eqn_break";
    default: return nullptr;
  }
}

// A value outside 0 to 5 is read as 0, giving leftAlign or topAlign, so the result is never null.
const char* eqnAlignString(int value, bool vertical) {
  static constexpr const char* h[] = {"leftAlign", "centerAlign", "rightAlign", "equalsAlign", "markerAlign",
                                      "decimalAlign"};
  static constexpr const char* v[] = {"topAlign", "centerAlign", "bottomAlign", "baselineAlign", "markerAlign",
                                      "decimalAlign"};
  if (value < 0 || value > 5) value = 0;
  return vertical ? v[value] : h[value];
}

// Merges the text of like character tokens from index i into text; the count of
// tokens taken.
int eqnMergeToks(const EqnToken* toks, int n, int i, std::string* text) {
  int k = i;
  text->clear();
  // Each token is compared with the first of the run, not with its neighbour. If the token at i is
  // not of kind 2, nothing is taken and the count is 0.
  while (k < n && toks[k].kind == 2 && sameRun(toks[i], toks[k])) {
    std::string t = tokenText(toks[k]);
    // Keeps the merged text to 79 characters without splitting a token: 70 characters plus 9 are
    // joined, 70 plus 10 are not, and the rest starts a new line. The first token always fits,
    // having at most 16.
    if (text->size() >= 78 || text->size() + t.size() > 79) break;
    *text += t;
    ++k;
  }
  return k - i;
}

void wpWriteEquationBead(WPX* wp, WpOutput* out, const EdEquationBead* bead) {
  std::string s;
  for (const EqnSettingField& f : kEqnSettingFields)
    if (bead->*f.field != f.dflt) s += std::string(f.name) + ":" + std::to_string(bead->*f.field) + " ";
  wpputs(wp, out, s.data(), s.size());
  const char* math = EqnHashName(wp, "Math");
  const char* other = EqnHashName(wp, "Other");
  for (const EqnStyle& slot : bead->styles) {
    // Names are compared by address, so a slot is skipped only if it holds the very pointer
    // EqnHashName returned.
    if (!slot.name || slot.name == math || slot.name == other) continue;
    s = "<style ";
    wpAppendEscaped(s, slot.name);
    wpputs(wp, out, s.data(), s.size());
    wpWriteTextAtts(wp, out, slot.attrFlags, &slot.attrs);
    wpputs(wp, out, ">\n");
  }
  // The tokens lie directly behind the bead structure, numToks of them in one block.
  const EqnToken* toks = reinterpret_cast<const EqnToken*>(bead + 1);
  for (int i = 0; i < bead->numToks; ++i) {
    const EqnToken& t = toks[i];
    s = "<";
    if (t.kind == 0) {
      s += "eqn_begin ";
      // In a begin token the type, subtype and aligns fields carry alignments rather than a
      // template; 0 is the default and is not written.
      if (t.type) s += std::string("pileAlign:") + eqnAlignString(t.type, false) + " ";
      if (t.subtype) s += std::string("matrixRowAlign:") + eqnAlignString(t.subtype, true) + " ";
      if (t.aligns) s += std::string("matrixColAlign:") + eqnAlignString(int(t.aligns), false) + " ";
    } else if (t.kind == 1) {
      s += "eqn_end";
    } else if (t.kind == 2) {
      s += "tmpl ";
      // Only Math goes unmentioned here; a token in the Other style is written with its name.
      if (t.style && t.style != math) {
        wpAppendEscaped(s, t.style);
        s += ' ';
      }
      const char* word = eqnTmplString(t.type, t.subtype);
      // Without a word a message goes to standard output, and the token's line is still written
      // with its remaining parts.
      if (word) s += std::string(word) + " ";
      else printf(t.type == 3 || t.type == 10 || t.type < 1 || t.type > 11 ? "bad type\n"
                                                                                             : "bad subtype\n");
      if (t.type == 9) {
        s += "matrixRows:" + std::to_string(uint8_t(t.text[0])) + " matrixCols:" + std::to_string(uint8_t(t.text[1])) + " ";
        // For a matrix, aligns packs three bytes, lowest first: 0x030201 gives centerAlign for
        // rows, rightAlign for columns and both equal-size flags.
        int rowAlign = t.aligns & 0xFF, colAlign = (t.aligns >> 8) & 0xFF, flags = (t.aligns >> 16) & 0xFF;
        if (rowAlign) s += std::string("matrixRowAlign:") + eqnAlignString(rowAlign, true) + " ";
        if (colAlign) s += std::string("matrixColAlign:") + eqnAlignString(colAlign, false) + " ";
        if (flags & 1) s += "equalRowHeights ";
        if (flags & 2) s += "equalColWidths ";
      } else if (t.type == 1 && t.subtype == 4) {
        // A space: its amount is stored most significant byte first.
        const auto* u = reinterpret_cast<const uint8_t*>(t.text);
        // The bytes 00 00 01 2C give space:300, and FF FF FF FE give space:-2 through the signed
        // cast below. Zero means an alignment marker instead of a space.
        uint32_t amount = uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
        s += amount ? "space:" + std::to_string(int32_t(amount)) + " " : std::string("alignMarker ");
      } else if (t.type == 1 && uint8_t(t.text[0]) >= 32 && uint8_t(t.text[0]) < 127) {
        std::string text;
        int taken = eqnMergeToks(toks, bead->numToks, i, &text);
        // Escaping comes after merging, so the length limit counts the characters before they are
        // escaped.
        wpAppendEscaped(s, text.c_str());
        s += ' ';
        // The loop adds the last step itself. The reference t still names the run's first token,
        // whose attributes and nudges below stand for the whole run because sameRun required them
        // equal.
        i += taken - 1;
      } else if (t.type == 1) {
        s += "char:" + std::to_string(uint8_t(t.text[0])) + " ";
      }
      // What is gathered so far must go out before wpWriteTextAtts writes to the output, or the
      // attributes would precede the word. Clearing the string keeps it from being written again
      // at the end of the line.
      wpputs(wp, out, s.data(), s.size());
      s.clear();
      wpWriteTextAtts(wp, out, t.attrFlags, &t.attrs);
      if (t.xnudge) s += "xnudge:" + std::to_string(t.xnudge) + " ";
      if (t.ynudge) s += "ynudge:" + std::to_string(t.ynudge) + " ";
    } else {
      // The line is still closed for such a token, so an empty pair of angle brackets is written
      // in its place.
      printf("unknown equation token type\n");
    }
    s += ">\n";
    wpputs(wp, out, s.data(), s.size());
  }
  wpWriteChangedFlags(wp, out, bead);
}
