// Editing inside an equation. Changes that insert or delete tokens work on a copy
// of the bead put in place with edReplaceBead (which records the undo and dirties
// the layout); changes of styles, attributes, nudges and alignment change the bead
// in place and give it a new number, so that its tree is rebuilt.
#include "eqnedit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "fmrefs.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpapply.h"
#include "wpselect.h"
#include "wpundo.h"
#include "xlt.h"

// Edits the tokens of an EQUATION bead at the cursor or selection kept in wp. Text and templates
// are first turned into tokens, then go through one insert routine, which removes a legal
// selection, splices the new tokens into a copy of the bead and sets the cursor. Range
// legalization decides which spans may be cut without splitting a template, and deletion accepts
// only such spans. Style, attribute and nudge changes rewrite tokens where they stand and must
// finish with the in-place commit. Alignment and matrix queries start from the pile that holds the
// cursor.
const char* const kEqnTypingLabel = "Equation typing";
const char* const kEqnPasteLabel = "Equation paste";

namespace {

// The bead holding both ends of the selection when it is an EQUATION bead, else 0.
int selectionBead(WPX* wp) {
  const int b = wp->selStart.bead;
  return wp->selEnd.bead == b && EqnBeadAt(wp, b) ? b : 0;
}

bool haveSelection(const WPX* wp) {
  return wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset;
}

// The token offsets of the selection, clamped into the bead.
void selectionOffsets(WPX* wp, EdEquationBead* e, int* from, int* to) {
  *from = std::clamp(wp->selStart.offset, 0, e->numToks);
  *to = std::clamp(wp->selEnd.offset, *from, e->numToks);
}

// Must come last in an in-place change: the new number makes the tree built before it stale, so
// pile and template pointers taken earlier should not be used afterwards.
void commitInPlace(WPX* wp, int b) {
  EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
  e->beadNum = wp->nextBeadNum++;
  FmBeadsChanged(wp, b, b);
  wp->modified = wp->contentChanged = true;
}

// Tokens of the template (or begin, end token) at i, with all its slots.
int tokSpan(WPX* wp, const EqnToken* toks, int n, int i) {
  // Begin, end and line-break tokens without slots count as themselves. A template with two slots
  // of one symbol each spans 1 + 3 + 3 = 7 tokens, since each slot brings its begin and end.
  if (toks[i].kind != EQN_TMPL) return 1;
  int k = i + 1;
  const int slots = eqnNumSubEquations(wp, &toks[i]);
  for (int s = 0; s < slots && k < n; ++s) {
    const int m = eqnNumToks(wp, toks + k, toks + n);
    // A missing slot ends the walk, so the tokens of a following sibling are not taken as part of
    // this template.
    if (m == 0) break;
    k += m;
  }
  return k - i;
}

// The resolved attributes of a token: its style's, with its own merged over them.
void resolveTok(WPX* wp, const EqnToken& t, uint32_t* flags, WpTextAttrs* attrs) {
  const EqnStyle* s = EqnGetStyleEntry(wp, t.style, nullptr);
  *attrs = s->attrs;
  *flags = s->attrFlags;
  // The merge starts from the token's own values and takes from the style what attrFlags does not
  // mark, so the token's own settings win.
  if (t.attrFlags) {
    WpTextAttrs own = t.attrs;
    WpMergeAttrs(wp, &own, t.attrFlags, &s->attrs);
    *attrs = own;
    *flags |= t.attrFlags;
  }
}

// Walks the top-level templates of [from, to), stepping over their slots.
template <class F>
void forTopTemplates(WPX* wp, EdEquationBead* e, int from, int to, F&& fn) {
  EqnToken* t = EdEqnTokens(e);
  for (int k = from; k < to;) {
    if (t[k].kind == EQN_TMPL) {
      fn(t[k]);
      // The span is measured after fn has run, so fn may change nudges but must not add or remove
      // tokens or alter what the slot count depends on.
      k += tokSpan(wp, t, e->numToks, k);
    } else {
      ++k;
    }
  }
}

// The first line of the pile that holds the token at the cursor.
EqnLine* pileAtCursor(WPX* wp, int* bead) {
  *bead = 0;
  const int b = wp->selStart.bead;
  EdEquationBead* e = EqnBeadAt(wp, b);
  EqnLine* tree = EqnBeadTree(wp, b);
  if (!e || !tree) return nullptr;
  // An offset behind the last token is pulled back onto the closing end token, so that there is
  // always a token to look up.
  const int off = std::clamp(wp->selStart.offset, 0, e->numToks - 1);
  EqnLine* l = eqnEquationOfTok(wp, tree, EdEqnTokens(e) + off);
  while (l && l->prev) l = l->prev;
  *bead = b;
  return l;
}

}  // namespace

