// Equation layout. Each template's gobs are made once in the template's own
// coordinates and then moved into its line, its pile and the parent template with
// an offset; a slot's gobs leave the slot as soon as the parent has taken them, so
// the tree holds every gob once.
#include "eqnf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "dsfonts.h"
#include "fmutils.h"
#include "wpbead.h"
#include "wpnames.h"

namespace {

// The array may move when it grows, so a gob pointer got earlier from the same array must not be
// used after the next append or move into it.
FmGob* appendGob(WPX* wp, FmGob** arr, int32_t* n) {
  *arr = static_cast<FmGob*>(FmResize(wp, *arr, size_t(*n + 1) * sizeof(FmGob)));
  FmGob* g = &(*arr)[(*n)++];
  std::memset(static_cast<void*>(g), 0, sizeof *g);
  g->kind = FM_EQN;
  return g;
}

// Moves count gobs into the array, shifted; their texts go with them.
void moveGobs(WPX* wp, FmGob** arr, int32_t* n, FmGob* src, int count, int dx, int dy) {
  if (count <= 0) return;
  *arr = static_cast<FmGob*>(FmResize(wp, *arr, size_t(*n + count) * sizeof(FmGob)));
  for (int i = 0; i < count; ++i) {
    FmGob& d = (*arr)[*n + i];
    d = src[i];
    d.x += dx;
    d.y += dy;
    // The text now belongs to the copy; were the pointer left in the source, freeing the source
    // array would free the text under the moved gob.
    src[i].text = nullptr;
  }
  *n += count;
}

// Level 0 and below take the full size, 1 the script size, and 2 and deeper all share the
// smallest, so nesting never shrinks further.
int levelSize(const EdEquationBead* e, int level) {
  return level <= 0 ? e->fullSize : level == 1 ? e->subSize : e->subSubSize;
}

// What the template routines of one bead share while it is formatted. The style names are
// interned, which lets symbol compare a template's style by pointer. It holds the bead's address,
// so the bead must stay where it is while a Layout is in use.
struct Layout {
  WPX* wp;
  int bead;
  EdEquationBead* e;
  const char* math;
  const char* other;
  WpTextAttrs mathAttrs;

  Layout(WPX* w, int b) : wp(w), bead(b), e(WpBead<EdEquationBead>(w, b)) {
    math = EqnHashName(wp, "Math");
    other = EqnHashName(wp, "Other");
    mathAttrs = EqnGetStyleEntry(wp, math, nullptr)->attrs;
  }

  // Works on its own copy of the attributes, so the caller's stay unchanged; the result is an
  // index into the instance's attribute table, which the gobs store.
  int dexOf(WpTextAttrs a, int size, const char* face = nullptr) {
    if (face) a.face = WpFontName(wp, face);
    a.size = int16_t(size);
    return WpFindAttsInTable(wp, &a);
  }
  int height(int dex, int* ascent) { return FmFontHeight(wp, nullptr, dex, ascent); }
  int width(const char* text, int len, int dex) { return FmWidthOfString(wp, text, len, dex); }

  // Adds a gob in the template's own coordinates. The user's nudge is added here and again in
  // place for slot contents, so each gob of the template gets it once; a caller passes false to
  // keep a gob unmoved. Its source range runs from the template's first token to the next legal
  // offset, and its text is a copy that the gob owns.
  FmGob* gob(EqnTemplate* t, int w, int h, const char* text, int x, int y, bool nudge = true) {
    FmGob* g = appendGob(wp, &t->gobs, &t->numGobs);
    g->revision = int32_t(e->beadNum);
    g->width = w;
    g->height = h;
    g->x = x + (nudge ? t->xnudge : 0);
    g->y = y + (nudge ? t->ynudge : 0);
    const int off = eqnTokOffset(e, t->firstTok);
    g->start = {bead, off};
    g->end = {bead, EqnNextLegalOffset(wp, bead, off)};
    g->text = text ? FmStrdup(wp, text) : nullptr;
    return g;
  }
  // A slot's gobs into the template at (x, y) plus the nudges.
  void place(EqnTemplate* t, EqnLine* pile, int x, int y) {
    // One offset serves all lines of the pile, since their gobs already carry the line's y and its
    // alignment shift.
    for (EqnLine* l = pile; l; l = l->next) {
      moveGobs(wp, &t->gobs, &t->numGobs, l->gobs, l->numGobs, x + t->xnudge, y + t->ynudge);
      eqnFreeGobs(wp, &l->gobs, &l->numGobs);
    }
  }
  void toss(EqnLine* pile) {
    // Frees only the gobs; the lines keep their measures.
    for (EqnLine* l = pile; l; l = l->next) eqnFreeGobs(wp, &l->gobs, &l->numGobs);
  }

