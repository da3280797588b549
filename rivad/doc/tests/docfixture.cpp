// The test document and the structural checks.
#include "docfixture.h"

#include <fstream>
#include <sstream>

#include "ofruntime.h"
#include "wpdump.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpundo.h"
#include "wputils.h"
#include "wphost.h"
#include "wpnotice.h"

// A path that cannot be opened and an empty file both give "", so a caller cannot tell the two
// apart from the result.
std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Each held array ends with a null slot, so its beads are freed up to there, then the array, then
// the table of arrays. Pointer and count are reset so that a later call finds nothing to walk.
void freeUndoHeldArrays(WPX* wp) {
  for (int i = 0; i < wp->numUndoHeldArrays; ++i) {
    for (int k = 0; wp->undoHeldArrays[i][k]; ++k) EdFreeBead(wp, wp->undoHeldArrays[i][k]);
    TaskFree(0, wp->undoHeldArrays[i]);
  }
  TaskFree(0, wp->undoHeldArrays);
  wp->undoHeldArrays = nullptr;
  wp->numUndoHeldArrays = 0;
}

std::vector<UndoEntry> undoEntries(WPX* wp) {
  std::vector<UndoEntry> out;
  for (const WpUndoRecordInfo& r : WpUndoRecords(wp)) {
    // A continuing record only raises the count of the entry before it: one record and two that
    // continue it become one entry with n 3, keeping the first one's index, step and label. At the
    // head of the log there is nothing to join, so it opens an entry.
    if ((r.kind & WP_UNDO_CONTINUES) && !out.empty()) {
      ++out.back().n;
      continue;
    }
    out.push_back({r.kind & WP_UNDO_KIND, r.index, 1, r.step, r.label});
  }
  return out;
}

std::string lastUndoLabel(WPX* wp) {
  std::vector<UndoEntry> log = undoEntries(wp);
  // Searching back for a STEP_END passes over a step that has started but not ended.
  for (auto r = log.rbegin(); r != log.rend(); ++r)
    if (r->kind == WP_UNDO_STEP_END) return r->label;
  return "";
}

void DocTest::SetUp() {
  // Undo keeps its log in a temporary file of the host's.
  KvServeHostTempFiles();
  wp = WpAllocGlobalStuct(0, 0);
  EdInitPooledAttrs(wp);
  // Slot 0 stays null and counts as a bead, so the first append lands at index 1. The skeleton
  // then runs from 1 to 11, with FLOW_START at 5 and FLOW_END at 8.
  wp->numBeads = 1;
  wp->beads = static_cast<EdBead**>(TaskCalloc(0, 1, sizeof(EdBead*)));
  append(bead(ED_DOCUMENT_START));
  append(bead(ED_STYLE_START));
  append(style("Normal", nullptr));
  append(bead(ED_STYLE_END));
  wp->flowStart = append(bead(ED_FLOW_START));
  append(bead(ED_PARAGRAPH));
  append(bead(ED_SECTION));
  wp->flowEnd = append(bead(ED_FLOW_END));
  append(bead(ED_DOCVARS_START));
  append(bead(ED_DOCVARS_END));
  append(bead(ED_DOCUMENT_END));
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpAttrsHeader* r = EdBeadAttrs(wp->beads[i])) EdSetBeadAttrs(wp->beads[i], EdAddPooledAttrs(wp, r));
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
}

void DocTest::TearDown() {
  // The beads go while the instance and its attribute pool still exist, and the pool goes only
  // after the undo log is cleared. The instance itself is freed last, since the calls before it
  // take it.
  for (int i = 1; i < wp->numBeads; ++i) EdFreeBead(wp, wp->beads[i]);
  TaskFree(0, wp->beads);
  wp->numBeads = 0;
  WpClearStyleCache(wp);
  WpUndoClear(wp);
  WpDeleteAllSessionVars(wp);
  WpForgetUiNotes(wp);
  // What the edit layer keeps beside the instance goes with it.
  WpForgetEditEffects(wp);
  WpClearActionItems(wp);
  EdDeleteAllPooledAttrs(wp);
  TaskFree(0, wp->colorTable);
  TaskFree(0, wp);
}

// Stores the bead as it is, without adjusting flowStart, flowEnd or pooling its record, which is
// why SetUp does these itself.
int DocTest::append(EdBead* b) {
  wp->beads = static_cast<EdBead**>(TaskRealloc(0, wp->beads, size_t(wp->numBeads + 1) * sizeof(EdBead*)));
  wp->beads[wp->numBeads] = b;
  return wp->numBeads++;
}