// Returns a copy that is not yet in the document; the caller puts it in place with edReplaceBead.
EdEquationBead* eqnCopyInserting(WPX* wp, int bead, int at, const EqnToken* toks, int n) {
  auto* copy = static_cast<EdEquationBead*>(edCopyBead(wp, wp->beads[bead]));
  const int old = copy->numToks;
  at = std::clamp(at, 0, old);
  copy->numToks += n;
  // The count is raised before the size is normalized so that the bead has room for the new
  // tokens. The call may hand back another bead, which is why the token pointer is fetched only
  // afterwards.
  copy = edNormalizeEquationBeadSize(wp, copy);
  EqnToken* t = EdEqnTokens(copy);
  std::memmove(static_cast<void*>(t + at + n), t + at, size_t(old - at) * sizeof(EqnToken));
  std::memcpy(static_cast<void*>(t + at), toks, size_t(n) * sizeof(EqnToken));
  return copy;
}

// Returns the offset at which the first token went in, or -1 when there is nothing to insert or
// the cursor is in no equation. Removal of the selection and insertion share one undo label.
int eqnInsertToks(WPX* wp, const EqnToken* toks, int n) {
  if (!toks || n <= 0 || !EqnBeadAt(wp, wp->selStart.bead)) return -1;
  const char* label = XLT(kEqnTypingLabel);
  WpUndoStart(wp, label);
  std::vector<EqnToken> kept;
  if (haveSelection(wp)) {
    WpRange r{wp->selStart, wp->selEnd};
    EqnToken* out = nullptr;
    const int k = EqnDeleteToks(wp, &r, &out);
    if (k > 0) kept.assign(out, out + k);
    FmFree(wp, out);
    wp->selStart = wp->selEnd = r.start;
  }
  const int b = wp->selStart.bead;
  // Fetched only now, because deleting the selection replaces the bead.
  EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
  const int old = e->numToks;
  // Keeps the insertion between the outer begin and end tokens. An offset on a begin token moves
  // behind it, since nothing may stand between a template and its slot.
  const int off = std::clamp(wp->selStart.offset, 1, std::max(old - 1, 1));
  int i = off < old && EdEqnTokens(e)[off].kind == EQN_BEGIN ? off + 1 : off;
  i = std::min(i, old);
  // A former selection goes into the first slot of an inserted template; text
  // typed over a selection replaces it.
  std::vector<EqnToken> all(toks, toks + n);
  if (!kept.empty() && eqnNumSubEquations(wp, &toks[0]) > 0) {
    // Index 2 is just behind the first slot's begin token, so a fraction put over a selected x
    // becomes fraction, begin, x, end, begin, end.
    const int j = n > 1 && toks[1].kind == EQN_BEGIN ? 2 : 1;
    all.insert(all.begin() + j, kept.begin(), kept.end());
  }
  EdEquationBead* copy = eqnCopyInserting(wp, b, i, all.data(), int(all.size()));
  edReplaceBead(wp, b, copy);
  // After a template with slots the cursor enters the first slot: a fraction inserted at 1 has its
  // slot's begin token at 2, so the cursor goes to 3.
  const int cur = off + 1 < copy->numToks && EdEqnTokens(copy)[off + 1].kind == EQN_BEGIN ? off + 2 : off + 1;
  WpSetUnaryCursor(wp, b, cur, false);
  WpUndoEnd(wp, label);
  return i;
}

