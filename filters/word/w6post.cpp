// The passes over the finished Dedir document: the style section in name order
// without duplicates, and every field compiled from its method text.
#include <strings.h>

#include <cstring>

#include "w6global.h"
#include "w6write.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnav.h"

namespace {

const char* styleName(EdBead* b) {
  if (!b || b->beadClass != ED_STYLE) return nullptr;
  const WpStyleRec* r = static_cast<EdStyleBead*>(b)->attrs;
  return r && r->styleName ? r->styleName : "";
}

}  // namespace

void SortStyleByName(FilterGlobal* g) {
  WPX* wp = g->doc;
  const int flow = wp->flowStart > 0 ? wp->flowStart : wp->numBeads - 1;
  const int start = EdSearchBackForBeadType(wp, flow, ED_STYLE_START);
  if (start <= 0) return;
  int sorted = 0;  // the first style of the sorted stretch
  for (int i = start + 1; i < wp->numBeads;) {
    EdBead* b = wp->beads[i];
    if (!b || b->beadClass == ED_STYLE_END) break;
    const char* name = styleName(b);
    if (!name || std::strcmp(name, "Normal") == 0) {
      ++i;
      continue;
    }
    if (!sorted) {
      sorted = i++;
      continue;
    }
    int place = i;
    bool duplicate = false;
    for (int k = sorted; k < i; ++k) {
      const char* other = styleName(wp->beads[k]);
      if (!other || std::strcmp(other, "Normal") == 0) continue;
      const int order = strcasecmp(name, other);
      if (order == 0) {
        duplicate = true;
        break;
      }
      if (order < 0) {
        place = k;
        break;
      }
    }
    if (duplicate) {
      DelBeadP(g, i);
      continue;
    }
    if (place < i) {
      std::memmove(wp->beads + place + 1, wp->beads + place, static_cast<size_t>(i - place) * sizeof(EdBead*));
      wp->beads[place] = b;
    }
    ++i;
  }
}

void PostProcess(FilterGlobal* g) {
  WPX* wp = g->doc;
  for (int i = wp->flowStart > 0 ? wp->flowStart : 1; i < wp->numBeads; ++i) {
    i = EdTrySearchForBeadType(wp, i, ED_FIELD_START, wp->numBeads - 1);
    if (i <= 0) break;
    // An inset's method names only its object: the compiled field keeps the
    // document and application types the writer gave it.
    const auto* f = static_cast<const EdFieldStartBead*>(wp->beads[i]);
    const bool inset = f->fieldType == 6 || f->fieldType == 7;
    const int32_t docType = f->block[1], appType = f->block[2];
    const int at = i;
    i = EdCompileField(wp, i);
    if (inset && wp->beads[at] && wp->beads[at]->beadClass == ED_FIELD_START) {
      auto* c = static_cast<EdFieldStartBead*>(wp->beads[at]);
      if (c->block[1] == -1 && c->block[2] == 0) {
        c->block[1] = docType;
        c->block[2] = appType;
        if (appType == 2) c->fieldFlags2 |= ED_FLD2_PICTURE;
      }
    }
    if (i <= 0) break;
  }
}
