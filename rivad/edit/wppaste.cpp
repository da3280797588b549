// Paste and the merge of pasted material.
#include "wppaste.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "kvtaskmem.h"
#include "ofruntime.h"
#include "wpcursor.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wpfield.h"
#include "wpnames.h"
#include "wpmaterial.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpread.h"
#include "wpreadint.h"
#include "wpselect.h"
#include "wpstyles.h"
#include "wptable.h"
#include "wpborder.h"
#include "wppara.h"
#include "wpundo.h"
#include "wputils.h"
#include "xlt.h"

namespace {

std::string fixedName(const char* s, size_t width) { return std::string(s, strnlen(s, width)); }

void setFixed(char* out, size_t width, const std::string& name) {
  std::memset(out, 0, width);
  std::memcpy(out, name.data(), std::min(name.size(), width - 1));
}

int numberAfter(const char* name, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return -1;
  int v = 0;
  if (std::sscanf(name + n, "%d", &v) != 1) return -1;
  return v;
}

// One merge: the renames made so far and the beads waiting to go in.
struct Merge {
  WPX* wp;
  bool copy;
  std::map<std::string, std::string> footnotes, hdrFtrs, objects;
  std::vector<EdBead*> used;

  EdBead* take(EdBead*& b) {
    EdBead* out = copy ? edCopyBead(wp, b) : b;
    if (!copy) b = nullptr;
    used.push_back(out);
    return out;
  }
  // The references of a pasted bead renamed along with the bodies it names; the
  // bead may be replaced (a field whose method grows).
  EdBead* rename(EdBead* b) {
    if (b->beadClass == ED_FIELD_START) {
      auto* f = static_cast<EdFieldStartBead*>(b);
      if (f->fieldType == 4) {
        auto it = footnotes.find(fixedName(f->footnoteName, sizeof f->footnoteName));
        if (it != footnotes.end()) setFixed(f->footnoteName, sizeof f->footnoteName, it->second);
      } else if (f->fieldType == 7 && f->numArgs >= 2) {
        auto it = objects.find(EdFieldArg(f, 1));
        if (it != objects.end()) {
          f->fieldFlags |= ED_FLD_OUTDATED;
          return withArg(f, 1, it->second);
        }
      }
    } else if (b->beadClass == ED_CELL_END) {
      auto* c = static_cast<EdCellEndBead*>(b);
      const char* fill = c->attrs ? c->attrs->border.v.fillName : nullptr;
      auto it = fill ? objects.find(fill) : objects.end();
      if (it != objects.end()) {
        WpCellRec* old = c->attrs;
        c->attrs = reinterpret_cast<WpCellRec*>(EdCopyPooledAttrsReally(wp, &old->h));
        EdFreePooledAttrs(wp, &old->h);
        c->attrs->border.v.fillName = WpTagName(wp, it->second.c_str());
      }
    } else if (b->beadClass == ED_SECTION) {
      auto* s = static_cast<EdSectionBead*>(b);
      for (auto& name : s->hdrFtrName) {
        auto it = hdrFtrs.find(fixedName(name, sizeof name));
        if (it != hdrFtrs.end()) setFixed(name, sizeof name, it->second);
      }
    } else if (b->beadClass == ED_BITMAP) {
      auto* bm = static_cast<EdBitmapBead*>(b);
      if (bm->name) {
        auto it = objects.find(bm->name);
        if (it != objects.end()) bm->name = WpLinkName(wp, it->second.c_str());
      }
    }
    return b;
  }
  // The field with argument k replaced; the old bead goes.
  EdBead* withArg(EdFieldStartBead* f, int k, const std::string& value) {
    std::vector<std::string> args;
    for (int i = 0; i < f->numArgs; ++i) args.push_back(i == k ? value : EdFieldArg(f, i));
    std::string buf;
    for (size_t i = 0; i < args.size(); ++i) {
      f->argOffsets[i] = int16_t(buf.size());
      buf += args[i];
      buf += '\0';
    }
    f->bufLen = int32_t(buf.size());
    auto* out = edNormalizeFieldBeadSize(wp, f);
    std::memcpy(EdBeadData(out), buf.data(), buf.size());
    std::replace(used.begin(), used.end(), static_cast<EdBead*>(f), static_cast<EdBead*>(out));
    return out;
  }
};

// Inserts beads in front of index; returns the index after them.
int insertAt(WPX* wp, int index, std::vector<EdBead*>& beads) {
  if (beads.empty()) return index;
  beads.push_back(nullptr);
  const int before = wp->numBeads;
  edInsertSomeBeads(wp, index, beads.data());
  beads.clear();
  return index + (wp->numBeads - before);
}

int styleEndOf(WPX* wp) { return EdTrySearchForBeadType(wp, 1, ED_STYLE_END, wp->flowStart); }

// Fields that come in are compiled again and those whose value depends on their
// place are evaluated by idle time.
void compileFields(WPX* wp, int first, int last) {
  for (int i = first; i < last && i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, i);
    switch (f->fieldType) {
      case 3: case 4: case 5: case 6: case 7: case 10: case 19: case 20:
        f->fieldFlags |= ED_FLD_OUTDATED;
        break;
      default:
        break;
    }
    if (f->fieldFlags & ED_FLD_OUTDATED) wp->fieldsNeedEvaluation = true;
  }
}

}  // namespace

