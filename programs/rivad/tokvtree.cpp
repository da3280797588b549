// tokv's revision-2.1 node tree: state, start-up, reporting, makers and the
// utilities every stage shares.
#include "tokvtree.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "kvsafefile.h"
#include "revnames.h"

// Shared state and tools for the node trees. dc_init releases what an earlier run left, resets the
// globals, builds the document ruler and then the footnote trees, which take their first numbers
// and margins from that state. Makers draw records from one pool per type, and tree nodes hold
// them until dc_util_delete_mash_node gives them back. Messages go through dc_print to stderr and,
// on request, to the error tree. A fatal one also clears bi_status and ends in dc_init_terminate,
// which writes the error report and throws DC_Stop, so code after a fatal call is not reached.
int bi_status = 1, bi_debug = 0, bi_region_nm = 2, bi_template_rn = 10;
// The roots are null while their trees are empty. A root added here must also go into the list in
// dc_release_trees, or its nodes would survive into the next dc_init.
ML_Tree *bi_output_tree, *bi_tdef_tree, *bi_tdef_hier_tree, *bi_hdrftr_tree, *bi_footnote_tree,
    *bi_footnote_hier_tree, *bi_footnote_def, *bi_error_tree, *bi_coldef_tree;
const float bi_12pt_lines_per_inch = 5.5f, bi_fix_min_tab = 0.15f;
int bi_errs_print = 1, bi_respect_colbreaks, bi_balance_snakers, bi_keep_files, bi_keep_tabs, bi_first_margin,
    bi_unknown_spaces, bi_report_fonts, bi_errs_file;
std::string bi_doc_filename, bi_mash_filename;
int bi_footnotes_doc_end, bi_footnotes_page;
// The page size is held twice, in inches here and in thousandths of an inch below (8.5 and 8500),
// so a change to one pair has to be made to the other.
float bi_doc_page_width = 8.5f, bi_doc_page_height = 11.0f;
int bi_doc_page_width_mils = 8500, bi_doc_page_height_mils = 11000;
DC_PageFormat bi_doc_hdrftr;
DC_Ruler bi_doc_ruler;
DC_PAttrs bi_doc_pattrs;
DC_TAttrs bi_doc_tattrs;
int isThereText;
int bi_bramble_display;
std::string bi_pelluma_rev = "?.?", bi_graphics_temp_dir;

std::string dc_format(const char* fmt, ...) {
  va_list a, b;
  va_start(a, fmt);
  // The first vsnprintf, which only measures, uses up its argument list, so the second needs its
  // own copy. An empty result or a formatting error (n of 0 or less) gives an empty string.
  va_copy(b, a);
  int n = std::vsnprintf(nullptr, 0, fmt, a);
  va_end(a);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, b);
  va_end(b);
  return s;
}

// ---------------------------------------------------------------------------
// Reporting.

void dc_print(const std::string& message) {
  if (bi_errs_print) std::fprintf(stderr, "%s\n", message.c_str());
  if (bi_errs_file) {
    // The node keeps a bare C string, so it needs a copy that outlives the message. When no memory
    // is left for it, the message has still gone to stderr if printing is on.
    char* copy = strdup(message.c_str());
    if (!copy) return;
    if (!bi_error_tree) bi_error_tree = ML_Tree_make_peer(nullptr, DC_ERROR_NODE, copy);
    else ML_Tree_make_peer(bi_error_tree, DC_ERROR_NODE, copy);
  }
}

void dc_print_error(const std::string& message) { dc_print("ERROR: " + message); }

void dc_print_fatal_no_exit(const std::string& message) {
  dc_print("*** FATAL: " + message);
  bi_status = 0;
}

// Does not return: dc_init_terminate throws. Use the no_exit form where the caller still has work
// to finish, since that one only prints and clears bi_status.
void dc_print_fatal(const std::string& message) {
  dc_print_fatal_no_exit(message);
  dc_init_terminate();
}

void dc_print_internal_no_exit(const std::string& message) {
  dc_print("*** FATAL INTERNAL: " + message);
  bi_status = 0;
}

void dc_print_internal(const std::string& message) {
  dc_print_internal_no_exit(message);
  dc_init_terminate();
}

void dc_print_debug(const std::string& message) { std::printf("%s\n", message.c_str()); }

namespace {
// These three adapt the tree library's C-string callbacks to the reporting functions. The fatal
// and internal ones leave by exception, straight through the library call that reported the
// trouble.
void treeDebug(const char* text) { dc_print_debug(text); }
void treeFatal(const char* text) { dc_print_fatal(text); }
void treeInternal(const char* text) { dc_print_internal(text); }
}  // namespace

std::string dc_report_user() {
  const char* user = std::getenv("USER");
  // A name that is empty or that names a directory would put the report
  // somewhere other than beside the output.
  if (!user || !*user || std::strchr(user, '/') || !std::strcmp(user, ".") || !std::strcmp(user, ".."))
    return "brmIn";
  return user;
}

