// Pattern search, replacement and case changes over the locations of a flow: a
// character of a TEXT bead, or a bead without characters, is one location.
#include "wpmatch.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "wpcursor.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpcopy.h"
#include "wpdelete.h"
#include "wpfldstruct.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppaste.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wptable.h"
#include "wptext.h"
#include "wptop.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpwords.h"
#include "xlt.h"

namespace {

// The no-break space of Latin-1. wordChar, CaseWriter and EdCasenessOfText test for it beside
// their other tests, so that it parts words as an ordinary space does.
constexpr int kNoBreakSpace = 160;

// Case mapping is limited to ASCII: codes from 128 up come back unchanged. A search that ignores
// case therefore still tells an accented capital from its small letter, and replacements and case
// shifts leave such letters alone.
int upper(int c) { return c < 128 ? std::toupper(c) : c; }
int lower(int c) { return c < 128 ? std::tolower(c) : c; }
bool isUpper(int c) { return c < 128 && std::isupper(c); }
bool isLower(int c) { return c < 128 && std::islower(c); }

// The character at a location, -1 for a bead without characters there.
int charAt(WPX* wp, WpLoc loc) {
  // Bead 0 and beads past the end count as having no character, so callers may pass a location
  // that has run off either end.
  if (loc.bead < 1 || loc.bead >= wp->numBeads || WpClassOf(wp, loc.bead) != ED_TEXT) return -1;
  const char* t = EdBeadText(WpBead<EdTextBead>(wp, loc.bead));
  // An offset at the end of the text is no character: in "abc" offset 2 gives 'c' and offset 3
  // gives -1. The cast to unsigned char below keeps codes 128 to 255 positive, apart from that -1.
  if (loc.offset < 0 || size_t(loc.offset) >= std::strlen(t)) return -1;
  return static_cast<unsigned char>(t[loc.offset]);
}

// The wide sense of a word character: punctuation counts too. Matcher::inWord narrows it by the
// search's separators. The test c > 0 turns away charAt's -1.
bool wordChar(WPX* wp, int c) { return c > 0 && !WpIsWhitespace(wp, c) && c != kNoBreakSpace; }

// Reads lower-case hexadecimal up to 255: "a0" gives 10 * 16 + 0 = 160, while "1ff" (511), "A0"
// and an empty string give -1. Leaving the loop as soon as the value passes 255 also keeps a long
// string from overflowing.
int hexValue(const std::string& s) {
  if (s.empty()) return -1;
  int v = 0;
  for (char c : s) {
    const char* d = std::strchr("0123456789abcdef", c);
    // strchr also finds the terminating zero of the digit string, so a zero character needs its
    // own test.
    if (!d || !c) return -1;
    v = v * 16 + int(d - "0123456789abcdef");
    if (v > 255) return -1;
  }
  return v;
}

// Adds a literal character, joining it to the preceding text element when font and case rule
// agree: "ab\pc" becomes text, paragraph mark, text. When case is ignored the text is stored in
// upper case, and match() raises the document's character before comparing. An element with
// attribute flags, as addClipboard makes, isn't extended, since its attributes belong to the
// copied text alone.
void addChar(WpSearchPattern* p, int c, bool caseSensitive, const char* face = nullptr) {
  if (!p->elems.empty() && p->elems.back().kind == 4 && p->elems.back().face == face &&
      p->elems.back().caseSensitive == caseSensitive && !p->elems.back().attrFlags) {
    p->elems.back().text += char(caseSensitive ? c : upper(c));
    return;
  }
  WpPatternElem e{4, 0, nullptr, std::string(1, char(caseSensitive ? c : upper(c))), caseSensitive, face};
  p->elems.push_back(e);
}

void addElem(WpSearchPattern* p, int kind, int param = 0, const char* name = nullptr) {
  p->elems.push_back(WpPatternElem{kind, param, name, "", false, nullptr});
}

// The clipboard copy's content: paragraph marks and text, case-sensitive.
void addClipboard(WPX* wp, WpSearchPattern* p) {
  EdBead** beads = wp->clipBeads;
  const int n = wp->numClipBeads;
  // Too few beads to hold any content between the start and end markers.
  if (!beads || n < 4) return;
  int first = 0, last = 0;
  for (int i = 1; i < n; ++i) {
    // Content runs from the bead after the first flow start to the bead before the last flow end.
    // With the flow start at 2, one text bead at 3 and the flow end at 4, first and last are both
    // 3; for an empty flow last falls below first and nothing is added. Beads other than
    // paragraphs and text add no element.
    if (beads[i] && beads[i]->beadClass == ED_FLOW_START && !first) first = i + 1;
    if (beads[i] && beads[i]->beadClass == ED_FLOW_END && first) last = i - 1;
  }
  for (int i = first; first && i <= last; ++i) {
    if (beads[i]->beadClass == ED_PARAGRAPH) {
      addElem(p, 3, ED_PARAGRAPH);
    } else if (beads[i]->beadClass == ED_TEXT) {
      // The copied text is found in its own looks.
      auto* t = static_cast<EdTextBead*>(beads[i]);
      WpPatternElem e{4, 0, nullptr, EdBeadText(t), true, nullptr};
      if (t->attrs) {
        e.attrs = t->attrs->text.v;
        e.attrFlags = t->attrs->text.textMask;
      }
      p->elems.push_back(e);
    }
  }
}

// The search's word separators: characters of the pattern's text count as part
// of words when the pattern has word bounds.
std::string separators(WPX* wp, const WpSearchPattern* p) {
  // Punctuation in the pattern has to stop separating words, or \< and \> would cut the searched
  // text in two. For a pattern such as \<foo-bar\> the hyphen is taken out of the list, so
  // "foo-bar" in the document is one word for this search.
  std::string s = wp->mailEditor ? WpMailWordDelimiters : WpWordDelimiters;
  if (!p->wordBounds) return s;
  for (const WpPatternElem& e : p->elems)
    for (char c : e.text)
      if (!std::isalnum(static_cast<unsigned char>(c))) s.erase(std::remove(s.begin(), s.end(), c), s.end());
  return s;
}

// Whether a bead's resolved text attributes equal the given ones in those flagged.
bool textAttrsPass(WPX* wp, int bead, const WpTextAttrs& attrs, uint32_t flags) {
  WpTextAttrs a;
  WpResolveTextAttrs(wp, &a, bead);
  // The match call takes the flags through a pointer, so it gets a local copy and the filter's own
  // flags stay usable for the next bead.
  uint32_t f = flags;
  return WpMatchTextAttrs(wp, &f, &a, &attrs);
}
bool paraPasses(WPX* wp, int para, const WpParaFilter& filter) {
  WpParaAttrs a;
  WpResolveParaAttrs(wp, &a, para);
  uint32_t f = filter.flags;
  return WpMatchParaAttrs(wp, &f, &a, &filter.attrs);
}

// Matches a pattern at one location by recursion: match() handles one element and calls itself for
// the rest. Locations are passed by value, so a failed attempt leaves nothing to undo and element
// 8 can retry with a longer run. limit is the last location at which an element may be tried, and
// seps holds the separators worked out for this pattern.
struct Matcher {
  WPX* wp;
  const WpSearchPattern* p;
  WpLoc limit;
  std::string seps;