  void pile(EqnLine* p, int level);
  void templ(EqnLine* line, int index, int level);
  void symbol(EqnTemplate* t, EqnLine* line, int index, int level);
  void assemble(EqnLine* line, int x0, int y0);
  void fence(EqnTemplate* t, int level);
  void bars(EqnTemplate* t, int level);
  void script(EqnTemplate* t, EqnLine* line, int index, int level);
  void fraction(EqnTemplate* t, int level);
  void largeOp(EqnTemplate* t, int level);
  void root(EqnTemplate* t, int level);
  void arrow(EqnTemplate* t, int level);
  void matrix(EqnTemplate* t, int level);
};

// Short forms of the pile measures. A null pile measures 0 in each of them, so absent slots need
// no test in the formulas below; the instance is not used, so null is passed.
int W(const EqnLine* p) { return EqnPileWidth(nullptr, p); }
int H(const EqnLine* p) { return EqnPileHeight(nullptr, p); }
int C(const EqnLine* p) { return EqnPileYCenter(nullptr, p); }
int B(const EqnLine* p) { return EqnPileBaseline(nullptr, p); }

// Lays out the lines of a pile from top to bottom, then shifts them sideways to their alignment.
// When it returns, the gobs of all nested templates sit in the lines' arrays and the templates
// keep only their measures.
void Layout::pile(EqnLine* p, int level) {
  if (!p) return;
  int h = height(dexOf(mathAttrs, levelSize(e, level)), nullptr);
  int g;
  // A negative line space is a percentage of the font's height, a positive one a distance in
  // points from line to line. With h 200, -150 gives a gap of 100, and 18 points are 250 mils and
  // leave 50. The gap goes negative below 100 percent, which draws lines together.
  if (e->lineSpace < 0) g = h * (-e->lineSpace - 100) / 100;
  else g = int(double(e->lineSpace) * 1000 / 72 - h);
  int y = 0;
  int lines = 0;
  for (EqnLine* l = p; l; l = l->next, ++lines) {
    // Scripts measure their base, which may follow them: the other entries first.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < l->numTemplates; ++i)
        if ((l->templates[i].type == EQN_SCRIPT) == (pass == 1)) templ(l, i, level);
    assemble(l, 0, y);
    l->layoutStamp = e->beadNum;
    // The gap added after the last line does no harm: a pile's height is read from the last line's
    // y and height, not from this sum.
    y += g + l->height;
  }
  // A single line has nothing to align with and stays at x 0.
  if (lines < 2) return;
  const int align = p->pileAlign;
  // The distance from a line's left edge to the spot that must fall on a common x. A line without
  // the wanted symbol gives 0, so it then starts at the common x.
  auto point = [&](const EqnLine* l) {
    switch (align) {
      case EQN_ALIGN_EQUALS: return eqnXposOfTmpl(wp, l, EQN_SYMBOL, EQN_SYM_EQUALS, '=');
      case EQN_ALIGN_MARKER: return eqnXposOfTmpl(wp, l, EQN_SYMBOL, EQN_SYM_SPACE, 0);
      case EQN_ALIGN_DECIMAL: return eqnXposOfTmpl(wp, l, EQN_SYMBOL, EQN_SYM_ORDINARY, '.');
      default: return l->width;
    }
  };
  // The largest distance decides, so no line is shifted left of 0: points 120 and 80 give r 120
  // and shifts of 0 and 40.
  int r = 0;
  for (EqnLine* l = p; l; l = l->next) r = std::max(r, point(l));
  for (EqnLine* l = p; l; l = l->next) {
    int s = 0;
    switch (align) {
      case EQN_ALIGN_LEFT: s = 0; break;
      case EQN_ALIGN_CENTER: s = (r - l->width) / 2; break;
      case EQN_ALIGN_RIGHT: s = r - l->width; break;
      case EQN_ALIGN_EQUALS: case EQN_ALIGN_MARKER: case EQN_ALIGN_DECIMAL: s = r - point(l); break;
      default: s = 0; break;
    }
    // Gobs and line x must move together, because widths and symbol positions are later computed
    // from the line's x.
    for (int i = 0; i < l->numGobs; ++i) l->gobs[i].x += s;
    l->x = s;
  }
}

// Slots are laid out before the template itself, whose routine needs their sizes and then takes
// their gobs. An unknown type makes no gobs and keeps the measures it had.
void Layout::templ(EqnLine* line, int index, int level) {
  EqnTemplate* t = &line->templates[index];
  switch (t->type) {
    // Type 0, a code without text, takes the same route as symbols, for it too needs a gob and a
    // font height.
    case 0: case EQN_SYMBOL: symbol(t, line, index, level); break;
    case EQN_FENCE:
      pile(t->slotA, level);
      if (t->subtype >= 15 && t->subtype <= 18) bars(t, level);
      else fence(t, level);
      break;
    case EQN_FRACTION: {
      // Subtypes 1 and 3 are the reduced fractions: their parts go one level down, and the same
      // level is handed on for the rule's thickness.
      const int L = t->subtype == 1 || t->subtype == 3 ? level + 1 : level;
      pile(t->slotA, L);
      pile(t->slotB, L);
      fraction(t, L);
      break;
    }
    case EQN_ROOT: case EQN_SCRIPT: case EQN_LARGEOP: case EQN_ARROW: {
      // Indexes, scripts, limits and labels lie one level down; a root's radicand
      // and an operator's body stay at the template's level.
      const bool bodyA = t->type == EQN_LARGEOP, bodyB = t->type == EQN_ROOT;
      pile(t->slotA, bodyA ? level : level + 1);
      pile(t->slotB, bodyB ? level : level + 1);
      pile(t->slotC, level + 1);
      if (t->type == EQN_ROOT) root(t, level);
      else if (t->type == EQN_SCRIPT) script(t, line, index, level);
      else if (t->type == EQN_LARGEOP) largeOp(t, level);
      else arrow(t, level);
      break;
    }
    case EQN_MATRIX:
      for (int r = 0; r < t->rows; ++r)
        for (int c = 0; c < t->cols; ++c) pile(t->cells[r][c], level);
      matrix(t, level);
      break;
    default:
      break;
  }
}

void Layout::symbol(EqnTemplate* t, EqnLine* line, int index, int level) {
  // An ordinary symbol is classified from its text here and the result stays in the tree, so the
  // spacing below sees the refined subtype.
  if (t->type == EQN_SYMBOL && t->subtype == EQN_SYM_ORDINARY) t->subtype = eqnSymbolSubtype(wp, t->text);
  const bool isSymbol = t->type == EQN_SYMBOL;
  const bool space = isSymbol && t->subtype == EQN_SYM_SPACE;
  // A space keeps its width as four bytes in the text field, so that field must not be read as a
  // string.
  const char* text = isSymbol && !space ? t->text : "";
  // Attributes of its own count when the style is Other or any flag overrides the style; otherwise
  // the style's current entry is used, so changed styles take effect at the next layout.
  WpTextAttrs a = t->style == other || t->attrFlags ? t->attrs : EqnGetStyleEntry(wp, t->style, nullptr)->attrs;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  // In a math style without overrides, letters become italic, digits keep the style's face, and
  // everything else is taken from the Symbol font.
  if (eqnIsMathStyle(wp, t->style) && t->attrFlags == 0) {
    if (std::isalpha(first)) a.textFlags |= WP_TF_ITALIC;
    else if (!std::isalnum(first)) a.face = WpFontName(wp, "Symbol");
  }
  if (t->attrFlags & WP_TM_FACE) a.face = t->attrs.face;
  // These subtypes use the Symbol font even when the template names a face of its own, so this
  // test must follow the one for the face.
  if (isSymbol && (t->subtype == 2 || (t->subtype >= 7 && t->subtype <= 12))) a.face = WpFontName(wp, "Symbol");
  if (!a.face) a.face = WpFontName(wp, "Times");
  a.size = int16_t(levelSize(e, level));
  if (t->attrFlags) {
    if (t->attrFlags & WP_TM_BOLD) a.textFlags = uint16_t((a.textFlags & ~WP_TF_BOLD) | (t->attrs.textFlags & WP_TF_BOLD));
    if (t->attrFlags & WP_TM_ITALIC)
      a.textFlags = uint16_t((a.textFlags & ~WP_TF_ITALIC) | (t->attrs.textFlags & WP_TF_ITALIC));
    // The level's size has just replaced the attributes' size, so a size given explicitly has to
    // be put back.
    if (t->attrFlags & WP_TM_SIZE) a.size = t->attrs.size;
  }
  const int dex = WpFindAttsInTable(wp, &a);
  const int w = first ? width(text, 1, dex) : 0;
  // ew is how far the line advances, gw the gob's width and gx its left edge inside the advance.
  int ew = w, gw = w, gx = 0;
  if (!isSymbol) {
    // An empty slot's code is two spaces wide so that it has a place in the line; other codes take
    // no width.
    ew = gw = t->subtype == EQN_CODE_EMPTY ? 2 * width(" ", 1, dex) : 0;
  } else {
    switch (t->subtype) {
      // Half a glyph of room on each side: with w 60 the gob starts at 30, is 90 wide and the line
      // advances 120.
      case EQN_SYM_EQUALS: ew = 2 * w; gw = w + w / 2; gx = w / 2; break;
      // A quarter glyph on each side: with w 60 the gob starts at 15, is 75 wide and the line
      // advances 90.
      case 2: case 5: case 7: case 8: case 9: ew = w + w / 2; gw = w + w / 4; gx = w / 4; break;
      case EQN_SYM_SPACE: {
        const auto* u = reinterpret_cast<const unsigned char*>(t->text);
        // The width is stored with its high byte first: bytes 0, 0, 1, 4 make 260.
        ew = gw = int32_t(uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3]);
        break;
      }
      case EQN_SYM_WORD: {
        ew = gw = width(text, int(std::strlen(text)), dex);
        // A word directly before a letter gets 30 more, or the two would run together, as in a
        // function name and its argument.
        if (index + 1 < line->numTemplates) {
          const EqnTemplate& n = line->templates[index + 1];
          if (n.type == EQN_SYMBOL && n.subtype == EQN_SYM_ORDINARY && std::isalpha(static_cast<unsigned char>(n.text[0])))
            ew = gw = ew + 30;
        }
        break;
      }
      default: break;
    }
  }
  t->x = gx;
  t->y = 0;
  int asc = 0;
  const int h = height(dex, &asc);
  // Spaces and codes get a gob without text, so their tokens still have a position in the laid out
  // line.
  FmGob* g = gob(t, gw, h, isSymbol && !space ? text : nullptr, gx, 0);
  g->ascent = asc;
  // The type stands in the multiples of 256 and the subtype in the remainder.
  g->eqnCode = t->type * 256 + t->subtype;
  g->attrDex = dex;
  t->width = ew;
  t->height = h;
  // The axis is the height at which neighbours are lined up, here the middle of the font's height;
  // the baseline is kept separately.
  t->axis = h / 2;
  t->baseline = asc;
}

