// The equation model. The token array is what a bead stores; the tree is built
// from it on demand, kept in the bead until the bead's number changes, and every
// structural question (which line holds a token, where a template ends) is asked of
// the tree. An array that breaks the grammar (a damaged file) gets no tree at all,
// so that nothing reads beyond its tokens.
#include "eqne.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "fmrefs.h"
#include "wpbead.h"
#include "wpnames.h"

namespace {

// Deeper nesting than this is taken for damage: no editor makes it, and the tree
// and the layout walk the nesting recursively.
constexpr int kMaxDepth = 200;

// Gives the number of sub-equations that must follow the template token. A count changed here
// needs the same change in Builder::entry, which picks the slots by cases of its own.
int slotCount(const EqnToken& t) {
  if (t.kind != EQN_TMPL) return 0;
  const int s = int(t.subtype);
  switch (t.type) {
    case EQN_FENCE: return 1;
    case EQN_FRACTION: return 2;
    case EQN_ROOT: return s == 1 || s == 3 || s == 4 ? 2 : 1;
    case EQN_SCRIPT: return s == 2 || s == 5 || s == 8 ? 2 : 1;
    case EQN_LARGEOP: {
      const int form = s % 7;
      return form == 0 ? 1 : form == 3 || form == 6 ? 3 : 2;
    }
    case EQN_ARROW: return 1;
    case EQN_MATRIX: return uint8_t(t.text[0]) * uint8_t(t.text[1]);
    default: return 0;
  }
}

// The index after the sub-equation starting at i, -1 when it breaks the grammar.
int checkSub(const EqnToken* t, int n, int i, int depth) {
  if (depth > kMaxDepth || i >= n || t[i].kind != EQN_BEGIN) return -1;
  ++i;
  for (;;) {
    if (i >= n) return -1;
    if (t[i].kind == EQN_END) return i + 1;
    if (t[i].kind != EQN_TMPL) return -1;
    const int slots = slotCount(t[i]);
    ++i;
    // A sub-equation takes at least its begin and its end, so a count above half the remaining
    // tokens cannot be met: a matrix of 255 by 255 with 100 tokens left is refused here, without a
    // walk through its slots.
    if (slots > (n - i) / 2) return -1;
    for (int s = 0; s < slots; ++s)
      if ((i = checkSub(t, n, i, depth + 1)) < 0) return -1;
  }
}

bool isOrdinaryLetterTok(WPX* wp, const EqnToken& t) {
  return t.kind == EQN_TMPL && t.type == EQN_SYMBOL && t.subtype == EQN_SYM_ORDINARY && eqnIsMathStyle(wp, t.style) &&
         t.attrFlags == 0 && std::isalpha(static_cast<unsigned char>(t.text[0]));
}

// One tree construction: the bounds of the array and the letters still to be
// treated as part of a recognised function name.
struct Builder {
  WPX* wp;
  EqnToken* end;
  const char* math;
  int nameLeft = 0;