  const WpParaFilter* paraFilter() const { return p->hasParaFilter ? &p->paraFilter : nullptr; }
  const WpTextFilter* textFilter() const { return p->hasTextFilter ? &p->textFilter : nullptr; }
  // The paragraph bead a bead belongs to, 0 past the limit.
  int paragraphOf(int bead) const { return EdTrySearchForBeadType(wp, bead, ED_PARAGRAPH, limit.bead + 1); }
  // An attributes-only element's unit: a text bead passing the text filter whose
  // paragraph passes the paragraph filter, or with the paragraph filter alone a
  // whole paragraph; its end is the paragraph bead (or the text bead) itself.
  int unitEnd(int bead) const {
    if (const WpTextFilter* tf = textFilter()) {
      if (WpClassOf(wp, bead) != ED_TEXT || !textAttrsPass(wp, bead, tf->attrs, tf->flags)) return 0;
      if (const WpParaFilter* pf = paraFilter()) {
        const int para = paragraphOf(bead);
        if (!para || !paraPasses(wp, para, *pf)) return 0;
      }
      return bead;
    }
    const int para = paragraphOf(bead);
    return para && paraFilter() && paraPasses(wp, para, *paraFilter()) ? para : 0;
  }
  // The location after a bead.
  WpLoc after(int bead) const {
    const int len = WpClassOf(wp, bead) == ED_TEXT ? int(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, bead)))) : 0;
    // Starting from the last character makes one step leave the bead: for a text of 5 characters
    // the step begins at offset 4. If nothing visible follows, the result is the position behind
    // the content, offset 5 here, or offset 1 for a bead without characters.
    WpLoc l{bead, len > 0 ? len - 1 : 0};
    if (!EdNextVisibleLoc(wp, &l)) l = {bead, len > 0 ? len : 1};
    return l;
  }

  bool inLimit(WpLoc l) const { return WpLocLessOrEqualToLoc(wp, l, limit); }
  // On false the location may already have moved, past the limit for instance, so callers set it
  // anew before using it.
  bool next(WpLoc* l) const { return EdNextVisibleLoc(wp, l) && inLimit(*l); }
  bool inWord(int c) const { return wordChar(wp, c) && !std::strchr(seps.c_str(), c); }
  // The word around a location: the run of word characters other than the
  // search's separators, ended by beads that end words (end exclusive).
  WpRange word(WpLoc l) const {
    WpRange r{l, l};
    // Outside a word the result is the empty range at l.
    if (!inWord(charAt(wp, l))) return r;
    for (WpLoc n = l; EdNextVisibleLoc(wp, &n);) {
      r.end = n;
      const int c = charAt(wp, n);
      // A bead without characters ends the word only if it is a word boundary; other such beads
      // are stepped over, so a word can run across several text beads.
      if (c < 0 ? WpWordBoundaryBead(wp, n.bead) != 0 : !inWord(c)) break;
    }
    // The end is still at l only when no visible location follows; moving it one offset on keeps a
    // last single character from giving an empty word.
    if (WpLocEqualToLoc(wp, r.end, l)) r.end = {l.bead, l.offset + 1};
    for (WpLoc p = l; EdPrevVisibleLoc(wp, &p);) {
      const int c = charAt(wp, p);
      if (c < 0 ? WpWordBoundaryBead(wp, p.bead) != 0 : !inWord(c)) break;
      // The start moves onto characters only, so that a bead passed over in front of the word
      // doesn't become its start.
      if (c >= 0) r.start = p;
    }
    return r;
  }
  int fieldAt(WpLoc l) const {
    if (l.offset != 0 || WpClassOf(wp, l.bead) != ED_FIELD_START) return 0;
    return l.bead;
  }
  // The location after a whole field.
  bool afterField(int start, WpLoc* l) const {
    int end = WpGetFieldEnd(wp, start);
    if (!end) return false;
    *l = {end, 0};
    // With no further location inside the limit, the end falls back to offset 1 of the field's end
    // bead, the position behind it, and still counts as success.
    return next(l) || (*l = {end, 1}, true);
  }
  // True at the beginning of a flow, cell or paragraph, judged by the visible location before this
  // one: it must be a paragraph bead, a flow start, a cell end or a row start, or not exist at
  // all.
  bool paraStart(WpLoc l) const {
    if (l.offset != 0) return false;
    WpLoc prev = l;
    if (!EdPrevVisibleLoc(wp, &prev)) return true;
    int c = WpClassOf(wp, prev.bead);
    return c == ED_PARAGRAPH || WpIsFlowStartClass(c) || c == ED_CELL_END || c == ED_ROW_START;
  }

  // Elements from i on match from loc; *end is where the match ends.
  bool match(size_t i, WpLoc loc, WpLoc* end) {
    // This test comes before the limit test because the location after the last matched character
    // may already lie beyond the limit; a match that ends there is still good.
    if (i == p->elems.size()) {
      *end = loc;
      return true;
    }
    const WpPatternElem& e = p->elems[i];
    if (!inLimit(loc)) return false;
    WpLoc l = loc;
    switch (e.kind) {
      // Elements 1 and 2, a paragraph's start and its end, take up no location: the same l goes on
      // to the next element.
      case 1:
        return paraStart(l) && match(i + 1, l, end);
      case 2:
        return l.offset == 0 && WpClassOf(wp, l.bead) == ED_PARAGRAPH && match(i + 1, l, end);
      case 3:
        // One bead of the class in param, such as a paragraph mark or page break. At the limit the
        // match ends at offset 1, behind the bead, so the bead still belongs to the found range.
        if (l.offset != 0 || WpClassOf(wp, l.bead) != e.param) return false;
        if (!next(&l)) l = {loc.bead, 1};
        return match(i + 1, l, end);
      case 4:
        // Literal text may continue from one text bead into the next. attrsOf remembers the bead
        // whose attributes were last checked, so they are resolved once per bead and not per
        // character; 0 serves as "none yet" because charAt rejects bead 0.
        for (int attrsOf = 0; char pc : e.text) {
          int c = charAt(wp, l);
          // A visible bead without characters gives -1 and so breaks the text.
          if (c < 0 || !inLimit(l)) return false;
          if ((e.caseSensitive ? c : upper(c)) != static_cast<unsigned char>(pc)) return false;
          if (e.attrFlags && attrsOf != l.bead) {
            if (!textAttrsPass(wp, l.bead, e.attrs, e.attrFlags)) return false;
            attrsOf = l.bead;
          }
          if (e.face) {
            // The font is read from the bead's own attribute record, not from resolved attributes:
            // a bead that doesn't name the font itself fails. An element without a face accepts
            // whatever font it finds.
            const WpTextRec* a = WpBead<EdTextBead>(wp, l.bead)->attrs;
            if (!a || !a->text.v.face || std::strcmp(a->text.v.face, e.face) != 0) return false;
          }
          WpLoc n = l;
          // At the end of the document the location steps behind the character, which lets text
          // that ends there match completely.
          if (!EdNextVisibleLoc(wp, &n)) n = {l.bead, l.offset + 1};
          l = n;
        }
        return match(i + 1, l, end);
      case 6: {
        int c = charAt(wp, l);
        // A word start takes up no location. The character must be in a word whose computed start
        // is this very location.
        return inWord(c) && WpLocEqualToLoc(wp, word(l).start, l) && match(i + 1, l, end);
      }
      case 7: {
        // A word end looks both ways: the location before must be in a word, and the current one
        // must be a non-word character or a boundary bead. It takes up no location either.
        WpLoc prev = l;
        if (!EdPrevVisibleLoc(wp, &prev) || !inWord(charAt(wp, prev))) return false;
        const int c = charAt(wp, l);
        const bool atEnd = c < 0 ? WpWordBoundaryBead(wp, l.bead) != 0 : !inWord(c);
        return atEnd && match(i + 1, l, end);
      }
      case 8: {
        // The empty run first, then one word character more at each retry.
        for (;;) {
          // Shortest run first: for \<\*\> on "cat" the word-end test fails after 0, 1 and 2
          // characters and holds after 3. The retries stop at the first location that isn't a word
          // character, so a run doesn't reach into the next word.
          if (match(i + 1, l, end)) return true;
          if (!inWord(charAt(wp, l))) return false;
          WpLoc n = l;
          if (!EdNextVisibleLoc(wp, &n)) n = {l.bead, l.offset + 1};
          l = n;
        }
      }
      case 9: {
        // Uses wordChar rather than inWord, so a separator such as a comma also matches here,
        // provided it isn't whitespace.
        if (!wordChar(wp, charAt(wp, l))) return false;
        WpLoc n = l;
        if (!EdNextVisibleLoc(wp, &n)) n = {l.bead, l.offset + 1};
        return match(i + 1, n, end);
      }
      case 10: case 11: case 13: case 15: {
        // The field elements match at a field's start bead and take the field whole, going on
        // behind its end. 11 compares the type in param, 13 the block name of a type 9 field; 10
        // and 15 have their types fixed here.
        int f = fieldAt(l);
        if (!f) return false;
        auto* fs = WpBead<EdFieldStartBead>(wp, f);
        bool ok = e.kind == 10 ? fs->fieldType == 18
                  : e.kind == 11 ? fs->fieldType == e.param
                  : e.kind == 13 ? fs->fieldType == 9 && fs->blockName == e.name
                                 : fs->fieldType == 6 || fs->fieldType == 7;
        return ok && afterField(f, &l) && match(i + 1, l, end);
      }
      case 12: {
        // A style element matches from a paragraph's start and takes the entire paragraph. The
        // paragraph bead stands at the paragraph's end and carries the style, hence the search
        // forward for it and the match's end behind it.
        if (!paraStart(l)) return false;
        int para = EdTrySearchForBeadType(wp, l.bead, ED_PARAGRAPH, limit.bead + 1);
        if (!para || WpBead<EdParagraphBead>(wp, para)->attrs->styleName != e.name) return false;
        l = {para, 0};
        if (!next(&l)) l = {para, 1};
        return match(i + 1, l, end);
      }
      case 14: {
        int unit = unitEnd(l.bead);
        // The extension loop below also requires n.bead > unit: after() can stay in the same bead
        // at the end of the document, and the loop would then not finish.
        if (!unit) return false;
        // The run goes on over the following beads for as long as they pass.
        for (WpLoc n = after(unit); inLimit(n) && n.bead > unit;) {
          const int more = unitEnd(n.bead);
          if (!more) break;
          unit = more;
          n = after(unit);
        }
        l = after(unit);
        if (!inLimit(l)) l = limit;
        return match(i + 1, l, end);
      }
      default:
        return false;
    }
  }
};

