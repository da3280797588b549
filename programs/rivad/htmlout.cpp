// dochtml's HTML writer: the tag tree, the preprocessing passes and the writer.
#include "htmlout.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "kvsafefile.h"
#include "kvstubs.h"
#include "kvunicode.h"
#include "kvusage.h"
#include "kvvalue.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnumber.h"
#include "wpput.h"
#include "wpread.h"
#include "wpresolve.h"
#include "xlt.h"

// Turns a document, held as a numbered array of beads, into an HTML file. Preprocessing gives each
// bead a tree node, takes out beads that are not to be written, and wraps ranges of peer nodes in
// elements: a start tag node whose children are the wrapped nodes and, last, the end tag node. The
// writer then walks the tree in pre-order and prints tags and text as it meets them. Both halves
// share the global H, which holds the document, the tree, the bead-to-node table, the output
// column and the table grid. Arguments come first, then reading, preprocessing and writing.
Htmlout H;

// Called with the message before it is printed, when set; null means no hook.
void (*HtmloutFatalHook)(const std::string& text) = nullptr;

// Callers count on this not returning: many use the pointer they have just tested on the next
// line. A hook that returns is followed by the message on stderr and exit status 1, while a hook
// that throws leaves before either.
void HtmloutFatal(const std::string& text) {
  if (HtmloutFatalHook) HtmloutFatalHook(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------
// Tags and escapes.

namespace {

// Indexed by code minus HT_P, so the order must follow the HT_ codes from HT_P to HT_FONT exactly.
// An entry added in one place and not in the other shifts the names after it.
const char* const kTagNames[] = {
    "P",      "HTML",   "HEAD",    "BODY",   "INDEX",   "NEXTID",  "LINK",   "BASE",  "PRE",   "LISTING",
    "PLAINTEXT", "BLOCKQUOTE", "A", "H1",  "H2",      "H3",      "H4",     "H5",    "H6",    "HR",
    "EM",     "STRONG", "KBD",     "VAR",    "DFN",     "CITE",    "B",      "I",     "U",     "TT",
    "DL",     "DT",     "DD",      "UL",     "OL",      "LI",      "MENU",   "DIR",   "ADDRESS", "!--",
    "IMG",    "TITLE",  "CODE",    "SAMP",   "BR",      "CENTER",  "TABLE",  "CAPTION", "TR",  "TD",
    "TH",     "!",      "SUP",     "SUB",    "STRIKE",  "FONT"};

// The HTML 2.0 names of the Latin-1 characters 192 to 255 (215 and 247 have none).
const char* const kLatin1[] = {
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",
    "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   nullptr,  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave",
    "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",
    "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",
    nullptr,  "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

}  // namespace

// The range test keeps the index inside kTagNames, and a code outside HT_P to HT_FONT ends the
// program. The pointer returned is to static text and is not to be freed.
const char* HtmloutTagStr(int code) {
  if (code < HT_P || code > HT_FONT) HtmloutFatal("HtmloutTagStr: unsupported tag\n");
  return kTagNames[code - HT_P];
}

namespace {

// The characters 128 to 159 of the suite's 8-bit set, as the code points they
// stand for (the euro sign at 128, the quotes, dashes and bullet of the Windows
// set); 0 where the set has none.
constexpr int kHigh[32] = {8364, 0,    8218, 402,  8222, 8230, 8224, 8225, 710,  8240, 352,  8249, 338,  0,    381,  0,
                           0,    8216, 8217, 8220, 8221, 8226, 8211, 8212, 732,  8482, 353,  8250, 339,  0,    382,  376};

}  // namespace

// Works byte by byte on the 8-bit text. A newline becomes a BR element plus a line end, but stays
// a bare line end when preformatted, because PRE shows line ends itself.
std::string HtmloutEscapeText(const std::string& text, bool preformatted) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\n': out += preformatted ? "\n" : "<BR>\n"; continue;
      case '"': out += "&quot;"; continue;
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case 160: out += "&nbsp;"; continue;
      default: break;
    }
    // The order of these tests matters. Byte 233 gives "&eacute;"; 215 has a null name, so it
    // falls through to the last test and gives "&#215;". Byte 128 gives "&#8364;", while 129 has a
    // 0 in kHigh, fails every test and is dropped, as 127 is.
    if (c >= 192 && kLatin1[c - 192]) out += std::string("&") + kLatin1[c - 192] + ";";
    else if (c >= 32 && c <= 126) out += char(c);
    else if (c >= 128 && c < 160 && kHigh[c - 128]) out += "&#" + std::to_string(kHigh[c - 128]) + ";";
    // A control character (or a byte of the set that stands for nothing) has no
    // character reference an HTML reader takes: it is left out. A tab stays.
    else if (c == '\t' || c > 159) out += "&#" + std::to_string(c) + ";";
  }
  return out;
}

// ---------------------------------------------------------------------------
// The tag tree.

HtmlNode* HtmloutCreateTreeNodeForBead(int bead) {
  // A node stands either for a bead or for a tag, and the rest of the code tells them apart by
  // whether its tag pointer is set.
  auto* n = new HtmlNode;
  n->bead = bead;
  return n;
}

// end is 0 for a start tag and 1 for an end tag. The node owns the tag record, which
// HtmloutTreeDelete frees with it.
HtmlNode* HtmloutCreateTreeNodeForTag(int code, int end) {
  auto* n = new HtmlNode;
  n->tag = new HtmlTagRec;
  n->tag->code = code;
  n->tag->end = end;
  return n;
}

// Registered on the root by buildTree, so deleting tree nodes also frees their data. The second
// argument is not used, and null data is accepted.
void HtmloutTreeDelete(void* data, int) {
  auto* n = static_cast<HtmlNode*>(data);
  if (!n) return;
  delete n->tag;
  delete n;
}

namespace {

HtmlNode* nodeData(const ML_Tree* n) { return n ? static_cast<HtmlNode*>(n->data) : nullptr; }
HtmlTagRec* tagOf(const ML_Tree* n) {
  HtmlNode* d = nodeData(n);
  return d ? d->tag : nullptr;
}
// Code 0 accepts a start tag of any code. Bead nodes and end tags give false, and so does a null
// node, which lets callers test a peer without checking it first.
bool isStart(const ML_Tree* n, int code = 0) {
  HtmlTagRec* t = tagOf(n);
  return t && !t->end && (!code || t->code == code);
}

// Closes the gap on both sides. A node with no previous peer is its parent's first child, so the
// parent's child pointer moves on instead. The node's own children stay attached to it.
void unlink(ML_Tree* n) {
  if (n->prev) n->prev->next = n->next;
  else if (n->parent) n->parent->child = n->next;
  if (n->next) n->next->prev = n->prev;
  n->parent = n->next = n->prev = nullptr;
}
// n must be unlinked already, since its old neighbours are not touched here. Finding the last
// child walks the whole chain.
void appendChild(ML_Tree* parent, ML_Tree* n) {
  n->parent = parent;
  n->next = nullptr;
  ML_Tree* last = parent->child;
  while (last && last->next) last = last->next;
  n->prev = last;
  if (last) last->next = n;
  else parent->child = n;
}

// Moves every node after n in its chain to the end of its parent's chain.
void moveFollowersOut(ML_Tree* n) {
  // With children a, n, x, y under P and Q after P, the result is a, n under P and then the peers
  // P, x, y, Q. A node that has followers needs a parent, because they are linked in after it.
  ML_Tree* parent = n->parent;
  ML_Tree* grand = parent ? parent->parent : nullptr;
  ML_Tree* rest = n->next;
  n->next = nullptr;
  if (!rest) return;
  rest->prev = nullptr;
  // The followers come right after the parent, before the parent's own followers.
  ML_Tree* after = parent;
  // Each follower is linked in behind the one moved before it, which keeps their order. next is
  // saved first, as rest->next is overwritten inside the loop.
  while (rest) {
    ML_Tree* next = rest->next;
    rest->parent = grand;
    rest->prev = after;
    rest->next = after->next;
    if (after->next) after->next->prev = rest;
    after->next = rest;
    after = rest;
    rest = next;
  }
}

}  // namespace

// The search begins at the parent, so the node itself is never the answer. Null comes back for a
// null node or when no enclosing element has the code.
ML_Tree* HtmloutTreeUnderNode(ML_Tree* node, int code) {
  for (ML_Tree* p = node ? node->parent : nullptr; p; p = p->parent)
    if (isStart(p, code)) return p;
  return nullptr;
}

// The new node first takes its place in the chain before node, then node and all peers after it
// are cut off and hung below it. To wrap a shorter range, the end has to be closed with
// HtmloutTreeInsertChildAfter.
ML_Tree* HtmloutTreeInsertParent(ML_Tree* node, HtmlNode* data) {
  ML_Tree* n = ML_Tree_make_prev_peer_immediate(node, 0, data);
  // node and its later peers become the new node's children.
  ML_Tree* rest = node;
  n->next = nullptr;
  rest->prev = nullptr;
  n->child = rest;
  for (ML_Tree* c = rest; c; c = c->next) c->parent = n;
  return n;
}

// Puts data right after node as the last child and moves whatever came later out behind the
// parent, which is how an end tag closes its element. A node without a parent has nothing to close
// and gives null, with data left unattached.
ML_Tree* HtmloutTreeInsertChildAfter(ML_Tree* node, HtmlNode* data) {
  if (!node->parent) return nullptr;
  ML_Tree* n = ML_Tree_make_peer_immediate(node, 0, data);
  moveFollowersOut(n);
  return n;
}

// As the new node goes in before node, node itself is among the followers that move out of the
// parent.
ML_Tree* HtmloutTreeInsertChildBefore(ML_Tree* node, HtmlNode* data) {
  if (!node->parent) return nullptr;
  ML_Tree* n = ML_Tree_make_prev_peer_immediate(node, 0, data);
  moveFollowersOut(n);
  return n;
}

// Makes node the last child of its parent. The result is the first of the peers moved out, or null
// when there was nothing to move.
ML_Tree* HtmloutTreeLastChild(ML_Tree* node) {
  if (!node->parent || !node->next) return nullptr;
  ML_Tree* first = node->next;
  moveFollowersOut(node);
  return first;
}

// second must be the peer directly after first. All children of second go over, its end tag
// included, so that tag closes the merged element.
void HtmloutTreeMergeBranches(ML_Tree* first, ML_Tree* second) {
  if (!first || first->next != second) HtmloutFatal("HtmloutTreeMergeBranches: bad merge");
  // Taken before the children move, since afterwards the last child would be second's end tag, and
  // that one must stay.
  ML_Tree* oldEnd = ML_Tree_last_child(first);
  while (ML_Tree* c = second->child) {
    unlink(c);
    appendChild(first, c);
  }
  ML_Tree_delete(second);
  if (oldEnd) ML_Tree_delete(oldEnd);
}

// The same as HtmloutTreeInsertParent(first) followed by
// HtmloutTreeInsertChildAfter(last), without moving the nodes after the range
// twice: a document's paragraphs are wrapped one after another.
ML_Tree* HtmloutWrap(ML_Tree* first, ML_Tree* last, int code) {
  // first and last must be peers, with last at or after first. Inserting before first lets the new
  // start tag take over first's links to its previous peer or parent.
  ML_Tree* start = ML_Tree_make_prev_peer_immediate(first, 0, HtmloutCreateTreeNodeForTag(code, 0));
  ML_Tree* after = last->next;
  start->next = after;
  if (after) after->prev = start;
  first->prev = nullptr;
  last->next = nullptr;
  start->child = first;
  for (ML_Tree* c = first; c; c = c->next) c->parent = start;
  // Added once last is inside the new element, so the end tag becomes its last child. paraBeadOf
  // and the merging of elements rely on it standing there.
  ML_Tree_make_peer_immediate(last, 0, HtmloutCreateTreeNodeForTag(code, 1));
  return start;
}