// Puts the templates side by side with their axes on one height. A is the most any of them has
// above the axis, D the most below. Axis 60 of height 120 beside axis 100 of height 180 gives A
// 100, D 80, and the first moves down by 40.
void Layout::assemble(EqnLine* line, int x0, int y0) {
  int A = 0, D = 0, Bl = 0;
  for (int i = 0; i < line->numTemplates; ++i) {
    const EqnTemplate& t = line->templates[i];
    A = std::max(A, t.axis);
    D = std::max(D, t.height - t.axis);
    Bl = std::max(Bl, t.baseline - t.axis);
  }
  // Gobs of an earlier layout go first, or formatting the line again would show everything twice.
  eqnFreeGobs(wp, &line->gobs, &line->numGobs);
  int x = x0;
  for (int i = 0; i < line->numTemplates; ++i) {
    EqnTemplate& t = line->templates[i];
    moveGobs(wp, &line->gobs, &line->numGobs, t.gobs, t.numGobs, x, A - t.axis + y0);
    x += t.width;
    // The gobs' texts have moved to the line, so this frees only the emptied array.
    eqnFreeGobs(wp, &t.gobs, &t.numGobs);
  }
  line->x = x0;
  line->y = y0;
  line->width = x - x0;
  line->height = A + D;
  line->axis = A;
  line->baseline = A + Bl;
  if (line->numGobs) {
    // The first and last gob take the line's height and baseline in place of their own; a line
    // with one gob names it twice.
    for (FmGob* g : {&line->gobs[0], &line->gobs[line->numGobs - 1]}) {
      g->height = line->height;
      g->ascent = line->baseline;
    }
  }
}

// ---------------------------------------------------------------------------
// Fences.

struct FencePair {
  // Left and right character, once for a single glyph and once for building a tall fence from
  // pieces.
  unsigned char glyph[2], piece[2];
};
// By the two-sided subtype of the family (0 paren … 29 bracketParen).
FencePair fencePair(int family) {
  switch (family) {
    case 0: return {{'(', ')'}, {0xE6, 0xF6}};
    case 3: return {{'{', '}'}, {0xEC, 0xFC}};
    case 6: return {{'[', ']'}, {0xE9, 0xF9}};
    // Both families use the same character; fence makes the second one twice as wide.
    case 9: case 12: return {{'|', '|'}, {0xF7, 0xF7}};
    case 19: return {{0xEB, 0xFB}, {0xEB, 0xFB}};
    case 22: return {{0xE9, 0xF9}, {0xE9, 0xF9}};
    case 25: return {{'[', '['}, {0xE9, 0xE9}};
    case 26: return {{']', ']'}, {0xF9, 0xF9}};
    case 27: return {{']', '['}, {0xF9, 0xE9}};
    case 28: return {{'(', ']'}, {0xE6, 0xF9}};
    default: return {{'[', ')'}, {0xE9, 0xF6}};
  }
}

