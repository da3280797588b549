// The kit's intrusive doubly linked list with a cursor.
#include "vdlist.h"

#include <cstdlib>

namespace {

// Keeps caller-allocated elements in a doubly linked list whose head also holds a count, a cursor
// and the cursor's 1-based index. The insert operations go through linkBetween, which updates
// neighbours, ends, count and cursor together; removal and sorting go through unlinkRaw and then
// settle the count themselves. Functions that take a list test the head's id before they use it.
// An index of 0 means the cursor's position is not known, and stepping the cursor keeps it at 0
// until a call that knows the position sets it again.
VdLink* L(void* e) { return static_cast<VdLink*>(e); }
bool live(VdLList* list) { return list && list->id == kVdListLive; }

// Links e between a (or the front) and b (or the end).
void linkBetween(VdLList* list, VdLink* e, VdLink* a, VdLink* b) {
  // a and b must be direct neighbours in the list, or null at an end. With both null the list is
  // empty and e becomes first and last at once.
  e->prior = a;
  e->next = b;
  if (a) a->next = e; else list->first = e;
  if (b) b->prior = e; else list->last = e;
  list->count++;
  // Each insertion moves the cursor to the new element. The index is left to the caller, which
  // knows whether the position is known.
  list->current = e;
}

// Unlinks e without touching the cursor or count.
void unlinkRaw(VdLList* list, VdLink* e) {
  // e keeps its own prior and next, so a caller can still read its old neighbours after the
  // unlinking.
  if (e->prior) e->prior->next = e->next; else list->first = e->next;
  if (e->next) e->next->prior = e->prior; else list->last = e->prior;
}

void freeAll(VdLList* list) {
  for (VdLink* e = list->first; e;) {
    // The successor is read before the free, because the link lives inside the element's own
    // memory.
    VdLink* next = e->next;
    free(e);
    e = next;
  }
  list->count = list->currentIndex = 0;
  list->first = list->last = list->current = nullptr;
}

}  // namespace

int _LListValidate(VdLList* list) { return live(list) ? 0 : kVdListInvalid; }

VdLList* _LList() {
  // calloc supplies the empty list: zero count and index, null ends and cursor. Only the id has to
  // be set; a failed allocation returns null.
  VdLList* list = static_cast<VdLList*>(calloc(1, sizeof(VdLList)));
  if (list) list->id = kVdListLive;
  return list;
}

int _LListIsMember(VdLList* list, void* element) {
  if (!list) return 0;
  if (!live(list)) return kVdListInvalid;
  // Membership is found by comparing addresses from the front, so the cost grows with the list. 0
  // means found and -1 not found, the reverse of a usual truth value.
  for (VdLink* e = list->first; e; e = e->next)
    if (e == element) return 0;
  return -1;
}

int _LListGetCount(VdLList* list) { return live(list) ? list->count : 0; }
int _LListGetCurrentIndex(VdLList* list) { return live(list) ? list->currentIndex : 0; }
int _LListSetCurrentIndex(VdLList* list, int index) {
  if (!live(list)) return 0;
  // Only the number is stored; the cursor stays on its element.
  list->currentIndex = index;
  return index;
}

int _LListInsertBegin(VdLList* list, void* element) {
  if (!live(list) || !element) return 0;
  linkBetween(list, L(element), nullptr, list->first);
  list->currentIndex = 1;
  return list->count;
}

int _LListInsertEnd(VdLList* list, void* element) {
  if (!live(list) || !element) return 0;
  linkBetween(list, L(element), list->last, nullptr);
  list->currentIndex = list->count;
  return list->count;
}

int _LListInsertBefore(VdLList* list, void* element, void* member) {
  if (!live(list) || !element || !member) return 0;
  // Membership is not checked here, so member must already be linked in this list. A null prior
  // makes the element the new first one.
  linkBetween(list, L(element), L(member)->prior, L(member));
  // The position of member was never counted, so the cursor's index becomes unknown.
  list->currentIndex = 0;
  return list->count;
}

int _LListInsertAfter(VdLList* list, void* element, void* member) {
  if (!live(list) || !element || !member) return 0;
  linkBetween(list, L(element), L(member), L(member)->next);
  list->currentIndex = 0;
  return list->count;
}

int _LListInsert(VdLList* list, void* element, int (*place)(void*, void*, void*)) {
  if (!live(list) || !element) return 0;
  list->currentIndex = 0;
  // An empty list has no element to compare with, so place is not called.
  if (!list->first) {
    linkBetween(list, L(element), nullptr, nullptr);
    return list->count;
  }
  for (VdLink* e = list->first; e; e = e->next) {
    // Without a place function each step walks on, and the element is appended after the loop.
    int r = place ? place(e, e->next, element) : 1;
    if (r == 0) {
      linkBetween(list, L(element), e, e->next);
      return list->count;
    }
    if (r == -1) {
      linkBetween(list, L(element), e->prior, e);
      return list->count;
    }
  }
  linkBetween(list, L(element), list->last, nullptr);
  return list->count;
}

