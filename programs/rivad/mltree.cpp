// ML_Tree: the ordered n-ary tree library.
#include "mltree.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Builds, walks, rearranges and releases trees whose nodes are linked by parent, first child, next
// and previous peer; the top level may itself be a chain of peers. newNode takes room from a
// shared pool, numbers and counts the node, and a maker links it in. A released node goes through
// ml_Tree_delete_node, which disposes of its data and gives the room back. Nodes of a tree share
// one id node, so detaching a part copies that record and merging points the incoming nodes at the
// receiver's, except in the quick forms, which leave id nodes alone.
int lastId = 0;
int liveCount = 0;
ML_TreePrintFn debugFn = nullptr, fatalFn = nullptr, internalFn = nullptr;

void debug(const std::string& text) {
  if (debugFn) debugFn(text.c_str());
}

// Exits even when an installed function returns, so callers need no recovery path.
[[noreturn]] void fatal(const std::string& text) {
  if (fatalFn) fatalFn(text.c_str());
  std::printf("*** FATAL:%s\n", text.c_str());
  std::exit(1);
}

// Unlike fatal, this comes back to the caller if the installed function returns; callers therefore
// leave their operation right after it.
void internal(const std::string& text) {
  if (internalFn) {
    internalFn(text.c_str());
    return;
  }
  std::printf("*** FATAL INTERNAL:%s\n", text.c_str());
  std::exit(1);
}

// Nodes come from blocks of many, and freed ones are used again: a large document's
// tree is walked many times, and nodes made one after another lie side by side.
// The pool lives as long as the process: nodes a run leaves behind stay reachable,
// as they would from the allocator.
ML_BlockPool<ML_Tree, 8192>& nodePool() {
  static auto* pool = new ML_BlockPool<ML_Tree, 8192>;
  return *pool;
}

}  // namespace

// Advice only: without huge pages the block is backed by small ones.
void ML_AdviseHugePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  // The start is rounded up and the end down, so only huge pages wholly inside the block are
  // named. A 6 MB block starting at 3 MB gives the range from 4 MB to 8 MB.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1),
                  to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHuge - 1);
  // A block holding no whole huge page gives from >= to, and the unsigned difference must not be
  // used then.
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