// Chooses between one scaled glyph and a fence built from pieces, then puts it on one or both
// sides of the content, with the content's centre on the fence's middle.
void Layout::fence(EqnTemplate* t, int level) {
  (void)level;
  EqnLine* P = t->slotA;
  const int wP = W(P), hP = H(P), cP = C(P);
  // The fence is symmetric about the axis, so the larger side counts twice. Content 200 high with
  // its centre at 80 has 120 below, which gives n 320 and a target of 384.
  const int n = 2 * std::max(cP, hP - cP) + 80;
  const int target = n + int(0.2 * n);
  int size = 48, asc = 0;
  int h = height(dexOf(mathAttrs, size, "Symbol"), &asc);
  // When even 48 points stay below the target, the fence has to be built from pieces.
  bool pieces = h < target;
  int glyphAscent;
  int scale = 10000;
  if (!pieces) {
    // The size falls in steps of 4 while the glyph is too tall, ending at 8 at the lowest. If the
    // last step went below the target, the next block takes it back, so the glyph covers its
    // content.
    while (h > target && size - 4 > 5) {
      size -= 4;
      h = height(dexOf(mathAttrs, size, "Symbol"), &asc);
    }
    if (h < target) {
      size += 4;
      h = height(dexOf(mathAttrs, size, "Symbol"), &asc);
    }
    // The glyph is drawn a third of its descent higher than the font's ascent says: ascent 150 and
    // height 195 give 135. The template's baseline keeps the unreduced ascent.
    glyphAscent = asc - (h - asc) / 3;
    t->baseline = asc;
    // Glyphs above 18 points are narrowed to about their 18 point width: size 36 gives 5000, which
    // is half the width.
    if (size > 18) scale = 180000 / size;
  } else {
    size = 4;
    // The largest size at which four pieces fit into the height; size 4 remains when none does.
    for (int s : {18, 12, 10, 8, 6})
      if (4 * height(dexOf(mathAttrs, s, "Symbol"), nullptr) <= n) {
        size = s;
        break;
      }
    h = n;
    glyphAscent = n;
    t->baseline = n;
  }
  const int dex = dexOf(mathAttrs, size, "Symbol");
  const int s = t->subtype;
  // Up to 24 a family has three subtypes in a row: both sides, left only, right only. Subtype 7
  // belongs to family 6 and is left only, 21 to family 19 and is right only. From 25 on each
  // subtype is a two-sided mixture of its own.
  const int family = s >= 25 ? s : s >= 19 ? 19 + (s - 19) / 3 * 3 : s / 3 * 3;
  const FencePair fp = fencePair(family);
  const unsigned char* chars = pieces ? fp.piece : fp.glyph;
  char left[2] = {char(chars[0]), 0}, right[2] = {char(chars[1]), 0};
  int w = int((long long)width(left, 1, dex) * scale / 10000);
  if (s >= 12 && s <= 14) w *= 2;
  const bool twoSided = s == family;
  const bool leftOnly = !twoSided && (s - family) == 1;
  // The right fence stands for the end of the content, so its source position is the first token
  // of the last template in the last line, or the fence's own token when there is none.
  EqnToken* closing = P ? [&] {
    const EqnLine* last = P;
    while (last->next) last = last->next;
    return last->numTemplates ? last->templates[last->numTemplates - 1].firstTok : t->firstTok;
  }() : t->firstTok;
  auto glyph = [&](const char* text, int x, int sub, EqnToken* start) {
    FmGob* g = gob(t, w, h, text, x, 0);
    g->ascent = glyphAscent;
    g->attrDex = dex;
    g->eqnCode = 512 + sub;
    const int off = eqnTokOffset(e, start);
    // This replaces the range that gob set from the fence's first token, which would be wrong for
    // the right side.
    g->start = {bead, off};
    g->end = {bead, EqnNextLegalOffset(wp, bead, off)};
    return g;
  };
  int contentX;
  if (twoSided) {
    // A mixed fence names its sides by the one-sided subtypes of the plain families: 28 is a left
    // side of subtype 1 and a right side of subtype 8.
    static constexpr int kLeft[] = {7, 8, 8, 1, 7}, kRight[] = {7, 8, 7, 8, 2};
    glyph(left, 0, s >= 25 ? kLeft[s - 25] : s + 1, t->firstTok);
    glyph(right, w + wP, s >= 25 ? kRight[s - 25] : s + 2, closing);
    t->width = wP + 2 * w;
    contentX = w;
  } else if (leftOnly) {
    glyph(left, 0, s, t->firstTok);
    t->width = wP + w;
    contentX = w;
  } else {
    // The right glyph carries the closing token, so without this empty gob nothing would stand for
    // the fence's own first token. It shares its place with the content, which starts at 0.
    FmGob* lead = gob(t, w, h, nullptr, 0, 0);
    lead->eqnCode = EQN_CODE_RIGHT_LEAD;
    lead->attrDex = dex;
    glyph(right, wP, s, closing);
    t->width = wP + w;
    contentX = 0;
  }
  // Puts the content's centre on the fence's middle, which is also the template's axis.
  place(t, P, contentX, h / 2 - cP);
  t->height = h;
  t->axis = h / 2;
}

void Layout::bars(EqnTemplate* t, int level) {
  EqnLine* P = t->slotA;
  const int wP = W(P), hP = H(P), cP = C(P), bP = B(P);
  const int th = level <= 0 ? 12 : level == 1 ? 8 : 6;
  const bool dbl = t->subtype == 16 || t->subtype == 18, over = t->subtype <= 16;
  // One bar takes 40 of height and two take 80, whatever the stroke's thickness.
  const int d = dbl ? 80 : 40;
  const int dex = dexOf(mathAttrs, levelSize(e, level), "Symbol");
  auto bar = [&](int y) {
    FmGob* g = gob(t, wP, th, nullptr, 0, y);
    g->eqnCode = 512 + t->subtype;
    g->attrDex = dex;
  };
  // Bars above push the content down by d, so its axis and baseline move by the same amount below;
  // bars underneath leave both alone.
  if (over) {
    bar(0);
    if (dbl) bar(40);
    place(t, P, 0, d);
  } else {
    bar(hP + 40);
    if (dbl) bar(hP + 80);
    place(t, P, 0, 0);
  }
  t->width = wP;
  t->height = hP + d;
  t->axis = cP + (over ? d : 0);
  t->baseline = bP + (over ? d : 0);
}

// ---------------------------------------------------------------------------
// Scripts.

