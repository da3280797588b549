// What refers to what: the reference flags the copies use, set from the main
// flow with everything it refers to, say what the document uses; a body or an
// embedded document goes only when, besides, no name anywhere keeps it. A
// footnote body is referred to by a footnote reference
// field (type 4) naming it; a header or footer flow by a section that names it
// in any of its eight header and footer slots, whatever that slot's mode, so a
// flow switched off for a while survives; an embedded document by a picture of
// its name or by a field with an argument of its name. References count wherever
// they stand: in the document's beads (glossaries included), in the saved values
// of fields and in the clipboard and auxiliary arrays, whose material may come
// back into the document after the save. Erring towards a reference keeps
// material; erring the other way would lose it.
#include "wplost.h"
#include "wprefflags.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wpbead.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

std::string fixed(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

struct References {
  std::set<std::string> footnotes;
  std::set<std::string> hdrFtrs;
  std::set<std::string> objects;
  // A reference without a name may be any body's: then every body is kept.
  bool anonymousFootnote = false;

  void add(const EdBead* b) {
    switch (b->beadClass) {
      case ED_FIELD_START: {
        auto* f = static_cast<const EdFieldStartBead*>(b);
        if (f->fieldType == 4) {
          std::string name = fixed(f->footnoteName, sizeof f->footnoteName);
          if (name.empty()) anonymousFootnote = true;
          footnotes.insert(name);
        }
        for (int k = 1; k < f->numArgs; ++k)
          if (const char* a = EdFieldArg(f, k)) objects.insert(a);
        if (f->savedValue)
          for (int i = 0; f->savedValue[i]; ++i) add(f->savedValue[i]);
        break;
      }
      case ED_SECTION: {
        auto* s = static_cast<const EdSectionBead*>(b);
        for (const char* name : s->hdrFtrName) hdrFtrs.insert(fixed(name, 31));
        break;
      }
      case ED_BITMAP:
        if (const char* name = static_cast<const EdBitmapBead*>(b)->name) objects.insert(name);
        break;
      default:
        break;
    }
  }
  // Slot 0 of each array is empty.
  void addArray(EdBead* const* beads, int n) {
    for (int i = 1; beads && i < n; ++i)
      if (beads[i]) add(beads[i]);
  }
  explicit References(const WPX* wp) {
    addArray(wp->beads, wp->numBeads);
    addArray(wp->clipBeads, wp->numClipBeads);
    addArray(wp->auxBeads, wp->numAuxBeads);
  }
  References() = default;
};

bool isBody(const EdBead* b) { return b->beadClass == ED_FOOTNOTE_START || b->beadClass == ED_HDRFTR_START; }
bool isFlagged(const EdBead* b) { return b->flags & ED_REFERENCED; }

// The names that keep material once the main flow's references are flagged: every
// name outside the footnote and header/footer bodies the flags left out, in the
// copy buffers, and, in turn, in each such body that a name keeps. A body that only
// a lost body names is lost with it.
References keptNames(WPX* wp, std::set<int>* keptBodies) {
  References refs;
  refs.addArray(wp->clipBeads, wp->numClipBeads);
  refs.addArray(wp->auxBeads, wp->numAuxBeads);
  std::vector<std::pair<int, int>> unflagged;
  for (int i = 1; i < wp->numBeads; ++i) {
    const EdBead* b = wp->beads[i];
    if (i > wp->flowEnd && isBody(b) && !isFlagged(b)) {
      const int end = EdGetMatchingMarker(wp, i);
      if (end > i) {
        unflagged.emplace_back(i, end);
        i = end;
        continue;
      }
    }
    refs.add(b);
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (auto [start, end] : unflagged) {
      if (keptBodies->count(start)) continue;
      const EdBead* b = wp->beads[start];
      const std::string name = fixed(static_cast<const EdNamedStartBead*>(b)->name, 32);
      const bool named = b->beadClass == ED_FOOTNOTE_START ? refs.anonymousFootnote || refs.footnotes.count(name)
                                                           : refs.hdrFtrs.count(name) > 0;
      if (!named) continue;
      keptBodies->insert(start);
      for (int k = start; k <= end; ++k) refs.add(wp->beads[k]);
      grew = true;
    }
  }
  return refs;
}

// Whether nothing names the body or object of bead i, beyond the flags: a name in
// a saved value, in a copy buffer, or in a header/footer slot switched off keeps it.
bool unnamed(WPX* wp, const References& refs, int i) {
  const EdBead* b = wp->beads[i];
  switch (b->beadClass) {
    case ED_FOOTNOTE_START:
      return !refs.anonymousFootnote &&
             !refs.footnotes.count(fixed(static_cast<const EdNamedStartBead*>(b)->name, 32));
    case ED_HDRFTR_START:
      return !refs.hdrFtrs.count(fixed(static_cast<const EdNamedStartBead*>(b)->name, 32));
    case ED_OBJECT:
      return !refs.objects.count(fixed(static_cast<const EdObjectBead*>(b)->name, 1026));
    case ED_GRAPHICS:
      return !refs.objects.count(fixed(static_cast<const EdGraphicsBead*>(b)->name, 1026));
    default:
      return false;
  }
}


}  // namespace

