// ML_Tree: ids, navigation, counts, releases (each node and each id node once),
// extraction, merges and reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mltree.h"

namespace {

std::vector<int> released;
void recordRelease(void* data, int type) {
  released.push_back(type);
  std::free(data);
}

std::vector<std::string> lines;
void collect(const char* text) { lines.push_back(text); }

// root(1) with children a(2) b(3) c(4); b has child d(5); e(6) follows root.
struct Sample {
  ML_Tree *root, *a, *b, *c, *d, *e;
  Sample() {
    root = ML_Tree_make_child(nullptr, 1, nullptr);
    ML_Tree_specify_delete_function(root, recordRelease);
    a = ML_Tree_make_child(root, 2, nullptr);
    b = ML_Tree_make_child(root, 3, nullptr);
    c = ML_Tree_make_child(root, 4, nullptr);
    d = ML_Tree_make_child(b, 5, nullptr);
    e = ML_Tree_make_peer(root, 6, nullptr);
  }
};

TEST(MLTree, FirstNodeOfAProcessHasIdOneAndIdsKeepRising) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ML_Tree* first = ML_Tree_make_peer(nullptr, 0, nullptr);
        int firstId = ML_Tree_id(first);
        ML_Tree* second = ML_Tree_make_peer(nullptr, 0, nullptr);
        ML_Tree_delete_branch(first);
        ML_Tree* third = ML_Tree_make_peer(second, 0, nullptr);
        std::exit(firstId == 1 && ML_Tree_id(second) == 2 && ML_Tree_id(third) == 3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MLTree, NavigationAndCounts) {
  Sample s;
  EXPECT_EQ(ML_Tree_last_peer(s.e), nullptr);
  EXPECT_EQ(ML_Tree_last_child(s.a), nullptr);
  EXPECT_EQ(ML_Tree_last_child(s.root), s.c);
  EXPECT_EQ(ML_Tree_last_peer(s.a), s.c);
  EXPECT_EQ(ML_Tree_next(s.d), s.c);
  EXPECT_EQ(ML_Tree_next(s.c), s.e);
  EXPECT_EQ(ML_Tree_next_deep(s.c), nullptr);
  EXPECT_EQ(ML_Tree_prev(s.a), s.root);
  EXPECT_EQ(ML_Tree_root(s.d), s.root);
  EXPECT_EQ(ML_Tree_depth(s.d), 2);
  EXPECT_EQ(ML_Tree_count(nullptr), 0);
  EXPECT_EQ(ML_Tree_count(s.e), 1);
  EXPECT_EQ(ML_Tree_count(s.root), 6);
  // From a middle child the count goes on past its parent's subtree.
  EXPECT_EQ(ML_Tree_count(s.b), 4);
  EXPECT_TRUE(ML_Tree_is_peer(s.a, s.c));
  EXPECT_FALSE(ML_Tree_is_peer(s.c, s.a));
  EXPECT_TRUE(ML_Tree_is_descendent_or_peer(s.a, s.d));
  EXPECT_FALSE(ML_Tree_is_descendent_or_peer(s.d, s.a));
  ML_Tree_delete_branch(s.root);
}

TEST(MLTree, ReleasesChildrenFirstAndLaterPeersBeforeEarlierOnes) {
  Sample s;
  released.clear();
  int live = ML_Tree_live_count();
  ML_Tree_delete_branch(s.root);
  // The branch of the first child goes first (d before its parent b, the later
  // peer c before b, b before a), then the top-level peer e, then the root.
  EXPECT_EQ(released, (std::vector<int>{5, 4, 3, 2, 6, 1}));
  EXPECT_EQ(ML_Tree_live_count(), live - 6);
}

TEST(MLTree, ALongPeerChainIsReleasedWhole) {
  int live = ML_Tree_live_count();
  ML_Tree* first = ML_Tree_make_peer(nullptr, 0, nullptr);
  ML_Tree* last = first;
  for (int i = 0; i < 200000; i++) last = ML_Tree_make_peer(last, 0, nullptr);
  EXPECT_EQ(ML_Tree_count(first), 200001);
  ML_Tree_delete_branch(first);
  EXPECT_EQ(ML_Tree_live_count(), live);
}

TEST(MLTree, DeletesKeepTheRestInPlace) {
  Sample s;
  ML_Tree_delete(s.c);  // the last child of several
  EXPECT_EQ(ML_Tree_last_child(s.root), s.b);
  ML_Tree_delete(s.a);  // a first child with a peer: the parent's child link moves
  EXPECT_EQ(ML_Tree_child(s.root), s.b);
  EXPECT_EQ(ML_Tree_prev_peer(s.b), nullptr);
  // b has one successor, its child d, which takes b's place.
  EXPECT_EQ(ML_Tree_delete_simple_node(s.b), s.d);
  EXPECT_EQ(ML_Tree_child(s.root), s.d);
  EXPECT_EQ(ML_Tree_parent(s.d), s.root);
  EXPECT_EQ(ML_Tree_delete_leaf_node(s.d), s.root);
  EXPECT_EQ(ML_Tree_child(s.root), nullptr);
  ML_Tree_delete_branch(s.d);
  ML_Tree_delete_branch(s.root);
}

TEST(MLTree, MisusedReleasesReportAndKeepTheNode) {
  Sample s;
  std::vector<std::string> got;
  static std::vector<std::string>* sink;
  sink = &got;
  ML_Tree_specify_print_functions(nullptr, nullptr, [](const char* t) { sink->push_back(t); });
  EXPECT_EQ(ML_Tree_delete_simple_node(s.root), nullptr);  // a child and a next peer
  EXPECT_EQ(ML_Tree_delete_leaf_node(s.b), nullptr);
  ML_Tree_specify_print_functions(nullptr, nullptr, nullptr);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "Node " + std::to_string(ML_Tree_id(s.root)) + ": 2 successors in ML_Tree_delete_simple_node()!");
  EXPECT_EQ(got[1], "Non-leaf in ML_Tree_delete_leaf_node()!");
  EXPECT_EQ(ML_Tree_child(s.b), s.d);
  ML_Tree_delete_branch(s.root);
}

