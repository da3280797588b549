// Reading a Dedir document back with the suite's document library: the text of
// its paragraphs, table cells, footnotes and headers and footers, as the tests of
// the Dedir-format writer and reader compare them.
//
// Paragraph texts: text outside fields as it stands; a field as "{value}" (its
// instruction left out); a picture in a value as "[name]".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wpdoc.h"
#include "wpnav.h"
#include "wptable.h"

using Paras = std::vector<std::string>;

// The paragraphs of the beads from..to: each paragraph bead ends one.
inline Paras parasOf(WPX* wp, int from, int to) {
  Paras out;
  std::string cur;
  std::vector<bool> inValue;  // one entry per open field: past its split
  for (int i = from; i <= to && i < wp->numBeads; ++i) {
    const EdBead* b = wp->beads[i];
    if (!b) continue;
    switch (b->beadClass) {
      case ED_TEXT:
        if (inValue.empty() || inValue.back()) cur += EdBeadText(static_cast<const EdTextBead*>(b));
        break;
      case ED_BITMAP: {
        const char* name = static_cast<const EdBitmapBead*>(b)->name;
        cur += std::string("[") + (name ? name : "") + "]";
        break;
      }
      case ED_FIELD_START:
        if (inValue.empty() || inValue.back()) cur += "{";
        inValue.push_back(false);
        break;
      case ED_FIELD_SPLIT:
        if (!inValue.empty()) inValue.back() = true;
        break;
      case ED_FIELD_END:
        if (!inValue.empty()) inValue.pop_back();
        if (inValue.empty() || inValue.back()) cur += "}";
        break;
      case ED_PARAGRAPH:
        out.push_back(cur);
        cur.clear();
        break;
      default:
        break;
    }
  }
  if (!cur.empty()) out.push_back(cur + "<no paragraph end>");
  return out;
}

// The named containers of a class (footnotes, headers and footers): name -> paragraphs.
inline std::map<std::string, Paras> containers(WPX* wp, int startClass, int endClass) {
  std::map<std::string, Paras> out;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (!wp->beads[i] || wp->beads[i]->beadClass != startClass) continue;
    int end = EdTrySearchForBeadType(wp, i + 1, endClass, wp->numBeads - 1);
    out[static_cast<const EdNamedStartBead*>(wp->beads[i])->name] = end ? parasOf(wp, i + 1, end - 1) : Paras{"<open>"};
    if (end) i = end;
  }
  return out;
}

// The tables of the main flow through the model's own table queries: row by row,
// the text of each cell (its paragraphs joined by "|").
inline std::vector<std::vector<std::string>> tableCells(WPX* wp) {
  std::vector<std::vector<std::string>> rows;
  for (int i = wp->flowStart; i <= wp->flowEnd; ++i) {
    if (!wp->beads[i] || wp->beads[i]->beadClass != ED_ROW_START) continue;
    std::vector<std::string> cells;
    for (int n = 0, count = WpNumCellsInRow(wp, i); n < count; ++n) {
      int first = 0, last = 0;
      WpFindNthCellBeads(wp, i, n, &first, &last);
      std::string text;
      for (const std::string& p : parasOf(wp, first, last)) text += (text.empty() ? "" : "|") + p;
      cells.push_back(text);
    }
    rows.push_back(cells);
  }
  return rows;
}

// The headers and footers that the main flow's sections name, by the section
// item that names them: "oddHeader" -> the paragraphs of the flow of that name.
inline std::map<std::string, Paras> headersOfSections(WPX* wp) {
  static const char* const kModes[WP_HF_COUNT] = {"oddHeader", "evenHeader", "firstHeader", "lastHeader",
                                                  "oddFooter", "evenFooter", "firstFooter", "lastFooter"};
  std::map<std::string, Paras> flows = containers(wp, ED_HDRFTR_START, ED_HDRFTR_END), out;
  for (int i = wp->flowStart; i <= wp->flowEnd; ++i) {
    if (!wp->beads[i] || wp->beads[i]->beadClass != ED_SECTION) continue;
    const auto* sect = static_cast<const EdSectionBead*>(wp->beads[i]);
    for (int m = 0; m < WP_HF_COUNT; ++m) {
      if (!sect->hdrFtrName[m][0]) continue;
      auto f = flows.find(sect->hdrFtrName[m]);
      out[kModes[m]] = f == flows.end() ? Paras{std::string("<no flow ") + sect->hdrFtrName[m] + ">"} : f->second;
    }
  }
  return out;
}
