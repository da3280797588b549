// Inserting, replacing, deleting and applying styles, style glossary fields, and
// dropping local attributes.
#include "wpstyles.h"

#include <cstring>

#include "wpapp.h"
#include "wpassert.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpfield.h"
#include "wpexecute.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpundo.h"
#include "fmrefs.h"

namespace {

// Edits the style beads that lie before STYLE_END and carries each change on to the paragraphs
// that use the style. Insertion adds or replaces a bead and hands a copy of the former one to
// WpReplaceStyle, which renames references and reapplies the style; deletion moves the paragraphs
// to another style first and then drops the bead. Both paths reach WpApplyStyleToPara, which thins
// out local attributes and exchanges the glossary field. Document beads are changed through a copy
// and edReplaceBead, references to a style are matched by name pointer, and named marks carry
// indices across edits that shift beads.
const char kStyleFile[] = "pgms/wp/wpstyle";

EdStyleBead* styleAt(WPX* wp, int i) { return WpBead<EdStyleBead>(wp, i); }
const char* nameOf(const EdStyleBead* s) { return s->attrs->styleName; }

// Index 0 stands for not found, which is why the scan begins at bead 1.
int styleEndIndex(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_STYLE_END) return i;
  return 0;
}

void relayoutAll(WPX* wp) { FmBeadsChanged(wp, 1, wp->numBeads - 1); }

// Changes the style at i through a copy: fn edits the copy's private record.
template <typename Fn>
void changeStyle(WPX* wp, int i, Fn fn) {
  auto* copy = static_cast<EdStyleBead*>(edCopyBead(wp, wp->beads[i]));
  fn(copy->attrs);
  edReplaceBead(wp, i, copy);
}

// Every style after the top one whose parent, respectively next style, is from
// takes to (for next styles: to, or the style itself when to is none).
void renameStyleRefs(WPX* wp, const char* from, const char* parentTo, const char* nextTo) {
  // The scan begins behind the top style, so the top style's own parent and next references are
  // left as they are.
  const int top = WpGetTopStyleBead(wp);
  for (int i = top + 1; i < wp->numBeads && WpClassOf(wp, i) != ED_STYLE_END; ++i) {
    if (WpClassOf(wp, i) != ED_STYLE) continue;
    // Names are compared as pointers, so from has to be the pooled name taken from a style record
    // or from WpStyleName, not a caller's own string.
    if (styleAt(wp, i)->attrs->parentName == from)
      changeStyle(wp, i, [&](WpStyleRec* r) { r->parentName = parentTo; });
    // The style is fetched again because the parent change above may have put a new bead at this
    // index.
    if (styleAt(wp, i)->attrs->nextStyleName == from)
      changeStyle(wp, i, [&](WpStyleRec* r) { r->nextStyleName = nextTo ? nextTo : r->styleName; });
  }
}

// The paragraph's first visible bead that is not a MARKER.
int firstContentBead(WPX* wp, int para) {
  // Yields the paragraph mark itself when the paragraph holds nothing but markers, so callers get
  // a usable insertion point even in an empty paragraph.
  int b = WpFindFirstBeadOfPara(wp, para);
  while (b && b < para && WpClassOf(wp, b) == ED_MARKER) b = WpNextVisibleBead(wp, b);
  return b ? b : para;
}

// The style glossary field for glossary in the paragraph, from start; with
// intoValues the value of link, xref-source and if-var fields is searched too.
int findGlossField(WPX* wp, int start, int para, const char* glossary, bool intoValues) {
  // A field that does not match is jumped over as a whole, so a glossary field nested in it goes
  // unseen. With intoValues the jump for types 6, 11 and 21 ends at the split instead, and the
  // walk goes on through the value part. A start of 0 finds nothing.
  for (int i = start; i && i < para; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, i);
    const char* arg = EdFieldArg(f, 1);
    if (f->fieldType == 9 && arg && std::strcmp(arg, glossary) == 0) return i;
    const int t = f->fieldType;
    if (intoValues && (t == 6 || t == 11 || t == 21))
      i = EdSearchForFieldSplit(wp, i);
    else
      i = EdSearchForFieldEnd(wp, i);
  }
  return 0;
}

// Both ends belong to the field: one that runs from bead 12 to bead 17 is deleted as 17 - 12 + 1 =
// 6 beads.
void deleteField(WPX* wp, int fieldStart) {
  const int end = EdSearchForFieldEnd(wp, fieldStart);
  edDeleteSomeBeads(wp, fieldStart, end - fieldStart + 1);
}