// ---------------------------------------------------------------------------
// Command line and files.

void HtmloutInit() { H = Htmlout{}; }

void HtmloutReadArgs(int argc, char** argv) {
  // The options may stand before the files: a word that starts with "-" is never
  // taken as the input or the output.
  int files = 0;
  // files counts the plain words: the first is the input, the second the output, and further ones
  // are ignored. A lone "-" is too short to be an option and counts as a file.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-strict32") {
      H.strict = true;
    } else if (a == "-x") {
      // The flag word must exist and not be empty. It is read with atoi, so a word that does not
      // start with a number gives 0.
      if (i + 1 >= argc || !*argv[i + 1]) HtmloutFatal("Missing debug flag after -x");
      H.debug = std::atoi(argv[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      // The word after an unknown option is not taken as its value, so it is still counted as a
      // file.
      KvUnknownOptionIgnored(argv[i]);
    } else if (files++ == 0) {
      H.input = a;
    } else if (files == 2) {
      H.output = a;
    }
  }
  if (files < 2) {
    std::fprintf(stderr, "Usage: dochtml <wp_file_in> <html_file_out> [-strict32] [-x debug_flags]\n");
    std::exit(1);
  }
  if (H.debug & 1)
    std::printf("TURBO_BUILD is ON\nTURBO is ON\nWP_DEBUG is OFF\nBUILD_WIDE is OFF\nBUILD_ORIENT is OFF\n"
                "BUILD_KANJI is OFF\nANLM is OFF\nKV_X11 is ON\nKVMS is OFF\n");
  if (H.debug & 2) {
    std::printf("About to do an ASSERT\n");
    std::printf("Survived the ASSERT; exiting\n");
    std::exit(0);
  }
}

// ---------------------------------------------------------------------------
// Bead access.

