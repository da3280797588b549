// The kit's one container: an intrusive doubly linked list with a cursor. Every
// element begins with a VdLink header; the rest belongs to its user. Elements are
// allocated by the users with malloc and freed by _LListPurge and _LListDestroy.
#pragma once

struct VdLink {
  int id;          // chosen by the user to tell element kinds apart
  VdLink* prior;
  VdLink* next;
};

struct VdLList {
  int id;          // 2 for a live head, -2 after _LListDestroy
  int count;
  int currentIndex;  // 1-based position of the cursor; 0 when not known
  VdLink* first;
  VdLink* last;
  VdLink* current;
};

inline constexpr int kVdListLive = 2;
inline constexpr int kVdListInvalid = 111;

// Elements are passed as void* so that a user's structure (beginning with a
// VdLink) needs no cast.
int _LListValidate(VdLList* list);
VdLList* _LList();
int _LListIsMember(VdLList* list, void* element);
int _LListGetCount(VdLList* list);
int _LListGetCurrentIndex(VdLList* list);
int _LListSetCurrentIndex(VdLList* list, int index);
int _LListInsertBegin(VdLList* list, void* element);
int _LListInsertEnd(VdLList* list, void* element);
int _LListInsertBefore(VdLList* list, void* element, void* member);
int _LListInsertAfter(VdLList* list, void* element, void* member);
// place (list element, its successor or null, new element): 0 inserts after the
// list element, -1 before it, anything else walks on; no placement appends.
int _LListInsert(VdLList* list, void* element, int (*place)(void*, void*, void*));
// Ascending by compare; quadratic and allocation-free.
int _LListSort(VdLList* list, int (*compare)(void*, void*));
int _LListRemoveLink(VdLList* list, void* element);
int _LListPurge(VdLList* list);
void* _LListGetFirst(VdLList* list);
void* _LListGetLast(VdLList* list);
void* _LListGetNext(VdLList* list);
void* _LListGetPrior(VdLList* list);
void* _LListGetCurrent(VdLList* list);
void* _LListGetSpecific(VdLList* list, int n);
void* _LListGetFollowing(VdLList* list, void* member);
void* _LListGetPreceeding(VdLList* list, void* member);
VdLList* _LListDestroy(VdLList* list);
int _LinkHasID(void* element, int id);
int _LinkSetID(void* element, int id);
void* _LinkSetNext(void* element, void* next);
void* _LinkSetPrior(void* element, void* prior);
long _Error(long handler);
int _ErrFatalExit();
int _ErrReferenceValidation(const void* pointer);