void Layout::script(EqnTemplate* t, EqnLine* line, int index, int level) {
  EqnLine* A = t->slotA;
  EqnLine* Bp = t->slotB;
  int h0 = 0, a1 = 0;
  eqnFontHtBl(wp, level, &h0, nullptr);
  const int h1 = eqnFontHtBl(wp, level + 1, nullptr, &a1);
  const bool left = t->subtype >= 3 && t->subtype <= 5;
  const EqnTemplate* base = nullptr;
  // Subtypes 3 to 5 stand before their base and look for it to the right, the others to the left.
  // Other scripts are skipped, so several scripts in a row share one base.
  if (left) {
    for (int i = index + 1; i < line->numTemplates && !base; ++i)
      if (line->templates[i].type != EQN_SCRIPT) base = &line->templates[i];
  } else {
    for (int i = index - 1; i >= 0 && !base; --i)
      if (line->templates[i].type != EQN_SCRIPT) base = &line->templates[i];
  }
  // A script without a base gets one with all measures 0, which is handled as a symbol.
  const EqnTemplate none{};
  if (!base) base = &none;
  // A negative setting is a percentage of the base's height, a positive one is in points: -50 on a
  // base of 200 gives 100, and 9 points give 125.
  const double r = e->superscriptHeight < 0 ? -e->superscriptHeight / 100.0 * base->height
                                            : e->superscriptHeight * 1000.0 / 72;
  // The depth's percentage refers to the level's font height, not to the base as the superscript's
  // does.
  const double ed = e->subscriptDepth < 0 ? -e->subscriptDepth / 100.0 * h0 : e->subscriptDepth * 1000.0 / 72;
  const int hA = H(A), wA = W(A), hB = H(Bp), wB = W(Bp), bB = B(Bp);
  int su, sd;
  if (base->type == 0 || base->type == EQN_SYMBOL) {
    // Solved so that the superscript's baseline comes to lie r above the base's baseline once
    // assemble has lined up the axes; su is the room from its bottom to the axis and may be
    // negative.
    su = int(base->axis + r + bB - base->baseline - hB);
    // Likewise a subscript in the level's standard font has its baseline ed below that of the
    // base.
    sd = int(base->baseline + ed - a1 - base->axis);
  } else {
    // Other bases, such as fences or fractions, have scripts hung from their edges: u is the
    // base's part above the axis, v the part below.
    const int u = base->axis, v = base->height - u;
    // The superscript reaches down past the base's top by its own font height and a fifth of u, or
    // by half that font height on a low base. With u 300 and h1 110, eu is 170 and the script ends
    // 130 above the axis.
    const int eu = u > h1 ? int(0.2 * u + h1) : h1 / 2;
    const int ev = v > h1 ? int(0.2 * v + h1) : h1 / 2;
    su = u - eu;
    sd = v - ev;
  }
  t->axis = hB + su;
  // An empty gob of the base's height leads the scripts; it is not nudged, so a nudge moves the
  // scripts alone.
  FmGob* lead = gob(t, 0, base->height, nullptr, 0, 0, false);
  lead->eqnCode = 0;
  place(t, Bp, 0, 0);
  place(t, A, 0, t->axis + sd);
  t->width = std::max(wB, wA);
  t->height = sd + t->axis + hA;
  // The same distance from axis to baseline as in the base, so the script does not disturb the
  // line's baseline.
  t->baseline = t->axis + base->baseline - base->axis;
}

// ---------------------------------------------------------------------------
// Fractions.

void Layout::fraction(EqnTemplate* t, int L) {
  EqnLine* A = t->slotA;
  EqnLine* Bp = t->slotB;
  const int th = L == 1 ? 8 : 6, g = L == 1 ? 10 : 0;
  const int dex = dexOf(mathAttrs, levelSize(e, L), "Symbol");
  const int wA = W(A), hA = H(A), cA = C(A), wB = W(Bp), hB = H(Bp), cB = C(Bp);
  const int code = 1024 + t->subtype;
  auto mark = [&](FmGob* gb, int ascent) {
    gb->ascent = ascent;
    gb->attrDex = dex;
    gb->eqnCode = code;
  };
  if (t->subtype == 0 || t->subtype == 1) {
    // Stacked with a rule that sticks out 10 on each side of the wider part. With hA 100, gap 10
    // and thickness 8, the axis is 114, the rule covers 110 to 118 and the denominator starts at
    // 128.
    const int Wd = std::max(wA, wB) + 20;
    t->axis = hA + g + th / 2;
    mark(gob(t, Wd, th, nullptr, 0, t->axis - th / 2), 0);
    place(t, A, (Wd - wA) / 2, 0);
    place(t, Bp, (Wd - wB) / 2, t->axis + th / 2 + g);
    t->width = Wd;
    t->height = th + 2 * g + hA + hB;
    t->baseline = t->axis;
  } else if (t->subtype == 2 || t->subtype == 3) {
    // Slanted: the first part ends at the height hA where the second begins, and the two are set
    // apart sideways by 20 on each side of x0. The slash's own run can demand more room than the
    // parts.
    const int Hh = hA + hB;
    const int ka = eqnSlashWidth(hA), kb = eqnSlashWidth(hB);
    const int x0 = std::max(wA + 20, ka);
    mark(gob(t, 40, Hh, nullptr, x0, 0), hA);
    mark(gob(t, 40, Hh, nullptr, 0, 0), 0);
    place(t, A, x0 - wA - 20, 0);
    place(t, Bp, x0 + 20, hA);
    t->width = x0 + std::max(wB + 20, kb);
    t->height = Hh;
    t->axis = t->baseline = hA;
  } else {
    // Side by side on one axis with a steep slash between them. Since the slash leans, each part
    // also keeps clear by the slash's run over its height on the near side of the axis: kA below
    // it for the first, kB above it for the second.
    const int axis = std::max(cA, cB);
    const int below = std::max(hA - cA, hB - cB);
    const int Hh = axis + below;
    const int k1 = eqnVertSlashWidth(axis), d = eqnVertSlashWidth(Hh) - k1;
    const int kA = eqnVertSlashWidth(hA - cA), kB = eqnVertSlashWidth(cB);
    const int x0 = std::max(wA + kA + 20, d);
    // Two gobs describe the slash: this one at the crossing with the axis as its ascent, the next
    // at the template's left edge with 0.
    mark(gob(t, 40, Hh, nullptr, x0, 0), axis);
    mark(gob(t, 40, Hh, nullptr, 0, 0), 0);
    place(t, A, x0 - kA - wA - 20, axis - cA);
    place(t, Bp, x0 + kB + 20, axis - cB);
    t->width = x0 + std::max(wB + kB + 20, k1);
    t->height = Hh;
    t->axis = t->baseline = axis;
  }
}

// ---------------------------------------------------------------------------
// Large operators.