bool overwriteThisStyle(const char* overwrite, const char* name) {
  if (!overwrite || !name) return false;
  for (const char* p = overwrite; *p; p += std::strlen(p) + 1)
    if (std::strcmp(p, name) == 0) return true;
  return false;
}

WpLoc WpPasteAtLoc(WPX* wp, EdBead** beads, int count, WpLoc loc, const char* overwrite, bool copy,
                   int* firstOut) {
  Merge m{wp, copy, {}, {}, {}, {}};
  // Pass 1: the counters rise above the material's names, so new names are new.
  for (int i = 1; i < count; ++i) {
    EdBead* b = beads[i];
    if (!b) continue;
    if (b->beadClass == ED_HDRFTR_START) {
      WpUpdateCurrentHdrFtrNum(static_cast<EdNamedStartBead*>(b)->name, wp);
    } else if (b->beadClass == ED_FOOTNOTE_START) {
      int n = numberAfter(static_cast<EdNamedStartBead*>(b)->name, "");
      if (n > wp->lastFootnoteNum) wp->lastFootnoteNum = n;
    } else if (b->beadClass == ED_OBJECT) {
      const char* name = static_cast<EdObjectBead*>(b)->name;
      int n = numberAfter(name, "object");
      if (n < 0) n = numberAfter(name, "inset");
      if (n > int(wp->objectNameCounter)) wp->objectNameCounter = uint32_t(n);
    }
  }
  // Names of the bodies and objects: each pasted one gets a new name.
  for (int i = 1; i < count; ++i) {
    EdBead* b = beads[i];
    if (!b) continue;
    if (b->beadClass == ED_FOOTNOTE_START) {
      std::string old = fixedName(static_cast<EdNamedStartBead*>(b)->name, 32);
      m.footnotes[old] = std::to_string(++wp->lastFootnoteNum);
    } else if (b->beadClass == ED_HDRFTR_START) {
      char name[64] = {};
      EdGenerateHdrFtrName(wp, name);
      m.hdrFtrs[fixedName(static_cast<EdNamedStartBead*>(b)->name, 32)] = name;
    } else if (b->beadClass == ED_OBJECT) {
      char name[1026] = {};
      WpGenerateNewObjectName(wp, name, sizeof name);
      m.objects[fixedName(static_cast<EdObjectBead*>(b)->name, 1026)] = name;
    }
  }

  // User-defined series come along as "UserSeries<n>" doc vars: one whose definition
  // the document has already is not added again, another gets the next free number;
  // the pasted series that use it follow (format 1000 + n).
  std::map<int, int> userSeries;
  {
    constexpr char kUser[] = "UserSeries";
    const size_t userLen = std::strlen(kUser);
    auto userNumber = [&](const EdDocVarBead* d) {
      return d->name && std::strncmp(d->name, kUser, userLen) == 0 ? std::atoi(d->name + userLen) : -1;
    };
    auto definition = [](EdDocVarBead* d) {
      KelData v = WpDocVarBeadValue(d);
      std::string text = KvIsArray(v) && KvArraySize(v) > 1 && KvIsString(KvArrayElement(v, 1))
                             ? KvStrPtrFromArray(v, 1)
                             : "";
      if (v) KvFreeData(v);
      return text;
    };
    int highest = 0;
    for (int i = 1; i < count; ++i) {
      if (!beads[i] || beads[i]->beadClass != ED_DOCVAR) continue;
      auto* pasted = static_cast<EdDocVarBead*>(beads[i]);
      const int n = userNumber(pasted);
      if (n < 0) continue;
      const std::string def = definition(pasted);
      int same = 0;
      const int varsEnd = EdTrySearchForBeadType(wp, wp->flowEnd, ED_DOCVARS_END, wp->numBeads);
      const int varsStart = varsEnd ? EdTrySearchBackForBeadType(wp, varsEnd, ED_DOCVARS_START, 0) : 0;
      for (int v = varsStart; v && v < varsEnd; ++v) {
        if (WpClassOf(wp, v) != ED_DOCVAR) continue;
        auto* own = WpBead<EdDocVarBead>(wp, v);
        const int m = userNumber(own);
        if (m < 0) continue;
        highest = std::max(highest, m);
        if (!same && definition(own) == def) same = m;
      }
      if (same) {
        userSeries[n] = same;
        continue;
      }
      if (!varsEnd) continue;
      auto* d = static_cast<EdDocVarBead*>(m.take(beads[i]));
      const int k = highest + 1;
      d->name = WpDocVarName(wp, (kUser + std::to_string(k)).c_str());
      std::vector<EdBead*> one{d};
      insertAt(wp, varsEnd, one);
      userSeries[n] = k;
      highest = k;
    }
  }

  int at = loc.bead;
  std::vector<EdBead*> flow, after, styleSection;
  std::vector<int> styles;
  bool content = false, inGlossary = false, flowDone = false;
  for (int i = 1; i < count; ++i) {
    EdBead*& b = beads[i];
    if (!b) continue;
    switch (b->beadClass) {
      case ED_STYLE:
        styles.push_back(i);
        break;
      case ED_STYLE_START: case ED_STYLE_END: case ED_DOCVARS_START: case ED_DOCVARS_END:
      case ED_DOCUMENT_START: case ED_DOCVAR:
        break;
      case ED_OBJECT: {
        EdBead* o = m.take(b);
        auto* ob = static_cast<EdObjectBead*>(o);
        setFixed(ob->name, sizeof ob->name, m.objects[fixedName(ob->name, sizeof ob->name)]);
        after.push_back(o);
        break;
      }
      case ED_SERIES: {
        auto* s = static_cast<EdSeriesBead*>(b);
        int existing = WpTypeBeadFromMbName(wp, fixedName(s->name, sizeof s->name).c_str(), ED_SERIES);
        if (!existing || overwrite) {
          if (existing) edDeleteBead(wp, existing);
          auto* taken = static_cast<EdSeriesBead*>(m.take(b));
          for (int32_t& format : taken->formats)
            if (auto it = userSeries.find(format - 1000); format >= 1000 && it != userSeries.end())
              format = 1000 + it->second;
          styleSection.push_back(taken);
        }
        break;
      }
      case ED_COLOR: {
        auto* c = static_cast<EdColorBead*>(b);
        int existing = c->def.name ? EdFindColorBead(wp, WpColorName(wp, c->def.name)) : 0;
        if (!existing || overwrite) {
          if (existing) edDeleteBead(wp, existing);
          styleSection.push_back(m.take(b));
        }
        break;
      }
      case ED_GLOSSARY_START: {
        auto* g = static_cast<EdGlossaryStartBead*>(b);
        int existing = EdFindGlossaryByName(wp, WpGlossaryName(wp, fixedName(g->name, sizeof g->name).c_str()));
        if (existing && !overwrite) {
          // The document's own glossary stays: skip the pasted body.
          int end = WpGetMatchingMarkerArray(wp, beads, i);
          if (end > i) i = end;
          break;
        }
        if (existing) {
          int end = EdGetMatchingMarker(wp, existing);
          edDeleteSomeBeads(wp, existing, end - existing + 1);
        }
        inGlossary = true;
        styleSection.push_back(m.take(b));
        break;
      }
      case ED_GLOSSARY_END:
        if (inGlossary) styleSection.push_back(m.take(b));
        inGlossary = false;
        break;
      case ED_FLOW_START:
        content = true;
        break;
      case ED_FLOW_END:
        flowDone = true;
        break;
      case ED_DOCUMENT_END:
        break;
      default: {
        if (inGlossary) {
          styleSection.push_back(m.take(b));
          break;
        }
        if (!content) break;
        EdBead* t = m.take(b);
        if (t->beadClass == ED_FOOTNOTE_START || t->beadClass == ED_HDRFTR_START) {
          auto* nb = static_cast<EdNamedStartBead*>(t);
          auto& names = t->beadClass == ED_FOOTNOTE_START ? m.footnotes : m.hdrFtrs;
          setFixed(nb->name, sizeof nb->name, names[fixedName(nb->name, sizeof nb->name)]);
        }
        t = m.rename(t);
        (flowDone ? after : flow).push_back(t);
        break;
      }
    }
  }
  // Style-section material, then styles by name (the document's own stay unless
  // the list names them), then the flow, then the bodies after the main flow.
  const int styleEndBefore = styleEndOf(wp);
  int shift = wp->numBeads;
  insertAt(wp, styleEndBefore, styleSection);
  at += wp->numBeads - shift;
  for (int k : styles) {
    auto* s = static_cast<EdStyleBead*>(beads[k]);
    if (!s || !s->attrs) continue;
    const char* name = WpStyleName(wp, s->attrs->styleName);
    if (EdSeeIfStyleExists(wp, name) && !overwriteThisStyle(overwrite, name)) continue;
    auto* st = static_cast<EdStyleBead*>(m.take(beads[k]));
    st->attrs = reinterpret_cast<WpStyleRec*>(EdCopyPooledAttrs(wp, &st->attrs->h));
    st->attrs->styleName = name;
    auto definedLater = [&](const char* other) {
      for (int j = k + 1; j < count; ++j)
        if (beads[j] && beads[j]->beadClass == ED_STYLE && static_cast<EdStyleBead*>(beads[j])->attrs &&
            WpStyleName(wp, static_cast<EdStyleBead*>(beads[j])->attrs->styleName) == other)
          return true;
      return false;
    };
    const char* top = WpGetTopStyleName(wp);
    const char* parent = st->attrs->parentName ? WpStyleName(wp, st->attrs->parentName) : nullptr;
    if (name == top) st->attrs->parentName = nullptr;
    else if (parent && !EdSeeIfStyleExists(wp, parent) && !definedLater(parent)) st->attrs->parentName = top;
    const char* next = st->attrs->nextStyleName ? WpStyleName(wp, st->attrs->nextStyleName) : nullptr;
    if (next && !EdSeeIfStyleExists(wp, next) && !definedLater(next)) st->attrs->nextStyleName = nullptr;
    shift = wp->numBeads;
    WpInsertStyle(wp, st, nullptr, true, true);
    at += wp->numBeads - shift;
  }
  const int first = at;
  if (firstOut) *firstOut = first;
  const int deleteModeBefore = wp->deleteMode;
  wp->deleteMode = 4;
  at = insertAt(wp, at, flow);
  compileFields(wp, first, at);
  const int afterFirst = wp->flowEnd + 1;
  const int afterLast = insertAt(wp, afterFirst, after);
  compileFields(wp, afterFirst, afterLast);
  wp->deleteMode = deleteModeBefore;
  // Beads of the material that went nowhere.
  if (!copy) {
    for (int i = 1; i < count; ++i) {
      if (beads[i]) EdFreeBead(wp, beads[i]);
      beads[i] = nullptr;
    }
  }
  return {at, 0};
}