namespace {

WPX* W() { return H.wp; }
int numBeads() { return W()->numBeads; }
// Bead numbers start at 1. Number 0, a number out of range and an empty slot all give class 0, so
// a failed search can be passed straight in and tested by class.
int classAt(int i) { return i >= 1 && i < numBeads() && W()->beads[i] ? W()->beads[i]->beadClass : 0; }
// classAt comes first because it also keeps the index inside H.gone. A bead counts as visible
// until removeBead marks it.
bool visible(int i) { return classAt(i) && !H.gone[size_t(i)]; }
template <class B>
B* bead(int i) { return static_cast<B*>(W()->beads[i]); }
ML_Tree* nodeOf(int i) { return i >= 1 && size_t(i) < H.nodes.size() ? H.nodes[size_t(i)] : nullptr; }

// The next visible bead after i, not going past `to` (0: the end).
int nextVisible(int i, int to = 0) {
  // The scan starts after i, and a limit given in `to` is itself still looked at. The result 0
  // means nothing was found.
  for (int j = i + 1; j < numBeads() && (!to || j <= to); ++j)
    if (visible(j)) return j;
  return 0;
}
int nextVisibleNotMarker(int i) {
  for (int j = nextVisible(i); j; j = nextVisible(j))
    if (classAt(j) != ED_MARKER) return j;
  return 0;
}

// Nested fields are counted so that their splits and ends are passed over. With START 3, START 4,
// SPLIT 5, END 6, SPLIT 7, END 8, the split of 3 is 7: bead 4 raises depth, 5 is ignored, 6 lowers
// it. Reaching the field's own end while looking for a split gives 0. Marks in H.gone are not
// looked at.
int fieldMatch(int start, int wanted) {
  int depth = 0;
  for (int i = start + 1; i < numBeads(); ++i) {
    const int k = classAt(i);
    if (k == ED_FIELD_START) ++depth;
    else if (k == ED_FIELD_END) {
      if (depth == 0) return wanted == ED_FIELD_END ? i : 0;
      --depth;
    } else if (k == ED_FIELD_SPLIT && depth == 0 && wanted == ED_FIELD_SPLIT) {
      return i;
    }
  }
  return 0;
}
int fieldSplitOf(int start) { return fieldMatch(start, ED_FIELD_SPLIT); }
int fieldEndOf(int start) { return fieldMatch(start, ED_FIELD_END); }

const char* arg(const EdFieldStartBead* f, int k) { return EdFieldArg(f, k); }

// The value after the n-th occurrence of the option among the arguments.
const char* fieldOption(const EdFieldStartBead* f, const char* name, int n = 1) {
  // Argument 0 is not searched, and k + 1 must exist so that there is a value to return. For
  // "-pass a -pass b", n = 2 returns b. Asking for one more than there are gives null, which ends
  // the loops that count n upwards.
  for (int k = 1; k + 1 < f->numArgs; ++k) {
    const char* a = arg(f, k);
    if (a && std::strcmp(a, name) == 0 && --n == 0) return arg(f, k + 1);
  }
  return nullptr;
}
// For options that stand alone. Unlike fieldOption it also looks at the last argument, since no
// value has to follow.
bool hasOption(const EdFieldStartBead* f, const char* name) {
  for (int k = 1; k < f->numArgs; ++k)
    if (const char* a = arg(f, k); a && std::strcmp(a, name) == 0) return true;
  return false;
}

bool isHyperlinkMacro(const EdFieldStartBead* f) {
  const char* name = arg(f, 1);
  return name && (strcasecmp(name, "WP_HYPERLINK@") == 0 || strcasecmp(name, "WP_HTML_HYPERLINK@") == 0);
}

// Gives null for a bead that is not a paragraph, 0 included, and styleIs and the style tables
// accept null as no match.
const char* styleOfParagraph(int p) {
  return classAt(p) == ED_PARAGRAPH ? bead<EdParagraphBead>(p)->attrs->styleName : nullptr;
}
bool styleIs(const char* s, const char* name) { return s && std::strcmp(s, name) == 0; }

// The PARAGRAPH bead that ends the paragraph holding bead i.
int paragraphOf(int i) {
  // A paragraph's attributes sit on the bead that ends it, so the search goes forward, starting
  // with i itself. Reaching the end of the flow first gives 0.
  for (int j = i; j < numBeads(); ++j) {
    const int k = classAt(j);
    if (k == ED_PARAGRAPH) return j;
    if (k == ED_FLOW_END) return 0;
  }
  return 0;
}

// The text is copied before the variable is given back, so the result does not depend on the
// value's lifetime. A missing variable and one that is not a string both give an empty string.
std::string docVarString(const char* name) {
  KelData v = WpGetDocVar(W(), name);
  std::string s;
  if (v && KvIsString(v))
    if (const char* p = KvStrPtrFromDataPtr(v)) s = p;
  if (v) WpFreeDocVar(W(), v);
  return s;
}
// Only an array yields anything: a variable holding a single string gives an empty list, and
// elements that are not strings are passed over.
std::vector<std::string> docVarStrings(const char* name) {
  KelData v = WpGetDocVar(W(), name);
  std::vector<std::string> out;
  if (v && KvIsArray(v))
    for (int i = 0; i < KvArraySize(v); ++i)
      if (KelData e = KvArrayElement(v, i); e && KvIsString(e))
        if (const char* p = KvStrPtrFromDataPtr(e)) out.push_back(p);
  if (v) WpFreeDocVar(W(), v);
  return out;
}

// ---------------------------------------------------------------------------
// Preprocessing.

void buildTree() {
  const int n = numBeads();
  // The three tables are indexed by bead number, so slot 0 is spare. A cellWidth of -1 means that
  // the width in the cell's own record holds.
  H.nodes.assign(size_t(std::max(n, 1)) + 1, nullptr);
  H.gone.assign(size_t(std::max(n, 1)) + 1, 0);
  H.cellWidth.assign(size_t(std::max(n, 1)) + 1, -1);
  if (n < 2) HtmloutFatal("HtmloutPreprocess: can't find last section");
  // Bead 1 becomes the root and all the others start as its children in document order. The later
  // passes add depth by wrapping ranges of these peers.
  H.tree = ML_Tree_make_child(nullptr, 0, HtmloutCreateTreeNodeForBead(1));
  ML_Tree_specify_delete_function(H.tree, HtmloutTreeDelete);
  H.nodes[1] = H.tree;
  ML_Tree* last = nullptr;
  for (int i = 2; i < n; ++i)
    H.nodes[size_t(i)] = last = last ? ML_Tree_make_peer_immediate(last, 0, HtmloutCreateTreeNodeForBead(i))
                                     : ML_Tree_make_child(H.tree, 0, HtmloutCreateTreeNodeForBead(i));
}

// Takes beads out: their nodes leave the tree (nodes that carry tags stay).
void removeBead(int i) {
  // Makes a second removal harmless: the bead is no longer visible, so its deleted node is not
  // touched again.
  if (!visible(i)) return;
  H.gone[size_t(i)] = 1;
  // The root keeps its node even when bead 1 is marked gone, because the whole tree hangs from it.
  // For other beads the table entry is cleared, so nodeOf gives null and not a deleted node.
  if (ML_Tree* n = nodeOf(i); n && n != H.tree) {
    // A bead node never has children; tags are placed around, not under, beads.
    ML_Tree_delete(n);
    H.nodes[size_t(i)] = nullptr;
  }
}

// A field is replaced by its value: its start, method, split and end go.
void unfield(int start) {
  const int split = fieldSplitOf(start), end = fieldEndOf(start);
  // A field without its split or its end is left as it stands.
  if (!split || !end) return;
  if (nodeOf(start) && nodeOf(split) && nodeOf(start)->parent != nodeOf(split)->parent)
    HtmloutFatal("HtmloutProcessUnfield: bad nesting");
  // Takes out everything from the start to the split, and so any field nested in the method too.
  // The beads between split and end stay in the tree as ordinary text.
  for (int i = start; i <= split; ++i) removeBead(i);
  removeBead(end);
}
void deleteRange(int first, int last) {
  if (nodeOf(first) && nodeOf(last) && nodeOf(first)->parent != nodeOf(last)->parent)
    HtmloutFatal("HtmloutProcessDeleteBeads: bad nesting");
  for (int i = first; i <= last; ++i) removeBead(i);
}

// The list style of a paragraph: 1 bullet, 2 numbered, 3 menu, 4 directory, 0 none.
int listKindOfStyle(const char* s) {
  if (styleIs(s, "html_bullet_list")) return 1;
  if (styleIs(s, "html_num_list") || styleIs(s, "html_num_list_start")) return 2;
  if (styleIs(s, "html_menu_list")) return 3;
  if (styleIs(s, "html_dir_list")) return 4;
  return 0;
}

bool glossaryIsBullet(int start) {
  auto* f = bead<EdFieldStartBead>(start);
  const int end = fieldEndOf(start);
  const int para = paragraphOf(start);
  // The field must lie wholly inside one paragraph, else it cannot be that paragraph's list
  // marker.
  if (!end || !para || end > para) return false;
  // The first field of its paragraph.
  for (int i = start - 1; i >= 1; --i) {
    // Walking back stops at the start of the paragraph, marked by the previous paragraph, the flow
    // start, a cell end or a row start. An earlier visible field means this one is not the first.
    const int k = classAt(i);
    if (k == ED_PARAGRAPH || k == ED_FLOW_START || k == ED_CELL_END || k == ED_ROW_START) break;
    if (k == ED_FIELD_START && visible(i)) return false;
  }
  const char* name = f->blockName ? f->blockName : arg(f, 1);
  if (!name) return false;
  // The glossary name must fit the list style. "html_bullet" in a "html_bullet_list" paragraph is
  // a marker, while the same name in a numbered paragraph is not and its value stays as text.
  switch (listKindOfStyle(styleOfParagraph(para))) {
    case 1: return std::strcmp(name, "html_bullet") == 0;
    case 2: return std::strcmp(name, "html_numlist") == 0 || std::strcmp(name, "html_numliststart") == 0;
    case 3: return std::strcmp(name, "html_menu") == 0;
    case 4: return std::strcmp(name, "html_dir") == 0;
    default: return false;
  }
}

// Decides for each field in the main flow whether it stays whole for writeField or is replaced by
// its value. It must run before the wrapping passes, which see only the beads left visible here.
void preprocessFields() {
  const int flowEnd = W()->flowEnd > 0 ? W()->flowEnd : numBeads() - 1;
  for (int i = W()->flowStart > 0 ? W()->flowStart : 1; i < flowEnd && i < numBeads(); ++i) {
    if (classAt(i) != ED_FIELD_START || !visible(i)) continue;
    auto* f = bead<EdFieldStartBead>(i);
    switch (f->fieldType) {
      case 1:
      case 2:
      case 17:
      case 27:
        // Moving i to the field's end keeps the fields nested inside a kept field from being
        // changed one by one.
        if (const int end = fieldEndOf(i)) i = end;
        break;
      case 6:
        if (f->block[0] == 2 || (f->fieldFlags2 & ED_FLD2_PICTURE)) {
          if (const int end = fieldEndOf(i)) i = end;
        } else {
          // i stays at the start, so the loop goes on through the value and treats the fields
          // nested in it too.
          unfield(i);
        }
        break;
      case 9:
        if (glossaryIsBullet(i)) {
          // The marker goes altogether, value included, because the browser draws its own marker
          // for an LI.
          if (const int end = fieldEndOf(i)) deleteRange(i, end), i = end;
        } else {
          unfield(i);
        }
        break;
      case 16:
        if (isHyperlinkMacro(f)) {
          if (const int end = fieldEndOf(i)) i = end;
        } else {
          unfield(i);
        }
        break;
      default: unfield(i); break;
    }
  }
}

int kindOfStyle(const char* s) {
  static const struct { const char* name; int kind; } table[] = {
      {"html_h1", HT_H1}, {"html_h2", HT_H2}, {"html_h3", HT_H3}, {"html_h4", HT_H4}, {"html_h5", HT_H5},
      {"html_h6", HT_H6}, {"html_preformatted", HT_PRE}, {"html_blockquote", HT_BLOCKQUOTE},
      {"html_address", HT_ADDRESS}, {"html_bullet_list", HT_UL}, {"html_num_list_start", HT_OL},
      {"html_num_list", HT_OL}, {"html_menu_list", HT_MENU}, {"html_dir_list", HT_DIR}, {"html_hr", HT_HR},
      {"html_description_title", HT_DT}, {"html_description", HT_DD}, {"html_emphasis_text", HT_EM},
      {"html_strong_text", HT_STRONG}, {"html_code_text", HT_CODE}, {"html_sample_text", HT_SAMP},
      {"html_kbd_text", HT_KBD}, {"html_variable_text", HT_VAR}, {"html_definition_text", HT_DFN},
      {"html_citation_text", HT_CITE}};
  if (s)
    for (const auto& t : table)
      if (std::strcmp(s, t.name) == 0) return t.kind;
  // A null style and a name missing from the table both give a plain paragraph. The comparison is
  // case-sensitive.
  return HT_P;
}

// Climbs from a to the ancestor that is a peer of b; null when none is.
ML_Tree* peerAncestor(ML_Tree* a, ML_Tree* b) {
  for (ML_Tree* x = a; x; x = x->parent)
    if (x->parent == b->parent) return x;
  return nullptr;
}

// Gathers the visible beads from the first after a boundary up to the PARAGRAPH bead and wraps
// them as one HT_P element. With TEXT 5, TEXT 6 and PARAGRAPH 7, nodes 5 to 7 become the children,
// followed by the end tag. Whatever the style, the code is HT_P, and kind carries the real
// element.
void preprocessParaStyles() {
  int first = 0;
  for (int i = 1; i < numBeads(); ++i) {
    if (!visible(i)) continue;
    const int k = classAt(i);
    // These beads form the structure around paragraphs, so they stay outside the elements.
    // preprocessTables later needs the row starts and cell ends as peers of the paragraphs.
    if (k == ED_FLOW_START || k == ED_ROW_START || k == ED_CELL_END || k == ED_SECTION || k == ED_FLOW_END ||
        k == ED_FOOTNOTE_START || k == ED_HDRFTR_START || k == ED_GLOSSARY_START) {
      first = 0;
      continue;
    }
    if (!first) first = i;
    if (k != ED_PARAGRAPH) continue;
    ML_Tree* last = nodeOf(i);
    ML_Tree* start = nodeOf(first);
    for (int j = first; !start && j <= i; ++j) start = nodeOf(j);
    start = start ? peerAncestor(start, last) : nullptr;
    if (!start) HtmloutFatal("HtmloutPreprocessParaStyles: bad nesting");
    ML_Tree* p = HtmloutWrap(start, last, HT_P);
    // Both tags know the kind: the end tag is written by it too.
    tagOf(p)->kind = tagOf(ML_Tree_last_child(p))->kind = kindOfStyle(styleOfParagraph(i));
    first = 0;
  }
}

bool headingRow(int row) { return bead<EdRowStartBead>(row)->heading != 0; }
// A cell is a header when its row is marked as heading or when the paragraph found from `from` on
// has the style "html_cell_header". When no paragraph is found the style is null, and the row
// alone decides.
int cellCode(int row, int from) {
  const int p = EdTrySearchForBeadType(W(), from, ED_PARAGRAPH, 0);
  return headingRow(row) || styleIs(styleOfParagraph(p), "html_cell_header") ? HT_TH : HT_TD;
}

// The node that holds n at the level of level's children (n itself when it is one).
ML_Tree* topAt(ML_Tree* n, ML_Tree* levelParent) {
  while (n && n->parent != levelParent) n = n->parent;
  return n;
}

// Tables: each cell's content up to its CELL_END becomes a TD (TH) element, each
// row from its ROW_START to its last cell a TR element, and each run of rows a
// TABLE element.
void preprocessTables() {
  ML_Tree* firstRow = nullptr;
  ML_Tree* rowStart = nullptr;  // the ROW_START node of the open row
  ML_Tree* cellFirst = nullptr;
  int cellKind = HT_TD, row = 0;
  for (int i = 1; i < numBeads(); ++i) {
    if (!visible(i)) continue;
    const int k = classAt(i);
    if (k == ED_ROW_START) {
      rowStart = nodeOf(i);
      row = i;
      cellKind = cellCode(row, i);
      // The first cell begins right behind the ROW_START node, which stays outside the cell but
      // inside the TR element.
      cellFirst = rowStart->next;
    } else if (k == ED_CELL_END && rowStart) {
      ML_Tree* end = topAt(nodeOf(i), rowStart->parent);
      if (!end) HtmloutFatal("HtmloutProcessCellStart: can't find Cell Bead");
      // A cell without content of its own wraps just its CELL_END, so it still gets an element and
      // keeps its place in the row.
      ML_Tree* cell = HtmloutWrap(cellFirst && cellFirst != rowStart ? cellFirst : end, end, cellKind);
      if (bead<EdCellEndBead>(i)->cellFlags & ED_CELL_LASTINROW) {
        // Wrapping from the ROW_START node to the last cell puts that bead at the head of the TR,
        // where beadAfter finds it when the row is written.
        ML_Tree* tr = HtmloutWrap(rowStart, cell, HT_TR);
        if (!firstRow) firstRow = tr;
        const int next = nextVisibleNotMarker(i);
        ML_Tree* after = tr->next;
        while (after && !tagOf(after) && classAt(nodeData(after)->bead) == ED_MARKER) after = after->next;
        // The table goes on only when the next visible bead other than a marker starts a row and
        // that row is the peer that follows this one. Otherwise the run from firstRow to this row
        // is closed as a TABLE.
        if (classAt(next) != ED_ROW_START || topAt(nodeOf(next), tr->parent) != after) {
          HtmloutWrap(firstRow, tr, HT_TABLE);
          firstRow = nullptr;
        }
        rowStart = cellFirst = nullptr;
      } else {
        cellKind = cellCode(row, i);
        // Must come from the TD just made: the old cell nodes are now inside it, and their next
        // pointers no longer lead to the next cell.
        cellFirst = cell->next;
      }
    }
  }
}

// Relies on the layout made by preprocessParaStyles, in which the PARAGRAPH bead stands right
// before the end tag. Anything else gives 0, and callers treat that as no paragraph.
int paraBeadOf(ML_Tree* element) {
  ML_Tree* end = ML_Tree_last_child(element);
  ML_Tree* p = end ? end->prev : nullptr;
  HtmlNode* d = nodeData(p);
  return d && !d->tag && classAt(d->bead) == ED_PARAGRAPH ? d->bead : 0;
}

// Adds kind 5 for the two description styles, so titles and descriptions share one DL. The number
// is an index into the codes of listCode.
int listKind(int p) {
  const int k = listKindOfStyle(styleOfParagraph(p));
  if (k) return k;
  const char* s = styleOfParagraph(p);
  return styleIs(s, "html_description_title") || styleIs(s, "html_description") ? 5 : 0;
}
int listCode(int kind) {
  static const int codes[] = {0, HT_UL, HT_OL, HT_MENU, HT_DIR, HT_DL};
  return codes[kind];
}

// Builds the lists among the peers that start at first.
void buildLists(ML_Tree* first) {
  // Wraps each run of list paragraphs in one list element, then does the same for deeper levels.
  // Bullets at levels 0, 1, 1, 0 give one UL around all four and a second UL around the middle
  // two. The levels must have been set by preprocessLists.
  for (ML_Tree* e = first; e; e = e->next) {
    if (!isStart(e, HT_P)) continue;
    const int p = paraBeadOf(e);
    const int kind = p ? listKind(p) : 0;
    // listMark means the paragraph already belongs to a list, so coming across it again does not
    // wrap it twice.
    if (!kind || nodeData(nodeOf(p))->listMark) continue;
    const int level = nodeData(nodeOf(p))->level;
    nodeData(nodeOf(p))->listMark = 1;
    ML_Tree* last = e;
    bool nested = false;
    for (ML_Tree* x = e->next; x; x = x->next) {
      if (!isStart(x, HT_P)) break;
      const int q = paraBeadOf(x);
      if (!q) break;
      const int l = nodeData(nodeOf(q))->level;
      const int qk = listKind(q);
      if (l < level) break;
      // Deeper paragraphs belong to the item before them, whether they have a list style or not.
      // They are left unmarked so that the nested pass below can claim them.
      if (l > level) {
        if (qk) nested = true;
        last = x;
        continue;
      }
      // A paragraph of the same level and kind continues the list. "html_num_list_start" is the
      // exception: it ends the run, so that numbering begins again in a new OL.
      if (qk == kind && !styleIs(styleOfParagraph(q), "html_num_list_start")) {
        nodeData(nodeOf(q))->listMark = 1;
        last = x;
        continue;
      }
      // In a numbered list, a paragraph of the same level without a list style is kept inside, so
      // the numbering goes on after it.
      if (kind == 2 && !styleIs(styleOfParagraph(q), "html_num_list_start") && !qk) {
        last = x;
        continue;
      }
      break;
    }
    ML_Tree* list = HtmloutWrap(e, last, listCode(kind));
    if (nested) {
      // The deeper paragraphs of the items form lists inside this one.
      for (ML_Tree* c = list->child; c; c = c->next) {
        if (!isStart(c, HT_P)) continue;
        const int q = paraBeadOf(c);
        // One call is enough, as buildLists goes on through all the peers behind c. Items of the
        // outer level carry a mark already and are passed over.
        if (q && nodeData(nodeOf(q))->level > level && listKind(q) && !nodeData(nodeOf(q))->listMark) {
          buildLists(c);
          break;
        }
      }
    }
    // e now lies inside the list, so going on from it would follow the list's own children.
    // Continuing from the list reaches the next peer outside.
    e = list;
  }
}

void preprocessLists() {
  for (int i = 1; i < numBeads(); ++i) {
    if (!visible(i) || classAt(i) != ED_PARAGRAPH) continue;
    HtmlNode* d = nodeData(nodeOf(i));
    // All levels are resolved before any list is built, because buildLists compares a paragraph
    // with those that follow it.
    if (!d || d->bead != i) HtmloutFatal("HtmloutPreprocessLists: node list out of synch");
    WpParaAttrs a{};
    WpResolveParaAttrs(W(), &a, i);
    d->level = a.level;
  }
  // Every chain of peers that holds paragraph elements.
  std::vector<ML_Tree*> chains;
  // The chain heads are collected before anything is wrapped, as wrapping changes the tree being
  // walked. buildLists goes on past peers that are not paragraphs, so a later head may already be
  // in a list, and listMark keeps it from being wrapped again.
  for (ML_Tree* n = H.tree; n; n = ML_Tree_next(n))
    if (isStart(n, HT_P) && (!n->prev || !isStart(n->prev, HT_P))) chains.push_back(n);
  for (ML_Tree* c : chains) buildLists(c);
}

int blockCode(const char* s) {
  static const struct { const char* name; int code; } table[] = {
      {"html_blockquote", HT_BLOCKQUOTE}, {"html_preformatted", HT_PRE}, {"html_emphasis_text", HT_EM},
      {"html_strong_text", HT_STRONG}, {"html_kbd_text", HT_KBD}, {"html_variable_text", HT_VAR},
      {"html_definition_text", HT_DFN}, {"html_citation_text", HT_CITE}, {"html_code_text", HT_CODE},
      {"html_sample_text", HT_SAMP}};
  if (s)
    for (const auto& t : table)
      if (std::strcmp(s, t.name) == 0) return t.code;
  return 0;
}

// The mask says whether the paragraph sets its justification itself; centring that comes from a
// style does not count here. The shift brings the value down, so masked flags of 16 give 2.
bool ownCentre(int p) {
  const WpParaGroup& g = bead<EdParagraphBead>(p)->attrs->para;
  return (g.paraMask & WP_PM_JUSTIFY) && ((g.v.paraFlags & WP_PF_JUSTIFY) >> 3) == 2;
}

// Wraps runs of peer paragraph elements that share a key (0: none).
template <class Key>
void wrapRuns(Key key, bool centre) {
  // Collected before any wrapping, so the walk does not run into the new elements.
  std::vector<ML_Tree*> elements;
  for (ML_Tree* n = H.tree; n; n = ML_Tree_next(n))
    if (isStart(n, HT_P)) elements.push_back(n);
  for (size_t i = 0; i < elements.size();) {
    const int p = paraBeadOf(elements[i]);
    const int k = p ? key(p) : 0;
    if (!k) {
      ++i;
      continue;
    }
    size_t j = i;
    // Being next in the list is not enough: the two must also be direct peers, so a run does not
    // reach across a table or out of a cell.
    while (j + 1 < elements.size() && elements[j]->next == elements[j + 1] && paraBeadOf(elements[j + 1]) &&
           key(paraBeadOf(elements[j + 1])) == k)
      ++j;
    // For centring, the key only says yes or no and the element is HT_CENTER; otherwise the key is
    // itself the tag code.
    HtmloutWrap(elements[i], elements[j], centre ? HT_CENTER : k);
    i = j + 1;
  }
}

// Text attributes.
enum { TA_B, TA_I, TA_U, TA_TT, TA_SUP, TA_SUB, TA_STRIKE, TA_COLOR, TA_SIZE, TA_FACE };

bool isBlack(const WpColorDef* c) { return !c || (c->c == 0 && c->m == 0 && c->y == 0 && c->k == 255); }

// Whether the text bead has the attribute; its FONT value in *value.
bool hasAttr(int i, int which, std::string* value) {
  // The run's own settings are tried first, then what it inherits. value is filled only for size,
  // colour and face, where it also decides whether two runs can share one FONT element.
  const WpTextGroup& g = bead<EdTextBead>(i)->attrs->text;
  auto test = [&](const WpTextAttrs& v, uint32_t mask) -> bool {
    switch (which) {
      case TA_B: return (mask & WP_TM_BOLD) && (v.textFlags & WP_TF_BOLD);
      case TA_I: return (mask & WP_TM_ITALIC) && (v.textFlags & WP_TF_ITALIC);
      case TA_U: return (mask & WP_TM_UNDERLINE) && (v.textFlags & WP_TF_UNDERLINE);
      case TA_TT: return (mask & WP_TM_FACE) && v.face && std::strcmp(v.face, "Courier") == 0;
      case TA_SUP: return (mask & WP_TM_POSITION) && v.position > 0;
      case TA_SUB: return (mask & WP_TM_POSITION) && v.position < 0;
      case TA_STRIKE: return (mask & WP_TM_STRIKE) && (v.textFlags & WP_TF_STRIKE);
      case TA_SIZE:
        if ((mask & WP_TM_SIZE) && v.size != 12 && v.size > 0) return *value = std::to_string(v.size), true;
        return false;
      case TA_COLOR: {
        if (!(mask & WP_TM_COLOR) || !v.color) return false;
        const bool black = isBlack(WpGetColorFromName(W(), v.color));
        // Black text needs no colour when the body text is black as well. On a body of another
        // colour, black is written out.
        if (black && H.bodyBlack) return false;
        *value = v.color;
        return true;
      }
      case TA_FACE:
        if ((mask & WP_TM_FACE) && v.face && std::strcmp(v.face, "Times") != 0) return *value = v.face, true;
        return false;
      default: return false;
    }
  };
  // Only settings that the run itself makes count here, as the mask has a bit for each.
  if (test(g.v, g.textMask)) return true;
  static const uint32_t own[] = {WP_TM_BOLD, WP_TM_ITALIC, WP_TM_UNDERLINE, WP_TM_FACE, WP_TM_POSITION,
                                 WP_TM_POSITION, WP_TM_STRIKE, WP_TM_COLOR, WP_TM_SIZE, WP_TM_FACE};
  // A bit set in the mask means that the run has decided for itself and the test above said no, so
  // nothing is inherited. A run that turns bold off in a bold style therefore gets no B. Strike is
  // taken from the run alone.
  if ((g.textMask & own[which]) || which == TA_STRIKE) return false;
  const char* style = styleOfParagraph(paragraphOf(i));
  // In a paragraph with a style whose name starts with "html_", in any case, attributes that the
  // run does not set itself are left out.
  if (style && strncasecmp(style, "html_", 5) == 0) return false;
  WpTextAttrs r{};
  WpResolveTextAttrs(W(), &r, i);
  // Resolution fills in all the attributes, so each of them is tested as if it were set.
  return test(r, WP_TM_ALL);
}

bool isTextAttrStart(const ML_Tree* n) {
  HtmlTagRec* t = tagOf(n);
  return t && !t->end && t->textAttr;
}
// The top of n's run side: climbing out of text-attribute elements that begin (or
// end) exactly at n.
ML_Tree* climbFirst(ML_Tree* n) {
  while (n->parent && isTextAttrStart(n->parent) && n->parent->child == n) n = n->parent;
  return n;
}
// n ends its element when the only node after it is the end tag. The climb goes on through as many
// text attribute elements as end there.
ML_Tree* climbLast(ML_Tree* n) {
  while (n->parent && isTextAttrStart(n->parent) && n->next && !n->next->next && tagOf(n->next) &&
         tagOf(n->next)->end)
    n = n->parent;
  return n;
}

void wrapTextRun(int first, int last, int which, const std::string& value) {
  static const int codes[] = {HT_B, HT_I, HT_U, HT_TT, HT_SUP, HT_SUB, HT_STRIKE, HT_FONT, HT_FONT, HT_FONT};
  // The run's ends climb out of text-attribute elements that begin (or end) exactly
  // there, as little as it takes for them to become peers.
  std::vector<ML_Tree*> firsts{nodeOf(first)}, lasts{nodeOf(last)};
  if (!firsts[0] || !lasts[0]) return;
  // Collects the node and each text attribute element that begins with it, from the inside out.
  // firsts[i] is thus i steps up, and lasts is built the same way from the other end.
  for (ML_Tree* n = firsts[0]; n->parent && isTextAttrStart(n->parent) && n->parent->child == n;) firsts.push_back(n = n->parent);
  for (ML_Tree* n = lasts[0]; n->parent && isTextAttrStart(n->parent) && n->next && !n->next->next && tagOf(n->next) &&
                              tagOf(n->next)->end;)
    lasts.push_back(n = n->parent);
  ML_Tree *top = nullptr, *b = nullptr;
  // Tries pairs by the total number of steps up, fewest first. With the first text inside a B and
  // the last outside it, sum 0 finds different parents; at sum 1 the B and the last text are
  // peers, so the new element goes around both.
  for (size_t sum = 0; !top && sum < firsts.size() + lasts.size(); ++sum)
    for (size_t i = 0; i <= sum && !top; ++i)
      if (i < firsts.size() && sum - i < lasts.size() && firsts[i]->parent == lasts[sum - i]->parent)
        top = firsts[i], b = lasts[sum - i];
  // Elements may not overlap, so when no pair has a common parent the run is left unwrapped.
  if (!top) return;
  ML_Tree* e = HtmloutWrap(top, b, codes[which]);
  HtmlTagRec* t = tagOf(e);
  t->textAttr = 1;
  // Three attributes share the FONT tag, and kind tells writeTag which one to write. The other
  // attributes get -1, as their code says enough.
  t->kind = which == TA_COLOR ? HT_FONT_COLOR : which == TA_SIZE ? HT_FONT_SIZE : which == TA_FACE ? HT_FONT_FACE : -1;
  if (which == TA_SIZE) t->size = std::atoi(value.c_str());
  // The record keeps the name that WpColorName returns rather than a pointer into value, whose
  // text changes with the next run.
  if (which == TA_COLOR) t->color = WpColorName(W(), value.c_str());
  if (which == TA_FACE) t->face = WpFontName(W(), value.c_str());
}

// One pass over the main flow for each attribute. Later passes meet the elements of earlier ones,
// and so the run ends have to be compared after climbing.
void preprocessTextAttrs() {
  const int flowEnd = W()->flowEnd > 0 ? W()->flowEnd : numBeads() - 1;
  // The passes follow the order of the TA_ values. Strict mode stops after the sizes and so makes
  // no FACE elements.
  const int passes = H.strict ? TA_SIZE : TA_FACE;
  for (int which = TA_B; which <= passes; ++which) {
    int runFirst = 0, runLast = 0;
    std::string runValue;
    auto close = [&] {
      if (runFirst) wrapTextRun(runFirst, runLast, which, runValue);
      runFirst = runLast = 0;
    };
    for (int i = W()->flowStart > 0 ? W()->flowStart : 1; i < flowEnd && i < numBeads(); ++i) {
      if (!visible(i)) continue;
      const int k = classAt(i);
      // A field that is still here belongs to writeField. It ends the run, and its text is skipped
      // so that no attribute tag lands inside it.
      if (k == ED_FIELD_START) {
        close();
        if (const int end = fieldEndOf(i)) i = end;
        continue;
      }
      std::string value;
      if (k != ED_TEXT || !hasAttr(i, which, &value)) {
        close();
        continue;
      }
      if (runFirst && value == runValue) {
        // With "a" already inside a B and "b" plain, the climb from a reaches the B, whose next
        // peer is b, so both can be in one I. When something lies between them, the run is closed
        // and a new one begins.
        ML_Tree* endTop = climbLast(nodeOf(runLast));
        ML_Tree* startTop = climbFirst(nodeOf(i));
        if (endTop->next == startTop) {
          runLast = i;
          continue;
        }
      }
      close();
      runFirst = runLast = i;
      runValue = value;
    }
    close();
  }
}

}  // namespace