void Layout::largeOp(EqnTemplate* t, int level) {
  EqnLine* A = t->slotA;
  EqnLine* Bp = t->slotB;
  EqnLine* Cp = t->slotC;
  // Seven forms per family: subtype 18 is family 2, form 4. The form decides where the limits go,
  // the family which glyph is used.
  const int family = t->subtype / 7, form = t->subtype % 7;
  const int wA = W(A), hA = H(A), cA = C(A), bA = B(A);
  const int wB = W(Bp), hB = H(Bp), bB = B(Bp), wC = W(Cp), hC = H(Cp);
  const int code = 1792 + t->subtype;
  // This family has no glyph: upper limit, body and lower limit are centred over each other, and
  // the body alone gives axis and baseline.
  if (family == 8) {
    int a = 0;
    const int dex = dexOf(mathAttrs, levelSize(e, level), "Symbol");
    const int f = height(dex, &a);
    const int K = std::max({wA, wB, wC});
    FmGob* g = gob(t, 0, f, nullptr, 0, hB);
    g->ascent = a;
    g->attrDex = dex;
    g->eqnCode = code;
    FmGob* c = gob(t, 0, f, nullptr, 0, hB);
    c->attrDex = dex;
    c->eqnCode = code;
    place(t, Bp, (K - wB) / 2, 0);
    place(t, A, (K - wA) / 2, hB);
    place(t, Cp, (K - wC) / 2, hB + hA);
    t->width = K;
    t->height = hA + hB + hC;
    t->axis = hB + cA;
    t->baseline = hB + bA;
    return;
  }
  static const char* const kGlyphs[] = {"\xE5", "\xF2", "\xF2\xF2", "\xF2\xF2\xF2", "\xF2", "\xD5", "\xC8", "\xC7"};
  const char* text = kGlyphs[std::clamp(family, 0, 7)];
  int a = 0;
  const int dex = dexOf(mathAttrs, level <= 0 ? e->symbolSize : e->subSymbolSize, "Symbol");
  const int f = height(dex, &a);
  const int w = width(text, int(std::strlen(text)), dex);
  int Y, glyphX, bx, by, ax, cx, cy;
  // The formulas are those of script with the glyph as the base: its axis is f / 2 and its
  // baseline a.
  if (form >= 4) {
    // Limits beside the glyph, like scripts.
    int h0 = 0, a1 = 0;
    eqnFontHtBl(wp, level, &h0, nullptr);
    eqnFontHtBl(wp, level + 1, nullptr, &a1);
    const double r = e->superscriptHeight < 0 ? -e->superscriptHeight / 100.0 * f : e->superscriptHeight * 1000.0 / 72;
    const double ed = e->subscriptDepth < 0 ? -e->subscriptDepth / 100.0 * h0 : e->subscriptDepth * 1000.0 / 72;
    const int su = int(f / 2 + r + bB - a - hB), sd = int(a + ed - a1 - f / 2);
    // The axis lies low enough for both the upper limit and the body, whichever reaches higher.
    Y = std::max(hB + su, cA);
    glyphX = 0;
    bx = cx = w;
    by = Y - hB - su;
    // The body begins behind the wider limit, so that neither limit runs into it.
    ax = w + std::max(wB, wC);
    cy = Y + sd;
    t->width = wA + w + std::max(wB, wC);
    t->height = std::max({hB + su + sd + hC, f, hA});
  } else {
    // Limits centred above and below the glyph.
    Y = std::max(f / 2 + hB, cA);
    const int K = std::max({w, wB, wC});
    glyphX = (K - w) / 2;
    bx = (K - wB) / 2;
    by = Y - f / 2 - hB;
    ax = K;
    cx = (K - wC) / 2;
    cy = Y + f / 2;
    t->width = wA + K;
    t->height = Y + std::max(hA - cA, hC + f / 2);
  }
  t->axis = Y;
  // The operator passes on its body's baseline, so text behind it lines up with the body rather
  // than with the glyph.
  t->baseline = bA + Y - cA;
  FmGob* g = gob(t, w, f, text, glyphX, Y - f / 2);
  g->ascent = a;
  g->attrDex = dex;
  g->eqnCode = code;
  // Adding this gob can move the array, which is why the glyph's fields are filled in before it.
  FmGob* c = gob(t, 0, t->height, nullptr, 0, Y - f / 2);
  c->attrDex = dex;
  c->eqnCode = code;
  place(t, Bp, bx, by);
  place(t, A, ax, Y - cA);
  place(t, Cp, cx, cy);
}

// ---------------------------------------------------------------------------
// Roots.

void Layout::root(EqnTemplate* t, int level) {
  EqnLine* A = t->slotA;
  EqnLine* Bp = t->slotB;
  const int strokeLevel = std::min(level, 2);
  const int th = strokeLevel == 0 ? 8 : strokeLevel == 1 ? 6 : 4;
  const int dex = dexOf(mathAttrs, levelSize(e, strokeLevel), "Symbol");
  const int wA = W(A), hA = H(A), wB = W(Bp), hB = H(Bp), cB = C(Bp), bB = B(Bp);
  // The sign is 100 higher than the radicand, and k marks 62 percent of it: hB 200 gives Hh 300
  // and k 186.
  const int Hh = hB + 100, k = 62 * Hh / 100;
  // The radicand starts at 150, or further right when the index needs it: an index 40 wide keeps
  // 150, one 80 wide gives 180.
  const int xo = wA + 50 <= 99 ? 150 : wA + 100;
  // A tall index pushes the radicand down; otherwise 50 are kept above it for the bar.
  const int yo = hA - k + 25 <= 49 ? 50 : hA - k + 25;
  auto mark = [&](FmGob* g, int code, int ascent) {
    g->eqnCode = code;
    g->ascent = ascent;
    g->attrDex = dex;
  };
  mark(gob(t, 100, Hh, nullptr, xo - 150, yo - 50), 1280 + strokeLevel, k);
  // The bar begins with the sign, 150 left of the radicand, and ends 25 behind it, where the
  // template's width ends too.
  mark(gob(t, wB + 175, th, nullptr, xo - 150, yo - 50), EQN_CODE_ROOT_BAR, k);
  mark(gob(t, wB + 75, 0, nullptr, 0, 0), EQN_CODE_ROOT_BAR, 0);
  place(t, Bp, xo, yo);
  // The index's right edge is 100 left of the radicand, and its bottom is tied to k, so a taller
  // index grows upwards.
  place(t, A, xo - 100 - wA, yo - 75 - hA + k);
  // The third slot was laid out with the others but a root shows none of it, so its gobs are freed
  // here instead of being taken.
  toss(t->slotC);
  t->width = xo + wB + 25;
  t->height = yo + hB + 50;
  t->axis = yo + cB;
  t->baseline = yo + bB;
}

// ---------------------------------------------------------------------------
// Arrows.

void Layout::arrow(EqnTemplate* t, int level) {
  EqnLine* L = t->slotA ? t->slotA : t->slotB;
  const int q = level <= 0 ? 30 : level == 1 ? 20 : 10;
  const int x = level <= 0 ? 200 : level == 1 ? 125 : 75;
  int a = 0;
  const int dex = dexOf(mathAttrs, levelSize(e, level), "Symbol");
  const int f = height(dex, &a);
  // The arrow runs at the middle of its font's height, so half of that is taken off to leave q
  // between label and arrow. With q 30 and f 200 this is -70: the label overlaps the gob's empty
  // part.
  const int qq = q - f / 2;
  const int wL = W(L), hL = H(L), bL = B(L);
  // The arrow sticks out by x on both sides of its label, and is 2 * x long without one.
  const int Wd = wL + 2 * x, Hh = hL + qq + f;
  const bool above = t->subtype == 1 || t->subtype == 4 || t->subtype == 7;
  FmGob* g = gob(t, Wd, f, nullptr, 0, above ? Hh - f : 0);
  g->eqnCode = 2048 + t->subtype;
  g->ascent = a;
  g->attrDex = dex;
  // The axis follows the arrow in both cases. With the label above, the baseline comes from the
  // arrow's font, with it below, from the label.
  if (above) {
    place(t, L, x, 0);
    t->axis = Hh - f / 2;
    t->baseline = Hh - f + a;
  } else {
    place(t, L, x, f + qq);
    t->axis = f / 2;
    t->baseline = bL + f + qq;
  }
  t->width = Wd;
  t->height = Hh;
}