TEST(MLTree, ExtractAndMergeMoveSubtreesBetweenTrees) {
  Sample s;
  // b with d leaves; what remains is reached from b's former parent.
  EXPECT_EQ(ML_Tree_extract(s.b), s.root);
  EXPECT_EQ(ML_Tree_peer(s.a), s.c);
  EXPECT_NE(s.b->idNode, s.root->idNode);
  EXPECT_EQ(s.b->idNode->deleteFn, recordRelease);
  // A single top-level node merged gives null; a chain of three gives the third.
  EXPECT_EQ(ML_Tree_merge_child(s.c, s.b), nullptr);
  EXPECT_EQ(ML_Tree_parent(s.b), s.c);
  EXPECT_EQ(s.d->idNode, s.root->idNode);
  ML_Tree* x = ML_Tree_make_peer(nullptr, 7, nullptr);
  ML_Tree* y = ML_Tree_make_peer(x, 8, nullptr);
  ML_Tree* z = ML_Tree_make_peer(x, 9, nullptr);
  EXPECT_EQ(ML_Tree_merge_child(s.a, x), z);
  EXPECT_EQ(ML_Tree_parent(y), s.a);
  // The branch of a (a, c and what they hold) comes off; nothing of it stays.
  EXPECT_EQ(ML_Tree_extract_branch(s.a), s.root);
  EXPECT_EQ(ML_Tree_child(s.root), nullptr);
  ML_Tree_merge_peer_immediate(s.root, s.a);
  EXPECT_EQ(ML_Tree_peer(s.root), s.a);
  EXPECT_EQ(ML_Tree_peer(ML_Tree_peer(s.a)), s.e);
  EXPECT_EQ(ML_Tree_count(s.root), 9);
  ML_Tree_delete_branch(s.root);
}

TEST(MLTree, ReportOfAChildStopsAtItsFirstLaterPeer) {
  Sample s;
  lines.clear();
  ML_Tree_specify_print_functions(collect, nullptr, nullptr);
  ML_Tree_report(s.b);
  ML_Tree_specify_print_functions(nullptr, nullptr, nullptr);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], "(Tree ID 0; has delete fcn; no report fcn)");
  EXPECT_EQ(lines[4], "  Node " + std::to_string(ML_Tree_id(s.b)) + "    child: " + std::to_string(ML_Tree_id(s.d)) +
                          "  peer: " + std::to_string(ML_Tree_id(s.c)) + "  prev peer: " +
                          std::to_string(ML_Tree_id(s.a)) + "  parent: " + std::to_string(ML_Tree_id(s.root)));
  EXPECT_EQ(lines.back(), "  [Node has peers]");
  ML_Tree_delete_branch(s.root);
}

}  // namespace
