// tokv's tree fix-ups and template definitions.
#include "tokvfix.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "mashfile.h"
#include "revnames.h"

namespace {

// Folds only A to Z and ignores the locale. Other bytes stay as they are, so two names that differ
// in the case of an accented letter count as different.
std::string lower(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool isTemplate(const ML_Tree* n) { return ML_Tree_type(n) == DC_TDEF || ML_Tree_type(n) == DC_TEMPLATE; }
// The type is tested first because the record may be read as a DC_Region only on a region node.
bool isRegion(const ML_Tree* n, int start) {
  return ML_Tree_type(n) == DC_REGION && dc_rec<DC_Region>(n)->start == start;
}

// Deletes a top-level node with its descendants, keeping the root on the first node.
void deleteTop(ML_Tree** root, ML_Tree* n) {
  // The root has to move on while n can still be asked for its peer; it becomes null when n was
  // the only node.
  if (*root == n) *root = ML_Tree_peer(n);
  ML_Tree_delete(n);
}

// A null anchor, as in an empty tree, leaves the placing to dc_util_make_peer. Otherwise the root
// moves back when the new node lands ahead of the first one, or walks from the root would miss it.
ML_Tree* insertBefore(ML_Tree** root, ML_Tree* anchor, int type, void* record) {
  if (!anchor) return dc_util_make_peer(root, type, record, 1);
  ML_Tree* n = ML_Tree_make_prev_peer_immediate(anchor, type, record);
  if (*root == anchor) *root = n;
  return n;
}

// A start of 1 opens a region and 0 closes it; isRegion tells the two ends apart by this value.
DC_Region* marker(int kind, int start) {
  DC_Region* r = dc_util_make_region_node(kind);
  r->start = start;
  return r;
}

// Puts start before node and end after it on node's level.
void dc_tdef_wrap(ML_Tree* node, ML_Tree** root, DC_Region* start, DC_Region* end) {
  insertBefore(root, node, DC_REGION, start);
  ML_Tree_make_peer_immediate(node, DC_REGION, end);
}

// Encloses a whole top level in a region: the start becomes its first node and the
// end its last.
ML_Tree* encloseAll(ML_Tree** root, DC_Region* start, DC_Region* end, ML_Tree** last) {
  insertBefore(root, *root, DC_REGION, start);
  return dc_util_make_peer_after(root, last, DC_REGION, end);
}

void dc_fix_footnote_hier() { bi_footnote_hier_tree = dc_util_hier_tree(bi_footnote_tree); }

// Names follow the chain order, so the tabs must be sorted and thinned out before this runs. The
// first 26 become a to z and the 27th becomes A.
void dc_fix_label_tabs(DC_Ruler* r) {
  int name = 'a';
  for (ML_Tree* n = r->tabs; n; n = ML_Tree_peer(n)) {
    dc_rec<DC_Tab>(n)->name = name;
    name = name == 'z' ? 'A' : name + 1;
  }
}

// Removes one tab node from its ruler's chain.
void deleteTab(DC_Ruler* r, ML_Tree* n) {
  if (r->tabs == n) r->tabs = ML_Tree_peer(n);
  ML_Tree_delete(n);
}

// dc_fix_ruler turns tab positions into absolute ones, and only then can dc_fix_sort_tabs compare
// them with each other.
void fixRulerAndTabs(DC_Ruler* r) {
  dc_fix_ruler(r);
  dc_fix_sort_tabs(r);
}

// Each node is taken through dc_util_target, so one loop serves the plain trees and the footnote
// hierarchy, whose nodes stand for others. Of the regions only the start of a ruler region has its
// ruler fixed.
void dc_fix_rulers(ML_Tree* tree) {
  for (ML_Tree* h = tree; h; h = ML_Tree_next(h)) {
    ML_Tree* n = dc_util_target(h);
    if (isTemplate(n)) fixRulerAndTabs(&dc_rec<DC_Template>(n)->r);
    else if (isRegion(n, 1) && dc_rec<DC_Region>(n)->kind == DC_RULER_REGION) fixRulerAndTabs(&dc_rec<DC_Region>(n)->r);
  }
}

void dc_fix_margins_and_rulers() {
  // The document ruler gets the same treatment; its left edge is what dc_fix_border_tabs falls
  // back on for a template whose ruler is unset.
  fixRulerAndTabs(&bi_doc_ruler);
  dc_fix_rulers(bi_output_tree);
  dc_fix_rulers(bi_tdef_tree);
  dc_fix_rulers(bi_footnote_hier_tree);
}

// Gives columns with indentState 1 the names of the tabs at their indents, then sets the state to
// 0 so that a column is handled once. The names come from dc_fix_label_tabs, so the rulers must be
// finished first.
void dc_fix_border_tabs(ML_Tree* tree) {
  for (ML_Tree* n = tree; n; n = ML_Tree_peer(n)) {
    if (!isTemplate(n)) continue;
    DC_Template* t = dc_rec<DC_Template>(n);
    const int k = t->indentKind;
    float left = t->r.values != DC_VALUES_UNSET ? t->r.left : bi_doc_ruler.left;
    for (ML_Tree* c = ML_Tree_child(n); c; c = ML_Tree_peer(c)) {
      if (ML_Tree_type(c) != DC_COLUMN) continue;
      DC_Column* col = dc_rec<DC_Column>(c);
      if (col->indentState != 1) continue;
      // Kinds 3 and 6 set both tab names, 0 and 4 only the first, 1 and 5 only the second, and 2
      // neither. A position of exactly 0 counts as not given and becomes the left edge.
      if (k == 0 || k == 3 || k == 4 || k == 6) {
        if (col->first == 0.0f) col->first = left;
        col->tabNames[0] = static_cast<char>(dc_util_find_tab(col->first, t->r));
      }
      if (k == 1 || k == 3 || k == 5 || k == 6) {
        if (col->left == 0.0f) col->left = left;
        col->tabNames[1] = static_cast<char>(dc_util_find_tab(col->left, t->r));
      }
      col->indentState = 0;
    }
  }
}

// The Mash spacing of an inch value: whole half-lines above single spacing.
int mashSpacing(float inch, float L) {
  // Adding 0.5 before the cut rounds to the nearest half-line. With L of 1/6 inch, 0.25 inch is
  // three half-lines, 1.5 lines above single, and gives 2.5 * 128 = 320; 0 inch gives 128, plain
  // single spacing. L must not be 0.
  float halves = static_cast<float>(std::trunc(2.0f * inch / L + 0.5f)) * 0.5f;
  return static_cast<int>(std::trunc((halves + 1.0f) * 128.0f));
}

// L is the height of one line in inches and R the factor from the stated point size to the one
// that sizeCode stands for. A sizeCode worth 12 points at 6 lines per inch gives L = 1/6; with 10
// points stated, R is 1.2.
struct LineMeasure {
  float L, R;
};
LineMeasure measure(const DC_TAttrs& own) {
  // Works on a copy, so that values inherited from the document do not end up in the template's
  // own record.
  DC_TAttrs eff = own;
  dc_util_inherit_tattrs(&eff, bi_doc_tattrs);
  float pts = dc_util_points(eff.sizeCode);
  float L = pts / 12.0f / bi_12pt_lines_per_inch;
  // Without a stated point size there is nothing to scale by, and R stays 1.
  float R = eff.points > 0 ? pts / eff.points : 1.0f;
  return {L, R};
}

// Works in stages: all spacing becomes inches above single spacing, then space before a paragraph
// moves to its predecessor, then inches are rounded to Mash units. Definitions and footnotes stop
// after the first stage.
void dc_fix_template_spacing(ML_Tree* tree, bool isDocument) {
  for (ML_Tree* n = tree; n; n = ML_Tree_peer(n)) {
    if (!isTemplate(n)) continue;
    DC_PAttrs& p = dc_rec<DC_Template>(n)->p;
    auto [L, R] = measure(dc_rec<DC_Template>(n)->t);
    // lineInch comes in as the full line distance and leaves as the part above single spacing.
    // With L = 1/6 and R = 1.2, 0.25 inch becomes 0.3 - 0.167 = 0.133, which mashSpacing later
    // rounds to two half-lines, or 256.
    if (p.lineMode == 1 && p.lineInch > 0) p.lineInch = p.lineInch * R - L;
    else if (p.lineMode == 0 && p.lineMash > 0) p.lineInch = (p.lineMash - 128) / 128.0f * L;
    if (p.paraMode == 1) {
      if (p.after > 0) p.after *= R;
      if (p.before > 0) p.before *= R;
    } else if (p.paraMode == 0 && p.paraMash > 0) {
      // The reverse of mashSpacing: 192 is 64 above single, half a line, so 1/12 inch when L is
      // 1/6.
      p.after = (p.paraMash - 128) / 128.0f * L;
      p.before = 0;
    }
    // A Mash value under 128, or a line distance smaller than L, comes out negative here and
    // counts as no extra space.
    if (p.lineInch < 0) p.lineInch = 0;
    if (p.after < 0) p.after = 0;
    if (p.before < 0) p.before = 0;
  }
  if (!isDocument) return;
  // Space before a paragraph becomes space after the one before it.
  DC_Template* previous = nullptr;
  for (ML_Tree* n = tree; n; n = ML_Tree_peer(n)) {
    if (ML_Tree_type(n) != DC_TEMPLATE) continue;
    DC_Template* t = dc_rec<DC_Template>(n);
    // The first template has no predecessor and keeps its space before. Nodes of other types in
    // between do not break the chain, since previous changes only at a template.
    if (t->p.before > 0 && previous) {
      previous->p.after = previous->p.after > 0 ? previous->p.after + t->p.before : t->p.before;
      t->p.before = 0;
    }
    previous = t;
  }
  // Rounding waits until the spaces are joined, so a sum is rounded once: two spaces of 0.05 inch
  // at L = 1/6 make one half-line together, where each alone would already have been rounded up to
  // one.
  for (ML_Tree* n = tree; n; n = ML_Tree_peer(n)) {
    if (!isTemplate(n)) continue;
    DC_Template* t = dc_rec<DC_Template>(n);
    float L = measure(t->t).L;
    if (t->p.lineMode == 1 && t->p.lineInch >= 0) t->p.lineMash = mashSpacing(t->p.lineInch, L);
    if (t->p.paraMode == 1 && t->p.after >= 0) t->p.paraMash = mashSpacing(t->p.after, L);
  }
  // The document's values are scaled in place, so this part must run only once in a run; the
  // isDocument test above keeps the other two calls of dc_fix_spacing out.
  DC_PAttrs& d = bi_doc_pattrs;
  auto [L, R] = measure(bi_doc_tattrs);
  if (d.lineMode == 1 && d.lineInch >= 0) {
    d.lineInch = std::max(0.0f, d.lineInch * R - L);
    d.lineMash = mashSpacing(d.lineInch, L);
  }
  if (d.paraMode == 1 && d.after >= 0) {
    d.after *= R;
    d.paraMash = mashSpacing(d.after, L);
  }
}

void dc_fix_hdrftr() {
  ML_Tree* n = dc_util_make_peer(&bi_hdrftr_tree, DC_HDRFTR, &bi_doc_hdrftr, 1);
  ML_Tree_specify_report_function(n, dc_util_report_mash_node);
}

// ---------------------------------------------------------------------------

int fallbackNames = 1;

// A free name comes back unchanged. Otherwise it is cut to 13 characters, so that a dot and one
// more character keep it within 15: if "Quarterly Repor" is taken, "Quarterly Rep.1" is tried
// first, then the other digits and letters.
std::string dc_tdef_unique_name(ML_Tree* def, const std::string& name) {
  auto taken = [&](const std::string& candidate) {
    for (ML_Tree* n = bi_tdef_tree; n && n != def; n = ML_Tree_peer(n))
      if (ML_Tree_type(n) == DC_TDEF && dc_rec<DC_Template>(n)->name == candidate) return true;
    return false;
  };
  if (!taken(name)) return name;
  std::string base = name.size() > 13 ? name.substr(0, 13) : name;
  std::string suffixes;
  for (char c = '1'; c <= '9'; c++) suffixes += c;
  for (char c = 'a'; c <= 'z'; c++) suffixes += c;
  for (char c = 'A'; c <= 'Y'; c++) suffixes += c;
  for (char c : suffixes) {
    std::string candidate = base + "." + c;
    if (!taken(candidate)) return candidate;
  }
  // The counter runs on from one definition to the next, so two fallback names differ; dc_tdef
  // sets it back to 1.
  return dc_format("Template ZZZ%d", fallbackNames++);
}

// Wraps each definition in a region and moves its number and name to the start marker, leaving -1
// as the number on the definition itself.
void dc_tdef_regions() {
  for (ML_Tree* n = bi_tdef_tree; n;) {
    ML_Tree* next = ML_Tree_peer(n);
    if (ML_Tree_type(n) == DC_TDEF) {
      DC_Template* def = dc_rec<DC_Template>(n);
      DC_Region* start = marker(DC_TDEF_REGION, 1);
      start->nm = def->nm;
      def->nm = -1;
      start->name = def->name;
      // A definition with a ruler of its own becomes compound: the ruler goes to the region and
      // the definition's is marked redundant. Without one it is simple. dc_tdef_insts chooses by
      // defKind how the instances are tied to the region.
      if (def->r.values != DC_VALUES_UNSET) {
        start->defKind = DC_DEF_COMPOUND;
        dc_util_copy_ruler(&start->r, def->r);
        def->r.values = DC_VALUES_REDUNDANT;
      } else {
        start->defKind = DC_DEF_SIMPLE;
      }
      dc_tdef_wrap(n, &bi_tdef_tree, start, marker(DC_TDEF_REGION, 0));
    }
    n = next;
  }
  // Built only after the wrapping, because the later steps find each definition's region through
  // this hierarchy.
  bi_tdef_hier_tree = dc_util_hier_tree(bi_tdef_tree);
}

// Hangs each template of the document under its definition in the hierarchy. A template without a
// name, or with one no definition carries, stays unlinked.
void dc_tdef_link() {
  std::unordered_map<std::string, ML_Tree*> byName;
  for (ML_Tree* h = bi_tdef_hier_tree; h; h = ML_Tree_next(h))
    if (ML_Tree_type(h) == DC_HIER_TDEF) {
      const DC_Template* def = dc_rec<DC_Template>(dc_util_target(h));
      // The key is the full name saved by dc_tdef_names, since templates in the document still use
      // it after the definition's own name was shortened. If a key came twice, emplace would keep
      // the first.
      if (!def->given.empty()) byName.emplace(def->given, h);
    }
  // The last instance linked to each definition, so that links append in order.
  std::unordered_map<ML_Tree*, ML_Tree*> lastLink;
  for (ML_Tree* n = bi_output_tree; n; n = ML_Tree_peer(n)) {
    if (ML_Tree_type(n) != DC_TEMPLATE) continue;
    DC_Template* inst = dc_rec<DC_Template>(n);
    if (inst->name.empty()) continue;
    auto it = byName.find(inst->name);
    if (it == byName.end()) continue;
    // A reference into the map, null at the first link to a definition; assigning to it below
    // stores the new last link for the next instance.
    ML_Tree*& last = lastLink[it->second];
    last = last ? ML_Tree_make_peer_immediate(last, DC_HIER_TEMPLATE, n)
                : ML_Tree_make_child(it->second, DC_HIER_TEMPLATE, n);
    inst->def = dc_rec<DC_Template>(dc_util_target(it->second));
    // dc_tdef_choicelist reads this count to decide which definitions to drop.
    inst->def->uses++;
  }
}

// Replaces what the first column of each definition held with three fields numbered 1 to 3. The
// middle one is the entry definition with its prompt, which dc_tdef_insts looks for and treats as
// an internal error when missing.
void dc_tdef_fields() {
  for (ML_Tree* n = bi_tdef_tree; n; n = ML_Tree_peer(n)) {
    if (ML_Tree_type(n) != DC_TDEF) continue;
    ML_Tree* col = ML_Tree_child(n);
    if (!col || ML_Tree_type(col) != DC_COLUMN) dc_print_internal("Missing 1st col in dc_tdef_fields()\n");
    if (ML_Tree_child(col)) ML_Tree_delete_branch(ML_Tree_child(col));
    for (int k = 0; k < 3; k++) {
      DC_Field* f = dc_util_make_field_node(k == 1 ? DC_ENTRY_DEF_FIELD : DC_ENTRY_FIELD);
      f->rn = k + 1;
      if (k == 1) {
        f->hasPrompt = true;
        f->prompt = "Enter text here";
      }
      ML_Tree_make_child(col, DC_FIELD, f);
    }
    if (ML_Tree* later = ML_Tree_peer(col)) ML_Tree_delete_branch(later);
  }
}

// The definition's columns numbered from 1 and the fields of its first column
// given the entry-definition field's number.
void numberDefinition(ML_Tree* def, int entryRn) {
  int number = 1;
  for (ML_Tree* c = ML_Tree_child(def); c; c = ML_Tree_peer(c), number++) {
    dc_rec<DC_Column>(c)->rn = number;
    if (number > 1 && ML_Tree_child(c)) dc_print_internal("Later columns w/fields in dc_tdef_insts()\n");
    // After dc_tdef_fields this gives all three fields the number 2. It is repeated for each
    // instance with the same result; a definition without instances keeps 1 to 3.
    for (ML_Tree* f = ML_Tree_child(c); f; f = ML_Tree_peer(f)) dc_rec<DC_Field>(f)->rn = entryRn;
  }
}

// One walk that carries the current region and definition along in locals. It relies on the
// hierarchy giving a region's start before its definition, and the definition before its
// instances.
void dc_tdef_insts() {
  int kind = -1, regionNm = -1, entryRn = -1;
  const DC_Ruler* regionRuler = nullptr;
  ML_Tree* def = nullptr;
  DC_Region *wrapStart = nullptr, *wrapEnd = nullptr;
  for (ML_Tree* h = bi_tdef_hier_tree; h; h = ML_Tree_next(h)) {
    ML_Tree* n = dc_util_target(h);
    switch (ML_Tree_type(h)) {
      case DC_HIER_REGION:
        // An end marker leaves the remembered kind, number and ruler untouched.
        if (dc_rec<DC_Region>(n)->start) {
          kind = dc_rec<DC_Region>(n)->defKind;
          regionNm = dc_rec<DC_Region>(n)->nm;
          regionRuler = &dc_rec<DC_Region>(n)->r;
        }
        break;
      case DC_HIER_TDEF: {
        def = n;
        // Reset for each definition, so that the number of an earlier one cannot hide a missing
        // entry field.
        entryRn = -1;
        if (ML_Tree* col = ML_Tree_child(n))
          for (ML_Tree* f = ML_Tree_child(col); f; f = ML_Tree_peer(f))
            if (dc_rec<DC_Field>(f)->type == DC_ENTRY_DEF_FIELD) entryRn = dc_rec<DC_Field>(f)->rn;
        if (entryRn == -1) dc_print_internal("Missing entry field in dc_tdef_insts()\n");
        break;
      }
      case DC_HIER_TEMPLATE: {
        if (def) numberDefinition(def, entryRn);
        DC_Template* inst = dc_rec<DC_Template>(n);
        DC_Ruler& r = inst->r;
        // The first case that fits wins: a ruler matching the region's is redundant, one matching
        // under the second comparison takes its own edges as limits, and another is held inside
        // the region's. With a region from 1 to 6, an instance from 0.5 to 7 becomes 1 to 6.
        if (regionRuler && dc_util_compare_rulers(r, *regionRuler, true)) {
          r.values = DC_VALUES_REDUNDANT;
        } else if (regionRuler && dc_util_compare_rulers(r, *regionRuler, false)) {
          r.min = r.left;
          r.max = r.right;
        } else if (regionRuler && r.values != -1 && r.values != -2 && regionRuler->values != -1 &&
                   regionRuler->values != -2) {
          r.min = regionRuler->left;
          if (r.left < r.min) r.left = r.min;
          r.max = regionRuler->right;
          if (r.right > r.max) r.right = r.max;
        }
        // A simple definition passes its region number straight to the instance; for a compound
        // one the number sits on the markers around the instance.
        if (kind == DC_DEF_SIMPLE) {
          inst->nm = regionNm;
        } else if (kind == DC_DEF_COMPOUND) {
          // Every instance of a definition is wrapped in the same two markers: one
          // pair of records for all of them.
          if (!wrapStart || wrapStart->nm != regionNm) {
            // Comparing with the last number is enough to reuse a pair, because the hierarchy
            // lists the instances of one definition together. A change to either record shows at
            // every instance it wraps.
            wrapStart = dc_util_make_shared_region_node(DC_TEMPLATE_REGION);
            wrapStart->nm = regionNm;
            wrapEnd = dc_util_make_shared_region_node(DC_TEMPLATE_REGION);
            wrapEnd->start = 0;
            wrapEnd->nm = regionNm;
          }
          // The markers go into bi_output_tree while the loop walks the hierarchy, so the
          // insertion does not disturb the walk.
          dc_tdef_wrap(n, &bi_output_tree, wrapStart, wrapEnd);
        } else {
          dc_print_internal("Unexpected field type in dc_tdef_insts()\n");
        }
        break;
      }
      default: break;
    }
  }
}

}  // namespace

// The first node after a start marker that is neither a column break nor another start decides: an
// end marker removes the whole run, while any other node, or the end of the level, leaves it.
void dc_fix_empty_templates() {
  for (ML_Tree* n = bi_output_tree; n;) {
    if (!isRegion(n, 1)) {
      n = ML_Tree_peer(n);
      continue;
    }
    ML_Tree* x = ML_Tree_peer(n);
    while (x && (ML_Tree_type(x) == DC_COLBREAK || isRegion(x, 1))) x = ML_Tree_peer(x);
    if (!x || !isRegion(x, 0)) {
      n = ML_Tree_peer(n);
      continue;
    }
    // Nothing but column breaks inside: the region goes, and the scan starts again.
    ML_Tree* end = x;
    for (ML_Tree* y = n; y;) {
      ML_Tree* next = ML_Tree_peer(y);
      deleteTop(&bi_output_tree, y);
      if (y == end) break;
      y = next;
    }
    // n itself has been deleted and the root may have moved, so the scan cannot go on from where
    // it was.
    n = bi_output_tree;
  }
}

void dc_fix_ruler(DC_Ruler* r) {
  // A relative left edge counts from the document's minimum, and the right edge follows from the
  // size: with a minimum of 1, left 0.5 and size 3 give 1.5 to 4.5.
  if (r->values == DC_VALUES_RELATIVE) {
    r->left += bi_doc_ruler.min;
    r->right = r->left + r->size;
    r->values = DC_VALUES_ABSOLUTE;
  }
  for (ML_Tree* n = r->tabs; n; n = ML_Tree_peer(n)) {
    DC_Tab* t = dc_rec<DC_Tab>(n);
    // Basis 1 counts from the ruler's left edge, which must therefore be absolute by now, and 2
    // from the document's minimum. Setting the basis to 0 keeps a second call from shifting the
    // tab again.
    if (t->basis == 1) t->position += r->left;
    else if (t->basis == 2) t->position += bi_doc_ruler.min;
    t->basis = 0;
  }
  float limit = r->columns > 1 ? r->size * r->columns + r->gutter * (r->columns - 1) : r->right;
  for (ML_Tree* n = r->tabs; n;) {
    ML_Tree* next = ML_Tree_peer(n);
    DC_Tab* t = dc_rec<DC_Tab>(n);
    // A tab at or before the left edge goes, and one less than bi_fix_min_tab beyond it is pushed
    // out to that distance. Several tabs can land on the same spot this way; dc_fix_sort_tabs then
    // keeps one.
    if (t->position > limit || t->position <= r->left) deleteTab(r, n);
    else if (t->position < r->left + bi_fix_min_tab) t->position = r->left + bi_fix_min_tab;
    n = next;
  }
  // columns is overwritten only here, after the limit for the tabs has been worked out from it.
  if (r->snake > 0) {
    r->kind = 2;
    r->columns = 1;
  }
}

// Sorts the records and puts them back into the same nodes, so the chain and r->tabs need no
// relinking.
void dc_fix_sort_tabs(DC_Ruler* r) {
  std::vector<ML_Tree*> nodes;
  for (ML_Tree* n = r->tabs; n; n = ML_Tree_peer(n)) nodes.push_back(n);
  std::vector<void*> records;
  for (ML_Tree* n : nodes) records.push_back(ML_Tree_data(n));
  std::stable_sort(records.begin(), records.end(),
                   [](void* a, void* b) { return static_cast<DC_Tab*>(a)->position < static_cast<DC_Tab*>(b)->position; });
  for (size_t k = 0; k < nodes.size(); k++) ML_Tree_set_data(nodes[k], records[k]);
  int kept = 0;
  for (ML_Tree* n = r->tabs; n;) {
    ML_Tree* next = ML_Tree_peer(n);
    // Of tabs at one position the last survives, and the stable sort makes that the one given
    // last: 3, 1, 3 sorts to 1, 3, 3 and the first 3 goes. Once 53 tabs are kept, the rest are
    // deleted.
    if ((next && dc_rec<DC_Tab>(next)->position == dc_rec<DC_Tab>(n)->position) || kept >= 53) deleteTab(r, n);
    else kept++;
    n = next;
  }
  dc_fix_label_tabs(r);
}

void dc_fix_spacing() {
  dc_fix_template_spacing(bi_output_tree, true);
  dc_fix_template_spacing(bi_tdef_tree, false);
  dc_fix_template_spacing(bi_footnote_tree, false);
}

// The order matters: the footnote hierarchy must exist before the rulers inside it are fixed, and
// the tabs must be sorted and named before dc_fix_border_tabs looks up their names.
void dc_fix() {
  dc_fix_empty_templates();
  dc_fix_footnote_hier();
  dc_fix_margins_and_rulers();
  dc_fix_border_tabs(bi_output_tree);
  dc_fix_border_tabs(bi_tdef_tree);
  dc_fix_spacing();
  dc_fix_hdrftr();
}

// Of definitions whose names differ at most in ASCII case, the first stays and the later ones are
// deleted with a message. The name of the footnote region is then changed until no definition
// shares it.
void dc_tdef_duplicates() {
  for (ML_Tree* n = bi_tdef_tree; n; n = ML_Tree_peer(n)) {
    if (ML_Tree_type(n) != DC_TDEF) continue;
    const std::string name = dc_rec<DC_Template>(n)->name, key = lower(name);
    for (ML_Tree* m = ML_Tree_peer(n); m;) {
      ML_Tree* next = ML_Tree_peer(m);
      if (ML_Tree_type(m) == DC_TDEF && lower(dc_rec<DC_Template>(m)->name) == key) {
        dc_print_error(dc_format("Deleted duplicated template definition '%s'\n", name.c_str()));
        ML_Tree_delete(m);
      }
      m = next;
    }
  }
  if (!bi_footnote_def || ML_Tree_type(bi_footnote_def) != DC_REGION)
    dc_print_internal("Did not find footnote template region in dc_tdef_duplicates()\n");
  std::string& footnote = dc_rec<DC_Region>(bi_footnote_def)->name;
  int counter = 1;
  for (bool clash = true; clash;) {
    clash = false;
    for (ML_Tree* n = bi_tdef_tree; n && !clash; n = ML_Tree_peer(n))
      clash = ML_Tree_type(n) == DC_TDEF && lower(dc_rec<DC_Template>(n)->name) == lower(footnote);
    // The number is added to the name as it stands, so "Footnote" becomes "Footnote1" and, if that
    // is taken as well, "Footnote12".
    if (clash) footnote += std::to_string(counter++);
  }
}

// Saves the full name in given before shortening, because dc_tdef_link matches by it. Names of up
// to 15 characters stay as they are, double blanks included.
void dc_tdef_names() {
  for (ML_Tree* n = bi_tdef_tree; n; n = ML_Tree_peer(n)) {
    if (ML_Tree_type(n) != DC_TDEF) continue;
    DC_Template* def = dc_rec<DC_Template>(n);
    if (def->name.empty()) continue;
    def->given = def->name;
    if (def->name.size() <= 15) continue;
    std::string s = def->name;
    // Going from the end, each erase touches only places already passed, so a run of three blanks
    // shrinks to one.
    for (size_t i = s.size(); i-- > 1;)
      if (s[i] == ' ' && s[i - 1] == ' ') s.erase(i, 1);
    // Removing blanks may have left fewer than 15 characters, and a plain resize to 15 would then
    // pad the name with null characters.
    s.resize(std::min<size_t>(s.size(), 15));
    def->name = dc_tdef_unique_name(n, s);
  }
}

// Builds the list of template names to choose from, and puts markers for it around the
// definitions' list node and the whole document. Without definitions none of this is added.
void dc_tdef_choicelist() {
  if (!bi_tdef_tree) return;
  std::vector<DC_Template*> defs;
  for (ML_Tree* n = bi_tdef_tree; n; n = ML_Tree_peer(n))
    if (ML_Tree_type(n) == DC_TDEF) defs.push_back(dc_rec<DC_Template>(n));
  auto included = [&] { return std::count_if(defs.begin(), defs.end(), [](DC_Template* d) { return d->uses != -1; }); };
  // At most 24 definitions stay in the list; a count of -1 marks one as left out. Each round drops
  // the least used, the earliest among equals, and stops looking at a count of 0, since nothing
  // can be lower.
  while (included() > 24) {
    DC_Template* least = nullptr;
    for (DC_Template* d : defs) {
      if (d->uses == -1) continue;
      if (!least || d->uses < least->uses) least = d;
      if (d->uses == 0) break;
    }
    least->uses = -1;
  }
  DC_ChoiceList* list = dc_util_make_choicelist_node();
  list->rn = bi_template_rn;
  bi_template_rn += 10;
  // Two definitions named Body and Title give "Body","Title"; the comma is added only once the
  // list has something in it.
  for (DC_Template* d : defs)
    if (d->uses != -1 && !d->name.empty())
      list->choices += (list->choices.empty() ? "\"" : ",\"") + DW_EscapeText(d->name) + "\"";
  ML_Tree* choice = insertBefore(&bi_tdef_tree, bi_tdef_tree, DC_CHOICELIST, list);
  // The list in its "Begin Document" region, in the tree and its hierarchy.
  DC_Region* start = marker(DC_TDEF_REGION, 1);
  start->nm = bi_region_nm++;
  start->name = kTokvChoiceRegionName;
  start->defKind = DC_DEF_INITIAL;
  ML_Tree* s = insertBefore(&bi_tdef_tree, choice, DC_REGION, start);
  ML_Tree* e = ML_Tree_make_peer_immediate(choice, DC_REGION, marker(DC_TDEF_REGION, 0));
  // bi_tdef_hier_tree was built back in dc_tdef_regions, so the new nodes have to be entered in it
  // by hand, with the choice list and the end marker as children of the start.
  ML_Tree* hs = insertBefore(&bi_tdef_hier_tree, bi_tdef_hier_tree, DC_HIER_REGION, s);
  ML_Tree_make_child(hs, DC_HIER_OTHER, choice);
  ML_Tree_make_child(hs, DC_HIER_REGION, e);

  DC_Region* cs = marker(DC_CHOICE_REGION, 1);
  // The marker in the document refers to the list by its number, just as ts below takes the number
  // of the list's region.
  cs->cn = list->rn;
  ML_Tree* last = ML_Tree_last_peer(bi_output_tree);
  encloseAll(&bi_output_tree, cs, marker(DC_CHOICE_REGION, 0), &last);
  DC_Region* ts = marker(DC_TEMPLATE_REGION, 1);
  ts->nm = start->nm;
  ts->it = 1;
  // Coming second, this region also encloses the choice markers added just before.
  encloseAll(&bi_output_tree, ts, marker(DC_TEMPLATE_REGION, 0), &last);
}

// Each step uses what earlier ones left behind: duplicates are compared by full name before names
// are shortened, linking needs the saved names and the hierarchy from dc_tdef_regions,
// dc_tdef_insts needs the links and the fields, and the choice list needs the use counts.
void dc_tdef() {
  fallbackNames = 1;
  dc_tdef_duplicates();
  dc_tdef_names();
  dc_tdef_regions();
  dc_tdef_link();
  dc_tdef_fields();
  dc_tdef_insts();
  dc_tdef_choicelist();
  if (bi_debug) std::printf("*** 'Tdef' functions are complete\n\n");
}
