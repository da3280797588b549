// Attribute resolution. A record holds only what is set locally; the rest comes
// from the paragraph's style, that style's parents and last the top style, whose
// values are the document defaults. Resolved styles are kept in a small cache
// (most recently used first) so that layout's per-bead queries skip the chain walk.
#include "wpresolve.h"

#include <array>
#include <cstring>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpselect.h"
#include "wpstyle.h"
#include "eqnedit.h"

namespace {

// Text flags that are bit fields of textFlags, by flag bit.
struct TextBits {
  uint32_t flag;
  uint16_t bits;
};
constexpr TextBits kTextBits[] = {
    {WP_TM_BOLD, WP_TF_BOLD},           {WP_TM_ITALIC, WP_TF_ITALIC},
    {WP_TM_STRIKE, WP_TF_STRIKE},       {WP_TM_HIDDEN, WP_TF_HIDDEN},
    {WP_TM_CAPS, WP_TF_CAPS},           {WP_TM_UNDERLINE, WP_TF_UNDERLINE},
    {WP_TM_HYPHENATE, WP_TF_HYPHENATE},
};

// Paragraph flags that are bit fields of paraFlags, and those that are words.
struct ParaBits {
  uint32_t flag;
  uint16_t bits;
};
constexpr ParaBits kParaBits[] = {
    {WP_PM_PAGEBREAK, WP_PF_PAGEBREAK}, {WP_PM_KEEPWITH, WP_PF_KEEPWITH},
    {WP_PM_JUSTIFY, WP_PF_JUSTIFY},     {WP_PM_INTOC, WP_PF_INTOC},
    {WP_PM_INDENTTOLEVEL, WP_PF_INDENTTOLEVEL}, {WP_PM_NOSPELL, WP_PF_NOSPELL},
};
// Pointers to members let one table drive both equalParaFlags and WpMergeParaAttrs, so a word
// attribute added there is compared and merged alike. The level and the line spacing group are
// handled by hand in both.
struct ParaWord {
  uint32_t flag;
  int32_t WpParaAttrs::*field;
};
constexpr ParaWord kParaWords[] = {
    {WP_PM_FIRSTINDENT, &WpParaAttrs::firstIndent}, {WP_PM_LEFTINDENT, &WpParaAttrs::leftIndent},
    {WP_PM_RIGHTINDENT, &WpParaAttrs::rightIndent}, {WP_PM_PRESPACING, &WpParaAttrs::preParaSpacing},
    {WP_PM_POSTSPACING, &WpParaAttrs::postParaSpacing},
    {WP_PM_LINESPACING, &WpParaAttrs::lineSpacing}, {WP_PM_HYPHZONE, &WpParaAttrs::hyphZone},
    {WP_PM_HYPHMINFRAG, &WpParaAttrs::hyphMinFrag},
};

// The flags of kTextBits, and by those of them set, the textFlags bits they keep.
constexpr uint32_t kTextBitFlags = [] {
  uint32_t all = 0;
  for (const TextBits& t : kTextBits) all |= t.flag;
  return all;
}();
static_assert(kTextBitFlags < 256);
// An entry holds the union of the bits whose flags are set in its index, so a merge needs one
// lookup instead of a loop: for bold and italic it is WP_TF_BOLD | WP_TF_ITALIC.
constexpr auto kOwnTextBits = [] {
  std::array<uint16_t, 256> own{};
  for (uint32_t set = 0; set < own.size(); ++set)
    for (const TextBits& t : kTextBits)
      if (set & t.flag) own[set] = uint16_t(own[set] | t.bits);
  return own;
}();

bool lineGroupEqual(const WpParaAttrs& a, const WpParaAttrs& b) {
  return a.lineSpacingMode2 == b.lineSpacingMode2 &&
         a.lineSpacingCountHeight == b.lineSpacingCountHeight &&
         a.lineSpacingSep == b.lineSpacingSep;
}

// Flags (of those asked) whose text attribute is equal in a and b; the flags not
// asked come back set.
uint32_t equalTextFlags(uint32_t asked, const WpTextAttrs& a, const WpTextAttrs& b) {
  uint32_t eq = WP_TM_ALL;
  auto test = [&](uint32_t flag, bool same) {
    // A bit is cleared only when it is asked for and differs, which lets callers AND the result
    // into a running set without losing flags they did not ask about.
    if ((asked & flag) && !same) eq &= ~flag;
  };
  for (const TextBits& t : kTextBits) test(t.flag, (a.textFlags & t.bits) == (b.textFlags & t.bits));
  test(WP_TM_POSITION, a.position == b.position);
  test(WP_TM_COLOR, a.color == b.color);
  test(WP_TM_FACE, a.face == b.face);
  test(WP_TM_SIZE, a.size == b.size);
  test(WP_TM_TAG, a.tag == b.tag);
  return eq;
}

// Flags of the resolved list (those asked) whose paragraph attribute is equal.
uint32_t equalParaFlags(uint32_t asked, const WpParaAttrs& a, const WpParaAttrs& b) {
  uint32_t eq = 0xFFFFFFFFu;
  auto test = [&](uint32_t flag, bool same) {
    if ((asked & flag) && !same) eq &= ~flag;
  };
  for (const ParaBits& p : kParaBits) test(p.flag, (a.paraFlags & p.bits) == (b.paraFlags & p.bits));
  for (const ParaWord& w : kParaWords) test(w.flag, a.*w.field == b.*w.field);
  test(WP_PM_LEVEL, a.level == b.level);
  test(WP_PM_LINEGROUP, lineGroupEqual(a, b));
  return eq;
}

// The style whose values an entry takes: the named one, else the top style.
void fillStyleInfo(WPX* wp, WpStyleInfo* e, const char* name) {
  e->name = name;
  // styleBead stays 0 for a name that matches no style, though the values then come from the top
  // style; EdParentStyle passes that 0 on.
  e->styleBead = getStyleBeadGivenHashName(wp, name);
  // A recycled entry still holds another style's values, which would remain if the document had no
  // style to read.
  e->paraAttrs = {};
  e->textAttrs = {};
  int top = WpGetTopStyleBead(wp);
  int s = e->styleBead ? e->styleBead : top;
  if (!s) return;
  const WpStyleRec* rec = WpBead<EdStyleBead>(wp, s)->attrs;
  e->paraAttrs = rec->para.v;
  e->textAttrs = rec->text.v;
  // The masks gather the flags set so far, so the nearest style wins. If a style sets only its
  // size and its parent sets size and face, the size stays the style's and the face comes from the
  // parent. A merge also copies values the ancestor does not itself set; these are provisional,
  // since their flags stay out of the mask and the next ancestor merged overwrites them.
  uint32_t paraMask = rec->para.paraMask, textMask = rec->text.textMask;
  WpStyleChain chain(s);
  int last = s;
  for (int p = getStyleBeadGivenHashName(wp, rec->parentName); chain.next(p);
       p = getStyleBeadGivenHashName(wp, rec->parentName)) {
    rec = WpBead<EdStyleBead>(wp, p)->attrs;
    WpMergeParaAttrs(wp, &e->paraAttrs, paraMask, &rec->para.v);
    paraMask |= rec->para.paraMask;
    WpMergeAttrs(wp, &e->textAttrs, textMask, &rec->text.v);
    textMask |= rec->text.textMask;
    last = p;
  }
  // The top style closes the chain, unless the walk already ended on it. The masks are not updated
  // here, as nothing is merged afterwards.
  if (last != top && top) {
    const WpStyleRec* t = WpBead<EdStyleBead>(wp, top)->attrs;
    WpMergeParaAttrs(wp, &e->paraAttrs, paraMask, &t->para.v);
    WpMergeAttrs(wp, &e->textAttrs, textMask, &t->text.v);
  }
}

// The mask is 16 bits wide but ~ works on a promoted int, so the upper half is cut off: 0x0005
// gives 0xFFFA.
uint32_t inheritedText(uint16_t mask) { return uint32_t(~mask) & 0xFFFFu; }

// The last bead a selected range's walk visits: a range ending at offset 0 of a
// bead takes nothing of that bead, but the walk never ends before its start.
int lastVisited(const WpRange& r) {
  // A range from 5:0 to 8:0 ends at bead 7; one from 5:0 to 5:0 would give 4 and is raised to 5.
  int last = r.end.offset == 0 ? r.end.bead - 1 : r.end.bead;
  return last < r.start.bead ? r.start.bead : last;
}

// Runs fn on each PARAGRAPH bead of the selected ranges, as the two selected-
// paragraph queries walk them.
template <class Fn>
void forSelectedParas(WPX* wp, bool byParagraph, Fn fn) {
  int cookie = 0, column = 0;
  WpRange r;
  while (WpGetNextSelection(wp, &cookie, &column, &r)) {
    // This walk goes from paragraph to paragraph through WpFindParaBeadOfPara, whereas the other
    // steps through visible beads and takes only the PARAGRAPH beads among them.
    if (byParagraph) {
      WpRange pulled = r;
      if (pulled.end.offset == 0 && pulled.end.bead > pulled.start.bead) --pulled.end.bead;
      int lastPara = WpFindLastParaInRange(wp, pulled);
      for (int i = r.start.bead; i >= 1 && i <= lastPara;) {
        int p = WpFindParaBeadOfPara(wp, i);
        if (!p) {
          ++i;
          continue;
        }
        fn(p);
        i = p + 1;
      }
    } else {
      int lastPara = WpFindLastParaInRange(wp, r);
      for (int i = r.start.bead; i && i <= lastPara; i = WpNextVisibleBead(wp, i))
        if (WpClassOf(wp, i) == ED_PARAGRAPH) fn(i);
    }
  }
}

// On return out holds the first paragraph's values and agreeing the flags on which the others
// match it, so a value in out speaks for the whole selection only if its flag is in agreeing. With
// no paragraph met, out is zeroed, agreeing is 0 and inherited is all ones.
void selectedParaAttrs(WPX* wp, bool flagged, uint32_t* agreeing, uint32_t* inherited,
                       WpParaAttrs* out) {
  *agreeing = 0;
  *out = {};
  if (inherited) *inherited = 0xFFFFFFFFu;
  bool first = true;
  forSelectedParas(wp, flagged, [&](int p) {
    WpParaAttrs a{};
    uint32_t inh = 0;
    WpResolveFlaggedParaAttrs(wp, &a, p, inherited ? &inh : nullptr);
    if (inherited) *inherited &= inh;
    if (first) {
      *out = a;
      *agreeing = WP_PARA_RESOLVED_FLAGS;
      first = false;
      return;
    }
    // inToc is not compared: once agreeing, it stays so.
    *agreeing &= equalParaFlags(*agreeing & ~WP_PM_INTOC, *out, a);
  });
}

}  // namespace