namespace {

ML_Tree* ml_Tree_alloc_node() {
  void* room = nodePool().take();
  if (!room) fatal("Memory allocation failure in ml_Tree_alloc_node()!");
  // The braces zero all fields. Room from the pool can hold the bytes of an earlier node, and the
  // makers set only the links they need.
  return room ? new (room) ML_Tree{} : nullptr;
}

ML_TreeIdNode* ml_Tree_alloc_id_node() {
  // Comes from calloc because the id node is released with std::free; the zero bytes stand for
  // tree id 0 and no functions.
  auto* id = static_cast<ML_TreeIdNode*>(std::calloc(1, sizeof(ML_TreeIdNode)));
  if (!id) fatal("Memory allocation failure in ml_Tree_alloc_id_node()!");
  return id;
}

// The copy starts with the same tree id and functions, but later settings on one tree no longer
// reach the other.
ML_TreeIdNode* copyIdNode(const ML_TreeIdNode* old) {
  ML_TreeIdNode* id = ml_Tree_alloc_id_node();
  *id = *old;
  return id;
}

// A new node placed by `by` (null: the first node of a new tree).
ML_Tree* newNode(ML_Tree* by, int type, void* data) {
  ML_Tree* n = ml_Tree_alloc_node();
  // Ids start at 1 and are not handed out again after a release, which leaves 0 free as the answer
  // for a null node.
  n->id = ++lastId;
  liveCount++;
  n->type = type;
  n->data = data;
  n->idNode = by ? by->idNode : ml_Tree_alloc_id_node();
  return n;
}

// Visits every node of the branch of n (n, its descendants, its later peers and
// theirs) in pre-order.
template <class F>
void forBranch(ML_Tree* n, F f) {
  // An explicit stack keeps a long peer chain or a deep tree from using up the call stack.
  std::vector<ML_Tree*> stack;
  if (n) stack.push_back(n);
  while (!stack.empty()) {
    ML_Tree* x = stack.back();
    stack.pop_back();
    f(x);
    // The peer is pushed before the child so that the child is popped first: for A with child B
    // and next peer C the order is A, B, C. The links are read after f has run, so f must neither
    // release nor relink the node.
    if (x->next) stack.push_back(x->next);
    if (x->child) stack.push_back(x->child);
  }
}

// Every node of the subtree of n (n and its descendants, not its peers).
template <class F>
void forSubtree(ML_Tree* n, F f) {
  f(n);
  if (n->child) forBranch(n->child, f);
}

// The release of one leaf: the node must have no child and no next peer.
bool ml_Tree_delete_node(ML_Tree* n) {
  if (n->child || n->next) {
    internal("Node " + std::to_string(n->id) + " not a leaf in ml_Tree_delete_node()!");
    return false;
  }
  // Only a first child is pointed to by its parent; any later one is reached through its previous
  // peer, so that is tested first.
  if (n->prev) n->prev->next = nullptr;
  else if (n->parent) n->parent->child = nullptr;
  liveCount--;
  // An installed delete function is called even for null data. Without one, the data must have
  // come from malloc or its kin.
  ML_TreeDeleteFn del = n->idNode ? n->idNode->deleteFn : nullptr;
  if (del) del(n->data, n->type);
  else if (n->data) std::free(n->data);
  nodePool().give(n);
  return true;
}

// Sets the parent of n and of all its later peers; gives the last of them, or null
// when n has no later peer.
ML_Tree* setParents(ML_Tree* n, ML_Tree* parent) {
  ML_Tree* last = nullptr;
  for (ML_Tree* x = n; x; x = x->next) {
    x->parent = parent;
    if (x != n) last = x;
  }
  return last;
}

// Gives every node of the branch the id node `to`, releasing the branch's own once.
void relabel(ML_Tree* tree, ML_TreeIdNode* to) {
  // One id node is taken to serve the whole branch, and no node outside it may still use that
  // record, since it is freed below. When the branch already carries `to`, as after a quick
  // extraction from the same tree, freeing it would destroy the record in use.
  ML_TreeIdNode* old = tree->idNode;
  forBranch(tree, [&](ML_Tree* x) { x->idNode = to; });
  if (old && old != to) std::free(old);
}

// Links the detached tree (its top-level chain) after `after` (null: ahead of the
// parent's first child) under parent.
ML_Tree* linkChain(ML_Tree* parent, ML_Tree* after, ML_Tree* tree) {
  // The chain's own end is found before linking. With children A, B and a tree X, Y placed after
  // A, the result is A, X, Y, B and Y is returned.
  ML_Tree* last = setParents(tree, parent);
  ML_Tree* tail = last ? last : tree;
  // Must be read before after->next or parent->child is overwritten, or the nodes behind the
  // insertion point would be lost.
  ML_Tree* following = after ? after->next : parent ? parent->child : nullptr;
  if (after) {
    after->next = tree;
    tree->prev = after;
  } else {
    tree->prev = nullptr;
    if (parent) parent->child = tree;
  }
  tail->next = following;
  if (following) following->prev = tail;
  return last;
}

}  // namespace

ML_Tree* ML_Tree_last_child(const ML_Tree* n) {
  if (!n || !n->child) return nullptr;
  ML_Tree* c = n->child;
  while (c->next) c = c->next;
  return c;
}

ML_Tree* ML_Tree_last_peer(const ML_Tree* n) {
  if (!n || !n->next) return nullptr;
  ML_Tree* p = n->next;
  while (p->next) p = p->next;
  return p;
}