// ---------------------------------------------------------------------------
// Matrices.

void Layout::matrix(EqnTemplate* t, int level) {
  int a = 0;
  const int dex = dexOf(mathAttrs, levelSize(e, level), "Times");
  const int f = height(dex, &a);
  // Row space works like a pile's line space: -150 leaves half a font height between rows, and
  // points count from row to row.
  const int rowGap = e->matrixRowSpace < 0 ? int(double(f) * (-e->matrixRowSpace - 100) / 100)
                                           : int(e->matrixRowSpace * 1000.0 / 72 - f);
  // Here a percentage is the gap itself, with no 100 taken off: -50 is half a font height.
  const int colGap = e->matrixColSpace < 0 ? int(double(f) * -e->matrixColSpace / 100) : int(e->matrixColSpace * 1000.0 / 72);
  const int rows = t->rows, cols = t->cols;
  auto cell = [&](int r, int c) { return t->cells[r][c]; };
  // The greatest row height and centre over the whole matrix, used for each row when rows are to
  // be equal.
  int R = 0, Rc = 0;
  for (int r = 0; r < rows; ++r) {
    int h = 0, c = 0, d = 0;
    for (int k = 0; k < cols; ++k) {
      h = std::max(h, H(cell(r, k)));
      c = std::max(c, C(cell(r, k)));
      d = std::max(d, h - c);
    }
    R = std::max(R, c + d);
    Rc = std::max(Rc, c);
  }
  // Positions are kept row by row: in a matrix of three columns, row 2, column 1 has index 7.
  std::vector<int> cy(size_t(rows) * size_t(cols)), cx(size_t(rows) * size_t(cols));
  int y = 0;
  for (int r = 0; r < rows; ++r) {
    int rh = R, rc = Rc;
    if (!t->equalRows) {
      rh = rc = 0;
      for (int k = 0; k < cols; ++k) {
        rh = std::max(rh, H(cell(r, k)));
        rc = std::max(rc, C(cell(r, k)));
      }
    }
    for (int k = 0; k < cols; ++k) {
      // Unless rows align at top or bottom, the cells' centres are brought to the row's centre
      // line.
      int v = y + rc - C(cell(r, k));
      if (t->rowAlign == EQN_ROW_TOP) v = y;
      else if (t->rowAlign == EQN_ROW_BOTTOM) v = y + rh - H(cell(r, k));
      cy[size_t(r) * size_t(cols) + size_t(k)] = v;
    }
    y += rh + rowGap;
  }
  // Takes off the gap added behind the last row.
  const int T = std::max(0, y - rowGap);
  auto point = [&](int r, int k) {
    const EqnLine* p = cell(r, k);
    if (!p) return 0;
    switch (t->colAlign) {
      case EQN_ALIGN_EQUALS: return eqnXposOfTmpl(wp, p, EQN_SYMBOL, EQN_SYM_EQUALS, '=');
      case EQN_ALIGN_MARKER: return eqnXposOfTmpl(wp, p, EQN_SYMBOL, EQN_SYM_SPACE, 0);
      case EQN_ALIGN_DECIMAL: return eqnXposOfTmpl(wp, p, EQN_SYMBOL, EQN_SYM_ORDINARY, '.');
      default: return 0;
    }
  };
  // Width left and right of the alignment point. For left, centred and right columns the point is
  // 0, so Lg stays 0 and Rg is the widest cell.
  int Lg = 0, Rg = 0;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) {
      Lg = std::max(Lg, point(r, k));
      Rg = std::max(Rg, W(cell(r, k)) - point(r, k));
    }
  int x = 0;
  for (int k = 0; k < cols; ++k) {
    int colW = Lg + Rg, Lc = Lg;
    // Without equal columns each one is measured on its own. The two sides are maximized
    // separately, so a column may be wider than its widest cell: points 100 and 20 in cells 120
    // and 90 wide need 100 + 70.
    if (!t->equalCols) {
      int Rc2 = 0;
      Lc = 0;
      for (int r = 0; r < rows; ++r) {
        Lc = std::max(Lc, point(r, k));
        Rc2 = std::max(Rc2, W(cell(r, k)) - point(r, k));
      }
      colW = std::max(0, Lc + Rc2);
    }
    for (int r = 0; r < rows; ++r) {
      const int wc = W(cell(r, k));
      int v;
      switch (t->colAlign) {
        case EQN_ALIGN_LEFT: v = x; break;
        case EQN_ALIGN_RIGHT: v = x + colW - wc; break;
        case EQN_ALIGN_EQUALS: case EQN_ALIGN_MARKER: case EQN_ALIGN_DECIMAL: v = x + Lc - point(r, k); break;
        default: v = x + (colW - wc) / 2; break;
      }
      cx[size_t(r) * size_t(cols) + size_t(k)] = v;
    }
    x += colW + colGap;
  }
  const int Wd = std::max(0, x - colGap);
  // A gob without width and with the matrix's full height comes before the cells and carries the
  // matrix's code.
  FmGob* lead = gob(t, 0, T, nullptr, 0, 0);
  lead->eqnCode = 2304 + t->subtype;
  lead->ascent = T - rowGap + a;
  lead->attrDex = dex;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) {
      const size_t i = size_t(r) * size_t(cols) + size_t(k);
      EqnLine* p = cell(r, k);
      place(t, p, cx[i], cy[i]);
      if (p) {
        // Pile widths and centres include the line's x and y, so the position may be stored only
        // after the last measurement of the cells.
        p->x = cx[i];
        p->y = cy[i];
      }
    }
  t->width = Wd;
  t->height = T;
  t->axis = t->baseline = T / 2;
}

// Takes a pile back to its state before layout, down through all slots and cells. The tree itself
// stays, so it can be formatted again without being rebuilt from the tokens.
void clearPile(WPX* wp, EqnLine* pile) {
  for (EqnLine* l = pile; l; l = l->next) {
    eqnFreeGobs(wp, &l->gobs, &l->numGobs);
    l->x = l->y = l->width = l->height = l->axis = l->baseline = 0;
    l->layoutStamp = 0;
    for (int i = 0; i < l->numTemplates; ++i) {
      EqnTemplate& t = l->templates[i];
      eqnFreeGobs(wp, &t.gobs, &t.numGobs);
      t.x = t.y = t.width = t.height = t.axis = t.baseline = 0;
      clearPile(wp, t.slotA);
      clearPile(wp, t.slotB);
      clearPile(wp, t.slotC);
      // The rows and columns may be set while there are no cells, hence the test.
      for (int r = 0; r < t.rows && t.cells; ++r)
        for (int c = 0; c < t.cols; ++c) clearPile(wp, t.cells[r][c]);
    }
  }
}

}  // namespace