// The result points into the bead's attribute record, so it lives no longer than that record, and
// equal addresses from two beads mean a shared record. Null means the class has no text
// attributes; a bead of the classes listed must already have its record.
const WpTextGroup* WpBeadTextGroup(const EdBead* b) {
  switch (b->beadClass) {
    case ED_TEXT:
      return &static_cast<const EdTextBead*>(b)->attrs->text;
    case ED_ERROR:
      return &static_cast<const EdErrorBead*>(b)->attrs->text;
    case ED_PARAGRAPH:
      return &static_cast<const EdParagraphBead*>(b)->attrs->text;
    case ED_STYLE:
      return &static_cast<const EdStyleBead*>(b)->attrs->text;
    default:
      return nullptr;
  }
}

const WpParaGroup* WpBeadParaGroup(const EdBead* b) {
  if (b->beadClass == ED_PARAGRAPH) return &static_cast<const EdParagraphBead*>(b)->attrs->para;
  if (b->beadClass == ED_STYLE) return &static_cast<const EdStyleBead*>(b)->attrs->para;
  return nullptr;
}

int getStyleBeadGivenHashName(WPX* wp, const char* name) {
  if (!name || !*name) return 0;
  for (int i = 2; i < wp->numBeads; ++i) {
    int c = WpClassOf(wp, i);
    if (c == ED_STYLE_END) return 0;
    // Names are compared by address, not by letters, so name must be the very pointer the style
    // record holds; a copy with the same text finds nothing.
    if (c == ED_STYLE && WpBead<EdStyleBead>(wp, i)->attrs->styleName == name) return i;
  }
  return 0;
}