  EqnLine* pile(EqnToken* first, int count);
  int entry(EqnToken* tok, EqnTemplate* e);
};

// Sets no field itself: the empty line, with no entries and no next line, depends on FmAlloc
// handing out zeroed memory.
EqnLine* newLine(WPX* wp) {
  auto* l = static_cast<EqnLine*>(FmAlloc(wp, sizeof(EqnLine)));
  return l;
}

EqnTemplate* appendEntry(WPX* wp, EqnLine* l) {
  // The array may move when it grows, so a pointer to an entry does not outlast the next append to
  // the same line.
  l->templates = static_cast<EqnTemplate*>(FmResize(wp, l->templates, size_t(l->numTemplates + 1) * sizeof(EqnTemplate)));
  EqnTemplate* e = &l->templates[l->numTemplates++];
  std::memset(static_cast<void*>(e), 0, sizeof *e);
  return e;
}

// Turns the tokens of one sub-equation into a chain of lines. Begin, end and break become entries
// of type 0, so a line has a marker at each end: begin, x, break, y, end gives two lines of three
// entries.
EqnLine* Builder::pile(EqnToken* first, int count) {
  if (count < 0) count = eqnNumToks(wp, first, end);
  EqnLine* head = newLine(wp);
  head->pileAlign = int32_t(first->type);
  EqnLine* line = head;
  int used = 0;
  while (used < count && first + used < end) {
    EqnTemplate* e = appendEntry(wp, line);
    used += entry(first + used, e);
    if (e->type == EQN_BREAK) {
      e->type = 0;
      // Subtype 1 on a closing marker tells that the line has nothing between its markers; the
      // last line is treated the same way after the loop.
      e->subtype = line->numTemplates > 2 ? 0 : 1;
      EqnLine* next = newLine(wp);
      next->pileAlign = head->pileAlign;
      next->prev = line;
      line->next = next;
      line = next;
      EqnTemplate* m = appendEntry(wp, line);
      // A later line has no begin token, so its first marker borrows the token after the break.
      // That token's own entry comes next with the same firstTok, and eqnEntryOfTok, which takes
      // the last match, finds that one instead of the marker.
      m->firstTok = first + used;
      m->style = math;
    }
  }
  if (line->numTemplates < 3 && line->numTemplates > 0) line->templates[line->numTemplates - 1].subtype = 1;
  return head;
}

int Builder::entry(EqnToken* tok, EqnTemplate* e) {
  e->firstTok = tok;
  e->style = tok->style ? tok->style : math;
  if (tok->kind != EQN_TMPL) return 1;
  e->type = int32_t(tok->type);
  e->subtype = int32_t(tok->subtype);
  e->attrs = tok->attrs;
  e->attrFlags = tok->attrFlags;
  e->xnudge = tok->xnudge;
  e->ynudge = tok->ynudge;
  EqnToken* next = tok + 1;
  // Builds the next sub-equation and moves past it; without a begin token there it gives null and
  // uses up nothing. The calls must follow the token order, which is not the order of the slot
  // letters: a root's first sub-equation goes to slotB.
  auto slot = [&]() -> EqnLine* {
    if (next >= end || next->kind != EQN_BEGIN) return nullptr;
    const int n = eqnNumToks(wp, next, end);
    EqnLine* p = pile(next, n);
    next += n;
    return p;
  };
  const int s = e->subtype;
  switch (e->type) {
    case EQN_SYMBOL:
      if (s == EQN_SYM_ORDINARY) {
        // For the tokens s, i, n the first gives 3; all three lose their italics and the third, at
        // which the count reaches 0, becomes the word entry. Asking only at a count of 0 keeps a
        // name from being searched for inside another. Only the entries change; the tokens stay as
        // stored.
        if (nameLeft == 0) nameLeft = eqnIsFunctionName(wp, tok, end);
        if (nameLeft > 0) {
          e->attrs.textFlags &= uint16_t(~WP_TF_ITALIC);
          e->attrFlags |= WP_TM_ITALIC;
          if (--nameLeft == 0) e->subtype = EQN_SYM_WORD;
        }
        std::memcpy(e->text, tok->text, sizeof e->text - 1);
      } else if (s == EQN_SYM_SPACE) {
        std::memcpy(e->text, tok->text, 4);
      } else {
        e->text[0] = tok->text[0];
      }
      break;
    case EQN_FENCE: e->slotA = slot(); break;
    case EQN_FRACTION: e->slotA = slot(); e->slotB = slot(); break;
    case EQN_ROOT:
      e->slotB = slot();
      if (s == 1 || s == 3) e->slotA = slot();
      else if (s == 4) e->slotC = slot();
      break;
    case EQN_SCRIPT:
      if (s == 0 || s == 4 || s == 7) e->slotA = slot();
      else if (s == 1 || s == 3 || s == 6) e->slotB = slot();
      else { e->slotB = slot(); e->slotA = slot(); }
      break;
    case EQN_LARGEOP: {
      const int form = s % 7;
      e->slotA = slot();
      if (form == 1 || form == 3 || form == 4 || form == 6) e->slotB = slot();
      if (form == 2 || form == 3 || form == 5 || form == 6) e->slotC = slot();
      break;
    }
    case EQN_ARROW:
      if (s == 1 || s == 4 || s == 7) e->slotA = slot();
      else if (s == 2 || s == 5 || s == 8) e->slotB = slot();
      break;
    case EQN_MATRIX: {
      // Bits 0 to 3 hold the row alignment, 8 to 11 the column alignment and 16 to 23 the flags:
      // 0x010203 gives row 3, column 2 and flags 1.
      e->rowAlign = uint8_t(tok->aligns & 0xF);
      e->colAlign = uint8_t((tok->aligns >> 8) & 0xF);
      const unsigned flags = (tok->aligns >> 16) & 0xFF;
      e->equalRows = flags & EQN_EQUAL_ROWS ? 1 : 0;
      e->equalCols = flags & EQN_EQUAL_COLS ? 1 : 0;
      e->rows = uint8_t(tok->text[0]);
      e->cols = uint8_t(tok->text[1]);
      e->cells = static_cast<EqnLine***>(FmAlloc(wp, size_t(std::max(e->rows, 1)) * sizeof(EqnLine**)));
      for (int r = 0; r < e->rows; ++r) {
        e->cells[r] = static_cast<EqnLine**>(FmAlloc(wp, size_t(std::max(e->cols, 1)) * sizeof(EqnLine*)));
        for (int c = 0; c < e->cols; ++c) e->cells[r][c] = slot();
      }
      break;
    }
    default:
      break;
  }
  // Counts the template token and everything its slots took: a fence around x uses 1 + 3 = 4
  // tokens, and pile goes on behind them.
  return int(next - tok);
}

// Every slot pile of an entry, in the order the searches take them.
template <class F>
void forEachSlot(EqnTemplate* e, bool opFirstB, F&& fn) {
  // fn is handed empty slots as null and must cope with them; returning true ends the walk.
  if (e->type == EQN_MATRIX) {
    for (int r = 0; r < e->rows && e->cells; ++r)
      for (int c = 0; c < e->cols && e->cells[r]; ++c)
        if (fn(e->cells[r][c])) return;
    return;
  }
  if (e->type == EQN_LARGEOP && opFirstB) {
    if (fn(e->slotB) || fn(e->slotA) || fn(e->slotC)) return;
    return;
  }
  if (fn(e->slotA) || fn(e->slotB) || fn(e->slotC)) return;
}

EdEquationBead* firstEquationBead(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i] && wp->beads[i]->beadClass == ED_EQUATION) return WpBead<EdEquationBead>(wp, i);
  return nullptr;
}

}  // namespace