void HtmloutPreprocess() {
  buildTree();
  static const char* const colors[16] = {"Black", "White",  "Red",    "Green",   "Blue", "Silver", "Gray", "Maroon",
                                         "Purple", "Fuchsia", "Lime", "Olive", "Yellow", "Navy", "Teal", "Aqua"};
  // Filled before anything is written, because colorText compares against these names to choose
  // between a colour name and a number.
  for (int i = 0; i < 16; ++i) H.colorNames[i] = WpColorName(W(), colors[i]);
  // The body's text colour decides whether black runs need a colour of their own.
  if (const WpColorDef* text = WpGetColorFromName(W(), "HtmlText@")) H.bodyBlack = isBlack(text);
  const int flowEnd = W()->flowEnd > 0 ? W()->flowEnd : numBeads() - 1;
  const int section = EdTrySearchBackForBeadType(W(), flowEnd, ED_SECTION, 1);
  if (!section) HtmloutFatal("HtmloutPreprocess: can't find last section");
  auto* s = bead<EdSectionBead>(section);
  H.textWidth = s->pageWidth - s->leftMargin - s->rightMargin;
  // The text width is divided by when percentages are worked out, so a page whose margins leave
  // nothing falls back to 8000.
  if (H.textWidth <= 0) H.textWidth = 8000;
  if (KelData v = WpGetDocVar(W(), "HTMLCellWidthPolicy@")) {
    // Only the integers 0 to 2 are accepted; anything else leaves H.policy unchanged. 0 writes the
    // table width in pixels, 1 as a percentage, and 2 leaves out the widths of tables and cells.
    if (KvIsInt(v) && KvIntFromDataPtr(v) >= 0 && KvIntFromDataPtr(v) <= 2) H.policy = KvIntFromDataPtr(v);
    WpFreeDocVar(W(), v);
  }
  // The order is fixed. Fields settle which beads are visible, cells are wrapped around finished
  // paragraph elements, and lists are then built inside each cell as well as outside tables. Text
  // attributes come last and stay inside the paragraphs.
  preprocessFields();
  preprocessParaStyles();
  preprocessTables();
  preprocessLists();
  // Block elements come before centring, so a CENTER goes inside a blockquote when only some of
  // its paragraphs are centred.
  wrapRuns([](int p) { return blockCode(styleOfParagraph(p)); }, false);
  wrapRuns([](int p) { return ownCentre(p) ? 1 : 0; }, true);
  preprocessTextAttrs();
}

