// The item list: positions, appends after removals, removal by position and by
// item, finding and iterating with the owner's comparison, and the ends of the
// chain staying right whichever node goes.
#include "kvlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items are ints compared by value, so that distinct items can be equal.
int CompareInts(void* searched, void* stored) { return *static_cast<int*>(searched) != *static_cast<int*>(stored); }

std::vector<int*> Iterate(list& l, void* from) {
  std::vector<int*> items;
  l.init_iter(from);
  while (void* item = l.next()) items.push_back(static_cast<int*>(item));
  return items;
}

struct Items {
  int v[5] = {10, 20, 30, 20, 50};
  void AddAll(list& l) {
    for (int& x : v) l.add(&x);
  }
};

TEST(List, ElementByPosition) {
  list l(CompareInts);
  int only = 7;
  EXPECT_EQ(l.element(0), nullptr);
  EXPECT_EQ(l.add(&only), 1);
  struct Case {
    int32_t n;
    void* expected;
  } cases[] = {{0, &only}, {1, nullptr}, {-1, nullptr}, {2, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(l.element(c.n), c.expected) << c.n;
}

TEST(List, UnlinkByPosition) {
  struct Case {
    int32_t position;
    std::vector<int> left;
  } cases[] = {
      {0, {20, 30, 20, 50}},
      {2, {10, 20, 20, 50}},
      {4, {10, 20, 30, 20}},
      {5, {10, 20, 30, 20, 50}},  // the count itself: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Items items;
    list l(CompareInts);
    items.AddAll(l);
    EXPECT_EQ(l.unlink(nullptr, c.position), int32_t(c.left.size()));
    // An append after the removal must land after the new last node.
    int appended = 99;
    l.add(&appended);
    std::vector<int> seen;
    for (int* p : Iterate(l, nullptr)) seen.push_back(*p);
    std::vector<int> expected = c.left;
    expected.push_back(99);
    EXPECT_EQ(seen, expected);
  }
}

TEST(List, UnlinkByItemRemovesOnlyTheFirstEqual) {
  Items items;
  list l(CompareInts);
  items.AddAll(l);
  int twenty = 20, missing = 99;
  EXPECT_EQ(l.unlink(nullptr, -1), 5);
  EXPECT_EQ(l.unlink(&missing, -1), 5);
  EXPECT_EQ(l.unlink(&twenty, 6), 4);  // above the count: by item
  EXPECT_EQ(l.find(&twenty), &items.v[3]);
  EXPECT_EQ(l.unlink(&twenty, -1), 3);
  EXPECT_EQ(l.find(&twenty), nullptr);
  EXPECT_EQ(Iterate(l, nullptr), (std::vector<int*>{&items.v[0], &items.v[2], &items.v[4]}));
}

TEST(List, EmptiedListTakesNewItems) {
  list l(CompareInts);
  int a = 1, b = 2, c = 3;
  l.add(&a);
  EXPECT_EQ(l.unlink(&a, -1), 0);
  EXPECT_EQ(l.element(0), nullptr);
  EXPECT_EQ(l.add(&b), 1);
  EXPECT_EQ(l.add(&c), 2);
  EXPECT_EQ(l.number_of_elements(), 2);
  EXPECT_EQ(Iterate(l, nullptr), (std::vector<int*>{&b, &c}));
  // The last node goes: the one before it becomes the end.
  EXPECT_EQ(l.unlink(nullptr, 1), 1);
  l.add(&a);
  EXPECT_EQ(Iterate(l, nullptr), (std::vector<int*>{&b, &a}));
}

TEST(List, IterationStartsAtTheEqualNodeOrTheFirst) {
  Items items;
  list l(CompareInts);
  items.AddAll(l);
  int thirty = 30, missing = 99;
  EXPECT_EQ(Iterate(l, &thirty), (std::vector<int*>{&items.v[2], &items.v[3], &items.v[4]}));
  EXPECT_EQ(Iterate(l, &missing).size(), 5u);
  EXPECT_EQ(Iterate(l, nullptr).front(), &items.v[0]);
  EXPECT_EQ(l.next(), nullptr);
}

// A removal under the cursor ends the iteration rather than leaving the cursor on
// a freed node.
TEST(List, RemovingTheNodeUnderTheCursorEndsTheIteration) {
  Items items;
  list l(CompareInts);
  items.AddAll(l);
  l.init_iter(nullptr);
  l.next();  // the cursor now rests on the second node
  l.unlink(nullptr, 1);
  EXPECT_EQ(l.next(), nullptr);
}

TEST(List, ComparisonIsTheOwners) {
  list l;
  int a = 1, same = 1;
  l.add(&a);
  EXPECT_EQ(l.find(&same), nullptr);  // no comparison set: nothing is equal
  EXPECT_EQ(l.comp_function(CompareInts), 1);
  EXPECT_EQ(l.find(&same), &a);
  // A stored null item reads like "none".
  l.add(nullptr);
  EXPECT_EQ(l.element(1), nullptr);
  EXPECT_EQ(l.number_of_elements(), 2);
}

}  // namespace