namespace {

// The cells of table material in reading order: each one's content beads and
// whether it is a padded cell; rows counted, and whether every row has as many
// cells as the first and nothing stands outside the rows.
struct MaterialCells {
  std::vector<std::vector<EdBead*>> cells;
  std::vector<bool> padded;
  int rows = 0;
  bool regular = true;
};

MaterialCells materialCells(EdBead* const* beads, int count) {
  MaterialCells m;
  bool inFlow = false, inRow = false;
  int rowCells = 0, firstRowCells = -1;
  std::vector<EdBead*> content;
  for (int i = 1; i < count; ++i) {
    const EdBead* b = beads[i];
    if (!b) continue;
    if (b->beadClass == ED_FLOW_START) {
      inFlow = true;
      continue;
    }
    if (!inFlow) continue;
    if (b->beadClass == ED_FLOW_END) break;
    if (b->beadClass == ED_ROW_START) {
      inRow = true;
      rowCells = 0;
      ++m.rows;
    } else if (b->beadClass == ED_CELL_END) {
      const auto* c = static_cast<const EdCellEndBead*>(b);
      m.cells.push_back(content);
      m.padded.push_back(c->cellFlags & ED_CELL_PADDED);
      content.clear();
      ++rowCells;
      if (c->cellFlags & ED_CELL_LASTINROW) {
        inRow = false;
        if (firstRowCells < 0) firstRowCells = rowCells;
        else if (rowCells != firstRowCells) m.regular = false;
      }
    } else if (inRow) {
      content.push_back(const_cast<EdBead*>(b));
    } else if (b->beadClass != ED_MARKER && b->beadClass != ED_SECTION) {
      m.regular = false;  // material outside the rows
    }
  }
  return m;
}

// Material of rows and cells over a block of selected cells of the same shape:
// each selected cell's content is replaced by the material cell's in reading
// order, a padded material cell leaving its cell as it is.
void replaceCells(WPX* wp, EdBead* const* beads, int count) {
  const MaterialCells m = materialCells(beads, count);
  if (m.cells.empty() || !m.regular || m.rows == 0) {
    WpErrorBox(wp, XLT("Cannot replace cells with non-cell material"));
    return;
  }
  const int columns = int(m.cells.size()) / m.rows;
  if (wp->selColumns != columns || WpNumSelections(wp, 1) != m.rows) {
    char text[256];
    std::snprintf(text, sizeof text,
                  XLT("Shape of copy is %d row(s) by %d column(s).\nTo replace selection, selection shape must match this."),
                  m.rows, columns);
    WpErrorBox(wp, text);
    return;
  }
  // From the last cell back, so that the cells before keep their places.
  for (int k = int(m.cells.size()) - 1; k >= 0; --k) {
    WpRange r;
    if (m.padded[size_t(k)] || !WPGetSelectedCell(wp, k, 0, &r)) continue;
    EdDelete(wp, &r);
    std::vector<EdBead*> copies;
    for (EdBead* b : m.cells[size_t(k)]) copies.push_back(edCopyBead(wp, b));
    insertAt(wp, r.start.bead, copies);
  }
}

// The rows of table material, each its beads from after its ROW_START to its last
// CELL_END, copies, the last cell no longer marked last in its row.
std::vector<std::vector<EdBead*>> materialRows(WPX* wp, EdBead* const* beads, int count) {
  std::vector<std::vector<EdBead*>> rows;
  bool inFlow = false, inRow = false;
  for (int i = 1; i < count; ++i) {
    const EdBead* b = beads[i];
    if (!b) continue;
    if (b->beadClass == ED_FLOW_START) inFlow = true;
    if (!inFlow) continue;
    if (b->beadClass == ED_FLOW_END) break;
    if (b->beadClass == ED_ROW_START) {
      inRow = true;
      rows.emplace_back();
      continue;
    }
    if (!inRow) continue;
    EdBead* c = edCopyBead(wp, b);
    if (c->beadClass == ED_CELL_END && (static_cast<EdCellEndBead*>(c)->cellFlags & ED_CELL_LASTINROW)) {
      static_cast<EdCellEndBead*>(c)->cellFlags &= uint8_t(~ED_CELL_LASTINROW);
      inRow = false;
    }
    rows.back().push_back(c);
  }
  return rows;
}

// Cell paste: material row r goes into the r-th table row from the cursor's, as
// cells beside the cursor's column (in front of it in mode 2, after it in mode 3);
// rows the table has no room for go in after it as rows of their own.
WpLoc cellPaste(WPX* wp, EdBead* const* beads, int count, WpLoc loc, int mode) {
  std::vector<std::vector<EdBead*>> rows = materialRows(wp, beads, count);
  const int column = WpColNumOfBead(wp, loc.bead);
  int row = EdTrySearchBackForBeadType(wp, loc.bead, ED_ROW_START, 0);
  WpLoc end = loc;
  size_t r = 0;
  for (; r < rows.size() && row; ++r) {
    int first = 0, last = 0;
    WpFindNthCellBeads(wp, row, column, &first, &last);
    if (!first) break;
    rows[r].push_back(nullptr);
    WpRange got{};
    WpInsertCells(wp, {first, 0}, rows[r].data(), 0, 0, mode == 2, &got);
    rows[r].clear();
    end = got.end;
    // The next table row, when the table goes on.
    const int next = WpNextVisibleBead(wp, WpLastCellOfRow(wp, row));
    row = next > 0 && WpClassOf(wp, next) == ED_ROW_START ? next : 0;
    if (!row && next > 0) end = {next, 0};
  }
  if (r < rows.size()) {
    // The rest as whole rows after the table.
    std::vector<EdBead*> rest;
    for (; r < rows.size(); ++r) {
      rest.push_back(EDBeadAlloc(wp, ED_ROW_START));
      for (EdBead* b : rows[r]) rest.push_back(b);
      if (!rows[r].empty() && rest.back()->beadClass == ED_CELL_END)
        static_cast<EdCellEndBead*>(rest.back())->cellFlags |= ED_CELL_LASTINROW;
      rows[r].clear();
    }
    rest.push_back(nullptr);
    WpRange got{};
    WpInsertRows(wp, end, rest.data(), 0, 0, true, &got);
    end = got.end;
  }
  for (auto& left : rows)
    for (EdBead* b : left) EdFreeBead(wp, b);
  return end;
}

// What the receiving place asks of pasted paragraphs: the cursor's paragraph's
// frame and borders, when it has them.
struct PasteTarget {
  bool frame = false, borders = false, inCell = false;
  WpFrameAttrs frameAttrs{};
  WpBorderAttrs borderAttrs{};
  uint32_t borderFlags = 0;
};

PasteTarget pasteTarget(WPX* wp, WpLoc at, uint8_t location) {
  PasteTarget t;
  t.inCell = location & WP_LOC_CELL;
  const int para = EdTrySearchForBeadType(wp, at.bead, ED_PARAGRAPH, wp->numBeads);
  if ((location & WP_LOC_FRAME) && para) t.frame = WpResolveFrameAttrs(wp, &t.frameAttrs, para) != 0;
  if ((location & WP_LOC_BORDER) && para)
    t.borders = WpResolveBorderAttrs(wp, &t.borderAttrs, &t.borderFlags, para) != 0;
  return t;
}

// Pasted paragraphs take the frame and the borders of the place they go to when
// they all agree in them; pasted into a table cell outside a frame, a framed
// paragraph loses its frame.
void fitPasted(WPX* wp, int first, int end, PasteTarget t) {
  int lead = 0;
  WpFrameAttrs leadFrame{};
  WpBorderAttrs leadBorders{};
  uint32_t leadFlags = 0;
  for (int i = first; i < end && i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH) continue;
    WpFrameAttrs f{};
    if (!WpResolveFrameAttrs(wp, &f, i)) f = WpFrameAttrs{};
    WpBorderAttrs b{};
    uint32_t flags = 0;
    WpResolveBorderAttrs(wp, &b, &flags, i);
    if (!lead) {
      lead = i;
      leadFrame = f;
      leadBorders = b;
      leadFlags = flags;
      continue;
    }
    if (std::memcmp(&f, &leadFrame, sizeof f) != 0) t.frame = false;
    if (!EdSameBorderAttrs(wp, &b, flags, &leadBorders, leadFlags)) t.borders = false;
  }
  for (int i = end - 1; i >= first; --i) {
    if (i >= wp->numBeads || WpClassOf(wp, i) != ED_PARAGRAPH) continue;
    WpFrameAttrs own{};
    const bool framed = WpResolveFrameAttrs(wp, &own, i) != 0;
    if (!t.frame && !t.borders && !(t.inCell && framed)) continue;
    auto* copy = static_cast<EdParagraphBead*>(WpCopyBeadForChange(wp, i));
    if (t.frame) {
      copy->attrs->frame.frameType = 2;
      copy->attrs->frame.v = t.frameAttrs;
    } else if (t.inCell && framed) {
      copy->attrs->frame.frameType = 1;
      copy->attrs->frame.v = WpFrameAttrs{};
    }
    if (t.borders) {
      copy->attrs->border.v = t.borderAttrs;
      copy->attrs->border.borderMask = t.borderFlags;
    }
    edReplaceBead(wp, i, copy);
  }
}