// The quoted name becomes the field's argument 1, which findGlossField later compares to recognise
// the field.
std::string glossMethod(const char* glossary) { return std::string("glossary \"") + glossary + "\""; }

// Reduces a text mask to the attributes set locally that differ from the style's.
uint16_t reducedTextMask(WPX* wp, const WpTextGroup& g, const WpTextAttrs& style) {
  // The mask of equal attributes starts as the local mask, so attributes that are not set locally
  // cannot enter the result. With local bits 0111 and 0010 found equal, 0101 remains. The values
  // in the group stay; only the mask decides what counts as local.
  uint32_t eq = g.textMask;
  WpMatchTextAttrs(wp, &eq, &g.v, &style);
  return uint16_t(g.textMask & ~eq);
}

bool isSymbolFace(const char* face) {
  return face && (std::strcmp(face, "Zapf Dingbats") == 0 || std::strcmp(face, "Symbol") == 0);
}

// Clears a text group; a local symbol face stays, so symbol characters keep their glyphs.
bool clearText(WpTextGroup& g) {
  if (!g.textMask) return false;
  const bool keepFace = (g.textMask & WP_TM_FACE) && isSymbolFace(g.v.face);
  // The face has to be read before the values are wiped two lines below.
  const char* face = g.v.face;
  g.v = {};
  g.textMask = 0;
  if (keepFace) {
    g.v.face = face;
    g.textMask = WP_TM_FACE;
  }
  return true;
}

// Returns whether anything was cleared, so that the caller can throw its copy away instead of
// replacing the bead with an identical one. The text group of the paragraph mark is not touched
// here.
bool clearParagraph(WpParaRec* r, bool keepFrame) {
  bool changed = false;
  if (r->para.paraMask) {
    r->para.v = {};
    r->para.paraMask = 0;
    changed = true;
  }
  if (r->border.borderMask) {
    r->border.v = {};
    r->border.borderMask = 0;
    changed = true;
  }
  if (r->frame.frameType != 0 && !keepFrame) {
    r->frame.frameType = 0;
    r->frame.v = {};
    changed = true;
  }
  // A record with localTabs set but no tabs in it counts as a local setting too and is cleared.
  if (r->localTabs || r->numTabs) {
    r->localTabs = 0;
    r->numTabs = 0;
    changed = true;
  }
  return changed;
}

// Casts away const for writing, so it is meant for a bead just copied and not for one still in the
// document.
WpTextGroup* textGroupOf(EdBead* b) { return const_cast<WpTextGroup*>(WpBeadTextGroup(b)); }

}  // namespace

// With the top style at 4 and Body, Heading and List at 5, 6 and 7, Figure gets 6 and Zed gets 8.
// The order is by bytes, so a lowercase initial sorts behind all uppercase ones. An equal name
// goes behind the one already there.
int wpGetPosForStyle(WPX* wp, const char* name) {
  if (!name || !*name) WPAsserter(kStyleFile, 160);
  const int top = WpGetTopStyleBead(wp);
  const int end = styleEndIndex(wp);
  if (!top) {
    if (!end) WPAsserter(kStyleFile, 170);
    return end;
  }
  // Follows the last style seen, so a name greater than all others lands right behind that style
  // and not behind other beads that may precede STYLE_END.
  int after = top + 1;
  for (int i = top + 1; i < end; ++i) {
    if (WpClassOf(wp, i) != ED_STYLE) continue;
    const char* n = nameOf(styleAt(wp, i));
    if (std::strcmp(n ? n : "", name) > 0) return i;  // strcmp compares unsigned bytes
    after = i + 1;
  }
  return after;
}

