// Named marks, the pending action items of an instance and the evaluation of
// out-of-date fields. The instance record carries no action list of its own, so the
// items wait in a table beside it, keyed by the instance, until the application
// takes them or the instance is emptied.
#include "wpmarks.h"

#include <cstring>
#include <map>

#include "ofruntime.h"
#include "wpassert.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

std::map<const WPX*, std::vector<WpActionItem>>& actionTable() {
  static std::map<const WPX*, std::vector<WpActionItem>> table;
  return table;
}

// A node's name holds 31 characters; longer names are compared by what fits, so a
// mark set under a long name is found again under the same name.
bool sameName(const WpNamedMark* m, const char* name) {
  return std::strncmp(m->name, name, sizeof m->name - 1) == 0;
}

void marksChanged(WPX* wp) { WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, WP_NOTICE_MARKS, 0}); }

}  // namespace

void WpAddNamedMark(WPX* wp, const char* name, int bead, int offset) {
  WpNamedMark* m = WpGetNamedMark(wp, name);
  if (!m) {
    m = static_cast<WpNamedMark*>(TaskCalloc(wp->task, 1, sizeof(WpNamedMark)));
    std::strncpy(m->name, name, sizeof m->name - 1);
    m->next = wp->namedMarks;
    wp->namedMarks = m;
  }
  m->loc = {bead, offset};
  marksChanged(wp);
}

WpNamedMark* WpGetNamedMark(WPX* wp, const char* name) {
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next)
    if (sameName(m, name)) return m;
  return nullptr;
}

void WpDeleteNamedMark(WPX* wp, const char* name) {
  for (WpNamedMark** p = &wp->namedMarks; *p; p = &(*p)->next) {
    if (!sameName(*p, name)) continue;
    WpNamedMark* m = *p;
    *p = m->next;
    TaskFree(wp->task, m);
    marksChanged(wp);
    return;
  }
}

void WpDeleteAllNamedMarks(WPX* wp) {
  while (WpNamedMark* m = wp->namedMarks) {
    wp->namedMarks = m->next;
    TaskFree(wp->task, m);
  }
  marksChanged(wp);
}

int WpGetNumNamedMarks(WPX* wp) {
  int n = 0;
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next) ++n;
  return n;
}

WpNamedMark* WpGetNamedMarkNum(WPX* wp, int n) {
  WpNamedMark* m = wp->namedMarks;
  for (; m && n > 0; --n) m = m->next;
  return n < 0 ? nullptr : m;
}

WpLoc WpNamedMarkLoc(WPX* wp, const char* name, int line) {
  WpNamedMark* m = WpGetNamedMark(wp, name);
  if (!m) WPAsserter(WP_PUT_FILE, line);
  return m->loc;
}

void WpAddActionListItem(WPX* wp, const WpActionItem& item) {
  if (item.kind == WP_ACT_SERIES && item.index < wp->flowStart) return;
  std::vector<WpActionItem>& list = actionTable()[wp];
  for (WpActionItem& q : list) {
    if (q.kind != item.kind) continue;
    if (item.kind == WP_ACT_NOTICE ? q.number == item.number : q.name == item.name) {
      if (item.kind == WP_ACT_SERIES && item.index < q.index) q.index = item.index;
      return;
    }
  }
  list.push_back(item);
}

const std::vector<WpActionItem>& WpPendingActionItems(WPX* wp) { return actionTable()[wp]; }

void WpClearActionItems(WPX* wp) { actionTable().erase(wp); }

void WpProcessAllActionItems(WPX* wp) {
  auto found = actionTable().find(wp);
  if (found == actionTable().end()) return;
  WpEditEffectsOf(wp).actionItemsRun += int(found->second.size());
  actionTable().erase(found);
}

int (*EdEvaluateFieldHook)(WPX* wp, int fieldStart) = nullptr;

void WpFixOutOfDateFields(WPX* wp) {
  if (!EdEvaluateFieldHook) tempAbort("WpFixOutOfDataFields called");
  WpUndoStart(wp, "Evaluate Edited Fields");
  for (int i = EdTrySearchForBeadType(wp, 1, ED_FIELD_START, 0); i;
       i = EdTrySearchForBeadType(wp, i + 1, ED_FIELD_START, 0)) {
    auto* f = static_cast<EdFieldStartBead*>(wp->beads[i]);
    if (!(f->fieldFlags & ED_FLD_OUTDATED)) continue;
    f->fieldFlags &= uint8_t(~ED_FLD_OUTDATED);
    i = EdEvaluateFieldHook(wp, i);
    if (i < 1 || i >= wp->numBeads) break;
  }
  wp->fieldsNeedEval = false;
  WpUndoEnd(wp, "Evaluate Edited Fields");
}
