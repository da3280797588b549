// ML_Tree: ordered n-ary trees whose nodes carry a caller-chosen integer type and
// an owned data pointer. Every node of one tree shares an id node holding the
// tree's id and its delete and report functions. tokv keeps its revision-2.1
// document tree, rulers and tab lists in it; dochtml its HTML tag tree.
//
// The library is single-threaded: its id counter, live count and message
// functions are process-wide.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

// Asks that the whole huge pages inside a range of memory be backed by huge pages.
void ML_AdviseHugePages(void* block, size_t bytes);

// Storage for many objects of one type, carved from blocks of Block slots and then
// of twice as many each time up to a few megabytes, with released ones used again;
// a block goes back only when the process ends. take() gives raw room (null when
// out of memory), give() takes back room whose object has ended. Blocks of whole
// huge pages are asked to be backed by them: a large document's records fill
// hundreds of megabytes, and faulting them in page by page costs more than making
// them.
template <class T, size_t Block = 1024>
class ML_BlockPool {
 public:
  void* take() {
    if (Slot* s = freed_) {
      freed_ = s->next;
      return s;
    }
    if (used_ == capacity_ && !grow()) return nullptr;
    return blocks_.back() + used_++;
  }
  void give(void* p) {
    auto* s = static_cast<Slot*>(p);
    s->next = freed_;
    freed_ = s;
  }

 private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  static constexpr size_t kHuge = size_t(2) << 20, kMostBytes = 2 * kHuge;

  bool grow() {
    size_t n = blocks_.empty() ? Block : capacity_ * 2;
    if (n * sizeof(Slot) > kMostBytes) n = std::max<size_t>(kMostBytes / sizeof(Slot), capacity_);
    size_t bytes = n * sizeof(Slot);
    void* block = nullptr;
    if (bytes >= kHuge) {
      bytes = (bytes + kHuge - 1) / kHuge * kHuge;
      n = bytes / sizeof(Slot);
      block = std::aligned_alloc(kHuge, bytes);
      if (block) ML_AdviseHugePages(block, bytes);
    } else {
      block = std::malloc(bytes);
    }
    if (!block) return false;
    blocks_.push_back(static_cast<Slot*>(block));
    capacity_ = n;
    used_ = 0;
    return true;
  }

  std::vector<Slot*> blocks_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  Slot* freed_ = nullptr;
};

// Called as delete(data, type) when a node of the tree is released; without one the
// data, when not null, goes to free().
using ML_TreeDeleteFn = void (*)(void* data, int type);
// Called as report(data, type, indent) by ML_Tree_report_node.
using ML_TreeReportFn = void (*)(void* data, int type, const char* indent);
// The library's message outputs: debug lines, fatal errors, internal errors. An
// installed fatal or internal-error function does not return.
using ML_TreePrintFn = void (*)(const char* text);

struct ML_TreeIdNode {
  int treeId = 0;
  ML_TreeDeleteFn deleteFn = nullptr;
  ML_TreeReportFn reportFn = nullptr;
};

// The two integers side by side, so that a node takes seven words, not eight.
struct ML_Tree {
  int id;
  int type;
  ML_Tree* parent;
  ML_Tree* child;
  ML_Tree* next;
  ML_Tree* prev;
  ML_TreeIdNode* idNode;
  void* data;
};