void WpInsertStyle(WPX* wp, EdStyleBead* model, const char* newName, bool noReformat, bool reapply) {
  WpUndoStart(wp, "insert style");
  // Taken before the renaming below, because the style to replace is looked up under the model's
  // former name.
  const char* oldName = nameOf(model);
  if (newName && *newName) {
    // The model gets a record of its own before the name is written, so other users of the pooled
    // record keep theirs.
    model->attrs = reinterpret_cast<WpStyleRec*>(EdCopyPooledAttrs(wp, &model->attrs->h));
    model->attrs->styleName = WpStyleName(wp, newName);
  }
  const char* name = nameOf(model);
  const int existing = EdSeeIfStyleExists(wp, oldName);
  EdStyleBead* previous = nullptr;
  if (!existing) {
    edInsertBead(wp, wpGetPosForStyle(wp, name), model);
  } else {
    // The old style must outlive its bead: reapplying needs its name and glossary, and the fields
    // are reformatted against it.
    previous = static_cast<EdStyleBead*>(edCopyBead(wp, wp->beads[existing]));
    const int pos = name != oldName ? wpGetPosForStyle(wp, name) : existing;
    // A renamed style moves to its new sorted place, except for the top style, which stays first.
    // A position equal to existing or existing + 1 is the slot it already has: for a style at 7,
    // inserting at 8 and deleting 7 would change nothing, so a plain replacement does.
    if (name != oldName && existing != WpGetTopStyleBead(wp) && pos != existing && pos != existing + 1) {
      // The mark holds the target while the old bead goes away; a target of 9 becomes 8 when bead
      // 5 is deleted.
      WpAddNamedMark(wp, "$$InsertStyleNew$$", pos, 0);
      edDeleteBead(wp, existing);
      edInsertBead(wp, WpNamedMarkLoc(wp, "$$InsertStyleNew$$", 200).bead, model);
      WpDeleteNamedMark(wp, "$$InsertStyleNew$$");
    } else {
      edReplaceBead(wp, existing, model);
    }
    // Runs after the new bead is in place, since WpReplaceStyle looks the new name up and returns
    // at once when it is not there.
    WpReplaceStyle(wp, previous, name, noReformat, reapply);
  }
  if (reapply && previous) {
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, i)->fieldStyle == name)
        WpReformatField(wp, i, previous);
  }
  // Freed last, as both the reapplying and the field reformatting above read it.
  if (previous) EdFreeBead(wp, previous);
  if (existing && !noReformat) relayoutAll(wp);
  WpUndoEnd(wp, "insert style");
  WpNeedNewStylesOnRuler(wp);
}

void WpReplaceStyle(WPX* wp, EdStyleBead* previous, const char* name, bool, bool reapply) {
  if (!EdSeeIfStyleExists(wp, name)) return;
  // Turns the caller's string into the pooled name, on which the pointer comparisons here and in
  // renameStyleRefs depend.
  name = WpStyleName(wp, name);
  const char* prevName = nameOf(previous);
  if (prevName != name) renameStyleRefs(wp, prevName, name, name);
  if (!reapply) return;
  // Applying a style can delete and insert glossary field beads, so the style's index is read back
  // from this mark for each paragraph.
  WpAddNamedMark(wp, "$$InsertStyleParent$$", EdSeeIfStyleExists(wp, name), 0);
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH || WpBead<EdParagraphBead>(wp, i)->attrs->styleName != prevName)
      continue;
    WpAddNamedMark(wp, "$$InsertStylePara$$", i, 0);
    WpApplyStyleToPara(wp, i, WpNamedMarkLoc(wp, "$$InsertStyleParent$$", 230).bead, previous, false, 0);
    // Continues from the paragraph's present position. Without this, beads inserted in front of it
    // would bring the same paragraph up again, and it would still match when the style kept its
    // name.
    i = WpNamedMarkLoc(wp, "$$InsertStylePara$$", 231).bead;
  }
  WpDeleteNamedMark(wp, "$$InsertStylePara$$");
  WpDeleteNamedMark(wp, "$$InsertStyleParent$$");
}

void WpDeleteStyle(WPX* wp, const char* name, bool useParent, bool noReformat) {
  const int s = EdSeeIfStyleExists(wp, name);
  if (!s) return;
  // Switches from the caller's string to the pooled name, so the comparisons below can be made by
  // pointer.
  name = nameOf(styleAt(wp, s));
  const char* replName = useParent ? styleAt(wp, s)->attrs->parentName : WpGetTopStyleName(wp);
  const int repl = EdSeeIfStyleExists(wp, replName);
  if (!repl) WPAsserter(kStyleFile, 300);
  // Serves as the previous style in WpApplyStyleToPara, which takes from it the glossary whose
  // field must leave the paragraph.
  EdStyleBead* deleted = static_cast<EdStyleBead*>(edCopyBead(wp, wp->beads[s]));
  WpAddNamedMark(wp, "$$DeleteStyleParent$$", repl, 0);
  for (int i = 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH || WpBead<EdParagraphBead>(wp, i)->attrs->styleName != name) continue;
    WpAddNamedMark(wp, "$$DeleteStylePara$$", i, 0);
    WpApplyStyleToPara(wp, i, WpNamedMarkLoc(wp, "$$DeleteStyleParent$$", 310).bead, deleted, false, 0);
    i = WpNamedMarkLoc(wp, "$$DeleteStylePara$$", 311).bead;
  }
  WpDeleteNamedMark(wp, "$$DeleteStylePara$$");
  WpDeleteNamedMark(wp, "$$DeleteStyleParent$$");
  EdFreeBead(wp, deleted);
  // The saved paragraph bead is checked apart from the loop above, which walks the document's bead
  // array. Its record is copied, given the new style name and put back through the pool.
  if (auto* saved = static_cast<EdParagraphBead*>(wp->savedParaBead);
      saved && saved->beadClass == ED_PARAGRAPH && saved->attrs->styleName == name) {
    auto* rec = reinterpret_cast<WpParaRec*>(EdCopyPooledAttrs(wp, &saved->attrs->h));
    rec->styleName = replName;
    saved->attrs = reinterpret_cast<WpParaRec*>(EdAddPooledAttrs(wp, &rec->h));
  }
  // Looked up afresh, because the loop may have inserted or deleted beads since s was found.
  edDeleteBead(wp, EdSeeIfStyleExists(wp, name));
  // For a deleted Note with parent Body and useParent set, children of Note become children of
  // Body, while a style that had Note as its next style now names itself.
  renameStyleRefs(wp, name, replName, nullptr);
  if (!noReformat) relayoutAll(wp);
  WpNeedNewStylesOnRuler(wp);
}