EdEquationBead* EqnBeadAt(WPX* wp, int bead) {
  if (bead < 1 || bead >= wp->numBeads || !wp->beads[bead] || wp->beads[bead]->beadClass != ED_EQUATION) return nullptr;
  return WpBead<EdEquationBead>(wp, bead);
}

// Counts both ends: begin, x, end is 3. An unclosed sub-equation counts as reaching to the end of
// the array, and a start that is no begin token gives 0.
int eqnNumToks(WPX*, const EqnToken* tok, const EqnToken* end) {
  if (!tok || tok >= end || tok->kind != EQN_BEGIN) return 0;
  int depth = 0;
  for (const EqnToken* t = tok; t < end; ++t) {
    if (t->kind == EQN_BEGIN) ++depth;
    else if (t->kind == EQN_END && --depth == 0) return int(t - tok) + 1;
  }
  return int(end - tok);
}

int eqnNumSubEquations(WPX*, const EqnToken* tok) { return tok ? slotCount(*tok) : 0; }

int eqnSymbolSubtype(WPX*, const char* text) {
  if (!text || !text[0]) return EQN_SYM_ORDINARY;
  if (text[1]) return EQN_SYM_WORD;
  if (std::strchr("*+-/<>", text[0])) return EQN_SYM_BINARY;
  if (text[0] == '=') return EQN_SYM_EQUALS;
  return EQN_SYM_ORDINARY;
}

// Compares addresses, not letters, so the style must be null or a name that came from EqnHashName.
bool eqnIsMathStyle(WPX* wp, const char* style) { return !style || style == EqnHashName(wp, "Math"); }

