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

// A node's name holds 31 characters; longer names are compared by what fits, so a
// mark set under a long name is found again under the same name.
bool sameName(const WpNamedMark* m, const char* name) {
  return std::strncmp(m->name, name, sizeof m->name - 1) == 0;
}

// The dialogs list the user's marks; those the module sets for itself ("$$" names:
// a queued renumbering's place, a link poll's) are no news to them.
void marksChanged(WPX* wp, const char* name) {
  // A null name, as WpDeleteAllNamedMarks passes, does queue the notice. Returning on "$$" names
  // also keeps WpAddActionListItem from re-entering itself when it places a series item's mark.
  if (name && std::strncmp(name, "$$", 2) == 0) return;
  WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, WP_NOTICE_MARKS, 0});
}

}  // namespace

// A name already in the list has its mark moved where it stands, with no second node; a new name
// goes to the head.
void WpAddNamedMark(WPX* wp, const char* name, int bead, int offset) {
  WpNamedMark* m = WpGetNamedMark(wp, name);
  if (!m) {
    m = static_cast<WpNamedMark*>(TaskCalloc(wp->task, 1, sizeof(WpNamedMark)));
    // The record comes zeroed and the copy stops one byte short, so a cut name still ends in a
    // null.
    std::strncpy(m->name, name, sizeof m->name - 1);
    m->next = wp->namedMarks;
    wp->namedMarks = m;
  }
  m->loc = {bead, offset};
  marksChanged(wp, name);
}

WpNamedMark* WpGetNamedMark(WPX* wp, const char* name) {
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next)
    if (sameName(m, name)) return m;
  return nullptr;
}

void WpDeleteNamedMark(WPX* wp, const char* name) {
  // p is the link that leads to the node, so the head is unlinked like any other node.
  for (WpNamedMark** p = &wp->namedMarks; *p; p = &(*p)->next) {
    if (!sameName(*p, name)) continue;
    WpNamedMark* m = *p;
    *p = m->next;
    // Must come before the free, as it reads the node's name.
    marksChanged(wp, m->name);
    TaskFree(wp->task, m);
    return;
  }
}

namespace {
void freeMarks(WPX* wp) {
  while (WpNamedMark* m = wp->namedMarks) {
    wp->namedMarks = m->next;
    TaskFree(wp->task, m);
  }
}
}  // namespace

void WpDeleteAllNamedMarks(WPX* wp) {
  freeMarks(wp);
  marksChanged(wp, nullptr);
}

int WpGetNumNamedMarks(WPX* wp) {
  int n = 0;
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next) ++n;
  return n;
}

// Counts from 0 at the newest mark; a negative n or one past the end gives null.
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

namespace {

struct ActionList {
  std::vector<WpActionItem> items;
  int sequence = 0;
};
// The key is the instance's address, so an entry left behind would pass to a later instance
// allocated at the same place.
std::map<const WPX*, ActionList>& lists() {
  static std::map<const WPX*, ActionList> table;
  return table;
}

// Two series items match only with the same sequence number, so removing one takes the item as it
// was queued. Index and number2 are not compared.
bool sameItem(const WpActionItem& a, const WpActionItem& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case WP_ACT_SECTION:
    case WP_ACT_PAGECOUNT: return true;
    case WP_ACT_NOTICE: return a.number == b.number;
    case WP_ACT_SERIES: return a.name == b.name && a.sequence == b.sequence;
    default: return a.name == b.name;
  }
}

}  // namespace

std::string WpActionSeriesMark(const WpActionItem& item) {
  return "$$AL-" + item.name + "-" + std::to_string(item.sequence) + "$$";
}