void WpApplyStyleToPara(WPX* wp, int para, int style, EdStyleBead* previous, bool inheritAll, int keepFrame) {
  WpUndoStart(wp, "Apply Style to Para");
  if (WpClassOf(wp, para) != ED_PARAGRAPH) WPAsserter(kStyleFile, 400);
  if (WpClassOf(wp, style) != ED_STYLE || !previous || previous->beadClass != ED_STYLE)
    WPAsserter(kStyleFile, 401);
  // The style is resolved once, up front; text beads and the paragraph mark are then measured
  // against these values.
  WpTextAttrs styleText{};
  WpParaAttrs stylePara{};
  WpResolveTextAttrs(wp, &styleText, style);
  WpResolveParaAttrs(wp, &stylePara, style);
  const int first = WpFindFirstBeadOfPara(wp, para);
  if (inheritAll) WpInheritAllAttrs(wp, first, para, keepFrame);
  for (int i = first; i < para; ++i) {
    if (WpClassOf(wp, i) != ED_TEXT) continue;
    const WpTextGroup& g = WpBead<EdTextBead>(wp, i)->attrs->text;
    if (!g.textMask) continue;
    const uint16_t mask = reducedTextMask(wp, g, styleText);
    // A text bead whose attributes all differ from the style's keeps its bead, which saves a
    // needless replacement.
    if (mask == g.textMask) continue;
    EdBead* copy = edCopyBead(wp, wp->beads[i]);
    textGroupOf(copy)->textMask = mask;
    edReplaceBead(wp, i, copy);
  }
  auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[para]));
  WpParaRec* r = p->attrs;
  r->text.textMask = reducedTextMask(wp, r->text, styleText);
  uint32_t eq = r->para.paraMask;
  WpMatchParaAttrs(wp, &eq, &r->para.v, &stylePara);
  // Only flags within WP_PARA_RESOLVED_FLAGS may be dropped as equal; other local paragraph flags
  // survive the change of style.
  r->para.paraMask &= ~(eq & WP_PARA_RESOLVED_FLAGS);
  r->styleName = nameOf(styleAt(wp, style));
  edReplaceBead(wp, para, p);

  // Up to here beads were replaced one for one, so para and style are still valid. The field edits
  // below shift beads, hence the marks and the adjustment of para.
  const char* newGloss = styleAt(wp, style)->attrs->glossaryName;
  const char* oldGloss = previous->attrs->glossaryName;
  if (newGloss || oldGloss) {
    bool keep = false;
    if (oldGloss) {
      if (int f = WpFindStyleGlossInPara(wp, para, previous)) {
        // When old and new style share the glossary, the existing field stays as it is and no
        // second one is inserted.
        if (newGloss && std::strcmp(EdFieldArg(WpBead<EdFieldStartBead>(wp, f), 1), newGloss) == 0) {
          keep = true;
        } else {
          WpAddNamedMark(wp, "$$ApplyStyle$$", f, 0);
          WpAddNamedMark(wp, "$$ApplyStyle2$$", para, 0);
          deleteField(wp, f);
          para = WpNamedMarkLoc(wp, "$$ApplyStyle2$$", 450).bead;
          WpDeleteNamedMark(wp, "$$ApplyStyle$$");
          WpDeleteNamedMark(wp, "$$ApplyStyle2$$");
        }
      }
    }
    if (!keep && newGloss) {
      const int at = firstContentBead(wp, para);
      const int before = wp->numBeads;
      EdInsertField(wp, at, glossMethod(newGloss).c_str());
      // The field went in ahead of the paragraph mark, so the mark moved by the number of new
      // beads: 40 becomes 45 after five.
      para += wp->numBeads - before;
    }
  }
  WpChangeParaLevelSeries(wp, WpFindFirstBeadOfPara(wp, para), para);
  WpUndoEnd(wp, "Apply Style to Para");
}