int eqnIsFunctionName(WPX* wp, const EqnToken* tok, const EqnToken* end) {
  static constexpr const char* kNames[] = {
      "arccos", "arcsin", "arctan", "arg", "cos", "cosh", "cot", "coth", "cov", "csc", "deg", "det", "dim",
      "exp", "glb", "gcd", "hom", "Im", "inf", "int", "ker", "lg", "lim", "ln", "log", "lub", "max", "min",
      "mod", "Pr", "Re", "sec", "sin", "sinh", "sup", "tan", "tanh", "var"};
  if (tok + 1 >= end || !isOrdinaryLetterTok(wp, tok[0]) || !isOrdinaryLetterTok(wp, tok[1])) return 0;
  char letters[13] = {};
  int n = 0;
  for (const EqnToken* t = tok; t < end && n < 12 && isOrdinaryLetterTok(wp, *t); ++t) letters[n++] = t->text[0];
  int best = 0;
  for (const char* name : kNames) {
    // The longest name wins regardless of the list's order: the letters s, i, n, h, x give 4 for
    // "sinh", not 3 for "sin".
    const int len = int(std::strlen(name));
    if (len > best && len <= n && std::strncmp(letters, name, size_t(len)) == 0) best = len;
  }
  return best;
}

bool eqnTokensWellFormed(const EqnToken* toks, int n) { return n >= 2 && checkSub(toks, n, 0, 0) == n; }

namespace {

// Copies the items of the sub-equation whose first item is at i, up to and with its
// end (one is added when the array ends first); the index after it.
int fillItems(const EqnToken* t, int n, int i, std::vector<EqnToken>& out, int* mended,
              std::vector<const EqnToken*>* lacking, int depth) {
  EqnToken empty{};
  while (i < n && t[i].kind != EQN_END) {
    if (t[i].kind == EQN_BEGIN) {
      // A group no template takes: its items stand among the others.
      ++*mended;
      i = depth < kMaxDepth ? fillItems(t, n, i + 1, out, mended, lacking, depth + 1) : n;
      // The nested call put the group's end into out; it comes off again because the group's begin
      // was not copied, and the items join the surrounding sub-equation.
      out.pop_back();
      continue;
    }
    out.push_back(t[i]);
    const EqnToken* tmpl = &t[i];
    const int slots = slotCount(t[i]);
    ++i;
    for (int s = 0; s < slots; ++s) {
      if (i < n && t[i].kind == EQN_BEGIN && depth < kMaxDepth) {
        out.push_back(t[i]);
        i = fillItems(t, n, i + 1, out, mended, lacking, depth + 1);
        continue;
      }
      // A fraction with one part gets an empty begin and end as its second. i stays put here, so
      // once a part is missing the template's remaining parts are filled as empty too; the
      // template is listed once however many it lacks.
      if (lacking->empty() || lacking->back() != tmpl) lacking->push_back(tmpl);
      ++*mended;
      empty.kind = EQN_BEGIN;
      out.push_back(empty);
      empty.kind = EQN_END;
      out.push_back(empty);
    }
  }
  EqnToken end{};
  end.kind = EQN_END;
  out.push_back(i < n ? t[i] : end);
  return i < n ? i + 1 : n;
}

}  // namespace

std::vector<EqnToken> EqnFillMissingParts(const EqnToken* toks, int n, int* mended,
                                          std::vector<const EqnToken*>* lacking) {
  *mended = 0;
  // A list of its own, since fillItems writes to it even when the caller passes none. The pointers
  // lead into toks and are good only as long as that array.
  std::vector<const EqnToken*> given;
  std::vector<EqnToken> out;
  if (n < 1 || toks[0].kind != EQN_BEGIN) return out;
  out.push_back(toks[0]);
  int i = fillItems(toks, n, 1, out, mended, &given, 0);
  if (lacking) *lacking = given;
  // Tokens after the closing one belong to no part.
  if (i < n) ++*mended;
  return out;
}

EqnLine* EqnConstructFromToks(WPX* wp, EqnToken* first, int count) {
  if (!first || first->kind != EQN_BEGIN) return nullptr;
  Builder b{wp, first + (count < 0 ? 1 << 30 : count), EqnHashName(wp, "Math")};
  if (count < 0) {
    // Counted from the tokens: the end is where the depth returns to 0.
    int depth = 0;
    EqnToken* t = first;
    for (;; ++t) {
      if (t->kind == EQN_BEGIN) ++depth;
      else if (t->kind == EQN_END && --depth == 0) break;
    }
    b.end = t + 1;
  }
  return b.pile(first, int(b.end - first));
}

