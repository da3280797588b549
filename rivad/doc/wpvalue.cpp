// Field value lists and the replacing of a field's value beads.
#include "wpvalue.h"

#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wpput.h"

EdBead** WpValueList(WPX* wp, EdBead* const* beads, int n) {
  // The array has one slot more than n; left zero, it is the null that ends the list. The beads
  // themselves are shared, not copied.
  auto** list = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(n) + 1, sizeof(EdBead*)));
  for (int i = 0; i < n; ++i) list[i] = beads[i];
  return list;
}

int WpValueListLength(EdBead* const* list) {
  int n = 0;
  while (list && list[n]) ++n;
  return n;
}

void WpFreeValueList(WPX* wp, EdBead** list, bool withBeads) {
  if (!list) return;
  if (withBeads)
    for (int i = 0; list[i]; ++i) EdFreeBead(wp, list[i]);
  TaskFree(wp->task, list);
}

bool WpFieldValueBounds(WPX* wp, int f, int* split, int* end) {
  *split = EdSearchForFieldSplit(wp, f);
  *end = EdSearchForFieldEnd(wp, f);
  // An empty value still passes, with end == split + 1.
  return *split > f && *end > *split;
}

EdBead** WpFieldValueToBeadArray(WPX* wp, int f) {
  int split, end;
  if (f < 1 || f >= wp->numBeads || WpClassOf(wp, f) != ED_FIELD_START || !WpFieldValueBounds(wp, f, &split, &end) ||
      end == split + 1)
    return nullptr;
  // With split 10 and end 13, copies of beads 11 and 12 fill slots 0 and 1, and slot 2 stays null.
  auto** list = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(end - split), sizeof(EdBead*)));
  for (int i = split + 1; i < end; ++i) list[i - split - 1] = edCopyBead(wp, wp->beads[i]);
  return list;
}

void WpReplaceFieldValue(WPX* wp, int f, EdBead* const* value) {
  int split, end;
  if (!WpFieldValueBounds(wp, f, &split, &end)) return;
  // Beads are replaced in place where the old value has one at that position, so
  // that the document's array moves only by the difference in length.
  const int oldCount = end - split - 1, newCount = WpValueListLength(value);
  int common = 0;
  // Stops at the first differing class, even if later positions would match again.
  while (common < oldCount && common < newCount && WpClassOf(wp, split + 1 + common) == value[common]->beadClass)
    ++common;
  // The flag covers the in-place replacements only, not the delete and insert below.
  wp->replacingFieldValue = true;
  for (int i = 0; i < common; ++i) edReplaceBead(wp, split + 1 + i, value[i]);
  wp->replacingFieldValue = false;
  // With five old beads, three new and two in common, three go at split + 3, then one is inserted
  // at that same index.
  if (oldCount > common) edDeleteSomeBeads(wp, split + 1 + common, oldCount - common);
  if (newCount > common) edInsertSomeBeads(wp, split + 1 + common, value + common);
}