// The entry returned still belongs to the cache: a later call may refill it for another style, and
// WpClearStyleCache frees it, so values needed longer must be copied out. A null name is a key
// like the others and yields the top style's values.
WpStyleInfo* WpGetStyleInfo(WPX* wp, const char* name) {
  WpStyleInfo* prev = nullptr;
  WpStyleInfo* beforeLast = nullptr;
  int count = 0;
  for (WpStyleInfo* e = wp->styleCache; e; prev = e, e = e->next) {
    ++count;
    if (e->name == name) {
      if (prev) {
        prev->next = e->next;
        e->next = wp->styleCache;
        wp->styleCache = e;
      }
      return e;
    }
    // This remembers the entry before the last one, which becomes the end of the list if the last
    // is recycled.
    if (e->next && !e->next->next) beforeLast = e;
  }
  WpStyleInfo* e;
  if (count >= WP_STYLE_CACHE_SIZE) {
    e = prev;  // the least recently used entry is recycled
    if (beforeLast) beforeLast->next = nullptr;
  } else {
    e = static_cast<WpStyleInfo*>(TaskCalloc(wp->task, 1, sizeof(WpStyleInfo)));
  }
  fillStyleInfo(wp, e, name);
  // If the cache holds a single entry, the recycled one is still the head, and linking it to the
  // old head would make it its own successor.
  e->next = e == wp->styleCache ? nullptr : wp->styleCache;
  wp->styleCache = e;
  return e;
}