ML_Tree* ML_Tree_next(const ML_Tree* n) {
  if (!n) return nullptr;
  if (n->child) return n->child;
  // The climb does not stop at the node a walk began with, so a caller wanting one subtree has to
  // end the walk itself.
  for (const ML_Tree* x = n; x; x = x->parent)
    if (x->next) return x->next;
  return nullptr;
}

ML_Tree* ML_Tree_next_deep(const ML_Tree* n) { return !n ? nullptr : n->child ? n->child : n->next; }
ML_Tree* ML_Tree_prev(const ML_Tree* n) { return !n ? nullptr : n->prev ? n->prev : n->parent; }

// Climbs first and then goes back along the top-level chain, since any of several top-level nodes
// may be the ancestor reached.
ML_Tree* ML_Tree_root(const ML_Tree* n) {
  if (!n) return nullptr;
  while (n->parent) n = n->parent;
  while (n->prev) n = n->prev;
  return const_cast<ML_Tree*>(n);
}

int ML_Tree_depth(const ML_Tree* n) {
  int d = 0;
  for (; n && n->parent; n = n->parent) d++;
  return d;
}

// Counts later peers of n and of its ancestors too. If R has children A and B, and A has one
// child, the count from A is 3.
int ML_Tree_count(const ML_Tree* n) {
  int c = 0;
  for (; n; n = ML_Tree_next(n)) c++;
  return c;
}

// Looks backwards from b, so the answer is 1 when a is b or an earlier peer of it, and 0 when a
// comes later.
int ML_Tree_is_peer(const ML_Tree* a, const ML_Tree* b) {
  if (!a || !b) return 0;
  for (const ML_Tree* x = b; x; x = x->prev)
    if (x == a) return 1;
  return 0;
}

// Checks b, its ancestors and the earlier peers of each, which amounts to asking whether b lies in
// the branch of a.
int ML_Tree_is_descendent_or_peer(const ML_Tree* a, const ML_Tree* b) {
  if (!a || !b) return 0;
  for (const ML_Tree* up = b; up; up = up->parent)
    for (const ML_Tree* x = up; x; x = x->prev)
      if (x == a) return 1;
  return 0;
}

void ML_Tree_specify_tree_id(ML_Tree* n, int id) { n->idNode->treeId = id; }
// Stored in the shared id node, so it takes effect for nodes already made as well as later ones.
void ML_Tree_specify_delete_function(ML_Tree* n, ML_TreeDeleteFn fn) { n->idNode->deleteFn = fn; }
ML_TreeDeleteFn ML_Tree_get_delete_function(const ML_Tree* n) { return n->idNode->deleteFn; }
void ML_Tree_specify_report_function(ML_Tree* n, ML_TreeReportFn fn) { n->idNode->reportFn = fn; }
ML_TreeReportFn ML_Tree_get_report_function(const ML_Tree* n) { return n->idNode->reportFn; }

void ML_Tree_specify_print_functions(ML_TreePrintFn debugPrinter, ML_TreePrintFn fatalError,
                                     ML_TreePrintFn internalError) {
  debugFn = debugPrinter;
  fatalFn = fatalError;
  internalFn = internalError;
}

// Appending walks the whole child chain to its end; ML_Tree_make_child_immediate avoids that walk
// by inserting in front.
ML_Tree* ML_Tree_make_child(ML_Tree* n, int type, void* data) {
  ML_Tree* c = newNode(n, type, data);
  if (!n) return c;
  c->parent = n;
  if (ML_Tree* last = ML_Tree_last_child(n)) {
    last->next = c;
    c->prev = last;
  } else {
    n->child = c;
  }
  return c;
}

ML_Tree* ML_Tree_make_child_immediate(ML_Tree* n, int type, void* data) {
  ML_Tree* c = newNode(n, type, data);
  if (!n) return c;
  c->parent = n;
  c->next = n->child;
  if (n->child) n->child->prev = c;
  n->child = c;
  return c;
}