// The report goes in the directory of the output file. With bi_mash_filename "out/a.x", user "kim"
// and suffix ".err" the path is "out/kim.err"; without a slash it is just "kim.err".
std::string dc_report_path(const char* suffix) {
  size_t slash = bi_mash_filename.rfind('/');
  std::string user = dc_report_user();
  if (slash == std::string::npos) return user + suffix;
  return bi_mash_filename.substr(0, slash) + "/" + user + suffix;
}

// Writes nothing unless the error file was asked for, at least one message was kept and the output
// name is known, since the path is built from that name.
void dc_mash_error_file() {
  if (!bi_errs_file || !bi_error_tree || bi_mash_filename.empty()) return;
  std::string path = dc_report_path(".err");
  // The report replaces an older one whole, or leaves it as it was.
  std::string report = "Errors and warnings encountered during import of foreign file\n to Pellum*x Dedir file '" +
                       bi_mash_filename + "'\n\n";
  for (ML_Tree* n = bi_error_tree; n; n = ML_Tree_peer(n)) report += std::string(static_cast<char*>(ML_Tree_data(n))) + "\n";
  const KvReplaceResult r = KvSafeReplaceFileBytes(path, KvTargetMode(path), report.data(), report.size());
  // The failure is printed directly, because dc_print could only add it to the list that has just
  // failed to be written. EIO stands in when the replace gives no error number of its own.
  if (r.stage != KV_REPLACE_OK) {
    std::printf("*** FATAL INTERNAL: Error file can't be opened for writing\n");
    std::printf("...(filename is '%s': %s)\n", path.c_str(), std::strerror(r.err ? r.err : EIO));
    std::printf("...Information as to the cause of the fatal error is lost\n");
  }
}

// The tree callbacks are taken out first, so nothing the library reports from here on can call
// back into the fatal path. The thrown value is 0 while bi_status is still 1, otherwise 100.
void dc_init_terminate() {
  ML_Tree_specify_print_functions(nullptr, nullptr, nullptr);
  dc_mash_error_file();
  throw DC_Stop{bi_status == 1 ? 0 : 100};
}

// ---------------------------------------------------------------------------
// Makers.

namespace {
// Records of one kind come from blocks of many, and released ones are used again:
// a large document makes hundreds of thousands of them, and the allocator's own
// bookkeeping for each would cost more memory and time than the record.
// The pools live as long as the process: records a run leaves behind stay reachable.
template <class R>
ML_BlockPool<R>& poolOf() {
  static auto* pool = new ML_BlockPool<R>;
  return *pool;
}

template <class R>
R* make(const char* maker) {
  void* room = poolOf<R>().take();
  // A failed take ends here by exception, so callers use the record without testing it for null.
  // The room may have belonged to a released record, hence the placement new that constructs a
  // fresh one.
  if (!room) dc_print_internal(dc_format("Out of memory (want %d bytes) in %s()\n", static_cast<int>(sizeof(R)), maker));
  return room ? new (room) R : nullptr;
}

template <class R>
void release(R* r) {
  r->~R();
  poolOf<R>().give(r);
}
}  // namespace

void dc_util_init_tattrs(DC_TAttrs* t) { *t = DC_TAttrs{}; }
void dc_util_init_pattrs(DC_PAttrs* p) { *p = DC_PAttrs{}; }

// Margins come from the document ruler, so dc_init must have set that up first. The tabs pointer
// is overwritten without release: call this only on a ruler that owns no tabs, and use
// dc_util_delete_tabs before it otherwise.
void dc_util_init_ruler(DC_Ruler* r) {
  r->kind = 0;
  r->values = DC_VALUES_UNSET;
  r->columns = 1;
  r->gutter = 0;
  r->balance = r->snake = 0;
  r->tabs = nullptr;
  r->min = bi_doc_ruler.min;
  r->left = bi_doc_ruler.left;
  r->size = bi_doc_ruler.size;
  r->right = bi_doc_ruler.right;
  r->max = bi_doc_ruler.max;
}

DC_Tab* dc_util_make_tab_node(int basis, int name, float position) {
  DC_Tab* t = make<DC_Tab>("dc_util_make_tab_node");
  t->basis = basis;
  t->name = name;
  t->position = position;
  return t;
}

DC_Template* dc_util_make_template_node() {
  DC_Template* t = make<DC_Template>("dc_util_make_template_node");
  dc_util_init_ruler(&t->r);
  return t;
}

DC_Region* dc_util_make_region_node(int kind) {
  DC_Region* r = make<DC_Region>("dc_util_make_region_node");
  r->kind = kind;
  dc_util_init_ruler(&r->r);
  return r;
}

namespace {
std::vector<DC_Region*> sharedRegions;
}  // namespace

// For a region record that more than one node may point to. The flag makes
// dc_util_delete_mash_node pass over it when a node goes, and the list here remains its owner
// until dc_release_trees frees it once.
DC_Region* dc_util_make_shared_region_node(int kind) {
  DC_Region* r = dc_util_make_region_node(kind);
  r->shared = true;
  sharedRegions.push_back(r);
  return r;
}