int EdParentStyle(WPX* wp, int s) {
  const char* parent = WpBead<EdStyleBead>(wp, s)->attrs->parentName;
  return parent ? WpGetStyleInfo(wp, parent)->styleBead : 0;
}

int EdParaStyle(WPX* wp, int p) {
  return EdFindStyleByName(wp, WpBead<EdParagraphBead>(wp, p)->attrs->styleName);
}

int EdNextStyle(WPX* wp, int s) {
  int n = getStyleBeadGivenHashName(wp, WpBead<EdStyleBead>(wp, s)->attrs->nextStyleName);
  // A style with no next style, or with one that is not found, is followed by itself.
  return n ? n : s;
}

void WpClearStyleCache(WPX* wp) {
  for (WpStyleInfo* e = wp->styleCache; e;) {
    WpStyleInfo* next = e->next;
    TaskFree(wp->task, e);
    e = next;
  }
  wp->styleCache = nullptr;
  ++wp->styleCacheClears;
  wp->colorMemoName = nullptr;
  wp->colorMemoBead = 0;
}

void WpMergeAttrs(WPX*, WpTextAttrs* out, uint32_t set, const WpTextAttrs* src) {
  const uint16_t own = kOwnTextBits[set & kTextBitFlags];
  // The flags in set name what out already has; the rest comes from src. With only bold in set,
  // out keeps its bold bit and every other bit of textFlags is taken from src, including bits that
  // no entry of kTextBits covers.
  out->textFlags = uint16_t((out->textFlags & own) | (src->textFlags & ~own));
  if (!(set & WP_TM_POSITION)) out->position = src->position;
  if (!(set & WP_TM_COLOR)) out->color = src->color;
  if (!(set & WP_TM_FACE)) out->face = src->face;
  if (!(set & WP_TM_SIZE)) out->size = src->size;
  if (!(set & WP_TM_TAG)) out->tag = src->tag;
}

void WpMergeParaAttrs(WPX*, WpParaAttrs* out, uint32_t set, const WpParaAttrs* src) {
  // Unlike the text merge, this leaves bits of paraFlags outside the table as out had them.
  for (const ParaBits& p : kParaBits)
    if (!(set & p.flag)) out->paraFlags = uint16_t((out->paraFlags & ~p.bits) | (src->paraFlags & p.bits));
  for (const ParaWord& w : kParaWords)
    if (!(set & w.flag)) out->*w.field = src->*w.field;
  if (!(set & WP_PM_LEVEL)) out->level = src->level;
  if (!(set & WP_PM_LINEGROUP)) {
    out->lineSpacingMode2 = src->lineSpacingMode2;
    out->lineSpacingCountHeight = src->lineSpacingCountHeight;
    out->lineSpacingSep = src->lineSpacingSep;
  }
  // The level is held to 0 to 9 whichever side it came from: a local level of 12 ends as 9.
  if (out->level < 0) out->level = 0;
  if (out->level > 9) out->level = 9;
}