void EqnInsertText(WPX* wp, const char* text) {
  const int b = wp->selStart.bead;
  EdEquationBead* e = EqnBeadAt(wp, b);
  if (!text || !*text || !e) return;
  EqnToken proto{};
  proto.kind = EQN_TMPL;
  proto.type = EQN_SYMBOL;
  proto.style = EqnHashName(wp, "Math");
  const int off = std::clamp(wp->selStart.offset, 1, std::max(e->numToks - 1, 1));
  if (off < e->numToks) {
    const EqnToken* t = EdEqnTokens(e);
    // New symbols take over the attributes of the symbol before the cursor or, right behind a
    // begin token, of the one after it. Only ordinary symbols with attributes of their own are
    // copied from.
    const EqnToken& src = t[off - 1].kind == EQN_BEGIN ? t[off] : t[off - 1];
    if (src.kind == EQN_TMPL && src.type == EQN_SYMBOL && src.subtype == EQN_SYM_ORDINARY && src.attrFlags) {
      proto.attrs = src.attrs;
      proto.attrFlags = src.attrFlags;
    }
  }
  std::vector<EqnToken> toks;
  for (const char* c = text; *c; ++c) {
    EqnToken t = proto;
    if (*c == '\n') {
      t.type = EQN_BREAK;
      t.attrs = {};
      t.attrFlags = 0;
    } else if (std::isspace(static_cast<unsigned char>(*c))) {
      // White space other than a newline gives no token, so "a b" inserts two symbols.
      continue;
    } else {
      t.text[0] = *c;
    }
    toks.push_back(t);
  }
  // Text of blanks alone returns here, before the selection would be deleted.
  if (toks.empty()) return;
  const int i = eqnInsertToks(wp, toks.data(), int(toks.size()));
  // The insert routine places the cursor for a single token; here it moves behind the whole run,
  // so three symbols inserted at 3 leave it at 6.
  if (i >= 0) WpSetUnaryCursor(wp, wp->selStart.bead, i + int(toks.size()), false);
}

void EqnInsertTemplate(WPX* wp, int type, int subtype, int value, int cols, int rowAlign, int colAlign,
                       int equalRows, int equalCols) {
  EqnToken t{};
  t.kind = EQN_TMPL;
  t.type = uint32_t(type);
  t.subtype = uint32_t(subtype);
  t.style = EqnHashName(wp, "Math");
  if (type == EQN_SYMBOL) {
    if (subtype == EQN_SYM_SPACE) {
      const auto v = uint32_t(value);
      // The width is stored high byte first: 0x00010000 becomes the bytes 0, 1, 0, 0.
      t.text[0] = char(v >> 24);
      t.text[1] = char(v >> 16);
      t.text[2] = char(v >> 8);
      t.text[3] = char(v);
    } else {
      t.text[0] = char(value);
    }
    if (subtype == EQN_SYM_ORDINARY && (wp->typingFlags & WP_TM_FACE)) {
      // A face chosen for the next symbol is used once.
      t.attrs.face = wp->typingAttrs.face;
      t.attrFlags |= WP_TM_FACE;
      wp->typingFlags &= ~uint32_t(WP_TM_FACE);
    }
  } else if (type == EQN_MATRIX) {
    t.text[0] = char(std::clamp(value, 0, 255));
    t.text[1] = char(std::clamp(cols, 0, 255));
    // Row alignment fills the low byte, column alignment the second, the flags the third: baseline
    // rows (3), centered columns (1) and both equal flags give 0x30103.
    t.aligns = uint32_t(rowAlign & 0xFF) | uint32_t(colAlign & 0xFF) << 8 |
               uint32_t((equalRows ? EQN_EQUAL_ROWS : 0) | (equalCols ? EQN_EQUAL_COLS : 0)) << 16;
  }
  std::vector<EqnToken> toks{t};
  if (type == EQN_FENCE || (type >= EQN_FRACTION && type <= EQN_MATRIX) || type == EQN_BREAK) {
    EqnToken begin{}, end{};
    begin.kind = EQN_BEGIN;
    end.kind = EQN_END;
    // The slot count is read from t, so t must be filled in before this point. Each slot starts as
    // an empty begin and end pair, which keeps the array well formed.
    for (int s = eqnNumSubEquations(wp, &t); s > 0; --s) {
      toks.push_back(begin);
      toks.push_back(end);
    }
  }
  eqnInsertToks(wp, toks.data(), int(toks.size()));
}