// ---------------------------------------------------------------------------
// Output.

namespace {

constexpr size_t kLineLength = 78;

void put(const std::string& s) {
  if (s.empty() || !H.out) return;
  std::fwrite(s.data(), 1, s.size(), H.out);
  const size_t nl = s.find_last_of('\n');
  // column counts the bytes since the last line end: after "ab\ncd" it is 2. newlineIfNeeded and
  // the wrapping depend on it, so output has to go through put or putNumber.
  H.column = nl == std::string::npos ? H.column + int(s.size()) : int(s.size() - nl - 1);
}
void putNumber(int n) {
  if (H.out) std::fprintf(H.out, "%d", n);
  H.column += 1;
}
// Does nothing at the start of a line, so calling it twice leaves no blank line.
void newlineIfNeeded() {
  if (H.column) put("\n");
}

// Comment text that cannot end the comment: a "-" after a "-", and a final "-",
// are written as references.
std::string commentSafe(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = text[i] == '-';
    // The source text is looked at, not what was written, so "a--b-" becomes "a-&#45;b&#45;".
    if (dash && ((i > 0 && text[i - 1] == '-') || i + 1 == text.size())) out += "&#45;";
    else out += text[i];
  }
  return out;
}
// A comment inside running text (a field's method and end) is followed by no line
// end: a browser would show the line end as a space the document does not have.
void comment(const std::string& text, bool escape, bool inText = false) {
  put("<!--");
  put(escape ? HtmloutEscapeText(text, false) : commentSafe(text));
  put("-->");
  if (!inText) newlineIfNeeded();
}

void putWrapped(const std::string& text) {
  std::string rest = text;
  // Each turn writes one line and keeps the rest. It stops when the rest fits or no place to cut
  // is found, and then the rest is written as it is.
  while (size_t(H.column) + rest.size() > kLineLength) {
    size_t candidate = std::string::npos, cut = std::string::npos;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] != ' ') continue;
      size_t j = i;
      while (j > 0 && rest[j - 1] == ' ') --j;
      // A space that follows "<" directly, or after more spaces, is no place to break, since the
      // "<" would then end the line.
      if (j > 0 && rest[j - 1] == '<') continue;
      // Remembers the last space that still fits; the first one past the limit makes the cut. At
      // column 70 with spaces at 5 and 12, 75 fits and 82 does not, so the cut is at 5. When no
      // space fits, the cut is at the first one past the limit.
      if (size_t(H.column) + i < kLineLength + 1) {
        candidate = i;
      } else {
        cut = candidate != std::string::npos ? candidate : i;
        break;
      }
    }
    if (cut == std::string::npos) break;
    put(rest.substr(0, cut));
    put("\n");
    // The space at the cut is dropped, because the line end takes its place.
    rest = rest.substr(cut + 1);
  }
  put(rest);
}

// An escaped text, broken into lines unless it must not be.
void putEscaped(const std::string& e, bool noBreak) {
  if (noBreak || size_t(H.column) + e.size() <= kLineLength) {
    put(e);
    return;
  }
  // Text that already has line ends is wrapped one line at a time, so those ends stay where they
  // were.
  size_t start = 0;
  for (;;) {
    const size_t nl = e.find('\n', start);
    putWrapped(e.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    put("\n");
    start = nl + 1;
  }
}

void putText(const std::string& text, bool noBreak, bool preformatted) {
  putEscaped(HtmloutEscapeText(text, preformatted), noBreak);
}

// Converts thousandths of an inch to pixels at 75 to the inch: 1000 gives 3020 / 40 = 75. Adding
// 20, half the divisor, rounds to the nearest pixel.
int px(int mils) { return (mils * 3 + 20) / 40; }

std::string colorText(const char* name) {
  if (name)
    for (const char* n : H.colorNames)
      if (n == name || (n && std::strcmp(n, name) == 0)) return name;
  const WpColorDef* c = WpGetColorFromName(W(), name);
  // Adds k to the component and takes the sum from 255, stopping at 0. With k = 0 and components
  // 0, 128 and 255 the result is "#ff7f00". An unknown colour uses k = 255 and comes out black.
  // The quotes are part of the result, while a known name is returned without them.
  auto part = [](int v, int k) { return v + k >= 256 ? 0 : 255 - (v + k); };
  const int k = c ? c->k : 255;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "\"#%02x%02x%02x\"", part(c ? c->c : 0, k), part(c ? c->m : 0, k),
                part(c ? c->y : 0, k));
  return buffer;
}

std::string titleOf() {
  std::string t = docVarString("HtmlTitle@");
  if (!t.empty()) return t;
  // Used only when it ends in ".kw" or ".html" with something before the ending; any other name
  // falls through to the output file's.
  t = docVarString("DocName$");
  for (const char* ending : {".kw", ".html"})
    if (t.size() > std::strlen(ending) && t.ends_with(ending)) return t.substr(0, t.size() - std::strlen(ending));
  // The directory and a final ".html" in any case are cut off, so "a/b.HTML" gives "b".
  t = H.output.substr(H.output.find_last_of('/') == std::string::npos ? 0 : H.output.find_last_of('/') + 1);
  if (t.size() >= 5 && strcasecmp(t.c_str() + t.size() - 5, ".html") == 0) t.resize(t.size() - 5);
  return t;
}

// A space followed by ".", a digit, more digits and points, a space and a digit
// becomes a line break.
std::string ascHeader(std::string t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != ' ' || t[i + 1] != '.') continue;
    size_t j = i + 2;
    if (j >= t.size() || !std::isdigit(static_cast<unsigned char>(t[j]))) continue;
    while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.')) ++j;
    // In "x .5.2 3" the scan passes "5.2" and stops at the space; a digit follows, so the space
    // before ".5.2" becomes a line end. Both bounds are tested before the characters are read.
    if (j + 1 < t.size() && t[j] == ' ' && std::isdigit(static_cast<unsigned char>(t[j + 1]))) t[i] = '\n';
  }
  return t;
}

void writeHead() {
  put("<HTML>");
  newlineIfNeeded();
  put("<HEAD>");
  newlineIfNeeded();
  put("<TITLE>");
  putText(titleOf(), true, false);
  put("</TITLE>");
  newlineIfNeeded();
  if (const std::string a = docVarString("HtmlAscHeader@"); !a.empty()) {
    comment("Kv:WP:DocVar:HtmlAscHeader@:\"" + ascHeader(a) + "\"", false);
    newlineIfNeeded();
  }
  if (const std::string base = docVarString("HtmlBaseURL@"); !base.empty()) {
    put("<BASE HREF=\"");
    putText(base, true, false);
    put("\">");
    newlineIfNeeded();
  }
  const time_t now = std::time(nullptr);
  std::string when = std::ctime(&now);
  // ctime ends its text with a line end, which would otherwise break the generator comment in two.
  if (!when.empty() && when.back() == '\n') when.pop_back();
  char generator[256];
  const bool authoring = EdFindDocVar(W(), "HtmlAuthoringSystem$") != 0;
  std::snprintf(generator, sizeof generator,
                authoring ? "Created by Corvexware DOZU Vozuzi, Release %.2f (%s) on %s"
                          : "Filtered from Corvexware Dedir, Release %.2f (%s) on %s",
                5.0, "1416005", when.c_str());
  comment(generator, false);
  newlineIfNeeded();
  // Generator comments that came in with the document are left out, as this run has just written
  // its own. The match is anywhere in the text.
  for (const std::string& c : docVarStrings("HtmlHeadComments@"))
    if (!c.empty() && c.find("Created by Corvexware DOZU Vozuziing System") == std::string::npos &&
        c.find("Created by Corvexware DOZU Vozuzi") == std::string::npos &&
        c.find("Filtered from Corvexware Dedir") == std::string::npos)
      comment(c, false);
  for (const std::string& t : docVarStrings("HtmlHeadTags@"))
    if (!t.empty()) {
      // Written as it stands, without escaping, because the variable holds finished tags.
      putWrapped(t);
      newlineIfNeeded();
    }
  const int vars = EdTrySearchBackForBeadType(W(), numBeads() - 1, ED_DOCVARS_START, 1);
  // Without a variables section the loop begins at numBeads and does not run.
  for (int i = vars ? vars + 1 : numBeads(); i < numBeads() && classAt(i) != ED_DOCVARS_END; ++i) {
    if (classAt(i) != ED_DOCVAR) continue;
    const char* name = bead<EdDocVarBead>(i)->name;
    // The test is case-sensitive, so "HtmlTitle@" does not match "HTML". Variables whose value is
    // not a string come back empty from docVarString and are not written either.
    if (!name || std::strncmp(name, "HTML", 4) != 0) continue;
    if (const std::string v = docVarString(name); !v.empty()) comment("Kv:WP:DocVar:" + std::string(name) + ":\"" + v + "\"", false);
  }
  put("</HEAD>");
  newlineIfNeeded();
}

// The bead of a class that follows a tag node in pre-order.
int beadAfter(ML_Tree* n, int cls) {
  // Starts behind n and goes on in document order, not stopping at the end of n's element. The
  // passes therefore have to make sure that the element holds such a bead.
  for (ML_Tree* x = ML_Tree_next(n); x; x = ML_Tree_next(x)) {
    HtmlNode* d = nodeData(x);
    if (d && !d->tag && classAt(d->bead) == cls) return d->bead;
  }
  return 0;
}