// The paste proper at the cursor: the selection goes first, the material is
// merged, the cursor ends after it.
void trulyDoPaste(WPX* wp, EdBead** beads, int count, bool copy, bool plainText) {
  const char* label = XLT("Paste");
  WpUndoStart(wp, label);
  // A single selected cell whose content the material replaces (material of no
  // cells): the selection stops before the cell's end.
  if (wp->selColumns == 1 && !plainText && materialCells(beads, count).cells.empty() &&
      WpCellOfBead(wp, wp->selStart.bead) == wp->selEnd.bead) {
    int before = wp->selEnd.bead - 1;
    wp->selEnd = {before, edBeadEnd(wp, before)};
    wp->selColumns = 0;
  }
  if (wp->selColumns > 0) {
    if (plainText) {
      WpErrorBox(wp, XLT("Selection is too complex for simple Paste"));
      // Fragment-form beads handed over go with the refusal.
      for (int i = 0; !copy && i < count; ++i) EdFreeBead(wp, beads[i]);
    } else {
      replaceCells(wp, beads, count);
    }
    WpUndoEnd(wp, label);
    return;
  }
  // Material that may not stand at the cursor (sections in a footnote, cells in
  // a cell...) is refused before anything changes.
  WpMaterialProps props{};
  WpMaterialProperties(wp, beads, count, &props);
  uint8_t location = 0;
  WpLoc at = WpLocLessThanLoc(wp, wp->selEnd, wp->selStart) ? wp->selEnd : wp->selStart;
  WpLocationProperties(wp, at, &location);
  if (!WpInsertOk(wp, location, &props)) {
    for (int i = 0; !copy && i < count; ++i)
      if (beads[i]) EdFreeBead(wp, beads[i]);
    WpUndoEnd(wp, label);
    return;
  }
  if (!WpLocEqualToLoc(wp, wp->selStart, wp->selEnd)) {
    WpRange r{wp->selStart, wp->selEnd};
    if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
    wp->deleteMode = 3;
    EdLegalDelete(wp, &r);
    wp->deleteMode = 0;
    wp->selStart = wp->selEnd = r.start;
  }
  WpLoc loc = wp->selStart;
  if (loc.offset != 0) {
    if (loc.offset >= edBeadEnd(wp, loc.bead)) loc = {loc.bead + 1, 0};
    else edSplitBead(wp, &loc);
  }
  // Table material into a table cell: the user chooses between cells and rows (the
  // question's macro task sets the paste mode and pastes again); material of
  // uneven rows, or a paste nobody can be asked about, goes in as rows in front
  // of the cursor's row.
  int mode = 1;
  if (!plainText && WpBeadInCell(wp, loc.bead)) {
    const MaterialCells m = materialCells(beads, count);
    if (!m.cells.empty()) {
      if (m.regular && wp->pasteMode == 0 && WpNewMacroTaskHook &&
          WpNewMacroTaskHook(wp, "WP_CELL_PASTE_NEW_TASK$", "")) {
        for (int i = 0; !copy && i < count; ++i)
          if (beads[i]) EdFreeBead(wp, beads[i]);
        WpUndoEnd(wp, label);
        return;
      }
      if (m.regular && (wp->pasteMode == 2 || wp->pasteMode == 3)) {
        mode = wp->pasteMode;
      } else {
        mode = 1;
        loc = {EdTrySearchBackForBeadType(wp, loc.bead, ED_ROW_START, 0), 0};
      }
    }
  }
  const PasteTarget target = pasteTarget(wp, loc, location);
  WpLoc end;
  int first = loc.bead;
  if (plainText) {
    std::vector<EdBead*> list;
    for (int i = 0; i < count; ++i) list.push_back(copy ? edCopyBead(wp, beads[i]) : beads[i]);
    end = {insertAt(wp, loc.bead, list), 0};
  } else if (mode == 2 || mode == 3) {
    end = cellPaste(wp, beads, count, loc, mode);
    if (!copy)
      for (int i = 0; i < count; ++i) {
        if (beads[i]) EdFreeBead(wp, beads[i]);
        beads[i] = nullptr;
      }
  } else {
    end = WpPasteAtLoc(wp, beads, count, loc, wp->styleOverwriteList, copy, &first);
  }
  if (!plainText && mode == 1) fitPasted(wp, first, end.bead, target);
  WpLegalizeLoc(wp, &end);
  wp->selStart = wp->selEnd = end;
  WpDirectedLegalizeCursor(wp, 0, 1);
  // A paste under a style overwrite list is no user paste to record.
  if (wp->styleOverwriteList) {
    TaskFree(wp->task, wp->styleOverwriteList);
    wp->styleOverwriteList = nullptr;
  } else {
    WpKelRecord(5, mode == 2 ? 38 : mode == 3 ? 39 : 37);
  }
  wp->pasteMode = 0;
  WpUndoEnd(wp, label);
}

}  // namespace