// Every secondary region (footnote bodies, header and footer bodies) in the
// reading order of the main flow, each body once.
std::vector<WpRange> secondaryRegions(WPX* wp) {
  std::vector<WpRange> out;
  // Names of headers and footers already taken. Several sections can use the same body by name,
  // and without this list it would be searched once for each of them.
  std::vector<std::string> seen;
  auto add = [&](int start) {
    // A name that leads to no body, or a start without its matching end, adds no region.
    if (!start) return;
    int end = EdGetMatchingMarker(wp, start);
    if (!end) return;
    WpRange r;
    if (WpRangeLimits(wp, {start + 1, 0}, &r)) out.push_back(r);
  };
  static const int order[] = {WP_HF_ODD_HEADER, WP_HF_EVEN_HEADER, WP_HF_FIRST_HEADER, WP_HF_LAST_HEADER,
                              WP_HF_ODD_FOOTER, WP_HF_EVEN_FOOTER, WP_HF_FIRST_FOOTER, WP_HF_LAST_FOOTER};
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) {
    int c = WpClassOf(wp, i);
    if (c == ED_SECTION) {
      auto* s = WpBead<EdSectionBead>(wp, i);
      for (int v : order) {
        bool odd = v == WP_HF_ODD_HEADER || v == WP_HF_ODD_FOOTER;
        // Odd headers and footers count when their mode is 1, the other kinds when it is 2;
        // sections with another mode there are passed over.
        if (s->hdrFtrMode[v] != (odd ? 1 : 2)) continue;
        // The name sits in a fixed-size array, and strnlen bounds the read in case the name fills
        // it without a terminator.
        std::string name(s->hdrFtrName[v], strnlen(s->hdrFtrName[v], sizeof s->hdrFtrName[v]));
        if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        add(WpFindHdrFtrByName(wp, name.c_str()));
      }
    } else if (c == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, i)->fieldType == 4) {
      auto* f = WpBead<EdFieldStartBead>(wp, i);
      add(EdFindFootnoteByName(wp, std::string(f->footnoteName, strnlen(f->footnoteName, 32)).c_str()));
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<WpSearchPattern> wpBuildSearchPattern(WPX* wp, const char* text, bool cs,
                                                      const WpParaFilter* paraFilter,
                                                      const WpTextFilter* textFilter) {
  auto p = std::make_unique<WpSearchPattern>();
  p->wordBounds = false;
  // A filter is kept only if it flags something that can be tested; one without such flags counts
  // as not given, and so can't turn an empty pattern into a search.
  if (paraFilter && (paraFilter->flags & WP_PARA_RESOLVED_FLAGS)) {
    p->hasParaFilter = true;
    p->paraFilter = *paraFilter;
  }
  if (textFilter && (textFilter->flags & WP_TM_ALL)) {
    p->hasTextFilter = true;
    p->textFilter = *textFilter;
  }
  const bool filtered = p->hasParaFilter || p->hasTextFilter;
  const std::string s = text ? text : "";
  for (size_t i = 0; i < s.size(); ++i) {
    const int c = static_cast<unsigned char>(s[i]);
    // A backslash at the very end has nothing to escape and is searched for as itself.
    if (c != '\\' || i + 1 >= s.size()) {
      addChar(p.get(), c, cs);
      continue;
    }
    const int e = static_cast<unsigned char>(s[++i]);
    switch (e) {
      case '[': addElem(p.get(), 1); break;
      case ']': addElem(p.get(), 2); break;
      case 'p': addElem(p.get(), 3, ED_PARAGRAPH); break;
      case 'C': addElem(p.get(), 3, ED_COLUMN_BREAK); break;
      case 'P': addElem(p.get(), 3, ED_PAGE_BREAK); break;
      case 'S': addElem(p.get(), 3, ED_SECTION); break;
      // Word bounds also set wordBounds, which makes separators() treat the pattern's punctuation
      // as part of words.
      case '<': addElem(p.get(), 6); p->wordBounds = true; break;
      case '>': addElem(p.get(), 7); p->wordBounds = true; break;
      case '*': addElem(p.get(), 8); break;
      case '?': addElem(p.get(), 9); break;
      case '-': addElem(p.get(), 10); break;
      case 'O': addElem(p.get(), 15); break;
      case 'n': addChar(p.get(), '\n', cs); break;
      case 't': addChar(p.get(), '\t', cs); break;
      case ' ': addChar(p.get(), kNoBreakSpace, cs); break;
      case 'c': addClipboard(wp, p.get()); break;
      case '|': {
        // A letter, at least one more character and the closing bar; otherwise the
        // rest of the string is ignored.
        size_t close = s.find('|', i + 2);
        if (i + 3 >= s.size() || close == std::string::npos) {
          if (p->elems.empty() && filtered) addElem(p.get(), 14);
          return p->elems.empty() ? nullptr : std::move(p);
        }
        // Here i is at the opening bar. In \|La0| the letter is L, the argument "a0" and the
        // character 160; moving i to the closing bar makes the loop go on behind it.
        const char letter = s[i + 1];
        const std::string arg = s.substr(i + 2, close - i - 2);
        i = close;
        if (letter == 'F') {
          int type = EdFieldTypeFromName(wp, arg.c_str());
          // A name that isn't a known field type adds no element; the rest of the pattern still
          // counts.
          if (type > 0) addElem(p.get(), 11, type);
        } else if (letter == 'N') {
          addElem(p.get(), 12, 0, WpStyleName(wp, arg.c_str()));
        } else if (letter == 'G') {
          addElem(p.get(), 13, 0, WpGlossaryName(wp, arg.c_str()));
        } else if (letter == 'L' || letter == 'S' || letter == 'Z') {
          int code = hexValue(arg);
          // Drops code 0 as well as hexValue's -1. Characters given by code are compared exactly,
          // whatever the case setting of the search.
          if (code > 0)
            addChar(p.get(), code, true,
                    letter == 'L' ? nullptr : WpFontName(wp, letter == 'S' ? "Symbol" : "Zapf Dingbats"));
        }
        break;
      }
      default:
        // Other escaped characters stand for themselves, which is how a double backslash finds a
        // backslash.
        addChar(p.get(), e, cs);
        break;
    }
  }
  // With filters but no text the pattern becomes the single element 14, which finds runs by their
  // attributes. With neither, the result is null, and the callers take that as nothing found.
  if (p->elems.empty() && filtered) addElem(p.get(), 14);
  if (p->elems.empty()) return nullptr;
  return p;
}

// Tests the beads from first to last, both included, and gives 0 at the first that fails. Beads
// other than text are exempt from the text filter, and a range with last before first passes.
int edMatchAtts(WPX* wp, const WpParaFilter* paraFilter, const WpTextFilter* textFilter, int first, int last) {
  int resolvedPara = 0;
  for (int b = first; b <= last && b < wp->numBeads; ++b) {
    if (textFilter && WpClassOf(wp, b) == ED_TEXT && !textAttrsPass(wp, b, textFilter->attrs, textFilter->flags))
      return 0;
    if (!paraFilter) continue;
    // Each paragraph is resolved once for all its beads.
    const int para = EdTrySearchForBeadType(wp, b, ED_PARAGRAPH, wp->numBeads);
    if (!para || para == resolvedPara) continue;
    if (!paraPasses(wp, para, *paraFilter)) return 0;
    resolvedPara = para;
  }
  return 1;
}

namespace {

}  // namespace

bool WpBeadInHdrFtr(WPX* wp, int bead) {
  WpRange r;
  // The limits begin at the first bead of the content, so the bead just before them is the marker
  // that tells a header or footer from other flows.
  return WpRangeLimits(wp, {bead, 0}, &r) && r.start.bead > 1 && WpClassOf(wp, r.start.bead - 1) == ED_HDRFTR_START;
}

int WpFormSkippedCell(WPX* wp, int bead) {
  if (!wp->formMode) return 0;
  const int ce = WpCellOfBead(wp, bead);
  // Gives the cell's end bead, not just a yes, so that the two stepping functions below can leave
  // the cell from there.
  return ce && (WpBead<EdCellEndBead>(wp, ce)->cellFlags & ED_CELL_LOCKED) ? ce : 0;
}

namespace {

// A field the search passes over whole: a page number, a cross reference in a
// header or footer (their shown values are the layout's, not the document's text).
int wholeField(WPX* wp, WpLoc l) {
  if (l.offset != 0 || l.bead < 1 || l.bead >= wp->numBeads || WpClassOf(wp, l.bead) != ED_FIELD_START) return 0;
  const int type = WpBead<EdFieldStartBead>(wp, l.bead)->fieldType;
  return type == 19 || (type == 10 && WpBeadInHdrFtr(wp, l.bead)) ? WpGetFieldEnd(wp, l.bead) : 0;
}

}  // namespace

bool WpPatternNextLoc(WPX* wp, WpLoc* l) {
  // Jumping to the field's end first makes the step below leave the field, so the search starts no
  // match inside it.
  if (const int end = wholeField(wp, *l)) *l = {end, 0};
  if (!EdNextVisibleLoc(wp, l)) return false;
  if (const int ce = WpFormSkippedCell(wp, l->bead)) *l = {ce, 0};
  return true;
}

// The mirror of WpPatternNextLoc. Stepping back meets a field at its end bead, so the matching
// start is looked up and taken if wholeField names this very end. A locked cell is left by going
// to its first bead and taking one more step back.
bool WpPatternPrevLoc(WPX* wp, WpLoc* l) {
  if (!EdPrevVisibleLoc(wp, l)) return false;
  if (l->bead > 1 && WpClassOf(wp, l->bead) == ED_FIELD_END) {
    const int start = EdGetMatchingMarker(wp, l->bead);
    if (start && wholeField(wp, {start, 0}) == l->bead) *l = {start, 0};
  }
  if (const int ce = WpFormSkippedCell(wp, l->bead)) {
    int first, last;
    WpFindBeadsOfCell(wp, ce, &first, &last);
    *l = {first, 0};
    EdPrevVisibleLoc(wp, l);
  }
  return true;
}

// Tries the pattern at one location after another, from the range's start going forward or from
// its end going backward. The range is both input and output: it becomes the match on success and
// keeps its value on failure. In either direction range->end is the matcher's limit.
bool edPatternSearch(WPX* wp, WpSearchPattern* pattern, WpRange* range, bool forward) {
  Matcher m{wp, pattern, range->end, separators(wp, pattern)};
  const WpParaFilter* pf = m.paraFilter();
  const WpTextFilter* tf = m.textFilter();
  WpLoc start = forward ? range->start : range->end;
  for (;;) {
    // If a match ends at offset 0 of bead 7, nothing of bead 7 belongs to it, so the filters are
    // tested up to bead 6; with any other offset bead 7 is tested too.
    WpLoc end;
    // The match's beads pass the filters (the last not counted when the match
    // ends at its start).
    if (m.match(0, start, &end) &&
        (!(pf || tf) || edMatchAtts(wp, pf, tf, start.bead, end.offset == 0 ? end.bead - 1 : end.bead))) {
      // Backward, a run of attributes takes in what passes before it.
      if (!forward && pattern->elems.front().kind == 14)
        for (WpLoc p = start; EdPrevVisibleLoc(wp, &p) && !WpLocLessThanLoc(wp, p, range->start) && m.unitEnd(p.bead);)
          start = {p.bead, 0};
      *range = {start, end};
      return true;
    }
    if (forward) {
      if (!WpPatternNextLoc(wp, &start) || WpLocLessThanLoc(wp, range->end, start)) return false;
    } else {
      if (!WpPatternPrevLoc(wp, &start) || WpLocLessThanLoc(wp, start, range->start)) return false;
    }
  }
}

int wpPatternSearch(WPX* wp, WpSearchPattern* pattern, bool forward, bool currentFlowOnly) {
  if (!pattern) return 0;
  WpLoc from = forward ? wp->selEnd : wp->selStart;
  if (WpLocLessThanLoc(wp, forward ? wp->selEnd : wp->selStart, forward ? wp->selStart : wp->selEnd))
    from = forward ? wp->selStart : wp->selEnd;
  WpRange limits;
  // The first search stays within the flow that holds the starting location; other flows come
  // later, and only if the caller allows them.
  if (!WpRangeLimits(wp, from, &limits)) return 0;
  WpRange r = limits;
  if (forward) {
    r.start = from;
    // A cursor behind the last character of a bead has nothing left there, so the search begins at
    // the next bead. That may lie past the flow's end, which is why the beads are compared before
    // the search below.
    if (from.offset > 0 && from.offset >= edBeadEnd(wp, from.bead)) r.start = {from.bead + 1, 0};
    if (WpLocLessThanLoc(wp, r.start, limits.start)) r.start = limits.start;
  } else {
    r.end = from;
    // Going backward, the first location tried is the one before the starting point. Without one
    // there is nothing to search.
    if (!EdPrevVisibleLoc(wp, &r.end)) return 0;
  }
  // Reports a match by making it the selection. Nothing else in this function writes to the
  // selection, so a failed search leaves it as it was.
  auto found = [wp, forward](const WpRange& m) {
    wp->selStart = m.start;
    wp->selEnd = m.end;
    // Field protection is replace-all's to judge: a match in a protected field
    // stays where it is found.
    WpDirectedLegalizeCursor(wp, !forward, 0);
    return 1;
  };
  if (r.end.bead >= r.start.bead && edPatternSearch(wp, pattern, &r, forward)) return found(r);
  if (currentFlowOnly) return 0;
  const std::vector<WpRange> regions = secondaryRegions(wp);
  const bool inMain = from.bead > wp->flowStart && from.bead < wp->flowEnd;
  // Where the search goes on: after (before) the region that holds the start.
  int at = -1;
  // The marker bead just before a region counts as being in it. If no region holds the start, at
  // stays -1.
  for (size_t k = 0; k < regions.size(); ++k)
    if (WpLocInRange(wp, from, regions[k]) || from.bead == regions[k].start.bead - 1) at = int(k);
  if (forward) {
    // From the main flow the regions are searched from the first on; from region 2 the search goes
    // on with region 3. It doesn't wrap round to the main flow.
    for (size_t k = inMain ? 0 : size_t(at + 1); k < regions.size(); ++k) {
      WpRange s = regions[k];
      if (edPatternSearch(wp, pattern, &s, true)) return found(s);
    }
    return 0;
  }
  if (!inMain) {
    // Backward, the earlier regions come first, the nearest one leading, and then the main flow
    // from its end. A search that began in the main flow goes no further.
    for (int k = at - 1; k >= 0; --k) {
      WpRange s = regions[size_t(k)];
      if (edPatternSearch(wp, pattern, &s, false)) return found(s);
    }
    WpRange main;
    if (WpRangeLimits(wp, {wp->flowStart + 1, 0}, &main) && edPatternSearch(wp, pattern, &main, false))
      return found(main);
  }
  return 0;
}

int EdTextSearch(WPX* wp, const char* pattern, bool caseSensitive, bool forward, const WpParaFilter* paraFilter,
                 const WpTextFilter* textFilter, bool currentFlowOnly) {
  std::unique_ptr<WpSearchPattern> p = wpBuildSearchPattern(wp, pattern, caseSensitive, paraFilter, textFilter);
  return p ? wpPatternSearch(wp, p.get(), forward, currentFlowOnly) : 0;
}

int WpFindAnyWord(WPX* wp, bool forward) {
  // Word start, shortest run, word end: together they select one whole word, and the search stays
  // in the current flow.
  return EdTextSearch(wp, "\\<\\*\\>", false, forward, nullptr, nullptr, true);
}

// ---------------------------------------------------------------------------
// Replacement.

namespace {

// Several flags can be set together: a selection of just "A" is both allUpper and titleCase.
// CaseWriter tests allUpper first, so "the" then becomes "THE".
struct Caseness {
  bool allUpper = false, titleCase = false, allLower = false, firstLetter = false;
};

bool isSeparator(WPX* wp, int c) {
  // The test of c is needed because strchr also finds the string's terminating zero.
  return std::strchr(wp->mailEditor ? WpMailWordDelimiters : WpWordDelimiters, c) && c;
}

// The case pattern applied to produced text; a run starts at a word start.
struct CaseWriter {
  WPX* wp;
  const Caseness* caseness;  // none: no change
  bool atWordStart = true;
  bool wroteWordChar = false;

  // Characters must be passed in their final order, since both flags carry over from one to the
  // next, across pieces as well. With firstLetter "new york" becomes "New york": y starts a word
  // too, but wroteWordChar is already set. With titleCase, letters inside a word keep the case
  // they were typed in.
  int put(int c) {
    int out = c;
    if (caseness) {
      if (caseness->allUpper) out = upper(c);
      else if (caseness->allLower) out = lower(c);
      else if (atWordStart && (caseness->titleCase || (caseness->firstLetter && !wroteWordChar))) out = upper(c);
    }
    const bool sep = isSeparator(wp, c) || c == kNoBreakSpace;
    atWordStart = sep;
    if (!sep) wroteWordChar = true;
    return out;
  }
};

struct ReplPiece {
  int kind;  // 0 text, 1 paragraph break, 2 character by code
  std::string text;
  const char* face;
};

// The pieces of a replacement; false with the message of the first error.
bool parseReplacement(WPX* wp, const std::string& s, std::vector<ReplPiece>* out, std::string* error) {
  auto text = [&](int c) {
    // Consecutive characters gather in one text piece. EdTextReplace counts on this: its in-place
    // path needs exactly one piece.
    if (out->empty() || out->back().kind != 0) out->push_back({0, "", nullptr});
    out->back().text += char(c);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    int c = static_cast<unsigned char>(s[i]);
    if (c != '\\' || i + 1 >= s.size()) {
      // A backslash at the end of the replacement is dropped, whereas in a search pattern it
      // stands for itself.
      if (c != '\\') text(c);
      continue;
    }
    int e = static_cast<unsigned char>(s[++i]);
    switch (e) {
      case 'n': text('\n'); break;
      case 't': text('\t'); break;
      case ' ': text(kNoBreakSpace); break;
      case '\\': text('\\'); break;
      case 'p': out->push_back({1, "", nullptr}); break;
      // EdTextReplace handles a replacement that is just \c before it calls this, so a \c met here
      // is mixed with something else.
      case 'c':
        *error = "Clipboard replacement can not be used with other replacements.";
        return false;
      case '|': {
        size_t close = s.find('|', i + 1);
        // The letter and at least one digit must stand between the bars. In \|L41| the opening bar
        // is at 1 and the closing one at 5; the digits "41" give character 65, 'A'.
        if (close == std::string::npos || close < i + 3) {
          *error = "Error in replacement string.";
          return false;
        }
        const char letter = s[i + 1];
        if (letter == '@') {
          *error = "Macro replacement can not be used with other replacements.";
          return false;
        }
        int code = hexValue(s.substr(i + 2, close - i - 2));
        if ((letter != 'L' && letter != 'S' && letter != 'Z') || code <= 0) {
          *error = "Error in replacement string.";
          return false;
        }
        out->push_back({2, std::string(1, char(code)),
                        letter == 'L' ? nullptr : WpFontName(wp, letter == 'S' ? "Symbol" : "Zapf Dingbats")});
        i = close;
        break;
      }
      default:
        break;  // other escaped characters are dropped
    }
  }
  return true;
}

WpRange orderedSelection(WPX* wp) {
  WpRange r{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  return r;
}

void replaceError(WPX* wp, const std::string& message) {
  WpErrorBox(wp, (std::string(XLT("Replace")) + ": " + XLT(message.c_str())).c_str());
}

}  // namespace

void EdCasenessOfText(WPX* wp, WpRange range, bool* allUpper, bool* titleCase, bool* allLower, bool* firstLetter) {
  // The flags start out true and the letters strike them off. In "Hello world" the H rules out
  // allLower, the e allUpper and the w titleCase, which leaves firstLetter. Digits and punctuation
  // decide nothing.
  Caseness k{true, true, true, false};
  bool any = false, first = true;
  for (WpLoc l = range.start; WpLocLessThanLoc(wp, l, range.end);) {
    int c = charAt(wp, l);
    if (c >= 0 && !WpIsWhitespace(wp, c) && c != kNoBreakSpace) {
      WpRange w;
      EdGetRangeOfWord(wp, l, false, false, false, &w);
      const bool starts = WpLocEqualToLoc(wp, w.start, l);
      if (isUpper(c) || isLower(c)) {
        any = true;
        if (starts ? !isUpper(c) : isUpper(c)) k.titleCase = false;
        if (!isUpper(c)) k.allUpper = false;
        if (isUpper(c)) k.allLower = false;
        if (first && starts && isUpper(c)) k.firstLetter = true;
        first = false;
      }
    }
    if (!EdNextVisibleLoc(wp, &l)) break;
  }
  // Without a single ASCII letter nothing was struck off, so the flags are cleared and the
  // replacement keeps its own case.
  if (!any) k = Caseness{};
  if (k.allUpper || k.titleCase) k.firstLetter = false;
  *allUpper = k.allUpper;
  *titleCase = k.titleCase;
  *allLower = k.allLower;
  *firstLetter = k.firstLetter;
}

// Simple means that the escapes used produce plain characters: \n, \t, an escaped space or a
// double backslash. The test steps over the escaped character, so in a double backslash followed
// by p the p is ordinary text, not a paragraph break.
bool WpIsReplaceTextSimple(WPX*, const char* replacement) {
  for (const char* p = replacement; *p; ++p)
    if (*p == '\\' && p[1] && !std::strchr("nt \\", *++p)) return false;
  return true;
}

void EdTextReplace(WPX* wp, const char* replacement, bool matchCase) {
  const std::string repl = replacement ? replacement : "";
  // Replacing by nothing deletes the selection, and \c pastes the copied beads as they are;
  // neither goes through the parsing and case matching below.
  if (repl.empty()) {
    WpDelete(wp);
    return;
  }
  if (repl == "\\c") {
    WpDoPaste(wp, wp->clipBeads, wp->numClipBeads);
    return;
  }
  const WpRange sel = orderedSelection(wp);
  Caseness k;
  // The case is taken from the selected text before anything is changed, as the edits below
  // overwrite it.
  if (matchCase) EdCasenessOfText(wp, sel, &k.allUpper, &k.titleCase, &k.allLower, &k.firstLetter);
  std::vector<ReplPiece> pieces;
  std::string error;
  if (!parseReplacement(wp, repl, &pieces, &error)) {
    replaceError(wp, error);
    return;
  }
  CaseWriter writer{wp, matchCase ? &k : nullptr};
  for (ReplPiece& piece : pieces)
    for (char& c : piece.text) c = char(writer.put(static_cast<unsigned char>(c)));

  // One text bead: its characters are replaced in place.
  if (sel.start.bead == sel.end.bead && WpClassOf(wp, sel.start.bead) == ED_TEXT && pieces.size() == 1 &&
      pieces[0].kind == 0 && WpIsReplaceTextSimple(wp, replacement)) {
    auto* bead = WpBead<EdTextBead>(wp, sel.start.bead);
    std::string t = EdBeadText(bead);
    // Replacing "red" at offsets 4 to 7 by "green" deletes 3 characters and leaves the selection
    // at 4 to 9. The tags in the bead are shifted by the same two lengths.
    const int deleted = sel.end.offset - sel.start.offset;
    t.replace(size_t(sel.start.offset), size_t(deleted), pieces[0].text);
    WpUndoStart(wp, XLT("Replace"));
    edReplaceBead(wp, sel.start.bead, WpTextBeadLike(wp, bead, t.data(), t.size()));
    WpShiftTagsInBead(wp, sel.start, deleted, int(pieces[0].text.size()));
    wp->selStart = sel.start;
    wp->selEnd = {sel.start.bead, sel.start.offset + int(pieces[0].text.size())};
    WpUndoEnd(wp, XLT("Replace"));
    return;
  }
  // Otherwise a small document of the replacement, pasted over the selection:
  // text in the selection's attributes, paragraph breaks like its paragraph.
  const int model = WpClassOf(wp, sel.start.bead) == ED_TEXT ? sel.start.bead
                                                             : EdTrySearchForBeadType(wp, sel.start.bead, ED_TEXT, 0);
  const int para = EdTrySearchForBeadType(wp, sel.end.bead, ED_PARAGRAPH, 0);
  // Slot 0 stays null because beads are numbered from 1; the loop that frees them starts at 1 for
  // the same reason.
  std::vector<EdBead*> beads{nullptr, EDBeadAlloc(wp, ED_DOCUMENT_START), EDBeadAlloc(wp, ED_FLOW_START)};
  for (const ReplPiece& piece : pieces) {
    if (piece.kind == 1) {
      // A copy, because the beads of this list are freed at the end and the document's own
      // paragraph bead must outlive them.
      beads.push_back(para ? edCopyBead(wp, wp->beads[para]) : EDBeadAlloc(wp, ED_PARAGRAPH));
      continue;
    }
    EdTextBead* t = model ? WpTextBeadLike(wp, WpBead<EdTextBead>(wp, model), piece.text.data(), piece.text.size())
                          : EDBeadAllocTextOfLength(wp, piece.text.data(), piece.text.size());
    if (piece.face) {
      t->attrs->text.v.face = piece.face;
      t->attrs->text.textMask |= WP_TM_FACE;
    }
    // The model may come from a table, but the new bead stands in a small flow of its own, so the
    // table flag and the level are cleared before pasting.
    t->flags &= uint16_t(~(ED_IN_TABLE | ED_LEVEL_MASK));
    beads.push_back(t);
  }
  beads.push_back(EDBeadAlloc(wp, ED_FLOW_END));
  beads.push_back(EDBeadAlloc(wp, ED_DOCUMENT_END));
  WpDoPaste(wp, beads.data(), int(beads.size()));
  for (size_t i = 1; i < beads.size(); ++i) EdFreeBead(wp, beads[i]);
}

int WpReplaceAll(WPX* wp, const char* pattern, bool caseSensitive, const char* replacement, bool matchCase,
                 const WpParaFilter* paraFilter, const WpTextFilter* textFilter) {
  std::unique_ptr<WpSearchPattern> p = wpBuildSearchPattern(wp, pattern, caseSensitive, paraFilter, textFilter);
  if (!p) return 0;
  const char* label = XLT("Replace All");
  // The mark is set at the match's end before the edit and read back after it. The offsets in m
  // can't serve for that, as the replacement may differ in length or add beads.
  const char* mark = "##End of Replace##";
  // The undo group is opened at the first replacement, so a run that finds nothing, or only
  // matches in protected fields, makes no undo step.
  bool opened = false;
  int replaced = 0;
  // Begins at the top of the main flow whatever the cursor's place; wpPatternSearch then goes on
  // into footnotes, headers and footers.
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  while (wpPatternSearch(wp, p.get(), true, false)) {
    const WpRange m = orderedSelection(wp);
    if (!wp->showFieldMethods && WpBeadInProtectedField(wp, m.start.bead)) {
      int f = EdEnclosingFieldStart(wp, m.start.bead);
      int end = f ? WpGetFieldEnd(wp, f) : 0;
      if (!end) break;
      // A match in a protected field is left alone, and the search resumes behind the field's end.
      // Resuming inside could find the same field again.
      wp->selStart = wp->selEnd = {end + 1, 0};
      continue;
    }
    if (!opened) WpUndoStart(wp, label);
    opened = true;
    WpAddNamedMark(wp, mark, m.end.bead, m.end.offset);
    EdTextReplace(wp, replacement, matchCase);
    ++replaced;
    WpLoc at = WpNamedMarkLoc(wp, mark, __LINE__);
    WpDeleteNamedMark(wp, mark);
    // An empty match: the search goes on one location further.
    if (WpLocEqualToLoc(wp, m.start, m.end) && !EdNextVisibleLoc(wp, &at)) break;
    wp->selStart = wp->selEnd = at;
  }
  if (opened) WpUndoEnd(wp, label);
  WpLegalizeLoc(wp, &wp->selStart);
  wp->selEnd = wp->selStart;
  // Tells whether anything was replaced, not how often.
  return replaced > 0;
}

void WpShiftCase(WPX* wp, WpRange range) {
  if (WpLocLessThanLoc(wp, range.end, range.start)) std::swap(range.start, range.end);
  // Without a selection the word at the cursor is shifted.
  if (WpLocEqualToLoc(wp, range.start, range.end)) EdGetRangeOfWord(wp, range.start, false, false, true, &range);
  // The letters seen: two consecutive ones decide, else the first alone.
  int seen = 0, first = 0, second = 0;
  for (WpLoc l = range.start; seen < 2 && WpLocLessThanLoc(wp, l, range.end);) {
    int c = charAt(wp, l);
    if (isUpper(c) || isLower(c)) {
      (seen == 0 ? first : second) = c;
      ++seen;
    } else if (seen == 1) {
      seen = 0;
      second = 0;
    }
    if (!EdNextVisibleLoc(wp, &l)) break;
  }
  if (!first) return;
  // 0 upper, 1 lower, 2 initial capitals.
  const int to = isLower(first) ? 0 : (!second || isLower(second)) ? 1 : 2;
  WpUndoStart(wp, XLT("Shift Case"));
  for (int b = range.start.bead; b <= range.end.bead && b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) != ED_TEXT) continue;
    auto* bead = WpBead<EdTextBead>(wp, b);
    std::string t = EdBeadText(bead);
    const size_t from = b == range.start.bead ? size_t(range.start.offset) : 0;
    // The range may begin and end inside a bead, so its offsets apply to the first and last bead,
    // and beads between them are changed whole.
    const size_t upto = b == range.end.bead ? std::min(size_t(range.end.offset), t.size()) : t.size();
    bool changed = false;
    for (size_t i = from; i < upto; ++i) {
      int c = static_cast<unsigned char>(t[i]);
      if (!isUpper(c) && !isLower(c)) continue;
      int n = c;
      if (to == 0) n = upper(c);
      else if (to == 1) n = lower(c);
      else {
        WpRange w;
        // Word starts are looked up in the document, which still holds the old text of this bead.
        // That does no harm, as a case change moves no character.
        EdGetRangeOfWord(wp, {b, int(i)}, false, false, false, &w);
        n = WpLocEqualToLoc(wp, w.start, {b, int(i)}) ? upper(c) : lower(c);
      }
      changed |= n != c;
      t[i] = char(n);
    }
    // Beads whose text stays the same aren't replaced. A changed bead is exchanged for one of
    // equal length at the same index, so the loop's index and the range's offsets still hold.
    if (changed) edReplaceBead(wp, b, WpTextBeadLike(wp, bead, t.data(), t.size()));
  }
  WpUndoEnd(wp, XLT("Shift Case"));
}