// Widens, shrinks or collapses the range until it cuts no template apart. Both ends finish in one
// bead, in order and between its outer begin and end tokens. A range outside any equation
// collapses to its start.
void EqnLegalizeRange(WPX* wp, WpRange* range) {
  WpLoc& a = range->start;
  WpLoc& z = range->end;
  if (a.bead != z.bead) {
    // When the ends lie in different beads, the start's equation wins and the range runs to its
    // closing end token; failing that, the end's equation is taken from offset 1.
    if (EdEquationBead* e = EqnBeadAt(wp, a.bead)) z = {a.bead, e->numToks - 1};
    else if (EqnBeadAt(wp, z.bead)) a = {z.bead, 1};
    else {
      z = a;
      return;
    }
  }
  EdEquationBead* e = EqnBeadAt(wp, a.bead);
  if (!e) return;
  const int n = e->numToks;
  EqnToken* toks = EdEqnTokens(e);
  int s = std::clamp(a.offset, 0, n), t = std::clamp(z.offset, 0, n);
  if (s > t) std::swap(s, t);
  auto store = [&] {
    a.offset = s < 1 ? 1 : s;
    z.offset = t >= n ? n - 1 : t;
  };
  // Neither end may rest on a begin token: the start steps into the slot, the end steps back. If
  // they meet or cross, the range becomes empty at the later offset.
  if (s == 0 || (s < n && toks[s].kind == EQN_BEGIN)) ++s;
  if (t == n || (t < n && t > 0 && toks[t].kind == EQN_BEGIN)) --t;
  if (s >= t) {
    t = std::max(s, t);
    s = t;
    return store();
  }
  EqnLine* tree = EqnBeadTree(wp, a.bead);
  if (!tree) return store();
  // A range that covers one end token alone is stretched back to the template offset before its
  // end.
  if (toks[s].kind == EQN_END && t == s + 1) s = EqnPrevTmplOffset(wp, a.bead, t);
  // Whole templates from the start to the end: legal as it is.
  int k = s;
  while (k < t && toks[k].kind == EQN_TMPL) k += tokSpan(wp, toks, n, k);
  // The walk lands exactly on t only if whole templates fill the range. With a seven-token
  // fraction at 1, an end at 8 matches, while an end at 3 is overshot and needs the descent below.
  if (k == t) return store();
  if (t < n && eqnEquationOfTok(wp, tree, toks + s) == eqnEquationOfTok(wp, tree, toks + t)) return store();
  // Descend from the root pile to the pile where the ends part.
  EqnLine* pile = tree;
  for (int guard = 0; pile && guard < 1000; ++guard) {
    // Entry 0 of a line is its marker, so the start is held at or behind the first real entry; the
    // end is likewise held at the last line's closing marker.
    if (pile->numTemplates > 1) s = std::max(s, eqnTokOffset(e, pile->templates[1].firstTok));
    EqnLine* endLine = nullptr;
    for (EqnLine* l = pile; l && !endLine; l = l->next) {
      if (!l->numTemplates) continue;
      const int first = eqnTokOffset(e, l->templates[0].firstTok), last = eqnTokOffset(e, l->templates[l->numTemplates - 1].firstTok);
      if (!l->next && t > last) t = last;
      if (t >= first && t <= last) endLine = l;
    }
    EqnLine* startLine = nullptr;
    for (EqnLine* l = pile; l && !startLine; l = l->next)
      if (l->numTemplates && toks + s >= l->templates[0].firstTok &&
          toks + s <= l->templates[l->numTemplates - 1].firstTok)
        startLine = l;
    if (!startLine || !endLine) break;
    auto entryOf = [&](EqnLine* l, int off) {
      int i = eqnEntryOfTok(l, toks + off);
      // The last entry is the line's closing marker; an offset on it counts as belonging to the
      // entry before.
      if (i == l->numTemplates - 1 && i > 0) --i;
      return i;
    };
    const int si = entryOf(startLine, s), ei = entryOf(endLine, t);
    EqnTemplate* se = &startLine->templates[si];
    EqnTemplate* ee = &endLine->templates[ei];
    auto nextFirst = [&](EqnLine* l, int i) { return eqnTokOffset(e, l->templates[std::min(i + 1, l->numTemplates - 1)].firstTok); };
    auto middle = [&](EqnLine* l, int i) {
      const int f = eqnTokOffset(e, l->templates[i].firstTok);
      return f + (nextFirst(l, i) - f) / 2;
    };
    if (se != ee) {
      // The ends lie in different entries, so each snaps to the nearer edge of its own. With
      // fractions at 4 and 11 and the next entry at 18, the middles are 7 and 14: a start at 9
      // goes to 11 and an end at 13 goes to 11, leaving the range empty.
      const int ns = s > middle(startLine, si) ? nextFirst(startLine, si) : eqnTokOffset(e, se->firstTok);
      const int nt = t > middle(endLine, ei) ? nextFirst(endLine, ei) : eqnTokOffset(e, ee->firstTok);
      s = ns;
      t = nt;
      break;
    }
    EqnLine* ss = eqnSubEquationOfTemplate(wp, startLine, se, toks + s);
    EqnLine* ts = eqnSubEquationOfTemplate(wp, startLine, se, toks + t);
    // Both ends are in the same template. If they share a slot, the search goes on inside it; if
    // not, say one in the numerator and one in the denominator, the whole template is taken.
    if (!ss || ss != ts) {
      s = eqnTokOffset(e, se->firstTok);
      t = nextFirst(startLine, si);
      break;
    }
    pile = ss;
  }
  store();
}