void WpAddActionListItem(WPX* wp, const WpActionItem& item) {
  if (item.kind == WP_ACT_SERIES && item.index != 0 && item.index < wp->flowStart) return;
  ActionList& list = lists()[wp];
  for (WpActionItem& q : list.items) {
    if (q.kind != item.kind) continue;
    if (item.kind != WP_ACT_SERIES) {
      if (sameItem(q, item)) return;
      continue;
    }
    if (q.name != item.name) continue;
    const std::string mark = WpActionSeriesMark(q);
    // The whole series is already pending, which covers any bead of it.
    if (q.index == 0) return;
    // With its mark gone the pending place is unknown, so the item widens to the whole series.
    if (item.index == 0 || !WpGetNamedMark(wp, mark.c_str())) {
      q.index = 0;
      return;
    }
    // The mark's bead is used, not q.index, which edits made since the queuing have not moved.
    const int pending = WpGetNamedMark(wp, mark.c_str())->loc.bead;
    // A series may have one pending item for each flow, so the search goes on.
    if (WpStartOfFlow(wp, pending) != WpStartOfFlow(wp, item.index)) continue;
    // With bead 40 pending, a request at 25 moves item and mark to 25; one at 60 changes nothing.
    if (item.index < pending) {
      q.index = item.index;
      WpAddNamedMark(wp, mark.c_str(), item.index, 0);
    }
    return;
  }
  WpActionItem copy = item;
  if (copy.kind == WP_ACT_SERIES) {
    // The number keeps apart the marks of one series queued in two flows, such as "$$AL-Fig-1$$"
    // and "$$AL-Fig-2$$".
    copy.sequence = ++list.sequence;
    list.items.push_back(copy);
    WpAddNamedMark(wp, WpActionSeriesMark(copy).c_str(), copy.index, 0);
    return;
  }
  list.items.push_back(copy);
}

void WpRmvActionListItem(WPX* wp, const WpActionItem& item) {
  auto found = lists().find(wp);
  if (found == lists().end()) return;
  std::vector<WpActionItem>& items = found->second.items;
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (!sameItem(*it, item)) continue;
    // Copied because the mark's name is built from the item after the erase.
    const WpActionItem gone = *it;
    items.erase(it);
    if (gone.kind == WP_ACT_SERIES) WpDeleteNamedMark(wp, WpActionSeriesMark(gone).c_str());
    break;
  }
  if (found->second.items.empty()) found->second.sequence = 0;
}

// The reference points into the table: queuing or removing items can invalidate what was read
// through it, and clearing the list ends it.
const std::vector<WpActionItem>& WpPendingActionItems(WPX* wp) { return lists()[wp].items; }

namespace {
// The marks that keep queued series items' places go with the items.
void dropSeriesMarks(WPX* wp, const ActionList& list) {
  for (const WpActionItem& q : list.items)
    if (q.kind == WP_ACT_SERIES) WpDeleteNamedMark(wp, WpActionSeriesMark(q).c_str());
}
}  // namespace

void WpClearActionItems(WPX* wp) {
  auto found = lists().find(wp);
  if (found == lists().end()) return;
  dropSeriesMarks(wp, found->second);
  lists().erase(found);
}

// Unlike WpDeleteAllNamedMarks, this queues no notice, which would create a new table entry for
// the emptied instance.
void WpForgetMarksAndActions(WPX* wp) {
  lists().erase(wp);
  freeMarks(wp);
}

void (*WpRunAllActionItemsHook)(WPX* wp) = nullptr;

void WpProcessAllActionItems(WPX* wp) {
  // An installed hook takes over entirely: the list and its marks are left for it to clear.
  if (WpRunAllActionItemsHook) {
    WpRunAllActionItemsHook(wp);
    return;
  }
  auto found = lists().find(wp);
  if (found == lists().end()) return;
  WpEditEffectsOf(wp).actionItemsRun += int(found->second.items.size());
  dropSeriesMarks(wp, found->second);
  lists().erase(found);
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
    // The search resumes after the bead where evaluation ended, so what the evaluator produced up
    // to there is not visited again.
    i = EdEvaluateFieldHook(wp, i);
    if (i < 1 || i >= wp->numBeads) break;
  }
  wp->fieldsNeedEval = false;
  WpUndoEnd(wp, "Evaluate Edited Fields");
}