void EqnDestroyEquation(WPX* wp, EqnLine* pile) {
  for (EqnLine* l = pile; l;) {
    // Read before the line is freed. A null pile ends the loop at once, which the recursion over
    // empty slots relies on.
    EqnLine* next = l->next;
    for (int i = 0; i < l->numTemplates; ++i) {
      EqnTemplate* e = &l->templates[i];
      forEachSlot(e, false, [&](EqnLine* p) {
        EqnDestroyEquation(wp, p);
        return false;
      });
      if (e->cells) {
        for (int r = 0; r < e->rows; ++r) FmFree(wp, e->cells[r]);
        FmFree(wp, e->cells);
      }
      eqnFreeGobs(wp, &e->gobs, &e->numGobs);
    }
    eqnFreeGobs(wp, &l->gobs, &l->numGobs);
    FmFree(wp, l->templates);
    FmFree(wp, l);
    l = next;
  }
}

EqnLine* EqnBeadTree(WPX* wp, int bead) {
  EdEquationBead* e = EqnBeadAt(wp, bead);
  if (!e) return nullptr;
  // The tree is good while its stamp equals the bead's number; after a change it is freed and
  // built again. Its entries point into the bead's tokens, so a tree kept past a change could
  // point at tokens no longer there.
  if (e->tree && e->treeStamp == e->beadNum) return e->tree;
  eqnDestroyBeadTree(wp, e);
  if (!eqnTokensWellFormed(EdEqnTokens(e), e->numToks)) return nullptr;
  EqnFreeBeadTreeHook = eqnDestroyBeadTree;
  e->tree = EqnConstructFromToks(wp, EdEqnTokens(e), e->numToks);
  e->treeStamp = e->beadNum;
  return e->tree;
}

void eqnFreeGobs(WPX* wp, FmGob** gobs, int32_t* count) {
  if (!*gobs) {
    *count = 0;
    return;
  }
  for (int i = 0; i < *count; ++i) FmFree(wp, (*gobs)[i].text);
  FmFree(wp, *gobs);
  *gobs = nullptr;
  *count = 0;
}

void eqnDestroyBeadTree(WPX* wp, EdEquationBead* bead) {
  if (!bead) return;
  EqnDestroyEquation(wp, bead->tree);
  bead->tree = nullptr;
  bead->treeStamp = 0;
}

void EqnDestroyBead(WPX* wp, int bead) { eqnDestroyBeadTree(wp, EqnBeadAt(wp, bead)); }

EdEquationBead* EqnAddEmptyEquation(WPX* wp, EdEquationBead* bead) {
  bead->numToks = 2;
  // The size follows from numToks, so that is set first. The call may return a different bead, so
  // the tokens are looked up after it and the caller must go on with the returned one.
  bead = edNormalizeEquationBeadSize(wp, bead);
  EqnToken* t = EdEqnTokens(bead);
  std::memset(static_cast<void*>(t), 0, 2 * sizeof(EqnToken));
  t[0].kind = EQN_BEGIN;
  t[1].kind = EQN_END;
  return bead;
}

// ---------------------------------------------------------------------------
// Styles.

const char* EqnDefineStyle(WPX* wp, EdEquationBead* bead, const char* name, const WpTextAttrs* attrs,
                           uint32_t flags) {
  if (!name || !name[0]) return nullptr;
  if (!bead) bead = firstEquationBead(wp);
  const char* n = EqnHashName(wp, name);
  if (n == EqnHashName(wp, "Math") || n == EqnHashName(wp, "Other")) return n;
  if (!bead) return nullptr;
  EqnStyle* slot = nullptr;
  for (EqnStyle& s : bead->styles)
    if (s.name == n) slot = &s;
  // An entry of the same name is overwritten; otherwise the first free one is taken, and a full
  // table gives null, which EqnStyleName turns into "Math".
  for (EqnStyle& s : bead->styles)
    if (!slot && !s.name) slot = &s;
  if (!slot) return nullptr;
  slot->name = n;
  slot->attrs = attrs ? *attrs : WpTextAttrs{};
  slot->attrs.size = 0;
  slot->attrFlags = flags & ~uint32_t(WP_TM_SIZE);
  return n;
}