void WpDoPaste(WPX* wp, EdBead* const* beads, int count) {
  if (!beads || count < 2) return;
  trulyDoPaste(wp, const_cast<EdBead**>(beads), count, true, false);
}

void wpPasteAscii(WPX* wp, const std::string& text) {
  constexpr size_t kLine = 10000 - 1;
  std::vector<EdBead*> beads;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t len = std::min((nl == std::string::npos ? text.size() : nl) - pos, kLine);
    bool ended = nl != std::string::npos && pos + len == nl;
    if (len) beads.push_back(EDBeadAllocTextOfLength(wp, text.data() + pos, len));
    if (ended) beads.push_back(EDBeadAlloc(wp, ED_PARAGRAPH));
    pos += len + (ended ? 1 : 0);
  }
  if (beads.empty()) return;
  trulyDoPaste(wp, beads.data(), int(beads.size()), false, true);
}

int WpInsertWpFile(WPX* wp, const char* path, bool dedirOnly) {
  WPX* src = WpAllocGlobalStuct(wp->task, 0);
  EdInitPooledAttrs(src);
  WpReadInfo info;
  int status;
  if (dedirOnly) {
    info.file.filePath = path;
    info.hostFlags |= 2u;  // no plain-text reading of what is not a Dedir document
    status = WpReadDoc(src, &info, true);
  } else {
    status = WpReadDocFile(path, src, &info);
  }
  if (info.fileLocked) WpUnlockFile(src, &info);
  EdTransferPooledAttrsToWP(wp, src);
  if (status == 0) WpDoPaste(wp, src->beads, src->numBeads);
  WpCleanDocStruct(src);
  WpUndoClear(src);
  TaskFree(wp->task, src);
  return status;
}