// Alignment 0 left, 1 right, 2 centre, 3 justified of a paragraph: its own, or with
// resolved set, what resolution gives when it sets none.
int ownAlign(int p, bool* set) {
  // The value is returned even when the paragraph does not set one, so callers must look at *set
  // before using it.
  const WpParaGroup& g = bead<EdParagraphBead>(p)->attrs->para;
  *set = g.paraMask & WP_PM_JUSTIFY;
  return (g.v.paraFlags & WP_PF_JUSTIFY) >> 3;
}
int resolvedAlign(int p) {
  WpParaAttrs a{};
  WpResolveParaAttrs(W(), &a, p);
  return (a.paraFlags & WP_PF_JUSTIFY) >> 3;
}

void alignedStart(const char* name, int align) {
  // Centring (2) adds no attribute, since wrapRuns has put a CENTER element around paragraphs that
  // centre themselves. JUSTIFY is left out in strict mode.
  put(std::string("<") + name);
  if (align == 1) put(" ALIGN=RIGHT");
  else if (align == 3 && !H.strict) put(" ALIGN=JUSTIFY");
  put(">");
}

// Table grid.
int cellWidthOf(int cell) {
  // A width that buildColumns has adjusted comes before the one in the cell's record.
  return H.cellWidth[size_t(cell)] >= 0 ? H.cellWidth[size_t(cell)] : bead<EdCellEndBead>(cell)->attrs->width;
}

void insertCol(int pos, int expected) {
  // The grid holds the right edges of the columns in ascending order, and findCol depends on that.
  // An expected index of 0 or more is checked against the place found, while -1 skips the check.
  size_t at = 0;
  while (at < H.grid.size() && H.grid[at] <= pos) ++at;
  if (expected >= 0 && size_t(expected) != at) HtmloutFatal("HtmloutProcessTableInsertCol: wrong place in array");
  H.grid.insert(H.grid.begin() + long(at), pos);
}

// The column at pos from the first column on (exact, or the nearest within the
// tolerance); with insert, a new column when none is; -1 otherwise.
int findCol(int pos, int first, int tolerance, bool insert) {
  if (first < 0) first = 0;
  int best = -1, bestDistance = 0;
  for (size_t c = size_t(first); c < H.grid.size(); ++c) {
    const int d = std::abs(H.grid[c] - pos);
    if (d == 0) return int(c);
    // The edges ascend, so once the distance grows it cannot shrink again. With edges 1000 and
    // 2000, position 1900 has distances 900 and 100 and gives column 1 under a tolerance of 250.
    if (best >= 0 && d > bestDistance) break;
    if (best < 0 || d < bestDistance) best = int(c), bestDistance = d;
  }
  if (best >= 0 && bestDistance <= tolerance) {
    if (best < first) HtmloutFatal("HtmloutProcessTableFindColPos: bad array index");
    return best;
  }
  if (!insert) return -1;
  insertCol(pos, -1);
  // Inserting shifts the later columns, so the index is looked up afresh with an exact match.
  return findCol(pos, 0, 0, false);
}

// The visible cell ends of the row that starts at row.
std::vector<int> rowCells(int row) {
  std::vector<int> cells;
  // Stops after the cell marked last in its row. The next row start or the end of the flow also
  // stops it, so a row without that mark cannot run into the next one.
  for (int i = nextVisible(row); i; i = nextVisible(i)) {
    const int k = classAt(i);
    if (k == ED_ROW_START || k == ED_FLOW_END) break;
    if (k == ED_CELL_END) {
      cells.push_back(i);
      if (bead<EdCellEndBead>(i)->cellFlags & ED_CELL_LASTINROW) break;
    }
  }
  return cells;
}

void buildColumns(int firstRow) {
  // Works out one set of column edges for all rows of the table. The first row sets them, and
  // later rows either move their edges onto them or add new ones. In the end each cell edge lies
  // exactly on a column, which cellStart needs because it looks edges up with tolerance 0.
  H.grid.clear();
  long marginTotal = 0;
  int count = 0;
  bool first = true;
  for (int row = firstRow; row && classAt(row) == ED_ROW_START;) {
    const std::vector<int> cells = rowCells(row);
    int pos = 0;
    for (size_t j = 0; j < cells.size(); ++j) {
      const WpCellRec* r = bead<EdCellEndBead>(cells[j])->attrs;
      pos += cellWidthOf(cells[j]);
      marginTotal += (r->leftCellMargin + r->rightCellMargin) / 2;
      ++count;
      if (first) {
        insertCol(pos, -1);
        continue;
      }
      // With edges 1000 and 2000 and a row of widths 1100 and 900, the first edge moves from 1100
      // to 1000. The second is then at 1900 and moves to 2000, so both cells end up 1000 wide.
      const int c = findCol(pos, 0, 250, false);
      if (c >= 0 && H.grid[size_t(c)] == pos) continue;
      bool newColumn = c < 0;
      // When the next cell's edge would land on the same column, moving both would leave that cell
      // without a column of its own. This edge then becomes a new column.
      if (!newColumn && j + 1 < cells.size()) {
        const int nextEdge = pos + cellWidthOf(cells[j + 1]);
        newColumn = findCol(nextEdge, 0, 250, false) == c;
      }
      if (newColumn) {
        insertCol(pos, -1);
      } else {
        // Snapping moves the cell's edge onto the column.
        H.cellWidth[size_t(cells[j])] = cellWidthOf(cells[j]) + H.grid[size_t(c)] - pos;
        pos = H.grid[size_t(c)];
      }
    }
    first = false;
    if (cells.empty()) break;
    const int next = nextVisibleNotMarker(cells.back());
    row = classAt(next) == ED_ROW_START ? next : 0;
  }
  // The mean of the left and right margins over all cells becomes CELLPADDING. A table without
  // cells gives 0.
  H.margin = count ? int(marginTotal / count) : 0;
}

void tableStart(ML_Tree* n) {
  const int row = beadAfter(n, ED_ROW_START);
  if (!row) HtmloutFatal("HtmloutProcessTableStart: can't find Cell Bead");
  // Must run before any row of the table is written, because the cells take their COLSPAN and
  // widths from the grid. Each table starts the grid anew.
  buildColumns(row);
  newlineIfNeeded();
  put("<TABLE");
  const int cell = EdTrySearchForBeadType(W(), row, ED_CELL_END, 0);
  if (!cell) HtmloutFatal("HtmloutProcessTableStart: can't find Cell Bead");
  const WpBorderAttrs& b = bead<EdCellEndBead>(cell)->attrs->border.v;
  int nonZero = 0, sum = 0;
  for (const WpBorderLine& l : b.lines)
    if (l.width) ++nonZero, sum += l.width;
  // The first cell speaks for the whole table: with two or more visible border lines, BORDER is
  // their mean width in pixels, but at least 1.
  if (nonZero > 1) {
    put(" BORDER=");
    putNumber(std::max(1, px(sum / nonZero)));
  }
  const int last = H.grid.empty() ? 0 : H.grid.back();
  if (H.policy == 0) {
    put(" WIDTH=");
    putNumber(px(last));
  } else if (H.policy == 1) {
    put(" WIDTH=\"" + std::to_string(std::lround(double(last) / H.textWidth * 100)) + "%\"");
  }
  put(" CELLPADDING=");
  putNumber(px(H.margin));
  put(">");
}

void rowStart(ML_Tree* n) {
  const int row = beadAfter(n, ED_ROW_START);
  if (!row) HtmloutFatal("HtmloutProcessTableStart: can't find Cell Bead");
  // The state starts over for each row. column0 is the column of the cell before, and -1 lets a
  // first cell that ends in column 0 get a COLSPAN of 1.
  H.column0 = -1, H.rowPos = 0, H.rowPercent = 0, H.cellCount = 0;
  H.cellAlign.clear();
  H.cellValign.clear();
  int l = 0, c = 0, r = 0, t = 0, m = 0, b = 0;
  for (int cell : rowCells(row)) {
    // The last paragraph before the cell's end gives the alignment of the whole cell. A cell
    // without one counts as left, and justified counts as left too.
    const int p = EdTrySearchBackForBeadType(W(), cell, ED_PARAGRAPH, row);
    const int a = p ? resolvedAlign(p) : 0;
    const int h = a == 1 ? 1 : a == 2 ? 2 : 0;
    const int va = bead<EdCellEndBead>(cell)->attrs->cellAlign & 3;
    const int v = va == 1 || va == 3 ? 1 : va == 2 ? 2 : 0;
    H.cellAlign.push_back(h);
    H.cellValign.push_back(v);
    (h == 0 ? l : h == 1 ? r : c)++;
    (v == 0 ? t : v == 1 ? m : b)++;
  }
  // Picks the alignment that most cells share, so that cellStart has to write it only where a cell
  // differs. With one left and two centred cells the row is centred, and on a tie left comes
  // first, then centre.
  H.rowAlign = l < c ? (c < r ? 1 : 2) : (l < r ? 1 : 0);
  // Middle wins a tie with top, and bottom has to be strictly ahead. Middle is not written out
  // below, since it is what HTML uses by default.
  H.rowValign = m >= t ? (m < b ? 2 : 1) : (t < b ? 2 : 0);
  newlineIfNeeded();
  put("<TR");
  if (H.rowAlign == 2) put(" ALIGN=CENTER");
  else if (H.rowAlign == 1) put(" ALIGN=RIGHT");
  if (H.rowValign == 2) put(" VALIGN=BOTTOM");
  else if (H.rowValign == 0) put(" VALIGN=TOP");
  put(">");
}

void cellStart(ML_Tree* n, int code) {
  const int cell = beadAfter(n, ED_CELL_END);
  if (!cell) HtmloutFatal("HtmloutProcessCellStart: can't find Cell Bead");
  // A cell that holds a paragraph starts on a new line, while one with bare text goes on in the
  // same line.
  for (ML_Tree* x = ML_Tree_next(n); x && x != nodeOf(cell); x = ML_Tree_next(x))
    if (HtmlNode* d = nodeData(x); d && !d->tag && classAt(d->bead) == ED_PARAGRAPH) {
      newlineIfNeeded();
      break;
    }
  const int width = cellWidthOf(cell);
  // Looks for the column of the cell's right edge, starting from the column of the cell before. No
  // exact match means that the grid does not belong to this row, and that ends the program.
  const int column = findCol(H.rowPos + width, H.column0 < 0 ? 0 : H.column0, 0, false);
  if (column < 0) HtmloutFatal("HtmloutProcessCellStart: can't find column");
  put(std::string("<") + HtmloutTagStr(code));
  put(" COLSPAN=");
  // With edges 1000, 2000 and 3000, a cell of 2000 behind one of 1000 ends at 3000. That is column
  // 2, and less the previous column 0 it gives a COLSPAN of 2.
  putNumber(column - H.column0);
  int percent = 0;
  if (H.policy != 2) {
    const int last = H.grid.empty() ? 1 : std::max(1, H.grid.back());
    // The cell that ends on the last column takes what is left of 100, so rounding does not add
    // up. Three equal cells get 33, 33 and 34.
    percent = size_t(column) + 1 == H.grid.size() ? 100 - H.rowPercent : int(std::lround(width * 100.0 / last));
    put(" WIDTH=\"" + std::to_string(percent) + "%\"");
  }
  const size_t k = size_t(H.cellCount);
  if (k < H.cellAlign.size() && H.cellAlign[k] != H.rowAlign)
    put(H.cellAlign[k] == 0 ? " ALIGN=LEFT" : H.cellAlign[k] == 1 ? " ALIGN=RIGHT" : " ALIGN=CENTER");
  if (k < H.cellValign.size() && H.cellValign[k] != H.rowValign)
    put(H.cellValign[k] == 0 ? " VALIGN=TOP" : H.cellValign[k] == 1 ? " VALIGN=MIDDLE" : " VALIGN=BOTTOM");
  put(">");
  // These values are what the next cell starts from, so they change only after this cell's
  // attributes are written.
  H.column0 = column;
  H.rowPos += width;
  H.rowPercent += percent;
  ++H.cellCount;
}