// Queries and setters; each yields 0 or null for a null node. Inline: the walks
// over a whole document ask them of every node.
inline int ML_Tree_id(const ML_Tree* n) { return n ? n->id : 0; }
inline ML_Tree* ML_Tree_child(const ML_Tree* n) { return n ? n->child : nullptr; }
inline ML_Tree* ML_Tree_parent(const ML_Tree* n) { return n ? n->parent : nullptr; }
inline ML_Tree* ML_Tree_peer(const ML_Tree* n) { return n ? n->next : nullptr; }
inline ML_Tree* ML_Tree_prev_peer(const ML_Tree* n) { return n ? n->prev : nullptr; }
inline int ML_Tree_type(const ML_Tree* n) { return n ? n->type : 0; }
inline void ML_Tree_set_type(ML_Tree* n, int type) {
  if (n) n->type = type;
}
inline void* ML_Tree_data(const ML_Tree* n) { return n ? n->data : nullptr; }
inline void ML_Tree_set_data(ML_Tree* n, void* data) {
  if (n) n->data = data;
}
ML_Tree* ML_Tree_last_child(const ML_Tree* n);
// The last node of the peer chain after n; null when n has no next peer.
ML_Tree* ML_Tree_last_peer(const ML_Tree* n);
// Pre-order successor: first child, else the next peer of n or its nearest
// ancestor that has one.
ML_Tree* ML_Tree_next(const ML_Tree* n);
// First child, else next peer; never climbs.
ML_Tree* ML_Tree_next_deep(const ML_Tree* n);
// Previous peer, else parent.
ML_Tree* ML_Tree_prev(const ML_Tree* n);
ML_Tree* ML_Tree_root(const ML_Tree* n);
int ML_Tree_depth(const ML_Tree* n);
// The nodes ML_Tree_next visits from n on, n included.
int ML_Tree_count(const ML_Tree* n);
int ML_Tree_is_peer(const ML_Tree* a, const ML_Tree* b);
int ML_Tree_is_descendent_or_peer(const ML_Tree* a, const ML_Tree* b);

// The tree record of n's tree (n must not be null).
void ML_Tree_specify_tree_id(ML_Tree* n, int id);
void ML_Tree_specify_delete_function(ML_Tree* n, ML_TreeDeleteFn fn);
ML_TreeDeleteFn ML_Tree_get_delete_function(const ML_Tree* n);
void ML_Tree_specify_report_function(ML_Tree* n, ML_TreeReportFn fn);
ML_TreeReportFn ML_Tree_get_report_function(const ML_Tree* n);
// Null restores the default of each.
void ML_Tree_specify_print_functions(ML_TreePrintFn debug, ML_TreePrintFn fatal, ML_TreePrintFn internal);

// Makers: a null node makes a new tree whose first node is the new one.
ML_Tree* ML_Tree_make_child(ML_Tree* n, int type, void* data);
ML_Tree* ML_Tree_make_child_immediate(ML_Tree* n, int type, void* data);
ML_Tree* ML_Tree_make_peer(ML_Tree* n, int type, void* data);
ML_Tree* ML_Tree_make_peer_immediate(ML_Tree* n, int type, void* data);
ML_Tree* ML_Tree_make_prev_peer_immediate(ML_Tree* n, int type, void* data);

// Releases: the node with its descendants (not its peers); the branch (the node,
// its descendants, its later peers and theirs); a node with at most one successor
// (giving that successor); and the unlinking of a leaf (giving the node that
// pointed to it, the leaf itself not released).
void ML_Tree_delete(ML_Tree* n);
void ML_Tree_delete_branch(ML_Tree* n);
ML_Tree* ML_Tree_delete_simple_node(ML_Tree* n);
ML_Tree* ML_Tree_delete_leaf_node(ML_Tree* n);

// Detaching: each gives the first top-level node of what remains, or null.
ML_Tree* ML_Tree_extract(ML_Tree* n);
ML_Tree* ML_Tree_extract_branch(ML_Tree* n);
ML_Tree* ML_Tree_extract_branch_quick(ML_Tree* n);

// Merging a detached tree (a top-level node, its later peers and their
// descendants): each gives the last appended top-level node, or null when the tree
// had one top-level node. The quick forms keep every node's id node.
ML_Tree* ML_Tree_merge_child(ML_Tree* parent, ML_Tree* tree);
ML_Tree* ML_Tree_merge_child_quick(ML_Tree* parent, ML_Tree* tree);
void ML_Tree_merge_child_immediate(ML_Tree* parent, ML_Tree* tree);
ML_Tree* ML_Tree_merge_peer(ML_Tree* node, ML_Tree* tree);
ML_Tree* ML_Tree_merge_peer_quick(ML_Tree* node, ML_Tree* tree);
void ML_Tree_merge_peer_immediate(ML_Tree* node, ML_Tree* tree);

// Report lines go to the debug printer; without one nothing is printed.
void ML_Tree_report_node(const ML_Tree* n);
void ML_Tree_report(const ML_Tree* n);

// The live node count and the last id handed out.
int ML_Tree_live_count();
int ML_Tree_last_id();