DC_ChoiceList* dc_util_make_choicelist_node() { return make<DC_ChoiceList>("dc_util_make_choicelist_node"); }
DC_Column* dc_util_make_column_node() { return make<DC_Column>("dc_util_make_column_node"); }

DC_Field* dc_util_make_field_node(int type) {
  DC_Field* f = make<DC_Field>("dc_util_make_field_node");
  f->type = type;
  return f;
}

DC_TextBlock* dc_util_make_textblock_node() { return make<DC_TextBlock>("dc_util_make_textblock_node"); }
DC_ColHead* dc_util_make_coldef_head_node() { return make<DC_ColHead>("dc_util_make_coldef_head_node"); }

DC_ColDef* dc_util_make_coldef_node() {
  DC_ColDef* d = make<DC_ColDef>("dc_util_make_coldef_node");
  d->start = bi_doc_ruler.left;
  d->width = bi_doc_ruler.size;
  return d;
}

DC_ColBreak* dc_util_make_colbreak_req_node() { return make<DC_ColBreak>("dc_util_make_colbreak_req_node"); }

// Appends to the list at *root, or starts the list and stores its first node there. install counts
// only when the list is started; for a list that already has a node it is ignored.
ML_Tree* dc_util_make_peer(ML_Tree** root, int type, void* record, int install) {
  if (*root) return ML_Tree_make_peer(*root, type, record);
  *root = ML_Tree_make_peer(nullptr, type, record);
  if (install) ML_Tree_specify_delete_function(*root, dc_util_delete_mash_node);
  return *root;
}

// Lets a caller that builds a long list hand over its last node instead of the first. *tail must
// belong to the list at *root; when either is null the call falls back to dc_util_make_peer. Both
// pointers are up to date on return.
ML_Tree* dc_util_make_peer_after(ML_Tree** root, ML_Tree** tail, int type, void* record) {
  ML_Tree* n = *root && *tail ? ML_Tree_make_peer(*tail, type, record) : dc_util_make_peer(root, type, record, 1);
  *tail = n;
  return n;
}

namespace {
void deleteTab(void* record, int) { release(static_cast<DC_Tab*>(record)); }
}  // namespace

// The ruler owns the tab from here on. Tabs must be appended in rising position, because the order
// is kept as given and dc_util_find_tab stops at the first tab past the one it wants. The delete
// function is set once, when the list starts.
void dc_util_append_tab(DC_Ruler* r, DC_Tab* tab) {
  if (r->tabs) {
    ML_Tree_make_peer(r->tabs, 0, tab);
    return;
  }
  r->tabs = ML_Tree_make_peer(nullptr, 0, tab);
  ML_Tree_specify_delete_function(r->tabs, deleteTab);
}

// A hierarchy node's data is the flat-tree node it stands for, and other nodes are returned as
// they are. The test needs the DC_HIER_ values to stay one unbroken range from DC_HIER_REGION to
// DC_HIER_OTHER.
ML_Tree* dc_util_target(ML_Tree* n) {
  int t = ML_Tree_type(n);
  return t >= DC_HIER_REGION && t <= DC_HIER_OTHER ? static_cast<ML_Tree*>(ML_Tree_data(n)) : n;
}

ML_Tree* dc_util_hier_tree(ML_Tree* first) {
  // Each region start holds, as its children, everything up to and including its
  // own end marker, nested as the regions nest: one pass with the open starts on a
  // stack, each with the last child given to it so far.
  struct Open {
    ML_Tree* start;
    ML_Tree* tail;
  };
  std::vector<Open> open;
  ML_Tree *hier = nullptr, *topTail = nullptr;
  // For the flat list start, template, end, template, the top level gets two nodes: the region
  // start, with the first template and the end marker as children, and then the second template.
  // The source list is not changed; the new nodes only point into it.
  for (ML_Tree* n = first; n; n = ML_Tree_peer(n)) {
    int t = ML_Tree_type(n);
    int h = t == DC_TDEF ? DC_HIER_TDEF : t == DC_REGION ? DC_HIER_REGION : t == DC_TEMPLATE ? DC_HIER_TEMPLATE
                                                                                           : DC_HIER_OTHER;
    ML_Tree* node;
    if (open.empty()) {
      node = dc_util_make_peer_after(&hier, &topTail, h, n);
    } else {
      Open& o = open.back();
      // The first child hangs from the region start and later ones go directly behind the last
      // child, which keeps document order without searching the child list.
      node = o.tail ? ML_Tree_make_peer_immediate(o.tail, h, n) : ML_Tree_make_child(o.start, h, n);
      o.tail = node;
    }
    if (h != DC_HIER_REGION) continue;
    // The node is placed before the stack changes, so an end marker lands inside the region it
    // closes. An end marker with no open start stays at the top level and closes nothing.
    if (dc_rec<DC_Region>(n)->start) open.push_back({node, nullptr});
    else if (!open.empty()) open.pop_back();
  }
  return hier;
}