// Deletes only a range that is already legal. Otherwise it changes no token, writes the legal form
// to *range and returns 0. After a deletion the range is collapsed to its start. The result counts
// the tokens handed over in *out, so it is 0 when out is null; the caller frees *out with FmFree.
int EqnDeleteToks(WPX* wp, WpRange* range, EqnToken** out) {
  if (out) *out = nullptr;
  if (!wp->eqnMode || !EqnBeadAt(wp, range->start.bead)) return 0;
  WpRange w = *range;
  EqnLegalizeRange(wp, &w);
  if (w.start.bead != range->start.bead || w.start.offset != range->start.offset ||
      w.end.bead != range->end.bead || w.end.offset != range->end.offset) {
    *range = w;
    return 0;
  }
  const int b = w.start.bead, from = w.start.offset, to = w.end.offset;
  if (to <= from) return 0;
  const int k = to - from;
  auto* copy = static_cast<EdEquationBead*>(edCopyBead(wp, wp->beads[b]));
  EqnToken* t = EdEqnTokens(copy);
  if (out) {
    *out = static_cast<EqnToken*>(FmAlloc(wp, size_t(k) * sizeof(EqnToken)));
    std::memcpy(static_cast<void*>(*out), t + from, size_t(k) * sizeof(EqnToken));
  }
  // The tail is moved while numToks still holds the old count, and only then is the count reduced
  // and the size normalized.
  std::memmove(static_cast<void*>(t + from), t + to, size_t(copy->numToks - to) * sizeof(EqnToken));
  copy->numToks -= k;
  copy = edNormalizeEquationBeadSize(wp, copy);
  edReplaceBead(wp, b, copy);
  range->end = range->start;
  return out ? k : 0;
}

