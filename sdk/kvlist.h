// The SDK's small doubly linked list of untyped item pointers, kept in insertion
// order, with a comparison function that its owner supplies. The list owns its
// nodes, never its items: nothing here frees an item. A stored null item cannot be
// told apart from "none" in the results of element, find and next.
#pragma once

#include <cstdint>

// Compares a searched item (always the first argument) with a stored one; 0 means equal.
using ListCompare = int (*)(void* searched, void* stored);

struct node {
  node* next;
  node* previous;
  void* item;
};

class list {
public:
  explicit list(ListCompare compare = nullptr);
  ~list();
  list(const list&) = delete;
  list& operator=(const list&) = delete;

  int32_t number_of_elements() const { return count; }
  // The item at the 0-based position n; 0 when n is negative or not below the count.
  void* element(int32_t n) const;
  // Appends the item; returns the new count.
  int32_t add(void* item);
  // The stored item of the first node equal to item; 0 when none is (or no
  // comparison is set).
  void* find(void* item) const;
  // With 0 <= position < count removes the node at that position; with a negative
  // position or one above the count removes the first node equal to a non-null item.
  // Returns the count after the removal (unchanged when nothing was removed).
  int32_t unlink(void* item, int32_t position);
  // Replaces the comparison; returns 1.
  int comp_function(ListCompare compare);
  // Places the cursor on the first node equal to item, or on the first node when
  // item is null or no node is equal.
  void init_iter(void* item);
  // The item at the cursor, moving the cursor on; 0 at the end.
  void* next();

private:
  int _cmp(void* item, const node* n) const;
  static node* new_node(void* item);
  // Detaches the node and frees it; the count is left to the caller.
  void _unlink(node* n);
  node* first_equal(void* item) const;

  node* first;
  node* last;
  ListCompare compare;
  node* cursor;
  int32_t count;
};