// ---------------------------------------------------------------------------
// Attributes.

void dc_util_inherit_tattrs(DC_TAttrs* t, const DC_TAttrs& s) {
  // A value of -1 means not given, so only gaps are filled: a target with bold 0 keeps it even
  // when the source has bold 1. Taking any value also marks the target as set.
  auto take = [&](int& to, int from) {
    if (from != -1 && to == -1) {
      to = from;
      t->set = 1;
    }
  };
  take(t->face, s.face);
  // The size code and its points travel together and only the code is tested, so the two cannot
  // come from different sources.
  if (s.sizeCode != -1 && t->sizeCode == -1) {
    t->sizeCode = s.sizeCode;
    t->points = s.points;
    t->set = 1;
  }
  take(t->colour, s.colour);
  take(t->bold, s.bold);
  take(t->italic, s.italic);
  take(t->underline, s.underline);
  take(t->strike, s.strike);
  take(t->wordOnly, s.wordOnly);
  take(t->position, s.position);
  take(t->hyphen, s.hyphen);
}

// Covers the peers from first up to and including last; a null last means to the end of the list.
// Nodes that are not text blocks are stepped over, and children are not visited.
void dc_util_inherit_tattrs_textblock(ML_Tree* first, ML_Tree* last, const DC_TAttrs& source) {
  if (source.set == -1) return;
  for (ML_Tree* n = first; n; n = ML_Tree_peer(n)) {
    if (ML_Tree_type(n) == DC_TEXTBLOCK) dc_util_inherit_tattrs(&dc_rec<DC_TextBlock>(n)->t, source);
    if (n == last) break;
  }
}

// The reverse of dc_util_inherit_tattrs: values equal to the reference are dropped, so that only
// the differences stay. Face 6, bold 1 against a reference of face 6, bold 0 leaves just bold 1.
// When nothing remains, the whole record goes back to unset.
void dc_util_unset_tattrs(DC_TAttrs* t, const DC_TAttrs& r) {
  if (t->set == -1 || r.set == -1) return;
  auto clear = [](int& v, int ref) {
    if (ref != -1 && ref == v) v = -1;
  };
  clear(t->face, r.face);
  if (r.sizeCode != -1 && r.sizeCode == t->sizeCode) {
    t->sizeCode = -1;
    t->points = -1.0f;
  }
  clear(t->colour, r.colour);
  clear(t->bold, r.bold);
  clear(t->italic, r.italic);
  clear(t->underline, r.underline);
  clear(t->strike, r.strike);
  clear(t->wordOnly, r.wordOnly);
  clear(t->position, r.position);
  clear(t->hyphen, r.hyphen);
  if (t->face == -1 && t->sizeCode == -1 && t->colour == -1 && t->bold == -1 && t->italic == -1 &&
      t->underline == -1 && t->strike == -1 && t->wordOnly == -1 && t->position == -1 && t->hyphen == -1)
    t->set = -1;
}

// The codes do not run in order of size: 4 is 12 points, but 7 is 6 points. Codes 2 and 3 have no
// size and are refused like those outside 1 to 10; the refusal throws, so the table is not read
// with a bad index.
float dc_util_points(int code) {
  static const float points[] = {0, 10, 0, 0, 12, 14, 18, 6, 8, 24, 36};
  if (code < 1 || code > 10 || code == 2 || code == 3)
    dc_print_internal(dc_format("Bad fontsize value (%d) in dc_util_points()\n", code));
  return points[code];
}

// Folds underline, strike and word-only into one code, or gives -1 when neither underline nor
// strike is given; word-only alone does not count. Underline 1 with strike gives 5, and 13 when
// word-only is on too. Strike without underline gives 4 or 12. Underline values other than 0 and 1
// share the last row.
int dc_util_get_usb_code(const DC_TAttrs& t) {
  if (t.set == -1 || (t.underline == -1 && t.strike == -1)) return -1;
  int u = t.underline == -1 ? 0 : t.underline, s = t.strike == 1, w = t.wordOnly == 1;
  if (u == 0) return !s ? 0 : w ? 12 : 4;
  if (u == 1) return s ? (w ? 13 : 5) : (w ? 9 : 1);
  return s ? (w ? 14 : 6) : (w ? 10 : 8);
}

// ---------------------------------------------------------------------------
// Rulers and tabs.

void dc_util_delete_tabs(DC_Ruler* r) {
  ML_Tree_delete_branch(r->tabs);
  // The pointer is cleared so that a second call, or a later append, does not touch the released
  // list.
  r->tabs = nullptr;
}

// The target's own tabs go first, so the two rulers must not share a tab list. Each tab is copied
// into a new record, which leaves either ruler free to be released alone.
void dc_util_copy_tabs(DC_Ruler* target, const DC_Ruler& source) {
  dc_util_delete_tabs(target);
  for (ML_Tree* n = source.tabs; n; n = ML_Tree_peer(n)) {
    DC_Tab* copy = dc_util_make_tab_node(0, 0, 0);
    *copy = *dc_rec<DC_Tab>(n);
    dc_util_append_tab(target, copy);
  }
}