ML_Tree* ML_Tree_make_peer(ML_Tree* n, int type, void* data) {
  ML_Tree* p = newNode(n, type, data);
  if (!n) return p;
  // The new peer goes to the end of the chain even when n stands in its middle.
  ML_Tree* last = n;
  while (last->next) last = last->next;
  last->next = p;
  p->prev = last;
  p->parent = n->parent;
  return p;
}

ML_Tree* ML_Tree_make_peer_immediate(ML_Tree* n, int type, void* data) {
  ML_Tree* p = newNode(n, type, data);
  if (!n) return p;
  p->parent = n->parent;
  p->prev = n;
  p->next = n->next;
  // The following node is relinked while n->next still points to it.
  if (n->next) n->next->prev = p;
  n->next = p;
  return p;
}

ML_Tree* ML_Tree_make_prev_peer_immediate(ML_Tree* n, int type, void* data) {
  ML_Tree* p = newNode(n, type, data);
  if (!n) return p;
  p->parent = n->parent;
  p->next = n;
  p->prev = n->prev;
  if (n->prev) n->prev->next = p;
  else if (n->parent) n->parent->child = p;
  n->prev = p;
  return p;
}

void ML_Tree_delete_branch(ML_Tree* n) {
  if (!n) return;
  bool wholeTree = !n->parent && !n->prev;
  // Saved now because n's room is back in the pool by the end. The id node itself must outlast
  // every node of the branch, as each release reads the delete function from it.
  ML_TreeIdNode* id = n->idNode;
  // The release order of the recursive definition: the branch of the first child
  // (all children), then the branch of the next peer, then the node; kept on an
  // explicit stack, since a document's top level may be a very long peer chain.
  struct Frame {
    ML_Tree* node;
    int stage;
  };
  std::vector<Frame> stack{{n, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    // Each frame looks for a successor twice. The first look finds the child if there is one; once
    // that branch is released the child link is null, so the second look finds the next peer. The
    // stage is raised before push_back, which may move the frames and leave f dangling.
    if (f.stage < 2) {
      f.stage++;
      if (ML_Tree* next = ML_Tree_next_deep(f.node)) stack.push_back({next, 0});
      continue;
    }
    ML_Tree* node = f.node;
    stack.pop_back();
    if (!ml_Tree_delete_node(node)) return;
  }
  if (wholeTree) std::free(id);
}

void ML_Tree_delete(ML_Tree* n) {
  if (!n) return;
  // With no later peer the branch is exactly this subtree, and the branch release also frees the
  // id node when nothing else is left.
  if (!n->next) {
    ML_Tree_delete_branch(n);
    return;
  }
  // Releasing the first child last clears n->child, which the leaf check in ml_Tree_delete_node
  // relies on.
  if (n->child) ML_Tree_delete_branch(n->child);
  ML_Tree* next = n->next;
  if (n->prev) {
    n->prev->next = next;
    next->prev = n->prev;
  } else {
    next->prev = nullptr;
    if (n->parent) n->parent->child = next;
  }
  // Without cleared links the node would fail the leaf check, or its release would cut the
  // neighbours just joined. The id node stays, as the remaining peers use it.
  n->next = n->prev = nullptr;
  n->parent = nullptr;
  ml_Tree_delete_node(n);
}

ML_Tree* ML_Tree_delete_simple_node(ML_Tree* n) {
  if (!n) return nullptr;
  if (n->child && n->next) {
    internal("Node " + std::to_string(n->id) + ": 2 successors in ML_Tree_delete_simple_node()!");
    return nullptr;
  }
  ML_Tree* result = n->next ? n->next : n->child;
  if (n->child) {
    ML_Tree* c = n->child;
    ML_Tree* newParent = n->prev ? n->prev->parent : n->parent;
    if (n->prev) {
      n->prev->next = c;
      c->prev = n->prev;
    } else {
      c->prev = nullptr;
      if (n->parent) n->parent->child = c;
    }
    // The children move up one level into n's place: a chain A, n with children X, Y under n
    // becomes A, X, Y. This is why n may not have a next peer as well.
    setParents(c, newParent);
  } else if (n->next) {
    ML_Tree* p = n->next;
    p->prev = n->prev;
    if (n->prev) n->prev->next = p;
    else if (n->parent) n->parent->child = p;
  } else if (n->prev) {
    n->prev->next = nullptr;
  } else if (n->parent) {
    n->parent->child = nullptr;
  }
  // The neighbours are already joined; links left in place would make ml_Tree_delete_node cut them
  // again.
  n->child = n->next = n->prev = n->parent = nullptr;
  ml_Tree_delete_node(n);
  return result;
}

// Only the pointer leading to n is cleared. The node keeps its own prev and parent, its data and
// its place in the live count.
ML_Tree* ML_Tree_delete_leaf_node(ML_Tree* n) {
  if (!n) return nullptr;
  if (n->child || n->next) {
    internal("Non-leaf in ML_Tree_delete_leaf_node()!");
    return nullptr;
  }
  if (n->prev) {
    n->prev->next = nullptr;
    return n->prev;
  }
  if (n->parent) {
    n->parent->child = nullptr;
    return n->parent;
  }
  return nullptr;
}

ML_Tree* ML_Tree_extract(ML_Tree* n) {
  if (!n) return nullptr;
  ML_Tree *parent = n->parent, *next = n->next, *prev = n->prev;
  if (prev) prev->next = next;
  else if (parent) parent->child = next;
  if (next) next->prev = prev;
  n->parent = n->next = n->prev = nullptr;
  ML_TreeIdNode* old = n->idNode;
  ML_TreeIdNode* fresh = copyIdNode(old);
  forSubtree(n, [&](ML_Tree* x) { x->idNode = fresh; });
  // Any surviving neighbour will do, since ML_Tree_root finds the first top-level node from it.
  // With none, the old id node has no users left and is freed.
  ML_Tree* rest = parent ? parent : next ? next : prev;
  if (!rest) {
    std::free(old);
    return nullptr;
  }
  return ML_Tree_root(rest);
}

namespace {
ML_Tree* extractBranch(ML_Tree* n, bool quick) {
  if (!n) return nullptr;
  ML_Tree *parent = n->parent, *prev = n->prev;
  if (parent && parent->child == n) parent->child = nullptr;
  setParents(n, nullptr);
  if (prev) prev->next = nullptr;
  n->prev = nullptr;
  // Later peers leave together with n, so only a parent or an earlier peer can remain.
  ML_Tree* rest = parent ? parent : prev;
  // Skips the walk over the branch, so both trees go on sharing one id node and a setting made
  // through either reaches both.
  if (quick) return rest ? ML_Tree_root(rest) : nullptr;
  ML_TreeIdNode* old = n->idNode;
  ML_TreeIdNode* fresh = copyIdNode(old);
  forBranch(n, [&](ML_Tree* x) { x->idNode = fresh; });
  if (!rest) {
    std::free(old);
    return nullptr;
  }
  return ML_Tree_root(rest);
}
}  // namespace

ML_Tree* ML_Tree_extract_branch(ML_Tree* n) { return extractBranch(n, false); }
ML_Tree* ML_Tree_extract_branch_quick(ML_Tree* n) { return extractBranch(n, true); }

namespace {
// A merge: the tree linked after `after` (null: ahead of the first child) under
// parent, re-labelled with the id node of `by` unless quick.
ML_Tree* merge(ML_Tree* by, ML_Tree* parent, ML_Tree* after, ML_Tree* tree, bool quick) {
  // Relabelling comes before linking: its walk follows next pointers and would otherwise run on
  // into the peers behind the insertion point.
  if (!quick) relabel(tree, by->idNode);
  return linkChain(parent, after, tree);
}
ML_Tree* chainEnd(ML_Tree* node) {
  ML_Tree* last = ML_Tree_last_peer(node);
  return last ? last : node;
}
}  // namespace

ML_Tree* ML_Tree_merge_child(ML_Tree* parent, ML_Tree* tree) {
  // For a childless parent the last child is null, which linkChain takes as the front, so the tree
  // becomes the first children.
  return parent && tree ? merge(parent, parent, ML_Tree_last_child(parent), tree, false) : nullptr;
}
ML_Tree* ML_Tree_merge_child_quick(ML_Tree* parent, ML_Tree* tree) {
  return parent && tree ? merge(parent, parent, ML_Tree_last_child(parent), tree, true) : nullptr;
}
void ML_Tree_merge_child_immediate(ML_Tree* parent, ML_Tree* tree) {
  if (parent && tree) merge(parent, parent, nullptr, tree, false);
}
ML_Tree* ML_Tree_merge_peer(ML_Tree* node, ML_Tree* tree) {
  return node && tree ? merge(node, node->parent, chainEnd(node), tree, false) : nullptr;
}
ML_Tree* ML_Tree_merge_peer_quick(ML_Tree* node, ML_Tree* tree) {
  return node && tree ? merge(node, node->parent, chainEnd(node), tree, true) : nullptr;
}
void ML_Tree_merge_peer_immediate(ML_Tree* node, ML_Tree* tree) {
  if (node && tree) merge(node, node->parent, node, tree, false);
}

void ML_Tree_report_node(const ML_Tree* n) {
  if (!n) return;
  std::string indent(static_cast<size_t>(ML_Tree_depth(n)) * 2, ' ');
  std::string line = indent;
  // The root test comes first, so a tree of a single node is shown as a root and not as a leaf.
  if (!n->parent && !n->prev) line += "ROOT node ";
  else if (!n->child && !n->next) line += "Leaf node ";
  else line += "Node ";
  line += std::to_string(n->id) + "    ";
  if (n->child) line += "child: " + std::to_string(n->child->id) + "  ";
  if (n->next) line += "peer: " + std::to_string(n->next->id) + "  ";
  if (n->prev) line += "prev peer: " + std::to_string(n->prev->id) + "  ";
  if (n->parent) line += "parent: " + std::to_string(n->parent->id);
  debug(line);
  if (n->idNode && n->idNode->reportFn) n->idNode->reportFn(n->data, n->type, indent.c_str());
  else if (n->data) debug(indent + "type " + std::to_string(n->type) + ", data ->" + static_cast<const char*>(n->data) + "<-");
}

void ML_Tree_report(const ML_Tree* n) {
  if (!debugFn) return;
  debug("\nNumber of nodes at or below passed node: " + std::to_string(ML_Tree_count(n)));
  debug("Total number of nodes in all trees: " + std::to_string(liveCount));
  debug("ID of most recent node: " + std::to_string(lastId) + "\n");
  if (!n) return;
  const ML_TreeIdNode* id = n->idNode;
  debug("(Tree ID " + std::to_string(id->treeId) + "; " + (id->deleteFn ? "has delete fcn; " : "no delete fcn; ") +
        (id->reportFn ? "has report fcn.)" : "no report fcn)"));
  ML_Tree_report_node(n);
  int depth = ML_Tree_depth(n);
  for (const ML_Tree* x = ML_Tree_next(n); x; x = ML_Tree_next(x)) {
    int d = ML_Tree_depth(x);
    std::string indent(static_cast<size_t>(d) * 2, ' ');
    // ML_Tree_next climbs out of the subtree, so depth marks the end: from a node at depth 2, a
    // successor at depth 1 belongs to an ancestor's chain.
    if (d < depth) {
      debug(indent + "[Parents above]");
      return;
    }
    // Peers of a top-level node are reported in full, because only a node with a parent stops
    // here.
    if (n->parent && d == depth) {
      debug(indent + "[Node has peers]");
      return;
    }
    ML_Tree_report_node(x);
  }
}

// Changes only when nodes are made or released; extracting and merging leave it as it is.
int ML_Tree_live_count() { return liveCount; }
int ML_Tree_last_id() { return lastId; }