const char* EqnStyleName(WPX* wp, const char* name) {
  const char* math = EqnHashName(wp, "Math");
  if (!name || !name[0]) return math;
  const char* n = EqnHashName(wp, name);
  EdEquationBead* bead = firstEquationBead(wp);
  if (!bead) return math;
  for (const EqnStyle& s : bead->styles)
    if (s.name == n) return n;
  // An unknown name becomes a new style in Times in the first equation's table, so asking for a
  // name can change the document.
  WpTextAttrs a{};
  a.face = WpFontName(wp, "Times");
  const char* made = EqnDefineStyle(wp, bead, n, &a, WP_TM_FACE);
  return made ? made : math;
}

const EqnStyle* EqnGetStyleEntry(WPX* wp, const char* name, int* index) {
  EdEquationBead* bead = firstEquationBead(wp);
  if (index) *index = 0;
  if (!bead) {
    // No table in the document: the defaults "Math" has.
    static thread_local EqnStyle fallback;
    fallback = EqnStyle{};
    fallback.name = EqnHashName(wp, "Math");
    fallback.attrs.face = WpFontName(wp, "Times");
    fallback.attrFlags = WP_TM_FACE;
    return &fallback;
  }
  const char* n = name ? EqnHashName(wp, name) : EqnHashName(wp, "Math");
  const char* math = EqnHashName(wp, "Math");
  int mathAt = 0;
  for (int i = 0; i < 8; ++i) {
    if (bead->styles[i].name == n) {
      if (index) *index = i;
      return &bead->styles[i];
    }
    if (bead->styles[i].name == math) mathAt = i;
  }
  if (index) *index = mathAt;
  return &bead->styles[mathAt];
}

// ---------------------------------------------------------------------------
// Locating tokens.

int eqnEntryOfTok(const EqnLine* line, const EqnToken* tok) {
  // Finds the last entry that starts at or before the token, so a token inside a template's
  // sub-equation leads to that template: with entries starting at 0, 1 and 8, token 6 gives entry
  // 1. The line must have an entry.
  int i = 0;
  while (i + 1 < line->numTemplates && line->templates[i + 1].firstTok <= tok) ++i;
  return i;
}

EqnLine* eqnEquationOfTok(WPX* wp, EqnLine* pile, const EqnToken* tok) {
  for (EqnLine* l = pile; l; l = l->next) {
    if (l->numTemplates == 0) continue;
    if (tok < l->templates[0].firstTok || tok > l->templates[l->numTemplates - 1].firstTok) continue;
    const int i = eqnEntryOfTok(l, tok);
    if (l->templates[i].firstTok == tok) return l;
    // Not an entry of this line, so the token lies within a template; the innermost line that
    // holds it wins, and this line stands in when no slot does.
    EqnLine* inner = eqnEquationOfTemplate(wp, l, &l->templates[i], tok);
    return inner ? inner : l;
  }
  return nullptr;
}

EqnLine* eqnEquationOfTemplate(WPX* wp, EqnLine*, EqnTemplate* entry, const EqnToken* tok) {
  EqnLine* found = nullptr;
  forEachSlot(entry, true, [&](EqnLine* p) {
    if (p) found = eqnEquationOfTok(wp, p, tok);
    return found != nullptr;
  });
  return found;
}

int eqnTokInsidePile(WPX*, EqnLine* pile, const EqnToken* tok) {
  for (EqnLine* l = pile; l; l = l->next)
    if (l->numTemplates && tok >= l->templates[0].firstTok && tok <= l->templates[l->numTemplates - 1].firstTok)
      return 1;
  return 0;
}

EqnLine* eqnSubEquationOfTemplate(WPX* wp, EqnLine*, EqnTemplate* entry, const EqnToken* tok) {
  EqnLine* found = nullptr;
  forEachSlot(entry, true, [&](EqnLine* p) {
    if (p && eqnTokInsidePile(wp, p, tok)) found = p;
    return found != nullptr;
  });
  return found;
}

EqnLine* EqnEquationOfGob(WPX* wp, const FmGob* gob, int* x, int* y) {
  EdEquationBead* e = EqnBeadAt(wp, gob->start.bead);
  if (!e || !e->tree || gob->start.offset < 0 || gob->start.offset >= e->numToks) return nullptr;
  const EqnToken* tok = EdEqnTokens(e) + gob->start.offset;
  EqnLine* line = eqnEquationOfTok(wp, e->tree, tok);
  if (!line || line->numTemplates == 0) return line;
  int i = 0, sum = 0;
  while (i < line->numTemplates && line->templates[i].firstTok < tok) sum += line->templates[i++].width;
  if (i == line->numTemplates) i = line->numTemplates - 1;
  if (x) *x = sum + line->templates[i].x;
  if (y) {
    int k = i;
    if (line->templates[k].type == 0 && k + 1 < line->numTemplates) ++k;
    const EqnTemplate& t = line->templates[k];
    *y = line->axis - t.axis + t.baseline;
  }
  return line;
}