void rule(int p) {
  put("<HR");
  const WpParaRec* r = bead<EdParagraphBead>(p)->attrs;
  bool set = false;
  const int a = ownAlign(p, &set);
  if (set) put(a == 0 ? " ALIGN=LEFT" : a == 1 ? " ALIGN=RIGHT" : " ALIGN=CENTER");
  // The widest border line that the paragraph itself sets becomes the thickness of the rule. SIZE
  // is left out when it rounds to 0 pixels.
  if (r->border.borderMask & 0x3Fu) {
    int width = 0;
    for (int i = 0; i < WP_BORDER_LINES; ++i)
      if (r->border.borderMask & (1u << i)) width = std::max<int>(width, r->border.v.lines[i].width);
    if (px(width) > 0) {
      put(" SIZE=");
      putNumber(px(width));
    }
  }
  // One indent set by the paragraph is enough, and then the resolved values of both sides count.
  // Indents of 1000 and 1000 in a text width of 8000 give 75%.
  if (r->para.paraMask & (WP_PM_LEFTINDENT | WP_PM_RIGHTINDENT)) {
    WpParaAttrs res{};
    WpResolveParaAttrs(W(), &res, p);
    if (res.leftIndent + res.rightIndent > 0 && H.textWidth > 0)
      put(" WIDTH=\"" +
          std::to_string(std::lround(double(H.textWidth - res.leftIndent - res.rightIndent) / H.textWidth * 100)) + "%\"");
  }
  put(">");
}

// Gives the browser substitutes for the faces it may not have. A name not listed is used alone,
// and null gives an empty string, for which writeTag leaves out FACE.
std::string faceList(const char* face) {
  const std::string f = face ? face : "";
  if (f == "Times") return "times, roman, times new roman";
  if (f == "Helvetica") return "helvetica, helv, geneva";
  if (f == "Courier") return "courier, courier new";
  if (f == "Bookman") return "bookman, book";
  if (f == "Symbol") return "symbol";
  if (f == "Zapf Dingbats") return "zapf dingbats";
  return f;
}

// Maps points to the HTML sizes 1 to 7. The 12 points of size 3 get no FONT element from hasAttr,
// as 3 is the browser's default.
int fontSize(int points) {
  if (points < 9) return 1;
  if (points <= 11) return 2;
  if (points == 12) return 3;
  if (points <= 15) return 4;
  if (points <= 20) return 5;
  if (points <= 29) return 6;
  return 7;
}

void writeTag(ML_Tree* n) {
  const HtmlTagRec* t = tagOf(n);
  const char* name = HtmloutTagStr(t->code);
  const bool start = !t->end;
  switch (t->code) {
    case HT_P: {
      // Paragraph elements all have the code HT_P, and kind chooses what is written. Kinds without
      // a branch here, such as HT_PRE or HT_BLOCKQUOTE, come out as P inside the element that
      // wrapRuns has put around them.
      const int kind = t->kind;
      const int p = start ? beadAfter(n, ED_PARAGRAPH) : 0;
      if (kind >= HT_H1 && kind <= HT_H6 ? true : kind == HT_ADDRESS) {
        const char* k = HtmloutTagStr(kind);
        if (start) {
          bool set = false;
          const int a = p ? ownAlign(p, &set) : 0;
          newlineIfNeeded();
          alignedStart(k, set ? a : 0);
        } else {
          put(std::string("</") + k + ">");
          newlineIfNeeded();
        }
      } else if (kind == HT_HR) {
        if (start && p) {
          newlineIfNeeded();
          rule(p);
        }
      } else if (kind == HT_UL || kind == HT_OL || kind == HT_MENU || kind == HT_DIR) {
        // Items get no end tag, which HTML allows: the next item or the end of the list closes
        // them. DT and DD are handled the same way.
        if (start) {
          newlineIfNeeded();
          put("<LI>");
        }
      } else if (kind == HT_DT || kind == HT_DD) {
        if (start) {
          newlineIfNeeded();
          put(kind == HT_DT ? "<DT>" : "<DD>");
        }
      } else if (start) {
        bool set = false;
        int a = p ? ownAlign(p, &set) : 0;
        // A plain paragraph without an alignment of its own takes the resolved one. Headings and
        // addresses use their own or none.
        if (p && !set) a = resolvedAlign(p);
        newlineIfNeeded();
        alignedStart("P", a);
      } else {
        put("</P>");
        newlineIfNeeded();
      }
      return;
    }
    case HT_PRE:
    case HT_BLOCKQUOTE:
    case HT_DL:
    case HT_UL:
    case HT_OL:
    case HT_MENU:
    case HT_DIR:
      if (start) {
        newlineIfNeeded();
        put(std::string("<") + name + ">");
      } else {
        put(std::string("</") + name + ">");
        newlineIfNeeded();
      }
      return;
    case HT_A:
    case HT_H1:
    case HT_H2:
    case HT_H3:
    case HT_H4:
    case HT_H5:
    case HT_H6:
    // These codes write nothing here: anchors are written by writeField, and headings and rules
    // come through kind on an HT_P tag.
    case HT_HR: return;
    case HT_TABLE:
    case HT_TR:
      if (start) {
        if (t->code == HT_TABLE) tableStart(n);
        else rowStart(n);
      } else {
        put(std::string("</") + name + ">");
        newlineIfNeeded();
      }
      return;
    case HT_TD:
    case HT_TH:
      if (start) cellStart(n, t->code);
      else put(std::string("</") + name + ">");
      return;
    case HT_FONT:
      if (!start) {
        put("</FONT>");
        return;
      }
      put("<FONT ");
      if (t->kind == HT_FONT_SIZE) {
        put("SIZE=");
        putNumber(fontSize(t->size));
      } else if (t->kind == HT_FONT_COLOR) {
        put("COLOR=" + colorText(t->color));
      } else if (t->kind == HT_FONT_FACE && !H.strict) {
        if (const std::string faces = faceList(t->face); !faces.empty()) put("FACE=\"" + faces + "\"");
      }
      put(">");
      return;
    case HT_BR: put("<BR>"); return;
    default: put(std::string(start ? "<" : "</") + name + ">"); return;
  }
}

// Text of the TEXT beads from first up to before end.
std::string beadsText(int first, int end) {
  std::string t;
  for (int i = first; i < end; ++i)
    if (classAt(i) == ED_TEXT) t += EdBeadText(bead<EdTextBead>(i));
  return t;
}

std::string symbolText(const std::string& text, const std::string& face) {
  // Strict mode writes no FACE, so symbol characters are replaced with plain look-alikes. Codes
  // 172 to 211 run four times from 1 to 10: 172 gives 1, 181 gives 10 and 182 gives 1 again.
  std::string out;
  for (unsigned char c : text) {
    // Spaces, tabs and line ends pass unchanged, so the text keeps its breaks.
    if (c < 33) {
      out += char(c);
      continue;
    }
    if (face == "Morewingbats") {
      out += '?';
    } else if (face == "Zapf Dingbats") {
      if (c == 42 || c == 43 || (c >= 46 && c <= 50) || (c >= 212 && c <= 253)) out += "->";
      else if (c >= 54 && c <= 56) out += "X";
      else if (c >= 57 && c <= 64) out += "+";
      else if (c >= 65 && c <= 107) out += "*";
      else if (c == 123) out += "`";
      else if (c == 124) out += "'";
      else if (c == 125) out += "``";
      else if (c == 126) out += "''";
      else if (c >= 172 && c <= 211) out += std::to_string((c - 172) % 10 + 1);
      else out += '?';
    } else {
      const bool keep = c == 33 || c == 35 || c == 37 || c == 38 || (c >= 40 && c <= 63) || c == 91 || c == 95 ||
                        (c >= 123 && c <= 126) || c == 160;
      out += keep ? char(c) : '?';
    }
  }
  return out;
}

// A text of the Symbol face escaped: each of its characters that stands for
// another than its byte's is that character's reference, as a reader draws the
// byte in any face as the Latin letter (the trade mark sign an O with a circumflex).
std::string escapeSymbolText(const std::string& text, bool preformatted) {
  std::string out;
  for (unsigned char c : text) {
    const unsigned u = KvSymbolFaceUnicode(c);
    // A character that stands for itself, or for which 0 comes back, goes through the normal
    // escaping one at a time, so "&" and "<" are still replaced.
    if (u && u != c) out += "&#" + std::to_string(u) + ";";
    else out += HtmloutEscapeText(std::string(1, char(c)), preformatted);
  }
  return out;
}

void writeText(int i) {
  std::string text = EdBeadText(bead<EdTextBead>(i));
  WpTextAttrs r{};
  WpResolveTextAttrs(W(), &r, i);
  const std::string face = r.face ? r.face : "";
  // The replacement must come before escaping, because it can produce ">" as in "->", which has to
  // become "&gt;".
  if (H.strict && (face == "Symbol" || face == "Symbol Swa" || face == "Zapf Dingbats" || face == "Morewingbats"))
    text = symbolText(text, face);
  // Inside a PRE element each added line end would be seen, so the text is neither wrapped nor
  // given BR elements.
  const bool pre = HtmloutTreeUnderNode(nodeOf(i), HT_PRE);
  if (!H.strict && face == "Symbol") putEscaped(escapeSymbolText(text, pre), pre);
  else putText(text, pre, pre);
}

std::string fixURL(std::string url) {
  // Turns backslashes into slashes, but only in the path. "file:a\b#c\d" becomes "file:a/b#c\d":
  // the scan starts behind the colon and stops at the last "#".
  if (url.find('\\') == std::string::npos) return url;
  size_t from = url.find(':');
  from = from == std::string::npos ? 0 : from + 1;
  // Behind "//" comes the host, so the path starts at the next slash. A URL with a host and no
  // slash after it is left as it is.
  if (url.compare(from, 2, "//") == 0) {
    const size_t slash = url.find('/', from + 2);
    from = slash == std::string::npos ? url.size() : slash;
  }
  size_t to = url.find_last_of('#');
  if (to == std::string::npos || to < from) to = url.size();
  for (size_t i = from; i < to; ++i)
    if (url[i] == '\\') url[i] = '/';
  return url;
}

void anchorStart(const std::string& url) {
  // Anchors cannot be nested. A second start with the same URL goes on in the open one, and a
  // different URL ends the program.
  if (H.anchorOpen) {
    if (url != H.anchor) HtmloutFatal("HtmloutProcessAnchorStart: previous anchor mismatch");
    return;
  }
  put("<A HREF=\"" + HtmloutEscapeText(fixURL(url), false) + "\">");
  H.anchor = url;
  H.anchorOpen = true;
}
void anchorEnd() {
  if (!H.anchorOpen) HtmloutFatal("HtmloutProcessAnchorEnd: null curr_anchor");
  put("</A>");
  H.anchor.clear();
  H.anchorOpen = false;
}

