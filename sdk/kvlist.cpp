// The SDK's doubly linked list of item pointers. Every walk over the nodes is
// bounded both by the count and by the end of the chain, so a count that disagrees
// with the chain can never send a walk past the last node.
#include "kvlist.h"

list::list(ListCompare compare) : first(nullptr), last(nullptr), compare(compare), cursor(nullptr), count(0) {}

list::~list() {
  node* n = first;
  for (int32_t i = 0; i < count && n; ++i) {
    node* following = n->next;
    delete n;
    n = following;
  }
}

void* list::element(int32_t n) const {
  if (n < 0 || n >= count) return nullptr;
  const node* at = first;
  for (int32_t i = 0; i < n && at; ++i) at = at->next;
  return at ? at->item : nullptr;
}

int32_t list::add(void* item) {
  node* n = new_node(item);
  if (!first) {
    first = last = n;
  } else {
    last->next = n;
    n->previous = last;
    last = n;
  }
  return ++count;
}

void* list::find(void* item) const {
  const node* n = first_equal(item);
  return n ? n->item : nullptr;
}

int32_t list::unlink(void* item, int32_t position) {
  node* victim = nullptr;
  if (position >= 0 && position <= count) {
    victim = first;
    for (int32_t i = 0; i < position && victim; ++i) victim = victim->next;
  } else if (item) {
    victim = first_equal(item);
  }
  if (victim) {
    _unlink(victim);
    --count;
  }
  return count;
}

int list::comp_function(ListCompare c) {
  compare = c;
  return 1;
}

void list::init_iter(void* item) {
  node* n = item ? first_equal(item) : nullptr;
  cursor = n ? n : first;
}

void* list::next() {
  if (!cursor) return nullptr;
  void* item = cursor->item;
  cursor = cursor->next;
  return item;
}

int list::_cmp(void* item, const node* n) const { return compare(item, n->item); }

node* list::new_node(void* item) { return new node{nullptr, nullptr, item}; }

node* list::first_equal(void* item) const {
  if (!compare) return nullptr;
  node* n = first;
  for (int32_t i = 0; i < count && n; ++i, n = n->next)
    if (_cmp(item, n) == 0) return n;
  return nullptr;
}

// Both ends are kept right when the only node goes (first and last become null),
// and a cursor resting on the removed node ends the iteration instead of being
// left on freed memory.
void list::_unlink(node* n) {
  if (n->previous) n->previous->next = n->next;
  else first = n->next;
  if (n->next) n->next->previous = n->previous;
  else last = n->previous;
  if (cursor == n) cursor = nullptr;
  n->item = nullptr;
  delete n;
}