void EqnFormatBead(WPX* wp, int bead) {
  EdEquationBead* e = EqnBeadAt(wp, bead);
  if (!e) return;
  // Old gobs and measures are cleared before the tree is fetched, so nothing of the last layout is
  // left in it.
  EqnTossGobs(wp, bead);
  EqnLine* tree = EqnBeadTree(wp, bead);
  if (!tree) return;
  Layout(wp, bead).pile(tree, 0);
}

// Lays out one pile at a given level, without clearing it first; the bead supplies sizes and
// spacing.
void eqnFormatEquation(WPX* wp, int bead, EqnLine* pile, int level) {
  if (EqnBeadAt(wp, bead)) Layout(wp, bead).pile(pile, level);
}

void EqnTossGobs(WPX* wp, int bead) {
  if (EdEquationBead* e = EqnBeadAt(wp, bead)) clearPile(wp, e->tree);
}

void EqnTossAllGobs(WPX* wp) {
  // Bead indexes start at 1, and entries may be null.
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i] && wp->beads[i]->beadClass == ED_EQUATION) EqnTossGobs(wp, i);
}

namespace {
const EqnLine* lastLine(const EqnLine* pile) {
  while (pile && pile->next) pile = pile->next;
  return pile;
}
}  // namespace

// The last line's bottom edge, which takes in all gaps between lines but none after the last.
int EqnPileHeight(WPX*, const EqnLine* pile) {
  pile = lastLine(pile);
  return pile ? pile->y + pile->height : 0;
}

int EqnPileWidth(WPX*, const EqnLine* pile) {
  int w = 0;
  for (; pile; pile = pile->next) w = std::max(w, pile->x + pile->width);
  return w;
}

// One line is centred on its own axis, so a fraction's rule meets its neighbours; several lines
// are centred as a block.
int EqnPileYCenter(WPX* wp, const EqnLine* pile) {
  if (!pile) return 0;
  if (!pile->next) return pile->y + pile->axis;
  return EqnPileHeight(wp, pile) / 2;
}

// With several lines the last one gives the baseline.
int EqnPileBaseline(WPX*, const EqnLine* pile) {
  pile = lastLine(pile);
  return pile ? pile->y + pile->baseline : 0;
}

// Counts only gobs still held by the lines, so a slot whose parent has taken them gives 0.
int EqnPileNumGobs(WPX*, const EqnLine* pile) {
  int n = 0;
  for (; pile; pile = pile->next) n += pile->numGobs;
  return n;
}

int eqnXposOfTmpl(WPX*, const EqnLine* line, int type, int subtype, int ch) {
  if (!line) return 0;
  // The left edge of template i, as the sum of the widths before it; i may equal the number of
  // templates and then gives the line's right end.
  auto at = [&](int i) {
    int x = line->x;
    for (int k = 0; k < i; ++k) x += line->templates[k].width;
    return x;
  };
  auto isSym = [&](const EqnTemplate& t) { return t.type == EQN_SYMBOL; };
  if (type == EQN_SYMBOL && subtype == EQN_SYM_ORDINARY && ch == '.') {
    // The last point in the line wins. Without one, the number is taken to end behind its last
    // digit, so 12 lines up with the 12 of 12.5.
    int dot = -1, digit = -1;
    for (int i = 0; i < line->numTemplates; ++i) {
      const EqnTemplate& t = line->templates[i];
      if (!isSym(t) || t.subtype == EQN_SYM_SPACE) continue;
      if (t.text[0] == '.') dot = i;
      if (std::isdigit(static_cast<unsigned char>(t.text[0]))) digit = i;
    }
    if (dot >= 0) return at(dot);
    if (digit >= 0) return at(digit + 1);
    return 0;
  }
  for (int i = 0; i < line->numTemplates; ++i) {
    const EqnTemplate& t = line->templates[i];
    if (t.type != type) continue;
    bool match;
    if (type != EQN_SYMBOL) {
      match = t.subtype == subtype;
    } else if (subtype == EQN_SYM_EQUALS) {
      // Any relation of the equals class matches, and so does a symbol of another class with the
      // wanted character.
      match = t.subtype == EQN_SYM_EQUALS || (t.subtype != EQN_SYM_SPACE && t.text[0] == ch);
    } else if (subtype == EQN_SYM_SPACE) {
      const auto* u = reinterpret_cast<const unsigned char*>(t.text);
      // For spaces ch is a width: callers looking for the alignment marker pass 0 and so find a
      // space of no width.
      match = t.subtype == EQN_SYM_SPACE &&
              int32_t(uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3]) == ch;
    } else {
      match = t.subtype == subtype && t.text[0] == ch;
    }
    if (match) return at(i);
  }
  return 0;
}

// Standard font measures for placing scripts: Times at 12, 8 or 6 points by level, not the sizes
// set in the bead. Either output may be null.
int eqnFontHtBl(WPX* wp, int level, int* height, int* ascent) {
  WpTextAttrs a = EqnGetStyleEntry(wp, nullptr, nullptr)->attrs;
  a.face = WpFontName(wp, "Times");
  a.size = int16_t(level <= 0 ? 12 : level == 1 ? 8 : 6);
  int asc = 0;
  const int h = FmFontHeight(wp, nullptr, WpFindAttsInTable(wp, &a), &asc);
  if (height) *height = h;
  if (ascent) *ascent = asc;
  return h;
}

int eqnGetAttrDex(WPX* wp, int bead, WpTextAttrs* attrs, int level) {
  // Writes the level's size into the caller's attributes; when the bead is no equation their own
  // size is used.
  if (EdEquationBead* e = EqnBeadAt(wp, bead)) attrs->size = int16_t(levelSize(e, level));
  return WpFindAttsInTable(wp, attrs);
}

// How far a line at 55 degrees runs sideways over the height, rounded: 100 gives 70.
int eqnSlashWidth(int height) { return int(height / std::tan(55.0 * std::numbers::pi / 180.0) + 0.5); }
// The steeper slash at 75 degrees: a height of 100 gives 27.
int eqnVertSlashWidth(int height) { return int(height / std::tan(75.0 * std::numbers::pi / 180.0) + 0.5); }