// ---------------------------------------------------------------------------
// Legal offsets.

int EqnLegalizeOffset(WPX* wp, int bead, int offset) {
  EdEquationBead* e = EqnBeadAt(wp, bead);
  if (!e || e->numToks < 2) return 1;
  if (offset < 1) return 1;
  if (offset >= e->numToks) return e->numToks - 1;
  // A place before a begin token lies between a template and its part, so the offset moves into
  // the part. For the nine tokens begin, fraction, begin, x, end, begin, y, end, end, offset 2
  // becomes 3, 5 becomes 6 and 12 becomes 8.
  return EdEqnTokens(e)[offset].kind == EQN_BEGIN ? offset + 1 : offset;
}

int EqnPrevLegalOffset(WPX* wp, int bead, int offset) {
  EdEquationBead* e = EqnBeadAt(wp, bead);
  if (!e || offset < 2) return 1;
  offset = std::min(offset - 1, e->numToks - 1);
  // In the nine tokens of the example in EqnLegalizeOffset, 6 steps to 5, a begin, and so to 4;
  // offset 3 goes to 1, in front of the fraction.
  if (offset > 1 && EdEqnTokens(e)[offset].kind == EQN_BEGIN) --offset;
  return offset;
}

int EqnNextLegalOffset(WPX* wp, int bead, int offset) {
  EdEquationBead* e = EqnBeadAt(wp, bead);
  if (!e) return offset + 1;
  ++offset;
  // Unlike EqnLegalizeOffset this can return numToks, one past the closing token, which tells that
  // the step left the equation.
  if (offset >= e->numToks) return e->numToks;
  if (offset < 0) return 1;
  if (EdEqnTokens(e)[offset].kind == EQN_BEGIN) ++offset;
  return std::min(offset, e->numToks);
}

int EqnPrevTmplOffset(WPX* wp, int bead, int offset) {
  if (offset < 2) return 1;
  EdEquationBead* e = EqnBeadAt(wp, bead);
  EqnLine* tree = EqnBeadTree(wp, bead);
  if (!e || !tree) return offset - 1;
  offset = std::min(offset, e->numToks - 1);
  EqnToken* toks = EdEqnTokens(e);
  EqnLine* line = eqnEquationOfTok(wp, tree, toks + offset);
  if (!line) return offset - 1;
  const EqnToken* t = toks + offset - 1;
  int after = 0;
  while (after < line->numTemplates && line->templates[after].firstTok <= t) {
    if (line->templates[after].firstTok == t) return offset - 1;
    ++after;
  }
  if (after == line->numTemplates || after == 0) return offset - 1;
  // The token before the offset lies inside a template, so the step goes to that template's start:
  // in the same nine tokens from 8 to 1, across the whole fraction, where EqnPrevLegalOffset would
  // give 7.
  return eqnTokOffset(e, line->templates[after - 1].firstTok);
}

void EqnGetRangeOfEquation(WPX* wp, WpRange* range) {
  EdEquationBead* e = EqnBeadAt(wp, range->start.bead);
  EqnLine* tree = EqnBeadTree(wp, range->start.bead);
  if (!e || !tree) {
    range->start = range->end;
    return;
  }
  const int off = std::clamp(range->start.offset, 1, e->numToks - 1);
  EqnLine* line = eqnEquationOfTok(wp, tree, EdEqnTokens(e) + off);
  if (!line || line->numTemplates < 2) {
    range->start = range->end;
    return;
  }
  // The markers stay out: entry 1 is the first after the opening one, and the range ends at the
  // closing one. For offset 3 in the nine tokens the range is 3 to 4, just the x.
  range->end = {range->start.bead, eqnTokOffset(e, line->templates[line->numTemplates - 1].firstTok)};
  range->start.offset = eqnTokOffset(e, line->templates[1].firstTok);
}