// With 3, 1, 2: 1 moves before 3, giving 1, 3, 2; the pass from 1 is redone without a move; then 2
// moves before 3, giving 1, 2, 3. Elements that compare equal keep their order, since only a
// result above 0 moves one.
int _LListSort(VdLList* list, int (*compare)(void*, void*)) {
  if (!list) return 0;
  if (!live(list)) return kVdListInvalid;
  list->currentIndex = 0;
  if (!compare) return list->count;
  // For each position, every later element that sorts before the element there
  // moves in front of it; the position is then redone until nothing moves.
  for (VdLink* pos = list->first; pos;) {
    bool moved = false;
    for (VdLink* e = pos->next; e;) {
      // Saved first, because moving e overwrites its next link.
      VdLink* next = e->next;
      if (compare(pos, e) > 0) {
        unlinkRaw(list, e);
        // linkBetween counts e again, so the count is lowered here to stay unchanged overall.
        list->count--;
        linkBetween(list, e, pos->prior, pos);
        // The moved element now holds this position, so the rest of the pass compares against the
        // smaller one.
        pos = e;
        moved = true;
      }
      e = next;
    }
    if (!moved) pos = pos->next;
  }
  return list->count;
}

// Takes the element out without freeing it, so its memory goes back to the caller. The result is
// the remaining count; 0 also comes back when nothing was removed.
int _LListRemoveLink(VdLList* list, void* element) {
  if (!live(list) || !element || _LListIsMember(list, element) != 0) return 0;
  VdLink* e = L(element);
  bool wasCurrent = list->current == e;
  // Both ends are tested before unlinking, which changes first and last.
  bool first = list->first == e, last = list->last == e;
  unlinkRaw(list, e);
  list->count--;
  if (first && last) {
    list->current = nullptr;
    list->currentIndex = 1;
  } else if (first) {
    list->currentIndex = 1;
    if (wasCurrent) list->current = list->first;
  } else if (last) {
    list->currentIndex = list->count;
    if (wasCurrent) list->current = list->last;
  } else if (wasCurrent) {
    // The successor takes over the removed position, so the index stays right: removing the
    // cursor's element at 3 of 5 leaves the cursor at 3 of 4.
    list->current = e->next;
  }
  return list->count;
}

int _LListPurge(VdLList* list) {
  if (!live(list)) return 0;
  // The head stays live and empty, ready for new insertions.
  freeAll(list);
  return 0;
}

void* _LListGetFirst(VdLList* list) {
  if (!live(list) || !list->first) return nullptr;
  list->current = list->first;
  list->currentIndex = 1;
  return list->current;
}

void* _LListGetLast(VdLList* list) {
  if (!live(list) || !list->last) return nullptr;
  list->current = list->last;
  list->currentIndex = list->count;
  return list->current;
}

void* _LListGetNext(VdLList* list) {
  // At the end the call returns null and leaves the cursor on the last element.
  if (!live(list) || !list->current || !list->current->next) return nullptr;
  list->current = list->current->next;
  // An unknown index stays 0; counting up from it would give a false position.
  if (list->currentIndex) list->currentIndex++;
  return list->current;
}

void* _LListGetPrior(VdLList* list) {
  if (!live(list) || !list->current || !list->current->prior) return nullptr;
  list->current = list->current->prior;
  if (list->currentIndex) list->currentIndex--;
  return list->current;
}

void* _LListGetCurrent(VdLList* list) { return live(list) ? list->current : nullptr; }

void* _LListGetSpecific(VdLList* list, int n) {
  // n counts from 0 while the index counts from 1: n = 2 returns the third element and sets the
  // index to 3.
  if (!live(list) || n < 0 || n >= list->count) return nullptr;
  VdLink* e = list->first;
  for (int i = 0; i < n; i++) e = e->next;
  list->current = e;
  list->currentIndex = n + 1;
  return e;
}

void* _LListGetFollowing(VdLList* list, void* member) {
  if (!live(list) || !member || _LListIsMember(list, member) != 0 || !L(member)->next) return nullptr;
  list->current = L(member)->next;
  // The walk that checked membership kept no count, so the neighbour's position is unknown.
  list->currentIndex = 0;
  return list->current;
}

void* _LListGetPreceeding(VdLList* list, void* member) {
  if (!live(list) || !member || _LListIsMember(list, member) != 0 || !L(member)->prior) return nullptr;
  list->current = L(member)->prior;
  list->currentIndex = 0;
  return list->current;
}

VdLList* _LListDestroy(VdLList* list) {
  if (!list) return nullptr;
  // A head that is not live is handed back untouched; null means the list is gone.
  if (!live(list)) return list;
  list->id = -2;
  freeAll(list);
  free(list);
  return nullptr;
}

int _LinkHasID(void* element, int id) { return element && L(element)->id == id; }
int _LinkSetID(void* element, int id) {
  if (element) L(element)->id = id;
  return id;
}
void* _LinkSetNext(void* element, void* next) {
  // Only this one link changes. The neighbour's opposite link, the list's ends and its count are
  // left to the caller.
  if (element) L(element)->next = L(next);
  return next;
}
void* _LinkSetPrior(void* element, void* prior) {
  if (element) L(element)->prior = L(prior);
  return prior;
}

long _Error(long handler) {
  static long word = 0;
  word = handler;
  return word;
}
int _ErrFatalExit() { return 101; }
int _ErrReferenceValidation(const void* pointer) { return pointer != nullptr; }