void WpResolveFlaggedTextAttrs(WPX* wp, WpTextAttrs* out, int b, uint32_t* inherited) {
  // For a number out of range or a bead without text attributes, out and inherited are left
  // untouched, so callers set them beforehand.
  if (b < 1 || b >= wp->numBeads) return;
  EdBead* bead = wp->beads[b];
  const WpTextGroup* g = WpBeadTextGroup(bead);
  if (!g) return;
  if (inherited) *inherited = inheritedText(g->textMask);
  const char* style;
  switch (bead->beadClass) {
    case ED_STYLE:
      *out = WpGetStyleInfo(wp, static_cast<EdStyleBead*>(bead)->attrs->styleName)->textAttrs;
      return;
    case ED_PARAGRAPH:
      style = static_cast<EdParagraphBead*>(bead)->attrs->styleName;
      break;
    default: {
      // Text takes its style from the PARAGRAPH bead found by searching on from it. Without one,
      // the null name leads to the top style.
      int p = EdSearchForBeadType(wp, b, ED_PARAGRAPH);
      style = p ? WpBead<EdParagraphBead>(wp, p)->attrs->styleName : nullptr;
      break;
    }
  }
  *out = g->v;
  WpMergeAttrs(wp, out, g->textMask, &WpGetStyleInfo(wp, style)->textAttrs);
}

void WpResolveTextAttrs(WPX* wp, WpTextAttrs* out, int b) {
  WpResolveFlaggedTextAttrs(wp, out, b, nullptr);
}

void WpResolveFlaggedParaAttrs(WPX* wp, WpParaAttrs* out, int b, uint32_t* inherited) {
  if (b < 1 || b >= wp->numBeads) return;
  EdBead* bead = wp->beads[b];
  const WpParaGroup* g = WpBeadParaGroup(bead);
  if (!g) return;
  if (inherited) *inherited = ~g->paraMask & WP_PARA_RESOLVED_FLAGS;
  if (bead->beadClass == ED_STYLE) {
    *out = WpGetStyleInfo(wp, static_cast<EdStyleBead*>(bead)->attrs->styleName)->paraAttrs;
    return;
  }
  *out = g->v;
  WpMergeParaAttrs(wp, out, g->paraMask,
                   &WpGetStyleInfo(wp, static_cast<EdParagraphBead*>(bead)->attrs->styleName)->paraAttrs);
}

void WpResolveParaAttrs(WPX* wp, WpParaAttrs* out, int b) {
  WpResolveFlaggedParaAttrs(wp, out, b, nullptr);
}

void WpResolveSelectedFlaggedTextAttrs(WPX* wp, uint32_t* agreeing, uint32_t* inherited,
                                       WpTextAttrs* out) {
  if (!WpHaveSelection(wp)) {
    *out = wp->typingAttrs;
    *agreeing = wp->typingFlags;
    // Without a selection, an attribute counts as inherited when the typing attributes match what
    // WpCalculateTypingAttrs gives at the caret. Its results go to scratch variables, so the
    // stored typing state is not overwritten.
    if (inherited) {
      WpTextAttrs typed{};
      uint32_t f = 0;
      WpCalculateTypingAttrs(wp, wp->selStart, &typed, &f);
      *inherited = equalTextFlags(WP_TM_ALL, typed, wp->typingAttrs);
    }
    return;
  }
  *agreeing = 0;
  *out = {};
  if (inherited) *inherited = WP_TM_ALL;
  bool first = true;
  int cookie = 0, column = 0;
  WpRange r;
  while (WpGetNextSelection(wp, &cookie, &column, &r)) {
    int last = lastVisited(r);
    for (int i = r.start.bead; i && i <= last; i = WpNextVisibleBead(wp, i)) {
      if (!WpBeadClassHasTextAttrs(wp, WpClassOf(wp, i))) continue;
      WpTextAttrs a{};
      uint32_t inh = 0;
      WpResolveFlaggedTextAttrs(wp, &a, i, &inh);
      if (inherited) *inherited &= inh;
      if (first) {
        *out = a;
        *agreeing = WP_TM_ALL;
        first = false;
      } else {
        *agreeing &= equalTextFlags(*agreeing, *out, a);
      }
    }
  }
}

void WpCacheSelectedTextAttrs(WPX* wp) {
  WpRange sel{wp->selStart, wp->selEnd};
  // The key is only the selection's two ends, so a change of attributes under an unmoved selection
  // goes unseen unless textAttrCacheValid is cleared.
  if (wp->textAttrCacheValid && WpRangeEqualToRange(wp, sel, wp->selTextAttrsKey)) return;
  WpResolveSelectedFlaggedTextAttrs(wp, &wp->selTextFlags, nullptr, &wp->selTextAttrs);
  wp->selTextAttrsKey = sel;
  wp->textAttrCacheValid = true;
}

void WpResolveSelectedTextAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* out) {
  if (!WpHaveSelection(wp)) {
    *out = wp->typingAttrs;
    *flags = wp->typingFlags;
    return;
  }
  // This test follows the one for a selection, so a bare caret gives the typing attributes in
  // equation mode as well.
  if (wp->eqnMode) {
    EqnResolveSelectedTextAttrs(wp, flags, out);
    return;
  }
  WpCacheSelectedTextAttrs(wp);
  *flags = wp->selTextFlags;
  *out = wp->selTextAttrs;
}

void WpResolveSelectedFlaggedParaAttrs(WPX* wp, uint32_t* agreeing, uint32_t* inherited,
                                       WpParaAttrs* out) {
  selectedParaAttrs(wp, true, agreeing, inherited, out);
}

void WpResolveSelectedParaAttrs(WPX* wp, uint32_t* agreeing, WpParaAttrs* out) {
  selectedParaAttrs(wp, false, agreeing, nullptr, out);
}

// Null is returned for a selection of mixed styles, but also when there is no selection start or
// no paragraph is met; the result alone does not tell these apart.
const char* WpResolveCurrentStyleName(WPX* wp) {
  if (wp->selStart.bead == 0) return nullptr;
  int last = EdTrySearchForVisibleBead(wp, wp->selEnd.bead, ED_PARAGRAPH, 0, 0);
  const char* name = nullptr;
  bool met = false;
  for (int i = wp->selStart.bead; i && i <= last; i = WpNextVisibleBead(wp, i)) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH) continue;
    const char* n = WpBead<EdParagraphBead>(wp, i)->attrs->styleName;
    // An unnamed paragraph counts as having the top style, so it agrees with one that names that
    // style outright.
    if (!n) n = WpGetTopStyleName(wp);
    if (!met) {
      name = n;
      met = true;
    } else if (n != name) {
      return nullptr;
    }
  }
  return name;
}

// On entry flags says which attributes to compare; those not asked come back set, hence the test
// against the full set.
bool WpMatchTextAttrs(WPX*, uint32_t* flags, const WpTextAttrs* a, const WpTextAttrs* b) {
  *flags = equalTextFlags(*flags, *a, *b);
  return *flags == WP_TM_ALL;
}

// All attributes are compared, and the result can only remove flags, so successive calls narrow
// the set.
void WpMatchAllTextAttrs(WPX*, uint32_t* flags, const WpTextAttrs* a, const WpTextAttrs* b) {
  *flags &= equalTextFlags(WP_TM_ALL, *a, *b);
}

bool WpMatchParaAttrs(WPX* wp, uint32_t* flags, const WpParaAttrs* a, const WpParaAttrs* b) {
  *flags = equalParaFlags(*flags & WP_PARA_RESOLVED_FLAGS, *a, *b);
  return WpTestParaAttrFlags(wp, *flags, true);
}

void WpSetTextAttrFlags(WPX*, uint32_t* flags, bool all) { *flags = all ? uint32_t(WP_TM_ALL) : 0u; }

// Only the resolved flags change and the others in the word keep their state, while the text
// counterpart replaces the whole word.
void WpSetParaAttrFlags(WPX*, uint32_t* flags, bool all) {
  *flags = all ? *flags | WP_PARA_RESOLVED_FLAGS : *flags & ~WP_PARA_RESOLVED_FLAGS;
}

bool WpTestTextAttrFlags(WPX*, uint32_t flags, bool all) {
  return (flags & 0xFFFFu) == (all ? 0xFFFFu : 0u);
}

bool WpTestParaAttrFlags(WPX*, uint32_t flags, bool all) {
  return (flags & WP_PARA_RESOLVED_FLAGS) == (all ? WP_PARA_RESOLVED_FLAGS : 0u);
}

uint32_t WpAndTextAttrFlags(WPX*, uint32_t flags, uint32_t other) { return flags & other; }
uint32_t WpAndParaAttrFlags(WPX*, uint32_t flags, uint32_t other) { return flags & other; }