void EdDeleteLostMaterial(WPX* wp) {
  EdClearReferenceFlags(wp);
  flagReferencesOfBeads(wp, 1, wp->flowEnd - 1);
  std::set<int> kept;
  keptNames(wp, &kept);
  std::vector<int> lostBodies;
  for (int i = wp->numBeads - 1; i > wp->flowEnd; --i) {
    EdBead* b = wp->beads[i];
    if (isFlagged(b)) b->flags &= uint16_t(~ED_FLAG13);
    else if (isBody(b) && !kept.count(i) && EdGetMatchingMarker(wp, i) > i) lostBodies.push_back(i);
  }
  EdClearReferenceFlags(wp);
  if (lostBodies.empty()) return;
  WpUndoStart(wp, "Delete lost material");
  // From the last body back, so that the indexes of those before stay.
  for (int i : lostBodies) edDeleteSomeBeads(wp, i, EdGetMatchingMarker(wp, i) - i + 1);
  WpUndoEnd(wp, "Delete lost material");
}

void WpMarkUnreferencedObjects(WPX* wp) {
  const References refs(wp);
  WpUndoStart(wp, "Mark unreferenced objects");
  EdClearReferenceFlags(wp);
  // What shows an embedded document: a local inset naming it, or a picture whose
  // source it is (unless the picture keeps its own copy).
  auto flagObject = [wp](const char* name) {
    if (!name || !*name) return;
    for (int o = wp->flowEnd + 1; o < wp->numBeads; ++o)
      if (WpClassOf(wp, o) == ED_OBJECT && std::strcmp(WpBead<EdObjectBead>(wp, o)->name, name) == 0)
        wp->beads[o]->flags |= ED_REFERENCED;
  };
  for (int i = 2; i < wp->numBeads - 1; ++i) {
    const EdBead* b = wp->beads[i];
    if (b->beadClass == ED_FIELD_START) {
      auto* f = static_cast<const EdFieldStartBead*>(b);
      if (f->fieldType == 7 && f->numArgs >= 2) flagObject(EdFieldArg(f, 1));
    } else if (b->beadClass == ED_BITMAP) {
      auto* p = static_cast<const EdBitmapBead*>(b);
      if (!(p->bitmapFlags2 & ED_BM2_BIT6)) flagObject(p->name);
    }
  }
  // The mark only tells the next write to leave the bead out; the writer clears
  // it. It is no change of content, so it is set in place.
  for (int i = wp->flowEnd + 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (b->beadClass == ED_OBJECT) {
      b->flags &= uint16_t(~ED_FLAG13);
      if (!isFlagged(b) && !static_cast<EdObjectBead*>(b)->allowUnreferenced && unnamed(wp, refs, i))
        b->flags |= ED_FLAG13;
    } else if (b->beadClass == ED_GRAPHICS) {
      b->flags &= uint16_t(~ED_FLAG13);
      if (unnamed(wp, refs, i)) b->flags |= ED_FLAG13;
    }
  }
  EdClearReferenceFlags(wp);
  WpUndoEnd(wp, "Mark unreferenced objects");
}