void dc_util_copy_ruler(DC_Ruler* target, const DC_Ruler& source) {
  DC_Ruler r = source;
  // The plain copy above shares the source's tab list. Without this line dc_util_copy_tabs would
  // release that list before reading it.
  r.tabs = nullptr;
  dc_util_copy_tabs(&r, source);
  // The old tabs go only after the copy is complete, so copying a ruler onto itself works too.
  dc_util_delete_tabs(target);
  *target = r;
}

// Equal means the same tabs in the same order and number, with positions compared exactly.
bool dc_util_compare_tabs(const DC_Ruler& a, const DC_Ruler& b) {
  ML_Tree *x = a.tabs, *y = b.tabs;
  for (; x && y; x = ML_Tree_peer(x), y = ML_Tree_peer(y)) {
    const DC_Tab *p = dc_rec<DC_Tab>(x), *q = dc_rec<DC_Tab>(y);
    if (p->basis != q->basis || p->kind != q->kind || p->leader != q->leader || p->name != q->name ||
        p->position != q->position)
      return false;
  }
  return !x && !y;
}

bool dc_util_compare_rulers(const DC_Ruler& a, const DC_Ruler& b, bool withTabs) {
  if (a.values != b.values) return false;
  // Two rulers without values are equal whatever their other members hold. Further down, gutter
  // and balance count only when there is more than one column.
  if (a.values == -1) return true;
  if (a.kind != b.kind || a.min != b.min || a.left != b.left || a.right != b.right || a.max != b.max ||
      a.columns != b.columns)
    return false;
  if (a.columns > 1 && (a.gutter != b.gutter || a.balance != b.balance)) return false;
  if (a.snake != b.snake) return false;
  return !withTabs || dc_util_compare_tabs(a, b);
}