int WpSameTextAttrs(WPX* wp, int a, int b) {
  if (a < 1 || b < 1 || a >= wp->numBeads || b >= wp->numBeads) return 0;
  const WpTextGroup* ga = WpBeadTextGroup(wp->beads[a]);
  const WpTextGroup* gb = WpBeadTextGroup(wp->beads[b]);
  if (!ga || !gb) return 0;
  if (ga == gb) return 1;
  // Only local settings are compared: bold set on one bead and inherited by the other counts as
  // different, though both appear bold.
  if (ga->textMask != gb->textMask) return 0;
  // The link tag does not count: text that differs only in its tag is the same text.
  uint32_t asked = ga->textMask & ~WP_TM_TAG & 0x7FFu;
  return (equalTextFlags(asked, ga->v, gb->v) & asked) == asked;
}

int WpSameParaAttrs(WPX* wp, int a, int b) {
  if (a < 1 || b < 1 || a >= wp->numBeads || b >= wp->numBeads) return 0;
  const WpParaGroup* ga = WpBeadParaGroup(wp->beads[a]);
  const WpParaGroup* gb = WpBeadParaGroup(wp->beads[b]);
  if (!ga || !gb) return 0;
  if (ga == gb) return 1;
  if (ga->paraMask != gb->paraMask) return 0;
  uint32_t asked = ga->paraMask & (WP_PARA_RESOLVED_FLAGS | WP_PM_BLOCK);
  uint32_t eq = equalParaFlags(asked, ga->v, gb->v);
  // equalParaFlags does not test the block flag and leaves it set, so it is compared by hand here
  // and kept out of the final test.
  if ((asked & WP_PM_BLOCK) &&
      (ga->v.paraFlags & WP_PF_BLOCK) != (gb->v.paraFlags & WP_PF_BLOCK))
    return 0;
  return (eq & asked & ~WP_PM_BLOCK) == (asked & ~WP_PM_BLOCK);
}

int WpSameParaTabs(WPX* wp, int a, int b) {
  if (a < 1 || b < 1 || a >= wp->numBeads || b >= wp->numBeads) return 0;
  if (WpClassOf(wp, a) != ED_PARAGRAPH || WpClassOf(wp, b) != ED_PARAGRAPH) return 0;
  const WpParaRec* ra = WpBead<EdParagraphBead>(wp, a)->attrs;
  const WpParaRec* rb = WpBead<EdParagraphBead>(wp, b)->attrs;
  if (ra == rb) return 1;
  if (ra->localTabs != rb->localTabs || ra->numTabs != rb->numTabs) return 0;
  // A negative count is treated as none, and memcmp over zero bytes then reports equality.
  int n = ra->numTabs < 0 ? 0 : ra->numTabs;
  return std::memcmp(WpRecTabs(ra), WpRecTabs(rb), size_t(n) * sizeof(WpTabStop)) == 0;
}

namespace {

// Folds one bead's local text attributes into the running result.
void foldLocal(WPX* wp, const EdBead* b, bool& first, WpTextAttrs* out, uint32_t* flags) {
  const WpTextGroup* g = WpBeadTextGroup(b);
  if (!g) return;
  if (first) {
    *out = g->v;
    *flags = g->textMask;
    first = false;
    return;
  }
  *flags &= g->textMask;
  // A flag survives only if each bead folded in sets the attribute locally, and to the first
  // bead's value.
  WpMatchAllTextAttrs(wp, flags, out, &g->v);
}

}  // namespace

void WpGenericGetLocalTextAttrs(WPX* wp, WpRange r, WpTextAttrs* out, uint32_t* flags) {
  *out = {};
  *flags = 0;
  int last = r.end.offset == 0 && r.end.bead > r.start.bead ? r.end.bead - 1 : r.end.bead;
  bool first = true;
  for (int i = r.start.bead; i && i <= last; i = WpGenericNextVisibleBead(wp, i))
    foldLocal(wp, wp->beads[i], first, out, flags);
}

void WpGetLocalTextAttrs(WPX* wp, WpRange r, WpTextAttrs* out, uint32_t* flags) {
  WpGenericGetLocalTextAttrs(wp, r, out, flags);
}

void WpGetLocalTextAttrsInBeadArray(WPX* wp, EdBead* const* array, WpTextAttrs* out,
                                    uint32_t* flags) {
  *out = {};
  *flags = 0;
  bool first = true;
  // A null array gives an empty result; any other must end with a null entry, which stops the
  // loop.
  for (int i = 0; array && array[i]; ++i) foldLocal(wp, array[i], first, out, flags);
}

// These must stay the classes for which WpBeadParaGroup returns a group.
int WpBeadClassHasParaAttrs(WPX*, int c) { return c == ED_PARAGRAPH || c == ED_STYLE; }
