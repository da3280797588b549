// The texts of a document that the suite's document library read back, as the
// readers' chain tests compare them with other programs' listings.
#pragma once

#include <string>
#include <vector>

#include "readfixture.h"
#include "wpnav.h"

using Paras = std::vector<std::string>;

// The text of the beads from..to, one entry per paragraph; fields (note
// numbers and references) and other beads leave no text.
inline Paras textOf(WPX* wp, int from, int to) {
  Paras out;
  std::string cur;
  int inField = 0;
  for (int i = from; i <= to && i < wp->numBeads; ++i) {
    const EdBead* b = wp->beads[i];
    if (!b) continue;
    if (b->beadClass == ED_FIELD_START) inField++;
    if (b->beadClass == ED_FIELD_END && inField) inField--;
    if (b->beadClass == ED_TEXT && !inField) cur += EdBeadText(static_cast<const EdTextBead*>(b));
    if (b->beadClass == ED_PARAGRAPH) {
      out.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The bodies of the containers of one class, in their order.
inline std::vector<Paras> bodies(WPX* wp, int startClass, int endClass) {
  std::vector<Paras> out;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (!wp->beads[i] || wp->beads[i]->beadClass != startClass) continue;
    int end = EdTrySearchForBeadType(wp, i + 1, endClass, wp->numBeads - 1);
    if (!end) break;
    out.push_back(textOf(wp, i + 1, end - 1));
    i = end;
  }
  return out;
}