EdStyleBead* DocTest::style(const char* name, const char* parent) {
  auto* s = static_cast<EdStyleBead*>(bead(ED_STYLE));
  s->attrs->styleName = WpStyleName(wp, name);
  s->attrs->parentName = parent ? WpStyleName(wp, parent) : nullptr;
  return s;
}

int DocTest::insert(int index, std::vector<EdBead*> beads) {
  beads.push_back(nullptr);
  edInsertSomeBeads(wp, index, beads.data());
  // The size counts the terminating null, hence the - 1: two beads inserted at 6 return 8.
  return index + int(beads.size()) - 1;
}

int DocTest::addParagraph(int at, const char* s, const char* styleName) {
  auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  if (styleName) p->attrs->styleName = WpStyleName(wp, styleName);
  return insert(at, {text(s), p});
}

std::vector<EdBead*> DocTest::row(std::vector<std::string> cells) {
  std::vector<EdBead*> out{bead(ED_ROW_START)};
  for (size_t i = 0; i < cells.size(); ++i) {
    out.push_back(text(cells[i].c_str()));
    auto* ce = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
    // The flag on the last cell is what ends the table for structureProblems. An empty list gives
    // a lone ROW_START that no cell closes.
    if (i + 1 == cells.size()) ce->cellFlags |= ED_CELL_LASTINROW;
    out.push_back(ce);
  }
  return out;
}

int DocTest::styleEnd() const { return EdSearchForBeadType(wp, 1, ED_STYLE_END); }

std::string DocTest::structureProblems() const {
  std::string p;
  auto cls = [this](int i) { return wp->beads[i]->beadClass; };
  int last = wp->numBeads - 1;
  if (wp->beads[0]) p += "slot 0 not empty; ";
  if (cls(1) != ED_DOCUMENT_START) p += "no DOCUMENT_START; ";
  if (cls(2) != ED_STYLE_START) p += "no STYLE_START; ";
  if (cls(last) != ED_DOCUMENT_END) p += "no DOCUMENT_END; ";
  if (cls(wp->flowStart) != ED_FLOW_START) p += "flowStart wrong; ";
  if (cls(wp->flowEnd) != ED_FLOW_END) p += "flowEnd wrong; ";
  if (EdGetMatchingMarker(wp, wp->flowStart) != wp->flowEnd) p += "main flow unmatched; ";
  if (EdGetMatchingMarker(wp, 1) != last) p += "document unmatched; ";
  int level = 0;
  bool inTable = false;
  for (int i = 1; i <= last; ++i) {
    EdBead* b = wp->beads[i];
    // START classes are the even numbers from ED_FIELD_START up, and each must find its partner.
    int c = b->beadClass;
    if (c >= ED_FIELD_START && c % 2 == 0 && EdGetMatchingMarker(wp, i) == 0)
      p += "unmatched START at " + std::to_string(i) + "; ";
    // The level rises before the check and falls after it, so a FIELD_START and its FIELD_END
    // carry the same level as what they enclose: 1 for an outer field, 2 for one nested in it.
    if (c == ED_FIELD_START) ++level;
    if (EdFieldLevel(b) != level) p += "level wrong at " + std::to_string(i) + "; ";
    if (c == ED_FIELD_END) --level;
    // A ROW_START is never flagged as in the table, a CELL_END always is, and other beads are
    // while a row is open.
    bool expect = c == ED_CELL_END || (c != ED_ROW_START && inTable);
    if (EdInTable(b) != expect) p += "inTable wrong at " + std::to_string(i) + "; ";
    if (c == ED_ROW_START) inTable = true;
    if (c == ED_CELL_END && (static_cast<EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW))
      inTable = false;
    if (WpAttrsHeader* r = EdBeadAttrs(b); r && !(r->poolFlags & WP_POOLED))
      p += "record not pooled at " + std::to_string(i) + "; ";
  }
  if (level != 0) p += "fields not closed; ";
  return p;
}

std::string DocTest::dump() {
  KvDumpStdout = 1;
  testing::internal::CaptureStdout();
  WpDumpStructRange(wp, 1, wp->numBeads - 1);
  std::string out = testing::internal::GetCapturedStdout();
  // With no newline in the output, npos + 1 wraps to 0 and the whole text is returned.
  KvDumpStdout = 0;
  // The first line carries the instance's address.
  return out.substr(out.find('\n') + 1);
}