// Unlike WpApplyStyleToPara, this leaves the local text attributes alone, drops all local
// paragraph, border, frame and tab settings, and exchanges the glossary field even when both
// styles name the same one. The old field is looked for at the outer level only, not inside the
// values of other fields.
void WpNewApplyStyleToPara(WPX* wp, int para, int style, EdStyleBead* previous) {
  WpUndoStart(wp, "Apply Style to Para");
  if (WpClassOf(wp, para) != ED_PARAGRAPH) WPAsserter(kStyleFile, 500);
  if (WpClassOf(wp, style) != ED_STYLE || !previous || previous->beadClass != ED_STYLE)
    WPAsserter(kStyleFile, 501);
  WpParaAttrs stylePara{};
  WpResolveParaAttrs(wp, &stylePara, style);
  WpNewInheritAllAttrs(wp, WpFindFirstBeadOfPara(wp, para), para);
  auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[para]));
  uint32_t eq = p->attrs->para.paraMask;
  WpMatchParaAttrs(wp, &eq, &p->attrs->para.v, &stylePara);
  p->attrs->para.paraMask &= ~(eq & WP_PARA_RESOLVED_FLAGS);
  p->attrs->styleName = nameOf(styleAt(wp, style));
  edReplaceBead(wp, para, p);
  if (const char* old = previous->attrs->glossaryName) {
    if (int f = findGlossField(wp, firstContentBead(wp, para), para, old, false)) {
      const int before = wp->numBeads;
      deleteField(wp, f);
      // The deleted field lay before the paragraph mark, so the index goes down by the number of
      // beads lost.
      para -= before - wp->numBeads;
    }
  }
  if (const char* gloss = styleAt(wp, style)->attrs->glossaryName) {
    const int before = wp->numBeads;
    EdInsertField(wp, firstContentBead(wp, para), glossMethod(gloss).c_str());
    para += wp->numBeads - before;
  }
  WpChangeParaLevelSeries(wp, WpFindFirstBeadOfPara(wp, para), para);
  WpUndoEnd(wp, "Apply Style to Para");
}

// A null style means the paragraph's own. The result is 0 when there is no style or the style
// names no glossary.
int WpFindStyleGlossInPara(WPX* wp, int para, EdStyleBead* style) {
  if (!style) {
    const int s = EdParaStyle(wp, para);
    style = s ? styleAt(wp, s) : nullptr;
  }
  if (!style || !style->attrs->glossaryName) return 0;
  return findGlossField(wp, firstContentBead(wp, para), para, style->attrs->glossaryName, true);
}

// The index returned is where a replacement field can go: the place the old field had, or the
// first content bead when there was none.
int WpDeleteStyleGlossInPara(WPX* wp, int para, EdStyleBead* style) {
  const int f = WpFindStyleGlossInPara(wp, para, style);
  if (!f) return firstContentBead(wp, para);
  deleteField(wp, f);
  return f;
}

// The range includes last, so passing the paragraph mark clears its settings as well. Just bit 0
// of keepFrame counts: 1 keeps the frame, 2 does not.
void WpInheritAllAttrs(WPX* wp, int first, int last, int keepFrame) {
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    const int cls = WpClassOf(wp, i);
    if (cls != ED_TEXT && cls != ED_PARAGRAPH && cls != ED_STYLE && cls != ED_ERROR) continue;
    EdBead* copy = edCopyBead(wp, wp->beads[i]);
    bool changed = clearText(*textGroupOf(copy));
    if (cls == ED_PARAGRAPH) changed |= clearParagraph(static_cast<EdParagraphBead*>(copy)->attrs, keepFrame & 1);
    if (changed)
      edReplaceBead(wp, i, copy);
    else
      EdFreeBead(wp, copy);
  }
}

// Handles paragraph marks alone and leaves their text group as it is; a local frame is always
// dropped.
void WpNewInheritAllAttrs(WPX* wp, int first, int last) {
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH) continue;
    auto* copy = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[i]));
    if (clearParagraph(copy->attrs, false))
      edReplaceBead(wp, i, copy);
    else
      EdFreeBead(wp, copy);
  }
}