void image(int start, const EdFieldStartBead* f, int split, int end) {
  const char* given = fieldOption(f, "-htmlImg");
  // The "-htmlImg" option comes before the first argument as the source. A source that is empty or
  // all blanks ends the program.
  std::string src = given ? given : arg(f, 1) ? arg(f, 1) : "";
  if (src.find_first_not_of(" \t") == std::string::npos) HtmloutFatal("HtmloutProcessFieldImage: empty URL");
  src = fixURL(src);
  put("<IMG SRC=\"" + HtmloutEscapeText(src, false) + "\"");
  if (const char* a = fieldOption(f, "-htmlAlign")) put(" ALIGN=" + HtmloutEscapeText(a, false));
  const char* alt = fieldOption(f, "-htmlAlt");
  // ALT is written in every case, with the source standing in when no text is given.
  put(" ALT=\"" + HtmloutEscapeText(alt ? alt : src, false) + "\"");
  if (hasOption(f, "-htmlIsmap")) put(" ISMAP");
  for (int i = split + 1; i < end; ++i)
    if (classAt(i) == ED_BITMAP) {
      auto* b = bead<EdBitmapBead>(i);
      // Sizes are written only for a scaled picture, and only the first bitmap of the value is
      // looked at. A width or height of -1 means that the original size holds.
      if (b->xScale != 1.0 || b->yScale != 1.0) {
        put(" WIDTH=");
        putNumber(px(b->width != -1 ? b->width : b->picOrigWidth));
        put(" HEIGHT=");
        putNumber(px(b->height != -1 ? b->height : b->picOrigHeight));
      }
      break;
    }
  // The option may occur several times. Each value is added as it stands, since it holds a
  // finished attribute.
  for (int n = 1; const char* parm = fieldOption(f, "-htmlParm", n); ++n) put(std::string(" ") + parm);
  put(">");
  (void)start;
}

// The two macros pass their arguments differently. For "WP_HTML_HYPERLINK@" the first "-pass" is
// the whole URL. For the other, "-pass sec2 -pass doc.html" gives "doc.html#sec2", and an empty or
// single-blank first value leaves out the "#" part.
std::string hyperlinkURL(const EdFieldStartBead* f) {
  const char* name = arg(f, 1);
  const char* a = fieldOption(f, "-pass", 1);
  if (name && strcasecmp(name, "WP_HTML_HYPERLINK@") == 0) return a ? a : "";
  const char* b = fieldOption(f, "-pass", 2);
  std::string url = b ? b : "";
  const std::string first = a ? a : "";
  if (!first.empty() && first != " ") url += "#" + first;
  return url;
}

bool insideKind(int bead, int kind) {
  // The nearest enclosing paragraph element decides, and those further out are not looked at.
  for (ML_Tree* p = nodeOf(bead) ? nodeOf(bead)->parent : nullptr; p; p = p->parent)
    if (isStart(p, HT_P)) return tagOf(p)->kind == kind;
  return false;
}

// Writes a field; the bead the walk continues at.
int writeField(int start) {
  auto* f = bead<EdFieldStartBead>(start);
  const int split = fieldSplitOf(start), end = fieldEndOf(start);
  // The result tells the walk where to go on. start + 1 passes over just this bead of an
  // incomplete field, split lets the walk write the value itself, and end + 1 means that the field
  // is finished.
  if (!split || !end) return start + 1;
  switch (f->fieldType) {
    case 1:
    case 2: {
      std::string method;
      for (char ch : beadsText(start + 1, split)) {
        // A quote or a backslash gets a backslash in front, so that the quoted method can be read
        // back: a"b is written as a\"b.
        if (ch == '"' || ch == '\\') method += '\\';
        method += ch;
      }
      comment("Kv:WP:Field:Method:\"" + method + "\"", false, true);
      putText(beadsText(split + 1, end), true, false);
      comment("Kv:WP:Field-End", false, true);
      return end + 1;
    }
    case 6:
    case 7:
      if (f->fieldType == 7 && !fieldOption(f, "-htmlImg")) return split;
      if (f->fieldType == 6 && f->block[0] != 2 && !(f->fieldFlags2 & ED_FLD2_PICTURE)) return split;
      {
        const char* target = fieldOption(f, "-htmlAnchor");
        if (target) anchorStart(target);
        image(start, f, split, end);
        if (target) anchorEnd();
      }
      return end + 1;
    case 9: {
      const char* g = f->blockName ? f->blockName : arg(f, 1);
      const std::string name = g ? g : "";
      if ((insideKind(start, HT_UL) && name == "html_bullet") ||
          (insideKind(start, HT_OL) && (name == "html_numlist" || name == "html_numliststart")) ||
          (insideKind(start, HT_MENU) && name == "html_menu") || (insideKind(start, HT_DIR) && name == "html_dir"))
        return end + 1;
      return split;
    }
    case 16: {
      if (!isHyperlinkMacro(f)) return split;
      // A link that passes nothing has no URL, and neither an anchor nor its text is written.
      if (!fieldOption(f, "-pass")) return end + 1;
      const std::string url = hyperlinkURL(f);
      anchorStart(url);
      // A link without a text of its own shows its value, as the window does.
      auto linkText = [](const EdFieldStartBead* link, int at) {
        if (const char* t = fieldOption(link, "-text")) putText(t, false, false);
        else putText(beadsText(fieldSplitOf(at) + 1, fieldEndOf(at)), false, false);
      };
      linkText(f, start);
      int last = end;
      // Links that follow directly and have the same URL are joined into one anchor. Any other
      // visible bead between them, even a text, ends the joining.
      for (;;) {
        const int next = nextVisible(last);
        if (classAt(next) != ED_FIELD_START) break;
        auto* g = bead<EdFieldStartBead>(next);
        const int gEnd = fieldEndOf(next);
        if (g->fieldType != 16 || !isHyperlinkMacro(g) || !fieldOption(g, "-pass") || hyperlinkURL(g) != url || !gEnd)
          break;
        linkText(g, next);
        last = gEnd;
      }
      anchorEnd();
      return last + 1;
    }
    case 17: {
      const char* name = arg(f, 1);
      // Writes a target for links, named by the first argument. The value of the field is not
      // written; only a "-text" option appears inside it.
      put("<A NAME=\"" + HtmloutEscapeText(name ? name : "", false) + "\"");
      for (int n = 1; const char* parm = fieldOption(f, "-htmlParm", n); ++n) put(std::string(" ") + parm);
      put(">");
      if (const char* t = fieldOption(f, "-text")) put(HtmloutEscapeText(t, false));
      put("</A>");
      return end + 1;
    }
    case 27:
      // The text is HTML already and is not escaped. A start late in the line is moved to a new
      // one, which leaves putWrapped more room.
      if (H.column >= 70) newlineIfNeeded();
      if (const char* t = fieldOption(f, "-text")) putWrapped(t);
      return end + 1;
    default: return split;
  }
}

void writeBody() {
  newlineIfNeeded();
  put("<BODY");
  if (const std::string bg = docVarString("HtmlBackground@"); !bg.empty())
    put(" BACKGROUND=\"" + HtmloutEscapeText(bg, false) + "\"");
  const struct { const char* color; const char* attr; } colors[] = {
      {"HtmlBackground@", "BGCOLOR"}, {"HtmlText@", "TEXT"}, {"HtmlLink@", "LINK"}, {"HtmlVLink@", "VLINK"},
      {"HtmlALink@", "ALINK"}};
  for (const auto& c : colors)
    if (const WpColorDef* def = WpGetColorFromName(W(), c.color)) {
      put(std::string(" ") + c.attr + "=" + colorText(def->name));
      if (std::strcmp(c.attr, "TEXT") == 0) H.bodyBlack = isBlack(def);
    }
  // Each entry holds finished attributes and is added without escaping.
  for (const std::string& d : docVarStrings("HtmlBodyTagData@"))
    if (!d.empty()) put(" " + d);
  put(">");
  newlineIfNeeded();
  const int flowStart = W()->flowStart > 0 ? W()->flowStart : 1;
  const int flowEnd = W()->flowEnd > 0 ? W()->flowEnd : numBeads() - 1;
  ML_Tree* n = nullptr;
  // The first beads of the flow may have been taken out, so the walk starts at the first one that
  // still has a node.
  for (int i = flowStart; i <= flowEnd && !n; ++i) n = nodeOf(i);
  while (n) {
    HtmlNode* d = nodeData(n);
    if (d->tag) {
      writeTag(n);
    } else {
      // Headers, notes and anything else behind the main flow are not written.
      if (d->bead >= flowEnd) break;
      const int k = classAt(d->bead);
      if (k == ED_TEXT) {
        writeText(d->bead);
      } else if (k == ED_EQUATION) {
        // Equations, and pictures outside a field that writes them, have no form here. They are
        // counted so that HtmloutDoIt can report them.
        ++H.lostEquations;
      } else if (k == ED_BITMAP) {
        ++H.lostPictures;
      } else if (k == ED_FIELD_START) {
        const int next = writeField(d->bead);
        // The bead to go on at may itself have no node, so the next one that has is taken. With
        // none left, the walk goes to the end of the tree and still writes the tags on its way.
        ML_Tree* target = nullptr;
        for (int i = next; i <= flowEnd && !target; ++i) target = nodeOf(i);
        // Skipped beads' tags are still written, so the elements stay balanced.
        for (n = ML_Tree_next(n); n && n != target; n = ML_Tree_next(n))
          if (tagOf(n)) writeTag(n);
        continue;
      }
    }
    n = ML_Tree_next(n);
  }
  if (H.anchorOpen) anchorEnd();
  put("</BODY>");
}

}  // namespace

void HtmloutWriteAll(FILE* out) {
  // put writes to H.out and does nothing while it is null, so this comes before all output. The
  // column starts at 0 with the new file.
  H.out = out;
  H.column = 0;
  writeHead();
  writeBody();
  newlineIfNeeded();
  put("</HTML>");
  newlineIfNeeded();
}

void HtmloutReset() {
  // Deleting the branch also frees the data of the nodes. The table holds pointers to those same
  // nodes, so it is emptied as well.
  if (H.tree) ML_Tree_delete_branch(H.tree);
  H.tree = nullptr;
  H.nodes.clear();
}

void HtmloutDoIt() {
  // Tested without opening it: the document is read once, by its reader.
  if (const int refusal = KvInputRefusal(H.input.c_str(), true))
    HtmloutFatal(H.input + ": " + XLT("Problem opening input file") + ": " + XLT(KvRefusalText(refusal)));
  if (KvSameFile(H.input.c_str(), H.output.c_str())) HtmloutFatal(H.output + ": " + XLT(kKvOutputIsInput));
  // The output is written beside its place and put there only once whole, so a
  // run that fails leaves the file that was there.
  FILE* out = KvBeginOutput(H.output);
  // Opening the output before reading means that a place that cannot be written to is reported
  // before any work is done.
  if (!out) HtmloutFatal(H.output + ": " + XLT("Problem opening output file") + ": " + std::strerror(errno));
  H.wp = KvStandaloneInstance();
  H.wp->magic = WPX_MAGIC;
  WpReadInfo info;
  KvReadInputDocument("dochtml", H.input.c_str(), H.wp, &info);
  // Field compilation and list labels come before preprocessing, which replaces fields by the
  // values they then have. The number returned for outdated fields is kept for the report at the
  // end.
  WpCompileAllFields(H.wp);
  const int outdated = WpEvaluateListLabels(H.wp);
  HtmloutPreprocess();
  HtmloutWriteAll(out);
  // A note's reference shows its number; the note's text has no place.
  for (int i = 1; i < numBeads() && i <= W()->flowEnd; ++i)
    if (classAt(i) == ED_FIELD_START && bead<EdFieldStartBead>(i)->fieldType == 4) ++H.lostNotes;
  // Putting the file in its place is the last step that can fail, so losses are reported only for
  // a file that is really there.
  if (int err = KvCommitOutput()) HtmloutFatal(H.output + ": " + std::strerror(err));
  KvNoteLosses("dochtml", {{H.lostEquations, "equations"}, {H.lostPictures, "pictures"}, {H.lostNotes, "note texts"},
                          {KvCountHeadersFooters(H.wp), kKvHeadersFooters}, {outdated, kKvOutdatedFields}});
}