// ---------------------------------------------------------------------------
// Styles and attributes.

const char* EqnGetStyle(WPX* wp) {
  const int b = selectionBead(wp);
  if (!b) return nullptr;
  EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
  const char* math = EqnHashName(wp, "Math");
  int from, to;
  selectionOffsets(wp, e, &from, &to);
  const EqnToken* t = EdEqnTokens(e);
  // Style names are compared as pointers, so a token without a style must be given the hashed
  // "Math" to equal one that names it.
  auto styleOf = [&](const EqnToken& k) { return k.style ? k.style : math; };
  const char* s = from < e->numToks && t[from].kind == EQN_TMPL ? styleOf(t[from]) : math;
  // Returns null for mixed styles; templates nested in slots are compared too.
  for (int i = from; i < to; ++i)
    if (t[i].kind == EQN_TMPL && styleOf(t[i]) != s) return nullptr;
  return s;
}

void EqnSetStyle(WPX* wp, const char* name, const WpTextAttrs* attrs, uint32_t flags) {
  const int b = selectionBead(wp);
  if (!b) return;
  EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
  const char* n = EqnDefineStyle(wp, e, name, attrs, flags);
  int from, to;
  selectionOffsets(wp, e, &from, &to);
  for (int i = from; i < to; ++i) {
    EqnToken& t = EdEqnTokens(e)[i];
    if (t.kind != EQN_TMPL) continue;
    t.style = n;
    // The tokens' own attributes are cleared because they would otherwise override the new style.
    t.attrs = {};
    t.attrFlags = 0;
  }
  commitInPlace(wp, b);
}

// Reports the attributes shared by all selected templates, nested ones included; as soon as two
// differ, flags and attributes are returned empty.
void EqnResolveSelectedTextAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* attrs) {
  *flags = 0;
  *attrs = {};
  const int b = selectionBead(wp);
  if (!b) return;
  bool complete = true;
  if (haveSelection(wp)) {
    EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
    int from, to;
    selectionOffsets(wp, e, &from, &to);
    const EqnToken* t = EdEqnTokens(e);
    const EqnToken* first = nullptr;
    for (int i = from; i < to && complete; ++i) {
      if (t[i].kind != EQN_TMPL) continue;
      if (!first) {
        first = &t[i];
        resolveTok(wp, t[i], flags, attrs);
        continue;
      }
      // With *flags at 0 the first template has neither own nor style attributes set, so another
      // of the same style without its own must resolve alike and needs no comparison.
      if (t[i].style == first->style && !t[i].attrFlags && !*flags) continue;
      uint32_t f = 0;
      WpTextAttrs a{};
      resolveTok(wp, t[i], &f, &a);
      uint32_t all = WP_TM_ALL;
      if (f != *flags || !WpMatchTextAttrs(wp, &all, attrs, &a)) {
        *flags = 0;
        *attrs = {};
        complete = false;
      }
    }
  } else {
    WpResolveSelectedFlaggedTextAttrs(wp, flags, nullptr, attrs);
  }
  // Equation text reports itself as italic unless told otherwise.
  if (complete && !(*flags & WP_TM_ITALIC) && !(attrs->textFlags & WP_TF_ITALIC)) {
    *flags |= WP_TM_ITALIC;
    attrs->textFlags |= WP_TF_ITALIC;
  }
}

