// What refers to what. A footnote body is referred to by a footnote reference
// field (type 4) naming it; a header or footer flow by a section that names it
// in any of its eight header and footer slots, whatever that slot's mode, so a
// flow switched off for a while survives; an embedded document by a picture of
// its name or by a field with an argument of its name. References count wherever
// they stand: in the document's beads (glossaries included), in the saved values
// of fields and in the clipboard and auxiliary arrays, whose material may come
// back into the document after the save. Erring towards a reference keeps
// material; erring the other way would lose it.
#include "wplost.h"

#include <cstring>
#include <set>
#include <string>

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
};

// The first footnote body or header/footer flow after the main flow that
// nothing names, from `from` on; 0 when none.
int nextLost(WPX* wp, const References& refs, int from) {
  for (int i = from; i < wp->numBeads; ++i) {
    int c = wp->beads[i]->beadClass;
    if (c != ED_FOOTNOTE_START && c != ED_HDRFTR_START) continue;
    std::string name = fixed(static_cast<EdNamedStartBead*>(wp->beads[i])->name, 32);
    if (c == ED_FOOTNOTE_START && refs.anonymousFootnote) continue;
    const auto& named = c == ED_FOOTNOTE_START ? refs.footnotes : refs.hdrFtrs;
    if (!named.count(name)) return i;
  }
  return 0;
}

}  // namespace

void EdDeleteLostMaterial(WPX* wp) {
  References refs(wp);
  int lost = nextLost(wp, refs, wp->flowEnd + 1);
  if (!lost) return;
  WpUndoStart(wp, "Delete lost material");
  for (; lost; lost = nextLost(wp, refs, lost)) {
    int end = EdGetMatchingMarker(wp, lost);
    if (!end) break;  // an unmatched flow is left as it is
    edDeleteSomeBeads(wp, lost, end - lost + 1);
  }
  WpUndoEnd(wp, "Delete lost material");
}

void WpMarkUnreferencedObjects(WPX* wp) {
  References refs(wp);
  WpUndoStart(wp, "Mark unreferenced objects");
  // The mark only tells the next write to leave the bead out; the writer clears
  // it. It is no change of content, so it is set in place.
  for (int i = 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    const char* name = nullptr;
    if (b->beadClass == ED_OBJECT) {
      auto* o = static_cast<EdObjectBead*>(b);
      if (!o->allowUnreferenced) name = o->name;
    } else if (b->beadClass == ED_GRAPHICS) {
      name = static_cast<EdGraphicsBead*>(b)->name;
    } else {
      continue;
    }
    b->flags &= uint16_t(~ED_FLAG13);
    if (name && !refs.objects.count(fixed(name, 1026))) b->flags |= ED_FLAG13;
  }
  WpUndoEnd(wp, "Mark unreferenced objects");
}