// Gives the name of the tab at exactly this position, or 0. On the document ruler, 1.0 finds 'b',
// while 0.75 stops at the tab at 1.0 and gives 0. The early stop relies on tabs in rising order.
int dc_util_find_tab(float position, const DC_Ruler& r) {
  for (ML_Tree* n = r.tabs; n; n = ML_Tree_peer(n)) {
    const DC_Tab* t = dc_rec<DC_Tab>(n);
    if (t->position == position) return t->name;
    if (t->position > position) return 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Characters.

namespace {

// One byte's replacement: the code to write and the attributes it needs, with -1 for an attribute
// left unset. size is a size code for dc_util_points, not a point size.
struct CharRow {
  int byte, code, face, bold, size;
};

// Rows must stay in byte order, because findRow gives up at the first larger byte. A control byte
// without a row is treated as unknown.
const CharRow kSpecialAscii[] = {
    {1, 32, -1, -1, -1},   {2, 32, -1, -1, -1},   {3, 32, -1, -1, -1},   {4, 34, -1, -1, -1},
    {5, 167, 9, -1, -1},   {6, 170, 9, -1, -1},   {11, 173, -1, -1, -1}, {12, 190, 9, -1, -1},
    {14, 82, 10, -1, -1},  {18, 215, 10, -1, -1}, {20, 182, -1, -1, -1}, {21, 167, -1, -1, -1},
    {23, 215, 10, -1, -1}, {24, 221, 9, -1, -1},  {25, 223, 9, -1, -1},  {26, 222, 9, -1, -1},
    {27, 220, 9, -1, -1},  {29, 45, -1, -1, -1},  {30, 45, -1, -1, -1},  {31, 160, -1, -1, -1},
};

// The code-page 437 bytes 128..254 and the code each stands for; 0 where the byte
// is unknown.
std::vector<CharRow> dosCodes() {
  // 128..175: the ISO 8859-1 code of the same character (159 and 170 set below).
  static const int latin[48] = {199, 252, 233, 226, 228, 224, 229, 231, 234, 235, 232, 239, 238, 236, 196, 197,
                                201, 230, 198, 244, 246, 242, 251, 249, 255, 214, 220, 162, 163, 165, 0,   0,
                                225, 237, 243, 250, 241, 209, 0,   186, 191, 0,   0,   189, 188, 161, 171, 187};
  std::vector<CharRow> rows;
  for (int b = 128; b <= 175; b++) {
    if (b == 159) rows.push_back({b, 166, 9, -1, -1});
    else if (b == 170) rows.push_back({b, 216, 9, -1, -1});
    else if (latin[b - 128]) rows.push_back({b, latin[b - 128], -1, -1, -1});
  }
  auto some = [&](std::initializer_list<int> bytes, int code, int face) {
    for (int b : bytes) rows.push_back({b, code, face, -1, -1});
  };
  // Many line-drawing bytes share one replacement: these become '|', the next group '-' and the
  // two after that '+'.
  some({179, 180, 181, 182, 185, 186, 195, 198, 199, 204, 215}, 124, -1);
  some({193, 194, 196, 202, 203, 205, 207, 208, 209, 210, 216}, 45, -1);
  some({197, 206}, 43, -1);
  some({183, 184, 187, 191}, 249, 9);
  some({188, 189, 190, 217}, 251, 9);
  some({192, 200, 211, 212}, 235, 9);
  some({201, 213, 214, 218}, 233, 9);
  rows.push_back({219, 110, 10, -1, -1});
  rows.push_back({220, 110, 10, -1, 1});
  rows.push_back({221, 122, 10, -1, -1});
  rows.push_back({222, 122, 10, -1, -1});
  rows.push_back({223, 110, 10, -1, 1});
  static const int greek[] = {97,  98,  71,  112, 83,  115, 109, 116, 70,  113, 87,  100, 165, 198,
                              206, 199, 186, 177, 179, 163, 243, 245, 184, 187, 176, 183, 215, 214};
  // The table holds one entry for each byte from 224 to 251, so byte 227 takes the fourth, 112, in
  // face 9. Byte 252 gets no row here or below.
  for (int b = 224; b <= 251; b++) rows.push_back({b, greek[b - 224], 9, -1, -1});
  rows.push_back({253, 178, 9, -1, -1});
  rows.push_back({254, 110, 10, -1, 1});
  // The rows were added group by group, not in byte order, and findRow needs them sorted.
  std::sort(rows.begin(), rows.end(), [](const CharRow& a, const CharRow& b) { return a.byte < b.byte; });
  return rows;
}

const CharRow* findRow(const CharRow* rows, size_t count, int byte) {
  // Sorted by byte: the search ends at the first row past the byte.
  for (size_t i = 0; i < count && rows[i].byte <= byte; i++)
    if (rows[i].byte == byte) return &rows[i];
  return nullptr;
}

}  // namespace

// Bold and underline make the '?' put in for an unknown byte stand out from a question mark that
// was in the text.
void dc_util_unknown_char_tattrs(DC_TAttrs* attrs) {
  attrs->set = 1;
  attrs->bold = 1;
  attrs->underline = 1;
}

// Clears attrs first, so what the caller had there is lost. Tab and printable ASCII come back as
// themselves with nothing set. Byte 223 gives code 110 with face 10, size code 1 and 10 points.
void dc_util_fetch_char_code(unsigned char byte, int* code, DC_TAttrs* attrs) {
  dc_util_init_tattrs(attrs);
  if (byte == 9 || (byte >= 32 && byte <= 126)) {
    *code = byte;
    return;
  }
  // Every byte's row, looked up once: documents of accented text ask it of most words.
  static const std::array<const CharRow*, 256> rows = [] {
    // The array below keeps pointers into this vector, so it has to be static too and must not
    // change once it is filled.
    static const std::vector<CharRow> dos = dosCodes();
    std::array<const CharRow*, 256> byByte{};
    for (int b = 0; b < 256; b++)
      byByte[size_t(b)] = b < 32 ? findRow(kSpecialAscii, std::size(kSpecialAscii), b) : findRow(dos.data(), dos.size(), b);
    return byByte;
  }();
  const CharRow* row = rows[byte];
  if (!row) {
    // The option is read on each call and not built into the table, so it may change between runs.
    // With it on, an unknown byte becomes a plain space with no attributes.
    if (bi_unknown_spaces) {
      *code = ' ';
      return;
    }
    *code = '?';
    dc_util_unknown_char_tattrs(attrs);
    return;
  }
  *code = row->code;
  if (row->face != -1) attrs->face = row->face, attrs->set = 1;
  if (row->bold != -1) attrs->bold = row->bold, attrs->set = 1;
  if (row->size != -1) attrs->sizeCode = row->size, attrs->points = dc_util_points(row->size), attrs->set = 1;
}

// ---------------------------------------------------------------------------
// Release.

void dc_util_delete_mash_ruler(DC_Ruler* r) {
  if (!r) dc_print_internal("NULL ruler passed to dc_util_delete_mash_ruler()\n");
  dc_util_delete_tabs(r);
}

// The type decides which pool the record goes back to, so it must be the one the node was made
// with. Definitions and instances are both DC_Template records. A null record or an unlisted type
// ends the run.
void dc_util_delete_mash_node(void* record, int type) {
  if (!record) dc_print_internal("NULL node passed to dc_util_delete_mash_node()\n");
  switch (type) {
    case DC_TDEF:
    case DC_TEMPLATE: {
      auto* t = static_cast<DC_Template*>(record);
      dc_util_delete_mash_ruler(&t->r);
      release(t);
      return;
    }
    case DC_REGION: {
      auto* r = static_cast<DC_Region*>(record);
      // Another node may still point to this record, so dc_release_trees frees it after the trees
      // are gone.
      if (r->shared) return;
      dc_util_delete_mash_ruler(&r->r);
      release(r);
      return;
    }
    case DC_CHOICELIST: release(static_cast<DC_ChoiceList*>(record)); return;
    case DC_COLUMN: release(static_cast<DC_Column*>(record)); return;
    case DC_FIELD: release(static_cast<DC_Field*>(record)); return;
    case DC_TEXTBLOCK: release(static_cast<DC_TextBlock*>(record)); return;
    case DC_COLDEF_HEAD: release(static_cast<DC_ColHead*>(record)); return;
    case DC_COLDEF: release(static_cast<DC_ColDef*>(record)); return;
    case DC_COLBREAK: release(static_cast<DC_ColBreak*>(record)); return;
    // The page format is the program's own record; hierarchy nodes own nothing.
    case DC_HDRFTR: return;
    default:
      if (type >= DC_HIER_REGION && type <= DC_HIER_OTHER) return;
      dc_print_internal(dc_format("Node type %d passed to dc_util_delete_mash_node()\n", type));
  }
}

void dc_util_report_mash_node(void* record, int type, const char* indent) {
  std::string line = dc_format("%stype %d", indent, type);
  if (type == DC_TDEF || type == DC_TEMPLATE) {
    const auto* t = static_cast<const DC_Template*>(record);
    line += dc_format(", name '%s', NM %d, RN %d", t->name.c_str(), t->nm, t->rn);
  } else if (type == DC_REGION) {
    const auto* r = static_cast<const DC_Region*>(record);
    line += dc_format(", region kind %d, %s, NM %d", r->kind, r->start ? "start" : "end", r->nm);
  } else if (type == DC_TEXTBLOCK) {
    line += dc_format(", text '%s'", static_cast<const DC_TextBlock*>(record)->text.c_str());
  }
  dc_print_debug(line);
}

// ---------------------------------------------------------------------------
// Start-up.

namespace {

// The root is cleared so that the next dc_util_make_peer starts a new list and installs the delete
// function again.
void releaseTree(ML_Tree** root) {
  ML_Tree_delete_branch(*root);
  *root = nullptr;
}

// A template with one column that holds one field; gives the column and field.
ML_Tree* startTemplate(ML_Tree** root, int type, DC_Template* t, DC_Column* c, DC_Field* f, ML_Tree** column) {
  // With a null field the result is null too, and the caller hangs its own fields from *column, as
  // the footnote definition does.
  ML_Tree* node = dc_util_make_peer(root, type, t, 1);
  ML_Tree_specify_report_function(node, dc_util_report_mash_node);
  *column = ML_Tree_make_child(node, DC_COLUMN, c);
  return f ? ML_Tree_make_child(*column, DC_FIELD, f) : nullptr;
}

void addTextBlock(ML_Tree* field, std::string text) {
  DC_TextBlock* b = dc_util_make_textblock_node();
  b->hasText = true;
  b->text = std::move(text);
  ML_Tree_make_child(field, DC_TEXTBLOCK, b);
}

void dc_init_footnotes() {
  bi_footnotes_doc_end = bi_footnotes_page = 0;
  // The footnote template definition.
  DC_Region* start = dc_util_make_region_node(DC_TDEF_REGION);
  start->defKind = DC_DEF_FOOTNOTE;
  // Straight after a reset this takes region number 2, and the definition below takes template
  // number 10, so the next ones handed out are 3 and 20. The footnote area further down uses the
  // fixed number 1, which the counter never gives out because it starts at 2.
  start->nm = bi_region_nm++;
  start->name = kTokvFootnoteName;
  start->repeatFrom = 1;
  start->numType = 2;
  dc_util_make_peer(&bi_footnote_def, DC_REGION, start, 1);
  DC_Template* def = dc_util_make_template_node();
  def->rn = bi_template_rn;
  bi_template_rn += 10;
  def->columns = 1;
  DC_Column* col = dc_util_make_column_node();
  col->rn = 1;
  col->p.just = 0;
  ML_Tree* column;
  startTemplate(&bi_footnote_def, DC_TDEF, def, col, nullptr, &column);
  const int kinds[5] = {DC_ENTRY_FIELD, DC_LABEL_FIELD, DC_ENTRY_FIELD, DC_ENTRY_DEF_FIELD, DC_ENTRY_FIELD};
  // Fields are numbered 1 to 5 in the order of kinds. Only the third gets a text block, a single
  // space.
  for (int k = 0; k < 5; k++) {
    DC_Field* f = dc_util_make_field_node(kinds[k]);
    f->rn = k + 1;
    ML_Tree* field = ML_Tree_make_child(column, DC_FIELD, f);
    if (k == 2) addTextBlock(field, " ");
  }
  DC_Region* end = dc_util_make_region_node(DC_TDEF_REGION);
  // A start of 0 makes this the closing marker; without it dc_util_hier_tree would open a second
  // region and never close the first.
  end->start = 0;
  dc_util_make_peer(&bi_footnote_def, DC_REGION, end, 1);

  // The footnote area.
  DC_Region* area = dc_util_make_region_node(DC_TEMPLATE_REGION);
  area->nm = 1;
  dc_util_make_peer(&bi_footnote_tree, DC_REGION, area, 1);
  DC_Template* inst = dc_util_make_template_node();
  inst->columns = 1;
  inst->p.lineMode = 0;
  inst->p.lineMash = 128;
  inst->p.paraMode = 0;
  inst->p.paraMash = 256;
  DC_Column* c = dc_util_make_column_node();
  c->p.just = 1;
  c->t.face = 6;
  // The code and the points must agree: code 5 is 14 points in dc_util_points.
  c->t.sizeCode = 5;
  c->t.points = 14.0f;
  c->t.colour = 1;
  c->t.bold = c->t.italic = c->t.underline = c->t.strike = c->t.wordOnly = c->t.position = 0;
  c->t.hyphen = 1;
  DC_Field* f = dc_util_make_field_node(DC_ENTRY_FIELD);
  ML_Tree* field = startTemplate(&bi_footnote_tree, DC_TEMPLATE, inst, c, f, &column);
  addTextBlock(field, "Footnotes");
  DC_Region* areaEnd = dc_util_make_region_node(DC_TEMPLATE_REGION);
  areaEnd->start = 0;
  dc_util_make_peer(&bi_footnote_tree, DC_REGION, areaEnd, 1);
}

}  // namespace

void dc_release_trees() {
  for (ML_Tree** root : {&bi_output_tree, &bi_tdef_tree, &bi_tdef_hier_tree, &bi_hdrftr_tree,
                         &bi_footnote_tree, &bi_footnote_hier_tree, &bi_footnote_def, &bi_error_tree,
                         &bi_coldef_tree})
    releaseTree(root);
  // Shared regions come after the trees, because deleting a node reads the shared flag in its
  // record. Clearing the flag then lets the usual delete release the record and its ruler.
  for (DC_Region* r : sharedRegions) {
    r->shared = false;
    dc_util_delete_mash_node(r, DC_REGION);
  }
  sharedRegions.clear();
  dc_util_delete_tabs(&bi_doc_ruler);
}

void dc_init() {
  // This has to come before the resets: assigning a fresh ruler further down would otherwise drop
  // the old tab list without releasing it.
  dc_release_trees();
  bi_status = 1;
  bi_debug = 0;
  bi_region_nm = 2;
  bi_template_rn = 10;
  bi_errs_print = 1;
  bi_respect_colbreaks = bi_balance_snakers = bi_keep_files = bi_keep_tabs = bi_first_margin = 0;
  bi_unknown_spaces = bi_report_fonts = bi_errs_file = 0;
  bi_doc_filename.clear();
  bi_mash_filename.clear();
  bi_doc_page_width = 8.5f;
  bi_doc_page_height = 11.0f;
  bi_doc_page_width_mils = 8500;
  bi_doc_page_height_mils = 11000;
  bi_doc_hdrftr = DC_PageFormat{};
  isThereText = 0;
  bi_bramble_display = 0;
  bi_pelluma_rev = "?.?";
  bi_graphics_temp_dir.clear();

  DC_Ruler& r = bi_doc_ruler;
  r = DC_Ruler{};
  r.kind = 0;
  r.values = DC_VALUES_ABSOLUTE;
  r.min = 0.0f;
  // Margins are in thousandths of an inch and the ruler is in inches. The page format and page
  // width must already have been reset, since both edges are worked out from them.
  r.left = bi_doc_hdrftr.lMargin / 1000.0f;
  r.right = bi_doc_page_width - bi_doc_hdrftr.rMargin / 1000.0f;
  r.size = r.right - r.left;
  r.max = bi_doc_page_width;
  r.columns = 0;
  // Fourteen tabs half an inch apart, from 'a' at 0.5 to 'n' at 7.0, added in the rising order
  // dc_util_find_tab needs.
  for (int k = 1; k <= 14; k++) dc_util_append_tab(&r, dc_util_make_tab_node(1, 'a' + k - 1, 0.5f * k));

  bi_doc_pattrs = DC_PAttrs{};
  bi_doc_pattrs.lineMode = 0;
  bi_doc_pattrs.lineMash = 128;
  bi_doc_pattrs.paraMode = 0;
  bi_doc_pattrs.paraMash = 128;
  bi_doc_pattrs.bottom = 1;
  bi_doc_pattrs.just = 0;
  bi_doc_pattrs.lineInch = bi_doc_pattrs.after = bi_doc_pattrs.before = 0.0f;

  // No attribute is left at -1 here, so text that inherits from the document ends up with a value
  // for each. Size code 4 goes with the 12 points beside it.
  bi_doc_tattrs = DC_TAttrs{1, 0, 4, 12.0f, 1, 0, 0, 0, 0, 0, 0, 1};

  dc_util_make_peer(&bi_coldef_tree, DC_COLDEF_HEAD, dc_util_make_coldef_head_node(), 1);
  ML_Tree_specify_print_functions(treeDebug, treeFatal, treeInternal);
  // Comes last because it draws on the number counters and, through the node makers, on the
  // margins of the document ruler.
  dc_init_footnotes();
}