void EqnApplyAttrs(WPX* wp, uint32_t flags, const WpTextAttrs* attrs) {
  if (!haveSelection(wp)) {
    WpApplyAttrsAndInherits(wp, flags, nullptr, attrs);
    return;
  }
  const int b = selectionBead(wp);
  if (!b || !flags) return;
  EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
  int from, to;
  selectionOffsets(wp, e, &from, &to);
  for (int i = from; i < to; ++i) {
    EqnToken& t = EdEqnTokens(e)[i];
    if (t.kind != EQN_TMPL) continue;
    WpTextAttrs merged = *attrs;
    // Starts from the new values and takes the unflagged ones from the token, so earlier settings
    // of other attributes survive; the flags add up in the same way.
    WpMergeAttrs(wp, &merged, flags, &t.attrs);
    t.attrs = merged;
    t.attrFlags |= flags & WP_TM_ALL;
  }
  commitInPlace(wp, b);
}

namespace {
// Moves the top-level templates of the selection; nested ones keep their nudges.
template <class F>
void nudgeSelection(WPX* wp, F&& change) {
  const int b = selectionBead(wp);
  if (!b || !haveSelection(wp)) return;
  EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
  int from, to;
  selectionOffsets(wp, e, &from, &to);
  // Slots are stepped over because nudging a template and also its contents would move the
  // contents twice.
  forTopTemplates(wp, e, from, to, change);
  commitInPlace(wp, b);
}
}  // namespace

// For callers that change tokens through a pointer into the bead, such as the one
// EqnGetMatrixTokofCursor returns.
void EqnBeadChangedInPlace(WPX* wp, int bead) { commitInPlace(wp, bead); }

void EqnApplyNudge(WPX* wp, int dx, int dy) {
  nudgeSelection(wp, [&](EqnToken& t) {
    t.xnudge += dx;
    t.ynudge += dy;
  });
}

void EqnSetNudge(WPX* wp, int x, int y) {
  nudgeSelection(wp, [&](EqnToken& t) {
    t.xnudge = x;
    t.ynudge = y;
  });
}

int EqnGetPileAlignType(WPX* wp) {
  int b = 0;
  EqnLine* p = pileAtCursor(wp, &b);
  // A pile of one line gives -1, as does a cursor outside any equation.
  return p && p->next ? p->pileAlign : -1;
}

int EqnSetPileAlignType(WPX* wp, int align) {
  int b = 0;
  EqnLine* p = pileAtCursor(wp, &b);
  if (!p || p->pileAlign == align) return align;
  p->pileAlign = align;
  // The alignment is kept in the type of the pile's begin token, from which the rebuilt tree gets
  // it; the change to the pile itself goes with the old tree.
  if (p->numTemplates && p->templates[0].firstTok->kind == EQN_BEGIN) p->templates[0].firstTok->type = uint32_t(align);
  commitInPlace(wp, b);
  return align;
}

// Finds the matrix under the cursor or the one whose cell directly holds it; in a fraction inside
// a cell the result is null. The pointer leads into the bead's tokens and must not be kept once
// the bead is replaced.
EqnToken* EqnGetMatrixTokofCursor(WPX* wp) {
  int b = 0;
  EqnLine* p = pileAtCursor(wp, &b);
  if (!p || !p->numTemplates) return nullptr;
  EdEquationBead* e = WpBead<EdEquationBead>(wp, b);
  EqnToken* t = EdEqnTokens(e);
  const int off = std::clamp(wp->selStart.offset, 0, e->numToks - 1);
  if (t[off].kind == EQN_TMPL && t[off].type == EQN_MATRIX) return &t[off];
  const int begin = eqnTokOffset(e, p->templates[0].firstTok);
  // The outermost pile begins at 0 and belongs to no template.
  if (begin < 1) return nullptr;
  int depth = 0;
  // Walks back over the sibling slots by counting brackets; the first template met at depth 0 owns
  // the slot. With a matrix at 1 and cells at 2 to 4 and 5 to 7, a cursor at 6 starts from 5,
  // skips 4 to 2 and stops at 1.
  for (int k = begin - 1; k >= 1; --k) {
    if (t[k].kind == EQN_END) ++depth;
    else if (t[k].kind == EQN_BEGIN) --depth;
    else if (depth == 0) return t[k].type == EQN_MATRIX ? &t[k] : nullptr;
  }
  return nullptr;
}
